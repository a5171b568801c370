/*
 * Holds the workbook's links to sheets and names outside a formula's own sheet. Loading adds
 * books, their external names and the sheet entries in stream order, because each name goes to the
 * book added last. Formulas refer to an entry by its position, so edits change entries in place or
 * append them and never remove one. An entry belongs to this workbook when its book number equals
 * local_, which is -1 while no local book is known. Saving writes the books with their names
 * first, then the entries, and TotalSize must count the same bytes.
 */
#include "spreadsheet/UBiffReferences.h"

#include "platform/rtl/Bytes.h"

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {
constexpr Word SupBookId = 0x01AE, ExternSheetId = 0x0017;
constexpr Integer MaxSheets = 250;
// The first record also carries the 2-byte count, so it reaches 8222 bytes, still within the 8224
// that BIFF8 allows a record body.
constexpr std::size_t EntriesPerRecord = 1370;  // 8220 bytes

const TRecordHandler ReferenceHandlers[] = {
    {SupBookId, MakeRecord<TSupBookRecord>},
    {ExternSheetId, MakeRecord<TExternSheetRecord>},
    {BiffIds::EXTERNNAME, MakeRecord<TExternNameRecord>},
    {0x0223, MakeRecord<TExternNameRecord>},  // the older id some writers use
};

// 1-based index into count items.
void CheckIndex(Integer index, Integer count, const char* what) {
    if (index < 1 || index > count) RaiseWorkbook(ErrXlsIndexOutBounds, index, what, 0, count);
}
}  // namespace

TRecordHandlerSlice ReferenceRecordHandlers() { return SliceOf(ReferenceHandlers); }

// ---- SUPBOOK ----------------------------------------------------------------------------

TSupBookRecord::TSupBookRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) { RequireSize(4); }

// The bytes 0x01 0x04 stand where another book's file name would be and mark the workbook itself;
// the first two take the sheet count.
TSupBookRecord::TSupBookRecord(Word sheetCount) : TBaseRecord(SupBookId, {0, 0, 0x01, 0x04}) {
    SetWordAt(0, sheetCount);
}

// Decodes the stored path, which is encoded only if it starts with character 1. For example 1, 1,
// '@', "srv", 3, "a.xls" gives \\srv\a.xls, and 1, 4, "a.xls" gives ..\a.xls. Any other name comes
// back as stored, and a four-byte body has none.
WideString TSupBookRecord::BookName() const {
    if (DataSize() == 4) return WideString();
    WideString raw;
    GetSimpleString(true, data_.ToVector(), 2, false, 0, raw);
    if (raw.empty() || raw[0] == 0 || raw[0] == 2) return WideString();
    if (raw[0] != 1) return raw;
    WideString out;
    for (std::size_t i = 1; i < raw.size(); ++i) {
        const char16_t c = raw[i];
        if (c == 1 && i + 1 < raw.size()) {
            if (raw[i + 1] == u'@') {
                out += u"\\\\";
            } else {
                out += raw[i + 1];
                out += u':';
            }
            // The character after the 1 has been used as well, so it is skipped.
            ++i;
        } else if (c == 2 || c == 3) {
            out += u'\\';
        } else if (c == 4) {
            out += u"..\\";
        } else {
            out += c;
        }
    }
    return out;
}

WideString TSupBookRecord::SheetName(Integer sheet, const TSheetNameOf& localName) const {
    if (sheet < 0 || sheet >= SheetCount() || IsAddIn()) return WideString();
    if (IsLocal()) return localName ? localName(sheet) : WideString();
    std::size_t pos = 2;
    WideString text;
    const std::vector<Byte> body = data_.ToVector();
    // The strings have varying lengths, so reaching one means walking all before it. Sheet 0 takes
    // two reads, and text keeps the last one.
    for (Integer i = 0; i <= sheet + 1; ++i)  // the file name, then the sheet names
        pos += std::size_t(GetSimpleString(true, body, pos, false, 0, text));
    return text;
}

WideString TSupBookRecord::ExternName(Word index) const {
    CheckIndex(index, names_.Count(), "Name");
    WideString text;
    GetSimpleString(false, names_.Items(index - 1)->Data().ToVector(), 6, false, 0, text);
    return text;
}

void TSupBookRecord::InsertSheets(Integer count) {
    if (!IsLocal()) RaiseWorkbook(ErrExcelInvalid);
    IncWordAt(0, count, MaxSheets);
}

// The names must directly follow their book, since AddExternName attaches a name to the latest
// book when the stream is read back.
void TSupBookRecord::SaveToStream(TStream* stream) {
    TBaseRecord::SaveToStream(stream);
    names_.SaveToStream(stream);
}

