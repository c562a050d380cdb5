// Data type, member, constant, DLL command and DLL parameter lines. Each kind has a section of its own, so the
// page gathers them after the code whatever the order of the lines.
#include "HtmlFragments.h"
#include "IdePageRenderer.h"
#include "LineFields.h"
#include "RenderTexts.h"

namespace quelmora {

namespace {

// Leaves the cell blank when the word is absent, where CheckMarkOrNbsp fills it with a
// non-breaking space instead.
std::string_view CheckMarkOrEmpty(std::string_view field, std::string_view word) {
    return ContainsWord(field, word) ? std::string_view(Texts().checkMark) : std::string_view();
}

std::string_view CheckMarkOrNbsp(std::string_view field, std::string_view word) {
    return ContainsWord(field, word) ? std::string_view(Texts().checkMark) : Nbsp;
}

}  // namespace

// Each data type starts its own table, so an open one, or one a member line has reached, is closed
// first. Field 0 is always read. The public cell gets Nbsp only when the line has no second field,
// and stays empty when that field lacks the word.
void IdePageRenderer::RenderDataTypeLine() {
    std::string& out = dataTypesHtml;
    if (tables.dataTypeOpen || tables.memberSeen) {
        out += "</table><br />";
        tables.dataTypeOpen = false;
        tables.memberSeen = false;
    }
    out += Texts().dataTypeTable;
    tables.dataTypeOpen = true;

    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().dataTypeKeyword.size()));
    const std::size_t n = f.size();
    out += "<tr bgcolor=#FFFFFF><td>";
    AppendEscapedHtml(out, f[0]);
    out += "</td><td>";
    out += n == 1 ? Nbsp : CheckMarkOrEmpty(f[1], Texts().publicWord);
    out += "</td><td colspan=3>";
    if (n < 3) {
        out += Nbsp;
    } else {
        AppendGreenText(out, f[2]);
    }
    out += "</td></tr>";
    // The member header follows even when no member does.
    out += Texts().memberHeader;
}

// A member line before any data type line sets fatal and writes nothing.
void IdePageRenderer::RenderMemberLine() {
    if (!tables.dataTypeOpen) {
        fatal = true;
        return;
    }
    tables.memberSeen = true;
    std::string& out = dataTypesHtml;
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().memberKeyword.size()));
    const std::size_t n = f.size();

    // Each later cell gets Nbsp when the fields end just before it, and stays empty when they end
    // earlier. With three fields, the by-address cell has the mark or nothing, the next cell Nbsp,
    // and the last cell nothing.
    AppendNameAndTypeCells(out, "<tr bgcolor=#FFFFFF><td>", f);
    out += "</td><td>";
    if (n == 2) out += Nbsp;
    if (n >= 3 && ContainsWord(f[2], Texts().byAddressWord)) out += Texts().byAddressMark;
    out += "</td><td>";
    if (n == 3) out += Nbsp;
    if (n >= 4) AppendEscapedHtml(out, Unquote(f[3]));
    out += "</td><td>";
    if (n == 4) out += Nbsp;
    if (n >= 5) AppendEscapedHtml(out, f[4]);  // member remarks keep the default colour
    out += "</td></tr>";
}

// constantTableOpen is never cleared here, so every constant joins the first table.
void IdePageRenderer::RenderConstantLine() {
    std::string& out = constantsHtml;
    // All constants of a text share one table.
    if (!tables.constantTableOpen) {
        out += Texts().constantTable;
        tables.constantTableOpen = true;
    }
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().constantKeyword.size()));
    const std::size_t n = f.size();

    out += "<tr bgcolor=#FFFFFF><td>";
    AppendEscapedHtml(out, f[0]);
    out += "</td><td>";
    if (n == 1) {
        out += Nbsp;
    } else {
        AppendEscapedHtml(out, Unquote(f[1]));
    }
    out += "</td><td>";
    out += n < 3 ? Nbsp : CheckMarkOrEmpty(f[2], Texts().publicWord);
    out += "</td><td>";
    if (n < 4) {
        out += Nbsp;
    } else {
        AppendGreenText(out, f[3]);
    }
    out += "</td></tr>";
}

// Each DLL command gets its own table, closing the one before. Field 0 is written in navy and
// field 1 in blue. Fields 2 and 3 are unquoted into the library-file and command-name rows, field
// 4 is searched for the public word, and field 5 is written in green.
void IdePageRenderer::RenderDllCommandLine() {
    std::string& out = dllHtml;
    if (tables.dllCommandOpen) out += "</table><br />";
    tables.dllCommandOpen = true;

    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().dllCommandKeyword.size()));
    const std::size_t n = f.size();

    out += Texts().dllCommandTable;
    out += "<tr  bgcolor=#FFFFFF><td>";
    AppendNavyText(out, f[0]);
    out += "</td><td>";
    if (n == 1) {
        out += Nbsp;
    } else {
        AppendBlueText(out, f[1]);
    }
    out += "</td><td>";
    out += n < 5 ? Nbsp : CheckMarkOrEmpty(f[4], Texts().publicWord);
    out += "</td><td colspan=2>";
    if (n < 6) {
        out += Nbsp;
    } else {
        AppendGreenText(out, f[5]);
    }
    out += "</td></tr>";

    out += Texts().dllLibraryFileHeader;
    if (n < 3) {
        out += Nbsp;
    } else {
        AppendMaroonText(out, Unquote(f[2]));
    }
    out += "</td></tr>";
    out += Texts().dllCommandNameHeader;
    if (n < 4) {
        out += Nbsp;
    } else {
        AppendMaroonText(out, Unquote(f[3]));
    }
    out += "</td></tr>";
    // The parameter header follows even when no parameter does.
    out += Texts().dllParameterHeader;
}

// A parameter line before any DLL command sets fatal. The third field is searched for both the
// by-address word and the array word. The last cell gets Nbsp for one or three fields and stays
// empty for two.
void IdePageRenderer::RenderDllParameterLine() {
    if (!tables.dllCommandOpen) {
        fatal = true;
        return;
    }
    std::string& out = dllHtml;
    const auto& f = Fields(RestOfLine(CurrentLine(), Texts().dllParameterKeyword.size()));
    const std::size_t n = f.size();

    AppendNameAndTypeCells(out, "<tr bgcolor=#FFFFFF><td>", f);
    out += "</td><td>";
    out += n < 3 ? Nbsp : CheckMarkOrNbsp(f[2], Texts().byAddressWord);
    out += "</td><td>";
    out += n < 3 ? Nbsp : CheckMarkOrNbsp(f[2], Texts().arrayWord);
    out += "</td><td>";
    if (n == 1 || n == 3) out += Nbsp;
    if (n >= 4) AppendGreenText(out, f[3]);
    out += "</td></tr>";
}

}  // namespace quelmora
