/*
 * Paints an etched frame with a caption gap and keeps the child controls' enabled state in step
 * with an optional check box. Clicks on that check box arrive in CheckBoxClick and go on to
 * ModifyChecked, which stores the state and calls SetEnabled; SetEnabled raises CM_ENABLEDCHANGED,
 * and Dispatch answers it by running ApplyEnabled over the children. The caption, margin and
 * checked state live in the group box and are pushed into the check box, so they outlast its
 * creation and removal.
 */
#include "skin/ZoGroupBox.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoUtils.h"

namespace {
constexpr unsigned kCaptionFlags = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

TZoCustomGroupBox::TZoCustomGroupBox(TComponent* AOwner) : TZoCustomControl(AOwner) {
    controlStyle_ << csAcceptsControls << csCaptureMouse << csClickEvents << csSetCaption << csOpaque
                  << csDoubleClicks << csReplicatable;
    transparent_ = false;
    SetColor(clBtnFace);
    SetBounds(Left(), Top(), 100, 90);
}

TZoCustomCheckBox* TZoCustomGroupBox::CreateCheckBox(TComponent* AOwner) {
    return new TZoCustomCheckBox(AOwner);
}

void TZoCustomGroupBox::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    // The check box can be freed from elsewhere. Clearing the pointer makes UseCheckBox() false,
    // even while useCheckBox_ is still set.
    if (Operation == opRemove && AComponent == checkBox_) checkBox_ = nullptr;
}

// There is no early return for an unchanged value, because DoLoaded calls this with the current
// one to push the settings again.
void TZoCustomGroupBox::SetUseCheckBox(bool v) {
    useCheckBox_ = v;
    if (v) {
        if (!checkBox_) {
            checkBox_ = CreateCheckBox(this);
            checkBox_->FreeNotification(this);
        }
        checkBox_->SetParent(this);
        // Its state first: a change of state clicks, and that is no click of the user's.
        checkBox_->OnClick = nullptr;
        checkBox_->SetChecked(checked_);
        checkBox_->OnClick = [this](TObject* Sender) { CheckBoxClick(Sender); };
        checkBox_->SetAlignment(checkBoxAlignment_);
        checkBox_->SetTop(0);
        checkBox_->SetCaption(caption_);
        AdjustCheckBounds();
    } else if (checkBox_) {
        // The field is cleared before the delete, so anything that runs during destruction already
        // sees UseCheckBox() as false and does not touch the dying control.
        TZoCustomCheckBox* c = checkBox_;
        checkBox_ = nullptr;
        delete c;
    }
    // The children follow the new rule at once: unchecked, they must not stay usable.
    if (!Loading()) SetEnabled(ownEnabled_);
    Invalidate();
}

TZoLeftRight TZoCustomGroupBox::CheckBoxAlignment() const {
    return checkBox_ ? checkBox_->Alignment() : checkBoxAlignment_;
}

void TZoCustomGroupBox::SetCheckBoxAlignment(TZoLeftRight v) {
    if (v == checkBoxAlignment_) return;
    checkBoxAlignment_ = v;
    if (checkBox_) checkBox_->SetAlignment(v);
}

void TZoCustomGroupBox::SetCaption(const WideString& s) {
    if (s == caption_) return;
    caption_ = s;
    if (UseCheckBox()) {
        checkBox_->SetCaption(s);
        AdjustCheckBounds();
    }
    Invalidate();
}

void TZoCustomGroupBox::SetCaptionMargin(int v) {
    if (v == captionMargin_) return;
    captionMargin_ = v;
    if (UseCheckBox()) AdjustCheckBounds();
    Invalidate();
}

void TZoCustomGroupBox::SetChecked(bool v) {
    if (v != checked_) ModifyChecked(v);
}

// Without a check box in use the value is only stored and the children stay as they are;
// SetUseCheckBox passes it on later.
void TZoCustomGroupBox::ModifyChecked(bool v) {
    checked_ = v;
    if (!UseCheckBox()) return;
    {
        modifying_ = true;
        auto done = ScopeExit([&] { modifying_ = false; });
        checkBox_->SetChecked(v);
    }
    // With the check box in use, SetEnabled turns even false into an own flag of true. The call
    // matters for the CM_ENABLEDCHANGED it causes, which makes ApplyEnabled read the new checked_.
    SetEnabled(checked_);
}

void TZoCustomGroupBox::CheckBoxClick(TObject*) {
    // The check box clicks as ModifyChecked sets it: that is no click of the user's.
    if (modifying_) return;
    // Click and the events below may free the group box, so the guard is asked before members are
    // used again. During Click, Checked() still gives the old state; OnCheckBoxClick sees the new
    // one.
    TControlFreeGuard guard(this);
    Click();
    if (guard.Freed() || !checkBox_) return;
    ModifyChecked(checkBox_->Checked());
    if (guard.Freed()) return;
    if (OnCheckBoxClick) OnCheckBoxClick(this);
}

bool TZoCustomGroupBox::GetEnabled() const { return ownEnabled_ || UseCheckBox(); }

