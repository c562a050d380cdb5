#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/PatternTranslation.h"
#include "search/PlainTextFinder.h"
#include "search/RegexMatcher.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

std::string G(const std::string& utf8) {
    return Utf8ToGbk(utf8);
}

struct Flags {
    bool ignoreCase = false;
    bool multiline = false;
    bool global = false;
};
constexpr Flags Plain{};
constexpr Flags Global{false, false, true};
constexpr Flags MultiGlobal{false, true, true};
constexpr Flags IgnoreCase{true, false, false};

struct MatchCase {
    const char* pattern;  // UTF-8
    std::string subject;  // UTF-8
    Flags flags;
    std::vector<std::pair<int, int>> spans;  // character index and length of each match
};

class RegexMatchTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(RegexMatchTable, FindsTheExpectedMatches) {
    const MatchCase& c = GetParam();
    RegexMatcher m;
    m.Create(G(c.pattern), c.flags.ignoreCase, c.flags.multiline, c.flags.global);
    ASSERT_TRUE(m.PatternAccepted()) << c.pattern;
    std::string subject = G(c.subject);
    ASSERT_EQ(m.Match(subject), static_cast<int>(c.spans.size())) << c.pattern;
    std::u32string chars = GbkToUtf32(subject);
    for (std::size_t i = 0; i < c.spans.size(); ++i) {
        int n = static_cast<int>(i) + 1;
        EXPECT_EQ(m.MatchIndex(n), c.spans[i].first) << c.pattern << " match " << n;
        EXPECT_EQ(m.MatchLength(n), c.spans[i].second) << c.pattern << " match " << n;
        EXPECT_EQ(m.MatchValue(n), Utf32ToGbk(chars.substr(c.spans[i].first, c.spans[i].second))) << c.pattern;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Semantics, RegexMatchTable,
    ::testing::Values(
        // The dot takes a carriage return but not a line feed, and one Chinese character is one character.
        MatchCase{"a.c", "a\rc", Plain, {{0, 3}}}, MatchCase{"a.c", "a\nc", Plain, {}},
        MatchCase{"a.c", "a中c", Plain, {{0, 3}}},
        // Anchors: only the very ends without Multiline, every CR and LF with it.
        MatchCase{".*$",
                  "File1.zip.exe\r\nFile2.com\r\nFile 3",
                  MultiGlobal,
                  {{0, 14}, {14, 0}, {15, 10}, {25, 0}, {26, 6}, {32, 0}}},
        MatchCase{"a$", "a\n", Plain, {}}, MatchCase{"a$", "a\r\n", MultiGlobal, {{0, 1}}},
        MatchCase{"^", "a\r\nb\n", MultiGlobal, {{0, 0}, {2, 0}, {3, 0}, {5, 0}}}, MatchCase{"^b", "a\nb", Plain, {}},
        MatchCase{"^b|c$", "b\nc", Global, {{0, 1}, {2, 1}}},
        // Class escapes are ASCII.
        MatchCase{"\\s", "a　b\vc", Global, {{3, 1}}}, MatchCase{"\\w+", "café中x_1", Global, {{0, 3}, {5, 3}}},
        MatchCase{"\\d", "１2", Global, {{1, 1}}}, MatchCase{"\\bx", "éx", Plain, {{1, 1}}},
        MatchCase{"[\\s\\d]+", "a 1\t2b", Plain, {{1, 4}}}, MatchCase{"[\\w-z]+", "a-z!", Plain, {{0, 3}}},
        // Lookahead, non-capturing groups, lazy quantifiers, back references.
        MatchCase{"Windows(?!95)", "Windows95", Plain, {}}, MatchCase{"Windows(?=9)", "Windows98", Plain, {{0, 7}}},
        MatchCase{"(?:ab)+", "ababa", Plain, {{0, 4}}}, MatchCase{"o+?", "foo", Plain, {{1, 1}}},
        MatchCase{"o{1,2}?", "foo", Plain, {{1, 1}}}, MatchCase{"(.)\\1", "abccd", Plain, {{2, 2}}},
        MatchCase{"(a)|\\1b", "b", Plain, {{0, 1}}}, MatchCase{"\\1(a)", "a", Plain, {{0, 1}}},
        // Code escapes: two hex digits, four for \u, octal up to \377, \c with a letter; else the character.
        MatchCase{"\\x041",
                  "\x04"
                  "1",
                  Plain,
                  {{0, 2}}},
        MatchCase{"\\0011",
                  "\x01"
                  "1",
                  Plain,
                  {{0, 2}}},
        MatchCase{"\\2441", "¤1", Plain, {{0, 2}}}, MatchCase{"\\400", " 0", Plain, {{0, 2}}},
        MatchCase{"\\1011", "A1", Plain, {{0, 2}}}, MatchCase{"\\u4E2D", "文中", Plain, {{1, 1}}},
        MatchCase{"\\u00A9", "u00A9", Plain, {}}, MatchCase{"\\x4", "x4", Plain, {{0, 2}}},
        MatchCase{"\\1", "\x01", Plain, {{0, 1}}}, MatchCase{"\\8", "8", Plain, {{0, 1}}},
        MatchCase{"\\cJ", "\n", Plain, {{0, 1}}}, MatchCase{"\\c1", "c1", Plain, {{0, 2}}},
        MatchCase{"\\v", "\v", Plain, {{0, 1}}}, MatchCase{"\\中\\.\\y", "中.y", Plain, {{0, 3}}},
        // Classes: a leading ] is a member; braces that are no quantifier are literal.
        MatchCase{"[]a]", "]", Plain, {{0, 1}}}, MatchCase{"[^]a]", "]a中", Plain, {{2, 1}}},
        MatchCase{"[[:a]+", "[:a", Plain, {{0, 3}}}, MatchCase{"a{2}", "aaa", Plain, {{0, 2}}},
        MatchCase{"a{,2}", "a{,2}", Plain, {{0, 5}}}, MatchCase{"}]", "}]", Plain, {{0, 2}}},
        // Global walks on one character after an empty match.
        MatchCase{"", "test", Global, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        MatchCase{"a*", "baa", Global, {{0, 0}, {1, 2}, {3, 0}}},
        MatchCase{"", "中文", Global, {{0, 0}, {1, 0}, {2, 0}}},
        // Case folding covers every letter, but only when asked for.
        MatchCase{"abc", "xABC", IgnoreCase, {{1, 3}}}, MatchCase{"abc", "xABC", Plain, {}},
        MatchCase{"αβγ", "ΑΒΓ", IgnoreCase, {{0, 3}}}, MatchCase{"привет", "ПРИВЕТ", IgnoreCase, {{0, 6}}},
        MatchCase{"ａｂ", "ＡＢ", IgnoreCase, {{0, 2}}}, MatchCase{"[ａ-ｚ]+", "ＡＢ", IgnoreCase, {{0, 2}}},
        MatchCase{"ａｂ", "ＡＢ", Plain, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RegexMatcher, MatchesCharactersNotBytes) {
    RegexMatcher m;
    // 0x81 0x41 is one Chinese character whose second byte is an ASCII 'A'.
    m.Create("a", true, false, true);
    EXPECT_EQ(m.Match("\x81\x41"), 0);
    m.Create(".", false, false, true);
    EXPECT_EQ(m.Match("\x81\x41"
                      "b"),
              2);
    EXPECT_EQ(m.MatchValue(1), "\x81\x41");
    EXPECT_EQ(m.MatchIndex(2), 1);
}

// A byte that is not GBK is one character of its own and comes back as itself; the ASCII byte after it stays
// a character that patterns find.
TEST(RegexMatcher, BytesThatAreNotGbkAreCharactersOfTheirOwn) {
    RegexMatcher m;
    m.Create("A.B", false, false, true);
    ASSERT_EQ(m.Match("xA\xFF"
                      "B"),
              1);
    EXPECT_EQ(m.MatchValue(1),
              "A\xFF"
              "B");
    EXPECT_EQ(m.MatchIndex(1), 1);
    m.Create("E", false, false, true);
    ASSERT_EQ(m.Match("\xA1"
                      "E"),
              1);
    EXPECT_EQ(m.MatchIndex(1), 1);
    EXPECT_EQ(m.ReplaceMatches("\xA1"
                               "E\xD2\xD7"
                               "E",
                               "e"),
              "\xA1"
              "e\xD2\xD7"
              "e");
}

TEST(RegexMatcher, RefusesConstructsTheScriptingEngineDoesNotKnow) {
    const char* invalid[] = {"(a",       "[a",    "*a",       "a)",    "(?<=a)b", "(?<!a)b", "(?<n>a)",
                             "(?P<n>a)", "(?i)a", "(?i:a)",   "(?>a)", "(?#x)a",  "a++",     "a*+",
                             "a{2}+",    "a**",   "a{3,1}",   "|*",    "\\A",     "\\p{L}",  "\\Qa\\E",
                             "a\\z",     "\\",    "[\\p{L}]", "^*",    "\\b+"};
    for (const char* pattern : invalid) {
        RegexMatcher m;
        EXPECT_TRUE(m.Create(pattern, false, false, true));
        EXPECT_FALSE(m.PatternAccepted()) << pattern;
        EXPECT_EQ(m.Problem(), PatternProblem::Invalid) << pattern;
        EXPECT_EQ(m.CurrentPattern(), pattern);
        EXPECT_EQ(m.Match("a(ab*+{}?<=\\zpPL"), 0) << pattern;
        EXPECT_EQ(m.MatchValue(1), "");
        EXPECT_EQ(m.SubmatchCount(), 0);
        EXPECT_EQ(m.ReplaceMatches("ab", "x"), "ab") << pattern;
    }
}

TEST(RegexMatcher, RunIntoTheLimitsGivesNoMatchesAndStaysUsable) {
    RegexMatcher m;
    m.Create("(a+)+$", false, false, true);
    std::string subject(100000, 'a');
    subject += 'b';
    EXPECT_EQ(m.Match(subject), 0);
    EXPECT_EQ(m.LastStop(), MatchStop::TooCostly);  // no answer, not a miss
    EXPECT_EQ(m.MatchValue(1), "");
    EXPECT_EQ(m.ReplaceMatches(subject, "x"), subject);
    EXPECT_EQ(m.Match("aa"), 1);
    EXPECT_EQ(m.LastStop(), MatchStop::None);
    EXPECT_EQ(m.SubmatchValue(1, 1), "aa");
    EXPECT_EQ(m.Match("ab"), 0);
    EXPECT_EQ(m.LastStop(), MatchStop::None);  // a clean miss
}

// Valid patterns that are more than the engine compiles say so, unlike patterns that are wrong.
TEST(RegexMatcher, TooLargePatternsAreNotInvalidOnes) {
    const std::string tooLarge[] = {"(?:abcdefgh){9000}", "a{70000}", std::string(300, '(') + std::string(300, ')'),
                                    std::string(200000, 'a')};
    for (const std::string& pattern : tooLarge) {
        RegexMatcher m;
        m.Create(pattern, false, false, false);
        EXPECT_FALSE(m.PatternAccepted()) << pattern.substr(0, 30);
        EXPECT_EQ(m.Problem(), PatternProblem::TooLarge) << pattern.substr(0, 30);
    }
    RegexMatcher m;
    EXPECT_EQ(m.Problem(), PatternProblem::None);
    m.Create("a{2000}", false, false, false);
    EXPECT_TRUE(m.PatternAccepted());
    EXPECT_EQ(m.Problem(), PatternProblem::None);
}

// The engine's limit holds per starting position only; a budget bounds a whole run and a run of many subjects.
TEST(RegexMatcher, ABudgetStopsARunWhoseTimeIsUsedUp) {
    RegexMatcher m;
    m.Create("b", false, false, true);
    MatchBudget none(std::chrono::milliseconds(0));
    EXPECT_EQ(m.Match("aaab", none), 0);
    EXPECT_EQ(m.LastStop(), MatchStop::OutOfBudget);
    MatchBudget enough(std::chrono::milliseconds::max());  // does not overflow into the past
    EXPECT_EQ(m.Match("aaabb", enough), 2);
    EXPECT_EQ(m.LastStop(), MatchStop::None);
    // A budget changes nothing about the matches; without one the callout that checks it is never called.
    EXPECT_EQ(m.Match("aaabb"), 2);
    EXPECT_EQ(m.MatchIndex(2), 4);
}

TEST(RegexMatcher, GroupsAndTheirCount) {
    RegexMatcher m;
    m.Create("(a|b)+|(c)", false, false, false);
    ASSERT_EQ(m.Match("aa"), 1);
    EXPECT_EQ(m.SubmatchCount(), 2);
    EXPECT_EQ(m.SubmatchValue(1, 1), "a");
    EXPECT_EQ(m.SubmatchValue(1, 2), "");
    // Out of range reads are empty, never a crash.
    EXPECT_EQ(m.SubmatchValue(1, 3), "");
    EXPECT_EQ(m.SubmatchValue(2, 1), "");
    EXPECT_EQ(m.SubmatchValue(0, 1), "");
    EXPECT_EQ(m.MatchValue(0), "");
    EXPECT_EQ(m.Match("x"), 0);
    EXPECT_EQ(m.SubmatchCount(), 0);
}

TEST(RegexMatcher, LifecycleOfTheWrapper) {
    RegexMatcher m;
    EXPECT_EQ(m.CurrentPattern(), "");
    EXPECT_EQ(m.Match("a"), 0);
    // Flags left out are all true: ignore case, multiline, global.
    m.Create("a");
    EXPECT_EQ(m.MatchCount(), 0);
    EXPECT_EQ(m.Match("xAya"), 2);
    EXPECT_EQ(m.MatchCount(), 2);
    EXPECT_EQ(m.MatchValue(1), "A");
    EXPECT_EQ(m.MatchValue(2), "a");
    m.Create("a", false, false, false);
    EXPECT_EQ(m.MatchCount(), 0);
    EXPECT_EQ(m.Match("aa"), 1);

    RegexMatcher copy = m.Copy();
    EXPECT_EQ(copy.MatchCount(), 1);
    EXPECT_EQ(copy.CurrentPattern(), "a");
    m.Create("b", false, false, false);
    EXPECT_EQ(copy.MatchValue(1), "a");  // the copy keeps its own handles
    EXPECT_EQ(copy.Match("xa"), 1);
    EXPECT_EQ(m.CurrentPattern(), "b");

    m.Destroy();
    EXPECT_EQ(m.CurrentPattern(), "");
    EXPECT_EQ(m.Match("b"), 0);
    EXPECT_EQ(m.MatchValue(1), "");
}

struct ReplaceCase {
    const char* pattern;  // UTF-8
    bool global;
    std::string subject;      // UTF-8
    std::string replacement;  // UTF-8
    std::string expected;     // UTF-8
};

class RegexReplaceTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(RegexReplaceTable, ExpandsTheReplacement) {
    const ReplaceCase& c = GetParam();
    RegexMatcher m;
    m.Create(G(c.pattern), false, false, c.global);
    EXPECT_EQ(m.ReplaceMatches(G(c.subject), G(c.replacement)), G(c.expected)) << c.pattern << " / " << c.replacement;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RegexReplaceTable,
    ::testing::Values(ReplaceCase{"", true, "xxx", "y", "yxyxyxy"}, ReplaceCase{"a*?", true, "aa", "-", "-a-a-"},
                      ReplaceCase{"a*", true, "baa", "-", "-b--"}, ReplaceCase{"o", false, "foo", "0", "f0o"},
                      ReplaceCase{"(\\w+)\\s(\\w+)", false, "John Smith", "$2 $1", "Smith John"},
                      ReplaceCase{"b", false, "abc", "[$']", "a[c]c"}, ReplaceCase{"b", false, "abc", "[$`]", "a[a]c"},
                      ReplaceCase{"b", false, "abc", "[$&]", "a[b]c"}, ReplaceCase{"(a)(b)", false, "ab", "$3", "$3"},
                      ReplaceCase{"(a)(b)", false, "ab", "$$1", "$1"},
                      ReplaceCase{"(a)(b)", false, "ab", "$0$x$", "$0$x$"},
                      ReplaceCase{"(a)(b)", false, "ab", "$12", "a2"}, ReplaceCase{"(a)(b)", false, "ab", "$02", "b"},
                      ReplaceCase{"(a)|(b)", true, "ab", "[$2]", "[][b]"},
                      ReplaceCase{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", false, "abcdefghijkl", "$12$1", "la"},
                      ReplaceCase{"中", true, "中文中", "$&$&", "中中文中中"},
                      ReplaceCase{"文", false, "中文字", "$`|$'", "中中|字字"},
                      ReplaceCase{"(a", true, "(a", "x", "(a"}, ReplaceCase{"z", true, "abc", "x", "abc"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(RegexMatcher, KeepsBytesTheCodecCannotDecode) {
    RegexMatcher m;
    m.Create("y", false, false, true);
    // A lone 0xFF before a control character is one undecodable character of one byte.
    EXPECT_EQ(m.ReplaceMatches("x\xFF\ty\xFF", "z"), "x\xFF\tz\xFF");
    m.Create(".+", false, false, false);
    ASSERT_EQ(m.Match("x\xFF\ty"), 1);
    EXPECT_EQ(m.MatchValue(1), "x\xFF\ty");
    EXPECT_EQ(m.MatchLength(1), 4);
}

// The same pattern with each "*" and "+" written as "{0,}" and "{1,}", a form the matcher runs as written.
std::string Unfolded(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) {
            out += pattern.substr(i++, 2);
        } else if (pattern[i] == '*') {
            out += "{0,}";
        } else if (pattern[i] == '+') {
            out += "{1,}";
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// Groups of one-character alternatives under * or + ("(.|\n)*", the way to match across lines) run as classes:
// every match and every group's text stay what the group itself gives, on random short subjects.
TEST(RegexMatcher, RepeatedGroupsOfSingleCharactersMatchAsTheGroupsDo) {
    struct Case {
        const char* pattern;
        bool groupsRead;  // false: only the matches are compared (GroupUse::Unread)
    };
    const Case cases[] = {
        {"(.|\\n)*x", true},        {"(\\n|.)+x", true},
        {"a(.|\\n)*?x", true},      {"(.|\\r|\\n)+?(x|b)", true},
        {"(?:\\s|\\S)*b", true},    {"([\\s\\S])*\\1", true},
        {"(a|[b-d]|\\x78)+", true}, {"(a|\\n|中)*b(.|a)*", true},
        {"x(.|\\s)*$", true},       {"(.|a)+", true},
        {"(.|\\r\\n)*x", false},    {"(?:.|\\r\\n)+b", true},
        {"(a|b|\\r\\n)+", false},   {"(.|\\r\\n)*(x)\\2", false},
    };
    const std::vector<std::string> pieces = {"a", "b", "x", "\r", "\n", G("中"), " "};
    std::mt19937 random(5);
    for (const Case& c : cases) {
        const std::string pattern = G(c.pattern);
        for (bool multiline : {false, true}) {
            RegexMatcher folded;
            folded.Create(pattern, true, multiline, true, c.groupsRead ? GroupUse::Read : GroupUse::Unread);
            RegexMatcher plain;
            plain.Create(Unfolded(pattern), true, multiline, true);
            ASSERT_TRUE(folded.PatternAccepted()) << c.pattern;
            ASSERT_TRUE(plain.PatternAccepted()) << c.pattern;
            for (int i = 0; i < 300; ++i) {
                std::string subject;
                for (int k = static_cast<int>(random() % 12); k >= 0; --k) subject += pieces[random() % pieces.size()];
                const int count = plain.Match(subject);
                ASSERT_EQ(folded.Match(subject), count) << c.pattern << " on " << subject;
                for (int n = 1; n <= count; ++n) {
                    ASSERT_EQ(folded.MatchIndex(n), plain.MatchIndex(n)) << c.pattern << " on " << subject;
                    ASSERT_EQ(folded.MatchLength(n), plain.MatchLength(n)) << c.pattern << " on " << subject;
                    ASSERT_EQ(folded.SubmatchCount(), plain.SubmatchCount()) << c.pattern;
                    for (int g = 1; c.groupsRead && g <= plain.SubmatchCount(); ++g) {
                        ASSERT_EQ(folded.SubmatchValue(n, g), plain.SubmatchValue(n, g))
                            << c.pattern << " on " << subject << " group " << g;
                    }
                }
            }
        }
    }
}

// On a subject of 10 MB those groups find their hit at the end, where repeating the group itself runs out of
// the engine's stack.
TEST(RegexMatcher, RepeatedGroupsOfSingleCharactersSpanALongSubject) {
    const std::string line = G("  .局部变量 文本, 文本型\r\n");
    std::string subject;
    subject.reserve(10u << 20);
    while (subject.size() < (10u << 20)) subject += line;
    subject += "xyz";
    struct Case {
        const char* pattern;
        GroupUse groups;
    };
    const Case cases[] = {{"(.|\\n)*x", GroupUse::Read},
                          {"(\\n|.)+?x", GroupUse::Read},
                          {"(.|\\r\\n)*x", GroupUse::Unread},
                          {"(?:[\\s\\S])*x", GroupUse::Read}};
    for (const Case& c : cases) {
        RegexMatcher m;
        m.Create(c.pattern, false, false, false, c.groups);
        ASSERT_EQ(m.Match(subject), 1) << c.pattern;
        EXPECT_EQ(m.LastStop(), MatchStop::None) << c.pattern;
        EXPECT_EQ(m.MatchByteStart(1), 0) << c.pattern;
        EXPECT_EQ(static_cast<std::size_t>(m.MatchByteLength(1)), subject.size() - 2) << c.pattern;
    }
}

// Random patterns from the syntax's own characters over mixed GBK subjects: nothing crashes, and every match
// reported is the slice of the subject that its character index and length name.
TEST(RegexMatcher, RandomPatternsKeepMatchesConsistent) {
    const std::vector<std::string> patternPieces = {
        "a", "b", G("中"), ".", "*", "+",   "?",   "*?",  "(",   ")",     "(?:",   "(?=", "(?!",    "|",
        "[", "]", "^",     "-", "$", "\\1", "\\s", "\\w", "\\b", "{1,2}", "\\x41", "\\",  "\\u4E2D"};
    const std::vector<std::string> subjectPieces = {"a", "b", "A", G("中"), G("文"), "\r", "\n", " ", "\x81\x41"};
    std::mt19937 random(11);
    for (int i = 0; i < 3000; ++i) {
        std::string pattern, subject;
        for (int k = static_cast<int>(random() % 6); k >= 0; --k)
            pattern += patternPieces[random() % patternPieces.size()];
        for (int k = static_cast<int>(random() % 10); k >= 0; --k)
            subject += subjectPieces[random() % subjectPieces.size()];
        RegexMatcher m;
        m.Create(pattern, random() % 2 == 0, random() % 2 == 0, random() % 2 == 0);
        int count = m.Match(subject);
        if (!m.PatternAccepted()) {
            ASSERT_EQ(count, 0);
            continue;
        }
        std::u32string chars = GbkToUtf32(subject);
        for (int n = 1; n <= count; ++n) {
            ASSERT_EQ(m.MatchValue(n), Utf32ToGbk(chars.substr(static_cast<std::size_t>(m.MatchIndex(n)),
                                                               static_cast<std::size_t>(m.MatchLength(n)))))
                << "pattern " << pattern << " match " << n;
            ASSERT_TRUE(n == 1 || m.MatchIndex(n) >= m.MatchIndex(n - 1) + m.MatchLength(n - 1));
        }
        m.ReplaceMatches(subject, "$1$&$`$'$$");
    }
}

// The bytes a search looks for before it runs a pattern: never any that a match can do without.
TEST(RequiredLiteral, TakesOnlyWhatEveryMatchHolds) {
    struct Case {
        const char* pattern;
        bool ignoreCase;
        const char* required;
    };
    const Case cases[] = {
        {"hello", false, "hello"},    {"ab.cdef", false, "cdef"},
        {"ab?cd", false, "cd"},                                    // b may be left out
        {"abc*de", false, "ab"},                                   // so may c
        {"abc+de", false, "abc"},                                  // c once at least, then more c's before d
        {"ab{0,2}cd", false, "cd"},                                // a count, whatever it is, passes over its letter
        {"x{2}yz", false, "yz"},      {"ab|cd", false, ""},        // alternatives at the top
        {"(ab|cd)efg", false, "efg"},                              // groups are passed over
        {"(?:abc)+d", false, "d"},    {"(?i)abc", false, ""},      // a group form the syntax does not know
        {"[]ab]cd", false, "cd"},                                  // "]" first in a class is one of its characters
        {"[^]ab]cd", false, "cd"},    {"\\x41 bc", false, " bc"},  // an escape and its digits
        {"\\u0041 bc", false, " bc"}, {"\\12 ab", false, " ab"},
        {"\\x41bc", false, ""},     // letters and digits right after an escape are passed over
        {"\\.com", false, ".com"},  // punctuation after a backslash stands for itself
        {"a\\.?bc", false, "bc"},     {"a\\.+b", false, "a."},
        {"risk", true, "ri"},  // caseless s and k also match signs outside ASCII
        {"risk", false, "risk"},      {"^abc$", false, "abc"},
        {"a+?bc", false, "bc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequiredLiteral(GbkToUtf32(c.pattern), c.ignoreCase), c.required) << c.pattern;
    }
    // CJK characters count as their GBK bytes; letters outside ASCII have other cases, so they end a run.
    EXPECT_EQ(RequiredLiteral(GbkToUtf32(G("中文ab")), false), G("中文ab"));
    EXPECT_EQ(RequiredLiteral(GbkToUtf32(G("调试输出 (数组")), true), G("调试输出 "));
    EXPECT_EQ(RequiredLiteral(GbkToUtf32(G("数组 \\[j\\]")), true), G("数组 [j]"));
    EXPECT_EQ(RequiredLiteral(GbkToUtf32(G("ａｂ中αβ")), true), G("中"));
}

// Whenever a pattern matches a subject, the subject's bytes hold the required literal.
TEST(RequiredLiteral, EveryMatchingSubjectHoldsIt) {
    const std::vector<std::string> patternPieces = {"ab",   "Ab",  "s",     "K",    G("中"), ".",       "*",    "+",
                                                    "?",    "{2}", "{0,1}", "(",    ")",     "(?:",     "|",    "[",
                                                    "]",    "^",   "$",     "\\b",  "\\x61", "\\u0041", "\\.",  "\\1",
                                                    "[]a]", "x",   "\\[",   "\\]+", G("文"), G("ａ"),   G("“"), G("α")};
    const std::vector<std::string> subjectPieces = {
        "a",           "b",     "A",     "B",     "s",     "k",    "x",    "[",        ".",
        "]",           G("中"), G("文"), G("Ａ"), G("ａ"), G("“"), G("Α"), "\x81\x41", G("\xE2\x84\xAA"),
        G("\xC5\xBF"), "\n"};
    std::mt19937 random(17);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string pattern, subject;
        for (int k = static_cast<int>(random() % 6); k >= 0; --k)
            pattern += patternPieces[random() % patternPieces.size()];
        for (int k = static_cast<int>(random() % 10); k >= 0; --k)
            subject += subjectPieces[random() % subjectPieces.size()];
        const bool ignoreCase = random() % 2 == 0;
        RegexMatcher m;
        m.Create(pattern, ignoreCase, random() % 2 == 0, false);
        if (!m.PatternAccepted()) continue;
        const std::string required = RequiredLiteral(GbkToUtf32(pattern), ignoreCase);
        if (required.empty() || m.Match(subject) == 0) continue;
        ++checked;
        ASSERT_TRUE(ByteFinder(required, !ignoreCase).FoundIn(subject))
            << "pattern " << pattern << " subject " << subject << " required " << required;
    }
    EXPECT_GT(checked, 100);  // the cases above do reach the check
}

// The literal is looked for in the GBK bytes: an ASCII character of the decoded text comes from that same byte.
TEST(RequiredLiteral, DecodedAsciiComesOnlyFromTheSameByte) {
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int next = 0; next < 0x100; ++next) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(next)};
            const std::u32string decoded = GbkToUtf32(bytes);
            for (std::size_t i = 0; i < decoded.size(); ++i) {
                if (decoded[i] >= 0x80) continue;
                ASSERT_EQ(i + 1, decoded.size()) << lead << " " << next;
                ASSERT_EQ(decoded[i], static_cast<char32_t>(next)) << lead << " " << next;
            }
        }
    }
}

}  // namespace
}  // namespace quelmora
