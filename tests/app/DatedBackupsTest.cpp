// The dated backups on a temporary run directory with a clock the test sets: names, the retention rule over 60
// days of starts, restores of an older and of the newest backup, starts killed in the middle of their copy, and
// the backup taken before the whole library is emptied.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AppTexts.h"
#include "app/DatedBackups.h"
#include "library/NodeTreeFixture.h"
#include "store/StoreFileGuards.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

constexpr std::time_t Day = 24 * 60 * 60;
constexpr std::time_t Hour = 60 * 60;
// 2026-01-01 00:00:00 in the zone the tests run in (UTC, set by the fixture).
constexpr std::time_t FirstDay = 1767225600;

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Stamps(const std::vector<DatedBackup>& backups) {
    std::vector<std::string> stamps;
    for (const auto& b : backups) stamps.push_back(BaseNameOf(b.files.main));
    return stamps;
}

// The names of the nodes a pair holds, in record order, read without changing it.
std::vector<std::string> NamesIn(const LibraryPair& pair) {
    RecordStore store;
    std::vector<std::string> names;
    if (!store.OpenPairReadOnly(pair.main, pair.companion)) return {"<does not open>"};
    for (const TreeFields& record : store.ReadTreeFields({FieldName, FieldParent, FieldKind, FieldExpanded}))
        if (!record.deleted) names.push_back(GbkToUtf8(record.name));
    store.CloseDatabase();
    return names;
}

class DatedBackupsTest : public NodeTreeTest {
protected:
    std::time_t now = FirstDay + 9 * Hour;
    BackupClock clock = [this] { return now; };
    DatedBackups backups{dir.Path(), library, store, tree, prompts, clock};
    std::string folder = DatedBackupFolder(dir.Path());

    void SetUp() override {
        NodeTreeTest::SetUp();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }

    // A closed library of the named nodes under the root, as a run leaves it.
    void WriteLibrary(const std::vector<std::string>& names) {
        RemovePair(LibraryPair::InRunDirectory(dir.Path()));
        ASSERT_TRUE(library.CreateLibrary());
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(dir / "Quelmora.edb"));
        for (const auto& name : names) ASSERT_TRUE(writer.AppendRecord({Utf8ToGbk(name), 0, KindCode, "code " + name}));
        writer.CloseDatabase();
    }
    std::vector<std::string> TreeNames() const {
        std::vector<std::string> names;
        for (int i = 1; i < tree.ItemCount(); ++i) names.push_back(GbkToUtf8(tree.Text(i)));
        return names;
    }
};

// ---- names and the list ----

TEST_F(DatedBackupsTest, BackupsAreNamedByLocalDateAndTimeWithACounterForATakenName) {
    WriteLibrary({"A"});
    now = FirstDay + 345 * Day + 18 * Hour + 15 * 60 + 7;  // 2026-12-12 18:15:07
    DatedBackup first, second, third;
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock, &first));
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock, &second));
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock, &third));
    EXPECT_EQ(first.files.main, folder + "/Quelmora-20261212-181507.edb");
    EXPECT_EQ(first.files.companion, folder + "/Quelmora-20261212-181507.edt");
    EXPECT_EQ(second.files.main, folder + "/Quelmora-20261212-181507-2.edb");
    EXPECT_EQ(third.files.main, folder + "/Quelmora-20261212-181507-3.edb");
    EXPECT_EQ(first.Label(), "2026-12-12 18:15:07");
    EXPECT_EQ(third.Label(), "2026-12-12 18:15:07 (3)");
    EXPECT_EQ(first.time, now);
    EXPECT_EQ(Stamps(ListDatedBackups(dir.Path())),
              (std::vector<std::string>{"Quelmora-20261212-181507-3.edb", "Quelmora-20261212-181507-2.edb",
                                        "Quelmora-20261212-181507.edb"}));
}

