// Code in the exported text form: declarations indented inside their subroutine, global variable lines, and the
// line that ends a page which cannot be shown to its end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "text/GbkCodec.h"

using namespace quelmora;
using namespace quelmora::test;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;

const std::string GlobalTable =
    "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
    "style='background-color:#F0F0F0;'><td>全局变量名</td><td>类型</td><td>数组</td><td>公开</td><td>备注</td></tr>";

std::string GlobalRow(const std::string& name, const std::string& type, const std::string& array,
                      const std::string& publicCell, const std::string& remark) {
    return "<tr  bgcolor=#FFFFFF><td>" + name + "</td><td>" + type + "</td><td>" + array + "</td><td>" + publicCell +
           "</td><td>" + remark + "</td></tr>";
}

const std::string CenteredCheck = "<font color=maroon><b><center>√</center></b></font>";

// Lines with "%" standing for the indentation under test.
std::vector<std::string> Indented(const std::vector<std::string>& lines, const std::string& indentation) {
    std::vector<std::string> out;
    for (std::string line : lines) {
        if (line.starts_with("%")) line = indentation + line.substr(1);
        out.push_back(line);
    }
    return out;
}

Rendered RenderLines(const std::vector<std::string>& utf8Lines) {
    std::string code;
    for (const std::string& line : utf8Lines) code += Utf8ToGbk(line) + "\r\n";
    return RenderGbk(code);
}

// An indented declaration at a place where it would otherwise stop the page is shown as the same declaration
// written at the start of the line: the code tables are the same, and the page runs to its end.
TEST(ExportedForm, IndentedDeclarationsAreTheDeclarations) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // "%" marks the indented declarations
    };
    const std::vector<Case> cases = {
        {"parameter and local variable inside a subroutine",
         {".子程序 子, 整数型", "%.参数 甲, 文本型, 参考, 说明", "%.局部变量 i, 整数型, , \"3\", 局部", "",
          "    i ＝ 1"}},
        {"local variables without parameters", {".子程序 子", "%.局部变量 i, 整数型", "%.局部变量 j", "    返回 (i)"}},
        {"subroutine after statements",
         {".子程序 甲", "    a ＝ 1", "    .如果真 (a ＝ 1)", "        b ＝ 2", "    .如果真结束",
          "%.子程序 乙, 文本型", "%.参数 p", "    返回 (“”)"}},
        {"subroutine first", {"%.子程序 子", "    a ＝ 1"}},
        {"every other declaration",
         {"%.版本 2", "%.支持库 iext", "%.程序集 集, , , 说明", "%.程序集变量 数, 整数型, , \"2\", 备注", "%.子程序 子",
          "    a ＝ 1", "%.数据类型 类型, 公开", "    .成员 m, 整数型", "%.DLL命令 取, 整数型, \"k32\", \"Get\"",
          "%.常量 常, \"1\"", "%.子程序 后", "    b ＝ 2"}},
    };
    // Four blanks stand before a DLL parameter; other indentations go the way of statements.
    for (const std::string indentation : {"    ", "  ", "　", "　　", " 　 "}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " indented by [" + indentation + "]");
            const Rendered indented = RenderLines(Indented(c.lines, indentation));
            const Rendered flush = RenderLines(Indented(c.lines, ""));
            ASSERT_FALSE(flush.fatal);
            EXPECT_FALSE(indented.fatal);
            EXPECT_EQ(indented.mainHtml, flush.mainHtml);
            EXPECT_EQ(indented.dataTypesHtml, flush.dataTypesHtml);
            EXPECT_EQ(indented.dllHtml, flush.dllHtml);
            EXPECT_EQ(indented.constantsHtml, flush.constantsHtml);
            EXPECT_EQ(indented.libraryListHtml, flush.libraryListHtml);
            EXPECT_THAT(indented.page, HasSubstr("<textarea"));
        }
    }
}

