// zv: utf-8 literals
// TControl: bounds, visibility, font and colour, text, mouse messages, capture.
#include <cstdlib>
#include <cstring>
#include <string>
#include <QWidget>

#include "platform/graphics/QtBridge.h"

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/ScopeExit.h"

namespace {
// The one control that holds the mouse, or null. It is not owned; the destructor of TControl
// clears it so that it cannot dangle.
TControl* gCaptureControl = nullptr;
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), color_(clWindow), font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
    controlStyle_ = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    font_->OnChange = [this](TObject*) { FontChangedCallback(); };
    constraints_->OnChange = [this](TObject*) { ConstraintsChanged(); };
}

TControl::~TControl() {
    MarkFreed(this);
    DragControlFreed(this);
    if (gCaptureControl == this) gCaptureControl = nullptr;
    // Takes back the registration made in SetPopupMenu, or the menu would later notify a control
    // that no longer exists.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    if (parent_) parent_->RemoveControl(this);
    // Both callbacks capture this, while the font and the constraints are destroyed after this
    // body has run.
    font_->OnChange = nullptr;
    constraints_->OnChange = nullptr;
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // The menu is not owned, so the pointer has to be dropped when the menu goes away first.
    if (AComponent == popupMenu_) popupMenu_ = nullptr;
    // A freed action has already let go of its links.
    if (actionLink_ && (!actionLink_->Action() || AComponent == actionLink_->Action()))
        actionLink_.reset();
}

// ---- Actions ------------------------------------------------------------------------------
TBasicAction* TControl::Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
    // Null is not caught by this shortcut, so a link that has already lost its action is still
    // reset below.
    if (Value && Value == Action()) return;
    if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
    if (!Value) {
        actionLink_.reset();
        return;
    }
    if (!actionLink_) actionLink_.reset(GetActionLinkClass()(this));
    actionLink_->SetAction(Value);
    Value->FreeNotification(this);
    // While the component is loading, the action fills in just what the control has left at its
    // default.
    ActionChange(Value, (ComponentState() & csLoading) != 0);
}

TControlActionLinkClass TControl::GetActionLinkClass() const { return &TControlActionLink::Create; }

// With CheckDefaults a property is taken over only where the control still has its default: an
// empty caption or hint, enabled, visible. A control loaded with the caption "Save" keeps it
// whatever the action's caption is. Without CheckDefaults all four are overwritten.
void TControl::ActionChange(TObject* Sender, bool CheckDefaults) {
    auto* a = dynamic_cast<TCustomAction*>(Sender);
    if (!a) return;
    if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
    if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
    if (!CheckDefaults || hint_.empty()) SetHint(a->Hint());
    if (!CheckDefaults || Visible()) SetVisible(a->Visible());
}

// A property counts as linked while control and action hold the same value, so a control given its
// own caption no longer follows the action. The setters below test this before they pass a value
// on, which means the action has to call them before it stores its new value; afterwards the two
// would differ and the update would be dropped.
bool TControlActionLink::IsCaptionLinked() {
    return TActionLink::IsCaptionLinked() && client_->Caption() == CustomAction()->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
    return TActionLink::IsEnabledLinked() && client_->Enabled() == CustomAction()->Enabled();
}
bool TControlActionLink::IsHintLinked() {
    return TActionLink::IsHintLinked() && client_->Hint() == CustomAction()->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
    return TActionLink::IsVisibleLinked() && client_->Visible() == CustomAction()->Visible();
}
void TControlActionLink::SetCaption(const AnsiString& Value) {
    if (IsCaptionLinked()) client_->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
    if (IsEnabledLinked()) client_->SetEnabled(Value);
}
void TControlActionLink::SetHint(const AnsiString& Value) {
    if (IsHintLinked()) client_->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) client_->SetVisible(Value);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == parent_) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    // The control leaves its old parent first, so it is not in two child lists at once. A null
    // AParent just takes it out.
    if (parent_) parent_->RemoveControl(this);
    if (AParent) AParent->InsertControl(this);
}

// ---- Bounds -------------------------------------------------------------------------------
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
    bool ok = true;
    // The handler may change the proposed size in place as well as refuse it.
    if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, ok);
    return ok;
}

