// Taking deletions back: a deleted node or subtree returns to its place with its code, remark, kinds and expanded
// flags, the next start shows what the user saw, and the entries keep finding their records while moves, creates
// and other undos renumber records around them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>

#include "NodeTreeFixture.h"
#include "library/DeletionUndoStack.h"
#include "library/NodeCommands.h"
#include "support/SqlOnLibrary.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

class DeletionUndoTest : public NodeTreeTest {
protected:
    // Every record gets a code and a remark of its own, so a record that comes back under another node shows.
    void GiveEveryNodeCodeAndRemark() {
        RecordStore::Batch batch(store);
        for (int r = 1; r <= store.RecordCount(); ++r) {
            store.GoToRecord(r);
            const std::string name = GbkToUtf8(store.ReadText(FieldName));
            ASSERT_TRUE(store.WriteField(FieldCode, Utf8ToGbk("代码 " + name)));
            ASSERT_TRUE(store.WriteField(FieldRemark, Utf8ToGbk("备注 " + name)));
        }
    }

    // The tree's names nested by parent: "F[M K] C" is F holding M and K, then C, under the root.
    std::string Shape(int item = 0) const {
        std::string out;
        for (int row = 0; row < tree.ChildCount(item); ++row) {
            const int child = tree.ChildAt(item, row);
            if (!out.empty()) out += ' ';
            out += GbkToUtf8(tree.Text(child));
            if (tree.HasChildren(child)) out += '[' + Shape(child) + ']';
        }
        return out;
    }

    // Each node the tree shows, by name: its record's code, remark, kind and expanded flag as stored.
    std::map<std::string, std::string> ShownRecords() {
        std::map<std::string, std::string> fields;
        for (int i = 1; i < tree.ItemCount(); ++i) {
            store.GoToRecord(tree.RecordNumber(i));
            EXPECT_FALSE(store.IsDeleted()) << GbkToUtf8(tree.Text(i));
            fields[GbkToUtf8(tree.Text(i))] =
                GbkToUtf8(store.ReadText(FieldName)) + '|' + GbkToUtf8(store.ReadText(FieldCode)) + '|' +
                GbkToUtf8(store.ReadText(FieldRemark)) + '|' + std::to_string(store.ReadInteger(FieldKind)) + '|' +
                (store.ReadBoolean(FieldExpanded) ? "1" : "0");
        }
        return fields;
    }

    // Deletes item, answering Yes when asked about its children.
    void Delete(int item) {
        Select(item);
        prompts.answers = {MessageAnswer::Yes};
        ASSERT_TRUE(commands.DeleteNode());
    }

    int ItemNamed(const std::string& utf8) const {
        for (int i = 1; i < tree.ItemCount(); ++i)
            if (GbkToUtf8(tree.Text(i)) == utf8) return i;
        return NoItem;
    }

    // The undo brings back exactly what was there: the tree, every record behind it, the selection on the node,
    // and the next start shows the same.
    void ExpectDeleteAndUndoRestore(int item) {
        const std::string seen = Seen();
        const auto records = ShownRecords();
        const int size = tree.SubtreeSize(item);
        const int count = tree.ItemCount();
        Delete(item);
        ASSERT_EQ(tree.ItemCount(), count - size);
        ASSERT_TRUE(commands.CanUndoDeletion());

        EXPECT_EQ(commands.UndoDeletion(), item);
        EXPECT_EQ(tree.Selected(), item);
        EXPECT_EQ(Seen(), seen);
        EXPECT_EQ(ShownRecords(), records);
        EXPECT_FALSE(commands.CanUndoDeletion());
        EXPECT_EQ(Restart(), seen);
    }
};

// A collapsed folder B of 1,000 descendants between two nodes: ten folders (every other one expanded) of 99
// nodes of every kind; then the rest of the standard tree's first items.
std::vector<FixtureItem> TreeWithABigFolder() {
    std::vector<FixtureItem> items = {{0, KindCode, "A"}, {0, KindFolder, "B", false}};
    const int big = 2;
    for (int f = 0; f < 10; ++f) {
        const int folder = static_cast<int>(items.size()) + 1;
        items.push_back({big, KindFolder, "folder " + std::to_string(f), f % 2 == 0});
        for (int n = 0; n < 99; ++n)
            items.push_back({folder, 1 + n % 7, "node " + std::to_string(f) + '.' + std::to_string(n)});
    }
    items.push_back({0, KindConstant, "Z"});
    return items;
}

TEST_F(DeletionUndoTest, ALeafComesBackInPlace) {
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    ExpectDeleteAndUndoRestore(M);
}

TEST_F(DeletionUndoTest, ACollapsedFolderOf1000NodesComesBackWhole) {
    Open(TreeWithABigFolder());
    GiveEveryNodeCodeAndRemark();
    ASSERT_EQ(tree.SubtreeSize(2), 1001);
    ASSERT_FALSE(tree.IsExpanded(2));
    ExpectDeleteAndUndoRestore(2);
}

