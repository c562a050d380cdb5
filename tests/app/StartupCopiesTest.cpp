// The start-up copies and their restore on a temporary run directory: the library the copies hold, the restore's
// question and messages, failures that leave the library pair as it was, and copies taken after a writer was
// killed in the middle of a commit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/AppTexts.h"
#include "app/StartupCopies.h"
#include "library/LibraryRestore.h"
#include "library/NodeTreeFixture.h"
#include "store/StoreFileGuards.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// The names of the records a pair holds, deleted ones marked "-", read from plain copies of its two files (as a
// user restoring by hand would copy them), so the files themselves must form a pair that opens.
std::vector<std::string> NamesInPair(const TempDir& dir, const LibraryPair& pair) {
    const LibraryPair check = LibraryPair::ForMainFile(dir / "check.edb");
    WriteFileBytes(check.main, ReadFileBytes(pair.main));
    WriteFileBytes(check.companion, ReadFileBytes(pair.companion));
    RecordStore store;
    std::vector<std::string> names;
    if (!store.OpenDatabase(check.main)) {
        names.push_back("<does not open>");
        return names;
    }
    for (int r = 1; r <= store.RecordCount(); ++r) {
        store.GoToRecord(r);
        names.push_back((store.IsDeleted() ? "-" : "") + GbkToUtf8(store.ReadText(FieldName)));
    }
    store.CloseDatabase();
    RemovePair(check);
    return names;
}

using Names = std::vector<std::string>;

class StartupCopiesTest : public NodeTreeTest {
protected:
    StartupCopies copies{dir.Path(), library, store, tree, prompts};
    LibraryPair pair = LibraryPair::InRunDirectory(dir.Path());
    LibraryPair bak = StartupCopyPair(dir.Path());

    // A run that ends: the tree's parents saved, purge, close; then the next start's first two steps.
    void RestartProgram() {
        library.SaveTreeParents();
        library.CloseLibrary();
        MakeStartupCopies(dir.Path());
        library.EnsureLibrary();
    }
    std::string Asked(std::size_t i) const { return i < prompts.asked.size() ? prompts.asked[i].text : "<none>"; }
};

TEST_F(StartupCopiesTest, NamesAreTheLibraryFilesWithBakAppended) {
    EXPECT_EQ(bak.main, dir / "Quelmora.edb.bak");
    EXPECT_EQ(bak.companion, dir / "Quelmora.edt.bak");
}

TEST_F(StartupCopiesTest, TheFirstStartHasNothingToCopy) {
    EXPECT_FALSE(MakeStartupCopies(dir.Path()));
    EXPECT_FALSE(FileExists(bak.main));
    EXPECT_FALSE(FileExists(bak.companion));
}

TEST_F(StartupCopiesTest, CopiesHoldThePreviousRunsLibraryTakenBeforeItOpens) {
    Open({{0, KindCode, "A"}, {0, KindCode, "B"}});
    Select(2);
    commands.DeleteNode();  // marked now, purged only when the library next closes or opens
    library.CloseLibrary();
    {
        // A run that ended without its purge: the mark is still in the file.
        RecordStore writer;
        ASSERT_TRUE(writer.OpenDatabase(pair.main));
        ASSERT_TRUE(writer.AppendRecord({Utf8ToGbk("C"), 0, KindCode}));
        ASSERT_TRUE(writer.MarkDeleted());
        writer.CloseDatabase();
    }
    ASSERT_TRUE(MakeStartupCopies(dir.Path()));
    library.EnsureLibrary();
    EXPECT_EQ(NamesInPair(dir, bak), (Names{"A", "-C"})) << "taken before the start-up purge";
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A"}));

    Select(Root);
    commands.CreateNode(KindCode);
    RestartProgram();
    EXPECT_EQ(NamesInPair(dir, bak), (Names{"A", "新代码"}));
}

TEST_F(StartupCopiesTest, ACopyThatFailsLeavesThePreviousCopies) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    const std::string before = ReadFileBytes(bak.main) + ReadFileBytes(bak.companion);
    library.CloseLibrary();
    WriteFileBytes(pair.main, ReadFileBytes(pair.main).substr(0, 700));  // cut off
    EXPECT_FALSE(MakeStartupCopies(dir.Path()));
    EXPECT_EQ(ReadFileBytes(bak.main) + ReadFileBytes(bak.companion), before);
}

