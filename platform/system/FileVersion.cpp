// The version data of a Windows program file, read from its version resource, and the
// values in it (the fixed part, the translations, the string tables). The file is
// untrusted: every offset and count read from it is checked before use.
#include <algorithm>
#include <memory>

#include "platform/rtl/Bytes.h"
#include "platform/system/Windows.h"

namespace {

constexpr DWORD RtVersion = 16;
// The top bit serves twice: in an entry's first field it marks a name given as text instead of an
// id, in the second an offset that leads to another directory instead of a data entry.
constexpr DWORD SubdirectoryBit = 0x80000000u;
constexpr DWORD FixedInfoSignature = 0xFEEF04BDu;
// The resource tree is read whole; a real one is far smaller.
constexpr UInt64 MaxResourceBytes = 64u << 20;

// Borrows the file, which the caller closes. A null file or one that cannot seek has size 0, so
// reads from it fail at the range check.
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
        // Compares with what is left, since offset + n could wrap. With size 100 and offset 96, a
        // read of 8 is refused because 4 bytes remain.
        if (offset > size_ || n > size_ - offset) return false;
        if (std::fseek(f_, long(offset), SEEK_SET) != 0) return false;
        return std::fread(buf, 1, n, f_) == n;
    }
    bool U16(UInt64 offset, Word& v) const {
        Byte b[2];
        if (!Read(offset, b, 2)) return false;
        v = le::Load16(b);
        return true;
    }
    bool U32(UInt64 offset, DWORD& v) const {
        Byte b[4];
        if (!Read(offset, b, 4)) return false;
        v = le::Load32(b);
        return true;
    }

private:
    std::FILE* f_;
    UInt64 size_ = 0;
};

// Little-endian reads inside a buffer; false past its end.
struct TBuffer {
    // A reference: the vector must outlive this reader and keep its bytes.
    const std::vector<Byte>& bytes;
    bool U16(UInt64 offset, Word& v) const {
        if (offset > bytes.size() || bytes.size() - offset < 2) return false;
        v = le::Load16(&bytes[offset]);
        return true;
    }
    bool U32(UInt64 offset, DWORD& v) const {
        if (offset > bytes.size() || bytes.size() - offset < 4) return false;
        v = le::Load32(&bytes[offset]);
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
        // Measured against the raw size, because what a section has beyond that in memory is not
        // in the file. With VirtualAddress 0x3000, RawPointer 0x1200 and RawSize 0x400, the RVA
        // 0x3010 gives offset 0x1210 and 0x3F0 bytes available.
        if (delta >= s.RawSize) continue;
        offset = UInt64(s.RawPointer) + delta;
        available = UInt64(s.RawSize) - delta;
        return true;
    }
    return false;
}

// One directory of the resource tree: the entry with the given id, or the first entry.
bool FindEntry(const TBuffer& tree, UInt64 dirOffset, bool anyEntry, DWORD id, DWORD& data) {
    // A directory has a 16-byte header, with the counts of its named and numbered entries at 12
    // and 14, and then 8 bytes for each entry. A count larger than the tree ends in a failed read.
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

// Follows the headers: the DOS header gives the PE signature's place at 0x3C, then come the
// 20-byte COFF header, the optional header and the section table. False means no PE file, a
// damaged one or one without resources; sections may then be partly filled.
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
    // 32-bit (0x10B) and 64-bit (0x20B) images differ in field widths, which moves the directory
    // count and the directories 16 bytes on in the latter.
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

    // The table starts where the declared size of the optional header ends, whatever number of
    // directories that header holds. Each row takes 40 bytes.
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

// A node of the version data: length, value length, type, key, then the value and the
// children, each on a 4-byte boundary.
struct TNode {
    // Offsets from the start of the buffer. ValueStart and Children never pass End, and Children
    // equal to End means that there are none.
    UInt64 Start = 0, End = 0, ValueStart = 0, ValueBytes = 0, Children = 0;
    WideString Key;
};

// Rounds up to a multiple of 4: 38 gives 40, and 40 stays.
UInt64 Align4(UInt64 v) { return (v + 3) & ~UInt64(3); }

bool ReadNode(const TBuffer& info, UInt64 start, UInt64 limit, TNode& node) {
    Word length = 0, valueLength = 0, type = 0;
    if (!info.U16(start, length) || !info.U16(start + 2, valueLength) || !info.U16(start + 4, type))
        return false;
    // The minimum of 6 is the three words just read; it also makes every node end past its start,
    // which the walk in VerQueryValue relies on. The limit keeps a child inside its parent.
    if (length < 6 || start + length > limit) return false;
    node.Start = start;
    node.End = start + length;
    node.Key.clear();
    UInt64 at = start + 6;
    for (;; at += 2) {
        Word c = 0;
        if (at + 2 > node.End || !info.U16(at, c)) return false;
        if (c == 0) break;
        node.Key += char16_t(c);
    }
    // For VS_VERSION_INFO at 0, the 15 characters start at 6 and the terminator lies at 36, so the
    // value starts at Align4(38) = 40. A fixed part of 52 bytes then puts the children at 92. The
    // bound matters for a node that ends right after its key, where rounding up would pass End.
    node.ValueStart = std::min(Align4(at + 2), node.End);
    // Text values count their characters, binary ones their bytes.
    const UInt64 bytes = type == 1 ? 2 * UInt64(valueLength) : valueLength;
    // A declared value that overruns the node is cut at its end, and the line below then leaves no
    // children.
    node.ValueBytes = std::min(bytes, node.End - node.ValueStart);
    node.Children = std::min(Align4(node.ValueStart + bytes), node.End);
    return true;
}

// Folds ASCII letters alone; other characters must match exactly.
bool SameKey(const WideString& a, const WideString& b) {
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char16_t x, char16_t y) {
               return fold(x) == fold(y);
           });
}

}  // namespace

