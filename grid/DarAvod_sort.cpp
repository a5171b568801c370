// Row sorting: the pairwise comparison by a column's sort style, the quick sort that
// exchanges rows in place (its pivot in a temporary row behind the last), the indexed and
// the group sorts, the adjacent-swap sort, and the undoing of a sort through the
// cross-reference of earlier row positions.
#include <algorithm>
#include <charconv>
#include <vector>

#include "controls/HtmlRender.h"
#include "grid/DarAvod.h"
#include "grid/RorArar.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"

namespace {

constexpr std::uint32_t DescendingEntry = 0x80000000u;
constexpr std::uint32_t EntryColumn = 0x7FFFFFFFu;

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

template <class T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsDigitByte(char c) { return c >= '0' && c <= '9'; }

// A decimal number with '.' as its point, blanks around it allowed, as the run-time
// library's Val reads one; false for anything else (also for a value out of range).
bool ValNumber(const AnsiString& s, double& out) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlankByte(s[b])) ++b;
    while (e > b && IsBlankByte(s[e - 1])) --e;
    std::size_t i = b;
    if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < e && IsDigitByte(s[i])) ++i, ++digits;
    if (i < e && s[i] == '.') {
        ++i;
        while (i < e && IsDigitByte(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < e && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < e && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp = 0;
        while (i < e && IsDigitByte(s[i])) ++i, ++exp;
        if (exp == 0) return false;
    }
    if (i != e) return false;
    if (s[b] == '+') ++b;  // from_chars takes no plus sign
    double v = 0;
    const auto r = std::from_chars(s.data() + b, s.data() + e, v);
    if (r.ec != std::errc() || r.ptr != s.data() + e) return false;
    out = v;
    return true;
}

void DeleteFirst(AnsiString& s, const AnsiString& part) {
    if (part.empty()) return;
    if (const int p = AnsiPos(part, s)) s.erase(std::size_t(p - 1), part.size());
}

// The value a numeric style compares: prefix and suffix gone (and, for the financial
// style, every thousands separator); a text that is no number counts as 0.
double SortNumber(AnsiString s, const AnsiString& Prefix, const AnsiString& Suffix, bool Financial) {
    DeleteFirst(s, Suffix);
    DeleteFirst(s, Prefix);
    const TFormatSettings& fs = FormatSettings();
    if (Financial) s.erase(std::remove(s.begin(), s.end(), fs.ThousandSeparator), s.end());
    if (fs.DecimalSeparator != '.') {
        const std::size_t p = s.find(fs.DecimalSeparator);
        if (p != AnsiString::npos) s[p] = '.';
    }
    double v = 0;
    return ValNumber(s, v) ? v : 0.0;
}

double DateValue(const AnsiString& s) {
    if (s.empty()) return 0;
    TDateTime d;
    return TryStrToDateTime(s, d) ? d.Val : 0.0;
}

template <class F>
double ShortDateValue(const AnsiString& s, F convert) {
    try {
        return convert(s).Val;
    } catch (const EConvertError&) {
        return 0;
    }
}

bool IsNumberType(RorArar::TAutoType t) { return t == RorArar::atNumeric || t == RorArar::atFloat; }

// The style automatic formatting picks from the first row's cell alone.
TSortStyle AutomaticStyle(TCellType Kind, const AnsiString& s) {
    if (Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox)
        return ssCheckBox;
    if (IsNumberType(RorArar::IsType(s))) return ssNumeric;
    const std::size_t p = s.find(FormatSettings().DateSeparator) + 1;  // 1-based, 0 when absent
    if (p >= 2 && p <= 3 && p < s.size() && IsDigitByte(s[p - 2]) && IsDigitByte(s[p])) return ssDate;
    return ssAlphabetic;
}

// The place of an automatic kind in an ascending sort: blanks, numbers, dates, texts.
int AutomaticRank(TSortStyle Kind, const AnsiString& s) {
    if (s.empty()) return 0;
    return Kind == ssNumeric ? 1 : Kind == ssDate ? 2 : 3;
}

// Column 0's texts stay in their places while the rows move (NormalCellsOnly with a fixed
// column), however the sort ends.
class TColumn0Keeper {
public:
    explicit TColumn0Keeper(ZIzeDavudaVeda* G) : grid_(G) {
        if (!G->SortSettings()->NormalCellsOnly() || G->FixedCols() <= 0) return;
        texts_.reserve(std::size_t(G->RowCount()));
        for (int r = 0; r < G->RowCount(); ++r) texts_.push_back(G->GetGridCell(0, r));
    }
    ~TColumn0Keeper() {
        for (std::size_t r = 0; r < texts_.size(); ++r) grid_->SetGridCell(0, int(r), texts_[r]);
    }
    TColumn0Keeper(const TColumn0Keeper&) = delete;
    TColumn0Keeper& operator=(const TColumn0Keeper&) = delete;

private:
    ZIzeDavudaVeda* grid_;
    std::vector<AnsiString> texts_;
};

}  // namespace

