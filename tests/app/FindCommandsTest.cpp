// The find commands headless: the search from the selected item, its hit in the status bar, the find window
// opened when there is nothing to search for, and patterns that do not compile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/FindCommands.h"
#include "library/NodeTreeFixture.h"
#include "search/NodeMatcher.h"
#include "search/SearchFixture.h"
#include "search/SearchTexts.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

std::string Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

class RecordedFindWindow : public FindWindowHost {
public:
    std::vector<bool> shown;  // modal flags, in order
    void ShowFindWindow(bool modal) override { shown.push_back(modal); }

    // A long search: how often each step came, and what the user does while the events run.
    int begun = 0;
    int eventTurns = 0;
    int ended = 0;
    std::function<void(int turn)> whileEventsRun;
    void BeginLongSearch() override { ++begun; }
    void LetEventsRun() override {
        ++eventTurns;
        if (whileEventsRun) whileEventsRun(eventTurns);
    }
    void EndLongSearch() override { ++ended; }
};

class FindCommandsTest : public ::testing::Test {
protected:
    LibraryFixture library;
    SearchOptions options;
    ScriptedPrompts prompts;
    FakeMessagePanel panel;
    FakeBlinkTimer timer;
    StatusFlash flash{panel, timer};
    RecordedFindWindow window;
    FindCommands find{library.tree, library.store, options, prompts, flash, window};
    int selections = 0;

    void SetUp() override {
        library.tree.SetSelectionHandler([this] { ++selections; });
    }
    void Search(SearchMode mode, const char* textUtf8, int selected = 0) {
        options.mode = mode;
        options.text = Gbk(textUtf8);
        library.tree.Select(selected);
        selections = 0;
    }
};

TEST_F(FindCommandsTest, OpenFindShowsTheWindowWithoutWaiting) {
    find.OpenFind();
    EXPECT_EQ(window.shown, std::vector<bool>{false});
}

TEST_F(FindCommandsTest, FindNextWithoutTextOpensTheWindowModallyInsteadOfSearching) {
    Search(SearchMode::Plain, "", 3);
    find.FindNext();
    EXPECT_EQ(window.shown, std::vector<bool>{true});
    EXPECT_EQ(library.tree.Selected(), 3);
    EXPECT_TRUE(prompts.asked.empty());
}

TEST_F(FindCommandsTest, FindNextWalksFromHitToHitWithTheHitInTheStatusBar) {
    Search(SearchMode::Plain, "Hello");
    find.FindNext();
    EXPECT_EQ(library.tree.Selected(), 3);
    EXPECT_EQ(panel.text, Gbk("在第 4 条找到：Hello"));
    EXPECT_GT(panel.fits, 0);
    find.FindNext();
    EXPECT_EQ(library.tree.Selected(), 5);
    EXPECT_EQ(panel.text, Gbk("在第 6 条找到：HelloWorld"));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(window.shown.empty());

    // Past the last hit: the no-hit box, and the root is selected.
    find.FindNext();
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, searchtexts::NoHitMessage());
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Information);
    EXPECT_EQ(library.tree.Selected(), 0);
}

TEST_F(FindCommandsTest, AHitStopsAMessageStillBlinking) {
    flash.FlashStatusMessage("blinking");
    Search(SearchMode::Plain, "axxb");
    find.RunFind();
    EXPECT_FALSE(timer.running);
    timer.Fire();
    EXPECT_EQ(panel.text, Gbk("在第 7 条找到：axxb"));
}

// A search that runs long shows how far it got and lets the window's events run between slices; stopped there
// (Escape, or the find button pressed again), it keeps the selection and says where it stopped.
TEST_F(FindCommandsTest, ALongSearchShowsProgressAndCanBeStopped) {
    find.SetSearchPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));  // one item a slice
    const struct {
        const char* what;
        std::function<void(FindCommands&)> stop;
    } ways[] = {
        {"escape", [](FindCommands& f) { f.StopSearch(); }},
        {"the find button", [](FindCommands& f) { EXPECT_EQ(f.RunFind(), NoItem); }},
    };
    for (const auto& way : ways) {
        Search(SearchMode::Plain, "zzz", 1);
        window.begun = window.eventTurns = window.ended = 0;
        std::vector<std::string> progress;
        window.whileEventsRun = [&](int turn) {
            progress.push_back(GbkToUtf8(panel.text));
            EXPECT_TRUE(find.Searching());
            if (turn == 2) way.stop(find);
        };
        EXPECT_EQ(find.RunFind(), NoItem) << way.what;
        EXPECT_EQ(window.begun, 1) << way.what;
        EXPECT_EQ(window.ended, 1) << way.what;
        EXPECT_EQ(window.eventTurns, 2) << way.what;
        EXPECT_EQ(progress, (std::vector<std::string>{"正在查找第 4 条（共 8 条），按 Esc 停止……",
                                                      "正在查找第 5 条（共 8 条），按 Esc 停止……"}))
            << way.what;
        EXPECT_EQ(GbkToUtf8(panel.text), "查找已停止，第 5 条及其后的节点没有查找。") << way.what;
        EXPECT_TRUE(prompts.asked.empty()) << way.what;
        EXPECT_EQ(library.tree.Selected(), 1) << way.what;
        EXPECT_FALSE(find.Searching());
    }

    // Not stopped, the same search ends as before, the progress gone from the status bar; a stop asked before
    // the next search changes nothing.
    window.whileEventsRun = nullptr;
    Search(SearchMode::Plain, "zzz", 5);
    EXPECT_EQ(find.RunFind(), NoItem);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, searchtexts::NoHitMessage());
    EXPECT_EQ(library.tree.Selected(), 0);
    EXPECT_EQ(panel.text, "");
    find.StopSearch();
    Search(SearchMode::Plain, "Hello", 1);
    EXPECT_EQ(find.RunFind(), 3);
    EXPECT_EQ(panel.text, Gbk("在第 4 条找到：Hello"));
    // A quick search never gets as far as showing progress.
    find.SetSearchPacing(FindCommands::ProgressDelay, FindCommands::SearchSlice);
    window.begun = 0;
    EXPECT_EQ(find.RunFind(), 5);
    EXPECT_EQ(window.begun, 0);
}

