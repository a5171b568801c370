#pragma once
// Panels on a form that is never shown: painted by PaintTo into a bitmap and read back at
// chosen pixels; the mouse reaches them as messages.
#include <memory>

#include "controls/VekPanel.h"
#include "tests/support/ControlsFixture.h"

namespace paneltest {

class PanelTest : public ControlsTest {
protected:
    // A panel on the test form, without bevels unless asked.
    template <class P = TVekPanel>
    P* NewPanel(int l, int t, int w, int h) {
        P* p = Child<P>(Form(800, 600), l, t, w, h);
        p->SetBevelOuter(bvNone);
        return p;
    }
    TBitmap* Paint(TWinControl* c) {
        bmp_ = std::make_unique<TBitmap>(c->Width(), c->Height(), pf24bit);
        bmp_->Canvas()->Brush()->SetColor(TColor(0x123456));
        bmp_->Canvas()->FillRect({0, 0, c->Width(), c->Height()});
        c->PaintTo(bmp_->Canvas(), 0, 0);
        return bmp_.get();
    }
    TColor At(int x, int y) const { return bmp_->Canvas()->Pixels(x, y); }
    static TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }
    static LPARAM Pt(int x, int y) { return MakeLParam(x, y); }
    // A press and release at a client point.
    static void Click(TControl* c, int x, int y) {
        c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(x, y));
        c->Perform(WM_LBUTTONUP, 0, Pt(x, y));
    }

    std::unique_ptr<TBitmap> bmp_;
};

inline int Red(TColor c) { return GetRValue(ColorToRGB(c)); }
inline int Green(TColor c) { return GetGValue(ColorToRGB(c)); }
inline int Blue(TColor c) { return GetBValue(ColorToRGB(c)); }

}  // namespace paneltest
