#pragma once
// The page pane's file side: every change of the text pane renders the whole text into the page file, and the
// view is told to show it. Rendering and writing a big node takes long, so it happens on a thread of its own:
// the user-interface thread only hands the text over, and hears back once the file is written.
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace quelmora {

class PageView {
public:
    virtual ~PageView() = default;
    // Another node's text was put into the text pane, and its page is on its way: from now on the view must not
    // show the page it showed so far, and may show this text (GBK) until the new page is in.
    virtual void PageComing(const std::string& code) { (void)code; }
    // The page file has new content: the page of the latest text handed over. The view may load it later (while
    // it is hidden, for instance).
    virtual void PageFileChanged(const std::string& path) = 0;
};

class PagePane {
public:
    // pageContent turns the text pane's text into the page file's bytes. It runs on the page thread, one call at
    // a time, and nowhere else.
    using PageContent = std::function<std::string(std::string_view code)>;

    PagePane(std::string pageFilePath, PageContent pageContent, PageView& view);
    ~PagePane();
    PagePane(const PagePane&) = delete;
    PagePane& operator=(const PagePane&) = delete;

    const std::string& PageFilePath() const { return pageFilePath_; }

    // Renders code into the page file on the page thread; the view is told on the thread that made this object,
    // by its event loop, once the file holds it. A text handed over while an earlier one is still rendered
    // replaces any that waits, so a burst of changes renders the first and the last. A file that cannot be
    // written keeps its old content; the view is told all the same.
    void ShowPage(std::string code);
    // The same for the text of a node just selected: the view hears at once that its page is outdated. A page
    // file of an earlier text that is written meanwhile never reaches the view.
    void ShowNewPage(std::string code);
    // Blocks until every text handed over so far is in the page file (or failed to be written).
    void WaitUntilWritten();
    // Shutdown: nothing more is rendered, and the page file goes.
    void DeletePageFile();

private:
    void RenderPages();
    // On the owner's thread: tells the view of the page of the written-th text, unless a newer one came since.
    void TellView(std::uint64_t written);
    void Stop();

    std::string pageFilePath_;
    PageContent pageContent_;
    PageView& view_;
    QObject receiver_;  // on the owner's thread: the page thread's news arrives through it

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::string> waiting_;  // the latest text not yet taken up
    std::uint64_t handedOver_ = 0;        // texts handed over so far
    std::uint64_t written_ = 0;           // of those, how many are done with
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quelmora
