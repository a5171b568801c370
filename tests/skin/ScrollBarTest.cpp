// The self-drawn scroll bar: its measures, the ordering of its values, its steps and the
// mouse and timer state machine.
#include <climits>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoScrollBar.h"
#include "skin/ZoStartUp.h"
#include "tests/support/ControlsFixture.h"

namespace {

// Gives the tests bars with a known track. T is the system's thumb length, read at run time, so
// the expected places are written in terms of T and hold whatever the metric is. The ends of a bar
// from Bar() are buttons of T pixels each, so its track starts at x = T.
class ScrollBar : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        ZoControlsStartUp();
        T = GetSystemMetrics(SM_CYVTHUMB);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the base fixture is torn down first, the controls library last.
        ControlsTest::TearDown();
        ZoControlsShutDown();
    }
    // A horizontal bar with no frame whose track is exactly `track` pixels long.
    TZoCustomScrollBar* Bar(int track) {
        // The frame is set to 0 because it would take pixels from the track: a bar of 200 is made
        // 200 + 2T wide, and the two buttons use up the 2T.
        auto* b = Child<TZoCustomScrollBar>(Form(), 0, 0, track + 2 * T, T);
        b->SetBorderWidth(0);
        return b;
    }
    int T = 17;
};

TEST_F(ScrollBar, SliderLengthFollowsThePage) {
    // The slider takes the page's share of the track: 10 of the 100 values 0..99 on 200 pixels
    // give 20, and 50 of 1..100 give 100. One value of 1000 would give 0.2 pixels, so the least
    // length applies. The last case has a page as large as its range, whose slider would fill the
    // 5-pixel track.
    struct Case {
        int min, max, page, track, expected;
    } cases[] = {
        {0, 99, 10, 200, 20},
        {1, 100, 50, 200, 100},
        {0, 999, 1, 200, -1},  // shorter than the least slider: lengthened
        {0, 99, 0, 200, -2},   // no page: the thumb's size
        {0, 9, 10, 5, 0},      // track not longer than the slider: none
    };
    for (const Case& k : cases) {
        auto* b = Bar(k.track);
        // The page is set last because its setter limits it to the range Min and Max have at that
        // moment.
        b->SetMax(k.max);
        b->SetMin(k.min);
        b->SetPageSize(k.page);
        // The negative entries are markers for lengths that depend on T, which the table cannot
        // know: with T = 17, -1 means 5 * 2 = 10 and -2 means 17.
        const int expected = k.expected == -1 ? (T / 3) * 2 : k.expected == -2 ? T : k.expected;
        EXPECT_EQ(b->GetSliderSize(), expected) << k.max << "/" << k.page << "/" << k.track;
        delete b;
    }
}

TEST_F(ScrollBar, AShortBarHalvesItsButtonsAndLosesItsSlider) {
    auto* b = Child<TZoCustomScrollBar>(Form(), 0, 0, 20, T);  // inner length 18 < 2T
    // The default frame takes a pixel at either end, leaving 18, and each button gets half. Their
    // rectangles meet at x = 10, so no track is left for a slider.
    EXPECT_EQ(b->GetBtnSize(), 9);
    EXPECT_EQ(b->GetLeftTopBtnRect(), (TRect{1, 1, 10, T - 1}));
    EXPECT_EQ(b->GetRightBottomBtnRect(), (TRect{10, 1, 19, T - 1}));
    EXPECT_EQ(b->GetSliderSize(), 0);
    EXPECT_FALSE(b->IsSliderVizible());
}

TEST_F(ScrollBar, PositionsMapOntoTheFreeRun) {
    auto* b = Bar(200);
    // Without a page Min..Max cover the whole free run.
    b->SetPosition(0);
    EXPECT_EQ(b->GetSliderRect().Left, T);
    b->SetPosition(100);
    // Without a page the slider is T long, so the free run is 200 - T and the last position puts
    // its left edge at T + (200 - T).
    EXPECT_EQ(b->GetSliderRect().Left, T + 200 - T);
    b->SetPosition(50);
    // With T = 17 the middle is 50 * 183 / 100 = 91.5, which rounds to the even 92.
    EXPECT_EQ(b->GetSliderRect().Left, T + int(Round(50.0 * (200 - T) / 100))) << "to the nearest, halves to even";
    // With a page Min..Max-PageSize+1 do; beyond that the slider sits at the end.
    b->SetPageSize(10);
    // The last position that moves the slider is 100 - 10 + 1 = 91; from there on a whole page no
    // longer fits behind it.
    b->SetPosition(91);
    const int F = 200 - b->GetSliderSize();
    EXPECT_EQ(b->GetSliderRect().Left, T + F);
    b->SetPosition(99);
    EXPECT_EQ(b->GetSliderRect().Left, T + F);
    // CoordinatePosition is the inverse mapping, from the slider's left edge to a position, so the
    // end of the run gives 91 and not Max.
    EXPECT_EQ(b->CoordinatePosition(Word(T + F)), 91);
    EXPECT_EQ(b->CoordinatePosition(Word(T)), 0);
    EXPECT_EQ(b->CoordinatePosition(0), 0) << "before the track: Min";
}

