// Statement, comment, flow-control and blank lines inside a subroutine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderTestSupport.h"

using namespace quelmora;
using namespace quelmora::test;
using ::testing::HasSubstr;

namespace {

// Font tags the renderer puts around string literals (teal), flow-control keywords (blue) and
// remarks (green); End closes any one of them.
const std::string Teal = "<font color=#008080>";
const std::string Blue = "<font color=#0000FF>";
const std::string Green = "<font color=#008000>";
const std::string End = "</font>";

// Each statement line becomes one table row of height 22 holding the line's rendered text.
std::string Row(const std::string& cell) {
    return "<tr><td height=22>" + cell + "</td></tr>";
}

// The rows that one statement line adds after ".子程序 子".
std::string StatementRows(const std::string& utf8Line) {
    // The subroutine header comes first because a statement line before any subroutine stops the
    // conversion; the line gets no CR LF of its own.
    const Rendered r = RenderGbk(Utf8ToGbk(".子程序 子\r\n" + utf8Line));
    const std::string prefix = SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable;
    // On a stop or an unexpected start, the whole HTML comes back behind "unexpected:", so the
    // failing comparison shows what was produced.
    if (r.fatal || r.mainHtml.rfind(prefix, 0) != 0) return "unexpected: " + r.mainHtml;
    std::string rows = r.mainHtml.substr(prefix.size());
    const std::string tableEnd = "</table>";
    // Removes the statement table's closing tag, leaving only the rows that the line added.
    if (rows.size() >= tableEnd.size() && rows.ends_with(tableEnd)) rows.resize(rows.size() - tableEnd.size());
    return rows;
}

// name becomes the test's suffix, line is the UTF-8 statement, rows is the exact HTML expected
// from StatementRows.
struct LineCase {
    const char* name;
    std::string line;
    std::string rows;
};

// GoogleTest calls this to print a parameter in failure output, so a failure shows the case name
// instead of the raw bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

// For example, "a ＝ 1 ' 备注" turns each blank into &nbsp;, keeps the apostrophe plain and wraps
// "&nbsp;备注" in green. Tabs and ideographic spaces stay as written. When there are several
// apostrophes, the remark starts after the last one.
const std::vector<LineCase> LineCases = {
    {"Ordinary", "a ＝ 1", Row("a&nbsp;＝&nbsp;1")},
    {"IdeographicSpaceAndTabKept", "\t甲　乙", Row("\t甲　乙")},
    {"TabOnly", "\t", Row("\t")},
    {"TrailingRemark", "a ＝ 1 ' 备注", Row("a&nbsp;＝&nbsp;1&nbsp;'" + Green + "&nbsp;备注" + End)},
    {"LastApostropheSplits", "a ' b ' c", Row("a&nbsp;'&nbsp;b&nbsp;'" + Green + "&nbsp;c" + End)},
    {"CommentLine", "' 注释", Row(Green + "'&nbsp;注释" + End)},
    {"IndentedDotComment", "  .' 注释", Row(Green + "&nbsp;&nbsp;.'&nbsp;注释" + End)},
    {"CommentWithLiteral", "' 见 “文本”", Row(Green + "'&nbsp;见&nbsp;" + Teal + "“文本”" + End + End)},
    {"Literal", "f (“abc”, 1)", Row("f&nbsp;(" + Teal + "“abc”" + End + ",&nbsp;1)")},
    {"LiteralHoldingAngleBrackets", "f (“<b>”)", Row("f&nbsp;(" + Teal + "“&lt;b&gt;”" + End + ")")},
    {"LiteralBlankBecomesNbspInsideTag", "f (“a b”)", Row("f&nbsp;(" + Teal + "“a&nbsp;b”" + End + ")")},
    {"LiteralTwiceNestsTwoTags", "f (“x”, “x”)",
     Row("f&nbsp;(" + Teal + "“x”" + End + ",&nbsp;" + Teal + Teal + "“x”" + End + End + ")")},
    {"TwoDifferentLiterals", "f (“x”, “y”)",
     Row("f&nbsp;(" + Teal + "“x”" + End + ",&nbsp;" + Teal + "“y”" + End + ")")},
    {"AdjacentLiterals", "“a”“b”", Row(Teal + "“a”" + End + Teal + "“b”" + End)},
    {"UnmatchedOpeningQuote", "f (“x”, “y)", Row("f&nbsp;(" + Teal + "“x”" + End + ",&nbsp;“y)")},
    {"ClosingQuoteAlone", "f (y”)", Row("f&nbsp;(y”)")},
    {"ApostropheInsideLiteralSplits", "f (“it's”)", Row("f&nbsp;(" + Teal + "“it'" + Green + "s”" + End + ")" + End)},
    {"AmpersandEscaped", "a ＝ b & c", Row("a&nbsp;＝&nbsp;b&nbsp;&amp;&nbsp;c")},
    {"AngleBracketsEscaped", "如果 (a < b > c)", Row("如果&nbsp;(a&nbsp;&lt;&nbsp;b&nbsp;&gt;&nbsp;c)")},
    {"EntityTextStaysText", "a ＝ “&copy=1”", Row("a&nbsp;＝&nbsp;" + Teal + "“&amp;copy=1”" + End)},
    {"MarkerLikeTextShownAsWritten", "a ＝ “###color###” ' ###char_color_end###",
     Row("a&nbsp;＝&nbsp;" + Teal + "“###color###”" + End + "&nbsp;'" + Green + "&nbsp;###char_color_end###" + End)},

    // Flow-control lines: keywords in blue, without their dot.
    {"If", ".如果 (a)", Row(Blue + "如果&nbsp;" + End + "(a)")},
    {"IfTrueMarkedByItsOwnKeyword", ".如果真 (a)", Row(Blue + "如果真&nbsp;" + End + "(a)")},
    {"IndentedElse", "    .否则", Row("&nbsp;&nbsp;&nbsp;&nbsp;" + Blue + "否则" + End)},
    {"EndIfTrue", ".如果真结束", Row(Blue + "如果真结束" + End)},
    {"CaseStartNotCase", ".判断开始 (a)", Row(Blue + "判断开始&nbsp;" + End + "(a)")},
    {"LoopWithRemark", ".计次循环首 (3, i) ' 三次",
     Row(Blue + "计次循环首&nbsp;" + End + "(3,&nbsp;i)&nbsp;'" + Green + "&nbsp;三次" + End)},
    {"FlowWithLiteral", ".如果 (a ＝ “.否则”)",
     Row(Blue + "如果&nbsp;" + End + "(a&nbsp;＝&nbsp;" + Teal + "“" + Blue + "否则" + End + "”" + End + ")")},
    {"TwoKeywordsInOneLine", ".判断 (a) .默认", Row(Blue + "判断&nbsp;" + End + "(a)&nbsp;" + Blue + "默认" + End)},
};

// Runs GivesItsRow once for each entry of LineCases.
class StatementLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(StatementLine, GivesItsRow) {
    EXPECT_EQ(StatementRows(GetParam().line), GetParam().rows);
}

// Names each instance after its case, for example Kinds/StatementLine.GivesItsRow/Ordinary; every
// name is a valid test-name identifier.
INSTANTIATE_TEST_SUITE_P(Kinds, StatementLine, ::testing::ValuesIn(LineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A literal met again is wrapped once more; it never nests deeper, however often it repeats.
TEST(StatementLines, RepeatedLiteralNestsAtMostTwoTags) {
    // The first literal gets one teal tag, and each repeat of the same literal gets exactly two.
    const std::string once = Teal + "“x”" + End;
    const std::string twice = Teal + Teal + "“x”" + End + End;
    // With four copies of “x”, the first is rendered once and the other three are each rendered
    // twice.
    EXPECT_EQ(StatementRows("“x”“x”“x”“x”"), Row(once + twice + twice + twice));

    // A long line of one repeated literal renders in linear size.
    std::string line;
    // The line holds 20000 copies of “x”, built in UTF-8 and converted in StatementRows.
    for (int i = 0; i < 20000; ++i) line += "“x”";
    const std::string rows = StatementRows(line);
    // The first literal adds its Row wrapped once, and each of the other 19999 adds one
    // twice-wrapped literal; nesting that grew with the count would break this size.
    EXPECT_EQ(rows.size(), Row(once).size() + 19999 * twice.size());
}

TEST(StatementLines, DotLinesWithoutKeywordStopTheConversion) {
    // Covers a subroutine without a name, a ".支持库" line, an unknown keyword and an indented
    // ".如果(a)" with no blank before the parenthesis.
    for (const char* line : {".子程序", ".支持库", ".未知 a", "    .如果(a)"}) {
        SCOPED_TRACE(line);
        // The trailing "a ＝ 1" shows whether reading went past the stopping line.
        const Rendered r = Render({".子程序 子", line, "a ＝ 1"});
        EXPECT_TRUE(r.fatal);
        // The statement table opened for the line stays; no row was added and the next line was not read. The
        // page closes that table before the stop line, which would otherwise be lifted above it.
        EXPECT_EQ(r.mainHtml, SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable);
        // The stop line numbers the offending line from 1, so the second line of input gives 2.
        EXPECT_EQ(r.page, r.mainHtml + "</table><br />" + StopLine(2, line));
    }
}

TEST(StatementLines, StatementBeforeAnySubroutineStopsWithTheStopLineAlone) {
    // Covers a plain statement, a flow-control line and a tab-only line, none of which may come
    // before a subroutine.
    for (const char* line : {"a ＝ 1", ".如果 (a)", "\t"}) {
        SCOPED_TRACE(line);
        const Rendered r = Render({line, ".常量 甲"});
        EXPECT_TRUE(r.fatal);
        EXPECT_EQ(r.page, StopLine(1, line));
    }
}

TEST(BlankLines, AddAnEmptyRowInsideTheStatementTable) {
    // A line of ASCII blanks and a line of one ideographic space each give a row holding a single
    // &nbsp;.
    const Rendered r = Render({".子程序 子", "a", "    ", "　", "b"});
    EXPECT_EQ(r.mainHtml, SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable + Row("a") +
                              Row("&nbsp;") + Row("&nbsp;") + Row("b") + "</table>");
}

TEST(BlankLines, EmptyLinesAddNothing) {
    // Zero-length lines add no row at all, unlike lines that hold only blanks.
    const Rendered r = Render({".子程序 子", "a", "", "", "b"});
    EXPECT_EQ(r.mainHtml,
              SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable + Row("a") + Row("b") + "</table>");
}

TEST(BlankLines, RightAfterLocalVariablesCloseTheirTableWithTheSpacer) {
    // Here the blank line directly follows the local variable row, with no statement in between.
    const Rendered r = Render({".子程序 子", ".局部变量 i", "  ", "a"});
    const std::string localRow =
        "<tr bgcolor=#FFFFFF><td> i</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>"
        "&nbsp;</td></tr>";
    // The statement line then closes the still open subroutine table with its own "</table>".
    EXPECT_EQ(r.mainHtml, SubroutineTable + PlainSubroutineRow + Spacer3 + LocalVariableTable + localRow + "</table>" +
                              Spacer5 + "</table>" + StatementTable + Row("a") + "</table>");
}

// A blank line after the first statement used to close the statement table, leaving every later line of the
// subroutine outside any table.
TEST(BlankLines, DoNotCloseTheStatementTableAfterLocalVariables) {
    // With no blank line after the local variables, the first statement closes their table with
    // one "</table>" and no Spacer5. The second subroutine shows that later lines still get their
    // own tables.
    const Rendered r = Render({".子程序 子", ".局部变量 i", "a", "    ", "b", ".子程序 子", "c"});
    const std::string localRow =
        "<tr bgcolor=#FFFFFF><td> i</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>"
        "&nbsp;</td></tr>";
    EXPECT_EQ(r.mainHtml, SubroutineTable + PlainSubroutineRow + Spacer3 + LocalVariableTable + localRow + "</table>" +
                              StatementTable + Row("a") + Row("&nbsp;") + Row("b") + "</table>" + SubroutineTable +
                              PlainSubroutineRow + "</table>" + StatementTable + Row("c") + "</table>");
    // The blank line between "a" and "b" must not add the spacer that a blank line right after
    // local variables adds.
    EXPECT_THAT(r.mainHtml, ::testing::Not(HasSubstr(Spacer5)));
}

}  // namespace
