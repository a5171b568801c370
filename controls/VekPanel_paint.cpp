// zv: own unit
// The panel's painting: background, border and bevels, picture, text, caption band and its
// buttons, status bar and size grip, into an off-screen bitmap when Buffered.
#include <algorithm>

#include "controls/PictureContainer.h"
#include "controls/VekPanel.h"
#include "platform/controls/ImgList.h"

// Supplies the panel's own colours and hover settings. Callers then set wrap or hitTest for the
// pass they need.
TCustomVekPanel::TextCall TCustomVekPanel::OwnCall(int hoverIndex) const {
    TextCall call;
    call.hoverIndex = hoverIndex;
    call.shadowOffset = shadowOffset_;
    call.hoverUnderline = hover_;
    call.url = urlColor_;
    call.hover = hoverColor_;
    call.hoverFont = hoverFontColor_;
    call.shadow = shadowColor_;
    return call;
}

// Wraps DrawPanelHTML, whose results go to references, so that callers may pass null for whatever
// they don't want. The anchor and its rectangle go in as well as out: they start from the caller's
// values.
bool TCustomVekPanel::RenderText(TCanvas* c, const AnsiString& text, const TRect& r,
                                 const TextCall& call, AnsiString* anchor, TRect* anchorRect,
                                 int* anchorIndex, int* mw, int* mh) {
    AnsiString a = anchor ? *anchor : AnsiString(), plain, focused;
    TRect ar = anchorRect ? *anchorRect : TRect{};
    int w = 0, h = 0, count = 0, index = -1;
    const bool hit = DrawPanelHTML(c, text, r, images_, call.px, call.py, -1, call.hoverIndex,
                                   call.shadowOffset, call.hitTest, call.measure, false, false,
                                   false, call.hoverUnderline, call.wrap, 1.0, call.url,
                                   call.hover, call.hoverFont, call.shadow, a, plain, focused, w,
                                   h, count, index, ar, pictureCache_.get(), pictureContainer_,
                                   lineSpacing_);
    if (anchor) *anchor = a;
    if (anchorRect) *anchorRect = ar;
    if (anchorIndex) *anchorIndex = index;
    if (mw) *mw = w;
    if (mh) *mh = h;
    return hit;
}

namespace {
// Needs at least one point, as the first is read unchecked. The pen goes back to width 1 for later
// drawing, but keeps the colour. LineTo leaves out the end pixel of the last segment.
void Line(TCanvas* c, TColor color, int width, std::initializer_list<TPoint> pts) {
    c->Pen()->SetColor(color);
    c->Pen()->SetWidth(width);
    auto it = pts.begin();
    c->MoveTo(it->X, it->Y);
    for (++it; it != pts.end(); ++it) c->LineTo(it->X, it->Y);
    c->Pen()->SetWidth(1);
}

// Frame3D shrinks r by the width drawn, so a second call with the same rectangle nests inside the
// first. Anything other than bvLowered is drawn raised.
void Bevel(TCanvas* c, TRect& r, TPanelBevel bevel, int width) {
    const TColor top = bevel == bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottom = bevel == bvLowered ? clBtnHighlight : clBtnShadow;
    Frame3D(c, r, top, bottom, width);
}

bool HasPicture(TBitmap* b) { return b && !b->Empty(); }

// The transparency settings are made on the caption's own bitmap and stay there after drawing.
void DrawGlyph(TCanvas* c, int x, int y, TBitmap* g) {
    g->SetTransparentMode(tmAuto);
    g->SetTransparent(true);
    c->Draw(x, y, g);
}
}  // namespace

void TCustomVekPanel::Paint() {
    TCanvas* target = Canvas();
    const TRect client = ClientRect();
    if (!buffered_) {
        PaintPanel(target);
        return;
    }
    // Only the part that can show: a panel far larger than its window costs no more.
    TRect visible = client, box;
    const int clip = GetClipBox(target, &box);
    // An empty intersection means nothing can be seen, so no bitmap is made. If the clip box can't
    // be had, visible remains the whole client. A 1000 by 800 client clipped to 300 by 200 needs
    // only a 300 by 200 bitmap.
    if (clip != RGN_ERROR && !IntersectRect(visible, client, box)) return;
    TBitmap buffer(visible.Width(), visible.Height(), pf24bit);
    // Lets PaintPanel go on using client coordinates: with visible.Left at 40, a point drawn at x
    // 40 lands in the bitmap's column 0.
    SetWindowOrgEx(buffer.Canvas(), visible.Left, visible.Top, nullptr);
    PaintPanel(buffer.Canvas());
    target->Draw(visible.Left, visible.Top, &buffer);
}

