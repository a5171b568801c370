/*
 * Keeps the texts of a workbook's cells as reference-counted entries in one byte pool and moves
 * them between that pool and the SST, CONTINUE and EXTSST records. Loading appends the file's
 * strings in file order, and the text cells must be attached while that order lasts, because their
 * records name strings by position. After that a cell holds the entry's pool offset, so the list
 * of offsets can be sorted, searched and pruned without touching the cells. Saving runs the other
 * way: unused entries are dropped first, the table is written and notes each entry's new index,
 * and then the cells write that index. Older text records, RSTRING and LABEL, are decoded here
 * too.
 */
#include "spreadsheet/UBiffSST.h"

#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/rtl/Cp949.h"
#include "spreadsheet/SortedFind.h"
#include "spreadsheet/UBiffBaseRecords_p.h"
#include "spreadsheet/UBiffStrings.h"

using namespace BiffMessages;

namespace {
constexpr std::size_t RecordBuffer = 4 + MaxRecordDataSize;  // 8228
constexpr std::size_t Str = TSST::HeaderSize;                  // where the string starts
}  // namespace

// The size check comes before the read, so a body too short for both counts is refused and Count
// is not taken from bytes outside it.
TSSTRecord::TSSTRecord(Word id, TRecordBody body) : TBaseRecord(id, std::move(body)) {
    RequireSize(8);
    Count = GetCardinalAt(4);
}

// ---- TSST -------------------------------------------------------------------------------
TSST::TSST() { pool_.reserve(1 << 16); }
TSST::~TSST() = default;

// The pool is left alone, so an offset still held by a cell can be read and released after this.
// Counting is switched on again for the table's next use.
void TSST::Clear() {
    list_.clear();
    counting_ = true;
    sortDue_ = false;
    fileCount_ = 0;
    EndFileOrder();
}

// A sort that is due must run first, or it would later move the new offset away from the position
// the caller chose. The hash index maps strings to list positions, so it is dropped whenever
// positions or their contents change.
void TSST::SetItems(int index, Cardinal offset) {
    Order();
    byHash_.clear();
    list_.at(std::size_t(index)) = offset;
}
void TSST::Insert(int index, Cardinal offset) {
    Order();
    byHash_.clear();
    list_.insert(list_.begin() + index, offset);
}

// Reads the second half of the entry's header, which Emit fills when it writes to a stream; it
// stays zero until the first save.
Cardinal TSST::SavedIndex(Cardinal offset) const { return le::Load32(pool_.data() + offset + 4); }
// A negative index turns into a huge unsigned value and so also gives 0.
Cardinal TSST::SavedPosition(int index) const {
    return std::size_t(index) < saved_.size() ? saved_[std::size_t(index)].Position : 0;
}
Word TSST::SavedOffset(int index) const {
    return std::size_t(index) < saved_.size() ? saved_[std::size_t(index)].Offset : 0;
}

// Works out the whole entry from its own fields: header, character count, option byte, optional
// run count (bit 8) and phonetic size (bit 4), characters, 4 bytes a run, phonetic data. "abc" in
// 8-bit form with one run takes 8 + 3 + 3 + 2 + 4 = 20 bytes.
std::size_t TSST::EntrySize(Cardinal offset) const {
    const Byte* p = pool_.data() + offset + Str;
    const Word count = le::Load16(p);
    const Byte opt = p[2];
    std::size_t n = Str + 3 + std::size_t(count) * ((opt & 1) ? 2 : 1);
    std::size_t at = 3;
    if (opt & 8) {
        n += 2 + 4 * std::size_t(le::Load16(p + at));
        at += 2;
    }
    if (opt & 4) n += 4 + std::size_t(le::Load32(p + at));
    return n;
}

WideString TSST::EntryText(Cardinal offset) const {
    WideString w;
    EntryTextInto(offset, w);
    return w;
}