// Where a page went on past an indented line before, it still does, in the same way: a tab is no indentation to
// a statement, and a four-blank parameter after a DLL command belongs to that command.
TEST(ExportedForm, IndentedLinesThatDidNotStopKeepTheirRows) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string inMain;
    };
    const std::vector<Case> cases = {
        {"tab before a local variable", {".子程序 子", "\t.局部变量 i, 整数型"}, "<td height=22>\t.局部变量"},
        {"tab before a subroutine", {".子程序 子", "\t.子程序 乙"}, "<td height=22>\t.子程序"},
        {"declaration holding a flow keyword",
         {".子程序 子", "    .局部变量 i ' .如果真 "},
         "&nbsp;&nbsp;&nbsp;&nbsp;.局部变量&nbsp;i&nbsp;'<font color=#008000>&nbsp;<font color=#0000FF>如果真"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered r = RenderLines(c.lines);
        EXPECT_FALSE(r.fatal);
        EXPECT_THAT(r.mainHtml, HasSubstr(c.inMain));
    }
    const Rendered dll = Render({".DLL命令 取", ".子程序 子", "    .参数 p, 整数型"});
    EXPECT_THAT(dll.dllHtml, HasSubstr("<tr bgcolor=#FFFFFF><td> p</td>"));
    EXPECT_THAT(dll.mainHtml, Not(HasSubstr("参数名")));
}

TEST(ExportedForm, TabIndentedDeclarationsBeforeAnySubroutine) {
    const Rendered r = Render({"\t.版本 2", "\t.支持库 krnln", "\t.全局变量 g, 整数型", "\t.子程序 子", "\ta ＝ 1"});
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.mainHtml, GlobalTable +
                              GlobalRow(" g", "<font color=#0000FF> 整数型</font>", "&nbsp;", "&nbsp;", "&nbsp;") +
                              "</table><br />" + SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable +
                              "<tr><td height=22>\ta&nbsp;＝&nbsp;1</td></tr></table>");
    EXPECT_THAT(r.libraryListHtml, HasSubstr("krnln"));
}

// Indented parameters and local variables outside any subroutine have no table to go to.
TEST(ExportedForm, IndentedParameterOutsideASubroutineStillStops) {
    for (const char* line : {"    .参数 p", "  .局部变量 i", "　.参数 p"}) {
        SCOPED_TRACE(line);
        const Rendered r = Render({".常量 c", line, ".子程序 子"});
        EXPECT_TRUE(r.fatal);
        EXPECT_THAT(r.page, EndsWith(StopLine(2, line)));
        EXPECT_EQ(r.mainHtml, "");
    }
}

TEST(GlobalVariables, OneLineIsOneTableOfItsOwn) {
    const Rendered r = Render({".全局变量 全局1, 整数型, 公开, \"10\", 说明"});
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.mainHtml, GlobalTable +
                              GlobalRow(" 全局1", "<font color=#0000FF> 整数型</font>", "10", CenteredCheck,
                                        "<font color=#008000> 说明</font>") +
                              "</table>");
    EXPECT_EQ(r.page, r.mainHtml + PlainTextBlock(".全局变量 全局1, 整数型, 公开, \"10\", 说明\r\n"));
}

