// The clip area's commands, headless: collecting nodes, copying their code, removing and clearing entries.
#include <gtest/gtest.h>

#include "ClipFixture.h"

namespace quelmora::testing {
namespace {

constexpr const char* Separator = "\r\n\r\n";

struct FolderCase {
    MessageAnswer answer;
    std::vector<std::string> entries;
};

class AddFolderToClipArea : public ClipTest, public ::testing::WithParamInterface<FolderCase> {};

// Yes: the folder's whole subtree in display order, sub-folders as entries of their own, the folder itself not;
// No: the folder alone; Cancel: nothing.
TEST_P(AddFolderToClipArea, AsksFirst) {
    Open(StandardTree());
    Select(G);
    prompts.answers = {GetParam().answer};
    clips.AddToClipArea();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(GbkToUtf8(prompts.asked[0].text),
              "您确定要将该父节点下的全部子节点添加到剪辑区吗？\r\n点【是】则将其下全部子节点加入到剪辑区，点【否】"
              "则仅加入该父节点，点【取消】放弃操作");
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::YesNoCancel);
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Question);
    EXPECT_EQ(EntryTexts(), GetParam().entries);
    EXPECT_EQ(showRequests.shown, GetParam().entries.empty() ? 0 : 1);
    EXPECT_EQ(store.RecordCount(), 9);
}

INSTANTIATE_TEST_SUITE_P(Answers, AddFolderToClipArea,
                         ::testing::Values(FolderCase{MessageAnswer::Yes, {"H", "X", "Y"}},
                                           FolderCase{MessageAnswer::No, {"G"}}, FolderCase{MessageAnswer::Cancel, {}}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Leaves and empty folders go in without a question, from the menu and by double click; a double click on a
// folder with children adds nothing and asks nothing; with nothing selected nothing happens.
TEST_F(ClipTest, NodesWithoutChildrenGoInDirectly) {
    Open(StandardTree());
    Select(NoItem);
    clips.AddToClipArea();
    clips.OnTreeDoubleClick();
    EXPECT_EQ(area.Count(), 0);
    Select(M);
    clips.AddToClipArea();
    Select(E);
    clips.AddToClipArea();
    Select(K);
    clips.OnTreeDoubleClick();
    Select(F);
    clips.OnTreeDoubleClick();
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"M", "E", "K"}));
    EXPECT_EQ(area.Entry(2).recordNumber, tree.RecordNumber(K));
    EXPECT_EQ(showRequests.shown, 3);
}

// The same node twice is two entries and copies twice; the entries keep the name of the moment they were added.
TEST_F(ClipTest, TheSameNodeTwiceAndARename) {
    Open(StandardTree());
    SetCode(M, "调试输出 (1)");
    Select(M);
    clips.AddToClipArea();
    clips.AddToClipArea();
    commands.OnNodeRenamed(M, Utf8ToGbk("新名字"));
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"M", "M"}));
    area.SelectAll();
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), std::string("调试输出 (1)") + Separator + "调试输出 (1)");
    EXPECT_EQ(Message(), "已复制。");
}

// Moves give records new numbers; the entries keep naming their nodes, so a copy brings their code and no other's.
TEST_F(ClipTest, EntriesKeepTheirNodesThroughMoves) {
    Open(StandardTree());
    SetCode(F, "F 的代码");
    SetCode(C, "C 的代码");
    SetCode(Y, "Y 的代码");
    for (int item : {C, F, Y}) {
        Select(item);
        clips.AddToClipArea();
    }
    auto named = [&](const char* name) {
        for (int i = 0; i < tree.ItemCount(); ++i)
            if (tree.Text(i) == name) return i;
        return NoItem;
    };
    Select(C);
    ASSERT_TRUE(commands.MoveNodeUp());                 // C and F swap records
    ASSERT_TRUE(commands.MoveNode(named("C"), 0, -1));  // C becomes the last record
    ASSERT_TRUE(commands.MoveNode(named("Y"), 0, 0));   // before every top-level node, which all move on
    ASSERT_EQ(tree.Text(tree.ChildAt(0, 0)), "Y");
    area.SelectAll();
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), std::string("C 的代码") + Separator + "F 的代码" + Separator + "Y 的代码");
}