TEST_F(StartupCopiesTest, RestorePutsBackTheLibraryOfTheStart) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    const int created = commands.CreateNode(KindFolder);
    ASSERT_NE(created, NoItem);
    ASSERT_EQ(store.RecordCount(), 2);
    selectionChanges = 0;

    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Restored);

    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, texts::RestoreQuestionText());
    EXPECT_EQ(prompts.asked[0].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Question);
    EXPECT_EQ(prompts.asked[1].text, texts::RestoredText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Information);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(tree.ItemCount(), 2);
    EXPECT_EQ(GbkToUtf8(tree.Text(1)), "A");
    EXPECT_EQ(tree.Selected(), 0) << "no pane shows the node that is gone";
    EXPECT_EQ(selectionChanges, 1);
    EXPECT_EQ(store.RecordCount(), 1);
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A"}));
    EXPECT_TRUE(FileExists(bak.main) && FileExists(bak.companion)) << "the copies stay";

    // Restoring again in the same run gives the same library.
    const std::string restored = ReadFileBytes(pair.main) + ReadFileBytes(pair.companion);
    Select(Root);
    commands.CreateNode(KindCode);
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    prompts.asked.clear();
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Restored);
    EXPECT_EQ(Asked(1), texts::RestoredText());
    EXPECT_EQ(tree.ItemCount(), 2);
    EXPECT_EQ(ReadFileBytes(pair.main) + ReadFileBytes(pair.companion), restored);
    EXPECT_EQ(Restart(), "0\t-1\t0\t0\t1\t易语言代码\n1\t0\t1\t1\t0\tA\n");
}

TEST_F(StartupCopiesTest, CancelChangesNothing) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    const auto files = Snapshot(dir.Path());
    prompts.answers = {MessageAnswer::Cancel};

    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Cancelled);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(tree.ItemCount(), 3);
    EXPECT_EQ(Snapshot(dir.Path()), files);
}

TEST_F(StartupCopiesTest, WithoutTheMainFilesCopyTheLibraryStaysClosed) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    ::unlink(bak.main.c_str());
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};

    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Failed);
    EXPECT_EQ(Asked(1), texts::RestoreFailedText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(store.IsOpen());
    // The tree still shows the old items, and nothing done to it now is stored.
    EXPECT_EQ(tree.ItemCount(), 2);
    Select(Root);
    EXPECT_EQ(commands.CreateNode(KindCode), NoItem);
    EXPECT_EQ(tree.ItemCount(), 2);
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A"}));
}

TEST_F(StartupCopiesTest, AFailureAfterTheMainFileLeavesThePairAsItWasAndReopensIt) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    library.SaveTreeParents();
    ::unlink(bak.companion.c_str());
    const std::string before = ReadFileBytes(pair.main) + ReadFileBytes(pair.companion);
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};

    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Failed);
    EXPECT_EQ(Asked(1), texts::RestoreFailedText());
    EXPECT_EQ(ReadFileBytes(pair.main) + ReadFileBytes(pair.companion), before);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(tree.ItemCount(), 3);
    EXPECT_EQ(tree.Selected(), 0);
    Select(Root);
    EXPECT_NE(commands.CreateNode(KindCode), NoItem) << "the program goes on with the library";
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A", "新代码", "新代码"}));
    for (const auto& [name, bytes] : Snapshot(dir.Path())) {
        EXPECT_EQ(name.find(".undo"), std::string::npos) << name << " " << bytes.size();
    }
}

// A copy that would not open as a library is never put over one that does: the restore fails and the program
// goes on with the library as it was.
TEST_F(StartupCopiesTest, ACopyThatDoesNotOpenIsNotPutBack) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    library.SaveTreeParents();
    // A pair from another library: both files are sound, but they do not belong together.
    {
        TempDir other;
        RecordStore foreign;
        ASSERT_TRUE(foreign.CreateDatabase(other / "Quelmora.edb", NodeFields()));
        WriteFileBytes(bak.companion, ReadFileBytes(other / "Quelmora.edt"));
    }
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Failed);
    EXPECT_EQ(Asked(1), texts::RestoreFailedText());
    EXPECT_EQ(prompts.asked[1].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A", "新代码"}));
}

// Overwrites the b-tree header of every page of a file after the first with garbage: a garbled page that the
// open's check finds.
void GarblePages(const std::string& path, std::size_t pageSize) {
    std::string bytes = ReadFileBytes(path);
    for (std::size_t page = pageSize; page + 12 <= bytes.size(); page += pageSize) bytes.replace(page, 12, 12, '\x7f');
    WriteFileBytes(path, bytes);
}

