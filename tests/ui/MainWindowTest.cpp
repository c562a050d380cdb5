// Widget tests of the main window on a fresh temporary run directory each.
#include <signal.h>
#include <sqlite3.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QWebEngineSettings>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "app/EndSignals.h"
#include "interaction/SettingsKeys.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "library/NodeRemarks.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/ScriptedPrompts.h"
#include "support/StoredNodes.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"
#include "ui/ActionTable.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/MainWindow.h"
#include "ui/PageBrowser.h"
#include "ui/QtText.h"
#include "ui/SingleInstance.h"
#include "ui/StatusPanels.h"
#include "ui/TextInputWindow.h"
#include "ui/TreeBranchStyle.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::ScriptedPrompts;
using quelmora::testing::TempDir;

namespace {

std::string Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

// One run of the program on a run directory: start-up in the constructor, shutdown in Close().
class Program {
public:
    explicit Program(const TempDir& dir) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()),
            [this](std::string_view code) { return PageFileContent(renderer, code); }, &prompts);
        window->Start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Program() { Close(); }

    void Close() {
        if (!window) return;
        window->close();
        window.reset();
    }

    ProgramShell& Shell() { return window->Shell(); }
    CodeTree& Tree() { return Shell().Tree(); }

    int AddNode(int parent, const std::string& name, int kind, const std::string& code = {},
                const std::string& remark = {}) {
        if (!Shell().Store().AppendRecord({name, parent, kind, code, false, remark})) return NoItem;
        return Tree().AddLastChild(parent, {name, kind, Shell().Store().CurrentRecordNumber()});
    }
    std::string StoredCode(int record) {
        Shell().Store().GoToRecord(record);
        return Shell().Store().ReadText(FieldCode);
    }
    std::string Setting(const SettingKey& where) { return where.ReadText(Shell().Settings(), "<absent>"); }
    // The tree as "name(child,child)" in display order, for comparing shapes.
    std::string Shape(int item = 0) {
        std::string out = Tree().Text(item);
        const int count = Tree().ChildCount(item);
        if (count == 0) return out;
        out += "(";
        for (int row = 0; row < count; ++row) out += (row ? "," : "") + Shape(Tree().ChildAt(item, row));
        return out + ")";
    }

    IdePageRenderer renderer;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};  // Ok to every box unless told
    std::unique_ptr<MainWindow> window;
};

void WriteSettings(const TempDir& dir, const std::string& section, const std::string& key, const std::string& value) {
    SettingsFile(dir.File("Quelmora.ini")).Write(section, key, value);
}

void WriteSetting(const TempDir& dir, const SettingKey& where, const std::string& value) {
    SettingsFile settings(dir.File("Quelmora.ini"));
    where.WriteText(settings, value);
}

std::string ReadSetting(const TempDir& dir, const SettingKey& where) {
    return where.ReadText(SettingsFile(dir.File("Quelmora.ini")));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartInAnEmptyFolder();
    void theExampleTreeSurvivesARestart();
    void selectingANodeShowsItAndRemembersItAtOnce();
    void anEditIsStoredOnTheNextSelectionChangeAndAtExit();
    void uneditedCodeKeepsItsBytes();
    void codeWithZeroBytesAndInvalidGbkIsShownAndEditedByteExact();
    void aSettingsFileOfRandomBytesGivesTheDefaultsAndKeepsItsBytes();
    void theCurrentNodeDrivesTheWindowsViews();
    void settingsEdgeCases_data();
    void settingsEdgeCases();
    void maximisedAndMinimisedAtExit();
    void layoutFollowsBarsAndSplitter();
    void pageFileHoldsTheRenderedPageAndGoesAtExit();
    void pagePaneLoadsNothingFromTheNetwork();
    void pagePaneNeverShowsThePageOfAnEarlierSelection();
    void exportedFormModuleIsShownToItsEnd();
    void tabClicksAreRememberedButProgramSelectionsAreNot();
    void trayIconEvents();
    void findOptionsAreReadAtStartUp();
    void closingWhileAMessageBoxWaitsShutsDownAfterIt();
    void secondStartOnTheSameFolderIsRefused();
    void labelEditsReachTheNodeCommands();
    void theBlinkingMessageReturnsAtOnceAndStopsWithTheWindow();
    void aLibraryThatCannotBeWrittenOpensReadOnly();
    void aReadOnlyRunDirectoryChangesNoFile();
    void writesThatFailKeepWhatWasTyped();
    void endSignalsRunTheShutdownOfTheCloseButton_data();
    void endSignalsRunTheShutdownOfTheCloseButton();
    void theEndOfTheSessionAsksNothing();
    void theEndOfTheSessionCancelsAnOpenTextInputWindow();
    void typingIsStoredOnceTheKeysRest();
    void pagesAreRenderedApartAndTypingIsDebounced();
    void thePageViewIsMadeOnceTheWindowIsShown();
    void collapsingTheFolderOfTheSelectedNodeSelectsIt();
    void aStoredSelectionBeyondTheLastItemSelectsNothing();
    void theTreeDrawsLinesAndScrollsSideways();
    void statusPanelsCutTheirTextsInsteadOfOverlapping();
    void startUpMessagesAreCentredOnTheScreen();
    void aNodeDamagedOnTheDiskIsTakenBackFromABackup();
};

