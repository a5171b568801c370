// The edit with button's own button: where it stands, its click on the way down, its width
// and how it paints.
#include "EditFixture.h"
#include "grid/ZEGEdit.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/testing/QtDriver.h"
#include "platform/graphics/Graphics.h"

namespace {

// The minimum is applied inside SetBounds, so a width of 14 or 0 is stored as 15 while 30 stays.
// The inner button is laid out from the corrected width, not the one asked for: at 14 its
// rectangle is still 0..15.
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
        // k is the gap kept at the right and at the bottom. In an edit of 120 by 22 with the
        // button 18 wide, bsNone gives 101..119 by 0..21 and bsSingle gives 97..115 by 0..17.
        int k;
    } cases[] = {{bsNone, 1}, {bsSingle, 5}};
    for (const auto& c : cases) {
        TZegEditBtn e(nullptr);
        e.SetBorderStyle(c.border);
        e.SetBounds(0, 0, 120, 22);
        TZegEditButton* b = e.EditButton();
        ASSERT_EQ(b->Parent(), &e);
        EXPECT_EQ(b->BoundsRect(), (TRect{120 - 18 - c.k, 0, 120 - c.k, 22 - c.k})) << c.k;
        // A new width takes effect without another SetBounds. The right edge stays where it was
        // and the left one moves: 101 becomes 95 without a border.
        e.SetButtonWidth(24);
        EXPECT_EQ(b->BoundsRect(), (TRect{120 - 24 - c.k, 0, 120 - c.k, 22 - c.k})) << c.k;
        EXPECT_EQ(b->ButtonCaption(), "...");
    }
}

// Messages go straight to the inner speed button, with x and y of 3 packed into the LPARAM. The
// click must come out of the edit's OnClickBtn with the edit as Sender, not the button that took
// the message.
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
    // An empty caption keeps text off the pixel at 10,10, which is sampled as plain face colour.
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
    // A VCL speed button stays down only when it belongs to a group, so the group index has to be
    // set before SetDown. The assertion on State makes sure the sunken look is really what gets
    // painted next.
    b->SetGroupIndex(1);
    b->SetDown(true);
    ASSERT_EQ(b->State(), bsExclusive);
    TBitmap down;
    paint(down);
    EXPECT_EQ(down.Canvas()->Pixels(0, 0), TColor(ColorToRGB(clBtnShadow))) << "sunken outer line";
    // The button is released before Flat is switched off, so that the last picture shows a raised
    // push button and not a pressed one.
    b->SetDown(false);
    holder.SetFlat(false);
    TBitmap push;
    paint(push);
    EXPECT_EQ(push.Canvas()->Pixels(10, 10), face);
    EXPECT_NE(push.Canvas()->Pixels(19, 19), face) << "the push button's dark edge";
}


// A picture given to the edit reaches its button, which draws it in the middle; none takes
// it away again.
TEST(ZegEditBtn, GlyphGoesToTheButtonAndIsDrawn) {
    TZegEditBtn e(nullptr);
    e.SetBounds(0, 0, 120, 24);
    e.SetButtonCaption("");
    TVekSpeedButton* b = e.EditButton()->Button();
    // Counts the pixels of pure clRed in a fresh picture of the button. Any blending or scaling of
    // the glyph would change the count, so the exact numbers below also prove a one-to-one
    // drawing.
    auto redPixels = [&] {
        TBitmap out;
        out.SetSize(b->Width(), b->Height());
        b->PaintTo(out.Canvas(), 0, 0);
        int n = 0;
        for (int x = 0; x < out.Width(); ++x)
            for (int y = 0; y < out.Height(); ++y) n += out.Canvas()->Pixels(x, y) == clRed;
        return n;
    };
    TBitmap glyph;
    glyph.SetSize(8, 8);
    glyph.Canvas()->Brush()->SetColor(clRed);
    glyph.Canvas()->FillRect(TRect{0, 0, 8, 8});
    glyph.Canvas()->SetPixels(0, 7, clWhite);  // the bottom-left pixel is the transparent colour
    EXPECT_EQ(redPixels(), 0);
    e.SetGlyph(&glyph);
    ASSERT_NE(e.GetGlyph(), nullptr);
    EXPECT_EQ(e.GetGlyph()->Width(), 8);
    EXPECT_EQ(e.EditButton()->Glyph(), b->Glyph());
    EXPECT_EQ(e.EditButton()->NumGlyphs(), 1);
    // The glyph has 8 x 8 = 64 pixels, and the white one at the bottom left is transparent: 63 red
    // ones remain.
    EXPECT_EQ(redPixels(), 63);
    // Two pictures side by side: the button draws the first only.
    TBitmap pair;
    pair.SetSize(16, 8);
    pair.Canvas()->Brush()->SetColor(clRed);
    pair.Canvas()->FillRect(TRect{0, 0, 16, 8});
    pair.Canvas()->SetPixels(0, 7, clWhite);
    // This time the picture is set on the button and not through the edit. The count of 2 follows
    // from the shape, 16 wide by 8 high. The white pixel lies in the left half, so drawing that
    // half alone gives 63 again.
    e.EditButton()->SetGlyph(&pair);
    EXPECT_EQ(e.EditButton()->NumGlyphs(), 2);
    EXPECT_EQ(redPixels(), 63);
    // Null clears the picture but GetGlyph still returns an object, so callers test Empty() and
    // not the pointer.
    e.SetGlyph(nullptr);
    EXPECT_TRUE(e.GetGlyph()->Empty());
    EXPECT_EQ(redPixels(), 0);
}

