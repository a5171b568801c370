#include "spreadsheet/UXlsxReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/classes/XmlReader.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/UBiffBaseRecords.h"
#include "spreadsheet/UBiffRecords.h"
#include "spreadsheet/UDreMessages.h"
#include "spreadsheet/UZipArchive.h"
#include "spreadsheet/WOLE2Stream.h"

namespace {

[[noreturn]] void Fail(TXlsxFault fault, const std::string& what) {
    throw EXlsxError(fault, "Workbook (xlsx): " + what);
}

constexpr int MaxRows = 65536, MaxCols = 256;
constexpr std::size_t MaxBody = 8224;
// The cell formats a BIFF8 workbook can name; the file's first one is XF 15, the default
// cell format, after the 15 style formats.
constexpr int FirstCellXF = 15, MaxCellXFs = 4000;
// Cell texts as spreadsheet programs cut them.
constexpr std::size_t MaxTextChars = 32767;

// ---- BIFF8 records ----------------------------------------------------------------------

// What one workbook's records may come to: a full sheet of the engine is far less.
constexpr std::size_t MaxStreamBytes = std::size_t(512) << 20;
// Shared and inline texts of one workbook: a full sheet holds 16 million cells, and each
// text costs its record and its entry, so this is as far as any real workbook goes.
constexpr std::size_t MaxTexts = std::size_t(1) << 22;

class TRecordsOut {
public:
    void Record(Word id, const Byte* body, std::size_t size) {
        if (bytes_.size() > MaxStreamBytes) Fail(TXlsxFault::TooLarge, "more records than a workbook holds");
        const std::size_t at = bytes_.size();
        bytes_.resize(at + 4 + size);
        le::Store16(&bytes_[at], id);
        le::Store16(&bytes_[at + 2], Word(size));
        if (size) std::copy(body, body + size, &bytes_[at + 4]);
    }
    void Record(Word id, const std::vector<Byte>& body) { Record(id, body.data(), body.size()); }
    std::vector<Byte>& Bytes() { return bytes_; }

private:
    std::vector<Byte> bytes_;
};

void Put16(std::vector<Byte>& b, Word v) {
    b.push_back(Byte(v));
    b.push_back(Byte(v >> 8));
}
void Put32(std::vector<Byte>& b, Cardinal v) {
    Put16(b, Word(v));
    Put16(b, Word(v >> 16));
}
// A BIFF8 string of 16-bit characters with a count of countWidth bytes.
void PutString(std::vector<Byte>& b, const WideString& s, int countWidth) {
    if (countWidth == 1) b.push_back(Byte(s.size()));
    else Put16(b, Word(s.size()));
    b.push_back(1);
    for (char16_t c : s) Put16(b, Word(c));
}

// The shared strings in SST and CONTINUE records; a text cut by a record boundary goes on
// after a new flag byte, as BIFF8 has it.
void PutSST(TRecordsOut& out, const std::vector<WideString>& strings) {
    std::vector<Byte> rec;
    Put32(rec, Cardinal(strings.size()));
    Put32(rec, Cardinal(strings.size()));
    Word id = BiffIds::SST;
    auto flush = [&] {
        out.Record(id, rec);
        rec.clear();
        id = BiffIds::CONTINUE;
    };
    for (const WideString& s : strings) {
        // A header stays with its first character.
        if (rec.size() + 3 + (s.empty() ? 0 : 2) > MaxBody) flush();
        Put16(rec, Word(s.size()));
        rec.push_back(1);
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t room = (MaxBody - rec.size()) / 2;
            if (room == 0) {
                flush();
                rec.push_back(1);
                room = (MaxBody - 1) / 2;
            }
            const std::size_t take = std::min(room, s.size() - i);
            for (std::size_t k = 0; k < take; ++k) Put16(rec, Word(s[i + k]));
            i += take;
        }
    }
    flush();
}

std::vector<Byte> Bof(Word type) {
    std::vector<Byte> b;
    Put16(b, 0x0600);
    Put16(b, type);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 6);
    return b;
}

std::vector<Byte> Xf(Word format, bool style) {
    std::vector<Byte> b;
    Put16(b, 0);                          // font
    Put16(b, format);
    Put16(b, style ? 0xFFF5 : 0x0001);   // locked; a style, or a cell format of style 0
    b.push_back(0x20);                    // general, bottom
    b.push_back(0);
    b.push_back(0);
    b.push_back(style ? 0 : 0xF8);        // a cell format's own attributes
    Put32(b, 0);                          // no borders
    Put32(b, 0);
    Put16(b, 64 | (65 << 7));             // no fill
    return b;
}

