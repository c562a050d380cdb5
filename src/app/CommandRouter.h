#pragma once
// Runs the commands of the command table. Each command is bound to its routine once, at start; a command not
// bound yet (its routine belongs to work still to come) does nothing. The enabled and checked rules of the table
// are answered by bound predicates, so the window's actions show what the state is.
#include <array>
#include <functional>

#include "app/CommandTable.h"

namespace quelmora {

class CommandRouter {
public:
    using Routine = std::function<void()>;
    using Predicate = std::function<bool()>;

    void Bind(Command command, Routine routine);
    void BindEnableRule(EnableRule rule, Predicate predicate);
    void BindCheckRule(CheckRule rule, Predicate predicate);
    // A command whose menu item shows only at times (an unbound one always shows).
    void BindVisibleRule(Command command, Predicate predicate);

    bool IsBound(Command command) const;
    bool IsEnabled(Command command) const;
    bool IsCheckable(Command command) const { return CommandInfo(command).checked != CheckRule::None; }
    bool IsChecked(Command command) const;
    bool IsVisible(Command command) const;

    // Runs the command when it is enabled; says whether a routine ran.
    bool Run(Command command);

private:
    std::array<Routine, CommandCount> routines_;
    std::array<Predicate, 2> enableRules_;              // by EnableRule; unbound means enabled
    std::array<Predicate, 4> checkRules_;               // by CheckRule; unbound means unchecked
    std::array<Predicate, CommandCount> visibleRules_;  // by Command; unbound means shown
};

}  // namespace quelmora
