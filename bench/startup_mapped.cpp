// Whole-process start-up to a window mapped by the window manager: starts PROGRAM ARGS... RUNS times on the
// display of $DISPLAY (which needs a running window manager), and reports how long each run took from the fork
// to the moment the window manager mapped the frame holding a window whose name starts with TITLE. Each run is
// then ended with SIGTERM and waited for.
//
//   startup_mapped [--close=wm|term] [--settle-ms=N] TITLE RUNS PROGRAM [ARGS...]
//
// --settle-ms waits N ms once the window is mapped and reports the main process's VmRSS then. --close (settling
// 3000 ms unless told) then ends the run as a user or the session would, and reports the whole-process close:
// "wm" asks the window to close as the window manager's close button does (WM_DELETE_WINDOW), "term" sends
// SIGTERM; the time runs from there to the process's exit.
//
// Prints one line per run and a summary "min/median/max ms" of each figure.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "XcbWindows.h"

using namespace quelmora::bench;

namespace {

using Clock = std::chrono::steady_clock;

// What the window manager sends when its close button is pressed.
void SendDeleteWindow(xcb_connection_t* x, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(x, "WM_PROTOCOLS");
    event.data.data32[0] = Atom(x, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(x);
}

// The resident memory of process pid in MB, from /proc; negative when it cannot be read.
double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return -1;
}

pid_t Start(char** argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[0], argv);
        std::perror("startup_mapped: exec");
        ::_exit(127);
    }
    return pid;
}

// Milliseconds from the start to the mapped frame, or a negative number when none came within the time limit.
// client is the window whose name starts with title.
double MeasureRun(xcb_connection_t* x, const std::string& title, char** argv, pid_t& child, xcb_window_t& client) {
    const Clock::time_point start = Clock::now();
    child = Start(argv);
    const Clock::time_point limit = start + std::chrono::seconds(30);
    while (Clock::now() < limit) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (event == nullptr) {
            if (xcb_connection_has_error(x)) return -1;
            ::usleep(500);
            continue;
        }
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (map->override_redirect) continue;
        client = FindTitled(x, map->window, title);
        if (client != XCB_NONE) {
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
    }
    return -1;
}

void EndRun(pid_t child) {
    ::kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return;
        ::usleep(50000);
    }
    std::fprintf(stderr, "startup_mapped: the program did not end on SIGTERM; killing it\n");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

// Milliseconds until child exits, or a negative number when it has not within 60 s (it is killed then).
double WaitForExit(pid_t child, Clock::time_point start) {
    const Clock::time_point limit = start + std::chrono::seconds(60);
    while (Clock::now() < limit) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ::usleep(1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return -1;
}

void PrintSummary(const char* what, std::vector<double> values, const char* unit) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    std::printf("%s: min %.0f %s, median %.0f %s, max %.0f %s over %zu runs\n", what, values.front(), unit,
                values[values.size() / 2], unit, values.back(), unit, values.size());
}

}  // namespace

int main(int argc, char** argv) {
    std::string close;
    int settleMs = -1;
    while (argc > 1 && std::strncmp(argv[1], "--", 2) == 0) {
        const std::string option = argv[1];
        if (option == "--close=wm" || option == "--close=term") {
            close = option.substr(std::strlen("--close="));
        } else if (option.rfind("--settle-ms=", 0) == 0) {
            settleMs = std::max(std::atoi(option.c_str() + std::strlen("--settle-ms=")), 0);
        } else {
            argc = 0;
            break;
        }
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_mapped [--close=wm|term] [--settle-ms=N] TITLE RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
    if (!close.empty() && settleMs < 0) settleMs = 3000;
    const std::string title = argv[1];
    const int runs = std::max(std::atoi(argv[2]), 1);
    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "startup_mapped: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screens.data->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    std::vector<double> times, residents, closes;
    for (int run = 0; run < runs; ++run) {
        pid_t child = -1;
        xcb_window_t client = XCB_NONE;
        const double ms = MeasureRun(x, title, argv + 3, child, client);
        if (ms < 0) {
            if (child > 0) EndRun(child);
            std::fprintf(stderr, "startup_mapped: run %d: no window titled \"%s\" was mapped\n", run + 1,
                         title.c_str());
            return 1;
        }
        std::printf("run %d: %.0f ms", run + 1, ms);
        times.push_back(ms);
        if (settleMs >= 0) {
            ::usleep(static_cast<useconds_t>(settleMs) * 1000);
            residents.push_back(ResidentMb(child));
            std::printf(", VmRSS %.0f MB", residents.back());
        }
        if (close.empty()) {
            EndRun(child);
        } else {
            const Clock::time_point start = Clock::now();
            if (close == "wm") {
                SendDeleteWindow(x, client);
            } else {
                ::kill(child, SIGTERM);
            }
            const double closeMs = WaitForExit(child, start);
            if (closeMs < 0) {
                std::fprintf(stderr, "\nstartup_mapped: run %d: the program did not end within 60 s\n", run + 1);
                return 1;
            }
            closes.push_back(closeMs);
            std::printf(", close to exit %.0f ms", closeMs);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    PrintSummary("start-up to mapped window", times, "ms");
    PrintSummary("VmRSS of the main process", residents, "MB");
    PrintSummary(close == "wm" ? "close (WM_DELETE_WINDOW) to exit" : "close (SIGTERM) to exit", closes, "ms");
    xcb_disconnect(x);
    return 0;
}
