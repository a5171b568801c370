// zv: utf-8 literals
// The thread's message queue over Qt's event loop.
#include "platform/controls/MessageQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <deque>

#include "platform/controls/ControlsQt.h"
#include "platform/rtl/Cp949.h"

namespace {

// The QPointer turns null when the widget is destroyed. hasWindow tells that case from a message
// posted without any window, which must not be dropped as gone.
struct TQueued {
    QPointer<QWidget> window;
    bool hasWindow = false;
    TMsg msg;
};

std::deque<TQueued>& Queue() {
    static std::deque<TQueued> queue;
    return queue;
}

// A window whose control is gone counts as gone, though Qt may free the widget later.
bool Gone(const TQueued& e) { return e.hasWindow && (!e.window || !FindControl(e.window.data())); }

// A count rather than a flag, because readers can nest.
int gReaders = 0;
// True while a PumpOne call is waiting in Qt's event loop, so a burst of posts schedules just one.
bool gPumpScheduled = false;

void Schedule();

// What was queued before this turn, as posting each had it; nothing while a reader owns the
// queue (it resumes when the last reader ends).
void PumpOne() {
    // Cleared first, so that a message posted by a handler below can schedule the next turn.
    gPumpScheduled = false;
    auto& q = Queue();
    // The count is taken once: with three messages queued and the first handler posting a fourth,
    // three are handled now and the fourth waits for the next turn. The other conditions are
    // checked again each time, since a handler may empty the queue or start a reader.
    for (std::size_t n = q.size(); n > 0 && !q.empty() && gReaders == 0; --n) {
        TQueued e = q.front();
        // Taken out before dispatching, because the handler may run its own event loop and would
        // meet the same message again.
        q.pop_front();
        if (Gone(e)) continue;  // the window went meanwhile
        DispatchMessage(e.msg);
    }
    if (!q.empty() && gReaders == 0) Schedule();
}

void Schedule() {
    // Without an application the message simply stays queued; a later Push or the end of a reader
    // tries again.
    if (gPumpScheduled || !QCoreApplication::instance()) return;
    gPumpScheduled = true;
    // The queued connection runs PumpOne on a later turn, so posting never calls a window from
    // inside the poster.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { PumpOne(); }, Qt::QueuedConnection);
}

void Push(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TQueued e;
    e.window = static_cast<QWidget*>(h);
    e.hasWindow = h != nullptr;
    e.msg.hwnd = h;
    e.msg.message = Msg;
    e.msg.wParam = WParam;
    e.msg.lParam = LParam;
    // Only the low 32 bits of the millisecond clock are kept, so the value wraps about every 49.7
    // days.
    e.msg.time = DWORD(QDateTime::currentMSecsSinceEpoch());
    e.msg.pt = GetCursorPos();
    Queue().push_back(e);
    Schedule();
}

bool Matches(const TQueued& e, HWND h, UINT lo, UINT hi) {
    if (h && e.msg.hwnd != h) return false;
    // Both ends are inclusive, and 0 with 0 means no limit. A non-zero lo with hi left at 0
    // matches nothing.
    if ((lo || hi) && (e.msg.message < lo || e.msg.message > hi)) return false;
    return true;
}

// Returns the oldest match. Entries of gone windows met on the way are erased even when the caller
// only peeks.
bool Find(TMsg& Msg, HWND h, UINT lo, UINT hi, UINT remove) {
    auto& q = Queue();
    for (auto it = q.begin(); it != q.end();) {
        if (Gone(*it)) {
            it = q.erase(it);
            continue;
        }
        if (Matches(*it, h, lo, hi)) {
            Msg = it->msg;
            if (remove & PM_REMOVE) q.erase(it);
            return true;
        }
        ++it;
    }
    return false;
}

}  // namespace

void QueuePostedMessage(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam) { Push(h, Msg, WParam, LParam); }

bool PeekMessage(TMsg& Msg, HWND hWnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
    // The queue is searched first, so Qt events are processed only when nothing suitable is
    // waiting. The second search finds what that processing queued.
    if (Find(Msg, hWnd, FilterMin, FilterMax, RemoveMsg)) return true;
    EnsureWidgetApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return Find(Msg, hWnd, FilterMin, FilterMax, RemoveMsg);
}