void MainWindowTest::firstStartInAnEmptyFolder() {
    TempDir dir;
    Program program(dir);
    QVERIFY(std::filesystem::exists(dir.File("Quelmora.edb")));
    QVERIFY(std::filesystem::exists(dir.File("Quelmora.edt")));
    QVERIFY(program.prompts.Texts().empty());
    QCOMPARE(program.Tree().ItemCount(), 1);
    QCOMPARE(program.Tree().Text(0), Gbk("易语言代码"));
    QCOMPARE(program.Tree().Selected(), 0);
    QCOMPARE(program.window->TextPaneWidget()->Text(), texts::AboutText());
    QCOMPARE(program.window->Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(program.window->TreeModel()->flags(program.window->TreeModel()->ModelIndex(0)) & Qt::ItemIsEditable));
    // The frame is matched once the window is on the screen.
    const LayoutRect first =
        FirstStartRect(program.window->ScreenAreas(), program.window->Toolbar()->sizeHint().width() + 16);
    QTRY_COMPARE(program.window->frameGeometry().size(), QSize(first.width, first.height));
    QVERIFY(
        program.window->windowTitle().contains(QStringLiteral("Quelmora ") + QLatin1String(texts::ProductVersion())));
    QVERIFY(program.window->Toolbar()->isVisible());
    QVERIFY(program.window->statusBar()->isVisible());
    QCOMPARE(program.window->Tabs()->currentIndex(), 0);
    QCOMPARE(program.window->PagePaneWidget()->settings()->defaultTextEncoding(), QStringLiteral("GBK"));
    QVERIFY(!program.window->PagePaneWidget()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
    QVERIFY(!program.window->PagePaneWidget()->settings()->testAttribute(
        QWebEngineSettings::LocalContentCanAccessRemoteUrls));
}

void MainWindowTest::theExampleTreeSurvivesARestart() {
    TempDir dir;
    {
        Program program(dir);
        const int a = program.AddNode(0, "A", KindFolder);
        const int b = program.AddNode(0, "B", KindFolder);
        program.AddNode(b, "C", KindCode);
        program.AddNode(a, "D", KindCode);                                           // record 4, shown before B and C
        program.window->Tree()->expand(program.window->TreeModel()->ModelIndex(a));  // as a click would
        QCOMPARE(program.Shape(), Gbk("易语言代码") + "(A(D),B(C))");
    }
    Program again(dir);
    QCOMPARE(again.Shape(), Gbk("易语言代码") + "(A(D),B(C))");
    QVERIFY(again.window->Tree()->isExpanded(again.window->TreeModel()->ModelIndex(0)));
    QVERIFY(again.window->Tree()->isExpanded(again.window->TreeModel()->ModelIndex(1)));   // A, stored expanded
    QVERIFY(!again.window->Tree()->isExpanded(again.window->TreeModel()->ModelIndex(3)));  // B
}

void MainWindowTest::selectingANodeShowsItAndRemembersItAtOnce() {
    TempDir dir;
    Program program(dir);
    const int folder = program.AddNode(0, Gbk("文件夹"), KindFolder);
    const int node =
        program.AddNode(folder, Gbk("取文本"), KindCommand, Gbk(".子程序 取文本\r\n返回 (“”)"), Gbk("备注文字"));
    // A click in the view goes through the model to the tree.
    program.window->Tree()->expandAll();
    const QModelIndex index = program.window->TreeModel()->ModelIndex(node);
    program.window->Tree()->setCurrentIndex(index);
    QCOMPARE(program.Tree().Selected(), node);
    QCOMPARE(program.window->TextPaneWidget()->toPlainText(),
             ToQString(Gbk(".子程序 取文本")) + "\n" + ToQString(Gbk("返回 (“”)")));
    QCOMPARE(program.window->Panels().PanelLabel(0)->text(), QString::fromUtf8("取文本"));
    QCOMPARE(program.window->Panels().PanelLabel(1)->text(), QString::fromUtf8("备注文字"));
    QVERIFY(!program.window->Panels().PanelIcon(0)->pixmap().isNull());
    QCOMPARE(program.Setting(settings::CurrentTreeItem.where), std::to_string(node));
    QVERIFY(program.window->Tree()->editTriggers() != QAbstractItemView::NoEditTriggers);

    // The program's own selection reaches the view.
    program.Tree().Select(folder);
    QCOMPARE(program.window->Tree()->currentIndex(), program.window->TreeModel()->ModelIndex(folder));
    program.Close();
    Program again(dir);
    QCOMPARE(again.Tree().Selected(), folder);
}

void MainWindowTest::anEditIsStoredOnTheNextSelectionChangeAndAtExit() {
    TempDir dir;
    {
        Program program(dir);
        const int x = program.AddNode(0, "X", KindCode, "x1\r\nx2");
        const int y = program.AddNode(0, "Y", KindCode, "y");
        program.Tree().Select(x);
        CodeTextEdit* pane = program.window->TextPaneWidget();
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, "!");
        QTest::keyClick(pane, Qt::Key_Return);
        QTest::keyClicks(pane, "x3");
        program.Tree().Select(y);
        QCOMPARE(program.StoredCode(1), std::string("x1\r\nx2!\r\nx3"));
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, "-edited");
    }  // closing without another selection change
    Program again(dir);
    QCOMPARE(again.StoredCode(2), std::string("y-edited"));
    QCOMPARE(again.StoredCode(1), std::string("x1\r\nx2!\r\nx3"));
}

void MainWindowTest::uneditedCodeKeepsItsBytes() {
    TempDir dir;
    const std::string odd = "\x80\xFF lone\rcr lone\nlf \xA1";
    {
        Program program(dir);
        const int node = program.AddNode(0, "odd", KindCode, odd);
        const int other = program.AddNode(0, "other", KindCode, "other");
        program.Tree().Select(node);
        program.Tree().Select(other);
        program.Tree().Select(node);  // shown at exit, unedited
    }
    Program again(dir);
    QCOMPARE(again.StoredCode(1), odd);
}

// Zero bytes and bytes that are not GBK show in the pane and survive an edit: the node stores exactly its old bytes
// and what was typed; the page is rendered to the end.
void MainWindowTest::codeWithZeroBytesAndInvalidGbkIsShownAndEditedByteExact() {
    TempDir dir;
    const std::string odd = Gbk(".子程序 怪\r\n") + std::string("a\0b \xFF\x81\r\n", 8) + Gbk("' 注释") +
                            std::string("\x80\xA1\0\r\nafter", 10);
    {
        Program program(dir);
        const int node = program.AddNode(0, "odd", KindCode, odd);
        const int other = program.AddNode(0, "other", KindCode, "other");
        program.Tree().Select(node);
        CodeTextEdit* pane = program.window->TextPaneWidget();
        QCOMPARE(pane->Text(), odd);
        program.Shell().WaitForPageFile();
        IdePageRenderer fresh;
        const std::string page = ReadFileBytes(program.Shell().PageFilePath());
        QVERIFY(page == PageFileContent(fresh, odd));
        QVERIFY(page.find("after") != std::string::npos);
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, "!");
        program.Tree().Select(other);
        QCOMPARE(program.StoredCode(1), odd + "!");
    }
    Program again(dir);
    QCOMPARE(again.StoredCode(1), odd + "!");
}

