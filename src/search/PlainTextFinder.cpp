#include "PlainTextFinder.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QUELMORA_SCAN_AVX2 1
#endif

#include "text/GbkText.h"

namespace quelmora {
namespace {

inline unsigned char FoldAscii(unsigned char b) {
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
}

bool HasAsciiLetter(std::string_view text) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(FoldAscii(static_cast<unsigned char>(c)));
        if (b >= 'a' && b <= 'z') return true;
    }
    return false;
}

// Whether pos starts a character of text, given `known`, a character start at or before pos. The character that
// holds a byte below 0x80 ends with that byte, so the byte after the last such byte before pos starts a
// character; from there to pos every byte is a lead byte, and the characters go two bytes at a time.
bool StartsCharacter(std::string_view text, std::size_t known, std::size_t pos) {
    std::size_t q = pos;
    while (q > known && IsLeadByte(static_cast<unsigned char>(text[q - 1]))) --q;
    return ((pos - q) & 1) == 0;
}

#if defined(QUELMORA_SCAN_AVX2)
// Thirty-two places at a time from i while they fit before `last`, for processors that have AVX2; i ends where the
// scan stopped. The first place whose first and last bytes fit and where rest(place) holds, or npos.
template <typename Rest>
__attribute__((target("avx2"))) std::size_t ScanAvx2(const char* data, std::size_t& i, std::size_t last, std::size_t m,
                                                     unsigned char first, unsigned char end, unsigned char firstMask,
                                                     unsigned char endMask, const Rest& rest) {
    const __m256i firstBytes = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i endBytes = _mm256_set1_epi8(static_cast<char>(end));
    const __m256i firstSet = _mm256_set1_epi8(static_cast<char>(firstMask));
    const __m256i endSet = _mm256_set1_epi8(static_cast<char>(endMask));
    for (; i + 31 <= last; i += 32) {
        const __m256i starts =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)), firstSet);
        const __m256i ends =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + m - 1)), endSet);
        auto places = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(starts, firstBytes), _mm256_cmpeq_epi8(ends, endBytes))));
        while (places != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(places));
            if (rest(data + at)) return at;
            places &= places - 1;
        }
    }
    return std::string_view::npos;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void FoldAsciiBytes(std::string_view text, std::string& out) {
    out.resize(text.size());
    const char* in = text.data();
    char* to = out.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    // Eight bytes at a time: a byte is an upper-case letter when it is below 0x80 and its low seven bits are from
    // 'A' to 'Z'; adding to the low seven bits of every byte carries into no other byte.
    constexpr std::uint64_t Ones = 0x0101010101010101ull;
    constexpr std::uint64_t High = 0x8080808080808080ull;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x = 0;
        std::memcpy(&x, in + i, 8);
        const std::uint64_t low = x & ~High;
        const std::uint64_t atLeastA = low + Ones * (0x80 - 'A');
        const std::uint64_t pastZ = low + Ones * (0x7F - 'Z');
        const std::uint64_t upper = ~x & (atLeastA ^ pastZ) & High;
        x |= upper >> 2;
        std::memcpy(to + i, &x, 8);
    }
    for (; i < n; ++i) to[i] = static_cast<char>(FoldAscii(static_cast<unsigned char>(in[i])));
}

ByteFinder::ByteFinder(std::string_view needle, bool caseSensitive) : folds_(!caseSensitive && HasAsciiLetter(needle)) {
    if (folds_) {
        FoldAsciiBytes(needle, needle_);
    } else {
        needle_.assign(needle);
    }
}

// The needle's bytes between its first and its last at `at`, folded when the needle is.
bool ByteFinder::RestMatchesAt(const char* at) const {
    const std::size_t m = needle_.size();
    if (!folds_) return m <= 2 || std::memcmp(at + 1, needle_.data() + 1, m - 2) == 0;
    for (std::size_t k = 1; k + 1 < m; ++k) {
        if (FoldAscii(static_cast<unsigned char>(at[k])) != static_cast<unsigned char>(needle_[k])) return false;
    }
    return true;
}

std::size_t ByteFinder::FindFrom(std::string_view text, std::size_t from) const {
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t m = needle_.size();
    if (from > text.size()) return none;
    if (m == 0) return from;
    if (m > text.size() - from) return none;
    const char* data = text.data();
    const std::size_t last = text.size() - m;  // the last place that leaves room for the needle
    const auto first = static_cast<unsigned char>(needle_[0]);
    const auto end = static_cast<unsigned char>(needle_[m - 1]);
    // A folded letter is matched by both of its cases: its byte with 0x20 set. Other bytes match only themselves.
    const auto foldMask = [this](unsigned char b) -> unsigned char {
        return folds_ && b >= 'a' && b <= 'z' ? 0x20 : 0;
    };
    const unsigned char firstMask = foldMask(first);
    const unsigned char endMask = foldMask(end);
    std::size_t i = from;
#if defined(QUELMORA_SCAN_AVX2)
    if (HasAvx2()) {
        const std::size_t at = ScanAvx2(data, i, last, m, first, end, firstMask, endMask,
                                        [this](const char* place) { return RestMatchesAt(place); });
        if (at != none) return at;
    }
#endif
#if defined(__SSE2__)
    const __m128i firstBytes = _mm_set1_epi8(static_cast<char>(first));
    const __m128i endBytes = _mm_set1_epi8(static_cast<char>(end));
    const __m128i firstSet = _mm_set1_epi8(static_cast<char>(firstMask));
    const __m128i endSet = _mm_set1_epi8(static_cast<char>(endMask));
    for (; i + 15 <= last; i += 16) {
        const __m128i starts = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)), firstSet);
        const __m128i ends = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + m - 1)), endSet);
        auto places = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, firstBytes), _mm_cmpeq_epi8(ends, endBytes))));
        while (places != 0) {
            const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(places));
            if (RestMatchesAt(data + at)) return at;
            places &= places - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if ((static_cast<unsigned char>(data[i]) | firstMask) == first &&
            (static_cast<unsigned char>(data[i + m - 1]) | endMask) == end && RestMatchesAt(data + i)) {
            return i;
        }
    }
    return none;
}

PlainTextFinder::PlainTextFinder(std::string_view needle, bool caseSensitive)
    : needle_(caseSensitive ? std::string(needle) : AsciiLower(needle)),
      caseSensitive_(caseSensitive),
      bytes_(needle, caseSensitive) {}

// Whether the needle occurs at pos when the candidate's single-byte characters are folded: the bytes of a
// double-byte character compare exactly.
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
    if (needle_.empty()) return 0;
    if (needle_.size() > candidate.size()) return none;
    std::size_t known = 0;  // a character start at or before every place still to be tried
    for (std::size_t from = 0;;) {
        const std::size_t at = bytes_.FindFrom(candidate, from);
        if (at == none) return none;
        if (StartsCharacter(candidate, known, at)) {
            if (caseSensitive_ || FoldedMatchAt(candidate, at)) return at;
            known = at;
        } else {
            known = at + 1;  // `at` is the second byte of a character
        }
        from = at + 1;
    }
}

}  // namespace quelmora
