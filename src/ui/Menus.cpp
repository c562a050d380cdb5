/*
 * Builds the window's two popup menus from command layouts and fills a toolbar from the toolbar
 * layout. It uses the shared actions of an ActionTable, so a menu item and a toolbar button of one
 * command are one QAction. Build records each submenu it makes under its Submenu key, and
 * drop-down toolbar buttons look them up there. The menus must therefore exist before FillToolbar
 * runs, and the constructor builds them first.
 */
#include "ui/Menus.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <vector>

#include "ui/ActionTable.h"
#include "ui/Icons.h"
#include "ui/QtText.h"

namespace quelmora {

WindowMenus::WindowMenus(const ActionTable& actions, QWidget* parent) : QObject(parent), actions_(actions) {
    // The qualified names call the namespace's layout functions; unqualified, FileMenu and
    // ClipMenu would find this class's own accessors.
    fileMenu_ = Build(quelmora::FileMenu(), FileMenuTitle(), parent);
    clipMenu_ = Build(quelmora::ClipMenu(), ClipMenuTitle(), parent);
}

WindowMenus::~WindowMenus() = default;

QMenu* WindowMenus::Build(std::span<const MenuEntry> layout, const char* title, QWidget* parent) {
    auto* top = new QMenu(UiText(title), parent);
    // A stack of the menus being filled, where each line goes into the innermost open one. For the
    // layout Item, SubmenuBegin(A), Item, SubmenuEnd, Item, the first and last items land in the
    // top menu and the middle one in A.
    std::vector<QMenu*> open{top};
    for (const MenuEntry& entry : layout) {
        QMenu* menu = open.back();
        switch (entry.line) {
            case MenuLine::Item:
                menu->addAction(actions_.Action(entry.command));
                break;
            case MenuLine::Separator:
                menu->addSeparator();
                break;
            case MenuLine::SubmenuBegin: {
                const SubmenuEntry& info = SubmenuInfo(entry.submenu);
                QMenu* sub = menu->addMenu(ImageListIcon(info.icon), UiText(info.text));
                // A hidden submenu is still built and recorded, so SubmenuOf finds it; only its
                // entry in the parent menu is invisible.
                sub->menuAction()->setVisible(!info.hidden);
                // A Submenu key that comes twice keeps the menu built last.
                submenus_[entry.submenu] = sub;
                open.push_back(sub);
                break;
            }
            // Closes the innermost submenu, so later lines go to the menu that contains it.
            case MenuLine::SubmenuEnd:
                open.pop_back();
                break;
        }
    }
    return top;
}

// Gives null for a Submenu that no layout opened; a drop-down button then gets no menu.
QMenu* WindowMenus::SubmenuOf(Submenu submenu) const {
    const auto found = submenus_.find(submenu);
    return found == submenus_.end() ? nullptr : found->second;
}

void WindowMenus::FillToolbar(QToolBar* toolbar) {
    toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Cleared first so a second fill replaces the list rather than extending it. Entry i of
    // ToolbarButtons() ends up at index i, separators and hidden buttons included.
    toolbarButtons_.clear();
    for (const ToolbarEntry& entry : ToolbarButtons()) toolbarButtons_.push_back(AddToolbarEntry(toolbar, entry));
}

QAction* WindowMenus::AddToolbarEntry(QToolBar* toolbar, const ToolbarEntry& entry) {
    // An entry without a tip gets an empty one.
    const QString tip = entry.tip != nullptr ? UiText(entry.tip) : QString();
    switch (entry.style) {
        case ButtonStyle::Separator:
            return toolbar->addSeparator();
        case ButtonStyle::Button: {
            // The command's own action, so the button follows its enabled state and check mark (button 26
            // shows pressed while the window stays on top); its tip is the button's text.
            QAction* action = actions_.Action(entry.click);
            // The tip is set on the shared action itself, so every place that shows this action
            // carries the same tip.
            action->setToolTip(tip);
            toolbar->addAction(action);
            return action;
        }
        case ButtonStyle::DropDown: {
            // Its picture and tip are its own; a click runs the default command, the arrow opens the submenu.
            QAction* command = actions_.Action(entry.click);
            auto* face = new QAction(ImageListIcon(entry.icon), tip, toolbar);
            face->setToolTip(tip);
            // The face starts with the command's enabled state and follows its later changes
            // through the connection below; a click on the face triggers the command.
            face->setEnabled(command->isEnabled());
            connect(face, &QAction::triggered, command, &QAction::trigger);
            connect(command, &QAction::enabledChanged, face, &QAction::setEnabled);
            toolbar->addAction(face);
            // The toolbar makes a QToolButton for the action once it is added; the cast guards
            // against any other widget.
            if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(face))) {
                // The submenu stays the one of "&W.文件"; the button only opens it.
                button->setMenu(SubmenuOf(entry.arrow));
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
            return face;
        }
        case ButtonStyle::Hidden: {
            // Kept so that the later buttons keep their indices.
            auto* placeholder = new QAction(ImageListIcon(entry.icon), tip, toolbar);
            placeholder->setToolTip(tip);
            toolbar->addAction(placeholder);
            placeholder->setVisible(false);
            return placeholder;
        }
    }
    // Reached only for a style value outside the listed ones; FillToolbar still stores the null,
    // so later indices do not shift.
    return nullptr;
}

// Gives null for an index outside the filled buttons, which includes every index before
// FillToolbar has run.
QAction* WindowMenus::ToolbarButton(int index) const {
    return index >= 0 && index < static_cast<int>(toolbarButtons_.size())
               ? toolbarButtons_[static_cast<std::size_t>(index)]
               : nullptr;
}

// popup returns at once; the chosen action runs later from the event loop.
void WindowMenus::ShowTreeMenu(const QPoint& globalPosition) {
    fileMenu_->popup(globalPosition);
}

void WindowMenus::ShowClipMenu(const QPoint& globalPosition) {
    clipMenu_->popup(globalPosition);
}

}  // namespace quelmora
