// Widget tests of the command routing: keys pressed on the real tree, the popup menus, the toolbar's buttons and
// arrows, and the mouse actions, each on a fresh temporary run directory. What each command runs, without a
// window, is tested in tests/app/CommandAssemblyTest.cpp.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/CommandTable.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "ui/ActionTable.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/MainWindow.h"
#include "ui/Menus.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/QtText.h"

using namespace quelmora;
using quelmora::testing::TempDir;
using quelmora::texts::DeleteSubtreeQuestionText;

namespace {

// Collects the button set of every box the scripted prompts were asked, in asking order, so that
// one comparison can check a whole series of boxes, such as the three about boxes.
std::vector<MessageButtons> Buttons(const quelmora::testing::ScriptedPrompts& prompts) {
    std::vector<MessageButtons> buttons;
    for (const quelmora::testing::AskedBox& box : prompts.asked) buttons.push_back(box.buttons);
    return buttons;
}

// Turns a UTF-8 literal into a QString. Labels and names read back from the view and the menus are
// compared as QStrings, while the tree itself is filled through Utf8ToGbk.
QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// One running main window on a directory, with prompts that agree by default and a list of the
// commands that ran. Building a second Program on the same TempDir after the first is gone acts as
// the next start of the program on the files the first one left.
class Program {
public:
    // The path is decoded with QFile::decodeName so that non-ASCII directory names survive the
    // conversion from the native string. Start runs before show, and the wait for exposure lets
    // later key presses and clicks reach widgets that have real geometry.
    explicit Program(const TempDir& dir) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()), [](std::string_view) { return std::string(); }, &prompts);
        window->Start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Guarded because a test may already have reset window to start the program again on the same
    // directory.
    ~Program() {
        if (window) window->close();
    }

    // Tree is the shell's own model of the nodes, which the commands change. View is the Qt tree
    // view that shows it and receives the keys and clicks.
    CodeTree& Tree() { return window->Shell().Tree(); }
    QTreeView* View() { return window->Tree(); }
    // The record is appended to the store first, with the name converted to GBK. If the append
    // fails, the function returns NoItem and leaves the tree untouched. Otherwise it adds the item
    // as the parent's last child, linked to the record number just appended, and returns the new
    // item.
    int AddNode(int parent, const char* utf8Name, int kind) {
        const std::string name = Utf8ToGbk(utf8Name);
        if (!window->Shell().Store().AppendRecord({name, parent, kind, {}, false, {}})) return NoItem;
        return Tree().AddLastChild(parent, {name, kind, window->Shell().Store().CurrentRecordNumber()});
    }
    // Replaces a command's routine by one that records that it ran.
    void Record(Command command) {
        // The lambda captures this, so the binding is only valid while this Program lives.
        // Commands append to ran in the order they run.
        window->Router().Bind(command, [this, command] { ran.push_back(command); });
    }
    // Yields null where the toolbar has no widget for that action, or where the widget is no
    // QToolButton, as with a separator.
    QToolButton* ToolButton(int index) {
        return qobject_cast<QToolButton*>(window->Toolbar()->widgetForAction(window->Menus().ToolbarButton(index)));
    }
    QAction* ActionOf(Command command) { return window->Actions().Action(command); }

    // Declared before window because the window is given its address. Members are built in
    // declaration order and destroyed in reverse, so the prompts exist for the window's whole
    // life.
    quelmora::testing::ScriptedPrompts prompts{quelmora::testing::ScriptedPrompts::Agreeing()};
    std::unique_ptr<MainWindow> window;
    // Kept across commands; a test clears it where it wants only the effect of one key.
    std::vector<Command> ran;
};

// The visible entries of a menu, "-" for separators, as the user reads them.
QStringList VisibleEntries(const QMenu* menu) {
    // Hidden actions are skipped, so an entry such as "&U.撤销删除" only appears while its action is
    // visible.
    QStringList out;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible()) continue;
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return out;
}

// Runs check on the popup that opens while trigger runs (a popup's own event loop), then closes the popup.
void WithPopup(const std::function<void()>& trigger, const std::function<void(QMenu*)>& check) {
    // Set from inside the timer so the caller can wait until the check has really run.
    bool checked = false;
    // trigger blocks in the popup's own event loop, so the check has to be queued ahead of it. The
    // timer fires inside that loop 200 ms later. If no popup is active, check gets null and the
    // test's own assertion reports it.
    QTimer::singleShot(200, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        check(popup);
        checked = true;
        if (popup != nullptr) popup->close();
    });
    // Returns once the popup closes, or at once if nothing opened.
    trigger();
    // Covers a trigger that did not block, which returns before the timer has fired.
    QTRY_VERIFY(checked);
}

}  // namespace

