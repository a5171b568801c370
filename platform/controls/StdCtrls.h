#pragma once
// The standard controls: label, edits, buttons, check and radio boxes, combo and list
// boxes, group box. Windowed ones wrap a native Qt widget; their state is cached in the
// object while no window exists.
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

class TCustomForm;

// ---- TLabel ---------------------------------------------------------------------------------
enum TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TCustomLabel"; }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool v);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* c);
    void SetText(const AnsiString& s) override;

protected:
    void Paint() override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Resizes to the text when AutoSize (keeping the side the alignment anchors).
    virtual void AdjustBounds();
    // Draws the caption with DrawText flags into Rect (DT_CALCRECT measures only).
    void DoDrawText(TCanvas* Canvas, TRect& Rect, unsigned Flags);

private:
    bool autoSize_ = true;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
    TWinControl* focusControl_ = nullptr;
};

class TLabel : public TCustomLabel {
public:
    explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
    AnsiString ClassName() const override { return "TLabel"; }
};

// ---- Edits ----------------------------------------------------------------------------------
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The edit styles a window is made with (CreateParams).
enum : DWORD {
    ES_LEFT = 0x0000, ES_CENTER = 0x0001, ES_RIGHT = 0x0002, ES_MULTILINE = 0x0004, ES_PASSWORD = 0x0020,
    ES_AUTOHSCROLL = 0x0080, ES_WANTRETURN = 0x1000
};
struct TCreateParams {
    DWORD Style = 0;
};

class TCustomEdit : public TWinControl {
public:
    explicit TCustomEdit(TComponent* AOwner);
    ~TCustomEdit() override;
    AnsiString ClassName() const override { return "TCustomEdit"; }

    AnsiString GetText() const override;
    void SetText(const AnsiString& s) override;
    // The longest text in CP949 bytes (0: no limit); typing and pasting stop at it, and a
    // double-byte character is never cut in half.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char c);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool v) { autoSelect_ = v; }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) { hideSelection_ = v; }

    // Selection as CP949 byte offsets into Text.
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    AnsiString SelText() const;
    void SetSelText(const AnsiString& s);
    void SelectAll();
    void ClearSelection();
    void Clear();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    bool CanUndo() const;
    // Line of a byte offset into Text (lines end at CR LF), as EM_LINEFROMCHAR answers it;
    // -1 is the caret's line.
    int LineFromChar(int Offset) const;
    int LineCount() const;
    // The formatting rectangle EM_SETRECTNP set (empty until then).
    TRect FormatRect() const { return formatRect_; }
    // The edit styles of the window: those it was made with, or, without a window, those
    // CreateParams asks for now. ES_MULTILINE makes a multi-line window (CR LF between the
    // lines of Text), ES_RIGHT aligns right, ES_PASSWORD hides the characters, a multi-line
    // window without ES_AUTOHSCROLL wraps its lines, ES_WANTRETURN takes Enter as a line break.
    DWORD EditStyle() const;
    // The byte offset of the character nearest a client point (EM_CHARFROMPOS's low word).
    int CharFromPos(TPoint P) const;

    // A message sent from code reaches the edit as it reaches an edit window: WM_CHAR
    // types (both bytes of a Korean character together), Backspace deletes a whole
    // character; EM_SETSEL, EM_GETSEL, EM_SETPASSWORDCHAR, EM_LINEFROMCHAR,
    // EM_GETLINECOUNT, EM_SETRECTNP, WM_COPY, WM_CUT and WM_PASTE are answered.
    void DefaultHandler(TMessage& Message) override;

