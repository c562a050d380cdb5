/*
 * Keeps a mirror of the code tree's shape as Node objects whose addresses serve as Qt's internal
 * pointers, so model indices stay put while the tree's display-order item indices shift. Item
 * indices map to nodes by walking the tree's parent chain (NodeAt), and back by asking the tree
 * for the child at each row (ItemOf); texts and icons always come from the tree. The tree, as
 * observer, calls each AboutTo method before a change and its partner after it: the first records
 * the mirror parent and row and opens Qt's begin call, the second edits the mirror and closes that
 * call. When the mirror has no node for the parent, no begin call is made and the partner rebuilds
 * everything inside a model reset instead.
 */
#include "ui/CodeTreeModel.h"

#include <QMimeData>
#include <algorithm>
#include <iterator>
#include <utility>

#include "library/NodeRecord.h"
#include "ui/Icons.h"
#include "ui/QtText.h"

namespace quelmora {

CodeTreeModel::CodeTreeModel(CodeTree& tree, QObject* parent) : QAbstractItemModel(parent), tree_(tree) {
    Rebuild();
    // built_ serves only to replay expansions to a view after a reset; no view can hold the model
    // while it is being constructed, so the table is dropped at once.
    built_.clear();
    // Observing starts only once the mirror matches the tree, so the first notification finds it
    // complete.
    tree_.AddObserver(this);
}

CodeTreeModel::~CodeTreeModel() {
    // Unregisters so that the tree does not call back into a destroyed model.
    tree_.RemoveObserver(this);
}

CodeTreeModel::Node* CodeTreeModel::NodeOf(const QModelIndex& index) const {
    // The invalid index stands for top_, Qt's invisible root; the const_cast lets the const Qt
    // overrides hand out mutable mirror nodes.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : const_cast<Node*>(&top_);
}

// Walks up the tree's parents to learn the path of rows, then down the mirror: as deep as the tree, no more.
CodeTreeModel::Node* CodeTreeModel::NodeAt(int item) const {
    if (!tree_.IsValid(item)) return nullptr;
    std::vector<int> rows;
    // rows gathers the item's row in each ancestor, bottom up, with the tree's root item at row 0
    // of top_. Example: the second child of the root gives rows = {1, 0}, read back as
    // top_->children[0], then its children[1].
    for (int i = item; i != NoItem; i = tree_.Parent(i))
        rows.push_back(tree_.Parent(i) == NoItem ? 0 : tree_.RowInParent(i));
    const Node* node = &top_;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        // A row beyond the mirror's children means mirror and tree disagree, so nullptr is
        // returned rather than a wrong node.
        if (*row < 0 || *row >= static_cast<int>(node->children.size())) return nullptr;
        node = node->children[static_cast<std::size_t>(*row)].get();
    }
    return const_cast<Node*>(node);
}

int CodeTreeModel::ItemOf(const Node* node) const {
    if (node == nullptr || node == &top_) return NoItem;
    // The one child of top_ is the tree's root item, item 0; below it, a node's item is the tree's
    // child at the node's row under its parent's item, found by recursing up to the root.
    if (node->parent == &top_) return 0;
    return tree_.ChildAt(ItemOf(node->parent), node->row);
}

QModelIndex CodeTreeModel::IndexOf(Node* node) const {
    // top_ and a missing node both map to the invalid index, which Qt reads as the invisible root.
    if (node == nullptr || node == &top_) return {};
    return createIndex(node->row, 0, node);
}

QModelIndex CodeTreeModel::ModelIndex(int item) const {
    return IndexOf(NodeAt(item));
}

int CodeTreeModel::ItemIndex(const QModelIndex& index) const {
    return index.isValid() ? ItemOf(NodeOf(index)) : NoItem;
}

void CodeTreeModel::Rebuild() {
    // Freeing the old nodes leaves any model index into them dangling; outside the constructor
    // this runs only between beginResetModel and endResetModel.
    top_.children.clear();
    const int count = tree_.ItemCount();
    std::vector<Node*>& nodes = built_;
    nodes.assign(static_cast<std::size_t>(count), nullptr);
    // Needs every item's parent to have a smaller index than the item, so that nodes[parentItem]
    // is filled before its children come; children get their rows in index order.
    for (int i = 0; i < count; ++i) {
        const int parentItem = tree_.Parent(i);
        Node* parent = parentItem == NoItem ? &top_ : nodes[static_cast<std::size_t>(parentItem)];
        auto node = std::make_unique<Node>();
        node->parent = parent;
        node->row = static_cast<int>(parent->children.size());
        nodes[static_cast<std::size_t>(i)] = node.get();
        parent->children.push_back(std::move(node));
    }
}

