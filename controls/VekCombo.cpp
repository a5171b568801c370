/*
 * Draws a combo box's border and drop button itself when flat or focus-framed, changes its colour
 * with the focus, and keeps a caption label beside it. WndProc turns enter, exit and mouse
 * messages into the flags hot_, hotButton_ and focused_ and asks for a repaint; WM_NCPAINT then
 * lets the base paint and draws button and borders on top from that state. The label is created by
 * the first SetLabelCaption, and UpdateLabel places it again after changes to bounds, font or
 * position. DoLoaded settles the colour that losing the focus brings back.
 */
#include "controls/VekCombo.h"

#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Version.h"

namespace {
// No visual-style library exists here, so the button and its border take the classic path.
constexpr bool kThemesInUse = false;

bool MouseButtonDown() {
    return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) || (GetAsyncKeyState(VK_RBUTTON) & 0x8000);
}
}  // namespace

TVekCustomCombo::TVekCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), buttonWidth_(GetSystemMetrics(SM_CXVSCROLL) + 2),
      labelFont_(std::make_unique<TFont>()) {
    // UpdateLabel copies out of this font and doesn't change it, so the handler can't call itself.
    labelFont_->OnChange = [this](TObject*) {
        if (label_) UpdateLabel();
    };
}

// The window goes while the whole object is still here: closing the list on the way out
// calls back into the control.
TVekCustomCombo::~TVekCustomCombo() {
    labelFont_->OnChange = nullptr;
    DestroyHandle();
}

void TVekCustomCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomComboBox::Notification(AComponent, Operation);
    // The label can be freed before the combo; the other methods test label_ for null.
    if (Operation == opRemove && AComponent == label_) label_ = nullptr;
}

AnsiString TVekCustomCombo::Version() const { return VersionText(GetVersionNr()); }

int TVekCustomCombo::GetVersionNr() const { return (1 << 24) | (2 << 16); }

// ---- Properties ---------------------------------------------------------------------------
void TVekCustomCombo::SetButtonWidth(int v) {
    if (v < 14 || v > 32) return;
    buttonWidth_ = v;
    Invalidate();
}

void TVekCustomCombo::SetFlat(bool v) {
    // Without this return, setting the same value again would overwrite the current colour, a
    // focus colour for instance.
    if (v == flat_) return;
    flat_ = v;
    if (flatParentColor_ && flat_) {
        if (Parent()) SetColor(Parent()->Color());
    } else {
        SetColor(normalColor_);
    }
    Invalidate();
}

void TVekCustomCombo::SetEtched(bool v) {
    if (v == etched_) return;
    etched_ = v;
    Invalidate();
}

void TVekCustomCombo::SetFlatLineColor(TColor c) {
    flatLineColor_ = c;
    Invalidate();
}

void TVekCustomCombo::SetFlatParentColor(bool v) {
    flatParentColor_ = v;
    Invalidate();
}

void TVekCustomCombo::SetColorEx(TColor c) {
    // Only a colour set while loading becomes the normal one that SetFlat returns to; later calls
    // change just the current colour.
    if (ComponentState() & csLoading) normalColor_ = c;
    SetColor(c);
}

void TVekCustomCombo::SetDropWidth(int Width) {
    dropWidth_ = Width;
    if (dropWidth_ > 0) Perform(CB_SETDROPPEDWIDTH, WPARAM(dropWidth_));
}

void TVekCustomCombo::SetEnabled(bool v) {
    const bool changed = v != Enabled();
    TCustomComboBox::SetEnabled(v);
    if (ComponentState() & (csLoading | csDesigning)) return;
    if (changed && label_ && !labelAlwaysEnabled_) label_->SetEnabled(v);
}

void TVekCustomCombo::SetVisible(bool v) {
    TCustomComboBox::SetVisible(v);
    if (label_) label_->SetVisible(v);
}

void TVekCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (label_) UpdateLabel();
}

// ---- The label ----------------------------------------------------------------------------
AnsiString TVekCustomCombo::LabelCaption() const { return label_ ? label_->Caption() : AnsiString(); }

void TVekCustomCombo::SetLabelCaption(const AnsiString& s) {
    if (!label_) {
        // Owned by the combo but placed on its parent, since it lies outside the combo's own area.
        label_ = new TLabel(this);
        label_->SetParent(Parent());
        label_->SetFocusControl(this);
        // Needed here because UpdateLabel measures the caption before it copies the font.
        label_->Font()->Assign(labelFont_.get());
    }
    label_->SetCaption(s);
    UpdateLabel();
}

void TVekCustomCombo::SetLabelPosition(TLabelPosition p) {
    labelPosition_ = p;
    if (label_) UpdateLabel();
}

void TVekCustomCombo::SetLabelMargin(int m) {
    labelMargin_ = m;
    if (label_) UpdateLabel();
}

void TVekCustomCombo::SetLabelTransparent(bool v) {
    labelTransparent_ = v;
    if (label_) UpdateLabel();
}

