// The record base, its CONTINUE chain and followers, row/column and cell records.
#include <cstring>

#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffStrings.h"

using namespace BiffMessages;

// Gives records their shared life cycle: ownership, deep copying, bounds-checked access to body
// fields, and saving. A record owns its body and, through a block made on first attachment, one
// CONTINUE record and one follower. A longer chain hangs link from link, so copying, sizing and
// saving recurse along it. Row and cell records use the checked field access to shift their
// positions when rows or columns are inserted. The table at the end maps ids to the functions that
// make or refuse records.
void WriteChecked(TStream* stream, const void* buffer, Int64 count) {
    if (count > 0 && stream->Write(buffer, count) != count) RaiseWorkbook(ErrCantWrite);
}

// ---- TBaseRecord ------------------------------------------------------------------------
void TBaseRecord::TooLong() const { RaiseWorkbook(ErrTooManyEntries, Int64(data_.size()), 0xFFFF); }

// Each step takes the next link out before the current record is freed, so that record's own
// destructor finds no chain and the depth stays constant.
TBaseRecord::~TBaseRecord() {
    // A run of CONTINUE records freed through their links would nest one call per record:
    // a long run (a damaged file may hold a hundred thousand) overflows the stack.
    for (std::unique_ptr<TContinueRecord> next = DetachContinue(); next;) next = next->DetachContinue();
}

void TBaseRecord::operator delete(TBaseRecord* p, std::destroying_delete_t) {
    // Read before the destructor runs, since the field is gone afterwards. Arena memory is not
    // given back here, only destroyed.
    const bool inArena = p->inArena_;
    p->~TBaseRecord();
    if (!inArena) ::operator delete(p);
}

TBaseRecord* TBaseRecord::CreateLike(Word id, TRecordBody body) const {
    return new TBaseRecord(id, std::move(body));
}

TBaseRecord* TBaseRecord::DoCopyTo() const {
    // The virtual CreateLike keeps the record's class. The copy lives on the heap even if the
    // source is in an arena, and is freed if copying an attachment raises.
    std::unique_ptr<TBaseRecord> copy(CreateLike(id_, data_));
    if (const TContinueRecord* c = Continue())
        copy->Attached().Continue.reset(static_cast<TContinueRecord*>(CopyTo(c).release()));
    if (const TBaseRecord* f = Follower()) copy->Attached().Follower = CopyTo(f);
    return copy.release();
}

std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* record) {
    if (!record) return nullptr;
    return std::unique_ptr<TBaseRecord>(record->DoCopyTo());
}

void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> record) {
    // Only one link fits here, so a further CONTINUE record has to be added to the last link of
    // the chain.
    if (Continue()) RaiseWorkbook(ErrInvalidContinue);
    Attached().Continue = std::move(record);
}

void TBaseRecord::AddFollower(std::unique_ptr<TBaseRecord> record) {
    if (Follower()) RaiseWorkbook(ErrExcelInvalid);
    Attached().Follower = std::move(record);
}

TBaseRecord::TAttached& TBaseRecord::Attached() {
    if (!attached_) attached_ = std::make_unique<TAttached>();
    return *attached_;
}

void TBaseRecord::WriteHeaderAndBody(TStream* stream) const {
    Byte h[4];
    le::Store16(h, id_);
    // The cast loses nothing: the constructor refuses bodies over 0xFFFF bytes and SetData has a
    // lower limit.
    le::Store16(h + 2, Word(data_.size()));
    WriteChecked(stream, h, 4);
    WriteChecked(stream, data_.data(), Int64(data_.size()));
}

void TBaseRecord::SaveToStream(TStream* stream) {
    WriteHeaderAndBody(stream);
    if (TContinueRecord* c = Continue()) c->SaveToStream(stream);
    if (TBaseRecord* f = Follower()) f->SaveToStream(stream);
}

Int64 TBaseRecord::TotalSize() const {
    // A 10-byte body with one 6-byte CONTINUE record gives 4 + 10 + 4 + 6 = 24; without headers it
    // is 16.
    return 4 + Int64(data_.size()) + (Continue() ? Continue()->TotalSize() : 0) +
           (Follower() ? Follower()->TotalSize() : 0);
}

Int64 TBaseRecord::TotalSizeNoHeaders() const {
    return Int64(data_.size()) + (Continue() ? Continue()->TotalSizeNoHeaders() : 0) +
           (Follower() ? Follower()->TotalSizeNoHeaders() : 0);
}

void TBaseRecord::SetData(TRecordBody body) {
    // Checked before the move, so a refused body leaves the old one in place.
    if (body.size() > MaxRecordDataSize)
        RaiseWorkbook(ErrTooManyEntries, Int64(body.size()), Int64(MaxRecordDataSize));
    data_ = std::move(body);
}

void TBaseRecord::IncWordAt(std::size_t pos, Integer amount, Integer maximum) {
    // The sum is made in 64 bits so that it cannot wrap before the range check; a refused change
    // leaves the field as it was.
    const Int64 v = Int64(GetWordAt(pos)) + amount;
    if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
    SetWordAt(pos, Word(v));
}

void TBaseRecord::IncByteAt(std::size_t pos, Integer amount, Integer maximum) {
    const Int64 v = Int64(GetByteAt(pos)) + amount;
    if (v < 0 || v > maximum) RaiseWorkbook(ErrTooManyEntries, v, maximum);
    SetByteAt(pos, Byte(v));
}

void TBaseRecord::IncCardinalAt(std::size_t pos, Integer amount) {
    // Unsigned arithmetic modulo 2^32 lets a negative amount subtract: 10 with -3 gives 7.
    SetCardinalAt(pos, Cardinal(GetCardinalAt(pos) + Cardinal(amount)));
}

