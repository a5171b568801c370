// The workbook control: one grid whose content goes into the sheet left and comes out of the
// sheet entered (cells, properties, current cell, scroll, sort column, sizes), tabs in step
// with the sheets, switching by tab (which a handler may refuse), the sheet operations' index
// rules, a sheet that cannot be loaded, and the control painted without a window.
#include "GridTestUtil.h"
#include "grid/DarAvodWorkbook.h"

namespace {

std::vector<AnsiString> Tabs(TDarAvodWorkbook& w) {
    std::vector<AnsiString> tabs;
    for (int i = 0; i < w.TabSet()->Tabs()->Count(); ++i) tabs.push_back(w.TabSet()->Tabs()->Get(i));
    return tabs;
}

std::vector<AnsiString> Names(const TDarAvodWorkbook& w) {
    std::vector<AnsiString> names;
    for (int i = 0; i < w.GetSheets()->Count(); ++i) names.push_back(w.GetSheets()->GetItem(i)->Name());
    return names;
}

void ClickTab(TDarAvodWorkbook& w, int tab) {
    const TRect r = w.TabSet()->ItemRect(tab);
    w.TabSet()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

// The selected tab is the active sheet's, and the grid is given out only while a sheet's
// content is in it.
void ExpectInStep(TDarAvodWorkbook& w) {
    EXPECT_EQ(w.TabSet()->TabIndex(), w.ActiveSheet());
    EXPECT_EQ(w.Grid() != nullptr, w.ActiveSheet() >= 0);
}

// Each sheet's content as the cell (1, 1) of its grid, visiting them all; the active sheet is
// the same afterwards.
std::vector<AnsiString> Contents(TDarAvodWorkbook& w) {
    const int active = w.ActiveSheet();
    std::vector<AnsiString> cells;
    for (int i = 0; i < w.GetSheets()->Count(); ++i) {
        w.SetActiveSheet(i);
        cells.push_back(w.Grid()->GetCellEx(1, 1));
    }
    if (active >= 0) w.SetActiveSheet(active);
    return cells;
}

// Writes each sheet's name into its cell (1, 1), so that a sheet shows where its content went.
void MarkSheets(TDarAvodWorkbook& w) {
    const int active = w.ActiveSheet();
    for (int i = 0; i < w.GetSheets()->Count(); ++i) {
        w.SetActiveSheet(i);
        w.Grid()->SetCellEx(1, 1, w.GetSheets()->GetItem(i)->Name());
    }
    w.SetActiveSheet(active);
}

}  // namespace

TEST(Workbook, ANewControlHasThreeSheetsAndTheirTabs) {
    TDarAvodWorkbook w(nullptr);
    EXPECT_EQ(Names(w), (std::vector<AnsiString>{"Sheet 1", "Sheet 2", "Sheet 3"}));
    EXPECT_EQ(w.ActiveSheet(), 0);
    EXPECT_EQ(Tabs(w), Names(w));
    ExpectInStep(w);
    EXPECT_EQ(w.Width(), 320);
    EXPECT_EQ(w.Height(), 150);
    EXPECT_TRUE(w.TabStop());
    EXPECT_EQ(w.TabSet()->Align(), alBottom);
    EXPECT_EQ(w.Grid()->Parent(), &w);
    EXPECT_EQ(w.Grid()->Align(), alClient);
    EXPECT_EQ(w.Grid()->BorderStyle(), bsNone);
    EXPECT_TRUE(w.Grid()->Options().Contains(goEditing));
    EXPECT_FALSE(w.GridFromForm());
    EXPECT_EQ(w.DefaultRowCount(), w.Grid()->RowCount());
    EXPECT_EQ(w.DefaultColWidth(), w.Grid()->DefaultColWidth());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.GetSheets()->GetItem(i)->GridData()->Size(), 0) << "a sheet never left has no stream";
        EXPECT_EQ(w.GetSheets()->GetItem(i)->SortColumn, -1);
    }
    EXPECT_FALSE(w.HandleAllocated());
}

