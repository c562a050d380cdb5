#pragma once
// Tree navigation: the commands of the submenu "&Z.转到节点". Each computes an item index over all items in
// display order (the children of collapsed folders included) and selects it; everything that follows from the
// new selection is the tree's selection handler. An item hidden in collapsed folders is shown first: its
// collapsed ancestors are expanded through NodeCommands::OnNodeExpanding, so the expansion is stored as the
// user's would be. Selecting −1 clears the selection. Every command returns the index it selected.
//
// Use: Navigation navigation(tree, commands);  navigation.GoToParentNode();  navigation.FindLevelNeighbour(
//      LevelDirection::Down);  navigation.GoToFirstNode(); ...
#include "library/CodeTree.h"
#include "library/NodeCommands.h"

namespace quelmora {

enum class LevelDirection { Up, Down };

// The nearest item from `from` in the direction whose parent is from's parent, or failing that whose grandparent
// is from's grandparent; `from` itself when none; −1 when from names no item. Pure: selects nothing.
int LevelNeighbour(const CodeTree& tree, int from, LevelDirection direction);

class Navigation {
public:
    Navigation(CodeTree& tree, NodeCommands& commands);

    int GoToParentNode();                              // "&0.上级节点": parent(s); the root's parent clears
    int FindLevelNeighbour(LevelDirection direction);  // "&1.本层上节点", "&2.本层下节点"
    int GoToFirstNode();                               // "&3.首节点": the root
    int GoToLastNode();                                // "&4.尾节点": the last item, hidden or not
    int GoToPreviousNode();                            // "&5.上节点": s − 1, wrapping to the last item
    int GoToNextNode();                                // "&6.下节点": s + 1, wrapping to the root

    // Shows index (expanding its collapsed ancestors) and selects it; −1 clears the selection.
    int SelectItem(int index);

private:
    CodeTree& tree_;
    NodeCommands& commands_;
};

}  // namespace quelmora
