#pragma once
// The hint window whose text is mini-HTML: sized and painted by HTMLDrawEx. The grid makes
// it the application's hint window class while its HTML hints are on. The grid's balloon
// hints use the platform's balloon tool tip.
#include "platform/controls/Balloon.h"
#include "platform/controls/Controls.h"

class THTMLHintWindow : public THintWindow {
public:
    explicit THTMLHintWindow(TComponent* AOwner);
    AnsiString ClassName() const override { return "THTMLHintWindow"; }
    // Wraps at 1008 pixels, adds 16 x 4 pixels round the text and keeps the window 2 pixels
    // inside the screen when it fits there.
    void ActivateHint(const TRect& Rect, const AnsiString& AHint) override;
    // (0, 0, width, height) of the text wrapped at MaxWidth.
    TRect CalcHintRect(int MaxWidth, const AnsiString& AHint, void* AData) override;

    int HintTextWidth = 0;  // the measured size of the current hint text
    int HintTextHeight = 0;

protected:
    void Paint() override;

private:
    // Measures Text in r with wrapping (MeasureOnly) or draws it; returns the size.
    TSize Render(const AnsiString& Text, TRect r, bool measure);
};
