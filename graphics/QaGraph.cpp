/*
 * Turns bitmaps into uncompressed bitmap files in memory, reducing colours where the target format
 * needs it. BitmapToMemoryStream is the hub: it either saves the bitmap as it stands or expands it
 * to bottom-up 24-bit rows, which are written directly, matched to a fixed 2 or 16 colour palette,
 * or sent through MapTo8Bit to one of the mapping methods. Those methods share the Picture view
 * and fill both an index buffer and a 256-entry palette. The save and convert functions build on
 * the stream, and converting in place means loading that stream back into the same bitmap. Screen
 * depth queries, zooming, tiling and the gradient object stand apart from this path.
 */
#include "graphics/QaGraph.h"

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "graphics/qaVclutils.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Bytes.h"

// Mutable global that BitmapToMemory reads on each call, so a change affects later conversions
// that do not name a method.
TMappingMethod DefaultMappingMethod = mmHistogram;

namespace {

// Bytes per row, rounded up to a multiple of 4. Five pixels at 24 bits are 120 bits: (120 + 31) /
// 32 = 4 words, or 16 bytes for 15 bytes of pixels. The width is widened first so the product is
// computed in 64 bits.
Int64 Stride(int width, int bits) { return (Int64(width) * bits + 31) / 32 * 4; }

// ---- The mapping methods ------------------------------------------------------------------
// Each reads the bottom-up 24-bit rows and writes the 8-bit row of the same number.
struct Picture {
    int w, h;
    const Byte* in;
    Byte* out;
    // The strides are computed from w by these initializers, so w must stay declared before them
    // and callers give only the first four members.
    Int64 inStride = Stride(w, 24), outStride = Stride(w, 8);
    const Byte* In(int y) const { return in + y * inStride; }
    Byte* Out(int y) const { return out + y * outStride; }
    // Calls f(x, y, red, green, blue) for each pixel and stores the index it returns. The bytes
    // lie in memory as blue, green, red, hence s[2] first. Padding bytes in the output rows are
    // not written, so the caller has to clear them.
    template <class F>
    void Map(F f) const {
        for (int y = 0; y < h; ++y) {
            const Byte* s = In(y);
            Byte* d = Out(y);
            for (int x = 0; x < w; ++x, s += 3) d[x] = f(x, y, s[2], s[1], s[0]);
        }
    }
};

// Takes red, green, blue but stores blue first, the order TRGBQuad and the file's palette use.
void Entry(TRGBQuad& q, int r, int g, int b, int reserved = 0) {
    q = TRGBQuad{Byte(b), Byte(g), Byte(r), Byte(reserved)};
}

int Grayscale(const Picture& p, TRGBQuad* pal) {
    for (int i = 0; i < 256; ++i) Entry(pal[i], i, i, i);
    // Integer luma: the weights 77, 150 and 29 add up to 256, so white gives 255 * 256 >> 8 = 255
    // and the result cannot leave the byte range.
    p.Map([](int, int, int r, int g, int b) { return Byte((77 * r + 150 * g + 29 * b) >> 8); });
    return 256;
}

// Each pixel keeps just one of its channels, chosen by its diagonal, so neighbouring red, green
// and blue dots mix to the colour by eye. The palette holds 64 shades of each primary, followed by
// 64 black entries that no pixel refers to.
int Tripel(const Picture& p, TRGBQuad* pal) {
    for (int i = 0; i < 64; ++i) {
        Entry(pal[i], i * 4, 0, 0);
        Entry(pal[64 + i], 0, i * 4, 0);
        Entry(pal[128 + i], 0, 0, i * 4);
        Entry(pal[192 + i], 0, 0, 0);
    }
    p.Map([](int x, int y, int r, int g, int b) {
        // Along a row the channels cycle red, green, blue, and each row shifts the cycle by one. A
        // green value of 200 becomes index 64 + 50 = 114, whose palette entry is green 50 * 4 =
        // 200.
        switch ((x + y) % 3) {
        case 0: return Byte(r >> 2);
        case 1: return Byte(64 + (g >> 2));
        default: return Byte(128 + (b >> 2));
        }
    });
    return 256;
}

// A fixed palette of every combination of the three level scales, red slowest, entries past
// them gray with 128 in the fourth byte too; each pixel its nearest levels' entry.
template <size_t R, size_t G, size_t B>
int Truncate(const Picture& p, TRGBQuad* pal, const std::array<Byte, R>& lr, const TNearestTable& nr,
             const std::array<Byte, G>& lg, const TNearestTable& ng, const std::array<Byte, B>& lb,
             const TNearestTable& nb) {
    // 7 * 8 * 4 = 224 or 6 * 6 * 6 = 216 entries. The product must not exceed 256, or the palette
    // and the byte index would overflow.
    constexpr int used = int(R * G * B);
    for (int i = used; i < 256; ++i) Entry(pal[i], 128, 128, 128, 128);
    for (size_t r = 0; r < R; ++r)
        for (size_t g = 0; g < G; ++g)
            for (size_t b = 0; b < B; ++b) Entry(pal[(r * G + g) * B + b], lr[r], lg[g], lb[b]);
    // Must use the same index formula as the palette loop above. For 7, 8 and 4 levels white is (6
    // * 8 + 7) * 4 + 3 = 223, the last used entry.
    p.Map([&](int, int, int r, int g, int b) { return Byte((nr[r] * G + ng[g]) * B + nb[b]); });
    return used;
}

// Popularity: the most frequent colours, their bits dropped one at a time (blue, red, green,
// ...) while more than 2049 distinct colours remain.
int Histogram(const Picture& p, TRGBQuad* pal) {
    constexpr int HashSize = 5191, MaxEntries = 2049, Wanted = 256;
    // Marks a free slot. It cannot clash with a real position, since entries stops at 2049
    // elements.
    constexpr Word Empty = 0xFFFF;
    struct HEntry {
        Byte b, g, r;
        std::uint32_t count;
        Byte index;
    };
    std::vector<HEntry> entries;
    entries.reserve(MaxEntries);
    std::vector<Word> hash(HashSize);
    Byte mr = 0xFF, mg = 0xFF, mb = 0xFF;
    // Returns the slot holding the colour, or the free slot where it belongs. Collisions step to
    // the next slot and wrap at the end. The search ends because at most 2049 of the 5191 slots
    // are ever filled. The product is at most 510 * 510 * 510, which fits an int.
    auto slotOf = [&](int r, int g, int b) {
        int s = ((r + g) * (g + b) * (b + r)) % HashSize;
        while (hash[s] != Empty) {
            const HEntry& e = entries[hash[s]];
            if (e.r == r && e.g == g && e.b == b) break;
            s = s + 1 == HashSize ? 0 : s + 1;
        }
        return s;
    };
    // Each pass recounts the whole picture, because counts made under the old masks are of no use.
    // It ends at the latest after 13 dropped bits: with masks F0, F0 and E0 only 16 * 16 * 8 =
    // 2048 colours can exist, which fits.
    for (;;) {
        entries.clear();
        std::fill(hash.begin(), hash.end(), Empty);
        bool overflow = false;
        for (int y = 0; y < p.h && !overflow; ++y) {
            const Byte* s = p.In(y);
            for (int x = 0; x < p.w; ++x, s += 3) {
                int r = s[2] & mr, g = s[1] & mg, b = s[0] & mb;
                int slot = slotOf(r, g, b);
                if (hash[slot] != Empty) {
                    ++entries[hash[slot]].count;
                } else if (int(entries.size()) == MaxEntries) {
                    overflow = true;
                    break;
                } else {
                    hash[slot] = Word(entries.size());
                    entries.push_back(HEntry{Byte(b), Byte(g), Byte(r), 1, 0});
                }
            }
        }
        if (!overflow) break;
        // From equal masks neither test holds, so blue loses a bit first; then red is above blue
        // and follows, then green is above red. After three retries all masks are FE and the cycle
        // repeats.
        if (mr < mg) mg = Byte(mg << 1);
        else if (mr > mb) mr = Byte(mr << 1);
        else mb = Byte(mb << 1);
    }
    int n = 0;
    for (; n < Wanted && n < int(entries.size()); ++n) {
        size_t best = 0;
        // The strict comparison lets the colour met first in the picture win a tie.
        for (size_t k = 1; k < entries.size(); ++k)
            if (entries[k].count > entries[best].count) best = k;
        HEntry& e = entries[best];
        Entry(pal[n], e.r, e.g, e.b);
        e.index = Byte(n);
        // A zero count marks the colour as taken, both for the next search here and for the loop
        // below that places the leftovers.
        e.count = 0;
    }
    for (int i = n; i < 256; ++i) Entry(pal[i], 128, 128, 128);
    // Colours that missed the palette get the entry at the smallest squared RGB distance, the
    // lowest index on a tie. Those with a zero count already have their own entry.
    for (HEntry& e : entries) {
        if (e.count == 0) continue;
        int best = 0;
        long bestD = -1;
        for (int i = 0; i < n; ++i) {
            long dr = pal[i].rgbRed - e.r, dg = pal[i].rgbGreen - e.g, db = pal[i].rgbBlue - e.b;
            long d = dr * dr + dg * dg + db * db;
            if (bestD < 0 || d < bestD) bestD = d, best = i;
        }
        e.index = Byte(best);
    }
    // The masks and the hash table are still those of the last, complete pass, so each pixel's
    // masked colour is certain to be found.
    p.Map([&](int, int, int r, int g, int b) { return entries[hash[slotOf(r & mr, g & mg, b & mb)]].index; });
    return 256;
}

// Median cut over the 4096 colours of 4 bits per channel.
int Quantize(const Picture& p, TRGBQuad* pal) {
    constexpr int Cells = 4096, MaxBoxes = 256, None = -1;
    struct Cell {
        Byte nib[3];  // red, green, blue
        Byte index = 0;
        std::uint32_t count = 0;
        int next = None;
    };
    struct Box {
        Byte lower[3] = {0, 0, 0}, extent[3] = {255, 255, 255};
        std::uint32_t cells = 0;
        Int64 pixels = 0;
        int first = None;
    };
    std::vector<Cell> cells(Cells);
    for (int k = 0; k < Cells; ++k) cells[k].nib[0] = Byte(k >> 8), cells[k].nib[1] = Byte((k >> 4) & 15), cells[k].nib[2] = Byte(k & 15);
    // Remembers each pixel's cell, so the output loop need not read the colours again. Both loops
    // must visit the pixels in the same order for this to line up.
    std::vector<Word> cellOf(size_t(p.w) * size_t(p.h));
    size_t at = 0;
    for (int y = 0; y < p.h; ++y) {
        const Byte* s = p.In(y);
        for (int x = 0; x < p.w; ++x, s += 3) {
            // Packs the high nibbles as red, green, blue; green masked with F0 is already in
            // place. Red 200, green 100, blue 50 gives 12 * 256 + 96 + 3 = 3171.
            int k = ((s[2] >> 4) << 8) + (s[1] & 0xF0) + (s[0] >> 4);
            ++cells[k].count;
            cellOf[at++] = Word(k);
        }
    }
    std::vector<Box> boxes(1);
    boxes[0].pixels = Int64(p.w) * p.h;
    // Points at the field that receives the next used cell, which builds the list in ascending
    // cell order without treating the first cell specially. The boxes vector must not grow while
    // this pointer is in use.
    int* link = &boxes[0].first;
    for (int k = 0; k < Cells; ++k)
        if (cells[k].count > 0) {
            *link = k;
            link = &cells[k].next;
            ++boxes[0].cells;
        }

    std::vector<int> sortBuf;
    auto sortCells = [&](int channel) {
        // The quicksort of the design, so that cells of equal keys land where it puts them.
        auto key = [&](int i) { return cells[sortBuf[i]].nib[channel]; };
        auto sortRange = [&](auto& self, int lo, int count) -> void {
            // Short ranges use insertion sort. Because it also shifts equal keys, a later cell
            // ends up before earlier ones of the same key; changing >= to > would change which
            // cells fall on each side of a split.
            if (count < 8) {
                for (int i = lo + 1; i < lo + count; ++i) {
                    int item = sortBuf[i], k = cells[item].nib[channel], j = i;
                    while (j > lo && key(j - 1) >= k) sortBuf[j] = sortBuf[j - 1], --j;
                    sortBuf[j] = item;
                }
                return;
            }
            // The pivot is a key taken from the range itself, so both scans below meet a stopping
            // element without a bounds check.
            const int pivot = key(lo + count / 2);
            int l = lo - 1, r = lo + count;
            for (;;) {
                do ++l; while (key(l) < pivot);
                do --r; while (key(r) > pivot);
                if (r <= l) break;
                std::swap(sortBuf[l], sortBuf[r]);
            }
            if (l <= lo || l >= lo + count) {  // no split: cannot happen with a middle pivot
                std::stable_sort(sortBuf.begin() + lo, sortBuf.begin() + lo + count,
                                 [&](int a, int b) { return cells[a].nib[channel] < cells[b].nib[channel]; });
                return;
            }
            // The lambda has no name for itself inside its own body, so it is passed along as an
            // argument to recurse.
            self(self, lo, l - lo);
            self(self, l, lo + count - l);
        };
        sortRange(sortRange, 0, int(sortBuf.size()));
    };

    while (int(boxes.size()) < MaxBoxes) {
        // Starting at -1 lets a box of extent 0 still be chosen if it has two or more cells. On a
        // tie the earlier box wins, then red before green before blue.
        int best = None, channel = 0, widest = -1;
        for (int b = 0; b < int(boxes.size()); ++b) {
            if (boxes[b].cells <= 1) continue;
            for (int c = 0; c < 3; ++c)
                if (boxes[b].extent[c] > widest) widest = boxes[b].extent[c], best = b, channel = c;
        }
        // Every box is down to one cell, so the picture has fewer than 256 distinct cells and the
        // palette stays shorter.
        if (best == None) break;
        Box& box = boxes[best];
        sortBuf.clear();
        for (int k = box.first; k != None; k = cells[k].next) sortBuf.push_back(k);
        sortCells(channel);
        // Relinks the list in sorted order, so that cutting it at one point gives the lists of
        // both halves.
        for (size_t i = 0; i + 1 < sortBuf.size(); ++i) cells[sortBuf[i]].next = sortBuf[i + 1];
        cells[sortBuf.back()].next = None;
        box.first = sortBuf[0];
        const Int64 half = box.pixels / 2;
        size_t lowerEnd = 1;  // cells [0, lowerEnd) stay
        Int64 lowerPixels = cells[sortBuf[0]].count;
        // The lower part takes its first cell unconditionally, then more while it stays within
        // half the pixels, and leaves at least one for the upper part. With counts 10, 20, 30, 40
        // half is 50: 10 + 20 fits, 30 more does not, so the split is 30 pixels against 70.
        while (lowerEnd + 1 < sortBuf.size() && lowerPixels + cells[sortBuf[lowerEnd]].count <= half)
            lowerPixels += cells[sortBuf[lowerEnd++]].count;
        // Copied before the box is changed, so the upper part inherits the bounds of the two
        // channels that are not split.
        Box upper = box;
        upper.first = sortBuf[lowerEnd];
        upper.cells = std::uint32_t(sortBuf.size() - lowerEnd);
        upper.pixels = box.pixels - lowerPixels;
        // Needs the old extent, so it must come before the box is narrowed below. In a first split
        // where the upper part starts at nibble 9 and the lower ends at 8, upper becomes lower
        // 144, extent 111, and the box keeps lower 0, extent 128.
        const Byte upperEnd = Byte(box.lower[channel] + box.extent[channel]);
        upper.lower[channel] = Byte(cells[upper.first].nib[channel] * 16);
        upper.extent[channel] = Byte(upperEnd - upper.lower[channel]);
        cells[sortBuf[lowerEnd - 1]].next = None;
        box.extent[channel] = Byte(cells[sortBuf[lowerEnd - 1]].nib[channel] * 16 - box.lower[channel]);
        box.cells = std::uint32_t(lowerEnd);
        box.pixels = lowerPixels;
        // Has to be the last step: growing the vector may move its elements and leave the
        // reference box dangling.
        boxes.push_back(upper);
    }

    for (int i = 0; i < 256; ++i) pal[i] = TRGBQuad{};
    for (int b = 0; b < int(boxes.size()); ++b) {
        if (boxes[b].cells == 0) continue;
        Int64 sum[3] = {0, 0, 0};
        for (int k = boxes[b].first; k != None; k = cells[k].next) {
            cells[k].index = Byte(b);
            // Each cell counts once however many pixels it has, so the palette colour is the mean
            // of the box's distinct cells rather than of its pixels.
            for (int c = 0; c < 3; ++c) sum[c] += cells[k].nib[c];
        }
        int v[3];
        // Scales nibbles back to bytes. A box with just the white cell gives 15 * 16 + 15 = 255;
        // the mean cannot go above that, as the 15 is shared among the cells.
        for (int c = 0; c < 3; ++c) v[c] = int((sum[c] * 16 + 15) / boxes[b].cells);
        // The added 15 would turn a lone black cell into 15, 15, 15, so colours this dark are set
        // to true black.
        if (v[0] <= 16 && v[1] <= 16 && v[2] <= 16) v[0] = v[1] = v[2] = 0;
        Entry(pal[b], v[0], v[1], v[2]);
    }
    at = 0;
    for (int y = 0; y < p.h; ++y) {
        Byte* d = p.Out(y);
        for (int x = 0; x < p.w; ++x) d[x] = cells[cellOf[at++]].index;
    }
    return int(boxes.size());
}

// ---- Bitmap files ---------------------------------------------------------------------------
// The bitmap's pixels as bottom-up 24-bit rows.
std::vector<Byte> Bits24(TBitmap* bitmap) {
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetPixelFormat(pf24bit);
    const int w = copy.Width(), h = copy.Height();
    const Int64 stride = Stride(w, 24);
    std::vector<Byte> bits(size_t(stride * h), 0);
    for (int y = 0; y < h; ++y)
        std::memcpy(bits.data() + (h - 1 - y) * stride, copy.ScanLine(y), size_t(w) * 3);
    return bits;
}

// A bitmap file: headers, palette of 2^bits entries when bits <= 8, pixels.
TMemoryStream* WriteBitmapFile(int w, int h, int bits, const TRGBQuad* palette, const Byte* pixels,
                               int importantColours) {
    const Int64 stride = Stride(w, bits);
    const Int64 image = stride * h;
    const Int64 paletteBytes = bits <= 8 ? (Int64(1) << bits) * 4 : 0;
    // Where the pixels start: 54 bytes of headers plus the palette, so 54 + 1024 = 1078 for 8
    // bits.
    const Int64 offset = 14 + 40 + paletteBytes;
    // The file stores its size in 32 bits, so a larger one is refused before anything is allocated
    // here.
    if (offset + image > 0xFFFFFFFFLL) throw EInvalidGraphic("Bitmap image is not valid");
    std::vector<Byte> head(size_t(offset), 0);
    head[0] = 'B';
    head[1] = 'M';
    le::Store32(head.data() + 2, std::uint32_t(offset + image));
    le::Store32(head.data() + 10, std::uint32_t(offset));
    le::Store32(head.data() + 14, 40);
    le::Store32(head.data() + 18, std::uint32_t(w));
    // A positive height declares the rows bottom-up, matching the pixel buffers. Header fields not
    // stored here stay zero from the vector, among them the compression field, where zero means
    // uncompressed.
    le::Store32(head.data() + 22, std::uint32_t(h));
    le::Store16(head.data() + 26, 1);
    le::Store16(head.data() + 28, Word(bits));
    le::Store32(head.data() + 34, std::uint32_t(image));
    le::Store32(head.data() + 46, bits <= 8 ? std::uint32_t(1) << bits : 0);
    le::Store32(head.data() + 50, std::uint32_t(importantColours));
    if (paletteBytes) std::memcpy(head.data() + 54, palette, size_t(paletteBytes));
    auto* s = new TMemoryStream;
    try {
        s->WriteBuffer(head.data(), Int64(head.size()));
        if (image) s->WriteBuffer(pixels, image);
        // Rewound so that a reader starts at the headers instead of at the end.
        s->SetPosition(0);
    } catch (...) {
        delete s;
        throw;
    }
    return s;
}

// The 16 colours of the classic 4-bit device palette.
constexpr Byte Vga16[16][3] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
                               {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                               {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// 1 and 4 bits: each pixel the nearest colour of the fixed device palette.
TMemoryStream* LowBitFile(int w, int h, int bits, const std::vector<Byte>& rgb) {
    const int n = bits == 1 ? 2 : 16;
    TRGBQuad pal[16];
    for (int i = 0; i < n; ++i) {
        // One bit uses just the black and white ends of the table. Mid gray 128 is nearer to white
        // (3 * 127 * 127 against 3 * 128 * 128), while 127 turns black.
        const Byte* c = bits == 1 ? (i ? Vga16[15] : Vga16[0]) : Vga16[i];
        Entry(pal[i], c[0], c[1], c[2]);
    }
    const Int64 inStride = Stride(w, 24), outStride = Stride(w, bits);
    std::vector<Byte> out(size_t(outStride * h), 0);
    for (int y = 0; y < h; ++y) {
        const Byte* s = rgb.data() + y * inStride;
        Byte* d = out.data() + y * outStride;
        for (int x = 0; x < w; ++x, s += 3) {
            int best = 0;
            long bestD = -1;
            for (int i = 0; i < n; ++i) {
                long dr = pal[i].rgbRed - s[2], dg = pal[i].rgbGreen - s[1], db = pal[i].rgbBlue - s[0];
                long dd = dr * dr + dg * dg + db * db;
                if (bestD < 0 || dd < bestD) bestD = dd, best = i;
            }
            // The leftmost pixel takes the highest bits of a byte: at 1 bit, x = 10 is bit 5 of
            // byte 1; at 4 bits, even x is the high nibble. Combining with |= relies on the buffer
            // starting zeroed.
            if (bits == 1) d[x / 8] |= Byte(best << (7 - x % 8));
            else d[x / 2] |= Byte(x % 2 ? best : best << 4);
        }
    }
    return WriteBitmapFile(w, h, bits, pal, out.data(), 0);
}

// Zero stands for a format that cannot be written, which BitmapToMemoryStream tests for.
int Bits(TPixelFormat pf) {
    switch (pf) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf24bit: return 24;
    default: return 0;
    }
}

}  // namespace

int MapTo8Bit(TMappingMethod Method, int Width, int Height, const Byte* Bits24, Byte* Bits8, TRGBQuad* Palette) {
    Picture p{Width, Height, Bits24, Bits8};
    switch (Method) {
    case mmHistogram: return Histogram(p, Palette);
    case mmQuantize: return Quantize(p, Palette);
    case mmTrunc784: return Truncate(p, Palette, Levels7, Nearest7, Levels8, Nearest8, Levels4, Nearest4);
    case mmTrunc666: return Truncate(p, Palette, Levels6, Nearest6, Levels6, Nearest6, Levels6, Nearest6);
    case mmTripel: return Tripel(p, Palette);
    case mmGrayscale: return Grayscale(p, Palette);
    }
    // Reached only for a value outside the enumeration; neither the indexes nor the palette are
    // written then.
    return 0;
}

TPixelFormat ScreenPixelFormat() {
    // Depth is planes times bits per plane. Depths not listed, such as 16 or 32, count as
    // pfDevice.
    switch (GetDeviceCaps(nullptr, PLANES) * GetDeviceCaps(nullptr, BITSPIXEL)) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 24: return pf24bit;
    default: return pfDevice;
    }
}

