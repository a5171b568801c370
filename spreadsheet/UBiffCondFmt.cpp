/*
 * Reads, moves, copies and writes a worksheet's conditional formats. An entry joins a list of cell
 * ranges, their bounding range and the condition records that apply to all of them. Row and column
 * changes move the ranges first, then refit the bounds, then adjust the formulas inside the
 * conditions. When the ranges need several records on saving, the header and the whole set of
 * conditions are repeated for each one.
 */
#include "spreadsheet/UBiffCondFmt.h"

#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffTokenArray.h"

using namespace BiffMessages;

namespace {
constexpr const char* ErrInvalidCF = "Invalid conditional format record";
}

// The first check makes the two size words readable, the second uses them to prove that both
// formulas fit.
TCFRecord::TCFRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(6);
    RequireSize(6 + std::size_t(Formula1Size()) + Formula2Size());
}

// The two formulas stand at the end of the body, after the format blocks.
void TCFRecord::ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                         const TSheetInfo& sheetInfo) {
    // Offsets are counted back from the end: a body of 30 bytes with formulas of 7 and 5 starts
    // the second at 25 and the first at 18.
    const std::size_t second = data_.size() - Formula2Size(), first = second - Formula1Size();
    // The work is done on a copy, so a token that raises in either formula leaves data_ untouched.
    std::vector<Byte> moved = data_.ToVector();
    try {
        if (Formula1Size() > 0)
            ::ArrangeInsertRowsAndCols(moved, first, second, row, rowCount, 0, col, colCount, 0, sheetInfo, true);
        if (Formula2Size() > 0)
            ::ArrangeInsertRowsAndCols(moved, second, data_.size(), row, rowCount, 0, col, colCount, 0, sheetInfo, true);
    } catch (const ETokenException& e) {
        RaiseWorkbook(BiffFormulaMessages::ErrBadCF, e.Token);
    }
    data_ = std::move(moved);
}

void TCFRecord::RenumberNames(const TSheetInfo& sheetInfo) {
    const std::size_t second = data_.size() - Formula2Size(), first = second - Formula1Size();
    std::vector<Byte> renamed = data_.ToVector();
    // Each formula has its own try, so a failure in one does not keep the other from being
    // renumbered.
    for (const auto& [from, to] : {std::pair{first, second}, std::pair{second, data_.size()}}) {
        if (from == to) continue;
        try {
            ::RenumberNames(renamed, from, to, sheetInfo, nullptr);
        } catch (const ETokenException&) {
        }
    }
    data_ = std::move(renamed);
}

TCondFmt::TCondFmt() : TRangeEntry(FixedPart) {}

