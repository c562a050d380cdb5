#pragma once
// The keys and mouse actions of the tree "树型框" and the clip area's list box "列表框": OnTreeKey runs the key
// table's command and lets the key go on to the tree; the right button selects the item under it and opens
// "&W.文件" (ShowTreeMenu); a double click adds the selected node to the clip area (the double-click handler);
// the right button over the list box opens "&J.剪辑" (ShowClipMenu), and the list's own keys run the clip area's
// commands.
#include <QObject>
#include <functional>

class QKeyEvent;
class QListWidget;
class QTreeView;

namespace quelmora {

class ActionTable;
class WindowMenus;

class TreeInput : public QObject {
    Q_OBJECT
public:
    TreeInput(QTreeView* tree, QListWidget* clipList, ActionTable& actions, WindowMenus& menus, QObject* parent);

    // Ctrl + F and F3 open the find window and find the next hit while the text pane has the keyboard too.
    void WatchTextPane(QWidget* pane);

    // Runs on a double click in the tree, after the click has selected the item under it.
    void SetDoubleClickHandler(std::function<void()> handler) { doubleClick_ = std::move(handler); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnTreeKey(QKeyEvent* event);
    bool OnTreeMouse(QEvent* event);
    bool OnClipListMouse(QEvent* event);
    bool OnClipListKey(QKeyEvent* event);
    bool OnTextPaneKey(QKeyEvent* event);
    // The Menu key and Shift + F10: "&W.文件" at the selected item, as the right button opens it at the pointer.
    void ShowTreeMenuAtSelection();

    QTreeView* tree_;
    QWidget* treeViewport_;
    QListWidget* clipList_;
    QWidget* clipViewport_;
    QWidget* textPane_ = nullptr;
    ActionTable& actions_;
    WindowMenus& menus_;
    std::function<void()> doubleClick_;
};

}  // namespace quelmora