TEST(Workbook, VersionIsFixed) {
    TDarAvodWorkbook w(nullptr);
    EXPECT_EQ(TDarAvodWorkbook::GetVersionNr(), 0x02080802);
    EXPECT_EQ(w.GetVersion(), "2.8.8.2");
    w.SetVersion("1.0.0.0");
    EXPECT_EQ(w.GetVersion(), "2.8.8.2");
}

// Each property of the grid that a sheet keeps: what sheet 0 and sheet 1 set, and how it is
// read back. Leaving a sheet and coming back finds every one; a sheet never shown starts as an
// empty grid of the size the grid had at first.
TEST(Workbook, SwitchingKeepsEachSheetsGrid) {
    struct TAspect {
        const char* Name;
        std::function<void(ZIzeDavudaVeda&, int sheet)> Set;
        std::function<int64_t(ZIzeDavudaVeda&)> Get;
    };
    const auto text = [](ZIzeDavudaVeda& g, int c, int r) { return int64_t(std::hash<std::string>{}(g.GetCellEx(c, r))); };
    // Sizes first: the current cell and the scroll position need the rows and columns.
    const TAspect aspects[] = {
        {"row count", [](ZIzeDavudaVeda& g, int s) { g.SetRowCount(40 + 10 * s); }, [](ZIzeDavudaVeda& g) { return g.RowCount(); }},
        {"column count", [](ZIzeDavudaVeda& g, int s) { g.SetColCount(12 + s); }, [](ZIzeDavudaVeda& g) { return g.ColCount(); }},
        {"cell text", [](ZIzeDavudaVeda& g, int s) { g.SetCellEx(1, 1, s ? "둘째 시트" : "첫째"); },
         [&](ZIzeDavudaVeda& g) { return text(g, 1, 1); }},
        {"last cell", [](ZIzeDavudaVeda& g, int s) { g.SetCellEx(g.ColCount() - 1, g.RowCount() - 1, s ? "끝2" : "끝"); },
         [&](ZIzeDavudaVeda& g) { return text(g, g.ColCount() - 1, g.RowCount() - 1); }},
        {"fixed cell", [](ZIzeDavudaVeda& g, int s) { g.SetCellEx(2, 0, s ? "B" : "이름"); }, [&](ZIzeDavudaVeda& g) { return text(g, 2, 0); }},
        {"cell colour", [](ZIzeDavudaVeda& g, int s) { g.SetColors(3, 2, s ? clAqua : clYellow); },
         [](ZIzeDavudaVeda& g) { return int64_t(g.GetColors(3, 2)); }},
        {"column width", [](ZIzeDavudaVeda& g, int s) { g.SetColWidths(2, 111 + s); }, [](ZIzeDavudaVeda& g) { return g.ColWidths(2); }},
        {"row height", [](ZIzeDavudaVeda& g, int s) { g.SetRowHeights(3, 33 + s); }, [](ZIzeDavudaVeda& g) { return g.RowHeights(3); }},
        {"sort column", [](ZIzeDavudaVeda& g, int s) { g.SortSettings()->SetColumn(3 + s); },
         [](ZIzeDavudaVeda& g) { return g.SortSettings()->Column(); }},
        {"current row", [](ZIzeDavudaVeda& g, int s) { g.SetRow(7 + s); }, [](ZIzeDavudaVeda& g) { return g.Row(); }},
        {"current column", [](ZIzeDavudaVeda& g, int s) { g.SetCol(2 + s); }, [](ZIzeDavudaVeda& g) { return g.Col(); }},
        {"top row", [](ZIzeDavudaVeda& g, int s) { g.SetTopRow(20 + s); }, [](ZIzeDavudaVeda& g) { return g.TopRow(); }},
        {"left column", [](ZIzeDavudaVeda& g, int s) { g.SetLeftCol(4 + s); }, [](ZIzeDavudaVeda& g) { return g.LeftCol(); }},
    };

    TDarAvodWorkbook w(nullptr);
    ZIzeDavudaVeda* grid = w.Grid();
    const int rows = grid->RowCount(), cols = grid->ColCount(), height = grid->DefaultRowHeight(), width = grid->DefaultColWidth();
    const auto setAll = [&](int sheet) {
        for (const TAspect& a : aspects) a.Set(*w.Grid(), sheet);
    };
    // Read back only after everything is set: a later setting must not undo an earlier one.
    const auto readAll = [&] {
        std::vector<int64_t> v;
        for (const TAspect& a : aspects) v.push_back(a.Get(*w.Grid()));
        return v;
    };
    const auto expectAll = [&](const std::vector<int64_t>& want, const char* where) {
        const std::vector<int64_t> got = readAll();
        for (std::size_t i = 0; i < std::size(aspects); ++i) EXPECT_EQ(got[i], want[i]) << where << ": " << aspects[i].Name;
    };
    setAll(0);
    const std::vector<int64_t> first = readAll();
    std::vector<int> asked;
    w.OnSheetChange = [&](TObject* sender, int tab, bool&) {
        EXPECT_EQ(sender, &w);
        asked.push_back(tab);
    };

    ClickTab(w, 1);
    ASSERT_EQ(w.ActiveSheet(), 1);
    ExpectInStep(w);
    EXPECT_EQ(w.Grid(), grid) << "one grid shows every sheet";
    EXPECT_EQ(grid->GetCellEx(1, 1), "");
    EXPECT_EQ(grid->GetCellEx(2, 0), "");
    EXPECT_EQ(grid->GetColors(3, 2), ZIzeDavudaVeda(nullptr).GetColors(3, 2));
    EXPECT_EQ(grid->RowCount(), rows);
    EXPECT_EQ(grid->ColCount(), cols);
    EXPECT_EQ(grid->ColWidths(2), width);
    EXPECT_EQ(grid->RowHeights(3), height);
    EXPECT_EQ(grid->Row(), grid->FixedRows());
    EXPECT_EQ(grid->Col(), grid->FixedCols());
    EXPECT_EQ(grid->TopRow(), grid->FixedRows());
    EXPECT_EQ(grid->LeftCol(), grid->FixedCols());
    EXPECT_GT(w.GetSheets()->GetItem(0)->GridData()->Size(), 0);
    setAll(1);
    const std::vector<int64_t> second = readAll();
    ASSERT_NE(first, second);

    ClickTab(w, 0);
    ExpectInStep(w);
    expectAll(first, "back on sheet 1");
    ClickTab(w, 1);
    expectAll(second, "back on sheet 2");
    // Through a sheet never shown and back.
    w.SetActiveSheet(2);
    w.SetActiveSheet(1);
    expectAll(second, "sheet 2 after sheet 3");
    EXPECT_EQ(asked, (std::vector<int>{1, 0, 1}));
}

