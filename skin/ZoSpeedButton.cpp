// zv: own unit
#include "skin/ZoSpeedButton.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoColors.h"
#include "skin/ZoUtils.h"

#include "skin/ZoSpinButton.h"

namespace {
// Implements a speed button with an optional chevron strip for a drop-down menu, plus a divider
// and a container to go with it. Mouse handlers and setters reduce everything to one state value
// (up, pressed, down, chevron pressed or disabled) and ask for a repaint; PaintBuffer then reads
// that state to choose frame, glyph cell and offsets. Buttons of one group under the same parent
// keep at most one down by broadcasting CM_BUTTONPRESSED, which each receives in Dispatch. Since
// an event handler may delete the button, code that continues after such a call first tests a flag
// that the destructor clears.
bool IsZoSpinButton(TComponent* c) { return dynamic_cast<TZoCustomSpinButton*>(c) != nullptr; }
}  // namespace

TZoCustomSpeedButton::TZoCustomSpeedButton(TComponent* AOwner) : TZoGraphicControl(AOwner) {
    // Capture keeps mouse messages coming when the pointer leaves a held button; TimerExpired also
    // tests for it before repeating a click.
    controlStyle_ << csCaptureMouse << csDoubleClicks;
    SetTransparent(true);
    SetBounds(Left(), Top(), 29, 29);
    glyph_ = std::make_unique<TBitmap>();
    // Any change to the bitmap, not just SetGlyph, recounts the cells and repaints.
    glyph_->OnChange = [this](TObject*) { GlyphChanged(); };
}

// The flag goes false first, so a method still on the stack, holding its own copy of it, knows not
// to touch members. The timer has no owner and must be deleted here, or it would tick into a
// destroyed button.
TZoCustomSpeedButton::~TZoCustomSpeedButton() {
    *alive_ = false;
    delete timer_;
    timer_ = nullptr;
}

bool TZoCustomSpeedButton::OwnedBySpin() const { return IsZoSpinButton(Owner()); }

// ---- Setters -------------------------------------------------------------------------------
void TZoCustomSpeedButton::SetShowChevron(bool v) {
    if (v == showChevron_) return;
    showChevron_ = v;
    // The control grows or shrinks by the strip so that the button part keeps its size: with a
    // strip 12 wide, 29 becomes 41. While loading, the width is left alone, because the stored one
    // already counts the strip.
    if (!(ComponentState() & csLoading)) SetWidth(Width() + (v ? 1 : -1) * GetChevronWidth());
    Invalidate();
}

void TZoCustomSpeedButton::SetFlat(bool v) {
    if (v == flat_) return;
    flat_ = v;
    // Turning flat on forces transparency; turning it off leaves transparency as it is.
    if (v) SetTransparent(true);
    Invalidate();
}

// A grouped button latches in kDown. One without a group only looks pressed, and only while the
// mouse is over it. The broadcast comes after down_ is set, because the siblings read Down() from
// the sender.
void TZoCustomSpeedButton::SetDown(bool v) {
    if (v == down_) return;
    down_ = v;
    if (!v) state_ = kUp;
    else state_ = groupIndex_ != 0 ? kDown : MouseInControl() ? kPressed : kUp;
    if (v) UpdateExclusive();
    Invalidate();
}

void TZoCustomSpeedButton::SetGroupIndex(int v) {
    if (v == groupIndex_) return;
    groupIndex_ = v;
    // A button that is already down when it joins a group releases whichever member was down
    // there.
    UpdateExclusive();
    if (down_) state_ = groupIndex_ != 0 ? kDown : kUp;
    Invalidate();
}

void TZoCustomSpeedButton::SetAllowAllUp(bool v) {
    if (v == allowAllUp_) return;
    allowAllUp_ = v;
    // Sent even when this button is up, since the siblings copy the flag from the sender and the
    // group has to agree on it.
    UpdateExclusive();
}

void TZoCustomSpeedButton::SetChevronMenu(TPopupMenu* m) {
    chevronMenu_ = m;
    // The menu is not owned. This request makes its destruction arrive in Notification, which
    // drops the pointer before it can dangle.
    if (m) m->FreeNotification(this);
}

void TZoCustomSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    TZoGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == chevronMenu_) chevronMenu_ = nullptr;
}

// Copies the picture, so the caller keeps its bitmap. The copy fires OnChange, which may replace
// numGlyphs_; a count of one's own must therefore be set after the glyph.
void TZoCustomSpeedButton::SetGlyph(TBitmap* b) { glyph_->Assign(b); }

