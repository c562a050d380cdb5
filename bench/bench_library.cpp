// The library on a generated 100,000-node library (names of 4 to 40 bytes, code of 2 KB on average, folders up
// to 12 deep): open + purge + FillTree, 10,000 appends as one batch, SaveTreeParents over every item, and
// adding one item to the big tree; the checksums: a code's commit, the check of every record, the reads of a
// shown node, and the first write to a library from before them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <random>

#include "BenchRequire.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"
#include "support/ScriptedPrompts.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;

namespace {

constexpr int NodeCount = 100000;
constexpr int MaxDepth = 12;

std::string RandomName(std::mt19937& rng) {
    std::size_t length = 4 + rng() % 37;
    std::string name;
    while (name.size() < length) {
        if (rng() % 2 == 0 && name.size() + 2 <= length) {
            name += static_cast<char>(0xB0 + rng() % 0x48);  // a GB2312 hanzi
            name += static_cast<char>(0xA1 + rng() % 0x5E);
        } else {
            name += static_cast<char>('a' + rng() % 26);
        }
    }
    return name;
}

std::string RandomCode(std::mt19937& rng) {
    std::string code(rng() % 4097, ' ');  // 2 KB on average
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = i % 60 == 59 ? '\n' : static_cast<char>('!' + rng() % 90);
    return code;
}

// The generated library, built once per process. Records are written in display order, so each record's 上级
// (its parent's index in the saved tree) is its parent's record number.
class GeneratedLibrary {
public:
    static const GeneratedLibrary& Get() {
        static GeneratedLibrary library;
        return library;
    }
    ~GeneratedLibrary() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string MainPath() const { return dir_ + "/Quelmora.edb"; }
    // A copy of the pair, for benchmarks that make it grow.
    std::string CopyTo(const std::string& name) const { return CopyFrom(MainPath(), name); }
    // A copy of the pair whose main file is mainPath, in a folder of the generated library's.
    std::string CopyFrom(const std::string& mainPath, const std::string& name) const {
        const std::string from = std::filesystem::path(mainPath).parent_path().string();
        std::string copyDir = dir_ + "/" + name;
        std::filesystem::create_directory(copyDir);
        for (const char* file : {"/Quelmora.edb", "/Quelmora.edt"})
            std::filesystem::copy_file(from + file, copyDir + file, std::filesystem::copy_options::overwrite_existing);
        return copyDir + "/Quelmora.edb";
    }

private:
    GeneratedLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        RecordStore store;
        bench::Require(store.CreateDatabase(MainPath(), NodeRecordFields()));
        store.OpenDatabase(MainPath());
        std::mt19937 rng(42);
        std::vector<int> path = {0};  // the open folders from the root down, by index
        RecordStore::Batch batch(store);
        for (int r = 1; r <= NodeCount; ++r) {
            while (path.size() > 1 && rng() % 4 == 0) path.pop_back();
            bool folder = path.size() <= MaxDepth && rng() % 10 < 3;
            bench::Require(store.AppendRecord({RandomName(rng), path.back(), folder ? KindFolder : KindCode,
                                               folder ? std::string() : RandomCode(rng), folder && rng() % 2 == 0}));
            if (folder) path.push_back(r);
        }
    }
    std::string dir_;
};

void BM_OpenPurgeFillTree(benchmark::State& state) {
    const std::string path = GeneratedLibrary::Get().MainPath();
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    LibraryDatabase library(store, tree, prompts);
    library.SetLibraryPath(path);
    std::mt19937 rng(1);
    for (auto _ : state) {
        // 100 records to purge in each round, appended and marked beforehand so the size stays the same.
        state.PauseTiming();
        store.OpenDatabase(path);
        {
            RecordStore::Batch batch(store);
            for (int i = 0; i < 100; ++i) {
                bench::Require(store.AppendRecord({RandomName(rng), 0, KindCode, RandomCode(rng)}));
                bench::Require(store.MarkDeleted());
            }
        }
        store.CloseDatabase();
        state.ResumeTiming();

        benchmark::DoNotOptimize(library.OpenLibrary());

        state.PauseTiming();
        store.CloseDatabase();
        state.ResumeTiming();
    }
    state.counters["items"] = tree.ItemCount();
}
BENCHMARK(BM_OpenPurgeFillTree)->Unit(benchmark::kMillisecond);

void BM_AppendTenThousandInOneBatch(benchmark::State& state) {
    const std::string path = GeneratedLibrary::Get().CopyTo("append");
    RecordStore store;
    store.OpenDatabase(path);
    std::mt19937 rng(2);
    std::vector<std::vector<FieldValue>> rows;
    for (int i = 0; i < 10000; ++i) rows.push_back({RandomName(rng), 0, KindCode, RandomCode(rng)});
    for (auto _ : state) {
        RecordStore::Batch batch(store);
        for (const auto& row : rows) bench::Require(store.AppendRecord(row));
    }
    state.counters["records"] = store.RecordCount();
}
BENCHMARK(BM_AppendTenThousandInOneBatch)->Unit(benchmark::kMillisecond);

void BM_SaveTreeParents(benchmark::State& state) {
    const std::string path = GeneratedLibrary::Get().CopyTo("save");
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    LibraryDatabase library(store, tree, prompts);
    library.SetLibraryPath(path);
    library.OpenLibrary();
    for (auto _ : state) benchmark::DoNotOptimize(library.SaveTreeParents());
    state.counters["items"] = tree.ItemCount();
}
BENCHMARK(BM_SaveTreeParents)->Unit(benchmark::kMillisecond);

