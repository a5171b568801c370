// zv: utf-8 literals
// Forms that draw their own frame, window placement and shape, device contexts outside
// painting and hidden utility windows.
#include "platform/controls/WindowFrame.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWindowStateChangeEvent>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/FormsQt.h"
#include "platform/controls/ScreenCanvas.h"
#include "platform/graphics/GdiInternal.h"

namespace {

// Gives nullptr both for a handle that belongs to no control and for a control that is not a form,
// so one null test in the callers turns away every window that is not a form's.
TCustomForm* FormOf(HWND h) { return dynamic_cast<TCustomForm*>(FindControl(h)); }

// Draws on a form's window picture; the window shows the result once the canvas lets go.
class TWindowSurfaceCanvas : public TCanvas {
public:
    explicit TWindowSurfaceCanvas(TCustomForm* form) : form_(form) {
        // The canvas can outlive its form: the form's removal reaches watch_, which clears form_,
        // and from then on the canvas has no surface, makes no handle and updates no frame.
        form->FreeNotification(&watch_);
        watch_.onFree = [this] { form_ = nullptr; };
    }
    // Called from this destructor because only here does the override still run; in the base
    // destructor the call would reach TCanvas's version and the frame would not be updated.
    ~TWindowSurfaceCanvas() override { FreeHandle(); }
    void FreeHandle() override {
        // Read before the base call, which lets the handle go. A canvas that never got a handle
        // has drawn nothing, so it asks for no repaint.
        const bool had = HandleAllocated();
        TCanvas::FreeHandle();
        if (!had || !form_) return;
        TFormLink* link = TFormFrameAccess::Link(form_);
        // No repaint is asked while paintingFrame is set: Paint is then delivering WM_NCPAINT and
        // copies the surface to the window itself as soon as the handler returns.
        if (QWidget* f = link && !link->paintingFrame ? TWidgetLink::Of(form_)->frame.data() : nullptr)
            f->update();
    }

protected:
    void CreateHandle() override {
        if (form_) CanvasAccess::PaintOn(this, FrameSurface(form_));
    }
    QImage* SurfaceImage() override { return form_ ? &FrameSurface(form_) : nullptr; }

private:
    // Any opRemove counts as the form's, because the form is the one component this watch asked to
    // hear from.
    struct Watch : TComponent {
        Watch() : TComponent(nullptr) {}
        std::function<void()> onFree;
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op == opRemove && onFree) onFree();
        }
    } watch_;
    TCustomForm* form_;
};

// Stands between the frame widget and its events in two steps: activation, state changes and MDI
// title bar presses are looked at for any attached form, while painting, resizing and the mouse
// are taken over only when the form draws its own frame. As a child of the frame it is deleted
// with it.
class TOwnFrameFilter : public QObject {
public:
    TOwnFrameFilter(TCustomForm* form, QWidget* frame) : QObject(frame), form_(form), frame_(frame) {}

protected:
    // True swallows the event, false lets the frame widget handle it as well. Paint and mouse
    // events of an own frame are swallowed, so the widget adds no drawing or mouse handling of its
    // own; activation, state and resize events go on to it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != frame_ || !Attached(frame_)) return false;
        TCustomForm* form = form_;
        switch (e->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            TMessage m;
            m.Msg = WM_NCACTIVATE;
            m.WParam = e->type() == QEvent::WindowActivate;
            Deliver(form, m);
            return false;
        }
        case QEvent::WindowStateChange: {
            // Brought back by the window system while the application was minimized: the
            // application is restored with it.
            auto* change = static_cast<QWindowStateChangeEvent*>(e);
            // The two branches exclude each other, so a window that brings the application back
            // sends no WM_SYSCOMMAND too. The second takes spontaneous events only: a state set by
            // the program itself is not reported back as a command.
            if ((change->oldState() & Qt::WindowMinimized) && !frame_->isMinimized() && Application &&
                Application->Minimized() && form->FormStyle() != fsMDIChild)
                RunGuarded(form, [] { Application->Restore(); });
            else if (e->spontaneous() && form->OwnFrame() && form->FormStyle() != fsMDIChild)
                SystemStateChanged(change->oldState());
            return false;
        }
        case QEvent::MouseButtonPress:
            if (auto* sub = qobject_cast<QMdiSubWindow*>(frame_); sub && !form->OwnFrame())
                SettleTitleBarHover(sub, static_cast<QMouseEvent*>(e));
            break;
        default:
            break;
        }
        if (!form->OwnFrame()) return false;
        switch (e->type()) {
        case QEvent::Paint:
            Paint();
            return true;
        case QEvent::Resize:
            // Marks the frame picture stale even when the size ends up the same as the surface's,
            // so the next paint event sends WM_NCPAINT again.
            TFormFrameAccess::Link(form)->surfaceValid = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            Mouse(static_cast<QMouseEvent*>(e));
            return true;
        default:
            return false;
        }
    }