// Guesses the cell count from square cells: 32x16 gives 2, 64x16 gives 4, while 80x16 would be 5
// and falls back to 1. A width that is no multiple of the height leaves the count as it was, and
// the zero test guards the division.
void TZoCustomSpeedButton::GlyphChanged() {
    const int w = glyph_->Width(), h = glyph_->Height();
    if (h != 0 && w % h == 0) {
        const int n = w / h;
        numGlyphs_ = n > 0 && n < 5 ? n : 1;
    }
    Invalidate();
}

void TZoCustomSpeedButton::SetLayout(TButtonLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetMargin(int v) {
    if (v == margin_) return;
    margin_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetShowCaption(bool v) {
    if (v == showCaption_) return;
    showCaption_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetShowGlyph(bool v) {
    if (v == showGlyph_) return;
    showGlyph_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetNumGlyphs(int v) {
    // Never below 1, because GetGlyphSize divides by it.
    v = std::clamp(v, 1, 4);
    if (v == numGlyphs_) return;
    numGlyphs_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetBlackAndWhiteGlyph(bool v) {
    if (v == blackAndWhite_) return;
    blackAndWhite_ = v;
    Invalidate();
}

void TZoCustomSpeedButton::SetCaption(const WideString& s) {
    if (AssignWideCaption(this, caption_, settingCaption_, s)) Invalidate();
}

// Without a group or a parent there is nobody to tell. The broadcast also comes back to this
// button, which ignores itself as sender.
void TZoCustomSpeedButton::UpdateExclusive() {
    if (groupIndex_ == 0 || !Parent()) return;
    TMessage m{};
    m.Msg = CM_BUTTONPRESSED;
    m.WParam = WPARAM(groupIndex_);
    m.LParam = LPARAM(this);
    Parent()->Broadcast(m);
}

// ---- Geometry ------------------------------------------------------------------------------
TRect TZoCustomSpeedButton::GetButtonRect() const {
    TRect r = GetClientRect();
    if (showChevron_) r.Right -= GetChevronWidth();
    return r;
}

// With the chevron hidden this is an empty rectangle at the right edge, so a hit test against it
// finds nothing.
TRect TZoCustomSpeedButton::GetChevronRect() const {
    TRect r = GetClientRect();
    r.Left = showChevron_ ? r.Right - GetChevronWidth() : r.Right;
    return r;
}

TRect TZoCustomSpeedButton::GetDropDownArrowRect() const {
    const TRect c = GetChevronRect();
    const TSize s = GetDropDownArrowSize();
    const int l = c.Right - GetChevronWidth() + (GetChevronWidth() - s.cx) / 2, t = (c.Bottom - s.cy) / 2;
    return {l, t, l + s.cx, t + s.cy};
}

TSize TZoCustomSpeedButton::GetGlyphSize() const {
    return {glyph_->Width() / numGlyphs_, glyph_->Height()};
}

TSize TZoCustomSpeedButton::GetCaptionSize() const {
    if (caption_.empty()) return {0, 0};
    // A one-pixel bitmap supplies a canvas for measuring, so layout can be worked out outside
    // painting. The height comes from a fixed sample with a capital and a descender, so captions
    // sit on the same line whatever their letters.
    TBitmap probe(1, 1, pf32bit);
    probe.Canvas()->Font()->Assign(Font());
    return {TextWidth(probe.Canvas(), caption_, 0), TextHeight(probe.Canvas(), u"Pq")};
}

// Places the glyph along the layout's axis and centres it on the other. A margin or spacing of -1
// means "work it out". For a button 100 wide, a glyph of 16 and a caption of 40, spacing 4 starts
// the glyph at (100-16-4-40)/2 = 20; spacing -1 shares the remaining 44 as three gaps of 14.
TRect TZoCustomSpeedButton::GetGlyphRect() const {
    const TSize G = showGlyph_ ? GetGlyphSize() : TSize{0, 0};
    const TSize C = showCaption_ ? GetCaptionSize() : TSize{0, 0};
    const TRect B = GetButtonRect();
    // Along the layout's axis: the glyph's offset from the button's start.
    auto along = [&](int start, int extent, int g, int c) {
        if (g == 0 || !showGlyph_) return start;
        if (margin_ != -1) return margin_;
        if (c == 0 || !showCaption_) return (extent - g) / 2;
        if (spacing_ != -1) return (extent - g - spacing_ - c) / 2;
        return (extent - g - c) / 3;
    };
    int x, y;
    if (layout_ == blGlyphLeft || layout_ == blGlyphRight) {
        x = along(B.Left, B.Width(), G.cx, C.cx);
        y = (B.Height() - G.cy) / 2;
    } else {
        x = (B.Width() - G.cx) / 2;
        y = along(B.Top, B.Height(), G.cy, C.cy);
    }
    // Right and bottom layouts mirror the offset just found: 14 in a width of 100 puts a 16 wide
    // glyph at 100-14-16-1 = 69.
    if (layout_ == blGlyphRight) x = B.Right - x - G.cx - 1;
    if (layout_ == blGlyphBottom) y = B.Bottom - y - G.cy - 1;
    return {x, y, x + G.cx, y + G.cy};
}

TRect TZoCustomSpeedButton::GetCaptionRect() const {
    const TSize C = GetCaptionSize();
    // Without a picture the caption is centred on the whole control, chevron strip included, not
    // on the button part.
    if (glyph_->Empty()) {
        const int l = (Width() - C.cx) / 2, t = (Height() - C.cy) / 2;
        return {l, t, l + C.cx, t + C.cy};
    }
    const TRect GR = GetGlyphRect(), B = GetButtonRect();
    int l = 0, t = 0;
    switch (layout_) {
    case blGlyphLeft:
        // With spacing -1 the caption is centred in what the glyph leaves free: a glyph ending at
        // 30 in a width of 100 puts a 40 wide caption at 30+(100-30-40)/2 = 45.
        l = spacing_ == -1 ? GR.Right + (B.Right - GR.Right - C.cx) / 2 : GR.Right + spacing_;
        t = (B.Height() - C.cy) / 2;
        break;
    case blGlyphRight:
        l = spacing_ == -1 ? (GR.Left - B.Left - C.cx) / 2 : GR.Left - spacing_ - C.cx;
        t = (B.Height() - C.cy) / 2;
        break;
    case blGlyphTop:
        l = (B.Width() - C.cx) / 2;
        t = spacing_ == -1 ? GR.Bottom + (B.Bottom - GR.Bottom - C.cy) / 2 : GR.Bottom + spacing_;
        break;
    case blGlyphBottom:
        l = (B.Width() - C.cx) / 2;
        t = spacing_ == -1 ? (GR.Top - B.Top - C.cy) / 2 : GR.Top - spacing_ - C.cy;
        break;
    }
    return {l, t, l + C.cx, t + C.cy};
}

// The result is in client coordinates and is the point the menu aligns itself to, so a
// right-aligned menu gets the opposite edge from a left-aligned one. Centred menus open below the
// middle whatever menuPosition_ says.
TPoint TZoCustomSpeedButton::GetZoChevronPos() const {
    if (!chevronMenu_) return {0, 0};
    const TPopupAlignment a = chevronMenu_->Alignment;
    if (a == paCenter) return {Width() / 2, Height()};
    if (menuPosition_ == dmpBottom) return a == paLeft ? TPoint{GetChevronRect().Left - 1, Height()} : TPoint{Width() + 1, Height()};
    return a == paLeft ? TPoint{Width(), -1} : TPoint{-1, -1};
}

// Forced skips the AutoPopup test but not the design-time one. Nothing of the button is used once
// Popup returns, as a menu command may have deleted it.
bool TZoCustomSpeedButton::CheckMenuDropDown(TPoint pos, bool forced) {
    if ((ComponentState() & csDesigning) || !chevronMenu_) return false;
    if (!forced && !chevronMenu_->AutoPopup) return false;
    // Lets other controls on the form close what they have dropped down before this menu opens.
    if (TCustomForm* form = GetParentForm(this)) form->Perform(CM_CANCELMODE, 0, LPARAM(this));
    chevronMenu_->SetPopupComponent(this);
    const TPoint p = ClientToScreen(pos);
    chevronMenu_->Popup(p.X, p.Y);
    return true;
}

void TZoCustomSpeedButton::CheckChevronDropDown() { CheckMenuDropDown(GetZoChevronPos(), true); }

// ---- Clicks and the mouse ------------------------------------------------------------------
void TZoCustomSpeedButton::Click() {
    // A press on the chevron must not also count as a click on the button; the state lasts until
    // MouseUp resets it.
    if (state_ == kChevronPressed) return;
    TZoGraphicControl::Click();
}

void TZoCustomSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TZoGraphicControl::ActionChange(Sender, CheckDefaults);
    // The action's image fills in only when there is no glyph yet, so a picture set on the button
    // wins.
    if (glyph_->Empty()) ActionImageGlyph(dynamic_cast<TBasicAction*>(Sender), glyph_.get());
    Invalidate();
}

void TZoCustomSpeedButton::ChevronClick() {
    if (OnChevronClick) OnChevronClick(this);
}

void TZoCustomSpeedButton::MouseEnter() {
    TZoGraphicControl::MouseEnter();
    // Coming back with the button still held sinks it again, after MouseLeave had raised it.
    if (mouseHeld_) state_ = kPressed;
    Invalidate();
}

void TZoCustomSpeedButton::MouseLeave() {
    TZoGraphicControl::MouseLeave();
    // A latched button returns to its down look, and a chevron press survives leaving the control
    // so that MouseUp can still open the menu.
    if (down_ && groupIndex_ != 0) state_ = kDown;
    else if (state_ != kChevronPressed) state_ = kUp;
    Invalidate();
}

void TZoCustomSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoGraphicControl::MouseDown(Button, Shift, X, Y);
    mouseHeld_ = true;
    if (Button == mbLeft && Enabled()) {
        if (PtInRect(GetButtonRect(), {X, Y})) {
            state_ = kPressed;
        } else if (PtInRect(GetChevronRect(), {X, Y})) {
            state_ = kChevronPressed;
            Invalidate();
            // The copy keeps the flag readable even if the chevron handler deletes the button.
            // This path returns before the timer, so holding the chevron never repeats.
            auto alive = alive_;
            ChevronClick();
            if (*alive) Invalidate();
            return;
        }
        Invalidate();
    }
    // Auto-repeat waits 400 ms, then TimerExpired shortens the interval to 100: a button held for
    // one second clicks at about 400, 500 and so on up to 1000 ms. The timer is made on first use
    // and kept for later presses.
    if (allowTimer_) {
        if (!timer_) {
            timer_ = new TTimer(nullptr);
            timer_->SetEnabled(false);
            timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
        }
        timer_->SetInterval(400);
        timer_->SetEnabled(true);
    }
}

void TZoCustomSpeedButton::TimerExpired() {
    if (!timer_) return;
    timer_->SetInterval(100);
    // The timer goes on ticking while the pointer is outside, but clicks only while the button
    // looks pressed and holds the capture.
    if (state_ != kPressed || !MouseCapture()) return;
    auto alive = alive_;
    try {
        Click();
    } catch (...) {
        // Stops the repeat before passing the exception on, otherwise the same failure would come
        // back every 100 ms.
        if (*alive && timer_) timer_->SetEnabled(false);
        throw;
    }
}

void TZoCustomSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    auto alive = alive_;
    TZoGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!*alive) return;
    mouseHeld_ = false;
    // Taken before the state is reset below. A chevron press never counts as inside, so it cannot
    // toggle the button.
    const bool inside = X >= 0 && X < Width() && Y >= 0 && Y <= Height() &&
                        (state_ == kPressed || state_ == kDown);
    if (state_ == kChevronPressed) {
        if (chevronMenu_) CheckChevronDropDown();
        if (!*alive) return;
        state_ = kUp;
        Invalidate();
    } else if (!down_) {
        state_ = kUp;
        Invalidate();
    }
    if (inside) {
        // A release inside latches a grouped button that was up, releases a down one if the group
        // allows all up, and otherwise puts the pressed look back to kDown.
        if (!down_ && groupIndex_ != 0) SetDown(true);
        else if (allowAllUp_) SetDown(false);
        else if (groupIndex_ != 0) state_ = kDown;
    }
    Invalidate();
    if (timer_) timer_->SetEnabled(false);
}

void TZoCustomSpeedButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
        // Only the same group under a created parent reacts. The message ends here and is not
        // passed to the base class.
        if (int(Message.WParam) != groupIndex_ || !Parent() || !Parent()->HandleAllocated()) return;
        auto* sender = dynamic_cast<TZoCustomSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
        if (!sender || sender == this) return;
        if (sender->Down() && down_) {
            down_ = false;
            state_ = kUp;
            Invalidate();
        }
        allowAllUp_ = sender->AllowAllUp();
        return;
    }
    case CM_ENABLEDCHANGED:
        TZoGraphicControl::Dispatch(Message);
        // Painting a disabled button overwrites the state with kDisabled, so enabling has to
        // rebuild it from down_ and the group.
        if (Enabled()) state_ = down_ && groupIndex_ != 0 ? kDown : kUp;
        Invalidate();
        return;
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
        TZoGraphicControl::Dispatch(Message);
        Invalidate();
        return;
    case CM_TEXTCHANGED:
        TZoGraphicControl::Dispatch(Message);
        // While SetCaption is at work the wide caption is already being set; converting the narrow
        // text back from code page 949 would lose characters that page lacks.
        if (!settingCaption_) caption_ = cp949::ToWide(Text());
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // The result of 1 tells the sender that the accelerator was taken.
        if (IsAccel(Word(Message.WParam), Text()) && Enabled() && Visible() && Parent() &&
            Parent()->Showing()) {
            Click();
            Message.Result = 1;
            return;
        }
        TZoGraphicControl::Dispatch(Message);
        return;
    case WM_LBUTTONDBLCLK:
        TZoGraphicControl::Dispatch(Message);
        if (down_) DblClick();
        return;
    default:
        TZoGraphicControl::Dispatch(Message);
    }
}

