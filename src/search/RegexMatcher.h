#pragma once
// One compiled regular expression and the matches of its last run, with the syntax and semantics of the
// scripting regular-expression object the program has always used (ECMAScript-style; see PatternTranslation).
// Texts in and out are GBK; the engine works on characters, so indices, lengths and counts are in characters.
// Matches and match/group numbers are 1-based. Nothing throws: a refused pattern, or a run that hits the
// engine's limits, gives 0 matches, empty texts and an unchanged subject; PatternProblem and LastStop say which.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "PatternTranslation.h"

namespace quelmora {

// Why the last Create's pattern cannot run.
enum class PatternProblem {
    None,
    Invalid,   // not a pattern of the scripting object's syntax
    TooLarge,  // valid, but beyond what the engine compiles (size, nesting, a quantifier's count)
};

// Why the last Match stopped before it had looked at the whole subject.
enum class MatchStop {
    None,
    TooCostly,    // the pattern needed more work on this one subject than any match may take
    OutOfBudget,  // the caller's budget for many matches ran out
};

// The matching time a caller allows many Match calls together. The engine's own limit bounds the work of one
// attempt at one starting position, not of a whole subject: a pattern such as ".*.*.*x" stays under it at
// every position and still needs minutes for a library. So the budget is time, looked at before every attempt.
class MatchBudget {
public:
    explicit MatchBudget(std::chrono::milliseconds allowed);  // a time past the clock's end: no bound
    // True once the time is used up.
    bool Spent() const;

private:
    std::int64_t deadline_;  // nanoseconds on a coarse monotonic clock
};

class RegexMatcher {
public:
    RegexMatcher();
    ~RegexMatcher();
    RegexMatcher(RegexMatcher&&) noexcept;
    RegexMatcher& operator=(RegexMatcher&&) noexcept;
    // Copies go through Copy(), which shares the compiled pattern and the matches.
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    void Destroy();
    RegexMatcher Copy() const;
    // Always succeeds here (the engine is built in); a bad pattern shows only when it is run. With GroupUse::Unread
    // the caller promises not to read group texts (SubmatchValue, $n in ReplaceMatches): some patterns then run
    // in a cheaper form whose groups keep their numbers but not their texts.
    bool Create(const std::string& pattern, bool ignoreCase = true, bool multiline = true, bool global = true,
                GroupUse groups = GroupUse::Read);
    std::string CurrentPattern() const;
    // The text with the first match (every match when global) replaced. In the replacement $1..$9 and $nn
    // (when that group exists) give the group, $& the match, $` the text before it, $' the text after it and
    // $$ a dollar sign; any other $ is literal. Does not change the matches of the last Match.
    std::string ReplaceMatches(std::string_view text, std::string_view replacement) const;
    int Match(std::string_view text);
    // As Match, within the budget's time; when it runs out, 0 matches and LastStop says so.
    int Match(std::string_view text, MatchBudget& budget);
    int MatchCount() const;
    std::string MatchValue(int index) const;
    std::string SubmatchValue(int matchIndex, int groupIndex) const;
    int SubmatchCount() const;

    // True when there is an engine and its pattern compiled.
    bool PatternAccepted() const;
    // None when the pattern compiled or there is no engine.
    PatternProblem Problem() const;
    // For an Invalid pattern, the fault of its syntax and where; None when the syntax was good and the engine
    // refused it all the same.
    PatternFaultAt Fault() const;
    // The engine's own words (GBK) for an Invalid pattern of good syntax; empty otherwise.
    std::string EngineMessage() const;
    // How many patterns all matchers of this process have compiled (translated and handed to the engine), so
    // that a test can see how often a caller compiles.
    static long CompiledPatterns();
    // Whether the last Match was stopped by a limit; its 0 matches are then no answer.
    MatchStop LastStop() const;
    // Start (0-based) and length of match `index`, in characters; −1 for a match that does not exist.
    int MatchIndex(int index) const;
    int MatchLength(int index) const;
    // The same in GBK bytes of the subject; −1 for a match that does not exist.
    int MatchByteStart(int index) const;
    int MatchByteLength(int index) const;

private:
    int Run(std::string_view text, MatchBudget* budget);

    struct Engine;
    struct MatchSet;
    struct MatchScratch;
    std::shared_ptr<const Engine> engine_;
    std::shared_ptr<const MatchSet> matches_;
    int lastCount_ = 0;
    MatchStop lastStop_ = MatchStop::None;
    std::unique_ptr<MatchScratch> scratch_;  // per-instance match data for the current engine
};

}  // namespace quelmora
