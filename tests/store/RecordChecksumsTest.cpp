// Checksums of names, code and remarks: damage the database engine cannot see is found by the store and by
// quelmora-cli check, every write keeps them, and a library from before them opens and gains them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/CliRun.h"
#include "support/LibraryTestSupport.h"
#include "support/LibraryWithoutChecksums.h"
#include "support/ScriptedPrompts.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Runs SQL on the pair through a connection of its own, past the store and its triggers.
void ExecRaw(const std::string& mainPath, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(mainPath.c_str(), &db), SQLITE_OK);
    const std::string all = "ATTACH DATABASE '" + LibraryPair::ForMainFile(mainPath).companion +
                            "' AS companion; BEGIN; " + sql + "; COMMIT;";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// Flips one bit inside the only occurrence of marker in the file, as a bad sector or a stray write would.
void GarbleFile(const std::string& file, const std::string& marker) {
    std::string bytes = ReadFileBytes(file);
    const std::size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos) << marker;
    ASSERT_EQ(bytes.find(marker, at + 1), std::string::npos) << marker;
    bytes[at + marker.size() / 2] ^= 0x01;
    WriteFileBytes(file, bytes);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
        lines.push_back(text.substr(from, to - from));
    return lines;
}

class ChecksumLibrary : public ::testing::Test {
protected:
    // Items: 0 root, 1 folder, 2 the marked node under the folder, 3 another node under the root.
    void SetUp() override {
        ASSERT_TRUE(store.CreateDatabase(mainPath, NodeRecordFields()));
        ASSERT_TRUE(store.OpenDatabase(mainPath));
        ASSERT_TRUE(store.AppendRecord({std::string("Folder"), 0, KindFolder, std::string(), true}));
        ASSERT_TRUE(store.AppendRecord({std::string("NodeNameMarker"), 1, KindCode,
                                        std::string("CodeMarker-") + std::string(3000, 'c'), false,
                                        std::string("RemarkMarker")}));
        ASSERT_TRUE(store.AppendRecord({std::string("Other"), 0, KindCode, std::string("other code")}));
        store.CloseDatabase();
    }

    TempDir dir;
    std::string mainPath = dir / "Quelmora.edb";
    std::string companionPath = dir / "Quelmora.edt";
    RecordStore store;
};

TEST_F(ChecksumLibrary, AnUntouchedLibraryChecksClean) {
    const auto before = Snapshot(dir.Path());
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "3 records checked, 0 damaged fields\n");
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

struct Damage {
    const char* what;
    bool companion;      // garble the companion's bytes, else the main file's
    const char* marker;  // the bytes to garble; empty: run sql instead
    const char* sql;
    const char* line;  // the start of check's report
    int record;
    int field;
};

const Damage Damages[] = {
    {"a byte of a name", false, "NodeNameMarker", "", "damaged\t2\tname\t", 2, FieldName},
    {"a byte of a code", true, "CodeMarker", "", "damaged\t2\tcode\tNodeNameMarker", 2, FieldCode},
    {"a byte of a remark", true, "RemarkMarker", "", "damaged\t2\tremark\tNodeNameMarker", 2, FieldRemark},
    {"a code changed past the store", false, "", "UPDATE companion.memos SET f4 = x'4142' WHERE seq = 3",
     "damaged\t3\tcode\tOther", 3, FieldCode},
    {"a name changed past the store", false, "", "UPDATE main.records SET f1 = x'4142' WHERE seq = 1",
     "damaged\t1\tname\tAB", 1, FieldName},
};

