#pragma once
// The deletions of this run that can still be taken back: the last DeletionUndoStack::Depth deleted nodes, each
// with its whole subtree as the tree showed it. A deletion only marks records, so the records stay in the store,
// with their code and remark, until the purge at exit; an entry keeps what the tree needs to show them again and
// where the node hung. It follows its records when moves give them new numbers, and is forgotten when the tree is
// refilled from other records (the library emptied or restored).
#include <cstddef>
#include <deque>
#include <vector>

#include "library/CodeTree.h"

namespace quelmora {

struct DeletedSubtree {
    int parentRecord = 0;  // the record of the item it hung under; 0 for the root
    int row = 0;           // its position among that item's children
    // The subtree in display order, the deleted node first: each item, the position in items of its parent (−1 for
    // the first) and its expanded flag.
    std::vector<CodeTreeItem> items;
    std::vector<int> parents;
    std::vector<bool> expanded;

    // The subtree of item as the tree shows it now.
    static DeletedSubtree Capture(const CodeTree& tree, int item);
    // Every record of the subtree, in display order.
    std::vector<int> Records() const;
    // Record r becomes record newNumberOf[r]; numbers past the vector's end stay.
    void Renumber(const std::vector<int>& newNumberOf);
};

class DeletionUndoStack : private CodeTreeObserver {
public:
    static constexpr std::size_t Depth = 20;

    explicit DeletionUndoStack(CodeTree& tree);
    ~DeletionUndoStack() override;
    DeletionUndoStack(const DeletionUndoStack&) = delete;
    DeletionUndoStack& operator=(const DeletionUndoStack&) = delete;

    // The newest deletion goes on top; the oldest beyond Depth can no longer be taken back (its records stay
    // marked and go with the purge).
    void Push(DeletedSubtree deletion);
    bool Empty() const { return entries_.empty(); }
    std::size_t Size() const { return entries_.size(); }
    const DeletedSubtree& Top() const { return entries_.back(); }
    void Pop() { entries_.pop_back(); }
    void Clear() { entries_.clear(); }

private:
    void OnRecordsRenumbered(const std::vector<int>& newNumberOf) override;
    void OnAboutToReset() override { Clear(); }

    CodeTree& tree_;
    std::deque<DeletedSubtree> entries_;
};

}  // namespace quelmora
