// The main window's smaller behaviours, on the real widgets offscreen: what the status panels show, where the window
// opens and goes back to, keys that reach the tree's menu and the find window, rows of one height, the tree's lines,
// and Qt's own texts in Chinese.
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "WindowTestSupport.h"
#include "app/CommandTable.h"
#include "app/MainLayout.h"
#include "app/SettingsFile.h"
#include "ui/ChineseInterface.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/FindWindow.h"
#include "ui/Menus.h"
#include "ui/MessageBoxPrompts.h"
#include "ui/PageBrowser.h"
#include "ui/StatusPanels.h"
#include "ui/TextInputWindow.h"
#include "ui/TreeBranchStyle.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// Turns a UTF-8 literal into a QString for comparison with what labels and actions show. Node
// names and remarks go in through Gbk instead, so a match also shows that the window decoded the
// GBK bytes.
QString Ui(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Returns true at the first character in the CJK Unified Ideographs block, U+4E00 to U+9FFF. An
// empty text, or one with only Latin letters or full-width punctuation, gives false, so an
// untranslated English source fails every check that uses this.
bool HasChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF) return true;
    return false;
}

// Writes one key into the layout section of the settings file in the run directory, before a
// Program starts on it. Section and key are converted to GBK, but the value is written as given. A
// failed QVERIFY here returns only from this helper, yet the failure is still recorded for the
// slot.
void PutLayout(const TempDir& dir, const char* key, const std::string& value) {
    SettingsFile settings(dir.File("Quelmora.ini"));
    QVERIFY(settings.Write(Gbk("布局"), Gbk(key), value));
}

}  // namespace

// Each slot except questionsThatThrowAwayDefaultToCancel builds its own TempDir and Program, so
// the window, store and settings file start fresh; initTestCase runs once, before any of them.
class WindowDetailsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void statusPanelsShowTheirWholeTexts();
    void panelsFollowARenameAndANewRemark();
    void theFirstStartShowsTheWholeToolbarOnTwoThirdsOfTheScreen();
    void keepOnTopWhileMaximisedKeepsTheNormalRectangle();
    void aMaximisedStartGoesBackToTheStoredRectangle();
    void aMovedNodeStaysInView();
    void theMenuKeysOpenTheTreeMenu();
    void theFindKeysWorkInTheTextPane();
    void rowsWithChineseAreAsHighAsTheOthers();
    void theRootHasNoLineAboveIt();
    void questionsThatThrowAwayDefaultToCancel();
    void qtsOwnTextsAreChinese();
    void theFileDialogIsQtsOwnInChinese();
};

void WindowDetailsTest::initTestCase() {
    // Stops the whole run at the start when the Chinese translations cannot be installed, because
    // several slots look for Chinese in Qt's own texts.
    QVERIFY2(UseChineseInterface(*qApp), "qt6-translations-l10n is not installed");
}

// Latin names are narrower in 6 pixels a byte than the font draws some of them: the panel measures with its font.
void WindowDetailsTest::statusPanelsShowTheirWholeTexts() {
    TempDir dir;
    Program program(dir);
    program.window->resize(1200, 500);
    StatusPanels& panels = program.window->Panels();
    // A short Latin name, a run of wide capitals and a mixed Chinese and Latin name. Each is used
    // as both the node's name and its remark, so both panels should show the same text.
    for (const char* name : {"MessageBoxA", "WWWWWWWWWW", "取窗口句柄Ex"}) {
        const int node = program.AddNode(0, Gbk(name), KindCommand, "code", Gbk(name));
        program.Tree().Select(node);
        // Lets the selection change reach the panels and their layout before any width is
        // measured.
        QApplication::processEvents();
        for (int panel : {0, 1}) {
            QLabel* label = panels.PanelLabel(panel);
            QCOMPARE(label->text(), Ui(name));
            // The label must be at least as wide as its own font's advance for the whole text; for
            // example, a 10-character name of capital W must fit however wide this font draws W.
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()),
                     qPrintable(QStringLiteral("panel %1 cuts off %2: %3 < %4")
                                    .arg(panel)
                                    .arg(Ui(name))
                                    .arg(label->width())
                                    .arg(label->fontMetrics().horizontalAdvance(label->text()))));
        }
    }
}

