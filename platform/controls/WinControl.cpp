// zv: utf-8 literals
// TWinControl: children, the window made on demand, alignment, focus and keys, scroll bars.
#include <algorithm>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/system/Windows.h"

// scroll_ is indexed by SB_HORZ and SB_VERT, so its two entries are the horizontal and the
// vertical bar; both start with a range ending at 100. No window is made here: link_ stays empty
// until something calls for the handle.
TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
    scroll_[0].fMask = scroll_[1].fMask = SIF_ALL;
    scroll_[0].nMax = scroll_[1].nMax = 100;
}

// Opposite edges and corners share a shape, since the arrows point both ways. crDefault stands for
// "no sizing edge here": the WM_SETCURSOR case then falls back to the graphic child's cursor and
// after that to the control's own.
TCursor CursorForHit(int hit) {
    switch (hit) {
    case HTLEFT: case HTRIGHT: return crSizeWE;
    case HTTOP: case HTBOTTOM: return crSizeNS;
    case HTTOPLEFT: case HTBOTTOMRIGHT: return crSizeNWSE;
    case HTTOPRIGHT: case HTBOTTOMLEFT: return crSizeNESW;
    default: return crDefault;
    }
}

// ---- The emulated non-client area ----------------------------------------------------------
namespace {
// The one move/size loop that can run: the control, what it moves, where it started.
struct TSizeMoveLoop {
    // Null while no loop runs. NonClientMouse compares it with itself to know that a drag is its
    // own, and the destructor clears it, so a control freed in mid-drag leaves no stale pointer
    // behind.
    TWinControl* control = nullptr;
    int hit = HTNOWHERE;
    TPoint start;       // screen point of the press
    TRect startBounds;  // screen rectangle then
} gSizeMove;

TCursor gCursorShape = crDefault;

// The hit codes from HTLEFT (10) to HTBOTTOMRIGHT (17) run without a gap, so one range test covers
// four edges and four corners. HTCAPTION lies outside the range, so a caller that also accepts
// moving has to test for it.
bool IsSizingHit(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }


// The screen rectangle the loop proposes for the pointer at p.
TRect ProposedBounds(const TPoint& p) {
    // The offset is measured from the press and not from the previous move, so what a WM_SIZING or
    // WM_MOVING handler adjusts does not add up from move to move. Pressed at x 300 on the right
    // edge of 100..310 and now at 320, dx is 20 and the proposal is 100..330.
    const int dx = p.X - gSizeMove.start.X, dy = p.Y - gSizeMove.start.Y;
    TRect r = gSizeMove.startBounds;
    switch (gSizeMove.hit) {
    case HTCAPTION: OffsetRect(r, dx, dy); break;
    case HTLEFT: r.Left += dx; break;
    case HTRIGHT: r.Right += dx; break;
    case HTTOP: r.Top += dy; break;
    case HTBOTTOM: r.Bottom += dy; break;
    case HTTOPLEFT: r.Left += dx; r.Top += dy; break;
    case HTTOPRIGHT: r.Right += dx; r.Top += dy; break;
    case HTBOTTOMLEFT: r.Left += dx; r.Bottom += dy; break;
    case HTBOTTOMRIGHT: r.Right += dx; r.Bottom += dy; break;
    default: break;
    }
    // An edge dragged past the opposite one gives an empty rectangle instead of a negative size:
    // 100..200 with its right edge moved by -150 would be 100..50 and becomes 100..100.
    if (r.Right < r.Left) r.Right = r.Left;
    if (r.Bottom < r.Top) r.Bottom = r.Top;
    return r;
}
}  // namespace

// The order matters. SetDestroying comes first because RemoveControl then skips its notices and
// layout while the children go. The delete loop ends only because a dying child takes itself out
// of controls_. The control's own widget is released last, after the children have given up
// theirs.
TWinControl::~TWinControl() {
    SetDestroying();
    MarkFreed(this);
    if (gSizeMove.control == this) gSizeMove.control = nullptr;
    // Its form lets go of it now: once ~TControl takes it from its parent it is no longer a
    // windowed control there, and the form would keep focusing a freed control.
    if (TCustomForm* form = GetParentForm(this); form && form != this) {
        // The active control may be this one or something deep inside it; ContainsControl answers
        // true for both, so one test covers them.
        TWinControl* active = form->ActiveControl();
        if (active && ContainsControl(active)) form->activeControl_ = nullptr;
    }
    // The children go with their parent, as the class library frees them.
    while (!controls_.empty()) delete controls_.back();
    if (link_) {
        link_->Release();
        link_.reset();
    }
}

// ---- Children -----------------------------------------------------------------------------
TControl* TWinControl::Controls(int index) const {
    // The check is made on the signed index, so a negative one raises the list error too instead
    // of turning into a huge unsigned value in the cast below.
    if (index < 0 || index >= int(controls_.size()))
        throw EListError(Format("List index out of bounds (%d)", index));
    return controls_[std::size_t(index)];
}

// Searches the direct children only and ignores case. An empty name matches nothing, otherwise the
// first unnamed child would be returned for it.
TControl* TWinControl::FindChildControl(const AnsiString& ControlName) const {
    for (TControl* c : controls_)
        if (c && !ControlName.empty() && SameText(c->Name(), ControlName)) return c;
    return nullptr;
}

// Climbs from c through its parents, so the cost is the depth and not the number of children. A
// control contains itself, and null is contained nowhere.
bool TWinControl::ContainsControl(TControl* c) const {
    for (; c; c = c->Parent())
        if (c == this) return true;
    return false;
}

// Appends c, which puts it on top: ControlAtPos searches from the end of the list. The list of an
// earlier parent is not touched here, so c must have left it before. Putting a control into the
// parent it already has changes nothing.
void TWinControl::InsertControl(TControl* c) {
    if (!c || c->parent_ == this) return;
    if (c == this) throw EInvalidOperation("A control cannot have itself as its parent");
    controls_.push_back(c);
    c->parent_ = this;
    c->NotePlacement();
    // A child that follows its parent's font or colour takes them on before its window can be made
    // below, so the new widget starts with the right values.
    if (c->ParentFont()) c->ParentFontChanged();
    if (c->ParentColor()) c->ParentColorChanged();
    // A windowed child gets its window now only if this one has its own; otherwise CreateWnd makes
    // it along with the parent's. A graphic child has no window, so its area is just marked for
    // painting.
    if (auto* wc = dynamic_cast<TWinControl*>(c)) {
        if (HandleAllocated() && wc->Visible()) wc->HandleNeeded();
    } else {
        c->Invalidate();
    }
    // A plain child fixed to the left and top depends on no edge that moves, so the layout is left
    // alone for it.
    if (c->Align() != alNone || !(c->Anchors() == TAnchors{akLeft, akTop})) Realign();
    Perform(CM_CONTROLLISTCHANGE, WPARAM(c), 1);
    // The CM_CONTROLCHANGE handler may free this control, free the child or move the child to
    // another parent. Each of the three is checked before the child is used again.
    TControlFreeGuard child(c);
    TDeliveryScope guard(this);
    Perform(CM_CONTROLCHANGE, WPARAM(c), 1);
    if (guard.Freed() || child.Freed() || c->parent_ != this) return;
    if (auto* wc = dynamic_cast<TWinControl*>(c)) wc->UpdateShowing();
}

void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    // The notices go out while c is still in the list and still has its parent, so a handler can
    // look at both. A parent being destroyed sends none.
    if (!Destroying()) {
        Perform(CM_CONTROLCHANGE, WPARAM(c), 0);
        Perform(CM_CONTROLLISTCHANGE, WPARAM(c), 0);
    }
    // A handler may already have moved or freed it.
    it = std::find(controls_.begin(), controls_.end(), c);
    if (it == controls_.end()) return;
    // WndProc sends mouse messages through these two pointers, so a child that leaves must be
    // dropped from both or the next move would go to it.
    if (mouseControl_ == c) mouseControl_ = nullptr;
    if (captureControl_ == c) captureControl_ = nullptr;
    // Read before the parent is cleared: this is the area to repaint once the child is gone.
    TRect old = c->BoundsRect();
    bool wasVisible = c->Visible();
    controls_.erase(std::find(controls_.begin(), controls_.end(), c));
    if (auto* wc = dynamic_cast<TWinControl*>(c)) {
        // A window cannot live without its parent window: the child makes a new one when
        // it is placed again.
        if (wc->HandleAllocated()) wc->DestroyHandle();
        // The focused control may sit anywhere inside the child that leaves. The form must forget
        // it, as it will no longer be under that form.
        if (TCustomForm* form = GetParentForm(this)) {
            TWinControl* active = form->ActiveControl();
            if (active && wc->ContainsControl(active)) form->activeControl_ = nullptr;
        }
    }
    // Cleared only now, after the window is destroyed and the form has let go, because those steps
    // still work with the old place in the tree.
    c->parent_ = nullptr;
    if (!Destroying()) {
        // Only a graphic child leaves a hole in this window's own picture; a windowed one was a
        // widget of its own, and the area under it is uncovered when that goes.
        if (!dynamic_cast<TWinControl*>(c) && wasVisible) InvalidateRect(old);
        if (c->Align() != alNone) Realign();
    }
    // Without a parent the child, and all under it, may have stopped showing. A child in its
    // destructor is left alone.
    if (auto* wc = dynamic_cast<TWinControl*>(c); wc && !wc->Destroying()) wc->UpdateShowing();
}

