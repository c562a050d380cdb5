// The find window "查找" offscreen: its controls and the find options, the search it runs, and its messages.
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "WindowTestSupport.h"
#include "app/FindCommands.h"
#include "interaction/SettingsKeys.h"
#include "search/FindAll.h"
#include "search/SearchTexts.h"
#include "support/StoredNodes.h"
#include "ui/CodeTreeModel.h"
#include "ui/FindWindow.h"
#include "ui/FoundList.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Looks a descendant up by object name, taking the name as UTF-8 so the Chinese object names in
// these tests match; findChild gives null when no child of that type bears the name, and callers
// check for that where it matters.
template <typename Widget>
Widget* Control(QWidget* window, const char* name) {
    return window->findChild<Widget*>(QString::fromUtf8(name));
}

// Goes through the command router as a menu or key would, then takes the window from the main
// window's find-window holder; once the window has closed, that holder gives null, and later tests
// rely on this.
FindWindow* OpenFindWindow(Program& program) {
    program.window->Router().Run(Command::OpenFind);
    return program.window->FindWindows().Window();
}

// The tree the searches walk:  0 root, 1 工具 (folder), 2 Hello, 3 数据 (folder), 4 HelloWorld, 5 ab.
void AddNodes(Program& program) {
    // Each AddNode returns the new node's index, which becomes the parent of the next children;
    // status texts and list rows show a node's item number as its index plus one, so Hello at
    // index 2 is reported as item 3.
    const int tools = program.AddNode(0, Gbk("工具"), KindFolder, "folder code");
    program.AddNode(tools, "Hello", KindCode, "abcDEF");
    const int data = program.AddNode(0, Gbk("数据"), KindFolder);
    program.AddNode(data, "HelloWorld", KindCode, Gbk("窗口"));
    program.AddNode(0, "ab", KindCode, "xzy");
}

// The fallback "<absent>" lets a test tell a key that was never written from one that was written
// empty.
std::string Setting(const TempDir& dir, const SettingKey& where) {
    return where.ReadText(SettingsFile(dir / "Quelmora.ini"), "<absent>");
}

}  // namespace

// QTEST_MAIN runs each private slot as one test case; a slot ending in _data supplies the rows its
// partner runs once for.
class FindWindowTest : public QObject {
    Q_OBJECT
private slots:
    void controlsAreAtTheirPlaces();
    void controlsShowTheOptionsAndWriteThemBackWhenClosed_data();
    void controlsShowTheOptionsAndWriteThemBackWhenClosed();
    void theFindButtonWalksFromHitToHitDownTheTree();
    void noHitSaysSoAndSelectsTheRoot();
    void aBadPatternIsAWarningAndTheSelectionStays();
    void findNextWithoutTextOpensTheWindowModally();
    void openFindBringsTheOpenWindowForward();
    void theLinkShowsTheNoteOnTheSearchPosition();
    void anOpenWindowWritesItsSettingsWhenTheProgramCloses();
    void findAllListsEveryHitAndSelectsARowsNode();
    void findAllStopsWithAPartialListAndTheWindowGoesOn();
    void findAllSaysWhyItFoundNothing();
    void escapeOrTheFindButtonStopsALongFindNext();
    void findAllRowsComeBackWhenADeletionIsUndone();
};

