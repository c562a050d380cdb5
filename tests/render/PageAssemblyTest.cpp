// Line splitting, dispatch, the fatal stop, the closing of tables and the assembly of the page.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "render/LineFields.h"
#include "render/PageFile.h"
#include "text/GbkText.h"

using namespace quelmora;
using namespace quelmora::test;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string ConstantHeader =
    "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
    "style='background-color:#E6EDE4;'><td>常量名称</td><td>常量值</td><td>公开</td><td>备注</td></tr>";

std::string ConstantRow(const std::string& name) {
    return "<tr bgcolor=#FFFFFF><td>" + name + "</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>";
}

TEST(PageAssembly, EmptyTextGivesThePlainTextBlockAlone) {
    const Rendered r = RenderGbk("");
    EXPECT_FALSE(r.fatal);
    EXPECT_EQ(r.page, PlainTextBlock("").substr(6));
    EXPECT_THAT(r.page, StartsWith("<table width=300"));
}

TEST(PageAssembly, PlainTextIsEscapedAndKeepsTheCodeAsWritten) {
    const std::string code = Utf8ToGbk(".子程序 子\r\n' 链接 “a.htm?x=1&copy=2” <b>\r\n");
    const Rendered r = RenderGbk(code);
    EXPECT_THAT(r.page, HasSubstr("<textarea style='width: 500px; height: 200px' rows=3 cols=23>.子程序 子\r\n' 链接 "
                                  "&ldquo;a.htm?x=1&amp;copy=2&rdquo; &lt;b&gt;\r\n</textarea>"));
}

// The plain text is built in one pass; it must equal escaping the whole text and then replacing the quotes.
TEST(PageAssembly, PlainTextEqualsEscapingThenReplacingTheQuotes) {
    const std::string open = "\xA1\xB0", close = "\xA1\xB1";  // the GBK quotes
    const std::vector<std::string> texts = {
        "",
        "\r\n",
        open + "a" + close + "\r\n" + close + open,
        "\x81" + open + close,  // a lead byte makes the first quote's bytes a different character
        "\x81\r\n" + open,      // and here swallows the CR, so no line ends there
        "a<\x81<" + open + "&>\x81&\x81",
        "\x81",
        open + "\r\n" + close + "\r\n\r\n",
        "\xA1" + open + "\xA1",
    };
    for (const std::string& text : texts) {
        IdePageRenderer renderer;
        renderer.Convert(text);
        EXPECT_EQ(renderer.plainText, ReplaceText(ReplaceText(EscapeHtml(text), open, "&ldquo;"), close, "&rdquo;"))
            << GbkToUtf8(text);
    }
}

TEST(PageAssembly, InvalidGbkCannotSmuggleATag) {
    // A lead byte right before "<" would make them one character for a character-wise rule.
    // ".子程序 s", a statement, then ".常量 " with a name.
    const std::string code = ".\xD7\xD3\xB3\xCC\xD0\xF2 s\r\n\x81<script>\r\n.\xB3\xA3\xC1\xBF \x81<b>\r\n";
    IdePageRenderer renderer;
    const std::string page = PageFileContent(renderer, code);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_THAT(page, HasSubstr("\x81&lt;script&gt;"));
    EXPECT_THAT(page, HasSubstr("<td> \x81&lt;b&gt;</td>"));
}

