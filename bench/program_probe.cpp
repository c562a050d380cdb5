// Times steps of the real program from outside, as a user meets them: X events, files and the process's end.
// scripts/bench --program drives it; startup_mapped is its simpler sibling.
//
//   program_probe start TITLE LOG -- PROGRAM [ARGS...]
//       Starts PROGRAM (its output into LOG) and prints "mapped MS PID" once the window manager maps a frame that
//       holds a window whose name starts with TITLE, MS counted from the fork. Then waits for the program to end
//       and prints "exit STATUS" (a signal counts as 128 + its number).
//   program_probe close TITLE PID
//       Asks the window manager to close PID's window whose name starts with TITLE, as its title bar's close
//       button does (_NET_CLOSE_WINDOW), and prints "closed MS" once the process has ended.
//   program_probe until --file PATH [--timeout S] -- COMMAND [ARGS...]
//   program_probe until --line PATH PREFIX [--timeout S] -- COMMAND [ARGS...]
//       Runs COMMAND (a key sent with xdotool, say) and prints "done MS", MS counted from its fork until PATH is
//       written anew (closed after writing, or renamed into place), or until a line beginning with PREFIX is
//       added to PATH.
//   program_probe until --commit MAIN [--timeout S] -- COMMAND [ARGS...]
//       The same until a commit of the library whose main file is MAIN has ended: a journal beside it
//       (MAIN-journal, or its companion's) deleted, and none left.
// Each prints "timeout" and exits 1 when nothing came within the time limit (default 60 s).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "XcbWindows.h"

using namespace quelmora::bench;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t Start(char** argv, const char* log) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (log != nullptr) {
            const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
                ::close(fd);
            }
        }
        ::execvp(argv[0], argv);
        std::perror("program_probe: exec");
        ::_exit(127);
    }
    return pid;
}

int ExitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Display {
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;

    bool Open(std::uint32_t eventMask) {
        int screenNumber = 0;
        x = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(x)) return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
        for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
        root = screens.data->root;
        if (eventMask != 0) xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &eventMask);
        xcb_flush(x);
        return true;
    }
    ~Display() {
        if (x != nullptr) xcb_disconnect(x);
    }
};

int StartCommand(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) return 2;
    const std::string title = argv[2];
    Display display;
    if (!display.Open(XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY)) {
        std::fprintf(stderr, "program_probe: cannot open the display\n");
        return 2;
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = Start(argv + 5, argv[3]);
    const Clock::time_point limit = start + std::chrono::seconds(60);
    double mapped = -1;
    bool ended = false;
    while (mapped < 0 && Clock::now() < limit) {
        xcb_generic_event_t* event = xcb_poll_for_event(display.x);
        if (event == nullptr) {
            ended = ::waitpid(child, nullptr, WNOHANG) == child;
            if (xcb_connection_has_error(display.x) || ended) break;
            ::usleep(500);
            continue;
        }
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (!map->override_redirect && FindTitled(display.x, map->window, title) != XCB_NONE) mapped = MsSince(start);
    }
    if (mapped < 0) {
        std::printf("timeout\n");
        std::fflush(stdout);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        return 1;
    }
    std::printf("mapped %.1f %d\n", mapped, static_cast<int>(child));
    std::fflush(stdout);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::printf("exit %d\n", ExitStatus(status));
    return 0;
}

