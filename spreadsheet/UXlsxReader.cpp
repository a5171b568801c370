#include "spreadsheet/UXlsxReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <string_view>

#include <sys/stat.h>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/BiffMessages.h"
#include "spreadsheet/UBiffBaseRecords.h"
#include "spreadsheet/UBiffCellRecords.h"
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

// A pull reader over one part as it inflates, in UTF-8, built for the few elements a workbook
// is read for: start and end tags with their attributes, texts, the five entities and
// character references. What is not well formed is a damaged file; a document type that
// declares anything (entities, which can expand a small file without bound, or attribute
// defaults) is refused, and no entity is ever expanded.
class TPart {
public:
    enum TToken { xtStartElement, xtEndElement, xtText, xtEndDocument };

    explicit TPart(TZipEntryReader source) : source_(std::move(source)) {
        buf_.resize(std::size_t(std::min<UInt64>(source_.Size() + 1, Piece)));
        Need(4);
        if (len_ >= 3 && std::string_view(buf_.data(), 3) == "\xEF\xBB\xBF") pos_ = 3;
        else if (len_ >= 2 && (std::string_view(buf_.data(), 2) == "\xFF\xFE" || std::string_view(buf_.data(), 2) == "\xFE\xFF"))
            FromUtf16();
    }
    TToken Next();
    // Right after an element's start: a child "<tag>text</tag>" whose text needs no decoding,
    // taken whole (the cells' values, most of a sheet); false, with nothing taken, for any
    // other.
    bool PlainChild(std::string_view tag, std::string_view& text) {
        if (pendingEnd_) return false;
        const char* p = buf_.data() + pos_;
        const char* const end = buf_.data() + len_;
        if (std::size_t(end - p) < 2 * tag.size() + 5 || p[0] != '<' || std::memcmp(p + 1, tag.data(), tag.size()) != 0 ||
            p[1 + tag.size()] != '>')
            return false;
        const char* const from = p + tag.size() + 2;
        const std::array<Byte, 256>& cls = Classes();
        const char* q = from;
        Byte seen = 0;
        while (q < end && *q != '<') seen |= cls[Byte(*q++)];
        if (seen & (ccEntity | ccLineEnd) || std::size_t(end - q) < tag.size() + 3 || q[1] != '/' ||
            std::memcmp(q + 2, tag.data(), tag.size()) != 0 || q[2 + tag.size()] != '>')
            return false;
        text = std::string_view(from, std::size_t(q - from));
        pos_ = std::size_t(q + tag.size() + 3 - buf_.data());
        return true;
    }
    std::string_view Name() const { return local_; }
    std::string_view Text() const { return text_; }
    // The attribute of that local name; none gives null.
    const std::string_view* Attr(std::string_view name) const {
        for (std::size_t i = 0; i < attrCount_; ++i)
            if (attrs_[i].Local == name) return &attrs_[i].Value;
        return nullptr;
    }
    // The same, with its prefix (a relationship's "r:id"), so that "id" alone is not taken.
    const std::string_view* PrefixedAttr(std::string_view name) const {
        for (std::size_t i = 0; i < attrCount_; ++i)
            if (attrs_[i].Local == name && attrs_[i].Local.size() != attrs_[i].Name.size()) return &attrs_[i].Value;
        return nullptr;
    }

private:
    static constexpr std::size_t Piece = std::size_t(1) << 18;
    static constexpr int MaxDepth = 64;
    struct TAttr {
        std::string_view Name, Local, Value;
        std::string Decoded;
        bool Own = false;
    };

    [[noreturn]] static void Broken(const char* why) { Fail(TXlsxFault::Damaged, std::string("broken XML: ") + why); }
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // What a character asks of a text or an attribute value, looked up at once.
    enum : Byte { ccLt = 1, ccEntity = 2, ccLineEnd = 4, ccTabLf = 8 };
    static const std::array<Byte, 256>& Classes() {
        static const std::array<Byte, 256> table = [] {
            std::array<Byte, 256> t{};
            t[Byte('<')] = ccLt;
            t[Byte('&')] = ccEntity;
            t[Byte('\r')] = ccLineEnd;
            t[Byte('\t')] = ccTabLf;
            t[Byte('\n')] = ccTabLf;
            return t;
        }();
        return table;
    }
    static std::string_view LocalOf(std::string_view name) {
        const std::size_t colon = name.rfind(':');
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    // Reads on, keeping what is not taken yet at the buffer's start; false at the part's end.
    bool More();
    bool Need(std::size_t k) {
        while (len_ - pos_ < k)
            if (!More()) return false;
        return true;
    }
    // Where seq begins, counted from the current token; npos when the part ends first.
    std::size_t Find(std::string_view seq, std::size_t from);
    std::size_t TagEnd();
    // The start tag at the current token read; false when what is read ends inside it.
    bool StartTag();
    void FromUtf16();
    // Text with its entities and line ends resolved, in out when they need it.
    static std::string_view Decode(std::string_view raw, std::string& out, bool attribute);

    TZipEntryReader source_;
    std::string buf_;
    std::size_t pos_ = 0, len_ = 0;
    bool eof_ = false, sawRoot_ = false, pendingEnd_ = false;
    int depth_ = 0;
    // The names of the open elements, one after another, and where each ends.
    std::string names_, endName_;
    std::array<std::size_t, MaxDepth> nameEnds_{};
    std::string_view local_, text_;
    std::string scratch_;
    std::vector<TAttr> attrs_;
    std::size_t attrCount_ = 0;
};

bool TPart::More() {
    if (eof_) return false;
    if (pos_ > 0) {
        std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
        len_ -= pos_;
        pos_ = 0;
    }
    if (len_ == buf_.size()) buf_.resize(buf_.size() * 2);
    const std::size_t n = source_.Read(buf_.data() + len_, buf_.size() - len_);
    len_ += n;
    if (n == 0) eof_ = true;
    return n > 0;
}

std::size_t TPart::Find(std::string_view seq, std::size_t from) {
    for (;;) {
        const std::string_view have(buf_.data() + pos_, len_ - pos_);
        const std::size_t at = have.find(seq, from);
        if (at != std::string_view::npos) return at;
        if (have.size() >= seq.size()) from = std::max(from, have.size() - seq.size() + 1);
        if (!More()) return std::string_view::npos;
    }
}

// The '>' that closes the tag at the current token, quotes skipped.
std::size_t TPart::TagEnd() {
    std::size_t at = 1;
    for (;;) {
        const char* const from = buf_.data() + pos_ + at;
        const char* const end = buf_.data() + len_;
        const char* p = from;
        // Most tags hold a few quoted values: each found by the library's search.
        while (p < end) {
            while (p < end && *p != '>' && *p != '"' && *p != '\'' && *p != '<') ++p;
            if (p == end) break;
            if (*p == '>') return std::size_t(p - (buf_.data() + pos_));
            if (*p == '<') Broken("a tag not closed");
            const char* close = static_cast<const char*>(std::memchr(p + 1, *p, std::size_t(end - p - 1)));
            if (!close) break;
            p = close + 1;
        }
        // Cut by the end of what is read: read more and look again from the last whole value.
        at = std::size_t(p - (buf_.data() + pos_));
        if (!More()) Broken("a tag cut short");
    }
}

void TPart::FromUtf16() {
    std::string bytes(buf_.data(), len_);
    pos_ = len_;
    while (More()) {
        bytes.append(buf_.data() + pos_, len_ - pos_);
        pos_ = len_;
    }
    const bool little = bytes[0] == '\xFF';
    WideString w;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const Byte lo = Byte(bytes[i + (little ? 0 : 1)]), hi = Byte(bytes[i + (little ? 1 : 0)]);
        w += char16_t(lo | (hi << 8));
    }
    buf_ = UTF8Encode(w);
    pos_ = 0;
    len_ = buf_.size();
    eof_ = true;
}

