/*
 * Holds the code tree as one flat list in display order, in which every item's subtree fills the
 * indices right after it. Adding, inserting, moving and removing a non-root item share one
 * sequence: work out the display index and row affected, notify the observers that the change is
 * coming, relink slots and adjust rows and ancestor sizes, splice the order array, renumber
 * positions from the first changed index, then notify that it happened. The selection is held as a
 * slot and reported to the observers and to the single selection handler. Construction adds the
 * root at index 0.
 */
#include "library/CodeTree.h"

#include <algorithm>

#include "library/LibraryTexts.h"

namespace quelmora {

// Items live in slots that keep their place while display indices shift around them. `order` maps a display
// index to a slot and `position` maps back; adding or removing shifts only those two flat arrays, and the
// parent, child lists, rows, subtree sizes and depths are kept per slot, so every query is O(1) and nothing
// walks the tree recursively.
struct CodeTree::Impl {
    struct Slot {
        CodeTreeItem item;
        int parent = -1;  // slot
        int row = 0;      // position among the parent's children
        int size = 1;     // items in the subtree, itself included
        int depth = 0;
        bool expanded = false;
        std::vector<int> children;  // slots, in order
    };

    std::vector<Slot> slots;
    // Slots freed by Remove, handed out again by NewSlot before the slot vector grows; ClearAll
    // empties it.
    std::vector<int> freeSlots;
    std::vector<int> order;
    std::vector<int> position;  // by slot; -1 for free slots
    int selected = -1;          // slot, so the selection stays with its item while indices shift
    std::vector<CodeTreeObserver*> observers;
    std::function<void()> selectionHandler;

    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(order.size()); }
    Slot& At(int index) { return slots[static_cast<std::size_t>(order[static_cast<std::size_t>(index)])]; }
    const Slot& At(int index) const { return slots[static_cast<std::size_t>(order[static_cast<std::size_t>(index)])]; }
    Slot& OfSlot(int slot) { return slots[static_cast<std::size_t>(slot)]; }
    int IndexOf(int slot) const { return slot < 0 ? -1 : position[static_cast<std::size_t>(slot)]; }

    // A reused slot was already reset by FreeSlot and has position -1; growing the vector can
    // reallocate it, so no Slot reference may be held across this call.
    int NewSlot() {
        if (!freeSlots.empty()) {
            int slot = freeSlots.back();
            freeSlots.pop_back();
            return slot;
        }
        slots.emplace_back();
        position.push_back(-1);
        return static_cast<int>(slots.size()) - 1;
    }

    void FreeSlot(int slot) {
        slots[static_cast<std::size_t>(slot)] = Slot();
        position[static_cast<std::size_t>(slot)] = -1;
        freeSlots.push_back(slot);
    }

