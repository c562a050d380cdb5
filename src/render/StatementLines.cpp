// Statement, comment, flow-control and blank lines: the rows of a subroutine's statement table.
//
// The marks of a line (text literals in teal, flow keywords in blue) are kept as positions in the escaped line
// and turned into font tags in the one pass that also turns blanks into "&nbsp;". No marker text is ever put
// into the line, so a line that happens to hold marker-like text shows it as written.
#include <algorithm>

#include "IdePageRenderer.h"
#include "LineFields.h"
#include "RenderTexts.h"
#include "text/GbkText.h"

namespace quelmora {

namespace {

constexpr std::string_view FontEndTag = "</font>";
constexpr std::string_view LiteralTag = "<font color=#008080>";
constexpr std::string_view KeywordTag = "<font color=#0000FF>";
constexpr std::string_view RemarkTag = "<font color=#008000>";

}  // namespace

void IdePageRenderer::RenderStatementLine() {
    if (!tables.statementTableOpen) {
        if (!tables.subroutineOpen) {
            // Comments at the top of a snippet, before its first declaration, have a table of their own.
            if (!TakeLeadingComment()) {
                fatal = true;
                return;
            }
        } else {
            // Ends whichever table of the subroutine is open last, the local variable table among them, so that
            // flag goes too: a blank line later on must not close the statement table.
            mainHtml += "</table>";
            mainHtml += Texts().statementTable;
            tables.statementTableOpen = true;
            tables.localTableOpen = false;
        }
    }

    std::string_view line = CurrentLine();
    if (NeedsHtmlEscape(line)) {
        escapedLine.clear();
        AppendEscapedHtml(escapedLine, line);
        line = escapedLine;
    }
    marks.clear();
    MarkTextLiterals(line);

    std::string& out = mainHtml;
    std::size_t nextMark = 0;
    const std::string_view trimmed = TrimBlanksLeft(line);
    if (StartsWith(trimmed, "'") || StartsWith(trimmed, ".'")) {
        out += "<tr><td height=22>";
        out += RemarkTag;
        AppendMarkedText(line, 0, line.size(), nextMark);
        out += "</font></td></tr>";
        return;
    }
    if (StartsWith(trimmed, ".")) {
        if (!MarkFlowKeywords(line)) {
            fatal = true;  // a declaration of a kind this page does not show
            return;
        }
        std::sort(marks.begin(), marks.end(), [](const LineMark& a, const LineMark& b) {
            return a.position != b.position ? a.position < b.position : a.kind < b.kind;
        });
    }

    // The last apostrophe starts the trailing remark, even one inside a literal.
    const std::size_t apostrophe = LastPositionOf(line, '\'');
    out += "<tr><td height=22>";
    if (apostrophe == std::string_view::npos) {
        AppendMarkedText(line, 0, line.size(), nextMark);
        out += "</td></tr>";
        return;
    }
    AppendMarkedText(line, 0, apostrophe + 1, nextMark);
    out += RemarkTag;
    AppendMarkedText(line, apostrophe + 1, line.size(), nextMark);
    out += "</font></td></tr>";
}

bool IdePageRenderer::FirstTimeInLine(std::string_view literal) {
    // Lines hold a handful of literals; only a freak line needs the hash set.
    constexpr std::size_t FewLiterals = 16;
    if (literalsSeen.size() < FewLiterals) {
        for (std::string_view seen : literalsSeen) {
            if (seen == literal) return false;
        }
        literalsSeen.push_back(literal);
        if (literalsSeen.size() == FewLiterals) {
            manyLiteralsSeen.clear();
            manyLiteralsSeen.insert(literalsSeen.begin(), literalsSeen.end());
        }
        return true;
    }
    literalsSeen.push_back(literal);  // only counts from here on
    return manyLiteralsSeen.insert(literal).second;
}

void IdePageRenderer::MarkTextLiterals(std::string_view line) {
    literalsSeen.clear();
    const std::string& open = Texts().openingQuote;
    const std::string& close = Texts().closingQuote;
    std::size_t resume = 0;
    while (true) {
        const std::size_t start = FindFromBoundary(line, open, resume);
        if (start == std::string_view::npos) break;
        const std::size_t closeAt = FindFromBoundary(line, close, start + open.size());
        if (closeAt == std::string_view::npos) break;  // an unmatched quote leaves the rest unmarked
        const std::size_t end = closeAt + close.size();
        // A literal met again in the same line is wrapped twice; the page looks the same.
        const int wraps = FirstTimeInLine(line.substr(start, end - start)) ? 1 : 2;
        for (int w = 0; w < wraps; ++w) marks.push_back({start, LineMark::LiteralStart});
        for (int w = 0; w < wraps; ++w) marks.push_back({end, LineMark::FontEnd});
        resume = end;
    }
}

std::size_t IdePageRenderer::FindFlowKeyword(std::string_view line, std::size_t from, std::size_t& length) const {
    // Every keyword starts with the line's only kind of dot and none is the start of another, so trying them all
    // at each dot that stands on a character boundary finds every occurrence that a search per keyword would.
    for (std::size_t dot = FindFromBoundary(line, ".", from); dot != std::string_view::npos;
         dot = FindFromBoundary(line, ".", dot + 1)) {
        const std::string_view rest = line.substr(dot);
        for (const std::string& keyword : FlowKeywords) {
            // Most keywords already differ in the byte after the dot.
            if (rest.size() < keyword.size() || rest[1] != keyword[1] || !StartsWith(rest, keyword)) continue;
            length = keyword.size();
            return dot;
        }
    }
    return std::string_view::npos;
}

bool IdePageRenderer::MarkFlowKeywords(std::string_view line) {
    bool found = false;
    std::size_t length = 0;
    for (std::size_t at = FindFlowKeyword(line, 0, length); at != std::string_view::npos;
         at = FindFlowKeyword(line, at + length, length)) {
        found = true;
        marks.push_back({at, LineMark::KeywordStart});
        marks.push_back({at + length, LineMark::FontEnd});
    }
    return found;
}

bool IdePageRenderer::StatementLineStops(std::string_view line) {
    // The same tests RenderStatementLine makes, without adding anything to the page.
    if (!tables.statementTableOpen && !tables.subroutineOpen) return true;
    if (NeedsHtmlEscape(line)) {
        escapedLine.clear();
        AppendEscapedHtml(escapedLine, line);
        line = escapedLine;
    }
    const std::string_view trimmed = TrimBlanksLeft(line);
    if (!StartsWith(trimmed, ".") || StartsWith(trimmed, ".'")) return false;
    std::size_t length = 0;
    return FindFlowKeyword(line, 0, length) == std::string_view::npos;
}

void IdePageRenderer::AppendMarkedText(std::string_view line, std::size_t from, std::size_t to, std::size_t& nextMark) {
    std::string& out = mainHtml;
    constexpr std::size_t NoMark = std::string_view::npos;
    auto markPosition = [&] { return nextMark < marks.size() ? marks[nextMark].position : NoMark; };
    std::size_t markAt = markPosition();
    std::size_t run = from;  // start of the bytes not yet copied
    std::size_t i = from;
    while (i < to) {
        if (markAt <= i) {
            out.append(line.data() + run, i - run);
            run = i;
            switch (marks[nextMark].kind) {
                case LineMark::FontEnd:
                    out += FontEndTag;
                    break;
                case LineMark::LiteralStart:
                    out += LiteralTag;
                    break;
                case LineMark::KeywordStart:
                    out += KeywordTag;
                    run = ++i;  // the keyword is shown without its dot
                    break;
            }
            ++nextMark;
            markAt = markPosition();
            continue;
        }
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        if (byte >= 0x80) {
            i += CharWidthAt(line, i);
        } else if (byte == ' ') {
            out.append(line.data() + run, i - run);
            out += "&nbsp;";
            run = ++i;
        } else {
            ++i;
        }
    }
    out.append(line.data() + run, to - run);
    // Marks right at the end of the line close what is still open; marks at the end of an earlier part belong to
    // the part after it.
    if (to == line.size()) {
        for (; nextMark < marks.size(); ++nextMark) {
            out += marks[nextMark].kind == LineMark::FontEnd        ? FontEndTag
                   : marks[nextMark].kind == LineMark::LiteralStart ? LiteralTag
                                                                    : KeywordTag;
        }
    }
}

void IdePageRenderer::RenderBlankLine() {
    if (tables.statementTableOpen || tables.commentTableOpen) mainHtml += "<tr><td height=22>&nbsp;</td></tr>";
    if (tables.localTableOpen) {
        mainHtml += "</table><table border=0><tr><td height=5></td></tr></table>";
        tables.localTableOpen = false;
    }
}

}  // namespace quelmora
