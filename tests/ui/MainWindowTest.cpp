// Widget tests of the main window on a fresh temporary run directory each.
#include <QApplication>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QLocalServer>
#include <QMessageBox>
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
#include <memory>
#include <string>
#include <vector>

#include "app/AppTexts.h"
#include "app/CurrentNode.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "library/SettingsKeys.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "text/GbkText.h"
#include "ui/CodeTextEdit.h"
#include "ui/CodeTreeModel.h"
#include "ui/MainWindow.h"
#include "ui/PageBrowser.h"
#include "ui/QtText.h"
#include "ui/SingleInstance.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::TempDir;

namespace {

class RecordingPrompts : public UserPrompts {
public:
    std::vector<std::string> messages;
    MessageAnswer ShowMessage(const std::string& text, MessageButtons, MessageIcon, const std::string&) override {
        messages.push_back(text);
        return MessageAnswer::Ok;
    }
};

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
        Shell().Store().AppendRecord({name, parent, kind, code, false, remark});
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
    RecordingPrompts prompts;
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
    void statusPanelsFitTheirTexts();
    void anEditIsStoredOnTheNextSelectionChangeAndAtExit();
    void uneditedCodeKeepsItsBytes();
    void noSelectionShowsNothingAndWritesNothing();
    void aRefillForgetsTheShownNode();
    void settingsEdgeCases_data();
    void settingsEdgeCases();
    void maximisedAndMinimisedAtExit();
    void layoutFollowsBarsAndSplitter();
    void pageFileHoldsTheRenderedPageAndGoesAtExit();
    void pagePaneLoadsNothingFromTheNetwork();
    void exportedFormModuleIsShownToItsEnd();
    void tabClicksAreRememberedButProgramSelectionsAreNot();
    void trayIconEvents();
    void findOptionsAreReadAtStartUp();
    void closingWhileAMessageBoxWaitsShutsDownAfterIt();
    void secondStartOnTheSameFolderIsRefused();
    void labelEditsReachTheNodeCommands();
    void theBlinkingMessageReturnsAtOnceAndStopsWithTheWindow();
};

void MainWindowTest::firstStartInAnEmptyFolder() {
    TempDir dir;
    Program program(dir);
    QVERIFY(std::filesystem::exists(dir.File("Quelmora.edb")));
    QVERIFY(std::filesystem::exists(dir.File("Quelmora.edt")));
    QVERIFY(program.prompts.messages.empty());
    QCOMPARE(program.Tree().ItemCount(), 1);
    QCOMPARE(program.Tree().Text(0), Gbk("易语言代码"));
    QCOMPARE(program.Tree().Selected(), 0);
    QCOMPARE(program.window->TextPaneWidget()->Text(), texts::AboutText());
    QCOMPARE(program.window->Tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(program.window->TreeModel()->flags(program.window->TreeModel()->ModelIndex(0)) & Qt::ItemIsEditable));
    QCOMPARE(program.window->frameGeometry().size(), QSize(DesignedWindowWidth, DesignedWindowHeight));
    QVERIFY(program.window->windowTitle().contains(QStringLiteral("Quelmora 1.4.3")));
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

void MainWindowTest::statusPanelsFitTheirTexts() {
    TempDir dir;
    Program program(dir);
    const int node = program.AddNode(0, "0123456789", KindCode);
    program.Tree().Select(node);
    QCOMPARE(program.window->Panels().Panel(0)->width(), 90);
    QCOMPARE(program.window->Panels().Panel(1)->width(), 30);
    QCOMPARE(program.window->Panels().Panel(2)->width(), 30);
    program.Tree().Select(0);
    QCOMPARE(program.window->Panels().Panel(1)->width(), StatusPanelWidth(texts::RootRemarkText()));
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

void MainWindowTest::noSelectionShowsNothingAndWritesNothing() {
    TempDir dir;
    Program program(dir);
    const int a = program.AddNode(0, "A", KindCode, "code A");
    const int b = program.AddNode(0, "B", KindCode, "code B", "remark B");
    program.Tree().Select(b);
    program.Tree().Select(NoItem);
    CodeTextEdit* pane = program.window->TextPaneWidget();
    QCOMPARE(pane->toPlainText(), QString());
    QVERIFY(pane->isReadOnly());
    QCOMPARE(program.window->Panels().PanelLabel(1)->text(), QString());
    QVERIFY(!program.window->Tree()->currentIndex().isValid());
    QTest::keyClicks(pane, "typed");  // read-only: nothing arrives
    program.Tree().Select(a);
    program.Close();
    Program again(dir);
    QCOMPARE(again.StoredCode(1), std::string("code A"));
    QCOMPARE(again.StoredCode(2), std::string("code B"));
}

void MainWindowTest::aRefillForgetsTheShownNode() {
    TempDir dir;
    Program program(dir);
    program.AddNode(0, "A", KindCode, "code A");
    const int b = program.AddNode(0, "B", KindCode, "code B");
    program.AddNode(b, "C", KindCode, "code C");
    program.Tree().Select(b);
    QTest::keyClicks(program.window->TextPaneWidget(), "edit ");
    // Refill with B's subtree gone from the tree: index 2 now names C.
    program.Shell().Store().GoToRecord(2);
    program.Shell().Store().MarkDeleted();
    program.Shell().Store().GoToRecord(3);
    program.Shell().Store().WriteField(FieldParent, 0);
    program.Shell().Store().PurgeDeleted();
    program.Shell().Library().FillTree();
    QCOMPARE(program.Shell().Current().ShownPosition(), 0);
    QVERIFY(program.window->TextPaneWidget()->isReadOnly());
    program.Tree().Select(1);
    QCOMPARE(program.StoredCode(2), std::string("code C"));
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
        QCOMPARE(program.window->frameGeometry().size(), QSize(600, 420));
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
    QCOMPARE(program.window->frameGeometry().size(), QSize(600, 420));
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
    QCOMPARE(ReadFileBytes(page), PageFileContent(fresh, code));
    QVERIFY(StartsWith(ReadFileBytes(page),
                       "<body style='border:0px none #CCCCCC;'><style>td{white-space:nowrap;}</style>"));

    CodeTextEdit* pane = program.window->TextPaneWidget();
    pane->moveCursor(QTextCursor::End);
    QTest::keyClicks(pane, "1");
    QCOMPARE(ReadFileBytes(page), PageFileContent(fresh, code + "1"));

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
    QSignalSpy loaded(&browser, &QWebEngineView::loadFinished);
    browser.PageFileChanged(page);
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 20000);
    QTest::qWait(300);
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(browser.title() != QStringLiteral("ran"));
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

void MainWindowTest::findOptionsAreReadAtStartUp() {
    TempDir dir;
    const std::string section = Gbk("查找");
    WriteSettings(dir, section, Gbk("查找对象"), "2");
    WriteSettings(dir, section, Gbk("查找模式"), "5");  // out of range: plain
    WriteSettings(dir, section, Gbk("查找内容"), Gbk("子程序"));
    WriteSettings(dir, section, Gbk("区分大小写"), Gbk("真"));
    WriteSettings(dir, section, Gbk("精确匹配"), "1");  // only "真" is true
    Program program(dir);
    const SearchOptions& options = program.Shell().FindOptions();
    QCOMPARE(options.target, 2);
    QCOMPARE(options.mode, 0);
    QVERIFY(options.text == Gbk("子程序"));
    QVERIFY(options.caseSensitive);
    QVERIFY(!options.exactMatch);
    QVERIFY(!options.multiline);
    QVERIFY(!options.globalMatch);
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
    program.Shell().Store().WriteField(FieldName, std::string("drifted"));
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

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
