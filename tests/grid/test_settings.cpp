// The grid's settings objects: defaults, setter effects, Assign.
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "GridTestUtil.h"

namespace {

using gridtest::CountingGrid;

// Each check joins several getters in one condition, so a single wrong default fails its whole
// group without saying which getter it was. A default that changes has to move from the true group
// to the false group, or back.
TEST(Settings, NavigationAndMouseDefaults) {
    ZIzeDavudaVeda g(nullptr);
    TNavigation* n = g.Navigation();
    EXPECT_TRUE(n->AllowCtrlEnter() && n->AllowClipboardRowGrow() && n->AllowClipboardColGrow() &&
                n->EditSelectAll() && n->CopyHTMLTagsToClipboard() && n->SkipFixedCells());
    EXPECT_FALSE(n->AllowInsertRow() || n->AllowDeleteRow() || n->AlwaysEdit() || n->AdvanceOnEnter() ||
                 n->AllowClipboardShortCuts() || n->MoveRowOnSort() || n->TabToNextAtEnd());
    EXPECT_EQ(n->AdvanceDirection(), adLeftRight);
    TMouseActions* m = g.MouseActions();
    EXPECT_TRUE(m->AutoSizeColOnDblClick());
    EXPECT_FALSE(m->DisjunctRowSelect() || m->HotmailRowSelect() || m->RowSelect() || m->DirectEdit());
    EXPECT_EQ(g.SearchFooter()->FindNextCaption(), "Find next");
    EXPECT_EQ(g.SearchFooter()->HintHighlight(), "Highlight occurences");
    EXPECT_EQ(g.PrintSettings()->DateFormat(), "dd/mm/yyyy");
    EXPECT_EQ(g.PrintSettings()->PageNumSep(), "/");
    EXPECT_EQ(g.ControlLook()->ControlStyle(), TControlLook::csWinXP);
    EXPECT_EQ(g.CellNode()->NodeIndent(), 12);
    EXPECT_EQ(g.Bands()->TotalLength(), 2);
    EXPECT_EQ(g.BackGround()->Color(), clWindow);
    EXPECT_EQ(g.Balloon()->AutoHideDelay(), -1);
    EXPECT_EQ(g.DragScrollOptions()->Delays()->InitialDelay(), 1000);
    EXPECT_EQ(g.DragScrollOptions()->Margins()->LeftMargin(), 50);
}

// The rows of this table run in order on one grid and build on each other. The bands have to be
// switched on before the row that colours active bands, and the unchanged node indent row relies
// on the default of 12 still being in place.
TEST(Settings, RepaintRules) {
    CountingGrid g;
    struct Case {
        const char* name;
        // A plain function pointer is enough here because the lambdas capture nothing. What they
        // act on comes in as the argument.
        void (*act)(ZIzeDavudaVeda&);
        // True when the action must mark the grid for painting in either way, so a row with now
        // set to true needs this set to true as well.
        bool repainted;
        bool now;  // painted at once rather than at the next paint cycle
    } cases[] = {
        {"bands colour while inactive", [](ZIzeDavudaVeda& x) { x.Bands()->SetPrimaryColor(clRed); }, false, false},
        {"bands on", [](ZIzeDavudaVeda& x) { x.Bands()->SetActive(true); }, true, false},
        {"bands colour while active", [](ZIzeDavudaVeda& x) { x.Bands()->SetSecondaryColor(clRed); }, true, false},
        {"node indent unchanged", [](ZIzeDavudaVeda& x) { x.CellNode()->SetNodeIndent(12); }, false, false},
        {"node indent changed", [](ZIzeDavudaVeda& x) { x.CellNode()->SetNodeIndent(20); }, true, true},
        {"sort show unchanged", [](ZIzeDavudaVeda& x) { x.SortSettings()->SetShow(false); }, false, false},
        {"control look", [](ZIzeDavudaVeda& x) { x.ControlLook()->SetCheckSize(11); }, true, false},
        {"background", [](ZIzeDavudaVeda& x) { x.BackGround()->SetLeft(3); }, true, false},
        {"plain navigation", [](ZIzeDavudaVeda& x) { x.Navigation()->SetAlwaysEdit(true); }, false, false},
    };
    for (const Case& c : cases) {
        // The counters start from zero for each row, so painting asked for by an earlier row
        // cannot satisfy a later one. The settings themselves are not reset.
        g.ResetCounts();
        c.act(g);
        // The sum accepts both an invalidation and a direct repaint, while the next check looks at
        // direct repaints alone. A changed node indent has to pass both, and a control look change
        // must show up as an invalidation with no repaint.
        EXPECT_EQ(g.invalidations + g.repaints > 0, c.repainted) << c.name;
        EXPECT_EQ(g.repaints > 0, c.now) << c.name;
    }
    // The total was 2 by default, which fits 1 + 1. With a primary length of 3 and the secondary
    // length untouched it becomes 3 + 1 = 4.
    g.Bands()->SetPrimaryLength(3);
    EXPECT_EQ(g.Bands()->TotalLength(), 4);
}

TEST(Settings, SearchFooterSignals) {
    ZIzeDavudaVeda g(nullptr);
    TSearchFooter* s = g.SearchFooter();
    int signals = 0;
    // The counter is captured by reference and is never reset, so the expected numbers below are
    // running totals.
    s->OnChange = [&](TObject*) { ++signals; };
    // Writing back the colour it already has still signals. This setter does not compare first,
    // unlike the node indent setter, which stays quiet when given its current value.
    s->SetColor(s->Color());
    EXPECT_EQ(signals, 1);
    // Hiding the footer must not raise OnChange, so the total stays at 1.
    s->SetVisible(false);
    EXPECT_EQ(signals, 1);
    // Showing the footer again and turning on the find-next button add one signal between them,
    // from 1 to 2. The check is on the pair and does not tell which call raised it.
    s->SetVisible(true);
    s->SetShowFindNext(true);
    EXPECT_EQ(signals, 2);
}

TEST(Settings, SortRowLimitedByFixedRows) {
    ZIzeDavudaVeda g(nullptr);
    // On a new grid 1 is still accepted as the sort row and 2 is the first value refused.
    g.SortSettings()->SetRow(1);
    EXPECT_EQ(g.SortSettings()->Row(), 1);
    try {
        g.SortSettings()->SetRow(2);
        // Reached when SetRow accepts 2 without throwing. FAIL also returns from the test, so the
        // check after the try block is not run in that case.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Sort row should be smaller than number of fixed rows");
    }
    // The refused value must leave no trace: the earlier 1 survives, so the limit has to be
    // checked before the new row is stored.
    EXPECT_EQ(g.SortSettings()->Row(), 1);
}

TEST(Settings, ControlLookGradientAndMouseAssign) {
    ZIzeDavudaVeda g(nullptr);
    // The grid has a gradient colour of its own beside the one in the control look, and this keeps
    // it for comparison after the control look has changed.
    const TColor before = g.FixedGradientTo();
    // Setting clNone is remembered by the control look but is not passed on, so the grid goes on
    // using the colour it had.
    g.ControlLook()->SetFixedGradientTo(clNone);
    EXPECT_EQ(g.ControlLook()->FixedGradientTo(), clNone);
    EXPECT_EQ(g.FixedGradientTo(), before);
    // A real colour does reach the grid, where clRed reads back as 0x0000FF because red sits in
    // the lowest byte of a TColor.
    g.ControlLook()->SetFixedGradientFrom(clRed);
    EXPECT_EQ(g.FixedGradientFrom(), TColor(0x0000FF));

    TMouseActions src(nullptr), dst(nullptr);
    src.SetHotmailRowSelect(true);
    src.SetSizeFixedRow(true);
    src.SetRowSelect(true);
    src.SetWheelIncrement(3);
    // Four values are set on the source but two arrive. RowSelect and WheelIncrement are copied,
    // while HotmailRowSelect and SizeFixedRow stay as the receiver had them, which is false for a
    // new object.
    dst.Assign(&src);
    EXPECT_TRUE(dst.RowSelect());
    EXPECT_EQ(dst.WheelIncrement(), 3);
    EXPECT_FALSE(dst.HotmailRowSelect());
    EXPECT_FALSE(dst.SizeFixedRow());
}

TEST(Settings, DisjunctSelectionsAtDesignAndRunTime) {
    ZIzeDavudaVeda run(nullptr);
    // At run time the disjunct modes do not push each other out: row and column selection are both
    // still on after cell selection is set too.
    run.MouseActions()->SetDisjunctRowSelect(true);
    run.MouseActions()->SetDisjunctColSelect(true);
    run.MouseActions()->SetDisjunctCellSelect(true);
    EXPECT_TRUE(run.MouseActions()->DisjunctRowSelect() && run.MouseActions()->DisjunctColSelect());
    ZIzeDavudaVeda design(nullptr);
    // The flag is added with a bitwise or, so the other component state bits are kept.
    design.SetComponentState(design.ComponentState() | csDesigning);
    design.MouseActions()->SetDisjunctRowSelect(true);
    // On a grid being designed the modes exclude each other. Row selection was set first, and once
    // cell selection has been set it is the one that remains.
    design.MouseActions()->SetDisjunctCellSelect(true);
    EXPECT_FALSE(design.MouseActions()->DisjunctRowSelect());
    EXPECT_TRUE(design.MouseActions()->DisjunctCellSelect());
    // The designing bit is removed before the grid leaves scope, so its destructor runs in the
    // ordinary state. The cast makes the complement an unsigned mask with all bits set but this
    // one.
    design.SetComponentState(design.ComponentState() & ~unsigned(csDesigning));
}

TEST(Settings, BackGroundCopiesInsteadOfRefusing) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    a.BackGround()->SetDisplay(bdGradientVert);
    a.BackGround()->SetColor(clRed);
    a.BackGround()->SetColorTo(clBlue);
    a.BackGround()->SetTop(7);
    // The bitmap is an object inside the background, so a copy of the plain values alone would
    // leave the receiver's bitmap at its old width.
    a.BackGround()->Bitmap()->SetSize(4, 3);
    EXPECT_NO_THROW(b.SetBackGround(a.BackGround()));
    EXPECT_EQ(b.BackGround()->Display(), bdGradientVert);
    EXPECT_EQ(b.BackGround()->Color(), clRed);
    EXPECT_EQ(b.BackGround()->ColorTo(), clBlue);
    EXPECT_EQ(b.BackGround()->Top(), 7);
    EXPECT_EQ(b.BackGround()->Bitmap()->Width(), 4);
    // SetBackGround takes a pointer but copies what it points to. Each grid must keep its own
    // background object, or the two grids would share one and both rely on its lifetime.
    EXPECT_NE(b.BackGround(), a.BackGround());
}

