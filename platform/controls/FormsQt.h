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
    // The frame's own-frame filter, let go before the form's part of the object is gone.
    QPointer<QObject> ownFrameFilter;
};

// What the own-frame calls need of a form's private state.
struct TFormFrameAccess {
    static TFormLink* Link(TCustomForm* f) { return f->formLink_.get(); }
    static bool& QuietPos(TCustomForm* f) { return f->quietPos_; }
    static void ApplyWindowFlags(TCustomForm* f) { f->ApplyWindowFlags(); }
    static TCustomForm* MdiParent(TCustomForm* f) { return f->mdiParent_; }
};

// The frame widget of a form that draws its own frame: paints the window's picture, sends
// WM_NCPAINT when it is out of date, turns the mouse into WM_NCHITTEST and WM_NC...
// messages and activation into WM_NCACTIVATE.
void InstallOwnFrameFilter(TCustomForm* Form, QWidget* Frame);
// The window's picture sized to the frame (cleared when the size changed).
QImage& FrameSurface(TCustomForm* Form);
