#include "spreadsheet/UBiffRecords.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "spreadsheet/UBiffCondFmt.h"
#include "spreadsheet/WOLE2Stream.h"

using namespace BiffMessages;

TWorkbook::TWorkbook() {
    // A formula names the defined names of its own sheet before the workbook's.
    globals_.SetSheetOf([this](const TFormulaContext* context) {
        for (int i = 0; i < sheets_.Count(); ++i)
            if (auto* ws = dynamic_cast<TWorkSheet*>(sheets_.GetItems(i)); ws && &ws->Cells().Cells() == context)
                return Integer(i);
        return Integer(-1);
    });
    globals_.SetBeforeFormula([this] { ResetStaleResults(); });
}

TWorkbook::~TWorkbook() { Clear(); }

void TWorkbook::Clear() {
    // Sheets first: their text cells hold references into the globals' shared strings,
    // which go with them uncounted.
    globals_.SST().StopCounting();
    sheets_.Clear();
    globals_.Clear();
}

void TWorkbook::LoadFromStream(TStream* source) {
    Clear();
    source->Seek(0, soBeginning);
    // Records are read from memory: a memory stream's own bytes, a document stream's bytes
    // where they lie in the document (in one piece or several), else a copy of the stream
    // (the document's sector chains would make a few bytes at a time slow).
    auto* memory = dynamic_cast<TMemoryStream*>(source);
    auto* document = memory ? nullptr : dynamic_cast<TOle2Stream*>(source);
    std::vector<std::span<const Byte>> inPlace;
    std::unique_ptr<TRecordReader> reader;
    if (memory) {
        reader = std::make_unique<TRecordReader>(memory->Bytes().data(), memory->Bytes().size());
    } else if (document && document->PiecesInPlace(inPlace)) {
        reader = std::make_unique<TRecordReader>(std::move(inPlace));
        // Where the copy would have left it.
        source->Seek(0, soEnd);
    } else {
        reader = std::make_unique<TRecordReader>(source);
    }
    TRecordReader* stream = reader.get();
    bool globalsRead = false;
    for (;;) {
        TRecordHeader h;
        if (!stream->ReadHeader(h) || h.Id == 0) break;
        std::unique_ptr<TBaseRecord> r = LoadRecord(*stream, h);
        if (r->Id() == BiffIds::EOF_) continue;
        if (r->Id() != BiffIds::BOF) RaiseWorkbook(ErrExcelInvalid);
        std::unique_ptr<TBOFRecord> bof(static_cast<TBOFRecord*>(r.release()));
        const Word type = bof->GetBOFType();
        if (type == 0x0005) {
            if (globalsRead) RaiseWorkbook(ErrExcelInvalid);
            globals_.LoadFromStream(stream, std::move(bof), &globals_.SST());
            globalsRead = true;
            continue;
        }
        TSheet* sheet = type == 0x0010   ? static_cast<TSheet*>(new TWorkSheet(&globals_))
                        : type == 0x0020 ? static_cast<TSheet*>(new TDreChart(&globals_))
                                         : static_cast<TSheet*>(new TDreUnsupportedSheet(&globals_));
        sheets_.Add(sheet);
        sheet->LoadFromStream(stream, std::move(bof), &globals_.SST());
    }
    // A memory stream is left where the workbook ended, as when it was read itself.
    if (memory) memory->Seek(stream->Position(), soBeginning);
    // Sections are matched to the sheet directory by order; the two must agree.
    if (!globalsRead || globals_.GetSheetCount() != sheets_.Count()) RaiseWorkbook(ErrExcelInvalid);
    globals_.SST().Sort();
    // Chart sheets keep their drawings as read: the store entries they name are counted, and
    // then keep their places.
    for (int i = 0; i < sheets_.Count(); ++i)
        if (auto* kept = dynamic_cast<TRecordSheet*>(sheets_.GetItems(i))) {
            std::vector<Byte> drawing;
            for (int k = 0; k < kept->Records().Count(); ++k) {
                const TBaseRecord* r = kept->Records().Items(k);
                if (r->Id() != BiffIds::MSODRAWING) continue;
                for (; r; r = r->Continue()) drawing.insert(drawing.end(), r->Data().begin(), r->Data().end());
            }
            globals_.DrawingGroup().AddKeptReferences(drawing);
        }
    // Pictures are held by pointer, so the store may take its search order now.
    globals_.DrawingGroup().SortStore();
}