// A settings file of random bytes: start-up takes the defaults and says nothing; the program's own keys are added
// to the file, every byte of which stays, and the next start reads them back instead of adding them again.
void MainWindowTest::aSettingsFileOfRandomBytesGivesTheDefaultsAndKeepsItsBytes() {
    TempDir dir;
    std::mt19937 rng(13);
    std::string noise(6000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    noise += "\r\n[\xB2\xBC\r\n=\xFF\r\n[]\r\n;x\r\n\x81";  // section and key lines of a sort, a lone lead byte
    {
        Program first(dir);
        first.AddNode(0, Gbk("甲"), KindCode, "code of A", Gbk("备注"));
    }
    const std::string ini = dir.File("Quelmora.ini");
    quelmora::testing::WriteFileBytes(ini, noise);
    const quelmora::testing::StoredLibrary stored = quelmora::testing::ReadStoredLibrary(dir.File("Quelmora.edb"));
    QCOMPARE(stored.nodes.size(), std::size_t(1));
    {
        Program program(dir);
        QVERIFY(program.prompts.Texts().empty());
        QVERIFY(program.window->Toolbar()->isVisible());
        QVERIFY(!program.window->KeptOnTop());
        QCOMPARE(program.window->SplitterLeft(), DesignedSplitterLeft);
        QCOMPARE(program.window->Tabs()->currentIndex(), 0);
        QCOMPARE(program.Tree().Selected(), 0);
        const SearchOptions defaults;
        QVERIFY(program.Shell().FindOptions().text == defaults.text);
        QTabBar* bar = program.window->Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    }
    const std::string written = ReadFileBytes(ini);
    QVERIFY(written.size() > noise.size());
    QVERIFY(written.compare(0, noise.size(), noise) == 0);
    {
        Program again(dir);
        QCOMPARE(again.window->Tabs()->currentIndex(), 1);
        QCOMPARE(again.window->SplitterLeft(), DesignedSplitterLeft);
    }
    QCOMPARE(ReadFileBytes(ini), written);
    QVERIFY(quelmora::testing::ReadStoredLibrary(dir.File("Quelmora.edb")) == stored);
}

// What the current node does is CurrentNodeTest's; here, that the window's own widgets are the views it drives:
// the status panels, the text pane (read-only for no item, so typing reaches nothing) and the tree's label editing.
void MainWindowTest::theCurrentNodeDrivesTheWindowsViews() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, "0123456789", KindCode, "code", "remark");
    program.Tree().Select(node);
    QCOMPARE(program.window->Panels().Panel(0)->width(), program.window->Panels().FittedPanelWidth(0));
    QCOMPARE(program.window->Panels().PanelLabel(1)->text(), QStringLiteral("remark"));
    QCOMPARE(program.window->Panels().Panel(1)->width(), program.window->Panels().FittedPanelWidth(1));
    QVERIFY(program.window->Tree()->editTriggers() != QAbstractItemView::NoEditTriggers);

    program.Tree().Select(NoItem);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    QVERIFY(pane->isReadOnly());
    QCOMPARE(program.window->Panels().PanelLabel(1)->text(), QString());
    QCOMPARE(program.window->Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!program.window->Tree()->currentIndex().isValid());
    QTest::keyClicks(pane, "typed");
    QCOMPARE(pane->toPlainText(), QString());
}

void MainWindowTest::settingsEdgeCases_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("toolbarShown");
    QTest::addColumn<int>("splitter");
    QTest::newRow("no file") << QString() << QString() << true << DesignedSplitterLeft;
    QTest::newRow("toolbar 0") << "工具栏"
                               << "0" << true << DesignedSplitterLeft;
    QTest::newRow("toolbar false") << "工具栏"
                                   << "假" << false << DesignedSplitterLeft;
    QTest::newRow("splitter -1") << "分隔条左边"
                                 << "-1" << true << DesignedSplitterLeft;
    QTest::newRow("splitter empty") << "分隔条左边"
                                    << "" << true << DesignedSplitterLeft;
    QTest::newRow("splitter abc") << "分隔条左边"
                                  << "abc" << true << 0;
    QTest::newRow("splitter 300") << "分隔条左边"
                                  << "300" << true << 300;
}

void MainWindowTest::settingsEdgeCases() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, toolbarShown);
    QFETCH(int, splitter);
    TempDir dir;
    if (!key.isEmpty())
        WriteSettings(dir, settings::ToolbarShown.where.Section(), FromQString(key), FromQString(value));
    Program program(dir);
    QCOMPARE(program.window->Toolbar()->isVisible(), toolbarShown);
    QVERIFY(program.window->statusBar()->isVisible());
    QVERIFY(!program.window->KeptOnTop());
    QCOMPARE(program.window->SplitterLeft(), splitter);
    QCOMPARE(program.window->Tree()->width(), splitter);
    QCOMPARE(program.Tree().Selected(), 0);
}

void MainWindowTest::maximisedAndMinimisedAtExit() {
    TempDir dir;
    {
        Program program(dir);
        program.window->SetOuterRect({40, 30, 600, 420});
        program.Shell().Layout().ToggleKeepOnTop();
        program.Close();
    }
    {
        Program program(dir);
        QVERIFY(program.window->KeptOnTop());
        QTRY_COMPARE(program.window->frameGeometry().size(), QSize(600, 420));
        program.window->showMaximized();
        QTRY_VERIFY(program.window->isMaximized());
    }
    QCOMPARE(ReadSetting(dir, settings::WindowState.where), "3");
    QCOMPARE(ReadSetting(dir, settings::WindowWidth.where), "600");
    {
        Program program(dir);
        QVERIFY(program.window->isMaximized());
        program.window->showMinimized();
        QTRY_VERIFY(program.window->isMinimized());
    }
    QCOMPARE(ReadSetting(dir, settings::WindowState.where), "2");
    Program program(dir);
    QVERIFY(!program.window->isMaximized());
    QVERIFY(!program.window->isMinimized());
    QTRY_COMPARE(program.window->frameGeometry().size(), QSize(600, 420));
}

void MainWindowTest::layoutFollowsBarsAndSplitter() {
    TempDir dir;
    Program program(dir);
    MainWindow& w = *program.window;
    auto treeTop = [&] { return w.Tree()->mapTo(&w, QPoint(0, 0)).y(); };
    auto treeBottom = [&] { return w.Tree()->mapTo(&w, QPoint(0, w.Tree()->height())).y(); };
    QCOMPARE(treeTop(), w.Toolbar()->height());
    QCOMPARE(treeBottom(), w.height() - w.statusBar()->height());

    w.ToggleToolbar();
    QCOMPARE(treeTop(), 0);
    w.ToggleStatusBar();
    QCOMPARE(treeBottom(), w.height());
    QCOMPARE(w.Tabs()->mapTo(&w, QPoint(0, 0)).y(), 0);
    QCOMPARE(w.SplitterWidget()->height(), w.height());

    w.OnSplitterDragged(300);
    QCOMPARE(w.Tree()->width(), 300);
    QCOMPARE(w.SplitterWidget()->x(), 300);
    QCOMPARE(w.Tabs()->x(), 302);
    QCOMPARE(w.Tabs()->width(), w.width() - 302);

    // Dragging the bar with the mouse moves it the same way.
    QTest::mousePress(w.SplitterWidget(), Qt::LeftButton, {}, QPoint(1, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(-49, 10), w.SplitterWidget()->mapToGlobal(QPointF(-49, 10)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.SplitterWidget(), &move);
    QCOMPARE(w.SplitterLeft(), 250);
    QCOMPARE(w.Tabs()->x(), 252);
}

void MainWindowTest::pageFileHoldsTheRenderedPageAndGoesAtExit() {
    TempDir dir;
    const std::string code = Gbk(".版本 2\r\n\r\n.子程序 _启动子程序, 整数型\r\n\r\n返回 (0)");
    const std::string page = dir.File("$ide.Html");
    Program program(dir);
    const int node = program.AddNode(0, "N", KindCode, code);
    program.Tree().Select(node);
    IdePageRenderer fresh;
    // The page is rendered and written apart from the window's thread: it arrives a moment later.
    QTRY_COMPARE(ReadFileBytes(page), PageFileContent(fresh, code));
    QVERIFY(StartsWith(ReadFileBytes(page),
                       "<body style='border:0px none #CCCCCC;'><style>td{white-space:nowrap;}</style>"));

    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "1");
    QTRY_COMPARE(ReadFileBytes(page), PageFileContent(fresh, code + "1"));

    // The page pane shows the file once its tab is current.
    // The view's first load (about:blank) may still be finishing, so wait for the load of the page file itself.
    PageBrowser* browser = program.window->PagePaneWidget();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(page.c_str()));
    bool pageLoaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, browser,
                     [&](bool ok) { pageLoaded = pageLoaded || (ok && browser->url() == target); });
    program.window->Tabs()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(pageLoaded, 20000);
    QCOMPARE(browser->url(), target);

    program.Close();
    QVERIFY(!std::filesystem::exists(page));
}