TEST_F(DatedBackupsTest, TheListHoldsOnlyWholePairsOfItsOwnNames) {
    WriteLibrary({"A"});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    const DatedBackup made = ListDatedBackups(dir.Path()).at(0);
    // Files that are no backup: other names, broken stamps, a main file or companion alone.
    for (const char* name :
         {"notes.txt", "Quelmora.edb", "Quelmora-2026010-090000.edb", "Quelmora-20260101-0900000.edb",
          "Quelmora-20260101-090000-1.edb", "Quelmora-20260101-090000-02.edb", "Quelmora-20260101-080000.edb",
          "Quelmora-20260101-070000.edt", "Quelmora-20260101-060000.edb.copy"})
        WriteFileBytes(folder + "/" + name, ReadFileBytes(made.files.main));
    EXPECT_EQ(Stamps(ListDatedBackups(dir.Path())), (std::vector<std::string>{"Quelmora-20260101-090000.edb"}));

    // The next start removes the leftovers of its own names and leaves the others alone.
    now += Hour;
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    std::vector<std::string> expected = {"notes.txt",
                                         "Quelmora.edb",
                                         "Quelmora-2026010-090000.edb",
                                         "Quelmora-20260101-0900000.edb",
                                         "Quelmora-20260101-090000-1.edb",
                                         "Quelmora-20260101-090000-02.edb",
                                         "Quelmora-20260101-090000.edb",
                                         "Quelmora-20260101-090000.edt",
                                         "Quelmora-20260101-100000.edb",
                                         "Quelmora-20260101-100000.edt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(folder), expected);
}

TEST_F(DatedBackupsTest, NodeCountIsTheRecordsNotMarkedDeleted) {
    WriteLibrary({"A", "B", "C"});
    {
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(dir / "Quelmora.edb"));
        writer.GoToRecord(2);
        ASSERT_TRUE(writer.MarkDeleted());
    }
    DatedBackup made;
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock, &made));
    const auto before = ReadFileBytes(made.files.main) + ReadFileBytes(made.files.companion);
    EXPECT_EQ(NodeCountOf(made), 2);
    EXPECT_EQ(ReadFileBytes(made.files.main) + ReadFileBytes(made.files.companion), before);

    WriteFileBytes(made.files.main, "not a library");
    EXPECT_EQ(NodeCountOf(made), -1);
}

TEST_F(DatedBackupsTest, NothingIsMadeWithoutALibrary) {
    EXPECT_FALSE(MakeDatedBackup(dir.Path(), clock));
    EXPECT_FALSE(MakeStartupBackups(dir.Path(), clock));
    EXPECT_TRUE(ListDatedBackups(dir.Path()).empty());
}

// The notes on the start-up copy tell the user to rename the ".bak" files back by hand; those are also the newest
// dated backup. Writing to the library after that start must not change the backup.
TEST_F(DatedBackupsTest, ALibraryRestoredByHandFromTheStartupCopyIsNoLongerTheBackup) {
    WriteLibrary({"A"});
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    const DatedBackup backup = ListDatedBackups(dir.Path()).at(0);
    const std::string backupBytes = ReadFileBytes(backup.files.main) + ReadFileBytes(backup.files.companion);
    const LibraryPair pair = LibraryPair::InRunDirectory(dir.Path());
    const LibraryPair bak = StartupCopyPair(dir.Path());
    std::filesystem::rename(bak.main, pair.main);
    std::filesystem::rename(bak.companion, pair.companion);

    now += Hour;
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    ASSERT_TRUE(library.OpenLibrary());
    Select(0);
    commands.CreateNode(KindCode);
    library.CloseLibrary();
    EXPECT_EQ(ReadFileBytes(backup.files.main) + ReadFileBytes(backup.files.companion), backupBytes);
    EXPECT_EQ(NamesIn(backup.files), (std::vector<std::string>{"A"}));
    EXPECT_EQ(NamesIn(pair), (std::vector<std::string>{"A", "新代码"}));
}

// ---- retention ----

