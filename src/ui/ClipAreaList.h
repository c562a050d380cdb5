#pragma once
// The clip area's list box "列表框" on the tab "剪辑区": shows the ClipArea's entries in columns, and keeps the
// list's selection and the ClipArea's one and the same, whichever of them changes. A request to show the list
// makes its tab the current one, which (unlike the user's click on the tab) is not written to the settings. The
// entries of deleted nodes are shown greyed.
#include <QObject>

#include "clip/ClipArea.h"

class QListWidget;
class QTabWidget;

namespace quelmora {

class ClipAreaList : public QObject, private ClipAreaObserver {
    Q_OBJECT
public:
    ClipAreaList(ClipArea& area, QListWidget* list, QTabWidget* tabs, QObject* parent);
    ~ClipAreaList() override;

private:
    void OnEntriesAdded(int first, int count) override;
    void OnEntryRemoved(int index) override;
    void OnCleared() override;
    void OnSelectionChanged() override;
    void OnNodesDeletedChanged() override;
    void OnShowRequested() override;
    void OnListSelectionChanged();
    void ShowNodeDeleted(int index);

    ClipArea& area_;
    QListWidget* list_;
    QTabWidget* tabs_;
    bool syncing_ = false;
};

}  // namespace quelmora
