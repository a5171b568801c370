/*
 * Loads, edits, sizes and writes the sheets of a BIFF8 workbook. A worksheet's stream is split on
 * loading: cells go into per-row lists, while rows, columns, ranges, notes, links and the drawing
 * go into stores of their own. Loose records stay in order in a leading, a middle and a trailing
 * list. Saving and sizing share one walk, with a null stream meaning that bytes are just counted.
 * Cached pointers to settings records point into the loose lists and are set again after a copy.
 * Row and column insertions check for room first and then shift the stores in turn.
 */
#include "spreadsheet/UBiffSheet.h"

#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffClientData.h"
#include "spreadsheet/UBiffCondFmt.h"
#include "spreadsheet/UDreMessages.h"
#include "spreadsheet/UBiffEncodeFormula.h"
#include "spreadsheet/UBiffFormulaParser.h"
#include "spreadsheet/UBiffFormulaRecords.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffWorkbookGlobals.h"

using namespace BiffMessages;

void RefuseRow(Integer row) { RaiseWorkbook(ErrInvalidRow, row); }
void RefuseColumn(Integer column) { RaiseWorkbook(ErrInvalidCol, column); }

namespace {
// The four margin ids are consecutive, so an id minus MARGIN_FIRST is the index into margins_:
// 0x0026 gives 0 and 0x0029 gives 3. GetMargins and SetMargins read those indexes as left, right,
// top and bottom.
constexpr Word MARGIN_FIRST = 0x0026, MARGIN_LAST = 0x0029, PRINTGRIDLINES = 0x002B;

// A record of one cell.
bool IsSingleCellRecord(Word id) {
    // The worksheet loader casts records of these ids to TCellRecord, and NextRecord puts them in
    // the cell arena. An id may be added here only if its record class derives from TCellRecord.
    switch (id) {
    case BiffIds::FORMULA:
    case BiffIds::NUMBER:
    case BiffIds::RK:
    case BiffIds::LABELSST:
    case BiffIds::LABEL:
    case BiffIds::BLANK:
    case BiffIds::BOOLERR: return true;
    default: return false;
    }
}

// A record of the cell block, which starts with DIMENSIONS.
bool IsCellBlockRecord(Word id) {
    // The first of these ids moves the worksheet loader from the leading list to the middle one,
    // so loose records that come after it are written behind the cells again.
    switch (id) {
    case BiffIds::DIMENSIONS:
    case BiffIds::ROW:
    case BiffIds::MULRK:
    case BiffIds::MULBLANK:
    case BiffIds::RSTRING: return true;
    default: return IsSingleCellRecord(id);
    }
}
}  // namespace

// ---- TCellList --------------------------------------------------------------------------
void TCellList::Extend(int count) {
    // The argument is a number of rows, not a last index: reaching row 5 takes a count of 6. A
    // smaller count is ignored, so nothing shrinks here.
    if (count <= Count()) return;
    // Rows tend to arrive one by one, and reserving exactly the count each time would move all of
    // them at every step. Doubling avoids that: with room for 8 rows and a count of 9, 16 are
    // reserved.
    if (std::size_t(count) > rows_.capacity()) rows_.reserve(std::max(std::size_t(count), rows_.capacity() * 2));
    while (Count() < count) rows_.emplace_back(arena_);
}

void TCellList::InsertRow(int at, TCellRecordList&& row) {
    // An index equal to Count() is accepted and appends. Lists from that index on move up by one,
    // but the row numbers stored in their cells do not change here; InsertAndCopyRows shifts those
    // beforehand.
    if (at < 0 || at > Count()) RaiseFmt<EListError>("List index out of bounds (%d)", at);
    rows_.insert(rows_.begin() + at, std::move(row));
}

void TCellList::Delete(int row) {
    // Count() itself is out of range here, unlike in InsertRow. Later lists move down by one
    // index, and the caller corrects the row numbers inside their cells, as TCells::DeleteRows
    // does.
    if (row < 0 || row >= Count()) RaiseFmt<EListError>("List index out of bounds (%d)", row);
    rows_.erase(rows_.begin() + row);
}

void TCellList::FinishLoad() {
    for (int r = 0; r < Count(); ++r) {
        TCellRecordList* list = Row(r);
        // Nothing sorts while loading: a row still sorted was appended with columns rising.
        if (list->Sorted()) continue;
        list->Sort();  // stable: of two records for one cell, the later one comes last
        // Runs from the end so that a deletion does not disturb pairs still to be compared.
        // Columns 3, 1, 3 sort to 1, 3, 3; at i = 2 the entry at index 1 goes, and the record read
        // last stays.
        for (int i = list->Count() - 1; i > 0; --i)
            if (list->Column(i) == list->Column(i - 1)) list->Delete(i - 1);
    }
}

void TCellList::FixFormulas(TShrFmlaRecordList& shared) {
    // Runs after loading, when the list of shared formulas is complete. IsPlain is asked before
    // Items because Items makes a record out of a formula kept as bytes, which would be wasted
    // work here.
    if (shared.Count() == 0) return;
    for (int r = 0; r < Count(); ++r) {
        TCellRecordList* list = Row(r);
        for (int i = 0; i < list->Count(); ++i) {
            // A formula kept as loaded points at no shared formula (KeepsLoadedFormula).
            if (list->IdAt(i) == BiffIds::FORMULA && !list->IsPlain(i))
                FixFormulaTokens(static_cast<TFormulaRecord*>(list->Items(i)), shared);
        }
    }
}

void TCellList::FixFormulaTokens(TFormulaRecord* formula, TShrFmlaRecordList& shared) {
    // The key must be built as the SHRFMLA branch of the loader builds it, with the column in the
    // high 16 bits: row 5, column 2 gives 0x00020005. A formula that is no such reference, or
    // whose key is not in the list, stays as it is.
    Cardinal key;
    int at;
    if (formula->IsExp(key) && shared.Find(key, at)) formula->MixShared(shared.Items(at)->Data().ToVector());
}

