#include "NodeMatcher.h"

#include "SearchTexts.h"
#include "library/CodeTree.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

// How much of a long pattern the message quotes.
constexpr std::size_t QuotedBytes = 80;

std::string Quoted(const std::string& pattern) {
    std::string_view shown = CutAtBoundary(pattern, QuotedBytes);
    std::string quoted(shown);
    if (shown.size() < pattern.size()) quoted += "...";
    return quoted;
}

// The reason a compiled pattern cannot run, from what the matcher found when it compiled it.
std::string RefusalReason(const RegexMatcher& regex) {
    if (regex.Problem() == PatternProblem::TooLarge) return searchtexts::PatternTooLargeText();
    const PatternFaultAt fault = regex.Fault();
    if (fault.fault != PatternFault::None) {
        return searchtexts::PatternFaultText(static_cast<int>(fault.fault), static_cast<int>(fault.position));
    }
    const std::string engine = regex.EngineMessage();
    return engine.empty() ? searchtexts::EngineUnavailableText() : searchtexts::EngineRefusedText() + engine;
}

}  // namespace

NodeMatcher::NodeMatcher(const SearchOptions& options)
    : options_(options),
      plain_(options.mode != SearchMode::Wildcard && options.mode != SearchMode::Regex),
      wantsCode_(CodeBoxChecked(options.target)) {
    if (plain_) {
        if (!options_.exactMatch) finder_.emplace(options_.text, options_.caseSensitive);
        return;
    }
    const bool wildcard = options_.mode == SearchMode::Wildcard;
    // The search reads only where the first match lies, never a group's text.
    regex_.Create(wildcard ? WildcardToRegex(options_.text) : options_.text, !options_.caseSensitive,
                  options_.multiline, options_.globalMatch, GroupUse::Unread);
    if (!regex_.PatternAccepted()) {
        problem_ = searchtexts::InvalidPatternText(wildcard, Quoted(options_.text), RefusalReason(regex_));
        return;
    }
    const std::string required = RequiredLiteral(GbkToUtf32(regex_.CurrentPattern()), !options_.caseSensitive);
    if (!required.empty()) required_.emplace(required, options_.caseSensitive);
}

PatternProblem NodeMatcher::Refusal() const {
    return plain_ ? PatternProblem::None : regex_.Problem();
}

NodeVerdict NodeMatcher::Examine(const CodeTree& tree, RecordStore& store, int item, MatchBudget& budget) {
    const std::string& name = tree.Text(item);
    code_.clear();
    // The root has no record (record number 0); the cursor would clamp onto record 1 and lend it that code. The
    // code is read into the room of the last node's; a record that cannot be read is searched as empty code.
    if (wantsCode_ && store.ReachRecord(tree.RecordNumber(item))) (void)store.ReadTextChecked(FieldCode, code_);
    std::string_view candidate = name;
    std::size_t nameSize = name.size();
    if (options_.target == SearchTarget::Code) {
        candidate = code_;
        nameSize = 0;
    } else if (options_.target == SearchTarget::NamesAndCode) {
        joined_.assign(name).append(code_);
        candidate = joined_;
    }
    const NodeVerdict verdict = Test(candidate, budget);
    candidate_ = candidate;
    nameSize_ = nameSize;
    return verdict;
}

NodeVerdict NodeMatcher::Test(std::string_view candidate, MatchBudget& budget) {
    candidate_ = candidate;
    nameSize_ = 0;
    if (candidate.empty()) return NodeVerdict::Miss;
    if (!plain_) {
        if (required_) {
            // As the engine would, a spent budget gives no answer, even where the bytes would.
            if (budget.Spent()) return NodeVerdict::OutOfBudget;
            if (!required_->FoundIn(candidate)) return NodeVerdict::Miss;
        }
        const bool matched = regex_.Match(candidate, budget) > 0;
        if (regex_.LastStop() == MatchStop::TooCostly) return NodeVerdict::TooCostly;
        if (regex_.LastStop() == MatchStop::OutOfBudget) return NodeVerdict::OutOfBudget;
        // With exact match the leftmost match must be the whole candidate.
        if (!matched || (options_.exactMatch && regex_.MatchValue(1) != candidate)) return NodeVerdict::Miss;
        matchStart_ = static_cast<std::size_t>(regex_.MatchByteStart(1));
        matchLength_ = static_cast<std::size_t>(regex_.MatchByteLength(1));
        return NodeVerdict::Hit;
    }
    if (options_.exactMatch) {
        if (candidate != options_.text) return NodeVerdict::Miss;  // bytes: the case option does not apply
        matchStart_ = 0;
        matchLength_ = candidate.size();
        return NodeVerdict::Hit;
    }
    const std::size_t at = finder_->Find(candidate);
    if (at == std::string_view::npos) return NodeVerdict::Miss;
    matchStart_ = at;
    matchLength_ = options_.text.size();
    return NodeVerdict::Hit;
}

}  // namespace quelmora
