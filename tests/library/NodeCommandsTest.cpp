// The node commands on fixture trees: what the tree shows, what the records hold, and what the next start shows.
#include <gtest/gtest.h>

#include "NodeTreeFixture.h"
#include "library/LibraryTexts.h"
#include "library/NodeCommands.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Shared fixture for the non-parameterised tests; every test opens its own tree, so indices below
// refer to the standard tree, where item index and record number coincide (F is item 1 and record
// 1, Y item 9 and record 9).
class NodeCommandsTest : public NodeTreeTest {};

// One case of node creation: the selection, the kind to create, the folder the new node is
// expected under, and whether the selection follows it.
struct CreateCase {
    const char* name;
    int selected;  // before the command; −1 for nothing
    int kind;
    int parent;           // where the new node goes
    bool selectsNewNode;  // else the selection stays
};

class CreateNodeTest : public NodeTreeTest, public ::testing::WithParamInterface<CreateCase> {};

// The new node is appended as the parent's last child, so its index sits just past the parent's
// subtree. For parent F (index 1, subtree F, M, K of size 3) that is index 4; for the root (size
// 10) it is 10.
TEST_P(CreateNodeTest, GoesUnderTheInsertionParentWithItsLabelOpen) {
    const CreateCase& c = GetParam();
    Open(StandardTree());
    Select(c.selected);
    const int records = store.RecordCount();
    const int expectedIndex = c.parent + tree.SubtreeSize(c.parent);

    const int index = commands.CreateNode(c.kind);

    // A failed create returns NoItem, so stop here rather than read a nonexistent item.
    ASSERT_EQ(index, expectedIndex);
    EXPECT_EQ(tree.Parent(index), c.parent);
    EXPECT_EQ(tree.ChildAt(c.parent, tree.ChildCount(c.parent) - 1), index);
    EXPECT_EQ(tree.Text(index), texts::DefaultNodeName(c.kind));
    EXPECT_EQ(tree.Kind(index), c.kind);
    // A collapsed parent is expanded so the new node and its open label editor can be seen.
    EXPECT_TRUE(tree.IsExpanded(c.parent));
    EXPECT_EQ(tree.Selected(), c.selectsNewNode ? index : c.selected);
    EXPECT_EQ(selectionChanges, c.selectsNewNode ? 1 : 0);
    // Exactly one label edit is requested, and only on the new item, so the user can type its name
    // at once.
    EXPECT_EQ(labelEdits.requested, std::vector<int>{index});

    // The new record is the last one: default name, the parent's index, the kind, nothing else.
    ASSERT_EQ(store.RecordCount(), records + 1);
    // The record number no longer equals the item index: a node made under F gets index 4 but
    // record 11, after the ten existing records.
    EXPECT_EQ(tree.RecordNumber(index), records + 1);
    store.GoToRecord(records + 1);
    EXPECT_EQ(store.ReadText(FieldName), texts::DefaultNodeName(c.kind));
    // The parent field stores the parent's tree index, 0 for the root.
    EXPECT_EQ(store.ReadInteger(FieldParent), c.parent);
    EXPECT_EQ(store.ReadInteger(FieldKind), c.kind);
    EXPECT_EQ(store.ReadText(FieldCode), "");
    EXPECT_EQ(store.ReadText(FieldRemark), "");
    EXPECT_FALSE(store.ReadBoolean(FieldExpanded));

    ExpectRestartShowsWhatWasSeen();
}

