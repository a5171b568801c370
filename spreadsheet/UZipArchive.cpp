#include "spreadsheet/UZipArchive.h"

#include <zlib.h>

#include <algorithm>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Deflate.h"

namespace {

constexpr Cardinal LocalSig = 0x04034B50, CentralSig = 0x02014B50, EndSig = 0x06054B50;
constexpr Cardinal End64Sig = 0x06064B50, Locator64Sig = 0x07064B50;
constexpr std::size_t EndSize = 22, CentralSize = 46, LocalSize = 30, End64Size = 56, Locator64Size = 20;

[[noreturn]] void Fail(TZipFault fault, const char* what) { throw EZipError(fault, AnsiString("Zip archive: ") + what); }

std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// zlib's crc32 counts in 32 bits: large pieces in slices.
Cardinal Crc(Cardinal crc, const char* data, std::size_t size) {
    uLong c = crc;
    for (std::size_t at = 0; at < size;) {
        const std::size_t slice = std::min<std::size_t>(size - at, 1u << 30);
        c = crc32(c, reinterpret_cast<const Bytef*>(data + at), uInt(slice));
        at += slice;
    }
    return Cardinal(c);
}

}  // namespace

bool TZipArchive::LooksLikeZip(const std::string& bytes) {
    return bytes.size() >= 4 && le::Load32(bytes.data()) == LocalSig;
}

