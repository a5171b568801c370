// The control base: borders and bevels, the three ways of painting, transparency over the
// parent's picture, blending, background requests, and the built-in scroll bars.
#include <climits>

#include "platform/controls/SystemInfo.h"
#include "skin/ZoScrollBar.h"
#include "skin/ZoStartUp.h"
#include "SkinFixture.h"

namespace {

// A parent whose picture is red on the left half and blue on the right.
class TStripes : public TZoCustomControl {
public:
    using TZoCustomControl::TZoCustomControl;

protected:
    // The dividing x is half the width counted from 0, which is the middle as long as the border
    // rectangle starts at 0. A parent 200 wide changes colour at x = 100, so a box placed at 90
    // has its first ten columns over red and the rest over blue.
    void PaintBuffer() override {
        const TRect r = GetBorderRect();
        FillRect(Canvas(), TRect{r.Left, r.Top, r.Width() / 2, r.Bottom}, clRed);
        FillRect(Canvas(), TRect{r.Width() / 2, r.Top, r.Right, r.Bottom}, clBlue);
    }
};

// A control that paints a green square in its middle over its base content.
class TBox : public TZoCustomControl {
public:
    using TZoCustomControl::TZoCustomControl;
    using TZoCustomControl::Canvas;
    // Makes PaintBuffer throw before it draws anything, to see what state the canvas is left in.
    bool fail = false;
    int paints = 0;

protected:
    // The count goes up before the throw, so a failed paint counts as well. The base content comes
    // first, otherwise it would cover the square. The square fills 8 to 11 on both axes: (10, 10)
    // is green, while (0, 0) and (19, 19) still show the background.
    void PaintBuffer() override {
        ++paints;
        if (fail) throw Exception("paint failed");
        TZoCustomControl::PaintBuffer();
        FillRect(Canvas(), TRect{8, 8, 12, 12}, clLime);
    }
};

// Records what the parent is asked.
class TAskedParent : public TStripes {
public:
    using TStripes::TStripes;
    int asked = 0;
    std::vector<std::pair<UINT, WPARAM>> scrolls;
    // Counts only the erase requests that carry an LParam, the form a child uses to ask for the
    // picture behind it, and notes both kinds of scroll message. Every message still goes on to
    // the base, so the parent answers as usual.
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_ERASEBKGND && m.LParam) ++asked;
        if (m.Msg == WM_HSCROLL || m.Msg == WM_VSCROLL) scrolls.emplace_back(m.Msg, m.WParam);
        TStripes::Dispatch(m);
    }
};

class ControlBase : public SkinControlsTest, protected ControlPicture {};

// Each side moves in by the border width, and a side chosen for bevels moves in further by the
// bevel width for each cut that is not kbvNone. With border 2, bevel width 1 and two cuts that is
// 2 + 1 + 1 = 4; with only the top chosen, the other three sides stay at 2. A single raised cut of
// width 3 on the left and bottom gives 3 on those sides and 0 elsewhere.
TEST_F(ControlBase, BorderRectangleByBorderWidthBevelsAndSides) {
    struct Case {
        int border, bevelWidth;
        TZoBevelCut inner, outer;
        TZoBevelSides sides;
        TRect expected;
    } cases[] = {
        {0, 0, kbvLowered, kbvLowered, kbsAllSides, {0, 0, 100, 60}},
        {2, 1, kbvLowered, kbvLowered, kbsAllSides, {4, 4, 96, 56}},
        {2, 1, kbvLowered, kbvLowered, BevelSide(kbsTop), {2, 4, 98, 58}},
        {0, 3, kbvNone, kbvRaised, BevelSide(kbsLeft) | BevelSide(kbsBottom), {3, 0, 100, 57}},
        {1, 2, kbvNone, kbvNone, kbsAllSides, {1, 1, 99, 59}},
    };
    // One control serves all the cases, so each case has to set all five properties or it would
    // inherit values from the one before.
    TBox c(nullptr);
    c.SetBounds(0, 0, 100, 60);
    for (const Case& k : cases) {
        c.SetBorderWidth(k.border);
        c.SetBevelWidth(k.bevelWidth);
        c.SetBevelInner(k.inner);
        c.SetBevelOuter(k.outer);
        c.SetBevelSides(k.sides);
        EXPECT_EQ(c.GetBorderRect(), k.expected) << k.border << " " << k.bevelWidth;
        EXPECT_EQ(c.GetClientRect(), k.expected) << "no scroll bars";
    }
}

