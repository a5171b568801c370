// The window-less glyph button shared by the grid and the tool bar.
#include "controls/GlyphButton.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/Forms.h"

namespace {

bool Inside(const TControl* c, int X, int Y) {
    return X >= 0 && X < c->ClientWidth() && Y >= 0 && Y <= c->ClientHeight();
}

// The bottom-left pixel names the transparent colour, and every pixel of that colour is left out
// wherever it lies in the picture. The bitmap must have at least one row for that pixel to exist,
// so callers test for an empty one first.
void DrawTransparent(TCanvas* Canvas, const TPoint& At, TBitmap* Bitmap) {
    const int w = Bitmap->Width(), h = Bitmap->Height();
    TransparentBlt(Canvas, At.X, At.Y, w, h, Bitmap->Canvas(), 0, 0, w, h,
                   ColorToRGB(Bitmap->Canvas()->Pixels(0, h - 1)));
}

// One colour preset of SetLook.
struct TLook {
    // A "To" colour of clNone means a plain fill instead of a gradient, and a border of clNone
    // means no outline; Fill reads both that way.
    TColor Color, ColorTo, ColorHot, ColorHotTo, ColorDown, ColorDownTo, ColorChecked,
        ColorCheckedTo, BorderDownColor, BorderHotColor;
    bool Rounded;
};

// The position in the table is the preset number. ThemeAdapt picks entries 1 to 4 by that number,
// so a new look belongs at the end and the order must stay. Values are in TColor order, blue in
// the high byte: 0xC56A31 is red 0x31, green 0x6A, blue 0xC5.
constexpr TLook kLooks[] = {
    {0xEDF1F1, 0xDFEBEB, 0xFAFCFC, 0xE5ECED, 0xE0E6E7, 0xD8E0E1, 0xFFFFFF, clNone, 0xAF987A, 0xC3CECE, true},
    {clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31, 0xC56A31, false},
    {0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000, false},
    {0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000, false},
    {0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000, false},
    {clBtnFace, clNone, clBtnFace, clNone, 0xD8D3D2, clNone, 0xCAC7C7, clNone, clNone, clNone, false},
    {0xCAFFFF, 0xA6FFFF, 0xA8F0FD, 0x7CE9FC, 0x4DE0FB, 0x7AE9FC, 0xB5E6F2, 0x9CDDED, 0x808080, 0x808080, false},
    {0xEBEEEF, 0x7E9898, 0xDCFFFF, 0x5BC0F7, 0x087FE8, 0x7CDAF7, 0x8ED3FF, 0x55ADFF, 0x000000, 0x000000, false},
};

}  // namespace

