// zv: utf-8 literals
// Timer, panel, bevel, image and paint box.
#include <QTimer>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/ExtCtrls.h"

// ---- TTimer -------------------------------------------------------------------------------------
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) { UpdateTimer(); }

TTimer::~TTimer() {
    if (timer_) {
        timer_->stop();
        // Cuts the timeout connection first, because its lambda holds a raw pointer to this
        // component and must not run again once the component is gone.
        QObject::disconnect(timer_, nullptr, nullptr, nullptr);
        // Freed inside its own OnTimer: Qt is still delivering the timeout.
        timer_->setProperty("zvFreed", true);
        // When a handler frees its own component, the lambda in UpdateTimer still has to read
        // zvFreed from the QTimer after Timer() returns, so the deletion waits for the event loop.
        // Outside a tick nothing is using it and it goes at once.
        if (inTimer_) timer_->deleteLater();
        else delete timer_;
    }
}

void TTimer::SetEnabled(bool v) {
    // An unchanged value returns early, because UpdateTimer would otherwise restart the period of
    // a running timer.
    if (v == enabled_) return;
    enabled_ = v;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal ms) {
    if (ms == interval_) return;
    interval_ = ms;
    UpdateTimer();
}

// Installing a handler also restarts the current period, since UpdateTimer calls start again. The
// timer runs without a handler too; Timer() just ignores those ticks.
void TTimer::SetOnTimer(TNotifyEvent e) {
    OnTimer = std::move(e);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // An interval of 0 stops the ticking but leaves Enabled true, so setting a positive interval
    // later starts it again.
    bool run = enabled_ && interval_ > 0;
    if (!run) {
        if (timer_) timer_->stop();
        return;
    }
    if (!timer_) {
        EnsureWidgetApplication();
        timer_ = new QTimer();
        // Captured by value so the lambda can still reach the QTimer after a handler has destroyed
        // this component; timer_ would then be a read through a dead object.
        QTimer* t = timer_;
        QObject::connect(t, &QTimer::timeout, t, [this, t] {
            inTimer_ = true;
            try {
                Timer();
            } catch (...) {
                // A handler may free the component and then throw, so the exception is reported
                // without a sender in that case.
                HandleEventException(t->property("zvFreed").toBool() ? nullptr : this);
            }
            // The timer object may have been freed by its own handler.
            if (!t->property("zvFreed").toBool()) inTimer_ = false;
        });
    }
    // Restarting keeps the period counted from now, as setting Interval does.
    timer_->start(int(interval_));
}

void TTimer::Timer() {
    if (OnTimer && enabled_) OnTimer(this);
}

// ---- Panels ------------------------------------------------------------------------------------
namespace {
// Only bvLowered swaps the colours; any other value, bvSpace included, gets the raised look.
// Callers skip bvNone themselves.
void BevelColors(TBevelCut b, TColor& top, TColor& bottom) {
    top = b == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = b == bvLowered ? clBtnHighlight : clBtnShadow;
}
}  // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque,
                     csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
    // A click on the panel (or a label on it) leaves the focus where it is.
    SetClickFocus(false);
}

void TCustomPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TPanelBevel b) {
    bevelInner_ = b;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TPanelBevel b) {
    bevelOuter_ = b;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth w) {
    bevelWidth_ = std::max(1, w);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle b) {
    borderStyle_ = b;
    SetWindowBorder(b == bsSingle ? wbSunken3D : wbNone);
}

// Keeps child controls off the bevels: with BevelWidth 2 and both bevels on, each side moves in by
// 4. The bevel setters call Realign because this rectangle depends on them.
void TCustomPanel::AdjustClientRect(TRect& Rect) const {
    TCustomControl::AdjustClientRect(Rect);
    int bevel = 0;
    if (bevelOuter_ != bvNone) bevel += bevelWidth_;
    if (bevelInner_ != bvNone) bevel += bevelWidth_;
    InflateRect(Rect, -bevel, -bevel);
}

void TCustomPanel::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}

void TCustomPanel::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    // The border between the two bevels is a frame in the panel's own colour, so it shows as plain
    // space.
    if (BorderWidth() > 0) Frame3D(c, r, Color(), Color(), BorderWidth());
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(r);
    AnsiString caption = Caption();
    if (caption.empty()) return;
    // A clear brush keeps the text from painting its own background over the panel.
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    int fh = c->TextHeight("W");
    // Centres one text line in what the bevels left: with Top 1, Bottom 40 and a text height of
    // 13, the line runs from 14 to 27.
    r.Top = (r.Bottom + r.Top - fh) / 2;
    r.Bottom = r.Top + fh;
    // Indexed directly by alignment_, so the entries must stay in the order of the TAlignment
    // values.
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    DrawText(c, caption, -1, &r, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align[alignment_]);
}

