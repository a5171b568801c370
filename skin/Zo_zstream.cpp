// zlib driven as streams and over memory blocks.
#include "skin/Zo_zstream.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/rtl/ScopeExit.h"

namespace {

// Indexed by the compression level, which the stream's constructor clamps to 0..3 first.
constexpr int kLevels[4] = {Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                            Z_BEST_COMPRESSION};
// zlib counts in 32 bits: larger blocks are fed in pieces.
constexpr Int64 kChunk = Int64(1) << 30;

// A null result goes back to zlib, which reports it as an error code, and the checks below turn
// that into an exception.
voidpf ZAlloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void ZFree(voidpf, voidpf p) { std::free(p); }

// Only zlib's negative codes are errors. Z_OK, Z_STREAM_END and Z_NEED_DICT are returned for the
// caller to tell apart; Z_BUF_ERROR is negative, so a loop that can live with it must test for it
// before calling this.
int CCheck(int code) {
    if (code < 0) throw ECompressionError("error");
    return code;
}
int DCheck(int code) {
    if (code < 0) throw EDecompressionError("error");
    return code;
}

// Must run before deflateInit or inflateInit, which already allocate through these hooks.
void InstallAlloc(z_stream& z) {
    z.zalloc = ZAlloc;
    z.zfree = ZFree;
    z.opaque = nullptr;
}

}  // namespace

// ---- TCustomZlibStream ------------------------------------------------------------------
TCustomZlibStream::TCustomZlibStream(TStream* strm) : FStrm(strm), FStrmPos(strm->Position()) {
    InstallAlloc(FZRec);
}

void TCustomZlibStream::Progress(TObject* Sender) {
    if (OnProgress) OnProgress(Sender);
}

// FStrmPos is where this object last left the underlying stream. Others may move that stream
// between calls, so reads and writes begin by going back to it.
void TCustomZlibStream::RestorePosition() {
    if (FStrm->Position() != FStrmPos) FStrm->SetPosition(FStrmPos);
}

// ---- TCompressionStream -----------------------------------------------------------------
TCompressionStream::TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest)
    : TCustomZlibStream(Dest) {
    FZRec.next_out = FBuffer;
    FZRec.avail_out = kBufSize;
    CCheck(deflateInit(&FZRec, kLevels[std::clamp(int(CompressionLevel), 0, 3)]));
}

// The zlib data is complete only after this has run: zlib and FBuffer may hold output until then,
// so the destination must outlive this object.
TCompressionStream::~TCompressionStream() {
    FZRec.next_in = nullptr;
    FZRec.avail_in = 0;
    try {
        RestorePosition();
        // Z_FINISH is repeated for as long as it fills the buffer without reaching the end. If the
        // end comes just as the buffer fills, the loop stops without writing and the line after it
        // writes the full buffer.
        while (CCheck(deflate(&FZRec, Z_FINISH)) != Z_STREAM_END && FZRec.avail_out == 0) {
            FStrm->WriteBuffer(FBuffer, kBufSize);
            FZRec.next_out = FBuffer;
            FZRec.avail_out = kBufSize;
        }
        if (FZRec.avail_out < uInt(kBufSize)) FStrm->WriteBuffer(FBuffer, kBufSize - FZRec.avail_out);
    } catch (...) {
        // A destructor cannot pass it on; the destination is then incomplete.
    }
    // Outside the try block, so that zlib's memory is freed even when writing failed.
    deflateEnd(&FZRec);
}

Int64 TCompressionStream::Read(void*, Int64) { throw ECompressionError("Invalid stream operation"); }

Int64 TCompressionStream::Write(const void* Buffer, Int64 Count) {
    const Byte* p = static_cast<const Byte*>(Buffer);
    Int64 left = std::max<Int64>(Count, 0);
    RestorePosition();
    while (left > 0) {
        // avail_in is a 32-bit count: 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB.
        const Int64 piece = std::min(left, kChunk);
        FZRec.next_in = const_cast<Bytef*>(p);
        FZRec.avail_in = uInt(piece);
        while (FZRec.avail_in > 0) {
            CCheck(deflate(&FZRec, Z_NO_FLUSH));
            // Emptied as soon as it is full, so the next deflate, here or in the destructor,
            // always has room; without room it would return Z_BUF_ERROR and CCheck would throw. A
            // smaller write may put nothing in the destination yet.
            if (FZRec.avail_out == 0) {
                FStrm->WriteBuffer(FBuffer, kBufSize);
                FZRec.next_out = FBuffer;
                FZRec.avail_out = kBufSize;
                FStrmPos = FStrm->Position();
                Progress(this);
            }
        }
        p += piece;
        left -= piece;
    }
    return Count;
}

