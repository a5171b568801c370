#pragma once
// The tab control: a strip of tabs along one edge of a bordered body, in one scrolling row
// (with two scroll buttons when it overflows) or in several rows, optionally carrying one
// page (TZoCustomTabSheet) per tab. With UsePages the tabs mirror the visible pages' captions
// and selecting a tab shows its page. Layout (rows, rectangles, hit tests) is in
// ZoTabControl_layout.cpp, painting in ZoTabControl_paint.cpp, the rest here.
#include <functional>
#include <memory>
#include <vector>

#include "skin/ZoControl.h"

class TCustomImageList;
class TTimer;
class TZoCustomTabControl;

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;
using TDrawTabEvent = std::function<void(TZoCustomTabControl* Control, int TabIndex, const TRect& Rect, bool Active)>;

// The tab captions; every change lets the control bring tabs and pages in step.
class TZoTabStringList : public TStringList {
public:
    explicit TZoTabStringList(TZoCustomTabControl* Control) : control_(Control) {}
    AnsiString ClassName() const override { return "TZoTabStringList"; }
    int Add(const AnsiString& s) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Put(int index, const AnsiString& s) override;
    void Clear() override;
    void Assign(TPersistent* Source) override;

protected:
    void SetUpdateState(bool updating) override;

private:
    friend class TZoCustomTabControl;
    void Changed();
    TZoCustomTabControl* control_;
};

class TZoCustomTabSheet;

// The pages in page order; adding or removing one lets the control bring tabs in step.
class TZoPageList : public TList {
public:
    explicit TZoPageList(TZoCustomTabControl* Control) : control_(Control) {}
    AnsiString ClassName() const override { return "TZoPageList"; }
    TZoCustomTabSheet* Page(int i) const { return static_cast<TZoCustomTabSheet*>(Items(i)); }
    void Clear() override;

protected:
    void Notify(void* Ptr, TListNotification Action) override;

private:
    friend class TZoCustomTabControl;
    TZoCustomTabControl* control_;
};

class TZoCustomTabSheet : public TCustomControl {
public:
    explicit TZoCustomTabSheet(TComponent* AOwner);
    ~TZoCustomTabSheet() override;
    AnsiString ClassName() const override { return "TZoCustomTabSheet"; }

    TZoCustomTabControl* TabControl() const { return tabControl_; }
    void SetTabControl(TZoCustomTabControl* Value);
    // Position in the control's page list, -1 without one. Setting it trades places.
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool PageVisible() const { return pageVisible_; }
    void SetPageVisible(bool Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    // The tab that shows this page (the nearest visible page's before it when hidden).
    int TabIndex() const;

    TNotifyEvent OnHide, OnShow;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    virtual void DoHide();
    virtual void DoShow();
    // The tab control's body, behind the page.
    void PaintOwnerBackground(TCanvas* dc);

private:
    friend class TZoCustomTabControl;
    bool destroying_ = false;
    TZoCustomTabControl* tabControl_ = nullptr;
    bool pageVisible_ = true;
    int imageIndex_ = -1;
};

class TZoCustomTabControl : public TZoCustomControl {
public:
    explicit TZoCustomTabControl(TComponent* AOwner);
    ~TZoCustomTabControl() override;
    AnsiString ClassName() const override { return "TZoCustomTabControl"; }

