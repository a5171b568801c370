// The second unit's element classes and their registration.
#include "skin/ZoSkinObjects2.h"

#include "platform/controls/Forms.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

using namespace zoskin;

namespace {
// RollKind is published with this table, and Roll accepts just the range from rkLeft to rkBottom,
// so a new kind needs a name here as well as a case there.
const char* const kRollKindNames[] = {"rkLeft", "rkTop", "rkRight", "rkBottom"};

// Takes the font colour through KColor with alpha 255, shifts the hue there and converts back.
// Nothing but the colour of the font is changed.
void HueFont(TFont* f, int delta) { f->SetColor(KColorToColor(ChangeHue(KColor(f->Color(), 255), delta))); }

// The whole bitmap over the bounds by tile style, then the text.
void DrawWhole(TZoBitmapSkinObject* o, TCanvas* canvas) {
    // An element without a bitmap, or with an empty size, shows nothing at all: its text is left
    // out too.
    if (!LinkAssigned(o->Bitmap) || o->Width() <= 0 || o->Height() <= 0) return;
    // The piece comes from the Bitmap slot and from nowhere else. That is what lets subclasses
    // show another look by swapping a different link into the slot before they call down to this
    // drawing.
    DrawPiece(canvas, o->Bitmap->Image, o->Bitmap->Rect, o->GetBoundsRect(), o->TileStyle,
              o->Bitmap->Masked);
    // Text goes last so that the bitmap does not cover it.
    o->DrawObjectText(canvas);
}
}  // namespace

// Hands the class info of this unit's elements to RegisterSkinObject one by one. A new element
// class needs its entry in this list besides its ZO_CLASS_INFO line.
void RegisterSkinObjects2() {
    for (TZoSkinObjectClass c :
         {TZoLinkSkinObject::ClassInfo(), TZoBitmapSkinObject::ClassInfo(),
          TZoFormBitmapSkinObject::ClassInfo(), TZoSysButtonSkinObject::ClassInfo(),
          TZoActiveSkinObject::ClassInfo(), TZoColorButtonObject::ClassInfo(),
          TZoBitmapBoxObject::ClassInfo(), TZoActiveBitmapBoxObject::ClassInfo(),
          TZoButtonBitmapBoxObject::ClassInfo(), TZoRollPanelObject::ClassInfo()})
        RegisterSkinObject(c);
}

// ---- TZoLinkSkinObject ------------------------------------------------------------------
ZO_CLASS_INFO(TZoLinkSkinObject)
ZO_PUBLISHED(TZoLinkSkinObject, TZoSkinObject, ZO_P_STR(TZoLinkSkinObject, LinkControl))

void TZoLinkSkinObject::Draw(TCanvas* canvas) {
    // A placeholder for a control of the form: seen only in a skin editor.
    if (FState != ssDesign || FWidth <= 0 || FHeight <= 0) return;
    const TRect b = GetBoundsRect();
    // Painted from back to front: the white fill would wipe out the frame and the caption if it
    // came later.
    FillRect(canvas, b, clWhite);
    DrawRect(canvas, b, clBlack);
    canvas->Font()->SetName("Arial");
    canvas->Font()->SetStyle(fsItalic);
    canvas->Font()->SetColor(clBlack);
    TRect r = b;
    // LinkControl holds bytes of code page 949, so they are widened before they reach the text
    // call.
    DrawText(canvas, cp949::ToWide(LinkControl), r, 0x25);
}

// The Assign methods here share one pattern: the parent copies its part first, then the cast
// decides whether this class's own fields can be taken. With a source of another class the cast
// gives null and LinkControl keeps its value.
void TZoLinkSkinObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoLinkSkinObject*>(Source)) LinkControl = s->LinkControl;
}

// ---- TZoBitmapSkinObject ----------------------------------------------------------------
ZO_CLASS_INFO(TZoBitmapSkinObject)
ZO_PUBLISHED(TZoBitmapSkinObject, TZoSkinObject, ZO_P_LINK(TZoBitmapSkinObject, Bitmap),
             ZO_P_ENUM(TZoBitmapSkinObject, TileStyle, kTileStyleNames))

TZoBitmapSkinObject::TZoBitmapSkinObject(TComponent* AOwner) : TZoSkinObject(AOwner), Bitmap(NewLink()) {}

// Overrides call their parent before they resolve their own links, so Bitmap has been through
// ResolveLink by the time a subclass gets to its extra looks.
void TZoBitmapSkinObject::AfterLoad() {
    TZoSkinObject::AfterLoad();
    ResolveLink(Bitmap, false);
}