// A sheet keeps every stored column and row, the hidden ones too, and hides its own again
// when it comes back; a sheet never shown hides nothing, and one with its own hidden column
// keeps that one.
TEST(Workbook, EachSheetKeepsItsHiddenColumnsAndRows) {
    struct THidden {
        const char* name;
        std::vector<int> cols, rows;  // stored columns, real rows
    };
    const THidden cases[] = {
        {"a column", {3}, {}},
        {"two columns", {1, 4}, {}},
        {"a row", {}, {4}},
        {"columns and rows", {0, 3}, {2, 5}},
    };
    for (const THidden& k : cases) {
        SCOPED_TRACE(k.name);
        TDarAvodWorkbook w(nullptr);
        ZIzeDavudaVeda* g = w.Grid();
        g->SetColCount(6);
        g->SetRowCount(7);
        gridtest::FillLabels(*g);
        for (int c = 0; c < 6; ++c) g->SetColWidths(c, 40 + c);
        for (int c : k.cols) g->HideColumn(c);
        if (!k.rows.empty()) {
            TIntList rows(0, 0);
            for (int r : k.rows) rows.Add(r);
            g->HideRowList(&rows);
        }
        const int shownCols = g->ColCount(), shownRows = g->RowCount();
        g->SetCol(g->ColCount() - 1);
        const int col = g->Col();
        // Storing alone leaves the grid as the user sees it.
        w.StoreActiveSheet();
        EXPECT_EQ(g->ColCount(), shownCols);
        EXPECT_EQ(g->RowCount(), shownRows);
        EXPECT_EQ(g->Col(), col);
        for (int c : k.cols) EXPECT_TRUE(g->IsHiddenColumn(c)) << c;
        for (int r : k.rows) EXPECT_TRUE(g->IsHiddenRow(r)) << r;

        w.SetActiveSheet(1);
        EXPECT_EQ(g->NumHiddenColumns(), 0) << "a sheet never shown";
        EXPECT_EQ(g->NumHiddenRows(), 0) << "a sheet never shown";
        EXPECT_EQ(g->ColCount(), w.DefaultColCount());
        EXPECT_EQ(g->GetCellEx(2, 2), "");
        g->SetCellEx(2, 1, "second");
        g->HideColumn(2);
        w.SetActiveSheet(0);
        EXPECT_EQ(g->NumHiddenColumns(), int(k.cols.size()));
        EXPECT_EQ(g->NumHiddenRows(), int(k.rows.size()));
        for (int c : k.cols) EXPECT_TRUE(g->IsHiddenColumn(c)) << c;
        for (int r : k.rows) EXPECT_TRUE(g->IsHiddenRow(r)) << r;
        EXPECT_EQ(g->ColCount(), shownCols);
        EXPECT_EQ(g->RowCount(), shownRows);
        EXPECT_EQ(g->Col(), col);
        w.SetActiveSheet(2);
        EXPECT_EQ(g->NumHiddenColumns(), 0) << "a sheet never shown";
        EXPECT_EQ(g->NumHiddenRows(), 0) << "a sheet never shown";
        w.SetActiveSheet(1);
        EXPECT_EQ(g->NumHiddenColumns(), 1);
        EXPECT_TRUE(g->IsHiddenColumn(2));
        g->UnHideColumnsAll();
        EXPECT_EQ(g->GetCellEx(2, 1), "second");
        w.SetActiveSheet(0);
        g->UnHideRowsAll();
        g->UnHideColumnsAll();
        ASSERT_EQ(g->ColCount(), 6);
        ASSERT_EQ(g->RowCount(), 7);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 6; ++c) EXPECT_EQ(g->GetCellEx(c, r), gridtest::Label(c, r)) << c << "," << r;
        for (int c = 0; c < 6; ++c) EXPECT_EQ(g->ColWidths(c), 40 + c) << c;
    }
}

