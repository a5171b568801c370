// zv: own unit
// The element classes of the first unit: active colours and fonts, nine-piece bitmaps,
// caption buttons, push-button faces and state fonts.
#include "platform/controls/Forms.h"
#include "skin/ZoForms.h"
#include "skin/ZoSkinObjects.h"

using namespace zoskin;

// Position is the enum value. WriteComponent writes the name at the ordinal and ReadEnum returns
// the index of the matching name, so "tsStretch" stands for 1. The order must follow TscTileStyle,
// and changing a name makes streams that hold it unreadable.
const char* const kTileStyleNames[3] = {"tsTile", "tsStretch", "tsCenter"};
// Ordered by ordinal like the table above: "sbaSysMenu" is entry 9 and must stay the value that
// sbaSysMenu has.
const char* const kActionNames[12] = {
    "sbaNone", "sbaClose", "sbaHelp", "sbaMinimize", "sbaMaximize", "sbaRestore",
    "sbaRollUp", "sbaRollDown", "sbaTray", "sbaSysMenu", "sbaRollPanel", "sbaCustom"};

namespace {
// The states that TZoActiveObject shows with its active look. TZoActiveBitmap makes its own test,
// which leaves ssPressed out.
bool HotLike(TZoState s) { return s == ssHot || s == ssPressed || s == ssFocused; }
// Shifts a font's colour in place. The shift works on a TKColor, so the font colour is widened
// with full alpha (255) and narrowed again afterwards.
void HueFont(TFont* f, int delta) {
    TColor c = f->Color();
    c = KColorToColor(ChangeHue(KColor(c, 255), delta));
    f->SetColor(c);
}
}  // namespace

// ---- TZoActiveObject --------------------------------------------------------------------
ZO_CLASS_INFO(TZoActiveObject)
ZO_PUBLISHED(TZoActiveObject, TZoSkinObject, ZO_P_COLOR(TZoActiveObject, ActiveColor),
             ZO_P_FONT(TZoActiveObject, ActiveFont))

TZoActiveObject::TZoActiveObject(TComponent* AOwner) : TZoSkinObject(AOwner), ActiveFont(NewFont()) {}

// Goes by the state alone. FActive also selects the active look, but Draw handles that by
// exchanging the fonts.
TFont* TZoActiveObject::GetFont() { return HotLike(FState) ? ActiveFont.get() : FFont.get(); }

// Has no painting of its own. It lends the active colour and font to the members the base class
// reads, for the length of the block, and lets the base draw. An element without area draws
// nothing.
void TZoActiveObject::Draw(TCanvas* canvas) {
    if (FWidth <= 0 || FHeight <= 0) return;
    if (FActive || HotLike(FState)) {
        TSwap<TColor> colour(Color, ActiveColor);
        TSwap<std::unique_ptr<TFont>> font(FFont, ActiveFont);
        TZoSkinObject::Draw(canvas);
    } else {
        TZoSkinObject::Draw(canvas);
    }
}

// Both looks move by the same delta, so the normal and active colours keep their distance after
// repeated shifts.
void TZoActiveObject::ChangeHue(int delta) {
    TZoSkinObject::ChangeHue(delta);
    HueColor(ActiveColor, delta);
    HueFont(ActiveFont.get(), delta);
}

// ReadElement calls this after loading to set one charset on the whole element. A class that adds
// a font must pass the charset on here, or that font keeps the one from the stream.
void TZoActiveObject::SetCharset(TFontCharset charset) {
    TZoSkinObject::SetCharset(charset);
    ActiveFont->SetCharset(charset);
}

// A source of another class, or a null one, fails the cast and contributes no more than the base
// copied. The font is copied by value into this object's own TFont, so ownership doesn't move.
void TZoActiveObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoActiveObject*>(Source)) {
        ActiveColor = s->ActiveColor;
        ActiveFont->Assign(s->ActiveFont.get());
    }
}

// ---- TZoBitmapObject --------------------------------------------------------------------
ZO_CLASS_INFO(TZoBitmapObject)
ZO_PUBLISHED(TZoBitmapObject, TZoSkinObject, ZO_P_LINK(TZoBitmapObject, Bitmap),
             ZO_P_ENUM(TZoBitmapObject, BorderTileStyle, kTileStyleNames),
             ZO_P_BOOL(TZoBitmapObject, MaskedBorder), ZO_P_BOOL(TZoBitmapObject, MaskedAngles),
             ZO_P_ENUM(TZoBitmapObject, TileStyle, kTileStyleNames))

