/*
 * Tests how search options are read from and written to settings under the GBK section "查找", how
 * wildcard text becomes a regular expression, and how the plain finder matches and folds case.
 * FakeSettings stands in for settings access: values live in a map keyed by section and key, and
 * each write is logged in UTF-8 so that the order of writes can be checked. The finder is checked
 * three ways: hand-picked cases, a seeded random comparison against FindFromBoundary over
 * AsciiLower'd texts, and a sweep of every byte value through FoldAsciiBytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "interaction/SettingsAccess.h"
#include "search/PlainTextFinder.h"
#include "search/SearchOptions.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// Settings keys and values and the finder's inputs are all GBK, so each UTF-8 literal in these
// tests passes through here first.
std::string G(const std::string& utf8) {
    return Utf8ToGbk(utf8);
}

// In-memory settings that remember the order of writes.
class FakeSettings : public SettingsAccess {
public:
    // An absent section and key pair yields defaultValue, which is how MissingKeysReadAsDefaults
    // sees every default.
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& defaultValue = {}) const override {
        auto it = values.find({section, key});
        return it == values.end() ? defaultValue : it->second;
    }
    // The value is stored and the write logged even when failWrites is set, so a failing write
    // still shows up in writes, as the last check of the write test counts.
    bool Write(const std::string& section, const std::string& key, const std::string& value) override {
        values[{section, key}] = value;
        writes.push_back(GbkToUtf8(key) + "=" + GbkToUtf8(value));
        return !failWrites;
    }
    // Set puts values straight into the map under "查找" without logging, so a test's setup never
    // appears in writes.
    void Set(const char* key, const char* value) { values[{G("查找"), G(key)}] = G(value); }

    std::map<std::pair<std::string, std::string>, std::string> values;
    std::vector<std::string> writes;
    bool failWrites = false;
};

TEST(SearchOptions, MissingKeysReadAsDefaults) {
    FakeSettings settings;
    SearchOptions o = ReadSearchOptions(settings);
    EXPECT_EQ(o.target, SearchTarget::Names);
    EXPECT_EQ(o.mode, SearchMode::Plain);
    EXPECT_EQ(o.text, "");
    EXPECT_FALSE(o.caseSensitive || o.exactMatch || o.multiline || o.globalMatch);
}

TEST(SearchOptions, ChecksOnReading) {
    struct Case {
        const char* target;
        const char* mode;
        int wantTarget;
        int wantMode;
    };
    // These cases expect an out-of-range or non-numeric value to read as 0, a leading numeric
    // prefix to be used and truncated ("1.9" to 1, "2abc" to 2), and a leading space to be
    // accepted (" 2" to 2).
    const Case cases[] = {
        {"5", "-1", 0, 0}, {"2", "1", 2, 1}, {"1.9", "2abc", 1, 2}, {"abc", "3", 0, 0}, {" 2", "-0.5", 2, 0}};
    for (const Case& c : cases) {
        FakeSettings settings;
        settings.Set("查找对象", c.target);
        settings.Set("查找模式", c.mode);
        SearchOptions o = ReadSearchOptions(settings);
        EXPECT_EQ(static_cast<int>(o.target), c.wantTarget) << c.target;
        EXPECT_EQ(static_cast<int>(o.mode), c.wantMode) << c.mode;
    }
}

TEST(SearchOptions, OnlyTheTrueTextIsTrue) {
    // Only the exact text "真" reads as true. "1", "true", a trailing space, an empty value and "假"
    // all read as false.
    const char* notTrue[] = {"1", "true", "是", "真 ", "", "假"};
    for (const char* value : notTrue) {
        FakeSettings settings;
        settings.Set("区分大小写", value);
        settings.Set("精确匹配", value);
        settings.Set("匹配多行", value);
        settings.Set("全局匹配", value);
        SearchOptions o = ReadSearchOptions(settings);
        EXPECT_FALSE(o.caseSensitive || o.exactMatch || o.multiline || o.globalMatch) << value;
    }
    FakeSettings settings;
    settings.Set("精确匹配", "真");
    settings.Set("全局匹配", "真");
    SearchOptions o = ReadSearchOptions(settings);
    EXPECT_TRUE(o.exactMatch && o.globalMatch);
    EXPECT_FALSE(o.caseSensitive || o.multiline);
}

TEST(SearchOptions, WritesTheSevenKeysInOrderAndReadsThemBack) {
    FakeSettings settings;
    // The field order here is target, mode, text, caseSensitive, exactMatch, multiline,
    // globalMatch, as the expected writes below confirm.
    SearchOptions o{SearchTarget::NamesAndCode, SearchMode::Wildcard, G("子程序*取值"), true, false, true, false};
    EXPECT_TRUE(WriteSearchOptions(settings, o));
    // The enums are written as numbers (NamesAndCode as 2, Wildcard as 1) and the booleans as 真 or
    // 假, in this fixed order of seven keys.
    EXPECT_EQ(settings.writes,
              (std::vector<std::string>{"查找对象=2", "查找模式=1", "查找内容=子程序*取值", "区分大小写=真",
                                        "精确匹配=假", "匹配多行=真", "全局匹配=假"}));
    SearchOptions back = ReadSearchOptions(settings);
    EXPECT_EQ(back.target, SearchTarget::NamesAndCode);
    EXPECT_EQ(back.mode, SearchMode::Wildcard);
    EXPECT_EQ(back.text, o.text);
    EXPECT_TRUE(back.caseSensitive && back.multiline);
    EXPECT_FALSE(back.exactMatch || back.globalMatch);

    settings.failWrites = true;
    settings.writes.clear();
    EXPECT_FALSE(WriteSearchOptions(settings, o));
    EXPECT_EQ(settings.writes.size(), 7u);  // a failed write does not stop the others
}

TEST(SearchOptions, TargetBoxes) {
    EXPECT_EQ(TargetFromBoxes(false, false), SearchTarget::Names);  // neither checked still searches names
    EXPECT_EQ(TargetFromBoxes(true, false), SearchTarget::Names);
    EXPECT_EQ(TargetFromBoxes(false, true), SearchTarget::Code);
    EXPECT_EQ(TargetFromBoxes(true, true), SearchTarget::NamesAndCode);
    // Each target survives the round trip through the two box states.
    for (SearchTarget target : {SearchTarget::Names, SearchTarget::Code, SearchTarget::NamesAndCode}) {
        EXPECT_EQ(TargetFromBoxes(NamesBoxChecked(target), CodeBoxChecked(target)), target);
    }
}

TEST(WildcardToRegex, EscapesOnlyTheDot) {
    const std::pair<const char*, const char*> cases[] = {
        {"a*b", "a.*b"},
        {"a?b", "a.?b"},
        {"a.b", "a\\.b"},
        {"*.txt", ".*\\.txt"},
        {"中?文*", "中.?文.*"},
        {"(a|b)+", "(a|b)+"},
        {"", ""},
        // A run of stars is one ".*"; after a backslash the first star makes "\.*" and stays apart.
        {"*****x", ".*x"},
        {"a**?**b", "a.*.?.*b"},
        {"\\**", "\\.*.*"},
        {"\\\\**", "\\\\.*"},
        {"\\***", "\\.*.*"}};
    for (const auto& [wildcard, regex] : cases) EXPECT_EQ(GbkToUtf8(WildcardToRegex(G(wildcard))), regex);
    // A character whose second byte is 0x5C is no backslash.
    const std::string trail5C = "\x81\x5C";
    ASSERT_TRUE(IsValidGbk(trail5C));
    EXPECT_EQ(WildcardToRegex(trail5C + "**"), trail5C + ".*");
}

struct PlainCase {
    std::string candidate;  // GBK
    std::string needle;     // GBK
    bool caseSensitive;
    bool found;
};

TEST(PlainTextFinder, FindsAtCharacterBoundariesFoldingOnlyAscii) {
    // "aaaaab" with "AB" needs the scan to restart after several partial matches. "\x81\x61"
    // against "\x81\x41" differs only in an unfolded second byte. "x\x81\x41" is a hit because the
    // double-byte character starts at a boundary after "x".
    const PlainCase cases[] = {
        {"Hello World", "world", false, true},
        {"Hello World", "world", true, false},
        {"Hello World", "World", true, true},
        {"abc", "", false, true},
        {"abc", "", true, true},
        {"ab", "abc", false, false},
        {"abcXY", "xy", false, true},
        {"aXbY", "xby", false, true},
        {"aaaaab", "AB", false, true},
        {"a.b", ".B", false, true},
        {G("中文代码"), G("文代"), false, true},
        {G("中文代码"), G("文代"), true, true},
        // 0x81 0x41 is one character whose second byte is 'A': never a start, never folded.
        {"\x81\x41"
         "b",
         "ab", false, false},
        {"\x81\x41"
         "b",
         "Ab", true, false},
        {"\x81\x61", "\x81\x41", false, false},
        {"x\x81\x41", "\x81\x41", false, true},
        {G("Ａ"), G("ａ"), false, false},  // full-width letters are not ASCII
    };
    for (const PlainCase& c : cases) {
        EXPECT_EQ(PlainTextFinder(c.needle, c.caseSensitive).FoundIn(c.candidate), c.found)
            << c.candidate << " / " << c.needle << " / " << c.caseSensitive;
    }
}

// The scan must agree with the plain rule it stands for: a boundary search over ASCII-folded texts, or over the
// texts as they are when case counts. Long runs of lead bytes test where a place found inside them starts.
TEST(PlainTextFinder, AgreesWithBoundarySearch) {
    // 0xD6 appears twice so that runs of lead bytes come up often. 0x41, 0x61 and 0xB0 can act as
    // trail bytes.
    const char alphabet[] = {'a', 'A', 'b', 'B', '\x81', '\x41', '\x61', '\xD6', '\xD6', '\xB0', '.', '\x20'};
    // The fixed seed makes every run draw the same 40000 cases, so a failure can be reproduced.
    std::mt19937 random(4);
    auto randomText = [&](std::size_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive, so empty candidates and empty needles
        // are both tested.
        std::string s(random() % (maxLength + 1), ' ');
        for (char& c : s) c = alphabet[random() % sizeof alphabet];
        return s;
    };
    for (int i = 0; i < 40000; ++i) {
        const std::string candidate = randomText(i % 2 == 0 ? 12 : 40);
        const std::string needle = randomText(3);
        const bool caseSensitive = i % 3 == 0;
        // The expected value is a position, not just found or not found, so Find must agree on
        // where a match starts as well as on whether there is one.
        const std::size_t expected = caseSensitive ? FindFromBoundary(candidate, needle, 0)
                                                   : FindFromBoundary(AsciiLower(candidate), AsciiLower(needle), 0);
        // ASSERT ends the loop at the first disagreement instead of reporting thousands of
        // follow-on failures.
        ASSERT_EQ(PlainTextFinder(needle, caseSensitive).Find(candidate), expected)
            << "candidate " << candidate << " needle " << needle << " case " << caseSensitive;
    }
}

// Every byte value, at every place of an eight-byte word and in the bytes after the last whole word.
TEST(PlainTextFinder, FoldsEveryAsciiCapitalAndNoOtherByte) {
    std::string folded;
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        // Only 'A' through 'Z' move up by 32. Every other byte, including those from 0x80 upward,
        // must come out unchanged.
        const char expected = value >= 'A' && value <= 'Z' ? static_cast<char>(value + 32) : byte;
        // 19 bytes make two whole eight-byte words and three trailing bytes, so every position of
        // both the word path and the tail is tested.
        for (std::size_t at = 0; at < 19; ++at) {
            // The filler 0xC1 is not an ASCII capital, so each byte around the one under test must
            // survive unchanged.
            std::string text(19, '\xC1');
            text[at] = byte;
            // folded is reused for every call, so the size check shows that each call leaves it
            // exactly as long as its input.
            FoldAsciiBytes(text, folded);
            ASSERT_EQ(folded.size(), text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                ASSERT_EQ(folded[i], i == at ? expected : '\xC1') << "byte " << value << " at " << at;
            }
        }
    }
}

}  // namespace
}  // namespace quelmora