TEST_F(FindCommandsTest, APatternThatDoesNotCompileIsAWarningAndExaminesNothing) {
    for (SearchMode mode : {SearchMode::Regex, SearchMode::Wildcard}) {
        Search(mode, "Hel(lo", 2);
        prompts.asked.clear();
        EXPECT_EQ(find.RunFind(), NoItem);
        ASSERT_EQ(prompts.asked.size(), 1u) << static_cast<int>(mode);
        EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(prompts.asked[0].text, NodeMatcher(options).Problem());
        EXPECT_NE(prompts.asked[0].text, searchtexts::NoHitMessage());
        EXPECT_EQ(library.tree.Selected(), 2) << "the selection stays";
        EXPECT_EQ(selections, 0);
        EXPECT_EQ(panel.text, "");
    }
}

// The find button and find all each compile the pattern once, a refused one too, and give a refused pattern
// the same words.
TEST_F(FindCommandsTest, FindNextAndFindAllCompileOncePerSearchAndSayTheSame) {
    for (const char* pattern : {"l+o", "Hel(lo", "a{70000}", "\\p{L}"}) {
        Search(SearchMode::Regex, pattern);
        prompts.asked.clear();
        long before = RegexMatcher::CompiledPatterns();
        find.RunFind();
        EXPECT_EQ(RegexMatcher::CompiledPatterns() - before, 1) << pattern;
        before = RegexMatcher::CompiledPatterns();
        const std::unique_ptr<FindAll> all = find.StartFindAll();
        while (all->Running()) all->Step(std::chrono::milliseconds(0));
        EXPECT_EQ(RegexMatcher::CompiledPatterns() - before, 1) << pattern;
        if (all->State() != FindAllState::Refused) continue;
        ASSERT_EQ(prompts.asked.size(), 1u) << pattern;
        EXPECT_EQ(prompts.asked[0].text, all->Problem()) << pattern;
    }
}

TEST(SearchPatternProblemTest, SaysWhyInChinese) {
    struct Case {
        SearchMode mode;
        const char* pattern;
        const char* says;  // UTF-8; empty: the pattern is fine
    };
    const Case cases[] = {
        {SearchMode::Regex, "a(b", "”不是有效的正则表达式：左括号“(”缺少对应的右括号“)”。"},
        {SearchMode::Regex, "a)b", "第 2 个字符处的右括号“)”没有对应的左括号"},
        {SearchMode::Regex, "*a", "第 1 个字符处的量词前面没有可重复的内容"},
        {SearchMode::Regex, "a**", "量词前面没有可重复的内容"},
        {SearchMode::Regex, "[abc", "字符集缺少右方括号“]”"},
        {SearchMode::Regex, "[z-a]", "范围顺序颠倒"},
        {SearchMode::Regex, "a{3,1}", "量词范围顺序颠倒"},
        {SearchMode::Regex, "\\p{L}", "第 2 个字符处的转义序列不受支持"},
        {SearchMode::Regex, "ab\\", "模式以单独的反斜杠“\\”结尾"},
        {SearchMode::Regex, "(?<n>a)", "分组形式不受支持"},
        // What only the engine refuses comes in its own words.
        {SearchMode::Regex, "a{70000}", "模式太大或嵌套太深，正则表达式引擎无法容纳"},
        {SearchMode::Wildcard, "a(b*", "”不是有效的通配符（转换为正则表达式后无效）：左括号"},
        {SearchMode::Regex, "a.*b|[a-z]+\\d{2,3}", ""},
        {SearchMode::Wildcard, "*.txt", ""},
        {SearchMode::Plain, "a(b", ""},
    };
    for (const Case& c : cases) {
        SearchOptions options;
        options.mode = c.mode;
        options.text = Gbk(c.pattern);
        const std::string problem = GbkToUtf8(NodeMatcher(options).Problem());
        if (*c.says == '\0') {
            EXPECT_EQ(problem, "") << c.pattern;
            continue;
        }
        EXPECT_NE(problem.find(std::string("查找内容“") + c.pattern + "”"), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.says), std::string::npos) << c.pattern << ": " << problem;
    }
}

TEST(SearchPatternProblemTest, QuotesALongPatternShortened) {
    SearchOptions options;
    options.mode = SearchMode::Regex;
    options.text = std::string(200, 'a') + "(";
    const std::string problem = NodeMatcher(options).Problem();
    EXPECT_NE(problem.find(std::string(80, 'a') + Gbk("...”")), std::string::npos);
    EXPECT_EQ(problem.find(std::string(81, 'a')), std::string::npos);
}

}  // namespace
