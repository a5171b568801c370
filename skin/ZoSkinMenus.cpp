// Skinned menu items and their drop-down window.
#include "skin/ZoSkinMenus.h"

#include <memory>

#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoMenuViews.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoUtils.h"

namespace {

// The source's elements are usable: present, not being replaced, not empty.
TZoSkinSource* LiveSource(TZoSkinEngine* engine) {
    if (!engine) return nullptr;
    TZoSkinSource* s = engine->Source();
    return s && s->Usable() ? s : nullptr;
}

// A row that is not hot is drawn normal, whatever Hovering says. A hot row is ssHot when Hovering
// is set and ssFocused otherwise.
TZoState ItemState(bool hot, bool hovering) {
    if (!hot) return ssNormal;
    return hovering ? ssHot : ssFocused;
}

WideString ShortCutText(TShortCut s) { return cp949::ToWide(ShortCutToText(s)); }

// An element without a font leaves the canvas font as it was. Callers that measure text must call
// this first, since the width depends on the font selected.
void UseElementFont(TCanvas* c, TZoSkinObject* o) {
    if (TFont* f = o->GetFont()) c->SetFont(f);
}

// The same element is drawn again and again with different content, so bounds, text and state are
// all set afresh before each draw; anything left out would show what the previous draw put there.
void Prepare(TZoSkinObject* o, const TRect& r, const WideString& text, TZoState state) {
    o->SetBoundsRect(r);
    o->Text = text;
    o->SetState(state);
}

// The sub-menu arrow in the rightmost column, in the canvas font's colour.
void DrawSubMenuArrow(TCanvas* c, const TRect& r) {
    // A row narrower than the arrow column gives its whole width to the strip; an empty row is
    // left before a bitmap of no size is made.
    const int w = std::min(kArrowColumn, r.Width()), h = r.Height();
    if (w <= 0 || h <= 0) return;
    TBitmap strip(w, h, pf32bit);
    TRect s{0, 0, w, h};
    // The frame control is drawn black on white, so the strip serves as a mask: black pixels are
    // the arrow and the rest is background.
    strip.Canvas()->Brush()->SetColor(clWhite);
    strip.Canvas()->FillRect(s);
    DrawFrameControl(strip.Canvas(), s, DFC_MENU, DFCS_MENUARROW);
    const TColor ink = c->Font()->Color();
    // Only the mask's black pixels are copied, so the row's own background stays around the arrow.
    // The strip is set against the right edge: with w = 10 and r.Right = 200, column 0 lands at x
    // = 190 and column 9 at 199.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((ColorToRGB(strip.Canvas()->Pixels(x, y)) & 0xFFFFFF) == 0) c->SetPixels(r.Right - w + x, r.Top + y, ink);
}

// The icon of an MDI child's icon item: the child's, the application's, else the system's.
void DrawChildIcon(TCanvas* c, TZoCustomItem* item, const TRect& r) {
    TIcon* icon = nullptr;
    if (auto* deco = dynamic_cast<TZoCustomForm*>(item->ActiveMDIForm())) icon = deco->GetIcon();
    // An icon object that holds no image counts as no icon, both here and in the next step.
    if ((!icon || icon->Empty()) && Application) icon = Application->Icon();
    HICON handle = icon && !icon->Empty() ? CopyIcon(icon->Handle()) : LoadIcon(nullptr, IDI_APPLICATION);
    if (!handle) return;
    int w = GetSystemMetrics(SM_CXSMICON), h = GetSystemMetrics(SM_CYSMICON);
    if (w == 0) w = GetSystemMetrics(SM_CXSIZE);
    if (h == 0) h = GetSystemMetrics(SM_CYSIZE);
    TRect box{0, 0, 16, 16};
    RectCenter(box, r);
    DrawIconEx(c, box.Left, box.Top, handle, w, h);
    DestroyIcon(handle);
}

}  // namespace

// ---- TZoSkinItem -------------------------------------------------------------------------------
TZoSkinItem::TZoSkinItem(TComponent* AOwner) : TZoCustomItem(AOwner) {}

// The engine must forget this item before it is gone, or it would later notify a freed object.
// With the destroying flag set first, UseSkin answers false for the rest of the teardown.
TZoSkinItem::~TZoSkinItem() {
    SetDestroying();
    if (engine_) engine_->RemoveFreeNotification(this);
}

void TZoSkinItem::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomItem::Notification(AComponent, Operation);
    // The null test matters: an item without an engine would otherwise match a null component.
    if (Operation == opRemove && AComponent && AComponent == engine_) {
        engine_ = nullptr;
        ClearElements();
    }
}

