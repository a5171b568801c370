// The panel group: its panels one below the other in columns, or side by side, with its
// own scroll bar when they do not fit.
#include <algorithm>

#include "controls/VekPanel.h"
#include "platform/rtl/ScopeExit.h"

namespace {
// Valid indexes run from 0 to count - 1, so with a count of 0 every index throws.
void CheckIndex(int i, int count) {
    if (i < 0 || i >= count) throw EListError("List index out of bounds (" + IntToStr(i) + ")");
}
}  // namespace

TVekPanelGroup::TVekPanelGroup(TComponent* AOwner)
    : TVekPanel(AOwner), defaultPanel_(std::make_unique<TVekPanelSettings>()) {
    controlStyle_ << csAcceptsControls;
    scrollBar_ = new TScrollBar(this);
    scrollBar_->SetParent(this);
    scrollBar_->SetKind(sbVertical);
    scrollBar_->SetAlign(alRight);
    scrollBar_->SetPosition(0);
    scrollBar_->SetLargeChange(20);
    scrollBar_->SetSmallChange(2);
    scrollBar_->SetTabStop(false);
    scrollBar_->SetVisible(false);
    // Attached last, so that setting up the bar does not call Scrolled on a half-built group.
    scrollBar_->OnChange = [this](TObject* s) { Scrolled(s); };
}

TVekPanelGroup::~TVekPanelGroup() {
    // Set first, so that Notification no longer renumbers while the panels go.
    SetDestroying();
    // Only the panels this group made are its to free; the others go with their owners.
    std::vector<TCustomVekPanel*> mine;
    // Each delete can call Notification, which erases from created_. The loop therefore runs over
    // a local list that nothing else changes.
    mine.swap(created_);
    panels_.clear();
    for (TCustomVekPanel* p : mine) delete p;
}

void TVekPanelGroup::Notification(TComponent* AComponent, TOperation Operation) {
    TVekPanel::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // A panel freed elsewhere (FreeOnClose, its owner) leaves the lists at once.
    // Compared as components: a panel being freed is no longer a panel.
    auto same = [AComponent](TCustomVekPanel* p) { return static_cast<TComponent*>(p) == AComponent; };
    const auto before = panels_.size();
    panels_.erase(std::remove_if(panels_.begin(), panels_.end(), same), panels_.end());
    created_.erase(std::remove_if(created_.begin(), created_.end(), same), created_.end());
    // Renumbering is needed only if a listed panel really left, as notifications also arrive for
    // other components.
    if (panels_.size() != before && !Destroying()) Renumber();
}

// Returns a snapshot in child order, so callers may delete or move panels while looping over it.
// The cast drops other children, such as the scroll bar.
std::vector<TCustomVekPanel*> TVekPanelGroup::ChildPanels() const {
    std::vector<TCustomVekPanel*> list;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* p = dynamic_cast<TCustomVekPanel*>(Controls(i))) list.push_back(p);
    return list;
}

// Keeps each panel's Index equal to its place in panels_; the arrangement sorts by it while
// byIndex_ is set.
void TVekPanelGroup::Renumber() {
    for (std::size_t i = 0; i < panels_.size(); ++i) panels_[i]->SetIndex(int(i));
}

TCustomVekPanel* TVekPanelGroup::InsertPanel(int Index) {
    // An Index equal to the size is valid here and appends. Anything outside is passed on with a
    // count of 0 to force the exception: with three panels, 3 appends and 4 throws.
    if (Index < 0 || Index > int(panels_.size())) CheckIndex(Index, 0);
    auto* p = new TCustomVekPanel(this);
    p->SetParent(this);
    p->AssignSettings(defaultPanel_.get());
    // Asks to be told when the panel is freed elsewhere, so that Notification can drop the pointer
    // from both lists.
    p->FreeNotification(this);
    created_.push_back(p);
    panels_.insert(panels_.begin() + Index, p);
    Renumber();
    // The new panel takes its list place, not the place of its Top of 0.
    byIndex_ = true;
    auto reset = ScopeExit([this] { byIndex_ = false; });
    // The first call settles whether the bar is shown, since the arrangement takes its width off
    // the panels. The second measures the group again after the panels have moved.
    UpdateScrollbar();
    ArrangeControls();
    UpdateScrollbar();
    return p;
}

TCustomVekPanel* TVekPanelGroup::AddPanel() { return InsertPanel(int(panels_.size())); }

