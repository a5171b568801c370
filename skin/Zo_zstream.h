#pragma once
// zlib as streams: TCompressionStream deflates what is written into a destination stream,
// TDecompressionStream inflates a source stream as it is read; CompressBuf and
// DecompressBuf do the same for whole blocks. Neither stream owns the stream under it.
#include <zlib.h>

#include <memory>

#include "platform/classes/Classes.h"

// The colour constants clNone and clDefault are the platform's: these are qualified.
namespace Zo_zstream {
enum TCompressionLevel { clNone, clFastest, clDefault, clMax };
}
using Zo_zstream::TCompressionLevel;

ZV_DECLARE_EXCEPTION(EZlibError, Exception);
ZV_DECLARE_EXCEPTION(ECompressionError, EZlibError);
ZV_DECLARE_EXCEPTION(EDecompressionError, EZlibError);

class TCustomZlibStream : public TStream {
public:
    explicit TCustomZlibStream(TStream* strm);
    AnsiString ClassName() const override { return "TCustomZlibStream"; }
    TNotifyEvent OnProgress;  // after each 8,192-byte block

protected:
    static constexpr int kBufSize = 8192;
    virtual void Progress(TObject* Sender);
    // Other users may move the underlying stream between our calls.
    void RestorePosition();
    TStream* FStrm;
    Int64 FStrmPos;
    z_stream FZRec{};
    Byte FBuffer[kBufSize];
};

class TCompressionStream : public TCustomZlibStream {
public:
    TCompressionStream(TCompressionLevel CompressionLevel, TStream* Dest);
    // Finishes the zlib stream: the destination is complete only after this.
    ~TCompressionStream() override;
    AnsiString ClassName() const override { return "TCompressionStream"; }
    Int64 Read(void* Buffer, Int64 Count) override;  // "Invalid stream operation"
    Int64 Write(const void* Buffer, Int64 Count) override;
    // Only 0 from the current position: the bytes written so far.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    float GetCompressionRate() const;
};

class TDecompressionStream : public TCustomZlibStream {
public:
    explicit TDecompressionStream(TStream* Source);
    ~TDecompressionStream() override;
    AnsiString ClassName() const override { return "TDecompressionStream"; }
    // A short count at the end of the source or of the zlib data.
    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;  // "Invalid stream operation"
    // 0 from the beginning rewinds the source to its byte 0; forward seeks read and drop.
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;

private:
    bool FEnded = false;
};

// A zlib stream read as a body in memory: bytes are inflated into one block, which grows in
// place (no copy, no zero fill), only as far as they are read, looked for (Holds) or the size
// is asked. A body larger than MaxOut raises EDecompressionError before more is inflated.
// The source is read as TDecompressionStream reads it and must stay while this is read.
class TInflatedStream : public TStream {
public:
    TInflatedStream(TStream* Source, Int64 MaxOut);
    ~TInflatedStream() override;
    TInflatedStream(const TInflatedStream&) = delete;
    TInflatedStream& operator=(const TInflatedStream&) = delete;
    AnsiString ClassName() const override { return "TInflatedStream"; }
    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;  // "Invalid stream operation"
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override;  // inflates the whole body
    // Whether Count more bytes follow the position.
    bool Holds(Int64 Count);

private:
    void InflateTo(Int64 End);
    std::unique_ptr<TDecompressionStream> FZ;
    Byte* FData = nullptr;
    Int64 FMax, FSize = 0, FRoom = 0, FPos = 0;
};

// Whether Count more bytes follow the position of s: the check before a count from a file is
// believed. A body being inflated is inflated only as far as the count reaches.
bool StreamHolds(TStream* s, Int64 Count);

// Level 9. The output block is malloc'ed and belongs to the caller (free()).
void CompressBuf(const void* InBuf, Int64 InBytes, void*& OutBuf, Int64& OutBytes);
// OutEstimate 0: about the input size. A result larger than MaxOut raises
// EDecompressionError, so that a small input cannot claim unbounded memory.
void DecompressBuf(const void* InBuf, Int64 InBytes, Int64 OutEstimate, void*& OutBuf,
                   Int64& OutBytes, Int64 MaxOut = INT64_MAX);
