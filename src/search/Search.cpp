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
    if (options.mode != ModeWildcard && options.mode != ModeRegex) return;
    std::string pattern = options.mode == ModeWildcard ? WildcardToRegex(options.text) : options.text;
    matcher.Create(pattern, !options.caseSensitive, options.multiline, options.globalMatch);
}

int FindNextHit(const CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
                int selected) {
    const int count = tree.ItemCount();
    const bool wantsCode = options.target == TargetCode || options.target == TargetNamesAndCode;
    const bool plain = options.mode != ModeWildcard && options.mode != ModeRegex;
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
        if (options.target == TargetCode) {
            candidate = &code;
        } else if (options.target == TargetNamesAndCode) {
            joined.assign(name).append(code);
            candidate = &joined;
        }
        if (candidate->empty()) continue;

        bool hit = false;
        if (!plain) {
            hit = matcher.Match(*candidate) > 0 && (!options.exactMatch || matcher.MatchValue(1) == *candidate);
        } else if (options.exactMatch) {
            hit = *candidate == options.text;  // always case-sensitive
        } else {
            hit = finder->FoundIn(*candidate);
        }
        if (hit) return i;
    }
    return NoItem;
}

std::string HitMessage(int item, const std::string& name) {
    return searchtexts::HitPrefix() + std::to_string(item + 1) + searchtexts::HitInfix() + name;
}

int RunSearch(CodeTree& tree, RecordStore& store, const SearchOptions& options, RegexMatcher& matcher,
              UserPrompts& prompts, const std::function<void(const std::string&)>& showStatus) {
    PrepareSearchMatcher(options, matcher);
    int hit = FindNextHit(tree, store, options, matcher, tree.Selected());
    if (hit != NoItem) {
        if (showStatus) showStatus(HitMessage(hit, tree.Text(hit)));
        tree.Select(hit);
        return hit;
    }
    prompts.ShowMessage(searchtexts::NoHitMessage(), MessageButtons::Ok, MessageIcon::Information);
    tree.Select(0);
    return NoItem;
}

}  // namespace quelmora
