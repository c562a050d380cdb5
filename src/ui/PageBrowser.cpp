#include "ui/PageBrowser.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <cstdio>
#include <memory>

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

// QUELMORA_DEBUG=1: a line on standard error, with the wall clock in milliseconds, when a page file reaches the
// pane and when its load ends, so a script that pressed a key can time the page it brought.
void DebugTiming(const char* what) {
    static const bool wanted = !qEnvironmentVariableIsEmpty("QUELMORA_DEBUG");
    if (!wanted) return;
    std::fprintf(stderr, "quelmora: page %s at %lld ms\n", what,
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
}

}  // namespace

PageBrowser::PageBrowser(QWidget* parent) : QWebEngineView(parent) {
    // An off-the-record profile of our own: no cache or cookies on disk, and the interceptor sees every request.
    profile_ = new QWebEngineProfile(this);
    profile_->setUrlRequestInterceptor(new LocalOnlyInterceptor(blockedRequests_, profile_));
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    auto* page = new QWebEnginePage(profile_, this);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setDefaultTextEncoding(QStringLiteral("GBK"));
    setPage(page);
    // Should a load never report its end, the next page file still gets through.
    loadGuard_ = new QTimer(this);
    loadGuard_->setSingleShot(true);
    loadGuard_->setInterval(5000);
    connect(loadGuard_, &QTimer::timeout, this, [this] { OnLoadFinished(); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (url().isLocalFile()) DebugTiming(ok ? "loaded" : "load stopped");
        OnLoadFinished();
    });
    loading_ = true;
    loadGuard_->start();
    setUrl(QUrl(QStringLiteral("about:blank")));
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

void PageBrowser::PageFileChanged(const std::string& path) {
    DebugTiming("file written");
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
    loadGuard_->start();
    const QUrl target = QUrl::fromLocalFile(pagePath_);
    if (url() == target) {
        reload();
    } else {
        setUrl(target);
    }
}

}  // namespace quelmora