void TVekCustomCombo::SetLabelAlwaysEnabled(bool v) {
    labelAlwaysEnabled_ = v;
    if (label_) UpdateLabel();
}

void TVekCustomCombo::SetLabelFont(TFont* f) { labelFont_->Assign(f); }

// Expects a label; callers test for it. Example: a combo at left 100, top 50, height 21 with text
// 40 wide, label height 13 and margin 4 puts lpLeftCenter at left 56, top 54 and lpTopLeft at left
// 100, top 33.
void TVekCustomCombo::UpdateLabel() {
    label_->SetTransparent(labelTransparent_);
    const int L = Left(), T = Top(), W = Width(), H = Height();
    const int w = label_->Width(), h = label_->Height(), m = labelMargin_;
    // Measured before the font is copied: a font change shows at the next placement.
    const int tw = label_->Canvas()->TextWidth(label_->Caption());
    int top = T, left = L;
    switch (labelPosition_) {
    case lpLeftTop: top = T; left = L - tw - m; break;
    case lpLeftCenter: top = T + (H - h) / 2; left = L - tw - m; break;
    case lpLeftBottom: top = T + H - h; left = L - tw - m; break;
    case lpTopLeft: top = T - h - m; left = L; break;
    case lpBottomLeft: top = T + H + m; left = L; break;
    // In this form and the next two the margin runs from the combo's edge to the label's left
    // edge, ignoring the text width, so labels of different length line up on the left: margin 80
    // at left 100 gives 20.
    case lpLeftTopLeft: top = T; left = L - m; break;
    case lpLeftCenterLeft: top = T + (H - h) / 2; left = L - m; break;
    case lpLeftBottomLeft: top = T + H - h; left = L - m; break;
    case lpTopCenter: top = T - h - m; left = L + (W - w) / 2; break;
    case lpBottomCenter: top = T + H + m; left = L + (W - w) / 2; break;
    }
    label_->SetTop(top);
    label_->SetLeft(left);
    label_->Font()->Assign(labelFont_.get());
    label_->SetVisible(Visible());
}

void TVekCustomCombo::DoLoaded() {
    TCustomComboBox::DoLoaded();
    if (label_) UpdateLabel();
    if (dropWidth_ > 0) Perform(CB_SETDROPPEDWIDTH, WPARAM(dropWidth_));
    disabledColor_ = normalColor_;
    if (!flatParentColor_ || flat_) SetColor(normalColor_);
    if (!labelAlwaysEnabled_ && label_) label_->SetEnabled(Enabled());
    // Read last, after the colour is set, as RestoreFocusColor brings this one back when the focus
    // goes.
    restoreColor_ = Color();
}

// ---- Messages -----------------------------------------------------------------------------
void TVekCustomCombo::RestoreFocusColor() {
    if (focusColor_ != clNone && restoreColor_ != clNone) SetColor(restoreColor_);
}

void TVekCustomCombo::MouseMove(TShiftState Shift, int X, int Y) {
    // A mouse handler run by the base may free the combo; after that no member may be touched.
    TControlFreeGuard guard(this);
    TCustomComboBox::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    // With width 100 and button width 19 the button spans X 82 to 99.
    const bool over = X > Width() - buttonWidth_ && X < Width();
    if (over == hotButton_) return;
    hotButton_ = over;
    Invalidate();
}

// Cases that break still pass the message to the base at the end; CN_COMMAND and WM_NCPAINT call
// the base first and return, so it isn't handled twice.
void TVekCustomCombo::WndProc(TMessage& Message) {
    const bool designing = ComponentState() & csDesigning;
    switch (Message.Msg) {
    case CM_ENTER:
        if (!designing) {
            focused_ = true;
            Invalidate();
            if (focusColor_ != clNone) SetColor(focusColor_);
        }
        break;
    case CM_EXIT:
        if (!designing) {
            focused_ = false;
            Invalidate();
            RestoreFocusColor();
        }
        break;
    case CM_MOUSEENTER:
        if (!hot_ && Enabled()) {
            hot_ = true;
            Invalidate();
            if (autoFocus_) SetFocus();
        }
        break;
    case CM_MOUSELEAVE:
        if (hot_ && Enabled()) {
            hot_ = false;
            hotButton_ = false;
            Invalidate();
        }
        break;
    case CM_ENABLEDCHANGED:
        if (flat_ && !(ComponentState() & csLoading)) {
            if (!Enabled()) {
                // Both are saved before the parent's colour is taken over, which would replace
                // Color.
                disabledParentColor_ = ParentColor();
                disabledColor_ = Color();
                SetParentColor(true);
            } else {
                // The flag goes first so that the saved colour, set second, is the one that stays.
                SetParentColor(disabledParentColor_);
                SetColor(disabledColor_);
            }
        }
        break;
    // Only the colour changes here; focused_ follows CM_ENTER and CM_EXIT.
    case WM_SETFOCUS:
        if (focusBorderColor_ != clNone) Invalidate();
        if (focusColor_ != clNone) {
            SetColor(focusColor_);
            Invalidate();
        }
        break;
    case WM_KILLFOCUS:
        RestoreFocusColor();
        Invalidate();
        break;
    case CN_COMMAND: {
        TControlFreeGuard guard(this);
        TCustomComboBox::WndProc(Message);
        if (guard.Freed()) return;
        const Word code = Message.WParamHi();
        if (code != CBN_DROPDOWN && code != CBN_CLOSEUP) return;
        // The button's pushed look depends on the list being open, so its strip is repainted on
        // both changes.
        InvalidateRect(TRect{ClientWidth() - buttonWidth_, 0, ClientWidth(), ClientHeight()});
        // Comes last, as the handler may free the combo.
        if (code == CBN_CLOSEUP && OnDropUp) OnDropUp(this);
        return;
    }
    case WM_NCPAINT:
        TCustomComboBox::WndProc(Message);
        if (auto* dc = reinterpret_cast<TCanvas*>(Message.WParam); dc && PaintsFrame()) {
            if (Style() != csSimple) DrawButton(dc);
            DrawBorders(dc);
        }
        return;
    default:
        break;
    }
    TCustomComboBox::WndProc(Message);
}