// Assigning to a limit goes through its owner, so a plain MinWidth = 50 also adjusts the opposite
// limit and reports the change.
TSizeConstraints::TConstraintSize& TSizeConstraints::TConstraintSize::operator=(int Value) {
    owner_->Set(*this, Value);
    return *this;
}

// Zero means no limit, and negative values become zero. The limit set last wins: with MaxWidth
// 100, setting MinWidth to 150 raises MaxWidth to 150 as well. The opposite limit is written
// through value_, which avoids a nested Set and a second OnChange.
void TSizeConstraints::Set(TConstraintSize& Limit, int Value) {
    if (Value < 0) Value = 0;
    if (Value == Limit.value_) return;
    Limit.value_ = Value;
    if (&Limit == &MinWidth && MaxWidth.value_ > 0 && Value > MaxWidth.value_) MaxWidth.value_ = Value;
    if (&Limit == &MinHeight && MaxHeight.value_ > 0 && Value > MaxHeight.value_) MaxHeight.value_ = Value;
    if (&Limit == &MaxWidth && Value > 0 && Value < MinWidth.value_) MinWidth.value_ = Value;
    if (&Limit == &MaxHeight && Value > 0 && Value < MinHeight.value_) MinHeight.value_ = Value;
    if (OnChange) OnChange(this);
}

void TSizeConstraints::Assign(TPersistent* Source) {
    if (auto* c = dynamic_cast<TSizeConstraints*>(Source)) {
        if (c == this) return;
        // One change for the four, taken as they are.
        MinWidth.value_ = c->MinWidth.value_;
        MinHeight.value_ = c->MinHeight.value_;
        MaxWidth.value_ = c->MaxWidth.value_;
        MaxHeight.value_ = c->MaxHeight.value_;
        if (OnChange) OnChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

// The minimum is applied after the maximum, so it prevails should the two contradict each other.
void TSizeConstraints::Apply(int& Width, int& Height) const {
    if (MaxWidth > 0 && Width > MaxWidth) Width = MaxWidth;
    if (MaxHeight > 0 && Height > MaxHeight) Height = MaxHeight;
    if (MinWidth > 0 && Width < MinWidth) Width = MinWidth;
    if (MinHeight > 0 && Height < MinHeight) Height = MinHeight;
}

void TControl::ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight) {
    if (OnConstrainedResize) OnConstrainedResize(this, MinWidth, MinHeight, MaxWidth, MaxHeight);
}

void TControl::DoConstrainedResize(int& NewWidth, int& NewHeight) {
    // Local copies, so that ConstrainedResize and its handler can alter the limits for this one
    // resize without touching the stored constraints.
    int minW = constraints_->MinWidth, minH = constraints_->MinHeight;
    int maxW = constraints_->MaxWidth, maxH = constraints_->MaxHeight;
    ConstrainedResize(minW, minH, maxW, maxH);
    if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
    if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
    if (minW > 0 && NewWidth < minW) NewWidth = minW;
    if (minH > 0 && NewHeight < minH) NewHeight = minH;
}

// A refused size falls back to the present one, but the limits are applied even then: with a width
// of 80, a refusal and a minimum of 100, the result is 100. CanResize is asked only if the size
// would really change.
void TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
    if (NewWidth < 0) NewWidth = 0;
    if (NewHeight < 0) NewHeight = 0;
    if ((NewWidth != width_ || NewHeight != height_) && !CanResize(NewWidth, NewHeight)) {
        NewWidth = width_;
        NewHeight = height_;
    }
    DoConstrainedResize(NewWidth, NewHeight);
}

void TControl::SetConstraints(TSizeConstraints* Value) {
    if (Value) constraints_->Assign(Value);
}

