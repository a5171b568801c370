#pragma once
// Skin elements: rectangles with a kind, an alignment in their parent, a colour, a font,
// texts and children, drawn on a canvas, hit-tested and turned into window regions; the
// registry of element classes; the two records in which elements are stored (a class name
// and the element's component stream, in text or binary form).
//
// Each class lists its published properties once, in stream order (TZoPropInfo): writing,
// reading and the text form go through that table. Children are the owned components, in
// insertion order, and travel in the binary property "Objects".
#include <memory>
#include <vector>

#include "platform/classes/Filer.h"
#include "platform/controls/Controls.h"
#include "skin/ZoBitmap.h"

enum TZoKind {
    skNone, skForm, skCaption, skTitle, skTop, skLeft, skRight, skBottom, skTopLeft, skTopRight,
    skBottomLeft, skBottomRight, skSysButton, skClient, skMenuBar, skMenuBarItem,
    skMenuBarItemText, skPopupMenu, skPopupMenuItem, skPopupMenuItemText, skItemText,
    skTranparent
};
enum TZoAlign {
    saNone, saLeft, saMostLeft, saTop, saMostTop, saRight, saMostRight, saBottom, saMostBottom,
    saClient, saTopLeft, saTopRight, saBottomLeft, saBottomRight, saCenter, saText
};
enum TZoState {
    ssNormal, ssDesign, ssMaximized, ssMinimized, ssRollup, ssHot, ssPressed, ssFocused,
    ssDisabled
};
// The platform's TAlignment has a taCenter of its own: these values are qualified.
namespace ZoSkinObjects {
enum TZoTextAlign {
    taTopLeft, taTopCenter, taTopRight, taLeft, taCenter, taRight, taBottomLeft,
    taBottomCenter, taBottomRight
};
}
using ZoSkinObjects::TZoTextAlign;
enum TZoTextEffect { teNone, teShadow };
enum TscTileStyle { tsTile, tsStretch, tsCenter };
enum TZoAction {
    sbaNone, sbaClose, sbaHelp, sbaMinimize, sbaMaximize, sbaRestore, sbaRollUp, sbaRollDown,
    sbaTray, sbaSysMenu, sbaRollPanel, sbaCustom
};
enum TZoRollKind { rkLeft, rkTop, rkRight, rkBottom };
namespace ZoSkinObjects {
enum TZoButtonState { bsNormal, bsHover, bsDown };
}

// Messages between elements and the control that shows them.
enum : UINT { WM_INVALIDATESKINOBJECT = 2121, WM_GETSKINFORM = 2122 };

class TZoSkinObject;
class TZoCustomForm;

// ---- Published properties ---------------------------------------------------------------
enum TZoPropKind { pkInteger, pkEnum, pkBoolean, pkColor, pkString, pkFont, pkLink };

struct TZoPropInfo {
    const char* Name;
    TZoPropKind Kind;
    const char* const* Names;  // pkEnum: value names by ordinal
    int NameCount;
    int (*GetOrd)(TZoSkinObject*);
    void (*SetOrd)(TZoSkinObject*, int);
    AnsiString (*GetStr)(TZoSkinObject*);
    void (*SetStr)(TZoSkinObject*, const AnsiString&);
    TPersistent* (*GetObj)(TZoSkinObject*);  // the owned TFont or TZoBitmapLink
};
using TZoPropList = std::vector<const TZoPropInfo*>;

// ---- Class registry ---------------------------------------------------------------------
struct TZoSkinObjectClassInfo {
    const char* Name;
    TZoSkinObject* (*Create)(TComponent* AOwner);
};
using TZoSkinObjectClass = const TZoSkinObjectClassInfo*;

std::vector<TZoSkinObjectClass>& RegObjects();
void RegisterSkinObject(TZoSkinObjectClass cls);
// The first registered class of exactly this name (case-sensitive), or nullptr.
TZoSkinObjectClass GetSkinObjectClass(const AnsiString& name);
// Registers the seventeen classes in their order, once; ShutDown empties the registry.
void ZoSkinObjectsStartUp();
void ZoSkinObjectsShutDown();