// Layers are painted from back to front, and the order matters: the text area is clipped, then the
// caption, status bar and grip go over it. R shrinks through border and bevels, then starts again
// from the client for the text.
void TCustomVekPanel::PaintPanel(TCanvas* c) {
    const TRect client = ClientRect();
    TRect R = client;
    const int s = borderShadow_ ? 3 : 0;
    const int bw = BevelWidth();
    // Background.
    if (colorTo_ == clNone) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->Pen()->SetColor(Color());
        c->FillRect(R);
    } else {
        DrawPanelGradient(c, Color(), colorTo_, gradientDirection_ == gdHorizontal, R, 64);
    }
    // Border and its shadow.
    if (borderColor_ != clNone && BorderWidth() != 0) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(borderColor_);
        // Leaves two pixels at the right and bottom for the shadow lines. In a client 200 wide,
        // the border's right side is drawn at 197 and the shadow at 198 and 199.
        if (borderShadow_) {
            R.Right -= 2;
            R.Bottom -= 2;
        }
        c->Rectangle(R);
        if (borderShadow_) {
            Line(c, MixPanelColors(borderColor_, clBtnFace, 50), 1,
                 {{R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}});
            Line(c, MixPanelColors(borderColor_, clBtnFace, 20), 1,
                 {{R.Right + 1, R.Top}, {R.Right + 1, R.Bottom + 1}, {R.Left, R.Bottom + 1}});
        }
        c->Brush()->SetStyle(bsSolid);
    }
    // Bevels.
    if (BevelOuter() != bvNone) {
        Bevel(c, R, BevelOuter(), bw);
        // Without a border, one more frame in the panel's own colour keeps a pixel of space
        // between the outer and inner bevels.
        if (borderColor_ == clNone) Frame3D(c, R, Color(), Color(), 1);
    }
    if (BevelInner() != bvNone) Bevel(c, R, BevelInner(), bw);
    // The text area.
    R = client;
    if (caption_->Visible()) {
        // The caption's height includes both bevel widths, as for the bar in PaintCaption: a
        // height of 20 with bevels of 1 takes 18 pixels here.
        if (caption_->Position() == cpTop) R.Top += caption_->Height() - 2 * bw;
        else R.Left += caption_->Height() - 2 * bw + 2;
    }
    if (borderShadow_) {
        R.Right -= 2;
        R.Bottom -= 3;
    }
    // The clip keeps picture and text out of the caption. It is undone by the RestoreDC below,
    // which has to come before the caption is painted.
    SaveDC(c);
    IntersectClipRect(c, R.Left, R.Top, R.Right, R.Bottom);
    TGraphic* pic = background_->Graphic();
    if (pic && !pic->Empty()) {
        const int pw = pic->Width(), ph = pic->Height();
        // The lower bounds hold a picture larger than the panel at the area's left or top edge, so
        // that its beginning shows.
        const int rightX = std::max(R.Left, R.Right - R.Left - pw - bw);
        const int bottomY = std::max(R.Top, Height() - ph - bw);
        switch (backgroundPosition_) {
        case bpTopLeft: c->Draw(R.Left, R.Top, pic); break;
        case bpTopRight: c->Draw(rightX, R.Top, pic); break;
        case bpBottomLeft: c->Draw(R.Left, bottomY, pic); break;
        case bpBottomRight: c->Draw(rightX, bottomY, pic); break;
        case bpTiled:
            // A picture without area would never advance.
            if (pw > 0 && ph > 0)
                for (int y = R.Top; y < Height(); y += ph)
                    for (int x = R.Left; x < Width(); x += pw) c->Draw(x, y, pic);
            break;
        case bpStretched: c->StretchDraw(R, pic); break;
        case bpCenter: c->Draw(rightX / 2, bottomY / 2, pic); break;
        }
    }
    InflateRect(R, -BorderWidth(), -BorderWidth());
    R.Left += indent_;
    R.Top += topIndent_;
    // The status bar lies along the bottom with a top caption and along the right side with a left
    // one, so the text gives up room there.
    if (statusBar_->Visible()) {
        if (caption_->Position() == cpTop) R.Bottom -= statusBar_->Height();
        else R.Right -= statusBar_->Height();
    }
    c->SetFont(Font());
    TextCall text = OwnCall(textHoverIndex_);
    text.wrap = !ellipsis_;
    if (textVAlign_ != tvaTop) {
        // Copied from the drawing call so that both passes wrap alike; a different wrap would give
        // a height that doesn't fit the text drawn.
        TextCall measure = text;
        measure.hitTest = true;
        int h = 0;
        RenderText(c, htmlText_, R, measure, nullptr, nullptr, nullptr, nullptr, &h);
        // Text taller than the area starts at its top.
        if (h < R.Height()) R.Top = textVAlign_ == tvaCenter ? R.Top + (R.Height() - h) / 2 : R.Bottom - h;
    }
    RenderText(c, htmlText_, R, text);
    RestoreDC(c, -1);

    if (caption_->Visible()) {
        TRect C = client;
        // With a shadow the caption stays inside the border and clear of the shadow lines: a
        // client 200 wide with a border width of 1 gives a right edge of 197.
        if (borderShadow_) {
            C.Left = C.Top = BorderWidth();
            C.Right = client.Right - BorderWidth() - 2;
        }
        if (BevelOuter() != bvNone || BevelInner() != bvNone) InflateRect(C, -bw, -bw);
        PaintCaption(c, C);
    }
    if (statusBar_->Visible()) PaintStatusBar(c);
    if (!collaps_ && canSize_) PaintSizeGrip(c);
    // Comes last so that the handler can draw over everything. It has to use the canvas it is
    // given, which is the off-screen one when buffered.
    if (OnPaint) OnPaint(this, c, client);
}