    TNotifyEvent OnChange;

protected:
    // The styles the window is to be made with; derived edits add or remove theirs.
    virtual void CreateParams(TCreateParams& Params);
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    void KeyPress(char& Key) override;
    void DoEnter() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    // The multi-line window (a memo's, or an edit's with ES_MULTILINE).
    QWidget* CreateMultiLineWidget(QWidget* ParentWidget);
    // The text changed (by the user or by code): Modified, then OnChange.
    virtual void Change();
    void WidgetTextEdited();
    // What is allowed into the text: the char-case conversion and the byte limit.
    AnsiString Conform(const AnsiString& s) const;
    // A one-line edit takes inserted text (a paste, a drop) up to its first line end; an
    // edit that answers true here stops at a TAB too: a cell's editor, since a TAB ends a
    // cell of pasted text and a cell holds none.
    virtual bool InsertStopsAtTab() const { return false; }
    // The part of inserted text this edit takes: all of it in a multi-line edit, else as above.
    AnsiString InsertedPart(const AnsiString& s) const;

private:
    friend struct TEditWidgetLink;
    int maxLength_ = 0;
    bool readOnly_ = false;
    char passwordChar_ = 0;
    TEditCharCase charCase_ = ecNormal;
    TBorderStyle borderStyle_ = bsSingle;
    bool autoSelect_ = true;
    bool modified_ = false;
    bool hideSelection_ = true;
    int selStart_ = 0, selLength_ = 0;
    char pendingLead_ = 0;  // first byte of a Korean character sent from code
    TRect formatRect_{};
    DWORD windowStyle_ = 0;  // the styles the window was made with
    char16_t pendingHigh_ = 0;  // first half of a surrogate pair sent to a wide window
    void TypeFromCode(Byte Ch);
    void TypeWideFromCode(char16_t Ch);

protected:
    bool settingText_ = false;  // our own change of the widget's text
};

// ---- Wide windows ---------------------------------------------------------------------------
// A wide window keeps UTF-16 text and gets it whole: characters typed into it reach its
// control as one WM_CHAR per UTF-16 unit (the unit in WParam's low word), text committed by
// the input method first as WM_IME_COMPOSITION with GCS_RESULTSTR (unhandled, it comes as
// characters), and a WM_CHAR sent from code to an edit's wide window types that unit.
// The mark is the window's: a window made again is 8-bit until marked again.
void SetWideWindow(TWinControl* Control);
bool IsWideWindow(const TWinControl* Control);
// An edit window's text and selection in UTF-16 units (a memo's line breaks as CR LF);
// without a window, empty and nothing.
WideString GetWindowTextW(TWinControl* Control);
// As the window sets its own text: the edit's OnChange follows; Modified is cleared.
void SetWindowTextW(TWinControl* Control, const WideString& Text);
void GetSelW(TWinControl* Control, int& Start, int& End);
void SetSelW(TWinControl* Control, int Start, int End);
// Replaces the selection as typing would (the edit's limits apply).
void ReplaceSelW(TWinControl* Control, const WideString& Text);

class TEdit : public TCustomEdit {
public:
    explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
    AnsiString ClassName() const override { return "TEdit"; }
};

// A multi-line edit; Lines are CR LF separated in Text.
class TCustomMemo : public TCustomEdit {
public:
    explicit TCustomMemo(TComponent* AOwner);
    ~TCustomMemo() override;
    AnsiString ClassName() const override { return "TCustomMemo"; }
    TStrings* Lines() const;
    void SetLines(TStrings* s);
    AnsiString GetText() const override;
    void SetText(const AnsiString& s) override;
    TScrollStyle ScrollBars() const { return memoScrollBars_; }
    void SetScrollBars(TScrollStyle s);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool WantReturns = true;
    bool WantTabs = false;

protected:
    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    friend class TMemoStrings;
    friend struct TEditWidgetLink;
    std::unique_ptr<TStrings> lines_;
    TScrollStyle memoScrollBars_ = ssNone;
    bool wordWrap_ = true;
};

class TMemo : public TCustomMemo {
public:
    explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
    AnsiString ClassName() const override { return "TMemo"; }
};

// ---- Buttons --------------------------------------------------------------------------------
class TButtonControl : public TWinControl {
public:
    explicit TButtonControl(TComponent* AOwner);
    AnsiString ClassName() const override { return "TButtonControl"; }

protected:
    void InitWidget() override;
    void TextChanged() override;
    void ColorChanged() override;
    // A check box or radio button fills its rectangle with Color, as the system's do: what
    // lies under it (a grid cell's text) must not show through its caption.
    bool opaque_ = false;

private:
    void ApplyBackground();
};

class TButton : public TButtonControl {
public:
    explicit TButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TButton"; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) { cancel_ = v; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    // Runs the click: sets the form's ModalResult, then OnClick.
    void Click() override;
    void Dispatch(TMessage& Message) override;

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;

private:
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
public:
    explicit TCustomCheckBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TCustomCheckBox"; }
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const;
    void SetState(TCheckBoxState s);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; }

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    // The user toggled the box.
    virtual void Toggle();

private:
    friend struct TCheckLink;
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
    AnsiString ClassName() const override { return "TCheckBox"; }
};

