/*
 * Keeps the text pane and status bar in step with the tree's selection. On each selection change
 * it first writes edited code back into the node shown so far, then loads the new node's code and
 * remark from the store, shows the about text for the root or an empty read-only pane otherwise,
 * and stores the selected index in the settings. As a tree observer it keeps shownPosition_ on its
 * node.
 */
#include "library/CurrentNode.h"

#include "library/NodeRecord.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

const std::string& TreeSection() {
    static const std::string text = Utf8ToGbk("树型框");
    return text;
}

const std::string& CurrentItemKey() {
    static const std::string text = Utf8ToGbk("现行选中项");
    return text;
}

}  // namespace

const std::string& AboutText() {
    static const std::string text = Utf8ToGbk(
        "本工具是专为管理易语言代码而编写的，\r\n"
        "适用于易语言代码的收集、整理，并提供模拟易语言IDE环境显示代码的功能，是易语言代码管理的好帮手。\r\n\r\n"
        "程序作者：林墨舟（联系电话：000-0000-0000）　IDE仿真模块作者：苏晓岩"
        "\r\n\r\n同时也欢迎有更好的IDE仿真效果者提供代码转网页功能以增强本工具。 \r\n\r\n"
        "有关更多信息或需要升级此程序请访问："
        "https://quelmora.example/"
        "\r\n\r\n");
    return text;
}

const std::string& RootRemarkText() {
    static const std::string text = Utf8ToGbk("这是一个顶级父节点，其他所有节点均建立在其下。");
    return text;
}

int StatusPanelWidth(const std::string& text) {
    // A 10-byte text, such as five GBK characters, gets 6 × 10 + 30 = 90 pixels.
    return 6 * static_cast<int>(text.size()) + 30;
}

void FitStatusPanels(StatusBar& statusBar) {
    for (int panel = 0; panel < StatusPanelCount; ++panel) {
        statusBar.SetPanelWidth(panel, StatusPanelWidth(statusBar.PanelText(panel)));
    }
}

CurrentNode::CurrentNode(CodeTree& tree, RecordStore& store, SettingsAccess& settings, TextPane& pane,
                         StatusBar& statusBar, TreeControl& treeControl)
    : tree_(tree), store_(store), settings_(settings), pane_(pane), statusBar_(statusBar), treeControl_(treeControl) {
    tree_.AddObserver(this);
    tree_.SetSelectionHandler([this] { OnTreeSelectionChanged(); });
}

CurrentNode::~CurrentNode() {
    // The handler is cleared first, so the tree cannot call into this object while it is being
    // destroyed.
    tree_.SetSelectionHandler({});
    tree_.RemoveObserver(this);
}

void CurrentNode::OnTreeSelectionChanged() {
    const int selected = tree_.Selected();
    // Index 0 is the root, which has no record, so only positive indices count as nodes.
    const bool isNode = selected > 0 && tree_.IsValid(selected);
    treeControl_.SetLabelEditingAllowed(isNode);
    if (tree_.IsValid(selected)) {
        statusBar_.SetPanel(0, tree_.Kind(selected), tree_.Text(selected));
    } else {
        statusBar_.SetPanel(0, NoIcon, {});
    }

    // This runs before shownPosition_ and the pane change, so edits still go to the node shown so
    // far.
    WriteShownNode();

    const int record = isNode ? tree_.RecordNumber(selected) : 0;
    if (isNode && store_.ReachRecord(record)) {
        pane_.SetReadOnly(false);
        pane_.SetText(store_.ReadText(FieldCode));
        shownPosition_ = selected;
        statusBar_.SetPanel(1, NoIcon, store_.ReadText(FieldRemark));
    } else if (selected == 0) {
        pane_.SetReadOnly(false);
        pane_.SetText(AboutText());
        shownPosition_ = 0;
        statusBar_.SetPanel(1, NoIcon, RootRemarkText());
    } else {
        // No item, or an item without a record: nothing is shown, so nothing can be written back through it later.
        ShowNothing();
    }
    FitStatusPanels();
    previousNodeDeleted_ = false;
    settings_.Write(TreeSection(), CurrentItemKey(), SettingsText(selected));
    treeControl_.FocusTree();
}

void CurrentNode::WriteShownNode() {
    // A position of 0 covers both the about text and an empty pane, so neither is written into a
    // record.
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
    // An item added at or before the shown index pushes it down. If the node is shown at 5 and an
    // item is added at 3, it moves to 6.
    if (shownPosition_ > 0 && index <= shownPosition_) ++shownPosition_;
}

void CurrentNode::OnItemAboutToBeRemoved(int index, int, int) {
    removalIndex_ = NoItem;
    if (shownPosition_ <= 0) return;
    // Walks from the shown item up to the root. If the removed item is among these, the shown node
    // goes with it.
    for (int item = shownPosition_; item != NoItem; item = tree_.Parent(item)) {
        if (item == index) {
            ForgetShownNode();
            return;
        }
    }
    // Only a removal before the shown item shifts it. With the node shown at 10, removing item 4
    // and its two descendants drops the count by 3, so it becomes 7.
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
