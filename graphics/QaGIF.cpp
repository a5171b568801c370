/*
 * Converts between packed pixel rows of 1, 4 or 8 bits and the LZW data of a GIF image: a code
 * size byte, then codes packed into length-prefixed sub-blocks. LzwDecode takes codes from
 * CodeReader, expands them through its prefix and suffix tables and hands the pixels to
 * PixelWriter, which packs them and picks the next row. LzwEncode walks the rows in the same
 * order, looks up the longest known string in a hash table and sends its code through CodeWriter.
 * Both check the pixel buffer before touching it and report through WithProgress.
 */
#include "graphics/QaGIF.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

bool GIFLoadCorrupted = true;
Word CF_GIF = 0;
const char* const SGIFCodeSizeError = "GIF code size not in range 2 to 9";
const char* const SGIFDecodeError = "GIF encoded data is corrupt";

namespace {

const char* const SReadError = "Stream read error";

constexpr int MaxCodeBits = 12;
constexpr int TableSize = 1 << MaxCodeBits;
// No code can equal this marker, as codes have at most 12 bits and end at 4095.
constexpr Word EndOfData = 0xFFFF;

void Report(const TLzwProgress& progress, TProgressStage stage, int percent, const AnsiString& msg = {}) {
    if (progress) progress(stage, Byte(percent), msg);
}

// Runs body between the starting and ending reports; a failure leaves through an ending
// report carrying its message.
template <class F>
auto WithProgress(const TLzwProgress& progress, F&& body) {
    Report(progress, psStarting, 0);
    try {
        auto result = body();
        Report(progress, psEnding, 100);
        return result;
    } catch (const Exception& e) {
        Report(progress, psEnding, 0, e.Message());
        throw;
    }
}

// Writes pixels in image order into the buffer, following the interlaced order.
class PixelWriter {
public:
    PixelWriter(const TGifPixels& p, bool interlaced) : p_(p), interlaced_(interlaced) { RowStart(); }
    bool Done() const { return row_ >= p_.Height; }
    // N values already within the colour table's bits; what goes past the last row is dropped.
    void Put(const Byte* v, int n) {
        // A run is cut at row ends: with width 10, x_ at 8 and n of 5, two pixels finish the row
        // and three start the next one.
        while (n > 0 && !Done()) {
            const int k = std::min(n, p_.Width - x_);
            Byte* line = p_.Bits + rowStart_;
            if (p_.BitCount == 8) {
                std::memcpy(line + x_, v, size_t(k));
                x_ += k;
            } else {
                for (int i = 0; i < k; ++i, ++x_) PutPacked(line, v[i]);
            }
            v += k;
            n -= k;
            if (x_ == p_.Width) {
                x_ = 0;
                row_ = interlaced_ ? NextInterlacedRow(row_, p_.Height, pass_) : row_ + 1;
                RowStart();
            }
        }
    }

private:
    void PutPacked(Byte* line, Byte v) {
        if (p_.BitCount == 4) {
            // The first pixel of a byte assigns and the later ones add their bits, so old buffer
            // contents vanish without clearing. Values 5 and 9 give 0x59.
            if (x_ % 2 == 0) line[x_ / 2] = Byte(v << 4);
            else line[x_ / 2] |= Byte(v & 0x0F);
        } else {
            if (x_ % 8 == 0) line[x_ / 8] = Byte(v << 7);
            else line[x_ / 8] |= Byte((v & 1) << (7 - x_ % 8));
        }
    }
    void RowStart() {
        if (!Done()) rowStart_ = p_.RowOffset(row_);
    }
    const TGifPixels& p_;
    bool interlaced_;
    int x_ = 0, row_ = 0, pass_ = 0;
    Int64 rowStart_ = 0;
};

// Reads codes least significant bit first out of the sub-blocks, a block at a time.
class CodeReader {
public:
    explicit CodeReader(TStream* s) : s_(s) {}
    // Sub-blocks read so far: progress is worth asking about only when it changes.
    int Blocks() const { return blocks_; }
    Word Read(int codeSize) {
        // Refills until a whole code is available. The unread tail, at most two bytes, moves to
        // the front and the next block goes behind it, so 260 bytes are enough. With next_ 2035,
        // valid_ 2040 and a 9-bit code, byte 254 moves to the front, next_ becomes 3 and valid_ 8.
        while (next_ + codeSize > valid_ && left_ > 0) {
            int k = next_ / 8;
            std::memmove(buf_.data(), buf_.data() + k, 3);
            next_ %= 8;
            valid_ -= 8 * k;
            Byte n = 0;
            if (s_->Read(&n, 1) != 1) { left_ = 0; break; }
            ++blocks_;
            int got = n > 0 ? int(s_->Read(buf_.data() + valid_ / 8, n)) : 0;
            valid_ += 8 * got;
            left_ = s_->Size() - s_->Position();
            // A block cut short by the stream's end still gives the bits it has, but no further
            // block is tried.
            if (got < n) left_ = 0;
        }
        if (next_ + codeSize > valid_) return EndOfData;
        int k = next_ / 8;
        unsigned v = buf_[k] | (unsigned(buf_[k + 1]) << 8);
        // A code of up to 8 bits starting at bit 7 ends within two bytes; a longer one can reach
        // into a third.
        if (codeSize > 8) v |= unsigned(buf_[k + 2]) << 16;
        v >>= next_ % 8;
        next_ += codeSize;
        return Word(v & ((1u << codeSize) - 1));
    }

private:
    TStream* s_;
    std::array<Byte, 260> buf_{};
    int next_ = 0, valid_ = 0, blocks_ = 0;
    Int64 left_ = s_->Size() - s_->Position();
};

// Packs codes into a 255-byte sub-block buffer and writes each block as it fills.
class CodeWriter {
public:
    explicit CodeWriter(TStream* s) : s_(s) {}
    void Write(unsigned code, int codeSize) {
        // The first byte may hold the end of the previous code and is added to; the two after it
        // are new and are assigned. The code must fit in codeSize bits.
        unsigned v = code << (bit_ % 8);
        int k = bit_ / 8;
        buf_[k] |= Byte(v);
        buf_[k + 1] = Byte(v >> 8);
        buf_[k + 2] = Byte(v >> 16);
        bit_ += codeSize;
        // 2040 bits are 255 bytes, the largest sub-block. The last code can run over into bytes
        // 255 and 256, which become the start of the next block: from bit 2036 a 9-bit code
        // reaches 2045 and leaves 5 bits.
        if (bit_ >= 2040) {
            Byte n = 255;
            s_->WriteBuffer(&n, 1);
            s_->WriteBuffer(buf_.data(), 255);
            buf_[0] = buf_[255];
            buf_[1] = buf_[256];
            std::fill(buf_.begin() + 2, buf_.begin() + 257, Byte(0));
            bit_ -= 2040;
        }
    }
    // Goes after the last code: the started byte is sent padded with zero bits, and a block of
    // length 0 ends the data.
    void Flush() {
        Byte n = Byte((bit_ + 7) / 8);
        if (n > 0) {
            s_->WriteBuffer(&n, 1);
            s_->WriteBuffer(buf_.data(), n);
        }
        Byte terminator = 0;
        s_->WriteBuffer(&terminator, 1);
    }

private:
    TStream* s_;
    std::array<Byte, 260> buf_{};
    int bit_ = 0;
};

// An image without pixels needs no buffer; negative sizes and other bit counts already raise in
// DibImageSize.
void CheckPixels(const TGifPixels& p) {
    Int64 need = DibImageSize(p.Width, p.Height, p.BitCount);
    if (need > 0 && (p.Bits == nullptr || p.Size < need)) throw EInvalidGraphicOperation(SGIFDecodeError);
}

}  // namespace

