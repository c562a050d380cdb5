// Find all: the list against quelmora-cli find, where each hit's match lies, giving up, stopping, and the tree
// changing under the list.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SearchFixture.h"
#include "library/DeletionUndoStack.h"
#include "library/NodeRecord.h"
#include "search/FindAll.h"
#include "support/CliRun.h"

namespace quelmora {
namespace {

using std::chrono::milliseconds;
using testing::FixtureNode;
using testing::LibraryFixture;

std::string G(const std::string& utf8) {
    return Utf8ToGbk(utf8);
}

//  0 易语言代码
//  1   工具           folder, "folder code"
//  2     取文本长度    ".子程序 取文本长度, 整数型\r\n返回 (0)"
//  3     Hello        "abcDEF"
//  4   数据            "x.y"
//  5     HelloWorld   "窗口"
//  6   axxb
//  7   ab             "xzy"
//  8   多行            "第一行\r\n  调用 Hello (1)\r\n\r\n返回 (hello)"
//  9     Hello子       "子代码 hello"
// 10   坏\xFF           "bad"
// A deleted record (never in the tree) holds "hello" too.
std::vector<FixtureNode> Nodes() {
    std::vector<FixtureNode> nodes = testing::StandardNodes();
    nodes.push_back({"多行", 0, 1, "第一行\r\n  调用 Hello (1)\r\n\r\n返回 (hello)"});
    nodes.push_back({"Hello子", 8, 1, "子代码 hello"});
    nodes.push_back({"Hello删除", 0, 1, "hello", true});
    nodes.push_back({"坏\uEFFF", 0, 1, "bad"});  // the name holds the byte 0xFF
    return nodes;
}

SearchOptions Opt(SearchTarget target, SearchMode mode, const std::string& textUtf8, bool caseSensitive = false,
                  bool exact = false, bool multiline = false) {
    SearchOptions o;
    o.target = target;
    o.mode = mode;
    o.text = G(textUtf8);
    o.caseSensitive = caseSensitive;
    o.exactMatch = exact;
    o.multiline = multiline;
    return o;
}

// Runs to the end in slices of `slice`; a slice of 0 examines one node per step.
void RunToEnd(FindAll& all, milliseconds slice) {
    for (int steps = 0; all.Running() && steps < 100000; ++steps) all.Step(slice);
}

// The list as quelmora-cli find prints it: item number and name per hit.
std::string Listed(const FindAll& all) {
    std::string lines;
    for (const FoundNode& hit : all.Hits()) lines += std::to_string(hit.item + 1) + "\t" + hit.name + "\n";
    return lines;
}

// The same hits as quelmora-cli find prints them: the tree index and name per hit.
std::string ListedAsTheCliPrints(const FindAll& all) {
    std::string lines;
    for (const FoundNode& hit : all.Hits()) lines += std::to_string(hit.item) + "\t" + hit.name + "\n";
    return lines;
}

struct CliCase {
    std::vector<std::string> flags;
    SearchOptions options;
};

TEST(FindAll, ListsWhatTheCliFindsForEveryOptionSet) {
    const CliCase cases[] = {
        {{}, Opt(SearchTarget::Names, SearchMode::Plain, "hello")},
        {{"--case"}, Opt(SearchTarget::Names, SearchMode::Plain, "Hello", true)},
        {{"--code"}, Opt(SearchTarget::Code, SearchMode::Plain, "hello")},
        {{"--code", "--case"}, Opt(SearchTarget::Code, SearchMode::Plain, "Hello", true)},
        {{"--both"}, Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "据x")},
        {{"--both", "--exact"}, Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "HelloabcDEF", false, true)},
        {{"--code"}, Opt(SearchTarget::Code, SearchMode::Plain, "")},
        {{"--wildcard"}, Opt(SearchTarget::Names, SearchMode::Wildcard, "h*o")},
        {{"--wildcard", "--both"}, Opt(SearchTarget::NamesAndCode, SearchMode::Wildcard, "x?y")},
        {{"--wildcard", "--code", "--exact"}, Opt(SearchTarget::Code, SearchMode::Wildcard, "x.y", false, true)},
        {{"--regex", "--code", "--multiline"}, Opt(SearchTarget::Code, SearchMode::Regex, "^返回", false, false, true)},
        {{"--regex", "--code"}, Opt(SearchTarget::Code, SearchMode::Regex, "^返回")},
        {{"--regex", "--exact", "--case"}, Opt(SearchTarget::Names, SearchMode::Regex, "H\\w+", true, true)},
        {{"--regex", "--both"}, Opt(SearchTarget::NamesAndCode, SearchMode::Regex, "\\(\\d\\)")},
        {{"--regex", "--names"}, Opt(SearchTarget::Names, SearchMode::Regex, "x*")},
        {{"--both"}, Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "nothing like it")},
    };
    LibraryFixture files(Nodes());
    files.store.CloseDatabase();
    for (const CliCase& c : cases) {
        std::vector<std::string> args{"find", files.dir.Path()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("--");
        args.push_back(c.options.text);
        const testing::CliResult cli = testing::RunCli(args);
        ASSERT_EQ(cli.status, cli.out.empty() ? 1 : 0) << c.options.text << cli.err;

        LibraryFixture f(Nodes());
        for (const milliseconds slice : {milliseconds(0), milliseconds(1000)}) {
            FindAll all(f.tree, f.store, c.options);
            RunToEnd(all, slice);
            EXPECT_EQ(all.State(), FindAllState::Finished) << c.options.text;
            EXPECT_EQ(ListedAsTheCliPrints(all), cli.out)
                << c.options.text << " in slices of " << slice.count() << " ms";
        }
    }
}

