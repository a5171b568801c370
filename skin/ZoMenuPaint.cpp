// Menu items measured and painted in the classic look: a row of captions (and MDI buttons) in
// a menu bar, and in a drop-down a glyph column, caption, shortcut column and sub-menu arrow.
// Themed drawing is not built; the layout choices that hang on UseThemes are.
#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoMenuViews.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"

// Measures and paints menu items from a small set of shared resources: one font, two size metrics
// and one arrow bitmap, which InitMenuResources fills and FreeMenuResources releases. CalcSize and
// DrawItem both select the shared font first and both branch on whether the view is a menu bar, so
// the space measured matches the layout painted. GetGlyphSize ties them together further: the
// width it adds in measuring is the offset at which the caption is later drawn. Changing a size on
// one side therefore needs the same change on the other. Text alignment passes through the item's
// right-to-left helpers just before drawing.
TFont* MenuFont = nullptr;
int MenuWidthMetric = 20;
int MenuHeightMetric = 20;
TBitmap* MenuArrow = nullptr;
bool RightToLeftLocale = false;

namespace {

constexpr unsigned kCentred = 37, kLeft = 36, kRight = 38, kMeasure = 0x800;
// Marks the see-through pixels of the arrow bitmap. DrawItem tests for the same value as a
// literal, so the two must change together.
constexpr TColor kMagenta = TColor(0xFF00FF);

const TColor kRaised[2] = {clBtnHighlight, clBtnShadow};
const TColor kSunken[2] = {clBtnShadow, clBtnHighlight};

void Edge(TCanvas* c, const TRect& r, const TColor (&colours)[2]) { DrawEdge(c, r, colours[0], colours[1]); }

// Without a menu font the canvas keeps whatever font it already has.
void UseMenuFont(TCanvas* c) {
    if (MenuFont) c->SetFont(MenuFont);
}

// A disabled caption: an embossed copy first (unless told not to), then the shadow colour.
void DrawCaption(TZoCustomItem* item, TCanvas* c, const WideString& text, TRect r, unsigned flags,
                 bool emboss) {
    flags = item->DrawTextBiDiModeFlags(flags);
    if (!item->Enabled()) DrawDisabledText(c, text, r, flags, emboss);
    else DrawText(c, text, r, flags);
}

WideString ShortCutText(TShortCut s) { return cp949::ToWide(ShortCutToText(s)); }

bool OnControlBar(TZoCustomItem* item);

}  // namespace

void InitMenuResources() {
    // The menu font and the item metrics come from the system's frame table; when it cannot
    // be read the default font stays and the metrics take their floor.
    NONCLIENTMETRICS m;
    const bool known = SystemParametersInfo(SPI_GETNONCLIENTMETRICS, m.cbSize, &m, 0);
    // 20 is a floor: a system width of 19 gives 20, while 25 stays 25.
    MenuWidthMetric = std::max(known ? m.iMenuWidth : 0, 20);
    MenuHeightMetric = std::max(known ? m.iMenuHeight : 0, 20);
    // The font is rebuilt on each call, whereas the arrow below is built only while its pointer is
    // null, so a repeated call keeps the existing bitmap.
    delete MenuFont;
    MenuFont = MakeNonClientFont(known ? &m.lfMenuFont : nullptr);
    if (!MenuArrow) {
        MenuArrow = new TBitmap(20, 20, pf32bit);
        TRect r{0, 0, 20, 20};
        MenuArrow->Canvas()->Brush()->SetColor(clWhite);
        MenuArrow->Canvas()->FillRect(r);
        DrawFrameControl(MenuArrow->Canvas(), r, DFC_MENU, DFCS_MENUARROW);
        // The frame control leaves a white background around the arrow. Turning white into magenta
        // makes that background transparent; the mask compares the colour bits alone.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if ((ColorToRGB(MenuArrow->Canvas()->Pixels(x, y)) & 0xFFFFFF) == 0xFFFFFF)
                    MenuArrow->Canvas()->SetPixels(x, y, kMagenta);
        MenuArrow->SetTransparentColor(kMagenta);
        MenuArrow->SetTransparent(true);
    }
}