// An edit in progress belongs to the sheet being left.
TEST(Workbook, AnOpenEditorGoesIntoTheSheetLeft) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* w = new TDarAvodWorkbook(form);
    w->SetParent(form);
    w->SetAlign(alClient);
    form->Show();
    Application->ProcessMessages();
    ZIzeDavudaVeda* g = w->Grid();
    g->SetFocus();
    g->FocusCell(1, 1, true);
    g->ShowEditor();
    ASSERT_TRUE(g->EditorMode());
    g->InplaceEditor()->SetText("편집중");
    w->SetActiveSheet(1);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->GetCellEx(1, 1), "");
    w->SetActiveSheet(0);
    EXPECT_EQ(g->GetCellEx(1, 1), "편집중");
    delete form;
    Application->ProcessMessages();
}

TEST(Workbook, AHandlerMayRefuseTheChange) {
    TDarAvodWorkbook w(nullptr);
    w.Grid()->SetCellEx(1, 1, "stay");
    int asked = 0;
    w.OnSheetChange = [&](TObject*, int, bool& allow) {
        ++asked;
        allow = false;
    };
    ClickTab(w, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.ActiveSheet(), 0);
    ExpectInStep(w);
    EXPECT_EQ(w.Grid()->GetCellEx(1, 1), "stay");
    EXPECT_EQ(w.GetSheets()->GetItem(0)->GridData()->Size(), 0) << "nothing stored";
    // From code the sheet changes without asking.
    w.SetActiveSheet(2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w.ActiveSheet(), 2);
    ExpectInStep(w);
}