void TControl::ConstraintsChanged() {
    if (Destroying()) return;
    {
        // Held to the new limits where it stands: the layout it was placed in stays for its
        // anchors, which may give it more room again once the limits are lifted.
        const bool was = anchoring_;
        anchoring_ = true;
        // The former value is restored, not simply false, because this can run while a layout
        // already has the flag set. The scope exit also covers an exception from a handler.
        auto back = ScopeExit([&] { anchoring_ = was; });
        // The bounds are passed unchanged; CheckNewSize inside SetBounds is what brings them
        // within the new limits.
        SetBounds(left_, top_, width_, height_);
    }
    // An aligned or anchored control may now take more (or must take less) of its parent.
    RequestAlign();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    CheckNewSize(AWidth, AHeight);
    ChangeBounds(ALeft, ATop, AWidth, AHeight);
}

// Records the control's bounds together with the parent's client size at that time. The two belong
// together as the base from which anchors work out later positions, so they are renewed as a pair.
void TControl::NotePlacement() {
    if (!parent_) return;
    TRect cr = parent_->ClientRect();
    anchorBaseW_ = cr.Width();
    anchorBaseH_ = cr.Height();
    anchorPlace_ = BoundsRect();
}

void TControl::ChangeBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool same = ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_;
    bool sizeChanged = AWidth != width_ || AHeight != height_;
    // Taken before the fields change, because a control without a window must have the place it
    // leaves repainted by its parent.
    TRect old = BoundsRect();
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    // Done before the early return, so setting the same bounds again still renews the anchor base.
    // Moves made while anchoring_ is set leave the base alone; otherwise each layout pass would
    // shift it.
    if (!anchoring_) NotePlacement();
    if (same) return;
    if (!dynamic_cast<TWinControl*>(this) && parent_ && visible_) {
        parent_->InvalidateRect(old);
    }
    BoundsChanged(sizeChanged);
    if (sizeChanged) {
        // Resize runs the OnResize handler, which may free this control. After that no member may
        // be touched, hence the return.
        TDeliveryScope guard(this);
        Resize();
        if (guard.Freed()) return;
    }
    RequestAlign();
    if (parent_) parent_->ControlBoundsChanged(this);
}

void TControl::BoundsChanged(bool sizeChanged) { Invalidate(); }

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

// A control with no alignment and the plain left and top anchors takes no part in the parent's
// layout, so the parent is not asked to redo it.
void TControl::RequestAlign() {
    if (parent_ && (align_ != alNone || !(anchors_ == TAnchors{akLeft, akTop})))
        parent_->Realign();
}

TRect TControl::ClientRect() const { return {0, 0, width_, height_}; }

void TControl::SetClientSize(int w, int h) {
    // The difference between outer and client size is kept. A control 200 by 100 with a client
    // area of 196 by 80, asked for 300 by 200, becomes 304 by 220.
    TRect cr = ClientRect();
    SetBounds(left_, top_, width_ + (w - cr.Width()), height_ + (h - cr.Height()));
}

// Adds up the offsets along the parent chain. A control without a parent takes its own position as
// screen coordinates.
TPoint TControl::ClientOrigin() const {
    if (!parent_) return {left_, top_};
    TPoint p = parent_->ClientOrigin();
    return {p.X + left_, p.Y + top_};
}

TPoint TControl::ClientToScreen(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return {p.X + o.X, p.Y + o.Y};
}

TPoint TControl::ScreenToClient(const TPoint& p) const {
    TPoint o = ClientOrigin();
    return {p.X - o.X, p.Y - o.Y};
}

// ---- Visibility and state ---------------------------------------------------------------
void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
    Perform(CM_VISIBLECHANGED, v);
    if (parent_) {
        // Asks the parent directly, because Invalidate does nothing once visible_ is false and a
        // hidden control would stay on the screen.
        if (!dynamic_cast<TWinControl*>(this)) parent_->InvalidateRect(BoundsRect());
        if (align_ != alNone || !(anchors_ == TAnchors{akLeft, akTop})) parent_->Realign();
    }
}

void TControl::Show() { SetVisible(true); }
void TControl::Hide() { SetVisible(false); }

// True only if the control and its whole parent chain are showing; here a control without a parent
// is not.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
    Perform(CM_ENABLEDCHANGED);
    Invalidate();
}

