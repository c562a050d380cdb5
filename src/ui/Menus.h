#pragma once
// The two popup menus, "&W.文件" for the tree and "&J.剪辑" for the clip area, and the toolbar's buttons, laid
// out from the command table with the actions of the ActionTable. There is no menu bar.
#include <QObject>
#include <QPoint>
#include <map>
#include <vector>

#include "app/CommandTable.h"

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace quelmora {

class ActionTable;

class WindowMenus : public QObject {
    Q_OBJECT
public:
    WindowMenus(const ActionTable& actions, QWidget* parent);
    ~WindowMenus() override;

    QMenu* FileMenu() const { return fileMenu_; }
    QMenu* ClipMenu() const { return clipMenu_; }
    QMenu* SubmenuOf(Submenu submenu) const;

    // Fills the toolbar with its 33 buttons; ToolbarButton(i) is then button i (a separator's own action for
    // separators), for the window's state and for tests.
    void FillToolbar(QToolBar* toolbar);
    QAction* ToolbarButton(int index) const;

    // ShowTreeMenu and ShowClipMenu: open the menu at a screen position without waiting for it.
    void ShowTreeMenu(const QPoint& globalPosition);
    void ShowClipMenu(const QPoint& globalPosition);

private:
    QMenu* Build(std::span<const MenuEntry> layout, const char* title, QWidget* parent);
    QAction* AddToolbarEntry(QToolBar* toolbar, const ToolbarEntry& entry);

    const ActionTable& actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* clipMenu_ = nullptr;
    std::map<Submenu, QMenu*> submenus_;
    std::vector<QAction*> toolbarButtons_;
};

}  // namespace quelmora