private:
    // A sub-window learns which part of its title bar is under the pointer from the moves
    // before a press, and only from a move that finds it off a move or resize band: the one
    // move that takes the pointer from where a drag ended (the caption, an edge) to a button
    // leaves it on the part it came from, and the press there would be no click. Two moves
    // to the press point put it right: the first off the band, the second on the part.
    static void SettleTitleBarHover(QMdiSubWindow* sub, QMouseEvent* press) {
        if (press->button() != Qt::LeftButton) return;
        // Handlers of the first move may delete the sub-window; the QPointer then turns null and
        // the loop stops before the second move.
        QPointer<QMdiSubWindow> alive(sub);
        for (int i = 0; i < 2 && alive; ++i) {
            // No button is given, so the sub-window takes these as hovering and not as a drag; the
            // position is that of the press, which is delivered right after.
            QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                             Qt::NoButton, Qt::NoButton, press->modifiers());
            QCoreApplication::sendEvent(sub, &move);
        }
    }

    // The window manager minimised, maximised or restored the window itself (its window menu,
    // its keys): a form drawing its own frame hears the command, as its own buttons give it,
    // once the window system has done it. Back from minimised is no command: the form was
    // minimised with the state it comes back in.
    void SystemStateChanged(Qt::WindowStates was) {
        const Qt::WindowStates now = frame_->windowState();
        WPARAM command = 0;
        // Qt's states are flags and can stand together, so the minimised bit is tested first.
        // Maximised to minimised and maximised gives SC_MINIMIZE; the way back stops at the second
        // test; normal to maximised gives SC_MAXIMIZE, and maximised to normal SC_RESTORE.
        if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized)) command = SC_MINIMIZE;
        else if ((was & Qt::WindowMinimized) || (now & Qt::WindowMinimized)) return;
        else if ((now & Qt::WindowMaximized) && !(was & Qt::WindowMaximized)) command = SC_MAXIMIZE;
        else if ((was & Qt::WindowMaximized) && !(now & Qt::WindowMaximized)) command = SC_RESTORE;
        if (!command) return;
        TMessage m;
        m.Msg = WM_SYSCOMMAND;
        m.WParam = command;
        Deliver(form_, m);
    }

    void Paint() {
        TCustomForm* form = form_;
        TFormLink* link = TFormFrameAccess::Link(form);
        // Called for its side effect: when the form's size has changed it rebuilds the surface and
        // clears surfaceValid, which the next line tests.
        FrameSurface(form);
        // The surface is marked valid before the handler runs, not after it, so that a size change
        // made by the handler clears the mark again and the next paint asks for a new frame.
        if (!link->surfaceValid) {
            // The handler draws through GetWindowDC; WParam 1 stands for the whole band.
            link->surfaceValid = true;
            link->paintingFrame = true;
            TMessage m;
            m.Msg = WM_NCPAINT;
            m.WParam = 1;
            if (!Deliver(form, m)) return;
            link->paintingFrame = false;
        }
        QPainter p(frame_);
        // Source mode replaces the window's pixels, alpha included. Normal blending would let what
        // was there before show through the transparent parts of the surface.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        // The surface is fetched again because the WM_NCPAINT handler may have resized the form.
        p.drawImage(0, 0, FrameSurface(form));
    }

    // Turns one Qt mouse event into window messages. With the mouse captured the form gets a
    // single client message; otherwise it is asked WM_NCHITTEST first, the cursor follows the
    // answer, and only a hit on the frame band is followed by a WM_NC message.
    void Mouse(QMouseEvent* e) {
        TCustomForm* form = form_;
        NoteInputState(e->modifiers(), e->buttons());
        const bool dbl = e->type() == QEvent::MouseButtonDblClick;
        const bool right = e->button() == Qt::RightButton;
        UINT msg = WM_MOUSEMOVE;
        if (e->type() == QEvent::MouseButtonPress || dbl)
            msg = right ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN);
        else if (e->type() == QEvent::MouseButtonRelease)
            msg = right ? WM_RBUTTONUP : WM_LBUTTONUP;
        // Presses and releases of buttons other than left and right are dropped. Moves are let
        // through first, since a Qt move event carries no button of its own.
        if (e->type() != QEvent::MouseMove && e->button() != Qt::LeftButton && !right) return;
        // The pointer's screen point is exact. The point in the window the window system gives
        // with it is taken against where the window stood when the pointer moved: while the
        // window is being moved it lags behind the moves asked, and would count the last of
        // them again. Window points are made from the screen point and the window's origin.
        const QPoint g = e->globalPosition().toPoint();
        TMessage m;
        if (form->MouseCapture()) {
            // A captured mouse reports in client coordinates, wherever it is.
            const QPoint p = frame_->mapFromGlobal(g);
            const TRect c = form->OwnClientRect();
            m.Msg = msg;
            m.WParam = MouseKeysFromQt(e->modifiers(), e->buttons());
            // The client rectangle lies in window coordinates, so its corner is taken off. With
            // the window at (100, 50), the pointer at (130, 90) and the client corner at (4, 24),
            // the window point is (30, 40) and the message carries (26, 16). Left of or above the
            // client area the values are negative.
            m.LParam = MakeLParam(p.x() - c.Left, p.y() - c.Top);
            Deliver(form, m);
            return;
        }
        m.Msg = WM_NCHITTEST;
        m.LParam = MakeLParam(g.x(), g.y());
        // The handler's answer is used only if the delivery succeeded; otherwise neither the form
        // nor the frame is touched again.
        if (!Deliver(form, m)) return;
        const int hit = int(m.Result);
        const TCursor cursor = CursorForHit(hit);
        if (cursor == crDefault) frame_->unsetCursor();
        else frame_->setCursor(CursorForQt(cursor));
        if (hit == HTCLIENT || hit == HTNOWHERE || hit == HTTRANSPARENT) return;
        TMessage nc;
        // The client and non-client mouse messages run in the same order a fixed distance apart,
        // so one subtraction converts them all: WM_MOUSEMOVE becomes WM_NCMOUSEMOVE, and
        // WM_LBUTTONDOWN, one above it, becomes WM_NCLBUTTONDOWN.
        nc.Msg = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        nc.WParam = WPARAM(hit);
        nc.LParam = MakeLParam(g.x(), g.y());
        Deliver(form, nc);
    }

    TCustomForm* form_;
    QWidget* frame_;
};

