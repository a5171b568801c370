/*
 * Lays out, paints and handles the mouse for a bar made of panels. A panel's setter reports
 * through its collection: Changed(true) reaches PanelsChanged without an item and lays out all
 * panels, Changed(false) repaints just the one. UpdatePanels stores each panel's edges and whether
 * it is shown, and painting and docked controls work from those results. A control put on the bar
 * gets a panel of its own, and the panel goes when the control leaves. Text and image rectangles
 * are relative to their panel and are moved to its place when drawn.
 */
#include "skin/ZoStatusBar.h"

#include <algorithm>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"
#include "skin/ZoForms.h"
#include "skin/ZoThemes.h"

// ---- TZoStatusPanel -----------------------------------------------------------------------
TZoStatusPanel::TZoStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

// The control is let go first and the panel leaves its collection here, while its own fields still
// exist, rather than in the base destructor. The control outlives its panel.
TZoStatusPanel::~TZoStatusPanel() {
    TControl* c = control_;
    control_ = nullptr;
    SetCollection(nullptr);
    // The bar forgets a freed control (Notification), so a held one still exists here.
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated()) {
        w->BringToFront();
        w->Perform(CM_SHOWINGCHANGED, 0, 0);
    }
}

// Null when the panel is in no collection of this kind, so callers test the result.
TZoCustomStatusBar* TZoStatusPanel::StatusBar() const {
    auto* p = dynamic_cast<TZoStatusPanels*>(Collection());
    return p ? p->GetOwner() : nullptr;
}

// Falls back from the text to the control's name, such as "[ Edit1 ]", and then to the base
// class's name.
AnsiString TZoStatusPanel::DisplayName() const {
    AnsiString s = cp949::FromWide(text_);
    if (s.empty() && control_) s = "[ " + control_->Name() + " ]";
    return s.empty() ? TCollectionItem::DisplayName() : s;
}

// Takes the platform's plain status panel too, of which only alignment, text and width have a
// counterpart here. The fields are written directly, so that one Changed(true) covers them all
// instead of a layout for each property.
void TZoStatusPanel::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
        alignment_ = p->Alignment();
        text_ = cp949::ToWide(p->Text());
        width_ = p->Width();
        Changed(true);
        return;
    }
    auto* p = dynamic_cast<TZoStatusPanel*>(Source);
    if (!p) {
        TCollectionItem::Assign(Source);
        return;
    }
    alignment_ = p->alignment_;
    imageIndex_ = p->imageIndex_;
    layout_ = p->layout_;
    margin_ = p->margin_;
    maxWidth_ = p->maxWidth_;
    spacing_ = p->spacing_;
    style_ = p->style_;
    showImage_ = p->showImage_;
    text_ = p->text_;
    width_ = p->width_;
    framed_ = p->framed_;
    viewPriority_ = p->viewPriority_;
    stretchPriority_ = p->stretchPriority_;
    // The control of the same name on this bar's form; a bar without an owner finds none.
    TControl* c = nullptr;
    TZoCustomStatusBar* bar = StatusBar();
    if (p->control_ && bar && bar->Owner())
        c = dynamic_cast<TControl*>(bar->Owner()->FindComponent(p->control_->Name()));
    if (c) SetControl(c);
    Changed(true);
}

// Lowering the maximum pulls the width down with it: a width of 200 under a new maximum of 150
// becomes 150.
void TZoStatusPanel::SetMaxWidth(int v) {
    if (v == maxWidth_) return;
    maxWidth_ = v;
    if (width_ > v) width_ = v;
    Changed(true);
}

void TZoStatusPanel::SetWidth(int v) {
    // Clamped before the comparison, so an out-of-range value that ends at the present width
    // causes no layout. With a maximum of 200, -5 becomes 0 and 300 becomes 200.
    v = std::min(maxWidth_, std::max(0, v));
    if (v == width_) return;
    width_ = v;
    Changed(true);
}

void TZoStatusPanel::SetText(const WideString& v) {
    if (v == text_) return;
    text_ = v;
    Changed(false);
}

void TZoStatusPanel::SetAlignment(TAlignment v) {
    if (v == alignment_) return;
    alignment_ = v;
    Changed(false);
}

void TZoStatusPanel::SetStyle(TZoStatusPanelstyle v) {
    if (v == style_) return;
    style_ = v;
    Changed(false);
}

