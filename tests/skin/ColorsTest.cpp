/*
 * Checks the colour arithmetic on 32-bit pixels and the start-up of the theme and platform
 * variables. The integer routines are compared with a table of precomputed rows, and conversions,
 * hue and saturation, fills and the key colour with worked values. Two of the tests touch shared
 * state: the system colours are set by a start-up call before they are read, and the theme library
 * keeps a reference count that its test expects to find at zero and leaves there.
 */
#include <gtest/gtest.h>

#include <vector>

#include "skin/ZoColors.h"
#include "skin/ZoThemes.h"

namespace {

// One line of the table included below. The rows fill the fields by position, so their order must
// match the data: the inputs first, then the expected result of each routine.
struct IntegerRow {
    TKColor src, dst;
    Byte dR, dG, dB, dA;
    int step;
    Word a, b, c;
    TKColor blend, raised, sunken, brightness;
    std::uint32_t swap;
    Word mulDiv;
};

const IntegerRow kIntegerRows[] = {
#include "data/ColorTable.inc"
};

TEST(Colors, IntegerRoutinesMatchTheTableMadeFromTheFormulas) {
    for (const IntegerRow& r : kIntegerRows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.src << " " << r.dst);
        EXPECT_EQ(BlendPixel(r.src, r.dst), r.blend);
        EXPECT_EQ(RaisedColor(r.src, r.dR, r.dG, r.dB, r.dA), r.raised);
        EXPECT_EQ(SunkenColor(r.src, r.dR, r.dG, r.dB, r.dA), r.sunken);
        EXPECT_EQ(ChangeBrightness(r.src, r.step), r.brightness);
        EXPECT_EQ(ColorSwap(r.src), r.swap);
        EXPECT_EQ(MulDiv16(r.a, r.b, r.c), r.mulDiv);
        // BlendLine writes over its target, so it works on a copy of the constant row. A run of
        // one pixel must give the same as BlendPixel.
        TKColor line = r.dst;
        BlendLine(&r.src, &line, 1);
        EXPECT_EQ(line, r.blend);
    }
}

