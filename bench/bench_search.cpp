// Benchmarks of the search subsystem and of batch-paste cutting.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchRequire.h"
#include "BigLibrary.h"
#include "clip/BatchCut.h"
#include "library/CodeTree.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "search/NodeMatcher.h"
#include "search/RegexMatcher.h"
#include "search/Search.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"

namespace {

using namespace quelmora;

// (a+)+$ over 100,000 "a" and a "b" backtracks exponentially; the engine's limits must end it (0 matches).
void BM_CatastrophicPattern(benchmark::State& state) {
    std::string subject(100000, 'a');
    subject += 'b';
    RegexMatcher matcher;
    matcher.Create("(a+)+$", false, false, false);
    int count = -1;
    for (auto _ : state) {
        count = matcher.Match(subject);
        benchmark::DoNotOptimize(count);
    }
    if (count != 0) state.SkipWithError("the catastrophic pattern found a match");
}
BENCHMARK(BM_CatastrophicPattern)->Unit(benchmark::kMillisecond);

// "(.|\n)*x", "(.|\r\n)*x" (as the search runs it, reading no group) and "[\s\S]*x" over one item of 10 MB of
// code lines whose only "x" is at its end: the ways to match across lines must find that hit.
void BM_AcrossLinesIdiom(benchmark::State& state) {
    const char* const patterns[] = {"(.|\\n)*x", "(.|\\r\\n)*x", "[\\s\\S]*x"};
    const char* const pattern = patterns[state.range(0)];
    const std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
    std::string subject;
    subject.reserve(10u << 20);
    while (subject.size() < (10u << 20)) subject += line;
    subject += "x";
    RegexMatcher matcher;
    matcher.Create(pattern, false, false, false, GroupUse::Unread);
    int count = 0;
    for (auto _ : state) {
        count = matcher.Match(subject);
        benchmark::DoNotOptimize(count);
    }
    if (count != 1) state.SkipWithError("the hit at the end was not found");
    state.SetLabel(pattern);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * subject.size()));
}
BENCHMARK(BM_AcrossLinesIdiom)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A text as copied from the IDE: a header, then `subroutines` subroutines, about 10 MB in all.
std::string IdeText(int subroutines, std::size_t bytes) {
    std::string header = Utf8ToGbk(".版本 2\r\n\r\n.程序集 窗口程序集1\r\n.程序集变量 计数, 整数型\r\n\r\n");
    std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
    std::string text = header;
    std::size_t perSubroutine = bytes / static_cast<std::size_t>(subroutines);
    for (int i = 0; i < subroutines; ++i) {
        std::size_t start = text.size();
        text += Utf8ToGbk(".子程序 子程序" + std::to_string(i) +
                          ", 整数型, 公开\r\n.参数 参数1, 整数型\r\n"
                          ".局部变量 变量, 文本型\r\n\r\n");
        while (text.size() - start < perSubroutine) text += line;
        text += "\r\n";
    }
    return text;
}

void BM_DetectAndCut(benchmark::State& state) {
    const std::string text = IdeText(5000, 10 * 1000 * 1000);
    std::size_t nodes = 0;
    for (auto _ : state) {
        nodes = CutBatch(text, BatchVariant::Subroutine).size();
        benchmark::DoNotOptimize(nodes);
    }
    if (nodes != 5000) state.SkipWithError("wrong number of nodes");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_DetectAndCut)->Unit(benchmark::kMillisecond);

// 100,000 nodes with 200 MB of code in all, in folders of 100 under the root; written once per process into a
// temporary directory, in one batch.
class GeneratedLibrary {
public:
    static GeneratedLibrary& Get() {
        static GeneratedLibrary library;
        return library;
    }
    ~GeneratedLibrary() {
        store.CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    RecordStore store;
    CodeTree tree;
    std::int64_t candidateBytes = 0;  // names and code of every node, as the pass with target 2 sees them

private:
    GeneratedLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        std::string path = dir + "/Quelmora.edb";
        std::vector<FieldDef> fields;
        const FieldType types[] = {FieldType::Text, FieldType::Integer, FieldType::Integer,
                                   FieldType::Memo, FieldType::Boolean, FieldType::Memo};
        for (int f = 1; f <= 6; ++f) fields.push_back({texts::FieldNameText(f), types[f - 1], f == 1 ? NameWidth : 0});
        bench::Require(store.CreateDatabase(path, fields));
        store.OpenDatabase(path);

        const std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
        std::vector<CodeTreeItem> items{CodeTreeItem{tree.Text(0), 0, 0}};
        std::vector<int> parents{NoItem};
        std::vector<bool> expanded{true};
        RecordStore::Batch batch(store);
        int folder = 0;
        for (int r = 1; r <= 100000; ++r) {
            bool isFolder = (r - 1) % 101 == 0;
            std::string name = Utf8ToGbk(isFolder ? "文件夹" : "子程序") + std::to_string(r);
            std::string code = Utf8ToGbk(".子程序 子程序" + std::to_string(r) + ", 整数型\r\n");
            while (code.size() < 2000) code += line;
            int index = static_cast<int>(items.size());
            int parent = isFolder ? 0 : folder;
            if (isFolder) folder = index;
            bench::Require(
                store.AppendRecord({name, parent, isFolder ? KindFolder : KindCommand, code, false, std::string()}));
            items.push_back(CodeTreeItem{name, isFolder ? KindFolder : KindCommand, r});
            parents.push_back(parent);
            expanded.push_back(false);
            candidateBytes += static_cast<std::int64_t>(name.size() + code.size());
        }
        tree.Reset(std::move(items), std::move(parents), std::move(expanded));
    }

