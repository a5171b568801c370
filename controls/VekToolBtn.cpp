#include "controls/VekToolBtn.h"

TVekToolButton::TVekToolButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      glyph_(std::make_unique<TBitmap>()),
      glyphHot_(std::make_unique<TBitmap>()),
      glyphDown_(std::make_unique<TBitmap>()),
      glyphDisabled_(std::make_unique<TBitmap>()) {
    SetBounds(Left(), Top(), 23, 22);
}

TVekToolButton::~TVekToolButton() = default;

void TVekToolButton::Assign(std::unique_ptr<TBitmap>& slot, TBitmap* b) {
    if (b) slot->Assign(b);
    else slot = std::make_unique<TBitmap>();
    Invalidate();
}

void TVekToolButton::SetGlyph(TBitmap* b) { Assign(glyph_, b); }
void TVekToolButton::SetGlyphHot(TBitmap* b) { Assign(glyphHot_, b); }
void TVekToolButton::SetGlyphDown(TBitmap* b) { Assign(glyphDown_, b); }
void TVekToolButton::SetGlyphDisabled(TBitmap* b) { Assign(glyphDisabled_, b); }

void TVekToolButton::SetColorHot(TColor c) {
    if (c == colorHot_) return;
    colorHot_ = c;
    Invalidate();
}

void TVekToolButton::SetColorDown(TColor c) {
    if (c == colorDown_) return;
    colorDown_ = c;
    Invalidate();
}

TVekToolButtonState TVekToolButton::State() const {
    if (!Enabled()) return tbsDisabled;
    if (pressed_ && mouseIn_) return tbsDown;
    if (mouseIn_ || pressed_) return tbsHot;
    return tbsUp;
}

TBitmap* TVekToolButton::GlyphFor(TVekToolButtonState s) const {
    TBitmap* own = nullptr;
    switch (s) {
    case tbsHot: own = glyphHot_.get(); break;
    case tbsDown: own = glyphDown_.get(); break;
    case tbsDisabled: own = glyphDisabled_.get(); break;
    case tbsUp: break;
    }
    return own && !own->Empty() ? own : glyph_.get();
}

void TVekToolButton::Paint() {
    TCanvas* c = Canvas();
    const TRect r = ClientRect();
    const TVekToolButtonState s = State();
    // Flat: the parent's face shows through until the mouse comes.
    if (s == tbsHot || s == tbsDown) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(s == tbsDown ? colorDown_ : colorHot_);
        c->FillRect(r);
        c->Brush()->SetColor(clHighlight);
        c->FrameRect(r);
    }
    TBitmap* g = GlyphFor(s);
    if (!g || g->Empty()) return;
    int x = (r.Width() - g->Width()) / 2, y = (r.Height() - g->Height()) / 2;
    if (s == tbsDown && (glyphDown_->Empty())) {
        ++x;
        ++y;
    }
    c->Draw(x, y, g);
}

void TVekToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        pressed_ = true;
        mouseIn_ = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TVekToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    const bool in = PtInRect(ClientRect(), {X, Y});
    if (in != mouseIn_) {
        mouseIn_ = in;
        Invalidate();
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TVekToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && pressed_) {
        pressed_ = false;
        mouseIn_ = PtInRect(ClientRect(), {X, Y});
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TVekToolButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        mouseIn_ = true;
        Invalidate();
        break;
    case CM_MOUSELEAVE:
        mouseIn_ = false;
        Invalidate();
        break;
    case CM_ENABLEDCHANGED:
        if (!Enabled()) mouseIn_ = pressed_ = false;
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}