void FindWindowTest::controlsAreAtTheirPlaces() {
    TempDir dir;
    Program program(dir);
    FindWindow* window = OpenFindWindow(program);
    QVERIFY(window != nullptr);
    // The window opens at a fixed client size, is not modal, and is owned by the main window.
    QCOMPARE(window->windowTitle(), QString::fromUtf8("查找"));
    QCOMPARE(window->size(), QSize(FindWindow::ClientWidth, FindWindow::ClientHeight));
    QVERIFY(!window->isModal());
    QCOMPARE(window->parentWidget(), program.window.get());
    struct Place {
        const char* name;
        const char* caption;
        QRect rect;
    };
    // Object name, a fragment of the caption and the exact geometry of each control; captions keep
    // their accelerator markers such as (&X), so the text check includes them.
    const Place places[] = {
        {"标签1", "查找对象：", {8, 8, 60, 20}},
        {"选择框项目", "节点(&X)", {80, 8, 64, 20}},
        {"选择框代码", "代码(&D)", {184, 8, 72, 20}},
        {"标签3", "查找模式：", {8, 34, 60, 20}},
        {"单选框常规", "常规(&C)", {80, 34, 72, 20}},
        {"单选框通配符", "通配符(&T)", {184, 34, 98, 20}},
        {"单选框正则", "正则(&Z)", {281, 34, 72, 20}},
        {"标签2", "查找内容：", {8, 60, 60, 20}},
        {"编辑框内容", "", {80, 60, 176, 20}},
        {"按钮查找", "查找(&K)", {280, 58, 64, 24}},
        {"标签4", "查找选项：", {8, 88, 60, 20}},
        {"选择框区分大小写", "区分大小写(&Q)", {80, 88, 104, 20}},
        {"选择框精确匹配", "精确匹配(&P)", {184, 88, 93, 20}},
        {"标签5", "通配正则：", {8, 117, 60, 20}},
        {"选择框匹配多行", "匹配多行(&P)", {80, 117, 104, 20}},
        {"选择框全局匹配", "全局匹配(&J)", {184, 117, 93, 20}},
        {"超级链接框1", "关于查找位置", {280, 113, 80, 24}},
        {"按钮全部", "全部(&A)", {280, 86, 64, 24}},
    };
    for (const Place& p : places) {
        QWidget* control = Control<QWidget>(window, p.name);
        QVERIFY2(control != nullptr, p.name);
        QCOMPARE(control->geometry(), p.rect);
        QVERIFY2(control->isEnabled(), p.name);
        QString caption;
        // QAbstractButton covers the check boxes, radio buttons and push buttons alike, and the
        // link is a QLabel; the edit box is neither, so its caption stays empty and only its place
        // and enabled state are checked.
        if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
        if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
        QVERIFY2(caption.contains(QString::fromUtf8(p.caption)), p.name);
    }
    // As the default button, 查找(&K) is the one Enter presses inside the window.
    QVERIFY(Control<QPushButton>(window, "按钮查找")->isDefault());
}

void FindWindowTest::controlsShowTheOptionsAndWriteThemBackWhenClosed_data() {
    // target and mode are cast to SearchTarget and SearchMode in the test; flags sets all four
    // option boxes at once.
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("flags");
    QTest::newRow("names, plain, all off") << 0 << 0 << false;
    QTest::newRow("code, wildcard, all on") << 1 << 1 << true;
    QTest::newRow("both, regex, all off") << 2 << 2 << false;
}

