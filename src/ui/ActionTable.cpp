#include "ui/ActionTable.h"

#include <QAction>
#include <QPointer>

#include "ui/Icons.h"
#include "ui/QtText.h"

namespace quelmora {

namespace {
bool InClipMenu(Command command) {
    return command >= Command::ClipCopy && command <= Command::ClipInvertSelection;
}
}  // namespace

ActionTable::ActionTable(CommandRouter& router, QObject* parent) : QObject(parent), router_(router) {
    for (const CommandEntry& entry : Commands()) {
        auto* action = new QAction(this);
        if (entry.text != nullptr) action->setText(UiText(entry.text));
        action->setIcon(ImageListIcon(entry.icon));
        // The clip area's menu shows no icons; its copy has one only for the toolbar button that shares it.
        if (InClipMenu(entry.command)) action->setIconVisibleInMenu(false);
        action->setCheckable(router_.IsCheckable(entry.command));
        const Command command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { Run(command); });
        actions_.at(static_cast<std::size_t>(command)) = action;
    }
    Refresh();
}

void ActionTable::Run(Command command) {
    // The command may close the window, and with it this table.
    QPointer<ActionTable> self(this);
    router_.Run(command);
    if (self) Refresh();
}

void ActionTable::Refresh() {
    for (int i = 0; i < CommandCount; ++i) {
        const auto command = static_cast<Command>(i);
        QAction* action = actions_.at(static_cast<std::size_t>(i));
        action->setEnabled(router_.IsEnabled(command));
        action->setVisible(router_.IsVisible(command));
        // A checkable action flips itself when triggered; the window's state decides what it shows.
        if (action->isCheckable()) action->setChecked(router_.IsChecked(command));
    }
}

bool ActionTable::TriggerTreeKey(int key, Qt::KeyboardModifiers modifiers) {
    const std::optional<Command> command = TreeKeyCommand(key, modifiers);
    if (!command) return false;
    Action(*command)->trigger();
    return true;
}

}  // namespace quelmora
