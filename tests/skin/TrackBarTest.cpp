// The track and range bars: values and coordinates, ticks, snapping, thumbs' hit tests,
// mouse and keys, the order of their change events, and the whole 32-bit range.
#include <climits>

#include "platform/controls/ExtCtrls.h"
#include "skin/ZoStartUp.h"
#include "skin/ZoTrackBar.h"
#include "SkinFixture.h"

namespace {

// A system colour such as clBtnFace is an index, not an RGB value, while a pixel read back from a
// bitmap is plain RGB. Expected colours go through here or the comparison would fail.
TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

class TrackBar : public SkinControlsTest {
protected:
    template <class C = TZoCustomTrackBar>
    C* Bar(int w = 150, int h = 45) {
        return Child<C>(Form(), 0, 0, w, h);
    }
    // Paints the whole control into a new bitmap and keeps it, so Px can read further points of
    // the same painting. Call At again after any change to the control: Px alone would still show
    // the old picture, and before the first At there is no bitmap to read.
    TColor At(TWinControl* c, int x, int y) {
        bmp_ = std::make_unique<TBitmap>(c->Width(), c->Height(), pf32bit);
        c->PaintTo(bmp_->Canvas(), 0, 0);
        return bmp_->Canvas()->Pixels(x, y);
    }
    TColor Px(int x, int y) { return bmp_->Canvas()->Pixels(x, y); }
    void Press(TControl* c, int x, int y) { c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y)); }
    // MK_LBUTTON is sent with each move, even after a Release, so whether a move drags depends on
    // the control's own held state and not on this flag.
    void Move(TControl* c, int x, int y) { c->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y)); }
    void Release(TControl* c, int x, int y) { c->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y)); }
    // The modifiers are not part of the message but held in the driver around it. They are reset
    // afterwards, or the next key would arrive shifted too.
    void Key(TWinControl* c, Word key, unsigned mods = qtdrv::NoMod) {
        qtdrv::HoldModifiers(mods);
        c->Perform(WM_KEYDOWN, key, 0);
        qtdrv::HoldModifiers(qtdrv::NoMod);
    }
    std::unique_ptr<TBitmap> bmp_;
};

// The run from 13 to 136 is 123 pixels for the 10 steps from 0 to 10, so one step is 12.3 pixels.
TEST_F(TrackBar, DefaultMeasuresAndTicks) {
    auto* b = Bar();
    EXPECT_EQ(b->GetThumbWidth(), 9);
    EXPECT_EQ(b->ThumbLength(), 20);
    EXPECT_EQ(b->PositionCoordinate(0), 13);
    EXPECT_EQ(b->PositionCoordinate(10), 136);
    EXPECT_EQ(b->PositionCoordinate(1), 25);  // 13 + 12.3
    // Below the track from Q = 7 + 20 + 2 = 29: 4 pixels at the ends, 3 between.
    At(b, 0, 0);
    // The end tick at 13 covers rows 29 to 32, the inner one at 25 stops at row 31. Column 19 lies
    // between two ticks and stays clear.
    struct Case {
        int x, y;
        bool black;
    } cases[] = {{13, 28, false}, {13, 29, true}, {13, 32, true}, {13, 33, false},
                 {25, 31, true},  {25, 32, false}, {136, 32, true}, {19, 30, false}};
    for (const Case& k : cases)
        EXPECT_EQ(Px(k.x, k.y) == Sys(clBlack), k.black) << k.x << "," << k.y;
}

// The coordinate is first turned into the nearest position, then into the nearest multiple of the
// frequency. For 99, (99 - 13) / 12.3 gives 7, which frequency 5 turns into 5; 111 gives 8, which
// becomes 10. Coordinates off the run, such as 0 and 500, end at the minimum or maximum.
TEST_F(TrackBar, CoordinatesSnapToTheFrequency) {
    struct Case {
        int frequency, coordinate, value;
    } cases[] = {
        {1, 99, 7},  {1, 111, 8},   {5, 99, 5},  {5, 111, 10}, {5, 13, 0}, {5, 0, 0},
        {5, 500, 10}, {0, 99, 7},   {-3, 111, 8},  // below 1 counts as 1
    };
    for (const Case& k : cases) {
        auto* b = Bar();
        b->SetFrequency(k.frequency);
        EXPECT_EQ(b->CoordinatePosition(k.coordinate), k.value) << k.frequency << " @" << k.coordinate;
        At(b, 0, 0);  // ticks at a frequency below 1 paint too
        delete b;
    }
}

