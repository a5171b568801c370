#pragma once
// A zip archive read from its bytes, as the newer workbooks are stored: the central directory
// names the entries, each stored or deflated, and an entry is inflated only when asked for,
// whole and to exactly its stated size. Every offset and size is checked against the bytes;
// what the archive claims to inflate to is bounded before anything is made, so a bomb costs
// nothing. Zip64 archives, split archives and encrypted entries are refused.
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"

// Why an archive or an entry cannot be read.
enum class TZipFault {
    Damaged,      // cut short, a broken directory or entry, a wrong check value
    Unsupported,  // a zip of a kind no spreadsheet program writes (split, encrypted, other methods)
    TooLarge,     // more to inflate than the bounds allow
    Zip64         // an archive of the 64-bit kind, beyond this reader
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

class TZipArchive {
public:
    // Reads the directory of the archive held in bytes (kept by reference: it must outlive
    // this object); raises EZipError for an archive it cannot read.
    explicit TZipArchive(const std::string& bytes, TZipLimits limits = {});

    bool Has(const std::string& name) const { return Find(name) != nullptr; }
    // The entry's bytes inflated; raises EZipError when it is missing, damaged or too large.
    std::string Extract(const std::string& name);
    std::vector<std::string> Names() const;

    // Whether the bytes begin as a zip archive does.
    static bool LooksLikeZip(const std::string& bytes);

private:
    struct TEntry {
        UInt64 Offset = 0;  // of the local header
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
