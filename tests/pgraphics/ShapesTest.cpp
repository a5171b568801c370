// Shapes, lines, fills and clipping keep the GDI pixel rules.
#include "PaintFixture.h"

using ShapesTest = PaintTest;

// The pen draws inside the rectangle's exclusive right and bottom: (5, 5, 15, 12) covers columns 5
// to 14 and rows 5 to 11. The brush gets what the one-pixel frame leaves, columns 6 to 13 and rows
// 6 to 10.
TEST_F(ShapesTest, RectangleExcludesRightAndBottomEdges) {
    c->Pen()->SetColor(clBlack);
    c->Brush()->SetColor(clRed);
    c->Rectangle(5, 5, 15, 12);
    EXPECT_EQ(At(5, 5), clBlack);
    EXPECT_EQ(At(14, 11), clBlack);  // last column and row are the frame
    EXPECT_EQ(At(9, 8), clRed);
    EXPECT_EQ(At(15, 8), clWhite);
    EXPECT_EQ(At(9, 12), clWhite);
    EXPECT_EQ(At(4, 4), clWhite);
}

// Without a pen the place of the right and bottom frame stays unpainted instead of going to the
// brush, so 0 to 10 fills only 0 to 8. FillRect has no such loss, so the two can't be swapped for
// each other.
TEST_F(ShapesTest, RectangleWithoutPenIsOnePixelSmaller) {
    c->Pen()->SetStyle(psClear);
    c->Brush()->SetColor(clBlue);
    c->Rectangle(Rect(0, 0, 10, 10));
    EXPECT_EQ(At(0, 0), clBlue);
    EXPECT_EQ(At(8, 8), clBlue);
    EXPECT_EQ(At(9, 5), clWhite);
    EXPECT_EQ(At(5, 9), clWhite);
}

// The last pixel is left to the next LineTo, which starts there. Joined lines then touch each
// pixel once, which matters for pens that combine with what is below.
TEST_F(ShapesTest, LineToLeavesOutItsEndPoint) {
    struct Case {
        TPoint from, to, lastDrawn;
    };
    const Case cases[] = {
        {{2, 2}, {12, 2}, {11, 2}},    // right
        {{12, 5}, {2, 5}, {3, 5}},     // left
        {{20, 2}, {20, 12}, {20, 11}}, // down
        {{30, 2}, {40, 12}, {39, 11}}, // diagonal
        {{50, 12}, {40, 2}, {41, 3}},  // diagonal, backwards
        {{20, 30}, {20, 20}, {20, 21}}, // up
    };
    // The bitmap is not wiped between cases, so a new case must keep clear of the earlier lines,
    // or its end point would no longer read white.
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "to " << k.to.X << "," << k.to.Y);
        c->Pen()->SetColor(clBlack);
        c->MoveTo(k.from.X, k.from.Y);
        c->LineTo(k.to.X, k.to.Y);
        EXPECT_EQ(At(k.from.X, k.from.Y), clBlack);
        EXPECT_EQ(At(k.lastDrawn.X, k.lastDrawn.Y), clBlack);
        EXPECT_EQ(At(k.to.X, k.to.Y), clWhite);
        // The pen still moves to the end point, though that pixel was not drawn.
        EXPECT_EQ(c->PenPos(), k.to);
    }
}

// White is all ones, so XOR with it inverts: white ^ white gives black, and black ^ white gives
// white again. Both passes must cover the same pixels.
TEST_F(ShapesTest, XorPenDrawnTwiceRestores) {
    c->Pen()->SetMode(pmXor);
    c->Pen()->SetColor(clWhite);
    c->MoveTo(0, 3);
    c->LineTo(10, 3);
    EXPECT_EQ(At(4, 3), clBlack);
    // The first LineTo left the pen at (10, 3), so it has to go back before the second pass.
    c->MoveTo(0, 3);
    c->LineTo(10, 3);
    EXPECT_EQ(At(4, 3), clWhite);
}