    // Positions before from are unchanged by an insert or erase at from; e.g. after inserting at
    // index 3, only order[3] onward are rewritten.
    void Renumber(std::size_t from) {
        for (std::size_t i = from; i < order.size(); ++i)
            position[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    }

    void ClearAll() {
        slots.clear();
        freeSlots.clear();
        order.clear();
        position.clear();
        selected = -1;
    }

    // Loops over a copy, so an observer may add or remove observers from inside its callback.
    template <typename F>
    void Notify(F&& f) {
        for (auto* observer : std::vector<CodeTreeObserver*>(observers)) f(*observer);
    }

    // Nothing is reported when the slot is already selected; observers get the display index (-1
    // for none) before the handler runs.
    void SelectSlot(int slot) {
        if (slot == selected) return;
        selected = slot;
        int index = IndexOf(slot);
        Notify([&](CodeTreeObserver& o) { o.OnSelectionChanged(index); });
        if (selectionHandler) selectionHandler();
    }
};

// The tree starts with the root at index 0; AddLastChild with NoItem takes it because the tree is
// empty.
CodeTree::CodeTree() : impl_(std::make_unique<Impl>()) {
    AddLastChild(NoItem, {texts::RootItemText(), 0, 0});
}
CodeTree::~CodeTree() = default;

// Null and already registered observers are ignored; the tree does not delete observers.
void CodeTree::AddObserver(CodeTreeObserver* observer) {
    if (observer && std::find(impl_->observers.begin(), impl_->observers.end(), observer) == impl_->observers.end())
        impl_->observers.push_back(observer);
}

void CodeTree::RemoveObserver(CodeTreeObserver* observer) {
    auto& list = impl_->observers;
    list.erase(std::remove(list.begin(), list.end(), observer), list.end());
}

void CodeTree::SetSelectionHandler(std::function<void()> handler) {
    impl_->selectionHandler = std::move(handler);
}

int CodeTree::ItemCount() const {
    return static_cast<int>(impl_->order.size());
}
bool CodeTree::IsValid(int index) const {
    return impl_->Valid(index);
}

int CodeTree::Parent(int index) const {
    return impl_->Valid(index) ? impl_->IndexOf(impl_->At(index).parent) : NoItem;
}

const std::string& CodeTree::Text(int index) const {
    static const std::string none;
    return impl_->Valid(index) ? impl_->At(index).item.text : none;
}

int CodeTree::Kind(int index) const {
    return impl_->Valid(index) ? impl_->At(index).item.kind : 0;
}
int CodeTree::RecordNumber(int index) const {
    return impl_->Valid(index) ? impl_->At(index).item.recordNumber : 0;
}
bool CodeTree::HasChildren(int index) const {
    return impl_->Valid(index) && !impl_->At(index).children.empty();
}
bool CodeTree::IsExpanded(int index) const {
    return impl_->Valid(index) && impl_->At(index).expanded;
}
int CodeTree::Depth(int index) const {
    return impl_->Valid(index) ? impl_->At(index).depth : 0;
}

int CodeTree::SubtreeSize(int index) const {
    return impl_->Valid(index) ? impl_->At(index).size : 0;
}

int CodeTree::ChildCount(int index) const {
    return impl_->Valid(index) ? static_cast<int>(impl_->At(index).children.size()) : 0;
}

int CodeTree::ChildAt(int index, int row) const {
    if (!impl_->Valid(index)) return NoItem;
    const auto& children = impl_->At(index).children;
    if (row < 0 || row >= static_cast<int>(children.size())) return NoItem;
    return impl_->IndexOf(children[static_cast<std::size_t>(row)]);
}

int CodeTree::RowInParent(int index) const {
    return impl_->Valid(index) ? impl_->At(index).row : 0;
}

int CodeTree::Selected() const {
    return impl_->IndexOf(impl_->selected);
}

// An invalid index clears the selection (slot -1).
void CodeTree::Select(int index) {
    impl_->SelectSlot(impl_->Valid(index) ? impl_->order[static_cast<std::size_t>(index)] : -1);
}

void CodeTree::SetText(int index, const std::string& text) {
    if (!impl_->Valid(index)) return;
    impl_->At(index).item.text = text;
    impl_->Notify([&](CodeTreeObserver& o) { o.OnItemChanged(index); });
}

void CodeTree::SetKind(int index, int kind) {
    if (!impl_->Valid(index)) return;
    impl_->At(index).item.kind = kind;
    impl_->Notify([&](CodeTreeObserver& o) { o.OnItemChanged(index); });
}

// Observers hear only of a real change.
void CodeTree::SetExpanded(int index, bool expanded) {
    if (!impl_->Valid(index) || impl_->At(index).expanded == expanded) return;
    impl_->At(index).expanded = expanded;
    impl_->Notify([&](CodeTreeObserver& o) { o.OnExpandedChanged(index, expanded); });
}

void CodeTree::RequestLabelEdit(int index) {
    if (!impl_->Valid(index)) return;
    impl_->Notify([&](CodeTreeObserver& o) { o.OnLabelEditRequested(index); });
}

// The new child goes right after the parent's whole subtree: a parent at 2 with size 3 (items 2 to
// 4) gets it at 5, and every item from there on shifts down by one.
int CodeTree::AddLastChild(int parent, const CodeTreeItem& item) {
    Impl& d = *impl_;
    // Only an empty tree takes a new top-level item: the root.
    if (parent == NoItem ? !d.order.empty() : !d.Valid(parent)) return NoItem;
    int parentSlot = parent == NoItem ? -1 : d.order[static_cast<std::size_t>(parent)];
    int row = parentSlot < 0 ? 0 : static_cast<int>(d.OfSlot(parentSlot).children.size());
    int index = parentSlot < 0 ? 0 : parent + d.OfSlot(parentSlot).size;
    // Observers are told the parent and row while the indices are still the old ones.
    d.Notify([&](CodeTreeObserver& o) { o.OnItemAboutToBeAdded(parent, row); });

    int slot = d.NewSlot();
    Impl::Slot& added = d.OfSlot(slot);
    added.item = item;
    added.parent = parentSlot;
    added.row = row;
    if (parentSlot >= 0) {
        added.depth = d.OfSlot(parentSlot).depth + 1;
        d.OfSlot(parentSlot).children.push_back(slot);
        // Every ancestor's subtree grows by one, from the parent up to the root.
        for (int s = parentSlot; s >= 0; s = d.OfSlot(s).parent) ++d.OfSlot(s).size;
    }
    d.order.insert(d.order.begin() + index, slot);
    d.Renumber(static_cast<std::size_t>(index));
    d.Notify([&](CodeTreeObserver& o) { o.OnItemAdded(index); });
    return index;
}

// Adds several last children with one pair of notifications; the index of the first is returned
// and the rest follow it. An empty list or an invalid parent adds nothing, so this never creates a
// root.
int CodeTree::AddLastChildren(int parent, std::vector<CodeTreeItem> items) {
    Impl& d = *impl_;
    if (!d.Valid(parent) || items.empty()) return NoItem;
    const int count = static_cast<int>(items.size());
    const int parentSlot = d.order[static_cast<std::size_t>(parent)];
    const int row = static_cast<int>(d.OfSlot(parentSlot).children.size());
    const int index = parent + d.OfSlot(parentSlot).size;
    d.Notify([&](CodeTreeObserver& o) { o.OnItemsAboutToBeAdded(parent, row, count); });

    std::vector<int> added;
    added.reserve(items.size());
    for (int i = 0; i < count; ++i) {
        const int slot = d.NewSlot();  // may move the slots: nothing is held across it
        Impl::Slot& item = d.OfSlot(slot);
        item.item = std::move(items[static_cast<std::size_t>(i)]);
        item.parent = parentSlot;
        item.row = row + i;
        item.depth = d.OfSlot(parentSlot).depth + 1;
        added.push_back(slot);
    }
    auto& children = d.OfSlot(parentSlot).children;
    children.insert(children.end(), added.begin(), added.end());
    for (int s = parentSlot; s >= 0; s = d.OfSlot(s).parent) d.OfSlot(s).size += count;
    d.order.insert(d.order.begin() + index, added.begin(), added.end());
    d.Renumber(static_cast<std::size_t>(index));
    d.Notify([&](CodeTreeObserver& o) { o.OnItemsAdded(index, count); });
    return index;
}

// items are the subtree in display order, item 0 its top; parents holds indices into items and
// expanded the flags. The top becomes child row of parent, and the block lands where the child now
// at that row stands, or after the parent's subtree when appended.
int CodeTree::InsertSubtree(int parent, int row, std::vector<CodeTreeItem> items, const std::vector<int>& parents,
                            const std::vector<bool>& expanded) {
    Impl& d = *impl_;
    if (!d.Valid(parent) || items.empty()) return NoItem;
    const int count = static_cast<int>(items.size());
    const int parentSlot = d.order[static_cast<std::size_t>(parent)];
    const int childCount = static_cast<int>(d.OfSlot(parentSlot).children.size());
    // A row outside 0 to the child count appends.
    if (row < 0 || row > childCount) row = childCount;
    const int index = row < childCount ? d.IndexOf(d.OfSlot(parentSlot).children[static_cast<std::size_t>(row)])
                                       : parent + d.OfSlot(parentSlot).size;
    d.Notify([&](CodeTreeObserver& o) { o.OnSubtreeAboutToBeInserted(parent, row, count); });

    std::vector<int> added(static_cast<std::size_t>(count));
    // Allocating every slot before the next loop keeps the Slot references taken there valid.
    for (int i = 0; i < count; ++i) added[static_cast<std::size_t>(i)] = d.NewSlot();  // may move the slots
    // As in Reset: a parent must lie on the path from the top item to the item before, or the subtree would not
    // fill consecutive indices.
    std::vector<int> path;
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Impl::Slot& slot = d.OfSlot(added[at]);
        slot.item = std::move(items[at]);
        slot.expanded = at < expanded.size() && expanded[at];
        if (i == 0) {
            slot.parent = parentSlot;
            slot.row = row;
            slot.depth = d.OfSlot(parentSlot).depth + 1;
            path.push_back(0);
            continue;
        }
        // A parent index outside 0 to i-1 means the top; one not on the path falls back to the
        // top. With parents {_, 0, 1, 0}, item 3 pops items 2 and 1 off the path and hangs under
        // item 0.
        int up = at < parents.size() ? parents[at] : 0;
        if (up < 0 || up >= i) up = 0;
        while (path.size() > 1 && path.back() != up) path.pop_back();
        up = path.back();
        Impl::Slot& upSlot = d.OfSlot(added[static_cast<std::size_t>(up)]);
        slot.parent = added[static_cast<std::size_t>(up)];
        slot.row = static_cast<int>(upSlot.children.size());
        slot.depth = upSlot.depth + 1;
        upSlot.children.push_back(added[at]);
        path.push_back(i);
    }
    // Walking backwards, each item's subtree size is final before it is added to its parent, since
    // children follow parents; item 0 is skipped because its parent lies outside the block.
    for (int i = count; i-- > 1;)
        d.OfSlot(d.OfSlot(added[static_cast<std::size_t>(i)]).parent).size +=
            d.OfSlot(added[static_cast<std::size_t>(i)]).size;

