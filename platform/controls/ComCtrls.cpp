// Status bar and progress bar, both self-drawn.
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"

// ---- Panels ---------------------------------------------------------------------------------
void TStatusPanel::SetText(const AnsiString& s) {
    if (s == text_) return;
    text_ = s;
    Changed(false);
}

void TStatusPanel::SetWidth(int w) {
    if (w == width_) return;
    width_ = w;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle s) {
    style_ = s;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel b) {
    bevel_ = b;
    Changed(false);
}

void TStatusPanel::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
        // The fields are written directly instead of through the setters, so the whole copy
        // reports one change and not five.
        text_ = p->text_;
        width_ = p->width_;
        alignment_ = p->alignment_;
        style_ = p->style_;
        bevel_ = p->bevel_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

// The lambda is the factory the collection makes its items with. The static_casts in Items and Add
// rely on it producing TStatusPanel objects.
TStatusPanels::TStatusPanels(TStatusBar* StatusBar)
    : TCollection([](TCollection* c) { return new TStatusPanel(c); }), statusBar_(StatusBar) {}

// The item is ignored and the whole bar repainted, because a panel's left edge is the sum of the
// widths before it: one new width moves all panels to its right.
void TStatusPanels::Update(TCollectionItem*) { statusBar_->Invalidate(); }

// ---- TStatusBar -------------------------------------------------------------------------------
TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), panels_(std::make_unique<TStatusPanels>(this)) {
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool v) {
    if (v == simplePanel_) return;
    simplePanel_ = v;
    Invalidate();
}

void TStatusBar::SetSimpleText(const AnsiString& s) {
    if (s == simpleText_) return;
    simpleText_ = s;
    if (simplePanel_) Invalidate();
}

void TStatusBar::SetSizeGrip(bool v) {
    sizeGrip_ = v;
    Invalidate();
}

// Widths 50, 80 and 50 in a client 300 wide give the spans 0 to 48, 50 to 128 and 130 to 298: the
// last panel ignores its own width and runs to the client edge. The max keeps a rectangle from
// turning inside out when a panel is narrower than the gap or starts beyond the edge.
TRect TStatusBar::PanelRect(int i) const {
    int n = panels_->Count();
    if (i < 0 || i >= n) throw EListError(Format("List index out of bounds (%d)", i));
    int x = 0;
    for (int k = 0; k < i; ++k) x += panels_->Items(k)->Width();
    TRect cr = ClientRect();
    int right = i == n - 1 ? cr.Right : x + panels_->Items(i)->Width();
    // Parts are two pixels apart, as the common control draws them.
    return {x, 2, std::max(x, right - 2), cr.Bottom};
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
    if (OnDrawPanel) OnDrawPanel(this, Panel, Rect);
}

void TStatusBar::Paint() {
    TCanvas* c = Canvas();
    TRect cr = ClientRect();
    c->Brush()->SetColor(Color());
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(cr);
    c->SetFont(Font());
    // Indexed by the panel's TAlignment below, so the entries must stay in the order of that
    // enum's values.
    static const unsigned align[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    const unsigned textFlags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (simplePanel_ || panels_->Count() == 0) {
        TRect r{2, 2, cr.Right - 2, cr.Bottom};
        if (simplePanel_) {
            c->Brush()->SetStyle(bsClear);
            TRect t = r;
            InflateRect(t, -2, 0);
            DrawText(c, simpleText_, -1, &t, textFlags | DT_LEFT);
        }
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* p = panels_->Items(i);
            TRect r = PanelRect(i);
            // BF_ADJUST shrinks r by the edge just drawn, so text and owner drawing stay inside
            // the bevel. With pbNone r keeps its full size.
            if (p->Bevel() == pbLowered) DrawEdge(c, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
            else if (p->Bevel() == pbRaised) DrawEdge(c, &r, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
            if (p->Style() == psOwnerDraw) {
                DrawPanel(p, r);
                continue;
            }
            // With a clear brush the text leaves the background filled above as it is.
            c->Brush()->SetStyle(bsClear);
            TRect t = r;
            InflateRect(t, -2, 0);
            DrawText(c, p->Text(), -1, &t, textFlags | align[p->Alignment()]);
        }
    }
    // The grip comes last because it lies over the last panel. It is shown just for forms whose
    // border lets the user resize them.
    TCustomForm* form = GetParentForm(this);
    if (sizeGrip_ && form && (form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin)) {
        int g = std::min(cr.Height(), 16);
        TRect grip{cr.Right - g, cr.Bottom - g, cr.Right, cr.Bottom};
        DrawFrameControl(c, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
}

// ---- TProgressBar -----------------------------------------------------------------------------
TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
    controlStyle_ << csOpaque;
    SetBounds(0, 0, 150, 16);
    SetColor(clBtnFace);
}

// Raising the minimum past the maximum drags the maximum along, which keeps min_ <= max_ as
// std::clamp in SetPosition requires. From 0..100, SetMin(120) leaves the range 120..120 and the
// position at 120.
void TProgressBar::SetMin(int v) {
    min_ = v;
    if (max_ < min_) max_ = min_;
    SetPosition(position_);
    // Needed even if the position stayed the same, since the filled share depends on the limits
    // too.
    Invalidate();
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    if (min_ > max_) min_ = max_;
    SetPosition(position_);
    Invalidate();
}

void TProgressBar::SetPosition(int v) {
    v = std::clamp(v, min_, max_);
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TProgressBar::StepIt() {
    // In 0..100 with step 10, position 95 gives 105 and wraps to 5, while 90 gives exactly 100 and
    // stays there until the next step. The max(1, ...) below avoids a modulo by zero when both
    // limits are equal.
    int next = position_ + step_;
    // The bar starts over once it passes the end, as the common control does.
    if (next > max_) next = min_ + (next - max_) % std::max(1, max_ - min_);
    SetPosition(next);
}

void TProgressBar::StepBy(int delta) { SetPosition(position_ + delta); }

void TProgressBar::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    DrawEdge(c, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(r, -1, -1);
    // An empty range shows just the frame, and the division below needs a nonzero span.
    if (max_ <= min_ || r.Width() <= 0) return;
    // The product is taken in 64 bits, as width times position can exceed an int. With 146 inner
    // pixels, position 50 of 0..100 fills 73.
    int w = int(Int64(r.Width()) * (position_ - min_) / (max_ - min_));
    c->Brush()->SetColor(clHighlight);
    c->FillRect({r.Left, r.Top, r.Left + w, r.Bottom});
}
