// The combo box: its list dropping down and closing, the current item and its text,
// auto-complete, keys, mouse and painting; the drop-down form.
#include "skin/ZoComboBox.h"

#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

// The combo box whose list is down, or null. It is set and cleared together with the close
// function below.
TZoCustomComboBox* ActiveComboBox = nullptr;
// Empty while no list is down, so it has to be tested before it is called.
std::function<void()>& DoCloseActiveComboBox() {
    static std::function<void()>& close = *new std::function<void()>;  // never destroyed: the exit's handlers may still use it
    return close;
}

// ---- The drop-down form ---------------------------------------------------------------------
TZoComboWindow::TZoComboWindow(TZoCustomComboBox* AOwner) : TForm(AOwner), combo_(AOwner) {
    SetBorderStyle(bsNone);
    // Key preview lets this form handle Escape, Return and Space before the focused list box gets
    // them.
    SetKeyPreview(true);
    SetDropDown(true);
    SetVisible(false);
}

TZoComboWindow::~TZoComboWindow() {
    // Freeing the window must not free the list with it.
    if (combo_->listBox_ && combo_->listBox_->Parent() == this) {
        combo_->listBox_->Hide();
        combo_->listBox_->SetParent(combo_);
    }
    // The combo box may outlive the window, so its pointer is cleared here; code that deletes
    // window_ relies on this and does not reset it itself.
    if (combo_->window_ == this) combo_->window_ = nullptr;
    combo_->ReleaseActive();
}

void TZoComboWindow::KeyDown(Word& Key, TShiftState Shift) {
    TForm::KeyDown(Key, Shift);
    switch (Key) {
    case VK_ESCAPE:
        combo_->CloseWindow();
        Key = 0;
        break;
    case VK_RETURN:
    case VK_SPACE:
        // These keys take the list's current item directly, without OnListBoxClick or
        // OnAllowChange being asked. Clearing Key keeps the keystroke from the list box.
        combo_->SetItemIndex(combo_->listBox_->ItemIndex());
        combo_->CloseWindow();
        Key = 0;
        break;
    default: break;
    }
}

void TZoComboWindow::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    // Swallowed, so that Alt+F4 cannot close the form without the combo box taking its list back.
    case WM_CLOSE: return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_ACTIVATE: {
        TControlFreeGuard guard(this);
        TForm::Dispatch(Message);
        if (guard.Freed()) return;
        if (Message.WParam != WA_INACTIVE) {
            // The form under the list keeps its active caption.
            if (auto* owner = dynamic_cast<TWinControl*>(combo_->Owner())) owner->Perform(WM_NCACTIVATE, 1);
            return;
        }
        // Losing the activation, as by a click elsewhere, closes the list. OnCloseUp runs in here
        // and may free the combo box, which owns this form, hence the guard before Hide.
        combo_->AfterDropDown();
        if (!guard.Freed()) Hide();
        return;
    }
    default: TForm::Dispatch(Message);
    }
}

// ---- Life -----------------------------------------------------------------------------------
TZoCustomComboBox::TZoCustomComboBox(TComponent* AOwner) : TZoCustomEdit(AOwner) {
    // The button is a non-client part: presses and moves there arrive as WM_NC... messages.
    SetNonClientHitTest(true);
    listBox_ = CreateListBox();
    // A click takes the item and closes the list, so moving through it with the arrow keys must
    // not count as one.
    listBox_->ClickOnKeyMove = false;
    // The list box lives hidden in the combo box and is lent to the drop-down window while the
    // list is down. The combo box stays its owner throughout.
    listBox_->SetParent(this);
    listBox_->SetVisible(false);
    listBox_->SetTabStop(false);
    listBox_->OnClick = [this](TObject* s) { DoListBoxClick(s); };
    if (!Designing()) listBox_->SetAlign(alClient);
    listBox_->SetFont(Font());
    // Used as a one-shot delay: Change starts it and DoTimer stops it.
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(100);
    timer_->SetOnTimer([this](TObject*) { DoTimer(); });
}

TZoCustomComboBox::~TZoCustomComboBox() {
    if (window_) {
        // The list box goes home before its temporary parent is deleted.
        AfterDropDown();
        delete window_;
    }
    ReleaseActive();
}

