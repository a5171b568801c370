#pragma once
// Cell comments: NOTE records, each tied to the drawing shape that holds its text box by the
// shape's object id. A note looks its shape up in the drawing whenever it needs it, so a
// shape freed by the drawing leaves no pointer behind.
#include "spreadsheet/UBiffBaseRecordLists.h"

class TDrawing;
class TOdrawClientDataRecord;

class TNoteRecord : public TBaseRowColRecord {
    ZV_BIFF_RECORD(TNoteRecord)
    TNoteRecord(Word id, TRecordBody body);  // refuses a body under 8 bytes
    // A new note: its comment shape is made in the drawing, placed by the properties.
    TNoteRecord(Integer row, Integer column, const WideString& text, TDrawing* drawing,
                const TImageProperties& props);
    Word ObjId() const { return GetWordAt(6); }
    // Finds the note's shape after loading: the shape whose object id is the note's, unless
    // another note took it.
    void FixDwgIds(TDrawing* drawing, std::vector<Word>& taken);
    // The shape's client data record, or none.
    TOdrawClientDataRecord* Shape() const;
    TDrawing* Drawing() const { return drawing_; }
    WideString GetText() const;
    void SetText(const WideString& text);

private:
    TDrawing* drawing_ = nullptr;
    bool hasShape_ = false;
};

// Records by row, each row's list in column order; rows without records hold none. The
// cells of a sheet keep their rows in a list of their own, made for speed (TCellList).
class TBaseRowColList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TBaseRowColList"; }
    TBaseRowColRecordList* Row(int row) const {
        return row >= 0 && row < Count() ? static_cast<TBaseRowColRecordList*>(TList::Items(row)) : nullptr;
    }
    // Takes the record into its row at its column's place; rows are made as needed.
    void AddRecord(TBaseRowColRecord* record);
};

// The notes of a sheet by row, each row's notes in column order.
class TNoteList : public TBaseRowColList {
public:
    AnsiString ClassName() const override { return "TNoteList"; }
    void AddRecord(TNoteRecord* note) { TBaseRowColList::AddRecord(note); }
    TNoteRecord* AddNewComment(Integer row, Integer column, const WideString& text, TDrawing* drawing,
                               const TImageProperties& props);
    void FixDwgIds(TDrawing* drawing);
    // Copies of the other sheet's notes, tied to the copy of its drawing.
    void CopyFrom(const TNoteList& other, TDrawing* drawing);
    TNoteRecord* Find(Integer row, Integer column) const;
    // Each note of the source cells gets a copy at the offsets with a copy of its comment
    // shape (the one the drawing copied in this pass, else a new copy); notes without a
    // shape are not copied.
    void CopyRange(const TBiffCellRange& source, Integer rowOffset, Integer colOffset);
    // Notes move with inserted rows and columns (negative counts delete); a note in deleted
    // cells goes with its comment shape. A move past the sheet is refused before anything moves.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& info);
    int NoteCount() const;
    void SaveToStream(TStream* stream) const;
    Int64 TotalSize() const;
};