    // ---- properties
    TZoTabStringList* Tabs() const { return tabs_.get(); }
    void SetTabs(TStrings* Value) { tabs_->Assign(Value); }
    int TabIndex() const { return tabIndex_; }
    void SetTabIndex(int Value);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition Value);
    bool MultiLine() const { return multiLine_; }
    // Raises Exception when switched off with the tabs on the left or right.
    void SetMultiLine(bool Value);
    bool RaggedRight() const { return raggedRight_; }
    void SetRaggedRight(bool Value);
    bool ScrollOpposite() const { return scrollOpposite_; }
    void SetScrollOpposite(bool Value);
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool Value);
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int Value);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int Value);
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);
    bool UsePages() const { return usePages_; }
    void SetUsePages(bool Value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    void SetTransparent(bool Value);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;
    TDrawTabEvent OnDrawTab;

    // ---- pages
    TZoCustomTabSheet* GetPage(int Index) const;
    int GetPageCount() const { return pages_->Count(); }
    int GetTabIndexFromPageIndex(int PageIndex) const;
    int GetPageIndexFromTabIndex(int TabIndex) const;
    void AddPage(TZoCustomTabSheet* Sheet) { InsertPage(GetPageCount(), Sheet); }
    void InsertPage(int Index, TZoCustomTabSheet* Sheet);
    void RemovePage(TZoCustomTabSheet* Sheet);
    TZoCustomTabSheet* ActivePage() const;
    void SetActivePage(TZoCustomTabSheet* Sheet);
    int GetActivePageIndex() const;
    void SetActivePageIndex(int Index);
    virtual void TabsChanged();

    // ---- layout
    virtual int GetLeftMargin() const { return 2; }
    virtual int GetTopMargin() const { return 2; }
    virtual int GetRightMargin() const { return 2; }
    virtual int GetBottomMargin() const { return 2; }
    virtual int GetTabWidth(int Index) const;
    virtual int GetTabHeight() const;
    int GetTabExtendedWidth(int Index) const;
    int GetTabCount() const { return tabs_->Count(); }
    int GetTabRowCount() const;
    int RowCount() const { return GetTabCount() ? GetTabRowCount() : 0; }
    int GetTabRow(int Index) const;
    bool IsTabLastInRow(int Index) const;
    int GetTabRowHeight(int Row) const;
    int GetTabLineHeight() const;
    int GetOppositeTabLineHeight() const;
    bool IsTabOnOpositeSide(int Index) const;
    TRect GetTabRect(int Index) const;
    TRect TabRect(int Index) const { return GetTabRect(Index); }
    TRect GetBorderRect() const override;
    void AdjustClientRect(TRect& Rect) const override;
    int GetLastVisibleTab(bool Strict) const;
    virtual TPoint GetScrollBtnSize() const;
    TRect GetLeftScrlBtnRect() const;
    TRect GetRightScrlBtnRect() const;
    bool GetScrlBtnsVisible() const;
    bool GetLeftBtnPressed() const { return leftDown_ && leftHot_; }
    bool GetRightBtnPressed() const { return rightDown_ && rightHot_; }
    virtual bool PtInLeftBtn(int X, int Y) const;
    virtual bool PtInRightBtn(int X, int Y) const;
    void ScrollTabs(int Delta);
    int PtInTab(int X, int Y) const;
    int IndexOfTabAt(int X, int Y) const { return PtInTab(X, Y); }
    // The row layout; the table grows with the rows a layout needs.
    void UpdateTabRows() const;
    int FirstVisibleTab() const { return firstVisible_; }
    int HotTab() const { return hotTab_; }
    TTimer* RepeatTimer() const { return timer_; }
    // Repaints the tab strip now.
    void InvalidateTabs();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Dispatch(TMessage& Message) override;
    // The body behind the pages: the border, drawn on Canvas.
    virtual void DrawBorder();

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void PaintBuffer() override;
    virtual void DrawTab(int Index);
    virtual void DrawTabFace(int Index, TTabPosition Position, TRect Rect);
    virtual void DrawTabGlyph(int Index, TTabPosition Position, TRect Rect);
    virtual void DrawTabText(int Index, TTabPosition Position, TRect Rect);
    virtual void DrawLeftScrlBtn();
    virtual void DrawRightScrlBtn();
    virtual void Change();
    virtual bool CanChange();
    virtual void DoDrawTab(int Index, const TRect& Rect, bool Active);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void DrawTabs(bool SelectedOnly);
    void PartPress(bool First);
    void TimerExpired();

private:
    friend class TZoTabStringList;
    friend class TZoPageList;
    friend class TZoCustomTabSheet;
    struct TRow {
        int last = 0;       // the row's last tab
        int extra = 0;      // added to every tab of the row
        int remainder = 0;  // added to the row's last tab
    };
    // Within a scope the rows, the tabs' widths and the tab height are taken once: the
    // painting, hit tests and scrolling ask for every tab's rectangle.
    class TLayoutScope {
    public:
        explicit TLayoutScope(const TZoCustomTabControl* c);
        ~TLayoutScope();
        TLayoutScope(const TLayoutScope&) = delete;
        TLayoutScope& operator=(const TLayoutScope&) = delete;

    private:
        const TZoCustomTabControl* c_;
    };
    int TabWidthOf(int Index) const;
    int TabHeightOf() const;
    // The first tab of a row of the multi-row layout.
    int RowStart(int Row) const;
    void TakeOutPage(TZoCustomTabSheet* Sheet, bool Destroy);
    TTabPosition TabEdge(int Index) const;
    int EdgeMargin() const;
    int Length() const;

    TTimer* timer_ = nullptr;
    std::unique_ptr<TZoTabStringList> tabs_;
    std::unique_ptr<TZoPageList> pages_;
    TZoCustomTabSheet* activePage_ = nullptr;
    mutable std::vector<TRow> rows_;
    mutable int rowCount_ = 0;
    mutable int layoutScope_ = 0;
    mutable bool rowsFixed_ = false;
    mutable std::vector<int> widths_;
    mutable int height_ = -1;
    bool leftHot_ = false, rightHot_ = false;
    int hotTab_ = -1;
    bool leftDown_ = false, rightDown_ = false;
    bool tabsUpdating_ = false;
    bool multiLine_ = false;
    TTabPosition tabPosition_ = tpTop;
    int firstVisible_ = 0;
    int tabIndex_ = -1;
    bool raggedRight_ = false;
    bool scrollOpposite_ = false;
    bool hotTrack_ = false;
    int tabWidth_ = 0;
    int tabHeight_ = 0;
    bool ownerDraw_ = false;
    bool usePages_ = false;
    bool inTabsChange_ = false;
    int streamedTabIndex_ = 0;
    TCustomImageList* images_ = nullptr;
};