TEST(Settings, ClassesWithoutAssignRefuse) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    try {
        // Both objects are of the same class, and the assignment is still refused with an error
        // that names the class on both sides. Matching types alone do not make a settings object
        // copyable.
        b.ColumnSize()->Assign(a.ColumnSize());
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TColumnSize to a TColumnSize");
    }
    EXPECT_THROW(b.DragDropSettings()->Assign(a.DragDropSettings()), EConvertError);
}

TEST(Settings, AssignCopiesValuesWithoutSignals) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    a.Balloon()->SetEnable(true);
    a.ShowModified()->SetColor(clRed);
    a.PrintSettings()->SetTitleText("t");
    a.PrintSettings()->TitleLines()->Add("line");
    a.PrintSettings()->Font()->SetName("Tahoma");
    int balloon = 0, modified = 0;
    // The handlers are attached to the receiver before the copies are made. Enable and the
    // modified colour do change during those copies, so counts of zero show that Assign avoids the
    // signals the setters would raise.
    b.Balloon()->OnEnableChange = [&](TObject*) { ++balloon; };
    b.ShowModified()->OnChange = [&](TObject*) { ++modified; };
    b.SetBalloon(a.Balloon());
    b.SetShowModified(a.ShowModified());
    // TitleLines and Font are objects inside the print settings, so their contents have to be
    // carried over along with the plain title text.
    b.PrintSettings()->Assign(a.PrintSettings());
    EXPECT_TRUE(b.Balloon()->Enable());
    EXPECT_EQ(b.ShowModified()->Color(), clRed);
    EXPECT_EQ(balloon, 0);
    EXPECT_EQ(modified, 0);
    EXPECT_EQ(b.PrintSettings()->TitleText(), "t");
    EXPECT_EQ(b.PrintSettings()->TitleLines()->Count(), 1);
    EXPECT_EQ(b.PrintSettings()->Font()->Name(), "Tahoma");
}