Int64 TCompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    // Asking for the current position is the one seek allowed; it gives the count of uncompressed
    // bytes taken so far.
    if (Offset == 0 && Origin == soCurrent) return Int64(FZRec.total_in);
    throw ECompressionError("Invalid stream operation");
}

// The percentage saved: 1000 bytes in and 250 out give 75, and output larger than the input gives
// a negative rate. Until the stream is finished, total_out lacks what zlib still holds back.
float TCompressionStream::GetCompressionRate() const {
    if (FZRec.total_in == 0) return 0;
    return (1.0f - float(FZRec.total_out) / float(FZRec.total_in)) * 100.0f;
}

// ---- TDecompressionStream ---------------------------------------------------------------
TDecompressionStream::TDecompressionStream(TStream* Source) : TCustomZlibStream(Source) {
    FZRec.next_in = FBuffer;
    // An empty input makes the first Read fetch from the source.
    FZRec.avail_in = 0;
    DCheck(inflateInit(&FZRec));
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&FZRec); }

// Returns fewer bytes than asked for when the zlib data or the source ends; damaged data throws.
// FEnded makes later calls return 0 at once.
Int64 TDecompressionStream::Read(void* Buffer, Int64 Count) {
    if (Count <= 0) return 0;
    Byte* p = static_cast<Byte*>(Buffer);
    Int64 left = Count;
    RestorePosition();
    while (left > 0 && !FEnded) {
        const Int64 piece = std::min(left, kChunk);
        FZRec.next_out = p;
        FZRec.avail_out = uInt(piece);
        while (FZRec.avail_out > 0) {
            if (FZRec.avail_in == 0) {
                const Int64 got = FStrm->Read(FBuffer, kBufSize);
                // The source ran dry: the finished pieces plus the filled part of this one. With
                // Count 100 and 70 bytes of room left, that is 0 + 30.
                if (got <= 0) return Count - left + Int64(piece - FZRec.avail_out);
                FZRec.next_in = FBuffer;
                FZRec.avail_in = uInt(got);
                // The source is read a buffer at a time, so its position can run ahead of the data
                // inflated so far.
                FStrmPos = FStrm->Position();
                Progress(this);
            }
            const uInt inBefore = FZRec.avail_in, outBefore = FZRec.avail_out;
            const int code = DCheck(inflate(&FZRec, Z_NO_FLUSH));
            // The end of the zlib data: whatever follows it in the source is not ours.
            if (code == Z_STREAM_END) {
                FEnded = true;
                break;
            }
            // A stream that asks for a preset dictionary, or any other call that moves
            // nothing, would be repeated forever.
            if (code == Z_NEED_DICT || (FZRec.avail_in == inBefore && FZRec.avail_out == outBefore))
                throw EDecompressionError("error");
        }
        const Int64 done = piece - FZRec.avail_out;
        p += done;
        left -= done;
    }
    return Count - left;
}

Int64 TDecompressionStream::Write(const void*, Int64) {
    throw EDecompressionError("Invalid stream operation");
}

Int64 TDecompressionStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    const Int64 total = Int64(FZRec.total_out);
    // Rewinding restarts the source at its position 0, so the zlib data must begin there. The
    // buffered input is dropped, as it belongs to the old position.
    if (Offset == 0 && Origin == soBeginning) {
        DCheck(inflateReset(&FZRec));
        FZRec.next_in = FBuffer;
        FZRec.avail_in = 0;
        FEnded = false;
        FStrm->SetPosition(0);
        FStrmPos = 0;
        return 0;
    }
    Int64 distance;
    if (Origin == soCurrent && Offset >= 0)
        distance = Offset;
    else if (Origin == soBeginning && Offset > total)
        distance = Offset - total;
    else
        throw EDecompressionError("Invalid stream operation");
    // Moving forward means inflating and discarding. From 1000 to 6000 the distance is 5000: one
    // block of 4096, then 904 bytes.
    if (distance > 0) {
        Byte skip[4096];
        for (Int64 i = 0; i < distance / 4096; ++i) ReadBuffer(skip, 4096);
        ReadBuffer(skip, distance % 4096);
    }
    return Int64(FZRec.total_out);
}

// ---- TInflatedStream --------------------------------------------------------------------
TInflatedStream::TInflatedStream(TStream* Source, Int64 MaxOut)
    : FZ(std::make_unique<TDecompressionStream>(Source)), FMax(std::max<Int64>(MaxOut, 0)) {}

TInflatedStream::~TInflatedStream() { std::free(FData); }