void TZoStatusPanel::SetImageIndex(int v) {
    if (v == imageIndex_) return;
    imageIndex_ = v;
    Changed(false);
}

void TZoStatusPanel::SetMargin(int v) {
    if (v == margin_) return;
    margin_ = v;
    Changed(false);
}

void TZoStatusPanel::SetSpacing(int v) {
    if (v == spacing_) return;
    spacing_ = v;
    Changed(false);
}

void TZoStatusPanel::SetLayout(TZoStatusGliphLayout v) {
    if (v == layout_) return;
    layout_ = v;
    Changed(false);
}

void TZoStatusPanel::SetShowImage(bool v) {
    if (v == showImage_) return;
    showImage_ = v;
    Changed(false);
}

void TZoStatusPanel::SetStretchPriority(TPercent v) {
    if (v == stretchPriority_) return;
    stretchPriority_ = v;
    Changed(true);
}

void TZoStatusPanel::SetViewPriority(TPercent v) {
    if (v == viewPriority_) return;
    viewPriority_ = v;
    Changed(true);
}

void TZoStatusPanel::SetFramed(bool v) {
    if (v == framed_) return;
    framed_ = v;
    Changed(false);
    // The frame narrows the panel's client area, but Changed(false) only repaints; a docked
    // control therefore has to be fitted to the new area here.
    if (TZoCustomStatusBar* bar = StatusBar(); bar && control_ && control_->Parent() == bar)
        control_->SetBoundsRect(bar->GetPanelClientRect(this));
}

void TZoStatusPanel::SetControl(TControl* v) {
    if (v == control_) return;
    TZoCustomStatusBar* bar = StatusBar();
    if (v && bar) {
        // The walk starts at the bar itself, so the bar and all its ancestors are refused, and
        // this happens before anything is changed.
        for (TControl* p = bar; p; p = p->Parent())
            if (p == v) throw EInvalidOperation("Can't insert own parent");
        // A control belongs to at most one panel of the bar. The other panel loses it without a
        // Changed of its own, since the one below lays out both.
        if (TZoStatusPanel* other = bar->Panels()->FindPanel(v); other && other != this) other->control_ = nullptr;
    }
    TControl* old = control_;
    control_ = v;
    // It is the bar, not the panel, that hears of the control's end; its Notification clears
    // control_ in the panel.
    if (v && bar) v->FreeNotification(bar);
    Changed(true);
    if (old) old->Perform(CM_SHOWINGCHANGED, 0, 0);
}

// ---- TZoStatusPanels ----------------------------------------------------------------------
// Every panel is made by the bar, which may make another class of panel.
TZoStatusPanels::TZoStatusPanels(TZoCustomStatusBar* StatusBar)
    : TCollection([this](TCollection*) -> TCollectionItem* {
          // A panel joins the collection from its base's constructor, before its own fields
          // exist: the layout waits until it is whole.
          TZoStatusPanel* p = nullptr;
          {
              adding_ = true;
              // Reset on every way out: CreatePanel runs an application handler, and an exception
              // there would otherwise leave the layout switched off for good.
              auto done = ScopeExit([this] { adding_ = false; });
              p = bar_->CreatePanel();
          }
          Update(nullptr);
          return p;
      }),
      bar_(StatusBar) {}

TZoStatusPanel* TZoStatusPanels::Add() { return static_cast<TZoStatusPanel*>(TCollection::Add()); }
TZoStatusPanel* TZoStatusPanels::Insert(int) { return Add(); }

// Null as the argument finds the first panel that holds no control.
TZoStatusPanel* TZoStatusPanels::FindPanel(TControl* Control) const {
    for (int i = 0; i < Count(); ++i)
        if (GetItem(i)->Control() == Control) return GetItem(i);
    return nullptr;
}

void TZoStatusPanels::Update(TCollectionItem* Item) {
    if (!adding_) bar_->PanelsChanged(static_cast<TZoStatusPanel*>(Item));
}

// ---- TZoCustomStatusBar -------------------------------------------------------------------
TZoCustomStatusBar::TZoCustomStatusBar(TComponent* AOwner) : TZoCustomControl(AOwner) {
    SetBevelSides(kbsAllSides);
    SetBevelInner(kbvSpace);
    SetBevelOuter(kbvRaised);
    SetBevelWidth(0);
    SetBorderWidth(2);
    SetUseThemedBorder(false);
    // Must exist before SetBounds below: a size change runs UpdatePanels, which uses panels_
    // without a null test.
    panels_ = std::make_unique<TZoStatusPanels>(this);
    SetBounds(Left(), Top(), Width(), 22);
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks});
}