TZoBitmapObject::TZoBitmapObject(TComponent* AOwner) : TZoSkinObject(AOwner), Bitmap(NewLink()) {}

// Loading fills in only the link's name and rectangle. ReadElements therefore calls SetBitmaps
// before this, so that there is a list to resolve against. ReplaceBitmap calls it again later, so
// it has to bear repetition.
void TZoBitmapObject::AfterLoad() {
    TZoSkinObject::AfterLoad();
    ResolveLink(Bitmap, true);
}

// src is in bitmap coordinates and dst is relative to this element; the offset by FLeft and FTop
// turns dst into canvas coordinates. Bitmap->Image is used directly, so the link must already be
// assigned.
void TZoBitmapObject::DrawRect(TCanvas* canvas, const TRect& src, const TRect& dst,
                               TscTileStyle style, bool transparent) {
    TRect d = dst;
    OffsetRect(d, FLeft, FTop);
    DrawPiece(canvas, Bitmap->Image, src, d, style, transparent);
}

// Draws the link's whole rectangle as a single piece over the bounds. TZoBitmapObject::Draw has
// already checked the link when it comes here, so the fallback to the base painting serves direct
// callers.
void TZoBitmapObject::DrawNormal(TCanvas* canvas) {
    if (!LinkAssigned(Bitmap)) return TZoSkinObject::Draw(canvas);
    if (FWidth <= 0 || FHeight <= 0) return;
    DrawPiece(canvas, Bitmap->Image, Bitmap->Rect, GetBoundsRect(), TileStyle, Bitmap->Masked);
    // Text goes over the bitmap and children go over the text, so a child covers its parent where
    // they overlap.
    DrawObjectText(canvas);
    Aligning();
    DrawChild(canvas);
}

namespace zoskin {
// The nine pieces: centre, four edges, four corners unscaled.
void DrawNinePieces(TZoSkinObject* o, TCanvas* canvas, TZoBitmapLink* link, TscTileStyle tile,
                    TscTileStyle border, bool centreMask, bool borderMask, bool angleMask) {
    const int x0 = link->Rect.Left, y0 = link->Rect.Top, x1 = link->Rect.Right, y1 = link->Rect.Bottom;
    const int ML = o->MarginLeft, MT = o->MarginTop, MR = o->MarginRight, MB = o->MarginBottom;
    const int W = o->Width(), H = o->Height(), L = o->Left(), T = o->Top();
    // Destinations are given relative to the element and moved to its place here. The corner
    // helper below takes canvas coordinates instead.
    auto piece = [&](TRect src, TRect dst, TscTileStyle style, bool mask) {
        OffsetRect(dst, L, T);
        DrawPiece(canvas, link->Image, src, dst, style, mask);
    };
    // Example: a link rectangle of 10,20,40,50 with all margins 5, on an element 100 wide and 60
    // high. The centre source is 15,25,35,45 and its destination 5,5,95,55, before the element's
    // own offset is added.
    piece({x0 + ML, y0 + MT, x1 - MR, y1 - MB}, {ML, MT, W - MR, H - MB}, tile, centreMask);
    // Top and bottom edges share the centre's width, left and right edges its height. Each
    // therefore stretches or tiles along one direction while its thickness stays the margin.
    piece({x0 + ML, y0, x1 - MR, y0 + MT}, {ML, 0, W - MR, MT}, border, borderMask);
    piece({x0 + ML, y1 - MB, x1 - MR, y1}, {ML, H - MB, W - MR, H}, border, borderMask);
    piece({x0, y0 + MT, x0 + ML, y1 - MB}, {0, MT, ML, H - MB}, border, borderMask);
    piece({x1 - MR, y0 + MT, x1, y1 - MB}, {W - MR, MT, W, H - MB}, border, borderMask);
    // A zero margin leaves the corners on that side without width or height, and they are skipped.
    // The rest are drawn at their source size.
    auto corner = [&](TRect src, int x, int y) {
        if (src.Width() > 0 && src.Height() > 0) link->Image->Draw(canvas, x, y, src, angleMask);
    };
    corner({x0, y0, x0 + ML, y0 + MT}, L, T);
    corner({x1 - MR, y0, x1, y0 + MT}, L + W - MR, T);
    corner({x0, y1 - MB, x0 + ML, y1}, L, T + H - MB);
    // With the numbers above, the source is 35,45,40,50 and it lands at L + 95, T + 55, where the
    // right and bottom edges meet.
    corner({x1 - MR, y1 - MB, x1, y1}, L + W - MR, T + H - MB);
}
}  // namespace zoskin