// Radio buttons with the same parent exclude each other.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    AnsiString ClassName() const override { return "TRadioButton"; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v);

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;

private:
    friend struct TRadioLink;
    bool checked_ = false;
};

// ---- Combo and list boxes -----------------------------------------------------------------
enum : UINT { CB_GETDROPPEDWIDTH = 0x015F, CB_SETDROPPEDWIDTH = 0x0160 };
// Notification codes in the high word of CN_COMMAND's WParam: a pick from the list
// (CBN_SELCHANGE: Click, then Select), a typed change of the field (CBN_EDITCHANGE: Change),
// the list opening and closing. The combo box also sends WM_NCPAINT with a canvas on its
// window (WParam, an HDC) after each paint, so a derived control can draw its own frame and
// button over the box.
enum : Word { CBN_SELCHANGE = 1, CBN_EDITCHANGE = 5, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8 };

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
                      csOwnerDrawVariable };
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
                           odComboBoxEdit, odHotLight };
using TOwnerDrawState = TFlagSet<TOwnerDrawStateItem>;
using TDrawItemEvent = std::function<void(TWinControl* Control, int Index, TRect Rect,
                                          TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl* Control, int Index, int& Height)>;

class TCustomComboBox : public TWinControl {
public:
    explicit TCustomComboBox(TComponent* AOwner);
    ~TCustomComboBox() override;
    AnsiString ClassName() const override { return "TCustomComboBox"; }

    // The items, each with an object; changes reach the list at once.
    TStrings* Items() const;
    void SetItems(TStrings* s);  // copies
    int ItemIndex() const;
    void SetItemIndex(int i);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle s);
    AnsiString GetText() const override;
    void SetText(const AnsiString& s) override;
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int v);
    bool DroppedDown() const;
    void SetDroppedDown(bool v);
    bool Sorted() const;
    void SetSorted(bool v);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) { maxLength_ = v; }
    // Owner-drawn styles: every row of the list is ItemHeight tall (csOwnerDrawVariable
    // asks OnMeasureItem) and painted by DrawItem on Canvas, the box's own field too.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    TCanvas* Canvas() const { return canvas_.get(); }
    // A closed owner-drawn box is as tall as its field (ItemHeight) and its frame; the height
    // asked for is ignored, as the system sizes such a box itself.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // Width of the dropped-down list in pixels; 0 (or less than the box) makes it as wide
    // as the box. CB_SETDROPPEDWIDTH sets it too, CB_GETDROPPEDWIDTH reads the width used.
    int DropDownWidth() const { return dropDownWidth_; }
    void SetDropDownWidth(int v);
    void Clear();
    void SelectAll();
    // CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_GETCOUNT, CB_GETLBTEXT,
    // CB_GETLBTEXTLEN, CB_FINDSTRINGEXACT (letter case ignored), CB_RESETCONTENT,
    // CB_GETCURSEL and CB_SETCURSEL are answered, with UTF-16 strings for the wide API: an
    // item added so keeps its UTF-16 text in the window (and through a new window) while its
    // 8-bit item in Items still reads as it.
    void WndProc(TMessage& Message) override;
    // A WM_CHAR sent from code types into the edit field (a wide window's: that UTF-16 unit).
    // A pick-only list searches its items instead, typed or sent: characters that follow
    // each other within TypeAheadInterval form one prefix (letter case ignored), and the
    // first item it begins is picked; one character pressed again steps to the next item
    // that begins with it. Without the focus the box leaves the wheel to the window that
    // holds it.
    void DefaultHandler(TMessage& Message) override;
    static constexpr UInt64 TypeAheadInterval = 1000;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    virtual void Change();
    virtual void Select();
    virtual void DropDown();
    virtual void CloseUp();
    // OnDrawItem when assigned; else the brush fills Rect and the item's text follows.
    virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
    void ItemsChanged();
    bool WantsKey(Word Key, TShiftState Shift) const override;
    // The type-ahead's clock in milliseconds (GetTickCount64).
    virtual UInt64 TypeAheadClock() const;
    // The edit field takes inserted text up to its first line end; a box that answers true
    // here stops at a TAB too (a grid cell's editor).
    virtual bool InsertStopsAtTab() const { return false; }

