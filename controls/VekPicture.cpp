/*
 * Shows a picture in a control and plays multi-frame GIFs in it. The helper window's timer ticks
 * the control, which moves the graphic to its next frame; the frame-change handler then draws that
 * frame into a composed picture of the whole GIF screen and asks for a repaint. Painting places
 * the composed picture, or the graphic itself when there is none, by position and stretch mode.
 * Composing depends on its order: the previous frame's disposal comes first, then keeping what the
 * new frame will cover, then drawing it. Handlers can run user code that frees the control, so
 * guards are checked before members are used again.
 */
#include "controls/VekPicture.h"

#include <cmath>
#include <cstring>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Version.h"

// ---- TComposedFrames --------------------------------------------------------------------
// A picture of a GIF's screen that frames are drawn over, with a mask of the pixels no frame
// has covered since they were last restored: those show what lies behind the control.
class TComposedFrames : public TGraphic {
public:
    // Larger screens animate without composing: the picture would cost more than its frames.
    static constexpr Int64 MaxPixels = Int64(1) << 23;

    // Mask rows are padded to whole 32-bit words: a width of 33 gives (33 + 31) / 32 * 4 = 8
    // bytes. A set bit means that the pixel shows what lies behind, so a new picture starts out
    // wholly clear.
    TComposedFrames(int width, int height)
        : bitmap_(width, height, pf24bit), stride_(std::size_t((width + 31) / 32) * 4),
          mask_(stride_ * std::size_t(height), Byte(0xFF)) {}
    AnsiString ClassName() const override { return "TComposedFrames"; }
    int Width() const override { return bitmap_.Width(); }
    int Height() const override { return bitmap_.Height(); }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    bool Empty() const override { return false; }
    // Made by the control as it animates, never stored.
    void LoadFromStream(TStream*) override {}
    void SaveToStream(TStream*) override {}
    TGraphic* CreateNew() const override { return new TComposedFrames(Width(), Height()); }