void TVekPanelGroup::RemovePanel(int Index) {
    // An index out of range is ignored here, while GetPanel and MovePanel throw.
    if (Index < 0 || Index >= int(panels_.size())) return;
    TCustomVekPanel* p = panels_[Index];
    // Taken off both lists before the delete, so Notification finds nothing to remove and the
    // numbering is done once, afterwards. The panel is deleted whether or not this group made it.
    panels_.erase(panels_.begin() + Index);
    created_.erase(std::remove(created_.begin(), created_.end(), p), created_.end());
    delete p;
    Renumber();
    ArrangeControls();
}

void TVekPanelGroup::MovePanel(int FromIndex, int ToIndex) {
    const int n = int(panels_.size());
    CheckIndex(FromIndex, n);
    CheckIndex(ToIndex, n);
    TCustomVekPanel* p = panels_[FromIndex];
    panels_.erase(panels_.begin() + FromIndex);
    // ToIndex counts places after the removal: moving 0 to 2 in A B C D gives B C D first and then
    // B C A D.
    panels_.insert(panels_.begin() + ToIndex, p);
    Renumber();
    // The panels still have their old positions, and sorting by those would put the moved one
    // back.
    byIndex_ = true;
    auto reset = ScopeExit([this] { byIndex_ = false; });
    ArrangeControls();
}

TCustomVekPanel* TVekPanelGroup::GetPanel(int Index) const {
    CheckIndex(Index, int(panels_.size()));
    return panels_[Index];
}

void TVekPanelGroup::SetPanel(int Index, TCustomVekPanel* Value) {
    CheckIndex(Index, int(panels_.size()));
    // The slot keeps its own panel object. Value is only handed to Assign; it does not enter the
    // list and the group does not take ownership of it.
    panels_[Index]->Assign(Value);
}

void TVekPanelGroup::InitPanels() {
    // Adopts the panels already placed on the group, in child order. They are not added to
    // created_, so the destructor does not delete them.
    panels_ = ChildPanels();
    for (TCustomVekPanel* p : panels_) p->FreeNotification(this);
    Renumber();
}

void TVekPanelGroup::Clear() {
    // Deletes every child panel, including those the group did not make.
    for (TCustomVekPanel* p : ChildPanels()) delete p;
    panels_.clear();
    created_.clear();
    UpdateScrollbar();
}

void TVekPanelGroup::OpenAllPanels() {
    // Without the update lock each panel that changes state could arrange the whole group again;
    // now this happens once, in EndUpdate.
    BeginUpdate();
    for (TCustomVekPanel* p : ChildPanels()) p->SetCollaps(false);
    EndUpdate();
}

void TVekPanelGroup::CloseAllPanels() {
    BeginUpdate();
    for (TCustomVekPanel* p : ChildPanels()) p->SetCollaps(true);
    EndUpdate();
    Invalidate();
}

void TVekPanelGroup::BeginUpdate() {
    // Painting is switched off as well as the arranging. Calls may nest, and each needs its own
    // EndUpdate.
    if (HandleAllocated()) Perform(WM_SETREDRAW, 0, 0);
    ++updateCount_;
}

void TVekPanelGroup::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
    // After two BeginUpdate calls the first EndUpdate leaves 1 and returns, and only the second
    // arranges.
    if (updateCount_ <= 0) return;
    if (--updateCount_ > 0) return;
    if (HandleAllocated()) Perform(WM_SETREDRAW, 1, 0);
    UpdateScrollbar();
    ArrangeControls();
    UpdateScrollbar();
}

void TVekPanelGroup::UpdateGroup() {
    ArrangeControls();
    UpdateScrollbar();
    // Up by one and back, for example 300, 301, 300: the size ends as it was, but the group goes
    // through two real size changes.
    TControl::SetHeight(Height() + 1);
    TControl::SetHeight(Height() - 1);
}

void TVekPanelGroup::LoadPanelPositions() {
    for (TCustomVekPanel* p : ChildPanels()) {
        // The panel borrows the group's store for one call. Its own settings are kept in a local
        // copy and put back afterwards.
        TPanelPosition own;
        own.Assign(p->Position());
        p->Position()->Assign(Position());
        p->Position()->SetSection(p->Name());
        p->LoadPosition();
        p->Position()->Assign(&own);
    }
}

void TVekPanelGroup::SavePanelPositions() {
    for (TCustomVekPanel* p : ChildPanels()) {
        TPanelPosition own;
        own.Assign(p->Position());
        p->Position()->Assign(Position());
        // Each panel has a section under its name, so names must differ within a group or one
        // panel overwrites the entries of another.
        p->Position()->SetSection(p->Name());
        p->SavePosition();
        p->Position()->Assign(&own);
    }
}

