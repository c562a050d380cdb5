#include "library/LibraryDatabase.h"

#include <cstdint>
#include <utility>

#include "library/LibraryRestore.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"
#include "store/LibraryFiles.h"

namespace quelmora {

std::vector<FieldDef> NodeRecordFields() {
    return {{texts::FieldNameText(FieldName), FieldType::Text, NameWidth},
            {texts::FieldNameText(FieldParent), FieldType::Integer, 0},
            {texts::FieldNameText(FieldKind), FieldType::Integer, 0},
            {texts::FieldNameText(FieldCode), FieldType::Memo, 0},
            {texts::FieldNameText(FieldExpanded), FieldType::Boolean, 0},
            {texts::FieldNameText(FieldRemark), FieldType::Memo, 0}};
}

SavedTreeLayout LayOutSavedTree(std::vector<TreeFields> records) {
    const int n = static_cast<int>(records.size());
    auto parentOf = [&](int r) {
        std::int32_t p = records[static_cast<std::size_t>(r) - 1].parent;
        return p < 0 || p > n ? 0 : static_cast<int>(p);
    };
    // Records grouped by their 上级 value, in record order (counting sort).
    std::vector<int> start(static_cast<std::size_t>(n) + 2, 0);
    for (int r = 1; r <= n; ++r) ++start[static_cast<std::size_t>(parentOf(r)) + 1];
    for (std::size_t q = 1; q < start.size(); ++q) start[q] += start[q - 1];
    std::vector<int> byParent(static_cast<std::size_t>(n));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int r = 1; r <= n; ++r) byParent[static_cast<std::size_t>(fill[static_cast<std::size_t>(parentOf(r))]++)] = r;

    SavedTreeLayout layout;
    layout.items.reserve(static_cast<std::size_t>(n) + 1);
    layout.parents.reserve(static_cast<std::size_t>(n) + 1);
    layout.expanded.reserve(static_cast<std::size_t>(n) + 1);
    layout.items.push_back({texts::RootItemText(), KindFolder, 0});
    layout.parents.push_back(NoItem);
    layout.expanded.push_back(true);

    std::vector<char> placed(static_cast<std::size_t>(n) + 1, 0);
    // Each frame: an item's index and how far through the records naming that index the walk has come.
    struct Frame {
        int index;
        int next;
    };
    std::vector<Frame> stack;
    auto place = [&](int r, int parent) {
        TreeFields& f = records[static_cast<std::size_t>(r) - 1];
        int index = static_cast<int>(layout.items.size());
        layout.items.push_back({std::move(f.name), f.kind, r});
        layout.parents.push_back(parent);
        layout.expanded.push_back(f.expanded);
        placed[static_cast<std::size_t>(r)] = 1;
        // Indices above n never name a 上级 group (those values count as 0).
        stack.push_back({index, index <= n ? start[static_cast<std::size_t>(index)] : 0});
    };
    auto walk = [&] {
        while (!stack.empty()) {
            Frame& top = stack.back();
            int end = top.index <= n ? start[static_cast<std::size_t>(top.index) + 1] : 0;
            if (top.next >= end) {
                stack.pop_back();
                continue;
            }
            int r = byParent[static_cast<std::size_t>(top.next++)];
            if (!placed[static_cast<std::size_t>(r)]) place(r, top.index);
        }
    };
    stack.push_back({0, start[0]});
    walk();
    for (int r = 1; r <= n; ++r) {
        if (placed[static_cast<std::size_t>(r)]) continue;
        place(r, 0);
        walk();
    }
    return layout;
}

