/*
 * Tests CodeTree, which keeps its items as one list in display order with each item's descendants
 * right after it, so adding or removing an item shifts the index of every item after it. Names and
 * Add are thin helpers, and ExpectConsistent checks the list's layout rules after an edit. The
 * tests cover selection that follows its item through shifts, observer calls that carry indices
 * valid at the moment of the call, batch and subtree inserts, Reset's handling of broken parents,
 * a chain too deep for recursion, and a long random run checked against a plain-list model.
 */
#include <gtest/gtest.h>

#include <random>

#include "library/CodeTree.h"
#include "library/LibraryTexts.h"

using namespace quelmora;

namespace {

// Builds a tree from (parent, name) pairs added in turn; returns the tree's item names in display order.
std::vector<std::string> Names(const CodeTree& tree) {
    // Collects Text(i) for every index, so the root item's text comes first and the order is the
    // display order the tests compare against.
    std::vector<std::string> names;
    for (int i = 0; i < tree.ItemCount(); ++i) names.push_back(tree.Text(i));
    return names;
}

int Add(CodeTree& tree, int parent, const std::string& name, int value = 0) {
    // Returns the index where the new item landed, the end of the parent's subtree, not a count;
    // the third field is what RecordNumber later reports.
    return tree.AddLastChild(parent, {name, 0, value});
}

// Every item's parent comes before it, its descendants follow it contiguously, and the child lists agree.
void ExpectConsistent(const CodeTree& tree) {
    for (int i = 0; i < tree.ItemCount(); ++i) {
        // Only item 0 may lack a parent; every other item's parent must come earlier in the list.
        int parent = tree.Parent(i);
        if (i == 0) {
            EXPECT_EQ(parent, NoItem);
            continue;
        }
        ASSERT_GE(parent, 0);
        ASSERT_LT(parent, i);
        // ChildAt and RowInParent must invert each other: the item's row under its parent leads
        // back to the item itself.
        EXPECT_EQ(tree.ChildAt(parent, tree.RowInParent(i)), i);
        EXPECT_EQ(tree.Depth(i), tree.Depth(parent) + 1);
        // The item before i is its parent or inside its parent's subtree.
        int walk = i - 1;
        while (walk != NoItem && walk != parent) walk = tree.Parent(walk);
        // The loop stops at the parent or at NoItem; ending anywhere but the parent means the
        // subtree before i was not contiguous.
        EXPECT_EQ(walk, parent) << i;
    }
}

// A new tree is not empty: it already holds the root item, with record number 0 and nothing
// selected.
TEST(CodeTree, StartsWithTheRootItemAlone) {
    CodeTree tree;
    ASSERT_EQ(tree.ItemCount(), 1);
    EXPECT_EQ(tree.Text(0), texts::RootItemText());
    EXPECT_EQ(tree.RecordNumber(0), 0);
    EXPECT_EQ(tree.Kind(0), 0);
    EXPECT_EQ(tree.Parent(0), NoItem);
    // Queries on NoItem answer NoItem or 0 instead of failing.
    EXPECT_EQ(tree.Parent(NoItem), NoItem);
    EXPECT_EQ(tree.RecordNumber(NoItem), 0);
    EXPECT_EQ(tree.Selected(), NoItem);
    EXPECT_FALSE(tree.HasChildren(0));
    EXPECT_EQ(tree.ChildAt(0, 0), NoItem);
    // A second top item is refused while the root exists, and so is a parent index past the end.
    EXPECT_EQ(tree.AddLastChild(NoItem, {"second root", 0, 0}), NoItem);
    EXPECT_EQ(tree.AddLastChild(5, {"x", 0, 0}), NoItem);
}

TEST(CodeTree, LastChildGoesAfterItsParentsSubtree) {
    CodeTree tree;
    EXPECT_EQ(Add(tree, 0, "A", 1), 1);
    EXPECT_EQ(Add(tree, 0, "B", 2), 2);
    // A at 1 and B at 2 are the root's children; C goes under B at 3.
    EXPECT_EQ(Add(tree, 2, "C", 3), 3);
    // D goes after A's subtree, which is only A, so it lands at 2 and pushes B to 3 and C to 4.
    EXPECT_EQ(Add(tree, 1, "D", 4), 2);  // under A: B and C move down
    EXPECT_EQ(Names(tree), (std::vector<std::string>{texts::RootItemText(), "A", "D", "B", "C"}));
    // C's parent index moves with B from 2 to 3.
    const int parents[] = {NoItem, 0, 1, 0, 3};
    // Record numbers travel with their items, so D at index 2 still reports 4.
    const int values[] = {0, 1, 4, 2, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree.Parent(i), parents[i]) << i;
        EXPECT_EQ(tree.RecordNumber(i), values[i]) << i;
    }
    EXPECT_EQ(tree.ChildCount(0), 2);
    EXPECT_EQ(tree.ChildAt(0, 1), 3);
    EXPECT_EQ(tree.RowInParent(3), 1);
    EXPECT_EQ(tree.Depth(4), 2);
    EXPECT_TRUE(tree.HasChildren(1));
    EXPECT_FALSE(tree.HasChildren(2));
    ExpectConsistent(tree);
}

