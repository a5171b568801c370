/*
 * Builds cell records from their bodies, converts their values and writes runs of neighbouring
 * cells as one record. The constructors check the body size, so that the accessors can use fixed
 * offsets. On reading, a multiple-cell record hands out its entries one by one through
 * ExtractOneRecord, with a position that moves forward until Eof. On writing, CanJoinNext decides
 * whether a neighbour can join; a run is then written by SaveFirstMul on its first cell,
 * SaveMidMul on each inner cell and SaveLastMul on its last. These three calls together must
 * produce exactly the announced size.
 */
#include "spreadsheet/UBiffCellRecords.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {
// Joined cells must be exactly their normal size, or the planned run size would be wrong.
bool Joinable(const TCellRecord* a, const TCellRecord* b, Word size, Integer lastColumn) {
    // The XF may differ, since each entry carries its own. Continue and follower records have no
    // place in a joined record, so a cell that has one stays single. Rows are not compared: the
    // caller must pass cells of the same row. A null neighbour gives false.
    return b && typeid(*a) == typeid(*b) && a->DataSize() == size && b->DataSize() == size &&
           !a->Continue() && !b->Continue() && !a->Follower() && !b->Follower() &&
           b->GetColumn() == a->GetColumn() + 1 && Integer(b->GetColumn()) <= lastColumn;
}

void PutWord(TStream* s, Word v) {
    Byte b[2];
    le::Store16(b, v);
    WriteChecked(s, b, 2);
}
void PutCardinal(TStream* s, Cardinal v) {
    Byte b[4];
    le::Store32(b, v);
    WriteChecked(s, b, 4);
}
}  // namespace

// ---- BLANK ------------------------------------------------------------------------------
TBlankRecord::TBlankRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) { RequireSize(6); }
TBlankRecord::TBlankRecord(Word row, Word column, Word xf) : TCellRecord(BiffIds::BLANK, 6, row, column, xf) {}

bool TBlankRecord::CanJoinNext(const TCellRecord* next, Integer lastColumn) const {
    return Joinable(this, next, 6, lastColumn);
}

// The joined size includes the 4-byte record header, which the length word must not count. Three
// blanks take 10 + 2 + 4 = 16 bytes, so the length is 12: row, first column, three XFs and last
// column.
void TBlankRecord::SaveFirstMul(TStream* stream, Int64 joinedSize) {
    PutWord(stream, BiffIds::MULBLANK);
    PutWord(stream, Word(joinedSize - 4));
    PutWord(stream, GetRow());
    PutWord(stream, GetColumn());
    PutWord(stream, GetXF());
}
void TBlankRecord::SaveMidMul(TStream* stream) { PutWord(stream, GetXF()); }
// The column of this cell closes the record as its last column. A run of two cells is just the
// first and the last part, with no middle.
void TBlankRecord::SaveLastMul(TStream* stream) {
    PutWord(stream, GetXF());
    PutWord(stream, GetColumn());
}

// ---- NUMBER -----------------------------------------------------------------------------
TNumberRecord::TNumberRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) { RequireSize(14); }
TNumberRecord::TNumberRecord(Word row, Word column, Word xf) : TCellRecord(BiffIds::NUMBER, 14, row, column, xf) {}

void TNumberRecord::SetValue(const TBiffVariant& value) { SetDoubleAt(6, VarToDouble(value)); }