// ---- A sort's temporary rows ------------------------------------------------------------------
// Three rows behind the last (the pivot lives in the second), the hidden columns counted in
// ColCount so that every exchange carries them, and optionally the current row parked or
// followed. Whatever happens, the rows are cleared without freeing what they share with
// real rows and removed, and ColCount, the last column's width and the current row come back.

class ZIzeDavudaVeda::TSortRun {
public:
    enum TRowMode { rmNone, rmCurrent };
    TSortRun(ZIzeDavudaVeda* G, TRowMode Mode) : g_(G), mode_(Mode) {}
    ~TSortRun() {
        if (done_) return;
        try {
            Finish();
        } catch (...) {
            // Already unwinding from the sort's own failure: that one is reported.
        }
    }
    TSortRun(const TSortRun&) = delete;
    TSortRun& operator=(const TSortRun&) = delete;

    void Start() {
        ZIzeDavudaVeda* g = g_;
        rows_ = g->RowCount();
        g->SetRowCount(rows_ + 3);
        grown_ = true;
        // Only the real rows pass through the display-text hooks.
        g->SetDisplTextRowLimit(rows_);
        lastCol_ = g->TBaseGrid::ColCount() - 1;
        lastWidth_ = g->ColWidths(lastCol_);
        hidden_ = g->hiddenColCount_;
        if (hidden_) g->TBaseGrid::SetColCount(g->TBaseGrid::ColCount() + hidden_);
        widened_ = true;
        // Rows once kept behind a lowered count own their records: they go first.
        for (int r = rows_; r < rows_ + 3; ++r) {
            g->FreeRowRecords(r);
            g->NilRow(r);
        }
        g->sortRowsAdded_ = true;
        oldRow_ = g->Row();
        oldTop_ = g->TopRow();
        g->FSortRow = oldRow_;
        if (mode_ == rmCurrent && g->navigation_->MoveRowOnSort()) MoveCurrent(rows_);
    }

    void Finish() {
        done_ = true;
        ZIzeDavudaVeda* g = g_;
        if (grown_) {
            // The pivot row shares its cells' records with a real row: drop, never free.
            for (int r = rows_; r < rows_ + 3; ++r) g->NilRow(r);
        }
        g->sortRowsAdded_ = false;
        if (grown_ && mode_ == rmCurrent) {
            if (g->navigation_->MoveRowOnSort()) {
                g->SetTopRow(oldTop_);  // the parked row scrolled the view away
                MoveCurrent(std::clamp(g->FSortRow, 0, rows_ - 1));
                g->FLastReportedRow = -1;
            } else {
                MoveCurrent(oldRow_);
            }
        }
        if (widened_ && hidden_) g->TBaseGrid::SetColCount(g->TBaseGrid::ColCount() - hidden_);
        if (widened_) g->SetColWidths(lastCol_, lastWidth_);
        if (grown_) {
            TFlagScope<bool> keep(g->FKeepHidden, true);
            g->SetRowCount(rows_);
        }
    }

