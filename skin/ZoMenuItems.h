#pragma once
// Menu items: the one node type of the library's self-drawn menus (the root of a menu bar or
// of a popup menu, and every entry below). An item is data: captions, checks, images,
// shortcuts and a click handler, a child list (references, not ownership), a link to an
// action, and the way a click is delivered: posted to a hidden handler window, so that it runs
// after the menu loop has unwound and its windows are gone.
//
// Events cannot be compared, so an item remembers whether its OnClick came from its action
// (IsOnExecuteLinked); a search by handler (fkHandle) never matches.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/ActnList.h"
#include "platform/controls/Controls.h"
#include "platform/controls/ImgList.h"
#include "platform/controls/Menus.h"

class TZoItemView;
class TZoPopupWindow;
class TZoPopupMenuOptions;
class TZoCustomForm;
class TZoCustomItem;

// Runs the click of the item in LParam (posted by DoClick to the click handler).
constexpr UINT WM_ITEMCLICK = 0x08BA;

enum TFindItemKind { fkCommand, fkHandle, fkShortCut };
enum TZoMenuScrollButton { ksbNone, ksbUp, ksbDown };

class EZoItemError : public Exception {
public:
    using Exception::Exception;
};

// OnClick as copied from an action's OnExecute: it remembers the action it came from.
struct TZoActionClick {
    TBasicAction* Action = nullptr;
    TNotifyEvent Handler;
    void operator()(TObject* Sender) const {
        if (Handler) Handler(Sender);
    }
};

class TZoCustomItemActionLink : public TActionLink {
public:
    // A client that is not an item raises EInvalidCast.
    explicit TZoCustomItemActionLink(TObject* AClient);
    AnsiString ClassName() const override { return "TZoCustomItemActionLink"; }

    bool IsCaptionLinked() override;
    bool IsCheckedLinked() override;
    bool IsEnabledLinked() override;
    bool IsHelpContextLinked() override;
    bool IsHintLinked() override;
    bool IsImageIndexLinked() override;
    bool IsShortCutLinked() override;
    bool IsVisibleLinked() override;
    bool IsOnExecuteLinked() override;
    void SetCaption(const AnsiString& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHelpContext(int Value) override;
    void SetHint(const AnsiString& Value) override;
    void SetImageIndex(int Value) override;
    void SetShortCut(Word Value) override;
    void SetVisible(bool Value) override;

private:
    TZoCustomItem* item_;
};

// An item class, as a container makes its items.
using TZoItemClass = TZoCustomItem* (*)(TComponent* AOwner);

class TZoCustomItem : public TComponent {
public:
    explicit TZoCustomItem(TComponent* AOwner);
    // Frees the children (last first), then leaves the parent.
    ~TZoCustomItem() override;
    AnsiString ClassName() const override { return "TZoCustomItem"; }
    static TZoCustomItem* Create(TComponent* AOwner) { return new TZoCustomItem(AOwner); }

    // ---- Tree; an index out of range raises EListError with nothing changed.
    int Count() const { return int(items_.size()); }
    TZoCustomItem* Items(int Index) const;
    TZoCustomItem* Parent() const { return parent_; }
    void Add(TZoCustomItem* Item);
    // An item that has a parent already raises EZoItemError.
    void Insert(int Index, TZoCustomItem* Item);
    void Delete(int Index);  // the child is not freed
    int Remove(TZoCustomItem* Item);
    int IndexOf(TComponent* Item) const;
    void Clear();  // children leave, each with a change; none is freed
    // This item is Item or one of its ancestors.
    bool ContainsItem(TZoCustomItem* Item) const;
    // Own images, else the root's (the ancestors between are not asked).
    TCustomImageList* GetImgList() const;

    // ---- Searches
    TZoCustomItem* FindItem(int Value, TFindItemKind Kind);
    // The first child whose caption holds '&' then Key, both upper-cased.
    TZoCustomItem* FindItemByChar(char Key);
    // Clicks the item holding the key's shortcut (run on a root); true when one was found.
    bool IsShortCut(TWMKey& Message);

    // ---- Properties
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    TZoCustomItemActionLink* ActionLink() const { return actionLink_.get(); }
    const WideString& Caption() const { return caption_; }
    void SetCaption(const WideString& Value);
    bool IsLine() const { return caption_ == u"-"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& Value) { hint_ = Value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value) { imageIndex_ = Value; }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    bool Scrolled() const { return scrolled_; }
    void SetScrolled(bool Value) { scrolled_ = Value; }
    int ScrollCount() const { return scrollCount_; }
    void SetScrollCount(int Value) { scrollCount_ = Value; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value) { shortCut_ = Value; }
    // The menu bar that owns a root item (none for a popup menu's root).
    TComponent* ParentComponent() const { return parentComponent_; }
    void AssignParentComponent(TComponent* Value) { parentComponent_ = Value; }
    TNotifyEvent OnClick;
    TNotifyEvent OnBeforeDropDown;
    // Set by a container on its root to hear of changes anywhere in the tree.
    TNotifyEvent OnInternalChange;

    // Whether each property is written with the item: not while it comes from the action.
    bool IsCaptionStored() const;
    bool IsCheckedStored() const;
    bool IsEnabledStored() const;
    bool IsHintStored() const;
    bool IsHelpContextStored() const;
    bool IsImageIndexStored() const;
    bool IsShortCutStored() const;
    bool IsVisibleStored() const;
    bool IsOnClickStored() const;

