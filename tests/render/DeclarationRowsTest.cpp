// The cells of every declaration row, by the number of fields on the line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"

using namespace quelmora;
using namespace quelmora::test;
using ::testing::HasSubstr;

namespace {

// Picks which of the four section strings of Rendered a case is checked against; Main is mainHtml,
// and Constants is the fallback in the chain at 169.
enum class Section { Main, DataTypes, Dll, Constants };

// One parameterized case: context supplies the enclosing declaration a line needs (a parameter
// needs a subroutine, a member needs a data type) so the line under test lands inside a table.
struct RowCase {
    const char* name;
    std::string context;  // lines before, UTF-8, each ended by CR LF
    std::string line;     // the line under test, UTF-8
    Section section;
    // Compared by substring, so it must match byte for byte, including the leading blanks and font
    // tags of each cell.
    std::string row;  // the row the line must add, exactly
};

// GoogleTest prints a failing parameter with this; printing only the name keeps failure output
// short instead of dumping the expected HTML.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

// Each context ends with CR LF so that appending the line under test starts a new line.
const std::string ProgramSet = ".程序集 集\r\n";
const std::string Subroutine = ".子程序 子\r\n";
const std::string DataType = ".数据类型 类\r\n";
const std::string DllCommand = ".DLL命令 甲\r\n";

// Cells for fields the line does not have; a field given but blank usually renders as "" instead,
// e.g. ProgramSetVariableBlankArray or DataType3BlankPublic.
const std::string Nb = "&nbsp;";
// Check marks public in data type, constant and DLL rows; Centered marks subroutine, parameter and
// local-variable flags.
const std::string Check = "<font color=maroon><b>√</b></font>";
const std::string Centered = "<font color=maroon><b><center>√</center></b></font>";

std::string Blue(const std::string& x) {
    return "<font color=#0000FF>" + x + "</font>";
}
std::string Green(const std::string& x) {
    return "<font color=#008000>" + x + "</font>";
}
std::string Navy(const std::string& x) {
    return "<font color=#000080>" + x + "</font>";
}
std::string Maroon(const std::string& x) {
    return "<font color=maroon>" + x + "</font>";
}

// Joins the cells with "</td><td>" between them, adds nothing before the first, and closes with
// "</td></tr>": Row({"a", "b"}) gives "<tr bgcolor=#FFFFFF><td>a</td><td>b</td></tr>".
std::string Cells(const std::string& open, const std::vector<std::string>& cells) {
    std::string row = open;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "</td><td>" : "") + cells[i];
    return row + "</td></tr>";
}
std::string Row(const std::vector<std::string>& cells) {
    return Cells("<tr bgcolor=#FFFFFF><td>", cells);
}
// Differs from Row only by the second blank after "<tr"; program set variable rows and the DLL
// command row use this form, so a Row in their place would not match.
std::string WideRow(const std::vector<std::string>& cells) {
    return Cells("<tr  bgcolor=#FFFFFF><td>", cells);
}

// The third and fourth cells open with a blank and the remark spans three columns; those blanks
// stay even when the cell is otherwise empty, e.g. SubroutineNoComma expects "<td> </td>".
std::string SubroutineRow(const std::string& name, const std::string& type, const std::string& pub,
                          const std::string& remark) {
    return "<tr bgcolor=#FFFFFF><td>" + name + "</td><td>" + type + "</td><td> " + pub + "</td><td colspan=3> " +
           remark + "</td></tr>";
}
// Unlike SubroutineRow there is no blank after the cell tags; the remark still spans three
// columns.
std::string DataTypeRow(const std::string& name, const std::string& pub, const std::string& remark) {
    return "<tr bgcolor=#FFFFFF><td>" + name + "</td><td>" + pub + "</td><td colspan=3>" + remark + "</td></tr>";
}

