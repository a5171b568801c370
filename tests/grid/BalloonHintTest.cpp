// The grid's balloon hints: the tool tip made and freed with Balloon.Enable, its settings,
// and the text, title and icon the grid gives it for the cell under the pointer (Korean texts
// cut on whole characters).
#include "GridTestUtil.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"

namespace {

AnsiString Repeat(const AnsiString& s, int n) {
    AnsiString r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// True when the text splits into whole CP949 characters to its end.
bool WholeCharacters(const AnsiString& s) {
    // Walks character by character, since a lead byte's value alone does not tell whether it
    // starts a character. A lead byte with a length of 1 has lost its second half, which is what a
    // bad cut leaves at the end.
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = cp949::CharLength(s, i);
        if (n == 0 || (n == 1 && cp949::IsLeadByte(static_cast<unsigned char>(s[i])))) return false;
        i += n;
    }
    return true;
}

// Each test gets its own 4 x 4 grid with the balloon already enabled, so BalloonWindow() is
// non-null from the start. Tests of enabling and freeing the tip build their own grid instead.
class BalloonGrid : public ::testing::Test {
protected:
    void SetUp() override {
        g.SetColCount(4);
        g.SetRowCount(4);
        g.Balloon()->SetEnable(true);
        ASSERT_NE(g.BalloonWindow(), nullptr);
    }
    // The pointer rests on the cell; the tip asks the grid and shows what it got.
    bool RestOn(int c, int r) {
        // The move must come before Popup, because it tells the grid which cell is under the
        // pointer. The cell's middle keeps clear of the borders. The result is false when the grid
        // has no text to show.
        const TRect cell = g.CellRect(c, r);
        g.Perform(WM_MOUSEMOVE, 0, MakeLParam((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
        return g.BalloonWindow()->Popup();
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(BalloonGrid, TextOfTheCellUnderThePointer) {
    struct Case {
        const char* name;
        AnsiString cell;
        AnsiString shown;  // empty: no balloon
    };
    // Texts up to 1024 bytes stay whole; longer ones keep at most 1021 bytes plus three dots. 600
    // Korean characters are 1200 bytes, and byte 1021 would split the 511th, so 510 remain (1020
    // bytes). With one byte in front, 1 + 510 x 2 fills the 1021 exactly. Skipped leading breaks
    // do not count towards the limit.
    const Case cases[] = {
        {"plain", "성적 90점", "성적 90점"},
        {"leading breaks and tabs skipped", "\r\n\t\r\nrest", "rest"},
        {"tabs become blanks", "a\tb\tc", "a b c"},
        {"mini-HTML stripped", "<b>굵게</b> 보통", "굵게 보통"},
        {"empty cell", "", ""},
        {"only breaks", "\r\n\t", ""},
        {"1024 bytes kept whole", Repeat("a", 1024), Repeat("a", 1024)},
        {"1025 characters cut to 1021", Repeat("a", 1025), Repeat("a", 1021) + "..."},
        {"Korean never cut in half", Repeat("가", 600), Repeat("가", 510) + "..."},
        {"Korean after one byte", "a" + Repeat("가", 600), "a" + Repeat("가", 510) + "..."},
        {"cut counts from the first kept character", "\r\n" + Repeat("b", 1024), Repeat("b", 1024)},
    };
    for (const Case& k : cases) {
        g.SetCellsEx(2, 1, k.cell);
        EXPECT_EQ(RestOn(2, 1), !k.shown.empty()) << k.name;
        // Without a balloon the tip may still hold the previous case's text, so it is not
        // compared.
        if (k.shown.empty()) continue;
        EXPECT_EQ(g.BalloonWindow()->TipText(), k.shown) << k.name;
        EXPECT_TRUE(WholeCharacters(g.BalloonWindow()->TipText())) << k.name;
        EXPECT_EQ(g.BalloonCell(), (TPoint{2, 1})) << k.name;
        // Hidden again so that the next case's result comes from its own popup.
        g.BalloonWindow()->Pop();
    }
}

TEST_F(BalloonGrid, WideAndRichCellsShowTheirText) {
    // The wide text is stored in the cell in an encoded form; the tip must show the readable text,
    // not that stored form.
    g.SetWideCells(1, 2, u"한글 ABC");
    ASSERT_TRUE(RestOn(1, 2));
    EXPECT_EQ(g.BalloonWindow()->TipText(), "한글 ABC");
    g.BalloonWindow()->Pop();
    // The RTF control words are dropped and the closing paragraph mark leaves no line break at the
    // end.
    g.SetCellsEx(3, 3, "{\\rtf1\\ansi plain rtf\\par}");
    ASSERT_TRUE(RestOn(3, 3));
    EXPECT_EQ(g.BalloonWindow()->TipText(), "plain rtf");
}

TEST_F(BalloonGrid, TitleAndIcon) {
    struct Case {
        const char* name;
        bool handler;
        AnsiString title;  // what the handler sets
        int icon;
        AnsiString shownTitle;
        int shownIcon;
    };
    // Titles follow the same scheme with a limit of 100 bytes: longer ones keep at most 97 plus
    // three dots. 60 Korean characters are 120 bytes; 97 would split the 49th, so 48 remain, and
    // with one byte in front 1 + 48 x 2 is exactly 97. An icon number outside the known ones
    // becomes TTI_NONE.
    const Case cases[] = {
        {"no handler", false, "", 0, " ", TTI_INFO},
        {"handler's title and icon", true, "학생 정보", TTI_WARNING, "학생 정보", TTI_WARNING},
        {"100 bytes kept", true, Repeat("T", 100), TTI_ERROR, Repeat("T", 100), TTI_ERROR},
        {"101 characters cut to 97", true, Repeat("T", 101), TTI_NONE, Repeat("T", 97) + "...", TTI_NONE},
        {"Korean title never cut in half", true, Repeat("제", 60), TTI_INFO, Repeat("제", 48) + "...", TTI_INFO},
        {"Korean after one byte", true, "x" + Repeat("제", 60), TTI_INFO, "x" + Repeat("제", 48) + "...", TTI_INFO},
        {"icon out of range", true, "t", 7, "t", TTI_NONE},
    };
    g.SetCellsEx(1, 1, "셀");
    for (const Case& k : cases) {
        int seenCol = -1, seenRow = -1;
        AnsiString seenTitle, seenText;
        int seenIcon = -1;
        // The previous pass's handler refers to variables that ended with that pass, so it is
        // removed before anything can call it; it also keeps the case without a handler free of
        // one.
        g.OnCellBalloon = nullptr;
        if (k.handler)
            g.OnCellBalloon = [&](TObject*, int ACol, int ARow, AnsiString& ATitle, AnsiString& AText, int& AIcon) {
                seenCol = ACol;
                seenRow = ARow;
                seenTitle = ATitle;
                seenText = AText;
                seenIcon = AIcon;
                // Title, text and icon come in by reference, so the values on entry are recorded
                // first and the assignments here are what the tip then shows.
                ATitle = k.title;
                AIcon = k.icon;
                AText = AText + " (" + IntToStr(ACol) + ")";
            };
        ASSERT_TRUE(RestOn(1, 1)) << k.name;
        EXPECT_EQ(g.BalloonWindow()->Title(), k.shownTitle) << k.name;
        EXPECT_EQ(g.BalloonWindow()->TitleIcon(), k.shownIcon) << k.name;
        EXPECT_TRUE(WholeCharacters(g.BalloonWindow()->Title())) << k.name;
        if (k.handler) {
            EXPECT_EQ(seenCol, 1);
            EXPECT_EQ(seenRow, 1);
            // The handler starts from the grid's defaults, a single blank as title and the info
            // icon, the same ones shown when there is no handler.
            EXPECT_EQ(seenTitle, " ");
            EXPECT_EQ(seenText, "셀");
            EXPECT_EQ(seenIcon, TTI_INFO);
            EXPECT_EQ(g.BalloonWindow()->TipText(), "셀 (1)") << k.name;
        }
        g.BalloonWindow()->Pop();
    }
}

TEST_F(BalloonGrid, ColoursGoToTheTipUnlessNone) {
    g.SetCellsEx(1, 1, "x");
    ASSERT_TRUE(RestOn(1, 1));
    // Unset colours are not passed on, so the tip keeps its own.
    EXPECT_EQ(g.BalloonWindow()->TipTextColor(), clNone);
    EXPECT_EQ(g.BalloonWindow()->TipBkColor(), clNone);
    g.Balloon()->SetTextColor(clMaroon);
    g.Balloon()->SetBackgroundColor(TColor(0xE0FFFF));
    // The tip already exists when the colours are set; resting on the cell again shows that later
    // changes still reach it.
    ASSERT_TRUE(RestOn(1, 1));
    EXPECT_EQ(g.BalloonWindow()->TipTextColor(), clMaroon);
    EXPECT_EQ(g.BalloonWindow()->TipBkColor(), TColor(0xE0FFFF));
}

TEST_F(BalloonGrid, ThePointerLeavingTheCellPopsTheBalloon) {
    g.SetCellsEx(1, 1, "one");
    g.SetCellsEx(2, 1, "two");
    ASSERT_TRUE(RestOn(1, 1));
    const TRect cell = g.CellRect(1, 1);
    // A move within the same cell must not hide the balloon, or it would flicker with every small
    // movement.
    g.Perform(WM_MOUSEMOVE, 0, MakeLParam(cell.Left + 2, cell.Top + 2));
    EXPECT_TRUE(g.BalloonWindow()->TipShown()) << "still in the cell";
    const TRect next = g.CellRect(2, 1);
    g.Perform(WM_MOUSEMOVE, 0, MakeLParam(next.Left + 2, next.Top + 2));
    EXPECT_FALSE(g.BalloonWindow()->TipShown());
    // Leaving resets the remembered cell to -1,-1. The new cell's text is fetched only when the
    // tip next asks, here through Popup.
    EXPECT_EQ(g.BalloonCell(), (TPoint{-1, -1}));
    ASSERT_TRUE(g.BalloonWindow()->Popup());
    EXPECT_EQ(g.BalloonWindow()->TipText(), "two");
    // Past the last column there is no cell and no balloon.
    g.BalloonWindow()->Pop();
    const TRect last = g.CellRect(3, 1);
    // 20 pixels right of the last of the four columns, at a height that still lies within row 1,
    // so only the column is missing.
    g.Perform(WM_MOUSEMOVE, 0, MakeLParam(last.Right + 20, last.Top + 2));
    EXPECT_FALSE(g.BalloonWindow()->Popup());
}

TEST(BalloonSettings, EnableMakesAndFreesTheTipWithItsSettings) {
    ZIzeDavudaVeda g(nullptr);
    EXPECT_EQ(g.BalloonWindow(), nullptr);
    // Set while no tip exists: the settings object keeps the values and they are applied when
    // SetEnable creates the tip.
    g.Balloon()->SetInitialDelay(120);
    g.Balloon()->SetAutoHideDelay(9000);
    g.Balloon()->SetTransparency(55);
    g.Balloon()->SetEnable(true);
    TBalloonToolTip* tip = g.BalloonWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->Style(), TTS_ALWAYSTIP | TTS_BALLOON);
    EXPECT_EQ(tip->Tool(), &g);
    EXPECT_EQ(tip->ToolFlags(), TTF_IDISHWND | TTF_SUBCLASS);
    EXPECT_EQ(tip->Title(), "ToolTipText");
    EXPECT_EQ(tip->TitleIcon(), TTI_ERROR);
    EXPECT_EQ(tip->DelayTime(TTDT_INITIAL), 120);
    EXPECT_EQ(tip->DelayTime(TTDT_AUTOPOP), 9000);
    EXPECT_EQ(tip->DelayTime(TTDT_RESHOW), 100);  // -1: the tip's own
    // Alpha is 255 minus the transparency: 255 - 55 = 200. A transparency of 0 therefore gives 255
    // below.
    EXPECT_EQ(tip->Alpha(), 200);
    g.Balloon()->SetEnable(false);
    EXPECT_EQ(g.BalloonWindow(), nullptr);
    // Opaque without transparency.
    g.Balloon()->SetTransparency(0);
    g.Balloon()->SetEnable(true);
    EXPECT_EQ(g.BalloonWindow()->Alpha(), 255);
    // A title icon outside the four shows none.
    for (int icon : {-1, 4, 99}) {
        g.AddToolTip(icon, "DarAvod", "제목");
        EXPECT_EQ(g.BalloonWindow()->TitleIcon(), TTI_NONE) << icon;
        EXPECT_EQ(g.BalloonWindow()->Title(), "제목");
    }
    g.AddToolTip(TTI_WARNING, "DarAvod", "ToolTipText");
    EXPECT_EQ(g.BalloonWindow()->TitleIcon(), TTI_WARNING);
    g.DestroyToolTip();
    EXPECT_EQ(g.BalloonWindow(), nullptr);
    // AddToolTip only changes an existing tip and never creates one; that is left to SetEnable and
    // Loaded.
    g.AddToolTip(TTI_INFO, "DarAvod", "ToolTipText");  // no balloon window: nothing
    EXPECT_EQ(g.BalloonWindow(), nullptr);
}

TEST(BalloonSettings, WhileLoadingTheTipWaitsForTheEndOfLoading) {
    ZIzeDavudaVeda g(nullptr);
    // The loading flag is set by hand to stand for reading a form from its stream. Enabling is
    // only remembered then, and Loaded makes the tip once the other properties are in.
    g.SetComponentState(g.ComponentState() | csLoading);
    g.Balloon()->SetEnable(true);
    EXPECT_EQ(g.BalloonWindow(), nullptr);
    g.Loaded();
    EXPECT_NE(g.BalloonWindow(), nullptr);
}

TEST(BalloonSettings, AGridWithItsBalloonGoesCleanly) {
    auto* g = new ZIzeDavudaVeda(nullptr);
    g->SetCellsEx(1, 1, "x");
    g->Balloon()->SetEnable(true);
    const TRect cell = g->CellRect(1, 1);
    g->Perform(WM_MOUSEMOVE, 0, MakeLParam(cell.Left + 2, cell.Top + 2));
    // The balloon is showing when the grid is deleted, the hardest moment for it: the tip still
    // refers to the grid as its tool.
    ASSERT_TRUE(g->BalloonWindow()->Popup());
    EXPECT_NO_THROW(delete g);
}

TEST(BalloonSettings, DatePickerChangesReachTheGridsEvent) {
    InitForms();
    TForm form(nullptr);
    // The form owns the grid and the picker and frees them at the end, so neither is deleted here.
    auto* g = new ZIzeDavudaVeda(&form);
    g->SetParent(&form);
    auto* picker = new TDateTimePicker(&form);
    picker->SetParent(&form);
    // The notification names its sender by window handle, so the picker's window has to exist
    // before the header is filled.
    picker->HandleNeeded();
    picker->SetDateTime(EncodeDate(2010, 3, 2));
    int fired = 0;
    TDateTime seen = 0;
    g->OnDateTimeChange = [&](TObject*, int, int, TDateTime d) {
        ++fired;
        seen = d;
    };
    // This bare header carries no date, so the value seen in the event has to come from the picker
    // itself, found through hwndFrom.
    NMHDR hdr;
    hdr.hwndFrom = picker->Handle();
    hdr.code = DTN_DATETIMECHANGE;
    g->Perform(WM_NOTIFY, 0, LPARAM(&hdr));
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen, EncodeDate(2010, 3, 2));
}

}  // namespace