namespace {
// Which external-sheet entries name sheets of this workbook, first..last, that reach says so.
std::vector<bool> LocalRefs(const TReferences& refs, const std::function<bool(Integer, Integer)>& reach) {
    std::vector<bool> hit(std::size_t(refs.ExternRefCount()));
    for (int i = 0; i < refs.ExternRefCount(); ++i) {
        Integer first = -1, last = -1;
        hit[std::size_t(i)] = refs.LocalSheets(Word(i), first, last) && reach(first, last);
    }
    return hit;
}

// The decimal text of one more than the digits' value (none: 0); any length.
WideString NextNumber(const WideString& digits) {
    WideString n = digits.substr(std::min(digits.find_first_not_of(u'0'), digits.size()));
    int i = int(n.size()) - 1;
    for (; i >= 0 && n[std::size_t(i)] == u'9'; --i) n[std::size_t(i)] = u'0';
    if (i >= 0) ++n[std::size_t(i)];
    else n.insert(n.begin(), u'1');
    return n;
}
}  // namespace

void TWorkbook::FixCodeNames() {
    if (!globals_.HasMacros()) return;
    std::set<WideString> taken;
    if (!globals_.CodeName().empty()) taken.insert(WideUpperCase(globals_.CodeName()));
    for (int i = 0; i < sheets_.Count(); ++i)
        if (sheets_.GetItems(i)->CodeName()) taken.insert(WideUpperCase(sheets_.GetItems(i)->GetCodeName()));
    for (int i = 0; i < sheets_.Count(); ++i) {
        TSheet* sheet = sheets_.GetItems(i);
        if (sheet->CodeName()) continue;
        const WideString name = globals_.GetSheetName(i);
        std::size_t cut = name.size();
        while (cut > 0 && name[cut - 1] >= u'0' && name[cut - 1] <= u'9') --cut;
        const WideString prefix = name.substr(0, cut);
        WideString suffix = name.substr(cut);
        while (taken.count(WideUpperCase(prefix + suffix))) suffix = NextNumber(suffix);
        sheet->SetCodeName(prefix + suffix);
        taken.insert(WideUpperCase(prefix + suffix));
    }
}

void TWorkbook::FixBoundSheetsOffset() {
    globals_.SST().FixRefs();
    if (globals_.GetSheetCount() != sheets_.Count()) RaiseWorkbook(ErrExcelInvalid);
    Int64 offset = globals_.TotalSize();
    for (int i = 0; i < sheets_.Count(); ++i) {
        globals_.SheetSetOffset(i, Cardinal(offset));
        offset += sheets_.GetItems(i)->TotalSize();
    }
}

void TWorkbook::FixRangeBoundSheetsOffset(Integer sheetIndex, const TBiffCellRange& range) {
    globals_.SST().FixRefs();
    if (globals_.GetSheetCount() != sheets_.Count()) RaiseWorkbook(ErrExcelInvalid);
    globals_.SheetSetOffset(sheetIndex, Cardinal(globals_.TotalRangeSize(sheetIndex, range)));
}

void TWorkbook::SaveToStream(TStream* stream) {
    ResetStaleResults();
    FixCodeNames();
    FixBoundSheetsOffset();
    int firstVisible = -1;
    for (int i = sheets_.Count() - 1; i >= 0; --i) {
        if (globals_.GetSheetVisible(i) == sv_Visible) firstVisible = i;
        else if (sheets_.GetItems(i)->GetSelected()) RaiseWorkbook(ErrNoVisibleSheetSelected);
    }
    if (firstVisible < 0) RaiseWorkbook(ErrNoVisibleSheet);
    globals_.SetFirstSheetVisible(firstVisible);
    globals_.SaveToStream(stream);
    for (int i = 0; i < sheets_.Count(); ++i) sheets_.GetItems(i)->SaveToStream(stream);
}