// clBtnFace names a system colour, not an RGB value, and is resolved when painting. The fill is
// read back once as the literal colour and once through the system colour table, so a change to
// the table's button face has to be made here as well.
TEST_F(ShapesTest, FillRectWithSystemColour) {
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(Rect(10, 10, 20, 20));
    EXPECT_EQ(At(10, 10), Rgb(212, 208, 200));
    EXPECT_EQ(At(19, 19), Sys(COLOR_BTNFACE));
    EXPECT_EQ(At(20, 19), clWhite);
    EXPECT_EQ(At(19, 20), clWhite);
}

// FrameRect paints with the brush, not the pen. The frame lies on columns and rows 2 and 7, and
// the inside keeps its old pixels.
TEST_F(ShapesTest, FrameRectIsOnePixelInside) {
    c->Brush()->SetColor(clGreen);
    c->FrameRect(Rect(2, 2, 8, 8));
    EXPECT_EQ(At(2, 2), clGreen);
    EXPECT_EQ(At(7, 7), clGreen);
    EXPECT_EQ(At(4, 4), clWhite);
    EXPECT_EQ(At(8, 8), clWhite);
}

TEST_F(ShapesTest, ClipRectanglesAndSavedStates) {
    c->Brush()->SetColor(clRed);
    int saved = SaveDC(c);
    // The return value tells the shape of the resulting clip: one rectangle is SIMPLEREGION, the
    // same with a hole is COMPLEXREGION, nothing left is NULLREGION.
    EXPECT_EQ(IntersectClipRect(c, 10, 10, 20, 20), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(c, 12, 12, 14, 14), COMPLEXREGION);
    // ClipRect gives the bounding box, so the hole at (12, 12)-(14, 14) doesn't show in it.
    EXPECT_EQ(c->ClipRect(), Rect(10, 10, 20, 20));
    c->FillRect(Rect(0, 0, 60, 40));
    EXPECT_EQ(At(10, 10), clRed);
    EXPECT_EQ(At(19, 19), clRed);
    EXPECT_EQ(At(20, 20), clNone);  // GDI reads nothing outside the clip
    // This brings back the clip from before SaveDC. The pixels outside the small clip can be read
    // only after it, so the checks for untouched pixels have to follow.
    EXPECT_TRUE(RestoreDC(c, saved));
    EXPECT_EQ(At(20, 20), clWhite);
    EXPECT_EQ(At(9, 15), clWhite);
    EXPECT_EQ(At(12, 12), clWhite);  // excluded
    c->Brush()->SetColor(clBlue);
    c->FillRect(Rect(0, 0, 5, 5));
    EXPECT_EQ(At(0, 0), clBlue);
    EXPECT_EQ(c->ClipRect(), Rect(0, 0, 60, 40));
    EXPECT_FALSE(RestoreDC(c, -1));  // nothing left to restore
    EXPECT_EQ(IntersectClipRect(c, 0, 0, 5, 5), SIMPLEREGION);
    // Each intersection narrows the current clip. (0, 0)-(5, 5) and (10, 10)-(20, 20) share no
    // pixel, so the clip is now empty, which must not be taken for no clip at all.
    EXPECT_EQ(IntersectClipRect(c, 10, 10, 20, 20), NULLREGION);
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 60, 40));
    // A null region removes the clip, and the pixels can be read again. The blue at (2, 2) comes
    // from the earlier fill, which the red one must not have covered.
    SelectClipRgn(c, nullptr);
    EXPECT_EQ(At(2, 2), clBlue);  // an empty clip draws nothing
    EXPECT_EQ(At(12, 12), clWhite);
}

TEST_F(ShapesTest, SelectClipRgnTakesACopyOfTheRegion) {
    HRGN a = CreateRectRgn(0, 0, 5, 5);
    HRGN b = CreateRectRgn(10, 0, 15, 5);
    // The result goes into a, which is also a source. The two squares don't touch, and columns 5
    // to 9 between them stay out of the clip.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    SelectClipRgn(c, a);
    // Both handles are gone before anything is painted, so the fill works only if the canvas kept
    // a region of its own.
    DeleteObject(a);
    DeleteObject(b);
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(0, 0, 20, 5));
    EXPECT_EQ(At(2, 2), clRed);
    EXPECT_EQ(At(12, 2), clRed);
    // Column 7 lies outside the clip and would read as clNone, so the clip goes first. The same
    // fill then reaches it, which shows that the clip alone had held it back.
    SelectClipRgn(c, nullptr);
    EXPECT_EQ(At(7, 2), clWhite);
    c->FillRect(Rect(0, 0, 20, 5));
    EXPECT_EQ(At(7, 2), clRed);
}