// A skin editor sets it; this library never does.
extern bool DesignMode;

// ---- The element ------------------------------------------------------------------------
class TZoSkinObject : public TComponent {
public:
    explicit TZoSkinObject(TComponent* AOwner);
    ~TZoSkinObject() override;
    AnsiString ClassName() const override { return "TZoSkinObject"; }
    static const TZoSkinObjectClassInfo* ClassInfo();
    virtual TZoSkinObjectClass Class() const { return ClassInfo(); }
    // Published properties in stream order, inherited ones first.
    virtual void GetPublished(TZoPropList& props) const;

    // Tree
    void Add(TZoSkinObject* child);
    void Remove(TZoSkinObject* child);
    int GetCount() const { return ComponentCount(); }
    TZoSkinObject* GetObject(int index) const;  // nullptr outside 0..count-1
    TZoSkinObject* FindObjectByName(const AnsiString& name);
    TZoSkinObject* FindObjectByKind(TZoKind kind);
    TZoSkinObject* FindObjectByPoint(const TPoint& p);

    // Geometry
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v);
    void SetTop(int v);
    void SetWidth(int v);
    void SetHeight(int v);
    TRect GetBoundsRect() const { return {FLeft, FTop, FLeft + FWidth, FTop + FHeight}; }
    void SetBoundsRect(const TRect& r);
    void Aligning();

    // Set here and in every child
    TZoBitmapList* Bitmaps() const { return FBitmaps; }
    void SetBitmaps(TZoBitmapList* list);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode mode);
    bool Active() const { return FActive; }
    void SetActive(bool v);
    TWinControl* ParentControl() const { return FParentControl; }
    void SetParentControl(TWinControl* control);
    TZoState State() const { return FState; }
    virtual void SetState(TZoState state);

    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* f) { FFont->Assign(f); }
    virtual TFont* GetFont();

    // Painting
    virtual void Draw(TCanvas* canvas);
    void DrawChild(TCanvas* canvas);
    void DrawObjectText(TCanvas* canvas);
    void Invalidate();

    // Regions: the caller deletes what it gets.
    HRGN GetRegion();
    virtual HRGN CreateRegion();

    virtual void ChangeHue(int delta);
    virtual void SetCharset(TFontCharset charset);
    virtual void AfterLoad();

    virtual void MouseHover() {}
    virtual void MouseLeave() {}
    virtual void MouseDown(TMouseButton button, int x, int y) {}
    virtual void MouseMove(TShiftState shift, int x, int y) {}
    virtual void MouseUp(TMouseButton button, int x, int y) {}
    virtual void MouseDouble(TMouseButton button, int x, int y) {}

    // The form decorator of ParentControl (WM_GETSKINFORM), or nullptr.
    TZoCustomForm* GetSkinForm() const;

    bool UseRightToLeftAlignment() const;
    bool UseRightToLeftReading() const;
    unsigned DrawTextBiDiModeFlagsReadingOnly() const;
    unsigned DrawTextBiDiModeFlags(unsigned flags) const;

    // A new element of the same class with the given owner, or nullptr for a class that is
    // not registered.
    TZoSkinObject* CreateCopy(TComponent* AOwner);
    void Assign(TPersistent* Source) override;

    // Streaming through the property table: the element's component stream.
    void WriteComponent(TWriter& w);
    void ReadComponent(TReader& r);
    // The "Objects" property: a word (count | 0x000F0000 in binary form) and the records.
    void WriteData(TStream* s);
    void ReadData(TStream* s);

    TZoAlign Align = saNone;
    TZoKind Kind = skNone;
    bool Visible = true;
    int OldWidth = 0;
    int OldHeight = 0;
    WideString Text;
    TZoTextAlign TextAlign = ZoSkinObjects::taLeft;
    int TextMarginRight = 0;
    int TextMarginLeft = 0;
    int TextMarginTop = 0;
    TZoTextEffect TextEffect = teNone;
    bool DrawIfOwner = false;
    WideString ShortCutText;
    bool Enabled = true;
    int MarginLeft = 0;
    int MarginTop = 0;
    int MarginBottom = 0;
    int MarginRight = 0;
    bool Masked = true;
    TColor Color = clWhite;

