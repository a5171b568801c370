#pragma once
// The Qt parts of a form's window, shared by the form and the own-frame calls
// (WindowFrame.cpp). Platform code only.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <memory>
#include <QMenuBar>
#include <QPointer>
#include <QRegion>

#include "platform/controls/Forms.h"

// An MDI frame's client window: a window of its own over the frame's QMdiArea, whose
// procedure can be replaced like any control's. Qt's events on the area become its messages:
// a paint of the empty area is WM_PAINT (its default erases through BeginPaint, which sends
// WM_ERASEBKGND), a mouse event over it asks WM_NCHITTEST first and goes on to the frame
// when the answer is HTTRANSPARENT, and a size change sends WM_MDICLIENTFRAME. It tells the
// children of activation as the window system's MDI client does: WM_NCACTIVATE and
// WM_MDIACTIVATE (WParam the child losing it, LParam the one getting it).
class TMdiClientWindow : public TWinControl {
public:
    explicit TMdiClientWindow(QMdiArea* Area);
    ~TMdiClientWindow() override;
    AnsiString ClassName() const override { return "MDIClient"; }
    QMdiArea* Area() const { return area_; }
    // The area inside its edge and scroll bars.
    TRect ClientRect() const override;
    TPoint ClientOrigin() const override;
    void Invalidate() override;
    void Update() override;
    void WndProc(TMessage& Message) override;
    // GWL_EXSTYLE: WS_EX_CLIENTEDGE while the area has its sunken edge. A change shows with
    // SetWindowPos(SWP_FRAMECHANGED), as the window system redraws a frame only then.
    LPARAM ExStyle() const { return exStyle_; }
    void SetExStyle(LPARAM Value) { exStyle_ = Value; }
    void ApplyFrame();

private:
    // The window is the area's: gone with it, never made again.
    void CreateHandle() override {}
    bool Filter(QObject* Watched, QEvent* Event);
    void SyncBounds();
    bool Mouse(QMouseEvent* Event);
    void SubWindowActivated(QMdiSubWindow* Sub);
    void FrameActivation(bool Active);

    QPointer<QMdiArea> area_;
    QPointer<QObject> filter_;
    LPARAM exStyle_ = WS_EX_CLIENTEDGE;
    QPointer<QWidget> frameWindow_;
    QPointer<QMdiSubWindow> activeSub_;  // the active child, also while the frame is inactive
    bool captionActive_ = false;
};

struct TFormLink {
    QMenuBar* menuBar = nullptr;
    QMdiArea* mdiArea = nullptr;
    std::unique_ptr<TMdiClientWindow> client;
    QMdiSubWindow* subWindow = nullptr;
    // The whole window's picture while the form draws its own frame: what the window shows
    // around its client window, kept until drawn over.
    QImage surface;
    bool surfaceValid = false;
    bool paintingFrame = false;
    bool hasRegion = false;
    bool topMost = false;
    // The window style went without WS_CAPTION (SetWindowLong): no title bar of the system.
    bool captionRemoved = false;
    // The caption the platform draws (a title bar without buttons) shows the window active.
    bool captionActive = false;
    // The frame's own-frame filter, let go before the form's part of the object is gone.
    QPointer<QObject> ownFrameFilter;
};

// While an MDI frame's current child is maximised the frame's menu bar carries the child's
// icon (its system menu) at the left and its minimise, restore and close buttons (those its
// border icons give it) at the right; otherwise neither. True when the bar changed.
bool ShowMdiChildControls(QWidget* Frame);

// An MDI child's system menu (its caption's icon, and the frame's menu bar while it is
// maximised) as the window system's: restore, move, size, minimise, maximise, close and next,
// in the place of the toolkit's entries. Once per sub-window.
void InstallMdiSystemMenu(QMdiSubWindow* Sub);
// Greys its entries by the child's state and border icons (also done as it opens).
void UpdateMdiSystemMenu(QMdiSubWindow* Sub);

// What the own-frame calls need of a form's private state.
struct TFormFrameAccess {
    static TFormLink* Link(TCustomForm* f) { return f->formLink_.get(); }
    static bool& QuietPos(TCustomForm* f) { return f->quietPos_; }
    static void ApplyWindowFlags(TCustomForm* f) { f->ApplyWindowFlags(); }
    static bool HoldWindowSystemSize(TCustomForm* f, int& w, int& h) { return f->HoldWindowSystemSize(w, h); }
    static TCustomForm* MdiParent(TCustomForm* f) { return f->mdiParent_; }
};

// The frame widget of a form that draws its own frame: paints the window's picture, sends
// WM_NCPAINT when it is out of date, turns the mouse into WM_NCHITTEST and WM_NC...
// messages and activation into WM_NCACTIVATE.
void InstallOwnFrameFilter(TCustomForm* Form, QWidget* Frame);
// The window's picture sized to the frame (cleared when the size changed).
QImage& FrameSurface(TCustomForm* Form);

// ---- The window manager's frame ------------------------------------------------------------
// What the frame of a top-level window offers the user: a title bar, its close, minimise and
// maximise buttons, and a border to drag. X window managers read it from the window's Motif
// hints. The toolkit writes those from its window flags but cannot say "a title bar without a
// close button" (a window without button flags gets every function), so the platform writes
// them itself: each time the window is about to be mapped, and at once when they change.
// Without Title the window draws its whole frame itself and the window manager draws none.
struct TFrameDecor {
    bool Title = true, Close = true, Minimize = true, Maximize = true, Sizeable = true;
    bool operator==(const TFrameDecor&) const = default;
};
// The frame of a border style and its icons: a dialog or tool-window frame has no minimise or
// maximise button, and without the system menu there is no button at all.
TFrameDecor FrameDecorOf(TBorderStyle Style, TBorderIcons Icons);
// Gives the window that frame (a window without a frame: Decor nullptr, the toolkit's hints).
void SetFrameDecor(QWidget* Window, const TFrameDecor* Decor);
// The Motif hint words (flags, functions, decorations) the window's frame was given; all 0
// when the platform left the hints to the toolkit.
// Whether a window manager that reports its frames runs (X11 with a window manager).
bool WindowManagerFramesKnown();
// The window manager's frame around the top-level window, asked of it before the window is
// mapped for the frame it will get (zeros when it does not answer).
QMargins WindowManagerFrame(QWidget* Window);
struct TMotifHints {
    uint32_t Flags = 0, Functions = 0, Decorations = 0;
};
TMotifHints FrameMotifHints(const QWidget* Window);
// Brings back, made anew, a shown top-level window that another X client destroyed.
void WatchDestroyedWindows();