// Qt Test runs each private slot in turn. Most slots build their own TempDir and Program, so no
// state carries over between them.
class CommandRoutingTest : public QObject {
    Q_OBJECT
private slots:
    void keysRunTheirCommands();
    void keysChangeTheRealTree();
    void theKeyStillReachesTheTree();
    void deleteThenCtrlZBringsTheNodeBack();
    void moveKeysAndDropsMoveTheRealTree();
    void fileMenuHasTheDesignedItems();
    void toolbarButtonsByIndex();
    void dropDownArrowOpensItsSubmenuAndTheButtonRunsTheDefault();
    void keepOnTopShowsButton26PressedAndTheCheckMark();
    void barsFollowTheirCheckMarks();
    void rightClickSelectsTheNodeAndOpensTheFileMenu();
    void doubleClickAndClipAreaMouse();
    void aboutFromKeyToolbarAndMenu();
    void messageBoxesLabelTheirButtonsInChinese();
    void exitFromToolbarAndMenuShutsDown();
};

// The key table through the real tree: modifiers, keypad digits, and keys that run nothing.
void CommandRoutingTest::keysRunTheirCommands() {
    TempDir dir;
    Program program(dir);
    // Each case lists exactly the commands a key should run. An empty list means the key runs
    // nothing, as with Ctrl + Shift + 7, whose Ctrl + 7 sibling runs ConvertNode6.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::vector<Command> ran;
    } cases[] = {
        {Qt::Key_7, Qt::ControlModifier, {Command::ConvertNode6}},
        {Qt::Key_6, Qt::ControlModifier, {Command::ConvertNode5}},
        {Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {Qt::Key_3, Qt::KeypadModifier, {Command::NewNode2}},
        {Qt::Key_3, Qt::NoModifier, {Command::NewNode2}},
        {Qt::Key_Up, Qt::AltModifier, {Command::GoToFirstNode}},
        {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {Command::GoToParentNode}},
        {Qt::Key_Delete, Qt::NoModifier, {Command::DeleteNode}},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, {}},
        {Qt::Key_0, Qt::AltModifier, {Command::PasteAsNewAuto}},
        {Qt::Key_F3, Qt::NoModifier, {Command::FindNext}},
        {Qt::Key_Left, Qt::ShiftModifier, {Command::MoveNodeLeft}},
    };
    // Every command is replaced by a recorder, so no key changes the tree while the key table is
    // checked.
    for (const CommandEntry& entry : Commands()) program.Record(entry.command);
    // The view has focus, as when the user types in the tree.
    program.View()->setFocus();
    for (const auto& c : cases) {
        // Cleared for each case, so the comparison sees only what that key ran.
        program.ran.clear();
        QTest::keyClick(program.View(), static_cast<Qt::Key>(c.key), c.modifiers);
        QCOMPARE(program.ran, c.ran);
    }
}

