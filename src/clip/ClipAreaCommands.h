#pragma once
// The clip area's commands: collecting nodes from the tree (the menu's "添加到剪辑区", the tree's double click),
// copying the code of the picked entries as one text, removing entries, emptying the list and the three
// selection commands. Entries name records; the records are never touched here.
//
// Use: ClipAreaCommands clips(tree, store, area, clipboard, prompts, flash);
//      clips.AddToClipArea();  clips.CopyClipCode();
#include "clip/ClipArea.h"
#include "clip/Clipboard.h"
#include "interaction/StatusFlash.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

class ClipAreaCommands : private CodeTreeObserver {
public:
    ClipAreaCommands(CodeTree& tree, RecordStore& store, ClipArea& area, Clipboard& clipboard, UserPrompts& prompts,
                     StatusFlash& status);
    ~ClipAreaCommands() override;
    ClipAreaCommands(const ClipAreaCommands&) = delete;
    ClipAreaCommands& operator=(const ClipAreaCommands&) = delete;

    // Adds the selected node as one entry and brings the list into view; a folder with children only when
    // asked is true (the user answered No to the folder question). Nothing for no selection.
    void AddClipNode(bool asked);
    // A folder with children asks first (Yes: its whole subtree in display order, sub-folders included, the
    // folder itself not; No: the folder alone; Cancel: nothing). Anything else goes in as AddClipNode.
    void AddToClipArea();
    // A double click in the tree: the selected node, but never a folder with children, and nothing is asked.
    void OnTreeDoubleClick() { AddClipNode(false); }
    // The codes of the selected entries in list order, one empty line between two (a first code that is empty
    // adds nothing, so no separator follows it), go to the clipboard, an empty text included; "已复制。".
    // An entry without a record behind it adds nothing, nor does one whose node was deleted. With no entry
    // selected, or only entries of deleted nodes, the clipboard keeps what it holds and the status says that
    // nothing was copied.
    void CopyClipCode();
    void RemoveClipEntries();
    // Asks "您确定要清空列表吗？…" (OK / Cancel) first.
    void ClearClipArea();
    void SelectAllClip();
    void SelectNoneClip();
    void InvertClipSelection();

private:
    // The tree is refilled from other records (a library emptied or restored): the entries lose their records.
    void OnAboutToReset() override;
    // A deletion removes items, its undo puts a subtree back (a paste that could not be stored takes its new item
    // away again): the entries follow their records' deleted marks.
    void OnItemRemoved() override { MarkDeletedEntries(); }
    void OnSubtreeInserted(int /*first*/, int /*count*/) override { MarkDeletedEntries(); }
    void MarkDeletedEntries();
    void RestoreCursor();
    // A move renumbered records: the entries keep naming their nodes.
    void OnRecordsRenumbered(const std::vector<int>& newNumberOf) override { area_.RenumberRecords(newNumberOf); }

    CodeTree& tree_;
    RecordStore& store_;
    ClipArea& area_;
    Clipboard& clipboard_;
    UserPrompts& prompts_;
    StatusFlash& status_;
};

}  // namespace quelmora