TEST_F(TrackBar, ABarWithNoRunMapsToItsMinimum) {
    // A width of 150 leaves a run of 123, which is 27 less. So 27 leaves a run of zero and the
    // smaller widths a negative one; dividing by it must be avoided, in mapping and in painting.
    for (int w : {27, 20, 5}) {
        auto* b = Bar(w);
        b->SetMin(-4);
        for (int c : {0, 13, 100}) EXPECT_EQ(b->CoordinatePosition(c), -4) << w << " @" << c;
        At(b, 0, 0);
        delete b;
    }
}

// The span from INT_MIN to INT_MAX is 2^32 - 1, more than a signed 32-bit integer holds, so
// differences between positions need wider arithmetic.
TEST_F(TrackBar, TheWholeIntegerRangeMapsDrawsAndSteps) {
    auto* b = Bar();
    b->SetMax(INT_MAX);
    b->SetMin(INT_MIN);
    EXPECT_EQ(b->PositionCoordinate(INT_MIN), 13);
    EXPECT_EQ(b->PositionCoordinate(INT_MAX), 136);
    // Zero lies a hair above the middle: 13 + 61.5 is 74.5, and the tiny excess rounds it to 75.
    EXPECT_EQ(b->PositionCoordinate(0), 75);
    EXPECT_EQ(b->CoordinatePosition(13), INT_MIN);
    EXPECT_EQ(b->CoordinatePosition(136), INT_MAX);
    b->SetPageSize(INT_MAX);
    b->SetLineSize(INT_MAX);
    // Paging from INT_MAX - 1 or INT_MIN + 1 would overflow 32 bits and must stop at the end
    // instead of wrapping to the other side. The arrow cases land exactly on the ends: 0 + INT_MAX
    // and -1 - INT_MAX.
    struct Case {
        int from;
        Word key;
        int to;
    } cases[] = {{INT_MAX - 1, VK_NEXT, INT_MAX}, {INT_MIN + 1, VK_PRIOR, INT_MIN}, {0, VK_RIGHT, INT_MAX},
                 {-1, VK_LEFT, INT_MIN},          {5, VK_HOME, INT_MIN},            {5, VK_END, INT_MAX}};
    for (const Case& k : cases) {
        b->SetPosition(k.from);
        Key(b, k.key);
        EXPECT_EQ(b->Position(), k.to) << k.from << " key " << k.key;
    }
    // Every pixel of the run carries a tick, the ends the long ones.
    At(b, 0, 0);
    EXPECT_EQ(Px(75, 31), Sys(clBlack));
    EXPECT_NE(Px(75, 32), Sys(clBlack)) << "not a long tick";
    EXPECT_EQ(Px(13, 32), Sys(clBlack));
}