// Inflates until at least End bytes are held or the data ends. FData keeps everything from the
// start, which lets Seek move freely, and FSize <= FRoom <= FMax holds throughout. A null FZ means
// that nothing more will come.
void TInflatedStream::InflateTo(Int64 End) {
    constexpr Int64 kStep = Int64(1) << 16;
    while (FZ && FSize < End) {
        if (FSize == FRoom) {
            if (FRoom >= FMax) {
                // Full to the ceiling: one byte more is too much.
                Byte probe;
                // Data of exactly FMax bytes passes, because the probe then finds the end. With
                // FMax 0 no block is allocated and any byte at all throws.
                if (FZ->Read(&probe, 1) > 0) throw EDecompressionError("error");
                FZ.reset();
                break;
            }
            // realloc moves a large block by remapping its pages, so doubling copies nothing;
            // pages past the end are never touched and cost no memory.
            const Int64 next = std::min(std::max(FRoom * 2, kStep), FMax);
            // Kept in a separate pointer, so that on failure FData still owns the old block. The
            // room goes 64 KiB, 128 KiB, 256 KiB and so on, cut off at FMax.
            Byte* grown = static_cast<Byte*>(std::realloc(FData, std::size_t(next)));
            if (grown == nullptr) throw EOutOfMemory("Out of memory");
            FData = grown;
            FRoom = next;
        }
        // In steps, so that a body read a few bytes at a time is not inflated a byte per call.
        const Int64 want = std::min(FRoom - FSize, std::max(End - FSize, kStep));
        // If 10 bytes are missing and 64 KiB are free, the whole 64 KiB is asked for.
        const Int64 got = std::max<Int64>(FZ->Read(FData + FSize, want), 0);
        FSize += got;
        if (got < want) FZ.reset();  // the end of the zlib data or of the source
    }
}

Int64 TInflatedStream::Read(void* Buffer, Int64 Count) {
    if (FPos < 0 || Count <= 0) return 0;
    // The end position is capped, since FPos + Count could overflow.
    InflateTo(Count > INT64_MAX - FPos ? INT64_MAX : FPos + Count);
    // Negative when FPos lies past the end; the next line turns that into a read of 0 bytes.
    const Int64 n = std::min(Count, FSize - FPos);
    if (n <= 0) return 0;
    std::memcpy(Buffer, FData + FPos, std::size_t(n));
    FPos += n;
    return n;
}

Int64 TInflatedStream::Write(const void*, Int64) {
    throw EDecompressionError("Invalid stream operation");
}

// Any position is accepted, even one outside the data; Read and Holds check it. Seeking from the
// end calls Size and so inflates everything.
Int64 TInflatedStream::Seek(Int64 Offset, TSeekOrigin Origin) {
    const Int64 from = Origin == soBeginning ? 0 : Origin == soCurrent ? FPos : Size();
    FPos = from + Offset;
    return FPos;
}

// The size is known only once all the data is inflated, so this can take memory up to the ceiling
// and throws when the data exceeds it.
Int64 TInflatedStream::Size() {
    InflateTo(INT64_MAX);
    return FSize;
}

// Answers whether Count more bytes follow the current position, inflating little further than
// needed, unlike a comparison with Size.
bool TInflatedStream::Holds(Int64 Count) {
    if (Count <= 0) return true;
    if (FPos < 0 || Count > INT64_MAX - FPos) return false;
    InflateTo(FPos + Count);
    return FSize - FPos >= Count;
}

bool StreamHolds(TStream* s, Int64 Count) {
    // Asked first, because Size on this kind of stream would inflate the whole body.
    if (auto* body = dynamic_cast<TInflatedStream*>(s)) return body->Holds(Count);
    return Count <= s->Size() - s->Position();
}

