#pragma once
// The screen as a canvas. Other programs' windows are out of reach here, so screen drawing
// lands on an overlay: a frameless, top-most, input-transparent window over the primary
// screen, made on first use. Its picture starts as a copy of the screen; once the canvas lets
// its handle go the overlay shows what was drawn, and it hides again when the picture equals
// that copy once more (an inverted frame drawn twice), so the screen shows through unchanged.
#include "platform/graphics/Graphics.h"

class TWinControl;

class TScreenCanvas : public TCanvas {
public:
    TScreenCanvas() = default;
    ~TScreenCanvas() override;
    AnsiString ClassName() const override { return "TScreenCanvas"; }
    // Screen point (X, Y) becomes the canvas's (0, 0).
    void SetOrigin(int X, int Y);
    // Ends drawing and shows (or hides) the overlay.
    void FreeHandle() override;

protected:
    void CreateHandle() override;
    QImage* SurfaceImage() override;
    // What is drawn shows as it is drawn (a transition's frames), not only at the end.
    void Changed() override;
};

// Whether the overlay shows a drawing now.
bool ScreenOverlayShowing();

// Reading the screen, a replaceable service: the default grabs the primary screen; a display
// that cannot be read (a headless or a Wayland one) answers false, and readers then do
// without (no translucency, no shadow). Tests install a scripted desktop.
class IScreenReader {
public:
    virtual ~IScreenReader() = default;
    // The whole screen's picture, its top-left pixel at (0, 0) of the screen.
    virtual bool Read(TBitmap& Picture) = 0;
    virtual bool Readable() {
        TBitmap probe;
        return Read(probe);
    }
};
// Installs a reader and returns the previous one (nullptr restores the default).
IScreenReader* SetScreenReader(IScreenReader* Reader);
bool ScreenReadable();
// What the overlay shows now (empty when it is hidden).
void ScreenOverlayPicture(TBitmap& Picture);
// Hides the overlay and forgets its picture (the next screen canvas grabs anew).
void ResetScreenOverlay();

// A bar of feedback over a windowed control's client area, above its children and deaf to
// input (a splitter's line while it is dragged): solid black, or the black-and-white dither.
// One shows at a time; showing it again moves it. Without a window only the state is kept.
void ShowFeedbackBar(TWinControl* Parent, const TRect& R, bool Dithered);
void HideFeedbackBar();
// Whether the bar shows, and where (the parent's client coordinates) and how.
bool FeedbackBarShowing(TWinControl** Parent = nullptr, TRect* R = nullptr, bool* Dithered = nullptr);
