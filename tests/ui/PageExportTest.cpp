// The shown node's page as a file of its own, in the real window: saved as HTML that shows as the pane does and
// fetches nothing, copied as HTML with the code as plain text, and printed to a PDF that holds the code's text.
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/ScriptedPrompts.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "ui/ActionTable.h"
#include "ui/MainWindow.h"
#include "ui/Menus.h"
#include "ui/PageBrowser.h"
#include "ui/PageExport.h"
#include "ui/QtText.h"
#include "ui/StatusPanels.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::ScriptedPrompts;
using quelmora::testing::TempDir;

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A subroutine with a local variable, a literal with characters HTML escapes, and a remark.
const char* const SampleCode =
    ".版本 2\r\n.子程序 显示问候, 文本型, 公开\r\n.参数 名字, 文本型\r\n.局部变量 问候, 文本型\r\n"
    "问候 ＝ “你好<&>” ＋ 名字  ' 拼出问候\r\n返回 (问候)\r\n";

class Program {
public:
    explicit Program(const TempDir& dir, const std::string& gbkCode = Utf8ToGbk(SampleCode)) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()),
            [this](std::string_view code) { return PageFileContent(renderer, code); }, &prompts);
        window->Start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        node = AddNode(Utf8ToGbk("问候 / 示例"), gbkCode);
        window->PageExporter().SetPathQuestion([this](const QString& suggested, const QString&) {
            suggestions.push_back(suggested);
            return answer;
        });
    }
    ~Program() {
        if (window) window->close();
    }

    // A new node, selected.
    int AddNode(const std::string& gbkName, const std::string& gbkCode) {
        if (!window->Shell().Store().AppendRecord({gbkName, 0, KindCode, gbkCode, false, {}})) return NoItem;
        const int item =
            window->Shell().Tree().AddLastChild(0, {gbkName, KindCode, window->Shell().Store().CurrentRecordNumber()});
        window->Shell().Tree().Select(item);
        return item;
    }
    QString StatusMessage() { return window->Panels().PanelLabel(2)->text(); }

    IdePageRenderer renderer;
    ScriptedPrompts prompts{ScriptedPrompts::Always(MessageAnswer::Ok)};
    std::unique_ptr<MainWindow> window;
    int node = NoItem;
    QString answer;
    QStringList suggestions;
};

// Loads a file into a page view of its own, as the pane shows pages, and waits until its tables are drawn.
bool ShowInView(PageBrowser& view, const std::string& path) {
    const QUrl target = QUrl::fromLocalFile(QFile::decodeName(path.c_str()));
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                     [&](bool ok) { loaded = loaded || (ok && view.url() == target); });
    view.PageFileChanged(path);
    return QTest::qWaitFor([&] { return loaded; }, 20000);
}

QImage Shot(PageBrowser& view) {
    return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool DrawsTheTables(PageBrowser& view) {
    const QImage image = Shot(view);
    const QRgb headerGrey = qRgb(0xF0, 0xF0, 0xF0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == headerGrey) return true;
    return false;
}

}  // namespace

class PageExportTest : public QObject {
    Q_OBJECT
private slots:
    void savedPageShowsAsThePaneDoesAndFetchesNothing();
    void cancelledSaveWritesNothing();
    void copyPutsHtmlAndThePlainCode();
    void pdfHoldsTheCodesText();
    void pdfHoldsTheWholePageWithItsLongLines();
    void suggestedNamesAreSafeFileNames();
    void stoppedPageSaysWhereInThePane();
    void commandsInTheExtensionMenuAndThePanesMenu();
};