// The five bitmaps exist for the whole life of the button, so the rest of the code asks whether
// one is empty and does not test for null.
TVekGlyphButton::TVekGlyphButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      glyph_(std::make_unique<TBitmap>()),
      glyphHot_(std::make_unique<TBitmap>()),
      glyphDown_(std::make_unique<TBitmap>()),
      glyphDisabled_(std::make_unique<TBitmap>()),
      shade_(std::make_unique<TBitmap>()) {
    // Captured moves and releases reach the button outside its bounds too, which lets MouseMove
    // and MouseUp tell a release outside from a click.
    controlStyle_ = {csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
    SetColor(clBtnFace);
}

TVekGlyphButton::~TVekGlyphButton() {
    // The menu belongs to someone else and may outlive the button, so it must forget this button
    // before the pointer dies.
    if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
}

// ---- Properties ---------------------------------------------------------------------------
void TVekGlyphButton::SetAllowAllUp(bool Value) {
    if (Value == allowAllUp_) return;
    allowAllUp_ = Value;
    // Group members copy this flag from the sender of the broadcast, so setting it on one button
    // sets it for the group.
    UpdateExclusive();
}

// Switching it on applies the matching look at once; switching it off keeps the colours as they
// are.
void TVekGlyphButton::SetAutoThemeAdapt(bool Value) {
    autoThemeAdapt_ = Value;
    if (Value) ThemeAdapt();
}

void TVekGlyphButton::SetBorderColor(TColor Value) {
    borderColor_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetColorTo(TColor Value) {
    colorTo_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetColorChecked(TColor Value) {
    colorChecked_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetColorCheckedTo(TColor Value) {
    colorCheckedTo_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetGroupIndex(int Value) {
    if (Value == groupIndex_) return;
    groupIndex_ = Value;
    // The broadcast carries the new index, so a button that joins a group while down releases the
    // one that was down there.
    UpdateExclusive();
}

void TVekGlyphButton::SetDown(bool Value) {
    // A plain button outside a group cannot stay down, so a request for true is turned into false.
    if (groupIndex_ == 0 && style_ == tasButton) Value = false;
    // A check button goes its own way, past the group rules. Its state_ is not set here, since
    // Paint derives bsDown from down_.
    if (style_ == tasCheck) {
        down_ = Value;
        Invalidate();
        return;
    }
    // Without allowAllUp_ a down button refuses to go up by this road. It is released only when
    // another of its group goes down, and the CM_BUTTONPRESSED handler then writes down_ directly.
    if (Value == down_ || (down_ && !allowAllUp_)) return;
    down_ = Value;
    if (Value) {
        // During a click state_ is already bsDown, and MouseUp repaints after this call; only a
        // change from the resting state needs its own repaint here.
        if (state_ == bsUp) Invalidate();
        state_ = bsExclusive;
        UpdateExclusive();
    } else {
        state_ = bsUp;
        Invalidate();
    }
}

void TVekGlyphButton::SetDropDownButton(bool Value) {
    dropDownButton_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetDropDownMenu(TPopupMenu* Value) {
    // The old menu is let go before the new one is stored. The notification asked for below is
    // what makes Notification clear the pointer when the menu is destroyed.
    if (dropDownMenu_) dropDownMenu_->RemoveFreeNotification(this);
    dropDownMenu_ = Value;
    if (Value) Value->FreeNotification(this);
}

void TVekGlyphButton::SetFlat(bool Value) {
    if (Value == flat_) return;
    flat_ = Value;
    Invalidate();
}

void TVekGlyphButton::CopyGlyph(TBitmap* Target, TBitmap* Source) {
    if (Source) Target->Assign(Source);
    else Target->SetSize(0, 0);
}

void TVekGlyphButton::SetGlyph(TBitmap* Value) {
    CopyGlyph(glyph_.get(), Value);
    // The grey picture is made only where no disabled glyph is present, so one that was set
    // explicitly stays.
    if (glyphDisabled_->Empty() && !glyph_->Empty()) {
        // Every pixel, the transparent one too, becomes a light grey of its brightness.
        const int w = glyph_->Width(), h = glyph_->Height();
        glyphDisabled_->SetSize(w, h);
        TCanvas* src = glyph_->Canvas();
        TCanvas* dst = glyphDisabled_->Canvas();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = ColorToRGB(src->Pixels(x, y));
                // Halving the mean and adding 96 keeps the result between 96 (black) and 223
                // (white: 255 / 2 = 127, plus 96), so it fits a Byte. The bottom-left pixel is
                // converted like the others and so still names the transparent colour of the grey
                // copy.
                const Byte grey = Byte((GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3 / 2 + 96);
                dst->SetPixels(x, y, TColor(RGB(grey, grey, grey)));
            }
    }
    // A glyph set at run time gets its own silhouette, not the previous glyph's.
    if (shaded_ && !(ComponentState() & csLoading)) GenerateShade();
    Invalidate();
}

void TVekGlyphButton::SetGlyphHot(TBitmap* Value) { CopyGlyph(glyphHot_.get(), Value); }
void TVekGlyphButton::SetGlyphDown(TBitmap* Value) { CopyGlyph(glyphDown_.get(), Value); }
void TVekGlyphButton::SetGlyphDisabled(TBitmap* Value) { CopyGlyph(glyphDisabled_.get(), Value); }

void TVekGlyphButton::SetLayout(TButtonLayout Value) {
    if (Value == layout_) return;
    layout_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetMargin(int Value) {
    // -1 is the lowest value accepted; anything below it leaves the margin unchanged.
    if (Value == margin_ || Value < -1) return;
    margin_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetRounded(bool Value) {
    rounded_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetShaded(bool Value) {
    shaded_ = Value;
    // SetGlyph makes no silhouette while shading is off, so it has to be made when shading is
    // turned on. During loading the glyph may not have arrived yet, and DoLoaded does it instead.
    if (Value && !(ComponentState() & csLoading)) GenerateShade();
}

void TVekGlyphButton::SetShowCaption(bool Value) {
    if (Value == showCaption_) return;
    showCaption_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetSpacing(int Value) {
    if (Value == spacing_) return;
    spacing_ = Value;
    Invalidate();
}

void TVekGlyphButton::SetStyle(TGlyphButtonStyle Value) {
    style_ = Value;
    Invalidate();
}

// ---- Looks ----------------------------------------------------------------------------------
void TVekGlyphButton::SetLook(int Preset) {
    // A preset outside the table is ignored and the present look stays. The smaller of the two
    // counts is the limit, so the index cannot run past kLooks.
    if (Preset < 0 || Preset >= std::min(LookCount(), int(std::size(kLooks)))) return;
    const TLook& l = kLooks[Preset];
    SetColor(l.Color);
    colorTo_ = l.ColorTo;
    colorHot_ = l.ColorHot;
    colorHotTo_ = l.ColorHotTo;
    colorDown_ = l.ColorDown;
    colorDownTo_ = l.ColorDownTo;
    colorChecked_ = l.ColorChecked;
    colorCheckedTo_ = l.ColorCheckedTo;
    borderDownColor_ = l.BorderDownColor;
    borderHotColor_ = l.BorderHotColor;
    rounded_ = l.Rounded;
    borderColor_ = clNone;
    // Only the flat branch of Paint uses the gradient, hot and down colours, so a look has no
    // effect on a button that is not flat.
    flat_ = true;
    Invalidate();
}

// Schemes 1, 2 and 3 take looks 2, 3 and 4; any other answer falls back to look 1, which is built
// on the system's button face colour.
void TVekGlyphButton::ThemeAdapt() {
    switch (ColorScheme()) {
    case 1: SetLook(2); break;
    case 2: SetLook(3); break;
    case 3: SetLook(4); break;
    default: SetLook(1); break;
    }
}

void TVekGlyphButton::GenerateShade() {
    if (glyph_->Empty()) return;
    const int w = glyph_->Width(), h = glyph_->Height();
    shade_->SetSize(w, h);
    TCanvas* src = glyph_->Canvas();
    TCanvas* dst = shade_->Canvas();
    // This is the same corner DrawTransparent reads. Keeping its colour unchanged in the
    // silhouette makes the same pixels drop out there as in the glyph.
    const TColor transparent = src->Pixels(0, h - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            dst->SetPixels(x, y, src->Pixels(x, y) == transparent ? transparent : clGray);
}

// ---- Life and messages ----------------------------------------------------------------------
void TVekGlyphButton::DoLoaded() {
    TGraphicControl::DoLoaded();
    // The setters skip the silhouette while csLoading is set, so it is made here, once the glyph
    // and the flag are both in place.
    if (shaded_) GenerateShade();
    if (autoThemeAdapt_) ThemeAdapt();
}

void TVekGlyphButton::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == dropDownMenu_) dropDownMenu_ = nullptr;
}

TControlActionLinkClass TVekGlyphButton::GetActionLinkClass() const {
    return &TVekGlyphButtonActionLink::Create;
}

void TVekGlyphButton::WndProc(TMessage& Message) {
    if (autoThemeAdapt_ && (Message.Msg == WM_THEMECHANGED || Message.Msg == CM_SYSFONTCHANGED))
        ThemeAdapt();
    TGraphicControl::WndProc(Message);
}

void TVekGlyphButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
        // UpdateExclusive sends the pointer as a TObject*, so it must be read back as exactly that
        // type before the dynamic_cast. Senders of another class or group go on to the inherited
        // handling.
        auto* sender = dynamic_cast<TVekGlyphButton*>(reinterpret_cast<TObject*>(Message.LParam));
        if (!sender || int(Message.WParam) != groupIndex_) break;
        // The group's mutual exclusion: with A down and B clicked, B's SetDown(true) broadcasts,
        // and A finds the sender down and itself down, so it goes up. Writing down_ directly
        // passes the refusal in SetDown and starts no second broadcast. The sender skips itself.
        if (sender != this && sender->down_ && down_) {
            down_ = false;
            state_ = bsUp;
            // The action's check mark has to follow, or it would still show the released button as
            // chosen.
            if (auto* a = dynamic_cast<TCustomAction*>(Action())) a->SetChecked(false);
            Invalidate();
        }
        allowAllUp_ = sender->allowAllUp_;
        return;
    }
    case CM_DIALOGCHAR:
        // The accelerator counts only while the button could be clicked with the mouse: enabled,
        // visible and on a parent that is showing. Result 1 reports the character as used.
        if (IsAccel(Word(Message.WParam), Caption()) && Enabled() && Visible() && Parent() &&
            Parent()->Showing()) {
            Message.Result = 1;
            Click();
        }
        return;
    case CM_MOUSEENTER: MouseEnter(); break;
    case CM_MOUSELEAVE: MouseLeave(); break;
    case CM_ENABLEDCHANGED:
        // The mouse may already rest on the button when it becomes enabled, and no enter message
        // would follow, so the hot look is worked out anew.
        UpdateTracking();
        Invalidate();
        break;
    case CM_FONTCHANGED:
    case CM_TEXTCHANGED:
    case CM_SYSCOLORCHANGE:
        Invalidate();
        break;
    default: break;
    }
    TGraphicControl::Dispatch(Message);
}

// Reaches the siblings through the parent; without a parent there is no group to tell. State must
// be set before the call, because the receivers read down_ and allowAllUp_ from the sender.
void TVekGlyphButton::UpdateExclusive() {
    if (!Parent()) return;
    TMessage m;
    m.Msg = CM_BUTTONPRESSED;
    m.WParam = WPARAM(groupIndex_);
    m.LParam = reinterpret_cast<LPARAM>(static_cast<TObject*>(this));
    Parent()->Broadcast(m);
}

// ---- Mouse ----------------------------------------------------------------------------------
void TVekGlyphButton::MouseEnter() {
    if (!flat_ || !Enabled()) return;
    // Another window holding the mouse keeps its own hot look.
    HWND capture = GetCapture();
    // The button has no window of its own, so a capture held by its parent's widget does not count
    // as foreign.
    if (capture && (!Parent() || capture != static_cast<void*>(Parent()->Widget()))) return;
    hot_ = true;
    Invalidate();
}

void TVekGlyphButton::MouseLeave() {
    // While a press is being dragged the hot look stays; MouseUp clears dragging_ and then settles
    // it through UpdateTracking.
    if (!flat_ || !Enabled() || dragging_) return;
    hot_ = false;
    Invalidate();
}

void TVekGlyphButton::UpdateTracking() {
    if (!flat_ || !Enabled()) return;
    // Looks up which control is under the cursor now and sends itself the matching enter or leave
    // message, so both ways of tracking end in MouseEnter and MouseLeave.
    Perform(FindDragTarget(GetCursorPos(), true) == this ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TVekGlyphButton::DblClick() {
    if (down_) TGraphicControl::DblClick();
}

void TVekGlyphButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The inherited call runs user handlers that may free the button. After each such call the
    // guard has to be asked before a member is touched.
    TControlFreeGuard guard(this);
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed() || Button != mbLeft || !Enabled()) return;
    // The right-hand strip opens the menu: in a button 40 wide, X from 29 on. This branch returns
    // before dragging_ is set, so a press there never becomes a click. The 12 must match the strip
    // width in Paint.
    if (dropDownButton_ && X > ClientWidth() - 12) {
        state_ = bsUp;
        hot_ = false;
        Invalidate();
        if (OnDropDown) OnDropDown(this);
        if (guard.Freed()) return;
        // The menu takes the mouse; no release comes back to this button.
        SetMouseCapture(false);
        if (dropDownMenu_) {
            TPoint p = ClientToScreen({0, Height()});
            dropDownMenu_->SetPopupComponent(this);
            dropDownMenu_->Popup(p.X, p.Y);
        }
        return;
    }
    // A grouped button that is already down keeps its bsExclusive look while pressed; a check
    // button shows the press either way.
    if (!down_ || style_ == tasCheck) {
        state_ = bsDown;
        Invalidate();
    }
    dragging_ = true;
}

void TVekGlyphButton::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TGraphicControl::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    // With no press under way, a move only serves to catch an enter that was missed; once hot, the
    // button waits for the leave message.
    if (!dragging_) {
        if (!hot_) UpdateTracking();
        return;
    }
    // A button that is up shows bsDown while the pointer is inside and bsUp outside, so sliding
    // off previews the cancelled click. A grouped button that is down stays bsExclusive in both
    // places.
    TButtonState s = down_ ? bsExclusive : bsUp;
    if (Inside(this, X, Y)) s = down_ ? bsExclusive : bsDown;
    if (style_ == tasCheck && down_) s = bsDown;
    if (s != state_) {
        state_ = s;
        Invalidate();
    }
}

void TVekGlyphButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (guard.Freed() || !dragging_) return;
    // This must come before UpdateTracking below, since MouseLeave does nothing during a drag.
    dragging_ = false;
    const bool doClick = Inside(this, X, Y);
    if (groupIndex_ == 0) {
        state_ = bsUp;
        hot_ = false;
        // The check flips before Click runs, so a click handler sees the new Down value.
        if (style_ == tasCheck && doClick) SetDown(!down_);
        if (doClick) Invalidate();
    } else if (doClick) {
        // In a group without allowAllUp_, a click on the down button changes nothing here, because
        // SetDown refuses, yet Click still runs.
        SetDown(!down_);
        if (down_) Invalidate();
    } else {
        if (down_) state_ = bsExclusive;
        Invalidate();
    }
    if (doClick) {
        Click();
        // The handler may have closed the form and freed the button with it.
        if (guard.Freed()) return;
    }
    UpdateTracking();
}

void TVekGlyphButton::Click() { TGraphicControl::Click(); }

// ---- Painting -------------------------------------------------------------------------------
void TVekGlyphButton::Fill(TRect R, TColor Color, TColor ColorTo, TColor Border) {
    TCanvas* c = Canvas();
    if (ColorTo == clNone) {
        c->Brush()->SetColor(Color);
        c->Pen()->SetColor(Border == clNone ? Color : Border);
        c->Rectangle(R);
        return;
    }
    DrawGradient(c, Color, ColorTo, R);
    if (Border != clNone) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(Border);
        c->Rectangle(R);
    }
}

void TVekGlyphButton::DrawGradient(TCanvas* Canvas, TColor From, TColor To, const TRect& R) {
    // System colours such as clBtnFace are not channel values, so both ends are resolved before
    // their bytes are mixed.
    const TColor a = ColorToRGB(From), b = ColorToRGB(To);
    const double step = R.Height() / 16.0;
    for (int i = 0; i < 16; ++i) {
        auto channel = [&](int shift) {
            // Each byte is mixed alone, so nothing carries into its neighbour. From 237 to 223,
            // band 8 gets 237 + 8 * -14 / 16 = 230. Band 15 is the last, so the end colour itself
            // is approached but not reached.
            const int ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
            return (ca + int(std::lround(i * (cb - ca) / 16.0))) << shift;
        };
        const TColor band = TColor(channel(0) | channel(8) | channel(16));
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(band);
        Canvas->Pen()->SetColor(band);
        const int top = R.Top + int(std::lround(i * step));
        // The extra row closes gaps left by rounding. At height 22 the step is 1.375: band 1
        // starts at row 1 and band 2 at row 3, so bands one row high would leave row 2 unpainted.
        Canvas->Rectangle(TRect{R.Left, top, R.Right, top + int(std::lround(step)) + 1});
    }
}

void TVekGlyphButton::Paint() {
    if (Enabled()) {
        // bsDisabled is entered and left only here, at painting. On the way back the resting state
        // is rebuilt from down_ and the group.
        if (state_ == bsDisabled) state_ = down_ && groupIndex_ != 0 ? bsExclusive : bsUp;
    } else {
        state_ = bsDisabled;
        // Dropping the drag makes MouseUp return early, so a button painted as disabled in
        // mid-press does not click.
        dragging_ = false;
    }
    if (style_ == tasCheck && down_) state_ = bsDown;

    TCanvas* c = Canvas();
    c->SetFont(Font());
    TRect r = ClientRect();
    const bool designing = ComponentState() & csDesigning;
    const bool hotLook = hot_ && Enabled() && !designing;

    if (flat_) {
        // Leaves one pixel for the rounded outline, which is drawn that much outside the fill: a
        // 23 x 22 button is filled from 1,1 to 22,21 and outlined from 0,0 to 23,22.
        if (borderDownColor_ == clNone || rounded_) InflateRect(r, -1, -1);
        if (!hotLook) {
            if (style_ == tasCheck && down_) {
                Fill(r, colorChecked_, colorCheckedTo_, borderDownColor_);
            } else if (colorTo_ == clNone) {
                Fill(r, Color(), clNone, clNone);
            } else {
                Fill(r, Color(), colorTo_, rounded_ ? clNone : down_ ? borderDownColor_ : borderColor_);
            }
            if (borderColor_ != clNone) {
                c->Brush()->SetStyle(bsClear);
                c->Pen()->SetColor(borderColor_);
                if (rounded_) c->RoundRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1, 8, 8);
                else c->Rectangle(r);
            }
        } else {
            TColor from = colorHot_, to = colorHotTo_, border = borderHotColor_;
            if (state_ == bsDown) {
                from = colorDown_;
                to = colorDownTo_;
                border = borderDownColor_;
            }
            if (style_ == tasCheck && down_ && state_ != bsDown) {
                from = colorChecked_;
                to = colorCheckedTo_;
                border = borderDownColor_;
            }
            Fill(r, from, to, rounded_ ? clNone : border);
            if (rounded_) {
                // Back to the full size for the outline, undoing the shrink made above for rounded
                // buttons.
                InflateRect(r, 1, 1);
                c->Brush()->SetStyle(bsClear);
                c->Pen()->SetColor(state_ == bsDown ? borderDownColor_ : borderHotColor_);
                c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 8, 8);
            }
            if (dropDownButton_) {
                c->Pen()->SetColor(border);
                c->MoveTo(r.Right - 12, r.Top);
                c->LineTo(r.Right - 12, r.Bottom);
            }
        }
        InflateRect(r, -1, -1);
    } else {
        const bool pushed = state_ == bsDown || state_ == bsExclusive;
        // When no styled frame is drawn, the classic one is used; DFCS_ADJUSTRECT then shrinks r
        // to the area inside it, where the glyph and caption go.
        if (!DrawStyledFrame(c, r, pushed))
            DrawFrameControl(c, &r, DFC_BUTTON,
                             DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pushed ? DFCS_PUSHED : 0u));
    }

    TPoint offset{0, 0};
    if (state_ == bsDown || state_ == bsExclusive) {
        // A button held down by its group shows the checked colours, except under the mouse on a
        // flat button, where the hot fill stays. The area grows by one pixel because r has already
        // been drawn in past the border.
        if (state_ == bsExclusive && !(flat_ && hot_)) {
            TRect g = r;
            InflateRect(g, 1, 1);
            Fill(g, colorChecked_, colorCheckedTo_,
                 colorCheckedTo_ == clNone ? clNone : down_ ? borderDownColor_ : borderColor_);
        }
        if (!flat_ && !designing) offset = {1, 1};
    } else if (flat_ && hot_ && Enabled() && shaded_ && !designing) {
        // The hot glyph lifts up and left, and its silhouette, drawn two pixels down and right of
        // it, looks like a shadow.
        offset = {-1, -1};
    }

    if (dropDownButton_) {
        const int middle = (r.Top + r.Bottom) / 2;
        c->Brush()->SetColor(c->Font()->Color());
        c->Pen()->SetColor(c->Font()->Color());
        c->Polygon({{r.Right - 8, middle - 1}, {r.Right - 4, middle - 1}, {r.Right - 6, middle + 1}});
        // The arrow is placed from the old right edge, so the strip is cut off only afterwards.
        // With r.Right at 40 the arrow spans 32 to 36 and the content ends at 28.
        r.Right -= 12;
    }
    // A grouped button that is down is passed as bsDown so that it also gets the down glyph, even
    // when its state is bsExclusive.
    DrawGlyphAndCaption(r, offset, down_ && groupIndex_ != 0 ? bsDown : state_);
}

