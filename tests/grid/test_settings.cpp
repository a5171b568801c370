// The grid's settings objects: defaults, setter effects, Assign.
#include "GridTestUtil.h"

namespace {

using gridtest::CountingGrid;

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

TEST(Settings, RepaintRules) {
    CountingGrid g;
    struct Case {
        const char* name;
        void (*act)(ZIzeDavudaVeda&);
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
        g.ResetCounts();
        c.act(g);
        EXPECT_EQ(g.invalidations + g.repaints > 0, c.repainted) << c.name;
        EXPECT_EQ(g.repaints > 0, c.now) << c.name;
    }
    g.Bands()->SetPrimaryLength(3);
    EXPECT_EQ(g.Bands()->TotalLength(), 4);
}

TEST(Settings, SearchFooterSignals) {
    ZIzeDavudaVeda g(nullptr);
    TSearchFooter* s = g.SearchFooter();
    int signals = 0;
    s->OnChange = [&](TObject*) { ++signals; };
    s->SetColor(s->Color());
    EXPECT_EQ(signals, 1);
    s->SetVisible(false);
    EXPECT_EQ(signals, 1);
    s->SetVisible(true);
    s->SetShowFindNext(true);
    EXPECT_EQ(signals, 2);
}

TEST(Settings, SortRowLimitedByFixedRows) {
    ZIzeDavudaVeda g(nullptr);
    g.SortSettings()->SetRow(1);
    EXPECT_EQ(g.SortSettings()->Row(), 1);
    try {
        g.SortSettings()->SetRow(2);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Sort row should be smaller than number of fixed rows");
    }
    EXPECT_EQ(g.SortSettings()->Row(), 1);
}

TEST(Settings, ControlLookGradientAndMouseAssign) {
    ZIzeDavudaVeda g(nullptr);
    const TColor before = g.FixedGradientTo();
    g.ControlLook()->SetFixedGradientTo(clNone);
    EXPECT_EQ(g.ControlLook()->FixedGradientTo(), clNone);
    EXPECT_EQ(g.FixedGradientTo(), before);
    g.ControlLook()->SetFixedGradientFrom(clRed);
    EXPECT_EQ(g.FixedGradientFrom(), TColor(0x0000FF));

    TMouseActions src(nullptr), dst(nullptr);
    src.SetHotmailRowSelect(true);
    src.SetSizeFixedRow(true);
    src.SetRowSelect(true);
    src.SetWheelIncrement(3);
    dst.Assign(&src);
    EXPECT_TRUE(dst.RowSelect());
    EXPECT_EQ(dst.WheelIncrement(), 3);
    EXPECT_FALSE(dst.HotmailRowSelect());
    EXPECT_FALSE(dst.SizeFixedRow());
}

TEST(Settings, DisjunctSelectionsAtDesignAndRunTime) {
    ZIzeDavudaVeda run(nullptr);
    run.MouseActions()->SetDisjunctRowSelect(true);
    run.MouseActions()->SetDisjunctColSelect(true);
    run.MouseActions()->SetDisjunctCellSelect(true);
    EXPECT_TRUE(run.MouseActions()->DisjunctRowSelect() && run.MouseActions()->DisjunctColSelect());
    ZIzeDavudaVeda design(nullptr);
    design.SetComponentState(design.ComponentState() | csDesigning);
    design.MouseActions()->SetDisjunctRowSelect(true);
    design.MouseActions()->SetDisjunctCellSelect(true);
    EXPECT_FALSE(design.MouseActions()->DisjunctRowSelect());
    EXPECT_TRUE(design.MouseActions()->DisjunctCellSelect());
    design.SetComponentState(design.ComponentState() & ~unsigned(csDesigning));
}

TEST(Settings, BackGroundCopiesInsteadOfRefusing) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    a.BackGround()->SetDisplay(bdGradientVert);
    a.BackGround()->SetColor(clRed);
    a.BackGround()->SetColorTo(clBlue);
    a.BackGround()->SetTop(7);
    a.BackGround()->Bitmap()->SetSize(4, 3);
    EXPECT_NO_THROW(b.SetBackGround(a.BackGround()));
    EXPECT_EQ(b.BackGround()->Display(), bdGradientVert);
    EXPECT_EQ(b.BackGround()->Color(), clRed);
    EXPECT_EQ(b.BackGround()->ColorTo(), clBlue);
    EXPECT_EQ(b.BackGround()->Top(), 7);
    EXPECT_EQ(b.BackGround()->Bitmap()->Width(), 4);
    EXPECT_NE(b.BackGround(), a.BackGround());
}

TEST(Settings, ClassesWithoutAssignRefuse) {
    ZIzeDavudaVeda a(nullptr), b(nullptr);
    try {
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
    b.Balloon()->OnEnableChange = [&](TObject*) { ++balloon; };
    b.ShowModified()->OnChange = [&](TObject*) { ++modified; };
    b.SetBalloon(a.Balloon());
    b.SetShowModified(a.ShowModified());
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
    a.DragDropSettings()->SetOleDropRTF(true);
    EXPECT_TRUE(TDragDropSettings::RTFAware());
    EXPECT_FALSE(b.DragDropSettings()->OleDropRTF());
    a.DragDropSettings()->SetOleDropRTF(false);
    EXPECT_FALSE(TDragDropSettings::RTFAware());
}

TEST(Settings, FloatingFooterMarksTheLastRow) {
    ZIzeDavudaVeda g(nullptr);
    g.FloatingFooter()->SetVisible(true);
    EXPECT_TRUE(g.LastRowIsFooter());
    g.FloatingFooter()->SetFooterStyle(fsColumnPreview);
    EXPECT_FALSE(g.LastRowIsFooter());
    EXPECT_EQ(g.FloatingFooter()->ColumnCalc(1), acNONE);
}

}  // namespace