// The client windows of pid (by _NET_WM_PID) whose name starts with title, as the window manager lists them.
xcb_window_t ClientWindow(const Display& display, const std::string& title, int pid) {
    const xcb_atom_t clients = Atom(display.x, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = Atom(display.x, "_NET_WM_PID");
    const std::string list = Property(display.x, display.root, clients);
    for (std::size_t i = 0; i + sizeof(xcb_window_t) <= list.size(); i += sizeof(xcb_window_t)) {
        xcb_window_t window = 0;
        std::memcpy(&window, list.data() + i, sizeof window);
        const std::string owner = Property(display.x, window, pidAtom);
        std::uint32_t ownerPid = 0;
        if (owner.size() >= sizeof ownerPid) std::memcpy(&ownerPid, owner.data(), sizeof ownerPid);
        if (ownerPid == static_cast<std::uint32_t>(pid) && NameStartsWith(display.x, window, title)) return window;
    }
    return 0;
}

int CloseCommand(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string title = argv[2];
    const int pid = std::atoi(argv[3]);
    Display display;
    if (!display.Open(0)) {
        std::fprintf(stderr, "program_probe: cannot open the display\n");
        return 2;
    }
    const int process = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const xcb_window_t window = ClientWindow(display, title, pid);
    if (process < 0 || window == 0) {
        std::fprintf(stderr, "program_probe: no process %d with a window named %s\n", pid, title.c_str());
        return 1;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(display.x, "_NET_CLOSE_WINDOW");
    message.data.data32[1] = 2;  // from a pager or tool acting for the user
    const Clock::time_point start = Clock::now();
    xcb_send_event(display.x, 0, display.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(display.x);
    pollfd ended{process, POLLIN, 0};
    if (::poll(&ended, 1, 60000) != 1) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("closed %.1f\n", MsSince(start));
    return 0;
}

// Whether the bytes of path from offset on hold a whole line that begins with prefix; offset moves past the
// whole lines read.
bool LineAdded(const std::string& path, off_t& offset, const std::string& prefix, std::string& partial) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char buffer[65536];
    bool found = false;
    ssize_t got = 0;
    while ((got = ::pread(fd, buffer, sizeof buffer, offset)) > 0) {
        offset += got;
        partial.append(buffer, static_cast<std::size_t>(got));
        std::size_t end = 0;
        while ((end = partial.find('\n')) != std::string::npos) {
            if (partial.compare(0, prefix.size(), prefix) == 0) found = true;
            partial.erase(0, end + 1);
        }
    }
    ::close(fd);
    return found;
}

int UntilCommand(int argc, char** argv) {
    int i = 2;
    std::string file, line, prefix, commit;
    int timeoutS = 60;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
            file = argv[++i];
        } else if (std::strcmp(argv[i], "--line") == 0 && i + 2 < argc) {
            line = argv[++i];
            prefix = argv[++i];
            std::string unescaped;
            for (std::size_t c = 0; c < prefix.size(); ++c) {
                if (prefix[c] == '\\' && c + 1 < prefix.size() && prefix[c + 1] == 't') {
                    unescaped += '\t';
                    ++c;
                } else {
                    unescaped += prefix[c];
                }
            }
            prefix = unescaped;
        } else if (std::strcmp(argv[i], "--commit") == 0 && i + 1 < argc) {
            commit = argv[++i];
        } else if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc) {
            timeoutS = std::atoi(argv[++i]);
        } else {
            return 2;
        }
    }
    if (i + 1 >= argc || (file.empty() ? 0 : 1) + (line.empty() ? 0 : 1) + (commit.empty() ? 0 : 1) != 1) return 2;
    const std::string watched = !file.empty() ? file : !line.empty() ? line : commit;
    const std::size_t slash = watched.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : watched.substr(0, slash);
    const std::string name = watched.substr(slash == std::string::npos ? 0 : slash + 1);
    const int notify = ::inotify_init1(IN_CLOEXEC);
    // The page file is replaced by a rename; a log grows in place.
    if (notify < 0 ||
        ::inotify_add_watch(notify, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_DELETE) < 0) {
        std::fprintf(stderr, "program_probe: cannot watch %s\n", dir.c_str());
        return 2;
    }
    // The companion's journal: the same base name with the companion's extension.
    const std::string mainJournal = name + "-journal";
    const std::string companion = commit.size() > 4 ? commit.substr(0, commit.size() - 4) + ".edt" : commit;
    const std::string companionJournal = companion.substr(companion.rfind('/') + 1) + "-journal";
    off_t offset = 0;
    std::string partial;
    struct stat before {};
    if (!line.empty() && ::stat(line.c_str(), &before) == 0) offset = before.st_size;

    const Clock::time_point start = Clock::now();
    const pid_t child = Start(argv + i + 1, nullptr);
    const Clock::time_point limit = start + std::chrono::seconds(timeoutS);
    bool done = false;
    while (!done && Clock::now() < limit) {
        pollfd ready{notify, POLLIN, 0};
        if (::poll(&ready, 1, 100) != 1) continue;
        alignas(inotify_event) char events[8192];
        const ssize_t got = ::read(notify, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->len == 0) continue;
            if (!commit.empty() && (event->mask & IN_DELETE) != 0 &&
                (mainJournal == event->name || companionJournal == event->name)) {
                struct stat left {};
                done = ::stat((commit + "-journal").c_str(), &left) != 0 &&
                       ::stat((companion + "-journal").c_str(), &left) != 0;
            }
            if (name != event->name) continue;
            if (!file.empty() && (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) done = true;
            if (!line.empty() && (event->mask & IN_MODIFY) != 0 && LineAdded(line, offset, prefix, partial)) {
                done = true;
            }
        }
    }
    const double ms = MsSince(start);
    ::waitpid(child, nullptr, 0);
    if (!done) {
        std::printf("timeout\n");
        return 1;
    }
    std::printf("done %.1f\n", ms);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int status = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "start") status = StartCommand(argc, argv);
    if (command == "close") status = CloseCommand(argc, argv);
    if (command == "until") status = UntilCommand(argc, argv);
    if (status == 2) {
        std::fprintf(stderr,
                     "usage: program_probe start TITLE LOG -- PROGRAM [ARGS...]\n"
                     "       program_probe close TITLE PID\n"
                     "       program_probe until (--file PATH | --line PATH PREFIX | --commit MAIN) [--timeout S] --\n"
                     "                     COMMAND...\n");
    }
    return status;
}