TZoCustomStatusBar::~TZoCustomStatusBar() {
    // Freed panels leave their collection, which would set off layouts of a half-destroyed bar.
    // With this flag PanelsChanged, AlignControls and ControlChange return at once.
    SetDestroying();
    panels_.reset();
}

// The handler may replace the factory and so choose another class of panel. The panel joins
// panels_ from its constructor, so the collection must already be stored there.
TZoStatusPanel* TZoCustomStatusBar::CreatePanel() {
    TZoStatusPanelClass make = [](TCollection* c) { return new TZoStatusPanel(c); };
    if (OnCreatePanelClass) OnCreatePanelClass(this, make);
    return make(panels_.get());
}

void TZoCustomStatusBar::PanelsChanged(TZoStatusPanel* Item) {
    if (Destroying() || !panels_) return;
    if (!Item) {
        UpdatePanels();
        Invalidate();
        return;
    }
    // The platform paints only in paint events: the panel (and a grip it meets) now.
    TRect r = GetPanelRect(Item->Index());
    // The grip is drawn over the panels, so a panel that meets it is repainted together with the
    // whole grip.
    if (IsSizeGripVisible()) {
        TRect g = GetGripperRect(), both;
        if (IntersectRect(both, r, g)) UnionRect(r, r, g);
    }
    InvalidateRect(r);
    Update();
}

void TZoCustomStatusBar::SetImages(TCustomImageList* v) {
    if (v == images_) return;
    if (images_) images_->RemoveFreeNotification(this);
    images_ = v;
    if (v) v->FreeNotification(this);
    Repaint();
}

void TZoCustomStatusBar::SetSizeGrip(bool v) {
    if (v == sizeGrip_) return;
    sizeGrip_ = v;
    Invalidate();
}

// Index must be valid. The horizontal edges come from the last layout, the vertical ones from the
// border as it is now.
TRect TZoCustomStatusBar::GetPanelRect(int Index) {
    const TZoStatusPanel* p = panels_->GetItem(Index);
    const TRect b = GetBorderRect();
    return {p->left_, b.Top, p->right_, b.Bottom};
}

TRect TZoCustomStatusBar::GetPanelClientRect(TZoStatusPanel* Panel) {
    TRect r = GetPanelRect(Panel->Index());
    // A frame costs one pixel on each side and two more on the right: a panel from 0 to 100 across
    // and 2 to 20 down leaves 1 to 97 and 3 to 19.
    if (Panel->Framed()) {
        InflateRect(r, -1, -1);
        r.Right -= 2;
    }
    return r;
}

TRect TZoCustomStatusBar::GetPanelsRect() {
    TRect b = GetBorderRect();
    if (panels_->Count() == 0) return {};
    TRect r{panels_->GetItem(0)->left_, b.Top, panels_->GetItem(panels_->Count() - 1)->right_, b.Bottom};
    TRect out;
    IntersectRect(out, r, b);
    return out;
}

// Adds up the widths of the shown panels and takes the one whose span holds the point, its left
// edge excluded and its right included. With the border at 2 and two panels of 50, x from 3 to 52
// gives the first and 53 to 102 the second. The part by which a layout extends right_ to the
// border is not counted.
TZoStatusPanel* TZoCustomStatusBar::GetPanelAt(TPoint P) {
    const TRect b = GetBorderRect();
    if (P.Y < b.Top || P.Y >= b.Bottom || P.X < b.Left || panels_->Count() == 0) return nullptr;
    int x = b.Left;
    for (int i = 0; i < panels_->Count(); ++i) {
        TZoStatusPanel* p = panels_->GetItem(i);
        if (!p->shown_) continue;
        const int before = x;
        x += p->GetCurrentWidth();
        if (x >= P.X && before < x && before < P.X) return p;
    }
    return nullptr;
}

TRect TZoCustomStatusBar::GetGripperRect() {
    TRect r = GetBorderRect();
    // A framed last panel moves the grip one pixel inwards, clear of the frame.
    if (panels_->Count() && panels_->GetItem(panels_->Count() - 1)->Framed()) InflateRect(r, -1, -1);
    r.Left = r.Right - GetSystemMetrics(SM_CXVSCROLL);
    r.Top = r.Bottom - GetSystemMetrics(SM_CYVSCROLL);
    return r;
}

