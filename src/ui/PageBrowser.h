#pragma once
// The page pane "网页框": shows the page file read as GBK, runs no JavaScript and loads nothing from the
// network. A new page file is loaded at once while the pane is visible, else when it is shown next.
#include <QString>
#include <QWebEngineView>

#include "app/PagePane.h"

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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ScheduleLoad();
    void LoadPendingPage();
    void OnLoadFinished();

    QWebEngineProfile* profile_;
    QTimer* loadGuard_;
    QString pagePath_;
    bool pending_ = false;
    bool loadScheduled_ = false;
    // A load is under way. A new one waits for it: a navigation started while the first page (about:blank) is
    // still loading can be dropped by the engine, which left the pane blank until the next change.
    bool loading_ = false;
};

}  // namespace quelmora
