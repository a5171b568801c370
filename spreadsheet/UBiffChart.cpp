/*
 * Keeps the cell references in chart formulas right when rows, columns or sheets are inserted or
 * copied. Each move runs on a copy of the record body, which replaces the stored one only after
 * the whole formula has been walked. The cache extends this to all its records by computing every
 * new body before storing the first. The record list feeds the cache through its change
 * notifications, so the cache holds plain pointers that must be removed before their records go
 * away.
 */
#include "spreadsheet/UBiffChart.h"

#include <algorithm>

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffTokenArray.h"

// The first check makes the length word at offset 6 readable, and the second uses it: a formula of
// 7 bytes needs a body of at least 15.
TChartAIRecord::TChartAIRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(8);
    RequireSize(8 + std::size_t(FormulaSize()));
}

namespace {
// Runs a walk over the formula of a copy of the body; the walk's refusal names the chart.
template <class TWalk>
std::vector<Byte> WalkFormula(const TChartAIRecord& ai, const TWalk& walk) {
    std::vector<Byte> moved = ai.Data().ToVector();
    // A link without a formula has nothing to move, so its body is returned as it is.
    if (ai.FormulaSize() == 0) return moved;
    try {
        // The tokens lie from offset 8 up to 8 plus the formula size; the walk gets both limits as
        // offsets into the copy.
        walk(moved, std::size_t(8), std::size_t(8) + ai.FormulaSize());
    } catch (const ETokenException& e) {
        // Only token errors are turned into the chart message; other exceptions pass through
        // unchanged.
        RaiseWorkbook(BiffFormulaMessages::ErrBadChartFormula, e.Token);
    }
    return moved;
}
}  // namespace

std::vector<Byte> TChartAIRecord::ArrangeTokensInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer rowOffset,
                                                                 Integer colPos, Integer colCount, Integer colOffset,
                                                                 const TSheetInfo& sheetInfo) const {
    // The leading :: in the call is needed, because the member function of the same name would
    // otherwise hide the global one.
    return WalkFormula(*this, [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertRowsAndCols(d, a, b, rowPos, rowCount, rowOffset, colPos, colCount, colOffset, sheetInfo, false);
    });
}

std::vector<Byte> TChartAIRecord::ArrangeTokensCopySheet(const TSheetInfo& sheetInfo) const {
    return WalkFormula(*this, [&](std::vector<Byte>& d, std::size_t a, std::size_t b) {
        ::ArrangeInsertSheets(d, a, b, sheetInfo);
    });
}

void TChartAIRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                              const TSheetInfo& sheetInfo) {
    // Zero offsets make this a pure insertion or deletion. The assignment happens only if the walk
    // did not raise, so a failed move leaves the old body.
    data_ = ArrangeTokensInsertRowsAndCols(rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo);
}

// Copy mode: nothing is inserted, and the sheet info names no sheet.
void TChartAIRecord::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    data_ = ArrangeTokensInsertRowsAndCols(0, 0, rowOffset, 0, 0, colOffset, TSheetInfo{});
}

void TChartAIRecord::ArrangeCopySheet(const TSheetInfo& sheetInfo) { data_ = ArrangeTokensCopySheet(sheetInfo); }

void TChartAIRecord::RenumberNames(const TSheetInfo& sheetInfo) {
    if (FormulaSize() == 0) return;
    // Works on a copy, so that names already renumbered before a failing token are dropped
    // together with it.
    std::vector<Byte> renamed = data_.ToVector();
    try {
        ::RenumberNames(renamed, 8, std::size_t(8) + FormulaSize(), sheetInfo, nullptr);
    } catch (const ETokenException&) {
        return;
    }
    data_ = std::move(renamed);
}

// Takes out the pointer without deleting the record and keeps the order of the others; a record
// not in the list changes nothing.
void TChartAIRecordCache::Remove(TChartAIRecord* record) {
    items_.erase(std::remove(items_.begin(), items_.end(), record), items_.end());
}

// Every new body is made before any is stored.
template <class TMove>
void TChartAIRecordCache::Apply(const TMove& move) {
    std::vector<std::vector<Byte>> moved;
    moved.reserve(items_.size());
    // This pass may raise. If the third of five formulas cannot be moved, the first two records
    // still hold their old bodies.
    for (const TChartAIRecord* ai : items_) moved.push_back(move(*ai));
    // Bodies and records are matched by index, so the list must not change between the two passes.
    for (std::size_t i = 0; i < items_.size(); ++i) items_[i]->data_ = std::move(moved[i]);
}

void TChartAIRecordCache::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                                   const TSheetInfo& sheetInfo) {
    Apply([&](const TChartAIRecord& ai) {
        return ai.ArrangeTokensInsertRowsAndCols(rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo);
    });
}

void TChartAIRecordCache::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    Apply([&](const TChartAIRecord& ai) {
        return ai.ArrangeTokensInsertRowsAndCols(0, 0, rowOffset, 0, 0, colOffset, TSheetInfo{});
    });
}

void TChartAIRecordCache::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    Apply([&](const TChartAIRecord& ai) { return ai.ArrangeTokensCopySheet(sheetInfo); });
}

void TChartAIRecordCache::CheckArrange(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                       const TSheetInfo& sheetInfo) const {
    // The results are dropped; only a raised error matters. The arguments, with their zero
    // offsets, must stay the same as in ArrangeInsertRowsAndCols, or the check and the real move
    // could disagree.
    for (const TChartAIRecord* ai : items_)
        ai->ArrangeTokensInsertRowsAndCols(rowPos, rowCount, 0, colPos, colCount, 0, sheetInfo);
}

void TChartRecordList::Notify(void* Ptr, TListNotification Action) {
    // The cast picks out the AI records and reads the object to do so, so it has to run while the
    // record still exists; the base class is told afterwards.
    if (auto* ai = dynamic_cast<TChartAIRecord*>(AsRecord(Ptr))) {
        // Any action other than an addition takes the record out of the cache.
        if (Action == lnAdded) ai_.Add(ai);
        else ai_.Remove(ai);
    }
    TBaseRecordList::Notify(Ptr, Action);
}

namespace {
const TRecordHandler ChartHandlers[] = {{BiffIds::CHART_AI, MakeRecord<TChartAIRecord>}};
}  // namespace

TRecordHandlerSlice ChartRecordHandlers() { return SliceOf(ChartHandlers); }
