#include "skin/Zo_controls.h"

#include <algorithm>

#include "platform/rtl/Cp949.h"

TZoSkinButton::TZoSkinButton(TComponent* AOwner)
    : TCustomControl(AOwner), glyph_(std::make_unique<TBitmap>()) {
    controlStyle_ << csOpaque;
    SetTabStop(true);
    SetBounds(Left(), Top(), 75, 25);
}

TZoSkinButton::~TZoSkinButton() = default;

void TZoSkinButton::SetCaption(const WideString& s) {
    caption_ = s;
    SetText(cp949::FromWide(s));
    Invalidate();
}

void TZoSkinButton::SetTransparent(bool v) {
    transparent_ = v;
    Invalidate();
}

void TZoSkinButton::SetBlackAndWhiteGlyph(bool v) {
    blackAndWhiteGlyph_ = v;
    Invalidate();
}

void TZoSkinButton::SetState(TZoButtonState s) {
    state_ = s;
    Invalidate();
}

void TZoSkinButton::SetWordWrap(bool v) {
    wordWrap_ = v;
    Invalidate();
}

void TZoSkinButton::SetShowCaption(bool v) {
    showCaption_ = v;
    Invalidate();
}

void TZoSkinButton::SetShowGlyph(bool v) {
    showGlyph_ = v;
    Invalidate();
}

void TZoSkinButton::SetGlyph(TBitmap* b) {
    if (b) glyph_->Assign(b);
    else glyph_ = std::make_unique<TBitmap>();
    Invalidate();
}

TZoButtonState TZoSkinButton::DrawState() const {
    if (!Enabled()) return kbsDisabled;
    if ((mouseDown_ && mouseIn_) || keyDown_) return kbsPressed;
    if (mouseIn_) return kbsHot;
    if (Focused()) return kbsFocused;
    return state_;
}

void TZoSkinButton::Paint() {
    TCanvas* c = Canvas();
    TRect r = ClientRect();
    const TZoButtonState s = DrawState();
    if (transparent_) {
        // The parent's face behind the frame is not ours to paint; leave it be.
    } else {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    }
    unsigned frame = DFCS_BUTTONPUSH;
    if (s == kbsPressed) frame |= DFCS_PUSHED;
    if (s == kbsDisabled) frame |= DFCS_INACTIVE;
    if (s == kbsHot) frame |= DFCS_HOT;
    TRect face = r;
    DrawFrameControl(c, &face, DFC_BUTTON, frame);

    TRect content = r;
    InflateRect(content, -4, -3);
    if (s == kbsPressed) OffsetRect(content, 1, 1);
    if (showGlyph_ && !glyph_->Empty()) {
        const int gy = content.Top + (content.Height() - glyph_->Height()) / 2;
        const bool alone = !showCaption_ || caption_.empty();
        const int gx = alone ? content.Left + (content.Width() - glyph_->Width()) / 2 : content.Left;
        c->Draw(gx, gy, glyph_.get());
        if (!alone) content.Left = gx + glyph_->Width() + 4;
    }
    if (showCaption_ && !caption_.empty()) {
        c->SetFont(Font());
        c->Brush()->SetStyle(bsClear);
        unsigned flags = DT_CENTER | DT_NOPREFIX;
        if (wordWrap_) {
            // Centre the wrapped block vertically.
            TRect calc = content;
            DrawTextW(c, caption_, -1, &calc, flags | DT_WORDBREAK | DT_CALCRECT);
            const int h = calc.Height();
            content.Top += std::max(0, (content.Height() - h) / 2);
            flags |= DT_WORDBREAK;
        } else {
            flags |= DT_VCENTER | DT_SINGLELINE;
        }
        if (s == kbsDisabled) {
            TRect shadow = content;
            OffsetRect(shadow, 1, 1);
            SetTextColor(c, ColorToRGB(clBtnHighlight));
            DrawTextW(c, caption_, -1, &shadow, flags);
            SetTextColor(c, ColorToRGB(clGrayText));
        } else {
            SetTextColor(c, ColorToRGB(Font()->Color()));
        }
        DrawTextW(c, caption_, -1, &content, flags);
        c->Brush()->SetStyle(bsSolid);
    }
    if (Focused() && s != kbsDisabled) {
        TRect focus = r;
        InflateRect(focus, -4, -4);
        DrawFocusRect(c, &focus);
    }
}

void TZoSkinButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        if (CanFocus() && !Focused()) SetFocus();
        mouseDown_ = true;
        mouseIn_ = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TZoSkinButton::MouseMove(TShiftState Shift, int X, int Y) {
    const bool in = PtInRect(ClientRect(), {X, Y});
    if (in != mouseIn_) {
        mouseIn_ = in;
        Invalidate();
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TZoSkinButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && mouseDown_) {
        mouseDown_ = false;
        mouseIn_ = PtInRect(ClientRect(), {X, Y});
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TZoSkinButton::WantsKey(Word Key, TShiftState Shift) const {
    if (Key == VK_RETURN) return true;
    return TCustomControl::WantsKey(Key, Shift);
}

void TZoSkinButton::KeyDown(Word& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE && Enabled()) {
        keyDown_ = true;
        Invalidate();
    } else if (Key == VK_RETURN && Enabled()) {
        Key = 0;
        Click();
    }
}

void TZoSkinButton::KeyUp(Word& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && keyDown_) {
        keyDown_ = false;
        Invalidate();
        Click();
    }
}

void TZoSkinButton::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        mouseIn_ = true;
        Invalidate();
        break;
    case CM_MOUSELEAVE:
        mouseIn_ = false;
        Invalidate();
        break;
    case CM_ENABLEDCHANGED:
    case CM_ENTER:
    case CM_EXIT:
        if (Message.Msg == CM_EXIT) keyDown_ = false;
        Invalidate();
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}
