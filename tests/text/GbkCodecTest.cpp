#include <gtest/gtest.h>

#include <random>
#include <string>

#include "text/GbkCodec.h"

using namespace quelmora;

TEST(GbkCodec, EveryDefinedCharacterRoundTrips) {
    int defined = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
            if (!IsValidGbk(pair)) continue;
            ++defined;
            ASSERT_EQ(Utf8ToGbk(GbkToUtf8(pair)), pair) << std::hex << lead << " " << trail;
            ASSERT_EQ(Utf16ToGbk(GbkToUtf16(pair)), pair);
        }
    }
    EXPECT_GT(defined, 21000);  // CP936 defines about 21,900 two-byte characters
}

TEST(GbkCodec, KnownCharacters) {
    EXPECT_EQ(GbkToUtf8("\xD2\xD7\xD3\xEF\xD1\xD4"), "易语言");
    EXPECT_EQ(Utf8ToGbk("易语言代码"), "\xD2\xD7\xD3\xEF\xD1\xD4\xB4\xFA\xC2\xEB");
    EXPECT_EQ(GbkToUtf8("\xA1\xA1"), "\u3000");
    EXPECT_EQ(GbkToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(GbkToUtf8("a\r\nb"), "a\r\nb");
}

TEST(GbkCodec, CharactersOutsideGbkBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToGbk("a\U0001F600b"), "a?b");
    EXPECT_EQ(Utf8ToGbk("\u0E01"), "?");        // Thai
    EXPECT_EQ(Utf16ToGbk(u"x\xD800y"), "x?y");  // lone surrogate
    EXPECT_EQ(Utf8ToGbk("\xFF"
                        "a"),
              "?a");  // malformed UTF-8
}

TEST(GbkCodec, InvalidBytesNeverCrashAndKeepAsciiNeighbours) {
    EXPECT_EQ(GbkToUtf8("\xB0\n"), "\uFFFD\n");  // lone lead byte before a line feed
    EXPECT_EQ(GbkToUtf8("\xB0"), "\uFFFD");
    EXPECT_FALSE(IsValidGbk("\xFF\xFF"));
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string bytes(rng() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        std::string utf8 = GbkToUtf8(bytes);
        std::string back = Utf8ToGbk(utf8);
        if (IsValidGbk(bytes)) {
            EXPECT_EQ(back, bytes);
        }
    }
}

TEST(ByteOrderMark, OnlyALeadingMarkIsDropped) {
    const struct {
        std::string_view utf8, kept;
    } cases[] = {
        {"", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF.版本 2\r\n", ".版本 2\r\n"},
        {".版本 2", ".版本 2"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         "\xEF\xBB\xBF"
         "a"},  // one mark, the rest is text
        {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
        {"\xEF\xBB", "\xEF\xBB"},  // cut short: not a mark
    };
    for (const auto& c : cases) EXPECT_EQ(DropByteOrderMark(c.utf8), c.kept) << c.utf8;
    EXPECT_EQ(DropByteOrderMark(std::u16string_view(u"\uFEFF.版本")), u".版本");
    EXPECT_EQ(DropByteOrderMark(std::u16string_view(u"a\uFEFF")), u"a\uFEFF");
    EXPECT_EQ(DropByteOrderMark(std::u16string_view(u"")), u"");
    // Left in, the mark reaches GBK as "?" and the first line is no longer a declaration.
    EXPECT_EQ(Utf8ToGbk("\xEF\xBB\xBF."), "?.");
}