TEST_F(ScrollBar, SettersKeepTheValuesInOrder) {
    auto* b = Bar(100);
    int changes = 0;
    b->OnChange = [&](TObject*) { ++changes; };
    b->SetPosition(100);
    changes = 0;
    // The request is compared with the present value before it is clamped, so 500 against 100
    // counts as a change although the position stays at 100.
    b->SetPosition(500);
    EXPECT_EQ(b->Position(), 100);
    EXPECT_EQ(changes, 1) << "a different value clamped to the same still tells";
    b->SetMin(20);
    // Max is raised to Min, which leaves the single value 20, and the position is pulled from 100
    // into that range.
    b->SetMax(10);
    EXPECT_EQ(b->Max(), 20) << "not below Min";
    EXPECT_EQ(b->Position(), 20);
    // The range counts both ends, 20 - 20 + 1 = 1, so that is the largest page.
    b->SetPageSize(50);
    EXPECT_EQ(b->PageSize(), 1) << "at most the range";
    b->SetPageSize(-3);
    EXPECT_EQ(b->PageSize(), 1) << "a negative page is ignored";
}

TEST_F(ScrollBar, TheFullIntegerRangeNeitherWrapsNorOverflows) {
    auto* b = Bar(200);
    b->SetMax(INT_MAX);
    b->SetMin(INT_MIN);
    // Max - Min + 1 would wrap to 0 in 32 bits, and limiting the page by that would lose it.
    b->SetPageSize(INT_MAX);  // the range is 2^32: no clamp to 0
    EXPECT_EQ(b->PageSize(), INT_MAX);
    EXPECT_GT(b->GetSliderSize(), 0);
    b->SetPageSize(0);
    b->SetPageSize(1000);
    b->SetPosition(INT_MAX - 5);
    const int F = 200 - b->GetSliderSize();
    EXPECT_EQ(b->GetSliderRect().Left, T + F) << "past Max - Page + 1: at the end";
    b->SetPosition(0);
    EXPECT_NEAR(b->GetSliderRect().Left, T + F / 2, 1) << "the middle of the range";
    // A pixel of the free run stands for over 20 million positions here, so the tolerance amounts
    // to less than two pixels.
    EXPECT_NEAR(double(b->CoordinatePosition(Word(T + F / 2))), 0.0, 4.0e7);
    Word key = VK_NEXT;
    b->SetPosition(INT_MAX);
    // Adding a page to INT_MAX in int would overflow; the step has to be limited without wrapping
    // round to the negative end.
    b->ImitateKeyDown(key, {});
    EXPECT_EQ(b->Position(), INT_MAX) << "a page beyond Max stops at Max";
    key = VK_PRIOR;
    b->SetPosition(INT_MIN);
    b->ImitateKeyDown(key, {});
    EXPECT_EQ(b->Position(), INT_MIN);
}

TEST_F(ScrollBar, KeysStepAndReportTheirCodes) {
    auto* b = Bar(200);
    b->SetPosition(50);
    b->SmallChange = 3;
    b->LargeChange = 20;
    std::vector<std::pair<TZoScrollCode, int>> seen;
    b->OnScroll = [&](TObject*, TZoScrollCode c, int& p) { seen.emplace_back(c, p); };
    struct Case {
        Word key;
        TZoScrollCode code;
        int position;
    } cases[] = {
        {VK_LEFT, kscLineUp, 47}, {VK_DOWN, kscLineDown, 50}, {VK_PRIOR, kscPageUp, 30},
        {VK_NEXT, kscPageDown, 50}, {VK_HOME, kscTop, 0}, {VK_END, kscBottom, 100},
    };
    // The cases build on each other, each key starting where the last one stopped: 50, 47, 50, 30,
    // 50, 0, 100. Reordering them changes the expected positions.
    for (const Case& k : cases) {
        Word key = k.key;
        seen.clear();
        b->ImitateKeyDown(key, {});
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], (std::pair<TZoScrollCode, int>{k.code, k.position}));
        EXPECT_EQ(b->Position(), k.position);
    }
    Word other = VK_SPACE;
    seen.clear();
    b->ImitateKeyDown(other, {});
    EXPECT_TRUE(seen.empty());
    // The handler may change where the step goes.
    b->OnScroll = [](TObject*, TZoScrollCode, int& p) { p = 7; };
    Word home = VK_HOME;
    b->ImitateKeyDown(home, {});
    EXPECT_EQ(b->Position(), 7);
}