TEST(Settings, RtfDropsAreProcessWide) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    // The setter changes two things: the flag of this one object and a static state shared by the
    // process. The second grid still reports false for its own flag although RTFAware is already
    // true.
    a.DragDropSettings()->SetOleDropRTF(true);
    EXPECT_TRUE(TDragDropSettings::RTFAware());
    EXPECT_FALSE(b.DragDropSettings()->OleDropRTF());
    // Turning the flag off again is part of the check and also leaves the shared state off for
    // tests that run later in the same process.
    a.DragDropSettings()->SetOleDropRTF(false);
    EXPECT_FALSE(TDragDropSettings::RTFAware());
}

TEST(Settings, FloatingFooterMarksTheLastRow) {
    ZIzeDavudaVeda g(nullptr);
    // Being visible is what makes the last row count as the footer with the default style.
    // Switching to fsColumnPreview ends that although the footer is still visible.
    g.FloatingFooter()->SetVisible(true);
    EXPECT_TRUE(g.LastRowIsFooter());
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    EXPECT_FALSE(g.LastRowIsFooter());
    // A column that was given no calculation answers acNONE.
    EXPECT_EQ(g.FloatingFooter()->ColumnCalc(1), acNONE);
}

// ---- Assign keeps every value ---------------------------------------------------------------
// A value that differs from whatever the object holds: the copy must carry it.
template <class T>
T Other(const T& v) {
    // The bool case has to come first, since adding 3 to a bool gives true whatever it was. Enums
    // swap between 0 and 1, which needs both to be usable values of the type: 0 becomes 1, and 2
    // becomes 0. Numbers move by 3, so an indent of 12 becomes 15, and "/" becomes "/x".
    if constexpr (std::is_same_v<T, bool>) return !v;
    else if constexpr (std::is_same_v<T, AnsiString>) return v + "x";
    else if constexpr (std::is_enum_v<T>) return T(int(v) == 0 ? 1 : 0);
    else return T(v + 3);
}

