// The form decorator's painting: the frame with caption and buttons through the buffer that
// Performance picks, the shadow bands and blending over the screen copy, the client
// background, and painting into any canvas on request.
#include <algorithm>

#include "platform/controls/WindowFrame.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoControl.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

namespace {
constexpr TKColor kShadowColour = 0x003F3F3F;
constexpr int kCoreAlpha = 128;
// Puts alpha in the top byte over the one shadow grey: 128 gives 0x803F3F3F.
TKColor ShadowAt(int alpha) { return (TKColor(alpha) << 24) | kShadowColour; }

// One soft-edged shadow block: filled at 8, 58, 108 and the core alpha, one pixel further in
// each time; the corner pixel the next fill leaves out keeps a step lighter.
void SoftBlock(TZoBitmap* b, TRect r, int cornerDx, int cornerDy) {
    static const int fills[4] = {8, 58, 108, kCoreAlpha};
    // Each entry belongs to the fill of the same index. The fourth fill has none, since the loop
    // returns before it. A 10 x 10 block soft at right and bottom gets alpha 8, pixel (9, 9) left
    // at 8, then 9 x 9 at 58 with (8, 8) at 8, 8 x 8 at 108 with (7, 7) at 58, and 7 x 7 at 128.
    static const int corners[3] = {8, 8, 58};
    for (int i = 0; i < 4; ++i) {
        // Each pass takes a pixel off both sides, so a block 3 pixels wide runs out after the fill
        // at 108 and never reaches the core alpha.
        if (r.Width() <= 0 || r.Height() <= 0) return;
        b->FillRect(r, ShadowAt(fills[i]));
        if (i == 3) return;
        // Right and Bottom are exclusive, hence the - 1 to reach the last column or row.
        const int cx = cornerDx > 0 ? r.Right - 1 : r.Left;
        const int cy = cornerDy > 0 ? r.Bottom - 1 : r.Top;
        b->FillRect({cx, cy, cx + 1, cy + 1}, ShadowAt(corners[i]));
        // The soft edges are the ones away from the form.
        if (cornerDx > 0) --r.Right; else ++r.Left;
        if (cornerDy > 0) --r.Bottom; else ++r.Top;
    }
}
}  // namespace

void TZoCustomForm::BlendUnder(TZoBitmap* Target, const TRect& R, int DX, int DY) {
    // R in Target's coordinates; the screen copy holds the window's rectangle, so the part
    // behind R is R moved by (DX, DY).
    if (!screenCopy_ || screenCopy_->Empty() || R.Width() <= 0 || R.Height() <= 0) return;
    // Painting in window coordinates passes (0, 0); a buffer that starts at the client's corner
    // passes that corner. With the client at (4, 23), R {0, 0, 100, 50} is laid over {4, 23, 104,
    // 73} of the copy.
    Target->MergeDraw(screenCopy_.get(), R.Left, R.Top, {R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY});
}

// Works from its arguments alone, in window coordinates. The bands start at the client's right and
// bottom edges, not at Width, so the frame has to be painted afterwards to cover its own border.
// Each block is filled first and then merged with Under; the corner comes last because the two
// earlier bands reach into it.
void PaintShadowBands(TZoBitmap* Target, const TRect& c, int Width, int FullWidth, int FullHeight, int Size,
                      TZoBitmap* Under) {
    const int s = Size, fw = FullWidth, fh = FullHeight;
    auto under = [&](const TRect& r) {
        // Without a screen copy the bands simply keep the alpha they were filled with.
        if (Under && !Under->Empty() && r.Width() > 0 && r.Height() > 0) Target->MergeDraw(Under, r.Left, r.Top, r);
    };
    // The right band: soft at its right and top.
    Target->FillRect({c.Right, 0, fw, s}, ckTransparent);
    SoftBlock(Target, {c.Right, s, fw, c.Bottom}, 1, -1);
    under({c.Right, 0, fw, fh});
    // The bottom band: soft at its bottom and left.
    Target->FillRect({0, c.Bottom, s, fh}, ckTransparent);
    SoftBlock(Target, {s, c.Bottom, Width, fh}, -1, 1);
    under({0, c.Bottom, c.Right, fh});
    // The corner: soft at its right and bottom.
    SoftBlock(Target, {c.Right, c.Bottom, fw, fh}, 1, 1);
    under({c.Right, c.Bottom, fw, fh});
}

void TZoCustomForm::PaintShadow(TZoBitmap* Target) {
    if (!ShadowShown() || !Target) return;
    PaintShadowBands(Target, GetClientBounds(), width_, fullWidth_, fullHeight_, shadow_->Size(), screenCopy_.get());
}

