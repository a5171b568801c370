// Records of rows, windows and page setup, read and changed in place.
#include <cfenv>
#include <cmath>
#include <cstring>

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffStrings.h"
#include "platform/rtl/ScopeExit.h"

using namespace BiffMessages;

// ---- ROW --------------------------------------------------------------------------------
TRowRecord::TRowRecord(Word id, TRecordBody body) : TBaseRowColRecord(id, std::move(body)) {
    // The size check comes first because the other methods reach as far as the word at offset 14,
    // the last of the 16 bytes.
    RequireSize(16);
    SetWordAt(8, 0);
}

// Starts from 16 zero bytes. Byte 13 gets the same bit that SetXF sets and the XF word gets 15,
// but bit 0x80 of byte 12 stays clear until SetXF is called.
TRowRecord::TRowRecord(Word row) : TBaseRowColRecord(BiffIds::ROW, std::vector<Byte>(16, 0)) {
    SetRow(row);
    SetHeight(255);
    SetByteAt(13, 1);
    SetWordAt(14, 15);
}

// Bit 0x80 of byte 12 marks the row as having a format of its own. Both flags are added with OR,
// because byte 12 also holds the outline level and the hidden bit.
void TRowRecord::SetXF(Word xf) {
    SetByteAt(12, GetByteAt(12) | 0x80);
    SetByteAt(13, GetByteAt(13) | 0x01);
    SetWordAt(14, xf);
}

// Only the low three bits of the level are kept, so the range is 0 to 7 and a level of 9 would be
// stored as 1.
void TRowRecord::SetRowOutlineLevel(int level) {
    SetByteAt(12, Byte((GetByteAt(12) & ~0x07) | (level & 0x07)));
}

void TRowRecord::Hide(bool hidden) {
    SetByteAt(12, hidden ? Byte(GetByteAt(12) | 0x20) : Byte(GetByteAt(12) & ~0x20));
}

// Writes the row as if it held only the given columns, by narrowing its bounds for the time of the
// save. The upper bound is one past the last column: a row with bounds 2 and 10 saved for columns
// 3 to 5 is written with 3 and 6, then gets 2 and 10 back.
void TRowRecord::SaveRangeToStream(TStream* stream, Integer firstColumn, Integer lastColumn) {
    const Word minCol = GetMinCol(), maxCol = GetMaxCol();
    if (minCol < firstColumn) SetMinCol(Word(firstColumn));
    if (maxCol > lastColumn + 1) SetMaxCol(Word(lastColumn + 1));
    // Runs on every way out of the method, also when the write raises, so the record in memory
    // keeps its full bounds.
    auto restore = ScopeExit([&] {
        SetMinCol(minCol);
        SetMaxCol(maxCol);
    });
    SaveToStream(stream);
}

// ---- Windows ----------------------------------------------------------------------------
void TWindow1Record::SetActiveSheet(Word index) {
    // The first visible tab goes back to 0 and the number of selected tabs to 1, so that neither
    // still describes the earlier selection.
    SetWordAt(10, index);
    SetWordAt(12, 0);
    SetWordAt(14, 1);
}

// The two bits of 0x0600 are set and cleared together; the other options in the word, such as the
// grid line and header bits below, are kept.
void TWindow2Record::SetSelected(bool v) {
    Word o = GetWordAt(0);
    SetWordAt(0, v ? Word(o | 0x0600) : Word(o & ~0x0600));
}

void TWindow2Record::SetShowGridLines(bool v) {
    Word o = GetWordAt(0);
    SetWordAt(0, v ? Word(o | 0x0002) : Word(o & ~0x0002));
}

void TWindow2Record::SetShowGridHeaders(bool v) {
    Word o = GetWordAt(0);
    SetWordAt(0, v ? Word(o | 0x0004) : Word(o & ~0x0004));
}

// A body shorter than 14 bytes has no zoom word and counts as 100 percent.
Word TWindow2Record::GetSheetZoom() const { return DataSize() >= 14 ? GetWordAt(12) : 100; }

// A short body is not extended, so the call then has no effect. Otherwise the zoom is held to 10
// to 400: 5 is stored as 10.
void TWindow2Record::SetSheetZoom(Integer zoom) {
    if (DataSize() < 14) return;
    SetWordAt(12, Word(std::clamp<Integer>(zoom, 10, 400)));
}

// A copied window starts unselected, so that it does not join the selection of its source. The
// smart pointer frees the copy if clearing the bits raises; release then hands it to the caller.
TBaseRecord* TWindow2Record::DoCopyTo() const {
    std::unique_ptr<TBaseRecord> copy(TBaseRecord::DoCopyTo());
    if (copy->DataSize() >= 2) static_cast<TWindow2Record&>(*copy).SetSelected(false);
    return copy.release();
}

TSCLRecord::TSCLRecord(Integer zoom) : TBaseRecord(BiffIds::SCL, std::vector<Byte>(4, 0)) {
    SetZoom(zoom);
}