// One property of S under test, with the class-specific getter and setter hidden behind two
// functions so that CheckAssign can treat properties of different types alike.
template <class S>
struct TValueRow {
    // This is matched against the kept set by its text, so the spelling there has to be the same.
    const char* name;
    std::function<void(S&)> change;
    // Takes both objects and compares what their getters return, so it sees values as a caller
    // would and not the stored fields.
    std::function<bool(S&, S&)> same;
};

// The macro relies on an alias S in the enclosing block and on a getter and setter that share a
// name. ROW(Color) yields the text "Color", a call of SetColor with Other(Color()), and a
// comparison of the two Color() results.
#define ROW(Name)                                                          \
    TValueRow<S> {                                                         \
        #Name, [](S& s) { s.Set##Name(Other(s.Name())); },                 \
            [](S& a, S& b) { return a.Name() == b.Name(); }                \
    }

// Every value of src is set away from its default; after dst.Assign(&src) each one is the
// source's, except those the class leaves to the receiver.
template <class S>
void CheckAssign(S& src, S& dst, const std::vector<TValueRow<S>>& rows,
                 const std::set<std::string>& kept) {
    // All values are changed before the copy. If one setter also alters another property, the
    // comparison below still holds, because it reads what the source has at the end and not what
    // was once written to it.
    for (const auto& r : rows) r.change(src);
    dst.Assign(&src);
    // The check works in both directions. A listed property must match unless it is in kept, and a
    // kept one must differ, so the test also fails when Assign begins to copy a value that belongs
    // to the receiver. A misspelt name in kept has no effect, and its property is then expected to
    // be copied.
    for (const auto& r : rows)
        EXPECT_EQ(r.same(dst, src), !kept.count(r.name)) << src.ClassName() << "." << r.name;
}

