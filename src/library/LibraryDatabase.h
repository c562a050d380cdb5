#pragma once
// The code library: the node records in the record store, opened or created at start-up, and the code tree
// built from them.
#include <string>
#include <vector>

#include "CodeTree.h"
#include "NodeRecord.h"
#include "RecordStore.h"
#include "UserPrompts.h"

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

class LibraryDatabase {
public:
    LibraryDatabase(RecordStore& store, CodeTree& tree, UserPrompts& prompts);

    // The main file's path (run directory + "/Quelmora.edb"); the companion is found by the same base name.
    void SetLibraryPath(const std::string& mainPath);
    const std::string& LibraryPath() const;

    // Writes a new empty library (both files), replacing existing ones.
    bool CreateLibrary();
    // Opens the library, purges deleted records and fills the tree. False when there is no main file or it
    // cannot be opened (the store's LastOpenError says why).
    bool OpenLibrary();
    // Start-up: opens the library or creates it. An existing library that cannot be opened, a lone main file
    // and a lone companion among them, is never overwritten: its files are renamed to "<name>.broken" (a number
    // added when that exists) and the user is told, before the new pair is created. A
    // library that another process holds open, or that cannot be read, is left alone: nothing is created,
    // and the tree keeps only its root.
    void EnsureLibrary();
    // Rebuilds the tree from the open library's records; true.
    bool FillTree();
    // Writes every item's parent index into its record's 上级, in one commit.
    bool SaveTreeParents();
    // Shutdown: purges deleted records and closes.
    void CloseLibrary();

private:
    // Renames the files of an unreadable library out of the way; on success notice holds the text for the user.
    bool SetAsideBrokenLibrary(std::string& notice);
    void ShowFailure(const std::string& text);

    RecordStore& store_;
    CodeTree& tree_;
    UserPrompts& prompts_;
    std::string path_;
};

}  // namespace quelmora
