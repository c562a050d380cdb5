// "&E.导出到文件夹..." and "&I.从文件夹导入..." headless: the folder chooser answered from a script, the library of the
// node tree fixture, and what the next start shows after an import.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/TreeFolderCommands.h"
#include "library/NodeTreeFixture.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

// ScriptedChooser replaces the folder dialog. Each ChooseFolder call records the title it was
// asked under, then hands out the next queued answer. Once the queue is empty it returns an empty
// string, so a dialog that comes up one time more than a test planned ends as a cancel.
class ScriptedChooser : public FolderChooser {
public:
    std::deque<std::string> answers;  // an empty answer cancels
    // Every title asked for, in order. Tests count its entries to learn how often the dialog came
    // up, including the last, cancelling time.
    std::vector<std::string> titles;
    std::string ChooseFolder(const std::string& title) override {
        titles.push_back(title);
        if (answers.empty()) return {};
        std::string answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class TreeFolderCommandsTest : public NodeTreeTest {
protected:
    ScriptedChooser chooser;
    int storedEdits = 0;
    bool editStores = true;
    // The lambda counts its calls in storedEdits and returns editStores. The export test shows it
    // runs once per command and before the dialog: with it returning false, no title is recorded.
    TreeFolderCommands folders{tree, store, prompts, flash, chooser, [this] {
                                   ++storedEdits;
                                   return editStores;
                               }};
    TempDir files;

    void SetUp() override {
        NodeTreeTest::SetUp();
        // The standard tree has ten items, the root included. This is why an export of it reports
        // 9 nodes and the read-only test expects ItemCount 10.
        Open(StandardTree());
    }

    // Ends the run without the shutdown's own saving of the parents, so the next start shows what the commands
    // themselves stored.
    std::string NextStartWithoutSaving() {
        // Closing the library here rather than restarting leaves on disk only what the commands
        // wrote. --utf8 makes the CLI's output comparable with Seen().
        library.CloseLibrary();
        CliResult result = RunCli({"tree", dir.Path(), "--utf8"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // An export of a small other library: folder P (expanded) holding Q, then R.
    std::string OtherExport() {
        TempDir other;
        {
            // The writer lives in this inner scope, so it is destroyed before the export reads the
            // same database.
            RecordStore writer;
            EXPECT_TRUE(writer.CreateDatabase(other / "Quelmora.edb", NodeRecordFields()));
            EXPECT_TRUE(writer.OpenDatabase(other / "Quelmora.edb"));
            // P has parent 0 and is expanded. Q's parent 1 makes it P's child, and R goes back to
            // parent 0, making it P's sibling.
            EXPECT_TRUE(writer.AppendRecord({std::string("P"), 0, KindFolder, std::string(), true}));
            EXPECT_TRUE(writer.AppendRecord({std::string("Q"), 1, KindCode, std::string("q code")}));
            EXPECT_TRUE(writer.AppendRecord({std::string("R"), 0, KindMethod, std::string(), false, std::string("r")}));
        }
        // The target does not exist yet, and export makes it. It lies under files, so it outlives
        // the TempDir other that goes away on return.
        const std::string out = files / "other";
        EXPECT_EQ(RunCli({"export", other.Path(), out}).status, 0);
        return out;
    }
};

TEST_F(TreeFolderCommandsTest, ExportStoresTheEditFirstAndSaysHowManyNodes) {
    chooser.answers = {files / "out"};
    ASSERT_TRUE(folders.ExportToFolder());
    EXPECT_EQ(storedEdits, 1);
    EXPECT_EQ(chooser.titles, std::vector<std::string>{Utf8ToGbk(treefoldertexts::ExportTitle)});
    EXPECT_EQ(panel.text, Utf8ToGbk("已导出 9 个节点到文件夹。"));
    EXPECT_TRUE(prompts.asked.empty());
    // Folders become directories and leaves become files, each prefixed with its four-digit place
    // among its siblings. X, first under H, first under G, fourth at the top, lands at this path.
    EXPECT_TRUE(std::filesystem::exists(files / "out/0004 G/0001 H/0001 X.e.txt"));

    // Back into an empty library: the same tree.
    TempDir copy;
    // A round trip: the exported folder is rebuilt into an empty library. The tree output is
    // converted from GBK because no --utf8 is given, and it must match what a restart of the
    // original shows.
    ASSERT_EQ(RunCli({"import-tree", files / "out", copy.Path()}).status, 0);
    const std::string copied = RunCli({"tree", copy.Path()}).out;
    EXPECT_EQ(Restart(), GbkToUtf8(copied));
}

TEST_F(TreeFolderCommandsTest, ExportRefusesAFolderThatHoldsFilesAsksAgainAndStopsOnCancelOrAnUnstoredEdit) {
    WriteFileBytes(files / "mine.txt", "mine");
    // A folder with files, then a new one: the chooser comes again after the refusal, and the export goes there.
    chooser.answers = {files.Path(), files / "fresh"};
    EXPECT_TRUE(folders.ExportToFolder());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, Utf8ToGbk(treefoldertexts::NotEmptyText));
    EXPECT_EQ(prompts.asked[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(chooser.titles.size(), 2u);
    // The refused folder gains only the new subfolder, so the refusal wrote nothing into it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Path()), {}), 2);  // mine.txt and fresh
    EXPECT_TRUE(std::filesystem::exists(files / "fresh/0004 G/0001 H/0001 X.e.txt"));

    // Refused, then cancelled at the question that follows: nothing written.
    chooser.answers = {files.Path()};
    // Only the refused folder is queued. After the warning the dialog comes back, the empty queue
    // cancels, and so two more titles (4 in all) appear and the call returns false.
    EXPECT_FALSE(folders.ExportToFolder());
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(chooser.titles.size(), 4u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.Path()), {}), 2);

    // The queue is empty: one more title, 5, and no new warning.
    EXPECT_FALSE(folders.ExportToFolder());  // cancelled
    EXPECT_EQ(prompts.asked.size(), 2u);
    editStores = false;
    // The callback now returns false, so the command stops before the dialog and the title count
    // stays at 5.
    EXPECT_FALSE(folders.ExportToFolder());
    EXPECT_EQ(chooser.titles.size(), 5u) << "nothing is asked when the edit could not be stored";
}

// Where an import goes: under the selected folder, else under the selected node's parent.
struct PlaceCase {
    const char* what;
    // selected is the item to select; parent is the item the import is expected to go under.
    int selected;
    int parent;
};

class ImportPlaceTest : public TreeFolderCommandsTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(ImportPlaceTest, GoesLastUnderThePlaceSelectsTheFirstAndTheNextStartShowsIt) {
    const PlaceCase c = GetParam();
    const std::string folder = OtherExport();
    Select(c.selected);
    // ImportParent reports the place without importing anything.
    EXPECT_EQ(folders.ImportParent(), c.parent);
    // The new nodes follow the whole subtree of the place, and SubtreeSize counts the place
    // itself. For Root at index 0 with 10 items, the first new item is 10, just after the last
    // existing one. For the empty folder E, it is E + 1.
    const int expectedFirst = c.parent + tree.SubtreeSize(c.parent);
    chooser.answers = {folder};
    ASSERT_TRUE(folders.ImportFromFolder());
    EXPECT_EQ(chooser.titles, std::vector<std::string>{Utf8ToGbk(treefoldertexts::ImportTitle)});
    EXPECT_EQ(panel.text, Utf8ToGbk("已从文件夹导入 3 个节点。"));
    ASSERT_EQ(tree.Selected(), expectedFirst);
    EXPECT_EQ(tree.Text(expectedFirst), "P");
    EXPECT_EQ(tree.Parent(expectedFirst), c.parent);
    // Q keeps its parent P, and R comes back as P's sibling under the place, as in OtherExport.
    EXPECT_EQ(tree.Parent(expectedFirst + 1), expectedFirst);
    EXPECT_EQ(tree.Text(expectedFirst + 2), "R");
    EXPECT_EQ(tree.Parent(expectedFirst + 2), c.parent);
    // Both the place and the imported folder P end up expanded.
    EXPECT_TRUE(tree.IsExpanded(c.parent));
    EXPECT_TRUE(tree.IsExpanded(expectedFirst));
    // The records, their 上级 and the parent's expanded flag are stored by the import itself.
    EXPECT_EQ(NextStartWithoutSaving(), Seen());
}

// NoItem and Root both go under the root, and a folder goes under itself. A non-folder goes under
// its parent: M under F, X under H.
INSTANTIATE_TEST_SUITE_P(Places, ImportPlaceTest,
                         ::testing::Values(PlaceCase{"nothing selected", NoItem, Root}, PlaceCase{"root", Root, Root},
                                           PlaceCase{"collapsed folder", G, G}, PlaceCase{"empty folder", E, E},
                                           PlaceCase{"method in a folder", M, F},
                                           PlaceCase{"constant deep down", X, H}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // Test names built from a parameter may hold only letters, digits and
                             // underscores, so blanks become underscores.
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(TreeFolderCommandsTest, AMalformedFolderStoresNothingAndNamesFileAndLine) {
    const std::string folder = OtherExport();
    std::string manifest = ReadFileBytes(folder + "/0001 P/_manifest.txt");
    manifest.replace(manifest.find("\t1\t0\t"), 5, "\t9\t0\t");
    WriteFileBytes(folder + "/0001 P/_manifest.txt", manifest);
    const std::string before = Seen();
    Select(F);
    chooser.answers = {folder};
    EXPECT_FALSE(folders.ImportFromFolder());
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].text, Utf8ToGbk(std::string(treefoldertexts::ImportFailedText) +
                                               "\r\n0001 P/_manifest.txt:2: the kind is not one of 0 to 7"));
    // A failed import leaves the shown tree, the selection and the stored records as they were.
    EXPECT_EQ(Seen(), before);
    EXPECT_EQ(tree.Selected(), F);
    EXPECT_EQ(NextStartWithoutSaving(), before);
}

TEST_F(TreeFolderCommandsTest, ImportDoesNothingOnALibraryOpenForReadingOnly) {
    const std::string folder = OtherExport();
    store.CloseDatabase();
    ASSERT_TRUE(store.OpenDatabaseReadOnly(dir / "Quelmora.edb"));
    chooser.answers = {folder};
    // With the database open read-only, the command gives up before the dialog, so no title is
    // recorded and the tree keeps its 10 items.
    EXPECT_FALSE(folders.ImportFromFolder());
    EXPECT_TRUE(chooser.titles.empty());
    EXPECT_EQ(tree.ItemCount(), 10);
}

}  // namespace