// showing_ remembers the last answer, so CM_SHOWINGCHANGED is sent only on a real change. The
// children are visited even when this control's own state is the same, since one of them may have
// been hidden or placed meanwhile. A handler may free this control, which ends the walk at once.
void TWinControl::UpdateShowing() {
    const bool now = Showing();
    if (now != showing_) {
        showing_ = now;
        TDeliveryScope guard(this);
        Perform(CM_SHOWINGCHANGED);
        if (guard.Freed()) return;
    }
    for (TControl* c : std::vector<TControl*>(controls_)) {
        // A child freed or moved by an earlier one's handler is skipped.
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        if (auto* wc = dynamic_cast<TWinControl*>(c)) {
            TDeliveryScope guard(this);
            wc->UpdateShowing();
            if (guard.Freed()) return;
        }
    }
}

// Runs from the last child to the first, so of two that overlap the topmost is found. p is in
// client coordinates, like the children's bounds. A child that is hidden, or disabled when that is
// not allowed, is looked through and the one below it can still match.
TControl* TWinControl::ControlAtPos(const TPoint& p, bool allowDisabled, bool allowWinControls) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        bool win = dynamic_cast<TWinControl*>(c) != nullptr;
        if (win && !allowWinControls) continue;
        if (!c->Visible() || (!c->Enabled() && !allowDisabled)) continue;
        if (PtInRect(c->BoundsRect(), p)) return c;
    }
    return nullptr;
}

// Hands the same message object from child to child and stops at the first that sets a nonzero
// Result. The dialog key messages rely on this: the first button that takes the key ends the
// search.
void TWinControl::Broadcast(TMessage& Message) {
    for (TControl* c : std::vector<TControl*>(controls_)) {
        // A child freed by an earlier one's handler is skipped.
        if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
        c->CallWindowProc(Message);
        if (Message.Result != 0) return;
    }
}

void TWinControl::NotifyChildren(UINT msg) {
    std::vector<TControl*> list = controls_;
    for (TControl* c : list) c->Perform(msg);
}

// ---- The window -----------------------------------------------------------------------------
bool TWinControl::HandleAllocated() const { return link_ && link_->widget; }

QWidget* TWinControl::Widget() const { return link_ ? link_->widget.data() : nullptr; }
QWidget* TWinControl::ClientWidget() const { return Widget(); }
QWidget* TWinControl::FrameWidget() const {
    return link_ ? (link_->frame ? link_->frame.data() : link_->widget.data()) : nullptr;
}

// Reading the handle makes the window if there is none, and the parents' windows with it. Code
// that just wants to know whether one exists asks HandleAllocated.
HWND TWinControl::Handle() {
    HandleNeeded();
    return Widget();
}

// The parent's window has to exist first, as the widget is created inside it. Making the parent's
// also makes those of its visible children, so this control may already have one when that call
// returns; without the second test it would be created twice.
void TWinControl::HandleNeeded() {
    if (HandleAllocated()) return;
    if (parent_) parent_->HandleNeeded();
    if (HandleAllocated()) return;  // the parent made ours with its children
    CreateHandle();
    if (HandleAllocated()) UpdateShowing();
}

QWidget* TWinControl::CreateWidget(QWidget* ParentWidget) {
    return new TZvWindow(this, ParentWidget);
}

void TWinControl::CreateWnd() {
    EnsureWidgetApplication();
    QWidget* pw = parent_ ? parent_->ClientWidget() : nullptr;
    // The link exists before CreateWidget runs because an override may attach its widget to it
    // there. The test for link_->widget below notices that and does not attach a second time.
    link_ = std::make_unique<TWidgetLink>();
    link_->control = this;
    // csCreating covers the making and the first set-up of the widget, and ends before the
    // children get theirs.
    controlState_ << csCreating;
    QWidget* w = CreateWidget(pw);
    // A floating control without a parent becomes a frameless tool window above the others that
    // takes neither focus nor mouse input, so showing it does not disturb the window the user
    // works in.
    if (floating_ && !pw) {
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        w->setAttribute(Qt::WA_ShowWithoutActivating);
    }
    // A form's CreateWidget attaches its frame itself.
    if (!link_->widget) link_->Attach(w, nullptr);
    // Tells the two kinds of window apart for everything that follows: a TZvWindow is painted by
    // PaintHandler, any other widget is a native one that draws itself and gets its colours by
    // palette.
    link_->selfDrawn = dynamic_cast<TZvWindow*>(w) != nullptr;
    if (link_->selfDrawn && !clickFocus_) w->setFocusPolicy(Qt::NoFocus);
    InitWidget();
    // The wheel gives no window the focus, as on the system; a click or the keyboard do.
    if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    if (ncPaint_ && !link_->selfDrawn) ReserveNativeEdge(w);
    controlState_ >> csCreating;
    // Hidden children are left without a window; VisibleChanged makes it when they are first
    // shown. The list is copied because making a window runs code that may change controls_.
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->Visible() && !wc->HandleAllocated())
            wc->CreateHandle();
}

void TWinControl::InitWidget() {
    QWidget* w = link_->widget;
    QWidget* f = link_->frame ? link_->frame.data() : w;
    // Raised only around the geometry calls, so code that runs inside them can tell a size set by
    // the control from one reported by the widget.
    updatingWidget_ = true;
    // A child is placed in its parent's widget. Without a parent the position is used as it
    // stands, and a window with a separate frame is not placed here at all.
    if (parent_) {
        QPoint p = WidgetPosInParent(this);
        f->setGeometry(p.x(), p.y(), Width(), Height());
    } else if (f == w) {
        f->setGeometry(Left(), Top(), Width(), Height());
    }
    updatingWidget_ = false;
    w->setEnabled(Enabled());
    w->setFont(ToQFont(*Font()));
    // A native widget learns its background and text colours from the palette. A self-drawn one
    // needs none of this, as PaintWindow reads Color each time it paints.
    if (!link_->selfDrawn) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ToQColor(Color()));
        pal.setColor(QPalette::Text, ToQColor(Font()->Color()));
        w->setPalette(pal);
    }
    if (Cursor() != crDefault) w->setCursor(CursorForQt(Cursor()));
    link_->LayoutScrollBars();
    // Only a child is shown or hidden here. A top-level window stays hidden until VisibleChanged,
    // or the form itself, shows it.
    if (parent_) f->setVisible(Visible());
}

// The children's windows go first, since they live inside this one. SaveWidgetState must run while
// link_ still holds the widget; after the release there is nothing left to read.
void TWinControl::DestroyWnd() {
    for (TControl* c : std::vector<TControl*>(controls_))
        if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->HandleAllocated()) wc->DestroyHandle();
    SaveWidgetState();
    if (link_) {
        link_->Release();
        link_.reset();
    }
}

void TWinControl::DestroyHandle() {
    if (!HandleAllocated()) return;
    controlState_ << csDestroyingHandle;
    DestroyWnd();
    controlState_ >> csDestroyingHandle;
    // A form shows only with its window.
    if (!Destroying()) UpdateShowing();
}

// Used when a setting can only take effect on a new window. A control without one is left alone,
// because its first window will have the setting anyway. CreateWnd brings back the windows of the
// visible children.
void TWinControl::RecreateWnd() {
    if (!HandleAllocated()) return;
    DestroyHandle();
    HandleNeeded();
}

// ---- Bounds and visibility --------------------------------------------------------------------
TRect TWinControl::NonClientInsets() const {
    // The part of the window that is not client area. With a sunken border and a vertical bar 16
    // wide the insets are 2, 2, 18 and 2, so a window of 100 by 50 has a client area of 80 by 46.
    int b = windowBorder_ == wbSingle ? 1 : windowBorder_ == wbSunken3D ? 2 : 0;
    TRect r{b, b, b, b};
    if (scrollShown_[SB_VERT]) r.Right += ScrollBarSize();
    if (scrollShown_[SB_HORZ]) r.Bottom += ScrollBarSize();
    return r;
}

