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

std::string Escape(unsigned byte) {
    std::string utf8;
    AppendUtf8(utf8, ByteEscapeBase + byte);
    return utf8;
}

// A byte that is no GBK character decodes alone to its escape point, and the next byte starts afresh.
TEST(GbkCodec, InvalidBytesDecodeAloneAndEncodeBack) {
    const struct {
        std::string_view gbk;
        std::string utf8;
    } cases[] = {
        {"\xFF", Escape(0xFF)},
        {"\xFF\x41", Escape(0xFF) + "A"},
        {"\xA1\x45", Escape(0xA1) + "E"},  // an undefined pair: the lead alone, the "E" kept
        {"\xB0", Escape(0xB0)},            // a lead byte at the end
        {"x\xB0\r\n", "x" + Escape(0xB0) + "\r\n"},
        {"\x81\xFF", Escape(0x81) + Escape(0xFF)},
        {"\xFF\xD2\xD7", Escape(0xFF) + "易"},  // the byte after an invalid one may start a character
        {"\xD2\xD7\xD2", "易" + Escape(0xD2)},
    };
    for (const auto& c : cases) {
        const std::string gbk(c.gbk);
        EXPECT_EQ(GbkToUtf8(gbk), c.utf8) << gbk;
        EXPECT_EQ(Utf8ToGbk(c.utf8), gbk);
        EXPECT_EQ(Utf16ToGbk(GbkToUtf16(gbk)), gbk);
        EXPECT_EQ(Utf32ToGbk(GbkToUtf32(gbk)), gbk);
        EXPECT_FALSE(IsValidGbk(gbk)) << gbk;
    }
    EXPECT_EQ(GbkToUtf8("\x80"), "\u20AC");  // 0x80 is a character alone
    EXPECT_TRUE(
        IsValidGbk("\x80\xD2\xD7"
                   "a"));
}

// Through UTF-8, UTF-16 (the text pane) and UTF-32 (the regex pattern) every byte string comes back as it was.
TEST(GbkCodec, EveryByteStringRoundTrips) {
    auto expectRoundTrip = [](const std::string& bytes) {
        ASSERT_EQ(Utf8ToGbk(GbkToUtf8(bytes)), bytes);
        ASSERT_EQ(Utf16ToGbk(GbkToUtf16(bytes)), bytes);
        ASSERT_EQ(Utf32ToGbk(GbkToUtf32(bytes)), bytes);
        std::string into;
        GbkToUtf8Into(bytes, into);
        ASSERT_EQ(into, GbkToUtf8(bytes));
    };
    for (int b = 0; b < 256; ++b) expectRoundTrip(std::string(1, static_cast<char>(b)));
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 64, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        expectRoundTrip(bytes);
    }
}

// Output for people shows an invalid byte as U+FFFD, never as an escape point.
TEST(GbkCodec, OutputShowsInvalidBytesAsReplacementCharacters) {
    EXPECT_EQ(GbkToUtf8ForOutput("\xFF\x41\xA1\x45\xD2\xD7\x80"), "\uFFFDA\uFFFDE易€");
    EXPECT_EQ(GbkToUtf8ForOutput("\xB0"), "\uFFFD");
    // A private-use character that is no escape stays what it is.
    EXPECT_EQ(Utf8ToGbk(Escape(0x80)), "?");
}

TEST(Utf8Validity, MalformedSequencesAreFound) {
    const struct {
        std::string_view utf8;
        bool valid;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"易语言\uFFFD", true},
        {"\xF0\x9F\x98\x80", true},
        {"a\xFF", false},
        {"\xE6\x98", false},          // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xD2\xD7\xD3\xEF", false},  // GBK given as UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.utf8), c.valid) << c.utf8;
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
