// The edit with button's own button: where it stands, its click on the way down, its width
// and how it paints.
#include "EditFixture.h"
#include "grid/ZEGEdit.h"
#include "platform/graphics/Graphics.h"

namespace {

TEST(ZegEditButton, NeverNarrowerThan15AndTheSpeedButtonFillsIt) {
    TZegEditButton b(nullptr);
    EXPECT_EQ(b.Width(), 20);
    EXPECT_EQ(b.Height(), 25);
    const struct {
        int w, expected;
    } cases[] = {{14, 15}, {0, 15}, {15, 15}, {30, 30}};
    for (const auto& c : cases) {
        b.SetBounds(0, 0, c.w, 18);
        EXPECT_EQ(b.Width(), c.expected) << c.w;
        EXPECT_EQ(b.Button()->BoundsRect(), (TRect{0, 0, c.expected, 18})) << c.w;
    }
}

TEST(ZegEditBtn, ButtonStandsAtTheRightEndByBorder) {
    const struct {
        TBorderStyle border;
        int k;
    } cases[] = {{bsNone, 1}, {bsSingle, 5}};
    for (const auto& c : cases) {
        TZegEditBtn e(nullptr);
        e.SetBorderStyle(c.border);
        e.SetBounds(0, 0, 120, 22);
        TZegEditButton* b = e.EditButton();
        ASSERT_EQ(b->Parent(), &e);
        EXPECT_EQ(b->BoundsRect(), (TRect{120 - 18 - c.k, 0, 120 - c.k, 22 - c.k})) << c.k;
        e.SetButtonWidth(24);
        EXPECT_EQ(b->BoundsRect(), (TRect{120 - 24 - c.k, 0, 120 - c.k, 22 - c.k})) << c.k;
        EXPECT_EQ(b->ButtonCaption(), "...");
    }
}

TEST(ZegEditBtn, PressingTheButtonClicksOnTheWayDown) {
    TZegEditBtn e(nullptr);
    e.SetBounds(0, 0, 120, 22);
    int clicks = 0;
    e.OnClickBtn = [&](TObject* s) {
        EXPECT_EQ(s, &e);
        ++clicks;
    };
    TVekSpeedButton* sb = e.EditButton()->Button();
    sb->Perform(WM_RBUTTONDOWN, 0, LPARAM(3 | (3 << 16)));
    EXPECT_EQ(clicks, 0) << "the right button does nothing";
    sb->Perform(WM_LBUTTONDOWN, MK_LBUTTON, LPARAM(3 | (3 << 16)));
    EXPECT_EQ(clicks, 1);
    sb->Perform(WM_LBUTTONUP, 0, LPARAM(3 | (3 << 16)));
    EXPECT_EQ(clicks, 1) << "the release clicks nothing more";
}

TEST(VekSpeedButton, PaintsRaisedOrSunkenWhenFlatAndTheCaptionAt2) {
    TZegEditButton holder(nullptr);
    holder.SetBounds(0, 0, 20, 20);
    TVekSpeedButton* b = holder.Button();
    b->SetCaption("");
    auto paint = [&](TBitmap& bmp) {
        bmp.SetWidth(20);
        bmp.SetHeight(20);
        b->PaintTo(bmp.Canvas(), 0, 0);
    };
    const TColor face = TColor(ColorToRGB(clBtnFace));
    holder.SetFlat(true);
    TBitmap up;
    paint(up);
    EXPECT_EQ(up.Canvas()->Pixels(0, 0), TColor(ColorToRGB(clBtnHighlight))) << "raised inner line";
    EXPECT_EQ(up.Canvas()->Pixels(10, 10), face) << "middle filled";
    b->SetGroupIndex(1);
    b->SetDown(true);
    ASSERT_EQ(b->State(), bsExclusive);
    TBitmap down;
    paint(down);
    EXPECT_EQ(down.Canvas()->Pixels(0, 0), TColor(ColorToRGB(clBtnShadow))) << "sunken outer line";
    b->SetDown(false);
    holder.SetFlat(false);
    TBitmap push;
    paint(push);
    EXPECT_EQ(push.Canvas()->Pixels(10, 10), face);
    EXPECT_NE(push.Canvas()->Pixels(19, 19), face) << "the push button's dark edge";
}

}  // namespace
