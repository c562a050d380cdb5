#pragma once
// Helpers for the renderer tests: code is written in UTF-8 here and handed to the renderer as GBK; results come
// back as UTF-8 so that a failing comparison is readable.
#include <initializer_list>
#include <string>
#include <string_view>

#include "render/IdePageRenderer.h"
#include "text/GbkCodec.h"

namespace quelmora::test {

// The IDE's copy form: every line ended by CR LF.
inline std::string CodeLines(std::initializer_list<std::string_view> utf8Lines) {
    std::string code;
    for (std::string_view line : utf8Lines) {
        code += Utf8ToGbk(line);
        code += "\r\n";
    }
    return code;
}

// Converts, builds the page and returns the renderer's state for inspection.
struct Rendered {
    std::string page;  // UTF-8
    std::string mainHtml, dataTypesHtml, dllHtml, constantsHtml, libraryListHtml;
    bool fatal = false;
};

inline Rendered RenderGbk(std::string_view gbkCode) {
    IdePageRenderer renderer;
    renderer.Convert(gbkCode);
    Rendered r;
    r.fatal = renderer.fatal;
    r.mainHtml = GbkToUtf8(renderer.mainHtml);
    r.libraryListHtml = GbkToUtf8(renderer.libraryListHtml);
    r.page = GbkToUtf8(renderer.BuildPage());
    // BuildPage may close a section, so read the sections after it.
    r.dataTypesHtml = GbkToUtf8(renderer.dataTypesHtml);
    r.dllHtml = GbkToUtf8(renderer.dllHtml);
    r.constantsHtml = GbkToUtf8(renderer.constantsHtml);
    return r;
}

inline Rendered Render(std::initializer_list<std::string_view> utf8Lines) {
    return RenderGbk(CodeLines(utf8Lines));
}

// The plain-text block as BuildPage writes it, for a UTF-8 plain text that is already escaped.
inline std::string PlainTextBlock(std::string_view escapedUtf8) {
    return "<br /><table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: "
           "9pt;color: #000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font "
           "face=Webdings color=red>i</font>以下为文本格式,直接复制粘贴至易语言IDE中即可.</td></tr><tr "
           "bgcolor=#FFFFFF><td><p><textarea style='width: 500px; height: 200px' rows=3 cols=23>" +
           std::string(escapedUtf8) + "</textarea></p></td></tr></table>";
}

// The line that ends a page which stops before the end of its code, without its leading line break: the number
// of the line it stopped at and that line (UTF-8, as the page holds it).
inline std::string StopLine(std::size_t number, std::string_view shownLine) {
    return "<table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: "
           "#000000;'><tr style='background-color:#E6EDE4;color: green;'><td colspan=2><font face=Webdings "
           "color=red>i</font>以下内容自第 " +
           std::to_string(number) +
           " 行起无法按 IDE 样式显示，请在文本显示中查看。</td></tr><tr bgcolor=#FFFFFF><td colspan=2 "
           "style='white-space:pre;font-family: 宋体;'><font color=red>" +
           std::string(shownLine) + "</font></td></tr></table>";
}

inline const std::string SubroutineTable =
    "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
    "style='background-color:#E6EDE4;'><td>子程序名</td><td>返回值类型</td><td>公开</td><td "
    "colspan=3>备注</td></tr>";
inline const std::string StatementTable =
    "<table border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF style='font-size: 9pt;color: "
    "#000000;font-family: 宋体;'>";
inline const std::string LocalVariableTable =
    "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'><tr "
    "style='background-color:#D9E3F0;'><td>变量名</td><td>类型</td><td>静态</td><td>数组</td><td>备注</td></tr>";
inline const std::string Spacer3 = "<table border=0><tr><td height=3></td></tr></table>";
inline const std::string Spacer5 = "<table border=0><tr><td height=5></td></tr></table>";
// The subroutine row of ".子程序 子" (no comma).
inline const std::string PlainSubroutineRow =
    "<tr bgcolor=#FFFFFF><td><font color=#000080>  子</font></td><td></td><td> </td><td colspan=3> </td></tr>";

}  // namespace quelmora::test
