#pragma once
// The code tree: one root item and the library's nodes, addressed by display-order index. Index 0 is the root,
// every item comes before its descendants, which fill the indices right after it; −1 means no item. Pure model:
// views follow it through CodeTreeObserver.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quelmora {

inline constexpr int NoItem = -1;

struct CodeTreeItem {
    std::string text;      // GBK
    int kind = 0;          // NodeKind, also the icon's image index
    int recordNumber = 0;  // the node's record; 0 for the root
};

// Notifications for a view adapter. Indices are display-order indices at the moment of the call.
class CodeTreeObserver {
public:
    virtual ~CodeTreeObserver() = default;
    // A child is about to be appended as the last child (at child position `row`) of `parent`.
    virtual void OnItemAboutToBeAdded(int /*parent*/, int /*row*/) {}
    virtual void OnItemAdded(int /*index*/) {}
    // `count` children are about to be appended as the last children of `parent`, from child position `row` on;
    // then they have been, at indices first .. first + count − 1. An observer that does not take them as one
    // change hears of them as count single additions, in order.
    virtual void OnItemsAboutToBeAdded(int /*parent*/, int /*row*/, int /*count*/) {}
    virtual void OnItemsAdded(int first, int count) {
        for (int i = 0; i < count; ++i) OnItemAdded(first + i);
    }
    // `index` and its subtree are about to go; `parent` and `row` say where it hangs.
    virtual void OnItemAboutToBeRemoved(int /*index*/, int /*parent*/, int /*row*/) {}
    virtual void OnItemRemoved() {}
    // Everything is about to change (remove all, refill) / has changed.
    virtual void OnAboutToReset() {}
    virtual void OnReset() {}
    // `index` and its subtree are about to move from child position `row` of `parent` to child position `newRow`
    // of `newParent` (newRow counted without the item, as it will be); indices are those before the move. Then
    // the subtree that filled from .. from + count − 1 fills to .. to + count − 1 (IndexAfterMove maps the rest).
    virtual void OnItemAboutToBeMoved(int /*index*/, int /*parent*/, int /*row*/, int /*newParent*/, int /*newRow*/) {}
    virtual void OnItemMoved(int /*from*/, int /*count*/, int /*to*/) {}
    // A subtree of `count` items is about to be put in at child position `row` of `parent`; then it has been, at
    // indices first .. first + count − 1, its top item first. An observer that does not take it as one change
    // hears of it as count single additions, in display order.
    virtual void OnSubtreeAboutToBeInserted(int /*parent*/, int /*row*/, int /*count*/) {}
    virtual void OnSubtreeInserted(int first, int count) {
        for (int i = 0; i < count; ++i) OnItemAdded(first + i);
    }
    // Items' record numbers changed: record r is now record newNumberOf[r] (numbers past its end kept theirs).
    virtual void OnRecordsRenumbered(const std::vector<int>& /*newNumberOf*/) {}
    virtual void OnItemChanged(int /*index*/) {}  // text or kind
    virtual void OnExpandedChanged(int /*index*/, bool /*expanded*/) {}
    virtual void OnSelectionChanged(int /*index*/) {}
    virtual void OnLabelEditRequested(int /*index*/) {}
};

// Where item i is after a subtree that filled from .. from + count − 1 moved to fill to .. to + count − 1.
int IndexAfterMove(int i, int from, int count, int to);

class CodeTree {
public:
    CodeTree();  // holds the single root item "易语言代码"
    ~CodeTree();
    CodeTree(const CodeTree&) = delete;
    CodeTree& operator=(const CodeTree&) = delete;

    void AddObserver(CodeTreeObserver* observer);
    void RemoveObserver(CodeTreeObserver* observer);

    // Runs after every change of the selection (the program's OnTreeSelectionChanged).
    void SetSelectionHandler(std::function<void()> handler);

    int ItemCount() const;
    bool IsValid(int index) const;
    int Parent(int index) const;  // −1 for the root and for −1
    const std::string& Text(int index) const;
    int Kind(int index) const;
    int RecordNumber(int index) const;  // 0 for −1 and the root
    bool HasChildren(int index) const;
    bool IsExpanded(int index) const;
    int Depth(int index) const;  // root 0
    // Items in index's subtree, itself included: its descendants are the indices after it, up to index + size − 1.
    // 0 for an index that names no item.
    int SubtreeSize(int index) const;

    // For view adapters: children of an item by their position under it. Both are fast (no walk over siblings).
    int ChildCount(int index) const;
    int ChildAt(int index, int row) const;  // −1 when out of range
    int RowInParent(int index) const;       // 0 for the root

    int Selected() const;
    // Selects index (−1 clears the selection; an index that names no item leaves nothing selected) and runs
    // the selection handler. As with a tree control, selecting the item that is already selected changes
    // nothing and runs nothing. The selection stays with its item while indices shift around it.
    void Select(int index);

    void SetText(int index, const std::string& text);
    void SetKind(int index, int kind);
    void SetExpanded(int index, bool expanded);
    void Expand(int index) { SetExpanded(index, true); }
    void RequestLabelEdit(int index);

    // Appends an item as the last child of parent; returns its index.
    int AddLastChild(int parent, const CodeTreeItem& item);
    // Appends items, in order, as the last children of parent, as one change: one pass over the display order and
    // one notification, however many they are. Returns the index of the first; NoItem for no items or no parent.
    int AddLastChildren(int parent, std::vector<CodeTreeItem> items);
    // Puts a whole subtree in at child position row of parent (−1 or past the end: last child), as one change:
    // items[0] is its top item and the rest follow in display order; parents[i] is the position in items of
    // item i's parent (parents[0] is not read), expanded[i] its expanded flag. An item whose parent breaks the
    // display order goes under the top item. Returns the top item's index; NoItem, and nothing changes, for no
    // items or no parent. The selection stays on its item and the selection handler does not run.
    int InsertSubtree(int parent, int row, std::vector<CodeTreeItem> items, const std::vector<int>& parents,
                      const std::vector<bool>& expanded);
    // Removes index with its subtree. The selection moves as a tree view's would (to the next sibling, else the
    // previous one, else the parent) and the selection handler runs when the selected item was inside.
    void Remove(int index);
    // Moves index with its subtree to child position row of newParent, row counted among newParent's children
    // without the item (a row past the end, or −1, makes it the last child). The selection stays on its item and
    // the selection handler does not run. False, and nothing changes, for the root, an item that is not there,
    // a newParent inside the item's own subtree, or the place where it already is.
    bool Move(int index, int newParent, int row);
    // The index at which index's subtree would start after Move(index, newParent, row); NoItem when Move would
    // refuse.
    int MoveTarget(int index, int newParent, int row) const;
    // Record r becomes record newNumberOf[r] in every item that names it; numbers past the vector's end stay.
    void RenumberRecords(const std::vector<int>& newNumberOf);
    // Removes every item, the root included (ItemCount() is then 0); AddLastChild(NoItem, ...) then adds a new
    // root. Nothing is selected afterwards; the selection handler does not run.
    void RemoveAll();

    // Rebuilds the whole tree in one step: items[i] is the item at display index i, parents[i] its parent
    // index (parents[0] == −1, parents[i] < i, descendants contiguous), expanded[i] its expanded flag. An item
    // whose parent breaks those rules goes under the root. Nothing is selected afterwards and the selection
    // handler does not run. Linear in the number of items.
    void Reset(std::vector<CodeTreeItem> items, std::vector<int> parents, std::vector<bool> expanded);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace quelmora
