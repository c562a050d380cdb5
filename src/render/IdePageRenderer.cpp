#include "IdePageRenderer.h"

#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

namespace {

constexpr std::string_view TableEnd = "</table>";

// StartsWith, with a cheap look at the second byte first: most lines fail there.
inline bool HasKeyword(std::string_view line, std::string_view keyword) {
    return line.size() >= keyword.size() && line[1] == keyword[1] && StartsWith(line, keyword);
}

}  // namespace

IdePageRenderer::IdePageRenderer() {
    const RenderTexts& texts = Texts();
    for (std::string_view keyword : SplitText(texts.flowKeywordList, "|")) FlowKeywords.emplace_back(keyword);
    for (std::string_view entry : SplitText(texts.supportLibraryTable, "|")) SupportLibraryNames.emplace_back(entry);
    for (const std::string& entry : SupportLibraryNames) {
        std::vector<std::string_view> pieces = SplitText(entry, "=");
        libraryDisplayNames.emplace_back(pieces.empty() ? std::string() : std::string(pieces[0]),
                                         pieces.size() < 2 ? std::string() : std::string(pieces[1]));
    }
}

void IdePageRenderer::Convert(std::string_view code) {
    SplitTextInto(code, "\r\n", lines);
    BuildPlainText(code);

    // clear() keeps the capacity of earlier pages; the main text grows to a few times the code.
    mainHtml.clear();
    mainHtml.reserve(code.size() * 4);
    libraryListHtml.clear();
    libraryRowsHtml.clear();
    dllHtml.clear();
    constantsHtml.clear();
    dataTypesHtml.clear();
    fatal = false;

    for (lineIndex = 1; lineIndex <= lines.size(); ++lineIndex) {
        DispatchLine();
        if (lineIndex == lines.size()) CloseOpenTables();
        if (fatal) break;
    }
    if (!fatal && !libraryRowsHtml.empty()) BuildLibraryList();

    tables = OpenTables{};
    lines.clear();
    lineIndex = 0;
}

const std::vector<std::string_view>& IdePageRenderer::Fields(std::string_view rest) {
    SplitFields(rest, fields);
    return fields;
}

void IdePageRenderer::BuildPlainText(std::string_view code) {
    // The escaped code with its literal quotes as entities. Escaping turns one ASCII byte into ASCII bytes, so the
    // quotes at the character boundaries of the code are the ones at the boundaries of the escaped code, and one
    // pass gives the same text as replacing in the escaped code. Each line starts on a boundary, so its quotes
    // are found without walking the characters of the lines before it; both quotes share their first byte, so
    // one search for that byte finds them all.
    const RenderTexts& texts = Texts();
    const std::string_view quoteLead = std::string_view(texts.openingQuote).substr(0, 1);
    plainText.clear();
    plainText.reserve(code.size() + code.size() / 8);
    std::size_t copied = 0;
    for (const std::string_view line : lines) {
        const std::size_t lineStart = static_cast<std::size_t>(line.data() - code.data());
        for (std::size_t at = FindFromBoundary(line, quoteLead, 0); at != std::string_view::npos;
             at = FindFromBoundary(line, quoteLead, at + CharWidthAt(line, at))) {
            const std::string_view character = line.substr(at, 2);
            const bool opening = character == texts.openingQuote;
            if (!opening && character != texts.closingQuote) continue;
            AppendEscapedHtml(plainText, code.substr(copied, lineStart + at - copied));
            plainText += opening ? "&ldquo;" : "&rdquo;";
            copied = lineStart + at + 2;
        }
    }
    AppendEscapedHtml(plainText, code.substr(copied));
}

void IdePageRenderer::DispatchLine() {
    const RenderTexts& texts = Texts();
    const std::string_view line = CurrentLine();
    if (line.empty()) return;

    // The declaration keywords in the order they are tried; a line can only match those that start with its
    // first byte: "." or, for members and DLL parameters, four blanks.
    if (line[0] == '.') {
        if (HasKeyword(line, texts.programSetKeyword)) return RenderProgramSetLine();
        if (HasKeyword(line, texts.programSetVariableKeyword)) return RenderProgramSetVariableLine();
        if (HasKeyword(line, texts.subroutineKeyword)) return RenderSubroutineLine();
        if (HasKeyword(line, texts.parameterKeyword)) return RenderParameterLine();
        if (HasKeyword(line, texts.localVariableKeyword)) return RenderLocalVariableLine();
        if (HasKeyword(line, texts.dataTypeKeyword)) return RenderDataTypeLine();
        if (HasKeyword(line, texts.dllCommandKeyword)) return RenderDllCommandLine();
        if (HasKeyword(line, texts.constantKeyword)) return RenderConstantLine();
    } else if (line[0] == ' ') {
        if (HasKeyword(line, texts.memberKeyword)) return RenderMemberLine();
        if (HasKeyword(line, texts.dllParameterKeyword)) {
            // Without a DLL command this line would stop the page; in the exported text form it is the
            // parameter of the subroutine it stands in.
            std::string_view declaration;
            if (!tables.dllCommandOpen) {
                if (const LineHandler handler = DeclarationAtStop(line, declaration)) {
                    return TakeDeclarationAtStop(handler, declaration);
                }
            }
            return RenderDllParameterLine();
        }
    }
    // A line that trims to nothing from the left is blanks only.
    if (TrimBlanksLeft(line).empty()) return RenderBlankLine();
    if (StartsWith(line, texts.versionKeyword)) return;
    if (StartsWith(line, texts.supportLibraryKeyword)) return RenderSupportLibraryLine();
    // An indented declaration (and a global variable line) would stop the page as a statement; the exported
    // text form writes them so, and they are taken as what they declare. Where a statement line does not stop,
    // it stays a statement, so a page that ran to its end is the same as before.
    std::string_view declaration;
    if (const LineHandler handler = DeclarationAtStop(line, declaration)) {
        if (StatementLineStops(line)) return TakeDeclarationAtStop(handler, declaration);
    }
    RenderStatementLine();
}

