/*
 * Carries out the clip area's menu commands by reading the tree's selection and items, adding
 * entries to the ClipArea and reading records through the RecordStore. As a tree observer it keeps
 * the entries' record numbers and deleted flags in step with renumbering, resets, removals and
 * reinsertions. Reaching records moves the store's cursor, so each method that reaches records
 * puts the cursor back afterwards.
 */
#include "clip/ClipAreaCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "clip/ClipTexts.h"
#include "library/NodeRecord.h"

namespace quelmora {
namespace {

// Two CRLF pairs: one ends the last line of a code and the other leaves an empty line before the
// next code.
constexpr std::string_view CodeSeparator = "\r\n\r\n";

bool IsFolderWithChildren(const CodeTree& tree, int item) {
    return tree.Kind(item) == KindFolder && tree.HasChildren(item);
}

}  // namespace

ClipAreaCommands::ClipAreaCommands(CodeTree& tree, RecordStore& store, ClipArea& area, Clipboard& clipboard,
                                   UserPrompts& prompts, StatusFlash& status)
    : tree_(tree), store_(store), area_(area), clipboard_(clipboard), prompts_(prompts), status_(status) {
    // The registration lasts until the destructor removes it, so the tree never calls into a
    // destroyed object.
    tree_.AddObserver(this);
}

ClipAreaCommands::~ClipAreaCommands() {
    tree_.RemoveObserver(this);
}

void ClipAreaCommands::AddClipNode(bool asked) {
    const int selected = tree_.Selected();
    if (!tree_.IsValid(selected)) return;
    if (IsFolderWithChildren(tree_, selected) && !asked) return;
    area_.Add({{tree_.Text(selected), tree_.RecordNumber(selected)}});
    area_.RequestShow();
}

void ClipAreaCommands::AddToClipArea() {
    const int selected = tree_.Selected();
    if (!tree_.IsValid(selected)) return;
    if (!IsFolderWithChildren(tree_, selected)) {
        AddClipNode(false);
        return;
    }
    // The record number is kept so that, after the question, a different node now standing at the
    // same index can be told apart.
    const int record = tree_.RecordNumber(selected);
    switch (
        prompts_.ShowMessage(cliptexts::AddFolderQuestionText(), MessageButtons::YesNoCancel, MessageIcon::Question)) {
        case MessageAnswer::Yes:
            break;
        case MessageAnswer::No:
            AddClipNode(true);
            return;
        default:
            return;
    }
    // Other handlers may run while the question waits: the folder that was asked about, or nothing if it moved.
    if (tree_.Selected() != selected || tree_.RecordNumber(selected) != record) return;
    std::vector<ClipEntry> entries;
    // SubtreeSize counts the folder itself, so the loop starts after it; a folder at item 4 with
    // SubtreeSize 3 adds items 5 and 6.
    const int end = selected + tree_.SubtreeSize(selected);
    entries.reserve(static_cast<std::size_t>(end - selected - 1));
    for (int item = selected + 1; item < end; ++item) entries.push_back({tree_.Text(item), tree_.RecordNumber(item)});
    area_.Add(std::move(entries));
    area_.RequestShow();
}

void ClipAreaCommands::CopyClipCode() {
    const std::vector<int> selected = area_.SelectedEntries();
    if (selected.empty()) {
        status_.ShowStatusMessage(cliptexts::NothingSelectedToCopyText());
        return;
    }
    std::string result;
    bool anyNode = false;
    {
        RecordStore::ReadSession session(store_);
        for (int index : selected) {
            const ClipEntry& entry = area_.Entry(index);
            if (entry.nodeDeleted) continue;
            // An entry whose record is 0 or can no longer be reached still counts as a node, so
            // copying it alone puts an empty text on the clipboard.
            anyNode = true;
            if (entry.recordNumber <= 0 || !store_.ReachRecord(entry.recordNumber) || store_.IsDeleted()) continue;
            const std::string code = store_.ReadText(FieldCode);
            if (!result.empty()) result.append(CodeSeparator);
            result.append(code);
        }
    }
    // Called after the read session's scope has closed, because ReachRecord above left the cursor
    // on the last record that was read.
    RestoreCursor();
    if (!anyNode) {
        status_.ShowStatusMessage(cliptexts::OnlyDeletedNodesSelectedText());
        return;
    }
    clipboard_.SetText(result);
    status_.ShowStatusMessage(cliptexts::CopiedText());
}

// The cursor goes back to the node the text pane shows.
void ClipAreaCommands::RestoreCursor() {
    const int selected = tree_.Selected();
    // Item 0 is the root, which has no record to return to.
    if (selected > 0) store_.ReachRecord(tree_.RecordNumber(selected));
}

void ClipAreaCommands::RemoveClipEntries() {
    area_.RemoveSelected();
}

void ClipAreaCommands::ClearClipArea() {
    if (prompts_.ShowMessage(cliptexts::ClearClipAreaQuestionText(), MessageButtons::OkCancel, MessageIcon::Question) !=
        MessageAnswer::Ok)
        return;
    area_.Clear();
}

void ClipAreaCommands::SelectAllClip() {
    area_.SelectAll();
}

void ClipAreaCommands::SelectNoneClip() {
    area_.SelectNone();
}

void ClipAreaCommands::InvertClipSelection() {
    area_.InvertSelection();
}

void ClipAreaCommands::OnAboutToReset() {
    area_.ForgetRecords();
}

void ClipAreaCommands::MarkDeletedEntries() {
    if (area_.Count() == 0) return;
    // Saved because ReachRecord moves the cursor for each entry; it is restored below before the
    // flags change and the observers are told.
    const int cursor = store_.CurrentRecordNumber();
    std::vector<bool> deleted(static_cast<std::size_t>(area_.Count()), false);
    for (int i = 0; i < area_.Count(); ++i) {
        const ClipEntry& entry = area_.Entry(i);
        // An entry without a record keeps its flag: the root's is never deleted, a forgotten one always is.
        deleted[static_cast<std::size_t>(i)] =
            entry.recordNumber > 0 ? !store_.ReachRecord(entry.recordNumber) || store_.IsDeleted() : entry.nodeDeleted;
    }
    if (cursor > 0) store_.ReachRecord(cursor);
    area_.SetNodesDeleted(std::move(deleted));
}

}  // namespace quelmora
