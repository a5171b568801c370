// The skinned form: choosing and copying the element, shape, client area, hit test, frame and
// client painting, the mouse on the elements, the hover timer and the skin messages.
#include "skin/ZoSkinForms.h"

#include <algorithm>

#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoSkinEngine.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoUtils.h"

namespace {

TZoState ElementState(TZoWindowState s) {
    switch (s) {
    case kwsMaximized: return ssMaximized;
    case kwsMinimized: case kwsTray: return ssMinimized;
    case kwsRollup: return ssRollup;
    default: return ssNormal;
    }
}

// Every link element of the tree that lies in an owner element, depth first.
template <class F>
void ForEachLink(TZoSkinObject* o, F f) {
    for (int i = 0; i < o->GetCount(); ++i) {
        TZoSkinObject* c = o->GetObject(i);
        if (!c) continue;
        if (auto* link = dynamic_cast<TZoLinkSkinObject*>(c)) f(link, o);
        ForEachLink(c, f);
    }
}

}  // namespace

TZoSkinForm::TZoSkinForm(TComponent* AOwner) : TZoCustomForm(AOwner), timer_(std::make_unique<TTimer>(nullptr)) {
    timer_->SetInterval(100);
    timer_->SetEnabled(!Designing());
    timer_->SetOnTimer([this](TObject* s) { DoTimer(s); });
}

TZoSkinForm::~TZoSkinForm() {
    SetDestroying();
    timer_.reset();
    formObject_.reset();
    if (engine_) engine_->RemoveFreeNotification(this);
}

TCustomForm* TZoSkinForm::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

bool TZoSkinForm::MaximizedMDIChild() {
    TCustomForm* form = OwnerForm();
    return form && form->FormStyle() == fsMDIChild && WindowState() == kwsMaximized;
}

bool TZoSkinForm::UseSkin() {
    if (Destroying() || Loading() || !engine_ || !formObject_) return false;
    TZoSkinSource* src = engine_->Source();
    return src && src->Usable();
}

void TZoSkinForm::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == engine_) {
        // The engine frees its skin with itself: nothing may point into it any more.
        engine_ = nullptr;
        DropSkin();
        BindMenus(true);
        if (!Destroying()) Update();
    }
}

void TZoSkinForm::DropSkin() {
    hover_ = pressed_ = client_ = title_ = nullptr;
    formObject_.reset();
}

void TZoSkinForm::BindMenus(bool Drop) {
    TZoCustomMenuBar* bar = MenuBar();
    if (!bar) return;
    BindSkinItems(bar->Items(), engine_, Drop);
    if (Drop) return;
    bar->View()->CalcSize();
    bar->Invalidate();
}

// ---- Choosing the skin -------------------------------------------------------------------------
void TZoSkinForm::SetSkinEngine(TZoSkinEngine* Value) {
    if (Value != engine_) {
        if (engine_) engine_->RemoveFreeNotification(this);
        engine_ = Value;
        if (engine_) engine_->FreeNotification(this);
    }
    TCustomForm* form = OwnerForm();
    TZoSkinSource* src = engine_ ? engine_->Source() : nullptr;
    DropSkin();
    if (src && src->Usable()) {
        TZoSkinObject* chosen = skinObject_ == "Form" ? src->GetForm() : nullptr;
        if (!chosen) chosen = src->GetObjectByName(skinObject_);
        if (!chosen) chosen = src->GetForm();
        if (chosen) formObject_.reset(chosen->CreateCopy(nullptr));
        if (formObject_) {
            formObject_->SetParentControl(dynamic_cast<TWinControl*>(Owner()));
            title_ = formObject_->FindObjectByKind(skTitle);
            client_ = formObject_->FindObjectByKind(skClient);
            if (form) {
                form->Font()->Assign(formObject_->GetFont());
                form->SetColor(formObject_->Color);
            }
        }
    } else if (form) {
        form->SetColor(clBtnFace);
    }
    if (UseSkin() && !client_) TakeFixedSize();
    Update();
}

void TZoSkinForm::TakeFixedSize() {
    TCustomForm* form = OwnerForm();
    if (!form || !formObject_ || client_) return;
    // An element of no size would leave a form of no size: the form keeps its own.
    const int w = formObject_->Width(), h = formObject_->Height();
    if (w <= 0 || h <= 0) return;
    const int band = ShadowShown() ? Shadow()->Size() : 0;
    form->SetBounds(form->Left(), form->Top(), w + band, h + band);
}

