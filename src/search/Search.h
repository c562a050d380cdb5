#pragma once
// The search over the code tree: one pass from the item after the selected one, stopping at the first node
// whose name, code or both fit the options.
#include <functional>
#include <string>

#include "SearchOptions.h"

namespace quelmora {

class CodeTree;
class RecordStore;
class RegexMatcher;
class UserPrompts;

// Compiles the pattern for wildcard and regular-expression mode (ignore case unless case-sensitive, multiline
// and global as set); leaves the matcher alone in plain mode. Once per search, not per candidate.
void PrepareSearchMatcher(const SearchOptions& options, RegexMatcher& matcher);

// The first hit among the items after `selected` (−1: from the root), or NoItem. Changes nothing but the
// store's cursor, so a caller may walk from hit to hit. The matcher must be prepared for the options.
int FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                int selected);

// "在第 " + item + 1 + " 条找到：" + name.
std::string HitMessage(int item, const std::string& name);

// The search as the find button and find-next run it: on a hit, shows the hit message through showStatus and
// selects the hit; without one, shows the no-hit message box and selects the root. Returns the hit or NoItem.
int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
              UserPrompts& prompts, const std::function<void(const std::string&)>& showStatus);

}  // namespace quelmora
