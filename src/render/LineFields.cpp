/*
 * Helpers shared by the declaration handlers and the statement renderer. RestOfLine cuts a line
 * after its keyword, and SplitFields and Unquote take that rest apart. ContainsWord and
 * LastPositionOf search only at character boundaries, through FindFromBoundary. Each escaping
 * function relies on FirstHtmlSpecial to find the next &, < or > byte, so AppendEscapedHtml copies
 * the runs between such bytes whole and writes an entity for each one.
 */
#include "LineFields.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/GbkText.h"

namespace quelmora {

std::string_view RestOfLine(std::string_view line, std::size_t keywordLength) {
    // Starting at keywordLength - 1 keeps the keyword's trailing blank: a 6-byte keyword on a
    // 20-byte line gives the 15 bytes from position 5. A zero length, or a length past the line's
    // end, gives an empty view.
    if (keywordLength == 0 || keywordLength > line.size()) return {};
    return line.substr(keywordLength - 1, RestOfLineLimit);
}

std::vector<std::string_view> SplitFields(std::string_view rest) {
    return SplitText(rest, ",");
}

void SplitFields(std::string_view rest, std::vector<std::string_view>& fields) {
    SplitTextInto(rest, ",", fields);
}

std::string_view Unquote(std::string_view field) {
    // A field of blank, quote, a, b, quote (five bytes) gives substr(2, 2), the two bytes ab.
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

inline bool IsHtmlSpecial(char c) {
    return c == '&' || c == '<' || c == '>';
}

// Position of the first byte that needs escaping at or after `from`, or the text's size. Most code has long
// stretches without any, so these are skipped 16 bytes at a time where the processor allows.
std::size_t FirstHtmlSpecial(std::string_view text, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    // Only whole 16-byte blocks are loaded here; a tail of fewer than 16 bytes, and the whole text
    // without SSE2, goes through the byte loop below.
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, amp), _mm_cmpeq_epi8(block, lt)),
                                          _mm_cmpeq_epi8(block, gt));
        const int mask = _mm_movemask_epi8(hits);
        // Each set mask bit marks a special byte, and the count of trailing zeros is the offset of
        // the first one: a mask of 0b100 adds 2.
        if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < text.size(); ++i) {
        if (IsHtmlSpecial(text[i])) return i;
    }
    return text.size();
}

}  // namespace

bool NeedsHtmlEscape(std::string_view text) {
    return FirstHtmlSpecial(text, 0) < text.size();
}

void AppendEscapedHtml(std::string& out, std::string_view text) {
    std::size_t runStart = 0;
    std::size_t special = FirstHtmlSpecial(text, 0);
    while (special < text.size()) {
        // Each pass copies the run before the special byte, writes its entity and resumes the
        // search one byte after it.
        out.append(text.data() + runStart, special - runStart);
        const char c = text[special];
        out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
        runStart = special + 1;
        special = FirstHtmlSpecial(text, runStart);
    }
    out.append(text.data() + runStart, text.size() - runStart);
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    // Reserves an eighth more than the input, 900 bytes for 800, so a few entities fit before the
    // string must grow.
    out.reserve(text.size() + text.size() / 8);
    AppendEscapedHtml(out, text);
    return out;
}

}  // namespace quelmora
