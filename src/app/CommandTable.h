#pragma once
// The window's commands as data: every command with its menu text, icon, key in the tree, and the rules for
// when it is enabled and checked; the order of the two popup menus; the toolbar's buttons by index. The window
// builds its actions, menus, toolbar and key handling from these tables only, so a text, an icon or a key
// changes in one line here.
#include <Qt>
#include <optional>
#include <span>

namespace quelmora {

// Every command the menus, the toolbar and the keys can run. The eight-kind groups are in NodeKind order.
// clang-format off
enum class Command : int {
    NewNode0, NewNode1, NewNode2, NewNode3, NewNode4, NewNode5, NewNode6, NewNode7,
    ConvertNode0, ConvertNode1, ConvertNode2, ConvertNode3, ConvertNode4, ConvertNode5, ConvertNode6, ConvertNode7,
    CopyCode,
    PasteCode,
    PasteAsNewAuto,
    PasteAsNew0, PasteAsNew1, PasteAsNew2, PasteAsNew3, PasteAsNew4, PasteAsNew5, PasteAsNew6, PasteAsNew7,
    BatchPasteSubroutines, BatchPasteDllCommands, BatchPasteDataTypes,
    DeleteNode,
    GoToParentNode, GoToLevelAbove, GoToLevelBelow, GoToFirstNode, GoToLastNode, GoToPreviousNode, GoToNextNode,
    MoveNodeLeft, MoveNodeRight, MoveNodeUp, MoveNodeDown,
    EditRemark,
    AddToClipArea,
    ToggleKeepOnTop, ToggleToolbar, ToggleStatusBar,
    OpenFind, FindNext,
    RestoreStartupCopy, AboutStartupCopy, AboutManualBackup, OpenRunDirectory, HistoryBackups,
    SavePage, CopyPageAsHtml, ExportPagePdf,
    ShowAbout,
    ExitProgram,
    ClipCopy, ClipRemove, ClipClear, ClipSelectAll, ClipSelectNone, ClipInvertSelection,
    Count
};
// clang-format on

inline constexpr int CommandCount = static_cast<int>(Command::Count);

constexpr Command NewNodeCommand(int kind) {
    return static_cast<Command>(static_cast<int>(Command::NewNode0) + kind);
}
constexpr Command ConvertNodeCommand(int kind) {
    return static_cast<Command>(static_cast<int>(Command::ConvertNode0) + kind);
}
constexpr Command PasteAsNewCommand(int kind) {
    return static_cast<Command>(static_cast<int>(Command::PasteAsNew0) + kind);
}

inline constexpr int NoImage = -1;

// The modifier state of a key in the tree: none or exactly one of Ctrl, Shift and Alt. Other states (two or
// more modifiers, the Meta key) match no key.
enum class KeyModifier { None, Ctrl, Shift, Alt, Other };

struct TreeKey {
    int key = 0;  // a Qt::Key; 0 for none
    KeyModifier modifier = KeyModifier::None;
};

// When a command's action is enabled: always, or only while the library can be written.
enum class EnableRule { Always, LibraryWritable };
// Which window state a checkable command's check mark shows.
enum class CheckRule { None, ToolbarShown, StatusBarShown, KeptOnTop };

struct CommandEntry {
    Command command;
    const char* text;  // the menu item's text (UTF-8), key hint included; nullptr for a command without one
    int icon;          // image list index, or NoImage
    TreeKey key;       // the key in the tree, or none
    EnableRule enabled;
    CheckRule checked;
};

// Every command, indexed by Command.
std::span<const CommandEntry> Commands();
const CommandEntry& CommandInfo(Command command);

// The submenus of "&W.文件".
enum class Submenu {
    None,
    ConvertTo,
    PasteAsNew,
    BatchPaste,
    GoToNode,
    MoveNode,
    ComponentDisplay,
    Extension,
    Database
};

struct SubmenuEntry {
    Submenu submenu;
    const char* text;  // UTF-8
    int icon;
    bool hidden;
};
const SubmenuEntry& SubmenuInfo(Submenu submenu);

// One line of a popup menu's layout: an item, a separator, or the start or end of a submenu.
enum class MenuLine { Item, Separator, SubmenuBegin, SubmenuEnd };
struct MenuEntry {
    MenuLine line;
    Command command = Command::Count;  // for Item
    Submenu submenu = Submenu::None;   // for SubmenuBegin
};

std::span<const MenuEntry> FileMenu();  // "&W.文件", the tree's menu
std::span<const MenuEntry> ClipMenu();  // "&J.剪辑", the clip area's menu
const char* FileMenuTitle();
const char* ClipMenuTitle();

// The toolbar's buttons; the index of an entry is the button's index, separators included.
enum class ButtonStyle { Button, DropDown, Separator, Hidden };
struct ToolbarEntry {
    ButtonStyle style;
    const char* tip;  // UTF-8; nullptr for separators
    int icon;         // NoImage for separators
    Command click;    // Command::Count: nothing
    Submenu arrow;    // the submenu the drop-down arrow opens
};
std::span<const ToolbarEntry> ToolbarButtons();

// The command a key pressed in the tree runs, if any. The numeric keypad's digits and Enter count as the main
// keyboard's.
std::optional<Command> TreeKeyCommand(int key, Qt::KeyboardModifiers modifiers);
KeyModifier ModifierOf(Qt::KeyboardModifiers modifiers);
// The command a key pressed in the clip area's list runs, if any: 0 or C copies, Delete removes, Enter empties the
// list, 1, 2 and 3 select all, none, the others. Only while no Shift, Ctrl or Alt is held, and only the digits of
// the main keyboard row.
std::optional<Command> ClipKeyCommand(int key, Qt::KeyboardModifiers modifiers);

}  // namespace quelmora
