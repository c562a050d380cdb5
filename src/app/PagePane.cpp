#include "app/PagePane.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace quelmora {

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && !bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ok = (::close(fd) == 0) && ok;
    // No fsync: the page is made again from the text pane at every change, so speed matters more than
    // surviving a power cut.
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

PagePane::PagePane(std::string pageFilePath, PageContent pageContent, PageView& view)
    : pageFilePath_(std::move(pageFilePath)), pageContent_(std::move(pageContent)), view_(view) {}

void PagePane::ShowPage(std::string_view code) {
    ReplaceFileContent(pageFilePath_, pageContent_(code));
    view_.PageFileChanged(pageFilePath_);
}

void PagePane::DeletePageFile() {
    ::unlink(pageFilePath_.c_str());
}

}  // namespace quelmora