TEST(CodeTree, RemoveTakesTheWholeSubtree) {
    CodeTree tree;
    int a = Add(tree, 0, "A");
    int b = Add(tree, 0, "B");
    Add(tree, b, "B1");
    // At this moment b + 1 is B1, so B1a goes under B1.
    Add(tree, b + 1, "B1a");
    Add(tree, b, "B2");
    Add(tree, 0, "C");
    // A1 lands at 2, the end of A's one-item subtree, so B moves to 3 and its children to 4
    // through 6.
    Add(tree, a, "A1");
    // Removing B takes B, B1, B1a and B2, four items, and leaves root, A, A1, C.
    tree.Remove(tree.ChildAt(0, 1));  // B
    EXPECT_EQ(Names(tree), (std::vector<std::string>{texts::RootItemText(), "A", "A1", "C"}));
    // C is still the root's second child, now at index 3.
    EXPECT_EQ(tree.RowInParent(3), 1);
    EXPECT_EQ(tree.ChildAt(0, 1), 3);
    ExpectConsistent(tree);
    // An index past the end is ignored and leaves the count at 4.
    tree.Remove(99);  // names no item
    EXPECT_EQ(tree.ItemCount(), 4);
}

TEST(CodeTree, SelectionFollowsItsItemAndRunsTheHandlerOnChange) {
    CodeTree tree;
    int runs = 0;
    // The handler counts every change of the selected index, not every Select call.
    tree.SetSelectionHandler([&] { ++runs; });
    int a = Add(tree, 0, "A");
    Add(tree, 0, "B");
    tree.Select(2);
    EXPECT_EQ(runs, 1);
    tree.Select(2);
    EXPECT_EQ(runs, 1);  // no change, no handler
    // A1 lands at 2, under A; the selected B shifts from 2 to 3 without the handler running, since
    // it is still the same item.
    Add(tree, a, "A1");  // B moves from 2 to 3
    EXPECT_EQ(tree.Selected(), 3);
    EXPECT_EQ(runs, 1);
    tree.Select(NoItem);
    EXPECT_EQ(tree.Selected(), NoItem);
    EXPECT_EQ(runs, 2);
    // Select(0) changes the selection from NoItem and runs the handler a third time; Select(42)
    // clears it and runs it a fourth.
    tree.Select(0);
    tree.Select(42);  // no such item: nothing selected
    EXPECT_EQ(tree.Selected(), NoItem);
    EXPECT_EQ(runs, 4);
}

