// zv: own unit
#include "skin/ZoSpinButton.h"

#include <climits>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "skin/ZoBitmapUtils.h"

namespace {

// Steps a whole-number position through two stacked buttons, the arrow keys or a drag on the strip
// between them, and mirrors it in the text of a bound control. Clicks, drags and timer readings
// all end in SetPosition, which clamps, asks OnChanging and then writes the text through
// UpdateAssociate. The way back is CheckAssosiate, run by the timer, with updating_ keeping the
// two directions apart. Layout goes through AdjustSize, which does nothing while the component is
// loading. The constructor has to make both halves before it sets glyphs and bounds.
int Clamp32(Int64 v) { return int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

// A 9 x 6 sixteen-colour arrow on olive (its bottom-left pixel, hence transparent): black
// rows of 1, 3, 5 and 7 pixels centred on column 4, widening downwards unless pointing up.
std::vector<Byte> ArrowBitmap(bool up) {
    return FourBitBitmapFile(9, 6, [up](int x, int y) {
        const int row = y;
        int black = 0;
        // Pointing up, row 1 gets 1 pixel at column 4 and row 4 gets 7, columns 1 to 7; pointing
        // down, the same widths run in reverse. Rows 0 and 5 stay olive.
        if (row >= 1 && row <= 4) black = up ? 2 * row - 1 : 2 * (5 - row) - 1;
        return black && x >= 4 - black / 2 && x <= 4 + black / 2 ? 0 : 3;
    });
}

// Registers an arrow only when no resource of that name is found, so later spin buttons reuse the
// first one's and an existing bitmap of that name wins.
void RegisterArrows() {
    if (!FindResource("ZO_SPIN_UP", RT_BITMAP)) RegisterResource("ZO_SPIN_UP", RT_BITMAP, ArrowBitmap(true));
    if (!FindResource("ZO_SPIN_DOWN", RT_BITMAP))
        RegisterResource("ZO_SPIN_DOWN", RT_BITMAP, ArrowBitmap(false));
}

}  // namespace

TZoCustomSpinButton::TZoCustomSpinButton(TComponent* AOwner) : TZoCustomControl(AOwner) {
    // Must come before the SetUpGlyph and SetDownGlyph calls below, which load the arrows by name.
    RegisterArrows();
    auto setUp = [this](TZoCustomSpeedButton* b, const char* caption) {
        b->SetCaption(WideString(caption, caption + std::char_traits<char>::length(caption)));
        b->SetShowCaption(false);
        b->SetFlat(true);
        b->OnClick = [this](TObject* s) { BtnClick(s); };
        b->OnMouseDown = [this](TObject* s, TMouseButton btn, TShiftState, int, int) { BtnMouseDown(s, btn); };
        b->SetEnabled(true);
        b->SetAllowTimer(true);
        b->SetParent(this);
        b->SetVisible(true);
    };
    up_ = CreateButton();
    setUp(up_, "up");
    down_ = CreateButton();
    setUp(down_, "down");
    focused_ = up_;
    // The timer has no owner, so the destructor must delete it. It starts disabled because there
    // is no associate to read yet.
    timer_ = new TTimer(nullptr);
    timer_->SetEnabled(false);
    timer_->SetInterval(400);
    timer_->SetOnTimer([this](TObject*) { CheckAssosiate(); });
    SetUpGlyph(nullptr);
    SetDownGlyph(nullptr);
    SetTransparent(true);
    // At a height of 21 each half gets 21 / 2 - 1 = 9 rows: the upper covers rows 0 to 8, the
    // lower 12 to 20, and rows 9 to 11 stay free for the slider.
    SetBounds(Left(), Top(), 15, 21);
}

TZoCustomSpinButton::~TZoCustomSpinButton() {
    delete timer_;
    timer_ = nullptr;
}

TZoCustomSpeedButton* TZoCustomSpinButton::CreateButton() { return new TZoCustomSpeedButton(this); }

void TZoCustomSpinButton::SetPosition(int v) {
    // Compared before clamping: at position 100 of 0..100 a step to 101 still asks OnChanging,
    // although the position stays 100.
    if (v == position_) return;
    const int old = position_;
    int p = v < min_ ? min_ : v;
    if (p > max_) p = max_;
    // Stored before the event so that the handler reads the new position from Position(); a
    // refusal puts the old one back.
    position_ = p;
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    if (!allow) position_ = old;
    else UpdateAssociate();
}

void TZoCustomSpinButton::SetMax(int v) {
    if (v == max_) return;
    // A maximum below Min becomes Min. The position is pulled into the range directly, without
    // asking OnChanging.
    max_ = v < min_ ? min_ : v;
    if (position_ > max_) position_ = max_;
    UpdateAssociate();
}

void TZoCustomSpinButton::SetMin(int v) {
    if (v == min_) return;
    // Each limit is held by the other, so order matters: from the default 0..100, setting Min to
    // 200 first yields 100. Raise Max first.
    min_ = v > max_ ? max_ : v;
    if (position_ < min_) position_ = min_;
    UpdateAssociate();
}

void TZoCustomSpinButton::SetAssociate(TWinControl* c) {
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = c;
    if (!c) {
        timer_->SetEnabled(false);
        return;
    }
    c->FreeNotification(this);
    timer_->SetEnabled(true);
    // The position is written into the text before a tick can read it, so on binding the position
    // wins over what the control showed.
    UpdateAssociate();
    UpdateAssociatePosition();
}

void TZoCustomSpinButton::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == associate_) {
        // The timer is null before the constructor has made it and after the destructor has
        // deleted it.
        if (timer_) timer_->SetEnabled(false);
        associate_ = nullptr;
    }
    // Cleared pointers are what the null checks in Invalidate, AdjustSize, KeyDown and MouseMove
    // rely on.
    if (AComponent == up_) up_ = nullptr;
    if (AComponent == down_) down_ = nullptr;
    if (AComponent == focused_) focused_ = nullptr;
}