namespace {

// Stores parents[r - 1] = the parent index that record r's item has after a change. parentAfter(i) gives it for
// the item at index i now, or NoItem for an item the change removes; recordAfter(r) is record r's number after
// the change. Records without an item (marked deleted) are not kept.
template <typename ParentAfter, typename RecordAfter>
bool WriteParentsAfter(RecordStore& store, const CodeTree& tree, ParentAfter parentAfter, RecordAfter recordAfter,
                       std::vector<std::int32_t> parents = {}) {
    const int count = store.RecordCount();
    parents.resize(static_cast<std::size_t>(count), 0);
    for (int i = 1; i < tree.ItemCount(); ++i) {
        const int parent = parentAfter(i);
        const int record = recordAfter(tree.RecordNumber(i));
        if (parent != NoItem && record >= 1 && record <= count)
            parents[static_cast<std::size_t>(record) - 1] = static_cast<std::int32_t>(parent);
    }
    return store.WriteTreeParents(parents);
}

int SameRecord(int record) {
    return record;
}

}  // namespace

bool StoreTreeParents(RecordStore& store, const CodeTree& tree) {
    return WriteParentsAfter(
        store, tree, [&](int i) { return tree.Parent(i); }, SameRecord);
}

bool StoreTreeParentsWithAdded(RecordStore& store, const CodeTree& tree, int parent, const std::vector<int>& records,
                               const std::vector<int>& parents) {
    if (!tree.IsValid(parent) || parents.size() != records.size()) return false;
    const int first = parent + tree.SubtreeSize(parent);
    const int added = static_cast<int>(records.size());
    std::vector<std::int32_t> kept(static_cast<std::size_t>(store.RecordCount()), 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int record = records[i];
        if (record < 1 || record > store.RecordCount()) return false;
        kept[static_cast<std::size_t>(record) - 1] = static_cast<std::int32_t>(parents[i]);
    }
    return WriteParentsAfter(
        store, tree,
        [&](int i) {
            const int p = tree.Parent(i);
            return p >= first ? p + added : p;
        },
        SameRecord, std::move(kept));
}

bool StoreTreeParentsWithoutSubtree(RecordStore& store, const CodeTree& tree, int item) {
    if (item <= 0 || !tree.IsValid(item)) return false;
    const int removed = tree.SubtreeSize(item);
    const int end = item + removed;
    return WriteParentsAfter(
        store, tree,
        [&](int i) {
            if (i >= item && i < end) return NoItem;
            const int p = tree.Parent(i);
            return p >= end ? p - removed : p;
        },
        SameRecord);
}

bool StoreTreeParentsAfterMove(RecordStore& store, const CodeTree& tree, int item, int newParent, int row,
                               const std::vector<int>& newNumberOf) {
    const int to = tree.MoveTarget(item, newParent, row);
    if (to == NoItem) return false;
    const int moved = tree.SubtreeSize(item);
    const int parentAfter = IndexAfterMove(newParent, item, moved, to);
    return WriteParentsAfter(
        store, tree, [&](int i) { return i == item ? parentAfter : IndexAfterMove(tree.Parent(i), item, moved, to); },
        [&](int record) {
            return static_cast<std::size_t>(record) < newNumberOf.size() ? newNumberOf[static_cast<std::size_t>(record)]
                                                                         : record;
        });
}

LibraryDatabase::LibraryDatabase(RecordStore& store, CodeTree& tree, UserPrompts& prompts)
    : store_(store), tree_(tree), prompts_(prompts) {}

void LibraryDatabase::SetLibraryPath(const std::string& mainPath) {
    path_ = mainPath;
}
const std::string& LibraryDatabase::LibraryPath() const {
    return path_;
}

bool LibraryDatabase::CreateLibrary() {
    return store_.CreateDatabase(path_, NodeRecordFields());
}

bool LibraryDatabase::PairWritable() const {
    // SQLite writes its journals and this store its lock file beside the pair, so the folder counts too.
    return MayWrite(path_) && MayWrite(LibraryPair::ForMainFile(path_).companion) && MayWrite(DirectoryOf(path_));
}

bool LibraryDatabase::OpenLibrary() {
    readOnly_ = false;
    if (!FileExists(path_)) return false;
    if (!PairWritable()) {
        if (!store_.OpenDatabaseReadOnly(path_)) return false;
        readOnly_ = true;
        FillTree();
        ReportStructureDamage();
        return true;
    }
    if (!store_.OpenDatabase(path_)) return false;
    // A purge that fails leaves the marked records marked: they stay out of the tree and go at the next purge.
    (void)store_.PurgeDeleted();
    FillTree();
    ReportStructureDamage();
    return true;
}

