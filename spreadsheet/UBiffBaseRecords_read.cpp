// Reading records from the workbook stream: the id-to-class table, LoadRecord with its
// attachments, and the reads of bytes and string pieces across CONTINUE records.
#include <array>
#include <cstring>

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {

using TFactoryTable = std::array<TRecordFactory, 65536>;

const TFactoryTable& Factories() {
    static const std::unique_ptr<TFactoryTable> table = [] {
        auto t = std::make_unique<TFactoryTable>();
        t->fill(nullptr);
        const TRecordHandlerSlice slices[] = {
            FramingRecordHandlers(), SheetSettingRecordHandlers(), SectionRecordHandlers(),
            OtherRecordHandlers(),   PaletteRecordHandlers(),      SSTRecordHandlers(),
            CellRecordHandlers(),    RangeRecordHandlers(),        XFRecordHandlers(),
            ColInfoRecordHandlers(), PageBreakRecordHandlers(),
            CondFmtRecordHandlers(), ChartRecordHandlers(),
            FormulaRecordHandlers(), ReferenceRecordHandlers(), HyperLinkRecordHandlers(),
            NoteRecordHandlers(),
        };
        for (const TRecordHandlerSlice& s : slices)
            for (std::size_t i = 0; i < s.Count; ++i) (*t)[s.Items[i].Id] = s.Items[i].Create;
        return t;
    }();
    return *table;
}

std::unique_ptr<TBaseRecord> ReadOne(TStream* stream, const TRecordHeader& header, TRecordArena* arena) {
    TRecordBody body(header.Size);
    if (header.Size > 0 && stream->Read(body.data(), header.Size) != header.Size)
        RaiseWorkbook(ErrExcelInvalid);
    return CreateRecord(header.Id, std::move(body), arena);
}

bool OwnsString(Word id) {
    return id == BiffIds::FORMULA || id == BiffIds::SHRFMLA || id == BiffIds::ARRAY ||
           id == BiffIds::TABLE;
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecord(Word id, TRecordBody body, TRecordArena* arena) {
    TRecordFactory f = Factories()[id];
    if (!f) return std::unique_ptr<TBaseRecord>(TBaseRecord::NewIn<TBaseRecord>(arena, id, std::move(body)));
    return std::unique_ptr<TBaseRecord>(f(id, std::move(body), arena));
}

bool ReadRecordHeader(TStream* stream, TRecordHeader& header) {
    Byte h[4];
    if (stream->Read(h, 4) != 4) return false;
    header.Id = le::Load16(h);
    header.Size = le::Load16(h + 2);
    return true;
}

std::unique_ptr<TBaseRecord> LoadRecord(TStream* stream, const TRecordHeader& header, TRecordArena* arena) {
    std::unique_ptr<TBaseRecord> record = ReadOne(stream, header, arena);
    // The record the next header is examined against: the head, or the last CONTINUE record.
    // CONTINUE records are read in a loop, so a long run of them costs no stack.
    TBaseRecord* last = record.get();
    for (;;) {
        Byte h[4];
        Int64 got = stream->Read(h, 4);
        if (got < 4) {
            if (got > 0) stream->Seek(-got, soCurrent);
            return record;
        }
        TRecordHeader next{le::Load16(h), le::Load16(h + 2)};
        switch (next.Id) {
        case BiffIds::CONTINUE: {
            std::unique_ptr<TBaseRecord> c = ReadOne(stream, next, nullptr);
            auto* cont = static_cast<TContinueRecord*>(c.release());
            last->AddContinue(std::unique_ptr<TContinueRecord>(cont));
            last = cont;
            continue;
        }
        case BiffIds::TABLE:
        case BiffIds::ARRAY:
            if (last->Id() != BiffIds::FORMULA) RaiseWorkbook(ErrExcelInvalid);
            last->AddFollower(LoadRecord(stream, next));
            return record;
        case BiffIds::SCREENTIP:
            if (last->Id() != BiffIds::HLINK) RaiseWorkbook(ErrExcelInvalid);
            last->AddFollower(LoadRecord(stream, next));
            return record;
        case BiffIds::STRING:
            if (!OwnsString(last->Id())) RaiseWorkbook(ErrExcelInvalid);
            stream->Seek(-4, soCurrent);
            return record;
        default:
            stream->Seek(-4, soCurrent);
            return record;
        }
    }
}

void ReadMem(const TBaseRecord*& record, std::size_t& pos, std::size_t count, void* target) {
    Byte* out = static_cast<Byte*>(target);
    for (;;) {
        const std::size_t size = record->DataSize();
        if (pos > size) RaiseWorkbook(ErrReadingRecord);
        if (count == 0) return;
        if (pos == size) {
            const TBaseRecord* next = record->Continue();
            if (!next) RaiseWorkbook(ErrReadingRecord);
            record = next;
            pos = 0;
            continue;
        }
        std::size_t n = std::min(count, size - pos);
        if (out) {
            std::memcpy(out, record->Data().data() + pos, n);
            out += n;
        }
        pos += n;
        count -= n;
    }
}

void ReadStr(const TBaseRecord*& record, std::size_t& pos, AnsiString& s8, WideString& s16,
             Byte& pieceFlags, Byte& resultFlags, std::size_t& done, std::size_t count) {
    // Only the text of the result's width is needed until a piece widens it.
    if (resultFlags & 1) {
        if (s16.size() < count) s16.resize(count);
    } else if (s8.size() < count) {
        s8.resize(count);
    }
    while (done < count) {
        const std::size_t size = record->DataSize();
        if (pos > size) RaiseWorkbook(ErrReadingRecord);
        if (pos == size) {
            const TBaseRecord* next = record->Continue();
            if (!next) RaiseWorkbook(ErrReadingRecord);
            record = next;
            if (done > 0) {
                // A piece that starts a CONTINUE record repeats the option byte.
                if (record->DataSize() < 1) RaiseWorkbook(ErrReadingRecord);
                pieceFlags = record->Data()[0];
                pos = 1;
                if ((pieceFlags & 1) && !(resultFlags & 1)) {
                    if (s16.size() < count) s16.resize(count);
                    for (std::size_t i = 0; i < done; ++i) s16[i] = char16_t(Byte(s8[i]));
                    resultFlags |= 1;
                }
            } else {
                pos = 0;
            }
            continue;
        }
        const std::size_t width = (pieceFlags & 1) ? 2 : 1;
        const std::size_t avail = size - pos;
        std::size_t take = std::min((count - done) * width, avail) / width * width;
        if (take == 0) {
            // A lone byte where a 16-bit character should start: skip it, as other readers do.
            pos = size;
            continue;
        }
        if (width == 2 && !(resultFlags & 1)) {
            if (s16.size() < count) s16.resize(count);
            for (std::size_t i = 0; i < done; ++i) s16[i] = char16_t(Byte(s8[i]));
            resultFlags |= 1;
        }
        const Byte* p = record->Data().data() + pos;
        const std::size_t chars = take / width;
        if (width == 2) {
            for (std::size_t i = 0; i < chars; ++i) s16[done + i] = char16_t(le::Load16(p + 2 * i));
        } else if (!(resultFlags & 1)) {
            std::memcpy(&s8[done], p, chars);
        } else {
            for (std::size_t i = 0; i < chars; ++i) s16[done + i] = char16_t(p[i]);
        }
        pos += take;
        done += chars;
    }
}

UInt64 BytesLeft(const TBaseRecord* record, std::size_t pos) {
    UInt64 n = record->DataSize() > pos ? record->DataSize() - pos : 0;
    for (const TBaseRecord* c = record->Continue(); c; c = c->Continue()) n += c->DataSize();
    return n;
}