// A library that the start sets aside as broken is never copied over the start-up copy: the copy of the
// previous start stays, and the restore brings it back.
TEST_F(StartupCopiesTest, ADamagedLibraryNeverReplacesTheCopy) {
    Open({{0, KindCode, "A"}});
    store.GoToRecord(1);
    ASSERT_TRUE(store.WriteField(FieldCode, std::string(200 * 1024, 'c')));
    RestartProgram();
    library.CloseLibrary();
    const std::string copied = ReadFileBytes(bak.main) + ReadFileBytes(bak.companion);
    GarblePages(pair.companion, 65536);

    EXPECT_FALSE(MakeStartupCopies(dir.Path()));
    EXPECT_EQ(ReadFileBytes(bak.main) + ReadFileBytes(bak.companion), copied);
    library.EnsureLibrary();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_NE(prompts.asked[0].text.find(Utf8ToGbk(".broken")), std::string::npos) << "the library is set aside";
    EXPECT_EQ(tree.ItemCount(), 1);

    prompts.asked.clear();
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Restored);
    EXPECT_EQ(Asked(1), texts::RestoredText());
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A"}));
}

// While a restore puts files in place, the program keeps the library's writer lock: a command-line import is
// refused rather than taken and then lost under the restored files. That holds up to the reopen, and after a
// reopen that fails.
TEST_F(StartupCopiesTest, NoOtherWriterGetsInDuringARestore) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    const std::string code = dir / "code.txt";
    WriteFileBytes(code, Utf8ToGbk(".子程序 甲\r\n"));
    static std::function<void(const char*)> atStep;
    SetStepHook([](const char* step) { atStep(step); });
    std::vector<std::string> imports;
    bool damageBeforeReopen = false;
    atStep = [&](const char* step) {
        const std::string name = step;
        if (name == "restore-copied" || name == "restore-placed" || name == "restore-kept-removed")
            imports.push_back(
                name + (RunCli({"import", dir.Path(), "--kind", "1", code}).status == 0 ? " accepted" : " refused"));
        // The restored library is damaged before the reopen: the reopen fails.
        if (name == "restore-kept-removed" && damageBeforeReopen) WriteFileBytes(pair.main, std::string(4096, 'x'));
    };
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::Restored);
    EXPECT_EQ(imports, (Names{"restore-copied refused", "restore-placed refused", "restore-kept-removed refused"}));
    EXPECT_EQ(NamesInPair(dir, pair), (Names{"A"}));

    imports.clear();
    damageBeforeReopen = true;
    prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
    EXPECT_EQ(copies.RestoreStartupCopies(), RestoreOutcome::OpenFailed);
    SetStepHook(nullptr);
    EXPECT_EQ(imports, (Names{"restore-copied refused", "restore-placed refused", "restore-kept-removed refused"}));
    const CliResult later = RunCli({"import", dir.Path(), "--kind", "1", code});
    EXPECT_NE(later.status, 0) << "the library stays locked while the program has it closed";
    EXPECT_EQ(ReadFileBytes(pair.main), std::string(4096, 'x')) << "nobody replaced it";
    library.CloseLibrary();
    EXPECT_EQ(RunCli({"import", dir.Path(), "--kind", "1", code}).status, 0) << "once the program let go";
}

// ---- a restore killed at each of its steps ----

struct KillStep {
    const char* step;
    bool restored;  // the next start has the copy; otherwise the library as it was before the restore
};

void PrintTo(const KillStep& k, std::ostream* os) {
    *os << k.step;
}

const char* stopAt = nullptr;
constexpr int StoppedAtStep = 42;

class RestoreKilled : public StartupCopiesTest, public ::testing::WithParamInterface<KillStep> {};