// Grouped by line kind and named by field count; each name becomes the test name at 176, so names
// must be unique and use only letters, digits and underscores. Fields past the last cell, like
// "多余" in ProgramSetVariable5, add nothing.
const std::vector<RowCase> RowCases = {
    // Program set line: name and remark only; the reserved cells are always "&nbsp;".
    {"ProgramSetNameOnly", "", ".程序集 窗口程序集1", Section::Main, Row({Navy(" 窗口程序集1"), Nb, Nb, Nb})},
    {"ProgramSetWithRemark", "", ".程序集 窗口程序集1, , , 备注", Section::Main,
     Row({" 窗口程序集1", Nb, Nb, Green(" 备注")})},
    {"ProgramSetMiddleFieldsHidden", "", ".程序集 集, 中, 末", Section::Main, Row({" 集", Nb, Nb, Green(" 末")})},
    {"ProgramSetTrailingComma", "", ".程序集 集,", Section::Main, Row({" 集", Nb, Nb, Green("")})},
    {"ProgramSetEscaped", "", ".程序集 a<b>, x & y", Section::Main, Row({" a&lt;b&gt;", Nb, Nb, Green(" x &amp; y")})},

    // Program set variable line.
    {"ProgramSetVariable1", ProgramSet, ".程序集变量 甲", Section::Main, WideRow({" 甲", Nb, "", ""})},
    {"ProgramSetVariable2", ProgramSet, ".程序集变量 甲, 整数型", Section::Main,
     WideRow({" 甲", Blue(" 整数型"), Nb, ""})},
    {"ProgramSetVariable3", ProgramSet, ".程序集变量 甲, 整数型, 静态", Section::Main,
     WideRow({" 甲", Blue(" 整数型"), Nb, ""})},
    {"ProgramSetVariable4", ProgramSet, ".程序集变量 甲, 整数型, , \"10\"", Section::Main,
     WideRow({" 甲", Blue(" 整数型"), "10", Nb})},
    {"ProgramSetVariableBlankArray", ProgramSet, ".程序集变量 甲, 整数型, , ", Section::Main,
     WideRow({" 甲", Blue(" 整数型"), "", Nb})},
    {"ProgramSetVariable5", ProgramSet, ".程序集变量 甲, 整数型, , \"10\", 备注, 多余", Section::Main,
     WideRow({" 甲", Blue(" 整数型"), "10", Green(" 备注")})},
    {"ProgramSetVariableEscaped", ProgramSet, ".程序集变量 <i>, a&b, , \"<1>\", <r>", Section::Main,
     WideRow({" &lt;i&gt;", Blue(" a&amp;b"), "&lt;1&gt;", Green(" &lt;r&gt;")})},

    // Subroutine line; "navy/blue/green with blank" put a blank after the tag.
    {"SubroutineNoComma", "", ".子程序 子", Section::Main, SubroutineRow(Navy("  子"), "", "", "")},
    {"Subroutine1", "", ".子程序 子,", Section::Main, SubroutineRow(Navy("  子"), Nb, "", "")},
    {"Subroutine2", "", ".子程序 子, 整数型", Section::Main, SubroutineRow(Navy("  子"), Blue("  整数型"), Nb, "")},
    {"Subroutine3Public", "", ".子程序 子, 整数型, 公开", Section::Main,
     SubroutineRow(Navy("  子"), Blue("  整数型"), Centered, Nb)},
    {"Subroutine3NotPublic", "", ".子程序 子, 整数型, 私有", Section::Main,
     SubroutineRow(Navy("  子"), Blue("  整数型"), Nb, Nb)},
    {"Subroutine4", "", ".子程序 子, , 公开, 备注<b>", Section::Main,
     SubroutineRow(Navy("  子"), Blue("  "), Centered, Green("  备注&lt;b&gt;"))},

    // Parameter line: the three attribute words are looked for independently in the third field.
    {"Parameter1", Subroutine, ".参数 甲", Section::Main, Row({"  甲", Nb, "", "", "", ""})},
    {"Parameter2", Subroutine, ".参数 甲, 文本型", Section::Main, Row({"  甲", Blue("  文本型"), "", "", "", ""})},
    {"Parameter3", Subroutine, ".参数 甲, 文本型, 参考 数组", Section::Main,
     Row({"  甲", Blue("  文本型"), Centered, Nb, Centered, Nb})},
    {"Parameter4", Subroutine, ".参数 甲, 文本型, 可空, 备注", Section::Main,
     Row({"  甲", Blue("  文本型"), Nb, Centered, Nb, Green("  备注")})},

    // Local variable line: the static cell shows the third field itself when it does not hold "静态".
    {"Local1", Subroutine, ".局部变量 甲", Section::Main, Row({" 甲", Nb, Nb, Nb, Nb})},
    {"Local2", Subroutine, ".局部变量 甲, 整数型", Section::Main, Row({" 甲", Blue(" 整数型"), Nb, Nb, Nb})},
    {"Local3Static", Subroutine, ".局部变量 甲, 整数型, 静态", Section::Main,
     Row({" 甲", Blue(" 整数型"), Centered, Nb, Nb})},
    {"Local3BlankByTrailingComma", Subroutine, ".局部变量 甲, 整数型, ,", Section::Main,
     Row({" 甲", Blue(" 整数型"), " ", Nb, Nb})},
    {"Local3OtherWordEscaped", Subroutine, ".局部变量 甲, 整数型, <x>", Section::Main,
     Row({" 甲", Blue(" 整数型"), " &lt;x&gt;", Nb, Nb})},
    {"Local4", Subroutine, ".局部变量 甲, 整数型, , \"3\"", Section::Main, Row({" 甲", Blue(" 整数型"), " ", "3", Nb})},
    {"Local5", Subroutine, ".局部变量 甲, 整数型, 静态, \"3\", 备注", Section::Main,
     Row({" 甲", Blue(" 整数型"), Centered, "3", Green(" 备注")})},

    // Data type line.
    {"DataType1", "", ".数据类型 类", Section::DataTypes, DataTypeRow(" 类", Nb, Nb)},
    {"DataType2Public", "", ".数据类型 类, 公开", Section::DataTypes, DataTypeRow(" 类", Check, Nb)},
    {"DataType3BlankPublic", "", ".数据类型 类, , 备注", Section::DataTypes, DataTypeRow(" 类", "", Green(" 备注"))},

    // Member line: the by-address mark has no closing font tag; the remark keeps the default colour.
    {"Member1", DataType, "    .成员 甲", Section::DataTypes, Row({" 甲", Nb, "", "", ""})},
    {"Member2", DataType, "    .成员 甲, 整数型", Section::DataTypes, Row({" 甲", Blue(" 整数型"), Nb, "", ""})},
    {"Member3ByAddress", DataType, "    .成员 甲, 整数型, 传址", Section::DataTypes,
     Row({" 甲", Blue(" 整数型"), "<font color=maroon><b>√</b>", Nb, ""})},
    {"Member3Plain", DataType, "    .成员 甲, 整数型, ", Section::DataTypes, Row({" 甲", Blue(" 整数型"), "", Nb, ""})},
    {"Member4", DataType, "    .成员 甲, 整数型, , \"5\"", Section::DataTypes,
     Row({" 甲", Blue(" 整数型"), "", "5", Nb})},
    {"Member5", DataType, "    .成员 甲, 整数型, , \"5\", 备注<", Section::DataTypes,
     Row({" 甲", Blue(" 整数型"), "", "5", " 备注&lt;"})},

    // Constant line.
    {"Constant1", "", ".常量 甲", Section::Constants, Row({" 甲", Nb, Nb, Nb})},
    {"Constant2", "", ".常量 甲, \"1\"", Section::Constants, Row({" 甲", "1", Nb, Nb})},
    {"Constant3Public", "", ".常量 甲, \"1\", 公开", Section::Constants, Row({" 甲", "1", Check, Nb})},
    {"Constant4", "", ".常量 甲, \"1\", , 备注", Section::Constants, Row({" 甲", "1", "", Green(" 备注")})},
    {"ConstantValueEscaped", "", ".常量 甲, \"<script>x</script>\"", Section::Constants,
     Row({" 甲", "&lt;script&gt;x&lt;/script&gt;", Nb, Nb})},

    // DLL parameter line.
    {"DllParameter1", DllCommand, "    .参数 甲", Section::Dll, Row({" 甲", Nb, Nb, Nb, Nb})},
    {"DllParameter2", DllCommand, "    .参数 甲, 整数型", Section::Dll, Row({" 甲", Blue(" 整数型"), Nb, Nb, ""})},
    {"DllParameter3", DllCommand, "    .参数 甲, 整数型, 传址 数组", Section::Dll,
     Row({" 甲", Blue(" 整数型"), Check, Check, Nb})},
    {"DllParameter4", DllCommand, "    .参数 甲, 整数型, 数组, 备注", Section::Dll,
     Row({" 甲", Blue(" 整数型"), Nb, Check, Green(" 备注")})},
};

