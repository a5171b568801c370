// Grouping rows by the values of a column: node rows over each run, optional summary rows,
// a second level of sub-groups, and the per-group calculations.
#include <algorithm>

#include "grid/DarAvod.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// The normal rows: between the fixed rows and the footers.
int NormalRowCount(const ZIzeDavudaVeda& g, int FixedFooters) {
    return g.RowCount() - g.TBaseGrid::FixedRows() - FixedFooters;
}

TColor StoredColor(TColor c) { return c == clNone ? clNone : TColor(ColorToRGB(c)); }

}  // namespace

void ZIzeDavudaVeda::ColorGroupRow(int ARow, int ValueCol, bool Header) {
    const TGrouping& gr = *grouping_;
    const TColor color = StoredColor(Header ? gr.HeaderColor() : gr.SummaryColor());
    const TColor colorTo = StoredColor(Header ? gr.HeaderColorTo() : gr.SummaryColorTo());
    const TColor textColor = StoredColor(Header ? gr.HeaderTextColor() : gr.SummaryTextColor());
    if (Header ? gr.MergeHeader() : gr.MergeSummary()) {
        if (ValueCol >= ColCount()) return;
        MergeCells(ValueCol, ARow, ColCount() - ValueCol, 1);
        if (color != clNone) SetColors(ValueCol, ARow, color);
        if (colorTo != clNone) SetColorsTo(ValueCol, ARow, colorTo);
        if (textColor != clNone) SetFontColors(ValueCol, ARow, textColor);
    } else {
        if (color != clNone) SetRowColor(ARow, color);
        if (colorTo != clNone) SetRowColorTo(ARow, colorTo);
        if (textColor != clNone) SetRowFontColor(ARow, textColor);
    }
}

void ZIzeDavudaVeda::InsertRowsBefore(const std::vector<int>& Rows) {
    if (Rows.empty()) return;
    UndoFollowsInsertion(Rows);
    const int lastCol = TBaseGrid::ColCount() - 1;
    const int lastWidth = ColWidths(lastCol);
    {
        TWithHiddenCols all(this);
        const int rows = TBaseGrid::RowCount();
        const int added = int(Rows.size());
        SetRowCountEx(rows + added);
        // Rows kept behind a lowered count are written over below: their records go first.
        for (int r = rows; r < rows + added; ++r) FreeRowRecords(r);
        int dest = rows + added - 1, src = rows - 1, next = added - 1;
        while (next >= 0) {
            if (Rows[std::size_t(next)] > src) {
                SetRowHeights(dest, TBaseGrid::DefaultRowHeight());
                NilRow(dest);
                --next;
            } else {
                MoveRowData(dest, src--);
            }
            --dest;
        }
    }
    SetColWidths(lastCol, lastWidth);
    CellsChanged(Rect(0, Rows.front(), ColCount() - 1, RowCount() - 1));
}

void ZIzeDavudaVeda::SetGroupColumn(int ACol) {
    if (ACol == -1) UnGroup();
    else if (ACol > 0) Group(ACol);
}