void TControl::SetColor(TColor c) {
    // Cleared before the comparison: setting a colour explicitly ends the link to the parent's
    // colour, even when the two are equal.
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    ColorChanged();
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v && parent_) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_) return;
    if (color_ == parent_->Color()) return;
    // Written directly, since SetColor would clear parentColor_ and the control would stop
    // following its parent.
    color_ = parent_->Color();
    ColorChanged();
    Perform(CM_COLORCHANGED);
    Invalidate();
}

void TControl::SetFont(TFont* f) {
    if (f) font_->Assign(f);
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    // Assign fires the font's OnChange, which lands in FontChangedCallback. The flag tells that
    // callback that the change came from the parent, so parentFont_ stays set; a font change from
    // elsewhere clears it.
    fontFromParent_ = true;
    font_->Assign(parent_->Font());
    fontFromParent_ = false;
}

void TControl::FontChangedCallback() {
    if (!fontFromParent_) parentFont_ = false;
    FontChanged();
    Perform(CM_FONTCHANGED);
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetText(const AnsiString& s) {
    if (s == text_) return;
    text_ = s;
    TextChanged();
    Perform(CM_TEXTCHANGED);
    Invalidate();
}

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    align_ = a;
    // Each alignment brings the anchors of the edges it sticks to. Going back to alNone leaves the
    // anchors as they were.
    switch (a) {
    case alTop: anchors_ = {akLeft, akTop, akRight}; break;
    case alBottom: anchors_ = {akLeft, akRight, akBottom}; break;
    case alLeft: anchors_ = {akLeft, akTop, akBottom}; break;
    case alRight: anchors_ = {akRight, akTop, akBottom}; break;
    case alClient: anchors_ = {akLeft, akTop, akRight, akBottom}; break;
    default: break;
    }
    if (parent_) parent_->Realign();
}

void TControl::SetAnchors(TAnchors a) {
    anchors_ = a;
    // New anchors measure from where the control stands now, not from an earlier layout.
    NotePlacement();
}

void TControl::SetCursor(TCursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    // Only a windowed control has a widget to carry the cursor. For crDefault it is unset, so that
    // Qt uses the parent widget's cursor again.
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->Widget()) {
        if (c == crDefault) wc->Widget()->unsetCursor();
        else wc->Widget()->setCursor(CursorForQt(c));
    }
    Perform(CM_CURSORCHANGED);
}

void TControl::SetHint(const AnsiString& s) {
    hint_ = s;
    // Passes the present value; the effect is that parentShowHint_ is cleared, so a control with
    // its own hint stops following its parent.
    SetShowHint(showHint_);
}

TSysLocale& SysLocale() {
    // The environment is read once, on the first call. The first variable that is set and not
    // empty decides, even if its language is not in the list.
    static TSysLocale locale = [] {
        TSysLocale l;
        const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        for (const char* n : names) {
            const char* v = std::getenv(n);
            if (!v || !*v) continue;
            // Cuts the name at the territory, encoding or modifier: "he_IL.UTF-8" gives "he".
            const std::string lang(v, std::strcspn(v, "_.@"));
            l.MiddleEast = lang == "ar" || lang == "he" || lang == "iw" || lang == "fa" || lang == "ur" ||
                           lang == "yi";
            break;
        }
        return l;
    }();
    return locale;
}

void TControl::SetBiDiMode(TBiDiMode v) {
    if (v == biDiMode_) return;
    biDiMode_ = v;
    Invalidate();
}

// Mirrors the horizontal alignment: right becomes left by removing DT_RIGHT, left becomes right,
// and centred text stays centred. Reading order is a separate question and is added on its own.
unsigned TControl::DrawTextBiDiModeFlags(unsigned Flags) const {
    if (UseRightToLeftAlignment()) {
        if (Flags & DT_RIGHT) Flags &= ~unsigned(DT_RIGHT);
        else if (!(Flags & DT_CENTER)) Flags |= DT_RIGHT;
    }
    if (UseRightToLeftReading()) Flags |= DT_RTLREADING;
    return Flags;
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
}

// For "Open|Opens a file" this gives "Open" and GetLongHint gives "Opens a file". Without a bar
// both return the whole text.
AnsiString GetShortHint(const AnsiString& Hint) {
    std::size_t bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(0, bar);
}

