// The panel's interactive half: the anchor under the mouse, opened or reported on a press,
// shown as a hint and tracked for hover drawing; presses on the caption buttons and clicks
// on the caption.
#include <algorithm>

#include "controls/VekPanel.h"
#include "platform/controls/Forms.h"
#include "platform/system/Windows.h"

namespace {
// Accepts null, so a caption without the glyph object counts the same as one whose glyph is empty.
bool HasPicture(TBitmap* b) { return b && !b->Empty(); }
}  // namespace

// One size serves both buttons and both directions: 12 when they are drawn without glyphs,
// otherwise the width of a complete glyph pair. The min/max pair is tested last and so wins over
// the close pair.
int TCustomVekPanel::ButtonSize() const {
    int b = 12;
    if (HasPicture(caption_->CloseMinGlyph()) && HasPicture(caption_->CloseMaxGlyph()))
        b = caption_->CloseMinGlyph()->Width();
    if (HasPicture(caption_->MaxGlyph()) && HasPicture(caption_->MinGlyph())) b = caption_->MaxGlyph()->Width();
    return b;
}

// The first caption button's box in the client rectangle given.
TRect TCustomVekPanel::FirstButtonBox(const TRect& k) const {
    // For a 200 by 100 client and a size of 12, a top caption with right-hand buttons gives (186,
    // 2, 198, 14), and a left caption without them gives (2, 86, 14, 98).
    const int b = ButtonSize();
    const bool top = caption_->Position() == cpTop, right = caption_->ButtonPosition() == cbpRight;
    if (top && right) return Rect(k.Right - b - 2, k.Top + 2, k.Right - 2, k.Top + b + 2);
    // A top caption with left-hand buttons and a left caption with right-hand ones both begin in
    // the top left corner.
    if (top || right) return Rect(k.Left + 2, k.Top + 2, k.Left + b + 2, k.Top + b + 2);
    return Rect(k.Left + 2, k.Bottom - b - 2, k.Left + b + 2, k.Bottom - 2);
}

// The client rectangle past a present close button, where the min/max box is found.
TRect TCustomVekPanel::ShiftedClient(TRect k, int b) const {
    // The result is meant as input for FirstButtonBox. With a right edge of 200 and b at 12, the
    // edge becomes 188 and the min/max box spans 174 to 186, right beside the close box.
    if (!caption_->CloseButton()) return k;
    const bool right = caption_->ButtonPosition() == cbpRight;
    if (caption_->Position() == cpTop) {
        if (right) k.Right -= b;
        else k.Left += b;
    } else {
        if (right) k.Top += b;
        else k.Bottom -= b;
    }
    return k;
}