void ZIzeDavudaVeda::Group(int ACol) {
    const bool grouped = !groupLevels_.empty();
    // Checked against the grid as it stands once an old grouping is undone (its column back).
    const int cols = TotalColCount() + (grouped ? 1 : 0);
    const int valueCol = ACol == 1 ? 2 : 1;
    if (ACol < TBaseGrid::FixedCols() || ACol >= cols || valueCol >= cols) return;
    // Rows hidden by a filter or by hand could not keep their place in the groups.
    if (!grouped && (NormalRowCount(*this, fixedFooters_) <= 0 || NumHiddenRows() > 0)) return;

    TUpdateScope update(this);
    if (grouped) UnGroup();
    if (NormalRowCount(*this, fixedFooters_) <= 0) return;
    const int fixedRows = TBaseGrid::FixedRows();
    TGroupLevel main{ACol, GetAllColWidths(ACol), fixedRows > 0 ? GetGridCell(ACol, 0) : AnsiString()};
    if (sortSettings_->AutoSortForGrouping()) {
        sortSettings_->SetColumn(ACol);
        QSort();
    }

    // The runs of equal values, as first row and length.
    struct TRun {
        int First, Length;
        AnsiString Value;
    };
    std::vector<TRun> runs;
    const int last = RowCount() - fixedFooters_ - 1;
    for (int r = fixedRows; r <= last; ++r) {
        AnsiString value = GetGridCell(ACol, r);
        if (runs.empty() || value != runs.back().Value)
            runs.push_back(TRun{r, 1, std::move(value)});
        else
            ++runs.back().Length;
    }
    groupLevels_.assign(1, main);

    const bool summary = grouping_->Summary();
    // A merge the new rows fall into grows over them, row by row; otherwise all rows go in
    // in one pass.
    bool merged = false;
    for (int r = fixedRows; r <= last && !merged; ++r)
        for (int c = 0; c < TotalColCount() && !merged; ++c) merged = IsMergedCell(c, r);
    if (merged) {
        // From the bottom up, so that the rows above keep their places while rows go in.
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            if (summary) InsertRows(run->First + run->Length, 1);
            InsertRows(run->First, 1);
        }
    } else {
        std::vector<int> before;
        for (const TRun& run : runs) {
            before.push_back(run.First);
            if (summary) before.push_back(run.First + run.Length);
        }
        std::sort(before.begin(), before.end());
        InsertRowsBefore(before);
    }
    // The column goes before the nodes: a group on column 0 takes that column's cells along.
    RemoveCols(ACol, 1);
    const int shownValueCol = ACol == 0 ? 0 : 1;
    int header = fixedRows;
    for (const TRun& run : runs) {
        SetCellEx(shownValueCol, header, run.Value);
        AddNode(header, run.Length + 1);
        ColorGroupRow(header, shownValueCol, true);
        header += run.Length + 1;
        if (summary) {
            AddSummary(header);
            ColorGroupRow(header, shownValueCol, false);
            ++header;
        }
    }
    TFlagScope<bool> bypass(FBypassSelectCell, true);
    SetRow(fixedRows);
}

void ZIzeDavudaVeda::UnGroup() {
    if (groupLevels_.empty()) return;
    TUpdateScope update(this);
    while (groupLevels_.size() > 1) SubUnGroup(groupLevels_.back().Col);
    const TGroupLevel main = groupLevels_.front();
    ExpandAll();
    const int valueCol = main.Col == 0 ? 0 : 1;
    // Header and summary rows leave; each data row keeps the value of the header above it.
    std::vector<AnsiString> values;
    AnsiString current;
    int r = TBaseGrid::FixedRows();
    while (r <= RowCount() - fixedFooters_ - 1) {
        if (IsNode(r)) {
            const int span = GetNodeSpan(r);
            if (span > 0 && IsSummary(r + span)) RemoveRowsInternal(r + span, 1);
            current = GetGridCell(valueCol, r);
            RemoveNode(RemapRowInv(r));
            RemoveRowsInternal(r, 1);
        } else if (IsSummary(r)) {
            RemoveRowsInternal(r, 1);
        } else {
            values.push_back(current);
            ++r;
        }
    }
    // Columns removed meanwhile leave the group column at the end.
    const int col = std::min(main.Col, TotalColCount());
    InsertCols(col, 1);
    SetAllColWidths(col, main.Width);
    const int fixedRows = TBaseGrid::FixedRows();
    if (fixedRows > 0) SetGridCell(col, 0, main.Header);
    for (std::size_t k = 0; k < values.size(); ++k) SetGridCell(col, fixedRows + int(k), values[k]);
    groupLevels_.clear();
}

