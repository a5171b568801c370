// Collapsing to the caption with its stepped animation, moving and sizing through the
// platform's move/size loop, fixed edges, the stored position and the size of the text.
#include <algorithm>
#include <memory>

#include "controls/VekPanel.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"

// With the caption on top, collapsing shrinks the height, so only then is a new height kept as the
// expanded size. A height set while the panel is collapsed or animating is a passing one and must
// not overwrite fullHeight_. The guard is needed because the size change can run code that frees
// the panel.
void TCustomVekPanel::SetHeight(int v) {
    TControlFreeGuard guard(this);
    TControl::SetHeight(v);
    if (!guard.Freed() && !collaps_ && !animating_ && caption_->Position() == cpTop) fullHeight_ = Height();
}

// The counterpart for a caption on the left: there fullHeight_ holds a width, despite its name.
void TCustomVekPanel::SetWidth(int v) {
    TControlFreeGuard guard(this);
    TControl::SetWidth(v);
    if (!guard.Freed() && !collaps_ && !animating_ && caption_->Position() == cpLeft) fullHeight_ = Width();
}

void TCustomVekPanel::SetCollaps(bool v) {
    TControlFreeGuard guard(this);
    // Both events run before collaps_ changes, so a handler still sees the old state.
    if (collaps_ && !v && OnMaximize) OnMaximize(this);
    if (!collaps_ && v && OnMinimize) OnMinimize(this);
    if (guard.Freed() || animating_) return;
    if (v != collaps_) {
        // Animate pumps the message queue, so a click handled between two steps can call
        // SetCollaps again. The flag makes that nested call return at the test above instead of
        // starting a second animation.
        animating_ = true;
        collaps_ = v;
        // While the panel is loading only the flag changes and no size steps run.
        if (!Loading()) Animate(!v);
        // Once the panel is freed no member may be touched, not even to reset animating_.
        if (guard.Freed()) return;
        animating_ = false;
    }
    StateChange();
    if (guard.Freed()) return;
    if (OnEndCollapsExpand) OnEndCollapsExpand(this);
}

void TCustomVekPanel::Animate(bool expand) {
    // The local copy shares ownership of the flag, so it can still be read after the panel and its
    // members are gone.
    const std::shared_ptr<bool> alive = alive_;
    const bool top = caption_->Position() == cpTop;
    const int CH = caption_->Height();
    const int SH = statusBar_->Visible() ? statusBar_->Height() : 0;
    const int D = top ? 2 * BorderWidth() : 0;
    auto size = [&] { return top ? Height() : Width(); };
    auto setSize = [&](int s) {
        if (top) TControl::SetHeight(s);
        else TControl::SetWidth(s);
    };
    // One step: the size, then the queue, the group and the delay. False once the panel
    // was freed by what ran meanwhile.
    auto step = [&](int s) {
        setSize(s);
        if (!*alive) return false;
        // Pumping lets the window repaint between steps, but it also lets any pending input run
        // its handlers, hence the second test of the flag.
        if (Application) Application->ProcessMessages();
        if (!*alive) return false;
        Synchronize();
        Sleep(collapsDelay_);
        return *alive;
    };
    if (expand) {
        if (collapsSteps_ > 0) {
            SetColor(preCollapsColor_);
            // The division drops the remainder, so the steps alone may stop short. With a full
            // size of 200, a caption of 24, no status bar and D of 2, ten steps of 17 grow 26 to
            // 196, and the final setSize makes it 200.
            const int a = (fullHeight_ - CH - SH - D) / collapsSteps_;
            for (int i = 0; i < collapsSteps_; ++i)
                if (!step(size() + a)) return;
        }
        setSize(fullHeight_);
        if (!*alive) return;
        if (autoHideChildren_) ShowHideChildren(true);
    } else {
        // The expanded size must be taken before the first step, since every later size is a
        // partial one.
        fullHeight_ = size();
        if (autoHideChildren_) ShowHideChildren(false);
        // Saved before collapsColor_ is applied, otherwise expanding would bring back the
        // collapsed colour.
        preCollapsColor_ = Color();
        if (collapsSteps_ > 0) {
            SetColor(collapsColor_);
            const int a = (size() - CH - SH - D) / collapsSteps_;
            for (int i = 0; i < collapsSteps_; ++i)
                if (!step(size() - a)) return;
        }
        // Sets the exact collapsed size, which also covers the division remainder and the case of
        // no steps at all.
        setSize(CH + SH + D);
        if (!*alive) return;
    }
    Synchronize();
}