void WaitMessage() {
    EnsureWidgetApplication();
    // Blocking here would leave an already queued message unread until some other event came.
    if (!Queue().empty()) return;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool GetMessage(TMsg& Msg, HWND hWnd, UINT FilterMin, UINT FilterMax) {
    while (!PeekMessage(Msg, hWnd, FilterMin, FilterMax, PM_REMOVE)) WaitMessage();
    // WM_QUIT is removed from the queue and stored in Msg like any other message; only the result
    // differs.
    return Msg.message != WM_QUIT;
}

LRESULT DispatchMessage(const TMsg& Msg) {
    // Looked up again at delivery, so a message whose control no longer exists gives 0.
    TWinControl* c = FindControl(Msg.hwnd);
    if (!c) return 0;
    TMessage m;
    m.Msg = Msg.message;
    m.WParam = Msg.wParam;
    m.LParam = Msg.lParam;
    Deliver(c, m);
    return m.Result;
}

bool TranslateMessage(const TMsg&) { return false; }

int QueuedMessageCount() { return int(Queue().size()); }

TQueueReader::TQueueReader() { ++gReaders; }

TQueueReader::~TQueueReader() {
    // PumpOne does not reschedule itself while a reader lives, so the last reader must restart
    // delivery or the leftovers would wait for the next post.
    if (--gReaders == 0 && !Queue().empty()) Schedule();
}

bool QueueReaderActive() { return gReaders > 0; }

// ---- Input while a reader runs ------------------------------------------------------------------
UINT MouseMessageOf(const QMouseEvent* e) {
    const bool dbl = e->type() == QEvent::MouseButtonDblClick;
    const bool press = e->type() == QEvent::MouseButtonPress || dbl;
    // Tested before the switch, because a move has no button of its own and would fall to the
    // default.
    if (e->type() == QEvent::MouseMove) return WM_MOUSEMOVE;
    switch (e->button()) {
    case Qt::LeftButton: return press ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case Qt::RightButton: return press ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    case Qt::MiddleButton: return press ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return 0;
    }
}

bool QueueInputEvent(TWinControl* c, QEvent* e) {
    // False leaves the event to the caller; with no reader, input is not queued.
    if (gReaders == 0 || !c) return false;
    HWND h = c->Widget();
    if (!h) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        NoteInputState(me->modifiers(), me->buttons());
        const UINT msg = MouseMessageOf(me);
        // A button without a message is still taken: true, with nothing queued.
        if (!msg) return true;
        const QPoint g = me->globalPosition().toPoint();
        const TPoint p = c->ScreenToClient({g.x(), g.y()});
        Push(h, msg, MouseKeysFromQt(me->modifiers(), me->buttons()), MakeLParam(p.X, p.Y));
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(e);
        NoteInputState(we->modifiers(), we->buttons());
        const QPoint g = we->globalPosition().toPoint();
        // The wheel delta goes into the high word as a signed 16-bit value, so -120 becomes
        // 0xFF88. Unlike the mouse messages above, the position stays in screen coordinates.
        Push(h, WM_MOUSEWHEEL,
             WPARAM(MouseKeysFromQt(we->modifiers(), we->buttons())) |
                 (WPARAM(Word(Smallint(we->angleDelta().y()))) << 16),
             MakeLParam(g.x(), g.y()));
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool down = e->type() == QEvent::KeyPress;
        const bool alt = ke->modifiers() & Qt::AltModifier;
        NoteInputState(ke->modifiers(), QGuiApplication::mouseButtons());
        const Word vk = VirtualKeyFromQt(ke->key(), ke->modifiers(), ke->text());
        NoteKey(vk, down);
        if (!vk) return true;
        if (!down) {
            // Bits 31 and 30 say that the key is being released and was down before; the low word
            // is a repeat count of 1.
            Push(h, alt ? WM_SYSKEYUP : WM_KEYUP, vk, LPARAM(0xC0000001));
            return true;
        }
        // Bit 30 marks a key that was already down, bit 29 that Alt is held, and the low word is
        // the repeat count. Alt+S repeating gives 0x60000001.
        const LPARAM keyData = (ke->isAutoRepeat() ? 0x40000000 : 0) | (alt ? 0x20000000 : 0) | 1;
        Push(h, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, keyData);
        // The characters come with their key, as translation would make them.
        if (alt) {
            // Letter codes are upper case; adding 32 turns 'S' (0x53) into 's' (0x73), whatever
            // the state of Shift.
            if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
                Push(h, WM_SYSCHAR, WPARAM(vk >= 'A' && vk <= 'Z' ? vk + 32 : vk), keyData);
        } else if (!ke->text().isEmpty() && ke->text().at(0).unicode() >= 0x20 &&
                   ke->text().at(0).unicode() != 0x7F) {
            // One message per CP949 byte, so a Hangul syllable arrives as two, lead byte first.
            // The unsigned type keeps bytes above 0x7F from becoming negative. Text starting with
            // a control character, such as that of Enter, queues the key message alone.
            for (unsigned char b : cp949::FromWide(ke->text().toStdU16String()))
                Push(h, WM_CHAR, b, keyData);
        }
        return true;
    }
    default:
        return false;
    }
}
