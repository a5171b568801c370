// zv: utf-8 literals
// The clipboard service (Qt's or one kept in memory) and TClipboard on top of it.
#include <algorithm>
#include <map>

#include <cctype>
#include <cstdio>
#include <cstring>

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Cp949.h"
#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"

namespace {
// The name CF_BITMAP is filed under; the Qt clipboard carries it as an image.
const char* const kPictureName = "CF_BITMAP";

// The name CF_UNICODETEXT is filed under: UTF-16LE units up to the first zero unit. It and
// CF_TEXT are one text on the clipboard; each reads the other converted.
const char* const kUnicodeName = "CF_UNICODETEXT";

// A custom format travels under a MIME type made from its name.
QString MimeFor(const AnsiString& name) {
    // The name goes inside the quotes unchanged, so a format called Cells becomes
    // application/x-qt-windows-mime;value="Cells". Reading and writing must both build the type
    // here to find each other's data.
    return QStringLiteral("application/x-qt-windows-mime;value=\"") + ToQString(name) + u'"';
}

// Formats that other programs know under a MIME name of their own.
const char* const kHtmlName = "HTML Format";
const char* const kRtfName = "Rich Text Format";
const char* const kHtmlMime = "text/html";
// Reading tries these in order and takes the first one present; writing offers only the first.
const char* const kRtfMimes[] = {"text/rtf", "application/rtf", "text/richtext"};

QByteArray ToQBytes(const std::vector<Byte>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

std::vector<Byte> FromQBytes(const QByteArray& b) { return std::vector<Byte>(b.begin(), b.end()); }

class TQtClipboardService : public IClipboardService {
public:
    QClipboard* Board() {
        // QGuiApplication::clipboard needs an application object, so one is ensured before each
        // access.
        EnsureWidgetApplication();
        return QGuiApplication::clipboard();
    }
    bool HasText() override {
        const QMimeData* md = Board()->mimeData();
        return md && md->hasText();
    }
    AnsiString GetText() override { return FromQString(Board()->text()); }
    void SetText(const AnsiString& s) override { Board()->setText(ToQString(s)); }
    bool HasFormat(const AnsiString& name) override {
        const QMimeData* md = Board()->mimeData();
        if (!md) return false;
        // Pictures and UTF-16 text are asked for through Qt's own image and text, since Put stores
        // them that way and not under a MIME type made from the name.
        if (SameText(name, kPictureName)) return md->hasImage();
        if (SameText(name, kUnicodeName)) return md->hasText();
        // The type made from the name is tried before the public HTML and RTF types. GetData keeps
        // the same order, so a format written here comes back byte for byte and not rebuilt from
        // the public form.
        if (md->hasFormat(MimeFor(name))) return true;
        if (SameText(name, kHtmlName)) return md->hasHtml();
        if (SameText(name, kRtfName))
            return std::any_of(std::begin(kRtfMimes), std::end(kRtfMimes), [&](const char* m) { return md->hasFormat(m); });
        return false;
    }
    std::vector<Byte> GetData(const AnsiString& name) override {
        const QMimeData* md = Board()->mimeData();
        if (!md) return {};
        if (SameText(name, kPictureName)) {
            // Other programs' pictures arrive as images: handed on as a BMP file.
            QByteArray b;
            QImage img = qvariant_cast<QImage>(md->imageData());
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            // No picture, or one that can't be written as BMP, counts as data that is not there.
            if (img.isNull() || !img.save(&buf, "BMP")) return {};
            return FromQBytes(b);
        }
        if (SameText(name, kUnicodeName)) return md->hasText() ? UnicodeTextBytes(md->text().toStdU16String()) : std::vector<Byte>{};
        if (md->hasFormat(MimeFor(name))) return FromQBytes(md->data(MimeFor(name)));
        // Plain HTML from another program has no offset header, so one is made for it here.
        if (SameText(name, kHtmlName) && md->hasHtml()) return HtmlClipboardFragment(md->html().toUtf8().toStdString());
        if (SameText(name, kRtfName))
            for (const char* m : kRtfMimes)
                if (md->hasFormat(m)) return FromQBytes(md->data(m));
        return {};
    }
    void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override {
        // QClipboard takes ownership of the object in setMimeData, so it is not deleted here.
        auto* md = new QMimeData;
        Put(*md, items);
        Board()->setMimeData(md);
    }
    void AddData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override {
        // The clipboard's data is replaced as a whole, so what it holds is copied first.
        auto* md = new QMimeData;
        if (const QMimeData* old = Board()->mimeData()) {
            for (const QString& f : old->formats()) md->setData(f, old->data(f));
            // An image is held as a variant and not as plain bytes, so it is carried over
            // separately from the byte formats.
            if (old->hasImage()) md->setImageData(old->imageData());
        }
        Put(*md, items);
        Board()->setMimeData(md);
    }
    void Clear() override { Board()->clear(); }

private:
    // Translates items into Qt's data object. The object may already hold copied formats when
    // AddData calls; setting a type again replaces its old value, and types not named in items
    // stay.
    static void Put(QMimeData& md, const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) {
        // Qt keeps one text: the UTF-16 one wins, the CP949 one may have lost characters.
        const bool hasWide = std::any_of(items.begin(), items.end(), [](auto& it) { return SameText(it.first, kUnicodeName); });
        for (auto& [name, data] : items) {
            if (name.empty()) {
                if (!hasWide) md.setText(ToQString(AnsiString(data.begin(), data.end())));
                continue;
            }
            if (SameText(name, kUnicodeName)) {
                md.setText(QString::fromStdU16String(UnicodeTextOf(data)));
                continue;
            }
            if (SameText(name, kPictureName)) {
                md.setImageData(QImage::fromData(data.data(), int(data.size()), "BMP"));
                continue;
            }
            // The exact bytes always go under the type made from the name. HTML and RTF are then
            // offered a second time in the form other programs expect, without the offset header
            // or the trailing zeros.
            md.setData(MimeFor(name), ToQBytes(data));
            if (SameText(name, kHtmlName)) {
                const std::string html = HtmlOfClipboardFragment(data);
                md.setData(kHtmlMime, QByteArray(html.data(), qsizetype(html.size())));
            } else if (SameText(name, kRtfName)) {
                // The format's text ends at its terminating zero, which other programs do not want.
                std::vector<Byte> rtf = data;
                while (!rtf.empty() && rtf.back() == 0) rtf.pop_back();
                md.setData(kRtfMimes[0], ToQBytes(rtf));
            }
        }
    }
};

// The toolkit's clipboard, made on first use: a program that never copies pays nothing for it.
TQtClipboardService& QtClipboard() {
    static TQtClipboardService& service = *new TQtClipboardService;  // never destroyed: the exit's handlers may still use it
    return service;
}
IClipboardService* gClipboard = nullptr;
}  // namespace

// The service is looked up on each call, so one installed later takes effect at once for
// TClipboard and the raw calls alike.
IClipboardService& ClipboardService() { return gClipboard ? *gClipboard : QtClipboard(); }

IClipboardService* SetClipboardService(IClipboardService* s) {
    // With nothing installed, the Qt service itself is returned and not null, so the result can be
    // handed back later to restore the earlier state. TMemoryClipboardScope relies on this. The
    // caller keeps ownership of s, which must outlive its time in force.
    IClipboardService* old = gClipboard ? gClipboard : &QtClipboard();
    gClipboard = s;
    return old;
}

std::vector<Byte> UnicodeTextBytes(const WideString& Text, bool Terminated) {
    std::vector<Byte> b;
    b.reserve((Text.size() + 1) * 2);
    // Low byte first whatever the machine's byte order: the unit 0xAC00 becomes 00 AC.
    for (char16_t u : Text) {
        b.push_back(Byte(u & 0xFF));
        b.push_back(Byte(u >> 8));
    }
    if (Terminated) b.insert(b.end(), {0, 0});
    return b;
}

WideString UnicodeTextOf(const std::vector<Byte>& Data) {
    WideString w;
    // Whole units only: of 5 bytes the last is ignored, and empty or one-byte data gives an empty
    // text.
    for (std::size_t i = 0; i + 1 < Data.size(); i += 2) {
        const char16_t u = char16_t(Data[i] | (Data[i + 1] << 8));
        if (u == 0) break;
        w += u;
    }
    return w;
}

// ---- In memory ------------------------------------------------------------------------------
bool TMemoryClipboardService::HasText() { return HasFormat(AnsiString()); }

AnsiString TMemoryClipboardService::GetText() {
    std::vector<Byte> d = GetData(AnsiString());
    return AnsiString(d.begin(), d.end());
}

void TMemoryClipboardService::SetText(const AnsiString& s) {
    // Replaces everything held, not just the text, as SetData does.
    SetData({{AnsiString(), std::vector<Byte>(s.begin(), s.end())}});
}

namespace {
// True for either form of the text: the empty name (CP949) or the UTF-16 one.
bool IsTextName(const AnsiString& name) { return name.empty() || SameText(name, kUnicodeName); }
}  // namespace

bool TMemoryClipboardService::HasFormat(const AnsiString& name) {
    // Either stored form of the text answers for both names, because GetData can convert one into
    // the other.
    for (auto& it : items_)
        if (SameText(it.first, name) || (IsTextName(name) && IsTextName(it.first))) return true;
    return false;
}

std::vector<Byte> TMemoryClipboardService::GetData(const AnsiString& name) {
    // An exact match comes first, so a stored form is returned untouched and conversion, which may
    // lose characters on the way to CP949, happens only when the asked form is absent.
    for (auto& it : items_)
        if (SameText(it.first, name)) return it.second;
    // The other form of the text, converted.
    if (name.empty())
        for (auto& it : items_)
            if (SameText(it.first, kUnicodeName)) {
                const AnsiString t = cp949::FromWide(UnicodeTextOf(it.second));
                return std::vector<Byte>(t.begin(), t.end());
            }
    if (SameText(name, kUnicodeName))
        for (auto& it : items_)
            if (it.first.empty()) return UnicodeTextBytes(cp949::ToWide(AnsiString(it.second.begin(), it.second.end())));
    return {};
}

void TMemoryClipboardService::SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) {
    items_ = items;
}

