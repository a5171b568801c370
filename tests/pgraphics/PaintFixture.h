/*
 * Gives each test a fresh 60 x 40 bitmap and its canvas; a derived SetUp must call this one before
 * it paints, since c is null until then.
 */
#pragma once
// A white 24-bit bitmap to paint on and read back.
#include <gtest/gtest.h>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/GuiInit.h"

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        bmp.SetPixelFormat(pf24bit);
        bmp.SetSize(60, 40);
        c = bmp.Canvas();
    }
    TColor At(int x, int y) { return c->Pixels(x, y); }
    static TColor Rgb(int r, int g, int b) { return TColor(RGB(Byte(r), Byte(g), Byte(b))); }
    static TColor Sys(int index) { return TColor(GetSysColor(index)); }

    TBitmap bmp;
    TCanvas* c = nullptr;
};