void TCellList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                         const TSheetInfo& sheetInfo) {
    // A negative count stands for a deletion, as DeleteRows and DeleteCols pass it. All rows are
    // visited, also those before the position, because their formulas may refer to cells behind
    // it.
    for (int r = 0; r < Count(); ++r) Row(r)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

void TCellList::CheckArrange(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                             const TSheetInfo& sheetInfo) const {
    // A dry run of ArrangeInsertRowsAndCols: formulas are shifted as copies that are thrown away,
    // so the one outcome is an exception from a formula that cannot take the move. Deleted
    // positions belong to the sheet being edited; on another sheet the cell at the same place
    // survives and has to be tried.
    const bool ownSheet = sheetInfo.InsertSheet == sheetInfo.FormulaSheet;
    // With pos 10 and count -3 this covers 10 to 12, since v has to stay below 10 + 3. A positive
    // count deletes nothing, so the test is then false.
    auto deleted = [](Integer v, Integer pos, Integer count) { return count < 0 && v >= pos && v < pos - count; };
    for (int r = 0; r < Count(); ++r) {
        if (ownSheet && deleted(r, rowPos, rowCount)) continue;
        TCellRecordList* list = Row(r);
        for (int i = 0; i < list->Count(); ++i) {
            if (list->IdAt(i) != BiffIds::FORMULA || (ownSheet && deleted(list->Column(i), colPos, colCount))) continue;
            std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(list->Items(i));
            static_cast<TCellRecord&>(*copy).ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
        }
    }
}

void TCellList::CheckCopies(Integer first, Integer last, Integer dest, Integer count, bool columns,
                            const TSheetInfo& sheetInfo) const {
    if (count <= 0 || last < first) return;
    // Tries the copies an insertion would make, again on throwaway records. With first 2, last 4
    // and count 2 the span is 3 and 6 positions are inserted; for dest 10 the source at 3 lands on
    // 11 and on 14.
    const Integer span = last - first + 1, inserted = span * count;
    for (int r = 0; r < Count(); ++r) {
        TCellRecordList* list = Row(r);
        for (int i = 0; i < list->Count(); ++i) {
            const Integer pos = columns ? list->Column(i) : r;
            if (list->IdAt(i) != BiffIds::FORMULA || pos < first || pos > last) continue;
            const TCellRecord* cell = list->Items(i);
            for (Integer k = 0; k < count; ++k) {
                const Integer at = dest + k * span + (pos - first);
                std::unique_ptr<TBaseRecord> made = TBaseRecord::CopyTo(cell);
                auto& copy = static_cast<TCellRecord&>(*made);
                if (columns) {
                    // Follows the order of the real insertion: first the shift caused by the
                    // inserted block, then the move to the target. The offset is measured from the
                    // copy after its shift, because that step may already have changed its column.
                    copy.ArrangeInsertRowsAndCols(0, 0, dest, inserted, sheetInfo);
                    copy.ArrangeCopyRowsAndCols(0, at - copy.GetColumn());
                } else {
                    copy.ArrangeInsertRowsAndCols(dest, inserted, 0, 0, sheetInfo);
                    copy.ArrangeCopyRowsAndCols(at - copy.GetRow(), 0);
                }
            }
        }
    }
}

const TBaseRecord* TCellList::Follower(Word row, Word col, bool table) {
    // Looks up the array or table record that hangs on a formula cell. The errors differ: no
    // formula at that place gives ErrShrFmlaNotFound, while a formula without the wanted record
    // gives ErrBadFormula with the cell's position. Both callers copy the bytes out at once and
    // keep no pointer into the formula.
    if (row >= Count()) RaiseWorkbook(ErrInvalidRow, row);
    TCellRecord* cell = Find(row, col);
    if (!cell || cell->Id() != BiffIds::FORMULA) RaiseWorkbook(ErrShrFmlaNotFound);
    auto* f = static_cast<TFormulaRecord*>(cell);
    const TBaseRecord* r = table ? static_cast<const TBaseRecord*>(f->TableRecord()) : f->ArrayRecord();
    if (!r) RaiseWorkbook(BiffFormulaMessages::ErrBadFormula, row, col, 1);
    return r;
}

std::vector<Byte> TCellList::ArrayFormula(Word row, Word col) { return Follower(row, col, false)->Data().ToVector(); }
std::vector<Byte> TCellList::TableFormula(Word row, Word col) { return Follower(row, col, true)->Data().ToVector(); }

// ---- TCells -----------------------------------------------------------------------------
TCells::TCells(TWorkbookGlobals* globals, TColInfoList* colInfo)
    : globals_(globals), colInfo_(colInfo), rows_(&arena_), cells_(globals, &arena_) {}

void TCells::AddCell(std::unique_ptr<TCellRecord> record) { cells_.AddRecord(record.release()); }

void TCells::AddMultipleCells(TMultipleValueRecord& record) {
    AddMultipleCells(record.Id(), record.Data().data(), record.DataSize());
}

// Splits a run of cells in one row into single plain cells. The body starts with the row and the
// first column, four bytes, so entry i of a MULRK begins at 4 + 6 * i and belongs to column first
// + i. The caller supplies rowOf, which lets the bulk loader reuse the row it has at hand.
template <class RowOf>
void TCells::AddMultipleCellsTo(Word id, const Byte* body, std::size_t size, RowOf&& rowOf) {
    // Has to come before the loads below, which read the body by raw offset.
    const std::size_t n = TMultipleValueRecord::CheckedEntryCount(id, body, size);
    const std::size_t width = TMultipleValueRecord::EntryWidth(id);
    const Word cellId = id == BiffIds::MULRK ? BiffIds::RK : BiffIds::BLANK;
    const Word row = le::Load16(body), first = le::Load16(body + 2);
    // An empty run leaves before rowOf is called, so it creates no row.
    if (n == 0) return;
    // One row for the whole run.
    TCellRecordList& list = rowOf(row);
    for (std::size_t i = 0; i < n; ++i) {
        const Byte* entry = body + 4 + width * i;
        // A six-byte entry is a format index followed by a four-byte number; otherwise the entry
        // is the format index alone and the cell becomes a blank.
        if (width == 6) list.AddPlain(cellId, row, Word(first + i), le::Load16(entry), entry + 2, 4, 0, nullptr);
        else list.AddPlain(cellId, row, Word(first + i), le::Load16(entry), nullptr, 0, 0, nullptr);
    }
}

void TCells::AddMultipleCells(Word id, const Byte* body, std::size_t size) {
    AddMultipleCellsTo(id, body, size, [this](Word row) -> TCellRecordList& { return cells_.RowToAdd(row); });
}

// Row, column and format index take two bytes each, so a value starts at offset 6: eight bytes for
// NUMBER, two for BOOLERR, none for BLANK and four for RK, which the default branch takes. Nothing
// is measured here; the loaders compare the body's size with PlainSize before they call.
template <class RowOf>
[[gnu::always_inline]] inline void TCells::AddPlainCellTo(Word id, const Byte* body, TSST* sst, RowOf&& rowOf) {
    const Word row = le::Load16(body), column = le::Load16(body + 2), xf = le::Load16(body + 4);
    switch (id) {
    case BiffIds::NUMBER: rowOf(row).AddPlain(id, row, column, xf, body + 6, 8, 0, nullptr); return;
    case BiffIds::BOOLERR: rowOf(row).AddPlain(id, row, column, xf, body + 6, 2, 0, nullptr); return;
    case BiffIds::BLANK: rowOf(row).AddPlain(id, row, column, xf, nullptr, 0, 0, nullptr); return;
    case BiffIds::LABELSST: break;
    default: rowOf(row).AddPlain(id, row, column, xf, body + 6, 4, 0, nullptr); return;
    }
    // As a text record binds itself: an index outside the file's own strings refuses the
    // workbook (the texts of rich cells read so far stand after them).
    const Cardinal index = le::Load32(body + 6);
    if (!sst || index >= Cardinal(sst->IndexLimit())) RaiseWorkbook(ErrExcelInvalid);
    const Cardinal entry = sst->GetItems(int(index));
    rowOf(row).AddPlain(id, row, column, xf, body + 6, 4, entry, sst);
    // Counted last, so that the string's reference count is still unchanged if storing the cell
    // throws.
    sst->AddRef(entry);
}

void TCells::AddPlainCell(Word id, const Byte* body, TSST* sst) {
    AddPlainCellTo(id, body, sst, [this](Word row) -> TCellRecordList& { return cells_.RowToAdd(row); });
}

// Takes records straight from the buffered bytes until one needs more care, and returns the number
// of bytes used. `last` becomes the id of the last record taken and keeps its value when there was
// none. `formula` notes where the latest kept formula lies, for a record behind it that belongs to
// it.
std::size_t TCells::LoadPlainRecords(const Byte* const bytes, const std::size_t size, TSST* sst, Word& last,
                                     TKeptFormula& formula) {
    const Byte* p = bytes;
    const Byte* const end = bytes + size;
    // A row's cells come together: the row taken last is taken again without a look.
    TCellRecordList* list = nullptr;
    // No Word equals -1, so the first record fetches its list. The remembered pointer stays good
    // because, while this loop runs, cell rows are added through this lambda alone, and a new row
    // replaces the pointer.
    int listRow = -1;
    auto rowOf = [&](Word row) -> TCellRecordList& {
        if (row != listRow) [[unlikely]] {
            list = &cells_.RowToAdd(row);
            listRow = row;
        }
        return *list;
    };
    // Eight bytes are the header of this record and that of the next, whose id helps to decide
    // whether this one can be taken.
    while (std::size_t(end - p) >= 8) {
        const Word id = le::Load16(p);
        const std::size_t n = le::Load16(p + 2);
        const Byte* const body = p + 4;
        // The loop condition leaves at least four bytes behind the header, so the subtraction
        // cannot wrap. They are reserved for the next header: a body of 10 bytes needs 14 here. A
        // record followed by an attached one is left to the slower path.
        if (std::size_t(end - body) - 4 < n || IsAttachedRecord(le::Load16(body + n))) break;
        // One look at the id: each plain cell's add is made for its id.
        auto plain = [&](Word plainId) __attribute__((always_inline)) {
            // A body of another size than the plain one for its id is not taken, and the caller
            // reads it in its own way.
            if (n != std::size_t(TCellSlot::PlainSize(plainId))) return false;
            AddPlainCellTo(plainId, body, sst, rowOf);
            return true;
        };
        bool taken = true;
        switch (id) {
        case BiffIds::NUMBER: taken = plain(BiffIds::NUMBER); break;
        case BiffIds::RK: taken = plain(BiffIds::RK); break;
        case BiffIds::LABELSST: taken = plain(BiffIds::LABELSST); break;
        case BiffIds::BLANK: taken = plain(BiffIds::BLANK); break;
        case BiffIds::BOOLERR: taken = plain(BiffIds::BOOLERR); break;
        case BiffIds::MULRK:
        case BiffIds::MULBLANK: AddMultipleCellsTo(id, body, n, rowOf); break;
        case BiffIds::ROW:
            // A ROW of the usual size is kept as bytes; one of another size ends the run and is
            // built as a record by LoadCellRecords.
            if ((taken = n == TRowRecord::BodySize)) rows_.AddLoaded(body);
            break;
        case BiffIds::FORMULA:
            // A shared formula's body follows its first cell, which is read as a record.
            taken = le::Load16(body + n) != BiffIds::SHRFMLA && KeepsLoadedFormula(body, n);
            if (taken) {
                formula.Row = le::Load16(body);
                formula.Index = AddLoadedFormulaTo(body, n, rowOf);
            }
            break;
        default: taken = false; break;
        }
        if (!taken) break;
        // Moves on after the record has been stored, so the returned length covers whole records
        // and a refused one is met again at its header.
        p = body + n;
        last = id;
    }
    return std::size_t(p - bytes);
}

// Keeps a formula as bytes in the arena instead of making a record: two bytes for the length, then
// the body, so a body of 30 bytes takes 32. The mark is set in this copy, and the bytes of the
// stream stay untouched.
template <class RowOf>
int TCells::AddLoadedFormulaTo(const Byte* body, std::size_t size, RowOf&& rowOf) {
    auto* kept = static_cast<Byte*>(arena_.Allocate(2 + size));
    le::Store16(kept, Word(size));
    std::memcpy(kept + 2, body, size);
    MarkLoadedFormula(kept + 2);
    TCellSlot cell;
    cell.Id = BiffIds::FORMULA;
    cell.Row = le::Load16(body);
    cell.Column = le::Load16(body + 2);
    cell.XF = le::Load16(body + 4);
    const Byte* at = kept;
    // Copies the address itself into the slot's value field, not the bytes it points to; the
    // formula stays readable as long as the arena's block does.
    std::memcpy(cell.Value, &at, sizeof at);
    return rowOf(cell.Row).AddPlain(cell, nullptr);
}

int TCells::AddLoadedFormula(const Byte* body, std::size_t size) {
    return AddLoadedFormulaTo(body, size, [this](Word row) -> TCellRecordList& { return cells_.RowToAdd(row); });
}

void TCells::AddRow(std::unique_ptr<TRowRecord> record) { rows_.AddRecord(record.release()); }
void TCells::AddLoadedRow(const Byte* body) { rows_.AddLoaded(body); }

void TCells::Clear() {
    cells_.Clear();
    rows_.Clear();
}

void TCells::CopyFrom(const TCells& other) {
    // Everything held here is dropped first, so `other` has to be a different object. Its rows and
    // cells are then cloned one by one.
    Clear();
    for (int r = 0; r < other.rows_.Count(); ++r) {
        if (other.rows_.HasRow(r)) {
            rows_.AddRecord(static_cast<TRowRecord*>(other.rows_.Items(r)->CopyTo().release()));
        }
    }
    for (int r = 0; r < other.cells_.Count(); ++r) {
        TCellRecordList* from = other.cells_.Row(r);
        for (int i = 0; i < from->Count(); ++i) {
            // A plain cell is copied from slot to slot without a record being made for it. The
            // others already are records and are cloned as such.
            if (from->IsPlain(i)) cells_.RowToAdd(from->RowAt(i)).AddCopyOf(*from, i, 0, 0);
            else cells_.AddRecord(static_cast<TCellRecord*>(from->Items(i)->CopyTo().release()));
        }
    }
}

void TCells::GetValue(int row, int column, TBiffCellValue& value) const {
    CheckRow(row);
    CheckColumn(column);
    int i;
    if (const TCellRecordList* list = cells_.Locate(row, column, i)) {
        list->GetValue(i, value);
    } else {
        // Resets the caller's variable, which might still hold the value of a cell read before.
        value = TBiffCellValue{};
    }
}

Word TCells::DefaultXF(int row, int column) const {
    // The order decides which format an unset cell shows: a formatted row wins over its column,
    // and index 15 is left when neither has one. NewUnsetColumn gives new columns the same 15.
    if (rows_.HasRow(row) && rows_.View(row).IsFormatted()) return rows_.View(row).XF();
    if (TColInfo* c = colInfo_->Column(column)) return c->XF;
    return 15;
}

Word TCells::CellXF(int row, int column, Word defaultXF) const {
    // Returns the stored cell's own format and falls back to the caller's default for a position
    // without a cell.
    int i;
    const TCellRecordList* list = cells_.Locate(row, column, i);
    return list ? list->XFAt(i) : defaultXF;
}

void TCells::GetValueX2(int row, int column, TRTFRunList& runs, TBiffCellValue& value) const {
    // Cleared before the early return, so a cell without rich text does not hand back the runs of
    // an earlier call.
    runs.clear();
    GetValue(row, column, value);
    int i;
    const TCellRecordList* list = cells_.Locate(row, column, i);
    if (!list || list->IdAt(i) != BiffIds::LABELSST) return;
    if (auto* label = dynamic_cast<const TLabelSSTRecord*>(list->Items(i))) runs = label->GetAsRichString().RTFRuns;
}

void TCells::SetValueX2(int row, int column, const TRTFRunList* runs, const TBiffCellValue& value) {
    CheckRow(row);
    CheckColumn(column);
    // Replace uses this row's record without testing for it, so the record has to exist by then.
    // If the value turns out empty, the trimming in Replace can take an unneeded row at the end of
    // the sheet away again.
    rows_.AddRow(row);
    const Word defaultXF = DefaultXF(row, column);
    Word xf = CellXF(row, column, defaultXF);
    // A negative XF in the value means that the caller wants the present format kept.
    if (value.XF >= 0) xf = Word(value.XF);

    std::unique_ptr<TCellRecord> made;
    const Word r = Word(row), c = Word(column);
    const TBiffVariant& v = value.Value;
    if (std::holds_alternative<bool>(v)) {
        made = std::make_unique<TBoolErrRecord>(r, c, xf);
    } else if (std::holds_alternative<Int64>(v) || std::holds_alternative<double>(v)) {
        // A number that fits the four-byte RK form is stored that way; the others need the
        // eight-byte NUMBER record.
        if (IsRK(VarToDouble(v))) made = std::make_unique<TRKRecord>(r, c, xf);
        else made = std::make_unique<TNumberRecord>(r, c, xf);
    } else if (std::holds_alternative<TDateTime>(v) ||
               ((std::holds_alternative<WideString>(v) || std::holds_alternative<AnsiString>(v)) &&
                !VarToWideStr(v).empty())) {
        // A date is stored as its text.
        made = std::make_unique<TLabelSSTRecord>(r, c, xf, &globals_->SST());
    } else if (xf != defaultXF) {
        // Reached when there is nothing to store as a value, such as null or an empty text. The
        // cell survives as a blank if its format differs from what its row or column would give;
        // else `made` stays null and Replace removes the cell.
        made = std::make_unique<TBlankRecord>(r, c, xf);
    }
    // Before anything changes: a refused value leaves the cell.
    if (made && runs && !runs->empty() && made->Id() == BiffIds::LABELSST)
        static_cast<TLabelSSTRecord&>(*made).SetAsRichString(TRichString{VarToWideStr(v), *runs});
    else if (made)
        made->SetValue(v);
    Replace(row, column, std::move(made));
}

WideString TCells::GetFormula(int row, int column) {
    CheckRow(row);
    CheckColumn(column);
    int i;
    const TCellRecordList* list = cells_.Locate(row, column, i);
    // An empty string stands both for a position without a cell and for a cell that holds no
    // formula.
    if (!list || list->IdAt(i) != BiffIds::FORMULA) return WideString();
    return RPNToString(list->Items(i)->Data().ToVector(), 22, cells_);
}

void TCells::AssignFormulaX(int row, int column, const WideString& text, const TBiffVariant& value) {
    CheckRow(row);
    CheckColumn(column);
    std::vector<Byte> tokens;
    if (!text.empty()) {
        // Parsed before anything changes: text that does not parse leaves the sheet as it was.
        TParseString parser(text, cells_);
        parser.Parse();
        // The token size is known once Parse has run, and the buffer needs that size before
        // CopyToPtr writes into it.
        tokens.resize(std::size_t(parser.TotalSize()));
        parser.CopyToPtr(tokens, 0);
    }
    // A result given with the formula was found over the cells as they are now.
    if (!std::holds_alternative<std::monostate>(value) && !std::holds_alternative<TVarNull>(value))
        globals_->BeforeFormula();
    rows_.AddRow(row);
    std::unique_ptr<TCellRecord> made;
    if (!text.empty())
        made = std::make_unique<TFormulaRecord>(Word(row), Word(column), CellXF(row, column, DefaultXF(row, column)),
                                                tokens, value);
    // With empty text `made` is still null here, so the call removes the cell.
    Replace(row, column, std::move(made));
}

void TChangedCells::Note(Integer row, Integer col) {
    // The bit sets have 256 places. A column outside them cannot be noted by itself, so everything
    // then counts as changed.
    if (col < 0 || col > 255) return NoteAll();
    rows_[row].set(std::size_t(col));
    // The union of the columns noted in the rows. Hits uses it to rule out a range without walking
    // the rows.
    columns_.set(std::size_t(col));
}

bool TChangedCells::Hits(Integer r1, Integer r2, Integer c1, Integer c2) const {
    if (all_) return true;
    // Clamping keeps the bits inside the set: columns -3 to 300 become 0 to 255. A range wholly
    // outside, such as 300 to 310, ends up with c1 above c2 and hits nothing.
    c1 = std::max(c1, 0);
    c2 = std::min(c2, 255);
    if (c1 > c2 || r1 > r2) return false;
    std::bitset<256> cols;
    for (Integer c = c1; c <= c2; ++c) cols.set(std::size_t(c));
    if ((columns_ & cols).none()) return false;
    // The rows are kept in order, so the scan starts at the first noted row from r1 on and stops
    // once it is past r2.
    for (auto it = rows_.lower_bound(r1); it != rows_.end() && it->first <= r2; ++it)
        if ((it->second & cols).any()) return true;
    return false;
}

void TChangedCells::Take(TChangedCells& other) {
    all_ = all_ || other.all_;
    for (const auto& [row, cols] : other.rows_) rows_[row] |= cols;
    columns_ |= other.columns_;
    // Emptied after the merge, so the same changes are handed on once. `other` therefore has to be
    // a different object.
    other.Clear();
}

void TChangedCells::Clear() {
    all_ = false;
    rows_.clear();
    columns_.reset();
}

// Puts `made` in place of the cell at this position, or removes the cell when `made` is null. The
// steps depend on their order: the change is noted while the old value can still be read, then the
// old cell goes, the row's column bounds follow, empty rows at the end are trimmed, and the new
// cell goes in last. The row's record must exist.
void TCells::Replace(int row, int column, std::unique_ptr<TCellRecord> made) {
    TCellRecordList* list = cells_.Row(row);
    int index = 0;
    const bool exists = list && list->Find(column, index);
    // A new format of the same value changes no result; any formula set does.
    TBiffCellValue before;
    if (exists) list->GetValue(index, before);
    if (before.IsFormula || (made && made->Id() == BiffIds::FORMULA) || (exists != bool(made)) ||
        (made && made->GetValue() != before.Value))
        changed_.Note(row, column);
    if (exists) list->Delete(index);
    TRowRecord* rowRecord = rows_.Items(row);
    if (exists && !made) {
        // The list is in column order, so its ends give the bounds. The upper bound is one past
        // the last cell: columns 2 and 7 give 2 and 8.
        if (list->Count() > 0) {
            rowRecord->SetMinCol(Word(list->Column(0)));
            rowRecord->SetMaxCol(Word(list->Column(list->Count() - 1) + 1));
        } else if (rowRecord->IsModified()) {
            // A row that carries settings of its own outlives its last cell and gets the empty
            // bounds 0 and 0; an unmodified one loses its record below.
            rowRecord->SetMinCol(0);
            rowRecord->SetMaxCol(0);
        } else {
            rows_.SetItems(row, nullptr);
        }
    }
    // Trim empty, unmodified rows at the end of the sheet.
    for (int last = rows_.Count() - 1; last >= 0; --last) {
        // Keeps the row the new cell goes into. Its old cell may just have been deleted, and the
        // new one is not in yet, so the row could look empty here.
        if (made && last <= row) break;
        TRowRecord* rr = rows_.HasRow(last) ? rows_.Items(last) : nullptr;
        if (rr && rr->IsModified()) break;
        if (cells_.Row(last) && cells_.Row(last)->Count() > 0) break;
        rows_.Delete(last);
        // Row records and cell lists can differ in number, so a list is deleted only where one
        // exists at that index.
        if (last < cells_.Count()) cells_.Delete(last);
    }
    if (!made) return;
    rowRecord = rows_.Items(row);
    if (rowRecord->GetMaxCol() < column + 1) rowRecord->SetMaxCol(Word(column + 1));
    if (rowRecord->GetMinCol() > column) rowRecord->SetMinCol(Word(column));
    // The list taken at the start is used again if the row still has it, and then `index`, the
    // place found by Find, is still right. Otherwise AddRecord looks up the row by itself.
    if (list && list == cells_.Row(row)) list->Insert(index, made.release());
    else cells_.AddRecord(made.release());
}

void TCells::DeleteRows(int first, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || first < 0) return;
    rows_.DeleteRows(first, count, sheetInfo);
    // Goes from the bottom up, because Delete moves the rows behind it down. The minimum leaves
    // out rows without a list: first 3 and count 4 with five lists delete rows 4 and 3.
    for (int r = std::min(first + count, cells_.Count()) - 1; r >= first; --r) cells_.Delete(r);
    // Comes after the deletion, so the formulas just removed are not adjusted for nothing. The
    // negative count marks the shift as a deletion.
    cells_.ArrangeInsertRowsAndCols(first, -count, 0, 0, sheetInfo);
}

