#include "PageFile.h"

#include "IdePageRenderer.h"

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

}  // namespace quelmora
