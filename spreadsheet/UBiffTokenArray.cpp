#include "spreadsheet/UBiffTokenArray.h"

#include <algorithm>

#include "platform/rtl/Bytes.h"

namespace {

struct TWalk {
    Integer RowPos = 0, RowDelta = 0, CopyRowDelta = 0;
    Integer ColPos = 0, ColDelta = 0, CopyColDelta = 0;
    Integer SharedRow = -1, SharedCol = -1;
    bool SheetMode = false;
    bool RelativeOnly = true;
    const TSheetInfo* Info = nullptr;
    // Set when the insertion or deletion changes which cells a reference reaches, not only
    // where they stand: it becomes #REF! or an area gains or loses rows or columns.
    bool* ReachChanged = nullptr;
    // Only looks: what the tokens reach is noted here and nothing moves.
    TTokenReach* Reach = nullptr;
    // Only gives the defined names their new indexes (Info->RenameName); nothing moves.
    bool Renumber = false;
};

constexpr Integer LastRow = 65535;
constexpr Integer LastCol = 255;

// One reference token being moved: its fields in the work copy, and whether it has become
// an error reference.
class TRefToken {
public:
    TRefToken(std::vector<Byte>& w, std::size_t pos, bool area, bool threeD)
        : w_(w), pos_(pos), area_(area), at_(pos + (threeD ? 3 : 1)) {}

    bool Area() const { return area_; }
    Integer Row(int i) const { return le::Load16(&w_[at_ + 2 * std::size_t(i)]); }
    Word ColField(int i) const { return le::Load16(&w_[ColAt(i)]); }
    Integer Col(int i) const { return ColField(i) & 0xFF; }
    bool RowRelative(int i) const { return ColField(i) & 0x8000; }
    bool ColRelative(int i) const { return ColField(i) & 0x4000; }
    int Count() const { return area_ ? 2 : 1; }

    void SetRow(int i, Integer v) { le::Store16(&w_[at_ + 2 * std::size_t(i)], Word(v)); }
    void SetCol(int i, Integer v) { le::Store16(&w_[ColAt(i)], Word((ColField(i) & 0xFF00) | (v & 0xFF))); }

    // tRef and tArea become tRefErr and tAreaErr (+6), the 3-D forms their error forms (+2).
    void MakeRefError() {
        const Byte id = BaseToken(w_[pos_]);
        if (id == 0x24 || id == 0x25) w_[pos_] = Byte(w_[pos_] + 6);
        else if (id == 0x3A || id == 0x3B) w_[pos_] = Byte(w_[pos_] + 2);
    }

    // Shifts a row (or column) field by delta; a field that leaves the sheet, or that lies in
    // the deleted range [rangeStart, rangeStart - delta) when deleteTest is on, makes the
    // token an error reference and is left as it was.
    void Shift(bool row, int i, Integer rangeStart, bool deleteTest, Integer delta) {
        const Integer v = row ? Row(i) : Col(i);
        if (deleteTest && delta < 0 && rangeStart >= 0 && v >= rangeStart && v < rangeStart - delta) {
            MakeRefError();
            return;
        }
        const Integer n = v + delta;
        if (n < 0 || n > (row ? LastRow : LastCol)) {
            MakeRefError();
            return;
        }
        row ? SetRow(i, n) : SetCol(i, n);
    }

private:
    std::size_t ColAt(int i) const { return at_ + (area_ ? 4 : 2) + 2 * std::size_t(i); }