void TCells::DeleteCols(int first, int count, const TSheetInfo& sheetInfo) {
    if (count <= 0 || first < 0) return;
    for (int r = 0; r < cells_.Count(); ++r) {
        TCellRecordList* list = cells_.Row(r);
        // Runs backwards, since Delete closes the gap and an upward loop would step over the cell
        // that moves into it.
        for (int i = list->Count() - 1; i >= 0; --i)
            if (list->Column(i) >= first && list->Column(i) < first + count) list->Delete(i);
    }
    cells_.ArrangeInsertRowsAndCols(0, 0, first, -count, sheetInfo);
    // The row records still hold the column bounds from before the deletion, so they are worked
    // out again from the shifted cells.
    ArrangeCols();
}

void TCells::InsertAndCopyRows(int first, int last, int dest, int count, const TSheetInfo& sheetInfo,
                               bool onlyFormulas) {
    if (count <= 0 || last < first) return;
    // Copying rows 2 to 3 twice to row 5 inserts 4 rows: 2, 3, 2, 3 arrive at 5 to 8.
    const int inserted = (last - first + 1) * count;
    rows_.InsertAndCopyRows(first, last, dest, count, sheetInfo);
    // Changes the row numbers stored in the cells while the lists still stand at their old
    // indexes. The loop below then moves the lists, one insertion at a time.
    cells_.ArrangeInsertRowsAndCols(dest, inserted, 0, 0, sheetInfo);
    int at = dest;
    for (int k = 0; k < count; ++k) {
        // Lists go in one by one, so a source at or behind dest moves one further with each step.
        // With first 5, last 6 and dest 5, the first copy reads index 5, and the second reads 6 +
        // 1 = 7, where the old row 6 stands by then.
        for (int src = first; src <= last; ++src, ++at) {
            // Sources at or after the destination have been pushed on by the rows inserted.
            const int from = src >= dest ? src + (at - dest) : src;
            TCellRecordList list = cells_.NewRow();
            if (TCellRecordList* source = cells_.Row(from)) {
                for (int i = 0; i < source->Count(); ++i) {
                    if (onlyFormulas && source->IdAt(i) != BiffIds::FORMULA) continue;
                    // The offset is taken from the row number in the cell, not from the list's
                    // index. That number was already shifted by the whole insertion, while the
                    // index catches up as lists are inserted: a cell moved from 5 to 7 and copied
                    // to 5 gets -2.
                    list.AddCopyOf(*source, i, at - source->RowAt(i), 0);
                }
            }
            // Fills up with empty lists when the target lies behind the last one; InsertRow
            // refuses an index above Count().
            cells_.Extend(at);
            cells_.InsertRow(at, std::move(list));
        }
    }
}

void TCells::InsertAndCopyCols(int first, int last, int dest, int count, const TSheetInfo& sheetInfo,
                               bool onlyFormulas) {
    if (count <= 0 || last < first) return;
    const int inserted = (last - first + 1) * count;
    // Shifts the cells and the references in formulas first, which opens the gap at dest that the
    // copies are put into.
    cells_.ArrangeInsertRowsAndCols(0, 0, dest, inserted, sheetInfo);
    const int shift = dest <= first ? inserted : 0;
    int at = dest;
    for (int k = 0; k < count; ++k) {
        for (int src = first; src <= last; ++src, ++at) {
            for (int r = 0; r < cells_.Count(); ++r) {
                TCellRecordList* list = cells_.Row(r);
                int i;
                if (!list->Find(src + shift, i)) continue;
                if (onlyFormulas && list->IdAt(i) != BiffIds::FORMULA) continue;
                // The source is found in a sorted row, so looking for the place keeps it where it is.
                int to;
                list->Find(at, to);
                // The column offset runs from the source's present column to the target; the row
                // stays, so its offset is 0. `to` is the place Find gave for the target column,
                // which keeps the row in order.
                list->InsertCopyOf(to, *list, i, 0, at - list->Column(i));
            }
        }
    }
    // The insertion above touched cells alone, so the bounds in the row records are brought up to
    // date here.
    ArrangeCols();
}

void TCells::ArrangeCols() {
    // Works out the column bounds of the existing row records from their cells and creates no new
    // records. Cells in columns 2 to 7 give 2 and 8, the upper bound being one past the end; a row
    // without cells gets 0 and 0.
    for (int r = 0; r < rows_.Count(); ++r) {
        if (!rows_.HasRow(r)) continue;
        TRowRecord* row = rows_.Items(r);
        TCellRecordList* list = cells_.Row(r);
        if (list && list->Count() > 0) {
            if (!list->Sorted()) list->Sort();
            row->SetMinCol(Word(list->Column(0)));
            row->SetMaxCol(Word(list->Column(list->Count() - 1) + 1));
        } else {
            row->SetMinCol(0);
            row->SetMaxCol(0);
        }
    }
}

Integer TCells::LastRowFrom(Integer position) const {
    // Searches upward from the end, so the first hit is the answer. A row counts when it has a
    // record or a cell, and the result is -1 when nothing is left from `position` on.
    for (int r = std::max(rows_.Count(), cells_.Count()) - 1; r >= position; --r)
        if (rows_.HasRow(r) || (cells_.Row(r) && cells_.Row(r)->Count() > 0)) return r;
    return -1;
}

Integer TCells::LastColFrom(Integer position) const {
    Integer last = -1;
    for (int r = 0; r < cells_.Count(); ++r) {
        TCellRecordList* list = cells_.Row(r);
        if (list->Count() == 0) continue;
        // The last entry is the rightmost cell only in a sorted row, and edits may have left the
        // order open.
        if (!list->Sorted()) list->Sort();
        last = std::max<Integer>(last, list->Column(list->Count() - 1));
    }
    // The maximum over all rows is enough: if it lies before `position`, no cell lies at or behind
    // it.
    return last >= position ? last : -1;
}