    // The last row a whole-grid sort takes: above the footers and the temporary rows.
    int LastRow() const { return rows_ - g_->fixedFooters_ - 1; }
    int OldRow() const { return oldRow_; }

private:
    // The sort's own moves of the current row fire no row events.
    void MoveCurrent(int ARow) {
        TFlagScope<bool> bypass(g_->FBypassSelectCell, true);
        if (ARow != g_->Row()) g_->TBaseGrid::SetRow(ARow);
    }

    ZIzeDavudaVeda* g_;
    TRowMode mode_;
    int rows_ = 0, lastCol_ = 0, lastWidth_ = 0, hidden_ = 0, oldRow_ = 0, oldTop_ = 0;
    bool grown_ = false, widened_ = false, done_ = false;
};

// ---- Checks -------------------------------------------------------------------------------------

void ZIzeDavudaVeda::CheckSortColumn(int ACol) const {
    if (ACol < 0 || ACol >= TotalColCount()) throw EDarAvodError("Invalid sort column " + IntToStr(ACol));
}

void ZIzeDavudaVeda::CheckSortIndexes() const {
    for (int i = 0; i < sortIndexes_->Count(); ++i) CheckSortColumn(sortIndexes_->GetSortColumns(i));
}

namespace {

// The rows a partitioning may touch: the grid's own, never the temporary ones.
void CheckSortRows(int FromRow, int ToRow, int Rows) {
    if (FromRow > ToRow) return;
    if (FromRow < 0 || ToRow >= Rows) throw EDarAvodError("Invalid row accessed");
}

}  // namespace

// ---- Comparison ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::GetColFormat(int ACol, TSortStyle& AStyle, AnsiString& APrefix, AnsiString& ASuffix) {
    if (OnGetFormat) OnGetFormat(this, ACol, AStyle, APrefix, ASuffix);
}

int ZIzeDavudaVeda::Compare(int ACol, int ARow1, int ARow2, TSortDirection Direction) {
    TSortStyle style = sortSettings_->AutoFormat() ? ssAutomatic : ssAlphabetic;
    AnsiString prefix, suffix;
    GetColFormat(ACol, style, prefix, suffix);
    const AnsiString s1 = GetCellEx(ACol, ARow1), s2 = GetCellEx(ACol, ARow2);
    int res = 0;
    bool decided = false;
    if (style == ssAutomatic) {
        // Each cell gets its own kind, so a column mixing scores and marks such as "absent"
        // still has one order: blanks, numbers, dates, texts; alike kinds by their style.
        const TSortStyle k1 = AutomaticStyle(GetCellType(ACol, ARow1), s1);
        const TSortStyle k2 = AutomaticStyle(GetCellType(ACol, ARow2), s2);
        if (k1 == ssCheckBox || k2 == ssCheckBox) {
            style = ssCheckBox;
        } else {
            const int c1 = AutomaticRank(k1, s1), c2 = AutomaticRank(k2, s2);
            style = k1;
            if (c1 != c2) {
                res = Order(c1, c2);
                decided = true;
            }
        }
    }
    if (style == ssAlphaNumeric || style == ssAlphaNumericNoCase) {
        const bool numbers = IsNumberType(RorArar::IsType(s1)) && IsNumberType(RorArar::IsType(s2));
        style = numbers ? ssNumeric : style == ssAlphaNumeric ? ssAlphabetic : ssAlphaNoCase;
    }
    switch (decided ? ssAutomatic : style) {
        case ssAutomatic:  // decided above by the kinds
            if (decided) break;
            [[fallthrough]];
        case ssAlphabetic:
        case ssAlphaCase:
            res = CompareStr(s1, s2);
            break;
        case ssAlphaNoCase:
        case ssAlphaNumericNoCase:
            res = CompareStr(UpperCase(s1), UpperCase(s2));
            break;
        case ssAlphaNumeric:
            res = CompareStr(s1, s2);
            break;
        case ssNumeric:
        case ssFinancial: {
            const bool fin = style == ssFinancial;
            res = Order(SortNumber(s1, prefix, suffix, fin), SortNumber(s2, prefix, suffix, fin));
            break;
        }
        case ssDate:
            res = Order(DateValue(s1), DateValue(s2));
            break;
        case ssShortDateEU:
            res = Order(ShortDateValue(s1, RorArar::StrToShortDateEU), ShortDateValue(s2, RorArar::StrToShortDateEU));
            break;
        case ssShortDateUS:
            res = Order(ShortDateValue(s1, RorArar::StrToShortdateUS), ShortDateValue(s2, RorArar::StrToShortdateUS));
            break;
        case ssCustom:
            if (OnCustomCompare) OnCustomCompare(this, s1, s2, res);
            break;
        case ssAnsiAlphaCase:
            res = AnsiCompareStr(s1, s2);
            break;
        case ssAnsiAlphaNoCase:
            res = AnsiCompareText(s1, s2);
            break;
        case ssRaw:
            if (OnRawCompare) OnRawCompare(this, ACol, ARow1, ARow2, res);
            break;
        case ssHTML:
            res = CompareStr(HTMLStrip(s1), HTMLStrip(s2));
            break;
        case ssImages:
            res = Order(GetCellImageIdx(ACol, ARow1), GetCellImageIdx(ACol, ARow2));
            break;
        case ssCheckBox: {
            bool c1 = false, c2 = false;
            GetCheckBoxState(ACol, ARow1, c1);
            GetCheckBoxState(ACol, ARow2, c2);
            res = Order(int(c1), int(c2));
            break;
        }
        case ssUnicode:
            res = WideCompareText(RorArar::DecodeWideStr(s1), RorArar::DecodeWideStr(s2));
            break;
    }
    res = Sign(res);
    if (sortSettings_->IgnoreBlanks() && s1.empty() != s2.empty()) {
        // Blanks go where BlankPos says in either direction: the loops compare against the sign.
        const int first = sortSettings_->BlankPos() == blFirst ? -1 : 1;
        res = s1.empty() ? first : -first;
        if (Direction == sdDescending) res = -res;
    }
    return res;
}