// ---- TBevel -------------------------------------------------------------------------------------
TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ << csReplicatable;
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape s) {
    shape_ = s;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle s) {
    style_ = s;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas* c = Canvas();
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    TColor c1 = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    // Draws the left and top edges in a, then the right and bottom edges in b, so two different
    // colours give a raised or sunken box.
    auto rectLines = [c](TColor a, TColor b, TRect r) {
        c->Pen()->SetColor(a);
        c->Polyline({{r.Left, r.Bottom}, {r.Left, r.Top}, {r.Right, r.Top}});
        c->Pen()->SetColor(b);
        c->Polyline({{r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}});
    };
    auto line = [c](TColor col, int x1, int y1, int x2, int y2) {
        c->Pen()->SetColor(col);
        c->MoveTo(x1, y1);
        c->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox: rectLines(c1, c2, {0, 0, w - 1, h - 1}); break;
    case bsFrame:
        // Two single-colour rectangles one pixel apart make an etched frame. The c1 one comes
        // second so that it wins where they cross.
        rectLines(c2, c2, {1, 1, w - 1, h - 1});
        rectLines(c1, c1, {0, 0, w - 2, h - 2});
        break;
    case bsTopLine:
        line(c1, 0, 0, w, 0);
        line(c2, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(c1, 0, h - 2, w, h - 2);
        line(c2, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(c1, 0, 0, 0, h);
        line(c2, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(c1, w - 2, 0, w - 2, h);
        line(c2, w - 1, 0, w - 1, h);
        break;
    case bsSpacer: break;
    }
}

// ---- TImage -------------------------------------------------------------------------------------
TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>()) {
    controlStyle_ << csReplicatable;
    SetBounds(0, 0, 105, 105);
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
}

// Detaches the handler, which captures this, so that the picture cannot call back into a
// half-destroyed image.
TImage::~TImage() { picture_->OnChange = nullptr; }

void TImage::SetPicture(TPicture* p) { picture_->Assign(p); }

void TImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    // Going through PictureChanged resizes the control at once when switched on; switching off
    // keeps the current size.
    PictureChanged();
}

void TImage::SetProportional(bool v) {
    proportional_ = v;
    Invalidate();
}

void TImage::SetTransparent(bool v) {
    transparent_ = v;
    if (TGraphic* g = picture_->Graphic()) g->SetTransparent(v);
    Invalidate();
}

void TImage::PictureChanged() {
    TGraphic* g = picture_->Graphic();
    if (g && transparent_) g->SetTransparent(true);
    // An empty or zero-sized graphic leaves the bounds alone, so the control does not collapse
    // when its picture is cleared.
    if (autoSize_ && g && !g->Empty() && g->Width() > 0 && g->Height() > 0)
        SetBounds(Left(), Top(), g->Width(), g->Height());
    Invalidate();
}

TRect TImage::DestRect() const {
    int w = picture_->Width(), h = picture_->Height();
    int cw = ClientWidth(), ch = ClientHeight();
    // Proportional without Stretch only shrinks: a picture that already fits keeps its natural
    // size.
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            double aspect = double(w) / h;
            // Fits the longer side first, then falls back to the other if that overflows. A
            // 200x150 picture in a 100x50 client gives 100x75, which is too tall, so it becomes
            // 66x50.
            if (w > h) {
                w = cw;
                h = int(cw / aspect);
                if (h > ch) {
                    h = ch;
                    w = int(ch * aspect);
                }
            } else {
                h = ch;
                w = int(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = int(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    // The offsets go negative for a picture larger than the client area, which shows its middle:
    // width 205 in 105 starts at -50.
    if (center_) OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) return;
    Canvas()->StretchDraw(DestRect(), g);
}

// ---- TPaintBox ----------------------------------------------------------------------------------
TPaintBox::TPaintBox(TComponent* AOwner) : TGraphicControl(AOwner) {
    controlStyle_ << csReplicatable;
    SetBounds(0, 0, 105, 105);
}

// Hands OnPaint a canvas already set to the control's font and colour. Nothing is filled here, so
// the handler does all the drawing.
void TPaintBox::Paint() {
    Canvas()->SetFont(Font());
    Canvas()->Brush()->SetColor(Color());
    if (OnPaint) OnPaint(this);
}
