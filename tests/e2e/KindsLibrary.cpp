// Writes a library with one node of each of the eight kinds into a run directory, for the end-to-end run that
// photographs the tree with its popup menu: a folder, expanded, holding one node of every other kind, and the
// first of them selected at the next start, in a window wide enough for the whole toolbar.
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/AppTexts.h"
#include "app/SettingsFile.h"
#include "interaction/SettingsKeys.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

using namespace quelmora;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: e2e_kinds_library RUN_DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) {
        std::fputs("e2e_kinds_library: cannot create the library\n", stderr);
        return 1;
    }
    const char* names[] = {"常用模块",    "启动窗口代码", "取文件尺寸", "MessageBoxA",
                           "类_文件操作", "读入全部",     "最大长度",   "文件信息"};
    bool stored =
        store.AppendRecord({Utf8ToGbk(names[0]), 0, static_cast<std::int32_t>(KindFolder), std::string(), true});
    for (std::int32_t kind = KindCode; kind <= KindType; ++kind)
        stored = stored && store.AppendRecord({Utf8ToGbk(names[kind]), 1, kind, std::string(), false});
    store.CloseDatabase();
    if (!stored) {
        std::fputs("e2e_kinds_library: cannot write the library\n", stderr);
        return 1;
    }

    // Room beside the tree for the menu.
    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    const bool ok = settings::CurrentTreeItem.Write(settings, 2) && settings::WindowLeft.Write(settings, 40) &&
                    settings::WindowTop.Write(settings, 40) && settings::WindowWidth.Write(settings, 860) &&
                    settings::WindowHeight.Write(settings, 600) && settings::SplitterLeft.WriteText(settings, "230");
    return ok ? 0 : 1;
}
