#include "Search.h"

#include <optional>

#include "PlainTextFinder.h"
#include "RegexMatcher.h"
#include "SearchTexts.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"

namespace quelmora {

void PrepareSearchMatcher(const SearchOptions& options, RegexMatcher& matcher) {
    if (options.mode != SearchMode::Wildcard && options.mode != SearchMode::Regex) return;
    std::string pattern = options.mode == SearchMode::Wildcard ? WildcardToRegex(options.text) : options.text;
    // The search reads only whole matches, never a group's text.
    matcher.Create(pattern, !options.caseSensitive, options.multiline, options.globalMatch, GroupUse::Unread);
}

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected) {
    MatchBudget budget(SearchTimeLimit);
    return FindNextHit(tree, store, options, matcher, selected, budget);
}

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected, MatchBudget& budget) {
    SearchWalk walk(tree, store, options, matcher, selected, budget);
    while (walk.Running()) walk.Step(std::chrono::nanoseconds::max());
    return walk.Result();
}

SearchWalk::SearchWalk(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                       int selected, MatchBudget& budget)
    : tree_(tree),
      store_(store),
      options_(options),
      matcher_(matcher),
      budget_(budget),
      plain_(options.mode != SearchMode::Wildcard && options.mode != SearchMode::Regex),
      wantsCode_(CodeBoxChecked(options.target)),
      next_((selected < NoItem ? NoItem : selected) + 1),
      count_(tree.ItemCount()) {
    if (plain_ && !options.exactMatch) finder_.emplace(options.text, options.caseSensitive);
    if (next_ >= count_) running_ = false;
}

void SearchWalk::Step(std::chrono::nanoseconds slice) {
    if (!running_) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = slice >= Clock::time_point::max() - start ? Clock::time_point::max() : start + slice;
    RecordStore::ReadSession session(store_);
    for (bool first = true; next_ < count_; first = false) {
        if (!first && Clock::now() >= end) return;
        // The tree holds still while the walk runs; should it shrink anyway, the walk ends without a hit.
        if (next_ >= tree_.ItemCount() || !Examine(next_)) {
            running_ = false;
            return;
        }
        ++next_;
    }
    running_ = false;
}

void SearchWalk::Cancel() {
    if (!running_) return;
    running_ = false;
    result_ = {SearchOutcome::Cancelled, next_};
}

bool SearchWalk::Examine(int i) {
    const std::string& name = tree_.Text(i);
    code_.clear();
    if (wantsCode_) {
        // The root has no record (record number 0); the cursor would clamp onto record 1 and lend it that code.
        if (store_.ReachRecord(tree_.RecordNumber(i))) code_ = store_.ReadText(FieldCode);
    }
    const std::string* candidate = &name;
    if (options_.target == SearchTarget::Code) {
        candidate = &code_;
    } else if (options_.target == SearchTarget::NamesAndCode) {
        joined_.assign(name).append(code_);
        candidate = &joined_;
    }
    if (candidate->empty()) return true;

    bool hit = false;
    if (!plain_) {
        hit = matcher_.Match(*candidate, budget_) > 0 && (!options_.exactMatch || matcher_.MatchValue(1) == *candidate);
        if (matcher_.LastStop() == MatchStop::TooCostly) {
            result_ = {SearchOutcome::TooCostly, i};
            return false;
        }
        if (matcher_.LastStop() == MatchStop::OutOfBudget) {
            result_ = {SearchOutcome::Stopped, i};
            return false;
        }
    } else if (options_.exactMatch) {
        hit = *candidate == options_.text;  // always case-sensitive
    } else {
        hit = finder_->FoundIn(*candidate);
    }
    if (!hit) return true;
    result_ = {SearchOutcome::Hit, i};
    return false;
}

std::string HitMessage(int item, const std::string& name) {
    return searchtexts::HitPrefix() + std::to_string(item + 1) + searchtexts::HitInfix() + name;
}

std::string GaveUpMessage(SearchOutcome outcome, int item) {
    const std::string number = std::to_string(item + 1);
    if (outcome == SearchOutcome::TooCostly) {
        return searchtexts::TooCostlyPrefix() + number + searchtexts::TooCostlySuffix();
    }
    return searchtexts::StoppedPrefix() + number + searchtexts::StoppedSuffix();
}

int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
              UserPrompts& prompts, const std::function<void(const std::string&)>& showStatus) {
    PrepareSearchMatcher(options, matcher);
    return ShowSearchResult(tree, FindNextHit(tree, store, options, matcher, tree.Selected()), prompts, showStatus);
}

int ShowSearchResult(CodeTree& tree, const SearchResult& result, UserPrompts& prompts,
                     const std::function<void(const std::string&)>& showStatus) {
    if (result.outcome == SearchOutcome::Cancelled) {
        if (showStatus) showStatus(searchtexts::CancelledText(result.item));
        return NoItem;
    }
    if (result.outcome == SearchOutcome::Hit) {
        if (showStatus) showStatus(HitMessage(result.item, tree.Text(result.item)));
        tree.Select(result.item);
        return result.item;
    }
    if (result.outcome != SearchOutcome::NoHit) {
        prompts.ShowMessage(GaveUpMessage(result.outcome, result.item), MessageButtons::Ok, MessageIcon::Exclamation);
        return NoItem;
    }
    prompts.ShowMessage(searchtexts::NoHitMessage(), MessageButtons::Ok, MessageIcon::Information);
    tree.Select(0);
    return NoItem;
}

}  // namespace quelmora
