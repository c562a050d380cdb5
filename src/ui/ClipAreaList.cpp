/*
 * Mirrors a ClipArea into a QListWidget as the area's observer. Added, removed and cleared entries
 * become list items, and entries of deleted nodes get grey text. Selections are copied in both
 * directions. syncing_ is set around every change this class makes to either side, so the signal
 * that change sends back is ignored instead of starting a copy the other way.
 */
#include "ui/ClipAreaList.h"

#include <QItemSelection>
#include <QListWidget>
#include <QPalette>
#include <QTabWidget>
#include <vector>

#include "ui/QtText.h"

namespace quelmora {

ClipAreaList::ClipAreaList(ClipArea& area, QListWidget* list, QTabWidget* tabs, QObject* parent)
    : QObject(parent), area_(area), list_(list), tabs_(tabs) {
    area_.AddObserver(this);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnListSelectionChanged(); });
}

ClipAreaList::~ClipAreaList() {
    area_.RemoveObserver(this);
}

void ClipAreaList::OnEntriesAdded(int first, int count) {
    syncing_ = true;
    for (int i = first; i < first + count; ++i) {
        list_->addItem(ToQString(area_.Entry(i).text));
        // Each new item takes its grey or normal colour as it is added.
        ShowNodeDeleted(i);
    }
    syncing_ = false;
}

void ClipAreaList::OnNodesDeletedChanged() {
    // Both counts bound the loop, so a list that lags behind the area is never indexed past its
    // end.
    for (int i = 0; i < area_.Count() && i < list_->count(); ++i) ShowNodeDeleted(i);
}

// An entry of a deleted node is greyed, as a disabled item would be, but stays selectable so it can be removed.
void ClipAreaList::ShowNodeDeleted(int index) {
    QListWidgetItem* item = list_->item(index);
    if (area_.Entry(index).nodeDeleted) {
        item->setForeground(list_->palette().brush(QPalette::Disabled, QPalette::Text));
    } else {
        // Clearing the role returns the item to the palette's normal text colour.
        item->setData(Qt::ForegroundRole, QVariant());
    }
}

void ClipAreaList::OnEntryRemoved(int index) {
    syncing_ = true;
    // takeItem detaches the item from the list, and delete frees it.
    delete list_->takeItem(index);
    syncing_ = false;
}

void ClipAreaList::OnCleared() {
    syncing_ = true;
    list_->clear();
    syncing_ = false;
}

// The whole selection in one step: one signal from the list, however many entries change.
void ClipAreaList::OnSelectionChanged() {
    if (syncing_) return;
    syncing_ = true;
    QItemSelection selection;
    for (int i = 0; i < area_.Count(); ++i) {
        if (!area_.IsSelected(i)) continue;
        // Consecutive selected entries become one range. For example, selected entries 2, 3, 4 and
        // 7 give ranges 2–4 and 7–7.
        int last = i;
        while (last + 1 < area_.Count() && area_.IsSelected(last + 1)) ++last;
        selection.select(list_->model()->index(i, 0), list_->model()->index(last, 0));
        i = last;
    }
    // ClearAndSelect replaces the list's whole selection with the area's.
    list_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

void ClipAreaList::OnShowRequested() {
    tabs_->setCurrentWidget(list_);
}

void ClipAreaList::OnListSelectionChanged() {
    if (syncing_) return;
    syncing_ = true;
    std::vector<bool> selected(static_cast<std::size_t>(area_.Count()), false);
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes())
        if (index.row() < area_.Count()) selected[static_cast<std::size_t>(index.row())] = true;
    area_.SetSelection(std::move(selected));
    syncing_ = false;
}

}  // namespace quelmora
