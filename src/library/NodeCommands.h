#pragma once
// The node commands: create a node of one of the eight kinds, convert the selected node to another kind, delete
// the selected node, its subtree or (from the root) the whole library; and the tree handlers that store what the
// user does in the tree directly: a finished or cancelled label edit, an expansion, a collapse; and moving a
// node with its subtree (the four move commands, and a drag in the tree); and taking back the last deletions of
// the run (Ctrl + Z, "&U.撤销删除").
//
// Every command acts on the tree's selected item, moves the store's cursor to each record it reads or writes
// (RecordStore::ReachRecord) and changes the tree only as far as the store took the change: an append, a mark
// or a write that fails leaves the tree as it was, so the tree never shows what the next start will not, and the
// blinking message says that the change was not stored. A command that changes the tree's shape stores the shape
// with it, in the same commit (StoreTreeParents), so a run that is killed afterwards starts again with that tree.
// A subtree, and the whole library, is deleted in one store transaction: all marks or none.
//
// Use (the window binds menus, toolbar buttons and keys to these):
//   NodeCommands commands(tree, store, library, prompts, flash, currentNode);
//   commands.CreateNode(KindCode);  commands.ConvertNode(KindConstant);  commands.DeleteNode();
//   commands.OnNodeRenamed(item, label);  commands.OnNodeRenameCancelled(item);
//   commands.OnNodeExpanding(item);  commands.OnNodeCollapsing(item);
#include <functional>
#include <string>
#include <vector>

#include "interaction/ShownNode.h"
#include "interaction/StatusFlash.h"
#include "interaction/UserPrompts.h"
#include "library/CodeTree.h"
#include "library/DeletionUndoStack.h"
#include "library/LibraryDatabase.h"
#include "store/RecordStore.h"

namespace quelmora {

// True when item b lies inside the subtree of item a (a itself excluded). Walks b's parents; the walk stops as
// soon as it is below a, since a parent comes before its descendants.
bool IsDescendant(const CodeTree& tree, int a, int b);

// The item under which a new node goes: the selected item if it is a folder (the root is one), else its parent;
// the root when nothing is selected. The paste commands place their nodes by the same rule.
int InsertionParent(const CodeTree& tree);

class NodeCommands {
public:
    NodeCommands(CodeTree& tree, RecordStore& store, LibraryDatabase& library, UserPrompts& prompts, StatusFlash& flash,
                 ShownNode& shownNode);
    NodeCommands(const NodeCommands&) = delete;
    NodeCommands& operator=(const NodeCommands&) = delete;

    int InsertionParent() const { return quelmora::InsertionParent(tree_); }
    bool IsDescendant(int a, int b) const { return quelmora::IsDescendant(tree_, a, b); }

    // Appends a record with the kind's default name ("新父夹" ... "新类型") under InsertionParent, adds its item as
    // the parent's last child, expands the parent (stored like the user's expansion), selects the new item when
    // the parent is the root, and opens its label for editing. Returns the new index; NoItem for a kind outside
    // 0..7 or when the store took no record.
    int CreateNode(int kind);

    // Converts the selected node to kind. Nothing happens for no selection or the root; a folder with children
    // is refused (even to 父夹) with the blinking message "父夹类型的节点在有子项的情况下不能转换为其他类型。".
    // Otherwise the record and the item take the kind, and the node is deselected and selected again so the
    // status bar shows the new icon. True when converted.
    bool ConvertNode(int kind);

    // Deletes the selected node. A node without children goes at once. A node with children asks "该节点下存在子节点，
    // 确定要删除吗？" (Yes/No) and marks its whole subtree, hidden items included. With the root or nothing
    // selected it asks "这是一个顶级父节点，…" (OK/Cancel) and on OK empties the library; the tree keeps the root
    // alone, selected if it was. True when something was deleted.
    bool DeleteNode();
    // Runs before the whole library is emptied, when it holds any node: keeps a backup of it. When it answers
    // false the user is told and nothing is emptied.
    void SetBeforeEmptyingLibrary(std::function<bool()> backUp) { beforeEmptying_ = std::move(backUp); }

