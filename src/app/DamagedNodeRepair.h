#pragma once
// What the program does when the node it shows has text that no longer matches its checksums (bytes garbled on
// the disk): it says so in the status bar and in a message box, and offers to take that one node's code and
// remark (and its name, when that is what is damaged; its kind and expanded flag, when its structure is) back from
// the newest backup that holds the node intact. A damaged checksum over an intact-looking value is said as such.
// Nothing else of the library changes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/NodeViews.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "store/LibraryFiles.h"
#include "store/RecordStore.h"

namespace quelmora {

// A copy of the library pair that a node may be taken back from.
struct LibraryBackup {
    LibraryPair files;
    std::string label;  // GBK: the backup, as the question names it
};

// The backups there are, newest first.
class LibraryBackups {
public:
    virtual ~LibraryBackups() = default;
    virtual std::vector<LibraryBackup> NewestFirst() const = 0;
};

// The backups the program keeps in its run directory: the dated backups, newest first, then the start-up copy.
class RunDirectoryBackups : public LibraryBackups {
public:
    explicit RunDirectoryBackups(std::string runDirectory) : runDirectory_(std::move(runDirectory)) {}
    std::vector<LibraryBackup> NewestFirst() const override;

private:
    std::string runDirectory_;
};

// Told by the current node when the node it has just shown is damaged.
class ShownNodeDamage {
public:
    virtual ~ShownNodeDamage() = default;
    // fields: the fields whose values do not match their checksums (FieldName, FieldCode, FieldRemark,
    // StructureField); damagedChecksums: those whose checksum itself is damaged, their values looking intact. True
    // when the node was put back, so it must be shown anew.
    virtual bool OnShownNodeDamaged(int item, const std::vector<int>& fields, const std::vector<int>& damagedChecksums,
                                    bool libraryReadOnly) = 0;
};

// Where the node of item `item` in `tree` (which holds a damaged node named `name`, or whose name itself is
// damaged) is in `backupTree`: the item at the same index when its ancestors' names (and its own name, unless
// that is damaged) and kind agree, else the first item elsewhere whose whole path of names agrees. NoItem when
// there is none. When the node's structure is damaged, its kind and its place may be what is damaged: then the item
// at the same index with the same name, else the first item elsewhere with that name.
int FindNodeInBackup(const CodeTree& tree, int item, bool nameDamaged, const CodeTree& backupTree,
                     bool structureDamaged = false);

class DamagedNodeRepair : public ShownNodeDamage {
public:
    DamagedNodeRepair(CodeTree& tree, RecordStore& store, UserPrompts& prompts, StatusBar& statusBar,
                      const LibraryBackups& backups);

    bool OnShownNodeDamaged(int item, const std::vector<int>& fields, const std::vector<int>& damagedChecksums,
                            bool libraryReadOnly) override;

private:
    struct Found {
        LibraryBackup backup;
        std::string name, code, remark;
        std::int32_t kind = 0;
        bool expanded = false;
    };
    // The newest backup whose copy of the node is intact in every field that would be taken from it.
    bool FindIntactCopy(int item, bool nameDamaged, bool structureDamaged, Found& found) const;
    bool PutBack(int item, bool nameDamaged, bool structureDamaged, const Found& found);
    void SetMessage(const std::string& text);

    CodeTree& tree_;
    RecordStore& store_;
    UserPrompts& prompts_;
    StatusBar& statusBar_;
    const LibraryBackups& backups_;
};

}  // namespace quelmora
