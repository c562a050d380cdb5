#pragma once
// The page pane's file side: every change of the text pane renders the whole text into the page file, and the
// view is told to show it.
#include <functional>
#include <string>
#include <string_view>

namespace quelmora {

class PageView {
public:
    virtual ~PageView() = default;
    // The page file has new content. The view may load it later (while it is hidden, for instance).
    virtual void PageFileChanged(const std::string& path) = 0;
};

class PagePane {
public:
    // pageContent turns the text pane's text into the page file's bytes.
    using PageContent = std::function<std::string(std::string_view code)>;

    PagePane(std::string pageFilePath, PageContent pageContent, PageView& view);

    const std::string& PageFilePath() const { return pageFilePath_; }

    // Renders code, replaces the page file with it and tells the view. A file that cannot be written keeps its
    // old content; the view is told all the same.
    void ShowPage(std::string_view code);
    // Shutdown: the page file goes.
    void DeletePageFile();

private:
    std::string pageFilePath_;
    PageContent pageContent_;
    PageView& view_;
};

}  // namespace quelmora
