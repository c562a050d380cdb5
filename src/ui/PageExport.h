#pragma once
// The shown node's page as a file of its own: "保存网页..." writes it as one self-contained HTML file, "复制为网页"
// puts it on the clipboard as HTML with the code as the plain-text alternative (so it pastes with the IDE's look
// into a forum editor or a word processor), "导出PDF..." prints it to a PDF. The page is made from the text pane's
// code, as the page pane shows it.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/CommandAssembly.h"

class QTimer;
class QWebEnginePage;
class QWebEngineProfile;
class QTemporaryDir;

namespace quelmora {

class PageExport : public QObject, public PageFileCommands {
    Q_OBJECT
public:
    struct Source {
        std::function<std::string()> code;                     // GBK: the text pane's text
        std::function<std::string()> title;                    // GBK: the shown node's name
        std::function<std::string(std::string_view)> content;  // the page file's bytes for a code text
    };
    // Asks where to write: a suggested file name and a file-type filter; an empty answer cancels.
    using AskPath = std::function<QString(const QString& suggested, const QString& filter)>;
    // A message for the status bar (GBK).
    using Message = std::function<void(const std::string&)>;

    // message tells how a command ended; progress says what a PDF export is doing while it runs.
    PageExport(Source source, AskPath askPath, Message message, Message progress, QObject* parent = nullptr);
    ~PageExport() override;
    // Returns once a file that an export writes off the window's thread is written (as the destructor waits).
    void WaitForWriting();

    void SetPathQuestion(AskPath askPath) { askPath_ = std::move(askPath); }

    // The page as one HTML document, UTF-8.
    std::string Html() const;
    // The file name offered for the page: the node's name, safe on every system, with the extension.
    QString SuggestedName(const char* extension) const;

    bool SavePage() override;
    void CopyPageAsHtml() override;
    // Starts printing and returns at once: the page is made and the PDF written off the window's thread, the
    // layout is the web engine's; progress tells each step and PdfFinished how it ended. False when nothing was
    // started (cancelled, or a print still under way).
    bool ExportPdf() override;
    bool PdfUnderWay() const { return pdfStep_ != PdfStep::None; }

signals:
    void PdfFinished(const QString& path, bool ok);

private:
    enum class PdfStep { None, Making, Laying, Writing };

    void RunOffThread(std::function<bool()> work, void (PageExport::*done)(bool));
    void ShowPdfProgress();
    void OnPrintPageWritten(bool ok);
    void OnPdfPageLoaded(bool ok);
    void OnPdfPrinted(const QByteArray& pdf);
    void OnPdfWritten(bool ok);
    void FinishPdf(bool ok);

    Source source_;
    AskPath askPath_;
    Message message_;
    Message progress_;
    QWebEngineProfile* profile_ = nullptr;
    QWebEnginePage* printPage_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    std::unique_ptr<QTemporaryDir> printDir_;
    std::thread worker_;
    QString pdfPath_;
    PdfStep pdfStep_ = PdfStep::None;
    qint64 pdfStarted_ = 0;  // ms since the epoch
};

// The page-file commands over what the command assembly feeds them, asking for paths with askPath.
std::unique_ptr<PageExport> MakePageExport(PageFeed feed, PageExport::AskPath askPath);

}  // namespace quelmora
