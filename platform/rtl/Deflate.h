#pragma once
// zlib's deflate format for callers that store compressed blocks in their files (pictures
// inside workbooks, the entries of zip archives); the library stays behind these calls.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/rtl/System.h"

// The bytes in zlib's format, compressed as far as it goes.
std::vector<Byte> DeflateBytes(const Byte* data, std::size_t size);
// The inflated bytes of a zlib block that must give exactly expected bytes; false, with out
// empty, for a block that is damaged, cut short or of another size.
bool InflateBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out);
// The same for a raw deflate stream (no zlib header or check, as zip archives store their
// entries): exactly expected bytes, never more room than that plus one.
bool InflateRawBytes(const Byte* data, std::size_t size, std::size_t expected, std::vector<Byte>& out);

// A raw deflate stream inflated piece by piece, so that a large entry is never held whole;
// the packed bytes are kept by reference.
class TRawInflater {
public:
    TRawInflater(const Byte* data, std::size_t size);
    ~TRawInflater();
    TRawInflater(const TRawInflater&) = delete;
    TRawInflater& operator=(const TRawInflater&) = delete;

    // Inflates at most room bytes into out: the count made, 0 once the stream has ended or
    // failed.
    std::size_t Read(Byte* out, std::size_t room);
    bool Ended() const { return ended_; }    // its last block inflated
    bool Failed() const { return failed_; }  // damaged, or cut short before its end
    std::size_t Consumed() const { return in_; }  // packed bytes taken so far

private:
    struct TState;
    std::unique_ptr<TState> z_;
    const Byte* data_;
    std::size_t size_, in_ = 0;
    bool ended_ = false, failed_ = false;
};