void TMemoryClipboardService::AddData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) {
    // Unlike SetData, which swaps the whole list, this leaves formats with other names in place.
    for (auto& it : items) {
        // A new text replaces both forms of the old one.
        std::erase_if(items_, [&](auto& p) {
            return SameText(p.first, it.first) || (IsTextName(p.first) && IsTextName(it.first));
        });
        items_.push_back(it);
    }
}

void TMemoryClipboardService::Clear() { items_.clear(); }

// ---- HTML fragments -------------------------------------------------------------------------
namespace {
// The number after Key in the header, or -1.
long HeaderNumber(const std::string& header, const char* key) {
    // The first occurrence of key counts, and digits must follow it directly; a space or sign
    // there gives -1. "StartHTML:00000097" yields 97.
    const std::size_t at = header.find(key);
    if (at == std::string::npos) return -1;
    std::size_t i = at + std::strlen(key);
    long v = 0;
    bool any = false;
    // Reading stops once v reaches nine digits, so it never exceeds 999999999 and can't overflow a
    // 32-bit long.
    while (i < header.size() && header[i] >= '0' && header[i] <= '9' && v < 100000000) {
        v = v * 10 + (header[i++] - '0');
        any = true;
    }
    return any ? v : -1;
}

std::size_t FindNoCase(const std::string& s, const std::string& what, std::size_t from = 0) {
    // Only the searched text is lowered, so what must be given in lower case. A from past the end
    // is cut back to the end, which keeps the iterator valid and finds nothing.
    auto it = std::search(s.begin() + std::ptrdiff_t(std::min(from, s.size())), s.end(), what.begin(), what.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it == s.end() ? std::string::npos : std::size_t(it - s.begin());
}
}  // namespace

std::vector<Byte> HtmlClipboardFragment(const std::string& Utf8Html) {
    // Offsets here count from the start of the HTML; the header's length is added at the end.
    // Explicit fragment marks win over the body element, and with neither the whole text is the
    // fragment.
    std::size_t fragStart = 0, fragEnd = Utf8Html.size();
    const std::size_t marked = Utf8Html.find("<!--StartFragment-->");
    const std::size_t markedEnd = Utf8Html.find("<!--EndFragment-->");
    if (marked != std::string::npos && markedEnd != std::string::npos && markedEnd > marked) {
        // 20 is the length of the start mark, so the fragment begins just behind it.
        fragStart = marked + 20;
        fragEnd = markedEnd;
    } else if (const std::size_t body = FindNoCase(Utf8Html, "<body"); body != std::string::npos) {
        // The tag may carry attributes, so the content starts after the next '>' and not at a
        // fixed distance.
        const std::size_t open = Utf8Html.find('>', body);
        const std::size_t close = FindNoCase(Utf8Html, "</body", body);
        if (open != std::string::npos) fragStart = open + 1;
        // A closing tag that lies before the content's start is ignored, which keeps the
        // fragment's end from preceding its start.
        if (close != std::string::npos && close >= fragStart) fragEnd = close;
    }
    // Each number is padded to at least eight digits, so the header's length doesn't change with
    // the values while they stay below 100000000. Even with 20-digit values the text fits in buf.
    auto header = [](std::size_t a, std::size_t b, std::size_t c, std::size_t d) {
        char buf[160];
        std::snprintf(buf, sizeof buf,
                      "Version:1.0\r\nStartHTML:%.8zu\r\nEndHTML:%.8zu\r\nStartFragment:%.8zu\r\n"
                      "EndFragment:%.8zu\r\n",
                      a, b, c, d);
        return std::string(buf);
    };
    // The offsets include the header's own length, so it is measured first with zeros: 97 bytes.
    // For "<body>Hi</body>" the result says StartHTML 97, EndHTML 112, StartFragment 103 and
    // EndFragment 105.
    const std::size_t h = header(0, 0, 0, 0).size();
    const std::string out = header(h, h + Utf8Html.size(), h + fragStart, h + fragEnd) + Utf8Html;
    return std::vector<Byte>(out.begin(), out.end());
}

std::string HtmlOfClipboardFragment(const std::vector<Byte>& Fragment) {
    std::string s(Fragment.begin(), Fragment.end());
    // The data may be zero-terminated or padded; the text ends at the first zero, and the offsets
    // are checked against this shortened length.
    if (const std::size_t z = s.find('\0'); z != std::string::npos) s.resize(z);
    // The keys are looked for only in the first 512 bytes, so the same words further down in a
    // long page are not taken for a header.
    const std::size_t headerEnd = std::min(s.size(), std::size_t(512));
    const std::string header = s.substr(0, headerEnd);
    const long start = HeaderNumber(header, "StartHTML:"), end = HeaderNumber(header, "EndHTML:");
    // A missing StartHTML, a missing EndHTML (-1 is below any start) or an end beyond the text
    // makes the header unusable, and everything is returned.
    if (start < 0 || end < start || std::size_t(end) > s.size()) return s;
    return s.substr(std::size_t(start), std::size_t(end - start));
}

// ---- Formats ----------------------------------------------------------------------------------
namespace {
// A name's position is its format number less 0xC000, so entries may only be appended: removing or
// reordering one would change numbers already given out. The list is made on first use, so
// registering works during static initialisation too.
std::vector<AnsiString>& FormatNames() {
    static std::vector<AnsiString> names;
    return names;
}

// The name a service files f under. An empty result is ambiguous: it stands for CF_TEXT and
// CF_OEMTEXT but also for a number nobody registered, so callers have to check f as well.
AnsiString FormatKey(TClipboardFormat f) {
    if (f == CF_UNICODETEXT) return kUnicodeName;
    if (f == CF_TEXT || f == CF_OEMTEXT) return AnsiString();
    return ClipboardFormatName(f);
}
}  // namespace

TClipboardFormat RegisterClipboardFormat(const AnsiString& name) {
    auto& names = FormatNames();
    // The first name gets 0xC000, the second 0xC001. Asking again in other letter case returns the
    // old number, and the first spelling stays.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return TClipboardFormat(0xC000 + i);
    names.push_back(name);
    return TClipboardFormat(0xC000 + names.size() - 1);
}

AnsiString ClipboardFormatName(TClipboardFormat f) {
    auto& names = FormatNames();
    // The lower bound is tested first because f is unsigned: a smaller f would wrap around in the
    // subtraction.
    if (f >= 0xC000 && f - 0xC000 < names.size()) return names[f - 0xC000];
    switch (f) {
    case CF_BITMAP: return "CF_BITMAP";
    case CF_HDROP: return "CF_HDROP";
    default: return AnsiString();
    }
}

// ---- TClipboard -------------------------------------------------------------------------------
AnsiString TClipboard::AsText() { return ClipboardService().GetText(); }

void TClipboard::Assign(TPersistent* Source) {
    // A bitmap goes straight to the BMP step at the end. Another graphic, or the one inside a
    // TPicture, is first asked for its own formats and, if it yields none, drawn into a bitmap. A
    // source with no graphic at all is left to the base class.
    TBitmap* bitmap = dynamic_cast<TBitmap*>(Source);
    std::unique_ptr<TBitmap> drawn;
    TGraphic* graphic = dynamic_cast<TGraphic*>(Source);
    if (auto* picture = dynamic_cast<TPicture*>(Source)) graphic = picture->Graphic();
    if (!bitmap && graphic && !graphic->Empty()) {
        // A picture that offers clipboard data puts it there with whatever formats it adds
        // itself, all in one change of the clipboard.
        Word format = 0;
        std::vector<Byte> data;
        HPALETTE palette;
        // Opening first makes SetAsHandle calls from within SaveToClipboardFormat gather in
        // pending_, so they reach the clipboard together with the main format.
        Open();
        try {
            graphic->SaveToClipboardFormat(format, data, palette);
            if (format != 0) SetAsHandle(format, data);
        } catch (const EInvalidGraphic&) {
            // A graphic that refuses to save itself this way is not an error; format 0 leads on to
            // the drawn bitmap.
            format = 0;
        } catch (...) {
            // Emptying pending_ before Close keeps a half-finished set off the clipboard, and
            // Close still has to run to balance Open before the exception goes on.
            pending_.clear();
            Close();
            throw;
        }
        if (format != 0) {
            Close();
            return;
        }
        // Formats the graphic may have added without giving a main one are dropped, so this Close
        // writes nothing and the bitmap below takes their place.
        pending_.clear();
        Close();
    }
    if (!bitmap && graphic) {
        // drawn owns the temporary bitmap until the function returns; bitmap only points at it.
        drawn = std::make_unique<TBitmap>();
        drawn->Assign(graphic);
        bitmap = drawn.get();
    }
    if (!bitmap) {
        TPersistent::Assign(Source);
        return;
    }
    TMemoryStream m;
    bitmap->SaveToStream(&m);
    SetAsHandle(CF_BITMAP, m.Bytes());
}

void TClipboard::SetAsText(const AnsiString& s) {
    // Going through SetAsHandle lets text join the other formats gathered between Open and Close.
    SetAsHandle(CF_TEXT, std::vector<Byte>(s.begin(), s.end()));
}

bool TClipboard::HasFormat(TClipboardFormat f) {
    AnsiString key = FormatKey(f);
    // An unregistered number also has an empty key and must not be answered as text.
    if (key.empty()) return (f == CF_TEXT || f == CF_OEMTEXT) && ClipboardService().HasText();
    return ClipboardService().HasFormat(key);
}

std::vector<Byte> TClipboard::GetAsHandle(TClipboardFormat f) {
    AnsiString key = FormatKey(f);
    if (key.empty()) {
        if (f != CF_TEXT && f != CF_OEMTEXT) return {};
        AnsiString t = ClipboardService().GetText();
        return std::vector<Byte>(t.begin(), t.end());
    }
    return ClipboardService().GetData(key);
}

void TClipboard::SetAsHandle(TClipboardFormat f, const std::vector<Byte>& data) {
    AnsiString key = FormatKey(f);
    // A number without a name is ignored silently; filed under its empty key it would overwrite
    // the text.
    if (key.empty() && f != CF_TEXT && f != CF_OEMTEXT) return;
    if (f == CF_UNICODETEXT) {
        const std::vector<Byte> text = UnicodeTextBytes(UnicodeTextOf(data));
        // Cuts the text at its first zero unit and drops an odd last byte. The cut text comes out
        // the same size when normalised again, so the call repeats at most once.
        if (text.size() != data.size()) return SetAsHandle(f, text);
    }
    if (openCount_ > 0) {
        // Between Open and Close the formats gather and go on the clipboard together.
        std::erase_if(pending_, [&](auto& p) { return SameText(p.first, key); });
        pending_.push_back({key, data});
        return;
    }
    // Outside Open the clipboard is replaced as a whole: a second call with another format drops
    // the first one's data.
    ClipboardService().SetData({{key, data}});
}

void TClipboard::Open() {
    // Opens nest, and only the outermost starts a fresh collection; an inner one adds to what is
    // already gathered.
    if (openCount_++ == 0) pending_.clear();
}

void TClipboard::Close() {
    // A Close without an Open does nothing, which keeps the count from going negative.
    if (openCount_ == 0) return;
    // Only the outermost Close writes. With nothing gathered the clipboard keeps its old content.
    if (--openCount_ == 0 && !pending_.empty()) {
        ClipboardService().SetData(pending_);
        pending_.clear();
    }
}

void TClipboard::Clear() {
    // Takes effect at once even between Open and Close. The open count stays, so formats set
    // afterwards still gather and go out with Close.
    pending_.clear();
    ClipboardService().Clear();
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}

// ---- The raw calls ----------------------------------------------------------------------------
namespace {
// The state of the raw calls, kept apart from TClipboard's openCount_ and pending_: opening one
// does not open the other.
struct TRawClipboard {
    bool open = false;
    bool emptied = false;
    std::vector<std::pair<AnsiString, std::vector<Byte>>> pending;
};
TRawClipboard& Raw() {
    static TRawClipboard raw;
    return raw;
}
}  // namespace

bool OpenClipboard(HWND) {
    TRawClipboard& raw = Raw();
    if (raw.open) return false;
    raw = TRawClipboard{};
    raw.open = true;
    return true;
}

bool EmptyClipboard() {
    TRawClipboard& raw = Raw();
    if (!raw.open) return false;
    // Only noted here; the clipboard itself is untouched until CloseClipboard. Formats set earlier
    // in the same session are discarded too.
    raw.emptied = true;
    raw.pending.clear();
    return true;
}

bool SetClipboardData(TClipboardFormat Format, const std::vector<Byte>& Data) {
    TRawClipboard& raw = Raw();
    AnsiString key = FormatKey(Format);
    if (!raw.open || (key.empty() && Format != CF_TEXT && Format != CF_OEMTEXT))
        return false;
    if (key.empty()) {
        // Text is handed over without its terminating zero.
        std::vector<Byte> text = Data;
        // The cut is at the first zero, not the last: "ab", a zero and "cd" leave "ab".
        if (auto z = std::find(text.begin(), text.end(), Byte(0)); z != text.end()) text.erase(z, text.end());
        std::erase_if(raw.pending, [&](auto& p) { return p.first.empty(); });
        raw.pending.push_back({key, std::move(text)});
        return true;
    }
    std::erase_if(raw.pending, [&](auto& p) { return SameText(p.first, key); });
    // UTF-16 text ends at its first zero unit too.
    raw.pending.push_back({key, Format == CF_UNICODETEXT ? UnicodeTextBytes(UnicodeTextOf(Data)) : Data});
    return true;
}

bool CloseClipboard() {
    TRawClipboard& raw = Raw();
    if (!raw.open) return false;
    // The state is taken out and reset before the service is called, so the raw clipboard already
    // counts as closed while the change is made.
    TRawClipboard done = std::move(raw);
    raw = TRawClipboard{};
    // Emptied with no new formats clears the clipboard, and emptied with some replaces it. New
    // formats alone are added to what is there, and a session that did neither changes nothing.
    if (done.emptied) {
        if (done.pending.empty()) ClipboardService().Clear();
        else ClipboardService().SetData(done.pending);
    } else if (!done.pending.empty()) {
        ClipboardService().AddData(done.pending);
    }
    return true;
}

// Both reads work without OpenClipboard and ask the service directly, so formats set in a session
// still open don't show until CloseClipboard.
bool IsClipboardFormatAvailable(TClipboardFormat Format) { return Clipboard()->HasFormat(Format); }

std::vector<Byte> GetClipboardData(TClipboardFormat Format) { return Clipboard()->GetAsHandle(Format); }
