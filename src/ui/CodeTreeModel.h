#pragma once
// A QAbstractItemModel over the code tree. The tree addresses items by display-order index, which shifts as
// items come and go, while Qt keeps model indices (current item, expanded items) across changes; so the model
// keeps a mirror of the tree's shape with stable nodes and asks the tree for texts and images by index.
#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/CodeTree.h"

namespace quelmora {

class CodeTreeModel : public QAbstractItemModel, private CodeTreeObserver {
    Q_OBJECT
public:
    explicit CodeTreeModel(CodeTree& tree, QObject* parent = nullptr);
    ~CodeTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Dragging a node within the tree: the dragged item travels as its index and record number; a drop onto a
    // folder makes it the last child, a drop between items puts it there. The move itself is the handler's.
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Between a tree item index and a model index; −1 and the invalid model index stand for no item.
    QModelIndex ModelIndex(int item) const;
    int ItemIndex(const QModelIndex& index) const;

    // Runs when the user has finished editing a label: item index and the new text (GBK).
    void SetRenameHandler(std::function<void(int, const std::string&)> handler) { renameHandler_ = std::move(handler); }

    // Runs for a drop: item index, new parent's index and the child position counted without the item (−1: last).
    void SetMoveHandler(std::function<bool(int, int, int)> handler) { moveHandler_ = std::move(handler); }

signals:
    // The tree model asks the view to select, expand or edit an item.
    void SelectionRequested(const QModelIndex& index);
    void ExpandRequested(const QModelIndex& index, bool expanded);
    void LabelEditRequested(const QModelIndex& index);

private:
    struct Node {
        Node* parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };

    Node* NodeOf(const QModelIndex& index) const;
    Node* NodeAt(int item) const;
    int ItemOf(const Node* node) const;
    QModelIndex IndexOf(Node* node) const;
    void Rebuild();

    void OnItemAboutToBeAdded(int parent, int row) override;
    void OnItemAdded(int index) override;
    void OnItemsAboutToBeAdded(int parent, int row, int count) override;
    void OnItemsAdded(int first, int count) override;
    void OnSubtreeAboutToBeInserted(int parent, int row, int count) override;
    void OnSubtreeInserted(int first, int count) override;
    void OnItemAboutToBeRemoved(int index, int parent, int row) override;
    void OnItemRemoved() override;
    void OnAboutToReset() override;
    void OnReset() override;
    void OnItemAboutToBeMoved(int index, int parent, int row, int newParent, int newRow) override;
    void OnItemMoved(int from, int count, int to) override;
    void OnItemChanged(int index) override;
    void OnExpandedChanged(int index, bool expanded) override;
    void OnSelectionChanged(int index) override;
    void OnLabelEditRequested(int index) override;

    CodeTree& tree_;
    Node top_;                  // Qt's invisible root; its one child is the tree's root item
    std::vector<Node*> built_;  // by item index, from the last Rebuild until the view has been told
    Node* pendingParent_ = nullptr;
    int pendingRow_ = 0;
    int pendingCount_ = 0;
    std::function<void(int, const std::string&)> renameHandler_;
    std::function<bool(int, int, int)> moveHandler_;
    Node* moveFrom_ = nullptr;
    int moveRow_ = 0;
    Node* moveTo_ = nullptr;
    int moveNewRow_ = 0;

    // The item a drop would move and where it would go; false when the drop is refused.
    bool DropPlace(const QMimeData* data, int row, const QModelIndex& parent, int& item, int& newParent,
                   int& newRow) const;
};

}  // namespace quelmora