// The same keys with the real commands behind them.
void CommandRoutingTest::keysChangeTheRealTree() {
    TempDir dir;
    Program program(dir);
    // The folder with one child, next to a code node at the root, gives Delete a subtree to ask
    // about later.
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    program.AddNode(folder, "子节点", KindCode);
    const int node = program.AddNode(0, "代码节点", KindCode);
    program.Tree().Select(node);
    QTest::keyClick(program.View(), Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(program.Tree().Kind(node), int(KindCode));
    QTest::keyClick(program.View(), Qt::Key_7, Qt::ControlModifier);
    QCOMPARE(program.Tree().Kind(node), int(KindConstant));
    // The new kind reaches the store too: the node's record is made current and its kind field is
    // read back.
    program.window->Shell().Store().GoToRecord(program.Tree().RecordNumber(node));
    QCOMPARE(program.window->Shell().Store().ReadInteger(FieldKind), int(KindConstant));

    // The keypad's 3 makes a 命令 node beside the selected one, selected, its label open for the name.
    const int count = program.Tree().ItemCount();
    QTest::keyClick(program.View(), Qt::Key_3, Qt::KeypadModifier);
    QCOMPARE(program.Tree().ItemCount(), count + 1);
    const int created = program.Tree().Selected();
    // Parent 0 is the root item, the parent of the selected code node.
    QCOMPARE(program.Tree().Parent(created), 0);
    QCOMPARE(program.Tree().Kind(created), int(KindCommand));
    QCOMPARE(program.Tree().Text(created), Utf8ToGbk("新命令"));
    // The label editor for the new name is a child widget of the view. Escape closes it before the
    // next keys, which would otherwise go to the editor.
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != nullptr && program.View()->isAncestorOf(editor));
    QTest::keyClick(editor, Qt::Key_Escape);

    // Alt + ↑ selects item 0, the root item, which is the first node.
    QTest::keyClick(program.View(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(program.Tree().Selected(), 0);
    // The tree's own Ctrl + ↓ (one row down) does not carry the selection past the level neighbour.
    program.View()->expandAll();
    QTest::keyClick(program.View(), Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(program.Tree().Selected(), folder);

    // Delete on a folder asks first; No keeps it, Yes deletes it with its child.
    program.Tree().Select(folder);
    // The answers are consumed in order: the first Delete gets No and keeps the folder, the second
    // gets Yes.
    program.prompts.answers = {MessageAnswer::No, MessageAnswer::Yes};
    QTest::keyClick(program.View(), Qt::Key_Delete);
    QCOMPARE(program.prompts.asked.size(), std::size_t{1});
    QCOMPARE(program.prompts.LastText(), DeleteSubtreeQuestionText());
    QCOMPARE(program.prompts.asked.back().buttons, MessageButtons::YesNo);
    QCOMPARE(program.Tree().Text(folder), Utf8ToGbk("文件夹"));
    QTest::keyClick(program.View(), Qt::Key_Delete);
    QCOMPARE(program.prompts.asked.size(), std::size_t{2});
    // The count ends at count - 1, that is 5 - 2 = 3: the folder and its child go, and the root,
    // the code node and the new node stay.
    QCOMPARE(program.Tree().ItemCount(), count - 1);
}

// Delete, then Ctrl + Z on the real tree: the node and its code come back, selected and shown; "&U.撤销删除"
// follows "&D.删除节点" in the menu only while there is a deletion to take back.
void CommandRoutingTest::deleteThenCtrlZBringsTheNodeBack() {
    TempDir dir;
    Program program(dir);
    RecordStore& store = program.window->Shell().Store();
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    // Appended by hand because AddNode passes an empty fourth field, while here that field holds
    // the code the text pane shows for 甲.
    QVERIFY(store.AppendRecord({Utf8ToGbk("甲"), folder, KindCode, Utf8ToGbk("甲的代码"), false, {}}));
    const int node = program.Tree().AddLastChild(folder, {Utf8ToGbk("甲"), KindCode, store.CurrentRecordNumber()});
    program.AddNode(folder, "乙", KindCode);
    program.Tree().Expand(folder);
    program.Tree().Select(node);
    program.View()->setFocus();
    QCOMPARE(program.window->TextPaneWidget()->Text(), Utf8ToGbk("甲的代码"));

    QMenu* file = program.window->Menus().FileMenu();
    const QString undo = Text("&U.撤销删除       Ctrl + Z");
    // Refresh runs first because it sets which actions are visible; reading the menu without it
    // could show a stale state.
    auto menuShows = [&] {
        program.window->Actions().Refresh();
        return VisibleEntries(file);
    };
    QVERIFY(!menuShows().contains(undo));

    // An edit typed just before the deletion, not yet stored, comes back with the node.
    program.window->TextPaneWidget()->setFocus();
    program.window->TextPaneWidget()->moveCursor(QTextCursor::End);
    QTest::keyClicks(program.window->TextPaneWidget(), QStringLiteral("1"));
    program.View()->setFocus();
    QTest::keyClick(program.View(), Qt::Key_Delete);
    QCOMPARE(program.Tree().ChildCount(folder), 1);
    // After the deletion the pane no longer shows the edited code.
    QVERIFY(program.window->TextPaneWidget()->Text() != Utf8ToGbk("甲的代码1"));
    QVERIFY(program.ActionOf(Command::UndoDeletion)->isVisible());
    const QStringList entries = menuShows();
    // The undo entry sits right after the delete entry, one index further.
    QCOMPARE(entries.indexOf(undo), entries.indexOf(Text("&D.删除节点       Del")) + 1);

    QTest::keyClick(program.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.Tree().ChildCount(folder), 2);
    QCOMPARE(program.Tree().Selected(), node);
    QCOMPARE(program.View()->currentIndex().data().toString(), Text("甲"));
    // Row 0 means the node came back at its old place, before 乙.
    QCOMPARE(program.View()->currentIndex().row(), 0);
    QCOMPARE(program.window->TextPaneWidget()->Text(), Utf8ToGbk("甲的代码1"));
    QVERIFY(!program.ActionOf(Command::UndoDeletion)->isVisible());
    QVERIFY(!menuShows().contains(undo));

    // A collapsed folder with its child comes back as one row, still collapsed, its child under it.
    program.Tree().Select(folder);
    // Collapsed on purpose, so the check below can see that the undo keeps the folder's expanded
    // state.
    program.Tree().SetExpanded(folder, false);
    program.prompts.answers = {MessageAnswer::Yes};
    QTest::keyClick(program.View(), Qt::Key_Delete);
    // Only the root item is left once the folder, 甲 and 乙 are gone; the undo brings back all 4
    // items.
    QCOMPARE(program.Tree().ItemCount(), 1);
    QTest::keyClick(program.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.Tree().ItemCount(), 4);
    const QModelIndex restored = program.window->TreeModel()->ModelIndex(folder);
    QCOMPARE(program.View()->currentIndex(), restored);
    QCOMPARE(program.window->TreeModel()->rowCount(restored), 2);
    QVERIFY(!program.View()->isExpanded(restored));
    // Row 1 of the restored folder is 乙, so the children come back in their old order.
    QCOMPARE(program.window->TreeModel()->index(1, 0, restored).data().toString(), Text("乙"));
    // Nothing left to take back: Ctrl + Z changes nothing.
    QTest::keyClick(program.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.Tree().ItemCount(), 4);
}

// Keys the tree view handles itself go to the program's command instead of the view's default
// action.
void CommandRoutingTest::theKeyStillReachesTheTree() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "甲", KindCode);
    program.AddNode(0, "乙", KindCode);
    program.Tree().Select(a);
    program.View()->setFocus();

    // Shift + ↓ runs the move command only: the tree's own Shift + ↓ would take the selection off the moved node.
    program.Record(Command::MoveNodeDown);
    QTest::keyClick(program.View(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(program.ran, std::vector<Command>{Command::MoveNodeDown});
    // MoveNodeDown is only a recorder here, so nothing moves, and the selection stays on 甲 because
    // the view's own Shift + ↓ did not run.
    QCOMPARE(program.Tree().Selected(), a);
    QCOMPARE(program.View()->currentIndex().data().toString(), Text("甲"));

    // Qt's tree would put the item's name on the clipboard for Ctrl + C; here only the clip area's copy runs.
    program.Record(Command::ClipCopy);
    // A known text on the clipboard shows whether anything wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    QTest::keyClick(program.View(), Qt::Key_C, Qt::ControlModifier);
    // ran was not cleared, so it holds both keys in order.
    QCOMPARE(program.ran, (std::vector<Command>{Command::MoveNodeDown, Command::ClipCopy}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
}

void CommandRoutingTest::moveKeysAndDropsMoveTheRealTree() {
    TempDir dir;
    Program program(dir);
    CodeTree& tree = program.Tree();
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    program.AddNode(folder, "子节点", KindCode);
    program.AddNode(0, "甲", KindCode);
    const int last = program.AddNode(0, "乙", KindCode);
    tree.Select(last);
    program.View()->setFocus();
    // Read from the CodeTree rather than the view, so the order checked is the model's own.
    auto rootChildren = [&] {
        QStringList names;
        for (int row = 0; row < tree.ChildCount(0); ++row) names << ToQString(tree.Text(tree.ChildAt(0, row)));
        return names;
    };

    // Shift + ↑ moves the node before its previous sibling; the view shows it there and keeps it selected.
    QTest::keyClick(program.View(), Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(rootChildren(), QStringList({Text("文件夹"), Text("乙"), Text("甲")}));
    QCOMPARE(ToQString(tree.Text(tree.Selected())), Text("乙"));
    // In the view's model the root item is the single top row and the nodes are its children,
    // hence index(0, 0) and rows under it.
    const QModelIndex root = program.View()->model()->index(0, 0);
    QCOMPARE(program.View()->model()->index(1, 0, root).data().toString(), Text("乙"));
    QCOMPARE(program.View()->currentIndex().data().toString(), Text("乙"));

    // A drop onto the folder makes the node its last child; the collapsed folder opens to show it.
    QAbstractItemModel* model = program.View()->model();
    program.View()->collapse(model->index(0, 0, root));
    const QModelIndex folderIndex = model->index(0, 0, root);
    // Row 2 under the root is 甲 at this point.
    std::unique_ptr<QMimeData> dragged(model->mimeData({model->index(2, 0, root)}));
    QVERIFY(dragged != nullptr);
    // Row -1 with the folder as parent is a drop onto the folder item itself rather than between
    // rows.
    QVERIFY(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, 0, folderIndex));
    QVERIFY(model->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, folderIndex));
    QCOMPARE(rootChildren(), QStringList({Text("文件夹"), Text("乙")}));
    // The folder now holds 子节点 and then 甲, its new last child.
    QCOMPARE(model->rowCount(folderIndex), 2);
    QCOMPARE(model->index(1, 0, folderIndex).data().toString(), Text("甲"));
    QVERIFY(program.View()->isExpanded(folderIndex));
    QCOMPARE(program.View()->currentIndex().data().toString(), Text("乙"));

    // The folder cannot go into its own child, nor onto a node that is no folder.
    std::unique_ptr<QMimeData> folderDragged(model->mimeData({folderIndex}));
    // Two refusals: the folder onto its own child 子节点, and the folder onto 乙 at root row 1, a code
    // node.
    QVERIFY(!model->canDropMimeData(folderDragged.get(), Qt::MoveAction, -1, 0, model->index(0, 0, folderIndex)));
    QVERIFY(!model->canDropMimeData(folderDragged.get(), Qt::MoveAction, -1, 0, model->index(1, 0, root)));
    // The root item is never dragged.
    QVERIFY(!(model->flags(root) & Qt::ItemIsDragEnabled));

    // What the next start shows: the tree as it was left, the moved node selected.
    const int selected = tree.Selected();
    // The first window is closed and destroyed before the second start, so the second Program
    // reads the files the first shut down with.
    program.window->close();
    program.window.reset();
    Program again(dir);
    QCOMPARE(again.Tree().Selected(), selected);
    QCOMPARE(ToQString(again.Tree().Text(again.Tree().ChildAt(again.Tree().ChildAt(0, 0), 1))), Text("甲"));
}

void CommandRoutingTest::fileMenuHasTheDesignedItems() {
    TempDir dir;
    Program program(dir);
    QMenu* file = program.window->Menus().FileMenu();
    // The titles and entries keep their "&" accelerator marks and the spacing before the key hint,
    // so the comparisons match the text exactly as built.
    QCOMPARE(file->title(), Text("&W.文件"));
    const QStringList expected = {
        Text("&1.新建父夹       1 键"),
        Text("&2.新建代码       2 键"),
        Text("&3.新建命令       3 键"),
        Text("&4.新建接口       4 键"),
        Text("&5.新建类模       5 键"),
        Text("&6.新建方法       6 键"),
        Text("&7.新建常量       7 键"),
        Text("&8.新建类型       8 键"),
        "-",
        Text("&Z.转为"),
        "-",
        Text("&C.复制代码       Ctrl + C"),
        Text("&V.粘贴代码       Ctrl + V"),
        Text("&X.粘贴并新建为"),
        Text("&F.批量粘贴"),
        "-",
        Text("&D.删除节点       Del"),
        Text("&Z.转到节点"),
        Text("&Y.移动节点"),
        "-",
        Text("&B.备注...        Ctrl + B"),
        Text("&Q.添加到剪辑区   Ctrl + T"),
        Text("&D.保持前端"),
        Text("&Z.组件显示"),
        "-",
        Text("&F.查找...        Ctrl + F"),
        Text("&P.查找下一个     F3"),
        "-",
        Text("&Q.扩展"),
        "-",
        Text("&G.关于           F1"),
        "-",
        Text("&T.退出程序       Alt + F4"),
    };
    QCOMPARE(VisibleEntries(file), expected);
    QMenu* move = program.window->Menus().SubmenuOf(Submenu::MoveNode);
    QCOMPARE(VisibleEntries(move), QStringList({Text("&Z.左移   Shift + ←"), Text("&Y.右移   Shift + →"),
                                                Text("&S.上移   Shift + ↑"), Text("&X.下移   Shift + ↓")}));

    QCOMPARE(VisibleEntries(program.window->Menus().SubmenuOf(Submenu::GoToNode)),
             QStringList({Text("&0.上级节点     Ctrl + Enter"), "-", Text("&1.本层上节点   Ctrl + ↑"),
                          Text("&2.本层下节点   Ctrl + ↓"), "-", Text("&3.首节点       Alt + ↑"),
                          Text("&4.尾节点       Alt + ↓"), "-", Text("&5.上节点       ↑"), Text("&6.下节点       ↓")}));
    QCOMPARE(VisibleEntries(program.window->Menus().SubmenuOf(Submenu::Database)),
             QStringList({Text("&Z.自动恢复备份"), Text("&G.关于自动恢复"), "-", Text("&H.历史备份..."), "-",
                          Text("&S.手动备份\\恢复..."), "-", Text("&D.打开运行目录")}));
    // The key names are hints: no item has an accelerator.
    for (const CommandEntry& entry : Commands()) QVERIFY(program.ActionOf(entry.command)->shortcut().isEmpty());

    // Icons where the menu has them, none in "&Z.转到节点" and none shown in "&J.剪辑".
    QVERIFY(!program.ActionOf(Command::ConvertNode6)->icon().isNull());
    QVERIFY(program.ActionOf(Command::GoToParentNode)->icon().isNull());
    QMenu* clip = program.window->Menus().ClipMenu();
    QCOMPARE(clip->title(), Text("&J.剪辑"));
    QCOMPARE(VisibleEntries(clip),
             QStringList({Text("复制代码      0 或 C"), "-", Text("移除列表      Del"), Text("清空列表      Enter"),
                          "-", Text("选定全部      1"), Text("去选全部      2"), Text("反选全部      3")}));
    // Separators are skipped, as they carry no icon.
    for (const QAction* action : clip->actions()) QVERIFY(action->isSeparator() || !action->isIconVisibleInMenu());
}

void CommandRoutingTest::toolbarButtonsByIndex() {
    TempDir dir;
    Program program(dir);
    // tip is the expected tooltip, and arrow says whether the button has a drop-down part
    // (MenuButtonPopup).
    const struct {
        int index;
        const char* tip;
        bool arrow;
    } shown[] = {
        {0, "新建父夹", false},
        {7, "新建类型", false},
        {9, "转换类型(默认为父夹)", true},
        {11, "复制代码", false},
        {13, "粘贴代码并新建为(默认自动)", true},
        {14, "批量粘贴子程序(默认)、DLL命令、数据类型", true},
        {16, "删除节点", false},
        {17, "转到节点(默认向上一级)", true},
        {19, "左移节点", false},
        {20, "右移节点", false},
        {21, "上移节点", false},
        {22, "下移节点", false},
        {26, "保持前端", false},
        {32, "退出程序", false},
    };
    for (const auto& c : shown) {
        // The designed window is narrower than the toolbar: the last buttons may sit behind its extension arrow.
        QToolButton* button = program.ToolButton(c.index);
        // The tip doubles as the failure message, naming the button that is missing or hidden.
        QVERIFY2(button != nullptr && program.window->Menus().ToolbarButton(c.index)->isVisible(), c.tip);
        QCOMPARE(button->toolTip(), Text(c.tip));
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->popupMode() == QToolButton::MenuButtonPopup, c.arrow);
    }
    // Indexes 8, 10, 15, 23, 27 and 30 are separators, so indexes into the toolbar count
    // separators too.
    for (int index : {8, 10, 15, 23, 27, 30}) QVERIFY(program.window->Menus().ToolbarButton(index)->isSeparator());
    // Action 18 is hidden; its widget, if the toolbar made one, must not show either.
    QVERIFY(!program.window->Menus().ToolbarButton(18)->isVisible());
    QWidget* hidden = program.window->Toolbar()->widgetForAction(program.window->Menus().ToolbarButton(18));
    QVERIFY(hidden == nullptr || !hidden->isVisible());
    // No action at index 33, so the indexes end at 32, the exit button.
    QVERIFY(program.window->Menus().ToolbarButton(33) == nullptr);
}

void CommandRoutingTest::dropDownArrowOpensItsSubmenuAndTheButtonRunsTheDefault() {
    TempDir dir;
    Program program(dir);
    // BatchPasteDataTypes is recorded too, so a wrong default would show up in ran.
    program.Record(Command::BatchPasteSubroutines);
    program.Record(Command::BatchPasteDataTypes);
    QToolButton* button = program.ToolButton(14);
    QStringList items;
    // A click 3 px from the right edge lands on the arrow part of the split button, which opens
    // the submenu in its own loop, hence WithPopup.
    WithPopup([&] { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2)); },
              [&](QMenu* popup) {
                  QVERIFY(popup != nullptr);
                  QCOMPARE(popup, program.window->Menus().SubmenuOf(Submenu::BatchPaste));
                  items = VisibleEntries(popup);
              });
    QCOMPARE(items, QStringList({Text("子程序"), Text("DLL命令"), Text("数据类型")}));
    // Opening the submenu runs nothing.
    QVERIFY(program.ran.empty());

    // A click 4 px from the left lands on the button part, which runs the default, subroutines,
    // only.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    QCOMPARE(program.ran, std::vector<Command>{Command::BatchPasteSubroutines});
}

void CommandRoutingTest::keepOnTopShowsButton26PressedAndTheCheckMark() {
    TempDir dir;
    {
        Program program(dir);
        QToolButton* button = program.ToolButton(26);
        QVERIFY(!button->isChecked());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(program.ActionOf(Command::ToggleKeepOnTop)->isChecked());
        QVERIFY(program.window->KeptOnTop());
    }
    Program again(dir);
    QVERIFY(again.window->KeptOnTop());
    QVERIFY(again.ToolButton(26)->isChecked());
    // The menu item and button 26 share one checked state, so turning it off from the menu
    // releases the button.
    again.ActionOf(Command::ToggleKeepOnTop)->trigger();  // the menu item
    QVERIFY(!again.ToolButton(26)->isChecked());
    QVERIFY(!again.window->KeptOnTop());
}

void CommandRoutingTest::barsFollowTheirCheckMarks() {
    TempDir dir;
    Program program(dir);
    QAction* toolbar = program.ActionOf(Command::ToggleToolbar);
    QAction* statusBar = program.ActionOf(Command::ToggleStatusBar);
    // Both bars start shown and checked. Each trigger flips the check mark, and the bar follows
    // it, as the toggle back at the end shows.
    QVERIFY(toolbar->isChecked() && statusBar->isChecked());
    toolbar->trigger();
    QVERIFY(!toolbar->isChecked());
    QVERIFY(!program.window->Toolbar()->isVisible());
    statusBar->trigger();
    QVERIFY(!statusBar->isChecked());
    QVERIFY(!program.window->statusBar()->isVisible());
    toolbar->trigger();
    QVERIFY(toolbar->isChecked());
    QVERIFY(program.window->Toolbar()->isVisible());
}

void CommandRoutingTest::rightClickSelectsTheNodeAndOpensTheFileMenu() {
    TempDir dir;
    Program program(dir);
    program.AddNode(0, "甲", KindCode);
    const int b = program.AddNode(0, "乙", KindCommand);
    // The root is selected first, so the right press has to move the selection to 乙.
    program.Tree().Select(0);
    program.View()->expandAll();
    const QRect row = program.View()->visualRect(program.window->TreeModel()->ModelIndex(b));
    QWidget* viewport = program.View()->viewport();

    // The press alone selects the node; the menu opens only on release.
    QTest::mousePress(viewport, Qt::RightButton, {}, row.center());
    QCOMPARE(program.Tree().Selected(), b);
    QMenu* file = program.window->Menus().FileMenu();
    QVERIFY(!file->isVisible());
    QTest::mouseRelease(viewport, Qt::RightButton, {}, row.center());
    // Retried because the popup appears through the event loop, not within the release call.
    QTRY_VERIFY(file->isVisible());
    file->close();
}

void CommandRoutingTest::doubleClickAndClipAreaMouse() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "甲", KindCode);
    program.View()->expandAll();
    const QRect row = program.View()->visualRect(program.window->TreeModel()->ModelIndex(a));
    // A real double click is a click, then the double click: the first selects the node.
    QTest::mouseClick(program.View()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(program.View()->viewport(), Qt::LeftButton, {}, row.center());
    // The clip list is found by its object name.
    auto* clipList = program.window->findChild<QListWidget*>(Text("列表框"));
    // The double click added 甲's name to the clip list without asking anything.
    QCOMPARE(clipList->count(), 1);
    QCOMPARE(clipList->item(0)->text(), Text("甲"));
    QVERIFY(program.prompts.asked.empty());

    // The clip tab is made current so the list is shown and can take the right click.
    program.window->Tabs()->setCurrentWidget(clipList);
    QTest::mouseClick(clipList->viewport(), Qt::RightButton, {}, QPoint(10, 10));
    QTRY_VERIFY(program.window->Menus().ClipMenu()->isVisible());
    program.window->Menus().ClipMenu()->close();
}

