#include "app/PagePane.h"

#include <unistd.h>

#include <utility>

#include "library/LibraryFiles.h"

namespace quelmora {

PagePane::PagePane(std::string pageFilePath, PageContent pageContent, PageView& view)
    : pageFilePath_(std::move(pageFilePath)), pageContent_(std::move(pageContent)), view_(view) {}

void PagePane::ShowPage(std::string_view code) {
    // Not synced: the page is made again from the text pane at every change.
    ReplaceFile(pageFilePath_, pageContent_(code), Durability::Unsynced);
    view_.PageFileChanged(pageFilePath_);
}

void PagePane::DeletePageFile() {
    ::unlink(pageFilePath_.c_str());
}

}  // namespace quelmora