// ---- Parts ------------------------------------------------------------------------------

std::string_view Local(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string::npos ? std::string_view(name) : std::string_view(name).substr(colon + 1);
}

// A pull reader over one part, in UTF-8; every XML fault is a damaged file.
class TPart {
public:
    explicit TPart(const std::string& bytes) {
        reader_.Utf8 = true;
        reader_.KeepBlankText = true;
        reader_.MaxDepth = 64;
        reader_.OpenBytes(bytes);
    }
    zvxml::TXmlPullReader::TToken Next() {
        const auto t = reader_.Next();
        if (t == zvxml::TXmlPullReader::xtError) Fail(TXlsxFault::Damaged, "broken XML: " + reader_.ErrorReason);
        return t;
    }
    std::string_view Name() const { return Local(reader_.Name); }
    const std::string& Text() const { return reader_.Text; }
    // The attribute of that local name; none gives null.
    const std::string* Attr(std::string_view name) const {
        for (const auto& [k, v] : reader_.Attributes)
            if (Local(k) == name) return &v;
        return nullptr;
    }
    // The same, with its prefix (a relationship's "r:id"), so that "id" alone is not taken.
    const std::string* PrefixedAttr(std::string_view name) const {
        for (const auto& [k, v] : reader_.Attributes)
            if (k.find(':') != std::string::npos && Local(k) == name) return &v;
        return nullptr;
    }

private:
    zvxml::TXmlPullReader reader_;
};

using Tok = zvxml::TXmlPullReader;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A target named from a part, as a name in the archive.
std::string Resolve(const std::string& fromPart, const std::string& target) {
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1)
                                                           : fromPart.substr(0, fromPart.rfind('/') + 1) + target;
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t slash = path.find('/', at);
        if (slash == std::string::npos) slash = path.size();
        const std::string seg = path.substr(at, slash - at);
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!seg.empty() && seg != ".") {
            parts.push_back(seg);
        }
        at = slash + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

struct TRel {
    std::string Type, Target;
};

// The relationships of a part (of the package for ""): by id.
std::map<std::string, TRel> Rels(TZipArchive& zip, const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : part.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
    const std::string name = dir + "_rels/" + file + ".rels";
    std::map<std::string, TRel> out;
    if (!zip.Has(name)) return out;
    TPart x(zip.Extract(name));
    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t != Tok::xtStartElement || x.Name() != "Relationship") continue;
        const std::string *id = x.Attr("Id"), *type = x.Attr("Type"), *target = x.Attr("Target"),
                          *mode = x.Attr("TargetMode");
        if (!id || !type || !target || (mode && *mode == "External")) continue;
        out.emplace(*id, TRel{*type, Resolve(part, *target)});
    }
    return out;
}

const TRel* RelOfType(const std::map<std::string, TRel>& rels, std::string_view type) {
    for (const auto& [id, rel] : rels)
        if (EndsWith(rel.Type, type)) return &rel;
    return nullptr;
}

// "_x000D_" and the like stand for characters XML cannot carry.
WideString Unescape(const std::string& utf8) {
    WideString w = UTF8Decode(utf8);
    if (w.find(u"_x") == WideString::npos) return w;
    WideString out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == u'_' && i + 6 < w.size() && w[i + 1] == u'x' && w[i + 6] == u'_') {
            unsigned v = 0;
            bool hex = true;
            for (std::size_t k = i + 2; k < i + 6 && hex; ++k) {
                const char16_t c = w[k];
                const int d = c >= u'0' && c <= u'9' ? c - u'0'
                              : c >= u'a' && c <= u'f' ? c - u'a' + 10
                              : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                       : -1;
                hex = d >= 0;
                v = v * 16 + unsigned(d);
            }
            if (hex) {
                out += char16_t(v);
                i += 6;
                continue;
            }
        }
        out += w[i];
    }
    return out;
}

WideString Cut(WideString s) {
    if (s.size() > MaxTextChars) s.resize(MaxTextChars);
    return s;
}

