// Colour constants and names; font, pen and brush assignment and change events.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/graphics/Graphics.h"

// Pins down the value types of the graphics library: colour numbers and names, the assign and
// notify behaviour of fonts, pens and brushes, rectangle arithmetic, and bitmap sizing. Each test
// builds its own objects and reads results back through getters, the GDI-style functions or
// painted pixels. Text widths and ink counts are compared with each other, not with fixed numbers,
// so they hold for whatever font is installed.
TEST(Colors, ConstantsAreBgr) {
    EXPECT_EQ(clRed, 0x0000FF);
    EXPECT_EQ(clBlue, 0xFF0000);
    EXPECT_EQ(clNone, 0x1FFFFFFF);
    EXPECT_EQ(clDefault, 0x20000000);
    // The top bit marks a system colour and the low byte is its index, here 15. The cast compares
    // the bit pattern, since that bit is the sign of a signed 32-bit value.
    EXPECT_EQ(std::uint32_t(clBtnFace), 0x8000000Fu);
    EXPECT_EQ(std::uint32_t(clMenuBar), 0x8000001Eu);
    // Red sits in the low byte: 1 | 2 << 8 | 3 << 16 is 0x030201.
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    EXPECT_EQ(GetRValue(0x030201), 1);
    EXPECT_EQ(GetBValue(0x030201), 3);
}

TEST(Colors, SystemColoursResolveToTheClassicScheme) {
    struct Case {
        TColor color;
        COLORREF rgb;
    };
    const Case cases[] = {
        {clBtnFace, RGB(212, 208, 200)},  {clBtnShadow, RGB(128, 128, 128)},
        {clBtnHighlight, RGB(255, 255, 255)}, {cl3DDkShadow, RGB(64, 64, 64)},
        {clWindow, RGB(255, 255, 255)},   {clWindowText, RGB(0, 0, 0)},
        {clHighlight, RGB(10, 36, 106)},  {clInfoBk, RGB(255, 255, 225)},
        {clRed, RGB(255, 0, 0)},          {clNone, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(ColorToString(k.color));
        EXPECT_EQ(ColorToRGB(k.color), k.rgb);
    }
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), ColorToRGB(clBtnFace));
    // An index outside the table answers 0, which is also black, so the result alone cannot tell
    // the two apart.
    EXPECT_EQ(GetSysColor(99), 0u);
}

TEST(Colors, NamesRoundTrip) {
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(clSilver), "clSilver");  // the first of two names for $C0C0C0
    // A colour without a name is written as $ and eight hex digits, and the same form is read back
    // below.
    EXPECT_EQ(ColorToString(TColor(0x123456)), "$00123456");
    EXPECT_EQ(StringToColor("clbtnface"), clBtnFace);
    EXPECT_EQ(StringToColor("$00123456"), 0x123456);
    // Plain decimal is accepted too: 255 is 0xFF, a full low byte, which is red.
    EXPECT_EQ(StringToColor("255"), clRed);
    EXPECT_EQ(StringToColor(ColorToString(clInfoBk)), clInfoBk);
    EXPECT_THROW(StringToColor("clNoSuch"), EConvertError);
}

TEST(GraphicsObjects, FontAssignCopiesAndNotifiesOnce) {
    TFont a, b;
    a.SetName("돋움");
    a.SetSize(11);
    a.SetColor(clRed);
    a.SetStyle(fsBold | fsUnderline);
    a.SetCharset(HANGEUL_CHARSET);
    int fired = 0;
    // Attached only now, so that the count covers the assignment alone and not the setup of a.
    b.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &b);
        ++fired;
    };
    // Five properties differ here, yet the copy must raise one event, sent by the target and not
    // the source.
    b.Assign(&a);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(b.Name(), AnsiString("돋움"));
    EXPECT_EQ(b.Size(), 11);
    EXPECT_EQ(b.Color(), clRed);
    EXPECT_EQ(b.Style(), TFontStyles(fsBold | fsUnderline));
    EXPECT_EQ(b.Charset(), HANGEUL_CHARSET);
    b.SetColor(clRed);  // no change, no event
    EXPECT_EQ(fired, 1);
    b.SetStyle(fsItalic);
    EXPECT_EQ(fired, 2);
    TPen pen;
    EXPECT_THROW(b.Assign(&pen), EConvertError);
}

