// The tab control's tab list, page list and pages, the selection with its events, mouse and
// keyboard, and the scroll buttons' repeat.
#include "skin/ZoTabControl.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ImgList.h"
#include "platform/rtl/ScopeExit.h"

// ---- TZoTabStringList ---------------------------------------------------------------------
void TZoTabStringList::Changed() {
    // The control's destructor clears control_, so a list that changes during teardown notifies
    // nobody. TabsChanged rewrites this list through qualified TStringList calls, which bypass
    // these overrides and do not come back here.
    if (control_) control_->TabsChanged();
}

int TZoTabStringList::Add(const AnsiString& s) {
    // The index is the place the string took before TabsChanged ran. With pages in use the list
    // may have been rebuilt from the pages by the time the caller gets it.
    const int i = TStringList::Add(s);
    Changed();
    return i;
}

void TZoTabStringList::Insert(int index, const AnsiString& s) {
    TStringList::Insert(index, s);
    Changed();
}

void TZoTabStringList::Delete(int index) {
    TStringList::Delete(index);
    Changed();
}

void TZoTabStringList::Put(int index, const AnsiString& s) {
    TStringList::Put(index, s);
    Changed();
}

void TZoTabStringList::Clear() {
    TStringList::Clear();
    Changed();
}

void TZoTabStringList::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TStrings*>(Source);
    if (!src) {
        TStringList::Assign(Source);
        return;
    }
    BeginUpdate();
    // The control hears once, also when the copy fails part-way.
    auto done = ScopeExit([this] {
        EndUpdate();
        Changed();
    });
    // The qualified calls avoid this class's own Clear and Add. Those would run TabsChanged on a
    // half-copied list, and with pages in use it would rebuild the list from the pages in the
    // middle of the copy.
    TStringList::Clear();
    for (int i = 0; i < src->Count(); ++i) TStringList::Add(src->Get(i));
}

void TZoTabStringList::SetUpdateState(bool updating) {
    TStringList::SetUpdateState(updating);
    if (!control_) return;
    // The flag makes TabsChanged skip its repaint and realignment, but not the matching of tabs
    // and pages. It must be cleared before the TabsChanged call below, or that call would not
    // repaint either.
    control_->tabsUpdating_ = updating;
    if (!updating) {
        control_->Invalidate();
        control_->TabsChanged();
    }
}

// ---- TZoPageList --------------------------------------------------------------------------
void TZoPageList::Clear() {
    TList::Clear();
    if (control_) control_->TabsChanged();
}

void TZoPageList::Notify(void* Ptr, TListNotification Action) {
    TList::Notify(Ptr, Action);
    // A page that is being inserted reaches TabsChanged here before InsertPage has given it a
    // parent or a tabControl_, so TabsChanged may rely only on its caption and visible flag.
    if (control_) control_->TabsChanged();
}

// ---- TZoCustomTabSheet --------------------------------------------------------------------
TZoCustomTabSheet::TZoCustomTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
    SetAlign(alClient);
    TControlStyle style = ControlStyle();
    SetControlStyle(style << csAcceptsControls << csNoDesignVisible);
    // A sheet starts hidden. SetActivePage or TabsChanged shows it when it becomes the selected
    // page.
    SetVisible(false);
}

TZoCustomTabSheet::~TZoCustomTabSheet() {
    // RemovePage asks for the sheet to be deleted, and this flag tells TakeOutPage that its
    // destructor is already running. Without it the sheet would be deleted twice.
    destroying_ = true;
    if (tabControl_ && !tabControl_->Destroying()) tabControl_->RemovePage(this);
}

int TZoCustomTabSheet::PageIndex() const { return tabControl_ ? tabControl_->pages_->IndexOf(const_cast<TZoCustomTabSheet*>(this)) : -1; }

// For a hidden page this gives the tab of the nearest visible page before it, or -1, so a caller
// that means to touch the page's own tab must also check pageVisible_.
int TZoCustomTabSheet::TabIndex() const {
    return tabControl_ ? tabControl_->GetTabIndexFromPageIndex(PageIndex()) : -1;
}