void FindWindowTest::controlsShowTheOptionsAndWriteThemBackWhenClosed() {
    QFETCH(int, target);
    QFETCH(int, mode);
    QFETCH(bool, flags);
    TempDir dir;
    Program program(dir);
    SearchOptions& options = program.window->Find().Options();
    options.target = static_cast<SearchTarget>(target);
    options.mode = static_cast<SearchMode>(mode);
    options.text = Gbk("查找内容");
    options.caseSensitive = options.exactMatch = options.multiline = options.globalMatch = flags;
    FindWindow* window = OpenFindWindow(program);
    QVERIFY(window != nullptr);
    // The two target boxes follow from target: 0 checks only 节点, 1 checks only 代码, and 2 checks
    // both, hence the checks against target != 1 and target != 0.
    QCOMPARE(Control<QCheckBox>(window, "选择框项目")->isChecked(), target != 1);
    QCOMPARE(Control<QCheckBox>(window, "选择框代码")->isChecked(), target != 0);
    QCOMPARE(Control<QRadioButton>(window, "单选框常规")->isChecked(), mode == 0);
    QCOMPARE(Control<QRadioButton>(window, "单选框通配符")->isChecked(), mode == 1);
    QCOMPARE(Control<QRadioButton>(window, "单选框正则")->isChecked(), mode == 2);
    QCOMPARE(Control<QLineEdit>(window, "编辑框内容")->text(), QString::fromUtf8("查找内容"));
    for (const char* box : {"选择框区分大小写", "选择框精确匹配", "选择框匹配多行", "选择框全局匹配"}) {
        QCOMPARE(Control<QCheckBox>(window, box)->isChecked(), flags);
    }
    QCOMPARE(Setting(dir, settings::FindText.where), std::string("<absent>"));  // written only when the window closes

    // Every click is in the options at once.
    QTest::mouseClick(Control<QCheckBox>(window, "选择框代码"), Qt::LeftButton);
    // The click flips 代码 while 节点 stays as it was: in row 0 the code box turns on, giving
    // TargetFromBoxes(true, true); in row 2 it turns off, giving TargetFromBoxes(true, false); the
    // written setting must match this value.
    const int expectedTarget = static_cast<int>(TargetFromBoxes(target != 1, target == 0));
    QCOMPARE(static_cast<int>(options.target), expectedTarget);
    QTest::mouseClick(Control<QRadioButton>(window, "单选框正则"), Qt::LeftButton);
    QCOMPARE(options.mode, SearchMode::Regex);
    QTest::mouseClick(Control<QCheckBox>(window, "选择框匹配多行"), Qt::LeftButton);
    QCOMPARE(options.multiline, !flags);
    // setText is a change made from code, not by typing; the options still follow it at once.
    Control<QLineEdit>(window, "编辑框内容")->setText(QString::fromUtf8("新内容"));
    QCOMPARE(options.text, Gbk("新内容"));

    window->close();
    // Closing may finish later in the event loop, so QTRY_VERIFY keeps running events until the
    // holder has no window; only then are the settings read.
    QTRY_VERIFY(program.window->FindWindows().Window() == nullptr);
    // Numbers are written as decimal text and flags as GBK 真 or 假; the click flipped multiline, so
    // its written value is the opposite of flags.
    QCOMPARE(Setting(dir, settings::FindTarget.where), std::to_string(expectedTarget));
    QCOMPARE(Setting(dir, settings::FindMode.where), std::string("2"));
    QCOMPARE(Setting(dir, settings::FindText.where), Gbk("新内容"));
    QCOMPARE(Setting(dir, settings::FindCaseSensitive.where), Gbk(flags ? "真" : "假"));
    QCOMPARE(Setting(dir, settings::FindExactMatch.where), Gbk(flags ? "真" : "假"));
    QCOMPARE(Setting(dir, settings::FindMultiline.where), Gbk(flags ? "假" : "真"));
    QCOMPARE(Setting(dir, settings::FindGlobalMatch.where), Gbk(flags ? "真" : "假"));
    // In the order of the options.
    const std::string ini = ReadFileBytes(dir / "Quelmora.ini");
    std::size_t at = 0;
    for (const char* key :
         {"查找对象=", "查找模式=", "查找内容=", "区分大小写=", "精确匹配=", "匹配多行=", "全局匹配="}) {
        // Each key is looked for from the position of the previous one, so a key written before
        // the one listed ahead of it fails the check; keys are compared in GBK, as the file stores
        // them.
        const std::size_t found = ini.find(Gbk(key), at);
        QVERIFY2(found != std::string::npos, key);
        at = found;
    }
}

void FindWindowTest::theFindButtonWalksFromHitToHitDownTheTree() {
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    // Starting at the root, each click searches the names after the current node: first Hello at
    // index 2, then HelloWorld at 4, with the panel reporting item numbers 3 and 5.
    program.Tree().Select(0);
    program.window->Find().Options().text = "Hello";
    FindWindow* window = OpenFindWindow(program);
    QPushButton* find = Control<QPushButton>(window, "按钮查找");

    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(program.Tree().Selected(), 2);
    QCOMPARE(program.window->Panels().PanelText(2), Gbk("在第 3 条找到：Hello"));
    QTest::mouseClick(find, Qt::LeftButton);
    QCOMPARE(program.Tree().Selected(), 4);
    QCOMPARE(program.window->Panels().PanelText(2), Gbk("在第 5 条找到：HelloWorld"));
    // The tree view's current index follows the selection as well, not only the model.
    QVERIFY(program.window->Tree()->currentIndex() == program.window->TreeModel()->ModelIndex(4));
    QVERIFY(program.boxes.asked.empty());
    QVERIFY(window->isVisible());  // the window stays open for the next search
}

