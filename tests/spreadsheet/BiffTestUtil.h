#pragma once
// Helpers of the record-layer tests: record bytes built by hand, streams over them, CONTINUE
// chains, and a reading of a whole workbook file through the layer in xlrd_dump.py's form.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "platform/classes/Classes.h"
#include "spreadsheet/UBiffBaseRecords.h"
#include "tests/support/TestSupport.h"

namespace bifftest {

using TBytes = std::vector<Byte>;

inline void Append16(TBytes& b, unsigned v) {
    b.push_back(Byte(v));
    b.push_back(Byte(v >> 8));
}
inline void Append32(TBytes& b, Cardinal v) {
    for (int i = 0; i < 4; ++i) b.push_back(Byte(v >> (8 * i)));
}
inline void AppendBytes(TBytes& b, const TBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One record as it stands in the stream.
inline TBytes Rec(Word id, const TBytes& body) {
    TBytes b;
    Append16(b, id);
    Append16(b, unsigned(body.size()));
    AppendBytes(b, body);
    return b;
}

inline TBytes Concat(std::initializer_list<TBytes> parts) {
    TBytes b;
    for (const TBytes& p : parts) AppendBytes(b, p);
    return b;
}

inline std::unique_ptr<TMemoryStream> StreamOf(const TBytes& bytes) {
    auto s = std::make_unique<TMemoryStream>();
    if (!bytes.empty()) s->WriteBuffer(bytes.data(), Int64(bytes.size()));
    s->Seek(0, soBeginning);
    return s;
}

inline TBytes BytesOf(TMemoryStream& s) { return s.Bytes(); }

// Reads the header at the stream's position and loads the record.
inline std::unique_ptr<TBaseRecord> Next(TStream* s) {
    TRecordHeader h;
    if (!ReadRecordHeader(s, h)) return nullptr;
    return LoadRecord(s, h);
}

inline std::unique_ptr<TBaseRecord> Make(Word id, const TBytes& body) { return CreateRecord(id, body); }

// A record (id 0x0013) with the given bodies: the first its own, the others its CONTINUE chain.
inline std::unique_ptr<TBaseRecord> Chain(const std::vector<TBytes>& bodies) {
    auto head = Make(0x0013, bodies[0]);
    TBaseRecord* last = head.get();
    for (std::size_t i = 1; i < bodies.size(); ++i) {
        auto c = std::make_unique<TContinueRecord>(BiffIds::CONTINUE, bodies[i]);
        TContinueRecord* next = c.get();
        last->AddContinue(std::move(c));
        last = next;
    }
    return head;
}

inline TBytes Saved(TBaseRecord& r) {
    TMemoryStream s;
    r.SaveToStream(&s);
    return s.Bytes();
}

inline std::string Utf8(const WideString& w) {
    std::string u8;
    for (std::size_t i = 0; i < w.size(); ++i) {
        UInt64 c = w[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
        if (c < 0x80) u8 += char(c);
        else if (c < 0x800) u8 += char(0xC0 | c >> 6), u8 += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            u8 += char(0xE0 | c >> 12), u8 += char(0x80 | (c >> 6 & 0x3F)), u8 += char(0x80 | (c & 0x3F));
        else
            u8 += char(0xF0 | c >> 18), u8 += char(0x80 | (c >> 12 & 0x3F)), u8 += char(0x80 | (c >> 6 & 0x3F)),
                u8 += char(0x80 | (c & 0x3F));
    }
    return u8;
}

// UTF-16LE bytes of a text.
inline TBytes Utf16(const WideString& w) {
    TBytes b;
    for (char16_t c : w) Append16(b, c);
    return b;
}

using zvtest::TTempDir;

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> v;
    std::size_t a = 0, b;
    while ((b = text.find('\n', a)) != std::string::npos) {
        if (b > a) v.push_back(text.substr(a, b - a));
        a = b + 1;
    }
    if (a < text.size()) v.push_back(text.substr(a));
    return v;
}

inline std::string Fixture(const std::string& name) { return std::string(ZV_TEST_DATA "/") + name; }

// A word for the shell, quoted: the temporary folder's path may hold blanks and quotes.
inline std::string ShellWord(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// LibreOffice's option that keeps its profile in the folder, as a quoted shell word: the
// folder as a file URL, every byte but letters, digits, "/", "-", "_", "." and "~" escaped.
inline std::string LibreOfficeProfile(const std::string& folder) {
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : folder) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += char(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return ShellWord("-env:UserInstallation=" + url + "/profile");
}

// What python3-xlrd reads of the file (tests/spreadsheet/xlrd_dump.py), sorted; with runs,
// the texts' formatting runs too.
std::vector<std::string> XlrdDump(const std::string& file, std::string& errors, bool plain = false, bool runs = false);
// The same facts as read through the record layer, sorted.
std::vector<std::string> LayerDump(const std::string& file);

// Formula results read back against LibreOffice's own edit of stale_results.xls (the edit's
// lines of stale_results.expected, made by data/make_stale_fixture.sh), or of another fixture
// with its expected file. Cells are "sheet\trow\tcolumn". A result that LibreOffice computes
// otherwise is wrong; one left "not calculated" (xlrd reads an empty text) is not.
struct TResultCheck {
    int Checked = 0, Reset = 0;
    std::vector<std::string> Wrong;  // cell: ours, LibreOffice's
};
TResultCheck CheckResults(const std::string& edit, const std::vector<std::string>& formulaCells,
                          const std::vector<std::string>& xlrdLines,
                          const std::string& expected = "stale_results.expected");

}  // namespace bifftest
