#pragma once
// The records of a chart sheet, with the AI records that link its series to cells.
#include "spreadsheet/UBiffBaseRecordLists.h"

namespace BiffIds {
constexpr Word CHART_AI = 0x1051;
}

// AI: the link's id and reference type (word 0), the formula's length (word 6) and its
// tokens from offset 8.
class TChartAIRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TChartAIRecord)
    TChartAIRecord(Word id, TRecordBody body);  // the formula must fit the body
    Word Flags() const { return GetWordAt(0); }
    Word FormulaSize() const { return GetWordAt(6); }
    // The body with the formula's references moved: rows (columns) inserted at a position
    // (negative counts: deleted) on the sheet the sheet info names, then every field moved by
    // the copy offsets. A token the walk cannot pass raises ErrBadChartFormula; the record is
    // not changed.
    std::vector<Byte> ArrangeTokensInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer rowOffset,
                                                     Integer colPos, Integer colCount, Integer colOffset,
                                                     const TSheetInfo& sheetInfo) const;
    // The same for a sheet copy: references to the source sheet name the copy.
    std::vector<Byte> ArrangeTokensCopySheet(const TSheetInfo& sheetInfo) const;
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    void ArrangeCopySheet(const TSheetInfo& sheetInfo);
    // Names deleted: the names the formula names take their new indexes (::RenumberNames); a
    // formula the walk cannot pass is left as it was.
    void RenumberNames(const TSheetInfo& sheetInfo);

private:
    friend class TChartAIRecordCache;
};

// The AI records of a chart, not owned. Each operation moves all of them or, when one
// formula cannot be moved, none.
class TChartAIRecordCache {
public:
    int Count() const { return int(items_.size()); }
    TChartAIRecord* Items(int i) const { return items_.at(std::size_t(i)); }
    void Add(TChartAIRecord* record) { items_.push_back(record); }
    void Remove(TChartAIRecord* record);
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset);
    void ArrangeCopySheet(const TSheetInfo& sheetInfo);
    void RenumberNames(const TSheetInfo& sheetInfo) {
        for (TChartAIRecord* ai : items_) ai->RenumberNames(sheetInfo);
    }
    // Raises what ArrangeInsertRowsAndCols would raise, changing nothing.
    void CheckArrange(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                      const TSheetInfo& sheetInfo) const;

private:
    template <class TMove>
    void Apply(const TMove& move);
    std::vector<TChartAIRecord*> items_;
};

// The chart's records in order; the AI records among them are also listed apart.
class TChartRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TChartRecordList"; }
    int AICount() const { return ai_.Count(); }
    TChartAIRecord* AI(int i) const { return ai_.Items(i); }
    // The series links follow rows and columns inserted or deleted in the workbook, a copy
    // of the chart by an offset, and a copy of the sheet they refer to.
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) {
        ai_.ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    }
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) { ai_.ArrangeCopyRowsAndCols(rowOffset, colOffset); }
    void ArrangeCopySheet(const TSheetInfo& sheetInfo) { ai_.ArrangeCopySheet(sheetInfo); }
    void RenumberNames(const TSheetInfo& sheetInfo) { ai_.RenumberNames(sheetInfo); }
    void CheckArrange(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                      const TSheetInfo& sheetInfo) const {
        ai_.CheckArrange(rowPos, rowCount, colPos, colCount, sheetInfo);
    }

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    TChartAIRecordCache ai_;
};