QModelIndex CodeTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    // Only column 0 exists; an out-of-range row gives the invalid index instead of reading past
    // the vector.
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex CodeTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    // A top-level node's parent is top_, which IndexOf turns into the invalid index.
    return IndexOf(NodeOf(child)->parent);
}

int CodeTreeModel::rowCount(const QModelIndex& parent) const {
    // Children hang only under column 0.
    if (parent.column() > 0) return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int CodeTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CodeTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant CodeTreeModel::data(const QModelIndex& index, int role) const {
    const int item = ItemIndex(index);
    if (item == NoItem) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return ToQString(tree_.Text(item));
        case Qt::DecorationRole:
            return KindIcon(tree_.Kind(item));
        default:
            return {};
    }
}

bool CodeTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int item = ItemIndex(index);
    // The root is item 0 and NoItem is -1, so item <= 0 refuses both the root and no item.
    if (role != Qt::EditRole || item <= 0) return false;
    const std::string text = FromQString(value.toString());
    // With a handler set, the rename is entirely the handler's; only without one does the model
    // write the text into the tree itself. Either way true is returned.
    if (renameHandler_) {
        renameHandler_(item, text);
    } else {
        tree_.SetText(item, text);
    }
    return true;
}

Qt::ItemFlags CodeTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int item = ItemIndex(index);
    if (item > 0) flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;  // the root item is never edited or moved
    // Folders accept drops onto them, the root item too when it is a folder.
    if (tree_.Kind(item) == KindFolder) flags |= Qt::ItemIsDropEnabled;
    return flags;
}

namespace {
// The only MIME type the model writes and reads back.
const QString DraggedItemType = QStringLiteral("application/x-quelmora-tree-item");
}

Qt::DropActions CodeTreeModel::supportedDropActions() const {
    // A drop only ever moves a node, never copies it.
    return Qt::MoveAction;
}

QStringList CodeTreeModel::mimeTypes() const {
    return {DraggedItemType};
}

QMimeData* CodeTreeModel::mimeData(const QModelIndexList& indexes) const {
    // Several items or the root item give no data, so there is nothing to drag.
    if (indexes.size() != 1) return nullptr;
    const int item = ItemIndex(indexes.front());
    if (item <= 0) return nullptr;
    auto* data = new QMimeData;
    // ASCII "item record", e.g. "5 12" for item 5 with record number 12; the record number lets a
    // drop tell that indices shifted since the drag began.
    data->setData(DraggedItemType, QByteArray::number(item) + ' ' + QByteArray::number(tree_.RecordNumber(item)));
    return data;
}

bool CodeTreeModel::DropPlace(const QMimeData* data, int row, const QModelIndex& parent, int& item, int& newParent,
                              int& newRow) const {
    if (data == nullptr || !data->hasFormat(DraggedItemType)) return false;
    const QList<QByteArray> fields = data->data(DraggedItemType).split(' ');
    if (fields.size() != 2) return false;
    item = fields[0].toInt();
    // The item must still be the one that was dragged.
    if (item <= 0 || !tree_.IsValid(item) || tree_.RecordNumber(item) != fields[1].toInt()) return false;
    newParent = ItemIndex(parent);
    // The target must be a folder; a drop between top-level rows has the invalid parent, which
    // gives NoItem and is refused.
    if (newParent == NoItem || tree_.Kind(newParent) != KindFolder) return false;
    // A subtree is one run of display-order indices: item 3 with SubtreeSize 4 spans 3 to 6, so
    // dropping into item 5, or onto item 3 itself, is refused.
    if (newParent >= item && newParent < item + tree_.SubtreeSize(item)) return false;  // into its own subtree
    newRow = row;
    // Qt's row counts the item still in place, the handler's counts without it. Example: the item
    // at row 1 dropped before row 4 of the same parent becomes newRow 3; -1 (onto the folder)
    // stays -1.
    if (row >= 0 && tree_.Parent(item) == newParent && row > tree_.RowInParent(item)) --newRow;
    // A drop that would leave the item exactly where it is counts as refused.
    return !(tree_.Parent(item) == newParent && newRow == tree_.RowInParent(item));
}

bool CodeTreeModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) const {
    int item = NoItem, newParent = NoItem, newRow = 0;
    // The same checks as the drop itself, so the view can show a refusal before the button is
    // released.
    return action == Qt::MoveAction && DropPlace(data, row, parent, item, newParent, newRow);
}