TEST_F(DeletionUndoTest, UndoneDeletionsGoBackInTurnNewestFirst) {
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    const std::string seen = Seen();
    const auto records = ShownRecords();
    for (const char* name : {"M", "K", "G", "F"}) Delete(ItemNamed(name));
    EXPECT_EQ(Shape(), "C E");
    EXPECT_EQ(commands.UndoableDeletions(), 4u);
    EXPECT_EQ(commands.UndoDeletion(), F);
    EXPECT_EQ(Shape(), "F C E");
    EXPECT_EQ(commands.UndoDeletion(), 4);
    EXPECT_EQ(Shape(), "F C E G[H[X] Y]");
    EXPECT_EQ(commands.UndoDeletion(), 2);
    EXPECT_EQ(GbkToUtf8(tree.Text(tree.Selected())), "K");
    EXPECT_EQ(commands.UndoDeletion(), M);
    EXPECT_EQ(Seen(), seen);
    EXPECT_EQ(ShownRecords(), records);
    EXPECT_EQ(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(Restart(), seen);
}

// Other commands between a deletion and its undo: the node still goes back to its position among its siblings,
// with its own record, and the record order keeps that place across a restart.
struct BetweenCase;

class DeletionUndoBetweenTest : public DeletionUndoTest, public ::testing::WithParamInterface<BetweenCase> {
public:
    NodeCommands& Commands() { return commands; }
    int Named(const char* utf8) const { return ItemNamed(utf8); }
    void SelectNamed(const char* utf8) { tree.Select(ItemNamed(utf8)); }
};

struct BetweenCase {
    const char* name;
    int deleted;
    std::function<void(DeletionUndoBetweenTest&)> between;
    const char* shape;  // after the undo
};

void PrintTo(const BetweenCase& c, std::ostream* os) {
    *os << c.name;
}

TEST_P(DeletionUndoBetweenTest, TheNodeGoesBackToItsPlaceWithItsOwnRecord) {
    const BetweenCase& c = GetParam();
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    const std::string name = GbkToUtf8(tree.Text(c.deleted));
    Delete(c.deleted);
    c.between(*this);

    ASSERT_NE(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(Shape(), c.shape);
    EXPECT_EQ(GbkToUtf8(tree.Text(tree.Selected())), name);
    // Every node shows its own record: the one with its name, code and remark.
    for (int i = 1; i < tree.ItemCount(); ++i) {
        store.GoToRecord(tree.RecordNumber(i));
        const std::string node = GbkToUtf8(tree.Text(i));
        EXPECT_FALSE(store.IsDeleted()) << node;
        EXPECT_EQ(GbkToUtf8(store.ReadText(FieldName)), node);
        if (node.rfind("新", 0) == 0) continue;
        EXPECT_EQ(GbkToUtf8(store.ReadText(FieldCode)), "代码 " + node);
        EXPECT_EQ(GbkToUtf8(store.ReadText(FieldRemark)), "备注 " + node);
    }
    ExpectRestartShowsWhatWasSeen();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionUndoBetweenTest,
    ::testing::Values(
        // K is selected after M goes: the new node goes under F.
        BetweenCase{"ACreateInTheSameFolder", M,
                    [](DeletionUndoBetweenTest& t) { ASSERT_NE(t.Commands().CreateNode(KindCode), NoItem); },
                    "F[M K 新代码] C E G[H[X] Y]"},
        BetweenCase{"ACreateUnderTheRoot", C,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("易语言代码");
                        ASSERT_NE(t.Commands().CreateNode(KindCommand), NoItem);
                    },
                    "F[M K] C E G[H[X] Y] 新命令"},
        // The move gives every record after F's a lower number, K's deleted one among them.
        BetweenCase{"AMoveOfTheParentToTheEnd", K,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("F");
                        ASSERT_TRUE(t.Commands().MoveNode(t.Named("F"), 0, -1));
                    },
                    "C E G[H[X] Y] F[M K]"},
        // G goes first and takes the last numbers with F and E after it: C's record, now lower than every
        // sibling's, must move up to go back between G and F.
        BetweenCase{"AMoveOfASiblingToTheTop", C,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("G");
                        ASSERT_TRUE(t.Commands().MoveNode(t.Named("G"), 0, 0));
                    },
                    "G[H[X] Y] C F[M K] E"},
        BetweenCase{"ASwapOfTwoSiblings", C,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("G");
                        ASSERT_TRUE(t.Commands().MoveNodeUp());
                    },
                    "F[M K] C G[H[X] Y] E"},
        // Fewer children left than its old position: it becomes the last child.
        BetweenCase{"ItsOldPositionIsGone", K,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("M");
                        ASSERT_TRUE(t.Commands().MoveNodeLeft());
                    },
                    "F[K] M C E G[H[X] Y]"},
        // Its folder, emptied, became a code node: it goes right after it, before M, whose record is lower.
        BetweenCase{"ItsParentIsNoLongerAFolder", K,
                    [](DeletionUndoBetweenTest& t) {
                        t.SelectNamed("M");
                        ASSERT_TRUE(t.Commands().MoveNodeLeft());
                        t.SelectNamed("F");
                        ASSERT_TRUE(t.Commands().ConvertNode(KindCode));
                    },
                    "F K M C E G[H[X] Y]"}),
    [](const auto& info) { return std::string(info.param.name); });

