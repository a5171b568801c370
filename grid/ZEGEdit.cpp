// The grid set's edits.
#include "grid/ZEGEdit.h"

#include <algorithm>

#include "grid/Vekxpvs.h"
#include "grid/ZegUni.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"

// Edits that hold a button at their right end, a variant that draws a unit beside the number, and
// a template that gives an edit wide text. A left press on the embedded button window and the F4
// key both end in ClickButton, which the unit variant overrides to open a menu whose choice
// returns as WM_COMMAND. Changes of size, button width or unit space lead to SetEditRect, which
// keeps the text clear of the button. The wide template wraps the making and destroying of the
// window, handing the text to the wide-window helpers.
TZegEditBtn::TZegEditBtn(TComponent* AOwner) : TCustomEdit(AOwner) {
    button_ = new TZegEditButton(this);
    button_->SetBounds(0, 0, 18, 18);
    button_->SetParent(this);
    button_->SetFocusControl(this);
    button_->SetButtonCaption(buttonCaption_);
    // Goes through the virtual ClickButton, so a descendant changes what a press does without
    // touching this handler.
    button_->OnClick = [this](TObject*) { ClickButton(); };
    PlaceButton();
    SetText("0");
}

void TZegEditBtn::SetButtonCaption(const AnsiString& Value) {
    buttonCaption_ = Value;
    if (button_) button_->SetButtonCaption(Value);
}

// A negative width is stored as 0. The holder window widens itself to at least 15, so the button
// can be wider than buttonWidth_; the layout reads the button's real width for that reason.
void TZegEditBtn::SetButtonWidth(int Value) {
    buttonWidth_ = Value < 0 ? 0 : Value;
    if (button_) {
        button_->SetWidth(buttonWidth_);
        PlaceButton();
        SetEditRect();
    }
}

void TZegEditBtn::SetIsWinXP(bool Value) {
    isWinXP_ = Value;
    if (button_) {
        button_->Button()->IsWinXP = Value;
        button_->Button()->Invalidate();
    }
}

void TZegEditBtn::BoundsChanged(bool sizeChanged) {
    TCustomEdit::BoundsChanged(sizeChanged);
    if (!sizeChanged) return;
    if (const int least = GetMinHeight(); Height() < least) {
        SetHeight(least);  // which comes back here with the new size
        // The nested call has already placed the button and set the text rectangle.
        return;
    }
    PlaceButton();
    SetEditRect();
}

void TZegEditBtn::PlaceButton() {
    if (!button_) return;
    const int k = BorderStyle() == bsNone ? 1 : 5;
    // With a border, an edit 100 wide and 25 high puts an 18 wide button at left 77 with height
    // 20; without one it stands at 81 with height 24. The height stops at 0 for an edit lower than
    // the margin.
    button_->SetBounds(Width() - button_->Width() - k, 0, button_->Width(), std::max(0, Height() - k));
}

// Measures both fonts on a scratch bitmap, so no window is needed. If the default font is 16 high
// and the control's own 20, the result is 20 + 16 / 4 = 24.
int TZegEditBtn::GetMinHeight() {
    TBitmap bmp;
    TCanvas* c = bmp.Canvas();
    TTextMetric system{}, own{};
    TFont systemFont;
    c->SetFont(&systemFont);
    GetTextMetrics(c, &system);
    c->SetFont(Font());
    GetTextMetrics(c, &own);
    return own.tmHeight + std::min(system.tmHeight, own.tmHeight) / 4;
}

void TZegEditBtn::SetEditRect() {
    const int edge = BorderStyle() == bsNone ? 2 : 1;
    const int buttonW = button_ ? button_->Width() : 0;
    TRect r{edge, edge, ClientWidth() - buttonW - unitSpace_ - 3, ClientHeight() + 1};
    // EM_SETRECTNP does not redraw the text, so SetUnitSpace invalidates the edit itself.
    Perform(EM_SETRECTNP, 0, LPARAM(&r));
}

void TZegEditBtn::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // One line whose formatting rectangle stops before the button (Windows needs a
    // multi-line edit for that; the line edit here takes margins).
    if (rightAlign_) Params.Style |= ES_RIGHT;
}

void TZegEditBtn::InitWidget() {
    TCustomEdit::InitWidget();
    SetEditRect();
}

void TZegEditBtn::SetRightAlign(bool Value) {
    if (Value == rightAlign_) return;
    rightAlign_ = Value;
    // The alignment is a window style set in CreateParams, so an existing window must be made
    // again to show it; without one the flag waits for the next creation.
    if (HandleAllocated()) RecreateWnd();
}

void TZegEditBtn::SetUnitSpace(int Value) {
    unitSpace_ = Value;
    SetEditRect();
    Invalidate();
}

