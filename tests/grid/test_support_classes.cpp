// The grid's support classes, the visual-style binding and the grid unit's start-up.
#include <gtest/gtest.h>

#include "grid/DarAvod.h"
#include "grid/VekObj.h"
#include "grid/Vekxpvs.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/GuiInit.h"
#include "tests/support/TestSupport.h"

namespace {

// Counts the events and keeps the column and row of the latest one. They start at -1, so values of
// 4 and 7 can only have come from an event.
struct ChangeLog {
    int count = 0;
    int col = -1, row = -1;
};

TEST(IntList, EventsFireOnAddDeleteSetNotInsert) {
    // The two numbers given here are not entries. The list hands them back as the column and row
    // of each event, which tells a shared handler whose list changed.
    TIntList list(4, 7);
    ChangeLog log;
    list.OnChange = [&](TIntList*, int c, int r) {
        ++log.count;
        log.col = c;
        log.row = r;
    };
    list.Add(3);
    list.Add(-1);
    // Insert is the one change here that stays silent, so three entries have produced two events.
    // The list is now 12, 3, -1.
    list.Insert(0, 12);
    EXPECT_EQ(log.count, 2);
    // Replacing the first entry gives 9, 3, -1, and deleting position 2 leaves 9, 3. Both raise
    // the event, which brings the count to 4.
    list.SetInteger(0, 9);
    list.Delete(2);
    EXPECT_EQ(log.count, 4);
    EXPECT_EQ(log.col, 4);
    EXPECT_EQ(log.row, 7);
    EXPECT_EQ(list.GetStrValue(), "9,3");
}

TEST(IntList, StrValue) {
    TIntList list(0, 0);
    int events = 0;
    list.Add(3);
    list.Add(-1);
    list.Add(12);
    EXPECT_EQ(list.GetStrValue(), "3,-1,12");
    list.OnChange = [&](TIntList*, int, int) { ++events; };
    // The new text replaces the three old entries and a space after the comma is accepted. The two
    // events match the two numbers added, so emptying the list raises none.
    list.SetStrValue("1, 2");
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetInteger(0), 1);
    EXPECT_EQ(list.GetInteger(1), 2);
    EXPECT_EQ(events, 2);
    TIntList empty(0, 0);
    EXPECT_EQ(empty.GetStrValue(), "");
    // A non-number stops the conversion; the entries before it stay.
    EXPECT_THROW(list.SetStrValue("5,x,6"), EConvertError);
    // The 1 and 2 from before are gone as well, so the list was emptied before the conversion
    // reached the bad entry.
    EXPECT_EQ(list.GetStrValue(), "5");
    EXPECT_THROW(list.GetInteger(9), EListError);
}

TEST(SortIndexList, DirectionsAgreeEverywhere) {
    TSortIndexList s;
    s.AddIndex(5, false);
    s.AddIndex(2, true);
    // The column and direction share one integer. Descending sets the top bit, so column 5 becomes
    // 0x80000005, which is negative as an int and is cast for the comparison. Ascending is the
    // bare column number.
    EXPECT_EQ(unsigned(s.GetInteger(0)), 0x80000005u);
    // The search goes by column and ignores the direction bit, and it returns a position in the
    // list.
    EXPECT_EQ(s.FindIndex(5), 0);
    EXPECT_EQ(s.FindIndex(3), -1);
    EXPECT_EQ(s.GetSortColumns(0), 5);
    // True means ascending here too.
    EXPECT_FALSE(s.GetSortDirections(0));
    EXPECT_TRUE(s.GetSortDirections(1));
    s.ToggleIndex(5);
    EXPECT_EQ(s.GetInteger(0), 5);
    EXPECT_TRUE(s.GetSortDirections(0));
    s.SetSortDirections(1, false);
    EXPECT_FALSE(s.GetSortDirections(1));
    // Replacing the column keeps the direction bit: position 1 was descending for column 2 and is
    // still descending for column 9.
    s.SetSortColumns(1, 9);
    EXPECT_EQ(s.GetSortColumns(1), 9);
    EXPECT_FALSE(s.GetSortDirections(1));
    s.ToggleIndex(42);  // absent: nothing
    EXPECT_EQ(s.Count(), 2);
}

