// The skin source, its four file layouts and the filter registry.
#include "skin/ZoSkinSource.h"

#include <algorithm>
#include <memory>

#include "platform/rtl/Bytes.h"
#include "skin/ZoUtils.h"
#include "skin/Zo_zstream.h"

namespace {

constexpr TKColor kMagentaKey = 0x00FF00FF;

// minRecord is the smallest size one record can have: 1000 records of at least 12 bytes need 12000
// bytes still in the stream. A negative count passes through, and the callers' loops then run zero
// times.
Integer ReadCount(TStream* s, Int64 minRecord) {
    Byte raw[4];
    s->ReadBuffer(raw, 4);
    const Integer n = Integer(le::Load32(raw));
    // Every record takes at least minRecord bytes: a larger count cannot be true.
    if (n > 0 && !StreamHolds(s, Int64(n) * minRecord)) throw EReadError("Stream read error");
    return n;
}

void WriteCount(TStream* s, Integer n) {
    Byte raw[4];
    le::Store32(raw, Cardinal(n));
    s->WriteBuffer(raw, 4);
}

// Empties the source before the first read, so its earlier contents are gone even if loading fails
// later. The hue is reset because the bitmaps about to be read carry no shift from this source.
void ReadHeader(TZoSkinSource* src, TStream* s) {
    src->Clear();
    src->ResetHue();
    src->SkinName = ReadString(s);
    src->SkinVersion = ReadString(s);
    src->Author = ReadString(s);
    src->AuthorEMail = ReadString(s);
    src->AuthorURL = ReadString(s);
}

// The order of the five strings is the file format and must match ReadHeader.
void WriteHeader(TZoSkinSource* src, TStream* s) {
    for (const AnsiString* v : {&src->SkinName, &src->SkinVersion, &src->Author, &src->AuthorEMail, &src->AuthorURL})
        WriteString(s, *v);
}

// Each element read is kept, given the bitmaps and resolved.
template <class Loader>
void ReadElements(TZoSkinSource* src, TStream* s, Loader load) {
    // The smallest record is two empty strings, or an empty string and a length: two 32-bit
    // counts, 8 bytes.
    const Integer e = ReadCount(s, 8);
    for (Integer i = 0; i < e; ++i) {
        // Loaded without an owner; from Add on, the source is responsible for deleting it.
        TZoSkinObject* obj = load(s, nullptr);
        // An element of an unknown class is left out and the rest of the skin still loads.
        if (!obj) continue;
        // Added before the steps that may throw, so that Clear can still delete the element after
        // a failure.
        src->Add(obj);
        // Must come before AfterLoad, which resolves links against these bitmaps. For the same
        // reason the bitmaps precede the elements in the file.
        obj->SetBitmaps(src->Bitmaps());
        obj->AfterLoad();
    }
}

// The count and the records agree even while the source is changing.
template <class Saver>
void WriteElements(TZoSkinSource* src, TStream* s, Saver save) {
    WriteCount(s, Integer(src->Objects().size()));
    // Walks the list itself, because GetObject returns null while Changing is set and the count
    // above would then promise records that never come.
    for (TZoSkinObject* o : src->Objects()) save(s, o);
}

}  // namespace

// ---- Filters ----------------------------------------------------------------------------
void TZoSkinFilter::ReadSkinSource(TStream* s) {
    ReadHeader(FSkinSource, s);
    const Integer b = ReadCount(s, 12);
    for (Integer i = 0; i < b; ++i) {
        auto bmp = std::make_unique<TZoBitmap>();
        bmp->LoadFromStream(s);
        bmp->PerformTransparent(kMagentaKey);
        // Ownership is released only once the bitmap is fully read, so an error in the steps above
        // frees it.
        FSkinSource->Bitmaps()->Add(bmp.release());
    }
    ReadElements(FSkinSource, s, LoadSkinObject);
}

// Mirrors ReadSkinSource: header, bitmap count, bitmaps, element count, elements as text.
void TZoSkinFilter::WriteSkinSource(TStream* s) {
    WriteHeader(FSkinSource, s);
    TZoBitmapList* list = FSkinSource->Bitmaps();
    WriteCount(s, list->Count());
    for (int i = 0; i < list->Count(); ++i) list->GetBitmap(i)->SaveToStream(s);
    WriteElements(FSkinSource, s, SaveSkinObject);
}

// The level matters for writing alone; ReadSkin doesn't ask for it.
int TZoSkinFilterCompressed::Level() const { return Zo_zstream::clFastest; }
int TZoSkinFilterUltraCompressed::Level() const { return Zo_zstream::clMax; }

