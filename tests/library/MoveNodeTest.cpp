// Moving nodes with their subtrees: the tree after each move, the records renumbered so that children stay in
// record order, and the next start showing exactly the tree that was left, every node with its code and remark.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <utility>

#include "NodeTreeFixture.h"
#include "library/NodeCommands.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

class MoveNodeTest : public NodeTreeTest {
protected:
    // Every record gets a code and a remark of its own, so a renumbering that mixes fields up shows.
    void GiveEveryNodeCodeAndRemark() {
        RecordStore::Batch batch(store);
        for (int r = 1; r <= store.RecordCount(); ++r) {
            store.GoToRecord(r);
            const std::string name = GbkToUtf8(store.ReadText(FieldName));
            ASSERT_TRUE(store.WriteField(FieldCode, Utf8ToGbk("代码 " + name + "\r\n.子程序 " + name)));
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

    // Every stored record's name with its code and remark, read back from the closed files.
    std::map<std::string, std::pair<std::string, std::string>> StoredCodes() const {
        RecordStore reader;
        EXPECT_TRUE(reader.OpenDatabaseReadOnly(dir / "Quelmora.edb"));
        std::map<std::string, std::pair<std::string, std::string>> codes;
        for (int r = 1; r <= reader.RecordCount(); ++r) {
            reader.GoToRecord(r);
            codes[GbkToUtf8(reader.ReadText(FieldName))] = {GbkToUtf8(reader.ReadText(FieldCode)),
                                                            GbkToUtf8(reader.ReadText(FieldRemark))};
        }
        return codes;
    }

    // What a move must leave: the shape, the selection on the moved node under its name, the same tree after a
    // restart, and every node's code and remark with it.
    void ExpectMovedAndStored(const std::string& shape, const std::string& movedName) {
        EXPECT_EQ(Shape(), shape);
        ASSERT_GT(tree.Selected(), 0);
        EXPECT_EQ(GbkToUtf8(tree.Text(tree.Selected())), movedName);
        EXPECT_EQ(selectionChanges, 0);
        // The selected node's record is the one with its name.
        EXPECT_EQ(StoredName(tree.RecordNumber(tree.Selected())), tree.Text(tree.Selected()));
        const int items = tree.ItemCount();
        const std::string seen = Seen();
        EXPECT_EQ(Restart(), seen);
        const auto codes = StoredCodes();
        EXPECT_EQ(static_cast<int>(codes.size()), items - 1);
        for (const auto& [name, code] : codes) {
            EXPECT_EQ(code.first, "代码 " + name + "\r\n.子程序 " + name) << name;
            EXPECT_EQ(code.second, "备注 " + name) << name;
        }
        // And the start after that one shows the same again.
        ASSERT_TRUE(library.OpenLibrary());
        EXPECT_EQ(Seen(), seen);
    }
};

struct MoveCase {
    const char* name;
    int selected;
    bool (NodeCommands::*command)();
    const char* shape;  // after the move; the standard tree's when the move is refused
};

void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

const char* const StandardShape = "F[M K] C E G[H[X] Y]";

class MoveCommandTest : public MoveNodeTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveCommandTest, MovesTheSubtreeAndTheNextStartShowsIt) {
    const MoveCase& c = GetParam();
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    Select(c.selected);
    const std::string name = GbkToUtf8(tree.Text(c.selected));

    const bool moved = (commands.*c.command)();