Int64 TWorkbook::TotalSize() {
    ResetStaleResults();
    FixCodeNames();
    FixBoundSheetsOffset();
    Int64 n = globals_.TotalSize();
    for (int i = 0; i < sheets_.Count(); ++i) n += sheets_.GetItems(i)->TotalSize();
    return n;
}

void TWorkbook::SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange& range) {
    CheckSheet(sheetIndex);
    ResetStaleResults();
    FixCodeNames();
    FixRangeBoundSheetsOffset(sheetIndex, range);
    globals_.SaveRangeToStream(stream, sheetIndex, range);
    sheets_.GetItems(sheetIndex)->SaveRangeToStream(stream, sheetIndex, range);
}

void TWorkbook::CheckSheet(Integer index) const {
    if (index < 0 || index >= sheets_.Count()) RaiseWorkbook(ErrInvalidSheetNo, index, 0, sheets_.Count() - 1);
}

bool TWorkbook::IsWorksheet(Integer index) const {
    CheckSheet(index);
    return dynamic_cast<TWorkSheet*>(sheets_.GetItems(index)) != nullptr;
}

TWorkSheet* TWorkbook::GetWorkSheets(Integer index) const {
    CheckSheet(index);
    return dynamic_cast<TWorkSheet*>(sheets_.GetItems(index));
}

void TWorkbook::SetActiveSheet(Integer index) {
    CheckSheet(index);
    for (int i = 0; i < sheets_.Count(); ++i) sheets_.GetItems(i)->SetSelected(false);
    globals_.SetActiveSheet(index);
    sheets_.GetItems(index)->SetSelected(true);
}

void TWorkbook::InsertSheets(Integer copyFrom, Integer beforeSheet, Integer count) {
    if (copyFrom >= sheets_.Count()) RaiseWorkbook(ErrInvalidSheetNo, copyFrom, -1, sheets_.Count() - 1);
    if (beforeSheet < 0 || beforeSheet > sheets_.Count())
        RaiseWorkbook(ErrInvalidSheetNo, beforeSheet, 0, sheets_.Count());
    if (count < 0 || count > 255) RaiseWorkbook(ErrTooManyEntries, count, 255);
    // Cells set before count where they were set.
    ResetStaleResults();
    const TSheet* source = copyFrom >= 0 ? sheets_.GetItems(copyFrom) : nullptr;
    // Every sheet is made before anything changes, so a failing copy changes nothing.
    std::vector<std::unique_ptr<TSheet>> copies;
    for (int k = 0; k < count; ++k)
        copies.push_back(source ? TSheet::CopyTo(source) : std::make_unique<TWorkSheet>(&globals_, &globals_.SST()));
    // Walked once with nothing to re-point before the directory changes, so that a formula
    // the walk cannot pass refuses the copy here and not half-way.
    if (source) {
        const TSheetInfo trial = SheetInfo(-1, -2);
        for (auto& c : copies) c->ArrangeCopySheet(trial);
    }
    const auto names = globals_.InsertSheets(copyFrom, beforeSheet,
                                             source ? globals_.GetSheetOptionFlags(copyFrom) : Word(0),
                                             WideString(u"Sheet"), Byte(count));
    for (auto& c : copies) sheets_.Insert(beforeSheet, c.release());
    // A range of sheets that the new ones fall inside reaches their cells too.
    TResultChanges changes = NewChanges();
    changes.SheetRefs = LocalRefs(globals_.References(), [&](Integer first, Integer last) {
        return first >= 0 && first < beforeSheet && last >= beforeSheet + count;
    });
    ResetStaleResults(changes);
    if (!source) return;
    // The source's index after the insertion; the copies stand at beforeSheet onwards.
    const Integer from = copyFrom >= beforeSheet ? copyFrom + count : copyFrom;
    for (int k = 0; k < count; ++k) {
        TSheetInfo info = SheetInfo(beforeSheet + k, from);
        // The copy's formulas name its own copies of the source's names.
        info.RenameName = [&names, sheet = beforeSheet + k](Word name) {
            for (const auto& c : names)
                if (c.From == name && c.Sheet == sheet) return c.To;
            return name;
        };
        sheets_.GetItems(beforeSheet + k)->ArrangeCopySheet(info);
    }
}