// Removing the selected item, or an ancestor of it, moves the selection as a tree control does.
TEST(CodeTree, RemovingTheSelectionMovesItToNextSiblingElsePreviousElseParent) {
    struct Case {
        const char* what;
        std::string selectedName, removedName, expectedName;
    };
    // The tree in each case is root, F, F1, F2, F3, G, G1, H. Removing F1 picks its next sibling
    // F2; F3 has none, so its previous sibling F2; G1 has no sibling, so its parent G; removing G
    // while G1 is selected moves to G's next sibling H; and H, the last top-level item, falls back
    // to its previous sibling G.
    const std::vector<Case> cases = {
        {"next sibling", "F1", "F1", "F2"},   {"previous sibling", "F3", "F3", "F2"},   {"parent", "G1", "G1", "G"},
        {"ancestor removed", "G1", "G", "H"}, {"last top-level folder", "H", "H", "G"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodeTree tree;
        int f = Add(tree, 0, "F");
        Add(tree, f, "F1");
        Add(tree, f, "F2");
        Add(tree, f, "F3");
        int g = Add(tree, 0, "G");
        Add(tree, g, "G1");
        Add(tree, 0, "H");
        auto find = [&](const std::string& name) {
            for (int i = 0; i < tree.ItemCount(); ++i)
                if (tree.Text(i) == name) return i;
            return NoItem;
        };
        tree.Select(find(c.selectedName));
        int runs = 0;
        int seenInHandler = NoItem;
        // The handler is set after the first Select, so only the move caused by Remove is counted,
        // and by the time it runs Selected already answers the new item.
        tree.SetSelectionHandler([&] {
            ++runs;
            seenInHandler = tree.Selected();
        });
        tree.Remove(find(c.removedName));
        EXPECT_EQ(tree.Text(tree.Selected()), c.expectedName);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(seenInHandler, tree.Selected());
        ExpectConsistent(tree);
    }
}

TEST(CodeTree, RemovingElsewhereKeepsTheSelectionWithoutRunningTheHandler) {
    CodeTree tree;
    int a = Add(tree, 0, "A");
    Add(tree, a, "A1");
    int b = Add(tree, 0, "B");
    tree.Select(b);
    int runs = 0;
    tree.SetSelectionHandler([&] { ++runs; });
    // Removing A and A1 shifts B from 3 to 1; the selection stays on B without a handler run.
    tree.Remove(a);
    EXPECT_EQ(tree.Selected(), 1);
    EXPECT_EQ(tree.Text(1), "B");
    EXPECT_EQ(runs, 0);
}

// Records each observer call as one string of its name and arguments, so a whole run can be
// compared in one line.
class Recorder : public CodeTreeObserver {
public:
    std::vector<std::string> calls;
    void OnItemAboutToBeAdded(int parent, int row) override { Log("aboutToAdd", parent, row); }
    void OnItemAdded(int index) override { Log("added", index); }
    void OnItemAboutToBeRemoved(int index, int parent, int row) override { Log("aboutToRemove", index, parent, row); }
    void OnItemRemoved() override { Log("removed"); }
    void OnAboutToReset() override { Log("aboutToReset"); }
    void OnReset() override { Log("reset"); }
    void OnItemChanged(int index) override { Log("changed", index); }
    void OnExpandedChanged(int index, bool expanded) override { Log("expanded", index, expanded); }
    void OnSelectionChanged(int index) override { Log("selected", index); }
    void OnLabelEditRequested(int index) override { Log("edit", index); }

private:
    template <typename... Args>
    void Log(const char* name, Args... args) {
        std::string line = name;
        ((line += " " + std::to_string(args)), ...);
        calls.push_back(line);
    }
};

TEST(CodeTree, TellsObserversWhatChangesWithIndicesOfTheMoment) {
    CodeTree tree;
    Recorder recorder;
    tree.AddObserver(&recorder);
    // A is added at row 0 and B at row 1 of the root; A1 goes under A at row 0 and becomes index 2
    // as B shifts to 3.
    int a = Add(tree, 0, "A");
    Add(tree, 0, "B");
    Add(tree, a, "A1");
    // SetText and SetKind each report "changed 2". Only the first Expand reports, as "expanded 1
    // 1".
    tree.SetText(2, "A1!");
    tree.SetKind(2, 5);
    tree.Expand(a);
    tree.Expand(a);  // already expanded: nothing to tell
    tree.RequestLabelEdit(2);
    tree.Select(3);
    // B is the root's second child, so it is reported as "aboutToRemove 3 0 1". After "removed"
    // the selection moves to the previous sibling A, now at index 1.
    tree.Remove(3);
    tree.Reset({{"root", 0, 0}}, {NoItem}, {true});
    tree.RemoveObserver(&recorder);
    // The recorder was removed before this call, so the log ends with the reset.
    tree.Select(0);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"aboutToAdd 0 0", "added 1", "aboutToAdd 0 1", "added 2", "aboutToAdd 1 0",
                                        "added 2", "changed 2", "changed 2", "expanded 1 1", "edit 2", "selected 3",
                                        "aboutToRemove 3 0 1", "removed", "selected 1", "aboutToReset", "reset"}));
}

