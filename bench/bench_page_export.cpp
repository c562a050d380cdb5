// "导出PDF..." on a node whose page is 10 MB, in the real window: the longest time the user-interface thread is
// held while the page is made, laid out and printed and the PDF written (the window must stay responsive and
// keep showing the progress), and how long the whole export takes.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRequire.h"
#include "WindowBench.h"
#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "ui/MainWindow.h"
#include "ui/PageExport.h"

using namespace quelmora;
using bench::LongestStall;
using bench::Stall;

namespace {

// QUELMORA_BENCH_PAGE_MB=N asks for another size (a busy machine lays 10 MB out for many minutes).
std::size_t PageBytes() {
    const int megabytes = qEnvironmentVariableIntValue("QUELMORA_BENCH_PAGE_MB");
    return static_cast<std::size_t>(megabytes > 0 ? megabytes : 10) * 1024 * 1024;
}

// Ordinary subroutines, enough of them for a page file of PageBytes().
std::string CodeOfBigPage() {
    const std::string& block = bench::SampleSubroutine();
    std::string code = bench::SampleCodeHeader();
    IdePageRenderer renderer;
    while (PageFileContent(renderer, code).size() < PageBytes()) {
        for (int i = 0; i < 1000; ++i) code += block;
    }
    return code;
}

class BigPageLibrary {
public:
    BigPageLibrary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-pdf-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        const std::string path = LibraryPair::InRunDirectory(dir_).main;
        RecordStore store;
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        code_ = CodeOfBigPage();
        bench::Require(store.AppendRecord({"big page", 0, static_cast<std::int32_t>(KindCode), code_}));
        store.CloseDatabase();
    }
    ~BigPageLibrary() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::string& Dir() const { return dir_; }
    std::size_t CodeBytes() const { return code_.size(); }

private:
    std::string dir_;
    std::string code_;
};

void BM_ExportBigPagePdf(benchmark::State& state) {
    static BigPageLibrary library;
    IdePageRenderer renderer;
    auto window =
        std::make_unique<MainWindow>(QFile::decodeName(library.Dir().c_str()),
                                     [&renderer](std::string_view code) { return PageFileContent(renderer, code); });
    window->Start();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::abort();
    window->Shell().Tree().Select(1);
    window->Shell().WaitForPageFile();
    QTest::qWait(3000);  // the text pane has its text, the page pane its page
    const QString pdf = QFile::decodeName((library.Dir() + "/big.pdf").c_str());
    PageExport& exporter = window->PageExporter();
    exporter.SetPathQuestion([pdf](const QString&, const QString&) { return pdf; });
    Stall worst;
    bool ok = true;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QSignalSpy finished(&exporter, &PageExport::PdfFinished);
        const Stall stall = LongestStall([&] {
            if (!exporter.ExportPdf() || !finished.wait(30 * 60 * 1000)) ok = false;
        });
        ok = ok && !finished.isEmpty() && finished.front().at(1).toBool();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        worst.wallMs = std::max(worst.wallMs, stall.wallMs);
        worst.threadCpuMs = std::max(worst.threadCpuMs, stall.threadCpuMs);
    }
    if (!ok) state.SkipWithError("the export failed");
    state.counters["page_MB"] = static_cast<double>(PageBytes()) / (1024.0 * 1024.0);
    state.counters["code_MB"] = static_cast<double>(library.CodeBytes()) / (1024.0 * 1024.0);
    state.counters["pdf_MB"] = static_cast<double>(QFile(pdf).size()) / (1024.0 * 1024.0);
    state.counters["longest_stall_ms"] = worst.wallMs;
    state.counters["longest_ui_cpu_ms"] = worst.threadCpuMs;
    window->close();
}
BENCHMARK(BM_ExportBigPagePdf)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    return quelmora::bench::RunWindowBenchmarks(argc, argv);
}