// Without an assigned link nothing is drawn at all, neither the text nor the children.
void TZoBitmapObject::Draw(TCanvas* canvas) {
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return;
    // With no margins there are no borders to keep apart. One margin other than zero is enough to
    // take the nine-piece path.
    if (MarginLeft == 0 && MarginTop == 0 && MarginRight == 0 && MarginBottom == 0)
        return DrawNormal(canvas);
    // The three mask flags come from the link. When a derived class swaps in the link of another
    // state, the masks change together with the picture.
    DrawNinePieces(this, canvas, Bitmap.get(), TileStyle, BorderTileStyle, Bitmap->Masked,
                   Bitmap->MaskedBorder, Bitmap->MaskedAngles);
    DrawObjectText(canvas);
    Aligning();
    DrawChild(canvas);
}

// An element without a picture or without area yields no region. The client element keeps the base
// region even when Masked is set; other masked elements are cut to the shape of their picture.
HRGN TZoBitmapObject::CreateRegion() {
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return nullptr;
    if (Kind != skClient && Masked) return ShapedRegion(this);
    return TZoSkinObject::CreateRegion();
}

void TZoBitmapObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoBitmapObject*>(Source)) {
        AssignLink(Bitmap, s->Bitmap);
        BorderTileStyle = s->BorderTileStyle;
        MaskedBorder = s->MaskedBorder;
        MaskedAngles = s->MaskedAngles;
        TileStyle = s->TileStyle;
    }
}

// ---- TZoActiveBitmap --------------------------------------------------------------------
ZO_CLASS_INFO(TZoActiveBitmap)
ZO_PUBLISHED(TZoActiveBitmap, TZoBitmapObject, ZO_P_LINK(TZoActiveBitmap, ActiveBitmap),
             ZO_P_FONT(TZoActiveBitmap, ActiveFont))

TZoActiveBitmap::TZoActiveBitmap(TComponent* AOwner)
    : TZoBitmapObject(AOwner), ActiveBitmap(NewLink()), ActiveFont(NewFont()) {}

// A pressed element keeps its normal font, unlike in TZoActiveObject.
TFont* TZoActiveBitmap::GetFont() {
    return FState == ssHot || FState == ssFocused ? ActiveFont.get() : FFont.get();
}

void TZoActiveBitmap::AfterLoad() {
    TZoBitmapObject::AfterLoad();
    ResolveLink(ActiveBitmap, true);
}

// Puts ActiveBitmap in Bitmap's place while the base draws, so all the piece logic works on the
// active picture unchanged. If no active picture is assigned, an active element falls back to its
// normal one.
void TZoActiveBitmap::Draw(TCanvas* canvas) {
    if ((FActive || FState == ssHot || FState == ssFocused) && LinkAssigned(ActiveBitmap)) {
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, ActiveBitmap);
        TZoBitmapObject::Draw(canvas);
    } else {
        TZoBitmapObject::Draw(canvas);
    }
}

void TZoActiveBitmap::SetCharset(TFontCharset charset) {
    TZoBitmapObject::SetCharset(charset);
    ActiveFont->SetCharset(charset);
}

void TZoActiveBitmap::Assign(TPersistent* Source) {
    TZoBitmapObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoActiveBitmap*>(Source)) {
        AssignLink(ActiveBitmap, s->ActiveBitmap);
        ActiveFont->Assign(s->ActiveFont.get());
    }
}

// ---- TZoSystemButton --------------------------------------------------------------------
ZO_CLASS_INFO(TZoSystemButton)
ZO_PUBLISHED(TZoSystemButton, TZoActiveBitmap, ZO_P_ENUM(TZoSystemButton, Action, kActionNames),
             ZO_P_LINK(TZoSystemButton, BitmapHot), ZO_P_LINK(TZoSystemButton, BitmapPressed))

