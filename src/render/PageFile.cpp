#include "PageFile.h"

#include "IdePageRenderer.h"
#include "LineFields.h"
#include "text/GbkCodec.h"

namespace quelmora {

namespace {

// td nowrap keeps long code lines on one row: the page widens instead.
constexpr std::string_view head = "<body style='border:0px none #CCCCCC;'><style>td{white-space:nowrap;}</style>";
constexpr std::string_view foot = "</body>";

}  // namespace

bool WritePageFileContent(IdePageRenderer& renderer, std::string_view code,
                          const std::function<bool(std::string_view)>& write) {
    return write(head) && renderer.WritePage(code, write) && write(foot);
}

std::string PageFileContent(IdePageRenderer& renderer, std::string_view code) {
    renderer.Convert(code);
    std::string page(head);
    renderer.AppendPage(page);
    page += foot;
    return page;
}

std::string StandalonePageHead(std::string_view title) {
    // No doctype: the browser then lays the page out as it does the page file, so the two look the same.
    std::string page = "<html><head><meta charset=\"utf-8\"><title>";
    page += GbkToUtf8ForOutput(EscapeHtml(title));
    page += "</title></head>\n";
    return page;
}

std::string_view StandalonePageFoot() {
    return "\n</html>\n";
}

std::string PrintablePage(IdePageRenderer& renderer, std::string_view code, std::string_view title) {
    const PlainTextForm form = renderer.plainTextForm;
    renderer.plainTextForm = PlainTextForm::Printed;
    const std::string content = PageFileContent(renderer, code);
    renderer.plainTextForm = form;
    std::string page = StandalonePageHead(title);
    // Outweighs the page's own nowrap rule; blanks in code rows are &nbsp;, so lines break anywhere.
    page.insert(page.rfind("</head>"),
                "<style>@media print{td{white-space:normal !important;word-break:break-all;}}</style>");
    page += GbkToUtf8ForOutput(content);
    page += StandalonePageFoot();
    return page;
}

std::string StandalonePage(std::string_view pageFileContent, std::string_view title) {
    std::string page = StandalonePageHead(title);
    page += GbkToUtf8ForOutput(pageFileContent);
    page += StandalonePageFoot();
    return page;
}

}  // namespace quelmora
