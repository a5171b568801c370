#pragma once
// The id-to-class table of the record layer. Each record family lists its ids in its own
// source file; LoadRecord merges the lists into one table the first time it runs.
#include <cstddef>

#include "spreadsheet/UBiffBaseRecords.h"

using TRecordFactory = TBaseRecord* (*)(Word id, TRecordBody&& body, TRecordArena* arena);

struct TRecordHandler {
    Word Id;
    TRecordFactory Create;
};

struct TRecordHandlerSlice {
    const TRecordHandler* Items;
    std::size_t Count;
};

template <class T>
TBaseRecord* MakeRecord(Word id, TRecordBody&& body, TRecordArena* arena) {
    return TBaseRecord::NewIn<T>(arena, id, std::move(body));
}

template <std::size_t N>
TRecordHandlerSlice SliceOf(const TRecordHandler (&items)[N]) {
    return {items, N};
}

TRecordHandlerSlice FramingRecordHandlers();       // UBiffBaseRecords.cpp
TRecordHandlerSlice SheetSettingRecordHandlers();  // UBiffBaseRecords_sheet.cpp
TRecordHandlerSlice SectionRecordHandlers();       // UBiffSections.cpp
TRecordHandlerSlice OtherRecordHandlers();         // UBiffOtherRecords.cpp
TRecordHandlerSlice PaletteRecordHandlers();       // UBiffPalette.cpp
TRecordHandlerSlice SSTRecordHandlers();           // UBiffSST.cpp
TRecordHandlerSlice CellRecordHandlers();          // UBiffCellRecords.cpp
TRecordHandlerSlice RangeRecordHandlers();         // UBiffRangeRecords.cpp
TRecordHandlerSlice XFRecordHandlers();            // UBiffXF.cpp
TRecordHandlerSlice ColInfoRecordHandlers();       // UBiffColInfo.cpp
TRecordHandlerSlice PageBreakRecordHandlers();     // UBiffPageBreaks.cpp
TRecordHandlerSlice CondFmtRecordHandlers();       // UBiffCondFmt.cpp
TRecordHandlerSlice ChartRecordHandlers();         // UBiffChart.cpp
TRecordHandlerSlice FormulaRecordHandlers();       // UBiffFormulaRecords.cpp
TRecordHandlerSlice ReferenceRecordHandlers();     // UBiffReferences.cpp
TRecordHandlerSlice HyperLinkRecordHandlers();     // UBiffHyperLink.cpp
TRecordHandlerSlice NoteRecordHandlers();          // UBiffNotes.cpp
