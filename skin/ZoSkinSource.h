#pragma once
// One skin in memory: five descriptive strings, the named bitmaps and the top-level elements,
// read and written by skin filters chosen by file extension:
//   "uskn" the plain body; "kskn" "ZOLZ" + zlib level 1 of it (also the form of streams);
//   "xskn" "ZOLZ" + zlib level 9 of it; "mskn" "ZOLZ" + zlib level 9 of the compact body
//   (bitmaps as 16-bit BMPs with a dark-magenta key, elements as binary records).
// Plain body: five strings, bitmap count and records, element count and text records.
// A compressed body is inflated into memory as far as it is read, never beyond kMaxSkinBody.
#include <vector>

#include "skin/ZoSkinObjects.h"

inline constexpr Int64 kMaxSkinBody = Int64(256) << 20;

class TZoSkinSource;

class TZoSkinFilter : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoSkinFilter"; }
    void SetSkinSource(TZoSkinSource* s) { FSkinSource = s; }
    virtual void ReadSkinSource(TStream* s);   // the plain body
    virtual void WriteSkinSource(TStream* s);
    virtual void ReadSkin(TStream* s) {}
    virtual void WriteSkin(TStream* s) {}

protected:
    TZoSkinSource* FSkinSource = nullptr;
};

struct TZoSkinFilterClassInfo {
    const char* Extension;
    const char* FilterName;
    TZoSkinFilter* (*Create)();
};
using TZoSkinFilterClass = const TZoSkinFilterClassInfo*;

class TZoSkinFilterUncompressed : public TZoSkinFilter {
public:
    static TZoSkinFilterClass ClassInfo();
    void ReadSkin(TStream* s) override { ReadSkinSource(s); }
    void WriteSkin(TStream* s) override { WriteSkinSource(s); }
};

class TZoSkinFilterCompressed : public TZoSkinFilter {
public:
    static TZoSkinFilterClass ClassInfo();
    void ReadSkin(TStream* s) override;
    void WriteSkin(TStream* s) override;
    Int64 MaxBody = kMaxSkinBody;  // a larger body raises EDecompressionError

protected:
    virtual int Level() const;  // a TCompressionLevel
};

class TZoSkinFilterUltraCompressed : public TZoSkinFilterCompressed {
public:
    static TZoSkinFilterClass ClassInfo();

protected:
    int Level() const override;
};

class TZoSkinFilterMaxCompression : public TZoSkinFilterUltraCompressed {
public:
    static TZoSkinFilterClass ClassInfo();
    void ReadSkinSource(TStream* s) override;  // the compact body
    void WriteSkinSource(TStream* s) override;
};

std::vector<TZoSkinFilterClass>& SkinFilters();
void RegisterSkinFilter(TZoSkinFilterClass cls);
void UnregisterSkinFilter(TZoSkinFilterClass cls);
// By the extension of the name (case-insensitive); nullptr for none.
TZoSkinFilterClass GetSkinFilterByFileName(const AnsiString& fileName);
AnsiString GetDialogFilter();
extern TZoSkinFilterClass DefaultFilter;
// The four filters registered in their order (and the element classes); shut-down removes them.
void ZoSkinSourceStartUp();
void ZoSkinSourceShutDown();

class TZoSkinSource : public TComponent {
public:
    explicit TZoSkinSource(TComponent* AOwner);
    ~TZoSkinSource() override;
    AnsiString ClassName() const override { return "TZoSkinSource"; }

    AnsiString SkinName = "SkinEngine Skin";
    AnsiString AuthorURL = "http://skins.zo.invalid/";
    AnsiString SkinVersion = "3.3.0";
    AnsiString Author = "Zo Components";
    AnsiString AuthorEMail = "skins@zo.invalid";
    // Set by the engine while it replaces the skin: GetObject and the searches answer none.
    bool Changing = false;

    void Clear();
    void Add(TZoSkinObject* obj);
    void Remove(TZoSkinObject* obj);
    int GetCount() const { return int(objects_.size()); }
    // Whether skinned controls may take elements now: not being replaced, not empty.
    bool Usable() const { return !Changing && GetCount() > 0; }
    TZoSkinObject* GetObject(int index) const;
    TZoSkinObject* GetObjectByKind(TZoKind kind) const;
    TZoSkinObject* GetObjectByName(const AnsiString& name) const;
    TZoSkinObject* GetForm() const;
    TZoBitmapList* Bitmaps() { return &bitmaps_; }
    // Counts the times elements were let go (Clear, Remove): a reference taken into the
    // source is good only while the count it was taken at still holds.
    unsigned Generation() const { return generation_; }
    // The elements whatever Changing says: what the writers save.
    const std::vector<TZoSkinObject*>& Objects() const { return objects_; }
    void ReplaceBitmap(TZoBitmap* oldBitmap, TZoBitmap* newBitmap);
    // Shifts by the difference to the hue the skin carries now.
    void SetDeltaHue(int value);
    int DeltaHue() const { return requestedHue_; }
    void CheckingObject();
    // Reading starts from a cleared source with no hue applied.
    void ResetHue() { requestedHue_ = appliedHue_ = 0; }

    void LoadFromStream(TStream* s);  // the "kskn" layout
    void SaveToStream(TStream* s);
    // Nothing for an empty name, a missing file or an unknown extension. A relative name
    // that is not found is looked for beside the program.
    void LoadFromFile(const AnsiString& fileName);
    // The layout of the extension ("kskn" for others); the file is replaced at once.
    void SaveToFile(const AnsiString& fileName);

private:
    std::vector<TZoSkinObject*> objects_;
    TZoBitmapList bitmaps_;
    int requestedHue_ = 0;
    int appliedHue_ = 0;
    unsigned generation_ = 0;
};