void TZoCustomSpinButton::SetSpinAlign(TZoSpinAlign v) {
    if (v == spinAlign_) return;
    spinAlign_ = v;
    UpdateAssociatePosition();
}

void TZoCustomSpinButton::SetEnabledSlider(bool v) {
    if (v == enabledSlider_) return;
    enabledSlider_ = v;
    AdjustSize(Width(), Height());
}

void TZoCustomSpinButton::SetUpGlyph(TBitmap* b) {
    if (b && !b->Empty()) {
        up_->SetGlyph(b);
        return;
    }
    // Loads into the button's own bitmap instead of going through SetGlyph, so the cell count and
    // the repaint are seen to here.
    up_->Glyph()->LoadFromResourceName(0, "ZO_SPIN_UP");
    up_->SetNumGlyphs(1);
    up_->Invalidate();
}

void TZoCustomSpinButton::SetDownGlyph(TBitmap* b) {
    if (b && !b->Empty()) {
        down_->SetGlyph(b);
        return;
    }
    down_->Glyph()->LoadFromResourceName(0, "ZO_SPIN_DOWN");
    down_->SetNumGlyphs(1);
    down_->Invalidate();
}

void TZoCustomSpinButton::Invalidate() {
    TZoCustomControl::Invalidate();
    if (up_) up_->Invalidate();
    if (down_) down_->Invalidate();
}

void TZoCustomSpinButton::BtnClick(TObject* Sender) {
    if (Sender == up_) {
        // The sum is made in 64 bits: INT_MAX plus 1 is held at INT_MAX instead of overflowing.
        SetPosition(Clamp32(Int64(position_) + increment_));
        if (OnUpClick) OnUpClick(this);
    } else {
        SetPosition(Clamp32(Int64(position_) - increment_));
        if (OnDownClick) OnDownClick(this);
    }
}

void TZoCustomSpinButton::BtnMouseDown(TObject* Sender, TMouseButton Button) {
    if (Button != mbLeft) return;
    SetFocusBtn(static_cast<TZoCustomSpeedButton*>(Sender));
    // An associate that is a tab stop and not yet focused gets the focus, so the user can go on
    // typing there; otherwise the spin button may take it.
    if (associate_ && associate_->TabStop() && associate_->CanFocus() && !associate_->Focused()) {
        associate_->SetFocus();
        return;
    }
    if (TabStop() && !Focused() && CanFocus()) SetFocus();
}

void TZoCustomSpinButton::SetFocusBtn(TZoCustomSpeedButton* b) {
    // The remembered half matters only to the keyboard, where Space clicks it, so it is left alone
    // while the control cannot take the focus.
    if (!(TabStop() && CanFocus()) || b == focused_) return;
    focused_ = b;
    if (Focused()) Invalidate();
}

void TZoCustomSpinButton::KeyDown(Word& Key, TShiftState) {
    // Replaces the inherited handling: no key event is raised.
    switch (Key) {
    case VK_SPACE:
        if (focused_) focused_->Click();
        break;
    case VK_UP:
        focused_ = up_;
        if (up_) up_->Click();
        break;
    case VK_DOWN:
        focused_ = down_;
        if (down_) down_->Click();
        break;
    default: break;
    }
}

