// The grid set's flat combo box.
#include "grid/zegcombo.h"

#include <algorithm>

#include "grid/Vekxpvs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/Version.h"

// Paints a flat frame and drop-down button over a combo box that has just drawn itself, and keeps
// the hover, colour and selection state this needs. Messages arrive in WndProc: mouse and focus
// changes only invalidate, and WM_NCPAINT then hands its canvas to DrawButton and DrawBorders, in
// that order. Calling MakeUnicode turns the same object into a wide-window combo; from then on
// IsUnicode selects other button geometry and another path for the text. Without a wide window,
// the selection lives in selStart_ and selLength_ as byte offsets into the text.
TZEGCustomCombo::TZEGCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), buttonWidth_(GetSystemMetrics(SM_CXVSCROLL) + 4),
      savedColor_(Color()), savedParentColor_(ParentColor()) {}

// The window goes while the whole object is still here: closing the list on the way out
// calls back into the control.
TZEGCustomCombo::~TZEGCustomCombo() { DestroyHandle(); }

AnsiString TZEGCustomCombo::Version() const { return VersionText(GetVersionNr()); }

// Packs 1 into the top byte and 2 into the next, giving 0x01020000. The method is virtual, so
// Version shows the number of an overriding class.
int TZEGCustomCombo::GetVersionNr() const { return (1 << 24) | (2 << 16); }

void TZEGCustomCombo::SetFlat(bool Value) {
    if (Value == flat_) return;
    flat_ = Value;
    SetCtl3D(!Value);
    Invalidate();
}

void TZEGCustomCombo::SetButtonWidth(int Value) {
    // A width out of range is dropped, not clamped: 40 leaves the old width in place.
    if (Value < 14 || Value > 32) return;
    buttonWidth_ = Value;
    Invalidate();
}

void TZEGCustomCombo::SetDropWidth(int Value) {
    dropWidth_ = Value;
    // A negative width cast to WPARAM would become a huge one, so only positive widths are sent.
    if (dropWidth_ > 0) Perform(CB_SETDROPPEDWIDTH, WPARAM(dropWidth_));
}

// At design time the frame never looks hot. At run time focusBorder_ must be on as well, unlike
// for the button below.
bool TZEGCustomCombo::Is3DBorderControl() const {
    if (ComponentState() & csDesigning) return false;
    return (mouseIn_ || (Screen && Screen->ActiveControl() == this)) && focusBorder_;
}

bool TZEGCustomCombo::Is3DBorderButton() const {
    if (ComponentState() & csDesigning) return Enabled();
    return mouseIn_ || (Screen && Screen->ActiveControl() == this);
}

// Handlers run by the base class can free this control. Cases that go on using members after such
// a call hold a TControlFreeGuard from before it and return at once when the control is gone.
void TZEGCustomCombo::WndProc(TMessage& Message) {
    const bool designing = ComponentState() & csDesigning;
    switch (Message.Msg) {
    case WM_CHAR:
        if (IsUnicode()) {
            TControlFreeGuard guard(this);
            // The handler sees the character before the standard handling; if the control
            // survives, the same message goes on to the base class.
            DoEditCharMsg(Message);
            if (guard.Freed()) return;
        }
        break;
    case CM_ENTER:
    case CM_EXIT: {
        TControlFreeGuard guard(this);
        TCustomComboBox::WndProc(Message);
        // The focus is part of the hot state that both Is3DBorder methods read, so gaining or
        // losing it needs a repaint.
        if (!guard.Freed() && !designing) Invalidate();
        return;
    }
    case CM_MOUSEENTER: {
        TControlFreeGuard guard(this);
        TCustomComboBox::WndProc(Message);
        if (guard.Freed()) return;
        if (!mouseIn_ && Enabled()) {
            mouseIn_ = true;
            Invalidate();
        }
        // Comes last, with mouseIn_ already set, since moving the focus can run further handlers
        // and no member is used after it.
        if (autoFocus_ && CanFocus()) SetFocus();
        return;
    }
    case CM_MOUSELEAVE: {
        TControlFreeGuard guard(this);
        TCustomComboBox::WndProc(Message);
        if (guard.Freed()) return;
        if (mouseIn_ && Enabled()) {
            mouseIn_ = false;
            Invalidate();
        }
        return;
    }
    case CM_ENABLEDCHANGED:
        if (flat_) {
            if (!Enabled()) {
                // Both values are saved before SetParentColor(true), which makes the box take over
                // its parent's colour.
                savedParentColor_ = ParentColor();
                savedColor_ = Color();
                SetParentColor(true);
            } else {
                SetParentColor(savedParentColor_);
                SetColor(savedColor_);
            }
        }
        break;
    case CN_COMMAND: {
        TControlFreeGuard guard(this);
        TCustomComboBox::WndProc(Message);
        if (guard.Freed()) return;
        // Opening or closing the list affects only the button's look, so just its strip is
        // repainted: with a client width of 100 and a button of 20, x from 80 to 100.
        const Word code = Message.WParamHi();
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP)
            InvalidateRect(TRect{ClientWidth() - buttonWidth_, 0, ClientWidth(), ClientHeight()});
        return;
    }
    case WM_NCPAINT:
        TCustomComboBox::WndProc(Message);
        // The box has painted its content; the flat look goes over it.
        if (auto* dc = reinterpret_cast<TCanvas*>(Message.WParam); dc && flat_) {
            if (Style() != csSimple) DrawButton(dc);
            DrawBorders(dc);
        }
        return;
    default:
        break;
    }
    TCustomComboBox::WndProc(Message);
}

