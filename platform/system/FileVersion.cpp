// The fixed file version of a Windows program file, read from its version resource. The
// file is untrusted: every offset and count read from it is checked before use.
#include <algorithm>
#include <memory>

#include "platform/system/Windows.h"

namespace {

constexpr DWORD RtVersion = 16;
constexpr DWORD SubdirectoryBit = 0x80000000u;
constexpr DWORD FixedInfoSignature = 0xFEEF04BDu;
// The resource tree is read whole; a real one is far smaller.
constexpr UInt64 MaxResourceBytes = 64u << 20;

class TFileBytes {
public:
    explicit TFileBytes(std::FILE* f) : f_(f) {
        if (f_ && std::fseek(f_, 0, SEEK_END) == 0) {
            long n = std::ftell(f_);
            size_ = n > 0 ? UInt64(n) : 0;
        }
    }
    UInt64 Size() const { return size_; }
    bool Read(UInt64 offset, void* buf, UInt64 n) const {
        if (offset > size_ || n > size_ - offset) return false;
        if (std::fseek(f_, long(offset), SEEK_SET) != 0) return false;
        return std::fread(buf, 1, n, f_) == n;
    }
    bool U16(UInt64 offset, Word& v) const {
        Byte b[2];
        if (!Read(offset, b, 2)) return false;
        v = Word(b[0] | b[1] << 8);
        return true;
    }
    bool U32(UInt64 offset, DWORD& v) const {
        Byte b[4];
        if (!Read(offset, b, 4)) return false;
        v = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
        return true;
    }

private:
    std::FILE* f_;
    UInt64 size_ = 0;
};

// Little-endian reads inside a buffer; false past its end.
struct TBuffer {
    std::vector<Byte> bytes;
    bool U16(UInt64 offset, Word& v) const {
        if (offset > bytes.size() || bytes.size() - offset < 2) return false;
        v = Word(bytes[offset] | bytes[offset + 1] << 8);
        return true;
    }
    bool U32(UInt64 offset, DWORD& v) const {
        if (offset > bytes.size() || bytes.size() - offset < 4) return false;
        v = DWORD(bytes[offset]) | DWORD(bytes[offset + 1]) << 8 |
            DWORD(bytes[offset + 2]) << 16 | DWORD(bytes[offset + 3]) << 24;
        return true;
    }
};

struct TSection {
    DWORD VirtualAddress = 0, VirtualSize = 0, RawSize = 0, RawPointer = 0;
};

// The file range of an RVA: its offset and the raw bytes of its section from there on.
bool RvaToFile(const std::vector<TSection>& sections, DWORD rva, UInt64& offset,
               UInt64& available) {
    for (const auto& s : sections) {
        if (rva < s.VirtualAddress) continue;
        const UInt64 delta = UInt64(rva) - s.VirtualAddress;
        if (delta >= s.RawSize) continue;
        offset = UInt64(s.RawPointer) + delta;
        available = UInt64(s.RawSize) - delta;
        return true;
    }
    return false;
}

// One directory of the resource tree: the entry with the given id, or the first entry.
bool FindEntry(const TBuffer& tree, UInt64 dirOffset, bool anyEntry, DWORD id, DWORD& data) {
    Word named = 0, ids = 0;
    if (!tree.U16(dirOffset + 12, named) || !tree.U16(dirOffset + 14, ids)) return false;
    const UInt64 count = UInt64(named) + ids;
    for (UInt64 k = 0; k < count; ++k) {
        const UInt64 entry = dirOffset + 16 + 8 * k;
        DWORD name = 0, value = 0;
        if (!tree.U32(entry, name) || !tree.U32(entry + 4, value)) return false;
        if (anyEntry || (!(name & SubdirectoryBit) && name == id)) {
            data = value;
            return true;
        }
    }
    return false;
}

bool ReadSections(const TFileBytes& file, std::vector<TSection>& sections, DWORD& rsrcRva) {
    Word mz = 0;
    DWORD peOffset = 0, signature = 0;
    if (!file.U16(0, mz) || mz != 0x5A4D) return false;  // "MZ"
    if (!file.U32(0x3C, peOffset) || !file.U32(peOffset, signature)) return false;
    if (signature != 0x00004550) return false;  // "PE\0\0"
    const UInt64 coff = UInt64(peOffset) + 4;
    Word sectionCount = 0, optionalSize = 0, magic = 0;
    if (!file.U16(coff + 2, sectionCount) || !file.U16(coff + 16, optionalSize)) return false;
    const UInt64 optional = coff + 20;
    if (!file.U16(optional, magic)) return false;
    UInt64 countAt, directories;
    if (magic == 0x10B) {
        countAt = 92;
        directories = 96;
    } else if (magic == 0x20B) {
        countAt = 108;
        directories = 112;
    } else {
        return false;
    }
    DWORD directoryCount = 0;
    if (!file.U32(optional + countAt, directoryCount) || directoryCount < 3) return false;
    // The resource entry (the third) must lie inside the declared optional header.
    if (directories + 3 * 8 > optionalSize) return false;
    if (!file.U32(optional + directories + 2 * 8, rsrcRva) || rsrcRva == 0) return false;

    const UInt64 table = optional + optionalSize;
    for (UInt64 i = 0; i < sectionCount; ++i) {
        const UInt64 at = table + 40 * i;
        TSection s;
        if (!file.U32(at + 8, s.VirtualSize) || !file.U32(at + 12, s.VirtualAddress) ||
            !file.U32(at + 16, s.RawSize) || !file.U32(at + 20, s.RawPointer))
            return false;
        sections.push_back(s);
    }
    return true;
}

}  // namespace

