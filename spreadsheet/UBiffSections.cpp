/*
 * Holds the opening and closing records that frame a section, refuses a BOF shorter than four
 * bytes or of another version than 0x0600, and offers the handler table by which those two record
 * types are made from their ids.
 */
#include "spreadsheet/UBiffSections.h"

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

TBOFRecord::TBOFRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(4);
    if (GetWordAt(0) != 0x0600) RaiseWorkbook(ErrInvalidVersion);
}

// The qualified call names this class's own Clear, since a derived part is already gone when a
// base destructor runs.
TBaseSection::~TBaseSection() { TBaseSection::Clear(); }

void TBaseSection::Clear() {
    bof_.reset();
    eof_.reset();
}

Int64 TBaseSection::TotalSize() const {
    if (!bof_ || !eof_) RaiseWorkbook(ErrSectionNotLoaded);
    return bof_->TotalSize() + eof_->TotalSize();
}

Int64 TBaseSection::TotalRangeSize(Integer, const TBiffCellRange&) const { return TBaseSection::TotalSize(); }

namespace {
const TRecordHandler SectionHandlers[] = {
    {BiffIds::BOF, MakeRecord<TBOFRecord>},
    {BiffIds::EOF_, MakeRecord<TEOFRecord>},
};
}  // namespace

TRecordHandlerSlice SectionRecordHandlers() { return SliceOf(SectionHandlers); }