TEST_F(ChecksumLibrary, DamageIsReportedWithTheItemAndTheField) {
    for (const Damage& damage : Damages) {
        SCOPED_TRACE(damage.what);
        TempDir copy;
        for (const char* file : {"Quelmora.edb", "Quelmora.edt"}) std::filesystem::copy_file(dir / file, copy / file);
        if (*damage.marker)
            GarbleFile(copy / (damage.companion ? "Quelmora.edt" : "Quelmora.edb"), damage.marker);
        else
            ExecRaw(copy / "Quelmora.edb", damage.sql);

        CliResult result = RunCli({"check", copy.Path()});
        EXPECT_EQ(result.status, 1) << result.err;
        const std::vector<std::string> lines = Lines(result.out);
        ASSERT_EQ(lines.size(), 2u) << result.out;
        EXPECT_EQ(lines[0].rfind(damage.line, 0), 0u) << lines[0];
        EXPECT_EQ(lines[1], "3 records checked, 1 damaged fields");

        // The program itself still opens the library and sees which field of the record is damaged.
        RecordStore reader;
        ASSERT_TRUE(reader.OpenDatabase(copy / "Quelmora.edb"));
        ASSERT_TRUE(reader.ReachRecord(damage.record));
        for (int field : {FieldName, FieldCode, FieldRemark}) {
            std::string text;
            EXPECT_EQ(reader.ReadCheckedText(field, text),
                      field == damage.field ? FieldCheck::Damaged : FieldCheck::Intact)
                << field;
            EXPECT_EQ(text, reader.ReadText(field));
        }
    }
}

TEST_F(ChecksumLibrary, EveryWriteKeepsTheChecksums) {
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    ASSERT_TRUE(store.KeepsChecksums());
    ASSERT_TRUE(store.ReachRecord(2));
    EXPECT_TRUE(store.WriteField(FieldName, std::string(120, 'n')));  // cut to 100 bytes: the stored bytes count
    EXPECT_TRUE(store.WriteField(FieldCode, std::string("new code")));
    EXPECT_TRUE(store.WriteField(FieldRemark, std::string()));
    EXPECT_TRUE(store.AppendRecord({std::string(120, 'a')}));
    EXPECT_TRUE(store.SwapRecords(1, 3));
    EXPECT_TRUE(store.MoveRecordsToEnd({1, 2}));
    {
        RecordStore::Batch batch(store);
        ASSERT_TRUE(store.ReachRecord(1));
        EXPECT_TRUE(store.WriteField(FieldCode, std::string("abandoned")));
        batch.Abandon();
    }
    ASSERT_TRUE(store.ReachRecord(4));
    EXPECT_TRUE(store.MarkDeleted());
    EXPECT_TRUE(store.PurgeDeleted());
    EXPECT_TRUE(store.CheckRecords().empty());
    store.CloseDatabase();
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "3 records checked, 0 damaged fields\n");
}

TEST_F(ChecksumLibrary, DamageToAnotherRecordShowsOnlyThere) {
    // Checksums belong to their record: a damaged record among intact ones is named alone, a deleted one by
    // its record number since it has no item.
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    ASSERT_TRUE(store.ReachRecord(1));
    ASSERT_TRUE(store.MarkDeleted());
    store.CloseDatabase();
    ExecRaw(mainPath, "UPDATE companion.memos SET f6 = x'58' WHERE seq = 1");
    CliResult result = RunCli({"check", "--utf8", dir.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "damaged\tdeleted:1\tremark\tFolder\n3 records checked, 1 damaged fields\n");
}

TEST(ChecksumCheck, UsageAndUnreadableLibrariesExitTwo) {
    TempDir empty;
    TempDir damaged;
    WriteFileBytes(damaged / "Quelmora.edb", std::string(4096, '\x01'));
    WriteFileBytes(damaged / "Quelmora.edt", "");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"check"}, {"check", empty.Path(), "--bogus"}, {"check", empty.Path()}, {"check", damaged.Path()}}) {
        CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 2) << args.back();
        EXPECT_TRUE(result.out.empty());
        EXPECT_FALSE(result.err.empty());
    }
}

class OldLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteLibraryWithoutChecksums(
            mainPath, {{"Folder", 0, KindFolder, "", true, ""},
                       {"Gone", 1, KindCode, "deleted code", false, "", true},
                       {"Node", 1, KindCode, "CodeMarker-" + std::string(2000, 'x'), false, "a remark"}}));
    }

    TempDir dir;
    std::string mainPath = dir / "Quelmora.edb";
};

TEST_F(OldLibrary, OpensUncheckedAndAReadOnlyOpenChangesNothing) {
    const auto before = Snapshot(dir.Path());
    RecordStore store;
    ASSERT_TRUE(store.OpenDatabaseReadOnly(mainPath));
    EXPECT_FALSE(store.KeepsChecksums());
    ASSERT_TRUE(store.ReachRecord(3));
    std::string code;
    EXPECT_EQ(store.ReadCheckedText(FieldCode, code), FieldCheck::Unchecked);
    EXPECT_EQ(code, "CodeMarker-" + std::string(2000, 'x'));
    EXPECT_EQ(store.CheckRecords().size(), 9u);
    store.CloseDatabase();

    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("unchecked: the library keeps no checksums yet (3 records)", 0), 0u) << result.out;
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

TEST_F(OldLibrary, TheFirstWriteGivesEveryRecordItsChecksums) {
    {
        // The program's start: open, purge (its first write), fill the tree.
        CodeTree tree;
        RecordStore store;
        ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
        LibraryDatabase library(store, tree, prompts);
        library.SetLibraryPath(mainPath);
        ASSERT_TRUE(library.OpenLibrary());
        EXPECT_TRUE(store.KeepsChecksums());
        EXPECT_TRUE(store.CheckRecords().empty());
        EXPECT_EQ(tree.ItemCount(), 3);
    }
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "2 records checked, 0 damaged fields\n");
    GarbleFile(dir / "Quelmora.edt", "CodeMarker");
    result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(Lines(result.out).at(0), "damaged\t2\tcode\tNode");
}

TEST_F(OldLibrary, AnUpgradeRolledBackLeavesTheStoreWorking) {
    RecordStore store;
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    ASSERT_TRUE(store.ReachRecord(1));
    {
        RecordStore::Batch batch(store);
        EXPECT_TRUE(store.WriteField(FieldCode, std::string("rolled back")));
        EXPECT_TRUE(store.KeepsChecksums());
        batch.Abandon();
    }
    EXPECT_FALSE(store.KeepsChecksums());
    EXPECT_EQ(store.ReadText(FieldCode), "");
    // Writes go on as before, and the next one brings the checksums in: here a new record, whose own checksums
    // are computed once its commit has added their columns.
    EXPECT_TRUE(store.AppendRecord({std::string("New"), 0, KindCode, std::string("new code")}));
    ASSERT_TRUE(store.ReachRecord(1));
    EXPECT_TRUE(store.WriteField(FieldCode, std::string("kept")));
    EXPECT_TRUE(store.KeepsChecksums());
    EXPECT_TRUE(store.CheckRecords().empty());
}

// What the program does at a start and a close, with the message boxes it shows recorded.
struct StartAndClose {
    explicit StartAndClose(const std::string& mainPath) {
        RecordStore store;
        CodeTree tree;
        LibraryDatabase library(store, tree, prompts);
        library.SetLibraryPath(mainPath);
        opened = library.OpenLibrary();
        records = store.RecordCount();
        items = tree.ItemCount();
        library.SaveTreeParents();
        library.CloseLibrary();
    }
    // Every text the start and the close showed, a line each.
    std::string Said() const {
        std::string said;
        for (const std::string& text : prompts.Texts()) said += text + "\n";
        return said;
    }
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    bool opened = false;
    int records = 0;
    int items = 0;
};

