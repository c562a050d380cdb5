// quelmora-cli render FILE|- [--utf8] [--standalone]: writes the page file the page pane would write for a code
// text, or with --standalone the page as a self-contained UTF-8 HTML document, as the program saves it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "CliCommands.h"
#include "render/IdePageRenderer.h"
#include "render/PageFile.h"
#include "store/LibraryFiles.h"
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

// Standard output for the page's pieces: GBK as it is, or UTF-8 for --utf8. A lead byte at the end of a piece
// waits for the next piece, so the output is the same as for the page converted whole.
class PageOutput {
public:
    explicit PageOutput(bool utf8) : utf8_(utf8) {}

    bool Write(std::string_view piece) {
        if (!utf8_) return Put(piece);
        std::string_view gbk = piece;
        if (!pending_.empty()) {
            pending_.append(piece);
            gbk = pending_;
        }
        const std::size_t ready = DecodableLength(gbk);
        const bool ok = Put(GbkToUtf8ForOutput(gbk.substr(0, ready)));
        std::string rest(gbk.substr(ready));
        pending_.swap(rest);
        return ok;
    }

    bool Finish() {
        const bool ok = pending_.empty() || Put(GbkToUtf8ForOutput(pending_));
        pending_.clear();
        return ok && std::fflush(stdout) == 0;
    }

private:
    static bool Put(std::string_view bytes) {
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
    }

    bool utf8_;
    std::string pending_;
};

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "quelmora-cli render: %s\n", message.c_str());
    return status;
}

int Render(const std::string& path, bool utf8, bool standalone) {
    std::string input;
    std::string error;
    if (!ReadInput(path, input, error)) return Fail(error, 1);
    if (utf8) {
        // UTF-8 files, such as those of the exported text form, may start with a byte-order mark.
        if (!IsValidUtf8(input)) return Fail("the input is not valid UTF-8 (leave out --utf8 for a GBK text)", 2);
        input = Utf8ToGbk(DropByteOrderMark(input));
    }
    // The page is written while it is made, so its size (several times the code) is never held at once.
    IdePageRenderer renderer;
    // The standalone page is UTF-8 whatever the input was, named after the file as a saved page is after its node.
    PageOutput output(utf8 || standalone);
    bool written = true;
    if (standalone) {
        const std::string name = path == "-" ? std::string() : path.substr(path.find_last_of('/') + 1);
        const std::string head = StandalonePageHead(utf8 ? Utf8ToGbk(name) : name);
        written = std::fwrite(head.data(), 1, head.size(), stdout) == head.size();
    }
    written =
        written && WritePageFileContent(renderer, input, [&](std::string_view piece) { return output.Write(piece); });
    if (standalone) {
        written = output.Finish() && written;
        const std::string_view foot = StandalonePageFoot();
        written = std::fwrite(foot.data(), 1, foot.size(), stdout) == foot.size() && written;
    }
    if (!output.Finish() || !written) return Fail(std::string("cannot write the page: ") + std::strerror(errno), 1);
    return 0;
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
    try {
        return Render(path, utf8, standalone);
    } catch (const std::bad_alloc&) {
        // A page needs a few times the memory of its code; under a memory limit that may not be there.
        return Fail("not enough memory to render " + (path == "-" ? std::string("standard input") : path), 2);
    }
}

}  // namespace quelmora::cli
