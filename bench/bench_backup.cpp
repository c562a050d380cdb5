// The start-up copies on a generated library of 20,000 nodes with 2 KB of code each (about 50 MB in both files):
// the copy every start makes before the library opens, and the restore of that copy (without its question).
// The dated backups on a library of 100,000 nodes with 2 KB each (about 200 MB): what a start costs with its
// dated backup besides the start-up copy, a dated backup made while the program runs (before emptying or
// restoring), and the node count the history list shows for one backup.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchRequire.h"
#include "app/DatedBackups.h"
#include "app/StartupCopies.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "support/ScriptedPrompts.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;

namespace {

constexpr int NodeCount = 20000;
constexpr std::size_t CodeBytes = 2048;

class RunDirectory {
public:
    explicit RunDirectory(int nodeCount = NodeCount) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        const LibraryPair pair = LibraryPair::InRunDirectory(path_);
        RecordStore store;
        bench::Require(store.CreateDatabase(pair.main, NodeRecordFields()));
        store.OpenDatabase(pair.main);
        RecordStore::Batch batch(store);
        std::string code(CodeBytes, 'x');
        for (int n = 0; n < nodeCount; ++n) {
            code.replace(0, 8, std::to_string(10000000 + n));
            bench::Require(store.AppendRecord({"node" + std::to_string(n), 0, KindCode, code, false, std::string()}));
        }
        bench::Require(batch.Commit());
        store.CloseDatabase();
    }
    ~RunDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }
    std::int64_t Bytes() const {
        const LibraryPair pair = LibraryPair::InRunDirectory(path_);
        return static_cast<std::int64_t>(std::filesystem::file_size(pair.main) +
                                         std::filesystem::file_size(pair.companion));
    }

private:
    std::string path_;
};

RunDirectory& Library() {
    static RunDirectory library;
    return library;
}

void BM_MakeStartupCopies(benchmark::State& state) {
    RunDirectory& library = Library();
    for (auto _ : state) {
        if (!MakeStartupCopies(library.Path())) state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(state.iterations() * library.Bytes());
}
BENCHMARK(BM_MakeStartupCopies)->Unit(benchmark::kMillisecond);

void BM_RestoreStartupCopies(benchmark::State& state) {
    RunDirectory& library = Library();
    MakeStartupCopies(library.Path());
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    LibraryDatabase database(store, tree, prompts);
    database.SetLibraryPath(LibraryPair::InRunDirectory(library.Path()).main);
    database.OpenLibrary();
    StartupCopies copies(library.Path(), database, store, tree, prompts);
    for (auto _ : state) {
        if (copies.RestoreStartupCopies() != RestoreOutcome::Restored) state.SkipWithError("the restore failed");
    }
    state.SetBytesProcessed(state.iterations() * library.Bytes());
}
BENCHMARK(BM_RestoreStartupCopies)->Unit(benchmark::kMillisecond);

RunDirectory& BigLibrary() {
    static RunDirectory library(100000);
    return library;
}

// The clock moves a second per call, so every backup gets a name of its own without a counter.
BackupClock SteppingClock() {
    return [now = std::time(nullptr)]() mutable { return now++; };
}

void BM_MakeStartupCopiesBig(benchmark::State& state) {
    RunDirectory& library = BigLibrary();
    for (auto _ : state) {
        if (!MakeStartupCopies(library.Path())) state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(state.iterations() * library.Bytes());
}
BENCHMARK(BM_MakeStartupCopiesBig)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MakeStartupBackupsBig(benchmark::State& state) {
    RunDirectory& library = BigLibrary();
    const BackupClock clock = SteppingClock();
    for (auto _ : state) {
        if (!MakeStartupBackups(library.Path(), clock)) state.SkipWithError("the backup failed");
    }
    state.SetBytesProcessed(state.iterations() * library.Bytes());
}
BENCHMARK(BM_MakeStartupBackupsBig)->Unit(benchmark::kMillisecond)->Iterations(3);

// The dated part of a start alone: the start-up copy is made outside the timing.
void BM_KeepStartupCopyAsDatedBackupBig(benchmark::State& state) {
    RunDirectory& library = BigLibrary();
    const BackupClock clock = SteppingClock();
    for (auto _ : state) {
        state.PauseTiming();
        if (!MakeStartupCopies(library.Path())) state.SkipWithError("the copy failed");
        state.ResumeTiming();
        if (!KeepStartupCopyAsDatedBackup(library.Path(), clock)) state.SkipWithError("the backup failed");
    }
}
BENCHMARK(BM_KeepStartupCopyAsDatedBackupBig)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_MakeDatedBackupBig(benchmark::State& state) {
    RunDirectory& library = BigLibrary();
    const BackupClock clock = SteppingClock();
    for (auto _ : state) {
        if (!MakeDatedBackup(library.Path(), clock)) state.SkipWithError("the backup failed");
    }
    state.SetBytesProcessed(state.iterations() * library.Bytes());
}
BENCHMARK(BM_MakeDatedBackupBig)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NodeCountOfBig(benchmark::State& state) {
    RunDirectory& library = BigLibrary();
    const auto backups = ListDatedBackups(library.Path());
    if (backups.empty() && !MakeDatedBackup(library.Path(), SteppingClock())) state.SkipWithError("no backup");
    const DatedBackup backup = ListDatedBackups(library.Path()).at(0);
    for (auto _ : state) {
        if (NodeCountOf(backup) != 100000) state.SkipWithError("wrong count");
    }
}
BENCHMARK(BM_NodeCountOfBig)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
