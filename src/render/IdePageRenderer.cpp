#include "IdePageRenderer.h"

#include <algorithm>
#include <array>

#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

namespace {

constexpr std::string_view TableEnd = "</table>";
// WritePage hands on the page in pieces of about this size.
constexpr std::size_t PieceBytes = 64 * 1024;

// StartsWith, with a cheap look at the second byte first: most lines fail there.
inline bool HasKeyword(std::string_view line, std::string_view keyword) {
    return line.size() >= keyword.size() && line[1] == keyword[1] && StartsWith(line, keyword);
}

// Whether html, the end of a page's code tables, leaves a table open: its last table tag opens one. The browser
// ends an open table at the next table start, so at most one is open. Every text from the code is escaped, so
// each "<table" is a tag. `before` answers for html without a table tag.
bool LeavesTableOpen(std::string_view html, bool before) {
    const std::size_t start = html.rfind("<table");
    const std::size_t end = html.rfind(TableEnd);
    if (start == std::string_view::npos) return end == std::string_view::npos && before;
    return end == std::string_view::npos || start > end;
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
    mainHtmlWritten_ = false;
    if (writer_ == nullptr) {
        BuildPlainText(code);
    } else {
        plainText.clear();  // WritePage writes it from the code at the end
    }

    // clear() keeps the capacity of earlier pages; the main text grows to a few times the code, unless it is
    // written as it is made.
    mainHtml.clear();
    mainHtml.reserve(writer_ == nullptr ? code.size() * 4 : 2 * PieceBytes);
    libraryListHtml.clear();
    libraryRowsHtml.clear();
    dllHtml.clear();
    constantsHtml.clear();
    dataTypesHtml.clear();
    fatal = false;
    stopLineNumber = 0;
    stopLineText.clear();
    stopLeavesTableOpen_ = false;
    writtenEndsInOpenTable_ = false;

    for (lineIndex = 1; lineIndex <= lines.size(); ++lineIndex) {
        const std::string_view line = lines[lineIndex - 1];  // a handler may drop its indentation
        DispatchLine();
        if (lineIndex == lines.size()) CloseOpenTables();
        if (fatal) {
            NoteStop(code, line);
            break;
        }
        WriteMainHtml(PieceBytes);
    }
    if (!fatal && !libraryRowsHtml.empty()) BuildLibraryList();

    tables = OpenTables{};
    lines.clear();
    lineIndex = 0;
}

void IdePageRenderer::WriteMainHtml(std::size_t atLeast) {
    if (writer_ == nullptr || mainHtml.size() < atLeast || mainHtml.empty()) return;
    if (!writeFailed_ && !(*writer_)(mainHtml)) writeFailed_ = true;
    writtenEndsInOpenTable_ = LeavesTableOpen(mainHtml, writtenEndsInOpenTable_);
    mainHtmlWritten_ = true;
    mainHtml.clear();
}

bool IdePageRenderer::WritePage(std::string_view code, const PageWriter& write) {
    writer_ = &write;
    writeFailed_ = false;
    Convert(code);
    WriteMainHtml(0);
    std::string piece;
    auto emit = [&](std::string_view text) {
        piece += text;
        if (piece.size() >= PieceBytes) {
            if (!writeFailed_ && !write(piece)) writeFailed_ = true;
            piece.clear();
        }
    };
    auto emitPlainText = [&] {
        SplitTextInto(code, "\r\n", lines);
        EmitPlainText(code, piece, PieceBytes, [&](std::string_view text) {
            if (!writeFailed_ && !write(text)) writeFailed_ = true;
        });
        lines.clear();
    };
    EmitPageRest(emit, emitPlainText);
    if (!piece.empty() && !writeFailed_ && !write(piece)) writeFailed_ = true;
    writer_ = nullptr;
    return !writeFailed_;
}

const std::vector<std::string_view>& IdePageRenderer::Fields(std::string_view rest) {
    SplitFields(rest, fields);
    return fields;
}

void IdePageRenderer::BuildPlainText(std::string_view code) {
    plainText.clear();
    plainText.reserve(code.size() + code.size() / 8);
    EmitPlainText(code, plainText, std::string::npos, [](std::string_view) {});
}

template <typename Emit>
void IdePageRenderer::EmitPlainText(std::string_view code, std::string& buffer, std::size_t pieceBytes, Emit&& emit) {
    // The escaped code with its literal quotes as entities. Escaping turns one ASCII byte into ASCII bytes, so the
    // quotes at the character boundaries of the code are the ones at the boundaries of the escaped code, and one
    // pass gives the same text as replacing in the escaped code. Each line starts on a boundary, so its quotes
    // are found without walking the characters of the lines before it; both quotes share their first byte, so
    // one search for that byte finds them all. The text gathers in buffer; with a pieceBytes other than npos,
    // every line is copied at its end, and once pieceBytes or more have gathered the buffer goes to emit.
    // Uses the lines of the code as split by the caller.
    const RenderTexts& texts = Texts();
    const std::string_view quoteLead = std::string_view(texts.openingQuote).substr(0, 1);
    std::size_t copied = 0;
    for (const std::string_view line : lines) {
        const std::size_t lineStart = static_cast<std::size_t>(line.data() - code.data());
        for (std::size_t at = FindFromBoundary(line, quoteLead, 0); at != std::string_view::npos;
             at = FindFromBoundary(line, quoteLead, at + CharWidthAt(line, at))) {
            const std::string_view character = line.substr(at, 2);
            const bool opening = character == texts.openingQuote;
            if (!opening && character != texts.closingQuote) continue;
            AppendEscapedHtml(buffer, code.substr(copied, lineStart + at - copied));
            buffer += opening ? "&ldquo;" : "&rdquo;";
            copied = lineStart + at + 2;
        }
        if (pieceBytes != std::string::npos) {
            const std::size_t lineEnd = lineStart + line.size();
            AppendEscapedHtml(buffer, code.substr(copied, lineEnd - copied));
            copied = lineEnd;
            if (buffer.size() >= pieceBytes) {
                emit(std::string_view(buffer));
                buffer.clear();
            }
        }
    }
    AppendEscapedHtml(buffer, code.substr(copied));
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
    const std::string_view afterBlanks = TrimBlanksLeft(line);
    if (afterBlanks.empty()) return RenderBlankLine();
    if (StartsWith(line, texts.versionKeyword)) return;
    if (StartsWith(line, texts.supportLibraryKeyword)) return RenderSupportLibraryLine();
    // An indented declaration (and a global variable line) would stop the page as a statement; the exported
    // text form writes them so, and they are taken as what they declare. Where a statement line does not stop,
    // it stays a statement, so a page that ran to its end is the same as before.
    if (afterBlanks[0] == '.' || afterBlanks[0] == '\t') {  // most statements go on at once
        std::string_view declaration;
        if (const LineHandler handler = DeclarationAtStop(afterBlanks, declaration)) {
            if (StatementLineStops(line)) return TakeDeclarationAtStop(handler, declaration);
        }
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
        } else if (line[start] == IdeographicSpace[0] && start + 1 < line.size() &&
                   line[start + 1] == IdeographicSpace[1]) {
            start += 2;
        } else {
            break;
        }
    }
    declaration = line.substr(start);
    if (declaration.empty() || declaration[0] != '.') return nullptr;