// Panel 0 follows a rename of the selected node, panel 1 a remark confirmed in the remark window, without the
// node being selected again.
void WindowDetailsTest::panelsFollowARenameAndANewRemark() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, "MessageBox", KindCommand, "code", "old remark");
    program.Tree().Select(node);
    StatusPanels& panels = program.window->Panels();
    // The rename is reported straight to the command layer and the node is not selected again, so
    // panel 0 can only update from this call.
    program.Shell().Commands().OnNodeRenamed(node, "MessageBoxA");
    QCOMPARE(panels.PanelLabel(0)->text(), QStringLiteral("MessageBoxA"));
    QVERIFY(panels.PanelLabel(0)->width() >= panels.PanelLabel(0)->fontMetrics().horizontalAdvance("MessageBoxA"));

    // EditRemark opens the remark window modally and Run blocks; the callback runs from
    // WithModalWindow's timer once the window shows. It replaces all the text and confirms, which
    // lets Run return.
    const bool opened = WithModalWindow([&] { program.window->Router().Run(Command::EditRemark); },
                                        [](QWidget* modal) {
                                            auto* window = qobject_cast<TextInputWindow*>(modal);
                                            QVERIFY(window != nullptr);
                                            // The text area is looked up by its object name, so
                                            // renaming that widget breaks this lookup.
                                            auto* area = window->findChild<CodeTextEdit*>(Ui("编辑框输入区"));
                                            area->selectAll();
                                            QTest::keyClicks(area, QStringLiteral("new remark"));
                                            window->Confirm();
                                        });
    QVERIFY(opened);
    QCOMPARE(panels.PanelLabel(1)->text(), QStringLiteral("new remark"));
    // The panel's stored text must change as well as the label, and it comes back as a
    // std::string.
    QCOMPARE(panels.PanelText(1), std::string("new remark"));
}

void WindowDetailsTest::theFirstStartShowsTheWholeToolbarOnTwoThirdsOfTheScreen() {
    TempDir dir;
    Program program(dir);
    QToolBar* toolbar = program.window->Toolbar();
    const std::vector<LayoutRect> screens = program.window->ScreenAreas();
    QVERIFY(!screens.empty());
    // The expected rectangle comes from the same FirstStartRect, given the screens and the
    // toolbar's size hint plus 16; the test checks that the window really lands on it.
    const LayoutRect wanted = FirstStartRect(screens, toolbar->sizeHint().width() + 16);
    // QTRY_COMPARE polls until the window manager has applied the geometry; frameGeometry includes
    // the frame.
    QTRY_COMPARE(program.window->frameGeometry(), QRect(wanted.left, wanted.top, wanted.width, wanted.height));
    QVERIFY(program.window->width() > DesignedWindowWidth);
    QTRY_VERIFY(toolbar->width() >= toolbar->sizeHint().width());
    // Qt names its toolbar overflow button qt_toolbar_ext_button; it is either not created or
    // hidden when every action fits.
    auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more == nullptr || !more->isVisible());
}

// Keep-on-top makes the window anew; maximised, it must still know the normal rectangle it goes back to.
void WindowDetailsTest::keepOnTopWhileMaximisedKeepsTheNormalRectangle() {
    TempDir dir;
    Program program(dir);
    MainWindow& window = *program.window;
    // A known normal rectangle is set, and the test waits for it before maximising, so the place
    // to go back to is fixed.
    window.setGeometry(40, 50, 640, 420);
    QTRY_COMPARE(window.geometry(), QRect(40, 50, 640, 420));
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    // The first toggle turns keep-on-top on and the second turns it off; each remakes the window,
    // so visibility is waited for, and the maximised state must survive both.
    for (int toggle = 0; toggle < 2; ++toggle) {
        window.ToggleKeepOnTop();
        QTRY_VERIFY(window.isVisible());
        QVERIFY(window.isMaximized());
        QCOMPARE(window.KeptOnTop(), toggle == 0);
    }
    // A third toggle leaves keep-on-top on before showNormal, which must still go back to 640 by
    // 420 at 40, 50.
    window.ToggleKeepOnTop();
    window.showNormal();
    QTRY_VERIFY(!window.isMaximized());
    QTRY_COMPARE(window.geometry(), QRect(40, 50, 640, 420));
    const int height = window.frameGeometry().height();
    program.Close();
    SettingsFile settings(dir.File("Quelmora.ini"));
    // Closing must write the restored outer height to the layout's height key; the "<absent>"
    // default shows up in the message when the key is missing.
    const std::string stored = settings.Read(Gbk("布局"), Gbk("高度"), "<absent>");
    QVERIFY2(stored == std::to_string(height), stored.c_str());
}

