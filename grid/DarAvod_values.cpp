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

namespace {
// Walks the numeric cells of a column: display rows while the range stays among them,
// real rows (hidden ones included) once it reaches beyond. Cells covered by a merge count
// through their base only; while the grid is grouped, node and summary rows hold no data.
template <class F>
void ForEachNumber(ZIzeDavudaVeda* g, int ACol, int FromRow, int ToRow, F f) {
    g->ExportNotification(esExportStart, -1);
    const bool real = ToRow >= g->RowCount();
    const bool grouped = g->GroupColumn() != -1;
    const int first = real ? g->RemapRowInv(FromRow) : FromRow;
    for (int r = first; r <= ToRow; ++r) {
        if (!real && grouped && (g->IsNode(r) || g->IsSummary(r))) continue;
        g->ExportNotification(esExportNewRow, r);
        try {
            const int d = real ? g->RemapRow(r) : r;
            if (d >= 0 && d < g->RowCount() && !(real && g->IsHiddenRow(r)) && !g->IsBaseCell(ACol, d)) continue;
            const AnsiString t = real ? g->GetCellsEx(ACol, r) : g->GetCellEx(ACol, r);
            if (RorArar::RemoveSeps(t).empty()) continue;
            f(CellNumber(t));
        } catch (const EDarAvodError&) {
            // not a number: left out
        }
    }
    g->ExportNotification(esExportDone, -1);
}
}  // namespace

double ZIzeDavudaVeda::ColumnSum(int ACol, int FromRow, int ToRow) {
    double s = 0;
    ForEachNumber(this, ACol, FromRow, ToRow, [&](double v) { s += v; });
    return s;
}

double ZIzeDavudaVeda::ColumnAvg(int ACol, int FromRow, int ToRow) {
    const int n = ToRow - FromRow + 1;
    if (n <= 0) return 0;
    return ColumnSum(ACol, FromRow, ToRow) / n;
}

double ZIzeDavudaVeda::ColumnMin(int ACol, int FromRow, int ToRow) {
    bool any = false;
    double m = 0;
    ForEachNumber(this, ACol, FromRow, ToRow, [&](double v) {
        if (!any || v < m) m = v;
        any = true;
    });
    return m;
}

double ZIzeDavudaVeda::ColumnMax(int ACol, int FromRow, int ToRow) {
    bool any = false;
    double m = 0;
    ForEachNumber(this, ACol, FromRow, ToRow, [&](double v) {
        if (!any || v > m) m = v;
        any = true;
    });
    return m;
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

int ZIzeDavudaVeda::GetPrintColWidth(int ACol) const {
    if (ACol < 0 || ACol >= MaxHiddenColumns) throw EDarAvodError("Columns is not in valid range");
    return printColWidths_[std::size_t(ACol)];
}

int ZIzeDavudaVeda::GetPrintColOffset(int ACol) const {
    if (ACol < 0 || ACol >= MaxHiddenColumns) throw EDarAvodError("Columns is not in valid range");
    return printColOffsets_[std::size_t(ACol)];
}