// Rows are padded to whole 32-bit units: 10 pixels of 4 bits are 40 bits, so 71 / 32 * 4 gives 8
// bytes. Widening to Int64 comes before the multiplication, which could overflow an int.
Int64 DibStride(int width, int bitCount) {
    return (Int64(width) * bitCount + 31) / 32 * 4;
}

Int64 DibImageSize(int width, int height, int bitCount) {
    if (width < 0 || height < 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8))
        throw EInvalidGraphicOperation(SGIFDecodeError);
    Int64 size = DibStride(width, bitCount) * height;
    if (size > MaxGifPixelBytes) throw EInvalidGraphicOperation(SGIFDecodeError);
    return size;
}

// An upper bound on the pixels the rest of the stream can give, leaving the position where it was.
// With 101 bytes left and a code size byte of 8, codes are 9 bits wide, 800 / 9 gives 88 of them,
// and the bound is 88 * 4097 = 360536.
Int64 LzwPixelCapacity(TStream* Stream) {
    const Int64 at = Stream->Position(), bytes = Stream->Size() - at;
    if (bytes <= 0) return 0;
    Byte m = 0;
    Stream->ReadBuffer(&m, 1);
    Stream->SetPosition(at);
    // Codes are never narrower than the first code size (a damaged size is read as 2 to 9);
    // the length bytes of the sub-blocks are counted as data, which only raises the bound.
    const int width = std::clamp<int>(m, 2, 9) + 1;
    const Int64 codes = (bytes - 1) * 8 / width;
    return codes * (TableSize + 1);
}

