#include <gtest/gtest.h>

#include <string>

#include "clip/DeclarationDetection.h"
#include "text/GbkCodec.h"

namespace quelmora {
namespace {

constexpr int Untouched = -99;

struct DetectionCase {
    std::string text;  // UTF-8
    bool wantKind;
    std::string name;  // UTF-8
    int kind;
};

class DetectionTable : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTable, FindsNameAndKind) {
    const DetectionCase& c = GetParam();
    int kind = Untouched;
    EXPECT_EQ(GbkToUtf8(DetectDeclaration(Utf8ToGbk(c.text), c.wantKind, kind)), c.name);
    EXPECT_EQ(kind, c.kind);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DetectionTable,
    ::testing::Values(
        DetectionCase{".子程序 取值, 整数型, 公开\r\n", true, "取值", 2},
        // Without a comma the rest of the line is the name, less the carriage return of a CR LF line end (one
        // only; a CR inside the name stays).
        DetectionCase{".子程序 取值\r\n.局部变量 a", true, "取值", 2},
        DetectionCase{".子程序 取值\r\r\n", true, "取值\r", 2}, DetectionCase{".子程序 甲\r乙\r\n", true, "甲\r乙", 2},
        DetectionCase{".子程序 \r\n", true, "", 2}, DetectionCase{".子程序  两个空格", true, " 两个空格", 2},
        DetectionCase{".子程序\t制表符", true, "制表符", 2},
        // A line break right after the keyword: CR is the white space, LF ends the empty name ...
        DetectionCase{".子程序\r\n下一行\r\n", true, "", 2},
        // ... while a bare LF is the white space and the next line becomes the name.
        DetectionCase{".子程序\n下一行, 整数型", true, "下一行", 2}, DetectionCase{".子程序 , 整数型", true, "", 2},
        // The ideographic space is no white space for the pattern.
        DetectionCase{".子程序　甲", true, "-1", Untouched},
        // Case is ignored, so a lower-case DLL keyword is found but maps to the code kind.
        DetectionCase{".dll命令 MessageBoxA, 整数型, \"user32\"", true, "MessageBoxA", 1},
        DetectionCase{".dll命令 MessageBoxA, 整数型", false, "MessageBoxA", Untouched},
        DetectionCase{".DLL命令 MessageBoxA, 整数型", true, "MessageBoxA", 3},
        DetectionCase{".数据类型 点\r\n.成员 x", true, "点", 7},
        DetectionCase{".常量 圆周率, \"3.14\"", true, "圆周率", 6},
        DetectionCase{".程序集 窗口程序集1\r\n.子程序 甲", true, "窗口程序集1", 1},
        DetectionCase{".版本 2\r\n.支持库 spec\r\n\r\n.子程序 甲, , 公开", true, "甲", 2},
        DetectionCase{"' 注释里的 .子程序 乙", true, "乙", 2}, DetectionCase{"子程序 甲", true, "-1", Untouched},
        DetectionCase{"", true, "-1", Untouched}, DetectionCase{"无声明的文本", false, "-1", Untouched}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(DeclarationDetection, EachCallStandsAlone) {
    int kind = Untouched;
    EXPECT_EQ(DetectDeclaration(Utf8ToGbk(".常量 甲"), true, kind), Utf8ToGbk("甲"));
    kind = Untouched;
    // Nothing of the previous call may leak into one that finds nothing.
    EXPECT_EQ(DetectDeclaration(Utf8ToGbk("没有"), true, kind), "-1");
    EXPECT_EQ(kind, Untouched);
}

}  // namespace
}  // namespace quelmora