// The zoom is stored as a fraction, numerator at 0 and denominator at 2: 3/4 gives 75, and 1/8 is
// 12.5 and gives 12. A zero denominator counts as 100 percent instead of being divided by.
Integer TSCLRecord::GetZoom() const {
    Word den = GetWordAt(2);
    if (den == 0) return 100;
    // Halves go to the even neighbour.
    return Integer(std::nearbyint(double(GetWordAt(0)) * 100.0 / den));
}

// With 100 as the denominator, GetZoom returns the stored percentage without rounding.
void TSCLRecord::SetZoom(Integer zoom) {
    SetWordAt(0, Word(std::clamp<Integer>(zoom, 10, 400)));
    SetWordAt(2, 100);
}

// ---- Page setup -------------------------------------------------------------------------
TSetupRec TSetupRecord::GetValue() const {
    // A longer body is accepted here and its first bytes are used, while SetValue insists on the
    // exact size.
    RequireSize(sizeof(TSetupRec));
    TSetupRec r;
    std::memcpy(&r, data_.data(), sizeof r);
    return r;
}

void TSetupRecord::SetValue(const TSetupRec& v) {
    if (DataSize() != sizeof(TSetupRec)) RaiseWorkbook(ErrSetupRecord);
    std::memcpy(data_.data(), &v, sizeof v);
}

// While bit 4 of the print options is set, the stored scale does not count and 100 is returned.
Word TSetupRecord::GetScale() const { return (GetPrintOptions() & 4) ? 100 : GetWordAt(2); }

void TSetupRecord::SetScale(Word scale) {
    SetWordAt(2, scale);
    // Without clearing the bit, GetScale would go on returning 100 whatever was stored.
    SetPrintOptions(Word(GetPrintOptions() & ~4));
}

void TMarginRecord::SetValue(double inches) {
    if (DataSize() != 8) RaiseWorkbook(ErrMarginRecord);
    SetDoubleAt(0, inches);
}

WideString TPageHeaderFooterRecord::GetText() const {
    if (DataSize() == 0) return {};
    const TBaseRecord* r = this;
    std::size_t pos = 0;
    return TBiffString(2, r, pos).GetValue();
}

void TPageHeaderFooterRecord::SetText(const WideString& text) {
    SetData(TBiffString(2, false, text).Bytes());
}

void TWsBoolRecord::SetFitToPage(bool v) {
    Byte b = GetByteAt(1);
    SetByteAt(1, v ? Byte(b | 1) : Byte(b & ~1));
}

// The last word is optional: a 12-byte body reads as Extra 0, and SetDim leaves Extra out for such
// a body instead of growing it.
TDimensionsRec TDimensionsRecord::Dim() const {
    TDimensionsRec d;
    d.FirstRow = GetCardinalAt(0);
    d.LastRow = GetCardinalAt(4);
    d.FirstCol = GetWordAt(8);
    d.LastCol = GetWordAt(10);
    d.Extra = DataSize() >= 14 ? GetWordAt(12) : 0;
    return d;
}

void TDimensionsRecord::SetDim(const TDimensionsRec& d) {
    SetCardinalAt(0, d.FirstRow);
    SetCardinalAt(4, d.LastRow);
    SetWordAt(8, d.FirstCol);
    SetWordAt(10, d.LastCol);
    if (DataSize() >= 14) SetWordAt(12, d.Extra);
}

namespace {
// The four ids from 0x0026 to 0x0029 share one class, as each margin body is a single 8-byte
// double.
const TRecordHandler SheetSettingHandlers[] = {
    {BiffIds::HEADER, MakeRecord<TPageHeaderRecord>},
    {BiffIds::FOOTER, MakeRecord<TPageFooterRecord>},
    {0x0026, MakeRecord<TMarginRecord>},
    {0x0027, MakeRecord<TMarginRecord>},
    {0x0028, MakeRecord<TMarginRecord>},
    {0x0029, MakeRecord<TMarginRecord>},
    {0x002B, MakeRecord<TPrintGridLinesRecord>},
    {BiffIds::WINDOW1, MakeRecord<TWindow1Record>},
    {BiffIds::DEFCOLWIDTH, MakeRecord<TDefColWidthRecord>},
    {BiffIds::WSBOOL, MakeRecord<TWsBoolRecord>},
    {BiffIds::STANDARDWIDTH, MakeRecord<TStandardWidthRecord>},
    {BiffIds::SCL, MakeRecord<TSCLRecord>},
    {BiffIds::SETUP, MakeRecord<TSetupRecord>},
    {BiffIds::DIMENSIONS, MakeRecord<TDimensionsRecord>},
    {BiffIds::ROW, MakeRecord<TRowRecord>},
    {BiffIds::DEFAULTROWHEIGHT, MakeRecord<TDefRowHeightRecord>},
    {BiffIds::WINDOW2, MakeRecord<TWindow2Record>},
};
}  // namespace

TRecordHandlerSlice SheetSettingRecordHandlers() { return SliceOf(SheetSettingHandlers); }
