#pragma once
// The skinned push button: a push button that takes its face and caption font from the
// element "Button" (or SkinObject) of a skin engine's skin. It keeps its own copy of the
// element, drops it before a skin change and takes a new one after. Without an engine, or
// while the engine holds no usable skin, it paints as the plain push button.
#include <memory>

#include "skin/ZoButtons.h"

// The skin units stay out of this header: the forms that place the button also use the
// grid, whose names would meet the skin's.
class TZoSkinEngine;
class TZoSkinObject;

class TZoSkinButton : public TZoCustomButton {
public:
    explicit TZoSkinButton(TComponent* AOwner);
    ~TZoSkinButton() override;
    AnsiString ClassName() const override { return "TZoSkinButton"; }

    TZoSkinEngine* SkinEngine() const { return engine_; }
    // Takes the element copy from the engine's skin now (or drops it).
    void SetSkinEngine(TZoSkinEngine* engine);
    // Takes effect at the next SetSkinEngine.
    const AnsiString& SkinObject() const { return skinObject_; }
    void SetSkinObject(const AnsiString& s) { skinObject_ = s; }
    bool ShowGlyph() const { return showGlyph_; }
    void SetShowGlyph(bool v) { showGlyph_ = v; }
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v) { showCaption_ = v; }
    AnsiString Version() const { return "3.3.0"; }
    void SetVersion(const AnsiString&) {}

    bool UseSkin() const;
    // The state the skin elements draw (a TZoState): disabled, pressed, hot, focused, else
    // normal.
    int SkinState() const;
    TZoSkinObject* ElementCopy() const { return copy_.get(); }
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintFace() override;
    void PaintGlyph() override;
    void PaintText() override;

private:
    TZoSkinEngine* engine_ = nullptr;
    AnsiString skinObject_ = "Button";
    std::unique_ptr<TZoSkinObject> copy_;
    bool showGlyph_ = true;
    bool showCaption_ = true;
};