void AppendUtf8(std::string& out, Cardinal c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string_view TPart::Decode(std::string_view raw, std::string& out, bool attribute) {
    std::size_t i = 0;
    while (i < raw.size() && raw[i] != '&' && raw[i] != '\r' && !(attribute && (raw[i] == '\t' || raw[i] == '\n'))) ++i;
    if (i == raw.size()) return raw;
    out.assign(raw.data(), i);
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            // A line end of two characters is one; attributes take any line end as a space.
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
            out += attribute ? ' ' : '\n';
        } else if (attribute && (c == '\t' || c == '\n')) {
            out += ' ';
        } else if (c == '&') {
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos || semi - i > 12) Broken("an entity that is none");
            const std::string_view e = raw.substr(i + 1, semi - i - 1);
            if (e == "lt") out += '<';
            else if (e == "gt") out += '>';
            else if (e == "amp") out += '&';
            else if (e == "quot") out += '"';
            else if (e == "apos") out += '\'';
            else if (e.size() >= 2 && e[0] == '#') {
                const bool hex = e[1] == 'x';
                const std::string_view digits = e.substr(hex ? 2 : 1);
                Cardinal v = 0;
                const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
                if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
                    !(v == 9 || v == 10 || v == 13 || (v >= 0x20 && v < 0xD800) || (v >= 0xE000 && v < 0xFFFE) ||
                      (v >= 0x10000 && v <= 0x10FFFF)))
                    Broken("a character reference that is none");
                AppendUtf8(out, v);
            } else {
                Broken("an entity that is not declared");
            }
            i = semi;
        } else {
            out += c;
        }
    }
    return out;
}

TPart::TToken TPart::Next() {
    for (;;) {
        attrCount_ = 0;
        if (pendingEnd_) {
            // local_ still names the element just started.
            pendingEnd_ = false;
            --depth_;
            endName_.assign(local_);
            names_.resize(depth_ > 0 ? nameEnds_[std::size_t(depth_ - 1)] : 0);
            local_ = endName_;
            return xtEndElement;
        }
        if (pos_ == len_ && !More()) {
            if (depth_ != 0 || !sawRoot_) Broken("the part ends before its elements");
            return xtEndDocument;
        }
        if (buf_[pos_] != '<') {
            // Most texts are a few characters: looked at one by one, noting what needs decoding.
            const std::array<Byte, 256>& cls = Classes();
            const char* p = buf_.data() + pos_;
            const char* const end = buf_.data() + len_;
            Byte seen = 0;
            while (p < end && *p != '<') seen |= cls[Byte(*p++)];
            const char* lt = p < end ? p : nullptr;
            std::size_t stop = lt ? std::size_t(lt - buf_.data()) : len_;
            if (!lt && !eof_) {
                // A text that goes on past what is read: more is read, and a long one is given
                // in pieces, never cut inside an entity or a line end.
                if (len_ - pos_ < Piece) {
                    More();
                    continue;
                }
                const std::size_t amp = std::string_view(buf_.data() + stop - 16, 16).rfind('&');
                if (amp != std::string_view::npos && std::string_view(buf_.data() + stop - 16 + amp, 16 - amp).find(';') == std::string_view::npos)
                    stop = stop - 16 + amp;
                else if (buf_[stop - 1] == '\r')
                    --stop;
            }
            const std::string_view raw(buf_.data() + pos_, stop - pos_);
            pos_ = stop;
            if (depth_ == 0) {
                for (char c : raw)
                    if (!Space(c)) Broken("text outside the elements");
                continue;
            }
            text_ = seen & (ccEntity | ccLineEnd) ? Decode(raw, scratch_, false) : raw;
            return xtText;
        }
        if (pos_ + 1 >= len_ && !Need(2)) Broken("a tag cut short");
        const char second = buf_[pos_ + 1];
        if (second == '/') {
            const char* gt = static_cast<const char*>(std::memchr(buf_.data() + pos_ + 2, '>', len_ - pos_ - 2));
            const std::size_t end = gt ? std::size_t(gt - buf_.data()) - pos_ : Find(">", 2);
            if (end == std::string_view::npos) Broken("a tag cut short");
            std::string_view name(buf_.data() + pos_ + 2, end - 2);
            while (!name.empty() && Space(name.back())) name.remove_suffix(1);
            if (depth_ == 0) Broken("an end tag that closes no element");
            const std::size_t from = depth_ > 1 ? nameEnds_[std::size_t(depth_ - 2)] : 0;
            if (std::string_view(names_).substr(from) != name) Broken("an end tag that closes another element");
            --depth_;
            names_.resize(from);
            // The name stays readable in the buffer until the next token.
            local_ = LocalOf(name);
            pos_ += end + 1;
            return xtEndElement;
        }
        if (second == '?') {
            const std::size_t end = Find("?>", 2);
            if (end == std::string_view::npos) Broken("a processing instruction cut short");
            pos_ += end + 2;
            continue;
        }
        if (second == '!') {
            Need(9);
            const std::string_view head(buf_.data() + pos_, std::min<std::size_t>(9, len_ - pos_));
            if (head.substr(0, 4) == "<!--") {
                const std::size_t end = Find("-->", 4);
                if (end == std::string_view::npos) Broken("a comment cut short");
                pos_ += end + 3;
                continue;
            }
            if (head == "<![CDATA[") {
                if (depth_ == 0) Broken("text outside the elements");
                const std::size_t end = Find("]]>", 9);
                if (end == std::string_view::npos) Broken("a section cut short");
                scratch_.assign(buf_.data() + pos_ + 9, end - 9);
                text_ = scratch_;
                pos_ += end + 3;
                return xtText;
            }
            if (head == "<!DOCTYPE" && !sawRoot_) {
                const std::size_t end = TagEnd();
                // Entities and attribute defaults are declared inside brackets: refused whole.
                if (std::string_view(buf_.data() + pos_, end).find('[') != std::string_view::npos)
                    Fail(TXlsxFault::Damaged, "broken XML: a document type that declares entities or attributes");
                pos_ += end + 1;
                continue;
            }
            Broken("a declaration that is none");
        }
        while (!StartTag())
            if (!More()) Broken("a tag cut short");
        return xtStartElement;
    }
}