// ---- Painting ------------------------------------------------------------------------------
void TZoCustomSpeedButton::PaintBuffer() {
    TCanvas* c = Canvas();
    if (!Transparent() && performance_ != kspNoBuffer) TZoGraphicControl::PaintBuffer();
    if (!Enabled()) state_ = kDisabled;
    const TRect B = GetButtonRect(), CR = GetChevronRect();
    const bool hot = MouseInControl();
    // A flat button inside a spin button still gets the full frame while it is up.
    if (!flat_ || (state_ == kUp && OwnedBySpin())) {
        TRect r = B;
        UINT s = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
        if (state_ == kPressed || state_ == kDown) s |= DFCS_PUSHED;
        // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so the halftone below leaves the
        // border intact.
        DrawFrameControl(c->Handle(), &r, DFC_BUTTON, s);
        if (showChevron_) {
            TRect cr = CR;
            UINT cs = DFCS_BUTTONPUSH | DFCS_ADJUSTRECT;
            if (state_ == kDown || state_ == kChevronPressed) cs |= DFCS_PUSHED;
            DrawFrameControl(c->Handle(), &cr, DFC_BUTTON, cs);
        }
        if (state_ == kDown && !(flat_ && hot)) FillHalftoneRect(c, r, clBtnFace, clBtnHighlight);
    } else {
        // A flat button shows a frame only when it is hot, held, latched or being designed.
        // Dragging off while holding keeps the frame but raises it, since the state is then kUp.
        const bool framed = (Enabled() && (state_ == kPressed || state_ == kDown || (hot && state_ != kDisabled) ||
                                          (state_ == kUp && mouseHeld_) || state_ == kChevronPressed)) ||
                            Designing();
        if (framed) {
            if (!Transparent()) {
                FillRect(c, B, clBtnFace);
                if (showChevron_) FillRect(c, CR, clBtnFace);
            }
            // The halftone of a latched flat button gives way while the mouse is over it.
            if (state_ == kDown && !hot) FillHalftoneRect(c, B, clBtnFace, clBtnHighlight);
            const bool sunken = state_ == kPressed || state_ == kDown;
            DrawEdge(c, B, sunken ? clBtnShadow : clBtnHighlight, sunken ? clBtnHighlight : clBtnShadow);
            if (showChevron_) {
                const bool cs = state_ == kDown || state_ == kChevronPressed || down_;
                DrawEdge(c, CR, cs ? clBtnShadow : clBtnHighlight, cs ? clBtnHighlight : clBtnShadow);
            }
        }
    }
    const TPoint off = state_ == kPressed || state_ == kDown ? TPoint{1, 1} : TPoint{0, 0};
    // The arrow moves with the chevron's own look: pressing the button part shifts glyph and
    // caption by one pixel but not the arrow, and pressing the chevron does the reverse.
    const TPoint arrowOff =
        state_ == kDown || state_ == kChevronPressed || down_ ? TPoint{1, 1} : TPoint{0, 0};
    if (showGlyph_) DrawGlyph(off);
    if (showCaption_) DrawCaption(off);
    if (showChevron_) DrawDropDownArrow(arrowOff);
}

