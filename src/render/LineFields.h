#pragma once
// Line-field rules shared by the declaration handlers, and the escaping of code text that enters the page.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora {

// Longest rest of a declaration line that a handler looks at.
inline constexpr std::size_t RestOfLineLimit = 999;

// The bytes of a line from the last byte of its keyword (the keyword's trailing blank) on, at most 999 bytes;
// anything beyond is dropped.
std::string_view RestOfLine(std::string_view line, std::size_t keywordLength);

// The rest of a line split at every ",", blanks kept. Never empty for a rest that starts with its blank.
std::vector<std::string_view> SplitFields(std::string_view rest);
void SplitFields(std::string_view rest, std::vector<std::string_view>& fields);

// A field of the form blank, quote, text, quote without its first two bytes and its last byte; empty for a
// field of three bytes or fewer. The removed bytes are not checked.
std::string_view Unquote(std::string_view field);

// True when the word occurs in the field at a character boundary.
bool ContainsWord(std::string_view field, std::string_view word);

// 0-based position of the last occurrence of an ASCII byte at a character boundary, or npos.
std::size_t LastPositionOf(std::string_view text, char asciiByte);

// Every "&" becomes "&amp;", "<" "&lt;" and ">" "&gt;", byte by byte whatever the character boundaries, so
// that no byte of the code can open a tag on the page, valid GBK or not.
void AppendEscapedHtml(std::string& out, std::string_view text);
std::string EscapeHtml(std::string_view text);

// True when EscapeHtml would change the text.
bool NeedsHtmlEscape(std::string_view text);

}  // namespace quelmora
