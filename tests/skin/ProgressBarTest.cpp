// The progress bar's fraction, its smooth and block fills, and bars too small to hold one.
#include <climits>

#include "platform/controls/ExtCtrls.h"
#include "skin/ZoProgressBar.h"
#include "skin/ZoStartUp.h"
#include "SkinFixture.h"

namespace {

TColor Sys(TColor c) { return TColor(ColorToRGB(c)); }

class ProgressBar : public SkinControlsTest {
protected:
    TZoCustomProgressBar* Bar(int w = 140, int h = 16) {
        return Child<TZoCustomProgressBar>(Form(), 0, 0, w, h);
    }
    // The painted bar, and which pixels of a row (or column) carry the highlight.
    std::string Row(TZoCustomProgressBar* b, int y) {
        Paint(b);
        std::string s;
        for (int x = 0; x < b->Width(); ++x) s += bmp_->Canvas()->Pixels(x, y) == Sys(clHighlight) ? '#' : '.';
        return s;
    }
    std::string Column(TZoCustomProgressBar* b, int x) {
        Paint(b);
        std::string s;
        for (int y = 0; y < b->Height(); ++y) s += bmp_->Canvas()->Pixels(x, y) == Sys(clHighlight) ? '#' : '.';
        return s;
    }
    void Paint(TZoCustomProgressBar* b) {
        bmp_ = std::make_unique<TBitmap>(b->Width(), b->Height(), pf32bit);
        b->PaintTo(bmp_->Canvas(), 0, 0);
    }
    std::unique_ptr<TBitmap> bmp_;
};

TEST_F(ProgressBar, TheFractionOfTheRange) {
    struct Case {
        int min, max, value;
        float percent;
    } cases[] = {
        {0, 100, 50, 0.5f}, {0, 100, 100, 1.0f}, {0, 100, 101, 0}, {10, 20, 9, 0},
        {-5, 5, 0, 0},     // a negative minimum shows nothing
        {7, 7, 7, 0},      // an empty range divides by nothing
        {0, INT_MAX, INT_MAX, 1.0f},
    };
    for (const Case& k : cases) {
        auto* b = Bar();
        b->SetMin(k.min);
        b->SetMax(k.max);
        EXPECT_FLOAT_EQ(b->GetPercent(k.value), k.percent) << k.min << ".." << k.max << " " << k.value;
        b->SetPosition(k.value);
        EXPECT_EQ(b->Position(), k.value) << "stored unclamped";
        delete b;
    }
}

TEST_F(ProgressBar, HalfOfA140By16Bar) {
    auto* b = Bar();
    b->SetPosition(50);
    EXPECT_EQ(b->GetBarRect(), (TRect{2, 2, 138, 14}));
    EXPECT_EQ(b->BlockPitch(), 10);
    // Seven blocks of 8 pixels with 2-pixel gaps: 6.5 blocks round to the even 6.
    EXPECT_EQ(Row(b, 8), ".." + std::string("########..") + "########..########..########..########..########.."
                             "########.." + std::string(140 - 2 - 70, '.'));
    b->SetSmooth(true);
    EXPECT_EQ(Row(b, 8), ".." + std::string(68, '#') + std::string(70, '.'));
    // The frame: shadow above and to the left, highlight below and to the right.
    EXPECT_EQ(bmp_->Canvas()->Pixels(0, 0), Sys(clBtnShadow));
    EXPECT_EQ(bmp_->Canvas()->Pixels(139, 15), Sys(clBtnHighlight));
    EXPECT_EQ(bmp_->Canvas()->Pixels(1, 1), Sys(clBtnFace));
}

TEST_F(ProgressBar, AFullBarIsFilledToItsEndAndTinyFractionsShowNoBlock) {
    auto* b = Bar(129, 16);  // L = 125, not a multiple of the pitch
    b->SetPosition(100);
    const std::string full = Row(b, 8);
    EXPECT_EQ(full[126], '#') << "the last block, cut at the bar's end";
    EXPECT_EQ(full[127], '.');
    b->SetMax(1000);
    b->SetPosition(9);  // 0.9 %
    EXPECT_EQ(Row(b, 8).find('#'), std::string::npos);
    b->SetSmooth(true);
    b->SetPosition(8);  // 0.8 % of 125 is 1 pixel
    EXPECT_EQ(Row(b, 8), "..#" + std::string(126, '.'));
}

TEST_F(ProgressBar, VerticalBarsGrowUpwards) {
    auto* b = Bar(16, 60);
    b->SetOrientation(kboVertical);
    b->SetPosition(50);
    b->SetSmooth(true);
    EXPECT_EQ(Column(b, 8), std::string(2 + 28, '.') + std::string(28, '#') + "..");
    b->SetSmooth(false);  // pitch 10 up from the bottom: blocks 0..k, k = round(0.5 * 5) = 2
    EXPECT_EQ(Column(b, 8), std::string(28, '.') + "..########..########..########..");
}

TEST_F(ProgressBar, BarsTooSmallForABlockStillPaint) {
    struct Case {
        int w, h, border;
        bool showBorder;
    } cases[] = {{8, 16, 0, true}, {3, 3, 0, true}, {16, 16, 6, true}, {5, 5, 4, false}, {1, 1, 0, false}};
    for (const Case& k : cases) {
        auto* b = Bar(k.w, k.h);
        b->SetShowBorder(k.showBorder);
        b->SetBorderWidth(k.border);
        b->SetPosition(100);
        const std::string row = Row(b, k.h / 2);
        const TRect r = b->GetBarRect();
        if (r.Width() > 0 && r.Height() > 0)
            EXPECT_EQ(row.substr(r.Left, r.Width()), std::string(r.Width(), '#')) << k.w << "x" << k.h;
        else
            EXPECT_EQ(row.find('#'), std::string::npos) << k.w << "x" << k.h;
        delete b;
    }
}

}  // namespace