void TZoCustomSpeedButton::DrawGlyph(TPoint offset) {
    const int gw = glyph_->Width(), gh = glyph_->Height();
    const TSize G = GetGlyphSize();
    // An empty glyph, or one narrower than its cells, has nothing to draw.
    if (glyph_->Empty() || G.cx <= 0 || G.cy <= 0) return;
    const TRect gr = GetGlyphRect();
    const int x0 = gr.Left + (gr.Width() - G.cx) / 2 + offset.X;
    const int y0 = gr.Top + (gr.Height() - G.cy) / 2 + offset.Y;
    // Cells run left to right as normal, disabled, pressed, down. A state whose cell is missing
    // uses the first: three cells in kDown draw cell 0, and only a set of four has its own down
    // picture.
    int cell = 0;
    if (numGlyphs_ > 1 && !Enabled()) cell = 1;
    else if (numGlyphs_ == 4 && state_ == kDown) cell = 3;
    else if (numGlyphs_ > 2 && state_ == kPressed) cell = 2;
    TCanvas* src = glyph_->Canvas();
    TCanvas* dst = Canvas();
    // The bottom left pixel of the whole strip is the transparent colour for every cell.
    const TColor key = src->Pixels(0, gh - 1);
    const bool grey = blackAndWhite_ && !MouseInControl();
    const bool faded = numGlyphs_ == 1 && !Enabled();
    for (int y = 0; y < G.cy; ++y)
        for (int x = 0; x < G.cx; ++x) {
            const int sx = cell * G.cx + x;
            if (sx >= gw) continue;
            TColor p = src->Pixels(sx, y);
            if (p == key) continue;
            if (grey || faded) {
                float h, s, l;
                RGBtoHSL(KColor(p), h, s, l);
                // With l from 0 to 1, a disabled single glyph is squeezed into pale greys from 160
                // for black to 210 for white, while the black-and-white look uses the full range
                // of 0 to 255.
                const int level = int(std::nearbyint(faded ? 160 + l * 50 : l * 255));
                p = TColor(RGB(level, level, level));
            }
            dst->SetPixels(x0 + x, y0 + y, p);
        }
}

