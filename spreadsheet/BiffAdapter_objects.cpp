// The file object's formulas, outline levels, sheet insertion and clearing, saving, and the
// pictures and comments of the active worksheet.
#include <algorithm>

#include "spreadsheet/BiffAdapter.h"

using namespace BiffMessages;

// ---- Formulas -----------------------------------------------------------------------------

WideString TBiffFile::GetCellFormula(Integer row, Integer col) {
    // Rows and columns are one-based for callers and zero-based in the cell store, so A1 comes in
    // as (1, 1) and is looked up as (0, 0). With no active sheet the answer is an empty string,
    // not an error.
    TWorkSheet* ws = ActiveWorkSheet();
    return ws ? ws->Cells().GetFormula(row - 1, col - 1) : WideString();
}

void TBiffFile::SetCellFormula(Integer row, Integer col, const WideString& formula) {
    // A formula given without a result goes the same way as one with a result, carrying a
    // default-constructed value in its place.
    SetCellFormulaX(row, col, formula, TBiffVariant());
}

void TBiffFile::SetCellFormulaX(Integer row, Integer col, const WideString& formula, const TBiffVariant& value) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Cells().AssignFormulaX(row - 1, col - 1, formula, value);
}

// ---- Outline ------------------------------------------------------------------------------

void TBiffFile::SetRowOutlineLevel(Integer firstRow, Integer lastRow, Integer level) {
    TWorkSheet* ws = ActiveWorkSheet();
    // A reversed range is a no-op, tested before the bounds, so it raises nothing even when its
    // ends lie off the sheet.
    if (!ws || firstRow > lastRow) return;
    // Both ends first: a range that runs off the sheet changes no row.
    CheckRow(firstRow - 1);
    CheckRow(lastRow - 1);
    TRowRecordList& rows = ws->Cells().Rows();
    for (Integer r = firstRow; r <= lastRow; ++r) {
        // The row record has to exist before its level can be set, so a row without cells gets one
        // here.
        rows.AddRow(r - 1);
        // Levels are held to 0..7: 9 is stored as 7 and -1 as 0, without an error.
        rows.Items(r - 1)->SetRowOutlineLevel(std::clamp(level, 0, 7));
    }
}

// ---- Sheets -------------------------------------------------------------------------------

void TBiffFile::InsertAndCopySheets(Integer copyFrom, Integer insertBefore, Byte count) {
    // Any copyFrom below 1 becomes -1, the value NewFile also passes when it adds sheets with no
    // source. Otherwise both numbers only shift to zero-based: copying sheet 3 before sheet 1
    // passes 2 and 0.
    Workbook().InsertSheets(copyFrom < 1 ? -1 : copyFrom - 1, insertBefore - 1, count);
}

void TBiffFile::ClearSheet() {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    // Text cells refer to strings in a table the whole workbook shares, so that table is handed
    // over along with the request to clear this one sheet.
    ws->ClearValues(&Workbook().Globals().SST());
    SelectSheet(activeSheet_);
}

// ---- Saving -------------------------------------------------------------------------------

void TBiffFile::SaveAsTextDelimited(const AnsiString& fileName, TStream* stream, char delimiter) {
    // A stream given by the caller takes precedence, and fileName is then not used at all.
    if (stream) return SaveAsTextDelim(stream, *this, delimiter);
    // The whole text is built in memory before the file is touched, so an error while formatting
    // cells leaves an existing file as it was.
    TMemoryStream text;
    SaveAsTextDelim(&text, *this, delimiter);
    text.SaveToFile(fileName);
}

// Writes the workbook once for each format bit that is set. The target is chosen in this order:
// the stream argument, the stream handler, the file name handler, then fileName itself. The
// unnamed first argument has no effect.
void TBiffFile::Save(bool, const AnsiString& fileName, const TOnGetFileNameEvent& onGetFileName,
                     const TOnGetOutStreamEvent& onGetOutStream, TStream* stream) {
    // SaveFormat is a bit set indexed by the format constants: bit snXLS asks for a workbook, bit
    // snCSVComma for comma-separated text, and both may be set together. Without an adapter only
    // the workbook is written.
    const Byte formats = adapter_ ? adapter_->SaveFormat : Byte(1 << snXLS);
    for (Integer format = snXLS; format <= snTabDelimited; ++format) {
        if (!(formats & (1 << format))) continue;
        // Name and target start afresh on each pass, so what a handler chose for one format does
        // not carry over to the next.
        AnsiString name = fileName;
        TStream* target = stream;
        if (!target) {
            if (onGetOutStream) {
                // If the handler leaves the target null, the save falls back to fileName; the file
                // name handler is not asked as well.
                onGetOutStream(this, format, target);
            } else if (onGetFileName) {
                onGetFileName(this, format, name);
                // Only a name that came from the handler is refused when the file exists. This
                // check does not cover fileName used directly.
                if (FileExists(name)) RaiseWorkbook(DreMessages::ErrFileInUse, name);
            }
        }
        switch (format) {
            case snXLS: SaveAsXls(name, target); break;
            case snCSVComma: SaveAsTextDelimited(name, target, ','); break;
            case snCSVSemiColon: SaveAsTextDelimited(name, target, ';'); break;
            case snTabDelimited: SaveAsTextDelimited(name, target, '\t'); break;
            default: RaiseWorkbook(ErrInternal);
        }
    }
}