    // The part of the screen shows what lies behind the control again.
    void Restore(const TRect& part) {
        // Only mask bits change; the old colours stay in the bitmap, hidden. The leftmost pixel is
        // the highest bit: x = 10 sets 0x20 in byte 1.
        TRect r;
        if (!IntersectRect(r, part, Screen())) return;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) Row(y)[x >> 3] |= Byte(0x80 >> (x & 7));
    }

    // Keeps what the part of the screen shows now, to be put back by PutBack; an empty part
    // keeps nothing.
    void Keep(const TRect& part) {
        // The old copy is dropped before the new part is looked at, so an empty or off-screen part
        // also serves to forget it.
        kept_ = {};
        keptPixels_.clear();
        keptMask_.clear();
        TRect r;
        if (!IntersectRect(r, part, Screen())) return;
        kept_ = r;
        // Three colour bytes but one whole mask byte per pixel, so both arrays are indexed by the
        // same pixel number: in a part 10 wide, the second row starts at pixel 10 and colour byte
        // 30.
        keptPixels_.resize(std::size_t(r.Width()) * 3 * std::size_t(r.Height()));
        keptMask_.resize(std::size_t(r.Width()) * std::size_t(r.Height()));
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::size_t at = std::size_t(y - r.Top) * std::size_t(r.Width());
            std::memcpy(&keptPixels_[3 * at], static_cast<const Byte*>(bitmap_.ScanLine(y)) + 3 * r.Left,
                        3 * std::size_t(r.Width()));
            const Byte* mask = Row(y);
            for (int x = r.Left; x < r.Right; ++x)
                keptMask_[at + std::size_t(x - r.Left)] = mask[x >> 3] & Byte(0x80 >> (x & 7));
        }
    }

    // Puts back what Keep kept and forgets it; the part put back (empty when none was kept).
    TRect PutBack() {
        // A copy, because the closing Keep({}) empties kept_ before the rectangle is returned.
        // When nothing was kept the rectangle has no rows and the loop does not run.
        const TRect r = kept_;
        for (int y = r.Top; y < r.Bottom; ++y) {
            const std::size_t at = std::size_t(y - r.Top) * std::size_t(r.Width());
            std::memcpy(static_cast<Byte*>(bitmap_.ScanLine(y)) + 3 * r.Left, &keptPixels_[3 * at],
                        3 * std::size_t(r.Width()));
            Byte* mask = Row(y);
            for (int x = r.Left; x < r.Right; ++x) {
                const Byte bit = Byte(0x80 >> (x & 7));
                // Both ways are needed: a pixel that was clear when kept becomes clear again, and
                // one that was covered becomes covered.
                mask[x >> 3] = Byte(keptMask_[at + std::size_t(x - r.Left)] ? mask[x >> 3] | bit : mask[x >> 3] & ~bit);
            }
        }
        Keep({});
        return r;
    }

    // The frame drawn over the picture at the screen's origin, as it places itself (by its
    // offsets) into box; its own clear pixels keep what was beneath. Drawn on black and on
    // white, a pixel the frame covers is the same on both.
    void DrawOver(TGraphic* frame, const TRect& box) {
        TRect r;
        if (!IntersectRect(r, box, Screen())) return;
        // The buffers hold just the clipped part, so the target is shifted by its corner, and the
        // frame adds its own offsets when drawn. For a box of {10, 5, 30, 25} this is {-10, -5,
        // 10, 15}, which offsets of 10 and 5 turn into {0, 0, 20, 20}.
        const TRect at{-r.Left, -r.Top, box.Width() - r.Left, box.Height() - r.Top};
        TBitmap black(r.Width(), r.Height(), pf24bit), white(r.Width(), r.Height(), pf24bit);
        for (auto [b, colour] : {std::pair{&black, clBlack}, std::pair{&white, clWhite}}) {
            b->Canvas()->Brush()->SetColor(colour);
            b->Canvas()->FillRect({0, 0, r.Width(), r.Height()});
            frame->Draw(b->Canvas(), at);
        }
        for (int y = 0; y < r.Height(); ++y) {
            const auto* on = static_cast<const Byte*>(black.ScanLine(y));
            const auto* off = static_cast<const Byte*>(white.ScanLine(y));
            auto* to = static_cast<Byte*>(bitmap_.ScanLine(r.Top + y));
            Byte* mask = Row(r.Top + y);
            for (int x = 0; x < r.Width(); ++x) {
                // A clear pixel still has the two fill colours, black here and white there, so it
                // differs and is skipped, leaving both colour and mask as they were.
                if (std::memcmp(on + 3 * x, off + 3 * x, 3) != 0) continue;
                const int sx = r.Left + x;
                std::memcpy(to + 3 * sx, on + 3 * x, 3);
                mask[sx >> 3] &= Byte(~(0x80 >> (sx & 7)));
            }
        }
    }

    void Draw(TCanvas* canvas, const TRect& r) override {
        TCanvas* from = bitmap_.Canvas();
        // The source canvas stays locked for the whole blit, and the scope exit unlocks it even if
        // the blit throws.
        from->Lock();
        auto unlock = ScopeExit([&] { from->Unlock(); });
        TransparentMaskBlt(canvas, r.Left, r.Top, r.Width(), r.Height(), from, 0, 0, Width(), Height(), mask_.data(),
                           int(stride_));
    }

private:
    TRect Screen() const { return {0, 0, Width(), Height()}; }
    Byte* Row(int y) { return mask_.data() + stride_ * std::size_t(y); }

    TBitmap bitmap_;
    std::size_t stride_;
    std::vector<Byte> mask_;
    // What a frame to be restored to the one before it covered: its pixels and mask bits.
    TRect kept_;
    std::vector<Byte> keptPixels_, keptMask_;
};

// ---- TIPicture --------------------------------------------------------------------------
void TIPicture::Assign(TPersistent* Source) {
    // Only a null source that AssignData did not take gets past this line and clears; any other
    // source it turns down is ignored without an error.
    if (AssignData(Source) || Source) return;
    Changed();
    if (OnClear) OnClear(this);
}

void TIPicture::Draw(TCanvas* canvas, const TRect& r) {
    if (Empty() || !Decoded()) return;
    TRect at = r;
    OffsetRect(at, FrameLeft(), FrameTop());
    if (!doubleBuffered_) {
        Render(canvas, at);
        return;
    }
    // The frame is rendered at its own size on a filled bitmap and then stretched, so pixels that
    // Render leaves alone show the background colour. Drawn through here, a composed frame covers
    // its whole box, as the buffer looks the same on black and on white.
    TBitmap buffer(Width(), Height(), pf24bit);
    TCanvas* b = buffer.Canvas();
    b->Brush()->SetColor(backgroundColor_);
    b->Pen()->SetColor(backgroundColor_);
    b->Rectangle(0, 0, Width(), Height());
    Render(b, TRect{0, 0, Width(), Height()});
    canvas->StretchDraw(at, &buffer);
}

void TIPicture::LoadFromResourceName(HINSTANCE, const AnsiString& ResName) {
    LoadResourceIfPresent(ResName);
}

void TIPicture::LoadFromURL(const AnsiString& url) { LoadFromLocalURL(url, url_); }

