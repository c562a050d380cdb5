/*
 * Exercises RecordStore, which keeps a library as a main file plus a companion file holding memos,
 * against a fresh library made in a temporary directory for each test. The tests cover the whole
 * call order a caller must follow: create, open (writable or read-only), navigate and read, write,
 * mark and purge, then close before another writer may open. Batch and ReadSession objects group
 * operations into one commit or one read span, and several tests prove their nesting, abandonment
 * and rollback rules. Snapshot of the directory is taken before and after an operation to prove
 * that it touched no file. The last group damages or mismatches the two files and checks that
 * every open refuses them with the right OpenError and leaves them as they were.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>

#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "support/LibraryTestSupport.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Each test starts with a library that has been created but not opened, so a test must call Open
// (or an open variant) before any record operation.
class RecordStoreTest : public ::testing::Test {
protected:
    // Creation leaves the store closed, as CreatesBothFilesEmptyAndClosed checks; NodeFields gives
    // the six-field node schema that most tests use.
    void SetUp() override { ASSERT_TRUE(store.CreateDatabase(mainPath, NodeFields())); }

    // Returns the result rather than asserting, so callers can either ASSERT it or EXPECT it to
    // fail.
    bool Open() { return store.OpenDatabase(mainPath); }

    // Appends a record with parent 0 and KindCode; an ASSERT failure here returns only from this
    // helper, but gtest still marks the test failed.
    void AppendNamed(const std::string& name, const std::string& code = {}) {
        ASSERT_TRUE(store.AppendRecord({name, 0, KindCode, code}));
    }

    // A library with a few thousand records, so its files span many pages.
    void FillWithRecords(int count) {
        // Opens the store itself, so a caller must not have it open already.
        ASSERT_TRUE(Open());
        // The batch makes the thousands of appends commit once when it leaves scope, instead of
        // once per record.
        RecordStore::Batch batch(store);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(store.AppendRecord({"node" + std::to_string(i), i, KindCode, std::string(300, 'c')}));
    }

    // Declared before the paths because members are initialised in declaration order and the paths
    // are built from dir.
    TempDir dir;
    std::string mainPath = dir / "Quelmora.edb";
    // The companion path the tests expect beside the main file; it is used only to inspect, copy
    // or damage that file.
    std::string companionPath = dir / "Quelmora.edt";
    // Declared last so it is destroyed first, closing the library before the temporary directory
    // goes away.
    RecordStore store;
};

// An empty library: both files exist, and with no record to stand on, navigation, reads, writes
// and marking all fail or read empty.
TEST_F(RecordStoreTest, CreatesBothFilesEmptyAndClosed) {
    EXPECT_TRUE(std::filesystem::exists(mainPath));
    EXPECT_TRUE(std::filesystem::exists(companionPath));
    EXPECT_FALSE(store.IsOpen());
    ASSERT_TRUE(Open());
    EXPECT_EQ(store.RecordCount(), 0);
    // Unlike the clamping shown in GoToRecordClampsIntoRange, there is no record to clamp onto, so
    // the move fails and the current number stays 0.
    EXPECT_FALSE(store.GoToRecord(1));
    EXPECT_EQ(store.CurrentRecordNumber(), 0);
    EXPECT_EQ(store.ReadText(FieldName), "");
    EXPECT_FALSE(store.WriteField(FieldName, std::string("x")));
    EXPECT_FALSE(store.MarkDeleted());
}

// Creating over an existing pair starts it afresh; the store is closed first so the create does
// not run against its own open library.
TEST_F(RecordStoreTest, CreateReplacesExistingLibrary) {
    ASSERT_TRUE(Open());
    AppendNamed("old");
    store.CloseDatabase();
    ASSERT_TRUE(store.CreateDatabase(mainPath, NodeFields()));
    ASSERT_TRUE(Open());
    EXPECT_EQ(store.RecordCount(), 0);
}

// Every field type round-trips through close and reopen: text with non-ASCII bytes, a negative
// integer, a long memo with CR LF, a boolean and a second text.
TEST_F(RecordStoreTest, ValuesOfEveryTypeSurviveReopen) {
    const std::string name = "\xB4\xFA\xC2\xEB name";  // 代码 name
    const std::string code = ".\xB0\xE6\xB1\xBE 2\r\n" + std::string(5000, 'x') + "\0tail";
    ASSERT_TRUE(Open());
    // Values are given in field order: name, parent, kind, code, expanded, remark; the appended
    // record becomes the current one.
    ASSERT_TRUE(store.AppendRecord({name, -5, KindMethod, code, true, std::string("remark")}));
    EXPECT_EQ(store.CurrentRecordNumber(), 1);
    store.CloseDatabase();

    ASSERT_TRUE(Open());
    ASSERT_EQ(store.RecordCount(), 1);
    ASSERT_TRUE(store.GoToRecord(1));
    EXPECT_EQ(store.ReadField(FieldName), FieldValue(name));
    EXPECT_EQ(store.ReadField(FieldParent), FieldValue(std::int32_t{-5}));
    EXPECT_EQ(store.ReadField(FieldKind), FieldValue(std::int32_t{KindMethod}));
    EXPECT_EQ(store.ReadField(FieldCode), FieldValue(code));
    EXPECT_EQ(store.ReadField(FieldExpanded), FieldValue(true));
    EXPECT_EQ(store.ReadField(FieldRemark), FieldValue(std::string("remark")));

    ASSERT_TRUE(store.WriteField(FieldCode, std::string("new code")));
    ASSERT_TRUE(store.WriteField(FieldExpanded, false));
    // INT32_MIN checks that the integer field keeps the full 32-bit range.
    ASSERT_TRUE(store.WriteField(FieldParent, std::int32_t{INT32_MIN}));
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    store.GoToRecord(1);
    EXPECT_EQ(store.ReadText(FieldCode), "new code");
    EXPECT_FALSE(store.ReadBoolean(FieldExpanded));
    EXPECT_EQ(store.ReadInteger(FieldParent), INT32_MIN);
}

// Values left off the end of an append start empty (empty text, false, 0); an empty list makes a
// wholly empty record.
TEST_F(RecordStoreTest, OmittedTrailingValuesStartEmpty) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(store.AppendRecord({std::string("a"), 3, KindFolder}));
    ASSERT_TRUE(store.AppendRecord({}));
    store.GoToRecord(1);
    EXPECT_EQ(store.ReadText(FieldCode), "");
    EXPECT_FALSE(store.ReadBoolean(FieldExpanded));
    EXPECT_EQ(store.ReadText(FieldRemark), "");
    store.GoToRecord(2);
    EXPECT_EQ(store.ReadText(FieldName), "");
    EXPECT_EQ(store.ReadInteger(FieldParent), 0);
    // More values than fields is refused.
    EXPECT_FALSE(store.AppendRecord({std::string("a"), 0, 0, std::string(), false, std::string(), 1}));
    // The refused seven-value append must not have added a record.
    EXPECT_EQ(store.RecordCount(), 2);
}

// The name field keeps at most 100 bytes and never splits a two-byte character; for example 99 'a'
// plus a two-byte character is 101 bytes, and keeping 100 would split it, so 99 remain.
TEST_F(RecordStoreTest, NameIsCutToHundredBytesAtACharacterBoundary) {
    const std::string ch = "\xD6\xD0";  // 中
    struct Case {
        std::string written, stored;
    };
    // The last case is 60 + 6 + 60 = 126 bytes; the first 66 bytes are whole characters, so 34 'b'
    // fill it to exactly 100.
    const std::vector<Case> cases = {
        {std::string(120, 'a'), std::string(100, 'a')},
        {std::string(100, 'a'), std::string(100, 'a')},
        {std::string(99, 'a') + ch, std::string(99, 'a')},  // the 100th byte would split 中
        {std::string(98, 'a') + ch + "b", std::string(98, 'a') + ch},
        {std::string(60, 'a') + ch + ch + ch + std::string(60, 'b'),
         std::string(60, 'a') + ch + ch + ch + std::string(34, 'b')},
    };
    ASSERT_TRUE(Open());
    // Both AppendRecord and WriteField must apply the same cut.
    for (const auto& c : cases) {
        ASSERT_TRUE(store.AppendRecord({c.written}));
        EXPECT_EQ(store.ReadText(FieldName), c.stored) << "appended: " << c.written;
        ASSERT_TRUE(store.WriteField(FieldName, c.written));
        EXPECT_EQ(store.ReadText(FieldName), c.stored) << "written: " << c.written;
    }
}

// Any number below 1 lands on record 1 and any above the count on the last record, with INT_MIN
// and INT_MAX showing no overflow in the clamp.
TEST_F(RecordStoreTest, GoToRecordClampsIntoRange) {
    ASSERT_TRUE(Open());
    for (const char* name : {"one", "two", "three"}) AppendNamed(name);
    const std::pair<int, int> cases[] = {{0, 1}, {-7, 1}, {INT_MIN, 1}, {2, 2}, {3, 3}, {4, 3}, {INT_MAX, 3}};
    for (auto [asked, expected] : cases) {
        EXPECT_TRUE(store.GoToRecord(asked));
        EXPECT_EQ(store.CurrentRecordNumber(), expected) << asked;
    }
}

// ReachRecord refuses any number outside 1..count instead of clamping, and a refused call leaves
// the current record where it was.
TEST_F(RecordStoreTest, ReachRecordMovesOnlyOntoARecordThatExists) {
    ASSERT_TRUE(Open());
    for (const char* name : {"one", "two", "three"}) AppendNamed(name);
    ASSERT_TRUE(store.GoToRecord(2));
    const std::pair<int, bool> cases[] = {{0, false}, {-1, false}, {4, false}, {INT_MAX, false}, {1, true}, {3, true}};
    for (auto [asked, reached] : cases) {
        // Read afresh each pass because the successful cases move the current record.
        const int before = store.CurrentRecordNumber();
        EXPECT_EQ(store.ReachRecord(asked), reached) << asked;
        EXPECT_EQ(store.CurrentRecordNumber(), reached ? asked : before) << asked;
    }
}

// Marking keeps the record and its number (the count still includes it) until PurgeDeleted removes
// marked records and renumbers the rest.
TEST_F(RecordStoreTest, MarksKeepNumbersUntilPurgeRenumbers) {
    ASSERT_TRUE(Open());
    AppendNamed("one", "code1");
    AppendNamed("two", "code2");
    AppendNamed("three", "code3");
    store.GoToRecord(2);
    ASSERT_TRUE(store.MarkDeleted());
    EXPECT_TRUE(store.IsDeleted());
    EXPECT_EQ(store.RecordCount(), 3);
    store.GoToRecord(3);
    EXPECT_EQ(store.ReadText(FieldName), "three");
    AppendNamed("four");
    EXPECT_EQ(store.CurrentRecordNumber(), 4);

    // Marks survive a run that ends without purging.
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    ASSERT_EQ(store.RecordCount(), 4);
    store.GoToRecord(2);
    EXPECT_TRUE(store.IsDeleted());

    ASSERT_TRUE(store.PurgeDeleted());
    ASSERT_EQ(store.RecordCount(), 3);
    // After purging record 2, "three" and "four" move up to 2 and 3; "four" was appended with no
    // code.
    const std::pair<std::string, std::string> expected[] = {{"one", "code1"}, {"three", "code3"}, {"four", ""}};
    for (int n = 1; n <= 3; ++n) {
        store.GoToRecord(n);
        EXPECT_FALSE(store.IsDeleted());
        EXPECT_EQ(store.ReadText(FieldName), expected[n - 1].first);
        EXPECT_EQ(store.ReadText(FieldCode), expected[n - 1].second);  // the memo follows its record
    }
    // After the purge the next append gets number 4, so numbering continues from the renumbered
    // count without a gap.
    AppendNamed("five");
    EXPECT_EQ(store.CurrentRecordNumber(), 4);
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    EXPECT_EQ(store.RecordCount(), 4);
    store.GoToRecord(4);
    EXPECT_EQ(store.ReadText(FieldName), "five");
}

// Unmarking is what takes a deletion back before the purge: all the listed records or none, stored at once, and
// the purge then keeps them with their fields.
TEST_F(RecordStoreTest, UnmarkedRecordsSurviveThePurgeAndAnUnmarkIsAllOrNone) {
    ASSERT_TRUE(Open());
    for (const char* name : {"one", "two", "three", "four"}) AppendNamed(name, std::string("code of ") + name);
    ASSERT_TRUE(store.MarkRecordsDeleted({2, 3, 4}));
    store.GoToRecord(1);

    // The whole list is refused when any number names no record, and then no mark is taken back,
    // as the check on record 3 shows.
    EXPECT_FALSE(store.UnmarkRecordsDeleted({3, 5}));  // 5 names no record
    EXPECT_FALSE(store.UnmarkRecordsDeleted({0, 3}));
    store.GoToRecord(3);
    EXPECT_TRUE(store.IsDeleted());

    // The order of the numbers does not matter, and a record with no mark in the list is accepted
    // without failing the call.
    EXPECT_TRUE(store.UnmarkRecordsDeleted({3, 1, 2}));  // 1 carries no mark
    // An empty list succeeds and changes nothing.
    EXPECT_TRUE(store.UnmarkRecordsDeleted({}));
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    // Only record 4 stays marked because the earlier call took back 2 and 3.
    const bool marked[] = {false, false, false, true};
    for (int n = 1; n <= 4; ++n) {
        store.GoToRecord(n);
        EXPECT_EQ(store.IsDeleted(), marked[n - 1]) << n;
    }
    ASSERT_TRUE(store.PurgeDeleted());
    ASSERT_EQ(store.RecordCount(), 3);
    // Record 4 is the only one purged, so record 3 keeps its number and its memo.
    store.GoToRecord(3);
    EXPECT_EQ(store.ReadText(FieldName), "three");
    EXPECT_EQ(store.ReadText(FieldCode), "code of three");
}

// StoredIntegers answers from memory for the tree's parent field once ReadTreeFields has read it: after every kind
// of write, a purge and a rolled back batch it must still say what the records hold.
TEST_F(RecordStoreTest, StoredIntegersFollowEveryWriteOfTheParentField) {
    ASSERT_TRUE(Open());
    for (int i = 1; i <= 6; ++i) ASSERT_TRUE(store.AppendRecord({"n" + std::to_string(i), 10 * i, KindCode}));
    // Reads the parent of each record by moving onto it, giving the reference that the in-memory
    // answer must equal.
    auto readOneByOne = [&] {
        std::vector<std::int32_t> values;
        for (int r = 1; r <= store.RecordCount(); ++r) {
            store.GoToRecord(r);
            values.push_back(store.ReadInteger(FieldParent));
        }
        return values;
    };
    // The parent is the second field here, matching the position the tests give it in
    // AppendRecord.
    const TreeFieldNumbers fields{FieldName, FieldParent, FieldKind, FieldExpanded};
    (void)store.ReadTreeFields(fields);
    // The steps run in this order on one library, each starting from the state the previous one
    // left, so the expected values are read back rather than written out.
    const std::vector<std::pair<const char*, std::function<bool()>>> steps = {
        {"write", [&] { return store.ReachRecord(2) && store.WriteField(FieldParent, std::int32_t{7}); }},
        {"write of another field",
         [&] { return store.ReachRecord(3) && store.WriteField(FieldKind, std::int32_t{2}); }},
        {"append",
         [&] {
             return store.AppendRecord({std::string("n7"), std::int32_t{70}, KindCode});
         }},
        {"append without a parent", [&] { return store.AppendRecord({std::string("n8")}); }},
        {"swap", [&] { return store.SwapRecords(1, 5); }},
        {"move to the end",
         [&] {
             // Moves records 2 and 1 behind the others, which renumbers every record after them.
             return store.MoveRecordsToEnd({2, 1});
         }},
        {"purge",
         [&] {
             // The purge drops records 3 and 6 and renumbers the rest, so the held values must
             // shrink and shift with them.
             return store.MarkRecordsDeleted({3, 6}) && store.PurgeDeleted();
         }},
        {"rewritten structure",
         [&] {
             // The step only needs to succeed and leave record 1's parent readable as the held
             // value says.
             return store.ReachRecord(1) &&
                    store.RewriteStructure({FieldParent, FieldKind, FieldExpanded},
                                           {std::int32_t{99}, static_cast<std::int32_t>(KindCode), false});
         }},
        {"abandoned batch",
         [&] {
             // The writes succeed and the step returns true, but Abandon throws them away, so the
             // held values must fall back to what was stored before the batch.
             RecordStore::Batch batch(store);
             const bool written =
                 store.ReachRecord(2) && store.WriteField(FieldParent, std::int32_t{55}) && store.SwapRecords(2, 3);
             batch.Abandon();
             return written;
         }},
        {"clear",
         [&] {
             // After clearing, one record with parent 4 is the only value that may be held.
             return store.ClearRecords() && store.AppendRecord({std::string("x"), std::int32_t{4}});
         }},
    };
    // ASSERT on each step stops the test there, so later steps are not compared against a state
    // that never came about.
    for (const auto& [what, step] : steps) {
        ASSERT_TRUE(step()) << what;
        EXPECT_EQ(store.StoredIntegers(FieldParent), readOneByOne()) << what;
    }
    // The name field is text, so it has no integer values to give.
    EXPECT_TRUE(store.StoredIntegers(FieldName).empty());  // not an integer field
}

// Clearing leaves no record and no current record, and numbering starts again from 1.
TEST_F(RecordStoreTest, ClearRemovesEveryRecord) {
    ASSERT_TRUE(Open());
    AppendNamed("one");
    AppendNamed("two");
    ASSERT_TRUE(store.ClearRecords());
    EXPECT_EQ(store.RecordCount(), 0);
    EXPECT_EQ(store.CurrentRecordNumber(), 0);
    AppendNamed("again");
    EXPECT_EQ(store.CurrentRecordNumber(), 1);
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    EXPECT_EQ(store.RecordCount(), 1);
}

// A value of the wrong type for its field, and field numbers 0 and 7 that lie outside the six
// fields, are refused without changing the record.
TEST_F(RecordStoreTest, RefusesWritesThatDoNotFitTheField) {
    ASSERT_TRUE(Open());
    AppendNamed("kept");
    const std::pair<int, FieldValue> refused[] = {
        {FieldName, std::int32_t{1}},         {FieldParent, std::string("1")}, {FieldCode, true},
        {FieldExpanded, std::string("true")}, {0, std::string("x")},           {7, std::string("x")}};
    for (const auto& [field, value] : refused) EXPECT_FALSE(store.WriteField(field, value)) << field;
    EXPECT_EQ(store.ReadText(FieldName), "kept");
    // An integer where the text name comes first makes the whole append fail, so the count stays
    // 1.
    EXPECT_FALSE(store.AppendRecord({std::int32_t{5}}));
    EXPECT_EQ(store.RecordCount(), 1);
}

// A second, read-only connection sees only what has been committed.
TEST_F(RecordStoreTest, EachOperationCommitsWhenItReturnsAndABatchCommitsOnce) {
    ASSERT_TRUE(Open());
    RecordStore reader;
    AppendNamed("single");
    // A read-only open succeeds while the writer holds the library open.
    ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
    EXPECT_EQ(reader.RecordCount(), 1);
    reader.CloseDatabase();
    {
        RecordStore::Batch batch(store);
        AppendNamed("batched");
        {
            // Nested batches commit nothing on leaving their scope; only the outermost one's end
            // commits.
            RecordStore::Batch inner(store);  // joins the outer batch
            AppendNamed("nested");
        }
        store.GoToRecord(1);
        ASSERT_TRUE(store.WriteField(FieldName, std::string("renamed")));
        // Inside the batch the reader still sees one record under its old name.
        ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
        EXPECT_EQ(reader.RecordCount(), 1);
        reader.GoToRecord(1);
        EXPECT_EQ(reader.ReadText(FieldName), "single");
        reader.CloseDatabase();
    }
    // The outer batch left its scope without Commit, and its destruction committed all three
    // changes.
    ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
    EXPECT_EQ(reader.RecordCount(), 3);
    reader.GoToRecord(1);
    EXPECT_EQ(reader.ReadText(FieldName), "renamed");
    reader.CloseDatabase();

    RecordStore::Batch ended(store);
    AppendNamed("committed early");
    // Commit ends the batch before its scope does; its later destruction adds nothing.
    EXPECT_TRUE(ended.Commit());
    ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
    EXPECT_EQ(reader.RecordCount(), 4);
}

// Writing what a field already holds (a cancelled label edit, an unchanged name) leaves both files as they were,
// the generation included; the first real change still commits.
TEST_F(RecordStoreTest, AValueTheFieldHoldsIsNotWrittenAgain) {
    ASSERT_TRUE(Open());
    // 99 + 2 = 101 bytes, over the 100-byte limit, so the stored name is the 99 'n' bytes.
    const std::string longName = std::string(99, 'n') + "\xB4\xFA";  // stored cut to the 99 bytes
    ASSERT_TRUE(store.AppendRecord({longName, 3, KindMethod, std::string("code"), true, std::string("remark")}));
    const auto before = Snapshot(dir.Path());
    // Both the uncut longName and its stored form count as the same value, because the cut is
    // applied before the comparison.
    const std::pair<int, FieldValue> same[] = {
        {FieldName, longName},
        {FieldName, std::string(99, 'n')},
        {FieldParent, std::int32_t{3}},
        {FieldKind, std::int32_t{KindMethod}},
        {FieldCode, std::string("code")},
        {FieldExpanded, true},
        {FieldRemark, std::string("remark")},
    };
    for (const auto& [field, value] : same) {
        EXPECT_TRUE(store.WriteField(field, value)) << field;
        EXPECT_EQ(Snapshot(dir.Path()), before) << field;
    }
    // A different code value changes the files, so the skipping applies only to equal values.
    ASSERT_TRUE(store.WriteField(FieldCode, std::string("code2")));
    EXPECT_NE(Snapshot(dir.Path()), before);
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    store.GoToRecord(1);
    EXPECT_EQ(store.ReadText(FieldCode), "code2");
    EXPECT_EQ(store.ReadText(FieldName), std::string(99, 'n'));
}

// A batch given up stores nothing of itself nor of the batch around it, and the store goes on as before it.
TEST_F(RecordStoreTest, AnAbandonedBatchStoresNothing) {
    // Abandoning an inner batch also dooms the batch around it, and the store then goes on as
    // before.
    ASSERT_TRUE(Open());
    AppendNamed("kept");
    {
        RecordStore::Batch outer(store);
        AppendNamed("outer");
        {
            RecordStore::Batch inner(store);
            AppendNamed("inner");
            store.GoToRecord(1);
            ASSERT_TRUE(store.WriteField(FieldName, std::string("renamed")));
            // The inner batch's abandonment makes the outer Commit fail, and neither "outer",
            // "inner" nor the rename is kept.
            inner.Abandon();
        }
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(store.RecordCount(), 1);
    store.GoToRecord(1);
    EXPECT_EQ(store.ReadText(FieldName), "kept");
    {
        RecordStore::Batch alone(store);
        AppendNamed("dropped");
        alone.Abandon();
        // Commit after Abandon returns true because the batch has already ended and there is
        // nothing left to do.
        EXPECT_TRUE(alone.Commit());  // already ended
    }
    EXPECT_EQ(store.RecordCount(), 1);
    // The next write after the abandoned batches commits normally.
    AppendNamed("after");
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    ASSERT_EQ(store.RecordCount(), 2);
    store.GoToRecord(2);
    EXPECT_EQ(store.ReadText(FieldName), "after");
}

// A full disk can make SQLite roll back the whole transaction, not only the failed statement (a trigger that raises
// ROLLBACK stands in for it here). The batch then fails as a whole: nothing written after the failure commits on its
// own, and the store's record count is the stored one.
TEST_F(RecordStoreTest, ABatchWhoseTransactionSQLiteRolledBackStoresNothing) {
    ASSERT_TRUE(Open());
    AppendNamed("kept");
    // Closed so that the raw SQLite connection below is the only one on the companion while the
    // trigger is added.
    store.CloseDatabase();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(companionPath.c_str(), &db), SQLITE_OK);
        // The trigger fires only when the inserted memo's f4 column contains FAIL, so only the
        // second append trips it, and RAISE(ROLLBACK) rolls back the whole transaction.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON memos WHEN instr(NEW.f4, 'FAIL') > 0 "
                               "BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_TRUE(Open());
    {
        RecordStore::Batch batch(store);
        EXPECT_TRUE(store.AppendRecord({"first", 0, KindCode, std::string("ok")}));
        // The count is 1, not 2: the rollback also took back the first append made in the same
        // batch.
        EXPECT_FALSE(store.AppendRecord({"second", 0, KindCode, std::string("FAIL")}));
        EXPECT_EQ(store.RecordCount(), 1);
        // After the rollback, later writes in the batch fail instead of committing on their own.
        EXPECT_FALSE(store.AppendRecord({"third", 0, KindCode, std::string("ok")}));
        store.GoToRecord(1);
        EXPECT_FALSE(store.WriteField(FieldName, std::string("renamed")));
        // The batch reports failure because its transaction is already gone.
        EXPECT_FALSE(batch.Commit());
    }
    // After the failed batch the store writes normally, and the reopened library holds only "kept"
    // and "after".
    EXPECT_EQ(store.RecordCount(), 1);
    AppendNamed("after");
    store.CloseDatabase();
    ASSERT_TRUE(Open());
    ASSERT_EQ(store.RecordCount(), 2);
    store.GoToRecord(1);
    EXPECT_EQ(store.ReadText(FieldName), "kept");
    store.GoToRecord(2);
    EXPECT_EQ(store.ReadText(FieldName), "after");
}

// A ReadSession does not delay writes: each write inside it commits at once, and reads inside the
// session see it.
TEST_F(RecordStoreTest, WritesInsideAReadSessionCommitAtOnceAndReadsSeeThem) {
    ASSERT_TRUE(Open());
    AppendNamed("a", "code a");
    AppendNamed("b", "code b");
    RecordStore reader;
    {
        RecordStore::ReadSession session(store);
        store.GoToRecord(1);
        EXPECT_EQ(store.ReadText(FieldCode), "code a");
        ASSERT_TRUE(store.WriteField(FieldCode, std::string("changed")));
        EXPECT_EQ(store.ReadText(FieldCode), "changed");
        {
            // A nested session with a batch inside it; the batch commits when the inner scope
            // ends.
            RecordStore::ReadSession inner(store);
            RecordStore::Batch batch(store);
            AppendNamed("c");
        }
        EXPECT_EQ(store.RecordCount(), 3);
        // A second connection sees both the changed memo and the third record while the outer
        // session is still alive.
        ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));  // the writes are on disk while the session lives
        reader.GoToRecord(1);
        EXPECT_EQ(reader.ReadText(FieldCode), "changed");
        EXPECT_EQ(reader.RecordCount(), 3);
        reader.CloseDatabase();
    }
    // This append commits and the reader then counts 4, so the session left no transaction open.
    AppendNamed("d");  // nothing is left open after the session
    ASSERT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
    {
        // A session on a read-only store works the same way for reads.
        RecordStore::ReadSession readerSession(reader);
        reader.GoToRecord(2);
        EXPECT_EQ(reader.ReadText(FieldCode), "code b");
    }
    EXPECT_EQ(reader.RecordCount(), 4);
}

// ReadTreeFields returns one row per record in record order, marked records included, with the
// mark in deleted.
TEST_F(RecordStoreTest, ReadTreeFieldsReadsAllRecordsInOrder) {
    ASSERT_TRUE(Open());
    ASSERT_TRUE(store.AppendRecord({std::string("a"), 0, KindFolder, std::string("code"), true}));
    ASSERT_TRUE(store.AppendRecord({std::string("b"), 1, KindType}));
    ASSERT_TRUE(store.MarkDeleted());
    // Fields left out of an append read as their empty values, so row 1 has expanded false.
    auto rows = store.ReadTreeFields(NodeTreeFields);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "a");
    EXPECT_EQ(rows[0].parent, 0);
    EXPECT_EQ(rows[0].kind, KindFolder);
    EXPECT_TRUE(rows[0].expanded);
    EXPECT_FALSE(rows[0].deleted);
    EXPECT_EQ(rows[1].parent, 1);
    EXPECT_EQ(rows[1].kind, KindType);
    EXPECT_FALSE(rows[1].expanded);
    EXPECT_TRUE(rows[1].deleted);
}

// The tree's fields are the ones the caller names, wherever they stand; a number that names no field of the
// right kind reads empty.
TEST(RecordStoreTreeFields, ReadsTheFieldsTheCallerNames) {
    TempDir dir;
    const std::string path = dir / "other.edb";
    RecordStore store;
    ASSERT_TRUE(store.CreateDatabase(path, {{"memo", FieldType::Memo, 0},
                                            {"flag", FieldType::Boolean, 0},
                                            {"kind", FieldType::Integer, 0},
                                            {"title", FieldType::Text, 20},
                                            {"up", FieldType::Integer, 0}}));
    ASSERT_TRUE(store.OpenDatabase(path));
    ASSERT_TRUE(store.AppendRecord({std::string("m"), true, std::int32_t{6}, std::string("name"), std::int32_t{3}}));
    // Returns an empty tuple when no row came back, so the comparison fails cleanly instead of
    // indexing an empty vector.
    auto read = [&store](TreeFieldNumbers numbers) {
        const auto rows = store.ReadTreeFields(numbers);
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? std::tuple<std::string, int, int, bool>()
                            : std::tuple(rows[0].name, rows[0].parent, rows[0].kind, rows[0].expanded);
    };
    // name 4 is "title" = "name", parent 5 is "up" = 3, kind 3 = 6, and expanded 2 is "flag" =
    // true.
    EXPECT_EQ(read({.name = 4, .parent = 5, .kind = 3, .expanded = 2}), std::tuple(std::string("name"), 3, 6, true));
    // A memo, a field of another type and a number past the schema.
    EXPECT_EQ(read({.name = 1, .parent = 4, .kind = 9, .expanded = 3}), std::tuple(std::string(), 0, 0, false));
}

// While a writer has the library open a lock file exists, and a second writer's open or create is
// refused as Locked without touching any file.
TEST_F(RecordStoreTest, SecondWriterIsRefusedAsLocked) {
    ASSERT_TRUE(Open());
    AppendNamed("one");
    EXPECT_TRUE(std::filesystem::exists(LibraryPair::ForMainFile(mainPath).LockPath()));
    auto before = Snapshot(dir.Path());

    RecordStore other;
    EXPECT_FALSE(other.OpenDatabase(mainPath));
    EXPECT_EQ(other.LastOpenError(), OpenError::Locked);
    EXPECT_FALSE(other.CreateDatabase(mainPath, NodeFields()));
    EXPECT_EQ(other.LastOpenError(), OpenError::Locked);
    EXPECT_EQ(Snapshot(dir.Path()), before);

    // A reader needs no lock.
    ASSERT_TRUE(other.OpenDatabaseReadOnly(mainPath));
    EXPECT_EQ(other.RecordCount(), 1);
    other.CloseDatabase();

    store.CloseDatabase();
    // Closing removes the lock file, after which another store may open the library for writing.
    EXPECT_FALSE(std::filesystem::exists(LibraryPair::ForMainFile(mainPath).LockPath()));
    EXPECT_TRUE(other.OpenDatabase(mainPath));
}

// Opened read-only, every write is refused and nothing in the directory changes, a marked record
// included.
TEST_F(RecordStoreTest, ReadOnlyOpenChangesNothing) {
    ASSERT_TRUE(Open());
    AppendNamed("one");
    store.GoToRecord(1);
    ASSERT_TRUE(store.MarkDeleted());
    store.CloseDatabase();
    auto before = Snapshot(dir.Path());

    ASSERT_TRUE(store.OpenDatabaseReadOnly(mainPath));
    EXPECT_TRUE(store.IsReadOnly());
    EXPECT_EQ(store.RecordCount(), 1);
    EXPECT_FALSE(store.AppendRecord({std::string("x")}));
    EXPECT_FALSE(store.WriteField(FieldName, std::string("x")));
    EXPECT_FALSE(store.MarkDeleted());
    EXPECT_FALSE(store.PurgeDeleted());
    EXPECT_FALSE(store.ClearRecords());
    { RecordStore::Batch batch(store); }
    store.CloseDatabase();
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

// A super-journal and journals that are not hot (empty, as a kill in the middle of a commit's clean-up leaves
// them): SQLite would leave them beside the pair until the next write.
TEST_F(RecordStoreTest, RemovesStaleJournalsAfterOpening) {
    // Local name hides the fixture member; it is taken from LibraryPair so the test follows
    // whatever path the store uses.
    const std::string companionPath = LibraryPair::ForMainFile(mainPath).companion;
    const std::vector<std::string> stale{mainPath + "-mj1A2B3C4D", mainPath + "-journal", companionPath + "-journal"};
    // The super-journal gets a few bytes and the journals none, so no journal is hot and nothing
    // is replayed.
    for (const std::string& file : stale) WriteFileBytes(file, file.find("-mj") != std::string::npos ? "left" : "");
    // A read-only open leaves all three files in place.
    ASSERT_TRUE(store.OpenDatabaseReadOnly(mainPath));
    store.CloseDatabase();
    for (const std::string& file : stale)
        EXPECT_TRUE(std::filesystem::exists(file)) << file;  // a reader touches nothing
    // A writable open deletes all three files.
    ASSERT_TRUE(Open());
    for (const std::string& file : stale) EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// ---- files that do not make a library ----

enum class Damage {
    Truncated,
    TruncatedToPages,
    ZeroLength,
    RandomBytes,
    PlainText,
    ForeignSqlite,
    CorruptPage,
    SeqNotRowNumber
};

// One parameter set; name becomes the suffix of the test's name.
struct BadFileCase {
    const char* name;
    bool companion;  // which of the two files is damaged
    Damage damage;
};

// Reuses the fixture's fresh library and paths for each parameter.
class RecordStoreBadFileTest : public RecordStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(RecordStoreBadFileTest, IsReportedAsNotOpenableAndLeftAlone) {
    // 3000 records with 300-byte memos make both files large enough that halving or damaging a
    // page hits real data, as the next ASSERT demands.
    FillWithRecords(3000);
    store.CloseDatabase();
    const std::string target = GetParam().companion ? companionPath : mainPath;
    std::string bytes = ReadFileBytes(target);
    ASSERT_GT(bytes.size(), 16384u);
    switch (GetParam().damage) {
        case Damage::Truncated:
            // Cuts to half plus 100 bytes so the end falls inside a page; for example 1,000,000
            // bytes becomes 500,100.
            bytes.resize(bytes.size() / 2 + 100);
            break;
        case Damage::TruncatedToPages:
            // Cuts to half, rounded down to a multiple of 4096; for example 1,000,000 becomes
            // 500,000 and then 122 × 4096 = 499,712.
            bytes.resize(bytes.size() / 2 / 4096 * 4096);
            break;
        case Damage::ZeroLength:
            bytes.clear();
            break;
        case Damage::RandomBytes: {
            // The fixed seed gives the same bytes on every run.
            std::mt19937 random(7);
            for (auto& b : bytes) b = static_cast<char>(random());
            break;
        }
        case Damage::PlainText:
            bytes = ".\xB0\xE6\xB1\xBE 2\r\n.\xD6\xA7\xB3\xD6\xBF\xE2 krnln\r\n";
            break;
        case Damage::ForeignSqlite: {
            // A well-formed SQLite file that some other program wrote.
            std::filesystem::remove(target);
            RecordStore foreign;
            TempDir other;
            // A library that RecordStore itself writes, with a one-field schema, so only the next
            // change makes it foreign.
            ASSERT_TRUE(foreign.CreateDatabase(other / "x.edb", {{"a", FieldType::Integer, 0}}));
            bytes = ReadFileBytes(other / "x.edb");
            // Offset 68 of a SQLite header holds the application id; XOR with 0x55 changes that
            // byte whatever its value.
            bytes[68] ^= 0x55;  // its application id
            break;
        }
        case Damage::CorruptPage: {
            // The header of the third page, wherever the page size puts it.
            std::size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
            if (pageSize == 1) pageSize = 65536;
            ASSERT_GT(bytes.size(), 3 * pageSize);
            // Overwrites the first 400 bytes of the third page, where its header lies.
            for (std::size_t i = 2 * pageSize; i < 2 * pageSize + 400; ++i) bytes[i] = static_cast<char>(0xFF);
            break;
        }
        case Damage::SeqNotRowNumber: {
            // One byte of the table's schema: "seq INTEGER PRIMARD KEY" still parses, as a plain column of a
            // type with a long name, empty in every row; the file is otherwise whole.
            const std::size_t at = bytes.find("seq INTEGER PRIMARY KEY");
            ASSERT_NE(at, std::string::npos);
            // "seq INTEGER PRIMAR" is 18 bytes, so byte 18 of the match, the 'Y', becomes 'D'.
            bytes[at + std::string_view("seq INTEGER PRIMAR").size()] = 'D';
            break;
        }
    }
    // The snapshot is taken after the damage, so the check below proves the failed opens leave the
    // damaged file as it is.
    WriteFileBytes(target, bytes);
    auto before = Snapshot(dir.Path());

    EXPECT_FALSE(store.OpenDatabase(mainPath));
    OpenError error = store.LastOpenError();
    // Either error is accepted, since damage to one file may also show as the pair not matching.
    EXPECT_TRUE(error == OpenError::NotALibrary || error == OpenError::Mismatched) << static_cast<int>(error);
    EXPECT_FALSE(store.IsOpen());
    // A read-only open must refuse the same files.
    EXPECT_FALSE(store.OpenDatabaseReadOnly(mainPath));
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

// Sixteen cases: each of the eight kinds of damage on each of the two files, named by
// BadFileCase::name.
INSTANTIATE_TEST_SUITE_P(EitherFile, RecordStoreBadFileTest,
                         ::testing::Values(BadFileCase{"MainTruncated", false, Damage::Truncated},
                                           BadFileCase{"MainTruncatedToPages", false, Damage::TruncatedToPages},
                                           BadFileCase{"MainZeroLength", false, Damage::ZeroLength},
                                           BadFileCase{"MainRandom", false, Damage::RandomBytes},
                                           BadFileCase{"MainText", false, Damage::PlainText},
                                           BadFileCase{"MainForeign", false, Damage::ForeignSqlite},
                                           BadFileCase{"MainCorruptPage", false, Damage::CorruptPage},
                                           BadFileCase{"MainSeqNotRowNumber", false, Damage::SeqNotRowNumber},
                                           BadFileCase{"CompanionTruncated", true, Damage::Truncated},
                                           BadFileCase{"CompanionTruncatedToPages", true, Damage::TruncatedToPages},
                                           BadFileCase{"CompanionZeroLength", true, Damage::ZeroLength},
                                           BadFileCase{"CompanionRandom", true, Damage::RandomBytes},
                                           BadFileCase{"CompanionText", true, Damage::PlainText},
                                           BadFileCase{"CompanionForeign", true, Damage::ForeignSqlite},
                                           BadFileCase{"CompanionCorruptPage", true, Damage::CorruptPage},
                                           BadFileCase{"CompanionSeqNotRowNumber", true, Damage::SeqNotRowNumber}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up open leaves the memo file's page check to the start-up copy, which checks the same state: a damaged
// page of the main file is still refused, one of the memo file is not (the copy's check finds it), and only for
// that one open.
TEST_F(RecordStoreTest, AnOpenThatLeavesTheCompanionsPageCheckToTheCopyStillChecksTheMainFile) {
    // Each pass creates the library afresh, so the first pass's damage does not carry over into
    // the second.
    for (const bool companion : {false, true}) {
        SCOPED_TRACE(companion ? "companion damaged" : "main file damaged");
        ASSERT_TRUE(store.CreateDatabase(mainPath, NodeFields()));
        FillWithRecords(3000);
        store.CloseDatabase();
        const std::string target = companion ? companionPath : mainPath;
        std::string bytes = ReadFileBytes(target);
        // Same header decoding as in the CorruptPage case.
        std::size_t pageSize = (static_cast<unsigned char>(bytes[16]) << 8) | static_cast<unsigned char>(bytes[17]);
        if (pageSize == 1) pageSize = 65536;
        // The last page: records or memos, which the open reads only through the page check.
        ASSERT_GT(bytes.size(), 3 * pageSize);
        // Overwrites the first 400 bytes of the last page, which only the page check reads during
        // an open.
        for (std::size_t i = bytes.size() - pageSize; i < bytes.size() - pageSize + 400; ++i)
            bytes[i] = static_cast<char>(0xFF);
        WriteFileBytes(target, bytes);

        // Applies to the next open only; the open succeeds exactly when the damage is in the
        // companion.
        store.CheckOnlyMainFileAtNextOpen();
        EXPECT_EQ(store.OpenDatabase(mainPath), companion);
        store.CloseDatabase();
        // The flag was used up by the previous open, so both files are checked again and the
        // damaged page is found.
        EXPECT_FALSE(store.OpenDatabase(mainPath)) << "the next open checks both files again";
    }
}

// A copy being abandoned stops its check: a store told to give up fails its open, long page check and all.
TEST_F(RecordStoreTest, AStoreToldToGiveUpFailsItsOpen) {
    // The files are left whole so that the only reason for the first open to fail is the give-up
    // flag.
    FillWithRecords(3000);
    store.CloseDatabase();
    // Declared before reader so it outlives the store that holds its address.
    std::atomic<bool> giveUp = true;
    RecordStore reader;
    reader.GiveUpWhen(&giveUp);
    EXPECT_FALSE(reader.OpenDatabaseReadOnly(mainPath));
    // Clearing the flag lets the next open on the same store run to the end and succeed.
    giveUp = false;
    EXPECT_TRUE(reader.OpenDatabaseReadOnly(mainPath));
}

// ---- pairs that do not belong together ----

TEST_F(RecordStoreTest, RefusesACompanionOfAnotherLibrary) {
    // A second library with the same schema, whose companion is then copied over this library's
    // companion.
    TempDir other;
    RecordStore second;
    ASSERT_TRUE(second.CreateDatabase(other / "Quelmora.edb", NodeFields()));
    std::filesystem::copy_file(other / "Quelmora.edt", companionPath,
                               std::filesystem::copy_options::overwrite_existing);
    auto before = Snapshot(dir.Path());
    // The pair is refused as Mismatched and left as it was, even though each file is a well-formed
    // library file.
    EXPECT_FALSE(Open());
    EXPECT_EQ(store.LastOpenError(), OpenError::Mismatched);
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(RecordStoreTest, RefusesACompanionOfAnotherAge) {
    ASSERT_TRUE(Open());
    AppendNamed("one", "old code");
    store.CloseDatabase();
    // Keeps the companion as it stood before the rename, to be put back after it.
    const std::string oldCompanion = ReadFileBytes(companionPath);
    ASSERT_TRUE(Open());
    store.GoToRecord(1);
    // A rename changes only the main file, yet the restored older companion no longer pairs with
    // it.
    ASSERT_TRUE(store.WriteField(FieldName, std::string("renamed")));  // a main-file-only change
    store.CloseDatabase();
    WriteFileBytes(companionPath, oldCompanion);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store.LastOpenError(), OpenError::Mismatched);
}

// A missing companion is Mismatched and the open does not recreate it; with the main file also
// gone it is Missing, and no lock or journal is left behind.
TEST_F(RecordStoreTest, ReportsMissingFiles) {
    std::filesystem::remove(companionPath);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store.LastOpenError(), OpenError::Mismatched);
    EXPECT_FALSE(std::filesystem::exists(companionPath));  // never created by the open
    std::filesystem::remove(mainPath);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store.LastOpenError(), OpenError::Missing);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// The companion's bytes in place of the main file are NotALibrary, not a mismatch.
TEST_F(RecordStoreTest, RefusesTheCompanionInThePlaceOfTheMain) {
    std::filesystem::copy_file(companionPath, mainPath, std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(Open());
    EXPECT_EQ(store.LastOpenError(), OpenError::NotALibrary);
}

}  // namespace
