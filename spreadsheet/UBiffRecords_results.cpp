// Stored formula results after an edit: a formula keeps the result its file gave only while
// nothing it reaches changed, as readers that do not calculate show that result. What
// changed: cells set, cells that moved under a whole column or row or a defined name, a sheet
// deleted, and the formulas reset for that, in turn.

#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UBiffTokenArray.h"

namespace {

// A chain of formulas over formulas longer than this is settled sheet by sheet.
constexpr int MaxPasses = 64;

void Collect(std::span<const Byte> body, std::size_t lengthAt, std::size_t tokensAt, Integer sheet,
             const std::function<bool(Word, Integer&, Integer&)>& sheetsOf, TTokenReach& reach) {
    if (body.size() < tokensAt) {
        reach.Unknown = true;
        return;
    }
    const std::size_t length = std::min<std::size_t>(le::Load16(body.data() + lengthAt), body.size() - tokensAt);
    CollectReach(body.data() + tokensAt, length, sheet, sheetsOf, reach);
}

// A formula still to be looked at: where it is and the areas it reaches.
struct TOpenFormula {
    Integer Sheet;
    TCellRecordList* Row;
    int Index;
    std::vector<TTokenReach::TArea> Areas;
};

}  // namespace

TWorkbook::TResultChanges TWorkbook::NewChanges() const {
    TResultChanges c;
    c.Cells.resize(std::size_t(sheets_.Count()));
    return c;
}

void TWorkbook::ResetStaleResults() {
    TResultChanges changes = NewChanges();
    ResetStaleResults(changes);
}

void TWorkbook::ChangeName(Integer index, const std::function<void(TNameRecord&)>& change) {
    TNameRecord& name = *globals_.Names().Items(index);
    // Cells set before are looked at where they stand now.
    ResetStaleResults();
    const std::vector<Byte> before = name.Data().ToVector();
    change(name);
    if (name.Data().ToVector() == before) return;
    TResultChanges changes = NewChanges();
    changes.Names.resize(std::size_t(globals_.Names().Count()) + 1);
    changes.Names[std::size_t(index) + 1] = true;
    ResetStaleResults(changes);
}

TSheetInfo TWorkbook::MoveInfo(Integer sheet, Integer formulaSheet, TResultChanges& changes) {
    TSheetInfo info = SheetInfo(sheet, formulaSheet);
    if (const TWorkSheet* ws = GetWorkSheets(sheet)) {
        info.UsedRows = ws->Cells().LastRowFrom(0) + 1;
        info.UsedCols = ws->Cells().LastColFrom(0) + 1;
    }
    if (formulaSheet >= 0 && std::size_t(formulaSheet) < changes.Cells.size())
        info.ResultReset = [&changes, formulaSheet](Integer row, Integer col) {
            changes.Cells[std::size_t(formulaSheet)].Note(row, col);
        };
    return info;
}

