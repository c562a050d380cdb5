#pragma once
// Turns Easy Language code text, as the IDE copies it, into the HTML fragment of the page pane: bordered
// declaration tables, coloured statement rows, the support-library list and a plain-text block for copying the
// code back. Every text is GBK; every text from the code is HTML-escaped where it enters the page.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quelmora {

// Which tables are open while a text is converted; all false between conversions.
struct OpenTables {
    bool programSetOpen = false;
    bool programSetVariableHeader = false;
    bool subroutineOpen = false;
    bool parameterHeader = false;
    bool localTableOpen = false;
    bool statementTableOpen = false;
    bool dataTypeOpen = false;
    bool memberSeen = false;
    bool constantTableOpen = false;
    bool dllCommandOpen = false;
    bool globalTableOpen = false;   // a global variable table is the last table started in mainHtml
    bool commentTableOpen = false;  // comment lines that come before any declaration are shown in a table
};

// How the plain-text block holds the code: a text area to copy from on screen, or the whole text, wrapped, for
// a page that is printed.
enum class PlainTextForm { TextArea, Printed };

class IdePageRenderer {
public:
    IdePageRenderer();

    // Converts one code text; the results stay in the fields below until the next conversion.
    void Convert(std::string_view code);

    // The HTML fragment of the last conversion. Closes the section tables left open by a fatal stop, so a second
    // call gives the same text. The text lives in the renderer until the next call: reusing one buffer spares
    // mapping fresh memory for every page, which costs more than the rendering for pages of many megabytes.
    const std::string& BuildPage();
    // The same fragment, appended to `page`: saves a copy of a large page for a caller that wraps it.
    void AppendPage(std::string& page);

    // Receives a page in pieces, in order; returns false when it could not take one (the rest is then dropped).
    using PageWriter = std::function<bool(std::string_view)>;
    // Converts the code and writes the fragment BuildPage would give, piece by piece while it is made, so the
    // page is never held whole: the memory needed stays near the size of the code. Every piece ends on a
    // character boundary of the page. False when the writer refused a piece. The fields above then hold only
    // what was not yet written (plainText stays empty).
    bool WritePage(std::string_view code, const PageWriter& write);

    // Fixed until changed: the form of the plain-text block in the pages built from here on.
    PlainTextForm plainTextForm = PlainTextForm::TextArea;

    // Results of the last conversion.
    std::string plainText;
    std::string mainHtml;
    std::string dataTypesHtml;
    std::string dllHtml;
    std::string constantsHtml;
    std::string libraryRowsHtml;
    std::string libraryListHtml;
    bool fatal = false;
    // Where a fatal stop came: the number of the line as the text pane counts lines (one more than the line feeds
    // before it), and the line itself, cut at StopLineShown bytes. 0 and empty without a stop.
    std::size_t stopLineNumber = 0;
    std::string stopLineText;
    static constexpr std::size_t StopLineShown = 300;

    // Fixed at creation.
    std::vector<std::string> FlowKeywords;
    std::vector<std::string> SupportLibraryNames;

private:
    // One change to a statement line's text, placed before the byte at `position` of the escaped line.
    struct LineMark {
        enum Kind : std::uint8_t { FontEnd, LiteralStart, KeywordStart };
        std::size_t position;
        Kind kind;
    };

    std::string_view CurrentLine() const { return lines[lineIndex - 1]; }
    // The fields of a declaration's rest of line; valid until the next call.
    const std::vector<std::string_view>& Fields(std::string_view rest);
    void BuildPlainText(std::string_view code);
    void DispatchLine();
    bool StatementLineStops(std::string_view line);
    // The handler of the declaration a line holds once its indentation is dropped (that rest in `declaration`),
    // for a line that would stop the page otherwise; null when there is none or it has no place here.
    using LineHandler = void (IdePageRenderer::*)();
    LineHandler DeclarationAtStop(std::string_view line, std::string_view& declaration) const;
    void TakeDeclarationAtStop(LineHandler handler, std::string_view declaration);
    void CloseOpenTables();
    // Comment lines before any declaration: true when the current line is one (its table is then open).
    bool TakeLeadingComment();
    // Ends the table of leading comments before the first table of mainHtml.
    void EndLeadingComments();
    // Keeps where the conversion stopped, and closes the table left open in mainHtml so the stop line follows it.
    void NoteStop(std::string_view code, std::string_view line);
    void AppendStopLine(std::string& out) const;
    void BuildLibraryList();
    // mainHtml so far to the writer of WritePage, when there is one and enough has gathered.
    void WriteMainHtml(std::size_t atLeast);
    // The plain-text block's text for the code, handed to emit in pieces that end at line ends.
    template <typename Emit>
    void EmitPlainText(std::string_view code, std::string& buffer, std::size_t pieceBytes, Emit&& emit);
    // The fragment after the part of mainHtml already written, plain text from emitPlainText.
    template <typename Emit, typename EmitPlain>
    void EmitPageRest(Emit&& emit, EmitPlain&& emitPlainText);

    void RenderProgramSetLine();
    void RenderProgramSetVariableLine();
    void RenderSubroutineLine();
    void RenderParameterLine();
    void RenderLocalVariableLine();
    void RenderGlobalVariableLine();
    void SkipVersionLine() {}
    void RenderDataTypeLine();
    void RenderMemberLine();
    void RenderConstantLine();
    void RenderDllCommandLine();
    void RenderDllParameterLine();
    void RenderStatementLine();
    void RenderBlankLine();
    void RenderSupportLibraryLine();

    void MarkTextLiterals(std::string_view line);
    bool FirstTimeInLine(std::string_view literal);
    bool MarkFlowKeywords(std::string_view line);
    // Position of the first flow keyword at or after `from` in the line, its length in `length`; npos for none.
    std::size_t FindFlowKeyword(std::string_view line, std::size_t from, std::size_t& length) const;
    void AppendMarkedText(std::string_view line, std::size_t from, std::size_t to, std::size_t& nextMark);

    std::string page_;                    // what BuildPage returns
    const PageWriter* writer_ = nullptr;  // while WritePage converts
    bool mainHtmlWritten_ = false;        // part of mainHtml has gone to the writer
    bool writeFailed_ = false;
    bool writtenEndsInOpenTable_ = false;  // what of mainHtml was written so far leaves a table open
    bool stopLeavesTableOpen_ = false;     // a fatal stop came while a table of mainHtml was open
    std::vector<std::string_view> lines;   // views into the text being converted; empty between conversions
    std::size_t lineIndex = 0;             // 1-based
    OpenTables tables;

    std::vector<std::pair<std::string, std::string>> libraryDisplayNames;  // SupportLibraryNames split at "="

    // Working space of the handlers, kept between lines to save allocations.
    std::vector<std::string_view> fields;
    std::string escapedLine;
    std::vector<LineMark> marks;
    std::vector<std::string_view> literalsSeen;  // the literals of the current line so far
    std::unordered_set<std::string_view> manyLiteralsSeen;
};

}  // namespace quelmora