// Many children added as one change: placed after the parent's subtree, the items after them moved on, the
// selection kept with its item, and observers told once (or, without a batch handler, item by item).
TEST(CodeTree, AddLastChildrenAddsManyAsOneChange) {
    CodeTree tree;
    const int a = Add(tree, 0, "A");
    Add(tree, a, "A1");
    // The tree is root, A, A1, B, with B at 3 selected.
    const int b = Add(tree, 0, "B");
    tree.Select(b);
    // Only this subclass overrides the batch hooks; the plain Recorder gets the added items one by
    // one instead.
    class BatchRecorder : public Recorder {
    public:
        void OnItemsAboutToBeAdded(int parent, int row, int count) override {
            calls.push_back("aboutToAddMany " + std::to_string(parent) + " " + std::to_string(row) + " " +
                            std::to_string(count));
        }
        void OnItemsAdded(int first, int count) override {
            calls.push_back("addedMany " + std::to_string(first) + " " + std::to_string(count));
        }
    };
    BatchRecorder batch;
    Recorder single;
    tree.AddObserver(&batch);
    tree.AddObserver(&single);
    // A2 and A3 land at 3 and 4 after A1, and the first new index, 3, is returned; B shifts from 3
    // to 5.
    EXPECT_EQ(tree.AddLastChildren(a, {{"A2", 0, 7}, {"A3", 0, 8}}), 3);
    // An empty list and a parent past the end are both refused with NoItem and tell no observer.
    EXPECT_EQ(tree.AddLastChildren(a, {}), NoItem);
    EXPECT_EQ(tree.AddLastChildren(99, {{"X", 0, 9}}), NoItem);
    EXPECT_EQ(Names(tree), (std::vector<std::string>{texts::RootItemText(), "A", "A1", "A2", "A3", "B"}));
    EXPECT_EQ(tree.RecordNumber(4), 8);
    // SubtreeSize counts the item itself: A, A1, A2 and A3 make 4.
    EXPECT_EQ(tree.SubtreeSize(a), 4);
    EXPECT_EQ(tree.Selected(), 5);
    ExpectConsistent(tree);
    // The rows start at 1 because A already has A1 at row 0.
    EXPECT_EQ(batch.calls, (std::vector<std::string>{"aboutToAddMany 1 1 2", "addedMany 3 2"}));
    EXPECT_EQ(single.calls, (std::vector<std::string>{"added 3", "added 4"}));
    tree.RemoveObserver(&batch);
    tree.RemoveObserver(&single);
}