    std::string dir;
};

void RunSearchPass(benchmark::State& state, SearchMode mode, const std::string& text) {
    GeneratedLibrary& library = GeneratedLibrary::Get();
    SearchOptions options;
    options.target = SearchTarget::NamesAndCode;
    options.mode = mode;
    options.text = text;
    SearchResult result;
    for (auto _ : state) {
        NodeMatcher matcher(options);  // once per search, as the program does
        result = FindNextHit(library.tree, library.store, matcher, 0);
        benchmark::DoNotOptimize(result);
    }
    if (result.outcome != SearchOutcome::NoHit) state.SkipWithError("the worst case must find nothing");
    state.SetBytesProcessed(state.iterations() * library.candidateBytes);
}

void BM_RunSearchPlain(benchmark::State& state) {
    RunSearchPass(state, SearchMode::Plain, "zqxjv");
}
BENCHMARK(BM_RunSearchPlain)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_RunSearchRegex(benchmark::State& state) {
    RunSearchPass(state, SearchMode::Regex, "zqxjv\\d+");
}
BENCHMARK(BM_RunSearchRegex)->Unit(benchmark::kMillisecond)->MinTime(3);

// 2,000 nodes of ordinary code, about 2 KB each, whose last line holds an "x"; written once per process.
class StarsLibrary {
public:
    static StarsLibrary& Get() {
        static StarsLibrary library;
        return library;
    }
    ~StarsLibrary() {
        store.CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    RecordStore store;
    CodeTree tree;

private:
    StarsLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        std::string path = dir + "/Quelmora.edb";
        std::vector<FieldDef> fields;
        const FieldType types[] = {FieldType::Text, FieldType::Integer, FieldType::Integer,
                                   FieldType::Memo, FieldType::Boolean, FieldType::Memo};
        for (int f = 1; f <= 6; ++f) fields.push_back({texts::FieldNameText(f), types[f - 1], f == 1 ? NameWidth : 0});
        bench::Require(store.CreateDatabase(path, fields));
        store.OpenDatabase(path);
        const std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
        RecordStore::Batch batch(store);
        for (int r = 1; r <= 2000; ++r) {
            std::string name = Utf8ToGbk("子程序") + std::to_string(r);
            std::string code = Utf8ToGbk(".子程序 子程序" + std::to_string(r) + ", 整数型\r\n");
            while (code.size() < 2000) code += line;
            code += Utf8ToGbk("    返回 (x)");
            bench::Require(store.AppendRecord({name, 0, KindCommand, code, false, std::string()}));
            tree.AddLastChild(0, CodeTreeItem{name, KindCommand, r});
        }
    }

    std::string dir;
};

// One exact-match pass over the code of every node (no node is one whole match, so none is a hit). Each
// candidate holds an "x", so the engine must try the pattern at every place of every line before it.
void StarsPass(benchmark::State& state, SearchMode mode, const std::string& text, std::chrono::milliseconds time) {
    StarsLibrary& library = StarsLibrary::Get();
    SearchOptions options;
    options.target = SearchTarget::Code;
    options.mode = mode;
    options.exactMatch = true;
    options.text = text;
    SearchResult result;
    for (auto _ : state) {
        NodeMatcher matcher(options);
        MatchBudget budget(time);
        result = FindNextHit(library.tree, library.store, matcher, 0, budget);
        benchmark::DoNotOptimize(result);
    }
    state.counters["stopped"] = result.outcome == SearchOutcome::Stopped ? 1 : 0;
    state.counters["nothing_found"] = result.outcome == SearchOutcome::NoHit ? 1 : 0;
}

void BM_WildcardOneStar(benchmark::State& state) {
    StarsPass(state, SearchMode::Wildcard, "*x", SearchTimeLimit);
}
BENCHMARK(BM_WildcardOneStar)->Unit(benchmark::kMillisecond);