bool TPart::StartTag() {
    const char* const end = buf_.data() + len_;
    const char* p = buf_.data() + pos_ + 1;
    const char* const n = p;
    while (p < end && !Space(*p) && *p != '>' && *p != '/') ++p;
    if (p == end) return false;
    const std::string_view name(n, std::size_t(p - n));
    if (name.empty() || name[0] == '=' || name[0] == '"' || name[0] == '\'' || name[0] == '<')
        Broken("an element without a name");
    attrCount_ = 0;
    bool empty = false;
    for (;;) {
        while (p < end && Space(*p)) ++p;
        if (p == end) return false;
        if (*p == '>') {
            ++p;
            break;
        }
        if (*p == '/') {
            if (p + 1 == end) return false;
            if (p[1] != '>') Broken("a tag not closed");
            empty = true;
            p += 2;
            break;
        }
        const char* an = p;
        while (p < end && !Space(*p) && *p != '=' && *p != '>' && *p != '/') ++p;
        if (p == end) return false;
        const std::string_view attrName(an, std::size_t(p - an));
        while (p < end && Space(*p)) ++p;
        if (p == end) return false;
        if (*p != '=') Broken("an attribute without a value");
        ++p;
        while (p < end && Space(*p)) ++p;
        if (p == end) return false;
        if (*p != '"' && *p != '\'') Broken("an attribute value without quotes");
        const char* const v = p + 1;
        const char quote = *p;
        const std::array<Byte, 256>& cls = Classes();
        Byte seen = 0;
        const char* close = v;
        while (close < end && *close != quote) seen |= cls[Byte(*close++)];
        if (close == end) return false;
        if (seen & ccLt) Broken("a '<' in an attribute value");
        if (attrCount_ == attrs_.size()) attrs_.emplace_back();
        TAttr& a = attrs_[attrCount_++];
        a.Name = attrName;
        a.Local = LocalOf(attrName);
        a.Value = seen ? Decode(std::string_view(v, std::size_t(close - v)), a.Decoded, true)
                       : std::string_view(v, std::size_t(close - v));
        a.Own = a.Value.data() != v;
        p = close + 1;
        if (p < end && !Space(*p) && *p != '>' && *p != '/') Broken("attributes not apart");
    }
    // Decoded values stand in their slots, which may have moved as slots were added.
    for (std::size_t i = 0; i < attrCount_; ++i)
        if (attrs_[i].Own) attrs_[i].Value = attrs_[i].Decoded;
    if (depth_ == 0 && sawRoot_) Broken("two root elements");
    if (depth_ >= MaxDepth) Fail(TXlsxFault::Damaged, "broken XML: elements nested too deep");
    sawRoot_ = true;
    const std::size_t from = names_.size();
    names_.append(name);
    nameEnds_[std::size_t(depth_++)] = names_.size();
    local_ = LocalOf(std::string_view(names_).substr(from));
    pendingEnd_ = empty;
    pos_ = std::size_t(p - buf_.data());
    return true;
}

using Tok = TPart;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A target named from a part, as a name in the archive.
std::string Resolve(const std::string& fromPart, std::string_view target) {
    std::string path = !target.empty() && target[0] == '/' ? std::string(target.substr(1))
                                                           : fromPart.substr(0, fromPart.rfind('/') + 1) + std::string(target);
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
    TPart x(zip.Open(name));
    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t != Tok::xtStartElement || x.Name() != "Relationship") continue;
        const std::string_view *id = x.Attr("Id"), *type = x.Attr("Type"), *target = x.Attr("Target"),
                               *mode = x.Attr("TargetMode");
        if (!id || !type || !target || (mode && *mode == "External")) continue;
        out.emplace(std::string(*id), TRel{std::string(*type), Resolve(part, *target)});
    }
    return out;
}

const TRel* RelOfType(const std::map<std::string, TRel>& rels, std::string_view type) {
    for (const auto& [id, rel] : rels)
        if (EndsWith(rel.Type, type)) return &rel;
    return nullptr;
}

