#pragma once
// Byte-string rules for GBK text. Every length and position counts bytes; searching only matches at
// character boundaries, where a byte of 0x80 or above starts a two-byte character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelmora {

// Ideographic space, the GBK pair 0xA1 0xA1.
inline constexpr std::string_view IdeographicSpace = "\xA1\xA1";

inline bool IsLeadByte(unsigned char byte) {
    return byte >= 0x80;
}

// Width in bytes of the character that starts at pos (1 or 2; 1 for a lead byte at the very end).
inline std::size_t CharWidthAt(std::string_view text, std::size_t pos) {
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// First character boundary at or after pos (0-based), counting boundaries from the start of the text.
std::size_t BoundaryAtOrAfter(std::string_view text, std::size_t pos);

// Longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string_view CutAtBoundary(std::string_view text, std::size_t maxBytes);

bool StartsWith(std::string_view text, std::string_view prefix);

// 1-based position of needle in text, searching from the 1-based position start (a start inside a two-byte
// character moves on to the next boundary). std::nullopt when there is no match. An empty needle is found at
// the start position when that lies within the text or right after it.
std::optional<std::size_t> FindText(std::string_view text, std::string_view needle, std::size_t start = 1);

// Same search, 0-based, for callers that already stand on a boundary: from must be a character boundary.
// Returns std::string_view::npos when there is no match. Linear in the distance searched.
std::size_t FindFromBoundary(std::string_view text, std::string_view needle, std::size_t from);

// 1-based positions of every non-overlapping occurrence, scanning left to right. Empty needle: no positions.
std::vector<std::size_t> FindAllPositions(std::string_view text, std::string_view needle);

// Replaces every occurrence from the 1-based start position to the end; replaced text is not searched again.
// An empty `from` replaces nothing.
std::string ReplaceText(std::string_view text, std::string_view from, std::string_view to, std::size_t start = 1);

// Pieces between separators. Empty pieces count, except one after a final separator; an empty text gives no
// pieces; an empty separator gives the whole text as one piece. The views point into text.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);
// The same pieces, into a vector the caller keeps, so a loop over many short texts allocates once.
void SplitTextInto(std::string_view text, std::string_view separator, std::vector<std::string_view>& pieces);

// Removes ASCII blanks (0x20) and ideographic spaces from both ends; tabs and other bytes stay.
std::string_view TrimBlanks(std::string_view text);
std::string_view TrimBlanksRight(std::string_view text);
std::string_view TrimBlanksLeft(std::string_view text);

// ASCII-only case folding of a GBK text: only bytes of single-byte characters change.
std::string AsciiLower(std::string_view text);

}  // namespace quelmora
