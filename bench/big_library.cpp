// Writes a large library into a run directory for the start-up measurement: 1,000 folders of 99 code nodes each
// (100,000 nodes), the first folder expanded and its first node selected at the next start.
//
//   big_library RUN_DIRECTORY
#include <cstdio>
#include <string>

#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryFiles.h"
#include "library/NodeRecord.h"
#include "library/RecordStore.h"
#include "library/SettingsKeys.h"
#include "text/GbkCodec.h"

using namespace quelmora;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: big_library RUN_DIRECTORY\n", stderr);
        return 2;
    }
    constexpr int FolderCount = 1000;
    constexpr int NodesPerFolder = 99;
    const std::string dir = argv[1];
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) {
        std::fputs("big_library: cannot create the library\n", stderr);
        return 1;
    }
    const std::string code = Utf8ToGbk(
        ".子程序 计算总和, 整数型\r\n.参数 数组, 整数型, 数组\r\n.局部变量 i, 整数型\r\n\r\n"
        ".计次循环首 (取数组成员数 (数组), i)\r\n    调试输出 (数组 [i])\r\n.计次循环尾 ()\r\n");
    {
        // Records in display order: each 上级 is the parent's index.
        RecordStore::Batch batch(store);
        int index = 0;
        for (int f = 0; f < FolderCount; ++f) {
            const int folder = ++index;
            store.AppendRecord({Utf8ToGbk("文件夹 ") + std::to_string(f), 0, static_cast<std::int32_t>(KindFolder),
                                std::string(), f == 0});
            for (int n = 0; n < NodesPerFolder; ++n) {
                ++index;
                store.AppendRecord(
                    {Utf8ToGbk("子程序 ") + std::to_string(index), folder, static_cast<std::int32_t>(KindCode), code});
            }
        }
        if (!batch.Commit()) {
            std::fputs("big_library: cannot write the records\n", stderr);
            return 1;
        }
    }
    store.CloseDatabase();
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    return settings::CurrentTreeItem.Write(settings, 2) ? 0 : 1;
}