int ZIzeDavudaVeda::CompareLine(int ACol, int ARow1, int ARow2) {
    const TSortDirection dir = sortSettings_->Direction();
    int res = Compare(ACol, ARow1, ARow2, dir);
    for (int c = ACol; res == 0 && sortSettings_->Full() && c <= ColCount() - 2;)
        res = Compare(++c, ARow1, ARow2, dir);
    return res;
}

int ZIzeDavudaVeda::CompareLineIndexed(int Index, int ARow1, int ARow2) {
    for (int i = Index; i < sortIndexes_->Count(); ++i) {
        const std::uint32_t entry = std::uint32_t(sortIndexes_->GetInteger(i));
        const bool desc = entry & DescendingEntry;
        const int res = Compare(int(entry & EntryColumn), ARow1, ARow2, desc ? sdDescending : sdAscending);
        if (res != 0 || !sortSettings_->Full()) return desc ? -res : res;
    }
    return 0;
}

bool ZIzeDavudaVeda::SortLine(int ACol, int ARow1, int ARow2) {
    for (int c = ACol;; ++c) {
        const int res = Compare(c, ARow1, ARow2, sortSettings_->Direction());
        if (res == sortSign_) {
            SortSwapRows(ARow1, ARow2);
            return true;
        }
        if (res != 0 || c >= ColCount() + hiddenColCount_ - 1) return false;
    }
}

// ---- Partitioning -------------------------------------------------------------------------------

