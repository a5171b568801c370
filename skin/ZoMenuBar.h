#pragma once
// The two containers of an item tree: the menu bar, a self-drawn row that stands in for a
// form's menu (a band at the form's top; with MDI buttons while a child is maximized), and the
// popup menu, a context menu in place of the platform's. A level of items shows as a drop-down
// in a popup window: a top-most, frameless window that never takes activation, with a 3-pixel
// frame around its view. DoConvert copies a platform menu into an item tree.
//
// The form decorator hooks in through plain methods: MenuBar-side ShowMDIItems/HideMDIItems
// and IsShortCut, and Popup of a popup menu (its system menu); blending, shadow and the show
// animation of drop-downs are the decorator's to paint.
#include <memory>

#include "platform/controls/Menus.h"
#include "skin/ZoControl.h"
#include "skin/ZoDropEffects.h"
#include "skin/ZoForms.h"
#include "skin/ZoMenuViews.h"

class TZoPopupMenuOptions;

class TZoCustomMenuBar : public TZoCustomControl {
public:
    explicit TZoCustomMenuBar(TComponent* AOwner);
    ~TZoCustomMenuBar() override;
    AnsiString ClassName() const override { return "TZoCustomMenuBar"; }

    TZoCustomItem* Items() const { return items_; }
    TZoMenuBarView* View() const { return view_.get(); }
    TCustomImageList* Images() const { return items_->Images(); }
    void SetImages(TCustomImageList* Value) { items_->SetImages(Value); }
    TZoPopupMenuOptions* PopupMenuOptions() const { return options_.get(); }
    void SetPopupMenuOptions(TZoPopupMenuOptions* Value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool Value) { autoSize_ = Value; }
    bool ShowBevel() const { return showBevel_; }
    void SetShowBevel(bool Value);
    int UpdateCount() const { return updateCount_; }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    // The rectangle the view paints in (room left for the bevel line).
    virtual void GetViewRect(TRect& R);
    static void InsertItemProc(TComponent* Container, TZoCustomItem* Item);
    static void GetItemClassProc(TZoItemClass& ItemClass);
    virtual void ItemsChanged();

    // A maximized MDI child's buttons at the bar's ends (Form: its decorator), and gone again.
    void ShowMDIItems(TComponent* Form);
    void HideMDIItems();
    TZoCustomItem* MDIItem(int Kind) const;  // 1 close, 2 restore, 3 minimize, 4 icon
    // Opens the menu as a click on its hot item would; returns when it closes.
    bool EnterLoop();
    bool IsShortCut(TWMKey& Message);
    // Alt with an item's accelerator (the form's CM_DIALOGCHAR): true when an item took it.
    bool DialogChar(TWMKey& Message);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Dispatch(TMessage& Message) override;

protected:
    void DoLoaded() override;
    void PaintBuffer() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void DoInternalChange(TObject* Sender);
    void DoMDIItemClick(TObject* Sender);
    // Shows or hides the MDI buttons, with Form the child they act on.
    void SetMDIItems(bool Visible, TComponent* Form);
    bool updatingMDI_ = false;
    TZoCustomItem* items_;
    std::unique_ptr<TZoMenuBarView> view_;
    std::unique_ptr<TZoPopupMenuOptions> options_;
    bool autoSize_ = true;
    TComponent* activeMDI_ = nullptr;
    int updateCount_ = 0;
    bool showBevel_ = false;
    bool loading_ = true;
    TZoCustomItem* mdiItems_[5] = {};
};

class TZoCustomPopupMenu : public TPopupMenu {
public:
    explicit TZoCustomPopupMenu(TComponent* AOwner);
    // The root made by MakeRoot (owner: the menu), so that its drop-down is of its class.
    TZoCustomPopupMenu(TComponent* AOwner, const std::function<TZoCustomItem*(TComponent*)>& MakeRoot);
    ~TZoCustomPopupMenu() override;
    AnsiString ClassName() const override { return "TZoCustomPopupMenu"; }

    TZoCustomItem* Items() const { return items_; }
    TCustomImageList* Images() const { return items_->Images(); }
    void SetImages(TCustomImageList* Value) { items_->SetImages(Value); }
    TZoPopupMenuOptions* PopupMenuOptions() const { return options_.get(); }
    void SetPopupMenuOptions(TZoPopupMenuOptions* Value);
    static void InsertItemProc(TComponent* Container, TZoCustomItem* Item);
    static void GetItemClassProc(TZoItemClass& ItemClass);

