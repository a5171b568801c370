// The data grid: columns, the link to the dataset, rows that follow its records, editing
// through the base grid's inplace editor, and painting.
#include "platform/controls/DBGrids.h"
#include "platform/rtl/ScopeExit.h"

#include <algorithm>

// ---- The grid's data link -------------------------------------------------------------------
class TDBGridDataLink : public TDataLink {
public:
    explicit TDBGridDataLink(TCustomDBGrid* grid) : grid_(grid) {}
    AnsiString ClassName() const override { return "TDBGridDataLink"; }
    TCustomDBGrid* grid_;
    // Set once an edit through the grid's editor has put the dataset into Edit. UpdateData asks
    // the grid for its text only while this is set, and leaving edit mode clears it.
    bool Modified_ = false;
    void MarkModified() {
        Modified_ = true;
        Modified();
    }

protected:
    void ActiveChanged() override { grid_->LinkActive(); }
    void DataSetChanged() override { grid_->LinkDataSetChanged(); }
    void DataSetScrolled(int) override { grid_->LinkScrolled(); }
    void EditingChanged() override {
        if (!Editing()) Modified_ = false;
        grid_->LinkEditingChanged();
    }
    void LayoutChanged() override { grid_->LinkLayoutChanged(); }
    void RecordChanged(TField* field) override { grid_->LinkRecordChanged(field); }
    void UpdateData() override {
        if (Modified_) grid_->LinkUpdateData();
        // Cleared only after the grid has written its text: if the write throws, the flag stays
        // set and the next post tries again.
        Modified_ = false;
    }
};

namespace {
// While a row is painted the dataset's fields read that row's record.
class TDisplayRecord {
public:
    // Saves the display record in force and sets the row's own; the destructor puts the saved one
    // back, also when painting throws. A null dataset makes both ends do nothing.
    TDisplayRecord(TDataSet* ds, int recNo) : ds_(ds), saved_(ds ? ds->DisplayRecNo() : 0) {
        if (ds_) ds_->SetDisplayRecNo(recNo);
    }
    ~TDisplayRecord() {
        if (ds_) ds_->SetDisplayRecNo(saved_);
    }
    TDisplayRecord(const TDisplayRecord&) = delete;
    TDisplayRecord& operator=(const TDisplayRecord&) = delete;

private:
    TDataSet* ds_;
    int saved_;
};

bool IsNumericField(const TField* f) {
    if (!f) return false;
    switch (f->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
        return true;
    default:
        return false;
    }
}

// Text keeps 2 pixels from the left edge or 3 from the right. In a cell from 10 to 110 with text
// 30 wide, right alignment starts at 110 - 3 - 30 = 77 and centering at 10 + (100 - 30) / 2 = 45.
void DrawAligned(TCanvas* c, const TRect& r, const AnsiString& text, TAlignment a) {
    int x = r.Left + 2;
    if (a != taLeftJustify) {
        int w = c->TextWidth(text);
        x = a == taRightJustify ? r.Right - 3 - w : r.Left + (r.Width() - w) / 2;
    }
    c->TextRect(r, x, r.Top + 2, text);
}
}  // namespace

// ---- TColumnTitle -----------------------------------------------------------------------------
TColumnTitle::TColumnTitle(TColumn* Column) : column_(Column), font_(std::make_unique<TFont>()) {
    if (TCustomDBGrid* g = Column ? Column->Grid() : nullptr) color_ = g->TitleColor();
    // A change made directly on the font object counts as the title's own setting. Copies made
    // under syncing_ do not, or the first read of an inherited font would cut it off from the
    // grid.
    font_->OnChange = [this](TObject*) {
        if (syncing_) return;
        fontSet_ = true;
        if (column_) column_->Changed();
    };
}

// Until the title has its own font, every call copies the grid's title font again, so later
// changes to that font still reach the title.
TFont* TColumnTitle::Font() const {
    TCustomDBGrid* g = column_ ? column_->Grid() : nullptr;
    if (!fontSet_ && g) {
        syncing_ = true;
        font_->Assign(g->TitleFont());
        syncing_ = false;
    }
    return font_.get();
}

TColumnTitle::~TColumnTitle() = default;

AnsiString TColumnTitle::Caption() const {
    return captionSet_ ? caption_ : (column_ ? column_->FieldName() : AnsiString());
}

void TColumnTitle::SetCaption(const AnsiString& v) {
    caption_ = v;
    // A separate flag lets an empty caption be a real choice: the title is then blank instead of
    // falling back to the field name.
    captionSet_ = true;
    if (column_) column_->Changed();
}