void MainWindowTest::pagePaneLoadsNothingFromTheNetwork() {
    TempDir dir;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const std::string page = dir.File("remote.html");
    quelmora::testing::WriteFileBytes(page, "<body><img src='http://127.0.0.1:" + std::to_string(server.serverPort()) +
                                                "/x.png'><script>document.title='ran'</script>done</body>");
    PageBrowser browser;
    browser.resize(200, 200);
    browser.show();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(page.c_str()));
    bool pageLoaded = false;
    QObject::connect(&browser, &QWebEngineView::loadFinished, &browser,
                     [&](bool) { pageLoaded = pageLoaded || browser.url() == target; });
    browser.PageFileChanged(page);
    // The page's load ends only after its image was fetched or refused, so a request would have connected by now.
    QTRY_VERIFY_WITH_TIMEOUT(pageLoaded, 20000);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(browser.title() != QStringLiteral("ran"));
    // Going to the network itself is stopped by the request filter, which counts what it stops.
    const int blocked = browser.BlockedRequests();
    browser.setUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/page").arg(server.serverPort())));
    QTRY_VERIFY_WITH_TIMEOUT(browser.BlockedRequests() > blocked, 20000);
    QVERIFY(!server.hasPendingConnections());
}

// Another node selected: its text stands in for the page at once, and only the load of its own page ends that. A
// page that was still loading for the node before, or is loaded meanwhile, never shows.
void MainWindowTest::pagePaneNeverShowsThePageOfAnEarlierSelection() {
    TempDir dir;
    const std::string page = dir.File("$ide.Html");
    std::string rows;
    while (rows.size() < 400 * 1024) rows += "<table><tr><td>row " + std::to_string(rows.size()) + "</td></tr></table>";
    PageBrowser browser;
    browser.resize(300, 200);
    browser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&browser));
    for (const std::string& first : {std::string("<body>small</body>"), "<body>" + rows + "</body>"}) {
        browser.PageComing("A");
        QVERIFY(browser.ShowsStandIn());
        quelmora::testing::WriteFileBytes(page, first);
        browser.PageFileChanged(page);
        QTest::qWait(20);  // A's page is loading
        browser.PageComing("B");
        // A's page file was already told of, and its load may end now: B's text stays.
        for (int i = 0; i < 30; ++i) {
            QTest::qWait(50);
            QVERIFY(browser.ShowsStandIn());
        }
        quelmora::testing::WriteFileBytes(page, "<body>B's page</body>");
        browser.PageFileChanged(page);
        QTRY_VERIFY_WITH_TIMEOUT(!browser.ShowsStandIn(), 20000);
    }
}

// A module in the exported text form, with global variables, as the page pane shows it; the picture goes to
// build/screenshots/exported-form.png for a person to look at.
void MainWindowTest::exportedFormModuleIsShownToItsEnd() {
    TempDir dir;
    const std::string file = ReadFileBytes(std::string(QUELMORA_RENDER_FIXTURES) + "/text-tools.txt");
    const std::string code = Utf8ToGbk(DropByteOrderMark(file));
    Program program(dir);
    program.window->resize(1000, 960);
    const int node = program.AddNode(0, Gbk("文本工具"), KindCode, code);
    program.Tree().Select(node);
    program.Shell().WaitForPageFile();
    const std::string page = ReadFileBytes(dir.File("$ide.Html"));
    QVERIFY(page.find(Gbk("全局变量名")) != std::string::npos);
    QVERIFY(page.find("<textarea") != std::string::npos);

    PageBrowser* browser = program.window->PagePaneWidget();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(dir.File("$ide.Html").c_str()));
    bool pageLoaded = false;
    QObject::connect(browser, &QWebEngineView::loadFinished, browser,
                     [&](bool ok) { pageLoaded = pageLoaded || (ok && browser->url() == target); });
    program.window->Tabs()->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(pageLoaded, 20000);
    // The header rows of the program set and global variable tables are painted in their grey once the page is
    // drawn.
    const QRgb headerGrey = qRgb(0xF0, 0xF0, 0xF0);
    auto showsTheTables = [&] {
        const QImage view = browser->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < view.height(); ++y) {
            for (int x = 0; x < view.width(); ++x) {
                if (view.pixel(x, y) == headerGrey) return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsTheTables(), 20000);
    const QImage shot = program.window->grab().toImage();
    std::filesystem::create_directories(QUELMORA_SCREENSHOT_DIR);
    QVERIFY(shot.save(QStringLiteral(QUELMORA_SCREENSHOT_DIR "/exported-form.png")));
}

void MainWindowTest::tabClicksAreRememberedButProgramSelectionsAreNot() {
    TempDir dir;
    WriteSetting(dir, settings::CurrentTab.where, "7");  // above 2: the last tab
    Program program(dir);
    QCOMPARE(program.window->Tabs()->currentIndex(), 2);
    program.window->SelectTab(0);
    QCOMPARE(program.Setting(settings::CurrentTab.where), std::string("7"));
    QTabBar* bar = program.window->Tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(program.window->Tabs()->currentIndex(), 1);
    QCOMPARE(program.Setting(settings::CurrentTab.where), std::string("1"));
}

// How the options read is SearchOptionsTest's; here, that start-up hands the settings file's options to the shell.
void MainWindowTest::findOptionsAreReadAtStartUp() {
    TempDir dir;
    const std::string section = Gbk("查找");
    WriteSettings(dir, section, Gbk("查找对象"), "2");
    WriteSettings(dir, section, Gbk("查找内容"), Gbk("子程序"));
    WriteSettings(dir, section, Gbk("区分大小写"), Gbk("真"));
    const SearchOptions stored = ReadSearchOptions(SettingsFile(dir.File("Quelmora.ini")));
    QVERIFY(stored.text == Gbk("子程序"));
    Program program(dir);
    const SearchOptions& options = program.Shell().FindOptions();
    QVERIFY(options.target == stored.target && options.mode == stored.mode);
    QVERIFY(options.text == stored.text);
    QVERIFY(options.caseSensitive && options.exactMatch == stored.exactMatch);
    QVERIFY(options.multiline == stored.multiline && options.globalMatch == stored.globalMatch);
}