// The text of a string item (<si>, <is>) whose start was read: its runs joined, the
// phonetic runs left out.
WideString StringItem(TPart& x) {
    std::string text;
    int depth = 1, phonetic = 0, inText = 0;
    while (depth > 0) {
        const auto t = x.Next();
        if (t == Tok::xtEndDocument) Fail(TXlsxFault::Damaged, "string cut short");
        if (t == Tok::xtStartElement) {
            ++depth;
            if (x.Name() == "rPh") ++phonetic;
            if (x.Name() == "t") ++inText;
        } else if (t == Tok::xtEndElement) {
            --depth;
            if (x.Name() == "rPh") --phonetic;
            if (x.Name() == "t") --inText;
        } else if (t == Tok::xtText && inText > 0 && phonetic == 0) {
            text += x.Text();
        }
    }
    return Cut(Unescape(text));
}

bool Truthy(const std::string* v) { return v && (*v == "1" || *v == "true"); }

bool ToInt(std::string_view s, long long& v) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool ToDouble(std::string_view s, double& v) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty() && std::isfinite(v);
}

// A cell reference ("B12") as 0-based row and column; false for text that is none. Rows and
// columns past the engine's sheet come out beyond it (up to the newer sheets' bounds).
bool CellRef(std::string_view ref, long long& row, long long& col) {
    std::size_t i = 0;
    col = 0;
    while (i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        if (i >= 3) return false;
        col = col * 26 + (ref[i] & 0x1F);  // A is 1
        ++i;
    }
    if (i == 0 || i == ref.size() || i + 7 < ref.size()) return false;
    long long r = 0;
    for (std::size_t k = i; k < ref.size(); ++k) {
        if (ref[k] < '0' || ref[k] > '9') return false;
        r = r * 10 + (ref[k] - '0');
    }
    if (r < 1) return false;
    row = r - 1;
    col -= 1;
    return true;
}

// Days from 1970-01-01 of a civil date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// An ISO 8601 date and time (a cell of type "d") as a serial of the workbook's date system.
bool IsoSerial(const std::string& text, bool dates1904, double& serial) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    char tail[8] = {};
    const int n = std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf%7s", &y, &mo, &d, &h, &mi, &s, tail);
    if (n < 3 || mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1 || y > 9999) {
        // A time alone: "T10:30:00" or "10:30:00".
        const char* p = text.c_str() + (text.size() && text[0] == 'T' ? 1 : 0);
        if (std::sscanf(p, "%d:%d:%lf", &h, &mi, &s) != 3) return false;
        serial = (h * 3600 + mi * 60 + s) / 86400.0;
        return true;
    }
    const long long days = DaysFromCivil(y, unsigned(mo), unsigned(d));
    double v = double(days - (dates1904 ? DaysFromCivil(1904, 1, 1) : DaysFromCivil(1899, 12, 30)));
    // Day 60 of the 1900 system is a 29 February that never was: earlier days count one less.
    if (!dates1904 && days < DaysFromCivil(1900, 3, 1)) v -= 1;
    if (n >= 5) v += (h * 3600 + mi * 60 + (n >= 6 ? s : 0)) / 86400.0;
    serial = v;
    return true;
}

Byte ErrorCode(const std::string& text) {
    static const std::pair<const char*, Byte> codes[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F},
                                                         {"#REF!", 0x17},  {"#NAME?", 0x1D},  {"#NUM!", 0x24},
                                                         {"#N/A", 0x2A}};
    for (const auto& [t, c] : codes)
        if (text == t) return c;
    return 0x2A;
}

// ---- The workbook -----------------------------------------------------------------------

struct TSheetEntry {
    WideString Name;
    Word Visibility = 0;
    std::string Part;  // empty for a sheet that is no worksheet
};

class TXlsxReader {
public:
    explicit TXlsxReader(const std::string& bytes) : zip_(bytes) {}
    void Write(TStream* out);

private:
    std::string WorkbookPart();
    void ReadWorkbook(const std::string& part);
    void ReadSharedStrings(const std::string& part);
    void ReadStyles(const std::string& part);
    void ReadSheet(const std::string& part, TRecordsOut& out);
    Word CellXF(const std::string* s) const;
    Cardinal AddString(WideString s) {
        if (strings_.size() >= MaxTexts) Fail(TXlsxFault::TooLarge, "more texts than a workbook holds");
        strings_.push_back(Cut(std::move(s)));
        return Cardinal(strings_.size() - 1);
    }