void TColumnTitle::SetAlignment(TAlignment v) {
    alignment_ = v;
    if (column_) column_->Changed();
}

void TColumnTitle::SetColor(TColor v) {
    color_ = v;
    if (column_) column_->Changed();
}

void TColumnTitle::SetFont(TFont* v) {
    font_->Assign(v);
    fontSet_ = true;
    if (column_) column_->Changed();
}

void TColumnTitle::Assign(TPersistent* Source) {
    auto* t = dynamic_cast<TColumnTitle*>(Source);
    if (!t) {
        TPersistent::Assign(Source);
        return;
    }
    caption_ = t->caption_;
    captionSet_ = t->captionSet_;
    alignment_ = t->alignment_;
    color_ = t->color_;
    // The font is copied silently and fontSet_ is taken from the source afterwards, so a title
    // that inherited its font goes on inheriting here.
    syncing_ = true;
    font_->Assign(t->font_.get());
    syncing_ = false;
    fontSet_ = t->fontSet_;
    if (column_) column_->Changed();
}

// ---- TColumn ----------------------------------------------------------------------------------
TColumn::TColumn(TCollection* Collection)
    : TCollectionItem(Collection), font_(std::make_unique<TFont>()) {
    font_->OnChange = [this](TObject*) {
        if (syncing_) return;
        fontSet_ = true;
        Changed();
    };
    // The title's constructor calls back into Grid() for its color, which needs the collection
    // already stored by the base constructor.
    title_ = std::make_unique<TColumnTitle>(this);
}

TFont* TColumn::Font() const {
    TCustomDBGrid* g = Grid();
    if (!fontSet_ && g) {
        syncing_ = true;
        font_->Assign(g->Font());
        syncing_ = false;
    }
    return font_.get();
}

// An unset color is looked up in the grid at each call, not stored, so the column follows the
// grid's color. color_ itself serves only when there is no grid.
TColor TColumn::Color() const {
    if (colorSet_) return color_;
    TCustomDBGrid* g = Grid();
    return g ? g->Color() : color_;
}

TColumn::~TColumn() = default;

AnsiString TColumn::DisplayName() const {
    AnsiString c = title_->Caption();
    return c.empty() ? ClassName() : c;
}

// Null when the column is in no collection or in one that is not a TDBGridColumns; the getters
// here have a fallback for that.
TCustomDBGrid* TColumn::Grid() const {
    auto* cols = dynamic_cast<TDBGridColumns*>(Collection());
    return cols ? cols->Grid() : nullptr;
}

void TColumn::Changed() {
    if (Collection()) TCollectionItem::Changed(false);
}

void TColumn::SetFieldName(const AnsiString& v) {
    fieldName_ = v;
    Changed();
}

// The field is looked up by name at each call and never stored, so a column holds no pointer to a
// field of a dataset that has since closed. An inactive dataset, an empty name or an unknown one
// leaves the column without a field.
TField* TColumn::Field() const {
    TCustomDBGrid* g = Grid();
    TDataSource* src = g ? g->DataSource() : nullptr;
    TDataSet* ds = src ? src->DataSet() : nullptr;
    if (!ds || !ds->Active() || fieldName_.empty()) return nullptr;
    return ds->FindField(fieldName_);
}

int TColumn::Width() const {
    // A negative width_ means that none was set. The width then comes from the field, and changes
    // with it when another field is bound.
    if (width_ >= 0) return width_;
    TCustomDBGrid* g = Grid();
    return g ? g->DefaultColumnWidth(Field()) : 64;
}

void TColumn::SetWidth(int v) {
    // Clamping to 0 keeps a negative argument from being read as "not set" by Width().
    width_ = std::max(0, v);
    Changed();
}

void TColumn::SetColor(TColor v) {
    color_ = v;
    colorSet_ = true;
    Changed();
}

void TColumn::SetFont(TFont* v) {
    font_->Assign(v);
    fontSet_ = true;
    Changed();
}

// Without a setting of its own the column aligns by field type: numbers right, everything else
// left, including a column without a field.
TAlignment TColumn::Alignment() const {
    if (alignmentSet_) return alignment_;
    return IsNumericField(Field()) ? taRightJustify : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment v) {
    alignment_ = v;
    alignmentSet_ = true;
    Changed();
}

void TColumn::SetReadOnly(bool v) {
    readOnly_ = v;
    Changed();
}

