// zv: utf-8 literals
// Top-level windows and the X window manager: the Motif hints of their frames, written through
// the toolkit's own X connection so that they follow its requests in order, and windows that
// another client destroyed.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <xcb/xcb.h>

#include <cstring>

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
    h.Decorations = DecorBorder;
    if (d.Title) h.Decorations |= DecorTitle;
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

xcb_atom_t MotifAtom(xcb_connection_t* c) {
    static xcb_connection_t* for_ = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (for_ != c) {
        const char* name = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        atom = r ? r->atom : XCB_ATOM_NONE;
        std::free(r);
        for_ = c;
    }
    return atom;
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