// The pointers are not owned, so they are only forgotten, not freed. The null menuBar_ also makes
// the next UseSkin try to bind again.
void TZoSkinItem::ClearElements() { menuBar_ = popupMenu_ = barItem_ = popupItem_ = separator_ = nullptr; }

// Clearing comes first, so that a missing source or a name the skin lacks leaves null and not an
// element of the earlier skin. The generation is noted with the pointers, which lets UseSkin tell
// later whether they still belong to the source.
void TZoSkinItem::BindElements() {
    ClearElements();
    TZoSkinSource* src = LiveSource(engine_);
    if (!src) return;
    generation_ = src->Generation();
    menuBar_ = src->GetObjectByName("MenuBar");
    popupMenu_ = src->GetObjectByName("PopupMenu");
    if (menuBar_) barItem_ = menuBar_->FindObjectByName(IsToolbar() ? "ToolbarItem" : "Item");
    if (popupMenu_) {
        popupItem_ = popupMenu_->FindObjectByName("Item");
        separator_ = popupMenu_->FindObjectByName("Separator");
    }
}

void TZoSkinItem::SetSkinEngine(TZoSkinEngine* Value) {
    if (Value != engine_) {
        if (engine_) engine_->RemoveFreeNotification(this);
        engine_ = Value;
        if (engine_) engine_->FreeNotification(this);
    }
    // Binding is done even when the engine is the same one: after a skin change the form passes
    // the engine it already has, and the elements must still be looked up again.
    BindElements();
    for (int i = 0; i < Count(); ++i)
        if (auto* child = dynamic_cast<TZoSkinItem*>(Items(i))) child->SetSkinEngine(Value);
}

// The engine and its free notification are kept, only the element pointers go, here and in the
// skinned children. A later SetSkinEngine with the same engine is enough to bind them again.
void TZoSkinItem::DropSkinObjects() {
    ClearElements();
    for (int i = 0; i < Count(); ++i)
        if (auto* child = dynamic_cast<TZoSkinItem*>(Items(i))) child->DropSkinObjects();
}

// This is more than a query: it may rebind the elements, so the drawing and measuring methods call
// it before they touch any element pointer. If the item was bound at generation 4 and the source
// is now at 5, the old pointers are replaced here before use.
bool TZoSkinItem::UseSkin() {
    if (Destroying() || (ComponentState() & csLoading)) return false;
    TZoSkinSource* src = LiveSource(engine_);
    if (!src) return false;
    // Bound to a skin that has been replaced since: those elements are gone.
    if (generation_ != src->Generation() || !menuBar_ || !popupMenu_) BindElements();
    // Both menu elements are required, but their inner elements may still be null, which is why
    // callers test barItem_ or popupItem_ as well.
    return menuBar_ && popupMenu_;
}

TZoPopupWindow* TZoSkinItem::CreatePopupWindowClass(TComponent* AOwner, TZoItemView* ParentView) {
    return new TZoSkinPopupWindow(AOwner, this, ParentView);
}

void TZoSkinItem::CalcSize(TCanvas* Canvas, TZoItemView* View, int& Width, int& Height) {
    if (!Canvas || !UseSkin()) return TZoCustomItem::CalcSize(Canvas, View, Width, Height);
    if (View && View->IsMenuBar()) {
        if (!barItem_) return TZoCustomItem::CalcSize(Canvas, View, Width, Height);
        UseElementFont(Canvas, barItem_);
        Width = TextWidth(Canvas, Caption(), 0) + barItem_->TextMarginLeft + barItem_->TextMarginRight;
        Height = barItem_->Height();
        // The MDI items are square and their caption does not count: an element 20 high gives an
        // item of 20 by 20.
        if (MDIButton != 0) Width = Height;
        return;
    }
    if (!popupItem_) return TZoCustomItem::CalcSize(Canvas, View, Width, Height);
    UseElementFont(Canvas, popupItem_);
    const int glyph = GetGlyphSize();
    // With a caption 80 wide and a glyph size of 20 the width is 80 + 20 + 42 = 142; a shortcut
    // text 45 wide makes it 187.
    Width = TextWidth(Canvas, Caption(), 0) + glyph + 42;
    if (ShortCut() != 0) Width += TextWidth(Canvas, ShortCutText(ShortCut()), 0);
    Height = popupItem_->Height();
    if (!IsLine() && Height < glyph - 4) Height = glyph + 4;
}