bool CodeTreeModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
    int item = NoItem, newParent = NoItem, newRow = 0;
    // Without a move handler nothing can move, so every drop is refused.
    if (action != Qt::MoveAction || !DropPlace(data, row, parent, item, newParent, newRow) || !moveHandler_)
        return false;
    // The model has moved the rows itself; the view's removal of the dragged rows afterwards finds none to take.
    return moveHandler_(item, newParent, newRow);
}

void CodeTreeModel::OnItemAboutToBeAdded(int parent, int row) {
    // NoItem as parent means the tree's root item itself is being added, under top_.
    pendingParent_ = parent == NoItem ? &top_ : NodeAt(parent);
    pendingRow_ = row;
    // With no mirror node for the parent no begin call is made; OnItemAdded then sees a null
    // pendingParent_ and resets instead.
    if (pendingParent_ != nullptr) beginInsertRows(IndexOf(pendingParent_), row, row);
}

void CodeTreeModel::OnItemAdded(int) {
    // Taking and clearing pendingParent_ leaves no parent behind for the next notification.
    Node* parent = std::exchange(pendingParent_, nullptr);
    if (parent == nullptr) {
        beginResetModel();
        Rebuild();
        built_.clear();
        endResetModel();
        return;
    }
    auto node = std::make_unique<Node>();
    node->parent = parent;
    // The row is clamped, so a row past the end appends.
    const auto at = static_cast<std::size_t>(std::min<int>(pendingRow_, static_cast<int>(parent->children.size())));
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
    // Later siblings shift down by one; their stored rows are renumbered so IndexOf keeps giving
    // Qt the right row.
    for (std::size_t i = at; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    endInsertRows();
}

void CodeTreeModel::OnItemsAboutToBeAdded(int parent, int row, int count) {
    pendingParent_ = NodeAt(parent);
    pendingRow_ = row;
    pendingCount_ = count;
    if (pendingParent_ != nullptr) beginInsertRows(IndexOf(pendingParent_), row, row + count - 1);
}

// The whole batch goes in as one insertion, so the view lays out once, whatever the number of items.
void CodeTreeModel::OnItemsAdded(int, int) {
    Node* parent = std::exchange(pendingParent_, nullptr);
    if (parent == nullptr) {
        beginResetModel();
        Rebuild();
        built_.clear();
        endResetModel();
        return;
    }
    const auto at = static_cast<std::size_t>(std::min<int>(pendingRow_, static_cast<int>(parent->children.size())));
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.reserve(static_cast<std::size_t>(pendingCount_));
    // Batch items arrive as leaves: each new node has no children.
    for (int i = 0; i < pendingCount_; ++i) {
        auto node = std::make_unique<Node>();
        node->parent = parent;
        nodes.push_back(std::move(node));
    }
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at),
                            std::make_move_iterator(nodes.begin()), std::make_move_iterator(nodes.end()));
    for (std::size_t i = at; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    endInsertRows();
}

void CodeTreeModel::OnSubtreeAboutToBeInserted(int parent, int row, int count) {
    pendingParent_ = NodeAt(parent);
    pendingRow_ = row;
    pendingCount_ = count;
    // Only the subtree's top is announced as a row; its descendants come along under it.
    if (pendingParent_ != nullptr) beginInsertRows(IndexOf(pendingParent_), row, row);
}

// One row for the view, with the whole subtree already under it; then the view is given the subtree's expanded
// items, parents first, as after a reset.
void CodeTreeModel::OnSubtreeInserted(int first, int count) {
    Node* parent = std::exchange(pendingParent_, nullptr);
    if (parent == nullptr) {
        beginResetModel();
        Rebuild();
        built_.clear();
        endResetModel();
        return;
    }
    std::vector<Node*> nodes(static_cast<std::size_t>(count), nullptr);
    auto top = std::make_unique<Node>();
    top->parent = parent;
    nodes[0] = top.get();
    for (int i = 1; i < count; ++i) {
        // An item's parent lies earlier in the subtree, so its slot is already filled: with first
        // = 10, item 12 whose parent is 10 goes under nodes[0].
        Node* up = nodes[static_cast<std::size_t>(tree_.Parent(first + i) - first)];
        auto node = std::make_unique<Node>();
        node->parent = up;
        node->row = static_cast<int>(up->children.size());
        nodes[static_cast<std::size_t>(i)] = node.get();
        up->children.push_back(std::move(node));
    }
    const auto at = static_cast<std::size_t>(std::min<int>(pendingRow_, static_cast<int>(parent->children.size())));
    // The finished subtree is attached in one step, so the view sees it whole at endInsertRows.
    parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(top));
    for (std::size_t i = at; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    endInsertRows();
    // Expansion is asked for only after endInsertRows, once the new indices are known to the view.
    for (int i = 0; i < count; ++i)
        if (tree_.IsExpanded(first + i)) emit ExpandRequested(IndexOf(nodes[static_cast<std::size_t>(i)]), true);
}

