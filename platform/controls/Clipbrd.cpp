// zv: utf-8 literals
// The clipboard service (Qt's or one kept in memory) and TClipboard on top of it.
#include <map>

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/ControlsQt.h"
#include "platform/graphics/QtBridge.h"

namespace {
// The name CF_BITMAP is filed under; the Qt clipboard carries it as an image.
const char* const kPictureName = "CF_BITMAP";

// A custom format travels under a MIME type made from its name.
QString MimeFor(const AnsiString& name) {
    return QStringLiteral("application/x-qt-windows-mime;value=\"") + ToQString(name) + u'"';
}

class TQtClipboardService : public IClipboardService {
public:
    QClipboard* Board() {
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
        if (SameText(name, kPictureName)) return md && md->hasImage();
        return md && md->hasFormat(MimeFor(name));
    }
    std::vector<Byte> GetData(const AnsiString& name) override {
        const QMimeData* md = Board()->mimeData();
        if (!md) return {};
        QByteArray b;
        if (SameText(name, kPictureName)) {
            // Other programs' pictures arrive as images: handed on as a BMP file.
            QImage img = qvariant_cast<QImage>(md->imageData());
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            if (img.isNull() || !img.save(&buf, "BMP")) return {};
        } else {
            b = md->data(MimeFor(name));
        }
        return std::vector<Byte>(b.begin(), b.end());
    }
    void SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) override {
        auto* md = new QMimeData;
        for (auto& [name, data] : items) {
            if (name.empty()) md->setText(ToQString(AnsiString(data.begin(), data.end())));
            else if (SameText(name, kPictureName))
                md->setImageData(QImage::fromData(data.data(), int(data.size()), "BMP"));
            else md->setData(MimeFor(name), QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())));
        }
        Board()->setMimeData(md);
    }
    void Clear() override { Board()->clear(); }
};

TQtClipboardService gQtClipboard;
IClipboardService* gClipboard = nullptr;
}  // namespace

IClipboardService& ClipboardService() { return gClipboard ? *gClipboard : gQtClipboard; }

IClipboardService* SetClipboardService(IClipboardService* s) {
    IClipboardService* old = gClipboard ? gClipboard : &gQtClipboard;
    gClipboard = s;
    return old;
}

// ---- In memory ------------------------------------------------------------------------------
bool TMemoryClipboardService::HasText() { return HasFormat(AnsiString()); }

AnsiString TMemoryClipboardService::GetText() {
    std::vector<Byte> d = GetData(AnsiString());
    return AnsiString(d.begin(), d.end());
}

void TMemoryClipboardService::SetText(const AnsiString& s) {
    SetData({{AnsiString(), std::vector<Byte>(s.begin(), s.end())}});
}

bool TMemoryClipboardService::HasFormat(const AnsiString& name) {
    for (auto& it : items_)
        if (SameText(it.first, name)) return true;
    return false;
}

std::vector<Byte> TMemoryClipboardService::GetData(const AnsiString& name) {
    for (auto& it : items_)
        if (SameText(it.first, name)) return it.second;
    return {};
}

void TMemoryClipboardService::SetData(const std::vector<std::pair<AnsiString, std::vector<Byte>>>& items) {
    items_ = items;
}

void TMemoryClipboardService::Clear() { items_.clear(); }

// ---- Formats ----------------------------------------------------------------------------------
namespace {
std::vector<AnsiString>& FormatNames() {
    static std::vector<AnsiString> names;
    return names;
}

AnsiString FormatKey(TClipboardFormat f) {
    if (f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT) return AnsiString();
    return ClipboardFormatName(f);
}
}  // namespace

TClipboardFormat RegisterClipboardFormat(const AnsiString& name) {
    auto& names = FormatNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameText(names[i], name)) return TClipboardFormat(0xC000 + i);
    names.push_back(name);
    return TClipboardFormat(0xC000 + names.size() - 1);
}

AnsiString ClipboardFormatName(TClipboardFormat f) {
    auto& names = FormatNames();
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
        Open();
        try {
            graphic->SaveToClipboardFormat(format, data, palette);
            if (format != 0) SetAsHandle(format, data);
        } catch (const EInvalidGraphic&) {
            format = 0;
        } catch (...) {
            pending_.clear();
            Close();
            throw;
        }
        if (format != 0) {
            Close();
            return;
        }
        pending_.clear();
        Close();
    }
    if (!bitmap && graphic) {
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
    SetAsHandle(CF_TEXT, std::vector<Byte>(s.begin(), s.end()));
}

bool TClipboard::HasFormat(TClipboardFormat f) {
    AnsiString key = FormatKey(f);
    if (key.empty()) return (f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT) && ClipboardService().HasText();
    return ClipboardService().HasFormat(key);
}

std::vector<Byte> TClipboard::GetAsHandle(TClipboardFormat f) {
    AnsiString key = FormatKey(f);
    if (key.empty()) {
        if (f != CF_TEXT && f != CF_OEMTEXT && f != CF_UNICODETEXT) return {};
        AnsiString t = ClipboardService().GetText();
        return std::vector<Byte>(t.begin(), t.end());
    }
    return ClipboardService().GetData(key);
}

void TClipboard::SetAsHandle(TClipboardFormat f, const std::vector<Byte>& data) {
    AnsiString key = FormatKey(f);
    if (key.empty() && f != CF_TEXT && f != CF_OEMTEXT && f != CF_UNICODETEXT) return;
    if (openCount_ > 0) {
        // Between Open and Close the formats gather and go on the clipboard together.
        std::erase_if(pending_, [&](auto& p) { return SameText(p.first, key); });
        pending_.push_back({key, data});
        return;
    }
    ClipboardService().SetData({{key, data}});
}

void TClipboard::Open() {
    if (openCount_++ == 0) pending_.clear();
}

void TClipboard::Close() {
    if (openCount_ == 0) return;
    if (--openCount_ == 0 && !pending_.empty()) {
        ClipboardService().SetData(pending_);
        pending_.clear();
    }
}

void TClipboard::Clear() {
    pending_.clear();
    ClipboardService().Clear();
}

TClipboard* Clipboard() {
    static TClipboard clipboard;
    return &clipboard;
}