void PageExportTest::savedPageShowsAsThePaneDoesAndFetchesNothing() {
    TempDir dir;
    Program program(dir);
    program.answer = QFile::decodeName(dir.File("saved.html").c_str());
    QVERIFY(program.window->PageExporter().SavePage());
    QCOMPARE(program.suggestions, QStringList{Text("问候 _ 示例.html")});
    const std::string saved = ReadFileBytes(dir.File("saved.html"));
    QVERIFY(saved.rfind("<html><head><meta charset=\"utf-8\"><title>问候 / 示例</title>", 0) == 0);
    QVERIFY(saved.find("“你好&lt;&amp;&gt;”") != std::string::npos);

    // The pane's page file and the saved file, each in a view of the same size: the same picture, and nothing
    // asked of the network.
    program.window->Shell().WaitForPageFile();
    PageBrowser pane, file;
    for (PageBrowser* view : {&pane, &file}) {
        view->resize(700, 420);
        view->show();
    }
    QVERIFY(ShowInView(pane, dir.File("$ide.Html")));
    QVERIFY(ShowInView(file, dir.File("saved.html")));
    QTRY_VERIFY_WITH_TIMEOUT(DrawsTheTables(pane) && DrawsTheTables(file), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(Shot(pane) == Shot(file), 10000);
    QCOMPARE(file.BlockedRequests(), 0);
    std::filesystem::create_directories(QUELMORA_SCREENSHOT_DIR);
    QVERIFY(Shot(pane).save(QStringLiteral(QUELMORA_SCREENSHOT_DIR "/page-pane.png")));
    QVERIFY(Shot(file).save(QStringLiteral(QUELMORA_SCREENSHOT_DIR "/page-saved-file.png")));
}

void PageExportTest::cancelledSaveWritesNothing() {
    TempDir dir;
    Program program(dir);
    const auto before = std::filesystem::directory_iterator(dir.Path());
    const std::size_t files = std::distance(before, std::filesystem::directory_iterator());
    QVERIFY(!program.window->PageExporter().SavePage());
    QVERIFY(!program.window->PageExporter().ExportPdf());
    QCOMPARE(std::size_t(
                 std::distance(std::filesystem::directory_iterator(dir.Path()), std::filesystem::directory_iterator())),
             files);
    // A place that cannot be written is said, not taken for done.
    program.answer = QFile::decodeName(dir.File("missing/saved.html").c_str());
    QVERIFY(!program.window->PageExporter().SavePage());
}

void PageExportTest::copyPutsHtmlAndThePlainCode() {
    TempDir dir;
    Program program(dir);
    QApplication::clipboard()->clear();
    program.window->PageExporter().CopyPageAsHtml();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data != nullptr);
    QVERIFY(data->hasHtml());
    QVERIFY(data->html().contains(Text("“你好&lt;&amp;&gt;”")));
    QVERIFY(data->html().contains(QStringLiteral("<table")));
    QCOMPARE(data->text(), QString::fromUtf8(SampleCode));
}

