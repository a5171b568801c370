// The search bar, driven as the user drives it: characters typed into its edit, clicks on its
// buttons, the match-case box; and what the footer settings make of it.
#include <gtest/gtest.h>

#include "grid/DarAvod.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"

namespace {

// Drives a grid's search bar through window messages and checks the outcome in the grid's current
// cell, in its cell texts and in the bar's own controls. The fixture fills a 3 by 31 grid with a
// few known matches, shows the footer and keeps the panel that the grid hands out. Type, Erase and
// Click send messages to its controls, and Current reads back where the search went. A
// parameterised fixture built on it checks button looks against a table. A separate one starts
// from an empty grid, because it checks when the panel comes into being.
class SearchBar : public ::testing::Test {
protected:
    void SetUp() override {
        g = new ZIzeDavudaVeda(nullptr);
        g->SetColCount(3);
        g->SetRowCount(31);
        // The filler texts contain neither 김 nor Kim, so the cells written after this loop are the
        // sole matches.
        for (int r = 1; r < 31; ++r) {
            g->SetCellEx(1, r, "이영희");
            g->SetCellEx(2, r, "3반");
        }
        for (int r : {4, 9, 25}) g->SetCellEx(1, r, "김철수");
        // Row 12 of column 2 lies between rows 9 and 25 of column 1, so a search down the columns
        // (9, 25, 12) can be told from one along the rows (9, 12, 25).
        g->SetCellEx(2, 12, "김민지");
        // These two differ in the case of Kim: a search without case meets row 17 first, while one
        // for KIM with case has to pass it and stop at row 18.
        g->SetCellEx(1, 17, "Kim Minsu");
        g->SetCellEx(1, 18, "KIM Jisu");
        // The footer is shown before sizes are looked at, since a hidden bar has height 0.
        g->SearchFooter()->SetVisible(true);
        p = g->SearchPanel();
    }
    // Frees the panel too, which is among the grid's components, so p must not be deleted on its
    // own.
    void TearDown() override { delete g; }

    // Sends the text byte by byte: a Hangul syllable in UTF-8 goes out as three WM_CHAR messages.
    void Type(const AnsiString& s) {
        // Byte keeps a value above 127 from being sign-extended into the message parameter where
        // char is signed.
        for (char ch : s) p->Edit()->Perform(WM_CHAR, Byte(ch));
    }
    // n counts characters, not bytes: one backspace takes away a whole 김, though it was typed as
    // three messages.
    void Erase(int n) {
        for (int i = 0; i < n; ++i) p->Edit()->Perform(WM_CHAR, 0x08);
    }
    // The press and the release both fall at (5,5), which is inside even the 14 by 14 close
    // button. The messages go straight to the control, so a disabled one has to ignore them by
    // itself.
    static void Click(TControl* c) {
        c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
        c->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    }
    void Next() { Click(p->FindNextButton()); }
    void Prev() { Click(p->FindPrevButton()); }
    TPoint Current() const { return TPoint{g->Col(), g->Row()}; }

