// Menu items measured and painted: sizes in a row and in a drop-down, the separator's etched
// line, the glyph column, check mark, disabled captions, shortcuts, the sub-menu arrow and
// the scroll arrows, each in the classic look and with the themed layout.
#include "platform/graphics/Gdi.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoThemes.h"
#include "skin/ZoUtils.h"
#include "MenuDrawingFixture.h"

namespace {

// Runs each test twice, the bool parameter choosing the classic look (false) or the themed one
// (true). Items are measured or drawn straight onto the canvas C() for a bar view or a drop-down
// view, without a window or a menu loop, and the results are read back as sizes or single pixels.
// Text is checked by counting near-matching pixels, since smoothing leaves few exact ones.
class MenuPaint : public MenuDrawingTest<TZoCustomItem>, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MenuDrawingTest::SetUp();
        ForceUseThemes(GetParam() ? 1 : 0);
    }
    void TearDown() override {
        // SetUp passed 1 or 0 to force a look; -1 is neither, and it goes in before the base
        // fixture is torn down, the reverse of the order in SetUp.
        ForceUseThemes(-1);
        MenuDrawingTest::TearDown();
    }
    void Size(TZoCustomItem* i, TZoItemView* v, int& w, int& h) { i->CalcSize(C(), v, w, h); }
    // Counts the pixels inside r within tol of colour c in every channel (text is smoothed).
    int Count(const TRect& r, TColor c, int tol = 0) {
        int n = 0;
        // Right and Bottom are left out, so two strips that share an edge, such as 140 to 178 and
        // 178 to 200, have no column in common.
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) n += Near(C()->Pixels(x, y), c, tol);
        return n;
    }
    bool Themes() const { return GetParam(); }
};

TEST_P(MenuPaint, SizesInARowAndInADropDown) {
    auto* plain = Item(u"Open");
    int w = 0, h = 0;
    Size(plain, bar_.get(), w, h);
    // The text is measured on the same canvas, so the expectation follows whatever font is in use
    // and just the 12 pixels of padding are fixed.
    EXPECT_EQ(w, TextWidth(C(), u"Open", 0x800) + 12);
    EXPECT_EQ(h, 20);
    plain->MDIButton = 1;
    Size(plain, bar_.get(), w, h);
    EXPECT_EQ(w, h) << "MDI buttons are square";
    // The same item is measured again below, so the square MDI size has to be switched off first.
    plain->MDIButton = 0;

    Size(plain, drop_.get(), w, h);
    // The 22 is the width of the glyph column without large images, the value GetGlyphSize gives
    // in the next test.
    const int base = TextWidth(C(), u"Open", 0x800) + 22 + 42;
    EXPECT_EQ(w, base);
    EXPECT_EQ(h, 20);
    plain->SetShortCut(ShortCut('O', {ssCtrl}));
    Size(plain, drop_.get(), w, h);
    // The shortcut adds exactly the width of its own text; the space around it is already within
    // the 42.
    EXPECT_EQ(w, base + C()->TextWidth("Ctrl+O"));

    auto* line = Item(u"-");
    Size(line, drop_.get(), w, h);
    EXPECT_EQ(h, 15);
}

// An image list's size, then the glyph column and row height expected from it. A 32 x 32 list
// gives 32 + 6 = 38 and 32 + 4 = 36. Lists 20 and 21 wide stand on either side of the step: 20
// keeps the column at 22, while 21 gives 21 + 6 = 27.
struct GlyphCase {
    int listW, listH;
    int glyph, height;
};

TEST_P(MenuPaint, ImageListsWidenTheGlyphColumnAndHeightenTheRow) {
    auto* i = Item(u"Pic");
    for (GlyphCase c : {GlyphCase{16, 16, 22, 20}, GlyphCase{20, 20, 22, 20}, GlyphCase{32, 32, 38, 36},
                        GlyphCase{21, 8, 27, 20}}) {
        TImageList list(c.listW, c.listH);
        root_->SetImages(&list);
        int w = 0, h = 0;
        Size(i, drop_.get(), w, h);
        EXPECT_EQ(i->GetGlyphSize(), c.glyph) << c.listW;
        EXPECT_EQ(h, c.height) << c.listH;
        // The list is a local of this loop pass, so the root must let go of it before it is
        // destroyed. The check after the loop then sees the column back at 22.
        root_->SetImages(nullptr);
    }
    EXPECT_EQ(i->GetGlyphSize(), 22);
}