    TZipArchive zip_;
    std::vector<TSheetEntry> sheets_;
    bool dates1904_ = false;
    // The workbook asks to be calculated when opened: some libraries keep 0 for every formula.
    bool fullCalcOnLoad_ = false;
    Word activeTab_ = 0;
    std::vector<WideString> strings_;
    std::size_t shared_ = 0;  // of strings_, those of the shared-string part
    std::map<Word, WideString> formats_;
    std::vector<Word> cellXFs_;  // each cell format's number format
};

std::string TXlsxReader::WorkbookPart() {
    const auto rels = Rels(zip_, "");
    const TRel* doc = RelOfType(rels, "/officeDocument");
    if (!doc) {
        // An OpenDocument spreadsheet names its kind in its first entry.
        if (zip_.Has("mimetype") && zip_.Extract("mimetype").find("opendocument.spreadsheet") != std::string::npos)
            Fail(TXlsxFault::NeedsConverter, "an OpenDocument spreadsheet");
        Fail(TXlsxFault::NotAWorkbook, "no office document in the zip");
    }
    if (EndsWith(doc->Target, ".bin")) Fail(TXlsxFault::NeedsConverter, "a binary workbook");
    if (!zip_.Has(doc->Target)) Fail(TXlsxFault::Damaged, "the office document is missing");
    return doc->Target;
}

void TXlsxReader::ReadWorkbook(const std::string& part) {
    struct TNamed {
        WideString Name;
        Word Visibility;
        std::string Id;
    };
    std::vector<TNamed> named;
    {
        TPart x(zip_.Extract(part));
        auto t = x.Next();
        while (t != Tok::xtStartElement && t != Tok::xtEndDocument) t = x.Next();
        if (t != Tok::xtStartElement || x.Name() != "workbook") Fail(TXlsxFault::NotAWorkbook, "the office document is no workbook");
        for (; t != Tok::xtEndDocument; t = x.Next()) {
            if (t != Tok::xtStartElement) continue;
            if (x.Name() == "workbookPr") {
                dates1904_ = Truthy(x.Attr("date1904"));
            } else if (x.Name() == "calcPr") {
                fullCalcOnLoad_ = Truthy(x.Attr("fullCalcOnLoad"));
            } else if (x.Name() == "workbookView") {
                long long tab = 0;
                if (const std::string* a = x.Attr("activeTab"); a && ToInt(*a, tab) && tab >= 0 && tab < 0xFFFF)
                    activeTab_ = Word(tab);
            } else if (x.Name() == "sheet") {
                const std::string *name = x.Attr("name"), *id = x.PrefixedAttr("id"), *state = x.Attr("state");
                if (!name || !id) Fail(TXlsxFault::Damaged, "a sheet without name or part");
                const Word vis = !state ? 0 : *state == "hidden" ? 1 : *state == "veryHidden" ? 2 : 0;
                named.push_back({Unescape(*name), vis, *id});
            }
        }
    }
    if (named.empty()) Fail(TXlsxFault::Damaged, "a workbook without sheets");
    const auto rels = Rels(zip_, part);
    std::vector<WideString> upper;
    for (const TNamed& n : named) {
        if (n.Name.empty() || n.Name.size() > 255) Fail(TXlsxFault::Damaged, "a sheet name out of bounds");
        WideString u = n.Name;
        for (char16_t& c : u)
            if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (std::find(upper.begin(), upper.end(), u) != upper.end()) Fail(TXlsxFault::Damaged, "two sheets of one name");
        upper.push_back(u);
        auto rel = rels.find(n.Id);
        if (rel == rels.end()) Fail(TXlsxFault::Damaged, "a sheet without its part");
        TSheetEntry e{n.Name, n.Visibility, {}};
        // Chart and dialog sheets are kept as empty worksheets, so the sheets keep their numbers.
        if (EndsWith(rel->second.Type, "/worksheet")) {
            if (!zip_.Has(rel->second.Target)) Fail(TXlsxFault::Damaged, "a sheet's part is missing");
            e.Part = rel->second.Target;
        }
        sheets_.push_back(std::move(e));
    }
    if (activeTab_ >= sheets_.size()) activeTab_ = 0;
    if (const TRel* s = RelOfType(rels, "/sharedStrings"); s && zip_.Has(s->Target)) ReadSharedStrings(s->Target);
    if (const TRel* s = RelOfType(rels, "/styles"); s && zip_.Has(s->Target)) ReadStyles(s->Target);
}

