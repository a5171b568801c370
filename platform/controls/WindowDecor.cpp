// zv: utf-8 literals
// Top-level windows and the X window manager: the Motif hints of their frames, written through
// the toolkit's own X connection so that they follow its requests in order, and windows that
// another client destroyed.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/controls/FormsQt.h"

namespace {
enum : uint32_t { HintFunctions = 1, HintDecorations = 2 };
enum : uint32_t { FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
enum : uint32_t {
    DecorBorder = 2, DecorResizeH = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32,
    DecorMaximize = 64
};

constexpr const char* HintsProperty = "zvMotifHints";
constexpr const char* WatchName = "zvFrameDecorWatch";

TMotifHints HintsOf(const TFrameDecor& d) {
    TMotifHints h;
    h.Flags = HintFunctions | HintDecorations;
    h.Functions = FuncMove;
    // Without a title the window draws its whole frame itself.
    h.Decorations = d.Title ? DecorBorder | DecorTitle : 0;
    if (d.Sizeable) {
        h.Functions |= FuncResize;
        h.Decorations |= DecorResizeH;
    }
    if (d.Close) {
        h.Functions |= FuncClose;
        h.Decorations |= DecorMenu;
    }
    if (d.Minimize) {
        h.Functions |= FuncMinimize;
        h.Decorations |= DecorMinimize;
    }
    if (d.Maximize) {
        // A window manager maximises only what it may size.
        h.Functions |= FuncMaximize | FuncResize;
        h.Decorations |= DecorMaximize;
    }
    return h;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

xcb_atom_t MotifAtom(xcb_connection_t* c) {
    static xcb_connection_t* for_ = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (for_ != c) {
        atom = Atom(c, "_MOTIF_WM_HINTS");
        for_ = c;
    }
    return atom;
}

// The words of a window's property (empty when it has none).
std::vector<uint32_t> PropertyWords(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> out;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 64), nullptr);
    if (r && r->format == 32) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

// The name the running window manager gives itself (empty without one).
QByteArray WindowManagerName(xcb_connection_t* c) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return {};
    const std::vector<uint32_t> check =
        PropertyWords(c, screen->root, Atom(c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (check.empty()) return {};
    QByteArray name;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, check[0], Atom(c, "_NET_WM_NAME"), Atom(c, "UTF8_STRING"), 0, 64), nullptr);
    if (r) name = QByteArray(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
    std::free(r);
    return name;
}

// Openbox keeps the minimise and maximise buttons of every dialog and normal window whatever
// the Motif functions say; a toolbar window is the one it gives a title and a close box only,
// and no minimise in its window menu. It never takes away Close (nor, from a window its type
// lets it decorate, Un/Decorate) either: a window that may only be moved is a splash window to
// it, whose window menu offers moving alone (it gets no frame then: only for a window that
// draws its own). So a frame without those buttons, or such a window, asks it for that type
// first (the toolkit's own types follow, for window managers that read the Motif functions).
xcb_atom_t OpenboxType(xcb_connection_t* c, const TMotifHints& h) {
    if (!(h.Decorations & DecorTitle) && !(h.Functions & (FuncResize | FuncMinimize | FuncMaximize | FuncClose)))
        return Atom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
    if (!(h.Functions & (FuncMinimize | FuncMaximize))) return Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR");
    return XCB_ATOM_NONE;
}

void WriteWindowType(xcb_connection_t* c, QWidget* w, const TMotifHints& h) {
    const auto window = xcb_window_t(w->internalWinId());
    const xcb_atom_t typeAtom = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t own[] = {Atom(c, "_NET_WM_WINDOW_TYPE_SPLASH"), Atom(c, "_NET_WM_WINDOW_TYPE_TOOLBAR")};
    std::vector<uint32_t> types = PropertyWords(c, window, typeAtom, XCB_ATOM_ATOM);
    const xcb_atom_t asked = !types.empty() && std::find(std::begin(own), std::end(own), types.front()) != std::end(own)
                                 ? types.front()
                                 : xcb_atom_t(XCB_ATOM_NONE);
    const xcb_atom_t wanted = WindowManagerName(c) == "Openbox" ? OpenboxType(c, h) : xcb_atom_t(XCB_ATOM_NONE);
    if (asked == wanted) return;
    if (asked != XCB_ATOM_NONE) types.erase(types.begin());
    if (wanted != XCB_ATOM_NONE) types.insert(types.begin(), wanted);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, typeAtom, XCB_ATOM_ATOM, 32, uint32_t(types.size()),
                        types.data());
}

void WriteHints(QWidget* w) {
    if (!w->testAttribute(Qt::WA_WState_Created) || !w->internalWinId()) return;
    if (!w->property(HintsProperty).isValid()) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return;
    const xcb_atom_t atom = MotifAtom(c);
    if (atom == XCB_ATOM_NONE) return;
    const TMotifHints h = FrameMotifHints(w);
    const uint32_t data[5] = {h.Flags, h.Functions, h.Decorations, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w->internalWinId()), atom, atom, 32, 5,
                        data);
    WriteWindowType(c, w, h);
    xcb_flush(c);
}