TZipArchive::TZipArchive(const std::string& bytes, TZipLimits limits) : bytes_(bytes), limits_(limits) {
    const Byte* const b = reinterpret_cast<const Byte*>(bytes.data());
    const std::size_t n = bytes.size();
    if (n < EndSize) Fail(TZipFault::Damaged, "too short");
    // The end record stands in the last 64 KiB and 22 bytes (its comment may fill them).
    std::size_t end = std::string::npos;
    const std::size_t lowest = n > EndSize + 0xFFFF ? n - EndSize - 0xFFFF : 0;
    for (std::size_t at = n - EndSize + 1; at-- > lowest;)
        if (le::Load32(b + at) == EndSig && at + EndSize + le::Load16(b + at + 20) == n) {
            end = at;
            break;
        }
    if (end == std::string::npos) Fail(TZipFault::Damaged, "no end of central directory");
    const Byte* e = b + end;
    UInt64 disk = le::Load16(e + 4), dirDisk = le::Load16(e + 6);
    UInt64 onDisk = le::Load16(e + 8), count = le::Load16(e + 10);
    UInt64 dirSize = le::Load32(e + 12), dirOffset = le::Load32(e + 16);
    // The directory ends where the zip64 end record, or else the end record, begins.
    UInt64 dirLimit = end;
    // A zip64 archive: a locator just before the end record names its zip64 end record, which
    // holds the counts and offsets in 64 bits.
    if (end >= Locator64Size && le::Load32(b + end - Locator64Size) == Locator64Sig) {
        const Byte* l = b + end - Locator64Size;
        const UInt64 at = le::Load64(l + 8);
        if (le::Load32(l + 4) != 0 || le::Load32(l + 16) > 1) Fail(TZipFault::Unsupported, "split archive");
        if (at > end - Locator64Size || end - Locator64Size - at < End64Size || le::Load32(b + at) != End64Sig)
            Fail(TZipFault::Damaged, "bad zip64 end of central directory");
        const Byte* z = b + at;
        disk = le::Load32(z + 16);
        dirDisk = le::Load32(z + 20);
        onDisk = le::Load64(z + 24);
        count = le::Load64(z + 32);
        dirSize = le::Load64(z + 40);
        dirOffset = le::Load64(z + 48);
        dirLimit = at;
    } else if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) {
        Fail(TZipFault::Damaged, "zip64 end of central directory missing");
    }
    if (disk != 0 || dirDisk != 0 || onDisk != count) Fail(TZipFault::Unsupported, "split archive");
    if (dirOffset > dirLimit || dirSize > dirLimit - dirOffset) Fail(TZipFault::Damaged, "central directory outside the archive");
    // Each entry takes at least its header: a count beyond that is a lie, not a reason to loop.
    if (count > dirSize / CentralSize) Fail(TZipFault::Damaged, "central directory cut short");

    UInt64 at = dirOffset;
    const UInt64 dirEnd = dirOffset + dirSize;
    std::vector<std::pair<UInt64, UInt64>> ranges;  // from the local header to the end of the packed bytes
    for (UInt64 i = 0; i < count; ++i) {
        if (at + CentralSize > dirEnd) Fail(TZipFault::Damaged, "central directory cut short");
        const Byte* c = b + at;
        if (le::Load32(c) != CentralSig) Fail(TZipFault::Damaged, "bad central directory entry");
        TEntry entry;
        entry.Flags = le::Load16(c + 8);
        entry.Method = le::Load16(c + 10);
        entry.Crc = le::Load32(c + 16);
        entry.Packed = le::Load32(c + 20);
        entry.Size = le::Load32(c + 24);
        const std::size_t nameLen = le::Load16(c + 28), extraLen = le::Load16(c + 30), commentLen = le::Load16(c + 32);
        entry.Offset = le::Load32(c + 42);
        if (at + CentralSize + nameLen + extraLen + commentLen > dirEnd)
            Fail(TZipFault::Damaged, "central directory cut short");
        // A field at its highest stands in the zip64 extra field, in this order.
        const bool wide[3] = {entry.Size == 0xFFFFFFFF, entry.Packed == 0xFFFFFFFF, entry.Offset == 0xFFFFFFFF};
        if (wide[0] || wide[1] || wide[2]) {
            UInt64* fields[3] = {&entry.Size, &entry.Packed, &entry.Offset};
            const Byte* x = c + CentralSize + nameLen;
            const Byte* const xEnd = x + extraLen;
            bool found = false;
            while (!found && xEnd - x >= 4) {
                const Word id = le::Load16(x), len = le::Load16(x + 2);
                if (std::size_t(xEnd - x - 4) < len) break;
                if (id == 0x0001) {
                    found = true;
                    std::size_t k = 0;
                    for (int f = 0; f < 3; ++f) {
                        if (!wide[f]) continue;
                        if (k + 8 > len) Fail(TZipFault::Damaged, "zip64 extra field cut short");
                        *fields[f] = le::Load64(x + 4 + k);
                        k += 8;
                    }
                }
                x += 4 + len;
            }
            if (!found) Fail(TZipFault::Damaged, "zip64 extra field missing");
        }
        // The packed bytes follow the local header; they and the header lie before the directory.
        if (entry.Offset > dirOffset || dirOffset - entry.Offset < LocalSize || le::Load32(b + entry.Offset) != LocalSig)
            Fail(TZipFault::Damaged, "bad local header");
        entry.Data = entry.Offset + LocalSize + le::Load16(b + entry.Offset + 26) + le::Load16(b + entry.Offset + 28);
        if (entry.Data > dirOffset || entry.Packed > dirOffset - entry.Data) Fail(TZipFault::Damaged, "entry cut short");
        std::string name(reinterpret_cast<const char*>(c + CentralSize), nameLen);
        at += CentralSize + nameLen + extraLen + commentLen;
        ranges.emplace_back(entry.Offset, entry.Data + entry.Packed);
        // The first of two entries by one name is the one taken.
        folded_.emplace(Folded(name), name);
        entries_.emplace(std::move(name), entry);
    }
    // Each entry's bytes are its own: entries that share bytes (one sheet named many times)
    // are a damaged or hostile archive.
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) Fail(TZipFault::Damaged, "entries that overlap");
}

const TZipArchive::TEntry* TZipArchive::Find(const std::string& name) const {
    auto it = entries_.find(name);
    if (it != entries_.end()) return &it->second;
    auto f = folded_.find(Folded(name));
    return f == folded_.end() ? nullptr : &entries_.at(f->second);
}