void TColumn::SetVisible(bool v) {
    visible_ = v;
    Changed();
}

void TColumn::Assign(TPersistent* Source) {
    auto* c = dynamic_cast<TColumn*>(Source);
    if (!c) {
        TCollectionItem::Assign(Source);
        return;
    }
    fieldName_ = c->fieldName_;
    // The title's Assign already notifies the grid, at a moment when the rest of this column is
    // still old. The Changed() at the end reports the finished column.
    title_->Assign(c->title_.get());
    width_ = c->width_;
    color_ = c->color_;
    colorSet_ = c->colorSet_;
    syncing_ = true;
    font_->Assign(c->font_.get());
    syncing_ = false;
    fontSet_ = c->fontSet_;
    alignment_ = c->alignment_;
    alignmentSet_ = c->alignmentSet_;
    readOnly_ = c->readOnly_;
    visible_ = c->visible_;
    Changed();
}

// ---- TDBGridColumns ---------------------------------------------------------------------------
TDBGridColumns::TDBGridColumns(TCustomDBGrid* Grid)
    : TCollection([](TCollection* c) { return new TColumn(c); }), grid_(Grid) {}

// The cast relies on the factory given to the base constructor, which creates nothing but TColumn
// items.
TColumn* TDBGridColumns::Items(int Index) const {
    return static_cast<TColumn*>(TCollection::Items(Index));
}

TColumn* TDBGridColumns::Add() {
    // A column added by code makes the list the grid's own.
    if (!building_ && state_ == csDefault) {
        // The state changes before Clear: the notification from clearing reaches LayoutChanged,
        // which would rebuild the default columns if the state were still csDefault.
        state_ = csCustomized;
        if (Count() > 0) {
            building_ = true;
            Clear();
            building_ = false;
        }
    }
    // The column joins the list in its base's constructor, before it is a column: the grid
    // hears of it once it is whole.
    BeginUpdate();
    TCollectionItem* item = nullptr;
    try {
        item = TCollection::Add();
    } catch (...) {
        // The update count must be balanced on failure too, or the collection would stay silent
        // from then on.
        EndUpdate();
        throw;
    }
    EndUpdate();
    return static_cast<TColumn*>(item);
}

// Going to csCustomized keeps the present columns as a starting point. Going to csDefault rebuilds
// them from the dataset, but columns whose names already match the fields in order stay, with
// their settings.
void TDBGridColumns::SetState(TDBGridColumnsState s) {
    if (s == csDefault) {
        state_ = csDefault;
        RebuildColumns();
    } else {
        state_ = csCustomized;
    }
}

// Makes one column per dataset field, in field order, and only in the default state. With no open
// dataset the name list is empty, so existing columns are removed.
void TDBGridColumns::RebuildColumns() {
    if (state_ != csDefault) return;
    TDataSource* src = grid_->DataSource();
    TDataSet* ds = src ? src->DataSet() : nullptr;
    std::vector<AnsiString> names;
    if (ds && ds->Active())
        for (int i = 0; i < ds->FieldCount(); ++i) names.push_back(ds->Fields()->Fields(i)->FieldName());
    // The same fields keep their columns (and the pointers handed out to them).
    bool same = int(names.size()) == Count();
    for (int i = 0; same && i < Count(); ++i) same = Items(i)->FieldName() == names[std::size_t(i)];
    if (same) return;
    // building_ tells Add that these columns are the default ones; without it the first Add would
    // switch the state to csCustomized. The update bracket holds back notifications until the
    // whole list is there. The layout pass that may follow finds matching names and stops at the
    // comparison above.
    building_ = true;
    BeginUpdate();
    try {
        Clear();
        for (const AnsiString& n : names) Add()->SetFieldName(n);
    } catch (...) {
        EndUpdate();
        building_ = false;
        throw;
    }
    EndUpdate();
    building_ = false;
}

// A changed column, whatever the property, leads to a full new layout, since widths, visibility
// and order all affect the grid's column numbers.
void TDBGridColumns::Update(TCollectionItem*) {
    if (!grid_->ColumnsChanging()) grid_->LayoutChanged();
}