void TZegEditBtn::WndProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_CHAR:
            if (!editorEnabled_) return;
            break;
        case WM_PASTE:
        case WM_CUT:
            // A read-only edit drops both messages here, while typed characters still go on to the
            // base class.
            if (!editorEnabled_ || ReadOnly()) return;
            break;
        default:
            break;
    }
    TCustomEdit::WndProc(Message);
}

void TZegEditBtn::ClickButton() {
    if (OnClickBtn) OnClickBtn(this);
}

void TZegEditBtn::KeyDown(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyDown(Key, Shift);
    // The base class runs first, so a key handler can clear Key and keep the button from firing.
    // Alt+F4 is left alone because it closes the window; a handled F4 is zeroed so that nothing
    // else acts on it.
    if (Key == VK_F4 && !Shift.Contains(ssAlt)) {
        ClickButton();
        Key = 0;
    }
}

TZegUnitEditBtn::TZegUnitEditBtn(TComponent* AOwner)
    : TZegEditBtn(AOwner), units_(std::make_unique<TStringList>()) {
    SetUnitSpace(20);
    SetRightAlign(true);
    // The unit is drawn over what the edit painted.
    SetNonClientPaint(true);
}

void TZegUnitEditBtn::SetUnitID(const AnsiString& Value) {
    unitID_ = Value;
    Invalidate();
}

void TZegUnitEditBtn::SetUnits(TStringList* Value) {
    if (Value) units_->Assign(Value);
}

void TZegUnitEditBtn::ClickButton() {
    std::vector<TPopupItem> items;
    // Identifiers are the index plus 1, which lets the WM_COMMAND branch of WndProc tell 0 from
    // the first unit.
    for (int i = 1; i <= units_->Count(); ++i) items.push_back(TPopupItem{i, units_->Get(i - 1)});
    const TPoint at = ClientToScreen(TPoint{ClientWidth() - 15, ClientHeight()});
    TrackPopupMenu(items, at.X, at.Y, this);
}

// With a client width of 100, a button 18 wide and a unit space of 20 the unit runs from 59 to 79.
// SetEditRect ends the text at the same 59, so a change to one formula needs the same change in
// the other.
TRect TZegUnitEditBtn::UnitRect() const {
    const int buttonW = EditButton() ? EditButton()->Width() : 0;
    const int left = ClientWidth() - (buttonW + UnitSpace() + 3);
    return TRect{left, 2, left + UnitSpace(), ClientHeight()};
}

void TZegUnitEditBtn::DrawUnit(TCanvas* Canvas) {
    if (unitID_.empty()) return;
    TRect r = UnitRect();
    Canvas->SetFont(Font());
    Canvas->Brush()->SetStyle(bsClear);
    DrawText(Canvas, unitID_, -1, &r, DT_EDITCONTROL);
}

void TZegUnitEditBtn::WndProc(TMessage& Message) {
    // WM_COMMAND stops here whether or not it names a unit. With two units, identifier 2 selects
    // entry 1 and identifier 3 is ignored.
    if (Message.Msg == WM_COMMAND) {
        // The unit menu's choice; the edit's own notifications are not the menu's.
        const int id = LoWord(Message.WParam);
        if (HiWord(Message.WParam) != EN_CHANGE && id >= 1 && id <= units_->Count()) SetUnitID(units_->Get(id - 1));
        return;
    }
    if (Message.Msg == WM_NCPAINT) {
        // The edit must paint first, or it would cover the unit. WParam carries the canvas; when
        // it is null the unit is not drawn.
        TZegEditBtn::WndProc(Message);
        if (auto* dc = reinterpret_cast<TCanvas*>(Message.WParam)) DrawUnit(dc);
        return;
    }
    TZegEditBtn::WndProc(Message);
}

// ---- The wide edits ----------------------------------------------------------------------------

template <class Base>
TUniEditOf<Base>::TUniEditOf(TComponent* AOwner) : Base(AOwner) {
    Base::Font()->SetCharset(OEM_CHARSET);
}

template <class Base>
TUniEditOf<Base>::~TUniEditOf() {
    // This body runs before the base destructor, so the edit is still whole while it is unhooked.
    UnhookWideWindow(this);
}

template <class Base>
WideString TUniEditOf<Base>::WideText() const {
    return ReadWideWindowText(const_cast<TUniEditOf*>(this));
}

template <class Base>
void TUniEditOf<Base>::SetWideText(const WideString& Value) {
    WriteWideWindowText(this, Value);
}