// Each step on a new control whose sheets hold their own names in cell (1, 1): the names and
// the active sheet afterwards, and each sheet's content still its own ("" for a new sheet).
TEST(Workbook, SheetOperations) {
    using V = std::vector<AnsiString>;
    struct TCase {
        const char* Name;
        std::function<void(TDarAvodWorkbook&)> Step;
        V Names;
        int Active;
        V Contents;
    };
    const V three{"Sheet 1", "Sheet 2", "Sheet 3"};
    const TCase cases[] = {
        {"activate past the end", [](TDarAvodWorkbook& w) { w.SetActiveSheet(3); }, three, 0, three},
        {"activate below 0", [](TDarAvodWorkbook& w) { w.SetActiveSheet(-1); }, three, 0, three},
        {"add", [](TDarAvodWorkbook& w) { w.AddSheet("넷"); }, {"Sheet 1", "Sheet 2", "Sheet 3", "넷"}, 3, {"Sheet 1", "Sheet 2", "Sheet 3", ""}},
        {"insert", [](TDarAvodWorkbook& w) { w.InsertSheet(1, "new"); }, {"Sheet 1", "new", "Sheet 2", "Sheet 3"}, 1, {"Sheet 1", "", "Sheet 2", "Sheet 3"}},
        {"insert before the active",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.InsertSheet(0, "new");
         },
         {"new", "Sheet 1", "Sheet 2", "Sheet 3"}, 0, {"", "Sheet 1", "Sheet 2", "Sheet 3"}},
        {"insert at the count", [](TDarAvodWorkbook& w) { w.InsertSheet(3, "new"); }, three, 0, three},
        {"insert below 0", [](TDarAvodWorkbook& w) { w.InsertSheet(-1, "new"); }, three, 0, three},
        {"insert into the collection before the active",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(1);
             w.GetSheets()->Insert(0)->SetName("new");
         },
         {"new", "Sheet 1", "Sheet 2", "Sheet 3"}, 2, {"", "Sheet 1", "Sheet 2", "Sheet 3"}},
        {"move the active sheet",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(1);
             w.GetSheets()->GetItem(1)->SetIndex(2);
         },
         {"Sheet 1", "Sheet 3", "Sheet 2"}, 2, {"Sheet 1", "Sheet 3", "Sheet 2"}},
        {"remove the active last",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.RemoveSheet(2);
         },
         {"Sheet 1", "Sheet 2"}, 0, {"Sheet 1", "Sheet 2"}},
        {"remove one not active",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.RemoveSheet(1);
         },
         {"Sheet 1", "Sheet 3"}, 0, {"Sheet 1", "Sheet 3"}},
        {"delete from the collection before the active",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.GetSheets()->Delete(0);
         },
         {"Sheet 2", "Sheet 3"}, 1, {"Sheet 2", "Sheet 3"}},
        {"delete the active from the collection",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(1);
             w.GetSheets()->Delete(1);
         },
         {"Sheet 1", "Sheet 3"}, 0, {"Sheet 1", "Sheet 3"}},
        {"remove past the end", [](TDarAvodWorkbook& w) { w.RemoveSheet(3); }, three, 0, three},
        {"remove below 0", [](TDarAvodWorkbook& w) { w.RemoveSheet(-1); }, three, 0, three},
        {"remove all",
         [](TDarAvodWorkbook& w) {
             for (int i = 0; i < 3; ++i) w.RemoveSheet(0);
         },
         {}, -1, {}},
        {"clear", [](TDarAvodWorkbook& w) { w.GetSheets()->Clear(); }, {}, -1, {}},
        {"clear and add",
         [](TDarAvodWorkbook& w) {
             w.GetSheets()->Clear();
             w.AddSheet("only");
         },
         {"only"}, 0, {""}},
        {"rename", [](TDarAvodWorkbook& w) { w.GetSheets()->GetItem(1)->SetName("이름"); }, {"Sheet 1", "이름", "Sheet 3"}, 0, three},
        {"take the sheets of another control",
         [](TDarAvodWorkbook& w) {
             TDarAvodWorkbook other(nullptr);
             other.Grid()->SetCellEx(1, 1, "다른 1");
             other.SetActiveSheet(1);
             other.Grid()->SetCellEx(1, 1, "다른 2");
             other.SetActiveSheet(0);
             other.GetSheets()->GetItem(0)->SetName("가");
             other.GetSheets()->GetItem(1)->SetName("나");
             w.SetSheets(other.GetSheets());
         },
         {"가", "나", "Sheet 3"}, 0, {"다른 1", "다른 2", ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDarAvodWorkbook w(nullptr);
        MarkSheets(w);
        c.Step(w);
        EXPECT_EQ(Names(w), c.Names);
        EXPECT_EQ(Tabs(w), c.Names);
        EXPECT_EQ(w.ActiveSheet(), c.Active);
        ExpectInStep(w);
        EXPECT_EQ(Contents(w), c.Contents);
        EXPECT_EQ(w.ActiveSheet(), c.Active);
    }
}