// The panel that changed does not matter: a new size can move those after it, so the whole group
// is arranged.
void TVekPanelGroup::ChildPanelChanged(TCustomVekPanel*) {
    UpdateScrollbar();
    ArrangeControls();
}

void TVekPanelGroup::SetColumns(int v) {
    // columns_ is a divisor and a modulus in the arrangement, so it must stay at least 1.
    if (v <= 0) return;
    columns_ = v;
    UpdateScrollbar();
    ArrangeControls();
    UpdateScrollbar();
}

void TVekPanelGroup::SetGroupStyle(TGroupStyle v) {
    if (v == groupStyle_) return;
    groupStyle_ = v;
    UpdateScrollbar();
    ArrangeControls();
}

void TVekPanelGroup::SetHorzPadding(int v) {
    if (v == horzPadding_) return;
    horzPadding_ = v;
    ArrangeControls();
}

void TVekPanelGroup::SetVertPadding(int v) {
    if (v == vertPadding_) return;
    vertPadding_ = v;
    ArrangeControls();
}

// ---- Arranging --------------------------------------------------------------------------
void TVekPanelGroup::ArrangeControls() {
    // Placing the panels can lead back here through their size changes, which arranging_ stops.
    // During loading or an update nothing is placed; DoLoaded and EndUpdate catch up later.
    if (Loading() || arranging_ || updateCount_ > 0) return;
    arranging_ = true;
    auto done = ScopeExit([this] { arranging_ = false; });
    if (groupStyle_ == gsVertical) ArrangeVertical();
    else ArrangeHorizontal();
}

namespace {
// Stable: equal keys keep their child order.
template <class Key>
void SortBy(std::vector<TCustomVekPanel*>& list, Key key) {
    std::stable_sort(list.begin(), list.end(),
                     [&](TCustomVekPanel* a, TCustomVekPanel* b) { return key(a) < key(b); });
}
}  // namespace

void TVekPanelGroup::ArrangeVertical() {
    std::vector<TCustomVekPanel*> list = ChildPanels();
    if (byIndex_) SortBy(list, [](TCustomVekPanel* p) { return p->Index(); });
    else SortBy(list, [](TCustomVekPanel* p) { return p->Top(); });
    const bool bar = scrollBar_->Visible();
    // Scrolling is done by moving the panels: a padding of 8 and a bar position of 50 start the
    // first row at -42. A hidden bar's position is ignored, so the panels return to the top.
    int y = bar ? vertPadding_ - scrollBar_->Position() : vertPadding_;
    if (Caption()->Visible()) y += Caption()->Height();
    const int GW = Width(), SBW = bar ? scrollBar_->Width() : 0;
    // cw is the distance between columns and pw the width of a panel. A group 300 wide with a bar
    // of 16, a padding of 10 and two columns gives 137 and 132, so the panels start at 10 and 147.
    const int cw = (GW - SBW - horzPadding_) / columns_;
    // A group narrower than its paddings still gives no panel a negative width.
    const int pw = std::max(0, (GW - 2 * horzPadding_ - SBW) / columns_);
    for (std::size_t k = 0; k < list.size(); ++k) {
        TCustomVekPanel* p = list[k];
        p->SetBounds(int(k % columns_) * cw + horzPadding_, y, p->Width(), p->Height());
        p->SetWidth(pw);
        // The panel in the last column moves y on by its own height; hidden panels still count in
        // k. NeededExtent repeats this rule, so change both together.
        if (p->Visible() && (k + 1) % columns_ == 0) y += p->Height() + vertPadding_;
    }
}

void TVekPanelGroup::ArrangeHorizontal() {
    std::vector<TCustomVekPanel*> list = ChildPanels();
    if (byIndex_) SortBy(list, [](TCustomVekPanel* p) { return p->Index(); });
    else SortBy(list, [](TCustomVekPanel* p) { return p->Left(); });
    const bool bar = scrollBar_->Visible();
    int x = bar ? horzPadding_ - scrollBar_->Position() : horzPadding_;
    // The panels fill the height left by the paddings and the bar: 200 with paddings of 8 and a
    // bar of 16 gives 168, and never less than 0.
    const int h = std::max(0, Height() - 2 * vertPadding_ - (bar ? scrollBar_->Height() : 0));
    for (TCustomVekPanel* p : list) {
        p->SetBounds(x, vertPadding_, p->Width(), p->Height());
        p->SetHeight(h);
        if (p->Visible()) x += p->Width() + horzPadding_;
    }
}

