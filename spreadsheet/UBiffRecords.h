#pragma once
// The workbook stream in memory: the globals and the sheets, read and written whole, with
// the edits that touch every sheet at once.
#include "spreadsheet/UBiffSheet.h"
#include "spreadsheet/UBiffWorkbookGlobals.h"

class TSheetList : public TBaseList {
public:
    AnsiString ClassName() const override { return "TSheetList"; }
    TSheet* GetItems(int i) const { return static_cast<TSheet*>(TList::Items(i)); }
    int Add(TSheet* sheet) { return TList::Add(sheet); }
    void Insert(int i, TSheet* sheet) { TList::Insert(i, sheet); }
    void Exchange(int i, int j) {
        ++version_;
        TList::Exchange(i, j);
    }
    void Move(int from, int to) {
        ++version_;
        TList::Move(from, to);
    }
    // Changes each time a sheet comes, goes or moves, so a sheet looked up by position can be
    // kept.
    unsigned Version() const { return version_; }

protected:
    void Notify(void* Ptr, TListNotification Action) override {
        ++version_;
        TBaseList::Notify(Ptr, Action);
    }

private:
    unsigned version_ = 0;
};

class TWorkbook : public TObject {
public:
    TWorkbook();
    ~TWorkbook() override;
    AnsiString ClassName() const override { return "TWorkbook"; }

    // Clears the model and reads a whole workbook stream from its start.
    void LoadFromStream(TStream* stream);
    void SaveToStream(TStream* stream);
    // A workbook of that range of that sheet only.
    void SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange& range);
    // What SaveToStream writes, without writing it.
    Int64 TotalSize();

    TWorkbookGlobals& Globals() { return globals_; }
    TSheetList& Sheets() { return sheets_; }
    int SheetCount() const { return sheets_.Count(); }
    bool IsWorksheet(Integer index) const;
    TWorkSheet* GetWorkSheets(Integer index) const;
    Integer GetActiveSheet() const { return globals_.GetActiveSheet(); }
    void SetActiveSheet(Integer index);

    // count sheets before beforeSheet: copies of copyFrom, or new empty worksheets when
    // copyFrom is negative (a worksheet made from the empty-sheet template).
    void InsertSheets(Integer copyFrom, Integer beforeSheet, Integer count);
    void DeleteSheets(Integer first, Integer count);

    // Inserts rowCount copies of rows firstRow..lastRow at destRow and colCount copies of
    // columns firstCol..lastCol at destCol (a count of 0 copies nothing); formulas of every
    // sheet and the defined names follow. Arguments outside the sheet raise
    // ErrInvalidCopyArgs, and an insertion that would push anything off the sheet
    // ErrTooManyEntries, before anything changes. With onlyFormulas only the formula cells are
    // copied.
    void InsertAndCopyRowsAndCols(Integer sheet, Integer firstRow, Integer lastRow, Integer destRow, Integer rowCount,
                                  Integer firstCol, Integer lastCol, Integer destCol, Integer colCount,
                                  bool onlyFormulas = false);
    void DeleteRowsAndCols(Integer sheet, Integer row, Integer rowCount, Integer col, Integer colCount);

    // Steps of saving. With a macro project every sheet needs a code name: a sheet without
    // one gets its sheet name, with the number at its end raised until no code name of the
    // workbook has it (in any case).
    void FixCodeNames();
    // Each sheet's stream offset in the directory from the sizes of what stands before it.
    void FixBoundSheetsOffset();
    // The offset of the one sheet a range save writes, right after the globals' range.
    void FixRangeBoundSheetsOffset(Integer sheetIndex, const TBiffCellRange& range);

    // The cells set since the last look (TCells::Changed) reset the stored results of the
    // formulas that reach them (ResetStaleResults). Saving and every edit of rows, columns
    // and sheets do it first.
    void ResetStaleResults();
    // Changes the defined name at index (from 0) through change; when its record changed, the
    // results of the formulas over it, through other names too, are reset.
    void ChangeName(Integer index, const std::function<void(TNameRecord&)>& change);

private:
    // What an edit changed, for the stored results of the formulas that reach it.
    struct TResultChanges {
        std::vector<TChangedCells> Cells;  // by sheet, at their places after the edit
        std::vector<bool> Names;           // by 1-based defined name
        std::vector<bool> SheetRefs;       // by external-sheet entry
        bool Moved = false;                // cells moved or went
    };
    TResultChanges NewChanges() const;
    // A stored result holds while nothing its formula reaches changed: every formula that
    // reaches a change (through its references, defined names, an array's own tokens, or a
    // formula whose result is reset in turn) is reset to "not calculated", and so is one
    // whose reach is not known from its tokens (INDIRECT, OFFSET, ...) once anything changed.
    void ResetStaleResults(TResultChanges& changes);
    // The sheet information of a move of rows or columns on sheet, telling changes of the
    // results it resets and of the insertion sheet's used extent.
    TSheetInfo MoveInfo(Integer sheet, Integer formulaSheet, TResultChanges& changes);
    // After the edited sheet: the other sheets' records and the names follow the rows and
    // columns inserted or deleted on sheet, and the results that changed are reset. names is
    // the names' sheet information, taken before the edit.
    void MoveOthers(Integer sheet, Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                    const TSheetInfo& names, TResultChanges& changes);
    TSheetInfo SheetInfo(Integer insertSheet, Integer formulaSheet);
    // Names deleted: the tokens of the names and the cells name them by renamed (a 1-based
    // index -> the new one, 0 for a name gone); what then reaches other cells is noted.
    void RenumberNames(const std::vector<Word>& renamed, TResultChanges& changes);
    // Raises what moving the formulas and names would raise, before anything moves.
    void CheckFormulaMoves(Integer sheet, Integer rowPos, Integer rowCount, Integer colPos, Integer colCount);
    void Clear();
    void CheckSheet(Integer index) const;
    TWorkbookGlobals globals_;
    TSheetList sheets_;
};