protected:
    // Swaps a field for the length of a draw (the state looks), put back however it ends.
    template <class T>
    struct TSwap {
        T& a;
        T& b;
        TSwap(T& x, T& y) : a(x), b(y) { std::swap(a, b); }
        ~TSwap() { std::swap(a, b); }
    };
    // Shifts a colour unless it is clNone.
    static void HueColor(TColor& c, int delta, bool always = false);
    // Resolves a link in Bitmaps: a resolved one replaces it and computes its flags.
    void ResolveLink(std::unique_ptr<TZoBitmapLink>& link, bool withMargins);

    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TZoBitmapList* FBitmaps = nullptr;
    bool FActive = false;
    TZoState FState = ssNormal;
    TWinControl* FParentControl = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    std::unique_ptr<TFont> FFont;
    bool FCornersPending = false;
};

// ---- Element records --------------------------------------------------------------------
// Text record: string class name, string text form. Binary: string class name, 32-bit count
// N, N bytes of component stream. A class that is not registered gives nullptr and its
// second field is skipped. Records nested deeper than kMaxSkinNesting raise EReadError, and so
// does a record longer than kMaxSkinRecord, before its bytes are read: an element holds
// properties and elements (its pictures are linked by name): the sample skin's largest is 8 KB.
inline constexpr int kMaxSkinNesting = 64;
inline constexpr Int64 kMaxSkinRecord = Int64(1) << 20;
void SaveSkinObject(TStream* s, TZoSkinObject* obj);
TZoSkinObject* LoadSkinObject(TStream* s, TComponent* AOwner);
void SaveSkinObjectBinary(TStream* s, TZoSkinObject* obj);
TZoSkinObject* LoadSkinObjectBinary(TStream* s, TComponent* AOwner);

// ---- The classes of this unit -----------------------------------------------------------
#define ZO_SKIN_CLASS(Cls)                                                        \
    AnsiString ClassName() const override { return #Cls; }                        \
    static const TZoSkinObjectClassInfo* ClassInfo();                             \
    TZoSkinObjectClass Class() const override { return ClassInfo(); }             \
    void GetPublished(TZoPropList& props) const override;                         \
    void Assign(TPersistent* Source) override

class TZoActiveObject : public TZoSkinObject {
public:
    explicit TZoActiveObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoActiveObject);
    TFont* GetFont() override;
    void Draw(TCanvas* canvas) override;
    void ChangeHue(int delta) override;
    void SetCharset(TFontCharset charset) override;
    TColor ActiveColor = 0;
    std::unique_ptr<TFont> ActiveFont;
};

class TZoBitmapObject : public TZoSkinObject {
public:
    explicit TZoBitmapObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoBitmapObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    HRGN CreateRegion() override;
    void DrawNormal(TCanvas* canvas);
    std::unique_ptr<TZoBitmapLink> Bitmap;
    TscTileStyle BorderTileStyle = tsTile;
    bool MaskedBorder = true;
    bool MaskedAngles = true;
    TscTileStyle TileStyle = tsTile;

protected:
    void DrawRect(TCanvas* canvas, const TRect& src, const TRect& dst, TscTileStyle style,
                  bool transparent);
};

class TZoActiveBitmap : public TZoBitmapObject {
public:
    explicit TZoActiveBitmap(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoActiveBitmap);
    TFont* GetFont() override;
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    void SetCharset(TFontCharset charset) override;
    std::unique_ptr<TZoBitmapLink> ActiveBitmap;
    std::unique_ptr<TFont> ActiveFont;
};