// ---- TCustomDBGrid ----------------------------------------------------------------------------
TCustomDBGrid::TCustomDBGrid(TComponent* AOwner)
    : TCustomGrid(AOwner), titleFont_(std::make_unique<TFont>()) {
    // The link and the columns must exist before ApplyOptions and LayoutChanged run below, because
    // the layout reads both.
    dataLink_ = std::make_unique<TDBGridDataLink>(this);
    columns_ = std::make_unique<TDBGridColumns>(this);
    titleFont_->Assign(Font());
    dbOptions_ = {dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                  dgTabs, dgConfirmDelete, dgCancelOnExit};
    SetDefaultRowHeight(18);
    ApplyOptions();
    LayoutChanged();
}

TCustomDBGrid::~TCustomDBGrid() {
    // The link goes first: no data event may reach a grid being torn down.
    dataLink_->SetDataSource(nullptr);
    dataLink_.reset();
}

TDataSource* TCustomDBGrid::DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }

// Moves the free notification from the old source to the new one, so that Notification can unbind
// the grid when the source is destroyed. LinkActive then lays the grid out for the new dataset, or
// for none.
void TCustomDBGrid::SetDataSource(TDataSource* v) {
    if (v == DataSource()) return;
    if (TDataSource* old = DataSource()) old->RemoveFreeNotification(this);
    dataLink_->SetDataSource(v);
    if (v) v->FreeNotification(this);
    LinkActive();
}

void TCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomGrid::Notification(AComponent, Operation);
    if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

void TCustomDBGrid::SetOptions(TDBGridOptions v) {
    dbOptions_ = v;
    ApplyOptions();
    LayoutChanged();
}

void TCustomDBGrid::SetReadOnly(bool v) {
    readOnly_ = v;
    ApplyOptions();
}

// Builds the base grid's options from scratch out of dbOptions_ and readOnly_, so an option set
// directly on the base is lost at the next call. Row selection rules out the permanently shown
// editor, and a read-only grid never gets goEditing.
void TCustomDBGrid::ApplyOptions() {
    TGridOptions o{goFixedVertLine, goFixedHorzLine};
    if (dbOptions_.Contains(dgColLines)) o << goVertLine;
    if (dbOptions_.Contains(dgRowLines)) o << goHorzLine;
    if (dbOptions_.Contains(dgColumnResize)) o << goColSizing;
    if (dbOptions_.Contains(dgEditing) && !readOnly_) o << goEditing;
    if (dbOptions_.Contains(dgAlwaysShowEditor) && !dbOptions_.Contains(dgRowSelect)) o << goAlwaysShowEditor;
    if (dbOptions_.Contains(dgTabs)) o << goTabs;
    if (dbOptions_.Contains(dgRowSelect)) o << goRowSelect;
    if (dbOptions_.Contains(dgAlwaysShowSelection)) o << goDrawFocusSelected;
    TCustomGrid::SetOptions(o);
}

void TCustomDBGrid::SetTitleFont(TFont* v) {
    titleFont_->Assign(v);
    Invalidate();
}

int TCustomDBGrid::DefaultColumnWidth(TField* f) const {
    if (!f) return 64;
    TCanvas* c = Canvas();
    c->SetFont(Font());
    // The larger of field size and name length, held between 1 and 64 characters. A field of size
    // 10 named with 4 characters, with "0" 7 pixels wide, gives 10 * 7 + 4 = 74 pixels.
    int chars = std::clamp(std::max(f->Size(), int(f->FieldName().size())), 1, 64);
    return chars * c->TextWidth("0") + 4;
}

// ---- Columns and layout ----
int TCustomDBGrid::ColumnToGridCol(int Index) const {
    // Column indexes count hidden columns, grid columns do not. With one indicator column and the
    // middle one of three columns hidden, index 2 becomes grid column 2, and index 1 gives -1.
    if (Index < 0 || Index >= columns_->Count() || !columns_->Items(Index)->Visible()) return -1;
    int col = IndicatorOffset();
    for (int i = 0; i < Index; ++i)
        if (columns_->Items(i)->Visible()) ++col;
    return col;
}

// The reverse of ColumnToGridCol. The indicator column gives -1, and so does the blank column that
// stands in when no column is visible.
int TCustomDBGrid::GridColToColumn(int ACol) const {
    int col = IndicatorOffset();
    for (int i = 0; i < columns_->Count(); ++i) {
        if (!columns_->Items(i)->Visible()) continue;
        if (col == ACol) return i;
        ++col;
    }
    return -1;
}

TColumn* TCustomDBGrid::ColumnOfGridCol(int ACol) const {
    int i = GridColToColumn(ACol);
    return i < 0 ? nullptr : columns_->Items(i);
}

TField* TCustomDBGrid::FieldOfGridCol(int ACol) const {
    TColumn* c = ColumnOfGridCol(ACol);
    return c ? c->Field() : nullptr;
}