void TZoCustomTabSheet::SetPageIndex(int Value) {
    if ((ComponentState() & csLoading) || !tabControl_) return;
    const int i = PageIndex();
    if (Value == i || Value < 0 || Value >= tabControl_->GetPageCount()) return;
    tabControl_->pages_->Exchange(i, Value);
    // An exchange neither adds nor removes a page, so the tab list is brought into the new order
    // explicitly.
    tabControl_->TabsChanged();
}

void TZoCustomTabSheet::SetPageVisible(bool Value) {
    if (Value == pageVisible_) return;
    // A hidden page keeps its place in the page list and loses only its tab, which TabsChanged
    // leaves out when it rebuilds the tabs.
    pageVisible_ = Value;
    if (!(ComponentState() & csLoading) && tabControl_) tabControl_->TabsChanged();
}

void TZoCustomTabSheet::SetImageIndex(int Value) {
    if (Value == imageIndex_) return;
    imageIndex_ = Value;
    if (tabControl_) tabControl_->Invalidate();
}

void TZoCustomTabSheet::SetTabControl(TZoCustomTabControl* Value) {
    if (Value == tabControl_) return;
    if (tabControl_) {
        // The sheet outlives the move, so it is taken out without being deleted. Its visible flag
        // may change only afterwards, because TakeOutPage uses it to decide whether there is a tab
        // to remove.
        tabControl_->TakeOutPage(this, false);
        pageVisible_ = false;
    }
    tabControl_ = nullptr;
    if (Value) Value->AddPage(this);
}

void TZoCustomTabSheet::DoShow() {
    if (OnShow) OnShow(this);
}

void TZoCustomTabSheet::DoHide() {
    if (OnHide) OnHide(this);
}

// Draws the tab control's body into the sheet's device context by lending that context to the
// control's canvas. The guards unwind in reverse order: the canvas gets its old handle back first,
// then the context is restored.
void TZoCustomTabSheet::PaintOwnerBackground(TCanvas* dc) {
    TZoCustomTabControl* tc = tabControl_;
    if (!tc) return;
    const int save = SaveDC(dc);
    auto restore = ScopeExit([&] { RestoreDC(dc, save); });
    // Shifts the origin so that the control's coordinates fit the sheet. With the sheet at (4,
    // 24), the control's point (4, 24) lands on the sheet's (0, 0).
    MoveWindowOrg(dc, -Left(), -Top());
    TCanvas* canvas = tc->Canvas();
    TCanvas* old = canvas->Handle();
    auto back = ScopeExit([&] { canvas->SetHandle(old); });
    canvas->SetHandle(dc);
    tc->DrawBorder();
}

void TZoCustomTabSheet::Paint() {
    // Only the active page shows the body of its tab control behind its children.
    if (tabControl_ && tabControl_->activePage_ == this) PaintOwnerBackground(Canvas()->Handle());
}

void TZoCustomTabSheet::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED: {
        TCustomControl::Dispatch(Message);
        // The inherited call has already stored the new caption, so when Put leads to TabsChanged
        // the renamed tab finds this page and no extra page is made for it.
        const int t = TabIndex();
        if (tabControl_ && t >= 0 && t < tabControl_->tabs_->Count() && pageVisible_) tabControl_->tabs_->Put(t, Text());
        return;
    }
    case CM_SHOWINGCHANGED:
        TCustomControl::Dispatch(Message);
        // Exceptions from the OnShow and OnHide handlers are reported to the application here, so
        // that they do not unwind through the message dispatch.
        try {
            if (Showing()) DoShow();
            else DoHide();
        } catch (const std::exception& e) {
            if (Application) Application->HandleException(this, e);
        }
        return;
    case WM_ERASEBKGND:
        // A nonzero result tells Windows the background is done. Paint draws it instead, which
        // avoids a flash of the plain background.
        Message.Result = 1;
        return;
    default:
        TCustomControl::Dispatch(Message);
    }
}