// A flipped bit in what places a node (its deleted mark, its parent, its kind, its expanded flag) is named by
// check and at the start, and the start and close neither purge the record nor write over its parent: the damage
// is still there to be named and taken back.
TEST_F(ChecksumLibrary, DamagedStructureIsNamedNeverPurgedAndNeverRewritten) {
    struct Case {
        const char* what;
        const char* sql;
        const char* name;
    };
    const Case cases[] = {
        {"the deleted mark of a folder", "UPDATE main.records SET deleted = 1 WHERE seq = 1", "Folder"},
        {"a parent", "UPDATE main.records SET f2 = 3 WHERE seq = 2", "NodeNameMarker"},
        {"a kind", "UPDATE main.records SET f3 = 4 WHERE seq = 3", "Other"},
        {"an expanded flag", "UPDATE main.records SET f5 = 0 WHERE seq = 1", "Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir copy;
        for (const char* file : {"Quelmora.edb", "Quelmora.edt"}) std::filesystem::copy_file(dir / file, copy / file);
        ExecRaw(copy / "Quelmora.edb", c.sql);
        for (int round = 0; round < 2; ++round) {
            CliResult result = RunCli({"check", copy.Path()});
            EXPECT_EQ(result.status, 1) << result.err;
            const std::vector<std::string> lines = Lines(result.out);
            ASSERT_EQ(lines.size(), 2u) << result.out;
            EXPECT_EQ(lines[0].rfind("damaged\t", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(std::string("\tstructure\t") + c.name), std::string::npos) << lines[0];
            EXPECT_EQ(lines[1], "3 records checked, 1 damaged fields");
            if (round == 1) break;
            StartAndClose run(copy / "Quelmora.edb");
            ASSERT_TRUE(run.opened);
            EXPECT_EQ(run.records, 3);
            EXPECT_EQ(run.items, 4);
            EXPECT_NE(run.Said().find(c.name), std::string::npos) << run.Said();
        }
    }
}

// The start names damaged structures from the pass that reads the tree (ReadTreeFields); what that pass found stands
// only until the next write: a structure taken back is no longer named.
TEST_F(ChecksumLibrary, DamageFoundByTheTreeReadStandsUntilAWrite) {
    ExecRaw(mainPath, "UPDATE main.records SET f3 = 4 WHERE seq = 3");
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    (void)store.ReadTreeFields(NodeTreeFields);
    EXPECT_EQ(store.RecordsWithDamagedStructure(), std::vector<int>{3});
    ASSERT_TRUE(store.ReachRecord(3));
    ASSERT_TRUE(
        store.RewriteStructure({FieldParent, FieldKind, FieldExpanded}, {std::int32_t{0}, std::int32_t{4}, false}));
    EXPECT_TRUE(store.RecordsWithDamagedStructure().empty());
    (void)store.ReadTreeFields(NodeTreeFields);
    EXPECT_TRUE(store.RecordsWithDamagedStructure().empty());
}

// Once a library keeps checksums it keeps them: a damaged counter row is itself named, the damage it would have
// hidden is still found, and neither a start and close nor another write gives that damage a fresh checksum. An
// export refuses to carry it into an import unless told to.
TEST_F(ChecksumLibrary, ALostMarkerIsDamageAndNothingLaundersDamage) {
    ExecRaw(mainPath,
            "UPDATE main.meta SET value = value + 1 WHERE key = 'sums';"
            "UPDATE companion.memos SET f4 = x'4142' WHERE seq = 2");
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.out,
              "damaged\t-\tmarker\t\ndamaged\t2\tcode\tNodeNameMarker\n3 records checked, 2 damaged fields\n");

    TempDir out;
    CliResult exported = RunCli({"export", dir.Path(), out / "x"});
    EXPECT_EQ(exported.status, 1);
    EXPECT_NE(exported.err.find("damaged\t2\tcode\tNodeNameMarker"), std::string::npos) << exported.err;
    EXPECT_FALSE(std::filesystem::exists(out / "x"));
    exported = RunCli({"export", dir.Path(), out / "x", "--force"});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_NE(exported.err.find("exporting 2 damaged fields"), std::string::npos) << exported.err;

    StartAndClose run(mainPath);
    ASSERT_TRUE(run.opened);
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    EXPECT_TRUE(store.KeepsChecksums());
    ASSERT_TRUE(store.ReachRecord(3));
    EXPECT_TRUE(store.WriteField(FieldRemark, std::string("another write")));
    store.CloseDatabase();
    result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "damaged\t2\tcode\tNodeNameMarker\n3 records checked, 1 damaged fields\n");
}