int TCustomDBGrid::FieldCount() const {
    int n = 0;
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->Visible()) ++n;
    return n;
}

// Index counts visible columns only, unlike SelectedIndex, which counts hidden ones as well.
TField* TCustomDBGrid::Fields(int Index) const {
    return FieldOfGridCol(Index + IndicatorOffset());
}

int TCustomDBGrid::SelectedIndex() const { return GridColToColumn(Col()); }

void TCustomDBGrid::SetSelectedIndex(int v) {
    int col = ColumnToGridCol(v);
    // A hidden or unknown column gives -1 and leaves the selection where it is.
    if (col >= 0 && col != Col()) SetCol(col);
}

TField* TCustomDBGrid::SelectedField() const { return FieldOfGridCol(Col()); }

void TCustomDBGrid::SetSelectedField(TField* v) {
    if (!v) return;
    for (int i = 0; i < columns_->Count(); ++i)
        if (columns_->Items(i)->Field() == v) {
            SetSelectedIndex(i);
            return;
        }
}

// Brings the base grid in line with columns and dataset: default columns first, then rows, then
// counts and widths, and last the current row. The lock makes calls that come back in from those
// steps return at once, and also tells ColWidthsChanged that these widths are not the user's.
void TCustomDBGrid::LayoutChanged() {
    if (layoutLock_ > 0) return;
    {
        TFlagScope<int> lock(layoutLock_, layoutLock_ + 1);
        if (columns_->State() == csDefault) columns_->RebuildColumns();
        ReadRows();
        const int visibleCols = FieldCount();
        // At least one data column remains even when none is visible, because the grid needs a
        // cell beside the fixed ones. It is drawn blank and gets the default width below.
        const int cols = IndicatorOffset() + std::max(1, visibleCols);
        // Fixed counts change only when they must: changing one resets the current cell.
        if (ColCount() <= IndicatorOffset()) SetColCount(IndicatorOffset() + 1);
        // The column count was raised beforehand where needed, so the fixed columns always leave
        // room for a normal one.
        if (FixedCols() != IndicatorOffset()) SetFixedCols(IndicatorOffset());
        SetColCount(cols);
        if (IndicatorOffset()) SetColWidths(0, indicatorWidth_);
        for (int i = 0, col = IndicatorOffset(); i < columns_->Count(); ++i) {
            TColumn* c = columns_->Items(i);
            if (!c->Visible()) continue;
            SetColWidths(col++, c->Width());
        }
        if (visibleCols == 0) SetColWidths(IndicatorOffset(), DefaultColWidth());
    }
    // Runs after the lock is released, when counts and widths are final, so the target row is
    // known to exist or is turned down.
    SyncRowToRecord();
    Invalidate();
}

// Refills rows_, which maps data rows to record numbers. A record being inserted has no number yet
// and stands as 0 in the last place: records 1, 2 and 5 plus an insert give {1, 2, 5, 0}.
void TCustomDBGrid::ReadRows() {
    TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    rows_ = ds ? ds->VisibleRecNos() : std::vector<int>();
    if (ds && ds->State() == dsInsert) rows_.push_back(0);
    // An empty dataset still gets one blank data row: with one title row, 1 + max(1, 0) = 2 rows.
    const int rowCount = TitleOffset() + std::max<int>(1, int(rows_.size()));
    TFlagScope<int> lock(layoutLock_, layoutLock_ + 1);
    if (RowCount() <= TitleOffset()) SetRowCount(TitleOffset() + 1);
    if (FixedRows() != TitleOffset()) SetFixedRows(TitleOffset());
    SetRowCount(rowCount);
}

int TCustomDBGrid::CurrentDataRow() const {
    TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    if (!ds || rows_.empty()) return -1;
    // The insert row is answered before the search, since its trailing 0 breaks the ascending
    // order that lower_bound needs.
    if (ds->State() == dsInsert) return int(rows_.size()) - 1;
    const int rec = ds->RecNo();
    auto it = std::lower_bound(rows_.begin(), rows_.end(), rec);
    // A record that is not among the rows gives -1; LinkScrolled takes that as a sign to read the
    // rows again.
    if (it == rows_.end() || *it != rec) return -1;
    return int(it - rows_.begin());
}

