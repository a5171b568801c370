#include "controls/VekPanel.h"

#include <algorithm>

namespace {
constexpr int kGripSize = 12;  // the lower right corner that sizes a sizable panel
constexpr int kButtonMargin = 3;
}  // namespace

// ---- TVekPanelCaption ---------------------------------------------------------------------
TVekPanelCaption::TVekPanelCaption(TVekPanel* Owner)
    : owner_(Owner), font_(std::make_unique<TFont>()) {
    font_->SetColor(clHighlightText);
    font_->SetStyle(fsBold);
    font_->OnChange = [this](TObject*) { Changed(); };
}

TVekPanelCaption::~TVekPanelCaption() = default;

void TVekPanelCaption::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TVekPanelCaption*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    visible_ = src->visible_;
    text_ = src->text_;
    height_ = src->height_;
    color_ = src->color_;
    colorTo_ = src->colorTo_;
    minMaxButton_ = src->minMaxButton_;
    font_->Assign(src->font_.get());
    Changed();
}

void TVekPanelCaption::Changed() {
    if (owner_) owner_->CaptionChanged();
}

void TVekPanelCaption::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Changed();
}

void TVekPanelCaption::SetText(const AnsiString& s) {
    if (s == text_) return;
    text_ = s;
    Changed();
}

void TVekPanelCaption::SetHeight(int v) {
    v = std::max(0, v);
    if (v == height_) return;
    height_ = v;
    Changed();
}

void TVekPanelCaption::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}

void TVekPanelCaption::SetColorTo(TColor c) {
    if (c == colorTo_) return;
    colorTo_ = c;
    Changed();
}

void TVekPanelCaption::SetFont(TFont* f) { font_->Assign(f); }

void TVekPanelCaption::SetMinMaxButton(bool v) {
    if (v == minMaxButton_) return;
    minMaxButton_ = v;
    Changed();
}

// ---- TVekPanel ----------------------------------------------------------------------------
TVekPanel::TVekPanel(TComponent* AOwner)
    : TCustomControl(AOwner),
      background_(std::make_unique<TPicture>()),
      captionBar_(std::make_unique<TVekPanelCaption>(this)) {
    controlStyle_ << csAcceptsControls << csOpaque;
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 185, 41);
    background_->OnChange = [this](TObject*) { Invalidate(); };
}

TVekPanel::~TVekPanel() = default;

void TVekPanel::SetBevelInner(TPanelBevel b) {
    if (b == bevelInner_) return;
    bevelInner_ = b;
    Realign();
    Invalidate();
}

void TVekPanel::SetBevelOuter(TPanelBevel b) {
    if (b == bevelOuter_) return;
    bevelOuter_ = b;
    Realign();
    Invalidate();
}

void TVekPanel::SetBevelWidth(int w) {
    w = std::max(1, w);
    if (w == bevelWidth_) return;
    bevelWidth_ = w;
    Realign();
    Invalidate();
}

void TVekPanel::SetBackground(TPicture* p) {
    background_->Assign(p);
    Invalidate();
}

void TVekPanel::SetBackgroundPosition(TBackgroundPosition p) {
    if (p == backgroundPosition_) return;
    backgroundPosition_ = p;
    Invalidate();
}

void TVekPanel::CaptionChanged() {
    Realign();
    Invalidate();
}

void TVekPanel::SetCollapsed(bool v) {
    if (v == collapsed_ || !captionBar_->Visible()) return;
    collapsed_ = v;
    if (v) {
        expandedHeight_ = Height();
        SetHeight(InsideRect().Top + captionBar_->Height() + (Height() - InsideRect().Bottom));
    } else {
        SetHeight(expandedHeight_);
    }
    Invalidate();
}

// ---- Geometry -----------------------------------------------------------------------------
TRect TVekPanel::InsideRect() const {
    TRect r = ClientRect();
    const int outer = bevelOuter_ == bvNone ? 0 : bevelWidth_;
    const int inner = bevelInner_ == bvNone ? 0 : bevelWidth_;
    InflateRect(r, -(outer + inner), -(outer + inner));
    return r;
}

void TVekPanel::AdjustClientRect(TRect& Rect) const {
    Rect = InsideRect();
    InflateRect(Rect, -BorderWidth(), -BorderWidth());
    if (captionBar_->Visible()) Rect.Top += captionBar_->Height();
    if (Rect.Bottom < Rect.Top) Rect.Bottom = Rect.Top;
    if (Rect.Right < Rect.Left) Rect.Right = Rect.Left;
}

TRect TVekPanel::MinMaxButtonRect() const {
    if (!captionBar_->Visible() || !captionBar_->MinMaxButton()) return {};
    const TRect in = InsideRect();
    const int size = std::max(0, captionBar_->Height() - 2 * kButtonMargin);
    const int top = in.Top + kButtonMargin;
    return {in.Right - kButtonMargin - size, top, in.Right - kButtonMargin, top + size};
}

