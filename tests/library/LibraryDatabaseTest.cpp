/*
 * Tests how LibraryDatabase opens, fills, saves and reports on the library files, and how
 * LayOutSavedTree handles a very deep saved tree. The fixture owns a temporary folder, a
 * RecordStore, a CodeTree and scripted prompts, and binds one LibraryDatabase to all three. The
 * members are declared in that order so that the references exist before the library is built from
 * them. WriteRecords builds the main file directly through a separate store, so each case starts
 * from known records. Items turns the tree into plain values that can be compared after opening,
 * saving or restarting.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "library/LibraryDatabase.h"
#include "support/ChildProcess.h"
#include "support/LibraryTestSupport.h"
#include "support/ScriptedPrompts.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// One stored record as WriteRecords writes it: parent is the saved parent index, and deleted marks
// the record right after it is appended.
struct Record {
    std::string name;
    std::int32_t parent;
    bool expanded = false;
    bool deleted = false;
};

// What the tree shows for one item.
struct Item {
    std::string name;
    int parent;
    int recordNumber;
    bool expanded;
    // The defaulted comparison checks all four fields, so EXPECT_EQ on whole vectors of items
    // reports any difference.
    bool operator==(const Item&) const = default;
};

// Lets gtest print items that do not match as readable tuples.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{" << item.name << ", " << item.parent << ", " << item.recordNumber << ", " << item.expanded << "}";
}

class LibraryDatabaseTest : public ::testing::Test {
protected:
    // The path is set here, before any test calls EnsureLibrary or OpenLibrary.
    LibraryDatabaseTest() { library.SetLibraryPath(mainPath); }

    // Creates and opens a fresh main file at mainPath and appends the records in order, so record
    // numbers start at 1 in list order. The Batch is declared after the writer, so it ends before
    // the writer does.
    void WriteRecords(const std::vector<Record>& records) {
        RecordStore writer;
        ASSERT_TRUE(writer.CreateDatabase(mainPath, NodeRecordFields()));
        ASSERT_TRUE(writer.OpenDatabase(mainPath));
        RecordStore::Batch batch(writer);
        for (const auto& r : records) {
            // Every record is a folder with an empty fourth field. Only the name, the parent and
            // the expanded flag vary between cases.
            ASSERT_TRUE(writer.AppendRecord({r.name, r.parent, KindFolder, std::string(), r.expanded}));
            if (r.deleted) {
                ASSERT_TRUE(writer.MarkDeleted());
            }
        }
    }

    // Item 0 is labelled "root" rather than with its text, so the expected lists do not depend on
    // the root's wording. The root shows as parent -1 with record 0.
    std::vector<Item> Items() const {
        std::vector<Item> items;
        for (int i = 0; i < tree.ItemCount(); ++i)
            items.push_back({i == 0 ? "root" : tree.Text(i), tree.Parent(i), tree.RecordNumber(i), tree.IsExpanded(i)});
        return items;
    }

    // A node added the way the commands add one: appended as the last record with 上级 = the parent's index
    // at that moment, and as the last child of that parent.
    int AddNode(int parent, const std::string& name) {
        // The record stores the tree index of the parent, and the tree item gets the record number
        // just appended, so the two stay paired.
        EXPECT_TRUE(store.AppendRecord({name, parent, KindFolder}));
        return tree.AddLastChild(parent, {name, KindFolder, store.CurrentRecordNumber()});
    }

    // Declaration order is also construction order: the path members need dir, and library needs
    // store, tree and prompts.
    TempDir dir;
    std::string mainPath = dir / "Quelmora.edb";
    std::string companionPath = dir / "Quelmora.edt";
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    LibraryDatabase library{store, tree, prompts};
};

// A first start with no files creates both files without asking anything. It leaves an open, empty
// store and a tree with only the expanded root.
TEST_F(LibraryDatabaseTest, FirstRunCreatesAnEmptyLibraryWithoutAWord) {
    library.EnsureLibrary();
    EXPECT_TRUE(std::filesystem::exists(mainPath));
    EXPECT_TRUE(std::filesystem::exists(companionPath));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.RecordCount(), 0);
    ASSERT_EQ(tree.ItemCount(), 1);
    EXPECT_EQ(tree.Text(0), texts::RootItemText());
    EXPECT_TRUE(tree.IsExpanded(0));
}

struct FillCase {
    const char* what;
    std::vector<Record> records;
    std::vector<Item> expected;
};

TEST_F(LibraryDatabaseTest, FillTreePlacesRecordsByTheirSavedParents) {
    // Saved parents are tree indices, not record numbers. In the first case the tree is A(1),
    // D(2), B(3), C(4), and C's saved 3 names B. The third case works the same way: C's 2 is D and
    // B's 3 is C.
    const std::vector<FillCase> cases = {
        {"A with D, then B with C",
         {{"A", 0}, {"B", 0}, {"C", 3}, {"D", 1}},
         {{"root", -1, 0, true}, {"A", 0, 1, false}, {"D", 1, 4, false}, {"B", 0, 2, false}, {"C", 3, 3, false}}},
        {"parents -5 and too large go under the root in record order",
         {{"X", -5}, {"Y", 0}, {"Z", 5}, {"Y1", 2}},
         {{"root", -1, 0, true}, {"X", 0, 1, false}, {"Y", 0, 2, false}, {"Y1", 2, 4, false}, {"Z", 0, 3, false}}},
        {"saved predecessors with higher record numbers",
         {{"A", 0}, {"B", 3}, {"C", 2}, {"D", 0}},
         {{"root", -1, 0, true}, {"A", 0, 1, false}, {"D", 0, 4, false}, {"C", 2, 3, false}, {"B", 3, 2, false}}},
        // B names C's index and C names B's: the chain never reaches the root. The lower record goes under the
        // root after the others, and the walk goes on from it.
        {"orphan chain",
         {{"A", 0}, {"B", 3}, {"C", 2}},
         {{"root", -1, 0, true}, {"A", 0, 1, false}, {"B", 0, 2, false}, {"C", 2, 3, false}}},
        {"orphans naming themselves",
         {{"A", 0}, {"X", 3}, {"Y", 3}},
         {{"root", -1, 0, true}, {"A", 0, 1, false}, {"X", 0, 2, false}, {"Y", 0, 3, false}}},
        {"expanded folders",
         {{"F", 0, true}, {"G", 1, false}, {"H", 2, true}, {"K", 0, true}},
         {{"root", -1, 0, true}, {"F", 0, 1, true}, {"G", 1, 2, false}, {"H", 2, 3, true}, {"K", 0, 4, true}}},
        // Opening purges first: record numbers and saved indices are those after the purge.
        {"deleted records are purged before the fill",
         {{"gone", 0, false, true}, {"A", 0}, {"A1", 1}},
         {{"root", -1, 0, true}, {"A", 0, 1, false}, {"A1", 1, 2, false}}},
    };
    // The same fixture serves every case, so the library is closed before the next case rewrites
    // the main file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteRecords(c.records);
        ASSERT_TRUE(library.OpenLibrary());
        EXPECT_EQ(Items(), c.expected);
        library.CloseLibrary();
    }
}

// A deleted record removed from both store and tree must not come back. The remaining tree must
// return with the same parents.
TEST_F(LibraryDatabaseTest, TheTreeComesBackAfterSaveTreeParentsAndARestart) {
    library.EnsureLibrary();
    int a = AddNode(0, "A");
    int b = AddNode(0, "B");
    AddNode(b, "C");
    int gone = AddNode(a, "gone");
    AddNode(a, "D");
    store.GoToRecord(tree.RecordNumber(gone));
    ASSERT_TRUE(store.MarkDeleted());
    tree.Remove(gone);
    tree.Expand(a);
    std::vector<Item> before = Items();
    // Parents are saved before closing. The second LibraryDatabase, on a fresh store and tree,
    // then reads the files as a new start would.
    ASSERT_TRUE(library.SaveTreeParents());
    library.CloseLibrary();

    CodeTree restarted;
    RecordStore reopened;
    LibraryDatabase again(reopened, restarted, prompts);
    again.SetLibraryPath(mainPath);
    again.EnsureLibrary();
    ASSERT_EQ(restarted.ItemCount(), 5);
    const char* names[] = {"A", "D", "B", "C"};
    const int parents[] = {0, 1, 0, 3};
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(restarted.Text(i), names[i - 1]);
        EXPECT_EQ(restarted.Parent(i), parents[i - 1]);
        // Each restarted item's parent must equal the parent it had before the save: D under A
        // (1), C under B (3).
        EXPECT_EQ(restarted.Parent(i), before[static_cast<std::size_t>(i)].parent);
    }
    // Records were purged and renumbered: D was record 5, "gone" (record 4) is no more.
    EXPECT_EQ(restarted.RecordNumber(2), 4);
    EXPECT_TRUE(prompts.asked.empty());
}

// The shutdown writes what the run changed: after a run that changed nothing it writes nothing at all (no record,
// no commit); after a move it writes the records whose 上级 changed, and the next start shows the moved tree.
TEST_F(LibraryDatabaseTest, TheShutdownWritesOnlyWhatTheRunChanged) {
    // Five records, the last marked deleted. The first start purges it and saves, giving the
    // baseline snapshot.
    WriteRecords({{"A", 0}, {"B", 1}, {"C", 0}, {"D", 3}, {"gone", 0, false, true}});
    library.EnsureLibrary();  // purges "gone"
    ASSERT_TRUE(library.SaveTreeParents());
    library.CloseLibrary();
    const auto before = Snapshot(dir.Path());

    // A start and shutdown with no changes must leave every file byte for byte as it was.
    library.EnsureLibrary();
    ASSERT_TRUE(library.SaveTreeParents());
    library.CloseLibrary();
    EXPECT_TRUE(Snapshot(dir.Path()) == before) << "a run that changed nothing wrote to the library's files";

    library.EnsureLibrary();
    // After the purge the tree is A(1) B(2) C(3) D(4). Item 3, C with its child D, becomes A's
    // last child.
    ASSERT_TRUE(tree.Move(3, 1, -1));  // C (with D) goes under A, after B
    ASSERT_TRUE(StoreTreeParents(store, tree));
    const std::vector<Item> moved = Items();
    ASSERT_TRUE(library.SaveTreeParents());
    library.CloseLibrary();
    CodeTree restarted;
    RecordStore reopened;
    LibraryDatabase again(reopened, restarted, prompts);
    again.SetLibraryPath(mainPath);
    again.EnsureLibrary();
    ASSERT_EQ(restarted.ItemCount(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(restarted.Text(i), moved[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(restarted.Parent(i), moved[static_cast<std::size_t>(i)].parent);
    }
    // The records hold the shape themselves: nothing else is kept for it.
    EXPECT_EQ(reopened.CheckKeptTreeShape(), FieldCheck::Unchecked);
}

// Each flag picks one way to damage the copied files. removeMain defaults to false, so the first
// three cases need only three flags.
struct BrokenCase {
    const char* what;
    bool damageMain;        // random bytes in the main file
    bool foreignCompanion;  // a companion from another library
    bool removeCompanion;
    bool removeMain = false;  // the companion alone
};

TEST_F(LibraryDatabaseTest, AnUnopenableLibraryIsSetAsideNotOverwritten) {
    const std::vector<BrokenCase> cases = {
        {"main file of random bytes", true, false, false},
        {"companion of another library", false, true, false},
        {"companion missing", false, false, true},
        {"main file missing", false, false, false, true},
    };
    // Each case works in its own folder, on copies of a freshly written library, so cases cannot
    // see each other's set-aside files.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir run;
        const std::string main = run / "Quelmora.edb", companion = run / "Quelmora.edt";
        WriteRecords({{"kept", 0}});
        std::filesystem::copy_file(mainPath, main);
        std::filesystem::copy_file(companionPath, companion);
        // Overwrites the whole main file with 8192 copies of one byte.
        if (c.damageMain) WriteFileBytes(main, std::string(8192, '\x5A'));
        // A companion made by a different CreateDatabase call replaces this library's companion.
        if (c.foreignCompanion) {
            TempDir other;
            RecordStore foreign;
            ASSERT_TRUE(foreign.CreateDatabase(other / "Quelmora.edb", NodeRecordFields()));
            std::filesystem::copy_file(other / "Quelmora.edt", companion,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        if (c.removeCompanion) std::filesystem::remove(companion);
        if (c.removeMain) std::filesystem::remove(main);
        // Set-aside files from an earlier start are kept, and the new names get a number.
        WriteFileBytes(main + ".broken", "earlier");
        // Contents are read before the start so the set-aside copies can be compared with them.
        // They are compared only for files that were not removed.
        const std::string oldMain = ReadFileBytes(main), oldCompanion = ReadFileBytes(companion);

        RecordStore runStore;
        CodeTree runTree;
        ScriptedPrompts runPrompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
        LibraryDatabase runLibrary(runStore, runTree, runPrompts);
        runLibrary.SetLibraryPath(main);
        runLibrary.EnsureLibrary();

        EXPECT_EQ(ReadFileBytes(main + ".broken"), "earlier");
        EXPECT_EQ(std::filesystem::exists(main + ".broken.1"), !c.removeMain);
        if (!c.removeMain) {
            EXPECT_EQ(ReadFileBytes(main + ".broken.1"), oldMain);
        }
        EXPECT_EQ(std::filesystem::exists(companion + ".broken.1"), !c.removeCompanion);
        if (!c.removeCompanion) {
            EXPECT_EQ(ReadFileBytes(companion + ".broken.1"), oldCompanion);
        }
        // Exactly one Ok notice. It names both set-aside files, or only the one that existed when
        // the other was missing.
        ASSERT_EQ(runPrompts.asked.size(), 1u);
        const AskedBox& notice = runPrompts.asked[0];
        EXPECT_EQ(notice.text, c.removeCompanion ? texts::LibraryRenamedOneFileText("Quelmora.edb.broken.1")
                               : c.removeMain
                                   ? texts::LibraryRenamedOneFileText("Quelmora.edt.broken.1")
                                   : texts::LibraryRenamedText("Quelmora.edb.broken.1", "Quelmora.edt.broken.1"));
        EXPECT_EQ(notice.buttons, MessageButtons::Ok);
        EXPECT_EQ(notice.icon, MessageIcon::Information);
        EXPECT_EQ(notice.caption, texts::MessageCaption());
        // After setting the old files aside, the start opens a new, empty library with only the
        // root.
        EXPECT_TRUE(runStore.IsOpen());
        EXPECT_EQ(runStore.RecordCount(), 0);
        EXPECT_EQ(runTree.ItemCount(), 1);
    }
}

// The notice decoded from GBK must read as the expected sentence, with both set-aside names
// quoted.
TEST(LibraryTexts, RenameNoticeReadsAsIntended) {
    EXPECT_EQ(
        GbkToUtf8(texts::LibraryRenamedText("Quelmora.edb.broken", "Quelmora.edt.broken")),
        "数据库文件无法打开，原文件已改名保留为“Quelmora.edb.broken”和“Quelmora.edt.broken”，程序已新建空数据库。");
}

// A second store holds the main file open. The start must change no file, warn once, and leave the
// store closed and the tree with only its root.
TEST_F(LibraryDatabaseTest, ALockedLibraryIsLeftAloneAndReported) {
    WriteRecords({{"kept", 0}});
    RecordStore otherWriter;
    ASSERT_TRUE(otherWriter.OpenDatabase(mainPath));
    auto before = Snapshot(dir.Path());

    library.EnsureLibrary();

    EXPECT_EQ(Snapshot(dir.Path()), before);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, texts::LibraryOpenFailedText());
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(prompts.asked[0].caption, texts::MessageCaption());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(tree.ItemCount(), 1);
}

// The folder in the path does not exist, so creation fails. One Ok warning follows and nothing is
// opened.
TEST_F(LibraryDatabaseTest, ReportsALibraryThatCannotBeCreated) {
    library.SetLibraryPath(dir / "no such directory/Quelmora.edb");
    library.EnsureLibrary();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, texts::LibraryCreateFailedText());
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(tree.ItemCount(), 1);
    EXPECT_FALSE(store.IsOpen());
}

// Permission bits for the main file, the companion and the folder.
struct ReadOnlyCase {
    const char* what;
    mode_t mainMode, companionMode, folderMode;
};

// Run as a user whom permissions bind: a library this process may not write opens for reading, says so once, shows
// its tree (without the records marked deleted, as a purge would) and changes no file.
TEST_F(LibraryDatabaseTest, ALibraryThatCannotBeWrittenOpensReadOnly) {
    const std::vector<ReadOnlyCase> cases = {
        {"read-only files in a writable folder", 0444, 0444, 0755},
        {"a read-only companion", 0644, 0444, 0755},
        {"a read-only folder", 0644, 0644, 0555},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The body goes through PassesInChild after BecomeUnprivileged, and only its overall
        // result is checked here.
        const bool passed = PassesInChild([&] {
            ASSERT_TRUE(BecomeUnprivileged(dir.Path()));
            // Record 2 is deleted. Without a purge the tree is A(1) B(2) C(3), with records 1, 3
            // and 4, and C's saved 2 names B.
            WriteRecords({{"A", 0}, {"gone", 0, false, true}, {"B", 0}, {"C", 2}});
            ::chmod(mainPath.c_str(), c.mainMode);
            ::chmod(companionPath.c_str(), c.companionMode);
            ::chmod(dir.Path().c_str(), c.folderMode);
            const auto before = Snapshot(dir.Path());

            library.EnsureLibrary();

            ASSERT_EQ(prompts.asked.size(), 1u);
            EXPECT_EQ(prompts.asked[0].text, texts::LibraryReadOnlyText());
            EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Information);
            EXPECT_TRUE(library.IsReadOnly());
            EXPECT_TRUE(store.IsReadOnly());
            // Items point at the records' present numbers: "gone" (record 2) is left out, not purged.
            EXPECT_EQ(Items(), (std::vector<Item>{
                                   {"root", -1, 0, true}, {"A", 0, 1, false}, {"B", 0, 3, false}, {"C", 2, 4, false}}));
            store.GoToRecord(tree.RecordNumber(3));
            // Writes must fail on a read-only store. Saving and closing afterwards must leave the
            // snapshot unchanged.
            EXPECT_FALSE(store.WriteField(FieldName, std::string("changed")));
            library.SaveTreeParents();
            library.CloseLibrary();
            EXPECT_EQ(Snapshot(dir.Path()), before);
        });
        EXPECT_TRUE(passed);
    }
}

// An empty folder set to 0555 lets nothing be created: the creation warning shows and the folder
// stays empty.
TEST_F(LibraryDatabaseTest, AFolderWhereNothingCanBeCreatedGivesTheCreationFailure) {
    const bool passed = PassesInChild([&] {
        ASSERT_TRUE(BecomeUnprivileged(dir.Path()));
        ::chmod(dir.Path().c_str(), 0555);

        library.EnsureLibrary();

        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].text, texts::LibraryCreateFailedText());
        EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
        EXPECT_TRUE(Snapshot(dir.Path()).empty());
        EXPECT_FALSE(store.IsOpen());
        EXPECT_EQ(tree.ItemCount(), 1);
    });
    EXPECT_TRUE(passed);
}

}  // namespace

namespace {

// 100,000 folders each inside the one before: the layout must not recurse as deep as the tree.
TEST(LayOutSavedTree, LaysOutAHundredThousandNestedFolders) {
    // Record r has parent r-1, so each folder sits inside the one before and the chain is n deep.
    constexpr int n = 100000;
    std::vector<TreeFields> records(n);
    for (int r = 1; r <= n; ++r) records[static_cast<std::size_t>(r) - 1] = {"f", r - 1, KindFolder, true, false};
    SavedTreeLayout layout = LayOutSavedTree(std::move(records));
    // The layout holds n+1 items, the root included. Item i has parent i-1 and record i, so the
    // record order is kept.
    ASSERT_EQ(layout.items.size(), static_cast<std::size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(layout.parents[static_cast<std::size_t>(i)], i - 1);
        ASSERT_EQ(layout.items[static_cast<std::size_t>(i)].recordNumber, i);
    }
    CodeTree tree;
    // Reset takes the layout's vectors by move, and Depth confirms the last item sits n levels
    // down.
    tree.Reset(std::move(layout.items), std::move(layout.parents), std::move(layout.expanded));
    EXPECT_EQ(tree.Depth(n), n);
}

}  // namespace
