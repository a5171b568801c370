#include "spreadsheet/UBiffChart.h"

#include <algorithm>

#include "spreadsheet/UBiffBaseRecords_p.h"

TChartAIRecord::TChartAIRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(8);
    RequireSize(8 + std::size_t(FormulaSize()));
}

void TChartRecordList::Notify(void* Ptr, TListNotification Action) {
    if (auto* ai = dynamic_cast<TChartAIRecord*>(AsRecord(Ptr))) {
        if (Action == lnAdded) ai_.push_back(ai);
        else ai_.erase(std::remove(ai_.begin(), ai_.end(), ai), ai_.end());
    }
    TBaseRecordList::Notify(Ptr, Action);
}

namespace {
const TRecordHandler ChartHandlers[] = {{BiffIds::CHART_AI, MakeRecord<TChartAIRecord>}};
}  // namespace

TRecordHandlerSlice ChartRecordHandlers() { return SliceOf(ChartHandlers); }