TBiffCellRange TCells::CalcUsedRange() const {
    // The start values lie outside the sheet, so the first row or column found replaces them: 256
    // is one past the last column, and -1 lies before the first.
    int top = -1, bottom = -1, left = 256, right = -1;
    auto use = [&](int r) {
        if (top < 0 || r < top) top = r;
        bottom = std::max(bottom, r);
    };
    // The ROW records, then the cells: a walk each, with nothing between its steps.
    const int rowRecords = rows_.Count();
    for (int r = 0; r < rowRecords; ++r) {
        if (!rows_.HasRow(r)) continue;
        use(r);
        const TRowView rr = rows_.View(r);
        // An upper bound of 0 marks a row record without cells; it counts for the height of the
        // range but not for its width.
        if (rr.MaxCol() > 0) {
            left = std::min<int>(left, rr.MinCol());
            right = std::max<int>(right, rr.MaxCol() - 1);
        }
    }
    const int cellRows = cells_.Count();
    for (int r = 0; r < cellRows; ++r) {
        TCellRecordList* list = cells_.Row(r);
        if (list->Count() == 0) continue;
        use(r);
        if (!list->Sorted()) [[unlikely]]
            list->Sort();
        left = std::min<int>(left, list->Column(0));
        right = std::max<int>(right, list->Column(list->Count() - 1));
    }
    // For an empty sheet the range ends before it begins: bottom stays -1 while top is one past
    // the stored rows. Walk then visits no row, and the columns fall back to 0 on the next line.
    if (top < 0) top = std::max(rowRecords, cellRows);
    if (right < 0) left = right = 0;
    // A row record can hold a first column behind its last. Bounds of 5 and 3 alone give left 5
    // and right 2, and the minimum makes both 2.
    return TBiffCellRange{std::min(left, right), top, right, bottom};
}

int TCells::UsedBottom() const {
    for (int r = std::max(rows_.Count(), cells_.Count()) - 1; r >= 0; --r) {
        // A row record counts as used even if the row has no cells, as it does in CalcUsedRange.
        if (rows_.HasRow(r)) return r;
        if (const TCellRecordList* list = cells_.Row(r); list && list->Count() > 0) return r;
    }
    return -1;
}

int TCells::UsedRight() const {
    const int rows = std::max(rows_.Count(), cells_.Count());
    int right = -1;
    for (int r = 0; r < rows; ++r) {
        if (rows_.HasRow(r)) {
            const TRowView rr = rows_.View(r);
            if (rr.MaxCol() > 0) right = std::max<int>(right, rr.MaxCol() - 1);
        }
        if (TCellRecordList* list = cells_.Row(r); list && list->Count() > 0) {
            if (!list->Sorted()) list->Sort();
            right = std::max<int>(right, list->Column(list->Count() - 1));
        }
    }
    // A sheet without used columns gives 0 here, whereas UsedBottom gives -1 for one without rows.
    return std::max(right, 0);
}

// Writes the dimensions, rows and cells of a range, or with a null stream adds up their sizes.
// Both uses take the same loops, so a change to what is written has to be matched in `total`
// beside it.
Int64 TCells::Walk(TStream* stream, const TBiffCellRange& range) const {
    if (stream) {
        Byte b[18];
        le::Store16(b, BiffIds::DIMENSIONS);
        le::Store16(b + 2, 14);
        le::Store32(b + 4, Cardinal(range.Top));
        // The range holds the last used row and column, while the record wants one past them: rows
        // 0 to 9 are stored as 0 and 10.
        le::Store32(b + 8, Cardinal(range.Bottom + 1));
        le::Store16(b + 12, Word(range.Left));
        le::Store16(b + 14, Word(range.Right + 1));
        le::Store16(b + 16, 0);
        WriteChecked(stream, b, 18);
    }
    Int64 total = DimensionsSize;
    const int rows = std::max(rows_.Count(), cells_.Count());
    // A range may reach past the stored rows, so its end is cut to the last one. A bottom of -1
    // from an empty sheet makes the loop below do nothing.
    const int last = std::min(range.Bottom, rows - 1);
    // Rows go out in blocks of up to 32, the ROW records of a block ahead of its cells. Rows 0 to
    // 40 make the blocks 0 to 31 and 32 to 40.
    for (int block = std::max(range.Top, 0); block <= last; block += 32) {
        const int end = std::min(block + 31, last);
        for (int r = block; r <= end; ++r) {
            if (!rows_.HasRow(r)) continue;
            TRowRecord* rr = rows_.Items(r);
            if (stream) rr->SaveRangeToStream(stream, range.Left, range.Right);
            total += rr->TotalSize();
        }
        for (int r = block; r <= end; ++r) {
            TCellRecordList* list = cells_.Row(r);
            if (!list || list->Count() == 0) continue;
            if (!list->Sorted()) list->Sort();
            if (stream) list->SaveRangeToStream(stream, range);
            total += list->TotalRangeSize(range);
        }
    }
    return total;
}

void TCells::SaveToStream(TStream* stream) const { Walk(stream, CalcUsedRange()); }
void TCells::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const { Walk(stream, range); }
Int64 TCells::TotalSize() const { return Walk(nullptr, CalcUsedRange()); }
Int64 TCells::TotalRangeSize(const TBiffCellRange& range) const { return Walk(nullptr, range); }

// ---- TRangeList -------------------------------------------------------------------------
void TRangeList::CopyFrom(const TRangeList& other) {
    Clear();
    // Entries are cloned, so the two lists share none; release() hands the clone over to this
    // list.
    for (int i = 0; i < other.Count(); ++i) TList::Add(TRangeEntry::CopyTo(other.Items(i)).release());
}
void TRangeList::SaveToStream(TStream* stream) const {
    for (int i = 0; i < Count(); ++i) Items(i)->SaveToStream(stream);
}
void TRangeList::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) const {
    for (int i = 0; i < Count(); ++i) Items(i)->SaveRangeToStream(stream, range);
}
Int64 TRangeList::TotalSize() const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i) n += Items(i)->TotalSize();
    return n;
}
Int64 TRangeList::TotalRangeSize(const TBiffCellRange& range) const {
    Int64 n = 0;
    for (int i = 0; i < Count(); ++i) n += Items(i)->TotalRangeSize(range);
    return n;
}

// ---- TSheet -----------------------------------------------------------------------------
TSheet::TSheet(TWorkbookGlobals* globals) : globals_(globals) {}

TSheet::~TSheet() = default;

void TSheet::Clear() {
    TBaseSection::Clear();
    codeName_.reset();
    loadedDimensions_.clear();
    // The cached pointers refer to records owned by the lists of the derived classes. Their Clear
    // calls this one first and frees the lists afterwards, so the pointers are dropped before the
    // records go.
    ForgetCache();
}

void TSheet::ForgetCache() {
    window2_ = nullptr;
    scl_ = nullptr;
    guts_ = nullptr;
    header_ = footer_ = printGridLines_ = setup_ = wsBool_ = nullptr;
    for (TBaseRecord*& m : margins_) m = nullptr;
}

// Remembers a settings record by its id, so getters and setters need no search. The pointer does
// not own the record; the list that holds it does. If an id comes twice, the later record is the
// one used.
void TSheet::OfferToCache(TBaseRecord* r) {
    const Word id = r->Id();
    switch (id) {
    case BiffIds::WINDOW2: window2_ = static_cast<TWindow2Record*>(r); break;
    case BiffIds::SCL: scl_ = static_cast<TSCLRecord*>(r); break;
    case BiffIds::GUTS: guts_ = static_cast<TGutsRecord*>(r); break;
    case BiffIds::HEADER: header_ = r; break;
    case BiffIds::FOOTER: footer_ = r; break;
    case PRINTGRIDLINES: printGridLines_ = r; break;
    case BiffIds::SETUP: setup_ = r; break;
    case BiffIds::WSBOOL: wsBool_ = r; break;
    default:
        if (id >= MARGIN_FIRST && id <= MARGIN_LAST) margins_[id - MARGIN_FIRST] = r;
        break;
    }
}

Int64 TSheet::TotalSize() const { return TBaseSection::TotalSize() + (codeName_ ? codeName_->TotalSize() : 0); }

// The qualified name stops the call from reaching a derived class's override, so this part counts
// just the frame records and the code name.
Int64 TSheet::TotalRangeSize(Integer, const TBiffCellRange&) const { return TSheet::TotalSize(); }

std::unique_ptr<TSheet> TSheet::CopyTo(const TSheet* sheet) {
    if (!sheet) return nullptr;
    return std::unique_ptr<TSheet>(sheet->DoCopyTo());
}

void TSheet::CopyBase(TSheet& copy) const {
    // Clones the two frame records. The code name is not carried over, so a copied sheet starts
    // without one.
    if (bof_) copy.bof_.reset(static_cast<TBOFRecord*>(bof_->CopyTo().release()));
    if (eof_) copy.eof_.reset(static_cast<TEOFRecord*>(eof_->CopyTo().release()));
}

// Reads one record, through the reader if there is one and else from the plain stream. A stream
// that ends here is refused, because a sheet has to be closed by its EOF record. Cells and ROW
// records are made in the cell arena when one is given; others get none.
std::unique_ptr<TBaseRecord> TSheet::NextRecord(TStream* stream, TRecordReader* reader, TRecordArena* cellArena) const {
    TRecordHeader h;
    if (reader ? !reader->ReadHeader(h) : !ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
    TRecordArena* arena = IsSingleCellRecord(h.Id) || h.Id == BiffIds::ROW ? cellArena : nullptr;
    return reader ? LoadRecord(*reader, h, arena) : LoadRecord(stream, h, arena);
}

Integer TSheet::GetSheetZoom() const {
    if (scl_) return scl_->GetZoom();
    return 100;
}

void TSheet::SetSheetZoom(Integer zoom) {
    if (!scl_) const_cast<TSheet*>(this)->AddZoomRecord();
    // Tested again because AddZoomRecord may decline: a worksheet with fewer than two trailing
    // records gets no SCL, and the zoom then stays as it was.
    if (scl_) scl_->SetZoom(zoom);
}

bool TSheet::GetSelected() const { return window2_ && window2_->GetSelected(); }

void TSheet::SetSelected(bool selected) {
    if (window2_) window2_->SetSelected(selected);
}

// ---- Window and print settings ----------------------------------------------------------
bool TSheet::GetShowGridLines() const { return !window2_ || window2_->GetShowGridLines(); }

void TSheet::SetShowGridLines(bool show) {
    if (window2_) window2_->SetShowGridLines(show);
}

bool TSheet::GetShowGridHeaders() const { return !window2_ || window2_->GetShowGridHeaders(); }

void TSheet::SetShowGridHeaders(bool show) {
    if (window2_) window2_->SetShowGridHeaders(show);
}

bool TSheet::GetPrintGridLines() const {
    auto* r = dynamic_cast<TPrintGridLinesRecord*>(printGridLines_);
    // A sheet without the record reads as printing its grid lines.
    return !r || r->GetValue();
}

void TSheet::SetPrintGridLines(bool print) {
    if (auto* r = dynamic_cast<TPrintGridLinesRecord*>(printGridLines_)) r->SetValue(print);
}

namespace {
WideString PageText(TBaseRecord* r) {
    auto* text = dynamic_cast<TPageHeaderFooterRecord*>(r);
    return text ? text->GetText() : WideString();
}
}  // namespace

WideString TSheet::GetPageHeader() const { return PageText(header_); }
WideString TSheet::GetPageFooter() const { return PageText(footer_); }
void TSheet::SetPageHeader(const WideString& text) { SetPageHeaderFooter(header_, text); }
void TSheet::SetPageFooter(const WideString& text) { SetPageHeaderFooter(footer_, text); }

void TSheet::SetPageHeaderFooter(TBaseRecord* record, const WideString& text) {
    // The cast of a null pointer gives null, so this covers both an uncached record and one of
    // another class; the text is then not set.
    auto* r = dynamic_cast<TPageHeaderFooterRecord*>(record);
    if (!r) return;
    const Int64 before = r->TotalSize();
    r->SetText(text);
    // The record was changed inside its list, so the list is told the difference in size: growing
    // from 14 to 20 bytes passes 6.
    LooseRecords().AdaptSize(r->TotalSize() - before);
}

TBiffMargins TSheet::GetMargins() const {
    auto margin = [this](int i, double otherwise) {
        auto* r = dynamic_cast<TMarginRecord*>(margins_[i]);
        return r ? r->GetValue() : otherwise;
    };
    // Centimetres turned into inches, about 0.748 for left and right and 0.984 for top and bottom,
    // used for a margin that has no record.
    const double side = 1.9 / 2.54, edge = 2.5 / 2.54;
    TBiffMargins m;
    m.Left = margin(0, side);
    m.Right = margin(1, side);
    m.Top = margin(2, edge);
    m.Bottom = margin(3, edge);
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) {
        m.Header = s->GetHeaderMargin();
        m.Footer = s->GetFooterMargin();
    }
    return m;
}