namespace zoskin {
void ApplyCaptionButtonState(TZoSkinObject* button, TZoAction action, TZoState state);
bool RunCaptionAction(TZoSkinObject* button, TZoAction action);
// Closes the button's form decorator, when there is one.
void CloseForm(TZoSkinObject* button);
}  // namespace zoskin

// A caption button on either base: hidden by the window state and the border icons, pressed
// while the left button is held over it, its action run on release over it.
template <class Base>
class TZoCaptionButton : public Base {
public:
    explicit TZoCaptionButton(TComponent* AOwner) : Base(AOwner) { this->Kind = skSysButton; }
    void SetState(TZoState state) override {
        Base::SetState(state);
        zoskin::ApplyCaptionButtonState(this, Action, state);
    }
    void MouseHover() override {
        ButtonState = ShiftState.Contains(ssLeft) ? ZoSkinObjects::bsDown : ZoSkinObjects::bsHover;
        this->Invalidate();
    }
    void MouseLeave() override {
        ButtonState = ZoSkinObjects::bsNormal;
        this->Invalidate();
    }
    void MouseDown(TMouseButton button, int, int) override {
        if (button != mbLeft) return;
        ButtonState = ZoSkinObjects::bsDown;
        this->Invalidate();
    }
    // The application would show its hint at the button here; elements carry no hint text.
    void MouseMove(TShiftState shift, int, int) override {
        if (ButtonState == ZoSkinObjects::bsDown && shift.Contains(ssLeft)) this->Invalidate();
        ShiftState = shift;
    }
    void MouseUp(TMouseButton button, int, int) override {
        const bool act = button == mbLeft && ButtonState == ZoSkinObjects::bsDown;
        ShiftState = TShiftState();
        if (!act) return;
        ButtonState = ZoSkinObjects::bsHover;
        this->Invalidate();
        DoAction();
    }
    void MouseDouble(TMouseButton button, int, int) override {
        if (button == mbLeft && Action == sbaSysMenu) zoskin::CloseForm(this);
    }
    virtual void DoAction() { zoskin::RunCaptionAction(this, Action); }

    TZoAction Action = sbaNone;
    ZoSkinObjects::TZoButtonState ButtonState = ZoSkinObjects::bsNormal;
    TShiftState ShiftState;
};

class TZoSystemButton : public TZoCaptionButton<TZoActiveBitmap> {
public:
    explicit TZoSystemButton(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoSystemButton);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    void SetChildState(TZoState state);
    std::unique_ptr<TZoBitmapLink> BitmapHot;
    std::unique_ptr<TZoBitmapLink> BitmapPressed;
};

class TZoButtonObject : public TZoBitmapObject {
public:
    explicit TZoButtonObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoButtonObject);
    void AfterLoad() override;
    void Draw(TCanvas* canvas) override;
    std::unique_ptr<TZoBitmapLink> BitmapHot, BitmapFocused, BitmapPressed, BitmapDisabled;
};

class TZoTextObject : public TZoSkinObject {
public:
    explicit TZoTextObject(TComponent* AOwner);
    ZO_SKIN_CLASS(TZoTextObject);
    TFont* GetFont() override;
    void Draw(TCanvas* canvas) override;
    void ChangeHue(int delta) override;
    void SetCharset(TFontCharset charset) override;
    std::unique_ptr<TFont> FontHot, FontFocused, FontPressed, FontDisabled;

private:
    std::unique_ptr<TFont>* StateFont();
};