struct MarkCase {
    const char* what;
    SearchOptions options;
    int item;  // the hit looked at
    bool inCode;
    int lineNumber;
    std::string lineUtf8;    // the shown line (code hits)
    std::string markedUtf8;  // the marked part of the line or the name
};

class FindAllMarks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(FindAllMarks, NameTheFirstMatch) {
    const MarkCase& c = GetParam();
    LibraryFixture f(Nodes());
    FindAll all(f.tree, f.store, c.options);
    RunToEnd(all, milliseconds(1000));
    const FoundNode* hit = nullptr;
    for (const FoundNode& h : all.Hits()) {
        if (h.item == c.item) hit = &h;
    }
    ASSERT_NE(hit, nullptr) << c.what;
    EXPECT_EQ(hit->inCode, c.inCode) << c.what;
    EXPECT_EQ(hit->lineNumber, c.lineNumber) << c.what;
    EXPECT_EQ(hit->line, G(c.lineUtf8)) << c.what;
    const std::string& marked = c.inCode ? hit->line : hit->name;
    ASSERT_LE(hit->markStart + hit->markLength, marked.size()) << c.what;
    EXPECT_EQ(marked.substr(hit->markStart, hit->markLength), G(c.markedUtf8)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindAllMarks,
    ::testing::Values(
        MarkCase{"plain, case ignored, second line", Opt(SearchTarget::Code, SearchMode::Plain, "HELLO"), 8, true, 2,
                 "  调用 Hello (1)", "Hello"},
        MarkCase{"case-sensitive skips to the last line", Opt(SearchTarget::Code, SearchMode::Plain, "hello", true), 8,
                 true, 4, "返回 (hello)", "hello"},
        MarkCase{"a name hit marks the name", Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "lo子"), 9, false, 0,
                 "", "lo子"},
        MarkCase{"across the seam: marked up to the name's end",
                 Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "据x"), 4, false, 0, "", "据"},
        MarkCase{"the code after the name", Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "代码"), 9, true, 1,
                 "子代码 hello", "代码"},
        MarkCase{"regex, Chinese before the match", Opt(SearchTarget::Code, SearchMode::Regex, "调用\\s+\\w+"), 8, true,
                 2, "  调用 Hello (1)", "调用 Hello"},
        MarkCase{"regex across lines: marked to the line's end",
                 Opt(SearchTarget::Code, SearchMode::Regex, "行\\r\\n\\s+调"), 8, true, 1, "第一行", "行"},
        MarkCase{"a match that starts on a line break", Opt(SearchTarget::Code, SearchMode::Regex, "\\n\\r\\n返"), 8,
                 true, 2, "  调用 Hello (1)", ""},
        MarkCase{"an empty match", Opt(SearchTarget::Code, SearchMode::Plain, ""), 7, true, 1, "xzy", ""},
        MarkCase{"exact: the whole code", Opt(SearchTarget::Code, SearchMode::Plain, "abcDEF", false, true), 3, true, 1,
                 "abcDEF", "abcDEF"},
        MarkCase{"multiline anchor", Opt(SearchTarget::Code, SearchMode::Regex, "^返回 \\((\\w+)", false, false, true),
                 8, true, 4, "返回 (hello)", "返回 (hello"}));