// In these cases the selection moves to the new node only when it goes under the root; under a
// folder it stays where it was.
INSTANTIATE_TEST_SUITE_P(Cases, CreateNodeTest,
                         ::testing::Values(CreateCase{"NothingSelected", NoItem, KindFolder, Root, true},
                                           CreateCase{"RootSelected", Root, KindType, Root, true},
                                           CreateCase{"CodeNodeUnderTheRoot", C, KindCommand, Root, true},
                                           CreateCase{"MethodInAFolder", M, KindCode, F, false},
                                           CreateCase{"FolderSelected", F, KindConstant, F, false},
                                           // The collapsed folder is shown expanded, and the next start shows it so.
                                           CreateCase{"CollapsedFolder", G, KindInterface, G, false},
                                           CreateCase{"HiddenInCollapsedFolders", X, KindClassModule, H, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The expected default names are indexed by kind, from 0 up to KindCount minus one.
TEST_F(NodeCommandsTest, ANodeOfEveryKindTakesItsDefaultName) {
    Open({});
    const char* names[] = {"新父夹", "新代码", "新命令", "新接口", "新类模", "新方法", "新常量", "新类型"};
    for (int kind = 0; kind < KindCount; ++kind) {
        Select(Root);
        const int index = commands.CreateNode(kind);
        ASSERT_NE(index, NoItem);
        EXPECT_EQ(GbkToUtf8(tree.Text(index)), names[kind]);
    }
    // Kinds outside 0..KindCount-1 are refused without adding anything, which the item count
    // checks: the root plus one node per valid kind.
    EXPECT_EQ(commands.CreateNode(-1), NoItem);
    EXPECT_EQ(commands.CreateNode(KindCount), NoItem);
    EXPECT_EQ(tree.ItemCount(), 1 + KindCount);
    ExpectRestartShowsWhatWasSeen();
}

// A closed store makes the append fail, and the tree, the label editor and the selection must then
// stay untouched: still ten items.
TEST_F(NodeCommandsTest, AnAppendTheStoreRefusesAddsNoItem) {
    Open(StandardTree());
    Select(C);
    store.CloseDatabase();  // every store operation now fails
    EXPECT_EQ(commands.CreateNode(KindCode), NoItem);
    EXPECT_EQ(tree.ItemCount(), 10);
    EXPECT_TRUE(labelEdits.requested.empty());
    EXPECT_EQ(selectionChanges, 0);
}

// A selected folder takes the new node itself, even an empty one like E; any other node passes it
// to its parent; nothing selected means the root. IsDescendant is strict, so a node is not its own
// descendant, and NoItem on either side gives false.
TEST_F(NodeCommandsTest, InsertionParentAndIsDescendant) {
    Open(StandardTree());
    const std::pair<int, int> parents[] = {{NoItem, Root}, {Root, Root}, {F, F}, {M, F},
                                           {C, Root},      {E, E},       {X, H}, {Y, G}};
    for (auto [selected, parent] : parents) {
        tree.Select(selected);
        EXPECT_EQ(commands.InsertionParent(), parent) << "selected " << selected;
    }
    EXPECT_TRUE(commands.IsDescendant(Root, Y));
    EXPECT_TRUE(commands.IsDescendant(G, X));
    EXPECT_TRUE(commands.IsDescendant(G, Y));
    EXPECT_FALSE(commands.IsDescendant(H, Y));
    EXPECT_FALSE(commands.IsDescendant(G, G));
    EXPECT_FALSE(commands.IsDescendant(X, G));
    EXPECT_FALSE(commands.IsDescendant(F, C));
    EXPECT_FALSE(commands.IsDescendant(NoItem, C));
    EXPECT_FALSE(commands.IsDescendant(C, NoItem));
}

// Unlike a refused folder, the root or no selection gives no panel message and no file change for
// any target kind.
TEST_F(NodeCommandsTest, ConvertingTheRootOrNothingChangesAndShowsNothing) {
    Open(StandardTree());
    for (int selected : {NoItem, static_cast<int>(Root)}) {
        Select(selected);
        const auto before = Snapshot(dir.Path());
        for (int kind = 0; kind < KindCount; ++kind) EXPECT_FALSE(commands.ConvertNode(kind));
        EXPECT_EQ(Snapshot(dir.Path()), before);
        EXPECT_EQ(tree.Kind(Root), KindFolder);
        EXPECT_EQ(selectionChanges, 0);
        EXPECT_TRUE(panel.shown.empty());
    }
}

// Refused for every target kind, folder included, as long as the folder has children; the refusal
// text is shown on the panel and its timer is started.
TEST_F(NodeCommandsTest, AFolderWithChildrenIsRefusedEvenToFolder) {
    Open(StandardTree());
    for (int folder : {static_cast<int>(F), static_cast<int>(G), static_cast<int>(H)}) {
        for (int kind = 0; kind < KindCount; ++kind) {
            Select(folder);
            EXPECT_FALSE(commands.ConvertNode(kind));
            EXPECT_EQ(tree.Kind(folder), KindFolder);
            EXPECT_EQ(StoredKind(tree.RecordNumber(folder)), KindFolder);
            EXPECT_EQ(selectionChanges, 0);
            EXPECT_EQ(panel.text, texts::FolderConversionRefusedText());
            EXPECT_TRUE(timer.running);
        }
    }
}

// E is an empty folder, so it may change kind.
TEST_F(NodeCommandsTest, AnEmptyFolderConvertedToCodeTakesNewNodesBesideIt) {
    Open(StandardTree());
    Select(E);
    ASSERT_TRUE(commands.ConvertNode(KindCode));
    EXPECT_EQ(tree.Kind(E), KindCode);
    EXPECT_EQ(StoredKind(tree.RecordNumber(E)), KindCode);
    // Deselected and selected again, so the status bar shows the new kind.
    EXPECT_EQ(selectionChanges, 2);
    EXPECT_EQ(tree.Selected(), E);
    EXPECT_TRUE(panel.shown.empty());

    // With E now a code node, the insertion parent is E's parent, the root, and the new node takes
    // the selection.
    const int added = commands.CreateNode(KindCommand);
    EXPECT_EQ(tree.Parent(added), Root);
    EXPECT_EQ(tree.Selected(), added);
    EXPECT_FALSE(tree.HasChildren(E));
    ExpectRestartShowsWhatWasSeen();
}

// X has no children, so it may pass through every kind, folder included, and leave it again.
TEST_F(NodeCommandsTest, ANodeConvertsToEveryKindAndBack) {
    Open(StandardTree());
    Select(X);
    for (int kind :
         {KindFolder, KindCode, KindCommand, KindInterface, KindClassModule, KindMethod, KindType, KindConstant}) {
        ASSERT_TRUE(commands.ConvertNode(kind));
        EXPECT_EQ(tree.Kind(X), kind);
        EXPECT_EQ(StoredKind(tree.RecordNumber(X)), kind);
    }
    Select(C);
    ASSERT_TRUE(commands.ConvertNode(KindFolder));
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(NodeCommandsTest, ANodeWithoutChildrenGoesWithoutAQuestion) {
    Open(StandardTree());
    // Deleting E (index 5) before M (index 2) keeps M's index valid for the next round.
    for (int leaf : {static_cast<int>(E), static_cast<int>(M)}) {  // the later one first: indices stay put
        // Taken before the delete, since the item and its index go away.
        const int record = tree.RecordNumber(leaf);
        Select(leaf);
        ASSERT_TRUE(commands.DeleteNode());
        EXPECT_TRUE(prompts.asked.empty());
        // The record is marked, not removed, and the deletion notice is raised once with true.
        EXPECT_TRUE(Marked(record));
        EXPECT_EQ(deletion.raised, std::vector<bool>{true});
        // The tree selected another item, and the selection handler ran for it.
        EXPECT_EQ(selectionChanges, 1);
        EXPECT_NE(tree.Selected(), NoItem);
        deletion.raised.clear();
    }
    EXPECT_EQ(tree.ItemCount(), 8);
    ExpectRestartShowsWhatWasSeen();
}

// G's subtree holds records 6 to 9; deleting it leaves 10 − 4 = 6 items.
TEST_F(NodeCommandsTest, ACollapsedSubtreeIsMarkedWholeAfterYes) {
    Open(StandardTree());
    Select(G);
    prompts.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(commands.DeleteNode());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, texts::DeleteSubtreeQuestionText());
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Question);
    for (int record : {6, 7, 8, 9}) EXPECT_TRUE(Marked(record)) << record;
    for (int record : {1, 2, 3, 4, 5}) EXPECT_FALSE(Marked(record)) << record;
    EXPECT_EQ(tree.ItemCount(), 6);
    EXPECT_EQ(tree.Selected(), E);  // the previous sibling, as there is no next one
    EXPECT_EQ(deletion.raised, std::vector<bool>{true});
    ExpectRestartShowsWhatWasSeen();
}

// No answer is queued, and the outcome expected is that of No: files, tree and notice untouched.
TEST_F(NodeCommandsTest, NoToTheSubtreeQuestionKeepsEverything) {
    Open(StandardTree());
    Select(F);
    const auto before = Snapshot(dir.Path());
    EXPECT_FALSE(commands.DeleteNode());
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_EQ(tree.ItemCount(), 10);
    EXPECT_TRUE(deletion.raised.empty());
}

// A subtree whose marks cannot all be stored keeps all of them unstored, and the tree keeps the subtree: the
// next start would otherwise bring back a part of what the user saw go.
TEST_F(NodeCommandsTest, ASubtreeIsMarkedAllOrNone) {
    // An item whose record 99 does not exist, so marking G's subtree cannot be stored in full.
    Open(StandardTree());
    const int stray = tree.AddLastChild(H, {"stray", KindCode, 99});  // names no record
    Select(G);
    prompts.answers = {MessageAnswer::Yes};
    EXPECT_FALSE(commands.DeleteNode());
    // None of records 1 to 9 is marked, G's own included, though they all exist.
    for (int record = 1; record <= 9; ++record) EXPECT_FALSE(Marked(record)) << record;
    EXPECT_EQ(tree.ItemCount(), 11);
    EXPECT_EQ(tree.Parent(stray), H);
    EXPECT_EQ(tree.Selected(), G);
    EXPECT_TRUE(deletion.raised.empty());
}

TEST_F(NodeCommandsTest, TheWholeLibraryIsEmptiedFromTheRootAfterOk) {
    // The fixture object lives across both rounds, so the prompt log is cleared before each one.
    for (int selected : {static_cast<int>(Root), NoItem}) {
        SCOPED_TRACE(selected);
        Open(StandardTree());
        Select(selected);
        prompts.asked.clear();
        prompts.answers = {MessageAnswer::Ok};
        ASSERT_TRUE(commands.DeleteNode());
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, texts::EmptyLibraryQuestionText());
        EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::OkCancel);
        EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Question);
        EXPECT_EQ(store.RecordCount(), 0);
        ASSERT_EQ(tree.ItemCount(), 1);
        EXPECT_EQ(tree.Text(Root), texts::RootItemText());
        // The selection stays what it was: the root, or nothing.
        EXPECT_EQ(tree.Selected(), selected);
        // After the restart only the root item is shown.
        EXPECT_EQ(Restart(), "0\t-1\t0\t0\t1\t易语言代码\n");
    }
}