// ---- Pictures -----------------------------------------------------------------------------

void TBiffFile::ParsePictures() {
    // Clearing comes before the sheet test, so without an active sheet the list ends up empty
    // instead of describing an earlier sheet. Keys are one-based rows of the pictures' top edges
    // and values are zero-based drawing indexes: an anchor with Row1 = 4 is filed under 5.
    picturesByRow_.Clear();
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    for (Integer i = 0; i < ws->Drawing().DrawingCount(); ++i)
        picturesByRow_.Add(ws->Drawing().GetAnchor(i).Row1 + 1, i);
}

Integer TBiffFile::GetPicturesCount(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return 0;
    // A positive row counts just the pictures whose top edge lies in it; zero or a negative row
    // counts the drawings of the whole sheet.
    return row > 0 ? picturesByRow_.GetItems(row).Count() : ws->Drawing().DrawingCount();
}

// Turns a caller's (row, index) pair into a sheet-wide drawing index. For a positive row, index is
// a position among that row's pictures; otherwise it already is the drawing index. If row 5 holds
// drawings 2 and 7, then (5, 1) gives 7 while (0, 1) gives 1.
Integer TBiffFile::DrawingIndex(TWorkSheet& ws, Integer row, Integer index) const {
    const Integer count = row > 0 ? picturesByRow_.GetItems(row).Count() : ws.Drawing().DrawingCount();
    // A row without pictures has a count of 0, so every index raises here before the row's list is
    // read.
    if (index < 0 || index >= count) RaiseWorkbook(DreMessages::ErrIndexOutBounds, index, "ImageIndex", 0, count - 1);
    const Integer drawing = row > 0 ? picturesByRow_.GetItems(row).GetItems(index) : index;
    // The list is rebuilt by BeginSheet: pictures deleted since are not looked up.
    if (drawing >= ws.Drawing().DrawingCount())
        RaiseWorkbook(DreMessages::ErrIndexOutBounds, drawing, "ImageIndex", 0, ws.Drawing().DrawingCount() - 1);
    return drawing;
}

WideString TBiffFile::GetPictureName(Integer row, Integer index) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return WideString();
    return ws->Drawing().GetDrawingName(DrawingIndex(*ws, row, index));
}

void TBiffFile::GetPicture(Integer row, Integer index, TStream* stream, TBiffImgTypes& type, TClientAnchor& anchor) {
    // Both results are reset first, so a caller gets defined values even when there is no active
    // sheet.
    type = xli_Unknown;
    anchor = TClientAnchor();
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    const Integer i = DrawingIndex(*ws, row, index);
    // Passing no stream asks for the position alone; type then stays xli_Unknown.
    if (stream) ws->Drawing().GetDrawingFromStream(i, stream, type);
    anchor = ws->Drawing().GetAnchor(i);
    // Callers see one-based cells, the reverse of what FromOne does for incoming properties. The
    // casts are needed because adding 1 to a Word yields an int.
    anchor.Col1 = Word(anchor.Col1 + 1), anchor.Col2 = Word(anchor.Col2 + 1);
    anchor.Row1 = Word(anchor.Row1 + 1), anchor.Row2 = Word(anchor.Row2 + 1);
}

namespace {
// Takes its argument by value, so the caller's properties keep their one-based numbers. Only the
// four cell numbers change.
TImageProperties FromOne(TImageProperties p) {
    --p.Col1, --p.Col2, --p.Row1, --p.Row2;
    return p;
}
}  // namespace

void TBiffFile::AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    ws->Drawing().AssignDrawing(DrawingIndex(*ws, row, index), data, type);
}

void TBiffFile::AssignPicture(Integer row, Integer index, const std::vector<Byte>& data, TBiffImgTypes type,
                              const TImageProperties& props, TDreAnchorType anchorType) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    const Integer i = DrawingIndex(*ws, row, index);
    // The anchor is worked out before the picture is replaced, so an error in the properties
    // leaves the old image in place.
    const TClientAnchor anchor = PictureAnchor(FromOne(props), anchorType);
    ws->Drawing().AssignDrawing(i, data, type);
    ws->Drawing().SetAnchor(i, anchor);
}

void TBiffFile::AssignPictureProperties(Integer row, Integer index, const TImageProperties& props,
                                        TDreAnchorType anchorType) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    const Integer i = DrawingIndex(*ws, row, index);
    ws->Drawing().SetAnchor(i, PictureAnchor(FromOne(props), anchorType));
}