    auto& siblings = d.OfSlot(parentSlot).children;
    siblings.insert(siblings.begin() + row, added.front());
    for (std::size_t r = static_cast<std::size_t>(row); r < siblings.size(); ++r)
        d.OfSlot(siblings[r]).row = static_cast<int>(r);
    // The new parent and all its ancestors grow by the whole block.
    for (int s = parentSlot; s >= 0; s = d.OfSlot(s).parent) d.OfSlot(s).size += count;
    d.order.insert(d.order.begin() + index, added.begin(), added.end());
    d.Renumber(static_cast<std::size_t>(index));
    d.Notify([&](CodeTreeObserver& o) { o.OnSubtreeInserted(index, count); });
    return index;
}

void CodeTree::Remove(int index) {
    Impl& d = *impl_;
    if (!d.Valid(index)) return;
    // Removing the root empties the tree; observers get only the reset, while the selection
    // handler still runs if something was selected.
    if (index == 0) {
        bool hadSelection = d.selected >= 0;
        RemoveAll();
        if (hadSelection && d.selectionHandler) d.selectionHandler();
        return;
    }
    int slot = d.order[static_cast<std::size_t>(index)];
    Impl::Slot& removed = d.OfSlot(slot);
    int parentSlot = removed.parent;
    int parent = d.IndexOf(parentSlot);
    int row = removed.row;
    int count = removed.size;
    auto& siblings = d.OfSlot(parentSlot).children;

    // Where the selection goes if it is inside: next sibling, else previous sibling, else the parent.
    int selectedIndex = d.IndexOf(d.selected);
    // The subtree is contiguous, so an index range check tells whether the selection is inside it.
    bool selectionInside = selectedIndex >= index && selectedIndex < index + count;
    // The next selection is picked as a slot before any slot is freed; siblings and the parent lie
    // outside the removed range, so it survives.
    int nextSelection = -1;
    if (selectionInside) {
        if (row + 1 < static_cast<int>(siblings.size()))
            nextSelection = siblings[static_cast<std::size_t>(row) + 1];
        else if (row > 0)
            nextSelection = siblings[static_cast<std::size_t>(row) - 1];
        else
            nextSelection = parentSlot;
    }

    d.Notify([&](CodeTreeObserver& o) { o.OnItemAboutToBeRemoved(index, parent, row); });
    siblings.erase(siblings.begin() + row);
    for (std::size_t r = static_cast<std::size_t>(row); r < siblings.size(); ++r)
        d.OfSlot(siblings[r]).row = static_cast<int>(r);
    for (int s = parentSlot; s >= 0; s = d.OfSlot(s).parent) d.OfSlot(s).size -= count;
    auto first = d.order.begin() + index;
    // Slots are freed before their entries are erased from order, while the iterators still cover
    // them.
    for (auto it = first; it != first + count; ++it) d.FreeSlot(*it);
    d.order.erase(first, first + count);
    d.Renumber(static_cast<std::size_t>(index));
    // Dropping the freed slot first lets SelectSlot see a change and notify, and the selection
    // never names a freed slot while OnItemRemoved runs.
    if (selectionInside) d.selected = -1;
    d.Notify([&](CodeTreeObserver& o) { o.OnItemRemoved(); });
    if (selectionInside) d.SelectSlot(nextSelection);  // never -1: a removed item other than the root has a parent
}

