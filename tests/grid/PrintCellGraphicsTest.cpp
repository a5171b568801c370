// Printed cell graphics: a page drawn on a 96 dpi bitmap (where a screen pixel prints as one
// bitmap pixel) and read back inside and around the cell that holds the graphic.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "grid/DarAvod.h"
#include "platform/controls/ImgList.h"
#include "tests/grid/GridTestUtil.h"

static ::testing::Environment* const guiEnv =
    ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

namespace {

constexpr TColor kRed = TColor(0x0000FF), kBlue = TColor(0xFF0000), kNavy = TColor(0x800000);

std::unique_ptr<TBitmap> Solid(int w, int h, TColor color) {
    auto b = std::make_unique<TBitmap>(w, h, pf24bit);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(TRect{0, 0, w, h});
    return b;
}

// Three rows of two columns, 30 mm by 10 mm each; the graphic goes into cell (0, 1).
class PrintedGraphics : public ::testing::Test {
protected:
    void SetUp() override {
        g.SetColCount(2);
        g.SetRowCount(3);
        g.SetFixedRows(0);
        g.SetFixedCols(0);
        TPrintSettings* ps = g.PrintSettings();
        ps->SetUseFixedWidth(true);
        ps->SetFixedWidth(300);
        ps->SetUseFixedHeight(true);
        ps->SetFixedHeight(100);
        ps->SetBorders(pbNoborder);
        ps->SetPrintGraphics(true);
        images.Add(red.get(), nullptr);
        images.Add(blue.get(), nullptr);
        g.SetGridImages(&images);
        // The cells' places on the page, in device pixels.
        g.OnCustomCellDraw = [&](TObject*, TCanvas*, int c, int r, TGridDrawState, TRect R, bool) {
            cells[{c, r}] = R;
        };
    }
    void Print() {
        page.Canvas()->Brush()->SetColor(clWhite);
        page.Canvas()->FillRect(TRect{0, 0, page.Width(), page.Height()});
        g.PrintDraw(page.Canvas(), TRect{0, 0, page.Width(), page.Height()});
    }
    // The box of the pixels of one colour anywhere on the page (Left -1 when there are none).
    TRect Ink(TColor color) {
        return gridtest::InkBox(page.Canvas(), TRect{0, 0, page.Width(), page.Height()},
                                [&](TColor t) { return ColorToRGB(t) == ColorToRGB(color); });
    }
    // Whether the box lies in the graphic's cell.
    ::testing::AssertionResult InCell(const TRect& box) {
        const TRect cell = cells[{0, 1}];
        if (box.Left < 0) return ::testing::AssertionFailure() << "nothing printed";
        if (box.Left >= cell.Left && box.Right <= cell.Right + 1 && box.Top >= cell.Top && box.Bottom <= cell.Bottom + 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "ink " << box.Left << "," << box.Top << "-" << box.Right << ","
                                             << box.Bottom << " outside the cell " << cell.Left << "," << cell.Top
                                             << "-" << cell.Right << "," << cell.Bottom;
    }

    ZIzeDavudaVeda g{nullptr};
    std::unique_ptr<TBitmap> red = Solid(16, 16, kRed), blue = Solid(16, 16, kBlue);
    TImageList images{16, 16};
    TBitmap page{500, 300, pf24bit};
    std::map<std::pair<int, int>, TRect> cells;
};

TEST_F(PrintedGraphics, ImageListAndDataImagesAtTheirScreenSize) {
    g.AddImageIdx(0, 1, 0, haLeft, vaTop);
    Print();
    const TRect r = Ink(kRed);
    EXPECT_TRUE(InCell(r));
    EXPECT_NEAR(r.Width(), 16, 1);
    EXPECT_NEAR(r.Height(), 16, 1);

    // The cell's number picks the image, as the screen shows it; the text is not printed.
    g.RemoveImageIdx(0, 1);
    g.SetCellEx(0, 1, "1");
    g.AddDataImage(0, 1, 0, haLeft, vaTop);
    Print();
    EXPECT_TRUE(InCell(Ink(kBlue)));
    EXPECT_EQ(Ink(kRed).Left, -1);
    // A number past the list prints no image and raises nothing.
    g.SetCellEx(0, 1, "7");
    EXPECT_NO_THROW(Print());
    EXPECT_EQ(Ink(kBlue).Left, -1);
}

TEST_F(PrintedGraphics, SeveralImagesGoAcrossOrDownTheCell) {
    for (int direction : {0, 1}) {
        TIntList* list = g.AddMultiImage(0, 1, direction, haLeft, vaTop);
        list->Add(0);
        list->Add(1);
        Print();
        const TRect r = Ink(kRed), b = Ink(kBlue);
        EXPECT_TRUE(InCell(r)) << direction;
        EXPECT_TRUE(InCell(b)) << direction;
        if (direction == 0) {
            EXPECT_NEAR(b.Left, r.Right, 1) << "the second image right of the first";
            EXPECT_NEAR(b.Top, r.Top, 1);
        } else {
            EXPECT_NEAR(b.Top, r.Bottom, 1) << "the second image under the first";
            EXPECT_NEAR(b.Left, r.Left, 1);
        }
        g.RemoveMultiImage(0, 1);
    }
}

TEST_F(PrintedGraphics, BitmapsAndIconsAreStretchedUpright) {
    auto pic = Solid(10, 6, kRed);
    pic->Canvas()->Brush()->SetColor(kBlue);
    pic->Canvas()->FillRect(TRect{0, 0, 10, 2});  // blue along the top
    g.AddBitmap(0, 1, pic.get(), false, haLeft, vaTop);
    Print();
    const TRect r = Ink(kRed), b = Ink(kBlue);
    EXPECT_TRUE(InCell(r));
    EXPECT_NEAR(r.Width(), 10, 1);
    EXPECT_LT(b.Top, r.Top) << "not flipped";
    g.RemoveBitmap(0, 1);

    // Pictures keep their own size, or take the cell's room, as on screen.
    TPicture picture;
    auto small = Solid(12, 8, kRed);
    picture.SetGraphic(small.get());
    g.AddPicture(0, 1, &picture, false, noStretch, 0, haLeft, vaTop);
    Print();
    const TRect p = Ink(kRed);
    EXPECT_TRUE(InCell(p));
    EXPECT_NEAR(p.Width(), 12, 1);
    EXPECT_NEAR(p.Height(), 8, 1);
    g.AddPicture(0, 1, &picture, false, Stretch, 0, haLeft, vaTop);
    Print();
    const TRect s = Ink(kRed), room = cells[{0, 1}];
    EXPECT_TRUE(InCell(s));
    EXPECT_NEAR(s.Width(), room.Width() - 1, 2) << "the cell's width";
    g.RemovePicture(0, 1);

    // The icon's mask, then its colours: its title bar prints, its clear pixels leave paper.
    TIcon icon;
    icon.SetHandle(LoadIcon(HInstance, IDI_APPLICATION));
    g.SetColors(0, 1, clYellow);
    g.AddIcon(0, 1, &icon, haLeft, vaTop);
    Print();
    const TRect bar = Ink(kNavy);
    EXPECT_TRUE(InCell(bar));
    EXPECT_NEAR(bar.Width(), 26, 1);
    const TRect cell = cells[{0, 1}];
    EXPECT_EQ(GetPixel(page.Canvas(), bar.Left - 2, bar.Top - 4), ColorToRGB(clWhite)) << "the icon's clear corner";
    EXPECT_EQ(GetPixel(page.Canvas(), cell.Right - 4, cell.Bottom - 4), ColorToRGB(clYellow)) << "the cell beyond it";
}

TEST_F(PrintedGraphics, ProgressBarsStayInTheirRow) {
    g.SetCellEx(0, 1, "25");
    g.AddProgress(0, 1, kRed, kBlue);
    Print();
    const TRect done = Ink(kRed), rest = Ink(kBlue);
    ASSERT_TRUE(InCell(done));
    ASSERT_TRUE(InCell(rest));
    EXPECT_LT(done.Left, rest.Left);
    EXPECT_NEAR(rest.Right - done.Left, 4 * done.Width(), 6) << "a quarter done";
    // Insets as on screen: the bar does not touch the row above or below.
    const TRect cell = cells[{0, 1}];
    EXPECT_GT(done.Top, cell.Top);
    EXPECT_LT(done.Bottom, cell.Bottom + 1);
}

TEST_F(PrintedGraphics, PieSlicesRunClockwiseFromTwelve) {
    struct TCase {
        int Percent;
        bool TopRight, BottomRight, BottomLeft, TopLeft;
    };
    const TCase cases[] = {{0, false, false, false, false}, {25, true, false, false, false},
                           {50, true, true, false, false}, {75, true, true, true, false},
                           {100, true, true, true, true}};
    for (const TCase& k : cases) {
        g.AddProgressPie(0, 1, kRed, k.Percent);
        Print();
        const TRect cell = cells[{0, 1}];
        // The pie's circle: 20 pixels from the cell's top-left corner, one pixel in.
        const int cx = cell.Left + 1 + 10, cy = cell.Top + 10;
        const auto red = [&](int dx, int dy) { return GetPixel(page.Canvas(), cx + dx, cy + dy) == ColorToRGB(kRed); };
        EXPECT_EQ(red(4, -4), k.TopRight) << k.Percent;
        EXPECT_EQ(red(4, 4), k.BottomRight) << k.Percent;
        EXPECT_EQ(red(-4, 4), k.BottomLeft) << k.Percent;
        EXPECT_EQ(red(-4, -4), k.TopLeft) << k.Percent;
        if (k.Percent > 0) EXPECT_TRUE(InCell(Ink(kRed))) << k.Percent;
    }
}

TEST_F(PrintedGraphics, WrappedTextIsRightAlignedUnderARightToLeftLocale) {
    const bool middleEast = SysLocale().MiddleEast;
    g.SetWordWrap(true);
    g.PrintSettings()->SetNoAutoSize(true);  // the wrapped form of plain text
    g.SetColWidths(0, 200);
    g.SetCellEx(0, 1, "가나");
    const auto inkIn = [&](bool rightHalf) {
        const TRect cell = cells[{0, 1}];
        const int mid = (cell.Left + cell.Right) / 2;
        const TRect half{rightHalf ? mid : cell.Left, cell.Top, rightHalf ? cell.Right : mid, cell.Bottom};
        return gridtest::InkBox(page.Canvas(), half, [](TColor t) {
                   const COLORREF c = ColorToRGB(t);
                   return GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80;
               }).Left >= 0;
    };
    Print();
    EXPECT_TRUE(inkIn(false));
    EXPECT_FALSE(inkIn(true));
    SysLocale().MiddleEast = true;
    g.SetBiDiMode(bdRightToLeft);
    Print();
    SysLocale().MiddleEast = middleEast;
    EXPECT_FALSE(inkIn(false));
    EXPECT_TRUE(inkIn(true));
}

TEST_F(PrintedGraphics, NothingWithoutPrintGraphics) {
    g.AddImageIdx(0, 1, 0, haLeft, vaTop);
    g.PrintSettings()->SetPrintGraphics(false);
    Print();
    EXPECT_EQ(Ink(kRed).Left, -1);
}

}  // namespace
