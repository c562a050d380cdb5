#pragma once
// The search over the code tree: one pass from the item after the selected one, stopping at the first node
// whose name, code or both fit the options.
#include <chrono>
#include <functional>
#include <string>

#include "NodeMatcher.h"
#include "RegexMatcher.h"
#include "SearchOptions.h"

namespace quelmora {

class CodeTree;
class RecordStore;
class UserPrompts;

enum class SearchOutcome {
    Hit,
    NoHit,
    TooCostly,  // the pattern took more than one match may take on the node of `item`: an error, not a miss
    Stopped,    // the search used up its time at `item` before it had looked at every node
    Cancelled,  // the user stopped it; `item` is the next it would have examined
};

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NoHit;
    int item = -1;  // the hit, or the item being tested when the search gave up; NoItem for NoHit
};

// The matching time one search may take in wildcard and regular-expression mode; an ordinary pattern needs well
// under a second for a large library. Plain mode needs no bound: it is linear in the bytes searched.
inline constexpr std::chrono::milliseconds SearchTimeLimit{10'000};

// The search from the item after `selected` (−1: from the root), a slice at a time, so that a window can show
// progress and take a stop between slices. Stepped to its end it finds what FindNextHit finds.
//
// Use:
//   NodeMatcher matcher(options);  // once per search
//   SearchWalk walk(tree, store, matcher, tree.Selected(), budget);
//   while (walk.Running()) { walk.Step(slice); /* progress: walk.NextItem() of walk.ItemCount() */ }
//   SearchResult result = walk.Result();
class SearchWalk {
public:
    // All the arguments must outlive the walk.
    SearchWalk(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected, MatchBudget& budget);
    SearchWalk(const SearchWalk&) = delete;
    SearchWalk& operator=(const SearchWalk&) = delete;

    // Examines items for about `slice` (at least one item) or to the end of the walk.
    void Step(std::chrono::nanoseconds slice);
    // Ends a running walk as Cancelled.
    void Cancel();
    bool Running() const { return running_; }
    const SearchResult& Result() const { return result_; }
    int NextItem() const { return next_; }
    int ItemCount() const { return count_; }

private:
    // False when the walk ends at item i.
    bool Examine(int i);

    const CodeTree& tree_;
    RecordStore& store_;
    NodeMatcher& matcher_;
    MatchBudget& budget_;
    int next_;
    int count_;
    bool running_ = true;
    SearchResult result_;
};

// The first hit among the items after `selected` (−1: from the root). Changes nothing but the store's cursor, so
// a caller may walk from hit to hit, passing one matcher and one budget along for the whole walk.
SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected,
                         MatchBudget& budget);
// The same with a budget of SearchTimeLimit of its own.
SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, NodeMatcher& matcher, int selected);

// "在第 " + item + 1 + " 条找到：" + name.
std::string HitMessage(int item, const std::string& name);

// The message box text for a search that gave up at `item` (TooCostly or Stopped).
std::string GaveUpMessage(SearchOutcome outcome, int item);

// What the search shows for its result: on a hit, the hit message through showStatus, and selects the hit;
// without one, the no-hit message box, and selects the root. A search that gave up shows why in a message box,
// one the user stopped says where in the status; both leave the selection alone. Returns the hit or NoItem.
int ShowSearchResult(CodeTree& tree, const SearchResult& result, UserPrompts& prompts,
                     const std::function<void(const std::string&)>& showStatus);

// The search as the find button and find-next run it, in one go, with ShowSearchResult. A pattern that does not
// compile finds nothing.
int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, UserPrompts& prompts,
              const std::function<void(const std::string&)>& showStatus);

}  // namespace quelmora
