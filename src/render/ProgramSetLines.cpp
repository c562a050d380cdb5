// Program set, program set variable, subroutine, parameter and local variable lines: the tables at the top of
// the page, in line order, inside mainHtml.
#include "HtmlFragments.h"
#include "IdePageRenderer.h"
#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

void IdePageRenderer::RenderProgramSetLine() {
    // A text holds at most one program set.
    if (tables.programSetOpen) {
        // A second program set line adds nothing to mainHtml and only sets fatal.
        fatal = true;
        return;
    }
    EndLeadingComments();
    tables.programSetOpen = true;
    std::string& out = mainHtml;
    // A global variable table written before the program set is closed here, with the same break
    // that other tables end with.
    if (tables.globalTableOpen) {
        out += "</table><br />";
        tables.globalTableOpen = false;
    }
    out += Texts().programSetTable;

    const std::string_view rest = RestOfLine(CurrentLine(), Texts().programSetKeyword.size());
    out += "<tr bgcolor=#FFFFFF><td>";
    // Without a comma the whole rest is the name. With one, the name is everything before the
    // first comma and the remark is everything after the last, so middle fields are not shown: for
    // the rest " N,,x" the name is " N" and the remark "x".
    const std::size_t firstComma = FindFromBoundary(rest, ",", 0);
    if (firstComma == std::string_view::npos) {
        AppendNavyText(out, rest);
        out += "</td><td>&nbsp;</td><td>&nbsp;</td><td>";
        out += Nbsp;
    } else {
        AppendEscapedHtml(out, rest.substr(0, firstComma));
        out += "</td><td>&nbsp;</td><td>&nbsp;</td><td>";
        AppendGreenText(out, rest.substr(LastPositionOf(rest, ',') + 1));
    }
    out += "</td></tr>";
}

void IdePageRenderer::RenderProgramSetVariableLine() {
    if (!tables.programSetOpen) {
        fatal = true;
        return;
    }
    std::string& out = mainHtml;
    // The header row goes in once, at the first variable line; no line in this file clears the
    // flag, not even a subroutine line.
    if (!tables.programSetVariableHeader) {
        out += Texts().programSetVariableHeader;
        tables.programSetVariableHeader = true;
    }
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().programSetVariableKeyword.size()));
    const std::size_t n = f.size();

    AppendNameAndTypeCells(out, "<tr  bgcolor=#FFFFFF><td>", f);
    out += "</td><td>";
    // With fewer than two fields the array cell stays empty, with two or three it holds a blank,
    // and from four on it holds the unquoted fourth field. The remark cell below is empty under
    // four fields, a blank at four, and the fifth field in green from five on.
    if (n == 2 || n == 3) out += Nbsp;
    if (n >= 4) AppendEscapedHtml(out, Unquote(f[3]));
    out += "</td><td>";
    if (n == 4) out += Nbsp;
    if (n >= 5) AppendGreenText(out, f[4]);
    out += "</td></tr>";
}

void IdePageRenderer::RenderSubroutineLine() {
    EndLeadingComments();
    std::string& out = mainHtml;
    // Both program set flags stay set, so every later subroutine gets this line break too. It also ends a global
    // variable table, which is then the table open last.
    const bool programSet = tables.programSetOpen || tables.programSetVariableHeader;
    // A global table is closed here only when no program set table follows it; with both open, the
    // single close on the next step ends the table that was opened last.
    if (tables.globalTableOpen && !programSet) out += "</table><br />";
    tables.globalTableOpen = false;
    if (programSet) out += "</table><br />";
    if (tables.subroutineOpen) {
        // An earlier subroutine is closed. After statements only the statement table closes;
        // otherwise its own, parameter or local table closes with a break. Its per-subroutine
        // flags are then reset for the new one.
        out += tables.statementTableOpen ? "</table>" : "</table><br />";
        tables.statementTableOpen = false;
        tables.localTableOpen = false;
        tables.parameterHeader = false;
    }
    tables.subroutineOpen = true;
    out += Texts().subroutineTable;

    const std::string_view rest = RestOfLine(CurrentLine(), Texts().subroutineKeyword.size());
    out += "<tr bgcolor=#FFFFFF><td>";
    // A rest without a comma is all name, and the other three cells are written empty.
    if (FindFromBoundary(rest, ",", 0) == std::string_view::npos) {
        AppendNavyTextWithBlank(out, rest);
        out += "</td><td></td><td> </td><td colspan=3> </td></tr>";
        return;
    }
    const auto& f = Fields(rest);
    const std::size_t n = f.size();
    AppendNavyTextWithBlank(out, f[0]);
    out += "</td><td>";
    if (n == 1) {
        out += Nbsp;
    } else {
        AppendBlueTextWithBlank(out, f[1]);
    }
    out += "</td><td> ";
    if (n == 2) out += Nbsp;
    // The public cell gets the centred check mark only when the third field holds the public word
    // at a character boundary.
    if (n >= 3) out += ContainsWord(f[2], Texts().publicWord) ? std::string_view(Texts().centeredCheckMark) : Nbsp;
    out += "</td><td colspan=3> ";
    if (n == 3) out += Nbsp;
    if (n >= 4) AppendGreenTextWithBlank(out, f[3]);
    out += "</td></tr>";
}