// An entry of a deleted node stays in the list; the moves and the undo that renumber records around it, and its
// own record, leave every entry naming its node.
TEST_F(ClipTest, EntriesKeepTheirNodesThroughADeletionTakenBack) {
    Open(StandardTree());
    SetCode(F, "F 的代码");
    SetCode(C, "C 的代码");
    SetCode(Y, "Y 的代码");
    for (int item : {C, F, Y}) {
        Select(item);
        clips.AddToClipArea();
    }
    auto named = [&](const char* name) {
        for (int i = 0; i < tree.ItemCount(); ++i)
            if (tree.Text(i) == name) return i;
        return NoItem;
    };
    Select(C);
    ASSERT_TRUE(commands.DeleteNode());
    ASSERT_TRUE(commands.MoveNode(named("G"), 0, 0));  // every other top-level record moves on, C's among them
    ASSERT_NE(commands.UndoDeletion(), NoItem);        // C goes back after G, so its record moves past G's
    ASSERT_EQ(tree.Text(tree.ChildAt(0, 1)), "C");
    area.SelectAll();
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), std::string("C 的代码") + Separator + "F 的代码" + Separator + "Y 的代码");
}

// Codes join in list order, whatever the order of selecting and the tree's order; unselected entries stay out;
// the cursor goes back to the selected node's record.
TEST_F(ClipTest, CopyJoinsTheSelectedEntriesInListOrder) {
    Open(StandardTree());
    SetCode(C, "C 的代码");
    SetCode(M, "M 的代码");
    SetCode(K, "K 的代码");
    for (int item : {C, M, K}) {
        Select(item);
        clips.AddToClipArea();
    }
    Select(Y);
    area.SetSelected(2, true);
    area.SetSelected(0, true);
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), std::string("C 的代码") + Separator + "K 的代码");
    EXPECT_EQ(store.CurrentRecordNumber(), tree.RecordNumber(Y));
}

// The separator follows the result so far: an empty first code adds nothing, an empty later one its separator.
// An entry with no record behind it (made from the root) adds nothing at all, wherever it stands.
TEST_F(ClipTest, SeparatorsWithEmptyCodesAndTheRootEntry) {
    Open(StandardTree());
    SetCode(K, "乙");
    SetCode(M, "甲");
    Select(Root);
    prompts.answers = {MessageAnswer::No};  // the root alone
    clips.AddToClipArea();
    for (int item : {C, M, X, Root, K}) {  // C and X have empty codes
        Select(item);
        if (item == Root) prompts.answers = {MessageAnswer::No};
        clips.AddToClipArea();
    }
    ASSERT_EQ(EntryTexts(), (std::vector<std::string>{"易语言代码", "C", "M", "X", "易语言代码", "K"}));
    EXPECT_EQ(area.Entry(0).recordNumber, 0);
    area.SelectAll();
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), std::string("甲") + Separator + Separator + "乙");

    area.SelectNone();
    area.SetSelected(0, true);
    area.SetSelected(4, true);
    SetClipboard("旧的");
    clips.CopyClipCode();
    EXPECT_EQ(clipboard.Text(), "");
}

// A copy that has nothing to copy leaves the clipboard as it is and says so: no entry selected (an empty list
// included), or only entries of deleted nodes.
TEST_F(ClipTest, CopyWithNothingToCopyKeepsTheClipboard) {
    Open(StandardTree());
    SetClipboard("旧的");
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), "旧的");
    EXPECT_EQ(Message(), "剪辑区中没有选中的条目，没有复制。");

    SetCode(M, "M 的代码");
    for (int item : {M, C}) {
        Select(item);
        clips.AddToClipArea();
    }
    panel.fits = 0;
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), "旧的");
    EXPECT_EQ(Message(), "剪辑区中没有选中的条目，没有复制。");
    EXPECT_GE(panel.fits, 1);

    Select(C);
    ASSERT_TRUE(commands.DeleteNode());
    area.SetSelected(1, true);
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), "旧的");
    EXPECT_EQ(Message(), "选中的条目的节点都已删除，没有复制。");
}

