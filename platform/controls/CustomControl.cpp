// zv: utf-8 literals
// Self-drawn controls: TCustomControl, TGraphicControl and the hint window.
#include <QPainter>
#include <QWidget>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/QtBridge.h"

// Gives controls a canvas of their own and a Paint method that does nothing until a subclass
// overrides it. For a windowed control, PaintWindow fills the background and then calls Paint, so
// Paint draws on top of it. The hint window builds on this: CalcHintRect measures the text,
// ActivateHint stores it, sets the bounds and shows the window, and Paint draws the frame and text
// inside the margins the measuring allowed for.
TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

void TCustomControl::PaintWindow(TCanvas* Canvas) {
    // The background is erased first unless the control covers all of it.
    if (!ControlStyle().Contains(csOpaque)) {
        Canvas->Brush()->SetColor(Color());
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->FillRect(ClientRect());
    }
    Paint();
}

void TCustomControl::PaintTo(TCanvas* Canvas, int X, int Y) { TWinControl::PaintTo(Canvas, X, Y); }

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

// ---- Drop-down and hint windows -----------------------------------------------------------------
TDropDownWindow::TDropDownWindow(TComponent* AOwner) : TCustomControl(AOwner) { SetVisible(false); }

QWidget* TDropDownWindow::CreateWidget(QWidget*) {
    auto* w = new TZvWindow(this, nullptr);
    Qt::WindowFlags flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::BypassWindowManagerHint;
    // The hint window asks for this in its constructor, before a widget exists, because the flags
    // are put together here.
    if (inputTransparent_) flags |= Qt::WindowTransparentForInput;
    w->setWindowFlags(flags);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    return w;
}

void TDropDownWindow::ShowNoActivate() {
    SetVisible(true);
    HandleNeeded();
    if (QWidget* w = FrameWidget()) {
        // The widget is a top-level window without a parent, so Left and Top act as screen
        // coordinates.
        w->move(Left(), Top());
        w->show();
        w->raise();
    }
    Invalidate();
}

THintWindow::THintWindow(TComponent* AOwner) : TDropDownWindow(AOwner) {
    // A hint shown under the pointer must not take the pointer from the control it
    // describes (that would end the hint at once).
    SetInputTransparent(true);
    SetColor(clInfoBk);
    Font()->SetColor(clInfoText);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const AnsiString& AHint, void*) {
    EnsureWidgetApplication();
    TRect r{0, 0, MaxWidth, 0};
    Canvas()->SetFont(Font());
    DrawText(Canvas(), AHint, -1, &r,
             DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    // The margins match the insets in Paint: 2 pixels on each side and 1 more on the left. Text
    // measured as 100 by 16 gives a 106 by 20 window, which leaves Paint 101 by 16 for the text,
    // so it wraps as measured.
    r.Right += 6;
    r.Bottom += 4;
    return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const AnsiString& AHint) {
    SetText(AHint);
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    ShowNoActivate();
}

void THintWindow::Paint() {
    TRect r = ClientRect();
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(r);
    Canvas()->Brush()->SetColor(clInfoText);
    Canvas()->FrameRect(r);
    InflateRect(r, -2, -2);
    r.Left += 1;
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas(), Text(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