// Each class gets its own block, so S, src and dst can be declared again. The properties are
// listed by hand: a new one is not tested until it has a ROW, and one that Assign leaves alone
// must also be named in the last argument.
TEST(Settings, AssignKeepsEveryValue) {
    {
        using S = TCellNode;
        S src(nullptr), dst(nullptr);
        CheckAssign<S>(src, dst, {
            ROW(Color), ROW(ExpandOne), ROW(NodeColor), ROW(NodeType), ROW(NodeIndent),
            ROW(ShowTree), ROW(ShowTreeFull), ROW(TreeColor)}, {});
    }
    {
        using S = TMouseActions;
        S src(nullptr), dst(nullptr);
        // HotmailRowSelect has to end up different from the receiver's value to pass as kept, so
        // no later setter in this list may put it back.
        CheckAssign<S>(src, dst, {
            ROW(AllColumnSize), ROW(AllRowSize), ROW(AllSelect),
            ROW(AutoSizeColOnDblClick), ROW(CaretPositioning), ROW(CheckAllCheck),
            ROW(ColSelect), ROW(DirectComboDrop), ROW(DirectDateDrop), ROW(DirectEdit),
            ROW(FixedColsEdit), ROW(FixedRowsEdit), ROW(MoveRowOnNodeClick),
            ROW(NoAutoRangeScroll), ROW(NodeAllExpandContract),
            ROW(NoScrollOnPartialRow), ROW(PreciseCheckBoxCheck),
            ROW(RangeSelectAndEdit), ROW(RowSelect), ROW(RowSelectPersistent),
            ROW(SelectOnRightClick), ROW(SizeFixedCol), ROW(SizeFixedRow),
            ROW(WheelIncrement), ROW(WheelAction), ROW(HotmailRowSelect),
            ROW(DisjunctRowSelect), ROW(DisjunctColSelect), ROW(DisjunctCellSelect)},
                       {"HotmailRowSelect", "SizeFixedRow"});
    }
    {
        using S = TNavigation;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(AllowInsertRow), ROW(AllowDeleteRow), ROW(AdvanceOnEnter),
            ROW(AdvanceInsert), ROW(AutoGotoWhenSorted), ROW(AutoGotoIncremental),
            ROW(AutoComboDropSize), ROW(AdvanceDirection), ROW(AllowClipboardShortCuts),
            ROW(AllowSmartClipboard), ROW(AllowRTFClipboard), ROW(AllowFmtClipboard),
            ROW(AllowClipboardAlways), ROW(AllowClipboardRowGrow),
            ROW(AllowClipboardColGrow), ROW(AdvanceAuto), ROW(AllowCtrlEnter),
            ROW(AlwaysEdit), ROW(AppendOnArrowDown), ROW(CopyHTMLTagsToClipboard),
            ROW(CursorWalkEditor), ROW(EditSelectAll), ROW(HomeEndKey),
            ROW(ImproveMaskSel), ROW(InsertPosition), ROW(KeepHorizScroll),
            ROW(LineFeedOnEnter), ROW(MoveRowOnSort), ROW(SkipFixedCells),
            ROW(TabAdvanceDirection), ROW(TabToNextAtEnd)}, {});
    }
    {
        using S = THTMLSettings;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(BorderSize), ROW(CellSpacing), ROW(CellPadding), ROW(SaveColor),
            ROW(SaveFonts), ROW(FooterFile), ROW(HeaderFile), ROW(TableStyle),
            ROW(PrefixTag), ROW(SuffixTag), ROW(Width), ROW(XHTML),
            ROW(ConvertSpecialChars), ROW(AutoPreview), ROW(NonBreakingText)}, {});
    }
    {
        using S = TPrintSettings;
        S src(nullptr), dst(nullptr);
        // TitleLines and Font are missing because ROW needs a value that Other can alter. They are
        // checked in AssignCopiesValuesWithoutSignals.
        CheckAssign<S>(src, dst, {
            ROW(FooterSize), ROW(HeaderSize), ROW(LeftSize), ROW(RightSize),
            ROW(ColumnSpacing), ROW(RowSpacing), ROW(TitleSpacing),
            ROW(PageNumberOffset), ROW(MaxPagesOffset), ROW(FixedWidth),
            ROW(FixedHeight), ROW(Time), ROW(Date), ROW(PageNr), ROW(Title),
            ROW(DateFormat), ROW(PageNumSep), ROW(TitleText), ROW(PagePrefix),
            ROW(PageSuffix), ROW(JobName), ROW(Borders), ROW(BorderStyle),
            ROW(Centered), ROW(UseDisplayFont), ROW(RepeatFixedRows),
            ROW(RepeatFixedCols), ROW(UseFixedHeight), ROW(UseFixedWidth),
            ROW(NoAutoSize), ROW(NoAutoSizeRow), ROW(PrintGraphics),
            ROW(UseDefaultOrientation), ROW(Orientation), ROW(FitToPage)}, {});
    }
    {
        using S = TBackGround;
        S src(nullptr), dst(nullptr);
        // The bitmap has no row for the same reason and is checked in
        // BackGroundCopiesInsteadOfRefusing.
        CheckAssign<S>(src, dst, {
            ROW(Top), ROW(Left), ROW(Display), ROW(Cells), ROW(Color), ROW(ColorTo)}, {});
    }
    {
        using S = TBands;
        S src(nullptr), dst(nullptr);
        CheckAssign<S>(src, dst, {
            ROW(Print), ROW(Active), ROW(PrimaryColor), ROW(PrimaryLength),
            ROW(SecondaryColor), ROW(SecondaryLength)}, {});
    }
    {
        using S = TSortSettings;
        S src(nullptr), dst(nullptr);
        // Row is raised by 3 like the other numbers. Both objects are built on nullptr, so the
        // fixed-row limit of a grid does not get in the way here.
        CheckAssign<S>(src, dst, {
            ROW(AutoSortForGrouping), ROW(AutoColumnMerge), ROW(Column), ROW(IndexShow),
            ROW(IndexColor), ROW(Full), ROW(SingleColumn), ROW(IgnoreBlanks),
            ROW(BlankPos), ROW(AutoFormat), ROW(Direction), ROW(InitSortDirection),
            ROW(FixedCols), ROW(NormalCellsOnly), ROW(UndoSort), ROW(Show), ROW(Row)}, {});
    }
    {
        using S = TControlLook;
        S src(nullptr), dst(nullptr);
        // The two fixed gradient colours stay with the receiver. They are also the values whose
        // setters pass a colour on to the grid, as ControlLookGradientAndMouseAssign shows.
        CheckAssign<S>(src, dst, {
            ROW(CheckAlwaysActive), ROW(RadioAlwaysActive), ROW(ProgressBorderColor),
            ROW(Color), ROW(CommentColor), ROW(FixedGradientFrom), ROW(FixedGradientTo),
            ROW(CheckSize), ROW(RadioSize), ROW(ControlStyle),
            ROW(DropDownAlwaysVisible), ROW(FlatButton), ROW(NoDisabledCheckRadioLook),
            ROW(NoDisabledButtonLook), ROW(ProgressMarginX), ROW(ProgressMarginY),
            ROW(ProgressXP)},
                       {"FixedGradientFrom", "FixedGradientTo", "DropDownAlwaysVisible", "FlatButton",
                        "NoDisabledCheckRadioLook", "NoDisabledButtonLook", "ProgressXP"});
    }
    {
        using S = TGrouping;
        S src, dst;
        // HeaderUnderline and SummaryLine are copied, but the colour and width of those lines are
        // not, so a copy can show a line in the receiver's own style.
        CheckAssign<S>(src, dst, {
            ROW(HeaderColor), ROW(HeaderColorTo), ROW(HeaderTextColor),
            ROW(HeaderUnderline), ROW(HeaderLineColor), ROW(HeaderLineWidth),
            ROW(SummaryColor), ROW(SummaryColorTo), ROW(SummaryTextColor),
            ROW(SummaryLine), ROW(SummaryLineColor), ROW(SummaryLineWidth),
            ROW(MergeHeader), ROW(MergeSummary), ROW(Summary)},
                       {"HeaderLineColor", "HeaderLineWidth", "SummaryLineColor", "SummaryLineWidth", "Summary"});
    }
    {
        using S = TBalloonSettings;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(AutoHideDelay), ROW(BackgroundColor), ROW(InitialDelay),
            ROW(ReshowDelay), ROW(TextColor), ROW(Transparency), ROW(Enable)},
                       {"Transparency"});
    }
    {
        using S = TShowModified;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(Enabled), ROW(Color)}, {});
    }
    {
        using S = TSearchFooter;
        S src(nullptr), dst(nullptr);
        CheckAssign<S>(src, dst, {
            ROW(AutoSearch), ROW(SearchActiveColumnOnly), ROW(SearchColumn), ROW(Color),
            ROW(ColorTo), ROW(FindNextCaption), ROW(FindPrevCaption),
            ROW(HighLightCaption), ROW(HintClose), ROW(HintFindNext), ROW(HintFindPrev),
            ROW(HintHighlight), ROW(MatchCaseCaption), ROW(ShowClose),
            ROW(ShowFindNext), ROW(ShowFindPrev), ROW(ShowHighLight),
            ROW(ShowMatchCase), ROW(Visible), ROW(AutoThemeAdapt)},
                       {"AutoSearch", "AutoThemeAdapt"});
    }
    {
        using S = TDragScrollDelays;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(InitialDelay), ROW(RepeatDelay)}, {});
    }
    {
        using S = TDragScrollMargins;
        S src, dst;
        CheckAssign<S>(src, dst, {
            ROW(TopMargin), ROW(BottomMargin), ROW(LeftMargin), ROW(RightMargin)}, {});
    }
    {
        using S = TDragScrollOptions;
        S src, dst;
        // Active is the one plain value here. Delays and Margins are objects of their own, and
        // their values are tested in the two blocks above.
        CheckAssign<S>(src, dst, {
            ROW(Active)}, {});
    }
}

#undef ROW

}  // namespace