TZoCustomListBox* TZoCustomComboBox::CreateListBox() { return new TZoCustomListBox(this); }

void TZoCustomComboBox::DoLoaded() {
    // busy_ keeps text changes made while loading from starting auto-complete, and ScopeExit
    // resets it even if loading throws.
    busy_ = true;
    {
        auto done = ScopeExit([this] { busy_ = false; });
        TZoCustomEdit::DoLoaded();
    }
    lastText_.clear();
    Realign();
}

void TZoCustomComboBox::FontChanged() {
    TZoCustomEdit::FontChanged();
    if (listBox_) listBox_->SetFont(Font());
}

// ---- The list box's properties --------------------------------------------------------------
TStrings* TZoCustomComboBox::Items() const { return listBox_->Items(); }
void TZoCustomComboBox::SetItems(TStrings* v) { listBox_->SetItems(v); }
bool TZoCustomComboBox::Flat() const { return listBox_->Flat(); }
void TZoCustomComboBox::SetFlat(bool v) { listBox_->SetFlat(v); }
TZoFontDevice TZoCustomComboBox::FontDevice() const { return listBox_->FontDevice(); }
void TZoCustomComboBox::SetFontDevice(TZoFontDevice v) { listBox_->SetFontDevice(v); }
TZoFontType TZoCustomComboBox::FontType() const { return listBox_->FontType(); }
void TZoCustomComboBox::SetFontType(TZoFontType v) { listBox_->SetFontType(v); }
TZoListBoxStyle TZoCustomComboBox::ListStyle() const { return listBox_->ListStyle(); }
bool TZoCustomComboBox::ShowCheckBoxes() const { return listBox_->ShowCheckBoxes(); }
void TZoCustomComboBox::SetShowCheckBoxes(bool v) { listBox_->SetShowCheckBoxes(v); }
bool TZoCustomComboBox::Sorted() const { return listBox_->Sorted(); }
void TZoCustomComboBox::SetSorted(bool v) { listBox_->SetSorted(v); }
bool TZoCustomComboBox::WordWrap() const { return listBox_->WordWrap(); }
void TZoCustomComboBox::SetWordWrap(bool v) { listBox_->SetWordWrap(v); }
TZoCustomListBox::TDrawItemEvent TZoCustomComboBox::OnDrawItem() const { return listBox_->OnDrawItem; }
void TZoCustomComboBox::SetOnDrawItem(TZoCustomListBox::TDrawItemEvent e) { listBox_->OnDrawItem = std::move(e); }
TZoCustomListBox::TMeasureItemEvent TZoCustomComboBox::OnMeasureItem() const { return listBox_->OnMeasureItem; }
void TZoCustomComboBox::SetOnMeasureItem(TZoCustomListBox::TMeasureItemEvent e) {
    listBox_->OnMeasureItem = std::move(e);
}
TCheckBoxState TZoCustomComboBox::State(int i) const { return listBox_->State(i); }
void TZoCustomComboBox::SetState(int i, TCheckBoxState v) { listBox_->SetState(i, v); }
TColor TZoCustomComboBox::GetColorValue() const { return listBox_ ? listBox_->GetColorValue() : clNone; }
TFont* TZoCustomComboBox::GetFontValue() const { return listBox_ ? listBox_->GetFontValue() : Font(); }

void TZoCustomComboBox::SetListStyle(TZoListBoxStyle v) {
    listBox_->SetListStyle(v);
    // These styles bring a row height of their own, which ButtonClick needs to compute the height
    // of the drop-down.
    if (v == lbFonts || v == lbFontSamples || v == lbColors || v == lbColorNames) itemHeight_ = listBox_->ItemHeight();
}

void TZoCustomComboBox::Clear() {
    TZoCustomEdit::Clear();
    listBox_->Clear();
}

void TZoCustomComboBox::SetButtonAlign(TZoComboButtonAlign v) {
    if (v == buttonAlign_) return;
    buttonAlign_ = v;
    Invalidate();
}

// ---- Current item and text ------------------------------------------------------------------
int TZoCustomComboBox::ItemIndex() const {
    // Items can be removed without itemIndex_ being told, so the stored number is checked on each
    // read: 4 with three items left reads as -1.
    return itemIndex_ >= 0 && itemIndex_ < listBox_->Items()->Count() ? itemIndex_ : -1;
}

