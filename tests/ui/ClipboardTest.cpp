// Widget tests of the clipboard commands and the clip area in the real window, offscreen, with the system
// clipboard, each on a fresh temporary run directory.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "clip/ClipArea.h"
#include "clip/ClipAreaCommands.h"
#include "interaction/SettingsKeys.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "ui/ActionTable.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/MainWindow.h"
#include "ui/Menus.h"
#include "ui/PageBrowser.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::ScriptedPrompts;
using quelmora::testing::TempDir;

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class Program {
public:
    explicit Program(const TempDir& dir) : dir_(dir) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()),
            [this](std::string_view code) { return PageFileContent(renderer, code); }, &prompts);
        window->Start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Program() {
        if (window) window->close();
    }

    CodeTree& Tree() { return window->Shell().Tree(); }
    RecordStore& Store() { return window->Shell().Store(); }
    QTreeView* View() { return window->Tree(); }
    QListWidget* List() { return window->ClipList(); }
    int AddNode(int parent, const char* utf8Name, int kind, const char* utf8Code = "") {
        const std::string name = Utf8ToGbk(utf8Name);
        if (!Store().AppendRecord({name, parent, kind, Utf8ToGbk(utf8Code), false, {}})) return NoItem;
        return Tree().AddLastChild(parent, {name, kind, Store().CurrentRecordNumber()});
    }
    std::string StoredCode(int item) {
        Store().ReachRecord(Tree().RecordNumber(item));
        return GbkToUtf8(Store().ReadText(FieldCode));
    }
    std::string PageFile() const { return ReadFileBytes(dir_.File("$ide.Html")); }
    QString StatusMessage() { return window->Panels().PanelLabel(2)->text(); }
    void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        widget->setFocus();
        QTest::keyClick(widget, key, modifiers);
    }

    const TempDir& dir_;
    IdePageRenderer renderer;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;
};

void SetClipboard(const char* utf8) {
    QGuiApplication::clipboard()->setText(Text(utf8));
}

QString ClipboardText() {
    return QGuiApplication::clipboard()->text();
}

}  // namespace

class ClipboardTest : public QObject {
    Q_OBJECT
private slots:
    void altZeroMakesACommandNodeFromTheClipboard();
    void pasteAndCopyTheTextPane();
    void batchPasteReachesTheViewAsOneInsertion();
    void clipAreaInTheWindow();
    void clipAreaKeysAndMenu();
    void copyWithNothingSelectedKeepsTheClipboard();
    void deletedNodesAreGreyedInTheList();
    void gbkOnTheClipboard();
};

// Alt + 0 in the tree with a subroutine on the clipboard (its byte-order mark and all): a 命令 node with the
// subroutine's name, selected in the view, its code in the text pane and its page written and shown.
void ClipboardTest::altZeroMakesACommandNodeFromTheClipboard() {
    TempDir dir;
    Program program(dir);
    const int leaf = program.AddNode(0, "旧节点", KindCode);
    program.Tree().Select(leaf);
    SetClipboard("\xEF\xBB\xBF.版本 2\r\n\r\n.子程序 取最大值, 整数型, 公开\r\n.参数 甲, 整数型\r\n返回 (甲)\r\n");
    program.Key(program.View(), Qt::Key_0, Qt::AltModifier);

    const int node = program.Tree().Selected();
    QCOMPARE(node, leaf + 1);
    QCOMPARE(program.Tree().Kind(node), int(KindCommand));
    QCOMPARE(GbkToUtf8(program.Tree().Text(node)), std::string("取最大值"));
    QCOMPARE(program.View()->currentIndex(), program.window->TreeModel()->ModelIndex(node));
    QCOMPARE(program.View()->currentIndex().data().toString(), Text("取最大值"));
    QCOMPARE(program.window->TextPaneWidget()->Text(),
             Utf8ToGbk(".版本 2\r\n\r\n.子程序 取最大值, 整数型, 公开\r\n.参数 甲, 整数型\r\n返回 (甲)\r\n"));
    QCOMPARE(program.window->Panels().PanelLabel(0)->text(), Text("取最大值"));
    program.window->Shell().WaitForPageFile();  // the page is written apart from the window
    const std::string page = program.PageFile();
    QVERIFY(page.find(Utf8ToGbk("取最大值")) != std::string::npos);
    QVERIFY(page.find(Utf8ToGbk("甲")) != std::string::npos);

    PageBrowser* browser = program.window->PagePaneWidget();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(dir.File("$ide.Html").c_str()));
    bool pageLoaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, browser,
                     [&](bool ok) { pageLoaded = pageLoaded || (ok && browser->url() == target); });
    program.window->Tabs()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(pageLoaded, 20000);

    // Text without a declaration: the format message, no node.
    SetClipboard("调试输出 (1)");
    const int items = program.Tree().ItemCount();
    program.Key(program.View(), Qt::Key_3, Qt::AltModifier);
    QCOMPARE(program.Tree().ItemCount(), items);
    QCOMPARE(program.StatusMessage(), Text("剪辑板格式不正确，粘贴不成立！"));
}