TRect TWinControl::ClientRect() const {
    TRect ins = NonClientInsets();
    // A window smaller than its border and bars has an empty client area, not a negative one.
    int w = std::max(0, Width() - ins.Left - ins.Right);
    int h = std::max(0, Height() - ins.Top - ins.Bottom);
    return {0, 0, w, h};
}

// With a widget, Qt knows the real screen position. Without one the parents' origins are added up:
// a parent origin of 200, Left 10 and a single border give 200 + 10 + 1 = 211.
TPoint TWinControl::ClientOrigin() const {
    TRect ins = NonClientInsets();
    if (QWidget* w = Widget()) {
        QPoint g = w->mapToGlobal(QPoint(ins.Left, ins.Top));
        return {g.x(), g.y()};
    }
    TPoint p = Parent() ? Parent()->ClientOrigin() : TPoint{0, 0};
    return {p.X + Left() + ins.Left, p.Y + Top() + ins.Top};
}

// True only if the control and all its parents are visible, up to an ancestor that answers for
// itself. By this rule a control without a parent does not show, whatever its own Visible says.
bool TWinControl::Showing() const {
    if (!Visible()) return false;
    if (!Parent()) return false;
    return Parent()->Showing();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// Carries the control's new bounds over to its frame, when it has one. Children are laid out again
// only when the size changed: their places are relative to this window, so moving it does not
// affect them.
void TWinControl::BoundsChanged(bool sizeChanged) {
    if (QWidget* f = FrameWidget()) {
        updatingWidget_ = true;
        if (Parent()) {
            QPoint p = WidgetPosInParent(this);
            f->setGeometry(p.x(), p.y(), Width(), Height());
        } else {
            f->move(Left(), Top());
            f->resize(Width(), Height());
        }
        updatingWidget_ = false;
        link_->LayoutScrollBars();
    }
    if (sizeChanged) AlignChildren();
}

void TWinControl::SetVisible(bool v) {
    if (v == Visible()) return;
    TControl::SetVisible(v);
}

void TWinControl::VisibleChanged() {
    // A child shown inside a parent without a window waits, as CreateWnd of the parent will make
    // it. A floating control has no parent to wait for and gets its window right away.
    if (Visible() && ((Parent() && Parent()->HandleAllocated()) || (floating_ && !Parent()))) HandleNeeded();
    // Forms show and hide their frames themselves (OnShow comes first).
    if (QWidget* f = FrameWidget(); f && (Parent() || !dynamic_cast<TCustomForm*>(this)))
        f->setVisible(Visible());
    UpdateShowing();
}

// The children are told as well, because whether they can be used depends on their parents too, as
// CanFocus shows.
void TWinControl::EnabledChanged() {
    if (QWidget* w = Widget()) w->setEnabled(Enabled());
    NotifyChildren(CM_ENABLEDCHANGED);
}

// A native widget is given the font and its colour directly; a self-drawn one picks them up at the
// next paint, hence the Invalidate. The children then hear CM_PARENTFONTCHANGED, and so the change
// can travel down the tree.
void TWinControl::FontChanged() {
    if (QWidget* w = Widget()) {
        w->setFont(ToQFont(*Font()));
        if (!link_->selfDrawn) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Text, ToQColor(Font()->Color()));
            w->setPalette(pal);
        }
    }
    Invalidate();
    NotifyChildren(CM_PARENTFONTCHANGED);
}

void TWinControl::ColorChanged() {
    if (QWidget* w = Widget(); w && !link_->selfDrawn) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Base, ToQColor(Color()));
        w->setPalette(pal);
    }
    NotifyChildren(CM_PARENTCOLORCHANGED);
}

void TWinControl::ParentFontChanged() { TControl::ParentFontChanged(); }
void TWinControl::ParentColorChanged() { TControl::ParentColorChanged(); }

// Only a window without a parent has a title bar to show the text in.
void TWinControl::TextChanged() {
    if (QWidget* w = Widget(); w && !Parent()) w->setWindowTitle(ToQString(Text()));
}

void TWinControl::SetText(const AnsiString& s) { TControl::SetText(s); }

// The border is part of NonClientInsets, so the client area changes with it: the bars move, the
// aligned children get a new rectangle and the window is painted afresh.
void TWinControl::SetWindowBorder(TWindowBorder b) {
    if (b == windowBorder_) return;
    windowBorder_ = b;
    if (link_) link_->LayoutScrollBars();
    AlignChildren();
    Invalidate();
}

// Unlike the window border this leaves ClientRect as it is. AdjustClientRect takes it off the
// rectangle for aligned children alone, so a width of 5 keeps them 5 pixels away from all four
// edges.
void TWinControl::SetBorderWidth(int v) {
    if (v < 0) v = 0;
    if (v == borderWidth_) return;
    borderWidth_ = v;
    Realign();
    Invalidate();
}

// ---- Alignment ----------------------------------------------------------------------------
void TWinControl::DisableAlign() { ++alignLevel_; }

// Calls to DisableAlign nest, and only the one that brings the count back to zero lays out, and
// only if a Realign was held back meanwhile. A call too many at zero has no effect.
void TWinControl::EnableAlign() {
    if (alignLevel_ > 0 && --alignLevel_ == 0 && alignPending_) Realign();
}

void TWinControl::Realign() {
    if (alignLevel_ > 0) {
        alignPending_ = true;
        return;
    }
    AlignChildren();
}

void TWinControl::RequestAlign() { TControl::RequestAlign(); }

void TWinControl::AdjustClientRect(TRect& Rect) const {
    InflateRect(Rect, -borderWidth_, -borderWidth_);
}

// Moving children can ask for a new layout of the same parent. csAlignmentNeeded is the lock
// against that, and a request made inside the layout is dropped. ScopeExit takes the lock off even
// if a handler throws; otherwise the control would not lay out again.
void TWinControl::AlignChildren() {
    if (controlState_.Contains(csAlignmentNeeded)) return;  // already laying out
    alignPending_ = false;
    controlState_ << csAlignmentNeeded;
    auto done = ScopeExit([&] { controlState_ >> csAlignmentNeeded; });
    TRect r = ClientRect();
    AdjustClientRect(r);
    AlignControls(nullptr, r);
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect) {
    // Anchors are worked out against the whole client area, while the aligned controls below share
    // out Rect, from which the border width has been taken.
    TRect cr = ClientRect();
    // Anchored controls keep their distances to the edges they are anchored to, measured in
    // the layout they were placed in (not from where limits left them since).
    for (TControl* c : std::vector<TControl*>(controls_)) {
        TAnchors a = c->Anchors();
        if (c->Align() != alNone || c->anchorBaseW_ < 0 || a == TAnchors{akLeft, akTop}) continue;
        // How much the client area has grown since the control was placed. From 200 to 260 wide,
        // dw is 60: anchored left and right, a width of 100 becomes 160; right only, Left 90
        // becomes 150; neither, Left moves by 30 to stay in proportion to the middle.
        int dw = cr.Width() - c->anchorBaseW_;
        int dh = cr.Height() - c->anchorBaseH_;
        const TRect& at = c->anchorPlace_;
        int l = at.Left, t = at.Top, w = at.Width(), h = at.Height();
        if (a.Contains(akRight)) {
            if (a.Contains(akLeft)) w += dw;
            else l += dw;
        } else if (!a.Contains(akLeft)) {
            l += dw / 2;
        }
        if (a.Contains(akBottom)) {
            if (a.Contains(akTop)) h += dh;
            else t += dh;
        } else if (!a.Contains(akTop)) {
            t += dh / 2;
        }
        if (TRect{l, t, l + w, t + h} == c->BoundsRect()) continue;
        TControlFreeGuard alive(c);
        // Marks the move as the layout's own for as long as SetBounds runs. The handlers it calls
        // may free the control, so the flag is reset only if the control is still there.
        c->anchoring_ = true;
        auto placed = ScopeExit([&] {
            if (!alive.Freed()) c->anchoring_ = false;
        });
        c->SetBounds(l, t, w, h);
    }
    // The order decides who gets the corners: top and bottom take the full width, left and right
    // what is left between them, and alClient the rest. In 300 by 200 with a top bar of 30 and a
    // left panel of 50, the client control gets 250 by 170 at 50, 30.
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign al : order) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->Align() == al && c->Visible()) list.push_back(c);
        // Controls keep their order along the edge they are aligned to.
        std::stable_sort(list.begin(), list.end(), [al](TControl* a, TControl* b) {
            switch (al) {
            case alTop: return a->Top() < b->Top();
            case alBottom: return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft: return a->Left() < b->Left();
            case alRight: return a->Left() + a->Width() > b->Left() + b->Width();
            default: return false;
            }
        });
        for (TControl* c : list) {
            // Controls that already used up the space leave Rect empty or inverted; the later ones
            // then get size zero instead of a negative one.
            int w = std::max(0, Rect.Width()), h = std::max(0, Rect.Height());
            switch (al) {
            case alTop:
                c->SetBounds(Rect.Left, Rect.Top, w, c->Height());
                // The height is read again after SetBounds, as the control may have kept to limits
                // of its own. The next control then starts where this one really ends.
                Rect.Top += c->Height();
                break;
            case alBottom:
                c->SetBounds(Rect.Left, Rect.Bottom - c->Height(), w, c->Height());
                Rect.Bottom -= c->Height();
                break;
            case alLeft:
                c->SetBounds(Rect.Left, Rect.Top, c->Width(), h);
                Rect.Left += c->Width();
                break;
            case alRight:
                c->SetBounds(Rect.Right - c->Width(), Rect.Top, c->Width(), h);
                Rect.Right -= c->Width();
                break;
            case alClient:
                // Rect is not reduced here, so several alClient controls lie on top of each other
                // in the same rectangle.
                c->SetBounds(Rect.Left, Rect.Top, w, h);
                break;
            default:
                break;
            }
        }
    }
}

