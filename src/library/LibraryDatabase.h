#pragma once
// The code library: the node records in the record store, opened or created at start-up, and the code tree
// built from them.
#include <string>
#include <vector>

#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/NodeRecord.h"
#include "store/RecordStore.h"

namespace quelmora {

// The node record schema: 名称 text of 100 bytes, 上级 and 图标 integers, 代码 memo, 展开 boolean, 备注 memo.
std::vector<FieldDef> NodeRecordFields();
// The node record's fields that the tree is built from.
inline constexpr TreeFieldNumbers NodeTreeFields{FieldName, FieldParent, FieldKind, FieldExpanded};

// The tree that the records describe, ready for CodeTree::Reset.
struct SavedTreeLayout {
    std::vector<CodeTreeItem> items;
    std::vector<int> parents;
    std::vector<bool> expanded;
};

// Lays out the saved tree from records 1..n (records[r - 1] is record r). Each record goes under the item that
// held index 上级 when the tree was saved; a 上级 below 0 or above n counts as 0, the root. The saved indices
// follow from the records alone, since children are in record order: the walk from the root numbers each
// item before its children and its children before its next sibling.
//
// A record can be left over by that walk when its 上级 names an index the walk never hands out (its chain of
// parents never reaches the root). Then the lowest-numbered record left over becomes the last child of the
// root and takes the next index, and the walk goes on from it: records left over whose 上级 is that index
// become its children, and so on, until every record is placed. So records left over follow the root's other
// children, in record order among themselves, and no record placed by the walk from the root changes place.
// Linear in the number of records, without recursion.
SavedTreeLayout LayOutSavedTree(std::vector<TreeFields> records);

// The tree as start-up builds it, for a reader that may not purge: the records not marked deleted are laid out
// as a purge would number them, and each item then points at its record's present number.
void FillTreeWithoutPurge(const RecordStore& store, CodeTree& tree);

// Keeping the saved tree current. A record's 上级 is its parent's index in the tree as last saved, and an item's
// index shifts whenever items come or go before it; so every command that changes the tree's shape stores the
// parent index of every record as the tree has it after the change, inside the store batch of the change itself
// (RecordStore::WriteTreeParents), and the files describe the tree the user sees whenever the program stops, a
// kill included. The shutdown then writes them into the records' 上级 (LibraryDatabase::SaveTreeParents).
//
// StoreTreeParents takes the tree as it is: for a change made to the tree before its batch commits (the tree is
// put back if the commit fails). The others take the tree as it is before the change, for commands that change
// the tree only once the store has taken the change.
bool StoreTreeParents(RecordStore& store, const CodeTree& tree);
// After `records` (appended to the store, in display order) become the last items of parent's subtree:
// parents[i] is the index of records[i]'s parent then, parent itself or one of the added items.
bool StoreTreeParentsWithAdded(RecordStore& store, const CodeTree& tree, int parent, const std::vector<int>& records,
                               const std::vector<int>& parents);
// After item and its subtree are removed (their records marked deleted).
bool StoreTreeParentsWithoutSubtree(RecordStore& store, const CodeTree& tree, int item);
// After CodeTree::Move(item, newParent, row), with record r renumbered to newNumberOf[r] (empty: none renumbered).
bool StoreTreeParentsAfterMove(RecordStore& store, const CodeTree& tree, int item, int newParent, int row,
                               const std::vector<int>& newNumberOf);

class LibraryDatabase {
public:
    LibraryDatabase(RecordStore& store, CodeTree& tree, UserPrompts& prompts);

    // The main file's path (run directory + "/Quelmora.edb"); the companion is found by the same base name.
    void SetLibraryPath(const std::string& mainPath);
    const std::string& LibraryPath() const;

    // Writes a new empty library (both files), replacing existing ones.
    bool CreateLibrary();
    // Opens the library, purges deleted records and fills the tree. A record whose kind, parent or marks no
    // longer match their checksum is neither purged nor taken for deleted, and the user is told (a message).
    // False when there is no main file or it
    // cannot be opened (the store's LastOpenError says why). A pair this process may not write (read-only files,
    // a read-only folder or disk) is opened for reading only, without a purge: IsReadOnly() then answers true.
    bool OpenLibrary();
    bool IsReadOnly() const { return readOnly_; }
    // Start-up: opens the library or creates it. An existing library that cannot be opened, a lone main file
    // and a lone companion among them, is never overwritten: its files are renamed to "<name>.broken" (a number
    // added when that exists) and the user is told, before the new pair is created. A
    // library that another process holds open, or that cannot be read, is left alone: nothing is created,
    // and the tree keeps only its root. A library opened for reading only is said once in a message box.
    // First of all, under the writer's lock, a restore that a crash interrupted is finished or rolled back
    // (SettleInterruptedRestore); while anything of one is left, nothing is opened or created.
    void EnsureLibrary();
    // Rebuilds the tree from the open library's records; true.
    bool FillTree();
    // Writes every item's parent index into its record's 上级, in one commit; the kept tree parents are dropped.
    // Only the records whose 上级 holds another value are written (compared in memory, RecordStore::
    // StoredIntegers), so a run that changed nothing writes nothing and the cost follows what the run changed.
    // A record whose structure no longer matches its checksum keeps its 上级: it was placed by a value that may
    // be damaged, and writing over it would hide that.
    bool SaveTreeParents();
    // Shutdown: purges deleted records and closes.
    void CloseLibrary();

private:
    // Renames the files of an unreadable library out of the way; on success notice holds the text for the user.
    bool SetAsideBrokenLibrary(std::string& notice);
    // Tells the user of records whose structure is damaged and of a damaged kept tree shape, once the tree is
    // filled.
    void ReportStructureDamage();
    void ShowFailure(const std::string& text);
    void ShowNotice(const std::string& text);
    bool PairWritable() const;

    RecordStore& store_;
    CodeTree& tree_;
    UserPrompts& prompts_;
    std::string path_;
    bool readOnly_ = false;
};

}  // namespace quelmora
