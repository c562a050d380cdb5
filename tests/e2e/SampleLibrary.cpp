// Writes a small library into a run directory for the end-to-end run: a folder with a node of sample code, that
// node selected and the page tab current at the next start.
#include <cstdio>
#include <string>
#include <vector>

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
        std::fputs("usage: e2e_sample_library RUN_DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    const std::string path = LibraryPair::InRunDirectory(dir).main;
    RecordStore store;
    if (!store.CreateDatabase(path, NodeRecordFields()) || !store.OpenDatabase(path)) {
        std::fputs("e2e_sample_library: cannot create the library\n", stderr);
        return 1;
    }
    const std::string code = Utf8ToGbk(
        ".版本 2\r\n"
        ".支持库 eAPI\r\n"
        "\r\n"
        ".程序集 窗口程序集_启动窗口\r\n"
        ".程序集变量 计数, 整数型\r\n"
        "\r\n"
        ".子程序 _按钮1_被单击, , , 点一下计数加一\r\n"
        ".参数 次数, 整数型, 可空\r\n"
        ".局部变量 文本, 文本型\r\n"
        "\r\n"
        "计数 ＝ 计数 ＋ 1\r\n"
        ".如果 (计数 ＞ 10)\r\n"
        "    文本 ＝ “已经超过十次”\r\n"
        ".否则\r\n"
        "    文本 ＝ “第” ＋ 到文本 (计数) ＋ “次”\r\n"
        ".如果结束\r\n"
        "标签1.标题 ＝ 文本\r\n"
        "调试输出 (文本)\r\n");
    const bool stored =
        store.AppendRecord({Utf8ToGbk("窗口"), 0, static_cast<std::int32_t>(KindFolder), std::string(), true}) &&
        store.AppendRecord({Utf8ToGbk("按钮计数"), 1, static_cast<std::int32_t>(KindCode), code, false,
                            Utf8ToGbk("点一下按钮，标签显示次数")});
    store.CloseDatabase();
    if (!stored) {
        std::fputs("e2e_sample_library: cannot write the library\n", stderr);
        return 1;
    }

    SettingsFile settings(dir + "/" + texts::SettingsFileName);
    bool ok = settings::CurrentTreeItem.Write(settings, 2) && settings::CurrentTab.Write(settings, 1);
    return ok ? 0 : 1;
}