TEST_F(ScrollBar, DraggingTheSliderFromItsFirstPixel) {
    auto* b = Bar(200);
    b->SetPageSize(10);
    std::vector<TZoScrollCode> codes;
    b->OnScroll = [&](TObject*, TZoScrollCode c, int&) { codes.push_back(c); };
    const TRect s = b->GetSliderRect();
    // The press lands on the slider's leftmost pixel, which must count as the slider and not as
    // the track before it.
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(s.Left, 5));
    EXPECT_TRUE(b->GetSliderPressed());
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(s.Left + 90, 5));
    // About 180 free pixels carry the positions 0 to 91, roughly two pixels a position, so the
    // slider can be a pixel off the pointer.
    EXPECT_NEAR(b->GetSliderRect().Left, s.Left + 90, 1) << "the slider follows the pointer, a position a step";
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5000, 5));
    EXPECT_EQ(b->Position(), 91) << "not past the end of the free run";
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(5000, 5));
    EXPECT_FALSE(b->GetSliderPressed());
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), kscTrack);
    EXPECT_EQ(codes[codes.size() - 2], kscPosition);
    EXPECT_EQ(codes.back(), kscEndScroll);
}

TEST_F(ScrollBar, HoldingOnTheTrackPagesUntilTheSliderReachesThePointer) {
    auto* b = Bar(200);
    b->SetPageSize(10);
    const int x = T + 150;  // below the slider, which starts at the left
    b->Perform(WM_MOUSEMOVE, 0, MakeLParam(x, 5));
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, 5));
    EXPECT_EQ(b->Position(), 10) << "the first page at once";
    ASSERT_NE(b->RepeatTimer(), nullptr);
    EXPECT_TRUE(b->RepeatTimer()->Enabled());
    EXPECT_EQ(b->RepeatTimer()->Interval(), Cardinal(GetKeyBoardDelayInterval()));
    // The ticks are called directly, so no time passes. Pages of 10 stop at 70, where the slider
    // covers about pixels 139 to 158 of the track and so the pointer at 150; 30 ticks are more
    // than enough to get there.
    for (int i = 0; i < 30; ++i) b->TimerExpired();
    EXPECT_EQ(b->RepeatTimer()->Interval(), Cardinal(GetKeyBoardSpeedInterval()));
    const TRect s = b->GetSliderRect();
    EXPECT_LE(s.Left, x);
    EXPECT_GT(s.Right, x) << "stopped with the slider under the pointer";
    const int stopped = b->Position();
    b->TimerExpired();
    EXPECT_EQ(b->Position(), stopped);
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(x, 5));
    EXPECT_FALSE(b->RepeatTimer()->Enabled());
}

TEST_F(ScrollBar, AutoScrollSwitchesDirectionAndEndsAtTheLimit) {
    auto* b = Bar(200);
    b->SetPosition(2);
    b->SetAutoSrcollDown(true);
    b->SetAutoSrcollUp(true);
    EXPECT_FALSE(b->AutoScrollDown()) << "the opposite flag is cleared";
    b->TimerExpired();
    b->TimerExpired();
    EXPECT_EQ(b->Position(), 0);
    EXPECT_FALSE(b->AutoScrollUp()) << "the step that reached Min ends it";
    EXPECT_FALSE(b->RepeatTimer()->Enabled());
}

TEST_F(ScrollBar, AFailingHandlerStopsTheRepetition) {
    auto* b = Bar(200);
    b->OnScroll = [](TObject*, TZoScrollCode, int&) { throw Exception("handler failed"); };
    b->SetAutoSrcollDown(true);
    // The exception must not leave the timer call, and the timer is switched off so that the
    // handler does not fail again at the next tick.
    EXPECT_NO_THROW(b->TimerExpired());
    EXPECT_FALSE(b->RepeatTimer()->Enabled());
}

TEST_F(ScrollBar, ADisabledBarDrawsInactiveArrowsAndNoSlider) {
    auto* b = Bar(100);
    b->SetPageSize(50);
    b->SetEnabled(false);
    EXPECT_FALSE(b->IsSliderVizible());
    TBitmap bmp(b->Width(), b->Height(), pf32bit);
    b->PaintTo(bmp.Canvas(), 0, 0);
    // The slider would cover the track's first half in button face; the track is halftone.
    const TColor mid = bmp.Canvas()->Pixels(T + 25, T / 2);
    EXPECT_NE(mid, TColor(ColorToRGB(clBtnFace)));
    b->SetEnabled(true);
    // Painted over the same bitmap and read at the same pixel, so the enabled state is what makes
    // the difference.
    b->PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(bmp.Canvas()->Pixels(T + 25, T / 2), TColor(ColorToRGB(clBtnFace)));
}

}  // namespace