void TSST::EntryTextInto(Cardinal offset, WideString& text) const {
    const Byte* p = pool_.data() + offset + Str;
    const Word count = le::Load16(p);
    const Byte opt = p[2];
    // The run count and the phonetic size, when present, stand between the option byte and the
    // characters and must be skipped.
    const Byte* chars = p + 3 + ((opt & 8) ? 2 : 0) + ((opt & 4) ? 4 : 0);
    text.resize(count);
    if (opt & 1) {
        // The pool keeps 16-bit characters little-endian: on such a machine they copy as they are.
        if constexpr (std::endian::native == std::endian::little)
            std::memcpy(text.data(), chars, 2 * std::size_t(count));
        else
            for (Word i = 0; i < count; ++i) text[i] = char16_t(le::Load16(chars + 2 * i));
    } else {
        // 8-bit characters are the low halves of UTF-16 units whose high byte is zero, so widening
        // each byte restores the text.
        for (Word i = 0; i < count; ++i) text[i] = char16_t(chars[i]);
    }
}

void TSST::EntryAnsiInto(Cardinal offset, AnsiString& text) const {
    const Byte* p = pool_.data() + offset + Str;
    const Word count = le::Load16(p);
    const Byte opt = p[2];
    const Byte* chars = p + 3 + ((opt & 8) ? 2 : 0) + ((opt & 4) ? 4 : 0);
    if (opt & 1) cp949::FromUtf16LEInto(chars, count, text);
    else cp949::FromLatin1Into(chars, count, text);
}

// The runs lie behind the characters, so their place depends on the character width and on whether
// a phonetic size precedes the text. An entry without bit 8 has no run count to read and gives an
// empty list.
TRTFRunList TSST::EntryRuns(Cardinal offset) const {
    const Byte* p = pool_.data() + offset + Str;
    const Word count = le::Load16(p);
    const Byte opt = p[2];
    TRTFRunList runs;
    if (!(opt & 8)) return runs;
    const Word n = le::Load16(p + 3);
    std::size_t at = 5 + ((opt & 4) ? 4 : 0) + std::size_t(count) * ((opt & 1) ? 2 : 1);
    for (Word i = 0; i < n; ++i)
        runs.push_back({le::Load16(p + at + 4 * i), le::Load16(p + at + 4 * i + 2)});
    return runs;
}

// Offsets are 32-bit, so the pool may not grow past what they can address. The resize can move the
// pool: stringBytes must not point into it, and pointers taken from it earlier are no longer
// valid.
Cardinal TSST::AppendEntry(const Byte* stringBytes, std::size_t size) {
    const std::size_t offset = pool_.size();
    if (offset + Str + size > 0xFFFFFFFFull) RaiseWorkbook(ErrStringTooLarge, 0, 0);
    // The pool grows without filling (its allocator leaves new bytes as they are): the
    // header's counts start at zero, the string is copied in.
    pool_.resize(offset + Str + size);
    std::memset(pool_.data() + offset, 0, Str);
    if (size > 0) std::memcpy(pool_.data() + offset + Str, stringBytes, size);
    return Cardinal(offset);
}

Cardinal TSST::AppendEntry(const TBiffString& s) {
    // The size is checked before the bytes are built, so a text too large for the pool costs no
    // temporary copy.
    if (pool_.size() + Str + UInt64(s.TotalSize()) > 0xFFFFFFFFull) RaiseWorkbook(ErrStringTooLarge, 0, 0);
    std::vector<Byte> bytes;
    s.AppendTo(bytes);
    return AppendEntry(bytes.data(), bytes.size());
}

namespace {
// The size of the string (2-byte count) at p when the n bytes from p hold it whole, runs and
// phonetic data included; 0 when it goes on in a CONTINUE record or past the end.
std::size_t WholeStringSize(const Byte* p, std::size_t n) {
    // The count and the option byte take 3 bytes; with fewer the string's size cannot be known
    // from this record.
    if (n < 3) return 0;
    const Word count = le::Load16(p);
    const Byte opt = p[2];
    std::size_t at = 3;
    UInt64 tail = 0;
    if (opt & 8) {
        if (n - at < 2) return 0;
        tail += 4 * UInt64(le::Load16(p + at));
        at += 2;
    }
    if (opt & 4) {
        if (n - at < 4) return 0;
        tail += le::Load32(p + at);
        at += 4;
    }
    // Summed in 64 bits, because the phonetic size comes from the file and may be close to the
    // 32-bit limit. The option fields are already counted in at, their data in tail.
    const UInt64 total = at + UInt64(count) * ((opt & 1) ? 2 : 1) + tail;
    return total <= n ? std::size_t(total) : 0;
}
}  // namespace