void MainWindowTest::trayIconEvents() {
    TempDir dir;
    Program program(dir);
    program.Shell().OnTrayEvent(TrayLeftClick);
    QVERIFY(!program.window->isVisible());
    program.Shell().OnTrayEvent(TrayDoubleClick);
    QVERIFY(!program.window->isVisible());
    program.Shell().OnTrayEvent(TrayLeftClick);
    QVERIFY(program.window->isVisible());
    QSignalSpy finished(program.window.get(), &MainWindow::ShutDownFinished);
    program.Shell().OnTrayEvent(TrayRightClick);
    QCOMPARE(finished.count(), 1);
    QVERIFY(program.Shell().IsShutDown());
    QVERIFY(!std::filesystem::exists(dir.File("$ide.Html")));
    QCOMPARE(program.Setting(settings::ToolbarShown.where), SettingsText(true));
}

void MainWindowTest::closingWhileAMessageBoxWaitsShutsDownAfterIt() {
    TempDir dir;
    auto window = std::make_unique<MainWindow>(QFile::decodeName(dir.Path().c_str()),
                                               [](std::string_view) { return std::string(); });
    window->Start();
    window->show();
    bool shutDownInsideTheBox = true;
    QTimer::singleShot(100, window.get(), [&] {
        window->close();
        shutDownInsideTheBox = window->Shell().IsShutDown();
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    window->ShowAbout();
    QVERIFY(!shutDownInsideTheBox);
    QTRY_VERIFY(window->Shell().IsShutDown());
}

// Read-only files: said once, "只读" in the caption, the text pane and the labels cannot be edited, and the files
// stay as they were.
void MainWindowTest::aLibraryThatCannotBeWrittenOpensReadOnly() {
    TempDir dir;
    {
        Program first(dir);
        first.AddNode(0, Gbk("甲"), KindCode, "code of A");
    }
    const std::string main = dir.File("Quelmora.edb"), companion = dir.File("Quelmora.edt");
    std::filesystem::permissions(main, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    std::filesystem::permissions(companion, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::string mainBytes = ReadFileBytes(main), companionBytes = ReadFileBytes(companion);
    {
        Program program(dir);
        QCOMPARE(program.prompts.Texts(), std::vector<std::string>{texts::LibraryReadOnlyText()});
        QVERIFY(program.window->windowTitle().contains(QString::fromUtf8("只读")));
        program.Tree().Select(1);
        QCOMPARE(program.window->TextPaneWidget()->toPlainText(), QStringLiteral("code of A"));
        QVERIFY(program.window->TextPaneWidget()->isReadOnly());
        QCOMPARE(program.window->Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Commands that would change the library are greyed out; the others stay.
        QVERIFY(!program.window->Actions().Action(Command::PasteAsNewAuto)->isEnabled());
        QVERIFY(!program.window->Actions().Action(Command::ConvertNode0)->isEnabled());
        QVERIFY(!program.window->Actions().Action(Command::HistoryBackups)->isEnabled());
        QVERIFY(program.window->Actions().Action(Command::CopyCode)->isEnabled());
        program.Shell().Commands().OnNodeRenamed(1, "renamed");
        QCOMPARE(program.Tree().Text(1), Gbk("甲"));
    }
    QCOMPARE(ReadFileBytes(main), mainBytes);
    QCOMPARE(ReadFileBytes(companion), companionBytes);

    // In a folder nobody may write, the page file goes to the temporary folder, so the page pane still shows code.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        Program program(dir);
        QVERIFY(program.window->windowTitle().contains(QString::fromUtf8("只读")));
        const std::string page = program.Shell().PageFilePath();
        QVERIFY(page.rfind(dir.Path(), 0) != 0);
        program.Tree().Select(1);
        program.Shell().WaitForPageFile();
        IdePageRenderer fresh;
        QCOMPARE(ReadFileBytes(page), PageFileContent(fresh, "code of A"));
        program.Close();
        QVERIFY(!std::filesystem::exists(page));
    }
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
}

// A run directory nobody may write, with a library and settings whose files could be written: the library opens
// for reading only (said once, "只读" in the caption), the commands that would change it change nothing, and no file
// of the folder is created, removed or changed.
void MainWindowTest::aReadOnlyRunDirectoryChangesNoFile() {
    TempDir dir;
    {
        Program first(dir);
        first.AddNode(0, Gbk("甲"), KindCode, "code of A", Gbk("备注"));
        first.AddNode(0, Gbk("乙"), KindFolder);
        first.Tree().Select(1);
    }
    auto snapshot = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            files[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
        return files;
    };
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec);
    const auto before = snapshot();
    QVERIFY(before.count("Quelmora.ini") == 1);
    {
        Program program(dir);
        QCOMPARE(program.prompts.Texts(), std::vector<std::string>{texts::LibraryReadOnlyText()});
        QVERIFY(program.window->windowTitle().contains(QString::fromUtf8("只读")));
        QCOMPARE(program.Tree().Selected(), 1);
        CodeTextEdit* pane = program.window->TextPaneWidget();
        QVERIFY(pane->isReadOnly());
        QTest::keyClicks(pane, "typed");
        QCOMPARE(pane->Text(), std::string("code of A"));
        NodeCommands& commands = program.Shell().Commands();
        QCOMPARE(commands.CreateNode(KindCode), NoItem);
        QVERIFY(!commands.DeleteNode());
        QVERIFY(!commands.ConvertNode(KindConstant));
        QVERIFY(!commands.MoveNodeDown());
        commands.OnNodeRenamed(1, "renamed");
        QCOMPARE(program.Tree().Text(1), Gbk("甲"));
        QTabBar* bar = program.window->Tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        program.Tree().Select(2);
        QCOMPARE(program.Tree().ItemCount(), 3);
    }
    const auto after = snapshot();
    std::string changed;  // created, removed or changed
    for (const auto& [name, bytes] : after)
        if (before.count(name) == 0 || before.at(name) != bytes) changed += name + ' ';
    for (const auto& [name, bytes] : before)
        if (after.count(name) == 0) changed += name + ' ';
    QVERIFY2(changed.empty(), changed.c_str());
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
}

// Writes that fail (the store is closed under the window here; a full disk in the store's own tests): the typed
// text stays in the pane on its node with a message in panel 2, a new name is not taken, and closing asks first.
void MainWindowTest::writesThatFailKeepWhatWasTyped() {
    TempDir dir;
    Program program(dir);
    const int x = program.AddNode(0, "X", KindCode, "x");
    const int y = program.AddNode(0, "Y", KindCode, "y");
    program.Tree().Select(x);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "typed");
    program.Shell().Store().CloseDatabase();

    program.Tree().Select(y);
    QCOMPARE(program.Tree().Selected(), x);
    QCOMPARE(program.window->Tree()->currentIndex(), program.window->TreeModel()->ModelIndex(x));
    QCOMPARE(pane->toPlainText(), QStringLiteral("xtyped"));
    QCOMPARE(program.window->Panels().PanelLabel(2)->text(), ToQString(texts::CodeNotStoredText()));

    program.Shell().Commands().OnNodeRenamed(y, "new name");
    QCOMPARE(program.Tree().Text(y), std::string("Y"));
    QCOMPARE(program.window->Panels().PanelLabel(2)->text(), ToQString(texts::NameNotStoredText()));

    program.prompts.otherwise = ScriptedPrompts::Always(MessageAnswer::Cancel);
    program.window->close();
    QVERIFY(!program.Shell().IsShutDown());
    QCOMPARE(program.prompts.Texts().back(), texts::CloseWithUnstoredCodeText());
    QCOMPARE(pane->toPlainText(), QStringLiteral("xtyped"));

    program.prompts.otherwise = ScriptedPrompts::Always(MessageAnswer::Ok);
    program.window->close();
    QVERIFY(program.Shell().IsShutDown());
}

void MainWindowTest::secondStartOnTheSameFolderIsRefused() {
    TempDir dir;
    const QString folder = QFile::decodeName(dir.Path().c_str());
    SingleInstance first(folder);
    QVERIFY(first.Acquire());
    QSignalSpy raised(&first, &SingleInstance::ActivationRequested);
    SingleInstance second(folder + "/.");  // the same folder spelled differently
    QVERIFY(!second.Acquire());
    QVERIFY(second.NotifyRunning());
    QTRY_COMPARE(raised.count(), 1);
    TempDir other;
    SingleInstance elsewhere(QFile::decodeName(other.Path().c_str()));
    QVERIFY(elsewhere.Acquire());
}

// A new node under a folder opens its label where it is, the selection staying put; typing stores the name, and
// Escape writes the unchanged name back.
void MainWindowTest::labelEditsReachTheNodeCommands() {
    TempDir dir;
    Program program(dir);
    const int folder = program.AddNode(0, "F", KindFolder);
    const int method = program.AddNode(folder, "M", KindMethod);
    program.Tree().Select(method);
    const int added = program.Shell().Commands().CreateNode(KindCode);
    QCOMPARE(program.Tree().Selected(), method);
    QCOMPARE(program.window->Tree()->currentIndex(), program.window->TreeModel()->ModelIndex(method));
    QWidget* editor = program.window->Tree()->indexWidget(program.window->TreeModel()->ModelIndex(added));
    QVERIFY(editor != nullptr);
    auto* line = qobject_cast<QLineEdit*>(editor);
    QVERIFY(line != nullptr);
    line->setText(QString::fromUtf8("排序"));  // as typed through an input method
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(program.Tree().Text(added), Gbk("排序"));  // the view commits a moment later
    program.Shell().Store().GoToRecord(program.Tree().RecordNumber(added));
    QCOMPARE(program.Shell().Store().ReadText(FieldName), Gbk("排序"));

    program.Shell().Store().GoToRecord(program.Tree().RecordNumber(method));
    QVERIFY(program.Shell().Store().WriteField(FieldName, std::string("drifted")));
    program.Tree().RequestLabelEdit(method);
    editor = program.window->Tree()->indexWidget(program.window->TreeModel()->ModelIndex(method));
    QVERIFY(editor != nullptr);
    QTest::keyClicks(editor, "typed");
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(program.window->Tree()->indexWidget(program.window->TreeModel()->ModelIndex(method)) == nullptr);
    QCOMPARE(program.Tree().Text(method), std::string("M"));
    program.Shell().Store().GoToRecord(program.Tree().RecordNumber(method));
    QCOMPARE(program.Shell().Store().ReadText(FieldName), std::string("M"));
}

// The refused conversion's message blinks on a timer: the command has returned before the first blink, and
// closing the window while it blinks stops it.
void MainWindowTest::theBlinkingMessageReturnsAtOnceAndStopsWithTheWindow() {
    TempDir dir;
    Program program(dir);
    const int folder = program.AddNode(0, "F", KindFolder);
    program.AddNode(folder, "C", KindCode);
    program.Tree().Select(folder);
    QLabel* message = program.window->Panels().PanelLabel(2);
    QVERIFY(!program.Shell().Commands().ConvertNode(KindCode));
    const QString refused = ToQString(texts::FolderConversionRefusedText());
    QCOMPARE(message->text(), refused);
    QVERIFY(program.Shell().Flash().IsBlinking());
    QTRY_COMPARE_WITH_TIMEOUT(message->text(), QString(), 2000);
    program.window->close();
    QVERIFY(program.Shell().IsShutDown());
    QVERIFY(!program.Shell().Flash().IsBlinking());
    QTest::qWait(1200);
    QCOMPARE(message->text(), QString());
}

// SIGTERM, SIGHUP and SIGINT, routed as the program routes them, store the edit, delete the page file and write the
// layout, as the close button does.
void MainWindowTest::endSignalsRunTheShutdownOfTheCloseButton_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void MainWindowTest::endSignalsRunTheShutdownOfTheCloseButton() {
    QFETCH(int, signal);
    TempDir dir;
    {
        Program program(dir);
        EndSignals endSignals([&program](int) { program.window->EndSession(); });
        QVERIFY(endSignals.IsInstalled());
        const int node = program.AddNode(0, "N", KindCode, "code");
        program.Tree().Select(node);
        program.Shell().WaitForPageFile();
        QTRY_VERIFY(std::filesystem::exists(dir.File("$ide.Html")));
        CodeTextEdit* pane = program.window->TextPaneWidget();
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, "-typed");
        QSignalSpy finished(program.window.get(), &MainWindow::ShutDownFinished);
        ::raise(signal);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(program.Shell().IsShutDown());
        QVERIFY(!std::filesystem::exists(dir.File("$ide.Html")));
        QCOMPARE(ReadSetting(dir, settings::WindowState.where), std::string("0"));
        QVERIFY(program.prompts.Texts().empty());
    }
    Program again(dir);
    QCOMPARE(again.StoredCode(1), std::string("code-typed"));
}

// Nobody may be there to answer when the session ends: a waiting box is answered as Escape would, and a write that
// fails does not hold up the shutdown with the close question.
void MainWindowTest::theEndOfTheSessionAsksNothing() {
    TempDir dir;
    {
        auto window = std::make_unique<MainWindow>(QFile::decodeName(dir.Path().c_str()),
                                                   [](std::string_view) { return std::string(); });
        window->Start();
        window->show();
        QTimer::singleShot(100, window.get(), [&] { window->EndSession(); });
        window->ShowAbout();  // answered by the end of the session
        QTRY_VERIFY(window->Shell().IsShutDown());
    }
    Program program(dir);
    const int x = program.AddNode(0, "X", KindCode, "x");
    program.Tree().Select(x);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    QTest::keyClicks(pane, "typed");
    program.Shell().Store().CloseDatabase();  // the write at shutdown fails
    program.window->EndSession();
    QVERIFY(program.Shell().IsShutDown());
    QVERIFY(program.prompts.Texts().empty());
}

// A remark being edited when the session ends: its window is cancelled without the question about a changed text,
// which nobody may be there to answer, the shutdown runs, and the remark stays as it was.
void MainWindowTest::theEndOfTheSessionCancelsAnOpenTextInputWindow() {
    TempDir dir;
    {
        Program program(dir);
        program.prompts.otherwise =
            ScriptedPrompts::Always(MessageAnswer::No);  // a question would keep the window open
        const int x = program.AddNode(0, "X", KindCode, "x", "old remark");
        program.Tree().Select(x);
        auto openWindow = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* input = qobject_cast<TextInputWindow*>(widget); input != nullptr && input->isVisible())
                    return input;
            return static_cast<TextInputWindow*>(nullptr);
        };
        bool sawWindow = false;
        QTimer::singleShot(100, program.window.get(), [&] {
            TextInputWindow* input = openWindow();
            sawWindow = input != nullptr;
            if (input == nullptr) return;
            QTest::keyClicks(input->findChild<QWidget*>(QString::fromUtf8("编辑框输入区")), " changed");
            program.window->EndSession();
        });
        bool leftOpen = false;
        QTimer::singleShot(5000, program.window.get(), [&] {
            if (TextInputWindow* input = openWindow()) {
                leftOpen = true;
                input->Cancel();
            }
        });
        EditNodeRemark(program.Tree(), program.Shell().Store(), program.window->TextInputs());
        QVERIFY(sawWindow);
        QVERIFY(!leftOpen);
        QVERIFY(program.Shell().IsShutDown());
        QVERIFY(program.prompts.Texts().empty());
    }
    Program again(dir);
    again.Shell().Store().GoToRecord(1);
    QCOMPARE(again.Shell().Store().ReadText(FieldRemark), std::string("old remark"));
}

