/*
 * Lays out, paints and drives a container with a caption bar. GetCaptionRect, GetButtonRect and
 * GetClientRect work out their areas anew from the current size, so painting, hit testing and
 * child alignment agree without stored rectangles. The mouse handlers turn pointer positions into
 * the hot and pressed flags that DrawCaption reads, and a release over the button goes through
 * DoButtonClick to rolling or hiding. While rolled_ is set SetBounds freezes the height, so the
 * flag and the height must change in the right order. Event handlers may free the panel, hence the
 * TControlFreeGuard checks.
 */
#include "skin/ZoPanel.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

namespace {
constexpr unsigned kCaptionFlags = DT_VCENTER | DT_SINGLELINE;
}

TZoCustomPanel::TZoCustomPanel(TComponent* AOwner) : TZoCustomControl(AOwner) {
    controlStyle_ << csAcceptsControls;
    SetColor(clWindow);
    SetBounds(Left(), Top(), 100, 90);
}

// Properties that move GetClientRect pass true, since a repaint alone would leave the children at
// their old places.
void TZoCustomPanel::Changed(bool realign) {
    Invalidate();
    if (realign) Realign();
}

void TZoCustomPanel::SetCaptionHeight(int v) {
    if (v == captionHeight_) return;
    captionHeight_ = v;
    Changed(true);
}

void TZoCustomPanel::SetBorderWidth(int v) {
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Changed(true);
}

void TZoCustomPanel::SetBevelWidth(int v) {
    if (v == bevelWidth_) return;
    bevelWidth_ = v;
    Changed(true);
}

void TZoCustomPanel::SetShowBevel(bool v) {
    if (v == showBevel_) return;
    showBevel_ = v;
    Changed(true);
}

void TZoCustomPanel::SetShowCaption(bool v) {
    if (v == showCaption_) return;
    showCaption_ = v;
    Changed(true);
}

// The button lies inside the caption bar and takes nothing from the client area, so the children
// need no realigning.
void TZoCustomPanel::SetShowButton(bool v) {
    if (v == showButton_) return;
    showButton_ = v;
    Invalidate();
}

void TZoCustomPanel::SetButtonKind(TZoPanelButtonKind v) {
    if (v == buttonKind_) return;
    buttonKind_ = v;
    Invalidate();
}

void TZoCustomPanel::SetCaption(const WideString& s) {
    if (AssignWideCaption(this, caption_, settingCaption_, s)) Invalidate();
}

// The bevel insets the bar only without themes; the height is captionHeight_ either way. At 100 x
// 90 with a bevel of 1 and no themes the bar is {1, 1, 99, 21}.
TRect TZoCustomPanel::GetCaptionRect() const {
    TRect r{0, 0, CurrentWidth(), CurrentHeight()};
    if (showBevel_ && !UseThemes()) InflateRect(r, -bevelWidth_, -bevelWidth_);
    r.Bottom = r.Top + captionHeight_;
    return r;
}

// A square at the bar's right end, less 2 pixels a side: the bar {1, 1, 99, 21} gives {81, 3, 97,
// 19}. A hidden button gives an empty rectangle that no point hits, so the mouse handlers need no
// check of their own.
TRect TZoCustomPanel::GetButtonRect() const {
    if (!showCaption_ || !showButton_) return {0, 0, 0, 0};
    TRect r = GetCaptionRect();
    r.Left = r.Right - r.Height();
    InflateRect(r, -2, -2);
    return r;
}

// Border and bevel come off all four sides, then the caption's height off the top. With the
// default settings 100 x 90 shrinks to {4, 4, 96, 86}, and Top then moves to 24.
TRect TZoCustomPanel::GetClientRect() const {
    TRect r{0, 0, CurrentWidth(), CurrentHeight()};
    InflateRect(r, -borderWidth_, -borderWidth_);
    if (showBevel_) InflateRect(r, -bevelWidth_, -bevelWidth_);
    if (showCaption_) r.Top += GetCaptionRect().Height();
    return r;
}

void TZoCustomPanel::AdjustClientRect(TRect& Rect) const { Rect = GetClientRect(); }

void TZoCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Rolled up, only the position and the width may change.
    if (rolled_) AHeight = CurrentHeight();
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZoCustomPanel::DoLoaded() {
    TZoCustomControl::DoLoaded();
    Invalidate();
}

void TZoCustomPanel::FollowParent() {
    if (parentRoll_ && Parent()) Parent()->SetHeight(Height());
}

void TZoCustomPanel::AnimationStep(int v) {
    // Every fourth pixel is shown.
    if (v % 4 == 0) {
        SetHeight(v);
        // The roll loops handle no messages, so each shown height has to be painted here.
        if (HandleAllocated()) Update();
    }
    FollowParent();
}

