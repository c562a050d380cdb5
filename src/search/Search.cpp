/*
 * Finds the first item after the selection that the matcher accepts, and turns that result into a
 * status line, a message box and a new selection. A SearchWalk holds the tree, store, matcher and
 * budget by reference, starting from the item after `selected`. Each Step examines items for about
 * one time slice inside a single RecordStore read session. FindNextHit steps a walk with an
 * unbounded slice until it ends; RunSearch builds a NodeMatcher from the options and passes that
 * result to ShowSearchResult. The result stays the default NoHit unless Examine or Cancel records
 * something else.
 */
#include "Search.h"

#include "SearchTexts.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected) {
    MatchBudget budget(SearchTimeLimit);
    return FindNextHit(tree, store, matcher, selected, budget);
}

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected,
                         MatchBudget& budget) {
    SearchWalk walk(tree, store, matcher, selected, budget);
    while (walk.Running()) walk.Step(std::chrono::nanoseconds::max());
    return walk.Result();
}

SearchWalk::SearchWalk(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected,
                       MatchBudget& budget)
    : tree_(tree),
      store_(store),
      matcher_(matcher),
      budget_(budget),
      next_((selected < NoItem ? NoItem : selected) + 1),
      count_(tree.ItemCount()) {
    // A start at or past the last item ends the walk before any Step, leaving the default NoHit.
    if (next_ >= count_) running_ = false;
}

void SearchWalk::Step(std::chrono::nanoseconds slice) {
    if (!running_) return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Adding an unbounded slice to now would overflow, so that case gets time_point::max and the
    // deadline check never fires.
    const Clock::time_point end = slice >= Clock::time_point::max() - start ? Clock::time_point::max() : start + slice;
    // The read session spans the whole slice and ends when Step returns, whether the slice ran out
    // or the walk ended.
    RecordStore::ReadSession session(store_);
    for (bool first = true; next_ < count_; first = false) {
        // The clock is not checked before the first item, so every Step advances by at least one
        // item even with a zero slice.
        if (!first && Clock::now() >= end) return;
        // The tree holds still while the walk runs; should it shrink anyway, the walk ends without a hit.
        if (next_ >= tree_.ItemCount() || !Examine(next_)) {
            running_ = false;
            return;
        }
        // next_ moves only past a miss; after a hit or a give-up it stays on that item.
        ++next_;
    }
    // Every remaining item missed, so the result stays NoHit with item -1.
    running_ = false;
}

void SearchWalk::Cancel() {
    // A walk that already ended keeps its result, so a late Cancel cannot overwrite a hit.
    if (!running_) return;
    running_ = false;
    result_ = {SearchOutcome::Cancelled, next_};
}

bool SearchWalk::Examine(int i) {
    switch (matcher_.Examine(tree_, store_, i, budget_)) {
        case NodeVerdict::Miss:
            return true;
        case NodeVerdict::Hit:
            result_ = {SearchOutcome::Hit, i};
            return false;
        case NodeVerdict::TooCostly:
            result_ = {SearchOutcome::TooCostly, i};
            return false;
        case NodeVerdict::OutOfBudget:
            result_ = {SearchOutcome::Stopped, i};
            return false;
    }
    // A verdict outside the four enumerators counts as a miss and the walk goes on.
    return true;
}

std::string HitMessage(int item, const std::string& name) {
    // Items are 0-based inside and shown 1-based: item 4 reads as "5".
    return searchtexts::HitPrefix() + std::to_string(item + 1) + searchtexts::HitInfix() + name;
}

std::string GaveUpMessage(SearchOutcome outcome, int item) {
    const std::string number = std::to_string(item + 1);
    // Any outcome other than TooCostly gets the Stopped wording; the only other outcome passed
    // here is Stopped.
    if (outcome == SearchOutcome::TooCostly) {
        return searchtexts::TooCostlyPrefix() + number + searchtexts::TooCostlySuffix();
    }
    return searchtexts::StoppedPrefix() + number + searchtexts::StoppedSuffix();
}

int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, UserPrompts& prompts,
              const std::function<void(const std::string&)>& showStatus) {
    NodeMatcher matcher(options);
    return ShowSearchResult(tree, FindNextHit(tree, store, matcher, tree.Selected()), prompts, showStatus);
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
    // TooCostly or Stopped: the reason goes in an exclamation box and the selection stays where it
    // was.
    if (result.outcome != SearchOutcome::NoHit) {
        prompts.ShowMessage(GaveUpMessage(result.outcome, result.item), MessageButtons::Ok, MessageIcon::Exclamation);
        return NoItem;
    }
    prompts.ShowMessage(searchtexts::NoHitMessage(), MessageButtons::Ok, MessageIcon::Information);
    // Selecting item 0 makes the next search start from the item just after it.
    tree.Select(0);
    return NoItem;
}

}  // namespace quelmora
