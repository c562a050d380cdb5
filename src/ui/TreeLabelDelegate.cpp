/*
 * Creates the tree's label editors and remembers which persistent index each live editor edits, so
 * an editor closed with a revert hint is reported through EditCancelled for that index. Line-edit
 * editors get a GbkInputValidator whose refusals are passed on as UnencodableTyped.
 */
#include "ui/TreeLabelDelegate.h"

#include <QLineEdit>

#include "ui/GbkInputValidator.h"

namespace quelmora {

TreeLabelDelegate::TreeLabelDelegate(QObject* parent) : QStyledItemDelegate(parent) {
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor, EndEditHint hint) {
        // take also removes the entry; an editor not in the map gives an invalid index, so no
        // signal follows.
        const QPersistentModelIndex index = editing_.take(editor);
        if (hint == RevertModelCache && index.isValid()) emit EditCancelled(index);
    });
}

QWidget* TreeLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor != nullptr) {
        editing_.insert(editor, QPersistentModelIndex(index));
        // Drops the entry of an editor destroyed without closeEditor, so the map keeps no pointer
        // to a deleted widget.
        connect(editor, &QObject::destroyed, this, [this, editor] { editing_.remove(editor); });
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            auto* guard = new GbkInputValidator(line);
            line->setValidator(guard);
            connect(guard, &GbkInputValidator::UnencodableTyped, this, &TreeLabelDelegate::UnencodableTyped);
        }
    }
    return editor;
}

}  // namespace quelmora