void PageExportTest::pdfHoldsTheCodesText() {
    TempDir dir;
    Program program(dir);
    program.answer = QFile::decodeName(dir.File("page.pdf").c_str());
    QSignalSpy finished(&program.window->PageExporter(), &PageExport::PdfFinished);
    QVERIFY(program.window->PageExporter().ExportPdf());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.front().at(1).toBool(), true);
    const std::string pdf = ReadFileBytes(dir.File("page.pdf"));
    QVERIFY(pdf.rfind("%PDF", 0) == 0);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, scripts/install-deps) is needed to read the PDF");
    QProcess reader;
    reader.start(pdftotext, {QFile::decodeName(dir.File("page.pdf").c_str()), QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(30000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    for (const char* word : {"显示问候", "拼出问候", "你好<&>"}) QVERIFY2(text.contains(Text(word)), word);
}

void PageExportTest::commandsInTheExtensionMenuAndThePanesMenu() {
    TempDir dir;
    Program program(dir);
    QMenu* extension = program.window->Menus().SubmenuOf(Submenu::Extension);
    QStringList texts;
    for (const QAction* action : extension->actions())
        if (!action->isSeparator()) texts << action->text();
    QVERIFY(texts.contains(Text("保存网页...")));
    QVERIFY(texts.contains(Text("复制为网页")));
    QVERIFY(texts.contains(Text("导出PDF...")));
    // The page pane's own menu offers the same three commands.
    const QList<QAction*> paneActions = program.window->PagePaneWidget()->ContextActions();
    QCOMPARE(paneActions.size(), 3);
    for (const Command command : {Command::SavePage, Command::CopyPageAsHtml, Command::ExportPagePdf})
        QVERIFY(paneActions.contains(program.window->Actions().Action(command)));
    // The menu's command runs the copy.
    QApplication::clipboard()->clear();
    program.window->Actions().Action(Command::CopyPageAsHtml)->trigger();
    QVERIFY(QApplication::clipboard()->mimeData()->hasHtml());
}

// A page longer than the paper and wider than it: every line of the code reaches the PDF, in the text block
// (which printed only its first lines as a box that scrolls) and in the code tables (whose long cells were cut
// at the paper's edge). The file gets the mode of any other saved file, and the status bar tells the export
// while it runs and when it is done.
void PageExportTest::pdfHoldsTheWholePageWithItsLongLines() {
    const mode_t umaskBefore = ::umask(022);
    std::string code = Utf8ToGbk(".版本 2\r\n.DLL命令 取窗口, 整数型, \"user32.dll\", \"FindWindowA\", , 备注开始") +
                       std::string(250, 'r') + Utf8ToGbk("备注结束\r\n.子程序 长行\r\n");
    QStringList lines;
    for (int i = 0; i < 2000; ++i) {
        QString line = QStringLiteral("L%1 ").arg(i, 4, 10, QLatin1Char('0'));
        while (line.size() < 295) line += QStringLiteral("abcdefghi%1").arg(i % 10);
        line.truncate(295);
        line += QStringLiteral("E%1").arg(i, 4, 10, QLatin1Char('0'));  // 300 characters
        lines << line;
        code += line.toStdString() + "\r\n";
    }
    TempDir dir;
    Program program(dir, code);
    program.answer = QFile::decodeName(dir.File("long.pdf").c_str());
    PageExport& exporter = program.window->PageExporter();
    QSignalSpy finished(&exporter, &PageExport::PdfFinished);
    QVERIFY(exporter.ExportPdf());
    QVERIFY(program.StatusMessage().startsWith(Text("正在导出PDF")));
    QVERIFY(exporter.PdfUnderWay());
    QVERIFY(!exporter.ExportPdf());  // one at a time, and said so
    QCOMPARE(program.StatusMessage(), Text("PDF正在导出，请稍候。"));
    QVERIFY(finished.wait(600000));
    QCOMPARE(finished.front().at(1).toBool(), true);
    QCOMPARE(program.StatusMessage(), Text("PDF已导出。"));

    program.answer = QFile::decodeName(dir.File("long.html").c_str());
    QVERIFY(exporter.SavePage());
    ::umask(umaskBefore);
    struct stat pdfStat {};
    struct stat htmlStat {};
    QCOMPARE(::stat(dir.File("long.pdf").c_str(), &pdfStat), 0);
    QCOMPARE(::stat(dir.File("long.html").c_str(), &htmlStat), 0);
    QCOMPARE(pdfStat.st_mode & 0777, mode_t(0644));
    QCOMPARE(pdfStat.st_mode & 0777, htmlStat.st_mode & 0777);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, scripts/install-deps) is needed to read the PDF");
    QProcess reader;
    reader.start(pdftotext,
                 {QStringLiteral("-raw"), QFile::decodeName(dir.File("long.pdf").c_str()), QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(60000));
    // Wrapped lines and page ends put white space into the text; without it each line is found whole, in order.
    QString text = QString::fromUtf8(reader.readAllStandardOutput());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    qsizetype at = 0;
    for (const QString& line : lines) {
        at = text.indexOf(QString(line).remove(QLatin1Char(' ')), at);
        QVERIFY2(at >= 0, qPrintable(line.left(5)));
    }
    const QString remark = Text("备注开始") + QString(250, QLatin1Char('r')) + Text("备注结束");
    QCOMPARE(text.count(remark), 2);  // in the DLL table and in the text block
}

void PageExportTest::suggestedNamesAreSafeFileNames() {
    TempDir dir;
    Program program(dir);
    const struct {
        const char* name;
        const char* suggested;
    } cases[] = {
        {"a<b>:c\"d|e*f?g", "a_b__c_d_e_f_g.html"},
        {"问候 / 示例\\二", "问候 _ 示例_二.html"},
        {"名字. ", "名字.html"},
        {"  ", "网页.html"},
    };
    for (const auto& c : cases) {
        program.AddNode(Utf8ToGbk(c.name), Utf8ToGbk(SampleCode));
        QCOMPARE(program.window->PageExporter().SuggestedName(".html"), Text(c.suggested));
    }
    program.answer.clear();
    program.suggestions.clear();
    QVERIFY(!program.window->PageExporter().SavePage());
    QCOMPARE(program.suggestions, QStringList{Text("网页.html")});
}

// The real window's page pane on a text that stops: shared-snippet comments at the top, the code before the
// stop, and the stop line naming the line it stopped at. The picture goes to build/screenshots/stopped-page.png.
void PageExportTest::stoppedPageSaysWhereInThePane() {
    TempDir dir;
    const std::string code = Utf8ToGbk(
        "' 取自论坛的一段代码\r\n' 作者：某人\r\n.版本 2\r\n\r\n.程序集 窗口程序集1\r\n"
        ".子程序 显示问候, 文本型, 公开\r\n.参数 名字, 文本型\r\n返回 (“你好” ＋ 名字)  ' 拼出问候\r\n"
        ".程序集 窗口程序集2\r\n.子程序 另一个\r\n调试输出 (1)\r\n");
    Program program(dir, code);
    program.window->resize(900, 600);
    program.window->Tabs()->setCurrentIndex(1);
    program.window->Shell().WaitForPageFile();
    const std::string page = GbkToUtf8(ReadFileBytes(dir.File("$ide.Html")));
    QVERIFY(page.find("以下内容自第 9 行起无法按 IDE 样式显示") != std::string::npos);
    QVERIFY(page.find("<font color=red>.程序集 窗口程序集2</font>") != std::string::npos);
    QVERIFY(page.find("取自论坛的一段代码") != std::string::npos);
    PageBrowser* pane = program.window->PagePaneWidget();
    const QUrl pageUrl = QUrl::fromLocalFile(QFile::decodeName(dir.File("$ide.Html").c_str()));
    QTRY_VERIFY_WITH_TIMEOUT(pane->url() == pageUrl && !pane->HasPendingLoad() && DrawsTheTables(*pane), 20000);
    QTest::qWait(300);
    std::filesystem::create_directories(QUELMORA_SCREENSHOT_DIR);
    QVERIFY(program.window->grab().save(QStringLiteral(QUELMORA_SCREENSHOT_DIR "/stopped-page.png")));
}

QTEST_MAIN(PageExportTest)
#include "PageExportTest.moc"