namespace {
// The themed look only through a bound visual-style library; IsWinXP without it is classic.
bool Themed(bool IsWinXP) {
    // DrawButton calls all three functions, so a single unbound pointer rules the themed look out.
    return IsWinXP && Vekxpvs::OpenThemeData && Vekxpvs::DrawThemeBackground && Vekxpvs::CloseThemeData;
}
}  // namespace

void TZEGCustomCombo::DrawButton(TCanvas* DC) {
    TRect r{ClientWidth() - buttonWidth_, 0, Width(), Height()};
    if (IsUnicode()) r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    if (Themed(IsWinXP)) {
        // The Unicode combo was inset by a pixel above; doing the same here gives both kinds the
        // same themed rectangle.
        if (!IsUnicode()) r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
        if (Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(Handle(), u"combobox")) {
            // The top bit of GetAsyncKeyState is set while a key is down; with the two results
            // ORed, either mouse button gives the pressed state.
            const bool pressed = (GetAsyncKeyState(VK_LBUTTON) | GetAsyncKeyState(VK_RBUTTON)) & 0x8000;
            Vekxpvs::DrawThemeBackground(theme, static_cast<HDC>(DC), 1, pressed ? 3 : 1, &r, nullptr);
            Vekxpvs::CloseThemeData(theme);
        }
        return;
    }
    if (IsUnicode()) {
        DrawFrameControl(DC, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
        // Keeps later painting on this canvas off the button: client width 100 and button 20
        // protect x from 76 to 102.
        ExcludeClipRect(DC, ClientWidth() - buttonWidth_ - 4, 0, ClientWidth() + 2, ClientHeight());
        return;
    }
    // Moves the button 2 pixels left and its top 2 down, while the bottom stays: (80, 0, 104, 24)
    // becomes (78, 2, 102, 24).
    r = TRect{r.Left - 2, r.Top + 2, r.Right - 2, r.Bottom};
    DrawFrameControl(DC, r, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
    ExcludeClipRect(DC, ClientWidth() - buttonWidth_ - 4, 0, ClientWidth() + 2, ClientHeight());
}

void TZEGCustomCombo::DrawBorders(TCanvas* DC) {
    SaveDC(DC);
    // DrawButton has cut the button strip out of the clip region, and the border lines crossing it
    // would be lost. The region is lifted for the borders only; RestoreDC brings it back.
    SelectClipRgn(DC, nullptr);
    DrawControlBorder(DC);
    if (Style() != csSimple) DrawButtonBorder(DC);
    RestoreDC(DC, -1);
}

void TZEGCustomCombo::DrawControlBorder(TCanvas* DC) {
    TRect r{0, 0, Width(), Height()};
    const bool hot = Is3DBorderControl();
    // While not hot, the outer two lines take the parent's colour, so the frame melts into its
    // background.
    const TColor a = hot ? clBtnFace : TColor(ColorToRGB(Parent() ? Parent()->Color() : clBtnFace));
    auto frame = [&](TColor c) {
        DC->Brush()->SetColor(c);
        DC->FrameRect(r);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    };
    // BF_ADJUST makes DrawEdge shrink r past its line, as frame() does. Either way three nested
    // lines result; for a 100 by 24 box they start at 0, 1 and 2.
    if (hot) DrawEdge(DC, r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    else frame(a);
    frame(a);
    DC->Brush()->SetColor(Color());
    DC->FrameRect(r);
}

void TZEGCustomCombo::DrawButtonBorder(TCanvas* DC) {
    const int cw = ClientWidth(), ch = ClientHeight();
    if (IsUnicode()) {
        // Drawn with IsWinXP too: raised (or etched) while hot, flat while the list is
        // down, a plain button face otherwise.
        ExcludeClipRect(DC, cw - buttonWidth_ + 4, 4, cw - 4, ch - 4);
        TRect r{cw - buttonWidth_ - 2 + 2, 2, Width() - 2, Height() - 2};
        if (Is3DBorderButton()) {
            DrawEdge(DC, r, etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT | (DroppedDown() ? BF_FLAT : 0u));
        } else {
            DC->Brush()->SetColor(clBtnFace);
            DC->Brush()->SetStyle(bsSolid);
            DC->FillRect(TRect{r.Left, r.Top + 1, r.Right - 1, r.Bottom - 1});
        }
        ExcludeClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
        return;
    }
    // The themed button painted by DrawButton gets no further border.
    if (Themed(IsWinXP)) return;
    // Protects the button's inside so that only a ring around it is painted: with client size 100
    // by 20 and button 20, the area (84, 4, 96, 16) stays as it is.
    ExcludeClipRect(DC, cw - buttonWidth_ + 4, 4, cw - 4, ch - 4);
    TRect r{cw - buttonWidth_ - 4, 0, Width(), Height()};
    // With client width 96, size 100 by 24 and button 20, (72, 0, 100, 24) becomes (74, 2, 99,
    // 24).
    r = TRect{r.Left + 2, r.Top + 2, r.Right - 2 + 1, r.Bottom - 2 + 2};
    DrawEdge(DC, r, etched_ ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
    ExcludeClipRect(DC, r.Left, r.Top, r.Right, r.Bottom);
}

void TZEGCustomCombo::SetEtched(bool Value) {
    if (Value == etched_) return;
    etched_ = Value;
    Invalidate();
}

void TZEGCustomCombo::SetEditSel(int Start, int End) {
    const int n = int(GetText().size());
    // Start is clamped first because it is the lower bound for End. In a text of 5 bytes, (2, -1)
    // selects 3 bytes from 2, and (4, 1) gives an empty selection at 4.
    Start = std::clamp(Start, 0, n);
    End = std::clamp(End < 0 ? n : End, Start, n);
    selStart_ = Start;
    selLength_ = End - Start;
}

void TZEGCustomCombo::SetText(const AnsiString& s) {
    TCustomComboBox::SetText(s);
    // Puts the caret behind the new text. Old offsets could lie beyond a shorter text, and the
    // substr and replace calls below need a start within it.
    selStart_ = int(GetText().size());
    selLength_ = 0;
}

int TZEGCustomCombo::FindPrefix(const AnsiString& Prefix, bool CaseSensitive) const {
    // An empty prefix would match the first item whatever its text.
    if (Prefix.empty()) return -1;
    const AnsiString p = CaseSensitive ? Prefix : cp949::Upper(Prefix);
    for (int i = 0; i < Items()->Count(); ++i) {
        const AnsiString item = CaseSensitive ? Items()->Get(i) : cp949::Upper(Items()->Get(i));
        // An item shorter than the prefix compares unequal; among several matches the lowest index
        // wins.
        if (item.compare(0, p.size(), p) == 0) return i;
    }
    return -1;
}

// ---- The Unicode twin ---------------------------------------------------------------------------

void TZEGCustomCombo::MakeUnicode() {
    // A second call would replace the list and lose its items. The first has to come before the
    // window exists, since CreateWnd and DestroyWnd test IsUnicode to make and release the wide
    // window.
    if (wideItems_) return;
    wideItems_ = std::make_unique<TComboBoxStrings>(this);
    Font()->SetCharset(OEM_CHARSET);
}

WideString TZEGCustomCombo::GetWideText() const { return ReadWideWindowText(const_cast<TZEGCustomCombo*>(this)); }

void TZEGCustomCombo::PutWideText(const WideString& Value) { WriteWideWindowText(this, Value); }

WideString TZEGCustomCombo::GetWideSelText() const {
    auto* self = const_cast<TZEGCustomCombo*>(this);
    if (!IsWideWindow(self)) return cp949::ToWide(GetText().substr(std::size_t(selStart_), std::size_t(selLength_)));
    if (Style() != csDropDown && Style() != csSimple) return WideString();
    int start = 0, end = 0;
    GetSelW(self, start, end);
    // These offsets count UTF-16 units, not the CP949 bytes of selStart_.
    return GetWindowTextW(self).substr(std::size_t(start), std::size_t(end - start));
}

void TZEGCustomCombo::PutWideSelText(const WideString& Value) {
    if (!IsWideWindow(this)) {
        AnsiString t = GetText();
        t.replace(std::size_t(selStart_), std::size_t(selLength_), cp949::FromWide(Value));
        // SetText moves the caret to the end of the whole text: replacing "bc" in "abcdef" by "X"
        // gives "aXdef" with the caret at 5, not at 2.
        SetText(t);
        return;
    }
    if (Style() != csDropDown && Style() != csSimple) return;
    HandleNeeded();
    ReplaceSelW(this, Value);
}

void TZEGCustomCombo::CreateWnd() {
    TCustomComboBox::CreateWnd();
    if (IsUnicode()) CreateWideWindow(this);
}

void TZEGCustomCombo::DestroyWnd() {
    // The reverse of CreateWnd: the wide part is released while the base class still has its
    // window.
    if (IsUnicode()) ReleaseWideWindow(this);
    TCustomComboBox::DestroyWnd();
}

void TZEGCustomCombo::DefaultHandler(TMessage& Message) {
    // Restored only at this last step, so handlers that ran earlier have seen the narrowed
    // character.
    if (Message.Msg == WM_CHAR && IsWideWindow(this)) RestoreCharMessage(Message);
    TCustomComboBox::DefaultHandler(Message);
}