void CommandRoutingTest::aboutFromKeyToolbarAndMenu() {
    TempDir dir;
    Program program(dir);
    program.View()->setFocus();
    // F1, toolbar button 31 and the menu item each show the about text with an Ok button, three
    // boxes in all.
    QTest::keyClick(program.View(), Qt::Key_F1);
    QTest::mouseClick(program.ToolButton(31), Qt::LeftButton);
    program.ActionOf(Command::ShowAbout)->trigger();
    QCOMPARE(program.prompts.Texts(), std::vector<std::string>(3, texts::AboutText()));
    QCOMPARE(Buttons(program.prompts), std::vector<MessageButtons>(3, MessageButtons::Ok));
}

// The buttons each set shows, left to right as Qt orders them here, and what pressing the first one answers.
void CommandRoutingTest::messageBoxesLabelTheirButtonsInChinese() {
    // firstAnswers is the answer when the button with the lowest standard-button value is clicked;
    // escapeAnswers is the answer on Escape.
    const struct {
        MessageButtons buttons;
        QStringList labels;
        MessageAnswer firstAnswers;
        MessageAnswer escapeAnswers;
    } cases[] = {
        {MessageButtons::Ok, {Text("确定")}, MessageAnswer::Ok, MessageAnswer::Ok},
        {MessageButtons::OkCancel, {Text("确定"), Text("取消")}, MessageAnswer::Ok, MessageAnswer::Cancel},
        {MessageButtons::YesNo, {Text("是(&Y)"), Text("否(&N)")}, MessageAnswer::Yes, MessageAnswer::No},
        {MessageButtons::YesNoCancel,
         {Text("是(&Y)"), Text("否(&N)"), Text("取消")},
         MessageAnswer::Yes,
         MessageAnswer::Cancel},
    };
    QWidget parent;
    MessageBoxPrompts prompts(&parent);
    for (const auto& c : cases) {
        for (bool escape : {false, true}) {
            QStringList labels;
            // ShowMessage blocks in the box's modal loop, so the check is queued to run inside it.
            QTimer::singleShot(100, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                QVERIFY(box != nullptr);
                QList<QAbstractButton*> buttons = box->buttons();
                // Sorting by the QMessageBox::StandardButton value gives a fixed order, whatever
                // layout the platform uses. With Qt's values, Ok comes before Cancel and Yes
                // before No before Cancel.
                std::sort(buttons.begin(), buttons.end(), [box](QAbstractButton* a, QAbstractButton* b) {
                    return box->standardButton(a) < box->standardButton(b);
                });
                for (QAbstractButton* button : buttons) labels << button->text();
                if (escape)
                    QTest::keyClick(box, Qt::Key_Escape);
                else
                    buttons.front()->click();
            });
            // Returns after the queued click or Escape has closed the box.
            const MessageAnswer answer = prompts.ShowMessage("?", c.buttons, MessageIcon::Question);
            QCOMPARE(answer, escape ? c.escapeAnswers : c.firstAnswers);
            QCOMPARE(labels, c.labels);
        }
    }
}