void TSheet::SetMargins(const TBiffMargins& margins) {
    // The order follows the record ids, so index i here, in margins_ and in MARGIN_FIRST + i means
    // the same margin.
    const long double values[4] = {margins.Left, margins.Right, margins.Top, margins.Bottom};
    TBaseRecordList& loose = LooseRecords();
    for (int i = 0; i < 4; ++i) {
        if (!margins_[i]) {
            // After the last margin, VCENTER or DEFAULTROWHEIGHT, as writers order them.
            int at = loose.Count();
            // Searches from the end so that the last matching record decides. If there is none,
            // `at` keeps its start value and the margin goes to the end of the list.
            for (int k = loose.Count() - 1; k >= 0; --k) {
                const Word id = loose.Items(k)->Id();
                if ((id >= MARGIN_FIRST && id <= MARGIN_LAST) || id == 0x0084 || id == BiffIds::DEFAULTROWHEIGHT) {
                    at = k + 1;
                    break;
                }
            }
            // The eight zero bytes make room for the double that SetValue stores below.
            auto r = std::make_unique<TMarginRecord>(Word(MARGIN_FIRST + i), std::vector<Byte>(8, 0));
            // The pointer is cached before release() passes the record to the list, because `r` is
            // empty after that.
            margins_[i] = r.get();
            loose.Insert(at, r.release());
        }
        static_cast<TMarginRecord*>(margins_[i])->SetValue(double(values[i]));
    }
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) {
        s->SetHeaderMargin(double(margins.Header));
        s->SetFooterMargin(double(margins.Footer));
    }
}

Integer TSheet::GetPrintScale() const {
    auto* s = dynamic_cast<TSetupRecord*>(setup_);
    return s ? s->GetScale() : 100;
}

void TSheet::SetPrintScale(Integer scale) {
    // Checked before the cast to Word, which would turn 65536 into 0. The check also applies when
    // there is no SETUP record to change.
    if (scale < 0 || scale > 65535) RaiseWorkbook(ErrXlsIndexOutBounds, scale, "PrintScale", 0, 65535);
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) s->SetScale(Word(scale));
}

Integer TSheet::GetPrintNumberOfHorizontalPages() const {
    auto* s = dynamic_cast<TSetupRecord*>(setup_);
    return s ? s->GetFitWidth() : 1;
}

void TSheet::SetPrintNumberOfHorizontalPages(Word pages) {
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) s->SetFitWidth(pages);
}

Integer TSheet::GetPrintNumberOfVerticalPages() const {
    auto* s = dynamic_cast<TSetupRecord*>(setup_);
    return s ? s->GetFitHeight() : 1;
}

void TSheet::SetPrintNumberOfVerticalPages(Word pages) {
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) s->SetFitHeight(pages);
}

Integer TSheet::GetPrintOptions() const {
    auto* s = dynamic_cast<TSetupRecord*>(setup_);
    return s ? s->GetPrintOptions() : 0;
}

void TSheet::SetPrintOptions(Word options) {
    if (auto* s = dynamic_cast<TSetupRecord*>(setup_)) s->SetPrintOptions(options);
}

bool TSheet::GetPrintToFit() const {
    auto* w = dynamic_cast<TWsBoolRecord*>(wsBool_);
    return w && w->GetFitToPage();
}

void TSheet::SetPrintToFit(bool fit) {
    // Has no effect without a WSBOOL record; GetPrintToFit then reports false.
    if (auto* w = dynamic_cast<TWsBoolRecord*>(wsBool_)) w->SetFitToPage(fit);
}

// ---- Chart and other sheets -------------------------------------------------------------
void TRecordSheet::Clear() {
    TSheet::Clear();
    records_.Clear();
}

// Reads a chart or other sheet into a single list, up to and including its EOF. The dimensions,
// the code name and the EOF are held apart from that list.
void TRecordSheet::LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) {
    Clear();
    TRecordReader* reader = dynamic_cast<TRecordReader*>(stream);
    for (;;) {
        std::unique_ptr<TBaseRecord> r = NextRecord(stream, reader);
        OfferToCache(r.get());
        const Word id = r->Id();
        if (id == BiffIds::LABELSST) static_cast<TLabelSSTRecord*>(r.get())->AttachToSST(sst);
        // A nested substream has no place in this kind of sheet, so a second BOF refuses the
        // workbook. TWorkSheet, by contrast, takes one behind an OBJ.
        if (id == BiffIds::BOF) RaiseWorkbook(ErrExcelInvalid);
        if (r->Ignored()) continue;
        if (id == BiffIds::DIMENSIONS) {
            loadedDimensions_ = r->Data().ToVector();
        } else if (id == BiffIds::EOF_) {
            eof_.reset(static_cast<TEOFRecord*>(r.release()));
            break;
        } else if (id == BiffIds::CODENAME) {
            codeName_.reset(static_cast<TCodeNameRecord*>(r.release()));
        } else {
            records_.Add(r.release());
        }
    }
    // Stored last: if loading throws, bof_ is still empty after the Clear above, and saving or
    // sizing raises ErrSectionNotLoaded rather than using half a sheet.
    bof_ = std::move(bof);
}

void TRecordSheet::SaveToStream(TStream* stream) {
    if (!bof_ || !eof_) RaiseWorkbook(ErrSectionNotLoaded);
    bof_->SaveToStream(stream);
    records_.SaveToStream(stream);
    if (codeName_) codeName_->SaveToStream(stream);
    eof_->SaveToStream(stream);
}

Int64 TRecordSheet::TotalSize() const { return TSheet::TotalSize() + records_.GetTotalSize(); }

// A range of cells means nothing for such a sheet, so its whole size is given.
Int64 TRecordSheet::TotalRangeSize(Integer, const TBiffCellRange&) const { return TotalSize(); }

void TRecordSheet::CopyRecords(TRecordSheet& copy) const {
    CopyBase(copy);
    copy.records_.CopyFrom(&records_);
    // The records were cloned, so the copy's cached pointers have to be set to its own records.
    copy.FixCachePointers();
}

void TRecordSheet::FixCachePointers() {
    // Goes in list order, so that of two records with one id the later one is cached, as on
    // loading.
    for (int i = 0; i < records_.Count(); ++i) OfferToCache(records_.Items(i));
}

TSheet* TDreChart::DoCopyTo() const {
    auto* copy = new TDreChart(globals_);
    CopyRecords(*copy);
    return copy;
}

void TDreChart::AddZoomRecord() {
    // 100 is also what GetSheetZoom reports without a record, so adding this one leaves the zoom
    // as it was until SetSheetZoom changes it.
    auto r = std::make_unique<TSCLRecord>(100);
    scl_ = r.get();
    records_.Add(r.release());
}

TSheet* TDreUnsupportedSheet::DoCopyTo() const {
    auto* copy = new TDreUnsupportedSheet(globals_);
    CopyRecords(*copy);
    return copy;
}