// A hidden window that hands its messages to a method.
class TUtilityWindow : public TWinControl {
public:
    explicit TUtilityWindow(TControl::TWndMethod method) : TWinControl(nullptr) {
        // Its own setting-up is no message for the method.
        SetVisible(false);
        method_ = std::move(method);
    }
    AnsiString ClassName() const override { return "TUtilityWindow"; }
    // The method gets every message in place of the inherited handling, so whatever it leaves
    // alone gets no default treatment. While method_ is still empty, during construction, messages
    // are dropped.
    void WndProc(TMessage& Message) override {
        if (method_) method_(Message);
    }

private:
    TControl::TWndMethod method_;
};

}  // namespace

void InstallOwnFrameFilter(TCustomForm* Form, QWidget* Frame) {
    // Without tracking Qt reports moves only while a button is down, and the cursor could not
    // follow the hit code as the pointer passes over the band.
    Frame->setMouseTracking(true);
    auto* filter = new TOwnFrameFilter(Form, Frame);
    Frame->installEventFilter(filter);
    TFormFrameAccess::Link(Form)->ownFrameFilter = filter;
}

// Returns the form's lasting window picture, made to fit its present size. After a size change the
// old picture is kept at the top left, new area starts transparent, and surfaceValid is cleared. A
// form of zero width or height still gets one pixel, so that the image is never null for lack of
// size.
QImage& FrameSurface(TCustomForm* Form) {
    TFormLink* link = TFormFrameAccess::Link(Form);
    const QSize size(std::max(1, Form->Width()), std::max(1, Form->Height()));
    if (link->surface.size() != size) {
        QImage old = link->surface;
        link->surface = QImage(size, QImage::Format_ARGB32_Premultiplied);
        link->surface.fill(Qt::transparent);
        if (!old.isNull()) {
            QPainter p(&link->surface);
            p.drawImage(0, 0, old);
        }
        link->surfaceValid = false;
    }
    return link->surface;
}