void TZoCustomComboBox::SetItemIndex(int n) {
    itemIndex_ = n;
    // The items may not be loaded yet, so the number is kept unclamped; ItemIndex() filters it
    // until it fits.
    if (comboStyle_ == kcsDropDown && Loading()) return;
    const int count = listBox_->Items()->Count();
    // -1 means no item and is kept, while lower values become 0. With three items 7 becomes 2 and
    // -5 becomes 0; with none, every value ends as -1.
    if (n < -1) n = 0;
    if (n > count - 1) n = count - 1;
    itemIndex_ = n;
    TControlFreeGuard guard(this);
    if (comboStyle_ == kcsDropDown) {
        // The editable style puts the item into the edit text, and with -1 the typed text stays.
        // The pick-only style has no edit text to change, so it reports the change itself.
        if (n >= 0) SetText(cp949::ToWide(listBox_->Items()->Get(n)));
    } else if (!Loading()) {
        Change();
    }
    if (!guard.Freed()) Invalidate();
}

AnsiString TZoCustomComboBox::GetText() const {
    const int i = ItemIndex();
    // In the pick-only style the edit text is kept empty, so the current item has to supply the
    // text.
    if (comboStyle_ == kcsDropDownList && i >= 0) return listBox_->Items()->Get(i);
    return TZoCustomEdit::GetText();
}

void TZoCustomComboBox::SetComboStyle(TZoComboStyle v) {
    comboStyle_ = v;
    if (v == kcsDropDown) {
        // While loading, the ReadOnly value being read in must not be overwritten by the saved
        // one.
        if (!Loading()) SetReadOnly(savedReadOnly_);
        if (HandleAllocated() && IsFocused()) ShowCaret();
        savedReadOnly_ = ReadOnly();
    } else {
        if (ItemIndex() == -1) SetItemIndex(0);
        // The present value has to be saved before the pick-only style forces ReadOnly on.
        savedReadOnly_ = ReadOnly();
        SetReadOnly(true);
        // The item is painted from the list box, so text left in the edit would only lie behind
        // it.
        TZoCustomEdit::SetText(WideString());
        HideCaret();
    }
    Invalidate();
}

// ---- Dropping down and closing --------------------------------------------------------------
void TZoCustomComboBox::ButtonClick() {
    // CloseWindow merely hides the window, so one from the last drop-down may still exist. It is
    // replaced, and its destructor clears window_.
    if (window_) {
        AfterDropDown();
        delete window_;
    }
    window_ = new TZoComboWindow(this);
    const int listHeight = dropDownCount_ * itemHeight_;
    // What the list box needs beyond its rows: a height of 100 with an inner height of 96 makes a
    // frame of 4.
    const int frame = listBox_->Height() - listBox_->GetBorderRect().Height();
    const TPoint corner = ClientToScreen({0, Height()});
    TPoint at = corner;
    const TRect work = GetRectOfMonitorContainingPoint(corner, true);
    // Above when the list would pass the work area's bottom; the frame is counted too, so
    // that the list ends at the combo box's top.
    if (work.Bottom < corner.Y + listHeight) at.Y = ClientToScreen({0, 0}).Y - listHeight - frame;
    // Moves the list left until it fits: with the work area ending at 1920, a combo box 120 wide
    // at 1850 would reach 1970, so the list starts at 1800.
    if (work.Right < corner.X + Width()) at.X = work.Right - Width();
    window_->SetBounds(at.X, at.Y, Width(), listHeight + frame);
    // Without a current item the first row is highlighted, yet itemIndex_ stays as it is until the
    // user picks.
    const int current = ItemIndex() >= 0 ? ItemIndex() : (listBox_->Items()->Count() > 0 ? 0 : -1);
    listBox_->SetItemHeight(itemHeight_);
    listBox_->SetColor(Color());
    listBox_->SetItemIndex(current);
    // Each row is set, which also removes selections left from an earlier drop-down.
    for (int i = 0; i < listBox_->Items()->Count(); ++i) listBox_->SetSelected(i, i == current);

    TZoCustomForm* decorator = nullptr;
    if (auto* owner = dynamic_cast<TWinControl*>(Owner()))
        for (int i = 0; i < owner->ComponentCount() && !decorator; ++i)
            decorator = dynamic_cast<TZoCustomForm*>(owner->Components(i));
    // The owner's first TZoCustomForm draws nothing while the activation passes to the new window.
    // ScopeExit turns drawing on again even if Show throws.
    if (decorator) decorator->DisableDrawing();
    {
        auto enable = ScopeExit([decorator] {
            if (decorator) decorator->EnableDrawing();
        });
        window_->Show();
    }
    TControlFreeGuard guard(this);
    BeforeDropDown();
    // The OnDropDown handler may have freed the combo box or its window.
    if (guard.Freed() || !window_) return;
    if (listBox_->CanFocus()) listBox_->SetFocus();
    listBox_->Invalidate();
}