// A checksum carries a check of its own: a bit flipped in the checksum is told from one flipped in the value.
TEST_F(ChecksumLibrary, ADamagedChecksumIsToldFromADamagedValue) {
    for (const char* bit : {"1", "1099511627776"}) {
        SCOPED_TRACE(bit);
        TempDir copy;
        for (const char* file : {"Quelmora.edb", "Quelmora.edt"}) std::filesystem::copy_file(dir / file, copy / file);
        ExecRaw(copy / "Quelmora.edb", std::string("UPDATE main.records SET sum4 = (sum4 | ") + bit + ") - (sum4 & " +
                                           bit + ") WHERE seq = 2");
        CliResult result = RunCli({"check", copy.Path()});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "damaged-checksum\t2\tcode\tNodeNameMarker\n3 records checked, 1 damaged fields\n");
        RecordStore reader;
        ASSERT_TRUE(reader.OpenDatabase(copy / "Quelmora.edb"));
        ASSERT_TRUE(reader.ReachRecord(2));
        std::string code;
        EXPECT_EQ(reader.ReadCheckedText(FieldCode, code), FieldCheck::ChecksumDamaged);
    }
}

// The tree's kept shape has a checksum too: values garbled there are named and not used.
TEST_F(ChecksumLibrary, ADamagedKeptShapeIsNamedAndNotUsed) {
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    ASSERT_TRUE(store.WriteTreeParents({0, 1, 0}));
    EXPECT_EQ(store.CheckKeptTreeShape(), FieldCheck::Intact);
    store.CloseDatabase();
    // Record 3 under item 1: a flipped bit in its kept parent.
    ExecRaw(mainPath, "UPDATE main.meta SET value = x'000000000100000001000000' WHERE key = 'treeParents:0'");
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "damaged\t-\tshape\t\n3 records checked, 1 damaged fields\n");
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    EXPECT_EQ(store.CheckKeptTreeShape(), FieldCheck::Damaged);
    EXPECT_EQ(store.ReadTreeFields(NodeTreeFields).at(2).parent, 0);
}

// A library written before the structure checksums (text checksums without their own check, no sum0 column)
// opens, is checked for its texts, and gains the rest with its first write.
TEST_F(ChecksumLibrary, ALibraryFromBeforeStructureChecksumsGainsThemWithItsFirstWrite) {
    ExecRaw(mainPath,
            "ALTER TABLE main.records DROP COLUMN sum0; UPDATE main.records SET sum1 = sum1 & 4294967295, "
            "sum4 = sum4 & 4294967295, sum6 = sum6 & 4294967295");
    CliResult result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_NE(result.out.find("unchecked: the library keeps no checksums of the nodes' kind"), std::string::npos);
    ASSERT_TRUE(store.OpenDatabase(mainPath));
    EXPECT_TRUE(store.KeepsChecksums());
    EXPECT_FALSE(store.KeepsStructureChecksums());
    ASSERT_TRUE(store.ReachRecord(3));
    EXPECT_TRUE(store.WriteField(FieldExpanded, true));
    EXPECT_TRUE(store.KeepsStructureChecksums());
    EXPECT_TRUE(store.CheckRecords().empty());
    store.CloseDatabase();
    ExecRaw(mainPath, "UPDATE main.records SET sum4 = sum4 + 1 WHERE seq = 2");
    result = RunCli({"check", dir.Path()});
    EXPECT_EQ(result.out, "damaged-checksum\t2\tcode\tNodeNameMarker\n3 records checked, 1 damaged fields\n");
}

}  // namespace
