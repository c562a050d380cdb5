// quelmora-cli render FILE|- [--utf8] [--standalone]: writes the page file the page pane would write for a code
// text, or with --standalone the page as a self-contained UTF-8 HTML document, as the program saves it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "CliCommands.h"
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
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(input.fd(), buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + shownName + ": " + std::strerror(errno);
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

int RunRender(const std::vector<std::string>& args) {
    std::string path;
    bool utf8 = false;
    bool standalone = false;
    int paths = 0;
    for (const std::string& arg : args) {
        if (arg == "--utf8") {
            utf8 = true;
        } else if (arg == "--standalone") {
            standalone = true;
        } else if (arg == "-" || arg.rfind("--", 0) != 0) {
            path = arg;
            ++paths;
        } else {
            paths = -1;  // an unknown option
            break;
        }
    }
    if (paths != 1) {
        std::fputs("usage: quelmora-cli render FILE|- [--utf8] [--standalone]\n", stderr);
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
    const std::string code = utf8 ? Utf8ToGbk(DropByteOrderMark(input)) : input;
    std::string page;
    if (standalone) {
        // Named after the file, as a saved page is after its node.
        const std::string name = path == "-" ? std::string() : path.substr(path.find_last_of('/') + 1);
        page = StandalonePage(PageFileContent(renderer, code), utf8 ? Utf8ToGbk(name) : name);
    } else {
        page = PageFileContent(renderer, code);
        if (utf8) page = GbkToUtf8(page);
    }
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "quelmora-cli: cannot write the page: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

}  // namespace quelmora::cli