// ---- TZoCustomTabControl: pages -----------------------------------------------------------
TZoCustomTabControl::TZoCustomTabControl(TComponent* AOwner)
    : TZoCustomControl(AOwner),
      tabs_(std::make_unique<TZoTabStringList>(this)),
      pages_(std::make_unique<TZoPageList>(this)) {
    TControlStyle style = ControlStyle();
    SetControlStyle(style << csAcceptsControls << csClickEvents << csDoubleClicks);
    SetParentColor(true);
    SetTabStop(true);
    SetBounds(Left(), Top(), 289, 193);
}

TZoCustomTabControl::~TZoCustomTabControl() {
    // The destroying state comes first, so a sheet destroyed from now on does not call RemovePage.
    // The links from pages and lists are then cut, so that emptying the lists cannot call
    // TabsChanged on a control that is being torn down.
    SetDestroying();
    for (int i = 0; i < pages_->Count(); ++i) pages_->Page(i)->tabControl_ = nullptr;
    pages_->control_ = nullptr;
    tabs_->control_ = nullptr;
    activePage_ = nullptr;
}

TZoCustomTabSheet* TZoCustomTabControl::GetPage(int Index) const {
    return Index >= 0 && Index < pages_->Count() ? pages_->Page(Index) : nullptr;
}

int TZoCustomTabControl::GetTabIndexFromPageIndex(int PageIndex) const {
    if ((usePages_ && pages_->Count() == 0) || PageIndex < 0 || PageIndex >= pages_->Count()) return -1;
    // Counts the visible pages up to and including this one. With pages A, hidden B and C, page 2
    // gives 2 - 1 = 1, while hidden page 1 gives 1 - 1 = 0, the tab of A.
    int n = 0;
    for (int i = 0; i <= PageIndex; ++i) n += pages_->Page(i)->PageVisible();
    return n - 1;
}

int TZoCustomTabControl::GetPageIndexFromTabIndex(int TabIndex) const {
    if (usePages_ && pages_->Count() == 0) return -1;
    int t = -1;
    for (int i = 0; i < pages_->Count(); ++i) {
        // The counter moves only on visible pages, so the first match for a tab is the page that
        // owns it. With pages A, hidden B and C, tab 1 is reached at page 2.
        if (pages_->Page(i)->PageVisible()) ++t;
        if (t == TabIndex) return i;
    }
    return -1;
}

void TZoCustomTabControl::InsertPage(int Index, TZoCustomTabSheet* Sheet) {
    if (!Sheet) return;
    // Out-of-range places are clamped: -1 inserts at the front, and 9 in a list of three pages
    // appends.
    if (Index < 0) Index = 0;
    if (Index > pages_->Count()) Index = pages_->Count();
    pages_->Insert(Index, Sheet);
    Sheet->SetParent(this);
    // This link must be set before the caption below, because the sheet passes a new caption on to
    // its tab only through tabControl_.
    Sheet->tabControl_ = this;
    if (Sheet->Text().empty()) Sheet->SetText("New Page " + IntToStr(GetTabCount() - 1));
    Invalidate();
}

void TZoCustomTabControl::TakeOutPage(TZoCustomTabSheet* Sheet, bool Destroy) {
    const int p = pages_->IndexOf(Sheet);
    if (p < 0) return;
    {
        // Holds TabsChanged off until both tab and page are gone. After the first deletion alone
        // it would find the page still listed and put its tab back.
        inTabsChange_ = true;
        auto clear = ScopeExit([this] { inTabsChange_ = false; });
        // A hidden page has no tab of its own to take away.
        const int t = GetTabIndexFromPageIndex(p);
        if (Sheet->PageVisible() && t >= 0 && t < tabs_->Count()) tabs_->Delete(t);
        pages_->Delete(p);
    }
    Sheet->tabControl_ = nullptr;
    // The first page takes over from a removed active page. activePage_ still points to the
    // removed sheet here, and SetActivePage hides it through that pointer, so the sheet may be
    // deleted only after this step.
    if (Sheet == activePage_) {
        if (GetTabCount() > 0 && pages_->Count() > 0) {
            tabIndex_ = 0;
            SetActivePage(pages_->Page(0));
        } else {
            tabIndex_ = -1;
            activePage_ = nullptr;
        }
    }
    if (Destroy && !Sheet->destroying_) delete Sheet;
    Invalidate();
}

