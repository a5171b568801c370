/*
 * Measures and paints a label's wide text. One drawing routine does both jobs: with DT_CALCRECT it
 * returns the extent, which sizes the control and places the text vertically, and without it the
 * text goes to the canvas. Setters that affect the extent measure again, while the others just
 * repaint. The wide caption and the platform's text are kept in step in both directions, and a
 * flag stops a change made from this side from coming back as a new caption.
 */
#include "skin/ZoLabel.h"

#include "platform/controls/Forms.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

// Indexed directly with the TAlignment value, so the order has to follow that enum.
const Word ZoAlignments[3] = {DT_LEFT, DT_RIGHT, DT_CENTER};

TZoCustomLabel::TZoCustomLabel(TComponent* AOwner) : TZoGraphicControl(AOwner) {
    controlStyle_ << csOpaque << csReplicatable;
    SetBounds(Left(), Top(), 65, 17);
    SetTransparent(true);
}

void TZoCustomLabel::SetFocusControl(TWinControl* c) {
    if (c == focusControl_) return;
    if (focusControl_) focusControl_->RemoveFreeNotification(this);
    focusControl_ = c;
    // Asks for word of the control's destruction. Notification then clears the pointer, which the
    // accelerator code would otherwise still use.
    if (c) c->FreeNotification(this);
}

void TZoCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TZoGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == focusControl_) focusControl_ = nullptr;
}

void TZoCustomLabel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Invalidate();
}

void TZoCustomLabel::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    AdjustBounds();
}

void TZoCustomLabel::SetLayout(TTextLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Invalidate();
}

void TZoCustomLabel::SetWordWrap(bool v) {
    if (v == wordWrap_) return;
    wordWrap_ = v;
    AdjustBounds();
    Invalidate();
}

void TZoCustomLabel::SetShowAccelChar(bool v) {
    if (v == showAccelChar_) return;
    showAccelChar_ = v;
    Invalidate();
}

void TZoCustomLabel::SetCaption(const WideString& s) {
    // The platform's text follows, so that accelerators and Text() see the caption.
    if (!AssignWideCaption(this, caption_, settingCaption_, s)) return;
    AdjustBounds();
    Invalidate();
    Repaint();
}

void TZoCustomLabel::DoLoaded() {
    TZoGraphicControl::DoLoaded();
    AdjustBounds();
}

void TZoCustomLabel::DoDrawText(TRect& r, unsigned flags) {
    if (!Parent()) return;
    WideString text = GetLabelText();
    // An empty label still measures one line high.
    if ((flags & DT_CALCRECT) && (text.empty() || (showAccelChar_ && text == u"&"))) text += u' ';
    // Without this flag an ampersand would vanish and underline the next character.
    if (!showAccelChar_) flags |= DT_NOPREFIX;
    flags = DrawTextBiDiModeFlags(flags);
    TCanvas* c = Canvas();
    c->SetFont(Font());
    if (!Enabled()) {
        // The disabled look is two passes: a highlight copy one pixel down and right, then the
        // shadow-coloured text over it at the original place.
        OffsetRect(r, 1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawText(c, text, r, flags);
        OffsetRect(r, -1, -1);
        c->Font()->SetColor(clBtnShadow);
    }
    DrawText(c, text, r, flags);
}

void TZoCustomLabel::PaintBuffer() {
    TZoGraphicControl::PaintBuffer();
    TRect r = GetClientRect();
    const unsigned style = DT_EXPANDTABS | WordWraps[wordWrap_] | ZoAlignments[alignment_];
    if (layout_ != tlTop) {
        // Measured on a copy, because DT_CALCRECT overwrites the rectangle. With a height of 40
        // and text 16 high the excess is 24: bottom layout moves the text down 24, centre layout
        // 12.
        TRect calc = r;
        DoDrawText(calc, style | DT_CALCRECT);
        const int excess = Height() - calc.Bottom;
        OffsetRect(r, 0, layout_ == tlBottom ? excess : excess / 2);
    }
    DoDrawText(r, style);
}

void TZoCustomLabel::AdjustBounds() {
    if ((ComponentState() & (csReading | csLoading)) || !autoSize_) return;
    TRect r{0, 0, Width(), Height()};
    DoDrawText(r, DT_EXPANDTABS | DT_CALCRECT | WordWraps[wordWrap_]);
    int x = Left();
    TAlignment a = alignment_;
    if (UseRightToLeftAlignment() && a != taCenter) a = a == taLeftJustify ? taRightJustify : taLeftJustify;
    // Keeps the right edge still: at left 10 and width 65, text 40 wide moves the label to 35, and
    // the edge stays at 75.
    if (a == taRightJustify) x += Width() - r.Right;
    SetBounds(x, Top(), r.Right, r.Bottom);
}

void TZoCustomLabel::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
        // Text set through the platform becomes the caption. While SetCaption is at work this is
        // skipped, since a trip through code page 949 would lose characters it cannot hold.
        if (!settingCaption_) {
            caption_ = cp949::ToWide(Text());
            AdjustBounds();
        }
        return;
    case CM_FONTCHANGED: {
        TControlFreeGuard guard(this);
        TZoGraphicControl::Dispatch(Message);
        if (!guard.Freed()) AdjustBounds();
        return;
    }
    case CM_DIALOGCHAR:
        if (focusControl_ && Enabled() && showAccelChar_ &&
            IsAccel(Word(Message.WParam), cp949::FromWide(caption_)) && focusControl_->CanFocus()) {
            focusControl_->SetFocus();
            Message.Result = 1;
            return;
        }
        TZoGraphicControl::Dispatch(Message);
        return;
    default:
        TZoGraphicControl::Dispatch(Message);
    }
}