void TZoCustomComboBox::BeforeDropDown() {
    if (!listBox_->Visible()) {
        // The list box needs its new parent before it is shown, and Realign then fits it into the
        // window.
        listBox_->SetParent(window_);
        listBox_->Show();
        window_->Realign();
        listBox_->SetFont(Font());
    }
    ActiveComboBox = this;
    // The function captures this, so ReleaseActive has to run before the combo box is gone.
    DoCloseActiveComboBox() = [this] { DoCloseComboBox(); };
    if (OnDropDown) OnDropDown(this);
}

void TZoCustomComboBox::AfterDropDown() {
    // Taking the focus back deactivates the drop-down window, which calls this method again. By
    // then the list box is hidden and back home, so the second pass skips this block and OnCloseUp
    // fires once. Hiding and reparenting must therefore come before SetFocus.
    if (listBox_->Visible() || (listBox_->Parent() != this && HandleAllocated())) {
        buttonPressed_ = false;
        listBox_->Hide();
        listBox_->SetParent(this);
        Invalidate();
        if (Enabled() && CanFocus()) {
            // Taking the focus back is no activation of the form for its handlers.
            TCustomForm* form = GetParentForm(this);
            TNotifyEvent held = form ? std::move(form->OnActivate) : TNotifyEvent();
            if (form) form->OnActivate = nullptr;
            auto restore = ScopeExit([&] {
                if (form) form->OnActivate = std::move(held);
            });
            SetFocus();
        }
        TControlFreeGuard guard(this);
        if (OnCloseUp) OnCloseUp(this);
        if (guard.Freed()) return;
    }
    ReleaseActive();
}

void TZoCustomComboBox::ReleaseActive() {
    // Another combo box may have dropped down since, and its registration must survive.
    if (ActiveComboBox != this) return;
    ActiveComboBox = nullptr;
    DoCloseActiveComboBox() = nullptr;
}

void TZoCustomComboBox::CloseWindow() {
    TControlFreeGuard guard(this);
    AfterDropDown();
    // Hidden, not deleted: the call may come from the window's own key handler or from a click in
    // its list box, whose code is still running. The window is deleted by the next ButtonClick or
    // the destructor.
    if (!guard.Freed() && window_) window_->Hide();
}

void TZoCustomComboBox::DoCloseComboBox() {
    if (window_) CloseWindow();
}

void TZoCustomComboBox::DoListBoxClick(TObject*) {
    if (!window_) return;
    TControlFreeGuard guard(this);
    if (OnListBoxClick) OnListBoxClick(this);
    if (guard.Freed()) return;
    // Read after OnListBoxClick, so an index changed by that handler counts. A refusal through
    // OnAllowChange keeps the old item but still closes the list.
    const int i = listBox_->ItemIndex();
    bool allow = true;
    if (OnAllowChange) {
        const WideString text = i >= 0 ? cp949::ToWide(listBox_->Items()->Get(i)) : WideString();
        OnAllowChange(this, i, text, allow);
        if (guard.Freed()) return;
    }
    if (allow) SetItemIndex(i);
    if (!guard.Freed()) CloseWindow();
}

// ---- Auto-complete --------------------------------------------------------------------------
void TZoCustomComboBox::Change() {
    TControlFreeGuard guard(this);
    TZoCustomEdit::Change();
    if (guard.Freed()) return;
    if (!Loading() && !Designing() && autoComplete_ && !busy_) {
        // Off and on restarts the 100 ms: with keys at 0 and 60 ms the search runs at about 160
        // ms.
        timer_->SetEnabled(false);
        timer_->SetEnabled(true);
    }
}