void FindWindowTest::noHitSaysSoAndSelectsTheRoot() {
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    // Node 5 is the last in the tree and nothing after it is named Hello; the search reports this
    // instead of wrapping round to nodes 2 and 4, then selects the root.
    program.Tree().Select(5);
    program.window->Find().Options().text = "Hello";
    FindWindow* window = OpenFindWindow(program);
    QTest::mouseClick(Control<QPushButton>(window, "按钮查找"), Qt::LeftButton);
    QCOMPARE(program.boxes.LastText(), searchtexts::NoHitMessage());
    QCOMPARE(program.boxes.asked.back().icon, MessageIcon::Information);
    QCOMPARE(program.Tree().Selected(), 0);
}

void FindWindowTest::aBadPatternIsAWarningAndTheSelectionStays() {
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    program.Tree().Select(1);
    // A snapshot of the stored library file, holding the five nodes from AddNodes, is taken before
    // the search so the end of the test can show the failed search wrote nothing.
    const quelmora::testing::StoredLibrary stored = quelmora::testing::ReadStoredLibrary(dir.File("Quelmora.edb"));
    QCOMPARE(stored.nodes.size(), std::size_t{5});
    FindWindow* window = OpenFindWindow(program);
    QTest::mouseClick(Control<QRadioButton>(window, "单选框正则"), Qt::LeftButton);
    // keyClicks types into the box, so the pattern reaches the options through typing; the
    // unclosed parenthesis makes it invalid as a regular expression.
    QTest::keyClicks(Control<QLineEdit>(window, "编辑框内容"), "Hel(lo");
    QTest::mouseClick(Control<QPushButton>(window, "按钮查找"), Qt::LeftButton);
    // There is exactly one box, a warning, and its text quotes the pattern and gives the reason.
    QCOMPARE(program.boxes.asked.size(), std::size_t{1});
    QCOMPARE(program.boxes.asked[0].icon, MessageIcon::Exclamation);
    const QString message = ToQString(program.boxes.asked[0].text);
    QVERIFY2(message.contains(QString::fromUtf8("“Hel(lo”不是有效的正则表达式")), qPrintable(message));
    QVERIFY2(message.contains(QString::fromUtf8("缺少对应的右括号")), qPrintable(message));
    QCOMPARE(program.Tree().Selected(), 1);
    QVERIFY(quelmora::testing::ReadStoredLibrary(dir.File("Quelmora.edb")) == stored);
}

void FindWindowTest::findNextWithoutTextOpensTheWindowModally() {
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    program.Tree().Select(2);
    bool wasFindWindow = false;
    // WithModalWindow runs the first function, hands any modal widget that appears to the second,
    // and returns whether one appeared; with no find text, FindNext opens the find window modally
    // instead of searching.
    const bool opened = WithModalWindow([&] { program.window->Router().Run(Command::FindNext); },
                                        [&](QWidget* modal) {
                                            wasFindWindow = qobject_cast<FindWindow*>(modal) != nullptr;
                                            modal->close();
                                        });
    QVERIFY(opened);
    QVERIFY(wasFindWindow);
    QCOMPARE(program.Tree().Selected(), 2);
    QVERIFY(program.boxes.asked.empty());
    // Closing the modal window leaves nothing in the holder, and the selection stays at node 2.
    QVERIFY(program.window->FindWindows().Window() == nullptr);

    // With a text, F3 searches at once.
    program.window->Find().Options().text = "Hello";
    // From node 2 the search starts after the current node, so it skips Hello itself and lands on
    // HelloWorld at 4 without opening a window.
    program.window->Router().Run(Command::FindNext);
    QCOMPARE(program.Tree().Selected(), 4);
    QVERIFY(program.window->FindWindows().Window() == nullptr);
}

void FindWindowTest::openFindBringsTheOpenWindowForward() {
    TempDir dir;
    Program program(dir);
    FindWindow* first = OpenFindWindow(program);
    // The window is minimized so that the second OpenFind has to restore it.
    first->showMinimized();
    FindWindow* second = OpenFindWindow(program);
    QCOMPARE(second, first);
    QVERIFY(!second->isMinimized());
    // There is exactly one FindWindow among the main window's children, so the command reused the
    // open window instead of making another.
    QCOMPARE(program.window->findChildren<FindWindow*>().size(), 1);
}

