#pragma once
// Adding new nodes to the library: their records, the parent's expanded flag and the tree's new shape in one
// commit, and the tree's items once that commit holds.
#include <functional>
#include <optional>
#include <vector>

#include "library/CodeTree.h"
#include "store/RecordStore.h"

namespace quelmora {

// A node that AppendNodes adds: its item (with the number of the record appended for it), the position among the
// new nodes of its parent (−1: the parent AppendNodes was given) and its expanded flag.
struct NewNode {
    CodeTreeItem item;
    int parent = -1;
    bool expanded = false;
};

// Appends the new nodes' records inside the commit and lists the nodes in display order, each after its parent;
// false gives the whole addition up.
using NewNodeRecords = std::function<bool(std::vector<NewNode>& nodes)>;

// Adds new nodes as the last children of parent (and as children of one another): the parent's expanded flag,
// the records that appendRecords appends and the tree's shape with them go in one commit, all or none. The tree
// gains the items, and the parent opens, only once that commit holds, so a failure anywhere, appendRecords' own
// included, leaves tree and store as they were. Answers the index of the first new item (NoItem when
// appendRecords appended none); nothing when nothing was stored.
std::optional<int> AppendNodes(RecordStore& store, CodeTree& tree, int parent, const NewNodeRecords& appendRecords);

}  // namespace quelmora
