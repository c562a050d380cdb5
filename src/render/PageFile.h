#pragma once
// The page file that the page pane shows, and its content. The desktop program and `quelmora-cli render` both
// build the bytes here, so the two always agree.
#include <functional>
#include <string>
#include <string_view>

namespace quelmora {

class IdePageRenderer;

// Name of the page file inside the run directory.
inline constexpr const char* PageFileName = "$ide.Html";

// The whole page file content (GBK, no character-set declaration) for a GBK code text: the renderer's fragment
// inside the body wrapper. Runs Convert and BuildPage on the given renderer.
std::string PageFileContent(IdePageRenderer& renderer, std::string_view code);

// The same bytes, handed to write in pieces while they are made (IdePageRenderer::WritePage), for pages too
// large to hold. False when write refused a piece.
bool WritePageFileContent(IdePageRenderer& renderer, std::string_view code,
                          const std::function<bool(std::string_view)>& write);

// The page as a file of its own, to keep or to hand on: one HTML document in UTF-8 that says so in a meta
// charset, with the page's styles inline and nothing to load from anywhere else. pageFileContent is what
// PageFileContent made of the code; title (GBK) is the document's title, escaped. A byte that is not GBK shows
// as U+FFFD. The head and foot are the document around the page file content, for writing it in pieces.
std::string StandalonePage(std::string_view pageFileContent, std::string_view title);
std::string StandalonePageHead(std::string_view title);
std::string_view StandalonePageFoot();

// The standalone page of a code text made for printing: the whole code in the text block, not a box that
// scrolls, and long lines wrapped at the paper's edge instead of cut there. Converts on the given renderer.
std::string PrintablePage(IdePageRenderer& renderer, std::string_view code, std::string_view title);

}  // namespace quelmora