TZoSystemButton::TZoSystemButton(TComponent* AOwner)
    : TZoCaptionButton(AOwner), BitmapHot(NewLink()), BitmapPressed(NewLink()) {}

// The inherited call resolves Bitmap and ActiveBitmap, which leaves the two looks that Draw may
// swap in.
void TZoSystemButton::AfterLoad() {
    TZoActiveBitmap::AfterLoad();
    ResolveLink(BitmapHot, true);
    ResolveLink(BitmapPressed, true);
}

// Reaches the direct children only through SetState. GetObject may yield null, hence the check.
void TZoSystemButton::SetChildState(TZoState state) {
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetState(state);
}

// Chooses the look from FActive and ButtonState, then leaves the painting to
// TZoActiveBitmap::Draw. Child states are set just for the painting and end as ssNormal, whatever
// they were before.
void TZoSystemButton::Draw(TCanvas* canvas) {
    using namespace ZoSkinObjects;
    if (FWidth <= 0 || FHeight <= 0) return;
    // Comes before the state checks, so the system menu icon takes this path whether the window is
    // active or not.
    if (Action == sbaSysMenu) return DrawSysMenuIcon(this, canvas);
    if (!FActive) {
        SetChildState(ssDisabled);
        TZoActiveBitmap::Draw(canvas);
        SetChildState(ssNormal);
        return;
    }
    // FActive is true from here on, so the inherited Draw shows ActiveBitmap if there is one.
    if (ButtonState == bsNormal) return TZoActiveBitmap::Draw(canvas);
    // A reference to the owning pointer, not a copy, so the swap below exchanges the two links
    // themselves. Anything that is neither bsNormal nor bsHover counts as pressed.
    std::unique_ptr<TZoBitmapLink>& look = ButtonState == bsHover ? BitmapHot : BitmapPressed;
    const bool swap = LinkAssigned(look);
    if (swap) std::swap(Bitmap, look);
    // With FActive still set, the inherited Draw would replace the look just swapped in with
    // ActiveBitmap.
    FActive = false;
    SetChildState(ButtonState == bsHover ? ssHot : ssPressed);
    // Undoes the swap and the flags in its destructor, so they come back even when drawing throws.
    // Setting FActive to true restores it exactly, because an inactive button has returned above.
    struct TBack {
        TZoSystemButton* b;
        std::unique_ptr<TZoBitmapLink>& look;
        bool swap;
        ~TBack() {
            if (swap) std::swap(b->Bitmap, look);
            b->FActive = true;
            b->SetChildState(ssNormal);
        }
    } back{this, look, swap};
    TZoActiveBitmap::Draw(canvas);
}

void TZoSystemButton::Assign(TPersistent* Source) {
    TZoActiveBitmap::Assign(Source);
    if (auto* s = dynamic_cast<TZoSystemButton*>(Source)) {
        Action = s->Action;
        AssignLink(BitmapHot, s->BitmapHot);
        AssignLink(BitmapPressed, s->BitmapPressed);
    }
}

// ---- TZoButtonObject --------------------------------------------------------------------
ZO_CLASS_INFO(TZoButtonObject)
ZO_PUBLISHED(TZoButtonObject, TZoBitmapObject, ZO_P_LINK(TZoButtonObject, BitmapHot),
             ZO_P_LINK(TZoButtonObject, BitmapFocused), ZO_P_LINK(TZoButtonObject, BitmapPressed),
             ZO_P_LINK(TZoButtonObject, BitmapDisabled))

TZoButtonObject::TZoButtonObject(TComponent* AOwner)
    : TZoBitmapObject(AOwner), BitmapHot(NewLink()), BitmapFocused(NewLink()),
      BitmapPressed(NewLink()), BitmapDisabled(NewLink()) {}

void TZoButtonObject::AfterLoad() {
    TZoBitmapObject::AfterLoad();
    ResolveLink(BitmapFocused, true);
    ResolveLink(BitmapHot, true);
    ResolveLink(BitmapPressed, true);
    ResolveLink(BitmapDisabled, true);
}