void IdePageRenderer::RenderParameterLine() {
    // Before any subroutine, a parameter line is dropped without setting fatal.
    if (!tables.subroutineOpen) return;
    std::string& out = mainHtml;
    if (!tables.parameterHeader) {
        out += Texts().parameterHeader;
        tables.parameterHeader = true;
    }
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().parameterKeyword.size()));
    const std::size_t n = f.size();

    AppendNameAndTypeCells(out, "<tr bgcolor=#FFFFFF><td> ", f, "<font color=#0000FF> ");
    // The by-reference, optional and array cells each test the third field for their own word;
    // under three fields all three stay empty.
    for (const std::string* word : {&Texts().byReferenceWord, &Texts().optionalWord, &Texts().arrayWord}) {
        out += "</td><td>";
        if (n >= 3) out += ContainsWord(f[2], *word) ? std::string_view(Texts().centeredCheckMark) : Nbsp;
    }
    out += "</td><td>";
    if (n == 3) out += Nbsp;
    if (n >= 4) AppendGreenTextWithBlank(out, f[3]);
    out += "</td></tr>";
}

void IdePageRenderer::RenderLocalVariableLine() {
    if (!tables.subroutineOpen) return;
    std::string& out = mainHtml;
    // Closes the subroutine table; one without parameters stays open here.
    if (tables.parameterHeader) {
        out += "</table>";
        tables.parameterHeader = false;
    }
    if (!tables.localTableOpen) {
        // The spacer and the local table heading come once per run of local lines.
        // RenderBlankLine, RenderStatementLine and the next subroutine line clear localTableOpen,
        // so a later local line starts a new table.
        out += "<table border=0><tr><td height=3></td></tr></table>";
        out += Texts().localVariableTable;
        tables.localTableOpen = true;
    }
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().localVariableKeyword.size()));
    const std::size_t n = f.size();

    AppendNameAndTypeCells(out, "<tr bgcolor=#FFFFFF><td>", f);
    out += "</td><td>";
    // A third field without the static word is shown as written, escaped, instead of as a blank.
    if (n < 3) {
        out += Nbsp;
    } else if (ContainsWord(f[2], Texts().staticWord)) {
        out += Texts().centeredCheckMark;
    } else {
        AppendEscapedHtml(out, f[2]);
    }
    out += "</td><td>";
    if (n < 4) {
        out += Nbsp;
    } else {
        AppendEscapedHtml(out, Unquote(f[3]));
    }
    out += "</td><td>";
    if (n < 5) {
        out += Nbsp;
    } else {
        AppendGreenText(out, f[4]);
    }
    out += "</td></tr>";
}

void IdePageRenderer::RenderGlobalVariableLine() {
    EndLeadingComments();
    std::string& out = mainHtml;
    if (!tables.globalTableOpen) {
        // The table stands where the lines do, so what is open before it ends first: a subroutine ends as at the
        // next subroutine line (statements after the table belong to none), a program set table as at the first.
        if (tables.subroutineOpen) {
            out += tables.statementTableOpen ? "</table>" : "</table><br />";
            tables.statementTableOpen = false;
            tables.localTableOpen = false;
            tables.parameterHeader = false;
            // Unlike at a subroutine line, subroutineOpen is cleared here, so parameter and local
            // variable lines are dropped until the next subroutine line.
            tables.subroutineOpen = false;
        } else if (tables.programSetOpen || tables.programSetVariableHeader) {
            out += "</table><br />";
        }
        out += Texts().globalVariableTable;
        tables.globalTableOpen = true;
    }
    // The fields as in the other variable lines: name, type, attributes ("公开"), array, remark.
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().globalVariableKeyword.size()));
    const std::size_t n = f.size();
    AppendNameAndTypeCells(out, "<tr  bgcolor=#FFFFFF><td>", f);
    out += "</td><td>";
    // Here the array cell, from the fourth field, comes before the public cell, which tests the
    // third field.
    if (n < 4) {
        out += Nbsp;
    } else {
        AppendEscapedHtml(out, Unquote(f[3]));
    }
    out += "</td><td>";
    out += n >= 3 && ContainsWord(f[2], Texts().publicWord) ? std::string_view(Texts().centeredCheckMark) : Nbsp;
    out += "</td><td>";
    if (n < 5) {
        out += Nbsp;
    } else {
        AppendGreenText(out, f[4]);
    }
    out += "</td></tr>";
}

}  // namespace quelmora