// Typed code reaches its node once the keys rest for two seconds, without a selection change, so a crash loses no
// more than that.
void MainWindowTest::typingIsStoredOnceTheKeysRest() {
    TempDir dir;
    Program program(dir);
    const int x = program.AddNode(0, "X", KindCode, "x");
    program.Tree().Select(x);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "yz");
    QCOMPARE(program.StoredCode(1), std::string("x"));  // not at every keystroke
    QTRY_COMPARE_WITH_TIMEOUT(program.StoredCode(1), std::string("xyz"), ProgramShell::StoreDelayMs + 3000);
    QCOMPARE(program.Tree().Selected(), x);
    QCOMPARE(pane->toPlainText(), QStringLiteral("xyz"));
}

// The page is rendered away from the window's thread, and a burst of keystrokes renders once, after the last key.
void MainWindowTest::pagesAreRenderedApartAndTypingIsDebounced() {
    TempDir dir;
    std::mutex mutex;
    std::vector<std::string> rendered;
    std::vector<std::thread::id> threads;
    auto window = std::make_unique<MainWindow>(QFile::decodeName(dir.Path().c_str()), [&](std::string_view code) {
        std::lock_guard lock(mutex);
        rendered.emplace_back(code);
        threads.push_back(std::this_thread::get_id());
        return std::string(code);
    });
    window->Start();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(window->Shell().Store().AppendRecord({"N", 0, KindCode, "code", false, {}}));
    const int node = window->Shell().Tree().AddLastChild(0, {"N", KindCode, 1});
    window->Shell().Tree().Select(node);
    CodeTextEdit* pane = window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "abc");
    const std::string page = window->Shell().PageFilePath();
    QTRY_COMPARE(ReadFileBytes(page), std::string("codeabc"));
    std::lock_guard lock(mutex);
    QVERIFY(std::find(rendered.begin(), rendered.end(), "codea") == rendered.end());
    QVERIFY(std::find(rendered.begin(), rendered.end(), "codeab") == rendered.end());
    for (std::thread::id thread : threads) QVERIFY(thread != std::this_thread::get_id());
}

