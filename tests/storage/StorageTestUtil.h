/*
 * Gives storage tests two views of a compound document in one shape, one filled by an outside
 * Python script and one by walking TStorage, so a test can compare them path by path. Separately,
 * it computes byte offsets inside a raw image held in memory, which a test can hand to the 32-bit
 * read and write helpers to change one field. The layout reader touches none of the storage
 * classes, so it can locate fields without relying on the code under test. It assumes 512-byte
 * sectors and an image that is well formed when it is constructed.
 */
#pragma once
// Helpers of the storage tests: patterned bytes, olefile's reading of a document, and a
// small independent parser of the document layout that the malformed cases patch.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/storage/StructuredStorage.h"
#include "tests/support/TestSupport.h"

namespace stgtest {

// The same seed gives the same bytes on every run, and a shorter pattern is a prefix of a longer
// one. Unsigned arithmetic wraps by definition, so the multiplications may overflow.
inline std::vector<Byte> Pattern(std::size_t n, unsigned seed) {
    std::vector<Byte> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very short
        // periods.
        v[i] = Byte(x >> 16);
    }
    return v;
}

using zvtest::TTempDir;

// Output is filled only by OlefileDump; Collect leaves it alone.
struct TDumped {
    std::map<std::string, std::vector<Byte>> Streams;  // UTF-8 path -> bytes
    std::vector<std::string> Storages;
    std::string Output;
};

