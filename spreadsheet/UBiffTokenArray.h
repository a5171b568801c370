#pragma once
// Moving the references inside a stored token array, so that formulas keep pointing at the
// same cells when rows or columns are inserted or deleted, a formula is copied, a sheet is
// copied, or a shared formula becomes a cell's own. One pass, token by token; references
// pushed out of the sheet or into deleted cells become #REF! tokens.
//
// data[start, end) is the token area; it changes in place, and only when the whole walk
// succeeds: a token the walk cannot pass raises ETokenException and leaves it as it was.
#include <vector>

#include "spreadsheet/BiffFormulaMessages.h"

// Rows rowDelta at rowPos (negative: deleted), columns colDelta at colPos, and a copy by
// copyRowDelta and copyColDelta. With relativeOnly the copy moves relative fields only.
// reachChanged, when given, is set when the insertion or deletion changes which cells some
// reference reaches (it becomes #REF!, or an area gains or loses rows or columns) rather
// than only moving them; the copy is not looked at.
void ArrangeInsertRowsAndCols(std::vector<Byte>& data, std::size_t start, std::size_t end, Integer rowPos,
                              Integer rowDelta, Integer copyRowDelta, Integer colPos, Integer colDelta,
                              Integer copyColDelta, const TSheetInfo& sheetInfo, bool relativeOnly,
                              bool* reachChanged = nullptr);
// A sheet copied: 3-D references to the formula sheet are pointed at the insertion sheet, and
// defined names at the copy's own (RenameName).
void ArrangeInsertSheets(std::vector<Byte>& data, std::size_t start, std::size_t end, const TSheetInfo& sheetInfo);
// Defined names deleted: every name token (tName, and tNameX through an entry of this
// workbook, as sheetInfo.SheetsOf tells) takes the index sheetInfo.RenameName gives; one it
// answers 0 for (its name went) becomes #REF! and sets lost. Nothing else changes.
void RenumberNames(std::vector<Byte>& data, std::size_t start, std::size_t end, const TSheetInfo& sheetInfo,
                   bool* lost);
// A shared formula's relative tokens made into those of the cell at row and column.
void ArrangeSharedFormulas(std::vector<Byte>& data, std::size_t start, std::size_t end, Integer row, Integer col);

// What a token array reaches, for telling which stored results an edit leaves standing.
struct TTokenReach {
    // Sheets first..last, rows and columns first..last.
    struct TArea {
        Integer FirstSheet, LastSheet, FirstRow, LastRow, FirstCol, LastCol;
    };
    std::vector<TArea> Areas;
    std::vector<Word> Names;      // defined names, 1-based
    std::vector<Word> SheetRefs;  // external-sheet entries naming this workbook's sheets
    // Reaches cells its tokens do not name: INDIRECT, OFFSET, data tables, names of other
    // books, references relative to a cell, tokens not understood.
    bool Unknown = false;
};
// Adds what the tokens reach. References without a sheet are formulaSheet's (-1: not known,
// as in a defined name); sheetsOf as TSheetInfo::SheetsOf. A tExp reaches its master cell.
void CollectReach(const Byte* tokens, std::size_t size, Integer formulaSheet,
                  const std::function<bool(Word, Integer&, Integer&)>& sheetsOf, TTokenReach& reach);
