#include "ui/PageExport.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QMimeData>
#include <QPageLayout>
#include <QPageSize>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "library/TreeFolder.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "ui/QtText.h"

namespace quelmora {

namespace {

// Through a temporary file renamed over the target; a new file gets the mode the umask leaves, as any other.
bool WriteWhole(const QString& path, const char* bytes, qint64 size) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes, size) == size && file.commit();
}

bool WriteWhole(const QString& path, const std::string& bytes) {
    return WriteWhole(path, bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace

PageExport::PageExport(Source source, AskPath askPath, Message message, Message progress, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      askPath_(std::move(askPath)),
      message_(std::move(message)),
      progress_(std::move(progress)) {
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(1000);
    connect(progressTimer_, &QTimer::timeout, this, &PageExport::ShowPdfProgress);
}

PageExport::~PageExport() {
    WaitForWriting();
    // The pages go before the profile they were made with, the one left to deleteLater too; a print still under
    // way ends unheard.
    pdfStep_ = PdfStep::None;
    printPage_ = nullptr;
    qDeleteAll(findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly));
}

void PageExport::WaitForWriting() {
    if (worker_.joinable()) worker_.join();
}

std::string PageExport::Html() const {
    return StandalonePage(source_.content(source_.code()), source_.title());
}

QString PageExport::SuggestedName(const char* extension) const {
    // The folder export's rule, so a page and a node's file in an exported folder are named alike.
    const QString name = QString::fromStdString(SafeFileName(source_.title())).trimmed();
    return (name.isEmpty() ? UiText("网页") : name) + QLatin1String(extension);
}

bool PageExport::SavePage() {
    const QString path = askPath_(SuggestedName(".html"), UiText("网页 (*.html *.htm)"));
    if (path.isEmpty()) return false;
    const bool ok = WriteWhole(path, Html());
    message_(
        FromQString(ok ? UiText("网页已保存。") : UiText("网页保存失败，请检查磁盘是否可用，或您是否有写出权限！")));
    return ok;
}

void PageExport::CopyPageAsHtml() {
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(Html()));
    data->setText(ToQString(source_.code()));
    QApplication::clipboard()->setMimeData(data);
    message_(FromQString(UiText("已复制为网页。")));
}

// The page is printed from a document of its own, made from the text pane's code, so the PDF does not depend on
// whether the pane has loaded its latest page, and the code's text block is printed whole. Scripts stay off and
// nothing is fetched: the document names nothing else. Making the document of a big node and writing the PDF
// take long, so they run on a thread of their own; the web engine lays out and prints in its own process.
bool PageExport::ExportPdf() {
    if (PdfUnderWay()) {
        message_(FromQString(UiText("PDF正在导出，请稍候。")));
        return false;
    }
    const QString path = askPath_(SuggestedName(".pdf"), UiText("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return false;
    printDir_ = std::make_unique<QTemporaryDir>();
    if (!printDir_->isValid()) {
        printDir_.reset();
        message_(FromQString(UiText("导出PDF失败。")));
        emit PdfFinished(path, false);
        return false;
    }
    pdfPath_ = path;
    pdfStep_ = PdfStep::Making;
    pdfStarted_ = QDateTime::currentMSecsSinceEpoch();
    ShowPdfProgress();
    progressTimer_->start();
    const QString htmlPath = printDir_->filePath(QStringLiteral("page.html"));
    RunOffThread(
        [code = source_.code(), title = source_.title(), htmlPath] {
            IdePageRenderer renderer;  // the window's renderers stay on their own threads
            return WriteWhole(htmlPath, PrintablePage(renderer, code, title));
        },
        &PageExport::OnPrintPageWritten);
    return true;
}

void PageExport::RunOffThread(std::function<bool()> work, void (PageExport::*done)(bool)) {
    if (worker_.joinable()) worker_.join();  // long done: it hands its result on as its last step
    worker_ = std::thread([this, work = std::move(work), done] {
        const bool ok = work();
        QMetaObject::invokeMethod(
            this, [this, ok, done] { (this->*done)(ok); }, Qt::QueuedConnection);
    });
}

void PageExport::ShowPdfProgress() {
    const QString step = pdfStep_ == PdfStep::Making   ? UiText("正在导出PDF：生成网页")
                         : pdfStep_ == PdfStep::Laying ? UiText("正在导出PDF：排版，页数多时要几分钟")
                                                       : UiText("正在导出PDF：写出文件");
    const qint64 seconds = (QDateTime::currentMSecsSinceEpoch() - pdfStarted_) / 1000;
    progress_(FromQString(step + UiText("……（已用 %1 秒）").arg(seconds)));
}

void PageExport::OnPrintPageWritten(bool ok) {
    if (!ok) return FinishPdf(false);
    if (profile_ == nullptr) {
        profile_ = new QWebEngineProfile(this);  // off the record: nothing kept between runs
        profile_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }
    pdfStep_ = PdfStep::Laying;
    ShowPdfProgress();
    printPage_ = new QWebEnginePage(profile_, this);
    connect(printPage_, &QWebEnginePage::loadFinished, this, &PageExport::OnPdfPageLoaded);
    printPage_->load(QUrl::fromLocalFile(printDir_->filePath(QStringLiteral("page.html"))));
}

void PageExport::OnPdfPageLoaded(bool ok) {
    disconnect(printPage_, &QWebEnginePage::loadFinished, this, &PageExport::OnPdfPageLoaded);
    if (!ok) return FinishPdf(false);
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
    // The bytes come back here and are written as any other file (the engine's own writing makes it private).
    printPage_->printToPdf([this](const QByteArray& pdf) { OnPdfPrinted(pdf); }, layout);
}

void PageExport::OnPdfPrinted(const QByteArray& pdf) {
    if (pdfStep_ != PdfStep::Laying) return;
    if (pdf.isEmpty()) return FinishPdf(false);
    pdfStep_ = PdfStep::Writing;
    ShowPdfProgress();
    RunOffThread([pdf, path = pdfPath_] { return WriteWhole(path, pdf.constData(), pdf.size()); },
                 &PageExport::OnPdfWritten);
}

void PageExport::OnPdfWritten(bool ok) {
    FinishPdf(ok);
}

void PageExport::FinishPdf(bool ok) {
    if (printPage_ != nullptr) {
        printPage_->deleteLater();
        printPage_ = nullptr;
    }
    printDir_.reset();
    progressTimer_->stop();
    pdfStep_ = PdfStep::None;
    message_(FromQString(ok ? UiText("PDF已导出。") : UiText("导出PDF失败。")));
    emit PdfFinished(pdfPath_, ok);
}

std::unique_ptr<PageExport> MakePageExport(PageFeed feed, PageExport::AskPath askPath) {
    PageExport::Source source{std::move(feed.code), std::move(feed.title), std::move(feed.content)};
    return std::make_unique<PageExport>(std::move(source), std::move(askPath), std::move(feed.message),
                                        std::move(feed.progress));
}

}  // namespace quelmora
