// Reading records from the workbook stream: the id-to-class table, LoadRecord with its
// attachments, and the reads of bytes and string pieces across CONTINUE records.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "spreadsheet/UBiffBaseRecords_p.h"

using namespace BiffMessages;

namespace {

// The classes by id. Every record id of the format lies below TableSize, so the table is
// that long and not 65,536 entries (half a megabyte filled before the first record is read,
// a good part of opening a small workbook); a handler of a higher id would go in the rest.
constexpr std::size_t TableSize = 0x2000;
struct TFactories {
    std::array<TRecordFactory, TableSize> Table{};
    std::vector<TRecordHandler> Rest;
    TRecordFactory Find(Word id) const {
        if (id < TableSize) return Table[id];
        for (const TRecordHandler& h : Rest)
            if (h.Id == id) return h.Create;
        return nullptr;
    }
};

const TFactories& Factories() {
    static const std::unique_ptr<TFactories> table = [] {
        auto t = std::make_unique<TFactories>();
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
            for (std::size_t i = 0; i < s.Count; ++i) {
                const TRecordHandler& h = s.Items[i];
                if (h.Id < TableSize) t->Table[h.Id] = h.Create;
                else t->Rest.push_back(h);
            }
        return t;
    }();
    return *table;
}

bool OwnsString(Word id) {
    return id == BiffIds::FORMULA || id == BiffIds::SHRFMLA || id == BiffIds::ARRAY ||
           id == BiffIds::TABLE;
}

}  // namespace

std::unique_ptr<TBaseRecord> CreateRecord(Word id, TRecordBody body, TRecordArena* arena) {
    TRecordFactory f = Factories().Find(id);
    if (!f) return std::unique_ptr<TBaseRecord>(TBaseRecord::NewIn<TBaseRecord>(arena, id, std::move(body)));
    return std::unique_ptr<TBaseRecord>(f(id, std::move(body), arena));
}

namespace {
// Where LoadRecord reads: a look at the next header is put back unless the header is taken.
class TStreamSource {
public:
    explicit TStreamSource(TStream* stream) : stream_(stream) {}
    bool PeekHeader(TRecordHeader& header) {
        Byte h[4];
        const Int64 got = stream_->Read(h, 4);
        if (got < 4) {
            if (got > 0) stream_->Seek(-got, soCurrent);
            return false;
        }
        header = {le::Load16(h), le::Load16(h + 2)};
        return true;
    }
    void TakeHeader() {}
    void PutBackHeader() { stream_->Seek(-4, soCurrent); }
    TRecordBody ReadBody(Word size) {
        TRecordBody body(size);
        if (size > 0 && stream_->Read(body.data(), size) != size) RaiseWorkbook(ErrExcelInvalid);
        return body;
    }

private:
    TStream* stream_;
};

// Bodies copied, or (View) seen where the reader holds them.
template <bool View>
class TMemorySource {
public:
    explicit TMemorySource(TRecordReader& reader) : reader_(reader) {}
    bool PeekHeader(TRecordHeader& header) { return reader_.PeekHeader(header); }
    void TakeHeader() { reader_.ReadHeader(header_); }
    void PutBackHeader() {}
    TRecordBody ReadBody(Word size) {
        const Byte* p = reader_.ReadBody(size);
        if (!p) RaiseWorkbook(ErrExcelInvalid);
        return View ? TRecordBody::View(p, size) : TRecordBody(p, size);
    }

private:
    TRecordReader& reader_;
    TRecordHeader header_;
};

template <class Source>
std::unique_ptr<TBaseRecord> LoadFrom(Source& in, const TRecordHeader& header, TRecordArena* arena) {
    std::unique_ptr<TBaseRecord> record = CreateRecord(header.Id, in.ReadBody(header.Size), arena);
    // The record the next header is examined against: the head, or the last CONTINUE record.
    // CONTINUE records are read in a loop, so a long run of them costs no stack.
    TBaseRecord* last = record.get();
    for (;;) {
        TRecordHeader next;
        if (!in.PeekHeader(next)) return record;
        switch (next.Id) {
        case BiffIds::CONTINUE: {
            in.TakeHeader();
            std::unique_ptr<TBaseRecord> c = CreateRecord(next.Id, in.ReadBody(next.Size), nullptr);
            auto* cont = static_cast<TContinueRecord*>(c.release());
            last->AddContinue(std::unique_ptr<TContinueRecord>(cont));
            last = cont;
            continue;
        }
        // A refused header is read, as the stream reads it.
        case BiffIds::TABLE:
        case BiffIds::ARRAY:
            in.TakeHeader();
            if (last->Id() != BiffIds::FORMULA) RaiseWorkbook(ErrExcelInvalid);
            last->AddFollower(LoadFrom(in, next, nullptr));
            return record;
        case BiffIds::SCREENTIP:
            in.TakeHeader();
            if (last->Id() != BiffIds::HLINK) RaiseWorkbook(ErrExcelInvalid);
            last->AddFollower(LoadFrom(in, next, nullptr));
            return record;
        case BiffIds::STRING:
            if (!OwnsString(last->Id())) {
                in.TakeHeader();
                RaiseWorkbook(ErrExcelInvalid);
            }
            in.PutBackHeader();
            return record;
        default:
            in.PutBackHeader();
            return record;
        }
    }
}
}  // namespace

