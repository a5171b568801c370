#pragma once
// The skinned controls. Without a skin engine assigned, a skinned button paints itself as a
// plain push button with its caption.
#include <memory>

#include "platform/controls/Controls.h"

enum TZoPerformance { kspNoBuffer, kspDoubleBuffer };
enum TZoButtonState { kbsNormal, kbsHot, kbsPressed, kbsFocused, kbsDisabled };

class TZoSkinButton : public TCustomControl {
public:
    explicit TZoSkinButton(TComponent* AOwner);
    ~TZoSkinButton() override;
    AnsiString ClassName() const override { return "TZoSkinButton"; }

    // The caption is wide text; Text() holds the same in CP949.
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& s);

    TZoPerformance Performance() const { return performance_; }
    void SetPerformance(TZoPerformance p) { performance_ = p; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool BlackAndWhiteGlyph() const { return blackAndWhiteGlyph_; }
    void SetBlackAndWhiteGlyph(bool v);
    // The state as stored (kbsNormal on the forms); DrawState() is what is painted now.
    TZoButtonState State() const { return state_; }
    void SetState(TZoButtonState s);
    TZoButtonState DrawState() const;
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool v);
    bool ShowGlyph() const { return showGlyph_; }
    void SetShowGlyph(bool v);
    // The element of a skin this button would take its look from.
    const AnsiString& SkinObject() const { return skinObject_; }
    void SetSkinObject(const AnsiString& s) { skinObject_ = s; }
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* b);

protected:
    // Space and Enter click a focused button, as a push button does.
    bool WantsKey(Word Key, TShiftState Shift) const override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void Dispatch(TMessage& Message) override;

private:
    WideString caption_;
    TZoPerformance performance_ = kspDoubleBuffer;
    bool transparent_ = false;
    bool blackAndWhiteGlyph_ = false;
    TZoButtonState state_ = kbsNormal;
    bool wordWrap_ = false;
    bool showCaption_ = true;
    bool showGlyph_ = true;
    AnsiString skinObject_ = "Button";
    std::unique_ptr<TBitmap> glyph_;
    bool mouseIn_ = false;
    bool mouseDown_ = false;
    bool keyDown_ = false;
};
