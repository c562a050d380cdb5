// Navigation over all items in display order, hidden ones included, on the standard fixture tree.
#include <gtest/gtest.h>

#include <functional>

#include "NodeTreeFixture.h"
#include "library/Navigation.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

enum class Command { Parent, LevelUp, LevelDown, First, Last, Previous, Next };

const char* CommandName(Command command) {
    switch (command) {
        case Command::Parent:
            return "Parent";
        case Command::LevelUp:
            return "LevelUp";
        case Command::LevelDown:
            return "LevelDown";
        case Command::First:
            return "First";
        case Command::Last:
            return "Last";
        case Command::Previous:
            return "Previous";
        case Command::Next:
            return "Next";
    }
    return "";
}

int RunCommand(Navigation& navigation, Command command) {
    switch (command) {
        case Command::Parent:
            return navigation.GoToParentNode();
        case Command::LevelUp:
            return navigation.FindLevelNeighbour(LevelDirection::Up);
        case Command::LevelDown:
            return navigation.FindLevelNeighbour(LevelDirection::Down);
        case Command::First:
            return navigation.GoToFirstNode();
        case Command::Last:
            return navigation.GoToLastNode();
        case Command::Previous:
            return navigation.GoToPreviousNode();
        case Command::Next:
            return navigation.GoToNextNode();
    }
    return NoItem;
}

struct NavigationCase {
    const char* name;
    int from;  // −1: nothing selected
    Command command;
    int selects;
};

class NavigationTest : public NodeTreeTest, public ::testing::WithParamInterface<NavigationCase> {};
class NavigationTreeTest : public NodeTreeTest {};