// 60 days of starts: some days none, some one, some several; the clock moves forward between them. After every
// start the newest 10 are there; at the end the folder holds exactly the newest 10 and, beyond them, the latest
// backup of each of the last 30 days that had one.
TEST_F(DatedBackupsTest, RetentionOverSixtyDaysOfStarts) {
    WriteLibrary({"A"});
    const int startsOnDay[] = {3, 0, 1, 2, 0, 5, 1, 0};  // repeated over the days
    std::vector<std::pair<long, std::string>> made;      // (day, base name) of every backup, oldest first
    for (int day = 0; day < 60; ++day) {
        const int starts = startsOnDay[day % std::size(startsOnDay)];
        for (int s = 0; s < starts; ++s) {
            now = FirstDay + day * Day + (8 + 3 * s) * Hour + 17;
            ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock)) << "day " << day;
            const auto listed = ListDatedBackups(dir.Path());
            made.emplace_back(day, BaseNameOf(listed.at(0).files.main));
            const std::size_t newest = std::min<std::size_t>(made.size(), NewestBackupsKept);
            for (std::size_t k = 0; k < newest; ++k)
                ASSERT_EQ(BaseNameOf(listed.at(k).files.main), made[made.size() - 1 - k].second) << "day " << day;
        }
    }
    const int today = 59;
    std::vector<std::string> expected;
    std::set<long> days;
    for (std::size_t k = 0; k < made.size(); ++k) {
        const auto& [day, name] = made[made.size() - 1 - k];
        if (k < NewestBackupsKept || (today - day < DaysWithOneBackupKept && days.insert(day).second))
            expected.push_back(name);
    }
    EXPECT_EQ(Stamps(ListDatedBackups(dir.Path())), expected);
    // Spelled out: the oldest kept is the one start of day 30, the first of the last 30 days; day 29 had five.
    EXPECT_EQ(expected.back(), "Quelmora-20260131-080017.edb");
    EXPECT_EQ(FilesIn(folder).size(), 2 * expected.size());
}

TEST_F(DatedBackupsTest, ANewBackupNeverPushesOutTheNewestTenOfOneDay) {
    WriteLibrary({"A"});
    for (int k = 0; k < 25; ++k) {
        now = FirstDay + 9 * Hour + k * 60;
        ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    }
    // All of one day: the newest ten, and one more as that day's newest beyond them.
    const auto listed = ListDatedBackups(dir.Path());
    ASSERT_EQ(listed.size(), std::size_t{11});
    EXPECT_EQ(listed.front().stamp, "20260101-092400");
    EXPECT_EQ(listed.back().stamp, "20260101-091400");
}

// ---- a start killed during its copy ----

// What a start killed at some point of its backup leaves in the folder, besides the earlier backups.
struct Leftover {
    const char* name;
    std::vector<std::string> files;  // names in the backup folder, made from the library's files
};

class LeftoverTest : public DatedBackupsTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(LeftoverTest, EarlierBackupsStayAndTheNextStartCleansUp) {
    WriteLibrary({"A", "B"});
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    const DatedBackup earlier = ListDatedBackups(dir.Path()).at(0);
    const std::string earlierBytes = ReadFileBytes(earlier.files.main) + ReadFileBytes(earlier.files.companion);
    const LibraryPair pair = LibraryPair::InRunDirectory(dir.Path());
    for (const std::string& name : GetParam().files)
        WriteFileBytes(folder + "/" + name,
                       ReadFileBytes(name.find(".edb") != std::string::npos ? pair.main : pair.companion)
                           .substr(0, name.ends_with("-journal") ? 512 : std::string::npos));

    EXPECT_EQ(Stamps(ListDatedBackups(dir.Path())), Stamps({earlier}));
    now += Hour;
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    const auto listed = ListDatedBackups(dir.Path());
    ASSERT_EQ(listed.size(), std::size_t{2});
    EXPECT_EQ(ReadFileBytes(earlier.files.main) + ReadFileBytes(earlier.files.companion), earlierBytes);
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string>{"Quelmora-20260101-090000.edb", "Quelmora-20260101-090000.edt",
                                        "Quelmora-20260101-100000.edb", "Quelmora-20260101-100000.edt"}));
    EXPECT_EQ(NamesIn(listed[0].files), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(library.OpenLibrary());
}