AnsiString GetLongHint(const AnsiString& Hint) {
    std::size_t bar = Hint.find('|');
    return bar == AnsiString::npos ? Hint : Hint.substr(bar + 1);
}

void TControl::SetPopupMenu(TPopupMenu* m) {
    // The registration moves from the old menu to the new one, so that Notification can clear
    // popupMenu_ when the menu is freed.
    if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
    popupMenu_ = m;
    if (m) m->FreeNotification(this);
}

// ---- Painting ---------------------------------------------------------------------------
void TControl::Invalidate() {
    if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
}

void TControl::InvalidateRect(const TRect& r) {
    if (auto* wc = dynamic_cast<TWinControl*>(this)) {
        if (QWidget* w = wc->Widget()) {
            // The rectangle is in client coordinates, while the widget also covers the border
            // area, so it is shifted by the insets. A control without a window instead hands the
            // rectangle to its parent, moved by its own position.
            TRect ins = wc->NonClientInsets();
            w->update(r.Left + ins.Left, r.Top + ins.Top, r.Width(), r.Height());
        }
        return;
    }
    if (parent_ && visible_)
        parent_->InvalidateRect({r.Left + left_, r.Top + top_, r.Right + left_, r.Bottom + top_});
}

void TControl::Update() {
    if (parent_) parent_->Update();
}

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::BringToFront() {
    if (!parent_) return;
    // The child list doubles as the stacking order, with the last entry in front. List and widget
    // order are changed together so that they stay in step.
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->FrameWidget()) wc->FrameWidget()->raise();
    Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->FrameWidget()) wc->FrameWidget()->lower();
    Invalidate();
}

// ---- Messages -----------------------------------------------------------------------------
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    CallWindowProc(m);
    return m.Result;
}

// Gives the replacement procedure if one is set, otherwise a wrapper around the virtual WndProc.
// The wrapper holds a bare this and must not be called after the control is gone.
TControl::TWndMethod TControl::WindowProc() {
    if (windowProc_) return windowProc_;
    return [this](TMessage& m) { WndProc(m); };
}

bool TControl::MouseCapture() const { return gCaptureControl == this; }

void TControl::SetMouseCapture(bool v) {
    if (v) {
        // The new owner is stored before the old one gets WM_CANCELMODE. If the old one answers by
        // releasing the capture, it is no longer the owner and its call has no effect on the new
        // capture.
        TControl* lost = gCaptureControl;
        gCaptureControl = this;
        if (parent_ && !dynamic_cast<TWinControl*>(this))
            TWidgetLink::CaptureControl(parent_) = this;
        // Losing the mouse grab cancels what the control did with it (a move, a pan).
        if (lost && lost != this) lost->Perform(WM_CANCELMODE, 0, 0);
    } else if (gCaptureControl == this) {
        gCaptureControl = nullptr;
        if (parent_ && TWidgetLink::CaptureControl(parent_) == this)
            TWidgetLink::CaptureControl(parent_) = nullptr;
    }
}

HWND GetCapture() {
    // A control without a window may hold the capture; the handle returned is then that of its
    // nearest windowed parent.
    TControl* c = gCaptureControl;
    while (c && !dynamic_cast<TWinControl*>(c)) c = c->Parent();
    if (auto* wc = dynamic_cast<TWinControl*>(c)) return wc->Widget();
    return nullptr;
}

HWND SetCapture(HWND h) {
    // Read before the change, since the caller gets the previous holder. A handle that belongs to
    // no control leaves the capture as it is.
    HWND old = GetCapture();
    if (TWinControl* c = FindControl(h)) c->SetMouseCapture(true);
    return old;
}

void ReleaseCapture() {
    if (gCaptureControl) gCaptureControl->SetMouseCapture(false);
}

