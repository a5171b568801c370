// The skin element base: tree, layout, drawing, hit tests, regions, hue, copying, and the
// class registry.
#include "skin/ZoSkinObjects.h"

#include <algorithm>

#include "platform/controls/Forms.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoBitmapUtils.h"
#include "skin/ZoForms.h"
#include "skin/ZoUtils.h"

// Keeps the tree of skin elements and gives each element its layout, painting, hit test, window
// region and copy. Children are owned components whose rectangles share their parent's
// coordinates, and their index order decides both layout priority and paint order. A change of
// bounds runs Aligning(), which sets the children's bounds and so lays out the whole subtree.
// Setters such as SetBitmaps() and SetState() walk down the same tree. Copying goes through the
// class registry, so that must be filled first. The zoskin helpers at the end serve the derived
// elements, mainly caption buttons, which reach their form through the parent control.
bool DesignMode = false;

// ---- Registry ---------------------------------------------------------------------------
std::vector<TZoSkinObjectClass>& RegObjects() {
    // A function-local static is built on first use, so a registration made during static
    // initialisation elsewhere still finds a constructed list.
    static std::vector<TZoSkinObjectClass> list;
    return list;
}

void RegisterSkinObject(TZoSkinObjectClass cls) { RegObjects().push_back(cls); }

// Compares case-sensitively and returns the earliest match, so a second class registered under a
// taken name is not reached.
TZoSkinObjectClass GetSkinObjectClass(const AnsiString& name) {
    for (TZoSkinObjectClass c : RegObjects())
        if (name == c->Name) return c;
    return nullptr;
}

void RegisterSkinObjects2();  // ZoSkinObjects2.cpp

// A registry that is not empty counts as started: a class registered before this call would keep
// the built-in ones out, so other registrations belong after it.
void ZoSkinObjectsStartUp() {
    if (!RegObjects().empty()) return;
    for (TZoSkinObjectClass c :
         {TZoSkinObject::ClassInfo(), TZoActiveObject::ClassInfo(), TZoBitmapObject::ClassInfo(),
          TZoActiveBitmap::ClassInfo(), TZoSystemButton::ClassInfo(), TZoButtonObject::ClassInfo(),
          TZoTextObject::ClassInfo()})
        RegisterSkinObject(c);
    RegisterSkinObjects2();
}

void ZoSkinObjectsShutDown() { RegObjects().clear(); }

const TZoSkinObjectClassInfo* TZoSkinObject::ClassInfo() {
    static const TZoSkinObjectClassInfo info{
        "TZoSkinObject", [](TComponent* o) -> TZoSkinObject* { return new TZoSkinObject(o); }};
    return &info;
}

// ---- Construction and tree --------------------------------------------------------------
TZoSkinObject::TZoSkinObject(TComponent* AOwner) : TComponent(AOwner), FFont(zoskin::NewFont()) {}

TZoSkinObject::~TZoSkinObject() { SetDestroying(); }

void TZoSkinObject::Add(TZoSkinObject* child) {
    if (child) InsertComponent(child);
}

void TZoSkinObject::Remove(TZoSkinObject* child) {
    if (child) RemoveComponent(child);
}

TZoSkinObject* TZoSkinObject::GetObject(int index) const {
    // The index runs over all owned components. One that is not a skin element also yields
    // nullptr, which is why the loops here test every result.
    if (index < 0 || index >= ComponentCount()) return nullptr;
    return dynamic_cast<TZoSkinObject*>(Components(index));
}

// Searches depth first, the element itself before its children, and ignores case, unlike the class
// lookup. With duplicate names the first in tree order wins.
TZoSkinObject* TZoSkinObject::FindObjectByName(const AnsiString& name) {
    if (SameText(Name(), name)) return this;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i))
            if (TZoSkinObject* f = c->FindObjectByName(name)) return f;
    return nullptr;
}

TZoSkinObject* TZoSkinObject::FindObjectByKind(TZoKind kind) {
    if (Kind == kind) return this;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i))
            if (TZoSkinObject* f = c->FindObjectByKind(kind)) return f;
    return nullptr;
}

