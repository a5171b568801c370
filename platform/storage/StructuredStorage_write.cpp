// Laying out a compound document: version 3, 512-byte sectors. Sector order: FAT, DIFAT,
// directory, mini FAT, mini stream, then the large streams in directory order.
#include <cstring>

#include "platform/rtl/Bytes.h"
#include "platform/storage/StructuredStorage_p.h"

namespace stg_detail {

namespace {

constexpr unsigned SS = 512;
constexpr unsigned PerFat = SS / 4;
// The last slot of a DIFAT sector links to the next one.
constexpr unsigned PerDifat = SS / 4 - 1;
constexpr unsigned HeaderDifat = 109;

// Rounds up, and 0 gives 0. CeilDiv(4097, 512) is 4608 / 512 = 9.
UInt64 CeilDiv(UInt64 a, UInt64 b) { return (a + b - 1) / b; }

// A directory entry being planned. Its position in the vector is its directory number; Node is the
// index into Nodes, which may differ.
struct TEntry {
    int Node = -1;
    Cardinal Left = NOSTREAM, Right = NOSTREAM, Child = NOSTREAM;
    Byte Color = 1;  // 0 red, 1 black
    Cardinal Start = ENDOFCHAIN;
    UInt64 Size = 0;
};

// A balanced tree over sorted siblings: split at the middle, so every missing child sits on
// one of the two deepest levels. Colouring the deepest level red (the root stays black) then
// gives every path the same number of black entries: a valid red-black tree.
Cardinal BuildTree(std::vector<TEntry>& e, const std::vector<Cardinal>& sorted, int lo, int hi,
                   int depth, std::vector<int>& depthOf, int& maxDepth) {
    // The range must be in name order. Four siblings split at index 1: 0 hangs on its left, 2 on
    // its right and 3 under 2. The depths are 1, 0, 1, 2, so only the last becomes red.
    if (lo > hi) return NOSTREAM;
    int mid = lo + (hi - lo) / 2;
    Cardinal me = sorted[mid];
    depthOf[me] = depth;
    if (depth > maxDepth) maxDepth = depth;
    e[me].Left = BuildTree(e, sorted, lo, mid - 1, depth + 1, depthOf, maxDepth);
    e[me].Right = BuildTree(e, sorted, mid + 1, hi, depth + 1, depthOf, maxDepth);
    return me;
}

}  // namespace

// Plans the whole layout first, since the sector numbers depend on the sizes of the parts before
// them, then fills one zeroed image. Nodes that cannot be reached from the root are left out.
std::vector<Byte> TDocument::Serialize() const {
    // Directory order: breadth first from the root.
    std::vector<int> order{0};
    for (std::size_t i = 0; i < order.size(); ++i)
        for (int c : Nodes[order[i]].Children) order.push_back(c);
    std::vector<Cardinal> dirOf(Nodes.size(), NOSTREAM);
    for (std::size_t i = 0; i < order.size(); ++i) dirOf[order[i]] = Cardinal(i);
    const std::size_t n = order.size();
    std::vector<TEntry> e(n);
    for (std::size_t i = 0; i < n; ++i) e[i].Node = order[i];

    std::vector<int> depthOf(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const TNode& node = Nodes[order[i]];
        if (node.Type == etStream || node.Children.empty()) continue;
        std::vector<Cardinal> sorted;
        for (int c : node.Children) sorted.push_back(dirOf[c]);
        int maxDepth = 0;
        e[i].Child = BuildTree(e, sorted, 0, int(sorted.size()) - 1, 0, depthOf, maxDepth);
        // A lone child has maxDepth 0 and stays black, being the root of its tree.
        for (Cardinal s : sorted) e[s].Color = (maxDepth > 0 && depthOf[s] == maxDepth) ? 0 : 1;
    }

    // Streams: small ones into the mini stream, the others into sectors of their own.
    UInt64 miniSectors = 0, bigSectors = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TNode& node = Nodes[order[i]];
        if (node.Type != etStream) continue;
        UInt64 size = node.Data ? node.Data->size() : 0;
        // The size field written below has 32 bits.
        if (size > 0xFFFFFFFFull)
            Fail(stgTooLarge, "Stream \"" + NameText(node.Name) + "\" is larger than 4 GB");
        e[i].Size = size;
        if (size == 0) continue;
        if (size < MiniStreamCutoff) {
            // Mini sectors are handed out in directory order: after a 100-byte stream, which takes
            // 0 and 1, the next small one starts at 2. Large streams get their start later, once
            // the size of the FAT is known.
            e[i].Start = Cardinal(miniSectors);
            miniSectors += CeilDiv(size, MiniSectorSize);
        } else {
            bigSectors += CeilDiv(size, SS);
        }
    }
    const UInt64 miniStreamBytes = miniSectors * MiniSectorSize;
    const UInt64 miniStreamSectors = CeilDiv(miniStreamBytes, SS);
    const UInt64 miniFatSectors = CeilDiv(miniSectors * 4, SS);
    const UInt64 dirSectors = CeilDiv(n * DirEntrySize, SS);
    const UInt64 dataSectors = dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
    // The FAT must also map itself and the DIFAT, so its size is found by trying. With 128 data
    // sectors one FAT sector is too few, as 129 > 128; two hold 130 of 256. The loop ends because
    // another FAT sector adds 128 slots and costs at most two sectors.
    UInt64 fatSectors = CeilDiv(dataSectors, PerFat), difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > HeaderDifat ? CeilDiv(fatSectors - HeaderDifat, PerDifat) : 0;
        if (dataSectors + fatSectors + difatSectors <= fatSectors * PerFat) break;
        ++fatSectors;
    }
    const UInt64 total = dataSectors + fatSectors + difatSectors;
    // Keeps sector numbers below the marker values and makes the casts to Cardinal that follow
    // lossless.
    if (total >= MAXREGSECT) Fail(stgTooLarge, "The document is too large");

    const Cardinal firstDifat = Cardinal(fatSectors);
    const Cardinal firstDir = Cardinal(fatSectors + difatSectors);
    const Cardinal firstMiniFat = Cardinal(firstDir + dirSectors);
    const Cardinal firstMiniStream = Cardinal(firstMiniFat + miniFatSectors);
    Cardinal next = Cardinal(firstMiniStream + miniStreamSectors);

    std::vector<Cardinal> fat(std::size_t(fatSectors * PerFat), FREESECT);
    // Links count sectors in a row: chain(5, 3) sets slot 5 to 6, 6 to 7 and 7 to ENDOFCHAIN. A
    // count of 0 writes nothing.
    auto chain = [&](Cardinal first, UInt64 count) {
        for (UInt64 k = 0; k < count; ++k)
            fat[first + k] = k + 1 < count ? Cardinal(first + k + 1) : ENDOFCHAIN;
    };
    for (UInt64 k = 0; k < fatSectors; ++k) fat[k] = FATSECT;
    for (UInt64 k = 0; k < difatSectors; ++k) fat[firstDifat + k] = DIFSECT;
    chain(firstDir, dirSectors);
    chain(firstMiniFat, miniFatSectors);
    chain(firstMiniStream, miniStreamSectors);
    for (std::size_t i = 0; i < n; ++i) {
        if (Nodes[order[i]].Type != etStream || e[i].Size < MiniStreamCutoff) continue;
        UInt64 count = CeilDiv(e[i].Size, SS);
        e[i].Start = next;
        chain(next, count);
        next += Cardinal(count);
    }
    // The root entry carries the mini stream's place and length, which ReadMiniStream looks for in
    // the first entry.
    e[0].Start = miniStreamSectors ? firstMiniStream : ENDOFCHAIN;
    e[0].Size = miniStreamBytes;

    // One sector more for the header. The zero fill also serves as name terminators, the type of
    // unused entries and the padding after stream data.
    std::vector<Byte> img(std::size_t((total + 1) * SS), 0);
    auto sector = [&](UInt64 s) { return img.data() + (s + 1) * SS; };

    // Header.
    Byte* h = img.data();
    const Byte sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(h, sig, 8);
    le::Store16(h + 0x18, 0x003E);
    le::Store16(h + 0x1A, 3);
    le::Store16(h + 0x1C, 0xFFFE);
    le::Store16(h + 0x1E, 9);
    le::Store16(h + 0x20, 6);
    le::Store32(h + 0x2C, Cardinal(fatSectors));
    le::Store32(h + 0x30, firstDir);
    le::Store32(h + 0x38, MiniStreamCutoff);
    le::Store32(h + 0x3C, miniFatSectors ? firstMiniFat : ENDOFCHAIN);
    le::Store32(h + 0x40, Cardinal(miniFatSectors));
    le::Store32(h + 0x44, difatSectors ? firstDifat : ENDOFCHAIN);
    le::Store32(h + 0x48, Cardinal(difatSectors));
    // FAT sectors are numbered from 0, so slot i simply holds i.
    for (unsigned i = 0; i < HeaderDifat; ++i)
        le::Store32(h + 0x4C + 4 * i, i < fatSectors ? Cardinal(i) : FREESECT);

    // DIFAT sectors list the FAT sectors past the first 109.
    for (UInt64 d = 0; d < difatSectors; ++d) {
        Byte* p = sector(firstDifat + d);
        for (unsigned i = 0; i < PerDifat; ++i) {
            // The second DIFAT sector (d = 1) begins with FAT sector 109 + 127 = 236.
            UInt64 f = HeaderDifat + d * PerDifat + i;
            le::Store32(p + 4 * i, f < fatSectors ? Cardinal(f) : FREESECT);
        }
        le::Store32(p + 4 * PerDifat, d + 1 < difatSectors ? Cardinal(firstDifat + d + 1) : ENDOFCHAIN);
    }
    for (std::size_t k = 0; k < fat.size(); ++k)
        le::Store32(sector(k / PerFat) + 4 * (k % PerFat), fat[k]);

    // Directory; the unused entries that fill the last sector have no siblings or child.
    for (UInt64 k = 0; k < dirSectors * (SS / DirEntrySize); ++k) {
        // Four entries fit a sector, so entry 5 goes to the directory's second sector, at byte
        // 128.
        Byte* p = sector(firstDir + k / (SS / DirEntrySize)) + (k % (SS / DirEntrySize)) * DirEntrySize;
        if (k >= n) {
            le::Store32(p + 0x44, NOSTREAM);
            le::Store32(p + 0x48, NOSTREAM);
            le::Store32(p + 0x4C, NOSTREAM);
            continue;
        }
        const TNode& node = Nodes[e[k].Node];
        const WideString& name = k == 0 ? WideString(u"Root Entry") : node.Name;
        for (std::size_t c = 0; c < name.size(); ++c) le::Store16(p + 2 * c, Word(name[c]));
        // In bytes, with the terminating zero: a name of four characters gives 10.
        le::Store16(p + 0x40, Word((name.size() + 1) * 2));
        p[0x42] = k == 0 ? etRoot : node.Type;
        p[0x43] = k == 0 ? 1 : e[k].Color;
        le::Store32(p + 0x44, e[k].Left);
        le::Store32(p + 0x48, e[k].Right);
        le::Store32(p + 0x4C, e[k].Child);
        bool hasData = k == 0 || node.Type == etStream;
        le::Store32(p + 0x74, hasData ? e[k].Start : 0);
        le::Store32(p + 0x78, hasData ? Cardinal(e[k].Size) : 0);
    }

    // Mini FAT and mini stream, then the large streams.
    std::vector<Cardinal> miniFat(std::size_t(miniFatSectors * PerFat), FREESECT);
    for (std::size_t i = 0; i < n; ++i) {
        const TNode& node = Nodes[order[i]];
        // Skipping empty streams also protects the next line, since Data may be unset for them.
        if (node.Type != etStream || e[i].Size == 0) continue;
        const Byte* src = node.Data->data();
        if (e[i].Size < MiniStreamCutoff) {
            UInt64 count = CeilDiv(e[i].Size, MiniSectorSize);
            for (UInt64 k = 0; k < count; ++k)
                miniFat[e[i].Start + k] = k + 1 < count ? Cardinal(e[i].Start + k + 1) : ENDOFCHAIN;
            UInt64 off = UInt64(e[i].Start) * MiniSectorSize;
            // Copies up to each 512-byte boundary: a 100-byte stream at mini sector 7 starts at
            // 448, so 64 bytes go into one sector and 36 into the next.
            for (UInt64 done = 0; done < e[i].Size;) {
                UInt64 at = off + done;
                UInt64 len = std::min<UInt64>(SS - at % SS, e[i].Size - done);
                std::memcpy(sector(firstMiniStream + at / SS) + at % SS, src + done, std::size_t(len));
                done += len;
            }
        } else {
            // One copy is enough because a large stream's sectors were given out in a row.
            std::memcpy(sector(e[i].Start), src, std::size_t(e[i].Size));
        }
    }
    for (std::size_t k = 0; k < miniFat.size(); ++k)
        le::Store32(sector(firstMiniFat + k / PerFat) + 4 * (k % PerFat), miniFat[k]);
    return img;
}

}  // namespace stg_detail