// Paints everything around the client: shadow, frame and blending go into a bitmap chosen by
// performance_, and four bands of it are then copied to the window, leaving the client alone. With
// no bitmap the frame is drawn straight on the window.
void TZoCustomForm::UpdateNonClientArea(unsigned) {
    TCustomForm* form = GetForm();
    if (!form || !form->HandleAllocated() || !form->OwnFrame()) return;
    if (MDIChild() && windowState_ == kwsMaximized) return;
    const TRect c = GetClientBounds();
    // A client that fills the window and casts no shadow leaves no frame to paint.
    if (c == TRect{0, 0, width_, height_} && !ShadowShown()) return;
    // NCMouseDown turns drawingEnabled_ off for an outline drag and NCMouseUp turns it on again;
    // in between the frame stays as it is.
    if (fullWidth_ <= 0 || fullHeight_ <= 0 || !drawingEnabled_) return;
    // Shadow and blending need a bitmap whose alpha can be written and merged, so even
    // ksfpNoBuffer gets a temporary one when either is on.
    const bool effects = ShadowShown() || blending_->Enabled();
    // Owns the bitmap that target may point to, so it has to live until the final copy.
    std::unique_ptr<TZoBitmap> temp;
    TZoBitmap* target = nullptr;
    auto tempBitmap = [&] {
        temp = std::make_unique<TZoBitmap>();
        temp->SetSize(fullWidth_, fullHeight_);
        return temp.get();
    };
    if (animating_) {
        target = animationBitmap_.get();
    } else {
        switch (performance_) {
        case ksfpSharedBuffer:
            if (!SharedBuffer || SharedBuffer->Empty()) InitSharedBuffer();
            // The buffer may be larger than the window, as only its top left part is used. If
            // either side is too small, a temporary bitmap takes its place.
            target = SharedBuffer->Width() >= fullWidth_ && SharedBuffer->Height() >= fullHeight_ ? SharedBuffer : tempBitmap();
            break;
        case ksfpPersistentBuffer:
            if (!persistentBuffer_) {
                persistentBuffer_ = std::make_unique<TZoBitmap>();
                persistentBuffer_->SetSize(fullWidth_, fullHeight_);
            }
            target = persistentBuffer_.get();
            break;
        case ksfpDoubleBuffer: target = tempBitmap(); break;
        case ksfpNoBuffer: target = effects ? tempBitmap() : nullptr; break;
        }
    }
    HDC windowDC = target ? nullptr : GetWindowDC(form->Handle());
    auto release = ScopeExit([&] {
        if (windowDC) ReleaseDC(form->Handle(), windowDC);
    });
    TCanvas* canvas = target ? target->Canvas() : windowDC;
    if (!canvas) return;
    {
        // The clip set below must end with this block: WMEraseBkgnd paints the client from (0, 0)
        // in the same shared or persistent buffer, and a leftover exclusion would cut a hole in
        // it.
        const int saved = SaveDC(canvas);
        auto restore = ScopeExit([&] { RestoreDC(canvas, saved); });
        // Before the frame, which then covers the part of the bands that lies between the client
        // and width_.
        if (target) PaintShadow(target);
        ExcludeClipRect(canvas, c.Left, c.Top, c.Right, c.Bottom);
        PaintNonClientArea(canvas);
        if (blending_->Enabled() && target) {
            // These end at width_ and height_, short of the shadow, which PaintShadow has already
            // merged with the screen copy.
            const TRect bands[4] = {{0, 0, width_, c.Top}, {0, c.Bottom, width_, height_},
                                    {0, c.Top, c.Left, height_}, {c.Right, c.Top, width_, height_}};
            target->AlphaBlend = true;
            auto unmark = ScopeExit([&] { target->AlphaBlend = false; });
            for (const TRect& b : bands) {
                // The alpha has to be in the band before the merge that uses it.
                target->SetAlpha(Byte(blending_->Value()), b);
                BlendUnder(target, b, 0, 0);
            }
        }
    }
    // An animation keeps the result in its bitmap, and without a target the window has been
    // painted already.
    if (animating_ || !target) return;
    HDC dc = GetWindowDC(form->Handle());
    if (!dc) return;
    auto releaseWindow = ScopeExit([&] { ReleaseDC(form->Handle(), dc); });
    // Together these cover the window less the client, without overlap. For a client {4, 23, 104,
    // 73} in a window of 112 x 81 they are {0, 0, 112, 23}, {4, 73, 104, 81}, {0, 23, 4, 81} and
    // {104, 23, 112, 81}.
    const TRect bands[4] = {{0, 0, fullWidth_, c.Top}, {c.Left, c.Bottom, c.Right, fullHeight_},
                            {0, c.Top, c.Left, fullHeight_}, {c.Right, c.Top, fullWidth_, fullHeight_}};
    for (const TRect& b : bands)
        if (b.Width() > 0 && b.Height() > 0) target->Draw(dc, b.Left, b.Top, b, false);
}

