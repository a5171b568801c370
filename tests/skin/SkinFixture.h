#pragma once
// Tests of the skinned controls: the skin library started before each test and shut down
// after it, on the shared control fixture.
#include <functional>
#include <memory>

#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Graphics.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

// A colour as the 24-bit value a picture's pixel holds (system colours resolved).
inline unsigned Rgb(TColor c) { return unsigned(ColorToRGB(c)) & 0xFFFFFF; }

// A control that runs what a test gives it when the probe message reaches it (a loop that
// dispatches other windows' messages runs it from inside), and counts its left presses.
constexpr UINT WM_PROBE = WM_USER + 77;
class TProbe : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::function<void()> OnProbe;
    int Clicks = 0;
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_PROBE && OnProbe) return OnProbe();
        if (m.Msg == WM_LBUTTONDOWN) ++Clicks;
        TWinControl::Dispatch(m);
    }
};

// A desktop of one colour, or one that cannot be read.
class TScriptedDesktop : public IScreenReader {
public:
    TColor colour = clWhite;
    bool readable = true;
    bool Read(TBitmap& Picture) override {
        if (!readable) return false;
        Picture.SetSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        Picture.Canvas()->Brush()->SetColor(colour);
        Picture.Canvas()->FillRect({0, 0, Picture.Width(), Picture.Height()});
        return true;
    }
    bool Readable() override { return readable; }
};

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
