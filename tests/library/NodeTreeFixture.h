#pragma once
// A library in a temporary run directory with the node commands and navigation over it, headless: the user's
// answers come from a script, the status message and its timer are fakes, and a restart (the program's shutdown
// then quelmora-cli tree) shows what the next start will show.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "interaction/StatusFlash.h"
#include "library/Navigation.h"
#include "library/NodeCommands.h"
#include "support/CliRun.h"
#include "support/LibraryTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "text/GbkCodec.h"

namespace quelmora::testing {

class FakeMessagePanel : public MessagePanel {
public:
    std::string text;
    std::vector<std::string> shown;  // every text set, in order
    int fits = 0;
    void SetMessage(const std::string& t) override {
        text = t;
        shown.push_back(t);
    }
    std::string Message() const override { return text; }
    void FitPanels() override { ++fits; }
};

// A timer that ticks when the test says so.
class FakeBlinkTimer : public BlinkTimer {
public:
    int interval = 0;
    bool running = false;
    std::function<void()> tick;
    void Start(int intervalMs, std::function<void()> t) override {
        interval = intervalMs;
        tick = std::move(t);
        running = true;
    }
    void Stop() override {
        running = false;
        tick = nullptr;
    }
    void Fire() {
        if (!running) return;
        auto t = tick;
        t();
    }
};

// Records the deletion flag the commands raise; the tree's selection handler is the test's own.
class RecordedDeletion : public ShownNode {
public:
    std::vector<bool> raised;
    int ShownPosition() const override { return 0; }
    void SetPreviousNodeDeleted(bool deleted) override { raised.push_back(deleted); }
    bool PreviousNodeDeleted() const override { return !raised.empty() && raised.back(); }
    void OnTreeSelectionChanged() override {}
};

// Label edits the commands asked the tree to open.
class LabelEdits : public CodeTreeObserver {
public:
    std::vector<int> requested;
    void OnLabelEditRequested(int index) override { requested.push_back(index); }
};

// One node of a fixture, in display order: its parent's display index, kind, name and expanded flag.
struct FixtureItem {
    int parent;
    int kind;
    std::string name;  // UTF-8
    bool expanded = false;
};

// The standard fixture; records are numbered in display order, so record r is item r.
//   0 易语言代码
//   1 F 父夹, expanded      2 M 方法      3 K 代码
//   4 C 代码 (under the root)
//   5 E 父夹, empty
//   6 G 父夹, collapsed     7 H 父夹, collapsed (in G)     8 X 常量 (in H)     9 Y 类型 (in G)
inline std::vector<FixtureItem> StandardTree() {
    return {{0, KindFolder, "F", true}, {1, KindMethod, "M"},   {1, KindCode, "K"},
            {0, KindCode, "C"},         {0, KindFolder, "E"},   {0, KindFolder, "G"},
            {6, KindFolder, "H"},       {7, KindConstant, "X"}, {6, KindType, "Y"}};
}
enum StandardItem { Root = 0, F = 1, M = 2, K = 3, C = 4, E = 5, G = 6, H = 7, X = 8, Y = 9 };

class NodeTreeTest : public ::testing::Test {
protected:
    TempDir dir;
    RecordStore store;
    CodeTree tree;
    ScriptedPrompts prompts;
    LibraryDatabase library{store, tree, prompts};
    FakeMessagePanel panel;
    FakeBlinkTimer timer;
    StatusFlash flash{panel, timer};
    RecordedDeletion deletion;
    NodeCommands commands{tree, store, library, prompts, flash, deletion};
    Navigation navigation{tree, commands};
    LabelEdits labelEdits;
    int selectionChanges = 0;

    void SetUp() override {
        library.SetLibraryPath(dir / "Quelmora.edb");
        tree.AddObserver(&labelEdits);
        tree.SetSelectionHandler([this] { ++selectionChanges; });
    }
    void TearDown() override { tree.RemoveObserver(&labelEdits); }

    // Writes the items as records, as a shutdown would have left them, and opens the library as start-up does.
    void Open(const std::vector<FixtureItem>& items) {
        ASSERT_TRUE(library.CreateLibrary());
        {
            RecordStore writer;
            ASSERT_TRUE(writer.OpenDatabase(dir / "Quelmora.edb"));
            RecordStore::Batch batch(writer);
            for (const auto& item : items)
                ASSERT_TRUE(
                    writer.AppendRecord({Utf8ToGbk(item.name), item.parent, item.kind, std::string(), item.expanded}));
            ASSERT_TRUE(batch.Commit());
            writer.CloseDatabase();
        }
        ASSERT_TRUE(library.OpenLibrary());
        ASSERT_EQ(tree.ItemCount(), static_cast<int>(items.size()) + 1);
    }

    void Select(int index) {
        tree.Select(index);
        selectionChanges = 0;
    }

    // The tree as the user sees it now, in quelmora-cli tree's form (UTF-8): records numbered as the purge at the
    // next start numbers them, which keeps the order of the records the tree still shows.
    std::string Seen() const {
        std::vector<int> records;
        for (int i = 1; i < tree.ItemCount(); ++i) records.push_back(tree.RecordNumber(i));
        std::sort(records.begin(), records.end());
        std::string out;
        for (int i = 0; i < tree.ItemCount(); ++i) {
            const int purged =
                i == 0 ? 0
                       : static_cast<int>(std::lower_bound(records.begin(), records.end(), tree.RecordNumber(i)) -
                                          records.begin()) +
                             1;
            out += std::to_string(i) + '\t' + std::to_string(tree.Parent(i)) + '\t' + std::to_string(purged) + '\t' +
                   std::to_string(tree.Kind(i)) + '\t' + (tree.IsExpanded(i) ? '1' : '0') + '\t' +
                   GbkToUtf8(tree.Text(i)) + '\n';
        }
        return out;
    }

    // Shuts down as the program does (parents saved, purge, close) and reads back what the next start shows.
    std::string Restart() {
        library.SaveTreeParents();
        library.CloseLibrary();
        CliResult result = RunCli({"tree", dir.Path(), "--utf8"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // Ends as a kill would, without the shutdown (no parents saved, no purge), and reads back what the next start
    // shows.
    std::string RestartAfterKill() {
        store.CloseDatabase();
        CliResult result = RunCli({"tree", dir.Path(), "--utf8"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    void ExpectRestartShowsWhatWasSeen() {
        const std::string seen = Seen();
        EXPECT_EQ(Restart(), seen);
    }

    // A field of the record behind an item.
    std::string StoredName(int record) {
        store.GoToRecord(record);
        return store.ReadText(FieldName);
    }
    int StoredKind(int record) {
        store.GoToRecord(record);
        return store.ReadInteger(FieldKind);
    }
    bool StoredExpanded(int record) {
        store.GoToRecord(record);
        return store.ReadBoolean(FieldExpanded);
    }
    bool Marked(int record) {
        store.GoToRecord(record);
        return store.IsDeleted();
    }
};

}  // namespace quelmora::testing
