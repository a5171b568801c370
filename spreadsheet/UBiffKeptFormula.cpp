/*
 * Keeps a formula cell as its raw record and decodes only the cached result from it. The shared
 * formula and the text result are handed over as separate records, which the cell then owns,
 * copies, counts in its size and writes after itself. SaveToStream and TotalSize must cover the
 * same records.
 */
#include "spreadsheet/UBiffKeptFormula.h"

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffStrings.h"

using namespace BiffMessages;

namespace {
// A STRING record is dropped when it stands alone in a list; here it is written with its
// formula, so it goes out as a plain record of its bytes.
void SaveWhole(const TBaseRecord& r, TStream* stream) {
    Byte h[4];
    le::Store16(h, r.Id());
    le::Store16(h + 2, r.DataSize());
    WriteChecked(stream, h, 4);
    WriteChecked(stream, r.Data().data(), r.DataSize());
    if (r.Continue()) r.Continue()->SaveToStream(stream);
}
Int64 WholeSize(const TBaseRecord* r) {
    if (!r) return 0;
    // The 4 is the header that SaveWhole writes, an id and a size of two bytes each.
    return 4 + Int64(r->DataSize()) + (r->Continue() ? r->Continue()->TotalSize() : 0);
}
}  // namespace

TKeptFormulaRecord::TKeptFormulaRecord(Word id, std::vector<Byte> body) : TCellRecord(id, std::move(body)) {
    // GetValue reads at fixed offsets up to 13 without checks of its own, and relies on this one.
    RequireSize(22);
}

TKeptFormulaRecord::~TKeptFormulaRecord() = default;

TBiffVariant TKeptFormulaRecord::GetValue() const {
    // The result fills bytes 6 to 13. When its last word is 0xFFFF it is no number: byte 6 then
    // gives the kind, and byte 8 the boolean or error code.
    if (GetWordAt(12) != 0xFFFF) return GetDoubleAt(6);
    switch (GetByteAt(6)) {
    case 0:
        if (string_) {
            const TBaseRecord* r = string_.get();
            std::size_t pos = 0;
            return TBiffString(2, r, pos).GetValue();
        }
        return WideString();
    case 1: return GetByteAt(8) == 1;
    case 2: {
        const WideString e = TBoolErrRecord::ErrcodeToString(GetByteAt(8));
        if (e.empty()) return {};
        return e;
    }
    case 3: return WideString();
    default: return {};
    }
}

void TKeptFormulaRecord::TakeShared(std::unique_ptr<TBaseRecord> record) {
    // A formula takes at most one record of each kind; a second is refused and the first is kept.
    if (shared_) RaiseWorkbook(ErrExcelInvalid);
    shared_ = std::move(record);
}

void TKeptFormulaRecord::TakeString(std::unique_ptr<TBaseRecord> record) {
    if (string_) RaiseWorkbook(ErrExcelInvalid);
    string_ = std::move(record);
}

void TKeptFormulaRecord::SaveToStream(TStream* stream) {
    TBaseRecord::SaveToStream(stream);
    if (shared_) SaveWhole(*shared_, stream);
    if (string_) SaveWhole(*string_, stream);
}

Int64 TKeptFormulaRecord::TotalSize() const {
    return TBaseRecord::TotalSize() + WholeSize(shared_.get()) + WholeSize(string_.get());
}

TBaseRecord* TKeptFormulaRecord::DoCopyTo() const {
    auto* copy = static_cast<TKeptFormulaRecord*>(TBaseRecord::DoCopyTo());
    // The copy gets records of its own, as each cell owns the ones it holds.
    if (shared_) copy->shared_ = CopyTo(shared_.get());
    if (string_) copy->string_ = CopyTo(string_.get());
    return copy;
}

namespace {
const TRecordHandler KeptFormulaHandlers[] = {{BiffIds::FORMULA, MakeRecord<TKeptFormulaRecord>}};
}  // namespace

TRecordHandlerSlice KeptFormulaRecordHandlers() { return SliceOf(KeptFormulaHandlers); }
