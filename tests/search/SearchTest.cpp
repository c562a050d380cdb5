#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "SearchFixture.h"
#include "interaction/UserPrompts.h"
#include "search/NodeMatcher.h"
#include "search/Search.h"
#include "support/ScriptedPrompts.h"

namespace quelmora {
namespace {

using testing::AskedBox;
using testing::LibraryFixture;
using testing::ScriptedPrompts;

std::string G(const std::string& utf8) {
    return Utf8ToGbk(utf8);
}

SearchOptions Options(SearchTarget target, SearchMode mode, const std::string& textUtf8) {
    SearchOptions o;
    o.target = target;
    o.mode = mode;
    o.text = G(textUtf8);
    return o;
}

// Every hit from `selected` on, walking from hit to hit as repeated searches do.
std::vector<int> Walk(LibraryFixture& f, const SearchOptions& o, int selected = 0) {
    NodeMatcher matcher(o);
    std::vector<int> hits;
    for (SearchResult r = FindNextHit(f.tree, f.store, matcher, selected); r.outcome == SearchOutcome::Hit;
         r = FindNextHit(f.tree, f.store, matcher, r.item)) {
        hits.push_back(r.item);
    }
    return hits;
}

using Hits = std::vector<int>;

// The same walk in slices of one item each, as a window steps a search between its events.
Hits WalkInSlices(LibraryFixture& f, const SearchOptions& o, int selected = 0) {
    NodeMatcher matcher(o);
    MatchBudget budget(SearchTimeLimit);
    Hits hits;
    while (true) {
        SearchWalk walk(f.tree, f.store, matcher, selected, budget);
        while (walk.Running()) walk.Step(std::chrono::nanoseconds(0));
        if (walk.Result().outcome != SearchOutcome::Hit) return hits;
        hits.push_back(walk.Result().item);
        selected = walk.Result().item;
    }
}

struct SearchCase {
    const char* what;
    SearchOptions options;
    Hits hits;  // from the root selected
};

class SearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTable, HitsFromTheRootDown) {
    LibraryFixture f;
    EXPECT_EQ(Walk(f, GetParam().options), GetParam().hits) << GetParam().what;
    EXPECT_EQ(WalkInSlices(f, GetParam().options), GetParam().hits) << GetParam().what;
}

SearchOptions With(SearchOptions o, bool caseSensitive, bool exactMatch) {
    o.caseSensitive = caseSensitive;
    o.exactMatch = exactMatch;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SearchTable,
    ::testing::Values(
        SearchCase{"plain, case ignored", Options(SearchTarget::Names, SearchMode::Plain, "HELLO"), {3, 5}},
        SearchCase{
            "plain, case-sensitive", With(Options(SearchTarget::Names, SearchMode::Plain, "hello"), true, false), {}},
        SearchCase{"plain in code", Options(SearchTarget::Code, SearchMode::Plain, "def"), {3}},
        SearchCase{"plain Chinese in code", Options(SearchTarget::Code, SearchMode::Plain, "窗口"), {5}},
        // Name and code are joined without a separator, so a text across the seam is found.
        SearchCase{"across the seam", Options(SearchTarget::NamesAndCode, SearchMode::Plain, "据x"), {4}},
        SearchCase{"seam not in names", Options(SearchTarget::Names, SearchMode::Plain, "据x"), {}},
        SearchCase{"seam not in code", Options(SearchTarget::Code, SearchMode::Plain, "据x"), {}},
        SearchCase{
            "neither box checked searches names", Options(TargetFromBoxes(false, false), SearchMode::Plain, "数"), {4}},
        // Exact match in plain mode compares bytes, whatever the case option says.
        SearchCase{
            "exact, case differs", With(Options(SearchTarget::Names, SearchMode::Plain, "hello"), false, true), {}},
        SearchCase{"exact", With(Options(SearchTarget::Names, SearchMode::Plain, "Hello"), false, true), {3}},
        // Wildcards: * any run, ? at most one character, . only a dot.
        SearchCase{"wildcard star", Options(SearchTarget::Names, SearchMode::Wildcard, "a*b"), {6, 7}},
        SearchCase{"wildcard question mark", Options(SearchTarget::Names, SearchMode::Wildcard, "a?b"), {7}},
        SearchCase{"wildcard dot", Options(SearchTarget::Code, SearchMode::Wildcard, "x.y"), {4}},
        SearchCase{"wildcard ignores case", Options(SearchTarget::Names, SearchMode::Wildcard, "H*W"), {5}},
        SearchCase{"wildcard case-sensitive",
                   With(Options(SearchTarget::Names, SearchMode::Wildcard, "h*w"), true, false),
                   {}},
        // Regular expressions; with exact match the first match must cover the whole candidate.
        SearchCase{"regex", Options(SearchTarget::Names, SearchMode::Regex, "ell"), {3, 5}},
        SearchCase{"regex exact", With(Options(SearchTarget::Names, SearchMode::Regex, "ell"), false, true), {}},
        SearchCase{
            "regex exact whole", With(Options(SearchTarget::Names, SearchMode::Regex, "H\\w+"), false, true), {3, 5}},
        SearchCase{"regex exact leftmost",
                   With(Options(SearchTarget::Names, SearchMode::Regex, "Hello|HelloWorld"), false, true),
                   {3}},
        SearchCase{"regex in code", Options(SearchTarget::Code, SearchMode::Regex, "^\\.子程序 [^,]+"), {2}},
        SearchCase{"regex refused", Options(SearchTarget::Names, SearchMode::Regex, "(?<=H)ello"), {}},
        // An empty text is found in every non-empty candidate; the node without code is passed over.
        SearchCase{"empty text in code", Options(SearchTarget::Code, SearchMode::Plain, ""), {1, 2, 3, 4, 5, 7}},
        SearchCase{"empty text exact", With(Options(SearchTarget::Names, SearchMode::Plain, ""), false, true), {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Search, StartsBelowTheSelection) {
    LibraryFixture f;
    SearchOptions o = Options(SearchTarget::Names, SearchMode::Plain, "Hello");
    EXPECT_EQ(Walk(f, o, 3), Hits{5});  // the selected node itself is not examined
    EXPECT_EQ(Walk(f, o, 5), Hits{});
    EXPECT_EQ(Walk(f, o, 7), Hits{});
    // Nothing selected: the root is examined too.
    EXPECT_EQ(Walk(f, Options(SearchTarget::Names, SearchMode::Plain, "易语言"), NoItem), Hits{0});
    EXPECT_EQ(Walk(f, Options(SearchTarget::Names, SearchMode::Plain, "易语言"), 0), Hits{});
}

TEST(Search, TheRootHasNoCode) {
    LibraryFixture f;
    // Record 1's code must not be taken for the root's.
    EXPECT_EQ(Walk(f, Options(SearchTarget::Code, SearchMode::Plain, "folder"), NoItem), Hits{1});
    EXPECT_EQ(Walk(f, Options(SearchTarget::NamesAndCode, SearchMode::Plain, "代码folder"), NoItem), Hits{});
    EXPECT_EQ(Walk(f, Options(SearchTarget::Code, SearchMode::Plain, ""), NoItem).front(), 1);
}

// The texts of the boxes shown, in UTF-8; a search shows only boxes that inform: Ok, the given icon, the default
// caption.
std::vector<std::string> Said(const ScriptedPrompts& prompts, MessageIcon icon = MessageIcon::Information) {
    std::vector<std::string> texts;
    for (const AskedBox& box : prompts.asked) {
        EXPECT_EQ(box.buttons, MessageButtons::Ok);
        EXPECT_EQ(box.icon, icon);
        EXPECT_TRUE(box.caption.empty());
        texts.push_back(GbkToUtf8(box.text));
    }
    return texts;
}

TEST(Search, RunSearchSelectsTheHitAndWalksOn) {
    LibraryFixture f;
    ScriptedPrompts prompts;
    std::vector<std::string> status;
    auto show = [&](const std::string& text) { status.push_back(GbkToUtf8(text)); };
    SearchOptions o = Options(SearchTarget::Names, SearchMode::Wildcard, "h*o");
    f.tree.Select(0);

    EXPECT_EQ(RunSearch(f.tree, f.store, o, prompts, show), 3);
    EXPECT_EQ(f.tree.Selected(), 3);
    EXPECT_EQ(RunSearch(f.tree, f.store, o, prompts, show), 5);
    EXPECT_EQ(f.tree.Selected(), 5);
    // The item number is 1-based over the whole tree, the root counting as 1.
    EXPECT_EQ(status, (std::vector<std::string>{"在第 4 条找到：Hello", "在第 6 条找到：HelloWorld"}));
    EXPECT_TRUE(Said(prompts).empty());

    EXPECT_EQ(RunSearch(f.tree, f.store, o, prompts, show), NoItem);
    EXPECT_EQ(Said(prompts), (std::vector<std::string>{"查找完毕，没有发现目标！程序将返回顶级父节点。"}));
    EXPECT_EQ(f.tree.Selected(), 0);
    EXPECT_EQ(status.size(), 2u);
}

TEST(Search, RunSearchFromTheLastItemEndsAtOnce) {
    LibraryFixture f;
    ScriptedPrompts prompts;
    f.tree.Select(f.tree.ItemCount() - 1);
    EXPECT_EQ(RunSearch(f.tree, f.store, Options(SearchTarget::Names, SearchMode::Plain, ""), prompts, nullptr),
              NoItem);
    EXPECT_EQ(Said(prompts).size(), 1u);
    EXPECT_EQ(f.tree.Selected(), 0);
}

// The standard nodes and, as item 8, lines of "a" on which nested repeats need more than any match may take.
LibraryFixture CostlyLibrary() {
    std::vector<testing::FixtureNode> nodes = testing::StandardNodes();
    nodes.push_back({"长行", 0, 1, std::string(4000, 'a') + "!\r\n" + std::string(4000, 'a') + "!"});
    nodes.push_back({"其后", 0, 1, "aaa"});
    return LibraryFixture(nodes);
}

// A search that gives up is an outcome of its own, never a clean miss, and names the item where it gave up.
TEST(Search, GivingUpIsNotAMiss) {
    LibraryFixture f = CostlyLibrary();
    SearchOptions costly = Options(SearchTarget::Code, SearchMode::Regex, "^(a+)+$");
    costly.multiline = true;
    const struct {
        const char* what;
        SearchOptions options;
        std::chrono::milliseconds time;
        SearchOutcome outcome;
        int item;
    } cases[] = {
        {"nested repeats", costly, std::chrono::minutes(1), SearchOutcome::TooCostly, 8},
        {"no time left", Options(SearchTarget::Names, SearchMode::Wildcard, "*x"), std::chrono::milliseconds(0),
         SearchOutcome::Stopped, 1},
        {"a pattern that only fits after", Options(SearchTarget::Code, SearchMode::Regex, "^a{3}$"),
         std::chrono::minutes(1), SearchOutcome::Hit, 9},
        {"plain mode has no bound", Options(SearchTarget::Code, SearchMode::Plain, "zz"), std::chrono::milliseconds(0),
         SearchOutcome::NoHit, NoItem},
    };
    for (const auto& c : cases) {
        NodeMatcher matcher(c.options);
        MatchBudget budget(c.time);
        const SearchResult r = FindNextHit(f.tree, f.store, matcher, 0, budget);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.item, c.item) << c.what;
        MatchBudget again(c.time);
        SearchWalk walk(f.tree, f.store, matcher, 0, again);
        while (walk.Running()) walk.Step(std::chrono::nanoseconds(0));
        EXPECT_EQ(walk.Result().outcome, c.outcome) << c.what << ", in slices";
        EXPECT_EQ(walk.Result().item, c.item) << c.what << ", in slices";
    }
    EXPECT_EQ(GbkToUtf8(GaveUpMessage(SearchOutcome::TooCostly, 8)),
              "查找内容过于复杂：在第 9 条上的匹配超出了限度，查找已停止。请改用更简单的查找内容。");
    EXPECT_EQ(GbkToUtf8(GaveUpMessage(SearchOutcome::Stopped, 1)),
              "查找用时超出了限度，已停止在第 2 条，其后的节点没有查找。请改用更简单的查找内容。");
}

// The find window's search shows why it gave up and leaves the selection where it was, so nothing pretends the
// tree was searched to its end.
TEST(Search, RunSearchShowsWhyItGaveUp) {
    LibraryFixture f = CostlyLibrary();
    SearchOptions costly = Options(SearchTarget::Code, SearchMode::Regex, "^(a+)+$");
    costly.multiline = true;
    ScriptedPrompts prompts;
    std::vector<std::string> status;
    f.tree.Select(3);
    EXPECT_EQ(RunSearch(f.tree, f.store, costly, prompts, [&](const std::string& t) { status.push_back(t); }), NoItem);
    EXPECT_EQ(Said(prompts, MessageIcon::Exclamation),
              (std::vector<std::string>{GbkToUtf8(GaveUpMessage(SearchOutcome::TooCostly, 8))}));
    EXPECT_EQ(f.tree.Selected(), 3);
    EXPECT_TRUE(status.empty());
}

// A walk stopped between two slices ends as stopped, not as a miss: the status says from which item on nothing
// was examined, no message box comes, and the selection stays.
TEST(Search, AWalkStoppedBetweenSlicesKeepsTheSelection) {
    LibraryFixture f;
    const SearchOptions o = Options(SearchTarget::Names, SearchMode::Plain, "zzz");
    NodeMatcher matcher(o);
    MatchBudget budget(SearchTimeLimit);
    SearchWalk walk(f.tree, f.store, matcher, 1, budget);
    walk.Step(std::chrono::nanoseconds(0));
    walk.Step(std::chrono::nanoseconds(0));
    ASSERT_TRUE(walk.Running());
    EXPECT_EQ(walk.NextItem(), 4);
    walk.Cancel();
    EXPECT_FALSE(walk.Running());
    EXPECT_EQ(walk.Result().outcome, SearchOutcome::Cancelled);
    EXPECT_EQ(walk.Result().item, 4);

    f.tree.Select(1);
    ScriptedPrompts prompts;
    std::vector<std::string> status;
    EXPECT_EQ(
        ShowSearchResult(f.tree, walk.Result(), prompts, [&](const std::string& t) { status.push_back(GbkToUtf8(t)); }),
        NoItem);
    EXPECT_EQ(status, std::vector<std::string>{"查找已停止，第 5 条及其后的节点没有查找。"});
    EXPECT_TRUE(Said(prompts).empty());
    EXPECT_EQ(f.tree.Selected(), 1);
}

// "(.|\r\n)*" and "(.|\n)*", the way to match across lines, find their hit at the end of a node of 4 MB.
TEST(Search, TheAcrossLinesIdiomsSpanALongNode) {
    std::vector<testing::FixtureNode> nodes = testing::StandardNodes();
    std::string code;
    while (code.size() < (4u << 20)) code += "  .局部变量 文本, 文本型\r\n";
    nodes.push_back({"长代码", 0, 1, code + "xyz"});
    LibraryFixture f(nodes);
    for (const char* pattern : {"^(.|\\r\\n)*xyz", "(\\n|.)+xyz", "文本(.|\\r|\\n)*?xyz"}) {
        SearchOptions o = Options(SearchTarget::Code, SearchMode::Regex, pattern);
        o.exactMatch = false;
        NodeMatcher matcher(o);
        const SearchResult r = FindNextHit(f.tree, f.store, matcher, 0);
        EXPECT_EQ(r.outcome, SearchOutcome::Hit) << pattern;
        EXPECT_EQ(r.item, 8) << pattern;
    }
}

TEST(Search, HitMessage) {
    EXPECT_EQ(GbkToUtf8(HitMessage(0, G("易语言代码"))), "在第 1 条找到：易语言代码");
}

}  // namespace
}  // namespace quelmora