TEST_P(MenuPaint, TheSeparatorIsAnEtchedLineSevenPixelsDown) {
    auto* line = Item(u"-");
    line->DrawItem(C(), drop_.get(), {0, 0, 100, 15}, false, false);
    EXPECT_EQ(At(50, 7), Rgb(clBtnShadow));
    EXPECT_EQ(At(50, 8), Rgb(clBtnHighlight));
    EXPECT_EQ(At(2, 7), Rgb(clBtnShadow)) << "2 pixels in";
    EXPECT_EQ(At(1, 7), Rgb(clMenu));
    EXPECT_EQ(At(98, 7), Rgb(clMenu));
    EXPECT_EQ(At(50, 6), Rgb(clMenu));
    EXPECT_EQ(At(50, 9), Rgb(clMenu));
}

TEST_P(MenuPaint, ADisabledHotItemIsShadowOnHighlightWithoutEmboss) {
    auto* i = Item(u"Disabled");
    i->SetEnabled(false);
    const TRect r{0, 0, 150, 20};
    i->DrawItem(C(), drop_.get(), r, true, false);
    // Starts at 26, to the right of the 22 pixel glyph column, so that edges or fills drawn there
    // cannot be counted as text.
    const TRect text{26, 0, 150, 20};
    EXPECT_GT(Count(text, clBtnShadow, 30), 0);
    EXPECT_EQ(Count(text, clBtnHighlight, 30), 0);
    EXPECT_EQ(At(140, 2), Rgb(clHighlight));
    // Not hot: the embossed copy comes first.
    i->DrawItem(C(), drop_.get(), r, false, false);
    EXPECT_GT(Count(text, clBtnHighlight, 30), 0);
    // This pixel was highlight after the first drawing. Finding the menu colour shows that the
    // item repaints its whole background rather than drawing over the old one.
    EXPECT_EQ(At(140, 2), Rgb(clMenu));
}

TEST_P(MenuPaint, ACheckedItemDrawsTheTwoLineCheckMark) {
    auto* i = Item(u"Check");
    i->SetChecked(true);
    i->DrawItem(C(), drop_.get(), {0, 0, 150, 20}, false, false);
    // Glyph square (0,0)-(20,20): mark centre (8, 11).
    EXPECT_EQ(At(8 - 2, 11 - 2), 0u) << "black line start";
    EXPECT_EQ(At(8 + 4, 11 - 4), 0u);
    // The white line starts at (5, 9), one pixel left of the black start at (6, 9).
    EXPECT_EQ(At(8 - 3, 11 - 2), 0xFFFFFFu) << "white line start";
    EXPECT_EQ(At(0, 0), Rgb(clBtnShadow)) << "sunken edge";
    // The column beyond the square: face without the themed layout, menu colour with it.
    EXPECT_EQ(At(21, 10), Themes() ? Rgb(clMenu) : Rgb(clBtnFace));
}

TEST_P(MenuPaint, AHotBarItemIsRaisedOrFilledByLook) {
    auto* i = Item(u"File");
    const TRect r{0, 0, 60, 20};
    i->DrawItem(C(), bar_.get(), r, true, true);
    if (Themes()) {
        EXPECT_EQ(At(0, 0), Rgb(clMenu));
        // The themed fill is inset by one pixel: the corner keeps the menu colour and the
        // highlight begins at (1, 1).
        EXPECT_EQ(At(1, 1), Rgb(clHighlight));
        EXPECT_GT(Count(r, clHighlightText, 40), 0);
    } else {
        EXPECT_EQ(At(0, 0), Rgb(clBtnHighlight)) << "raised while hovering";
        EXPECT_EQ(At(59, 19), Rgb(clBtnShadow));
        i->DrawItem(C(), bar_.get(), r, true, false);
        EXPECT_EQ(At(0, 0), Rgb(clBtnShadow)) << "sunken while open";
    }
    // Drawn over the hot state left by either branch, so both looks must clear their edge or fill
    // when the item is no longer hot.
    i->DrawItem(C(), bar_.get(), r, false, true);
    EXPECT_EQ(At(0, 0), Rgb(clMenu));
    EXPECT_EQ(At(1, 1), Rgb(clMenu));
}

