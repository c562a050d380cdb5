#include "GbkText.h"

#include <cstring>

namespace quelmora {

std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t pos) {
    std::size_t i = 0;
    while (i < pos && i < text.size()) i += CharWidthAt(text, i);
    return i;
}

std::string_view CutAtBoundary(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end + CharWidthAt(text, end);
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::memcmp(text.data(), prefix.data(), prefix.size()) == 0;
}

std::size_t FindFromBoundary(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    std::size_t boundary = from;  // always a boundary at or before the next candidate
    while (true) {
        // A one-byte needle needs no comparison after the byte search.
        std::size_t candidate = needle.size() == 1 ? text.find(needle[0], boundary) : text.find(needle, boundary);
        if (candidate == std::string_view::npos) return candidate;
        // Walk the boundaries up to the candidate; the walk is shared with later candidates, so the whole
        // search stays linear.
        while (boundary < candidate) boundary += CharWidthAt(text, boundary);
        if (boundary == candidate) return candidate;
        // The candidate starts on the second byte of a character; the next boundary is already past it.
    }
}

std::optional<std::size_t> FindText(std::string_view text, std::string_view needle, std::size_t start) {
    std::size_t from0 = start == 0 ? 0 : start - 1;
    if (from0 > text.size()) return std::nullopt;
    std::size_t from = BoundaryAtOrAfter(text, from0);
    std::size_t found = FindFromBoundary(text, needle, from);
    if (found == std::string_view::npos) return std::nullopt;
    return found + 1;
}

std::vector<std::size_t> FindAllPositions(std::string_view text, std::string_view needle) {
    std::vector<std::size_t> positions;
    if (needle.empty()) return positions;
    std::size_t from = 0;
    while (true) {
        std::size_t found = FindFromBoundary(text, needle, from);
        if (found == std::string_view::npos) break;
        positions.push_back(found + 1);
        // A needle that ends inside a character would leave us off a boundary; step to the next one.
        from = found + needle.size();
        if (from < text.size() && from > 0) {
            std::size_t b = found;
            while (b < from) b += CharWidthAt(text, b);
            from = b;
        }
    }
    return positions;
}

std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to, std::size_t start) {
    std::string out;
    if (from.empty()) return std::string(text);
    std::size_t pos = BoundaryAtOrAfter(text, start == 0 ? 0 : start - 1);
    out.reserve(text.size());
    out.append(text.substr(0, pos));
    while (true) {
        std::size_t found = FindFromBoundary(text, from, pos);
        if (found == std::string_view::npos) break;
        out.append(text.substr(pos, found - pos));
        out.append(to);
        std::size_t next = found;
        while (next < found + from.size() && next < text.size()) next += CharWidthAt(text, next);
        // When the match ends inside a character, the rest of that character is kept as it stands.
        out.append(text.substr(found + from.size(), next - (found + from.size())));
        pos = next;
    }
    out.append(text.substr(pos));
    return out;
}

std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    SplitTextInto(text, separator, pieces);
    return pieces;
}

void SplitTextInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces) {
    pieces.clear();
    if (text.empty()) return;
    if (separator.empty()) {
        pieces.push_back(text);
        return;
    }
    std::size_t pos = 0;
    while (true) {
        std::size_t found = FindFromBoundary(text, separator, pos);
        if (found == std::string_view::npos) {
            if (pos < text.size()) pieces.push_back(text.substr(pos));
            break;
        }
        pieces.push_back(text.substr(pos, found - pos));
        std::size_t next = found;
        while (next < found + separator.size()) next += CharWidthAt(text, next);
        pos = next;
        if (pos >= text.size()) break;  // nothing after a final separator
    }
}

std::string_view TrimBlanksLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (StartsWith(text.substr(i), IdeographicSpace)) {
            i += 2;
        } else {
            break;
        }
    }
    return text.substr(i);
}

std::string_view TrimBlanksRight(std::string_view text) {
    // Trailing bytes are only an ideographic space when 0xA1 0xA1 is a whole character, so walk boundaries.
    std::size_t keep = 0;  // end of the last character that is not a blank
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t w = CharWidthAt(text, i);
        bool blank = (w == 1 && text[i] == ' ') || (w == 2 && text.substr(i, 2) == IdeographicSpace);
        i += w;
        if (!blank) keep = i;
    }
    return text.substr(0, keep);
}

std::string_view TrimBlanks(std::string_view text) {
    return TrimBlanksRight(TrimBlanksLeft(text));
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size();) {
        std::size_t w = CharWidthAt(out, i);
        if (w == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
        i += w;
    }
    return out;
}

}  // namespace quelmora