// ---- TWorkSheet -------------------------------------------------------------------------
namespace {
// The empty worksheet that new sheets are made from: a worksheet substream of 24 records.
std::vector<Byte> EmptyWorksheet() {
    std::vector<Byte> b;
    auto rec = [&](Word id, std::initializer_list<Byte> body) {
        // The position is kept as an index, since growing the vector may move its bytes. The
        // header is four bytes, id and body length, and the body is appended behind it.
        const std::size_t at = b.size();
        b.resize(at + 4);
        le::Store16(&b[at], id);
        le::Store16(&b[at + 2], Word(body.size()));
        b.insert(b.end(), body);
    };
    // The body has to be 16 bytes long, because LoadTemplate reads it with that fixed size. Its
    // first four bytes are the version 0x0600 and the type 0x0010, low byte first, which is what
    // TBOFRecord looks at.
    rec(BiffIds::BOF, {0x00, 0x06, 0x10, 0x00, 0x38, 0x13, 0xCD, 0x07, 0xC1, 0xC0, 0, 0, 0x06, 0x03, 0, 0});
    rec(0x000D, {1, 0});                                   // CALCMODE
    rec(0x000C, {100, 0});                                 // CALCCOUNT
    rec(0x000F, {1, 0});                                   // REFMODE
    rec(0x0011, {0, 0});                                   // ITERATION
    rec(0x0010, {0xFC, 0xA9, 0xF1, 0xD2, 0x4D, 0x62, 0x50, 0x3F});  // DELTA 0.001
    rec(0x005F, {1, 0});                                   // SAVERECALC
    rec(0x002A, {0, 0});                                   // PRINTHEADERS
    rec(PRINTGRIDLINES, {0, 0});
    rec(0x0082, {1, 0});                                   // GRIDSET
    rec(BiffIds::GUTS, {0, 0, 0, 0, 0, 0, 0, 0});
    rec(BiffIds::DEFAULTROWHEIGHT, {0, 0, 0xFF, 0});
    rec(BiffIds::WSBOOL, {0xC1, 0x04});
    rec(BiffIds::HEADER, {});
    rec(BiffIds::FOOTER, {});
    rec(0x0083, {0, 0});                                   // HCENTER
    rec(0x0084, {0, 0});                                   // VCENTER
    rec(BiffIds::SETUP, {0, 0, 0xFF, 0, 1, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0,  //
                         0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0});
    rec(BiffIds::DEFCOLWIDTH, {8, 0});
    rec(BiffIds::DIMENSIONS, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    rec(BiffIds::WINDOW2, {0xB6, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    rec(0x001D, {3, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});  // SELECTION
    rec(0x00EF, {0, 0, 0x37, 0, 0, 0});                   // PHONETIC
    rec(BiffIds::EOF_, {});
    return b;
}
// The comma expression registers the bytes while this unit's static objects are set up; the bool
// is just a carrier for the call. LoadTemplate finds the bytes under the same name.
const bool EmptyWorksheetRegistered = (RegisterResource("DREEMPTYWSHEET", RT_RCDATA, EmptyWorksheet()), true);
}  // namespace

// cells_ keeps a pointer to this sheet's own colInfo_, from which DefaultXF takes the format of an
// unset cell. Without globals the drawing is made with no drawing group.
TWorkSheet::TWorkSheet(TWorkbookGlobals* globals)
    : TSheet(globals), cells_(globals, &colInfo_), drawing_(globals ? &globals->DrawingGroup() : nullptr, globals) {}

TWorkSheet::TWorkSheet(TWorkbookGlobals* globals, TSST* sst) : TWorkSheet(globals) { LoadTemplate(sst); }

void TWorkSheet::LoadTemplate(TSST* sst) {
    TResourceStream s("DREEMPTYWSHEET", RT_RCDATA);
    // LoadFromStream expects the BOF to have been read already. So its header of four bytes is
    // skipped here, and its 16-byte body is turned into the record passed along.
    s.Seek(4, soBeginning);
    std::vector<Byte> body(16);
    s.ReadBuffer(body.data(), 16);
    LoadFromStream(&s, std::make_unique<TBOFRecord>(BiffIds::BOF, std::move(body)), sst);
}

void TWorkSheet::ClearValues(TSST* sst) {
    LoadTemplate(sst);
    // Loading the template replaced the whole sheet without noting single cells, so all of them
    // are reported as changed.
    cells_.Changed().NoteAll();
}

TWorkSheet::~TWorkSheet() { TWorkSheet::Clear(); }

void TWorkSheet::Clear() {
    TSheet::Clear();
    cells_.Clear();
    ranges_.Clear();
    hBreaks_.Clear();
    vBreaks_.Clear();
    leading_.Clear();
    middle_.Clear();
    trailing_.Clear();
    notes_.Clear();
    hlinks_.Clear();
    drawing_.Clear();
    colInfo_.Clear();
    // Start values for a stream that brings no record for them. 255 is also the height the
    // template states, as 0xFF.
    defRowHeight_ = 255;
    defColWidth_ = DefColWidthAdapt * 10;
}

// The depth starts at 1 for the BOF already read. A nested BOF raises it and an EOF lowers it:
// BOF, BOF, EOF, EOF runs 1, 2, 1, 0. The closing EOF is added as well, and a stream that ends too
// early raises in NextRecord.
void TWorkSheet::LoadEmbedded(TStream* stream, std::unique_ptr<TBaseRecord> bof, TBaseRecordList& target) const {
    // An embedded chart after its OBJ: kept whole, up to its own EOF.
    int depth = 1;
    target.Add(bof.release());
    TRecordReader* reader = dynamic_cast<TRecordReader*>(stream);
    while (depth > 0) {
        std::unique_ptr<TBaseRecord> r = NextRecord(stream, reader);
        if (r->Id() == BiffIds::BOF) ++depth;
        if (r->Id() == BiffIds::EOF_) --depth;
        target.Add(r.release());
    }
}

// Takes records of the cell block without making objects where it can. It returns 0 if nothing was
// taken and otherwise the id of the last record taken. The caller needs that id to know what stood
// before the next record, and calls again until it gets 0 and reads a record itself.
Word TWorkSheet::LoadCellRecords(TRecordReader& reader, TSST* sst, TKeptFormula& formula) {
    for (Word last = 0;;) {
        const std::span<const Byte> run = reader.AtHand();
        // The bulk path stops at the first record it does not take. That one is looked at below,
        // and the loop then offers the remaining bytes to the bulk path again.
        reader.Skip(cells_.LoadPlainRecords(run.data(), run.size(), sst, last, formula));
        TRecordHeader h, after;
        // Where the record and the header after it lie whole in the bytes at hand (nearly
        // always), they are read from there at once; else through the reader, which joins pieces.
        const std::span<const Byte> hand = reader.AtHand();
        const Byte* body = nullptr;
        bool followed;
        // The first test makes the length field readable and keeps the subtraction from wrapping.
        // A body of 10 bytes needs 18 at hand: 4 for its header, 10 for itself and 4 for the next
        // header.
        if (hand.size() >= 4 && hand.size() - 4 >= std::size_t(le::Load16(hand.data() + 2)) + 4) {
            h.Id = le::Load16(hand.data());
            h.Size = le::Load16(hand.data() + 2);
            body = hand.data() + 4;
            after.Id = le::Load16(body + h.Size);
            after.Size = le::Load16(body + h.Size + 2);
            followed = true;
        } else {
            if (!reader.PeekHeader(h)) return last;
            followed = reader.PeekFollowingHeader(after);
        }
        switch (h.Id) {
        case BiffIds::NUMBER:
        case BiffIds::RK:
        case BiffIds::LABELSST:
        case BiffIds::LABEL:
        case BiffIds::BLANK:
        case BiffIds::BOOLERR:
        case BiffIds::ROW:
        case BiffIds::MULRK:
        case BiffIds::MULBLANK:
        case BiffIds::FORMULA: break;
        default: return last;
        }
        // Returning before anything is read leaves the record, with the one attached to it, to
        // NextRecord.
        if (followed && IsAttachedRecord(after.Id)) return last;
        if (h.Id == BiffIds::FORMULA) {
            // A shared formula's body follows its first cell, which the loop takes as a record.
            if (after.Id == BiffIds::SHRFMLA) return last;
            // Peeked at, not read: a formula that cannot be kept as bytes must still be whole when
            // the caller reads it as a record.
            if (!body) body = reader.PeekBody(h);
            if (!body || !KeepsLoadedFormula(body, h.Size)) return last;
            reader.ReadHeader(h);
            reader.ReadBody(h.Size);
            formula.Row = le::Load16(body);
            formula.Index = cells_.AddLoadedFormula(body, h.Size);
            // Returns at once, so the caller learns of the formula and forgets an older one held
            // as a record.
            return h.Id;
        }
        if (body) {
            reader.Skip(4 + std::size_t(h.Size));
        } else {
            reader.ReadHeader(h);
            body = reader.ReadBody(h.Size);
            if (!body) RaiseWorkbook(ErrExcelInvalid);
        }
        last = h.Id;
        if (h.Id == BiffIds::MULRK || h.Id == BiffIds::MULBLANK) {
            // Split straight from the bytes: the run itself is never kept.
            cells_.AddMultipleCells(h.Id, body, h.Size);
            continue;
        }
        // A body of another size than the plain one falls through to the record path below. For an
        // id without a plain form the size is 0, which the first test rules out.
        if (const int plain = TCellSlot::PlainSize(h.Id); plain && h.Size == plain) {
            // No record yet: the cell's fields go straight into its row.
            cells_.AddPlainCell(h.Id, body, sst);
            continue;
        }
        if (h.Id == BiffIds::ROW && h.Size == TRowRecord::BodySize) {
            // Kept as its bytes: the record is made when somebody asks for it.
            cells_.AddLoadedRow(body);
            continue;
        }
        // Reached by records that are neither runs nor of the plain sizes. They are made as
        // objects in the cell arena and bound to the string table where needed.
        std::unique_ptr<TBaseRecord> r = CreateRecord(h.Id, TRecordBody(body, h.Size), &cells_.Arena());
        if (h.Id == BiffIds::ROW) {
            cells_.AddRow(std::unique_ptr<TRowRecord>(static_cast<TRowRecord*>(r.release())));
            return h.Id;
        }
        if (h.Id == BiffIds::LABELSST) static_cast<TLabelSSTRecord*>(r.get())->AttachToSST(sst);
        cells_.AddCell(std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(r.release())));
        return h.Id;
    }
}

// Reads everything behind the BOF up to the EOF. Loose records go to the leading list until the
// first cell-block record, then to the middle one, and from WINDOW2 on to the trailing one. Work
// that needs the whole sheet waits for the end: sorting the rows, filling in shared formulas and
// tying notes to the drawing.
void TWorkSheet::LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) {
    Clear();
    TBaseRecordList* target = &leading_;
    TFormulaRecord* lastFormula = nullptr;
    TKeptFormula keptFormula;
    // The formula a SHRFMLA, STRING or ARRAY record belongs to, the last one read; one kept
    // as loaded is made now.
    auto formulaBefore = [&]() {
        // The row and index still name that cell, since rows are not sorted during loading.
        // Setting Row to -1 makes a second follower use the record just made.
        if (keptFormula.Row >= 0) {
            lastFormula = static_cast<TFormulaRecord*>(cells_.Cells().Row(keptFormula.Row)->Items(keptFormula.Index));
            keptFormula.Row = -1;
        }
        if (!lastFormula) RaiseWorkbook(ErrExcelInvalid);
        return lastFormula;
    };
    TShrFmlaRecordList shared;
    Integer localWidth = 8;
    bool standardSeen = false;
    Word previous = 0;
    TRecordReader* reader = dynamic_cast<TRecordReader*>(stream);
    for (;;) {
        // Without a TRecordReader the result is 0, and the records come one by one through
        // NextRecord.
        if (const Word cell = reader ? LoadCellRecords(*reader, sst, keptFormula) : 0) {
            // What the rest of the loop does for these records.
            if (cell == BiffIds::FORMULA) lastFormula = nullptr;
            previous = cell;
            if (target == &leading_) target = &middle_;
            continue;
        }
        std::unique_ptr<TBaseRecord> r = NextRecord(stream, reader, &cells_.Arena());
        const Word id = r->Id();
        // Saved before `previous` moves on, because the BOF check below asks for the record in
        // front: an embedded chart has to follow its OBJ directly.
        const Word before = previous;
        previous = id;
        if (id == BiffIds::WINDOW2) target = &trailing_;
        else if (target == &leading_ && IsCellBlockRecord(id)) target = &middle_;
        OfferToCache(r.get());
        if (id == BiffIds::FORMULA) {
            // The pointer stays good when the record moves into its row below, as release() hands
            // on the same object. Resetting the kept row makes this formula the latest one.
            lastFormula = static_cast<TFormulaRecord*>(r.get());
            keptFormula.Row = -1;
        }
        if (id == BiffIds::DEFCOLWIDTH) {
            const Word w = static_cast<TDefColWidthRecord*>(r.get())->Width();
            // Settles two records that may come in either order. A DEFCOLWIDTH other than 8 wins
            // over STANDARDWIDTH wherever it stands; a plain 8 gives way to it. So 8 behind a
            // STANDARDWIDTH changes nothing, while 10 replaces it.
            if (!standardSeen || w != 8) {
                localWidth = w;
                defColWidth_ = w * DefColWidthAdapt;
            }
        }
        if (id == BiffIds::STANDARDWIDTH && localWidth == 8) {
            standardSeen = true;
            defColWidth_ = static_cast<TStandardWidthRecord*>(r.get())->Width();
        }
        if (id == BiffIds::DEFAULTROWHEIGHT) defRowHeight_ = static_cast<TDefRowHeightRecord*>(r.get())->Height();
        if (id == BiffIds::LABELSST) static_cast<TLabelSSTRecord*>(r.get())->AttachToSST(sst);
        if (id == BiffIds::BOF) {
            if (before != BiffIds::OBJ) RaiseWorkbook(ErrExcelInvalid);
            LoadEmbedded(stream, std::move(r), *target);
            continue;
        }
        if (r->Ignored()) continue;
        switch (id) {
        case BiffIds::DIMENSIONS:
            loadedDimensions_ = r->Data().ToVector();
            // The rows it claims, made room for at once: a sheet's rows are added one by one.
            if (r->DataSize() >= 8) {
                // The count comes from the file, so it is cut to the 65536 rows a sheet can have
                // before memory is reserved for it.
                const Cardinal rows = std::min<Cardinal>(r->GetCardinalAt(4), 65536);
                cells_.Cells().Reserve(rows);
                if (int(rows) > cells_.Rows().Capacity()) cells_.Rows().SetCapacity(int(rows));
                // And the cells it claims.
                if (r->DataSize() >= 12) {
                    const Cardinal first = std::min(r->GetCardinalAt(0), rows);
                    const Word firstCol = std::min<Word>(r->GetWordAt(8), 256);
                    // Held at or above firstCol, so the difference cannot fall below 0. Columns
                    // stated as 300 to 2 both become 256, and no cells are expected.
                    const Word lastCol = std::clamp<Word>(r->GetWordAt(10), firstCol, 256);
                    // An eighth more: a row that outgrows its room moves on in the arena, and
                    // a block too short by a few rows would take a whole new one.
                    const std::size_t slots = std::size_t(rows - first) * std::size_t(lastCol - firstCol);
                    // For 100 rows of 8 columns this asks for 800 + 100 = 900 slots.
                    cells_.Arena().Expect((slots + slots / 8) * sizeof(TCellSlot));
                    cells_.Cells().ExpectRowCells(lastCol - firstCol);
                }
            }
            break;
        case BiffIds::COLINFO: colInfo_.AddRecord(std::move(r)); break;
        case BiffIds::HORIZONTALPAGEBREAKS: hBreaks_.AddRecord(std::move(r)); break;
        case BiffIds::VERTICALPAGEBREAKS: vBreaks_.AddRecord(std::move(r)); break;
        case BiffIds::MULRK:
        case BiffIds::MULBLANK: cells_.AddMultipleCells(static_cast<TMultipleValueRecord&>(*r)); break;
        case BiffIds::ROW: cells_.AddRow(std::unique_ptr<TRowRecord>(static_cast<TRowRecord*>(r.release()))); break;
        case BiffIds::MERGEDCELLS: {
            auto merged = std::make_unique<TMergedCells>();
            merged->LoadFromStream(stream, std::move(r));
            ranges_.Add(merged.release());
            break;
        }
        case BiffIds::CONDFMT: {
            auto format = std::make_unique<TCondFmt>();
            format->LoadFromStream(stream, std::move(r));
            ranges_.Add(format.release());
            break;
        }
        case BiffIds::SHRFMLA: {
            const TFormulaRecord* formula = formulaBefore();
            auto* s = static_cast<TShrFmlaRecord*>(r.release());
            // The key is the cell of the formula read last, with the column in the high half and
            // the row in the low half. FixFormulaTokens looks formulas up by the same pattern.
            s->Key = Cardinal(formula->GetColumn()) << 16 | formula->GetRow();
            shared.Add(s);
            break;
        }
        case BiffIds::STRING: formulaBefore()->SetStringRecord(std::move(r)); break;
        case BiffIds::ARRAY: formulaBefore()->SetArrayRecord(std::move(r)); break;
        case BiffIds::MSODRAWING:
            // The drawing reads its shapes' OBJ and TXO records itself and is written here;
            // one read after the window settings goes before them: the notes follow the
            // drawing, and the sheet's save and copy look for the stand-in there.
            drawing_.LoadFromStream(stream, std::move(r), sst);
            (target == &trailing_ ? &middle_ : target)->Add(new TDrawingStandIn(&drawing_));
            break;
        case BiffIds::NOTE: notes_.AddRecord(static_cast<TNoteRecord*>(r.release())); break;
        case BiffIds::HLINK: hlinks_.Add(static_cast<THLinkRecord*>(r.release())); break;
        case BiffIds::EOF_: eof_.reset(static_cast<TEOFRecord*>(r.release())); break;
        case BiffIds::CODENAME: codeName_.reset(static_cast<TCodeNameRecord*>(r.release())); break;
        case BiffIds::RSTRING: cells_.AddCell(LabelFromRString(*r, sst)); break;
        default:
            if (IsSingleCellRecord(id)) cells_.AddCell(std::unique_ptr<TCellRecord>(static_cast<TCellRecord*>(r.release())));
            else target->Add(r.release());
            break;
        }
        // Clear emptied eof_, so it is set only by the EOF branch above, and the loop ends there.
        if (eof_) break;
    }
    // Sorting and dropping double cells comes first, so shared formulas are not worked into
    // records that are about to go.
    cells_.FinishLoad();
    cells_.Cells().FixFormulas(shared);
    // Waits for the end of the stream, when both the notes and the drawing they refer to have been
    // read.
    notes_.FixDwgIds(&drawing_);
    // Stored last, as in TRecordSheet: a load that throws leaves the section without a BOF, and
    // Walk refuses it.
    bof_ = std::move(bof);
}

// One pass serves four uses: a null stream means count only, a null range means the whole sheet.
// The order of the steps is the order of the records in the file. A new store has to be written
// and counted at the same step, or the size will not fit the output.
Int64 TWorkSheet::Walk(TStream* stream, const TBiffCellRange* range) {
    if (!bof_ || !eof_) RaiseWorkbook(ErrSectionNotLoaded);
    Int64 n = 0;
    auto list = [&](TBaseRecordList& l) {
        if (stream) l.SaveToStream(stream);
        n += l.GetTotalSize();
    };
    if (stream) bof_->SaveToStream(stream);
    n += bof_->TotalSize();
    // EnsureGuts sets the flag when an outline level is set. The GUTS record is brought up to date
    // here, before the list that holds it is written. Sizing and range saves leave the flag set
    // for the next full save.
    if (stream && !range && guts_ && guts_->RecalcNeeded) {
        cells_.Rows().CalcGuts(guts_);
        colInfo_.CalcGuts(guts_);
        guts_->RecalcNeeded = false;
    }
    list(leading_);
    if (range) {
        if (stream) hBreaks_.SaveRangeToStream(stream, *range);
        if (stream) vBreaks_.SaveRangeToStream(stream, *range);
        n += hBreaks_.TotalRangeSize(*range) + vBreaks_.TotalRangeSize(*range);
        if (stream) colInfo_.SaveRangeToStream(stream, *range);
        n += colInfo_.TotalRangeSize(*range);
        if (stream) cells_.SaveRangeToStream(stream, *range);
        n += cells_.TotalRangeSize(*range);
    } else {
        if (stream) hBreaks_.SaveToStream(stream);
        if (stream) vBreaks_.SaveToStream(stream);
        n += hBreaks_.TotalSize() + vBreaks_.TotalSize();
        if (stream) colInfo_.SaveToStream(stream);
        n += colInfo_.TotalSize();
        if (stream) cells_.SaveToStream(stream);
        n += cells_.TotalSize();
    }
    // The drawing is written where it was read (its stand-in), whole with a range too; one
    // made for a sheet that had none goes before the window settings.
    n += drawing_.TotalSize();
    const auto standIn = [](const TBaseRecordList& l) {
        for (int i = 0; i < l.Count(); ++i)
            if (dynamic_cast<const TDrawingStandIn*>(l.Items(i))) return true;
        return false;
    };
    if (stream && !standIn(leading_) && !standIn(middle_)) drawing_.SaveToStream(stream);
    list(middle_);
    // Notes after the drawing that holds their shapes.
    if (stream) notes_.SaveToStream(stream);
    n += notes_.TotalSize();
    list(trailing_);
    if (range) {
        if (stream) ranges_.SaveRangeToStream(stream, *range);
        n += ranges_.TotalRangeSize(*range);
        if (stream) hlinks_.SaveRangeToStream(stream, *range);
        n += hlinks_.TotalRangeSize(*range);
    } else {
        if (stream) ranges_.SaveToStream(stream);
        n += ranges_.TotalSize();
        if (stream) hlinks_.SaveToStream(stream);
        n += hlinks_.TotalSize();
    }
    if (codeName_) {
        if (stream) codeName_->SaveToStream(stream);
        n += codeName_->TotalSize();
    }
    if (stream) eof_->SaveToStream(stream);
    n += eof_->TotalSize();
    return n;
}

void TWorkSheet::SaveToStream(TStream* stream) { Walk(stream, nullptr); }

void TWorkSheet::SaveRangeToStream(TStream* stream, Integer, const TBiffCellRange& range) { Walk(stream, &range); }

// Walk is not const because a full save may update the GUTS record; with a null stream that step
// is skipped.
Int64 TWorkSheet::TotalSize() const { return const_cast<TWorkSheet*>(this)->Walk(nullptr, nullptr); }

Int64 TWorkSheet::TotalRangeSize(Integer, const TBiffCellRange& range) const {
    return const_cast<TWorkSheet*>(this)->Walk(nullptr, &range);
}

TSheet* TWorkSheet::DoCopyTo() const {
    // Held by the smart pointer until the last line, so that an exception half way frees the
    // partial copy.
    auto copy = std::make_unique<TWorkSheet>(globals_);
    CopyBase(*copy);
    copy->leading_.CopyFrom(&leading_);
    copy->middle_.CopyFrom(&middle_);
    copy->trailing_.CopyFrom(&trailing_);
    copy->colInfo_.CopyFrom(colInfo_);
    copy->hBreaks_.CopyFrom(hBreaks_);
    copy->vBreaks_.CopyFrom(vBreaks_);
    copy->cells_.CopyFrom(cells_);
    copy->ranges_.CopyFrom(ranges_);
    copy->drawing_.CopyFrom(drawing_);
    // Comes after the drawing, because the copied notes are tied to the copy's own drawing.
    copy->notes_.CopyFrom(notes_, &copy->drawing_);
    copy->hlinks_.CopyFrom(hlinks_);
    for (TBaseRecordList* l : {&copy->leading_, &copy->middle_})
        for (int i = 0; i < l->Count(); ++i)
            if (auto* standIn = dynamic_cast<TDrawingStandIn*>(l->Items(i))) standIn->Retarget(&copy->drawing_);
    copy->defRowHeight_ = defRowHeight_;
    copy->defColWidth_ = defColWidth_;
    copy->FixCachePointers();
    // Has to follow FixCachePointers, since window2_ is null until then. The copy is deselected so
    // that it is not selected together with its source.
    if (copy->window2_) copy->window2_->SetSelected(false);
    return copy.release();
}

void TWorkSheet::FixCachePointers() {
    for (int i = 0; i < leading_.Count(); ++i) OfferToCache(leading_.Items(i));
    for (int i = 0; i < trailing_.Count(); ++i) OfferToCache(trailing_.Items(i));
}

void TWorkSheet::AddZoomRecord() {
    // Right after WINDOW2, when the trailing records hold more than it.
    if (trailing_.Count() < 2) return;
    auto r = std::make_unique<TSCLRecord>(100);
    scl_ = r.get();
    // Index 1 relies on WINDOW2 standing first, which holds after loading because that record is
    // what switches the loader to this list.
    trailing_.Insert(1, r.release());
}

// ---- Row and column edits ---------------------------------------------------------------
void TWorkSheet::CheckRoom(Integer position, Int64 count, bool columns) const {
    // Refuses an insertion that would push content past the last row or column, before anything is
    // changed. It looks for the furthest index in use among cells, ranges, page breaks, notes and
    // links. Content that ends before `position` does not move, so it is left out.
    const Integer limit = columns ? 255 : 65535;
    Integer last = columns ? cells_.LastColFrom(position) : cells_.LastRowFrom(position);
    for (int i = 0; i < ranges_.Count(); ++i) {
        const TRangeValuesList& l = ranges_.Items(i)->RangeValuesList();
        for (int j = 0; j < l.Count(); ++j) {
            const Integer end = columns ? l.Items(j).C2 : l.Items(j).R2;
            if (end >= position) last = std::max(last, end);
        }
    }
    // Looks at the last break alone, so the list has to be in rising order.
    const TPageBreakList& breaks = columns ? static_cast<const TPageBreakList&>(vBreaks_) : hBreaks_;
    if (breaks.Count() > 0 && breaks.Items(breaks.Count() - 1).Position >= position)
        last = std::max<Integer>(last, breaks.Items(breaks.Count() - 1).Position);
    // Column widths hold no content: what an insertion pushes past the sheet is cut.
    // Notes and links move with their cells; pictures' anchors are held inside the sheet.
    for (int r = 0; r < notes_.Count(); ++r)
        if (TBaseRowColRecordList* l = notes_.Row(r))
            for (int i = 0; i < l->Count(); ++i) {
                const Integer end = columns ? static_cast<TNoteRecord*>(l->Items(i))->GetColumn() : r;
                if (end >= position) last = std::max(last, end);
            }
    for (int i = 0; i < hlinks_.Count(); ++i) {
        const Integer end = columns ? hlinks_.Items(i)->LastCol() : hlinks_.Items(i)->LastRow();
        if (end >= position) last = std::max(last, end);
    }
    // A last row of 65530 takes 5 more, giving 65535, but not 6. The sum is made in 64 bits, so a
    // large count cannot wrap; -1 means that nothing would move.
    if (last >= 0 && last + count > limit) RaiseWorkbook(ErrTooManyEntries, Int64(last) + count, limit);
}

void TWorkSheet::InsertAndCopyRowsAndCols(Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                          Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                          const TSheetInfo& sheetInfo, bool onlyFormulas) {
    // Widened before the multiplication, since 65536 rows taken 65536 times do not fit into 32
    // bits. A count of 0 or less switches that direction off.
    const Int64 rows = rowCount > 0 ? Int64(lastRow - firstRow + 1) * rowCount : 0;
    const Int64 cols = colCount > 0 ? Int64(lastCol - firstCol + 1) * colCount : 0;
    // Both checks come before either edit, so a refusal for the columns does not leave the rows
    // already inserted.
    if (rows > 0) CheckRoom(destRow, rows, false);
    if (cols > 0) CheckRoom(destCol, cols, true);
    if (rows > 0) {
        cells_.InsertAndCopyRows(firstRow, lastRow, destRow, rowCount, sheetInfo, onlyFormulas);
        for (int i = 0; i < ranges_.Count(); ++i)
            ranges_.Items(i)->InsertAndCopyRowsOrCols(firstRow, lastRow, destRow, rowCount, sheetInfo, false);
        hBreaks_.InsertRows(destRow, Integer(rows));
        notes_.ArrangeInsertRowsAndCols(destRow, Integer(rows), 0, 0, sheetInfo);
        // The source is given as left, top, right, bottom, so whole rows span the columns 0 to
        // 255. The column step below uses rows 0 to 65535 in the same way.
        hlinks_.InsertAndCopyRange({0, firstRow, 255, lastRow}, destRow, 0, rowCount, 0, sheetInfo);
    }
    if (cols > 0) {
        cells_.InsertAndCopyCols(firstCol, lastCol, destCol, colCount, sheetInfo, onlyFormulas);
        for (int i = 0; i < ranges_.Count(); ++i)
            ranges_.Items(i)->InsertAndCopyRowsOrCols(firstCol, lastCol, destCol, colCount, sheetInfo, true);
        vBreaks_.InsertCols(destCol, Integer(cols));
        colInfo_.InsertCols(destCol, Integer(cols));
        notes_.ArrangeInsertRowsAndCols(0, 0, destCol, Integer(cols), sheetInfo);
        hlinks_.InsertAndCopyRange({firstCol, 0, lastCol, 65535}, 0, destCol, 0, colCount, sheetInfo);
    }
    // One call covers both directions, with a count of 0 for one not in use. The drawing calls
    // back with a source range and offsets to have its notes copied; notes_ has been shifted by
    // then, so the copies go among notes already in their new places.
    drawing_.InsertAndCopyRowsAndCols(
        firstRow, lastRow, destRow, rows > 0 ? rowCount : 0, firstCol, lastCol, destCol, cols > 0 ? colCount : 0,
        sheetInfo, [this](const TBiffCellRange& source, Integer rowOffset, Integer colOffset) {
            notes_.CopyRange(source, rowOffset, colOffset);
        });
}

void TWorkSheet::DeleteRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                   const TSheetInfo& sheetInfo) {
    if (rowCount > 0) {
        cells_.DeleteRows(row, rowCount, sheetInfo);
        for (int i = 0; i < ranges_.Count(); ++i)
            ranges_.Items(i)->DeleteRowsOrCols(row, rowCount, sheetInfo, false);
        hBreaks_.DeleteRows(row, rowCount);
        notes_.ArrangeInsertRowsAndCols(row, -rowCount, 0, 0, sheetInfo);
        // The range includes its last row: deleting 3 rows from row 10 covers 10 to 12.
        hlinks_.DeleteRange({0, row, 255, row + rowCount - 1}, 1, 0, sheetInfo);
        drawing_.DeleteRows(row, rowCount, sheetInfo);
    }
    if (colCount > 0) {
        cells_.DeleteCols(col, colCount, sheetInfo);
        for (int i = 0; i < ranges_.Count(); ++i)
            ranges_.Items(i)->DeleteRowsOrCols(col, colCount, sheetInfo, true);
        vBreaks_.DeleteCols(col, colCount);
        // There is no separate deletion for column settings here: the insertion with a negative
        // count does it.
        colInfo_.InsertCols(col, -colCount);
        notes_.ArrangeInsertRowsAndCols(0, 0, col, -colCount, sheetInfo);
        hlinks_.DeleteRange({col, 0, col + colCount - 1, 65535}, 0, 1, sheetInfo);
        drawing_.DeleteCols(col, colCount, sheetInfo);
    }
}