// A whole subtree put back between siblings as one change: the items after it moved on, sizes, rows and depths
// right, the selection kept with its item, a broken parent taken as the top item, and observers told once (or,
// without a subtree handler, item by item).
TEST(CodeTree, InsertSubtreePutsAWholeSubtreeBetweenSiblings) {
    // The tree is root, A, A1, A2, B, with B at 4 selected.
    CodeTree tree;
    const int a = Add(tree, 0, "A");
    Add(tree, a, "A1");
    Add(tree, a, "A2");
    const int b = Add(tree, 0, "B");
    tree.Select(b);
    int handlerRuns = 0;
    tree.SetSelectionHandler([&] { ++handlerRuns; });
    class SubtreeRecorder : public Recorder {
    public:
        void OnSubtreeAboutToBeInserted(int parent, int row, int count) override {
            calls.push_back("aboutToInsert " + std::to_string(parent) + " " + std::to_string(row) + " " +
                            std::to_string(count));
        }
        void OnSubtreeInserted(int first, int count) override {
            calls.push_back("inserted " + std::to_string(first) + " " + std::to_string(count));
        }
    };
    SubtreeRecorder subtree;
    Recorder single;
    tree.AddObserver(&subtree);
    tree.AddObserver(&single);
    // S holds S1 (holding S11) and S2; S3 names S11 as parent after S2 closed S1's subtree: it goes under S.
    EXPECT_EQ(tree.InsertSubtree(a, 1, {{"S", 0, 5}, {"S1", 0, 6}, {"S11", 0, 7}, {"S2", 0, 8}, {"S3", 0, 9}},
                                 {NoItem, 0, 1, 0, 2}, {false, true}),
              3);
    EXPECT_EQ(tree.InsertSubtree(a, 0, {}, {}, {}), NoItem);
    EXPECT_EQ(tree.InsertSubtree(99, 0, {{"X", 0, 1}}, {NoItem}, {}), NoItem);
    EXPECT_EQ(Names(tree),
              (std::vector<std::string>{texts::RootItemText(), "A", "A1", "S", "S1", "S11", "S2", "S3", "A2", "B"}));
    // S hangs under A at 1; S1, S2 and S3 hang under S at 3, and S11 under S1 at 4; A2 and B shift
    // to 8 and 9.
    const int parents[] = {NoItem, 0, 1, 1, 3, 4, 3, 3, 1, 0};
    for (int i = 0; i < tree.ItemCount(); ++i) EXPECT_EQ(tree.Parent(i), parents[i]) << i;
    ExpectConsistent(tree);
    // A's subtree is A, A1, the five inserted items and A2, which makes 8.
    EXPECT_EQ(tree.SubtreeSize(a), 8);
    EXPECT_EQ(tree.SubtreeSize(3), 5);
    EXPECT_EQ(tree.RowInParent(8), 2);
    EXPECT_EQ(tree.RecordNumber(6), 8);
    EXPECT_TRUE(tree.IsExpanded(4));
    EXPECT_FALSE(tree.IsExpanded(3));
    // B moved from 4 to 9 and is still selected, and the handler did not run.
    EXPECT_EQ(tree.Selected(), 9);
    EXPECT_EQ(handlerRuns, 0);
    EXPECT_EQ(subtree.calls, (std::vector<std::string>{"aboutToInsert 1 1 5", "inserted 3 5"}));
    EXPECT_EQ(single.calls, (std::vector<std::string>{"added 3", "added 4", "added 5", "added 6", "added 7"}));
    // A row past the end makes it the last child.
    EXPECT_EQ(tree.InsertSubtree(0, 7, {{"T", 0, 10}}, {NoItem}, {}), 10);
    ExpectConsistent(tree);
    tree.RemoveObserver(&subtree);
    tree.RemoveObserver(&single);
}

