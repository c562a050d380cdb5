/*
 * Keeps the text pane and the status bar in step with the tree's selected item, and remembers
 * which position the pane shows so that an edit can be written back to that node's record. On each
 * selection change it first stores the shown node's edited code, then loads the new record's code
 * and remark and passes any damaged fields to a handler. As a tree observer it shifts the
 * remembered position when items are added, removed or moved. It forgets that position when the
 * shown node or one of its ancestors is removed, or when the tree resets.
 */
#include "app/CurrentNode.h"

#include "app/AppTexts.h"
#include "interaction/SettingsKeys.h"
#include "library/NodeRecord.h"

namespace quelmora {

CurrentNode::CurrentNode(CodeTree& tree, RecordStore& store, SettingsAccess& settings, TextPane& pane,
                         StatusBar& statusBar, TreeControl& treeControl)
    : tree_(tree), store_(store), settings_(settings), pane_(pane), statusBar_(statusBar), treeControl_(treeControl) {
    // The destructor clears both of these registrations, so the tree keeps no callback into this
    // object after it is gone.
    tree_.AddObserver(this);
    tree_.SetSelectionHandler([this] { OnTreeSelectionChanged(); });
}

CurrentNode::~CurrentNode() {
    tree_.SetSelectionHandler({});
    tree_.RemoveObserver(this);
}

void CurrentNode::OnTreeSelectionChanged() {
    // Set only while KeepUnstoredEdit selects the shown node again, so that reselection does not
    // try to store the same edit a second time.
    if (keepingUnstoredEdit_) return;
    // The edit goes into its node first: when it cannot be stored, the selection goes back to that node and the
    // pane keeps the text, so nothing typed is lost while the user makes room.
    if (!WriteShownNode()) {
        KeepUnstoredEdit();
        return;
    }
    const int selected = tree_.Selected();
    // Position 0 is the root and has no record; only positions above 0 may have their labels
    // edited and their records read.
    const bool isNode = selected > 0 && tree_.IsValid(selected);
    treeControl_.SetLabelEditingAllowed(isNode && !libraryReadOnly_);
    if (tree_.IsValid(selected)) {
        statusBar_.SetPanel(0, tree_.Kind(selected), tree_.Text(selected));
    } else {
        statusBar_.SetPanel(0, NoIcon, {});
    }

    const int record = isNode ? tree_.RecordNumber(selected) : 0;
    std::vector<int> damaged;
    std::vector<int> damagedChecksums;
    if (isNode && store_.ReachRecord(record)) {
        pane_.SetReadOnly(libraryReadOnly_);
        ShowRecordText(damaged, damagedChecksums);
        shownPosition_ = selected;
    } else if (selected == 0) {
        pane_.SetReadOnly(libraryReadOnly_);
        pane_.SetText(texts::AboutText());
        shownPosition_ = 0;
        statusBar_.SetPanel(1, NoIcon, texts::RootRemarkText());
    } else {
        // No item, or an item without a record: nothing is shown, so nothing can be written back through it later.
        ShowNothing();
    }
    ShowFirstNodeHint();
    FitStatusPanels();
    // The selection has moved on, so the mark that kept WriteShownNode from writing into a deleted
    // node is cleared.
    previousNodeDeleted_ = false;
    settings::CurrentTreeItem.Write(settings_, selected);
    // The handler is asked only when some field failed its check. If it reports a repair and the
    // record can be reached again, the code, the remark and panel 0 are shown afresh.
    if ((!damaged.empty() || !damagedChecksums.empty()) && damageHandler_ &&
        damageHandler_->OnShownNodeDamaged(selected, damaged, damagedChecksums, libraryReadOnly_) &&
        store_.ReachRecord(record)) {
        // Its text was taken back from a backup: show it as it is now.
        std::vector<int> stillDamaged;
        std::vector<int> stillDamagedChecksums;
        ShowRecordText(stillDamaged, stillDamagedChecksums);
        statusBar_.SetPanel(0, tree_.Kind(selected), tree_.Text(selected));
        FitStatusPanels();
    }
    treeControl_.FocusTree();
}

void CurrentNode::ShowFirstNodeHint() {
    // Only the root: say how the first node is made, unless panel 2 already holds something to say; once there is
    // a node the hint goes.
    const bool empty = tree_.ItemCount() == 1 && !libraryReadOnly_;
    const std::string& shown = statusBar_.PanelText(2);
    if (empty && shown.empty()) {
        statusBar_.SetPanel(2, NoIcon, texts::FirstNodeHintText());
    } else if (!empty && shown == texts::FirstNodeHintText()) {
        statusBar_.SetPanel(2, NoIcon, {});
    }
}

// Each field's check result is sorted into plain damage or checksum damage; any other result adds
// nothing. The code is shown even when its own check fails.
void CurrentNode::ShowRecordText(std::vector<int>& damaged, std::vector<int>& damagedChecksums) {
    auto sort = [&](int field, FieldCheck check) {
        if (check == FieldCheck::Damaged) damaged.push_back(field);
        if (check == FieldCheck::ChecksumDamaged) damagedChecksums.push_back(field);
    };
    std::string code;
    std::string remark;
    sort(FieldName, store_.CheckField(FieldName));
    sort(FieldCode, store_.ReadCheckedText(FieldCode, code));
    pane_.SetText(code);
    sort(FieldRemark, store_.ReadCheckedText(FieldRemark, remark));
    statusBar_.SetPanel(1, NoIcon, remark);
    sort(StructureField, store_.CheckField(StructureField));
}

bool CurrentNode::WriteShownNode() {
    // Nothing needs writing for the root, for no shown node, for a node already deleted, or for an
    // unchanged pane. Each of these counts as success, so the selection may move.
    if (shownPosition_ <= 0 || previousNodeDeleted_ || !pane_.IsEdited()) return true;
    // If the record cannot be reached or the write fails, the warning goes to panel 2 and false
    // keeps the selection on this node.
    if (!store_.ReachRecord(tree_.RecordNumber(shownPosition_)) || !store_.WriteField(FieldCode, pane_.Text())) {
        statusBar_.SetPanel(2, NoIcon, texts::CodeNotStoredText());
        FitStatusPanels();
        return false;
    }
    // Once stored, the warning about this edit no longer holds.
    if (statusBar_.PanelText(2) == texts::CodeNotStoredText()) {
        statusBar_.SetPanel(2, NoIcon, {});
        FitStatusPanels();
    }
    return true;
}

void CurrentNode::SetLibraryReadOnly(bool readOnly) {
    libraryReadOnly_ = readOnly;
}

void CurrentNode::KeepUnstoredEdit() {
    keepingUnstoredEdit_ = true;
    tree_.Select(shownPosition_);
    keepingUnstoredEdit_ = false;
}

void CurrentNode::FitStatusPanels() {
    quelmora::FitStatusPanels(statusBar_);
}

void CurrentNode::ShowRemark(const std::string& remark) {
    // A remark is shown only for a node that is both shown and still selected.
    if (shownPosition_ <= 0 || shownPosition_ != tree_.Selected()) return;
    statusBar_.SetPanel(1, NoIcon, remark);
    FitStatusPanels();
}

void CurrentNode::OnItemChanged(int index) {
    if (index != tree_.Selected() || !tree_.IsValid(index)) return;
    statusBar_.SetPanel(0, tree_.Kind(index), tree_.Text(index));
    FitStatusPanels();
}

void CurrentNode::ShowNothing() {
    shownPosition_ = 0;
    pane_.SetText({});
    pane_.SetReadOnly(true);
    statusBar_.SetPanel(1, NoIcon, {});
}

void CurrentNode::ForgetShownNode() {
    if (shownPosition_ > 0) ShowNothing();
    shownPosition_ = 0;
}

void CurrentNode::OnItemAdded(int index) {
    // An item inserted at or before the shown position pushes it down by one; for example, shown
    // at 5, an insert at 3 makes it 6.
    if (shownPosition_ > 0 && index <= shownPosition_) ++shownPosition_;
}

void CurrentNode::OnItemAboutToBeRemoved(int index, int, int) {
    removalIndex_ = NoItem;
    if (shownPosition_ <= 0) return;
    // Walks from the shown item up through its parents. If the removed item is on that chain, the
    // shown node goes with it and is forgotten.
    for (int item = shownPosition_; item != NoItem; item = tree_.Parent(item)) {
        if (item == index) {
            ForgetShownNode();
            return;
        }
    }
    // A removal before the shown item may take descendants with it, so the count is noted now and
    // OnItemRemoved shifts by the difference. For example, 20 items before and 17 after moves
    // shown position 10 to 7.
    if (index < shownPosition_) {
        removalIndex_ = index;
        itemCountBeforeRemoval_ = tree_.ItemCount();
    }
}

void CurrentNode::OnItemRemoved() {
    if (removalIndex_ == NoItem) return;
    shownPosition_ -= itemCountBeforeRemoval_ - tree_.ItemCount();
    removalIndex_ = NoItem;
}

void CurrentNode::OnItemMoved(int from, int count, int to) {
    if (shownPosition_ > 0) shownPosition_ = IndexAfterMove(shownPosition_, from, count, to);
    // A move can change the selected item's index, so the saved selection is written again.
    settings::CurrentTreeItem.Write(settings_, tree_.Selected());
}

void CurrentNode::OnAboutToReset() {
    removalIndex_ = NoItem;
    ForgetShownNode();
}

}  // namespace quelmora