bool TZoCustomStatusBar::IsSizeGripVisible() {
    if (!sizeGrip_) return false;
    TCustomForm* form = GetParentForm(this);
    if (!form || form->WindowState() != wsNormal) return false;
    const TRect fc = form->ClientRect();
    // The bar's lower right corner must coincide with that of the form's client area, compared on
    // the screen; a bar placed anywhere else shows no grip.
    if (ClientToScreen({Width(), Height()}) != form->ClientToScreen({fc.Right, fc.Bottom})) return false;
    // On a decorated form the decorator has the last word, with its own sizeable option and window
    // state.
    if (TZoCustomForm* deco = GetParentZoForm(this))
        return deco->Dragging()->Sizeable && deco->WindowState() == kwsNormal;
    return true;
}

void TZoCustomStatusBar::UpdatePanels() {
    // Placing or hiding a docked control below can bring the bar back here through AlignControls;
    // the flag stops that recursion, and Reset clears it even when an exception leaves the method.
    if (updating_) return;
    updating_ = true;
    struct Reset {
        bool& f;
        ~Reset() { f = false; }
    } reset{updating_};
    const TRect b = GetBorderRect();
    const int room = b.Width();
    std::vector<TZoStatusPanel*> list;
    int total = 0;
    for (int i = 0; i < panels_->Count(); ++i) {
        TZoStatusPanel* p = panels_->GetItem(i);
        // A view priority of 0 hides the panel whatever the room.
        p->shown_ = p->viewPriority_ > 0;
        if (!p->shown_) continue;
        p->curWidth_ = p->width_;
        list.push_back(p);
        total += p->width_;
    }
    // Equal priorities keep the collection's order.
    std::stable_sort(list.begin(), list.end(),
                     [](auto* a, auto* b) { return a->viewPriority_ > b->viewPriority_; });
    // Panels are dropped from the lowest view priority up until the rest fit; priority 100 is
    // never dropped here, nor is the last one left. Room 200 with widths 100, 80 and 60 at
    // priorities 100, 50 and 20: the total of 240 loses the 60 and 180 fits.
    while (total > room && list.size() >= 2 && list.back()->viewPriority_ < 100) {
        list.back()->shown_ = false;
        total -= list.back()->curWidth_;
        list.pop_back();
    }
    int spare = room - total;
    if (spare > 0) {
        std::erase_if(list, [](auto* p) { return p->stretchPriority_ == 0; });
        // The highest stretch priority, sorted to the back, takes all the spare room, and just the
        // excess over its maximum passes to the next. With 20 to spare, a panel of 80 with maximum
        // 90 reaches 100 and hands on 10.
        while (!list.empty() && spare > 0) {
            std::stable_sort(list.begin(), list.end(),
                             [](auto* a, auto* b) { return a->stretchPriority_ < b->stretchPriority_; });
            TZoStatusPanel* p = list.back();
            p->curWidth_ += spare;
            spare = p->curWidth_ > p->maxWidth_ ? p->curWidth_ - p->maxWidth_ : 0;
            list.pop_back();
        }
    }
    int x = 0;
    const int count = panels_->Count();
    for (int i = 0; i < count; ++i) {
        TZoStatusPanel* p = panels_->GetItem(i);
        // x is the offset from the border's left edge. A panel that would start at or past the end
        // is hidden, even one whose priority kept it in the list.
        if (x >= room) p->shown_ = false;
        p->left_ = b.Left + x;
        p->right_ = p->shown_ ? p->left_ + p->GetCurrentWidth() : p->left_;
        if (p->shown_) x += p->GetCurrentWidth();
        // Closes the gap at the right: the last panel, and a stretchable one that reaches the end,
        // run to the border's edge.
        if ((p->stretchPriority_ > 0 && p->shown_ && x >= room) || i == count - 1) p->right_ = b.Right;
        // Only a control that is a child of the bar is moved; one linked to a panel but sitting
        // elsewhere keeps its place.
        if (TControl* c = p->control_; c && c->Parent() == this) {
            c->SetBoundsRect(GetPanelClientRect(p));
            c->SetVisible(p->shown_);
        }
    }
}

void TZoCustomStatusBar::DoLoaded() {
    TZoCustomControl::DoLoaded();
    UpdatePanels();
    BringToFront();
}