// Starting the web engine takes long: the window is shown first, the page view follows, and it still gets the page.
void MainWindowTest::thePageViewIsMadeOnceTheWindowIsShown() {
    TempDir dir;
    WriteSetting(dir, settings::CurrentTab.where, "1");
    auto window = std::make_unique<MainWindow>(QFile::decodeName(dir.Path().c_str()),
                                               [](std::string_view code) { return "page of " + std::string(code); });
    window->Start();
    QVERIFY(window->findChild<QWebEngineView*>() == nullptr);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->findChild<QWebEngineView*>() != nullptr);
    PageBrowser* browser = window->PagePaneWidget();
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(window->Shell().PageFilePath().c_str()));
    QTRY_VERIFY_WITH_TIMEOUT(browser->url() == target, 20000);
}

// As a tree control does: collapsing the folder of the selected node selects the folder, storing the edit, and
// the next start shows the folder collapsed and selected.
void MainWindowTest::collapsingTheFolderOfTheSelectedNodeSelectsIt() {
    TempDir dir;
    {
        Program program(dir);
        const int folder = program.AddNode(0, "F", KindFolder);
        const int node = program.AddNode(folder, "N", KindCode, "n");
        program.window->Tree()->expand(program.window->TreeModel()->ModelIndex(folder));
        program.window->Tree()->setCurrentIndex(program.window->TreeModel()->ModelIndex(node));
        QCOMPARE(program.Tree().Selected(), node);
        CodeTextEdit* pane = program.window->TextPaneWidget();
        pane->moveCursor(QTextCursor::End);
        QTest::keyClicks(pane, "-typed");

        program.window->Tree()->collapse(program.window->TreeModel()->ModelIndex(folder));
        QCOMPARE(program.Tree().Selected(), folder);
        QCOMPARE(program.window->Tree()->currentIndex(), program.window->TreeModel()->ModelIndex(folder));
        QVERIFY(program.window->Tree()->selectionModel()->isSelected(program.window->TreeModel()->ModelIndex(folder)));
        QCOMPARE(program.StoredCode(2), std::string("n-typed"));
        QCOMPARE(program.Setting(settings::CurrentTreeItem.where), std::to_string(folder));
        QCOMPARE(program.Shell().Current().ShownPosition(), folder);
    }
    Program again(dir);
    QCOMPARE(again.Tree().Selected(), 1);
    QVERIFY(!again.Tree().IsExpanded(1));
    QVERIFY(!again.window->Tree()->isExpanded(again.window->TreeModel()->ModelIndex(1)));
}

