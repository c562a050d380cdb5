#pragma once
// The search over the code tree: one pass from the item after the selected one, stopping at the first node
// whose name, code or both fit the options.
#include <chrono>
#include <functional>
#include <string>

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
};

struct SearchResult {
    SearchOutcome outcome = SearchOutcome::NoHit;
    int item = -1;  // the hit, or the item being tested when the search gave up; NoItem for NoHit
};

// The matching time one search may take in wildcard and regular-expression mode; an ordinary pattern needs well
// under a second for a large library. Plain mode needs no bound: it is linear in the bytes searched.
inline constexpr std::chrono::milliseconds SearchTimeLimit{10'000};

// Compiles the pattern for wildcard and regular-expression mode (ignore case unless case-sensitive, multiline
// and global as set); leaves the matcher alone in plain mode. Once per search, not per candidate.
void PrepareSearchMatcher(const SearchOptions& options, RegexMatcher& matcher);

// The first hit among the items after `selected` (−1: from the root). Changes nothing but the store's cursor, so
// a caller may walk from hit to hit, passing one budget along for the whole walk. The matcher must be prepared
// for the options.
SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected, MatchBudget& budget);
// The same with a budget of SearchTimeLimit of its own.
SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected);

// "在第 " + item + 1 + " 条找到：" + name.
std::string HitMessage(int item, const std::string& name);

// The message box text for a search that gave up at `item` (TooCostly or Stopped).
std::string GaveUpMessage(SearchOutcome outcome, int item);

// The search as the find button and find-next run it: on a hit, shows the hit message through showStatus and
// selects the hit; without one, shows the no-hit message box and selects the root. A search that gave up shows
// why in a message box and leaves the selection alone. Returns the hit or NoItem.
int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
              UserPrompts& prompts, const std::function<void(const std::string&)>& showStatus);

}  // namespace quelmora
