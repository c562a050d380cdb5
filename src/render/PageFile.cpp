#include "PageFile.h"

#include "IdePageRenderer.h"

namespace quelmora {

std::string PageFileContent(IdePageRenderer& renderer, std::string_view code) {
    renderer.Convert(code);
    const std::string fragment = renderer.BuildPage();
    // td nowrap keeps long code lines on one row: the page widens instead.
    constexpr std::string_view head = "<body style='border:0px none #CCCCCC;'><style>td{white-space:nowrap;}</style>";
    constexpr std::string_view foot = "</body>";
    std::string page;
    page.reserve(head.size() + fragment.size() + foot.size());
    page += head;
    page += fragment;
    page += foot;
    return page;
}

}  // namespace quelmora
