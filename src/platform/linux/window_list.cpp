#include "platform/window_list.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>
#include <utility>

namespace platform {

namespace {

/// Waits for the answer to a request; null when it failed, as it does for a window that has just gone.
template <class Reply, class Cookie>
auto await(Reply* (*receive)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* x, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    std::unique_ptr<Reply, decltype(&std::free)> reply(receive(x, cookie, &error), std::free);
    std::free(error);
    return reply;
}

struct Search {
    xcb_connection_t* x;
    xcb_atom_t pid_property;
    pid_t pid;

    /// Menus and tooltips, which bypass the window manager, do not count.
    bool is_shown(xcb_window_t window) const {
        const auto attributes = await(xcb_get_window_attributes_reply, x, xcb_get_window_attributes(x, window));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE &&
               attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !attributes->override_redirect;
    }

    bool is_owned(xcb_window_t window) const {
        const auto owner =
            await(xcb_get_property_reply, x, xcb_get_property(x, 0, window, pid_property, XCB_ATOM_CARDINAL, 0, 1));
        return owner && xcb_get_property_value_length(owner.get()) == sizeof(std::uint32_t) &&
               std::cmp_equal(*static_cast<const std::uint32_t*>(xcb_get_property_value(owner.get())), pid);
    }

    /// Searches the whole tree, since a window manager puts windows into frames of its own.
    bool finds_below(xcb_window_t parent) const {
        const auto tree = await(xcb_query_tree_reply, x, xcb_query_tree(x, parent));
        if (!tree)
            return false;
        const std::span children(xcb_query_tree_children(tree.get()), tree->children_len);
        return std::ranges::any_of(
            children, [&](xcb_window_t window) { return is_owned(window) ? is_shown(window) : finds_below(window); });
    }
};

} // namespace

bool shows_window(pid_t pid) {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  xcb_disconnect);
    xcb_connection_t* x = connection.get();
    if (xcb_connection_has_error(x))
        return false;

    constexpr std::string_view name = "_NET_WM_PID";
    const auto property = await(xcb_intern_atom_reply, x, xcb_intern_atom(x, 1, name.size(), name.data()));
    if (!property || property->atom == XCB_ATOM_NONE)
        return false;

    const Search search{x, property->atom, pid};
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(x)); screen.rem > 0; xcb_screen_next(&screen)) {
        if (search.finds_below(screen.data->root))
            return true;
    }
    return false;
}

} // namespace platform
