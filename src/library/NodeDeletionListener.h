#pragma once
// The current node's flag that the deletion commands raise right before they remove the shown node's items, so
// the selection change that follows writes the text pane into no node. CurrentNode implements it.

namespace quelmora {

class NodeDeletionListener {
public:
    virtual ~NodeDeletionListener() = default;
    virtual void SetPreviousNodeDeleted(bool deleted) = 0;
};

}  // namespace quelmora