// C is a copy that serves as the space still free: the close button takes its share first, the
// min/max button is placed in what is left, and the text comes after both.
void TCustomVekPanel::PaintCaption(TCanvas* c, TRect C) {
    const TPanelCaption* cap = caption_.get();
    const int bw = BevelWidth();
    const bool top = cap->Position() == cpTop;
    const bool right = cap->ButtonPosition() == cbpRight;
    const int s = borderShadow_ ? 3 : 0;
    const TColor band = collaps_ ? cap->CloseColor() : cap->Color();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(band);
    c->Pen()->SetColor(band);
    const TRect bar = top ? Rect(C.Left, C.Top, C.Right, C.Top + cap->Height() - 2 * bw)
                          : Rect(C.Left, C.Top, C.Left + cap->Height() - 2 * bw, C.Bottom - s);
    // These two shade types are drawn here, plain or as a gradient; the others go to
    // DrawCaptionBkg.
    if (cap->ShadeType() == stNormal || cap->ShadeType() == stXPCaption) {
        if (cap->ColorTo() == clNone) c->Rectangle(bar);
        else DrawPanelGradient(c, cap->Color(), cap->ColorTo(), cap->GradientDirection() == gdHorizontal, bar, 64);
    } else {
        TRect full = bar;
        // Takes back the 3 pixels that bar leaves for the shadow below a left caption.
        if (!top) full.Bottom = C.Bottom;
        DrawCaptionBkg(c, full);
    }

    // Close button.
    if (cap->CloseButton()) {
        TBitmap* closeGlyph = collaps_ ? cap->CloseMinGlyph() : cap->CloseMaxGlyph();
        // Both glyphs must be present, the same condition as in ButtonSize. If one is missing, the
        // cross is drawn in both states.
        if (HasPicture(cap->CloseMinGlyph()) && HasPicture(cap->CloseMaxGlyph())) {
            const int w = closeGlyph->Width(), h = closeGlyph->Height();
            // Taking w off C moves the min/max button beside this one, as ShiftedClient does for
            // the mouse.
            if (top && right) { DrawGlyph(c, C.Right - w, C.Top + 2, closeGlyph); C.Right -= w; }
            else if (top) { DrawGlyph(c, C.Left, C.Top + 2, closeGlyph); C.Left += w; }
            else if (right) { DrawGlyph(c, C.Left + 2, C.Top, closeGlyph); C.Top += h; }
            else { DrawGlyph(c, C.Left + 2, C.Bottom - h, closeGlyph); C.Bottom -= h; }
        } else {
            const TColor pen = closeHover_ && cap->CloseButtonHoverColor() != clNone
                                   ? cap->CloseButtonHoverColor() : cap->CloseButtonColor();
            auto cross = [&](int x1, int y1) {
                Line(c, pen, 2, {{x1, y1}, {x1 + 6, y1 + 6}});
                Line(c, pen, 2, {{x1 + 6, y1}, {x1, y1 + 6}});
            };
            // The 12 taken off C equals ButtonSize's default. Change one without the other and the
            // drawn min/max button no longer matches the box that answers the mouse.
            if (top && right) { cross(C.Right - 10, C.Top + 4); C.Right -= 12; }
            else if (top) { cross(C.Left + 4, C.Top + 4); C.Left += 12; }
            else if (right) { cross(C.Left + 4, C.Top + 4); C.Top += 12; }
            else { cross(C.Left + 4, C.Bottom - 10); C.Bottom -= 12; }
        }
    }
    // Min/max button: the maximise form while collapsed.
    if (cap->MinMaxButton()) {
        TBitmap* g = collaps_ ? cap->MaxGlyph() : cap->MinGlyph();
        if (HasPicture(g)) {
            const int w = g->Width(), h = g->Height();
            if (top && right) DrawGlyph(c, C.Right - w, C.Top + 2, g);
            else if (top) DrawGlyph(c, C.Left, C.Top + 2, g);
            else if (right) DrawGlyph(c, C.Left + 2, C.Top, g);
            else DrawGlyph(c, C.Left + 2, C.Bottom - h, g);
        } else {
            const TColor colour = minMaxHover_ && cap->MinMaxButtonHoverColor() != clNone
                                      ? cap->MinMaxButtonHoverColor() : cap->MinMaxButtonColor();
            // Base and apex rows (columns for a left caption) swap between the two forms.
            const int base = collaps_ ? 5 : 8, apex = collaps_ ? 8 : 5;
            std::vector<TPoint> tri;
            // With C.Top at 0, a collapsed panel has its base at row 5 and apex at row 8, pointing
            // down; an open one has them swapped and points up. For a left caption the same
            // numbers are columns, so the triangle points right or left.
            if (top && right) tri = {{C.Right - 10, C.Top + base}, {C.Right - 4, C.Top + base}, {C.Right - 7, C.Top + apex}};
            else if (top) tri = {{C.Left + 4, C.Top + base}, {C.Left + 10, C.Top + base}, {C.Left + 7, C.Top + apex}};
            else if (right) tri = {{C.Left + base, C.Top + 10}, {C.Left + base, C.Top + 4}, {C.Left + apex, C.Top + 7}};
            else tri = {{C.Left + base, C.Bottom - 4}, {C.Left + base, C.Bottom - 10}, {C.Left + apex, C.Bottom - 7}};
            c->Pen()->SetWidth(1);
            c->Pen()->SetColor(colour);
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(colour);
            c->Polygon(tri);
        }
    }
    // Caption text, clear of the buttons.
    const int buttons = (cap->CloseButton() ? 20 : 0) + (cap->MinMaxButton() ? 20 : 0);
    if (top) {
        // C has already lost the close button's width, so with both buttons drawn without glyphs
        // the text stops 52 pixels short of the bar's edge: 12 plus twice 20.
        if (right) C.Right -= buttons;
        else C.Left += buttons;
        C.Bottom = C.Top + cap->Height();
        C.Left += cap->Indent();
        C.Top += cap->TopIndent();
        c->SetFont(cap->Font());
        // Lets the band's colour or gradient show behind the letters.
        c->Brush()->SetStyle(bsClear);
        TextCall call = OwnCall(captionHoverIndex_);
        call.wrap = false;
        RenderText(c, cap->Text(), C, call);
    } else {
        if (right) C.Top += buttons;
        else C.Bottom -= buttons;
        C.Right = C.Left + cap->Height();
        // The rotated text runs upwards from the bottom, so the indent along the text comes off
        // Bottom, while TopIndent moves it across the band.
        C.Bottom -= cap->Indent();
        C.Left += cap->TopIndent();
        c->Brush()->SetStyle(bsClear);
        // The turn is made on a copy, which leaves the caption's own font upright.
        TFont rotated;
        rotated.Assign(cap->Font());
        // Orientation is in tenths of a degree: -270 degrees, the same as a quarter turn
        // anticlockwise.
        rotated.SetOrientation(-2700);
        c->SetFont(&rotated);
        // DrawText knows nothing of markup, so the text is first reduced to its plain form.
        DrawText(c, PanelPlainText(cap->Text()), -1, &C, DT_SINGLELINE | DT_BOTTOM);
    }
    c->Brush()->SetStyle(bsSolid);
}