INSTANTIATE_TEST_SUITE_P(
    KilledStarts, LeftoverTest,
    ::testing::Values(
        Leftover{"CopyHalfWritten", {"Quelmora-20260101-093000.edb.copy", "Quelmora-20260101-093000.edb.copy-journal"}},
        Leftover{"CopyWholeNotRenamed", {"Quelmora-20260101-093000.edb.copy", "Quelmora-20260101-093000.edt.copy"}},
        Leftover{"CompanionRenamedMainNot", {"Quelmora-20260101-093000.edt", "Quelmora-20260101-093000.edb.copy"}},
        Leftover{"CompanionLinkedMainNot", {"Quelmora-20260101-093000.edt"}},
        Leftover{"PruneStoppedAfterTheMainFile", {"Quelmora-20251201-093000.edt"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The real thing: a child process makes the start's backups of a library big enough to take a while and is
// killed at a different moment each round. The earlier backups never change, and the next start works.
TEST_F(DatedBackupsTest, AStartKilledAnywhereLeavesEarlierBackupsIntact) {
    {
        ASSERT_TRUE(library.CreateLibrary());
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(dir / "Quelmora.edb"));
        RecordStore::Batch batch(writer);
        const std::string code(64 * 1024, 'x');
        for (int n = 0; n < 300; ++n) ASSERT_TRUE(writer.AppendRecord({"n" + std::to_string(n), 0, KindCode, code}));
    }
    ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock));
    std::map<std::string, std::string> earlier;
    for (const auto& name : FilesIn(folder)) earlier[name] = ReadFileBytes(folder + "/" + name);

    std::mt19937 random(14);
    int killedMidway = 0;
    for (int round = 0; round < 12; ++round) {
        now += Hour;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MakeStartupBackups(dir.Path(), clock);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++killedMidway;

        for (const auto& [name, bytes] : earlier) ASSERT_EQ(ReadFileBytes(folder + "/" + name), bytes) << name;
        // The next start: the leftovers go, a new backup comes, the library opens.
        now += 60;
        ASSERT_TRUE(MakeStartupBackups(dir.Path(), clock)) << "round " << round;
        for (const auto& backup : ListDatedBackups(dir.Path())) ASSERT_EQ(NodeCountOf(backup), 300);
        for (const auto& name : FilesIn(folder)) ASSERT_FALSE(name.ends_with(".copy")) << name;
        ASSERT_EQ(FilesIn(folder).size(), 2 * ListDatedBackups(dir.Path()).size());
        ASSERT_TRUE(library.OpenLibrary());
        library.CloseLibrary();
        // Only the first backup is compared: the others go, so the retention rule never reaches it.
        const auto listed = ListDatedBackups(dir.Path());
        for (std::size_t k = 0; k + 1 < listed.size(); ++k) {
            std::filesystem::remove(listed[k].files.main);
            std::filesystem::remove(listed[k].files.companion);
        }
    }
    EXPECT_GT(killedMidway, 0);
}

// ---- restore ----

TEST_F(DatedBackupsTest, RestoreAnOlderBackupThenTheNewest) {
    Open({{0, KindCode, "A"}});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    now += Hour;
    Select(0);
    commands.CreateNode(KindCode);  // "新代码"
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    now += Hour;
    commands.CreateNode(KindFolder);
    const std::vector<std::string> current = TreeNames();
    ASSERT_EQ(current.size(), std::size_t{3});

    // The oldest: the library it held comes back, and the library as it was becomes the newest backup.
    auto listed = ListDatedBackups(dir.Path());
    ASSERT_EQ(listed.size(), std::size_t{2});
    now += Hour;
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(listed.back()), RestoreOutcome::Restored);
    ASSERT_EQ(prompts.asked.size(), std::size_t{2});
    EXPECT_EQ(prompts.asked[0].text, texts::DatedRestoreQuestionText("2026-01-01 09:00:00"));
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompts.asked[1].text, texts::DatedRestoredText());
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A"}));
    EXPECT_EQ(tree.Selected(), 0);
    listed = ListDatedBackups(dir.Path());
    ASSERT_EQ(listed.size(), std::size_t{3});
    EXPECT_EQ(NamesIn(listed[0].files), current);

    // The newest: what was there before the first restore.
    now += Hour;
    prompts.asked.clear();
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(listed[0]), RestoreOutcome::Restored);
    EXPECT_EQ(TreeNames(), current);
    EXPECT_EQ(ListDatedBackups(dir.Path()).size(), std::size_t{4});
    ExpectRestartShowsWhatWasSeen();
}

TEST_F(DatedBackupsTest, CancelChangesNothing) {
    Open({{0, KindCode, "A"}});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    commands.CreateNode(KindCode);
    const auto folderBefore = Snapshot(folder);
    prompts.answers = {MessageAnswer::Cancel};
    EXPECT_EQ(backups.RestoreDatedBackup(ListDatedBackups(dir.Path()).at(0)), RestoreOutcome::Cancelled);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "新代码"}));
    EXPECT_EQ(Snapshot(folder), folderBefore);
    EXPECT_TRUE(store.IsOpen());
}

