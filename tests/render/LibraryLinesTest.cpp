// Version and support-library lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "text/GbkText.h"

using namespace quelmora;
using namespace quelmora::test;
using ::testing::HasSubstr;

namespace {

// Opening of the support-library table that every non-empty list starts with; rows are appended
// after it and the tests close it with "</table>".
const std::string LibraryTable =
    "<table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr>"
    "<td bgcolor=#E6EDE4 colspan=2><font face=Webdings color=red>i</font>本程序使用的支持库列表</td></tr>";

// Expected row for a name the renderer knows: the name as written, then its display name in green
// parentheses.
std::string KnownRow(const std::string& name, const std::string& display) {
    return "<tr bgcolor=#FFFFFF><td>" + name + "</td><td><font color=#008000>(" + display + ")</font></td></tr>";
}
// Expected row for a name not in the list: the name, HTML-escaped, then a red marker. An empty
// name still gets a row.
std::string UnknownRow(const std::string& name) {
    return "<tr bgcolor=#FFFFFF><td>" + name + "</td><td><font color=red>(未知的支持库)</font></td></tr>";
}

TEST(SupportLibraryLines, RowsByName) {
    struct Case {
        const char* line;
        std::string row;
    };
    // Each case is one line, so the expected table holds exactly one row. This checks alone the
    // trimming of ASCII and ideographic blanks, the case-sensitive lookup and the escaping of the
    // name.
    const std::vector<Case> cases = {
        {".支持库 iext", KnownRow("iext", "扩展界面支持库一")},
        {".支持库 krnln   ", KnownRow("krnln", "系统核心支持库")},   // trailing blanks trimmed
        {".支持库 　krnln　", KnownRow("krnln", "系统核心支持库")},  // ideographic spaces too
        {".支持库 IEXT", UnknownRow("IEXT")},                        // case counts
        {".支持库 web浏览器", KnownRow("web浏览器", "SHDocVw")},
        {".支持库 MDI", KnownRow("MDI", "多文档界面(MDI)支持库")},
        {".支持库 <img src=x>", UnknownRow("&lt;img src=x&gt;")},
        {".支持库 ", UnknownRow("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh render for each case, so rows from earlier cases cannot build up.
        const Rendered r = Render({c.line});
        EXPECT_EQ(r.libraryListHtml, LibraryTable + c.row + "</table>");
    }
}

// Library lines are not merged and may come after code lines. Rows follow line order, so eAPI
// appears twice, around the unknown row.
TEST(SupportLibraryLines, KeepLineOrderAndRepeatANameTwice) {
    const Rendered r = Render({".支持库 eAPI", ".子程序 子", "a", ".支持库 nope", ".支持库 eAPI"});
    EXPECT_EQ(r.libraryListHtml, LibraryTable + KnownRow("eAPI", "应用接口支持库") + UnknownRow("nope") +
                                     KnownRow("eAPI", "应用接口支持库") + "</table>");
}

// Without code lines mainHtml stays empty, and the page is the library table followed directly by
// the plain-text block, which keeps every line as written.
TEST(SupportLibraryLines, VersionAndLibrariesAloneGiveTheTableAndThePlainText) {
    const Rendered r = Render({".版本 2", ".支持库 RegEx", ".版本"});
    EXPECT_EQ(r.mainHtml, "");
    EXPECT_EQ(r.page, LibraryTable + KnownRow("RegEx", "正则表达式支持库") + "</table>" +
                          PlainTextBlock(".版本 2\r\n.支持库 RegEx\r\n.版本\r\n"));
}

// The table, heading included, appears only when at least one library line exists.
TEST(SupportLibraryLines, NoLibraryLinesNoTable) {
    const Rendered r = Render({".子程序 子", "a"});
    EXPECT_EQ(r.libraryListHtml, "");
    EXPECT_THAT(r.page, ::testing::Not(HasSubstr("本程序使用的支持库列表")));
}

// The keyword must be followed by a blank. Joined directly to the name, the line is not recognised
// and the conversion is marked fatal.
TEST(SupportLibraryLines, WithoutTheBlankTheLineStopsTheConversion) {
    const Rendered r = Render({".子程序 子", ".支持库krnln"});
    EXPECT_TRUE(r.fatal);
}

TEST(SupportLibraryNames, EveryKeyIsKnownUniqueAndHasADisplayName) {
    IdePageRenderer renderer;
    // The entry count is fixed here, so adding or removing an entry fails this test.
    ASSERT_EQ(renderer.SupportLibraryNames.size(), 88u);
    std::set<std::string> lowerKeys;
    for (const std::string& entry : renderer.SupportLibraryNames) {
        const std::vector<std::string_view> pieces = SplitText(entry, "=");
        // Every entry must split into exactly two pieces on "=", a key and a non-empty display
        // name.
        ASSERT_EQ(pieces.size(), 2u) << GbkToUtf8(entry);
        EXPECT_FALSE(pieces[1].empty()) << GbkToUtf8(entry);
        // Keys must differ even when ASCII case is ignored, although lookup itself is
        // case-sensitive.
        EXPECT_TRUE(lowerKeys.insert(AsciiLower(pieces[0])).second) << GbkToUtf8(entry);
        renderer.Convert(".\xD6\xA7\xB3\xD6\xBF\xE2 " + std::string(pieces[0]));  // ".支持库 " + key
        // No red marker after converting the key means the renderer's lookup found it.
        EXPECT_EQ(renderer.libraryRowsHtml.find("color=red"), std::string::npos) << GbkToUtf8(entry);
    }
    // The three names this program chose itself.
    for (const char* key : {"HYExtLib", "YunImage", "YunMDIWnd"}) {
        // A fresh Render must give the green known-name style for each of these keys.
        EXPECT_THAT(Render({std::string(".支持库 ") + key}).libraryListHtml, HasSubstr("color=#008000>("));
    }
}

// The list is compared in order, not just as a set. Each keyword keeps its trailing blank where it
// has one.
TEST(FlowKeywords, AreTheSeventeenInSearchOrder) {
    IdePageRenderer renderer;
    std::vector<std::string> keywords;
    for (const std::string& k : renderer.FlowKeywords) keywords.push_back(GbkToUtf8(k));
    EXPECT_EQ(keywords,
              (std::vector<std::string>{".计次循环首 ", ".计次循环尾 ", ".判断循环首 ", ".判断循环尾 ", ".变量循环首 ",
                                        ".变量循环尾 ", ".循环判断首 ", ".循环判断尾 ", ".如果 ", ".否则", ".如果结束",
                                        ".如果真 ", ".如果真结束", ".判断开始 ", ".判断 ", ".默认", ".判断结束"}));
}

}  // namespace
