// The shown node's page as a file of its own, in the real window: saved as HTML that shows as the pane does and
// fetches nothing, copied as HTML with the code as plain text, and printed to a PDF that holds the code's text.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "library/NodeRecord.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"
#include "ui/ActionTable.h"
#include "ui/MainWindow.h"
#include "ui/Menus.h"
#include "ui/PageBrowser.h"
#include "ui/PageExport.h"
#include "ui/QtText.h"

using namespace quelmora;
using quelmora::testing::ReadFileBytes;
using quelmora::testing::TempDir;

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class NoPrompts : public UserPrompts {
public:
    MessageAnswer ShowMessage(const std::string&, MessageButtons, MessageIcon, const std::string&) override {
        return MessageAnswer::Ok;
    }
};

// A subroutine with a local variable, a literal with characters HTML escapes, and a remark.
const char* const SampleCode =
    ".版本 2\r\n.子程序 显示问候, 文本型, 公开\r\n.参数 名字, 文本型\r\n.局部变量 问候, 文本型\r\n"
    "问候 ＝ “你好<&>” ＋ 名字  ' 拼出问候\r\n返回 (问候)\r\n";

class Program {
public:
    explicit Program(const TempDir& dir) {
        window = std::make_unique<MainWindow>(
            QFile::decodeName(dir.Path().c_str()),
            [this](std::string_view code) { return PageFileContent(renderer, code); }, &prompts);
        window->Start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const std::string name = Utf8ToGbk("问候 / 示例");
        window->Shell().Store().AppendRecord({name, 0, KindCode, Utf8ToGbk(SampleCode), false, {}});
        node = window->Shell().Tree().AddLastChild(0, {name, KindCode, window->Shell().Store().CurrentRecordNumber()});
        window->Shell().Tree().Select(node);
        window->PageExporter().SetPathQuestion([this](const QString& suggested, const QString&) {
            suggestions.push_back(suggested);
            return answer;
        });
    }
    ~Program() {
        if (window) window->close();
    }

    IdePageRenderer renderer;
    NoPrompts prompts;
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

QTEST_MAIN(PageExportTest)
#include "PageExportTest.moc"