// Moves the grid's current row to the dataset's current record, the opposite direction to
// SelectCell. moving_ is shared by both, so that neither sets off the other in a loop.
void TCustomDBGrid::SyncRowToRecord() {
    if (moving_) return;
    int r = CurrentDataRow();
    if (r < 0) return;
    const int gr = DataRowToGridRow(r);
    if (gr == Row() || gr >= RowCount()) return;
    TFlagScope<bool> moving(moving_, true);
    // The column is kept, but never left of the first one that is not fixed.
    MoveColRow(std::max(Col(), FixedCols()), gr, true, true);
}

void TCustomDBGrid::ColWidthsChanged() {
    TCustomGrid::ColWidthsChanged();
    if (layoutLock_ > 0) return;
    // A column sized by the user keeps its width.
    ++layoutLock_;
    // Only a width that differs is stored: SetWidth makes a width permanent, and columns the user
    // did not touch should go on following their fields. The lock keeps SetWidth from starting a
    // new layout inside this loop.
    for (int col = IndicatorOffset(); col < ColCount(); ++col)
        if (TColumn* c = ColumnOfGridCol(col); c && c->Width() != ColWidths(col)) c->SetWidth(ColWidths(col));
    --layoutLock_;
}

void TCustomDBGrid::ColumnMoved(int FromIndex, int ToIndex) {
    TCustomGrid::ColumnMoved(FromIndex, ToIndex);
}

// ---- Data link events ----
void TCustomDBGrid::LinkActive() {
    editModified_ = false;
    // The editor closes before the layout takes away the rows and columns it was placed on.
    if (EditorMode() && !dataLink_->Active()) HideEditor();
    LayoutChanged();
}

void TCustomDBGrid::LinkLayoutChanged() { LayoutChanged(); }

void TCustomDBGrid::LinkDataSetChanged() {
    ReadRows();
    SyncRowToRecord();
    // While moving_ is set, the dataset may already be on the new record with the grid still on
    // the old row, so the editor is left alone.
    if (InplaceEditor() && EditorMode() && !moving_) {
        // A post, a cancel or a refresh: the editor shows the field again.
        InplaceEditor()->UpdateContents();
        UpdateText();  // takes the reloaded text as the editor's start
    }
    Invalidate();
}

void TCustomDBGrid::LinkScrolled() {
    // A filter switched on or changed shows itself only as a scroll: read the rows again.
    TDataSet* ds = dataLink_->DataSet();
    // A plain scroll keeps the rows as they are. They are read again only under a filter, or when
    // the current record is not in the list.
    if (ds && (ds->Filtered() || CurrentDataRow() < 0)) ReadRows();
    SyncRowToRecord();
    if (InplaceEditor() && EditorMode() && !moving_) InplaceEditor()->UpdateContents();
    Invalidate();
}

void TCustomDBGrid::LinkRecordChanged(TField* Field) {
    // The editor follows its field unless it holds what the user typed.
    if (InplaceEditor() && EditorMode() && !InplaceEditor()->Modified() &&
        (!Field || Field == SelectedField()))
        InplaceEditor()->UpdateContents();
    // Only the current row is repainted, as the change concerns the current record.
    InvalidateRow(Row());
}

void TCustomDBGrid::LinkEditingChanged() {
    const int before = int(rows_.size());
    ReadRows();
    // A different count means that an insert row came or went, and the current row has to follow.
    // Entering Edit keeps the count and needs only the repaint, for the indicator.
    if (int(rows_.size()) != before) SyncRowToRecord();
    Invalidate();
}

// Reached from the link as the dataset posts, if the grid's edit marked it modified. The editor's
// text goes on through UpdateText to SetEditText and into the field.
void TCustomDBGrid::LinkUpdateData() { UpdateData(); }

void TCustomDBGrid::UpdateData() {
    // The editor's text goes to its cell's field (SetEditText) when it changed.
    if (EditorMode()) UpdateText();
}

// ---- Editing ----
bool TCustomDBGrid::ColumnEditable(TColumn* c) const {
    if (!c || c->ReadOnly() || readOnly_) return false;
    TField* f = c->Field();
    TDataSet* ds = dataLink_->DataSet();
    return f && ds && dataLink_->Active() && ds->CanModify();
}

bool TCustomDBGrid::CanEditShow() {
    // With no records and no insert row there is only the blank filler row, which has nothing to
    // edit.
    if (!dbOptions_.Contains(dgEditing) || readOnly_ || rows_.empty()) return false;
    if (!ColumnEditable(ColumnOfGridCol(Col()))) return false;
    return TCustomGrid::CanEditShow();
}