private:
    friend class TComboItems;
    friend struct TComboLink;
    std::unique_ptr<TStrings> items_;
    std::unique_ptr<TControlCanvas> canvas_;
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    int maxLength_ = 0;
    int itemHeight_ = 16;
    int dropDownWidth_ = 0;
    bool syncing_ = false;
    // The items' texts as the window shows them (UTF-16), one per item.
    std::vector<WideString> shown_;
    char16_t pendingHigh_ = 0;  // first half of a surrogate pair sent from code
    char pendingLead_ = 0;      // first byte of a Korean character sent from code
    // After a change of Items: an item keeps its UTF-16 text while its 8-bit text still
    // reads as it.
    void SyncShown();
    void TypeFromCode(WPARAM Ch, bool Wide);
    // The type-ahead of a pick-only list: the prefix typed so far and when it last grew.
    AnsiString typeAhead_;
    UInt64 typeAheadAt_ = 0;
    char typeAheadLead_ = 0;  // first byte of a Korean character
    // False for a character that is no part of a search (control characters).
    bool TypeAhead(WPARAM Ch, bool Wide);
    void ApplyDropDownWidth();
    bool OwnerDrawn() const { return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable; }
};

class TComboBox : public TCustomComboBox {
public:
    explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
    AnsiString ClassName() const override { return "TComboBox"; }
};

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox : public TWinControl {
public:
    explicit TCustomListBox(TComponent* AOwner);
    ~TCustomListBox() override;
    AnsiString ClassName() const override { return "TCustomListBox"; }
    TStrings* Items() const;
    void SetItems(TStrings* s);
    int ItemIndex() const;
    void SetItemIndex(int i);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool Selected(int i) const;
    void SetSelected(int i, bool v);
    int SelCount() const;
    bool Sorted() const;
    void SetSorted(bool v);
    int TopIndex() const;
    void SetTopIndex(int i);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v) { itemHeight_ = v; }
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle s) { style_ = s; }
    void Clear();
    int ItemAtPos(const TPoint& p, bool Existing) const;
    // Without the focus the list leaves the wheel to the window that holds it (so does the
    // combo box).
    void DefaultHandler(TMessage& Message) override;

protected:
    QWidget* CreateWidget(QWidget* ParentWidget) override;
    void InitWidget() override;
    void SaveWidgetState() override;
    void ItemsChanged();
    bool WantsKey(Word Key, TShiftState Shift) const override;

private:
    friend class TListItems;
    friend struct TListLink;
    std::unique_ptr<TStrings> items_;
    std::vector<bool> selected_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    bool multiSelect_ = false;
    int itemHeight_ = 16;
    TListBoxStyle style_ = lbStandard;
    bool syncing_ = false;
};

class TListBox : public TCustomListBox {
public:
    explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
    AnsiString ClassName() const override { return "TListBox"; }
};

// ---- Group box --------------------------------------------------------------------------
// A self-drawn etched frame with the caption on its top edge.
class TCustomGroupBox : public TCustomControl {
public:
    explicit TCustomGroupBox(TComponent* AOwner);
    AnsiString ClassName() const override { return "TCustomGroupBox"; }

protected:
    void Paint() override;
    void AdjustClientRect(TRect& Rect) const override;
    void TextChanged() override;
};

class TGroupBox : public TCustomGroupBox {
public:
    explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
    AnsiString ClassName() const override { return "TGroupBox"; }
};

// ---- TScrollBar -----------------------------------------------------------------------------
// A scroll bar drawn by the platform in the classic look: arrow buttons step by SmallChange,
// the track pages by LargeChange, the thumb is dragged; Position stays within Min ... Max.
enum TScrollBarKind { sbHorizontal, sbVertical };

class TScrollBar : public TCustomControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    AnsiString ClassName() const override { return "TScrollBar"; }
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind v);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Min() const { return min_; }
    void SetMin(int v) { SetParams(position_, v, max_); }
    int Max() const { return max_; }
    void SetMax(int v) { SetParams(position_, min_, v); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int v) { largeChange_ = v; }
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int v) { smallChange_ = v; }
    void SetParams(int APosition, int AMin, int AMax);

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int Length() const;     // along the bar
    int Thickness() const;  // across it
    TRect ThumbRect() const;
    int ThumbLength() const;
    TScrollBarKind kind_ = sbHorizontal;
    int position_ = 0, min_ = 0, max_ = 100, pageSize_ = 0;
    int largeChange_ = 1, smallChange_ = 1;
    int dragOffset_ = -1;  // pointer's distance into the thumb while dragging it
};
