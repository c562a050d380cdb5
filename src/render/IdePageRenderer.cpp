#include "IdePageRenderer.h"

#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

namespace {

constexpr std::string_view TableEnd = "</table>";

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
    const RenderTexts& texts = Texts();
    plainText = ReplaceText(ReplaceText(EscapeHtml(code), texts.openingQuote, "&ldquo;"), texts.closingQuote,
                            "&rdquo;");
    lines = SplitText(code, "\r\n");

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

void IdePageRenderer::DispatchLine() {
    const RenderTexts& texts = Texts();
    const std::string_view line = CurrentLine();
    if (line.empty()) return;

    // Declarations start with "." or, for members and DLL parameters, four blanks.
    if (line[0] == '.' || line[0] == ' ') {
        if (StartsWith(line, texts.programSetKeyword)) return RenderProgramSetLine();
        if (StartsWith(line, texts.programSetVariableKeyword)) return RenderProgramSetVariableLine();
        if (StartsWith(line, texts.subroutineKeyword)) return RenderSubroutineLine();
        if (StartsWith(line, texts.parameterKeyword)) return RenderParameterLine();
        if (StartsWith(line, texts.localVariableKeyword)) return RenderLocalVariableLine();
        if (StartsWith(line, texts.dataTypeKeyword)) return RenderDataTypeLine();
        if (StartsWith(line, texts.memberKeyword)) return RenderMemberLine();
        if (StartsWith(line, texts.dllCommandKeyword)) return RenderDllCommandLine();
        if (StartsWith(line, texts.dllParameterKeyword)) return RenderDllParameterLine();
        if (StartsWith(line, texts.constantKeyword)) return RenderConstantLine();
    }
    if (TrimBlanks(line).empty()) return RenderBlankLine();
    if (StartsWith(line, texts.versionKeyword)) return;
    if (StartsWith(line, texts.supportLibraryKeyword)) return RenderSupportLibraryLine();
    RenderStatementLine();
}

void IdePageRenderer::CloseOpenTables() {
    // An open subroutine or local variable table gets no closing tag here.
    if (tables.programSetOpen || tables.programSetVariableHeader) mainHtml += TableEnd;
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

std::string IdePageRenderer::BuildPage() {
    std::string tail;
    tail.reserve(dataTypesHtml.size() + dllHtml.size() + constantsHtml.size() + libraryListHtml.size() +
                 plainText.size() + 1024);
    for (std::string* section : {&dataTypesHtml, &dllHtml, &constantsHtml}) {
        if (section->empty()) continue;
        if (!section->ends_with(TableEnd)) *section += TableEnd;
        tail += "<br />";
        tail += *section;
    }
    if (!libraryListHtml.empty()) {
        tail += "<br />";
        tail += libraryListHtml;
    }
    if (!fatal) {
        tail += Texts().plainTextBlockStart;
        tail += plainText;
        tail += "</textarea></p></td></tr></table>";
    }
    // Without code tables the page starts with the first section, not with a line break.
    if (mainHtml.empty()) tail.erase(0, 6);

    std::string page;
    page.reserve(mainHtml.size() + tail.size());
    page += mainHtml;
    page += tail;
    return page;
}

}  // namespace quelmora