// DrawItem has already checked UseSkin and barItem_, so menuBar_ and barItem_ are not null here.
void TZoSkinItem::DrawBarItem(TCanvas* Canvas, TRect Rect, TZoState State) {
    if (MDIButton >= 1 && MDIButton <= 3) {
        // MDIButton is the index, 1 to 3; the first entry only fills place 0.
        static const char* const names[] = {"", "Close", "Restore", "Min"};
        TZoSkinObject* button = menuBar_->FindObjectByName(names[MDIButton]);
        if (!button) return;
        button->SetState(State);
        // The button keeps its own size and is only moved: one of 12 by 12 in a 20 by 20 item gets
        // a 4 pixel edge all round.
        TRect r = button->GetBoundsRect();
        RectCenter(r, Rect);
        button->SetBoundsRect(r);
        button->Draw(Canvas);
        return;
    }
    UseElementFont(Canvas, barItem_);
    Prepare(barItem_, Rect, Caption(), State);
    barItem_->Enabled = Enabled();
    barItem_->Draw(Canvas);
    if (MDIButton == 4) DrawChildIcon(Canvas, this, Rect);
}

void TZoSkinItem::DrawPopupItem(TCanvas* Canvas, TRect Rect, TZoState State) {
    UseElementFont(Canvas, popupItem_);
    Prepare(popupItem_, Rect, Caption(), State);
    if (IsLine()) {
        // A separator is never shown hot, so the state passed in is overridden.
        popupItem_->SetState(ssNormal);
        if (separator_) {
            // The separator element is given its own text back, so the item's "-" caption is not
            // drawn on it.
            Prepare(separator_, Rect, separator_->Text, ssNormal);
            separator_->Draw(Canvas);
        } else {
            popupItem_->Draw(Canvas);  // its "-" text is the separator line
        }
        return;
    }
    const int glyph = GetGlyphSize();
    popupItem_->Enabled = Enabled();
    // An item without a shortcut must set the empty text, or the shortcut of the item drawn before
    // would remain in the element.
    popupItem_->ShortCutText = ShortCut() != 0 ? ShortCutText(ShortCut()) : WideString();
    // The caption starts after the glyph column, and the shortcut ends before the sub-menu
    // arrow's column (the width measured leaves room for both): the element keeps the raised
    // margins.
    if (popupItem_->TextMarginLeft < glyph) popupItem_->TextMarginLeft = glyph;
    if (popupItem_->TextMarginRight < kArrowColumn) popupItem_->TextMarginRight = kArrowColumn;
    popupItem_->Draw(Canvas);
    // The element's font with its state's colour is the ink of the glyph and the arrow.
    UseElementFont(Canvas, popupItem_);
    TCustomImageList* list = GetImgList();
    // An image takes precedence over the check mark: a checked item with an image shows only the
    // image.
    const bool hasImage = list && ImageIndex() >= 0;
    const TRect box{Rect.Left, Rect.Top, Rect.Left + glyph, Rect.Bottom};
    if (hasImage)
        list->Draw(Canvas, box.Left + (box.Width() - list->Width()) / 2, box.Top + (box.Height() - list->Height()) / 2,
                   ImageIndex(), Enabled());
    else if (Checked())
        DrawMenuCheckMark(Canvas, box, Canvas->Font()->Color(), Canvas->Font()->Color());
    if (Count() > 0) DrawSubMenuArrow(Canvas, Rect);
}

void TZoSkinItem::DrawItem(TCanvas* Canvas, TZoItemView* View, TRect Rect, bool Hot, bool Hovering) {
    if (!Canvas || !UseSkin()) return TZoCustomItem::DrawItem(Canvas, View, Rect, Hot, Hovering);
    const TZoState state = ItemState(Hot, Hovering);
    if (View && View->IsMenuBar()) {
        if (!barItem_) return TZoCustomItem::DrawItem(Canvas, View, Rect, Hot, Hovering);
        return DrawBarItem(Canvas, Rect, state);
    }
    if (!popupItem_) return TZoCustomItem::DrawItem(Canvas, View, Rect, Hot, Hovering);
    DrawPopupItem(Canvas, Rect, state);
}