void TZoCustomStatusBar::Resize() {
    TZoCustomControl::Resize();
    UpdatePanels();
    Invalidate();
}

// Replaces the usual alignment of children: the panels alone decide where a docked control goes,
// so the base class is not called.
void TZoCustomStatusBar::AlignControls(TControl* AControl, TRect&) {
    if (Destroying() || !panels_) return;
    if (AControl || panels_->Count()) UpdatePanels();
}

void TZoCustomStatusBar::ControlChange(TControl* Control, bool Inserting) {
    // Panels being streamed in bring their own controls, so nothing is added while loading.
    if (Loading() || Destroying() || !Control) return;
    if (Inserting) {
        if (!panels_->FindPanel(Control)) panels_->Add()->SetControl(Control);
    } else if (TZoStatusPanel* p = panels_->FindPanel(Control)) {
        // Cleared before the delete, so that the panel's destructor leaves the departing control
        // alone.
        p->control_ = nullptr;
        delete p;
    }
}

void TZoCustomStatusBar::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent) return;
    // The pointer is cleared directly, without a layout, since the control is already on its way
    // out.
    if (panels_)
        for (int i = 0; i < panels_->Count(); ++i)
            if (panels_->GetItem(i)->control_ == AComponent) panels_->GetItem(i)->control_ = nullptr;
    if (AComponent == images_) {
        images_ = nullptr;
        if (!Destroying()) Invalidate();
    }
}

void TZoCustomStatusBar::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_CONTROLCHANGE:
        TZoCustomControl::Dispatch(Message);
        // The base class has handled the message by now. WParam carries the control, and LParam is
        // nonzero when it was inserted.
        ControlChange(reinterpret_cast<TControl*>(Message.WParam), Message.LParam != 0);
        return;
    case CM_FONTCHANGED:
    case CM_SYSCOLORCHANGE:
        TZoCustomControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}

// ---- Mouse --------------------------------------------------------------------------------
void TZoCustomStatusBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    // Remembered for MouseUp, which counts a click only when the release falls on the same panel;
    // null when the press met none.
    pressed_ = GetPanelAt({X, Y});
    if (!IsSizeGripVisible() || !PtInRect(GetGripperRect(), TPoint{X, Y})) return;
    TZoCustomForm* deco = GetParentZoForm(this);
    TWinControl* window = deco ? deco->GetWinControl() : nullptr;
    if (!window) return;
    const TPoint s = ClientToScreen({X, Y});
    gripWindow_ = window;
    // Hands the press to the decorator's window as a non-client message, whose position is in
    // screen coordinates. gripWindow_ is set before, so that moves arriving from now on are
    // forwarded.
    window->Perform(WM_NCLBUTTONDOWN, 0, MakeLParam(Word(s.X), Word(s.Y)));
}

bool TZoCustomStatusBar::ForwardToGrip(UINT Msg, int X, int Y) {
    // The platform keeps the pointer with the window it was pressed on: the decorator gets
    // the moves and the release that the system's capture would have sent its form.
    if (!gripWindow_) return false;
    TWinControl* window = gripWindow_;
    // Cleared before the release is sent, so events raised while it is handled are no longer
    // forwarded; the local copy still names the receiver.
    if (Msg == WM_LBUTTONUP) gripWindow_ = nullptr;
    const TPoint p = window->ScreenToClient(ClientToScreen({X, Y}));
    window->Perform(Msg, Msg == WM_MOUSEMOVE ? MK_LBUTTON : 0, MakeLParam(Word(p.X), Word(p.Y)));
    return true;
}

void TZoCustomStatusBar::MouseMove(TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseMove(Shift, X, Y);
    if (ForwardToGrip(WM_MOUSEMOVE, X, Y)) return;
    if (IsSizeGripVisible()) SetCursor(PtInRect(GetGripperRect(), TPoint{X, Y}) ? crSizeNWSE : crDefault);
}

void TZoCustomStatusBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    // A release that ends a grip drag is not a panel click.
    if (Button == mbLeft && ForwardToGrip(WM_LBUTTONUP, X, Y)) return;
    if (pressed_ && GetPanelAt({X, Y}) == pressed_) DoPanelClick(pressed_);
}

void TZoCustomStatusBar::DblClick() {
    TZoCustomControl::DblClick();
    // The event carries no position, so the panel is found from the cursor's.
    if (TZoStatusPanel* p = GetPanelAt(ScreenToClient(GetCursorPos()))) DoPanelDblClick(p);
}