void TXlsxReader::ReadSharedStrings(const std::string& part) {
    TPart x(zip_.Extract(part));
    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next())
        if (t == Tok::xtStartElement && x.Name() == "si") AddString(StringItem(x));
    shared_ = strings_.size();
}

void TXlsxReader::ReadStyles(const std::string& part) {
    TPart x(zip_.Extract(part));
    // Only the cell formats and their number formats: the differential formats of
    // conditional formatting hold elements of the same names.
    bool inCellXfs = false, inNumFmts = false;
    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t == Tok::xtEndElement && x.Name() == "cellXfs") inCellXfs = false;
        if (t == Tok::xtEndElement && x.Name() == "numFmts") inNumFmts = false;
        if (t != Tok::xtStartElement) continue;
        long long id = 0;
        if (x.Name() == "cellXfs") {
            inCellXfs = true;
        } else if (x.Name() == "numFmts") {
            inNumFmts = true;
        } else if (x.Name() == "numFmt" && inNumFmts) {
            const std::string *a = x.Attr("numFmtId"), *code = x.Attr("formatCode");
            if (a && code && ToInt(*a, id) && id >= 0 && id <= 0xFFFF) {
                WideString w = Unescape(*code);
                if (w.size() > 255) w.resize(255);
                formats_[Word(id)] = w;
            }
        } else if (x.Name() == "xf" && inCellXfs && cellXFs_.size() < std::size_t(MaxCellXFs)) {
            const std::string* a = x.Attr("numFmtId");
            cellXFs_.push_back(a && ToInt(*a, id) && id >= 0 && id <= 0xFFFF ? Word(id) : 0);
        }
    }
}

Word TXlsxReader::CellXF(const std::string* s) const {
    long long i = 0;
    if (!s || !ToInt(*s, i) || i < 0 || i >= (long long)cellXFs_.size()) return FirstCellXF;
    return Word(FirstCellXF + i);
}

