#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "app/SettingsFile.h"
#include "library/NodeRecord.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

using namespace quelmora;

namespace {

// Gives text back the way the real pane does: through Unicode and with CR LF line ends. Code that is not valid
// GBK, or has lone CR or LF, therefore comes back changed, which is why unedited text must never be written.
class FakePane : public TextPane {
public:
    std::string text;
    bool edited = false;
    bool readOnly = false;
    int setCount = 0;

    void SetText(const std::string& t) override {
        text = t;
        edited = false;
        ++setCount;
    }
    std::string Text() const override {
        std::string lines = ReplaceText(ReplaceText(Utf16ToGbk(GbkToUtf16(text)), "\r\n", "\n"), "\r", "\n");
        return ReplaceText(lines, "\n", "\r\n");
    }
    bool IsEdited() const override { return edited; }
    void SetReadOnly(bool r) override { readOnly = r; }

    void Type(const std::string& t) {
        text = t;
        edited = true;
    }
};

class FakeStatusBar : public StatusBar {
public:
    std::string texts[StatusPanelCount];
    int icons[StatusPanelCount] = {NoIcon, NoIcon, NoIcon};
    int widths[StatusPanelCount] = {};

    void SetPanel(int panel, int icon, const std::string& text) override {
        icons[panel] = icon;
        texts[panel] = text;
    }
    std::string PanelText(int panel) const override { return texts[panel]; }
    void SetPanelWidth(int panel, int width) override { widths[panel] = width; }
};

class FakeTreeControl : public TreeControl {
public:
    bool labelEditing = true;
    int focusCount = 0;
    void SetLabelEditingAllowed(bool allowed) override { labelEditing = allowed; }
    void FocusTree() override { ++focusCount; }
};

const std::vector<FieldDef>& Schema() {
    static const std::vector<FieldDef> fields = {
        {Utf8ToGbk("名称"), FieldType::Text, NameWidth}, {Utf8ToGbk("上级"), FieldType::Integer, 0},
        {Utf8ToGbk("图标"), FieldType::Integer, 0},      {Utf8ToGbk("代码"), FieldType::Memo, 0},
        {Utf8ToGbk("展开"), FieldType::Boolean, 0},      {Utf8ToGbk("备注"), FieldType::Memo, 0},
    };
    return fields;
}

// A library of folders A (record 1) and B (record 2) under the root, with C (record 3) under B:
// indices 0 root, 1 A, 2 B, 3 C.
class CurrentNodeTest : public ::testing::Test {
protected:
    quelmora::testing::TempDir dir;
    RecordStore store;
    CodeTree tree;
    SettingsFile settings{dir.File("Quelmora.ini")};
    FakePane pane;
    FakeStatusBar status;
    FakeTreeControl treeControl;
    CurrentNode current{tree, store, settings, pane, status, treeControl};

    void SetUp() override {
        const std::string path = dir.File("Quelmora.edb");
        ASSERT_TRUE(store.CreateDatabase(path, Schema()));
        ASSERT_TRUE(store.OpenDatabase(path));
        AddNode(0, "A", KindFolder, "code of A", "remark of A");
        AddNode(0, "B", KindFolder, "code of B", "");
        AddNode(2, "C", KindConstant, "code of C", "");
    }

    int AddNode(int parent, const std::string& name, int kind, const std::string& code, const std::string& remark) {
        EXPECT_TRUE(store.AppendRecord({name, parent, kind, code, false, remark}));
        return tree.AddLastChild(parent, {name, kind, store.CurrentRecordNumber()});
    }

    std::string StoredCode(int record) {
        store.GoToRecord(record);
        return store.ReadText(FieldCode);
    }

    std::string StoredSelection() { return settings.Read(Utf8ToGbk("树型框"), Utf8ToGbk("现行选中项"), "<absent>"); }
};

}  // namespace

TEST_F(CurrentNodeTest, RootShowsAboutTextAndCannotBeRenamed) {
    tree.Select(0);
    EXPECT_EQ(pane.text, texts::AboutText());
    EXPECT_FALSE(pane.readOnly);
    EXPECT_EQ(current.ShownPosition(), 0);
    EXPECT_EQ(status.texts[0], tree.Text(0));
    EXPECT_EQ(status.icons[0], 0);
    EXPECT_EQ(status.texts[1], texts::RootRemarkText());
    EXPECT_FALSE(treeControl.labelEditing);
    EXPECT_EQ(StoredSelection(), "0");

    // AboutText is the fixed opening, the credits, the closing and a web address.
    const std::string about = GbkToUtf8(texts::AboutText());
    EXPECT_EQ(about.rfind("本工具是专为管理易语言代码而编写的，\r\n", 0), 0u);
    EXPECT_NE(about.find("请访问：https://quelmora.example/\r\n\r\n"), std::string::npos);
}