// Maps an index from before a move of count items starting at from to its place once the block's
// first item lands at to. With from 2, count 3 and to 6, items 2 to 4 become 6 to 8 and items 5 to
// 8 become 2 to 5.
int IndexAfterMove(int i, int from, int count, int to) {
    if (i >= from && i < from + count) return i - from + to;
    if (to > from && i >= from + count && i < to + count) return i - count;
    if (to < from && i >= to && i < from) return i + count;
    return i;
}

bool CodeTree::Move(int index, int newParent, int row) {
    Impl& d = *impl_;
    // The root cannot move, nor can an item move under itself or one of its descendants, which the
    // contiguous range check catches.
    if (index <= 0 || !d.Valid(index) || !d.Valid(newParent)) return false;
    const int slot = d.order[static_cast<std::size_t>(index)];
    const int count = d.OfSlot(slot).size;
    if (newParent >= index && newParent < index + count) return false;
    const int oldParentSlot = d.OfSlot(slot).parent;
    const int oldParent = d.IndexOf(oldParentSlot);
    const int oldRow = d.OfSlot(slot).row;
    const int newParentSlot = d.order[static_cast<std::size_t>(newParent)];
    // Under the same parent the item's own row does not count: among four children the rows are 0
    // to 3, and 3 means last.
    const int places = static_cast<int>(d.OfSlot(newParentSlot).children.size()) - (newParentSlot == oldParentSlot);
    if (row < 0 || row > places) row = places;
    if (newParentSlot == oldParentSlot && row == oldRow) return false;
    d.Notify([&](CodeTreeObserver& o) { o.OnItemAboutToBeMoved(index, oldParent, oldRow, newParent, row); });

    // The item is unlinked first, so row is read in the new parent's child list without it.
    auto& oldSiblings = d.OfSlot(oldParentSlot).children;
    oldSiblings.erase(oldSiblings.begin() + oldRow);
    for (std::size_t r = static_cast<std::size_t>(oldRow); r < oldSiblings.size(); ++r)
        d.OfSlot(oldSiblings[r]).row = static_cast<int>(r);
    for (int s = oldParentSlot; s >= 0; s = d.OfSlot(s).parent) d.OfSlot(s).size -= count;
    auto& newSiblings = d.OfSlot(newParentSlot).children;
    newSiblings.insert(newSiblings.begin() + row, slot);
    for (std::size_t r = static_cast<std::size_t>(row); r < newSiblings.size(); ++r)
        d.OfSlot(newSiblings[r]).row = static_cast<int>(r);
    for (int s = newParentSlot; s >= 0; s = d.OfSlot(s).parent) d.OfSlot(s).size += count;
    d.OfSlot(slot).parent = newParentSlot;

    std::vector<int> block(d.order.begin() + index, d.order.begin() + index + count);
    // Every item in the block shifts by the same depth change as its top.
    const int depthChange = d.OfSlot(newParentSlot).depth + 1 - d.OfSlot(slot).depth;
    for (int s : block) d.OfSlot(s).depth += depthChange;
    // The block is taken out and positions renumbered first, so the IndexOf calls below give
    // indices in the order without it.
    d.order.erase(d.order.begin() + index, d.order.begin() + index + count);
    d.Renumber(static_cast<std::size_t>(index));
    // The subtree goes before its next sibling, or else right after the rest of its new parent's subtree.
    const bool hasNext = static_cast<std::size_t>(row) + 1 < newSiblings.size();
    // The new parent's size already includes count, hence the subtraction: a parent at 1 with size
    // 5 after the move ends, without the block of 2, at 1 + 5 - 2 = 4.
    const int to = hasNext ? d.IndexOf(newSiblings[static_cast<std::size_t>(row) + 1])
                           : d.IndexOf(newParentSlot) + d.OfSlot(newParentSlot).size - count;
    d.order.insert(d.order.begin() + to, block.begin(), block.end());
    d.Renumber(static_cast<std::size_t>(std::min(index, to)));
    // The arguments match IndexAfterMove, so an observer can map any old index to its new one.
    d.Notify([&](CodeTreeObserver& o) { o.OnItemMoved(index, count, to); });
    return true;
}