// Neither Ok nor Cancel is queued, and the library is expected to be kept.
TEST_F(NodeCommandsTest, CancelKeepsTheLibrary) {
    Open(StandardTree());
    Select(Root);
    const auto before = Snapshot(dir.Path());
    EXPECT_FALSE(commands.DeleteNode());
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(Snapshot(dir.Path()), before);
    EXPECT_EQ(tree.ItemCount(), 10);
}

// The question lets other handlers run; what was asked about is what goes, or nothing when it has gone.
TEST_F(NodeCommandsTest, TheSubtreeAskedAboutIsTheOneDeleted) {
    // The prompt moves the selection to F while it is open; the subtree asked about, G's, is still
    // the one deleted, and F's record 1 stays unmarked.
    Open(StandardTree());
    Select(G);
    prompts.answers = {MessageAnswer::Yes};
    prompts.whileAsking = [this] { tree.Select(F); };
    ASSERT_TRUE(commands.DeleteNode());
    EXPECT_TRUE(Marked(6));
    EXPECT_FALSE(Marked(1));
    EXPECT_EQ(tree.Text(F), "F");
    ExpectRestartShowsWhatWasSeen();
}

// Names are cut to at most 100 bytes without splitting a two-byte character.
TEST_F(NodeCommandsTest, AFinishedLabelEditIsStoredCutTo100Bytes) {
    Open(StandardTree());
    commands.OnNodeRenamed(K, Utf8ToGbk("快速排序"));
    EXPECT_EQ(tree.Text(K), Utf8ToGbk("快速排序"));
    EXPECT_EQ(StoredName(3), Utf8ToGbk("快速排序"));

    // 99 ASCII bytes and a two-byte character: the character does not fit and is dropped whole.
    const std::string longName = std::string(99, 'n') + Utf8ToGbk("码码");
    commands.OnNodeRenamed(X, longName);
    EXPECT_EQ(tree.Text(X), std::string(99, 'n'));
    EXPECT_EQ(StoredName(8), std::string(99, 'n'));

    // The rename is ignored for the root, and the restart check proves nothing was written for it.
    commands.OnNodeRenamed(Root, "root");  // the root has no record and keeps its name
    EXPECT_EQ(tree.Text(Root), texts::RootItemText());
    ExpectRestartShowsWhatWasSeen();
}