TEST(Colors, Conversions) {
    // The channels are clamped: 300, -5 and 128 become FF, 00 and 80. Alpha is not clamped when
    // raised, so 255 + 1 wraps to 0. Blending half-opaque white over opaque black gives 80 in the
    // channels, and the alpha is mixed by the same rule, 128 * 128 / 255 + 127 = 191, which is BF.
    struct {
        TKColor got, want;
    } cases[] = {
        {KColor(300, -5, 128, 7), 0x07FF0080},
        {KColor(TColor(0x000000FF), 255), 0xFFFF0000},
        {TKColor(KColorToColor(0xFFFF0000)), 0x000000FF},
        {ColorSwap(0x00123456), 0xFF563412},
        {RaisedColor(0xFF808080, 200), 0xFFFFFFFF},
        {RaisedColor(0xFF808080, 0, 0, 0, 1), 0x00808080},
        {SunkenColor(0xFF101010, 0x20), 0xFF000000},
        {ChangeBrightness(0x80102030, -0x20), 0xFF000010},
        {BlendPixel(0x80FFFFFF, 0xFF000000), 0xBF808080},
        {BlendPixel(0x00123456, 0xFFABCDEF), 0xFFABCDEF},
        {BlendPixel(0xFF123456, 0x00ABCDEF), 0xFF123456},
        {KColor(TKColorRec{0x56, 0x34, 0x12, 0x9A}), 0x9A123456},
        // A system colour is resolved before the swap.
        {KColor(clBtnFace, 0x40), KColor(TColor(ColorToRGB(clBtnFace)), 0x40)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.got;
    // The pixel layout: B, G, R, A in memory.
    TKColor px = 0x11223344;
    auto* rec = reinterpret_cast<TKColorRec*>(&px);
    EXPECT_EQ(rec->B, 0x44);
    EXPECT_EQ(rec->A, 0x11);
}

TEST(Colors, HslAtSinglePrecision) {
    // Without saturation the hue has no influence, so all four give the same grey.
    for (float h : {0.0f, 0.25f, 0.7f, 1.0f}) EXPECT_EQ(HSLtoRGB(h, 0, 0.5f), 0xFF808080u);
    struct {
        float h, s, l;
        TKColor want;
    } toRgb[] = {
        {0, 1, 0.5f, 0xFFFF0000},       {1.0f / 3, 1, 0.5f, 0xFF00FF00},
        {2.0f / 3, 1, 0.5f, 0xFF0000FF}, {0.5f, 1, 0.5f, 0xFF00FFFF},
        {-0.5f, 1, 0.5f, 0xFF00FFFF},   {0.1f, 0.5f, 0.75f, 0xFFDFC69F},
    };
    // A hue below zero wraps round the circle: -0.5 gives the same cyan as 0.5.
    for (const auto& c : toRgb) EXPECT_EQ(HSLtoRGB(c.h, c.s, c.l), c.want) << c.h;

    float h, s, l;
    RGBtoHSL(0xFF0000FF, h, s, l);
    EXPECT_FLOAT_EQ(h, 2.0f / 3);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(l, 0.5f);
    RGBtoHSL(0x12646464, h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 0);
    RGBtoHSL(0xFFFF00FF, h, s, l);  // red is the largest: the negative hue wraps
    EXPECT_FLOAT_EQ(h, 5.0f / 6);

    // Every opaque colour on a coarse lattice survives the round trip within one step.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 51)
            for (int b = 0; b < 256; b += 85) {
                // The steps of 17, 51 and 85 divide 255, so both ends of each channel are covered,
                // with 16 * 6 * 4 = 384 colours in all.
                TKColor c = KColor(Smallint(r), Smallint(g), Smallint(b), 255);
                RGBtoHSL(c, h, s, l);
                TKColor back = HSLtoRGB(h, s, l);
                // Compares blue, green and red one by one. A difference of 1 is allowed for
                // rounding on the way through floating point.
                for (int sh : {0, 8, 16})
                    EXPECT_LE(std::abs(int((back >> sh) & 0xFF) - int((c >> sh) & 0xFF)), 1)
                        << std::hex << c;
            }
}

TEST(Colors, HueShift) {
    EXPECT_EQ(ChangeHue(0x10808080, 100), 0xFF808080u);  // grey stays grey, opaque
    // The circle has 255 steps, so a third is 85 and red turns into pure green.
    EXPECT_EQ(ChangeHue(0xFFFF0000, 85), 0xFF00FF00u);   // a third of the circle
    EXPECT_EQ(ChangeHue(0x00FF0000, 0), 0xFFFF0000u);
    // Blue is hue 170: 170 + 100 = 270 wraps by 255 to 15, not by 256 to 14.
    EXPECT_EQ(ChangeHue(0xFF0000FF, 100), HSLtoRGB(15.0f / 255, 1, 0.5f));
    // A negative shift wraps by 255 as well: 0 - 10 becomes 245.
    EXPECT_EQ(ChangeHue(0xFFFF0000, -10), HSLtoRGB(245.0f / 255, 1, 0.5f));
}

TEST(Colors, FillsAndAlphaMarks) {
    const int w = 5, h = 4;
    std::vector<TKColor> px(w * h, 0x11223344);
    // Right and bottom are inclusive, so columns 1 to 3 and rows 1 to 2 make 6 pixels.
    FillLongwordRect(px.data(), w, h, 1, 1, 3, 2, 0xAABBCCDD);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(px[y * w + x], (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 0xAABBCCDDu : 0x11223344u);
    // Column 0 from row 0 to row 3. Only the top byte is replaced, so 11223344 becomes 7F223344.
    FillAlphaRect(px.data(), w, h, 0, 0, 0, 3, 0x7F);
    EXPECT_EQ(px[3 * w], 0x7F223344u);
    EXPECT_EQ(px[3 * w + 1], 0x11223344u);

    // A copy to prove that reversed rectangles and counts of zero or less write nothing at all.
    std::vector<TKColor> before = px;
    TKColor src = 0x80FFFFFF;
    FillLongwordRect(px.data(), w, h, 3, 0, 2, 1, 0);  // right < left
    FillLongwordRect(px.data(), w, h, 0, 2, 1, 1, 0);  // bottom < top
    for (int n : {0, -3}) {
        FillLongword(px.data(), n, 0);
        FillAlpha(px.data(), n, 0);
        BlendLine(&src, px.data(), n);
    }
    EXPECT_EQ(px, before);

    std::vector<TKColor> keyed = {0xFF00FF00, 0x0000FF00, 0x8000FF00, 0xFF00FE00, 0xFF10FF00};
    // The length is in bytes, 5 * 4 = 20. A pixel matches by its colour alone, whatever its alpha,
    // and loses only the alpha. One step off in a channel, as in FE00, is no match.
    ClearAlpha(keyed.data(), int(keyed.size() * 4), 0xFF00FF00);
    EXPECT_EQ(keyed, (std::vector<TKColor>{0x0000FF00, 0x0000FF00, 0x0000FF00, 0xFF00FE00,
                                           0xFF10FF00}));
}

TEST(Colors, ConstantsAndKey) {
    EXPECT_EQ(ckTransparent, 0x007F007Fu);
    EXPECT_EQ(ckGray, 0xFF7F7F7Fu);
    // The key is recognised with any alpha, here FF in place of the 00 in the constant.
    EXPECT_TRUE(IsKeyPixel(0xFF7F007F));
    EXPECT_FALSE(IsKeyPixel(0x007F0080));
    // Start-up takes three of them from the system colours, opaque.
    InitSystemKColors();
    EXPECT_EQ(ckBtnFace, KColor(TColor(ColorToRGB(clBtnFace)), 255));
    EXPECT_EQ(ckWindow, KColor(TColor(ColorToRGB(clWindow)), 255));
    EXPECT_EQ(ckBtnShadow, KColor(TColor(ColorToRGB(clBtnShadow)), 255));
    EXPECT_EQ(ckMenu, 0xFFEDEDEEu);
}

TEST(Themes, BindingCountsAndStaysAbsent) {
    ASSERT_EQ(ThemeLibraryReferences(), 0);
    // The count goes up although the binding reports failure, so each call still needs its own
    // release.
    EXPECT_FALSE(InitThemeLibrary());
    EXPECT_FALSE(InitThemeLibrary());
    EXPECT_EQ(ThemeLibraryReferences(), 2);
    EXPECT_FALSE(UseThemes());
    // The entry points stay null, so callers have to ask UseThemes before going through them.
    EXPECT_EQ(OpenThemeData, nullptr);
    EXPECT_EQ(EnableTheming, nullptr);
    FreeThemeLibrary();
    EXPECT_EQ(ThemeLibraryReferences(), 1);
    FreeThemeLibrary();
    FreeThemeLibrary();  // below zero it stays at zero
    EXPECT_EQ(ThemeLibraryReferences(), 0);
    ThemesStartUp();
    EXPECT_EQ(ThemeLibraryReferences(), 1);
    ThemesShutDown();
    EXPECT_EQ(ThemeLibraryReferences(), 0);
}

TEST(Themes, PlatformIsTheNtFamily) {
    IdentifyPlatform();
    IdentifyPlatformLate();
    EXPECT_TRUE(IsWinNT);
    EXPECT_FALSE(IsWin98);
    EXPECT_TRUE(IsWindowsNT);
    EXPECT_EQ(VerInfo.dwMajorVersion, 5u);
    EXPECT_EQ(VerInfo.dwMinorVersion, 1u);
    TOSVersionInfo small;
    // The caller states the size of its record, and one too small for the structure is refused.
    small.dwOSVersionInfoSize = 20;
    EXPECT_FALSE(GetVersionEx(&small));
    EXPECT_EQ(WordWraps[0], 0);
    EXPECT_EQ(WordWraps[1], 16);
}

}  // namespace