TEST(CodeTree, ResetBuildsTheGivenTreeAndPutsBrokenParentsUnderTheRoot) {
    CodeTree tree;
    tree.Select(0);
    // Item 4 claims item 2 as parent although item 3 (a child of 1) has closed 2's subtree; item 5 claims a
    // later item; item 6 a negative one.
    tree.Reset({{"r", 0, 0}, {"a", 0, 1}, {"a1", 1, 2}, {"b", 0, 3}, {"x", 0, 4}, {"y", 0, 5}, {"z", 0, 6}},
               {NoItem, 0, 1, 0, 2, 9, -3}, {true, true, false, true});
    // Reset clears the selection that was on the root.
    EXPECT_EQ(tree.Selected(), NoItem);
    const int parents[] = {NoItem, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(tree.Parent(i), parents[i]) << i;
    EXPECT_TRUE(tree.IsExpanded(0));
    EXPECT_FALSE(tree.IsExpanded(2));
    EXPECT_TRUE(tree.IsExpanded(3));
    // Only four expanded flags were given for seven items; items past them, such as 6, come out
    // collapsed.
    EXPECT_FALSE(tree.IsExpanded(6));
    // The root's five children are a, b, x, y and z.
    EXPECT_EQ(tree.ChildCount(0), 5);
    ExpectConsistent(tree);
}

TEST(CodeTree, RemoveAllLeavesNoItemAndANewRootCanBeAdded) {
    CodeTree tree;
    Add(tree, 0, "A");
    tree.Select(1);
    int runs = 0;
    tree.SetSelectionHandler([&] { ++runs; });
    // RemoveAll removes the root too, and clearing the selection this way does not run the
    // handler.
    tree.RemoveAll();
    EXPECT_EQ(tree.ItemCount(), 0);
    EXPECT_EQ(tree.Selected(), NoItem);
    EXPECT_EQ(runs, 0);
    // Once the tree is empty, adding under NoItem is allowed and creates a new root at 0.
    EXPECT_EQ(tree.AddLastChild(NoItem, {"root", 0, 0}), 0);
    EXPECT_EQ(Add(tree, 0, "A"), 1);
}

// A chain of 100,000 nested folders: nothing may recurse as deep as the tree.
TEST(CodeTree, HandlesAHundredThousandNestedItems) {
    constexpr int n = 100000;
    std::vector<CodeTreeItem> items(n);
    std::vector<int> parents(n);
    for (int i = 0; i < n; ++i) {
        items[static_cast<std::size_t>(i)] = {"f" + std::to_string(i), 0, i};
        // Each item's parent is the one before it, so the chain is n deep.
        parents[static_cast<std::size_t>(i)] = i - 1;
    }
    CodeTree tree;
    tree.Reset(std::move(items), std::move(parents), std::vector<bool>(n, true));
    EXPECT_EQ(tree.Depth(n - 1), n - 1);
    EXPECT_EQ(tree.Parent(n - 1), n - 2);
    // The leaf goes under the deepest item, after everything, at n.
    EXPECT_EQ(Add(tree, n - 1, "leaf"), n);
    // Item 1's subtree runs to the end of the list, so its second child lands at n + 1 with row 1.
    EXPECT_EQ(Add(tree, 1, "second child of 1"), n + 1);
    EXPECT_EQ(tree.ChildAt(1, 1), n + 1);
    tree.Select(n);
    // Removing 2 takes items 2 through n, the leaf included, leaving item 0, item 1 and its second
    // child; the selection on the removed leaf moves to that child, now at 2.
    tree.Remove(2);  // almost the whole chain
    EXPECT_EQ(tree.ItemCount(), 3);
    EXPECT_EQ(tree.Selected(), 2);
    EXPECT_EQ(tree.Text(2), "second child of 1");
    // Removing the top item takes every item.
    tree.Remove(0);
    EXPECT_EQ(tree.ItemCount(), 0);
}

// Random adds and removes against a plain list that recomputes everything the slow way.
TEST(CodeTree, AgreesWithASimpleModelOverRandomEdits) {
    struct Model {
        std::vector<std::string> names{"root"};
        std::vector<int> parents{NoItem};
        // The slow way: starting right after index, it steps forward while index is among an
        // item's ancestors, climbing each chain to the top.
        int SubtreeEnd(int index) const {
            int end = index + 1;
            auto inside = [&](int i) {
                for (int w = i; w != NoItem; w = parents[static_cast<std::size_t>(w)])
                    if (w == index) return true;
                return false;
            };
            while (end < static_cast<int>(names.size()) && inside(end)) ++end;
            return end;
        }
    } model;
    CodeTree tree;
    tree.Reset({{"root", 0, 0}}, {NoItem}, {});
    // A fixed seed makes any failing step repeat on each run.
    std::mt19937 rng(11);
    for (int step = 0; step < 3000; ++step) {
        int count = static_cast<int>(model.names.size());
        // Nine steps in ten add an item; with only the root left, it always adds, so a removal
        // never has to pick the root.
        if (count < 2 || rng() % 10 != 0) {
            int parent = static_cast<int>(rng() % static_cast<unsigned>(count));
            std::string name = "n" + std::to_string(step);
            // A new last child goes where the parent's subtree ends, and every parent index at or
            // past that point moves up by one.
            int at = model.SubtreeEnd(parent);
            for (auto& p : model.parents)
                if (p >= at) ++p;
            model.names.insert(model.names.begin() + at, name);
            model.parents.insert(model.parents.begin() + at, parent);
            ASSERT_EQ(tree.AddLastChild(parent, {name, 0, 0}), at);
        } else {
            // The pick runs from 1 to count - 1, so the root is never removed.
            int index = 1 + static_cast<int>(rng() % static_cast<unsigned>(count - 1));
            int end = model.SubtreeEnd(index);
            model.names.erase(model.names.begin() + index, model.names.begin() + end);
            model.parents.erase(model.parents.begin() + index, model.parents.begin() + end);
            // Parents past the removed range move down by its length; items whose parent was
            // inside the range were removed with it.
            for (auto& p : model.parents)
                if (p > index) p -= end - index;
            tree.Remove(index);
        }
        ASSERT_EQ(Names(tree), model.names) << step;
        for (int i = 0; i < tree.ItemCount(); ++i)
            ASSERT_EQ(tree.Parent(i), model.parents[static_cast<std::size_t>(i)]);
    }
    ExpectConsistent(tree);
}

}  // namespace