TEST_F(TrackBar, ThumbHitTestsFollowItsPolygon) {
    auto* b = Bar();  // thumb at 50: (46,7) (54,7) (54,22) (50,26) (46,22)
    // Position 3 lies at 13 + 36.9, rounded to 50. Every case below is laid out around that
    // column, so the test stops here if it moves.
    ASSERT_EQ(b->PositionCoordinate(3), 50);
    struct Case {
        TTickMark marks;
        int x, y;
        bool in;
    } cases[] = {
        {tmBottomRight, 50, 15, true},  {tmBottomRight, 46, 7, true},   {tmBottomRight, 53, 7, true},
        {tmBottomRight, 45, 15, false}, {tmBottomRight, 55, 15, false}, {tmBottomRight, 50, 6, false},
        {tmBottomRight, 50, 27, false}, {tmBottomRight, 46, 26, false}, {tmBottomRight, 53, 26, false},
        // Ticks above push the thumb down by 5 and turn its point upwards.
        {tmTopLeft, 50, 13, true},      {tmTopLeft, 50, 11, false},     {tmTopLeft, 46, 13, false},
        {tmTopLeft, 47, 30, true},      {tmTopLeft, 47, 31, false},  // the bottom edge is outside
        {tmBoth, 46, 12, true},         {tmBoth, 54, 31, true},         {tmBoth, 55, 20, false},
        {tmBoth, 50, 32, false},
    };
    for (const Case& k : cases) {
        b->SetTickMarks(k.marks);
        EXPECT_EQ(b->PtInThumb(k.x, k.y), k.in) << k.marks << " " << k.x << "," << k.y;
    }
    b->SetOrientation(toVertical);
    // Width and height are swapped along with the orientation, so the run is as long as before and
    // position 3 is again at 50, now measured down the y axis.
    b->SetBounds(0, 0, 45, 150);
    b->SetTickMarks(tmBottomRight);  // pointing right
    EXPECT_TRUE(b->PtInThumb(15, 50));
    EXPECT_FALSE(b->PtInThumb(50, 15));
}

TEST_F(TrackBar, PaintsTrackHighlightAndThumb) {
    auto* b = Bar();
    EXPECT_EQ(At(b, 9, 9), Sys(clBtnShadow));
    EXPECT_EQ(Px(10, 10), Sys(cl3DDkShadow));
    EXPECT_EQ(Px(30, 15), Sys(clBtnHighlight));
    EXPECT_EQ(Px(50, 15), Sys(clBtnFace)) << "the thumb's face";
    EXPECT_EQ(Px(46, 10), Sys(clBtnHighlight)) << "its lit left edge";
    EXPECT_EQ(Px(54, 10), Sys(cl3DDkShadow)) << "its dark right edge";
    EXPECT_EQ(Px(53, 10), Sys(clBtnShadow)) << "the shadow inside it";
    // The thumb stands at 50, so x = 30 belongs to the low interval and x = 100 to the high one.
    // The highlight fills just the chosen side.
    b->SetIntervalHighlightType(htLowInterval);
    EXPECT_EQ(At(b, 30, 15), Sys(clHighlight));
    EXPECT_EQ(Px(100, 15), Sys(clBtnHighlight));
    b->SetIntervalHighlightType(htHighInterval);
    EXPECT_EQ(At(b, 100, 15), Sys(clHighlight));
    b->SetEnabled(false);
    EXPECT_EQ(At(b, 100, 15), Sys(clBtnFace)) << "no highlight when disabled";
}

TEST_F(TrackBar, MouseDragsThumbAndPagesOnTheTrack) {
    auto* b = Bar();
    b->SetFrequency(5);
    int changes = 0;
    b->OnChange = [&](TObject*) { ++changes; };
    // A page is 2, so the click takes 3 to 5 and the next one takes 5 back to 3. Paging does not
    // snap: 3 is no multiple of the frequency 5. Each click raises one change event.
    Press(b, 120, 15);  // right of the thumb: one page up
    Release(b, 120, 15);
    EXPECT_EQ(b->Position(), 5);
    Press(b, 14, 15);
    Release(b, 14, 15);
    EXPECT_EQ(b->Position(), 3);
    EXPECT_EQ(changes, 2);
    // This relies on the clicks above having brought the position back to 3, which puts the thumb
    // at 50 again.
    Press(b, 50, 15);  // on the thumb
    EXPECT_TRUE(b->ThumbHeld());
    Move(b, 99, 15);   // 7 snaps to 5
    EXPECT_EQ(b->Position(), 5);
    Move(b, 111, 15);  // 8 snaps to 10
    EXPECT_EQ(b->Position(), 10);
    Move(b, -40, 15);
    EXPECT_EQ(b->Position(), 0);
    Release(b, -40, 15);
    EXPECT_FALSE(b->ThumbHeld());
    Move(b, 120, 15);
    EXPECT_EQ(b->Position(), 0) << "no drag after the release";
}