// A device position is the logical one minus the origin: (10, 5) lands on (0, 0), and the
// exclusive corner (12, 7) on (2, 2). Pixels takes logical positions too, so the origin is set
// back to zero before device pixels are checked.
TEST_F(ShapesTest, WindowOriginMovesDrawingAndClip) {
    SetWindowOrgEx(c, 10, 5, nullptr);
    c->Brush()->SetColor(clRed);
    c->FillRect(Rect(10, 5, 12, 7));  // device (0, 0)-(2, 2)
    EXPECT_EQ(c->Pixels(10, 5), clRed);
    SetWindowOrgEx(c, 0, 0, nullptr);
    EXPECT_EQ(At(0, 0), clRed);
    EXPECT_EQ(At(2, 2), clWhite);
}

TEST_F(ShapesTest, DrawEdgeRaisedAndSunkenColours) {
    // Expected system colour indexes: TL for the left and top sides, BR for the right and bottom
    // ones. Each side is two pixels thick, outer line and inner line.
    struct Case {
        unsigned edge;
        int outerTL, innerTL, outerBR, innerBR;
    };
    const Case cases[] = {
        {EDGE_RAISED, COLOR_3DLIGHT, COLOR_BTNHIGHLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW},
        {EDGE_SUNKEN, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_BTNHIGHLIGHT, COLOR_3DLIGHT},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.edge);
        c->Brush()->SetColor(clWhite);
        // Wipes the edge of the case before, so that each case starts from white.
        c->FillRect(Rect(0, 0, 60, 40));
        TRect r = Rect(10, 10, 30, 25);
        // BF_MIDDLE fills the inside with the button face, and BF_ADJUST takes the two-pixel edge
        // off r on each side: (10, 10, 30, 25) becomes (12, 12, 28, 23).
        DrawEdge(c, r, k.edge, BF_RECT | BF_ADJUST | BF_MIDDLE);
        EXPECT_EQ(At(10, 15), Sys(k.outerTL));
        EXPECT_EQ(At(15, 11), Sys(k.innerTL));
        EXPECT_EQ(At(29, 15), Sys(k.outerBR));
        EXPECT_EQ(At(15, 23), Sys(k.innerBR));
        EXPECT_EQ(At(29, 10), Sys(k.outerBR));  // the dark side owns the far corners
        EXPECT_EQ(At(10, 24), Sys(k.outerBR));
        EXPECT_EQ(At(20, 17), Sys(COLOR_BTNFACE));
        EXPECT_EQ(At(30, 15), clWhite);
        EXPECT_EQ(r, Rect(12, 12, 28, 23));
    }
}

// The rectangle is changed in place, by the width on each side, so calls in a row draw nested
// frames. The bottom colour also takes the top-right and bottom-left corners.
TEST_F(ShapesTest, Frame3DShrinksTheRectangle) {
    TRect r = Rect(0, 0, 10, 10);
    Frame3D(c, r, clWhite, clBlack, 1);
    EXPECT_EQ(r, Rect(1, 1, 9, 9));
    EXPECT_EQ(At(9, 0), clBlack);
    EXPECT_EQ(At(0, 9), clBlack);
    EXPECT_EQ(At(9, 9), clBlack);
    // White lines can't be told from a white bitmap, so the second round starts on black. r has to
    // be set anew, as the first call shrank it.
    c->Brush()->SetColor(clBlack);
    c->FillRect(Rect(0, 0, 10, 10));
    r = Rect(0, 0, 10, 10);
    Frame3D(c, r, clWhite, clRed, 2);
    EXPECT_EQ(At(1, 1), clWhite);
    EXPECT_EQ(At(8, 8), clRed);
    EXPECT_EQ(At(5, 5), clBlack);
}

