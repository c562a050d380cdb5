#include "Search.h"

#include <optional>

#include "PlainTextFinder.h"
#include "RegexMatcher.h"
#include "SearchTexts.h"
#include "library/CodeTree.h"
#include "library/NodeRecord.h"
#include "library/RecordStore.h"
#include "library/UserPrompts.h"

namespace quelmora {

void PrepareSearchMatcher(const SearchOptions& options, RegexMatcher& matcher) {
    if (options.mode != SearchMode::Wildcard && options.mode != SearchMode::Regex) return;
    std::string pattern = options.mode == SearchMode::Wildcard ? WildcardToRegex(options.text) : options.text;
    matcher.Create(pattern, !options.caseSensitive, options.multiline, options.globalMatch);
}

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected) {
    MatchBudget budget(SearchTimeLimit);
    return FindNextHit(tree, store, options, matcher, selected, budget);
}

SearchResult FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                         int selected, MatchBudget& budget) {
    const int count = tree.ItemCount();
    const bool wantsCode = CodeBoxChecked(options.target);
    const bool plain = options.mode != SearchMode::Wildcard && options.mode != SearchMode::Regex;
    std::optional<PlainTextFinder> finder;
    if (plain && !options.exactMatch) finder.emplace(options.text, options.caseSensitive);

    std::string code;
    std::string joined;
    RecordStore::ReadSession session(store);
    for (int i = (selected < NoItem ? NoItem : selected) + 1; i < count; ++i) {
        const std::string& name = tree.Text(i);
        code.clear();
        if (wantsCode) {
            // The root has no record (record number 0); the cursor would clamp onto record 1 and lend it that code.
            if (store.ReachRecord(tree.RecordNumber(i))) code = store.ReadText(FieldCode);
        }
        const std::string* candidate = &name;
        if (options.target == SearchTarget::Code) {
            candidate = &code;
        } else if (options.target == SearchTarget::NamesAndCode) {
            joined.assign(name).append(code);
            candidate = &joined;
        }
        if (candidate->empty()) continue;

        bool hit = false;
        if (!plain) {
            hit = matcher.Match(*candidate, budget) > 0 && (!options.exactMatch || matcher.MatchValue(1) == *candidate);
            if (matcher.LastStop() == MatchStop::TooCostly) return {SearchOutcome::TooCostly, i};
            if (matcher.LastStop() == MatchStop::OutOfBudget) return {SearchOutcome::Stopped, i};
        } else if (options.exactMatch) {
            hit = *candidate == options.text;  // always case-sensitive
        } else {
            hit = finder->FoundIn(*candidate);
        }
        if (hit) return {SearchOutcome::Hit, i};
    }
    return {SearchOutcome::NoHit, NoItem};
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
    const SearchResult result = FindNextHit(tree, store, options, matcher, tree.Selected());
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