bool GetFileVersion(const AnsiString& fileName, TFileVersion& out) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenStreamFile(fileName, "rb"),
                                                      &std::fclose);
    if (!f) return false;
    const TFileBytes file(f.get());

    std::vector<TSection> sections;
    DWORD rsrcRva = 0;
    if (!ReadSections(file, sections, rsrcRva)) return false;

    UInt64 treeOffset = 0, treeBytes = 0;
    if (!RvaToFile(sections, rsrcRva, treeOffset, treeBytes)) return false;
    if (treeOffset >= file.Size()) return false;
    treeBytes = std::min({treeBytes, file.Size() - treeOffset, MaxResourceBytes});
    TBuffer tree;
    tree.bytes.resize(treeBytes);
    if (!file.Read(treeOffset, tree.bytes.data(), treeBytes)) return false;

    // Type RT_VERSION, then the first name, then the first language.
    DWORD level = 0;
    if (!FindEntry(tree, 0, false, RtVersion, level) || !(level & SubdirectoryBit)) return false;
    if (!FindEntry(tree, level & ~SubdirectoryBit, true, 0, level) || !(level & SubdirectoryBit))
        return false;
    if (!FindEntry(tree, level & ~SubdirectoryBit, true, 0, level) || (level & SubdirectoryBit))
        return false;
    DWORD dataRva = 0, dataSize = 0;
    if (!tree.U32(level, dataRva) || !tree.U32(UInt64(level) + 4, dataSize)) return false;

    UInt64 dataOffset = 0, dataAvailable = 0;
    if (!RvaToFile(sections, dataRva, dataOffset, dataAvailable)) return false;
    TBuffer info;
    // VS_VERSIONINFO counts its length in a WORD.
    info.bytes.resize(std::min<UInt64>({dataSize, dataAvailable, 0xFFFF}));
    if (!file.Read(dataOffset, info.bytes.data(), info.bytes.size())) return false;

    Word length = 0, valueLength = 0;
    if (!info.U16(0, length) || !info.U16(2, valueLength)) return false;
    static const char key[] = "VS_VERSION_INFO";
    for (UInt64 i = 0; i < sizeof key; ++i) {  // the key and its terminating zero
        Word c = 0;
        if (!info.U16(6 + 2 * i, c) || c != Word(Byte(key[i]))) return false;
    }
    const UInt64 fixed = (6 + 2 * sizeof key + 3) & ~UInt64(3);
    if (valueLength < 52 || fixed + 52 > length || fixed + 52 > info.bytes.size()) return false;
    DWORD signature = 0, ms = 0, ls = 0;
    if (!info.U32(fixed, signature) || signature != FixedInfoSignature) return false;
    if (!info.U32(fixed + 8, ms) || !info.U32(fixed + 12, ls)) return false;
    out.Major = Word(ms >> 16);
    out.Minor = Word(ms & 0xFFFF);
    out.Release = Word(ls >> 16);
    out.Build = Word(ls & 0xFFFF);
    return true;
}
