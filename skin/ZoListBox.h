#pragma once
// The self-drawn list box: a column of items (or several columns side by side), optional
// two- or three-state check boxes, single or range selection, hot tracking of the item and
// the check box under the mouse, seven list styles (text, two owner-draw styles, font
// names, font samples, colour swatches, colour names) and its own scroll bar inside the
// control. Its items tell it about every change; check states travel with their items,
// enabled and selected flags stay by position.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/StdCtrls.h"
#include "skin/ZoControl.h"

class TZoCustomListBox;
class TZoCustomScrollBar;

// Scoped: the platform's list box has the first three names already. The list box and the
// combo box bring the names into their own scope.
enum class TZoListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbFonts, lbFontSamples,
                             lbColors, lbColorNames };
enum TZoFontDevice { fdScreen, fdPrinter };
enum TZoFontType { ftAll, ftTrueType, ftFixedPitch };

// The glyph drawn beside TrueType font names (12 x 12, its background ckTransparent); made
// by the library's start-up, nullptr before it.
extern TZoBitmap* TrueTypeBmp;
void InitTrueTypeBmp();
void FreeTrueTypeBmp();

// The system's wheel scroll lines, 1 to 120.
int WheelScrollLines();
// The colour an item's text names (a cl name or a number); false for anything else.
bool ItemColor(const AnsiString& text, TColor& color);

class TWqListBoxItems : public TStringList {
public:
    explicit TWqListBoxItems(TZoCustomListBox* ListBox) : listBox_(ListBox) {}
    AnsiString ClassName() const override { return "TWqListBoxItems"; }
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* o) override;
    void Clear() override;
    void Delete(int index) override;
    void Exchange(int a, int b) override;
    void InsertObject(int index, const AnsiString& s, TObject* o) override;
    void Put(int index, const AnsiString& s) override;
    void PutObject(int index, TObject* o) override;
    // Raises the string list's index error when index is not an item.
    void CheckItemIndex(int index) const;

protected:
    void SetUpdateState(bool updating) override;

private:
    TZoCustomListBox* listBox_;
};

class TZoCustomListBox : public TZoCustomControl {
public:
    using TDrawItemEvent = std::function<void(TZoCustomListBox* ListBox, TCanvas* Canvas, int Index,
                                              const TRect& Rect, TOwnerDrawState State)>;
    using TMeasureItemEvent = std::function<void(TZoCustomListBox* ListBox, TCanvas* Canvas, int Index,
                                                 int& Height)>;
    using enum TZoListBoxStyle;
    static constexpr int CheckFieldWidth = 15;
    static constexpr int CheckBoxSize = 13;

    explicit TZoCustomListBox(TComponent* AOwner);
    ~TZoCustomListBox() override;
    AnsiString ClassName() const override { return "TZoCustomListBox"; }

    TWqListBoxItems* Items() const { return items_.get(); }
    void SetItems(TStrings* v) { items_->Assign(v); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v);
    bool AlwaysShowScrlBar() const { return alwaysShowScrlBar_; }
    void SetAlwaysShowScrlBar(bool v);
    bool ShowCheckBoxes() const { return showCheckBoxes_; }
    void SetShowCheckBoxes(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    int Columns() const { return columns_; }
    void SetColumns(int v);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TZoListBoxStyle ListStyle() const { return listStyle_; }
    void SetListStyle(TZoListBoxStyle v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    TZoFontDevice FontDevice() const { return fontDevice_; }
    void SetFontDevice(TZoFontDevice v);
    TZoFontType FontType() const { return fontType_; }
    void SetFontType(TZoFontType v);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int v);
    bool ClickOnKeyMove = true;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int n);
    int TopIndex() const;
    void SetTopIndex(int v);
    int SelAnchor() const { return selAnchor_; }
    bool Selected(int i) const;
    void SetSelected(int i, bool v);
    int SelCount() const;
    // Check states and enabled flags raise the string list's index error for a non-item.
    TCheckBoxState State(int i) const;
    void SetState(int i, TCheckBoxState v);
    bool ItemEnabled(int i) const;
    void SetItemEnabled(int i, bool v);
    int HotItem() const { return hotItem_; }
    int HotCheckBox() const { return hotCheckBox_; }
    int FirstVisibleItem() const { return firstVisible_; }
    int LastVisibleItem() const { return lastVisible_; }
    TZoCustomScrollBar* ScrollBar() const { return scrollBar_; }
    bool ScrollBarShown() const { return scrlBarShown_; }

