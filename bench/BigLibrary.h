#pragma once
// A large library written straight into the store: 1,000 folders of 99 code nodes each (100,000 nodes), records in
// display order, the first folder expanded. Each node holds the same subroutine, repeated until it is at least
// codeBytes long (once when codeBytes is 0). big_library and the tree folder benchmark share it.
#include <cstdint>
#include <string>

#include "library/LibraryDatabase.h"
#include "library/LibraryFiles.h"
#include "library/NodeRecord.h"
#include "library/RecordStore.h"
#include "text/GbkCodec.h"

namespace quelmora::bench {

inline constexpr int BigLibraryFolders = 1000;
inline constexpr int BigLibraryNodesPerFolder = 99;

inline bool WriteBigLibrary(const std::string& runDirectory, std::size_t codeBytes = 0) {
    const std::string path = LibraryPair::InRunDirectory(runDirectory).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) return false;
    const std::string unit = Utf8ToGbk(
        ".子程序 计算总和, 整数型\r\n.参数 数组, 整数型, 数组\r\n.局部变量 i, 整数型\r\n\r\n"
        ".计次循环首 (取数组成员数 (数组), i)\r\n    调试输出 (数组 [i])\r\n.计次循环尾 ()\r\n");
    std::string code = unit;
    while (code.size() < codeBytes) code += unit;
    // Records in display order: each 上级 is the parent's index.
    RecordStore::Batch batch(store);
    int index = 0;
    for (int f = 0; f < BigLibraryFolders; ++f) {
        const int folder = ++index;
        store.AppendRecord({Utf8ToGbk("文件夹 ") + std::to_string(f), 0, static_cast<std::int32_t>(KindFolder),
                            std::string(), f == 0});
        for (int n = 0; n < BigLibraryNodesPerFolder; ++n) {
            ++index;
            store.AppendRecord(
                {Utf8ToGbk("子程序 ") + std::to_string(index), folder, static_cast<std::int32_t>(KindCode), code});
        }
    }
    return batch.Commit();
}

}  // namespace quelmora::bench
