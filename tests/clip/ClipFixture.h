#pragma once
// The clipboard commands and the clip area over the node tree fixture: an in-memory clipboard, a text pane that
// records what it is given, and the scripted answers and status panel of the node command tests.
#include <string>
#include <vector>

#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "clip/ClipboardCommands.h"
#include "library/NodeTreeFixture.h"

namespace quelmora::testing {

class RecordingPane : public CodePane {
public:
    std::string text;  // GBK
    int pastes = 0;
    std::string Text() const override { return text; }
    void PasteText(const std::string& t) override {
        text = t;
        ++pastes;
    }
};

class ShowRequests : public ClipAreaObserver {
public:
    int shown = 0;
    void OnShowRequested() override { ++shown; }
};

class ClipTest : public NodeTreeTest {
protected:
    MemoryClipboard clipboard;
    RecordingPane pane;
    ClipboardCommands paste{tree, store, commands, clipboard, pane, flash};
    ClipArea area;
    ClipAreaCommands clips{tree, store, area, clipboard, prompts, flash};
    ShowRequests showRequests;

    void SetUp() override {
        NodeTreeTest::SetUp();
        area.AddObserver(&showRequests);
    }
    void TearDown() override {
        area.RemoveObserver(&showRequests);
        NodeTreeTest::TearDown();
    }

    void SetClipboard(const std::string& utf8) { clipboard.SetText(Utf8ToGbk(utf8)); }
    std::string ClipboardUtf8() const { return GbkToUtf8(clipboard.Text()); }
    std::string Message() const { return GbkToUtf8(panel.text); }

    // Gives the node at item its code (UTF-8).
    void SetCode(int item, const std::string& utf8) {
        ASSERT_TRUE(store.ReachRecord(tree.RecordNumber(item)));
        ASSERT_TRUE(store.WriteField(FieldCode, Utf8ToGbk(utf8)));
    }
    std::string StoredCode(int record) {
        store.GoToRecord(record);
        return GbkToUtf8(store.ReadText(FieldCode));
    }
    std::vector<std::string> EntryTexts() const {
        std::vector<std::string> texts;
        for (int i = 0; i < area.Count(); ++i) texts.push_back(GbkToUtf8(area.Entry(i).text));
        return texts;
    }
};

// A program set's subroutines as the IDE copies them: version and support-library lines, the program set with
// its variable, then three subroutines, the second without a return type (its declaration ends at the CR LF).
inline const char* IdeProgramSet() {
    return ".版本 2\r\n.支持库 eAPI\r\n\r\n.程序集 窗口程序集1\r\n.程序集变量 计数, 整数型\r\n\r\n"
           ".子程序 取值, 整数型, , 取得计数\r\n.参数 a, 整数型\r\n返回 (a ＋ 计数)\r\n\r\n"
           ".子程序 __启动窗口_创建完毕\r\n.局部变量 b, 文本型\r\nb ＝ “你好”\r\n\r\n"
           ".子程序 清零\r\n计数 ＝ 0\r\n";
}

}  // namespace quelmora::testing
