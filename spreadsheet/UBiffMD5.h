#pragma once
// A write-only stream that computes the MD5 digest of the bytes written to it (RFC 1321),
// in one pass with a 64-byte buffer: pictures are identified by it without keeping a copy.
#include <array>

#include "platform/classes/Classes.h"

class TMd5Stream : public TStream {
public:
    TMd5Stream() { Initialize(); }
    AnsiString ClassName() const override { return "TMd5Stream"; }
    Int64 Read(void*, Int64) override { return 0; }
    Int64 Write(const void* buffer, Int64 count) override;
    // The number of bytes written since the last Initialize, whatever is asked.
    Int64 Seek(Int64, TSeekOrigin) override { return Int64(chunks_ * 64 + buffered_); }

    virtual void AddByte(Byte b);
    // The 16 digest bytes as a byte string (not hexadecimal); starts a new message.
    virtual AnsiString GetDigestString();
    virtual void Initialize();
    virtual void UpdateDigest();
    // Finishes the message and starts a new one.
    virtual std::array<Byte, 16> GetDigest();

private:
    UInt64 chunks_ = 0;
    Cardinal buffered_ = 0;
    std::array<Cardinal, 16> buffer_{};
    std::array<Cardinal, 4> state_{};
};