bool TCustomDBGrid::CanEditModify() {
    if (!ColumnEditable(ColumnOfGridCol(Col()))) return false;
    // The dataset has to agree before the editor's text may change. The link is marked only after
    // that, so a refused edit leaves no pending write behind.
    if (!dataLink_->Edit()) return false;
    dataLink_->MarkModified();
    return true;
}

bool TCustomDBGrid::CanEditAcceptKey(char Key) {
    return ColumnEditable(ColumnOfGridCol(Col()));
}

AnsiString TCustomDBGrid::GetEditText(int ACol, int ARow) {
    TField* f = FieldOfGridCol(ACol);
    // The field reads the current record, so text for another row would be wrong; such a row gives
    // an empty string.
    if (!f || GridRowToDataRow(ARow) != CurrentDataRow()) return AnsiString();
    return f->AsString();
}

void TCustomDBGrid::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    // Text left behind by a scroll the dataset made itself belongs to no record now.
    if (moving_) return;
    TField* f = FieldOfGridCol(ACol);
    if (!f || GridRowToDataRow(ARow) != CurrentDataRow()) return;
    // Equal text returns before Edit is called, so opening and leaving an editor without a change
    // does not put the record into Edit.
    if (f->AsString() == Value) return;
    if (!ColumnEditable(ColumnOfGridCol(ACol)) || !dataLink_->Edit()) return;
    // The write comes after Edit has succeeded, because the field belongs to a record that must be
    // in an edit state to take a value.
    f->SetAsString(Value);
    InvalidateCell(ACol, ARow);
}

int TCustomDBGrid::GetEditLimit() {
    TField* f = FieldOfGridCol(Col());
    return f ? f->Size() : 0;
}

AnsiString TCustomDBGrid::GetEditMask(int ACol, int ARow) { return AnsiString(); }

bool TCustomDBGrid::SelectCell(int ACol, int ARow) {
    // A move within the row, or one made by SyncRowToRecord, leaves the dataset where it is.
    if (!moving_ && ARow != Row()) {
        // The current row is the current record: go there (a pending edit is posted first).
        const int r = GridRowToDataRow(ARow);
        TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
        if (ds && r >= 0 && r < int(rows_.size())) {
            // The text is written while the old record is still current, and before moving_ is
            // set, because SetEditText ignores text while it is set.
            if (EditorMode()) UpdateText();
            const int rec = rows_[std::size_t(r)];
            {
                TFlagScope<bool> moving(moving_, true);
                // The row of the record being inserted is current already.
                if (rec != 0) ds->SetRecNo(rec);
            }
            // The post may have changed the rows; the target must still be one.
            if (ARow >= RowCount() || CurrentDataRow() != r) return false;
        }
    }
    // Fires before the base grid changes Col(), so a handler still sees the column being left.
    if (ACol != Col() && OnColExit) OnColExit(this);
    return true;
}

void TCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    // Escape cancels the record's edit or insert only when the editor holds no typed text. With
    // such text, the key goes to the base grid alone and the record stays in its edit state.
    if (Key == VK_ESCAPE && ds && (ds->State() == dsEdit || ds->State() == dsInsert) &&
        !(InplaceEditor() && EditorMode() && InplaceEditor()->Modified())) {
        TCustomGrid::KeyDown(Key, Shift);
        ds->Cancel();
        Key = 0;
        return;
    }
    // Kept to compare afterwards: OnColEnter fires only if the key really moved to another column,
    // and then with the new column current.
    const int col = Col();
    TCustomGrid::KeyDown(Key, Shift);
    if (Col() != col && OnColEnter) OnColEnter(this);
}

void TCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // Read before the base handler runs, since that ends the mouse action and may reset the state.
    const bool selecting = FGridState == gsSelecting;
    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    TGridCoord cell = MouseCoord(X, Y);
    TColumn* c = ColumnOfGridCol(cell.X);
    if (!c) return;
    // A click on a title does not need the selecting state, but a click on a data cell does, so
    // the end of a column resize over the data is not reported as a cell click.
    if (cell.Y < TitleOffset() && cell.Y >= 0) {
        if (OnTitleClick) OnTitleClick(c);
    } else if (selecting && cell.Y >= TitleOffset() && OnCellClick) {
        OnCellClick(c);
    }
}

