// Find next, find all and quelmora-cli find examine the nodes through one NodeMatcher: for each set of options
// they find the same nodes, they refuse the same patterns, and a search compiles its pattern once.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "SearchFixture.h"
#include "search/FindAll.h"
#include "search/NodeMatcher.h"
#include "search/Search.h"
#include "support/CliRun.h"

namespace quelmora {
namespace {

using testing::FixtureNode;
using testing::LibraryFixture;
using Items = std::vector<int>;

std::string G(const std::string& utf8) {
    return Utf8ToGbk(utf8);
}

//  0 易语言代码
//  1   工具           "folder code"           (GBK B9A4 BEDF: the bytes A4BE between them are "ぞ")
//  2     取文本长度    ".子程序 取文本长度, 整数型\r\n返回 (0)"
//  3     Hello        "abcDEF"
//  4   数据            "x.y"
//  5     HelloWorld   "窗口"
//  6   axxb
//  7   ab             "xzy"
//  8   多行            "第一行\r\n  调用 Hello (1)\r\n\r\n返回 (hello)"
//  9     Hello子       "子代码 hello"
// 10   媋b             (GBK 8B61 62: "ab" in bytes, across a character's end)
// 11   ＨＥＬＬＯ       "ｈｅｌｌｏ"
// A deleted record (never in the tree) holds "hello" too.
std::vector<FixtureNode> Nodes() {
    std::vector<FixtureNode> nodes = testing::StandardNodes();
    nodes.push_back({"多行", 0, 1, "第一行\r\n  调用 Hello (1)\r\n\r\n返回 (hello)"});
    nodes.push_back({"Hello子", 8, 1, "子代码 hello"});
    nodes.push_back({"Hello删除", 0, 1, "hello", true});
    nodes.push_back({"媋b", 0, 1, ""});
    nodes.push_back({"ＨＥＬＬＯ", 0, 1, "ｈｅｌｌｏ"});
    return nodes;
}

struct OptionSet {
    std::vector<std::string> flags;  // quelmora-cli find's, which has no global match
    SearchTarget target;
    SearchMode mode;
    std::string textUtf8;
    bool caseSensitive = false;
    bool exactMatch = false;
    bool multiline = false;
    bool globalMatch = false;

    SearchOptions Options() const {
        SearchOptions o;
        o.target = target;
        o.mode = mode;
        o.text = G(textUtf8);
        o.caseSensitive = caseSensitive;
        o.exactMatch = exactMatch;
        o.multiline = multiline;
        o.globalMatch = globalMatch;
        return o;
    }
};

// Find next as the find button runs it, pressed again after every hit: a matcher of its own for every search,
// walked a node at a time.
Items FindNextFromTheRoot(LibraryFixture& f, const SearchOptions& options) {
    Items hits;
    for (int selected = 0;;) {
        NodeMatcher matcher(options);
        MatchBudget budget(SearchTimeLimit);
        SearchWalk walk(f.tree, f.store, matcher, selected, budget);
        while (walk.Running()) walk.Step(std::chrono::nanoseconds(0));
        if (walk.Result().outcome != SearchOutcome::Hit) return hits;
        hits.push_back(walk.Result().item);
        selected = walk.Result().item;
    }
}

Items FindAllItems(LibraryFixture& f, const SearchOptions& options) {
    FindAll all(f.tree, f.store, options);
    while (all.Running()) all.Step(std::chrono::milliseconds(0));
    EXPECT_EQ(all.State(), FindAllState::Finished);
    Items items;
    for (const FoundNode& hit : all.Hits()) items.push_back(hit.item);
    return items;
}

// The items of quelmora-cli find's lines ("index TAB name"): the tree's indexes.
Items CliItems(const std::string& libraryDir, const OptionSet& set) {
    std::vector<std::string> args{"find", libraryDir};
    args.insert(args.end(), set.flags.begin(), set.flags.end());
    args.push_back("--");
    args.push_back(G(set.textUtf8));
    const testing::CliResult cli = testing::RunCli(args);
    EXPECT_EQ(cli.status, cli.out.empty() ? 1 : 0) << cli.err;
    Items items;
    std::istringstream lines(cli.out);
    for (std::string line; std::getline(lines, line);) items.push_back(std::stoi(line));
    return items;
}

TEST(NodeMatcher, FindNextFindAllAndTheCliFindTheSameNodes) {
    using T = SearchTarget;
    using M = SearchMode;
    const struct {
        OptionSet set;
        Items items;
    } cases[] = {
        {{{}, T::Names, M::Plain, "hello"}, {3, 5, 9}},
        {{{"--code", "--case"}, T::Code, M::Plain, "hello", true}, {8, 9}},
        {{{"--both"}, T::NamesAndCode, M::Plain, "据x"}, {4}},  // across the seam of name and code
        {{{"--both", "--exact"}, T::NamesAndCode, M::Plain, "HelloabcDEF", false, true}, {3}},
        {{{"--exact"}, T::Names, M::Plain, "hello", false, true}, {}},  // exact compares bytes, case and all
        {{{"--code"}, T::Code, M::Plain, ""}, {1, 2, 3, 4, 5, 7, 8, 9, 11}},
        // GBK: found only at a character's start, and ASCII folding leaves the full-width letters alone.
        {{{}, T::Names, M::Plain, "ぞ"}, {}},
        {{{}, T::Names, M::Plain, "AB"}, {7}},
        {{{}, T::Names, M::Plain, "ｈｅｌｌｏ"}, {}},
        {{{"--code"}, T::Code, M::Plain, "调用"}, {8}},
        {{{"--wildcard"}, T::Names, M::Wildcard, "h*o"}, {3, 5, 9}},
        {{{"--wildcard", "--both"}, T::NamesAndCode, M::Wildcard, "x?y"}, {4, 7}},
        {{{"--wildcard", "--code", "--exact"}, T::Code, M::Wildcard, "x.y", false, true}, {4}},
        {{{"--wildcard", "--case"}, T::Names, M::Wildcard, "H*W", true}, {5}},
        {{{"--wildcard", "--case"}, T::Names, M::Wildcard, "h*w", true}, {}},
        {{{"--regex", "--code", "--multiline"}, T::Code, M::Regex, "^返回", false, false, true}, {2, 8}},
        {{{"--regex", "--code"}, T::Code, M::Regex, "^返回"}, {}},
        {{{"--regex", "--exact", "--case"}, T::Names, M::Regex, "H\\w+", true, true}, {3, 5}},
        {{{"--regex", "--both"}, T::NamesAndCode, M::Regex, "\\(\\d\\)"}, {2, 8}},
        {{{"--regex"}, T::Names, M::Regex, "ab"}, {7}},
        {{{"--regex"}, T::Names, M::Regex, "ｈｅｌｌｏ"}, {11}},  // the engine folds every letter
        {{{"--regex"}, T::Names, M::Regex, "l+o", false, false, false, true}, {3, 5, 9}},  // global: the same
    };
    LibraryFixture files(Nodes());
    files.store.CloseDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set.textUtf8);
        const SearchOptions options = c.set.Options();
        LibraryFixture f(Nodes());
        EXPECT_EQ(FindNextFromTheRoot(f, options), c.items);
        EXPECT_EQ(FindAllItems(f, options), c.items);
        EXPECT_EQ(CliItems(files.dir.Path(), c.set), c.items);
    }
}