TEST_F(DatedBackupsTest, NoRestoreWhenTheCurrentLibraryCannotBeBackedUpFirst) {
    Open({{0, KindCode, "A"}});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    // The chosen backup moved out of the way, and a file where the backup folder goes: no backup can be made.
    DatedBackup chosen = ListDatedBackups(dir.Path()).at(0);
    const LibraryPair moved = LibraryPair::ForMainFile(dir / "kept.edb");
    std::filesystem::rename(chosen.files.main, moved.main);
    std::filesystem::rename(chosen.files.companion, moved.companion);
    chosen.files = moved;
    std::filesystem::remove(folder);
    WriteFileBytes(folder, "a file where the backup folder goes");
    commands.CreateNode(KindCode);
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(chosen), RestoreOutcome::Failed);
    ASSERT_EQ(prompts.asked.size(), std::size_t{2});
    EXPECT_EQ(prompts.asked[1].text, texts::BackupBeforeRestoreFailedText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "新代码"}));
    EXPECT_TRUE(store.IsOpen());
    ExpectRestartShowsWhatWasSeen();
}

// "&Z.自动恢复备份" keeps the library it replaces as a dated backup, wired as the program wires it; when that backup
// cannot be made, nothing is restored.
TEST_F(DatedBackupsTest, TheStartupCopyRestoreKeepsTheLibraryItReplaces) {
    StartupCopies copies{dir.Path(), library, store, tree, prompts};
    copies.SetBeforeRestoring([this] { return backups.BackUpBeforeRestoringStartupCopy(); });
    Open({{0, KindCode, "A"}});
    library.CloseLibrary();
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    library.EnsureLibrary();
    Select(Root);
    commands.CreateNode(KindCode);

    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Restored);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A"}));
    const auto kept = ListDatedBackups(dir.Path());
    ASSERT_EQ(kept.size(), std::size_t{1});
    EXPECT_EQ(NodeCountOf(kept[0]), 2);

    commands.CreateNode(KindCode);
    std::filesystem::remove(kept[0].files.main);
    std::filesystem::remove(kept[0].files.companion);
    std::filesystem::remove(folder);
    WriteFileBytes(folder, "a file where the backup folder goes");
    prompts.asked.clear();
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Failed);
    ASSERT_EQ(prompts.asked.size(), std::size_t{2});
    EXPECT_EQ(prompts.asked[1].text, texts::BackupBeforeRestoreFailedText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "新代码"}));
    EXPECT_TRUE(store.IsOpen());
}

TEST_F(DatedBackupsTest, AFailedCopyLeavesTheLibraryAsItWasAndOpen) {
    Open({{0, KindCode, "A"}});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    const DatedBackup chosen = ListDatedBackups(dir.Path()).at(0);
    commands.CreateNode(KindCode);
    std::filesystem::remove(chosen.files.companion);  // gone since the list was read
    now += Hour;
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(chosen), RestoreOutcome::Failed);
    EXPECT_EQ(prompts.asked.back().text, texts::DatedRestoreFailedText());
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "新代码"}));
    EXPECT_TRUE(store.IsOpen());
    ExpectRestartShowsWhatWasSeen();
}

// The program holds the writer's lock while the backup goes into place: an import then is refused, not lost.
TEST_F(DatedBackupsTest, NoOtherWriterGetsInDuringARestore) {
    Open({{0, KindCode, "A"}});
    ASSERT_TRUE(MakeDatedBackup(dir.Path(), clock));
    commands.CreateNode(KindCode);
    now += Hour;
    const std::string code = dir / "code.txt";
    WriteFileBytes(code, Utf8ToGbk(".子程序 甲\r\n"));
    static std::function<void(const char*)> atStep;
    std::vector<int> imports;
    atStep = [&](const char* step) {
        if (std::string_view(step) == "restore-placed")
            imports.push_back(RunCli({"import", dir.Path(), "--kind", "1", code}).status);
    };
    SetStepHook([](const char* step) { atStep(step); });
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(ListDatedBackups(dir.Path()).back()), RestoreOutcome::Restored);
    SetStepHook(nullptr);
    ASSERT_EQ(imports.size(), std::size_t{1});
    EXPECT_NE(imports[0], 0);
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A"}));
    ExpectRestartShowsWhatWasSeen();
}

// ---- the start-up copy on a worker, beside the open library ----

class BackgroundStartTest : public DatedBackupsTest {
protected:
    LibraryPair pair = LibraryPair::InRunDirectory(dir.Path());
    LibraryPair bak = StartupCopyPair(dir.Path());
    BackgroundStartupBackups background{dir.Path(), clock};

    // A start in the program's order: the leftovers and the separation, the copy's snapshot, the library.
    bool Start() {
        PrepareStartupBackups(dir.Path());
        const bool started = background.Start(store);
        library.EnsureLibrary();
        return started;
    }
};

