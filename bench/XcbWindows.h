#pragma once
// The X window look-ups the whole-process timing tools (startup_mapped, program_probe) share: atoms, a window's
// property, and the window (or descendant) whose name starts with a title.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace quelmora::bench {

template <typename T>
using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

inline xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

inline std::string Property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t property) {
    XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(x, xcb_get_property(x, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply) return {};
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    return std::string(value, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

inline bool NameStartsWith(xcb_connection_t* x, xcb_window_t window, const std::string& title) {
    return Property(x, window, XCB_ATOM_WM_NAME).rfind(title, 0) == 0;
}

// The window itself or one of its descendants (a window manager's frame holds the client a level or two down)
// whose name starts with title; XCB_NONE when none.
inline xcb_window_t FindTitled(xcb_connection_t* x, xcb_window_t window, const std::string& title, int depth = 3) {
    if (NameStartsWith(x, window, title)) return window;
    if (depth == 0) return XCB_NONE;
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr), &std::free);
    if (!tree) return XCB_NONE;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t found = FindTitled(x, children[i], title, depth - 1);
        if (found != XCB_NONE) return found;
    }
    return XCB_NONE;
}

}  // namespace quelmora::bench