void LibraryDatabase::ReportStructureDamage() {
    const bool shapeDamaged = store_.CheckKeptTreeShape() == FieldCheck::Damaged;
    const std::vector<int> damaged = store_.RecordsWithDamagedStructure();
    std::string names;
    if (!damaged.empty()) {
        std::vector<char> isDamaged(static_cast<std::size_t>(store_.RecordCount()) + 1, 0);
        for (int record : damaged) isDamaged[static_cast<std::size_t>(record)] = 1;
        for (int i = 1; i < tree_.ItemCount(); ++i) {
            const auto record = static_cast<std::size_t>(tree_.RecordNumber(i));
            if (record < isDamaged.size() && isDamaged[record]) names += tree_.Text(i) + "\r\n";
        }
    }
    if (!names.empty()) ShowFailure(texts::StructureDamagedBefore() + names + texts::StructureDamagedAfter());
    if (shapeDamaged) ShowFailure(texts::TreeShapeDamagedText());
}

void LibraryDatabase::EnsureLibrary() {
    // Under the writer's lock (kept for the open), a restore that a crash interrupted is finished or rolled back
    // first. Without the lock nothing is touched: the writer that holds it may be restoring right now.
    const LibraryPair pair = LibraryPair::ForMainFile(path_);
    // A folder the program may not write is left exactly as it is, without even a lock file.
    const OpenError locked = MayWrite(DirectoryOf(path_)) ? store_.TakeLock(path_) : OpenError::Io;
    if (locked == OpenError::None) SettleInterruptedRestore(pair);
    // Another writer's library is not ours to judge, let alone to set aside: it may be in the middle of a restore.
    // Files of an unfinished restore hold the library: an empty one is never made over them either.
    if (locked == OpenError::Locked || RestoreUnsettled(pair)) {
        ShowFailure(texts::LibraryOpenFailedText());
        return;
    }
    if (OpenLibrary()) {
        if (readOnly_) ShowNotice(texts::LibraryReadOnlyText());
        return;
    }
    std::string notice;
    const bool hasMain = FileExists(path_);
    if (hasMain) {
        OpenError error = store_.LastOpenError();
        // Files in use by another writer, or that cannot be read, are not broken: replacing them would lose a
        // library that is fine.
        if (error != OpenError::NotALibrary && error != OpenError::Mismatched && error != OpenError::Missing) {
            ShowFailure(texts::LibraryOpenFailedText());
            return;
        }
    }
    // A companion without its main file still holds the code of every node: it is set aside like a broken pair
    // before a new pair is created over its name.
    if (hasMain || FileExists(LibraryPair::ForMainFile(path_).companion)) {
        if (!SetAsideBrokenLibrary(notice)) {
            ShowFailure(texts::LibraryCreateFailedText());
            return;
        }
    }
    if (!CreateLibrary()) {
        ShowFailure(texts::LibraryCreateFailedText());
        return;
    }
    if (!notice.empty()) ShowNotice(notice);
    if (!OpenLibrary()) ShowFailure(texts::LibraryOpenFailedText());
}

bool LibraryDatabase::SetAsideBrokenLibrary(std::string& notice) {
    LibraryPair setAside;
    if (!SetPairAside(LibraryPair::ForMainFile(path_), ".broken", setAside)) return false;
    if (!setAside.main.empty() && !setAside.companion.empty()) {
        notice = texts::LibraryRenamedText(BaseNameOf(setAside.main), BaseNameOf(setAside.companion));
    } else {
        notice =
            texts::LibraryRenamedOneFileText(BaseNameOf(setAside.main.empty() ? setAside.companion : setAside.main));
    }
    return true;
}