// Without the visual-style library IsWinXP paints the classic button, flat or not.
TEST(VekSpeedButton, IsWinXPWithoutTheStyleLibraryPaintsTheClassicLook) {
    for (bool flat : {false, true}) {
        TZegEditBtn e(nullptr);
        e.SetBounds(0, 0, 120, 24);
        e.EditButton()->SetFlat(flat);
        TVekSpeedButton* b = e.EditButton()->Button();
        auto paint = [&](bool xp, TBitmap& out) {
            e.SetIsWinXP(xp);
            out.SetSize(b->Width(), b->Height());
            b->PaintTo(out.Canvas(), 0, 0);
        };
        TBitmap classic, xp;
        paint(false, classic);
        paint(true, xp);
        // Shows that the flag set on the edit reached the button; otherwise the comparison below
        // would only match two classic paintings.
        EXPECT_TRUE(b->IsWinXP);
        for (int x = 0; x < b->Width(); ++x)
            for (int y = 0; y < b->Height(); ++y)
                ASSERT_EQ(xp.Canvas()->Pixels(x, y), classic.Canvas()->Pixels(x, y)) << flat << " " << x << "," << y;
    }
}

// The text stops before the unit space and the button: left and top 2 without a border, 1
// with one; a change of the unit space moves the end at once.
TEST(ZegEditBtn, TextAreaEndsBeforeUnitSpaceAndButton) {
    struct Case {
        TBorderStyle border;
        int unitSpace, edge;
    };
    // With a unit space of 35 and a client 120 wide the text ends at 120 - 18 - 35 - 3 = 64. The
    // bottom of the rectangle is one past the client height.
    for (const Case c : {Case{bsNone, 0, 2}, Case{bsSingle, 0, 1}, Case{bsNone, 20, 2}, Case{bsNone, 35, 2}}) {
        TZegEditBtn e(nullptr);
        e.SetBorderStyle(c.border);
        e.SetBounds(0, 0, 120, 30);
        e.SetUnitSpace(c.unitSpace);
        EXPECT_EQ(e.FormatRect(), (TRect{c.edge, c.edge, e.ClientWidth() - 18 - c.unitSpace - 3, e.ClientHeight() + 1}))
            << c.border << " " << c.unitSpace;
        // Changing the button's width must recompute the text area as well: from 18 to 24 the
        // right end moves 6 to the left.
        e.SetButtonWidth(24);
        EXPECT_EQ(e.FormatRect().Right, e.ClientWidth() - 24 - c.unitSpace - 3) << "a wider button";
    }
    TZegUnitEditBtn u(nullptr);
    EXPECT_EQ(u.UnitSpace(), 20);
    EXPECT_TRUE(u.RightAlign());
    EXPECT_TRUE(u.EditStyle() & ES_RIGHT);
    TZegEditBtn plain(nullptr);
    EXPECT_EQ(plain.Text(), "0");
    EXPECT_FALSE(plain.EditStyle() & ES_RIGHT);
}

// No resize leaves the edit lower than its font needs; taller heights are kept.
TEST(ZegEditBtn, NeverLowerThanItsMinimumHeight) {
    TZegEditBtn e(nullptr);
    const int least = e.GetMinHeight();
    EXPECT_GT(least, 8);
    // The heights run on both sides of the limit: least - 1 is raised to least, least itself and
    // least + 10 stay. The button is then 5 lower than the corrected height, the same gap as for
    // bsSingle above.
    for (const int h : {1, least - 1, least, least + 10}) {
        e.SetBounds(0, 0, 100, h);
        EXPECT_EQ(e.Height(), std::max(h, least)) << h;
        EXPECT_EQ(e.EditButton()->Height(), e.Height() - 5) << "the button follows " << h;
    }
    e.Font()->SetSize(e.Font()->Size() * 2);
    EXPECT_GT(e.GetMinHeight(), least) << "a larger font needs more";
}

