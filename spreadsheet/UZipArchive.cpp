#include "spreadsheet/UZipArchive.h"

#include <zlib.h>

#include <algorithm>

#include "platform/rtl/Bytes.h"
#include "platform/rtl/Deflate.h"

namespace {

constexpr Cardinal LocalSig = 0x04034B50, CentralSig = 0x02014B50, EndSig = 0x06054B50;
constexpr std::size_t EndSize = 22, CentralSize = 46, LocalSize = 30;

[[noreturn]] void Fail(TZipFault fault, const char* what) { throw EZipError(fault, AnsiString("Zip archive: ") + what); }

std::string Folded(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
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
    const Word disk = le::Load16(e + 4), dirDisk = le::Load16(e + 6);
    const Word onDisk = le::Load16(e + 8), count = le::Load16(e + 10);
    const Cardinal dirSize = le::Load32(e + 12), dirOffset = le::Load32(e + 16);
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) Fail(TZipFault::Zip64, "zip64");
    if (disk != 0 || dirDisk != 0 || onDisk != count) Fail(TZipFault::Unsupported, "split archive");
    if (UInt64(dirOffset) + dirSize > end) Fail(TZipFault::Damaged, "central directory outside the archive");

    UInt64 at = dirOffset;
    const UInt64 dirEnd = UInt64(dirOffset) + dirSize;
    for (Word i = 0; i < count; ++i) {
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
        if (entry.Packed == 0xFFFFFFFF || entry.Size == 0xFFFFFFFF || entry.Offset == 0xFFFFFFFF)
            Fail(TZipFault::Zip64, "zip64 entry");
        if (at + CentralSize + nameLen + extraLen + commentLen > dirEnd)
            Fail(TZipFault::Damaged, "central directory cut short");
        std::string name(reinterpret_cast<const char*>(c + CentralSize), nameLen);
        at += CentralSize + nameLen + extraLen + commentLen;
        // The first of two entries by one name is the one taken.
        folded_.emplace(Folded(name), name);
        entries_.emplace(std::move(name), entry);
    }
}

const TZipArchive::TEntry* TZipArchive::Find(const std::string& name) const {
    auto it = entries_.find(name);
    if (it != entries_.end()) return &it->second;
    auto f = folded_.find(Folded(name));
    return f == folded_.end() ? nullptr : &entries_.at(f->second);
}

std::vector<std::string> TZipArchive::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, entry] : entries_) out.push_back(name);
    return out;
}

std::string TZipArchive::Extract(const std::string& name) {
    const TEntry* e = Find(name);
    if (!e) Fail(TZipFault::Damaged, "entry missing");
    if (e->Flags & 1) Fail(TZipFault::Unsupported, "encrypted entry");
    if (e->Method != 0 && e->Method != 8) Fail(TZipFault::Unsupported, "compression method");
    // Bounded before anything is made: the entry alone, what the archive gave before, the ratio.
    if (e->Size > limits_.EntryBytes || taken_ + e->Size > limits_.TotalBytes)
        Fail(TZipFault::TooLarge, "entry too large");
    if (e->Size >= limits_.RatioFreeBytes && e->Size / std::max<UInt64>(e->Packed, 1) > limits_.Ratio)
        Fail(TZipFault::TooLarge, "entry packed beyond the ratio");
    const Byte* const b = reinterpret_cast<const Byte*>(bytes_.data());
    const UInt64 n = bytes_.size();
    if (e->Offset + LocalSize > n || le::Load32(b + e->Offset) != LocalSig) Fail(TZipFault::Damaged, "bad local header");
    const UInt64 data = e->Offset + LocalSize + le::Load16(b + e->Offset + 26) + le::Load16(b + e->Offset + 28);
    if (data > n || e->Packed > n - data) Fail(TZipFault::Damaged, "entry cut short");
    std::string out;
    if (e->Method == 0) {
        if (e->Packed != e->Size) Fail(TZipFault::Damaged, "stored entry of two sizes");
        out.assign(bytes_, std::size_t(data), std::size_t(e->Size));
    } else {
        std::vector<Byte> inflated;
        if (!InflateRawBytes(b + data, std::size_t(e->Packed), std::size_t(e->Size), inflated))
            Fail(TZipFault::Damaged, "entry does not inflate to its size");
        out.assign(inflated.begin(), inflated.end());
    }
    // zlib's crc32 counts in 32 bits: large entries in slices.
    uLong crc = crc32(0, nullptr, 0);
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t slice = std::min<std::size_t>(out.size() - at, 1u << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(out.data() + at), uInt(slice));
        at += slice;
    }
    if (Cardinal(crc) != e->Crc) Fail(TZipFault::Damaged, "check value differs");
    taken_ += e->Size;
    return out;
}