// A sheet whose stream cannot be read (not a grid stream, or one cut short): the switch
// raises, and the grid, its tab and ActiveSheet stay on the sheet that was shown, which keeps
// its content.
TEST(Workbook, ASheetThatFailsToLoadLeavesTheGridWhereItWas) {
    const std::function<void(TMemoryStream&)> damages[] = {
        [](TMemoryStream& s) {
            const char junk[] = "not a grid stream at all";
            s.Clear();
            s.WriteBuffer(junk, sizeof junk);
        },
        [](TMemoryStream& s) { s.SetSize(s.Size() - 9); },
    };
    for (std::size_t d = 0; d < std::size(damages); ++d) {
        TDarAvodWorkbook w(nullptr);
        w.Grid()->SetRowCount(30);
        w.Grid()->SetCellEx(1, 1, "보존");
        w.Grid()->SetRow(9);
        w.Grid()->SetTopRow(6);
        w.SetActiveSheet(1);
        w.Grid()->SetRowCount(50);
        w.Grid()->SetCellEx(1, 1, "둘");
        w.Grid()->SetCellEx(3, 40, "끝");
        w.SetActiveSheet(0);
        damages[d](*w.GetSheets()->GetItem(1)->GridData());

        for (const bool byTab : {false, true}) {
            SCOPED_TRACE(testing::Message() << "damage " << d << (byTab ? " by tab" : " from code"));
            if (byTab) EXPECT_ANY_THROW(ClickTab(w, 1));
            else EXPECT_ANY_THROW(w.SetActiveSheet(1));
            EXPECT_EQ(w.ActiveSheet(), 0);
            ExpectInStep(w);
            ZIzeDavudaVeda* g = w.Grid();
            EXPECT_EQ(g->GetCellEx(1, 1), "보존");
            EXPECT_EQ(g->RowCount(), 30);
            EXPECT_EQ(g->Row(), 9);
            EXPECT_EQ(g->TopRow(), 6);
        }
        // The other sheets still switch, and the shown one kept its content.
        w.SetActiveSheet(2);
        w.SetActiveSheet(0);
        EXPECT_EQ(w.Grid()->GetCellEx(1, 1), "보존");
    }
}

// A sheet's fields can be set by hand: a current cell outside the grid is not taken, and the
// scroll position is held inside the grid.
TEST(Workbook, StoredPositionsOutsideTheGridAreClamped) {
    struct TCase {
        int CurCol, CurRow, LeftCol, TopRow;
        int WantCol, WantRow, WantLeft, WantTop;
    };
    // The grid left is 10 x 20 with one fixed row and column, current cell (3, 4).
    const TCase cases[] = {
        {5, 6, 2, 3, 5, 6, 2, 3},
        {-1, -5, -7, -3, 3, 4, 1, 1},
        {0, 0, 0, 0, 3, 4, 1, 1},
        {10, 20, 10, 20, 3, 4, 9, 19},
        {99999, 99999, 99999, 99999, 3, 4, 9, 19},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.CurCol << "," << c.CurRow << " " << c.LeftCol << "," << c.TopRow);
        TDarAvodWorkbook w(nullptr);
        w.Grid()->SetColCount(10);
        w.Grid()->SetRowCount(20);
        w.Grid()->SetCol(3);
        w.Grid()->SetRow(4);
        w.SetActiveSheet(1);
        TGridSheet* sheet = w.GetSheets()->GetItem(0);
        sheet->CurCol = c.CurCol;
        sheet->CurRow = c.CurRow;
        sheet->LeftCol = c.LeftCol;
        sheet->TopRow = c.TopRow;
        w.Grid()->SetCol(3);
        w.Grid()->SetRow(4);
        w.SetActiveSheet(0);
        ZIzeDavudaVeda* g = w.Grid();
        EXPECT_EQ(g->Col(), c.WantCol);
        EXPECT_EQ(g->Row(), c.WantRow);
        EXPECT_EQ(g->LeftCol(), c.WantLeft);
        EXPECT_EQ(g->TopRow(), c.WantTop);
    }
}