    // The platform colour the current item names (0 for none); the value font named by it.
    TColor GetColorValue() const;
    TFont* GetFontValue() const;
    // The item under point (control coordinates); -1 when existing, else the item count.
    int ItemAtPos(TPoint Pos, bool Existing) const;
    int GetListHeight() const;
    int GetItemWidth() const;
    int GetItemAreaBottom() const;
    void Clear() { items_->Clear(); }
    void ItemsChanged();
    void UpdateScrlBar();
    void UpdateVisibleRange();
    void UpdateSelRange();
    void UpdatePtInPart(int X, int Y);
    void BuildFontList();
    void BuildColorList();
    void EnumColorsProc(const AnsiString& Name);

    virtual int GetItemTop(int i) const;
    virtual TRect GetItemRect(int i) const;
    virtual int GetItemHeight(int i) const;
    virtual int GetChckBxFieldWidth() const { return CheckFieldWidth; }
    virtual int GetCheckBoxSize() const { return CheckBoxSize; }
    // Draws item Index on Canvas inside Rect (the combo box draws its face through it).
    virtual void DrawItem(TCanvas* Canvas, int Index, const TRect& Rect);
    virtual void DrawCheckBox(int Index, const TRect& Rect);

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Dispatch(TMessage& Message) override;
    // With an automatic drag mode the press selects first and the drag follows it.
    void WndProc(TMessage& Message) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    // Cycles the check state of an enabled item.
    void CycleState(int i);
    void SetUpdating(bool v) { updating_ = v; }

protected:
    virtual bool PtInItem(int i, const TRect& Rect, int X, int Y) const;
    virtual bool PtInCheckBox(int i, const TRect& Rect, int X, int Y) const;
    TZoCustomScrollBar* CreateScrollBar() override;
    virtual void DrawBackground();
    virtual void DrawItems();
    virtual void DoDrawItem(TCanvas* Canvas, int Index, const TRect& Rect, TOwnerDrawState State);
    virtual int DoMeasureItem(int Index) const;
    void DoLoaded() override;
    void PaintBuffer() override;
    void HasFocus() override;
    void KillFocus() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    // One laid-out item: its check box (empty without check boxes) and its rectangle.
    struct TPlaced {
        int Index;
        TRect CheckBox;
        TRect Item;
    };
    // Walks the items shown, in drawing order, until Each answers true.
    void WalkLayout(const std::function<bool(const TPlaced&)>& Each) const;
    // The same with the scroll bar at top.
    void WalkLayoutFrom(int top, const std::function<bool(const TPlaced&)>& Each) const;
    // Every item's column (counted from 0) and top when they run down in columns that end
    // at limit, until Each(index, column, top, height) answers true.
    void WalkColumns(int limit, const std::function<bool(int, int, int, int)>& Each) const;
    void VisibleRangeAt(int top, int& first, int& last) const;
    int ColumnsNeeded(int limit) const;
    // Items may differ in height (word wrap, or measured by the handler).
    bool VariableHeights() const;
    int ScrollLimit() const;
    int PageSize() const;
    void ScrlBarScroll(TObject* Sender, TZoScrollCode Code, int& Pos);
    void ScrlBarChange(TObject* Sender);
    void WheelScroll(int WheelDelta);
    void ResetHeight();
    // The bar no longer scrolls by itself for a press held outside.
    void StopAutoScroll();
    void Highlight(TCanvas* c, int Index, const TRect& Rect, bool& selected);
    void FocusRectFor(TCanvas* c, int Index, const TRect& Rect, bool selected);

    bool updating_ = false;
    bool inScrollChange_ = false;
    std::unique_ptr<TWqListBoxItems> items_;
    bool alwaysShowScrlBar_ = false;
    bool showCheckBoxes_ = false;
    bool flat_ = true;
    bool mouseDown_ = false;
    int hotItem_ = -1, hotCheckBox_ = -1;
    int lastX_ = -1, lastY_ = -1;
    int selAnchor_ = -1;
    int firstVisible_ = -1, lastVisible_ = -1;
    bool scrlBarShown_ = false;
    std::vector<TCheckBoxState> states_;
    std::vector<char> enabled_;
    bool allowGrayed_ = false;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    int columns_ = 0;
    bool wordWrap_ = false;
    TZoListBoxStyle listStyle_ = lbStandard;
    bool sorted_ = false;
    TZoFontDevice fontDevice_ = fdScreen;
    TZoFontType fontType_ = ftAll;
    std::unique_ptr<TFont> valueFont_;
    int itemHeight_ = 16;
    TZoCustomScrollBar* scrollBar_ = nullptr;
    std::vector<char> selected_;

    friend class TWqListBoxItems;
};