void TZoCustomStatusBar::DoPanelClick(TZoStatusPanel* Panel) {
    if (OnPanelClick) OnPanelClick(this, Panel);
}

void TZoCustomStatusBar::DoPanelDblClick(TZoStatusPanel* Panel) {
    if (OnPanelDblClick) OnPanelDblClick(this, Panel);
}

void TZoCustomStatusBar::DoDrawPanel(TZoCustomStatusBar* Bar, TZoStatusPanel* Panel, const TRect& Rect) {
    if (OnDrawPanel) OnDrawPanel(Bar, Panel, Rect);
}

// ---- Panel content ------------------------------------------------------------------------
namespace {

// Whether the image takes up room beside the text: it must be switched on, and its index must
// exist in the list.
bool GlyphCounts(TZoStatusPanel* p, TCustomImageList* images) {
    return p->ShowImage() && images && p->ImageIndex() >= 0 && p->ImageIndex() < images->Count();
}

}  // namespace

// Does not look at ShowImage; code that reserves room or draws asks GlyphCounts first.
TPoint TZoCustomStatusBar::GetImageSize(TZoStatusPanel* Panel) {
    if (images_ && Panel->ImageIndex() >= 0 && Panel->ImageIndex() < images_->Count())
        return {images_->Width(), images_->Height()};
    return {0, 0};
}

TPoint TZoCustomStatusBar::GetTextSize(TZoStatusPanel* Panel) {
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    int tw = ::TextWidth(c, Panel->Text(), 0);
    // The text may use what both margins and a counted image with its spacing leave: width 100,
    // margin 4, image 16 and spacing 4 give 100 - 8 - 20 = 72.
    int room = Panel->GetCurrentWidth() - 2 * Panel->Margin();
    if (GlyphCounts(Panel, images_)) room -= GetImageSize(Panel).X + Panel->Spacing();
    tw = std::min(tw, room);
    // Measured on a fixed sample with a tall letter and a descender, so texts keep the same
    // baseline from panel to panel.
    const int th = Panel->Text().empty() ? 0 : ::TextHeight(c, u"Pq");
    return {tw, th};
}

TRect TZoCustomStatusBar::GetImageRect(TZoStatusPanel* Panel) {
    const TRect cr = GetPanelClientRect(Panel);
    const int W = cr.Width(), H = cr.Height();
    const TPoint G = GetImageSize(Panel);
    const bool left = Panel->Layout() == sglGlyphLeft;
    int x;
    // Image, spacing and text are centred as one block. Client width 100, image 16, spacing 4,
    // text 40: the gap is (100 - 60) / 2 = 20, so the image starts at 20 on the left or at 100 -
    // 20 - 16 = 64 on the right.
    if (Panel->Alignment() == taCenter) {
        const int tw = GetTextSize(Panel).X;
        const int gap = (W - (G.X + Panel->Spacing() + tw)) / 2;
        x = left ? gap : W - gap - G.X;
    } else {
        x = left ? Panel->Margin() : W - Panel->Margin() - G.X;
    }
    const int y = (H - G.Y) / 2;
    return {x, y, x + G.X, y + G.Y};
}

// The counterpart of GetImageRect, and the two must agree or text and image overlap. With the
// numbers there, centred text starts at 16 + 4 + 20 = 40 beside a left image and at 20 before a
// right one.
TRect TZoCustomStatusBar::GetTextRect(TZoStatusPanel* Panel) {
    const TRect cr = GetPanelClientRect(Panel);
    const int W = cr.Width(), H = cr.Height();
    const TPoint G = GetImageSize(Panel);
    const TPoint T = GetTextSize(Panel);
    const bool glyph = GlyphCounts(Panel, images_);
    const int m = Panel->Margin(), sp = Panel->Spacing();
    TRect r;
    if (Panel->Layout() == sglGlyphLeft) {
        if (Panel->Alignment() != taCenter) {
            r.Left = m + (glyph ? G.X + sp : 0);
            r.Right = W - m;
        } else {
            r.Left = glyph ? G.X + sp + (W - (G.X + sp + T.X)) / 2 : (W - T.X) / 2;
            r.Right = r.Left + T.X + 10;
        }
    } else if (Panel->Alignment() != taCenter) {
        r.Left = m;
        r.Right = W - m - (glyph ? G.X + sp : 0);
    } else {
        r.Left = glyph ? (W - (G.X + sp + T.X)) / 2 : (W - T.X) / 2;
        r.Right = r.Left + T.X;
    }
    r.Top = (H - T.Y) / 2;
    r.Bottom = r.Top + T.Y;
    return r;
}