    std::vector<Byte>& w_;
    std::size_t pos_;
    bool area_;
    std::size_t at_;  // first row field
};

// Rows (or columns) of an area when some are inserted (delta >= 0) or deleted at pos: the
// area follows the cells it covers, grows when the insertion falls inside it, shrinks when
// part of it is deleted, and becomes #REF! when all of it is. An area reaching the last row
// or column keeps reaching it, and one spanning them all (B:B, 2:2) stays whole, as other
// programs keep it: its total still counts every row.
void ShiftAreaSpan(TRefToken& t, bool row, Integer pos, Integer delta) {
    const Integer last = row ? LastRow : LastCol;
    const Integer a = row ? t.Row(0) : t.Col(0), b = row ? t.Row(1) : t.Col(1);
    if (a == 0 && b == last) return;
    auto set = [&](int i, Integer v) { row ? t.SetRow(i, v) : t.SetCol(i, v); };
    if (delta >= 0) {
        if (a >= pos) t.Shift(row, 0, pos, true, delta);
        if (b >= pos && b != last) t.Shift(row, 1, pos, true, delta);
        return;
    }
    if (pos <= a) {
        if (b < pos - delta) {
            t.MakeRefError();
            return;
        }
        set(0, std::max(pos, a + delta));
        if (b != last) set(1, b + delta);
    } else if (b < last && b >= pos) {
        set(1, std::max(pos - 1, b + delta));
    }
}

void MoveReference(std::vector<Byte>& w, std::size_t pos, bool area, bool threeD, const TWalk& p) {
    const TSheetInfo& info = *p.Info;
    Integer sheet = info.FormulaSheet;
    if (threeD && info.GetSheet) {
        sheet = info.GetSheet(le::Load16(&w[pos + 1]));
        if (p.SheetMode && sheet == info.FormulaSheet && info.SetSheet)
            le::Store16(&w[pos + 1], info.SetSheet(info.InsertSheet));
    }
    TRefToken t(w, pos, area, threeD);
    if (sheet == info.InsertSheet) {
        const Byte id = w[pos];
        const Integer rows = t.Row(t.Count() - 1) - t.Row(0), cols = t.Col(t.Count() - 1) - t.Col(0);
        if (!area) {
            if (t.Row(0) >= p.RowPos) t.Shift(true, 0, p.RowPos, true, p.RowDelta);
            if (t.Col(0) >= p.ColPos) t.Shift(false, 0, p.ColPos, true, p.ColDelta);
        } else {
            ShiftAreaSpan(t, true, p.RowPos, p.RowDelta);
            ShiftAreaSpan(t, false, p.ColPos, p.ColDelta);
        }
        if (p.ReachChanged && (w[pos] != id || t.Row(t.Count() - 1) - t.Row(0) != rows ||
                               t.Col(t.Count() - 1) - t.Col(0) != cols))
            *p.ReachChanged = true;
        // A whole column (row) keeps its place while the cells in it move or go: its cells
        // are others once a line moves that holds or precedes any cell.
        if (p.ReachChanged && area && w[pos] == id) {
            if (rows == LastRow && p.RowDelta != 0 && p.RowPos < info.UsedRows) *p.ReachChanged = true;
            if (cols == LastCol && p.ColDelta != 0 && p.ColPos < info.UsedCols) *p.ReachChanged = true;
        }
    } else if (threeD && p.ReachChanged && info.SheetsOf && (p.RowDelta != 0 || p.ColDelta != 0)) {
        // A range of sheets is not moved with one of them: it reaches other cells there.
        Integer first = -1, last = -1;
        if (info.SheetsOf(le::Load16(&w[pos + 1]), first, last) && first >= 0 && first <= info.InsertSheet &&
            info.InsertSheet <= last)
            *p.ReachChanged = true;
    }
    for (int i = 0; i < t.Count(); ++i) {
        if (p.CopyRowDelta != 0 && (!p.RelativeOnly || t.RowRelative(i))) t.Shift(true, i, -1, false, p.CopyRowDelta);
        if (p.CopyColDelta != 0 && (!p.RelativeOnly || t.ColRelative(i))) t.Shift(false, i, -1, false, p.CopyColDelta);
    }
    if (p.SharedRow >= 0) {
        for (int i = 0; i < t.Count(); ++i) {
            if (!p.RelativeOnly || t.RowRelative(i)) t.SetRow(i, (t.Row(i) + p.SharedRow) & 0xFFFF);
            if (!p.RelativeOnly || t.ColRelative(i)) t.SetCol(i, (t.Col(i) + p.SharedCol) & 0xFF);
        }
    }
}

// The cell a tExp or tTbl names (the master of its formula) moves with the sheet; it has no
// error form.
void MoveTable(std::vector<Byte>& w, std::size_t pos, const TWalk& p) {
    const TSheetInfo& info = *p.Info;
    if (info.InsertSheet != info.FormulaSheet || p.SharedRow > 0 || p.SharedCol > 0 || p.SheetMode) return;
    auto shift = [&](Integer v, Integer at, Integer delta, Integer copy, Integer last) {
        if (v >= at) {
            if (delta < 0 && at >= 0 && v < at - delta) throw ETokenException(w[pos]);
            v += delta;
        }
        v += copy;
        if (v < 0 || v > last) throw ETokenException(w[pos]);
        return v;
    };
    le::Store16(&w[pos + 1], Word(shift(le::Load16(&w[pos + 1]), p.RowPos, p.RowDelta, p.CopyRowDelta, LastRow)));
    w[pos + 3] = Byte(shift(w[pos + 3], p.ColPos, p.ColDelta, p.CopyColDelta, LastCol));
}

constexpr Word FuncOffset = 78, FuncIndirect = 148;

// What one token reaches, for a walk that only looks.
void NoteReach(std::vector<Byte>& w, std::size_t pos, bool ref, bool area, bool threeD, const TWalk& p) {
    TTokenReach& r = *p.Reach;
    const Integer own = p.Info->FormulaSheet;
    const Byte id = BaseToken(w[pos]);
    auto add = [&](Integer first, Integer last, Integer r1, Integer r2, Integer c1, Integer c2) {
        r.Areas.push_back({first, last, std::min(r1, r2), std::max(r1, r2), std::min(c1, c2), std::max(c1, c2)});
    };
    switch (id) {
    case 0x01:  // the master cell of an array: its results come from there
        if (own < 0) r.Unknown = true;
        else add(own, own, le::Load16(&w[pos + 1]), le::Load16(&w[pos + 1]), w[pos + 3], w[pos + 3]);
        return;
    case 0x21:
    case 0x22: {
        const Word f = Word(le::Load16(&w[pos + (id == 0x21 ? 1 : 2)]) & 0x7FFF);
        if (f == FuncIndirect || f == FuncOffset) r.Unknown = true;
        return;
    }
    case 0x23: r.Names.push_back(le::Load16(&w[pos + 1])); return;
    case 0x02:  // a data table, a name of another book, references relative to a cell
    case 0x39:
    case 0x2C:
    case 0x2D: r.Unknown = true; return;
    default: break;
    }
    if (!ref || id == 0x2A || id == 0x2B || id == 0x3C || id == 0x3D) return;
    const TRefToken t(w, pos, area, threeD);
    Integer first = own, last = own;
    if (threeD) {
        const Word index = le::Load16(&w[pos + 1]);
        if (!p.Info->SheetsOf || !p.Info->SheetsOf(index, first, last)) return;  // another book
        r.SheetRefs.push_back(index);
        if (first < 0 || last < 0) return;  // a deleted sheet: #REF!
    } else if (own < 0) {
        r.Unknown = true;
        return;
    }
    add(std::min(first, last), std::max(first, last), t.Row(0), t.Row(t.Count() - 1), t.Col(0), t.Col(t.Count() - 1));
}

// A name token (tName, or tNameX through an entry of this workbook) takes its name's new
// index; one whose name went becomes the #REF! reference of its size and class.
void RenumberName(std::vector<Byte>& w, std::size_t pos, const TWalk& p) {
    const TSheetInfo& info = *p.Info;
    const bool external = BaseToken(w[pos]) == 0x39;
    Integer first, last;
    if (external && (!info.SheetsOf || !info.SheetsOf(le::Load16(&w[pos + 1]), first, last))) return;
    const std::size_t at = pos + (external ? 3 : 1);
    const Word old = le::Load16(&w[at]);
    const Word now = info.RenameName(old);
    if (now != 0 || old == 0) {
        le::Store16(&w[at], now);
        return;
    }
    // tName 0x23 -> tRefErr 0x2A, tNameX 0x39 -> tRefErr3d 0x3C, the class bits kept.
    w[pos] = Byte(w[pos] + (external ? 0x3C - 0x39 : 0x2A - 0x23));
    std::fill(w.begin() + std::ptrdiff_t(at), w.begin() + std::ptrdiff_t(at + 4), Byte(0));
    if (p.ReachChanged) *p.ReachChanged = true;
}

void Walk(std::vector<Byte>& data, std::size_t start, std::size_t end, const TWalk& p) {
    if (start > end || end > data.size()) RaiseWorkbook(BiffMessages::ErrExcelInvalid);
    // The walk works on a copy of the tokens; a token it cannot pass leaves them unchanged.
    std::vector<Byte> w(data.begin() + std::ptrdiff_t(start), data.begin() + std::ptrdiff_t(end));
    const TTokenView v{w.data(), 0, w.size()};
    std::size_t pos = 0;
    while (pos < w.size()) {
        const Byte raw = w[pos];
        const Byte id = BaseToken(raw);
        std::size_t length = 0;
        bool ref = false, area = false, threeD = false;
        if (id >= 0x03 && id <= 0x16) {
            length = 1;
        } else {
            switch (id) {
            case 0x17:
                v.Need(pos + 1, 2, raw);
                length = 1 + std::size_t(GetStrLen(false, w, pos + 1));
                break;
            case 0x19:
                length = 4;
                if (v.U8(pos + 1, raw) & 0x04) length += 2 * (std::size_t(v.U16(pos + 2, raw)) + 1);
                break;
            case 0x1C:
            case 0x1D: length = 2; break;
            case 0x1E:
            case 0x21: length = 3; break;
            case 0x22: length = 4; break;
            case 0x1F: length = 9; break;
            case 0x01:  // tExp: the master cell of an array or shared formula
            case 0x02: length = 5; break;
            case 0x29: length = 3; break;  // tMemFunc: its sub-expression's tokens follow and are walked
            case 0x20: length = 8; break;
            case 0x23: length = 5; break;
            case 0x39: length = 7; break;
            case 0x24:
            case 0x2A: length = 5, ref = true; break;
            case 0x25:
            case 0x2B: length = 9, ref = area = true; break;
            case 0x3A:
            case 0x3C: length = 7, ref = threeD = true; break;
            case 0x3B:
            case 0x3D: length = 11, ref = area = threeD = true; break;
            case 0x2C:
            case 0x2D:
                length = id == 0x2C ? 5 : 9;
                if (p.SharedRow >= 0) {
                    v.Need(pos, length, raw);
                    w[pos] = Byte(raw - 8);
                    ref = true;
                    area = id == 0x2D;
                }
                break;
            default:
                throw ETokenException(raw);
            }
        }
        v.Need(pos, length, raw);
        if (p.Reach) {
            NoteReach(w, pos, ref, area, threeD, p);
            pos += length;
            continue;
        }
        if (p.Renumber) {
            if (id == 0x23 || id == 0x39) RenumberName(w, pos, p);
            pos += length;
            continue;
        }
        if (id == 0x01 || id == 0x02) MoveTable(w, pos, p);
        if (id == 0x23 && p.SheetMode && p.Info->RenameName)
            le::Store16(&w[pos + 1], p.Info->RenameName(le::Load16(&w[pos + 1])));
        if (ref) MoveReference(w, pos, area, threeD, p);
        pos += length;
    }
    if (!p.Reach) std::copy(w.begin(), w.end(), data.begin() + std::ptrdiff_t(start));
}

// A walk that tells through changed what its ReachChanged notes; set only when the whole walk
// succeeds (a walk that fails changes nothing, this included).
void WalkNoting(std::vector<Byte>& data, std::size_t start, std::size_t end, TWalk& p, bool* changed) {
    bool noted = false;
    p.ReachChanged = &noted;
    Walk(data, start, end, p);
    if (changed && noted) *changed = true;
}

}  // namespace

