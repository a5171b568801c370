// Reading a compound document: header, DIFAT, FAT, directory, mini stream and streams.
// Every sector number read from the file is checked before use, every chain walk stops at a
// sector it has seen before, and all offsets are 64-bit.
#include <cstring>

#include "platform/rtl/Bytes.h"
#include "platform/storage/StructuredStorage_p.h"

namespace stg_detail {

namespace {

const Byte Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

[[noreturn]] void Corrupt(const AnsiString& what) {
    Fail(stgCorrupt, "Invalid compound document: " + what);
}

// One 128-byte directory entry as read. Left, Right and Child are positions in the vector of raw
// entries, with NOSTREAM for none; an unused entry keeps these defaults.
struct TRawEntry {
    WideString Name;
    Byte Type = 0;
    Cardinal Left = NOSTREAM, Right = NOSTREAM, Child = NOSTREAM;
    Cardinal Start = 0;
    UInt64 Size = 0;
};

// Fills the tables of the document it refers to and has no other state, so LoadStream can make one
// just to use Chain and SectorOffset.
class TReader {
public:
    explicit TReader(TDocument& d) : d_(d) {}

    // The header takes up one sector's worth of bytes, so with 512-byte sectors sector 4 starts at
    // 5 * 512 = 2560. The cast comes first so that the addition cannot wrap in 32 bits.
    UInt64 SectorOffset(Cardinal s) const { return (UInt64(s) + 1) * d_.SectorSize; }

    // A sector that must lie wholly inside the file (tables and directory).
    const Byte* FullSector(Cardinal s, const char* what) const {
        if (s >= d_.SectorCount)
            Corrupt(Format("sector %u of the %s is past the end of the file", UInt64(s), what));
        UInt64 off = SectorOffset(s);
        // SectorCount also counts a last sector that is only partly there, so the number alone
        // does not prove that all its bytes exist.
        if (off + d_.SectorSize > d_.Image.size())
            Corrupt(Format("sector %u of the %s is cut short by the end of the file", UInt64(s), what));
        return d_.Image.data() + off;
    }

    // Follows a FAT chain; stops after `wanted` sectors when wanted is not 0.
    std::vector<Cardinal> Chain(Cardinal start, UInt64 wanted, const char* what) {
        // The result may be shorter than wanted: meeting ENDOFCHAIN early is no error here, and
        // callers compare the length themselves. A wanted of 0 walks to the end marker. The FAT
        // must be loaded first.
        std::vector<Cardinal> out;
        if (wanted != 0) out.reserve(std::size_t(std::min<UInt64>(wanted, d_.SectorCount)));
        // A bit a sector: a large file's walk touches little memory.
        d_.Seen.assign(std::size_t(d_.SectorCount), false);
        Cardinal s = start;
        UInt64 steps = 0;
        while (s != ENDOFCHAIN) {
            // Leaves before the next link is judged: with wanted 2 and a chain 7, 8, 9 the result
            // is 7, 8, and whatever follows 8 is not checked.
            if (wanted != 0 && out.size() == wanted) break;
            if (s > MAXREGSECT)
                Corrupt(Format("the chain of the %s holds the marker 0x%X", what, UInt64(s)));
            // Two limits are needed: SectorCount guards the index into Seen, the size of Fat
            // guards the link read below. The FAT may cover fewer sectors than the file has.
            if (s >= d_.SectorCount || s >= d_.Fat.size())
                Corrupt(Format("the chain of the %s names sector %u, which is out of range", what,
                               UInt64(s)));
            if (d_.Seen[s] || ++steps > d_.SectorCount)
                Corrupt(Format("the chain of the %s loops at sector %u", what, UInt64(s)));
            d_.Seen[s] = true;
            out.push_back(s);
            s = d_.Fat[s];
        }
        return out;
    }

    void Run();

private:
    void ReadFat(const Byte* h);
    std::vector<TRawEntry> ReadDirectory(Cardinal first);
    void BuildTree(const std::vector<TRawEntry>& raw);
    void ReadMiniStream(const TRawEntry& root, Cardinal firstMiniFat, Cardinal miniFatCount);

