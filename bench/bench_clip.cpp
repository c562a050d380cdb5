// The clipboard commands in the desktop program on a library of 100,000 nodes: a batch paste of a 10 MB text
// with 5,000 subroutines, timed from the command to its return (clipboard read and converted, text cut, 5,000
// records appended and committed, the tree, its model and the view told, the parent opened) and then the window's
// pending events; and copying the code of 1,000 clip area entries to the system clipboard.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRequire.h"
#include "WindowBench.h"
#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "clip/ClipboardCommands.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "ui/MainWindow.h"

using namespace quelmora;

namespace {

// 1,000 collapsed folders of 99 code nodes each under the root: 100,000 nodes, every code about 2 KB.
constexpr int Folders = 1000;
constexpr int FolderSize = 100;  // the folder and its 99 nodes
constexpr int Subroutines = 5000;

std::string SubroutineText(int n) {
    std::string text = ".子程序 子程序" + std::to_string(n) + ", 整数型, , 第" + std::to_string(n) + "个\r\n" +
                       ".参数 数值, 整数型\r\n.参数 名称, 文本型, 可空\r\n.局部变量 计数, 整数型\r\n" +
                       ".局部变量 结果, 文本型\r\n\r\n";
    while (text.size() < 2900)  // about 2,000 GBK bytes
        text += "计数 ＝ 计数 ＋ 数值  ' 累加到结果里\r\n结果 ＝ 结果 ＋ 到文本 (计数) ＋ “，”\r\n";
    return text + "返回 (计数)\r\n\r\n";
}

// What the IDE puts on the clipboard for a program set of 5,000 subroutines: about 10 MB once in GBK.
const QString& BatchText() {
    static const QString text = [] {
        std::string utf8 = ".版本 2\r\n.支持库 eAPI\r\n\r\n.程序集 大程序集\r\n.程序集变量 总数, 整数型\r\n\r\n";
        for (int n = 0; n < Subroutines; ++n) utf8 += SubroutineText(n);
        return QString::fromStdString(utf8);
    }();
    return text;
}

class Library {
public:
    Library() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        RecordStore store;
        const std::string path = dir_ + "/Quelmora.edb";
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        const std::string code = Utf8ToGbk(SubroutineText(0));
        RecordStore::Batch batch(store);
        int index = 0;
        for (int f = 0; f < Folders; ++f) {
            bench::Require(
                store.AppendRecord({"folder " + std::to_string(f), 0, static_cast<std::int32_t>(KindFolder)}));
            const int folder = ++index;
            for (int n = 0; n < FolderSize - 1; ++n) {
                bench::Require(store.AppendRecord(
                    {"node " + std::to_string(index + 1), folder, static_cast<std::int32_t>(KindCode), code}));
                ++index;
            }
        }
    }
    ~Library() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string FreshCopy() const {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-run-XXXXXX").string();
        std::string dir = ::mkdtemp(pattern.data());
        for (const char* name : {"/Quelmora.edb", "/Quelmora.edt"}) std::filesystem::copy_file(dir_ + name, dir + name);
        return dir;
    }

private:
    std::string dir_;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

using quelmora::testing::ScriptedPrompts;

class Program {
public:
    Program() : dir_(TheLibrary().FreshCopy()) {
        window_ = std::make_unique<MainWindow>(
            QFile::decodeName(dir_.c_str()), [this](std::string_view code) { return PageFileContent(renderer_, code); },
            &prompts_);
        window_->Start();
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) std::abort();
        if (window_->Shell().Tree().ItemCount() != Folders * FolderSize + 1) std::abort();
    }
    ~Program() {
        window_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    MainWindow& Window() { return *window_; }
    CodeTree& Tree() { return window_->Shell().Tree(); }

private:
    std::string dir_;
    IdePageRenderer renderer_;
    ScriptedPrompts prompts_{ScriptedPrompts::Agreeing()};
    std::unique_ptr<MainWindow> window_;
};

// Times the command, then the window's pending events; the command alone is the counter command_ms.
template <typename F>
void TimeCommand(benchmark::State& state, double& commandMs, F&& command) {
    const auto start = std::chrono::steady_clock::now();
    command();
    const auto commandEnd = std::chrono::steady_clock::now();
    QApplication::processEvents();
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    commandMs += std::chrono::duration<double, std::milli>(commandEnd - start).count();
}

// Into a node in the middle of the tree: the 5,000 new items go into a collapsed folder halfway down, so half of
// the 100,000 items move on, and the folder opens.
void BM_BatchPaste5000SubroutinesInto100000Nodes(benchmark::State& state) {
    double commandMs = 0;
    std::size_t gbkBytes = 0;
    for (auto _ : state) {
        Program program;
        const int folder = (Folders / 2) * FolderSize + 1;
        program.Tree().Select(folder + 1);
        QGuiApplication::clipboard()->setText(BatchText());
        QApplication::processEvents();
        BatchPasteResult made;
        TimeCommand(state, commandMs,
                    [&] { made = program.Window().CopyPaste().BatchPaste(BatchVariant::Subroutine); });
        if (made.count != Subroutines || !program.Tree().IsExpanded(folder)) std::abort();
        program.Window().Shell().Store().GoToRecord(program.Tree().RecordNumber(made.first + made.count - 1));
        gbkBytes = Utf8ToGbk(BatchText().toStdString()).size();
    }
    state.counters["command_ms"] = commandMs / static_cast<double>(state.iterations());
    state.counters["text_MB"] = static_cast<double>(gbkBytes) / 1e6;
}
BENCHMARK(BM_BatchPaste5000SubroutinesInto100000Nodes)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 1,000 entries of nodes of about 2 KB each, all selected: 2 MB of code read and set on the system clipboard.
void BM_CopyCodeOf1000ClipEntries(benchmark::State& state) {
    Program program;
    for (int i = 0; i < 1000; ++i) {
        program.Tree().Select(2 + (i % 10) * FolderSize * 97 + i % 99);
        program.Window().ClipCommands().AddToClipArea();
    }
    program.Tree().Select(1);
    program.Window().Clips().SelectAll();
    QApplication::processEvents();
    double commandMs = 0;
    for (auto _ : state) TimeCommand(state, commandMs, [&] { program.Window().ClipCommands().CopyClipCode(); });
    if (QGuiApplication::clipboard()->text().size() < 1000 * 1000) std::abort();
    state.counters["command_ms"] = commandMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CopyCodeOf1000ClipEntries)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelmora::bench::RunWindowBenchmarks(argc, argv);
}