void BM_WildcardFiveStars(benchmark::State& state) {
    StarsPass(state, SearchMode::Wildcard, "*****x", SearchTimeLimit);
}
BENCHMARK(BM_WildcardFiveStars)->Unit(benchmark::kMillisecond);

// What five stars cost when each is its own ".*": stopped by the search's bound (1 s here instead of 10 s).
void BM_RegexFiveDotStarsBounded(benchmark::State& state) {
    StarsPass(state, SearchMode::Regex, ".*.*.*.*.*x", std::chrono::milliseconds(1000));
}
BENCHMARK(BM_RegexFiveDotStarsBounded)->Unit(benchmark::kMillisecond)->Iterations(1);

// The search's own work without the store: the same kind of candidates held in memory (20 MB).
void SearchCandidates(benchmark::State& state, SearchMode mode, const std::string& text) {
    const std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
    std::vector<std::string> candidates;
    std::int64_t bytes = 0;
    for (int r = 0; r < 10000; ++r) {
        std::string code = Utf8ToGbk("子程序" + std::to_string(r) + ".子程序 子程序, 整数型\r\n");
        while (code.size() < 2000) code += line;
        bytes += static_cast<std::int64_t>(code.size());
        candidates.push_back(std::move(code));
    }
    SearchOptions options;
    options.mode = mode;
    options.text = text;
    NodeMatcher matcher(options);
    MatchBudget budget(std::chrono::milliseconds::max());
    int hits = 0;
    for (auto _ : state) {
        for (const std::string& c : candidates) hits += matcher.Test(c, budget) == NodeVerdict::Hit;
    }
    if (hits != 0) state.SkipWithError("the worst case must find nothing");
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_CandidatesPlain(benchmark::State& state) {
    SearchCandidates(state, SearchMode::Plain, "zqxjv");
}
BENCHMARK(BM_CandidatesPlain)->Unit(benchmark::kMillisecond);

void BM_CandidatesRegex(benchmark::State& state) {
    SearchCandidates(state, SearchMode::Regex, "zqxjv\\d+");
}
BENCHMARK(BM_CandidatesRegex)->Unit(benchmark::kMillisecond);

void BM_CandidatesRegexNoLiteral(benchmark::State& state) {
    SearchCandidates(state, SearchMode::Regex, "[zq][xj]\\d+");  // no run of characters to look for first
}
BENCHMARK(BM_CandidatesRegexNoLiteral)->Unit(benchmark::kMillisecond);

// A library of 100,000 nodes with about 1 GB of code (10 KB in each code node), as a user runs
// "quelmora-cli find DIR --code TEXT" over it: the whole process, with the files in the page cache. The library is
// QUELMORA_BENCH_LIBRARY when set (a copy of a library of that size: the search only reads it), else one written
// into the temporary folder once per process (about a minute).
class CliLibrary {
public:
    static CliLibrary& Get() {
        static CliLibrary library;
        return library;
    }
    ~CliLibrary() {
        std::error_code ignored;
        if (owned) std::filesystem::remove_all(dir, ignored);
    }

    std::string dir;
    bool owned = false;

private:
    CliLibrary() {
        if (const char* given = std::getenv("QUELMORA_BENCH_LIBRARY"); given != nullptr && *given != '\0') {
            dir = given;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        owned = true;
        bench::Require(bench::WriteBigLibrary(dir, {1000, 99, 10 * 1024}));
    }
};

// Reads a file to its end, so that the search after it finds it in the page cache.
void Warm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
    }
}

// Runs the program beside this one with its output thrown away; its exit status.
int RunBeside(const char* program, const std::vector<std::string>& args) {
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / program;
    std::vector<char*> argv;
    std::string file = path.string();
    argv.push_back(file.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execv(file.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0: plain text; 1: a regular expression with an ASCII run; 2: one with a run of Chinese characters; 3: one with
// no run to look for first, where every node is decoded and matched. None has a hit. The texts go in as UTF-8.
void BM_CliFindBig(benchmark::State& state) {
    const char* const patterns[][2] = {
        {"--plain", "xyzzy"}, {"--regex", "xyz+zy\\d"}, {"--regex", "调试输入 \\("}, {"--regex", "[xq][yj]\\d+"}};
    const auto& [mode, text] = patterns[state.range(0)];
    CliLibrary& library = CliLibrary::Get();
    for (const auto& entry : std::filesystem::directory_iterator(library.dir)) Warm(entry.path());
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = RunBeside("quelmora-cli", {"find", library.dir, "--code", "--utf8", mode, text});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 1) state.SkipWithError("quelmora-cli find did not end with no hit");
    }
    state.SetLabel(std::string(mode) + " " + text);
}
BENCHMARK(BM_CliFindBig)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