// ---- THelperWnd -------------------------------------------------------------------------
THelperWnd::THelperWnd(TComponent* AOwner) : TWinControl(AOwner) {}
THelperWnd::~THelperWnd() = default;

void THelperWnd::CreateWnd() {
    TWinControl::CreateWnd();
    // The timer has no owner and belongs to the unique_ptr, so each newly created window gets a
    // fresh one.
    timer_ = std::make_unique<TTimer>(nullptr);
    timer_->SetInterval(10);
    timer_->SetOnTimer([this](TObject*) { Perform(WM_TIMER, 500, 0); });
}

void THelperWnd::DestroyWnd() {
    // The timer goes before the window does, so no tick is sent to a window being torn down.
    timer_.reset();
    TWinControl::DestroyWnd();
}

void THelperWnd::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        // The handler may free this window: it runs from a copy.
        TNotifyEvent handler = OnTimer;
        if (handler) handler(this);
        // Nothing may touch a member after the handler has run; ticks are not passed on to the
        // base class.
        return;
    }
    TWinControl::WndProc(Message);
}

// ---- TVekPicture ------------------------------------------------------------------------
TVekPicture::TVekPicture(TComponent* AOwner)
    : TGraphicControl(AOwner), picture_(std::make_unique<TIPicture>()) {
    SetBounds(Left(), Top(), 100, 100);
    picture_->OnChange = [this](TObject* s) { PictureChanged(s); };
    picture_->OnFrameChange = [this](TObject* s) { FrameChanged(s); };
    picture_->OnClear = [this](TObject* s) { PictureCleared(s); };
}

// The helper is a raw pointer whose handler calls back into this control, so it must go before the
// control does.
TVekPicture::~TVekPicture() { FreeHelper(); }

void TVekPicture::FreeHelper() {
    THelperWnd* h = helper_;
    // Cleared before the delete, so that nothing called while the helper is destroyed finds a
    // dying window through helper_.
    helper_ = nullptr;
    delete h;
}

void TVekPicture::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    // The parent may free the helper first; without this FreeHelper would delete it a second time.
    if (Operation == opRemove && AComponent == helper_) helper_ = nullptr;
}

AnsiString TVekPicture::Version() const { return VersionText(0x01030000); }

void TVekPicture::SetIPicture(TIPicture* Value) {
    // The picture object itself stays, and with it the handlers attached in the constructor.
    picture_->Assign(Value);
    Invalidate();
}

void TVekPicture::SetPicturePosition(TPicturePosition v) {
    if (v == position_) return;
    position_ = v;
    Invalidate();
}

void TVekPicture::SetStretchMode(TStretchMode v) {
    if (v == stretchMode_) return;
    stretchMode_ = v;
    Invalidate();
}

void TVekPicture::SetAutoSizeP(bool v) {
    // There is no early return for an unchanged value, so setting true again fits the control to
    // the picture once more. Setting false leaves the size as it is.
    autoSize_ = v;
    if (v && !picture_->Empty()) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
}

void TVekPicture::SetAnimate(bool v) {
    if (v == animate_) return;
    animate_ = v;
    // At design time only the flag is stored; no timer window is made.
    if (ComponentState() & csDesigning) return;
    if (v) {
        helper_ = new THelperWnd(nullptr);
        // Asks for the notice that lets Notification clear helper_ when someone else frees the
        // window.
        helper_->FreeNotification(this);
        helper_->SetParent(Parent());
        helper_->OnTimer = [this](TObject* s) { Timer(s); };
        // With both counters at 0, the first tick of an animated picture switches frames at once.
        ticks_ = 0;
        nextSwitch_ = 0;
        failed_ = false;
    } else {
        FreeHelper();
    }
}

void TVekPicture::UpdateAnimated() {
    // Tells whether the picture can animate, not whether it does: animate_ is not read here, and
    // it is the helper's existence that brings the ticks.
    animated_ = !failed_ && picture_->IsGIFFile() && picture_->GetFrameCount() > 1;
}

void TVekPicture::DoLoaded() {
    TGraphicControl::DoLoaded();
    picture_->SetPixelsPerInch(GetDeviceCaps(Canvas(), LOGPIXELSX), GetDeviceCaps(Canvas(), LOGPIXELSY));
    if (!picture_->Empty()) UpdateAnimated();
}