// The first change comes while the copy still runs: the open did not wait for the copy, the change waits until
// the copy is in place, and then the copy holds the library as the start found it and the library the change.
TEST_F(BackgroundStartTest, TheFirstChangeWaitsForTheCopyWhichHoldsTheLibraryAsTheStartFoundIt) {
    WriteLibrary({"A"});
    std::promise<void> go;
    std::shared_future<void> goSeen = go.get_future().share();
    background.SetWorkerHook([goSeen] { goSeen.wait(); });  // a slow copy: the snapshot is held until then
    static std::function<void(const char*)> atStep;
    std::vector<std::string> libraryAtCopyMade;
    atStep = [&](const char* step) {
        if (std::string_view(step) == "copy-pages") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (std::string_view(step) == "copy-made") libraryAtCopyMade = NamesIn(pair);
    };
    SetStepHook([](const char* step) { atStep(step); });
    ASSERT_TRUE(Start());
    EXPECT_TRUE(background.Running()) << "the library opened while the copy waits";
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A"}));
    std::thread letGo([&go] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        go.set_value();
    });
    Select(Root);
    commands.CreateNode(KindCode);  // the run's first write
    letGo.join();
    EXPECT_TRUE(background.Wait());
    SetStepHook(nullptr);
    EXPECT_EQ(libraryAtCopyMade, (std::vector<std::string>{"A"})) << "nothing committed before the copy was made";
    EXPECT_EQ(NamesIn(bak), (std::vector<std::string>{"A"}));
    EXPECT_EQ(NamesIn(pair), (std::vector<std::string>{"A", "新代码"}));
    ASSERT_EQ(ListDatedBackups(dir.Path()).size(), std::size_t{1}) << "the dated backup follows the copy";
    EXPECT_EQ(NamesIn(ListDatedBackups(dir.Path())[0].files), (std::vector<std::string>{"A"}));
    ExpectRestartShowsWhatWasSeen();
}

// A copy that fails, and one given up while it waits (as closing gives it up), never hold writes back, and the
// copy of the previous start stays exactly as it was.
TEST_F(BackgroundStartTest, AFailedOrAbandonedCopyLeavesThePreviousCopyAndLetsWritesGo) {
    WriteLibrary({"A"});
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    const std::string before = ReadFileBytes(bak.main) + ReadFileBytes(bak.companion);
    for (const bool abandon : {false, true}) {
        SCOPED_TRACE(abandon ? "abandoned" : "failed");
        // A folder in the way of the copy's temporary file makes the copy fail.
        const std::string inTheWay = bak.main + ".copy";
        if (!abandon) std::filesystem::create_directory(inTheWay);
        background.SetWorkerHook([] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); });
        ASSERT_TRUE(Start());
        if (abandon) background.Abandon();
        Select(Root);
        const int items = tree.ItemCount();
        commands.CreateNode(KindCode);
        EXPECT_EQ(tree.ItemCount(), items + 1) << "the write went through";
        EXPECT_FALSE(background.Wait());
        std::filesystem::remove(inTheWay);
        EXPECT_EQ(ReadFileBytes(bak.main) + ReadFileBytes(bak.companion), before);
        EXPECT_TRUE(ListDatedBackups(dir.Path()).empty());
        ExpectRestartShowsWhatWasSeen();
    }
    for (const auto& name : FilesIn(dir.Path())) EXPECT_EQ(name.find(".copy"), std::string::npos) << name;
}

// The start-up open checks the memo file's pages no more (the copy's check does, at the same state): a library
// whose memo file is damaged opens, but never replaces the copy of the previous start, and no dated backup is
// made of it.
TEST_F(BackgroundStartTest, AMemoFileDamagedSinceTheLastStartNeverReplacesTheCopy) {
    {
        ASSERT_TRUE(library.CreateLibrary());
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(pair.main));
        for (int n = 0; n < 8; ++n)
            ASSERT_TRUE(writer.AppendRecord({"n" + std::to_string(n), 0, KindCode, std::string(100 * 1024, 'x')}));
    }
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    const std::string before = ReadFileBytes(bak.main) + ReadFileBytes(bak.companion);
    std::string memo = ReadFileBytes(pair.companion);
    constexpr std::size_t PageSize = 65536;
    ASSERT_GT(memo.size(), 3 * PageSize);
    // The last page, memos, which the open reads only through the page check.
    for (std::size_t i = memo.size() - PageSize; i < memo.size() - PageSize + 400; ++i)
        memo[i] = static_cast<char>(0xFF);
    WriteFileBytes(pair.companion, memo);

    ASSERT_TRUE(Start());
    EXPECT_FALSE(background.Wait());
    EXPECT_EQ(tree.ItemCount(), 9) << "the library opened";
    EXPECT_EQ(ReadFileBytes(bak.main) + ReadFileBytes(bak.companion), before);
    EXPECT_TRUE(ListDatedBackups(dir.Path()).empty());
}