void TZoSkinForm::DoLoaded() {
    if (BorderStyle() == kbsToolWindow) {
        skinObject_ = "ToolWindow";
        SetSkinEngine(engine_);
    }
    TZoCustomForm::DoLoaded();
    TakeFixedSize();
    UpdateControls();
}

TZoCustomItem* TZoSkinForm::CreateMenuItem(TComponent* AOwner) {
    auto* item = new TZoSkinItem(AOwner);
    item->SetSkinEngine(engine_);
    return item;
}

// ---- Repainting --------------------------------------------------------------------------------
void TZoSkinForm::InvalidateObject(TZoSkinObject* Element) {
    if (!UseSkin() || !Element || Element->Kind == skClient) return;
    if (MaximizedMDIChild() && dynamic_cast<TZoSkinObject*>(Element->Owner()) && client_ &&
        !client_->FindObjectByName(Element->Name()))
        return;
    UpdateNonClientArea();
}

void TZoSkinForm::FollowClientElement() {
    TCustomForm* form = GetForm();
    if (reframing_ || Loading() || !client_ || !form || !form->OwnFrame() || !form->HandleAllocated()) return;
    // A rolled element sized itself only: its siblings, the client among them, line up again.
    formObject_->Aligning();
    // Margins, so that a size the window has not taken yet is no move.
    const TRect c = GetClientBounds(), own = form->OwnClientRect();
    if (c.Left == own.Left && c.Top == own.Top && FullWidth() - c.Right == form->Width() - own.Right &&
        FullHeight() - c.Bottom == form->Height() - own.Bottom)
        return;
    reframing_ = true;
    auto done = ScopeExit([this] { reframing_ = false; });
    form->FrameChanged();
}

void TZoSkinForm::UpdateForm() {
    if (Loading()) return;
    UpdateNonClientArea();
    TCustomForm* form = GetForm();
    if (!form) return;
    TWinControl* client = MDIClient();
    (client ? static_cast<TWinControl*>(client) : form)->Invalidate();
}

void TZoSkinForm::UpdateControls() {
    TCustomForm* form = OwnerForm();
    if (Loading() || !form) return;
    for (int i = 0; i < form->ComponentCount(); ++i) {
        TComponent* c = form->Components(i);
        if (auto* frame = dynamic_cast<TCustomFrame*>(c)) {
            frame->SetColor(UseSkin() ? formObject_->Color : form->Color());
            frame->Perform(WM_INVALIDATESKINOBJECT, 0, 0);
        } else if (auto* win = dynamic_cast<TWinControl*>(c)) {
            if (win->HandleAllocated()) SendMessage(win->Handle(), WM_INVALIDATESKINOBJECT, 0, 0);
            else win->Perform(WM_INVALIDATESKINOBJECT, 0, 0);
        } else if (auto* control = dynamic_cast<TControl*>(c)) {
            control->Perform(WM_INVALIDATESKINOBJECT, 0, 0);
        }
    }
}

void TZoSkinForm::UpdateLinkedObject() {
    TCustomForm* form = OwnerForm();
    if (!UseSkin() || !form) return;
    const TRect client = GetClientBounds();
    ForEachLink(formObject_.get(), [&](TZoLinkSkinObject* link, TZoSkinObject* owner) {
        TControl* control = form->FindChildControl(link->LinkControl);
        if (!control) return;
        TRect shown;
        IntersectRect(shown, link->GetBoundsRect(), owner->GetBoundsRect());
        TRect r{};
        if (shown.Width() > 0 && shown.Height() > 0) {
            r = link->GetBoundsRect();
            OffsetRect(r, -client.Left, -client.Top);
        }
        control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    });
}

// ---- Layout ------------------------------------------------------------------------------------
void TZoSkinForm::LayOut() {
    // A skin with a client follows the form's size. Before the form has a size nothing is
    // laid out: the corner elements keep their places only through sizes above nothing.
    if (client_ && Width() > 0 && Height() > 0) formObject_->SetBoundsRect({0, 0, Width(), Height()});
}

void TZoSkinForm::FollowWindowState() {
    formObject_->SetActive(CaptionActive());
    formObject_->SetState(ElementState(WindowState()));
}