// Works in two ways by turns: strings lying whole in the current record are measured and then
// copied as a batch, and one that crosses into a CONTINUE record is read through TBiffString. That
// read moves r and pos on, so the next round takes its data pointer and size afresh.
void TSST::Load(const TSSTRecord* record) {
    Order();
    const TBaseRecord* r = record;
    std::size_t pos = 8;
    // Room for the strings at once: each entry is its stream form and a header, and a
    // string takes at least 3 bytes of the records.
    const UInt64 bytes = BytesLeft(record, pos);
    // The record's count is capped by what its bytes can hold, so a count far too high does not
    // reserve memory for strings that are not there.
    const UInt64 strings = std::min<UInt64>(record->Count, bytes / 3);
    pool_.reserve(pool_.size() + std::size_t(bytes + strings * Str));
    list_.reserve(list_.size() + std::size_t(strings));
    fileOrder_ = true;
    byHash_.clear();
    for (Cardinal i = 0; i < record->Count;) {
        // The strings lying whole in this record are kept in the form they are read in, byte
        // for byte, the pool grown once for them all.
        const Byte* const data = r->Data().data();
        const std::size_t size = r->DataSize();
        const std::size_t first = list_.size(), base = pool_.size();
        std::size_t end = pos, grown = base;
        for (; i < record->Count && end < size; ++i) {
            const std::size_t whole = WholeStringSize(data + end, size - end);
            // One that would pass the pool's limit is refused below, as its own.
            if (!whole || grown + Str + whole > 0xFFFFFFFFull) break;
            list_.push_back(Cardinal(grown));
            grown += Str + whole;
            end += whole;
        }
        // The first pass has only measured and listed the offsets. Growing the pool once here,
        // before any pointer into it is taken, keeps those pointers valid through the copying.
        if (grown > base) {
            pool_.resize(grown);
            const Byte* from = data + pos;
            for (std::size_t k = first; k < list_.size(); ++k) {
                Byte* const to = pool_.data() + list_[k];
                // An entry's string length is the gap to the next offset less the header: offsets
                // 100 and 120 leave 12 bytes. The last entry of the batch ends at grown.
                const std::size_t whole = (k + 1 < list_.size() ? list_[k + 1] : grown) - list_[k] - Str;
                std::memset(to, 0, Str);
                std::memcpy(to + Str, from, whole);
                from += whole;
            }
            pos = end;
            continue;
        }
        TBiffString s(2, r, pos);
        list_.push_back(AppendEntry(s));
        ++i;
    }
    // Marks where the file's own strings end. Texts added afterwards go behind this position, and
    // IndexLimit keeps file cells from naming them.
    fileCount_ = int(list_.size());
}

