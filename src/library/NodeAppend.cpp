/*
 * Adds new nodes under a parent in two phases: first the store, then the tree. AppendNodes opens
 * one store batch, stores the parent's expanded flag, lets the caller's callback append records
 * and list the nodes, and stores the tree's shape with them. Only after that batch commits does
 * AddItems put the items into the tree and open the parent. Both helpers place node k of the list
 * at index first + k, right after the parent's subtree.
 */
#include "library/NodeAppend.h"

#include <cstddef>
#include <utility>

#include "library/LibraryDatabase.h"
#include "library/NodeRecord.h"

namespace quelmora {
namespace {

// The new items follow the last item of parent's subtree, at first, first + 1, … in the order of nodes.
bool StoreShapeWithNodes(RecordStore& store, const CodeTree& tree, int parent, const std::vector<NewNode>& nodes) {
    // Example: parent 3 with subtree size 4 covers items 3..6, so the new items start at 7.
    const int first = parent + tree.SubtreeSize(parent);
    std::vector<int> records;
    std::vector<int> parents;
    records.reserve(nodes.size());
    parents.reserve(nodes.size());
    for (const NewNode& node : nodes) {
        records.push_back(node.item.recordNumber);
        // A position among the new nodes turns into a tree index. This holds only because the
        // nodes are listed in display order.
        parents.push_back(node.parent < 0 ? parent : first + node.parent);
    }
    return StoreTreeParentsWithAdded(store, tree, parent, records, parents);
}

// Each node's children go in as one change, parents first, so that each parent already stands at its final index.
int AddItems(CodeTree& tree, int parent, std::vector<NewNode> nodes) {
    const int base = parent + tree.SubtreeSize(parent);
    const std::size_t count = nodes.size();
    std::vector<std::vector<CodeTreeItem>> childrenOf(count + 1);
    // Bucket 0 holds the given parent's direct children; node k's children go in bucket k + 1.
    for (NewNode& node : nodes) childrenOf[static_cast<std::size_t>(node.parent + 1)].push_back(std::move(node.item));
    const int first = tree.AddLastChildren(parent, std::move(childrenOf[0]));
    for (std::size_t k = 0; k < count; ++k) {
        if (!childrenOf[k + 1].empty()) tree.AddLastChildren(base + static_cast<int>(k), std::move(childrenOf[k + 1]));
    }
    for (std::size_t k = 0; k < count; ++k)
        if (nodes[k].expanded) tree.SetExpanded(base + static_cast<int>(k), true);
    tree.Expand(parent);
    return first;
}

}  // namespace

std::optional<int> AppendNodes(RecordStore& store, CodeTree& tree, int parent, const NewNodeRecords& appendRecords) {
    if (!tree.IsValid(parent)) return std::nullopt;
    std::vector<NewNode> nodes;
    {
        RecordStore::Batch batch(store);
        // The root has no record, and an already open parent needs no write.
        bool ok = parent == 0 || tree.IsExpanded(parent) ||
                  (store.ReachRecord(tree.RecordNumber(parent)) && store.WriteField(FieldExpanded, true));
        ok = ok && appendRecords(nodes);
        if (ok && !nodes.empty()) ok = StoreShapeWithNodes(store, tree, parent, nodes);
        if (!ok) batch.Abandon();
        if (!ok || !batch.Commit()) return std::nullopt;
    }
    // This runs only after the batch scope has closed with a successful commit.
    return AddItems(tree, parent, std::move(nodes));
}

}  // namespace quelmora