IdePageRenderer::LineHandler IdePageRenderer::DeclarationAtStop(std::string_view line,
                                                                std::string_view& declaration) const {
    // Blanks, tabs and ideographic spaces in any mix.
    std::size_t start = 0;
    while (start < line.size()) {
        if (line[start] == ' ' || line[start] == '\t') {
            ++start;
        } else if (line.substr(start, IdeographicSpace.size()) == IdeographicSpace) {
            start += IdeographicSpace.size();
        } else {
            break;
        }
    }
    declaration = line.substr(start);
    if (declaration.empty() || declaration[0] != '.') return nullptr;

    const RenderTexts& texts = Texts();
    // Parameters and local variables outside a subroutine have no table to go to: those lines still stop.
    const bool inSubroutine = tables.subroutineOpen;
    const std::pair<const std::string*, LineHandler> declarations[] = {
        {&texts.programSetKeyword, &IdePageRenderer::RenderProgramSetLine},
        {&texts.programSetVariableKeyword, &IdePageRenderer::RenderProgramSetVariableLine},
        {&texts.subroutineKeyword, &IdePageRenderer::RenderSubroutineLine},
        {&texts.parameterKeyword, inSubroutine ? &IdePageRenderer::RenderParameterLine : nullptr},
        {&texts.localVariableKeyword, inSubroutine ? &IdePageRenderer::RenderLocalVariableLine : nullptr},
        {&texts.dataTypeKeyword, &IdePageRenderer::RenderDataTypeLine},
        {&texts.dllCommandKeyword, &IdePageRenderer::RenderDllCommandLine},
        {&texts.constantKeyword, &IdePageRenderer::RenderConstantLine},
        {&texts.globalVariableKeyword, &IdePageRenderer::RenderGlobalVariableLine},
        {&texts.versionKeyword, &IdePageRenderer::SkipVersionLine},
        {&texts.supportLibraryKeyword, &IdePageRenderer::RenderSupportLibraryLine},
    };
    for (const auto& [keyword, handler] : declarations) {
        if (HasKeyword(declaration, *keyword)) return handler;
    }
    return nullptr;
}

void IdePageRenderer::TakeDeclarationAtStop(LineHandler handler, std::string_view declaration) {
    // The handlers read the current line: from here on it is the declaration without its indentation.
    lines[lineIndex - 1] = declaration;
    (this->*handler)();
}

void IdePageRenderer::CloseOpenTables() {
    // An open subroutine or local variable table gets no closing tag here.
    if (tables.programSetOpen || tables.programSetVariableHeader) {
        mainHtml += TableEnd;  // this ends a global variable table too, which is then the table open last
    } else if (tables.globalTableOpen) {
        mainHtml += TableEnd;
    }
    if (tables.statementTableOpen) mainHtml += TableEnd;
    if (tables.dataTypeOpen || tables.memberSeen) dataTypesHtml += TableEnd;
    if (tables.constantTableOpen) constantsHtml += TableEnd;
    if (tables.dllCommandOpen) dllHtml += TableEnd;
}

void IdePageRenderer::BuildLibraryList() {
    libraryListHtml = Texts().libraryListTable;
    libraryListHtml += libraryRowsHtml;
    libraryListHtml += TableEnd;
}

const std::string& IdePageRenderer::BuildPage() {
    page_.clear();
    AppendPage(page_);
    return page_;
}

void IdePageRenderer::AppendPage(std::string& page) {
    const std::string_view lineBreak = "<br />";
    const std::string_view textBlockEnd = "</textarea></p></td></tr></table>";
    for (std::string* section : {&dataTypesHtml, &dllHtml, &constantsHtml}) {
        if (!section->empty() && !section->ends_with(TableEnd)) *section += TableEnd;
    }
    page.reserve(page.size() + mainHtml.size() + dataTypesHtml.size() + dllHtml.size() + constantsHtml.size() +
                 libraryListHtml.size() + Texts().plainTextBlockStart.size() + Texts().stopLine.size() +
                 plainText.size() + textBlockEnd.size() + 4 * lineBreak.size() + 64);
    page += mainHtml;
    // Each later section starts with a line break, except the first one when there are no code tables.
    bool first = mainHtml.empty();
    auto appendAfterBreak = [&](std::string_view section) {
        if (!first) page += lineBreak;
        page += section;
        first = false;
    };
    for (const std::string* section : {&dataTypesHtml, &dllHtml, &constantsHtml}) {
        if (!section->empty()) appendAfterBreak(*section);
    }
    if (!libraryListHtml.empty()) appendAfterBreak(libraryListHtml);
    if (fatal) {
        // Says why the page ends before the code does; the text pane shows it all.
        appendAfterBreak(std::string_view(Texts().stopLine).substr(lineBreak.size()));
    } else {
        // The block's own text starts with the line break.
        appendAfterBreak(std::string_view(Texts().plainTextBlockStart).substr(lineBreak.size()));
        page += plainText;
        page += textBlockEnd;
    }
}

}  // namespace quelmora