void TZoBitmapSkinObject::Draw(TCanvas* canvas) { DrawWhole(this, canvas); }

HRGN TZoBitmapSkinObject::CreateRegion() {
    // Null stands for no region, for the same conditions under which Draw paints nothing.
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return nullptr;
    // Elements of a kind other than skClient get their outline from ShapedRegion; a client element
    // keeps the base class's region.
    if (Kind != skClient) return ShapedRegion(this);
    return TZoSkinObject::CreateRegion();
}

void TZoBitmapSkinObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoBitmapSkinObject*>(Source)) {
        // A unique_ptr cannot be copied, so the link goes through AssignLink while the tile style
        // is a plain value copy.
        AssignLink(Bitmap, s->Bitmap);
        TileStyle = s->TileStyle;
    }
}

// ---- TZoFormBitmapSkinObject ------------------------------------------------------------
ZO_CLASS_INFO(TZoFormBitmapSkinObject)
ZO_PUBLISHED(TZoFormBitmapSkinObject, TZoBitmapSkinObject,
             ZO_P_LINK(TZoFormBitmapSkinObject, InactiveBitmap))

TZoFormBitmapSkinObject::TZoFormBitmapSkinObject(TComponent* AOwner)
    : TZoBitmapSkinObject(AOwner), InactiveBitmap(NewLink()) {}

void TZoFormBitmapSkinObject::AfterLoad() {
    TZoBitmapSkinObject::AfterLoad();
    ResolveLink(InactiveBitmap, false);
}

void TZoFormBitmapSkinObject::Draw(TCanvas* canvas) {
    // An inactive form without an assigned InactiveBitmap falls through to the ordinary Bitmap, so
    // a skin may leave the second look out.
    if (!FActive && LinkAssigned(InactiveBitmap)) {
        // The inherited Draw knows only the Bitmap slot, so the inactive link sits there for the
        // length of that call. The swap object has to outlive the call, which is why both share
        // this block.
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, InactiveBitmap);
        TZoBitmapSkinObject::Draw(canvas);
    } else {
        TZoBitmapSkinObject::Draw(canvas);
    }
}

void TZoFormBitmapSkinObject::Assign(TPersistent* Source) {
    TZoBitmapSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoFormBitmapSkinObject*>(Source)) AssignLink(InactiveBitmap, s->InactiveBitmap);
}

// ---- TZoSysButtonSkinObject -------------------------------------------------------------
ZO_CLASS_INFO(TZoSysButtonSkinObject)
ZO_PUBLISHED(TZoSysButtonSkinObject, TZoBitmapSkinObject,
             ZO_P_ENUM(TZoSysButtonSkinObject, Action, kActionNames),
             ZO_P_LINK(TZoSysButtonSkinObject, BitmapHover),
             ZO_P_LINK(TZoSysButtonSkinObject, BitmapDown),
             ZO_P_STR(TZoSysButtonSkinObject, RollPanel))

TZoSysButtonSkinObject::TZoSysButtonSkinObject(TComponent* AOwner)
    : TZoCaptionButton(AOwner), BitmapHover(NewLink()), BitmapDown(NewLink()) {}

void TZoSysButtonSkinObject::AfterLoad() {
    TZoBitmapSkinObject::AfterLoad();
    ResolveLink(BitmapHover, false);
    ResolveLink(BitmapDown, false);
}

void TZoSysButtonSkinObject::Draw(TCanvas* canvas) {
    // The system menu button paints an icon in place of its bitmaps, so it needs a size but no
    // assigned link.
    if (Action == sbaSysMenu) {
        if (FWidth > 0 && FHeight > 0) DrawSysMenuIcon(this, canvas);
        return;
    }
    // Points at the owning slot, not at the link itself, because the swap below has to exchange
    // the two unique_ptrs. A state other than hover or down leaves it null.
    std::unique_ptr<TZoBitmapLink>* look = ButtonState == ZoSkinObjects::bsHover ? &BitmapHover
                                           : ButtonState == ZoSkinObjects::bsDown ? &BitmapDown
                                                                                  : nullptr;
    // With bsHover and an assigned BitmapHover the hover look is drawn; with bsHover and no such
    // link the button keeps its normal Bitmap.
    if (look && LinkAssigned(*look)) {
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, *look);
        TZoBitmapSkinObject::Draw(canvas);
    } else {
        TZoBitmapSkinObject::Draw(canvas);
    }
}