// Stored sizes apply only where the grid has that column or row, and a negative one is not
// taken.
TEST(Workbook, StoredSizesApplyWhereTheGridHasThem) {
    TDarAvodWorkbook w(nullptr);
    w.Grid()->SetColCount(4);
    w.Grid()->SetRowCount(4);
    w.SetActiveSheet(1);
    TGridSheet* sheet = w.GetSheets()->GetItem(0);
    sheet->ColWidths()->Clear();
    for (int v : {30, -5, 50, 60, 70, 80}) sheet->ColWidths()->Add(v);
    sheet->RowHeights()->Clear();
    for (int v : {11, 12}) sheet->RowHeights()->Add(v);
    w.SetActiveSheet(0);
    ZIzeDavudaVeda* g = w.Grid();
    EXPECT_EQ(g->ColCount(), 4);
    EXPECT_EQ(g->ColWidths(0), 30);
    EXPECT_EQ(g->ColWidths(1), w.DefaultColWidth());
    EXPECT_EQ(g->ColWidths(3), 60);
    EXPECT_EQ(g->RowHeights(1), 12);
    EXPECT_EQ(g->RowHeights(2), w.DefaultRowHeight());
}

// A grid placed on the control before it sets itself up is the one it shows; once that grid
// is freed, the sheet operations leave the sheets' contents alone and a tab click changes
// nothing.
TEST(Workbook, AGridFromTheFormAndItsFreeing) {
    TForm form(nullptr);
    auto* w = new TDarAvodWorkbook(&form);
    w->SetParent(&form);
    auto* g = new ZIzeDavudaVeda(&form);
    g->SetParent(w);
    g->SetRowCount(12);
    ASSERT_EQ(w->Grid(), g);
    EXPECT_TRUE(w->GridFromForm());
    EXPECT_EQ(w->DefaultRowCount(), 12);
    EXPECT_EQ(g->Align(), alClient);
    g->SetCellEx(1, 1, "form");
    w->SetActiveSheet(1);
    EXPECT_EQ(g->RowCount(), 12);

    delete g;
    EXPECT_EQ(w->Grid(), nullptr);
    w->SetActiveSheet(0);
    EXPECT_EQ(w->ActiveSheet(), 1);
    ClickTab(*w, 2);
    EXPECT_EQ(w->ActiveSheet(), 1);
    EXPECT_EQ(w->TabSet()->TabIndex(), 1);
    w->AddSheet("more");
    EXPECT_EQ(Names(*w).size(), 4u);
    EXPECT_GT(w->GetSheets()->GetItem(0)->GridData()->Size(), 0);
}

// Changes to the tab look before the tabs exist reach them when they are made, later ones at
// once.
TEST(Workbook, TheTabLookReachesTheTabs) {
    TDarAvodWorkbook w(nullptr);
    TTabLook* look = w.TabLook();
    EXPECT_EQ(look->SelectColor(), clBtnFace);
    EXPECT_EQ(look->UnSelectColor(), clWhite);
    EXPECT_EQ(look->BackgroundColor(), clBtnFace);
    EXPECT_TRUE(look->DitherBackground());
    int changes = 0;
    look->SetSelectColor(clYellow);
    look->SetDitherBackground(false);
    EXPECT_EQ(w.TabSet()->SelectedColor(), clYellow);
    EXPECT_FALSE(w.TabSet()->DitherBackground());
    const TNotifyEvent bound = look->OnChange;
    look->OnChange = [&](TObject* s) {
        ++changes;
        bound(s);
    };
    look->SetUnSelectColor(clAqua);
    look->SetBackgroundColor(clGreen);
    look->Font()->SetSize(14);
    TFont bold;
    bold.SetStyle(fsBold);
    look->SetFont(&bold);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(w.TabSet()->UnselectedColor(), clAqua);
    EXPECT_EQ(w.TabSet()->BackgroundColor(), clGreen);
    EXPECT_EQ(w.TabSet()->Font()->Style(), TFontStyles(fsBold));
}