void TCustomDBGrid::DoExit() {
    TCustomGrid::DoExit();
    TDataSet* ds = dataLink_->Active() ? dataLink_->DataSet() : nullptr;
    // An insert that nobody filled in is dropped on leaving. A changed record, or typed text still
    // in the editor, keeps it.
    if (ds && dbOptions_.Contains(dgCancelOnExit) && ds->State() == dsInsert && !ds->Modified() &&
        !(InplaceEditor() && InplaceEditor()->Modified()))
        ds->Cancel();
}

// ---- Painting ----
void TCustomDBGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
    TCanvas* c = Canvas();
    const int dataRow = GridRowToDataRow(ARow);
    if (ARow < TitleOffset()) {
        TColumn* col = ColumnOfGridCol(ACol);
        // The corner above the indicator has no column and takes the grid's title color; it is
        // filled and left without text.
        c->Brush()->SetColor(col ? col->Title()->Color() : titleColor_);
        c->FillRect(ARect);
        if (!col) return;
        c->SetFont(col->Title()->Font());
        DrawAligned(c, ARect, col->Title()->Caption(), col->Title()->Alignment());
        return;
    }
    if (ACol < IndicatorOffset()) {
        c->Brush()->SetColor(FixedColor());
        c->FillRect(ARect);
        // Only the current record's row gets a marker: a bar in Edit, a star during an insert, a
        // triangle otherwise.
        if (dataRow != CurrentDataRow() || rows_.empty()) return;
        TDataSet* ds = dataLink_->DataSet();
        const int cx = ARect.Left + ARect.Width() / 2, cy = ARect.Top + ARect.Height() / 2;
        c->Brush()->SetColor(clBlack);
        c->Pen()->SetColor(clBlack);
        if (ds && ds->State() == dsEdit) {
            c->MoveTo(cx, cy - 4);
            c->LineTo(cx, cy + 5);
        } else if (ds && ds->State() == dsInsert) {
            c->TextRect(ARect, cx - c->TextWidth("*") / 2, ARect.Top + 2, "*");
        } else {
            c->Polygon({{cx - 2, cy - 4}, {cx + 2, cy}, {cx - 2, cy + 4}});
        }
        return;
    }
    TColumn* col = ColumnOfGridCol(ACol);
    // Covers the filler column and the filler row, which have no record number to look up in
    // rows_.
    if (!col || dataRow < 0 || dataRow >= int(rows_.size())) {
        c->Brush()->SetColor(Color());
        c->FillRect(ARect);
        return;
    }
    TDataSet* ds = dataLink_->DataSet();
    const int rec = rows_[std::size_t(dataRow)];
    TGridDrawState state = AState;
    // Under row selection every cell of the current record's row counts as selected, not just the
    // one the base grid reports.
    if (dbOptions_.Contains(dgRowSelect) && dataRow == CurrentDataRow()) state << gdSelected;
    // The insert row (rec 0) reads the insert buffer: no display record.
    TDisplayRecord display(ds, rec);
    if (DefaultDrawing()) DefaultDrawColumnCell(ARect, GridColToColumn(ACol), col, state);
    // Called after the default drawing, so a handler paints over it, and while the display record
    // is in force, so the fields it reads belong to this row.
    DrawColumnCell(ARect, GridColToColumn(ACol), col, state);
}

void TCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                                          TGridDrawState State) {
    if (!Column) return;
    TCanvas* c = Canvas();
    c->SetFont(Column->Font());
    const bool focused = HandleAllocated() && Focused();
    // A selected cell is highlighted only if the grid has the focus or always shows its selection.
    // The focused cell itself needs dgRowSelect or dgAlwaysShowSelection as well: with neither, a
    // cell that is both selected and focused keeps the column's color.
    const bool highlight = State.Contains(gdSelected) &&
                           (focused || dbOptions_.Contains(dgAlwaysShowSelection)) &&
                           (!State.Contains(gdFocused) || dbOptions_.Contains(dgRowSelect) ||
                            dbOptions_.Contains(dgAlwaysShowSelection));
    if (highlight) {
        c->Brush()->SetColor(clHighlight);
        c->Font()->SetColor(clHighlightText);
    } else {
        c->Brush()->SetColor(Column->Color());
    }
    // Set again for each cell, as earlier drawing on the shared canvas may have left another brush
    // style.
    c->Brush()->SetStyle(bsSolid);
    c->FillRect(Rect);
    TField* f = Column->Field();
    // A column without a field still gets its background, with empty text.
    DrawAligned(c, Rect, f ? f->DisplayText() : AnsiString(), Column->Alignment());
}

void TCustomDBGrid::DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                                   TGridDrawState State) {
    if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}