int ScreenColorCount() {
    switch (ScreenPixelFormat()) {
    case pf1bit: return 2;
    case pf4bit: return 16;
    case pf8bit: return 256;
    // Zero means the screen has no palette-sized colour count, which includes 24-bit screens.
    default: return 0;
    }
}

TPixelFormat GetBitmapPixelFormat(TBitmap* Bitmap) { return Bitmap->PixelFormat(); }

TPixelFormat GetPaletteBitmapFormat(TBitmap* Bitmap) {
    // Bitmaps here keep no colour table of their own: its size follows the pixel format.
    const TPixelFormat pf = Bitmap->PixelFormat();
    const int n = pf == pf1bit ? 2 : pf == pf4bit ? 16 : pf == pf8bit ? 256 : 0;
    if (n <= 0) return pfDevice;
    if (n <= 2) return pf1bit;
    if (n <= 16) return pf4bit;
    if (n <= 256) return pf8bit;
    return pfDevice;
}

TMemoryStream* BitmapToMemoryStream(TBitmap* Bitmap, TPixelFormat PixelFormat, TMappingMethod Method) {
    if (!Bitmap || Bitmap->Empty()) throw EInvalidGraphic("Bitmap image is not valid");
    // A bitmap already in the wanted format is saved unchanged, keeping its exact colours.
    // Grayscale is excluded because an 8-bit colour bitmap would still need its pixels mapped to
    // gray.
    if (PixelFormat == Bitmap->PixelFormat() && Method != mmGrayscale) {
        auto* s = new TMemoryStream;
        try {
            Bitmap->SaveToStream(s);
            s->SetPosition(0);
        } catch (...) {
            delete s;
            throw;
        }
        return s;
    }
    const int bits = Bits(PixelFormat);
    if (bits == 0) NotImplemented();
    const int w = Bitmap->Width(), h = Bitmap->Height();
    // Checked before the 24-bit copy is made. The limit applies to the 24-bit size even when the
    // target has fewer bits, since all conversions go through those rows.
    if (Stride(w, 24) * h + 14 + 40 > 0xFFFFFFFFLL) throw EInvalidGraphic("Bitmap image is not valid");
    std::vector<Byte> rgb = Bits24(Bitmap);
    if (bits == 24) return WriteBitmapFile(w, h, 24, nullptr, rgb.data(), 0);
    if (bits < 8) return LowBitFile(w, h, bits, rgb);
    std::vector<Byte> out(size_t(Stride(w, 8) * h), 0);
    TRGBQuad pal[256];
    int used = MapTo8Bit(Method, w, h, rgb.data(), out.data(), pal);
    // These methods report how many entries they fill, and that goes into the header as the
    // important colours. For the others 0 is written, which means all of them.
    bool counted = Method == mmQuantize || Method == mmTrunc784 || Method == mmTrunc666;
    return WriteBitmapFile(w, h, 8, pal, out.data(), counted ? used : 0);
}

