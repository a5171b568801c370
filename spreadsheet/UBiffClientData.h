#pragma once
// The two kinds of a shape's object data: an OBJ record (with the chart substream or the
// picture data that follows it) and a comment's TXO record with its text.
#include "spreadsheet/UBiffBaseClientData.h"
#include "spreadsheet/UBiffOtherRecords.h"

class TDreChart;
class TWorkbookGlobals;

class DOzObj : public TBaseClientData {
public:
    DOzObj();
    // A new picture object numbered from the counter.
    explicit DOzObj(Word& counter);
    // A new comment object numbered from the counter.
    DOzObj(Word& counter, int);
    ~DOzObj() override;
    Word GetId() const override;
    void SetId(Word id) override;
    void ArrangeId(Word& counter) override;
    void Clear() override;
    std::unique_ptr<TBaseClientData> CopyTo() const override;
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> record, TSST* sst) override;
    void SaveToStream(TStream* stream) const override;
    Int64 TotalSize() const override;
    // An embedded chart's links follow the cells they name.
    void ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) override;
    void ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                  const TSheetInfo& sheetInfo) override;
    void ArrangeCopySheet(const TSheetInfo& sheetInfo) override;

    // The workbook an embedded chart belongs to.
    TWorkbookGlobals* Globals = nullptr;
    std::unique_ptr<TBaseRecord> ObjData;
    std::unique_ptr<TDreChart> Chart;
    std::unique_ptr<TBaseRecord> PictureData;
    bool HasPictFormula = false;
};

class TTXO : public TBaseClientData {
public:
    TTXO() = default;
    // A new comment text: an empty text object.
    explicit TTXO(int);
    void Clear() override;
    std::unique_ptr<TBaseClientData> CopyTo() const override;
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> record, TSST* sst) override;
    void SaveToStream(TStream* stream) const override;
    Int64 TotalSize() const override;
    WideString GetValue() const;
    // Over 65,535 characters is refused; longer than one CONTINUE record goes over several.
    void SetValue(const WideString& text);

    std::unique_ptr<TBaseRecord> TxoData;

private:
    // The text; with remaining set, the CONTINUE record after the runs is handed over.
    WideString Read(std::unique_ptr<TBaseRecord>* remaining) const;
};