bool ReadRecordHeader(TStream* stream, TRecordHeader& header) {
    Byte h[4];
    if (stream->Read(h, 4) != 4) return false;
    header.Id = le::Load16(h);
    header.Size = le::Load16(h + 2);
    return true;
}

std::unique_ptr<TBaseRecord> LoadRecord(TStream* stream, const TRecordHeader& header, TRecordArena* arena) {
    TStreamSource in(stream);
    return LoadFrom(in, header, arena);
}

std::unique_ptr<TBaseRecord> LoadRecord(TRecordReader& reader, const TRecordHeader& header, TRecordArena* arena) {
    TMemorySource<false> in(reader);
    return LoadFrom(in, header, arena);
}

std::unique_ptr<TBaseRecord> LoadRecordView(TRecordReader& reader, const TRecordHeader& header) {
    TMemorySource<true> in(reader);
    return LoadFrom(in, header, nullptr);
}

// ---- TRecordReader ----------------------------------------------------------------------
TRecordReader::TRecordReader(TStream* source) {
    const Int64 size = std::max<Int64>(0, source->Size() - source->Position());
    owned_.reset(new Byte[std::size_t(size)]);
    size_ = total_ = std::size_t(std::max<Int64>(0, source->Read(owned_.get(), size)));
    bytes_ = owned_.get();
}

TRecordReader::TRecordReader(std::vector<std::span<const Byte>> pieces) {
    for (const std::span<const Byte>& piece : pieces)
        if (!piece.empty()) {
            starts_.push_back(total_);
            pieces_.push_back(piece);
            total_ += piece.size();
        }
    if (!pieces_.empty()) {
        bytes_ = pieces_[0].data();
        size_ = pieces_[0].size();
    }
}

TRecordReader::~TRecordReader() = default;

void TRecordReader::MoveTo(std::size_t at) {
    at = std::min(at, total_);
    if (at >= base_ && at - base_ <= size_) {
        pos_ = at - base_;
        return;
    }
    Locate(at);
}

std::size_t TRecordReader::Locate(std::size_t at) {
    // The last piece starting at or before the offset (the stream's end is the last's end).
    const std::size_t k = std::size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    bytes_ = pieces_[k].data();
    size_ = pieces_[k].size();
    base_ = starts_[k];
    pos_ = at - base_;
    return k;
}

bool TRecordReader::Join(std::size_t count) {
    const std::size_t at = base_ + pos_;
    if (pieces_.size() < 2 || total_ - at < count) return false;
    // In one piece after all (the bytes at hand were a joined block, or a piece ended).
    const std::size_t k = Locate(at);
    if (size_ - pos_ >= count) return true;
    // A block across the end: a few records' worth beyond what is asked, so that the records
    // after this one are read from it too rather than joined one by one.
    constexpr std::size_t kJoinedLength = 64 * 1024;
    const std::size_t length = std::min(total_ - at, std::max(count, kJoinedLength));
    std::unique_ptr<Byte[]> block(new Byte[length]);
    for (std::size_t done = 0, piece = k, from = pos_; done < length; ++piece, from = 0) {
        const std::size_t take = std::min(length - done, pieces_[piece].size() - from);
        std::memcpy(block.get() + done, pieces_[piece].data() + from, take);
        done += take;
    }
    bytes_ = block.get();
    size_ = length;
    base_ = at;
    pos_ = 0;
    joined_.push_back(std::move(block));
    return true;
}

Int64 TRecordReader::Read(void* buffer, Int64 count) {
    if (count <= 0) return 0;
    Byte* out = static_cast<Byte*>(buffer);
    const std::size_t wanted = std::min<std::size_t>(std::size_t(count), total_ - (base_ + pos_));
    for (std::size_t done = 0; done < wanted;) {
        if (pos_ == size_) Locate(base_ + pos_);  // the next piece
        const std::size_t take = std::min(wanted - done, size_ - pos_);
        std::memcpy(out + done, bytes_ + pos_, take);
        pos_ += take;
        done += take;
    }
    return Int64(wanted);
}

Int64 TRecordReader::Seek(Int64 offset, TSeekOrigin origin) {
    const Int64 from = origin == soBeginning ? 0 : origin == soCurrent ? Int64(base_ + pos_) : Int64(total_);
    MoveTo(std::size_t(std::clamp<Int64>(from + offset, 0, Int64(total_))));
    return Int64(base_ + pos_);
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
