/*
 * Records deleted subtrees so they can be put back. Capture copies a node and its descendants in
 * display order, storing each item's parent as an offset within the copy, along with the record it
 * hung under. The stack keeps the newest deletions, renumbers their records when the tree does,
 * and clears on a reset.
 */
#include "library/DeletionUndoStack.h"

#include <utility>

namespace quelmora {

DeletedSubtree DeletedSubtree::Capture(const CodeTree& tree, int item) {
    DeletedSubtree deletion;
    // Both the root and an invalid index give an empty deletion, which Push ignores.
    if (!tree.IsValid(item) || item == 0) return deletion;
    deletion.parentRecord = tree.RecordNumber(tree.Parent(item));
    deletion.row = tree.RowInParent(item);
    const int count = tree.SubtreeSize(item);
    deletion.items.reserve(static_cast<std::size_t>(count));
    deletion.parents.reserve(static_cast<std::size_t>(count));
    deletion.expanded.reserve(static_cast<std::size_t>(count));
    for (int i = item; i < item + count; ++i) {
        deletion.items.push_back({tree.Text(i), tree.Kind(i), tree.RecordNumber(i)});
        // Parents are stored relative to the subtree's top: if the top is item 7, a child at 8
        // under 7 is stored as 0.
        deletion.parents.push_back(i == item ? NoItem : tree.Parent(i) - item);
        deletion.expanded.push_back(tree.IsExpanded(i));
    }
    return deletion;
}

std::vector<int> DeletedSubtree::Records() const {
    std::vector<int> records;
    records.reserve(items.size());
    for (const CodeTreeItem& item : items) records.push_back(item.recordNumber);
    return records;
}

void DeletedSubtree::Renumber(const std::vector<int>& newNumberOf) {
    auto renumber = [&newNumberOf](int& record) {
        // Record 0 stays 0, so a deletion from under the root keeps parentRecord 0.
        if (record > 0 && static_cast<std::size_t>(record) < newNumberOf.size())
            record = newNumberOf[static_cast<std::size_t>(record)];
    };
    renumber(parentRecord);
    for (CodeTreeItem& item : items) renumber(item.recordNumber);
}

DeletionUndoStack::DeletionUndoStack(CodeTree& tree) : tree_(tree) {
    tree_.AddObserver(this);
}

DeletionUndoStack::~DeletionUndoStack() {
    tree_.RemoveObserver(this);
}

void DeletionUndoStack::Push(DeletedSubtree deletion) {
    if (deletion.items.empty()) return;
    entries_.push_back(std::move(deletion));
    while (entries_.size() > Depth) entries_.pop_front();
}

void DeletionUndoStack::OnRecordsRenumbered(const std::vector<int>& newNumberOf) {
    for (DeletedSubtree& deletion : entries_) deletion.Renumber(newNumberOf);
}

}  // namespace quelmora
