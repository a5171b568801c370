// Top-level windows of the display, other programs' included: found by their titles and
// asked to close as the window system asks (WM_DELETE_WINDOW). X11 through xcb.
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/system/Windows.h"

namespace {

// Stands in while no display is installed: Find answers 0, which FindWindow turns into nullptr, so
// callers need no test of their own for a missing display.
class TNoDisplayWindows : public IDisplayWindows {
public:
    DWORD Find(const AnsiString&) override { return 0; }
    bool RequestClose(DWORD) override { return false; }
};

// Not owned: whoever installs an object must keep it alive until another one, or nullptr, takes
// its place.
IDisplayWindows* g_displayWindows = nullptr;  // nullptr: none

// The 0 asks the server to create the atom when it does not exist yet, so XCB_ATOM_NONE comes back
// when the request itself failed. Waits for one round trip to the server.
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// A property's bytes; empty when it is missing.
std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    // The length limit counts 4-byte units, so up to 256 KiB are read and a longer value is cut.
    // When the property has another type than the one asked for, the server sends no bytes and the
    // result is empty.
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1 << 16), nullptr);
    std::string bytes;
    if (r) {
        bytes.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     std::size_t(xcb_get_property_value_length(r)));
        std::free(r);
    }
    return bytes;
}

// WM_NAME of type STRING is Latin-1.
std::string Latin1ToUtf8(const std::string& s) {
    // Bytes below 0x80 stay as they are; the others become two bytes: 0xE9 gives 0xC0 | 3 = 0xC3,
    // then 0x80 | 0x29 = 0xA9.
    std::string out;
    for (unsigned char b : s) {
        if (b < 0x80) {
            out += char(b);
        } else {
            out += char(0xC0 | b >> 6);
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

// Takes over the connection and closes it when destroyed. The atoms are fetched once in the
// constructor, because their numbers hold for the whole life of the X server.
class TX11DisplayWindows : public IDisplayWindows {
public:
    explicit TX11DisplayWindows(xcb_connection_t* c) : c_(c) {
        netClientList_ = Atom(c, "_NET_CLIENT_LIST");
        netWmName_ = Atom(c, "_NET_WM_NAME");
        utf8_ = Atom(c, "UTF8_STRING");
        protocols_ = Atom(c, "WM_PROTOCOLS");
        deleteWindow_ = Atom(c, "WM_DELETE_WINDOW");
    }
    ~TX11DisplayWindows() override { xcb_disconnect(c_); }

    // The whole title must match, byte for byte in UTF-8, and the first match over the screens
    // wins. The old WM_NAME is asked for when _NET_WM_NAME is missing or empty. A window with
    // neither has the name "", so an empty title finds it.
    DWORD Find(const AnsiString& title) override {
        const std::string wanted = cp949::ToUtf8(title);
        for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(xcb_get_setup(c_)); s.rem; xcb_screen_next(&s)) {
            for (xcb_window_t w : TopLevel(s.data->root)) {
                std::string name = Property(c_, w, netWmName_, utf8_);
                if (name.empty()) name = Latin1ToUtf8(Property(c_, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
                if (name == wanted) return w;
            }
        }
        return 0;
    }

    // True says that the server reported no error, not that the window closed: its program may
    // ignore the message or ask its user first. A window that is gone by now gives an error and so
    // false.
    bool RequestClose(DWORD window) override {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = protocols_;
        e.data.data32[0] = deleteWindow_;
        e.data.data32[1] = XCB_CURRENT_TIME;
        xcb_void_cookie_t sent = xcb_send_event_checked(c_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                        reinterpret_cast<const char*>(&e));
        // Waits for the server's verdict, which also pushes the event out of xcb's buffer.
        xcb_generic_error_t* error = xcb_request_check(c_, sent);
        std::free(error);
        return error == nullptr;
    }

private:
    // The window manager's list of client windows; without a window manager, the root's
    // children.
    std::vector<xcb_window_t> TopLevel(xcb_window_t root) {
        const std::string list = Property(c_, root, netClientList_, XCB_ATOM_WINDOW);
        // Each window id takes 4 bytes: a list of 12 bytes names 3 windows. The ids are copied out
        // because a string's bytes need not be aligned for them.
        std::vector<xcb_window_t> windows(list.size() / 4);
        if (!windows.empty()) {
            std::memcpy(windows.data(), list.data(), windows.size() * 4);
            return windows;
        }
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr);
        if (!tree) return windows;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        windows.assign(children, children + xcb_query_tree_children_length(tree));
        std::free(tree);
        return windows;
    }

    xcb_connection_t* c_;
    xcb_atom_t netClientList_, netWmName_, utf8_, protocols_, deleteWindow_;
};

// The handles given out: one per display window found, alive for the process.
std::map<DWORD, DWORD>& Handles() {
    // A handle is the address of a value in this map. Map nodes do not move when others are added,
    // so handles given out earlier stay valid; a vector here would break them.
    static std::map<DWORD, DWORD> handles;
    return handles;
}

}  // namespace

IDisplayWindows& DisplayWindows() {
    static TNoDisplayWindows none;
    return g_displayWindows ? *g_displayWindows : none;
}

IDisplayWindows* SetDisplayWindows(IDisplayWindows* s) {
    IDisplayWindows* previous = g_displayWindows;
    g_displayWindows = s;
    return previous;
}

// An empty name lets xcb take the display from the DISPLAY variable. xcb_connect returns an object
// even when it fails, and that must be disconnected as well. The result is not installed here; the
// caller passes it to SetDisplayWindows.
std::unique_ptr<IDisplayWindows> OpenX11DisplayWindows(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::make_unique<TX11DisplayWindows>(c);
}

void* FindWindow(const char* className, const AnsiString& windowName) {
    // The display keeps no Windows class names: a search by class finds nothing.
    if (className) return nullptr;
    const DWORD w = DisplayWindows().Find(windowName);
    if (!w) return nullptr;
    auto& handles = Handles();
    // emplace leaves an existing entry alone, so the same window found again gets the same handle.
    auto it = handles.emplace(w, w).first;
    return &it->second;
}

// Compares addresses without reading through the pointer, so a handle of another kind can be asked
// about too.
bool IsDisplayWindow(void* handle) {
    for (auto& [id, slot] : Handles())
        if (&slot == handle) return true;
    return false;
}

bool RequestDisplayWindowClose(void* handle) {
    // The test must come first: the cast and the read behind it hold just for pointers that
    // FindWindow gave out.
    return IsDisplayWindow(handle) && DisplayWindows().RequestClose(*static_cast<DWORD*>(handle));
}
