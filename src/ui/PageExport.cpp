#include "ui/PageExport.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "render/PageFile.h"
#include "ui/QtText.h"

namespace quelmora {

namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool WriteWhole(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
           file.commit();
}

// File names cannot hold a slash; the rest of a node's name may stay.
QString FileNameFor(QString name) {
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name = name.trimmed();
    return name.isEmpty() ? Text("网页") : name;
}

}  // namespace

PageExport::PageExport(Source source, AskPath askPath, Message message, QObject* parent)
    : QObject(parent), source_(std::move(source)), askPath_(std::move(askPath)), message_(std::move(message)) {}

PageExport::~PageExport() = default;

std::string PageExport::Html() const {
    return StandalonePage(source_.content(source_.code()), source_.title());
}

QString PageExport::SuggestedName(const char* extension) const {
    return FileNameFor(ToQString(source_.title())) + QLatin1String(extension);
}

bool PageExport::SavePage() {
    const QString path = askPath_(SuggestedName(".html"), Text("网页 (*.html *.htm)"));
    if (path.isEmpty()) return false;
    const bool ok = WriteWhole(path, Html());
    message_(FromQString(ok ? Text("网页已保存。") : Text("网页保存失败，请检查磁盘是否可用，或您是否有写出权限！")));
    return ok;
}

void PageExport::CopyPageAsHtml() {
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(Html()));
    data->setText(ToQString(source_.code()));
    QApplication::clipboard()->setMimeData(data);
    message_(FromQString(Text("已复制为网页。")));
}

// The page is printed from a page of its own, loaded from the saved HTML, so the PDF does not depend on whether
// the pane has loaded its latest page. Scripts stay off and nothing is fetched: the document names nothing else.
bool PageExport::ExportPdf() {
    if (printPage_ != nullptr) return false;
    const QString path = askPath_(SuggestedName(".pdf"), Text("PDF 文件 (*.pdf)"));
    if (path.isEmpty()) return false;
    printDir_ = std::make_unique<QTemporaryDir>();
    const QString htmlPath = printDir_->filePath(QStringLiteral("page.html"));
    if (!printDir_->isValid() || !WriteWhole(htmlPath, Html())) {
        printDir_.reset();
        message_(FromQString(Text("导出PDF失败。")));
        emit PdfFinished(path, false);
        return false;
    }
    pdfPath_ = path;
    if (profile_ == nullptr) {
        profile_ = new QWebEngineProfile(this);  // off the record: nothing kept between runs
        profile_->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }
    printPage_ = new QWebEnginePage(profile_, this);
    connect(printPage_, &QWebEnginePage::loadFinished, this, &PageExport::OnPdfPageLoaded);
    printPage_->load(QUrl::fromLocalFile(htmlPath));
    return true;
}

void PageExport::OnPdfPageLoaded(bool ok) {
    QWebEnginePage* page = printPage_;
    auto finish = [this, page](bool printed) {
        page->deleteLater();
        printPage_ = nullptr;
        printDir_.reset();
        message_(FromQString(printed ? Text("PDF已导出。") : Text("导出PDF失败。")));
        emit PdfFinished(pdfPath_, printed);
    };
    if (!ok) {
        finish(false);
        return;
    }
    disconnect(page, &QWebEnginePage::loadFinished, this, &PageExport::OnPdfPageLoaded);
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [finish](const QString&, bool printed) { finish(printed); });
    page->printToPdf(pdfPath_);
}

}  // namespace quelmora
