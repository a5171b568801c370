// TSpeedButton: a windowless button drawn with its glyph and caption.
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    controlStyle_ = {csCaptureMouse, csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 23, 22);
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

void TSpeedButton::SetGlyph(TBitmap* b) {
    if (b) glyph_->Assign(b);
    else glyph_->SetSize(0, 0);
    // A glyph holding several images side by side says how many by its proportions.
    if (glyph_->Height() > 0 && glyph_->Width() % glyph_->Height() == 0) {
        int n = glyph_->Width() / glyph_->Height();
        if (n >= 1 && n <= 4) numGlyphs_ = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs n) {
    numGlyphs_ = std::clamp(n, 1, 4);
    Invalidate();
}

void TSpeedButton::SetFlat(bool v) {
    flat_ = v;
    Invalidate();
}

void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // The only pressed button of a group stays down unless the group may be all up.
    if (down_ && !allowAllUp_) return;
    down_ = v;
    if (v) {
        if (state_ == bsUp) state_ = bsExclusive;
    } else {
        state_ = bsUp;
    }
    Invalidate();
    if (v) UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
    groupIndex_ = v;
    if (v == 0) {
        down_ = false;
        state_ = bsUp;
    }
    UpdateExclusive();
    Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    UpdateExclusive();
}

void TSpeedButton::SetLayout(TButtonLayout l) {
    layout_ = l;
    Invalidate();
}

void TSpeedButton::SetMargin(int v) {
    margin_ = v;
    Invalidate();
}

void TSpeedButton::SetSpacing(int v) {
    spacing_ = v;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* b = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
        if (!b || b == this || b->groupIndex_ != groupIndex_) continue;
        if (down_ && b->down_) {
            b->down_ = false;
            b->state_ = bsUp;
            b->Invalidate();
        }
        b->allowAllUp_ = allowAllUp_;
    }
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        if (!down_) {
            state_ = bsDown;
            Invalidate();
        }
        dragging_ = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_) return;
    TButtonState s = down_ ? bsExclusive : bsUp;
    if (PtInRect(ClientRect(), {X, Y})) s = bsDown;
    if (s != state_) {
        state_ = s;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!dragging_) return;
    dragging_ = false;
    bool doClick = PtInRect(ClientRect(), {X, Y});
    if (groupIndex_ == 0) {
        state_ = bsUp;
        mouseIn_ = mouseIn_ && doClick;
    } else if (doClick) {
        SetDown(!down_);
        if (down_) state_ = bsExclusive;
        else if (state_ == bsDown) state_ = down_ ? bsExclusive : bsUp;
    } else {
        state_ = down_ ? bsExclusive : bsUp;
    }
    Invalidate();
    if (doClick) Click();
}

void TSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        mouseIn_ = true;
        if (flat_ && Enabled()) Invalidate();
        break;
    case CM_MOUSELEAVE:
        mouseIn_ = false;
        if (flat_ && Enabled()) Invalidate();
        break;
    case CM_ENABLEDCHANGED:
        if (!Enabled()) state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    bool pressed = state_ == bsDown || state_ == bsExclusive || down_;
    if (!flat_ || !transparent_) {
        c->Brush()->SetColor(clBtnFace);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(r);
    }
    if (flat_) {
        if (pressed) DrawEdge(c, &r, BDR_SUNKENOUTER, BF_RECT);
        else if (mouseIn_ && Enabled()) DrawEdge(c, &r, BDR_RAISEDINNER, BF_RECT);
    } else {
        TRect f = r;
        DrawFrameControl(c, &f, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0u));
    }
    int offset = pressed ? 1 : 0;

    // Glyph: the image for the state out of NumGlyphs side by side.
    int gw = 0, gh = 0;
    if (!glyph_->Empty()) {
        gw = glyph_->Width() / std::max(1, numGlyphs_);
        gh = glyph_->Height();
    }
    AnsiString caption = Caption();
    c->SetFont(Font());
    TSize ts{0, 0};
    if (!caption.empty()) ts = c->TextExtent(StripHotkey(caption));
    int spacing = (gw > 0 && !caption.empty()) ? spacing_ : 0;
    bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    int totalW = horizontal ? gw + spacing + ts.cx : std::max(gw, ts.cx);
    int totalH = horizontal ? std::max(gh, ts.cy) : gh + spacing + ts.cy;
    int x0, y0;
    if (margin_ < 0) {
        x0 = (r.Width() - totalW) / 2;
        y0 = (r.Height() - totalH) / 2;
    } else {
        x0 = layout_ == blGlyphRight ? r.Width() - margin_ - totalW : margin_;
        y0 = layout_ == blGlyphBottom ? r.Height() - margin_ - totalH : margin_;
        if (horizontal) y0 = (r.Height() - totalH) / 2;
        else x0 = (r.Width() - totalW) / 2;
    }
    int gx = x0, gy = y0, tx = x0, ty = y0;
    switch (layout_) {
    case blGlyphLeft: gy = y0 + (totalH - gh) / 2; tx = x0 + gw + spacing; ty = y0 + (totalH - ts.cy) / 2; break;
    case blGlyphRight: tx = x0; ty = y0 + (totalH - ts.cy) / 2; gx = x0 + ts.cx + spacing; gy = y0 + (totalH - gh) / 2; break;
    case blGlyphTop: gx = x0 + (totalW - gw) / 2; tx = x0 + (totalW - ts.cx) / 2; ty = y0 + gh + spacing; break;
    case blGlyphBottom: tx = x0 + (totalW - ts.cx) / 2; ty = y0; gx = x0 + (totalW - gw) / 2; gy = y0 + ts.cy + spacing; break;
    }
    if (gw > 0) {
        int index = 0;
        if (!Enabled()) index = 1;
        else if (state_ == bsDown) index = 2;
        else if (state_ == bsExclusive || down_) index = 3;
        if (index >= numGlyphs_) index = 0;
        TransparentBlt(c, gx + offset, gy + offset, gw, gh, glyph_->Canvas(), index * gw, 0, gw, gh,
                       ColorToRGB(glyph_->TransparentColor()));
    }
    if (!caption.empty()) {
        c->Brush()->SetStyle(bsClear);
        TRect tr{tx + offset, ty + offset, tx + offset + ts.cx, ty + offset + ts.cy};
        if (!Enabled()) {
            OffsetRect(tr, 1, 1);
            c->Font()->SetColor(clBtnHighlight);
            DrawText(c, caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            OffsetRect(tr, -1, -1);
            c->Font()->SetColor(clBtnShadow);
        }
        DrawText(c, caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