// A child is tested only where its parent is hit, so a part that sticks out of the parent cannot
// be found. A skTranparent element gives up its whole subtree outside design mode.
TZoSkinObject* TZoSkinObject::FindObjectByPoint(const TPoint& p) {
    if (!Visible || !PtInRect(GetBoundsRect(), p)) return nullptr;
    if (Kind == skTranparent && !DesignMode) return nullptr;
    if (GetCount() == 0) return this;
    TZoSkinObject* hit = nullptr;
    // The search goes on after a hit, because later children are painted over earlier ones: the
    // last match is the one seen on top.
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i))
            if (TZoSkinObject* f = c->FindObjectByPoint(p)) hit = f;
    return hit ? hit : this;
}

// ---- Geometry ---------------------------------------------------------------------------
void TZoSkinObject::SetLeft(int v) { SetBoundsRect({v, FTop, v + FWidth, FTop + FHeight}); }
void TZoSkinObject::SetTop(int v) { SetBoundsRect({FLeft, v, FLeft + FWidth, v + FHeight}); }
void TZoSkinObject::SetWidth(int v) { SetBoundsRect({FLeft, FTop, FLeft + v, FTop + FHeight}); }
void TZoSkinObject::SetHeight(int v) { SetBoundsRect({FLeft, FTop, FLeft + FWidth, FTop + v}); }

// Equal bounds return early, which ends the recursion with Aligning() when nothing moves.
// Otherwise the previous size is kept for the corner children before the new one is stored; a
// negative width or height becomes 0.
void TZoSkinObject::SetBoundsRect(const TRect& r) {
    if (!DesignMode && r == GetBoundsRect()) return;
    OldWidth = FWidth;
    OldHeight = FHeight;
    FLeft = r.Left;
    FTop = r.Top;
    FWidth = std::max(0, r.Right - r.Left);
    FHeight = std::max(0, r.Bottom - r.Top);
    FCornersPending = true;
    Aligning();
}

