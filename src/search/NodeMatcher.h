#pragma once
// The test of one node against the find options: its candidate (the name, the code, or the two joined) and
// whether the text or pattern is found in it. Made once per search from the options, it compiles a wildcard or
// regular expression once and knows from then on why a pattern cannot run. Find next, find all and quelmora-cli
// find examine their nodes through it, so they find the same nodes.
//
// Use:
//   NodeMatcher matcher(options);
//   if (!matcher.Problem().empty()) { /* show it; nothing is examined */ }
//   switch (matcher.Examine(tree, store, item, budget)) { case NodeVerdict::Hit: /* matcher.MatchStart() */ ... }
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "PlainTextFinder.h"
#include "RegexMatcher.h"
#include "SearchOptions.h"

namespace quelmora {

class CodeTree;
class RecordStore;

enum class NodeVerdict {
    Miss,
    Hit,
    TooCostly,    // the pattern needed more work on this candidate than one match may take: no answer
    OutOfBudget,  // the budget ran out on this candidate: no answer
};

class NodeMatcher {
public:
    // Keeps a copy of the options. In wildcard and regular-expression mode compiles the pattern (ignore case
    // unless case-sensitive, multiline and global as set); a pattern that does not compile gives the Problem.
    explicit NodeMatcher(const SearchOptions& options);
    NodeMatcher(const NodeMatcher&) = delete;
    NodeMatcher& operator=(const NodeMatcher&) = delete;

    const SearchOptions& Options() const { return options_; }
    // Why the pattern cannot run, for the user (GBK): which pattern, and why, in Chinese for the faults this
    // program finds and in the engine's words for the rest. Empty when it can run, and always in plain mode.
    const std::string& Problem() const { return problem_; }
    // Invalid or TooLarge for a pattern that cannot run; None otherwise.
    PatternProblem Refusal() const;
    // Whether matching takes time that a budget bounds (wildcard and regular-expression mode). Plain mode needs
    // no bound: it is linear in the bytes searched.
    bool Timed() const { return !plain_; }

    // Examines item `item` of the tree, reading its code through the store's cursor when the options search
    // code. An empty candidate is a miss, and so is every candidate of a pattern that cannot run.
    NodeVerdict Examine(const CodeTree& tree, RecordStore& store, int item, MatchBudget& budget);
    // The same test of a candidate held elsewhere; the name counts as none of it.
    NodeVerdict Test(std::string_view candidate, MatchBudget& budget);

    // After an Examine that hit, until the next Examine or a change of the tree: the candidate, how much of its
    // start is the name (0 when only code is searched), and the first match in it, in bytes.
    std::string_view Candidate() const { return candidate_; }
    std::size_t NameSize() const { return nameSize_; }
    std::size_t MatchStart() const { return matchStart_; }
    std::size_t MatchLength() const { return matchLength_; }

private:
    SearchOptions options_;
    bool plain_;
    bool wantsCode_;
    RegexMatcher regex_;                     // wildcard and regular-expression mode
    std::optional<PlainTextFinder> finder_;  // plain mode without exact match
    // Wildcard and regular-expression mode: the bytes every match holds, when the pattern shows some. A candidate
    // without them is a miss with no need to decode it or run the pattern.
    std::optional<ByteFinder> required_;
    std::string problem_;
    std::string_view candidate_;
    std::size_t nameSize_ = 0;
    std::size_t matchStart_ = 0;
    std::size_t matchLength_ = 0;
    std::string code_;  // scratch, reused from node to node
    std::string joined_;
};

}  // namespace quelmora
