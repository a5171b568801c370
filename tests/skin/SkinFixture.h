#pragma once
// Tests of the skinned controls: the skin library started before each test and shut down
// after it, on the shared control fixture.
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>

#include "platform/controls/ScreenCanvas.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Graphics.h"
#include "skin/ZoMenuViews.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlPicture.h"
#include "tests/support/ControlsFixture.h"

// A colour as the 24-bit value a picture's pixel holds (system colours resolved).
inline unsigned Rgb(TColor c) { return unsigned(ColorToRGB(c)) & 0xFFFFFF; }
// One channel of a colour: red at shift 0, green at 8, blue at 16.
inline int Channel(TColor c, int shift) { return int((ColorToRGB(c) >> shift) & 0xFF); }
// Whether two colours are within the tolerance in every channel (smoothed text, blends).
inline bool Near(TColor a, TColor b, int tolerance = 3) {
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
    return true;
}

// Paints a row of 16 x 16 images for an image list, one colour each, from the left.
inline void PaintStrip(TBitmap& strip, std::initializer_list<TColor> colours) {
    int left = 0;
    for (TColor c : colours) {
        strip.Canvas()->Brush()->SetColor(c);
        strip.Canvas()->FillRect({left, 0, left + 16, 16});
        left += 16;
    }
}

// The screen point of a point of the form's window, its own frame included.
inline TPoint WindowToScreen(TForm* f, int x, int y) {
    const TPoint o = f->ClientOrigin();
    const TRect c = f->OwnClientRect();
    return {o.X - c.Left + x, o.Y - c.Top + y};
}

// A key pressed on the control with the modifiers held; with Alt it comes as a system key.
inline void Key(TWinControl* c, Word vk, unsigned mods = qtdrv::NoMod) {
    qtdrv::HoldModifiers(mods);
    c->Perform(mods & qtdrv::Alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, mods & qtdrv::Alt ? 0x20000000 : 0);
    qtdrv::HoldModifiers(qtdrv::NoMod);
}
// Characters typed into the control, one WM_CHAR each.
inline void Type(TWinControl* c, const char* chars) {
    for (const char* p = chars; *p; ++p) c->Perform(WM_CHAR, Byte(*p), 0);
}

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
        // What an earlier test left of the input: no key or mouse button held (a menu loop
        // drops keys while the left button is down), and no point the menu loop saw last (it
        // ignores a move to that point).
        qtdrv::HoldModifiers(qtdrv::NoMod);
        LastMousePos = {-1, -1};
    }
    void TearDown() override {
        ControlsTest::TearDown();
        ZoControlsShutDown();
    }
};
