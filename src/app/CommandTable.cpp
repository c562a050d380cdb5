/*
 * Holds the command table, the submenu table, the two popup menu layouts and the toolbar layout as
 * constexpr arrays, and hands them out as spans or as single rows looked up by enum value. Lookup
 * is by position, so each table must list its enum in order; for commands, a static_assert checks
 * this at compile time. Two functions map a Qt key and modifier state to a command. The tree's
 * function searches the table's keys, and the clip area's list uses a fixed switch. No state is
 * kept; every function reads constant data.
 */
#include "app/CommandTable.h"

#include <array>

namespace quelmora {
namespace {

using enum Command;
constexpr EnableRule Always = EnableRule::Always;
constexpr EnableRule Writable = EnableRule::LibraryWritable;
constexpr CheckRule NoCheck = CheckRule::None;
// NoKey has key 0, which TreeKeyCommand refuses before it searches, so rows with NoKey never match
// a key press.
constexpr TreeKey NoKey{};

// Each helper pairs a Qt key with exactly one modifier state, the same states ModifierOf returns,
// so a row can only match a press with that single modifier.
constexpr TreeKey Plain(int key) {
    return {key, KeyModifier::None};
}
constexpr TreeKey Ctrl(int key) {
    return {key, KeyModifier::Ctrl};
}
constexpr TreeKey Shift(int key) {
    return {key, KeyModifier::Shift};
}
constexpr TreeKey Alt(int key) {
    return {key, KeyModifier::Alt};
}

// One row per command, in the order of Command. The menu texts carry their key as a hint only: the menus have
// no accelerators, the keys work in the tree through TreeKeyCommand.
constexpr std::array<CommandEntry, CommandCount> commandTable{{
    {NewNode0, "&1.新建父夹       1 键", 0, Plain(Qt::Key_1), Writable, NoCheck},
    {NewNode1, "&2.新建代码       2 键", 1, Plain(Qt::Key_2), Writable, NoCheck},
    {NewNode2, "&3.新建命令       3 键", 2, Plain(Qt::Key_3), Writable, NoCheck},
    {NewNode3, "&4.新建接口       4 键", 3, Plain(Qt::Key_4), Writable, NoCheck},
    {NewNode4, "&5.新建类模       5 键", 4, Plain(Qt::Key_5), Writable, NoCheck},
    {NewNode5, "&6.新建方法       6 键", 5, Plain(Qt::Key_6), Writable, NoCheck},
    {NewNode6, "&7.新建常量       7 键", 6, Plain(Qt::Key_7), Writable, NoCheck},
    {NewNode7, "&8.新建类型       8 键", 7, Plain(Qt::Key_8), Writable, NoCheck},
    {ConvertNode0, "&1.父夹   Ctrl + 1", 0, Ctrl(Qt::Key_1), Writable, NoCheck},
    {ConvertNode1, "&2.代码   Ctrl + 2", 1, Ctrl(Qt::Key_2), Writable, NoCheck},
    {ConvertNode2, "&3.命令   Ctrl + 3", 2, Ctrl(Qt::Key_3), Writable, NoCheck},
    {ConvertNode3, "&4.接口   Ctrl + 4", 3, Ctrl(Qt::Key_4), Writable, NoCheck},
    {ConvertNode4, "&5.类模   Ctrl + 5", 4, Ctrl(Qt::Key_5), Writable, NoCheck},
    {ConvertNode5, "&6.方法   Ctrl + 6", 5, Ctrl(Qt::Key_6), Writable, NoCheck},
    {ConvertNode6, "&7.常量   Ctrl + 7", 6, Ctrl(Qt::Key_7), Writable, NoCheck},
    {ConvertNode7, "&8.类型   Ctrl + 8", 7, Ctrl(Qt::Key_8), Writable, NoCheck},
    // The menu item copies the text pane; the key Ctrl + C in the tree is the clip area's copy (ClipCopy).
    {CopyCode, "&C.复制代码       Ctrl + C", 11, NoKey, Always, NoCheck},
    {PasteCode, "&V.粘贴代码       Ctrl + V", 12, Ctrl(Qt::Key_V), Always, NoCheck},
    {PasteAsNewAuto, "&0.自动   Alt + 0", 15, Alt(Qt::Key_0), Writable, NoCheck},
    {PasteAsNew0, "&1.父夹   Alt + 1", 0, Alt(Qt::Key_1), Writable, NoCheck},
    {PasteAsNew1, "&2.代码   Alt + 2", 1, Alt(Qt::Key_2), Writable, NoCheck},
    {PasteAsNew2, "&3.命令   Alt + 3", 2, Alt(Qt::Key_3), Writable, NoCheck},
    {PasteAsNew3, "&4.接口   Alt + 4", 3, Alt(Qt::Key_4), Writable, NoCheck},
    {PasteAsNew4, "&5.类模   Alt + 5", 4, Alt(Qt::Key_5), Writable, NoCheck},
    {PasteAsNew5, "&6.方法   Alt + 6", 5, Alt(Qt::Key_6), Writable, NoCheck},
    {PasteAsNew6, "&7.常量   Alt + 7", 6, Alt(Qt::Key_7), Writable, NoCheck},
    {PasteAsNew7, "&8.类型   Alt + 8", 7, Alt(Qt::Key_8), Writable, NoCheck},
    {BatchPasteSubroutines, "子程序", 2, NoKey, Writable, NoCheck},
    {BatchPasteDllCommands, "DLL命令", 3, NoKey, Writable, NoCheck},
    {BatchPasteDataTypes, "数据类型", 7, NoKey, Writable, NoCheck},
    {DeleteNode, "&D.删除节点       Del", 14, Plain(Qt::Key_Delete), Writable, NoCheck},
    // Shown in the menu only while there is a deletion to take back (the window's visibility rule).
    {UndoDeletion, "&U.撤销删除       Ctrl + Z", NoImage, Ctrl(Qt::Key_Z), Writable, NoCheck},
    {GoToParentNode, "&0.上级节点     Ctrl + Enter", NoImage, Ctrl(Qt::Key_Return), Always, NoCheck},
    {GoToLevelAbove, "&1.本层上节点   Ctrl + ↑", NoImage, Ctrl(Qt::Key_Up), Always, NoCheck},
    {GoToLevelBelow, "&2.本层下节点   Ctrl + ↓", NoImage, Ctrl(Qt::Key_Down), Always, NoCheck},
    {GoToFirstNode, "&3.首节点       Alt + ↑", NoImage, Alt(Qt::Key_Up), Always, NoCheck},
    {GoToLastNode, "&4.尾节点       Alt + ↓", NoImage, Alt(Qt::Key_Down), Always, NoCheck},
    // The plain arrows named in these two texts stay the tree's own movement over the visible items.
    {GoToPreviousNode, "&5.上节点       ↑", NoImage, NoKey, Always, NoCheck},
    {GoToNextNode, "&6.下节点       ↓", NoImage, NoKey, Always, NoCheck},
    {MoveNodeLeft, "&Z.左移   Shift + ←", 20, Shift(Qt::Key_Left), Writable, NoCheck},
    {MoveNodeRight, "&Y.右移   Shift + →", 21, Shift(Qt::Key_Right), Writable, NoCheck},
    {MoveNodeUp, "&S.上移   Shift + ↑", 18, Shift(Qt::Key_Up), Writable, NoCheck},
    {MoveNodeDown, "&X.下移   Shift + ↓", 19, Shift(Qt::Key_Down), Writable, NoCheck},
    {EditRemark, "&B.备注...        Ctrl + B", 8, Ctrl(Qt::Key_B), Always, NoCheck},
    {AddToClipArea, "&Q.添加到剪辑区   Ctrl + T", 22, Ctrl(Qt::Key_T), Always, NoCheck},
    {ToggleKeepOnTop, "&D.保持前端", 23, NoKey, Always, CheckRule::KeptOnTop},
    {ToggleToolbar, "&G.工具栏", 24, NoKey, Always, CheckRule::ToolbarShown},
    {ToggleStatusBar, "&Z.状态栏", 25, NoKey, Always, CheckRule::StatusBarShown},
    {OpenFind, "&F.查找...        Ctrl + F", 26, Ctrl(Qt::Key_F), Always, NoCheck},
    {FindNext, "&P.查找下一个     F3", 27, Plain(Qt::Key_F3), Always, NoCheck},
    {RestoreStartupCopy, "&Z.自动恢复备份", NoImage, NoKey, Always, NoCheck},
    {AboutStartupCopy, "&G.关于自动恢复", NoImage, NoKey, Always, NoCheck},
    {AboutManualBackup, "&S.手动备份\\恢复...", NoImage, NoKey, Always, NoCheck},
    {OpenRunDirectory, "&D.打开运行目录", NoImage, NoKey, Always, NoCheck},
    {HistoryBackups, "&H.历史备份...", NoImage, NoKey, Writable, NoCheck},
    {SavePage, "保存网页...", NoImage, NoKey, Always, NoCheck},
    {CopyPageAsHtml, "复制为网页", NoImage, NoKey, Always, NoCheck},
    {ExportPagePdf, "导出PDF...", NoImage, NoKey, Always, NoCheck},
    {ExportTreeFolder, "&E.导出到文件夹...", NoImage, NoKey, Always, NoCheck},
    {ImportTreeFolder, "&I.从文件夹导入...", NoImage, NoKey, Writable, NoCheck},
    {ShowAbout, "&G.关于           F1", 28, Plain(Qt::Key_F1), Always, NoCheck},
    {ExitProgram, "&T.退出程序       Alt + F4", 29, NoKey, Always, NoCheck},
    // The clip area's menu has no icons; image 11 is for the toolbar button that runs the same copy.
    {ClipCopy, "复制代码      0 或 C", 11, Ctrl(Qt::Key_C), Always, NoCheck},
    {ClipRemove, "移除列表      Del", NoImage, NoKey, Always, NoCheck},
    {ClipClear, "清空列表      Enter", NoImage, NoKey, Always, NoCheck},
    {ClipSelectAll, "选定全部      1", NoImage, NoKey, Always, NoCheck},
    {ClipSelectNone, "去选全部      2", NoImage, NoKey, Always, NoCheck},
    {ClipInvertSelection, "反选全部      3", NoImage, NoKey, Always, NoCheck},
}};

// Compares each row's command with its position. If two rows were swapped, the first of them holds
// a command whose value differs from its index, and the function returns false. Without this,
// CommandInfo would silently hand back another command's text, key and rules.
constexpr bool InCommandOrder() {
    for (int i = 0; i < CommandCount; ++i)
        if (static_cast<int>(commandTable[static_cast<std::size_t>(i)].command) != i) return false;
    return true;
}
// The check runs at compile time, so a table out of order stops the build rather than misrouting
// menus and keys.
static_assert(InCommandOrder(), "commandTable rows must follow the order of Command");

// SubmenuInfo indexes this by Submenu's value, so the rows follow that enum. The None row gives
// index 0 an entry, so looking up the default Submenu::None finds a row rather than failing. Every
// row here has hidden set to false.
constexpr std::array<SubmenuEntry, 9> submenuTable{{
    {Submenu::None, "", NoImage, false},
    {Submenu::ConvertTo, "&Z.转为", 10, false},
    {Submenu::PasteAsNew, "&X.粘贴并新建为", 13, false},
    {Submenu::BatchPaste, "&F.批量粘贴", 31, false},
    {Submenu::GoToNode, "&Z.转到节点", 16, false},
    {Submenu::MoveNode, "&Y.移动节点", 17, false},
    {Submenu::ComponentDisplay, "&Z.组件显示", 30, false},
    {Submenu::Extension, "&Q.扩展", 32, false},
    {Submenu::Database, "&S.数据库", 33, false},
}};

// Item rows name a command and no submenu. Begin rows carry Command::Count as their command, so
// code walking a layout must look at line before it uses command.
constexpr MenuEntry Item(Command command) {
    return {MenuLine::Item, command, Submenu::None};
}
constexpr MenuEntry Begin(Submenu submenu) {
    return {MenuLine::SubmenuBegin, Command::Count, submenu};
}
// End and Separator set only the line kind; their command and submenu keep the defaults
// Command::Count and Submenu::None.
constexpr MenuEntry End{MenuLine::SubmenuEnd};
constexpr MenuEntry Separator{MenuLine::Separator};

// The indentation shows the submenus.
// clang-format off
constexpr MenuEntry fileMenu[] = {
    Item(NewNode0), Item(NewNode1), Item(NewNode2), Item(NewNode3),
    Item(NewNode4), Item(NewNode5), Item(NewNode6), Item(NewNode7),
    Separator,
    Begin(Submenu::ConvertTo),
        Item(ConvertNode0), Item(ConvertNode1), Item(ConvertNode2), Item(ConvertNode3),
        Item(ConvertNode4), Item(ConvertNode5), Item(ConvertNode6), Item(ConvertNode7),
    End,
    Separator,
    Item(CopyCode),
    Item(PasteCode),
    Begin(Submenu::PasteAsNew),
        Item(PasteAsNewAuto),
        Separator,
        Item(PasteAsNew0), Item(PasteAsNew1), Item(PasteAsNew2), Item(PasteAsNew3),
        Item(PasteAsNew4), Item(PasteAsNew5), Item(PasteAsNew6), Item(PasteAsNew7),
    End,
    Begin(Submenu::BatchPaste),
        Item(BatchPasteSubroutines), Item(BatchPasteDllCommands), Item(BatchPasteDataTypes),
    End,
    Separator,
    Item(DeleteNode),
    Item(UndoDeletion),
    Begin(Submenu::GoToNode),
        Item(GoToParentNode),
        Separator,
        Item(GoToLevelAbove), Item(GoToLevelBelow),
        Separator,
        Item(GoToFirstNode), Item(GoToLastNode),
        Separator,
        Item(GoToPreviousNode), Item(GoToNextNode),
    End,
    Begin(Submenu::MoveNode),
        Item(MoveNodeLeft), Item(MoveNodeRight), Item(MoveNodeUp), Item(MoveNodeDown),
    End,
    Separator,
    Item(EditRemark),
    Item(AddToClipArea),
    Item(ToggleKeepOnTop),
    Begin(Submenu::ComponentDisplay),
        Item(ToggleToolbar), Item(ToggleStatusBar),
    End,
    Separator,
    Item(OpenFind),
    Item(FindNext),
    Separator,
    Begin(Submenu::Extension),
        Begin(Submenu::Database),
            Item(RestoreStartupCopy),
            Item(AboutStartupCopy),
            Separator,
            Item(HistoryBackups),
            Separator,
            Item(AboutManualBackup),
            Separator,
            Item(OpenRunDirectory),
        End,
        Separator,
        Item(SavePage), Item(CopyPageAsHtml), Item(ExportPagePdf),
        Separator,
        Item(ExportTreeFolder), Item(ImportTreeFolder),
    End,
    Separator,
    Item(ShowAbout),
    Separator,
    Item(ExitProgram),
};

// The clip area's menu is flat, with no Begin or End. Its keys in the list come from
// ClipKeyCommand, not from the table rows' keys.
constexpr MenuEntry clipMenu[] = {
    Item(ClipCopy),
    Separator,
    Item(ClipRemove),
    Item(ClipClear),
    Separator,
    Item(ClipSelectAll),
    Item(ClipSelectNone),
    Item(ClipInvertSelection),
};
// clang-format on

constexpr ToolbarEntry Button(const char* tip, int icon, Command click) {
    // A plain button runs its command and has no arrow.
    return {ButtonStyle::Button, tip, icon, click, Submenu::None};
}
constexpr ToolbarEntry DropDown(const char* tip, int icon, Command click, Submenu arrow) {
    // The face of a drop-down runs click, the group's default, and its arrow opens the submenu.
    // For example, the convert button runs ConvertNode0 and its arrow opens ConvertTo.
    return {ButtonStyle::DropDown, tip, icon, click, arrow};
}
constexpr ToolbarEntry Hidden(const char* tip, int icon) {
    // A hidden entry runs nothing and shows nothing, but it still takes an index, so the buttons
    // after it keep their positions.
    return {ButtonStyle::Hidden, tip, icon, Command::Count, Submenu::None};
}
// A separator also takes an index in the toolbar's numbering.
constexpr ToolbarEntry Gap{ButtonStyle::Separator, nullptr, NoImage, Command::Count, Submenu::None};

// The copy button runs ClipCopy, the same command as Ctrl + C in the tree, rather than the menu's
// CopyCode.
constexpr ToolbarEntry toolbar[] = {
    Button("新建父夹", 0, NewNode0),
    Button("新建代码", 1, NewNode1),
    Button("新建命令", 2, NewNode2),
    Button("新建接口", 3, NewNode3),
    Button("新建类模", 4, NewNode4),
    Button("新建方法", 5, NewNode5),
    Button("新建常量", 6, NewNode6),
    Button("新建类型", 7, NewNode7),
    Gap,
    DropDown("转换类型(默认为父夹)", 10, ConvertNode0, Submenu::ConvertTo),
    Gap,
    Button("复制代码", 11, ClipCopy),
    Button("粘贴代码", 12, PasteCode),
    DropDown("粘贴代码并新建为(默认自动)", 13, PasteAsNewAuto, Submenu::PasteAsNew),
    DropDown("批量粘贴子程序(默认)、DLL命令、数据类型", 31, BatchPasteSubroutines, Submenu::BatchPaste),
    Gap,
    Button("删除节点", 14, DeleteNode),
    DropDown("转到节点(默认向上一级)", 16, GoToParentNode, Submenu::GoToNode),
    Hidden(nullptr, NoImage),
    Button("左移节点", 18, MoveNodeLeft),
    Button("右移节点", 19, MoveNodeRight),
    Button("上移节点", 20, MoveNodeUp),
    Button("下移节点", 21, MoveNodeDown),
    Gap,
    Button("添加/查看备注", 8, EditRemark),
    Button("添加到剪辑区", 22, AddToClipArea),
    Button("保持前端", 23, ToggleKeepOnTop),  // shown pressed while the window stays on top
    Gap,
    Button("查找", 26, OpenFind),
    Button("查找下一个", 27, FindNext),
    Gap,
    Button("关于信息", 28, ShowAbout),
    Button("退出程序", 29, ExitProgram),
};
// Button indexes are positions in this array, with separators and the hidden entry included.
// Adding or removing an entry shifts every later index, so the build fails here until the count is
// changed to match.
static_assert(std::size(toolbar) == 33);

}  // namespace

// The span views a static array, so it stays valid for the whole run of the program.
std::span<const CommandEntry> Commands() {
    return commandTable;
}

// InCommandOrder makes the row at a command's value be that command's own row. Command::Count, or
// any value past the table, makes at() throw std::out_of_range.
const CommandEntry& CommandInfo(Command command) {
    return commandTable.at(static_cast<std::size_t>(command));
}

// This relies on submenuTable following Submenu's order; a value past its nine rows throws
// std::out_of_range.
const SubmenuEntry& SubmenuInfo(Submenu submenu) {
    return submenuTable.at(static_cast<std::size_t>(submenu));
}

std::span<const MenuEntry> FileMenu() {
    return fileMenu;
}
std::span<const MenuEntry> ClipMenu() {
    return clipMenu;
}
// The titles are UTF-8, like the menu texts in the tables.
const char* FileMenuTitle() {
    return "&W.文件";
}
const char* ClipMenuTitle() {
    return "&J.剪辑";
}

std::span<const ToolbarEntry> ToolbarButtons() {
    return toolbar;
}

// Reduces Qt's flag set to one of five states. Two or more modifiers, or Meta, give Other. For
// example, Ctrl with a keypad digit has its keypad bit cleared first, which leaves ControlModifier
// and gives Ctrl.
KeyModifier ModifierOf(Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;  // a keypad digit is a digit
    if (modifiers == Qt::NoModifier) return KeyModifier::None;
    if (modifiers == Qt::ControlModifier) return KeyModifier::Ctrl;
    if (modifiers == Qt::ShiftModifier) return KeyModifier::Shift;
    if (modifiers == Qt::AltModifier) return KeyModifier::Alt;
    return KeyModifier::Other;
}

// Returns the first row whose key and modifier both equal the press. For example, Alt with the 1
// key gives Alt and Key_1, which matches PasteAsNew0.
std::optional<Command> TreeKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    const KeyModifier modifier = ModifierOf(modifiers);
    // A press with Other, or with key 0, is refused before the search, so a multi-modifier press
    // never runs anything.
    if (modifier == KeyModifier::Other || key == 0) return std::nullopt;
    if (key == Qt::Key_Enter) key = Qt::Key_Return;  // the keypad's Enter
    for (const CommandEntry& entry : commandTable)
        if (entry.key.key == key && entry.key.modifier == modifier) return entry.command;
    return std::nullopt;
}

std::optional<Command> ClipKeyCommand(int key, Qt::KeyboardModifiers modifiers) {
    // Any Shift, Ctrl, Alt or Meta refuses the key outright; only the keypad bit may be set.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    // The keypad bit is read first because C, Delete and Enter act the same from either part of
    // the keyboard, while the digits below act only from the main row.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
        case Qt::Key_C:
            return ClipCopy;
        case Qt::Key_Delete:
            return ClipRemove;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ClipClear;
        default:
            break;
    }
    // A keypad digit stops here; for example, keypad 1 returns nothing rather than ClipSelectAll.
    if (keypad) return std::nullopt;
    switch (key) {
        case Qt::Key_0:
            return ClipCopy;
        case Qt::Key_1:
            return ClipSelectAll;
        case Qt::Key_2:
            return ClipSelectNone;
        case Qt::Key_3:
            return ClipInvertSelection;
        default:
            return std::nullopt;
    }
}

}  // namespace quelmora