// ---- Painting a window from its WM_PAINT -------------------------------------------------------
namespace {
// One open BeginPaint. Its canvas's address is the HDC given out, so sessions are held by pointer
// and stay in place when the list grows. The canvas is declared after the painter it draws through
// and is therefore destroyed before it.
struct TPaintSession {
    QPointer<QWidget> widget;
    QPainter painter;
    TCanvas canvas;
};
std::vector<std::unique_ptr<TPaintSession>>& PaintSessions() {
    static std::vector<std::unique_ptr<TPaintSession>> sessions;
    return sessions;
}
// Takes the session out of the list before closing it, then detaches the canvas before its painter
// ends. The erase makes the caller's iterators unusable.
void EndSession(std::vector<std::unique_ptr<TPaintSession>>::iterator it) {
    std::unique_ptr<TPaintSession> s = std::move(*it);
    PaintSessions().erase(it);
    s->canvas.Detach();
    if (s->painter.isActive()) s->painter.end();
}
}  // namespace

HDC BeginPaint(HWND hWnd, PAINTSTRUCT& Paint) {
    Paint = {};
    TWinControl* c = FindControl(hWnd);
    if (!c) return nullptr;
    // The paint being delivered to this window is what gets painted.
    for (TDeliveryFrame* f = CurrentDelivery(); f; f = f->prev) {
        // Deliveries are walked from the innermost outwards, since a handler may have set off
        // other messages, to this window or others, before it calls BeginPaint.
        if (f->control != c || !f->event || f->event->type() != QEvent::Paint) continue;
        auto* w = qobject_cast<QWidget*>(f->receiver);
        // Qt allows one active painter on a widget, so a second BeginPaint within the same paint
        // gives nullptr.
        if (!w || w->paintingActive()) return nullptr;
        auto session = std::make_unique<TPaintSession>();
        session->widget = w;
        if (!session->painter.begin(w)) return nullptr;
        const QRect r = static_cast<QPaintEvent*>(f->event)->rect();
        session->painter.setClipRect(r);
        session->canvas.Attach(&session->painter);
        Paint.hdc = &session->canvas;
        // QRect's right() and bottom() are the last pixels inside, while a TRect ends one past
        // them: a rectangle from 0 that is 100 wide has right() 99 and gives Right 100.
        Paint.rcPaint = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        // The session is listed before the erase message goes out, so a handler that draws or ends
        // the paint already finds it open.
        PaintSessions().push_back(std::move(session));
        Paint.fErase = c->Perform(WM_ERASEBKGND, WPARAM(Paint.hdc), 0) == 0;
        return Paint.hdc;
    }
    return nullptr;
}

bool EndPaint(HWND, const PAINTSTRUCT& Paint) {
    auto& sessions = PaintSessions();
    // The window handle is not looked at; the device context alone identifies the session. Ending
    // the same paint twice returns false the second time.
    auto it = std::find_if(sessions.begin(), sessions.end(), [&](const auto& s) { return &s->canvas == Paint.hdc; });
    if (it == sessions.end()) return false;
    EndSession(it);
    return true;
}

// Closes what a handler left open without EndPaint, because a painter must not stay active on a
// widget past its paint event. Sessions whose widget has been deleted are closed too.
void EndOpenPaints(QWidget* w) {
    auto& sessions = PaintSessions();
    for (auto it = sessions.begin(); it != sessions.end();) {
        if ((*it)->widget == w || !(*it)->widget) {
            EndSession(it);
            // EndSession has erased from the vector, so the search starts over from a fresh
            // iterator.
            it = sessions.begin();
        } else {
            ++it;
        }
    }
}