TEST(GlobalVariables, CellsFollowTheFieldsGiven) {
    struct Case {
        const char* line;
        std::string row;
    };
    const std::string blueInt = "<font color=#0000FF> 整数型</font>";
    const std::vector<Case> cases = {
        {".全局变量 g", GlobalRow(" g", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;")},
        {".全局变量 g, 整数型", GlobalRow(" g", blueInt, "&nbsp;", "&nbsp;", "&nbsp;")},
        {".全局变量 g, 整数型, , , 备<注>",
         GlobalRow(" g", blueInt, "", "&nbsp;", "<font color=#008000> 备&lt;注&gt;</font>")},
        {".全局变量 g, 整数型, 静态", GlobalRow(" g", blueInt, "&nbsp;", "&nbsp;", "&nbsp;")},
        {".全局变量 <g>, 整数型, 公开", GlobalRow(" &lt;g&gt;", blueInt, "&nbsp;", CenteredCheck, "&nbsp;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Render({c.line}).mainHtml, GlobalTable + c.row + "</table>");
    }
}

TEST(GlobalVariables, ConsecutiveLinesShareOneTable) {
    const Rendered r = Render({".版本 2", "", ".全局变量 a, 整数型", ".全局变量 b", "", ".全局变量 c, 文本型"});
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.mainHtml,
              GlobalTable + GlobalRow(" a", "<font color=#0000FF> 整数型</font>", "&nbsp;", "&nbsp;", "&nbsp;") +
                  GlobalRow(" b", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;") +
                  GlobalRow(" c", "<font color=#0000FF> 文本型</font>", "&nbsp;", "&nbsp;", "&nbsp;") + "</table>");
}

TEST(GlobalVariables, StandWhereTheyOccurBetweenSubroutines) {
    const std::string row = GlobalRow(" g", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;");
    const std::string secondSubroutine =
        SubroutineTable +
        "<tr bgcolor=#FFFFFF><td><font color=#000080>  乙</font></td><td></td><td> </td><td colspan=3> </td></tr>";
    // After statements the statement table ends; without them the subroutine's own table ends, with a break.
    EXPECT_EQ(Render({".子程序 子", "a", ".全局变量 g", ".子程序 乙", "b"}).mainHtml,
              SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable + "<tr><td height=22>a</td></tr>" +
                  "</table>" + GlobalTable + row + "</table><br />" + secondSubroutine + "</table>" + StatementTable +
                  "<tr><td height=22>b</td></tr></table>");
    EXPECT_EQ(Render({".子程序 子", ".全局变量 g", ".全局变量 g", ".子程序 乙"}).mainHtml,
              SubroutineTable + PlainSubroutineRow + "</table><br />" + GlobalTable + row + row + "</table><br />" +
                  secondSubroutine);
    // A program set's own closing ends the global table too.
    const Rendered withSet = Render({".程序集 集", ".子程序 子", "a", ".全局变量 g", ".子程序 乙"});
    EXPECT_THAT(withSet.mainHtml, HasSubstr("<tr><td height=22>a</td></tr></table>" + GlobalTable + row +
                                            "</table><br />" + secondSubroutine));
    EXPECT_THAT(withSet.mainHtml, Not(HasSubstr("</table></table><br />" + SubroutineTable)));
}

TEST(GlobalVariables, StatementsAfterThemBelongToNoSubroutine) {
    const Rendered r = Render({".子程序 子", ".全局变量 g", "a ＝ 1"});
    EXPECT_TRUE(r.fatal);
    // The global table is closed before the stop line.
    EXPECT_THAT(r.page, EndsWith("</tr></table><br />" + StopLine(3, "a ＝ 1")));
}

TEST(StopLine, EndsAPageThatCannotBeShownToItsEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string pageBeforeStop;
        std::size_t stopLineNumber;
    };
    const std::vector<Case> cases = {
        {"statement first", {"a ＝ 1", ".子程序 子"}, "", 1},
        {"unknown declaration",
         {".子程序 子", ".未知 x", "a"},
         SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable + "</table><br />",
         2},
        {"member without a data type",
         {".常量 c", "    .成员 m"},
         "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
         "style='background-color:#E6EDE4;'><td>常量名称</td><td>常量值</td><td>公开</td><td>备注</td></tr><tr "
         "bgcolor=#FFFFFF><td> c</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr></table><br />",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered r = RenderLines(c.lines);
        EXPECT_TRUE(r.fatal);
        EXPECT_EQ(r.page, c.pageBeforeStop + StopLine(c.stopLineNumber, c.lines[c.stopLineNumber - 1]));
        EXPECT_THAT(r.page, Not(HasSubstr("<textarea")));
    }
}

// The stop line names the line as the text pane counts lines (every line feed ends one) and shows it, escaped,
// with its indentation, cut short when long.
TEST(StopLine, NamesAndShowsTheLineItStoppedAt) {
    const std::string longLine = ".未知 " + std::string(400, 'x');
    struct Case {
        const char* name;
        std::string gbkCode;
        std::size_t number;
        std::string shown;  // UTF-8
    };
    const std::vector<Case> cases = {
        {"first line", Utf8ToGbk("a ＝ 1\r\n.子程序 子\r\n"), 1, "a ＝ 1"},
        {"a lone line feed inside a line counts", Utf8ToGbk(".子程序 子\r\nb\nc\r\n.未知 x\r\nd\r\n"), 4, ".未知 x"},
        {"escaped", Utf8ToGbk(".子程序 子\r\n.未知 <b>&amp;\r\n"), 2, ".未知 &lt;b&gt;&amp;amp;"},
        {"indentation kept", Utf8ToGbk(".常量 c\r\n\r\n  .参数 p\r\n"), 3, "  .参数 p"},
        {"long line cut at a character", Utf8ToGbk(".子程序 子\r\n") + longLine + "\r\n", 2,
         GbkToUtf8(longLine.substr(0, IdePageRenderer::StopLineShown)) + "……"},
        {"no line end after it", Utf8ToGbk(".子程序 子\r\n.子程序"), 2, ".子程序"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rendered r = RenderGbk(c.gbkCode);
        ASSERT_TRUE(r.fatal);
        EXPECT_THAT(r.page, EndsWith(StopLine(c.number, c.shown)));
    }
    // A two-byte character across the cut is left out whole (".未知 " is 6 bytes).
    const std::string wide =
        Utf8ToGbk(".未知 ") + std::string(IdePageRenderer::StopLineShown - 7, 'y') + Utf8ToGbk("甲乙丙丁戊");
    IdePageRenderer renderer;
    renderer.Convert(Utf8ToGbk(".子程序 子\r\n") + wide);
    ASSERT_TRUE(renderer.fatal);
    EXPECT_EQ(renderer.stopLineNumber, 2u);
    EXPECT_EQ(GbkToUtf8(renderer.stopLineText), ".未知 " + std::string(IdePageRenderer::StopLineShown - 7, 'y') + "……");
}

// A page written in pieces closes the table left open by a stop just as a page built whole, also when the
// table was started in a piece written long before.
TEST(StopLine, PagesWrittenInPiecesCloseTheOpenTableToo) {
    std::string code = Utf8ToGbk(".子程序 子\r\n");
    while (code.size() < 300'000) code += Utf8ToGbk("调试输出 (“一行”)\r\n");
    code += Utf8ToGbk(".未知 x\r\n");
    IdePageRenderer whole;
    whole.Convert(code);
    ASSERT_TRUE(whole.fatal);
    const std::string built = GbkToUtf8(whole.BuildPage());
    const auto lastLine = static_cast<std::size_t>(std::count(code.begin(), code.end(), '\n'));
    EXPECT_THAT(built, EndsWith("</td></tr></table><br />" + StopLine(lastLine, ".未知 x")));
    IdePageRenderer streamed;
    std::string written;
    int pieces = 0;
    ASSERT_TRUE(streamed.WritePage(code, [&](std::string_view piece) {
        written += piece;
        ++pieces;
        return true;
    }));
    EXPECT_GT(pieces, 3);
    EXPECT_EQ(GbkToUtf8(written), built);
}

// Comment lines above the first declaration, as shared snippets begin, are comment rows at the top of the page,
// as they would be in a subroutine, and the page goes on. A comment after a declaration still stops it.
TEST(LeadingComments, AreShownAsCommentRowsAndThePageGoesOn) {
    const std::string commentRows = [] {
        const Rendered inSubroutine = Render({".子程序 子", "' 说明 <一>", "  ' 二", "    ", "' 三"});
        std::string rows = inSubroutine.mainHtml.substr((SubroutineTable + PlainSubroutineRow + "</table>").size());
        return rows.substr(0, rows.size() - std::string("</table>").size());
    }();
    ASSERT_THAT(commentRows, testing::StartsWith(StatementTable + "<tr><td height=22><font color=#008000>"));
    const std::vector<std::string> comments = {"' 说明 <一>", "  ' 二", "    ", "' 三"};
    auto with = [&](std::vector<std::string> before, std::vector<std::string> after) {
        before.insert(before.end(), comments.begin(), comments.end());
        before.insert(before.end(), after.begin(), after.end());
        return RenderLines(before);
    };
    const Rendered beforeSubroutine = with({".版本 2", ""}, {".子程序 子", "a"});
    EXPECT_FALSE(beforeSubroutine.fatal);
    EXPECT_THAT(beforeSubroutine.mainHtml, testing::StartsWith(commentRows + "</table><br />" + SubroutineTable));
    EXPECT_THAT(beforeSubroutine.page, HasSubstr("<textarea"));

    const Rendered beforeProgramSet = with({}, {".程序集 集", ".子程序 子"});
    EXPECT_FALSE(beforeProgramSet.fatal);
    EXPECT_THAT(beforeProgramSet.mainHtml, testing::StartsWith(commentRows + "</table><br /><table border=0 "));
    EXPECT_THAT(beforeProgramSet.mainHtml, HasSubstr("程序集名"));

    const Rendered beforeGlobal = with({}, {".全局变量 g"});
    EXPECT_EQ(beforeGlobal.mainHtml, commentRows + "</table><br />" + GlobalTable +
                                         GlobalRow(" g", "&nbsp;", "&nbsp;", "&nbsp;", "&nbsp;") + "</table>");

    // Sections other than the code come after the code tables, each after a line break.
    const Rendered beforeConstant = with({}, {".常量 c"});
    EXPECT_FALSE(beforeConstant.fatal);
    EXPECT_THAT(beforeConstant.page, testing::StartsWith(commentRows + "</table><br /><table border=0 "));
    EXPECT_THAT(beforeConstant.page, HasSubstr("常量名称"));

    const Rendered alone = with({}, {});
    EXPECT_EQ(alone.page, commentRows + "</table>" + PlainTextBlock("' 说明 &lt;一&gt;\r\n  ' 二\r\n    \r\n' 三\r\n"));

    // A statement after the comments stops there, after the comment table is closed.
    const Rendered statement = with({}, {"a ＝ 1", ".子程序 子"});
    EXPECT_TRUE(statement.fatal);
    EXPECT_EQ(statement.page, commentRows + "</table><br />" + StopLine(5, "a ＝ 1"));

    for (const std::vector<std::string>& lines : std::vector<std::vector<std::string>>{
             {".常量 c", "' 注释"}, {".数据类型 t", "' 注释"}, {".DLL命令 d", "' 注释"}}) {
        SCOPED_TRACE(lines[0]);
        const Rendered r = RenderLines(lines);
        EXPECT_TRUE(r.fatal);
        EXPECT_EQ(r.mainHtml, "");
        EXPECT_THAT(r.page, EndsWith(StopLine(2, "' 注释")));
    }
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files in the exported form, as written by the export: UTF-8 with a byte-order mark, CR LF, four blanks.
TEST(ExportedForm, FixtureFilesRenderToTheirEnd) {
    struct Case {
        const char* file;
        std::string lastInPage;  // as the page shows it
    };
    const std::vector<Case> cases = {
        {"main-window.txt", "&nbsp;&nbsp;&nbsp;&nbsp;返回&nbsp;(取数组成员数&nbsp;(新行)&nbsp;＞&nbsp;0)</td></tr>"},
        {"text-tools.txt", "&nbsp;&nbsp;&nbsp;&nbsp;返回&nbsp;(结果)&nbsp;&nbsp;'<font color=#008000>&nbsp;连好的一行"},
        {"globals.txt", "<td> 全局_版本号</td><td><font color=#0000FF> 文本型</font></td><td>&nbsp;</td><td>" +
                            CenteredCheck + "</td>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = ReadFile(fs::path(QUELMORA_RENDER_FIXTURES) / c.file);
        ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
        const Rendered r = RenderGbk(Utf8ToGbk(DropByteOrderMark(bytes)));
        EXPECT_FALSE(r.fatal);
        EXPECT_THAT(r.mainHtml, HasSubstr(c.lastInPage));
        EXPECT_THAT(r.page, HasSubstr("<textarea"));
    }
}

}  // namespace
