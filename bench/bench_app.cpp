// The desktop program with a generated library of 100,000 nodes: start-up to the first shown window, selecting a
// node with 100 KB of code through to the page file written, one keystroke in that text pane through to the page
// file written, and the memory of the process. Then, on nodes of 1 MB (one single line, and ordinary lines): the
// longest time the user-interface thread is held while a selection or a keystroke is handled and the window
// settles afterwards (the page rendered, written and loaded, the text pane laid out and painted).
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BenchRequire.h"
#include "WindowBench.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "ui/CodeTextEdit.h"
#include "ui/MainWindow.h"
#include "ui/PageBrowser.h"

using namespace quelmora;
using bench::LongestStall;
using bench::Stall;

namespace {

constexpr int FolderCount = 1000;
constexpr int NodesPerFolder = 99;  // with the folders: 100,000 nodes
constexpr std::size_t BigCodeBytes = 100 * 1024;

std::string BigCode() {
    const std::string& block = bench::SampleSubroutine();
    std::string code = bench::SampleCodeHeader();
    while (code.size() < BigCodeBytes) code += block;
    return code;
}

// The run directory with its library, made once. Records are written in display order, so each record's 上级 is
// its parent's index. The big node is the first child of the first folder: index 2, record 2.
class Library {
public:
    Library() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        RecordStore store;
        std::vector<FieldDef> fields;
        const FieldType types[] = {FieldType::Text, FieldType::Integer, FieldType::Integer,
                                   FieldType::Memo, FieldType::Boolean, FieldType::Memo};
        for (int f = 1; f <= 6; ++f) fields.push_back({texts::FieldNameText(f), types[f - 1], f == 1 ? NameWidth : 0});
        const std::string path = dir_ + "/Quelmora.edb";
        bench::Require(store.CreateDatabase(path, fields));
        store.OpenDatabase(path);
        const std::string big = BigCode();
        const std::string small = Utf8ToGbk("调试输出 (“你好”)\r\n");
        RecordStore::Batch batch(store);
        int index = 0;
        for (int f = 0; f < FolderCount; ++f) {
            const int folder = ++index;
            bench::Require(store.AppendRecord(
                {"folder " + std::to_string(f), 0, static_cast<std::int32_t>(KindFolder), std::string(), f == 0}));
            for (int n = 0; n < NodesPerFolder; ++n) {
                ++index;
                bench::Require(
                    store.AppendRecord({"node " + std::to_string(index), folder, static_cast<std::int32_t>(KindCode),
                                        f == 0 && n == 0 ? big : small}));
            }
        }
    }
    ~Library() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

constexpr int BigNode = 2;
constexpr int SmallNode = 3;

std::unique_ptr<MainWindow> OpenWindow(IdePageRenderer& renderer) {
    auto window =
        std::make_unique<MainWindow>(QFile::decodeName(TheLibrary().Dir().c_str()),
                                     [&renderer](std::string_view code) { return PageFileContent(renderer, code); });
    window->Start();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
    return window;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void BM_StartupToShownWindow(benchmark::State& state) {
    TheLibrary();
    IdePageRenderer renderer;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto window = OpenWindow(renderer);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        state.counters["items"] = window->Shell().Tree().ItemCount();
        state.counters["VmRSS_MB"] = static_cast<double>(ResidentKilobytes()) / 1024.0;
        window.reset();  // without the shutdown: the library stays as generated
    }
}
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SelectBigNodeToPageFile(benchmark::State& state) {
    IdePageRenderer renderer;
    auto window = OpenWindow(renderer);
    CodeTree& tree = window->Shell().Tree();
    for (auto _ : state) {
        state.PauseTiming();
        tree.Select(SmallNode);
        state.ResumeTiming();
        tree.Select(BigNode);
        window->Shell().WaitForPageFile();  // the page is rendered and written apart from the window's thread
    }
    state.counters["code_bytes"] = static_cast<double>(window->TextPaneWidget()->Text().size());
}
BENCHMARK(BM_SelectBigNodeToPageFile)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToPageFile(benchmark::State& state) {
    IdePageRenderer renderer;
    auto window = OpenWindow(renderer);
    window->Shell().Tree().Select(BigNode);
    CodeTextEdit* pane = window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    for (auto _ : state) QTest::keyClick(pane, Qt::Key_A);  // returns once the page file is written
    state.counters["VmRSS_MB"] = static_cast<double>(ResidentKilobytes()) / 1024.0;
}
BENCHMARK(BM_KeystrokeToPageFile)->Unit(benchmark::kMillisecond);

// A run directory with three nodes: a small one, one whose code is a single line of 1 MB, and 1 MB of ordinary
// lines.
class LongCodeLibrary {
public:
    static constexpr int SmallNode = 1;
    static constexpr int OneLineNode = 2;
    static constexpr int ManyLinesNode = 3;
    static constexpr std::size_t CodeBytes = 1024 * 1024;

    LongCodeLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-long-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        const std::string path = LibraryPair::InRunDirectory(dir_).main;
        RecordStore store;
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        // A byte-set constant written out on one line, the way long lines come from the IDE.
        std::string line = Utf8ToGbk("数据 ＝ 到字节集 (“");
        const std::string piece = Utf8ToGbk("字节12, 34, abc; ");
        while (line.size() < CodeBytes) line += piece;
        line += Utf8ToGbk("”)");
        std::string lines;
        const std::string code = BigCode();
        while (lines.size() < CodeBytes) lines += code;
        bench::Require(
            store.AppendRecord({"small", 0, static_cast<std::int32_t>(KindCode), Utf8ToGbk("调试输出 (“你好”)\r\n")}));
        bench::Require(store.AppendRecord({"one line", 0, static_cast<std::int32_t>(KindCode), line}));
        bench::Require(store.AppendRecord({"many lines", 0, static_cast<std::int32_t>(KindCode), lines}));
        store.CloseDatabase();
    }
    ~LongCodeLibrary() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

LongCodeLibrary& TheLongCodeLibrary() {
    static LongCodeLibrary library;
    return library;
}

std::unique_ptr<MainWindow> OpenLongCodeWindow(IdePageRenderer& renderer, int tab) {
    auto window =
        std::make_unique<MainWindow>(QFile::decodeName(TheLongCodeLibrary().Dir().c_str()),
                                     [&renderer](std::string_view code) { return PageFileContent(renderer, code); });
    window->Start();
    window->resize(900, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
    window->Tabs()->setCurrentIndex(tab);
    window->Shell().Tree().Select(LongCodeLibrary::SmallNode);
    QTest::qWait(1500);  // the page view started and the first page loaded
    return window;
}

// Arguments: the node (2 one line, 3 ordinary lines) and the current tab (0 text pane, 1 page pane).
void BM_SelectLongCodeStall(benchmark::State& state) {
    const int node = static_cast<int>(state.range(0));
    IdePageRenderer renderer;
    auto window = OpenLongCodeWindow(renderer, static_cast<int>(state.range(1)));
    CodeTree& tree = window->Shell().Tree();
    Stall worst;
    for (auto _ : state) {
        state.PauseTiming();
        tree.Select(LongCodeLibrary::SmallNode);
        QTest::qWait(500);
        state.ResumeTiming();
        const Stall stall = LongestStall([&] { tree.Select(node); }, 3000);
        state.SetIterationTime(stall.wallMs / 1000.0);
        worst.wallMs = std::max(worst.wallMs, stall.wallMs);
        worst.threadCpuMs = std::max(worst.threadCpuMs, stall.threadCpuMs);
    }
    state.counters["longest_stall_ms"] = worst.wallMs;
    state.counters["longest_ui_cpu_ms"] = worst.threadCpuMs;
}
BENCHMARK(BM_SelectLongCodeStall)
    ->ArgsProduct({{LongCodeLibrary::OneLineNode, LongCodeLibrary::ManyLinesNode}, {0, 1}})
    ->ArgNames({"node", "tab"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Selecting a node of 1 MB (2 one line, 3 ordinary lines) with the page tab current, from a small node whose
// page is shown: to the page file written (page_file_ms), and to the page pane's load of that page finished
// (iteration time, page_shown_ms).
void BM_SelectLongCodeToPage(benchmark::State& state) {
    const int node = static_cast<int>(state.range(0));
    IdePageRenderer renderer;
    auto window = OpenLongCodeWindow(renderer, 1);
    CodeTree& tree = window->Shell().Tree();
    PageBrowser* browser = window->PagePaneWidget();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(window->Shell().PageFilePath().c_str()));
    bool loaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, browser,
                     [&](bool ok) { loaded = loaded || (ok && browser->url() == target); });
    std::vector<double> fileMs;
    std::vector<double> shownMs;
    for (auto _ : state) {
        if (tree.Selected() != LongCodeLibrary::SmallNode) {
            loaded = false;
            tree.Select(LongCodeLibrary::SmallNode);
            if (!QTest::qWaitFor([&] { return loaded && !browser->HasPendingLoad(); }, 20000)) std::abort();
        }
        QTest::qWait(300);
        loaded = false;
        const auto start = std::chrono::steady_clock::now();
        tree.Select(node);
        window->Shell().WaitForPageFile();
        const auto written = std::chrono::steady_clock::now();
        if (!QTest::qWaitFor([&] { return loaded; }, 20000)) std::abort();
        const auto shown = std::chrono::steady_clock::now();
        fileMs.push_back(std::chrono::duration<double, std::milli>(written - start).count());
        shownMs.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        state.SetIterationTime(shownMs.back() / 1000.0);
    }
    std::sort(fileMs.begin(), fileMs.end());
    std::sort(shownMs.begin(), shownMs.end());
    state.counters["page_file_ms"] = fileMs[fileMs.size() / 2];
    state.counters["page_shown_ms"] = shownMs[shownMs.size() / 2];
    state.counters["page_shown_max_ms"] = shownMs.back();
}
BENCHMARK(BM_SelectLongCodeToPage)
    ->Arg(LongCodeLibrary::OneLineNode)
    ->Arg(LongCodeLibrary::ManyLinesNode)
    ->ArgName("node")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A keystroke in the middle of the node's code (inside the single line for node 2).
void BM_KeystrokeInLongCodeStall(benchmark::State& state) {
    const int node = static_cast<int>(state.range(0));
    IdePageRenderer renderer;
    auto window = OpenLongCodeWindow(renderer, static_cast<int>(state.range(1)));
    window->Shell().Tree().Select(node);
    QTest::qWait(3000);
    CodeTextEdit* pane = window->TextPaneWidget();
    if (pane->IsLoading()) std::abort();
    QTextCursor cursor = pane->textCursor();
    cursor.setPosition(pane->document()->characterCount() / 2);
    pane->setTextCursor(cursor);
    Stall worst;
    for (auto _ : state) {
        // Settling includes the page rendered after the keys rest and the code stored 2 s after the last key.
        const Stall stall = LongestStall([&] { QTest::keyClick(pane, Qt::Key_A); }, 3000);
        state.SetIterationTime(stall.wallMs / 1000.0);
        worst.wallMs = std::max(worst.wallMs, stall.wallMs);
        worst.threadCpuMs = std::max(worst.threadCpuMs, stall.threadCpuMs);
    }
    state.counters["longest_stall_ms"] = worst.wallMs;
    state.counters["longest_ui_cpu_ms"] = worst.threadCpuMs;
}
BENCHMARK(BM_KeystrokeInLongCodeStall)
    ->ArgsProduct({{LongCodeLibrary::OneLineNode, LongCodeLibrary::ManyLinesNode}, {0, 1}})
    ->ArgNames({"node", "tab"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelmora::bench::RunWindowBenchmarks(argc, argv);
}