    struct Declaration {
        const std::string* keyword;
        LineHandler handler;
    };
    static const Declaration declarations[] = {
        {&Texts().programSetKeyword, &IdePageRenderer::RenderProgramSetLine},
        {&Texts().programSetVariableKeyword, &IdePageRenderer::RenderProgramSetVariableLine},
        {&Texts().subroutineKeyword, &IdePageRenderer::RenderSubroutineLine},
        {&Texts().parameterKeyword, &IdePageRenderer::RenderParameterLine},
        {&Texts().localVariableKeyword, &IdePageRenderer::RenderLocalVariableLine},
        {&Texts().dataTypeKeyword, &IdePageRenderer::RenderDataTypeLine},
        {&Texts().dllCommandKeyword, &IdePageRenderer::RenderDllCommandLine},
        {&Texts().constantKeyword, &IdePageRenderer::RenderConstantLine},
        {&Texts().globalVariableKeyword, &IdePageRenderer::RenderGlobalVariableLine},
        {&Texts().versionKeyword, &IdePageRenderer::SkipVersionLine},
        {&Texts().supportLibraryKeyword, &IdePageRenderer::RenderSupportLibraryLine},
    };
    // Flow lines start with a dot too; the byte after it tells most of them from a declaration at once.
    static const std::array<bool, 256> secondBytes = [] {
        std::array<bool, 256> seen{};
        for (const Declaration& d : declarations) seen[static_cast<unsigned char>((*d.keyword)[1])] = true;
        return seen;
    }();
    if (declaration.size() < 2 || !secondBytes[static_cast<unsigned char>(declaration[1])]) return nullptr;
    for (const Declaration& d : declarations) {
        if (!HasKeyword(declaration, *d.keyword)) continue;
        // Parameters and local variables outside a subroutine have no table to go to: those lines still stop.
        const bool needsSubroutine = d.handler == &IdePageRenderer::RenderParameterLine ||
                                     d.handler == &IdePageRenderer::RenderLocalVariableLine;
        return needsSubroutine && !tables.subroutineOpen ? nullptr : d.handler;
    }
    return nullptr;
}