// ---- Helpers shared with ZoSkinObjects2 -------------------------------------------------
namespace zoskin {
// Caption-button rules: visibility by window state and border icons, the action on the
// form decorator, the mouse's state machine.
void DrawSysMenuIcon(TZoSkinObject* button, TCanvas* canvas);
std::unique_ptr<TZoBitmapLink> NewLink();
std::unique_ptr<TFont> NewFont();
void AssignLink(std::unique_ptr<TZoBitmapLink>& dst, const std::unique_ptr<TZoBitmapLink>& src);
bool LinkAssigned(const std::unique_ptr<TZoBitmapLink>& l);
// One piece of a bitmap to the canvas by tile style.
void DrawPiece(TCanvas* canvas, TZoBitmap* image, const TRect& src, const TRect& dst,
               TscTileStyle style, bool transparent);
// The element drawn into a key-coloured bitmap at (0, 0), made a region at its place.
HRGN ShapedRegion(TZoSkinObject* obj);
void DrawNinePieces(TZoSkinObject* o, TCanvas* canvas, TZoBitmapLink* link, TscTileStyle tile,
                    TscTileStyle border, bool centreMask, bool borderMask, bool angleMask);
std::unique_ptr<TZoBitmapLink>* StateLink(TZoState s, std::unique_ptr<TZoBitmapLink>& focused,
                                          std::unique_ptr<TZoBitmapLink>& hot,
                                          std::unique_ptr<TZoBitmapLink>& disabled,
                                          std::unique_ptr<TZoBitmapLink>& pressed);

}  // namespace zoskin

// Property-table entries (used by both units' tables).
#define ZO_P_ORD(Cls, Prop, KindV, NamesV, CountV)                                             \
    TZoPropInfo{#Prop, KindV, NamesV, CountV,                                                  \
                [](TZoSkinObject* o) { return int(static_cast<Cls*>(o)->Prop); },              \
                [](TZoSkinObject* o, int v) {                                                  \
                    static_cast<Cls*>(o)->Prop = static_cast<decltype(Cls::Prop)>(v);          \
                },                                                                             \
                nullptr, nullptr, nullptr}
#define ZO_P_INT(Cls, Prop) ZO_P_ORD(Cls, Prop, pkInteger, nullptr, 0)
#define ZO_P_BOOL(Cls, Prop) ZO_P_ORD(Cls, Prop, pkBoolean, nullptr, 0)
#define ZO_P_COLOR(Cls, Prop) ZO_P_ORD(Cls, Prop, pkColor, nullptr, 0)
#define ZO_P_ENUM(Cls, Prop, Names) ZO_P_ORD(Cls, Prop, pkEnum, Names, int(std::size(Names)))
#define ZO_P_STR(Cls, Prop)                                                                    \
    TZoPropInfo{#Prop, pkString, nullptr, 0, nullptr, nullptr,                                 \
                [](TZoSkinObject* o) { return AnsiString(static_cast<Cls*>(o)->Prop); },       \
                [](TZoSkinObject* o, const AnsiString& v) { static_cast<Cls*>(o)->Prop = v; }, \
                nullptr}
#define ZO_P_OBJ(Cls, Prop, KindV)                                                             \
    TZoPropInfo{#Prop, KindV, nullptr, 0, nullptr, nullptr, nullptr, nullptr,                  \
                [](TZoSkinObject* o) -> TPersistent* { return static_cast<Cls*>(o)->Prop.get(); }}
#define ZO_P_FONT(Cls, Prop) ZO_P_OBJ(Cls, Prop, pkFont)
#define ZO_P_LINK(Cls, Prop) ZO_P_OBJ(Cls, Prop, pkLink)

// A class's registry entry and its own published properties after its base's.
#define ZO_CLASS_INFO(Cls)                                                                     \
    const TZoSkinObjectClassInfo* Cls::ClassInfo() {                                           \
        static const TZoSkinObjectClassInfo info{                                              \
            #Cls, [](TComponent* o) -> TZoSkinObject* { return new Cls(o); }};                \
        return &info;                                                                          \
    }
#define ZO_PUBLISHED(Cls, Base, ...)                                                           \
    void Cls::GetPublished(TZoPropList& props) const {                                         \
        Base::GetPublished(props);                                                             \
        static const std::vector<TZoPropInfo> own = {__VA_ARGS__};                             \
        for (const TZoPropInfo& p : own) props.push_back(&p);                                  \
    }

extern const char* const kTileStyleNames[3];
extern const char* const kActionNames[12];