// Finds the resource section through the headers, descends the three levels of its tree to a data
// entry, and copies the version block that entry names. The output is written in the last step, so
// a failure leaves the caller's data as it was.
bool GetFileVersionInfo(const AnsiString& fileName, std::vector<Byte>& data) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(OpenStreamFile(fileName, "rb"),
                                                      &std::fclose);
    if (!f) return false;
    const TFileBytes file(f.get());

    std::vector<TSection> sections;
    DWORD rsrcRva = 0;
    if (!ReadSections(file, sections, rsrcRva)) return false;

    UInt64 treeOffset = 0, treeBytes = 0;
    if (!RvaToFile(sections, rsrcRva, treeOffset, treeBytes)) return false;
    // The section table may name a place past the end of the file; without this test the
    // subtraction below would wrap.
    if (treeOffset >= file.Size()) return false;
    treeBytes = std::min({treeBytes, file.Size() - treeOffset, MaxResourceBytes});
    std::vector<Byte> treeBuffer(treeBytes);
    if (!file.Read(treeOffset, treeBuffer.data(), treeBytes)) return false;
    const TBuffer tree{treeBuffer};

    // Type RT_VERSION, then the first name, then the first language.
    DWORD level = 0;
    // Offsets in the tree count from its own start, so they index the buffer directly once the top
    // bit is removed. The first two levels must lead to a directory, the third to a data entry.
    if (!FindEntry(tree, 0, false, RtVersion, level) || !(level & SubdirectoryBit)) return false;
    if (!FindEntry(tree, level & ~SubdirectoryBit, true, 0, level) || !(level & SubdirectoryBit))
        return false;
    if (!FindEntry(tree, level & ~SubdirectoryBit, true, 0, level) || (level & SubdirectoryBit))
        return false;
    DWORD dataRva = 0, dataSize = 0;
    // Unlike the offsets in the tree, this address is relative to the loaded image, so it has to
    // go through the sections again.
    if (!tree.U32(level, dataRva) || !tree.U32(UInt64(level) + 4, dataSize)) return false;

    UInt64 dataOffset = 0, dataAvailable = 0;
    if (!RvaToFile(sections, dataRva, dataOffset, dataAvailable)) return false;
    // VS_VERSIONINFO counts its length in a WORD.
    std::vector<Byte> bytes(std::min<UInt64>({dataSize, dataAvailable, 0xFFFF}));
    if (!file.Read(dataOffset, bytes.data(), bytes.size())) return false;

    TNode root;
    if (!ReadNode(TBuffer{bytes}, 0, bytes.size(), root) || root.Key != u"VS_VERSION_INFO")
        return false;
    // Drops what follows the block's own length, such as padding.
    bytes.resize(root.End);
    data = std::move(bytes);
    return true;
}

// Walks from the root one key at a time; the result is a pointer into data, valid while that
// vector lives unchanged. The size is in bytes for texts too. On failure value and bytes are left
// untouched.
bool VerQueryValue(const std::vector<Byte>& data, const AnsiString& subBlock, const Byte*& value,
                   unsigned& bytes) {
    const TBuffer info{data};
    TNode node;
    if (!ReadNode(info, 0, data.size(), node)) return false;
    std::size_t at = 0;
    while (at < subBlock.size()) {
        std::size_t end = subBlock.find('\\', at);
        if (end == AnsiString::npos) end = subBlock.size();
        const WideString key = cp949::ToWide(subBlock.substr(at, end - at));
        at = end + 1;
        // Skips the empty piece before a leading backslash. "\" alone therefore stays at the root,
        // whose value is the fixed part.
        if (key.empty()) continue;
        // Children follow one another; each starts past the last, so the walk ends.
        bool found = false;
        TNode child;
        for (UInt64 c = node.Children; c < node.End; c = Align4(child.End)) {
            if (!ReadNode(info, c, node.End, child)) return false;
            if (SameKey(child.Key, key)) {
                found = true;
                break;
            }
        }
        if (!found) return false;
        node = child;
    }
    value = data.data() + node.ValueStart;
    bytes = unsigned(node.ValueBytes);
    return true;
}

// Leaves out unchanged unless the file has a fixed part of at least 52 bytes with the right
// signature.
bool GetFileVersion(const AnsiString& fileName, TFileVersion& out) {
    std::vector<Byte> info;
    if (!GetFileVersionInfo(fileName, info)) return false;
    const Byte* fixed = nullptr;
    unsigned bytes = 0;
    if (!VerQueryValue(info, "\\", fixed, bytes) || bytes < 52) return false;
    if (le::Load32(fixed) != FixedInfoSignature) return false;
    // Each of the two words holds two numbers, the higher one in its upper half: 0x00020005 in the
    // first gives Major 2 and Minor 5.
    const DWORD ms = le::Load32(fixed + 8), ls = le::Load32(fixed + 12);
    out.Major = Word(ms >> 16);
    out.Minor = Word(ms & 0xFFFF);
    out.Release = Word(ls >> 16);
    out.Build = Word(ls & 0xFFFF);
    return true;
}