// ---- Painting -----------------------------------------------------------------------------
void TZoCustomStatusBar::PaintBuffer() {
    // The order matters: the grip lies over the panels and so comes last.
    PaintBackGround();
    for (int i = 0; i < panels_->Count(); ++i) PaintPanel(i);
    if (IsSizeGripVisible()) PaintGripper();
}

void TZoCustomStatusBar::PaintBorder() {
    // The visual style is never bound here: the classic bevel border always.
    TZoCustomControl::PaintBorder();
}

void TZoCustomStatusBar::PaintBackGround() {
    TCanvas* dc = Canvas()->Handle();
    const int save = SaveDC(dc);
    const TRect p = GetPanelsRect();
    // The base class paints only around the panels, which fill their own area. The clip must be
    // restored afterwards, or the panels themselves would be cut away.
    if (!IsRectEmpty(p)) ExcludeClipRect(dc, p.Left, p.Top, p.Right, p.Bottom);
    TZoCustomControl::PaintBuffer();
    RestoreDC(dc, save);
}

void TZoCustomStatusBar::PaintPanel(int Index) {
    if (Index < 0 || Index >= panels_->Count()) return;
    const TRect r = GetPanelRect(Index);
    if (IsRectEmpty(r)) return;
    TCanvas* dc = Canvas()->Handle();
    const int save = SaveDC(dc);
    // Keeps long text and an owner-draw handler from spilling into the neighbouring panels.
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    DrawPanel(panels_->GetItem(Index), r, Index == panels_->Count() - 1);
    RestoreDC(dc, save);
}

void TZoCustomStatusBar::DrawPanel(TZoStatusPanel* Panel, const TRect& Rect, bool) {
    TCanvas* c = Canvas();
    if (TControl* ctl = Panel->Control(); ctl && ctl->Parent() == this && ctl->Visible()) {
        const TRect b = ctl->BoundsRect();
        // Keeps the panel's fill off a docked control. The exclusion lasts until PaintPanel
        // restores the canvas state.
        ExcludeClipRect(c->Handle(), b.Left, b.Top, b.Right, b.Bottom);
    }
    FillRect(c, Rect, Color());
    if (Panel->Framed()) DrawEdge(c, Rect, clBtnShadow, clBtnHighlight);
    // An owner-draw handler finds background and frame already painted, but neither text nor
    // image.
    if (Panel->Style() == psOwnerDraw) {
        DoDrawPanel(this, Panel, Rect);
        return;
    }
    DrawPanelText(Panel, Rect);
    if (Panel->ShowImage()) DrawPanelImage(Panel, Rect);
}

void TZoCustomStatusBar::DrawPanelText(TZoStatusPanel* Panel, const TRect& Rect) {
    TRect r = GetTextRect(Panel);
    OffsetRect(r, Rect.Left, Rect.Top);
    IntersectRect(r, r, Rect);
    TCanvas* c = Canvas();
    c->Font()->Assign(Font());
    // The clear brush lets the panel's fill show through behind the letters.
    c->Brush()->SetStyle(bsClear);
    // A panel too narrow for anything shortens to dots or draws nothing; never fails.
    const WideString text = FormatStr(c->Handle(), Panel->Text(), r.Width() - 4);
    ::DrawText(c, text, r, ZoAlignments[Panel->Alignment()]);
}

void TZoCustomStatusBar::DrawPanelImage(TZoStatusPanel* Panel, const TRect& Rect) {
    if (!GlyphCounts(Panel, images_)) return;
    const TRect r = GetImageRect(Panel);
    // The rectangle is relative to the panel, so the panel's origin is added: 20 in a panel
    // starting at 102 draws at 122.
    images_->Draw(Canvas(), r.Left + Rect.Left, r.Top + Rect.Top, Panel->ImageIndex(), true);
}

void TZoCustomStatusBar::PaintGripper() {
    TRect g = GetGripperRect();
    Canvas()->Brush()->SetStyle(bsClear);
    DrawFrameControl(Canvas()->Handle(), g, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
}
