#pragma once
// Turns a pattern written for the scripting regular-expression object into an equivalent PCRE2 pattern (UTF-8,
// to be compiled with PCRE2_UTF and without PCRE2_UCP, so that \d \s \w \b stay ASCII while caseless matching
// still folds every letter). Constructs the scripting object does not know are refused.
#include <optional>
#include <string>
#include <string_view>

namespace quelmora {

// Why a pattern is refused, and where: position is the 1-based character at or after which the fault shows.
enum class PatternFault {
    None,
    TrailingBackslash,  // a backslash ends the pattern
    UnsupportedEscape,  // an escape the scripting object does not know (\A, \p, \k, ...)
    UnsupportedGroup,   // "(?" followed by anything but ":", "=" or "!"
    UnmatchedClose,     // a ")" without its "("
    UnclosedGroup,      // a "(" without its ")"
    UnclosedClass,      // a "[" without its "]"
    ClassRangeOrder,    // a range like [z-a]
    NothingToRepeat,    // a quantifier at the start, after "(" or "|", or after another quantifier
    QuantifierOrder,    // {n,m} with m < n
};
struct PatternFaultAt {
    PatternFault fault = PatternFault::None;
    std::size_t position = 0;
};

// Whether the caller reads the texts of the groups (submatches, replacements). When it does not, a group may be
// translated into a form that matches the same but keeps no text, where that is much cheaper to run.
enum class GroupUse { Read, Unread };

// std::nullopt when the pattern is not valid for the scripting object; then *fault (when given) says why.
// multiline decides what ^ and $ become. The translation keeps every group's number.
std::optional<std::string> TranslatePattern(std::u32string_view pattern, bool multiline,
                                            PatternFaultAt* fault = nullptr, GroupUse groupUse = GroupUse::Read);

// The longest run of characters that every match of a valid pattern (as TranslatePattern takes it) holds one
// after the other, as GBK bytes, or empty when the pattern shows none plainly. Only characters that every text
// holds as those same bytes count (ASCII, and CJK characters and punctuation that decode from one pair of bytes
// only), so a text whose bytes do not hold the run (letters folded under caseless matching) has no match. Reads
// the top level of the pattern only: groups, classes, escapes and optional characters end a run.
std::string RequiredLiteral(std::u32string_view pattern, bool ignoreCase);

}  // namespace quelmora