// Handles rolling a panel itself and passes the other actions to the caption button base.
void TZoSysButtonSkinObject::DoAction() {
    if (Action != sbaRollPanel) return TZoCaptionButton::DoAction();
    // Climbs from this element to the outermost owner, so a button nested deep in one branch can
    // reach a panel in another. An element without an owner is its own root.
    TComponent* root = this;
    while (root->Owner()) root = root->Owner();
    // The search needs a skin element at the top; with another kind of component there, the click
    // has no effect.
    auto* top = dynamic_cast<TZoSkinObject*>(root);
    if (!top) return;
    // A name that finds nothing, or finds an element that is not a roll panel, gives null from the
    // cast and is ignored.
    if (auto* panel = dynamic_cast<TZoRollPanelObject*>(top->FindObjectByName(RollPanel))) panel->Roll();
}

void TZoSysButtonSkinObject::Assign(TPersistent* Source) {
    TZoBitmapSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoSysButtonSkinObject*>(Source)) {
        Action = s->Action;
        AssignLink(BitmapHover, s->BitmapHover);
        AssignLink(BitmapDown, s->BitmapDown);
        // Only the name is copied, so the copy looks for its panel under its own root when it is
        // clicked.
        RollPanel = s->RollPanel;
    }
}

// ---- TZoActiveSkinObject ----------------------------------------------------------------
ZO_CLASS_INFO(TZoActiveSkinObject)
ZO_PUBLISHED(TZoActiveSkinObject, TZoSkinObject, ZO_P_COLOR(TZoActiveSkinObject, ActiveColor),
             ZO_P_FONT(TZoActiveSkinObject, ActiveFont))

TZoActiveSkinObject::TZoActiveSkinObject(TComponent* AOwner) : TZoSkinObject(AOwner), ActiveFont(NewFont()) {}

void TZoActiveSkinObject::Draw(TCanvas* canvas) {
    // Focus and hover share one look; the remaining states use the ordinary colour and font.
    if (FState == ssFocused || FState == ssHot) {
        TSwap<TColor> colour(Color, ActiveColor);
        // Exchanges the two font pointers without copying their contents. While the inherited Draw
        // runs, FFont is therefore a different TFont object, so a pointer to it should not be kept
        // across this call.
        TSwap<std::unique_ptr<TFont>> font(FFont, ActiveFont);
        TZoSkinObject::Draw(canvas);
    } else {
        TZoSkinObject::Draw(canvas);
    }
}

// The active colour and font shift by the same delta as the inherited ones, which keeps the two
// looks in step.
void TZoActiveSkinObject::ChangeHue(int delta) {
    TZoSkinObject::ChangeHue(delta);
    HueColor(ActiveColor, delta, true);
    HueFont(ActiveFont.get(), delta);
}

void TZoActiveSkinObject::MouseHover() {
    // Draw chooses the look from FState, so the state is set before the repaint is requested.
    SetState(ssHot);
    Invalidate();
}

void TZoActiveSkinObject::MouseLeave() {
    SetState(ssNormal);
    Invalidate();
}

void TZoActiveSkinObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoActiveSkinObject*>(Source)) {
        ActiveColor = s->ActiveColor;
        // Copies the contents into this element's own TFont, so the two elements never share one
        // font object.
        ActiveFont->Assign(s->ActiveFont.get());
    }
}

// ---- TZoColorButtonObject ---------------------------------------------------------------
ZO_CLASS_INFO(TZoColorButtonObject)
ZO_PUBLISHED(TZoColorButtonObject, TZoSkinObject, ZO_P_COLOR(TZoColorButtonObject, HotColor),
             ZO_P_FONT(TZoColorButtonObject, HotFont), ZO_P_COLOR(TZoColorButtonObject, PressedColor),
             ZO_P_FONT(TZoColorButtonObject, PressedFont),
             ZO_P_COLOR(TZoColorButtonObject, FocusedColor),
             ZO_P_FONT(TZoColorButtonObject, FocusedFont),
             ZO_P_COLOR(TZoColorButtonObject, DisabledColor),
             ZO_P_FONT(TZoColorButtonObject, DisabledFont))

TZoColorButtonObject::TZoColorButtonObject(TComponent* AOwner)
    : TZoSkinObject(AOwner), HotFont(NewFont()), PressedFont(NewFont()), FocusedFont(NewFont()),
      DisabledFont(NewFont()) {}