// Button 32 and "&T.退出程序" close the window with the whole shutdown: the next start shows the tree as it was.
void CommandRoutingTest::exitFromToolbarAndMenuShutsDown() {
    // Both exit paths run, each on a fresh directory, so one cannot leave files for the other.
    for (bool fromMenu : {false, true}) {
        TempDir dir;
        Program program(dir);
        const int node = program.AddNode(0, "甲", KindCode);
        program.Tree().Select(node);
        // Set up before the exit so that a signal emitted during the call is counted.
        QSignalSpy finished(program.window.get(), &MainWindow::ShutDownFinished);
        if (fromMenu)
            program.ActionOf(Command::ExitProgram)->trigger();
        else
            QTest::mouseClick(program.ToolButton(32), Qt::LeftButton);
        // Waits for exactly one emission, as the shutdown may finish after the click returns.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(program.window->Shell().IsShutDown());
        QVERIFY(!program.window->isVisible());
        // After the full shutdown, neither of these two files is left in the run directory.
        QVERIFY(!QFile::exists(QFile::decodeName(dir.File("$ide.Html").c_str())));
        QVERIFY(!QFile::exists(QFile::decodeName(dir.File("Quelmora.edb.lock").c_str())));
        // Destroyed before the next start, which must find the files this run saved.
        program.window.reset();
        Program again(dir);
        // 2 items: the root and 甲, still selected as it was.
        QCOMPARE(again.Tree().ItemCount(), 2);
        QCOMPARE(again.Tree().Selected(), node);
    }
}

// QTEST_MAIN creates the QApplication the widgets need and runs the private slots.
QTEST_MAIN(CommandRoutingTest)
#include "CommandRoutingTest.moc"