void TWorkbook::DeleteSheets(Integer first, Integer count) {
    if (first < 0 || first > sheets_.Count()) RaiseWorkbook(ErrInvalidSheetNo, first, 0, sheets_.Count());
    count = std::max(0, std::min(count, sheets_.Count() - first));
    ResetStaleResults();
    // What reached the sheets deleted: their entries.
    TResultChanges changes;
    changes.Moved = count > 0;
    changes.SheetRefs = LocalRefs(globals_.References(),
                                  [&](Integer from, Integer to) { return from < first + count && to >= first; });
    // The names of the sheets deleted go with them; the others' new indexes (0: gone).
    const int nameCount = globals_.Names().Count();
    std::vector<Word> renamed(std::size_t(nameCount) + 1, 0);
    int kept = 0;
    for (int i = 0; i < nameCount; ++i) {
        const Integer s = globals_.Names().Items(i)->RangeSheet();
        if (s < first || s >= first + count) renamed[std::size_t(i) + 1] = Word(++kept);
    }
    globals_.DeleteSheets(first, count);
    for (int i = 0; i < count; ++i) sheets_.Delete(first);
    if (kept < nameCount) RenumberNames(renamed, changes);
    ResetStaleResults(changes);
    if (sheets_.Count() > 0 && GetActiveSheet() >= sheets_.Count()) SetActiveSheet(sheets_.Count() - 1);
}

void TWorkbook::RenumberNames(const std::vector<Word>& renamed, TResultChanges& changes) {
    TSheetInfo info = SheetInfo(-1, -2);
    // An index no name had stays as it was.
    info.RenameName = [&renamed](Word n) { return n < renamed.size() ? renamed[n] : n; };
    const TNameRecordList& names = globals_.Names();
    changes.Names.resize(std::size_t(names.Count()) + 1);
    for (int i = 0; i < names.Count(); ++i)
        if (names.Items(i)->RenumberNames(info)) changes.Names[std::size_t(i) + 1] = true;
    changes.Cells.resize(std::size_t(sheets_.Count()));
    for (int s = 0; s < sheets_.Count(); ++s) {
        sheets_.GetItems(s)->RenumberNames(info);
        TWorkSheet* ws = GetWorkSheets(s);
        if (!ws) continue;
        TCellList& cells = ws->Cells().Cells();
        for (int r = 0; r < cells.Count(); ++r) {
            TCellRecordList* row = cells.Row(r);
            for (int i = 0; i < row->Count(); ++i)
                if (row->IdAt(i) == BiffIds::FORMULA &&
                    static_cast<TFormulaRecord*>(row->Items(i))->RenumberNames(info))
                    changes.Cells[std::size_t(s)].Note(row->RowAt(i), row->Column(i));
        }
    }
}

TSheetInfo TWorkbook::SheetInfo(Integer insertSheet, Integer formulaSheet) {
    return globals_.SheetInfo(insertSheet, formulaSheet);
}

void TWorkbook::CheckFormulaMoves(Integer sheet, Integer rowPos, Integer rowCount, Integer colPos, Integer colCount) {
    for (int i = 0; i < sheets_.Count(); ++i)
        if (const TWorkSheet* ws = GetWorkSheets(i))
            ws->Cells().Cells().CheckArrange(rowPos, rowCount, colPos, colCount, SheetInfo(sheet, i));
    for (int i = 0; i < sheets_.Count(); ++i)
        sheets_.GetItems(i)->CheckChartMoves(rowPos, rowCount, colPos, colCount, SheetInfo(sheet, i));
    // Conditions refer to their own sheet only.
    if (TWorkSheet* ws = GetWorkSheets(sheet))
        for (int i = 0; i < ws->Ranges().Count(); ++i)
            if (const auto* cf = dynamic_cast<const TCondFmt*>(ws->Ranges().Items(i)))
                cf->CheckArrange(rowPos, rowCount, colPos, colCount, SheetInfo(sheet, sheet));
    const TNameRecordList& names = globals_.Names();
    for (int i = 0; i < names.Count(); ++i) {
        std::unique_ptr<TBaseRecord> copy = TBaseRecord::CopyTo(names.Items(i));
        static_cast<TNameRecord&>(*copy).ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, SheetInfo(sheet, -1));
    }
}