void TZoColorButtonObject::Draw(TCanvas* canvas) {
    if (FWidth <= 0 || FHeight <= 0) return;
    // Stays null for states outside the four below, and null then means the plain inherited
    // drawing.
    TColor* colour = nullptr;
    TFont* font = nullptr;
    switch (FState) {
        case ssHot: colour = &HotColor, font = HotFont.get(); break;
        case ssPressed: colour = &PressedColor, font = PressedFont.get(); break;
        case ssFocused: colour = &FocusedColor, font = FocusedFont.get(); break;
        case ssDisabled: colour = &DisabledColor, font = DisabledFont.get(); break;
        default: break;
    }
    if (!colour) return TZoSkinObject::Draw(canvas);
    // The state's font is about to be copied over FFont, so the normal font is first saved by
    // value. Saving the pointer would not help, because the object behind it is the one being
    // overwritten.
    TFont kept;
    kept.Assign(FFont.get());
    const TColor keptColour = Color;
    // Puts the normal font and colour back when Draw is left, by an exception as well. It is
    // declared after kept, so it is destroyed first, while the font it refers to still exists.
    struct TBack {
        TZoColorButtonObject* o;
        TFont& font;
        TColor colour;
        ~TBack() {
            o->Font()->Assign(&font);
            o->Color = colour;
        }
    } back{this, kept, keptColour};
    FFont->Assign(font);
    Color = *colour;
    // Must run while back is alive: the inherited drawing reads the font and colour set just
    // above.
    TZoSkinObject::Draw(canvas);
}

void TZoColorButtonObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoColorButtonObject*>(Source)) {
        HotColor = s->HotColor;
        HotFont->Assign(s->HotFont.get());
        PressedColor = s->PressedColor;
        PressedFont->Assign(s->PressedFont.get());
        FocusedColor = s->FocusedColor;
        FocusedFont->Assign(s->FocusedFont.get());
        DisabledColor = s->DisabledColor;
        DisabledFont->Assign(s->DisabledFont.get());
    }
}

// ---- TZoBitmapBoxObject -----------------------------------------------------------------
ZO_CLASS_INFO(TZoBitmapBoxObject)
ZO_PUBLISHED(TZoBitmapBoxObject, TZoBitmapSkinObject,
             ZO_P_ENUM(TZoBitmapBoxObject, BorderTileStyle, kTileStyleNames))

void TZoBitmapBoxObject::Draw(TCanvas* canvas) {
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return;
    // With no margins there is no border to cut out, so the bitmap is drawn whole. One nonzero
    // margin, say 4, 0, 0, 0, is enough to take the nine-piece path.
    if (MarginLeft == 0 && MarginTop == 0 && MarginRight == 0 && MarginBottom == 0)
        return TZoBitmapSkinObject::Draw(canvas);
    const bool m = Bitmap->Masked;
    // BorderTileStyle plays a part only here. The single Masked flag of the link is passed for all
    // three mask arguments.
    DrawNinePieces(this, canvas, Bitmap.get(), TileStyle, BorderTileStyle, m, m, m);
    DrawObjectText(canvas);
}

void TZoBitmapBoxObject::Assign(TPersistent* Source) {
    TZoBitmapSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoBitmapBoxObject*>(Source)) BorderTileStyle = s->BorderTileStyle;
}

// ---- TZoActiveBitmapBoxObject -----------------------------------------------------------
ZO_CLASS_INFO(TZoActiveBitmapBoxObject)
ZO_PUBLISHED(TZoActiveBitmapBoxObject, TZoBitmapBoxObject,
             ZO_P_LINK(TZoActiveBitmapBoxObject, FocusedBitmap))

TZoActiveBitmapBoxObject::TZoActiveBitmapBoxObject(TComponent* AOwner)
    : TZoBitmapBoxObject(AOwner), FocusedBitmap(NewLink()) {}

void TZoActiveBitmapBoxObject::AfterLoad() {
    TZoBitmapBoxObject::AfterLoad();
    ResolveLink(FocusedBitmap, false);
}

void TZoActiveBitmapBoxObject::Draw(TCanvas* canvas) {
    // The normal Bitmap is required even when the focused look would be shown.
    if (!LinkAssigned(Bitmap)) return;
    if ((FState == ssFocused || FState == ssHot) && LinkAssigned(FocusedBitmap)) {
        // After the swap the box drawing checks and measures the focused link as though it were
        // the element's own Bitmap.
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, FocusedBitmap);
        TZoBitmapBoxObject::Draw(canvas);
    } else {
        TZoBitmapBoxObject::Draw(canvas);
    }
}

void TZoActiveBitmapBoxObject::Assign(TPersistent* Source) {
    TZoBitmapBoxObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoActiveBitmapBoxObject*>(Source)) AssignLink(FocusedBitmap, s->FocusedBitmap);
}