    EXPECT_EQ(moved, std::string(c.shape) != StandardShape);
    ExpectMovedAndStored(c.shape, name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveCommandTest,
    ::testing::Values(
        // Up and down at the first and last sibling, and past one sibling (the two records swap numbers).
        MoveCase{"UpAtTheFirstSibling", M, &NodeCommands::MoveNodeUp, StandardShape},
        MoveCase{"UpPastTheFirstSibling", K, &NodeCommands::MoveNodeUp, "F[K M] C E G[H[X] Y]"},
        MoveCase{"UpAFolderWithItsChildren", C, &NodeCommands::MoveNodeUp, "C F[M K] E G[H[X] Y]"},
        MoveCase{"DownAtTheLastSibling", G, &NodeCommands::MoveNodeDown, StandardShape},
        MoveCase{"DownPastTheNextSibling", F, &NodeCommands::MoveNodeDown, "C F[M K] E G[H[X] Y]"},
        MoveCase{"DownACollapsedSubtree", H, &NodeCommands::MoveNodeDown, "F[M K] C E G[Y H[X]]"},
        // Left: out of the folder, right after it; never out of the root.
        MoveCase{"LeftTheFirstChild", M, &NodeCommands::MoveNodeLeft, "F[K] M C E G[H[X] Y]"},
        MoveCase{"LeftTheLastChild", Y, &NodeCommands::MoveNodeLeft, "F[M K] C E G[H[X]] Y"},
        MoveCase{"LeftACollapsedSubtree", H, &NodeCommands::MoveNodeLeft, "F[M K] C E G[Y] H[X]"},
        MoveCase{"LeftOutOfTheRoot", C, &NodeCommands::MoveNodeLeft, StandardShape},
        // Right: into the folder just above as its last child; only a folder takes it.
        MoveCase{"RightIntoTheFolderAbove", C, &NodeCommands::MoveNodeRight, "F[M K C] E G[H[X] Y]"},
        MoveCase{"RightIntoAnEmptyFolder", G, &NodeCommands::MoveNodeRight, "F[M K] C E[G[H[X] Y]]"},
        MoveCase{"RightAtTheFirstSibling", F, &NodeCommands::MoveNodeRight, StandardShape},
        MoveCase{"RightUnderANodeThatIsNoFolder", E, &NodeCommands::MoveNodeRight, StandardShape},
        MoveCase{"RightIntoACollapsedFolder", Y, &NodeCommands::MoveNodeRight, "F[M K] C E G[H[X Y]]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Drops and moves that put a node before siblings whose records come earlier: the node and the siblings after
// it take new numbers, and the next start keeps the order.
struct DropCase {
    const char* name;
    int item;
    int newParent;
    int row;  // among newParent's children without the item; −1: last
    const char* shape;
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class DropTest : public MoveNodeTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropTest, PutsTheNodeThereAndTheNextStartShowsIt) {
    const DropCase& c = GetParam();
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    Select(c.item);
    const std::string name = GbkToUtf8(tree.Text(c.item));
    ASSERT_TRUE(commands.MoveNode(c.item, c.newParent, c.row));
    ExpectMovedAndStored(c.shape, name);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropTest,
                         ::testing::Values(DropCase{"OntoAFolderWhoseRecordsComeLater", F, G, -1,
                                                    "C E G[H[X] Y F[M K]]"},
                                           DropCase{"BetweenLaterRecords", C, G, 1, "F[M K] E G[H[X] C Y]"},
                                           DropCase{"FirstUnderTheRoot", Y, Root, 0, "Y F[M K] C E G[H[X]]"},
                                           DropCase{"DeepIntoACollapsedFolder", M, H, 0, "F[K] C E G[H[M X] Y]"},
                                           DropCase{"ThreeDownAmongSiblings", F, Root, 3, "C E G[H[X] Y] F[M K]"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MoveNodeTest, ANewNodeMovedLeftGoesBeforeOlderRecords) {
    Open(StandardTree());
    Select(M);
    const int created = commands.CreateNode(KindCode);  // the last record, under F
    commands.OnNodeRenamed(created, "N");
    GiveEveryNodeCodeAndRemark();
    Select(created);
    ASSERT_TRUE(commands.MoveNodeLeft());
    ExpectMovedAndStored("F[M K] N C E G[H[X] Y]", "N");
}

TEST_F(MoveNodeTest, MovesInARowAddUpAcrossRestarts) {
    Open(StandardTree());
    GiveEveryNodeCodeAndRemark();
    Select(X);
    ASSERT_TRUE(commands.MoveNodeLeft());    // G[H X Y]
    ASSERT_TRUE(commands.MoveNodeLeft());    // out of G, after it
    ASSERT_TRUE(commands.MoveNodeUp());      // before G
    ASSERT_TRUE(commands.MoveNodeUp());      // before E
    EXPECT_FALSE(commands.MoveNodeRight());  // C above is no folder
    ExpectMovedAndStored("F[M K] C X E G[H Y]", "X");
}

TEST_F(MoveNodeTest, IntoItsOwnSubtreeOrTheRootIsRefused) {
    Open(StandardTree());
    const auto before = Snapshot(dir.Path());
    const std::pair<const char*, std::function<bool()>> refused[] = {
        {"onto itself", [&] { return commands.MoveNode(G, G, -1); }},
        {"onto its child", [&] { return commands.MoveNode(G, H, -1); }},
        {"onto its grandchild's place", [&] { return commands.MoveNode(G, H, 0); }},
        {"the root", [&] { return commands.MoveNode(Root, E, -1); }},
        {"onto a node that is no folder", [&] { return commands.MoveNode(M, C, -1); }},
        {"where it is", [&] { return commands.MoveNode(K, F, 1); }},
        {"no item", [&] { return commands.MoveNode(NoItem, F, 0); }},
        {"nothing selected", [&] { return commands.MoveNodeUp(); }},
    };
    for (const auto& [name, move] : refused) {
        EXPECT_FALSE(move()) << name;
        EXPECT_EQ(Shape(), StandardShape) << name;
        EXPECT_EQ(Snapshot(dir.Path()), before) << name;
    }
}

// A move the store cannot take leaves the tree as it was.
TEST_F(MoveNodeTest, AMoveTheStoreRefusesChangesNothing) {
    Open(StandardTree());
    Select(F);
    const std::string seen = Seen();
    store.CloseDatabase();
    EXPECT_FALSE(commands.MoveNodeDown());
    EXPECT_EQ(Seen(), seen);
}

}  // namespace
