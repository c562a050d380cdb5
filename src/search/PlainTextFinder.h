#pragma once
// The plain-mode test of the search: does a text occur in a candidate, at a character boundary, with ASCII
// letters compared without regard to case unless asked. Never goes through the regular-expression engine.
#include <string>
#include <string_view>

namespace quelmora {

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
};

}  // namespace quelmora