// ---- RK ---------------------------------------------------------------------------------
double DecodeRK(Cardinal rk) {
    double v;
    if (rk & 2) {
        // The shift is done on a signed value so that negative integers keep their sign.
        v = double(std::int32_t(rk) >> 2);
    } else {
        // The two flag bits are masked out, and the 34 low bits of the double become zero.
        UInt64 bits = UInt64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    if (rk & 1) v /= 100;
    return v;
}

// Tries the number itself, then a hundred times the number, each first as a shortened double and
// then as an integer. 0.01 fails as it is, but times 100 it is 1.0 with the high word 0x3FF00000,
// so the result is 0x3FF00001.
bool EncodeRK(double number, Cardinal& rk) {
    for (int factor : {1, 100}) {
        const double y = number * factor;
        const Cardinal flag = factor == 100 ? 1 : 0;
        UInt64 bits;
        std::memcpy(&bits, &y, 8);
        Cardinal candidate;
        // The low word and the two lowest bits of the high word must be zero: the first is not
        // stored, and the others are where the flags go.
        if (Cardinal(bits) == 0 && (Cardinal(bits >> 32) & 3) == 0) {
            candidate = Cardinal(bits >> 32) + flag;
        } else if (y == std::trunc(y) && y >= -536870912.0 && y <= 536870911.0) {
            // The limits are those of a signed 30-bit integer, so multiplying by 4 cannot
            // overflow. 1000001 has too many significant bits for the shortened double and becomes
            // 1000001 * 4 + 2 = 4000006.
            candidate = Cardinal(std::int32_t(y) * 4 + 2) + flag;
        } else {
            continue;
        }
        // The division by 100 may not give the number back; such a number keeps its
        // 8-byte form instead of being stored a little off.
        if (DecodeRK(candidate) != number && !(std::isnan(number))) continue;
        // The output is written only on success. A NaN gets here without the read-back test,
        // because it never compares equal to itself.
        rk = candidate;
        return true;
    }
    return false;
}

bool IsRK(double number) {
    Cardinal rk;
    return EncodeRK(number, rk);
}

TRKRecord::TRKRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) { RequireSize(10); }
TRKRecord::TRKRecord(Word row, Word column, Word xf) : TCellRecord(BiffIds::RK, 10, row, column, xf) {}

TBiffVariant TRKRecord::GetValue() const { return DecodeRK(GetRK()); }
void TRKRecord::GetValueInto(TBiffVariant& value) const { value = DecodeRK(GetRK()); }

void TRKRecord::SetValue(const TBiffVariant& value) {
    const double d = VarToDouble(value);
    Cardinal rk;
    if (!EncodeRK(d, rk)) RaiseWorkbook(ErrInvalidCellValue, FloatToStr(d));
    SetRK(rk);
}

bool TRKRecord::CanJoinNext(const TCellRecord* next, Integer lastColumn) const {
    return Joinable(this, next, 10, lastColumn);
}

// The size is counted as for blanks, with the RK value added to each entry: three cells take 14 +
// 6 + 8 = 28 bytes, and the length word is 24.
void TRKRecord::SaveFirstMul(TStream* stream, Int64 joinedSize) {
    PutWord(stream, BiffIds::MULRK);
    PutWord(stream, Word(joinedSize - 4));
    PutWord(stream, GetRow());
    PutWord(stream, GetColumn());
    PutWord(stream, GetXF());
    PutCardinal(stream, GetRK());
}
void TRKRecord::SaveMidMul(TStream* stream) {
    PutWord(stream, GetXF());
    PutCardinal(stream, GetRK());
}
void TRKRecord::SaveLastMul(TStream* stream) {
    PutWord(stream, GetXF());
    PutCardinal(stream, GetRK());
    PutWord(stream, GetColumn());
}

// ---- BOOLERR ----------------------------------------------------------------------------
namespace {
struct TErrCode {
    Byte Code;
    const char* Text;
};
const TErrCode ErrCodes[] = {
    {0x00, xlerr_Null}, {0x07, xlerr_Div0}, {0x0F, xlerr_Value}, {0x17, xlerr_Ref},
    {0x1D, xlerr_Name}, {0x24, xlerr_Num},  {0x2A, xlerr_NA},
};
}  // namespace

TBoolErrRecord::TBoolErrRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) { RequireSize(8); }
TBoolErrRecord::TBoolErrRecord(Word row, Word column, Word xf) : TCellRecord(BiffIds::BOOLERR, 8, row, column, xf) {}

// An unlisted code gets the text of code 0, so it does not survive a round trip through text.
WideString TBoolErrRecord::ErrcodeToString(Byte code) {
    for (const TErrCode& e : ErrCodes)
        if (e.Code == code) return StringToWideStringNoCodePage(e.Text);
    return StringToWideStringNoCodePage(xlerr_Null);
}

// The text must match a listed one exactly, including case.
Byte TBoolErrRecord::StringToErrcode(const WideString& text) {
    for (const TErrCode& e : ErrCodes)
        if (text == StringToWideStringNoCodePage(e.Text)) return e.Code;
    RaiseWorkbook(ErrInvalidErrStr, cp949::FromWide(text));
}