// The four leading bytes go to s uncompressed and the whole body goes through the compressor.
// ReadSkin has to take those four bytes off before it starts inflating.
void TZoSkinFilterCompressed::WriteSkin(TStream* s) {
    s->WriteBuffer("ZOLZ", 4);
    TCompressionStream z(TCompressionLevel(Level()), s);
    WriteSkinSource(&z);
}

void TZoSkinFilterCompressed::ReadSkin(TStream* s) {
    char magic[4];
    s->ReadBuffer(magic, 4);  // not compared: any four bytes
    // Inflated into memory under a ceiling as far as it is read, so that counts can be checked
    // against what the body really holds and bytes never read are never inflated.
    TInflatedStream body(s, MaxBody);
    ReadSkinSource(&body);
}

// This layout stores each bitmap as a name, a length and a platform bitmap, and the elements as
// binary records. The smallest bitmap record is an empty name and a zero length, hence 8 bytes.
void TZoSkinFilterMaxCompression::ReadSkinSource(TStream* s) {
    ReadHeader(FSkinSource, s);
    const Integer b = ReadCount(s, 8);
    for (Integer i = 0; i < b; ++i) {
        const AnsiString name = ReadString(s);
        Byte raw[4];
        s->ReadBuffer(raw, 4);
        const Int64 size = Integer(le::Load32(raw));
        // Tested before SetSize, so memory is claimed only for bytes that the stream really holds.
        if (size < 0 || !StreamHolds(s, size)) throw EReadError("Stream read error");
        TMemoryStream bmpBytes;
        bmpBytes.SetSize(size);
        if (size > 0) s->ReadBuffer(bmpBytes.Memory(), size);
        bmpBytes.SetPosition(0);
        TBitmap platformBitmap;
        platformBitmap.LoadFromStream(&bmpBytes);
        auto bmp = std::make_unique<TZoBitmap>();
        bmp->Assign(&platformBitmap);
        bmp->PerformTransparent(ckTransparent);
        bmp->Name = name;
        FSkinSource->Bitmaps()->Add(bmp.release());
    }
    ReadElements(FSkinSource, s, LoadSkinObjectBinary);
}

void TZoSkinFilterMaxCompression::WriteSkinSource(TStream* s) {
    WriteHeader(FSkinSource, s);
    TZoBitmapList* list = FSkinSource->Bitmaps();
    WriteCount(s, list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        TZoBitmap* bmp = list->GetBitmap(i);
        WriteString(s, bmp->Name);
        TMemoryStream bmpBytes;
        if (!bmp->Empty()) {
            // Stored with 16 bits per pixel, so finer colour differences are lost when a skin is
            // saved in this layout.
            TBitmap platformBitmap(bmp->Width(), bmp->Height(), pf16bit);
            bmp->Draw(platformBitmap.Canvas(), 0, 0, false);
            platformBitmap.SaveToStream(&bmpBytes);
        }
        // Written for an empty bitmap too, as 0, so that each record keeps the same shape.
        WriteCount(s, Integer(bmpBytes.Size()));
        bmpBytes.SaveToStream(s);
    }
    WriteElements(FSkinSource, s, SaveSkinObjectBinary);
}

// Each filter's class is a constant, and so is the default filter: nothing runs for them
// before main.
#define ZO_FILTER_INFO(Cls, Ext, Title)                                                      \
    namespace {                                                                              \
    constexpr TZoSkinFilterClassInfo Cls##Info{Ext, Title, []() -> TZoSkinFilter* { return new Cls; }}; \
    }                                                                                        \
    TZoSkinFilterClass Cls::ClassInfo() { return &Cls##Info; }
// The extension stands without its dot and links a file name to its filter in
// GetSkinFilterByFileName; it also forms the pattern in the file dialog.
ZO_FILTER_INFO(TZoSkinFilterUncompressed, "uskn", "Uncompressed Skin")
ZO_FILTER_INFO(TZoSkinFilterCompressed, "kskn", "Compressed Skin")
ZO_FILTER_INFO(TZoSkinFilterUltraCompressed, "xskn", "Ultra Compressed Skin")
ZO_FILTER_INFO(TZoSkinFilterMaxCompression, "mskn", "Maximum Compressed")

TZoSkinFilterClass DefaultFilter = &TZoSkinFilterCompressedInfo;

// A local static is created at its first use, so registering works at any time during start-up.
std::vector<TZoSkinFilterClass>& SkinFilters() {
    static std::vector<TZoSkinFilterClass> list;
    return list;
}

// Duplicates aren't checked. UnregisterSkinFilter removes one entry per call, so each registration
// needs its own removal.
void RegisterSkinFilter(TZoSkinFilterClass cls) { SkinFilters().push_back(cls); }

void UnregisterSkinFilter(TZoSkinFilterClass cls) {
    auto& list = SkinFilters();
    auto it = std::find(list.begin(), list.end(), cls);
    if (it != list.end()) list.erase(it);
}

// Compares from the last dot on, without regard to case: "Blue.KSKN" becomes ".kskn" and finds the
// compressed filter. If two filters share an extension, the one registered first wins.
TZoSkinFilterClass GetSkinFilterByFileName(const AnsiString& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == AnsiString::npos) return nullptr;
    const AnsiString ext = LowerCase(fileName.substr(dot));
    for (TZoSkinFilterClass f : SkinFilters())
        if (ext == "." + LowerCase(f->Extension)) return f;
    return nullptr;
}