// Pass starts at 0 and is kept by the caller between calls; a result of Height or more means the
// image is finished. For Height 10 the rows are 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The
// cases fall through because a low image has no rows in some passes: Height 3 goes 0, 2, 1.
int NextInterlacedRow(int Row, int Height, int& Pass) {
    static constexpr int step[4] = {8, 8, 4, 2};
    Row += step[Pass & 3];
    if (Row < Height) return Row;
    switch (Pass) {
    case 0:
        Pass = 1;
        if (4 < Height) return 4;
        [[fallthrough]];
    case 1:
        Pass = 2;
        if (2 < Height) return 2;
        [[fallthrough]];
    case 2:
        Pass = 3;
        return 1;
    default:
        return Row;
    }
}

bool LzwDecode(TStream* Stream, const TGifPixels& Pixels, bool Interlaced, int ColorBits,
               bool Tolerant, const TLzwProgress& Progress) {
    return WithProgress(Progress, [&] {
        bool corrupted = false;
        Byte m = 0;
        Stream->ReadBuffer(&m, 1);
        if (m < 2 || m > 9) {
            if (!Tolerant) throw EInvalidGraphicOperation(SGIFCodeSizeError);
            corrupted = true;
            m = m < 2 ? 2 : 9;
        }
        CheckPixels(Pixels);
        if (Pixels.Width <= 0 || Pixels.Height <= 0) return corrupted;

        // With m of 8, clear is 256, end 257, the first table code 258, and codes start at 9 bits
        // with a limit of 512.
        const Word clear = Word(1u << m), end = Word(clear + 1), firstFree = Word(clear + 2);
        const int initialSize = m + 1;
        // Keeps each pixel within the colour table's bits even when the code size allows larger
        // values.
        const Word pixelMask = Word((1u << std::clamp(ColorBits, 1, 8)) - 1);
        int codeSize = initialSize;
        int limit = 1 << codeSize;
        Word nextFree = firstFree;
        bool tableFull = false;
        std::vector<Word> prefix(TableSize, 0);
        std::vector<Byte> suffix(TableSize, 0);  // first characters: always within the mask
        // A code's string, built from its end backwards: the longest chain allowed, then the
        // first character and a repeated one.
        constexpr int StringRoom = TableSize + 2;
        std::array<Byte, StringRoom> string;
        Word oldCode = 0, firstChar = 0;

        PixelWriter out(Pixels, Interlaced);
        CodeReader in(Stream);
        const Int64 streamSize = Stream->Size();
        int blocksSeen = 0, percent = -1;
        Word code = in.Read(codeSize);
        // Stops at the end code, when the bits run out, or when the image is full, so codes beyond
        // the last row are ignored.
        while (code != end && code != EndOfData && !out.Done()) {
            if (code == clear) {
                codeSize = initialSize;
                limit = 1 << codeSize;
                nextFree = firstFree;
                code = in.Read(codeSize);
                if (code == EndOfData) break;
                // The first code after a clear stands for one pixel and adds no table entry, as
                // there is no previous string to extend.
                oldCode = code;
                firstChar = Word(code & pixelMask);
                const Byte first = Byte(firstChar);
                out.Put(&first, 1);
                tableFull = false;
            } else {
                const Word incoming = code;
                Word cur = code;
                int top = StringRoom;
                // A code can arrive one step before its entry exists; its string is then the
                // previous one followed by that string's first character. With m of 2 and three
                // pixels of value 1, the codes are 1 and 6: 6 is not in the table yet and gives 1,
                // 1.
                if (cur >= nextFree) {
                    cur = oldCode;
                    string[size_t(--top)] = Byte(firstChar);
                }
                // Codes above the end code are table codes, whatever the colour table's size:
                // optimised files use a minimum code size below the table's bits.
                while (cur > end) {
                    // Bounds the walk, so a chain that does not reach a pixel code cannot run past
                    // the front of string.
                    if (StringRoom - top > TableSize) {
                        if (!Tolerant) throw EInvalidGraphicOperation(SGIFDecodeError);
                        corrupted = true;
                        break;
                    }
                    string[size_t(--top)] = suffix[cur];
                    cur = prefix[cur];
                }
                if (corrupted) break;
                firstChar = Word(cur & pixelMask);
                string[size_t(--top)] = Byte(firstChar);
                out.Put(string.data() + top, StringRoom - top);
                if (!tableFull) {
                    // The new entry is the previous string plus the first character of this one,
                    // which is why it can be made only after this one is expanded.
                    prefix[nextFree] = oldCode;
                    suffix[nextFree] = Byte(firstChar);
                    // With m of 8, adding entry 511 brings nextFree to 512 and the next code is
                    // read with 10 bits. At 4096 the width stays at 12 and no entries are added
                    // until a clear code.
                    if (++nextFree == limit) {
                        if (codeSize < MaxCodeBits) {
                            ++codeSize;
                            limit <<= 1;
                        } else {
                            tableFull = true;
                        }
                    }
                }
                // The code as read, since cur has been walked down to its first character.
                oldCode = incoming;
            }
            code = in.Read(codeSize);
            if (Progress && streamSize > 0 && in.Blocks() != blocksSeen) {
                blocksSeen = in.Blocks();
                // Measured against the whole stream, so the figures need not begin near 0 when the
                // image lies further in.
                const int now = int(Stream->Position() * 100 / streamSize);
                if (now != percent) Report(Progress, psRunning, percent = now);
            }
        }
        // Running out of codes raises even when Tolerant is set; an end code before the last row
        // does not, and leaves the remaining rows as they were.
        if (code == EndOfData && !out.Done()) throw EInvalidGraphicOperation(SReadError);
        return corrupted;
    });
}

