/*
 * Gives the small records their constructors and their edits of the raw body held by the base
 * record. Sheet and code names are decoded from the body on each read and encoded again on each
 * write, so no second copy can drift from it. The outline record turns a level into a gutter size
 * and a depth, for rows and columns separately. The table at the end pairs each record id with the
 * factory for its class.
 */
#include "spreadsheet/UBiffOtherRecords.h"

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffStrings.h"

using namespace BiffMessages;

TBoundSheetRecord::TBoundSheetRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(8);
}

TBoundSheetRecord::TBoundSheetRecord(Word optionFlags, const WideString& name)
    : TBaseRecord(BiffIds::BOUNDSHEET, std::vector<Byte>(6, 0)) {
    // The six zero bytes must be there first: the flags go to bytes 4 and 5, and SetSheetName
    // keeps all six. The offset stays 0 until SetOffset.
    SetOptionFlags(optionFlags);
    SetSheetName(name);
}

WideString TBoundSheetRecord::GetSheetName() const {
    const TBaseRecord* r = this;
    std::size_t pos = 6;
    return TBiffString(1, r, pos).GetValue();
}

void TBoundSheetRecord::SetSheetName(const WideString& name) {
    std::vector<Byte> s = TBiffString(1, false, name).Bytes();
    std::vector<Byte> body(data_.begin(), data_.begin() + 6);
    body.insert(body.end(), s.begin(), s.end());
    SetData(std::move(body));
}

TCodeNameRecord::TCodeNameRecord(const WideString& name) : TBaseRecord(BiffIds::CODENAME, {}) {
    SetSheetName(name);
}

WideString TCodeNameRecord::GetSheetName() const {
    const TBaseRecord* r = this;
    std::size_t pos = 0;
    return TBiffString(2, r, pos).GetValue();
}

void TCodeNameRecord::SetSheetName(const WideString& name) { SetData(TBiffString(2, false, name).Bytes()); }

TGutsRecord::TGutsRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(8);
}

namespace {
void OutlineLevel(int level, Word& size, Word& depth) {
    // Level 1 gives size 41 and depth 2; level 7 gives 113 and 8, which higher levels share.
    if (level <= 0) size = depth = 0;
    else if (level <= 7) size = Word(12 * level + 29), depth = Word(level + 1);
    else size = 113, depth = 8;
}
}  // namespace

void TGutsRecord::SetRowLevel(int level) {
    Word size, depth;
    OutlineLevel(level, size, depth);
    SetWordAt(0, size);
    SetWordAt(4, depth);
}

void TGutsRecord::SetColLevel(int level) {
    Word size, depth;
    OutlineLevel(level, size, depth);
    SetWordAt(2, size);
    SetWordAt(6, depth);
}

TBaseRecord* TGutsRecord::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy(TBaseRecord::DoCopyTo());
    // The flag lives outside the body, so the base copy does not carry it.
    static_cast<TGutsRecord&>(*copy).RecalcNeeded = RecalcNeeded;
    return copy.release();
}

TObjRecord::TObjRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    // Both fields are taken once, at construction; a later edit of the body does not refresh them.
    SubRecordType = GetWordAt(0);
    if (SubRecordType == 0x0015) ObjectType = GetWordAt(4);
}

TTXORecord::TTXORecord() : TBaseRecord(BiffIds::TXO, std::vector<Byte>(18, 0)) { SetWordAt(0, 0x0212); }

namespace {
const TRecordHandler OtherHandlers[] = {
    {BiffIds::OBJ, MakeRecord<TObjRecord>},
    {BiffIds::GUTS, MakeRecord<TGutsRecord>},
    {BiffIds::BOUNDSHEET, MakeRecord<TBoundSheetRecord>},
    {BiffIds::OBPROJ, MakeRecord<TObProjRecord>},
    {BiffIds::TXO, MakeRecord<TTXORecord>},
    {BiffIds::CODENAME, MakeRecord<TCodeNameRecord>},
};
}  // namespace

TRecordHandlerSlice OtherRecordHandlers() { return SliceOf(OtherHandlers); }
