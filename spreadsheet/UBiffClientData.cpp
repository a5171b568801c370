/*
 * Holds what a shape carries as object data in two forms: an object record with an optional
 * picture record or chart substream, and a text record whose characters lie in a chain of CONTINUE
 * records. Loading takes over a record already read, pulls any further records that belong to it
 * from the stream, and moves leftover CONTINUE records into RemainingRecords. Saving writes the
 * parts in the order they were read, and TotalSize adds up those same parts.
 */
#include "spreadsheet/UBiffClientData.h"

#include "spreadsheet/UBiffSheet.h"

using namespace BiffMessages;

namespace {
const Byte PictureObj[] = {0x15, 0x00, 0x12, 0x00, 0x08, 0x00, 0x01, 0x00, 0x11, 0x60, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                           0,    0,    0,    0x07, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00,
                           0x00, 0x00, 0x00, 0x00};
const Byte CommentObj[] = {0x15, 0x00, 0x12, 0x00, 0x19, 0x00, 0x01, 0x00, 0x11, 0x40, 0,    0,    0,
                           0,    0,    0,    0,    0,    0,    0,    0,    0,    0x0D, 0x00, 0x16, 0x00,
                           0x00, 0x12, 0x23, 0x8C, 0x6C, 0x50, 0x8B, 0x4D, 0xA8, 0xC5, 0x7B, 0x64, 0xFF,
                           0xA8, 0xC5, 0xA3, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
static_assert(sizeof(PictureObj) == 38 && sizeof(CommentObj) == 52);

// For a record that has to be there: the end of the stream raises instead of giving back null.
std::unique_ptr<TBaseRecord> ReadNext(TStream* stream) {
    TRecordHeader h;
    if (!ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
    return LoadRecord(stream, h);
}
}  // namespace

DOzObj::DOzObj() = default;

DOzObj::DOzObj(Word& counter)
    : ObjData(CreateRecord(BiffIds::OBJ, std::vector<Byte>(std::begin(PictureObj), std::end(PictureObj)))) {
    ArrangeId(counter);
}

// The unnamed int only selects this overload, and with it the comment template.
DOzObj::DOzObj(Word& counter, int)
    : ObjData(CreateRecord(BiffIds::OBJ, std::vector<Byte>(std::begin(CommentObj), std::end(CommentObj)))) {
    ArrangeId(counter);
}

// Defined here because unique_ptr needs the complete TDreChart to delete it, and the header only
// declares that class.
DOzObj::~DOzObj() { DOzObj::Clear(); }

// A missing or short record gives 0; SetId ignores such a record in the same way.
Word DOzObj::GetId() const { return ObjData && ObjData->DataSize() >= 8 ? ObjData->GetWordAt(6) : 0; }

void DOzObj::SetId(Word id) {
    if (ObjData && ObjData->DataSize() >= 8) ObjData->SetWordAt(6, id);
}

// The counter is raised before use, so it holds the last id given: at 4 it becomes 5 and the
// object gets 5.
void DOzObj::ArrangeId(Word& counter) {
    ++counter;
    SetId(counter);
}

// Globals stays set, because LoadFromStream clears first and then hands Globals to the new chart.
void DOzObj::Clear() {
    ObjData.reset();
    Chart.reset();
    PictureData.reset();
    RemainingRecords.reset();
    HasPictFormula = false;
}

std::unique_ptr<TBaseClientData> DOzObj::CopyTo() const {
    if (HasPictFormula) RaiseWorkbook("Can't copy OLE objects embedded on a sheet");
    auto copy = std::make_unique<DOzObj>();
    copy->Globals = Globals;
    copy->ObjData = TBaseRecord::CopyTo(ObjData.get());
    copy->PictureData = TBaseRecord::CopyTo(PictureData.get());
    if (Chart) copy->Chart.reset(static_cast<TDreChart*>(TSheet::CopyTo(Chart.get()).release()));
    return copy;
}

// The stream must stand right after the object record, as the chart or picture is read from there
// before the sub-records are examined.
void DOzObj::LoadFromStream(TStream* stream, std::unique_ptr<TBaseRecord> record, TSST* sst) {
    Clear();
    // The type word at offset 4 counts only if the body starts with sub-record 0x0015; otherwise
    // type 0 reads nothing more.
    const bool common = record->DataSize() >= 6 && record->GetWordAt(0) == 0x0015;
    const Word type = common ? record->GetWordAt(4) : 0;
    if (type == 5) {
        std::unique_ptr<TBaseRecord> bof = ReadNext(stream);
        // This check must come before the static_cast to TBOFRecord below.
        if (bof->Id() != BiffIds::BOF) RaiseWorkbook(ErrExcelInvalid);
        auto chart = std::make_unique<TDreChart>(Globals);
        chart->LoadFromStream(stream, std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(bof.release())), sst);
        Chart = std::move(chart);
    } else if (type == 8) {
        TRecordHeader h;
        if (!ReadRecordHeader(stream, h)) RaiseWorkbook(ErrExcelInvalid);
        // The picture record is optional. Any other header is given back by stepping over its 4
        // bytes, so the next reader finds it.
        if (h.Id == 0x007F) PictureData = LoadRecord(stream, h);
        else stream->Seek(-4, soCurrent);
    }
    // The sub-records; what follows the end in CONTINUE records is drawing data.
    const TBaseRecord* at = record.get();
    // Each sub-record is an id word, a length word and that many bytes. In PictureObj the headers
    // stand at 0, 22, 28 and 34; the id 0 at 34 ends the walk at 38.
    std::size_t pos = 0;
    bool swallowed = false;
    try {
        for (;;) {
            Byte h[4];
            ReadMem(at, pos, 4, h);
            const Word sub = le::Load16(h), length = le::Load16(h + 2);
            if (sub == 0x0009) HasPictFormula = true;
            if (pos + length > at->DataSize()) break;
            ReadMem(at, pos, length, nullptr);
            if (sub == 0) break;
        }
    } catch (const EWorkbookException&) {
        // A walk that fails does not refuse the object: the record is kept, and RemainingRecords
        // stays empty.
        swallowed = true;
    }
    if (!swallowed) RemainingRecords = const_cast<TBaseRecord*>(at)->DetachContinue();
    ObjData = std::move(record);
}

void DOzObj::SaveToStream(TStream* stream) const {
    if (!ObjData) RaiseWorkbook(ErrExcelInvalid);
    ObjData->SaveToStream(stream);
    if (PictureData) PictureData->SaveToStream(stream);
    if (Chart) Chart->SaveToStream(stream);
}

// Has to cover the same parts as SaveToStream, or the sizes would not match the bytes written.
Int64 DOzObj::TotalSize() const {
    if (!ObjData) RaiseWorkbook(ErrExcelInvalid);
    return ObjData->TotalSize() + (PictureData ? PictureData->TotalSize() : 0) + (Chart ? Chart->TotalSize() : 0);
}

// Only a chart holds cell references here, so this and the next two methods do nothing for other
// objects.
void DOzObj::ArrangeCopyRowsAndCols(Integer rowOffset, Integer colOffset) {
    if (Chart) Chart->ArrangeCopyRowsAndCols(rowOffset, colOffset);
}

void DOzObj::ArrangeInsertRowsAndCols(Integer rowPos, Integer rowCount, Integer colPos, Integer colCount,
                                      const TSheetInfo& sheetInfo) {
    if (Chart) Chart->ArrangeInsertRowsAndCols(rowPos, rowCount, colPos, colCount, sheetInfo);
}

void DOzObj::ArrangeCopySheet(const TSheetInfo& sheetInfo) {
    if (Chart) Chart->ArrangeCopySheet(sheetInfo);
}

// ---- Comment text -------------------------------------------------------------------------
TTXO::TTXO(int) : TxoData(std::make_unique<TTXORecord>()) {}

void TTXO::Clear() {
    TxoData.reset();
    RemainingRecords.reset();
}

std::unique_ptr<TBaseClientData> TTXO::CopyTo() const {
    auto copy = std::make_unique<TTXO>();
    copy->TxoData = TBaseRecord::CopyTo(TxoData.get());
    return copy;
}

// The 18 bytes are checked first because Read takes words at offsets 10 and 12. Read is called for
// its side effect, filling RemainingRecords; the text it returns is dropped.
void TTXO::LoadFromStream(TStream*, std::unique_ptr<TBaseRecord> record, TSST*) {
    Clear();
    if (record->DataSize() < 18) RaiseWorkbook(ErrExcelInvalid);
    TxoData = std::move(record);
    Read(&RemainingRecords);
}

WideString TTXO::Read(std::unique_ptr<TBaseRecord>* remaining) const {
    if (!TxoData || !TxoData->Continue()) return {};
    const Word length = TxoData->GetWordAt(10);
    // An empty text has no character or run records, so the first CONTINUE is already the
    // remainder.
    if (length == 0) {
        if (remaining) *remaining = TxoData->DetachContinue();
        return {};
    }
    const TBaseRecord* at = TxoData->Continue();
    if (at->DataSize() < 1) RaiseWorkbook(ErrReadingRecord);
    // Byte 0 of a piece holds its flags, with bit 0 set for two-byte characters; the text starts
    // at byte 1.
    std::size_t pos = 1;
    Byte pieceFlags = at->Data()[0], resultFlags = pieceFlags & 1;
    AnsiString s8;
    WideString s16;
    std::size_t done = 0;
    ReadStr(at, pos, s8, s16, pieceFlags, resultFlags, done, length);
    WideString text = (resultFlags & 1) ? s16 : StringToWideStringNoCodePage(s8);
    text.resize(length);
    // The runs lie in the next CONTINUE record; they are read past and dropped.
    const std::size_t runs = TxoData->GetWordAt(12) >> 3;
    const TBaseRecord* runRecord = at->Continue();
    if (!runRecord) {
        if (runs > 0) RaiseWorkbook(ErrReadingRecord);
        return text;
    }
    const TBaseRecord* end = runRecord;
    std::size_t runPos = 0;
    ReadMem(end, runPos, runs * 8, nullptr);
    // Detaching changes the record chain although the method is const; GetValue passes null and so
    // leaves the chain whole.
    if (remaining) *remaining = const_cast<TBaseRecord*>(end)->DetachContinue();
    return text;
}

WideString TTXO::GetValue() const { return Read(nullptr); }

void TTXO::SetValue(const WideString& text) {
    const std::size_t n = text.size();
    if (n > 0xFFFF) RaiseWorkbook(ErrStringTooLarge, Integer(n), 0xFFFF);
    if (!TxoData) TxoData = std::make_unique<TTXORecord>();
    TxoData->SetWordAt(10, Word(n));
    TxoData->SetWordAt(12, Word(n >= 1 ? 16 : 0));
    // The old text must go first, or the new pieces would join its chain.
    TxoData->DetachContinue();
    if (n == 0) return;
    const bool wide = IsWide(text);
    const std::size_t width = wide ? 2 : 1;
    // One byte of each piece is its flag byte. Counting in whole characters keeps a two-byte
    // character from being split: 3 wide characters take 1 + 3 * 2 = 7 bytes.
    const std::size_t perPiece = (MaxRecordDataSize - 1) / width;
    TBaseRecord* last = TxoData.get();
    for (std::size_t done = 0; done < n;) {
        const std::size_t chars = std::min(perPiece, n - done);
        std::vector<Byte> body;
        body.reserve(1 + chars * width);
        body.push_back(wide ? 1 : 0);
        for (std::size_t i = done; i < done + chars; ++i) {
            body.push_back(Byte(text[i]));
            if (wide) body.push_back(Byte(text[i] >> 8));
        }
        auto c = std::make_unique<TContinueRecord>(BiffIds::CONTINUE, std::move(body));
        // The raw pointer is taken before ownership moves, so the next piece can hang on this one,
        // as Read expects.
        TBaseRecord* next = c.get();
        last->AddContinue(std::move(c));
        last = next;
        done += chars;
    }
    // Two runs of 8 bytes, matching the 16 stored at offset 12. The first starts with 0, the
    // second with the text length, so 5 characters put 5 at byte 8.
    std::vector<Byte> runs(16, 0);
    le::Store16(&runs[8], Word(n));
    last->AddContinue(std::make_unique<TContinueRecord>(BiffIds::CONTINUE, std::move(runs)));
}

void TTXO::SaveToStream(TStream* stream) const {
    if (TxoData) TxoData->SaveToStream(stream);
}

Int64 TTXO::TotalSize() const { return TxoData ? TxoData->TotalSize() : 0; }
