// The node commands and navigation in the desktop program on a library of 100,000 nodes (QUELMORA_BENCH_NODES=N
// for another size, from 100,000 up, made with more small folders): creating a node,
// converting one, deleting a folder of 10,000 descendants, taking the deletion back and moving such a folder, each
// timed from the command to its return (the store committed, the tree model and the view told, the selection
// handling done), with the window's pending events processed too; and every navigation command, through the
// selection handling and headless on its own.
// The libraries live in the temporary folder: TMPDIR=/dev/shm shows the program's own time without the disk's
// syncs, which on a busy disk are most of every commit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRequire.h"
#include "WindowBench.h"
#include "app/SettingsFile.h"
#include "interaction/SettingsKeys.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryTexts.h"
#include "library/Navigation.h"
#include "library/NodeCommands.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "ui/CodeTreeModel.h"
#include "ui/MainWindow.h"

using namespace quelmora;
using quelmora::testing::ScriptedPrompts;

namespace {

// Five big folders first, each with 100 folders of 99 code nodes (10,000 descendants), expanded; then 499
// collapsed folders of 99 nodes; then 95 code nodes under the root: 100,000 nodes. Records are written in
// display order, so each record's 上级 is its parent's index. QUELMORA_BENCH_NODES=N makes (N - 50,100) / 100
// small folders instead: 9,499 for 1,000,000 nodes.
constexpr int BigFolders = 5;
constexpr int BigFolderSize = 10001;  // the folder and its 10,000 descendants
constexpr int TopLevelNodes = 95;

int SmallFolderCount() {
    const char* nodes = std::getenv("QUELMORA_BENCH_NODES");
    const long n = nodes != nullptr ? std::atol(nodes) : 0;
    return n > 100000 ? static_cast<int>((n - BigFolders * BigFolderSize - TopLevelNodes) / 100) : 499;
}
const int SmallFolders = SmallFolderCount();

class Library {
public:
    Library() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        Write(dir_);
    }
    ~Library() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A fresh copy of the library in a run directory of its own, for benchmarks that change it.
    std::string FreshCopy() const {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-run-XXXXXX").string();
        std::string dir = ::mkdtemp(pattern.data());
        for (const char* name : {"/Quelmora.edb", "/Quelmora.edt"}) std::filesystem::copy_file(dir_ + name, dir + name);
        return dir;
    }

private:
    static void Write(const std::string& dir) {
        RecordStore store;
        const std::string path = dir + "/Quelmora.edb";
        bench::Require(store.CreateDatabase(path, NodeRecordFields()));
        store.OpenDatabase(path);
        const std::string code = Utf8ToGbk("调试输出 (“你好”)\r\n");
        RecordStore::Batch batch(store);
        int index = 0;
        auto add = [&](const std::string& name, int parent, int kind, bool expanded) {
            bench::Require(store.AppendRecord(
                {name, parent, static_cast<std::int32_t>(kind), kind == KindFolder ? std::string() : code, expanded}));
            return ++index;
        };
        for (int b = 0; b < BigFolders; ++b) {
            const int big = add("big " + std::to_string(b), 0, KindFolder, true);
            for (int f = 0; f < 100; ++f) {
                const int folder = add("folder " + std::to_string(f), big, KindFolder, false);
                for (int n = 0; n < 99; ++n) add("node " + std::to_string(index + 1), folder, KindCode, false);
            }
        }
        for (int f = 0; f < SmallFolders; ++f) {
            const int folder = add("small " + std::to_string(f), 0, KindFolder, false);
            for (int n = 0; n < 99; ++n) add("node " + std::to_string(index + 1), folder, KindCode, false);
        }
        for (int n = 0; n < TopLevelNodes; ++n) add("top " + std::to_string(n), 0, KindCode, false);
    }