void TZoCustomSpinButton::UpdateAssociate() {
    if (!associate_) return;
    updating_ = true;
    try {
        // Text that is not a number reads as INT_MAX and so is normally overwritten. Text with the
        // right value is left as typed: "007" stays at position 7.
        if (StrToIntDef(associate_->Text(), INT_MAX) != position_) associate_->SetText(IntToStr(position_));
    } catch (...) {
        // Without this reset an exception from SetText would leave CheckAssosiate blocked for
        // good.
        updating_ = false;
        throw;
    }
    updating_ = false;
}

void TZoCustomSpinButton::CheckAssosiate() {
    if (updating_ || !associate_) return;
    // Unreadable text, such as a field just emptied, falls back to the current position and
    // changes nothing. With Max 100, a typed 150 goes through SetPosition, which clamps it and
    // writes 100 back.
    const int v = StrToIntDef(associate_->Text(), position_);
    if (v != position_) SetPosition(v);
}

void TZoCustomSpinButton::UpdateAssociatePosition() {
    if (!associate_) return;
    const int x = spinAlign_ == saRight ? associate_->Left() + associate_->Width() : associate_->Left() - 15;
    SetBounds(x, associate_->Top(), 15, associate_->Height());
}

void TZoCustomSpinButton::DoLoaded() {
    TZoCustomControl::DoLoaded();
    UpdateAssociatePosition();
    // AdjustSize returns at once while csLoading is set, so the halves are laid out here, after
    // the inherited call.
    AdjustSize(Width(), Height());
    if (associate_) timer_->SetEnabled(true);
    Invalidate();
}

void TZoCustomSpinButton::AdjustSize(int w, int h) {
    if ((ComponentState() & csLoading) || !up_ || !down_) return;
    const int half = h / 2 - (enabledSlider_ ? 1 : 0);
    up_->SetBounds(0, 0, w, half);
    // The lower half is placed from the bottom, so the odd row of an uneven height falls into the
    // gap: 21 rows without the slider give 10, 1 and 10.
    down_->SetBounds(0, h - half, w, half);
}

void TZoCustomSpinButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AdjustSize(AWidth, AHeight);
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TZoCustomSpinButton::PaintBuffer() {
    if (Designing() && Parent()) FillRect(Canvas(), TRect{0, 0, CurrentWidth(), CurrentHeight()}, Parent()->Color());
}

void TZoCustomSpinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (!enabledSlider_ || Button != mbLeft) return;
    const int h = Height();
    // The strip is two rows high, since PtInRect leaves out the bottom edge: rows 9 and 10 at a
    // height of 21.
    if (PtInRect(TRect{0, h / 2 - 1, Width(), h / 2 + 1}, {X, Y})) {
        dragX_ = X;
        dragY_ = Y;
        dragging_ = true;
    }
}

void TZoCustomSpinButton::MouseMove(TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseMove(Shift, X, Y);
    // Moving up raises the value. With an increment of 1 and a start at Y 10, a move to 8 adds 2
    // and the next to 7 adds 3, 5 in all.
    if (dragging_) {
        // The whole distance from the start again on every move: the farther, the faster.
        SetPosition(Clamp32(Int64(position_) + Int64(increment_) * (Int64(dragY_) - Y)));
        return;
    }
    const bool onHalf = (up_ && PtInRect(up_->BoundsRect(), {X, Y})) ||
                        (down_ && PtInRect(down_->BoundsRect(), {X, Y}));
    SetCursor(onHalf ? crDefault : crSizeNS);
}

void TZoCustomSpinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    dragging_ = false;
}

void TZoCustomSpinButton::MouseLeave() {
    TZoCustomControl::MouseLeave();
    SetCursor(crDefault);
}

void TZoCustomSpinButton::WndProc(TMessage& Message) {
    // A slider drag keeps the mouse here even over a half, which would otherwise take it.
    if (dragging_ && Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK) {
        TControl::WndProc(Message);
        return;
    }
    TZoCustomControl::WndProc(Message);
}

void TZoCustomSpinButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Without this answer a dialog's keyboard navigation would take the arrow keys before
        // KeyDown sees them.
        Message.Result = DLGC_WANTARROWS;
        return;
    case WM_SIZE:
        TZoCustomControl::Dispatch(Message);
        AdjustSize(Width(), Height());
        Message.Result = 0;
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
