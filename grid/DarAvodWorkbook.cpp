#include "grid/DarAvodWorkbook.h"

#include "platform/rtl/SysUtils.h"

// ---- Sheets ---------------------------------------------------------------------------------

TGridSheet::TGridSheet(TCollection* Collection)
    : TCollectionItem(Collection), grid_(std::make_unique<ZIzeDavudaVeda>(nullptr)) {
    if (auto* sheets = dynamic_cast<TGridSheetCollection*>(Collection)) sheets->GetOwner()->Adopt(grid_.get());
}

TGridSheet::~TGridSheet() = default;

void TGridSheet::SetName(const AnsiString& Value) {
    name_ = Value;
    Changed(false);
}

TGridSheetCollection::TGridSheetCollection(TDarAvodWorkbook* Workbook)
    : TCollection([this](TCollection* c) {
          // The collection hears of a sheet before the sheet is built: its tabs follow once
          // it is.
          ++building_;
          TGridSheet* sheet = nullptr;
          try {
              sheet = new TGridSheet(c);
          } catch (...) {
              --building_;
              throw;
          }
          --building_;
          Update(sheet);
          return sheet;
      }),
      workbook_(Workbook) {}

void TGridSheetCollection::Clear() {
    workbook_->activeSheet_ = -1;
    TCollection::Clear();
    workbook_->activeSheet_ = -1;
}

void TGridSheetCollection::Update(TCollectionItem*) {
    if (building_ == 0) workbook_->SheetChange();
}

// A sheet removed before the active one moves the active index with it; removing the active
// sheet leaves the first one active, or none.
void TGridSheetCollection::Notify(TCollectionItem* Item, int Action) {
    // Every removal, deletions included, is reported once as extracting.
    if (Action != cnExtracting) return;
    const int index = Item->Index();
    int& active = workbook_->activeSheet_;
    if (index < active) --active;
    else if (index == active) active = Count() > 1 ? 0 : -1;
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
    : TCustomControl(AOwner), tabLook_(std::make_unique<TTabLook>()) {
    controlStyle_ << csAcceptsControls;
    SetBorderWidth(1);
    SetBounds(0, 0, 320, 150);
    tabSet_ = new TTabSet(this);
    tabSet_->SetParent(this);
    tabSet_->SetAlign(alBottom);
    tabSet_->OnChange = [this](TObject*, int NewTab, bool& Allow) { TabChange(NewTab, Allow); };
    tabLook_->OnChange = [this](TObject*) { TabLookChange(); };
    TabLookChange();
    sheets_ = std::make_unique<TGridSheetCollection>(this);
    for (int i = 1; i <= 3; ++i) sheets_->Add()->SetName(Format("Sheet %d", i));
}

// The sheets' grids go with their sheets before the control lets go of its children.
TDarAvodWorkbook::~TDarAvodWorkbook() {
    sheets_.reset();
    delete tabSet_;
}

void TDarAvodWorkbook::Adopt(ZIzeDavudaVeda* Grid) {
    Grid->SetVisible(false);
    Grid->SetParent(this);
    Grid->SetAlign(alClient);
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
}

ZIzeDavudaVeda* TDarAvodWorkbook::Grid() const {
    if (!sheets_ || activeSheet_ < 0 || activeSheet_ >= sheets_->Count()) return nullptr;
    return sheets_->GetItem(activeSheet_)->Grid();
}

void TDarAvodWorkbook::SheetChange() {
    if (!sheets_) return;
    const int count = sheets_->Count();
    TStrings* tabs = tabSet_->Tabs();
    tabs->BeginUpdate();
    while (tabs->Count() > count) tabs->Delete(tabs->Count() - 1);
    while (tabs->Count() < count) tabs->Add("");
    for (int i = 0; i < count; ++i) tabs->Put(i, sheets_->GetItem(i)->Name());
    tabs->EndUpdate();
    tabSet_->SetTabIndex(activeSheet_ < count ? activeSheet_ : -1);
    for (int i = 0; i < count; ++i) sheets_->GetItem(i)->Grid()->SetVisible(i == activeSheet_);
}

void TDarAvodWorkbook::SetActiveSheet(int Index) {
    if (Index < 0 || Index >= sheets_->Count() || Index == activeSheet_) return;
    // An edit in progress belongs to the sheet being left.
    if (ZIzeDavudaVeda* leaving = Grid()) leaving->HideInplaceEdit();
    activeSheet_ = Index;
    SheetChange();
}

void TDarAvodWorkbook::AddSheet(const AnsiString& Name) {
    sheets_->Add()->SetName(Name);
    SetActiveSheet(sheets_->Count() - 1);
}

void TDarAvodWorkbook::InsertSheet(int Index, const AnsiString& Name) {
    if (Index < 0 || Index >= sheets_->Count()) return;
    if (ZIzeDavudaVeda* leaving = Grid()) leaving->HideInplaceEdit();
    activeSheet_ = -1;
    sheets_->Insert(Index);
    sheets_->GetItem(Index)->SetName(Name);
    SetActiveSheet(Index);
}

void TDarAvodWorkbook::RemoveSheet(int Index) {
    if (Index < 0 || Index >= sheets_->Count()) return;
    if (ZIzeDavudaVeda* leaving = Grid()) leaving->HideInplaceEdit();
    activeSheet_ = -1;
    sheets_->Delete(Index);
    SetActiveSheet(0);
}

void TDarAvodWorkbook::TabChange(int NewTab, bool& AllowChange) {
    if (OnSheetChange) OnSheetChange(this, NewTab, AllowChange);
    if (AllowChange) SetActiveSheet(NewTab);
}

void TDarAvodWorkbook::TabLookChange() {
    tabSet_->SetSelectedColor(tabLook_->SelectColor());
    tabSet_->SetUnselectedColor(tabLook_->UnSelectColor());
    tabSet_->SetDitherBackground(tabLook_->DitherBackground());
    tabSet_->SetBackgroundColor(tabLook_->BackgroundColor());
    tabSet_->SetFont(tabLook_->Font());
}

void TDarAvodWorkbook::Paint() {
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    if (BorderWidth() == 0) return;
    c->Brush()->SetColor(TColor(0xB99D7F));
    const TRect r = ClientRect();
    for (int i = 0; i < BorderWidth(); ++i) c->FrameRect(Rect(r.Left + i, r.Top + i, r.Right - i, r.Bottom - i));
}

AnsiString TDarAvodWorkbook::GetVersion() const {
    const int v = GetVersionNr();
    return Format("%d.%d.%d.%d", (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}
