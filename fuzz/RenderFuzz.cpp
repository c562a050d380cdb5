// libFuzzer target: any byte string converts, the page it gives holds no tag or entity that the renderer did not
// write itself, and it ends with the stop line exactly when the conversion stopped. Built and run by
// scripts/test.d/fuzz.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "render/RenderTexts.h"

namespace {

// Every tag the renderer writes, whole.
constexpr std::string_view KnownTags[] = {
    "<body style='border:0px none #CCCCCC;'>",
    "</body>",
    "<style>",
    "</style>",
    "<table border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>",
    "<table width=300 border=0 cellpadding=4 cellspacing=1 bgcolor=#999999 style='font-size: 9pt;color: #000000;'>",
    // "font-family: 宋体;" in GBK
    "<table border=0 cellpadding=0 cellspacing=0 bgcolor=#FFFFFF style='font-size: 9pt;color: #000000;font-family: "
    "\xCB\xCE\xCC\xE5;'>",
    "<table border=0>",
    "</table>",
    "<tr style='background-color:#F0F0F0;'>",
    "<tr style='background-color:#E6EDE4;'>",
    "<tr style='background-color:#D9E3F0;'>",
    "<tr style='background-color:#E6EDE4;color: green;'>",
    "<tr bgcolor=#FFFFFF>",
    "<tr  bgcolor=#FFFFFF>",
    "<tr>",
    "</tr>",
    "<td>",
    "<td colspan=2>",
    "<td colspan=3>",
    "<td colspan=5>",
    // the stop line's own row: "font-family: 宋体;" in GBK
    "<td colspan=2 style='white-space:pre;font-family: \xCB\xCE\xCC\xE5;'>",
    "<td height=3>",
    "<td height=5>",
    "<td height=22>",
    "<td bgcolor=#E6EDE4 colspan=2>",
    "</td>",
    "<font color=#000080>",
    "<font color=#0000FF>",
    "<font color=#008000>",
    "<font color=#008080>",
    "<font color=maroon>",
    "<font color=red>",
    "<font face=Webdings color=red>",
    "</font>",
    "<b>",
    "</b>",
    "<center>",
    "</center>",
    "<br />",
    "<p>",
    "</p>",
    "<textarea style='width: 500px; height: 200px' rows=3 cols=23>",
    "</textarea>",
};

constexpr std::string_view KnownEntities[] = {"&amp;", "&lt;", "&gt;", "&nbsp;", "&ldquo;", "&rdquo;"};

template <std::size_t N>
std::size_t MatchAt(std::string_view page, std::size_t at, const std::string_view (&known)[N]) {
    for (std::string_view k : known) {
        if (page.substr(at, k.size()) == k) return k.size();
    }
    return 0;
}

[[noreturn]] void Fail(const char* what, std::string_view page, std::size_t at) {
    const std::string_view around = page.substr(at >= 40 ? at - 40 : 0, 120);
    std::fprintf(stderr, "render fuzz: %s at byte %zu: ...%.*s...\n", what, at, static_cast<int>(around.size()),
                 around.data());
    std::abort();
}

void CheckMarkup(std::string_view page) {
    for (std::size_t at = 0; at < page.size(); ++at) {
        const char c = page[at];
        if (c == '<') {
            const std::size_t length = MatchAt(page, at, KnownTags);
            if (length == 0) Fail("a '<' that is not the renderer's tag", page, at);
            at += length - 1;
        } else if (c == '&') {
            if (MatchAt(page, at, KnownEntities) == 0) Fail("an '&' that is not the renderer's entity", page, at);
        } else if (c == '>') {
            Fail("a '>' outside a tag", page, at);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static quelmora::IdePageRenderer renderer;  // shared, so state left by earlier inputs would show
    const std::string_view code(reinterpret_cast<const char*>(data), size);
    const std::string page = quelmora::PageFileContent(renderer, code);
    CheckMarkup(page);
    if (renderer.BuildPage() + "</body>" != std::string_view(page).substr(page.find("</style>") + 8)) {
        Fail("a second BuildPage differs", page, 0);
    }
    if (quelmora::PageFileContent(renderer, code) != page) Fail("converting again differs", page, 0);
    // A page that stops says so in its last line, and only such a page.
    const std::string stopEnd = quelmora::Texts().stopLineEnd + "</body>";
    if (renderer.fatal != page.ends_with(stopEnd)) Fail("the stop line and the stop disagree", page, 0);
    // Written in pieces while it is made (as quelmora-cli render writes it), the page is the same.
    std::string written;
    quelmora::WritePageFileContent(renderer, code, [&](std::string_view piece) {
        written += piece;
        return true;
    });
    if (written != page) Fail("the page written in pieces differs", page, 0);
    return 0;
}
