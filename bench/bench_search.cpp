// Benchmarks of the search subsystem and of batch-paste cutting.
#include <benchmark/benchmark.h>

#include <string>

#include "clip/BatchCut.h"
#include "search/RegexMatcher.h"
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

// A text as copied from the IDE: a header, then `subroutines` subroutines, about 10 MB in all.
std::string IdeText(int subroutines, std::size_t bytes) {
    std::string header = Utf8ToGbk(".版本 2\r\n\r\n.程序集 窗口程序集1\r\n.程序集变量 计数, 整数型\r\n\r\n");
    std::string line = Utf8ToGbk("    信息框 (“处理第 ” ＋ 到文本 (计数) ＋ “ 项”, 0, , )  ' 注释\r\n");
    std::string text = header;
    std::size_t perSubroutine = bytes / static_cast<std::size_t>(subroutines);
    for (int i = 0; i < subroutines; ++i) {
        std::size_t start = text.size();
        text += Utf8ToGbk(".子程序 子程序" + std::to_string(i) + ", 整数型, 公开\r\n.参数 参数1, 整数型\r\n"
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

}  // namespace

BENCHMARK_MAIN();