void TVekGlyphButton::DrawGlyphAndCaption(TRect R, TPoint Offset, TButtonState State) {
    TCanvas* c = Canvas();
    const bool designing = ComponentState() & csDesigning;
    const bool pressed = State == bsDown;
    TBitmap* glyph = glyph_.get();
    if (hot_ && !pressed && !glyphHot_->Empty() && !designing) glyph = glyphHot_.get();
    else if (pressed && !glyphDown_->Empty()) glyph = glyphDown_.get();
    // Being disabled overrides the hot and down choices; without a grey picture the normal glyph
    // is shown.
    if (!Enabled()) glyph = glyphDisabled_->Empty() ? glyph_.get() : glyphDisabled_.get();

    const AnsiString caption = Caption();
    const TSize size = glyph->Empty() ? TSize{0, 0} : TSize{glyph->Width(), glyph->Height()};
    TPoint at;
    TRect text;
    // The offset goes into the layout and moves glyph and text together; the text is moved back
    // below where only the glyph should lift.
    CalcButtonLayout(c, R, Offset, caption, layout_, margin_, spacing_, size, at, text);
    if (!glyph->Empty()) {
        if (caption.empty() && GlyphInCornerWithoutCaption()) at = {0, 0};
        if (hot_ && shaded_ && Enabled() && !pressed && !shade_->Empty())
            DrawTransparent(c, {at.X + 2, at.Y + 2}, shade_.get());
        DrawTransparent(c, at, glyph);
    }
    if (!showCaption_) return;
    c->Brush()->SetStyle(bsClear);
    // Only the glyph lifts on a hot flat button.
    if (hot_ && shaded_ && Enabled() && flat_ && State != bsDown && State != bsExclusive && !designing)
        OffsetRect(text, 1, 1);
    // Disabled text is drawn twice for an engraved look: highlight one pixel down and right, then
    // shadow colour at the true place on top.
    if (!Enabled()) {
        OffsetRect(text, 1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawText(c, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        OffsetRect(text, -1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c, caption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// ---- TVekGlyphButtonActionLink ---------------------------------------------------------------
TVekGlyphButtonActionLink::TVekGlyphButtonActionLink(TControl* AClient)
    : TControlActionLink(AClient), button_(dynamic_cast<TVekGlyphButton*>(AClient)) {}

bool TVekGlyphButtonActionLink::IsCheckedLinked() {
    // The check mark is passed on only to a grouped button that may be released, as SetDown would
    // refuse otherwise, and only while action and button agree. Once they differ, the button keeps
    // its own value.
    return TControlActionLink::IsCheckedLinked() && button_ && button_->GroupIndex() != 0 &&
           button_->AllowAllUp() && CustomAction()->Checked() == button_->Down();
}

bool TVekGlyphButtonActionLink::IsGroupIndexLinked() {
    // A button whose group differs from the action's counts as set by hand: with 2 on the action
    // and 5 on the button, later changes of the action leave the 5 alone.
    return button_ && CustomAction() && CustomAction()->GroupIndex() == button_->GroupIndex();
}

void TVekGlyphButtonActionLink::SetChecked(bool Value) {
    // The linked test also proves button_ is not null, so it must stay in front of the call.
    if (IsCheckedLinked()) button_->SetDown(Value);
}

void TVekGlyphButtonActionLink::SetGroupIndex(int Value) {
    if (IsGroupIndexLinked()) button_->SetGroupIndex(Value);
}