void TWorkbook::ResetStaleResults(TResultChanges& ch) {
    const int sheets = sheets_.Count();
    ch.Cells.resize(std::size_t(sheets));
    bool any = ch.Moved;
    for (int s = 0; s < sheets; ++s) {
        if (auto* ws = dynamic_cast<TWorkSheet*>(sheets_.GetItems(s))) ch.Cells[std::size_t(s)].Take(ws->Cells().Changed());
        any = any || !ch.Cells[std::size_t(s)].Empty();
    }
    for (bool b : ch.Names) any = any || b;
    for (bool b : ch.SheetRefs) any = any || b;
    if (!any) return;

    const TReferences& refs = globals_.References();
    const std::function<bool(Word, Integer&, Integer&)> sheetsOf = [&refs](Word ref, Integer& first, Integer& last) {
        return refs.LocalSheets(ref, first, last);
    };
    // A reach that cannot stand: unknown, or through a changed external-sheet entry.
    auto lost = [&](const TTokenReach& r) {
        if (r.Unknown) return true;
        for (Word x : r.SheetRefs)
            if (x < ch.SheetRefs.size() && ch.SheetRefs[x]) return true;
        return false;
    };

    // Each name's areas with those of the names it names; a name is lost when any of them is.
    const TNameRecordList& names = globals_.Names();
    const int nameCount = names.Count();
    std::vector<TTokenReach> own(static_cast<std::size_t>(nameCount));
    for (int i = 0; i < nameCount; ++i) {
        const std::vector<Byte> f = names.Items(i)->Formula();
        Collect(f, 0, 2, -1, sheetsOf, own[std::size_t(i)]);
        if (std::size_t(i + 1) < ch.Names.size() && ch.Names[std::size_t(i + 1)]) own[std::size_t(i)].Unknown = true;
    }
    struct TFlat {
        std::vector<TTokenReach::TArea> Areas;
        bool Lost = false;
    };
    std::vector<TFlat> flat(static_cast<std::size_t>(nameCount));
    for (int i = 0; i < nameCount; ++i) {
        std::vector<bool> seen(static_cast<std::size_t>(nameCount));
        std::vector<int> todo{i};
        seen[std::size_t(i)] = true;
        TFlat& f = flat[std::size_t(i)];
        while (!todo.empty()) {
            const TTokenReach& r = own[std::size_t(todo.back())];
            todo.pop_back();
            f.Lost = f.Lost || lost(r);
            f.Areas.insert(f.Areas.end(), r.Areas.begin(), r.Areas.end());
            for (Word n : r.Names) {
                if (n == 0 || n > nameCount) f.Lost = true;
                else if (!seen[n - 1u]) seen[n - 1u] = true, todo.push_back(n - 1);
            }
        }
    }

    auto forget = [&](Integer sheet, TCellRecordList* row, int index) {
        if (auto* f = dynamic_cast<TFormulaRecord*>(row->Items(index))) f->ForgetResult();
        ch.Cells[std::size_t(sheet)].Note(row->RowAt(index), row->Column(index));
    };

    // Every formula: reset when its reach is lost, else kept to look at.
    std::vector<TOpenFormula> open;
    for (int s = 0; s < sheets; ++s) {
        TWorkSheet* ws = GetWorkSheets(s);
        if (!ws) continue;
        TCellList& cells = ws->Cells().Cells();
        for (int r = 0; r < cells.Count(); ++r) {
            TCellRecordList* row = cells.Row(r);
            for (int i = 0; i < row->Count(); ++i) {
                if (row->IdAt(i) != BiffIds::FORMULA) continue;
                // One left to be calculated is looked at too: its result reads as an empty
                // text, as a formula's own empty text does, and the formulas over it in turn.
                const std::span<const Byte> body = row->FormulaBodyAt(i);
                TTokenReach reach;
                Collect(body, 20, 22, s, sheetsOf, reach);
                if (!row->IsPlain(i))
                    if (auto* f = dynamic_cast<TFormulaRecord*>(row->Items(i)); f && f->ArrayRecord()) {
                        const TRecordBody& a = f->ArrayRecord()->Data();
                        Collect({a.data(), a.size()}, 12, 14, s, sheetsOf, reach);
                    }
                bool reset = lost(reach);
                for (Word n : reach.Names) {
                    if (n == 0 || n > nameCount || flat[n - 1u].Lost) reset = true;
                    else reach.Areas.insert(reach.Areas.end(), flat[n - 1u].Areas.begin(), flat[n - 1u].Areas.end());
                }
                if (reset) forget(s, row, i);
                else open.push_back({s, row, i, std::move(reach.Areas)});
            }
        }
    }

    // Formulas over changed cells, until none is left; a reset formula is a changed cell.
    auto hits = [&](const TOpenFormula& f, bool wholeSheets) {
        for (const TTokenReach::TArea& a : f.Areas)
            for (Integer sh = std::max(a.FirstSheet, 0); sh <= a.LastSheet && sh < sheets; ++sh) {
                const TChangedCells& c = ch.Cells[std::size_t(sh)];
                if (wholeSheets ? !c.Empty() : c.Hits(a.FirstRow, a.LastRow, a.FirstCol, a.LastCol)) return true;
            }
        return false;
    };
    for (int pass = 0; !open.empty(); ++pass) {
        const bool wholeSheets = pass >= MaxPasses;
        const std::size_t before = open.size();
        std::size_t kept = 0;
        for (std::size_t k = 0; k < open.size(); ++k) {
            if (hits(open[k], wholeSheets)) forget(open[k].Sheet, open[k].Row, open[k].Index);
            // Not onto itself: a vector moved onto itself is left empty, and so its reach.
            else if (kept++ != k) open[kept - 1] = std::move(open[k]);
        }
        open.resize(kept);
        if (kept == before) break;
    }
}
