// TSpeedButton: a windowless button drawn with its glyph and caption.
#include "platform/controls/Buttons.h"
#include "platform/controls/Menus.h"

TSpeedButton::TSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    controlStyle_ = {csCaptureMouse, csDoubleClicks, csReplicatable};
    SetBounds(0, 0, 23, 22);
    // Drawing into the glyph directly, without SetGlyph, also repaints the button.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

// Detached first, so that the glyph cannot call back into a button that is being destroyed.
TSpeedButton::~TSpeedButton() { glyph_->OnChange = nullptr; }

// Null empties the glyph but leaves the number of images as it was.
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

// Only a button in a group can stay down; with group 0 the value is forced to false.
void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    // The only pressed button of a group stays down unless the group may be all up.
    if (down_ && !allowAllUp_) return;
    down_ = v;
    if (v) {
        // A button in the middle of a mouse press keeps bsDown here, and MouseUp moves it on to
        // bsExclusive.
        if (state_ == bsUp) state_ = bsExclusive;
    } else {
        state_ = bsUp;
    }
    Invalidate();
    // Comes last because UpdateExclusive reads down_ to decide whether the others must come up.
    if (v) UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int v) {
    groupIndex_ = v;
    if (v == 0) {
        down_ = false;
        state_ = bsUp;
    }
    // A pressed button that joins a group raises the one that was down there.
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

// Carries this button's state over to the buttons of its group under the same parent. It writes
// their fields directly, since SetDown would refuse to raise a pressed button while allowAllUp_ is
// false. When this button is up, only allowAllUp_ is passed on.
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
        // Marks a press that began on this button; MouseMove and MouseUp do nothing without it.
        dragging_ = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_) return;
    // Dragging off the button shows the look it had before the press, and dragging back shows it
    // pressed again. down_ itself changes only on release.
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
        // SetDown may refuse, as when the only pressed button of a group is clicked again without
        // allowAllUp_. Then down_ is still true and the next line brings the look back from bsDown
        // to bsExclusive.
        SetDown(!down_);
        if (down_) state_ = bsExclusive;
        else if (state_ == bsDown) state_ = down_ ? bsExclusive : bsUp;
    } else {
        state_ = down_ ? bsExclusive : bsUp;
    }
    Invalidate();
    // Click comes last, so its handler sees the final Down state and nothing here runs after it.
    if (doClick) Click();
}

void TSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        mouseIn_ = true;
        // Hovering changes only the look of a flat, enabled button, so others are not repainted.
        if (flat_ && Enabled()) Invalidate();
        break;
    case CM_MOUSELEAVE:
        mouseIn_ = false;
        if (flat_ && Enabled()) Invalidate();
        break;
    case CM_ENABLEDCHANGED:
        // Disabling a button in mid-press takes away its pressed look.
        if (!Enabled()) state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