// Lists and dumps a document with olefile (tests/storage/olefile_dump.py).
inline TDumped OlefileDump(const std::string& file, const std::string& outDir) {
    TDumped d;
    std::filesystem::create_directories(outDir);
    d.Output = zvtest::RunCommand("/usr/bin/python3 " ZV_SOURCE_DIR "/tests/storage/olefile_dump.py '" + file +
                                  "' '" + outDir + "' 2>&1")
                   .Output;
    // If the script wrote no listing, the loop does not run and both collections stay empty;
    // Output then holds the script's messages, stderr included.
    std::ifstream listing(outDir + "/listing.txt");
    std::string line;
    while (std::getline(listing, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        std::size_t a = 0, b;
        while ((b = line.find('\t', a)) != std::string::npos) {
            f.push_back(line.substr(a, b - a));
            a = b + 1;
        }
        f.push_back(line.substr(a));
        // Fields are tab-separated: kind, path, one unused here, and for a stream the base name of
        // its .bin file.
        if (f[0] == "S") d.Streams[f[1]] = zvtest::ReadFileBytes<std::vector<Byte>>(outDir + "/" + f[3] + ".bin");
        else d.Storages.push_back(f[1]);
    }
    return d;
}

// Everything our reader sees below a storage, with the same path spelling.
inline void Collect(const TStorage& s, const std::string& prefix, TDumped& d) {
    // Results are added to d, and a storage is listed before its contents. The top-level call
    // passes an empty prefix, so paths get no leading slash.
    for (const TStatStg& e : s.EnumElements()) {
        std::u16string n = e.Name;
        std::string u8;
        for (char16_t c : n) {  // names here are BMP characters
            if (c < 0x80) u8 += char(c);
            else if (c < 0x800) u8 += char(0xC0 | c >> 6), u8 += char(0x80 | (c & 0x3F));
            else u8 += char(0xE0 | c >> 12), u8 += char(0x80 | (c >> 6 & 0x3F)), u8 += char(0x80 | (c & 0x3F));
        }
        std::string path = prefix.empty() ? u8 : prefix + "/" + u8;
        if (e.Type == STGTY_STREAM) {
            auto st = s.OpenStream(e.Name);
            std::vector<Byte> bytes(std::size_t(st->Size()));
            // An empty vector may have a null data pointer, so the read is skipped; the stream is
            // still recorded with no bytes.
            if (!bytes.empty()) st->ReadBuffer(bytes.data(), Int64(bytes.size()));
            d.Streams[path] = std::move(bytes);
        } else {
            d.Storages.push_back(path);
            Collect(*s.OpenStorage(e.Name), path, d);
        }
    }
}

// ---- An independent reading of the layout, for patching --------------------------------
inline Cardinal Get32(const std::vector<Byte>& b, std::size_t at) {
    // Little-endian. Each byte is widened before shifting so that a high byte of 0x80 or more does
    // not overflow a signed int. The caller keeps at + 3 inside the image.
    return Cardinal(b[at]) | Cardinal(b[at + 1]) << 8 | Cardinal(b[at + 2]) << 16 | Cardinal(b[at + 3]) << 24;
}
inline void Put32(std::vector<Byte>& b, std::size_t at, Cardinal v) {
    for (int i = 0; i < 4; ++i) b[at + i] = Byte(v >> (8 * i));
}

// Keeps a reference, so the image must outlive this object. Fat sees later patches, but the sector
// lists stay as they were at construction.
struct TLayout {
    explicit TLayout(const std::vector<Byte>& img) : img_(img) {
        const Cardinal fatCount = Get32(img, 0x2C);
        for (Cardinal i = 0; i < fatCount && i < 109; ++i) fatSectors.push_back(Get32(img, 0x4C + 4 * i));
        Cardinal d = Get32(img, 0x44);
        // The header holds 109 FAT sector numbers; further ones sit in chained sectors of 127
        // numbers plus a link to the next. With 240 FAT sectors, 109 come from the header, 127
        // from the first such sector and 4 from the second.
        while (fatSectors.size() < fatCount) {
            for (int i = 0; i < 127 && fatSectors.size() < fatCount; ++i)
                fatSectors.push_back(Get32(img, SectorAt(d) + 4 * i));
            d = Get32(img, SectorAt(d) + 4 * 127);
        }
        // Follows FAT links, so fatSectors must be complete by now.
        for (Cardinal s = Get32(img, 0x30); s != 0xFFFFFFFE; s = Fat(s)) dirSectors.push_back(s);
        // Either end value as the start means there is no mini FAT, leaving the list empty.
        for (Cardinal s = Get32(img, 0x3C); s != 0xFFFFFFFE && s != 0xFFFFFFFF; s = Fat(s))
            miniFatSectors.push_back(s);
    }
    // The header fills the first 512 bytes, so sector 0 starts at 512 and sector 2 at 1536.
    static std::size_t SectorAt(Cardinal s) { return (std::size_t(s) + 1) * 512; }
    // Sector 300 has its link in the third FAT sector, at entry 44, which is byte 176.
    std::size_t FatAt(Cardinal s) const { return SectorAt(fatSectors[s / 128]) + 4 * (s % 128); }
    Cardinal Fat(Cardinal s) const { return Get32(img_, FatAt(s)); }
    std::size_t MiniFatAt(Cardinal m) const { return SectorAt(miniFatSectors[m / 128]) + 4 * (m % 128); }
    std::size_t EntryAt(Cardinal i) const { return SectorAt(dirSectors[i / 4]) + 128 * (i % 4); }
    // The directory index of the entry with that ASCII name.
    Cardinal Find(const std::string& name) const {
        for (Cardinal i = 0; i < dirSectors.size() * 4; ++i) {
            std::size_t at = EntryAt(i);
            std::string n;
            // Names are stored as 16-bit units; only each low byte is read, up to the terminating
            // zero.
            for (int c = 0; c < 32 && img_[at + 2 * c]; ++c) n += char(img_[at + 2 * c]);
            if (n == name) return i;
        }
        // Check for this value before using the result as an index, since EntryAt does no range
        // check.
        return 0xFFFFFFFF;
    }
    // This and the accessors after it return byte offsets into the image, not the values stored
    // there.
    std::size_t Start(Cardinal entry) const { return EntryAt(entry) + 0x74; }
    std::size_t Size(Cardinal entry) const { return EntryAt(entry) + 0x78; }
    std::size_t Left(Cardinal entry) const { return EntryAt(entry) + 0x44; }
    std::size_t Right(Cardinal entry) const { return EntryAt(entry) + 0x48; }
    std::size_t Child(Cardinal entry) const { return EntryAt(entry) + 0x4C; }
    // The type is a single byte; Put32 here would also overwrite the colour byte and half of the
    // left sibling link.
    std::size_t Type(Cardinal entry) const { return EntryAt(entry) + 0x42; }

    std::vector<Cardinal> fatSectors, dirSectors, miniFatSectors;

private:
    const std::vector<Byte>& img_;
};

}  // namespace stgtest