    std::string dir_;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// The program on a fresh copy of the library, shown offscreen.
class Program {
public:
    Program() : dir_(TheLibrary().FreshCopy()) {
        window_ = std::make_unique<MainWindow>(
            QFile::decodeName(dir_.c_str()), [this](std::string_view code) { return PageFileContent(renderer_, code); },
            &prompts_);
        window_->Start();
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get())) std::abort();
    }
    ~Program() {
        window_.reset();  // without the shutdown
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    MainWindow& Window() { return *window_; }
    CodeTree& Tree() { return window_->Shell().Tree(); }
    NodeCommands& Commands() { return window_->Shell().Commands(); }
    Navigation& Navigator() { return *window_->Shell().Navigator(); }

    // Closes a label editor the command opened, as Escape would.
    void CloseLabelEditor(int index) {
        QWidget* editor = window_->Tree()->indexWidget(window_->TreeModel()->ModelIndex(index));
        if (editor != nullptr) QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }

private:
    std::string dir_;
    IdePageRenderer renderer_;
    ScriptedPrompts prompts_{ScriptedPrompts::Agreeing()};
    std::unique_ptr<MainWindow> window_;
};

const int FirstTopLevelNode = BigFolders * BigFolderSize + SmallFolders * 100 + 1;
constexpr int NodeInSmallFolder = BigFolders * BigFolderSize + 2;

// Times the command and then the window's pending events (the view's relayout and repaint) as one iteration;
// the command alone is reported as the counter command_ms (its mean) and command_max_ms.
class CommandTimer {
public:
    explicit CommandTimer(benchmark::State& state) : state_(state) {}
    ~CommandTimer() {
        if (count_ == 0) return;
        state_.counters["command_ms"] = total_ / count_;
        state_.counters["command_max_ms"] = max_;
    }
    template <typename F>
    void Time(F&& command) {
        const auto start = std::chrono::steady_clock::now();
        command();
        const auto commandEnd = std::chrono::steady_clock::now();
        QApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state_.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const double ms = std::chrono::duration<double, std::milli>(commandEnd - start).count();
        total_ += ms;
        max_ = std::max(max_, ms);
        ++count_;
    }

private:
    benchmark::State& state_;
    double total_ = 0;
    double max_ = 0;
    int count_ = 0;
};

// Under the root: the new node is selected, so the text pane is written back and the new node shown.
void BM_CreateNodeUnderRoot(benchmark::State& state) {
    Program program;
    CommandTimer timer(state);
    for (auto _ : state) {
        program.Tree().Select(FirstTopLevelNode);
        QApplication::processEvents();
        int index = NoItem;
        timer.Time([&] { index = program.Commands().CreateNode(KindCode); });
        program.CloseLabelEditor(index);
    }
    state.counters["items"] = program.Tree().ItemCount();
}
BENCHMARK(BM_CreateNodeUnderRoot)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// In a collapsed folder: the folder is expanded and stored so, and the selection stays.
void BM_CreateNodeInCollapsedFolder(benchmark::State& state) {
    Program program;
    CommandTimer timer(state);
    int done = 0;
    for (auto _ : state) {
        // The next small folder, moved on by the node added to each folder before it.
        const int folder = BigFolders * BigFolderSize + 1 + done * 101;
        if (program.Tree().IsExpanded(folder) || program.Tree().SubtreeSize(folder) != 100) std::abort();
        program.Tree().Select(folder + 1);
        QApplication::processEvents();
        int index = NoItem;
        timer.Time([&] { index = program.Commands().CreateNode(KindCommand); });
        program.CloseLabelEditor(index);
        ++done;
    }
}
BENCHMARK(BM_CreateNodeInCollapsedFolder)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Back and forth between two kinds: the record, the icon, and the node deselected and shown again.
void BM_ConvertNode(benchmark::State& state) {
    Program program;
    program.Tree().Select(NodeInSmallFolder);
    QApplication::processEvents();
    int kind = KindConstant;
    CommandTimer timer(state);
    for (auto _ : state) {
        timer.Time([&] { program.Commands().ConvertNode(kind); });
        kind = kind == KindConstant ? KindCode : KindConstant;
    }
}
BENCHMARK(BM_ConvertNode)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The first big folder each time, with its 10,000 descendants: marks in one commit, items gone from the view.
void BM_DeleteFolderOf10000(benchmark::State& state) {
    Program program;
    CommandTimer timer(state);
    for (auto _ : state) {
        program.Tree().Select(1);
        QApplication::processEvents();
        if (program.Tree().SubtreeSize(1) != BigFolderSize) std::abort();
        timer.Time([&] { program.Commands().DeleteNode(); });
    }
    state.counters["items"] = program.Tree().ItemCount();
}
BENCHMARK(BM_DeleteFolderOf10000)->UseManualTime()->Iterations(BigFolders - 1)->Unit(benchmark::kMillisecond);