// "_x000D_" and the like stand for characters XML cannot carry.
WideString Unescape(std::string_view utf8) {
    WideString w = UTF8Decode(std::string(utf8));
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

// The text of a string item (<si>, <is>) whose start was read: its runs joined, the
// phonetic runs left out; in UTF-8, escapes not yet resolved.
void StringItem(TPart& x, std::string& text) {
    text.clear();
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
}

bool Truthy(const std::string_view* v) { return v && (*v == "1" || *v == "true"); }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

bool ToInt(std::string_view s, long long& v) {
    s = Trimmed(s);
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && !s.empty();
}

bool ToDouble(std::string_view s, double& v) {
    s = Trimmed(s);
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

// Digits at s, at most maxDigits of them, as a number; false for none.
bool Digits(std::string_view& s, std::size_t maxDigits, long long& v) {
    std::size_t n = 0;
    v = 0;
    while (n < s.size() && n < maxDigits && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
    s.remove_prefix(n);
    return n > 0;
}

// "hh:mm[:ss[.fff]]" as a fraction of days; the hours of a time alone may pass a day (a length
// of time), up to the engine's last date.
bool TimeOfDay(std::string_view s, long long maxHours, double& days) {
    long long h = 0, mi = 0;
    double sec = 0;
    if (!Digits(s, 8, h) || s.empty() || s[0] != ':') return false;
    s.remove_prefix(1);
    if (!Digits(s, 2, mi) || mi > 59) return false;
    if (!s.empty() && s[0] == ':') {
        s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && ((s[n] >= '0' && s[n] <= '9') || s[n] == '.')) ++n;
        const auto r = std::from_chars(s.data(), s.data() + n, sec);
        if (n == 0 || r.ec != std::errc() || r.ptr != s.data() + n || sec >= 61) return false;
        s.remove_prefix(n);
    }
    // A zone ("Z", "+09:00") is kept as written: the cell shows the wall clock time.
    if (!s.empty() && s[0] != 'Z' && s[0] != '+' && s[0] != '-') return false;
    if (h > maxHours) return false;
    days = (double(h) * 3600 + double(mi) * 60 + sec) / 86400.0;
    return true;
}

// An ISO 8601 date and time (a cell of type "d") as a serial of the workbook's date system.
bool IsoSerial(std::string_view text, bool dates1904, double& serial) {
    text = Trimmed(text);
    std::string_view s = text;
    long long y = 0, mo = 0, d = 0;
    const bool date = Digits(s, 4, y) && !s.empty() && s[0] == '-' && (s.remove_prefix(1), Digits(s, 2, mo)) &&
                      !s.empty() && s[0] == '-' && (s.remove_prefix(1), Digits(s, 2, d));
    if (!date) {
        // A time alone: "T10:30:00" or "10:30:00". The engine's dates end with 9999.
        std::string_view t = text.substr(!text.empty() && text[0] == 'T' ? 1 : 0);
        return TimeOfDay(t, 2958465LL * 24, serial);
    }
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 1 || y > 9999) return false;
    const long long days = DaysFromCivil(y, unsigned(mo), unsigned(d));
    double v = double(days - (dates1904 ? DaysFromCivil(1904, 1, 1) : DaysFromCivil(1899, 12, 30)));
    // Day 60 of the 1900 system is a 29 February that never was: earlier days count one less.
    if (!dates1904 && days < DaysFromCivil(1900, 3, 1)) v -= 1;
    if (!s.empty()) {
        double t = 0;
        if (s[0] != 'T' || !TimeOfDay(s.substr(1), 24, t)) return false;
        v += t;
    }
    serial = v;
    return true;
}

// The error values BIFF8 holds; others (those of newer programs) are kept as their words,
// and their cells are told to the caller as errors.
bool ErrorCode(std::string_view text, Byte& code) {
    static const std::pair<const char*, Byte> codes[] = {{"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F},
                                                         {"#REF!", 0x17},  {"#NAME?", 0x1D},  {"#NUM!", 0x24},
                                                         {"#N/A", 0x2A}};
    for (const auto& [t, c] : codes)
        if (text == t) {
            code = c;
            return true;
        }
    return false;
}

// A format that shows one word for any number but zero and another for zero, each section
// a quoted word alone ("TRUE";"TRUE";"FALSE", or "참";"참";"거짓" in Korean): how LibreOffice
// saves a truth value, a comparison's result among them, as the number 1 or 0.
bool IsTruthFormat(const WideString& code) {
    std::vector<std::u16string_view> words;
    std::u16string_view rest(code);
    while (!rest.empty()) {
        if (rest.size() < 2 || rest.front() != u'"') return false;
        const std::size_t close = rest.find(u'"', 1);
        if (close == std::u16string_view::npos || close == 1) return false;
        words.push_back(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (rest.empty()) break;
        if (rest.front() != u';' || rest.size() == 1) return false;
        rest.remove_prefix(1);
    }
    return words.size() == 3 && words[0] == words[1] && words[0] != words[2];
}

// A formula whose result is a truth value: TRUE() or FALSE() alone (as LibreOffice keeps a
// truth value typed in another program's workbook), or a comparison at its outermost level
// (a comparison binds last: "B2>=60", "A1=B1"), outside parentheses, texts, quoted sheet
// names and brackets. The copy LibreOffice saves of either keeps the number 1 or 0 under the
// cell's own format (0.0 shows 1.0); the file it came from keeps a truth value.
bool IsTruthFormula(std::string_view f) {
    f = Trimmed(f);
    auto is = [&](std::string_view word) {
        return f.size() == word.size() &&
               std::equal(f.begin(), f.end(), word.begin(), [](char a, char b) { return std::toupper(Byte(a)) == b; });
    };
    if (is("TRUE()") || is("FALSE()")) return true;
    int depth = 0;
    char quote = 0;
    for (const char c : f) {
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if (c == ')' || c == '}' || c == ']') {
            --depth;
        } else if ((c == '=' || c == '<' || c == '>') && depth == 0) {
            return true;
        }
    }
    return false;
}

// The built-in number formats the engine does not know by number: those of the Korean
// locale, the East Asian ids a Korean workbook uses for its dates and times (an .xls of it
// names them in its own records).
const wchar_t* LocaleFormat(Word id) {
    switch (id) {
    case 27: case 36: case 50: return L"yyyy\"年\" mm\"月\" dd\"日\"";
    case 28: case 29: case 51: case 54: return L"mm-dd";
    case 30: return L"mm-dd-yy";
    case 31: return L"yyyy\"년\" mm\"월\" dd\"일\"";
    case 32: case 55: return L"h\"시\" mm\"분\"";
    case 33: case 56: return L"h\"시\" mm\"분\" ss\"초\"";
    case 34: case 35: case 52: case 53: case 57: case 58: return L"yyyy-mm-dd";
    default: return nullptr;
    }
}

// ---- The workbook -----------------------------------------------------------------------

struct TSheetEntry {
    WideString Name;
    Word Visibility = 0;
    std::string Part;  // empty for a sheet that is no worksheet
};

// The texts of the workbook, one after another in one block: a table of millions costs
// its characters and an offset each.
class TTexts {
public:
    std::size_t Size() const { return ends_.size(); }
    Cardinal Add(const WideString& s) {
        if (ends_.size() >= MaxTexts) Fail(TXlsxFault::TooLarge, "more texts than a workbook holds");
        const std::size_t n = std::min(s.size(), MaxTextChars);
        if (chars_.size() + n > MaxStreamBytes / 2) Fail(TXlsxFault::TooLarge, "more texts than a workbook holds");
        chars_.append(s, 0, n);
        ends_.push_back(chars_.size());
        return Cardinal(ends_.size() - 1);
    }
    std::u16string_view operator[](std::size_t i) const {
        const std::size_t from = i ? ends_[i - 1] : 0;
        return std::u16string_view(chars_).substr(from, ends_[i] - from);
    }

private:
    std::u16string chars_;
    std::vector<std::size_t> ends_;
};

// The shared strings in SST and CONTINUE records; a text cut by a record boundary goes on
// after a new flag byte, as BIFF8 has it.
void PutSST(TRecordsOut& out, const TTexts& strings) {
    std::vector<Byte> rec;
    Put32(rec, Cardinal(strings.Size()));
    Put32(rec, Cardinal(strings.Size()));
    Word id = BiffIds::SST;
    auto flush = [&] {
        out.Record(id, rec);
        rec.clear();
        id = BiffIds::CONTINUE;
    };
    for (std::size_t k = 0; k < strings.Size(); ++k) {
        const std::u16string_view s = strings[k];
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
            for (std::size_t k2 = 0; k2 < take; ++k2) Put16(rec, Word(s[i + k2]));
            i += take;
        }
    }
    flush();
}

class TXlsxReader {
public:
    TXlsxReader(const std::string& bytes, std::vector<TXlsxCell>* errorWords, const std::vector<TXlsxCell>* truthCells)
        : zip_(bytes), errorWords_(errorWords), truthCells_(truthCells) {}
    // The workbook's records: the globals, then every sheet.
    void Read(TRecordsOut& globals, TRecordsOut& sheets);

private:
    std::string WorkbookPart();
    void ReadWorkbook(const std::string& part);
    void ReadSharedStrings(const std::string& part);
    void ReadStyles(const std::string& part);
    void ReadSheet(int sheet, const std::string& part, TRecordsOut& out);
    // The engine's cell format of the file's cell format s; styled when that is not the first,
    // truth when its number format is a truth value's.
    Word CellXF(std::string_view s, bool& styled, bool& truth);
    Cardinal AddString(std::string_view utf8) { return strings_.Add(Unescape(utf8)); }

    TZipArchive zip_;
    std::vector<TSheetEntry> sheets_;
    bool dates1904_ = false;
    // The workbook asks to be calculated when opened: some libraries keep 0 for every formula.
    bool fullCalcOnLoad_ = false;
    Word activeTab_ = 0;
    TTexts strings_;
    std::size_t shared_ = 0;  // of strings_, those of the shared-string part
    std::map<Word, WideString> formats_;
    std::vector<Word> cellXFs_;  // each of the file's cell formats: its number format
    std::vector<bool> truthXFs_;  // each of them: whether that format is a truth value's
    std::vector<TXlsxCell>* errorWords_;  // where the cells of errors kept as words go
    const std::vector<TXlsxCell>* truthCells_;  // numbers that are truth values, in order
    // The engine's cell formats, one for each number format the cells use (XF 15 is that of
    // the file's first cell format): a workbook of thousands of cell formats keeps its cells'
    // number formats within BIFF8's bound.
    std::vector<Word> xfFormats_;
    std::map<Word, Word> xfOfFormat_;
    std::string text_;  // a string item being read
};

std::string TXlsxReader::WorkbookPart() {
    const auto rels = Rels(zip_, "");
    const TRel* doc = RelOfType(rels, "/officeDocument");
    if (!doc) {
        // An OpenDocument spreadsheet names its kind in its first entry.
        if (zip_.Has("mimetype") && zip_.SizeOf("mimetype") < 4096 &&
            zip_.Extract("mimetype").find("opendocument.spreadsheet") != std::string::npos)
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
        TPart x(zip_.Open(part));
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
                if (const std::string_view* a = x.Attr("activeTab"); a && ToInt(*a, tab) && tab >= 0 && tab < 0xFFFF)
                    activeTab_ = Word(tab);
            } else if (x.Name() == "sheet") {
                const std::string_view *name = x.Attr("name"), *id = x.PrefixedAttr("id"), *state = x.Attr("state");
                if (!name || !id) Fail(TXlsxFault::Damaged, "a sheet without name or part");
                const Word vis = !state ? 0 : *state == "hidden" ? 1 : *state == "veryHidden" ? 2 : 0;
                named.push_back({Unescape(*name), vis, std::string(*id)});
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
    // The sheets can name no more strings than they have cells, and a cell takes some twenty
    // bytes of a sheet's part: a table beyond that is judged by its count, before it is built.
    UInt64 sheetBytes = 0;
    for (const TSheetEntry& s : sheets_)
        if (!s.Part.empty()) sheetBytes += zip_.SizeOf(s.Part);
    const UInt64 usable = std::min<UInt64>(MaxTexts, std::max<UInt64>(sheetBytes / 16, 65536));
    TPart x(zip_.Open(part));
    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t != Tok::xtStartElement) continue;
        if (x.Name() == "si") {
            if (strings_.Size() >= usable) Fail(TXlsxFault::TooLarge, "more shared strings than the sheets can use");
            StringItem(x, text_);
            AddString(text_);
        } else if (x.Name() == "sst") {
            long long count = 0;
            if (const std::string_view* a = x.Attr("uniqueCount"); a && ToInt(*a, count) && count > 0 && UInt64(count) > usable)
                Fail(TXlsxFault::TooLarge, "more shared strings than the sheets can use");
        }
    }
    shared_ = strings_.Size();
}

void TXlsxReader::ReadStyles(const std::string& part) {
    TPart x(zip_.Open(part));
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
            const std::string_view *a = x.Attr("numFmtId"), *code = x.Attr("formatCode");
            if (a && code && ToInt(*a, id) && id >= 0 && id <= 0xFFFF) {
                WideString w = Unescape(*code);
                if (w.size() > 255) w.resize(255);
                formats_[Word(id)] = w;
            }
        } else if (x.Name() == "xf" && inCellXfs) {
            const std::string_view* a = x.Attr("numFmtId");
            cellXFs_.push_back(a && ToInt(*a, id) && id >= 0 && id <= 0xFFFF ? Word(id) : 0);
        }
    }
    for (Word format : cellXFs_) {
        const auto code = formats_.find(format);
        truthXFs_.push_back(code != formats_.end() && IsTruthFormat(code->second));
    }
}