// What a new node costs the tree: added as the last child of an early folder, so nearly every index shifts.
void BM_AddLastChildToBigTree(benchmark::State& state) {
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    LibraryDatabase library(store, tree, prompts);
    library.SetLibraryPath(GeneratedLibrary::Get().MainPath());
    library.OpenLibrary();
    store.CloseDatabase();
    for (auto _ : state) {
        int index = tree.AddLastChild(1, {"new", KindCode, 0});
        state.PauseTiming();
        tree.Remove(index);
        state.ResumeTiming();
    }
    state.counters["items"] = tree.ItemCount();
}
BENCHMARK(BM_AddLastChildToBigTree)->Unit(benchmark::kMicrosecond);

// One field written as one commit across both files, as a conversion or a rename stores it: mostly the disk's
// syncs (count them with `strace -f -c -e trace=fsync,fdatasync`).
void BM_OneFieldCommit(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-commit-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    const std::string path = dir + "/Quelmora.edb";
    {
        RecordStore store;
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        RecordStore::Batch batch(store);
        for (int r = 0; r < 100; ++r) bench::Require(store.AppendRecord({"node", 0, KindCode, std::string(200, 'x')}));
    }
    RecordStore store;
    store.OpenDatabase(path);
    int kind = KindCode;
    for (auto _ : state) {
        kind = kind == KindCode ? KindConstant : KindCode;
        store.ReachRecord(50);
        if (!store.WriteField(FieldKind, static_cast<std::int32_t>(kind))) state.SkipWithError("write failed");
    }
    store.CloseDatabase();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_OneFieldCommit)->Iterations(50)->Unit(benchmark::kMillisecond);

// A node's code stored as one commit, as a selection change stores an edit: the checksum of the new code is
// written with it. Arg: the code's size in bytes.
void BM_CodeFieldCommit(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-code-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    const std::string path = dir + "/Quelmora.edb";
    {
        RecordStore store;
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        RecordStore::Batch batch(store);
        for (int r = 0; r < 100; ++r) bench::Require(store.AppendRecord({"node", 0, KindCode, std::string(200, 'x')}));
    }
    RecordStore store;
    store.OpenDatabase(path);
    std::string code(static_cast<std::size_t>(state.range(0)), 'c');
    for (auto _ : state) {
        code[0] = code[0] == 'a' ? 'b' : 'a';
        store.ReachRecord(50);
        if (!store.WriteField(FieldCode, code)) state.SkipWithError("write failed");
    }
    store.CloseDatabase();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_CodeFieldCommit)->Arg(2048)->Arg(1 << 20)->Iterations(50)->Unit(benchmark::kMillisecond);

// What quelmora-cli check does: every name, code and remark of the 100,000-node library against its checksum.
void BM_CheckEveryRecord(benchmark::State& state) {
    RecordStore store;
    store.OpenDatabaseReadOnly(GeneratedLibrary::Get().MainPath());
    std::size_t notIntact = 0;
    for (auto _ : state) notIntact = store.CheckRecords().size();
    if (notIntact != 0) state.SkipWithError("the library is not intact");
    state.counters["records"] = store.RecordCount();
}
BENCHMARK(BM_CheckEveryRecord)->Unit(benchmark::kMillisecond);

// Showing a node: its code and remark read with their checksums and its name checked (Arg 1), against the plain
// reads from before checksums (Arg 0).
void BM_ReadShownNode(benchmark::State& state) {
    RecordStore store;
    store.OpenDatabaseReadOnly(GeneratedLibrary::Get().MainPath());
    int record = 1;
    for (auto _ : state) {
        record = record % NodeCount + 1;
        store.ReachRecord(record);
        if (state.range(0) != 0) {
            std::string code, remark;
            benchmark::DoNotOptimize(store.CheckField(FieldName));
            benchmark::DoNotOptimize(store.ReadCheckedText(FieldCode, code));
            benchmark::DoNotOptimize(store.ReadCheckedText(FieldRemark, remark));
        } else {
            benchmark::DoNotOptimize(store.ReadText(FieldCode));
            benchmark::DoNotOptimize(store.ReadText(FieldRemark));
        }
    }
}
BENCHMARK(BM_ReadShownNode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The first write to a 100,000-node library from before checksums: that commit computes them for every record.
void BM_UpgradeOnFirstWrite(benchmark::State& state) {
    const std::string old = GeneratedLibrary::Get().CopyTo("old");
    {
        sqlite3* db = nullptr;
        sqlite3_open(old.c_str(), &db);
        sqlite3_exec(db,
                     "ALTER TABLE records DROP COLUMN sum1; ALTER TABLE records DROP COLUMN sum4; "
                     "ALTER TABLE records DROP COLUMN sum6; ALTER TABLE records DROP COLUMN sum0; DELETE FROM meta "
                     "WHERE key = 'sums'; VACUUM",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string path;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        path = GeneratedLibrary::Get().CopyFrom(old, "upgrade" + std::to_string(round++));
        RecordStore store;
        store.OpenDatabase(path);
        if (store.KeepsChecksums()) state.SkipWithError("not an old library");
        state.ResumeTiming();

        store.ReachRecord(1);
        if (!store.WriteField(FieldRemark, std::string("first write")) || !store.KeepsChecksums())
            state.SkipWithError("no upgrade");

        state.PauseTiming();
        store.CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ignored);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpgradeOnFirstWrite)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