// Places glyph and caption as a pair along one axis and centres each on the other. A Margin or
// Spacing of -1 is worked out from the free room. The caption is measured with the canvas's
// current font, so the caller must set that first.
void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, const TPoint& Offset,
                      const AnsiString& Caption, TButtonLayout Layout, int Margin, int Spacing,
                      const TSize& GlyphSize, TPoint& GlyphPos, TRect& TextBounds) {
    const TPoint room{Client.Width(), Client.Height()};
    TextBounds = TRect{0, 0, room.X, 0};
    if (!Caption.empty()) DrawText(Canvas, Caption, -1, &TextBounds, DT_CALCRECT);
    else TextBounds = TRect{0, 0, 0, 0};
    const TPoint text{TextBounds.Width(), TextBounds.Height()};
    const bool across = Layout == blGlyphLeft || Layout == blGlyphRight;
    TPoint glyphPos, textPos;
    if (across) {
        glyphPos.Y = (room.Y - GlyphSize.cy + 1) / 2;
        textPos.Y = (room.Y - text.Y + 1) / 2;
    } else {
        glyphPos.X = (room.X - GlyphSize.cx + 1) / 2;
        textPos.X = (room.X - text.X + 1) / 2;
    }
    // With only one of the two present there is nothing to space. This also turns a Spacing of -1
    // into 0, so the one part is centred when Margin is -1.
    if (text.X == 0 || GlyphSize.cx == 0) Spacing = 0;
    // Along the axis: the room, the glyph and the caption measured in that direction.
    const int along = across ? room.X : room.Y;
    const int glyph = across ? GlyphSize.cx : GlyphSize.cy;
    const int caption = across ? text.X : text.Y;
    if (Margin == -1 && Spacing == -1) {
        // Room 100, glyph 16 and caption 40 leave 44, so both become 14: the glyph stands at 14
        // and the caption at 44.
        Margin = (along - glyph - caption) / 3;
        Spacing = Margin;
    } else if (Margin == -1) {
        // With the same sizes and a Spacing of 4 the margin is 41 / 2 = 20, so the glyph stands at
        // 20 and the caption at 40.
        Margin = (along - glyph - Spacing - caption + 1) / 2;
    } else if (Spacing == -1) {
        Spacing = (along - Margin - glyph - caption) / 2;
    }
    switch (Layout) {
    case blGlyphLeft:
        glyphPos.X = Margin;
        textPos.X = glyphPos.X + GlyphSize.cx + Spacing;
        break;
    case blGlyphRight:
        glyphPos.X = room.X - Margin - GlyphSize.cx;
        textPos.X = glyphPos.X - Spacing - text.X;
        break;
    case blGlyphTop:
        glyphPos.Y = Margin;
        textPos.Y = glyphPos.Y + GlyphSize.cy + Spacing;
        break;
    case blGlyphBottom:
        glyphPos.Y = room.Y - Margin - GlyphSize.cy;
        textPos.Y = glyphPos.Y - Spacing - text.Y;
        break;
    }
    // Up to here positions count from the client's corner; only now are its origin and the pressed
    // offset added.
    GlyphPos = {glyphPos.X + Client.Left + Offset.X, glyphPos.Y + Client.Top + Offset.Y};
    OffsetRect(TextBounds, textPos.X + Client.Left + Offset.X, textPos.Y + Client.Top + Offset.Y);
}

void TSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    bool pressed = state_ == bsDown || state_ == bsExclusive || down_;
    // Only a button both flat and transparent leaves its background as it is.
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
    // A pressed button shifts glyph and caption one pixel right and down.
    int offset = pressed ? 1 : 0;

    // Glyph: the image for the state out of NumGlyphs side by side.
    int gw = 0, gh = 0;
    if (!glyph_->Empty()) {
        gw = glyph_->Width() / std::max(1, numGlyphs_);
        gh = glyph_->Height();
    }
    AnsiString caption = Caption();
    c->SetFont(Font());
    TPoint glyphPos;
    TRect tr;
    CalcButtonLayout(c, r, {offset, offset}, caption, layout_, margin_, spacing_, {gw, gh},
                     glyphPos, tr);
    if (gw > 0) {
        int index = 0;
        if (!Enabled()) index = 1;
        else if (state_ == bsDown) index = 2;
        else if (state_ == bsExclusive || down_) index = 3;
        // A state without an image of its own uses the first. With images 16 wide, a button held
        // down takes source x 48 out of four images, but 0 out of two.
        if (index >= numGlyphs_) index = 0;
        TransparentBlt(c, glyphPos.X, glyphPos.Y, gw, gh, glyph_->Canvas(), index * gw, 0, gw, gh,
                       ColorToRGB(glyph_->TransparentColor()));
    }
    if (!caption.empty()) {
        c->Brush()->SetStyle(bsClear);
        if (!Enabled()) {
            // Disabled text is drawn twice, a highlight one pixel right and down and then the
            // shadow colour on top, which makes it look engraved.
            OffsetRect(tr, 1, 1);
            c->Font()->SetColor(clBtnHighlight);
            DrawText(c, caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            OffsetRect(tr, -1, -1);
            c->Font()->SetColor(clBtnShadow);
        }
        DrawText(c, caption, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}
