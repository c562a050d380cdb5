#pragma once
// The plain-mode test of the search: does a text occur in a candidate, at a character boundary, with ASCII
// letters compared without regard to case unless asked. Never goes through the regular-expression engine.
//
// The bytes are searched with memchr/memmem (over an ASCII-folded copy when case is ignored); each place found is
// then checked: it must start a character, and with case ignored the bytes of double-byte characters must match
// exactly. A finder keeps scratch room from one candidate to the next, so one finder serves one thread.
#include <string>
#include <string_view>

namespace quelmora {

// Where the bytes of a needle occur in a text, anywhere, character boundaries or not; with case ignored every byte
// from 'A' to 'Z' counts as its lower-case letter, in the text and in the needle alike. Whatever occurs at a
// character boundary with ASCII letters folded occurs here too, so a miss here is a miss of PlainTextFinder.
// Sixteen places at a time are tried by their first and last byte; the bytes between are compared where both fit.
class ByteFinder {
public:
    ByteFinder(std::string_view needle, bool caseSensitive);
    // The first occurrence at or after `from` in text, or npos; an empty needle is found at `from`.
    std::size_t FindFrom(std::string_view text, std::size_t from) const;
    bool FoundIn(std::string_view text) const { return FindFrom(text, 0) != std::string_view::npos; }

private:
    bool RestMatchesAt(const char* at) const;

    std::string needle_;  // with every byte from 'A' to 'Z' folded when folds_
    bool folds_;          // case ignored and the needle holds a letter
};

// Every byte from 'A' to 'Z' of text as its lower-case letter, into out (resized to fit, its room reused).
void FoldAsciiBytes(std::string_view text, std::string& out);

class PlainTextFinder {
public:
    PlainTextFinder(std::string_view needle, bool caseSensitive);
    // An empty needle occurs in every candidate.
    bool FoundIn(std::string_view candidate) const { return Find(candidate) != std::string_view::npos; }
    // The byte position of the first occurrence, or npos; an empty needle is found at 0.
    std::size_t Find(std::string_view candidate) const;

private:
    bool FoldedMatchAt(std::string_view candidate, std::size_t pos) const;

    std::string needle_;  // folded once when case is ignored
    bool caseSensitive_;
    ByteFinder bytes_;
};

}  // namespace quelmora