// Deletes the sheet as well, unless its destructor is already running, so the caller's pointer is
// dead afterwards. To keep the sheet, detach it with SetTabControl(nullptr).
void TZoCustomTabControl::RemovePage(TZoCustomTabSheet* Sheet) { TakeOutPage(Sheet, true); }

TZoCustomTabSheet* TZoCustomTabControl::ActivePage() const {
    return usePages_ && activePage_ && pages_->IndexOf(activePage_) >= 0 ? activePage_ : nullptr;
}

int TZoCustomTabControl::GetActivePageIndex() const {
    return usePages_ && activePage_ ? pages_->IndexOf(activePage_) : -1;
}

void TZoCustomTabControl::SetActivePageIndex(int Index) {
    if (Index >= 0 && Index < pages_->Count()) SetActivePage(pages_->Page(Index));
}

void TZoCustomTabControl::SetActivePage(TZoCustomTabSheet* Sheet) {
    if (!Sheet) return;
    // Selecting the active page again only makes sure it is shown and in front; OnChange does not
    // fire.
    if (Sheet == activePage_) {
        Sheet->SetVisible(true);
        Sheet->BringToFront();
        return;
    }
    // OnChanging is not asked on this path. SetTabIndex asks it before it comes here, so a direct
    // page selection cannot be refused by that handler.
    if (activePage_) activePage_->SetVisible(false);
    activePage_ = Sheet;
    Sheet->SetVisible(true);
    Sheet->BringToFront();
    const int p = pages_->IndexOf(Sheet);
    tabIndex_ = Sheet->PageVisible() ? GetTabIndexFromPageIndex(p) : p;
    if (Sheet->PageVisible() || pages_->Count() > 0) InvalidateTabs();
    Change();
}

void TZoCustomTabControl::TabsChanged() {
    // Inserting pages below notifies the control again. The flag turns those nested calls into
    // no-ops, so the lists are not rebuilt while they are being walked.
    if (inTabsChange_ || !tabs_ || !pages_) return;
    inTabsChange_ = true;
    auto clear = ScopeExit([this] { inTabsChange_ = false; });
    const int count = tabs_->Count();
    // Keeps the selection within the tabs: with three tabs, 5 becomes 2 and -1 becomes 0, and with
    // no tabs it is -1.
    if (count == 0) tabIndex_ = -1;
    else if (tabIndex_ >= count - 1) tabIndex_ = count - 1;
    else if (tabIndex_ == -1) tabIndex_ = 0;
    const bool loading = ComponentState() & csLoading;
    TZoCustomTabSheet* shown = activePage_;
    TZoCustomTabSheet* created = nullptr;
    if (usePages_ && !loading) {
        // A tab without a page of its own gets one, at its place: the n-th tab of a caption
        // needs n pages of it (counting all the tabs of a caption would give a repeated
        // caption's page the place of its first tab).
        for (int k = 0; k < tabs_->Count(); ++k) {
            // With tabs A, B, A and pages A, B, the third tab counts two tabs but one page of its
            // caption, so a second page A is made.
            const AnsiString cap = tabs_->Get(k);
            int tabsWith = 0, pagesWith = 0;
            for (int i = 0; i <= k; ++i) tabsWith += tabs_->Get(i) == cap;
            for (int i = 0; i < pages_->Count(); ++i) pagesWith += pages_->Page(i)->Text() == cap;
            if (pagesWith >= tabsWith) continue;
            auto* sheet = new TZoCustomTabSheet(Owner());
            sheet->SetText(cap);
            // The page now standing at this tab's position moves back to make room. With tabs X, A
            // and the single page A, the page for X goes in at 0; when no page stands there, the
            // new one is appended.
            const int at = GetPageIndexFromTabIndex(k);
            InsertPage(at >= 0 ? at : pages_->Count(), sheet);
            activePage_ = created = sheet;
            tabIndex_ = k;
        }
    }
    if (usePages_) {
        // From here the pages decide: the tabs are rebuilt from the visible pages' captions.
        // Comparing the joined captions shows whether anything changed, and the selection is
        // applied again only then.
        const AnsiString before = tabs_->CommaText();
        tabs_->TStringList::Clear();
        for (int i = 0; i < pages_->Count(); ++i)
            if (pages_->Page(i)->PageVisible()) tabs_->TStringList::Add(pages_->Page(i)->Text());
        if (tabs_->CommaText() != before) SetActivePageIndex(GetPageIndexFromTabIndex(tabIndex_));
        // A page made for a new tab is the selected one: it shows, not the page before.
        if (created && created == activePage_) {
            // activePage_ was assigned directly above, without SetActivePage, so the page shown
            // until now may still be visible and has to be hidden here.
            if (shown && shown != created && pages_->IndexOf(shown) >= 0) shown->SetVisible(false);
            created->SetVisible(true);
            created->BringToFront();
        }
    }
    if (!tabsUpdating_) {
        InvalidateTabs();
        if (usePages_) Realign();
    }
}

