#pragma once
// The Qt parts of a form's window, shared by the form and the own-frame calls
// (WindowFrame.cpp). Platform code only.
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QRegion>

#include "platform/controls/Forms.h"

struct TFormLink {
    QMenuBar* menuBar = nullptr;
    QMdiArea* mdiArea = nullptr;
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