TEST(CurrentNodeFirstStart, AnEmptyLibrarySaysHowToMakeTheFirstNodeUntilThereIsOne) {
    struct Case {
        const char* what;
        bool readOnly;
        std::string earlierMessage;
        bool hint;
    };
    const Case cases[] = {
        {"an empty library", false, "", true},
        {"read-only: no node can be made", true, "", false},
        {"a message already in panel 2 stays", false, "earlier", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quelmora::testing::TempDir dir;
        RecordStore store;
        ASSERT_TRUE(store.CreateDatabase(dir.File("Quelmora.edb"), Schema()));
        ASSERT_TRUE(store.OpenDatabase(dir.File("Quelmora.edb")));
        CodeTree tree;
        SettingsFile settings{dir.File("Quelmora.ini")};
        FakePane pane;
        FakeStatusBar status;
        FakeTreeControl treeControl;
        CurrentNode current{tree, store, settings, pane, status, treeControl};
        current.SetLibraryReadOnly(c.readOnly);
        status.SetPanel(2, NoIcon, c.earlierMessage);
        tree.Select(0);
        EXPECT_EQ(status.texts[2] == texts::FirstNodeHintText(), c.hint) << GbkToUtf8(status.texts[2]);
        if (!c.hint) continue;
        // The first node: the hint goes as it is selected.
        ASSERT_TRUE(store.AppendRecord({"A", 0, KindCode, "", false, ""}));
        tree.Select(tree.AddLastChild(0, {"A", KindCode, store.CurrentRecordNumber()}));
        EXPECT_EQ(status.texts[2], "");
    }
}

TEST_F(CurrentNodeTest, SelectingANodeShowsItAndRemembersItAtOnce) {
    tree.Select(3);
    EXPECT_EQ(pane.text, "code of C");
    EXPECT_EQ(current.ShownPosition(), 3);
    EXPECT_EQ(status.texts[0], "C");
    EXPECT_EQ(status.icons[0], KindConstant);
    EXPECT_EQ(status.texts[1], "");
    EXPECT_TRUE(treeControl.labelEditing);
    EXPECT_GT(treeControl.focusCount, 0);
    EXPECT_EQ(StoredSelection(), "3");

    tree.Select(1);
    EXPECT_EQ(status.texts[1], "remark of A");
    EXPECT_EQ(store.CurrentRecordNumber(), 1);  // the cursor stays on the shown node
}

TEST_F(CurrentNodeTest, StatusPanelsFitTheirTexts) {
    struct Case {
        std::string text;
        int width;
    };
    const std::vector<Case> cases = {{"", 30}, {"0123456789", 90}, {Utf8ToGbk("易语言代码"), 90}};
    for (const Case& c : cases) EXPECT_EQ(StatusPanelWidth(c.text), c.width) << c.text;

    tree.SetText(1, "0123456789");
    tree.Select(2);  // B: empty remark
    tree.Select(1);
    EXPECT_EQ(status.widths[0], 90);
    EXPECT_EQ(status.widths[1], StatusPanelWidth("remark of A"));
    tree.Select(2);
    EXPECT_EQ(status.widths[1], 30);
    EXPECT_EQ(status.widths[2], 30);

    // The selected node renamed or converted: panel 0 follows at once, refitted; another node's rename leaves it.
    tree.SetText(2, "renamed B");
    EXPECT_EQ(status.texts[0], "renamed B");
    EXPECT_EQ(status.widths[0], StatusPanelWidth("renamed B"));
    tree.SetText(1, "A again");
    EXPECT_EQ(status.texts[0], "renamed B");
    // A remark confirmed for the selected node shows in panel 1 at once.
    current.ShowRemark("new remark");
    EXPECT_EQ(status.texts[1], "new remark");
    EXPECT_EQ(status.widths[1], StatusPanelWidth("new remark"));
}

TEST_F(CurrentNodeTest, AnEditIsStoredOnTheNextSelectionChangeAndAtShutdown) {
    tree.Select(1);
    pane.Type("edited A\r\nline 2");
    tree.Select(2);
    EXPECT_EQ(StoredCode(1), "edited A\r\nline 2");
    EXPECT_EQ(pane.text, "code of B");

    pane.Type("edited B");
    current.WriteShownNode();
    EXPECT_EQ(StoredCode(2), "edited B");
    EXPECT_EQ(StoredCode(1), "edited A\r\nline 2");
}

TEST_F(CurrentNodeTest, UneditedCodeIsNeverRewritten) {
    const std::string odd = "\x80\xFF\x81 lone\rcr lone\nlf \xD6";  // not valid GBK, lone line ends
    store.GoToRecord(3);
    ASSERT_TRUE(store.WriteField(FieldCode, odd));
    tree.Select(3);
    tree.Select(1);
    EXPECT_EQ(StoredCode(3), odd);
    tree.Select(3);
    current.WriteShownNode();
    EXPECT_EQ(StoredCode(3), odd);
}

TEST_F(CurrentNodeTest, NoSelectionShowsAnEmptyReadOnlyPaneAndWritesNothingLater) {
    tree.Select(2);
    tree.Select(NoItem);
    EXPECT_EQ(pane.text, "");
    EXPECT_TRUE(pane.readOnly);
    EXPECT_EQ(status.texts[0], "");
    EXPECT_EQ(status.icons[0], NoIcon);
    EXPECT_EQ(status.texts[1], "");
    EXPECT_EQ(status.widths[1], 30);
    EXPECT_EQ(StoredSelection(), "-1");

    pane.Type("must go nowhere");
    tree.Select(3);
    current.WriteShownNode();
    for (int record = 1; record <= 3; ++record) EXPECT_NE(StoredCode(record), "must go nowhere") << record;
    EXPECT_FALSE(pane.readOnly);

    tree.Select(99);  // an index that names no item is the same as none
    EXPECT_TRUE(pane.readOnly);
    EXPECT_EQ(current.ShownPosition(), 0);
}

TEST_F(CurrentNodeTest, ARefillForgetsTheShownNode) {
    tree.Select(2);
    pane.Type("edit of B");
    // A restore brings back a tree whose index 2 is another node (record 3).
    tree.Reset({{tree.Text(0), 0, 0}, {"A", 0, 1}, {"C", 6, 3}}, {-1, 0, 0}, {true, false, false});
    EXPECT_EQ(current.ShownPosition(), 0);
    EXPECT_TRUE(pane.readOnly);
    tree.Select(1);
    current.WriteShownNode();
    EXPECT_EQ(StoredCode(2), "code of B");
    EXPECT_EQ(StoredCode(3), "code of C");
}

TEST_F(CurrentNodeTest, ADeletedNodeReceivesNothing) {
    // The deletion command's way: the flag is set before the items go.
    tree.Select(2);
    pane.Type("edit of B");
    current.SetPreviousNodeDeleted(true);
    tree.Select(1);
    EXPECT_EQ(StoredCode(2), "code of B");
    EXPECT_FALSE(current.PreviousNodeDeleted());

    // Without the flag the shown node is still forgotten when its item goes; the selection moves on.
    tree.Select(3);
    pane.Type("edit of C");
    tree.Remove(2);
    current.WriteShownNode();
    EXPECT_EQ(StoredCode(3), "code of C");
    EXPECT_EQ(StoredCode(1), "code of A");
    EXPECT_EQ(StoredCode(2), "code of B");
}

TEST_F(CurrentNodeTest, TheShownNodeKeepsItsRecordWhileItemsComeAndGoBeforeIt) {
    tree.Select(3);  // C
    pane.Type("edit of C");
    AddNode(1, "D", KindCode, "code of D", "");  // under A: C moves from index 3 to 4
    EXPECT_EQ(current.ShownPosition(), 4);
    tree.Remove(2);  // D goes: C is back at 3
    EXPECT_EQ(current.ShownPosition(), 3);
    // A deleted subtree put back before it, as an undo does: C moves on by the whole subtree.
    tree.InsertSubtree(0, 0, {{"P", KindFolder, 4}, {"Q", KindCode, 4}}, {NoItem, 0}, {});
    EXPECT_EQ(current.ShownPosition(), 5);
    current.WriteShownNode();
    EXPECT_EQ(StoredCode(3), "edit of C");
    EXPECT_EQ(StoredCode(4), "code of D");
}

// A move takes the shown node along or shifts it; either way the edit goes into its own record and the settings
// name the selected node's new index.
TEST_F(CurrentNodeTest, TheShownNodeAndTheRememberedSelectionFollowAMove) {
    const struct {
        const char* name;
        int item, newParent, row;
    } moves[] = {{"the shown node's folder before A", 2, 0, 0}, {"A after the shown node's folder", 1, 0, -1}};
    for (const auto& move : moves) {
        if (&move != moves) SetUp();  // on the fresh library and tree the last round left
        tree.Select(3);               // C in B
        pane.Type(std::string("edit of C, ") + move.name);
        ASSERT_TRUE(tree.Move(move.item, move.newParent, move.row)) << move.name;
        ASSERT_EQ(tree.Text(2), "C") << move.name;
        EXPECT_EQ(current.ShownPosition(), 2) << move.name;
        EXPECT_EQ(tree.Selected(), 2) << move.name;
        EXPECT_EQ(StoredSelection(), "2") << move.name;
        tree.Select(3);  // A
        EXPECT_EQ(StoredCode(3), std::string("edit of C, ") + move.name) << move.name;
        EXPECT_EQ(StoredCode(1), "code of A") << move.name;
        store.CloseDatabase();
        tree.RemoveAll();
        tree.AddLastChild(NoItem, {"root", KindFolder, 0});
    }
}

TEST_F(CurrentNodeTest, ARecordTheCursorCannotReachIsNeitherShownNorWritten) {
    const int ghost = tree.AddLastChild(0, {"ghost", KindCode, 42});  // no record 42 in the store
    tree.Select(ghost);
    EXPECT_EQ(pane.text, "");  // not record 3's code, where the clamping cursor would land
    EXPECT_TRUE(pane.readOnly);
    pane.Type("lost");
    current.WriteShownNode();
    for (int record = 1; record <= 3; ++record) EXPECT_NE(StoredCode(record), "lost") << record;
}

TEST_F(CurrentNodeTest, AReadOnlyLibraryShowsNodesInAReadOnlyPaneWithoutLabelEditing) {
    current.SetLibraryReadOnly(true);
    tree.Select(1);
    EXPECT_EQ(pane.text, "code of A");
    EXPECT_TRUE(pane.readOnly);
    EXPECT_FALSE(treeControl.labelEditing);
    tree.Select(0);
    EXPECT_TRUE(pane.readOnly);
}

// On a disk that is full, the edit of A cannot be stored when the user selects B: the selection stays on A, the pane
// keeps the typed text and panel 2 says why. Once there is room again, the next selection change stores it.
TEST(CurrentNodeOnAFullDisk, AnEditThatCannotBeStoredStaysInThePaneUntilThereIsRoom) {
    if (geteuid() != 0) GTEST_SKIP() << "a small tmpfs for the full disk needs root";
    quelmora::testing::TempDir dir;
    const bool passed = quelmora::testing::PassesInChild([&] {
        ASSERT_TRUE(quelmora::testing::MountSmallDisk(dir.Path(), 2 << 20));
        RecordStore store;
        CodeTree tree;
        SettingsFile settings{dir.File("Quelmora.ini")};
        FakePane pane;
        FakeStatusBar status;
        FakeTreeControl treeControl;
        CurrentNode current{tree, store, settings, pane, status, treeControl};
        const std::string path = dir.File("Quelmora.edb");
        ASSERT_TRUE(store.CreateDatabase(path, Schema()));
        ASSERT_TRUE(store.OpenDatabase(path));
        for (const char* name : {"A", "B"}) {
            ASSERT_TRUE(store.AppendRecord({std::string(name), 0, KindCode, "code of " + std::string(name)}));
            tree.AddLastChild(0, {name, KindCode, store.CurrentRecordNumber()});
        }
        tree.Select(1);
        const std::string typed(300000, 'x');  // needs new pages: it cannot go in place of the old code
        pane.Type(typed);
        quelmora::testing::FillDisk(dir.File("filler"));

        tree.Select(2);

        EXPECT_EQ(tree.Selected(), 1);
        EXPECT_EQ(current.ShownPosition(), 1);
        EXPECT_EQ(pane.text, typed);
        EXPECT_TRUE(pane.edited);
        EXPECT_EQ(status.texts[2], texts::CodeNotStoredText());
        EXPECT_EQ(status.widths[2], StatusPanelWidth(texts::CodeNotStoredText()));
        store.GoToRecord(1);
        EXPECT_EQ(store.ReadText(FieldCode), "code of A");

        std::filesystem::remove(dir.File("filler"));
        tree.Select(2);

        EXPECT_EQ(tree.Selected(), 2);
        EXPECT_EQ(pane.text, "code of B");
        EXPECT_EQ(status.texts[2], "");
        store.CloseDatabase();
        ASSERT_TRUE(store.OpenDatabase(path));
        store.GoToRecord(1);
        EXPECT_EQ(store.ReadText(FieldCode), typed);
    });
    EXPECT_TRUE(passed);
}