UInt64 TZipArchive::SizeOf(const std::string& name) const {
    const TEntry* e = Find(name);
    return e ? e->Size : 0;
}

std::vector<std::string> TZipArchive::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

TZipEntryReader TZipArchive::Open(const std::string& name) {
    const TEntry* e = Find(name);
    if (!e) Fail(TZipFault::Damaged, "entry missing");
    if (e->Flags & 1) Fail(TZipFault::Unsupported, "encrypted entry");
    if (e->Method != 0 && e->Method != 8) Fail(TZipFault::Unsupported, "compression method");
    // Bounded before anything is made: the entry alone, what the archive gave before, the ratio.
    if (e->Size > limits_.EntryBytes || taken_ + e->Size > limits_.TotalBytes)
        Fail(TZipFault::TooLarge, "entry too large");
    if (e->Size >= limits_.RatioFreeBytes && e->Size / std::max<UInt64>(e->Packed, 1) > limits_.Ratio)
        Fail(TZipFault::TooLarge, "entry packed beyond the ratio");
    if (e->Method == 0 && e->Packed != e->Size) Fail(TZipFault::Damaged, "stored entry of two sizes");
    taken_ += e->Size;
    return TZipEntryReader(bytes_.data() + e->Data, e->Packed, e->Size, e->Crc, e->Method == 8, limits_);
}

std::string TZipArchive::Extract(const std::string& name) {
    TZipEntryReader r = Open(name);
    std::string out(std::size_t(r.Size()), '\0');
    std::size_t made = 0;
    while (std::size_t n = r.Read(out.data() + made, out.size() - made)) made += n;
    return out;
}

TZipEntryReader::TZipEntryReader(const char* packed, UInt64 packedSize, UInt64 size, Cardinal crc, bool deflated,
                                 const TZipLimits& limits)
    : packed_(packed), packedSize_(packedSize), size_(size), crc_(crc), sum_(Cardinal(crc32(0, nullptr, 0))),
      limits_(limits) {
    if (deflated)
        inflater_ = std::make_unique<TRawInflater>(reinterpret_cast<const Byte*>(packed), std::size_t(packedSize));
}

TZipEntryReader::~TZipEntryReader() = default;
TZipEntryReader::TZipEntryReader(TZipEntryReader&&) noexcept = default;

std::size_t TZipEntryReader::Read(char* out, std::size_t room) {
    if (done_) return 0;
    std::size_t n = 0;
    if (room > 0 && made_ < size_) {
        if (!inflater_) {
            n = std::size_t(std::min<UInt64>(room, size_ - made_));
            std::copy(packed_ + made_, packed_ + made_ + n, out);
        } else {
            n = inflater_->Read(reinterpret_cast<Byte*>(out), std::size_t(std::min<UInt64>(room, size_ - made_)));
            if (inflater_->Failed()) Fail(TZipFault::Damaged, "entry does not inflate");
            // Judged against the bytes the stream really takes, not the packed size it states.
            const UInt64 made = made_ + n;
            if (made >= limits_.RatioFreeBytes && made / std::max<UInt64>(inflater_->Consumed(), 1) > limits_.Ratio)
                Fail(TZipFault::TooLarge, "entry packed beyond the ratio");
        }
        sum_ = Crc(sum_, out, n);
        made_ += n;
    }
    if (n > 0) return n;
    // The end: the stream ends exactly at its stated packed size, with its stated size.
    if (inflater_) {
        Byte extra;
        if (!inflater_->Ended()) inflater_->Read(&extra, 1);
        if (!inflater_->Ended() || inflater_->Failed()) Fail(TZipFault::Damaged, "entry does not inflate to its size");
        if (inflater_->Consumed() != packedSize_) Fail(TZipFault::Damaged, "entry ends before its packed size");
    }
    if (made_ != size_) Fail(TZipFault::Damaged, "entry does not inflate to its size");
    if (sum_ != crc_) Fail(TZipFault::Damaged, "check value differs");
    done_ = true;
    return 0;
}