void TControl::WndProc(TMessage& Message) {
    // A drag gets the message first and may use it up, in which case neither hints nor handlers
    // see it.
    if (DragMouseMessage(this, Message)) return;
    if (Application) Application->HintMouseMessage(this, Message);
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // An automatic drag takes the press: the drag starts once the pointer moves.
        if (dragMode_ == dmAutomatic) return BeginDrag(false);
        // Capture is taken before the message is dispatched, so the mouse-down handlers already
        // run with it, and on release it is given up before the click handlers run.
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(true);
        break;
    case WM_LBUTTONUP:
        if (controlStyle_.Contains(csCaptureMouse)) SetMouseCapture(false);
        break;
    default:
        break;
    }
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN: WMMouseButton(Message, mbLeft, true, false); return;
    case WM_LBUTTONDBLCLK: WMMouseButton(Message, mbLeft, true, true); return;
    case WM_LBUTTONUP: WMMouseButton(Message, mbLeft, false, false); return;
    case WM_RBUTTONDOWN: WMMouseButton(Message, mbRight, true, false); return;
    case WM_RBUTTONDBLCLK: WMMouseButton(Message, mbRight, true, true); return;
    case WM_RBUTTONUP: WMMouseButton(Message, mbRight, false, false); return;
    case WM_MBUTTONDOWN: WMMouseButton(Message, mbMiddle, true, false); return;
    case WM_MBUTTONDBLCLK: WMMouseButton(Message, mbMiddle, true, true); return;
    case WM_MBUTTONUP: WMMouseButton(Message, mbMiddle, false, false); return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    case CM_MOUSEENTER:
        DefaultHandler(Message);
        // The status bar of the program shows the long hint of what is under the mouse.
        if (Application && !hint_.empty()) Application->SetHint(GetLongHint(hint_));
        if (OnMouseEnter) OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        DefaultHandler(Message);
        // Mirrors the enter case: a control without a hint set nothing, so it clears nothing.
        if (Application && !hint_.empty()) Application->SetHint(AnsiString());
        if (OnMouseLeave) OnMouseLeave(this);
        return;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    case CM_HITTEST: Message.Result = 1; return;
    case CM_DRAG: CMDrag(Message); return;
    case WM_PAINT:
        // With a device context in WParam a graphic control paints itself there, at its
        // origin (a sibling drawing what lies behind it).
        if (auto* g = dynamic_cast<TGraphicControl*>(this); g && Message.WParam) {
            g->PaintTo(reinterpret_cast<TCanvas*>(Message.WParam), 0, 0);
            return;
        }
        DefaultHandler(Message);
        return;
    default: DefaultHandler(Message); return;
    }
}

void TControl::CMDrag(TMessage& Message) {
    const auto* rec = reinterpret_cast<const TDragRec*>(Message.LParam);
    // Zero stands for refused, and it remains the answer if there is no drag record or after a
    // drop.
    Message.Result = 0;
    if (!rec) return;
    TDragState state;
    switch (TDragMessage(Message.WParam)) {
        case dmDragEnter: state = dsDragEnter; break;
        case dmDragLeave: state = dsDragLeave; break;
        case dmDragMove: state = dsDragMove; break;
        // A drop returns at once, as there is no acceptance left to report. Drag enter, move and
        // leave go on to the code below with their state.
        case dmDragDrop: {
            const TPoint p = ScreenToClient(rec->Pos);
            auto* site = dynamic_cast<TWinControl*>(this);
            auto* obj = dynamic_cast<TDragDockObject*>(rec->Source);
            if (!rec->Docking) DragDrop(rec->Source, p.X, p.Y);
            else if (site && obj) site->DockDrop(obj, p.X, p.Y);
            return;
        }
        default: DefaultHandler(Message); return;
    }
    const TPoint p = ScreenToClient(rec->Pos);
    bool accept = false;
    if (rec->Docking) {
        // Only a windowed control docks; the run sends it nothing unless it is a site.
        auto* site = dynamic_cast<TWinControl*>(this);
        auto* obj = dynamic_cast<TDragDockObject*>(rec->Source);
        if (site && obj) {
            accept = true;
            site->DockOver(obj, p.X, p.Y, state, accept);
        }
    } else {
        DragOver(rec->Source, p.X, p.Y, state, accept);
    }
    Message.Result = accept ? 1 : 0;
}

// Without a handler the drag is refused. With one, Accept starts out true, so a handler that does
// not touch it accepts.
void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
    Accept = false;
    if (!OnDragOver) return;
    Accept = true;
    OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DefaultHandler(TMessage& Message) {}