void IdePageRenderer::TakeDeclarationAtStop(LineHandler handler, std::string_view declaration) {
    // The handlers read the current line: from here on it is the declaration without its indentation.
    lines[lineIndex - 1] = declaration;
    (this->*handler)();
}

void IdePageRenderer::NoteStop(std::string_view code, std::string_view line) {
    const auto lineStart = static_cast<std::ptrdiff_t>(line.data() - code.data());
    stopLineNumber = 1 + static_cast<std::size_t>(std::count(code.begin(), code.begin() + lineStart, '\n'));
    const std::string_view shown = CutAtBoundary(line, StopLineShown);
    stopLineText.assign(shown);
    if (shown.size() < line.size()) stopLineText += Texts().cutMark;
    stopLeavesTableOpen_ = LeavesTableOpen(mainHtml, writtenEndsInOpenTable_);
}

void IdePageRenderer::AppendStopLine(std::string& out) const {
    const RenderTexts& texts = Texts();
    out += texts.stopLineStart;
    out += std::to_string(stopLineNumber);
    out += texts.stopLineMiddle;
    AppendEscapedHtml(out, stopLineText);
    out += texts.stopLineEnd;
}

bool IdePageRenderer::TakeLeadingComment() {
    const std::string_view trimmed = TrimBlanksLeft(CurrentLine());
    if (!StartsWith(trimmed, "'") && !StartsWith(trimmed, ".'")) return false;
    // Only before the first declaration: a comment after one still stops the page where it stands.
    const OpenTables& t = tables;
    if (t.programSetOpen || t.programSetVariableHeader || t.subroutineOpen || t.dataTypeOpen || t.memberSeen ||
        t.constantTableOpen || t.dllCommandOpen || t.globalTableOpen) {
        return false;
    }
    if (!tables.commentTableOpen) {
        mainHtml += Texts().statementTable;
        tables.commentTableOpen = true;
    }
    return true;
}

void IdePageRenderer::EndLeadingComments() {
    if (!tables.commentTableOpen) return;
    mainHtml += "</table><br />";
    tables.commentTableOpen = false;
}

void IdePageRenderer::CloseOpenTables() {
    // An open subroutine or local variable table gets no closing tag here.
    if (tables.commentTableOpen) mainHtml += TableEnd;  // then no other table stands in mainHtml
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
    const std::string_view textBlockEnd = "</textarea></p></td></tr></table>";
    page.reserve(page.size() + mainHtml.size() + dataTypesHtml.size() + dllHtml.size() + constantsHtml.size() +
                 libraryListHtml.size() + Texts().printTextBlockStart.size() + Texts().stopLineStart.size() +
                 Texts().stopLineMiddle.size() + 2 * stopLineText.size() + plainText.size() + textBlockEnd.size() +
                 4 * 8 + 64 + 5 * TableEnd.size());
    EmitPageRest([&](std::string_view text) { page += text; }, [&] { page += plainText; });
}

template <typename Emit, typename EmitPlain>
void IdePageRenderer::EmitPageRest(Emit&& emit, EmitPlain&& emitPlainText) {
    const std::string_view lineBreak = "<br />";
    const bool printed = plainTextForm == PlainTextForm::Printed;
    const std::string_view textBlockEnd = printed ? "</pre></td></tr></table>" : "</textarea></p></td></tr></table>";
    for (std::string* section : {&dataTypesHtml, &dllHtml, &constantsHtml}) {
        if (!section->empty() && !section->ends_with(TableEnd)) *section += TableEnd;
    }
    emit(std::string_view(mainHtml));
    // A stop inside a table: the line breaks and tables that follow would stand inside it, and the browser
    // lifts them above it, to the top of the page.
    if (fatal && stopLeavesTableOpen_) emit(TableEnd);
    // Each later section starts with a line break, except the first one when there are no code tables.
    bool first = mainHtml.empty() && !mainHtmlWritten_;
    auto appendAfterBreak = [&](std::string_view section) {
        if (!first) emit(lineBreak);
        emit(section);
        first = false;
    };
    for (const std::string* section : {&dataTypesHtml, &dllHtml, &constantsHtml}) {
        if (!section->empty()) appendAfterBreak(*section);
    }
    if (!libraryListHtml.empty()) appendAfterBreak(libraryListHtml);
    if (fatal) {
        // Says where and why the page ends before the code does; the text pane shows it all.
        std::string stopLine;
        AppendStopLine(stopLine);
        appendAfterBreak(std::string_view(stopLine).substr(lineBreak.size()));
    } else {
        // The block's own text starts with the line break.
        const std::string& blockStart = printed ? Texts().printTextBlockStart : Texts().plainTextBlockStart;
        appendAfterBreak(std::string_view(blockStart).substr(lineBreak.size()));
        emitPlainText();
        emit(textBlockEnd);
    }
}

}  // namespace quelmora