// ---- Painting -----------------------------------------------------------------------------
bool TVekCustomCombo::PaintsFrame() const {
    return flat_ || (focusBorderColor_ != clNone && focused_);
}

void TVekCustomCombo::DrawButton(TCanvas* dc) {
    TRect r{0, 0, Width(), Height()};
    r.Left += ClientWidth() - buttonWidth_;
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    unsigned state = DFCS_SCROLLCOMBOBOX | DFCS_FLAT;
    if (!Enabled()) state |= DFCS_INACTIVE;
    if (DroppedDown() && MouseButtonDown()) state |= DFCS_PUSHED;
    DrawFrameControl(dc, r, DFC_SCROLL, state);
    ExcludeClipRect(dc, ClientWidth() - buttonWidth_ - 4, 0, ClientWidth() + 2, ClientHeight());
}

void TVekCustomCombo::DrawBorders(TCanvas* dc) {
    if (!flat_ && focusBorderColor_ == clNone) return;
    SaveDC(dc);
    // Lifts the clip DrawButton left, so the borders can be drawn over that area; RestoreDC brings
    // it back.
    SelectClipRgn(dc, nullptr);
    DrawControlBorder(dc);
    if (Style() != csSimple && !kThemesInUse) DrawButtonBorder(dc);
    RestoreDC(dc, -1);
}

void TVekCustomCombo::DrawControlBorder(TCanvas* dc) {
    TRect r{0, 0, Width(), Height()};
    // A focus border colour replaces the flat frame altogether: one ring while focused, otherwise
    // nothing.
    if (focusBorderColor_ != clNone) {
        if (!focused_) return;
        dc->Brush()->SetColor(focusBorderColor_);
        dc->FrameRect(r);
        return;
    }
    const bool designing = ComponentState() & csDesigning;
    const bool border3D = focusBorder_ && !designing &&
                          (hot_ || (Screen && Screen->ActiveControl() == this));
    const TColor outer = border3D ? clBtnFace : (Parent() ? Parent()->Color() : clBtnFace);
    // Paints a one-pixel ring and shrinks r, so successive calls nest inwards. Either branch below
    // ends two pixels in, and the ring in the combo's own colour is the third.
    auto frame = [&](TColor c) {
        dc->Brush()->SetColor(c);
        dc->FrameRect(r);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    };
    if (border3D) {
        DrawEdge(dc, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        frame(outer);
    } else {
        frame(outer);
        frame(outer);
    }
    dc->Brush()->SetColor(Color());
    dc->FrameRect(r);
    if (flat_ && flatLineColor_ != clNone) {
        dc->Pen()->SetColor(flatLineColor_);
        dc->Pen()->SetWidth(1);
        dc->MoveTo(0, Height() - 1);
        dc->LineTo(Width() - 20, Height() - 1);
    }
}

void TVekCustomCombo::DrawButtonBorder(TCanvas* dc) {
    const int cw = ClientWidth(), ch = ClientHeight();
    // Shields the button's face, leaving a band of 4 pixels for the border: client 100 by 21 and
    // button width 19 shield (85, 4) to (96, 17).
    ExcludeClipRect(dc, cw - buttonWidth_ + 4, 4, cw - 4, ch - 4);
    TRect r{0, 0, Width(), Height()};
    r.Left += cw - buttonWidth_ - 2;
    r = TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2};
    const bool designing = ComponentState() & csDesigning;
    const bool raised = designing ? Enabled() : (hot_ || (Screen && Screen->ActiveControl() == this));
    if (raised) {
        DrawEdge(dc, r, etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (DroppedDown() ? BF_FLAT : 0u));
    } else {
        // With the same sizes, (81, 2) to (98, 19) shrinks to (81, 3) to (97, 18), and the
        // shielded face lets the fill show only as a ring.
        r = TRect{r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1};
        dc->Brush()->SetColor(clBtnFace);
        dc->FillRect(r);
    }
    ExcludeClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
}