void WindowDetailsTest::aMaximisedStartGoesBackToTheStoredRectangle() {
    TempDir dir;
    // The test expects this stored position value to make the window start maximised; left, top,
    // width and height give the normal rectangle.
    PutLayout(dir, "位置", "3");
    PutLayout(dir, "左边", "30");
    PutLayout(dir, "顶边", "40");
    PutLayout(dir, "宽度", "600");
    PutLayout(dir, "高度", "400");
    Program program(dir);
    QTRY_VERIFY(program.window->isMaximized());
    program.window->showNormal();
    QTRY_VERIFY(!program.window->isMaximized());
    // At the stored place and size; the window manager's frame may still be told apart from the stored outer size.
    QTRY_COMPARE(program.window->frameGeometry().topLeft(), QPoint(30, 40));
    const QSize size = program.window->frameGeometry().size();
    // The size may differ from the stored 600 by 400 by up to 8 pixels on each side because of the
    // frame, but the top-left must match exactly.
    QVERIFY2(std::abs(size.width() - 600) <= 8 && std::abs(size.height() - 400) <= 8,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

// Shift + ↓ again and again in a long folder: the moved node stays in view.
void WindowDetailsTest::aMovedNodeStaysInView() {
    TempDir dir;
    Program program(dir);
    program.window->resize(DesignedWindowWidth, DesignedWindowHeight);
    const int folder = program.AddNode(0, Gbk("长目录"), KindFolder);
    int first = NoItem;
    // Sixty children, more than a window of the designed height shows; first keeps the node number
    // of node 0.
    for (int i = 0; i < 60; ++i) {
        const int node = program.AddNode(folder, "node " + std::to_string(i), KindCode);
        if (first == NoItem) first = node;
    }
    program.Tree().Expand(folder);
    program.Tree().Select(first);
    QTreeView* tree = program.window->Tree();
    tree->setFocus();
    // Each Shift+Down moves node 0 one place further down while it stays selected. After every one
    // of the 45 steps, its row must lie wholly inside the viewport.
    for (int step = 1; step <= 45; ++step) {
        QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);
        // The selection still reads "node 0", so the key moved the node and not the selection.
        QCOMPARE(program.Tree().Text(program.Tree().Selected()), std::string("node 0"));
        const QRect row = tree->visualRect(tree->currentIndex());
        QVERIFY2(row.top() >= 0 && row.bottom() < tree->viewport()->height(),
                 qPrintable(QStringLiteral("out of view after %1").arg(step)));
    }
}

void WindowDetailsTest::theMenuKeysOpenTheTreeMenu() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, Gbk("甲"), KindCode);
    program.Tree().Select(node);
    QTreeView* tree = program.window->Tree();
    // The File menu is the one the tree's menu keys are expected to pop up.
    QMenu* file = program.window->Menus().FileMenu();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Menu, Qt::NoModifier},
                                                              {Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& [key, modifiers] : keys) {
        tree->setFocus();
        QVERIFY(!file->isVisible());
        QTest::keyClick(tree, key, modifiers);
        QTRY_VERIFY2(file->isVisible(), qPrintable(QKeySequence(key | modifiers).toString()));
        // At the selected item, not somewhere else on the screen.
        const QRect row = tree->visualRect(tree->currentIndex());
        // The menu's top edge, in global coordinates, must be at or below the top of the current
        // row.
        QVERIFY(file->geometry().top() >= tree->viewport()->mapToGlobal(row.topLeft()).y());
        // The menu is closed, and the test waits for that, so the check at the start of the next
        // round holds.
        file->close();
        QTRY_VERIFY(!file->isVisible());
    }
}