Word TXlsxReader::CellXF(std::string_view s, bool& styled, bool& truth) {
    long long i = 0;
    styled = truth = false;
    if (s.empty() || !ToInt(s, i) || i < 0 || i >= (long long)cellXFs_.size()) return FirstCellXF;
    styled = i > 0;
    truth = truthXFs_[std::size_t(i)];
    const Word format = cellXFs_[std::size_t(i)];
    if (format == xfFormats_[0]) return FirstCellXF;
    auto [it, added] = xfOfFormat_.emplace(format, Word(0));
    if (added) {
        if (xfFormats_.size() >= std::size_t(MaxCellXFs)) {
            xfOfFormat_.erase(it);
            return FirstCellXF;
        }
        it->second = Word(FirstCellXF + xfFormats_.size());
        xfFormats_.push_back(format);
    }
    return it->second;
}

void TXlsxReader::ReadSheet(int sheet, const std::string& part, TRecordsOut& out) {
    TPart x(zip_.Open(part));
    std::vector<std::array<Word, 4>> merges;  // first row, last row, first column, last column
    long long row = -1, col = -1;
    // The cell being read.
    bool inCell = false, hasV = false, hasF = false;
    // The cell's type: 'n' a number, 's' a shared string, 'i' an inline one, 't' a formula's
    // text, 'b' a truth value, 'e' an error, 'd' a date, '?' one of no known type.
    char type = 'n';
    std::string v;
    // The formula's text (the longest a workbook keeps).
    std::string f;
    Word xf = FirstCellXF;
    bool styled = false, truthFormat = false, hasInline = false;
    int inV = 0, inF = 0;
    Byte body[14];

    auto emit = [&] {
        if (row < 0 || row >= MaxRows || col < 0 || col >= MaxCols) return;
        le::Store16(body, Word(row));
        le::Store16(body + 2, Word(col));
        le::Store16(body + 4, xf);
        // A formatted empty cell is kept, as an .xls keeps it.
        auto blank = [&] {
            if (styled) out.Record(BiffIds::BLANK, body, 6);
        };
        auto text = [&](Cardinal index) {
            le::Store32(body + 6, index);
            out.Record(BiffIds::LABELSST, body, 10);
        };
        // A number an RK record holds exactly takes its 10 bytes, as spreadsheet programs
        // save most numbers; another takes a NUMBER record's 14.
        auto number = [&](double d) {
            Cardinal rk = 0;
            if (EncodeRK(d, rk)) {
                le::Store32(body + 6, rk);
                return out.Record(BiffIds::RK, body, 10);
            }
            le::StoreDouble(body + 6, d);
            out.Record(BiffIds::NUMBER, body, 14);
        };
        auto boolErr = [&](Byte value, bool error) {
            body[6] = value;
            body[7] = error ? 1 : 0;
            out.Record(BiffIds::BOOLERR, body, 8);
        };
        // A formula whose result the file does not keep is for a program that calculates.
        if (hasF && (!hasV || (v.empty() && type != 't')))
            Fail(TXlsxFault::NeedsConverter, "a formula saved without its result");
        // A 0 kept by a workbook that is to be calculated on opening is a writer's stand-in, not
        // the result a spreadsheet program shows.
        if (hasF && fullCalcOnLoad_ && type == 'n' && v == "0")
            Fail(TXlsxFault::NeedsConverter, "a formula whose result is left to the calculation on opening");
        switch (type) {
        case 'i':
            if (hasInline) text(AddString(text_));
            else blank();
            return;
        case 's': {
            long long i = 0;
            if (!hasV) return blank();
            if (!ToInt(v, i) || i < 0 || std::size_t(i) >= shared_) Fail(TXlsxFault::Damaged, "a shared string out of bounds");
            return text(Cardinal(i));
        }
        case 't':
            if (v.empty()) return blank();
            return text(AddString(v));
        case 'b':
            if (!hasV) return blank();
            return boolErr(v == "1" || v == "true" ? 1 : 0, false);
        case 'e': {
            if (!hasV) return blank();
            Byte code = 0;
            if (ErrorCode(Trimmed(v), code)) return boolErr(code, true);
            if (errorWords_) errorWords_->push_back({sheet, int(row), int(col)});
            return text(AddString(Trimmed(v)));
        }
        case 'd': {
            double d = 0;
            if (!hasV || v.empty()) return blank();
            if (!IsoSerial(v, dates1904_, d)) Fail(TXlsxFault::Damaged, "a date that is none");
            return number(d);
        }
        case 'n': {
            double d = 0;
            if (!hasV || v.empty()) return blank();
            if (!ToDouble(v, d)) Fail(TXlsxFault::Damaged, "a number that is none");
            // A truth value LibreOffice saved as a number: its format, or its formula, says so.
            if (truthFormat || (hasF && IsTruthFormula(f)) ||
                (truthCells_ && std::binary_search(truthCells_->begin(), truthCells_->end(), TXlsxCell{sheet, int(row), int(col)})))
                return boolErr(d != 0 ? 1 : 0, false);
            return number(d);
        }
        default: Fail(TXlsxFault::Damaged, "a cell of unknown type");
        }
    };

    for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
        if (t == Tok::xtText) {
            if (inV) v += x.Text();
            else if (inF && f.size() < 8192) f += x.Text();
            continue;
        }
        const std::string_view name = x.Name();
        if (t == Tok::xtEndElement) {
            if (name == "v") inV = 0;
            if (name == "f") inF = 0;
            if (name == "c" && inCell) {
                emit();
                inCell = false;
            }
            continue;
        }
        if (name == "c") {
            const std::string_view* ref = x.Attr("r");
            long long r = 0, c = 0;
            if (ref) {
                if (!CellRef(*ref, r, c)) Fail(TXlsxFault::Damaged, "a cell reference that is none");
                row = r;
                col = c;
            } else {
                if (row < 0) row = 0;
                ++col;
            }
            const std::string_view* tp = x.Attr("t");
            type = !tp || tp->empty() || *tp == "n" ? 'n'
                   : *tp == "s"                    ? 's'
                   : *tp == "inlineStr"            ? 'i'
                   : *tp == "str"                  ? 't'
                   : *tp == "b"                    ? 'b'
                   : *tp == "e"                    ? 'e'
                   : *tp == "d"                    ? 'd'
                                                   : '?';
            const std::string_view* s = x.Attr("s");
            xf = CellXF(s ? *s : std::string_view(), styled, truthFormat);
            inCell = true;
            hasV = hasF = hasInline = false;
            inV = inF = 0;
            v.clear();
            f.clear();
            if (std::string_view plain; x.PlainChild("v", plain)) {
                hasV = true;
                v.assign(plain);
            }
        } else if (name == "v" && inCell) {
            hasV = true;
            inV = 1;
        } else if (name == "row") {
            long long r = 0;
            const std::string_view* a = x.Attr("r");
            row = a && ToInt(*a, r) && r >= 1 ? r - 1 : row + 1;
            col = -1;
        } else if (name == "f" && inCell) {
            hasF = true;
            inF = 1;
        } else if (name == "is" && inCell) {
            StringItem(x, text_);
            hasInline = true;
        } else if (name == "mergeCell") {
            const std::string_view* a = x.Attr("ref");
            if (!a) continue;
            const std::string_view ref = *a;
            // A single cell ("E5") is no merge.
            const std::size_t colon = ref.find(':');
            if (colon == std::string_view::npos) continue;
            long long r1, c1, r2, c2;
            if (!CellRef(ref.substr(0, colon), r1, c1) || !CellRef(ref.substr(colon + 1), r2, c2))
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

void TXlsxReader::Read(TRecordsOut& g, TRecordsOut& sheets) {
    ReadWorkbook(WorkbookPart());
    xfFormats_.push_back(cellXFs_.empty() ? Word(0) : cellXFs_[0]);
    // The sheets first: their inline texts and text results join the shared strings, and
    // their number formats make the cell formats.
    // Some twenty bytes of a sheet's XML make a cell's record of ten or so: room made at
    // once, so that the records are not copied as they grow.
    UInt64 sheetBytes = 0;
    for (const TSheetEntry& s : sheets_)
        if (!s.Part.empty()) sheetBytes += zip_.SizeOf(s.Part);
    sheets.Bytes().reserve(std::size_t(std::min<UInt64>(sheetBytes / 2, MaxStreamBytes)));
    for (std::size_t i = 0; i < sheets_.size(); ++i) {
        sheets.Record(BiffIds::BOF, Bof(0x0010));
        if (!sheets_[i].Part.empty()) ReadSheet(int(i), sheets_[i].Part, sheets);
        // Grid lines, headers, zeros and outline symbols shown; the active sheet selected.
        std::vector<Byte> w2;
        Put16(w2, i == activeTab_ ? 0x06B6 : 0x00B6);
        Put32(w2, 0);
        Put16(w2, 64);
        Put16(w2, 0);
        Put32(w2, 0);
        Put32(w2, 0);
        sheets.Record(BiffIds::WINDOW2, w2);
        sheets.Record(BiffIds::EOF_, nullptr, 0);
    }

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
    // The built-in formats the cells use that the engine has no text for, as an .xls of
    // the workbook names them.
    std::map<Word, WideString> formats = formats_;
    for (Word id : xfFormats_) {
        // General, named: a Boolean then shows as a spreadsheet program shows it (TRUE), as
        // in an .xls that names it; the engine's own format 0 is the plain text.
        if (id == 0 && !formats.count(id)) formats[id] = u"General";
        if (const wchar_t* code = LocaleFormat(id); code && !formats.count(id)) {
            WideString w;
            for (const wchar_t* c = code; *c; ++c) w += char16_t(*c);
            formats[id] = w;
        }
    }
    for (const auto& [id, code] : formats) {
        std::vector<Byte> f;
        Put16(f, id);
        PutString(f, code, 2);
        g.Record(BiffIds::FORMAT, f);
    }
    for (int i = 0; i < FirstCellXF; ++i) g.Record(BiffIds::XF, Xf(0, true));
    for (Word format : xfFormats_) g.Record(BiffIds::XF, Xf(format, false));
    for (const TSheetEntry& s : sheets_) {
        std::vector<Byte> b;
        Put32(b, 0);
        Put16(b, s.Visibility);
        PutString(b, s.Name, 1);
        g.Record(BiffIds::BOUNDSHEET, b);
    }
    PutSST(g, strings_);
    g.Record(BiffIds::EOF_, nullptr, 0);
}

[[noreturn]] void Rethrow(const EZipError& e) {
    switch (e.Fault()) {
    case TZipFault::TooLarge: Fail(TXlsxFault::TooLarge, e.Message());
    case TZipFault::Unsupported: Fail(TXlsxFault::NotAWorkbook, e.Message());
    default: Fail(TXlsxFault::Damaged, e.Message());
    }
}

// The workbook's records, read from the zip's bytes.
void ReadRecords(const std::string& zipBytes, TRecordsOut& globals, TRecordsOut& sheets,
                 std::vector<TXlsxCell>* errorWords = nullptr, const std::vector<TXlsxCell>* truthCells = nullptr) {
    try {
        TXlsxReader(zipBytes, errorWords, truthCells).Read(globals, sheets);
    } catch (const EZipError& e) {
        Rethrow(e);
    }
}

// The records of the globals and of the sheets read as one stream, without joining them.
class TTwoPartStream : public TStream {
public:
    TTwoPartStream(const std::vector<Byte>& first, const std::vector<Byte>& second) : first_(first), second_(second) {}
    Int64 Read(void* buffer, Int64 count) override {
        Byte* out = static_cast<Byte*>(buffer);
        Int64 done = 0;
        while (done < count && pos_ < Size()) {
            const bool inFirst = pos_ < Int64(first_.size());
            const std::vector<Byte>& part = inFirst ? first_ : second_;
            const Int64 at = inFirst ? pos_ : pos_ - Int64(first_.size());
            const Int64 n = std::min<Int64>(count - done, Int64(part.size()) - at);
            std::memcpy(out + done, part.data() + at, std::size_t(n));
            done += n;
            pos_ += n;
        }
        return done;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override {
        const Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? pos_ : Size();
        pos_ = std::clamp<Int64>(base + offset, 0, Size());
        return pos_;
    }
    Int64 Size() override { return Int64(first_.size() + second_.size()); }

private:
    const std::vector<Byte>& first_;
    const std::vector<Byte>& second_;
    Int64 pos_ = 0;
};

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

struct TXlsxWorkbook::TRecords {
    TRecordsOut Globals, Sheets;
};

TXlsxWorkbook::TXlsxWorkbook(const AnsiString& fileName) : records_(std::make_unique<TRecords>()) {
    const std::string bytes = ReadFileBytes(fileName);
    ReadRecords(bytes, records_->Globals, records_->Sheets);
}

TXlsxWorkbook::~TXlsxWorkbook() = default;

void TXlsxWorkbook::LoadInto(TWorkbook& wb) const {
    TTwoPartStream stream(records_->Globals.Bytes(), records_->Sheets.Bytes());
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

bool IsZipFile(const AnsiString& fileName) {
    std::FILE* f = std::fopen(ResolvePath(fileName).c_str(), "rb");
    if (!f) return false;
    char head[4] = {};
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return n == 4 && TZipArchive::LooksLikeZip(std::string(head, 4));
}

void XlsxToBiff8(const std::string& zipBytes, TStream* out, std::vector<TXlsxCell>* errorWords,
                 const std::vector<TXlsxCell>* truthCells) {
    TRecordsOut globals, sheets;
    std::vector<TXlsxCell> words;
    ReadRecords(zipBytes, globals, sheets, errorWords ? &words : nullptr, truthCells);
    if (errorWords) {
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
        *errorWords = std::move(words);
    }
    out->WriteBuffer(globals.Bytes().data(), Int64(globals.Bytes().size()));
    out->WriteBuffer(sheets.Bytes().data(), Int64(sheets.Bytes().size()));
}

std::vector<TXlsxCell> OpenDocumentTruthCells(const std::string& zipBytes) {
    constexpr std::size_t MaxTruthCells = std::size_t(1) << 20;
    std::vector<TXlsxCell> cells;
    try {
        TZipArchive zip(zipBytes);
        if (!zip.Has("mimetype") || zip.SizeOf("mimetype") >= 4096 ||
            zip.Extract("mimetype").find("opendocument.spreadsheet") == std::string::npos || !zip.Has("content.xml"))
            return cells;
        TPart x(zip.Open("content.xml"));
        int sheet = -1, cellDepth = 0;
        long long row = 0, col = 0, rows = 1;
        auto repeated = [&](const char* name) {
            long long n = 1;
            const std::string_view* a = x.Attr(name);
            return a && ToInt(*a, n) && n >= 1 ? std::min<long long>(n, 1LL << 24) : 1LL;
        };
        for (auto t = x.Next(); t != Tok::xtEndDocument; t = x.Next()) {
            const std::string_view name = x.Name();
            const bool cell = name == "table-cell" || name == "covered-table-cell";
            if (t == Tok::xtEndElement) {
                if (cell) --cellDepth;
                else if (name == "table-row" && cellDepth == 0) row += rows;
                continue;
            }
            if (t != Tok::xtStartElement) continue;
            // A table inside a cell (a drawing's) is no sheet.
            if (cellDepth > 0) {
                if (cell) ++cellDepth;
                continue;
            }
            if (name == "table") {
                ++sheet;
                row = 0;
            } else if (name == "table-row") {
                col = 0;
                rows = repeated("number-rows-repeated");
            } else if (cell) {
                ++cellDepth;
                const long long n = repeated("number-columns-repeated");
                const std::string_view* type = x.Attr("value-type");
                // Past a million truth cells the rest are left as numbers: no score list holds them.
                if (type && *type == "boolean" && sheet >= 0)
                    for (long long r = row; r < std::min<long long>(row + rows, MaxRows); ++r)
                        for (long long c = col; c < std::min<long long>(col + n, MaxCols) && cells.size() < MaxTruthCells; ++c)
                            cells.push_back({sheet, int(r), int(c)});
                col += n;
            }
        }
    } catch (const EXlsxError&) {
        cells.clear();
    } catch (const EZipError&) {
        cells.clear();
    }
    std::sort(cells.begin(), cells.end());
    return cells;
}

void LoadXlsxFile(const AnsiString& fileName, TWorkbook& wb) {
    TXlsxWorkbook(fileName).LoadInto(wb);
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