// The condition records must follow in the stream at once, as many as the word at offset 0 says; a
// record with another id raises. Old content is cleared before reading, so a failed load does not
// bring it back.
void TCondFmt::LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> firstRecord) {
    list_->Clear();
    conditions_.Clear();
    firstRecord->GetWordAt(10);  // the fixed part must be there
    options_ = firstRecord->GetWordAt(2);
    bounds_ = TRangeRec{firstRecord->GetWordAt(4), firstRecord->GetWordAt(6), firstRecord->GetWordAt(8),
                        firstRecord->GetWordAt(10)};
    list_->Load(firstRecord.get(), FixedPart);
    const int count = firstRecord->GetWordAt(0);
    for (int i = 0; i < count; ++i) {
        TRecordHeader h;
        if (!ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
        std::unique_ptr<TBaseRecord> r = LoadRecord(stream, h);
        if (r->Id() != BiffIds::CF) RaiseWorkbook(ErrInvalidCF);
        conditions_.Add(r.release());
    }
}

// Writes 4 header bytes and the 12 fixed ones. bodySize goes out as the length of the body, so the
// caller must write the ranges directly after.
void TCondFmt::SaveHeader(TStream* stream, Word bodySize) const {
    Byte b[16];
    le::Store16(b, BiffIds::CONDFMT);
    le::Store16(b + 2, bodySize);
    le::Store16(b + 4, Word(conditions_.Count()));
    le::Store16(b + 6, options_);
    le::Store16(b + 8, bounds_.R1);
    le::Store16(b + 10, bounds_.R2);
    le::Store16(b + 12, bounds_.C1);
    le::Store16(b + 14, bounds_.C2);
    WriteChecked(stream, b, 16);
}

// An entry without ranges writes nothing, its conditions included. Otherwise each repeat r carries
// its own share of the ranges and all conditions.
void TCondFmt::SaveToStream(TStream* stream) {
    const int n = list_->Count();
    if (n == 0) return;
    for (int r = 0; r < list_->RepeatCountR(n); ++r) {
        SaveHeader(stream, Word(list_->RecordSizeR(r, n)));
        list_->SaveToStreamR(stream, r);
        conditions_.SaveToStream(stream);
    }
}

// The header still holds the bounds of the whole entry, not those of the requested range.
void TCondFmt::SaveRangeToStream(TStream* stream, const TBiffCellRange& range) {
    const int n = list_->CountRangeRecords(range);
    if (n == 0) return;
    for (int r = 0; r < list_->RepeatCountR(n); ++r) {
        SaveHeader(stream, Word(list_->RecordSizeR(r, n)));
        list_->SaveRangeToStreamR(stream, r, range, n);
        conditions_.SaveToStream(stream);
    }
}

// Mirrors SaveToStream: if the ranges take 2 records, the conditions are counted twice.
Int64 TCondFmt::TotalSize() const {
    const int n = list_->Count();
    if (n == 0) return 0;
    return list_->TotalSizeR(n) + list_->RepeatCountR(n) * conditions_.GetTotalSize();
}

Int64 TCondFmt::TotalRangeSize(const TBiffCellRange& range) const {
    const int n = list_->CountRangeRecords(range);
    if (n == 0) return 0;
    return list_->TotalSizeR(n) + list_->RepeatCountR(n) * conditions_.GetTotalSize();
}

// A formula that raises does so after the ranges have moved, so a caller that needs all or nothing
// has to call CheckArrange first.
void TCondFmt::ArrangeInsertRowsAndCols(Integer row, Integer rowCount, Integer col, Integer colCount,
                                        const TSheetInfo& sheetInfo) {
    TRangeEntry::ArrangeInsertRowsAndCols(row, rowCount, col, colCount, sheetInfo);
    // Without ranges there is nothing to bound, and saving skips the entry, so the formulas are
    // left alone.
    if (list_->Count() == 0) return;
    TRangeRec b = list_->Items(0);
    for (int i = 1; i < list_->Count(); ++i) {
        const TRangeRec& r = list_->Items(i);
        // Rows 1 to 3 in column 2 and rows 6 to 8 in columns 0 to 1 give rows 1 to 8, columns 0 to
        // 2.
        b = TRangeRec{std::min(b.R1, r.R1), std::max(b.R2, r.R2), std::min(b.C1, r.C1), std::max(b.C2, r.C2)};
    }
    bounds_ = b;
    for (int i = 0; i < conditions_.Count(); ++i)
        if (auto* cf = dynamic_cast<TCFRecord*>(conditions_.Items(i)))
            cf->ArrangeInsertRowsAndCols(row, rowCount, col, colCount, sheetInfo);
}

void TCondFmt::RenumberNames(const TSheetInfo& sheetInfo) {
    for (int i = 0; i < conditions_.Count(); ++i)
        if (auto* cf = dynamic_cast<TCFRecord*>(conditions_.Items(i))) cf->RenumberNames(sheetInfo);
}

// Runs the real change on a throwaway copy of each condition, so the same exceptions appear while
// the entry stays as it is.
void TCondFmt::CheckArrange(Integer row, Integer rowCount, Integer col, Integer colCount,
                            const TSheetInfo& sheetInfo) const {
    for (int i = 0; i < conditions_.Count(); ++i)
        if (auto* cf = dynamic_cast<const TCFRecord*>(conditions_.Items(i))) {
            TCFRecord copy(BiffIds::CF, cf->Data());
            copy.ArrangeInsertRowsAndCols(row, rowCount, col, colCount, sheetInfo);
        }
}

TRangeEntry* TCondFmt::DoCopyTo() const {
    auto* copy = new TCondFmt;
    copy->options_ = options_;
    copy->bounds_ = bounds_;
    copy->list_->CopyFrom(*list_);
    copy->conditions_.CopyFrom(&conditions_);
    return copy;
}

namespace {
// Ties the CF id to TCFRecord; the dynamic_casts above pass over a condition of any other class.
const TRecordHandler CondFmtHandlers[] = {{BiffIds::CF, MakeRecord<TCFRecord>}};
}  // namespace

TRecordHandlerSlice CondFmtRecordHandlers() { return SliceOf(CondFmtHandlers); }