void TBaseRecord::Invalid() const { RaiseWorkbook(ErrWrongExcelRecord, id_); }


Byte TBaseRecord::GetByteAt(std::size_t pos) const {
    if (pos >= data_.size()) Invalid();
    return data_[pos];
}
double TBaseRecord::GetDoubleAt(std::size_t pos) const {
    // Testing pos first keeps the unsigned subtraction from wrapping. In a 10-byte body, position
    // 2 is accepted and position 3 refused.
    if (pos > data_.size() || data_.size() - pos < 8) Invalid();
    return le::LoadDouble(data_.data() + pos);
}
void TBaseRecord::SetByteAt(std::size_t pos, Byte v) {
    if (pos >= data_.size()) Invalid();
    data_[pos] = v;
}
void TBaseRecord::SetWordAt(std::size_t pos, Word v) {
    if (pos > data_.size() || data_.size() - pos < 2) Invalid();
    le::Store16(data_.data() + pos, v);
}
void TBaseRecord::SetCardinalAt(std::size_t pos, Cardinal v) {
    if (pos > data_.size() || data_.size() - pos < 4) Invalid();
    le::Store32(data_.data() + pos, v);
}
void TBaseRecord::SetDoubleAt(std::size_t pos, double v) {
    if (pos > data_.size() || data_.size() - pos < 8) Invalid();
    le::StoreDouble(data_.data() + pos, v);
}

// ---- Small records ----------------------------------------------------------------------
WideString TStringRecord::Value() const {
    const TBaseRecord* r = this;
    std::size_t pos = 0;
    return TBiffString(2, r, pos).GetValue();
}

// The list is not owned: it must outlive this record, and a copy of the record points to the same
// list.
TSubListRecord::TSubListRecord(TBaseRecordList* subList) : TBaseRecord(0, {}), subList_(subList) {}

void TSubListRecord::SaveToStream(TStream* stream) {
    if (subList_) subList_->SaveToStream(stream);
}

// ---- Row/column and cell records --------------------------------------------------------
void TBaseRowColRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos,
                                                 Integer colCount, const TSheetInfo& sheetInfo) {
    RequireSize(4);
    // Only an insertion on the sheet this record belongs to moves it; a negative InsertSheet moves
    // nothing.
    if (sheetInfo.InsertSheet < 0 || sheetInfo.InsertSheet != sheetInfo.FormulaSheet) return;
    // Inserting 2 rows at row 5 moves row 5 to 7 and leaves row 4. Columns are left to
    // TCellRecord.
    if (GetRow() >= rowPos) IncWordAt(0, rowCount, 0xFFFF);
}

void TBaseRowColRecord::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    RequireSize(4);
    // Offsets may be negative: row 10 with -3 becomes 7. Results must lie within 0..65535, because
    // the cast keeps only the low 16 bits.
    SetRow(Word(GetRow() + rowOffset));
    SetColumn(Word(GetColumn() + colOffset));
}

void TCellRecord::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                           const TSheetInfo& sheetInfo) {
    TBaseRowColRecord::ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
    // Repeated because the base method returns without telling whether the sheet matched.
    if (sheetInfo.InsertSheet < 0 || sheetInfo.InsertSheet != sheetInfo.FormulaSheet) return;
    // Column 254 can move by 1 to 255; moving it by 2 raises.
    if (GetColumn() >= colPos) IncWordAt(2, colCount, 255);
}

namespace {
// A zero-filled cell body of at least 6 bytes starting with row, column and XF.
TRecordBody NewCellBody(Word size, Word row, Word column, Word xf) {
    // The minimum of 6 makes room for the three words below even when size is 0; a size of 14
    // leaves 8 zero bytes after them.
    TRecordBody body(std::max<Word>(size, 6), 0);
    le::Store16(body.data(), row);
    le::Store16(body.data() + 2, column);
    le::Store16(body.data() + 4, xf);
    return body;
}
}  // namespace

TCellRecord::TCellRecord(Word id, Word size, Word row, Word column, Word xf)
    : TBaseRowColRecord(id, NewCellBody(size, row, column, xf)) {}

// ---- Dispatch of the framing family ------------------------------------------------------
namespace {
// Has a maker's signature so that it fits the table; meeting the record stops the load.
TBaseRecord* RefuseEncrypted(Word, TRecordBody&&, TRecordArena*) { RaiseWorkbook(ErrFileIsPasswordProtected); }

// The ids mapped to TIgnoreRecord write nothing on saving. INDEX, DBCELL and EXTSST hold stream
// positions, which go stale once records change size.
const TRecordHandler FramingHandlers[] = {
    {BiffIds::CONTINUE, MakeRecord<TContinueRecord>},
    {BiffIds::FILEPASS, RefuseEncrypted},
    {0x0059, MakeRecord<TIgnoreRecord>},  // XCT
    {0x005A, MakeRecord<TIgnoreRecord>},  // CRN
    {BiffIds::DBCELL, MakeRecord<TIgnoreRecord>},
    {0x00ED, MakeRecord<TIgnoreRecord>},  // MSODRAWINGSELECTION
    {BiffIds::EXTSST, MakeRecord<TIgnoreRecord>},
    {0x01C1, MakeRecord<TIgnoreRecord>},  // RECALCID
    {BiffIds::INDEX, MakeRecord<TIgnoreRecord>},
    {BiffIds::STRING, MakeRecord<TStringRecord>},
};
}  // namespace

TRecordHandlerSlice FramingRecordHandlers() { return SliceOf(FramingHandlers); }