// ---- Painting -----------------------------------------------------------------------------
void TVekPanel::Paint() {
    TCanvas* c = Canvas();
    const TRect in = InsideRect();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    TRect area = in;
    if (captionBar_->Visible()) area.Top += captionBar_->Height();
    if (area.Bottom > area.Top && area.Right > area.Left) PaintBackground(c, area);
    if (captionBar_->Visible()) PaintCaptionBar(c);
    PaintBevels(c);
}

void TVekPanel::PaintBackground(TCanvas* Canvas, const TRect& Area) {
    TGraphic* g = background_->Graphic();
    if (!g || g->Empty()) return;
    const int w = g->Width(), h = g->Height();
    if (w <= 0 || h <= 0) return;
    SaveDC(Canvas);
    IntersectClipRect(Canvas, Area.Left, Area.Top, Area.Right, Area.Bottom);
    switch (backgroundPosition_) {
    case bpStretched:
        Canvas->StretchDraw(Area, g);
        break;
    case bpTiled:
        for (int y = Area.Top; y < Area.Bottom; y += h)
            for (int x = Area.Left; x < Area.Right; x += w) Canvas->Draw(x, y, g);
        break;
    case bpCenter:
        Canvas->Draw(Area.Left + (Area.Width() - w) / 2, Area.Top + (Area.Height() - h) / 2, g);
        break;
    case bpTopRight:
        Canvas->Draw(Area.Right - w, Area.Top, g);
        break;
    case bpBottomLeft:
        Canvas->Draw(Area.Left, Area.Bottom - h, g);
        break;
    case bpBottomRight:
        Canvas->Draw(Area.Right - w, Area.Bottom - h, g);
        break;
    case bpTopLeft:
        Canvas->Draw(Area.Left, Area.Top, g);
        break;
    }
    RestoreDC(Canvas, -1);
}

void TVekPanel::PaintCaptionBar(TCanvas* Canvas) {
    const TRect in = InsideRect();
    TRect bar{in.Left, in.Top, in.Right, std::min(in.Bottom, in.Top + captionBar_->Height())};
    if (bar.Bottom <= bar.Top) return;
    if (captionBar_->ColorTo() == clNone) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(captionBar_->Color());
        Canvas->FillRect(bar);
    } else {
        GradientFillRect(Canvas, bar, captionBar_->Color(), captionBar_->ColorTo(), false);
    }
    TRect text = bar;
    text.Left += 4;
    const TRect button = MinMaxButtonRect();
    if (!IsRectEmpty(button)) {
        text.Right = button.Left - 2;
        TRect b = button;
        DrawFrameControl(Canvas, &b, DFC_CAPTION,
                         collapsed_ ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN);
    }
    Canvas->SetFont(captionBar_->Font());
    Canvas->Brush()->SetStyle(bsClear);
    DrawText(Canvas, captionBar_->Text(), -1, &text,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    Canvas->Brush()->SetStyle(bsSolid);
}

void TVekPanel::PaintBevels(TCanvas* Canvas) {
    TRect r = ClientRect();
    auto ring = [&](TPanelBevel bevel) {
        if (bevel == bvNone) return;
        if (bevel == bvSpace) {
            InflateRect(r, -bevelWidth_, -bevelWidth_);
            return;
        }
        const TColor top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
        const TColor bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
        Frame3D(Canvas, r, top, bottom, bevelWidth_);
    };
    ring(bevelOuter_);
    ring(bevelInner_);
}

// ---- Moving, sizing, collapsing ---------------------------------------------------------
void TVekPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    const TPoint p{X, Y};
    if (PtInRect(MinMaxButtonRect(), p)) {
        SetCollapsed(!collapsed_);
        return;
    }
    const TRect in = InsideRect();
    const bool onCaption = captionBar_->Visible() && Y >= in.Top && Y < in.Top + captionBar_->Height();
    const bool onGrip = canSize_ && X >= Width() - kGripSize && Y >= Height() - kGripSize;
    if (onGrip) drag_ = TDrag::Size;
    else if (canMove_ && (onCaption || !captionBar_->Visible())) drag_ = TDrag::Move;
    else return;
    dragStart_ = ClientToScreen(p);
    dragBounds_ = BoundsRect();
    SetMouseCapture(true);
}

void TVekPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TCustomControl::MouseMove(Shift, X, Y);
    if (drag_ == TDrag::None) return;
    const TPoint now = ClientToScreen({X, Y});
    const int dx = now.X - dragStart_.X, dy = now.Y - dragStart_.Y;
    if (drag_ == TDrag::Move)
        SetBounds(dragBounds_.Left + dx, dragBounds_.Top + dy, dragBounds_.Width(),
                  dragBounds_.Height());
    else
        SetBounds(dragBounds_.Left, dragBounds_.Top, std::max(kGripSize, dragBounds_.Width() + dx),
                  std::max(kGripSize, dragBounds_.Height() + dy));
}

void TVekPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || drag_ == TDrag::None) return;
    drag_ = TDrag::None;
    SetMouseCapture(false);
}