HRGN TZoSkinForm::GetRegion() {
    if (UseSkin() && !MaximizedMDIChild() && BorderStyle() != kbsNone) {
        // The shape is that of the buttons the new state shows, where they then stand.
        FollowWindowState();
        LayOut();
        UpdateLinkedObject();
        HRGN r = formObject_->GetRegion();
        if (!r) r = CreateRectRgn(0, 0, 0, 0);
        shape_ = r->Rects;
        return r;
    }
    if (client_) client_->SetBoundsRect({0, 0, Width(), Height()});
    return TZoCustomForm::GetRegion();
}

TRect TZoSkinForm::GetClientBounds() {
    if (MaximizedMDIChild() || !UseSkin() || BorderStyle() == kbsNone) return TZoCustomForm::GetClientBounds();
    if (!client_) return {0, 0, Width(), Height()};
    // The elements are laid out for the form's size before their place is read.
    LayOut();
    if (client_->Left() * client_->Top() != 0) return client_->GetBoundsRect();
    return TZoCustomForm::GetClientBounds();
}

TRect TZoSkinForm::GetCaptionButtonRect(TZoBorderIcon Icon) {
    // The skin's own buttons stand in their place.
    if (UseSkin()) return {};
    return TZoCustomForm::GetCaptionButtonRect(Icon);
}

TPoint TZoSkinForm::GetMinTrackSize() {
    const TPoint least = TZoCustomForm::GetMinTrackSize();
    if (!UseSkin() || client_) return least;
    // A fixed-size skin may be smaller than the plain frame's least size.
    return {std::min(least.X, std::max(1, formObject_->Width())), std::min(least.Y, std::max(1, formObject_->Height()))};
}

TRect TZoSkinForm::GetMaximizedRect() {
    TCustomForm* form = GetForm();
    if (!UseSkin() || !form || form->FormStyle() == fsMDIChild) return TZoCustomForm::GetMaximizedRect();
    return GetRectOfMonitorContainingWindow(form->Handle(), !StayOnTop());
}

int TZoSkinForm::GetHitTest(int X, int Y) {
    if (!UseSkin()) return TZoCustomForm::GetHitTest(X, Y);
    TZoSkinObject* e = formObject_->FindObjectByPoint({X, Y});
    if (!e) return 0;
    switch (e->Kind) {
    case skCaption: case skTitle: return 1;
    case skLeft: return 2;
    case skTop: return 3;
    case skRight: return 4;
    case skBottom: return 5;
    case skTopLeft: return 7;
    case skTopRight: return 8;
    case skBottomLeft: return 9;
    case skBottomRight: return 10;
    case skSysButton: return 18;  // HTBORDER: the element acts, the platform does not
    default: return 0;
    }
}

// ---- Painting ----------------------------------------------------------------------------------
void TZoSkinForm::PaintNonClientArea(TCanvas* Canvas) {
    if (!UseSkin() || MaximizedMDIChild() || BorderStyle() == kbsNone)
        return TZoCustomForm::PaintNonClientArea(Canvas);
    TZoSkinObject* form = formObject_.get();
    FollowWindowState();
    if (title_) title_->Text = Caption();
    if (client_) client_->Visible = false;
    auto show = ScopeExit([this] {
        if (client_) client_->Visible = true;
    });
    // Where the skin's picture is see-through inside the window's shape (its corners, as a
    // rule) the form's colour shows, not what the buffer, the shadow's band or the copy of
    // the screen left there.
    if (TCustomForm* owner = OwnerForm())
        for (const TRect& r : shape_) FillRect(Canvas, r, owner->Color());
    if (Performance() != ksfpNoBuffer || !client_) {
        form->Draw(Canvas);
        return;
    }
    // The band above the client is composed apart, so that the caption does not flicker. It
    // goes on last, whole: drawing the rest first with the band clipped out cannot cover the
    // caption's text, whatever a drawing routine makes of the clip.
    const int top = client_->Top();
    if (Width() <= 0 || top <= 0) {
        form->Draw(Canvas);
        return;
    }
    TZoBitmap band;
    band.SetSize(Width(), top);
    band.Clear(ckTransparent);
    form->Draw(band.Canvas());
    {
        const int saved = SaveDC(Canvas);
        auto restore = ScopeExit([&] { RestoreDC(Canvas, saved); });
        ExcludeClipRect(Canvas, 0, 0, Width(), top);
        form->Draw(Canvas);
    }
    band.Draw(Canvas, 0, 0, {0, 0, Width(), top}, true);
}