TEST(GraphicsObjects, EveryFontChangeIsMeasuredThoughCanvasesShareTheirFonts) {
    EXPECT_EQ(TFont::MapFaceName(" Gulim "), "NanumGothic");
    EXPECT_EQ(TFont::MapFaceName("바탕"), "NanumMyeongjo");
    EXPECT_EQ(TFont::MapFaceName("바탕"), "NanumMyeongjo") << "asked again";
    EXPECT_EQ(TFont::MapFaceName("GULIMCHE"), "NanumGothicCoding");
    TBitmap a(10, 10), b(10, 10);
    TCanvas* ca = a.Canvas();
    TCanvas* cb = b.Canvas();
    ca->Font()->SetSize(10);
    cb->Font()->SetSize(20);
    // Reference widths for both sizes; the exact comparisons below fail if a width measured for
    // one size is handed out for another.
    const int small = ca->TextWidth("WWWW"), large = cb->TextWidth("WWWW");
    EXPECT_GT(large, small);
    // Changes back and forth, on one canvas and across two, each measure their own font.
    ca->Font()->SetSize(20);
    EXPECT_EQ(ca->TextWidth("WWWW"), large);
    ca->Font()->SetSize(10);
    EXPECT_EQ(ca->TextWidth("WWWW"), small);
    EXPECT_EQ(cb->TextWidth("WWWW"), large);
    TFont same;
    same.Assign(ca->Font());
    ca->Font()->Assign(&same);
    EXPECT_EQ(ca->TextWidth("WWWW"), small);
    // The style is part of what is shared: bold draws more ink.
    TBitmap page(80, 30, pf24bit);
    // Counts pixels whose low (red) byte is below 0x80, so faint antialiased edges are left out.
    // The page is cleared on each call, which keeps the counts independent.
    const auto ink = [&](TFontStyles style) {
        TCanvas* c = page.Canvas();
        c->Brush()->SetColor(clWhite);
        c->FillRect(TRect{0, 0, 80, 30});
        c->Font()->SetSize(10);
        c->Font()->SetColor(clBlack);
        c->Font()->SetStyle(style);
        c->TextOut(2, 2, "WWWW");
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x) n += (ColorToRGB(c->Pixels(x, y)) & 0xFF) < 0x80;
        return n;
    };
    const int regular = ink(0);
    EXPECT_GT(ink(fsBold), regular);
    // Going back to regular after bold must give the first count again, so no bold face may linger
    // in what is shared.
    EXPECT_EQ(ink(0), regular);
    ca->Font()->SetName("GulimChe");  // fixed pitch: "i" as wide as "W"
    EXPECT_EQ(ca->TextWidth("iiii"), ca->TextWidth("WWWW"));
    ca->Font()->SetName("Gulim");
    EXPECT_LT(ca->TextWidth("iiii"), ca->TextWidth("WWWW"));
}

TEST(GraphicsObjects, BrushColourMakesAClearBrushSolid) {
    TBrush br;
    br.SetStyle(bsClear);
    int fired = 0;
    br.OnChange = [&](TObject*) { ++fired; };
    // The colour and the style both change in this call, but only one event may follow.
    br.SetColor(clRed);
    EXPECT_EQ(br.Style(), bsSolid);
    EXPECT_EQ(fired, 1);
    TPen a, b;
    a.SetColor(clBlue);
    a.SetWidth(3);
    a.SetStyle(psDot);
    a.SetMode(pmXor);
    b.Assign(&a);
    EXPECT_EQ(b.Color(), clBlue);
    EXPECT_EQ(b.Width(), 3);
    EXPECT_EQ(b.Style(), psDot);
    EXPECT_EQ(b.Mode(), pmXor);
}