// The extent the arrangement really takes: for the vertical style the rows as the
// arrangement counts them, among the sorted panels.
int TVekPanelGroup::NeededExtent() const {
    std::vector<TCustomVekPanel*> list = ChildPanels();
    if (groupStyle_ == gsHorizontal) {
        int need = horzPadding_;
        for (TCustomVekPanel* p : list)
            if (p->Visible()) need += p->Width() + horzPadding_;
        return need;
    }
    // Must order the panels just as ArrangeVertical does, or other panels would end the rows and
    // the extent would be wrong.
    std::stable_sort(list.begin(), list.end(), [this](TCustomVekPanel* a, TCustomVekPanel* b) {
        return byIndex_ ? a->Index() < b->Index() : a->Top() < b->Top();
    });
    // Rows as the arrangement makes them: a row starts where the one before advanced, and
    // any of its panels may reach further down than the one that advances.
    int rowTop = vertPadding_ + (Caption()->Visible() ? Caption()->Height() : 0);
    int need = rowTop;
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (!list[k]->Visible()) continue;
        // With two columns, a padding of 10, no caption and heights 100, 60 and 40, need goes to
        // 120 and stays there for the second panel. That one moves rowTop to 80, and the third
        // raises need to 130.
        need = std::max(need, rowTop + list[k]->Height() + vertPadding_);
        if ((k + 1) % columns_ == 0) rowTop += list[k]->Height() + vertPadding_;
    }
    return need;
}

void TVekPanelGroup::UpdateScrollbar() {
    // Showing or aligning the bar re-aligns the group, which comes back here.
    if (updateCount_ > 0 || !scrollBar_ || updatingBar_) return;
    updatingBar_ = true;
    auto done = ScopeExit([this] { updatingBar_ = false; });
    const bool horizontal = groupStyle_ == gsHorizontal;
    if (horizontal) {
        scrollBar_->SetKind(sbHorizontal);
        scrollBar_->SetAlign(alBottom);
        scrollBar_->SetHeight(16);
    } else {
        scrollBar_->SetKind(sbVertical);
        scrollBar_->SetAlign(alRight);
        scrollBar_->SetWidth(16);
    }
    const int need = NeededExtent();
    const int have = horizontal ? Width() : Height();
    if (have < need && need > 0) {
        if (scrollBar_->Position() > need) scrollBar_->SetPosition(need);
        // Page and maximum use the same pixels as the arrangement. With have 300 and need 450 a
        // page is 300, a large change 100, and the last useful position 150, which Scrolled
        // enforces.
        scrollBar_->SetPageSize(have);
        scrollBar_->SetLargeChange(have / 3);
        scrollBar_->SetMax(need);
    }
    scrollBar_->SetVisible(have < need);
}

void TVekPanelGroup::Scrolled(TObject*) {
    const int limit = scrollBar_->Max() - scrollBar_->PageSize();
    if (scrollBar_->Position() > limit) {
        // Detached during the correction so that SetPosition does not call Scrolled again. With a
        // maximum of 450 and a page of 300, a position of 170 is brought back to 150.
        scrollBar_->OnChange = nullptr;
        scrollBar_->SetPosition(std::max(0, limit));
        scrollBar_->OnChange = [this](TObject* s) { Scrolled(s); };
    }
    ArrangeControls();
}

// ---- Overrides --------------------------------------------------------------------------
void TVekPanelGroup::DoLoaded() {
    TVekPanel::DoLoaded();
    // ArrangeControls does nothing while loading, so the loaded panels get their places here.
    UpdateScrollbar();
    ArrangeControls();
}

void TVekPanelGroup::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TVekPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The widths of the panels derive from the group's own, so new bounds mean a new arrangement.
    ArrangeControls();
}

void TVekPanelGroup::AlignControls(TControl* AControl, TRect& Rect) {
    TVekPanel::AlignControls(AControl, Rect);
    UpdateScrollbar();
}

void TVekPanelGroup::StateChange() {
    ArrangeControls();
    UpdateScrollbar();
}

void TVekPanelGroup::Dispatch(TMessage& Message) {
    TVekPanel::Dispatch(Message);
    if (Message.Msg == WM_SIZE) UpdateScrollbar();
}

bool TVekPanelGroup::DoMouseWheelDown(TShiftState, TPoint) {
    // Two small changes for each wheel step, 4 pixels with the constructor's value of 2. The bar's
    // OnChange then moves the panels, and Scrolled trims a step past the end.
    scrollBar_->SetPosition(scrollBar_->Position() + 2 * scrollBar_->SmallChange());
    return true;
}

bool TVekPanelGroup::DoMouseWheelUp(TShiftState, TPoint) {
    scrollBar_->SetPosition(scrollBar_->Position() - 2 * scrollBar_->SmallChange());
    // Reports the wheel as handled even when the bar can go no further.
    return true;
}
