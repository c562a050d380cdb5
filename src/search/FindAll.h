#pragma once
// Find all: every node of the whole tree (below the root) that the find options hit, listed in display order,
// found a slice at a time so that a window can go on drawing between the slices. Nodes are examined by a
// NodeMatcher, as find next examines them; for each hit it also keeps where the first match lies: in the name, or
// in a line of the code.
//
// Use:
//   FindAll all(tree, store, options);
//   while (all.Running()) { all.Step(std::chrono::milliseconds(20)); /* show all.Hits() */ }
//
// The tree is watched while the list lives: items added, removed or moved elsewhere renumber the hits so that
// each keeps naming its node (a removed node's hit names NoItem until an undone deletion puts the node back); a
// running find stops at the first change of the tree's shape, since the items still to come are no longer those
// it counted.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "NodeMatcher.h"
#include "RegexMatcher.h"
#include "SearchOptions.h"
#include "library/CodeTree.h"

namespace quelmora {

class RecordStore;

struct FoundNode {
    int item = NoItem;  // its display index now; NoItem while the node is out of the tree
    int record = 0;     // its record now (0: none), by which an undone deletion gives it back its item
    int kind = 0;
    std::string name;     // GBK, as when found (kept current on a rename)
    bool inCode = false;  // the first match starts in the code (else in the name)
    int lineNumber = 0;   // inCode: the 1-based line of the code where the match starts
    // inCode: that line without its line break, shortened around the match when it is long ("…" marks a cut)
    std::string line;
    // The first match within `line` (inCode) or `name`, in bytes; cut at the end of that line or name.
    std::size_t markStart = 0;
    std::size_t markLength = 0;
};

enum class FindAllState {
    Refused,      // the pattern does not compile: nothing was examined (Problem() says why)
    Running,      // items remain
    Finished,     // every item was examined
    Stopped,      // stopped by the user
    TreeChanged,  // the tree changed shape while it ran
    TooCostly,    // the pattern needed too much work on the node of StoppedAt()
    OutOfTime,    // the matching time of one search ran out at StoppedAt()
};

class FindAll : private CodeTreeObserver {
public:
    // Makes its NodeMatcher from the options, which compiles the pattern once. The tree and the store must outlive
    // it.
    FindAll(CodeTree& tree, RecordStore& store, const SearchOptions& options,
            std::chrono::milliseconds timeLimit = std::chrono::milliseconds(10'000));
    ~FindAll() override;
    FindAll(const FindAll&) = delete;
    FindAll& operator=(const FindAll&) = delete;

    // Examines items for about `slice` (at least one item), appending their hits; returns how many were added.
    // In wildcard and regular-expression mode the time of a slice bounds the matching too, except that a node
    // which alone needs more than a slice is matched to its end (within the search's time limit).
    std::size_t Step(std::chrono::milliseconds slice);
    // Ends a running find; its hits stay.
    void Stop();

    FindAllState State() const { return state_; }
    bool Running() const { return state_ == FindAllState::Running; }
    const std::vector<FoundNode>& Hits() const { return hits_; }
    // The next item to examine (for progress) and the tree's item count when it started.
    int NextItem() const { return next_; }
    int ItemCount() const { return count_; }
    // The item where a find gave up (TooCostly, OutOfTime), as it was numbered then; else NoItem.
    int StoppedAt() const { return stoppedAt_; }
    // Why the pattern was refused (GBK); empty otherwise.
    const std::string& Problem() const { return matcher_.Problem(); }
    // One line for the list's status (GBK): progress, the count of hits, and why it ended.
    std::string StatusText() const;

    // Runs after the tree renumbered, renamed or removed listed nodes (not for hits added by Step).
    void SetHitsChangedHandler(std::function<void()> handler) { hitsChanged_ = std::move(handler); }

private:
    // False when the find ends at this item (gave up), or, with `cut`, when the slice's time ran out inside it.
    bool Examine(int item, MatchBudget& budget, bool sliceBudget, bool& cut);
    // The hit the matcher just found at `item`.
    void AddHit(int item);
    void ShapeChanged();
    // Moves the hits at or after `first` on by `count` items; true when any moved.
    bool MoveOnForAdded(int first, int count);
    void HitsChanged();

    void OnItemAdded(int index) override;
    void OnItemsAdded(int first, int count) override;
    // A subtree put back (an undone deletion) moves the hits after it on as many items added would, and the hits
    // of its nodes name them again.
    void OnSubtreeInserted(int first, int count) override;
    void OnRecordsRenumbered(const std::vector<int>& newNumberOf) override;
    void OnItemAboutToBeRemoved(int index, int parent, int row) override;
    void OnAboutToReset() override;
    void OnItemMoved(int from, int count, int to) override;
    void OnItemChanged(int index) override;

    CodeTree& tree_;
    RecordStore& store_;
    NodeMatcher matcher_;
    std::chrono::nanoseconds timeLeft_;  // matching time left in wildcard and regex mode
    FindAllState state_ = FindAllState::Running;
    int next_ = 1;
    int count_ = 0;
    int stoppedAt_ = NoItem;
    std::vector<FoundNode> hits_;
    std::function<void()> hitsChanged_;
};

}  // namespace quelmora
