// The tree as a folder of files on a 100,000-node library with 200 MB of code (big_library's library with 2 KB
// in every node): the whole export as quelmora-cli export does it (open read-only, the tree, every file), and the
// whole import of that export into an empty library as quelmora-cli import-tree does it (every manifest read and
// checked, the library made, one commit, the close). Work happens under TMPDIR.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "BigLibrary.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/TreeFolder.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "support/ScriptedPrompts.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;

namespace {

// Code size of every generated node; it sizes the library written in the fixture and the bytes
// counted by the export benchmark.
constexpr std::size_t CodeBytesPerNode = 2048;

// The big library and one export of it, made once per process.
class Fixture {
public:
    // Built on the first call and shared by both benchmarks, so the library and its export are
    // written once; the destructor removes the whole temporary directory at exit.
    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Library() const { return library_; }
    const std::string& Exported() const { return exported_; }
    std::string Scratch(const std::string& name) const { return dir_ + "/" + name; }
    // Stays false when mkdtemp fails, or when writing the library or the first export fails; each
    // benchmark then skips with an error.
    bool ok = false;

private:
    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        // On failure dir_ stays empty, and the destructor's remove_all with an ignored error_code
        // does nothing harmful.
        if (::mkdtemp(pattern.data()) == nullptr) return;
        dir_ = pattern;
        library_ = dir_ + "/library";
        exported_ = dir_ + "/exported";
        std::filesystem::create_directory(library_);
        // The short-circuit skips the export when the library could not be written; the export
        // made here is the folder that the import benchmark reads on every run.
        ok = bench::WriteBigLibrary(library_, {1000, 99, CodeBytesPerNode}) && Export(exported_, nullptr);
    }

public:
    // Opens the main file read-only, fills a tree from it and writes the folder. count, when not
    // null, gets the node total whether or not the export succeeded, but stays untouched when the
    // open fails.
    bool Export(const std::string& outDir, int* count) const {
        RecordStore store;
        if (!store.OpenDatabaseReadOnly(LibraryPair::InRunDirectory(library_).main)) return false;
        CodeTree tree;
        FillTreeWithoutPurge(store, tree);
        int nodes = 0;
        TreeFolderProblem problem;
        const bool done = ExportTreeFolder(tree, store, outDir, {}, nodes, problem);
        if (!done) std::fprintf(stderr, "export: %s\n", DescribeProblem(problem).c_str());
        if (count) *count = nodes;
        return done;
    }

private:
    std::string dir_, library_, exported_;
};

void BM_ExportTreeFolder(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    if (!fixture.ok) return state.SkipWithError("cannot make the library");
    const std::string out = fixture.Scratch("export-run");
    int count = 0;
    for (auto _ : state) {
        // Removing the last run's output outside the timed part lets each run write into a missing
        // directory, so every iteration measures the same full export.
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        if (!fixture.Export(out, &count)) return state.SkipWithError("the export failed");
    }
    state.counters["nodes"] = count;
    // The bytes come from constants, not from the files: 100,000 nodes × 2,048 bytes, about 195 MB
    // per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100000 *
                            static_cast<std::int64_t>(CodeBytesPerNode));
}
BENCHMARK(BM_ExportTreeFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportTreeFolder(benchmark::State& state) {
    Fixture& fixture = Fixture::Get();
    if (!fixture.ok) return state.SkipWithError("cannot make the library");
    const std::string target = fixture.Scratch("import-run");
    std::size_t count = 0;
    for (auto _ : state) {
        // Each run imports into a new empty directory; deleting the last run's library is left out
        // of the time.
        state.PauseTiming();
        std::filesystem::remove_all(target);
        std::filesystem::create_directory(target);
        state.ResumeTiming();
        TreeFolder folder;
        TreeFolderProblem problem;
        if (!ReadTreeFolder(fixture.Exported(), folder, problem)) return state.SkipWithError("the folder is unread");
        RecordStore store;
        CodeTree tree;
        // Every prompt is answered Ok, so EnsureLibrary can make the library without waiting on a
        // user.
        ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
        LibraryDatabase library(store, tree, prompts);
        library.SetLibraryPath(LibraryPair::InRunDirectory(target).main);
        library.EnsureLibrary();
        int first = NoItem;
        if (!ImportTreeFolder(folder, tree, store, 0, first, problem)) {
            std::fprintf(stderr, "import: %s\n", DescribeProblem(problem).c_str());
            return state.SkipWithError("the import failed");
        }
        // Closing stays inside the timed part, since import-tree's cost includes it.
        library.CloseLibrary();
        count = folder.nodes.size();
    }
    state.counters["nodes"] = static_cast<double>(count);
}
BENCHMARK(BM_ImportTreeFolder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