void TVekPicture::Timer(TObject*) {
    if (!animated_ || picture_->Empty()) return;
    // Both counters are in ticks. A frame time of 10 set at tick 0 moves nextSwitch_ to 10, so the
    // next switch comes ten ticks later, about 100 ms with the helper's interval.
    if (ticks_ >= nextSwitch_) {
        // Steps through 1 to the frame count and wraps: of 5 frames, 4 leads to 5 and 5 to 1.
        // Frame 0 is not returned to.
        const int frame = picture_->GetFrameCount() > picture_->Frame() ? picture_->Frame() + 1 : 1;
        TControlFreeGuard guard(this);
        try {
            picture_->SetFrame(frame);
        } catch (const EInvalidGraphic& e) {
            // A handler run by SetFrame may have freed this control; then no member can be set and
            // the exception goes on to the caller.
            if (guard.Freed()) throw;
            // Reported once: the animation stops instead of failing every tick.
            failed_ = true;
            animated_ = false;
            if (Application) Application->HandleException(this, e);
            return;
        }
        if (guard.Freed()) return;
        nextSwitch_ += picture_->GetFrameTime(picture_->Frame());
    }
    ++ticks_;
}

TRect TVekPicture::Compose() {
    TIPicture* p = picture_.get();
    const TRect box{p->FrameLeft(), p->FrameTop(), p->FrameLeft() + p->Width(), p->FrameTop() + p->Height()};
    const int MW = p->GetMaxWidth(), MH = p->GetMaxHeight();
    // The product is taken in 64 bits so that large dimensions cannot overflow. A screen of 4096
    // by 2048 is exactly the limit and is still composed. Without a composed picture, Paint draws
    // the graphic itself.
    if (!animated_ || p->Empty() || MW <= 0 || MH <= 0 || Int64(MW) * MH > TComposedFrames::MaxPixels) {
        composed_.reset();
        return box;
    }
    TRect changed = box;
    if (!composed_ || composed_->Width() != MW || composed_->Height() != MH) {
        composed_ = std::make_unique<TComposedFrames>(MW, MH);
        changed = {0, 0, MW, MH};
    } else if (p->Frame() <= 1) {
        // The animation starts again from what lies behind the control.
        composed_->Restore({0, 0, MW, MH});
        changed = {0, 0, MW, MH};
    } else if (p->FrameDisposal() == 2) {
        // The disposal is the frame shown before's: its own box goes back to the background.
        composed_->Restore(shownBox_);
        UnionRect(changed, box, shownBox_);
    } else if (p->FrameDisposal() == 3) {
        // Or back to what it covered before it was drawn.
        const TRect back = composed_->PutBack();
        if (!IsRectEmpty(back)) UnionRect(changed, box, back);
    }
    // A frame to be restored to what was there before it keeps that first.
    const auto frames = ScanGifFrames(p->Data().data(), p->Data().size());
    // Frames are numbered from 1, and frame 0 counts as the first. The new frame's own disposal is
    // read from bits 2 to 4 of its packed byte: 0x0C >> 2 gives 3, restore to previous. The size
    // test covers a scan that finds fewer frames.
    const std::size_t k = std::size_t(std::max(p->Frame(), 1));
    composed_->Keep(k <= frames.size() && ((frames[k - 1].Packed >> 2) & 7) == 3 ? box : TRect{});
    // Must follow Keep, or the kept copy would already contain this frame.
    composed_->DrawOver(p, box);
    shownBox_ = box;
    return changed;
}

void TVekPicture::FrameChanged(TObject*) {
    TControlFreeGuard guard(this);
    // Composing comes before any repaint request, since Repaint may paint at once.
    const TRect changed = Compose();
    switch (picture_->FrameDisposal()) {
        case 0:
        case 1:
        case 3: Repaint(); break;
        case 2:
            // The control has no window of its own, so the parent must repaint what lies behind
            // the restored pixels. The rectangle therefore moves into the parent's coordinates:
            // {0, 0, 10, 10} in a control at 50, 20 becomes {50, 20, 60, 30}.
            if (Parent() && Parent()->HandleAllocated()) {
                TRect r = ControlRect(changed);
                OffsetRect(r, Left(), Top());
                Parent()->InvalidateRect(r);
            }
            break;
        default: break;
    }
    if (OnFrameChange) OnFrameChange(this);
}

void TVekPicture::PictureChanged(TObject*) {
    if (picture_->Empty()) return;
    if (autoSize_) SetBounds(Left(), Top(), picture_->Width(), picture_->Height());
    // Order matters: UpdateAnimated reads failed_, and Compose, reached through the frame change,
    // reads animated_.
    failed_ = false;
    UpdateAnimated();
    TControlFreeGuard guard(this);
    // Compose treats frames up to 1 as a fresh start, so a new GIF with the same screen size does
    // not keep the old one's pixels.
    picture_->SetFrame(0);
    if (!guard.Freed()) Invalidate();
}

