#pragma once
// A control's picture read back pixel by pixel: a bitmap of the control's size, in the pixel
// format the test chose, that the control paints into over black.
#include <memory>

#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

class ControlPicture {
protected:
    explicit ControlPicture(TPixelFormat format = pf32bit) : format_(format) {}

    TBitmap* Paint(TWinControl* c) {
        Ground(c, clBlack);
        c->PaintTo(bmp->Canvas(), 0, 0);
        return bmp.get();
    }
    // A fresh picture of the control's size in one colour, for paints other than PaintTo.
    TBitmap* Ground(TWinControl* c, TColor colour) {
        bmp = std::make_unique<TBitmap>(c->Width(), c->Height(), format_);
        bmp->Canvas()->Brush()->SetColor(colour);
        bmp->Canvas()->FillRect({0, 0, c->Width(), c->Height()});
        return bmp.get();
    }
    TColor At(int x, int y) { return bmp->Canvas()->Pixels(x, y); }
    // How many pixels inside r the test's predicate takes.
    template <class Pred>
    int CountPixels(const TRect& r, Pred pred) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += bool(pred(At(x, y)));
        return n;
    }
    static TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

    std::unique_ptr<TBitmap> bmp;

private:
    TPixelFormat format_;
};
