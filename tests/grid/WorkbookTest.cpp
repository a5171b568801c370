// The workbook control: sheet tabs kept in step with the sheets, switching by tab (which a
// handler may refuse) keeping each sheet's cells, current cell and sizes, and the sheet
// operations' index rules.
#include "GridTestUtil.h"
#include "grid/DarAvodWorkbook.h"

namespace {

std::vector<AnsiString> Tabs(const TDarAvodWorkbook& w) {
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

// Only the active sheet's grid shows, and it is the control's grid.
void ExpectShown(const TDarAvodWorkbook& w) {
    for (int i = 0; i < w.GetSheets()->Count(); ++i)
        EXPECT_EQ(w.GetSheets()->GetItem(i)->Grid()->Visible(), i == w.ActiveSheet()) << i;
    if (w.ActiveSheet() >= 0) EXPECT_EQ(w.Grid(), w.GetSheets()->GetItem(w.ActiveSheet())->Grid());
    else EXPECT_EQ(w.Grid(), nullptr);
    EXPECT_EQ(w.TabSet()->TabIndex(), w.ActiveSheet());
}

}  // namespace

TEST(Workbook, ANewControlHasThreeSheetsAndTheirTabs) {
    TDarAvodWorkbook w(nullptr);
    EXPECT_EQ(Tabs(w), (std::vector<AnsiString>{"Sheet 1", "Sheet 2", "Sheet 3"}));
    EXPECT_EQ(w.ActiveSheet(), 0);
    ExpectShown(w);
    EXPECT_EQ(w.Width(), 320);
    EXPECT_EQ(w.Height(), 150);
    EXPECT_EQ(w.TabSet()->Align(), alBottom);
    EXPECT_EQ(w.Grid()->Parent(), &w);
    EXPECT_TRUE(w.Grid()->Options().Contains(goEditing));
    EXPECT_EQ(w.GetVersion(), "2.8.8.2");
    w.SetVersion("1.0.0.0");
    EXPECT_EQ(w.GetVersion(), "2.8.8.2");
}

// Leaving a sheet and coming back finds its cells, current cell, scroll position and sizes;
// a sheet never shown starts as an empty grid of the usual size.
TEST(Workbook, SwitchingByTabKeepsEachSheet) {
    TDarAvodWorkbook w(nullptr);
    ZIzeDavudaVeda* first = w.Grid();
    const int rows = first->RowCount(), cols = first->ColCount();
    first->SetRowCount(40);
    first->SetCellEx(1, 1, "첫째");
    first->SetColWidths(2, 111);
    first->SetRowHeights(3, 33);
    first->SetRow(7);
    first->SetCol(2);
    std::vector<int> asked;
    w.OnSheetChange = [&](TObject* sender, int tab, bool&) {
        EXPECT_EQ(sender, &w);
        asked.push_back(tab);
    };

    ClickTab(w, 1);
    EXPECT_EQ(w.ActiveSheet(), 1);
    ExpectShown(w);
    EXPECT_EQ(w.Grid()->GetCellEx(1, 1), "");
    EXPECT_EQ(w.Grid()->RowCount(), rows);
    EXPECT_EQ(w.Grid()->ColCount(), cols);
    w.Grid()->SetCellEx(1, 1, "둘째");

    ClickTab(w, 0);
    ExpectShown(w);
    EXPECT_EQ(w.Grid(), first);
    EXPECT_EQ(first->GetCellEx(1, 1), "첫째");
    EXPECT_EQ(first->ColWidths(2), 111);
    EXPECT_EQ(first->RowHeights(3), 33);
    EXPECT_EQ(first->Row(), 7);
    EXPECT_EQ(first->Col(), 2);
    EXPECT_EQ(w.GetSheets()->GetItem(1)->Grid()->GetCellEx(1, 1), "둘째");
    EXPECT_EQ(asked, (std::vector<int>{1, 0}));
}

TEST(Workbook, AHandlerMayRefuseTheChange) {
    TDarAvodWorkbook w(nullptr);
    w.OnSheetChange = [](TObject*, int, bool& allow) { allow = false; };
    ClickTab(w, 2);
    EXPECT_EQ(w.ActiveSheet(), 0);
    ExpectShown(w);
    // From code the sheet changes without asking.
    w.SetActiveSheet(2);
    EXPECT_EQ(w.ActiveSheet(), 2);
    ExpectShown(w);
}

// Each step on a new control, with the names and the active sheet afterwards.
TEST(Workbook, SheetOperations) {
    struct TCase {
        const char* Name;
        std::function<void(TDarAvodWorkbook&)> Step;
        std::vector<AnsiString> Names;
        int Active;
    };
    const TCase cases[] = {
        {"activate past the end", [](TDarAvodWorkbook& w) { w.SetActiveSheet(3); }, {"Sheet 1", "Sheet 2", "Sheet 3"}, 0},
        {"activate below 0", [](TDarAvodWorkbook& w) { w.SetActiveSheet(-1); }, {"Sheet 1", "Sheet 2", "Sheet 3"}, 0},
        {"add", [](TDarAvodWorkbook& w) { w.AddSheet("넷"); }, {"Sheet 1", "Sheet 2", "Sheet 3", "넷"}, 3},
        {"insert", [](TDarAvodWorkbook& w) { w.InsertSheet(1, "new"); }, {"Sheet 1", "new", "Sheet 2", "Sheet 3"}, 1},
        {"insert at the count", [](TDarAvodWorkbook& w) { w.InsertSheet(3, "new"); }, {"Sheet 1", "Sheet 2", "Sheet 3"}, 0},
        {"insert below 0", [](TDarAvodWorkbook& w) { w.InsertSheet(-1, "new"); }, {"Sheet 1", "Sheet 2", "Sheet 3"}, 0},
        {"remove the active last",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.RemoveSheet(2);
         },
         {"Sheet 1", "Sheet 2"}, 0},
        {"remove before the active",
         [](TDarAvodWorkbook& w) {
             w.SetActiveSheet(2);
             w.GetSheets()->Delete(0);
         },
         {"Sheet 2", "Sheet 3"}, 1},
        {"remove past the end", [](TDarAvodWorkbook& w) { w.RemoveSheet(3); }, {"Sheet 1", "Sheet 2", "Sheet 3"}, 0},
        {"remove all",
         [](TDarAvodWorkbook& w) {
             for (int i = 0; i < 3; ++i) w.RemoveSheet(0);
         },
         {}, -1},
        {"clear", [](TDarAvodWorkbook& w) { w.GetSheets()->Clear(); }, {}, -1},
        {"clear and add",
         [](TDarAvodWorkbook& w) {
             w.GetSheets()->Clear();
             w.AddSheet("only");
         },
         {"only"}, 0},
        {"rename", [](TDarAvodWorkbook& w) { w.GetSheets()->GetItem(1)->SetName("이름"); }, {"Sheet 1", "이름", "Sheet 3"}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TDarAvodWorkbook w(nullptr);
        c.Step(w);
        EXPECT_EQ(Names(w), c.Names);
        EXPECT_EQ(Tabs(w), c.Names);
        EXPECT_EQ(w.ActiveSheet(), c.Active);
        ExpectShown(w);
    }
}

// An inserted sheet is empty and the others keep their cells.
TEST(Workbook, InsertedSheetsStartEmpty) {
    TDarAvodWorkbook w(nullptr);
    w.Grid()->SetCellEx(1, 1, "a");
    w.InsertSheet(0, "front");
    EXPECT_EQ(w.Grid()->GetCellEx(1, 1), "");
    EXPECT_EQ(w.GetSheets()->GetItem(1)->Grid()->GetCellEx(1, 1), "a");
}

TEST(Workbook, TheTabLookReachesTheTabs) {
    TDarAvodWorkbook w(nullptr);
    TTabLook* look = w.TabLook();
    EXPECT_EQ(look->SelectColor(), clBtnFace);
    EXPECT_EQ(look->UnSelectColor(), clWhite);
    EXPECT_TRUE(look->DitherBackground());
    look->SetSelectColor(clYellow);
    look->SetUnSelectColor(clAqua);
    look->SetBackgroundColor(clGreen);
    look->SetDitherBackground(false);
    look->Font()->SetSize(14);
    EXPECT_EQ(w.TabSet()->SelectedColor(), clYellow);
    EXPECT_EQ(w.TabSet()->UnselectedColor(), clAqua);
    EXPECT_EQ(w.TabSet()->BackgroundColor(), clGreen);
    EXPECT_FALSE(w.TabSet()->DitherBackground());
    EXPECT_EQ(w.TabSet()->Font()->Size(), 14);
}

// The control painted without a window: the grid above, the tabs along the bottom with the
// active one in its colour.
TEST(Workbook, PaintsTheGridAndTheTabs) {
    TDarAvodWorkbook w(nullptr);
    w.TabLook()->SetSelectColor(clYellow);
    w.TabLook()->SetUnSelectColor(clAqua);
    w.SetActiveSheet(1);
    TBitmap bmp(w.Width(), w.Height(), pf24bit);
    w.PaintTo(bmp.Canvas(), 0, 0);
    const TRect tabs = w.TabSet()->BoundsRect();
    const auto inside = [&](int tab) {
        const TRect r = w.TabSet()->ItemRect(tab);
        return ColorToRGB(bmp.Canvas()->Pixels(tabs.Left + r.Left + 6, tabs.Top + r.Bottom - 3));
    };
    EXPECT_EQ(inside(1), ColorToRGB(clYellow));
    EXPECT_EQ(inside(0), ColorToRGB(clAqua));
    EXPECT_GT(tabs.Top, w.Height() / 2);
    // The border band around the grid and the tabs.
    for (const TPoint& p : {Point(0, 40), Point(w.Width() - 1, 40), Point(100, 0), Point(100, w.Height() - 1)})
        EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(p.X, p.Y)), ColorToRGB(TColor(0xB99D7F))) << p.X << "," << p.Y;
    EXPECT_EQ(w.Grid()->BoundsRect().Bottom, tabs.Top);
    EXPECT_FALSE(w.HandleAllocated());
}

// On a shown form the control, its tabs and the active sheet's grid get their windows; a
// sheet's grid gets one when it first shows, with the space above the tabs.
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
    EXPECT_FALSE(w->GetSheets()->GetItem(1)->Grid()->Showing());

    ClickTab(*w, 1);
    Application->ProcessMessages();
    ZIzeDavudaVeda* second = w->Grid();
    ASSERT_EQ(second, w->GetSheets()->GetItem(1)->Grid());
    EXPECT_TRUE(second->HandleAllocated());
    EXPECT_TRUE(second->Showing());
    EXPECT_FALSE(w->GetSheets()->GetItem(0)->Grid()->Showing());
    // Inside the control's border of one pixel.
    EXPECT_EQ(second->BoundsRect(), Rect(1, 1, w->ClientWidth() - 1, w->TabSet()->Top()));
    EXPECT_EQ(w->TabSet()->BoundsRect().Bottom, w->ClientHeight() - 1);
    delete form;
    Application->ProcessMessages();
}
