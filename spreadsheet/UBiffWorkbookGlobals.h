#pragma once
// The workbook globals: the first substream of a workbook, with the sheet directory, fonts,
// number and cell formats, the palette, the window settings and the shared strings; every
// record it does not interpret is kept in file order and written back.
#include <functional>

#include "spreadsheet/BiffFormulaMessages.h"
#include "spreadsheet/UBiffFormulaRecords.h"
#include "spreadsheet/UBiffOdraw.h"
#include "spreadsheet/UBiffReferences.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffSections.h"
#include "spreadsheet/UBiffXF.h"
#include "spreadsheet/USheetNameList.h"

class TPaletteRecord;

class TBoundSheetList {
public:
    // Registers the record's name (a name already present raises ErrDuplicatedSheetName) and
    // takes the record.
    void Add(std::unique_ptr<TBoundSheetRecord> record);
    void DeleteSheet(int index);
    void InsertSheet(int position, Word optionFlags, const WideString& name);
    void Clear();
    int Count() const { return records_.Count(); }
    void SaveToStream(TStream* stream) { records_.SaveToStream(stream); }
    // The one record of the sheet; an index outside the sheets raises ErrInvalidSheetNo.
    void SaveRangeToStream(TStream* stream, int index);
    Int64 TotalSize() const { return records_.GetTotalSize(); }
    Int64 TotalRangeSize(int index) const;
    void Rename(int index, const WideString& name);
    TBoundSheetRecordList& Records() { return records_; }
    const TBoundSheetRecordList& Records() const { return records_; }

private:
    void CheckIndex(int index) const;
    TSheetNameList names_;
    TBoundSheetRecordList records_;
};

class TWorkbookGlobals : public TBaseSection {
public:
    TWorkbookGlobals();
    ~TWorkbookGlobals() override;
    AnsiString ClassName() const override { return "TWorkbookGlobals"; }

    void Clear() override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(Integer sheetIndex, const TBiffCellRange& range) const override;
    // Reads up to and including the EOF; the globals load their own shared strings.
    void LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) override;
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange& range) override;

    int GetSheetCount() const { return boundSheets_.Count(); }
    WideString GetSheetName(int index) const { return boundSheets_.Records().GetSheetName(index); }
    void SetSheetName(int index, const WideString& name) { boundSheets_.Rename(index, name); }
    TBiffSheetVisible GetSheetVisible(int index) const { return boundSheets_.Records().GetSheetVisible(index); }
    void SetSheetVisible(int index, TBiffSheetVisible v) { boundSheets_.Records().SetSheetVisible(index, v); }
    Word GetSheetOptionFlags(int index) const;
    void SheetSetOffset(int index, Cardinal offset);
    Integer GetActiveSheet() const;
    void SetActiveSheet(Integer index);
    void SetFirstSheetVisible(Integer index);
    LongWord GetColorPalette(Integer index) const;
    void SetColorPalette(Integer index, LongWord colour);
    // count sheets at dest; the defined names of source (when not negative) are copied to them.
    std::vector<TNameRecordList::TNameCopy> InsertSheets(Integer source, Integer dest, Word optionFlags,
                                                         const WideString& name, Byte count);
    // Moves of sheet insertSheet seen by the formulas of formulaSheet, through the references.
    TSheetInfo SheetInfo(Integer insertSheet, Integer formulaSheet);
    void DeleteSheets(Integer first, Integer count);

    TSST& SST() { return sst_; }
    TXFRecordList& XF() { return xf_; }
    TFontRecordList& Fonts() { return fonts_; }
    TFormatRecordList& Formats() { return formats_; }
    const TXFRecordList& XF() const { return xf_; }
    const TFontRecordList& Fonts() const { return fonts_; }
    const TFormatRecordList& Formats() const { return formats_; }
    TBaseRecordList& OtherRecords() { return others_; }
    // References to sheets and other workbooks, and the defined names; written after the
    // sheet directory in that order.
    TReferences& References() { return references_; }
    const TReferences& References() const { return references_; }
    TNameRecordList& Names() { return names_; }
    const TNameRecordList& Names() const { return names_; }
    // The 1-based index of the defined name that sheet's formulas mean by the text (letters
    // a-z as A-Z): the sheet's own name first, then a workbook-wide one; 0 when none.
    Word FindName(const WideString& name, Integer sheet) const;
    // A defined name's formula as text, and a new name (of the sheet, or workbook-wide for
    // -1) from formula text; a name already defined there, text that does not parse or a
    // sheet that is none raises before anything changes. The new name's index is returned.
    WideString GetNameFormula(int index);
    Word AddName(const WideString& name, const WideString& formula, Integer sheet);
    // The sheet whose formulas a context serves, as the workbook tells; -1 when it cannot.
    void SetSheetOf(std::function<Integer(const TFormulaContext*)> sheetOf) { sheetOf_ = std::move(sheetOf); }
    Integer SheetOf(const TFormulaContext* context) const { return sheetOf_ ? sheetOf_(context) : -1; }
    // Called before a formula is set into a cell with a result: the cells set before it reset
    // the results they change first, so that they do not reset the new formula's.
    void SetBeforeFormula(std::function<void()> before) { beforeFormula_ = std::move(before); }
    void BeforeFormula() const {
        if (beforeFormula_) beforeFormula_();
    }
    bool HasMacros() const { return hasMacros_; }
    // Whether the file's DATEMODE record puts day 0 on 1904-01-01 instead of 1899-12-31:
    // every date serial of such a workbook is 1462 days below the same day's in the 1900
    // system. The record is kept and written back as read; a new workbook is in 1900.
    bool Dates1904() const { return dates1904_; }
    TDrawingGroup& DrawingGroup() { return drawingGroup_; }
    WideString CodeName() const { return codeName_; }
    TDreFormat GetFormat(int xf) const;

private:
    TSST sst_;
    TBoundSheetList boundSheets_;
    TBaseRecordList others_;
    TReferences references_;
    TNameRecordList names_;
    TDrawingGroup drawingGroup_;
    TXFRecordList xf_;
    TFontRecordList fonts_;
    TFormatRecordList formats_;
    TWindow1Record* window1_ = nullptr;
    TPaletteRecord* palette_ = nullptr;
    int palettePos_ = 0;
    bool hasMacros_ = false;
    bool dates1904_ = false;
    WideString codeName_;
    std::function<Integer(const TFormulaContext*)> sheetOf_;
    std::function<void()> beforeFormula_;
};

// Formulas as the workbook sees them: defined names, sheet references and sheets through the
// globals. A defined name's formula is written and printed in it; the cell list adds the
// array and table bodies of its cells. Sheet is the sheet whose own names come first.
class TWorkbookFormulaContext : public TFormulaContext {
public:
    explicit TWorkbookFormulaContext(TWorkbookGlobals* globals, Integer sheet = -1) : globals_(globals), sheet_(sheet) {}
    WideString GetName(Integer externSheet, Word index) override;
    WideString GetSheetName(Word externSheet) override;
    // A name's formula belongs to no cell: ErrShrFmlaNotFound.
    std::vector<Byte> ArrayFormula(Word row, Word col) override;
    std::vector<Byte> TableFormula(Word row, Word col) override;
    // Letters a-z compare as A-Z.
    bool FindSheet(const WideString& name, Integer& index) override;
    Integer AddExternSheet(Integer firstSheet, Integer lastSheet) override;
    Word FindName(const WideString& name) override { return globals_->FindName(name, Sheet()); }

protected:
    virtual Integer Sheet() { return sheet_; }
    TWorkbookGlobals* globals_;

private:
    Integer sheet_;
};