void ZIzeDavudaVeda::PartitionRows(int ACol, int FirstEntry, bool Indexed, int Low, int High) {
    const int pivot = TBaseGrid::RowCount() - 2;
    // A result equal to this puts the first row after the second.
    const int after = Indexed ? 1 : sortSign_;
    auto compare = [&](int a, int b) {
        return Indexed ? CompareLineIndexed(FirstEntry, a, b) : CompareLine(ACol, a, b);
    };
    const bool displayHooks = bool(OnGetDisplText) || bool(OnGetDisplWideText);
    while (Low < High) {
        {
            // The pivot row's texts (as shown) and its records, shared, not copied.
            const int from = (Low + High) / 2;
            TFlagScope<bool> quiet(FUpdateCells, false);
            for (int c = 0; c < TBaseGrid::ColCount(); ++c) {
                SetCells(c, pivot, displayHooks ? GetCellEx(c, from) : Cells(c, from));
                SetObjects(c, pivot, Objects(c, from));
            }
        }
        int i = Low, j = High;
        do {
            while (compare(pivot, i) == after && i < High) ++i;
            while (compare(j, pivot) == after && j > Low) --j;
            if (i <= j) {
                if (i != j && (Indexed || compare(i, j) != 0)) SortSwapRows(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller part recursively, the larger one in this loop: however the rows stand,
        // the depth stays within log2 of their number.
        if (j - Low < High - i) {
            if (Low < j) PartitionRows(ACol, FirstEntry, Indexed, Low, j);
            Low = i;
        } else {
            if (i < High) PartitionRows(ACol, FirstEntry, Indexed, i, High);
            High = j;
        }
    }
}

void ZIzeDavudaVeda::QuickSortRows(int ACol, int FromRow, int ToRow) {
    CheckSortColumn(ACol);
    if (!sortRowsAdded_) {
        QuickSort(ACol, FromRow, ToRow);
        return;
    }
    CheckSortRows(FromRow, ToRow, RowCount() - 3);
    sortSign_ = sortSettings_->Direction() == sdAscending ? 1 : -1;
    PartitionRows(ACol, 0, false, FromRow, ToRow);
}

void ZIzeDavudaVeda::QuickSortRowsIndexed(int FirstEntry, int FromRow, int ToRow) {
    CheckSortIndexes();
    if (!sortRowsAdded_) {
        QuickSortIndexed(FromRow, ToRow);
        return;
    }
    CheckSortRows(FromRow, ToRow, RowCount() - 3);
    sortSign_ = sortSettings_->Direction() == sdAscending ? 1 : -1;
    PartitionRows(0, FirstEntry, true, FromRow, ToRow);
}

void ZIzeDavudaVeda::QuickSort(int ACol, int FromRow, int ToRow) {
    CheckSortColumn(ACol);
    if (sortRowsAdded_) {
        QuickSortRows(ACol, FromRow, ToRow);
        return;
    }
    CheckSortRows(FromRow, ToRow, RowCount());
    TSortRun run(this, TSortRun::rmNone);
    run.Start();
    QuickSortRows(ACol, FromRow, ToRow);
    run.Finish();
}

void ZIzeDavudaVeda::QuickSortIndexed(int FromRow, int ToRow) {
    CheckSortIndexes();
    // Inside a sort that added its rows already (a group sort) the partitioning uses them.
    if (sortRowsAdded_) {
        QuickSortRowsIndexed(0, FromRow, ToRow);
        return;
    }
    CheckSortRows(FromRow, ToRow, RowCount());
    TSortRun run(this, TSortRun::rmNone);
    run.Start();
    QuickSortRowsIndexed(0, FromRow, ToRow);
    run.Finish();
}

// ---- Whole-grid and group sorts -----------------------------------------------------------------

void ZIzeDavudaVeda::InitSortXRef() {
    sortWork_->Clear();
    for (int r = 0; r < RowCount(); ++r) sortWork_->Add(r);
}

int ZIzeDavudaVeda::SortedRowIndex(int ARow) {
    int r = ARow;
    if (ARow >= 0 && ARow < sortWork_->Count()) r = sortWork_->GetInteger(ARow);
    return RemapRowInv(r);
}

int ZIzeDavudaVeda::UnSortedRowIndex(int ARow) {
    if (sortWork_->Count() == 0) return ARow;
    for (int i = 0; i < sortWork_->Count(); ++i)
        if (sortWork_->GetInteger(i) == ARow) return i;
    return sortWork_->Count();
}

namespace {
// Where the row that stood at ARow before the sort is now, for the unsorted cell access.
int UnsortedPlace(TIntList* XRef, int ARow) {
    if (XRef->Count() < ARow) return ARow;
    for (int i = 0; i < XRef->Count(); ++i)
        if (XRef->GetInteger(i) == ARow) return i;
    return XRef->Count();
}
}  // namespace

AnsiString ZIzeDavudaVeda::GetUnSortedCell(int ACol, int ARow) {
    return GetCellEx(ACol, UnsortedPlace(sortWork_.get(), ARow));
}

void ZIzeDavudaVeda::SetUnSortedCell(int ACol, int ARow, const AnsiString& Value) {
    SetCellEx(ACol, UnsortedPlace(sortWork_.get(), ARow), Value);
}

void ZIzeDavudaVeda::QSort() {
    CheckSortColumn(sortSettings_->Column());
    if (sortWork_->Count() != RowCount()) InitSortXRef();
    sortIndexes_->Clear();
    TUpdateScope update(this);
    TColumn0Keeper column0(this);
    TSortRun run(this, TSortRun::rmCurrent);
    run.Start();
    QuickSortRows(sortSettings_->Column(), TBaseGrid::FixedRows(), run.LastRow());
    run.Finish();
    if (OnRowUpdate && !navigation_->MoveRowOnSort()) OnRowUpdate(this, run.OldRow(), Row());
}

void ZIzeDavudaVeda::QSortIndexed() {
    if (sortIndexes_->Count() == 0) throw EDarAvodError("No indexes specified for indexed sort");
    CheckSortIndexes();
    if (sortWork_->Count() != RowCount()) InitSortXRef();
    TUpdateScope update(this);
    TColumn0Keeper column0(this);
    TSortRun run(this, TSortRun::rmCurrent);
    run.Start();
    QuickSortRowsIndexed(0, TBaseGrid::FixedRows(), run.LastRow());
    run.Finish();
}

void ZIzeDavudaVeda::QSortGroupInternal(bool Indexed) {
    if (Indexed)
        CheckSortIndexes();
    else
        CheckSortColumn(sortSettings_->Column());
    if (sortWork_->Count() != RowCount()) InitSortXRef();
    TUpdateScope update(this);
    TColumn0Keeper column0(this);
    TSortRun run(this, TSortRun::rmCurrent);
    run.Start();
    const int last = run.LastRow();
    for (int r = TBaseGrid::FixedRows(); r <= last; ++r) {
        if (!IsNode(r) || GetNodeState(r)) continue;
        const int span = GetNodeSpan(r);
        if (span - 1 <= 1) continue;
        // A span reaching past the sortable rows stops at the last of them.
        const int to = std::min(r + span - 1, last);
        if (to <= r + 1) continue;
        if (Indexed)
            QuickSortIndexed(r + 1, to);
        else
            QuickSortRows(sortSettings_->Column(), r + 1, to);
    }
    run.Finish();
}

void ZIzeDavudaVeda::QSortGroup() { QSortGroupInternal(false); }
void ZIzeDavudaVeda::QSortGroupIndexed() { QSortGroupInternal(true); }

// ---- Adjacent swaps -----------------------------------------------------------------------------

void ZIzeDavudaVeda::SortByColumn(int ACol) {
    CheckSortColumn(ACol);
    if (RowCount() < 2) return;
    sortSign_ = sortSettings_->Direction() == sdAscending ? 1 : -1;
    const int last = RowCount() - fixedFooters_ - 2;
    // A consistent order settles within one pass per row. The automatic style comes from the
    // first row alone, so a check box met by a text can order the two each way; the passes
    // stop there rather than swap the pair for ever.
    int passes = std::max(0, last - TBaseGrid::FixedRows() + 2);
    for (bool swapped = true; swapped && passes-- > 0;) {
        swapped = false;
        for (int i = TBaseGrid::FixedRows(); i <= last; ++i) {
            if (Compare(ACol, i, i + 1, sortSettings_->Direction()) == sortSign_) {
                SortSwapRows(i, i + 1);
                swapped = true;
            }
        }
    }
}

// ---- Undoing a sort -----------------------------------------------------------------------------

void ZIzeDavudaVeda::QuickSortRowsRef(int PassThrough, int FromRow, int ToRow) {
    (void)PassThrough;
    TIntList& key = *unsortedRows_;
    CheckSortRows(FromRow, ToRow, std::min(RowCount(), key.Count()));
    int low = FromRow, high = ToRow;
    while (low < high) {
        const int v = key.GetInteger((low + high) / 2);
        int i = low, j = high;
        do {
            while (key.GetInteger(i) < v && i < high) ++i;
            while (v < key.GetInteger(j) && j > low) --j;
            if (i <= j) {
                if (i != j && key.GetInteger(i) != key.GetInteger(j)) {
                    SortSwapRows(i, j);
                    const int t = key.GetInteger(i);
                    key.SetInteger(i, key.GetInteger(j));
                    key.SetInteger(j, t);
                }
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            if (low < j) QuickSortRowsRef(PassThrough, low, j);
            low = i;
        } else {
            if (i < high) QuickSortRowsRef(PassThrough, i, high);
            high = j;
        }
    }
}

void ZIzeDavudaVeda::QUnSort() {
    // A list of another length would be read past its end: reset, it restores nothing.
    if (sortWork_->Count() != RowCount()) InitSortXRef();
    unsortedRows_->Clear();
    for (int r = 0; r < sortWork_->Count(); ++r) unsortedRows_->Add(sortWork_->GetInteger(r));
    TUpdateScope update(this);
    TColumn0Keeper column0(this);
    QuickSortRowsRef(0, 0, RowCount() - 1);
}

// ---- The header click ---------------------------------------------------------------------------

void ZIzeDavudaVeda::SortByHeaderClick(int ACol, TShiftState Shift) {
    bool doSort = true;
    if (OnCanSort) OnCanSort(this, ACol, doSort);
    if (!doSort) {
        RepaintCell(DisplColIndex(ACol), sortSettings_->Row());
        return;
    }
    // The rows move: what was typed is judged first, and a refusal keeps them as they are.
    if (!JudgeInplaceEdit()) return;
    HideInplaceEdit();
    if (sortWork_->Count() != RowCount()) InitSortXRef();
    TSortSettings* ss = sortSettings_.get();
    if (ss->AutoColumnMerge()) UndoColumnMerge();
    // Grouping leaves node rows whose children sort among themselves.
    const bool grouped = HasNodes();
    const bool initAscending = ss->InitSortDirection() == sdAscending;
    if (ss->IndexShow()) {
        if (Shift.Contains(ssShift)) {
            if (sortIndexes_->FindIndex(ACol) < 0)
                sortIndexes_->AddIndex(ACol, initAscending);
            else
                sortIndexes_->ToggleIndex(ACol);
        } else if (sortIndexes_->Count() == 1 && sortIndexes_->GetSortColumns(0) == ACol) {
            sortIndexes_->ToggleIndex(ACol);
        } else {
            sortIndexes_->Clear();
            sortIndexes_->AddIndex(ACol, initAscending);
        }
        if (grouped)
            QSortGroupIndexed();
        else
            QSortIndexed();
    } else {
        bool undo = false;
        if (ACol == ss->Column()) {
            const TSortDirection was = ss->Direction();
            ss->SetDirection(was == sdAscending ? sdDescending : sdAscending);
            undo = ss->UndoSort() && was != ss->InitSortDirection();
        } else {
            ss->SetDirection(ss->InitSortDirection());
            ss->SetColumn(ACol);
        }
        const bool keepScroll = navigation_->KeepHorizScroll() && Options().Contains(goRowSelect);
        const int leftCol = LeftCol();
        std::unique_ptr<TUpdateScope> update;
        if (keepScroll) update = std::make_unique<TUpdateScope>(this);
        if (grouped) {
            QSortGroup();
        } else if (undo) {
            QUnSort();
            ss->SetColumn(-1);
        } else {
            QSort();
        }
        if (keepScroll) SetLeftCol(leftCol);
    }
    if (ss->AutoColumnMerge()) ApplyColumnMerge();
    if (OnClickSort) OnClickSort(this, ss->Column());
}