void TZoSkinForm::PaintClientArea() {
    TCanvas* c = Canvas();
    if (!UseSkin() || !c) return TZoCustomForm::PaintClientArea();
    if (client_) {
        client_->SetActive(CaptionActive());
        OffsetViewportOrgEx(c, -client_->Left(), -client_->Top(), nullptr);
        auto back = ScopeExit([&] { OffsetViewportOrgEx(c, client_->Left(), client_->Top(), nullptr); });
        client_->Draw(c);
        return;
    }
    formObject_->SetActive(CaptionActive());
    formObject_->Draw(c);
}

// ---- The mouse on the elements -----------------------------------------------------------------
TZoSkinObject* TZoSkinForm::ElementAt(int X, int Y, int& EX, int& EY) {
    if (!UseSkin()) return nullptr;
    TZoSkinObject* e = formObject_->FindObjectByPoint({X, Y});
    if (e) EX = X - e->Left(), EY = Y - e->Top();
    return e;
}

void TZoSkinForm::NCMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    auto alive = AliveToken();
    TZoCustomForm::NCMouseDown(Button, Shift, X, Y);
    if (alive.expired()) return;
    int x = 0, y = 0;
    TZoSkinObject* e = ElementAt(X, Y, x, y);
    pressed_ = e;
    if (!e) return;
    if (Shift.Contains(ssDouble)) e->MouseDouble(Button, x, y);
    else e->MouseDown(Button, x, y);
}

void TZoSkinForm::NCMouseMove(TShiftState Shift, int X, int Y) {
    auto alive = AliveToken();
    TZoCustomForm::NCMouseMove(Shift, X, Y);
    if (alive.expired()) return;
    int x = 0, y = 0;
    TZoSkinObject* e = ElementAt(X, Y, x, y);
    if (!e) return;
    // While a button is held only the element it went down on hears the mouse.
    if ((Shift.Contains(ssLeft) || Shift.Contains(ssRight)) && e != pressed_) return;
    e->MouseMove(Shift, x, y);
}

void TZoSkinForm::NCMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    auto alive = AliveToken();
    TZoCustomForm::NCMouseUp(Button, Shift, X, Y);
    if (alive.expired()) return;
    int x = 0, y = 0;
    TZoSkinObject* e = ElementAt(X, Y, x, y);
    TZoSkinObject* pressed = pressed_;
    pressed_ = nullptr;
    // The button's action may close the form and free this decorator.
    if (e && e == pressed) e->MouseUp(Button, x, y);
    if (!alive.expired()) FollowClientElement();
}

void TZoSkinForm::DoTimer(TObject*) {
    if (!CaptionActive() || !UseSkin()) return;
    const TPoint p = NormalizePoint(GetCursorPos());
    TZoSkinObject* e = formObject_->FindObjectByPoint(p);
    auto alive = AliveToken();
    if (!e) {
        if (TZoSkinObject* old = hover_) {
            hover_ = nullptr;
            old->MouseLeave();
        }
        return;
    }
    if (e == hover_ || !e->Visible) return;
    if (TZoSkinObject* old = hover_) old->MouseLeave();
    if (alive.expired() || !formObject_) return;
    hover_ = e;
    if (!pressed_ || pressed_ == e) e->MouseHover();
}

// ---- Skin messages -----------------------------------------------------------------------------
void TZoSkinForm::HookMessage(TMessage& m) {
    switch (m.Msg) {
    case WM_SKINCHANGE:
        if (engine_ && m.LParam == LPARAM(engine_)) {
            SetSkinEngine(engine_);
            BindMenus(false);
            timer_->SetEnabled(!Designing());
            if (TCustomForm* form = GetForm(); form && WindowState() == kwsMaximized) {
                const TRect r = GetMaximizedRect();
                form->SetBounds(r.Left, r.Top, r.Width(), r.Height());
            }
        }
        break;
    case WM_BEFORECHANGE:
        if (engine_ && m.LParam == LPARAM(engine_)) {
            auto alive = AliveToken();
            timer_->SetEnabled(false);
            if (Application) Application->ProcessMessages();
            if (alive.expired()) return;
            DropSkin();
            BindMenus(true);
            if (Application) Application->ProcessMessages();
            if (alive.expired()) return;
        }
        break;
    case WM_INVALIDATESKINOBJECT:
        if (m.LParam) InvalidateObject(reinterpret_cast<TZoSkinObject*>(m.LParam));
        break;
    default: break;
    }
    TZoCustomForm::HookMessage(m);
}
