#pragma once
// The skin engine: the component skinned controls point to. It owns one skin source, loads
// it from a file, from an embedded skin of a skin list or from its stored property, shifts
// its hue, and tells every control of every form before (WM_BEFORECHANGE: drop your element
// copies) and after (WM_SKINCHANGE: take new ones) the skin changes; WParam and LParam are
// the engine. A failed load leaves an empty source, Changing cleared and WM_SKINCHANGE sent,
// then passes the exception on.
#include "skin/ZoSkinSource.h"

enum : UINT { WM_SKINCHANGE = 1702, WM_BEFORECHANGE = 1703 };

class TZoSkinList;

// The library's version text, shown by the components' Version property; setting it changes
// nothing.
using TZoSkinVersion = AnsiString;

class TZoSkinEngine : public TComponent {
public:
    explicit TZoSkinEngine(TComponent* AOwner);
    ~TZoSkinEngine() override;
    AnsiString ClassName() const override { return "TZoSkinEngine"; }

    TZoSkinSource* Source() const { return source_; }
    const AnsiString& SkinFile() const { return skinFile_; }
    void SetSkinFile(const AnsiString& name);
    int SkinIndex() const { return skinIndex_; }
    void SetSkinIndex(int value);
    int DeltaHue() const { return deltaHue_; }
    void SetDeltaHue(int value);
    TZoSkinList* SkinList() const { return skinList_; }
    void SetSkinList(TZoSkinList* list);
    void SetCharSet(TFontCharset charset);
    bool SkinStoreCompression() const { return storeCompression_; }
    void SetSkinStoreCompression(bool v) { storeCompression_ = v; }
    TZoSkinVersion GetVersion() const { return "3.3.0"; }
    void SetVersion(const TZoSkinVersion&) {}
    // The published SkinStore: the stored skin's name while designing; "(none)" at run time.
    // Read only: what is set is ignored.
    AnsiString GetSkinStore() const;
    void SetSkinStore(const AnsiString&) {}
    AnsiString SkinStore() const { return GetSkinStore(); }
    // The skin is the engine's own (stored with the form), not a list item.
    bool IsSkinLoaded() const { return skinIndex_ == -1; }

    TNotifyEvent OnAfterChange;
    TNotifyEvent OnBeforeChange;
    void SetOnBeforeChange(TNotifyEvent e) { OnBeforeChange = std::move(e); }
    void SetOnAfterChange(TNotifyEvent e) { OnAfterChange = std::move(e); }

    // The message with WParam = LParam = the engine to the control and everything inside it,
    // parent before children.
    void PerformAll(TControl* control, UINT msg);
    void BeforeUpdate();
    void Update();
    // Every skinned form on a visible form of the screen repaints its frame and controls.
    void RepaintForms();

    // The form property "SkinStream": a flag byte (2 with a skin, else 0), then the skin in
    // the "kskn" layout to the end of the data. Written only while IsSkinLoaded.
    void WriteSkinStream(TStream* s);
    void ReadSkinStream(TStream* s);

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool Designing() const { return ComponentState() & csDesigning; }
    // Runs a reload between the two broadcasts; a failure empties the source and still
    // announces the change before it passes on.
    template <class Load>
    void Reload(bool announceBefore, Load load);

    TZoSkinSource* source_;
    AnsiString skinFile_;
    int deltaHue_ = 0;
    bool storeCompression_ = false;
    bool busy_ = false;
    TZoSkinList* skinList_ = nullptr;
    int skinIndex_ = -1;
};

class TZoSkinStream : public TCollectionItem {
public:
    explicit TZoSkinStream(TCollection* Collection);
    ~TZoSkinStream() override;
    AnsiString ClassName() const override { return "TZoSkinStream"; }
    TZoSkinSource* Source() const { return source_.get(); }
    AnsiString DisplayName() const override;
    // The published SkinStore: as the engine's, "(empty)" for none.
    AnsiString GetSkinStore() const;
    void SetSkinStore(const AnsiString&) {}
    AnsiString SkinStore() const { return GetSkinStore(); }
    int Tag = 0;
    // As the engine's, with the flag byte 1; any non-zero flag reads a skin.
    void WriteSkinStream(TStream* s);
    void ReadSkinStream(TStream* s);

private:
    std::unique_ptr<TZoSkinSource> source_;
};

class TZoSkinCollection : public TCollection {
public:
    explicit TZoSkinCollection(TZoSkinList* owner);
    AnsiString ClassName() const override { return "TZoSkinCollection"; }
    TZoSkinStream* Add() { return static_cast<TZoSkinStream*>(TCollection::Add()); }
    TZoSkinStream* Items(int i) const { return static_cast<TZoSkinStream*>(TCollection::Items(i)); }
    TZoSkinList* List() const { return owner_; }

protected:
    TPersistent* GetOwner() override;

private:
    TZoSkinList* owner_;
};

class TZoSkinList : public TComponent {
public:
    explicit TZoSkinList(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoSkinList"; }
    TZoSkinCollection* Skins() const { return skins_.get(); }
    TZoSkinVersion GetVersion() const { return "3.3.0"; }
    void SetVersion(const TZoSkinVersion&) {}

private:
    std::unique_ptr<TZoSkinCollection> skins_;
};