void TWorkSheet::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                          const TSheetInfo& sheetInfo) {
    // Adjusts the cells and the charts' links alone. Row records, ranges, breaks, notes and
    // hyperlinks stay where they are, unlike in InsertAndCopyRowsAndCols.
    cells_.Cells().ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    // Shapes stay where they are; the charts among them follow their links.
    drawing_.ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

void TWorkSheet::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    TCellList& cells = cells_.Cells();
    for (int r = 0; r < cells.Count(); ++r) {
        TCellRecordList* list = cells.Row(r);
        // The id is asked before the item, so that no records are made for plain cells that hold
        // no formula.
        for (int i = 0; i < list->Count(); ++i)
            if (list->IdAt(i) == BiffIds::FORMULA) static_cast<TFormulaRecord*>(list->Items(i))->ArrangeCopySheet(sheetInfo);
    }
    drawing_.ArrangeCopySheet(sheetInfo);
}

void TWorkSheet::RenumberNames(const TSheetInfo& sheetInfo) {
    // Reaches names used outside the cells, in conditional formats and in charts. The formulas of
    // the cells are not visited here.
    for (int i = 0; i < ranges_.Count(); ++i)
        if (auto* cf = dynamic_cast<TCondFmt*>(ranges_.Items(i))) cf->RenumberNames(sheetInfo);
    const TOdrawObjCache* objects = drawing_.Cache().ObjCache.get();
    // The object cache may be null, which the loop condition tests on each turn. Objects of other
    // classes and those without a chart are passed over.
    for (int i = 0; objects && i < objects->Count(); ++i)
        if (const auto* obj = dynamic_cast<const DOzObj*>(objects->Items(i)->ObjectData.get()); obj && obj->Chart)
            obj->Chart->RenumberNames(sheetInfo);
}

