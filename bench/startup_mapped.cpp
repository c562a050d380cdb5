// Whole-process start-up to a window mapped by the window manager: starts PROGRAM ARGS... RUNS times on the
// display of $DISPLAY (which needs a running window manager), and reports how long each run took from the fork
// to the moment the window manager mapped the frame holding a window whose name starts with TITLE. Each run is
// then ended with SIGTERM and waited for.
//
//   startup_mapped TITLE RUNS PROGRAM [ARGS...]
//
// Prints one line per run and a summary "min/median/max ms".
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

std::string WindowName(xcb_connection_t* x, xcb_window_t window) {
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply) return {};
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// The window itself or one of its descendants (a window manager's frame holds the client a level or two down).
bool HoldsTitle(xcb_connection_t* x, xcb_window_t window, const std::string& title, int depth = 3) {
    if (WindowName(x, window).rfind(title, 0) == 0) return true;
    if (depth == 0) return false;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr), &std::free);
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (HoldsTitle(x, children[i], title, depth - 1)) return true;
    }
    return false;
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
double MeasureRun(xcb_connection_t* x, const std::string& title, char** argv, pid_t& child) {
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
        if (HoldsTitle(x, map->window, title)) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: startup_mapped TITLE RUNS PROGRAM [ARGS...]\n");
        return 2;
    }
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

    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        pid_t child = -1;
        const double ms = MeasureRun(x, title, argv + 3, child);
        if (child > 0) EndRun(child);
        if (ms < 0) {
            std::fprintf(stderr, "startup_mapped: run %d: no window titled \"%s\" was mapped\n", run + 1,
                         title.c_str());
            return 1;
        }
        std::printf("run %d: %.0f ms\n", run + 1, ms);
        std::fflush(stdout);
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("start-up to mapped window: min %.0f ms, median %.0f ms, max %.0f ms over %d runs\n", times.front(),
                times[times.size() / 2], times.back(), runs);
    xcb_disconnect(x);
    return 0;
}
