#pragma once
// Item views: one level of an item tree, laid out in a row (a menu bar) or stacked (a
// drop-down). A view computes the item rectangles, has the items paint themselves, tracks the
// item under the mouse, moves the selection by keys, opens sub-menus and runs the modal menu
// loop. The views of one activation are chained (parent view, child view); each open drop-down
// runs its own nested loop, the innermost one reading the thread's queue, so a message posted
// to an ancestor's control waits until the inner loops end and is then read by the ancestor.
#include <memory>

#include "skin/ZoMenuItems.h"

class TTimer;
class TZoCustomMenuBar;

// Asks the loop of the view whose control receives it to open its hot item's sub-menu.
constexpr UINT WM_OPENSUBMENU = 0x046F;

enum TZoViewOrientation { voVertical, voHorizontal };

class TZoItemView : public TComponent {
public:
    TZoItemView(TComponent* AOwner, bool IsMenuBar, TZoViewOrientation Orientation);
    ~TZoItemView() override;
    AnsiString ClassName() const override { return "TZoItemView"; }

    TZoCustomItem* Items = nullptr;
    bool IsMenuBar() const { return isMenuBar_; }
    TZoViewOrientation Orientation() const { return orientation_; }
    // Whose width places the MDI buttons; whose window gets the loop's posts and converts
    // coordinates.
    TWinControl* OwnerControl = nullptr;
    TControl* Control = nullptr;
    TCanvas* Canvas = nullptr;
    TZoItemView* ParentView = nullptr;
    TZoItemView* ChildView = nullptr;

    // The hot item while it is still one of the shown children.
    TZoCustomItem* HotItem() const;
    void SetHotItem(TZoCustomItem* Item) { hot_ = Item; }
    bool Dropped() const { return dropped_; }
    void SetDropped(bool v) { dropped_ = v; }
    bool InLoop() const { return inLoop_; }
    TPoint Position() const { return position_; }
    void SetPositionField(TPoint p) { position_ = p; }
    TPoint Size() const { return size_; }
    TZoMenuScrollButton ScrollState() const { return scrollState_; }
    bool Scrolling() const { return scrollTimer_ != nullptr; }

    virtual void SetSize(TPoint Size) {}
    virtual void SetPosition(TPoint Pos) {}
    virtual void InvalidateView() {}
    virtual void InvalidateItem(TZoCustomItem* Item) {}
    virtual void InvalidateScrollButton(TZoMenuScrollButton Button) {}
    virtual void InitiateAction();
    virtual void Paint(TCanvas* ACanvas);

    void CalcSize();
    void GetItemRect(TZoCustomItem* Item, TRect& R);
    void GetScrollButtonRect(TZoMenuScrollButton Button, TRect& R);
    void UpdateHover(TPoint ScreenPoint);
    void SelectNext();
    void SelectPrev();
    bool Popup();
    bool CheckDropDown();
    void StartScroll();
    void StopScroll();
    // The modal loop; returns when the menu closes (always true).
    bool MessageLoop();
    // One tick of the scroll timer (the timer calls it every 100 ms).
    void ScrollTick();

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    bool ScrolledList() const;
    // The rows shown: [first, last) of the children.
    void VisibleWindow(int& first, int& last) const;

private:
    void Select(int step);
    void ResetChain();
    bool HandleKey(UINT Msg, Word Key, bool& endNow);
    bool InHotRect(TPoint screen) const;
    // What the loop needs to go on: its window and the window it belongs to still shown, and
    // the application still active when it was at the start.
    struct TLoopWatch {
        bool controlShown = false;
        bool ownerShown = false;
        bool appActive = false;
    };
    TLoopWatch WatchLoop();
    bool LoopAbandoned(const TLoopWatch& w) const;
    bool isMenuBar_;
    // Cleared when the view goes, so that a loop it ran stops touching it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // The window the menu belongs to (the one owning the loop's control), while it lives.
    TWinControl* ownerWindow_ = nullptr;
    TZoViewOrientation orientation_;
    TZoCustomItem* hot_ = nullptr;
    bool dropped_ = false;
    bool inLoop_ = false;
    TPoint position_;
    TPoint size_;
    TTimer* scrollTimer_ = nullptr;
    TZoMenuScrollButton scrollState_ = ksbNone;
};

class TZoMenuBarView : public TZoItemView {
public:
    // AOwner must be a menu bar (EInvalidCast otherwise).
    TZoMenuBarView(TComponent* AOwner, TCanvas* ACanvas);
    AnsiString ClassName() const override { return "TZoMenuBarView"; }
    TZoCustomMenuBar* MenuBar() const { return bar_; }
    void InvalidateView() override;
    void InvalidateItem(TZoCustomItem* Item) override;
    void SetSize(TPoint Size) override;

private:
    TZoCustomMenuBar* bar_;
};

class TZoPopupView : public TZoItemView {
public:
    // AOwner must be a popup window (EInvalidCast otherwise).
    explicit TZoPopupView(TComponent* AOwner);
    AnsiString ClassName() const override { return "TZoPopupView"; }
    TZoPopupWindow* PopupWindow() const { return window_; }
    void InvalidateView() override;
    void InvalidateItem(TZoCustomItem* Item) override;
    void InvalidateScrollButton(TZoMenuScrollButton Button) override;
    void SetPosition(TPoint Pos) override;
    void SetSize(TPoint Size) override;

private:
    TZoPopupWindow* window_;
};

// The screen point the loop saw last (it ignores repeated moves to it).
extern TPoint LastMousePos;