// Cancelling writes the tree's text back into the record, so a record that differs is brought back
// in line.
TEST_F(NodeCommandsTest, ACancelledLabelEditWritesTheUnchangedNameBack) {
    Open(StandardTree());
    {
        // The record's name drifted from what the tree shows.
        store.GoToRecord(tree.RecordNumber(C));
        ASSERT_TRUE(store.WriteField(FieldName, std::string("drifted")));
    }
    commands.OnNodeRenameCancelled(C);
    EXPECT_EQ(tree.Text(C), "C");
    EXPECT_EQ(StoredName(tree.RecordNumber(C)), "C");
    ExpectRestartShowsWhatWasSeen();
}

// G is record 6 and F record 1; each state change reaches the record at once.
TEST_F(NodeCommandsTest, ExpandingAndCollapsingAreStored) {
    Open(StandardTree());
    commands.OnNodeExpanding(G);
    EXPECT_TRUE(tree.IsExpanded(G));
    EXPECT_TRUE(StoredExpanded(6));
    commands.OnNodeCollapsing(F);
    EXPECT_FALSE(tree.IsExpanded(F));
    EXPECT_FALSE(StoredExpanded(1));
    ExpectRestartShowsWhatWasSeen();
}

// The selection hidden by a collapse moves to the collapsed item; one that stays visible stays put.
TEST_F(NodeCommandsTest, CollapsingAnAncestorOfTheSelectionSelectsIt) {
    // One case: the item selected, the folder collapsed, and where the selection must end up.
    struct Case {
        const char* name;
        int selected;
        int collapsed;
        int selectedAfter;
    };
    // One tree serves all cases in turn; each case first expands the folder and the selection's
    // ancestors so the selection is visible before the collapse.
    const Case cases[] = {
        {"child of the collapsed folder", K, F, F},     {"grandchild, outer folder collapsed", X, G, G},
        {"everything under the root", X, Root, Root},   {"the collapsed folder itself", F, F, F},
        {"a sibling of the collapsed folder", C, F, C},
    };
    Open(StandardTree());
    for (const Case& c : cases) {
        commands.OnNodeExpanding(c.collapsed);
        commands.ExpandAncestors(c.selected);
        Select(c.selected);
        commands.OnNodeCollapsing(c.collapsed);
        EXPECT_EQ(tree.Selected(), c.selectedAfter) << c.name;
        EXPECT_EQ(selectionChanges, c.selected == c.selectedAfter ? 0 : 1) << c.name;
        EXPECT_FALSE(tree.IsExpanded(c.collapsed)) << c.name;
    }
}

// None of these may touch the files: the root has no record.
TEST_F(NodeCommandsTest, WhatWritesNothing) {
    Open(StandardTree());
    Select(K);
    const auto before = Snapshot(dir.Path());
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"expand the root", [&] { commands.OnNodeExpanding(Root); }},
        {"expand an expanded folder", [&] { commands.OnNodeExpanding(F); }},
        {"collapse a collapsed folder", [&] { commands.OnNodeCollapsing(G); }},
        {"rename no item", [&] { commands.OnNodeRenamed(NoItem, "x"); }},
        {"collapse the root", [&] { commands.OnNodeCollapsing(Root); }},
    };
    const std::string seen = Seen();
    for (const auto& [name, action] : actions) {
        action();
        EXPECT_EQ(Snapshot(dir.Path()), before) << name;
    }
    // The root collapse above hid everything; expanding the root again shows the same tree as
    // before.
    commands.OnNodeExpanding(Root);
    EXPECT_EQ(Seen(), seen);
    // Collapsing the root hid K, so the selection moved to the root.
    EXPECT_EQ(tree.Selected(), Root);  // only the collapse of the root moved the selection
}

}  // namespace
