#pragma once
// The page pane "网页框": shows the page file read as GBK, runs no JavaScript and loads nothing from the
// network. A new page file is loaded at once while the pane is visible, else when it is shown next.
#include <QList>
#include <QString>
#include <QWebEngineView>
#include <atomic>

#include "app/PagePane.h"

class QAction;
class QMenu;
class QTimer;
class QWebEngineProfile;

namespace quelmora {

class PageBrowser : public QWebEngineView, public PageView {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget* parent = nullptr);
    ~PageBrowser() override;

    void PageFileChanged(const std::string& path) override;
    // True while a page file change waits to be loaded.
    bool HasPendingLoad() const { return pending_; }
    // The commands the pane's context menu offers below the page's own copy and select-all.
    void SetContextActions(QList<QAction*> actions) { contextActions_ = std::move(actions); }
    const QList<QAction*>& ContextActions() const { return contextActions_; }
    // The pane's context menu, all in Chinese: the page's copy and select-all, then the context actions. The
    // caller owns it.
    QMenu* ContextMenu();
    // How many requests for anything but a local page (file, about, data, blob) were stopped so far.
    int BlockedRequests() const { return blockedRequests_; }

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ScheduleLoad();
    void LoadPendingPage();
    void OnLoadFinished();

    std::atomic<int> blockedRequests_{0};  // counted by the request filter
    QWebEngineProfile* profile_;
    QTimer* loadGuard_;
    QString pagePath_;
    QList<QAction*> contextActions_;
    bool pending_ = false;
    bool loadScheduled_ = false;
    // A load is under way. A new one waits for it: a navigation started while the first page (about:blank) is
    // still loading can be dropped by the engine, which left the pane blank until the next change.
    bool loading_ = false;
};

}  // namespace quelmora
