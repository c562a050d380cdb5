/*
 * Stores one routine and one visibility predicate per command, and one predicate per enable rule
 * and per check rule, in arrays indexed by each enum's value. The queries treat anything left
 * unbound as enabled, unchecked and shown. Run checks the enable rule first, then runs a copy of
 * the bound routine.
 */
#include "app/CommandRouter.h"

namespace quelmora {
namespace {
// Turns any of the enums into an array index. The at() calls that use it throw std::out_of_range
// for a value past the array's end, such as Command::Count.
std::size_t Slot(auto value) {
    return static_cast<std::size_t>(value);
}
}  // namespace

void CommandRouter::Bind(Command command, Routine routine) {
    routines_.at(Slot(command)) = std::move(routine);
}

void CommandRouter::BindEnableRule(EnableRule rule, Predicate predicate) {
    enableRules_.at(Slot(rule)) = std::move(predicate);
}

void CommandRouter::BindCheckRule(CheckRule rule, Predicate predicate) {
    checkRules_.at(Slot(rule)) = std::move(predicate);
}

void CommandRouter::BindVisibleRule(Command command, Predicate predicate) {
    visibleRules_.at(Slot(command)) = std::move(predicate);
}

bool CommandRouter::IsBound(Command command) const {
    return static_cast<bool>(routines_.at(Slot(command)));
}

bool CommandRouter::IsEnabled(Command command) const {
    // The enable rule comes from the command's table row, so all commands that share
    // LibraryWritable are answered by one predicate.
    const Predicate& rule = enableRules_.at(Slot(CommandInfo(command).enabled));
    return !rule || rule();
}

bool CommandRouter::IsChecked(Command command) const {
    const CheckRule which = CommandInfo(command).checked;
    if (which == CheckRule::None) return false;
    const Predicate& rule = checkRules_.at(Slot(which));
    return rule && rule();
}

bool CommandRouter::IsVisible(Command command) const {
    const Predicate& rule = visibleRules_.at(Slot(command));
    return !rule || rule();
}

bool CommandRouter::Run(Command command) {
    if (!IsEnabled(command)) return false;
    // A copy: the routine may rebind commands or end the window that owns this router.
    const Routine routine = routines_.at(Slot(command));
    // An enabled but unbound command also returns false, so the caller can tell that nothing ran.
    if (!routine) return false;
    routine();
    return true;
}

}  // namespace quelmora
