#pragma once
// The string grid's cell editors: the text inplace editor TVekInplaceEdit and the eleven
// editor controls that ShowEditControl moves onto a cell. Each control knows its grid, hands
// the keys that leave the cell to the grid's edit cycle (HideInplaceEdit, DoneInplaceEdit,
// ValidateCell) and forwards its value changes to the grid's events.
#include "grid/DarAvod.h"
#include "grid/ZEGEdit.h"
#include "grid/zegcombo.h"
#include "grid/zegspin.h"
#include "platform/controls/ComCtrls.h"

// ---- The text inplace editor ---------------------------------------------------------------
class TVekInplaceEdit : public TInplaceEdit {
public:
    explicit TVekInplaceEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TVekInplaceEdit"; }
    // The longest text in bytes, 0 or less: none; the grid's MaxEditLength, kept whole.
    int LengthLimit() const { return lengthLimit_; }
    void SetLengthLimit(int v) { lengthLimit_ = v; }
    // Right alignment and word wrap; a change makes the window again with its new style.
    bool VAlign() const { return vAlign_; }
    void SetVAlign(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool LookupActive() const { return lookupActive_; }
    void UpdateContents() override;
    void WndProc(TMessage& Message) override;

protected:
    // Right-aligned with VAlign; one line for passwords, and for cells that take no line
    // breaks (Multilinecells and LineFeedOnEnter off, or AllowCtrlEnter off); wrapping with
    // WordWrap; Enter always wanted.
    void CreateParams(TCreateParams& Params) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void Change() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    // The base grid hides this editor on its own (Enter, a move): the text edit is over then.
    void VisibleChanged() override;
    // Placed on the current cell, the editor leaves its right and bottom pixels free: the
    // cell draws its grid lines there.
    void BoundsChanged(bool sizeChanged) override;
    // Leaving for the grid writes nothing: a pending edit is judged where it ends.
    void DoExit() override;

private:
    void Restyle();
    ZIzeDavudaVeda* Grid() const;
    // The character filter of the grid's editor kind; false drops the character.
    bool FilterChar(AnsiString& Ch);
    bool KeyDownMessage(Word Key, TShiftState Shift);
    void Paste();
    void KillFocus(HWND NewFocus);
    void Complete();
    // Selects all of the text or puts the caret at its end, as EditSelectAll says.
    void SelectOrEnd();
    int lengthLimit_ = 0;
    bool vAlign_ = false;
    bool wordWrap_ = false;
    bool lookupActive_ = true;
    char lead_ = 0;        // the first byte of a Korean character on its way
    bool dropTrail_ = false;
    // Enter was refused: the character its key brings is no second Enter.
    bool dropReturn_ = false;
};

// ---- Editor controls ------------------------------------------------------------------------
// What the wrappers share: the grid, taken from the owner (any other owner fails).
ZIzeDavudaVeda* GridOwner(TComponent* AOwner);

class TGridCombo : public TZEGComboBox {
public:
    explicit TGridCombo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridCombo"; }
    bool LookupActive = true;
    TNotifyEvent OnReturnKey;
    void WndProc(TMessage& Message) override;
    // Widens the dropped list to its longest item.
    void SizeDropDownWidth();
    // Tells the grid of a choice (CBN_SELCHANGE), a typed change (CBN_EDITCHANGE) or the list
    // closing (CBN_CLOSEUP) with WM_COMMAND.
    void Notify(Word Code);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    void Change() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    bool InsertStopsAtTab() const override { return true; }
    ZIzeDavudaVeda* grid_;
    bool wide_ = false;
};

// The Unicode combo of the grid: its items and text are UTF-16 (Items is their 8-bit view).
class TGridUniCombo : public TGridCombo {
public:
    explicit TGridUniCombo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridUniCombo"; }
    TWideStrings* WideItems() const { return GetWideItems(); }
    WideString WideText() const;
    void SetWideText(const WideString& Value);
};

class TGridSpin : public TZegSpinEdit {
public:
    explicit TGridSpin(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridSpin"; }
    // A cell's kind and text, the kind's rewrite of the old text reporting no change.
    void Load(TZegSpinType Type, const AnsiString& Text);
    void UpClick(TObject* Sender) override;
    void DownClick(TObject* Sender) override;

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void Change() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    void SpinEvent(bool Up);
    ZIzeDavudaVeda* grid_;
    bool loading_ = false;
};

class TGridEditBtn : public TZegEditBtn {
public:
    explicit TGridEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridEditBtn"; }
    void ClickButton() override;

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void Change() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    bool InsertStopsAtTab() const override { return true; }
    ZIzeDavudaVeda* grid_;
};

class TGridUnitEditBtn : public TZegUnitEditBtn {
public:
    explicit TGridUnitEditBtn(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridUnitEditBtn"; }

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    bool InsertStopsAtTab() const override { return true; }

private:
    ZIzeDavudaVeda* grid_;
};

// The wide-text editors share one key pattern: Tab, Enter, Esc, Up and Down leave (the memo
// keeps Enter, Up and Down); the value is stored as the cell's wide text.
template <class Base>
class TGridWideEdit : public Base {
public:
    explicit TGridWideEdit(TComponent* AOwner);
    AnsiString ClassName() const override;

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void DoEnter() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    bool InsertStopsAtTab() const override { return true; }

private:
    bool Leaves(Word Key) const;
    ZIzeDavudaVeda* grid_;
};
using TGridUniEdit = TGridWideEdit<TZegUniEdit>;
using TGridUniEditBtn = TGridWideEdit<TZegUniEditBtn>;
using TGridUniMemo = TGridWideEdit<TZegUniMemo>;

class TGridDatePicker : public TDateTimePicker {
public:
    explicit TGridDatePicker(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridDatePicker"; }
    // The value the editor was given: Esc goes back to it, and an editor still showing it
    // writes nothing back.
    TDateTime Loaded;

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    ZIzeDavudaVeda* grid_;
};

class TGridCheckBox : public TCheckBox {
public:
    explicit TGridCheckBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridCheckBox"; }

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void KeyUp(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    ZIzeDavudaVeda* grid_;
};

class TGridButton : public TButton {
public:
    explicit TGridButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TGridButton"; }
    void Click() override;

protected:
    void WndProc(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void DoExit() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    void Close();
    ZIzeDavudaVeda* grid_;
};

// The inline editors of the controls of a mini-HTML cell (EDIT, PASSWORD and COMBO):
// Tab and Enter store the value, Esc drops it.
class TControlEdit : public TEdit {
public:
    explicit TControlEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TControlEdit"; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    ZIzeDavudaVeda* grid_;
};

class TControlCombo : public TComboBox {
public:
    explicit TControlCombo(TComponent* AOwner);
    AnsiString ClassName() const override { return "TControlCombo"; }

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    ZIzeDavudaVeda* grid_;
};

// The grid's editor controls, made once, parented to the grid, hidden and disabled.
struct TGridEditors {
    explicit TGridEditors(ZIzeDavudaVeda* Grid);
    TGridCombo* Combo;
    TGridUniCombo* UniCombo;
    TGridSpin* Spin;
    TGridEditBtn* EditBtn;
    TGridUnitEditBtn* UnitEditBtn;
    TGridUniEdit* UniEdit;
    TGridUniEditBtn* UniEditBtn;
    TGridUniMemo* UniMemo;
    TGridDatePicker* DatePicker;  // nullptr without the date and time picker
    TGridCheckBox* CheckBox;
    TGridButton* Button;
    // The inline editors of mini-HTML cell controls.
    TControlEdit* ControlEdit;
    TControlCombo* ControlCombo;
};

// A wheel turned over a cell editor that takes none of its own goes on to its grid, as the
// system passes a wheel no window took on to the parent: the grid moves as over any cell.
// True when Message was such a wheel.
bool PassWheelToGrid(ZIzeDavudaVeda* Grid, TMessage& Message);

// Draws the drop-down button of a combo cell (DropDownAlwaysVisible) into the right end
// of a cell rectangle: a button face ButtonWidth wide with the arrow; pressed sunken.
void DrawEditButton(TCanvas* Canvas, const TRect& CellRect, bool Pressed, int ButtonWidth = 16);
// The part of a cell rectangle that the drop-down button takes.
TRect EditButtonRect(const TRect& CellRect, int ButtonWidth = 16);
