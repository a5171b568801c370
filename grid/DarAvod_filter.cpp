// Filter conditions and their application to the grid's rows.
#include "grid/DarAvod.h"
#include "grid/RorArar.h"

// ---- TFilterData ------------------------------------------------------------------------------

void TFilterData::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TFilterData*>(Source);
    if (!src) return;
    V = src->V;
}

// ---- TFilter ----------------------------------------------------------------------------------

TFilter::TFilter(ZIzeDavudaVeda* AOwner)
    : TCollection([](TCollection* c) -> TCollectionItem* { return new TFilterData(c); }),
      grid_(AOwner) {}

TPersistent* TFilter::GetOwner() { return grid_; }

TFilterData* TFilter::Add() { return static_cast<TFilterData*>(TCollection::Add()); }

TFilterData* TFilter::Insert(int) { return Add(); }

TFilterData* TFilter::Items(int Index) const {
    return static_cast<TFilterData*>(TCollection::Items(Index));
}

void TFilter::SetItems(int Index, TFilterData* Value) { Items(Index)->Assign(Value); }

TFilterData* TFilter::GetColFilter(int Col) {
    for (int i = 0; i < Count(); ++i)
        if (int(Items(i)->Column()) == Col) return Items(i);
    TFilterData* f = Add();
    f->SetColumn(Smallint(Col));
    return f;
}

// ---- Applying the filter --------------------------------------------------------------------

bool ZIzeDavudaVeda::MatchFilter(int ARow) {
    bool result = true;
    for (int i = 0; i < filter_->Count(); ++i) {
        TFilterData* f = filter_->Items(i);
        bool match = false;
        const int col = f->Column();
        // A condition on a column the grid does not have matches no row.
        if (col >= 0 && col < StoreColCount()) {
            try {
                AnsiString text = f->Data() == fcNormal ? GetGridCell(col, ARow) : GetCellEx(col, ARow);
                const AnsiString& prefix = f->Prefix();
                if (!prefix.empty() && text.compare(0, prefix.size(), prefix) == 0) text.erase(0, prefix.size());
                const AnsiString& suffix = f->Suffix();
                if (!suffix.empty()) {
                    // Whole characters only: a double-byte suffix can show up across two
                    // characters earlier in the text.
                    const int p = AnsiPos(suffix, text);
                    if (p > 0 && std::size_t(p - 1) + suffix.size() == text.size()) text.erase(std::size_t(p - 1));
                }
                match = RorArar::MatchStrEx(f->Condition(), text, f->CaseSensitive());
            } catch (const std::exception&) {
                match = false;
            }
        }
        switch (f->Operation()) {
            case foSHORT:
                result = match;
                if (!match) return false;
                break;
            case foNONE: result = match; break;
            case foAND: result = result && match; break;
            case foXOR: result = result != match; break;
            case foOR: result = result || match; break;
        }
    }
    return result;
}

void ZIzeDavudaVeda::FilterRow(int ARow) {
    if (!MatchFilter(ARow)) HideRow(RemapRowInv(ARow));
}

void ZIzeDavudaVeda::ApplyFilter() {
    TIntList rejected(0, 0);
    const int first = TBaseGrid::FixedRows(), last = RowCount() - fixedFooters_ - 1;
    const int total = last - first + 1;
    Smallint progress = 0;
    for (int r = first; r <= last; ++r) {
        if (!MatchFilter(r)) rejected.Add(RemapRowInv(r));
        if (OnFilterProgress && total > 0) {
            progress = Smallint(((r - first + 1) * 200LL + total) / (2LL * total));
            OnFilterProgress(this, progress);
        }
    }
    // Nothing is hidden until every row has been tested: a failing test leaves the grid whole.
    HideRowList(&rejected);
    if (OnFilterProgress && total > 0) OnFilterProgress(this, progress);
}

void ZIzeDavudaVeda::SetFilterActive(bool Value) {
    if (Value != filterActive_) {
        if (Value) {
            filterFixedRows_ = TBaseGrid::FixedRows();
            {
                TUpdateScope update(this);
                ApplyFilter();
            }
            // Set only once the rows are hidden: a filter that raises leaves it off.
            filterActive_ = true;
            FSelectionHidden = false;
        } else {
            filterActive_ = false;
            UnHideRowList();
            // Hiding every normal row can take the fixed rows with the row count.
            if (TBaseGrid::FixedRows() != filterFixedRows_ && filterFixedRows_ < RowCount())
                TBaseGrid::SetFixedRows(filterFixedRows_);
            if (FSelectionHidden) UnHideSelection();
        }
    }
    CalcFooter(-1);
}