// Draws in window coordinates, so a caller with another origin moves the viewport first, as
// CMPaintToBitmap does. The shadow is not drawn here: width_ and height_ leave its band out.
void TZoCustomForm::PaintNonClientArea(TCanvas* Canvas) {
    if (borderStyle_ == kbsNone && !ShadowShown()) return;
    const TRect c = GetClientBounds();
    TRect r{0, 0, width_, height_};
    DrawEdge(Canvas, r, EDGE_RAISED, BF_RECT);
    // The raised edge is two pixels thick; the fills below stay inside it.
    InflateRect(r, -2, -2);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clBtnFace);
    Canvas->FillRect({r.Left, c.Top, c.Left, r.Bottom});
    Canvas->FillRect({c.Right, c.Top, r.Right, r.Bottom});
    Canvas->FillRect({r.Left, c.Bottom, r.Right, r.Bottom});
    const TRect band{r.Left, r.Top, r.Right, c.Top};
    if (band.Width() <= 0 || band.Height() <= 0) return;
    if (performance_ != ksfpNoBuffer) {
        Canvas->FillRect(band);
        DrawCaption(Canvas);
        return;
    }
    // Composed apart and copied in one go, so that the caption does not flicker.
    TZoBitmap caption;
    // Starts at the window's corner, not at the band's, so that DrawCaption can use the same
    // coordinates on either canvas.
    caption.SetSize(width_, c.Top);
    TCanvas* cc = caption.Canvas();
    cc->Brush()->SetStyle(bsSolid);
    cc->Brush()->SetColor(clBtnFace);
    cc->FillRect(band);
    DrawCaption(cc);
    caption.Draw(Canvas, band.Left, band.Top, band, false);
}

void TZoCustomForm::DrawCaption(TCanvas* Canvas) {
    const TRect c = GetClientBounds();
    const TRect band{c.Left, FrameWidth, c.Right, c.Top};
    const bool tool = borderStyle_ == kbsToolWindow;
    if (TFont* f = tool ? SmCaptionFont : CaptionFont) Canvas->Font()->Assign(f);
    // Starts at 1, so one slot more than the buttons present is kept free. Close, maximize and
    // minimize give 4; with 18-pixel buttons, width_ 300 and c.Left 4, the text has 300 - 4 - 72 =
    // 224 pixels.
    int n = 1;
    for (TZoBorderIcon i : {kbiClose, kbiMaximize, kbiMinimize, kbiHelp, kbiRollup, kbiTray})
        if (borderIcons_.Contains(i)) ++n;
    const int room = tool ? width_ - c.Left - 2 * SmCaptionHeight : width_ - c.Left - n * CaptionButtonHeight;
    const WideString text = FormatStr(Canvas, caption_, room);
    TRect tr = band;
    // The icon takes a square as wide as the band is high. Only the text moves; the gradient still
    // fills the whole band.
    if (borderIcons_.Contains(kbiSystemMenu) && !tool) tr.Left += band.Height();
    InflateRect(tr, -2, 0);
    FillGradientRect(Canvas, band, active_ ? clActiveCaption : clInactiveCaption,
                     active_ ? clGradientActiveCaption : clGradientInactiveCaption, false);
    // A clear brush lets the gradient show behind the letters.
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(active_ ? clCaptionText : clInactiveCaptionText);
    DrawTextW(Canvas, text, -1, &tr, DT_SINGLELINE | DT_VCENTER);
    Canvas->Brush()->SetStyle(bsSolid);
    const bool held = mouseButtons_.Contains(ssLeft);
    auto button = [&](TZoBorderIcon icon, int code) {
        if (!borderIcons_.Contains(icon)) return;
        TRect r = GetCaptionButtonRect(icon);
        // A button looks pressed only while the left button is held and the pointer is on the
        // button where the press began. Sliding off raises it again, in step with NCMouseUp, which
        // acts only when both codes agree.
        const bool pressed = code && held && downCode_ == code && hoverCode_ == code;
        const bool hot = code && hoverCode_ == code && !dragging2_;
        DrawCaptionButton(Canvas, r, icon, pressed, hot);
    };
    button(kbiClose, 11);
    if (tool) return;
    // Code 0 means no pressed or hot look. The test of code comes first in both conditions because
    // hoverCode_ is also 0 when the pointer has left the frame.
    button(kbiSystemMenu, 0);
    button(kbiMinimize, 13);
    button(kbiMaximize, 14);
    button(kbiRollup, 15);
    button(kbiTray, 16);
    button(kbiHelp, 12);
}