Int64 TSupBookRecord::TotalSize() const {
    Int64 n = TBaseRecord::TotalSize();
    for (int i = 0; i < names_.Count(); ++i) n += names_.Items(i)->TotalSize();
    return n;
}

TBaseRecord* TSupBookRecord::DoCopyTo() const {
    auto* copy = static_cast<TSupBookRecord*>(TBaseRecord::DoCopyTo());
    copy->names_.CopyFrom(&names_);
    return copy;
}

// ---- References ---------------------------------------------------------------------------

void TReferences::AddSupBook(std::unique_ptr<TSupBookRecord> record) {
    // Taken before the Add, so the count is the position the new book is about to get.
    if (record->IsLocal()) local_ = supBooks_.Count();
    supBooks_.Add(record.release());
}

void TReferences::AddExternName(std::unique_ptr<TBaseRecord> record) {
    if (supBooks_.Count() == 0) RaiseWorkbook(ErrExcelInvalid);
    static_cast<TSupBookRecord*>(supBooks_.Items(supBooks_.Count() - 1))->AddExternName(std::move(record));
}

// Entries are appended to those already held. A count of 3 needs 18 more bytes, or the stream is
// refused.
void TReferences::AddExternRef(const TBaseRecord& externSheet) {
    const TBaseRecord* r = &externSheet;
    std::size_t pos = 0;
    Byte b[6];
    ReadMem(r, pos, 2, b);
    const Word count = le::Load16(b);
    // The count is checked against what the record holds before anything is kept.
    if (UInt64(count) * 6 > BytesLeft(r, pos)) RaiseWorkbook(ErrExcelInvalid);
    for (Word i = 0; i < count; ++i) {
        ReadMem(r, pos, 6, b);
        refs_.push_back({le::Load16(b), le::Load16(b + 2), le::Load16(b + 4)});
    }
}

const TExternRef& TReferences::ExternRef(Word index) const {
    if (index >= refs_.size()) RaiseWorkbook(ErrXlsIndexOutBounds, index, "Sheet Reference", 0, Int64(refs_.size()));
    return refs_[index];
}

Integer TReferences::GetSheet(Word index) const {
    const TExternRef& e = ExternRef(index);
    if (Integer(e.SupBook) != local_ || e.FirstSheet != e.LastSheet) return -1;
    return e.FirstSheet;
}

// False means another book. True with -1 at an end means that this end's sheet was deleted, which
// callers must tell apart from a real sheet number.
bool TReferences::LocalSheets(Word index, Integer& first, Integer& last) const {
    const TExternRef& e = ExternRef(index);
    if (Integer(e.SupBook) != local_) return false;
    first = e.FirstSheet == 0xFFFF ? -1 : e.FirstSheet;
    last = e.LastSheet == 0xFFFF ? -1 : e.LastSheet;
    return true;
}

// Builds the prefix shown before a reference, always quoted unless empty. Book C:\dir\a.xls with
// sheet S1 gives 'C:\dir\[a.xls]S1'!, the bracket opening after the last backslash or colon.
// Without a sheet name no brackets are added.
WideString TReferences::GetSheetName(Word index, const TSheetNameOf& localName) const {
    const TExternRef& e = ExternRef(index);
    if (e.SupBook >= supBooks_.Count()) RaiseWorkbook(ErrExcelInvalid);
    const auto* book = static_cast<const TSupBookRecord*>(supBooks_.Items(e.SupBook));
    // A deleted sheet: without a prefix the reference would read as one to the formula's own.
    if (book->IsLocal() && (e.FirstSheet == 0xFFFF || e.LastSheet == 0xFFFF)) return WideString(u"#REF!");
    WideString sheets = book->SheetName(e.FirstSheet, localName);
    if (e.LastSheet != e.FirstSheet) sheets += u":" + book->SheetName(e.LastSheet, localName);
    WideString text;
    if (!book->IsLocal()) {
        text = book->BookName();
        if (!sheets.empty()) {
            const std::size_t cut = text.find_last_of(u"\\:");
            text.insert(cut == WideString::npos ? 0 : cut + 1, u"[");
            text += u"]";
        }
    }
    text += sheets;
    if (text.empty()) return text;
    WideString quoted = u"'";
    for (char16_t c : text) {
        quoted += c;
        // A quote inside the name is doubled so that it does not end the quoted text.
        if (c == u'\'') quoted += c;
    }
    return quoted + u"'!";
}