void FindWindowTest::theLinkShowsTheNoteOnTheSearchPosition() {
    TempDir dir;
    Program program(dir);
    FindWindow* window = OpenFindWindow(program);
    // Waits until the window is shown so the clicks land on a laid-out label.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QLabel* link = Control<QLabel>(window, "超级链接框1");
    // The click is 8 pixels in and halfway down, inside the label's text; only the left button
    // opens the note.
    QTest::mouseClick(link, Qt::RightButton, {}, QPoint(8, link->height() / 2));
    QVERIFY(program.boxes.asked.empty());
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    QCOMPARE(program.boxes.asked.size(), std::size_t{1});
    QCOMPARE(program.boxes.LastText(), searchtexts::PositionNote());
    QCOMPARE(program.boxes.asked[0].icon, MessageIcon::Information);
}

void FindWindowTest::anOpenWindowWritesItsSettingsWhenTheProgramCloses() {
    TempDir dir;
    {
        // The Program lives only in this block, so the settings file is read after it is
        // destroyed.
        Program program(dir);
        FindWindow* window = OpenFindWindow(program);
        Control<QLineEdit>(window, "编辑框内容")->setText(QStringLiteral("left open"));
        // The window is still open when the program closes, and closing the program must write
        // what the window holds.
        program.Close();
    }
    QCOMPARE(Setting(dir, settings::FindText.where), std::string("left open"));
    // A fresh Program on the same directory reads the setting back into its find options.
    Program again(dir);
    QCOMPARE(again.window->Find().Options().text, std::string("left open"));
}

namespace {

// Reads the display text of a cell, which is the default role of data().
QString Cell(QTreeView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

// Presses "全部(&A)" and waits until the list is complete.
bool FindAllToTheEnd(FindWindow* window) {
    // The spy is made before the click, so an end signalled during the click is still caught;
    // otherwise it waits up to ten seconds and returns false if the signal never comes.
    QSignalSpy ended(window, &FindWindow::FindAllEnded);
    QTest::mouseClick(Control<QPushButton>(window, "按钮全部"), Qt::LeftButton);
    return !ended.isEmpty() || ended.wait(10000);
}

void ActivateRow(QTreeView* view, int row, bool doubleClick) {
    // The row's name cell gives both the current index Enter acts on and the point the double
    // click hits.
    const QModelIndex index = view->model()->index(row, FoundListModel::NameColumn);
    view->setCurrentIndex(index);
    if (doubleClick) {
        QCoreApplication::processEvents();  // the rows laid out
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);  // a real double click comes after a click
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::keyClick(view, Qt::Key_Return);
    }
}

}  // namespace