// Each pass cuts its strips from R, so an earlier pass gets the longer edge. In a 200 x 100 parent
// at (0, 0), an saMostTop child 20 high takes the full width, an saMostLeft child 10 wide starts
// at y 20, an saTop child 15 high gets (10, 20, 200, 35), and saClient is left with (10, 35, 200,
// 100).
void TZoSkinObject::Aligning() {
    TRect R = GetBoundsRect();
    const int n = GetCount();
    auto child = [&](int i) -> TZoSkinObject* {
        TZoSkinObject* c = GetObject(i);
        // Hidden children take no room, so a change of Visible needs a new Aligning() before the
        // others close or open the gap.
        return c && c->Visible ? c : nullptr;
    };
    auto vertical = [&](TZoAlign top, TZoAlign bottom) {
        for (int i = 0; i < n; ++i) {
            TZoSkinObject* c = child(i);
            if (!c) continue;
            const int h = c->FHeight;
            if (c->Align == top) {
                c->SetBoundsRect({R.Left, R.Top, R.Right, R.Top + h});
                R.Top += h;
            }
            if (c->Align == bottom) {
                c->SetBoundsRect({R.Left, R.Bottom - h, R.Right, R.Bottom});
                R.Bottom -= h;
            }
        }
    };
    auto horizontal = [&](TZoAlign left, TZoAlign right) {
        for (int i = 0; i < n; ++i) {
            TZoSkinObject* c = child(i);
            if (!c) continue;
            const int w = c->FWidth;
            if (c->Align == left) {
                c->SetBoundsRect({R.Left, R.Top, R.Left + w, R.Bottom});
                R.Left += w;
            }
            if (c->Align == right) {
                c->SetBoundsRect({R.Right - w, R.Top, R.Right, R.Bottom});
                R.Right -= w;
            }
        }
    };
    vertical(saMostTop, saMostBottom);
    horizontal(saMostLeft, saMostRight);
    vertical(saTop, saBottom);
    horizontal(saLeft, saRight);
    // Only the width is fitted to the text; position and height stay, and R is not reduced. The
    // one-pixel bitmap merely supplies a canvas to measure on, so layout works without a paint in
    // progress.
    for (int i = n - 1; i >= 0; --i) {
        TZoSkinObject* c = child(i);
        if (!c || c->Align != saText) continue;
        TBitmap measure(1, 1);
        measure.Canvas()->SetFont(c->GetFont());
        const int w = TextWidth(measure.Canvas(), c->Text, 0) + c->TextMarginLeft + c->TextMarginRight;
        c->SetWidth(w);
    }
    for (int i = n - 1; i >= 0; --i) {
        TZoSkinObject* c = child(i);
        if (!c || c->Align != saCenter) continue;
        // Centres in what the edge strips left over, not in the whole parent: with 100 pixels
        // left, a child 30 wide starts at R.Left + 35.
        const int l = R.Left + (R.Width() - c->FWidth) / 2;
        const int t = R.Top + (R.Height() - c->FHeight) / 2;
        c->SetBoundsRect({l, t, l + c->FWidth, t + c->FHeight});
    }
    // Every saClient child gets the same remaining rectangle, so several of them lie on top of one
    // another.
    for (int i = 0; i < n; ++i)
        if (TZoSkinObject* c = child(i); c && c->Align == saClient) c->SetBoundsRect(R);
    // The corner children follow the size change once: bitmap elements align on every draw.
    if (!FCornersPending) return;
    FCornersPending = false;
    // Uses GetObject() rather than child(), so hidden corner children move as well and are in
    // place when shown later.
    for (int i = 0; i < n; ++i) {
        TZoSkinObject* c = GetObject(i);
        if (!c) continue;
        const bool right = c->Align == saTopRight || c->Align == saBottomRight;
        const bool bottom = c->Align == saBottomLeft || c->Align == saBottomRight;
        // Keeps the distance to the right edge: when the width goes from 100 to 150, a child at 80
        // moves to 150 - (100 - 80) = 130. An old size of 0 means there was no earlier layout, and
        // the stored position stands.
        if (right && OldWidth > 0) c->FLeft = FWidth - (OldWidth - c->FLeft);
        if (bottom && OldHeight > 0) c->FTop = FHeight - (OldHeight - c->FTop);
    }
}

// ---- Propagating setters ----------------------------------------------------------------
void TZoSkinObject::SetBitmaps(TZoBitmapList* list) {
    // The list is borrowed, not owned: each element keeps the plain pointer and ResolveLink()
    // reads it later, so it must stay alive as long as the tree may use it.
    FBitmaps = list;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetBitmaps(list);
}

void TZoSkinObject::SetBiDiMode(TBiDiMode mode) {
    FBiDiMode = mode;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetBiDiMode(mode);
}

void TZoSkinObject::SetActive(bool v) {
    // An unchanged value stops here without visiting the children, so a child added with another
    // value keeps it until the next real change.
    if (FActive == v) return;
    FActive = v;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetActive(v);
}

void TZoSkinObject::SetParentControl(TWinControl* control) {
    FParentControl = control;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetParentControl(control);
}

void TZoSkinObject::SetState(TZoState state) {
    FState = state;
    // A state may show or hide a child (a caption button): the others then move into or out
    // of its place, as the layout would have put them.
    bool shown = false;
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) {
            // Visible is compared around the call because SetState() is virtual and a caption
            // button sets its own Visible there.
            const bool was = c->Visible;
            c->SetState(state);
            shown |= c->Visible != was;
        }
    if (shown) Aligning();
}

TFont* TZoSkinObject::GetFont() { return FFont.get(); }

// ---- Painting ---------------------------------------------------------------------------
void TZoSkinObject::Draw(TCanvas* canvas) {
    if (!Visible || FWidth <= 0 || FHeight <= 0) return;
    // An element with children acts as a mere container: its own fill and text appear only when
    // DrawIfOwner is set, and then beneath the children.
    if (GetCount() == 0 || DrawIfOwner) {
        if (Color != clNone)
            FillRect(canvas, GetBoundsRect(), Color);
        else if (DesignMode)
            FillRect(canvas, GetBoundsRect(), KColorToColor(ckTransparent));
        DrawObjectText(canvas);
    }
    DrawChild(canvas);
}