void TXlsxReader::ReadSheet(const std::string& part, TRecordsOut& out) {
    TPart x(zip_.Extract(part));
    std::vector<std::array<Word, 4>> merges;  // first row, last row, first column, last column
    long long row = -1, col = -1;
    // The cell being read.
    bool inCell = false, hasV = false, hasF = false;
    std::string type, v;
    std::string style;
    bool hasStyle = false;
    WideString inlineText;
    bool hasInline = false;
    int inV = 0;
    Byte body[14];

    auto emit = [&] {
        if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols) return;
        const Word xf = CellXF(hasStyle ? &style : nullptr);
        le::Store16(body, Word(row));
        le::Store16(body + 2, Word(col));
        le::Store16(body + 4, xf);
        auto blank = [&] {
            if (xf != FirstCellXF) out.Record(BiffIds::BLANK, body, 6);
        };
        auto text = [&](Cardinal index) {
            le::Store32(body + 6, index);
            out.Record(BiffIds::LABELSST, body, 10);
        };
        auto number = [&](double d) {
            le::StoreDouble(body + 6, d);
            out.Record(BiffIds::NUMBER, body, 14);
        };
        auto boolErr = [&](Byte value, bool error) {
            body[6] = value;
            body[7] = error ? 1 : 0;
            out.Record(BiffIds::BOOLERR, body, 8);
        };
        // A formula whose result the file does not keep is for a program that calculates.
        if (hasF && (!hasV || (v.empty() && type != "str")))
            Fail(TXlsxFault::NeedsConverter, "a formula saved without its result");
        // A 0 kept by a workbook that is to be calculated on opening is a writer's stand-in, not
        // the result a spreadsheet program shows.
        if (hasF && fullCalcOnLoad_ && (type.empty() || type == "n") && v == "0")
            Fail(TXlsxFault::NeedsConverter, "a formula whose result is left to the calculation on opening");
        if (type == "inlineStr") {
            if (hasInline) text(AddString(inlineText));
            else blank();
        } else if (type == "s") {
            long long i = 0;
            if (!hasV) return blank();
            if (!ToInt(v, i) || i < 0 || std::size_t(i) >= shared_) Fail(TXlsxFault::Damaged, "a shared string out of bounds");
            text(Cardinal(i));
        } else if (type == "str") {
            if (v.empty()) return blank();
            text(AddString(Unescape(v)));
        } else if (type == "b") {
            if (!hasV) return blank();
            boolErr(v == "1" || v == "true" ? 1 : 0, false);
        } else if (type == "e") {
            if (!hasV) return blank();
            boolErr(ErrorCode(v), true);
        } else if (type == "d") {
            double d = 0;
            if (!hasV || v.empty()) return blank();
            if (!IsoSerial(v, dates1904_, d)) Fail(TXlsxFault::Damaged, "a date that is none");
            number(d);
        } else if (type.empty() || type == "n") {
            double d = 0;
            if (!hasV || v.empty()) return blank();
            if (!ToDouble(v, d)) Fail(TXlsxFault::Damaged, "a number that is none");
            number(d);
        } else {
            Fail(TXlsxFault::Damaged, "a cell of unknown type");
        }
    };

    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t == Tok::xtText) {
            if (inV) v += x.Text();
            continue;
        }
        const std::string_view name = x.Name();
        if (t == Tok::xtEndElement) {
            if (name == "v") inV = 0;
            if (name == "c" && inCell) {
                emit();
                inCell = false;
            }
            continue;
        }
        if (name == "row") {
            long long r = 0;
            const std::string* a = x.Attr("r");
            row = a && ToInt(*a, r) && r >= 1 ? r - 1 : row + 1;
            col = -1;
        } else if (name == "c") {
            const std::string* ref = x.Attr("r");
            long long r = 0, c = 0;
            if (ref) {
                if (!CellRef(*ref, r, c)) Fail(TXlsxFault::Damaged, "a cell reference that is none");
                row = r;
                col = c;
            } else {
                if (row < 0) row = 0;
                ++col;
            }
            const std::string* tp = x.Attr("t");
            type = tp ? *tp : std::string();
            const std::string* s = x.Attr("s");
            hasStyle = s != nullptr;
            if (hasStyle) style = *s;
            inCell = true;
            hasV = hasF = hasInline = false;
            v.clear();
            inlineText.clear();
        } else if (name == "v" && inCell) {
            hasV = true;
            inV = 1;
        } else if (name == "f" && inCell) {
            hasF = true;
        } else if (name == "is" && inCell) {
            inlineText = StringItem(x);
            hasInline = true;
        } else if (name == "mergeCell") {
            const std::string* ref = x.Attr("ref");
            if (!ref) continue;
            // A single cell ("E5") is no merge.
            const std::size_t colon = ref->find(':');
            if (colon == std::string::npos) continue;
            long long r1, c1, r2, c2;
            if (!CellRef(std::string_view(*ref).substr(0, colon), r1, c1) ||
                !CellRef(std::string_view(*ref).substr(colon + 1), r2, c2))
                Fail(TXlsxFault::Damaged, "a merge that is none");
            if (r1 > r2) std::swap(r1, r2);
            if (c1 > c2) std::swap(c1, c2);
            // What reaches past the sheet is held to it; a single cell is no merge.
            if (r1 >= MaxRows || c1 >= MaxCols) continue;
            r2 = std::min<long long>(r2, MaxRows - 1);
            c2 = std::min<long long>(c2, MaxCols - 1);
            if (r1 == r2 && c1 == c2) continue;
            merges.push_back({Word(r1), Word(r2), Word(c1), Word(c2)});
        }
    }
    for (std::size_t at = 0; at < merges.size(); at += 1026) {
        const std::size_t n = std::min<std::size_t>(1026, merges.size() - at);
        std::vector<Byte> m;
        Put16(m, Word(n));
        for (std::size_t k = at; k < at + n; ++k)
            for (Word w : merges[k]) Put16(m, w);
        out.Record(BiffIds::MERGEDCELLS, m);
    }
}