void TBiffFile::AddImage(const std::vector<Byte>& data, TBiffImgTypes type, const TImageProperties& props,
                         TDreAnchorType anchorType) {
    if (TWorkSheet* ws = ActiveWorkSheet()) ws->Drawing().AddImage(data, type, FromOne(props), anchorType);
}

// Here index counts over the whole sheet; it is not a position within a row as DrawingIndex
// accepts.
void TBiffFile::CheckImageIndex(TWorkSheet& ws, Integer index) {
    const Integer count = ws.Drawing().DrawingCount();
    if (index < 0 || index >= count) RaiseWorkbook(DreMessages::ErrIndexOutBounds, index, "ImageIndex", 0, count);
}

void TBiffFile::DeleteImage(Integer index) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    CheckImageIndex(*ws, index);
    // Kept so that the count afterwards shows whether exactly one drawing went or a whole group.
    const Integer before = ws->Drawing().DrawingCount();
    ws->Drawing().DeleteImage(index);
    // The drawings after the deleted one move up, and so do their entries by row. A picture in
    // a group goes with its whole group: then the list is read anew.
    if (ws->Drawing().DrawingCount() != before - 1) return ParsePictures();
    for (int k = 0; k < picturesByRow_.Count(); ++k) {
        const TCommentRowPos* entry = picturesByRow_.Entry(k);
        for (int p = 0; p < entry->Count(); ++p)
            if (entry->GetItems(p) == index) return picturesByRow_.Delete(entry->Row, p);
    }
    for (int k = 0; k < picturesByRow_.Count(); ++k) picturesByRow_.Entry(k)->DecrementAbove(index);
}

void TBiffFile::ClearImage(Integer index) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    CheckImageIndex(*ws, index);
    ws->Drawing().ClearImage(index);
}

// ---- Comments -----------------------------------------------------------------------------

namespace {
// Shared lookup for the comment getters. The index is a position among the row's notes, not a
// column. A missing sheet, a row without notes and an index out of range all give null, which the
// getters turn into a default, whereas a bad picture index raises.
TNoteRecord* NoteAt(TWorkSheet* ws, Integer row, Integer index) {
    if (!ws) return nullptr;
    TBaseRowColRecordList* notes = ws->Notes().Row(row - 1);
    if (!notes || index < 0 || index >= notes->Count()) return nullptr;
    return static_cast<TNoteRecord*>(notes->Items(index));
}
}  // namespace

Integer TBiffFile::GetCommentsCount(Integer row) {
    TWorkSheet* ws = ActiveWorkSheet();
    TBaseRowColRecordList* notes = ws ? ws->Notes().Row(row - 1) : nullptr;
    return notes ? notes->Count() : 0;
}

WideString TBiffFile::GetCommentText(Integer row, Integer index) {
    TNoteRecord* note = NoteAt(ActiveWorkSheet(), row, index);
    return note ? note->GetText() : WideString();
}

Integer TBiffFile::GetCommentColumn(Integer row, Integer index) {
    TNoteRecord* note = NoteAt(ActiveWorkSheet(), row, index);
    // A missing comment also answers 1, the same as a comment in the first column;
    // GetCommentsCount tells the two apart.
    return note ? note->GetColumn() + 1 : 1;
}

WideString TBiffFile::GetCellComment(Integer row, Integer col) {
    TWorkSheet* ws = ActiveWorkSheet();
    // Unlike the getters above, this one searches by column, so no index within the row is needed.
    TNoteRecord* note = ws ? ws->Notes().Find(row - 1, col - 1) : nullptr;
    return note ? note->GetText() : WideString();
}

// Sets, replaces or removes a cell's comment: text on a cell without one adds it, text on a cell
// with one replaces it, and empty text removes it.
void TBiffFile::SetCellComment(Integer row, Integer col, const WideString& text, const TImageProperties& props) {
    TWorkSheet* ws = ActiveWorkSheet();
    if (!ws) return;
    // Bounds are checked before anything is looked up or changed, so a cell off the sheet raises
    // and alters nothing.
    CheckRow(row - 1);
    CheckColumn(col - 1);
    TBaseRowColRecordList* notes = ws->Notes().Row(row - 1);
    int i = 0;
    // Find reports the note's position through i, which is used only when the search succeeds.
    if (notes && notes->Find(col - 1, i)) {
        auto* note = static_cast<TNoteRecord*>(notes->Items(i));
        // Only the text changes here; props are not applied to a comment that already exists.
        if (!text.empty()) return note->SetText(text);
        // The shape is reached through the note, so it has to be removed from the drawing before
        // the note is deleted from the row.
        if (TOdrawClientDataRecord* shape = note->Shape()) note->Drawing()->RemoveShape(shape);
        notes->Delete(i);
        return;
    }
    // Empty text on a cell without a comment does nothing.
    if (!text.empty()) ws->Notes().AddNewComment(row - 1, col - 1, text, &ws->Drawing(), FromOne(props));
}