void TCustomVekPanel::PaintStatusBar(TCanvas* c) {
    const TPanelStatusBar* sb = statusBar_.get();
    const int H = Height(), W = Width(), h = sb->Height();
    const bool top = caption_->Position() == cpTop;
    // Keeps one pixel clear at the panel's edges. A 200 by 100 panel with a bar height of 18 gives
    // (1, 81, 199, 99) under a top caption and (181, 1, 199, 99) beside a left one.
    TRect S = top ? Rect(1, H - h - 1, W - 1, H - 1) : Rect(W - h - 1, 1, W - 1, H - 1);
    // Color decides whether there is a background: if it is clNone nothing is filled, even when
    // ColorTo is set.
    if (sb->Color() != clNone && sb->ColorTo() != clNone) {
        DrawPanelGradient(c, sb->Color(), sb->ColorTo(), sb->GradientDirection() == gdHorizontal, S, 40);
    } else if (sb->Color() != clNone) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(sb->Color());
        c->Pen()->SetColor(sb->Color());
        c->Rectangle(S);
    }
    if (sb->ImageIndex() >= 0 && images_) {
        if (top) {
            images_->Draw(c, S.Left + 1, S.Top + 2, sb->ImageIndex());
            // S shrinks by the image so that the text begins after it.
            S.Left += images_->Width() + 2;
        } else {
            const int ih = images_->Height();
            // The image moves up from 1 to 12 pixels off the bottom when the size grip is drawn,
            // which needs an open panel that can be sized. The text below does the same with 2 and
            // 16.
            images_->Draw(c, S.Left + 2, collaps_ || !canSize_ ? S.Bottom - ih - 1 : S.Bottom - ih - 12,
                          sb->ImageIndex());
            S.Bottom -= ih + 2;
        }
    }
    c->Brush()->SetStyle(bsClear);
    if (top) {
        c->SetFont(sb->Font());
        TRect t = S;
        t.Left += 2;
        TextCall call = OwnCall(captionHoverIndex_);
        call.wrap = false;
        RenderText(c, sb->Text(), t, call);
    } else {
        TFont rotated;
        rotated.Assign(sb->Font());
        rotated.SetOrientation(-2700);
        c->SetFont(&rotated);
        TextOut(c, S.Left + 2, collaps_ || !canSize_ ? S.Bottom - 2 : S.Bottom - 16,
                PanelPlainText(sb->Text()));
    }
    // The brush is still clear, so the frame doesn't cover the text. S may have been shortened by
    // the image, hence 0 and H in place of its left or bottom edge.
    if (sb->BorderStyle() != bsNone) {
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(sb->BorderColor());
        c->Rectangle(top ? Rect(0, S.Top, S.Right + 1, S.Bottom + 1) : Rect(S.Left, S.Top, S.Right + 1, H));
    }
    // Grey on the top and left with white on the bottom and right makes the bar look sunken.
    if (sb->BevelInner()) {
        const TColor grey = TColor(0x808080), white = TColor(0xFFFFFF);
        if (top) {
            Line(c, grey, 1, {{0, S.Bottom - 1}, {0, S.Top}, {S.Right, S.Top}});
            Line(c, white, 1, {{0, S.Bottom - 1}, {S.Right - 1, S.Bottom - 1}, {S.Right - 1, S.Top}});
        } else {
            Line(c, grey, 1, {{S.Left, H}, {S.Left, S.Top}, {S.Right - 1, S.Top}});
            Line(c, white, 1, {{S.Left, H}, {S.Right - 1, H}, {S.Right - 1, S.Top}});
        }
    }
    c->Brush()->SetStyle(bsSolid);
}

// Draws three diagonal ridges in the bottom right corner, moved inwards past the bevels and the
// shadow.
void TCustomVekPanel::PaintSizeGrip(TCanvas* c) {
    TRect G = ClientRect();
    if (BevelOuter() != bvNone || BevelInner() != bvNone) InflateRect(G, -2 * BevelWidth(), -2 * BevelWidth());
    if (borderShadow_) {
        G.Right -= 4;
        G.Bottom -= 4;
    }
    const TColor grey = TColor(0x808080), white = TColor(0xFFFFFF);
    for (auto [a, b] : {std::pair{11, 11}, {6, 7}, {3, 3}})
        Line(c, grey, 2, {{G.Right, G.Bottom - a}, {G.Right - b, G.Bottom}});
    // White goes on after grey so that it stays visible as each ridge's light edge. With G's
    // corner at (196, 96), the longest line runs from (196, 84) to (184, 96).
    for (int a : {12, 8, 4}) Line(c, white, 1, {{G.Right, G.Bottom - a}, {G.Right - a, G.Bottom}});
}