void TZoCustomGroupBox::SetEnabled(bool v) {
    ownEnabled_ = v || UseCheckBox();
    // An unchanged flag still sends the message, since the children may have to follow a new
    // checked_ or useCheckBox_.
    if (Enabled() != ownEnabled_) TZoCustomControl::SetEnabled(ownEnabled_);
    else Perform(CM_ENABLEDCHANGED);
}

// Overwrites the enabled state of the children without remembering what each had before. The check
// box in use is skipped, or unticking it would lock it.
void TZoCustomGroupBox::ApplyEnabled() {
    const bool boxOn = UseCheckBox();
    const bool on = boxOn ? checked_ : GetEnabled();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c != checkBox_ || !boxOn) c->SetEnabled(on);
    }
}

void TZoCustomGroupBox::AdjustCheckBounds() {
    if (!checkBox_) return;
    checkBox_->SetLeft(captionMargin_);
    TCanvas* c = checkBox_->Canvas();
    c->SetFont(checkBox_->PaintFont());
    // The width is what box, gap and text need plus 6, cut at the frame. In a box 100 wide with
    // margin 12, the limit is 100 - 12 - 2 = 86.
    const int fit = checkBox_->GetBoxSize().cx + checkBox_->Spacing() +
                    c->TextWidth(cp949::FromWide(checkBox_->Caption())) + 6;
    checkBox_->SetWidth(std::min(Width() - captionMargin_ - 2, fit));
    checkBox_->Invalidate();
}

TRect TZoCustomGroupBox::GetBoxRect() {
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    // The frame's top line runs through the middle of the caption: a caption 16 high puts it at 16
    // / 2 + 1 = 9.
    const int h = UseCheckBox() ? checkBox_->Height() : c->TextHeight(cp949::FromWide(caption_));
    return {3, h / 2 + 1, Width() - 2, Height() - 2};
}

TRect TZoCustomGroupBox::GetClientRect() const {
    TRect r{0, 0, CurrentWidth(), CurrentHeight()};
    if (UseCheckBox()) {
        r.Top = checkBox_->Height();
    } else {
        TCanvas* c = Canvas();
        c->SetFont(Font());
        r.Top = c->TextHeight(cp949::FromWide(caption_));
    }
    return r;
}

// Replaces the incoming rectangle instead of shrinking it.
void TZoCustomGroupBox::AdjustClientRect(TRect& Rect) const { Rect = GetClientRect(); }

void TZoCustomGroupBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (UseCheckBox()) AdjustCheckBounds();
}

void TZoCustomGroupBox::DoLoaded() {
    TZoCustomControl::DoLoaded();
    // Rebuilds the check box's settings from the box's streamed ones.
    SetUseCheckBox(useCheckBox_);
}

void TZoCustomGroupBox::PaintBuffer() {
    TZoCustomControl::PaintBuffer();
    TCanvas* c = Canvas();
    c->SetFont(PaintFont());
    TRect box = GetBoxRect();
    TRect cap;
    if (UseCheckBox()) {
        cap = {captionMargin_, 0, captionMargin_ + checkBox_->Width(), checkBox_->Height()};
    } else {
        const AnsiString narrow = cp949::FromWide(caption_);
        cap = {captionMargin_, 0, captionMargin_ + c->TextWidth(narrow), c->TextHeight(narrow)};
    }
    // Widens the gap by 3 on each side so that the frame does not touch the text. With an empty
    // caption and no check box the gap has no width, and the top line runs through.
    if (!caption_.empty()) InflateRect(cap, 3, 0);
    auto frame = [&](TColor colour) {
        MoveTo(c, box.Left, box.Top);
        LineTo(c, cap.Left, box.Top, colour);
        MoveTo(c, cap.Right, box.Top);
        LineTo(c, box.Right, box.Top, colour);
        LineTo(c, box.Right, box.Bottom, colour);
        LineTo(c, box.Left, box.Bottom, colour);
        LineTo(c, box.Left, box.Top, colour);
    };
    // The light frame goes first and the dark one over it, one pixel up and left; together they
    // look etched. The gap in cap does not move with them.
    frame(clBtnHighlight);
    OffsetRect(box, -1, -1);
    frame(clBtnShadow);
    // The check box is a child and shows the caption itself.
    if (UseCheckBox()) return;
    if (Enabled()) DrawText(c, caption_, cap, DrawTextBiDiModeFlags(kCaptionFlags));
    else DrawDisabledText(c, caption_, cap, DrawTextBiDiModeFlags(kCaptionFlags));
}

void TZoCustomGroupBox::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED: {
        TControlFreeGuard guard(this);
        TZoCustomControl::Dispatch(Message);
        // In the designer the children keep their own Enabled values.
        if (guard.Freed() || Designing()) return;
        ApplyEnabled();
        Invalidate();
        return;
    }
    case CM_DIALOGCHAR:
        // The result of 1 marks the key as handled; the message then does not reach the inherited
        // handler.
        if (IsAccel(Word(Message.WParam), cp949::FromWide(caption_)) && CanFocus()) {
            SelectFirst();
            Message.Result = 1;
            return;
        }
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_TEXTCHANGED:
        TZoCustomControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