    // Brings back the node or subtree of the newest deletion that can still be taken back (the last
    // DeletionUndoStack::Depth of this run; emptying the library takes none back): its records lose their marks,
    // so they keep their code, remark, kinds and expanded flags, all in one commit. It goes back to its old place,
    // the same position under the same parent, or the nearest one left: the last child when fewer children are
    // left; right after its old parent when that is no longer a folder; the last child of the root when its old
    // parent is no longer in the tree. Where its record would break the record order of its new siblings, it and
    // the siblings after it get new numbers, as a move gives them. Hidden ancestors are expanded and the node is
    // selected. Returns its index; NoItem when there is nothing to take back or the store took nothing (the
    // deletion then stays on the stack).
    int UndoDeletion();
    bool CanUndoDeletion() const { return !deletions_.Empty(); }
    std::size_t UndoableDeletions() const { return deletions_.Size(); }

    // Moves item with its whole subtree to child position row of the folder newParent (row counted without the
    // item; −1 or past the end: last child). The library keeps every item's children in record order, so the
    // move gives new numbers to the records that need them (the moved node's, and where it has to go before a
    // sibling, that sibling's and the ones after it) and stores the node's new 上级 and the tree's new shape, in
    // one commit; the tree changes only when that commit is stored. The selection stays on its item, a collapsed
    // new parent is expanded so the moved node shows, and nothing else changes. False for the root, a parent that
    // is not a folder, a place inside the item's own subtree or where it already is, and a failed commit.
    bool MoveNode(int item, int newParent, int row);
    // The "&Y.移动节点" commands on the selected node: out of its folder to right after it (never out of the
    // root); into the folder just above it as its last child; before its previous / after its next sibling.
    bool MoveNodeLeft();
    bool MoveNodeRight();
    bool MoveNodeUp();
    bool MoveNodeDown();

    // The user finished editing item's label: the record's 名称 and the item take the label, cut to 100 bytes.
    void OnNodeRenamed(int item, const std::string& label);
    // The user cancelled the edit: the item's unchanged text is written again, as a finished edit would.
    void OnNodeRenameCancelled(int item);
    // An item is being expanded or collapsed, by the user or by a command that shows a node: the tree and the
    // record's 展开 take it. The root has no record; nothing is written for it, nor when the state is unchanged.
    // Collapsing an ancestor of the selected item selects the collapsed item.
    void OnNodeExpanding(int item);
    void OnNodeCollapsing(int item);
    // Expands every collapsed ancestor of item, as OnNodeExpanding would, in one store commit: how a command
    // shows an item hidden in collapsed folders.
    void ExpandAncestors(int item);

private:
    // A change the store did not take (a full disk, a library that cannot be written): the tree stays as it was,
    // and the blinking message says so. Returns result.
    template <typename T>
    T NotStored(T result);
    void SetExpanded(int item, bool expanded);
    bool MarkSubtreeDeleted(int item);
    bool EmptyLibrary(int selected);
    bool RenumberForMove(int item, int newParent, int row, std::vector<int>& newNumberOf);
    // Where an undone deletion goes back: its parent's index and its row there (Ctrl + Z).
    void RestorePlace(const DeletedSubtree& deletion, int& parent, int& row) const;
    bool RenumberForRestore(int parent, int row, int record, std::vector<int>& newNumberOf);
    int ItemOfRecord(int record) const;
    bool StoreRestoredParents(int item);
    static std::vector<int> InverseNumbers(const std::vector<int>& newNumberOf);

    CodeTree& tree_;
    RecordStore& store_;
    LibraryDatabase& library_;
    UserPrompts& prompts_;
    StatusFlash& flash_;
    ShownNode& shownNode_;
    std::function<bool()> beforeEmptying_;
    DeletionUndoStack deletions_;
};

}  // namespace quelmora