TEST_P(MenuPaint, ShortCutTextEndsTwentyTwoPixelsBeforeTheRightEdge) {
    auto* i = Item(u"Save");
    i->SetShortCut(ShortCut('S', {ssCtrl}));
    const TRect r{0, 0, 200, 20};
    i->DrawItem(C(), drop_.get(), r, false, false);
    // 200 - 22 = 178: the text has to show just left of that column and leave nothing from it
    // onwards.
    EXPECT_GT(Count({140, 0, 178, 20}, clMenuText, 60), 0);
    EXPECT_EQ(Count({178, 0, 200, 20}, clMenuText, 60), 0);
}

TEST_P(MenuPaint, AParentItemDrawsItsArrowInTheTextColour) {
    auto* i = Item(u"More");
    auto* child = new TZoCustomItem(owner_);
    i->Add(child);
    const TRect r{0, 0, 150, 20};
    i->DrawItem(C(), drop_.get(), r, true, false);
    // No tolerance here, unlike for text: the arrow must hold the exact colour. The item is drawn
    // hot, so its text colour is the highlighted one.
    EXPECT_GT(Count({126, 0, 148, 20}, clHighlightText), 0);
    EXPECT_EQ(Count({126, 0, 148, 20}, TColor(0xFF00FF)), 0) << "the magenta stays out";
}

TEST_P(MenuPaint, ScrollArrowsPointTheirWay) {
    const TRect r{0, 0, 100, 10};
    root_->DrawScrollButton(C(), drop_.get(), r, ksbUp, false);
    // 7 x 4 box centred: (46, 3)-(53, 7); the tip on top.
    EXPECT_EQ(At(49, 3), Rgb(C()->Font()->Color()));
    EXPECT_EQ(At(46, 3), Rgb(clMenu));
    EXPECT_EQ(At(46, 6), Rgb(C()->Font()->Color()));
    root_->DrawScrollButton(C(), drop_.get(), r, ksbDown, true);
    // The wide base is now the top row of the same box. A pressed button changes its edge but does
    // not shift the arrow, or (46, 3) would be background.
    EXPECT_EQ(At(46, 3), Rgb(C()->Font()->Color()));
    EXPECT_EQ(At(46, 6), Rgb(clMenu));
    EXPECT_EQ(At(0, 0), Rgb(clBtnShadow)) << "pressed: sunken";
}

INSTANTIATE_TEST_SUITE_P(Looks, MenuPaint, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Themed" : "Classic"; });

// One call of DrawTextBiDiModeFlags: flags in, flags expected out. Both a right-to-left locale and
// a right-to-left mode are needed for a change. Then right alignment is flipped (36 gains
// DT_RIGHT, 36 | DT_RIGHT loses it), centring stays, and DT_RTLREADING is added. The reading-only
// mode adds the reading flag and leaves the alignment.
struct BiDiCase {
    bool rtlLocale;
    TBiDiMode mode;
    unsigned in, out;
};

TEST(MenuBiDi, FlagsFollowTheLocaleAndTheMode) {
    TZoCustomItem item(nullptr);
    const unsigned R = DT_RIGHT, C = DT_CENTER, RTL = DT_RTLREADING;
    for (BiDiCase c : {BiDiCase{false, bdRightToLeft, 36, 36}, BiDiCase{true, bdLeftToRight, 36, 36},
                       BiDiCase{true, bdRightToLeft, 36, 36 | R | RTL},
                       BiDiCase{true, bdRightToLeft, 36 | R, 36 | RTL},
                       BiDiCase{true, bdRightToLeft, 36 | C, 36 | C | RTL},
                       BiDiCase{true, bdRightToLeftReadingOnly, 36, 36 | RTL}}) {
        RightToLeftLocale = c.rtlLocale;
        item.SetBiDiMode(c.mode);
        EXPECT_EQ(item.DrawTextBiDiModeFlags(c.in), c.out) << c.rtlLocale << " " << c.mode << " " << c.in;
    }
    // The locale flag is a global and the last case leaves it true, so it is put back for the
    // tests that follow.
    RightToLeftLocale = false;
}

}  // namespace