void LzwEncode(TStream* Stream, const TGifPixels& Pixels, bool Interlaced, const TLzwProgress& Progress) {
    CheckPixels(Pixels);
    constexpr int HashSize = 17777;
    constexpr Word Empty = 0xFFFF;
    int initialSize = Pixels.BitCount + 1;
    // The smallest code size in a GIF is 2, so 1-bit images also use 3-bit codes and write m as 2.
    if (initialSize == 2) initialSize = 3;
    const Byte m = Byte(initialSize - 1);
    Stream->WriteBuffer(&m, 1);
    const unsigned clear = 1u << m, end = clear + 1;
    unsigned last = end;
    int limit = 1 << initialSize, codeSize = initialSize;
    int length = 0;
    struct Node {
        Word prefix = 0, code = 0;
        Byte suffix = 0;
    };
    std::vector<Node> nodes(TableSize);
    // Maps hash places to codes, which index nodes. The table is restarted long before 17777
    // entries, so a probe always meets an empty place.
    std::vector<Word> slots(HashSize, Empty);
    CodeWriter out(Stream);
    out.Write(clear, codeSize);

    WithProgress(Progress, [&] {
        unsigned prefix = 0;
        std::int32_t hash = 0;
        int pass = 0, rowsDone = 0;
        for (int y = 0; y < Pixels.Height; y = Interlaced ? NextInterlacedRow(y, Pixels.Height, pass) : y + 1) {
            const Byte* line = Pixels.Bits + Pixels.RowOffset(y);
            for (int x = 0; x < Pixels.Width; ++x) {
                Byte p = Pixels.BitCount == 8 ? line[x]
                       : Pixels.BitCount == 4 ? Byte(x % 2 ? line[x / 2] & 0x0F : line[x / 2] >> 4)
                                              : Byte((line[x / 8] >> (7 - x % 8)) & 1);
                if (++length == 1) {
                    prefix = p;
                    hash = (p + 3) * 301;
                    continue;
                }
                // Built up pixel by pixel, so equal strings reach equal hashes. The product fits
                // 32 bits: hash is at most 258 * 301 = 77658 and the other factor stays below
                // 4400.
                hash = ((p + length + 4) * hash) % HashSize;
                int slot = hash;
                while (slots[slot] != Empty) {
                    const Node& n = nodes[slots[slot]];
                    if (n.prefix == prefix && n.suffix == p) break;
                    slot = slot + 1 == HashSize ? 0 : slot + 1;
                }
                // The longer string is known: go on with its code and write nothing yet.
                if (slots[slot] != Empty) {
                    prefix = nodes[slots[slot]].code;
                    continue;
                }
                // Writes the longest known string, records it extended by p, and starts again from
                // p. Four 4-bit pixels of value 1 give clear 16, then 1, 18, 1 and the end code
                // 17.
                out.Write(prefix, codeSize);
                ++last;
                nodes[last] = Node{Word(prefix), Word(last), p};
                slots[slot] = Word(last);
                prefix = p;
                hash = (p + 3) * 301;
                length = 1;
                // Widens in step with LzwDecode, whose table runs one entry behind: last reaches
                // 512 here just as nextFree does there.
                if (int(last) == limit) {
                    limit <<= 1;
                    ++codeSize;
                } else if (last >= TableSize - 2) {
                    // The pending pixel goes out before the clear code, since the table restarts
                    // without it; length 0 makes the next pixel begin a new string.
                    out.Write(prefix, codeSize);
                    out.Write(clear, codeSize);
                    length = 0;
                    last = end;
                    codeSize = initialSize;
                    limit = 1 << initialSize;
                    std::fill(slots.begin(), slots.end(), Empty);
                }
            }
            // Rows done rather than the next row's number, which jumps back between passes.
            Report(Progress, psRunning, int(Int64(++rowsDone) * 100 / Pixels.Height));
        }
        if (length > 0) out.Write(prefix, codeSize);
        out.Write(end, codeSize);
        out.Flush();
        // WithProgress stores what the body returns, so the body needs a value even though nothing
        // uses it.
        return 0;
    });
}