void TZoCustomSpeedButton::DrawCaption(TPoint offset) {
    if (caption_.empty()) return;
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    // A clear brush keeps the text from painting a box over the frame or halftone behind it.
    c->Brush()->SetStyle(bsClear);
    TRect r = GetCaptionRect();
    OffsetRect(r, offset.X, offset.Y);
    const unsigned flags = DT_LEFT | DT_SINGLELINE | DT_NOCLIP;
    if (state_ == kDisabled) DrawDisabledText(c, caption_, r, flags);
    else DrawText(c, caption_, r, flags);
}

// Disabled, the arrow is an outline in shadow colour with a highlight along its right side, which
// looks engraved. LineTo moves the pen, hence the MoveTo before each stroke. Enabled, it is a
// filled triangle: a rectangle of 8 by 4 at the origin gives (0,0), (7,0) and (3,3).
void TZoCustomSpeedButton::DrawDropDownArrow(TPoint offset) {
    TCanvas* c = Canvas();
    TRect R = GetDropDownArrowRect();
    OffsetRect(R, offset.X, offset.Y);
    if (state_ == kDisabled) {
        MoveTo(c, (R.Left + R.Right) / 2, R.Bottom - 1);
        LineTo(c, R.Left, R.Top, clBtnShadow);
        MoveTo(c, (R.Left + R.Right) / 2, R.Bottom - 1);
        LineTo(c, R.Right, R.Top, clBtnShadow);
        MoveTo(c, R.Right, R.Top);
        LineTo(c, (R.Left + R.Right) / 2, R.Bottom, clBtnHighlight);
        return;
    }
    FillPolygon(c, {{R.Left, R.Top}, {R.Right - 1, R.Top}, {(R.Left + R.Right - 1) / 2, R.Bottom - 1}}, clBtnText);
}

// ---- Companions ----------------------------------------------------------------------------
TZoSpeedDivider::TZoSpeedDivider(TComponent* AOwner) : TZoGraphicControl(AOwner) {
    SetWidth(8);
    SetTransparent(true);
}

void TZoSpeedDivider::PaintBuffer() {
    TZoGraphicControl::PaintBuffer();
    // The outline exists only in the designer, where an invisible gap would be hard to find and
    // select.
    if (Designing()) DrawRect(Canvas(), GetClientRect(), clGray);
}

TZoSpeedContainer::TZoSpeedContainer(TComponent* AOwner) : TZoCustomControl(AOwner) {
    // Lets the designer and the parent logic place other controls inside it.
    controlStyle_ << csAcceptsControls;
    SetTransparent(true);
}

void TZoSpeedContainer::PaintBuffer() {
    // At run time nothing is drawn here, so only the controls inside are seen.
    if (Designing()) DrawRect(Canvas(), TRect{0, 0, CurrentWidth(), CurrentHeight()}, clGray);
}