// The first big folder deleted, then taken back with Ctrl + Z: 10,001 records unmarked and the folder's 上级 written
// in one commit, the subtree put back into the tree and the view as one row, its expanded folders expanded again,
// and the folder selected and shown. Only the undo is timed.
void BM_UndoDeleteFolderOf10000(benchmark::State& state) {
    Program program;
    CommandTimer timer(state);
    for (auto _ : state) {
        program.Tree().Select(1);
        QApplication::processEvents();
        if (!program.Commands().DeleteNode()) std::abort();
        QApplication::processEvents();
        int index = NoItem;
        timer.Time([&] { index = program.Commands().UndoDeletion(); });
        if (index != 1 || program.Tree().SubtreeSize(1) != BigFolderSize || !program.Tree().IsExpanded(1)) std::abort();
    }
    state.counters["items"] = program.Tree().ItemCount();
}
BENCHMARK(BM_UndoDeleteFolderOf10000)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// A big folder with its 10,000 descendants moved with Shift + ↓ past the next folder (the two records swap) or,
// in turn, to the end of the root's children and back to the first place, which gives the folder and every
// other child of the root (about 600 records) new numbers. The view is told of one move each time.
void BM_MoveFolderOf10000(benchmark::State& state) {
    Program program;
    const bool far = state.range(0) == 1;
    state.SetLabel(far ? "to the end and back to the top" : "Shift+Down past a big folder");
    CommandTimer timer(state);
    int done = 0;
    // Shift + ↓: the folder at row done % 4 always has a big folder below it (one big folder walks down, then
    // the next one).
    for (auto _ : state) {
        const int folder = far ? (done % 2 == 0 ? 1 : program.Tree().ChildAt(0, program.Tree().ChildCount(0) - 1))
                               : program.Tree().ChildAt(0, done % (BigFolders - 1));
        if (program.Tree().SubtreeSize(folder) != BigFolderSize) std::abort();
        program.Tree().Select(folder);
        QApplication::processEvents();
        bool moved = false;
        if (far) {
            timer.Time([&] { moved = program.Commands().MoveNode(folder, 0, done % 2 == 0 ? -1 : 0); });
        } else {
            timer.Time([&] { moved = program.Commands().MoveNodeDown(); });
        }
        if (!moved) std::abort();
        ++done;
    }
    state.counters["items"] = program.Tree().ItemCount();
}
BENCHMARK(BM_MoveFolderOf10000)->Arg(0)->Arg(1)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

enum NavigationCommand { Parent, LevelUp, LevelDown, First, Last, Previous, Next };
const char* const NavigationNames[] = {"GoToParentNode", "FindLevelNeighbourUp", "FindLevelNeighbourDown",
                                       "GoToFirstNode",  "GoToLastNode",         "GoToPreviousNode",
                                       "GoToNextNode"};

int RunNavigation(Navigation& navigation, int command) {
    switch (command) {
        case Parent:
            return navigation.GoToParentNode();
        case LevelUp:
            return navigation.FindLevelNeighbour(LevelDirection::Up);
        case LevelDown:
            return navigation.FindLevelNeighbour(LevelDirection::Down);
        case First:
            return navigation.GoToFirstNode();
        case Last:
            return navigation.GoToLastNode();
        case Previous:
            return navigation.GoToPreviousNode();
        default:
            return navigation.GoToNextNode();
    }
}

// Starting points that make each command walk far: the last top-level node (its level neighbour up lies past
// every big and small folder), a node deep in the last small folder, and the last item.
const int NavigationStarts[] = {FirstTopLevelNode + TopLevelNodes - 1, FirstTopLevelNode - 2, 1};

// In the window: the command and everything the new selection does (text pane written back, the new node's
// code shown and rendered to the page file, the status bar, the selected index written to the settings file).
void BM_NavigationInWindow(benchmark::State& state) {
    static std::unique_ptr<Program> program;
    if (!program) program = std::make_unique<Program>();
    const int command = static_cast<int>(state.range(0));
    state.SetLabel(NavigationNames[command]);
    std::size_t start = 0;
    {
        CommandTimer timer(state);
        for (auto _ : state) {
            program->Tree().Select(NavigationStarts[start++ % std::size(NavigationStarts)]);
            QApplication::processEvents();
            timer.Time([&] { RunNavigation(program->Navigator(), command); });
        }
    }
    if (command == Next) program.reset();
}
BENCHMARK(BM_NavigationInWindow)
    ->DenseRange(Parent, Next)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// The library, the tree and the commands without a window or a selection handler.