// ---- Placement ---------------------------------------------------------------------------------
bool SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT Flags) {
    if (auto* client = dynamic_cast<TMdiClientWindow*>(FindControl(hWnd))) {
        if (Flags & SWP_FRAMECHANGED) client->ApplyFrame();
        return true;
    }
    TCustomForm* form = FormOf(hWnd);
    if (!form) return false;
    // Each step below can run the form's handlers, and these may free the form; the guard is asked
    // after each before the form is touched again.
    TDeliveryScope guard(form);
    WINDOWPOS wp;
    wp.hwnd = hWnd;
    wp.hwndInsertAfter = hWndInsertAfter;
    wp.x = X;
    wp.y = Y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = Flags;
    // The handler gets the address of wp and may change it. Everything from here on reads wp, not
    // the arguments.
    form->Perform(WM_WINDOWPOSCHANGING, 0, LPARAM(&wp));
    if (guard.Freed()) return false;
    bool& quiet = TFormFrameAccess::QuietPos(form);
    const bool wasQuiet = quiet;
    quiet = true;
    // Puts the earlier value back on every way out, so nested calls leave the flag as they found
    // it. The flag belongs to the form, so nothing is written once the form is freed.
    struct Restore {
        TDeliveryScope& g;
        TCustomForm* f;
        bool& q;
        bool was;
        ~Restore() {
            if (!g.Freed()) q = was;
        }
    } restore{guard, form, quiet, wasQuiet};
    if (!(wp.flags & SWP_NOZORDER) && (wp.hwndInsertAfter == HWND_TOPMOST || wp.hwndInsertAfter == HWND_NOTOPMOST)) {
        TFormFrameAccess::Link(form)->topMost = wp.hwndInsertAfter == HWND_TOPMOST;
        TFormFrameAccess::ApplyWindowFlags(form);
    }
    // A half that is not to change is filled from the form's present bounds: with SWP_NOSIZE, X
    // 10, Y 20 and a form of 300 by 200, SetBounds gets (10, 20, 300, 200) whatever cx and cy say.
    if ((wp.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const int l = wp.flags & SWP_NOMOVE ? form->Left() : wp.x;
        const int t = wp.flags & SWP_NOMOVE ? form->Top() : wp.y;
        const int w = wp.flags & SWP_NOSIZE ? form->Width() : wp.cx;
        const int h = wp.flags & SWP_NOSIZE ? form->Height() : wp.cy;
        form->SetBounds(l, t, w, h);
        if (guard.Freed()) return false;
    }
    if (wp.flags & SWP_FRAMECHANGED) {
        form->FrameChanged();
        if (guard.Freed()) return false;
    }
    // If both flags are set, showing wins.
    if (wp.flags & SWP_SHOWWINDOW) form->Show();
    else if (wp.flags & SWP_HIDEWINDOW) form->Hide();
    return !guard.Freed();
}

int SetWindowRgn(HWND hWnd, HRGN Rgn, bool Redraw) {
    // Takes ownership before any test, so the region is deleted on the failing returns as well and
    // the caller must not use it after the call.
    std::unique_ptr<TRgn> owned(Rgn);
    TCustomForm* form = FormOf(hWnd);
    QWidget* f = form ? TWidgetLink::Of(form)->frame.data() : nullptr;
    if (!f) return 0;
    TFormLink* link = TFormFrameAccess::Link(form);
    if (!Rgn) {
        f->clearMask();
        link->hasRegion = false;
    } else {
        QRegion r;
        for (const TRect& x : Rgn->Rects) r += QRect(x.Left, x.Top, x.Width(), x.Height());
        f->setMask(r);
        link->hasRegion = true;
    }
    if (Redraw) f->update();
    return 1;
}

bool HasWindowRgn(HWND hWnd) {
    TCustomForm* form = FormOf(hWnd);
    return form && TFormFrameAccess::Link(form)->hasRegion;
}

int GetWindowRgn(HWND hWnd, HRGN Rgn) {
    TCustomForm* form = FormOf(hWnd);
    QWidget* f = form ? TWidgetLink::Of(form)->frame.data() : nullptr;
    // hasRegion is asked because the mask cannot tell: it is empty both for a form without a
    // region and for one given a region without rectangles. The first answers RGN_ERROR, the
    // second NULLREGION.
    if (!f || !Rgn || !TFormFrameAccess::Link(form)->hasRegion) return RGN_ERROR;
    Rgn->Rects.clear();
    for (const QRect& r : f->mask()) Rgn->Rects.push_back({r.x(), r.y(), r.x() + r.width(), r.y() + r.height()});
    if (Rgn->Rects.empty()) return NULLREGION;
    return Rgn->Rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The caller owns the returned canvas and ends it with ReleaseDC. A form whose handle is not
// allocated gives nullptr.
HDC GetWindowDC(HWND hWnd) {
    if (!hWnd) {
        EnsureWidgetApplication();
        return new TScreenCanvas;
    }
    TCustomForm* form = FormOf(hWnd);
    if (!form || !form->HandleAllocated()) return nullptr;
    return new TWindowSurfaceCanvas(form);
}

HDC GetDC(HWND hWnd) {
    if (!hWnd) return GetWindowDC(nullptr);
    return nullptr;
}

int ReleaseDC(HWND, HDC DC) {
    if (!DC) return 0;
    // Deleting a form's window canvas is also what makes the window show the drawing, through
    // FreeHandle. A context from BeginPaint is part of its session and must go to EndPaint
    // instead.
    delete DC;
    return 1;
}

HWND AllocateHWnd(TControl::TWndMethod Method) {
    EnsureWidgetApplication();
    auto* w = new TUtilityWindow(std::move(Method));
    return w->Handle();
}

// The cast restricts this to windows made by AllocateHWnd; handles of other controls are left
// alone.
void DeallocateHWnd(HWND Wnd) {
    if (auto* w = dynamic_cast<TUtilityWindow*>(FindControl(Wnd))) delete w;
}

namespace {
// The bits are worked out from the form's properties at each call; the only one stored on its own
// is the removal of the caption.
LPARAM FormStyle(TCustomForm* form) {
    LPARAM s = 0;
    const TBorderStyle b = form->BorderStyle();
    if (b != bsNone && !TFormFrameAccess::Link(form)->captionRemoved) s |= WS_CAPTION;
    if (b == bsSizeable || b == bsSizeToolWin) s |= WS_THICKFRAME;
    const TBorderIcons icons = form->BorderIcons();
    if (icons.Contains(biSystemMenu)) s |= WS_SYSMENU;
    if (icons.Contains(biMinimize)) s |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) s |= WS_MAXIMIZEBOX;
    if (IsWindowVisible(form->Handle())) s |= WS_VISIBLE;
    return s;
}
}  // namespace

LPARAM SetWindowLong(HWND hWnd, int Index, LPARAM NewLong) {
    if (Index == GWL_EXSTYLE) {
        auto* client = dynamic_cast<TMdiClientWindow*>(FindControl(hWnd));
        if (!client) return 0;
        const LPARAM old = client->ExStyle();
        client->SetExStyle(NewLong & WS_EX_CLIENTEDGE);
        return old;
    }
    TCustomForm* form = FormOf(hWnd);
    if (!form || Index != GWL_STYLE) return 0;
    const LPARAM old = FormStyle(form);
    TFormFrameAccess::Link(form)->captionRemoved = (NewLong & WS_CAPTION) == 0;
    // Flags are applied only if the visible result changed. A form with bsNone has no WS_CAPTION
    // before or after, so asking for one records the wish but leaves the window untouched.
    if (((old ^ FormStyle(form)) & WS_CAPTION) != 0) TFormFrameAccess::ApplyWindowFlags(form);
    return old;
}

LPARAM GetWindowLong(HWND hWnd, int Index) {
    if (Index == GWL_EXSTYLE) {
        auto* client = dynamic_cast<TMdiClientWindow*>(FindControl(hWnd));
        return client ? client->ExStyle() : 0;
    }
    if (Index == GWL_STYLE) {
        TCustomForm* form = FormOf(hWnd);
        return form ? FormStyle(form) : 0;
    }
    if (Index != GWL_HWNDPARENT) return 0;
    TCustomForm* form = FormOf(hWnd);
    if (!form) return 0;
    if (form->FormStyle() == fsMDIChild) {
        TCustomForm* parent = TFormFrameAccess::MdiParent(form);
        // An MDI child's owner is its parent form's widget, or 0 as long as that parent has no
        // handle.
        return parent && parent->HandleAllocated() ? LPARAM(parent->Widget()) : 0;
    }
    if (!Application || Application->MainForm() == form) return 0;
    return LPARAM(Application->Handle());
}

bool IsWindowVisible(HWND hWnd) {
    TWinControl* c = FindControl(hWnd);
    // Follows Qt's meaning of visible: shown along with its parents, even if other windows cover
    // it. A control without a handle or frame counts as hidden.
    return c && c->HandleAllocated() && TWidgetLink::Of(c)->frame && TWidgetLink::Of(c)->frame->isVisible();
}