void TZoSkinObject::DrawChild(TCanvas* canvas) {
    for (int i = 0; i < GetCount(); ++i) {
        TZoSkinObject* c = GetObject(i);
        if (c && c->Visible && c->FWidth > 0 && c->FHeight > 0) c->Draw(canvas);
    }
}

namespace {
// Indexed by TZoTextAlign, three entries to a row. The low two bits hold the horizontal place (0
// left, 1 centre, 2 right); 4 marks the middle row and 8 the bottom one. Reordering the enum would
// break both tables.
constexpr unsigned kTextFlags[9] = {0x20, 0x21, 0x22, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A};
// The same rows mirrored left to right, so the shortcut lands opposite the text: taLeft draws text
// with 0x24 and its shortcut with 0x26.
constexpr unsigned kShortCutFlags[9] = {0x22, 0x21, 0x20, 0x26, 0x25, 0x24, 0x2A, 0x29, 0x28};
}  // namespace

void TZoSkinObject::DrawObjectText(TCanvas* canvas) {
    const TRect b = GetBoundsRect();
    // A text of a single dash stands for a separator: a one-pixel line inset by 3 on both sides.
    // At height 10 it covers row 4 below the top. No shortcut is drawn for it.
    if (Text == u"-") {
        TRect line{b.Left + 3, b.Top + FHeight / 2 - 1, b.Right - 3, 0};
        line.Bottom = line.Top + 1;
        FillRect(canvas, line, GetFont()->Color());
        return;
    }
    TRect r{b.Left + TextMarginLeft, b.Top + TextMarginTop, b.Right - TextMarginRight, b.Bottom};
    if (!Text.empty()) {
        const int a = int(TextAlign);
        unsigned flags = a >= 0 && a < 9 ? kTextFlags[a] : 0x25;
        canvas->SetFont(FFont.get());
        if (!Enabled) canvas->Font()->SetColor(TColor(0x808080));
        // Only a title passes through FormatStr(), with the width left between its margins; other
        // kinds hand their text over whole.
        const WideString shown =
            Kind == skTitle ? FormatStr(canvas, Text, FWidth - TextMarginLeft - TextMarginRight) : Text;
        flags = DrawTextBiDiModeFlags(flags);
        if (TextEffect == teShadow) {
            // The colour is read after the disabled grey has been applied, so restoring it keeps a
            // disabled text grey. The shadow goes first, one pixel down and right, so that the
            // text covers it.
            const TColor own = canvas->Font()->Color();
            canvas->Font()->SetColor(0);
            TRect shadow = r;
            OffsetRect(shadow, 1, 1);
            DrawText(canvas, shown, shadow, flags);
            canvas->Font()->SetColor(own);
        }
        TRect t = r;
        DrawText(canvas, shown, t, flags);
    }
    if (!ShortCutText.empty()) {
        const int a = int(TextAlign);
        const unsigned flags = DrawTextBiDiModeFlags(a >= 0 && a < 9 ? kShortCutFlags[a] : 0x25);
        TRect t = r;
        DrawText(canvas, ShortCutText, t, flags);
    }
}

void TZoSkinObject::Invalidate() {
    // Painting is left to the control, which receives this element's address in the message.
    // Without a parent control the call does nothing.
    if (Visible && FParentControl)
        FParentControl->Perform(WM_INVALIDATESKINOBJECT, 0, LPARAM(this));
}