template <class Base>
WideString TUniEditOf<Base>::WideSelText() const {
    auto* self = const_cast<TUniEditOf*>(this);
    // Without a wide window the selection is 8-bit text converted from code page 949. With one,
    // the positions index the wide text directly: a selection from 2 to 5 yields three UTF-16
    // units.
    if (!IsWideWindow(self)) return cp949::ToWide(Base::SelText());
    int start = 0, end = 0;
    GetSelW(self, start, end);
    return GetWindowTextW(self).substr(std::size_t(start), std::size_t(end - start));
}

template <class Base>
void TUniEditOf<Base>::SetWideSelText(const WideString& Value) {
    // The 1 lets the user undo the replacement.
    if (IsWideWindow(this)) PerformWide(this, EM_REPLACESEL, 1, LPARAM(Value.c_str()));
    else Base::SetSelText(cp949::FromWide(Value));
}

template <class Base>
void TUniEditOf<Base>::SetText(const AnsiString& s) {
    Base::SetText(s);
    // Reads the text back from the base instead of converting s, so the kept wide text matches
    // what the base really stored.
    if (!IsWideWindow(this)) CaptionHolderOf(this, WideString())->Caption = cp949::ToWide(Base::GetText());
}

template <class Base>
void TUniEditOf<Base>::DefaultHandler(TMessage& Message) {
    // The default handling types the real character the key handlers saw as 255.
    if (Message.Msg == WM_CHAR && IsWideWindow(this)) RestoreCharMessage(Message);
    Base::DefaultHandler(Message);
}

template <class Base>
void TUniEditOf<Base>::CreateWnd() {
    Base::CreateWnd();
    // The flag covers CreateWideWindow alone and makes Change stay silent for that time; the scope
    // object resets it on leaving.
    TFlagScope<bool> quiet(creating_, true);
    CreateWideWindow(this);
}

template <class Base>
void TUniEditOf<Base>::Change() {
    if (!creating_) Base::Change();
}

template <class Base>
void TUniEditOf<Base>::DestroyWnd() {
    // The wide side is released first, while the window it belongs to still exists.
    ReleaseWideWindow(this);
    Base::DestroyWnd();
}

// The member bodies are in this source file, so each base class used elsewhere must be
// instantiated here; a new one without its own line would fail to link.
template class TUniEditOf<TCustomEdit>;
template class TUniEditOf<TZegEditBtn>;
template class TUniEditOf<TCustomMemo>;

TZegUniEditBtn::TZegUniEditBtn(TComponent* AOwner) : TUniEditOf<TZegEditBtn>(AOwner) { SetWideText(WideString()); }

TZegUniMemo::TZegUniMemo(TComponent* AOwner) : TUniEditOf<TCustomMemo>(AOwner) {
    SetBounds(Left(), Top(), 200, 100);
    // Calls the base setter directly, since the version in this class adds only the rebuilding of
    // a window.
    TCustomMemo::SetWordWrap(false);
    WantReturns = false;
    WantTabs = false;
}

void TZegUniMemo::SetScrollBars(TScrollStyle Value) {
    if (Value == ScrollBars()) return;
    TCustomMemo::SetScrollBars(Value);
}

void TZegUniMemo::SetWordWrap(bool Value) {
    if (Value == WordWrap()) return;
    TCustomMemo::SetWordWrap(Value);
    if (HandleAllocated()) RecreateWnd();
}

void TZegUniMemo::WndProc(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        // The base answers first and its result is then adjusted. WantTabs sets or clears its bit,
        // but WantReturns only clears one: when it is true the base's answer stands.
        TUniEditOf<TCustomMemo>::WndProc(Message);
        if (WantTabs) Message.Result |= DLGC_WANTTAB;
        else Message.Result &= ~LRESULT(DLGC_WANTTAB);
        if (!WantReturns) Message.Result &= ~LRESULT(DLGC_WANTALLKEYS);
        return;
    }
    TUniEditOf<TCustomMemo>::WndProc(Message);
}

// Tests single characters, not whether they form a valid number: "1-2,3x" gives "1-2,3" and "x".
// Blanks are kept, so "5 kg" gives the unit " kg". Number must not be the same string as Text,
// because it is assigned before the unit is cut from Text.
void SplitNumberUnit(const AnsiString& Text, AnsiString& Number, AnsiString& Unit) {
    std::size_t i = 0;
    while (i < Text.size()) {
        const char c = Text[i];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == ',' || c == '.')) break;
        ++i;
    }
    Number = Text.substr(0, i);
    Unit = Text.substr(i);
}

// ---- The button -------------------------------------------------------------------------------

