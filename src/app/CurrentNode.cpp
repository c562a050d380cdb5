#include "app/CurrentNode.h"

#include "app/AppTexts.h"
#include "library/NodeRecord.h"
#include "library/SettingsKeys.h"

namespace quelmora {

CurrentNode::CurrentNode(CodeTree& tree, RecordStore& store, SettingsAccess& settings, TextPane& pane,
                         StatusBar& statusBar, TreeControl& treeControl)
    : tree_(tree), store_(store), settings_(settings), pane_(pane), statusBar_(statusBar), treeControl_(treeControl) {
    tree_.AddObserver(this);
    tree_.SetSelectionHandler([this] { OnTreeSelectionChanged(); });
}

CurrentNode::~CurrentNode() {
    tree_.SetSelectionHandler({});
    tree_.RemoveObserver(this);
}

void CurrentNode::OnTreeSelectionChanged() {
    const int selected = tree_.Selected();
    const bool isNode = selected > 0 && tree_.IsValid(selected);
    treeControl_.SetLabelEditingAllowed(isNode);
    if (tree_.IsValid(selected)) {
        statusBar_.SetPanel(0, tree_.Kind(selected), tree_.Text(selected));
    } else {
        statusBar_.SetPanel(0, NoIcon, {});
    }

    WriteShownNode();

    const int record = isNode ? tree_.RecordNumber(selected) : 0;
    if (isNode && store_.ReachRecord(record)) {
        pane_.SetReadOnly(false);
        pane_.SetText(store_.ReadText(FieldCode));
        shownPosition_ = selected;
        statusBar_.SetPanel(1, NoIcon, store_.ReadText(FieldRemark));
    } else if (selected == 0) {
        pane_.SetReadOnly(false);
        pane_.SetText(texts::AboutText());
        shownPosition_ = 0;
        statusBar_.SetPanel(1, NoIcon, texts::RootRemarkText());
    } else {
        // No item, or an item without a record: nothing is shown, so nothing can be written back through it later.
        ShowNothing();
    }
    FitStatusPanels();
    previousNodeDeleted_ = false;
    settings::CurrentTreeItem.Write(settings_, selected);
    treeControl_.FocusTree();
}

void CurrentNode::WriteShownNode() {
    if (shownPosition_ <= 0 || previousNodeDeleted_ || !pane_.IsEdited()) return;
    if (store_.ReachRecord(tree_.RecordNumber(shownPosition_))) store_.WriteField(FieldCode, pane_.Text());
}

void CurrentNode::FitStatusPanels() {
    quelmora::FitStatusPanels(statusBar_);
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
    if (shownPosition_ > 0 && index <= shownPosition_) ++shownPosition_;
}

void CurrentNode::OnItemAboutToBeRemoved(int index, int, int) {
    removalIndex_ = NoItem;
    if (shownPosition_ <= 0) return;
    for (int item = shownPosition_; item != NoItem; item = tree_.Parent(item)) {
        if (item == index) {
            ForgetShownNode();
            return;
        }
    }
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

void CurrentNode::OnAboutToReset() {
    removalIndex_ = NoItem;
    ForgetShownNode();
}

}  // namespace quelmora