// ---- TZoButtonBitmapBoxObject -----------------------------------------------------------
ZO_CLASS_INFO(TZoButtonBitmapBoxObject)
ZO_PUBLISHED(TZoButtonBitmapBoxObject, TZoBitmapBoxObject,
             ZO_P_LINK(TZoButtonBitmapBoxObject, HotBitmap),
             ZO_P_LINK(TZoButtonBitmapBoxObject, FocusedBitmap),
             ZO_P_LINK(TZoButtonBitmapBoxObject, PressedBitmap),
             ZO_P_LINK(TZoButtonBitmapBoxObject, DisabledBitmap))

TZoButtonBitmapBoxObject::TZoButtonBitmapBoxObject(TComponent* AOwner)
    : TZoBitmapBoxObject(AOwner), HotBitmap(NewLink()), FocusedBitmap(NewLink()),
      PressedBitmap(NewLink()), DisabledBitmap(NewLink()) {}

void TZoButtonBitmapBoxObject::AfterLoad() {
    TZoBitmapBoxObject::AfterLoad();
    ResolveLink(FocusedBitmap, false);
    ResolveLink(HotBitmap, false);
    ResolveLink(PressedBitmap, false);
    ResolveLink(DisabledBitmap, false);
}

void TZoButtonBitmapBoxObject::Draw(TCanvas* canvas) {
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return;
    // StateLink takes the links as focused, hot, disabled, pressed, which is not the order of the
    // fields. They share one type, so the compiler would not notice two that changed places. A
    // null result means the normal Bitmap.
    if (auto* look = StateLink(FState, FocusedBitmap, HotBitmap, DisabledBitmap, PressedBitmap)) {
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, *look);
        TZoBitmapBoxObject::Draw(canvas);
    } else {
        TZoBitmapBoxObject::Draw(canvas);
    }
}

void TZoButtonBitmapBoxObject::Assign(TPersistent* Source) {
    TZoBitmapBoxObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoButtonBitmapBoxObject*>(Source)) {
        AssignLink(HotBitmap, s->HotBitmap);
        AssignLink(FocusedBitmap, s->FocusedBitmap);
        AssignLink(PressedBitmap, s->PressedBitmap);
        AssignLink(DisabledBitmap, s->DisabledBitmap);
    }
}

// ---- TZoRollPanelObject -----------------------------------------------------------------
ZO_CLASS_INFO(TZoRollPanelObject)
ZO_PUBLISHED(TZoRollPanelObject, TZoSkinObject, ZO_P_ENUM(TZoRollPanelObject, RollKind, kRollKindNames),
             ZO_P_INT(TZoRollPanelObject, RollValue))

void TZoRollPanelObject::Roll() {
    if (!Owner()) return;
    const bool horizontal = RollKind == rkLeft || RollKind == rkRight;
    // Rejects a kind outside the enum before the bounds or saved_ are touched.
    if (RollKind < rkLeft || RollKind > rkBottom) return;
    const int extent = horizontal ? FWidth : FHeight;
    int next;
    // The current extent alone tells which way to go. With a height of 200 and RollValue 20, the
    // first call keeps 200 and goes to 20; the next finds 20 and returns to 200. A panel resized
    // in between has its new extent kept instead.
    if (extent != RollValue) {
        saved_ = extent;
        next = RollValue;
    } else {
        next = saved_;
    }
    const TRect b = GetBoundsRect();
    switch (RollKind) {
        // Left and top kinds hold the far edge still and move the near one: with Right at 300 and
        // next at 20, Left becomes 280. The right and bottom kinds keep their origin, so setting
        // the size is enough.
        case rkLeft: SetBoundsRect({b.Right - next, b.Top, b.Right, b.Bottom}); break;
        case rkTop: SetBoundsRect({b.Left, b.Bottom - next, b.Right, b.Bottom}); break;
        case rkRight: SetWidth(next); break;
        case rkBottom: SetHeight(next); break;
    }
    // Comes last because pending messages are handled inside it, and their handlers may look at
    // this panel or roll it again; bounds and saved_ have to be final by then.
    OwnerUpdate();
}

void TZoRollPanelObject::OwnerUpdate() {
    // Application is tested too, so a roll also works where no application object exists.
    if (Owner() && Application) Application->ProcessMessages();
}

void TZoRollPanelObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoRollPanelObject*>(Source)) {
        RollKind = s->RollKind;
        RollValue = s->RollValue;
    }
}
