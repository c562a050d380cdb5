#pragma once
// A large library written straight into a run directory's files: folders of code nodes under the root, records
// in display order (each 上级 is the parent's index), the first folder expanded. Shared by big_library and the
// benchmarks that need a library of the size users reach.
#include <cstdint>
#include <string>

#include "BenchRequire.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::bench {

struct BigLibraryShape {
    int folders = 1000;
    int nodesPerFolder = 99;
    // Each code node holds a subroutine of about this many bytes (at least one whole subroutine, ~150 bytes).
    std::size_t codeBytes = 0;
};

// The code of node `index`: a subroutine whose loop body repeats until the text has `bytes` bytes.
inline std::string BigLibraryCode(int index, std::size_t bytes) {
    std::string code = Utf8ToGbk(".子程序 计算总和" + std::to_string(index) +
                                 ", 整数型\r\n.参数 数组, 整数型, 数组\r\n.局部变量 i, 整数型\r\n\r\n"
                                 ".计次循环首 (取数组成员数 (数组), i)\r\n");
    const std::string body = Utf8ToGbk("    调试输出 (数组 [i])\r\n");
    const std::string end = Utf8ToGbk(".计次循环尾 ()\r\n");
    do {
        code += body;
    } while (code.size() + end.size() < bytes);
    return code + end;
}

inline bool WriteBigLibrary(const std::string& dir, const BigLibraryShape& shape) {
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) return false;
    RecordStore::Batch batch(store);
    int index = 0;
    for (int f = 0; f < shape.folders; ++f) {
        const int folder = ++index;
        bench::Require(store.AppendRecord({Utf8ToGbk("文件夹 ") + std::to_string(f), 0,
                                           static_cast<std::int32_t>(KindFolder), std::string(), f == 0}));
        for (int n = 0; n < shape.nodesPerFolder; ++n) {
            ++index;
            bench::Require(
                store.AppendRecord({Utf8ToGbk("子程序 ") + std::to_string(index), folder,
                                    static_cast<std::int32_t>(KindCode), BigLibraryCode(index, shape.codeBytes)}));
        }
    }
    return batch.Commit();
}

}  // namespace quelmora::bench
