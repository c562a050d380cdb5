#pragma once
// The page pane "网页框": shows the page file read as GBK, runs no JavaScript and loads nothing from the
// network. A new page file is loaded at once while the pane is visible, else when it is shown next.
//
// A page of a big node takes the engine a while to lay out. Once another node is selected the pane never shows
// the page of the one before: the new node's text stands in for the page (its beginning, as plain text) until
// the load of the new page has finished, and a load of an outdated page still under way is stopped.
#include <QList>
#include <QString>
#include <QWebEngineView>
#include <atomic>

#include "app/PagePane.h"

class QAction;
class QMenu;
class QUrl;
class QPlainTextEdit;
class QTimer;
class QWebEnginePage;
class QWebEngineProfile;

namespace quelmora {

class PageBrowser : public QWebEngineView, public PageView {
    Q_OBJECT
public:
    explicit PageBrowser(QWidget* parent = nullptr);
    ~PageBrowser() override;

    void PageComing(const std::string& code) override;
    void PageFileChanged(const std::string& path) override;
    // True while the text of a node stands in for its page, which is still on its way.
    bool ShowsStandIn() const;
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
    void resizeEvent(QResizeEvent* event) override;

private:
    QWebEnginePage* MakePage();
    void ScheduleLoad();
    // Loads the first part of the page file, when it is big; false when it is not, or cannot be read.
    bool LoadPageBeginning(const QUrl& target);
    void LoadPendingPage();
    void OnLoadFinished();

    std::atomic<int> blockedRequests_{0};  // counted by the request filter
    QPlainTextEdit* standIn_;
    QWebEngineProfile* profile_;
    QTimer* loadGuard_;
    QString pagePath_;
    QList<QAction*> contextActions_;
    bool pending_ = false;
    bool loadScheduled_ = false;
    // A load is under way. A new one waits for it: a navigation started while the first page (about:blank) is
    // still loading can be dropped by the engine, which left the pane blank until the next change.
    bool loading_ = false;
    // Pages counted by PageComing: the one whose text was handed over last, the one the page file was last said
    // to hold, and the one of the load under way. The stand-in goes once a load of the latest has finished.
    bool loadingBeginning_ = false;  // the load under way is of the beginning of a big page
    // A page file's load has not reported its end yet (even when the guard gave up waiting for it).
    bool engineBusy_ = false;
    quint64 pageWanted_ = 0;
    quint64 pageInFile_ = 0;
    quint64 pageLoading_ = 0;
};

}  // namespace quelmora
