#pragma once
// The section base of the workbook globals and of every sheet, with its BOF and EOF records.
#include <memory>

#include "spreadsheet/UBiffBaseRecords.h"

class TSST;

// BOF (0x0809): version 0x0600 at offset 0, substream type at offset 2.
class TBOFRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TBOFRecord)
    // Refuses a body without its version and type, and any version but BIFF8's.
    TBOFRecord(Word id, TRecordBody body);
    Word GetBOFType() const { return GetWordAt(2); }
};

class TEOFRecord : public TBaseRecord {
    ZV_BIFF_RECORD(TEOFRecord)
    using TBaseRecord::TBaseRecord;
};

class TBaseSection : public TObject {
public:
    ~TBaseSection() override;
    AnsiString ClassName() const override { return "TBaseSection"; }
    virtual void Clear();
    // The BOF's and EOF's sizes; a section without them raises ErrSectionNotLoaded.
    virtual Int64 TotalSize() const;
    virtual Int64 TotalRangeSize(Integer sheetIndex, const TBiffCellRange& range) const;
    virtual void LoadFromStream(TStream* stream, std::unique_ptr<TBOFRecord> bof, TSST* sst) = 0;
    virtual void SaveToStream(TStream* stream) = 0;
    virtual void SaveRangeToStream(TStream* stream, Integer sheetIndex, const TBiffCellRange& range) = 0;

    TBOFRecord* BOF() const { return bof_.get(); }
    TEOFRecord* EOF_() const { return eof_.get(); }

protected:
    std::unique_ptr<TBOFRecord> bof_;
    std::unique_ptr<TEOFRecord> eof_;
};
