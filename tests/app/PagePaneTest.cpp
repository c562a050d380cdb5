#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/PagePane.h"
#include "support/TestFiles.h"

using namespace quelmora;

namespace {

class RecordingView : public PageView {
public:
    std::vector<std::string> changes;
    void PageFileChanged(const std::string& path) override { changes.push_back(path); }
};

// The view hears of a written page through the event loop of the thread that made the pane.
QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

bool ProcessEventsUntil(const std::function<bool()>& done) {
    Application();
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Renders as "<code>" and notes every text it was given and on which thread.
class RecordingContent {
public:
    std::mutex mutex;
    std::vector<std::string> rendered;
    std::vector<std::thread::id> threads;
    std::function<void()> whileRendering;

    PagePane::PageContent Content() {
        return [this](std::string_view code) {
            if (whileRendering) whileRendering();
            std::lock_guard lock(mutex);
            rendered.emplace_back(code);
            threads.push_back(std::this_thread::get_id());
            return "<" + std::string(code) + ">" + std::string("\x80\x00!", 3);
        };
    }
};

}  // namespace

TEST(PagePaneTest, EveryChangeReplacesThePageFileWithTheRenderedBytes) {
    Application();
    quelmora::testing::TempDir dir;
    RecordingView view;
    RecordingContent content;
    const std::string path = dir.File("$ide.Html");
    PagePane pane(path, content.Content(), view);

    pane.ShowPage("long first text");
    pane.WaitUntilWritten();
    pane.ShowPage("a\r\nb");
    pane.WaitUntilWritten();
    EXPECT_EQ(quelmora::testing::ReadFileBytes(path), std::string("<a\r\nb>\x80\x00!", 9));
    // The first page was outdated before its notice arrived: the view hears only of the second.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view.changes.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.changes, (std::vector<std::string>{path}));
    // Rendering holds up nobody: it never runs on the thread that hands the text over.
    for (std::thread::id thread : content.threads) EXPECT_NE(thread, std::this_thread::get_id());

    pane.DeletePageFile();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);  // no temporary left over
}

TEST(PagePaneTest, AFileThatCannotBeWrittenStillTellsTheView) {
    Application();
    quelmora::testing::TempDir dir;
    RecordingView view;
    PagePane pane(
        dir.File("missing/$ide.Html"), [](std::string_view) { return std::string("x"); }, view);
    pane.ShowPage("code");
    EXPECT_TRUE(ProcessEventsUntil([&] { return view.changes.size() == 1; }));
}

// Texts that come while a page is rendered wait, and a newer one replaces the one waiting: a burst of keystrokes
// renders the first and the last text, and the view hears once, of the file with the last.
TEST(PagePaneTest, ABurstOfChangesRendersTheFirstAndTheLast) {
    Application();
    quelmora::testing::TempDir dir;
    RecordingView view;
    RecordingContent content;
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    bool first = true;
    content.whileRendering = [&] {
        if (!std::exchange(first, false)) return;
        started.set_value();
        released.wait();
    };
    const std::string path = dir.File("$ide.Html");
    PagePane pane(path, content.Content(), view);
    pane.ShowPage("1");
    started.get_future().wait();
    for (const char* text : {"12", "123", "1234"}) pane.ShowPage(text);
    release.set_value();
    pane.WaitUntilWritten();
    EXPECT_EQ(content.rendered, (std::vector<std::string>{"1", "1234"}));
    EXPECT_EQ(quelmora::testing::ReadFileBytes(path), std::string("<1234>\x80\x00!", 9));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view.changes.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.changes.size(), 1u);
}

// Moving from node to node: the view hears of each new text at once, and whenever it hears that the page file
// changed, the file holds the page of the last text it heard of. The page of an earlier selection must not reach
// it once a later one was made, whether its notice was still on its way or its rendering still under way.
TEST(PagePaneTest, TheViewIsNeverToldOfThePageOfAnEarlierSelection) {
    Application();
    enum class EarlierPage { NoticeOnItsWay, StillRendering };
    for (const EarlierPage earlier : {EarlierPage::NoticeOnItsWay, EarlierPage::StillRendering}) {
        SCOPED_TRACE(earlier == EarlierPage::NoticeOnItsWay ? "notice on its way" : "still rendering");
        quelmora::testing::TempDir dir;
        const std::string path = dir.File("$ide.Html");
        struct CheckingView : PageView {
            std::string path;
            std::string lastComing;
            std::vector<std::string> seen;  // "coming X" and "file X", in order
            void PageComing(const std::string& code) override {
                lastComing = code;
                seen.push_back("coming " + code);
            }
            void PageFileChanged(const std::string&) override {
                const std::string page = quelmora::testing::ReadFileBytes(path);
                seen.push_back("file " + page);
                EXPECT_EQ(page, "<" + lastComing + ">");
            }
        } view;
        view.path = path;
        std::promise<void> startedB, releaseB;
        std::shared_future<void> releasedB = releaseB.get_future().share();
        std::promise<void> startedA, releaseA;
        std::shared_future<void> releasedA = releaseA.get_future().share();
        PagePane pane(
            path,
            [&](std::string_view code) {
                if (code == "A" && earlier == EarlierPage::StillRendering) {
                    startedA.set_value();
                    releasedA.wait();
                }
                if (code == "B") {
                    startedB.set_value();
                    releasedB.wait();
                }
                return "<" + std::string(code) + ">";
            },
            view);

        pane.ShowNewPage("A");
        if (earlier == EarlierPage::NoticeOnItsWay) {
            pane.WaitUntilWritten();  // A's page is in the file; its notice waits in the event queue
        } else {
            startedA.get_future().wait();
        }
        pane.ShowNewPage("B");
        if (earlier == EarlierPage::StillRendering) releaseA.set_value();
        startedB.get_future().wait();
        // B is being rendered; the file still holds A's page. Nothing may tell the view to load it now.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(view.seen, (std::vector<std::string>{"coming A", "coming B"}));
        releaseB.set_value();
        ASSERT_TRUE(ProcessEventsUntil([&] { return view.seen.size() == 3; }));
        EXPECT_EQ(view.seen.back(), "file <B>");
    }
}

// Shutdown deletes the page file while a page may still be rendered: the file must not come back afterwards, nor
// through a later change.
TEST(PagePaneTest, ThePageFileStaysDeleted) {
    Application();
    quelmora::testing::TempDir dir;
    RecordingView view;
    RecordingContent content;
    std::promise<void> started;
    content.whileRendering = [&] {
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    const std::string path = dir.File("$ide.Html");
    PagePane pane(path, content.Content(), view);
    pane.ShowPage("being rendered");
    started.get_future().wait();
    pane.ShowPage("waiting");
    pane.DeletePageFile();
    EXPECT_FALSE(std::filesystem::exists(path));
    pane.ShowPage("after shutdown");
    pane.WaitUntilWritten();
    QCoreApplication::processEvents();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(view.changes.empty());
}