TEST(ControlList, IndexAndRemoval) {
    EnsureGuiApplication();
    TControlList list;
    // The controls live on the stack and are destroyed before the list, so the list must neither
    // free them nor touch them in its destructor.
    TCustomControl a(nullptr), b(nullptr);
    EXPECT_EQ(list.AddControl(1, 2, &a), 0);
    EXPECT_EQ(list.AddControl(3, 4, &b), 1);
    EXPECT_EQ(list.ControlIndex(3, 4), 1);
    EXPECT_EQ(list.ControlIndex(9, 9), -1);
    EXPECT_EQ(list.GetControl(0)->Control, &a);
    // Removal closes the gap, so b moves from position 1 to 0 and an index kept from AddControl is
    // no longer valid.
    list.RemoveControl(0);
    EXPECT_EQ(list.ControlIndex(3, 4), 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST(PopupButton, HtmlCaptionDetection) {
    TPopupButton button(nullptr);
    EXPECT_EQ(button.GradFrom(), clNone);
    EXPECT_EQ(button.GradTo(), clNone);
    button.SetCaption("<b>x</b>");
    EXPECT_TRUE(button.CaptionIsHTML());
    // A lone less-than sign is not enough to make a caption count as HTML.
    button.SetCaption("a < b");
    EXPECT_FALSE(button.CaptionIsHTML());
}

TEST(ArrowWindow, OutlinesFromTheTable) {
    TArrowWindow up(nullptr, arrUp), left(nullptr, arrLeft);
    EXPECT_EQ(up.Outline().front(), Point(5, 0));
    EXPECT_EQ(left.Outline()[4], Point(8, 5));
    EXPECT_EQ(up.Color(), clLime);
    EXPECT_FALSE(up.Visible());
}

TEST(FilePicture, MeasuresAndCopies) {
    zvtest::TTempProgramFolder folder;
    EnsureGuiApplication();
    TBitmap bmp(7, 5, pf24bit);
    bmp.SaveToFile("pic.bmp");
    TFilePicture p;
    p.SetFilename("pic.bmp");
    EXPECT_EQ(p.Width(), 7);
    EXPECT_EQ(p.Height(), 5);
    TFilePicture q;
    q.Assign(&p);
    // The copy carries the name and the measured size, with no SetFilename call on q.
    EXPECT_EQ(q.Filename(), "pic.bmp");
    EXPECT_EQ(q.Height(), 5);
    TFilePicture missing;
    EXPECT_ANY_THROW(missing.SetFilename("nothere.bmp"));
}

TEST(VisualStyles, LibraryAbsentEverythingClassic) {
    EXPECT_FALSE(Vekxpvs::ThemeLibLoaded());
    // Without the library these are null function pointers, so a caller has to check
    // ThemeLibLoaded or the pointer before calling through it.
    EXPECT_EQ(Vekxpvs::IsThemeActive, nullptr);
    EXPECT_EQ(Vekxpvs::OpenThemeData, nullptr);
    EXPECT_EQ(Vekxpvs::GetCurrentThemeName, nullptr);
    EXPECT_EQ(VekObj::XPColorScheme(), 0);
}

// ---- Grid unit start-up --------------------------------------------------------------------------

TEST(GridUnitStartup, OleResultsAndVersions) {
    EXPECT_NO_THROW(DarAvod::CheckOleResult(0));
    // A result of 1 is a success code too, so the check must react to negative results and not to
    // everything that is not zero.
    EXPECT_NO_THROW(DarAvod::CheckOleResult(1));
    try {
        // The inner cast makes the code negative before it is widened. Where long has 64 bits, a
        // direct conversion would give a positive number, which reads as success.
        DarAvod::CheckOleResult(long(int(0x80004005)));
        FAIL() << "no exception";
    } catch (const Exception& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test and any text after the code is left open.
        EXPECT_EQ(e.Message().rfind("OleInitialize failed ($80004005)", 0), 0u) << e.Message();
    }
    // The major version is in the high word and the minor in the low word: 0x00040046 is 4.70 and
    // passes, 0x00040045 is 4.69 and does not. The -1 that FileVersionMS gives for a missing file
    // must be refused too.
    const std::pair<int, bool> versions[] = {
        {0x00040046, true}, {0x00040045, false}, {0x00050050, true}, {0x00060000, true}, {-1, false},
    };
    for (auto [v, ok] : versions) EXPECT_EQ(DarAvod::ComCtlVersionSupported(v), ok) << v;
    EXPECT_EQ(DarAvod::FileVersionMS("surely-missing-library.dll"), -1);
}

TEST(GridUnitStartup, RegistersClipboardFormatOnce) {
    DarAvod::Initialize();
    const Word first = DarAvod::GridCellsClipboardFormat;
    EXPECT_NE(first, 0);
    // Registering the same name again returns the same number, so this confirms the name without
    // creating a second format.
    EXPECT_EQ(first, Word(RegisterClipboardFormat("ZIzeDavudaVeda Cells")));
    EXPECT_TRUE(DarAvod::HasComCtl470);
    DarAvod::Initialize();  // a second start-up changes nothing
    EXPECT_EQ(DarAvod::GridCellsClipboardFormat, first);
    DarAvod::Finalize();
    DarAvod::Finalize();
}

// Start-ups nest; only the shut-down that balances the first one undoes it, and a shut-down
// too many does not leave the next start-up believing it already ran.
TEST(GridUnitStartup, NestedStartUpsShutDownOnce) {
    DarAvod::Initialize();
    DarAvod::Initialize();
    // Two start-ups were open and this closes one, so the format and the flag must survive until
    // the next call.
    DarAvod::Finalize();
    EXPECT_NE(DarAvod::GridCellsClipboardFormat, 0) << "one start-up still open";
    EXPECT_TRUE(DarAvod::HasComCtl470);
    DarAvod::Finalize();
    EXPECT_EQ(DarAvod::GridCellsClipboardFormat, 0);
    EXPECT_FALSE(DarAvod::HasComCtl470);
    DarAvod::Finalize();
    DarAvod::Initialize();
    EXPECT_NE(DarAvod::GridCellsClipboardFormat, 0);
    EXPECT_TRUE(DarAvod::HasComCtl470);
    DarAvod::Finalize();
    EXPECT_EQ(DarAvod::GridCellsClipboardFormat, 0);
}

}  // namespace
