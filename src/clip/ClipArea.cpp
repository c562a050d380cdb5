/*
 * Keeps the clip list's entries together with a selection vector of the same length, and tells the
 * registered observers about additions, removals, clearing, selection changes and deleted-flag
 * changes. Methods that find nothing changed, such as an unchanged flag, an out-of-range index or
 * an empty add, notify nobody. Selection changes all go through SetSelected or SetSelection, and
 * changes to the records behind entries go through RenumberRecords, ForgetRecords and
 * SetNodesDeleted.
 */
#include "clip/ClipArea.h"

#include <algorithm>
#include <utility>

namespace quelmora {

template <typename F>
void ClipArea::Notify(F&& f) {
    // Iterates over a copy, so an observer that adds or removes observers during its callback does
    // not disturb the loop.
    for (ClipAreaObserver* observer : std::vector<ClipAreaObserver*>(observers_)) f(*observer);
}

void ClipArea::AddObserver(ClipAreaObserver* observer) {
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void ClipArea::RemoveObserver(ClipAreaObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

std::vector<int> ClipArea::SelectedEntries() const {
    std::vector<int> indices;
    for (std::size_t i = 0; i < selected_.size(); ++i)
        if (selected_[i]) indices.push_back(static_cast<int>(i));
    return indices;
}

void ClipArea::Add(std::vector<ClipEntry> entries) {
    if (entries.empty()) return;
    // The new entries take the indices first to first + count - 1; with 2 entries already there
    // and 3 added, observers get (2, 3).
    const int first = Count();
    const int count = static_cast<int>(entries.size());
    entries_.insert(entries_.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    selected_.resize(entries_.size(), false);
    Notify([&](ClipAreaObserver& o) { o.OnEntriesAdded(first, count); });
}

// From the last entry to the first, so the indices still to visit stay where they are.
void ClipArea::RemoveSelected() {
    for (int i = Count() - 1; i >= 0; --i) {
        if (!selected_[static_cast<std::size_t>(i)]) continue;
        entries_.erase(entries_.begin() + i);
        selected_.erase(selected_.begin() + i);
        // Each removal is reported on its own, with the index the entry had just before it was
        // erased.
        Notify([&](ClipAreaObserver& o) { o.OnEntryRemoved(i); });
    }
}

void ClipArea::Clear() {
    entries_.clear();
    selected_.clear();
    Notify([](ClipAreaObserver& o) { o.OnCleared(); });
}

void ClipArea::SetSelected(int index, bool selected) {
    if (index < 0 || index >= Count() || selected_[static_cast<std::size_t>(index)] == selected) return;
    selected_[static_cast<std::size_t>(index)] = selected;
    Notify([](ClipAreaObserver& o) { o.OnSelectionChanged(); });
}

void ClipArea::SetSelection(std::vector<bool> selected) {
    // Resizing pads a short vector with false and cuts a long one, so selected_ keeps exactly one
    // flag per entry.
    selected.resize(entries_.size(), false);
    if (selected == selected_) return;
    selected_ = std::move(selected);
    Notify([](ClipAreaObserver& o) { o.OnSelectionChanged(); });
}

void ClipArea::SelectAll() {
    SetSelection(std::vector<bool>(entries_.size(), true));
}

void ClipArea::SelectNone() {
    SetSelection({});
}

void ClipArea::InvertSelection() {
    std::vector<bool> inverted = selected_;
    inverted.flip();
    SetSelection(std::move(inverted));
}

void ClipArea::RenumberRecords(const std::vector<int>& newNumberOf) {
    for (ClipEntry& entry : entries_) {
        // Record 0 and numbers outside the table stay as they are; with newNumberOf {0, 3, 1},
        // record 1 becomes 3 and record 2 becomes 1.
        if (entry.recordNumber > 0 && static_cast<std::size_t>(entry.recordNumber) < newNumberOf.size())
            entry.recordNumber = newNumberOf[static_cast<std::size_t>(entry.recordNumber)];
    }
}

void ClipArea::ForgetRecords() {
    std::vector<bool> deleted(entries_.size(), false);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // An entry counts as deleted if it already was or if it named a record; the root's entry,
        // with record 0 and not deleted, stays live.
        deleted[i] = entries_[i].nodeDeleted || entries_[i].recordNumber > 0;
        entries_[i].recordNumber = 0;
    }
    SetNodesDeleted(std::move(deleted));
}

void ClipArea::SetNodesDeleted(std::vector<bool> deleted) {
    deleted.resize(entries_.size(), false);
    bool changed = false;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        changed = changed || entries_[i].nodeDeleted != deleted[i];
        entries_[i].nodeDeleted = deleted[i];
    }
    if (changed) Notify([](ClipAreaObserver& o) { o.OnNodesDeletedChanged(); });
}

void ClipArea::RequestShow() {
    Notify([](ClipAreaObserver& o) { o.OnShowRequested(); });
}

}  // namespace quelmora