void LibraryDatabase::ShowFailure(const std::string& text) {
    prompts_.ShowMessage(text, MessageButtons::Ok, MessageIcon::Exclamation, texts::MessageCaption());
}

void LibraryDatabase::ShowNotice(const std::string& text) {
    prompts_.ShowMessage(text, MessageButtons::Ok, MessageIcon::Information, texts::MessageCaption());
}

bool LibraryDatabase::FillTree() {
    if (store_.IsReadOnly()) {
        FillTreeWithoutPurge(store_, tree_);
        return true;
    }
    SavedTreeLayout layout = LayOutSavedTree(store_.ReadTreeFields(NodeTreeFields));
    tree_.Reset(std::move(layout.items), std::move(layout.parents), std::move(layout.expanded));
    return true;
}

void FillTreeWithoutPurge(const RecordStore& store, CodeTree& tree) {
    std::vector<TreeFields> fields = store.ReadTreeFields(NodeTreeFields);
    std::vector<TreeFields> live;
    std::vector<int> recordOf;  // live position (1-based, as after a purge) -> present record number
    for (std::size_t r = 0; r < fields.size(); ++r) {
        if (fields[r].deleted) continue;
        live.push_back(std::move(fields[r]));
        recordOf.push_back(static_cast<int>(r) + 1);
    }
    SavedTreeLayout layout = LayOutSavedTree(std::move(live));
    for (CodeTreeItem& item : layout.items) {
        if (item.recordNumber > 0) item.recordNumber = recordOf[static_cast<std::size_t>(item.recordNumber) - 1];
    }
    tree.Reset(std::move(layout.items), std::move(layout.parents), std::move(layout.expanded));
}

namespace {

// Above this many records to write, SaveTreeParents finds the damaged structures in one pass instead of one read
// per record.
constexpr std::size_t ManyParentWrites = 1000;

bool IsDamaged(FieldCheck check) {
    return check == FieldCheck::Damaged || check == FieldCheck::ChecksumDamaged;
}

}  // namespace

bool LibraryDatabase::SaveTreeParents() {
    if (!store_.IsOpen() || store_.IsReadOnly()) return false;
    RecordStore::Batch batch(store_);
    // Only the records whose 上级 differs from their item's parent: a run that moved nothing writes nothing.
    const std::vector<std::int32_t> stored = store_.StoredIntegers(FieldParent);
    const int count = store_.RecordCount();
    bool ok = stored.size() == static_cast<std::size_t>(count);
    std::vector<int> items;  // those whose record's 上级 is to be written
    for (int i = 1; ok && i < tree_.ItemCount(); ++i) {
        const int record = tree_.RecordNumber(i);
        if (record >= 1 && record <= count && stored[static_cast<std::size_t>(record) - 1] != tree_.Parent(i))
            items.push_back(i);
    }
    // Damaged structures: record by record for a few, in one pass over the records for many (a move near the top
    // shifts the index of every item after it).
    std::vector<char> damaged;
    if (items.size() > ManyParentWrites) {
        damaged.assign(static_cast<std::size_t>(count) + 1, 0);
        for (int record : store_.RecordsWithDamagedStructure()) damaged[static_cast<std::size_t>(record)] = 1;
    }
    for (int i : items) {
        const int record = tree_.RecordNumber(i);
        if (!store_.ReachRecord(record)) {
            ok = false;
            break;
        }
        if (!damaged.empty() ? damaged[static_cast<std::size_t>(record)] != 0
                             : IsDamaged(store_.CheckField(StructureField)))
            continue;
        ok = store_.WriteField(FieldParent, static_cast<std::int32_t>(tree_.Parent(i))) && ok;
    }
    // Only once the records hold them all: a failed write keeps the kept ones answering for the shape.
    if (ok) ok = store_.DropTreeParents();
    return batch.Commit() && ok;
}

void LibraryDatabase::CloseLibrary() {
    // As at the open: what a failed purge leaves marked goes at the next one.
    (void)store_.PurgeDeleted();
    store_.CloseDatabase();
}

}  // namespace quelmora
