#pragma once
// Tests of the skinned controls: the skin library started before each test and shut down
// after it, on the shared control fixture.
#include <memory>

#include "platform/graphics/Graphics.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

class SkinControlsTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ZoControlsStartUp();
    }
    void TearDown() override {
        ControlsTest::TearDown();
        ZoControlsShutDown();
    }
};

// A control's picture, painted by PaintTo over black, and its pixels.
class ControlPicture {
protected:
    TBitmap* Paint(TWinControl* c) {
        bmp = std::make_unique<TBitmap>(c->Width(), c->Height(), pf32bit);
        bmp->Canvas()->Brush()->SetColor(clBlack);
        bmp->Canvas()->FillRect({0, 0, c->Width(), c->Height()});
        c->PaintTo(bmp->Canvas(), 0, 0);
        return bmp.get();
    }
    TColor At(int x, int y) { return bmp->Canvas()->Pixels(x, y); }
    static TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }
    std::unique_ptr<TBitmap> bmp;
};
