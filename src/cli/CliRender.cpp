// quelmora-cli render FILE|- [--utf8]: writes the page file the page pane would write for a code text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CliCommands.h"
#include "library/LibraryFiles.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "text/GbkCodec.h"

namespace quelmora::cli {

namespace {

// Closes the descriptor it was given, unless that is standard input.
class InputFile {
public:
    explicit InputFile(int fd) : fd_(fd) {}
    ~InputFile() {
        if (fd_ > STDIN_FILENO) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Reads the whole file (or standard input for "-"); on failure returns false and sets a one-line reason.
bool ReadInput(const std::string& path, std::string& out, std::string& error) {
    const bool useStdin = path == "-";
    const std::string shownName = useStdin ? std::string("standard input") : path;
    InputFile input(useStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (input.fd() < 0 || ::fstat(input.fd(), &info) != 0) {
        error = "cannot read " + shownName + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "cannot read " + shownName + ": " + std::strerror(EISDIR);
        return false;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) out.reserve(static_cast<std::size_t>(info.st_size));
    if (ReadToEnd(input.fd(), out)) return true;
    error = "cannot read " + shownName + ": " + std::strerror(errno);
    return false;
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
    std::string path;
    bool utf8 = false;
    int paths = 0;
    for (const std::string& arg : args) {
        if (arg == "--utf8") {
            utf8 = true;
        } else if (arg == "-" || arg.rfind("--", 0) != 0) {
            path = arg;
            ++paths;
        } else {
            paths = -1;  // an unknown option
            break;
        }
    }
    if (paths != 1) {
        std::fputs("usage: quelmora-cli render FILE|- [--utf8]\n", stderr);
        return 2;
    }

    std::string input;
    std::string error;
    if (!ReadInput(path, input, error)) {
        std::fprintf(stderr, "quelmora-cli: %s\n", error.c_str());
        return 1;
    }
    IdePageRenderer renderer;
    // UTF-8 files, such as those of the exported text form, may start with a byte-order mark.
    std::string page = PageFileContent(renderer, utf8 ? Utf8ToGbk(DropByteOrderMark(input)) : input);
    if (utf8) page = GbkToUtf8(page);
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quelmora-cli: cannot write the page: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace quelmora::cli