TEST(GraphicsObjects, CanvasTakesBackgroundAndTextColourFromBrushAndFont) {
    TCanvas c;
    c.Brush()->SetColor(clBtnFace);
    EXPECT_EQ(GetBkColor(&c), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetBkMode(&c), OPAQUE);
    c.Brush()->SetStyle(bsClear);
    EXPECT_EQ(GetBkMode(&c), TRANSPARENT);
    c.Font()->SetColor(clRed);
    EXPECT_EQ(GetTextColor(&c), RGB(255, 0, 0));
    // The setter answers the colour it replaces, here the red that came from the font.
    EXPECT_EQ(SetTextColor(&c, RGB(0, 0, 255)), RGB(255, 0, 0));
    EXPECT_EQ(GetTextColor(&c), RGB(0, 0, 255));
}

TEST(Rects, IntersectUnionAndPoints) {
    TRect r;
    EXPECT_TRUE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
    EXPECT_EQ(r, Rect(5, 5, 10, 10));
    // Right and bottom edges are exclusive, so rectangles that merely meet at x = 10 do not
    // intersect, and the result is reset to zeros.
    EXPECT_FALSE(IntersectRect(r, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
    EXPECT_EQ(r, TRect{});
    EXPECT_TRUE(UnionRect(r, Rect(0, 0, 1, 1), Rect(5, 5, 6, 6)));
    EXPECT_EQ(r, Rect(0, 0, 6, 6));
    EXPECT_TRUE(PtInRect(Rect(0, 0, 10, 10), Point(9, 9)));
    EXPECT_FALSE(PtInRect(Rect(0, 0, 10, 10), Point(10, 5)));
}

TEST(GraphicsObjects, BitmapSizeSetOneSideAtATime) {
    TBitmap b;
    b.SetWidth(5);
    // One side alone gives no pixels, but the width must be remembered until the height arrives.
    EXPECT_TRUE(b.Empty());
    b.SetHeight(6);
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.Height(), 6);
    EXPECT_FALSE(b.Empty());
    TBitmap c;
    c.SetHeight(3);
    // The target already has a height of its own, 3, which the assignment must replace.
    c.Assign(&b);
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(c.Height(), 6);
}

TEST(Colors, TheNameTableIsEnumeratedInOrder) {
    std::vector<AnsiString> names;
    GetColorValues([&](const AnsiString& n) { names.push_back(n); });
    ASSERT_GT(names.size(), 40u);
    EXPECT_EQ(names.front(), "clBlack");
    EXPECT_EQ(names[1], "clMaroon");
    for (const AnsiString& n : names) {
        TColor c;
        EXPECT_TRUE(IdentToColor(n, c)) << n;
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), AnsiString("clBtnFace")), 1);
}

TEST(Fonts, FamiliesCarryTheirPitchAndOutlineBits) {
    const std::vector<TFontFamily> all = EnumFontFamilies();
    ASSERT_FALSE(all.empty());
    for (const TFontFamily& f : all) {
        EXPECT_FALSE(f.Name.empty());
        // Exactly one of the two: a variable pitch, or a fixed one of the modern family.
        const bool variable = f.PitchAndFamily & TMPF_FIXED_PITCH;
        // Despite its name, TMPF_FIXED_PITCH is set for a variable pitch. The family is in the
        // high four bits, hence the 0xF0 mask.
        const bool modern = (f.PitchAndFamily & 0xF0) == FF_MODERN;
        EXPECT_NE(variable, modern) << f.Name;
    }
    auto find = [&](const char* name) {
        for (const TFontFamily& f : all)
            if (f.Name == name) return int(f.PitchAndFamily);
        // With -1 all bits are set, so the callers test for >= 0 before looking at any flag; a
        // font that is not installed skips its checks.
        return -1;
    };
    // The test machine's fonts: a monospaced and a proportional outline family.
    if (const int mono = find("DejaVu Sans Mono"); mono >= 0) {
        EXPECT_FALSE(mono & TMPF_FIXED_PITCH);
        EXPECT_TRUE(mono & TMPF_TRUETYPE);
    }
    if (const int sans = find("DejaVu Sans"); sans >= 0) EXPECT_TRUE(sans & TMPF_FIXED_PITCH);
}
