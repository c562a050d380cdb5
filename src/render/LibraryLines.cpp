// Support-library lines and the table that lists them.
#include "IdePageRenderer.h"
#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

void IdePageRenderer::RenderSupportLibraryLine() {
    const std::string_view name = TrimBlanks(RestOfLine(CurrentLine(), Texts().supportLibraryKeyword.size()));
    std::string& out = libraryRowsHtml;
    out += "<tr bgcolor=#FFFFFF><td>";
    AppendEscapedHtml(out, name);
    // File names are matched exactly, case included.
    for (const auto& [key, displayName] : libraryDisplayNames) {
        if (key != name) continue;
        out += "</td><td><font color=#008000>(";
        out += displayName;
        out += ")</font></td></tr>";
        return;
    }
    out += Texts().unknownLibraryCell;
}

}  // namespace quelmora
