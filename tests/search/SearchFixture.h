#pragma once
// A small library on disk and its tree, for the search tests: records in display order, each under the item
// that its saved parent index names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/CodeTree.h"
#include "store/RecordStore.h"
#include "support/LibraryTestSupport.h"
#include "text/GbkCodec.h"

namespace quelmora::testing {

struct FixtureNode {
    std::string name;  // UTF-8
    int parentRecord;  // 0 for the root
    int kind;
    std::string code;  // UTF-8
    bool deleted = false;
};

//  0 易语言代码
//  1   工具          "folder code"
//  2     取文本长度   a subroutine
//  3     Hello       "abcDEF"
//  4   数据          "x.y"
//  5     HelloWorld  "窗口"
//  6   axxb          (no code)
//  7   ab            "xzy"
inline std::vector<FixtureNode> StandardNodes() {
    return {{"工具", 0, 0, "folder code"},
            {"取文本长度", 1, 2, ".子程序 取文本长度, 整数型\r\n返回 (0)"},
            {"Hello", 1, 1, "abcDEF"},
            {"数据", 0, 0, "x.y"},
            {"HelloWorld", 4, 1, "窗口"},
            {"axxb", 0, 1, ""},
            {"ab", 0, 1, "xzy"}};
}

// The records on disk and the tree the program shows for them. Each record's saved parent index is written
// from the finished tree, as the program does at shutdown.
class LibraryFixture {
public:
    explicit LibraryFixture(const std::vector<FixtureNode>& nodes = StandardNodes()) {
        path = dir / "Quelmora.edb";
        EXPECT_TRUE(store.CreateDatabase(path, NodeFields()));
        EXPECT_TRUE(store.OpenDatabase(path));
        RecordStore::Batch batch(store);
        for (std::size_t r = 0; r < nodes.size(); ++r) {
            const FixtureNode& node = nodes[r];
            EXPECT_TRUE(
                store.AppendRecord({Utf8ToGbk(node.name), 0, node.kind, Utf8ToGbk(node.code), false, std::string()}));
            if (node.deleted) {
                EXPECT_TRUE(store.MarkDeleted());
                continue;
            }
            tree.AddLastChild(ItemOfRecord(node.parentRecord),
                              CodeTreeItem{Utf8ToGbk(node.name), node.kind, static_cast<int>(r) + 1});
        }
        for (int i = 1; i < tree.ItemCount(); ++i) {
            store.GoToRecord(tree.RecordNumber(i));
            EXPECT_TRUE(store.WriteField(FieldParent, tree.Parent(i)));
        }
    }

    int ItemOfRecord(int record) const {
        for (int i = 0; i < tree.ItemCount(); ++i) {
            if (tree.RecordNumber(i) == record) return i;
        }
        return 0;
    }

    TempDir dir;
    std::string path;
    RecordStore store;
    CodeTree tree;
};

}  // namespace quelmora::testing