void CodeTreeModel::OnItemAboutToBeRemoved(int, int parent, int row) {
    pendingParent_ = parent == NoItem ? &top_ : NodeAt(parent);
    pendingRow_ = row;
    if (pendingParent_ != nullptr) beginRemoveRows(IndexOf(pendingParent_), row, row);
}

void CodeTreeModel::OnItemRemoved() {
    Node* parent = std::exchange(pendingParent_, nullptr);
    // A recorded row outside the parent's children also falls back to a reset.
    if (parent == nullptr || pendingRow_ < 0 || pendingRow_ >= static_cast<int>(parent->children.size())) {
        beginResetModel();
        Rebuild();
        built_.clear();
        endResetModel();
        return;
    }
    const auto at = static_cast<std::size_t>(pendingRow_);
    // Erasing frees the node and its whole subtree through the unique_ptrs.
    parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
    for (std::size_t i = at; i < parent->children.size(); ++i) parent->children[i]->row = static_cast<int>(i);
    endRemoveRows();
}

void CodeTreeModel::OnAboutToReset() {
    // Opens the reset before the tree changes; OnReset closes it after rebuilding the mirror.
    beginResetModel();
}

void CodeTreeModel::OnReset() {
    Rebuild();
    endResetModel();
    // The view starts collapsed after a reset: give it the tree's expanded items, parents first.
    for (std::size_t i = 0; i < built_.size(); ++i) {
        if (tree_.IsExpanded(static_cast<int>(i))) emit ExpandRequested(IndexOf(built_[i]), true);
    }
    // Freed once the view has been told; only the next rebuild fills it again.
    built_.clear();
    built_.shrink_to_fit();
}

void CodeTreeModel::OnItemAboutToBeMoved(int index, int parent, int row, int newParent, int newRow) {
    moveFrom_ = NodeAt(parent);
    moveTo_ = NodeAt(newParent);
    moveRow_ = row;
    moveNewRow_ = newRow;
    // If any of the three has no node, the move becomes a reset: it begins here, and OnItemMoved,
    // seeing the null ends, finishes it through OnReset.
    if (moveFrom_ == nullptr || moveTo_ == nullptr || NodeAt(index) == nullptr) {
        moveFrom_ = moveTo_ = nullptr;
        beginResetModel();
        return;
    }
    // Qt counts the destination row among the children as they are before the move.
    const int destination = moveFrom_ == moveTo_ && newRow > row ? newRow + 1 : newRow;
    beginMoveRows(IndexOf(moveFrom_), row, row, IndexOf(moveTo_), destination);
}

void CodeTreeModel::OnItemMoved(int, int, int) {
    Node* from = std::exchange(moveFrom_, nullptr);
    Node* to = std::exchange(moveTo_, nullptr);
    if (from == nullptr || to == nullptr) {
        OnReset();
        return;
    }
    // The node leaves its old parent first, so moveNewRow_, counted without the item, indexes the
    // new parent's children as they are after the removal.
    std::unique_ptr<Node> node = std::move(from->children[static_cast<std::size_t>(moveRow_)]);
    from->children.erase(from->children.begin() + moveRow_);
    for (std::size_t i = static_cast<std::size_t>(moveRow_); i < from->children.size(); ++i)
        from->children[i]->row = static_cast<int>(i);
    node->parent = to;
    to->children.insert(to->children.begin() + moveNewRow_, std::move(node));
    for (std::size_t i = static_cast<std::size_t>(moveNewRow_); i < to->children.size(); ++i)
        to->children[i]->row = static_cast<int>(i);
    endMoveRows();
}

void CodeTreeModel::OnItemChanged(int item) {
    // A change to an item without a node is dropped; otherwise the view re-reads text and icon
    // from the tree.
    const QModelIndex index = ModelIndex(item);
    if (index.isValid()) emit dataChanged(index, index);
}

void CodeTreeModel::OnExpandedChanged(int item, bool expanded) {
    const QModelIndex index = ModelIndex(item);
    if (index.isValid()) emit ExpandRequested(index, expanded);
}

void CodeTreeModel::OnSelectionChanged(int item) {
    // Emitted even for an item without a node, as the invalid index.
    emit SelectionRequested(ModelIndex(item));
}

void CodeTreeModel::OnLabelEditRequested(int item) {
    const QModelIndex index = ModelIndex(item);
    if (index.isValid()) emit LabelEditRequested(index);
}

}  // namespace quelmora
