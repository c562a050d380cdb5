#pragma once
// The window's actions, one per command of the command table, built once. The menus, the toolbar and the keys
// in the tree all trigger these same actions, which run their command through the router.
#include <QObject>
#include <array>

#include "app/CommandRouter.h"

class QAction;

namespace quelmora {

class ActionTable : public QObject {
    Q_OBJECT
public:
    ActionTable(CommandRouter& router, QObject* parent);

    QAction* Action(Command command) const { return actions_.at(static_cast<std::size_t>(command)); }

    // Brings every action's enabled state and check mark up to date with the router's rules.
    void Refresh();

    // OnTreeKey: triggers the action of the key, if the key table has one; says whether it did.
    bool TriggerTreeKey(int key, Qt::KeyboardModifiers modifiers);

private:
    void Run(Command command);

    CommandRouter& router_;
    std::array<QAction*, CommandCount> actions_{};
};

}  // namespace quelmora