// The kind is a shorthand for the pair of cuts. Writing it overwrites both, while writing one cut
// leaves the other alone and drops the kind to kbkNone, as the pair no longer matches it.
TEST_F(ControlBase, BevelKindSetsBothCutsAndACutResetsTheKind) {
    TBox c(nullptr);
    c.SetBevelKind(kbkBorder);
    EXPECT_EQ(c.BevelInner(), kbvBorder);
    EXPECT_EQ(c.BevelOuter(), kbvBorder);
    c.SetBevelInner(kbvRaised);
    EXPECT_EQ(c.BevelKind(), kbkNone);
    EXPECT_EQ(c.BevelOuter(), kbvBorder);
    c.SetBevelKind(kbkFlat);
    EXPECT_EQ(c.BevelInner(), kbvFlatBorder);
}

TEST_F(ControlBase, BlendingNeedsABuffer) {
    TBox c(nullptr);
    EXPECT_EQ(c.Performance(), kspNoBuffer);
    c.Blending()->SetEnabled(true);
    EXPECT_EQ(c.Performance(), kspDoubleBuffer) << "enabling blending takes a buffer";
    c.SetPerformance(kspNoBuffer);
    EXPECT_EQ(c.Performance(), kspDoubleBuffer) << "and keeps one";
    c.SetPerformance(kspSharedBuffer);
    EXPECT_EQ(c.Performance(), kspSharedBuffer);

    int changes = 0;
    TZoBlending b;
    b.OnChange = [&](TObject*) { ++changes; };
    b.SetValue(150);
    EXPECT_EQ(changes, 0) << "150 is the default";
    b.SetValue(300);
    EXPECT_EQ(b.Value(), 255);
    b.SetValue(-5);
    EXPECT_EQ(b.Value(), 0);
    // 300 is cut to 255 and -5 to 0, and each of these changes the stored value once. Setting the
    // value it already had reported nothing, which leaves two.
    EXPECT_EQ(changes, 2);
}

TEST_F(ControlBase, PaintsTheSameInEachModeAndTransparentShowsTheParent) {
    const TZoPerformance modes[] = {kspNoBuffer, kspSharedBuffer, kspDoubleBuffer};
    TForm* form = Form();
    auto* parent = Child<TStripes>(form, 0, 0, 200, 100);
    auto* box = Child<TBox>(parent, 90, 10, 20, 20);  // straddles the two stripes
    box->SetColor(clWhite);
    for (TZoPerformance mode : modes) {
        box->SetPerformance(mode);
        // The pass before left the box transparent, so the opaque half must switch that off first.
        box->SetTransparent(false);
        Paint(box);
        EXPECT_EQ(At(0, 0), Sys(clWhite)) << mode;
        EXPECT_EQ(At(10, 10), Sys(clLime)) << mode;
        box->SetTransparent(true);
        Paint(box);
        EXPECT_EQ(At(0, 0), Sys(clRed)) << "the parent's left stripe behind, mode " << mode;
        EXPECT_EQ(At(19, 19), Sys(clBlue)) << "its right stripe, mode " << mode;
        EXPECT_EQ(At(10, 10), Sys(clLime)) << mode;
    }
}

TEST_F(ControlBase, BlendingLaysThePictureOverTheParentAtItsOpacity) {
    const TZoPerformance modes[] = {kspNoBuffer, kspSharedBuffer, kspDoubleBuffer};
    TForm* form = Form();
    auto* parent = Child<TStripes>(form, 0, 0, 200, 100);
    auto* box = Child<TBox>(parent, 10, 10, 20, 20);  // over red
    box->SetColor(clWhite);
    for (TZoPerformance mode : modes) {
        // Blending goes off before the mode is set, because an enabled blending would refuse
        // kspNoBuffer. Enabling it again then moves that pass to a buffer, so all three starting
        // modes must give the same picture.
        box->Blending()->SetEnabled(false);
        box->SetPerformance(mode);
        box->Blending()->SetValue(128);
        box->Blending()->SetEnabled(true);
        Paint(box);
        // The point lies outside the green square, so it is plain white over plain red. Red is 255
        // in both and stays 255; green and blue come to 255 * 128 / 255 = 128.
        const COLORREF p = ColorToRGB(At(2, 2));
        EXPECT_EQ(GetRValue(p), 255) << mode;
        EXPECT_NEAR(GetGValue(p), 128, 2) << "white at 128/255 over red, mode " << mode;
        EXPECT_NEAR(GetBValue(p), 128, 2) << mode;
    }
}