// Gives, without changing the tree, the index Move would put the item at, or NoItem where Move
// would refuse; the checks mirror Move's.
int CodeTree::MoveTarget(int index, int newParent, int row) const {
    if (index <= 0 || !IsValid(index) || !IsValid(newParent)) return NoItem;
    const int count = SubtreeSize(index);
    if (newParent >= index && newParent < index + count) return NoItem;
    const int oldParent = Parent(index);
    const int oldRow = RowInParent(index);
    const int places = ChildCount(newParent) - (newParent == oldParent ? 1 : 0);
    if (row < 0 || row > places) row = places;
    if (newParent == oldParent && row == oldRow) return NoItem;
    // Before the sibling that will follow it, or else at the end of the new parent's subtree; either place shifts
    // back by the subtree's size when it lies after the subtree's old place.
    int place = newParent + SubtreeSize(newParent);
    // Under the same parent the item still sits at oldRow, so from there on the following sibling
    // is one row further: with children A, B, C, D, moving B to row 2 lands it before D at row 3.
    if (row < places) place = ChildAt(newParent, newParent == oldParent && row >= oldRow ? row + 1 : row);
    // The place is counted in the current order, so one after the subtree drops by its size:
    // before an item at 9, a subtree of 3 starting at 4 ends up at 6.
    return place > index ? place - count : place;
}

