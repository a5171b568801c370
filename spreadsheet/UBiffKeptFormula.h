#pragma once
// A formula cell kept as read until the formula layer reads formulas: its cached result is
// given as its value, and the records that belong to it (its shared formula and the STRING
// with a text result) are written back after it, byte for byte.
#include "spreadsheet/UBiffBaseRecords.h"

class TKeptFormulaRecord : public TCellRecord {
    ZV_BIFF_RECORD(TKeptFormulaRecord)
    TKeptFormulaRecord(Word id, std::vector<Byte> body);  // needs the 22-byte fixed part
    ~TKeptFormulaRecord() override;

    // The cached result: a number, a boolean, an error text, or the text of its STRING.
    TBiffVariant GetValue() const override;
    // Keeps a SHRFMLA record (written before the STRING) or a STRING record.
    void TakeShared(std::unique_ptr<TBaseRecord> record);
    void TakeString(std::unique_ptr<TBaseRecord> record);
    void SaveToStream(TStream* stream) override;
    Int64 TotalSize() const override;

protected:
    TBaseRecord* DoCopyTo() const override;

private:
    std::unique_ptr<TBaseRecord> shared_;
    std::unique_ptr<TBaseRecord> string_;
};