struct Headless {
    class NoPanel : public MessagePanel {
    public:
        void SetMessage(const std::string&) override {}
        std::string Message() const override { return {}; }
        void FitPanels() override {}
    };
    class NoTimer : public BlinkTimer {
    public:
        void Start(int, std::function<void()>) override {}
        void Stop() override {}
    };
    class NoListener : public ShownNode {
    public:
        int ShownPosition() const override { return 0; }
        void SetPreviousNodeDeleted(bool) override {}
        bool PreviousNodeDeleted() const override { return false; }
        void OnTreeSelectionChanged() override {}
    };
    std::string dir = TheLibrary().FreshCopy();
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::No)};
    LibraryDatabase library{store, tree, prompts};
    NoPanel panel;
    NoTimer timer;
    StatusFlash flash{panel, timer};
    NoListener listener;
    NodeCommands commands{tree, store, library, prompts, flash, listener};
    Navigation navigation{tree, commands};
    Headless() {
        library.SetLibraryPath(dir + "/Quelmora.edb");
        if (!library.OpenLibrary()) std::abort();
        // Every folder shown, so that no command stores an expansion.
        for (int i = 0; i < tree.ItemCount(); ++i)
            if (tree.HasChildren(i)) tree.Expand(i);
    }
    ~Headless() {
        store.CloseDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// Headless: the tree, the commands and navigation without a window or a selection handler; the command's own
// search and selection, over the same 100,000 items.
void BM_NavigationHeadless(benchmark::State& state) {
    static std::unique_ptr<Headless> headless;
    if (!headless) headless = std::make_unique<Headless>();
    const int command = static_cast<int>(state.range(0));
    state.SetLabel(NavigationNames[command]);
    std::size_t start = 0;
    for (auto _ : state) {
        state.PauseTiming();
        headless->tree.Select(NavigationStarts[start++ % std::size(NavigationStarts)]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunNavigation(headless->navigation, command));
    }
    if (command == Next) headless.reset();
}
BENCHMARK(BM_NavigationHeadless)->DenseRange(Parent, Next)->Unit(benchmark::kMicrosecond);

// The same moves as BM_MoveFolderOf10000 without the window: the store's commit and the tree's move alone.
void BM_MoveFolderOf10000Headless(benchmark::State& state) {
    Headless headless;
    CodeTree& tree = headless.tree;
    const bool far = state.range(0) == 1;
    state.SetLabel(far ? "to the end and back to the top" : "Shift+Down past a big folder");
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int folder = far ? (done % 2 == 0 ? 1 : tree.ChildAt(0, tree.ChildCount(0) - 1))
                               : tree.ChildAt(0, done % (BigFolders - 1));
        if (tree.SubtreeSize(folder) != BigFolderSize) std::abort();
        tree.Select(folder);
        state.ResumeTiming();
        const bool moved =
            far ? headless.commands.MoveNode(folder, 0, done % 2 == 0 ? -1 : 0) : headless.commands.MoveNodeDown();
        if (!moved) std::abort();
        ++done;
    }
}
BENCHMARK(BM_MoveFolderOf10000Headless)->Arg(0)->Arg(1)->Iterations(8)->Unit(benchmark::kMillisecond);

// What every selection change writes besides the store: the selected index into the settings file, replaced
// whole and atomically.
void BM_SettingsWriteOfTheSelectedItem(benchmark::State& state) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quelmora-bench-settings-XXXXXX").string();
    const std::string dir = ::mkdtemp(pattern.data());
    SettingsFile settings(dir + "/Quelmora.ini");
    settings::ToolbarShown.Write(settings, true);
    settings::FindText.Write(settings, Utf8ToGbk("子程序"));
    int item = 0;
    for (auto _ : state)
        if (!settings::CurrentTreeItem.Write(settings, ++item)) state.SkipWithError("write failed");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_SettingsWriteOfTheSelectedItem)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return quelmora::bench::RunWindowBenchmarks(argc, argv);
}