// The whole tree is searched whatever is selected; every hit is a row, a code hit with its line and the match
// marked; a double click or Enter selects the row's node, and a node deleted since is greyed and stays put.
void FindWindowTest::findAllListsEveryHitAndSelectsARowsNode() {
    // Adds node 6, 多行, whose code has two lines; with names and code searched, "hello" matches
    // Hello and HELLO alike, so the hits are Hello (item 3), HelloWorld (item 5) and the second
    // line of 多行 (item 7); the selection at node 5 does not limit the search.
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    program.AddNode(0, Gbk("多行"), KindCode, Gbk("第一行\r\n  调用 HELLO (1)"));
    program.Tree().Select(5);
    SearchOptions& options = program.window->Find().Options();
    options.text = "hello";
    options.target = SearchTarget::NamesAndCode;
    FindWindow* window = OpenFindWindow(program);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The list stays hidden until a find all has run; once the list is shown, the window grows
    // taller than its client height.
    QVERIFY(!window->FoundView()->isVisible());

    QVERIFY(FindAllToTheEnd(window));
    QTreeView* list = window->FoundView();
    QVERIFY(list->isVisible());
    QVERIFY(window->height() > FindWindow::ClientHeight);
    QCOMPARE(list->model()->rowCount(), 3);
    QCOMPARE(Cell(list, 0, FoundListModel::ItemColumn), QStringLiteral("3"));
    QCOMPARE(Cell(list, 0, FoundListModel::NameColumn), QStringLiteral("Hello"));
    // MarkRole gives the match as a point of start and length: Hello matched at 0 for 5
    // characters.
    QCOMPARE(list->model()->index(0, FoundListModel::NameColumn).data(FoundListModel::MarkRole).toPoint(),
             QPoint(0, 5));
    QCOMPARE(Cell(list, 1, FoundListModel::ItemColumn), QStringLiteral("5"));
    QCOMPARE(Cell(list, 2, FoundListModel::ItemColumn), QStringLiteral("7"));
    QCOMPARE(Cell(list, 2, FoundListModel::LineNumberColumn), QStringLiteral("2"));
    // The line is shown without its CR LF; in "  调用 HELLO (1)" two spaces, two characters and one
    // space come before HELLO, so the mark is start 5, length 5.
    QCOMPARE(Cell(list, 2, FoundListModel::LineColumn), QString::fromUtf8("  调用 HELLO (1)"));
    QCOMPARE(list->model()->index(2, FoundListModel::LineColumn).data(FoundListModel::MarkRole).toPoint(),
             QPoint(5, 5));
    QCOMPARE(Control<QLabel>(window, "标签全部状态")->text(), QString::fromUtf8("共 3 处。"));
    QCOMPARE(Control<QPushButton>(window, "按钮全部")->text(), QString::fromUtf8("全部(&A)"));
    QCOMPARE(program.Tree().Selected(), 5);  // listing selects nothing
    QVERIFY(program.boxes.asked.empty());

    // A double click on row 1 selects HelloWorld and reports it in panel 2 the same way the find
    // button does.
    ActivateRow(list, 1, true);
    QCOMPARE(program.Tree().Selected(), 4);
    QCOMPARE(program.window->Panels().PanelText(2), Gbk("在第 5 条找到：HelloWorld"));
    QVERIFY(program.window->Tree()->currentIndex() == program.window->TreeModel()->ModelIndex(4));
    ActivateRow(list, 0, false);
    QCOMPARE(program.Tree().Selected(), 2);  // Enter did not run the find button's search as well
    QVERIFY(program.boxes.asked.empty());

    program.Tree().Remove(1);  // 工具 with Hello
    // With 工具 and Hello gone, row 0's node no longer exists and shows "-"; HelloWorld moved from
    // index 4 to 2, so row 1 now shows item 3.
    QCOMPARE(Cell(list, 0, FoundListModel::ItemColumn), QStringLiteral("-"));
    QCOMPARE(Cell(list, 1, FoundListModel::ItemColumn), QStringLiteral("3"));
    const int selected = program.Tree().Selected();
    // Activating the row of a deleted node leaves the selection where it was and says so in the
    // status line.
    ActivateRow(list, 0, true);
    QCOMPARE(program.Tree().Selected(), selected);
    QCOMPARE(Control<QLabel>(window, "标签全部状态")->text(), QString::fromUtf8("这个节点已不在树中。"));
    ActivateRow(list, 1, true);
    // Row 1 still reaches HelloWorld at its new place.
    QCOMPARE(program.Tree().Text(program.Tree().Selected()), std::string("HelloWorld"));
}