// Builds pairs of title and pattern separated by bars, with a joint entry in front. Filters for
// uskn and kskn alone would begin with "All (*.uskn;*.kskn)|*.uskn;*.kskn|Uncompressed Skin
// (*.uskn)|*.uskn".
AnsiString GetDialogFilter() {
    AnsiString patterns, entries;
    for (TZoSkinFilterClass f : SkinFilters()) {
        const AnsiString pattern = AnsiString("*.") + f->Extension;
        patterns += (patterns.empty() ? "" : ";") + pattern;
        entries += (entries.empty() ? "" : "|") + AnsiString(f->FilterName) + " (" + pattern + ")|" + pattern;
    }
    return "All (" + patterns + ")|" + patterns + "|" + entries;
}

void ZoSkinSourceStartUp() {
    ZoSkinObjectsStartUp();
    // Makes a second call harmless. It also means that a filter registered before this call keeps
    // the four built-in ones out.
    if (!SkinFilters().empty()) return;
    RegisterSkinFilter(TZoSkinFilterUncompressed::ClassInfo());
    RegisterSkinFilter(TZoSkinFilterCompressed::ClassInfo());
    RegisterSkinFilter(TZoSkinFilterUltraCompressed::ClassInfo());
    RegisterSkinFilter(TZoSkinFilterMaxCompression::ClassInfo());
}

void ZoSkinSourceShutDown() {
    UnregisterSkinFilter(TZoSkinFilterMaxCompression::ClassInfo());
    UnregisterSkinFilter(TZoSkinFilterUltraCompressed::ClassInfo());
    UnregisterSkinFilter(TZoSkinFilterCompressed::ClassInfo());
    UnregisterSkinFilter(TZoSkinFilterUncompressed::ClassInfo());
}

// ---- The source -------------------------------------------------------------------------
TZoSkinSource::TZoSkinSource(TComponent* AOwner) : TComponent(AOwner) {}

TZoSkinSource::~TZoSkinSource() {
    SetDestroying();
    Clear();
}

// The elements are moved to a local list first, so a destructor that calls back into the source
// finds it empty and can't disturb the loop.
void TZoSkinSource::Clear() {
    // The counter goes up here and when Remove takes an element out, but not in Add. A changed
    // value therefore means that pointers obtained earlier may be stale.
    ++generation_;
    bitmaps_.Clear();
    std::vector<TZoSkinObject*> gone;
    gone.swap(objects_);
    for (TZoSkinObject* o : gone) delete o;
}

// Takes ownership, since Clear deletes what is listed. Null is ignored.
void TZoSkinSource::Add(TZoSkinObject* obj) {
    if (obj) objects_.push_back(obj);
}

// Takes the element off the list without deleting it, so it becomes the caller's. An element that
// isn't listed leaves the counter alone.
void TZoSkinSource::Remove(TZoSkinObject* obj) {
    auto it = std::find(objects_.begin(), objects_.end(), obj);
    if (it == objects_.end()) return;
    objects_.erase(it);
    ++generation_;
}

// Answers null while Changing is set, as the lookups by kind and name do, so callers must expect
// null even for a valid index.
TZoSkinObject* TZoSkinSource::GetObject(int index) const {
    if (Changing || index < 0 || index >= GetCount()) return nullptr;
    return objects_[std::size_t(index)];
}

// Searches the top-level elements and not their children; the first match wins.
TZoSkinObject* TZoSkinSource::GetObjectByKind(TZoKind kind) const {
    if (Changing) return nullptr;
    for (TZoSkinObject* o : objects_)
        if (o->Kind == kind) return o;
    return nullptr;
}