// ---- Selection ----------------------------------------------------------------------------
bool TZoCustomTabControl::CanChange() {
    // Without a handler the change is allowed. The handler runs while tabIndex_ already holds the
    // new tab.
    bool allow = true;
    if (OnChanging) OnChanging(this, allow);
    return allow;
}

void TZoCustomTabControl::Change() {
    if (OnChange) OnChange(this);
}

void TZoCustomTabControl::DoDrawTab(int Index, const TRect& Rect, bool Active) {
    if (OnDrawTab) OnDrawTab(this, Index, Rect, Active);
}

void TZoCustomTabControl::SetTabIndex(int Value) {
    // The tabs and pages may not exist yet during loading, so the value is kept for DoLoaded even
    // if the range check below rejects it.
    if (ComponentState() & csLoading) streamedTabIndex_ = Value;
    if (Value == tabIndex_ || Value < 0 || Value >= GetTabCount()) return;
    const int old = tabIndex_;
    // The new index is set before OnChanging is asked, so the handler can read it, and is put back
    // if the handler refuses.
    tabIndex_ = Value;
    if (!CanChange()) {
        tabIndex_ = old;
        return;
    }
    // Bring the tab into the single row's view.
    TLayoutScope scope(this);
    // Measured afresh at each step, since raising firstVisible_ moves the tabs. It is true while
    // the selected tab overlaps either scroll button.
    auto hidesBehindButtons = [this] {
        TRect x;
        const TRect t = GetTabRect(tabIndex_);
        return IntersectRect(x, t, GetLeftScrlBtnRect()) || IntersectRect(x, t, GetRightScrlBtnRect());
    };
    while (GetScrlBtnsVisible() && firstVisible_ < tabIndex_ && hidesBehindButtons()) ++firstVisible_;
    while (tabIndex_ < firstVisible_) --firstVisible_;
    // Scrolls on until the tab is in view. With the first visible tab 0, the last 2 and tab 4
    // selected, firstVisible_ rises until the last visible tab is at least 4, or until it reaches
    // 4 itself.
    if (!multiLine_) {
        int last = GetLastVisibleTab(true);
        while (last != 0 && last < tabIndex_ && firstVisible_ < tabIndex_) {
            ++firstVisible_;
            last = GetLastVisibleTab(true);
        }
    }
    InvalidateTabs();
    if (usePages_) {
        // OnChange comes from SetActivePage on this path, when the page really changes. Without
        // pages it is raised directly below.
        SetActivePageIndex(GetPageIndexFromTabIndex(tabIndex_));
        Realign();
    } else {
        Change();
    }
}

// ---- Properties ---------------------------------------------------------------------------
void TZoCustomTabControl::SetTabPosition(TTabPosition Value) {
    if (Value == tabPosition_) return;
    tabPosition_ = Value;
    // Tabs at the left or right require several rows; SetMultiLine keeps the same rule by refusing
    // to turn them off there.
    if (Value == tpLeft || Value == tpRight) multiLine_ = true;
    Invalidate();
    UpdateTabRows();
    if (usePages_ && activePage_) {
        DisableAlign();
        // Starts from the whole control and lets AdjustClientRect take off what the tabs and
        // border need. Alignment is held off so that it does not move the page while its bounds
        // are being set.
        TRect r{0, 0, Width(), Height()};
        AdjustClientRect(r);
        activePage_->SetBoundsRect(r);
        EnableAlign();
        activePage_->Invalidate();
    }
    Realign();
}

