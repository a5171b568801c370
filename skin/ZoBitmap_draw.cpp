// zv: own unit
// TZoBitmap: shapes, gradients and text.
#include <algorithm>

#include "platform/rtl/ScopeExit.h"
#include "skin/ZoBitmap.h"
#include "skin/ZoUtils.h"

namespace {

// Selects a solid pen of the colour and a hollow or solid brush for one platform call and
// puts the previous ones back afterwards, also when the call fails.
class TShapeScope {
public:
    // The canvas's pen and brush are copied before anything is changed, and the destructor assigns
    // the copies back. The canvas must therefore outlive the scope.
    TShapeScope(TCanvas* c, TKColor colour, bool filled) : c_(c) {
        pen_.Assign(c->Pen());
        brush_.Assign(c->Brush());
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetWidth(1);
        c->Pen()->SetColor(KColorToColor(colour));
        c->Brush()->SetBitmap(nullptr);
        if (filled) {
            c->Brush()->SetStyle(bsSolid);
            c->Brush()->SetColor(KColorToColor(colour));
        } else {
            c->Brush()->SetStyle(bsClear);
        }
    }
    ~TShapeScope() {
        c_->Pen()->Assign(&pen_);
        c_->Brush()->Assign(&brush_);
    }

private:
    TCanvas* c_;
    TPen pen_;
    TBrush brush_;
};

// The bitmap's font selected into its canvas for one call.
class TFontScope {
public:
    TFontScope(TCanvas* c, TFont* f) : c_(c) {
        saved_.Assign(c->Font());
        c->Font()->Assign(f);
    }
    ~TFontScope() { c_->Font()->Assign(&saved_); }

private:
    TCanvas* c_;
    TFont saved_;
};

// A rectangle wholly outside comes back inverted, not empty: {200, 0, 250, 10} on a width of 100
// gives left 200 and right 100. Callers either test it with Positive or run loops that then do
// nothing.
TRect Clip(const TRect& r, int w, int h) {
    return {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, w), std::min(r.Bottom, h)};
}

// After Clip against a width and height of 0 this is false, which keeps the pixel routines away
// from the null pixel pointer of an empty bitmap.
bool Positive(const TRect& r) { return r.Right > r.Left && r.Bottom > r.Top; }

int Channel(TKColor c, int shift) { return int((c >> shift) & 0xFF); }

}  // namespace

void TZoBitmap::MoveTo(int x, int y) {
    PenPos = {x, y};
    if (TCanvas* c = Canvas()) c->MoveTo(x, y);
}

// The line starts from PenPos, not from wherever the canvas pen happens to be, because PenPos is
// public and may have been set directly. It is moved to the end point even when there is nothing
// to draw on, so chained calls stay consistent.
void TZoBitmap::LineTo(int x, int y, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, false);
        c->MoveTo(PenPos.X, PenPos.Y);
        c->LineTo(x, y);
    }
    PenPos = {x, y};
}

void TZoBitmap::DrawLine(const TRect& r, TKColor colour) {
    MoveTo(r.Left, r.Top);
    LineTo(r.Right, r.Bottom, colour);
}

// The bottom row and the right column belong to c2, including the top right and bottom left
// corners. For {0, 0, 4, 3}, c1 covers x 0 to 2 of row 0 and y 0 to 1 of column 0; c2 covers all
// of row 2 and y 0 to 1 of column 3. A single pixel gets c2 alone. The frame follows the clipped
// rectangle, so a side lying outside is drawn along the bitmap's border.
void TZoBitmap::DrawEdge(const TRect& r, TKColor c1, TKColor c2) {
    const TRect c = Clip(r, Width(), Height());
    if (!Positive(c)) return;
    auto blend = [&](int x, int y, TKColor colour) {
        TKColor* p = GetPixelPtr(x, y);
        *p = BlendPixel(colour, *p);
    };
    for (int x = c.Left; x <= c.Right - 2; ++x) blend(x, c.Top, c1);
    for (int y = c.Top; y <= c.Bottom - 2; ++y) blend(c.Left, y, c1);
    for (int x = c.Left; x <= c.Right - 1; ++x) blend(x, c.Bottom - 1, c2);
    for (int y = c.Top; y <= c.Bottom - 2; ++y) blend(c.Right - 1, y, c2);
}

// Draws one ring per pass, the contrast falling from ring to ring: width 3 uses steps 51, 34 and
// 17, while width 1 uses a fixed 35. Lowered swaps the light and dark sides. Once a ring has no
// area left, DrawEdge returns without drawing.
void TZoBitmap::DrawBevel(const TRect& r, TKColor colour, int width, bool lowered) {
    TRect ring = r;
    for (int k = 0; k < width; ++k) {
        const Byte step = width == 1 ? 35 : Byte(((width - k) * 17) % 256);
        const TKColor light = RaisedColor(colour, step), dark = SunkenColor(colour, step);
        if (lowered)
            DrawEdge(ring, dark, light);
        else
            DrawEdge(ring, light, dark);
        ring = RectOffset(ring, -1);
    }
}

