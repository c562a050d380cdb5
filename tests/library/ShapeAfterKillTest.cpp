// The tree's shape on disk after every structural command: a run killed right after its commands (no shutdown,
// so no parents written back and no purge) starts again with exactly the tree the user saw, and so does the start
// after a normal shutdown that follows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "NodeTreeFixture.h"
#include "library/NodeCommands.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

class ShapeAfterKill;

struct KillCase {
    const char* name;
    std::function<void(ShapeAfterKill&)> commands;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapeAfterKill : public NodeTreeTest, public ::testing::WithParamInterface<KillCase> {
public:
    void Create(int selected, int kind) {
        Select(selected);
        ASSERT_NE(commands.CreateNode(kind), NoItem);
    }
    // A subtree's question is answered Yes.
    void Delete(int selected) {
        Select(selected);
        prompts.answers.assign({MessageAnswer::Yes});
        ASSERT_TRUE(commands.DeleteNode());
    }
    void Move(int selected, bool (NodeCommands::*command)()) {
        Select(selected);
        ASSERT_TRUE((commands.*command)());
    }
};

TEST_P(ShapeAfterKill, TheNextStartShowsTheTreeThatWasSeen) {
    Open(StandardTree());
    GetParam().commands(*this);
    ASSERT_FALSE(HasFatalFailure());
    const std::string seen = Seen();

    EXPECT_EQ(RestartAfterKill(), seen);
    // The start itself (purge and fill) and a normal shutdown after it keep the shape.
    ASSERT_TRUE(library.OpenLibrary());
    EXPECT_EQ(Seen(), seen);
    EXPECT_EQ(Restart(), seen);
}

// The standard tree: F[M K] C E G[H[X] Y], items numbered 1 to 9 in that order.
INSTANTIATE_TEST_SUITE_P(
    Commands, ShapeAfterKill,
    ::testing::Values(
        // A node added before others in display order shifts every later index.
        KillCase{"CreateInTheFirstFolder", [](ShapeAfterKill& t) { t.Create(F, KindCode); }},
        KillCase{"CreateInAnEmptyFolderInTheMiddle", [](ShapeAfterKill& t) { t.Create(E, KindFolder); }},
        KillCase{"CreateInACollapsedNestedFolder", [](ShapeAfterKill& t) { t.Create(X, KindType); }},
        KillCase{"CreateUnderTheRootAtTheEnd", [](ShapeAfterKill& t) { t.Create(C, KindCommand); }},
        KillCase{"DeleteTheFirstSubtree", [](ShapeAfterKill& t) { t.Delete(F); }},
        KillCase{"DeleteALeafBeforeFolders", [](ShapeAfterKill& t) { t.Delete(C); }},
        KillCase{"DeleteANestedFolder", [](ShapeAfterKill& t) { t.Delete(H); }},
        KillCase{"MoveAFolderUp", [](ShapeAfterKill& t) { t.Move(G, &NodeCommands::MoveNodeUp); }},
        KillCase{"MoveAFolderDown", [](ShapeAfterKill& t) { t.Move(F, &NodeCommands::MoveNodeDown); }},
        KillCase{"MoveASubtreeIntoTheFolderAbove", [](ShapeAfterKill& t) { t.Move(G, &NodeCommands::MoveNodeRight); }},
        KillCase{"MoveANestedNodeOut", [](ShapeAfterKill& t) { t.Move(X, &NodeCommands::MoveNodeLeft); }},
        KillCase{"ASessionOfEverything", [](ShapeAfterKill& t) {
                     t.Create(F, KindCode);                   // F[M K 新代码] C E G[H[X] Y]
                     t.Delete(K);                             // F[M 新代码] C E G[H[X] Y]
                     t.Move(9, &NodeCommands::MoveNodeUp);    // ... G[Y H[X]]
                     t.Create(G, KindFolder);                 // ... G[Y H[X] 新父夹]
                     t.Move(3, &NodeCommands::MoveNodeLeft);  // F[M] 新代码 C E G[...]
                     t.Create(5, KindMethod);                 // ... E[新方法] ...
                     t.Move(F, &NodeCommands::MoveNodeDown);  // 新代码 F[M] C E[新方法] G[...]
                     t.Delete(4);                             // C goes
                     t.Create(0, KindConstant);               // under the root, at the end
                 }}));

// What CodeTree::MoveTarget answers is where CodeTree::Move puts the subtree, for every item, folder and row.
class MovedTo : public CodeTreeObserver {
public:
    int to = NoItem;
    void OnItemMoved(int, int, int target) override { to = target; }
};

class TreeShape : public NodeTreeTest {};

TEST_F(TreeShape, MoveTargetIsWhereTheMoveGoes) {
    Open(StandardTree());
    MovedTo moved;
    tree.AddObserver(&moved);
    for (int item = 0; item <= Y; ++item) {
        for (int parent = 0; parent <= Y; ++parent) {
            for (int row = -1; row <= 4; ++row) {
                library.FillTree();
                moved.to = NoItem;
                const int target = tree.MoveTarget(item, parent, row);
                const bool done = tree.Move(item, parent, row);
                EXPECT_EQ(target, done ? moved.to : NoItem) << item << " to " << parent << " row " << row;
            }
        }
    }
    tree.RemoveObserver(&moved);
}

// The store keeps the tree's parents for the records that are live when they are written; once that set of
// records changes they no longer answer, so a writer that did not store the shape falls back to the records' own
// 上级 instead of a shape that belongs to other records.
struct KeptCase {
    const char* name;
    std::function<void(RecordStore&)> after;
    std::vector<std::int32_t> parents;  // what ReadTreeFields answers afterwards, every record in order
};

void PrintTo(const KeptCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptTreeParents : public ::testing::TestWithParam<KeptCase> {
protected:
    TempDir dir;
    RecordStore store;

    static std::vector<std::int32_t> Parents(const RecordStore& store) {
        std::vector<std::int32_t> parents;
        for (const TreeFields& row : store.ReadTreeFields(NodeTreeFields)) parents.push_back(row.parent);
        return parents;
    }
};

TEST_P(KeptTreeParents, AnswerOnlyForTheRecordsTheyWereWrittenFor) {
    const std::string path = dir / "Quelmora.edb";
    ASSERT_TRUE(store.CreateDatabase(path, NodeRecordFields()));
    ASSERT_TRUE(store.OpenDatabase(path));
    for (int r = 0; r < 4; ++r) ASSERT_TRUE(store.AppendRecord({std::string("n"), std::int32_t{0}}));
    ASSERT_TRUE(store.GoToRecord(3));
    ASSERT_TRUE(store.MarkDeleted());
    // Record 3 is marked: its value is not kept.
    ASSERT_TRUE(store.WriteTreeParents({0, 1, 7, 2}));
    ASSERT_EQ(Parents(store), (std::vector<std::int32_t>{0, 1, 0, 2}));

    GetParam().after(store);

    EXPECT_EQ(Parents(store), GetParam().parents);
    // A reader of the closed files sees the same.
    store.CloseDatabase();
    RecordStore reader;
    ASSERT_TRUE(reader.OpenDatabaseReadOnly(path));
    EXPECT_EQ(Parents(reader), GetParam().parents);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptTreeParents,
    ::testing::Values(KeptCase{"Nothing", [](RecordStore&) {}, {0, 1, 0, 2}},
                      KeptCase{"ThePurge", [](RecordStore& s) { ASSERT_TRUE(s.PurgeDeleted()); }, {0, 1, 2}},
                      KeptCase{"AnAbandonedRewrite",
                               [](RecordStore& s) {
                                   RecordStore::Batch batch(s);
                                   ASSERT_TRUE(s.WriteTreeParents({5, 5, 5, 5}));
                                   batch.Abandon();
                               },
                               {0, 1, 0, 2}},
                      KeptCase{"AnAppend",
                               [](RecordStore& s) {
                                   ASSERT_TRUE(s.AppendRecord({std::string("m"), 3}));
                               },
                               {0, 0, 0, 0, 3}},
                      KeptCase{"AnAppendStoredWithItsShape",
                               [](RecordStore& s) {
                                   RecordStore::Batch batch(s);
                                   ASSERT_TRUE(s.AppendRecord({std::string("m"), 3}));
                                   ASSERT_TRUE(s.WriteTreeParents({0, 1, 0, 2, 1}));
                               },
                               {0, 1, 0, 2, 1}},
                      KeptCase{"AMark", [](RecordStore& s) { ASSERT_TRUE(s.MarkRecordsDeleted({4})); }, {0, 0, 0, 0}},
                      KeptCase{"ASwap", [](RecordStore& s) { ASSERT_TRUE(s.SwapRecords(1, 2)); }, {0, 0, 0, 0}},
                      KeptCase{
                          "AMoveToTheEnd", [](RecordStore& s) { ASSERT_TRUE(s.MoveRecordsToEnd({1})); }, {0, 0, 0, 0}},
                      KeptCase{"TheDrop", [](RecordStore& s) { ASSERT_TRUE(s.DropTreeParents()); }, {0, 0, 0, 0}},
                      // The same keys live again, and still the old shape is gone with the records it belonged to.
                      KeptCase{"EmptyingTheStore",
                               [](RecordStore& s) {
                                   ASSERT_TRUE(s.ClearRecords());
                                   for (int r = 0; r < 4; ++r) ASSERT_TRUE(s.AppendRecord({std::string("m"), 0}));
                                   ASSERT_TRUE(s.MarkRecordsDeleted({3}));
                               },
                               {0, 0, 0, 0}},
                      KeptCase{"ChangesThatEndOnTheSameKeys",
                               [](RecordStore& s) {
                                   ASSERT_TRUE(s.MarkRecordsDeleted({4}));
                                   ASSERT_TRUE(s.PurgeDeleted());
                                   ASSERT_TRUE(s.AppendRecord({std::string("m"), 0}));
                                   ASSERT_TRUE(s.AppendRecord({std::string("m"), 0}));
                                   ASSERT_TRUE(s.MarkRecordsDeleted({3}));
                               },
                               {0, 0, 0, 0}}));

// Kept parents of thousands of records, rewritten as the records grow and shrink; a reader of the files sees each
// state whole, and the same connection's next write builds on what it wrote before.
TEST(KeptTreeParentsOfManyRecords, EveryStateReadsBackWhole) {
    TempDir dir;
    const std::string path = dir / "Quelmora.edb";
    RecordStore store;
    ASSERT_TRUE(store.CreateDatabase(path, NodeRecordFields()));
    ASSERT_TRUE(store.OpenDatabase(path));
    auto readBack = [&] {
        RecordStore reader;
        EXPECT_TRUE(reader.OpenDatabaseReadOnly(path));
        std::vector<std::int32_t> live;
        for (const TreeFields& row : reader.ReadTreeFields(NodeTreeFields))
            if (!row.deleted) live.push_back(row.parent);
        return live;
    };
    std::vector<std::int32_t> parents;
    auto write = [&](int salt) {
        parents.assign(static_cast<std::size_t>(store.RecordCount()), 0);
        for (std::size_t i = 0; i < parents.size(); ++i) parents[i] = static_cast<std::int32_t>((i * 7 + salt) % 1000);
        RecordStore::Batch batch(store);
        ASSERT_TRUE(store.WriteTreeParents(parents));
        ASSERT_TRUE(batch.Commit());
    };
    auto expected = [&] {
        std::vector<std::int32_t> live;
        for (int r = 1; r <= store.RecordCount(); ++r) {
            store.GoToRecord(r);
            if (!store.IsDeleted()) live.push_back(parents[static_cast<std::size_t>(r) - 1]);
        }
        return live;
    };
    {
        RecordStore::Batch batch(store);
        for (int r = 0; r < 2500; ++r) ASSERT_TRUE(store.AppendRecord({std::string("n"), 0}));
    }
    write(0);
    EXPECT_EQ(readBack(), expected());
    // One more record, and one value changed in the middle row.
    ASSERT_TRUE(store.AppendRecord({std::string("n"), 0}));
    parents.push_back(0);
    write(0);
    parents[1500] = 3;
    {
        RecordStore::Batch batch(store);
        ASSERT_TRUE(store.WriteTreeParents(parents));
    }
    EXPECT_EQ(readBack(), expected());
    // Most records marked: fewer rows than before, none of the old ones left to confuse a reader.
    std::vector<int> marked;
    for (int r = 2; r <= 2501; ++r)
        if (r % 5 != 0) marked.push_back(r);
    {
        RecordStore::Batch batch(store);
        ASSERT_TRUE(store.MarkRecordsDeleted(marked));
        write(5);
    }
    EXPECT_EQ(readBack(), expected());
    EXPECT_EQ(readBack().size(), 501u);
}

}  // namespace
