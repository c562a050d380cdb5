// Throughput of the page renderer (Convert + BuildPage) on generated code of realistic shape, beside one plain
// pass that only splits the same bytes into lines.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "render/IdePageRenderer.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace {

using quelmora::Utf8ToGbk;

// One subroutine of everyday shape, with the declarations that tend to come along with it. "#" stands for the
// block number, so names and literals differ from block to block.
constexpr std::string_view BlockTemplate =
    ".子程序 处理数据#, 整数型, 公开, 处理第#批数据并返回结果\r\n"
    ".参数 数据, 文本型, 参考, 要处理的数据\r\n"
    ".参数 选项, 整数型, 可空\r\n"
    ".参数 列表, 字节集, 参考 数组, 输入列表\r\n"
    ".局部变量 计数, 整数型\r\n"
    ".局部变量 结果, 文本型, 静态, , 保存结果\r\n"
    ".局部变量 缓存, 字节集, , \"10\"\r\n"
    "\r\n"
    "' 第#段：先检查参数\r\n"
    ".如果真 (是否为空 (选项))\r\n"
    "    选项 ＝ #\r\n"
    ".如果真结束\r\n"
    "结果 ＝ “开始处理#：” ＋ 数据  ' 记录开始\r\n"
    ".计次循环首 (选项, 计数)\r\n"
    "    .如果 (取文本长度 (数据) ＞ 计数 且 数据 ≠ “”)\r\n"
    "        结果 ＝ 结果 ＋ 取文本中间 (数据, 计数, 1) ＋ “,”\r\n"
    "    .否则\r\n"
    "        跳出循环 ()\r\n"
    "    .如果结束\r\n"
    "\r\n"
    ".计次循环尾 ()\r\n"
    ".判断开始 (选项 ＝ 1)\r\n"
    "    信息框 (“选项一<#>”, 0, “提示”)\r\n"
    ".判断 (选项 ＝ 2)\r\n"
    "    输出调试文本 (“选项二 & 其他”)  ' 调试\r\n"
    ".默认\r\n"
    "\r\n"
    ".判断结束\r\n"
    "返回 (取文本长度 (结果))\r\n"
    "\r\n"
    ".数据类型 记录#, 公开, 一条记录\r\n"
    "    .成员 编号, 整数型, , , 唯一编号\r\n"
    "    .成员 名称, 文本型, 传址, \"2\", 显示名称\r\n"
    ".常量 最大数量#, \"1000\", 公开, 上限\r\n"
    ".DLL命令 取窗口文本#, 整数型, \"user32.dll\", \"GetWindowTextA\", 公开, 取窗口标题\r\n"
    "    .参数 窗口句柄, 整数型\r\n"
    "    .参数 缓冲区, 文本型, 传址\r\n"
    "    .参数 长度, 整数型, , 缓冲区长度\r\n"
    ".支持库 iext\r\n"
    "\r\n";

std::string GenerateCode(std::size_t bytes) {
    const std::string block = Utf8ToGbk(BlockTemplate);
    std::string code = Utf8ToGbk(
        ".版本 2\r\n.支持库 krnln\r\n\r\n.程序集 窗口程序集1, , , 主程序集\r\n"
        ".程序集变量 总数, 整数型, , , 全部数量\r\n\r\n");
    code.reserve(bytes + block.size() * 2);
    for (int n = 1; code.size() < bytes; ++n) {
        code += quelmora::ReplaceText(block, "#", std::to_string(n));
    }
    return code;
}

const std::string& Code(std::size_t megabytes) {
    static const std::string one = GenerateCode(1 << 20);
    static const std::string ten = GenerateCode(10 << 20);
    return megabytes == 1 ? one : ten;
}

// Convert + BuildPage with one renderer for the life of the program, as the page pane uses it. The first render
// maps and touches the renderer's buffers (a page fault per 4 KB, which on this machine costs more than rendering
// the page); it happens once, before timing, as it does at the first keystroke.
void BM_RenderPage(benchmark::State& state) {
    const std::string& code = Code(static_cast<std::size_t>(state.range(0)));
    static quelmora::IdePageRenderer renderer;
    renderer.Convert(code);
    std::size_t pageBytes = renderer.BuildPage().size();
    for (auto _ : state) {
        renderer.Convert(code);
        const std::string& page = renderer.BuildPage();
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
    state.counters["page_MB"] = static_cast<double>(pageBytes) / (1 << 20);
}
BENCHMARK(BM_RenderPage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);

// A renderer made for each page: every buffer is mapped and touched anew, so this shows the cost of memory that
// is new to the process beside the rendering itself.
void BM_RenderPageFreshRenderer(benchmark::State& state) {
    const std::string& code = Code(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        quelmora::IdePageRenderer renderer;
        renderer.Convert(code);
        benchmark::DoNotOptimize(renderer.BuildPage().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
}
BENCHMARK(BM_RenderPageFreshRenderer)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The same code in the exported text form: global variables in lines of their own, and inside each subroutine
// every line indented by four blanks, its parameter and local variable lines included. The DLL command is left
// out, since the parameters after it would be its own.
std::string GenerateExportedCode(std::size_t bytes) {
    std::string block;
    bool inSubroutine = false;
    for (std::string_view line : quelmora::SplitText(BlockTemplate, "\r\n")) {
        if (line.starts_with(".DLL") || (!inSubroutine && line.starts_with("    .参数"))) continue;
        if (line.starts_with(".子程序 ")) inSubroutine = true;
        if (line.starts_with(".数据类型 ")) inSubroutine = false;
        block += inSubroutine && !line.empty() && !line.starts_with(".子程序 ") ? "    " : "";
        block += line;
        block += "\r\n";
    }
    block = Utf8ToGbk(block);
    std::string code = Utf8ToGbk(
        ".版本 2\r\n.支持库 krnln\r\n\r\n.程序集 模块1\r\n\r\n.全局变量 总数, 整数型, 公开, , 全部数量\r\n"
        ".全局变量 名单, 文本型, , \"10\"\r\n\r\n");
    code.reserve(bytes + block.size() * 2);
    for (int n = 1; code.size() < bytes; ++n) {
        code += quelmora::ReplaceText(block, "#", std::to_string(n));
    }
    return code;
}

void BM_RenderExportedForm(benchmark::State& state) {
    static const std::string code = GenerateExportedCode(1 << 20);
    static quelmora::IdePageRenderer renderer;
    renderer.Convert(code);
    if (renderer.fatal) state.SkipWithError("the exported form stopped the page");
    std::size_t pageBytes = renderer.BuildPage().size();
    for (auto _ : state) {
        renderer.Convert(code);
        const std::string& page = renderer.BuildPage();
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
    state.counters["page_MB"] = static_cast<double>(pageBytes) / (1 << 20);
}
BENCHMARK(BM_RenderExportedForm)->Unit(benchmark::kMillisecond)->MinTime(2);

// The plain pass: the same line split the renderer does first, and nothing else.
void BM_SplitLines(benchmark::State& state) {
    const std::string& code = Code(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::string_view> lines = quelmora::SplitText(code, "\r\n");
        benchmark::DoNotOptimize(lines.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * code.size()));
}
BENCHMARK(BM_SplitLines)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