TEST_F(ShapesTest, FrameControlCheckBox) {
    TRect r = Rect(0, 0, 13, 13);
    DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    EXPECT_EQ(At(0, 0), Sys(COLOR_BTNSHADOW));
    EXPECT_EQ(At(6, 6), Sys(COLOR_WINDOWTEXT));  // the middle of the check mark
    EXPECT_EQ(At(3, 9), Sys(COLOR_WINDOW));
    r = Rect(20, 0, 33, 13);
    DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONCHECK);
    EXPECT_EQ(At(26, 6), Sys(COLOR_WINDOW));
}

// A caption button's glyph is its low bits: the bits a menu bar adds above them change nothing.
TEST_F(ShapesTest, FrameControlCaptionGlyphIgnoresTheBitsAboveIt) {
    for (unsigned glyph : {DFCS_CAPTIONCLOSE, DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE}) {
        TRect plain = Rect(0, 0, 16, 14), marked = Rect(20, 0, 36, 14);
        DrawFrameControl(c, plain, DFC_CAPTION, glyph);
        DrawFrameControl(c, marked, DFC_CAPTION, 0x10 | glyph);
        // Equal pictures alone would prove little, since two blank buttons are equal as well. The
        // ink count makes sure that a glyph was drawn.
        int differ = 0, ink = 0;
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x) {
                // The marked button stands 20 columns to the right of the plain one, so x + 20 is
                // the same spot on it.
                differ += At(x, y) != At(x + 20, y);
                ink += At(x, y) == Sys(COLOR_BTNTEXT);
            }
        EXPECT_EQ(differ, 0) << glyph;
        EXPECT_GT(ink, 3) << glyph;
    }
}

// The width of 51 makes the steps whole: 255 / 51 = 5 a column, so column 25 holds 125 and column
// 50 holds 250. Full white would come at column 51, which is already outside.
TEST_F(ShapesTest, GradientRunsFromStartToEnd) {
    GradientFillRect(c, Rect(0, 0, 51, 4), clBlack, clWhite, false);
    EXPECT_EQ(At(0, 0), clBlack);
    EXPECT_EQ(At(25, 0), Rgb(125, 125, 125));
    EXPECT_EQ(At(50, 3), Rgb(250, 250, 250));
    EXPECT_EQ(At(51, 0), clWhite);
}

// Each raster operation against a known pixel of source, destination and pattern.
TEST_F(ShapesTest, RasterOperationsOnBitmaps) {
    // The bits of the three colours overlap only in part, so the operations give different
    // results. In red, F0 & AA is A0, F0 ^ AA is 5A and F0 & ~AA is 50.
    const COLORREF S = RGB(0xF0, 0x0F, 0x33), D = RGB(0xAA, 0x55, 0xCC), P = RGB(0x12, 0x34, 0x56);
    struct Case {
        const char* name;
        DWORD rop;
        COLORREF expect;
    };
    // Inverting also sets the unused top byte of a COLORREF, so the expected values with ~ are
    // masked to 24 bits.
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, S},
        {"SRCAND", SRCAND, S & D},
        {"SRCPAINT", SRCPAINT, S | D},
        {"SRCINVERT", SRCINVERT, S ^ D},
        {"NOTSRCCOPY", NOTSRCCOPY, ~S & 0xFFFFFF},
        {"SRCERASE", SRCERASE, S & ~D & 0xFFFFFF},
        {"MERGECOPY", MERGECOPY, S & P},
        {"PATINVERT", PATINVERT, P ^ D},
        {"DSTINVERT", DSTINVERT, ~D & 0xFFFFFF},
        {"BLACKNESS", BLACKNESS, 0},
    };
    TBitmap src(4, 4, pf24bit);
    src.Canvas()->Brush()->SetColor(TColor(S));
    src.Canvas()->FillRect(Rect(0, 0, 4, 4));
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c->Brush()->SetColor(TColor(D));
        c->FillRect(Rect(0, 0, 8, 8));
        // The brush is the blit's pattern, so it is changed only after the destination colour has
        // been painted with it.
        c->Brush()->SetColor(TColor(P));
        EXPECT_TRUE(BitBlt(c, 2, 2, 4, 4, src.Canvas(), 0, 0, k.rop));
        EXPECT_EQ(At(3, 3), TColor(k.expect));
        // The blit covers 2 to 5 both ways; (1, 1) and (6, 6) are the nearest pixels outside its
        // corners.
        EXPECT_EQ(At(1, 1), TColor(D));
        EXPECT_EQ(At(6, 6), TColor(D));
    }
}