// Ctrl + V in the tree puts the clipboard into the pane as the user's edit, which the node takes when the
// selection moves on; the menu item "&C.复制代码" copies the pane.
void ClipboardTest::pasteAndCopyTheTextPane() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "甲", KindCode, "旧代码");
    const int b = program.AddNode(0, "乙", KindCode, "乙的代码");
    program.Tree().Select(a);
    // A character GBK cannot hold would be stored as "?": the paste is refused and the message names it.
    SetClipboard("新代码\r\n第二行 😀");
    program.Key(program.View(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(program.window->TextPaneWidget()->toPlainText(), Text("旧代码"));
    QCOMPARE(program.StatusMessage(), Text("剪辑板第 2 行有 GBK 不能表示的字符 U+1F600，粘贴不成立！"));
    const int items = program.Tree().ItemCount();
    program.Key(program.View(), Qt::Key_0, Qt::AltModifier);
    QCOMPARE(program.Tree().ItemCount(), items);
    QCOMPARE(program.Tree().Selected(), a);
    // The pane's own paste, with the focus in it, refuses it the same way.
    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    program.Key(pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pane->toPlainText(), Text("旧代码"));
    QVERIFY(!pane->IsEdited());
    QCOMPARE(program.StatusMessage(), Text("剪辑板第 2 行有 GBK 不能表示的字符 U+1F600，粘贴不成立！"));
    SetClipboard("又");
    program.Key(pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pane->toPlainText(), Text("旧代码又"));

    SetClipboard("新代码\r\n第二行 €");
    program.Key(program.View(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(pane->toPlainText(), Text("新代码\n第二行 €"));
    program.Tree().Select(b);
    QCOMPARE(program.StoredCode(a), std::string("新代码\r\n第二行 €"));
    program.window->Actions().Action(Command::CopyCode)->trigger();
    QCOMPARE(ClipboardText(), Text("乙的代码"));
}

// A batch of 300 subroutines under a collapsed folder: one insertion into the view, the folder open, the
// selection where it was.
void ClipboardTest::batchPasteReachesTheViewAsOneInsertion() {
    TempDir dir;
    Program program(dir);
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    const int inside = program.AddNode(folder, "里面", KindCode);
    program.Tree().Select(inside);
    QString text = Text(".版本 2\r\n\r\n.程序集 程序集1\r\n\r\n");
    for (int i = 0; i < 300; ++i) text += Text(".子程序 子程序%1\r\n返回 (%1)\r\n\r\n").arg(i);
    QGuiApplication::clipboard()->setText(text);
    QSignalSpy inserted(program.window->TreeModel(), &QAbstractItemModel::rowsInserted);
    program.window->Menus().ToolbarButton(14)->trigger();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(program.Tree().ChildCount(folder), 301);
    QVERIFY(program.View()->isExpanded(program.window->TreeModel()->ModelIndex(folder)));
    QCOMPARE(program.Tree().Selected(), inside);
    QCOMPARE(GbkToUtf8(program.Tree().Text(inside + 300)), std::string("子程序299"));
    // The model's rows are the tree's items, each where the tree has it.
    CodeTreeModel* model = program.window->TreeModel();
    const QModelIndex folderIndex = model->ModelIndex(folder);
    QCOMPARE(model->rowCount(folderIndex), 301);
    for (int row : {0, 1, 150, 300}) {
        const QModelIndex index = model->index(row, 0, folderIndex);
        QCOMPARE(model->ItemIndex(index), inside + row);
        QCOMPARE(index.data().toString(), row == 0 ? Text("里面") : Text("子程序%1").arg(row - 1));
    }
    QCOMPARE(program.StatusMessage(), Text("批量添加子程序完毕。"));
}

// Ctrl + T on a folder asks; Yes fills the list with its subtree and brings the tab "剪辑区" into view without
// writing the tab to the settings; copying sets the system clipboard.
void ClipboardTest::clipAreaInTheWindow() {
    TempDir dir;
    Program program(dir);
    const int folder = program.AddNode(0, "文件夹", KindFolder);
    program.AddNode(folder, "甲", KindCode, "甲的代码");
    program.AddNode(folder, "乙", KindCode, "乙的代码");
    program.window->Tabs()->setCurrentIndex(0);
    program.Tree().Select(folder);
    program.prompts.answers = {MessageAnswer::Yes};
    program.Key(program.View(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(program.List()->count(), 2);
    QCOMPARE(program.List()->item(1)->text(), Text("乙"));
    QCOMPARE(program.window->Tabs()->currentWidget(), static_cast<QWidget*>(program.List()));
    QCOMPARE(settings::CurrentTab.Read(program.window->Shell().Settings()), 0);

    program.List()->item(1)->setSelected(true);
    QCOMPARE(program.window->Clips().SelectedEntries(), std::vector<int>{1});
    program.Key(program.View(), Qt::Key_C, Qt::ControlModifier);  // the tree's Ctrl + C copies the clip area
    QCOMPARE(ClipboardText(), Text("乙的代码"));
    QCOMPARE(program.StatusMessage(), Text("已复制。"));
    SetClipboard("别的");
    QTest::mouseClick(qobject_cast<QToolButton*>(
                          program.window->Toolbar()->widgetForAction(program.window->Menus().ToolbarButton(11))),
                      Qt::LeftButton);
    QCOMPARE(ClipboardText(), Text("乙的代码"));
}

// The list's own keys, only without modifiers and only the main row's digits, and its popup menu's items.
void ClipboardTest::clipAreaKeysAndMenu() {
    TempDir dir;
    Program program(dir);
    for (const char* name : {"甲", "乙", "丙"}) {
        const int node = program.AddNode(0, name, KindCode, name);
        program.Tree().Select(node);
        program.window->ClipCommands().AddToClipArea();
    }
    QListWidget* list = program.List();
    auto selectedRows = [&] {
        std::vector<int> rows;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected()) rows.push_back(i);
        return rows;
    };
    program.Key(list, Qt::Key_1);
    QCOMPARE(selectedRows(), (std::vector<int>{0, 1, 2}));
    program.Key(list, Qt::Key_2);
    QCOMPARE(selectedRows(), std::vector<int>{});
    list->item(1)->setSelected(true);
    program.Key(list, Qt::Key_3);
    QCOMPARE(selectedRows(), (std::vector<int>{0, 2}));
    program.Key(list, Qt::Key_1, Qt::KeypadModifier);  // not the main row
    QCOMPARE(selectedRows(), (std::vector<int>{0, 2}));

    SetClipboard("原来的");
    program.Key(list, Qt::Key_C, Qt::ControlModifier);  // neither the copy command nor the list's own copy
    program.Key(list, Qt::Key_0, Qt::ShiftModifier);
    QCOMPARE(ClipboardText(), Text("原来的"));
    program.Key(list, Qt::Key_0);
    QCOMPARE(ClipboardText(), Text("甲\r\n\r\n丙"));
    SetClipboard("原来的");
    program.Key(list, Qt::Key_C);
    QCOMPARE(ClipboardText(), Text("甲\r\n\r\n丙"));

    program.Key(list, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(list->count(), 3);
    program.Key(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), Text("乙"));

    // The menu "&J.剪辑": select all, then clear, answering Cancel and then OK.
    QMenu* menu = program.window->Menus().ClipMenu();
    QList<QAction*> items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action;
    QCOMPARE(items.size(), 6);
    items[3]->trigger();  // 选定全部
    QCOMPARE(selectedRows(), std::vector<int>{0});
    program.Key(list, Qt::Key_Return);  // Cancel
    QCOMPARE(list->count(), 1);
    program.prompts.answers = {MessageAnswer::Ok};
    items[2]->trigger();  // 清空列表
    QCOMPARE(list->count(), 0);
    QCOMPARE(program.prompts.asked.size(), std::size_t(2));
    QCOMPARE(program.Store().RecordCount(), 3);
}

// Ctrl + C in the tree and toolbar button 11 with no clip area entry selected: what the user had copied stays,
// and the status says that nothing was copied.
void ClipboardTest::copyWithNothingSelectedKeepsTheClipboard() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, "甲", KindCode, "甲的代码");
    program.Tree().Select(node);
    program.window->ClipCommands().AddToClipArea();
    QToolButton* button = qobject_cast<QToolButton*>(
        program.window->Toolbar()->widgetForAction(program.window->Menus().ToolbarButton(11)));
    for (bool toolbar : {false, true}) {
        SetClipboard("用户复制的");
        program.window->Panels().PanelLabel(2)->clear();
        if (toolbar) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            program.Key(program.View(), Qt::Key_C, Qt::ControlModifier);
        }
        QCOMPARE(ClipboardText(), Text("用户复制的"));
        QCOMPARE(program.StatusMessage(), Text("剪辑区中没有选中的条目，没有复制。"));
    }
}

// The entry of a deleted node is greyed and stays selectable; the undo of the deletion shows it as before.
void ClipboardTest::deletedNodesAreGreyedInTheList() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "甲", KindCode, "甲的代码");
    const int b = program.AddNode(0, "乙", KindCode, "乙的代码");
    for (int node : {a, b}) {
        program.Tree().Select(node);
        program.window->ClipCommands().AddToClipArea();
    }
    QListWidget* list = program.List();
    const QColor normal = list->item(0)->foreground().color();
    const QColor grey = list->palette().color(QPalette::Disabled, QPalette::Text);
    QVERIFY(normal != grey);
    program.Tree().Select(a);
    program.window->Actions().Action(Command::DeleteNode)->trigger();
    QCOMPARE(program.Tree().ItemCount(), 2);
    QVERIFY(list->item(0)->data(Qt::ForegroundRole).isValid());
    QCOMPARE(list->item(0)->foreground().color(), grey);
    QVERIFY(!list->item(1)->data(Qt::ForegroundRole).isValid());
    QVERIFY(list->item(0)->flags() & Qt::ItemIsSelectable);
    list->selectAll();
    program.Key(program.View(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardText(), Text("乙的代码"));

    program.window->Actions().Action(Command::UndoDeletion)->trigger();
    QCOMPARE(program.Tree().ItemCount(), 3);
    QVERIFY(!list->item(0)->data(Qt::ForegroundRole).isValid());
    program.Key(program.View(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(ClipboardText(), Text("甲的代码\r\n\r\n乙的代码"));
}

// GBK bytes offered as "text/plain;charset=GBK" paste as the text they are, into the tree and into the pane; the
// same bytes offered as UTF-8 are refused as no Unicode text.
void ClipboardTest::gbkOnTheClipboard() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "甲", KindCode, "旧代码");
    program.Tree().Select(a);
    auto offer = [](const char* mimeType, const char* utf8) {
        auto* data = new QMimeData;
        data->setData(Text(mimeType), QByteArray::fromStdString(Utf8ToGbk(utf8)));
        QGuiApplication::clipboard()->setMimeData(data);
    };
    offer("text/plain;charset=GBK", ".子程序 你好\r\n返回 (1)\r\n");
    program.Key(program.View(), Qt::Key_V, Qt::ControlModifier);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    QCOMPARE(pane->toPlainText(), Text(".子程序 你好\n返回 (1)\n"));
    program.Key(program.View(), Qt::Key_0, Qt::AltModifier);
    QCOMPARE(GbkToUtf8(program.Tree().Text(program.Tree().Selected())), std::string("你好"));

    offer("text/plain", "不是 UTF-8");
    const int items = program.Tree().ItemCount();
    program.Key(program.View(), Qt::Key_0, Qt::AltModifier);
    QCOMPARE(program.Tree().ItemCount(), items);
    QCOMPARE(program.StatusMessage(), Text("剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！"));
    program.window->Panels().PanelLabel(2)->clear();
    pane->moveCursor(QTextCursor::End);
    program.Key(pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(program.StatusMessage(), Text("剪辑板中的文本不是有效的 Unicode 文本，粘贴不成立！"));
    QVERIFY(!pane->IsEdited());

    offer("text/plain;charset=gb2312", "又");
    program.Key(pane, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(pane->toPlainText().endsWith(Text("又")));
}

QTEST_MAIN(ClipboardTest)
#include "ClipboardTest.moc"