namespace zoskin {
// Returns the address of the owning pointer so that the caller can swap it, or nullptr when the
// normal look applies: for ssHot without a hot bitmap, for example. The four links have the same
// type, so the compiler won't notice arguments in the wrong order.
std::unique_ptr<TZoBitmapLink>* StateLink(TZoState s, std::unique_ptr<TZoBitmapLink>& focused,
                                          std::unique_ptr<TZoBitmapLink>& hot,
                                          std::unique_ptr<TZoBitmapLink>& disabled,
                                          std::unique_ptr<TZoBitmapLink>& pressed) {
    if (s == ssFocused && LinkAssigned(focused)) return &focused;
    if (s == ssHot && LinkAssigned(hot)) return &hot;
    if (s == ssDisabled && LinkAssigned(disabled)) return &disabled;
    if (s == ssPressed && LinkAssigned(pressed)) return &pressed;
    return nullptr;
}
}  // namespace zoskin

// The normal Bitmap must be assigned even if the current state has a picture of its own; a button
// with just BitmapHot draws nothing.
void TZoButtonObject::Draw(TCanvas* canvas) {
    if (!LinkAssigned(Bitmap) || FWidth <= 0 || FHeight <= 0) return;
    if (auto* look = StateLink(FState, BitmapFocused, BitmapHot, BitmapDisabled, BitmapPressed)) {
        TSwap<std::unique_ptr<TZoBitmapLink>> swap(Bitmap, *look);
        TZoBitmapObject::Draw(canvas);
    } else {
        TZoBitmapObject::Draw(canvas);
    }
}

void TZoButtonObject::Assign(TPersistent* Source) {
    TZoBitmapObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoButtonObject*>(Source)) {
        AssignLink(BitmapHot, s->BitmapHot);
        AssignLink(BitmapFocused, s->BitmapFocused);
        AssignLink(BitmapPressed, s->BitmapPressed);
        AssignLink(BitmapDisabled, s->BitmapDisabled);
    }
}

// ---- TZoTextObject ----------------------------------------------------------------------
ZO_CLASS_INFO(TZoTextObject)
ZO_PUBLISHED(TZoTextObject, TZoSkinObject, ZO_P_FONT(TZoTextObject, FontHot),
             ZO_P_FONT(TZoTextObject, FontFocused), ZO_P_FONT(TZoTextObject, FontPressed),
             ZO_P_FONT(TZoTextObject, FontDisabled))

TZoTextObject::TZoTextObject(TComponent* AOwner)
    : TZoSkinObject(AOwner), FontHot(NewFont()), FontFocused(NewFont()), FontPressed(NewFont()),
      FontDisabled(NewFont()) {}

// Like StateLink, this returns the owning pointer for Draw to swap, and nullptr for states that
// use FFont. There is no test for an unset font, since the constructor creates all four.
std::unique_ptr<TFont>* TZoTextObject::StateFont() {
    switch (FState) {
        case ssHot: return &FontHot;
        case ssPressed: return &FontPressed;
        case ssFocused: return &FontFocused;
        case ssDisabled: return &FontDisabled;
        default: return nullptr;
    }
}

TFont* TZoTextObject::GetFont() {
    auto* f = StateFont();
    return f ? f->get() : FFont.get();
}

// Exchanges FFont with the state's font while the base draws, as the base knows nothing of the
// other four.
void TZoTextObject::Draw(TCanvas* canvas) {
    if (auto* f = StateFont()) {
        TSwap<std::unique_ptr<TFont>> swap(FFont, *f);
        TZoSkinObject::Draw(canvas);
    } else {
        TZoSkinObject::Draw(canvas);
    }
}

// A font added to this class must join this list, the one in SetCharset, and Assign.
void TZoTextObject::ChangeHue(int delta) {
    TZoSkinObject::ChangeHue(delta);
    for (auto* f : {&FontHot, &FontFocused, &FontPressed, &FontDisabled}) HueFont(f->get(), delta);
}

void TZoTextObject::SetCharset(TFontCharset charset) {
    TZoSkinObject::SetCharset(charset);
    for (auto* f : {&FontHot, &FontFocused, &FontPressed, &FontDisabled}) (*f)->SetCharset(charset);
}

// Copies the contents of each font into the existing one, so both objects keep their own.
void TZoTextObject::Assign(TPersistent* Source) {
    TZoSkinObject::Assign(Source);
    if (auto* s = dynamic_cast<TZoTextObject*>(Source)) {
        FontHot->Assign(s->FontHot.get());
        FontFocused->Assign(s->FontFocused.get());
        FontPressed->Assign(s->FontPressed.get());
        FontDisabled->Assign(s->FontDisabled.get());
    }
}
