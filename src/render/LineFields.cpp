#include "LineFields.h"

#include <cstring>

#include "text/GbkText.h"

namespace quelmora {

std::string_view RestOfLine(std::string_view line, std::size_t keywordLength) {
    if (keywordLength == 0 || keywordLength > line.size()) return {};
    return line.substr(keywordLength - 1, RestOfLineLimit);
}

std::vector<std::string_view> SplitFields(std::string_view rest) { return SplitText(rest, ","); }

std::string_view Unquote(std::string_view field) {
    if (field.size() <= 3) return {};
    return field.substr(2, field.size() - 3);
}

bool ContainsWord(std::string_view field, std::string_view word) {
    return FindFromBoundary(field, word, 0) != std::string_view::npos;
}

std::size_t LastPositionOf(std::string_view text, char asciiByte) {
    const std::string_view needle(&asciiByte, 1);
    std::size_t last = std::string_view::npos;
    std::size_t from = 0;
    while (true) {
        std::size_t found = FindFromBoundary(text, needle, from);
        if (found == std::string_view::npos) return last;
        last = found;
        from = found + 1;  // a one-byte character: the next byte is a boundary
    }
}

namespace {

inline bool IsHtmlSpecial(char c) { return c == '&' || c == '<' || c == '>'; }

}  // namespace

bool NeedsHtmlEscape(std::string_view text) {
    for (char c : text) {
        if (IsHtmlSpecial(c)) return true;
    }
    return false;
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!IsHtmlSpecial(c)) continue;
        out.append(text.data() + runStart, i - runStart);
        out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
        runStart = i + 1;
    }
    out.append(text.data() + runStart, text.size() - runStart);
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    AppendEscapedHtml(out, text);
    return out;
}

}  // namespace quelmora