void ArrangeInsertRowsAndCols(std::vector<Byte>& data, std::size_t start, std::size_t end, Integer rowPos,
                              Integer rowDelta, Integer copyRowDelta, Integer colPos, Integer colDelta,
                              Integer copyColDelta, const TSheetInfo& sheetInfo, bool relativeOnly,
                              bool* reachChanged) {
    TWalk p;
    p.RowPos = rowPos;
    p.RowDelta = rowDelta;
    p.CopyRowDelta = copyRowDelta;
    p.ColPos = colPos;
    p.ColDelta = colDelta;
    p.CopyColDelta = copyColDelta;
    p.RelativeOnly = relativeOnly;
    p.Info = &sheetInfo;
    WalkNoting(data, start, end, p, reachChanged);
}

void ArrangeInsertSheets(std::vector<Byte>& data, std::size_t start, std::size_t end, const TSheetInfo& sheetInfo) {
    TWalk p;
    p.SheetMode = true;
    p.Info = &sheetInfo;
    Walk(data, start, end, p);
}

void RenumberNames(std::vector<Byte>& data, std::size_t start, std::size_t end, const TSheetInfo& sheetInfo,
                   bool* lost) {
    TWalk p;
    p.Renumber = true;
    p.Info = &sheetInfo;
    WalkNoting(data, start, end, p, lost);
}

void ArrangeSharedFormulas(std::vector<Byte>& data, std::size_t start, std::size_t end, Integer row, Integer col) {
    TSheetInfo info;
    info.InsertSheet = 0;
    info.FormulaSheet = 0;
    TWalk p;
    p.SharedRow = row;
    p.SharedCol = col;
    p.Info = &info;
    Walk(data, start, end, p);
}

void CollectReach(const Byte* tokens, std::size_t size, Integer formulaSheet,
                  const std::function<bool(Word, Integer&, Integer&)>& sheetsOf, TTokenReach& reach) {
    TSheetInfo info;
    info.FormulaSheet = formulaSheet;
    info.SheetsOf = sheetsOf;
    TWalk p;
    p.Info = &info;
    p.Reach = &reach;
    std::vector<Byte> data(tokens, tokens + size);
    try {
        Walk(data, 0, size, p);
    } catch (const EWorkbookException&) {
        reach.Unknown = true;  // a token not understood may reach anything
    }
}