    // Shows the menu at a screen point; returns when it closes. Asked while another shows,
    // that one closes and this one shows once it has (the other's Popup returns after it).
    void Popup(int X, int Y) override;
    // Ends the showing menu's loop (posts the non-client message the loop ends on).
    virtual void Close();

private:
    void ShowItems(int X, int Y);
    TZoCustomItem* items_ = nullptr;
    std::unique_ptr<TZoPopupMenuOptions> options_;
};
// Called as a menu bar or popup menu opens: an open combo box list closes there (the combo
// box sets it). Made on first use.
std::function<void()>& OnMenuOpening();

// The popup menu showing now, or none.
TZoCustomPopupMenu* ShowingPopupMenu();

class TZoPopupWindow;

// The decorator of a drop-down: its frame and the room the view takes inside it. The window
// keeps its show effects (blending, shadow, animation) itself, so the decorator hooks no
// window: the drop-down asks it for the client bounds and the frame.
class TZoPopupForm : public TZoCustomForm {
public:
    // Owned by its popup window.
    explicit TZoPopupForm(TZoPopupWindow* AOwner);
    AnsiString ClassName() const override { return "TZoPopupForm"; }
    TZoPopupWindow* PopupWindow() const { return window_; }
    // A 3-pixel frame on every side of the menu.
    TRect GetClientBounds() override;
    TPoint GetMinTrackSize() override { return {10, 10}; }
    // Nothing unless the window's view has items: three outlines with the visual style,
    // three edges without.
    void PaintNonClientArea(TCanvas* Canvas) override;

protected:
    // Activation of the drop-down: the form the menu belongs to keeps its active caption.
    void HookMessage(TMessage& Message) override;

private:
    TZoPopupWindow* window_;
};
// A decorator class: makes the decorator of a popup window.
using TZoPopupFormClass = TZoPopupForm* (*)(TZoPopupWindow* Window);

class TZoPopupWindow : public TDropDownWindow {
public:
    TZoPopupWindow(TComponent* AOwner, TZoCustomItem* Item, TZoItemView* ParentView);
    ~TZoPopupWindow() override;
    AnsiString ClassName() const override { return "TZoPopupWindow"; }

    TZoPopupView* View() const { return view_.get(); }
    TZoCustomItem* Item() const { return item_; }
    // The class of the window's decorator: TZoPopupForm here.
    virtual TZoPopupFormClass GetFormClass() const;
    // The decorator, made of GetFormClass with the window, hooking it.
    TZoPopupForm* Form() { return form_.get(); }
    // The menu's own size: the window less the shadow band right of and below it.
    int MenuWidth() const { return Width() - effects_.ShadowSize(); }
    int MenuHeight() const { return Height() - effects_.ShadowSize(); }
    // The decorator's client bounds: where the view goes.
    TRect GetClientBounds() { return Form()->GetClientBounds(); }
    // Whether this drop-down shows with the options' animation (the first one only, with
    // OnlyFirst).
    bool Animated() const { return animated_; }
    void CalcSize();
    bool EnterLoop();
    // The options' blending and shadow (none when the screen cannot be read); the shadow
    // band lies right of and below the menu, inside the window.
    TZoDropEffects& Effects() { return effects_; }
    // Reads the screen behind, plays the show animation and shows the window.
    void ShowPopup();

protected:
    void Paint() override;
    // (Re)makes the decorator of GetFormClass, as owned by this window and hooking it, with
    // the item's blending and shadow, and its animation when this drop-down shows with one.
    // The constructor makes the plain one; a window whose class answers another remakes it.
    void MakeForm();

private:
    void PaintMenu(TCanvas* Canvas, int W, int H);
    std::unique_ptr<TZoPopupView> view_;
    std::unique_ptr<TZoPopupForm> form_;
    TZoCustomItem* item_;
    bool animated_ = false;
    TZoDropEffects effects_;
};

// Copies Menu's items into Item as items of ItemClass owned by Owner; each menu item is
// renamed to a free "<name>_old" and the new item takes its name. Log (optional) gets the
// steps. Nothing without an item class.
void DoConvert(TZoCustomItem* Item, TMenu* Menu, TComponent* Owner, TZoItemClass ItemClass, TStrings* Log);
// Gives Item a platform item's caption, states, shortcut, image and hint.
void CopyMenuItemProperties(TZoCustomItem* Item, const TMenuItem* Source);
