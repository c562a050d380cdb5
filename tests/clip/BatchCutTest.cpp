/*
 * These tests check CutBatch, which splits a GBK text into nodes at a variant's delimiter, and the
 * VariantInfo table behind it. ExpectNodes turns UTF-8 expectations into GBK for the cutter and
 * back for comparing, and it requires every node to carry the given kind. The cases show that text
 * before the first delimiter lands in no node. A node's code runs up to the next delimiter, even
 * in the middle of a comment line. A delimiter that has no name after it, or only the name -1,
 * gives no node.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clip/BatchCut.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

struct Expected {
    std::string name;  // UTF-8
    std::string code;  // UTF-8
};

void ExpectNodes(const std::string& textUtf8, BatchVariant variant, int kind, const std::vector<Expected>& expected) {
    std::vector<BatchNode> nodes = CutBatch(Utf8ToGbk(textUtf8), variant);
    // An ASSERT failing here returns only from this helper, so the calling test still goes on.
    ASSERT_EQ(nodes.size(), expected.size()) << textUtf8;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(GbkToUtf8(nodes[i].name), expected[i].name) << textUtf8;
        EXPECT_EQ(GbkToUtf8(nodes[i].code), expected[i].code) << textUtf8;
        EXPECT_EQ(nodes[i].kind, kind);
    }
}

TEST(BatchCut, SubroutinesCopiedFromTheIde) {
    const std::string text =
        ".版本 2\r\n\r\n.程序集 窗口程序集1\r\n.程序集变量 甲, 整数型\r\n\r\n"
        ".子程序 取值, 整数型\r\n.参数 a, 整数型\r\n返回 (a)\r\n\r\n"
        ".子程序 设置\r\n.局部变量 b, 文本型\r\n\r\n"
        ".DLL命令 MessageBoxA, 整数型, \"user32\"\r\n";
    // The header is in no node; the DLL command after the last subroutine stays inside it.
    ExpectNodes(text, BatchVariant::Subroutine, 2,
                {{"取值", ".子程序 取值, 整数型\r\n.参数 a, 整数型\r\n返回 (a)\r\n\r\n"},
                 {"设置", ".子程序 设置\r\n.局部变量 b, 文本型\r\n\r\n.DLL命令 MessageBoxA, 整数型, \"user32\"\r\n"}});
}

struct CutCase {
    const char* what;
    std::string text;  // UTF-8
    BatchVariant variant;
    std::vector<Expected> nodes;
};

class CutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(CutTable, CutsAtTheDelimiter) {
    const CutCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // The kind comes from VariantInfo, so the table and the cut must agree.
    ExpectNodes(c.text, c.variant, VariantInfo(c.variant).kind, c.nodes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutTable,
    ::testing::Values(
        CutCase{
            "two delimiters in a row", ".子程序 .子程序 甲\r\n", BatchVariant::Subroutine, {{"甲", ".子程序 甲\r\n"}}},
        CutCase{"delimiter at the end", ".子程序 甲\r\n.子程序 ", BatchVariant::Subroutine, {{"甲", ".子程序 甲\r\n"}}},
        CutCase{"delimiter in a comment",
                ".子程序 甲\r\n' 调用 .子程序 乙\r\n",
                BatchVariant::Subroutine,
                {{"甲", ".子程序 甲\r\n' 调用 "}, {"乙", ".子程序 乙\r\n"}}},
        CutCase{
            "tab instead of the blank", ".子程序\t甲\r\n.子程序 乙", BatchVariant::Subroutine, {{"乙", ".子程序 乙"}}},
        CutCase{"DLL keyword in other case",
                ".dll命令 a\r\n.DLL命令 b, 整数型",
                BatchVariant::DllCommand,
                {{"b", ".DLL命令 b, 整数型"}}},
        CutCase{"data types",
                ".数据类型 点\r\n.成员 x, 整数型\r\n.数据类型 线",
                BatchVariant::DataType,
                {{"点", ".数据类型 点\r\n.成员 x, 整数型\r\n"}, {"线", ".数据类型 线"}}},
        CutCase{"a name of -1 is skipped",
                ".子程序 -1, 整数型\r\n.子程序 乙",
                BatchVariant::Subroutine,
                {{"乙", ".子程序 乙"}}},
        CutCase{"no delimiter", ".版本 2\r\n.子程序\r\n", BatchVariant::Subroutine, {}},
        CutCase{"empty text", "", BatchVariant::DataType, {}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(BatchCut, VariantTable) {
    // The delimiter includes the blank after the keyword, which is why a tab does not match it.
    EXPECT_EQ(GbkToUtf8(VariantInfo(BatchVariant::Subroutine).delimiter), ".子程序 ");
    EXPECT_EQ(GbkToUtf8(VariantInfo(BatchVariant::DllCommand).word), "DLL命令");
    // DLL commands and data types take kinds 3 and 4, next to the subroutines' 2.
    EXPECT_EQ(VariantInfo(BatchVariant::DllCommand).kind, 3);
    EXPECT_EQ(VariantInfo(BatchVariant::DataType).kind, 4);
}

}  // namespace
}  // namespace quelmora
