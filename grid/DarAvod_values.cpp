// Typed cell values, column statistics and the column and row headers.
#include <algorithm>
#include <cstdlib>

#include "grid/DarAvod.h"
#include "grid/RorArar.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A signed 32-bit integer: leading spaces, a sign, then decimal digits, or hexadecimal
// digits after "$", "x" or "0x".
bool ParseInt(const AnsiString& s, int& out) {
    std::size_t i = 0, n = s.size();
    while (i < n && s[i] == ' ') ++i;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && (s[i] == 'x' || s[i] == 'X')) {
        base = 16;
        ++i;
    }
    if (i >= n) return false;
    long long v = 0;
    for (; i < n; ++i) {
        int d;
        const char c = s[i];
        if (IsDigit(c)) d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (base == 10 && v > (neg ? 0x80000000LL : 0x7FFFFFFFLL)) return false;
    out = int(neg ? -v : v);
    return true;
}

// A number with "." as decimal point, as a whole.
bool ParseDot(const AnsiString& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Reject what strtod takes beyond plain numbers (hexadecimal, inf, nan, blanks).
    for (char c : s)
        if (!(IsDigit(c) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str();
}

double CellNumber(const AnsiString& text) {
    const AnsiString t = RorArar::RemoveSeps(text);
    if (t.empty() || t == "-") return 0;
    double v;
    if (!ParseDot(t, v)) throw EDarAvodError("Cell does not contain a float value");
    return v;
}

}  // namespace

int ZIzeDavudaVeda::GetInts(int ACol, int ARow) {
    const AnsiString t = GetCellEx(ACol, ARow);
    if (t.empty() || t == "-") return 0;
    int v;
    if (!ParseInt(t, v)) throw EDarAvodError("Cell does not contain integer value");
    return v;
}

void ZIzeDavudaVeda::SetInts(int ACol, int ARow, int Value) { SetCellEx(ACol, ARow, IntToStr(Value)); }

double ZIzeDavudaVeda::GetFloats(int ACol, int ARow) { return CellNumber(GetCellEx(ACol, ARow)); }

void ZIzeDavudaVeda::SetFloats(int ACol, int ARow, double Value) {
    SetCellEx(ACol, ARow, Format(FFloatFormat, Value));
}

double ZIzeDavudaVeda::GetAllFloats(int ACol, int ARow) { return CellNumber(GetCellsEx(ACol, ARow)); }

void ZIzeDavudaVeda::SetAllFloats(int ACol, int ARow, double Value) {
    SetCellsEx(ACol, ARow, Format(FFloatFormat, Value));
}

namespace {
// Hidden-row mode: a range reaching past the shown rows reads real rows, hidden ones too.
// With the footer showing, its own row is the last shown one.
bool ReachesHiddenRows(ZIzeDavudaVeda* g, int ToRow) {
    return g->FloatingFooter()->Visible() ? ToRow > g->RowCount() - 1 : ToRow > g->RowCount();
}

// Walks the rows of a column that count: in real rows (Real) or display rows. Cells covered
// by a merge count through their base only; while the grid is grouped its node and summary
// rows hold no data. f gets the row and its text; rows outside the store are left out, and
// so is the real row SkipReal (the footer's own).
template <class F>
void WalkColumn(ZIzeDavudaVeda* g, int ACol, int FromRow, int ToRow, bool Real, int SkipReal, F f) {
    if (ACol < 0 || ACol >= g->TotalColCount()) return;
    const bool grouped = g->GroupColumn() != -1;
    const int rows = Real ? g->TotalRowCount() : g->RowCount();
    for (int r = std::max(FromRow, 0); r <= ToRow && r < rows; ++r) {
        if (Real && r == SkipReal) continue;
        const int d = Real ? g->DisplRowIndex(r) : r;
        if (!Real && grouped && (g->IsNode(d) || g->IsSummary(d))) continue;
        // A hidden row shows no merge; DisplRowIndex gives it the next shown row.
        const bool shown = !Real || !g->IsHiddenRow(r);
        if (shown && d < g->RowCount() && !g->IsBaseCell(ACol, d)) continue;
        g->ExportNotification(esExportNewRow, r);
        f(r, Real ? g->GetCellsEx(ACol, r) : g->GetCellEx(ACol, r));
    }
}

double SumOf(ZIzeDavudaVeda* g, int ACol, int FromRow, int ToRow, bool Real, int SkipReal) {
    g->ExportNotification(esExportStart, -1);
    double s = 0;
    WalkColumn(g, ACol, FromRow, ToRow, Real, SkipReal, [&](int, const AnsiString& t) {
        try {
            s += CellNumber(t);
        } catch (const EDarAvodError&) {
            // not a number: left out
        }
    });
    g->ExportNotification(esExportDone, -1);
    return s;
}

// The smallest (Max false) or largest number. The first non-empty cell that counts is the
// starting value and must be a number: one that is not raises to the caller. Empty cells
// are left out; with no number at all the result is 0.
double ExtremeOf(ZIzeDavudaVeda* g, int ACol, int FromRow, int ToRow, bool Real, int SkipReal, bool Max) {
    g->ExportNotification(esExportStart, -1);
    bool any = false;
    double m = 0;
    WalkColumn(g, ACol, FromRow, ToRow, Real, SkipReal, [&](int, const AnsiString& t) {
        if (RorArar::RemoveSeps(t).empty()) return;
        if (!any) {
            m = CellNumber(t);
            any = true;
            return;
        }
        try {
            const double v = CellNumber(t);
            if (Max ? v > m : v < m) m = v;
        } catch (const EDarAvodError&) {
            // not a number: left out
        }
    });
    g->ExportNotification(esExportDone, -1);
    return m;
}
}  // namespace

double ZIzeDavudaVeda::ColumnSum(int ACol, int FromRow, int ToRow) {
    return SumOf(this, ACol, FromRow, ToRow, ReachesHiddenRows(this, ToRow), -1);
}

double ZIzeDavudaVeda::ColumnAvg(int ACol, int FromRow, int ToRow) {
    const int n = ToRow - FromRow + 1;
    if (n <= 0) return 0;
    return ColumnSum(ACol, FromRow, ToRow) / n;
}

double ZIzeDavudaVeda::ColumnMin(int ACol, int FromRow, int ToRow) {
    return ExtremeOf(this, ACol, FromRow, ToRow, ReachesHiddenRows(this, ToRow), -1, false);
}

double ZIzeDavudaVeda::ColumnMax(int ACol, int FromRow, int ToRow) {
    return ExtremeOf(this, ACol, FromRow, ToRow, ReachesHiddenRows(this, ToRow), -1, true);
}

namespace {
// The base cells of a row among FromCol..ToCol that hold numbers; f gets each value.
template <class F>
void WalkRow(ZIzeDavudaVeda* g, int ARow, int FromCol, int ToCol, F f) {
    for (int c = FromCol; c <= ToCol; ++c) {
        try {
            if (g->IsBaseCell(c, ARow)) f(g->GetFloats(c, ARow));
        } catch (const Exception&) {
            // outside the grid or not a number: left out
        }
    }
}
}  // namespace

double ZIzeDavudaVeda::RowSum(int ARow, int FromCol, int ToCol) {
    double s = 0;
    WalkRow(this, ARow, FromCol, ToCol, [&](double v) { s += v; });
    return s;
}

double ZIzeDavudaVeda::RowAvg(int ARow, int FromCol, int ToCol) {
    const int n = ToCol - FromCol + 1;
    if (n <= 0) return 0;
    return RowSum(ARow, FromCol, ToCol) / n;
}

double ZIzeDavudaVeda::RowMin(int ARow, int FromCol, int ToCol) {
    double m = GetFloats(FromCol, ARow);
    WalkRow(this, ARow, FromCol + 1, ToCol, [&](double v) { m = std::min(m, v); });
    return m;
}

double ZIzeDavudaVeda::RowMax(int ARow, int FromCol, int ToCol) {
    double m = GetFloats(FromCol, ARow);
    WalkRow(this, ARow, FromCol + 1, ToCol, [&](double v) { m = std::max(m, v); });
    return m;
}

// ---- Footer values ------------------------------------------------------------------------------

void ZIzeDavudaVeda::DoCalcFooter(int ACol) {
    if (!floatingFooter_->Visible() || floatingFooter_->FooterStyle() != fsFixedLastRow) return;
    if (!floatingFooter_->EnableCalculation()) return;
    const int cols = ColCount() + hiddenColCount_;
    if (ACol < -1 || ACol >= cols || RowCount() < 1) return;
    const int first = ACol == -1 ? 0 : ACol;
    const int last = ACol == -1 ? cols - 1 : ACol;
    const int h = floatingFooter_->CalculateHiddenRows() ? NumHiddenRows() : 0;
    const int L = RowCount() - 1;
    const int from = TBaseGrid::FixedRows(), to = RowCount() + h - 2;
    // With hidden rows counted the range is in real rows, whatever its end: read by display
    // rows it would take in the footer's own value and add it again at every recalculation.
    const bool real = h > 0;
    const int footerReal = real ? RemapRowInv(L) : -1;
    for (int c = first; c <= last; ++c) {
        TCellProperties* p = GetGridObject(c, L);
        if (!p) continue;
        switch (p->ColumnCalc()) {
            case acNONE: SetCellEx(c, L, AnsiString()); break;
            case acSUM: SetFloats(c, L, SumOf(this, c, from, to, real, footerReal)); break;
            case acAVG: {
                const int n = to - from + 1;
                SetFloats(c, L, n <= 0 ? 0 : SumOf(this, c, from, to, real, footerReal) / n);
                break;
            }
            case acMIN:
            case acMAX:
                // A column whose first value is no number has no extreme: the footer shows
                // nothing rather than failing the load or edit that recalculates it.
                try {
                    SetFloats(c, L, ExtremeOf(this, c, from, to, real, footerReal, p->ColumnCalc() == acMAX));
                } catch (const EDarAvodError&) {
                    SetCellEx(c, L, AnsiString());
                }
                break;
            case acCOUNT: SetFloats(c, L, RowCount() + h - from - 1); break;
            case acSPREAD: break;
            case acCUSTOM: {
                AnsiString v;
                if (floatingFooter_->OnCalcFooter) floatingFooter_->OnCalcFooter(this, c, RowCount() + h - 1, v);
                SetCellEx(c, L, v);
                break;
            }
        }
    }
}

// ---- Headers ------------------------------------------------------------------------------------

void ZIzeDavudaVeda::SetColumnHeaders(TStrings* Value) {
    columnHeaders_->Assign(Value);
    if (TBaseGrid::FixedRows() > 0) ClearColumnHeaders();
    ShowColumnHeaders();
}

void ZIzeDavudaVeda::SetRowHeaders(TStrings* Value) {
    rowHeaders_->Assign(Value);
    if ((ComponentState() & csDesigning) && TBaseGrid::FixedCols() > 0) ClearRowHeaders();
    ShowRowHeaders();
}

void ZIzeDavudaVeda::ClearColumnHeaders() {
    for (int c = 0; c < ColCount(); ++c) SetCellEx(c, 0, AnsiString());
}

void ZIzeDavudaVeda::ShowColumnHeaders() {
    if (TBaseGrid::FixedRows() == 0) return;
    for (int i = 0; i < columnHeaders_->Count() && i < ColCount(); ++i)
        SetCellEx(i, 0, RorArar::CLFToLF(columnHeaders_->Get(i)));
}

void ZIzeDavudaVeda::ClearRowHeaders() {
    for (int r = 0; r < RowCount(); ++r) SetCellEx(0, r, AnsiString());
}

void ZIzeDavudaVeda::ShowRowHeaders() {
    if (TBaseGrid::FixedCols() == 0) return;
    for (int i = 0; i < rowHeaders_->Count() && i < RowCount(); ++i)
        SetCellEx(0, i, RorArar::CLFToLF(rowHeaders_->Get(i)));
}

void ZIzeDavudaVeda::ColumnHeadersChanged(TObject*) { ShowColumnHeaders(); }

void ZIzeDavudaVeda::RowHeadersChanged(TObject*) { ShowRowHeaders(); }

// ---- Dates and times ----------------------------------------------------------------------------

void ZIzeDavudaVeda::SetDates(int ACol, int ARow, TDateTime Value) {
    SetCellEx(ACol, ARow, Value > 0 || FWriteZeroDates ? DateToStr(Value) : AnsiString());
}

TDateTime ZIzeDavudaVeda::GetDates(int ACol, int ARow) { return StrToDate(GetCellEx(ACol, ARow)); }

void ZIzeDavudaVeda::SetTimes(int ACol, int ARow, TDateTime Value) {
    SetCellEx(ACol, ARow, TimeToStr(Value));
}

TDateTime ZIzeDavudaVeda::GetTimes(int ACol, int ARow) { return StrToTime(GetCellEx(ACol, ARow)); }

// ---- Row-modified flags and the print layout ------------------------------------------------------

bool ZIzeDavudaVeda::GetRowModified(int ARow) const {
    return ARow >= 0 && ARow < rowModified_->Count() && rowModified_->GetInteger(ARow) == 1;
}

void ZIzeDavudaVeda::SetRowModified(int ARow, bool Value) {
    if (ARow < 0) return;
    while (rowModified_->Count() <= ARow) rowModified_->Insert(rowModified_->Count(), 0);
    rowModified_->SetInteger(ARow, Value ? 1 : 0);
}

void ZIzeDavudaVeda::ClearModifiedRows() {
    rowModified_->Clear();
    Invalidate();
}

int ZIzeDavudaVeda::PrintTableColumns() const {
    // The old fixed tables' 512 columns, or the grid's when it has more.
    return std::min<int>(std::max(MaxHiddenColumns, ColCount()), int(printColWidths_.size()));
}

int ZIzeDavudaVeda::GetPrintColWidth(int ACol) const {
    if (ACol < 0 || ACol >= PrintTableColumns()) throw EDarAvodError("Columns is not in valid range");
    return printColWidths_[std::size_t(ACol)];
}

int ZIzeDavudaVeda::GetPrintColOffset(int ACol) const {
    if (ACol < 0 || ACol >= PrintTableColumns()) throw EDarAvodError("Columns is not in valid range");
    return printColPos_[std::size_t(ACol)];
}