// ---- Painting ---------------------------------------------------------------------------------
void TWinControl::Invalidate() {
    if (QWidget* w = Widget()) w->update();
}

// Paints at once instead of waiting for the event loop. A widget that is not on screen is skipped.
void TWinControl::Update() {
    if (QWidget* w = Widget(); w && w->isVisible()) w->repaint();
}

void TWinControl::Repaint() {
    Invalidate();
    Update();
}

void TWinControl::PaintBorder(QPainter* p) {
    // Without a border there is still one thing to draw when both bars show: the corner between
    // them, which belongs to neither bar.
    if (windowBorder_ == wbNone && !(scrollShown_[0] && scrollShown_[1])) return;
    TCanvas c;
    c.Attach(p);
    TRect r{0, 0, Width(), Height()};
    if (windowBorder_ == wbSunken3D) {
        // BF_ADJUST shrinks r by the edge just drawn, and the single border does the same by hand,
        // so the corner square below lies inside the border. In a sunken window 100 wide with bars
        // of 16 it covers x 82 to 98.
        DrawEdge(&c, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else if (windowBorder_ == wbSingle) {
        c.Brush()->SetColor(clWindowFrame);
        c.FrameRect(r);
        InflateRect(r, -1, -1);
    }
    if (scrollShown_[0] && scrollShown_[1]) {
        // The square where the two bars meet.
        int sz = ScrollBarSize();
        c.Brush()->SetColor(clBtnFace);
        c.FillRect({r.Right - sz, r.Bottom - sz, r.Right, r.Bottom});
    }
    c.Detach();
}

// Runs only for a control that asked to paint its non-client area. The canvas travels in WParam,
// where the handler finds it as its device context, and is detached again even if the handler
// throws.
void TWinControl::NonClientPaint(QPainter* p) {
    if (!ncPaint_) return;
    TCanvas c;
    c.Attach(p);
    auto detach = ScopeExit([&] { c.Detach(); });
    Perform(WM_NCPAINT, WPARAM(static_cast<HDC>(&c)));
}

void TWinControl::PaintWindow(TCanvas* Canvas) {
    Canvas->Brush()->SetColor(Color());
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->FillRect(ClientRect());
}

namespace {
// A control's canvas lives from one paint to the next, so a clip, an origin or saved states left
// by the last handler would shift or cut the new picture. This is done before the canvas is
// attached to a painter.
void ResetCanvasState(TCanvas* c) {
    TCanvas::State& s = c->DCState();
    s.Clip.clear();
    s.ClipSet = false;
    s.WindowOrg = {};
    s.ViewportOrg = {};
    c->SavedStates().clear();
}
}  // namespace

// Draws the graphic children, in list order so that later ones cover earlier ones. Windowed
// children are passed over, as they are painted by their own widgets. With First given, drawing
// starts at that child and includes it.
void TWinControl::PaintControls(TCanvas* Canvas, TControl* First) {
    QPainter* p = Canvas->Painter();
    if (!p) return;
    bool started = First == nullptr;
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (!started) {
            started = c == First;
            if (!started) continue;
        }
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible() || g->Width() <= 0 || g->Height() <= 0) continue;
        p = Canvas->Painter();
        g->PaintTo(Canvas, g->Left(), g->Top());
    }
}