// ---- Regions ----------------------------------------------------------------------------
HRGN TZoSkinObject::GetRegion() {
    // An element without area yields nullptr, so callers must check before combining. A masked
    // container returns the union of its visible children, which is an empty region rather than
    // nullptr when none contributes.
    if (FWidth <= 0 || FHeight <= 0) return nullptr;
    if (GetCount() == 0 || DrawIfOwner || !Masked) return CreateRegion();
    HRGN result = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < GetCount(); ++i) {
        TZoSkinObject* c = GetObject(i);
        if (!c || !c->Visible) continue;
        if (HRGN part = c->GetRegion()) {
            CombineRgn(result, result, part, RGN_OR);
            // CombineRgn copies the shape into result, so the part still belongs to this loop and
            // would leak without this call.
            DeleteObject(part);
        }
    }
    return result;
}

HRGN TZoSkinObject::CreateRegion() { return CreateRectRgnIndirect(GetBoundsRect()); }

// ---- Hue and charset --------------------------------------------------------------------
void TZoSkinObject::HueColor(TColor& c, int delta, bool always) {
    // clNone means "no colour" and must survive a hue change, or an unfilled element would start
    // painting a background; always overrides that.
    if (!always && c == clNone) return;
    c = KColorToColor(::ChangeHue(KColor(c, 255), delta));
}

void TZoSkinObject::ChangeHue(int delta) {
    // The shift is applied to the stored colours, so repeated calls add up and the starting
    // colours are not kept.
    HueColor(Color, delta);
    TColor fc = FFont->Color();
    if (fc != clNone) {
        HueColor(fc, delta);
        FFont->SetColor(fc);
    }
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->ChangeHue(delta);
}

void TZoSkinObject::SetCharset(TFontCharset charset) {
    GetFont()->SetCharset(charset);
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->SetCharset(charset);
}

void TZoSkinObject::AfterLoad() {
    // The base only passes the call on; an override that leaves this out cuts its children off
    // from AfterLoad().
    for (int i = 0; i < GetCount(); ++i)
        if (TZoSkinObject* c = GetObject(i)) c->AfterLoad();
}

void TZoSkinObject::ResolveLink(std::unique_ptr<TZoBitmapLink>& link, bool withMargins) {
    if (!FBitmaps || !link) return;
    // The unresolved link serves as the search key. If nothing is found it stays in place, name
    // and rectangle intact.
    TZoBitmapLink* found = FBitmaps->GetBitmapLink(link->Name, link->Rect);
    if (!found) return;
    // The link takes ownership of the found object and deletes the old one, so the old link's name
    // and rectangle must not be used past this point.
    link.reset(found);
    if (withMargins)
        link->CheckingMasked(TRect{MarginLeft, MarginTop, MarginRight, MarginBottom});
    else
        link->CheckingMasked();
}

// ---- Decorator and text direction -------------------------------------------------------
TZoCustomForm* TZoSkinObject::GetSkinForm() const {
    if (!FParentControl) return nullptr;
    // The control answers with a pointer as the message result; a result of 0 reads as nullptr,
    // which callers treat as "no decorator".
    return reinterpret_cast<TZoCustomForm*>(FParentControl->Perform(WM_GETSKINFORM, 0, 0));
}

bool TZoSkinObject::UseRightToLeftAlignment() const {
    // Alignment flips for every mode but bdLeftToRight, while the reading order below changes for
    // bdRightToLeft alone. Both need a Middle East system locale.
    return SysLocale().MiddleEast && FBiDiMode != bdLeftToRight;
}

bool TZoSkinObject::UseRightToLeftReading() const {
    return SysLocale().MiddleEast && FBiDiMode == bdRightToLeft;
}

unsigned TZoSkinObject::DrawTextBiDiModeFlagsReadingOnly() const {
    return UseRightToLeftReading() ? 0x20000u : 0u;
}

unsigned TZoSkinObject::DrawTextBiDiModeFlags(unsigned flags) const {
    // Swaps left and right and leaves centred text alone: 0x24 becomes 0x26, 0x26 becomes 0x24,
    // and 0x25 stays.
    if (UseRightToLeftAlignment()) {
        if (flags & 2u)
            flags &= ~2u;
        else if (!(flags & 1u))
            flags |= 2u;
    }
    return flags | DrawTextBiDiModeFlagsReadingOnly();
}

