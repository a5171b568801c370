#include "grid/DarAvodWorkbook.h"

#include "platform/rtl/SysUtils.h"

TGridSheet::TGridSheet(TCollection* Collection)
    : TCollectionItem(Collection), grid_(std::make_unique<ZIzeDavudaVeda>(nullptr)) {}

TGridSheet::~TGridSheet() = default;

void TGridSheet::SetName(const AnsiString& Value) {
    name_ = Value;
    Changed(false);
}

TGridSheetCollection::TGridSheetCollection(TDarAvodWorkbook* Workbook)
    : TCollection([](TCollection* c) { return new TGridSheet(c); }), workbook_(Workbook) {}

void TGridSheetCollection::Clear() {
    TCollection::Clear();
    workbook_->activeSheet_ = -1;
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

TDarAvodWorkbook::TDarAvodWorkbook(TComponent* AOwner)
    : TComponent(AOwner), sheets_(std::make_unique<TGridSheetCollection>(this)) {
    for (int i = 1; i <= 3; ++i) sheets_->Add()->SetName(Format("Sheet %d", i));
}

TDarAvodWorkbook::~TDarAvodWorkbook() { sheets_.reset(); }

void TDarAvodWorkbook::SetActiveSheet(int Index) {
    if (Index < 0 || Index >= sheets_->Count()) return;
    activeSheet_ = Index;
}

ZIzeDavudaVeda* TDarAvodWorkbook::Grid() const {
    return activeSheet_ >= 0 && activeSheet_ < sheets_->Count() ? sheets_->GetItem(activeSheet_)->Grid() : nullptr;
}

void TDarAvodWorkbook::AddSheet(const AnsiString& Name) {
    sheets_->Add()->SetName(Name);
    SetActiveSheet(sheets_->Count() - 1);
}