    // ---- State of one menu activation: one level (the item and its children) or the
    // whole subtree.
    bool IsToolbar() const { return isToolbar_; }
    void SetIsToolbar(bool Value);
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode Value);
    bool First() const { return first_; }
    void SetFirst(bool Value);
    bool OnlyFirst() const { return onlyFirst_; }
    void SetOnlyFirst(bool Value);
    TZoPopupMenuOptions* PopupMenuOptions() const { return popupMenuOptions_; }
    void SetPopupMenuOptions(TZoPopupMenuOptions* Value);
    TWinControl* OwnerForm() const { return ownerForm_; }
    void SetOwnerForm(TWinControl* Value);
    bool DrawingDisabled() const { return drawingDisabled_; }
    void SetDrawingDisabled(bool Value);
    bool Tray() const { return tray_; }
    void SetTray(bool Value);
    TComponent* ActiveMDIForm() const { return activeMDIForm_; }
    void SetActiveMDIForm(TComponent* Value);
    int TopItem() const { return topItem_; }
    void SetTopItem(int Value) { topItem_ = Value; }
    // 0 an ordinary item; 1 close, 2 restore, 3 minimize, 4 the MDI child's icon.
    Byte MDIButton = 0;
    // The item's rectangle in its view; empty until the view computes it.
    TRect ItemRect;

    // ---- Overridables
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {}
    // The window that shows this item's children (the item class's popup window class).
    virtual TZoPopupWindow* CreatePopupWindowClass(TComponent* AOwner, TZoItemView* ParentView);
    virtual void Change();
    virtual void CalcSize(TCanvas* Canvas, TZoItemView* View, int& Width, int& Height);
    virtual void DrawItem(TCanvas* Canvas, TZoItemView* View, TRect Rect, bool Hot, bool Hovering);
    virtual void DrawScrollButton(TCanvas* Canvas, TZoItemView* View, TRect Rect,
                                  TZoMenuScrollButton Button, bool Pressed);
    virtual void InitiateAction();

    // ---- Clicks
    // Posts the click to the click handler (runs it at once without one); separators, items
    // with children and disabled items do nothing.
    virtual void DoClick();
    virtual void Click();

    // ---- Streaming
    void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
    bool HasParent() const { return true; }
    TComponent* GetParentComponent() const;
    void SetParentComponent(TComponent* Value);

    // ---- Measuring and painting helpers
    int GetGlyphSize();
    bool UseRightToLeftReading() const;
    bool UseRightToLeftAlignment() const;
    unsigned DrawTextBiDiModeFlagsReadingOnly() const;
    unsigned DrawTextBiDiModeFlags(unsigned Flags) const;

    // ---- Drop-downs
    // The decorator among the components of OwnerForm; none without one.
    TZoCustomForm* GetOwnerCustomForm() const;
    // Shows the children as a drop-down beside Rect (or at (X, Y) for an empty Rect) and runs
    // its menu loop; returns when it closes.
    void Popup(TZoItemView* View, int X, int Y, TRect Rect);

protected:
    void DoLoaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void ActionChange(TObject* Sender, bool CheckDefaults);
    void DoActionChange(TObject* Sender);

private:
    friend class TZoCustomItemActionLink;
    friend class TZoClickHandler;
    void SetCaptionRaw(const WideString& Value);
    // Runs a delivered click: OnClick when it is not the action's, else the action.
    void RunClick();
    template <class F>
    void ForSubtree(F f);
    std::vector<TZoCustomItem*> items_;
    TZoCustomItem* parent_ = nullptr;
    std::unique_ptr<TZoCustomItemActionLink> actionLink_;
    WideString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int helpContext_ = 0;
    AnsiString hint_;
    int imageIndex_ = -1;
    TCustomImageList* images_ = nullptr;
    bool scrolled_ = false;
    int scrollCount_ = 0;
    TShortCut shortCut_ = 0;
    TComponent* parentComponent_ = nullptr;
    bool isToolbar_ = false;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool first_ = false;
    bool onlyFirst_ = false;
    TZoPopupMenuOptions* popupMenuOptions_ = nullptr;
    TWinControl* ownerForm_ = nullptr;
    bool drawingDisabled_ = false;
    bool tray_ = false;
    TComponent* activeMDIForm_ = nullptr;
    int topItem_ = 0;
};

// ---- Container registry: how a streamed item finds the menu it belongs to ------------------
// A container class is known by a key and an instance test (inheritance included).
struct TZoContainerClass {
    const void* Key;
    bool (*IsInstance)(TComponent* C);
};
template <class T>
TZoContainerClass ContainerClassOf() {
    static const char key = 0;
    return {&key, [](TComponent* c) { return dynamic_cast<T*>(c) != nullptr; }};
}
using TZoInsertItemProc = void (*)(TComponent* Container, TZoCustomItem* Item);
using TZoItemClassProc = void (*)(TZoItemClass& ItemClass);
// Counted: a second registration of a class replaces its procedures and needs a second
// unregistration.
void RegisterContainerClass(const TZoContainerClass& AClass, TZoInsertItemProc InsertProc,
                            TZoItemClassProc ItemClassProc);
void UnregisterContainerClass(const TZoContainerClass& AClass);
// The item class of exactly AClass (no inheritance); nullptr when unregistered.
TZoItemClass GetItemClass(const TZoContainerClass& AClass);
// Records in the registry (for tests of its life).
int ContainerClassCount();

// ---- The click handler ---------------------------------------------------------------------
// A window never shown, from library start-up to shut-down; while it exists every menu click is
// deferred to it. A posted click whose item was freed meanwhile is dropped.
class TZoClickHandler : public TWinControl {
public:
    explicit TZoClickHandler(TComponent* AOwner);
    ~TZoClickHandler() override;
    AnsiString ClassName() const override { return "TZoClickHandler"; }
    void Dispatch(TMessage& Message) override;
};
extern TZoClickHandler* ClickHandler;
void ZoMenusStartUp();
void ZoMenusShutDown();