// Entries name records, never hold code. A deleted node's entry stays, marked deleted, and copies nothing; an undo
// of the deletion brings it back as it was. Once the library is emptied and refilled, old entries count as deleted
// and never bring in the code of the new nodes.
TEST_F(ClipTest, EntriesOfDeletedNodesAreMarkedAndSkipped) {
    Open(StandardTree());
    SetCode(C, "C 的代码");
    SetCode(X, "X 的代码");
    SetCode(M, "M 的代码");
    Select(C);
    clips.AddToClipArea();
    Select(G);
    prompts.answers = {MessageAnswer::Yes};
    clips.AddToClipArea();  // H, X, Y
    Select(M);
    clips.AddToClipArea();
    ASSERT_EQ(EntryTexts(), (std::vector<std::string>{"C", "H", "X", "Y", "M"}));
    auto deletedFlags = [&] {
        std::vector<bool> flags;
        for (int i = 0; i < area.Count(); ++i) flags.push_back(area.Entry(i).nodeDeleted);
        return flags;
    };
    auto copyAll = [&] {
        area.SelectAll();
        clips.CopyClipCode();
        return ClipboardUtf8();
    };

    Select(G);
    prompts.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(commands.DeleteNode());  // G's whole subtree, hidden items included
    Select(C);
    ASSERT_TRUE(commands.DeleteNode());
    EXPECT_EQ(deletedFlags(), (std::vector<bool>{true, true, true, true, false}));
    Select(K);
    EXPECT_EQ(copyAll(), "M 的代码");
    EXPECT_EQ(Message(), "已复制。");
    EXPECT_EQ(store.CurrentRecordNumber(), tree.RecordNumber(K));

    ASSERT_NE(commands.UndoDeletion(), NoItem);  // C
    EXPECT_EQ(deletedFlags(), (std::vector<bool>{false, true, true, true, false}));
    EXPECT_EQ(copyAll(), std::string("C 的代码") + Separator + "M 的代码");
    ASSERT_NE(commands.UndoDeletion(), NoItem);  // G and its subtree
    EXPECT_EQ(deletedFlags(), std::vector<bool>(5, false));
    // H and Y have empty codes: each still brings its separator after the first code.
    EXPECT_EQ(copyAll(),
              std::string("C 的代码") + Separator + Separator + "X 的代码" + Separator + Separator + "M 的代码");

    Select(Root);
    prompts.answers = {MessageAnswer::Ok};
    ASSERT_TRUE(commands.DeleteNode());  // from the root: the whole library
    EXPECT_EQ(deletedFlags(), std::vector<bool>(5, true));
    Select(Root);
    SetClipboard(".子程序 新的\r\n");
    ASSERT_NE(paste.PasteAsNew(AutomaticKind), NoItem);
    clips.CopyClipCode();
    EXPECT_EQ(ClipboardUtf8(), ".子程序 新的\r\n");
    EXPECT_EQ(Message(), "选中的条目的节点都已删除，没有复制。");
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"C", "H", "X", "Y", "M"}));
}

TEST_F(ClipTest, RemoveAndClearTouchOnlyTheList) {
    Open(StandardTree());
    for (int item : {C, M, K, X, Y}) {
        Select(item);
        clips.AddToClipArea();
    }
    for (int entry : {0, 2, 4}) area.SetSelected(entry, true);
    clips.RemoveClipEntries();
    EXPECT_EQ(EntryTexts(), (std::vector<std::string>{"M", "X"}));
    EXPECT_TRUE(area.SelectedEntries().empty());

    prompts.answers = {MessageAnswer::Cancel};
    clips.ClearClipArea();
    EXPECT_EQ(area.Count(), 2);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(GbkToUtf8(prompts.asked[0].text), "您确定要清空列表吗？（清空列表不会导致对应记录被删除）");
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Question);
    prompts.answers = {MessageAnswer::Ok};
    clips.ClearClipArea();
    EXPECT_EQ(area.Count(), 0);
    EXPECT_EQ(store.RecordCount(), 9);
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(ClipTest, SelectAllNoneAndInvert) {
    Open(StandardTree());
    for (int item : {C, M, K}) {
        Select(item);
        clips.AddToClipArea();
    }
    area.SetSelected(1, true);
    clips.InvertClipSelection();
    EXPECT_EQ(area.SelectedEntries(), (std::vector<int>{0, 2}));
    clips.SelectAllClip();
    EXPECT_EQ(area.SelectedEntries(), (std::vector<int>{0, 1, 2}));
    clips.SelectNoneClip();
    EXPECT_TRUE(area.SelectedEntries().empty());
}

}  // namespace
}  // namespace quelmora::testing
