#pragma once
// The option objects of forms, hints and popup menus: blending, drop shadow, edge snapping,
// dragging and show animation. Plain value holders; the owner reads them when it paints,
// moves or shows, and some tell it about changes through OnChange.
#include "platform/classes/Classes.h"

// Blending: the opacity at which a picture lies over what is behind it.
class TZoBlending : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoBlending"; }
    void Assign(TPersistent* Source) override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // Alpha 0..255; values outside are clamped.
    int Value() const { return value_; }
    void SetValue(int v);
    bool Win2KBlending() const { return win2k_; }
    void SetWin2KBlending(bool v);

    // Set by the owner; not published.
    TNotifyEvent OnChange;

protected:
    void Change();

private:
    bool enabled_ = false;
    int value_ = 150;
    bool win2k_ = false;
};

class TZoShadow : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoShadow"; }
    void Assign(TPersistent* Source) override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // At most 20 pixels; a size of 0 or less switches the shadow off (and is kept).
    int Size() const { return size_; }
    void SetSize(int v);

    TNotifyEvent OnChange;

protected:
    void Change();

private:
    bool enabled_ = false;
    int size_ = 4;
};

enum TZoGravitationKind { kgkDock, kgkSite };

class TZoGravitation : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoGravitation"; }
    void Assign(TPersistent* Source) override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    // The snap distance, 1..50 pixels.
    int Size() const { return size_; }
    void SetSize(int v);
    TZoGravitationKind Kind() const { return kind_; }
    void SetKind(TZoGravitationKind v) { kind_ = v; }

private:
    bool enabled_ = true;
    int size_ = 20;
    TZoGravitationKind kind_ = kgkDock;
};

// Border: move and size an outline, applied at release. FullDrag: the window follows.
enum TZoFormDragMode { kfdmBorder, kfdmFullDrag };

class TZoDragging : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoDragging"; }
    void Assign(TPersistent* Source) override;

    bool Sizeable = true;
    bool Moveable = true;
    TZoFormDragMode DragMode = kfdmFullDrag;
};

enum TkeEffect {
    keRandomSelect, keFade, keDiagonal, keDown, keIn, keOut, keRectIn, keRectOut, kePixel,
    kePixelLine, keDiamondIn, keDiamondOut, keSmoothDiagonal, keSmoothRectIn, keSmoothRectOut
};

enum TZoDirection { kdNone, kdNoRotate, kdRotate90, kdRotate180, kdRotate270 };

class TZoAnimation : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoAnimation"; }
    void Assign(TPersistent* Source) override;

    // Milliseconds, 50..9000.
    int Time() const { return time_; }
    void SetTime(int v);
    // Pixels per mask cell, 1..10.
    int Resolution() const { return resolution_; }
    void SetResolution(int v);
    // Tiles per side, 1..20.
    int TileCount() const { return tileCount_; }
    void SetTileCount(int v);

    bool Enabled = false;
    TkeEffect Effect = keFade;
    TZoDirection Direction = kdNone;

private:
    int time_ = 400;
    int resolution_ = 1;
    int tileCount_ = 1;
};

// Blending, shadow and animation of one form or popup menu, owned.
class TZoEffectOptions : public TPersistent {
public:
    TZoEffectOptions();
    ~TZoEffectOptions() override;
    void Assign(TPersistent* Source) override;

    TZoBlending* Blending() const { return blending_; }
    void SetBlending(TZoBlending* v);
    TZoShadow* Shadow() const { return shadow_; }
    void SetShadow(TZoShadow* v);
    TZoAnimation* Animation() const { return animation_; }
    void SetAnimation(TZoAnimation* v);

    TNotifyEvent OnChange;

protected:
    void Change();
    // Only a group of the same class is copied.
    virtual bool SameKind(TPersistent* Source) const = 0;

private:
    TZoBlending* blending_;
    TZoShadow* shadow_;
    TZoAnimation* animation_;
};

class TZoFormOptions : public TZoEffectOptions {
public:
    AnsiString ClassName() const override { return "TZoFormOptions"; }

protected:
    bool SameKind(TPersistent* Source) const override {
        return dynamic_cast<TZoFormOptions*>(Source) != nullptr;
    }
};

class TZoPopupMenuOptions : public TZoEffectOptions {
public:
    AnsiString ClassName() const override { return "TZoPopupMenuOptions"; }

protected:
    bool SameKind(TPersistent* Source) const override {
        return dynamic_cast<TZoPopupMenuOptions*>(Source) != nullptr;
    }
};