void TVekSpeedButton::Paint() {
    TCanvas* c = Canvas();
    TRect r{0, 0, Width(), Height()};
    // A button held down in its group (bsExclusive) is drawn sunken like one being pressed.
    const bool pressed = State() == bsDown || State() == bsExclusive;
    // Themed only through a bound visual-style library: IsWinXP without it is classic.
    if (IsWinXP && Vekxpvs::OpenThemeData && Vekxpvs::DrawThemeBackground && Vekxpvs::CloseThemeData) {
        TWinControl* parent = Parent();
        if (Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(parent ? parent->Handle() : nullptr, u"button")) {
            Vekxpvs::DrawThemeBackground(theme, static_cast<HDC>(c), 1, pressed ? 3 : mouseOver_ ? 2 : 1, &r, nullptr);
            Vekxpvs::CloseThemeData(theme);
        }
    } else if (Flat) {
        c->Brush()->SetColor(clBtnFace);
        c->Brush()->SetStyle(bsSolid);
        DrawEdge(c, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    } else {
        DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0u));
    }
    // Only a press in progress shifts glyph and caption by one pixel; bsExclusive leaves them in
    // place.
    const int shift = State() == bsDown ? 1 : 0;
    if (TBitmap* g = Glyph(); g && !g->Empty()) {
        // Only the first of the side-by-side pictures is drawn: a bitmap 32 wide with two glyphs
        // gives 16, centred at 2 in a button 20 wide. A glyph larger than the button starts at 0.
        const int gw = g->Width() / std::max(1, NumGlyphs()), gh = g->Height();
        const int x = gw < Width() ? (Width() - gw) / 2 : 0;
        const int y = gh < Height() ? (Height() - gh) / 2 : 0;
        TransparentBlt(c, x + shift, y + shift, gw, gh, g->Canvas(), 0, 0, gw, gh,
                       ColorToRGB(g->TransparentColor()));
    }
    if (!Caption().empty()) {
        c->SetFont(Font());
        c->Brush()->SetStyle(bsClear);
        c->TextOut(2 + shift, 2 + shift, Caption());
    }
}

void TVekSpeedButton::Dispatch(TMessage& Message) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        // Paint uses this flag for the themed hot state; the message still goes on to the base
        // class.
        mouseOver_ = Message.Msg == CM_MOUSEENTER;
        Invalidate();
    }
    TSpeedButton::Dispatch(Message);
}

TZegEditButton::TZegEditButton(TComponent* AOwner) : TWinControl(AOwner) {
    // A press on the button must not take the focus from the edit (a grid's editor would close).
    SetClickFocus(false);
    SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption} +
                    TControlStyle{csFramed, csOpaque});
    button_ = new TVekSpeedButton(this);
    button_->SetParent(this);
    button_->SetCaption("");
    button_->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ButtonDown(s, b, sh, x, y); };
    SetBounds(0, 0, 20, 25);
}

void TZegEditButton::SetFlat(bool Value) {
    flat_ = Value;
    button_->Flat = Value;
    button_->Invalidate();
}

void TZegEditButton::SetFocusControl(TWinControl* Value) {
    // The free notification moves from the old control to the new one, so Notification can clear
    // the pointer when that control is destroyed.
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = Value;
    if (focusControl_) focusControl_->FreeNotification(this);
}

void TZegEditButton::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == focusControl_) focusControl_ = nullptr;
    // The speed button may be destroyed before this window; AdjustSize and ButtonDown test for the
    // null left here.
    if (AComponent == button_) button_ = nullptr;
}

void TZegEditButton::AdjustSize(int& W, int& H) {
    // Before the speed button exists, or while loading, the size passes unchanged and the minimum
    // of 15 is not applied.
    if (!button_ || (ComponentState() & csLoading)) return;
    if (W < 15) W = 15;
    button_->SetBounds(0, 0, W, H);
}

void TZegEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Takes both sizes by reference, so the base class receives the corrected width.
    AdjustSize(AWidth, AHeight);
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZegEditButton::ButtonDown(TObject* Sender, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft) return;
    // The click is taken as the button goes down.
    TControlFreeGuard guard(this);
    if (Sender == button_ && OnClick) OnClick(this);
    // The handler may have destroyed this window; no member may be touched after that.
    if (guard.Freed()) return;
    // A click that ran a pop-up (the unit menu) saw the release there: the button comes up
    // again rather than stay drawn down.
    if (button_ && HandleAllocated() && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000))
        PostMessage(Handle(), WM_LBUTTONUP, 0, MakeLParam(-1, -1));
    // The edit gets the focus if it can take it and does not have it yet. Otherwise this window
    // takes it, but only if it is a tab stop itself.
    if (focusControl_ && focusControl_->TabStop() && focusControl_->CanFocus() && !focusControl_->Focused())
        focusControl_->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}