void FreeMenuResources() {
    delete MenuFont;
    // The pointers are cleared because UseMenuFont and DrawItem test them for null, and
    // InitMenuResources builds a new arrow only when it finds none.
    MenuFont = nullptr;
    delete MenuArrow;
    MenuArrow = nullptr;
}

// The tick hangs on one anchor point near the middle of the box: a box from 0 to 20 both ways
// gives (8, 11), with Ink reaching from x 6 to x 12. The Ink outline ends on its starting point to
// close the shape, and the Shine line follows its lower edge one pixel outside.
void DrawMenuCheckMark(TCanvas* Canvas, const TRect& Box, TColor Ink, TColor Shine) {
    const int cx = (Box.Left + Box.Right) / 2 - 2, cy = (Box.Top + Box.Bottom) / 2 + 1;
    auto at = [&](std::initializer_list<TPoint> pts) {
        std::vector<TPoint> v;
        for (TPoint p : pts) v.push_back({p.X + cx, p.Y + cy});
        return v;
    };
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetColor(Ink);
    Canvas->Polyline(at({{-2, -2}, {0, 0}, {4, -4}, {4, -3}, {0, 1}, {-2, -1}, {-2, -2}}));
    Canvas->Pen()->SetColor(Shine);
    Canvas->Polyline(at({{-3, -2}, {-3, -1}, {0, 2}, {5, -3}, {5, -5}}));
}

// The ink is the canvas font's colour, so the caller must set the font first. ksbNone draws
// nothing.
void DrawMenuScrollArrow(TCanvas* Canvas, const TRect& Rect, TZoMenuScrollButton Button) {
    TRect t{0, 0, 7, 4};
    RectCenter(t, Rect);
    const TColor ink = Canvas->Font()->Color();
    Canvas->Pen()->SetColor(ink);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Brush()->SetColor(ink);
    Canvas->Brush()->SetStyle(bsSolid);
    // Right is exclusive, hence the -1: a triangle from 10 to 17 has its base on 10 to 16 and its
    // tip on 13.
    const int mid = (t.Left + t.Right - 1) / 2;
    if (Button == ksbUp) Canvas->Polygon({{t.Left, t.Bottom - 1}, {t.Right - 1, t.Bottom - 1}, {mid, t.Top}});
    else if (Button == ksbDown) Canvas->Polygon({{t.Left, t.Top}, {t.Right - 1, t.Top}, {mid, t.Bottom - 1}});
}

// ---- Right to left ---------------------------------------------------------------------------
bool TZoCustomItem::UseRightToLeftReading() const { return RightToLeftLocale && BiDiMode() != bdLeftToRight; }
// Narrower than the reading test: only bdRightToLeft swaps the sides, while any mode but
// bdLeftToRight turns on right-to-left reading.
bool TZoCustomItem::UseRightToLeftAlignment() const { return RightToLeftLocale && BiDiMode() == bdRightToLeft; }

unsigned TZoCustomItem::DrawTextBiDiModeFlagsReadingOnly() const {
    return UseRightToLeftReading() ? DT_RTLREADING : 0;
}

