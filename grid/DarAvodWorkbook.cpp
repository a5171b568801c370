#include "grid/DarAvodWorkbook.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A sheet's content is the grid's binary stream, the whole grid with its fixed cells.
void WriteGrid(ZIzeDavudaVeda& Grid, TStream* S) { Grid.SaveToBinStream(S); }
void ReadGrid(ZIzeDavudaVeda& Grid, TStream* S) { Grid.LoadFromBinStream(S); }

}  // namespace

// ---- Sheets ---------------------------------------------------------------------------------

TGridSheet::TGridSheet(TCollection* Collection)
    : TCollectionItem(Collection),
      gridData_(std::make_unique<TMemoryStream>()),
      colWidths_(std::make_unique<TIntList>(0, 0)),
      rowHeights_(std::make_unique<TIntList>(0, 0)),
      hiddenCols_(std::make_unique<TIntList>(0, 0)),
      hiddenRows_(std::make_unique<TIntList>(0, 0)) {
    Changed();
}

TGridSheet::~TGridSheet() { Changed(); }

void TGridSheet::Changed() { TCollectionItem::Changed(false); }

void TGridSheet::SetName(const AnsiString& Value) {
    name_ = Value;
    Changed();
}

void TGridSheet::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TGridSheet*>(Source);
    if (!src) return TCollectionItem::Assign(Source);
    if (src == this) return;
    auto data = std::make_unique<TMemoryStream>();
    data->CopyFrom(src->gridData_.get(), 0);
    gridData_ = std::move(data);
    auto copy = [](TIntList& to, const TIntList& from) {
        to.Clear();
        for (int i = 0; i < from.Count(); ++i) to.Add(from.Items(i));
    };
    copy(*colWidths_, *src->colWidths_);
    copy(*rowHeights_, *src->rowHeights_);
    copy(*hiddenCols_, *src->hiddenCols_);
    copy(*hiddenRows_, *src->hiddenRows_);
    Tag = src->Tag;
    CurCol = src->CurCol;
    CurRow = src->CurRow;
    LeftCol = src->LeftCol;
    TopRow = src->TopRow;
    SortColumn = src->SortColumn;
    SetName(src->name_);
}

TGridSheetCollection::TGridSheetCollection(TDarAvodWorkbook* Workbook)
    : TCollection([](TCollection* c) { return new TGridSheet(c); }), workbook_(Workbook) {}

void TGridSheetCollection::Delete(int Index) {
    const bool active = GetItem(Index) == workbook_->active_;
    TCollection::Delete(Index);
    if (active) workbook_->SetActiveSheet(0);
}

void TGridSheetCollection::Clear() {
    while (Count() > 0) workbook_->RemoveSheet(0);
}

void TGridSheetCollection::Update(TCollectionItem* Item) {
    TCollection::Update(Item);
    if (OnChange) OnChange(this);
}

// The grid's content belonged to a sheet that goes: no sheet's content is in it any more.
void TGridSheetCollection::Notify(TCollectionItem* Item, int Action) {
    if (Action == cnExtracting && Item == workbook_->active_) workbook_->active_ = nullptr;
}

// ---- Tab look -------------------------------------------------------------------------------

TTabLook::TTabLook() : font_(std::make_unique<TFont>()) {
    font_->OnChange = [this](TObject*) { Changed(); };
}

TTabLook::~TTabLook() { font_->OnChange = nullptr; }

void TTabLook::Changed() {
    if (OnChange) OnChange(this);
}

void TTabLook::SetFont(TFont* Value) { font_->Assign(Value); }

void TTabLook::SetSelectColor(TColor Value) {
    selectColor_ = Value;
    Changed();
}

void TTabLook::SetUnSelectColor(TColor Value) {
    unSelectColor_ = Value;
    Changed();
}

void TTabLook::SetDitherBackground(bool Value) {
    ditherBackground_ = Value;
    Changed();
}

void TTabLook::SetBackgroundColor(TColor Value) {
    backgroundColor_ = Value;
    Changed();
}

// ---- Control --------------------------------------------------------------------------------

TDarAvodWorkbook::TDarAvodWorkbook(TComponent* AOwner)
    : TCustomControl(AOwner),
      sheets_(std::make_unique<TGridSheetCollection>(this)),
      tabLook_(std::make_unique<TTabLook>()) {
    controlStyle_ << csAcceptsControls;
    SetBorderWidth(1);
    SetWindowBorder(wbSingle);
    SetNonClientPaint(true);
    SetTabStop(true);
    SetBounds(0, 0, 320, 150);
    for (int i = 1; i <= 3; ++i) sheets_->Add()->SetName(Format("Sheet %d", i));
    active_ = sheets_->GetItem(0);
}