// ---- Moving and sizing --------------------------------------------------------------------
void TCustomVekPanel::WMNCHitTest(TMessage& m) {
    DefaultHandler(m);
    m.Result = HTCLIENT;
    // The message carries screen coordinates as two signed 16-bit halves. On a monitor left of or
    // above the primary one they are negative: 0xFFF6 must read as -10, not 65526.
    const TPoint p = ScreenToClient({Smallint(LoWord(std::uintptr_t(m.LParam))),
                                     Smallint(HiWord(std::uintptr_t(m.LParam)))});
    const int X = p.X, Y = p.Y;
    const int b = ButtonSize();
    TRect k = ClientRect();
    const bool top = caption_->Position() == cpTop, right = caption_->ButtonPosition() == cbpRight;
    const int buttons = (caption_->CloseButton() ? b : 0) + (caption_->MinMaxButton() ? b : 0);
    if (top) {
        // The button area is cut out of the band so that it stays HTCLIENT and the buttons get
        // their clicks. In a panel 200 wide with two buttons of 16, k.Right becomes 168 and a
        // point at X 180 no longer drags.
        if (right) k.Right -= buttons;
        else k.Left += buttons;
    } else {
        if (right) k.Top += buttons;
        else k.Bottom -= buttons;
    }
    const int CH = caption_->Height();
    const bool inBand = top ? (Y < CH && X > k.Left && X < k.Right) : (X < CH && Y > k.Top && Y < k.Bottom);
    TControlFreeGuard guard(this);
    if (caption_->Visible() && inBand && canMove_) {
        TRect r;
        // A link in the caption also stays client area, so it can be clicked rather than dragged.
        if (IsAnchor(X, Y, r).empty()) {
            // No client moves arrive while the answer is HTCAPTION: hover tracking runs here.
            MouseMove(TShiftState(), X, Y);
            if (guard.Freed()) return;
            m.Result = HTCAPTION;
            moving_ = true;
            BringToFront();
        }
    }
    // The sizing corner is as large as a scroll bar's corner. Testing for HTCLIENT lets the
    // caption win where the two overlap, and a collapsed panel offers no sizing.
    if (Y > Height() - GetSystemMetrics(SM_CYHSCROLL) && X > Width() - GetSystemMetrics(SM_CXVSCROLL) &&
        m.Result == HTCLIENT && canSize_ && !collaps_) {
        BringToFront();
        m.Result = HTBOTTOMRIGHT;
    }
}