void TZoBitmap::DrawFocusRect(const TRect& r, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, false);
        ::DrawFocusRect(c, &r);
    }
}

// The radius is passed as the full width and height of the corner ellipse, so a value of 10 gives
// corner arcs 5 pixels in radius. FillRoundRect does the same, which keeps outline and fill in
// step.
void TZoBitmap::DrawRoundRect(const TRect& r, int radius, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, false);
        c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
    }
}

void TZoBitmap::DrawEllipse(const TRect& r, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, false);
        c->Ellipse(r);
    }
}

// Pen and brush share the colour, so the outline is part of the filled shape.
void TZoBitmap::FillEllipse(const TRect& r, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, true);
        c->Ellipse(r);
    }
}

void TZoBitmap::FillRoundRect(const TRect& r, int radius, TKColor colour) {
    if (TCanvas* c = Canvas()) {
        TShapeScope s(c, colour, true);
        c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
    }
}

// Lays c1 down first, then stores c2 on the pixels whose x + y is even. With Left = 3, row 0
// starts at x = 4 and row 1 at x = 3. Counting from the bitmap's origin and not from the rectangle
// lets adjoining areas continue the same pattern, also with FillHalftonePolygon.
void TZoBitmap::FillHalftoneRect(const TRect& r, TKColor c1, TKColor c2) {
    const TRect c = Clip(r, Width(), Height());
    if (!Positive(c)) return;
    FillRect(c, c1);
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left + ((c.Left + y) & 1); x < c.Right; x += 2) *GetPixelPtr(x, y) = c2;
}

// Paints at most 255 flat bands, interpolating all four channels, alpha included. For a channel
// going from 0 to 200 over 100 pixels, band 50 is (50 * 51000 / 100) / 255 = 100. The gradient
// spans the clipped rectangle, so a rectangle partly outside still shows the whole run of colours
// in its visible part.
void TZoBitmap::FillGradientRect(const TRect& r, TKColor c1, TKColor c2, bool vertical) {
    const TRect c = Clip(r, Width(), Height());
    if (!Positive(c)) return;
    const int extent = vertical ? c.Height() : c.Width();
    const int n = std::min(255, extent);
    double start[4], delta[4];
    for (int k = 0; k < 4; ++k) {
        start[k] = Channel(c1, 8 * k) * 255.0;
        delta[k] = Channel(c2, 8 * k) * 255.0 - start[k];
    }
    // Band n lies beyond the rectangle: the last colour drawn is one step short of c2.
    for (int i = 0; i < n; ++i) {
        TKColor colour = 0;
        for (int k = 0; k < 4; ++k)
            colour |= TKColor(Round((i * delta[k] / n + start[k]) / 255) & 0xFF) << (8 * k);
        // Each band ends exactly where the next begins, so rounding leaves no gaps: with an extent
        // of 300 and 255 bands, band 2 covers 2 to 4 and is two pixels wide, while band 1 is one.
        const int from = MulDiv(i, extent, n), to = MulDiv(i + 1, extent, n);
        FillRect(vertical ? TRect{c.Left, c.Top + from, c.Right, c.Top + to}
                          : TRect{c.Left + from, c.Top, c.Left + to, c.Bottom},
                 colour);
    }
}

// Paints 51 filled discs from the largest to the smallest, each covering the middle of the one
// before, so c2 ends up outside and c1 at the centre. The order must stay descending, or the large
// discs would hide the small ones.
void TZoBitmap::FillRadialGradientRect(const TRect& r, TKColor c1, TKColor c2, TPoint centre) {
    const TRect c = Clip(r, Width(), Height());
    TCanvas* canvas = Canvas();
    if (!Positive(c) || !canvas) return;
    double start[4], delta[4];
    for (int k = 0; k < 4; ++k) {
        start[k] = Channel(c1, 8 * k) * 255.0;
        delta[k] = Channel(c2, 8 * k) * 255.0 - start[k];
    }
    // The discs reach beyond the rectangle and are cut off by the clip region. The canvas keeps
    // its own copy of the region, so the handle can be deleted at once.
    HRGN clip = CreateRectRgnIndirect(c);
    SelectClipRgn(canvas, clip);
    DeleteObject(clip);
    auto unclip = ScopeExit([&] { SelectClipRgn(canvas, nullptr); });
    const int w = c.Width(), h = c.Height(), size = std::max(w, h);
    // The centre is given in percent of the clipped rectangle: {50, 50} is its middle.
    const int cx = c.Left + int(Round(double(w) * centre.X / 100));
    const int cy = c.Top + int(Round(double(h) * centre.Y / 100));
    for (int n = 50; n >= 0; --n) {
        TKColor colour = 0;
        for (int k = 0; k < 4; ++k)
            colour |= TKColor(Round((n * delta[k] / 50 + start[k]) / 255) & 0xFF) << (8 * k);
        // Disc radii run from about 2% of the longer side up to slightly more than that side; with
        // size 100 they go from 2 to 102.
        const int half = (2 * MulDiv(n + 1, size, 50)) / 2;
        FillEllipse({cx - half, cy - half, cx + half, cy + half}, colour);
    }
}