// newNumberOf is indexed by the old record number; 0, negative and out-of-range numbers stay as
// they are. Observers get the same table.
void CodeTree::RenumberRecords(const std::vector<int>& newNumberOf) {
    for (int slot : impl_->order) {
        int& record = impl_->OfSlot(slot).item.recordNumber;
        if (record > 0 && static_cast<std::size_t>(record) < newNumberOf.size())
            record = newNumberOf[static_cast<std::size_t>(record)];
    }
    impl_->Notify([&](CodeTreeObserver& o) { o.OnRecordsRenumbered(newNumberOf); });
}

// Leaves no item at all, not even the root, and drops the selection without OnSelectionChanged or
// the handler; AddLastChild with NoItem can then add a new root.
void CodeTree::RemoveAll() {
    impl_->Notify([](CodeTreeObserver& o) { o.OnAboutToReset(); });
    impl_->ClearAll();
    impl_->Notify([](CodeTreeObserver& o) { o.OnReset(); });
}

// items come in display order with item 0 as root, so slot i holds index i; parents holds indices
// into items, missing or out-of-range ones meaning the root, and missing expanded flags mean
// collapsed. Empty items leave an empty tree with no selection.
void CodeTree::Reset(std::vector<CodeTreeItem> items, std::vector<int> parents, std::vector<bool> expanded) {
    Impl& d = *impl_;
    d.Notify([](CodeTreeObserver& o) { o.OnAboutToReset(); });
    d.ClearAll();
    std::size_t n = items.size();
    d.slots.resize(n);
    d.order.resize(n);
    d.position.resize(n);
    // The path from the root to the item before i: a parent must lie on it, or the descendants of some item
    // would not be contiguous. An item whose parent is not on it goes under the root instead.
    std::vector<int> path;
    for (std::size_t i = 0; i < n; ++i) {
        Impl::Slot& slot = d.slots[i];
        slot.item = std::move(items[i]);
        slot.expanded = i < expanded.size() && expanded[i];
        d.order[i] = static_cast<int>(i);
        d.position[i] = static_cast<int>(i);
        if (i == 0) {
            path.push_back(0);
            continue;
        }
        int parent = i < parents.size() ? parents[i] : 0;
        if (parent < 0 || parent >= static_cast<int>(i)) parent = 0;
        while (path.size() > 1 && path.back() != parent) path.pop_back();
        parent = path.back();
        Impl::Slot& parentSlot = d.slots[static_cast<std::size_t>(parent)];
        slot.parent = parent;
        slot.row = static_cast<int>(parentSlot.children.size());
        slot.depth = parentSlot.depth + 1;
        parentSlot.children.push_back(static_cast<int>(i));
        path.push_back(static_cast<int>(i));
    }
    // Bottom-up sizes as in InsertSubtree; every item but the root has a parent slot here.
    for (std::size_t i = n; i-- > 1;) d.slots[static_cast<std::size_t>(d.slots[i].parent)].size += d.slots[i].size;
    d.Notify([](CodeTreeObserver& o) { o.OnReset(); });
}

}  // namespace quelmora
