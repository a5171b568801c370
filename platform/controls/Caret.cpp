// zv: utf-8 literals
// The caret: a small child widget of the owning window, toggled by a timer.
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTimer>
#include <QWidget>

#include "platform/controls/Caret.h"
#include "platform/controls/ControlsQt.h"
#include "platform/controls/SystemInfo.h"

namespace {
// Drawn in the inverse of white, as the system's caret over a window background.
class TCaretMark : public QWidget {
public:
    explicit TCaretMark(QWidget* parent) : QWidget(parent) {
        // Clicks on the mark pass to the widget below, and with no focus policy it can't take the
        // keyboard from the window it blinks in.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
};

// The mark is a Qt child of host and dies with it, so both are QPointers that turn null by
// themselves. The timer has no parent, so only the destructor frees it.
struct TCaret {
    HWND window = nullptr;
    QPointer<QWidget> host;
    QPointer<TCaretMark> mark;
    QTimer* timer = nullptr;
    int width = 1, height = 1;
    TPoint pos{};
    // Counts hides still to be undone; 0 means shown. A new caret at 1 needs one ShowCaret, and
    // after one more HideCaret (2) it needs two.
    int hides = 1;
    bool drawn = true;

    ~TCaret() {
        delete timer;
        delete mark.data();
    }
    void Update() {
        if (!mark || !host) return;
        // Client coordinates: a self-drawn window's border lies outside them.
        TRect nc{};
        if (TWinControl* c = FindControl(window)) nc = c->NonClientInsets();
        mark->setGeometry(pos.X + nc.Left, pos.Y + nc.Top, width, height);
        mark->setVisible(hides == 0 && drawn);
        // Siblings created after the mark would otherwise cover it.
        if (mark->isVisible()) mark->raise();
    }
};
TCaret* gCaret = nullptr;

void EndCaret() {
    // The global is cleared before the delete, so nothing that runs during destruction can reach
    // the dying caret.
    TCaret* c = gCaret;
    gCaret = nullptr;
    delete c;
}

// The caret whose window still exists; one whose window went is ended.
TCaret* Live() {
    if (gCaret && !gCaret->host) EndCaret();
    return gCaret;
}
}  // namespace

unsigned GetCaretBlinkTime() {
    if (QGuiApplication::instance()) {
        // Qt gives the time of a full on and off cycle, so 1000 becomes 500 per phase. Without an
        // application, or with a value not above 0, 530 is used.
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        if (flash > 0) return unsigned(flash / 2);
    }
    return 530;
}

bool CreateCaret(HWND Window, HBITMAP, int Width, int Height) {
    TWinControl* c = FindControl(Window);
    QWidget* w = c ? c->Widget() : nullptr;
    if (!w) return false;
    // The old caret ends only once the new window has proved usable; a failed call leaves it as it
    // was.
    EndCaret();
    auto* caret = new TCaret;
    caret->window = Window;
    caret->host = w;
    caret->width = Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER);
    caret->height = Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER);
    caret->mark = new TCaretMark(w);
    caret->timer = new QTimer;
    caret->timer->setInterval(int(GetCaretBlinkTime()));
    // The slot captures nothing and asks Live for the caret, so it never holds a pointer to one
    // that has ended.
    QObject::connect(caret->timer, &QTimer::timeout, [] {
        if (TCaret* k = Live()) {
            k->drawn = !k->drawn;
            k->Update();
        }
    });
    caret->timer->start();
    gCaret = caret;
    caret->Update();
    return true;
}

bool DestroyCaret() {
    if (!Live()) return false;
    EndCaret();
    return true;
}

bool SetCaretPos(int X, int Y) {
    TCaret* k = Live();
    if (!k) return false;
    k->pos = {X, Y};
    k->drawn = true;
    // Restarting the timer gives the drawn phase its full length, so the caret stays visible while
    // it is being moved repeatedly.
    k->timer->start();
    k->Update();
    // The input method's candidate window follows the caret.
    if (QGuiApplication::instance()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
    return true;
}

bool GetCaretPos(TPoint* Point) {
    TCaret* k = Live();
    if (!k || !Point) return false;
    *Point = k->pos;
    return true;
}

bool ShowCaret(HWND Window) {
    TCaret* k = Live();
    if (!k || (Window && Window != k->window)) return false;
    // The count stops at 0, so surplus shows are not saved up against a later HideCaret. Only the
    // step from 1 to 0 restarts the blink.
    if (k->hides > 0 && --k->hides == 0) {
        k->drawn = true;
        k->timer->start();
    }
    k->Update();
    return true;
}

bool HideCaret(HWND Window) {
    TCaret* k = Live();
    if (!k || (Window && Window != k->window)) return false;
    ++k->hides;
    k->Update();
    return true;
}

TCaretInfo GetCaretInfo() {
    TCaretInfo info;
    if (TCaret* k = Live()) {
        info.Window = k->window;
        info.Rect = {k->pos.X, k->pos.Y, k->pos.X + k->width, k->pos.Y + k->height};
        info.Shown = k->hides == 0;
        info.Drawn = info.Shown && k->drawn;
    }
    return info;
}