void TWorkSheet::CheckChartMoves(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                 const TSheetInfo& sheetInfo) {
    const TOdrawObjCache* objects = drawing_.Cache().ObjCache.get();
    for (int i = 0; objects && i < objects->Count(); ++i)
        if (const auto* obj = dynamic_cast<const DOzObj*>(objects->Items(i)->ObjectData.get()); obj && obj->Chart)
            obj->Chart->CheckChartMoves(rowPos, rowCount, colPos, colCount, sheetInfo);
}

// ---- Worksheet settings -----------------------------------------------------------------
TColInfo* TWorkSheet::NewUnsetColumn(Integer column) const { return new TColInfo(Word(column), Word(defColWidth_), 15, 0); }

// Returns the column's settings and adds an entry with the default width and format if there is
// none, so a call can change the sheet. Find is called for the insertion index it leaves in `i`;
// its result is known to be negative.
TColInfo& TWorkSheet::ColumnSettings(Integer column) {
    if (!colInfo_.Column(column)) {
        int i;
        colInfo_.Find(column, i);
        colInfo_.Insert(i, NewUnsetColumn(column));
    }
    return *colInfo_.Column(column);
}

// Before DEFAULTROWHEIGHT, where writers put it.
void TWorkSheet::EnsureGuts() {
    if (!guts_) {
        int at = leading_.Count();
        for (int i = 0; i < leading_.Count(); ++i)
            if (leading_.Items(i)->Id() == BiffIds::DEFAULTROWHEIGHT) {
                at = i;
                break;
            }
        auto r = std::make_unique<TGutsRecord>(BiffIds::GUTS, std::vector<Byte>(8, 0));
        guts_ = r.get();
        leading_.Insert(at, r.release());
    }
    // The totals are not worked out now; Walk does that once at the next full save, however many
    // levels were set before it.
    guts_->RecalcNeeded = true;
}

Integer TWorkSheet::GetColOutlineLevel(Integer column) const {
    CheckColumn(column);
    TColInfo* c = colInfo_.Column(column);
    return c ? c->GetColOutlineLevel() : 0;
}

void TWorkSheet::SetColOulineLevel(Integer column, Integer level) {
    CheckColumn(column);
    EnsureGuts();
    // Levels outside 0 to 7 are drawn to the nearer end: 9 becomes 7 and -1 becomes 0.
    ColumnSettings(column).SetColOutlineLevel(std::clamp(level, 0, 7));
}

Integer TWorkSheet::GetRowOutlineLevel(Integer row) const {
    CheckRow(row);
    // The level is the low three bits of byte 12, which allows 0 to 7, the range SetRowOulineLevel
    // clamps to. A row without a record has level 0.
    return cells_.Rows().HasRow(row) ? cells_.Rows().Items(row)->GetByteAt(12) & 7 : 0;
}

void TWorkSheet::SetRowOulineLevel(Integer row, Integer level) {
    CheckRow(row);
    EnsureGuts();
    // Makes sure the row has a record, since the next line uses it without a test.
    cells_.Rows().AddRow(row);
    cells_.Rows().Items(row)->SetRowOutlineLevel(std::clamp(level, 0, 7));
}

Integer TWorkSheet::GetColWidth(Integer column) const {
    CheckColumn(column);
    if (TColInfo* c = colInfo_.Column(column)) return c->Width;
    return defColWidth_;
}

void TWorkSheet::SetColWidth(Integer column, Word width) {
    CheckColumn(column);
    TColInfo* c = colInfo_.Column(column);
    if (!c) {
        int i;
        // The column has no entry yet, so the call serves to find the place that keeps the list in
        // column order.
        colInfo_.Find(column, i);
        c = new TColInfo(Word(column), width, 15, 0);
        colInfo_.Insert(i, c);
    }
    c->Width = width;
}

bool TWorkSheet::GetColHidden(Integer column) const {
    CheckColumn(column);
    TColInfo* c = colInfo_.Column(column);
    return c && c->IsHidden();
}

void TWorkSheet::SetColHidden(Integer column, bool hidden) {
    CheckColumn(column);
    TColInfo* c = colInfo_.Column(column);
    if (!c) {
        // A column without settings is already visible, so no entry is made just to say so.
        if (!hidden) return;
        // Creates the entry with the default width, so that the column has its usual width when it
        // is shown again.
        SetColWidth(column, Word(defColWidth_));
        c = colInfo_.Column(column);
    }
    // Bit 0 is the hidden flag; the other option bits are kept.
    c->Options = Word(hidden ? c->Options | 1 : c->Options & ~1);
}

Integer TWorkSheet::GetRowHeight(Integer row) const {
    CheckRow(row);
    if (!cells_.Rows().HasRow(row)) return defRowHeight_;
    return cells_.Rows().RowHeight(row);
}

void TWorkSheet::SetRowHeight(Integer row, Word height) {
    CheckRow(row);
    cells_.Rows().SetRowHeight(row, height);
}

bool TWorkSheet::GetRowHidden(Integer row) const {
    CheckRow(row);
    return cells_.Rows().HasRow(row) && cells_.Rows().View(row).IsHidden();
}

void TWorkSheet::SetRowHidden(Integer row, bool hidden) {
    CheckRow(row);
    // A row without a record is already visible, so showing it creates none.
    if (!hidden && !cells_.Rows().HasRow(row)) return;
    cells_.Rows().AddRow(row);
    cells_.Rows().Items(row)->Hide(hidden);
}

void TWorkSheet::MergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    // The corners may come in any order; the steps below need the smaller row and column first.
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    if (firstCol > lastCol) std::swap(firstCol, lastCol);
    TMergedCells* lastGroup = nullptr;
    // PreMerge takes the bounds by reference and may change them. A changed area can meet ranges
    // in groups already passed, so the passes repeat until one leaves all four bounds alone.
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < ranges_.Count(); ++i) {
            auto* m = dynamic_cast<TMergedCells*>(ranges_.Items(i));
            if (!m) continue;
            const Integer r1 = firstRow, c1 = firstCol, r2 = lastRow, c2 = lastCol;
            m->PreMerge(firstRow, firstCol, lastRow, lastCol);
            if (r1 != firstRow || c1 != firstCol || r2 != lastRow || c2 != lastCol) changed = true;
            lastGroup = m;
        }
    }
    if (!lastGroup) {
        lastGroup = new TMergedCells;
        ranges_.Add(lastGroup);
    }
    // The final area goes into the last group met in the passes, or into the new one if the sheet
    // had none.
    lastGroup->MergeCells(firstRow, firstCol, lastRow, lastCol);
}

void TWorkSheet::UnMergeCells(Integer firstRow, Integer firstCol, Integer lastRow, Integer lastCol) {
    for (int i = 0; i < ranges_.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(ranges_.Items(i))) m->UnMergeCells(firstRow, firstCol, lastRow, lastCol);
}

bool TWorkSheet::CellMergedBounds(Integer row, Integer col, TBiffCellRange& range) const {
    for (int i = 0; i < ranges_.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(ranges_.Items(i)); m && m->CheckCell(row, col, range)) return true;
    // A cell outside merged ranges gets itself as a range of one cell, so the caller can use
    // `range` whatever the result is.
    range = TBiffCellRange{col, row, col, row};
    return false;
}

int TWorkSheet::CellMergedListCount() const {
    int n = 0;
    for (int i = 0; i < ranges_.Count(); ++i)
        if (auto* m = dynamic_cast<TMergedCells*>(ranges_.Items(i))) n += m->MergedCount();
    return n;
}

TBiffCellRange TWorkSheet::CellMergedList(int index) const {
    if (index < 0) return TBiffCellRange{};
    for (int i = 0; i < ranges_.Count(); ++i) {
        auto* m = dynamic_cast<TMergedCells*>(ranges_.Items(i));
        if (!m) continue;
        // The index counts on through the groups: with groups of 3 and 4 ranges, index 5 passes
        // the first and becomes 2 in the second. An index past the end gives a default range.
        if (index < m->MergedCount()) return m->MergedCell(index);
        index -= m->MergedCount();
    }
    return TBiffCellRange{};
}

void TWorkSheet::SetColFormat(Integer column, Word xf) {
    CheckColumn(column);
    ColumnSettings(column).XF = xf;
    TCellList& cells = cells_.Cells();
    // A stored cell has a format of its own, which CellXF prefers to the column's, so the existing
    // cells have to be set too.
    for (int r = 0; r < cells.Count(); ++r)
        if (TCellRecord* cell = cells.Find(r, column)) cell->SetXF(xf);
}

void TWorkSheet::SetRowFormat(Integer row, Word xf) {
    CheckRow(row);
    cells_.Rows().AddRow(row);
    cells_.Rows().Items(row)->SetXF(xf);
    // Cells already in the row carry their own format and would not follow the row's record, so
    // they are changed one by one.
    if (TCellRecordList* list = cells_.Cells().Row(row))
        for (int i = 0; i < list->Count(); ++i) list->Items(i)->SetXF(xf);
}

WideString TSheet::GetCodeName() const { return codeName_ ? codeName_->GetSheetName() : WideString(); }

// Replaces the whole record, or creates it if the sheet had none. Saving writes it just before the
// EOF.
void TSheet::SetCodeName(const WideString& name) { codeName_ = std::make_unique<TCodeNameRecord>(name); }
