// The start-up copies on a generated library of 20,000 nodes with 2 KB of code each (about 50 MB in both files):
// the copy every start makes before the library opens, and the restore of that copy (without its question).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "app/StartupCopies.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"

using namespace quelmora;

namespace {

constexpr int NodeCount = 20000;
constexpr std::size_t CodeBytes = 2048;

class AnswerOk : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string&, MessageButtons, MessageIcon, const std::string&) override {
        return MessageAnswer::Ok;
    }
};

class RunDirectory {
public:
    RunDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        const LibraryPair pair = LibraryPair::InRunDirectory(path_);
        RecordStore store;
        store.CreateDatabase(pair.main, NodeRecordFields());
        store.OpenDatabase(pair.main);
        RecordStore::Batch batch(store);
        std::string code(CodeBytes, 'x');
        for (int n = 0; n < NodeCount; ++n) {
            code.replace(0, 8, std::to_string(10000000 + n));
            store.AppendRecord({"node" + std::to_string(n), 0, KindCode, code, false, std::string()});
        }
        batch.Commit();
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
    AnswerOk prompts;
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

}  // namespace

BENCHMARK_MAIN();
