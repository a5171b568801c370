// A canvas lent to another surface, background and paint requests that carry a device
// context, the form's focus-change notice and the stock button captions.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {

// Reads a pixel back through the bitmap's own canvas, so a check names the surface it is about.
TColor At(TBitmap& b, int x, int y) { return b.Canvas()->Pixels(x, y); }

using CanvasHandle = ControlsTest;

TEST_F(CanvasHandle, DrawsOnTheLentSurfaceWithItsClipAndComesBack) {
    TBitmap own(20, 20, pf32bit), other(20, 20, pf32bit);
    // Both surfaces start white, so a pixel the later fills miss can be told from one they reach.
    for (TBitmap* b : {&own, &other}) {
        b->Canvas()->Brush()->SetColor(clWhite);
        b->Canvas()->FillRect({0, 0, 20, 20});
    }
    TCanvas* c = own.Canvas();
    EXPECT_EQ(c->Handle(), c);
    c->SetHandle(other.Canvas());
    EXPECT_EQ(c->Handle(), other.Canvas());
    // State set through the handle is the lent surface's and applies to the canvas.
    ExcludeClipRect(c->Handle(), 0, 0, 5, 20);
    // The clip takes out x 0 to 4, so this fill of x 0 to 9 leaves (2, 2) white and turns (7, 7)
    // red.
    c->Brush()->SetColor(clRed);
    c->FillRect({0, 0, 10, 10});
    // A null region removes the clipping, so the exclusion does not stay behind on the lent
    // surface.
    SelectClipRgn(c->Handle(), nullptr);
    EXPECT_EQ(At(other, 2, 2), clWhite) << "excluded through the handle";
    EXPECT_EQ(At(other, 7, 7), clRed);
    // The canvas is still lent at this point, so white here also means that Pixels reads the
    // bitmap itself: the same point of the other surface is already red.
    EXPECT_EQ(At(own, 7, 7), clWhite) << "nothing reaches the canvas's own surface";

    c->SetHandle(nullptr);
    EXPECT_EQ(c->Handle(), c);
    c->Brush()->SetColor(clBlue);
    c->FillRect({0, 0, 4, 4});
    EXPECT_EQ(At(own, 1, 1), clBlue);
    // Still white from the start: the red fill was clipped here and the blue one went to the own
    // surface.
    EXPECT_EQ(At(other, 1, 1), clWhite);
    c->SetHandle(c);
    EXPECT_EQ(c->Handle(), c) << "lent to itself is its own";
}

TEST_F(CanvasHandle, TextColourFollowsTheFontOnTheLentSurface) {
    TBitmap own(4, 4, pf32bit), other(4, 4, pf32bit);
    TCanvas* c = own.Canvas();
    // Set before the canvas is lent, so attaching the handle has to carry the colour over.
    c->Font()->SetColor(clRed);
    c->SetHandle(other.Canvas());
    EXPECT_EQ(GetTextColor(c->Handle()), ColorToRGB(clRed)) << "the font is selected into it";
    // Changed while lent, then read from the own surface, so the font has to belong to the canvas
    // and not to the surface it draws on.
    c->Font()->SetColor(clGreen);
    c->SetHandle(nullptr);
    EXPECT_EQ(GetTextColor(c), ColorToRGB(clGreen)) << "and again into the own one";
}

// A windowless control that paints one red pixel at its origin.
class TDot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override { Canvas()->SetPixels(0, 0, clRed); }
};

using DeviceContextMessages = ControlsTest;

TEST_F(DeviceContextMessages, EraseBackgroundAndPaintDrawOnTheGivenCanvas) {
    TForm* form = Form(100, 100);
    auto* panel = Child<TPanel>(form, 10, 10, 50, 40);
    panel->SetColor(clYellow);
    auto* dot = Child<TDot>(form, 30, 20, 5, 5);
    TBitmap bmp(60, 60, pf32bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect({0, 0, 60, 60});
    TCanvas* dc = bmp.Canvas();

    EXPECT_EQ(panel->Perform(WM_ERASEBKGND, WPARAM(dc), 0), 1);
    EXPECT_EQ(At(bmp, 0, 0), clYellow);
    // The last pixel of a 50 by 40 area; with (50, 40) still white below, the edge of the fill is
    // pinned exactly.
    EXPECT_EQ(At(bmp, 49, 39), clYellow);
    EXPECT_EQ(At(bmp, 50, 40), clWhite) << "the client area only";

    SetWindowOrgEx(dc, -7, -3, nullptr);  // the control's origin lands at (7, 3)
    dot->Perform(WM_PAINT, WPARAM(dc), 0);
    // The origin goes back to zero first, so that the pixel checks count in the bitmap's own
    // coordinates.
    SetWindowOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(At(bmp, 7, 3), clRed);
    // Yellow is left from the panel's erase, so the dot's paint adds its one pixel and no
    // background.
    EXPECT_EQ(At(bmp, 8, 3), clYellow);
}

// Records the focus-change notices that reach it.
class TNoticeRecorder : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<TControl*> seen;
    // Notes the control that takes the focus, then passes the message on so the panel's own
    // handling still runs.
    void Dispatch(TMessage& m) override {
        if (m.Msg == CM_FOCUSCHANGED) seen.push_back(reinterpret_cast<TControl*>(m.LParam));
        TPanel::Dispatch(m);
    }
};

TEST_F(DeviceContextMessages, EveryControlHearsWhichOneTakesTheFocus) {
    TForm* form = Form();
    auto* outer = Child<TNoticeRecorder>(form, 0, 0, 200, 100);
    auto* inner = Child<TNoticeRecorder>(outer, 0, 0, 100, 50);
    auto* a = Child<TEdit>(form, 0, 150, 80, 20);
    // One edit sits inside both recorders and the other outside them, so the notice cannot depend
    // on being a parent of the focused control.
    auto* b = Child<TEdit>(inner, 0, 0, 80, 20);
    form->FocusControl(a);
    form->FocusControl(b);
    form->FocusControl(b);  // no change, no notice
    EXPECT_EQ(outer->seen, (std::vector<TControl*>{a, b}));
    EXPECT_EQ(inner->seen, (std::vector<TControl*>{a, b})) << "nested controls hear it too";
}

TEST(StringTable, HoldsTheStockButtonCaptions) {
    // 65504 and 65515 lie just outside the run of captions and, like 0, must give an empty string.
    const std::pair<int, const char*> cases[] = {
        {65505, "OK"}, {65506, "Cancel"}, {65507, "&Help"}, {65508, "&Yes"}, {65509, "&No"},
        {65510, "&Close"}, {65511, "Abort"}, {65512, "&Retry"}, {65513, "&Ignore"},
        {65514, "&All"}, {65504, ""}, {65515, ""}, {0, ""}};
    for (auto [id, text] : cases) EXPECT_EQ(LoadStr(id), text) << id;
}

}  // namespace
