/*
 * Finds an intact copy of a damaged node in the backups and writes it back over the live record.
 * OnShownNodeDamaged reports the damage in status panel 2 and in a message box. It stops there
 * when only checksums are damaged or the library is read-only. Otherwise FindIntactCopy walks the
 * backups newest first: it opens each one read-only, rebuilds its tree, locates the node with
 * FindNodeInBackup and accepts the first copy whose fields pass their checksums. After the user
 * answers Yes, PutBack writes those fields in one batch and updates the tree. A true result tells
 * the caller to show the node anew.
 */
#include "app/DamagedNodeRepair.h"

#include <algorithm>

#include "app/AppTexts.h"
#include "app/DatedBackups.h"
#include "app/StartupCopies.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryTexts.h"
#include "library/NodeRecord.h"

namespace quelmora {
namespace {

bool Contains(const std::vector<int>& fields, int field) {
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

// Joins the fields' names with the separator, in the order given. StructureField has its own text
// because FieldNameText does not cover it.
std::string FieldList(const std::vector<int>& fields) {
    std::string list;
    for (int field : fields)
        list += (list.empty() ? std::string() : texts::FieldNamesSeparator()) +
                (field == StructureField ? texts::StructureFieldText() : texts::FieldNameText(field));
    return list;
}

// The names from the root's first child down to item's parent.
std::vector<std::string> AncestorNames(const CodeTree& tree, int item) {
    std::vector<std::string> names;
    // Climbs from the parent and stops at index 0, so the root's text never takes part. Both trees
    // build their lists the same way, so the equality below compares like with like.
    for (int i = tree.Parent(item); i > 0; i = tree.Parent(i)) names.push_back(tree.Text(i));
    return names;
}

}  // namespace

int FindNodeInBackup(const CodeTree& tree, int item, bool nameDamaged, const CodeTree& backupTree,
                     bool structureDamaged) {
    // With the structure damaged, the parent and kind cannot be trusted, so only the name
    // identifies the node. If the name is damaged too, nothing is left to look for.
    if (structureDamaged) {
        if (nameDamaged) return NoItem;
        auto sameName = [&](int candidate) {
            // candidate > 0 keeps the root out. IsValid guards an index that lies beyond a smaller
            // backup tree.
            return backupTree.IsValid(candidate) && candidate > 0 && backupTree.Text(candidate) == tree.Text(item);
        };
        // The same index is tried first, so a node that has not moved is found without a scan.
        if (sameName(item)) return item;
        for (int candidate = 1; candidate < backupTree.ItemCount(); ++candidate)
            if (sameName(candidate)) return candidate;
        return NoItem;
    }
    const std::vector<std::string> ancestors = AncestorNames(tree, item);
    auto matches = [&](int candidate) {
        return backupTree.IsValid(candidate) && candidate > 0 && backupTree.Kind(candidate) == tree.Kind(item) &&
               (nameDamaged || backupTree.Text(candidate) == tree.Text(item)) &&
               AncestorNames(backupTree, candidate) == ancestors;
    };
    if (matches(item)) return item;
    // Nodes added or deleted before it since the backup shifted its index; a damaged name cannot be looked for.
    if (nameDamaged) return NoItem;
    // The scan returns the lowest matching index. With two nodes of the same path, name and kind,
    // the first one wins.
    for (int candidate = 1; candidate < backupTree.ItemCount(); ++candidate)
        if (matches(candidate)) return candidate;
    return NoItem;
}

std::vector<LibraryBackup> RunDirectoryBackups::NewestFirst() const {
    std::vector<LibraryBackup> backups;
    for (const DatedBackup& dated : ListDatedBackups(runDirectory_))
        backups.push_back({dated.files, dated.Label() + texts::DatedBackupLabelAfter()});
    // This start's dated backup holds the same state as the start-up copy; the copy counts when there is none.
    const LibraryPair startupCopy = StartupCopyPair(runDirectory_);
    if (FileExists(startupCopy.main)) backups.push_back({startupCopy, texts::StartupCopyLabel()});
    return backups;
}

DamagedNodeRepair::DamagedNodeRepair(CodeTree& tree, RecordStore& store, UserPrompts& prompts, StatusBar& statusBar,
                                     const LibraryBackups& backups)
    : tree_(tree), store_(store), prompts_(prompts), statusBar_(statusBar), backups_(backups) {}

bool DamagedNodeRepair::OnShownNodeDamaged(int item, const std::vector<int>& fields,
                                           const std::vector<int>& damagedChecksums, bool libraryReadOnly) {
    // The root, item 0, is never taken back.
    if (!tree_.IsValid(item) || item == 0) return false;
    if (fields.empty()) {
        // Only checksums are damaged: the values look as they were written, there is nothing to take back.
        if (damagedChecksums.empty()) return false;
        const std::string list = FieldList(damagedChecksums);
        SetMessage(texts::DamagedPanelBefore() + list + texts::ChecksumDamagedPanelAfter());
        prompts_.ShowMessage(texts::DamagedNodeBefore() + tree_.Text(item) + texts::DamagedNodeMiddle() + list +
                                 texts::ChecksumDamagedNodeAfter(),
                             MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    const std::string list = FieldList(fields);
    SetMessage(texts::DamagedPanelBefore() + list + texts::DamagedPanelAfter());
    const std::string said =
        texts::DamagedNodeBefore() + tree_.Text(item) + texts::DamagedNodeMiddle() + list + texts::DamagedNodeAfter();
    // A read-only library is only told of the damage; nothing is looked up or written.
    if (libraryReadOnly) {
        prompts_.ShowMessage(said + texts::DamagedReadOnlyText(), MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    const bool nameDamaged = Contains(fields, FieldName);
    const bool structureDamaged = Contains(fields, StructureField);
    Found found;
    // Without an intact copy, the message explains that none was found and the record stays as it
    // is.
    if (!FindIntactCopy(item, nameDamaged, structureDamaged, found)) {
        prompts_.ShowMessage(said + texts::NoIntactBackupText(), MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    const std::string question = said + texts::OfferBackupBefore() + found.backup.label + texts::OfferBackupAfter() +
                                 (structureDamaged ? (nameDamaged ? texts::OfferNameStructureCodeAndRemark()
                                                                  : texts::OfferStructureCodeAndRemark())
                                  : nameDamaged    ? texts::OfferNameCodeAndRemark()
                                                   : texts::OfferCodeAndRemark());
    // Any answer but Yes leaves the damaged record untouched.
    if (prompts_.ShowMessage(question, MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    if (!PutBack(item, nameDamaged, structureDamaged, found)) {
        prompts_.ShowMessage(texts::TakeBackFailedText(), MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    SetMessage(texts::TakenBackBefore() + found.backup.label + texts::TakenBackAfter());
    return true;
}

bool DamagedNodeRepair::FindIntactCopy(int item, bool nameDamaged, bool structureDamaged, Found& found) const {
    // A backup is skipped when it fails to open, does not hold the node, or holds a copy that
    // fails its checksums; the next older one is tried.
    for (const LibraryBackup& backup : backups_.NewestFirst()) {
        RecordStore copy;
        if (!copy.OpenPairReadOnly(backup.files.main, backup.files.companion)) continue;
        CodeTree copyTree;
        FillTreeWithoutPurge(copy, copyTree);
        const int there = FindNodeInBackup(tree_, item, nameDamaged, copyTree, structureDamaged);
        if (there == NoItem || !copy.ReachRecord(copyTree.RecordNumber(there))) continue;
        // Only a copy whose checksums vouch for it: one without them may hold the same damage.
        if (copy.ReadCheckedText(FieldCode, found.code) != FieldCheck::Intact ||
            copy.ReadCheckedText(FieldRemark, found.remark) != FieldCheck::Intact ||
            copy.ReadCheckedText(FieldName, found.name) != FieldCheck::Intact)
            continue;
        // Kind and expanded flag are taken only when the structure is damaged, and only from a
        // backup whose own structure check is neither Damaged nor ChecksumDamaged.
        if (structureDamaged) {
            const FieldCheck structure = copy.CheckField(StructureField);
            if (structure == FieldCheck::Damaged || structure == FieldCheck::ChecksumDamaged) continue;
            found.kind = copy.ReadInteger(FieldKind);
            found.expanded = copy.ReadBoolean(FieldExpanded);
        }
        // found's texts may hold values from a rejected backup, but each accepted backup
        // overwrites all three before this point.
        found.backup = backup;
        return true;
    }
    return false;
}

bool DamagedNodeRepair::PutBack(int item, bool nameDamaged, bool structureDamaged, const Found& found) {
    // Every write goes into one batch, so a failure part way through leaves nothing half restored
    // once Abandon drops it.
    RecordStore::Batch batch(store_);
    // The node stays where the tree shows it: its parent is the one it has there.
    bool ok = store_.ReachRecord(tree_.RecordNumber(item)) && store_.WriteField(FieldCode, found.code) &&
              store_.WriteField(FieldRemark, found.remark) &&
              (!nameDamaged || store_.WriteField(FieldName, found.name)) &&
              (!structureDamaged ||
               store_.RewriteStructure({FieldParent, FieldKind, FieldExpanded},
                                       {static_cast<std::int32_t>(tree_.Parent(item)), found.kind, found.expanded}));
    // Short-circuiting stops at the first failed write; the name and structure are written only
    // when they are the damaged parts.
    if (!ok) {
        batch.Abandon();
        return false;
    }
    // The tree changes only after the commit succeeds, so the tree never shows a name or kind the
    // store does not hold.
    if (!batch.Commit()) return false;
    if (nameDamaged) tree_.SetText(item, store_.ReadText(FieldName));
    if (structureDamaged) tree_.SetKind(item, found.kind);
    return true;
}

void DamagedNodeRepair::SetMessage(const std::string& text) {
    // Panel 2 carries every damage and repair message here; the panels are fitted again after the
    // text changes.
    statusBar_.SetPanel(2, NoIcon, text);
    FitStatusPanels(statusBar_);
}

}  // namespace quelmora