void TGraphicControl::PaintTo(TCanvas* Canvas, int X, int Y) {
    QPainter* p = Canvas->Painter();
    if (!p) return;
    // The graphic child paints as if it had a window: its own corner is 0, 0 and nothing goes
    // outside its size. A clip already on the painter is narrowed and not replaced, so the child
    // stays inside what its parent allows. The matching restore puts both back for the next child.
    p->save();
    p->translate(X, Y);
    p->setClipRect(0, 0, Width(), Height(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    ResetCanvasState(canvas_.get());
    canvas_->Attach(p);
    auto detach = ScopeExit([&] {
        canvas_->Detach();
        p->restore();
    });
    Paint();
}

// Paints in layers: the border in window coordinates, then, moved and clipped to the client area,
// the background with the control's own drawing, and last the graphic children on top.
void TWinControl::PaintHandler(TMessage& Message) {
    QWidget* w = Widget();
    if (!w) return;
    QPainter p(w);
    PaintBorder(&p);
    TRect ins = NonClientInsets();
    TRect cr = ClientRect();
    p.translate(ins.Left, ins.Top);
    p.setClipRect(0, 0, cr.Width(), cr.Height());
    TCanvas passing;
    TCanvas* canvas = OwnCanvas();
    // A control without a canvas of its own is painted with a temporary one that lives as long as
    // this call.
    if (!canvas) canvas = &passing;
    ResetCanvasState(canvas);
    canvas->Attach(&p);
    {
        controlState_ << csCustomPaint;
        // The canvas is let go at the end of this block, before the non-client part attaches
        // another canvas to the same painter.
        auto detach = ScopeExit([&] {
            controlState_ >> csCustomPaint;
            canvas->Detach();
        });
        PaintWindow(canvas);
        PaintControls(canvas, nullptr);
    }
    if (ncPaint_) {
        // Over the border and the client's edge, in window coordinates.
        p.resetTransform();
        p.setClipping(false);
        NonClientPaint(&p);
    }
}

namespace {
// Runs paint with the control's own canvas (or a passing one) on the painter, whose state
// (saved by the caller) is restored afterwards.
template <class F>
void OnOwnCanvas(TCanvas* own, QPainter* p, F&& paint) {
    TCanvas passing;
    TCanvas* canvas = own ? own : &passing;
    ResetCanvasState(canvas);
    canvas->Attach(p);
    auto detach = ScopeExit([&] {
        canvas->Detach();
        p->restore();
    });
    paint(canvas);
}
}  // namespace

// Draws the control's own content on another canvas, without its border and children. The painter
// is saved here and restored inside OnOwnCanvas, so the two must stay paired.
void TWinControl::PaintWindowTo(TCanvas* Canvas) {
    QPainter* p = Canvas ? Canvas->Painter() : nullptr;  // with the canvas's origin and clip
    if (!p) return;
    p->save();
    OnOwnCanvas(OwnCanvas(), p, [this](TCanvas* c) { PaintWindow(c); });
}

void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
    QPainter* p = Canvas->Painter();
    if (!p) return;
    if (HandleAllocated() && !link_->selfDrawn) {
        // A native widget draws itself.
        p->save();
        Widget()->render(p, QPoint(X, Y));
        p->restore();
        return;
    }
    // This save is matched by the restore inside OnOwnCanvas. From there on the painter has its
    // old origin again, which is why the non-client part below translates by X and Y once more and
    // the children get absolute positions.
    p->save();
    p->translate(X, Y);
    p->setClipRect(0, 0, Width(), Height(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    PaintBorder(p);
    TRect ins = NonClientInsets();
    TRect cr = ClientRect();
    p->translate(ins.Left, ins.Top);
    p->setClipRect(0, 0, cr.Width(), cr.Height(), Qt::IntersectClip);
    OnOwnCanvas(OwnCanvas(), p, [this](TCanvas* c) {
        PaintWindow(c);
        PaintControls(c, nullptr);
    });
    if (ncPaint_) {
        p->save();
        p->translate(X, Y);
        p->setClipRect(0, 0, Width(), Height(), p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        NonClientPaint(p);
        p->restore();
    }
    // Here no window system paints the windowed children, so they are drawn one by one over the
    // finished parent. Each is offset by the insets, because Left and Top count from the client
    // area.
    for (TControl* c : std::vector<TControl*>(controls_)) {
        auto* wc = dynamic_cast<TWinControl*>(c);
        if (wc && wc->Visible())
            wc->PaintTo(Canvas, X + ins.Left + wc->Left(), Y + ins.Top + wc->Top());
    }
}

// ---- Scroll bars ------------------------------------------------------------------------------
void TWinControl::SetWindowScrollBars(TScrollStyle s) {
    if (s == scrollBars_) return;
    scrollBars_ = s;
    for (int bar = 0; bar < 2; ++bar) {
        bool allowed = s == ssBoth || (bar == SB_HORZ ? s == ssHorizontal : s == ssVertical);
        if (!allowed) ShowScrollBar(bar, false);
        else {
            const SCROLLINFO& si = scroll_[bar];
            // A bar is needed when the range is not empty and the page does not cover it. For 0 to
            // 99 a page of 100 shows everything and hides the bar; a page of 99 keeps it. A page
            // of 0 means no page size was given.
            bool needed = si.nMax > si.nMin &&
                          (si.nPage == 0 || int(si.nPage) <= si.nMax - si.nMin);
            ShowScrollBar(bar, needed);
        }
    }
}

bool TWinControl::GetScrollInfo(int Bar, SCROLLINFO& si) const {
    if (Bar != SB_HORZ && Bar != SB_VERT) return false;
    // A native scrolling widget keeps its own bars, and those are asked in place of scroll_, which
    // is not kept up to date for them.
    if (const QScrollBar* sb = NativeScrollBar(this, Bar)) {
        GetNativeScrollInfo(sb, si);
        return true;
    }
    const SCROLLINFO& s = scroll_[Bar];
    // Only the fields named in the caller's mask are written; the others keep what the caller had
    // in them.
    if (si.fMask & SIF_RANGE) {
        si.nMin = s.nMin;
        si.nMax = s.nMax;
    }
    if (si.fMask & SIF_PAGE) si.nPage = s.nPage;
    if (si.fMask & SIF_POS) si.nPos = s.nPos;
    if (si.fMask & SIF_TRACKPOS) {
        si.nTrackPos = s.nTrackPos;
        // While the thumb is dragged the bar itself knows best where it is, so its live position
        // replaces the stored one.
        if (link_ && link_->bars[Bar]) si.nTrackPos = link_->bars[Bar]->sliderPosition();
    }
    return true;
}

// Stores the fields named in the mask, brings the position back into range, then shows or hides
// the bar and updates it. The result is the position really taken, which may differ from the one
// asked for.
int TWinControl::SetScrollInfo(int Bar, const SCROLLINFO& si, bool Redraw) {
    if (Bar != SB_HORZ && Bar != SB_VERT) return 0;
    if (QScrollBar* sb = NativeScrollBar(this, Bar)) return SetNativeScrollInfo(sb, si);
    SCROLLINFO& s = scroll_[Bar];
    if (si.fMask & SIF_RANGE) {
        s.nMin = si.nMin;
        // An upper end below the lower one is raised to it, which gives an empty range and keeps
        // the clamping below valid.
        s.nMax = std::max(si.nMin, si.nMax);
    }
    if (si.fMask & SIF_PAGE) s.nPage = si.nPage;
    if (si.fMask & SIF_POS) s.nPos = si.nPos;
    // The position stays where a page still fits.
    const int maxPos = int(std::max<Int64>(s.nMin, Int64(s.nMax) - (s.nPage > 0 ? Int64(s.nPage) - 1 : 0)));
    // With a range of 0 to 100 and a page of 11 the last position is 100 - 10 = 90, so a request
    // for 95 is stored as 90. This runs even when no position was passed, since a smaller range or
    // a larger page can push the old one out.
    s.nPos = std::clamp(s.nPos, s.nMin, maxPos);
    // The track follows a position set; alone (a thumb being dragged) it moves by itself.
    const bool trackOnly = (si.fMask & SIF_TRACKPOS) && !(si.fMask & SIF_POS);
    s.nTrackPos = trackOnly ? std::clamp(si.nTrackPos, s.nMin, maxPos) : s.nPos;
    // Only a new range or page can change whether the bar is needed. With SIF_DISABLENOSCROLL a
    // bar that has nothing to scroll stays visible.
    if (si.fMask & (SIF_RANGE | SIF_PAGE)) {
        bool allowed = scrollBars_ == ssBoth ||
                       (Bar == SB_HORZ ? scrollBars_ == ssHorizontal : scrollBars_ == ssVertical);
        bool needed = s.nMax > s.nMin && (s.nPage == 0 || int(s.nPage) <= s.nMax - s.nMin);
        if (si.fMask & SIF_DISABLENOSCROLL) needed = true;
        ShowScrollBar(Bar, allowed && needed);
    }
    if (link_) link_->SyncScrollBar(Bar);
    if (trackOnly && link_ && link_->bars[Bar]) {
        // The signals are blocked because this move comes from code; the bar would otherwise
        // report it as if the user had dragged the thumb.
        QSignalBlocker block(link_->bars[Bar]);
        link_->bars[Bar]->setSliderPosition(s.nTrackPos);
    }
    ScrollBarChanged(Bar);
    return s.nPos;
}

void TWinControl::ShowScrollBar(int Bar, bool Show) {
    if (Bar == SB_BOTH) {
        ShowScrollBar(SB_HORZ, Show);
        ShowScrollBar(SB_VERT, Show);
        return;
    }
    if (Bar != SB_HORZ && Bar != SB_VERT) return;
    // This test also ends the recursion: showing a bar lays out the children, which may set scroll
    // ranges and come back here with the same answer.
    if (scrollShown_[Bar] == Show) return;
    scrollShown_[Bar] = Show;
    if (link_) {
        link_->LayoutScrollBars();
        link_->SyncScrollBar(Bar);
    }
    // The client area changed: lay the children out again and repaint.
    AlignChildren();
    Invalidate();
}

// ---- Focus ----------------------------------------------------------------------------------
bool TWinControl::CanFocus() const {
    const TControl* c = this;
    for (; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

bool TWinControl::Focused() const {
    QWidget* w = Widget();
    return w && w->hasFocus();
}

void TWinControl::SetFocus() {
    TCustomForm* form = GetParentForm(this);
    if (form && form != this) {
        if (!form->Visible() || !form->HandleAllocated()) {
            // Not on screen yet: it gets the focus when the form is shown.
            form->SetActiveControl(this);
            return;
        }
        // The form is told first so that its active control is already right when the widget takes
        // the focus.
        form->FocusControl(this);
    }
    if (QWidget* w = Widget()) w->setFocus(ProgramFocusReason());
}

// The position among the windowed siblings, not the index in controls_. With a label, an edit and
// a button in that order, the button has 1. Without a parent the answer is -1.
int TWinControl::TabOrder() const {
    if (!Parent()) return -1;
    int i = 0;
    for (TControl* c : Parent()->controls_) {
        if (c == this) return i;
        if (dynamic_cast<TWinControl*>(c)) ++i;
    }
    return -1;
}

void TWinControl::SetTabOrder(int v) {
    if (!Parent()) return;
    auto& list = Parent()->controls_;
    std::vector<TControl*> wins;
    for (TControl* c : list)
        if (dynamic_cast<TWinControl*>(c)) wins.push_back(c);
    auto it = std::find(wins.begin(), wins.end(), this);
    if (it == wins.end()) return;
    wins.erase(it);
    // The control has been taken out, so the last valid place is the size of the remaining list.
    // Of four windowed siblings three are left, and any value above 3 puts the control at the end.
    v = std::clamp(v, 0, int(wins.size()));
    wins.insert(wins.begin() + v, this);
    // Keep the graphic controls where they were; reorder the windowed ones among themselves.
    std::size_t k = 0;
    for (auto& c : list)
        if (dynamic_cast<TWinControl*>(c)) c = wins[k++];
}

// Lists the tree depth first: a container, then everything in it, then its next sibling. This is
// the order in which Tab walks through nested panels.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
    for (TControl* c : controls_) {
        if (auto* wc = dynamic_cast<TWinControl*>(c)) {
            list.push_back(wc);
            wc->GetTabOrderList(list);
        }
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward,
                                          bool CheckTabStop, bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    int n = int(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[std::size_t(i)] == CurControl) start = i;
    // An unknown or null CurControl starts one step before the first candidate. Going forward that
    // is n - 1, which wraps to 0; going backward it is 0, which wraps to n - 1.
    if (start < 0) start = GoForward ? n - 1 : 0;
    int i = start;
    // At most one full round, so a window in which nothing can take the focus ends with null.
    // Coming back to CurControl ends the search as well.
    for (int k = 0; k < n; ++k) {
        i = GoForward ? (i + 1) % n : (i - 1 + n) % n;
        TWinControl* c = list[std::size_t(i)];
        if (c == CurControl) break;
        if ((!CheckTabStop || c->TabStop()) && (!CheckParent || c->Parent() == this) && c->CanFocus())
            return c;
    }
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // The last argument is the opposite of CheckTabStop: when tab stops are ignored, the search
    // keeps to the direct children and does not enter the panels among them.
    if (TWinControl* c = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        c->SetFocus();
}

void TWinControl::SelectFirst() {
    if (TWinControl* c = FindNextControl(nullptr, true, true, false)) c->SetFocus();
}

// ---- Keys -------------------------------------------------------------------------------------
void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// Asks the control by WM_GETDLGCODE which keys it keeps for itself. Tab and the arrows depend on
// its answer; Enter, Escape, Execute and Cancel go to the form unless the control wants all keys.
// Keys that mean nothing to a dialog are left to the control.
bool TWinControl::WantsKey(Word Key, TShiftState Shift) const {
    LRESULT code = const_cast<TWinControl*>(this)->Perform(WM_GETDLGCODE);
    if (code & DLGC_WANTALLKEYS) return true;
    switch (Key) {
    case VK_TAB: return code & DLGC_WANTTAB;
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: return code & DLGC_WANTARROWS;
    case VK_RETURN: case VK_ESCAPE: case VK_EXECUTE: case VK_CANCEL: return false;
    default: return true;
    }
}

namespace {
// Follows the focus proxies, because a composite widget often passes the keyboard to an inner one,
// and it is that one which takes the text.
bool TakesTyping(QWidget* w) {
    for (; w; w = w->focusProxy())
        if (w->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<QAbstractItemView*>(w) ||
            qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return true;
    return false;
}

bool IsDialogKey(Word k) {
    switch (k) {
    case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_LEFT: case VK_RIGHT: case VK_UP:
    case VK_DOWN: case VK_EXECUTE: case VK_CANCEL:
        return true;
    default:
        return false;
    }
}
}  // namespace

// The shape is remembered even without a control or a window, so CursorShape can report it.
// crDefault removes the widget's own cursor, and it then shows the one of its parent.
void SetCursorShape(TWinControl* Control, TCursor Cursor) {
    gCursorShape = Cursor;
    if (QWidget* w = Control ? Control->Widget() : nullptr) {
        if (Cursor == crDefault) w->unsetCursor();
        else w->setCursor(CursorForQt(Cursor));
    }
}

TCursor CursorShape() { return gCursorShape; }

namespace {
// The widget holding the pointer, made on first use.
QPointer<QWidget>& PointerGrab() {
    static QPointer<QWidget>& grab = *new QPointer<QWidget>;  // never destroyed: the exit's handlers may still use it
    return grab;
}
}

// An earlier grab is given up first, so there is one holder at most. A null control, or one that
// is not on screen, leaves the pointer free.
void GrabPointer(TWinControl* Control) {
    ReleasePointer();
    if (QWidget* w = Control ? Control->Widget() : nullptr; w && w->isVisible()) {
        w->grabMouse();
        PointerGrab() = w;
    }
}

void ReleasePointer() {
    QPointer<QWidget>& grab = PointerGrab();
    // The QPointer becomes null by itself when its widget is destroyed, so a grab whose window has
    // gone needs no release.
    if (grab) grab->releaseMouse();
    grab = nullptr;
}

bool TWinControl::NonClientMouse(TMessage& Message) {
    TWMMouse& m = reinterpret_cast<TWMMouse&>(Message);
    const TPoint screen = ClientToScreen({m.XPos, m.YPos});
    TDeliveryScope guard(this);
    // While this control is being moved or sized, all its mouse messages end here: a move proposes
    // new bounds, the release of the left button ends the loop, and the rest is swallowed.
    if (gSizeMove.control == this) {
        if (Message.Msg == WM_MOUSEMOVE) {
            TRect r = ProposedBounds(screen);
            const bool moving = gSizeMove.hit == HTCAPTION;
            // WM_SIZING numbers its edges from 1 in the order of the hit codes, so HTLEFT (10)
            // becomes 1 and HTBOTTOMRIGHT (17) becomes 8. The handler gets the address of r and
            // may change it before it is applied.
            Perform(moving ? WM_MOVING : WM_SIZING, moving ? 0 : gSizeMove.hit - HTLEFT + 1,
                    LPARAM(&r));
            if (guard.Freed()) return true;
            // The loop works in screen coordinates, while SetBounds counts from the parent's
            // client area.
            const TPoint origin = Parent() ? Parent()->ClientOrigin() : TPoint{0, 0};
            SetBounds(r.Left - origin.X, r.Top - origin.Y, r.Width(), r.Height());
        } else if (Message.Msg == WM_LBUTTONUP) {
            // Cleared before the capture is released and the handler runs, so messages caused by
            // either no longer count as part of the loop.
            gSizeMove.control = nullptr;
            SetMouseCapture(false);
            Perform(WM_EXITSIZEMOVE);
        }
        return true;
    }
    const int hit = int(Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y)));
    if (guard.Freed()) return true;
    Perform(WM_SETCURSOR, WPARAM(Widget()), MakeLParam(hit, int(Message.Msg)));
    // Over the client area the answer is false and WndProc goes on with the ordinary mouse
    // message. True means that it was used up, or that a handler freed the control and nothing may
    // be touched any more.
    if (guard.Freed() || hit == HTCLIENT) return guard.Freed();
    TMessage nc;
    // The two groups of messages lie in the same order at a fixed distance, so one subtraction
    // translates them all: WM_LBUTTONDOWN (0x201) becomes WM_NCLBUTTONDOWN (0xA1).
    nc.Msg = Message.Msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
    nc.WParam = WPARAM(hit);
    nc.LParam = MakeLParam(screen.X, screen.Y);
    WndProc(nc);
    if (guard.Freed()) return true;
    if (nc.Msg == WM_NCLBUTTONDOWN && (hit == HTCAPTION || IsSizingHit(hit))) {
        // Starts only after the handler has seen the press, and only if the message is still a
        // press, so a handler can stop the loop by changing nc. The capture keeps the moves coming
        // when the pointer leaves the window.
        gSizeMove = {this, hit, screen, Rect(ClientOrigin().X, ClientOrigin().Y,
                                             ClientOrigin().X + Width(), ClientOrigin().Y + Height())};
        SetMouseCapture(true);
        Perform(WM_ENTERSIZEMOVE);
    }
    Message.Result = nc.Result;
    return true;
}

// Decides who gets a message before it is dispatched. A drag in progress sees it first, then the
// emulated non-client area, then a graphic child under the pointer; what none of them takes
// reaches the control itself.
void TWinControl::WndProc(TMessage& Message) {
    if (DragMouseMessage(this, Message)) return;
    UINT msg = Message.Msg;
    if (ncHitTest_ && msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK && NonClientMouse(Message))
        return;
    // As on Windows, the window under a free pointer chooses its cursor before each move.
    if (msg == WM_MOUSEMOVE && !ncHitTest_ && !GetCapture()) {
        TDeliveryScope guard(this);
        Perform(WM_SETCURSOR, WPARAM(Widget()), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
        if (guard.Freed()) return;
    }
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
        // Graphic children get the mouse where they are (or while they hold it).
        TWMMouse& m = reinterpret_cast<TWMMouse&>(Message);
        TPoint p{m.XPos, m.YPos};
        TControl* target = nullptr;
        if (captureControl_ && captureControl_->Parent() == this) target = captureControl_;
        else if (TControl* c = ControlAtPos(p, false); c && !dynamic_cast<TWinControl*>(c)) target = c;
        // The old child hears that the pointer left before the new one hears that it came. Either
        // handler may change mouseControl_, for example by removing the target, and RemoveControl
        // then clears it. If it no longer matches, target may be gone and the move is dropped.
        if (msg == WM_MOUSEMOVE && target != mouseControl_) {
            TControl* old = mouseControl_;
            mouseControl_ = target;
            TDeliveryScope guard(this);
            if (old) old->Perform(CM_MOUSELEAVE);
            if (guard.Freed()) return;
            if (target && mouseControl_ == target) target->Perform(CM_MOUSEENTER);
            if (guard.Freed()) return;
            if (target != mouseControl_) return;
        }
        if (target) {
            // The child gets a copy, as the coordinates must be turned into its own: x 35 over a
            // child with Left 20 becomes 15. A child holding the capture can get values below zero
            // or beyond its size. Only the result goes back to the caller.
            TMessage sub = Message;
            TWMMouse& sm = reinterpret_cast<TWMMouse&>(sub);
            sm.XPos = Smallint(p.X - target->Left());
            sm.YPos = Smallint(p.Y - target->Top());
            target->CallWindowProc(sub);
            Message.Result = sub.Result;
            return;
        }
    } else if (msg == CM_MOUSELEAVE && mouseControl_) {
        TControl* old = mouseControl_;
        // Cleared before the handler runs, so a leave message that arrives meanwhile is not sent
        // to the child a second time.
        mouseControl_ = nullptr;
        TDeliveryScope guard(this);
        old->Perform(CM_MOUSELEAVE);
        if (guard.Freed()) return;
    }
    TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // With a device context in WParam: the control's background drawn there (a
        // transparent child asking for what lies behind it).
        if (auto* dc = reinterpret_cast<TCanvas*>(Message.WParam)) {
            dc->Brush()->SetColor(Color());
            dc->Brush()->SetStyle(bsSolid);
            dc->FillRect(ClientRect());
            Message.Result = 1;
            return;
        }
        DefaultHandler(Message);
        return;
    case CM_FOCUSCHANGED: {
        // Every control below hears which one now has the focus (LParam).
        for (TControl* c : std::vector<TControl*>(controls_)) {
            if (std::find(controls_.begin(), controls_.end(), c) == controls_.end()) continue;
            TDeliveryScope guard(this);
            c->Perform(CM_FOCUSCHANGED, Message.WParam, Message.LParam);
            if (guard.Freed()) return;
        }
        return;
    }
    case WM_PAINT:
        // Three ways to paint: a self-drawn window does it all in PaintHandler, a native one with
        // non-client painting is drawn over afterwards, and any other native one paints itself
        // through the default handler.
        if (link_ && link_->selfDrawn) {
            PaintHandler(Message);
            return;
        }
        if (ncPaint_ && link_ && PaintNativeFrameNow(this, Message)) {
            // A native scroll area has drawn its frame: the control draws over it.
            QPainter p(link_->widget);
            NonClientPaint(&p);
            return;
        }
        DefaultHandler(Message);
        return;
    case WM_SIZE: {
        TWMSize& m = reinterpret_cast<TWMSize&>(Message);
        DefaultHandler(Message);
        if (QWidget* f = FrameWidget()) {
            // The control takes over the size its frame really has, without going through
            // SetBounds, which would send it back to the widget. The layout and Resize come after
            // this, so OnResize finds the children already in their new places.
            TWidgetLink::SetCachedBounds(this, Left(), Top(), f->width(), f->height());
            (void)m;
        }
        if (link_) link_->LayoutScrollBars();
        TDeliveryScope guard(this);
        AlignChildren();
        if (guard.Freed()) return;
        Resize();
        return;
    }
    case WM_MOVE: {
        TWMMove& m = reinterpret_cast<TWMMove&>(Message);
        TWidgetLink::SetCachedBounds(this, m.XPos, m.YPos, Width(), Height());
        DefaultHandler(Message);
        return;
    }
    case WM_SETFOCUS: {
        TDeliveryScope guard(this);
        DefaultHandler(Message);
        if (guard.Freed()) return;
        if (TCustomForm* form = GetParentForm(this); form && form != this) {
            form->FocusControl(this);
            if (guard.Freed()) return;
            // The window that takes the focus shows: each scrolling window around it scrolls it
            // into view, the nearest first. One taken by a click is where the pointer is: the
            // next click must land where the user sees it.
            for (TWinControl* p = Parent(); p && !FocusArrivesByMouse(); p = p->Parent())
                if (auto* s = dynamic_cast<TScrollingWinControl*>(p)) s->ScrollInView(this);
        }
        return;
    }
    case CN_KEYDOWN: {
        TWMKey& k = reinterpret_cast<TWMKey&>(Message);
        Word vk = k.CharCode;
        TShiftState shift = KeyDataToShiftState(k.KeyData);
        // Counts as taken unless all the steps below refuse. They run in a fixed order: shortcut,
        // dialog key, accelerator, menu. Only the reset to 0 at the end lets the key go on as an
        // ordinary WM_KEYDOWN.
        Message.Result = 1;
        TCustomForm* form = GetParentForm(this);
        if (form && form->IsShortCut(vk, shift)) return;
        if (IsDialogKey(vk) && !WantsKey(vk, shift) && form &&
            form->Perform(CM_DIALOGKEY, vk, k.KeyData) != 0)
            return;
        // Alt with a letter or digit is a dialog character: a caption's accelerator.
        if (shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && form &&
            ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) &&
            form->Perform(CM_DIALOGCHAR, vk, k.KeyData) != 0)
            return;
        // Alt with a key no caption took: the window's menu by keyboard (Alt+Space its
        // system menu), as the system turns it into WM_SYSCOMMAND.
        if (shift.Contains(ssAlt) && !shift.Contains(ssCtrl) && form &&
            ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE)) {
            // The menu expects a small letter, so Alt+F is passed on as 'f'. Digits and the space
            // have the same code as key and as character.
            const char ch = vk >= 'A' && vk <= 'Z' ? char(vk - 'A' + 'a') : char(vk);
            if (form->Perform(WM_SYSCOMMAND, SC_KEYMENU, LPARAM(Byte(ch))) != 0) return;
        }
        Message.Result = 0;
        return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        // The form sees the key first when it previews keys; either may eat it.
        const bool down = Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN;
        // One code path serves both directions. The key goes by reference: a handler that sets it
        // to 0 eats it, and one that changes it passes the new key on, first from the form to the
        // control and then to the widget.
        void (TWinControl::*handler)(Word&, TShiftState) =
            down ? &TWinControl::KeyDown : &TWinControl::KeyUp;
        TWMKey& k = reinterpret_cast<TWMKey&>(Message);
        TShiftState shift = KeyDataToShiftState(k.KeyData);
        TDeliveryScope guard(this);
        TCustomForm* form = GetParentForm(this);
        if (form && form != this && form->KeyPreview()) {
            Word key = k.CharCode;
            (static_cast<TWinControl*>(form)->*handler)(key, shift);
            if (guard.Freed()) return;
            k.CharCode = key;
            if (key == 0) return;
        }
        Word key = k.CharCode;
        (this->*handler)(key, shift);
        if (guard.Freed()) return;
        k.CharCode = key;
        if (key != 0) DefaultHandler(Message);
        return;
    }
    case WM_CHAR: {
        TWMKey& k = reinterpret_cast<TWMKey&>(Message);
        TDeliveryScope guard(this);
        TCustomForm* form = GetParentForm(this);
        if (form && form != this && form->KeyPreview()) {
            char ch = char(k.CharCode);
            static_cast<TWinControl*>(form)->KeyPress(ch);
            if (guard.Freed()) return;
            // The cast through Byte keeps characters from 0x80 up positive; a plain char may be
            // signed and would give a wrong code.
            k.CharCode = Byte(ch);
            if (ch == 0) return;
        }
        char ch = char(k.CharCode);
        KeyPress(ch);
        if (guard.Freed()) return;
        k.CharCode = Byte(ch);
        if (ch == 0) return;
        // As in a dialog: a character the control does not take for itself is an accelerator
        // when a caption on the form has it (a button's letter alone presses that button).
        if (k.CharCode > ' ' && k.CharCode < 0x80 && !(k.KeyData & 0x20000000) && form &&
            !(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS)) {
            if (form->Perform(CM_DIALOGCHAR, k.CharCode, k.KeyData) != 0 || guard.Freed()) return;
        }
        DefaultHandler(Message);
        return;
    }
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offer the key to the children: default and cancel buttons answer keys, controls
        // with an accelerator in their caption answer characters.
        Broadcast(Message);
        return;
    case WM_THEMECHANGED:
    case CM_SYSFONTCHANGED:
        NotifyChildren(Message.Msg);
        return;
    case WM_GETDLGCODE:
        // A native window that takes typing (an edit, a combo box, a list's search) wants
        // the characters; self-drawn controls answer for themselves.
        Message.Result = link_ && !link_->selfDrawn && TakesTyping(link_->widget) ? DLGC_WANTCHARS : 0;
        return;
    case WM_NCHITTEST:
        // By default the whole window counts as client area. A control that answers otherwise gets
        // its edges and caption handled by NonClientMouse.
        Message.Result = HTCLIENT;
        return;
    case WM_SETREDRAW:
        // Off: the window keeps its picture until redraw is on again, then repaints whole.
        if (QWidget* w = Widget()) {
            w->setUpdatesEnabled(Message.WParam != 0);
            if (Message.WParam != 0) w->update();
        }
        return;
    case WM_SETCURSOR: {
        // A sizing edge shows its arrows; elsewhere the control's own cursor.
        TCursor c = CursorForHit(Smallint(LoWord(std::uintptr_t(Message.LParam))));
        // Over a graphic child, that child's cursor.
        if (c == crDefault && mouseControl_ && mouseControl_->Cursor() != crDefault) c = mouseControl_->Cursor();
        SetCursorShape(this, c == crDefault ? Cursor() : c);
        return;
    }
    default:
        TControl::Dispatch(Message);
        return;
    }
}

namespace {
// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH as a window answers them: its text in code
// page 949, or in UTF-16 for the wide API. A wide window converts 8-bit text on the way in
// and out; an 8-bit window converts wide text.
void WindowTextMessage(TWinControl* c, TMessage& m) {
    const bool wide = IsWideMessage(m);
    const bool wideWindow = IsWideWindow(c);
    switch (m.Msg) {
        case WM_SETTEXT: {
            if (wide) {
                // A null pointer in LParam sets an empty text. The same holds for the 8-bit
                // branch.
                const WideString w = m.LParam ? WideString(reinterpret_cast<const char16_t*>(m.LParam)) : WideString();
                if (wideWindow) SetWindowTextW(c, w);
                else c->SetText(cp949::FromWide(w));
            } else {
                c->SetText(m.LParam ? AnsiString(reinterpret_cast<const char*>(m.LParam)) : AnsiString());
            }
            m.Result = 1;
            return;
        }
        case WM_GETTEXTLENGTH:
        case WM_GETTEXT: {
            if (wide) {
                const WideString w = wideWindow ? GetWindowTextW(c) : cp949::ToWide(c->Text());
                if (m.Msg == WM_GETTEXTLENGTH) {
                    m.Result = LRESULT(w.size());
                    return;
                }
                auto* buf = reinterpret_cast<char16_t*>(m.LParam);
                // WParam is the size of the buffer with its closing zero, so at most WParam - 1
                // characters are copied: a buffer of 10 gets 9 of a longer text. A size of 0 must
                // be caught first, as subtracting 1 from it would wrap around.
                const std::size_t n = m.WParam ? std::min<std::size_t>(w.size(), m.WParam - 1) : 0;
                if (buf && m.WParam) {
                    std::copy(w.begin(), w.begin() + std::ptrdiff_t(n), buf);
                    buf[n] = 0;
                }
                m.Result = buf ? LRESULT(n) : 0;
                return;
            }
            const AnsiString a = wideWindow ? cp949::FromWide(GetWindowTextW(c)) : c->Text();
            if (m.Msg == WM_GETTEXTLENGTH) {
                m.Result = LRESULT(a.size());
                return;
            }
            auto* buf = reinterpret_cast<char*>(m.LParam);
            // A double-byte character that does not fit whole is left out.
            std::size_t n = m.WParam ? std::min<std::size_t>(a.size(), m.WParam - 1) : 0;
            // Two double-byte characters take 4 bytes. Into a buffer of 4 go at most 3, which
            // would split the second one, so n falls back to 2. The result tells the caller the
            // shorter length.
            if (n < a.size()) n = cp949::CharStart(a, n);
            if (buf && m.WParam) {
                std::copy(a.begin(), a.begin() + std::ptrdiff_t(n), buf);
                buf[n] = 0;
            }
            m.Result = buf ? LRESULT(n) : 0;
            return;
        }
        default: return;
    }
}
}  // namespace

void TWinControl::DefaultHandler(TMessage& Message) {
    if (IsWindowTextMsg(Message.Msg)) {
        WindowTextMessage(this, Message);
        return;
    }
    // Deliveries can be nested, so the frame is looked up by the address of the message. A message
    // sent by code, or a copy of a delivered one, has no frame with a Qt event and takes the
    // branch below.
    TDeliveryFrame* f = CurrentDelivery();
    for (; f; f = f->prev)
        if (f->message == &Message) break;
    if (!f || !f->event) {
        // Sent from code: the native widget handles the mouse as its window would; the wheel
        // no window took goes on to the parent, as the system passes it on.
        if (Message.Msg == WM_MOUSEWHEEL) {
            if (TWinControl* p = Parent()) Message.Result = p->Perform(Message.Msg, Message.WParam, Message.LParam);
            return;
        }
        if (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MBUTTONDBLCLK)
            NativeMouseDefault(this, Message);
        else NativeScrollDefault(this, Message);
        return;
    }
    // The Qt event is passed on once only, however many handlers call inherited. The flag is set
    // before event() runs, so a call that comes back from inside it does nothing.
    if (f->qtDone) return;
    // No event is run here. The frame just records that the handlers let the message through.
    if (f->deferQt) {
        f->defaultReached = true;
        return;
    }
    f->qtDone = true;
    f->defaultReached = true;
    if (f->receiver) f->receiver->event(f->event);
}

// ---- Windows-style calls ------------------------------------------------------------------
TWinControl* FindControl(HWND h) {
    if (!h) return nullptr;
    QWidget* w = static_cast<QWidget*>(h);
    // The widget carries its control in a property. One without it, such as an inner part of a
    // native control, yields null, and SendMessage then answers 0.
    QVariant v = w->property("zvControl");
    if (!v.isValid()) return nullptr;
    return static_cast<TWinControl*>(v.value<void*>());
}

LRESULT SendMessage(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* c = FindControl(h);
    if (!c) return 0;
    return c->Perform(Msg, WParam, LParam);
}

namespace {
// The messages of the wide API now being handled. A message counts as wide by its address and not
// by its content, so a copy of it does not; the list grows when one wide call is made inside
// another.
std::vector<const TMessage*>& WideMessages() {
    static std::vector<const TMessage*> messages;
    return messages;
}
}  // namespace

LRESULT PerformWide(TControl* Control, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!Control) return 0;
    TMessage m;
    m.Msg = Msg;
    m.WParam = WParam;
    m.LParam = LParam;
    std::vector<const TMessage*>& wide = WideMessages();
    wide.push_back(&m);
    // Takes out this call's entry even if a handler throws. A leftover address could otherwise
    // match a later message that happens to lie at the same place on the stack.
    auto pop = ScopeExit([&] { wide.erase(std::find(wide.begin(), wide.end(), &m)); });
    Control->CallWindowProc(m);
    return m.Result;
}

LRESULT SendMessageW(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam) {
    TWinControl* c = FindControl(h);
    if (!c) return 0;
    return PerformWide(c, Msg, WParam, LParam);
}

bool IsWideMessage(const TMessage& Message) {
    const std::vector<const TMessage*>& wide = WideMessages();
    return std::find(wide.begin(), wide.end(), &Message) != wide.end();
}

bool IsWindowTextMsg(UINT Msg) { return Msg == WM_SETTEXT || Msg == WM_GETTEXT || Msg == WM_GETTEXTLENGTH; }

// Returns at once, before the message is handled. True means that it was queued, or that the other
// window was asked to close; any other message to another program's window is refused.
bool PostMessage(HWND h, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (!h) return false;
    // Another program's window: the quit and close messages are its close request.
    if (IsDisplayWindow(h)) return (Msg == WM_QUIT || Msg == WM_CLOSE) && RequestDisplayWindowClose(h);
    QueuePostedMessage(h, Msg, WParam, LParam);
    return true;
}

TPoint GetCursorPos() {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

void SetCursorPos(int X, int Y) { QCursor::setPos(X, Y); }

HWND GetFocus() { return QApplication::focusWidget(); }

// Returns the widget that had the focus before. If h belongs to no control, the focus stays where
// it is.
HWND SetFocus(HWND h) {
    HWND old = GetFocus();
    if (TWinControl* c = FindControl(h)) c->SetFocus();
    return old;
}

HWND WindowFromPoint(const TPoint& Pos) {
    // Finds only windows of this program, since Qt looks among its own widgets. The control that
    // owns the widget is returned, even if the pointer is over an inner part of it.
    TWinControl* c = ControlOfWidget(QApplication::widgetAt(QPoint(Pos.X, Pos.Y)));
    return c ? c->Handle() : nullptr;
}

TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled) {
    QWidget* w = QApplication::widgetAt(QPoint(Pos.X, Pos.Y));
    TWinControl* c = ControlOfWidget(w);
    if (!c) return nullptr;
    TPoint p = c->ScreenToClient(Pos);
    // A child found at the point is a better target than the window under it. The point is turned
    // into client coordinates first, as ControlAtPos expects.
    if (TControl* g = c->ControlAtPos(p, AllowDisabled)) return g;
    return c;
}
