/*
 * Ties the cell notes of a sheet to the shapes in its drawing that hold their text. A note stores
 * only its cell and an object id; its text is reached by looking up that id in the drawing, so
 * FixDwgIds has to run before the text of a note read from a file is available. The list is
 * indexed by row, each entry holding that row's notes by column, and moving cells takes the notes
 * out and adds them again.
 */
#include "spreadsheet/UBiffNotes.h"

#include <algorithm>

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffOdraw.h"

using namespace BiffMessages;

// The object id is the word at offset 6, so a body under 8 bytes cannot be used.
TNoteRecord::TNoteRecord(Word id, TRecordBody body) : TBaseRowColRecord(id, std::move(body)) { RequireSize(8); }

TNoteRecord::TNoteRecord(Integer row, Integer column, const WideString& text, TDrawing* drawing,
                         const TImageProperties& props)
    : TBaseRowColRecord(BiffIds::NOTE, std::vector<Byte>(10, 0)) {
    // Both checks come before the drawing is touched, so a refused position leaves no shape
    // behind.
    if (row < 0 || row > 0xFFFF) RaiseWorkbook(ErrXlsIndexOutBounds, row, "Row", 0, 0xFFFF);
    if (column < 0 || column > 0xFF) RaiseWorkbook(ErrXlsIndexOutBounds, column, "Column", 0, 0xFF);
    SetRow(Word(row));
    SetColumn(Word(column));
    TOdrawClientDataRecord* shape = drawing->AddNewComment(props);
    SetWordAt(6, shape->ObjId());
    drawing_ = drawing;
    hasShape_ = true;
    // Comes last because it finds the text box through Shape(), which needs the id, the drawing
    // and hasShape_.
    SetText(text);
}

void TNoteRecord::FixDwgIds(TDrawing* drawing, std::vector<Word>& taken) {
    drawing_ = drawing;
    const Word id = ObjId();
    // A note goes without a shape if its id is 0, is unknown to the drawing, or was claimed by an
    // earlier note. Of two notes with id 5, only the first gets the shape, so removing one note
    // cannot take away the other's.
    hasShape_ = id != 0 && drawing->FindObjId(id) && std::find(taken.begin(), taken.end(), id) == taken.end();
    if (hasShape_) taken.push_back(id);
}

TOdrawClientDataRecord* TNoteRecord::Shape() const {
    // Looked up at each call, so no pointer to a shape is kept that the drawing might have
    // deleted.
    return drawing_ && hasShape_ ? drawing_->FindObjId(ObjId()) : nullptr;
}

namespace {
TOdrawClientTextBoxRecord* TextBoxOf(TOdrawClientDataRecord* shape) {
    if (!shape || !shape->ParentRecord) return nullptr;
    // The text box is not below the client data but beside it, under the same parent.
    const TOdrawRecordList& children = shape->ParentRecord->Children;
    for (int i = 0; i < children.Count(); ++i)
        if (auto* t = dynamic_cast<TOdrawClientTextBoxRecord*>(children.Items(i))) return t;
    return nullptr;
}
}  // namespace

WideString TNoteRecord::GetText() const {
    TOdrawClientTextBoxRecord* box = TextBoxOf(Shape());
    return box ? box->GetValue() : WideString();
}

void TNoteRecord::SetText(const WideString& text) {
    // Without a shape or text box there is nowhere to keep the text, and the call does nothing.
    if (TOdrawClientTextBoxRecord* box = TextBoxOf(Shape())) box->SetValue(text);
}

// ---- The sheet's notes --------------------------------------------------------------------
void TBaseRowColList::AddRecord(TBaseRowColRecord* record) {
    // Owns the record until it is inserted, so it is freed if growing the list raises.
    std::unique_ptr<TBaseRowColRecord> owned(record);
    const int row = record->GetRow();
    if (row >= Count()) SetCount(row + 1);
    if (!Row(row)) TList::SetItems(row, static_cast<TObject*>(new TBaseRowColRecordList));
    int i;
    // Only the index is used, to keep the row in column order; whether the column already has a
    // note is not checked.
    Row(row)->Find(record->GetColumn(), i);
    Row(row)->Insert(i, owned.release());
}

TNoteRecord* TNoteList::AddNewComment(Integer row, Integer column, const WideString& text, TDrawing* drawing,
                                      const TImageProperties& props) {
    auto note = std::make_unique<TNoteRecord>(row, column, text, drawing, props);
    TNoteRecord* result = note.get();
    AddRecord(note.release());
    return result;
}

void TNoteList::FixDwgIds(TDrawing* drawing) {
    // Shared by all rows, so an id is claimed once in the whole sheet, by the first note in row
    // order.
    std::vector<Word> taken;
    for (int r = 0; r < Count(); ++r)
        if (TBaseRowColRecordList* l = Row(r))
            for (int i = 0; i < l->Count(); ++i) static_cast<TNoteRecord*>(l->Items(i))->FixDwgIds(drawing, taken);
}

void TNoteList::CopyFrom(const TNoteList& other, TDrawing* drawing) {
    for (int r = 0; r < other.Count(); ++r)
        if (TBaseRowColRecordList* l = other.Row(r))
            for (int i = 0; i < l->Count(); ++i)
                AddRecord(static_cast<TNoteRecord*>(TBaseRecord::CopyTo(l->Items(i)).release()));
    // Runs after all copies are in, and binds the notes that were here before as well, since
    // claimed ids are tracked over the whole list.
    FixDwgIds(drawing);
}

