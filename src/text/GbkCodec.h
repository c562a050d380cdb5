#pragma once
// The one codec between GBK (code page 936) and Unicode. Decoding is lossless: valid GBK becomes its characters
// and every byte that is not part of one becomes its own escape point in a private-use range (ByteEscapeBase +
// byte), which encodes back to that byte. So any byte string survives a trip through Unicode, and an edit changes
// only what was typed. Characters GBK cannot hold encode as "?".
#include <string>
#include <string_view>

namespace quelmora {

// Byte b (0x80 … 0xFF) that is not part of a GBK character decodes to ByteEscapeBase + b: U+EF80 … U+EFFF, a
// private-use block no GBK character maps to.
inline constexpr char32_t ByteEscapeBase = 0xEF00;

std::string GbkToUtf8(std::string_view gbk);
// Same result as GbkToUtf8, written into out (its capacity is reused): for decoding many texts in a row.
void GbkToUtf8Into(std::string_view gbk, std::string& out);
// For UTF-8 that leaves the program for people and other programs (the command-line tools' --utf8 output): the
// same as GbkToUtf8, except that a byte that is not GBK shows as U+FFFD instead of its private escape point.
std::string GbkToUtf8ForOutput(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
std::u16string GbkToUtf16(std::string_view gbk);
std::string Utf16ToGbk(std::u16string_view utf16);
std::u32string GbkToUtf32(std::string_view gbk);
std::string Utf32ToGbk(std::u32string_view utf32);

// The text without the byte-order mark (U+FEFF) that may start it: EF BB BF in UTF-8 files such as the exported
// text form, a leading U+FEFF in a clipboard text. Only the first one goes; a text without one is returned as is.
std::string_view DropByteOrderMark(std::string_view utf8);
std::u16string_view DropByteOrderMark(std::u16string_view utf16);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// For a GBK text decoded in pieces: how many of its bytes decode the same whatever follows them. That is all of
// them, except a final lead byte that the next piece's first byte may complete; it belongs to the next piece.
std::size_t DecodableLength(std::string_view gbk);

// True when encoding keeps the character: GBK holds it, or it is a byte's escape point. Every other character
// encodes as "?".
bool IsGbkEncodable(char32_t cp);

// Whether gbk, a UTF-8 text's Utf8ToGbk, holds all of it: false when the text holds a character GBK lacks or bytes
// that are not UTF-8 (each became "?"), with the 1-based line of the first and what it is ("U+20AC, which GBK
// cannot hold", "bytes that are not UTF-8").
bool Utf8ConvertsWhole(std::string_view utf8, std::string_view gbk, long& line, std::string& what);

// True when every byte sequence of the text is a defined GBK character.
bool IsValidGbk(std::string_view gbk);
// True when the text is well-formed UTF-8 (no stray, cut-off, overlong or surrogate sequences).
bool IsValidUtf8(std::string_view utf8);

}  // namespace quelmora