// Returns the anchor at the point, or an empty string, and writes AnchorRect only on a hit. It
// also stores the hit's index in textHoverIndex_ or captionHoverIndex_, so calling it changes the
// hover state that the next paint uses.
AnsiString TCustomVekPanel::IsAnchor(int X, int Y, TRect& AnchorRect) {
    AnsiString anchor;
    TRect T = ClientRect();
    if (BevelOuter() != bvNone || BevelInner() != bvNone) InflateRect(T, -BevelWidth(), -BevelWidth());
    if (borderShadow_) {
        T.Right -= 2;
        T.Bottom -= 2;
    }
    InflateRect(T, -BorderWidth(), -BorderWidth());
    OffsetRect(T, indent_, topIndent_);
    TCanvas* c = Canvas();
    c->SetFont(Font());
    TextCall measure = OwnCall(textHoverIndex_);
    measure.hitTest = true;
    int H = 0;
    // Centre and bottom alignment need the text's height before the hit test can place it, so this
    // pass fetches only H. With top alignment H stays 0 and is not used.
    if (textVAlign_ != tvaTop) RenderText(c, htmlText_, T, measure, nullptr, nullptr, nullptr, nullptr, &H);
    TextCall hit;
    hit.hoverIndex = -1;
    hit.shadowOffset = 2;
    hit.hitTest = true;
    hit.url = urlColor_;
    hit.hover = TColor(0xFF0000);
    hit.hoverFont = TColor(0x0000FF);
    hit.shadow = TColor(0x808080);
    hit.px = X;
    hit.py = Y;
    const bool top = caption_->Position() == cpTop;
    // For a left caption, Height() is the width of the band, hence the test on X.
    const bool inBand = top ? Y < caption_->Height() : X < caption_->Height();
    AnsiString found;
    TRect rect = AnchorRect;
    int index = -1;
    bool ok = false;
    // A point in a left caption's band enters neither branch: PaintCaption draws that text plain
    // and rotated, so there is no anchor to find.
    if (!caption_->Visible() || !inBand) {
        if (caption_->Visible()) {
            if (top) T.Top += caption_->Height();
            else T.Left += caption_->Height();
        }
        // Follows the placement in PaintPanel. With 100 pixels of room and H at 40, centring moves
        // Top down by 30 and bottom alignment by 60; taller text stays at the top.
        if (textVAlign_ != tvaTop && H < T.Height())
            T.Top = textVAlign_ == tvaCenter ? T.Top + (T.Height() - H) / 2 : T.Bottom - H;
        ok = RenderText(c, htmlText_, T, hit, &found, &rect, &index);
        textHoverIndex_ = index;
    } else if (top) {
        T.Bottom = T.Top + caption_->Height();
        c->SetFont(caption_->Font());
        T.Left += caption_->Indent();
        T.Top += caption_->TopIndent();
        ok = RenderText(c, caption_->Text(), T, hit, &found, &rect, &index);
        captionHoverIndex_ = index;
    }
    if (ok) {
        anchor = found;
        AnchorRect = rect;
    }
    return anchor;
}

void TCustomVekPanel::RepaintRect(const TRect& r) {
    if (hover_) InvalidateRect(r);
}

// A press is offered in turn to the close button, the min/max button, the caption band and finally
// the anchors. A press on a button does not end the method unless the panel is freed.
void TCustomVekPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The inherited call and the events can run code that frees the panel. The guard is a local,
    // so it can still be asked when the members are gone.
    TControlFreeGuard guard(this);
    TCustomPanel::MouseDown(Button, Shift, X, Y);
    if (guard.Freed()) return;
    const TPoint p{X, Y};
    if (caption_->Visible()) {
        const int b = ButtonSize();
        bool captionClick = caption_->MinMaxCaption();
        const TRect k = ClientRect();
        if (caption_->CloseButton() && PtInRect(FirstButtonBox(k), p)) {
            SetVisible(false);
            if (OnClose) OnClose(this);
            if (guard.Freed()) return;
            Synchronize();
            captionClick = false;
            if (freeOnClose_) {
                // Nothing of this press runs after the panel is gone.
                delete this;
                return;
            }
        }
        const TRect shifted = ShiftedClient(k, b);
        if (caption_->MinMaxButton() && PtInRect(FirstButtonBox(shifted), p)) {
            // Without this, a press on the button would toggle twice when MinMaxCaption is set,
            // since the button lies inside the band tested below.
            captionClick = false;
            SetCollaps(!collaps_);
            if (guard.Freed()) return;
        }
        // With right-hand buttons, a 200 wide client and b at 12, the band ends at 186, where the
        // close box begins. The min/max box stays inside it, so a press there can also raise
        // OnCaptionClick.
        const TRect bandRect = caption_->Position() == cpTop
                                   ? Rect(shifted.Left, shifted.Top, shifted.Right - 2, shifted.Top + caption_->Height())
                                   : Rect(k.Left, k.Top, k.Left + caption_->Height(), k.Bottom);
        if (PtInRect(bandRect, p)) {
            if (captionClick) SetCollaps(!collaps_);
            if (guard.Freed()) return;
            if (OnCaptionClick) OnCaptionClick(this);
            if (guard.Freed()) return;
        }
    }
    TRect r;
    const AnsiString anchor = IsAnchor(X, Y, r);
    if (anchor.empty()) return;
    if (anchor.find("://") != AnsiString::npos || anchor.find("mailto:") != AnsiString::npos)
        ShellExecute(nullptr, "open", anchor, "", "", SW_SHOWNORMAL);
    else if (OnAnchorClick)
        OnAnchorClick(this, anchor);
}