void TNoteList::CopyRange(const TBiffCellRange& source, Integer rowOffset, Integer colOffset) {
    // Gathered first, because AddRecord below inserts into the very rows walked here and a copy
    // could be met as a source.
    std::vector<const TNoteRecord*> sources;
    for (Integer r = std::max(source.Top, 0); r <= source.Bottom && r < Count(); ++r)
        if (TBaseRowColRecordList* l = Row(r))
            for (int i = 0; i < l->Count(); ++i)
                if (l->Items(i)->GetColumn() >= source.Left && l->Items(i)->GetColumn() <= source.Right)
                    sources.push_back(static_cast<const TNoteRecord*>(l->Items(i)));
    for (const TNoteRecord* note : sources) {
        TOdrawClientDataRecord* shape = note->Shape();
        if (!shape) continue;
        // A shape that already has a copy target is not copied again; the new note is tied to that
        // target.
        TOdrawRecord* copied = shape->CopyTarget ? shape->CopyTarget : shape->CopyDwg(rowOffset, colOffset);
        auto* data = dynamic_cast<TOdrawClientDataRecord*>(copied);
        if (!data) RaiseWorkbook(ErrBadOdrawRecord);
        std::unique_ptr<TBaseRecord> made = TBaseRecord::CopyTo(note);
        auto* copy = static_cast<TNoteRecord*>(made.get());
        copy->ArrangeCopyRowsAndCols(rowOffset, colOffset);
        // The copy must carry the id of the new shape before FixDwgIds looks it up. The empty list
        // means that ids claimed by other notes are not considered here.
        copy->SetWordAt(6, data->ObjId());
        std::vector<Word> taken;
        copy->FixDwgIds(note->Drawing(), taken);
        AddRecord(static_cast<TNoteRecord*>(made.release()));
    }
}

void TNoteList::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                         const TSheetInfo& info) {
    if (info.InsertSheet < 0 || info.InsertSheet != info.FormulaSheet) return;
    std::vector<TNoteRecord*> all;
    for (int r = 0; r < Count(); ++r)
        if (TBaseRowColRecordList* l = Row(r)) {
            l->OwnsObjects = false;
            for (int i = 0; i < l->Count(); ++i) all.push_back(static_cast<TNoteRecord*>(l->Items(i)));
            l->OwnsObjects = true;
        }
    auto moved = [](Integer x, Integer pos, Integer count) { return x >= pos ? x + count : x; };
    // The count is negative for a deletion: position 5 and count -2 delete rows 5 and 6, and row 7
    // moves to 5.
    auto deleted = [](Integer x, Integer pos, Integer count) { return count < 0 && x >= pos && x < pos - count; };
    // This pass only checks, so an error leaves every note where it was.
    for (TNoteRecord* n : all) {
        if (deleted(n->GetRow(), rowPos, rowCount) || deleted(n->GetColumn(), colPos, colCount)) continue;
        const Integer row = moved(n->GetRow(), rowPos, rowCount), col = moved(n->GetColumn(), colPos, colCount);
        if (row > 0xFFFF) RaiseWorkbook(ErrTooManyEntries, row, 0xFFFF);
        if (col > 0xFF) RaiseWorkbook(ErrTooManyEntries, col, 0xFF);
    }
    // Taken out of their rows, then put back where they now are.
    for (int r = 0; r < Count(); ++r)
        if (TBaseRowColRecordList* l = Row(r)) {
            // With ownership off, Clear drops the pointers without deleting the notes, which now
            // live only in the vector.
            l->OwnsObjects = false;
            l->Clear();
            l->OwnsObjects = true;
        }
    for (TNoteRecord* n : all) {
        if (deleted(n->GetRow(), rowPos, rowCount) || deleted(n->GetColumn(), colPos, colCount)) {
            // The shape goes first, as it can be found only through the note.
            if (TOdrawClientDataRecord* shape = n->Shape()) n->Drawing()->RemoveShape(shape);
            delete n;
            continue;
        }
        // Narrowing to Word loses nothing, because the first pass has refused larger values.
        n->SetRow(Word(moved(n->GetRow(), rowPos, rowCount)));
        n->SetColumn(Word(moved(n->GetColumn(), colPos, colCount)));
        AddRecord(n);
    }
}

TNoteRecord* TNoteList::Find(Integer row, Integer column) const {
    TBaseRowColRecordList* l = Row(row);
    int i;
    return l && l->Find(column, i) ? static_cast<TNoteRecord*>(l->Items(i)) : nullptr;
}

// Count() gives rows, not notes, and a row without notes may have no list.
int TNoteList::NoteCount() const {
    int n = 0;
    for (int r = 0; r < Count(); ++r)
        if (Row(r)) n += Row(r)->Count();
    return n;
}

// Writes row by row, and by column within a row; TotalSize walks the same lists.
void TNoteList::SaveToStream(TStream* stream) const {
    for (int r = 0; r < Count(); ++r)
        if (Row(r)) Row(r)->SaveToStream(stream);
}

Int64 TNoteList::TotalSize() const {
    Int64 n = 0;
    for (int r = 0; r < Count(); ++r)
        if (Row(r)) n += Row(r)->GetTotalSize();
    return n;
}

namespace {
const TRecordHandler NoteHandlers[] = {{BiffIds::NOTE, MakeRecord<TNoteRecord>}};
}  // namespace

TRecordHandlerSlice NoteRecordHandlers() { return SliceOf(NoteHandlers); }