// Holds no state; it only lets TEST_P take a RowCase.
class DeclarationRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(DeclarationRow, AddsItsCells) {
    const RowCase& c = GetParam();
    // The line gets its own CR LF and the whole text is converted to GBK, because RenderGbk works
    // on GBK bytes while the cases are written in UTF-8.
    const Rendered r = RenderGbk(Utf8ToGbk(c.context + c.line + "\r\n"));
    // A stopped render would not hold the row, so later checks would only add noise.
    ASSERT_FALSE(r.fatal);
    const std::string& section = c.section == Section::Main        ? r.mainHtml
                                 : c.section == Section::DataTypes ? r.dataTypesHtml
                                 : c.section == Section::Dll       ? r.dllHtml
                                                                   : r.constantsHtml;
    // A substring match, because the section also holds table headers and the rows added by
    // context.
    EXPECT_THAT(section, HasSubstr(c.row));
}

INSTANTIATE_TEST_SUITE_P(ByFieldCount, DeclarationRow, ::testing::ValuesIn(RowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The DLL command spreads over five rows of its own table.
TEST(DllCommandLine, FillsCommandLibraryAndNameRows) {
    // The DLL command's table start and header row; the lambda at 188 appends the command row, the
    // library file title and value rows, the command name title and value rows, and the parameter
    // header.
    const std::string header =
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
        "style='background-color:#E6EDE4;'><td>DLL命令名</td><td>返回值数据类型</td><td>公开</td><td "
        "colspan=3>备注</td></tr>";
    const std::string parameterHeader =
        "<tr "
        "style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>传址</td><td>数组</td><td>备注</td></tr>";
    auto table = [&](const std::string& name, const std::string& type, const std::string& pub,
                     const std::string& remark, const std::string& file, const std::string& command) {
        // The command row uses the two-blank WideRow opening, and its remark spans two columns,
        // not three.
        return header + "<tr  bgcolor=#FFFFFF><td>" + name + "</td><td>" + type + "</td><td>" + pub +
               "</td><td colspan=2>" + remark + "</td></tr>" +
               "<tr style='background-color:#E6EDE4;'><td colspan=5>DLL库文件名</td></tr><tr bgcolor=#FFFFFF><td "
               "colspan=5>" +
               file + "</td></tr>" +
               "<tr style='background-color:#E6EDE4;'><td colspan=5>在DLL库中对应命令名</td></tr><tr "
               "bgcolor=#FFFFFF><td colspan=5>" +
               command + "</td></tr>" + parameterHeader;
    };
    struct Case {
        std::string line, expected;
    };
    // Fields run name, return type, library file, command name, public, remark; quoted file and
    // command names lose their quotes and turn maroon, and a public field other than "公开", such as
    // "私有", leaves an empty cell rather than "&nbsp;".
    const std::vector<Case> cases = {
        {".DLL命令 甲", table(Navy(" 甲"), Nb, Nb, Nb, Nb, Nb)},
        {".DLL命令 甲, 整数型", table(Navy(" 甲"), Blue(" 整数型"), Nb, Nb, Nb, Nb)},
        {".DLL命令 甲, 整数型, \"user32.dll\"", table(Navy(" 甲"), Blue(" 整数型"), Nb, Nb, Maroon("user32.dll"), Nb)},
        {".DLL命令 甲, 整数型, \"user32.dll\", \"MessageBoxA\"",
         table(Navy(" 甲"), Blue(" 整数型"), Nb, Nb, Maroon("user32.dll"), Maroon("MessageBoxA"))},
        {".DLL命令 甲, 整数型, \"a\", \"b\", 私有",
         table(Navy(" 甲"), Blue(" 整数型"), "", Nb, Maroon("a"), Maroon("b"))},
        {".DLL命令 信息框, 整数型, \"user32.dll\", \"MessageBoxA\", 公开, 弹出<信息>",
         table(Navy(" 信息框"), Blue(" 整数型"), Check, Green(" 弹出&lt;信息&gt;"), Maroon("user32.dll"),
               Maroon("MessageBoxA"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Exact match: with no parameter lines the table ends right after the parameter header, so
        // only "</table>" follows.
        EXPECT_EQ(Render({c.line}).dllHtml, c.expected + "</table>");
    }
}

// Checks the whole main section, so a header row or spacer repeated per line instead of per table
// would fail.
TEST(DeclarationTables, HeadersAndSpacersAppearOnce) {
    const Rendered r = Render({".程序集 集", ".程序集变量 甲", ".程序集变量 乙", ".子程序 子", ".参数 a", ".参数 b",
                               ".局部变量 i", ".局部变量 j"});
    const std::string programSetHeader =
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
        "style='background-color:#F0F0F0;'><td>程序集名</td><td>保留</td><td>保留</td><td>备注</td></tr>";
    const std::string variableHeader =
        "<tr style='background-color:#F0F0F0;'><td>变量名</td><td>类型</td><td>数组</td><td>备注</td></tr>";
    const std::string parameterHeader =
        "<tr style='background-color:#E6EDE4;'><td>参数名</td><td>类型</td><td>参考</td><td>可空</td><td>数组</"
        "td><td>备注</td></tr>";
    // SubroutineTable, PlainSubroutineRow, Spacer3 and LocalVariableTable come from
    // RenderTestSupport.h. Traced: the subroutine line closes the program set table with
    // "</table><br />", and the first local variable closes the parameter table with "</table>"
    // and Spacer3.
    const std::string expected =
        programSetHeader + Row({Navy(" 集"), Nb, Nb, Nb}) + variableHeader + WideRow({" 甲", Nb, "", ""}) +
        WideRow({" 乙", Nb, "", ""}) + "</table><br />" + SubroutineTable + PlainSubroutineRow + parameterHeader +
        Row({"  a", Nb, "", "", "", ""}) + Row({"  b", Nb, "", "", "", ""}) + "</table>" + Spacer3 +
        LocalVariableTable + Row({" i", Nb, Nb, Nb, Nb}) + Row({" j", Nb, Nb, Nb, Nb}) +
        // closing at the end of the text: only the program set flags; the local table stays open
        "</table>";
    EXPECT_EQ(r.mainHtml, expected);
}

TEST(DeclarationTables, DataTypeTablesAreSeparatedAndKeepTheirMemberHeader) {
    const std::string memberHeader =
        "<tr "
        "style='background-color:#E6EDE4;'><td>成员名</td><td>类型</td><td>传址</td><td>数组</td><td>备注</td></tr>";
    const std::string header =
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
        "style='background-color:#E6EDE4;'><td>数据类型名</td><td>公开</td><td colspan=3>备注</td></tr>";
    // A subroutine between members does not close the data type's table.
    const Rendered r = Render({".数据类型 甲", ".数据类型 乙", ".子程序 子", "    .成员 m"});
    // The second data type closes the first's table with "</table><br />"; member m, though
    // written after the subroutine, lands in 乙's table, after its member header.
    EXPECT_EQ(r.dataTypesHtml, header + DataTypeRow(" 甲", Nb, Nb) + memberHeader + "</table><br />" + header +
                                   DataTypeRow(" 乙", Nb, Nb) + memberHeader + Row({" m", Nb, "", "", ""}) +
                                   "</table>");
}

TEST(DeclarationTables, ConstantsShareOneTable) {
    const std::string header =
        "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
        "style='background-color:#E6EDE4;'><td>常量名称</td><td>常量值</td><td>公开</td><td>备注</td></tr>";
    // The subroutine between the constants does not split their table; both rows share one header.
    const Rendered r = Render({".常量 甲, \"1\"", ".子程序 子", ".常量 乙, \"2\""});
    EXPECT_EQ(r.constantsHtml, header + Row({" 甲", "1", Nb, Nb}) + Row({" 乙", "2", Nb, Nb}) + "</table>");
}

TEST(DeclarationTables, TwoDllCommandsAreSeparated) {
    const Rendered r = Render({".DLL命令 甲", "    .参数 p", ".DLL命令 乙"});
    // The break marks where the first DLL command's table ends and the second's begins; p's row
    // must fall before it and 乙's name after, so the parameter belongs to the first command.
    const std::size_t second = r.dllHtml.find("</table><br /><table");
    ASSERT_NE(second, std::string::npos);
    EXPECT_THAT(r.dllHtml.substr(0, second), HasSubstr(Row({" p", Nb, Nb, Nb, Nb})));
    EXPECT_THAT(r.dllHtml.substr(second), HasSubstr(Navy(" 乙")));
}

TEST(DeclarationTables, TwoSubroutinesAfterAProgramSet) {
    // The program set flags stay set, so each subroutine line adds "</table><br />"; then the earlier subroutine
    // is closed by "</table>" when it had statements and by "</table><br />" when it had none.
    const Rendered withStatements = Render({".程序集 集", ".子程序 子", "返回 ()", ".子程序 子"});
    // Blanks inside a statement become "&nbsp;", hence "返回&nbsp;()".
    EXPECT_THAT(withStatements.mainHtml, HasSubstr("返回&nbsp;()</td></tr></table><br /></table>" + SubroutineTable));
    const Rendered withoutStatements = Render({".程序集 集", ".子程序 子", ".子程序 子"});
    // With no statements the first subroutine's table ends with "</table><br />" instead of
    // "</table>", giving two breaks in a row.
    EXPECT_THAT(withoutStatements.mainHtml,
                HasSubstr(PlainSubroutineRow + "</table><br /></table><br />" + SubroutineTable));
}

TEST(DeclarationTables, ParameterAndLocalLinesBeforeAnySubroutineAreSkipped) {
    // Neither the parameter nor the local variable has a subroutine to attach to; they leave main
    // empty, yet the render does not stop and the constant after them is still shown.
    const Rendered r = Render({".参数 甲, 整数型", ".局部变量 乙, 整数型", ".常量 丙"});
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.mainHtml, "");
    EXPECT_THAT(r.constantsHtml, HasSubstr(" 丙"));
}

// 1200 bytes is well over the 999-byte limit, so the cut shows in the constant name.
TEST(DeclarationTables, RestOfLineKeepsAtMost999Bytes) {
    const std::string longName(1200, 'a');
    const Rendered r = Render({".常量 " + longName});
    // The rest begins with the keyword's blank, so 998 bytes of the name survive.
    EXPECT_THAT(r.constantsHtml, HasSubstr("<td> " + std::string(998, 'a') + "</td><td>&nbsp;"));
    // Proves the cut: no run of 999 letters reaches the output.
    EXPECT_THAT(r.constantsHtml, ::testing::Not(HasSubstr(std::string(999, 'a'))));
}

}  // namespace
