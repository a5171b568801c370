/*
 * Checks the helper functions for tokens, rectangles, strings in streams, monitors, drawing and
 * mouse capture. The parsing and rectangle tests compare plain values, while the drawing tests
 * paint on a small white bitmap and read its pixels back. Several helpers change the argument they
 * are given as well as returning a result, so the tests check or reset that variable between
 * calls. Whatever needs windows, fonts or system metrics calls InitForms first.
 */
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/controls/Forms.h"
#include "skin/ZoBitmap.h"
#include "skin/ZoUtils.h"

namespace {

// GetToken cuts the first token off the text and leaves the rest in it. The separator and blanks
// around it are dropped, so "12, 34" leaves "34". A separator at the very start gives an empty
// token, as with "(1,2)", so an empty token does not mean the text is used up.
TEST(ZoUtils, Tokens) {
    const struct {
        AnsiString text, token, rest;
    } cases[] = {
        {"a=b", "a", "b"},      {"  x", "", "x"},       {"", "", ""},
        {"12, 34", "12", "34"}, {"(1,2)", "", "1,2)"},  {"word", "word", ""},
        {"k: v ; w", "k", "v ; w"},
        // The whole text is scanned whatever its length.
        {AnsiString(256, 'z'), AnsiString(256, 'z'), ""},
        {AnsiString(300, 'y') + ",1", AnsiString(300, 'y'), "1"},
    };
    for (const auto& c : cases) {
        AnsiString text = c.text;
        EXPECT_EQ(GetToken(text), c.token) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(ZoUtils, RectangleText) {
    EXPECT_EQ(RectToString({1, 2, 30, 40}), "(1,2,30,40)");
    EXPECT_EQ(RectToString({-1, 0, -30, 7}), "(-1,0,-30,7)");
    // Blanks and the outer parentheses are optional. One unreadable or missing number voids the
    // whole rectangle: "10,20,x,40" gives all zeros, not a rectangle with one zero in it.
    const struct {
        AnsiString text;
        TRect want;
    } cases[] = {
        {"10, 20, 30, 40", {10, 20, 30, 40}}, {"10,20,x,40", {}},
        {"(1,2,30,40)", {1, 2, 30, 40}},      {" (-1, 0,-30,7) ", {-1, 0, -30, 7}},
        {"1,2,3", {}},                        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(StringToRect(c.text), c.want) << c.text;
    for (TRect r : {TRect{1, 2, 3, 4}, TRect{-100, 0, 7, -8}})
        EXPECT_EQ(StringToRect(RectToString(r)), r);
}

TEST(ZoUtils, RectangleArithmetic) {
    TRect r{0, 0, 10, 10};
    // The slack is halved towards zero: (15 - 10) / 2 gives 2 and (5 - 10) / 2 gives -2, not -3.
    // The rectangle passed in is moved as well, hence the reset before each call.
    EXPECT_EQ(RectCenter(r, {0, 0, 15, 15}), (TRect{2, 2, 12, 12}));
    r = {0, 0, 10, 10};
    EXPECT_EQ(RectCenter(r, {0, 0, 5, 5}), (TRect{-2, -2, 8, 8}));
    EXPECT_EQ(r, (TRect{-2, -2, 8, 8}));
    r = {3, 3, 7, 5};
    // Centred on one axis, aligned to the top or left edge on the other: the top is 10 + (10 - 2)
    // / 2 = 14 here, and the left is 10 + (10 - 4) / 2 = 13 in the next case.
    EXPECT_EQ(RectVCenter(r, {10, 10, 20, 20}), (TRect{10, 14, 14, 16}));
    r = {3, 3, 7, 5};
    EXPECT_EQ(RectHCenter(r, {10, 10, 20, 20}), (TRect{13, 10, 17, 12}));
    EXPECT_EQ(RectOffset({0, 0, 10, 10}, 2), (TRect{-2, -2, 12, 12}));
    EXPECT_EQ(RectOffset({0, 0, 10, 10}, -3), (TRect{3, 3, 7, 7}));
    EXPECT_TRUE(CompareRect({1, 2, 3, 4}, {1, 2, 3, 4}));
    EXPECT_FALSE(CompareRect({1, 2, 3, 4}, {1, 2, 3, 5}));
    const std::vector<TPoint> tri = {{0, 0}, {10, 0}, {0, 10}};
    EXPECT_TRUE(PointInPolygon({2, 2}, tri));
    EXPECT_FALSE(PointInPolygon({8, 8}, tri));
    // Two points enclose no area, so even a point equal to a corner is outside.
    EXPECT_FALSE(PointInPolygon({0, 0}, {{0, 0}, {1, 1}}));
}

TEST(ZoUtils, StreamStrings) {
    TMemoryStream m;
    WriteString(&m, "Face");
    WriteString(&m, "");
    // Each string is a 4-byte count followed by its characters: 4 + 4 for "Face" and 4 + 0 for the
    // empty one.
    EXPECT_EQ(m.Size(), 12);
    m.SetPosition(0);
    EXPECT_EQ(ReadString(&m), "Face");
    EXPECT_EQ(ReadString(&m), "");
    // Only 4 characters follow the count, so 5 is just one too many; the others are huge, or
    // negative if read as signed. Each must raise an error instead of returning a short string.
    for (Cardinal count : {Cardinal(-1), Cardinal(5), Cardinal(0x7FFFFFFF)}) {
        TMemoryStream s;
        Byte raw[8] = {Byte(count), Byte(count >> 8), Byte(count >> 16), Byte(count >> 24), 'a', 'b', 'c', 'd'};
        s.Write(raw, 8);
        s.SetPosition(0);
        EXPECT_THROW(ReadString(&s), EReadError) << count;
    }
}

TEST(ZoUtils, KeyboardIntervalsAndMonitors) {
    InitForms();
    EXPECT_EQ(GetKeyBoardDelayInterval(), 400);
    EXPECT_EQ(GetKeyBoardSpeedInterval(), 14);
    TRect work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(GetRectOfPrimaryMonitor(true), work);
    const TRect screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_EQ(GetRectOfPrimaryMonitor(false), screen);
    EXPECT_EQ(GetRectOfMonitorContainingRect({5, 5, 9, 9}, false), screen);
    // A point off the screen and a null window both fall back to the primary monitor. True asks
    // for the work area, false for the full screen.
    EXPECT_EQ(GetRectOfMonitorContainingPoint({-50, -50}, true), work);
    EXPECT_EQ(GetRectOfMonitorContainingWindow(nullptr, true), work);
}

class ZoCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        bmp.SetSize(12, 12);
        bmp.Clear(0xFFFFFFFF);
        c = bmp.Canvas();
    }
    // Converts the pixel to a COLORREF so it can be compared with RGB values; ckNone becomes
    // CLR_INVALID and cannot pass for a colour.
    COLORREF At(int x, int y) { return bmp.GetPixel(x, y) == ckNone ? CLR_INVALID : KColorToColor(bmp.GetPixel(x, y)); }
    TZoBitmap bmp;
    TCanvas* c = nullptr;
};

TEST_F(ZoCanvasTest, EdgeAndBevelGeometry) {
    // The first colour takes the left and top sides, but the corners at (3,0) and (0,3) belong to
    // the second. The inside is left unpainted.
    DrawEdge(c, TRect{0, 0, 4, 4}, clRed, clBlue);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}) EXPECT_EQ(At(x, y), COLORREF(clRed)) << x << y;
    for (auto [x, y] : {std::pair{3, 0}, {3, 3}, {0, 3}, {2, 3}}) EXPECT_EQ(At(x, y), COLORREF(clBlue)) << x << y;
    EXPECT_EQ(At(1, 1), COLORREF(clWhite));