TDarAvodWorkbook::~TDarAvodWorkbook() {
    sheets_->OnChange = nullptr;
    tabLook_->OnChange = nullptr;
    sheets_.reset();
    active_ = nullptr;
    tabLook_.reset();
    if (grid_ && !gridFromForm_) delete grid_;
    delete tabSet_;
}

void TDarAvodWorkbook::SetUp() {
    if (setUp_) return;
    setUp_ = true;
    DisableAlign();
    auto align = ScopeExit([this] { EnableAlign(); });
    // A grid the form put on the control is the one to show; else the control makes its own.
    grid_ = ControlCount() > 0 ? dynamic_cast<ZIzeDavudaVeda*>(Controls(0)) : nullptr;
    gridFromForm_ = grid_ != nullptr;
    if (!grid_) {
        grid_ = new ZIzeDavudaVeda(this);
        grid_->SetParent(this);
        grid_->SetVisible(true);
        grid_->SetBorderStyle(bsNone);
        // Named after the controls already beside the workbook, so that two differ.
        grid_->SetName("WorkBookGrid" + IntToStr(Parent() ? Parent()->ControlCount() : 0));
    } else {
        grid_->FreeNotification(this);
    }
    defaultRowCount_ = grid_->RowCount();
    defaultColCount_ = grid_->ColCount();
    defaultRowHeight_ = grid_->DefaultRowHeight();
    defaultColWidth_ = grid_->DefaultColWidth();

    tabSet_ = new TTabSet(this);
    tabSet_->SetParent(this);
    tabSet_->SetAlign(alBottom);
    grid_->SetAlign(alClient);
    grid_->SetOptions(grid_->Options() + TGridOptions{goEditing});

    sheets_->OnChange = [this](TObject*) { SheetChange(); };
    tabSet_->OnChange = [this](TObject*, int NewTab, bool& Allow) { TabChange(NewTab, Allow); };
    tabLook_->OnChange = [this](TObject*) { TabLookChange(); };
    SheetChange();
    TabLookChange();
}

void TDarAvodWorkbook::CreateWnd() {
    TCustomControl::CreateWnd();
    SetUp();
}

void TDarAvodWorkbook::PaintTo(TCanvas* Canvas, int X, int Y) {
    SetUp();
    TCustomControl::PaintTo(Canvas, X, Y);
}

void TDarAvodWorkbook::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == grid_) grid_ = nullptr;
    if (AComponent == tabSet_) tabSet_ = nullptr;
}

ZIzeDavudaVeda* TDarAvodWorkbook::Grid() {
    SetUp();
    return active_ ? grid_ : nullptr;
}

TTabSet* TDarAvodWorkbook::TabSet() {
    SetUp();
    return tabSet_;
}

int TDarAvodWorkbook::ActiveSheet() const { return active_ ? active_->Index() : -1; }

void TDarAvodWorkbook::SetSheets(TGridSheetCollection* Value) {
    if (!Value || Value == sheets_.get()) return;
    sheets_->Assign(Value);
    SetActiveSheet(0);
}

// Tabs in step with the sheets. Runs while a sheet is still being built or taken apart, when
// it is not a whole sheet yet or any more.
void TDarAvodWorkbook::SheetChange() {
    if (!tabSet_) return;
    const int count = sheets_->Count();
    TStrings* tabs = tabSet_->Tabs();
    tabs->BeginUpdate();
    auto done = ScopeExit([tabs] { tabs->EndUpdate(); });
    while (tabs->Count() > count) tabs->Delete(tabs->Count() - 1);
    while (tabs->Count() < count) tabs->Add("");
    for (int i = 0; i < count; ++i) {
        auto* sheet = dynamic_cast<TGridSheet*>(sheets_->Items(i));
        tabs->Put(i, sheet ? sheet->Name() : AnsiString());
    }
    tabSet_->SetTabIndex(ActiveSheet());
}

namespace {

// The grid's hidden columns and rows go for the life of the object, so that the grid shows
// every stored column and row; they are hidden again however the scope ends.
class TAllShown {
public:
    explicit TAllShown(ZIzeDavudaVeda& Grid) : grid_(Grid) {
        for (int c = 0; c < std::min(grid_.TotalColCount(), ZIzeDavudaVeda::MaxHiddenColumns); ++c)
            if (grid_.IsHiddenColumn(c)) cols_.push_back(c);
        for (int r = 0; r < grid_.TotalRowCount() && int(rows_.size()) < grid_.NumHiddenRows(); ++r)
            if (grid_.IsHiddenRow(r)) rows_.push_back(r);
        if (cols_.empty() && rows_.empty()) return;
        grid_.BeginUpdate();
        locked_ = true;
        grid_.UnHideRowsAll();
        grid_.UnHideColumnsAll();
    }
    ~TAllShown() {
        if (!locked_) return;
        try {
            Hide(grid_, cols_, rows_);
        } catch (...) {
        }
        grid_.EndUpdate();
    }
    TAllShown(const TAllShown&) = delete;
    TAllShown& operator=(const TAllShown&) = delete;