void TCustomVekPanel::Dispatch(TMessage& Message) {
    TControlFreeGuard guard(this);
    switch (Message.Msg) {
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        return;
    case WM_SETCURSOR:
        TCustomPanel::Dispatch(Message);
        if (moving_ && showMoveCursor_) SetCursorShape(this, crSizeAll);
        return;
    case WM_SIZING: {
        auto* r = reinterpret_cast<TRect*>(Message.LParam);
        // The rectangle belongs to the sizing loop and is edited in place. Left stays put and
        // Right follows from it: Left 100 with a recorded width of 300 gives 400, wherever the
        // mouse is.
        if (fixedWidth_) r->Right = r->Left + recordedWidth_;
        if (fixedHeight_) r->Bottom = r->Top + recordedHeight_;
        // Follows the drag directly, so the size to expand to is the one the user is choosing.
        fullHeight_ = caption_->Position() == cpLeft ? r->Width() : r->Height();
        Message.Result = 0;
        if (Width() != r->Width()) ShadeHeader();
        return;
    }
    case WM_MOVING: {
        recordedOrigin_ = ClientOrigin();
        auto* r = reinterpret_cast<TRect*>(Message.LParam);
        // Shifts the proposed rectangle back without changing its size: with the origin at 100 and
        // a proposed Left of 130 the offset is -30.
        if (fixedLeft_) OffsetRect(*r, recordedOrigin_.X - r->Left, 0);
        if (fixedTop_) OffsetRect(*r, 0, recordedOrigin_.Y - r->Top);
        Message.Result = 0;
        return;
    }
    case WM_EXITSIZEMOVE:
        TCustomPanel::Dispatch(Message);
        if (guard.Freed()) return;
        if (OnEndMoveSize) OnEndMoveSize(this);
        if (guard.Freed()) return;
        Synchronize();
        return;
    case WM_SIZE:
        TCustomPanel::Dispatch(Message);
        if (guard.Freed()) return;
        // The shade depends on the width, so a change of height alone does not redraw it.
        if (shade_->Width() != Width()) ShadeHeader();
        return;
    case WM_DESTROY:
        TCustomPanel::Dispatch(Message);
        if (!guard.Freed() && position_->Save()) SavePosition();
        return;
    case WM_ERASEBKGND:
        // Answering 1 tells Windows the background is dealt with, so it is not filled before each
        // paint.
        Message.Result = 1;
        return;
    case WM_LBUTTONDBLCLK: {
        TCustomPanel::Dispatch(Message);
        if (guard.Freed() || !caption_->Visible()) return;
        const TPoint p{Smallint(Message.LParamLo()), Smallint(Message.LParamHi())};
        const TRect k = ClientRect();
        const TRect band = caption_->Position() == cpTop
                               ? Rect(k.Left, k.Top, k.Right - 2, k.Top + caption_->Height())
                               : Rect(k.Left, k.Top, k.Left + caption_->Height(), k.Bottom);
        // PtInRect leaves out the right and bottom edges: with a caption of 24 on top, y 23 hits
        // and y 24 misses.
        if (PtInRect(band, p) && OnCaptionDBlClick) OnCaptionDBlClick(this);
        return;
    }
    case CM_MOUSELEAVE: {
        if (textHoverIndex_ >= 0) {
            textHoverIndex_ = -1;
            TRect r = textHoverRect_;
            // One pixel more on each side, so that the edges of the old highlight are repainted
            // too.
            InflateRect(r, 1, 1);
            RepaintRect(r);
        }
        if (captionHoverIndex_ >= 0) {
            captionHoverIndex_ = -1;
            TRect r = captionHoverRect_;
            InflateRect(r, 1, 1);
            RepaintRect(r);
        }
        // The platform's handler runs OnMouseLeave after the hover state is cleared.
        const bool buttons = closeHover_ || minMaxHover_;
        closeHover_ = minMaxHover_ = false;
        if (buttons) Invalidate();
        TCustomPanel::Dispatch(Message);
        return;
    }
    case CM_HINTSHOW: {
        auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
        Message.Result = 0;
        if (!anchorHint_ || !info) return;
        TRect r;
        AnsiString anchor = IsAnchor(info->CursorPos.X, info->CursorPos.Y, r);
        // Away from a link the hint data is left as it came.
        if (anchor.empty()) return;
        if (OnAnchorHint) OnAnchorHint(this, anchor);
        if (guard.Freed()) return;
        const TPoint at = ClientToScreen(info->CursorPos);
        info->HintPos = {at.X + 10, at.Y - 10};
        info->HintStr = anchor;
        return;
    }
    default:
        TCustomPanel::Dispatch(Message);
        return;
    }
}