void TZoSkinItem::DrawScrollButton(TCanvas* Canvas, TZoItemView* View, TRect Rect, TZoMenuScrollButton Button,
                                   bool Pressed) {
    if (!Canvas || !UseSkin() || !popupItem_)
        return TZoCustomItem::DrawScrollButton(Canvas, View, Rect, Button, Pressed);
    // A copy is drawn so that the row element keeps its bounds, text and state.
    std::unique_ptr<TZoSkinObject> face(popupItem_->CreateCopy(nullptr));
    if (face) {
        Prepare(face.get(), Rect, WideString(), Pressed ? ssFocused : ssNormal);
        face->Draw(Canvas);
        // The state goes back to normal before the font is taken, so a pressed button's arrow does
        // not get the focused state's ink.
        face->SetState(ssNormal);
        UseElementFont(Canvas, face.get());
    }
    DrawMenuScrollArrow(Canvas, Rect, Button);
}

void BindSkinItems(TZoCustomItem* Root, TZoSkinEngine* Engine, bool Drop) {
    if (!Root) return;
    // A skinned item passes the call on to its skinned children itself, so the walk stops here;
    // below a plain item it goes on looking for skinned ones.
    if (auto* skinned = dynamic_cast<TZoSkinItem*>(Root)) {
        if (Drop) skinned->DropSkinObjects();
        else skinned->SetSkinEngine(Engine);
        return;
    }
    for (int i = 0; i < Root->Count(); ++i) BindSkinItems(Root->Items(i), Engine, Drop);
}

// ---- TZoSkinPopupWindow ------------------------------------------------------------------------
TZoSkinPopupWindow::TZoSkinPopupWindow(TComponent* AOwner, TZoSkinItem* Item, TZoItemView* ParentView)
    : TZoPopupWindow(AOwner, Item, ParentView), engine_(Item ? Item->SkinEngine() : nullptr) {
    if (engine_) engine_->FreeNotification(this);
    // This has to happen in this constructor: while the base constructor runs, a virtual call does
    // not yet reach this class's GetFormClass.
    MakeForm();  // the skinned decorator in place of the plain one
}

TZoSkinPopupWindow::~TZoSkinPopupWindow() {
    SetDestroying();
    if (engine_) engine_->RemoveFreeNotification(this);
}

void TZoSkinPopupWindow::Notification(TComponent* AComponent, TOperation Operation) {
    TZoPopupWindow::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == engine_) engine_ = nullptr;
}

TZoPopupFormClass TZoSkinPopupWindow::GetFormClass() const {
    // The cast relies on the function being given only windows of this class.
    return [](TZoPopupWindow* w) -> TZoPopupForm* { return new TZoSkinPopupForm(static_cast<TZoSkinPopupWindow*>(w)); };
}

// The element is looked up at each call and no pointer is kept, so nothing here has to be dropped
// on a skin change. Unlike the items, the window needs only "PopupMenu"; without "MenuBar" the
// frame is skinned while the rows are drawn plain.
bool TZoSkinPopupForm::UseSkin() const {
    TZoSkinSource* src = LiveSource(window_->SkinEngine());
    return src && src->GetObjectByName("PopupMenu");
}

TZoSkinObject* TZoSkinPopupForm::FrameObject() const {
    TZoSkinObject* popup = UseSkin() ? window_->SkinEngine()->Source()->GetObjectByName("PopupMenu") : nullptr;
    return popup ? popup->FindObjectByName("Frame") : nullptr;
}

TRect TZoSkinPopupForm::GetClientBounds() {
    if (!UseSkin()) return TZoPopupForm::GetClientBounds();
    const int w = window_->MenuWidth(), h = window_->MenuHeight();
    // A menu of 150 by 200 with all four margins at 4 gives {4, 4, 146, 196}; without a frame
    // element the edge is 3 pixels, {3, 3, 147, 197}.
    if (TZoSkinObject* f = FrameObject()) return {f->MarginLeft, f->MarginTop, w - f->MarginRight, h - f->MarginBottom};
    return {3, 3, w - 3, h - 3};
}

void TZoSkinPopupForm::PaintNonClientArea(TCanvas* Canvas) {
    if (!UseSkin()) return TZoPopupForm::PaintNonClientArea(Canvas);
    if (TZoSkinObject* f = FrameObject()) {
        // The frame element comes from the source and not from a copy, so it is sized to this
        // window before each draw.
        f->SetBoundsRect({0, 0, window_->MenuWidth(), window_->MenuHeight()});
        f->Draw(Canvas);
    }
}

// ---- Start-up ----------------------------------------------------------------------------------
void ZoSkinMenusStartUp() {
    // The factory makes the item without an owner, so whoever asks for it has to take charge of
    // it.
    RegisterClass("TZoSkinItem", [] { return static_cast<TPersistent*>(new TZoSkinItem(nullptr)); });
}

void ZoSkinMenusShutDown() { UnRegisterClass("TZoSkinItem"); }