    ZIzeDavudaVeda* g = nullptr;
    TSearchPanel* p = nullptr;
};


TEST_F(SearchBar, LaysOutItsControlsAndEnablesTheButtonsOnlyWithText) {
    struct Place {
        TControl* c;
        int left, top, width, height;
    };
    // The find-previous button is as wide as its caption needs (at least 90); the highlight
    // button and the match-case box follow it.
    const int prevRight = p->FindPrevButton()->BoundsRect().Right;
    // The controls follow one another with gaps of 5: the edit ends at 25 + 110 = 135 and
    // find-next starts at 140. With a find-previous button 90 wide, prevRight is 325, so the
    // highlight button starts at 330 and the match-case box at 330 + 90 + 5 = 425.
    for (const Place& k : {Place{p->Edit(), 25, 5, 110, -1}, Place{p->FindNextButton(), 140, 5, 90, 23},
                           Place{p->FindPrevButton(), 235, 5, -1, 23}, Place{p->CloseButton(), 5, 7, 14, 14},
                           Place{p->HighlightButton(), prevRight + 5, 5, 90, 23},
                           Place{p->MatchCaseBox(), prevRight + 100, 8, -1, 17}}) {
        EXPECT_EQ(k.c->Left(), k.left) << k.c->ClassName();
        EXPECT_EQ(k.c->Top(), k.top) << k.c->ClassName();
        // A size of -1 in the table is not compared.
        if (k.width >= 0) EXPECT_EQ(k.c->Width(), k.width) << k.c->ClassName();
        if (k.height >= 0) EXPECT_EQ(k.c->Height(), k.height) << k.c->ClassName();
    }
    EXPECT_EQ(p->Height(), 32);
    EXPECT_EQ(p->Align(), alBottom);
    // A check-style button stays down after a click, which is how the marks are switched on and
    // off.
    EXPECT_EQ(p->HighlightButton()->Style(), tasCheck);
    EXPECT_EQ(p->FindNextButton()->Caption(), "Find next");
    EXPECT_EQ(p->MatchCaseBox()->Caption(), "Match case");
    EXPECT_EQ(p->FindPrevButton()->Hint(), "Find previous occurence");
    EXPECT_FALSE(p->CloseButton()->ShowCaption());
    EXPECT_FALSE(p->FindNextButton()->Glyph()->Empty());
    EXPECT_FALSE(p->CloseButton()->GlyphHot()->Empty());

    TControl* buttons[] = {p->FindNextButton(), p->FindPrevButton(), p->HighlightButton()};
    for (TControl* b : buttons) EXPECT_FALSE(b->Enabled());
    // A disabled button does not search.
    Next();
    EXPECT_EQ(g->Row(), 1);
    Type("김");
    for (TControl* b : buttons) EXPECT_TRUE(b->Enabled());
    Erase(1);
    EXPECT_EQ(p->Edit()->Text(), "");
    for (TControl* b : buttons) EXPECT_FALSE(b->Enabled());
}

TEST_F(SearchBar, TypingFindsFromTheTopAndTurnsRedWhenNothingMatches) {
    Type("김");
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    EXPECT_EQ(p->Edit()->Color(), clWindow);
    // The longer text is looked for from the top again; a search from the cell after the last hit
    // would move on to row 9.
    Type("철수");
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    Type("x");
    // TColor holds blue, green and red from the high byte down, so 0x0000FF is pure red.
    EXPECT_EQ(p->Edit()->Color(), TColor(0x0000FF));
    EXPECT_TRUE(Current() == (TPoint{1, 4}));  // a miss leaves the current cell
    Erase(1);
    EXPECT_EQ(p->Edit()->Color(), clWindow);
    Type("x");
    // Starts from the red state with 김철수x and takes out its four characters; an empty text is no
    // miss, so the colour must be back to normal.
    Erase(4);
    EXPECT_EQ(p->Edit()->Text(), "");
    EXPECT_EQ(p->Edit()->Color(), clWindow);
}

TEST_F(SearchBar, NextAndPreviousWalkTheMatchesAndStartAgainAfterTheEnd) {
    Type("김");
    // Down the columns: column 1 first, then column 2.
    std::vector<TPoint> seen;
    // Typing has already stopped at (1,4), so the presses go on from there.
    for (int i = 0; i < 4; ++i) {
        Next();
        seen.push_back(Current());
    }
    // The fourth press finds nothing after (2,12) and leaves the current cell there, so that point
    // appears twice.
    const std::vector<TPoint> down{{1, 9}, {1, 25}, {2, 12}, {2, 12}};
    for (std::size_t i = 0; i < down.size(); ++i)
        EXPECT_TRUE(seen[i] == down[i]) << i << ": " << seen[i].X << "," << seen[i].Y;
    // The miss above forgot the position: the next press starts at the top again.
    Next();
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    // Goes on to (1,9), so that the step back has a match to return to.
    Next();
    Prev();
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    Prev();  // nothing before the first: the current cell stays
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    Prev();  // and backward from the end
    // The last match in search order is (2,12), not row 25, since column 2 comes after column 1.
    EXPECT_TRUE(Current() == (TPoint{2, 12}));
}

TEST_F(SearchBar, AFoundRowIsKeptOffTheLastTwoVisibleLines) {
    Type("김");
    for (int i = 0; i < 2; ++i) {
        Next();
        // The typed text stands at row 4, so the two presses land on rows 9 and 25. The count is
        // read after each press and the limits are relative to TopRow, so no grid height is
        // assumed.
        const int visible = g->VisibleRowCount();
        EXPECT_LE(g->Row() - g->TopRow(), visible - 2) << g->Row() << " top " << g->TopRow();
        EXPECT_GE(g->Row(), g->TopRow());
    }
}

TEST_F(SearchBar, HighlightMarksTheTextInTheNormalCellsAndTypingStillFinds) {
    g->SetCellEx(1, 0, "김 선생");  // a fixed cell keeps its text
    Type("김");
    Click(p->HighlightButton());
    EXPECT_TRUE(p->HighlightButton()->Down());
    // The marks are written into the cell text itself, so GetCellEx gives them back with the tags.
    EXPECT_EQ(g->GetCellEx(1, 4), "<hi>김</hi>철수");
    EXPECT_EQ(g->GetCellEx(2, 12), "<hi>김</hi>민지");
    EXPECT_EQ(g->GetCellEx(1, 0), "김 선생");
    // With the tags in the cells, typing on ignores them and renews the marks.
    Type("철");
    // The closing tag now stands between 김 and 철 in this cell, so a plain comparison with 김철 would
    // miss it.
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    EXPECT_EQ(p->Edit()->Color(), clWindow);
    EXPECT_EQ(g->GetCellEx(1, 4), "<hi>김철</hi>수");
    // This cell matched the shorter text but not the longer one, so renewing has to take old marks
    // out as well as set new ones.
    EXPECT_EQ(g->GetCellEx(2, 12), "김민지");
    Click(p->HighlightButton());
    EXPECT_FALSE(p->HighlightButton()->Down());
    EXPECT_EQ(g->GetCellEx(1, 4), "김철수");
}

TEST_F(SearchBar, MatchCaseTakesPartInTypingOnly) {
    Type("KIM");
    // Without the box, KIM matches Kim Minsu in row 17, which comes first.
    EXPECT_TRUE(Current() == (TPoint{1, 17}));
    Erase(3);
    // The box is ticked while the edit is empty, so the typing that follows runs with case from
    // its first letter.
    p->MatchCaseBox()->SetChecked(true);
    Type("KIM");
    EXPECT_TRUE(Current() == (TPoint{1, 18}));
    Erase(3);
    Type("Kim");
    EXPECT_TRUE(Current() == (TPoint{1, 17}));
    Next();  // the buttons search without case
    // A search for Kim with case would pass over KIM Jisu in row 18.
    EXPECT_TRUE(Current() == (TPoint{1, 18}));
}

TEST_F(SearchBar, CloseHidesTheBarAndTakesItsMarksOutOfTheCells) {
    Type("김");
    Click(p->HighlightButton());
    ASSERT_EQ(g->GetCellEx(1, 4), "<hi>김</hi>철수");
    Click(p->CloseButton());
    EXPECT_FALSE(g->SearchFooter()->Visible());
    EXPECT_FALSE(p->Visible());
    EXPECT_EQ(p->Height(), 0);
    // Because the tags sit in the cell texts, closing has to remove them, or they would stay in
    // the grid's data.
    EXPECT_EQ(g->GetCellEx(1, 4), "김철수");
    EXPECT_FALSE(p->HighlightButton()->Down());
}

TEST_F(SearchBar, WithoutAutoSearchTypingFindsNothingAndANewTextStartsAtTheTop) {
    g->SearchFooter()->SetAutoSearch(false);
    // Rows 4 and 9 lie above row 20, so reaching (1,4) later means that the first press began at
    // the top and not at the current cell.
    g->SetRow(20);
    Type("김");
    EXPECT_EQ(g->Row(), 20);
    Next();
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    Next();
    EXPECT_TRUE(Current() == (TPoint{1, 9}));
    Erase(1);
    Type("KIM");
    Next();
    // The buttons ignore case, so KIM stops at Kim Minsu before it gets to row 18.
    EXPECT_TRUE(Current() == (TPoint{1, 17}));
}

TEST_F(SearchBar, TheColumnSettingsRestrictTyping) {
    // Column 1 has matches that come earlier in the search order; they must be passed over.
    g->SearchFooter()->SetSearchColumn(2);
    Type("김");
    EXPECT_TRUE(Current() == (TPoint{2, 12}));
    Erase(1);
    g->SearchFooter()->SetSearchColumn(7);  // outside the grid: ignored
    Type("김");
    // The grid has columns 0 to 2, so 7 restricts nothing and column 1 is searched again.
    EXPECT_TRUE(Current() == (TPoint{1, 4}));
    Erase(1);
    // -1 names no column, which leaves the restriction to the active-column setting.
    g->SearchFooter()->SetSearchColumn(-1);
    g->SearchFooter()->SetSearchActiveColumnOnly(true);
    // The search above left the current cell in column 1, so the active column has to be moved
    // before typing.
    g->SetCol(2);
    Type("김");
    EXPECT_TRUE(Current() == (TPoint{2, 12}));
}

TEST_F(SearchBar, FooterSettingsReachTheBar) {
    TSearchFooter* f = g->SearchFooter();
    f->SetFindNextCaption("다음");
    // An empty hint turns hints off for this button; find-previous keeps its own.
    f->SetHintFindNext("");
    EXPECT_EQ(p->FindNextButton()->Caption(), "다음");
    EXPECT_FALSE(p->FindNextButton()->ShowHint());
    EXPECT_TRUE(p->FindPrevButton()->ShowHint());
    f->SetShowHighLight(false);
    EXPECT_FALSE(p->HighlightButton()->Visible());
    EXPECT_EQ(p->HighlightButton()->Height(), 0);
    // A hidden button gives up its place: the match-case box moves left to where it began.
    EXPECT_EQ(p->MatchCaseBox()->Left(), p->HighlightButton()->Left());
    f->SetShowMatchCase(false);
    EXPECT_EQ(p->MatchCaseBox()->Height(), 0);
    f->SetShowHighLight(true);
    // The box is still hidden here, yet it is placed 5 to the right of the highlight button again.
    EXPECT_EQ(p->MatchCaseBox()->Left(), p->HighlightButton()->BoundsRect().Right + 5);
    f->SetVisible(false);
    EXPECT_EQ(p->Height(), 0);
    f->SetColor(TColor(0x123456));
    EXPECT_EQ(p->Color(), TColor(0x123456));
}

// "Find previous" is not cut off: the button takes the width its glyph and caption need,
// never less than 90, and again for a caption the footer sets.
TEST_F(SearchBar, FindPreviousButtonFitsItsCaption) {
    TDarAvodButton* b = p->FindPrevButton();
    // Measures the caption in the button's own font on a separate canvas. It reads the caption at
    // the time of the call, so it has to run after the footer has set the new one.
    auto need = [&] {
        TBitmap m;
        m.Canvas()->SetFont(b->Font());
        return b->Glyph()->Width() + b->Spacing() + m.Canvas()->TextWidth(b->Caption());
    };
    struct Case {
        const char* caption;
    };
    for (const Case c : {Case{"Find previous"}, Case{"이전"}, Case{"Find the previous match in the grid"}}) {
        g->SearchFooter()->SetFindPrevCaption(c.caption);
        EXPECT_EQ(b->Caption(), c.caption);
        EXPECT_GE(b->Width(), need() + 8) << c.caption;
        EXPECT_GE(b->Width(), 90) << c.caption;
        // Exactly 90 is demanded where the content leaves 16 pixels to spare: a need of 70 gives
        // 86 and must yield 90, while a need of 80 gives 96 and is held to the two lower limits
        // alone.
        if (need() + 16 <= 90) EXPECT_EQ(b->Width(), 90) << c.caption;
        EXPECT_EQ(p->HighlightButton()->Left(), b->BoundsRect().Right + 5) << c.caption;
        EXPECT_EQ(p->MatchCaseBox()->Left(), p->HighlightButton()->BoundsRect().Right + 5) << c.caption;
    }
}

// style and themeAdapt are set on the grid; flat, xp and adapt are what the three caption buttons
// must then show.
struct LookCase {
    TControlLook::TControlStyle style;
    bool themeAdapt;
    bool flat;
    int xp;  // -1: left as the look before set it
    bool adapt;
};

// Takes the grid and panel from SearchBar, whose SetUp runs anew for each row of the table.
class SearchBarLook : public SearchBar, public ::testing::WithParamInterface<LookCase> {};

TEST_P(SearchBarLook, ButtonsFollowTheControlStyle) {
    const LookCase& k = GetParam();
    g->ControlLook()->SetControlStyle(k.style);
    g->SetAutoThemeAdapt(k.themeAdapt);
    g->SearchFooter()->SetColor(clWhite);  // applies the settings again
    for (TDarAvodButton* b : {p->FindNextButton(), p->FindPrevButton(), p->HighlightButton()}) {
        EXPECT_EQ(b->Flat(), k.flat) << int(k.style);
        if (k.xp >= 0) EXPECT_EQ(b->AutoXPStyle(), k.xp == 1) << int(k.style);
        EXPECT_EQ(b->AutoThemeAdapt(), k.adapt) << int(k.style);
    }
}

// The two csWinXP rows differ in the themeAdapt input alone: with it on, flat buttons that adapt
// to the theme are expected, and the XP style is not compared.
INSTANTIATE_TEST_SUITE_P(Table, SearchBarLook,
                         ::testing::Values(LookCase{TControlLook::csClassic, false, false, 0, false},
                                           LookCase{TControlLook::csFlat, false, true, -1, false},
                                           LookCase{TControlLook::csWinXP, false, false, 1, false},
                                           LookCase{TControlLook::csWinXP, true, true, -1, true}));

TEST_F(SearchBar, PaintsAVerticalGradientOrAPlainBand) {
    // The panel gets the bitmap's size, so the samples at y 1 and 30 lie just inside its top and
    // bottom edges.
    p->SetBounds(0, 0, 500, 32);
    TBitmap bmp(500, 32, pf24bit);
    g->SearchFooter()->SetColor(TColor(RGB(255, 255, 255)));
    g->SearchFooter()->SetColorTo(TColor(RGB(0, 0, 255)));
    p->PaintTo(bmp.Canvas(), 0, 0);
    const TColor top = bmp.Canvas()->Pixels(470, 1), bottom = bmp.Canvas()->Pixels(470, 30);
    // From white to blue the red part falls from 255 to 0 while blue stays at 255. A straight ramp
    // over 32 rows gives a red of about 247 at row 1 and 8 at row 30, well within the limits.
    EXPECT_GT(GetRValue(top), 200);
    EXPECT_LT(GetRValue(bottom), 40);
    EXPECT_GT(GetBValue(bottom), 200);
    // clNone as the second colour means no gradient, so the bottom pixel must have the first
    // colour.
    g->SearchFooter()->SetColorTo(clNone);
    p->PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(470, 30)), TColor(RGB(255, 255, 255)));
}