void TWorkbook::InsertAndCopyRowsAndCols(Integer sheet, Integer firstRow, Integer lastRow, Integer destRow,
                                         Integer rowCount, Integer firstCol, Integer lastCol, Integer destCol,
                                         Integer colCount, bool onlyFormulas) {
    // In 64 bits: a count times a span must not wrap into the sheet.
    auto bad = [](Integer first, Integer last, Integer dest, Integer count, Integer limit) {
        return last < first || first < 0 || last > limit || (first < dest && dest <= last) || dest < 0 ||
               count < 0 || Int64(dest) + Int64(count) * (Int64(last) - first + 1) > limit;
    };
    if (bad(firstRow, lastRow, destRow, rowCount, 65535) || bad(firstCol, lastCol, destCol, colCount, 255))
        RaiseWorkbook(ErrInvalidCopyArgs);
    CheckSheet(sheet);
    const Integer rows = rowCount * (lastRow - firstRow + 1), cols = colCount * (lastCol - firstCol + 1);
    CheckFormulaMoves(sheet, destRow, rows, destCol, cols);
    ResetStaleResults();
    TResultChanges changes = NewChanges();
    changes.Moved = rows > 0 || cols > 0;
    // The copies' own moves too: a data table's range pushed off the sheet refuses here.
    if (const TWorkSheet* ws = GetWorkSheets(sheet)) {
        ws->Cells().Cells().CheckCopies(firstRow, lastRow, destRow, rowCount, false, SheetInfo(sheet, sheet));
        ws->Cells().Cells().CheckCopies(firstCol, lastCol, destCol, colCount, true, SheetInfo(sheet, sheet));
    }
    // The sheet itself first: it refuses before anything moves. The used extent is taken before.
    const TSheetInfo own = MoveInfo(sheet, sheet, changes), names = MoveInfo(sheet, -1, changes);
    sheets_.GetItems(sheet)->InsertAndCopyRowsAndCols(firstRow, lastRow, destRow, rowCount, firstCol, lastCol,
                                                      destCol, colCount, own, onlyFormulas);
    MoveOthers(sheet, destRow, rows, destCol, cols, names, changes);
}

void TWorkbook::MoveOthers(Integer sheet, Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                           const TSheetInfo& names, TResultChanges& changes) {
    for (int i = 0; i < sheets_.Count(); ++i) {
        if (i == sheet) continue;
        TSheetInfo info = MoveInfo(sheet, i, changes);
        info.UsedRows = names.UsedRows;
        info.UsedCols = names.UsedCols;
        sheets_.GetItems(i)->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, info);
    }
    changes.Names.resize(std::size_t(globals_.Names().Count()) + 1);
    for (Word n : globals_.Names().ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, names))
        changes.Names[n] = true;
    ResetStaleResults(changes);
}

void TWorkbook::DeleteRowsAndCols(Integer sheet, Integer row, Integer rowCount, Integer col, Integer colCount) {
    CheckSheet(sheet);
    if (rowCount > 0) CheckRow(row);
    if (colCount > 0) CheckColumn(col);
    // Lines past the sheet's end are none to delete.
    rowCount = std::clamp(rowCount, 0, 65536 - std::max(row, 0));
    colCount = std::clamp(colCount, 0, 256 - std::max(col, 0));
    CheckFormulaMoves(sheet, row, -rowCount, col, -colCount);
    ResetStaleResults();
    TResultChanges changes = NewChanges();
    changes.Moved = rowCount > 0 || colCount > 0;
    const TSheetInfo own = MoveInfo(sheet, sheet, changes), names = MoveInfo(sheet, -1, changes);
    sheets_.GetItems(sheet)->DeleteRowsAndCols(row, rowCount, col, colCount, own);
    MoveOthers(sheet, row, -rowCount, col, -colCount, names, changes);
}
