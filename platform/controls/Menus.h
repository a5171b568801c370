#pragma once
// Menus: the main menu is a Qt menu bar on its form, a pop-up menu a Qt menu. Items are
// objects first; their QAction exists while the menu is shown on a window.
#include <vector>

#include "platform/controls/Controls.h"

class QAction;
class QMenu;
class QMenuBar;

// A key with modifiers: the virtual-key code in the low byte.
using TShortCut = Word;
enum : Word { scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0 };
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
// "Ctrl+S", "F5", "Shift+Del".
AnsiString ShortCutToText(TShortCut ShortCut);
TShortCut TextToShortCut(const AnsiString& Text);
// Removes the '&' accelerator markers ("&&" stays one '&').
AnsiString StripHotkey(const AnsiString& Text);
// The character marked by the first lone '&' (one or two bytes), empty when none.
AnsiString GetHotkey(const AnsiString& Text);

class TMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;
    AnsiString ClassName() const override { return "TMenuItem"; }

    // "&File" underlines F; "-" makes a separator.
    const AnsiString& Caption() const { return caption_; }
    void SetCaption(const AnsiString& s);
    bool IsLine() const { return caption_ == "-"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v);
    Byte GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(Byte v) { groupIndex_ = v; }
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s);
    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& s) { hint_ = s; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    bool Default() const { return default_; }
    void SetDefault(bool v) { default_ = v; }

    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const;  // raises EMenuError out of range
    TMenuItem* Parent() const { return parent_; }
    // The menu this item belongs to (through its parents).
    TMenu* GetParentMenu() const;
    void Add(TMenuItem* Item);
    void Add(const std::vector<TMenuItem*>& Items);
    void Insert(int Index, TMenuItem* Item);
    void Delete(int Index);   // removes (does not free) the item
    void Remove(TMenuItem* Item);
    void Clear();             // frees the sub-items
    int IndexOf(TMenuItem* Item) const;
    int MenuIndex() const;
    void SetMenuIndex(int i);
    // The sub-item whose caption, without '&', equals ACaption (case-insensitive).
    TMenuItem* Find(const AnsiString& ACaption) const;

    // Runs the item as if chosen: auto-check, then OnClick.
    virtual void Click();
    TNotifyEvent OnClick;

    // The QAction showing this item (nullptr while not on a shown menu). For tests and
    // the menu's own code.
    QAction* Action() const { return action_; }

private:
    friend class TMenu;
    friend struct TMenuBuilder;
    void Changed();
    void MenuChanged();
    void Detach();
    AnsiString caption_;
    bool enabled_ = true;
    bool visible_ = true;
    bool checked_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    bool default_ = false;
    Byte groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    AnsiString hint_;
    int imageIndex_ = -1;
    std::vector<TMenuItem*> items_;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr;  // set on the root item
    QAction* action_ = nullptr;
    QMenu* subMenu_ = nullptr;
};

class EMenuError : public Exception {
public:
    using Exception::Exception;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    AnsiString ClassName() const override { return "TMenu"; }
    // The root item; its sub-items are the menu's entries.
    TMenuItem* Items() const { return items_.get(); }
    // Finds the item whose ShortCut matches and clicks it; true when one ran.
    bool IsShortCut(Word Key, TShiftState Shift);
    TMenuItem* FindItem(TShortCut s) const;

protected:
    friend class TMenuItem;
    // An item's look or the item tree changed; the shown Qt menu follows.
    virtual void ItemChanged(TMenuItem* Item, bool Rebuild) = 0;

private:
    std::unique_ptr<TMenuItem> items_;
};

class TCustomForm;

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    AnsiString ClassName() const override { return "TMainMenu"; }
    bool AutoMerge = false;
    // The menu bar made for the form (nullptr while the form has no window).
    QMenuBar* MenuBar() const { return bar_; }
    // Called by the form: builds the menu bar on it, or drops it (nullptr).
    void AttachTo(QMenuBar* bar);

protected:
    void ItemChanged(TMenuItem* Item, bool Rebuild) override;

private:
    QMenuBar* bar_ = nullptr;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner);
    ~TPopupMenu() override;
    AnsiString ClassName() const override { return "TPopupMenu"; }
    // Shows the menu at a screen point and returns when it closes; the chosen item's
    // OnClick has run by then.
    virtual void Popup(int X, int Y);
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    bool AutoPopup = true;
    TPopupAlignment Alignment = paLeft;
    TNotifyEvent OnPopup;

protected:
    void ItemChanged(TMenuItem* Item, bool Rebuild) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TComponent* popupComponent_ = nullptr;
    QMenu* menu_ = nullptr;
};

// Makes a menu item in one call (owner, caption, handler, shortcut).
TMenuItem* NewItem(TComponent* AOwner, const AnsiString& ACaption, TShortCut AShortCut,
                   bool AChecked, bool AEnabled, TNotifyEvent AOnClick, const AnsiString& AName);
TMenuItem* NewLine(TComponent* AOwner);

// A menu made on the spot from identifiers and texts, shown at a screen point for Owner as
// TrackPopupMenu shows one: the chosen item reaches Owner as WM_COMMAND (its identifier in
// the low word, 0 in the high word) once the menu is closed. Answers the identifier, 0 when
// the menu was left without a choice. The user's choice is a replaceable service: a
// handler, when set, answers in place of the menu (tests script it).
struct TPopupItem {
    int ID = 0;
    AnsiString Text;
};
int TrackPopupMenu(const std::vector<TPopupItem>& Items, int X, int Y, TWinControl* Owner);
using TTrackPopupHandler = std::function<int(const std::vector<TPopupItem>& Items, TPoint At)>;
void SetTrackPopupHandler(TTrackPopupHandler Handler);
