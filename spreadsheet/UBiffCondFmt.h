#pragma once
// Conditional formats: a CONDFMT record with the cell ranges it applies to and the CF
// records of its conditions, kept as a range entry of the worksheet.
#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBiffRangeRecords.h"

namespace BiffIds {
constexpr Word CONDFMT = 0x01B0, CF = 0x01B1;
}

// CF: condition type, operator, the sizes of its two formulas, a format block, then the
// formulas at the end of the body.
class TCFRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TCFRecord)
    TCFRecord(Word id, TRecordBody body);  // the formulas must fit the body
    Byte ConditionType() const { return GetByteAt(0); }
    Byte Operator() const { return GetByteAt(1); }
    Word Formula1Size() const { return GetWordAt(2); }
    Word Formula2Size() const { return GetWordAt(4); }
    // The references of both formulas follow rows and columns inserted (negative counts:
    // deleted) on the sheet; a token the walk cannot pass raises "Bad Conditional format"
    // and leaves the record as it was.
    void ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                  const TSheetInfo& sheetInfo);
    // Names deleted: the names its formulas name take their new indexes (::RenumberNames); a
    // formula the walk cannot pass is left as it was.
    void RenumberNames(const TSheetInfo& sheetInfo);
};

class TCondFmt : public TRangeEntry {
public:
    static constexpr Word FixedPart = 12;  // CF count, flags, bounding range

    TCondFmt();
    AnsiString ClassName() const override { return "TCondFmt"; }
    // Takes the CONDFMT record's ranges and reads its CF records from the stream.
    void LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> firstRecord) override;
    void SaveToStream(TStream* stream) override;
    void SaveRangeToStream(TStream* stream, const TBiffCellRange& range) override;
    Int64 TotalSize() const override;
    Int64 TotalRangeSize(const TBiffCellRange& range) const override;
    int ConditionCount() const { return conditions_.Count(); }
    // The ranges move, and the bounding range written in the header follows them; so do
    // the references in the conditions' formulas.
    void ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                  const TSheetInfo& sheetInfo) override;
    void RenumberNames(const TSheetInfo& sheetInfo);
    // Raises what ArrangeInsertRowsAndCols would raise for a formula, changing nothing.
    void CheckArrange(Integer row, Integer rowCount, Integer col, Integer colCount, const TSheetInfo& sheetInfo) const;
    TRangeRec Bounds() const { return bounds_; }

protected:
    TRangeEntry* DoCopyTo() const override;

private:
    void SaveHeader(TStream* stream, Word bodySize) const;
    Word options_ = 0;
    TRangeRec bounds_;
    TBaseRecordList conditions_;
};