// A pattern that cannot run examines nothing anywhere: find next and find all give the same words for it, and the
// CLI refuses it for the same reason.
TEST(NodeMatcher, ABadPatternIsRefusedAlikeEverywhere) {
    const struct {
        SearchMode mode;
        std::string textUtf8;
        PatternProblem refusal;
        std::string problemUtf8;  // what find next and find all say
        std::string cliSays;
    } cases[] = {
        {SearchMode::Regex, "节点(", PatternProblem::Invalid,
         "查找内容“节点(”不是有效的正则表达式：左括号“(”缺少对应的右括号“)”。", "not a valid pattern: "},
        {SearchMode::Wildcard, "*[z-a]", PatternProblem::Invalid, "”不是有效的通配符（转换为正则表达式后无效）：",
         "not a valid pattern: "},
        {SearchMode::Regex, "a{70000}", PatternProblem::TooLarge, "模式太大或嵌套太深，正则表达式引擎无法容纳",
         "the pattern is too large: "},
    };
    LibraryFixture files(Nodes());
    files.store.CloseDatabase();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textUtf8);
        SearchOptions options;
        options.target = SearchTarget::NamesAndCode;
        options.mode = c.mode;
        options.text = G(c.textUtf8);

        LibraryFixture f(Nodes());
        NodeMatcher matcher(options);
        EXPECT_EQ(matcher.Refusal(), c.refusal);
        EXPECT_NE(GbkToUtf8(matcher.Problem()).find(c.problemUtf8), std::string::npos) << GbkToUtf8(matcher.Problem());
        FindAll all(f.tree, f.store, options);
        EXPECT_EQ(all.State(), FindAllState::Refused);
        EXPECT_EQ(all.Problem(), matcher.Problem());

        const testing::CliResult cli = testing::RunCli(
            {"find", files.dir.Path(), c.mode == SearchMode::Regex ? "--regex" : "--wildcard", "--", options.text});
        EXPECT_EQ(cli.status, 2);
        EXPECT_EQ(cli.out, "");
        EXPECT_NE(cli.err.find(c.cliSays), std::string::npos) << cli.err;
    }
    // Plain text is never refused.
    SearchOptions plain;
    plain.text = G("节点(");
    EXPECT_EQ(NodeMatcher(plain).Problem(), "");
    EXPECT_EQ(NodeMatcher(plain).Refusal(), PatternProblem::None);
}

// One compilation per search, whatever the pattern: find next walking from hit to hit with its matcher, find all
// to its end, a pattern refused. Plain text compiles nothing.
TEST(NodeMatcher, ASearchCompilesItsPatternOnce) {
    const struct {
        SearchMode mode;
        const char* text;
    } cases[] = {
        {SearchMode::Plain, "hello"},   {SearchMode::Wildcard, "h*o"},   {SearchMode::Regex, "l+o"},
        {SearchMode::Regex, "a(b"},     {SearchMode::Regex, "a{70000}"}, {SearchMode::Wildcard, "a(b*"},
        {SearchMode::Regex, "(?<n>a)"},
    };
    LibraryFixture f(Nodes());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SearchOptions options;
        options.target = SearchTarget::NamesAndCode;
        options.mode = c.mode;
        options.text = c.text;
        const long once = c.mode == SearchMode::Plain ? 0 : 1;

        long before = RegexMatcher::CompiledPatterns();
        NodeMatcher matcher(options);
        for (SearchResult r = FindNextHit(f.tree, f.store, matcher, 0); r.outcome == SearchOutcome::Hit;
             r = FindNextHit(f.tree, f.store, matcher, r.item)) {
        }
        EXPECT_EQ(RegexMatcher::CompiledPatterns() - before, once) << "find next";

        before = RegexMatcher::CompiledPatterns();
        FindAll all(f.tree, f.store, options);
        while (all.Running()) all.Step(std::chrono::milliseconds(0));
        EXPECT_EQ(RegexMatcher::CompiledPatterns() - before, once) << "find all";
    }
}

}  // namespace
}  // namespace quelmora