// The child restores and is stopped at the step (as a kill there would stop it); the next start finishes or rolls
// back the restore, opens the library without a word, and leaves nothing of the restore behind.
TEST_P(RestoreKilled, TheNextStartFinishesOrRollsBack) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    library.SaveTreeParents();
    library.CloseLibrary();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        stopAt = GetParam().step;
        SetStepHook([](const char* step) {
            if (std::string_view(step) == stopAt) ::_exit(StoppedAtStep);
        });
        if (!library.OpenLibrary()) ::_exit(3);
        prompts.answers = {MessageAnswer::Ok, MessageAnswer::Ok};
        copies.RestoreStartupCopies();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == StoppedAtStep) << "the step was not reached";

    // The next start, in the program's order: the lock, the settling, the start-up copy, the library.
    ASSERT_EQ(store.TakeLock(pair.main), OpenError::None);
    EXPECT_TRUE(SettleInterruptedRestore(pair));
    EXPECT_TRUE(MakeStartupCopies(dir.Path()));
    library.EnsureLibrary();
    EXPECT_TRUE(prompts.asked.empty()) << GbkToUtf8(Asked(0));
    const Names expected = GetParam().restored ? Names{"A"} : Names{"A", "新代码"};
    EXPECT_EQ(tree.ItemCount(), static_cast<int>(expected.size()) + 1);
    library.CloseLibrary();
    EXPECT_EQ(NamesInPair(dir, pair), expected);
    EXPECT_EQ(NamesInPair(dir, bak), expected);
    for (const auto& [name, bytes] : Snapshot(dir.Path())) {
        EXPECT_TRUE(name.find(".undo") == std::string::npos && name.find(".incoming") == std::string::npos &&
                    name.find(".restore") == std::string::npos && name.find(".broken") == std::string::npos)
            << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, RestoreKilled,
                         ::testing::Values(KillStep{"restore-started", false}, KillStep{"restore-copied", false},
                                           KillStep{"restore-kept", false}, KillStep{"restore-placing", true},
                                           KillStep{"companion-moved", true}, KillStep{"restore-placed", true},
                                           KillStep{"restore-kept-removed", true}));

// A kept pair without a journal, as a restore of an earlier version left it when killed between its two renames
// (the copy's companion beside the old main file): the start puts the kept pair back instead of making an empty
// library.
TEST_F(StartupCopiesTest, AKeptPairWithoutAJournalGoesBack) {
    Open({{0, KindCode, "A"}});
    RestartProgram();
    Select(Root);
    commands.CreateNode(KindCode);
    library.SaveTreeParents();
    library.CloseLibrary();
    const LibraryPair kept = pair.WithSuffix(".undo");
    ASSERT_EQ(::link(pair.main.c_str(), kept.main.c_str()), 0);
    ASSERT_EQ(::link(pair.companion.c_str(), kept.companion.c_str()), 0);
    ::unlink(pair.companion.c_str());
    WriteFileBytes(pair.companion, ReadFileBytes(bak.companion));

    library.EnsureLibrary();
    EXPECT_TRUE(prompts.asked.empty()) << GbkToUtf8(Asked(0));
    EXPECT_EQ(tree.ItemCount(), 3);
    EXPECT_FALSE(FileExists(kept.main) || FileExists(kept.companion));
}

TEST_F(StartupCopiesTest, TheNotesAreInformation) {
    copies.ShowRestoreInfo();
    copies.ShowManualBackupInfo();
    ASSERT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(prompts.asked[0].text, texts::RestoreInfoText());
    EXPECT_EQ(prompts.asked[1].text, texts::ManualBackupInfoText());
    for (const auto& asked : prompts.asked) {
        EXPECT_EQ(asked.buttons, MessageButtons::Ok);
        EXPECT_EQ(asked.icon, MessageIcon::Information);
    }
}

// A writer appends records with long code in one commit after another until it is killed at some moment; the
// next start's copies must then open and hold whole commits only.
TEST_F(StartupCopiesTest, AKillDuringAWriteLeavesCopiesThatOpen) {
    Open({{0, KindCode, "A"}});
    library.CloseLibrary();
    const std::string code(64 * 1024, 'x');
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecordStore writer;
            if (!writer.OpenDatabase(pair.main)) ::_exit(3);
            for (int n = 0;; ++n) {
                RecordStore::Batch batch(writer);
                // The writer only keeps the library busy until it is killed: what its writes answer is not looked at.
                for (int k = 0; k < 4; ++k) (void)writer.AppendRecord({std::string("w"), 0, KindCode, code});
                (void)batch.Commit();
                if (n % 8 == 7) (void)writer.ClearRecords();  // a big delete now and then
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 37 * round % 150));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer could not open the library";

        ASSERT_TRUE(MakeStartupCopies(dir.Path())) << round;
        // "A" and whole commits of four records, or whole commits after a clear.
        const Names names = NamesInPair(dir, bak);
        EXPECT_NE(names, Names{"<does not open>"}) << round;
        EXPECT_LE(names.size() % 4, 1u) << round;
        // The copy rolled the library's interrupted commit back, so its own files form a pair too.
        EXPECT_NE(NamesInPair(dir, pair), Names{"<does not open>"}) << round;
    }
}

}  // namespace