WideString TReferences::GetName(Word index, Word nameIndex, const std::function<WideString(Word)>& definedName) const {
    const TExternRef& e = ExternRef(index);
    if (e.SupBook >= supBooks_.Count()) RaiseWorkbook(ErrExcelInvalid);
    const auto* book = static_cast<const TSupBookRecord*>(supBooks_.Items(e.SupBook));
    if (book->IsLocal()) return definedName(nameIndex);
    return book->ExternName(nameIndex);
}

// Both ends must match exactly: an entry for sheets 1 to 3 is not found when looking for sheet 2
// alone.
Integer TReferences::Find(Integer firstSheet, Integer lastSheet) const {
    for (std::size_t i = 0; i < refs_.size(); ++i)
        if (Integer(refs_[i].SupBook) == local_ && refs_[i].FirstSheet == firstSheet && refs_[i].LastSheet == lastSheet)
            return Integer(i);
    return -1;
}

// Reuses an equal entry before appending one. sheetCount matters only when the local book has to
// be created here.
Integer TReferences::AddSheet(Integer sheetCount, Integer firstSheet, Integer lastSheet) {
    if (local_ < 0) AddSupBook(std::make_unique<TSupBookRecord>(Word(sheetCount)));
    Integer i = Find(firstSheet, lastSheet);
    if (i >= 0) return i;
    refs_.push_back({Word(local_), Word(firstSheet), Word(lastSheet)});
    return Integer(refs_.size() - 1);
}

Word TReferences::SetSheet(Integer sheet) {
    Integer i = Find(sheet, sheet);
    if (i >= 0) return Word(i);
    refs_.push_back({Word(local_ < 0 ? 0xFFFF : local_), Word(sheet), Word(sheet)});
    return Word(refs_.size() - 1);
}

// A negative count deletes. With firstSheet 2 and count -2, sheets 2 and 3 become 0xFFFF, sheet 5
// becomes 3 and sheet 1 stays. Deleted sheets are marked before the shift, so they are not moved
// onto a surviving sheet's number.
void TReferences::InsertSheets(Integer firstSheet, Integer count) {
    for (TExternRef& e : refs_) {
        if (Integer(e.SupBook) != local_) continue;
        for (Word* s : {&e.FirstSheet, &e.LastSheet}) {
            // 0xFFFE names the workbook itself (its names), no sheet.
            if (*s == 0xFFFE) continue;
            if (count < 0 && *s != 0xFFFF && *s >= firstSheet && *s < firstSheet - count) *s = 0xFFFF;
            if (*s != 0xFFFF && *s >= firstSheet) IncMax(*s, count, MaxSheets);
        }
    }
    if (local_ >= 0) static_cast<TSupBookRecord*>(supBooks_.Items(local_))->InsertSheets(count);
}

void TReferences::Clear() {
    supBooks_.Clear();
    refs_.clear();
    // No entry can match -1, as book numbers are unsigned 16-bit values.
    local_ = -1;
}

void TReferences::SaveToStream(TStream* stream) {
    if (supBooks_.Count() == 0 && refs_.empty()) return;
    for (int i = 0; i < supBooks_.Count(); ++i) supBooks_.Items(i)->SaveToStream(stream);
    std::size_t done = 0;
    // Runs at least once, so books without entries still get a record with a count of 0. With 2000
    // entries the first record takes 1370 and a CONTINUE the other 630.
    do {
        const std::size_t n = std::min(EntriesPerRecord, refs_.size() - done);
        std::vector<Byte> body;
        if (done == 0) body = {Byte(refs_.size()), Byte(refs_.size() >> 8)};
        for (std::size_t i = done; i < done + n; ++i)
            for (Word w : {refs_[i].SupBook, refs_[i].FirstSheet, refs_[i].LastSheet}) {
                body.push_back(Byte(w));
                body.push_back(Byte(w >> 8));
            }
        TBaseRecord(done == 0 ? ExternSheetId : BiffIds::CONTINUE, std::move(body)).SaveToStream(stream);
        done += n;
    } while (done < refs_.size());
}

Int64 TReferences::TotalSize() const {
    if (supBooks_.Count() == 0 && refs_.empty()) return 0;
    Int64 n = 0;
    for (int i = 0; i < supBooks_.Count(); ++i) n += supBooks_.Items(i)->TotalSize();
    const Int64 entries = Int64(refs_.size());
    // The 6 is the record header plus the count, and each CONTINUE adds a 4-byte header. 1370
    // entries need none; 1371 need one, giving 8226 + 6 + 4 = 8236 bytes. Change this together
    // with SaveToStream.
    return n + (entries == 0 ? 6 : 6 * entries + 6 + 4 * ((6 * entries - 1) / 8220));
}