// A start killed while its copy runs on the worker, at each of its steps: the copy of the previous start is
// exactly as it was, and the next start makes a new one.
class KilledDuringBackgroundCopy : public BackgroundStartTest, public ::testing::WithParamInterface<const char*> {};

const char* killAt = nullptr;

TEST_P(KilledDuringBackgroundCopy, ThePreviousCopyStaysAndTheNextStartMakesANewOne) {
    WriteLibrary({"A"});
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    const std::string before = ReadFileBytes(bak.main) + ReadFileBytes(bak.companion);
    WriteLibrary({"A", "B"});  // what the previous run left
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        killAt = GetParam();
        constexpr int Stopped = 42;
        if (std::string_view(killAt) == "snapshot")
            background.SetWorkerHook([] { ::_exit(Stopped); });
        else
            SetStepHook([](const char* step) {
                if (std::string_view(step) == killAt) ::_exit(Stopped);
            });
        if (store.TakeLock(pair.main) != OpenError::None || !Start()) ::_exit(3);
        background.Wait();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 42) << "the step was not reached";
    EXPECT_EQ(ReadFileBytes(bak.main) + ReadFileBytes(bak.companion), before);

    now += Hour;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(background.Wait());
    EXPECT_EQ(NamesIn(bak), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(TreeNames(), (std::vector<std::string>{"A", "B"}));
    for (const auto& name : FilesIn(dir.Path())) EXPECT_EQ(name.find(".copy"), std::string::npos) << name;
    EXPECT_EQ(FilesIn(folder).size(), 2 * ListDatedBackups(dir.Path()).size());
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledDuringBackgroundCopy, ::testing::Values("snapshot", "copy-pages", "copy-made"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---- emptying the whole library ----

class EmptyLibraryBackupTest : public DatedBackupsTest {
protected:
    void SetUp() override {
        DatedBackupsTest::SetUp();
        commands.SetBeforeEmptyingLibrary([this] { return backups.BackUpBeforeEmptying(); });
    }
};

TEST_F(EmptyLibraryBackupTest, AnEmptiedLibraryComesBackFromTheBackupMadeJustBefore) {
    Open(StandardTree());
    const CliResult before = RunCli({"tree", dir.Path(), "--utf8"});
    ASSERT_EQ(before.status, 0) << before.err;
    ASSERT_EQ(before.out, Seen());
    Select(0);
    prompts.answers = {MessageAnswer::Ok};
    ASSERT_TRUE(commands.DeleteNode());
    EXPECT_EQ(tree.ItemCount(), 1);
    const auto listed = ListDatedBackups(dir.Path());
    ASSERT_EQ(listed.size(), std::size_t{1});
    EXPECT_EQ(NodeCountOf(listed[0]), 9);

    now += 60;
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(backups.RestoreDatedBackup(listed[0]), RestoreOutcome::Restored);
    EXPECT_EQ(Restart(), before.out);
}

TEST_F(EmptyLibraryBackupTest, WhenTheBackupFailsNothingIsEmptied) {
    Open(StandardTree());
    const std::string before = Seen();
    WriteFileBytes(folder, "a file where the backup folder goes");
    Select(0);
    prompts.answers = {MessageAnswer::Ok};
    EXPECT_FALSE(commands.DeleteNode());
    ASSERT_EQ(prompts.asked.size(), std::size_t{2});
    EXPECT_EQ(prompts.asked[1].text, texts::EmptyLibraryBackupFailedText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Exclamation);
    EXPECT_EQ(Restart(), before);
}

TEST_F(EmptyLibraryBackupTest, AnEmptyLibraryIsNotBackedUpAgain) {
    Open({});
    Select(0);
    prompts.answers = {MessageAnswer::Ok};
    commands.DeleteNode();
    EXPECT_TRUE(ListDatedBackups(dir.Path()).empty());
}

}  // namespace