// ---- Position and auto size -------------------------------------------------------------
namespace {
// The key is a file name for one store and a registry key for the other. The caller owns the
// result, which closes when it goes out of scope.
std::unique_ptr<TCustomIniFile> PositionStore(const TPanelPosition* p) {
    if (p->Location() == TPanelPositionLocation::clInifile) return std::make_unique<TIniFile>(p->Key());
    return std::make_unique<TRegistryIniFile>(p->Key());
}

// A damaged store must not make a panel of absurd size or send it far away.
bool SaneSize(int v) { return v >= 0 && v <= 32767; }
// Unlike a size, a position may be negative, as a panel can lie partly left of or above its
// parent's origin.
bool SanePos(int v) { return v >= -32767 && v <= 32767; }
}  // namespace

void TCustomVekPanel::SavePosition() {
    if (position_->Key().empty() || position_->Section().empty()) return;
    auto ini = PositionStore(position_.get());
    const AnsiString& s = position_->Section();
    ini->WriteInteger(s, "Top", Top());
    ini->WriteInteger(s, "Left", Left());
    ini->WriteInteger(s, "Height", Height());
    // Stored apart from Height, which for a collapsed panel with the caption on top is only the
    // collapsed height.
    ini->WriteInteger(s, "FullHeight", fullHeight_);
    ini->WriteInteger(s, "Width", Width());
    ini->WriteInteger(s, "Collaps", collaps_ ? 1 : 0);
    ini->UpdateFile();
}

void TCustomVekPanel::LoadPosition() {
    if (position_->Key().empty() || position_->Section().empty()) return;
    auto ini = PositionStore(position_.get());
    const AnsiString& s = position_->Section();
    // The current value is the default, so a missing entry changes nothing. Each entry is checked
    // alone: a Top of 40000 is skipped while a good Left still applies.
    if (const int v = ini->ReadInteger(s, "Top", Top()); SanePos(v)) SetTop(v);
    if (const int v = ini->ReadInteger(s, "Left", Left()); SanePos(v)) SetLeft(v);
    if (const int v = ini->ReadInteger(s, "Height", Height()); SaneSize(v)) SetHeight(v);
    if (const int v = ini->ReadInteger(s, "Width", Width()); SaneSize(v)) SetWidth(v);
    SetCollaps(ini->ReadInteger(s, "Collaps", 0) == 1);
    // Must come last, because both SetHeight and the collapse overwrite fullHeight_. With Height
    // 26, Collaps 1 and FullHeight 200 stored, the calls above leave 26 in it, and only this line
    // restores 200.
    if (const int v = ini->ReadInteger(s, "FullHeight", Height()); SaneSize(v)) fullHeight_ = v;
}

void TCustomVekPanel::DoAutoSize() {
    // The new size runs Resize, which would size again.
    if (!autoSize_ || !autoSize_->Enabled() || autoSizing_) return;
    autoSizing_ = true;
    auto done = ScopeExit([this] { autoSizing_ = false; });
    const int bw = BevelWidth();
    // An axis that sizes itself gets a practically unlimited extent, so the text is not wrapped or
    // cut there; the other axis keeps the inner size of the panel.
    const int w = autoSize_->Width() ? 65535 : Width() - 2 * bw;
    const int h = autoSize_->Height() ? 65535 : Height() - 2 * bw;
    TCanvas* c = Canvas();
    c->SetFont(Font());
    TextCall call = OwnCall(textHoverIndex_);
    call.measure = true;
    int TW = 0, TH = 0;
    RenderText(c, htmlText_, Rect(0, 0, w, h), call, nullptr, nullptr, nullptr, &TW, &TH);
    const bool top = caption_->Position() == cpTop;
    const int CH = caption_->Visible() ? caption_->Height() : 0;
    const int SH = statusBar_->Visible() ? statusBar_->Height() : 0;
    if (autoSize_->Width()) TControl::SetWidth(top ? 2 * bw + TW + indent_ : CH + SH + TW + 2 * bw + indent_);
    // With the caption on top, a caption of 24, no status bar, text of 50, a bevel of 1 and a top
    // indent of 4 give a height of 80.
    if (autoSize_->Height()) TControl::SetHeight(top ? CH + SH + TH + 2 * bw + topIndent_ : 2 * bw + TH + topIndent_);
    Synchronize();
}