// Equality means the same raw bytes, so the same characters with other runs or in another width
// make a different entry. The reference count and saved index in the header take no part. The
// order is by size, not alphabetical.
int TSST::CompareEntries(Cardinal a, Cardinal b) const {
    std::size_t sa = EntrySize(a), sb = EntrySize(b);
    if (sa != sb) return sa < sb ? -1 : 1;
    int c = std::memcmp(pool_.data() + a + Str, pool_.data() + b + Str, sa - Str);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

namespace {
// An entry with its size, worked out once for the sort instead of at every comparison.
struct TSortKey {
    std::size_t Size;
    Cardinal Offset;
};

// The classic list quicksort; recursion only on the left part keeps the depth low. compare
// orders two keys as CompareEntries orders their entries, so the order comes out the same.
template <class Compare>
void QuickSortKeys(std::vector<TSortKey>& keys, int first, int last, const Compare& compare) {
    while (first < last) {
        int i = first, j = last;
        // The pivot is a copy, since the swaps below may move the element it came from.
        const TSortKey pivot = keys[std::size_t(first + last) / 2];
        do {
            while (compare(keys[i], pivot) < 0) ++i;
            while (compare(keys[j], pivot) > 0) --j;
            // Equal indexes must step past each other too, or the loop would not end.
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // Recurses into the shorter part and loops on the longer one. Each nested call thus gets
        // at most half of the range, which bounds the depth near log2 of the entry count even for
        // badly split input.
        if (j - first < last - i) {
            if (first < j) QuickSortKeys(keys, first, j, compare);
            first = i;
        } else {
            if (i < last) QuickSortKeys(keys, i, last, compare);
            last = j;
        }
    }
}
}  // namespace

// Rearranges the offsets and leaves the pool as it is, so cells are unaffected but list positions
// obtained before the sort no longer hold. It can be reached from const readers through Order,
// which is why list_ is mutable.
void TSST::SortNow() const {
    sortDue_ = false;
    if (list_.empty()) return;
    std::vector<TSortKey> keys(list_.size());
    for (std::size_t i = 0; i < list_.size(); ++i) keys[i] = {EntrySize(list_[i]), list_[i]};
    const Byte* pool = pool_.data();
    QuickSortKeys(keys, 0, int(keys.size()) - 1, [pool](const TSortKey& a, const TSortKey& b) {
        if (a.Size != b.Size) return a.Size < b.Size ? -1 : 1;
        const int c = std::memcmp(pool + a.Offset + Str, pool + b.Offset + Str, a.Size - Str);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    });
    for (std::size_t i = 0; i < keys.size(); ++i) list_[i] = keys[i].Offset;
}

// The candidate must already be in the pool, as the comparison reads both entries there. When
// nothing matches, AddString uses position as the place to insert.
bool TSST::Find(Cardinal candidate, int& position) const {
    Order();
    return SortedFind(int(list_.size()), position,
                      [&](int i) { return CompareEntries(list_[std::size_t(i)], candidate); });
}

// Builds the text in stream form, appends it to the pool as a candidate and looks for an equal
// entry. If there is one, the candidate is cut off again and the found entry gains the reference;
// otherwise the candidate joins the list. "Hi" without runs becomes the bytes 02 00 00 48 69.
int TSST::AddString(const WideString& text, const TRTFRunList& runs) {
    // The count field is 16 bits wide, so a longer text could not be stored without cutting its
    // length. The run count has the same limit.
    if (text.size() > 0xFFFF) RaiseWorkbook(ErrStringTooLarge, Int64(text.size()), 0xFFFF);
    if (runs.size() > 0xFFFF) RaiseWorkbook(ErrTooManyEntries, Int64(runs.size()), 0xFFFF);
    const bool wide = IsWide(text);
    std::vector<Byte> s;
    s.reserve(5 + text.size() * 2 + runs.size() * 4);
    s.push_back(Byte(text.size()));
    s.push_back(Byte(text.size() >> 8));
    s.push_back(Byte((wide ? 1 : 0) | (runs.empty() ? 0 : 8)));
    if (!runs.empty()) {
        s.push_back(Byte(runs.size()));
        s.push_back(Byte(runs.size() >> 8));
    }
    for (char16_t c : text) {
        s.push_back(Byte(c));
        if (wide) s.push_back(Byte(c >> 8));
    }
    for (const TRTFRun& r : runs) {
        s.push_back(Byte(r.FirstChar));
        s.push_back(Byte(r.FirstChar >> 8));
        s.push_back(Byte(r.FontIndex));
        s.push_back(Byte(r.FontIndex >> 8));
    }
    // The pool's size before the candidate. Nothing else is appended until the search is over, so
    // shrinking back to it removes exactly the candidate.
    const std::size_t mark = pool_.size();
    const Cardinal candidate = AppendEntry(s.data(), s.size());
    int position;
    if (fileOrder_) {
        position = FindInFileOrder(candidate);
        if (position >= 0) {
            pool_.resize(mark);
            AddRef(list_[std::size_t(position)]);
        } else {
            position = int(list_.size());
            list_.push_back(candidate);
            // FindInFileOrder builds the index only when it is empty, so a new entry must be added
            // to it here or a later equal text would not find it.
            byHash_.emplace(HashOf(candidate), position);
            AddRef(candidate);
        }
        return position;
    }
    if (Find(candidate, position)) {
        pool_.resize(mark);  // give the candidate's space back
        AddRef(list_[position]);
    } else {
        // Entries behind this place move up by one, so positions returned by earlier calls may be
        // out of date; callers should turn a position into an offset at once.
        list_.insert(list_.begin() + position, candidate);
        AddRef(candidate);
    }
    return position;
}

// Hashes the bytes that CompareEntries compares and leaves out the header, so a changing reference
// count does not change the hash.
std::size_t TSST::HashOf(Cardinal entry) const {
    const auto* p = reinterpret_cast<const char*>(pool_.data() + entry + Str);
    return std::hash<std::string_view>{}(std::string_view(p, EntrySize(entry) - Str));
}

// In file order the list is not sorted and a binary search would fail, hence the hash index.
// Different strings may share a hash, so each hit is confirmed by comparing the entries.
int TSST::FindInFileOrder(Cardinal candidate) {
    if (byHash_.empty())
        for (std::size_t i = 0; i < list_.size(); ++i) byHash_.emplace(HashOf(list_[i]), int(i));
    const auto [first, last] = byHash_.equal_range(HashOf(candidate));
    for (auto it = first; it != last; ++it)
        if (CompareEntries(list_[std::size_t(it->second)], candidate) == 0) return it->second;
    return -1;
}

// Goes from the end so that erasing an entry does not shift those still to be visited. It must
// come before a save, since Emit refuses an entry without references.
void TSST::FixRefs() {
    Order();
    byHash_.clear();
    for (int i = int(list_.size()) - 1; i >= 0; --i)
        if (Refs(list_[i]) == 0) list_.erase(list_.begin() + i);
}

// Writes (stream given) or counts (no stream) the SST record and its CONTINUE records.
Int64 TSST::Emit(TStream* stream) {
    // The order has to be final before the indexes are handed out below.
    Order();
    Int64 refSum = 0;
    for (std::size_t i = 0; i < list_.size(); ++i) {
        Cardinal r = Refs(list_[i]);
        if (r == 0) RaiseWorkbook(ErrRefsShouldBePositive);
        // Text cells fetch this index when they are saved, so the table must be written before
        // them. A counting pass leaves the stored indexes alone.
        if (stream) le::Store32(pool_.data() + list_[i] + 4, Cardinal(i));
        refSum += r;
    }
    Byte buf[RecordBuffer];
    le::Store16(buf, BiffIds::SST);
    le::Store32(buf + 4, Cardinal(refSum));
    le::Store32(buf + 8, Cardinal(list_.size()));
    // The 4-byte record header and the two 32-bit counts.
    std::size_t inUse = 12;
    Int64 recordStart = stream ? stream->Position() : 0;
    Int64 total = 0;

    // Finishes the record in the buffer and opens a CONTINUE record. Without a stream it adds up
    // the same sizes, so the counted and the written length agree.
    auto close = [&] {
        le::Store16(buf + 2, Word(inUse - 4));
        if (stream) WriteChecked(stream, buf, Int64(inUse));
        recordStart += Int64(inUse);
        total += Int64(inUse);
        le::Store16(buf, BiffIds::CONTINUE);
        buf[4] = buf[5] = 0;
        inUse = 4;
    };
    // Copies bytes that may be split at any point and need no option byte after the split, unlike
    // characters.
    auto plain = [&](const Byte* p, std::size_t n) {
        while (n > 0) {
            if (inUse == RecordBuffer) close();
            std::size_t k = std::min(n, RecordBuffer - inUse);
            std::memcpy(buf + inUse, p, k);
            inUse += k;
            p += k;
            n -= k;
        }
    };

    if (stream) saved_.assign(list_.size(), TSavedPlace{});
    for (std::size_t i = 0; i < list_.size(); ++i) {
        const Cardinal off = list_[i];
        // The fields before the characters take up to 9 bytes and are copied without a check for
        // room. Starting a string with at least 32 bytes free keeps them in one record and leaves
        // space for some characters.
        if (RecordBuffer - inUse < 32) close();
        if (stream) saved_[i] = {Cardinal(recordStart + Int64(inUse)), Word(inUse)};
        const Byte* p = pool_.data() + off + Str;
        const Word count = le::Load16(p);
        const Byte opt = p[2];
        const bool wide = opt & 1;
        std::size_t head = 3 + ((opt & 8) ? 2 : 0) + ((opt & 4) ? 4 : 0);
        std::memcpy(buf + inUse, p, head);  // count, options, run count, phonetic size: never split
        // Each piece of a string chooses its own character width, so the place of the option byte
        // now in force is remembered and its bit 1 set once the piece is chosen.
        std::size_t optAt = inUse + 2;
        inUse += head;
        const Byte* chars = p + head;
        std::size_t d = 0;
        while (d < count) {
            const std::size_t free = RecordBuffer - inUse;
            // Chooses the width that gets more characters into this record; n8 ends at the first
            // one with a high byte. With 100 bytes free and 80 characters left, n16 is 50. If the
            // first 60 are narrow, those 60 go out as 8-bit; if only 30 are, 50 go out as 16-bit.
            // The rest follows in a CONTINUE record.
            std::size_t n8 = std::min<std::size_t>(count - d, free);
            const std::size_t n16 = std::min<std::size_t>(count - d, free / 2);
            if (wide) {
                std::size_t k = 0;
                while (k < n8 && chars[2 * (d + k) + 1] == 0) ++k;
                n8 = k;
            }
            if (n8 < n16) {
                std::memcpy(buf + inUse, chars + 2 * d, 2 * n16);
                buf[optAt] |= 1;
                inUse += 2 * n16;
                d += n16;
            } else {
                for (std::size_t k = 0; k < n8; ++k) buf[inUse + k] = wide ? chars[2 * (d + k)] : chars[d + k];
                buf[optAt] &= Byte(~1);
                inUse += n8;
                d += n8;
            }
            if (d < count) {
                close();
                buf[4] = 0;  // the continuing piece's own option byte
                optAt = 4;
                inUse = 5;
            }
        }
        // Measured by the width in the pool, which may differ from the widths just written,
        // because tail points into the pool.
        const std::size_t charBytes = std::size_t(count) * (wide ? 2 : 1);
        const Byte* tail = chars + charBytes;
        if (opt & 8) {
            // Readers take a formatting run's 4 bytes from one record: a run that does not
            // fit whole starts the next CONTINUE record.
            for (Word k = 0, runs = le::Load16(p + 3); k < runs; ++k, tail += 4) {
                if (RecordBuffer - inUse < 4) close();
                plain(tail, 4);
            }
        }
        // What is left after the runs is the phonetic data; the length comes out as 0 for an entry
        // without any.
        plain(tail, EntrySize(off) - Str - std::size_t(tail - p));
    }
    // The last record is written here instead of through close, which would open another CONTINUE
    // record.
    le::Store16(buf + 2, Word(inUse - 4));
    if (stream) WriteChecked(stream, buf, Int64(inUse));
    return total + Int64(inUse);
}

// The order matters: EXTSST is made from the string places that Emit has just noted.
void TSST::SaveToStream(TStream* stream) {
    Emit(stream);
    WriteExtSST(stream);
}

// Without a stream Emit changes neither the pool nor the saved places; at most it carries out a
// sort that is due. It still raises for an entry without references.
Int64 TSST::SSTRecordSize() const { return const_cast<TSST*>(this)->Emit(nullptr); }

namespace {
// A bucket covers at least 8 strings and grows so that there are no more than 128 buckets, which
// keeps EXTSST within one record. For 1000 strings that is 8 a bucket and 125 buckets; for 2000 it
// is 16 and again 125.
void ExtSSTShape(std::size_t entries, std::size_t& perBucket, std::size_t& buckets) {
    perBucket = std::max<std::size_t>(entries / 128 + 1, 8);
    buckets = entries == 0 ? 0 : (entries - 1) / perBucket + 1;
}
}  // namespace

Int64 TSST::ExtSSTRecordSize() const {
    std::size_t n, buckets;
    ExtSSTShape(list_.size(), n, buckets);
    return 4 + 2 + 8 * Int64(buckets);
}

void TSST::WriteExtSST(TStream* stream) const {
    Order();
    std::size_t n, buckets;
    ExtSSTShape(list_.size(), n, buckets);
    std::vector<Byte> b(4 + 2 + 8 * buckets, 0);
    le::Store16(b.data(), BiffIds::EXTSST);
    le::Store16(b.data() + 2, Word(2 + 8 * buckets));
    le::Store16(b.data() + 4, Word(n));
    // Each bucket names the place of its first string, number k * n, which by the rounding in
    // ExtSSTShape lies inside the list. The last 2 of a bucket's 8 bytes stay zero.
    for (std::size_t k = 0; k < buckets; ++k) {
        le::Store32(b.data() + 6 + 8 * k, SavedPosition(int(k * n)));
        le::Store16(b.data() + 6 + 8 * k + 4, SavedOffset(int(k * n)));
    }
    WriteChecked(stream, b.data(), Int64(b.size()));
}

// ---- LABELSST ---------------------------------------------------------------------------
TLabelSSTRecord::TLabelSSTRecord(Word id, TRecordBody body) : TCellRecord(id, std::move(body)) {
    RequireSize(10);
}

// The cell has no entry until a text is set, and reads as empty until then.
TLabelSSTRecord::TLabelSSTRecord(Word row, Word column, Word xf, TSST* sst)
    : TCellRecord(BiffIds::LABELSST, 10, row, column, xf), sst_(sst) {}

// Gives back the one reference the cell holds, so the table must outlive its cells.
TLabelSSTRecord::~TLabelSSTRecord() {
    if (sst_ && entry_ >= 0) sst_->ReleaseRef(Cardinal(entry_));
}

// The index is a position in file order, so this belongs between Load and Sort. It is checked
// before anything changes, so a refused cell keeps its earlier binding. A cell attached again
// first gives back its old reference.
void TLabelSSTRecord::AttachToSST(TSST* sst) {
    const Cardinal index = GetCardinalAt(6);
    if (!sst || index >= Cardinal(sst->IndexLimit())) RaiseWorkbook(ErrExcelInvalid);
    if (sst_ && entry_ >= 0) sst_->ReleaseRef(Cardinal(entry_));
    sst_ = sst;
    entry_ = sst->GetItems(int(index));
    sst->AddRef(Cardinal(entry_));
}

void TLabelSSTRecord::SaveToStream(TStream* stream) {
    // The index read from the file is stale once the list has been sorted or pruned. The current
    // one is there only after the table itself has been saved.
    if (sst_ && entry_ >= 0) SetCardinalAt(6, sst_->SavedIndex(Cardinal(entry_)));
    TCellRecord::SaveToStream(stream);
}

TBiffVariant TLabelSSTRecord::GetValue() const { return GetAsString(); }

// Reuses the string already in the variant, so reading many cells into one value need not allocate
// for each. A cell without an entry gives an empty text, not an empty variant.
void TLabelSSTRecord::GetValueInto(TBiffVariant& value) const {
    auto* text = std::get_if<WideString>(&value);
    if (!text) text = &value.emplace<WideString>();
    if (sst_ && entry_ >= 0) sst_->EntryTextInto(Cardinal(entry_), *text);
    else text->clear();
}

void TLabelSSTRecord::SetValue(const TBiffVariant& value) { SetAsString(VarToWideStr(value)); }

WideString TLabelSSTRecord::GetAsString() const {
    if (!sst_ || entry_ < 0) return {};
    return sst_->EntryText(Cardinal(entry_));
}

// Passes no runs, so formatting within the old text is lost.
void TLabelSSTRecord::SetAsString(const WideString& text) { SetAsRichString({text, {}}); }

TRichString TLabelSSTRecord::GetAsRichString() const {
    if (!sst_ || entry_ < 0) return {};
    return {sst_->EntryText(Cardinal(entry_)), sst_->EntryRuns(Cardinal(entry_))};
}

// The new reference is taken before the old one is released. If AddString raises, the cell keeps
// its text and its count; setting the same text again takes the count from 1 to 2 and back to 1.
void TLabelSSTRecord::SetAsRichString(const TRichString& text) {
    if (!sst_) RaiseWorkbook(ErrInternal);
    const Int64 old = entry_;
    int position = sst_->AddString(text.Value, text.RTFRuns);
    entry_ = sst_->GetItems(position);
    if (old >= 0) sst_->ReleaseRef(Cardinal(old));
}

// The copy will release a reference in its own destructor, so it must have one counted for it
// here.
TBaseRecord* TLabelSSTRecord::DoCopyTo() const {
    auto* copy = static_cast<TLabelSSTRecord*>(TCellRecord::DoCopyTo());
    copy->sst_ = sst_;
    copy->entry_ = entry_;
    if (sst_ && entry_ >= 0) sst_->AddRef(Cardinal(entry_));
    return copy;
}

// ---- RSTRING ----------------------------------------------------------------------------
namespace {
// The record's body and its CONTINUE records' bodies, one after the other.
std::vector<Byte> ChainBytes(const TBaseRecord& record) {
    std::vector<Byte> bytes(record.Data().begin(), record.Data().begin() + record.DataSize());
    for (const TBaseRecord* c = record.Continue(); c; c = c->Continue())
        bytes.insert(bytes.end(), c->Data().begin(), c->Data().begin() + c->DataSize());
    return bytes;
}

// Some writers (gnumeric) cut a long RSTRING into CONTINUE records wherever the record is
// full, even inside a character, with no option byte for the characters that go on. Read
// as one body, such a chain holds the text and its runs exactly; a chain with the option
// bytes of the string rule holds one byte more per cut through the characters.
bool ReadUnbrokenRString(const TBaseRecord& record, WideString& text, TRTFRunList& runs) {
    // Accepts the chain only if its length comes out exactly. With 10000 8-bit characters and one
    // run that is 9 + 10000 + 2 + 4 = 10015 bytes; an option byte at a cut makes it 10016. On
    // false, text and runs are untouched, so the caller can read the chain the other way.
    const std::vector<Byte> b = ChainBytes(record);
    if (b.size() < 9) return false;
    const Word count = le::Load16(&b[6]);
    const Byte opt = b[8];
    UInt64 at = 9;
    UInt64 extra = 0;
    if (opt & 8) {
        if (b.size() < at + 2) return false;
        extra += 4 * UInt64(le::Load16(&b[at]));
        at += 2;
    }
    if (opt & 4) {
        if (b.size() < at + 4) return false;
        extra += le::Load32(&b[at]);
        at += 4;
    }
    const UInt64 width = (opt & 1) ? 2 : 1;
    // The run count is looked for behind the characters and any data announced by the option bits.
    // The sum is in 64 bits, so a large announced size fails the bounds check instead of wrapping.
    const UInt64 runsAt = at + width * count + extra;
    if (runsAt + 2 > b.size()) return false;
    const Word n = le::Load16(&b[runsAt]);
    if (runsAt + 2 + 4 * UInt64(n) != b.size()) return false;
    text.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        text[i] = width == 2 ? char16_t(le::Load16(&b[at + 2 * i])) : char16_t(b[at + i]);
    runs.clear();
    for (std::size_t i = 0; i < n; ++i)
        runs.push_back({le::Load16(&b[runsAt + 2 + 4 * i]), le::Load16(&b[runsAt + 4 + 4 * i])});
    return true;
}
}  // namespace

std::unique_ptr<TLabelSSTRecord> LabelFromRString(const TBaseRecord& record, TSST* sst) {
    if (record.DataSize() < 6 || !sst) RaiseWorkbook(ErrExcelInvalid);
    WideString text;
    TRTFRunList runs;
    // A record without CONTINUE records has no cuts to interpret and goes straight to the usual
    // string reading, as does a chain whose length does not fit the unbroken form.
    if (!record.Continue() || !ReadUnbrokenRString(record, text, runs)) {
        const TBaseRecord* at = &record;
        std::size_t pos = 6;
        text = TBiffString(2, at, pos).GetValue();
        // The runs after the text, across CONTINUE records too; a chain cut short keeps
        // those it holds whole.
        runs.clear();
        if (BytesLeft(at, pos) >= 2) {
            Byte b[4];
            ReadMem(at, pos, 2, b);
            // Limits the announced run count to the whole runs present: with 5 announced and 14
            // bytes left, 3 are read.
            const std::size_t n = std::min<UInt64>(le::Load16(b), BytesLeft(at, pos) / 4);
            for (std::size_t i = 0; i < n; ++i) {
                ReadMem(at, pos, 4, b);
                runs.push_back({le::Load16(b), le::Load16(b + 2)});
            }
        }
    }
    auto label = std::make_unique<TLabelSSTRecord>(record.GetWordAt(0), record.GetWordAt(2), record.GetWordAt(4), sst);
    // Puts the text into the shared table and counts the cell's reference. While the table is in
    // file order a new text goes behind the file's strings, so cells not yet attached still find
    // theirs.
    label->SetAsRichString({text, std::move(runs)});
    return label;
}

// ---- LABEL ------------------------------------------------------------------------------
TBiffVariant TLabelRecord::GetValue() const {
    // Decodes the text anew at each call, starting behind row, column and XF. The reader moves its
    // own record pointer and position, so the record itself stays unchanged.
    const TBaseRecord* r = this;
    std::size_t pos = 6;
    return TBiffString(2, r, pos).GetValue();
}

namespace {
// RSTRING has no entry here: its conversion needs the string table as well as the record, and goes
// through LabelFromRString.
const TRecordHandler SSTHandlers[] = {
    {BiffIds::SST, MakeRecord<TSSTRecord>},
    {BiffIds::LABELSST, MakeRecord<TLabelSSTRecord>},
    {BiffIds::LABEL, MakeRecord<TLabelRecord>},
};
}  // namespace

TRecordHandlerSlice SSTRecordHandlers() { return SliceOf(SSTHandlers); }