TZoSkinObject* TZoSkinSource::GetObjectByName(const AnsiString& name) const {
    if (Changing) return nullptr;
    for (TZoSkinObject* o : objects_)
        if (SameText(o->Name(), name)) return o;
    return nullptr;
}

// An element named "Form" takes precedence over one that merely has the kind skForm.
TZoSkinObject* TZoSkinSource::GetForm() const {
    TZoSkinObject* f = GetObjectByName("Form");
    return f ? f : GetObjectByKind(skForm);
}

// On success newBitmap belongs to the list and oldBitmap is gone. If the method returns early, the
// caller still has both.
void TZoSkinSource::ReplaceBitmap(TZoBitmap* oldBitmap, TZoBitmap* newBitmap) {
    if (!oldBitmap || !newBitmap || bitmaps_.Count() == 0 || objects_.empty()) return;
    // Links are stored by name, so the new bitmap has to take over the old name before AfterLoad
    // resolves them again.
    newBitmap->Name = oldBitmap->Name;
    if (!bitmaps_.Replace(oldBitmap, newBitmap)) return;
    for (TZoSkinObject* o : objects_) o->AfterLoad();
    // Deleted last, after the elements have resolved their links anew and no longer need it.
    delete oldBitmap;
}

// value is the total shift, but bitmaps and elements hold colours that are already shifted, so
// only the difference is applied. Going from 30 to 50 shifts by 20, and returning to 0 then shifts
// by -50.
void TZoSkinSource::SetDeltaHue(int value) {
    if (value == requestedHue_) return;
    requestedHue_ = value;
    const int step = value - appliedHue_;
    for (int i = 0; i < bitmaps_.Count(); ++i) bitmaps_.GetBitmap(i)->ChangeBitmapHue(step);
    for (TZoSkinObject* o : objects_) o->ChangeHue(step);
    appliedHue_ = value;
}

// Clears the mask on the first client element found under each top-level element. Both load
// methods run it after reading, so it overrides what the file says.
void TZoSkinSource::CheckingObject() {
    for (TZoSkinObject* o : objects_)
        if (TZoSkinObject* client = o->FindObjectByKind(skClient)) client->Masked = false;
}

// A stream has no file name to choose a filter by, so the default filter's format is required
// here.
void TZoSkinSource::LoadFromStream(TStream* s) {
    std::unique_ptr<TZoSkinFilter> f(DefaultFilter->Create());
    f->SetSkinSource(this);
    f->ReadSkin(s);
    f.reset();
    CheckingObject();
}

void TZoSkinSource::SaveToStream(TStream* s) {
    std::unique_ptr<TZoSkinFilter> f(DefaultFilter->Create());
    f->SetSkinSource(this);
    f->WriteSkin(s);
}

namespace {
// Accepts a leading slash or backslash, or a colon in second place as after a drive letter, so
// "C:skin.kskn" counts as absolute too.
bool IsAbsolute(const AnsiString& name) {
    return (!name.empty() && (name[0] == '/' || name[0] == '\\')) || (name.size() > 1 && name[1] == ':');
}
}  // namespace

// An empty name, a missing file or an unknown extension returns without an error and leaves the
// current skin in place; it is cleared only once the filter starts reading.
void TZoSkinSource::LoadFromFile(const AnsiString& fileName) {
    if (fileName.empty()) return;
    AnsiString name = fileName;
    if (!FileExists(name)) {
        if (IsAbsolute(name)) return;
        // A relative name is tried as given first, then in the program's own folder.
        name = ExtractFilePath(ParamStr(0)) + name;
        if (!FileExists(name)) return;
    }
    TZoSkinFilterClass cls = GetSkinFilterByFileName(name);
    if (!cls) return;
    std::unique_ptr<TZoSkinFilter> f(cls->Create());
    f->SetSkinSource(this);
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    f->ReadSkin(&file);
    f.reset();
    CheckingObject();
}

// An extension that no filter has registered is saved in the default filter's format.
void TZoSkinSource::SaveToFile(const AnsiString& fileName) {
    if (fileName.empty()) return;
    TZoSkinFilterClass cls = GetSkinFilterByFileName(fileName);
    std::unique_ptr<TZoSkinFilter> f((cls ? cls : DefaultFilter)->Create());
    f->SetSkinSource(this);
    // The skin is built completely in memory first, so an error while writing it leaves an
    // existing file untouched.
    TMemoryStream m;
    f->WriteSkin(&m);
    m.SaveToFile(fileName);  // replaces the file at once
}