void WindowDetailsTest::theFindKeysWorkInTheTextPane() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, Gbk("甲"), KindCode, "code");
    program.Tree().Select(node);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_F, Qt::ControlModifier},
                                                              {Qt::Key_F3, Qt::NoModifier}};
    for (const auto& [key, modifiers] : keys) {
        pane->setFocus();
        // Window() is nullptr while no find window is open; each round must start from that.
        QVERIFY(program.window->FindWindows().Window() == nullptr);
        // F3 without a text to find opens the find window modally: it is seen and closed from the event loop.
        bool opened = false;
        // The timer is queued before the key, so it fires inside the modal loop the key starts. It
        // records whether the window showed and closes it, which lets keyClick return.
        QTimer::singleShot(0, [&] {
            FindWindow* window = program.window->FindWindows().Window();
            opened = window != nullptr && window->isVisible();
            program.window->FindWindows().Close();
        });
        QTest::keyClick(pane, key, modifiers);
        QTRY_VERIFY2(opened, qPrintable(QKeySequence(key | modifiers).toString()));
        // Neither Ctrl+F nor F3 may insert anything into the text.
        QCOMPARE(pane->Text(), std::string("code"));  // the key typed nothing
        QTRY_VERIFY(program.window->FindWindows().Window() == nullptr);
    }
}

void WindowDetailsTest::rowsWithChineseAreAsHighAsTheOthers() {
    TempDir dir;
    Program program(dir);
    // Four lines joined by CRLF: ASCII, Chinese, ASCII, then mixed. Four blocks are expected, so
    // each CRLF counts as one line break.
    const int node = program.AddNode(0, "n", KindCode, Gbk("ascii line\r\n中文的一行\r\nmore ascii\r\n混合 mixed"));
    program.Tree().Select(node);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    std::vector<int> heights;
    // One cursor rectangle per text block; every height must equal the first.
    for (QTextBlock block = pane->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        heights.push_back(pane->cursorRect(cursor).height());
    }
    QCOMPARE(heights.size(), std::size_t{4});
    for (int height : heights) QCOMPARE(height, heights.front());

    QListWidget* list = program.window->ClipList();
    list->addItem(QStringLiteral("MessageBoxA"));
    list->addItem(Ui("取窗口句柄"));
    list->addItem(QStringLiteral("abc"));
    // The clip list's tab is made current and events are processed so its rows are laid out before
    // they are measured.
    program.window->Tabs()->setCurrentWidget(list);
    QApplication::processEvents();
    for (int row = 1; row < list->count(); ++row)
        QCOMPARE(list->visualItemRect(list->item(row)).height(), list->visualItemRect(list->item(0)).height());
}

// The root has nothing above it: its column shows the line from its box down to nothing, and no stub above it.
void WindowDetailsTest::theRootHasNoLineAboveIt() {
    TempDir dir;
    Program program(dir);
    program.AddNode(0, "A", KindCode);
    program.AddNode(0, "B", KindCode);
    program.Tree().Select(1);
    QTreeView* tree = program.window->Tree();
    tree->expandAll();
    const QRect root = tree->visualRect(program.window->TreeModel()->ModelIndex(0));
    const QImage picture = tree->viewport()->grab().toImage();
    // The middle of the indentation column left of the row, where the branch line runs.
    const int x = root.left() - tree->indentation() + tree->indentation() / 2;
    // The span checked runs from the row's top down to 4 pixels above its centre, where the test
    // takes the box to start.
    const int boxTop = root.center().y() - 4;
    int dots = 0;
    for (int y = root.top(); y < boxTop; ++y)
        if (picture.pixelColor(x, y) == TreeBranchStyle::LineColour()) ++dots;
    QCOMPARE(dots, 0);
    // The children's lines are still drawn.
    const QRect a = tree->visualRect(program.window->TreeModel()->ModelIndex(1));
    // The same column for the row of model index 1, from its top to its centre; there the line
    // must be drawn.
    const int childX = a.left() - tree->indentation() + tree->indentation() / 2;
    int childDots = 0;
    for (int y = a.top(); y < a.center().y(); ++y)
        if (picture.pixelColor(childX, y) == TreeBranchStyle::LineColour()) ++childDots;
    QVERIFY(childDots > 0);
}

// Emptying the library, restoring a backup, clearing the clip area: Enter on such a question keeps everything.
void WindowDetailsTest::questionsThatThrowAwayDefaultToCancel() {
    MessageBoxPrompts boxes(nullptr);
    // Starting values that differ from the expected ones, so the checks prove the box changed
    // them.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    MessageAnswer answer = MessageAnswer::Ok;
    QVERIFY(WithModalWindow(
        [&] { answer = boxes.ShowMessage(Gbk("真的要清空吗？"), MessageButtons::OkCancel, MessageIcon::Question); },
        [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr);
            // The default button is read before Return presses it.
            defaultButton = box->standardButton(box->defaultButton());
            QTest::keyClick(box, Qt::Key_Return);
        }));
    QCOMPARE(defaultButton, QMessageBox::Cancel);
    QCOMPARE(answer, MessageAnswer::Cancel);
}

