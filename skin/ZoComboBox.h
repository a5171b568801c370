#pragma once
// The self-drawn combo box: the self-drawn edit with a drop-down button and a list box. The
// list is a hidden child of the combo box while closed; dropped down it moves into a
// drop-down form under (or above) the combo box, which a click outside closes. Two styles:
// an editable text with a list, and a read-only face showing the chosen item. Typed text
// may be completed from the items 100 ms after the last change.
#include <functional>

#include "platform/controls/Forms.h"
#include "skin/ZoEdit.h"
#include "skin/ZoListBox.h"

class TTimer;
class TZoCustomComboBox;

enum TZoComboButtonAlign { cbaLeft, cbaRight };
enum TZoComboStyle { kcsDropDown, kcsDropDownList };
using TZoComboBoxAllowChangeEvent =
    std::function<void(TObject* Sender, int ItemIndex, const WideString& Text, bool& Allow)>;

// The combo box whose list is down (nullptr when none), and what closes it (made on first
// use).
extern TZoCustomComboBox* ActiveComboBox;
std::function<void()>& DoCloseActiveComboBox();

// The form the list drops down in: frameless, above the others, previewing the list's keys.
class TZoComboWindow : public TForm {
public:
    explicit TZoComboWindow(TZoCustomComboBox* AOwner);
    // The list goes back into the combo box before the window's children go.
    ~TZoComboWindow() override;
    AnsiString ClassName() const override { return "TZoComboWindow"; }
    void Dispatch(TMessage& Message) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    TZoCustomComboBox* combo_;
};

class TZoCustomComboBox : public TZoCustomEdit {
public:
    using enum TZoListBoxStyle;
    explicit TZoCustomComboBox(TComponent* AOwner);
    ~TZoCustomComboBox() override;
    AnsiString ClassName() const override { return "TZoCustomComboBox"; }

    // ---- The list box's properties
    TZoCustomListBox* ListBox() const { return listBox_; }
    TStrings* Items() const;
    void SetItems(TStrings* v);
    bool Flat() const;
    void SetFlat(bool v);
    TZoFontDevice FontDevice() const;
    void SetFontDevice(TZoFontDevice v);
    TZoFontType FontType() const;
    void SetFontType(TZoFontType v);
    TZoListBoxStyle ListStyle() const;
    void SetListStyle(TZoListBoxStyle v);
    bool ShowCheckBoxes() const;
    void SetShowCheckBoxes(bool v);
    bool Sorted() const;
    void SetSorted(bool v);
    bool WordWrap() const;
    void SetWordWrap(bool v);
    TZoCustomListBox::TDrawItemEvent OnDrawItem() const;
    void SetOnDrawItem(TZoCustomListBox::TDrawItemEvent e);
    TZoCustomListBox::TMeasureItemEvent OnMeasureItem() const;
    void SetOnMeasureItem(TZoCustomListBox::TMeasureItemEvent e);
    TCheckBoxState State(int i) const;
    void SetState(int i, TCheckBoxState v);
    TColor GetColorValue() const;
    TFont* GetFontValue() const;
    // The text and the items.
    void Clear();

    // ---- Its own
    TZoComboButtonAlign ButtonAlign() const { return buttonAlign_; }
    void SetButtonAlign(TZoComboButtonAlign v);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v) { dropDownCount_ = v; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }
    // The current item; an index the items no longer have reads as none.
    int ItemIndex() const;
    void SetItemIndex(int n);
    TZoComboStyle ComboStyle() const { return comboStyle_; }
    void SetComboStyle(TZoComboStyle v);
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool v) { autoComplete_ = v; }
    TTimer* AutoCompleteTimer() const { return timer_; }
    TZoComboWindow* DropDownWindow() const { return window_; }
    bool DroppedDown() const { return window_ && window_->Visible(); }
    bool ButtonHot() const { return buttonHot_; }
    bool ButtonPressed() const { return buttonPressed_; }

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TNotifyEvent OnListBoxClick;
    TZoComboBoxAllowChangeEvent OnAllowChange;

    virtual void BeforeDropDown();
    virtual void AfterDropDown();
    // Drops the list down.
    virtual void ButtonClick();
    virtual int GetButtonHeight() const { return 15; }
    TRect GetEditRect() override;
    TRect GetButtonRect();
    // Closes the list when it is down.
    void DoCloseComboBox();
    // The auto-complete timer's tick.
    void DoTimer();
    void Dispatch(TMessage& Message) override;

protected:
    virtual TZoCustomListBox* CreateListBox();
    void PaintBackground(const TRect& Rect) override;
    bool DrawsOwnContent() const override { return comboStyle_ == kcsDropDownList; }
    void Change() override;
    void DoLoaded() override;
    void FontChanged() override;
    void HasFocus() override;
    void KillFocus() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    AnsiString GetText() const override;

private:
    friend class TZoComboWindow;
    void DoListBoxClick(TObject* Sender);
    void PaintListItem(const TRect& Rect);
    void SetButtonHot(bool v);
    void CloseWindow();
    // No longer the active combo box, when it was.
    void ReleaseActive();

    TZoCustomListBox* listBox_ = nullptr;
    TZoComboButtonAlign buttonAlign_ = cbaRight;
    bool buttonHot_ = false;
    bool buttonPressed_ = false;
    int dropDownCount_ = 8;
    int itemHeight_ = 15;
    int itemIndex_ = -1;
    TZoComboStyle comboStyle_ = kcsDropDown;
    bool autoComplete_ = false;
    WideString lastText_;
    bool busy_ = false;
    TTimer* timer_ = nullptr;
    bool savedReadOnly_ = false;
    TZoComboWindow* window_ = nullptr;
};

class TZoComboBox : public TZoCustomComboBox {
public:
    using TZoCustomComboBox::TZoCustomComboBox;
    AnsiString ClassName() const override { return "TZoComboBox"; }
};