// An undo that gives records new numbers moves the records of the deletions still waiting too; they come back with
// their own code after it.
TEST_F(DeletionUndoTest, AnUndoThatRenumbersKeepsTheOtherDeletionsRecords) {
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    Delete(E);
    Delete(C);
    Select(ItemNamed("G"));
    ASSERT_TRUE(commands.MoveNode(ItemNamed("G"), 0, 0));
    ASSERT_NE(commands.UndoDeletion(), NoItem);  // C goes back between G and F: C's and F's records move up
    ASSERT_NE(commands.UndoDeletion(), NoItem);  // E goes back to the third place, before F
    EXPECT_EQ(Shape(), "G[H[X] Y] C E F[M K]");
    for (const char* name : {"C", "E", "F", "M"}) {
        store.GoToRecord(tree.RecordNumber(ItemNamed(name)));
        EXPECT_EQ(GbkToUtf8(store.ReadText(FieldCode)), std::string("代码 ") + name);
        EXPECT_EQ(GbkToUtf8(store.ReadText(FieldRemark)), std::string("备注 ") + name);
    }
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(DeletionUndoTest, OnlyTheLast20DeletionsCanBeTakenBack) {
    std::vector<FixtureItem> leaves;
    for (int i = 1; i <= 21; ++i) leaves.push_back({0, KindCode, "L" + std::to_string(i)});
    Open(leaves);
    for (int i = 0; i < 21; ++i) Delete(1);
    EXPECT_EQ(tree.ItemCount(), 1);
    EXPECT_EQ(commands.UndoableDeletions(), DeletionUndoStack::Depth);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(commands.UndoDeletion(), 1) << i;
    EXPECT_EQ(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(Shape(), "L2 L3 L4 L5 L6 L7 L8 L9 L10 L11 L12 L13 L14 L15 L16 L17 L18 L19 L20 L21");
    EXPECT_TRUE(Marked(1));
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(DeletionUndoTest, AHiddenPlaceIsShownAndTheExpansionStored) {
    Open(StandardTree());
    ASSERT_FALSE(tree.IsExpanded(G));
    Delete(Y);
    EXPECT_EQ(commands.UndoDeletion(), Y);
    EXPECT_TRUE(tree.IsExpanded(G));
    EXPECT_TRUE(StoredExpanded(G));
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(DeletionUndoTest, AnUndoTheStoreRefusesChangesNothingAndStaysPossible) {
    Open(StandardTree());
    Delete(C);
    const std::string seen = Seen();
    store.CloseDatabase();
    EXPECT_EQ(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(Seen(), seen);
    EXPECT_TRUE(commands.CanUndoDeletion());
}

// The store refuses the undo's last write, after the tree was renumbered and the subtree put back: the tree is put
// back as it was, the deletion stays, and once the store takes writes again the undo goes through.
TEST_F(DeletionUndoTest, AnUndoWhoseCommitFailsPutsTheTreeBack) {
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    Delete(C);
    Select(ItemNamed("G"));
    ASSERT_TRUE(commands.MoveNode(ItemNamed("G"), 0, 0));  // C's record must move up when it goes back
    const std::string seen = Seen();
    const int recordOfF = tree.RecordNumber(ItemNamed("F"));
    auto onMainFile = [&](const char* sql) { quelmora::testing::RunOnMainFile(store, dir / "Quelmora.edb", sql); };
    onMainFile(
        "CREATE TRIGGER refuse BEFORE UPDATE OF f2 ON records WHEN NEW.f1 = X'43' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");

    EXPECT_EQ(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(Seen(), seen);
    EXPECT_EQ(tree.RecordNumber(ItemNamed("F")), recordOfF);
    EXPECT_TRUE(commands.CanUndoDeletion());

    onMainFile("DROP TRIGGER refuse");
    ASSERT_EQ(commands.UndoDeletion(), 5);
    EXPECT_EQ(Shape(), "G[H[X] Y] C F[M K] E");
    store.GoToRecord(tree.RecordNumber(5));
    EXPECT_EQ(GbkToUtf8(store.ReadText(FieldCode)), "代码 C");
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(DeletionUndoTest, EmptyingTheLibraryLeavesNothingToTakeBack) {
    Open(StandardTree());
    Delete(C);
    Select(0);
    prompts.answers = {MessageAnswer::Ok};
    ASSERT_TRUE(commands.DeleteNode());
    EXPECT_FALSE(commands.CanUndoDeletion());
    EXPECT_EQ(commands.UndoDeletion(), NoItem);
    EXPECT_EQ(tree.ItemCount(), 1);
}

}  // namespace