// Byte 7 tells what byte 6 means: an error code when it is not zero, otherwise a boolean.
TBiffVariant TBoolErrRecord::GetValue() const {
    if (GetByteAt(7) != 0) return ErrcodeToString(GetByteAt(6));
    return GetByteAt(6) != 0;
}

void TBoolErrRecord::GetValueInto(TBiffVariant& value) const {
    if (GetByteAt(7) != 0) value = ErrcodeToString(GetByteAt(6));
    else value = GetByteAt(6) != 0;
}

// Accepts a boolean or the text of an error; other kinds, including numbers and null, raise.
void TBoolErrRecord::SetValue(const TBiffVariant& value) {
    if (const bool* b = std::get_if<bool>(&value)) {
        SetByteAt(7, 0);
        SetByteAt(6, *b ? 1 : 0);
    } else if (std::holds_alternative<WideString>(value) || std::holds_alternative<AnsiString>(value)) {
        SetByteAt(7, 1);
        SetByteAt(6, StringToErrcode(VarToWideStr(value)));
    } else {
        RaiseWorkbook(ErrInvalidCellValue, VarIsNull(value) ? AnsiString() : cp949::FromWide(VarToWideStr(value)));
    }
}

// ---- MULRK and MULBLANK -----------------------------------------------------------------
std::size_t TMultipleValueRecord::CheckedEntryCount(Word id, const Byte* body, std::size_t size) {
    const std::size_t width = EntryWidth(id);
    // The test for at least 6 bytes must come first, as the unsigned subtraction would otherwise
    // wrap.
    if (size < 6 || (size - 6) % width != 0) RaiseWorkbook(ErrWrongExcelRecord, id);
    const std::size_t n = (size - 6) / width;
    // CellBody stores each column in 16 bits, so a run past 65535 would wrap to column 0. A first
    // column of 65534 with three entries is refused.
    if (Int64(le::Load16(body + 2)) + Int64(n) - 1 > 0xFFFF) RaiseWorkbook(ErrWrongExcelRecord, id);
    return n;
}

TMulRKRecord::TMulRKRecord(Word id, TRecordBody body) : TMultipleValueRecord(id, std::move(body)) {
    CheckedEntryCount(BiffIds::MULRK, data_.data(), data_.size());
}

// Each call takes the next entry and moves the position on; callers test Eof first, since a call
// past the end raises. Row, column, XF and RK value fill exactly the 10 bytes that an RK record
// needs.
std::unique_ptr<TCellRecord> TMulRKRecord::ExtractOneRecord(TRecordArena* arena) {
    if (Eof()) RaiseWorkbook(ErrExcelInvalid);
    Byte cell[10];
    CellBody(BiffIds::MULRK, data_.data(), std::size_t(position_++), cell);
    return std::unique_ptr<TCellRecord>(NewIn<TRKRecord>(arena, BiffIds::RK, TRecordBody(cell, 10)));
}

TMulBlankRecord::TMulBlankRecord(Word id, TRecordBody body) : TMultipleValueRecord(id, std::move(body)) {
    CheckedEntryCount(BiffIds::MULBLANK, data_.data(), data_.size());
}

// Works like the MULRK version, but an entry is only an XF, which gives the 6-byte body of a BLANK
// record.
std::unique_ptr<TCellRecord> TMulBlankRecord::ExtractOneRecord(TRecordArena* arena) {
    if (Eof()) RaiseWorkbook(ErrExcelInvalid);
    Byte cell[6];
    CellBody(BiffIds::MULBLANK, data_.data(), std::size_t(position_++), cell);
    return std::unique_ptr<TCellRecord>(NewIn<TBlankRecord>(arena, BiffIds::BLANK, TRecordBody(cell, 6)));
}

namespace {
const TRecordHandler CellHandlers[] = {
    {BiffIds::BLANK, MakeRecord<TBlankRecord>},     {BiffIds::NUMBER, MakeRecord<TNumberRecord>},
    {BiffIds::RK, MakeRecord<TRKRecord>},           {BiffIds::BOOLERR, MakeRecord<TBoolErrRecord>},
    {BiffIds::MULRK, MakeRecord<TMulRKRecord>},     {BiffIds::MULBLANK, MakeRecord<TMulBlankRecord>},
};
}  // namespace

TRecordHandlerSlice CellRecordHandlers() { return SliceOf(CellHandlers); }
