// Other programs' windows on an X server of the test's own (Xvfb): found by their titles,
// asked to close the way the window system asks; and no list where there is no display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/system/Windows.h"
#include "tests/support/TestSupport.h"

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

// A top-level window as another program makes it: a UTF-8 title (or only the old Latin-1
// one) and the delete protocol.
xcb_window_t MakeWindow(xcb_connection_t* c, const std::string& utf8Title, const std::string& latin1Title) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 50, 50, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    if (!utf8Title.empty())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 8,
                            uint32_t(utf8Title.size()), utf8Title.data());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(latin1Title.size()), latin1Title.data());
    const xcb_atom_t del = Atom(c, "WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, Atom(c, "WM_PROTOCOLS"), XCB_ATOM_ATOM, 32, 1, &del);
    xcb_map_window(c, w);
    xcb_flush(c);
    return w;
}

// The next close request for window w, waiting up to about five seconds.
bool CloseRequested(xcb_connection_t* c, xcb_window_t w) {
    const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS"), del = Atom(c, "WM_DELETE_WINDOW");
    for (int i = 0; i < 500; ++i) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            bool hit = false;
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                hit = m->window == w && m->type == protocols && m->data.data32[0] == del;
            }
            std::free(e);
            if (hit) return true;
        }
        ::usleep(10000);
    }
    return false;
}

TEST(DisplayWindows, TheLauncherWindowIsFoundByItsTitleAndAskedToClose) {
    // Servers started at the same moment may both claim one number: the loser's number
    // takes no connection, and a new server is started.
    std::unique_ptr<zvtest::TXvfb> server;
    xcb_connection_t* other = nullptr;
    for (int attempt = 0; attempt < 5 && !other; ++attempt) {
        server = std::make_unique<zvtest::TXvfb>();
        if (server->Display().empty()) GTEST_SKIP() << "no Xvfb to run a display on";
        for (int i = 0; i < 200 && !other; ++i) {
            other = xcb_connect(server->Display().c_str(), nullptr);
            if (xcb_connection_has_error(other)) {
                xcb_disconnect(other);
                other = nullptr;
                ::usleep(10000);
            }
        }
    }
    ASSERT_NE(other, nullptr) << server->Display();
    const xcb_window_t launcher = MakeWindow(other, "\xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8\xEC\xB2\xB4\xED\x81\xAC", "");
    const xcb_window_t old = MakeWindow(other, "", "Update Check");
    MakeWindow(other, "\xEC\x97\x85\xEB\x8D\xB0\xEC\x9D\xB4\xED\x8A\xB8", "");  // a title that only starts alike

    std::unique_ptr<IDisplayWindows> list = OpenX11DisplayWindows(server->Display());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Find("업데이트체크"), launcher);
    EXPECT_EQ(list->Find("Update Check"), old) << "a window with only the old title property";
    EXPECT_EQ(list->Find("없는창"), 0u);

    IDisplayWindows* previous = SetDisplayWindows(list.get());
    void* h = FindWindow(nullptr, "업데이트체크");
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(IsDisplayWindow(h));
    EXPECT_EQ(FindWindow("TFormUpdate", "업데이트체크"), nullptr) << "no class names on this display";
    EXPECT_TRUE(RequestDisplayWindowClose(h));
    EXPECT_TRUE(CloseRequested(other, launcher));
    SetDisplayWindows(previous);
    xcb_disconnect(other);
}

TEST(DisplayWindows, WithoutADisplayListNothingIsFound) {
    EXPECT_EQ(FindWindow(nullptr, "업데이트체크"), nullptr);
    EXPECT_FALSE(IsDisplayWindow(nullptr));
    EXPECT_FALSE(RequestDisplayWindowClose(nullptr));
    EXPECT_EQ(OpenX11DisplayWindows(":9999"), nullptr);
}

}  // namespace