TEST(PageAssembly, LinesEndOnlyAtCarriageReturnLineFeed) {
    struct Case {
        const char* name;
        std::string code;
        std::vector<std::string> constantNames;
    };
    const std::vector<Case> cases = {
        {"lone LF", Utf8ToGbk(".常量 甲\n.常量 乙"), {" 甲\n.常量 乙"}},
        {"lone CR", Utf8ToGbk(".常量 甲\r.常量 乙\r\n"), {" 甲\r.常量 乙"}},
        {"final CR LF adds no line", Utf8ToGbk(".常量 甲\r\n.常量 乙\r\n"), {" 甲", " 乙"}},
        {"no final CR LF", Utf8ToGbk(".常量 甲\r\n.常量 乙"), {" 甲", " 乙"}},
        {"empty lines between", Utf8ToGbk(".常量 甲\r\n\r\n\r\n.常量 乙"), {" 甲", " 乙"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected = ConstantHeader;
        for (const std::string& name : c.constantNames) expected += ConstantRow(name);
        EXPECT_EQ(RenderGbk(c.code).constantsHtml, expected + "</table>");
    }
}

TEST(PageAssembly, DispatchTestsTheUntrimmedLine) {
    struct Case {
        const char* name;
        std::vector<std::string_view> lines;
        bool fatal;
        const char* expectedInMain;
    };
    const std::vector<Case> cases = {
        // Indented declarations where a statement would stop are the declarations; elsewhere they are statements.
        {"indented subroutine", {"  .子程序 子"}, false, "<font color=#000080>  子</font>"},
        {"indented local variable", {".子程序 子", " .局部变量 i", "a"}, false, "<td>变量名</td>"},
        {"tab before local variable", {".子程序 子", "\t.局部变量 i"}, false, "<tr><td height=22>\t.局部变量"},
        {"tab before member", {".数据类型 类", "\t.成员 甲"}, true, ""},
        {"version without blank", {".版本2", ".子程序 子", "a"}, false, "<tr><td height=22>a</td></tr>"},
        {"version with blank", {".版本 2", ".子程序 子", "a"}, false, "<tr><td height=22>a</td></tr>"},
        {"subroutine without blank", {".子程序 子", ".子程序子"}, true, ""},
        {"member needs four blanks", {".数据类型 类", "   .成员 甲"}, true, ""},
        {"DLL parameter indented by four blanks",
         {".DLL命令 甲", "    .参数 p", ".子程序 子", "a"},
         false,
         "<tr><td height=22>a</td></tr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string code;
        for (std::string_view line : c.lines) code += Utf8ToGbk(line) + "\r\n";
        const Rendered r = RenderGbk(code);
        EXPECT_EQ(r.fatal, c.fatal);
        EXPECT_THAT(r.mainHtml, HasSubstr(c.expectedInMain));
    }
}

TEST(PageAssembly, FatalLinesAddNothingAndStopTheConversion) {
    struct Case {
        const char* name;
        std::vector<std::string_view> before;
        std::string_view fatalLine;
    };
    const std::vector<Case> cases = {
        {"second program set", {".程序集 甲"}, ".程序集 乙"}, {"program set variable first", {}, ".程序集变量 甲"},
        {"member before data type", {}, "    .成员 甲"},      {"DLL parameter before DLL command", {}, "    .参数 甲"},
        {"statement before subroutine", {}, "a ＝ 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before;
        for (std::string_view line : c.before) before += Utf8ToGbk(line) + "\r\n";
        const std::string after = CodeLines({".常量 后", ".支持库 iext", ".子程序 后"});
        const Rendered stopped = RenderGbk(before + Utf8ToGbk(c.fatalLine) + "\r\n" + after);
        EXPECT_TRUE(stopped.fatal);
        // Nothing of the line or after it; the stop line instead of the plain-text block; the program set table
        // is not closed in mainHtml, since the fatal line was not the last one, but the page closes it before
        // the stop line.
        const Rendered shown = RenderGbk(before);
        std::string expectedMain = shown.mainHtml;
        if (!c.before.empty()) expectedMain.resize(expectedMain.size() - std::string("</table>").size());
        EXPECT_EQ(stopped.mainHtml, expectedMain);
        EXPECT_EQ(stopped.page,
                  shown.mainHtml + (expectedMain.empty() ? "" : "<br />") + StopLine(c.before.size() + 1, c.fatalLine));
        EXPECT_EQ(stopped.constantsHtml, "");
        EXPECT_EQ(stopped.libraryListHtml, "");
    }
}

TEST(PageAssembly, TwoProgramSetsShowWhatCameBefore) {
    const Rendered r = Render({".程序集 甲", ".子程序 子", "a", ".程序集 乙"});
    EXPECT_TRUE(r.fatal);
    // The second program set was the last line, so the end-of-text closing ran.
    EXPECT_EQ(r.page,
              "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: "
              "#000000;'><tr style='background-color:#F0F0F0;'><td>程序集名</td><td>保留</td><td>保留</"
              "td><td>备注</td></tr><tr bgcolor=#FFFFFF><td><font color=#000080> 甲</font></td><td>&nbsp;</"
              "td><td>&nbsp;</td><td>&nbsp;</td></tr></table><br />" +
                  SubroutineTable + PlainSubroutineRow + "</table>" + StatementTable +
                  "<tr><td height=22>a</td></tr></table></table><br />" + StopLine(4, ".程序集 乙"));
}

TEST(PageAssembly, BuildPageClosesSectionsAfterAFatalStopAndRepeatsItself) {
    IdePageRenderer renderer;
    renderer.Convert(CodeLines({".常量 甲", ".数据类型 类", "    .成员 m", "    .参数 x", ".DLL命令 d"}));
    ASSERT_TRUE(renderer.fatal);
    EXPECT_EQ(GbkToUtf8(renderer.constantsHtml), ConstantHeader + ConstantRow(" 甲"));
    const std::string first = renderer.BuildPage();
    EXPECT_TRUE(renderer.constantsHtml.ends_with("</table>"));
    EXPECT_TRUE(renderer.dataTypesHtml.ends_with("</table>"));
    EXPECT_EQ(renderer.BuildPage(), first);
    // No code tables: the first section loses its leading line break; data types come before constants.
    EXPECT_THAT(GbkToUtf8(first), StartsWith("<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 "
                                             "style='font-size: 9pt;color: #000000;'><tr "
                                             "style='background-color:#E6EDE4;'><td>数据类型名</td>"));
    EXPECT_THAT(GbkToUtf8(first), HasSubstr("</table><br />" + ConstantHeader));
    EXPECT_THAT(GbkToUtf8(first), Not(HasSubstr("<textarea")));
}

TEST(PageAssembly, SectionsFollowTheCodeInFixedOrder) {
    const Rendered r = Render({".版本 2", ".常量 c", ".DLL命令 d", ".支持库 krnln", ".数据类型 t", ".子程序 子", "a"});
    const std::vector<std::string> order = {
        "子程序名", "数据类型名", "DLL命令名", "常量名称", "本程序使用的支持库列表", "以下为文本格式"};
    std::size_t last = 0;
    for (const std::string& heading : order) {
        const std::size_t at = r.page.find(heading);
        ASSERT_NE(at, std::string::npos) << heading;
        EXPECT_GT(at, last) << heading;
        last = at;
    }
    // Each section after the code starts with a line break.
    EXPECT_THAT(r.page, HasSubstr("</table><br /><table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 "
                                  "style='font-size: 9pt;color: #000000;'><tr style='background-color:#E6EDE4;'><td>"
                                  "数据类型名"));
}

TEST(PageAssembly, EndOfTextLeavesSubroutineAndLocalTablesOpen) {
    const Rendered r = Render({".子程序 子", ".参数 a", ".局部变量 i"});
    EXPECT_THAT(r.mainHtml, testing::EndsWith("<td>&nbsp;</td></tr>"));
    EXPECT_THAT(r.page, HasSubstr("<td>&nbsp;</td></tr><br /><table width=300"));
}

TEST(PageAssembly, NothingCarriesOverToTheNextConversion) {
    IdePageRenderer renderer;
    const std::string first = CodeLines({".程序集 甲", ".子程序 子", ".局部变量 i", ".数据类型 t", ".DLL命令 d"});
    const std::string second = CodeLines({".程序集 乙", ".常量 c"});
    renderer.Convert(first);
    renderer.BuildPage();
    renderer.Convert(second);
    const std::string again = renderer.BuildPage();
    IdePageRenderer fresh;
    fresh.Convert(second);
    EXPECT_EQ(again, fresh.BuildPage());
    EXPECT_FALSE(renderer.fatal);  // the second program set of the first text does not count
}

TEST(PageFile, WrapsTheFragmentInTheBody) {
    IdePageRenderer renderer;
    const std::string code = CodeLines({".子程序 子", "a"});
    const std::string page = PageFileContent(renderer, code);
    IdePageRenderer other;
    other.Convert(code);
    EXPECT_EQ(page, "<body style='border:0px none #CCCCCC;'><style>td{white-space:nowrap;}</style>" +
                        other.BuildPage() + "</body>");
    EXPECT_STREQ(PageFileName, "$ide.Html");
}

// Printed, the page holds the whole code in a block that grows with it (a text area scrolls and prints only its
// first lines) and wraps long lines at the paper's edge; otherwise it is the saved page.
TEST(PageFile, PrintablePageHoldsTheWholeCodeAndWrapsLongLines) {
    IdePageRenderer renderer;
    const std::string code = CodeLines({".子程序 子", "a ＝ “<&>”", "' 备注"});
    const std::string title = Utf8ToGbk("标题");
    const std::string printed = PrintablePage(renderer, code, title);  // UTF-8
    EXPECT_EQ(renderer.plainTextForm, PlainTextForm::TextArea);
    const std::string preStart = "<pre style='white-space:pre-wrap;word-break:break-all;margin:0;'>";
    const std::string rules = "<style>@media print{td{white-space:normal !important;word-break:break-all;}}</style>";
    EXPECT_THAT(printed, HasSubstr("<td>" + preStart + ".子程序 子\r\na ＝ &ldquo;&lt;&amp;&gt;&rdquo;\r\n' 备注\r\n" +
                                   "</pre></td></tr></table></body>"));
    EXPECT_THAT(printed, Not(HasSubstr("<textarea")));

    std::string asSaved = printed;
    const std::string textAreaStart = "<p><textarea style='width: 500px; height: 200px' rows=3 cols=23>";
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {rules + "</head>", "</head>"}, {preStart, textAreaStart}, {"</pre>", "</textarea></p>"}}) {
        const std::size_t at = asSaved.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        asSaved.replace(at, from.size(), to);
    }
    EXPECT_EQ(asSaved, StandalonePage(PageFileContent(renderer, code), title));
}

}  // namespace