// ---- Copying ----------------------------------------------------------------------------
TZoSkinObject* TZoSkinObject::CreateCopy(TComponent* AOwner) {
    // The class is found by ClassName() so that the copy has the source's dynamic type, not the
    // static type of the call.
    TZoSkinObjectClass cls = GetSkinObjectClass(ClassName());
    if (!cls) return nullptr;
    TZoSkinObject* copy = cls->Create(AOwner);
    try {
        copy->Assign(this);
    } catch (...) {
        // The half-filled copy already has an owner; deleting it here keeps a failed copy from
        // staying in the owner's tree.
        delete copy;
        throw;
    }
    return copy;
}

void TZoSkinObject::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TZoSkinObject*>(Source);
    if (!s) return TComponent::Assign(Source);
    // Text, ShortCutText, Visible, Enabled, the state and the parent control are not taken over
    // here, so a fresh copy starts with their defaults.
    SetName(s->Name());
    Masked = s->Masked;
    Align = s->Align;
    Kind = s->Kind;
    FBitmaps = s->FBitmaps;
    Color = s->Color;
    DrawIfOwner = s->DrawIfOwner;
    FFont->Assign(s->FFont.get());
    TextAlign = s->TextAlign;
    TextEffect = s->TextEffect;
    TextMarginLeft = s->TextMarginLeft;
    TextMarginRight = s->TextMarginRight;
    TextMarginTop = s->TextMarginTop;
    MarginLeft = s->MarginLeft;
    MarginTop = s->MarginTop;
    MarginRight = s->MarginRight;
    MarginBottom = s->MarginBottom;
    // Child copies are owned by this element and appended; children it already has remain. A child
    // whose class is not registered is left out.
    for (int i = 0; i < s->GetCount(); ++i)
        if (TZoSkinObject* c = s->GetObject(i)) c->CreateCopy(this);
    // The fields are written directly, since SetBoundsRect() would lay out the children again,
    // although their copies already carry the source's positions.
    FLeft = s->FLeft;
    FTop = s->FTop;
    FWidth = s->FWidth;
    FHeight = s->FHeight;
}

