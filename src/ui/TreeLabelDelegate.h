#pragma once
// The tree's item delegate: edits labels as usual and also reports an edit the user cancelled (Escape), which a
// plain view drops silently, so the unchanged name can be written back as the program does for any finished edit.
// The label's line edit refuses a character GBK cannot hold (the name would keep "?" for it) and says which.
#include <QHash>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace quelmora {

class TreeLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TreeLabelDelegate(QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void EditCancelled(const QModelIndex& index);
    void UnencodableTyped(uint character);

private:
    mutable QHash<QWidget*, QPersistentModelIndex> editing_;
};

}  // namespace quelmora