// One node a slice: stopped after the first hit, the list keeps what was found, and the window still searches.
void FindWindowTest::findAllStopsWithAPartialListAndTheWindowGoesOn() {
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    // Ten more names contain Hello, so a full list has 12 rows: these ten, Hello and HelloWorld.
    for (int i = 0; i < 10; ++i) program.AddNode(0, "Hello " + std::to_string(i), KindCode);
    program.Tree().Select(0);
    program.window->Find().Options().text = "Hello";
    FindWindow* window = OpenFindWindow(program);
    // A slice of zero means one node per turn of the event loop, so the run can be stopped between
    // hits.
    window->SetFindAllSlice(std::chrono::milliseconds(0));
    QPushButton* all = Control<QPushButton>(window, "按钮全部");
    QSignalSpy ended(window, &FindWindow::FindAllEnded);
    QTest::mouseClick(all, Qt::LeftButton);
    // While the run goes on, the 全部 button serves as a stop button.
    QCOMPARE(all->text(), QString::fromUtf8("停止(&S)"));
    QTreeView* list = window->FoundView();
    // Runs events until the first row arrives, giving up after 1000 turns.
    for (int turns = 0; list->model()->rowCount() == 0 && turns < 1000; ++turns) QCoreApplication::processEvents();
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(ended.isEmpty());

    // The second press stops the run: FindAllEnded comes once, right away, and the button gets its
    // caption back.
    QTest::mouseClick(all, Qt::LeftButton);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(window->FindAllRun()->State(), FindAllState::Stopped);
    QCOMPARE(all->text(), QString::fromUtf8("全部(&A)"));
    // After 50 ms of events the list still has its one row, so nothing kept running after the
    // stop.
    QTest::qWait(50);
    QCOMPARE(list->model()->rowCount(), 1);
    QVERIFY(Control<QLabel>(window, "标签全部状态")->text().startsWith(QString::fromUtf8("查找已停止：找到 1 处")));

    QTest::mouseClick(Control<QPushButton>(window, "按钮查找"), Qt::LeftButton);  // the search still works
    QCOMPARE(program.Tree().Selected(), 2);
    // Row 0 is Hello, the node already selected, so activating it leaves the selection at 2.
    ActivateRow(list, 0, true);
    QCOMPARE(program.Tree().Selected(), 2);
    // With the normal slice restored, the next run completes and replaces the partial list.
    window->SetFindAllSlice(std::chrono::milliseconds(FindWindow::FindAllSliceMs));
    QVERIFY(FindAllToTheEnd(window));  // and a new list is complete
    QCOMPARE(list->model()->rowCount(), 12);
    QVERIFY(program.boxes.asked.empty());

    // Closed while it runs: the find ends with the window, and the tree no longer reports to it.
    window->SetFindAllSlice(std::chrono::milliseconds(0));
    // Back at one node a slice, the run is still going after one pass of events when the window
    // closes.
    QTest::mouseClick(all, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY(window->FindAllRun()->Running());
    // The QPointer turns null once the window is deleted, and QTRY_VERIFY waits for that; the node
    // added and the one removed afterwards make the tree report changes with no window left to
    // receive them.
    QPointer<FindWindow> closing = window;
    window->close();
    QTRY_VERIFY(closing.isNull());
    program.AddNode(0, "Hello after", KindCode);
    program.Tree().Remove(1);
    QVERIFY(program.window->FindWindows().Window() == nullptr);
}

// A pattern that does not compile, or nothing found: said in the list's status line, no message box.
void FindWindowTest::findAllSaysWhyItFoundNothing() {
    // In regex mode with an unclosed parenthesis, find all reports the compile error in its status
    // line instead of a message box, and lists nothing.
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    SearchOptions& options = program.window->Find().Options();
    options.mode = SearchMode::Regex;
    options.text = "Hel(lo";
    FindWindow* window = OpenFindWindow(program);
    QVERIFY(FindAllToTheEnd(window));
    QLabel* status = Control<QLabel>(window, "标签全部状态");
    QVERIFY2(status->text().contains(QString::fromUtf8("“Hel(lo”不是有效的正则表达式")), qPrintable(status->text()));
    QCOMPARE(window->FoundView()->model()->rowCount(), 0);
    // The options are changed directly while the window stays open, and the next find all takes
    // the new text.
    options.text = "zzz";
    QVERIFY(FindAllToTheEnd(window));
    QCOMPARE(status->text(), QString::fromUtf8("共 0 处：没有发现目标。"));
    QVERIFY(program.boxes.asked.empty());
}

// A find next that runs long takes no input but what stops it: Escape, pressed in the main window, or the find
// window's button, which says "停止" meanwhile. Stopped, the selection stays, no box comes, and the status says
// where it stopped.
void FindWindowTest::escapeOrTheFindButtonStopsALongFindNext() {
    // "zzz" matches no node, so left alone the search would walk the whole tree.
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    FindCommands& find = program.window->Find();
    find.Options().text = "zzz";
    find.SetSearchPacing(std::chrono::milliseconds(0), std::chrono::milliseconds(0));  // one node a slice
    program.Tree().Select(1);
    // Pressed while the search runs: the keys wait until it lets the window's events run. Delete must not delete.
    QCoreApplication::postEvent(program.window->Tree(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, {}));
    // Posted events wait in the queue until the search lets events run; the Delete reaches the
    // tree first and must be swallowed, then the Escape stops the search.
    QCoreApplication::postEvent(program.window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
    program.window->Router().Run(Command::FindNext);
    QCOMPARE(program.window->Panels().PanelText(2), searchtexts::CancelledText(3));
    QCOMPARE(program.Tree().Selected(), 1);
    // Six items, the root and five nodes, show that the Delete removed nothing.
    QCOMPARE(program.Tree().ItemCount(), 6);
    QVERIFY(program.boxes.asked.empty());
    QVERIFY(!find.Searching());

    FindWindow* window = OpenFindWindow(program);
    QPushButton* button = Control<QPushButton>(window, "按钮查找");
    QString captionWhileSearching;
    // A zero-interval timer fires each time the search lets events run; it waits until the search
    // has begun, then stops itself, notes the button's caption and presses the button again to
    // stop the search.
    QTimer pressAgain;
    pressAgain.setInterval(0);
    QObject::connect(&pressAgain, &QTimer::timeout, [&] {
        if (!find.Searching()) return;
        pressAgain.stop();
        captionWhileSearching = button->text();
        QTest::mouseClick(button, Qt::LeftButton);
    });
    pressAgain.start();
    // This click starts the search and returns only after the search has ended, so the checks
    // below see its result.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(captionWhileSearching, QString::fromUtf8("停止(&S)"));
    QCOMPARE(button->text(), QString::fromUtf8("查找(&K)"));
    QCOMPARE(program.window->Panels().PanelText(2), searchtexts::CancelledText(3));
    QCOMPARE(program.Tree().Selected(), 1);
    QVERIFY(program.boxes.asked.empty());
    QVERIFY(window->isVisible());

    // Unhindered, the same search ends as it always did.
    find.Options().text = "ab";
    // From node 1, the search for ab runs through to node 5, item 6, with nothing stopping it.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(program.Tree().Selected(), 5);
    QCOMPARE(program.window->Panels().PanelText(2), Gbk("在第 6 条找到：ab"));
}

// A node deleted and brought back with Ctrl + Z: its row of find all names it again, with its item number, in
// the usual colour, and selects it.
void FindWindowTest::findAllRowsComeBackWhenADeletionIsUndone() {
    // With names only and lower-case "hello", the list holds Hello (item 3) and HelloWorld (item
    // 5).
    TempDir dir;
    Program program(dir);
    AddNodes(program);
    program.window->Find().Options().text = "hello";
    FindWindow* window = OpenFindWindow(program);
    QVERIFY(FindAllToTheEnd(window));
    QTreeView* list = window->FoundView();
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(Cell(list, 0, FoundListModel::ItemColumn), QStringLiteral("3"));
    QCOMPARE(Cell(list, 1, FoundListModel::ItemColumn), QStringLiteral("5"));

    program.Tree().Select(1);  // 工具 with Hello
    // DeleteNode on the folder removes it and Hello, taking the item count from 6 to 4.
    program.window->Router().Run(Command::DeleteNode);
    QCOMPARE(program.Tree().ItemCount(), 4);
    QCOMPARE(Cell(list, 0, FoundListModel::ItemColumn), QStringLiteral("-"));
    // The deleted node's row carries a foreground colour, which greys it.
    QVERIFY(list->model()->index(0, FoundListModel::NameColumn).data(Qt::ForegroundRole).isValid());
    QCOMPARE(Cell(list, 1, FoundListModel::ItemColumn), QStringLiteral("3"));

    // Ctrl+Z in the tree view undoes the deletion; the row returns to item 3 and loses its
    // foreground colour.
    QTest::keyClick(program.window->Tree(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(program.Tree().ItemCount(), 6);
    QCOMPARE(Cell(list, 0, FoundListModel::ItemColumn), QStringLiteral("3"));
    QVERIFY(!list->model()->index(0, FoundListModel::NameColumn).data(Qt::ForegroundRole).isValid());
    QCOMPARE(Cell(list, 1, FoundListModel::ItemColumn), QStringLiteral("5"));
    // The root is selected first, so the activation has to move the selection to Hello.
    program.Tree().Select(0);
    ActivateRow(list, 0, true);
    QCOMPARE(program.Tree().Selected(), 2);
    QCOMPARE(program.Tree().Text(2), std::string("Hello"));
    QCOMPARE(program.window->Panels().PanelText(2), Gbk("在第 3 条找到：Hello"));
}

QTEST_MAIN(FindWindowTest)
#include "FindWindowTest.moc"
