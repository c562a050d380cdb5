#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

}  // namespace

TEST(PagePaneTest, EveryChangeReplacesThePageFileWithTheRenderedBytes) {
    quelmora::testing::TempDir dir;
    RecordingView view;
    const std::string path = dir.File("$ide.Html");
    PagePane pane(
        path, [](std::string_view code) { return "<" + std::string(code) + ">" + std::string("\x80\x00!", 3); }, view);

    pane.ShowPage("long first text");
    pane.ShowPage("a\r\nb");
    EXPECT_EQ(quelmora::testing::ReadFileBytes(path), std::string("<a\r\nb>\x80\x00!", 9));
    EXPECT_EQ(view.changes, (std::vector<std::string>{path, path}));

    pane.DeletePageFile();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);  // no temporary left over
}

TEST(PagePaneTest, AFileThatCannotBeWrittenStillTellsTheView) {
    quelmora::testing::TempDir dir;
    RecordingView view;
    PagePane pane(
        dir.File("missing/$ide.Html"), [](std::string_view) { return std::string("x"); }, view);
    pane.ShowPage("code");
    EXPECT_EQ(view.changes.size(), 1u);
}