unsigned TZoCustomItem::DrawTextBiDiModeFlags(unsigned Flags) const {
    if (UseRightToLeftAlignment()) {
        // DT_LEFT is zero, so clearing DT_RIGHT is enough to align left. Centred text keeps its
        // alignment.
        if (Flags & DT_RIGHT) Flags &= ~unsigned(DT_RIGHT);
        else if (!(Flags & DT_CENTER)) Flags |= DT_RIGHT;
    }
    return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

// ---- Measuring -------------------------------------------------------------------------------
int TZoCustomItem::GetGlyphSize() {
    TCustomImageList* list = GetImgList();
    // With a height metric of 20, images 24 wide give a column of 30, and images 16 wide keep the
    // standard 22.
    if (list && list->Width() > MenuHeightMetric) return list->Width() + 6;
    return 22;
}

void TZoCustomItem::CalcSize(TCanvas* Canvas, TZoItemView* View, int& Width, int& Height) {
    // Without a canvas, Width and Height keep the values the caller passed in.
    if (!Canvas) return;
    UseMenuFont(Canvas);
    Width = MenuWidthMetric;
    Height = MenuHeightMetric;
    if (View && View->IsMenuBar()) {
        Width = TextWidth(Canvas, Caption(), kMeasure) + 12;
        // MDI buttons ignore the caption and become squares as wide as the bar item is high.
        if (MDIButton != 0) Width = Height;
        return;
    }
    // A caption 60 wide with the standard glyph column of 22 makes 124, before any shortcut text
    // is added.
    Width = TextWidth(Canvas, Caption(), kMeasure) + GetGlyphSize() + 42;
    if (ShortCut() != 0) Width += Canvas->TextWidth(ShortCutToText(ShortCut()));
    if (IsLine()) {
        Height = 15;
    } else if (TCustomImageList* list = GetImgList(); list && list->Height() > Height) {
        // Only images taller than the row stretch it: 24 in a row of 20 gives 28. Separators never
        // get here and stay at 15.
        Height = list->Height() + 4;
    }
}

// ---- Painting --------------------------------------------------------------------------------
void TZoCustomItem::DrawScrollButton(TCanvas* Canvas, TZoItemView*, TRect Rect,
                                     TZoMenuScrollButton Button, bool Pressed) {
    UseMenuFont(Canvas);
    FillRect(Canvas, Rect, clMenu);
    if (Pressed) Edge(Canvas, Rect, kSunken);
    DrawMenuScrollArrow(Canvas, Rect, Button);
}

namespace {

bool OnControlBar(TZoCustomItem* item) {
    // The control bar of a later step is not built: no menu bar stands on one yet.
    (void)item;
    return false;
}

void DrawMDIButton(TZoCustomItem* item, TCanvas* c, TRect r, bool hot, bool hovering) {
    FillRect(c, r, clMenu);
    unsigned flags = 0x0010;
    if (hot && hovering) flags |= DFCS_FLAT;
    if (hot && !hovering) flags |= DFCS_PUSHED;
    // A rectangle of 20 by 20 ends up 17 wide and 15 high: two pixels off each side, then one back
    // on the right and one more off the bottom.
    InflateRect(r, -2, -2);
    r.Right += 1;
    r.Bottom -= 1;
    // Indexed by MDIButton, so entry 0 is only a filler. DrawItem lets just 1 to 3 through; a
    // larger number would read past the end.
    static const unsigned glyphs[] = {0, DFCS_CAPTIONCLOSE, DFCS_CAPTIONRESTORE, DFCS_CAPTIONMIN};
    DrawFrameControl(c, r, DFC_CAPTION, flags | glyphs[item->MDIButton]);
}

void DrawMDIIcon(TZoCustomItem* item, TCanvas* c, TRect r, bool hot, bool hovering) {
    FillRect(c, r, clMenu);
    auto* deco = dynamic_cast<TZoCustomForm*>(item->ActiveMDIForm());
    // The background is already filled, so without a decorator the cell stays blank.
    if (!deco) return;
    if (hot) Edge(c, r, hovering ? kRaised : kSunken);
    InflateRect(r, -1, -1);
    HICON icon = CopySmallFormIcon(deco->GetForm());
    DrawIconEx(c, r.Left, r.Top, icon, 0, 0);
    // The icon is a copy made for this one drawing and must be released here, or each repaint
    // would leak a handle.
    DestroyIcon(icon);
}

}  // namespace

void TZoCustomItem::DrawItem(TCanvas* Canvas, TZoItemView* View, TRect Rect, bool Hot, bool Hovering) {
    UseMenuFont(Canvas);
    const bool themes = UseThemes();
    if (View && View->IsMenuBar()) {
        if (MDIButton >= 1 && MDIButton <= 3) return DrawMDIButton(this, Canvas, Rect, Hot, Hovering);
        if (MDIButton == 4) return DrawMDIIcon(this, Canvas, Rect, Hot, Hovering);
        if (themes && OnControlBar(this)) {
            // The themed tool-bar button would go here; no theme library is bound.
            DrawText(Canvas, Caption(), Rect, DrawTextBiDiModeFlags(kCentred));
            return;
        }
        FillRect(Canvas, Rect, clMenu);
        // On the bar a disabled item shows no hot frame, unlike a drop-down row, which is
        // highlighted whenever it is hot.
        if (Enabled() && Hot) {
            if (themes) {
                TRect in = Rect;
                InflateRect(in, -1, -1);
                FillRect(Canvas, in, clHighlight);
            } else {
                Edge(Canvas, Rect, Hovering ? kRaised : kSunken);
            }
        }
        Canvas->Font()->SetColor(themes && Hot ? clHighlightText : clMenuText);
        DrawCaption(this, Canvas, Caption(), Rect, kCentred, true);
        return;
    }

    // A drop-down row.
    if (!IsLine()) {
        FillRect(Canvas, Rect, Hot ? clHighlight : clMenu);
        Canvas->Font()->SetColor(Hot ? clHighlightText : clMenuText);
    } else {
        FillRect(Canvas, Rect, clMenu);
        Canvas->Font()->SetColor(clMenuText);
        TRect line = Rect;
        // In a separator row of 15 this leaves one pixel, from 7 to 8; the next line makes it two,
        // room for a shadow line and a highlight line.
        InflateRect(line, -2, -7);
        line.Bottom = line.Top + 2;
        Edge(Canvas, line, kSunken);
        // The "-" caption would only be clipped into the line: nothing more is drawn.
        return;
    }

    TCustomImageList* list = GetImgList();
    const bool hasImage = list && ImageIndex() >= 0;
    if (Checked() || hasImage) {
        TRect g{Rect.Left, Rect.Top, Rect.Left + GetGlyphSize(), Rect.Bottom};
        if (!themes) FillRect(Canvas, g, clBtnFace);
        // The fill above covers the whole glyph column; from here on the frame is a square as high
        // as the row, for example 20 wide in a column of 22.
        g.Right = g.Left + g.Height();
        if (Checked()) {
            if (Hot) {
                if (!themes) Edge(Canvas, g, kSunken);
            } else {
                FillHalftoneRect(Canvas, g, clBtnFace, clWhite);
                Edge(Canvas, g, kSunken);
            }
        } else if (Hot && !themes) {
            Edge(Canvas, g, kRaised);
        }
        // An image takes the place of the tick, so a checked item with an image shows its state by
        // the frame and background alone. Without an image the item must be checked to get this
        // far.
        if (hasImage) {
            const int square = Rect.Height();
            list->Draw(Canvas, Rect.Left + (square - list->Width()) / 2,
                       Rect.Top + (Rect.Height() - list->Height()) / 2, ImageIndex(), Enabled());
        } else {
            DrawMenuCheckMark(Canvas, g, TColor(0), TColor(0xFFFFFF));
        }
    }

    TRect text = Rect;
    text.Left += GetGlyphSize() + 4;
    // Kept so that the shortcut starts from the row's own colour, whatever drawing the caption
    // leaves in the font.
    const TColor colour = Canvas->Font()->Color();
    DrawCaption(this, Canvas, Caption(), text, kLeft, !Hot);
    if (ShortCut() != 0) {
        TRect sc = text;
        // The arrow column is left free even in rows without children, so shortcuts line up down
        // the whole menu.
        sc.Right -= kArrowColumn;
        Canvas->Font()->SetColor(colour);
        DrawCaption(this, Canvas, ShortCutText(ShortCut()), sc, kRight, !Hot);
    }
    if (Count() > 0 && MenuArrow) {
        TRect a = Rect;
        a.Right -= 2;
        a.Left = a.Right - kArrowColumn;
        // The arrow takes the text colour: a tinted copy, transparent on magenta.
        const TColor tint = ColorToRGB(Canvas->Font()->Color());
        // Tinting a local copy leaves the shared bitmap untouched, so it can serve highlighted and
        // normal rows alike.
        TBitmap arrow(MenuArrow->Width(), MenuArrow->Height(), pf32bit);
        for (int y = 0; y < arrow.Height(); ++y)
            for (int x = 0; x < arrow.Width(); ++x) {
                const TColor p = MenuArrow->Canvas()->Pixels(x, y);
                arrow.Canvas()->SetPixels(x, y, (ColorToRGB(p) & 0xFFFFFF) == 0xFF00FF ? kMagenta : tint);
            }
        arrow.SetTransparentColor(kMagenta);
        arrow.SetTransparent(true);
        Canvas->Draw(a.Left, a.Top + (a.Height() - arrow.Height()) / 2, &arrow);
    }
}
