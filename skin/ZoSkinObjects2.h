/*
 * Declares skin elements that mostly differ in how they pick a look for their state. The bitmap
 * elements keep the normal look in one slot, and their Draw overrides swap a state's link into it
 * before calling the parent's Draw, so the painting itself exists once. Links are created in the
 * constructors, resolved in AfterLoad and only then ready for drawing. The colour elements do the
 * same with a colour and a font. A caption button reaches a roll panel by name, through the root
 * of the element tree.
 */
#pragma once
// The element classes of the second unit: whole-bitmap and box elements, form frames,
// caption buttons that can roll a panel, colour buttons, link placeholders and roll panels.
#include "skin/ZoSkinObjects.h"

class TZoLinkSkinObject : public TZoSkinObject {
public:
    explicit TZoLinkSkinObject(TComponent* AOwner) : TZoSkinObject(AOwner) {}
    ZO_SKIN_CLASS(TZoLinkSkinObject);
    void Draw(TCanvas* canvas) override;
    // Hovering leaves the state and the look of this element alone.
    void MouseHover() override {}
    void MouseLeave() override {}
    AnsiString LinkControl;
};

class TZoBitmapSkinObject : public TZoSkinObject {
public:
    explicit TZoBitmapSkinObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoBitmapSkinObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    HRGN CreateRegion() override;
    void MouseHover() override {}
    void MouseLeave() override {}
    // Draw overrides in subclasses put another link here for a moment, so during a draw this need
    // not be the normal look.
    std::unique_ptr<TZoBitmapLink> Bitmap;
    TscTileStyle TileStyle = tsTile;
};

class TZoFormBitmapSkinObject : public TZoBitmapSkinObject {
public:
    explicit TZoFormBitmapSkinObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoFormBitmapSkinObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    std::unique_ptr<TZoBitmapLink> InactiveBitmap;
};

// Built on the bitmap element through the caption button template, so it inherits the whole-bitmap
// drawing along with the button's behaviour.
class TZoSysButtonSkinObject : public TZoCaptionButton<TZoBitmapSkinObject> {
public:
    explicit TZoSysButtonSkinObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoSysButtonSkinObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    // sbaRollPanel rolls the roll panel named RollPanel under the root element.
    void DoAction() override;
    std::unique_ptr<TZoBitmapLink> BitmapHover;
    std::unique_ptr<TZoBitmapLink> BitmapDown;
    // Looked up on each click instead of being held as a pointer, so no reference to a deleted
    // panel can remain.
    AnsiString RollPanel;
};

class TZoActiveSkinObject : public TZoSkinObject {
public:
    explicit TZoActiveSkinObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoActiveSkinObject);
    void Draw(TCanvas* canvas) override;
    void ChangeHue(int delta) override;
    void MouseHover() override;
    void MouseLeave() override;
    TColor ActiveColor = 0;
    std::unique_ptr<TFont> ActiveFont;
};

// Each of the four states has a colour and a font that are applied together; the normal pair is
// the inherited one.
class TZoColorButtonObject : public TZoSkinObject {
public:
    explicit TZoColorButtonObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoColorButtonObject);
    void Draw(TCanvas* canvas) override;
    void MouseHover() override {}
    void MouseLeave() override {}
    TColor HotColor = 0;
    std::unique_ptr<TFont> HotFont;
    TColor PressedColor = 0;
    std::unique_ptr<TFont> PressedFont;
    TColor FocusedColor = 0;
    std::unique_ptr<TFont> FocusedFont;
    TColor DisabledColor = 0;
    std::unique_ptr<TFont> DisabledFont;
};

class TZoBitmapBoxObject : public TZoBitmapSkinObject {
public:
    explicit TZoBitmapBoxObject(TComponent* AOwner) : TZoBitmapSkinObject(AOwner) {}
    ZO_SKIN_CLASS(TZoBitmapBoxObject);
    void Draw(TCanvas* canvas) override;
    void MouseHover() override {}
    void MouseLeave() override {}
    // Has no effect while all four margins are zero.
    TscTileStyle BorderTileStyle = tsTile;
};

class TZoActiveBitmapBoxObject : public TZoBitmapBoxObject {
public:
    explicit TZoActiveBitmapBoxObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoActiveBitmapBoxObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    std::unique_ptr<TZoBitmapLink> FocusedBitmap;
};

class TZoButtonBitmapBoxObject : public TZoBitmapBoxObject {
public:
    explicit TZoButtonBitmapBoxObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoButtonBitmapBoxObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    std::unique_ptr<TZoBitmapLink> HotBitmap, FocusedBitmap, PressedBitmap, DisabledBitmap;
};

class TZoRollPanelObject : public TZoSkinObject {
public:
    explicit TZoRollPanelObject(TComponent* AOwner) : TZoSkinObject(AOwner) {}
    ZO_SKIN_CLASS(TZoRollPanelObject);
    // Rolls the panel to RollValue along its kind's extent, or back to the kept extent.
    void Roll();
    void OwnerUpdate();
    TZoRollKind RollKind = rkLeft;
    // A width for the left and right kinds, a height for the top and bottom ones.
    int RollValue = 0;

private:
    // The extent to return to, written only by a roll that starts from a size other than
    // RollValue.
    int saved_ = 0;
};