TEST(FindAll, ShowsALongLineCutAroundTheMatch) {
    const std::string before(300, 'a');
    const std::string after(300, 'b');
    LibraryFixture f({{"长", 0, 1, "首行\r\n" + before + "中间" + after + "\r\n末行"}});
    FindAll all(f.tree, f.store, Opt(SearchTarget::Code, SearchMode::Plain, "中间"));
    RunToEnd(all, milliseconds(1000));
    ASSERT_EQ(all.Hits().size(), 1u);
    const FoundNode& hit = all.Hits()[0];
    EXPECT_EQ(hit.lineNumber, 2);
    const std::string ellipsis = G("…");
    ASSERT_GT(hit.line.size(), 2 * ellipsis.size());
    EXPECT_LE(hit.line.size(), 240 + 2 * ellipsis.size());
    EXPECT_EQ(hit.line.substr(0, ellipsis.size()), ellipsis);
    EXPECT_EQ(hit.line.substr(hit.line.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(hit.line.substr(hit.markStart, hit.markLength), G("中间"));
    EXPECT_EQ(hit.line.substr(ellipsis.size(), hit.markStart - ellipsis.size()), std::string(60, 'a'));
}

// Long lines of "a" ending in "!", on which nested repeats need more work than one match may take.
std::vector<FixtureNode> CostlyNodes() {
    std::vector<FixtureNode> nodes = testing::StandardNodes();
    std::string lines;
    for (int i = 0; i < 3; ++i) lines += std::string(4000, 'a') + "!\r\n";
    nodes.push_back({"长行", 0, 1, lines});
    nodes.push_back({"长行之后", 0, 1, "after"});
    return nodes;
}

TEST(FindAll, GivingUpKeepsTheHitsAndSaysWhereInTheStatus) {
    LibraryFixture f(CostlyNodes());
    {
        FindAll all(f.tree, f.store,
                    Opt(SearchTarget::NamesAndCode, SearchMode::Regex, "^(工具|(a+)+$)", false, false, true));
        RunToEnd(all, milliseconds(0));
        EXPECT_EQ(all.State(), FindAllState::TooCostly);
        EXPECT_EQ(all.StoppedAt(), 8);
        EXPECT_EQ(Listed(all), "2\t" + G("工具") + "\n");
        EXPECT_NE(all.StatusText().find(G("查找内容过于复杂：在第 9 条")), std::string::npos);
        EXPECT_NE(all.StatusText().find(G("共 1 处")), std::string::npos);
    }
    {
        FindAll all(f.tree, f.store, Opt(SearchTarget::Names, SearchMode::Regex, "x"), milliseconds(0));
        RunToEnd(all, milliseconds(0));
        EXPECT_EQ(all.State(), FindAllState::OutOfTime);
        EXPECT_EQ(all.StoppedAt(), 1);
        EXPECT_NE(all.StatusText().find(G("查找用时超出了限度，已停止在第 2 条")), std::string::npos);
    }
    {
        FindAll all(f.tree, f.store, Opt(SearchTarget::Names, SearchMode::Regex, "(a"));
        EXPECT_EQ(all.State(), FindAllState::Refused);
        EXPECT_EQ(all.Step(milliseconds(1000)), 0u);
        EXPECT_TRUE(all.Hits().empty());
        EXPECT_NE(all.Problem().find(G("不是有效的正则表达式")), std::string::npos);
        EXPECT_EQ(all.StatusText().find('\n'), std::string::npos);  // one line
    }
}

TEST(FindAll, StoppingKeepsThePartialList) {
    LibraryFixture f(Nodes());
    FindAll all(f.tree, f.store, Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "hello"));
    while (all.Hits().size() < 2) all.Step(milliseconds(0));
    const std::string partial = Listed(all);
    const int next = all.NextItem();
    all.Stop();
    EXPECT_EQ(all.State(), FindAllState::Stopped);
    EXPECT_EQ(all.Step(milliseconds(1000)), 0u);
    EXPECT_EQ(Listed(all), partial);
    EXPECT_EQ(all.NextItem(), next);
    EXPECT_EQ(all.StatusText(), G("查找已停止：找到 2 处（已查 " + std::to_string(next - 1) + " / 10 个节点）。"));
}

TEST(FindAll, StatusCountsTheHits) {
    LibraryFixture f(Nodes());
    FindAll none(f.tree, f.store, Opt(SearchTarget::Names, SearchMode::Plain, "nothing like it"));
    EXPECT_EQ(none.StatusText(), G("正在查找：已找到 0 处（已查 0 / 10 个节点）"));
    RunToEnd(none, milliseconds(1000));
    EXPECT_EQ(none.StatusText(), G("共 0 处：没有发现目标。"));
    FindAll some(f.tree, f.store, Opt(SearchTarget::Names, SearchMode::Plain, "hello"));
    RunToEnd(some, milliseconds(1000));
    EXPECT_EQ(some.StatusText(), G("共 3 处。"));
}

// Every listed node that is still in the tree is named by its item; the others by NoItem.
void ExpectHitsNameTheirNodes(const LibraryFixture& f, const FindAll& all) {
    for (const FoundNode& hit : all.Hits()) {
        if (hit.item != NoItem) {
            EXPECT_EQ(f.tree.Text(hit.item), hit.name) << hit.item;
        }
    }
}

TEST(FindAll, TheListFollowsTheTreeAndARunningFindStopsWhenItChanges) {
    LibraryFixture f(Nodes());
    const SearchOptions hello = Opt(SearchTarget::Names, SearchMode::Plain, "hello");
    {
        // Running: the first change of the tree's shape stops it; the hits found keep naming their nodes.
        FindAll all(f.tree, f.store, hello);
        while (all.Hits().empty()) all.Step(milliseconds(0));
        f.tree.AddLastChild(0, CodeTreeItem{G("新"), 1, 0});
        EXPECT_EQ(all.State(), FindAllState::TreeChanged);
        EXPECT_EQ(all.Step(milliseconds(1000)), 0u);
        EXPECT_EQ(Listed(all), "4\tHello\n");
        EXPECT_NE(all.StatusText().find(G("节点有了变动")), std::string::npos);
    }
    FindAll all(f.tree, f.store, hello);
    RunToEnd(all, milliseconds(1000));
    ASSERT_EQ(Listed(all), G("4\tHello\n6\tHelloWorld\n10\tHello子\n"));
    int changes = 0;
    all.SetHitsChangedHandler([&] { ++changes; });

    f.tree.Remove(1);  // 工具 with Hello
    EXPECT_EQ(all.Hits()[0].item, NoItem);
    EXPECT_EQ(all.Hits()[1].item, 2);
    ExpectHitsNameTheirNodes(f, all);
    f.tree.Move(all.Hits()[2].item, 0, 0);  // Hello子 to the top
    EXPECT_EQ(all.Hits()[2].item, 1);
    EXPECT_EQ(all.Hits()[1].item, 3);
    ExpectHitsNameTheirNodes(f, all);
    f.tree.AddLastChildren(0, {CodeTreeItem{G("甲"), 1, 0}, CodeTreeItem{G("乙"), 1, 0}});
    f.tree.AddLastChild(1, CodeTreeItem{G("丙"), 1, 0});  // under Hello子: the others move down
    EXPECT_EQ(all.Hits()[1].item, 4);
    ExpectHitsNameTheirNodes(f, all);
    // A subtree put back first, as an undone deletion: the hits move on by its size, told once.
    f.tree.InsertSubtree(0, 0, {CodeTreeItem{G("丁"), 0, 0}, CodeTreeItem{G("戊"), 1, 0}}, {NoItem, 0}, {});
    EXPECT_EQ(all.Hits()[1].item, 6);
    EXPECT_EQ(changes, 4);
    ExpectHitsNameTheirNodes(f, all);
    f.tree.SetText(6, G("改名"));
    EXPECT_EQ(all.Hits()[1].name, G("改名"));
    EXPECT_EQ(all.Hits()[1].markLength, 0u);  // the marked text is gone
    EXPECT_EQ(changes, 5);
    f.tree.RemoveAll();
    for (const FoundNode& hit : all.Hits()) EXPECT_EQ(hit.item, NoItem);
    EXPECT_EQ(all.State(), FindAllState::Finished);  // a finished list stays finished
}

// A deleted node comes back through an undone deletion, its records renumbered meanwhile: the hits of the
// subtree name their nodes again, at their new items; hits of other nodes stay as they were.
TEST(FindAll, AnUndoneDeletionGivesTheHitsBackTheirItems) {
    LibraryFixture f(Nodes());
    FindAll all(f.tree, f.store, Opt(SearchTarget::NamesAndCode, SearchMode::Plain, "hello"));
    RunToEnd(all, milliseconds(1000));
    ASSERT_EQ(Listed(all), G("4\tHello\n6\tHelloWorld\n9\t多行\n10\tHello子\n"));
    int changes = 0;
    all.SetHitsChangedHandler([&] { ++changes; });

    const DeletedSubtree deleted = DeletedSubtree::Capture(f.tree, 8);  // 多行 with Hello子
    f.tree.Remove(8);
    f.tree.Remove(1);  // 工具 with Hello, not put back
    EXPECT_EQ(Listed(all), G("0\tHello\n3\tHelloWorld\n0\t多行\n0\tHello子\n"));
    // Records 8 and 9 (多行, Hello子) become 12 and 13, as a move to the end would make them.
    std::vector<int> newNumberOf(14);
    for (int r = 0; r < 14; ++r) newNumberOf[static_cast<std::size_t>(r)] = r;
    newNumberOf[8] = 12;
    newNumberOf[9] = 13;
    f.tree.RenumberRecords(newNumberOf);
    DeletedSubtree back = deleted;
    back.Renumber(newNumberOf);
    changes = 0;
    f.tree.InsertSubtree(0, 0, back.items, back.parents, back.expanded);
    EXPECT_EQ(Listed(all), G("0\tHello\n5\tHelloWorld\n2\t多行\n3\tHello子\n"));
    EXPECT_EQ(all.Hits()[2].record, 12);
    EXPECT_EQ(changes, 1);
    ExpectHitsNameTheirNodes(f, all);
}

}  // namespace
}  // namespace quelmora