void TVekPicture::PictureCleared(TObject*) {
    composed_.reset();
    // The graphic raises OnClear after loading a file too, when it need not be empty; the flag
    // makes Paint draw nothing during this repaint.
    clearing_ = true;
    Repaint();
    clearing_ = false;
}

TVekPicture::TPlacing TVekPicture::Placement(TRect& area) const {
    const int W = Width(), H = Height();
    const int MW = picture_->GetMaxWidth(), MH = picture_->GetMaxHeight();
    // Both callers make sure that width and height are positive before these divisions.
    const double rx = double(MW) / W, ry = double(MH) / H;
    int w = MW, h = MH;
    // Shrinks by the larger ratio and does not enlarge: a 400 by 100 picture in a 200 by 100
    // control has ratios 2 and 1 and becomes 200 by 50.
    if (rx > 1 || ry > 1) {
        if (rx > ry) {
            h = int(std::trunc(MH / rx));
            w = W;
        } else {
            w = int(std::trunc(MW / ry));
            h = H;
        }
    }
    const bool shrink = stretchMode_ == smShrink;
    // Unscaled at the origin (smNever) or scaled into the shrunk rectangle there (smShrink).
    auto place = [&](int neverX, int neverY, int shrinkX, int shrinkY) {
        area = shrink ? TRect{shrinkX, shrinkY, shrinkX + w, shrinkY + h} : TRect{neverX, neverY, neverX + MW, neverY + MH};
        return shrink ? plScaled : plUnscaled;
    };
    // A picture larger than the control gets offset 0, so it starts at the top left corner
    // whatever the position and is cut off at the far edges.
    const int right = std::max(0, W - MW), bottom = std::max(0, H - MH);
    const int rightS = std::max(0, W - w), bottomS = std::max(0, H - h);
    switch (position_) {
        case bpTopLeft: return place(0, 0, 0, 0);
        case bpTopRight: return place(right, 0, rightS, 0);
        case bpBottomLeft: return place(0, bottom, 0, bottomS);
        case bpBottomRight: return place(right, bottom, rightS, bottomS);
        case bpCenter: return place(right / 2, bottom / 2, rightS / 2, bottomS / 2);
        case bpTiled: area = {0, 0, MW, MH}; return plTiled;
        case bpStretched: area = {0, 0, W, H}; return plScaled;
        case bpStretchedWithAspect:
            // Unlike shrinking, this enlarges too, and it stays at the top left: 50 by 50 in a 200
            // by 100 control becomes 100 by 100.
            area = rx > ry ? TRect{0, 0, W, int(std::trunc(MH / rx))} : TRect{0, 0, int(std::trunc(MW / ry)), H};
            return plScaled;
    }
    return plTiled;
}

TRect TVekPicture::ControlRect(const TRect& part) const {
    const int MW = picture_->GetMaxWidth(), MH = picture_->GetMaxHeight();
    TRect area;
    // The size tests come first because Placement divides by them. When tiled, the part shows up
    // in every copy, so the whole control is the answer.
    if (Width() <= 0 || Height() <= 0 || MW <= 0 || MH <= 0 || Placement(area) == plTiled)
        return {0, 0, std::max(0, Width()), std::max(0, Height())};
    // Scaled outwards, so that the rectangle holds every pixel the part reaches.
    const auto at = [](int v, int size, int max, bool up) {
        // With a screen 100 wide shown 33 wide, a part from 10 to 20 gives 330 / 100 = 3 and (660
        // + 99) / 100 = 7, around the exact 3.3 to 6.6.
        const Int64 n = Int64(v) * size;
        return int(up ? (n + max - 1) / max : n / max);
    };
    return {area.Left + at(part.Left, area.Width(), MW, false), area.Top + at(part.Top, area.Height(), MH, false),
            area.Left + at(part.Right, area.Width(), MW, true), area.Top + at(part.Bottom, area.Height(), MH, true)};
}

void TVekPicture::Paint() {
    const int W = Width(), H = Height();
    // Also keeps zero sizes away from the divisions in Placement.
    if (clearing_ || picture_->Empty() || W <= 0 || H <= 0) return;
    TCanvas* c = Canvas();
    // An animation shows its composed frames; anything else the picture itself.
    TGraphic* g = composed_ ? static_cast<TGraphic*>(composed_.get()) : picture_.get();
    TRect area;
    switch (Placement(area)) {
        case plTiled: TileGraphic(c, g, area.Width(), area.Height(), W, H); break;
        case plUnscaled: c->Draw(area.Left, area.Top, g); break;
        case plScaled: c->StretchDraw(area, g); break;
    }
}