void TZoCustomComboBox::DoTimer() {
    timer_->SetEnabled(false);
    const WideString typed = WideText();
    // Shorter text means the user deleted something, and completing it would put the deleted part
    // back.
    if (typed.size() < lastText_.size()) {
        lastText_ = typed;
        return;
    }
    if (typed == lastText_ || busy_) return;
    // The typed part is remembered, not the completed item, so deleting the proposed end leaves
    // text equal to lastText_ and is not completed again.
    lastText_ = typed;
    // SetText below leads to Change, which must not start the timer again.
    busy_ = true;
    auto done = ScopeExit([this] { busy_ = false; });
    const WideString key = WideLowerCase(typed);
    TStrings* items = listBox_->Items();
    for (int i = 0; i < items->Count(); ++i) {
        const WideString item = cp949::ToWide(items->Get(i));
        // An item shorter than the key cannot match. The key is never empty here, since empty text
        // returned above, so the first item is not proposed for nothing.
        if (WideLowerCase(item).compare(0, key.size(), key) != 0) continue;
        SetText(item);
        // For "se" and the item "Seoul" the selection starts at 2, so the next key replaces the
        // proposed "oul". The item's own capitals replace the typed ones.
        SetSelStart(int(typed.size()));
        SetSelLength(int(item.size()));
        return;
    }
}

// ---- Keys, mouse and focus ------------------------------------------------------------------
void TZoCustomComboBox::KeyDown(Word& Key, TShiftState Shift) {
    TControlFreeGuard guard(this);
    TZoCustomEdit::KeyDown(Key, Shift);
    if (guard.Freed()) return;
    if (Key == VK_DOWN && Shift.Contains(ssAlt)) {
        ButtonClick();
        return;
    }
    const bool list = comboStyle_ == kcsDropDownList;
    const int i = ItemIndex();
    switch (Key) {
    case VK_UP: SetItemIndex(i - 1); break;
    case VK_DOWN: SetItemIndex(i + 1); break;
    case VK_PRIOR:
        // Paging moves three items and, like Home and End, acts only in the pick-only style;
        // otherwise these keys belong to the edit text.
        if (list) SetItemIndex(i - 3);
        break;
    case VK_NEXT:
        if (list) SetItemIndex(i + 3);
        break;
    case VK_HOME:
        if (list) SetItemIndex(0);
        break;
    case VK_END:
        if (list) SetItemIndex(listBox_->Items()->Count() - 1);
        break;
    default: return;
    }
    // Up from item 0 asks for -1, which SetItemIndex accepts as no item; this brings the first
    // item back. With an empty list the index stays -1.
    if (!guard.Freed() && ItemIndex() < 0) SetItemIndex(0);
}

void TZoCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TZoCustomEdit::MouseDown(Button, Shift, X, Y);
    if (guard.Freed() || Designing() || Button == mbRight) return;
    if (comboStyle_ == kcsDropDownList) ButtonClick();
}

void TZoCustomComboBox::SetButtonHot(bool v) {
    if (v == buttonHot_) return;
    buttonHot_ = v;
    Invalidate();
}

void TZoCustomComboBox::HasFocus() {
    TZoCustomEdit::HasFocus();
    if (comboStyle_ != kcsDropDownList) return;
    // Done at each focus, because the edit's own focus handling can show the caret again.
    HideCaret();
    Invalidate();
}

void TZoCustomComboBox::KillFocus() {
    TZoCustomEdit::KillFocus();
    if (comboStyle_ == kcsDropDownList) Invalidate();
}

