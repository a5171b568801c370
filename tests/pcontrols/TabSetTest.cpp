// The tab set: clicks that ask before changing, the index kept on a tab, and the tabs
// painted without a window.
#include "platform/controls/Tabs.h"
#include "tests/support/ControlsFixture.h"

namespace {

// Packs the middle of a rectangle the way a mouse message carries its position, with x in the low
// word and y in the high one.
LPARAM Centre(const TRect& r) { return MakeLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// A tab set of three tabs with no owner, whose OnChange records each tab asked about and answers
// with Allow. The handler captures this, so an instance must not be copied or moved.
struct TTabs {
    TTabSet Set{nullptr};
    std::vector<int> Asked;
    bool Allow = true;
    TTabs() {
        Set.SetBounds(0, 0, 300, 21);
        for (const char* t : {"one", "two", "three"}) Set.Tabs()->Add(t);
        Set.OnChange = [this](TObject*, int tab, bool& allow) {
            Asked.push_back(tab);
            allow = Allow;
        };
    }
    // The position is taken from ItemRect at the time of the click, so it follows changes to tabs
    // and font.
    void Click(int tab) { Set.Perform(WM_LBUTTONDOWN, MK_LBUTTON, Centre(Set.ItemRect(tab))); }
};

}  // namespace

using TabSet = ControlsTest;

TEST_F(TabSet, AClickAsksAndMayBeRefused) {
    TTabs t;
    t.Set.SetTabIndex(0);
    EXPECT_TRUE(t.Asked.empty()) << "setting the index from code asks no one";
    t.Click(2);
    EXPECT_EQ(t.Set.TabIndex(), 2);
    t.Click(2);  // the tab already selected
    t.Allow = false;
    t.Click(1);
    EXPECT_EQ(t.Set.TabIndex(), 2);
    // Three clicks leave two questions: clicking the selected tab asks nothing, while the refused
    // click on tab 1 is still recorded.
    EXPECT_EQ(t.Asked, (std::vector<int>{2, 1}));
    t.Set.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(299, 10));  // right of the last tab
    EXPECT_EQ(t.Asked.size(), 2u);
}

TEST_F(TabSet, TheIndexStaysOnATab) {
    struct TCase {
        int Set;
        int Want;
    };
    // With three tabs, -1 is kept and means no tab; 3 and -2 are outside the range and end at 0.
    for (const TCase& c : {TCase{1, 1}, TCase{-1, -1}, TCase{3, 0}, TCase{-2, 0}}) {
        TTabs t;
        t.Set.SetTabIndex(0);
        t.Set.SetTabIndex(c.Set);
        EXPECT_EQ(t.Set.TabIndex(), c.Want) << c.Set;
    }
    TTabs t;
    t.Set.SetTabIndex(2);
    // Deleting the selected last tab moves the index to the new last one, from 2 to 1; clearing
    // leaves -1.
    t.Set.Tabs()->Delete(2);
    EXPECT_EQ(t.Set.TabIndex(), 1);
    t.Set.Tabs()->Clear();
    EXPECT_EQ(t.Set.TabIndex(), -1);
    EXPECT_EQ(t.Set.ItemAtPos(Point(10, 10)), -1);
}

TEST_F(TabSet, TabsSitSideBySideAndFindTheirPoints) {
    TTabs t;
    TRect last;
    for (int i = 0; i < 3; ++i) {
        const TRect r = t.Set.ItemRect(i);
        EXPECT_GT(r.Width(), t.Set.Canvas()->TextWidth(t.Set.Tabs()->Get(i)));
        if (i > 0) EXPECT_GT(r.Left, last.Left);
        EXPECT_EQ(t.Set.ItemAtPos(Point((r.Left + r.Right) / 2, 5)), i);
        last = r;
    }
    // An index past the last tab gives an empty rectangle.
    EXPECT_EQ(t.Set.ItemRect(3), TRect{});
}

TEST_F(TabSet, PaintsTheSelectedTabInItsColour) {
    TTabs t;
    t.Set.SetTabIndex(1);
    t.Set.SetSelectedColor(clYellow);
    t.Set.SetUnselectedColor(clAqua);
    // Dithering is off so that the background is one colour and a single pixel can be compared
    // exactly.
    t.Set.SetDitherBackground(false);
    t.Set.SetBackgroundColor(clGreen);
    TBitmap bmp(300, 21, pf24bit);
    t.Set.PaintTo(bmp.Canvas(), 0, 0);
    const auto at = [&](int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); };
    // Inside a tab near its slanted end, away from the caption.
    const auto inside = [&](int tab) {
        const TRect r = t.Set.ItemRect(tab);
        return at(r.Left + 6, r.Bottom - 3);
    };
    EXPECT_EQ(inside(1), ColorToRGB(clYellow));
    EXPECT_EQ(inside(0), ColorToRGB(clAqua));
    EXPECT_EQ(inside(2), ColorToRGB(clAqua));
    EXPECT_EQ(at(295, 10), ColorToRGB(clGreen));
    // Painting must not have created a window as a side effect.
    EXPECT_FALSE(t.Set.HandleAllocated());

    // A dithered background mixes two colours.
    t.Set.SetDitherBackground(true);
    t.Set.PaintTo(bmp.Canvas(), 0, 0);
    // Two neighbouring pixels are enough to show the mix, since on a plain background they would
    // be equal.
    EXPECT_NE(at(295, 10), at(296, 10));
}

// The font sizes the tabs and colours their captions, Korean ones included.
TEST_F(TabSet, TheFontSizesAndColoursTheCaptions) {
    TTabs t;
    t.Set.Tabs()->Put(1, "성적표");
    t.Set.SetDitherBackground(false);
    const int small = t.Set.ItemRect(1).Width();
    t.Set.Font()->SetSize(18);
    t.Set.Font()->SetColor(clRed);
    EXPECT_GT(t.Set.ItemRect(1).Width(), small);
    EXPECT_GT(t.Set.ItemRect(2).Left, t.Set.ItemRect(1).Left);
    // The set and the bitmap are enlarged together to give the bigger captions room.
    t.Set.SetBounds(0, 0, 400, 30);
    TBitmap bmp(400, 30, pf24bit);
    t.Set.PaintTo(bmp.Canvas(), 0, 0);
    const TRect r = t.Set.ItemRect(1);
    int red = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) red += ColorToRGB(bmp.Canvas()->Pixels(x, y)) == ColorToRGB(clRed);
    // Only pixels of exactly the font's colour count, so blended edges of the letters are left out
    // and the threshold is kept low.
    EXPECT_GT(red, 20) << "the caption in the font's colour";
}