    const std::vector<int>& Cols() const { return cols_; }
    const std::vector<int>& Rows() const { return rows_; }

    // Hides stored columns and real rows of a grid that shows all of them.
    static void Hide(ZIzeDavudaVeda& Grid, const std::vector<int>& Cols, const std::vector<int>& Rows) {
        if (!Rows.empty()) {
            TIntList list(0, 0);
            for (int r : Rows)
                if (r >= 0 && r < Grid.RowCount()) list.Add(r);
            Grid.HideRowList(&list);
        }
        for (int c : Cols)
            if (c >= 0 && c < Grid.TotalColCount()) Grid.HideColumn(c);
    }

private:
    ZIzeDavudaVeda& grid_;
    std::vector<int> cols_, rows_;
    bool locked_ = false;
};

std::vector<int> Items(const TIntList& List) {
    std::vector<int> v;
    for (int i = 0; i < List.Count(); ++i) v.push_back(List.Items(i));
    return v;
}

void SetItems(TIntList& List, const std::vector<int>& Values) {
    List.Clear();
    for (int v : Values) List.Add(v);
}

}  // namespace

void TDarAvodWorkbook::StoreActiveSheet() {
    if (!grid_ || !active_) return;
    TGridSheet& sheet = *active_;
    ZIzeDavudaVeda& g = *grid_;
    // The view as the user sees it, hidden columns and rows hidden.
    const int curRow = g.Row(), curCol = g.Col(), topRow = g.TopRow(), leftCol = g.LeftCol();
    // Written aside first: a failing write leaves the sheet's last content.
    auto data = std::make_unique<TMemoryStream>();
    std::vector<int> widths, heights, hiddenCols, hiddenRows;
    {
        // Every stored column and row goes into the stream, a hidden one as much as the
        // others: the sheet keeps its hidden ones and hides them again when it comes back.
        TAllShown all(g);
        hiddenCols = all.Cols();
        hiddenRows = all.Rows();
        const bool saveFixed = g.SaveFixedCells;
        auto restore = ScopeExit([&] { g.SaveFixedCells = saveFixed; });
        g.SaveFixedCells = true;
        WriteGrid(g, data.get());
        for (int r = 0; r < g.RowCount(); ++r) heights.push_back(g.RowHeights(r));
        for (int c = 0; c < g.ColCount(); ++c) widths.push_back(g.ColWidths(c));
    }
    // Hiding again moves nothing the user sees, but a current cell past the shown ones
    // may have been taken in.
    if (g.Row() != curRow && curRow < g.RowCount()) g.SetRow(curRow);
    if (g.Col() != curCol && curCol < g.ColCount()) g.SetCol(curCol);
    if (g.TopRow() != topRow) g.SetTopRow(topRow);
    if (g.LeftCol() != leftCol) g.SetLeftCol(leftCol);
    sheet.gridData_ = std::move(data);
    sheet.CurRow = curRow;
    sheet.CurCol = curCol;
    sheet.TopRow = topRow;
    sheet.LeftCol = leftCol;
    sheet.SortColumn = g.SortSettings()->Column();
    SetItems(*sheet.rowHeights_, heights);
    SetItems(*sheet.colWidths_, widths);
    SetItems(*sheet.hiddenCols_, hiddenCols);
    SetItems(*sheet.hiddenRows_, hiddenRows);
}

void TDarAvodWorkbook::LoadSheet(TGridSheet& Sheet) {
    ZIzeDavudaVeda& g = *grid_;
    // The sheet left hides its own columns and rows: this one's come with it.
    g.UnHideRowsAll();
    g.UnHideColumnsAll();
    Sheet.gridData_->SetPosition(0);
    ReadGrid(g, Sheet.gridData_.get());
    // The fields may have been set by hand: only cells and views the grid has.
    const int cols = std::min(Sheet.colWidths_->Count(), g.ColCount());
    for (int c = 0; c < cols; ++c)
        if (Sheet.colWidths_->Items(c) >= 0) g.SetColWidths(c, Sheet.colWidths_->Items(c));
    const int rows = std::min(Sheet.rowHeights_->Count(), g.RowCount());
    for (int r = 0; r < rows; ++r)
        if (Sheet.rowHeights_->Items(r) >= 0) g.SetRowHeights(r, Sheet.rowHeights_->Items(r));
    TAllShown::Hide(g, Items(*Sheet.hiddenCols_), Items(*Sheet.hiddenRows_));
    if (Sheet.CurRow >= g.FixedRows() && Sheet.CurRow < g.RowCount()) g.SetRow(Sheet.CurRow);
    if (Sheet.CurCol >= g.FixedCols() && Sheet.CurCol < g.ColCount()) g.SetCol(Sheet.CurCol);
    g.SetTopRow(std::clamp(Sheet.TopRow, g.FixedRows(), std::max(g.FixedRows(), g.RowCount() - 1)));
    g.SetLeftCol(std::clamp(Sheet.LeftCol, g.FixedCols(), std::max(g.FixedCols(), g.ColCount() - 1)));
    g.SortSettings()->SetColumn(Sheet.SortColumn);
}

