#include "library/Navigation.h"

namespace quelmora {

// Below depth 1, an item deeper than `from` can match neither rule: its parent lies deeper than from's parent
// and its grandparent deeper than from's grandparent. So the walk skips such items whole: going down it jumps
// over the subtree, going up it climbs to the ancestor on from's level, which it checks next. That keeps the
// walk to the items on from's level and above, and gives the same answer as checking every item in turn.
int LevelNeighbour(const CodeTree& tree, int from, LevelDirection direction) {
    const int count = tree.ItemCount();
    if (from < 0 || from >= count) return NoItem;
    const int parent = tree.Parent(from);
    const int grandparent = tree.Parent(parent);
    const int depth = tree.Depth(from);
    const bool down = direction == LevelDirection::Down;
    int r = down ? from + 1 : from - 1;
    while (r >= 0 && r < count) {
        if (depth >= 1 && tree.Depth(r) > depth) {
            if (down) {
                r += tree.SubtreeSize(r);
            } else {
                while (tree.Depth(r) > depth) r = tree.Parent(r);
            }
            continue;
        }
        const int rParent = tree.Parent(r);
        if (rParent == parent || tree.Parent(rParent) == grandparent) return r;
        r += down ? 1 : -1;
    }
    return from;
}

Navigation::Navigation(CodeTree& tree, NodeCommands& commands) : tree_(tree), commands_(commands) {}

int Navigation::SelectItem(int index) {
    if (tree_.IsValid(index)) commands_.ExpandAncestors(index);
    tree_.Select(tree_.IsValid(index) ? index : NoItem);
    return tree_.Selected();
}

int Navigation::GoToParentNode() {
    return SelectItem(tree_.Parent(tree_.Selected()));
}

int Navigation::FindLevelNeighbour(LevelDirection direction) {
    return SelectItem(LevelNeighbour(tree_, tree_.Selected(), direction));
}

int Navigation::GoToFirstNode() {
    return SelectItem(0);
}

int Navigation::GoToLastNode() {
    return SelectItem(tree_.ItemCount() - 1);
}

int Navigation::GoToPreviousNode() {
    const int selected = tree_.Selected();
    return SelectItem(selected >= 1 ? selected - 1 : tree_.ItemCount() - 1);
}

int Navigation::GoToNextNode() {
    const int selected = tree_.Selected();
    return SelectItem(selected < 0 || selected >= tree_.ItemCount() - 1 ? 0 : selected + 1);
}

}  // namespace quelmora