TMemoryStream* BitmapToMemory(TBitmap* Bitmap, int Colors) {
    // Picks the smallest format that holds the count: 2 or less gives 1 bit, 17 gives 8 bits, 257
    // gives 24 bits.
    TPixelFormat pf = Colors <= 2 ? pf1bit : Colors <= 16 ? pf4bit : Colors <= 256 ? pf8bit : pf24bit;
    return BitmapToMemoryStream(Bitmap, pf, DefaultMappingMethod);
}

void SaveBitmapToFile(const AnsiString& FileName, TBitmap* Bitmap, int Colors) {
    // A monochrome bitmap is written with 1 bit whatever Colors says. The bitmap must not be null,
    // as it is queried here before the check in BitmapToMemoryStream.
    std::unique_ptr<TMemoryStream> s(BitmapToMemory(Bitmap, Bitmap->Monochrome() ? 2 : Colors));
    s->SaveToFile(FileName);
}

void SetBitmapPixelFormat(TBitmap* Bitmap, TPixelFormat PixelFormat, TMappingMethod Method) {
    if (Bitmap->Empty() || Bitmap->PixelFormat() == PixelFormat) return;
    // The new file is complete in memory before the bitmap is touched, so a failed conversion
    // leaves it as it was.
    std::unique_ptr<TMemoryStream> s(BitmapToMemoryStream(Bitmap, PixelFormat, Method));
    Bitmap->LoadFromStream(s.get());
}

