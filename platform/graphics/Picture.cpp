// TPicture and the registry of picture file formats.
#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"

namespace {

// Keeps two process-wide tables that map file extensions and clipboard format numbers to
// factories, and builds the picture holder on top of them. Loading looks up a factory, fills a
// fresh graphic, and only then replaces the held one, so a failed load leaves the picture as it
// was. Each replacement is followed by GraphicChanged, which hooks the new graphic's change event,
// and then by Changed, which tells the owner. Assigned graphics are copied, so the picture is the
// sole owner of what it holds.
struct FileFormat {
    AnsiString ext;  // lower case, no dot
    AnsiString description;
    TGraphicFactory factory;
};

struct ClipFormat {
    Word format;
    TGraphicFactory factory;
};

// Built on first call, so registrations made during static initialization elsewhere find the table
// ready. Entry order is the order of the file dialog filter.
std::vector<FileFormat>& FileFormats() {
    static std::vector<FileFormat> formats = {
        {"bmp", "Bitmaps", [] { return static_cast<TGraphic*>(new TBitmap); }},
        {"jpg", "JPEG Image File", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
        {"jpeg", "JPEG Image File", [] { return static_cast<TGraphic*>(new TJPEGImage); }},
        {"png", "Portable Network Graphics", [] { return static_cast<TGraphic*>(new TPngImage); }},
        {"ico", "Icons", [] { return static_cast<TGraphic*>(new TIcon); }},
    };
    return formats;
}

std::vector<ClipFormat>& ClipFormats() {
    static std::vector<ClipFormat> formats;
    return formats;
}

// Gives the form used as table key: ".JPG" and "jpg" both become "jpg". Only one leading dot is
// dropped.
AnsiString NormalExt(const AnsiString& ext) {
    AnsiString e = ext;
    if (!e.empty() && e[0] == '.') e.erase(0, 1);
    return LowerCase(e);
}

// A factory carries no class name, so a temporary graphic is created just to ask for it; a factory
// that returns null yields an empty name.
AnsiString ClassOf(const TGraphicFactory& f) {
    std::unique_ptr<TGraphic> g(f());
    return g ? g->ClassName() : AnsiString();
}

}  // namespace

void TPicture::RegisterFileFormat(const AnsiString& ext, const AnsiString& description,
                                  TGraphicFactory factory) {
    AnsiString e = NormalExt(ext);
    auto& v = FileFormats();
    // Extensions stay unique: registering "jpg" again replaces the built-in entry, and the new one
    // goes to the end of the filter.
    v.erase(std::remove_if(v.begin(), v.end(), [&](const FileFormat& f) { return f.ext == e; }),
            v.end());
    v.push_back({e, description, std::move(factory)});
}

void TPicture::RegisterClipboardFormat(Word format, TGraphicFactory factory) {
    auto& v = ClipFormats();
    v.erase(std::remove_if(v.begin(), v.end(), [&](const ClipFormat& f) { return f.format == format; }),
            v.end());
    v.push_back({format, std::move(factory)});
}

// Drops every entry whose factory makes this class, so "TJPEGImage" removes both "jpg" and "jpeg".
void TPicture::UnregisterGraphicClass(const AnsiString& className) {
    auto& f = FileFormats();
    f.erase(std::remove_if(f.begin(), f.end(),
                           [&](const FileFormat& x) { return ClassOf(x.factory) == className; }),
            f.end());
    auto& c = ClipFormats();
    c.erase(std::remove_if(c.begin(), c.end(),
                           [&](const ClipFormat& x) { return ClassOf(x.factory) == className; }),
            c.end());
}

bool TPicture::SupportsClipboardFormat(Word format) {
    for (const auto& f : ClipFormats())
        if (f.format == format) return true;
    return false;
}

void TPicture::LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette) {
    TGraphicFactory factory;
    if (AFormat == CF_BITMAP) factory = [] { return static_cast<TGraphic*>(new TBitmap); };
    // Runs after the CF_BITMAP default, so a registered factory for that format takes precedence.
    for (const auto& f : ClipFormats())
        if (f.format == AFormat) factory = f.factory;
    if (!factory) throw EInvalidGraphic("Unsupported clipboard format");
    std::unique_ptr<TGraphic> g(factory());
    g->LoadFromClipboardFormat(AFormat, AData, APalette);  // the old picture stays if this fails
    graphic_ = std::move(g);
    GraphicChanged();
    Changed();
}

TGraphicFactory TPicture::FileFormatFactory(const AnsiString& ext) {
    AnsiString e = NormalExt(ext);
    for (const auto& f : FileFormats())
        if (f.ext == e) return f.factory;
    // An empty factory means unknown extension; callers must test it before calling.
    return {};
}

// With only bmp and jpg registered: "All (*.bmp;*.jpg)|*.bmp;*.jpg|Bitmaps (*.bmp)|*.bmp|JPEG
// Image File (*.jpg)|*.jpg".
AnsiString TPicture::GraphicFilter() {
    AnsiString all, each;
    for (const auto& f : FileFormats()) {
        AnsiString mask = "*." + f.ext;
        all += (all.empty() ? "" : ";") + mask;
        each += "|" + f.description + " (" + mask + ")|" + mask;
    }
    return "All (" + all + ")|" + all + each;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged() {
    // The handler captures this picture, and must be set again whenever graphic_ is replaced, or
    // later edits to the graphic go unreported.
    if (graphic_) graphic_->OnChange = [this](TObject*) { Changed(); };
}

void TPicture::SetGraphic(TGraphic* v) {
    if (v == graphic_.get()) return;
    std::unique_ptr<TGraphic> g;
    if (v) {
        g.reset(v->CreateNew());
        // The copy is completed before graphic_ changes, so an exception here keeps the old
        // graphic.
        g->Assign(v);
    }
    graphic_ = std::move(g);
    GraphicChanged();
    Changed();
}

TBitmap* TPicture::Bitmap() {
    if (!dynamic_cast<TBitmap*>(graphic_.get())) {
        // A graphic of another class is discarded, not converted: the caller gets a new bitmap.
        graphic_ = std::make_unique<TBitmap>();
        GraphicChanged();
        Changed();
    }
    return static_cast<TBitmap*>(graphic_.get());
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::LoadFromFile(const AnsiString& fileName) {
    // The extension alone picks the class; the file's contents are not examined for it.
    AnsiString ext = NormalExt(ExtractFileExt(fileName));
    TGraphicFactory f = FileFormatFactory(ext);
    if (!f) RaiseFmt<EInvalidGraphic>("Unknown picture file extension (.%s)", ext);
    std::unique_ptr<TGraphic> g(f());
    g->LoadFromFile(fileName);  // the old picture stays if this fails
    graphic_ = std::move(g);
    GraphicChanged();
    Changed();
}

void TPicture::SaveToFile(const AnsiString& fileName) {
    if (!graphic_) throw EInvalidGraphicOperation("Cannot save an empty picture");
    graphic_->SaveToFile(fileName);
}

void TPicture::Assign(TPersistent* Source) {
    if (!Source) SetGraphic(nullptr);
    else if (auto* p = dynamic_cast<TPicture*>(Source)) SetGraphic(p->Graphic());
    else if (auto* g = dynamic_cast<TGraphic*>(Source)) SetGraphic(g);
    else TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
    // An empty picture has nothing to hand over and falls through to the base class.
    if (auto* g = dynamic_cast<TGraphic*>(Dest); g && graphic_) {
        g->Assign(graphic_.get());
        return;
    }
    TPersistent::AssignTo(Dest);
}
