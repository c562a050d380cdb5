#pragma once
// The one codec between GBK (code page 936) and Unicode. Valid GBK round-trips byte for byte; invalid bytes
// decode to U+FFFD without failing; characters GBK cannot hold encode as "?".
#include <string>
#include <string_view>

namespace quelmora {

std::string GbkToUtf8(std::string_view gbk);
// Same result as GbkToUtf8, written into out (its capacity is reused): for decoding many texts in a row.
void GbkToUtf8Into(std::string_view gbk, std::string& out);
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

// True when every byte sequence of the text is a defined GBK character.
bool IsValidGbk(std::string_view gbk);

}  // namespace quelmora