void GrayscaleBitmap(TBitmap* Bitmap) { SetBitmapPixelFormat(Bitmap, pf8bit, mmGrayscale); }

TPoint ZoomImage(int ImageW, int ImageH, int MaxW, int MaxH, bool Stretch) {
    if (ImageW <= 0 || ImageH <= 0 || MaxW <= 0 || MaxH <= 0) return {0, 0};
    if (!Stretch) return {MaxW, MaxH};
    const long double xr = (long double)ImageW / MaxW, yr = (long double)ImageH / MaxH;
    // The larger ratio is the tighter side, and dividing both sizes by it keeps the proportions.
    // An image of 200 by 100 in 100 by 100 has ratios 2 and 1, giving 98 by 49. Small images are
    // enlarged the same way: 10 by 10 becomes 98 by 98.
    const double r = double(xr > yr ? xr : yr);
    if (r <= 0) return {ImageW, ImageH};
    return {int(std::nearbyintl(ImageW * 0.98L / r)), int(std::nearbyintl(ImageH * 0.98L / r))};
}

void TileImage(TCanvas* Canvas, const TRect& Rect, TGraphic* Image) {
    const int w = Image->Width(), h = Image->Height();
    if (w == 0 || h == 0) return;
    // Saves the canvas state so that RestoreDC below can remove the clip region set next.
    const int saved = SaveDC(Canvas);
    IntersectClipRect(Canvas, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
    // The <= adds one tile for the remainder: width 100 with tiles of 30 draws at 0, 30, 60 and
    // 90, and clipping trims the last. On an exact fit the extra tile lies wholly outside the
    // clip.
    for (int i = 0; i <= Rect.Width() / w; ++i)
        for (int j = 0; j <= Rect.Height() / h; ++j) Canvas->Draw(Rect.Left + i * w, Rect.Top + j * h, Image);
    RestoreDC(Canvas, saved);
}

void TQaGradient::Assign(TPersistent* Source) {
    if (auto* g = dynamic_cast<TQaGradient*>(Source)) {
        // Copies the settings as one value, so listeners are told once rather than per field, and
        // even if nothing differs. The OnChange handler itself is not copied.
        v_ = g->v_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// Runs after the new values are stored, so a handler already reads them from the object it is
// passed. An override must call this version for OnChange to keep firing.
void TQaGradient::Changed() {
    if (OnChange) OnChange(this);
}

void TQaGradient::Draw(TCanvas* Canvas, const TRect& Rect) {
    GradientFillRect(Canvas, Rect, v_.StartColor, v_.EndColor, v_.Direction, v_.StepCount);
}