    bmp.Clear(0xFFFFFFFF);
    TRect r{0, 0, 10, 10};
    DrawBevel(c, r, BevelSide(kbsLeft) | BevelSide(kbsTop), 2, clRed, clBlue);
    // The rectangle shrinks by the width of 2 on the requested sides only, leaving the area inside
    // the bevel for the caller. A width of 0 leaves it unchanged.
    EXPECT_EQ(r, (TRect{2, 2, 10, 10}));
    EXPECT_EQ(At(1, 5), COLORREF(clRed));
    EXPECT_EQ(At(9, 5), COLORREF(clWhite));  // no right side asked for
    r = {0, 0, 10, 10};
    DrawBevel(c, r, kbsAllSides, 0, clRed, clBlue);
    EXPECT_EQ(r, (TRect{0, 0, 10, 10}));
}

TEST_F(ZoCanvasTest, GradientBandsAndHalftones) {
    // Column i of 3 gets i/3 of the way: 255, 90 and 30 become 85, 30 and 10 at the first step.
    // The end colour itself is not reached; the last band is at two thirds.
    FillGradientRect(c, TRect{0, 0, 3, 2}, TColor(RGB(0, 0, 0)), TColor(RGB(255, 90, 30)), false);
    EXPECT_EQ(At(0, 1), RGB(0, 0, 0));
    EXPECT_EQ(At(1, 1), RGB(85, 30, 10));
    EXPECT_EQ(At(2, 1), RGB(170, 60, 20));
    EXPECT_EQ(At(3, 1), RGB(255, 255, 255));
    FillGradientRect(c, TRect{0, 4, 2, 14}, clRed, clBlue, true);
    EXPECT_EQ(At(0, 4), COLORREF(clRed));
    FillGradientRect(c, TRect{5, 5, 5, 9}, clRed, clBlue, true);  // no width: nothing
    EXPECT_EQ(At(5, 5), RGB(255, 255, 255));

    bmp.Clear(0xFFFFFFFF);
    FillHalftoneRect(c, TRect{0, 0, 2, 2}, clRed, clBlue);
    // Pixels with an even x + y take the second colour, the odd ones the first.
    EXPECT_EQ(At(0, 0), COLORREF(clBlue));
    EXPECT_EQ(At(1, 1), COLORREF(clBlue));
    EXPECT_EQ(At(1, 0), COLORREF(clRed));
    EXPECT_EQ(At(0, 1), COLORREF(clRed));
    bmp.Clear(0xFFFFFFFF);
    FillHalftoneRect(c, TRect{-5, -5, 0, 0}, clRed, clBlue);
    for (int i = 0; i < 144; ++i) ASSERT_EQ(bmp.Bits()[i], 0xFFFFFFFFu);
}