// ---- Shared helpers ---------------------------------------------------------------------
namespace zoskin {

std::unique_ptr<TZoBitmapLink> NewLink() { return std::make_unique<TZoBitmapLink>(); }
std::unique_ptr<TFont> NewFont() { return std::make_unique<TFont>(); }

void AssignLink(std::unique_ptr<TZoBitmapLink>& dst, const std::unique_ptr<TZoBitmapLink>& src) {
    // A null source leaves dst as it is; otherwise dst must already hold a link, since it is
    // dereferenced.
    if (src) dst->Assign(src.get());
}

bool LinkAssigned(const std::unique_ptr<TZoBitmapLink>& l) { return l && l->Assigned(); }

// An empty source rectangle draws nothing. The image must not be null. In the centred case a
// 16-pixel source in a 40-pixel destination starts 12 pixels in, and in a 10-pixel one it starts 3
// pixels before the edge.
void DrawPiece(TCanvas* canvas, TZoBitmap* image, const TRect& src, const TRect& dst,
               TscTileStyle style, bool transparent) {
    if (src.Width() <= 0 || src.Height() <= 0) return;
    switch (style) {
        case tsTile: image->DrawTile(canvas, dst, src, transparent); break;
        case tsStretch: image->Draw(canvas, dst, src, transparent); break;
        default:  // unscaled, centred in its destination
            image->Draw(canvas, dst.Left + (dst.Width() - src.Width()) / 2,
                        dst.Top + (dst.Height() - src.Height()) / 2, src, transparent);
            break;
    }
}

HRGN ShapedRegion(TZoSkinObject* obj) {
    const TRect saved = obj->GetBoundsRect();
    HRGN result = nullptr;
    {
        // The element really is moved for the drawing, and its aligned children with it; the guard
        // puts the bounds back even if drawing throws.
        auto restore = ScopeExit([&] { obj->SetBoundsRect(saved); });
        obj->SetBoundsRect({0, 0, saved.Width(), saved.Height()});
        TZoBitmap shape;
        shape.SetSize(saved.Width(), saved.Height());
        shape.Clear(ckTransparent);
        obj->Draw(shape.Canvas());
        // The shape was drawn at the origin so that the bitmap needs only the element's size; the
        // saved corner shifts the region back to its place.
        result = CreateRegionFromBitmap(&shape, saved.Left, saved.Top);
    }
    return result;
}

// Works in two steps: the window state sets Visible outright, then the border icons can only hide.
// A restore button on a maximized form is shown by the first step and hidden again if kbiMaximize
// is absent. Without a form decorator Visible is left alone.
void ApplyCaptionButtonState(TZoSkinObject* button, TZoAction action, TZoState state) {
    TZoCustomForm* form = button->GetSkinForm();
    if (!form) return;
    auto hideFor = [&](std::initializer_list<TZoAction> hidden) {
        button->Visible = std::find(hidden.begin(), hidden.end(), action) == hidden.end();
    };
    switch (state) {
        case ssNormal: hideFor({sbaRestore, sbaRollDown}); break;
        case ssMaximized: hideFor({sbaMaximize, sbaRollDown}); break;
        case ssMinimized: hideFor({sbaMinimize, sbaMaximize, sbaRollUp, sbaRollDown}); break;
        case ssRollup: hideFor({sbaRestore, sbaRollUp}); break;
        // States such as ssHot say nothing about the window, so Visible keeps its value, but the
        // icon check below still runs.
        default: break;
    }
    // Opposite actions share an icon: restore goes with kbiMaximize and roll-down with kbiRollup.
    // Actions absent from the table, such as sbaCustom, are not hidden by icons.
    struct Need {
        TZoAction action;
        TZoBorderIcon icon;
    } static const needs[] = {
        {sbaClose, kbiClose}, {sbaHelp, kbiHelp}, {sbaMinimize, kbiMinimize},
        {sbaMaximize, kbiMaximize}, {sbaRestore, kbiMaximize}, {sbaRollUp, kbiRollup},
        {sbaRollDown, kbiRollup}, {sbaTray, kbiTray}, {sbaSysMenu, kbiSystemMenu},
    };
    for (const Need& n : needs)
        if (n.action == action && !form->BorderIcons().Contains(n.icon)) button->Visible = false;
}

void CloseForm(TZoSkinObject* button) {
    if (TZoCustomForm* form = button->GetSkinForm()) form->Close();
}

// The result tells whether the action was handled: false without a form decorator and for sbaNone
// or sbaRollPanel, true for sbaCustom even when no handler is set.
bool RunCaptionAction(TZoSkinObject* button, TZoAction action) {
    TZoCustomForm* form = button->GetSkinForm();
    if (!form) return false;
    switch (action) {
        case sbaClose: form->Close(); break;
        case sbaHelp: form->Help(); break;
        case sbaMinimize: form->Minimize(); break;
        case sbaMaximize: form->Maximize(); break;
        case sbaRestore: case sbaRollDown: form->Restore(); break;
        case sbaRollUp: form->Rollup(); break;
        case sbaTray: form->MinToTray(); break;
        case sbaSysMenu: form->SysMenu(); break;
        case sbaCustom:
            if (form->OnCustomAction) form->OnCustomAction(form, button);
            break;
        default: return false;
    }
    return true;
}

void DrawSysMenuIcon(TZoSkinObject* button, TCanvas* canvas) {
    // The icon is drawn only when the parent control is itself a form; other controls that show
    // the element get none.
    if (!dynamic_cast<TCustomForm*>(button->ParentControl())) return;
    // Forms here carry no icon of their own: the application's, at the small-icon size.
    TIcon* icon = Application ? Application->Icon() : nullptr;
    if (!icon || icon->Empty()) return;
    // The icon takes 16 x 16 pixels from the button's top left corner, whatever the button's own
    // size.
    canvas->StretchDraw({button->Left(), button->Top(), button->Left() + 16, button->Top() + 16}, icon);
}

}  // namespace zoskin