TEST_F(ControlBase, AChildsRequestGetsTheWholePictureBehindIt) {
    TForm* form = Form();
    auto* parent = Child<TStripes>(form, 0, 0, 200, 100);
    auto* mid = Child<TBox>(parent, 90, 0, 40, 40);
    mid->SetTransparent(true);
    mid->SetBorderWidth(1);
    mid->SetColor(clYellow);
    TBitmap b(40, 40, pf32bit);
    TEraseBackgroundInfo info{keaPaintBackground, {0, 0, 10, 10}};
    // The rectangle in the request is only 10 by 10, yet the checks read as far as (35, 35),
    // because the whole picture is expected. The control starts at x = 90 of its parent: its
    // column 5 is the parent's 95, red, and its column 35 is 125, blue.
    EXPECT_EQ(mid->Perform(WM_ERASEBKGND, WPARAM(b.Canvas()), LPARAM(&info)), 1);
    EXPECT_EQ(b.Canvas()->Pixels(0, 0), Sys(clYellow)) << "the border, in the control's colour";
    EXPECT_EQ(b.Canvas()->Pixels(5, 5), Sys(clRed)) << "its parent behind, it being transparent";
    EXPECT_EQ(b.Canvas()->Pixels(35, 35), Sys(clBlue));
    EXPECT_EQ(b.Canvas()->Pixels(10, 10), Sys(clLime)) << "its content over that";
    EXPECT_EQ(mid->Canvas()->Handle(), mid->Canvas()) << "the canvas is its own again";
}

TEST_F(ControlBase, AnEmptyControlPaintsNothingAndAsksNothing) {
    TForm* form = Form();
    auto* parent = Child<TAskedParent>(form, 0, 0, 200, 100);
    // No width and no height are tried separately, as either alone makes the control empty. Being
    // transparent, the box would ask its parent for a background if it painted at all; the parent
    // is shared, so its count must stay 0 over both passes.
    for (TSize size : {TSize{0, 20}, TSize{20, 0}}) {
        auto* box = Child<TBox>(parent, 10, 10, size.cx, size.cy);
        box->SetTransparent(true);
        TBitmap b(5, 5, pf32bit);
        box->PaintTo(b.Canvas(), 0, 0);
        EXPECT_EQ(box->paints, 0);
        EXPECT_EQ(parent->asked, 0);
    }
}

TEST_F(ControlBase, AControlLargerThanTheSharedBufferPaintsThroughItsOwn) {
    // The two sizes are set before InitSharedBuffer, which makes the buffer from them. The box is
    // larger both ways, so its last pixel (99, 59) could not come from a 40 by 30 buffer.
    SharedBufferWidth = 40;
    SharedBufferHeight = 30;
    InitSharedBuffer();
    TForm* form = Form();
    auto* box = Child<TBox>(form, 0, 0, 100, 60);
    box->SetColor(clWhite);
    box->SetPerformance(kspSharedBuffer);
    Paint(box);
    EXPECT_EQ(At(99, 59), Sys(clWhite)) << "all of it painted";
    EXPECT_EQ(At(10, 10), Sys(clLime));
    EXPECT_EQ(SharedBuffer->Width(), 40) << "the shared buffer is left as it is";
    EXPECT_EQ(SharedBuffer->Height(), 30);
}

TEST_F(ControlBase, TheCanvasGetsItsOwnSurfaceBackWhenPaintingFails) {
    const TZoPerformance modes[] = {kspNoBuffer, kspSharedBuffer, kspDoubleBuffer};
    TForm* form = Form();
    auto* box = Child<TBox>(form, 0, 0, 30, 30);
    box->fail = true;
    for (TZoPerformance mode : modes) {
        box->SetPerformance(mode);
        TBitmap b(30, 30, pf32bit);
        EXPECT_THROW(box->PaintTo(b.Canvas(), 0, 0), Exception);
        // The canvas is pointed at another surface while painting. If the exception skipped the
        // step that puts it back, the canvas would go on drawing on a bitmap that is destroyed at
        // the end of this pass.
        EXPECT_EQ(box->Canvas()->Handle(), box->Canvas()) << mode;
    }
}