// ---- Whole blocks -----------------------------------------------------------------------
void CompressBuf(const void* InBuf, Int64 InBytes, void*& OutBuf, Int64& OutBytes) {
    InBytes = std::max<Int64>(InBytes, 0);
    // A first guess with a tenth to spare, rounded up to a multiple of 256: 1000 bytes give 1367,
    // cut to 1280. The loop grows it if that is too small.
    Int64 size = (InBytes + InBytes / 10 + 12 + 255) & ~Int64(255);
    Byte* out = static_cast<Byte*>(std::malloc(std::size_t(size)));
    if (out == nullptr) throw EOutOfMemory("Out of memory");
    // Captures out by reference, so it frees whichever block is current after a realloc.
    auto freeOut = ScopeExit([&] { std::free(out); });
    z_stream z{};
    InstallAlloc(z);
    CCheck(deflateInit(&z, Z_BEST_COMPRESSION));
    auto end = ScopeExit([&] { deflateEnd(&z); });
    const Byte* in = static_cast<const Byte*>(InBuf);
    Int64 inLeft = InBytes, written = 0;
    for (;;) {
        const uInt feed = uInt(std::min(inLeft, kChunk));
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = feed;
        // deflate makes no progress without output room. next_out is worked out again below, as
        // the block may have moved.
        if (size - written == 0) {
            Byte* grown = static_cast<Byte*>(std::realloc(out, std::size_t(size + 256)));
            if (grown == nullptr) throw EOutOfMemory("Out of memory");
            out = grown;
            size += 256;
        }
        const uInt room = uInt(std::min(size - written, kChunk));
        z.next_out = out + written;
        z.avail_out = room;
        // Finish once the rest fits in one piece. 1.5 GiB goes in as 1 GiB without a flush, then
        // 0.5 GiB with Z_FINISH. inLeft never grows, so the flag stays set to the end, as zlib
        // requires; empty input finishes at once.
        const int flush = feed == inLeft ? Z_FINISH : Z_NO_FLUSH;
        const int code = deflate(&z, flush);
        // Z_BUF_ERROR only says that this call could not go on; the next round brings more room.
        if (code != Z_BUF_ERROR) CCheck(code);
        const Int64 used = Int64(feed - z.avail_in);
        in += used;
        inLeft -= used;
        written += room - z.avail_out;
        if (code == Z_STREAM_END) break;
    }
    // At least one byte, since realloc to size 0 may free the block. If shrinking fails, the
    // larger block is still good.
    Byte* shrunk = static_cast<Byte*>(std::realloc(out, std::size_t(std::max<Int64>(written, 1))));
    if (shrunk != nullptr) out = shrunk;
    // From here the caller owns the block and releases it with std::free. The outputs are set only
    // on success.
    freeOut.Release();
    OutBuf = out;
    OutBytes = written;
}

void DecompressBuf(const void* InBuf, Int64 InBytes, Int64 OutEstimate, void*& OutBuf,
                   Int64& OutBytes, Int64 MaxOut) {
    InBytes = std::max<Int64>(InBytes, 0);
    const Int64 increment = std::max<Int64>((InBytes + 255) & ~Int64(255), 256);
    // The caller's estimate, or else the input size rounded up to 256, held to the ceiling and
    // never below one byte.
    Int64 size = std::min(OutEstimate > 0 ? OutEstimate : increment, std::max<Int64>(MaxOut, 1));
    Byte* out = static_cast<Byte*>(std::malloc(std::size_t(size)));
    if (out == nullptr) throw EOutOfMemory("Out of memory");
    auto freeOut = ScopeExit([&] { std::free(out); });
    z_stream z{};
    InstallAlloc(z);
    DCheck(inflateInit(&z));
    auto end = ScopeExit([&] { inflateEnd(&z); });
    const Byte* in = static_cast<const Byte*>(InBuf);
    Int64 inLeft = InBytes, written = 0;
    for (;;) {
        if (written == size) {
            // Out of room: grow, but never past the ceiling.
            if (size >= MaxOut) throw EDecompressionError("error");
            // For 1000 bytes in, the increment is 1024 and the block goes 1024, 2048, 3072, then
            // by half to 4608. Growing by half keeps the number of reallocs low for highly
            // compressed data.
            const Int64 next = std::min(size + std::max(increment, size / 2), MaxOut);
            Byte* grown = static_cast<Byte*>(std::realloc(out, std::size_t(next)));
            if (grown == nullptr) throw EOutOfMemory("Out of memory");
            out = grown;
            size = next;
        }
        const uInt feed = uInt(std::min(inLeft, kChunk));
        const uInt room = uInt(std::min(size - written, kChunk));
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = feed;
        z.next_out = out + written;
        z.avail_out = room;
        const int code = inflate(&z, Z_NO_FLUSH);
        const Int64 used = Int64(feed - z.avail_in);
        const Int64 made = Int64(room - z.avail_out);
        in += used;
        inLeft -= used;
        written += made;
        // Input after the end of the zlib data is ignored.
        if (code == Z_STREAM_END) break;
        // No progress with room left: the data stops before its end.
        if (code == Z_BUF_ERROR && z.avail_out > 0) throw EDecompressionError("error");
        // Z_BUF_ERROR with the output full is no failure: the next round grows the block.
        if (code != Z_BUF_ERROR) DCheck(code);
        // Catches codes that are not negative but lead nowhere. Z_NEED_DICT may first consume the
        // header; the next call moves nothing and ends here instead of looping forever.
        if (used == 0 && made == 0 && z.avail_out > 0) throw EDecompressionError("error");
    }
    Byte* shrunk = static_cast<Byte*>(std::realloc(out, std::size_t(std::max<Int64>(written, 1))));
    if (shrunk != nullptr) out = shrunk;
    // As in CompressBuf, the block now belongs to the caller.
    freeOut.Release();
    OutBuf = out;
    OutBytes = written;
}