void ZIzeDavudaVeda::SubGroup(int ACol) {
    // The sub-group's value stands one column right of it.
    if (groupLevels_.empty() || ACol < TBaseGrid::FixedCols() || ACol + 1 >= TotalColCount()) return;
    if (NormalRowCount(*this, fixedFooters_) <= 0) return;
    for (std::size_t k = 1; k < groupLevels_.size(); ++k)
        if (groupLevels_[k].Col == ACol) return;

    TUpdateScope update(this);
    // Folded groups are split too.
    ExpandAll();
    const int fixedRows = TBaseGrid::FixedRows();
    groupLevels_.push_back(TGroupLevel{ACol, GetAllColWidths(ACol), fixedRows > 0 ? GetGridCell(ACol, 0) : AnsiString()});
    // Runs of equal values among the data rows; node and summary rows end a run.
    struct TRun {
        int First, Length;
    };
    std::vector<TRun> runs;
    AnsiString prev;
    bool open = false;
    for (int r = fixedRows; r <= RowCount() - fixedFooters_ - 1; ++r) {
        if (IsNode(r) || IsSummary(r)) {
            open = false;
            continue;
        }
        const AnsiString value = GetGridCell(ACol, r);
        if (open && value == prev) {
            ++runs.back().Length;
        } else {
            runs.push_back(TRun{r, 1});
            prev = value;
            open = true;
        }
    }
    const int valueCol = ACol + 1;
    // From the bottom up: the rows above keep their places.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const AnsiString value = GetGridCell(ACol, run->First);
        InsertChildRow(RemapRowInv(run->First), 0);
        const int h = run->First;
        SetCellEx(valueCol, h, value);
        for (int r = h + 1; r <= h + run->Length; ++r) SetGridCell(ACol, r, AnsiString());
        AddNode(RemapRowInv(h), run->Length + 1);
        if (TCellGraphic* g = NodeObject(h)) g->CellVar = ACol;
        ColorGroupRow(h, valueCol, true);
    }
    TFlagScope<bool> bypass(FBypassSelectCell, true);
    SetRow(fixedRows);
}

void ZIzeDavudaVeda::SubUnGroup(int ACol) {
    auto level = std::find_if(groupLevels_.begin() + (groupLevels_.empty() ? 0 : 1), groupLevels_.end(),
                              [ACol](const TGroupLevel& l) { return l.Col == ACol; });
    if (level == groupLevels_.end()) return;
    TUpdateScope update(this);
    ExpandAll();
    AnsiString current;
    bool seen = false;
    int r = TBaseGrid::FixedRows();
    while (r <= RowCount() - fixedFooters_ - 1) {
        TCellGraphic* g = NodeObject(r);
        if (g && std::holds_alternative<int>(g->CellVar) && std::get<int>(g->CellVar) == ACol) {
            current = GetGridCell(ACol + 1, r);
            seen = true;
            RemoveNode(RemapRowInv(r));
            RemoveChildRow(RemapRowInv(r));
        } else if (g) {
            // A main group's header: its data rows all lie under sub-group headers.
            seen = seen && GetNodeLevel(r) > 1;
            ++r;
        } else {
            // Summary rows never held the sub-group's value.
            if (seen && !IsSummary(r)) SetGridCell(ACol, r, current);
            ++r;
        }
    }
    groupLevels_.erase(level);
}

int ZIzeDavudaVeda::GroupCalc(int ACol, int Kind) {
    if (Kind < 1 || Kind > 5 || ACol < 0 || ACol >= TotalColCount()) return RowCount();
    TUpdateScope update(this);
    // Folded groups keep their rows among the hidden ones: open them for the count, fold
    // them again after (real rows do not move while rows are shown and hidden).
    std::vector<int> folded;
    for (int d = TBaseGrid::FixedRows(); d < RowCount(); ++d)
        if (IsNode(d) && GetNodeState(d)) folded.push_back(RemapRowInv(d));
    for (int real : folded) ExpandNode(real);

    const bool summary = grouping_->Summary();
    int r = TBaseGrid::FixedRows();
    while (r < RowCount()) {
        if (!IsNode(r)) {
            ++r;
            continue;
        }
        const int h = r, n = std::max(1, GetNodeSpan(r));
        const int target = summary && IsSummary(h + n) ? h + n : h;
        // A merged header's covered cells write into its base: the group's own label.
        if (!IsBaseCell(ACol, target)) {
            r = h + n;
            continue;
        }
        const int from = h + 1, to = std::min(h + n - 1, RowCount() - 1);
        double value = 0;
        switch (Kind) {
            case 1: value = ColumnSum(ACol, from, to); break;
            case 2: {
                // Over the data rows: sub-group headers hold no data of their own.
                int rows = 0;
                for (int k = from; k <= to; ++k)
                    if (!IsNode(k) && !IsSummary(k)) ++rows;
                value = rows > 0 ? ColumnSum(ACol, from, to) / rows : 0;
                break;
            }
            case 3: value = ColumnMin(ACol, from, to); break;
            case 4: value = ColumnMax(ACol, from, to); break;
            case 5: value = n - 1; break;
        }
        SetFloats(ACol, target, value);
        r = h + n;
    }
    for (auto it = folded.rbegin(); it != folded.rend(); ++it) ContractNode(*it);
    return RowCount();
}
