#include "ui/PageBrowser.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <cstdio>
#include <memory>
#include <string_view>
#include <utility>

#include "text/GbkText.h"
#include "ui/QtText.h"

namespace quelmora {
namespace {

// Only local pages: the page file, about:blank and what the page embeds itself.
class LocalOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    LocalOnlyInterceptor(std::atomic<int>& blocked, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), blocked_(blocked) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme();
        const bool local = scheme == QLatin1String("file") || scheme == QLatin1String("about") ||
                           scheme == QLatin1String("data") || scheme == QLatin1String("blob");
        info.block(!local);
        if (!local) ++blocked_;
    }

private:
    std::atomic<int>& blocked_;
};

// The stand-in shows about a screenful of the code: enough to read on while the page comes, cheap to lay out.
constexpr std::size_t StandInBytes = 16 * 1024;
constexpr int StandInLines = 200;
// A first line longer than StandInBytes is cut shorter: laying out one long line costs far more than many short.
constexpr std::size_t StandInLineBytes = 2 * 1024;

// The beginning of a GBK text: whole lines up to StandInLines and StandInBytes, or the start of a first line.
std::string_view BeginningOf(std::string_view code) {
    std::size_t end = 0;
    for (int lines = 0; end < code.size() && lines < StandInLines; ++lines) {
        const std::size_t lineEnd = code.find('\n', end);
        const std::size_t next = lineEnd == std::string_view::npos ? code.size() : lineEnd + 1;
        if (next > StandInBytes) return end > 0 ? code.substr(0, end) : CutAtBoundary(code, StandInLineBytes);
        end = next;
    }
    return code.substr(0, end);
}

// A big page is shown from its beginning first, which the engine lays out in a moment; the whole follows.
constexpr qint64 PageBeginningBytes = 24 * 1024;