// Call it on an open panel, as SetRolled does: the current height becomes the one to restore, and
// a rolled-up height would overwrite it.
void TZoCustomPanel::RollUp() {
    TControlFreeGuard guard(this);
    if (OnBeforeRoll) OnBeforeRoll(this);
    if (guard.Freed()) return;
    normalHeight_ = CurrentHeight();
    // The bevel counts whether or not it shows.
    const int target = GetCaptionRect().Height() + 2 * bevelWidth_;
    // From 90 to a target of 22 this shows 88, 84 and so on down to 24. The SetHeight after it
    // lands on the exact target, and does the whole job without animation.
    if (animateRoll_ && normalHeight_ >= target)
        for (int v = normalHeight_; v >= target; --v) AnimationStep(v);
    SetHeight(target);
    FollowParent();
    // Set only after the last height change, because SetBounds would otherwise keep the old
    // height.
    rolled_ = true;
    Invalidate();
    if (OnRollup) OnRollup(this);
}

void TZoCustomPanel::RollDown() {
    TControlFreeGuard guard(this);
    if (OnBeforeRoll) OnBeforeRoll(this);
    if (guard.Freed()) return;
    // Cleared before any height change, or SetBounds would hold the panel at its rolled-up height.
    rolled_ = false;
    if (animateRoll_ && normalHeight_ >= Height())
        for (int v = Height(); v <= normalHeight_; ++v) AnimationStep(v);
    SetHeight(normalHeight_);
    FollowParent();
    // The same event ends both directions; a handler can tell them apart by Rolled().
    if (OnRollup) OnRollup(this);
}

void TZoCustomPanel::SetRolled(bool v) {
    if (v == rolled_) return;
    if (rolled_) RollDown();
    else RollUp();
}

void TZoCustomPanel::DoButtonClick() {
    TControlFreeGuard guard(this);
    if (buttonKind_ == pbkRoll) {
        SetRolled(!rolled_);
    } else {
        // Runs while the panel is still visible.
        if (OnHide) OnHide(this);
        if (guard.Freed()) return;
        SetVisible(false);
    }
    if (guard.Freed()) return;
    if (OnButtonClick) OnButtonClick(this);
}

// ---- Stored height --------------------------------------------------------------------------
void TZoCustomPanel::WriteNormalHeight(TStream* s) const {
    Byte raw[4];
    // The fixed byte order makes the stored form independent of the machine: 90 becomes 5A 00 00
    // 00.
    le::Store32(raw, std::uint32_t(normalHeight_));
    s->WriteBuffer(raw, 4);
}

void TZoCustomPanel::ReadNormalHeight(TStream* s) {
    Byte raw[4];
    // A short read raises here, before the assignment, so the old height stays.
    s->ReadBuffer(raw, 4);
    normalHeight_ = std::int32_t(le::Load32(raw));
}

void TZoCustomPanel::WriteBinaryProperties(TWriter& Writer) const {
    TMemoryStream data;
    WriteNormalHeight(&data);
    Writer.WritePropName("NormalHeight");
    Writer.WriteBinary(data.Memory(), data.Size());
}

bool TZoCustomPanel::ReadBinaryProperty(TReader& Reader, const AnsiString& Name) {
    // Decided before the reader is touched, so the value of another property is still there for
    // the caller.
    if (!SameText(Name, "NormalHeight")) return false;
    const std::vector<Byte> bytes = Reader.ReadBinary();
    TMemoryStream data;
    if (!bytes.empty()) data.WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Writing left the position at the end; reading has to start at the first byte.
    data.SetPosition(0);
    ReadNormalHeight(&data);
    return true;
}

// ---- Mouse ----------------------------------------------------------------------------------
void TZoCustomPanel::InvalidateButton() {
    InvalidateRect(GetButtonRect());
    // Drawn at once, as the pointer goes.
    if (HandleAllocated()) Update();
}

void TZoCustomPanel::SetHot(bool v) {
    // Moves that stay on the same side of the button's edge cause no repaint.
    if (v == buttonHot_) return;
    buttonHot_ = v;
    InvalidateButton();
}

void TZoCustomPanel::SetPressed(bool v) {
    if (v == buttonPressed_) return;
    buttonPressed_ = v;
    InvalidateButton();
}

void TZoCustomPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (guard.Freed()) return;
    if (Button == mbLeft && PtInRect(GetButtonRect(), TPoint{X, Y})) SetPressed(true);
}

void TZoCustomPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    const TPoint p{X, Y};
    const bool inCaption = showCaption_ && PtInRect(GetCaptionRect(), p);
    const bool inButton = PtInRect(GetButtonRect(), p);
    // The body gets back the cursor it had before the pointer crossed the caption bar.
    if (inCaption && !inCaption_) bodyCursor_ = Cursor();
    // The body's cursor is saved only on entry, before this line replaces it; saving on each move
    // would record the caption's own cursor.
    if (inCaption) SetCursor(inButton ? buttonCursor_ : captionCursor_);
    else if (inCaption_) SetCursor(bodyCursor_);
    inCaption_ = inCaption;
    SetHot(inButton);
    // With the left button held, the pressed look follows the pointer: it pops up off the button
    // and goes down again over it. SetHot must come first, as its flag is read here.
    if (Shift.Contains(ssLeft)) SetPressed(buttonHot_);
}

void TZoCustomPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    if (guard.Freed() || Button != mbLeft) return;
    // Decides only whether a release elsewhere needs a repaint; the click itself depends on where
    // the release falls.
    const bool wasPressed = buttonPressed_;
    buttonPressed_ = false;
    if (!PtInRect(GetButtonRect(), TPoint{X, Y})) {
        if (wasPressed) InvalidateButton();
        return;
    }
    // The released look is shown before the click, which may run a long roll or free the panel and
    // so comes last.
    InvalidateButton();
    DoButtonClick();
}

void TZoCustomPanel::MouseLeave() {
    TZoCustomControl::MouseLeave();
    if (inCaption_) {
        inCaption_ = false;
        SetCursor(bodyCursor_);
    }
    SetHot(false);
}

// ---- Painting -------------------------------------------------------------------------------
void TZoCustomPanel::PaintBuffer() {
    TCanvas* c = Canvas();
    if (!showCaption_) {
        DrawFace();
        return;
    }
    const TRect cap = GetCaptionRect();
    const int save = SaveDC(c->Handle());
    // Keeps the face from painting under the bar. RestoreDC lifts the exclusion again, without
    // which DrawCaption would be clipped away.
    ExcludeClipRect(c->Handle(), cap.Left, cap.Top, cap.Right, cap.Bottom);
    DrawFace();
    RestoreDC(c->Handle(), save);
    DrawCaption();
}

void TZoCustomPanel::DrawFace() {
    TCanvas* c = Canvas();
    TRect r{0, 0, CurrentWidth(), CurrentHeight()};
    FillRect(c, r, Color());
    if (!showBevel_) return;
    DrawEdge(c, r, clBtnShadow, clBtnHighlight);
    InflateRect(r, -1, -1);
    DrawEdge(c, r, clBtnHighlight, clBtnShadow);
}

void TZoCustomPanel::DrawCaption() {
    if (!showCaption_) return;
    TCanvas* c = Canvas();
    TRect r = GetCaptionRect();
    FillRect(c, r, clBtnFace);
    DrawEdge(c, r, clBtnHighlight, clBtnShadow);
    // The text may run under the button, which is drawn later and covers its end.
    InflateRect(r, -5, 0);
    c->SetFont(PaintFont());
    DrawText(c, caption_, r, DrawTextBiDiModeFlags(kCaptionFlags));
    if (!showButton_) return;
    TRect b = GetButtonRect();
    const unsigned state = buttonPressed_ ? unsigned(DFCS_PUSHED) : 0u;
    // The arrow shows where a click leads: down when rolled up, up when open.
    if (buttonKind_ == pbkHide)
        DrawFrameControl(c->Handle(), b, DFC_CAPTION, DFCS_CAPTIONCLOSE | state);
    else
        DrawFrameControl(c->Handle(), b, DFC_SCROLL, (rolled_ ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | state);
    // The outer ring carries the state: sunken when pressed, raised when hot, flat otherwise.
    // Pressed wins when both flags are set.
    if (buttonPressed_) DrawEdge(c, b, clBtnShadow, clBtnHighlight);
    else if (buttonHot_) DrawEdge(c, b, clBtnHighlight, clBtnShadow);
    else DrawRect(c, b, clBtnFace);
    InflateRect(b, -1, -1);
    DrawRect(c, b, clBtnFace);
}

void TZoCustomPanel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        const TRect cap = GetCaptionRect();
        if (info && showCaption_ && PtInRect(cap, info->CursorPos)) {
            // Relies on the flag kept by MouseMove instead of testing the position again.
            const bool overButton = showButton_ && buttonHot_;
            info->HintStr = overButton ? buttonHint_ : captionHint_;
            // A new hint when the pointer crosses between the button and the bar.
            info->CursorRect = overButton ? GetButtonRect() : cap;
            Message.Result = 0;
            return;
        }
        TZoCustomControl::Dispatch(Message);
        return;
    }
    case CM_TEXTCHANGED:
        // While settingCaption_ is up the change comes from SetCaption itself; taking the narrow
        // text back would lose characters that code page 949 lacks.
        if (!settingCaption_) SetCaption(cp949::ToWide(Text()));
        TZoCustomControl::Dispatch(Message);
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