void TXlsxReader::Write(TStream* stream) {
    ReadWorkbook(WorkbookPart());
    // The sheets first: their inline texts and text results join the shared strings.
    std::vector<TRecordsOut> sheets(sheets_.size());
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        sheets[i].Record(BiffIds::BOF, Bof(0x0010));
        if (!sheets_[i].Part.empty()) ReadSheet(sheets_[i].Part, sheets[i]);
        // Grid lines, headers, zeros and outline symbols shown; the active sheet selected.
        std::vector<Byte> w2;
        Put16(w2, i == activeTab_ ? 0x06B6 : 0x00B6);
        Put32(w2, 0);
        Put16(w2, 64);
        Put16(w2, 0);
        Put32(w2, 0);
        Put32(w2, 0);
        sheets[i].Record(BiffIds::WINDOW2, w2);
        sheets[i].Record(BiffIds::EOF_, nullptr, 0);
    }

    TRecordsOut g;
    g.Record(BiffIds::BOF, Bof(0x0005));
    std::vector<Byte> w1;
    for (Word v : {Word(360), Word(240), Word(14940), Word(9150), Word(0x38), activeTab_, Word(0), Word(1), Word(600)})
        Put16(w1, v);
    g.Record(BiffIds::WINDOW1, w1);
    const Byte mode[2] = {Byte(dates1904_ ? 1 : 0), 0};
    g.Record(BiffIds::DATEMODE, mode, 2);
    for (int i = 0; i < 4; ++i) {
        std::vector<Byte> f;
        for (Word v : {Word(200), Word(0), Word(0x7FFF), Word(400), Word(0)}) Put16(f, v);
        for (Byte v : {Byte(0), Byte(0), Byte(0), Byte(0)}) f.push_back(v);
        PutString(f, u"Arial", 1);
        g.Record(BiffIds::FONT, f);
    }
    for (const auto& [id, code] : formats_) {
        std::vector<Byte> f;
        Put16(f, id);
        PutString(f, code, 2);
        g.Record(BiffIds::FORMAT, f);
    }
    for (int i = 0; i < FirstCellXF; ++i) g.Record(BiffIds::XF, Xf(0, true));
    if (cellXFs_.empty()) cellXFs_.push_back(0);
    for (Word format : cellXFs_) g.Record(BiffIds::XF, Xf(format, false));
    for (const TSheetEntry& s : sheets_) {
        std::vector<Byte> b;
        Put32(b, 0);
        Put16(b, s.Visibility);
        PutString(b, s.Name, 1);
        g.Record(BiffIds::BOUNDSHEET, b);
    }
    PutSST(g, strings_);
    g.Record(BiffIds::EOF_, nullptr, 0);

    stream->WriteBuffer(g.Bytes().data(), Int64(g.Bytes().size()));
    for (TRecordsOut& s : sheets) stream->WriteBuffer(s.Bytes().data(), Int64(s.Bytes().size()));
}

[[noreturn]] void Rethrow(const EZipError& e) {
    switch (e.Fault()) {
    case TZipFault::TooLarge: Fail(TXlsxFault::TooLarge, e.Message());
    case TZipFault::Unsupported: Fail(TXlsxFault::NotAWorkbook, e.Message());
    case TZipFault::Zip64: Fail(TXlsxFault::NeedsConverter, e.Message());
    default: Fail(TXlsxFault::Damaged, e.Message());
    }
}

std::string ReadFileBytes(const AnsiString& fileName) {
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) RaiseWorkbook(DreMessages::ErrCantFindFile, fileName);
    std::string bytes;
    char buffer[1 << 16];
    std::size_t n;
    const UInt64 limit = TZipLimits().TotalBytes;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > limit) {
            std::fclose(f);
            Fail(TXlsxFault::TooLarge, "file too large");
        }
    }
    std::fclose(f);
    return bytes;
}

}  // namespace

bool IsZipFile(const AnsiString& fileName) {
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) return false;
    char head[4] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 4 && TZipArchive::LooksLikeZip(std::string(head, 4));
}

void XlsxToBiff8(const std::string& zipBytes, TStream* out) {
    try {
        TXlsxReader(zipBytes).Write(out);
    } catch (const EZipError& e) {
        Rethrow(e);
    }
}

void LoadXlsxFile(const AnsiString& fileName, TWorkbook& wb) {
    const std::string bytes = ReadFileBytes(fileName);
    TMemoryStream stream;
    XlsxToBiff8(bytes, &stream);
    try {
        wb.LoadFromStream(&stream);
    } catch (const EXlsxError&) {
        throw;
    } catch (const Exception& e) {
        // What the engine refuses of the records written for the file (two sheets whose
        // names it takes for one) is the file's fault.
        Fail(TXlsxFault::Damaged, e.Message());
    }
}

void JudgeXlsxFile(const AnsiString& fileName) {
    TWorkbook judged;
    LoadXlsxFile(fileName, judged);
}

void LoadWorkbookFile(const AnsiString& fileName, TWorkbook& wb) {
    if (IsZipFile(fileName)) return LoadXlsxFile(fileName, wb);
    TOle2Storage doc(fileName, Ole2_Read);
    TOle2Stream ws(&doc, WideString(BiffMessages::WorkbookStrS));
    wb.LoadFromStream(&ws);
}