TEST_F(TrackBar, KeysStepThePosition) {
    // Each key starts from the default position 3 on a new bar, with a line of 1 and a page of 2.
    // Page Down and the down arrow raise the value; Space leaves it alone.
    struct Case {
        Word key;
        int to;
    } cases[] = {{VK_PRIOR, 1}, {VK_NEXT, 5}, {VK_END, 10}, {VK_HOME, 0},
                 {VK_LEFT, 2},  {VK_UP, 2},   {VK_RIGHT, 4}, {VK_DOWN, 4}, {VK_SPACE, 3}};
    for (const Case& k : cases) {
        auto* b = Bar();
        Key(b, k.key);
        EXPECT_EQ(b->Position(), k.to) << k.key;
        delete b;
    }
}

// A limit that would make the range empty or inverted is dropped, not adjusted. An accepted limit
// pulls the position inside: SetMax(2) takes it from 3 to 2.
TEST_F(TrackBar, SettersKeepMinBelowMax) {
    auto* b = Bar();
    b->SetMax(0);
    EXPECT_EQ(b->Max(), 10) << "a maximum not above the minimum is ignored";
    b->SetMin(10);
    EXPECT_EQ(b->Min(), 0);
    b->SetMax(2);
    EXPECT_EQ(b->Position(), 2);
    b->SetPosition(-50);
    EXPECT_EQ(b->Position(), 0);
}

using RangeBar = TrackBar;

// RangeBar is an alias of the same fixture, which only gives these tests their own suite name. The
// run here is 115 pixels, or 11.5 for each step.
TEST_F(RangeBar, ConstructedAndStoredThumbWidthAgree) {
    auto* r = Bar<TZoCustomRangeBar>();
    EXPECT_EQ(r->ThumbWidth(), 9);
    EXPECT_EQ(r->ThumbLength(), 20);
    EXPECT_EQ(r->LowPosition(), 3);
    EXPECT_EQ(r->HighPosition(), 7);
    // S + W - 1 = 17 up to 17 + (150 - 18 - 18 + 1) = 132.
    EXPECT_EQ(r->PositionCoordinate(0), 17);
    EXPECT_EQ(r->PositionCoordinate(10), 132);
    EXPECT_EQ(r->CoordinatePosition(-100), 0);
    EXPECT_EQ(r->CoordinatePosition(1000), 10);
}

// The bar must never show a low position above the high one, not even to a handler. For low 9 the
// high thumb goes from 7 to 9 and reports first, then the low one follows. Values off the range
// are clamped before that, so 20 becomes 10 and moves only the high thumb.
TEST_F(RangeBar, PushingOnePositionPastTheOtherMovesItFirst) {
    struct Case {
        bool low;
        int value;
        const char* order;
        int lowAfter, highAfter;
    } cases[] = {
        {true, 9, "HL", 9, 9},  {false, 1, "LH", 1, 1}, {true, 5, "L", 5, 7},
        {false, 20, "H", 3, 10}, {true, -4, "L", 0, 7},
    };
    for (const Case& k : cases) {
        auto* r = Bar<TZoCustomRangeBar>();
        std::string order;
        r->OnLowChange = [&](TObject*) { order += 'L'; };
        r->OnHighChange = [&](TObject*) { order += 'H'; };
        if (k.low) r->SetLowPosition(k.value);
        else r->SetHighPosition(k.value);
        EXPECT_EQ(order, k.order) << k.low << " " << k.value;
        EXPECT_EQ(r->LowPosition(), k.lowAfter);
        EXPECT_EQ(r->HighPosition(), k.highAfter);
        delete r;
    }
}

// Position 5 is the one nearest to the click, so the low thumb goes from 3 to 5 and the high one
// from 7 to 5. Neither passes the other on the way.
TEST_F(RangeBar, AClickAwayFromTheThumbsCollapsesTheInterval) {
    auto* r = Bar<TZoCustomRangeBar>();
    std::string order;
    r->OnLowChange = [&](TObject*) { order += 'L'; };
    r->OnHighChange = [&](TObject*) { order += 'H'; };
    const int x = r->PositionCoordinate(5) + 1;  // between the thumbs, off both
    ASSERT_FALSE(r->PtInLowThumb(x, 15));
    ASSERT_FALSE(r->PtInHighThumb(x, 15));
    Press(r, x, 15);
    Release(r, x, 15);
    EXPECT_EQ(r->LowPosition(), 5);
    EXPECT_EQ(r->HighPosition(), 5);
    EXPECT_EQ(order, "LH");
}