// An index that names no item selects nothing: not the root, and the stored index stays, even once the tree has
// the focus (the view makes its first row current then).
void MainWindowTest::aStoredSelectionBeyondTheLastItemSelectsNothing() {
    TempDir dir;
    {
        Program program(dir);
        program.AddNode(0, "A", KindCode, "a");
        program.AddNode(0, "B", KindCode, "b");
    }
    WriteSetting(dir, settings::CurrentTreeItem.where, "50");
    Program program(dir);
    program.window->activateWindow();
    program.window->Tree()->setFocus();
    QTRY_VERIFY(program.window->Tree()->hasFocus());
    QApplication::processEvents();
    QCOMPARE(program.Tree().Selected(), NoItem);
    QVERIFY(!program.window->Tree()->selectionModel()->hasSelection());
    QCOMPARE(program.Setting(settings::CurrentTreeItem.where), std::string("50"));
    QVERIFY(program.window->TextPaneWidget()->isReadOnly());
}

// Connecting lines between the items, and a deep item with a long name shown whole: the column widens and the tree
// scrolls sideways instead of shortening the name to "…".
void MainWindowTest::theTreeDrawsLinesAndScrollsSideways() {
    TempDir dir;
    Program program(dir);
    const int first = program.AddNode(0, "A", KindFolder);
    program.AddNode(0, "B", KindCode);
    int parent = first;
    for (int depth = 0; depth < 10; ++depth) parent = program.AddNode(parent, "F" + std::to_string(depth), KindFolder);
    const std::string longName = "a rather long name of a deeply nested node";
    const int deep = program.AddNode(parent, longName, KindCode);
    QTreeView* tree = program.window->Tree();
    tree->expandAll();
    program.Tree().Select(deep);
    QCOMPARE(tree->textElideMode(), Qt::ElideNone);

    const QModelIndex index = program.window->TreeModel()->ModelIndex(deep);
    const int textWidth = tree->fontMetrics().horizontalAdvance(QString::fromStdString(longName));
    const int needed = tree->indentation() * 12 + tree->iconSize().width() + textWidth;
    QTRY_VERIFY(tree->header()->sectionSize(0) >= needed);
    QTRY_VERIFY(tree->horizontalScrollBar()->maximum() > 0);
    QTRY_VERIFY(tree->viewport()->rect().intersects(tree->visualRect(index)));  // scrolled to it
    QVERIFY(tree->visualRect(index).width() >= tree->iconSize().width() + textWidth);

    // A's own branch column: a dotted line down to B.
    tree->horizontalScrollBar()->setValue(0);
    tree->scrollToTop();
    const QRect a = tree->visualRect(program.window->TreeModel()->ModelIndex(first));
    const QImage shot = tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int linePixels = 0;
    const int x = a.left() - tree->indentation() / 2;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int y = a.top(); y <= a.bottom(); ++y) {
            if (QColor(shot.pixel(x + dx, y)) == TreeBranchStyle::LineColour()) ++linePixels;
        }
    }
    QVERIFY2(linePixels >= a.height() / 3, qPrintable(QStringLiteral("%1 line pixels").arg(linePixels)));
}

// Long texts in a wide or a narrow window: the panels stay side by side inside the bar, each text inside its panel.
void MainWindowTest::statusPanelsCutTheirTextsInsteadOfOverlapping() {
    TempDir dir;
    Program program(dir);
    const std::string name(60, 'N');
    const std::string remark = Gbk("一段很长的备注，") + std::string(70, 'r') + "\r\nsecond line";
    const int node = program.AddNode(0, name, KindCode, "code", remark);
    program.Tree().Select(node);
    StatusPanels& panels = program.window->Panels();
    QCOMPARE(panels.PanelLabel(1)->text().count(QLatin1Char('\n')), 0);  // one line high
    for (const int width : {1400, 552, 260}) {
        program.window->resize(width, 387);
        QStatusBar* bar = program.window->statusBar();
        QTRY_COMPARE(bar->width(), program.window->width());
        QApplication::processEvents();
        for (int i = 0; i < StatusPanelCount; ++i) {
            const QRect panel = panels.Panel(i)->geometry();
            QVERIFY2(panel.right() < bar->width(), qPrintable(QStringLiteral("width %1 panel %2").arg(width).arg(i)));
            QVERIFY(panels.PanelLabel(i)->geometry().right() < panel.width());
            if (i + 1 < StatusPanelCount) QVERIFY(panel.right() < panels.Panel(i + 1)->geometry().left());
        }
        if (width == 1400) QCOMPARE(panels.Panel(0)->width(), panels.FittedPanelWidth(0));
    }
}

// A message of start-up comes before the window is on the screen: it is centred on the screen, not on the place
// the window has not taken yet.
void MainWindowTest::startUpMessagesAreCentredOnTheScreen() {
    TempDir dir;
    quelmora::testing::WriteFileBytes(dir.File("Quelmora.edt"), "a companion without its main file");
    WriteSetting(dir, settings::WindowLeft.where, "0");
    WriteSetting(dir, settings::WindowTop.where, "0");
    QPoint boxCentre;
    QTimer::singleShot(200, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxCentre = box->frameGeometry().center();
            box->close();
        }
    });
    auto window = std::make_unique<MainWindow>(QFile::decodeName(dir.Path().c_str()),
                                               [](std::string_view) { return std::string(); });
    window->Start();
    QVERIFY(!boxCentre.isNull());
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((boxCentre - screenCentre).manhattanLength() < 40,
             qPrintable(QStringLiteral("box at %1,%2").arg(boxCentre.x()).arg(boxCentre.y())));
}

// Bytes of a node's code changed on the disk behind the program's back: selecting the node says so, and this
// start's dated backup, taken before the damage, gives the code back.
void MainWindowTest::aNodeDamagedOnTheDiskIsTakenBackFromABackup() {
    TempDir dir;
    {
        Program program(dir);
        program.AddNode(0, "intact", KindCode, "its code");
        program.AddNode(0, "damaged", KindCode, "the code as stored", "its remark");
    }
    Program program(dir);
    // This start's backups are made in the background, from a snapshot that keeps writers out until then.
    QVERIFY(program.Shell().WaitForStartupCopy());
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(dir.File("Quelmora.edb").c_str(), &db), SQLITE_OK);
    const std::string garble = "ATTACH DATABASE '" + dir.File("Quelmora.edt") +
                               "' AS companion; UPDATE companion.memos SET f4 = 'the cade' "
                               "WHERE seq = 2";
    QCOMPARE(sqlite3_exec(db, garble.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    program.Tree().Select(1);
    QVERIFY(program.prompts.Texts().empty());
    program.prompts.otherwise = ScriptedPrompts::Always(MessageAnswer::Yes);
    program.Tree().Select(2);
    QCOMPARE(program.prompts.Texts().size(), std::size_t{1});
    QVERIFY2(program.prompts.Texts()[0].find(texts::DatedBackupLabelAfter()) != std::string::npos,
             GbkToUtf8(program.prompts.Texts()[0]).c_str());
    QCOMPARE(program.window->TextPaneWidget()->Text(), std::string("the code as stored"));
    QCOMPARE(program.StoredCode(2), std::string("the code as stored"));
    QVERIFY(program.Shell().Store().CheckRecords().empty());
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