// EditorEnabled off: typing, cutting and pasting change nothing, the button and F4 still
// click; ReadOnly stops cut and paste alone.
TEST(ZegEditBtn, EditorEnabledAndReadOnlyGuardTheText) {
    // The clipboard service is global. A private one in memory replaces it for the test, and the
    // old one must be put back before clip goes out of scope.
    TMemoryClipboardService clip;
    IClipboardService* old = SetClipboardService(&clip);
    Clipboard()->SetAsText("xy");
    struct Case {
        bool editorEnabled, readOnly;
        // The text expected after each step. Every step starts from "0", so "0" means that the
        // step was refused.
        const char *typed, *cut, *pasted;
    };
    const Case cases[] = {{true, false, "0a", "", "xy"},
                          {false, false, "0", "0", "0"},
                          {true, true, "0", "0", "0"}};
    for (const Case& c : cases) {
        TZegEditBtn e(nullptr);
        int clicks = 0;
        e.OnClickBtn = [&](TObject*) { ++clicks; };
        e.SetEditorEnabled(c.editorEnabled);
        e.SetReadOnly(c.readOnly);
        // Puts the caret behind the default text "0", so that an accepted 'a' gives "0a".
        e.SetSelStart(1);
        e.Perform(WM_CHAR, 'a', 0);
        EXPECT_EQ(e.Text(), c.typed) << c.editorEnabled << c.readOnly;
        e.SetText("0");
        e.SelectAll();
        e.Perform(WM_CUT, 0, 0);
        EXPECT_EQ(e.Text(), c.cut) << c.editorEnabled << c.readOnly;
        // An accepted cut has just put "0" on the clipboard, so "xy" must be set again or the
        // paste could not be told from no change.
        Clipboard()->SetAsText("xy");
        e.SetText("0");
        e.SelectAll();
        e.Perform(WM_PASTE, 0, 0);
        EXPECT_EQ(e.Text(), c.pasted) << c.editorEnabled << c.readOnly;
        e.Perform(WM_KEYDOWN, VK_F4, 0);
        EXPECT_EQ(clicks, 1) << "F4 clicks whatever the text may do";
    }
    SetClipboardService(old);
}

// The unit menu lists the units under the button's left part; the choice becomes UnitID.
TEST(ZegUnitEditBtn, ButtonOpensTheUnitMenu) {
    std::vector<TPopupItem> shown;
    TPoint at{};
    int answer = 0;
    // Stands in for the menu: it records the items and the point and returns the identifier
    // chosen, 0 for none. It holds references to locals of this test, so it must be removed before
    // they go.
    SetTrackPopupHandler([&](const std::vector<TPopupItem>& items, TPoint p) {
        shown = items;
        at = p;
        return answer;
    });
    TZegUnitEditBtn e(nullptr);
    e.SetBounds(10, 20, 120, 30);
    e.SetUnitID("cm");
    e.ClickButton();
    EXPECT_TRUE(shown.empty()) << "no units, an empty menu";
    EXPECT_EQ(e.UnitID(), "cm");
    TStringList units;
    for (const char* u : {"kg", "g", "근"}) units.Add(u);
    e.SetUnits(&units);
    // Null leaves the units as they are; the count of 3 below depends on it.
    e.SetUnits(nullptr);
    ASSERT_EQ(e.Units()->Count(), 3);
    struct Case {
        int answer;
        const char* unit;
    };
    // Identifiers count from 1, so 3 picks the third unit. The order matters: 0 comes after a
    // choice and has to keep "근", and 1 then shows that a later choice still replaces it.
    for (const Case c : {Case{3, "근"}, Case{0, "근"}, Case{1, "kg"}}) {
        answer = c.answer;
        e.Perform(WM_KEYDOWN, VK_F4, 0);
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].ID, 1);
        EXPECT_EQ(shown[2].ID, 3);
        EXPECT_EQ(shown[2].Text, "근");
        EXPECT_EQ(e.UnitID(), c.unit) << c.answer;
    }
    EXPECT_EQ(at, e.ClientToScreen(TPoint{e.ClientWidth() - 15, e.ClientHeight()}));
    // The low word is 2, which would choose "g" if the code in the high word were ignored.
    e.Perform(WM_COMMAND, WPARAM(2 | (EN_CHANGE << 16)), 0);
    EXPECT_EQ(e.UnitID(), "kg") << "the edit's own notification is no menu choice";
    e.Perform(WM_COMMAND, 4, 0);
    EXPECT_EQ(e.UnitID(), "kg") << "an identifier past the units";
    SetTrackPopupHandler(nullptr);
}

