#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "text/GbkText.h"

using namespace quelmora;

namespace {
// "中" is D6 D0, "文" is CE C4. The pair "\xD0\xCE" straddles them, so a byte search finds it at an odd spot.
const std::string Zhong = "\xD6\xD0";
const std::string Wen = "\xCE\xC4";
}  // namespace

TEST(GbkText, StartsWithComparesBytes) {
    EXPECT_TRUE(StartsWith(".\xD7\xD3\xB3\xCC\xD0\xF2 abc", ".\xD7\xD3\xB3\xCC\xD0\xF2 "));
    EXPECT_TRUE(StartsWith("abc", ""));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_FALSE(StartsWith("Abc", "abc"));
}

TEST(GbkText, FindTextMatchesOnlyAtBoundaries) {
    struct Case {
        std::string text, needle;
        std::size_t start;
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 6, std::nullopt},
        {"abc", "x", 1, std::nullopt},
        {Zhong + Wen, "\xD0\xCE", 1, std::nullopt},    // straddles two characters
        {Zhong + Wen + "\xD0\xCE", "\xD0\xCE", 1, 5},  // the real character later on
        {Zhong + "a" + Zhong, Zhong, 2, 4},            // start inside a character moves on
        {"x" + Zhong + "a", "a", 3, 4},                // start on the trail byte: next boundary is 4
        {Zhong + Zhong, Zhong, 0, 1},                  // a start of 0 counts as 1
        {"abc", "", 2, 2},
        {"abc", "", 4, 4},
        {"abc", "", 5, std::nullopt},
        {"", "a", 1, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindText(c.text, c.needle, c.start), c.expected) << c.text << " / " << c.needle << " @" << c.start;
    }
}

TEST(GbkText, FindAllPositionsDoesNotOverlap) {
    EXPECT_EQ(FindAllPositions("aaaa", "aa"), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(FindAllPositions("a\r\nb\r\n", "\r\n"), (std::vector<std::size_t>{2, 5}));
    EXPECT_TRUE(FindAllPositions("abc", "").empty());
    EXPECT_EQ(FindAllPositions(Zhong + Wen + "\xD0\xCE", "\xD0\xCE"), (std::vector<std::size_t>{5}));
}

TEST(GbkText, ReplaceTextFromStartWithoutRescanning) {
    struct Case {
        std::string text, from, to;
        std::size_t start;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a<b<c", "<", "&lt;", 1, "a&lt;b&lt;c"},
        {"a<b<c", "<", "&lt;", 3, "a<b&lt;c"},
        {"aaa", "a", "aa", 1, "aaaaaa"},  // replaced text is not searched again
        {Zhong + Wen, "\xD0\xCE", "X", 1, Zhong + Wen},
        {"abc", "", "X", 1, "abc"},
        {"", "a", "b", 1, ""},
        {"xyz", "xyz", "", 1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ReplaceText(c.text, c.from, c.to, c.start), c.expected) << c.text;
}

TEST(GbkText, SplitTextKeepsInnerEmptyPieces) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(SplitText("a,b,c", ","), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitText(",a,,b,", ","), (V{"", "a", "", "b"}));  // none after the final separator
    EXPECT_EQ(SplitText(",", ","), (V{""}));
    EXPECT_EQ(SplitText("", ","), V{});
    EXPECT_EQ(SplitText("abc", ","), (V{"abc"}));
    EXPECT_EQ(SplitText("l1\r\nl2\r\n\r\nl4", "\r\n"), (V{"l1", "l2", "", "l4"}));
    EXPECT_EQ(SplitText(Zhong + Wen, "\xD0\xCE"), (V{Zhong + Wen}));
}

TEST(GbkText, TrimRemovesBlanksAndIdeographicSpacesOnly) {
    const std::string ideo(IdeographicSpace);
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    EXPECT_EQ(TrimBlanks(ideo + " x" + ideo), "x");
    EXPECT_EQ(TrimBlanks("\tx\t"), "\tx\t");
    EXPECT_EQ(TrimBlanks(ideo + ideo), "");
    // "x" then A1 A1 A1: the pair is one character and the last A1 is a lone byte, so nothing trims at the end.
    EXPECT_EQ(TrimBlanksRight("x\xA1\xA1\xA1"), "x\xA1\xA1\xA1");
    EXPECT_EQ(TrimBlanksRight("\xB0\xA1\xA1\xA1\xA1\xA1"), "\xB0\xA1");
    EXPECT_EQ(TrimBlanksRight("\xB0\xA1\xA1\xA1 "), "\xB0\xA1");
}

TEST(GbkText, CutAtBoundaryNeverSplitsACharacter) {
    std::string name(99, 'a');
    name += Zhong;  // bytes 100 and 101
    EXPECT_EQ(CutAtBoundary(name, 100).size(), 99u);
    EXPECT_EQ(CutAtBoundary(std::string(120, 'b'), 100).size(), 100u);
    EXPECT_EQ(CutAtBoundary("abc", 100), "abc");
}

TEST(GbkText, AsciiLowerLeavesTrailBytesAlone) {
    // 0xB0 0x41 is a pair whose trail byte looks like "A"; it must not change.
    EXPECT_EQ(AsciiLower("AbC\xB0\x41Z"), "abc\xB0\x41z");
}