    TDocument& d_;
};

void TReader::Run() {
    const TImage& img = d_.Image;
    if (img.size() < 8 || std::memcmp(img.data(), Signature, 8) != 0)
        Fail(stgNotCompound, "Not a compound document");
    if (img.size() < 512) Corrupt("the header is cut short");
    const Byte* h = img.data();
    Word major = le::Load16(h + 0x1A);
    Word byteOrder = le::Load16(h + 0x1C);
    Word shift = le::Load16(h + 0x1E);
    Word miniShift = le::Load16(h + 0x20);
    if (byteOrder != 0xFFFE) Corrupt("bad byte-order mark");
    // Only these two pairs pass, so a sector size of 4096 stands for version 4 later, when
    // ReadDirectory decides whether to use the high half of a size.
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        Corrupt(Format("unsupported version %d with sector shift %d", int(major), int(shift)));
    if (miniShift != 6) Corrupt(Format("unsupported mini sector shift %d", int(miniShift)));
    if (le::Load32(h + 0x38) != MiniStreamCutoff) Corrupt("unsupported mini stream cutoff");
    d_.SectorSize = 1u << shift;
    if (img.size() < d_.SectorSize) Corrupt("the file ends inside its header sector");
    // Rounds up so that a partial last sector counts: 1300 bytes with 512-byte sectors give (1300
    // - 512 + 511) / 512 = 2, the second holding 276 bytes.
    d_.SectorCount = (UInt64(img.size()) - d_.SectorSize + d_.SectorSize - 1) / d_.SectorSize;
    if (d_.SectorCount > UInt64(MAXREGSECT) + 1) d_.SectorCount = UInt64(MAXREGSECT) + 1;

    // The order matters: ReadDirectory and ReadMiniStream walk chains through the FAT, and raw[0]
    // is known to be the root once ReadDirectory has returned.
    ReadFat(h);
    std::vector<TRawEntry> raw = ReadDirectory(le::Load32(h + 0x30));
    BuildTree(raw);
    ReadMiniStream(raw[0], le::Load32(h + 0x3C), le::Load32(h + 0x40));
}

void TReader::ReadFat(const Byte* h) {
    Cardinal fatCount = le::Load32(h + 0x2C);
    Cardinal firstDifat = le::Load32(h + 0x44);
    Cardinal difatCount = le::Load32(h + 0x48);
    if (fatCount > d_.SectorCount) Corrupt("more FAT sectors than the file holds");
    if (difatCount > d_.SectorCount) Corrupt("more DIFAT sectors than the file holds");

    std::vector<Cardinal> fatSectors;
    fatSectors.reserve(fatCount);
    for (unsigned i = 0; i < 109 && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(le::Load32(h + 0x4C + 4 * i));
    // The DIFAT chain is linked through its own sectors, not through the FAT.
    const unsigned perDifat = d_.SectorSize / 4 - 1;
    Cardinal s = firstDifat;
    std::vector<bool> seen;
    UInt64 steps = 0;
    // Runs only when the header's 109 slots were not enough; with 109 FAT sectors or fewer,
    // firstDifat is not looked at.
    while (fatSectors.size() < fatCount) {
        if (s == ENDOFCHAIN || s == FREESECT)
            Corrupt("the DIFAT ends before it lists every FAT sector");
        if (s >= d_.SectorCount)
            Corrupt(Format("the DIFAT names sector %u, which is out of range", UInt64(s)));
        if (seen.empty()) seen.assign(std::size_t(d_.SectorCount), false);
        if (seen[s] || ++steps > difatCount)
            Corrupt(Format("the DIFAT chain loops at sector %u", UInt64(s)));
        seen[s] = true;
        const Byte* p = FullSector(s, "DIFAT");
        for (unsigned i = 0; i < perDifat && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(le::Load32(p + 4 * i));
        s = le::Load32(p + 4 * perDifat);
    }

    const unsigned perSector = d_.SectorSize / 4;
    d_.Fat.reserve(std::size_t(fatCount) * perSector);
    // The list order gives the FAT its numbering: with 512-byte sectors the first FAT sector holds
    // the links of sectors 0 to 127, the second those of 128 to 255.
    for (Cardinal fs : fatSectors) {
        const Byte* p = FullSector(fs, "FAT");
        for (unsigned i = 0; i < perSector; ++i) d_.Fat.push_back(le::Load32(p + 4 * i));
    }
}

std::vector<TRawEntry> TReader::ReadDirectory(Cardinal first) {
    std::vector<Cardinal> chain = Chain(first, 0, "directory");
    if (chain.empty()) Corrupt("the directory is empty");
    const unsigned perSector = d_.SectorSize / DirEntrySize;
    std::vector<TRawEntry> raw;
    raw.reserve(chain.size() * perSector);
    for (Cardinal s : chain) {
        const Byte* p = FullSector(s, "directory");
        for (unsigned i = 0; i < perSector; ++i, p += DirEntrySize) {
            TRawEntry e;
            e.Type = p[0x42];
            if (e.Type != etUnused) {
                // The length is in bytes and includes the terminating zero: 10 means four
                // characters, and 2 an empty name. The upper limit of 64 keeps the name inside its
                // field at the start of the entry.
                Word nameLen = le::Load16(p + 0x40);
                if (nameLen < 2 || nameLen > 64 || nameLen % 2 != 0)
                    Corrupt(Format("directory entry %u has a bad name length %d",
                                   UInt64(raw.size()), int(nameLen)));
                for (unsigned c = 0; c + 1 < nameLen / 2u; ++c)
                    e.Name.push_back(char16_t(le::Load16(p + 2 * c)));
                e.Left = le::Load32(p + 0x44);
                e.Right = le::Load32(p + 0x48);
                e.Child = le::Load32(p + 0x4C);
                e.Start = le::Load32(p + 0x74);
                e.Size = le::Load32(p + 0x78);
                // Version 3 keeps only 32 bits of the size; the high word may hold anything.
                if (d_.SectorSize == 4096) e.Size |= UInt64(le::Load32(p + 0x7C)) << 32;
            }
            // Unused entries are kept too, because the links between entries are positions in this
            // vector.
            raw.push_back(std::move(e));
        }
    }
    if (raw[0].Type != etRoot) Corrupt("the first directory entry is not the root");
    return raw;
}

// Turns the raw sibling trees into Nodes, storage by storage, breadth first. The list of storages
// grows while it is worked through. nodeOf maps an entry's number to its node's index, as the two
// numberings differ.
void TReader::BuildTree(const std::vector<TRawEntry>& raw) {
    const Cardinal count = Cardinal(raw.size());
    std::vector<bool> visited(count, false);
    std::vector<int> nodeOf(count, -1);
    d_.Nodes.clear();
    TNode root;
    root.Name = raw[0].Name;
    root.Type = etRoot;
    d_.Nodes.push_back(root);
    nodeOf[0] = 0;
    visited[0] = true;

    std::vector<Cardinal> storages{0};  // storages whose children are still to be read
    std::vector<Cardinal> stack;
    for (std::size_t qi = 0; qi < storages.size(); ++qi) {
        Cardinal owner = storages[qi];
        int ownerNode = nodeOf[owner];
        // In-order walk of the owner's sibling tree; every entry is pushed at most once.
        Cardinal cur = raw[owner].Child;
        stack.clear();
        while (cur != NOSTREAM || !stack.empty()) {
            while (cur != NOSTREAM) {
                if (cur >= count)
                    Corrupt(Format("directory entry %u points to entry %u, which does not exist",
                                   UInt64(owner), UInt64(cur)));
                // visited is shared by all the sibling trees, so an entry claimed by two storages
                // is refused as well as a loop, and the walk must end.
                if (visited[cur])
                    Corrupt(Format("directory entry %u is reached twice (a loop in the directory)",
                                   UInt64(cur)));
                visited[cur] = true;
                if (raw[cur].Type != etStorage && raw[cur].Type != etStream)
                    Corrupt(Format("directory entry %u of type %d stands in the tree",
                                   UInt64(cur), int(raw[cur].Type)));
                stack.push_back(cur);
                cur = raw[cur].Left;
            }
            // The leftmost pending entry comes next, then its right subtree. If the child is entry
            // 2, with 1 on its left and 3 on its right, the nodes come out as 1, 2, 3.
            cur = stack.back();
            stack.pop_back();
            TNode n;
            n.Name = raw[cur].Name;
            n.Type = TEntryType(raw[cur].Type);
            n.Parent = ownerNode;
            n.Depth = d_.Nodes[ownerNode].Depth + 1;
            n.Start = raw[cur].Start;
            n.Size = n.Type == etStream ? raw[cur].Size : 0;
            if (n.Depth > MaxStorageDepth) Corrupt("storages are nested too deeply");
            int idx = int(d_.Nodes.size());
            d_.Nodes.push_back(std::move(n));
            // Looked up by index again, because the push_back above may have moved the nodes.
            d_.Nodes[ownerNode].Children.push_back(idx);
            nodeOf[cur] = idx;
            if (raw[cur].Type == etStorage) storages.push_back(cur);
            cur = raw[cur].Right;
        }
    }
}

void TReader::ReadMiniStream(const TRawEntry& root, Cardinal firstMiniFat, Cardinal miniFatCount) {
    UInt64 size = root.Size;
    if (size > 0) {
        UInt64 wanted = (size + d_.SectorSize - 1) / d_.SectorSize;
        if (wanted > d_.SectorCount) Corrupt("the mini stream is larger than the file");
        std::vector<Cardinal> chain = Chain(root.Start, wanted, "mini stream");
        if (chain.size() < wanted) Corrupt("the mini stream is longer than its sector chain");
        d_.MiniStream.resize(std::size_t(size));
        UInt64 done = 0;
        for (Cardinal s : chain) {
            // Only the bytes in use are checked and copied, so the file may end inside the last
            // sector: with 512-byte sectors a size of 700 takes 512 bytes and then 188.
            UInt64 n = std::min<UInt64>(d_.SectorSize, size - done);
            UInt64 off = SectorOffset(s);
            if (off + n > d_.Image.size()) Corrupt("the mini stream runs past the end of the file");
            std::memcpy(d_.MiniStream.data() + done, d_.Image.data() + off, std::size_t(n));
            done += n;
        }
    }
    // Either marker means there is no mini FAT. MiniFat then stays empty, and LoadStream refuses a
    // small stream that has data.
    if (firstMiniFat != ENDOFCHAIN && firstMiniFat != FREESECT) {
        if (miniFatCount > d_.SectorCount) Corrupt("more mini FAT sectors than the file holds");
        std::vector<Cardinal> chain = Chain(firstMiniFat, 0, "mini FAT");
        const unsigned perSector = d_.SectorSize / 4;
        d_.MiniFat.reserve(chain.size() * perSector);
        for (Cardinal s : chain) {
            const Byte* p = FullSector(s, "mini FAT");
            for (unsigned i = 0; i < perSector; ++i) d_.MiniFat.push_back(le::Load32(p + 4 * i));
        }
    }
}

}  // namespace

// Image must be set first, and the document must be fresh: Fat and MiniFat are appended to, not
// cleared.
void TDocument::Parse() { TReader(*this).Run(); }

// Locates a stream on first use. A small or empty one gets its bytes in Data; one of 4096 bytes or
// more gets only Runs and SectorTotal. Loaded is set last, so a failed check leaves it false.
void TDocument::LoadStream(TNode& n) {
    if (n.Loaded) return;
    TReader r(*this);
    auto data = std::make_shared<std::vector<Byte>>();
    const AnsiString what = "stream \"" + NameText(n.Name) + "\"";
    if (n.Size > 0 && n.Size < MiniStreamCutoff) {
        UInt64 miniCount = (UInt64(MiniStream.size()) + MiniSectorSize - 1) / MiniSectorSize;
        UInt64 wanted = (n.Size + MiniSectorSize - 1) / MiniSectorSize;
        if (wanted > miniCount) Corrupt(what + " is larger than the mini stream");
        data->resize(std::size_t(n.Size));
        // Mini sectors are few; a local visited set keeps their walk finite.
        std::vector<bool> seen(std::size_t(miniCount), false);
        Cardinal s = n.Start;
        UInt64 done = 0;
        for (UInt64 k = 0; k < wanted; ++k) {
            if (s == ENDOFCHAIN) Corrupt(what + " is longer than its mini sector chain");
            if (s >= miniCount || s >= MiniFat.size())
                Corrupt(Format("%s names mini sector %u, which is out of range", what, UInt64(s)));
            if (seen[s]) Corrupt(Format("the mini chain of %s loops at mini sector %u", what, UInt64(s)));
            seen[s] = true;
            // Mini sector 5 starts at byte 320 of the mini stream. A stream of 100 bytes takes 64
            // from its first mini sector and 36 from its second.
            UInt64 off = UInt64(s) * MiniSectorSize;
            UInt64 len = std::min<UInt64>(MiniSectorSize, n.Size - done);
            if (off + len > MiniStream.size()) Corrupt(what + " runs past the end of the mini stream");
            std::memcpy(data->data() + done, MiniStream.data() + off, std::size_t(len));
            done += len;
            s = MiniFat[s];
        }
    } else if (n.Size > 0) {
        UInt64 wanted = (n.Size + SectorSize - 1) / SectorSize;
        if (wanted > SectorCount) Corrupt(what + " is larger than the file");
        std::vector<Cardinal> chain = r.Chain(n.Start, wanted, what.c_str());
        if (chain.size() < wanted) Corrupt(what + " is longer than its sector chain");
        UInt64 done = 0, k = 0, previous = 0;
        for (Cardinal s : chain) {
            UInt64 len = std::min<UInt64>(SectorSize, n.Size - done);
            UInt64 off = r.SectorOffset(s);
            if (off + len > Image.size()) Corrupt(what + " runs past the end of the file");
            // A new run starts when a sector does not directly follow the one before. With
            // 512-byte sectors a chain 4, 5, 9 lies at 2560, 3072 and 5120 and gives the runs {0,
            // 2560} and {2, 5120}. The first sector is tested apart because previous has no
            // meaning yet.
            if (k == 0 || off != previous + SectorSize) n.Runs.push_back({k, off});
            previous = off;
            done += len;
            ++k;
        }
        n.SectorTotal = k;
        n.Loaded = true;
        return;
    }
    n.Data = std::move(data);
    n.Loaded = true;
}

}  // namespace stg_detail

// Looks at the signature only, so true does not mean that Parse will succeed. The size is tested
// first to keep memcmp within the data.
bool StgIsStorageMemory(const Byte* data, std::size_t size) {
    return size >= 8 && std::memcmp(data, stg_detail::Signature, 8) == 0;
}