// Without a scripted answer the platform's own pop-up menu opens at the screen point under
// the button's left part; the chosen item reaches the edit as WM_COMMAND.
TEST(ZegUnitEditBtn, ThePlatformsPopupMenuSendsTheChoice) {
    InitForms();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* e = new TZegUnitEditBtn(&form);
    e->SetParent(&form);
    e->SetBounds(10, 10, 120, 24);
    for (const char* u : {"kg", "g", "근"}) e->Units()->Add(u);
    form.Show();
    std::vector<UINT> commands;
    TControl::TWndMethod prev = e->WindowProc();
    // Listens in on the edit's messages. Each one must be passed on to prev, or the choice would
    // be recorded but never become the UnitID.
    e->SetWindowProc([&](TMessage& m) {
        if (m.Msg == WM_COMMAND) commands.push_back(UINT(m.WParam));
        prev(m);
    });
    // ClickButton does not return while the menu is open, so the choice has to come from a timer
    // that fires meanwhile. It switches itself off at its first tick and so chooses once.
    TTimer timer(nullptr);
    timer.SetInterval(5);
    bool chosen = false;
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        chosen = qtdrv::ChooseFromOpenPopup(2);
    };
    e->ClickButton();  // returns when the menu has closed
    EXPECT_TRUE(chosen);
    // Position 2 in the open menu counts from 0 and is the third item, whose command is 3.
    EXPECT_EQ(commands, (std::vector<UINT>{3}));
    EXPECT_EQ(e->UnitID(), "근");
    // The form is destroyed after commands, and the edit with it, so the handler that writes to
    // commands must be taken off first.
    e->SetWindowProc(prev);
}

// The unit is drawn in its space between the text and the button, nowhere else.
TEST(ZegUnitEditBtn, DrawsTheUnitInItsSpace) {
    TZegUnitEditBtn e(nullptr);
    e.SetBorderStyle(bsNone);
    e.SetBounds(0, 0, 120, 30);
    const TRect u = e.UnitRect();
    // The unit's space is 20 wide, from 79 to 99, and ends 3 before the button's 18.
    EXPECT_EQ(u, (TRect{120 - (18 + 20 + 3), 2, 120 - 18 - 3, 30}));
    auto inkIn = [](TBitmap& b, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < b.Height(); ++y)
                if (b.Canvas()->Pixels(x, y) != clWhite) return true;
        return false;
    };
    for (const char* unit : {"", "kg"}) {
        e.SetUnitID(unit);
        TBitmap b;
        b.SetWidth(120);
        b.SetHeight(30);
        b.Canvas()->Brush()->SetColor(clWhite);
        b.Canvas()->FillRect(TRect{0, 0, 120, 30});
        // The bitmap's device context travels in WParam, so the unit is painted into the bitmap
        // and can be looked for there without a window.
        e.Perform(WM_NCPAINT, WPARAM(static_cast<HDC>(b.Canvas())), 0);
        EXPECT_EQ(inkIn(b, u.Left, u.Right), *unit != 0) << unit;
        EXPECT_FALSE(inkIn(b, 0, u.Left)) << unit;
    }
}

// In the grid the unit editor's button is the unit menu, and the chosen unit goes into the
// cell with the number when the edit closes.
TEST_F(EditGrid, UnitEditorTakesTheChosenUnit) {
    // Answers with the number of items, which is the identifier of the last one: with "kg" and "g"
    // that is 2, "g".
    SetTrackPopupHandler([](const std::vector<TPopupItem>& items, TPoint) { return int(items.size()); });
    Kind(edUnitEditBtn);
    auto* e = g->Editors().UnitEditBtn;
    e->Units()->Add("kg");
    e->Units()->Add("g");
    int ellipsis = 0;
    // Counts the grid's own ellipsis event, which must stay silent because here the button opens
    // the unit menu.
    g->OnEllipsClick = [&](TObject*, int, int, AnsiString&) { ++ellipsis; };
    // The cell holds number and unit as one text. Choosing "g" alters only the editor's UnitID;
    // the cell becomes "12.5g" when HideInplaceEdit writes the two back together.
    g->SetCellEx(1, 1, "12.5kg");
    Go(1, 1);
    g->ShowEditor();
    Key(e, VK_F4);
    EXPECT_EQ(e->UnitID(), "g");
    EXPECT_EQ(ellipsis, 0);
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(1, 1), "12.5g");
    SetTrackPopupHandler(nullptr);
}

}  // namespace