// The control painted without a window: the grid above, the tabs along the bottom with the
// active one in its colour, the blue-grey frame and, outside it, the edge in the parent's
// colour.
TEST(Workbook, PaintsTheGridAndTheTabs) {
    TForm form(nullptr);
    form.SetColor(clRed);
    TDarAvodWorkbook w(&form);
    w.SetParent(&form);
    w.TabLook()->SetSelectColor(clYellow);
    w.TabLook()->SetUnSelectColor(clAqua);
    w.SetActiveSheet(1);
    TBitmap bmp(w.Width(), w.Height(), pf24bit);
    w.PaintTo(bmp.Canvas(), 0, 0);
    const auto at = [&](int x, int y) { return ColorToRGB(bmp.Canvas()->Pixels(x, y)); };
    const TRect tabs = w.TabSet()->BoundsRect();
    // Children sit in the client area, inside the window's border.
    const TPoint origin = Point(w.NonClientInsets().Left, w.NonClientInsets().Top);
    const auto inside = [&](int tab) {
        const TRect r = w.TabSet()->ItemRect(tab);
        return at(origin.X + tabs.Left + r.Left + 6, origin.Y + tabs.Top + r.Bottom - 3);
    };
    EXPECT_EQ(inside(1), ColorToRGB(clYellow));
    EXPECT_EQ(inside(0), ColorToRGB(clAqua));
    EXPECT_GT(tabs.Top, w.ClientHeight() / 2);
    EXPECT_EQ(w.Grid()->BoundsRect().Bottom, tabs.Top);
    const int W = w.Width(), H = w.Height();
    for (const TPoint& p : {Point(1, 40), Point(W - 2, 40), Point(100, 1), Point(100, H - 2)})
        EXPECT_EQ(at(p.X, p.Y), ColorToRGB(TColor(0xB99D7F))) << p.X << "," << p.Y;
    for (const TPoint& p : {Point(0, 40), Point(W - 1, 40), Point(100, 0), Point(100, H - 1)})
        EXPECT_EQ(at(p.X, p.Y), ColorToRGB(clRed)) << p.X << "," << p.Y;
    EXPECT_FALSE(w.HandleAllocated());
}

// On a shown form the control, its tabs and the grid get their windows, the grid above the
// tabs inside the border.
TEST(Workbook, OnAShownForm) {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 400, 300);
    auto* w = new TDarAvodWorkbook(form);
    w->SetParent(form);
    w->SetAlign(alClient);
    form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(w->HandleAllocated());
    EXPECT_TRUE(w->TabSet()->HandleAllocated());
    EXPECT_TRUE(w->Grid()->HandleAllocated());
    EXPECT_TRUE(w->Grid()->Showing());
    EXPECT_FALSE(w->GridFromForm());

    ZIzeDavudaVeda* grid = w->Grid();
    grid->SetCellEx(1, 1, "하나");
    ClickTab(*w, 1);
    Application->ProcessMessages();
    EXPECT_EQ(w->ActiveSheet(), 1);
    EXPECT_EQ(w->Grid(), grid);
    EXPECT_TRUE(grid->Showing());
    EXPECT_EQ(grid->GetCellEx(1, 1), "");
    EXPECT_EQ(grid->BoundsRect(), Rect(1, 1, w->ClientWidth() - 1, w->TabSet()->Top()));
    EXPECT_EQ(w->TabSet()->BoundsRect().Bottom, w->ClientHeight() - 1);
    ClickTab(*w, 0);
    EXPECT_EQ(grid->GetCellEx(1, 1), "하나");
    delete form;
    Application->ProcessMessages();
}