void TZoCustomForm::DrawCaptionButton(TCanvas* Canvas, TRect& Rect, TZoBorderIcon Icon, bool Pressed, bool) {
    if (!GetForm() || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    if (MDIChild() && windowState_ == kwsMaximized) return;
    const unsigned pushed = Pressed ? DFCS_PUSHED : 0;
    switch (Icon) {
    case kbiClose: DrawFrameControl(Canvas, Rect, DFC_CAPTION, DFCS_CAPTIONCLOSE | pushed); return;
    case kbiSystemMenu: DrawIcon(Canvas, Rect, GetIcon()); return;
    case kbiMinimize:
        DrawFrameControl(Canvas, Rect, DFC_CAPTION,
                         (windowState_ == kwsMinimized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN) | pushed);
        return;
    case kbiMaximize:
        DrawFrameControl(Canvas, Rect, DFC_CAPTION,
                         (windowState_ == kwsMaximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) | pushed);
        return;
    case kbiHelp: DrawFrameControl(Canvas, Rect, DFC_CAPTION, DFCS_CAPTIONHELP | pushed); return;
    case kbiRollup:
    case kbiTray: {
        // These two have no caption glyph of the system's, so a plain push button is drawn and the
        // glyph painted on it.
        DrawFrameControl(Canvas, Rect, DFC_BUTTON, DFCS_BUTTONPUSH | pushed);
        TRect r = Rect;
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(clBlack);
        Canvas->Pen()->SetColor(clBlack);
        if (Icon == kbiRollup) {
            InflateRect(r, -4, -5);
            // The glyph sits one pixel up and left until pressed, so a press seems to push it in.
            // In a 16 x 14 button at (0, 0) it spans {3, 4, 11, 8}, and {4, 5, 12, 9} when
            // pressed.
            if (!Pressed) OffsetRect(r, -1, -1);
            const int mid = (r.Left + r.Right) / 2;
            // The triangle points down when the form is rolled up and up otherwise.
            if (windowState_ == kwsRollup) {
                Canvas->Polygon({{r.Left, r.Top}, {r.Right, r.Top}, {mid, r.Bottom}});
            } else {
                Canvas->Polygon({{r.Left, r.Bottom}, {r.Right, r.Bottom}, {mid, r.Top}});
            }
        } else {
            InflateRect(r, -5, -5);
            OffsetRect(r, 0, 2);
            if (Pressed) OffsetRect(r, 1, 1);
            Canvas->Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        }
        return;
    }
    }
}

void TZoCustomForm::PaintClientArea() {
    TCustomForm* form = GetForm();
    if (!form || !clientCanvas_) return;
    clientCanvas_->Brush()->SetStyle(bsSolid);
    clientCanvas_->Brush()->SetColor(form->Color());
    clientCanvas_->FillRect(GetClientRect());
}

void TZoCustomForm::PaintClient(TCanvas* Canvas) {
    // Kept so that a nested call, such as painting into another canvas from OnPaint, gives the
    // outer one its canvas back.
    TCanvas* previous = clientCanvas_;
    clientCanvas_ = Canvas;
    auto back = ScopeExit([&] { clientCanvas_ = previous; });
    if (OnPaint && !Loading()) OnPaint(this);
    else PaintClientArea();
}

// Paints the client background and reports it as erased in every case, even when it returns early.
// WParam carries the device context, LParam an optional TEraseBackgroundInfo that can narrow the
// area copied.
void TZoCustomForm::WMEraseBkgnd(TMessage& m) {
    m.Result = 1;
    MessageHandled();
    TCustomForm* form = GetForm();
    if (!form || (MDIParent() && m.LParam) || !drawingEnabled_) return;
    auto* info = reinterpret_cast<TEraseBackgroundInfo*>(m.LParam);
    // Without info the whole client is copied below.
    if (info && info->Action == keaPaintBackground) info = nullptr;
    auto* dc = reinterpret_cast<HDC>(m.WParam);
    const TRect c = GetClientBounds();
    if (animating_ && animationBitmap_) {
        TCanvas* a = animationBitmap_->Canvas();
        const int saved = SaveDC(a);
        auto restore = ScopeExit([&] { RestoreDC(a, saved); });
        // The clip is given in window coordinates and so must come before the viewport moves;
        // afterwards the client's offset would count twice.
        IntersectClipRect(a, c.Left, c.Top, c.Right, c.Bottom);
        OffsetViewportOrgEx(a, c.Left, c.Top, nullptr);
        PaintClient(a);
        if (blending_->Enabled()) {
            animationBitmap_->SetAlpha(Byte(blending_->Value()), c);
            BlendUnder(animationBitmap_.get(), c, 0, 0);
        }
        return;
    }
    if (!dc) {
        // Outside painting the client has no picture of its own here: paint it soon.
        form->Invalidate();
        return;
    }
    const int w = c.Width(), h = c.Height();
    std::unique_ptr<TZoBitmap> temp;
    TZoBitmap* buffer = nullptr;
    switch (performance_) {
    case ksfpNoBuffer:
        if (blending_->Enabled()) {
            temp = std::make_unique<TZoBitmap>();
            // A client without area still gets a bitmap of 1 x 1.
            temp->SetSize(std::max(1, w), std::max(1, h));
            buffer = temp.get();
        }
        break;
    case ksfpSharedBuffer:
        if (!SharedBuffer || SharedBuffer->Empty()) InitSharedBuffer();
        if (SharedBuffer->Width() >= w && SharedBuffer->Height() >= h) {
            buffer = SharedBuffer;
            break;
        }
        [[fallthrough]];
    case ksfpDoubleBuffer:
        temp = std::make_unique<TZoBitmap>();
        temp->SetSize(std::max(1, w), std::max(1, h));
        buffer = temp.get();
        break;
    case ksfpPersistentBuffer:
        if (!persistentBuffer_) persistentBuffer_ = std::make_unique<TZoBitmap>();
        // Grows each side on its own and never shrinks: 300 x 200 asked to hold 250 x 220 becomes
        // 300 x 220.
        if (persistentBuffer_->Width() < w || persistentBuffer_->Height() < h)
            persistentBuffer_->SetSize(std::max({1, w, persistentBuffer_->Width()}), std::max({1, h, persistentBuffer_->Height()}));
        buffer = persistentBuffer_.get();
        break;
    }
    // Only ksfpNoBuffer without blending gets here with no buffer.
    if (!buffer) {
        PaintClient(dc);
        return;
    }
    PaintClient(buffer->Canvas());
    TRect area{0, 0, w, h};
    // The whole client has been painted into the buffer, but only the invalidated part, cut to the
    // client, is blended and copied.
    if (info && info->Action == keaInvalidateRect) IntersectRect(area, info->Rect, TRect{0, 0, w, h});
    if (blending_->Enabled()) {
        buffer->SetAlpha(Byte(blending_->Value()), area);
        // The buffer starts at the client's corner and the screen copy at the window's, hence the
        // shift.
        BlendUnder(buffer, area, c.Left, c.Top);
    }
    buffer->Draw(dc, area.Left, area.Top, area, false);
}

// Paints frame and client into the device context in LParam, at the position packed in WParam, and
// answers 1, or 0 without a context. Shadow and blending are left out.
void TZoCustomForm::CMPaintToBitmap(TMessage& m) {
    MessageHandled();
    auto* dc = reinterpret_cast<HDC>(m.LParam);
    if (!dc) {
        m.Result = 0;
        return;
    }
    // Read as signed 16-bit values, so that 0xFFF6 means -10 and the picture may start left of or
    // above the origin.
    const int x = Smallint(LoWord(m.WParam)), y = Smallint(HiWord(m.WParam));
    const bool wasActive = active_;
    // The caption is shown in its active colours whatever the form's state, which is put back on
    // leaving.
    active_ = true;
    auto back = ScopeExit([&] { active_ = wasActive; });
    const TRect c = GetClientBounds();
    {
        const int saved = SaveDC(dc);
        auto restore = ScopeExit([&] { RestoreDC(dc, saved); });
        OffsetViewportOrgEx(dc, x, y, nullptr);
        PaintNonClientArea(dc);
    }
    {
        const int saved = SaveDC(dc);
        auto restore = ScopeExit([&] { RestoreDC(dc, saved); });
        // Viewport offsets add up, so this counts on the first block having restored the context.
        // The clip that follows is then in client coordinates.
        OffsetViewportOrgEx(dc, x + c.Left, y + c.Top, nullptr);
        IntersectClipRect(dc, 0, 0, c.Width(), c.Height());
        PaintClient(dc);
    }
    m.Result = 1;
}

void TZoCustomForm::InvalidateNow() {
    TCustomForm* form = GetForm();
    if (!form) return;
    form->Invalidate();
    // Invalidate only marks the form for painting; Update has it painted before this returns.
    form->Update();
}