TEST_F(ControlBase, BuiltInScrollBarsSitInsideTheBorderAndReportTheirSteps) {
    TForm* form = Form();
    auto* parent = Child<TAskedParent>(form, 0, 0, 300, 200);
    auto* box = Child<TBox>(parent, 0, 0, 200, 100);
    box->SetScrollBars(ssBoth);
    ASSERT_NE(box->HorzScrollBar(), nullptr);
    ASSERT_NE(box->VertScrollBar(), nullptr);
    const int h = box->HorzScrollBar()->Height(), w = box->VertScrollBar()->Width();
    EXPECT_EQ(h, GetSystemMetrics(SM_CYVTHUMB));
    // Each bar stops short of the other, so neither covers the corner of w by h pixels at the
    // lower right; the control has to paint that itself.
    EXPECT_EQ(box->VertScrollBar()->BoundsRect(), (TRect{200 - w, 0, 200, 100 - h}));
    EXPECT_EQ(box->HorzScrollBar()->BoundsRect(), (TRect{0, 100 - h, 200 - w, 100}));
    EXPECT_EQ(box->GetClientRect(), (TRect{0, 0, 200 - w, 100 - h}));
    box->SetColor(clYellow);
    Paint(box);
    EXPECT_EQ(At(199, 99), Sys(clYellow)) << "the corner between the bars is painted";

    box->SetBorderWidth(3);
    box->SetBounds(0, 0, 200, 100);
    // The border of 3 moves the bars in from every side they touch: the right edge is 200 - 3 =
    // 197 and the lower edge 100 - 3 - h = 97 - h.
    EXPECT_EQ(box->VertScrollBar()->BoundsRect(), (TRect{197 - w, 3, 197, 97 - h}));

    SCROLLINFO si{};
    si.nMin = 0;
    si.nMax = 50;
    si.nPage = 10;
    si.nPos = 7;
    box->SetScrollInfo(SB_HORZ, si, false);
    EXPECT_EQ(box->GetScrollPos(SB_HORZ), 7);
    int mn = -1, mx = -1;
    box->GetScrollRange(SB_VERT, mn, mx);
    // Only the horizontal bar was given a range, so the vertical one still has its own maximum of
    // 100.
    EXPECT_EQ(mx, 100);

    // The steps come back to the control as the platform's scroll messages; the control
    // moves its bar, as a scrolling control does.
    struct TScrollSpy : public TBox {
        using TBox::TBox;
        std::vector<WPARAM> seen;
        // The low word of WParam is the scroll code and the high word the position. The bar is
        // moved before the message goes on, so the next message already reports the new position.
        void Dispatch(TMessage& m) override {
            if (m.Msg == WM_HSCROLL) {
                seen.push_back(m.WParam);
                SetScrollPos(SB_HORZ, int(m.WParam >> 16), false);
            }
            TBox::Dispatch(m);
        }
    };
    auto* spy = Child<TScrollSpy>(parent, 0, 0, 120, 80);
    spy->SetScrollBars(ssHorizontal);
    EXPECT_EQ(spy->VertScrollBar(), nullptr);
    Word end = VK_END;
    spy->HorzScrollBar()->ImitateKeyDown(end, {});
    ASSERT_EQ(spy->seen.size(), 1u);
    EXPECT_EQ(int(spy->seen[0] & 0xFFFF), kscBottom);
    EXPECT_EQ(int(spy->seen[0] >> 16), 100);
    spy->seen.clear();
    // The button is released without having been pressed on the bar, and the end of scrolling is
    // still reported. Its position is 100 only because the spy moved the bar there after the End
    // key.
    spy->HorzScrollBar()->Perform(WM_LBUTTONUP, 0, MakeLParam(1, 1));
    ASSERT_FALSE(spy->seen.empty());
    EXPECT_EQ(int(spy->seen.back() & 0xFFFF), 8) << "the end of scrolling is code 8";
    EXPECT_EQ(int(spy->seen.back() >> 16), 100);
}

}  // namespace