void TZoCustomTabControl::SetMultiLine(bool Value) {
    if (!Value && (tabPosition_ == tpLeft || tabPosition_ == tpRight))
        throw Exception("MultiLine must be True when TabPosition is tpLeft or tpRight");
    if (Value == multiLine_) return;
    multiLine_ = Value;
    UpdateTabRows();
    Realign();
    Invalidate();
}

void TZoCustomTabControl::SetScrollOpposite(bool Value) {
    if (Value == scrollOpposite_) return;
    scrollOpposite_ = Value;
    // Turning this on forces several rows; turning it off again leaves multiLine_ as it is.
    if (Value) multiLine_ = true;
    Realign();
    Invalidate();
}

void TZoCustomTabControl::SetRaggedRight(bool Value) {
    if (Value == raggedRight_) return;
    raggedRight_ = Value;
    Invalidate();
}

void TZoCustomTabControl::SetHotTrack(bool Value) {
    if (Value == hotTrack_) return;
    hotTrack_ = Value;
    Invalidate();
}

void TZoCustomTabControl::SetOwnerDraw(bool Value) {
    if (Value == ownerDraw_) return;
    ownerDraw_ = Value;
    Invalidate();
}

void TZoCustomTabControl::SetTransparent(bool Value) { TZoCustomControl::SetTransparent(Value); }

void TZoCustomTabControl::SetTabWidth(int Value) {
    if (Value == tabWidth_) return;
    tabWidth_ = Value;
    Invalidate();
    Realign();
}

void TZoCustomTabControl::SetTabHeight(int Value) {
    if (Value == tabHeight_) return;
    tabHeight_ = Value;
    Invalidate();
    Realign();
}

void TZoCustomTabControl::SetUsePages(bool Value) {
    if (Value == usePages_) return;
    usePages_ = Value;
    if (ComponentState() & csLoading) return;
    // Switching pages on deletes all child controls, not just sheets. It takes the last one each
    // time, as every deletion shortens the list. TabsChanged then makes pages for the existing
    // tabs.
    if (Value)
        while (ControlCount() > 0) delete Controls(ControlCount() - 1);
    TabsChanged();
}

void TZoCustomTabControl::SetImages(TCustomImageList* Value) {
    if (Value == images_) return;
    // The notification link follows the image list in use, so that Notification can clear images_
    // when that list is destroyed and no dangling pointer is left.
    if (images_) images_->RemoveFreeNotification(this);
    images_ = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TZoCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
    TZoCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) SetImages(nullptr);
}

void TZoCustomTabControl::DoLoaded() {
    TZoCustomControl::DoLoaded();
    if (!usePages_) return;
    // The index read during loading is applied only now, when the streamed pages are in place and
    // can be looked up.
    SetActivePageIndex(GetPageIndexFromTabIndex(streamedTabIndex_));
    UpdateTabRows();
    Realign();
}

void TZoCustomTabControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    TZoCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!multiLine_ || !tabs_) return;
    // A new size can wrap the tabs into a different number of rows. The page area is laid out
    // again only when the count really changes.
    const int before = rowCount_;
    UpdateTabRows();
    if (rowCount_ != before) {
        Realign();
        Invalidate();
    }
}

void TZoCustomTabControl::Resize() {
    TZoCustomControl::Resize();
    if (usePages_ && activePage_) activePage_->Invalidate();
}

// ---- Input --------------------------------------------------------------------------------
void TZoCustomTabControl::KeyDown(Word& Key, TShiftState Shift) {
    TZoCustomControl::KeyDown(Key, Shift);
    // SetTabIndex ignores values out of range, so the arrow keys stop at the first and last tab
    // and do not wrap.
    if (Key == VK_LEFT || Key == VK_UP) SetTabIndex(tabIndex_ - 1);
    else if (Key == VK_RIGHT || Key == VK_DOWN) SetTabIndex(tabIndex_ + 1);
}