// QUELMORA_DEBUG=1: a line on standard error, with the wall clock in milliseconds, when a page file reaches the
// pane and when its load ends, so a script that pressed a key can time the page it brought.
void DebugTiming(const char* what) {
    static const bool wanted = !qEnvironmentVariableIsEmpty("QUELMORA_DEBUG");
    if (!wanted) return;
    std::fprintf(stderr, "quelmora: page %s at %lld ms\n", what,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace

PageBrowser::PageBrowser(QWidget* parent) : QWebEngineView(parent), standIn_(new QPlainTextEdit(this)) {
    standIn_->setReadOnly(true);
    standIn_->setLineWrapMode(QPlainTextEdit::NoWrap);
    standIn_->setFrameShape(QFrame::NoFrame);
    standIn_->hide();
    // An off-the-record profile of our own: no cache or cookies on disk, and the interceptor sees every request.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new LocalOnlyInterceptor(blockedRequests_, profile_));
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    setPage(MakePage());
    // Should a load never report its end, the next page file still gets through.
    loadGuard_ = new QTimer(this);
    loadGuard_->setSingleShot(true);
    loadGuard_->setInterval(5000);
    connect(loadGuard_, &QTimer::timeout, this, [this] { OnLoadFinished(); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (url().isLocalFile()) DebugTiming(ok ? "loaded" : "load stopped");
        engineBusy_ = false;
        OnLoadFinished();
    });
    loading_ = true;
    loadGuard_->start();
    setUrl(QUrl(QStringLiteral("about:blank")));
}

QWebEnginePage* PageBrowser::MakePage() {
    auto* page = new QWebEnginePage(profile_, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setDefaultTextEncoding(QStringLiteral("GBK"));
    return page;
}

void PageBrowser::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(ContextMenu());
    menu->exec(event->globalPos());
}

QMenu* PageBrowser::ContextMenu() {
    auto* menu = new QMenu(this);
    // The web engine's own names for these follow its locale files; the menu says them in Chinese in any case.
    QAction* copy = page()->action(QWebEnginePage::Copy);
    copy->setText(UiText("复制(&C)"));
    QAction* selectAll = page()->action(QWebEnginePage::SelectAll);
    selectAll->setText(UiText("全选(&A)"));
    menu->addAction(copy);
    menu->addAction(selectAll);
    if (!contextActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(contextActions_);
    }
    return menu;
}

PageBrowser::~PageBrowser() {
    // The page must go before the profile it was made with.
    delete page();
}

void PageBrowser::PageComing(const std::string& code) {
    ++pageWanted_;
    // Only a part: the whole of a big node would hold up the window as long as the text pane takes to fill.
    standIn_->setPlainText(
        ToQString(std::string(BeginningOf(code))).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    standIn_->setGeometry(rect());
    standIn_->show();
    standIn_->raise();
    // The engine lays out a big page in one go, for seconds, and would see to nothing else before that page is
    // done (not even to stopping it): an outdated page still loading goes with its page object.
    if (engineBusy_) {
        QWebEnginePage* outdated = page();
        setPage(MakePage());
        delete outdated;
        loadGuard_->stop();
        loading_ = false;
        loadingBeginning_ = false;
        engineBusy_ = false;
    }
}

bool PageBrowser::ShowsStandIn() const {
    return !standIn_->isHidden();
}

void PageBrowser::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    standIn_->setGeometry(rect());
}

void PageBrowser::PageFileChanged(const std::string& path) {
    DebugTiming("file written");
    pageInFile_ = pageWanted_;
    pagePath_ = QFile::decodeName(QByteArray::fromStdString(path));
    pending_ = true;
    if (isVisible()) ScheduleLoad();
}

void PageBrowser::ScheduleLoad() {
    // Keystrokes that come faster than the page loads share one load.
    if (loadScheduled_ || loading_) return;
    loadScheduled_ = true;
    QTimer::singleShot(0, this, [this] { LoadPendingPage(); });
}

void PageBrowser::OnLoadFinished() {
    loadGuard_->stop();
    loading_ = false;
    if (pageLoading_ == pageWanted_ && !standIn_->isHidden()) {
        standIn_->hide();
        DebugTiming("shown");
    }
    // The whole page follows its beginning, unless a newer one is on its way.
    if (std::exchange(loadingBeginning_, false) && !pending_ && pageLoading_ == pageWanted_) {
        loading_ = true;
        engineBusy_ = true;
        loadGuard_->start();
        setUrl(QUrl::fromLocalFile(pagePath_));
        return;
    }
    if (pending_ && isVisible()) ScheduleLoad();
}

void PageBrowser::showEvent(QShowEvent* event) {
    QWebEngineView::showEvent(event);
    if (pending_ && !loading_) LoadPendingPage();
}

void PageBrowser::LoadPendingPage() {
    loadScheduled_ = false;
    if (!pending_ || loading_) return;
    pending_ = false;
    loading_ = true;
    const bool newPage = std::exchange(pageLoading_, pageInFile_) != pageInFile_;
    engineBusy_ = true;
    loadGuard_->start();
    const QUrl target = QUrl::fromLocalFile(pagePath_);
    if (newPage && LoadPageBeginning(target)) return;
    if (url() == target) {
        reload();
    } else {
        setUrl(target);
    }
}

bool PageBrowser::LoadPageBeginning(const QUrl& target) {
    QFile file(pagePath_);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 2 * PageBeginningBytes) return false;
    QByteArray beginning = file.read(PageBeginningBytes);
    // Whole tables where there are some, else up to the end of a tag; the engine closes what is left open. A
    // '>' is never the second byte of a GBK character, and every '>' of the code's text is escaped.
    const qsizetype tableEnd = beginning.lastIndexOf("</table>");
    const qsizetype end = tableEnd >= 0 ? tableEnd + 8 : beginning.lastIndexOf('>') + 1;
    if (end <= 0) return false;
    beginning.truncate(end);
    loadingBeginning_ = true;
    setHtml(ToQString(beginning.toStdString()), target);
    return true;
}

}  // namespace quelmora