void TDarAvodWorkbook::EmptySheet() {
    ZIzeDavudaVeda& g = *grid_;
    // A new sheet hides nothing.
    g.UnHideRowsAll();
    g.UnHideColumnsAll();
    g.Clear();
    g.SetRow(g.FixedRows());
    g.SetCol(g.FixedCols());
    g.SetTopRow(g.FixedRows());
    g.SetLeftCol(g.FixedCols());
    g.SetColCount(defaultColCount_);
    g.SetRowCount(defaultRowCount_);
    g.SetDefaultRowHeight(defaultRowHeight_);
    g.SetDefaultColWidth(defaultColWidth_);
}

void TDarAvodWorkbook::SetActiveSheet(int Index) {
    SetUp();
    if (!grid_ || Index < 0 || Index >= sheets_->Count() || Index == ActiveSheet()) return;
    grid_->HideInplaceEdit();
    TGridSheet* leaving = active_;
    TGridSheet* entering = sheets_->GetItem(Index);
    StoreActiveSheet();
    if (entering->gridData_->Size() > 0) {
        try {
            LoadSheet(*entering);
        } catch (...) {
            // Back to the sheet just stored, so that the grid shows what ActiveSheet says.
            if (leaving && grid_) {
                try {
                    LoadSheet(*leaving);
                } catch (...) {
                }
            }
            throw;
        }
    } else {
        EmptySheet();
    }
    active_ = entering;
    if (tabSet_) tabSet_->SetTabIndex(Index);
}

void TDarAvodWorkbook::AddSheet(const AnsiString& Name) {
    sheets_->Add()->SetName(Name);
    SetActiveSheet(sheets_->Count() - 1);
}

void TDarAvodWorkbook::InsertSheet(int Index, const AnsiString& Name) {
    if (Index < 0 || Index >= sheets_->Count()) return;
    SetUp();
    if (grid_) grid_->HideInplaceEdit();
    StoreActiveSheet();
    active_ = nullptr;
    sheets_->Insert(Index)->SetName(Name);
    SetActiveSheet(Index);
}

void TDarAvodWorkbook::RemoveSheet(int Index) {
    if (Index < 0 || Index >= sheets_->Count()) return;
    SetActiveSheet(Index);
    sheets_->TCollection::Delete(Index);
    active_ = nullptr;
    SetActiveSheet(0);
}

void TDarAvodWorkbook::TabChange(int NewTab, bool& AllowChange) {
    if (OnSheetChange) OnSheetChange(this, NewTab, AllowChange);
    if (!AllowChange) return;
    SetActiveSheet(NewTab);
    // The tab moves only with the sheet.
    AllowChange = ActiveSheet() == NewTab;
}

void TDarAvodWorkbook::TabLookChange() {
    if (!tabSet_) return;
    tabSet_->SetSelectedColor(tabLook_->SelectColor());
    tabSet_->SetUnselectedColor(tabLook_->UnSelectColor());
    tabSet_->SetDitherBackground(tabLook_->DitherBackground());
    tabSet_->SetBackgroundColor(tabLook_->BackgroundColor());
    tabSet_->SetFont(tabLook_->Font());
}

void TDarAvodWorkbook::WndProc(TMessage& Message) {
    if (Message.Msg == WM_NCPAINT) {
        TCustomControl::WndProc(Message);
        NCPaintProc(reinterpret_cast<TCanvas*>(Message.WParam));
        Message.Result = 0;
        return;
    }
    TCustomControl::WndProc(Message);
}

// A blue-grey frame just inside the window's edge, and the edge itself in the parent's
// colour, so the control sits flat on its form.
void TDarAvodWorkbook::NCPaintProc(TCanvas* Canvas) {
    if (!Canvas || BorderWidth() == 0) return;
    PaintFlatFrame(Canvas, Width(), Height(), TColor(0xB99D7F), Parent());
}

AnsiString TDarAvodWorkbook::GetVersion() const {
    const int v = GetVersionNr();
    return Format("%d.%d.%d.%d", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