// The context menus of edit boxes and label editors, the file dialog's question about a file that exists, and the
// page pane's menu.
void WindowDetailsTest::qtsOwnTextsAreChinese() {
    // Context and source pairs are looked up through the translators installed at start; a missing
    // translation returns the English source, which HasChinese rejects.
    const std::pair<const char*, const char*> sources[] = {
        {"QFileDialog", "%1 already exists.\nDo you want to replace it?"},
        {"QFileDialog", "Look in:"},
        {"QFileDialog", "File &name:"},
        {"QWidgetTextControl", "&Copy"},
        {"QLineEdit", "Select All"},
        {"QPlatformTheme", "Cancel"},
    };
    for (const auto& [context, source] : sources)
        QVERIFY2(HasChinese(QCoreApplication::translate(context, source)), source);

    QLineEdit label;
    QPlainTextEdit text;
    // createStandardContextMenu returns a new menu that the caller owns, so each one is held in a
    // unique_ptr.
    const std::unique_ptr<QMenu> menus[] = {std::unique_ptr<QMenu>(label.createStandardContextMenu()),
                                            std::unique_ptr<QMenu>(text.createStandardContextMenu())};
    TempDir dir;
    Program program(dir);
    const std::unique_ptr<QMenu> pageMenu(program.window->PagePaneWidget()->ContextMenu());
    // Separators are skipped; each menu must have at least two text items, and each of those must
    // contain Chinese.
    for (QMenu* menu : {menus[0].get(), menus[1].get(), pageMenu.get()}) {
        int items = 0;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            ++items;
            QVERIFY2(HasChinese(action->text()), qPrintable(action->text()));
        }
        QVERIFY(items >= 2);
    }
}

// The program's open dialog: Qt's own, in Chinese. Its picture goes to build/screenshots/file-dialog-zh.png.
void WindowDetailsTest::theFileDialogIsQtsOwnInChinese() {
    TempDir dir;
    // One Chinese-named file, one Latin-named file and a Chinese-named folder, so the listing
    // shows both kinds of name.
    WriteFileBytes(dir.File("常用子程序.txt"), "text");  // UTF-8 names, as the desktop's files have
    WriteFileBytes(dir.File("notes.txt"), "text");
    std::filesystem::create_directory(dir.File("备份"));
    const QString before = QDir::currentPath();
    // The current directory is moved into the run directory for the dialog and set back
    // afterwards.
    QDir::setCurrent(QFile::decodeName(dir.Path().c_str()));
    SystemFileDialogs dialogs;
    QStringList texts;
    const bool shown = WithModalWindow(
        [&] { dialogs.OpenFileName(nullptr, Ui("读入文本："), Ui("Win文本(*.txt);;所有文档(*)")); },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog != nullptr);
            // Either setting means Qt's widget dialog rather than the platform's, which the
            // findChildren lookups below need.
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog) ||
                    QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs));
            dialog->resize(640, 420);
            QTest::qWait(300);  // the folder's files are listed on their own time
            for (QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty()) texts << label->text();
            for (QAbstractButton* button : dialog->findChildren<QDialogButtonBox*>().value(0)->buttons())
                texts << button->text();
            // QUELMORA_SCREENSHOT_DIR is a build macro; the path is created before the picture is
            // saved.
            QDir().mkpath(QStringLiteral(QUELMORA_SCREENSHOT_DIR));
            QVERIFY(dialog->grab().save(QStringLiteral(QUELMORA_SCREENSHOT_DIR "/file-dialog-zh.png")));
            dialog->reject();
        });
    // The directory is set back before the checks below, since a failing QVERIFY returns from the
    // slot at once.
    QDir::setCurrent(before);
    QVERIFY(shown);
    // At least three texts are needed, so an almost empty dialog cannot pass.
    QVERIFY(texts.size() >= 3);
    for (const QString& text : texts) QVERIFY2(HasChinese(text), qPrintable(text));
}

// QTEST_MAIN builds the application and runs the slots in order; the moc include is needed because
// Q_OBJECT is used in this source file.
QTEST_MAIN(WindowDetailsTest)
#include "WindowDetailsTest.moc"