// Each thumb is 8 columns wide at the top: lo - 8 to lo - 1, and hi to hi + 7. When both positions
// are equal the thumbs therefore stand side by side, with no column belonging to both.
TEST_F(RangeBar, ThumbsAreHalfArrowsFacingTheInterval) {
    auto* r = Bar<TZoCustomRangeBar>();
    const int lo = r->PositionCoordinate(3), hi = r->PositionCoordinate(7);
    struct Case {
        int x, y;
        bool low, high;
    } cases[] = {
        // Right edges lie outside, as for every polygon: the low thumb ends before its
        // coordinate, the high one starts on it.
        {lo - 1, 10, true, false},  {lo - 8, 10, true, false},  {lo - 9, 10, false, false},
        {lo, 10, false, false},     {hi, 10, false, true},      {hi + 7, 10, false, true},
        {hi + 8, 10, false, false}, {hi - 1, 10, false, false},
        // Near the point only the column beside the coordinate is left.
        {lo - 1, 25, true, false},  {lo - 8, 25, false, false},
        {hi, 25, false, true},      {hi + 7, 25, false, false},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(r->PtInLowThumb(k.x, k.y), k.low) << k.x << "," << k.y;
        EXPECT_EQ(r->PtInHighThumb(k.x, k.y), k.high) << k.x << "," << k.y;
    }
}

TEST_F(RangeBar, DraggingAThumbAndShiftedKeys) {
    auto* r = Bar<TZoCustomRangeBar>();
    const int lo = r->PositionCoordinate(3);
    Press(r, lo - 2, 10);
    EXPECT_TRUE(r->LowHeld());
    // Four pixels off is less than half a step, 5.75, so the nearest position is still 1.
    Move(r, r->PositionCoordinate(1) - 4, 10);
    EXPECT_EQ(r->LowPosition(), 1);
    Release(r, 0, 10);
    EXPECT_FALSE(r->LowHeld());
    // Without a modifier the arrow moves the low thumb, from 1 to 2. Shift or Ctrl sends the key
    // to the high thumb, from 7 to 8 and then to 10, and the low one stays.
    Key(r, VK_RIGHT);
    EXPECT_EQ(r->LowPosition(), 2);
    Key(r, VK_RIGHT, qtdrv::Shift);
    EXPECT_EQ(r->HighPosition(), 8);
    Key(r, VK_NEXT, qtdrv::Ctrl);
    EXPECT_EQ(r->HighPosition(), 10);
    EXPECT_EQ(r->LowPosition(), 2);
}

// Unlike the track bar, this one accepts a maximum below or equal to its minimum, so mapping and
// painting must cope with inverted and empty ranges.
TEST_F(RangeBar, TheRangeBarTakesAnyMaximum) {
    auto* r = Bar<TZoCustomRangeBar>();
    r->SetMax(-5);
    EXPECT_EQ(r->Max(), -5);
    // An inverted range clamps each position to one of its ends.
    for (int p : {r->LowPosition(), r->HighPosition()}) EXPECT_TRUE(p == 0 || p == -5) << p;
    At(r, 0, 0);  // an inverted range still paints
    // Minimum and maximum are now both -5. The span is zero, and the mapping must return the
    // minimum without dividing by it.
    r->SetMin(-5);
    EXPECT_EQ(r->CoordinatePosition(40), -5) << "an empty range";
    r->SetMax(INT_MAX);
    r->SetMin(INT_MIN);
    EXPECT_EQ(r->CoordinatePosition(1000), INT_MAX);
    EXPECT_EQ(r->CoordinatePosition(-1000), INT_MIN);
    At(r, 0, 0);
}

}  // namespace
