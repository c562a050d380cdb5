#pragma once
// The current node: the tree item whose code the text pane shows and edits, its name and remark in the status
// bar, and the writing back of edited code into its record when the selection moves on or the program ends.
#include <string>
#include <vector>

#include "app/DamagedNodeRepair.h"
#include "app/NodeViews.h"
#include "interaction/SettingsAccess.h"
#include "interaction/ShownNode.h"
#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

class CurrentNode : public ShownNode, private CodeTreeObserver {
public:
    CurrentNode(CodeTree& tree, RecordStore& store, SettingsAccess& settings, TextPane& pane, StatusBar& statusBar,
                TreeControl& treeControl);
    ~CurrentNode() override;
    CurrentNode(const CurrentNode&) = delete;
    CurrentNode& operator=(const CurrentNode&) = delete;

    // Bound to the tree's selection change: stores the edited code of the node shown so far, shows the
    // selected node (or AboutText for the root, or an empty read-only pane for no item), fills the status bar
    // and remembers the selected index in the settings.
    void OnTreeSelectionChanged() override;

    // Stores the text pane into the shown node, as a selection change would; shutdown runs it before the tree's
    // parents are saved. Nothing is written when the pane was not edited since the node was shown, when the
    // node has just been deleted, or when the shown node was forgotten. False when the write failed (a full
    // disk): status panel 2 says so and the pane keeps the text; a selection change then stays on the node.
    bool WriteShownNode() override;

    // Told when a node just shown has text that does not match its checksums; none by default.
    void SetDamageHandler(ShownNodeDamage* handler) { damageHandler_ = handler; }

    // A library opened for reading only: the pane is read-only and labels cannot be edited.
    void SetLibraryReadOnly(bool readOnly);
    bool LibraryReadOnly() const { return libraryReadOnly_; }

    // The index of the item whose code the pane shows; 0 for the root's AboutText and when nothing is shown.
    int ShownPosition() const override { return shownPosition_; }
    // Set by the deletion commands right before they remove the shown node's items.
    void SetPreviousNodeDeleted(bool deleted) override { previousNodeDeleted_ = deleted; }
    bool PreviousNodeDeleted() const override { return previousNodeDeleted_; }

    void FitStatusPanels();
    // The selected node's remark was changed: panel 1 shows the new one at once.
    void ShowRemark(const std::string& remark);

private:
    void ShowNothing();
    // Status panel 2 of a library holding only the root says how to make the first node.
    void ShowFirstNodeHint();
    // Shows the current record's code and remark; damaged receives the fields (StructureField included) whose
    // values do not match their checksums, damagedChecksums those whose checksum itself is damaged.
    void ShowRecordText(std::vector<int>& damaged, std::vector<int>& damagedChecksums);
    // Puts the selection back on the shown node without showing it anew.
    void KeepUnstoredEdit();
    void ForgetShownNode();

    // CodeTreeObserver: keeps ShownPosition on its node while items come and go, and forgets the node when it
    // goes or the tree is refilled.
    void OnItemAdded(int index) override;
    void OnItemAboutToBeRemoved(int index, int parent, int row) override;
    void OnItemRemoved() override;
    void OnAboutToReset() override;
    // The selected item was renamed or converted: panel 0 follows.
    void OnItemChanged(int index) override;
    // A moved subtree takes the shown node's index with it, or shifts it; the selected index kept in the
    // settings follows, so the next start selects the same node.
    void OnItemMoved(int from, int count, int to) override;

    CodeTree& tree_;
    RecordStore& store_;
    SettingsAccess& settings_;
    TextPane& pane_;
    StatusBar& statusBar_;
    TreeControl& treeControl_;
    ShownNodeDamage* damageHandler_ = nullptr;
    int shownPosition_ = 0;
    bool previousNodeDeleted_ = false;
    bool libraryReadOnly_ = false;
    bool keepingUnstoredEdit_ = false;
    int itemCountBeforeRemoval_ = 0;
    int removalIndex_ = NoItem;
};

}  // namespace quelmora