TEST_F(ShapesTest, StretchDrawAndTransparentBitmap) {
    TBitmap sprite(4, 4, pf24bit);
    sprite.Canvas()->Brush()->SetColor(clFuchsia);
    sprite.Canvas()->FillRect(Rect(0, 0, 4, 4));
    sprite.Canvas()->Brush()->SetColor(clNavy);
    sprite.Canvas()->FillRect(Rect(1, 1, 3, 3));
    // Doubling turns the navy pixels 1 and 2 into 2 to 5. The checks at (2, 2) and (5, 5) sit on
    // the block's corners, where blended colours would show.
    c->StretchDraw(Rect(0, 0, 8, 8), &sprite);
    EXPECT_EQ(At(0, 0), clFuchsia);
    EXPECT_EQ(At(2, 2), clNavy);
    EXPECT_EQ(At(5, 5), clNavy);
    EXPECT_EQ(At(8, 8), clWhite);
    sprite.SetTransparent(true);  // the bottom-left pixel's colour is left out
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia);
    c->Draw(20, 0, &sprite);
    EXPECT_EQ(At(20, 0), clWhite);
    EXPECT_EQ(At(21, 1), clNavy);
}

TEST_F(ShapesTest, ScanLineIsBgrAndChecked) {
    auto* row = static_cast<Byte*>(bmp.ScanLine(3));
    row[0] = 0x10;  // B
    row[1] = 0x20;  // G
    row[2] = 0x30;  // R
    EXPECT_EQ(c->Pixels(0, 3), Rgb(0x30, 0x20, 0x10));
    // The bitmap has 40 rows, so 39 is the last valid index.
    EXPECT_THROW(bmp.ScanLine(40), EInvalidGraphicOperation);
    EXPECT_THROW(bmp.ScanLine(-1), EInvalidGraphicOperation);
    TBitmap mono(8, 8, pf1bit);
    EXPECT_THROW(mono.ScanLine(0), EInvalidGraphicOperation);
}

TEST_F(ShapesTest, PieRunsCounterClockwiseFromTheFirstRay) {
    // Bitmap 60 x 40; a 40 x 40 circle centred at (20, 20).
    struct Case {
        const char* name;
        // Points that set the directions of the two rays from the centre; the flags tell which
        // quarters the slice must fill.
        TPoint from, to;
        bool upperRight, upperLeft, lowerLeft, lowerRight;
    } cases[] = {
        {"twelve to three, the short way round", {20, 0}, {40, 20}, false, true, true, true},
        {"three to twelve", {40, 20}, {20, 0}, true, false, false, false},
        {"nine to three", {0, 20}, {40, 20}, false, false, true, true},
        {"rays meet: the whole ellipse", {20, 0}, {20, 0}, true, true, true, true},
        // Only the rays' directions count, not where the points lie.
        {"far points", {400, 20}, {20, -300}, true, false, false, false},
    };
    for (const Case& k : cases) {
        // Wipes the slice before, which would otherwise count for this case.
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect(0, 0, 60, 40));
        c->Brush()->SetColor(clRed);
        c->Pen()->SetColor(clBlack);
        // Right and bottom are excluded, so 41 gives a circle over 0 to 40 with its centre on
        // pixel 20. From twelve to three the slice runs through nine and six and fills three
        // quarters; from three to twelve it fills the upper right one alone.
        c->Pie(0, 0, 41, 41, k.from.X, k.from.Y, k.to.X, k.to.Y);
        EXPECT_EQ(At(30, 10) == clRed, k.upperRight) << k.name;
        EXPECT_EQ(At(10, 10) == clRed, k.upperLeft) << k.name;
        EXPECT_EQ(At(10, 30) == clRed, k.lowerLeft) << k.name;
        EXPECT_EQ(At(30, 30) == clRed, k.lowerRight) << k.name;
        EXPECT_EQ(At(45, 20), clWhite) << k.name;
    }
    // The outline is the pen's: the twelve o'clock end of the last arc.
    EXPECT_EQ(At(20, 0), clBlack);
}
