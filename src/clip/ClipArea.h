#pragma once
// The clip area: a working list of nodes whose code is copied out together. Each entry is the node's name as the
// tree showed it when it was added and the node's record number; entries keep the order they were added in, the
// same node may be in the list any number of times, and nothing of it is saved. The selection is the list's own
// (what the copy and remove commands work on). Views follow it through ClipAreaObserver.
#include <string>
#include <vector>

namespace quelmora {

struct ClipEntry {
    std::string text;      // GBK
    int recordNumber = 0;  // 0: no record behind the entry (the root item's, or one whose record is gone)
    // The node was deleted (its record is marked, or gone with the library it was in): the entry stays, shown
    // greyed, and copies nothing. An undo of the deletion takes the mark off again.
    bool nodeDeleted = false;
};

class ClipAreaObserver {
public:
    virtual ~ClipAreaObserver() = default;
    virtual void OnEntriesAdded(int /*first*/, int /*count*/) {}
    virtual void OnEntryRemoved(int /*index*/) {}
    virtual void OnCleared() {}
    virtual void OnSelectionChanged() {}
    // Entries' nodeDeleted flags changed.
    virtual void OnNodesDeletedChanged() {}
    // The list should come into view (its tab becomes the current one).
    virtual void OnShowRequested() {}
};

class ClipArea {
public:
    void AddObserver(ClipAreaObserver* observer);
    void RemoveObserver(ClipAreaObserver* observer);

    int Count() const { return static_cast<int>(entries_.size()); }
    const ClipEntry& Entry(int index) const { return entries_.at(static_cast<std::size_t>(index)); }
    bool IsSelected(int index) const { return selected_.at(static_cast<std::size_t>(index)); }
    std::vector<int> SelectedEntries() const;  // in list order

    // Appends the entries, not selected, in order.
    void Add(std::vector<ClipEntry> entries);
    // Removes every selected entry; the others keep their order.
    void RemoveSelected();
    void Clear();

    // One entry's selection; and the whole selection at once (one flag per entry, missing ones not selected).
    void SetSelected(int index, bool selected);
    void SetSelection(std::vector<bool> selected);
    void SelectAll();
    void SelectNone();
    void InvertSelection();

    // The library's records were replaced as a whole: every entry keeps its text but no longer names a record,
    // so it can never bring another node's code into a copy; the entries that named one count as deleted.
    void ForgetRecords();

    // Each entry's nodeDeleted flag (one per entry, missing ones false).
    void SetNodesDeleted(std::vector<bool> deleted);

    // The library's records were renumbered: an entry of record r now names record newNumberOf[r].
    void RenumberRecords(const std::vector<int>& newNumberOf);

    void RequestShow();

private:
    template <typename F>
    void Notify(F&& f);

    std::vector<ClipEntry> entries_;
    std::vector<bool> selected_;
    std::vector<ClipAreaObserver*> observers_;
};

}  // namespace quelmora
