/*
 * Checks the command tables and the router with no window at all. Table rows feed a key and its
 * modifiers to TreeKeyCommand and ClipKeyCommand and compare the optional command each returns.
 * Three whole-table tests walk Commands(), FileMenu() and ClipMenu() looking for shared keys, menu
 * texts that hide their key, and commands placed twice or not at all. Last, a bare CommandRouter
 * gets one routine and two rules read from local variables, and its answers are traced as those
 * variables change.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/CommandRouter.h"
#include "app/CommandTable.h"

using namespace quelmora;

namespace {

// One row of a key table; `expected` of nullopt means the key runs no command at all.
struct KeyCase {
    // Becomes the gtest case name through the naming lambda, so it must be unique in its table and
    // hold only letters, digits and underscores.
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    std::optional<Command> expected;
};

// In the tree's table the keypad flag makes no difference (keypad 3, Ctrl+keypad 7 and Alt+keypad
// 8 match their main-row rows), while an extra Shift or Alt turns a bound key into nothing; plain
// arrows stay nullopt so the tree moves its own selection.
const KeyCase keyCases[] = {
    {"digit3_newCommandNode", Qt::Key_3, Qt::NoModifier, Command::NewNode2},
    {"keypad3_likeDigit3", Qt::Key_3, Qt::KeypadModifier, Command::NewNode2},
    {"digit9_nothing", Qt::Key_9, Qt::NoModifier, std::nullopt},
    {"digit0_nothing", Qt::Key_0, Qt::NoModifier, std::nullopt},
    {"ctrl7_convertToConstant", Qt::Key_7, Qt::ControlModifier, Command::ConvertNode6},
    {"ctrl6_convertToMethod", Qt::Key_6, Qt::ControlModifier, Command::ConvertNode5},
    {"ctrlKeypad7_convert", Qt::Key_7, Qt::ControlModifier | Qt::KeypadModifier, Command::ConvertNode6},
    {"ctrlShift7_nothing", Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
    {"ctrlAltDelete_nothing", Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
    {"meta1_nothing", Qt::Key_1, Qt::MetaModifier, std::nullopt},
    {"alt0_pasteAuto", Qt::Key_0, Qt::AltModifier, Command::PasteAsNewAuto},
    {"altKeypad8_pasteAsType", Qt::Key_8, Qt::AltModifier | Qt::KeypadModifier, Command::PasteAsNew7},
    {"delete", Qt::Key_Delete, Qt::NoModifier, Command::DeleteNode},
    {"f1_about", Qt::Key_F1, Qt::NoModifier, Command::ShowAbout},
    {"f3_findNext", Qt::Key_F3, Qt::NoModifier, Command::FindNext},
    {"ctrlReturn_parent", Qt::Key_Return, Qt::ControlModifier, Command::GoToParentNode},
    {"ctrlKeypadEnter_parent", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, Command::GoToParentNode},
    {"plainReturn_nothing", Qt::Key_Return, Qt::NoModifier, std::nullopt},
    {"ctrlUp_levelAbove", Qt::Key_Up, Qt::ControlModifier, Command::GoToLevelAbove},
    {"ctrlDown_levelBelow", Qt::Key_Down, Qt::ControlModifier, Command::GoToLevelBelow},
    {"altUp_first", Qt::Key_Up, Qt::AltModifier, Command::GoToFirstNode},
    {"altDown_last", Qt::Key_Down, Qt::AltModifier, Command::GoToLastNode},
    {"plainUp_treeOwnMovement", Qt::Key_Up, Qt::NoModifier, std::nullopt},
    {"plainDown_treeOwnMovement", Qt::Key_Down, Qt::NoModifier, std::nullopt},
    {"shiftLeft_move", Qt::Key_Left, Qt::ShiftModifier, Command::MoveNodeLeft},
    {"shiftDown_move", Qt::Key_Down, Qt::ShiftModifier, Command::MoveNodeDown},
    {"ctrlC_clipAreaCopy", Qt::Key_C, Qt::ControlModifier, Command::ClipCopy},
    {"ctrlV_paste", Qt::Key_V, Qt::ControlModifier, Command::PasteCode},
    {"ctrlB_remark", Qt::Key_B, Qt::ControlModifier, Command::EditRemark},
    {"ctrlT_addToClipArea", Qt::Key_T, Qt::ControlModifier, Command::AddToClipArea},
    {"ctrlF_find", Qt::Key_F, Qt::ControlModifier, Command::OpenFind},
    {"plainC_nothing", Qt::Key_C, Qt::NoModifier, std::nullopt},
};

class TreeKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(TreeKeyTest, RunsTheCommandOfTheKeyTable) {
    const KeyCase& c = GetParam();
    // Compares the optionals whole, so a nullopt row passes only when the lookup returns nullopt
    // too, and a bound row needs that exact command.
    EXPECT_EQ(TreeKeyCommand(c.key, c.modifiers), c.expected);
}

// Each case is named after its row, which is why row names must not repeat within one
// instantiation.
INSTANTIATE_TEST_SUITE_P(Keys, TreeKeyTest, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The clip area's list: only without Shift, Ctrl or Alt, and only the main row's digits.
const KeyCase clipKeyCases[] = {
    {"digit0_copy", Qt::Key_0, Qt::NoModifier, Command::ClipCopy},
    {"c_copy", Qt::Key_C, Qt::NoModifier, Command::ClipCopy},
    {"delete_remove", Qt::Key_Delete, Qt::NoModifier, Command::ClipRemove},
    {"return_clear", Qt::Key_Return, Qt::NoModifier, Command::ClipClear},
    {"keypadEnter_clear", Qt::Key_Enter, Qt::KeypadModifier, Command::ClipClear},
    {"digit1_all", Qt::Key_1, Qt::NoModifier, Command::ClipSelectAll},
    {"digit2_none", Qt::Key_2, Qt::NoModifier, Command::ClipSelectNone},
    {"digit3_invert", Qt::Key_3, Qt::NoModifier, Command::ClipInvertSelection},
    {"keypad1_nothing", Qt::Key_1, Qt::KeypadModifier, std::nullopt},
    {"keypad0_nothing", Qt::Key_0, Qt::KeypadModifier, std::nullopt},
    {"digit4_nothing", Qt::Key_4, Qt::NoModifier, std::nullopt},
    {"ctrlC_nothing", Qt::Key_C, Qt::ControlModifier, std::nullopt},
    {"shiftDelete_nothing", Qt::Key_Delete, Qt::ShiftModifier, std::nullopt},
    {"alt1_nothing", Qt::Key_1, Qt::AltModifier, std::nullopt},
    {"ctrlReturn_nothing", Qt::Key_Return, Qt::ControlModifier, std::nullopt},
};

// Unlike the tree's table, here the keypad flag counts: keypad 0 and 1 give nothing, though keypad
// Enter still clears, as plain Return does.
class ClipKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ClipKeyTest, RunsTheClipAreaCommandOfTheKey) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(ClipKeyCommand(c.key, c.modifiers), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClipKeyTest, ::testing::ValuesIn(clipKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTableTest, NoTwoCommandsShareAKey) {
    // Keyed on the key together with its modifier, so the same key under different modifiers does
    // not clash.
    std::set<std::pair<int, KeyModifier>> seen;
    for (const CommandEntry& entry : Commands()) {
        // Key 0 marks a command with no key; skipping these keeps the many keyless commands from
        // colliding with each other.
        if (entry.key.key == 0) continue;
        // insert's second member is false when an earlier entry already holds the same pair, which
        // fails the check for the later entry.
        EXPECT_TRUE(seen.insert({entry.key.key, entry.key.modifier}).second)
            << "key of command " << static_cast<int>(entry.command) << " is taken";
    }
}

// A menu item whose command has a key in the tree names it after spaces, as "&D.删除节点       Del" does.
TEST(CommandTableTest, EveryMenuTextOfAKeyedCommandShowsTheKey) {
    for (const CommandEntry& entry : Commands()) {
        if (entry.key.key == 0 || entry.text == nullptr) continue;
        const std::string text = entry.text;
        // For "&D.删除节点       Del" the gap is the first of the run of spaces and find_first_not_of
        // then lands on the D; a text ending in spaces alone fails, and so does one with a single
        // space before its key.
        const std::size_t gap = text.find("   ");
        EXPECT_TRUE(gap != std::string::npos && text.find_first_not_of(' ', gap) != std::string::npos)
            << text << " does not show its key";
    }
}

// Every command with a menu text sits in exactly one of the two menus, so no item is unreachable or doubled,
// and the submenus open and close in pairs.
TEST(CommandTableTest, EveryMenuCommandIsPlacedOnceAndSubmenusNest) {
    // operator[] starts any command at 0, so the later loop reads 0 for commands placed in neither
    // menu.
    std::map<Command, int> placed;
    for (auto menu : {FileMenu(), ClipMenu()}) {
        int depth = 0;
        for (const MenuEntry& entry : menu) {
            if (entry.line == MenuLine::Item) ++placed[entry.command];
            if (entry.line == MenuLine::SubmenuBegin) ++depth;
            if (entry.line == MenuLine::SubmenuEnd) --depth;
            // ASSERT returns from the whole test on the first SubmenuEnd with no open
            // SubmenuBegin, so the later placement checks do not run.
            ASSERT_GE(depth, 0);
        }
        EXPECT_EQ(depth, 0);
    }
    for (const CommandEntry& entry : Commands()) {
        // A command placed once in each menu counts 2 and fails here, just as a command with text
        // that is placed nowhere does.
        EXPECT_EQ(placed[entry.command], entry.text != nullptr ? 1 : 0) << static_cast<int>(entry.command);
    }
}

TEST(CommandRouterTest, RunsBoundEnabledCommandsAndAnswersTheRules) {
    CommandRouter router;
    int created = 0;
    bool writable = true;
    bool onTop = false;
    // The routine and both rules capture locals by reference, so changing `writable` or `onTop`
    // changes the router's answers without binding again.
    router.Bind(Command::NewNode0, [&] { ++created; });
    router.BindEnableRule(EnableRule::LibraryWritable, [&] { return writable; });
    router.BindCheckRule(CheckRule::KeptOnTop, [&] { return onTop; });

    EXPECT_TRUE(router.Run(Command::NewNode0));
    EXPECT_FALSE(router.Run(Command::PasteCode));  // not bound yet: nothing runs
    writable = false;
    // NewNode0 follows the LibraryWritable rule, so once it reads false the command is disabled
    // and Run refuses it; `created` stays at 1.
    EXPECT_FALSE(router.IsEnabled(Command::NewNode0));
    EXPECT_FALSE(router.Run(Command::NewNode0));
    // GoToFirstNode keeps reporting enabled while the library is not writable, so it does not
    // follow that rule.
    EXPECT_TRUE(router.IsEnabled(Command::GoToFirstNode));
    EXPECT_EQ(created, 1);

    // Whether a command can be checked comes from its table entry, not from a bound rule;
    // ToggleToolbar is checkable, yet with no rule bound it reads unchecked.
    EXPECT_TRUE(router.IsCheckable(Command::ToggleKeepOnTop));
    EXPECT_FALSE(router.IsCheckable(Command::DeleteNode));
    EXPECT_FALSE(router.IsChecked(Command::ToggleKeepOnTop));
    onTop = true;
    EXPECT_TRUE(router.IsChecked(Command::ToggleKeepOnTop));
    EXPECT_FALSE(router.IsChecked(Command::ToggleToolbar));  // unbound rule: unchecked
}

}  // namespace
