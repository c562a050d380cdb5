#include "ui/TreeInput.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTreeView>

#include "ui/ActionTable.h"
#include "ui/Menus.h"

namespace quelmora {

TreeInput::TreeInput(QTreeView* tree, QListWidget* clipList, ActionTable& actions, WindowMenus& menus, QObject* parent)
    : QObject(parent),
      tree_(tree),
      treeViewport_(tree->viewport()),
      clipList_(clipList),
      clipViewport_(clipList->viewport()),
      actions_(actions),
      menus_(menus) {
    tree_->setContextMenuPolicy(Qt::PreventContextMenu);
    clipList_->setContextMenuPolicy(Qt::PreventContextMenu);
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    clipList_->installEventFilter(this);
    clipList_->viewport()->installEventFilter(this);
}

void TreeInput::WatchTextPane(QWidget* pane) {
    textPane_ = pane;
    pane->installEventFilter(this);
}

bool TreeInput::eventFilter(QObject* watched, QEvent* event) {
    // Only pointers are compared: while the window is taken down, the widgets go one by one.
    if (watched == tree_ && event->type() == QEvent::KeyPress) return OnTreeKey(static_cast<QKeyEvent*>(event));
    if (watched == treeViewport_) return OnTreeMouse(event);
    if (watched == clipViewport_) return OnClipListMouse(event);
    if (watched == clipList_ && event->type() == QEvent::KeyPress) return OnClipListKey(static_cast<QKeyEvent*>(event));
    if (watched == textPane_ && event->type() == QEvent::KeyPress) return OnTextPaneKey(static_cast<QKeyEvent*>(event));
    return false;
}

bool TreeInput::OnTreeKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers held = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Menu && held == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && held == Qt::ShiftModifier)) {
        ShowTreeMenuAtSelection();
        return true;
    }
    if (!actions_.TriggerTreeKey(event->key(), event->modifiers())) return false;
    // The key goes on to the tree as usual, except where Qt's tree would undo or overwrite what the command
    // just did: Ctrl + C would copy the item's name over the clipboard, Ctrl or Alt with ↑ or ↓ would move the
    // selection away from the item the command selected, Shift with an arrow would move the selection off the node
    // just moved, and a digit would close the label editor the new
    // node has just opened by searching the items' names.
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->matches(QKeySequence::Copy)) return true;
    if (arrow && (modifiers == Qt::ControlModifier || modifiers == Qt::AltModifier)) return true;
    const bool sideways = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if ((arrow || sideways) && modifiers == Qt::ShiftModifier) return true;
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus != tree_ && tree_->isAncestorOf(focus);  // a label editor opened
}

void TreeInput::ShowTreeMenuAtSelection() {
    const QRect item = tree_->visualRect(tree_->currentIndex());
    const QPoint at = item.isValid() && tree_->viewport()->rect().intersects(item)
                          ? item.bottomLeft() + QPoint(item.height(), 0)
                          : QPoint(0, 0);
    menus_.ShowTreeMenu(tree_->viewport()->mapToGlobal(at));
}

bool TreeInput::OnTextPaneKey(QKeyEvent* event) {
    const std::optional<Command> command = TreeKeyCommand(event->key(), event->modifiers());
    if (!command || (*command != Command::OpenFind && *command != Command::FindNext)) return false;
    actions_.Action(*command)->trigger();
    return true;
}

bool TreeInput::OnTreeMouse(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) return false;
            const QModelIndex index = tree_->indexAt(mouse->position().toPoint());
            if (index.isValid()) tree_->setCurrentIndex(index);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::RightButton) return false;
            menus_.ShowTreeMenu(mouse->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && doubleClick_) doubleClick_();
            return false;  // the tree still opens or closes the folder
        default:
            return false;
    }
}

bool TreeInput::OnClipListMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::RightButton) return false;
    menus_.ShowClipMenu(mouse->globalPosition().toPoint());
    return true;
}

bool TreeInput::OnClipListKey(QKeyEvent* event) {
    if (const std::optional<Command> command = ClipKeyCommand(event->key(), event->modifiers())) {
        actions_.Action(*command)->trigger();
        return true;
    }
    // The list's own Ctrl + C would put the current entry's name on the clipboard: with a modifier held, the
    // command keys do nothing here.
    return event->matches(QKeySequence::Copy);
}

}  // namespace quelmora
