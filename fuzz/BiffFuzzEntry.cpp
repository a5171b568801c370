/*
 * Feeds arbitrary bytes to the spreadsheet code and exercises whatever it accepts. Bytes that are
 * not a compound storage are taken as a bare workbook stream; a storage is first loaded,
 * serialised and read back, then searched for workbook streams. Each stream is read twice, record
 * by record and then as a whole workbook model that is edited, saved and loaded again. Exceptions
 * of the library's own type count as a refusal of the input and are swallowed, while a wrong size
 * prediction stops the process.
 */
#include "BiffFuzzEntry.h"

#include <vector>

#include "spreadsheet/BiffBaseTemplateStore.h"
#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffFormulaRecords.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffPalette.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UBiffRangeRecords.h"
#include "spreadsheet/UBiffReferences.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/WOLE2Stream.h"

namespace {

// Asks every interpreted record for what the engine reads of it, and writes it back.
void Exercise(TBaseRecord& r, TSST& sst, TStream* stream, TMemoryStream& out) {
    switch (r.Id()) {
    case BiffIds::SST:
        // The table lives for the whole walk, so the string cells that come later can take their
        // text from it.
        sst.Load(static_cast<TSSTRecord*>(&r));
        break;
    case BiffIds::LABELSST: {
        auto& l = static_cast<TLabelSSTRecord&>(r);
        // The cell holds only a reference into the table, so it must be attached before its text
        // is asked for.
        l.AttachToSST(&sst);
        l.GetAsRichString();
        break;
    }
    case BiffIds::MULRK:
    case BiffIds::MULBLANK: {
        auto& m = static_cast<TMultipleValueRecord&>(r);
        // The record is split into single cells, each released into the list, which is then saved
        // as a row.
        TCellRecordList row;
        while (!m.Eof()) row.Add(m.ExtractOneRecord().release());
        row.SaveToStream(&out);
        break;
    }
    case BiffIds::MERGEDCELLS: {
        TMergedCells merged;
        merged.LoadFromStream(stream, r.CopyTo());
        TBiffCellRange range;
        merged.CheckCell(1, 1, range);
        merged.DeleteRowsOrCols(2, 3, TSheetInfo{}, false);
        merged.SaveToStream(&out);
        break;
    }
    case BiffIds::BOUNDSHEET:
        static_cast<TBoundSheetRecord&>(r).GetSheetName();
        break;
    case BiffIds::CODENAME:
        static_cast<TCodeNameRecord&>(r).GetSheetName();
        break;
    case BiffIds::LABEL:
    case BiffIds::NUMBER:
    case BiffIds::RK:
    case BiffIds::BOOLERR:
    case BiffIds::BLANK:
        static_cast<TCellRecord&>(r).GetValue();
        break;
    case BiffIds::STRING:
        static_cast<TStringRecord&>(r).Value();
        break;
    case BiffIds::HEADER:
    case BiffIds::FOOTER:
        static_cast<TPageHeaderFooterRecord&>(r).GetText();
        break;
    case BiffIds::ROW: {
        auto& row = static_cast<TRowRecord&>(r);
        row.GetXF();
        row.SaveRangeToStream(&out, 1, 5);
        break;
    }
    case BiffIds::WINDOW2:
        static_cast<TWindow2Record&>(r).GetSheetZoom();
        break;
    case BiffIds::WINDOW1:
        static_cast<TWindow1Record&>(r).GetActiveSheet();
        break;
    case BiffIds::SCL:
        static_cast<TSCLRecord&>(r).GetZoom();
        break;
    case BiffIds::PALETTE: {
        auto& p = static_cast<TPaletteRecord&>(r);
        // Capped at 64 whatever count the record claims.
        for (Integer i = 0; i < p.GetCount() && i < 64; ++i) p.GetColor(i);
        break;
    }
    case BiffIds::DIMENSIONS:
        static_cast<TDimensionsRecord&>(r).Dim();
        break;
    case BiffIds::NAME: {
        auto& n = static_cast<TNameRecord&>(r);
        n.Name();
        // Stretches the name's range to end one row after its start before rows and columns are
        // inserted around it.
        n.SetR2(n.GetR1() + 1);
        TSheetInfo info;
        // Edited sheet and formula sheet are the same, so the edit concerns the sheet the formula
        // belongs to.
        info.InsertSheet = info.FormulaSheet = 0;
        n.ArrangeInsertRowsAndCols(1, -2, 1, 3, info);
        break;
    }
    case 0x01AE: {  // SUPBOOK
        auto& b = static_cast<TSupBookRecord&>(r);
        b.BookName();
        b.SheetName(0, [](Integer) { return WideString(u"Sheet1"); });
        break;
    }
    case 0x0017: {  // EXTERNSHEET
        TReferences refs;
        refs.AddExternRef(r);
        break;
    }
    case BiffIds::SETUP:
        static_cast<TSetupRecord&>(r).GetScale();
        break;
    default:
        break;
    }
    // Runs for every record that got through the switch, including those without a case of their
    // own.
    r.CopyTo()->SaveToStream(&out);
}

// Every record of a workbook stream, one at a time; a record that fails is skipped, as
// far as the stream can be followed after it.
void WalkRecords(TStream* stream) {
    TSST sst;
    std::vector<std::unique_ptr<TBaseRecord>> kept;  // text cells keep their table entries
    TMemoryStream out;
    TRecordHeader h;
    while (ReadRecordHeader(stream, h)) {
        // Where the next header should start: a body at 104 with size 20 gives 124.
        const Int64 next = stream->Position() + h.Size;
        try {
            std::unique_ptr<TBaseRecord> r = LoadRecord(stream, h);
            Exercise(*r, sst, stream, out);
            // The record is moved away only after its last use here, and the cap bounds the memory
            // that a stream full of text cells can take.
            if (r->Id() == BiffIds::LABELSST && kept.size() < 1000) kept.push_back(std::move(r));
        } catch (const Exception&) {
            // Moves forward only. A loader that already read beyond this record stays where it is,
            // so the walk cannot fall back and read the same records for ever.
            if (stream->Position() < next) stream->Seek(next, soBeginning);
        }
        // The output is not looked at, so it is thrown away once it passes 4 MiB.
        if (out.Size() > (1 << 22)) out.Clear();
    }
    try {
        // The table is saved before the kept cells that refer to its entries.
        sst.FixRefs();
        TMemoryStream table;
        sst.SaveToStream(&table);
        for (auto& r : kept) r->SaveToStream(&table);
    } catch (const Exception&) {
    }
    // The cells go while the table they are attached to still exists.
    kept.clear();
}

// Reads every picture, note and link of the sheet; a malformed link may refuse, nothing may
// crash.
void ExerciseDrawing(TWorkSheet& ws) {
    TDrawing& d = ws.Drawing();
    for (int i = 0; i < d.DrawingCount() && i < 50; ++i) {
        // Only reading the picture may fail without ending the loop; an exception from the anchor
        // or name goes up to ExerciseModel and ends its pass.
        try {
            TMemoryStream picture;
            TBiffImgTypes type;
            d.GetDrawingFromStream(i, &picture, type);
        } catch (const Exception&) {
        }
        d.GetAnchor(i);
        d.GetDrawingName(i);
    }
    for (int r = 0; r < ws.Notes().Count() && r < 200; ++r)
        if (TBaseRowColRecordList* l = ws.Notes().Row(r))
            for (int i = 0; i < l->Count(); ++i) static_cast<TNoteRecord*>(l->Items(i))->GetText();
    for (int i = 0; i < ws.HyperLinks().Count(); ++i) {
        // Caught per link, so one malformed link does not keep the others from being read.
        try {
            ws.HyperLinks().Items(i)->GetProperties();
        } catch (const Exception&) {
        }
    }
}

// Loads the workbook model, reads every cell, format and formula, copies and deletes rows and
// columns, copies the first sheet, saves it, and loads what it saved; the size computed
// without a stream must be what the save writes.
void ExerciseModel(TStream* stream) {
    TWorkbook wb;
    try {
        wb.LoadFromStream(stream);
    } catch (const Exception&) {
        // A workbook that does not load leaves nothing to exercise.
        return;
    }
    try {
        for (int x = 0; x < wb.Globals().XF().Count() && x < 200; ++x) wb.Globals().GetFormat(x);
        for (int i = 0; i < wb.SheetCount(); ++i) {
            TWorkSheet* ws = wb.GetWorkSheets(i);
            if (!ws) continue;
            const TBiffCellRange used = ws->Cells().CalcUsedRange();
            // At most 200 rows, counted from the first used one: with Top at 50, rows 50 to 249.
            for (int r = used.Top; r <= used.Bottom && r < used.Top + 200; ++r)
                for (int c = used.Left; c <= used.Right; ++c) {
                    TBiffCellValue v;
                    ws->Cells().GetValue(r, c, v);
                    if (!v.IsFormula) continue;
                    // A formula that cannot be turned into text costs only its own cell.
                    try {
                        ws->Cells().GetFormula(r, c);
                    } catch (const Exception&) {
                    }
                }
            ExerciseDrawing(*ws);
        }
        // Row and column edits move every formula's tokens; refused edits leave the model whole.
        if (wb.SheetCount() > 0 && wb.IsWorksheet(0)) {
            // Each edit has its own try, so a refused row edit still lets the sheet copy run, and
            // neither skips the size check below.
            try {
                wb.InsertAndCopyRowsAndCols(0, 0, 1, 3, 1, 0, 1, 2, 1);
                wb.DeleteRowsAndCols(0, 1, 1, 0, 1);
            } catch (const Exception&) {
            }
            try {
                wb.InsertSheets(0, 1, 1);
            } catch (const Exception&) {
            }
        }
        // Taken after all edits and directly before the save; a change to the model in between
        // would make the comparison meaningless.
        const Int64 predicted = wb.TotalSize();
        TMemoryStream out;
        wb.SaveToStream(&out);
        // A trap rather than an exception, because the surrounding catch would swallow an
        // exception and hide the mismatch.
        if (out.Size() != predicted) __builtin_trap();
        TWorkbook again;
        again.LoadFromStream(&out);
    } catch (const Exception&) {
    }
}

void WalkDocument(TOle2Storage& doc, int depth) {
    // The entries are listed before any descent, into a list of this call's own, so moving through
    // the storage does not disturb the loop.
    DOzOleDirInfoArray list;
    doc.GetDirectories(list);
    for (const DOzOleDirInfo& e : list) {
        // The depth limit bounds the recursion on deeply nested storages; the call at depth 8
        // still reads streams but goes no deeper.
        if (e.DirType == STGTY_STORAGE && depth < 8) {
            doc.CdDown(e.Name);
            WalkDocument(doc, depth + 1);
            // Returns to this level before the next entry is opened by name. An exception skips
            // this step, but it also ends the whole walk.
            doc.CdUp();
        } else if (e.DirType == STGTY_STREAM && e.Name == BiffMessages::WorkbookStrS) {
            TOle2Stream s(&doc, e.Name);
            WalkRecords(&s);
            ExerciseModel(&s);
        }
    }
}

}  // namespace

int ZvFuzzBiffInput(const std::uint8_t* data, std::size_t size) {
    TMemoryStream input;
    // With no input, data may be null, so nothing is written.
    if (size > 0) input.WriteBuffer(data, Int64(size));
    input.Seek(0, soBeginning);
    if (!StgIsStorageMemory(data, size)) {
        WalkRecords(&input);
        ExerciseModel(&input);
        return 0;
    }
    try {
        // The storage reads from input, which is declared earlier and so outlives it.
        TOle2Storage doc("", Ole2_Read, &input);
        TBiffStorageList all;
        all.LoadStorage(&doc, true);
        TMemoryStream serial;
        all.WriteData(&serial);
        // Writing leaves the position at the end; reading back has to start at the beginning.
        serial.Seek(0, soBeginning);
        TBiffStorageList back;
        back.ReadData(&serial);
        // Reached only if the round trip above did not throw.
        WalkDocument(doc, 0);
    } catch (const Exception&) {
    }
    return 0;
}
