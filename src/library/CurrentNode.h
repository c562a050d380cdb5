#pragma once
// The current node: the tree item whose code the text pane shows and edits, its name and remark in the status
// bar, and the writing back of edited code into its record when the selection moves on or the program ends.
#include <array>
#include <string>

#include "library/CodeTree.h"
#include "library/NodeDeletionListener.h"
#include "library/RecordStore.h"
#include "library/SettingsAccess.h"

namespace quelmora {

// The edit box on the tab "文本显示". Texts are GBK with CR LF line ends.
class TextPane {
public:
    virtual ~TextPane() = default;
    // Replaces the content; afterwards the pane counts as not edited.
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // True once the user changed the content after the last SetText.
    virtual bool IsEdited() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
};

inline constexpr int StatusPanelCount = 3;
inline constexpr int NoIcon = -1;

// The status bar "状态条": panel 0 icon and name, 1 remark, 2 messages.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual void SetPanel(int panel, int icon, const std::string& text) = 0;  // icon: image index or NoIcon
    virtual std::string PanelText(int panel) const = 0;
    virtual void SetPanelWidth(int panel, int width) = 0;
};

// The few things the current node asks of the tree control itself.
class TreeControl {
public:
    virtual ~TreeControl() = default;
    virtual void SetLabelEditingAllowed(bool allowed) = 0;
    virtual void FocusTree() = 0;
};

// The texts the current node shows, GBK.
const std::string& AboutText();
const std::string& RootRemarkText();  // panel 1 for the root item

// Width of a status panel for its text: 6 pixels a byte and 30 more.
int StatusPanelWidth(const std::string& text);
void FitStatusPanels(StatusBar& statusBar);

class CurrentNode : public NodeDeletionListener, private CodeTreeObserver {
public:
    CurrentNode(CodeTree& tree, RecordStore& store, SettingsAccess& settings, TextPane& pane, StatusBar& statusBar,
                TreeControl& treeControl);
    ~CurrentNode() override;
    CurrentNode(const CurrentNode&) = delete;
    CurrentNode& operator=(const CurrentNode&) = delete;

    // Bound to the tree's selection change: stores the edited code of the node shown so far, shows the
    // selected node (or AboutText for the root, or an empty read-only pane for no item), fills the status bar
    // and remembers the selected index in the settings.
    void OnTreeSelectionChanged();

    // Stores the text pane into the shown node, as a selection change would; shutdown runs it before the tree's
    // parents are saved. Nothing is written when the pane was not edited since the node was shown, when the
    // node has just been deleted, or when the shown node was forgotten.
    void WriteShownNode();

    // The index of the item whose code the pane shows; 0 for the root's AboutText and when nothing is shown.
    int ShownPosition() const { return shownPosition_; }
    // Set by the deletion commands right before they remove the shown node's items.
    void SetPreviousNodeDeleted(bool deleted) override { previousNodeDeleted_ = deleted; }
    bool PreviousNodeDeleted() const { return previousNodeDeleted_; }

    void FitStatusPanels();

private:
    void ShowNothing();
    void ForgetShownNode();

    // CodeTreeObserver: keeps ShownPosition on its node while items come and go, and forgets the node when it
    // goes or the tree is refilled.
    void OnItemAdded(int index) override;
    void OnItemAboutToBeRemoved(int index, int parent, int row) override;
    void OnItemRemoved() override;
    void OnAboutToReset() override;

    CodeTree& tree_;
    RecordStore& store_;
    SettingsAccess& settings_;
    TextPane& pane_;
    StatusBar& statusBar_;
    TreeControl& treeControl_;
    int shownPosition_ = 0;
    bool previousNodeDeleted_ = false;
    int itemCountBeforeRemoval_ = 0;
    int removalIndex_ = NoItem;
};

}  // namespace quelmora