void TZoCustomTabControl::DoEnter() {
    TZoCustomControl::DoEnter();
    InvalidateTabs();
}

void TZoCustomTabControl::DoExit() {
    TZoCustomControl::DoExit();
    InvalidateTabs();
}

void TZoCustomTabControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    // The button states before and after the press are compared, so only a newly pressed button
    // starts scrolling. The return there keeps the same click from also selecting a tab.
    const bool wasLeft = GetLeftBtnPressed(), wasRight = GetRightBtnPressed();
    if (PtInLeftBtn(X, Y)) leftDown_ = true;
    if (PtInRightBtn(X, Y)) rightDown_ = true;
    if ((!wasLeft && GetLeftBtnPressed()) || (!wasRight && GetRightBtnPressed())) {
        InvalidateTabs();
        PartPress(true);
        return;
    }
    const int i = PtInTab(X, Y);
    if (i < 0) return;
    // Focus moves before the selection, so the exit handlers of the control that had it run while
    // the old tab is still selected.
    if (!Designing() && CanFocus() && !Focused()) SetFocus();
    SetTabIndex(i);
}

void TZoCustomTabControl::MouseMove(TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseMove(Shift, X, Y);
    const bool l = PtInLeftBtn(X, Y), r = PtInRightBtn(X, Y);
    const int hot = PtInTab(X, Y);
    // Repaints only when the part under the mouse changes, not on every move.
    if (l == leftHot_ && r == rightHot_ && hot == hotTab_) return;
    leftHot_ = l;
    rightHot_ = r;
    hotTab_ = hot;
    InvalidateTabs();
}

void TZoCustomTabControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TZoCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) return;
    leftDown_ = rightDown_ = false;
    if (timer_) timer_->SetEnabled(false);
    InvalidateTabs();
}

// Scrolls one step at once, waits 300 ms, then repeats every 100 ms while the button is held.
void TZoCustomTabControl::PartPress(bool First) {
    if (!timer_) {
        timer_ = new TTimer(this);
        timer_->SetEnabled(false);
        timer_->SetOnTimer([this](TObject*) { TimerExpired(); });
    }
    if (First) {
        // This call sets the interval to 100 itself, so the longer first delay must be set after
        // it.
        TimerExpired();
        timer_->SetInterval(300);
    } else {
        timer_->SetInterval(100);
    }
    timer_->SetEnabled(true);
}

void TZoCustomTabControl::TimerExpired() {
    if (timer_) timer_->SetInterval(100);
    try {
        // The buttons are tested again at each tick, so a tick that finds neither of them pressed
        // scrolls nothing.
        if (GetLeftBtnPressed()) ScrollTabs(-1);
        else if (GetRightBtnPressed()) ScrollTabs(1);
    } catch (...) {
        // A failing scroll stops the timer; otherwise the same error would come back at every
        // tick.
        if (timer_) timer_->SetEnabled(false);
    }
}

void TZoCustomTabControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        TZoCustomControl::Dispatch(Message);
        // Asks the dialog to deliver the arrow keys to KeyDown instead of using them to move the
        // focus between controls.
        Message.Result = DLGC_WANTARROWS;
        return;
    case CM_DIALOGCHAR:
        // The first tab whose caption has the typed accelerator wins, and a result of 1 marks the
        // key as handled. With no match the inherited handling goes on.
        for (int i = 0; i < GetTabCount(); ++i)
            if (IsAccel(Word(Message.WParam), tabs_->Get(i)) && CanFocus()) {
                SetTabIndex(i);
                Message.Result = 1;
                return;
            }
        TZoCustomControl::Dispatch(Message);
        return;
    case CM_ENABLEDCHANGED:
        TZoCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case CM_MOUSELEAVE:
        // No mouse moves arrive once the pointer has left, so the hot button or tab has to be
        // reset here or it would stay highlighted.
        if (leftHot_ || rightHot_ || hotTab_ != -1) {
            leftHot_ = rightHot_ = false;
            hotTab_ = -1;
            InvalidateTabs();
        }
        return;
    default:
        TZoCustomControl::Dispatch(Message);
    }
}