TEST_F(ZoCanvasTest, TextAndCaptionShortening) {
    c->Font()->SetName("Arial");
    c->Font()->SetHeight(-11);
    const WideString text = u"Hello world";
    const int full = TextWidth(c, text, 0);
    EXPECT_GT(full, 0);
    EXPECT_GT(TextHeight(c, text), 0);
    EXPECT_EQ(FormatStr(c, text, full), text);
    // The dots are kept even where they are wider than the space given, so a result can exceed a
    // very small width.
    EXPECT_EQ(FormatStr(c, text, 1), u"...");
    WideString cut = FormatStr(c, text, full - 1);
    // Stops the test before size() - 3 could wrap around on a shorter string.
    ASSERT_GE(cut.size(), 3u);
    EXPECT_EQ(cut.substr(cut.size() - 3), u"...");
    EXPECT_LE(TextWidth(c, cut, 0), full - 1);
    TRect r{0, 0, 12, 12};
    c->Font()->SetColor(clBlack);
    EXPECT_GT(DrawText(c, WideString(u"W"), r, 0), 0);
    int dark = 0;
    // The mask leaves out the alpha byte, so only a change of colour counts as a painted pixel.
    for (int i = 0; i < 144; ++i) dark += (bmp.Bits()[i] & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(dark, 0);
}

// The first window keeps the capture until every CaptureMouse has had its EndCapture. A surplus
// EndCapture must not take the count below zero, or the next CaptureMouse would not be seen as the
// first and hb would get no capture.
TEST(ZoUtils, CaptureNests) {
    InitForms();
    TForm a(nullptr), b(nullptr);
    const HWND ha = a.Handle(), hb = b.Handle();
    CaptureMouse(ha);
    CaptureMouse(hb);  // nested: only counted
    EXPECT_EQ(CaptureHandle, ha);
    EXPECT_EQ(GetCapture(), ha);
    EndCapture();
    EXPECT_EQ(GetCapture(), ha);
    EndCapture();
    EXPECT_EQ(CaptureHandle, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EndCapture();  // one too many: nothing further
    CaptureMouse(hb);
    EXPECT_EQ(GetCapture(), hb);
    EndCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