TEST_P(NavigationTest, SelectsTheItem) {
    const NavigationCase& c = GetParam();
    Open(StandardTree());
    Select(c.from);
    EXPECT_EQ(RunCommand(navigation, c.command), c.selects);
    EXPECT_EQ(tree.Selected(), c.selects);
    // A selection that moves runs the selection handler once; one that stays runs nothing.
    EXPECT_EQ(selectionChanges, c.selects == c.from ? 0 : 1);
    // Whatever is selected is shown: every ancestor is expanded.
    for (int a = tree.Parent(c.selects); a != NoItem; a = tree.Parent(a)) EXPECT_TRUE(tree.IsExpanded(a)) << a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTest,
    ::testing::Values(
        // The parent: of a top-level node the root, of the root none, of none none.
        NavigationCase{"ParentOfTopLevelNode", C, Command::Parent, Root},
        NavigationCase{"ParentOfNestedNode", X, Command::Parent, H},
        NavigationCase{"ParentOfRootClears", Root, Command::Parent, NoItem},
        NavigationCase{"ParentOfNothing", NoItem, Command::Parent, NoItem},
        // First and last, the last one hidden in a collapsed folder.
        NavigationCase{"First", K, Command::First, Root}, NavigationCase{"LastIsHidden", M, Command::Last, Y},
        // Previous and next step through hidden items and wrap around.
        NavigationCase{"NextIntoCollapsedFolder", G, Command::Next, H},
        NavigationCase{"NextIntoNestedCollapsedFolder", H, Command::Next, X},
        NavigationCase{"PreviousOutOfFolder", H, Command::Previous, G},
        NavigationCase{"NextWrapsToRoot", Y, Command::Next, Root},
        NavigationCase{"PreviousWrapsToHiddenLast", Root, Command::Previous, Y},
        NavigationCase{"NextFromNothingIsRoot", NoItem, Command::Next, Root},
        NavigationCase{"PreviousFromNothingIsLast", NoItem, Command::Previous, Y},
        // The level neighbour: siblings first, skipping their descendants.
        NavigationCase{"LevelDownToSibling", M, Command::LevelDown, K},
        NavigationCase{"LevelDownSkipsSubtree", F, Command::LevelDown, C},
        NavigationCase{"LevelDownOverCollapsedSubtree", H, Command::LevelDown, Y},
        NavigationCase{"LevelUpOverCollapsedSubtree", Y, Command::LevelUp, H},
        NavigationCase{"LevelUpSkipsSubtree", C, Command::LevelUp, F},
        // Past the last sibling: the first child of a later sibling folder of the parent, hidden or not.
        NavigationCase{"LevelDownAcrossSiblingFolders", K, Command::LevelDown, H},
        NavigationCase{"LevelUpAcrossSiblingFolders", H, Command::LevelUp, K},
        // No later folder under the parent's parent has children on that level: the selection stays.
        NavigationCase{"LevelDownStaysAtLastOfLevel", Y, Command::LevelDown, Y},
        NavigationCase{"LevelDownStaysInDeepestLevel", X, Command::LevelDown, X},
        NavigationCase{"LevelUpStaysAtFirstOfLevel", M, Command::LevelUp, M},
        // Around the root: up from the first top-level node is the root, down from the root item 1.
        NavigationCase{"LevelUpFromFirstTopLevelIsRoot", F, Command::LevelUp, Root},
        NavigationCase{"LevelDownFromRootIsItem1", Root, Command::LevelDown, F},
        NavigationCase{"LevelUpFromRootStays", Root, Command::LevelUp, Root},
        NavigationCase{"LevelUpFromNothing", NoItem, Command::LevelUp, NoItem},
        NavigationCase{"LevelDownFromNothing", NoItem, Command::LevelDown, NoItem}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationTreeTest, WithOnlyTheRootEveryCommandLandsOnItOrClears) {
    Open({});
    for (Command command :
         {Command::First, Command::Last, Command::Previous, Command::Next, Command::LevelUp, Command::LevelDown}) {
        Select(Root);
        EXPECT_EQ(RunCommand(navigation, command), Root) << CommandName(command);
        EXPECT_EQ(selectionChanges, 0) << CommandName(command);
    }
    EXPECT_EQ(navigation.GoToParentNode(), NoItem);
    EXPECT_EQ(tree.Selected(), NoItem);
}

// The pure search gives what checking every item in turn gives, from every item of a tree with deep and shallow
// branches, in both directions.
TEST_F(NavigationTreeTest, TheLevelNeighbourMatchesTheItemByItemRule) {
    Open({{0, KindFolder, "a", false},
          {1, KindFolder, "b"},
          {2, KindFolder, "c"},
          {3, KindCode, "d"},
          {2, KindCode, "e"},
          {1, KindCode, "f"},
          {0, KindFolder, "g"},
          {7, KindFolder, "h"},
          {8, KindFolder, "i"},
          {9, KindCode, "j"},
          {8, KindCode, "k"},
          {0, KindCode, "l"},
          {0, KindFolder, "m"},
          {13, KindFolder, "n"},
          {14, KindCode, "o"},
          {13, KindCode, "p"}});
    auto byRule = [&](int from, int step) {
        const int parent = tree.Parent(from), grandparent = tree.Parent(parent);
        for (int r = from + step; r >= 0 && r < tree.ItemCount(); r += step)
            if (tree.Parent(r) == parent || tree.Parent(tree.Parent(r)) == grandparent) return r;
        return from;
    };
    for (int from = 0; from < tree.ItemCount(); ++from) {
        EXPECT_EQ(LevelNeighbour(tree, from, LevelDirection::Up), byRule(from, -1)) << from;
        EXPECT_EQ(LevelNeighbour(tree, from, LevelDirection::Down), byRule(from, +1)) << from;
    }
    EXPECT_EQ(LevelNeighbour(tree, tree.ItemCount(), LevelDirection::Down), NoItem);
}

// Showing a hidden item expands its folders as the user would, and the next start shows them expanded.
TEST_F(NavigationTreeTest, ShowingAHiddenItemStoresTheExpandedFolders) {
    Open(StandardTree());
    Select(Root);
    navigation.SelectItem(X);
    EXPECT_TRUE(tree.IsExpanded(G));
    EXPECT_TRUE(tree.IsExpanded(H));
    EXPECT_TRUE(StoredExpanded(6));
    EXPECT_TRUE(StoredExpanded(7));
    EXPECT_FALSE(StoredExpanded(5));
    ExpectRestartShowsWhatWasSeen();
}

// Navigation reads and writes no record of its own: with every folder already shown, the files stay as they are.
TEST_F(NavigationTreeTest, NavigatingShownItemsWritesNothing) {
    Open(StandardTree());
    commands.OnNodeExpanding(G);
    commands.OnNodeExpanding(H);
    Select(M);
    const auto before = Snapshot(dir.Path());
    for (Command command : {Command::Parent, Command::LevelUp, Command::LevelDown, Command::First, Command::Last,
                            Command::Previous, Command::Next})
        RunCommand(navigation, command);
    EXPECT_EQ(Snapshot(dir.Path()), before);
}

}  // namespace