// The panel and its glyphs are made when the bar is first asked for or shown, not with the
// grid: a grid that never shows the bar has none. Made late, it takes the place in the
// grid's window that one made with the grid has.
int SearchPanelsOf(ZIzeDavudaVeda* g) {
    int n = 0;
    // Counts the components the grid owns, not its child windows; a component of another type
    // gives a null cast and adds 0.
    for (int i = 0; i < g->ComponentCount(); ++i) n += dynamic_cast<TSearchPanel*>(g->Components(i)) != nullptr;
    return n;
}

struct LateCase {
    const char* how;
    bool windowFirst;   // the grid's window exists before the bar is wanted
    bool showFooter;    // wanted by showing the bar, else by asking for the panel
};

class SearchPanelLate : public ::testing::TestWithParam<LateCase> {};

// Follows the panel from before it exists: none with the grid, one after the first use, then the
// same one through a change of visibility. The window is made before or after that use, and the
// result must not depend on which.
TEST_P(SearchPanelLate, MadeOnceWhenWantedAndPlacedAsTheBarIs) {
    const LateCase& k = GetParam();
    auto* form = new TForm(nullptr);
    // The form owns the grid, so deleting the form at the end frees both.
    auto* g = new ZIzeDavudaVeda(form);
    EXPECT_EQ(SearchPanelsOf(g), 0);
    g->SetParent(form);
    if (k.windowFirst) {
        form->Show();
        g->HandleNeeded();
        EXPECT_EQ(SearchPanelsOf(g), 0) << k.how;  // a window with the bar hidden needs none
    }
    if (k.showFooter) g->SearchFooter()->SetVisible(true);
    TSearchPanel* p = g->SearchPanel();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g->SearchPanel(), p) << k.how;
    EXPECT_EQ(SearchPanelsOf(g), 1) << k.how;
    if (!k.windowFirst) {
        form->Show();
        g->HandleNeeded();
    }
    EXPECT_EQ(p->Parent(), g) << k.how;
    EXPECT_EQ(p->Visible(), k.showFooter) << k.how;
    // Asking for the panel must not show the bar: it stays hidden with height 0.
    EXPECT_EQ(p->Height(), k.showFooter ? 32 : 0) << k.how;
    EXPECT_EQ(p->FindNextButton()->Glyph()->Empty(), false) << k.how;
    // Turning the visibility round takes a shown bar to height 0 and a hidden one to 32, on the
    // panel already made.
    g->SearchFooter()->SetVisible(!k.showFooter);
    EXPECT_EQ(p->Visible(), !k.showFooter) << k.how;
    EXPECT_EQ(p->Height(), k.showFooter ? 0 : 32) << k.how;
    EXPECT_EQ(SearchPanelsOf(g), 1) << k.how;
    delete form;
}

// The four rows cover the combinations of the two flags.
INSTANTIATE_TEST_SUITE_P(Table, SearchPanelLate,
                         ::testing::Values(LateCase{"shown before the window", false, true},
                                           LateCase{"asked for before the window", false, false},
                                           LateCase{"shown in a window", true, true},
                                           LateCase{"asked for in a window", true, false}));

}  // namespace
