// The four commands that add nodes (a new node, paste as new, batch paste, folder import) share one append: the
// records, the parent's expanded flag and the tree's shape in one commit. Here the store refuses the shape, the
// last write of that commit, after the records went in (a trigger stands in for a full disk): each command must
// leave tree and store as they were, open no folder, and say why in its own words.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "ClipFixture.h"
#include "library/LibraryTexts.h"
#include "library/TreeFolder.h"
#include "support/SqlOnLibrary.h"

namespace quelmora::testing {
namespace {

class NodeAppendTest;

struct AppendCase {
    const char* name;
    // Runs the command under the collapsed folder G and answers what it told the user (UTF-8).
    std::function<std::string(NodeAppendTest&)> run;
    const char* told;
};
void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.name;
}

class NodeAppendTest : public ClipTest, public ::testing::WithParamInterface<AppendCase> {
public:
    using ClipTest::commands;
    using ClipTest::Message;
    using ClipTest::paste;
    using ClipTest::SetClipboard;
    using ClipTest::store;
    using ClipTest::tree;

    std::string ImportTwoNodes() {
        TreeFolder folder;
        folder.directories = {{-1, ""}};
        folder.nodes = {{-1, KindFolder, true, 1, Utf8ToGbk("甲"), {}, 0, {}, false},
                        {0, KindCode, false, 2, Utf8ToGbk("乙"), {}, 0, {}, false}};
        int first = NoItem;
        TreeFolderProblem problem;
        if (ImportTreeFolder(folder, tree, store, G, first, problem)) return "imported";
        return problem.reason;
    }

protected:
    void OnMainFile(const char* sql) { quelmora::testing::RunOnMainFile(store, dir / "Quelmora.edb", sql); }
};

TEST_P(NodeAppendTest, AShapeTheStoreRefusesLeavesTreeAndStoreAsTheyWere) {
    Open(StandardTree());
    OnMainFile(
        "CREATE TRIGGER refuse BEFORE INSERT ON meta WHEN NEW.key GLOB 'treeParents*' "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    Select(G);
    const std::string before = Seen();
    panel.text.clear();

    EXPECT_EQ(GetParam().run(*this), GetParam().told);
    EXPECT_EQ(Seen(), before);
    EXPECT_FALSE(tree.IsExpanded(G));
    EXPECT_EQ(store.RecordCount(), 9);
    EXPECT_FALSE(StoredExpanded(tree.RecordNumber(G)));
    EXPECT_TRUE(labelEdits.requested.empty());

    // Once the store takes writes again, the same command goes through and the next start shows its nodes.
    OnMainFile("DROP TRIGGER refuse");
    Select(G);
    panel.text.clear();
    EXPECT_NE(GetParam().run(*this), GetParam().told);
    EXPECT_GT(tree.ItemCount(), 10);
    EXPECT_TRUE(tree.IsExpanded(G));
    const std::string seen = Seen();
    EXPECT_EQ(RestartAfterKill(), seen);
}

INSTANTIATE_TEST_SUITE_P(EveryCommandThatAddsNodes, NodeAppendTest,
                         ::testing::Values(AppendCase{"CreateNode",
                                                      [](NodeAppendTest& t) {
                                                          t.commands.CreateNode(KindCode);
                                                          return t.Message();
                                                      },
                                                      "修改未能保存（磁盘已满或无写出权限），节点保持原样。"},
                                           AppendCase{"PasteAsNew",
                                                      [](NodeAppendTest& t) {
                                                          t.SetClipboard(IdeProgramSet());
                                                          t.paste.PasteAsNew(AutomaticKind);
                                                          return t.Message();
                                                      },
                                                      "无法写入数据库，粘贴未完成。"},
                                           AppendCase{"BatchPaste",
                                                      [](NodeAppendTest& t) {
                                                          t.SetClipboard(IdeProgramSet());
                                                          t.paste.BatchPaste(BatchVariant::Subroutine);
                                                          return t.Message();
                                                      },
                                                      "无法写入数据库，粘贴未完成。"},
                                           AppendCase{"ImportTreeFolder",
                                                      [](NodeAppendTest& t) { return t.ImportTwoNodes(); },
                                                      "the library cannot be written"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelmora::testing