// Writes the hints once the window exists and before it is mapped (the show event comes
// first), also after the toolkit made the window again for new flags.
class TFrameDecorWatch : public QObject {
public:
    explicit TFrameDecorWatch(QWidget* w) : QObject(w) {
        setObjectName(WatchName);
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType()) WriteHints(static_cast<QWidget*>(o));
        return false;
    }
};
}  // namespace

TFrameDecor FrameDecorOf(TBorderStyle Style, TBorderIcons Icons) {
    TFrameDecor d;
    const bool dialogLike = Style == bsDialog || Style == bsToolWindow || Style == bsSizeToolWin;
    d.Close = Icons.Contains(biSystemMenu);
    d.Minimize = d.Close && !dialogLike && Icons.Contains(biMinimize);
    d.Maximize = d.Close && !dialogLike && Icons.Contains(biMaximize);
    d.Sizeable = Style == bsSizeable || Style == bsSizeToolWin;
    return d;
}

void SetFrameDecor(QWidget* Window, const TFrameDecor* Decor) {
    if (!Decor) {
        Window->setProperty(HintsProperty, QVariant());
        return;
    }
    const TMotifHints h = HintsOf(*Decor);
    const QVariantList words{h.Flags, h.Functions, h.Decorations};
    if (Window->property(HintsProperty).toList() == words) return;
    Window->setProperty(HintsProperty, words);
    if (!Window->findChild<QObject*>(WatchName, Qt::FindDirectChildrenOnly)) new TFrameDecorWatch(Window);
    if (Window->isVisible()) WriteHints(Window);
}

TMotifHints FrameMotifHints(const QWidget* Window) {
    const QVariantList words = Window->property(HintsProperty).toList();
    TMotifHints h;
    if (words.size() != 3) return h;
    h.Flags = words[0].toUInt();
    h.Functions = words[1].toUInt();
    h.Decorations = words[2].toUInt();
    return h;
}

namespace {
// Another X client may destroy a window of the program (a window manager's "destroy", xdotool
// windowclose); the toolkit still takes it for shown. The window is made again and shown, as
// it was: a modal dialog goes on waiting for its answer on screen.
class TDestroyedWindowWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
        const auto window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->internalWinId() != window) continue;
            QPointer<QWidget> gone(w);
            QTimer::singleShot(0, w, [gone] {
                if (!gone || !gone->isVisible() || !gone->windowHandle()) return;
                gone->hide();
                gone->windowHandle()->destroy();
                gone->show();
                gone->raise();
                gone->activateWindow();
            });
        }
        return false;
    }
};
}  // namespace

void WatchDestroyedWindows() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb") ||
        app->property("zvDestroyWatch").isValid())
        return;
    app->setProperty("zvDestroyWatch", true);
    app->installNativeEventFilter(new TDestroyedWindowWatch);
}

namespace {
xcb_connection_t* X11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

bool WindowManagerFramesKnown() {
    xcb_connection_t* c = X11Connection();
    return c && !WindowManagerName(c).isEmpty();
}

QMargins WindowManagerFrame(QWidget* Window) {
    xcb_connection_t* c = X11Connection();
    if (!Window || !c) return {};
    const xcb_atom_t extents = Atom(c, "_NET_FRAME_EXTENTS");
    auto read = [&](xcb_window_t w) -> std::vector<uint32_t> { return PropertyWords(c, w, extents, XCB_ATOM_CARDINAL); };
    if (Window->isVisible() && Window->internalWinId()) {
        const std::vector<uint32_t> now = read(xcb_window_t(Window->internalWinId()));
        if (now.size() == 4) return QMargins(int(now[0]), int(now[2]), int(now[1]), int(now[3]));
    }
    // A stand-in window of the same kind and hints is asked: the window itself is not made
    // before it shows, so that a position set meanwhile still places its frame.
    QWidget probe(nullptr, Window->windowFlags());
    probe.setProperty(HintsProperty, Window->property(HintsProperty));
    probe.resize(Window->size());
    const auto window = xcb_window_t(probe.winId());
    auto read1 = [&]() { return read(window); };
    // The frame depends on the hints: the window manager reads them with the request.
    WriteHints(&probe);
    xcb_delete_property(c, window, extents);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen) return {};
    xcb_client_message_event_t request;
    std::memset(&request, 0, sizeof request);
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    // The answer is a property the window manager sets; a busy one takes a moment.
    for (int tries = 0; tries < 100; ++tries) {
        const std::vector<uint32_t> words = read1();
        if (words.size() == 4) return QMargins(int(words[0]), int(words[2]), int(words[1]), int(words[3]));
        QThread::msleep(10);
    }
    return {};
}
