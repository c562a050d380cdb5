/*
 * Tests the helpers that name, replace, set aside and copy a library's two files (a main file and
 * its companion). Path cases are fixed string tables checked against the helpers, and file cases
 * are judged by the directory's `Snapshot` before and after. Copies are judged by reopening them
 * through `RecordStore` and reading each record's code. The `CopyLibraryPair` fixture leaves the
 * source pair open in `store`, so each test either copies it while open or closes it first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "support/LibraryTestSupport.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

TEST(LibraryPaths, PairAndFolderNames) {
    // The companion takes the main file's extension place whatever its case, a dot in a folder
    // name is not an extension, and a name that starts with a dot gains ".edt" rather than losing
    // its name.
    const std::pair<std::string, std::string> companions[] = {{"/run/Quelmora.edb", "/run/Quelmora.edt"},
                                                              {"lib.EDB", "lib.edt"},
                                                              {"/a.dir/library", "/a.dir/library.edt"},
                                                              {"/run/.hidden", "/run/.hidden.edt"}};
    for (const auto& [main, companion] : companions) EXPECT_EQ(LibraryPair::ForMainFile(main).companion, companion);

    // The trailing slash in "/run/" must not give a doubled separator in any derived path.
    const LibraryPair run = LibraryPair::InRunDirectory("/run/");
    EXPECT_EQ(run.main, "/run/Quelmora.edb");
    EXPECT_EQ(run.companion, "/run/Quelmora.edt");
    EXPECT_EQ(run.LockPath(), "/run/Quelmora.edb.lock");
    EXPECT_EQ(run.WithSuffix(".bak").companion, "/run/Quelmora.edt.bak");

    EXPECT_EQ(PathInDirectory("/run", "a.ini"), "/run/a.ini");
    // An empty directory joins as the root, and the folder of a bare name is ".".
    EXPECT_EQ(PathInDirectory("", "a.ini"), "/a.ini");
    const std::pair<std::string, std::string> folders[] = {{"/run/a.ini", "/run"}, {"a.ini", "."}, {"/a.ini", "/"}};
    for (const auto& [path, folder] : folders) EXPECT_EQ(DirectoryOf(path), folder) << path;
    EXPECT_EQ(BaseNameOf("/run/a.ini"), "a.ini");
    EXPECT_EQ(BaseNameOf("a.ini"), "a.ini");
}

TEST(ReplaceFile, ReplacesWholeKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir / "file.ini";
    // The same checks run for each durability mode, and the file is removed first so each pass
    // starts by creating it.
    for (Durability durability : {Durability::Synced, Durability::ContentSynced, Durability::Unsynced}) {
        std::filesystem::remove(path);
        ASSERT_TRUE(ReplaceFile(path, "first", durability));
        struct stat created {};
        ASSERT_EQ(::stat(path.c_str(), &created), 0);
        EXPECT_EQ(created.st_mode & 07777, 0644u);
        // Narrowing the mode to 0600 lets the next replace show that it keeps the existing mode
        // rather than the 0644 a new file gets.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        // The length 7 keeps the embedded NUL and the bytes after it, so a replace that stopped at
        // the NUL would fail the content check.
        ASSERT_TRUE(ReplaceFile(path, std::string("se\0cond", 7), durability));
        std::string content;
        ASSERT_TRUE(ReadWholeFile(path, content));
        EXPECT_EQ(content, std::string("se\0cond", 7));
        struct stat replaced {};
        ASSERT_EQ(::stat(path.c_str(), &replaced), 0);
        EXPECT_EQ(replaced.st_mode & 07777, 0600u);
        // One file left means no temporary from the replace stayed beside it.
        EXPECT_EQ(Snapshot(dir.Path()).size(), 1u);
    }
    // A missing parent folder makes the replace fail, and a missing file makes the read fail.
    EXPECT_FALSE(ReplaceFile(dir / "missing/file.ini", "x", Durability::Synced));
    std::string content;
    EXPECT_FALSE(ReadWholeFile(dir / "missing.ini", content));
}

// What a kill in the middle of ReplaceFile leaves ("<name>.XXXXXX") goes; every other file stays.
TEST(ReplaceFile, TemporariesLeftByAKillAreRemovedAndNothingElse) {
    TempDir dir;
    // Stale names are the target plus a dot and exactly six letters or digits. Five or seven
    // characters, an underscore, another base name or the bare names themselves must stay.
    const std::vector<std::string> stale{"Quelmora.ini.wprBdH", "Quelmora.ini.000000", "$ide.Html.A1b2C3"};
    const std::vector<std::string> kept{
        "Quelmora.ini",     "Quelmora.ini.wprBd", "Quelmora.ini.wprBd_", "Quelmora.ini.wprBdHx", "Quelmora.edb.lock",
        "Other.ini.abcdef", "$ide.Html"};
    for (const auto& names : {stale, kept})
        for (const std::string& name : names) WriteFileBytes(dir / name, "x");
    // Each call clears only its own target's temporaries, including for a name that starts with
    // "$".
    RemoveReplaceTemporaries(dir / "Quelmora.ini");
    RemoveReplaceTemporaries(dir / "$ide.Html");
    std::vector<std::string> left;
    // The snapshot yields names in sorted order, so `kept` is sorted before the comparison.
    for (const auto& [name, bytes] : Snapshot(dir.Path())) left.push_back(name);
    std::vector<std::string> sortedKept = kept;
    std::sort(sortedKept.begin(), sortedKept.end());
    EXPECT_EQ(left, sortedKept);
}

TEST(SetPairAside, NumbersPastNamesInUseAndMovesALoneFile) {
    TempDir dir;
    const LibraryPair pair = LibraryPair::InRunDirectory(dir.Path());
    WriteFileBytes(pair.main, "main");
    WriteFileBytes(pair.companion, "companion");
    // The companion's ".broken" is already taken, so both files move to ".broken.1" even though
    // the main file's ".broken" is free. One number serves the pair.
    WriteFileBytes(pair.companion + ".broken", "earlier");
    LibraryPair setAside;
    ASSERT_TRUE(SetPairAside(pair, ".broken", setAside));
    EXPECT_EQ(setAside.main, pair.main + ".broken.1");
    EXPECT_EQ(ReadFileBytes(setAside.companion), "companion");
    EXPECT_EQ(ReadFileBytes(pair.companion + ".broken"), "earlier");
    EXPECT_FALSE(FileExists(pair.main));

    // A lone main file moves on its own to the next free number (2), and the result's companion
    // path is empty.
    WriteFileBytes(pair.main, "alone");
    ASSERT_TRUE(SetPairAside(pair, ".broken", setAside));
    EXPECT_EQ(setAside.main, pair.main + ".broken.2");
    EXPECT_EQ(setAside.companion, "");
    EXPECT_EQ(ReadFileBytes(pair.main + ".broken.2"), "alone");

    // A lone companion moves to number 3 with an empty main path. With neither file present, the
    // call returns false.
    WriteFileBytes(pair.companion, "lone companion");
    ASSERT_TRUE(SetPairAside(pair, ".broken", setAside));
    EXPECT_EQ(setAside.main, "");
    EXPECT_EQ(ReadFileBytes(pair.companion + ".broken.3"), "lone companion");
    EXPECT_FALSE(SetPairAside(pair, ".broken", setAside));  // nothing left to move
}

// The copies below are checked by opening them as the program would.
class CopyLibraryPairTest : public ::testing::Test {
protected:
    // Two records, "code of one" and "code of two", are stored, and the pair stays open for the
    // tests.
    void SetUp() override {
        ASSERT_TRUE(store.CreateDatabase(source.main, NodeFields()));
        ASSERT_TRUE(store.OpenDatabase(source.main));
        for (const char* name : {"one", "two"})
            ASSERT_TRUE(store.AppendRecord({std::string(name), 0, KindCode, std::string("code of ") + name}));
    }

    // The list of codes stops at the first record `ReachRecord` cannot reach. A failed open
    // returns a marker entry, so it shows in the comparison instead of matching an empty list.
    static std::vector<std::string> Codes(const LibraryPair& pair) {
        RecordStore reader;
        std::vector<std::string> codes;
        if (!reader.OpenDatabase(pair.main)) return {"cannot open"};
        for (int n = 1; reader.ReachRecord(n); ++n) codes.push_back(reader.ReadText(FieldCode));
        return codes;
    }

    TempDir dir;
    TempDir copyDir;
    LibraryPair source = LibraryPair::InRunDirectory(dir.Path());
    LibraryPair copy = LibraryPair::InRunDirectory(copyDir.Path());
    RecordStore store;
};

TEST_F(CopyLibraryPairTest, CopiesTheOpenPairAndReplacesAnOlderCopy) {
    ASSERT_TRUE(CopyLibraryPair(source, copy));  // while the program holds the pair open
    ASSERT_TRUE(store.GoToRecord(1));
    ASSERT_TRUE(store.WriteField(FieldCode, std::string("changed")));
    // The second copy must replace the first, so the copy shows the change made after it.
    ASSERT_TRUE(CopyLibraryPair(source, copy));
    store.CloseDatabase();
    EXPECT_EQ(Codes(copy), (std::vector<std::string>{"changed", "code of two"}));
    EXPECT_EQ(Codes(source), (std::vector<std::string>{"changed", "code of two"}));
    // The source folder must hold no file whose name contains ".copy" once the copies are done.
    for (const auto& [name, bytes] : Snapshot(dir.Path())) EXPECT_EQ(name.find(".copy"), std::string::npos) << name;
}

TEST_F(CopyLibraryPairTest, AFailedCopyLeavesThePreviousCopyAsItWas) {
    ASSERT_TRUE(CopyLibraryPair(source, copy));
    store.CloseDatabase();
    const auto before = Snapshot(copyDir.Path());
    // An empty file and 4096 bytes of 0x01 are both unreadable pairs, and each copy attempt must
    // fail.
    const std::string damaged[] = {"", std::string(4096, '\x01')};
    for (const std::string& bytes : damaged) {
        WriteFileBytes(dir / "bad.edb", bytes);
        WriteFileBytes(dir / "bad.edt", bytes);
        EXPECT_FALSE(CopyLibraryPair(LibraryPair::ForMainFile(dir / "bad.edb"), copy)) << bytes.size();
    }
    // A missing main file and a missing companion also fail, and none of the failures may touch
    // the previous copy.
    EXPECT_FALSE(CopyLibraryPair(LibraryPair::ForMainFile(dir / "none.edb"), copy));
    std::filesystem::remove(source.companion);
    EXPECT_FALSE(CopyLibraryPair(source, copy));
    EXPECT_EQ(Snapshot(copyDir.Path()), before);
    EXPECT_EQ(Codes(copy), (std::vector<std::string>{"code of one", "code of two"}));
}

// What a writer killed in the middle of a transaction leaves behind: both files half-changed with their hot
// journals beside them. The copy must be the state before that transaction, as an open would see it.
TEST_F(CopyLibraryPairTest, ACopyTakenWithAHotJournalIsTheRolledBackState) {
    // The store is closed so the raw connection below is the pair's only writer.
    store.CloseDatabase();
    TempDir crashed;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(source.main.c_str(), &db), SQLITE_OK);
        // Attaching the companion puts both files in one transaction, which gives each file its
        // own journal.
        const std::string attach = "ATTACH DATABASE '" + source.companion + "' AS companion";
        // A tiny page cache makes the transaction spill its changes into both files before any commit.
        const std::string change = attach +
                                   "; PRAGMA main.cache_size = 2; PRAGMA companion.cache_size = 2; BEGIN"
                                   "; UPDATE main.meta SET value = value + 1 WHERE key = 'generation'"
                                   "; UPDATE companion.meta SET value = value + 1 WHERE key = 'generation'"
                                   "; UPDATE main.records SET f1 = zeroblob(90)"
                                   "; UPDATE companion.memos SET f4 = zeroblob(300000)";
        // The transaction is left open, so both files are already changed on disk and their
        // journals are hot.
        ASSERT_EQ(sqlite3_exec(db, change.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Copying the folder now, journals included, freezes the state a writer killed at this
        // moment would leave.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            std::filesystem::copy_file(entry.path(), crashed / entry.path().filename().string());
        // Rolling back restores the source, while the copied folder keeps the half-written state.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const LibraryPair crashedPair = LibraryPair::InRunDirectory(crashed.Path());
    // This confirms the change really spilled and left a hot journal, so the test exercises the
    // rollback path.
    ASSERT_TRUE(FileExists(crashedPair.companion + "-journal"));
    ASSERT_TRUE(CopyLibraryPair(crashedPair, copy));
    EXPECT_EQ(Codes(copy), (std::vector<std::string>{"code of one", "code of two"}));
}

}  // namespace
