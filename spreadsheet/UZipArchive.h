#pragma once
// A zip archive read from its bytes, as the newer workbooks are stored: the central directory
// (of the 32-bit kind or the zip64 one) names the entries, each stored or deflated, and an
// entry is inflated only when asked for, piece by piece, to exactly its stated size from
// exactly its stated packed bytes. Every offset and size is checked against the bytes and
// entries that share bytes are refused; what the archive claims to inflate to is bounded
// before anything is made, and what it really inflates to against the bytes it really takes,
// so a bomb costs little. Split archives and encrypted entries are refused.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TRawInflater;

// Why an archive or an entry cannot be read.
enum class TZipFault {
    Damaged,      // cut short, a broken directory or entry, a wrong check value
    Unsupported,  // a zip of a kind no spreadsheet program writes (split, encrypted, other methods)
    TooLarge      // more to inflate than the bounds allow
};

class EZipError : public Exception {
public:
    EZipError(TZipFault fault, const AnsiString& message) : Exception(message), fault_(fault) {}
    TZipFault Fault() const { return fault_; }

private:
    TZipFault fault_;
};

// Bounds of what an archive may inflate to.
struct TZipLimits {
    UInt64 EntryBytes = UInt64(256) << 20;  // one entry
    UInt64 TotalBytes = UInt64(512) << 20;  // all entries taken from one archive
    // Deflate packs at most about 1000:1; ordinary sheets stay far below this. Entries under
    // RatioFreeBytes are not asked.
    UInt64 Ratio = 400;
    UInt64 RatioFreeBytes = UInt64(1) << 20;
};

class TZipArchive;

// One entry read piece by piece; its end checks that the stream ended exactly at its packed
// size, gave its stated size and its check value.
class TZipEntryReader {
public:
    ~TZipEntryReader();
    TZipEntryReader(TZipEntryReader&&) noexcept;
    TZipEntryReader& operator=(TZipEntryReader&&) = delete;

    // At most room bytes of the entry: the count given, 0 at its end; raises EZipError.
    std::size_t Read(char* out, std::size_t room);
    UInt64 Size() const { return size_; }

private:
    friend class TZipArchive;
    TZipEntryReader(const char* packed, UInt64 packedSize, UInt64 size, Cardinal crc, bool deflated,
                    const TZipLimits& limits);

    const char* packed_;
    UInt64 packedSize_, size_, made_ = 0;
    Cardinal crc_, sum_;
    bool done_ = false;
    TZipLimits limits_;
    std::unique_ptr<TRawInflater> inflater_;  // none for a stored entry
};

class TZipArchive {
public:
    // Reads the directory of the archive held in bytes (kept by reference: it must outlive
    // this object); raises EZipError for an archive it cannot read.
    explicit TZipArchive(const std::string& bytes, TZipLimits limits = {});

    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    // The entry's stated size; 0 for none.
    UInt64 SizeOf(const std::string& name) const;
    // The entry to read; raises EZipError when it is missing, of a kind not read, or claims
    // more than the bounds. What it gives counts toward the archive's bound at once.
    TZipEntryReader Open(const std::string& name);
    // The entry's bytes inflated whole.
    std::string Extract(const std::string& name);
    std::vector<std::string> Names() const;

    // Whether the bytes begin as a zip archive does.
    static bool LooksLikeZip(const std::string& bytes);

private:
    struct TEntry {
        UInt64 Offset = 0;  // of the local header
        UInt64 Data = 0;    // of the packed bytes
        UInt64 Packed = 0, Size = 0;
        Cardinal Crc = 0;
        Word Method = 0, Flags = 0;
    };
    const TEntry* Find(const std::string& name) const;

    const std::string& bytes_;
    TZipLimits limits_;
    UInt64 taken_ = 0;
    std::map<std::string, TEntry> entries_;
    std::map<std::string, std::string> folded_;  // lower-cased name to name, for writers that differ in case
};