// Entry is recognised by state: the cursor is still the normal one, or the anchor differs from the
// last. Moving about within one anchor therefore raises OnAnchorEnter once.
void TCustomVekPanel::AnchorEntry(const AnsiString& anchor, const TRect& r) {
    if (Cursor() == normalCursor_ || anchor != lastAnchor_) {
        if (anchorHint_ && Application) Application->CancelHint();
        SetCursor(crHandPoint);
        if (OnAnchorEnter) OnAnchorEnter(this, anchor);
        RepaintRect(r);
    }
    lastAnchor_ = anchor;
}

void TCustomVekPanel::MouseMove(TShiftState Shift, int X, int Y) {
    TControlFreeGuard guard(this);
    TCustomPanel::MouseMove(Shift, X, Y);
    if (guard.Freed()) return;
    TRect r;
    // Must come before the hover tests below, which read the indexes this call has just refreshed.
    const AnsiString anchor = IsAnchor(X, Y, r);
    moving_ = false;
    if (!caption_->Visible()) {
        // The text's anchors only.
    } else {
        const int b = ButtonSize();
        const TRect k = ClientRect();
        const TPoint p{X, Y};
        // Without a hover colour PaintCaption draws the button the same either way, so tracking it
        // would only cause needless repaints.
        if (caption_->CloseButtonHoverColor() != clNone) {
            const bool over = caption_->CloseButton() && PtInRect(FirstButtonBox(k), p);
            if (over != closeHover_) {
                closeHover_ = over;
                Invalidate();
            }
        }
        if (caption_->MinMaxButtonHoverColor() != clNone) {
            const bool over = caption_->MinMaxButton() && PtInRect(FirstButtonBox(ShiftedClient(k, b)), p);
            if (over != minMaxHover_) {
                minMaxHover_ = over;
                Invalidate();
            }
        }
    }
    const bool top = caption_->Position() == cpTop;
    // The same test as in IsAnchor, so in the band the anchor belongs to the caption and elsewhere
    // to the text.
    const bool inBand = caption_->Visible() && (top ? Y < caption_->Height() : X < caption_->Height());
    if (inBand) {
        // In the band IsAnchor leaves textHoverIndex_ alone, so a highlight left behind in the
        // text has to be dropped here.
        if (textHoverIndex_ != -1) {
            textHoverIndex_ = -1;
            RepaintRect(textHoverRect_);
        }
        if (!anchor.empty()) {
            // The rectangle is compared too, because two places can carry the same anchor.
            if (anchor != lastAnchor_ || r != captionHoverRect_ || captionHoverIndex_ == -1) {
                if (!lastAnchor_.empty()) RepaintRect(captionHoverRect_);
                RepaintRect(r);
            }
            AnchorEntry(anchor, r);
            if (guard.Freed()) return;
            captionHoverRect_ = r;
        } else if (Cursor() == crHandPoint) {
            SetCursor(normalCursor_);
            if (OnAnchorExit) OnAnchorExit(this, AnsiString());
            if (guard.Freed()) return;
            lastAnchor_.clear();
            captionHoverIndex_ = -1;
            RepaintRect(captionHoverRect_);
        }
        return;
    }
    // The reverse case: outside the band IsAnchor does not touch the caption's index.
    if (captionHoverIndex_ != -1) {
        captionHoverIndex_ = -1;
        RepaintRect(captionHoverRect_);
    }
    if (!anchor.empty()) {
        TRect old = textHoverRect_;
        InflateRect(old, 1, 1);
        if (anchor != lastAnchor_ || r != textHoverRect_ || textHoverIndex_ == -1) {
            RepaintRect(old);
            RepaintRect(r);
        }
        AnchorEntry(anchor, r);
        if (guard.Freed()) return;
        textHoverRect_ = r;
    } else if (Cursor() == crHandPoint) {
        SetCursor(normalCursor_);
        if (OnAnchorExit) OnAnchorExit(this, AnsiString());
        if (guard.Freed()) return;
        lastAnchor_.clear();
        TRect old = textHoverRect_;
        InflateRect(old, 1, 1);
        RepaintRect(old);
        textHoverIndex_ = -1;
    }
}