// highIndex is the index of the last point, not a count: a triangle passes 2. Polygon joins the
// last point to the first.
void TZoBitmap::DrawPolygon(const TPoint* points, int highIndex, TKColor colour) {
    TCanvas* c = Canvas();
    if (!c || !points || highIndex < 0) return;
    TShapeScope s(c, colour, false);
    c->Polygon(std::vector<TPoint>(points, points + highIndex + 1));
}

void TZoBitmap::FillPolygon(const TPoint* points, int highIndex, TKColor colour) {
    TCanvas* c = Canvas();
    if (!c || !points || highIndex < 0) return;
    TShapeScope s(c, colour, true);
    c->Polygon(std::vector<TPoint>(points, points + highIndex + 1));
}

// The canvas fills the shape with c1, then a region of the same points decides which pixels with
// an even x + y take c2. Only the bounding box is tested, and clipping it to the bitmap keeps the
// direct pixel writes within the buffer.
void TZoBitmap::FillHalftonePolygon(const TPoint* points, int highIndex, TKColor c1, TKColor c2) {
    if (!points || highIndex < 0) return;
    FillPolygon(points, highIndex, c1);
    HRGN rgn = CreatePolygonRgn(points, highIndex + 1, WINDING);
    if (!rgn) return;
    auto free = ScopeExit([&] { DeleteObject(rgn); });
    TRect box{points[0].X, points[0].Y, points[0].X, points[0].Y};
    for (int i = 1; i <= highIndex; ++i) {
        box.Left = std::min(box.Left, points[i].X);
        box.Top = std::min(box.Top, points[i].Y);
        box.Right = std::max(box.Right, points[i].X);
        box.Bottom = std::max(box.Bottom, points[i].Y);
    }
    const TRect c = Clip(box, Width(), Height());
    for (int y = c.Top; y < c.Bottom; ++y)
        for (int x = c.Left; x < c.Right; ++x)
            if (((x + y) & 1) == 0 && PtInRegion(rgn, x, y)) *GetPixelPtr(x, y) = c2;
}

// DT_CALCRECT measures without drawing and grows the rectangle from the origin, so its right side
// is the width. The flags should match those of the later drawing, since they change the layout.
int TZoBitmap::TextWidth(const AnsiString& text, unsigned flags) {
    TCanvas* c = Canvas();
    if (!c) return 0;
    TFontScope f(c, Font());
    TRect r;
    ::DrawText(c, text, -1, &r, flags | DT_CALCRECT);
    return r.Right;
}

int TZoBitmap::TextHeight(const AnsiString& text) {
    TCanvas* c = Canvas();
    if (!c) return 0;
    TFontScope f(c, Font());
    TRect r;
    ::DrawText(c, text, -1, &r, DT_CALCRECT);
    return r.Bottom;
}

// Uses the bitmap's font and colour, drawn without a background box. The rectangle goes straight
// to the platform, so DT_CALCRECT in format changes the caller's r.
int TZoBitmap::DrawText(const AnsiString& text, TRect& r, unsigned format) {
    TCanvas* c = Canvas();
    if (!c) return 0;
    TFontScope f(c, Font());
    SetBkMode(c, TRANSPARENT);
    const COLORREF old = SetTextColor(c, ColorToRGB(Font()->Color()));
    auto restore = ScopeExit([&] { SetTextColor(c, old); });
    return ::DrawText(c, text, -1, &r, format);
}

// Measures and draws with the same zero flags, so the rectangle fits the text exactly.
void TZoBitmap::DrawText(const AnsiString& text, int x, int y) {
    TRect r{x, y, x + TextWidth(text, 0), y + TextHeight(text)};
    DrawText(text, r, 0);
}

// Lays the text out on a scratch bitmap with the sides of r swapped, so horizontal alignment in
// format acts along the height of r. Pixels of this bitmap not under the text are kept.
void TZoBitmap::DrawVerticalText(const AnsiString& text, const TRect& r, unsigned format,
                                 bool clockwise) {
    if (r.Width() == 0 || r.Height() == 0) return;
    TZoBitmap temp;
    temp.SetSize(r.Height(), r.Width());
    const TKColor magenta = KColor(Smallint(255), Smallint(0), Smallint(255), 255);
    temp.Clear(magenta);
    temp.SetFont(Font());
    TRect area{0, 0, temp.Width(), temp.Height()};
    temp.DrawText(text, area, format);
    const TKColor ink = KColor(Font()->Color(), 255);
    // Any pixel that is no longer exactly magenta becomes full ink, smoothed edge pixels included.
    // Comparing all 32 bits works because the fill has alpha 255 and the canvas leaves what it
    // draws opaque.
    for (int j = 0; j < temp.Height(); ++j)
        for (int i = 0; i < temp.Width(); ++i)
            if (*temp.GetPixelPtr(i, j) != magenta) {
                if (clockwise)
                    SetPixel(r.Right - j, r.Top + i, ink);
                else
                    SetPixel(r.Left + j, r.Bottom - i, ink);
            }
}
