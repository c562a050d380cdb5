// Find all ("全部(&A)") over 100,000 nodes with 200 MB of code, to the whole list: headless, stepping FindAll in
// the window's slices, and in the desktop program from the press of the button to the last row in the list, with
// the longest time the window's event loop was held up meanwhile (a 1 ms timer that notes its gaps; on a busy
// machine much of a gap is other processes' turn, so the most processor time the window's thread spent in one gap
// is shown too: the program's own share of a stall).
// Each is run for a text found nowhere (every node read and searched, no list) and for one in every code node
// (99,000 rows). The library lives in the temporary folder (TMPDIR=/dev/shm keeps the disk out of it).
// QUELMORA_BENCH_NODES=N (above 100,000) makes a library of N nodes with a short subroutine in each instead, for
// the list of a million rows.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BigLibrary.h"
#include "WindowBench.h"
#include "app/FindCommands.h"
#include "library/CodeTree.h"
#include "library/LibraryDatabase.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "search/FindAll.h"
#include "ui/FindWindow.h"
#include "ui/MainWindow.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;

namespace {

// The library's folders of 99 code nodes each, and the code's size in each.
int FolderCount() {
    const char* nodes = std::getenv("QUELMORA_BENCH_NODES");
    const long n = nodes != nullptr ? std::atol(nodes) : 0;
    return n > 100000 ? static_cast<int>(n / 100) : 1000;
}
const int Folders = FolderCount();
const int CodeNodes = Folders * 99;

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class Library {
public:
    static Library& Get() {
        static Library library;
        return library;
    }
    ~Library() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    double megabytes = 0;

private:
    Library() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        if (!bench::WriteBigLibrary(dir, {Folders, 99, Folders > 1000 ? std::size_t{0} : std::size_t{2048}}))
            std::abort();
        megabytes = static_cast<double>(std::filesystem::file_size(dir + "/Quelmora.edt")) / (1 << 20);
    }
};

// Arg 0: a text found nowhere; 1: plain text in every code node; 2: a regular expression in every code node.
SearchOptions Options(int which) {
    SearchOptions o;
    o.target = SearchTarget::NamesAndCode;
    o.mode = which == 2 ? SearchMode::Regex : SearchMode::Plain;
    o.text = which == 0 ? "zqxjv" : which == 1 ? Utf8ToGbk("调试输出") : Utf8ToGbk("调试输出\\s*\\(");
    return o;
}

int ExpectedHits(int which) {
    return which == 0 ? 0 : CodeNodes;
}

void BM_FindAllHeadless(benchmark::State& state) {
    Library& library = Library::Get();
    RecordStore store;
    if (!store.OpenDatabaseReadOnly(library.dir + "/Quelmora.edb")) std::abort();
    CodeTree tree;
    FillTreeWithoutPurge(store, tree);
    const SearchOptions options = Options(static_cast<int>(state.range(0)));
    double longest = 0;
    std::size_t hits = 0;
    int slices = 0;
    for (auto _ : state) {
        FindAll all(tree, store, options);
        slices = 0;
        while (all.Running()) {
            const auto start = std::chrono::steady_clock::now();
            all.Step(std::chrono::milliseconds(FindWindow::FindAllSliceMs));
            longest = std::max(
                longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ++slices;
        }
        hits = all.Hits().size();
        if (all.State() != FindAllState::Finished) state.SkipWithError("find all did not finish");
    }
    if (hits != static_cast<std::size_t>(ExpectedHits(static_cast<int>(state.range(0))))) {
        state.SkipWithError("wrong number of hits");
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["slices"] = slices;
    state.counters["longest_slice_ms"] = longest;
    state.counters["code_MB"] = library.megabytes;
}
BENCHMARK(BM_FindAllHeadless)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindAllInWindow(benchmark::State& state) {
    Library& library = Library::Get();
    IdePageRenderer renderer;
    ScriptedPrompts prompts{ScriptedPrompts::Agreeing()};
    auto window = std::make_unique<MainWindow>(
        QFile::decodeName(library.dir.c_str()),
        [&renderer](std::string_view code) { return PageFileContent(renderer, code); }, &prompts);
    window->Start();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
    window->Find().Options() = Options(static_cast<int>(state.range(0)));
    window->Router().Run(Command::OpenFind);
    FindWindow* find = window->FindWindows().Window();
    if (find == nullptr || !QTest::qWaitForWindowExposed(find)) std::abort();
    QPushButton* button = find->findChild<QPushButton*>(QString::fromUtf8("按钮全部"));

    double longestStall = 0;
    double longestGapCpu = 0;  // the most processor time the window's thread spent in one gap
    int rows = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(find, &FindWindow::FindAllEnded, &loop, &QEventLoop::quit);
        QElapsedTimer sinceProbe;
        double cpuAtProbe = 0;
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const double gap = static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6;
            const double cpu = ThreadCpuMs();
            longestStall = std::max(longestStall, gap);
            longestGapCpu = std::max(longestGapCpu, cpu - cpuAtProbe);
            cpuAtProbe = cpu;
            sinceProbe.restart();
        });
        const auto start = std::chrono::steady_clock::now();
        button->click();
        sinceProbe.start();
        cpuAtProbe = ThreadCpuMs();
        probe.start();
        loop.exec();
        QApplication::processEvents();  // the last rows drawn
        const auto end = std::chrono::steady_clock::now();
        probe.stop();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        rows = find->FoundView()->model()->rowCount();
    }
    if (rows != ExpectedHits(static_cast<int>(state.range(0)))) state.SkipWithError("wrong number of rows");
    state.counters["rows"] = rows;
    state.counters["longest_stall_ms"] = longestStall;
    state.counters["longest_gap_cpu_ms"] = longestGapCpu;
    window.reset();  // without the shutdown: the library stays as written
}
BENCHMARK(BM_FindAllInWindow)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWindowBenchmarks(argc, argv);
}
