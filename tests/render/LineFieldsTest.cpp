// The line-field rules and the escaping of code text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/LineFields.h"

using namespace quelmora;

namespace {

TEST(LineFields, RestOfLineStartsAtTheKeywordBlankAndKeeps999Bytes) {
    const std::string keyword = ".\xB3\xA3\xC1\xBF ";  // ".常量 "
    EXPECT_EQ(RestOfLine(keyword + "abc", keyword.size()), " abc");
    EXPECT_EQ(RestOfLine(keyword, keyword.size()), " ");
    EXPECT_EQ(RestOfLine(keyword + std::string(2000, 'x'), keyword.size()).size(), 999u);
}

TEST(LineFields, SplitFieldsKeepsBlanksAndEmptyPieces) {
    struct Case {
        std::string rest;
        std::vector<std::string_view> fields;
    };
    const std::vector<Case> cases = {
        {" a", {" a"}},
        {" a, b", {" a", " b"}},
        {" a,,b", {" a", "", "b"}},
        {" a, ", {" a", " "}},
        {" a,", {" a"}},  // nothing after a final comma
        // A comma byte inside a two-byte character does not split.
        {" \x81,x, y", {" \x81,x", " y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitFields(c.rest), c.fields) << c.rest;
}

TEST(LineFields, UnquoteDropsTwoBytesInFrontAndOneAtTheEnd) {
    struct Case {
        std::string field, expected;
    };
    const std::vector<Case> cases = {
        {" \"10\"", "10"}, {" \"\"", ""}, {" \"", ""}, {" ", ""}, {"abcd", "c"}, {" \"a,b\"", "a,b"},
    };
    for (const Case& c : cases) EXPECT_EQ(Unquote(c.field), c.expected) << c.field;
}

TEST(LineFields, ContainsWordMatchesAtCharacterBoundaries) {
    const std::string gong = "\xB9\xAB", kai = "\xBF\xAA";  // "公", "开"
    EXPECT_TRUE(ContainsWord(" x" + gong + kai, gong + kai));
    EXPECT_FALSE(ContainsWord(" " + gong, gong + kai));
    // "\xAB\xBF" exists only across the two characters.
    EXPECT_FALSE(ContainsWord(gong + kai, "\xAB\xBF"));
}

TEST(EscapeHtml, WorksByteByByte) {
    struct Case {
        std::string text, expected;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"plain", "plain"},
        {"a<b>&c", "a&lt;b&gt;&amp;c"},
        {"&lt;", "&amp;lt;"},
        {"\x81<", "\x81&lt;"},  // the "<" after a lead byte is escaped all the same
        {"\xB9<\xAB>", "\xB9&lt;\xAB&gt;"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeHtml(c.text), c.expected) << c.text;
        EXPECT_EQ(NeedsHtmlEscape(c.text), c.text != c.expected) << c.text;
    }
}

TEST(LineFields, LastPositionOfSkipsTrailBytes) {
    EXPECT_EQ(LastPositionOf("a'b'c", '\''), 3u);
    EXPECT_EQ(LastPositionOf("abc", '\''), std::string_view::npos);
    EXPECT_EQ(LastPositionOf("a'\x81'", '\''), 1u);  // the last "'" is the trail byte of a character
}

}  // namespace
