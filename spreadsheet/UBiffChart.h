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
};

// The chart's records in order; the AI records among them are also listed apart.
class TChartRecordList : public TBaseRecordList {
public:
    AnsiString ClassName() const override { return "TChartRecordList"; }
    int AICount() const { return int(ai_.size()); }
    TChartAIRecord* AI(int i) const { return ai_.at(std::size_t(i)); }

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    std::vector<TChartAIRecord*> ai_;
};
