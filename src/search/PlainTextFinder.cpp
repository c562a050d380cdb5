#include "PlainTextFinder.h"

#include <cstring>

#include "text/GbkText.h"

namespace quelmora {
namespace {

inline unsigned char FoldAscii(unsigned char b) {
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

}  // namespace

PlainTextFinder::PlainTextFinder(std::string_view needle, bool caseSensitive)
    : needle_(caseSensitive ? std::string(needle) : AsciiLower(needle)), caseSensitive_(caseSensitive) {}

// Same result as FindFromBoundary over AsciiLower(candidate), without folding a copy of the candidate: the
// bytes of a double-byte character compare exactly, single-byte characters folded.
bool PlainTextFinder::FoldedMatchAt(std::string_view candidate, std::size_t pos) const {
    const std::size_t m = needle_.size();
    std::size_t k = 0;
    while (k < m) {
        std::size_t i = pos + k;
        if (CharWidthAt(candidate, i) == 2) {
            if (candidate[i] != needle_[k]) return false;
            if (k + 1 < m && candidate[i + 1] != needle_[k + 1]) return false;
            k += 2;
        } else {
            if (FoldAscii(static_cast<unsigned char>(candidate[i])) != static_cast<unsigned char>(needle_[k])) {
                return false;
            }
            ++k;
        }
    }
    return true;
}

std::size_t PlainTextFinder::Find(std::string_view candidate) const {
    constexpr std::size_t none = std::string_view::npos;
    if (caseSensitive_) return FindFromBoundary(candidate, needle_, 0);
    const std::size_t m = needle_.size();
    if (m == 0) return 0;
    if (m > candidate.size()) return none;
    const auto first = static_cast<unsigned char>(needle_[0]);
    const bool letter = first >= 'a' && first <= 'z';
    const unsigned char upper = letter ? static_cast<unsigned char>(first - 32) : first;
    const char* data = candidate.data();
    const std::size_t last = candidate.size() - m;  // last start that leaves room for the needle
    // Next occurrences of the first byte in either case, each found by memchr and reused until passed.
    const char* nextLower = nullptr;
    const char* nextUpper = nullptr;
    std::size_t boundary = 0;  // a character boundary at or before every start still to be tried
    std::size_t from = 0;
    while (from <= last) {
        std::size_t span = last + 1 - from;
        if (nextLower == nullptr || nextLower < data + from) {
            nextLower = static_cast<const char*>(std::memchr(data + from, first, span));
            if (nextLower == nullptr) nextLower = data + last + 1;
        }
        if (letter && (nextUpper == nullptr || nextUpper < data + from)) {
            nextUpper = static_cast<const char*>(std::memchr(data + from, upper, span));
            if (nextUpper == nullptr) nextUpper = data + last + 1;
        }
        const char* next = letter && nextUpper < nextLower ? nextUpper : nextLower;
        std::size_t start = static_cast<std::size_t>(next - data);
        if (start > last) return none;
        while (boundary < start) boundary += CharWidthAt(candidate, boundary);
        if (boundary == start && FoldedMatchAt(candidate, start)) return start;
        from = start + 1;
    }
    return none;
}

}  // namespace quelmora
