#include "library/NodeCommands.h"

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "library/LibraryTexts.h"
#include "library/NodeAppend.h"
#include "library/NodeRecord.h"
#include "text/GbkText.h"

namespace quelmora {
namespace {

bool IsKind(int kind) {
    return kind >= 0 && kind < KindCount;
}

}  // namespace

// The descendants of a fill the indices right after it, as many as its subtree holds besides itself; this is
// the walk up b's parents until they reach a or pass below it, answered without walking.
bool IsDescendant(const CodeTree& tree, int a, int b) {
    return tree.IsValid(a) && tree.IsValid(b) && b > a && b < a + tree.SubtreeSize(a);
}

int InsertionParent(const CodeTree& tree) {
    const int selected = tree.Selected();
    if (!tree.IsValid(selected)) return 0;
    if (tree.Kind(selected) == KindFolder) return selected;
    const int parent = tree.Parent(selected);
    return parent == NoItem ? 0 : parent;
}

NodeCommands::NodeCommands(CodeTree& tree, RecordStore& store, LibraryDatabase& library, UserPrompts& prompts,
                           StatusFlash& flash, ShownNode& shownNode)
    : tree_(tree),
      store_(store),
      library_(library),
      prompts_(prompts),
      flash_(flash),
      shownNode_(shownNode),
      deletions_(tree) {}

int NodeCommands::CreateNode(int kind) {
    if (!IsKind(kind)) return NoItem;
    const int parent = InsertionParent();
    const std::optional<int> index = AppendNodes(store_, tree_, parent, [&](std::vector<NewNode>& nodes) {
        if (!store_.AppendRecord(
                {texts::DefaultNodeName(kind), static_cast<std::int32_t>(parent), static_cast<std::int32_t>(kind)}))
            return false;
        nodes.push_back({{store_.ReadText(FieldName), kind, store_.CurrentRecordNumber()}});
        return true;
    });
    if (!index) return NotStored(NoItem);
    if (parent == 0) tree_.Select(*index);
    tree_.RequestLabelEdit(*index);
    return *index;
}

bool NodeCommands::ConvertNode(int kind) {
    const int selected = tree_.Selected();
    if (!IsKind(kind) || selected <= 0 || !tree_.IsValid(selected)) return false;
    if (tree_.Kind(selected) == KindFolder && tree_.HasChildren(selected)) {
        flash_.FlashStatusMessage(texts::FolderConversionRefusedText());
        return false;
    }
    if (!store_.ReachRecord(tree_.RecordNumber(selected)) ||
        !store_.WriteField(FieldKind, static_cast<std::int32_t>(kind)))
        return NotStored(false);
    tree_.SetKind(selected, kind);
    // Deselecting stores the text pane into the node; selecting again shows it with the new kind's icon.
    tree_.Select(NoItem);
    tree_.Select(selected);
    return true;
}

bool NodeCommands::DeleteNode() {
    const int selected = tree_.Selected();
    if (selected <= 0 || !tree_.IsValid(selected)) {
        if (prompts_.ShowMessage(texts::EmptyLibraryQuestionText(), MessageButtons::OkCancel, MessageIcon::Question) !=
            MessageAnswer::Ok)
            return false;
        return EmptyLibrary(selected);
    }
    const int record = tree_.RecordNumber(selected);
    if (tree_.HasChildren(selected) && prompts_.ShowMessage(texts::DeleteSubtreeQuestionText(), MessageButtons::YesNo,
                                                            MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    // Other handlers may run while the question waits: what was asked about is what goes, or nothing if it moved.
    if (tree_.RecordNumber(selected) != record) return false;
    // An edit of the shown node not yet stored goes into it first, so an undo brings back what the pane showed.
    const int shown = shownNode_.ShownPosition();
    if (shown == selected || IsDescendant(selected, shown)) shownNode_.WriteShownNode();
    if (!MarkSubtreeDeleted(selected)) return NotStored(false);
    deletions_.Push(DeletedSubtree::Capture(tree_, selected));
    shownNode_.SetPreviousNodeDeleted(true);
    // The tree selects another item and runs the selection handler, which sees the flag and clears it.
    tree_.Remove(selected);
    return true;
}

// Marks item and every item of its subtree, hidden ones included, in display order, and stores the shape the tree
// has without them, in one commit: all or none, so a crash half-way leaves no part of a subtree deleted.
bool NodeCommands::MarkSubtreeDeleted(int item) {
    const int end = item + tree_.SubtreeSize(item);
    std::vector<int> records;
    records.reserve(static_cast<std::size_t>(end - item));
    for (int i = item + 1; i < end; ++i) records.push_back(tree_.RecordNumber(i));
    records.push_back(tree_.RecordNumber(item));
    RecordStore::Batch batch(store_);
    if (!store_.MarkRecordsDeleted(records) || !StoreTreeParentsWithoutSubtree(store_, tree_, item)) {
        batch.Abandon();
        return false;
    }
    return batch.Commit();
}

bool NodeCommands::EmptyLibrary(int selected) {
    if (beforeEmptying_ && tree_.ItemCount() > 1 && !beforeEmptying_()) {
        prompts_.ShowMessage(texts::EmptyLibraryBackupFailedText(), MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    if (!store_.ClearRecords()) return NotStored(false);
    library_.FillTree();
    if (selected == 0) tree_.Select(0);
    return true;
}

bool NodeCommands::MoveNode(int item, int newParent, int row) {
    if (item <= 0 || !tree_.IsValid(item) || !tree_.IsValid(newParent) || tree_.Kind(newParent) != KindFolder ||
        newParent == item || IsDescendant(item, newParent))
        return false;
    const int oldParent = tree_.Parent(item);
    const int places = tree_.ChildCount(newParent) - (newParent == oldParent ? 1 : 0);
    if (row < 0 || row > places) row = places;
    if (newParent == oldParent && row == tree_.RowInParent(item)) return false;
    const int count = tree_.SubtreeSize(item);
    const int record = tree_.RecordNumber(item);
    // The new parent's index after the move, which is what the record's 上级 says: the subtree lands inside the
    // new parent's, so the parent shifts only when the subtree came from before it.
    const int parentAfter = newParent > item ? newParent - count : newParent;
    std::vector<int> newNumberOf;
    {
        RecordStore::Batch batch(store_);
        if (!RenumberForMove(item, newParent, row, newNumberOf)) {
            batch.Abandon();
            return NotStored(false);
        }
        const int moved = newNumberOf.empty() ? record : newNumberOf[static_cast<std::size_t>(record)];
        if (!store_.ReachRecord(moved) || !store_.WriteField(FieldParent, static_cast<std::int32_t>(parentAfter)) ||
            !StoreTreeParentsAfterMove(store_, tree_, item, newParent, row, newNumberOf)) {
            batch.Abandon();
            return NotStored(false);
        }
        if (!batch.Commit()) return NotStored(false);
    }
    if (!newNumberOf.empty()) tree_.RenumberRecords(newNumberOf);
    tree_.Move(item, newParent, row);
    ExpandAncestors(tree_.ChildAt(parentAfter, row));
    return true;
}

// Siblings are in record order. The moved node needs a number between its new neighbours'; when it has one
// already nothing changes. A step past one sibling swaps the two records. Otherwise the node, and the siblings
// it goes before, become the last records in their new order, which puts each after every sibling it follows.
bool NodeCommands::RenumberForMove(int item, int newParent, int row, std::vector<int>& newNumberOf) {
    std::vector<int> siblings;  // the new parent's children without item, as records
    for (int r = 0; r < tree_.ChildCount(newParent); ++r) {
        const int child = tree_.ChildAt(newParent, r);
        if (child != item) siblings.push_back(tree_.RecordNumber(child));
    }
    const int record = tree_.RecordNumber(item);
    const auto at = static_cast<std::size_t>(row);
    const int before = at > 0 ? siblings[at - 1] : 0;
    const int after = at < siblings.size() ? siblings[at] : 0;
    if ((before == 0 || before < record) && (after == 0 || record < after)) return true;
    const int count = store_.RecordCount();
    const bool step = newParent == tree_.Parent(item) && std::abs(row - tree_.RowInParent(item)) == 1;
    if (step) {
        const int other = row < tree_.RowInParent(item) ? after : before;
        if (!store_.SwapRecords(record, other)) return false;
        newNumberOf.resize(static_cast<std::size_t>(count) + 1);
        for (int r = 0; r <= count; ++r) newNumberOf[static_cast<std::size_t>(r)] = r;
        std::swap(newNumberOf[static_cast<std::size_t>(record)], newNumberOf[static_cast<std::size_t>(other)]);
        return true;
    }
    std::vector<int> toEnd{record};
    if (after != 0) toEnd.insert(toEnd.end(), siblings.begin() + static_cast<std::ptrdiff_t>(at), siblings.end());
    if (!store_.MoveRecordsToEnd(toEnd)) return false;
    newNumberOf = RecordNumbersAfterMoveToEnd(count, toEnd);
    return true;
}

int NodeCommands::UndoDeletion() {
    if (deletions_.Empty()) return NoItem;
    DeletedSubtree deletion = deletions_.Top();
    int parent = 0;
    int row = 0;
    RestorePlace(deletion, parent, row);
    const std::vector<int> records = deletion.Records();
    std::vector<int> newNumberOf;
    int index = NoItem;
    {
        // The marks come off, the order among the new siblings is kept and the node's place is stored, all in one
        // commit; the tree changes first so that its new shape can be stored, and is put back if the commit fails.
        RecordStore::Batch batch(store_);
        if (!store_.UnmarkRecordsDeleted(records) || !RenumberForRestore(parent, row, records.front(), newNumberOf)) {
            batch.Abandon();
            return NoItem;
        }
        if (!newNumberOf.empty()) {
            deletion.Renumber(newNumberOf);
            tree_.RenumberRecords(newNumberOf);
        }
        index = tree_.InsertSubtree(parent, row, std::move(deletion.items), deletion.parents, deletion.expanded);
        bool ok = StoreRestoredParents(index);
        if (!ok) batch.Abandon();
        if (!ok || !batch.Commit()) {
            tree_.Remove(index);
            if (!newNumberOf.empty()) tree_.RenumberRecords(InverseNumbers(newNumberOf));
            return NoItem;
        }
    }
    deletions_.Pop();
    ExpandAncestors(index);
    tree_.Select(index);
    return index;
}

// The restored node names its parent's index as the tree now has it, as a moved node does, and the shape of the whole
// tree is stored with it, so a run killed after the undo starts again with the node in place.
bool NodeCommands::StoreRestoredParents(int item) {
    return store_.ReachRecord(tree_.RecordNumber(item)) &&
           store_.WriteField(FieldParent, static_cast<std::int32_t>(tree_.Parent(item))) &&
           StoreTreeParents(store_, tree_);
}

std::vector<int> NodeCommands::InverseNumbers(const std::vector<int>& newNumberOf) {
    std::vector<int> oldNumberOf(newNumberOf.size(), 0);
    for (std::size_t r = 1; r < newNumberOf.size(); ++r) {
        const auto to = static_cast<std::size_t>(newNumberOf[r]);
        if (to < oldNumberOf.size()) oldNumberOf[to] = static_cast<int>(r);
    }
    return oldNumberOf;
}

void NodeCommands::RestorePlace(const DeletedSubtree& deletion, int& parent, int& row) const {
    parent = ItemOfRecord(deletion.parentRecord);
    row = deletion.row;
    if (parent == NoItem) {
        parent = 0;
        row = NoItem;
    } else if (tree_.Kind(parent) != KindFolder) {
        // Its old parent became a node of another kind once it had no children left.
        row = tree_.RowInParent(parent) + 1;
        parent = tree_.Parent(parent);
    }
    const int children = tree_.ChildCount(parent);
    if (row < 0 || row > children) row = children;
}

// As for a move: the restored record must lie between its new neighbours' numbers; when it does not, it and the
// siblings it goes before become the last records, in their order.
bool NodeCommands::RenumberForRestore(int parent, int row, int record, std::vector<int>& newNumberOf) {
    const int children = tree_.ChildCount(parent);
    const int before = row > 0 ? tree_.RecordNumber(tree_.ChildAt(parent, row - 1)) : 0;
    const int after = row < children ? tree_.RecordNumber(tree_.ChildAt(parent, row)) : 0;
    if (before < record && (after == 0 || record < after)) return true;
    std::vector<int> toEnd{record};
    for (int r = row; r < children; ++r) toEnd.push_back(tree_.RecordNumber(tree_.ChildAt(parent, r)));
    const int count = store_.RecordCount();
    if (!store_.MoveRecordsToEnd(toEnd)) return false;
    newNumberOf = RecordNumbersAfterMoveToEnd(count, toEnd);
    return true;
}

int NodeCommands::ItemOfRecord(int record) const {
    if (record == 0) return 0;
    for (int i = 1; i < tree_.ItemCount(); ++i)
        if (tree_.RecordNumber(i) == record) return i;
    return NoItem;
}

bool NodeCommands::MoveNodeLeft() {
    const int selected = tree_.Selected();
    const int parent = tree_.Parent(selected);
    if (selected <= 0 || parent <= 0) return false;
    return MoveNode(selected, tree_.Parent(parent), tree_.RowInParent(parent) + 1);
}

bool NodeCommands::MoveNodeRight() {
    const int selected = tree_.Selected();
    if (selected <= 0 || tree_.RowInParent(selected) == 0) return false;
    const int above = tree_.ChildAt(tree_.Parent(selected), tree_.RowInParent(selected) - 1);
    return MoveNode(selected, above, -1);
}

bool NodeCommands::MoveNodeUp() {
    const int selected = tree_.Selected();
    if (selected <= 0 || tree_.RowInParent(selected) == 0) return false;
    return MoveNode(selected, tree_.Parent(selected), tree_.RowInParent(selected) - 1);
}

bool NodeCommands::MoveNodeDown() {
    const int selected = tree_.Selected();
    const int parent = tree_.Parent(selected);
    if (selected <= 0 || tree_.RowInParent(selected) + 1 >= tree_.ChildCount(parent)) return false;
    return MoveNode(selected, parent, tree_.RowInParent(selected) + 1);
}

template <typename T>
T NodeCommands::NotStored(T result) {
    flash_.FlashStatusMessage(texts::ChangeNotStoredText());
    return result;
}

void NodeCommands::OnNodeRenamed(int item, const std::string& label) {
    if (item <= 0 || !tree_.IsValid(item)) return;
    const std::string stored(CutAtBoundary(label, NameWidth));
    if (!store_.ReachRecord(tree_.RecordNumber(item)) || !store_.WriteField(FieldName, stored)) {
        // The item keeps the name its record has, and the user learns why.
        flash_.FlashStatusMessage(texts::NameNotStoredText());
        return;
    }
    tree_.SetText(item, stored);
}

void NodeCommands::OnNodeRenameCancelled(int item) {
    if (item <= 0 || !tree_.IsValid(item)) return;
    const std::string unchanged = tree_.Text(item);
    OnNodeRenamed(item, unchanged);
}

void NodeCommands::OnNodeExpanding(int item) {
    SetExpanded(item, true);
}

void NodeCommands::OnNodeCollapsing(int item) {
    SetExpanded(item, false);
    // As a tree control does: a selection hidden by the collapse moves to the collapsed item, so the highlight,
    // the text pane and the stored selection agree again.
    if (IsDescendant(item, tree_.Selected())) tree_.Select(item);
}

void NodeCommands::SetExpanded(int item, bool expanded) {
    if (!tree_.IsValid(item) || tree_.IsExpanded(item) == expanded) return;
    tree_.SetExpanded(item, expanded);
    // Only the folder's open state at the next start rides on this write; the tree goes on either way.
    if (item > 0 && store_.ReachRecord(tree_.RecordNumber(item))) (void)store_.WriteField(FieldExpanded, expanded);
}

void NodeCommands::ExpandAncestors(int item) {
    std::vector<int> collapsed;
    for (int a = tree_.Parent(item); a != NoItem; a = tree_.Parent(a))
        if (!tree_.IsExpanded(a)) collapsed.push_back(a);
    if (collapsed.empty()) return;
    RecordStore::Batch batch(store_);
    for (auto a = collapsed.rbegin(); a != collapsed.rend(); ++a) OnNodeExpanding(*a);
}

}  // namespace quelmora
