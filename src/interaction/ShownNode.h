#pragma once
// What the node commands ask of the current node (the node whose code the text pane shows), without knowing
// the panes that show it.
namespace quelmora {

class ShownNode {
public:
    virtual ~ShownNode() = default;
    // The index of the item whose code the pane shows; 0 for the root's about text and when nothing is shown.
    virtual int ShownPosition() const = 0;
    // Set by the deletion commands right before they remove the shown node's items, so the pane's text is not
    // written into whatever item takes its place.
    virtual void SetPreviousNodeDeleted(bool deleted) = 0;
    virtual bool PreviousNodeDeleted() const = 0;
    // Shows the tree's selected item, writing the pane into the node shown so far (unless it was deleted).
    virtual void OnTreeSelectionChanged() = 0;
    // Stores the pane's edit into the shown node now; a deletion does so before it marks the node, so that the node
    // an undo brings back holds what the pane showed. False when the write failed.
    virtual bool WriteShownNode() { return true; }
};

}  // namespace quelmora