void TControl::WMMouseButton(TMessage& Message, TMouseButton Button, bool down, bool dbl) {
    // Every handler called from here may free the control, so the guard is asked after each one
    // before any member is used again.
    TDeliveryScope guard(this);
    DefaultHandler(Message);
    if (guard.Freed()) return;
    TWMMouse& m = reinterpret_cast<TWMMouse&>(Message);
    TShiftState shift = KeysToShiftState(Word(m.Keys));
    if (down) {
        if (dbl) shift << ssDouble;
        // Remembers that the press began here. A click needs both this mark and a release inside
        // the client area.
        if (Button == mbLeft && controlStyle_.Contains(csClickEvents)) controlState_ << csClicked;
        if (dbl && controlStyle_.Contains(csDoubleClicks)) {
            // On a double click DblClick comes before MouseDown.
            DblClick();
            if (guard.Freed()) return;
        }
        MouseDown(Button, shift, m.XPos, m.YPos);
        return;
    }
    if (Button == mbLeft && controlState_.Contains(csClicked)) {
        // Cleared wherever the button is released. A press at (5, 5) let go at (-3, 5) gives no
        // Click, but MouseUp still follows.
        controlState_ >> csClicked;
        if (PtInRect(ClientRect(), {m.XPos, m.YPos})) {
            Click();
            if (guard.Freed()) return;
        }
    }
    MouseUp(Button, shift, m.XPos, m.YPos);
    if (guard.Freed()) return;
    if (Button == mbRight && popupMenu_ && popupMenu_->AutoPopup) {
        // Worked out before the handler runs, so the menu opens where the button was released even
        // if the handler moves the control.
        TPoint p = ClientToScreen({m.XPos, m.YPos});
        bool handled = false;
        if (OnContextPopup) OnContextPopup(this, {m.XPos, m.YPos}, handled);
        // The handler may have freed the control, shown a menu of its own or taken the menu away,
        // so all three are checked before popupMenu_ is used.
        if (guard.Freed() || handled || !popupMenu_) return;
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(p.X, p.Y);
    }
}

void TControl::WMMouseMove(TMessage& Message) {
    TDeliveryScope guard(this);
    DefaultHandler(Message);
    if (guard.Freed()) return;
    TWMMouse& m = reinterpret_cast<TWMMouse&>(Message);
    MouseMove(KeysToShiftState(Word(m.Keys)), m.XPos, m.YPos);
}

void TControl::WMMouseWheel(TMessage& Message) {
    TWMMouseWheel& m = reinterpret_cast<TWMMouseWheel&>(Message);
    TShiftState shift = KeysToShiftState(Word(m.Keys));
    if (DoMouseWheel(shift, m.WheelDelta, {m.XPos, m.YPos})) {
        // Marks the wheel message as used; an unhandled one goes to DefaultHandler instead.
        Message.Result = 1;
        return;
    }
    DefaultHandler(Message);
}

void TControl::Click() {
    // An OnClick handler takes precedence; the linked action runs only if there is none.
    if (OnClick) OnClick(this);
    else if (actionLink_) actionLink_->Execute(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

// The general wheel event is asked first. If it does not handle the turn, the sign of WheelDelta
// picks the down or up event, and zero counts as unhandled.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    bool handled = false;
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->OnMouseWheel)
        wc->OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (handled) return true;
    if (WheelDelta < 0) return DoMouseWheelDown(Shift, MousePos);
    if (WheelDelta > 0) return DoMouseWheelUp(Shift, MousePos);
    return false;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->OnMouseWheelDown)
        wc->OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    bool handled = false;
    if (auto* wc = dynamic_cast<TWinControl*>(this); wc && wc->OnMouseWheelUp)
        wc->OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

// ---- Free functions ---------------------------------------------------------------------
TCustomForm* GetParentForm(TControl* Control) {
    // Climbs to the topmost control, so a form placed inside another yields the outer one. The
    // result is null if Control is null or the topmost control is not a form.
    TControl* c = Control;
    while (c && c->Parent()) c = c->Parent();
    return dynamic_cast<TCustomForm*>(c);
}