void TZoCustomComboBox::Dispatch(TMessage& Message) {
    // Where a non-client mouse message happened, in client coordinates.
    auto at = [&] { return ScreenToClient(reinterpret_cast<TWMNCHitMessage&>(Message).Pos()); };
    switch (Message.Msg) {
    case WM_NCHITTEST: {
        // All outside the edit rectangle, borders included, reports as a non-client part, so
        // presses on the button arrive as WM_NCLBUTTONDOWN.
        Message.Result = PtInRect(GetEditRect(), at()) ? HTCLIENT : HTMINBUTTON;
        return;
    }
    case WM_NCLBUTTONDOWN: {
        TControlFreeGuard guard(this);
        TZoCustomEdit::Dispatch(Message);
        if (guard.Freed() || Designing()) return;
        if (CanFocus() && !Focused()) SetFocus();
        if (guard.Freed()) return;
        // The border arrives here too; a press on it gives the focus without dropping the list.
        if (!PtInRect(GetButtonRect(), at())) return;
        buttonPressed_ = true;
        Invalidate();
        ButtonClick();
        return;
    }
    case WM_NCMOUSEMOVE: {
        SetButtonHot(PtInRect(GetButtonRect(), at()));
        TZoCustomEdit::Dispatch(Message);
        return;
    }
    // A pointer going from the button into the edit area sends client moves, so the hot state ends
    // here.
    case WM_MOUSEMOVE: SetButtonHot(false); break;
    case CM_MOUSELEAVE: SetButtonHot(false); break;
    case WM_MOUSEWHEEL: {
        const int delta = reinterpret_cast<TWMMouseWheel&>(Message).WheelDelta;
        TControlFreeGuard guard(this);
        // One notch is 120 and turning up goes back: -240 at item 1 leads to item 3. Deltas under
        // 120 move nothing.
        SetItemIndex(ItemIndex() - delta / 120);
        if (!guard.Freed() && ItemIndex() < 0) SetItemIndex(0);
        if (!guard.Freed() && comboStyle_ == kcsDropDownList) Change();
        if (!guard.Freed()) Invalidate();
        Message.Result = 1;
        return;
    }
    case WM_CONTEXTMENU:
        // The edit's context menu is held back where there is no text to edit.
        if (comboStyle_ == kcsDropDownList) return;
        break;
    case WM_SETCURSOR: {
        // The arrow over the button, and over the whole face of a pick-only combo box.
        const bool client = Smallint(LoWord(std::uintptr_t(Message.LParam))) == HTCLIENT;
        const TCursor want = comboStyle_ == kcsDropDownList || !client ? crArrow : crIBeam;
        if (Cursor() != want) SetCursor(want);
        break;
    }
    default: break;
    }
    TZoCustomEdit::Dispatch(Message);
}

// ---- Geometry and painting ------------------------------------------------------------------
TRect TZoCustomComboBox::GetEditRect() {
    TRect r = TZoCustomEdit::GetEditRect();
    // The button is as wide as it is high, and the edit rectangle gives up that width on the
    // button's side.
    if (buttonAlign_ == cbaRight) r.Right -= GetButtonHeight();
    else r.Left += GetButtonHeight();
    return r;
}

TRect TZoCustomComboBox::GetButtonRect() {
    TRect r = GetEditRect();
    // Without AutoSize the bottom margin mirrors the top one: a height of 30 and a top of 3 give a
    // bottom of 27.
    if (!AutoSize()) r.Bottom = Height() - r.Top;
    r = RectOffset(r, 2);
    const int w = GetButtonHeight();
    if (buttonAlign_ == cbaRight) return {r.Right, r.Top, r.Right + w, r.Bottom};
    return {r.Left - w, r.Top, r.Left, r.Bottom};
}

void TZoCustomComboBox::PaintBackground(const TRect& Rect) {
    TRect r = Rect;
    // Widened towards the button, so that the background also covers the strip between it and the
    // edit area.
    if (buttonAlign_ == cbaRight) r.Right += BorderWidth() + 1;
    else r.Left -= BorderWidth() + 1;
    TZoCustomEdit::PaintBackground(r);
    TRect b = GetButtonRect();
    DrawFrameControl(Canvas()->Handle(), &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (buttonPressed_ ? DFCS_PUSHED : 0u));
    // Drawn last, as the background would cover the item.
    if (comboStyle_ == kcsDropDownList) PaintListItem(RectOffset(Rect, 1));
}

void TZoCustomComboBox::PaintListItem(const TRect& Rect) {
    const int i = ItemIndex();
    if (i >= 0) {
        // The face looks selected while the combo box has the focus.
        const bool was = listBox_->Selected(i);
        listBox_->SetSelected(i, IsFocused());
        // The list box's own selection is only borrowed for the drawing and is restored even if
        // DrawItem throws.
        auto back = ScopeExit([&] { listBox_->SetSelected(i, was); });
        listBox_->DrawItem(Canvas(), i, Rect);
    }
    if (IsFocused()) ::DrawFocusRect(Canvas(), Rect, TColor(0));
}
