#pragma once
// Menu items that measure and paint themselves from a skin: a menu bar's items from the
// skin's "MenuBar" element (children "Item", "ToolbarItem" and the MDI buttons "Close",
// "Restore", "Min"), drop-down rows from "PopupMenu" ("Item", "Separator"), and the drop-down's
// frame and margins from "PopupMenu"'s "Frame". Layout, keys and the loop stay the plain
// item's; without a usable skin every operation is the plain one.
//
// The items paint on the engine's elements themselves (no copies), so a reference is good
// only for the skin it was taken from: an item bound to a skin that has since been replaced
// binds again before it measures or paints.
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoSkinObjects.h"

class TZoSkinEngine;

class TZoSkinItem : public TZoCustomItem {
public:
    explicit TZoSkinItem(TComponent* AOwner);
    ~TZoSkinItem() override;
    AnsiString ClassName() const override { return "TZoSkinItem"; }
    static TZoCustomItem* Create(TComponent* AOwner) { return new TZoSkinItem(AOwner); }

    TZoSkinEngine* SkinEngine() const { return engine_; }
    // Takes the elements of the engine's skin (none while it changes or is empty), and
    // binds every skinned child the same way.
    void SetSkinEngine(TZoSkinEngine* Value);
    // Forgets the elements (the skin is about to go), here and in the skinned children.
    void DropSkinObjects();
    bool UseSkin();
    // The elements bound now (for tests).
    TZoSkinObject* MenuBarObject() const { return menuBar_; }
    TZoSkinObject* PopupMenuObject() const { return popupMenu_; }
    TZoSkinObject* BarItemObject() const { return barItem_; }
    TZoSkinObject* PopupItemObject() const { return popupItem_; }
    TZoSkinObject* SeparatorObject() const { return separator_; }

    TZoPopupWindow* CreatePopupWindowClass(TComponent* AOwner, TZoItemView* ParentView) override;
    void CalcSize(TCanvas* Canvas, TZoItemView* View, int& Width, int& Height) override;
    void DrawItem(TCanvas* Canvas, TZoItemView* View, TRect Rect, bool Hot, bool Hovering) override;
    void DrawScrollButton(TCanvas* Canvas, TZoItemView* View, TRect Rect, TZoMenuScrollButton Button,
                          bool Pressed) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void BindElements();
    void ClearElements();
    void DrawBarItem(TCanvas* Canvas, TRect Rect, TZoState State);
    void DrawPopupItem(TCanvas* Canvas, TRect Rect, TZoState State);

    TZoSkinEngine* engine_ = nullptr;
    TZoSkinObject* menuBar_ = nullptr;
    TZoSkinObject* popupMenu_ = nullptr;
    TZoSkinObject* barItem_ = nullptr;
    TZoSkinObject* popupItem_ = nullptr;
    TZoSkinObject* separator_ = nullptr;
    unsigned generation_ = 0;  // the source's, when the elements were taken
};

// A drop-down of a skinned item; it keeps the item's engine for its lifetime.
class TZoSkinPopupWindow : public TZoPopupWindow {
public:
    TZoSkinPopupWindow(TComponent* AOwner, TZoSkinItem* Item, TZoItemView* ParentView);
    ~TZoSkinPopupWindow() override;
    AnsiString ClassName() const override { return "TZoSkinPopupWindow"; }
    TZoSkinEngine* SkinEngine() const { return engine_; }
    // TZoSkinPopupForm.
    TZoPopupFormClass GetFormClass() const override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TZoSkinEngine* engine_ = nullptr;
};

// The decorator of a skinned drop-down: its frame is "PopupMenu"'s "Frame" element, whose
// margins place the view; without "Frame" a 3-pixel margin and no frame; without a usable
// skin the plain decorator's.
class TZoSkinPopupForm : public TZoPopupForm {
public:
    explicit TZoSkinPopupForm(TZoSkinPopupWindow* AOwner) : TZoPopupForm(AOwner), window_(AOwner) {}
    AnsiString ClassName() const override { return "TZoSkinPopupForm"; }
    // The window's engine has a live source with a "PopupMenu" element.
    bool UseSkin() const;
    TRect GetClientBounds() override;
    void PaintNonClientArea(TCanvas* Canvas) override;

private:
    TZoSkinObject* FrameObject() const;
    TZoSkinPopupWindow* window_;
};

// Binds (or, with Drop, unbinds) every skinned item below Root.
void BindSkinItems(TZoCustomItem* Root, TZoSkinEngine* Engine, bool Drop = false);

// Registers TZoSkinItem for streaming; shut-down takes it back.
void ZoSkinMenusStartUp();
void ZoSkinMenusShutDown();
