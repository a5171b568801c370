#pragma once
// The class library's grids: TCustomGrid (counts, sizes, current cell, selection,
// scrolling, painting frame, inplace editor), TCustomDrawGrid/TDrawGrid (cells drawn by an
// event) and TStringGrid (a text and an object per cell).
//
// A grid is a plain object until something needs its window: a hidden staging grid fills
// and reads thousands of cells without ever creating one.
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/BigMemory.h"

ZV_DECLARE_EXCEPTION(EInvalidGridOperation, Exception);

class TTimer;

enum TGridOption {
    goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
    goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing,
    goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking
};
using TGridOptions = TFlagSet<TGridOption>;

enum TGridDrawStateItem { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TFlagSet<TGridDrawStateItem>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

struct TGridCoord {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Inclusive cell rectangle: Left/Right are columns, Top/Bottom rows.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

class TCustomGrid;

// Focused, or the control its window gives the focus back to when it is active again (another
// program's window or a box has the activation meanwhile).
bool HoldsWindowFocus(const TWinControl* c);

// The text editor that a grid shows over its current cell; it follows the cell's edit mask
// (GetEditMask).
class TInplaceEdit : public TCustomMaskEdit {
public:
    explicit TInplaceEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TInplaceEdit"; }

    TCustomGrid* Grid() const { return grid_; }
    void SetGrid(TCustomGrid* g) { grid_ = g; }
    // Reads the current cell's edit mask and edit text from the grid.
    virtual void UpdateContents();
    // Places the editor on a cell rectangle (client coordinates of the grid) and shows it.
    void Move(const TRect& Loc);
    void Deselect() { SetSelLength(0); }

protected:
    void InitWidget() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void WndProc(TMessage& Message) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // A cell may be left with its mask unfilled; the grid's owner checks what it takes.
    bool ValidateOnExit() const override { return false; }
    // A cell holds no TAB: pasted text stops at the end of its first cell.
    bool InsertStopsAtTab() const override { return true; }

private:
    TCustomGrid* grid_ = nullptr;
};

class TCustomGrid : public TCustomControl {
public:
    explicit TCustomGrid(TComponent* AOwner);
    ~TCustomGrid() override;
    AnsiString ClassName() const override { return "TCustomGrid"; }

    // ---- Counts and fixed areas ----
    int ColCount() const { return colCount_; }
    void SetColCount(int Value);
    int RowCount() const { return rowCount_; }
    void SetRowCount(int Value);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int Value);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int Value);
    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor Value);

    // ---- Sizes ----
    int DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(int Value);  // every column takes it
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(int Value);  // every row takes it
    // Reading behind the count gives the default; writing there is "Grid index out of range".
    int ColWidths(int Index) const;
    void SetColWidths(int Index, int Value);
    int RowHeights(int Index) const;
    void SetRowHeights(int Index, int Value);
    int GridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int Value);
    int GridWidth() const;   // pixels of the columns shown, lines included
    int GridHeight() const;

    // ---- Current cell, selection, view ----
    int Col() const { return current_.X; }
    void SetCol(int Value);
    int Row() const { return current_.Y; }
    void SetRow(int Value);
    // Moves the current cell (checked and asked through SelectCell); MoveAnchor collapses the
    // selection onto it.
    void FocusCell(int ACol, int ARow, bool MoveAnchor);
    TGridRect Selection() const;
    void SetSelection(const TGridRect& Value);
    // Shows Value as the selection (outside the grid: nothing selected) while the current
    // cell stays where it is, until the selection or the current cell is set again.
    void ParkSelection(const TGridRect& Value);
    void UnParkSelection();
    bool SelectionParked() const { return parked_; }
    int TopRow() const { return topLeft_.Y; }
    void SetTopRow(int Value);
    int LeftCol() const { return topLeft_.X; }
    void SetLeftCol(int Value);
    // Rows and columns that fit wholly in the client area behind the fixed ones (at least 1
    // when any non-fixed one exists).
    int VisibleColCount() const;
    int VisibleRowCount() const;

    TGridOptions Options() const { return options_; }
    virtual void SetOptions(TGridOptions Value);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value);

    // ---- Geometry ----
    // Client rectangle of a cell shown (fixed cells always), lines excluded; an empty
    // rectangle for a cell scrolled out of view.
    TRect CellRect(int ACol, int ARow) const;
    void MouseToCell(int X, int Y, int& ACol, int& ARow) const;
    TGridCoord MouseCoord(int X, int Y) const;

    // ---- Rows and columns ----
    virtual void DeleteColumn(int ACol);
    virtual void DeleteRow(int ARow);
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    // A column (row) header dragged with goColMoving (goRowMoving): the index pressed and
    // the index it goes to at the release.
    int MoveIndex() const { return moveIndex_; }
    int MovePos() const { return movePos_; }

    // ---- Inplace editor ----
    bool EditorMode() const { return editorMode_; }
    void SetEditorMode(bool Value);
    TInplaceEdit* InplaceEditor() const { return inplaceEdit_; }
    void ShowEditor();
    virtual void HideEditor();
    void ShowEditorChar(char Ch);
    // Opens the editor with a typed character: one byte, or both bytes of a Korean one.
    void ShowEditorText(const AnsiString& Chars);
    // Writes the editor's text into its cell (SetEditText) when it differs from what the
    // editor was given.
    void UpdateText();

    // ---- Repainting ----
    void InvalidateCell(int ACol, int ARow);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void InvalidateGrid() { Invalidate(); }
    void InvalidateEditor();

    TNotifyEvent OnTopLeftChanged;

protected:
    friend class TInplaceEdit;

    // ---- Hooks ----
    virtual bool SelectCell(int ACol, int ARow);
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) = 0;
    virtual void ColumnMoved(int FromIndex, int ToIndex) {}
    virtual void RowMoved(int FromIndex, int ToIndex) {}
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void SizeChanged(int OldColCount, int OldRowCount) {}
    virtual void TopLeftChanged();
    virtual AnsiString GetEditText(int ACol, int ARow) { return AnsiString(); }
    virtual void SetEditText(int ACol, int ARow, const AnsiString& Value) {}
    // The edit mask of a cell (Mask.h); "" edits it unmasked.
    virtual AnsiString GetEditMask(int ACol, int ARow) { return AnsiString(); }
    virtual int GetEditLimit() { return 0; }
    virtual bool CanEditShow();
    virtual bool CanEditModify() { return true; }
    virtual bool CanEditAcceptKey(char Key) { return true; }
    virtual TInplaceEdit* CreateEditor();
    // The editor lost the focus to NewFocus. Another control or window ends the edit (its
    // text goes into the cell, the editor closes), so that keys typed when the grid has the
    // focus again start a new one; the grid itself taking it (a press on the scroll bar)
    // keeps the edit going.
    virtual void EditorFocusLeft(HWND NewFocus);
    // Decides what a mouse press at (X, Y) starts: column or row sizing, or nothing.
    virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                 int& SizingOfs);

    // ---- Control overrides ----
    void Paint() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    bool WantsKey(Word Key, TShiftState Shift) const override;
    void Resize() override;
    void Dispatch(TMessage& Message) override;
    void CreateWnd() override;

    // Paints the grid lines and every cell shown; derived grids may paint around it.
    void PaintGrid(TCanvas* ACanvas);
    // Rectangle of a cell from the sizes alone, whether it is shown or not.
    TRect CellBounds(int ACol, int ARow) const;
    bool IsCellVisible(int ACol, int ARow) const;
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    void ClampInView();
    // Sets both bars from the counts and the view; derived grids may dress the bars after it.
    virtual void UpdateScrollRange();
    void HideEdit();
    // Where the editor holds the current cell's edit without the focus (a press on the
    // scroll bar took it): brings the cell into view and gives the editor the focus; false
    // when there is no such edit.
    bool ResumeEdit();
    void RefocusEditor();
    // The scroll timer (WM_TIMER with id 1): while the pointer of a selection or a move
    // lies beyond the cells, each tick scrolls one column or row toward it.
    static constexpr int ScrollTimerId = 1;
    // A header dragged with the mouse is let go at another place; derived grids that keep
    // more per column (row) than the cells move that too.
    virtual void DoColumnMove(int FromIndex, int ToIndex) { MoveColumn(FromIndex, ToIndex); }
    virtual void DoRowMove(int FromIndex, int ToIndex) { MoveRow(FromIndex, ToIndex); }
    void StartScrollTimer();
    void KillScrollTimer();
    bool ScrollTimerActive() const;

    TGridState FGridState = gsNormal;

private:
    void Initialize();
    void ChangeSize(int NewColCount, int NewRowCount);
    void ScrollBy(int Bar, int Code, int Pos);
    int LastFullVisibleRow() const;
    int LastFullVisibleCol() const;
    int MaxTopRow() const;
    int MaxLeftCol() const;

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    TColor fixedColor_ = clBtnFace;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    // A large grid's sizes are a quarter megabyte: in big memory, where the pages of a file
    // just read and freed are touched already.
    std::vector<int, TBigAllocator<int>> colWidths_;
    std::vector<int, TBigAllocator<int>> rowHeights_;
    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    TGridCoord topLeft_{1, 1};
    bool parked_ = false;
    TGridRect parkedSelection_{};
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                          goRangeSelect};
    TScrollStyle scrollBars_ = ssBoth;
    TBorderStyle borderStyle_ = bsSingle;
    bool defaultDrawing_ = true;
    bool editorMode_ = false;
    TInplaceEdit* inplaceEdit_ = nullptr;
    TGridCoord inplacePos_{-1, -1};
    AnsiString inplaceStart_;  // the cell's edit text when the editor took it
    bool textUpdating_ = false;  // UpdateText runs: a box its handler shows ends no edit
    char pendingLead_ = 0;     // first byte of a Korean character typed over a closed editor
    bool resumeTrail_ = false;  // a Korean character's first byte went on to the editor
    // Column or row sizing in progress.
    int sizingIndex_ = -1;
    int sizingPos_ = 0;
    int sizingOfs_ = 0;
    int moveIndex_ = -1;
    int movePos_ = -1;
    TPoint lastMouse_;
    TTimer* scrollTimer_ = nullptr;  // owned by the grid
    void ScrollTimerTick();
};

using TDrawCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                                          TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;

class TCustomDrawGrid : public TCustomGrid {
public:
    explicit TCustomDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
    AnsiString ClassName() const override { return "TCustomDrawGrid"; }

    TDrawCellEvent OnDrawCell;
    TSelectCellEvent OnSelectCell;
    TGetEditEvent OnGetEditMask;
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    TMovedEvent OnColumnMoved;
    TMovedEvent OnRowMoved;

protected:
    bool SelectCell(int ACol, int ARow) override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    AnsiString GetEditMask(int ACol, int ARow) override;
};

class TDrawGrid : public TCustomDrawGrid {
public:
    explicit TDrawGrid(TComponent* AOwner) : TCustomDrawGrid(AOwner) {}
    AnsiString ClassName() const override { return "TDrawGrid"; }
};

class TStringGrid;

// A row or a column of a string grid seen as a string list (text and object per cell).
class TStringGridStrings : public TStrings {
public:
    TStringGridStrings(TStringGrid* Grid, int Index, bool IsRow)
        : grid_(Grid), index_(Index), isRow_(IsRow) {}
    AnsiString ClassName() const override { return "TStringGridStrings"; }
    int Count() const override;
    AnsiString Get(int index) const override;
    void Put(int index, const AnsiString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* o) override;
    // Adding fills the first cell whose text and object are empty.
    int Add(const AnsiString& s) override;
    int AddObject(const AnsiString& s, TObject* o) override;
    void Insert(int index, const AnsiString& s) override;
    void Delete(int index) override;
    void Clear() override;
    // From another row or column: texts and object references cell by cell.
    void Assign(TPersistent* Source) override;

private:
    TStringGrid* grid_;
    int index_;
    bool isRow_;
};

// Each cell holds a text and an object reference (not owned). Cells behind ColCount and
// RowCount keep their contents: shrinking a count and growing it again shows them again.
class TStringGrid : public TDrawGrid {
public:
    explicit TStringGrid(TComponent* AOwner);
    ~TStringGrid() override;
    AnsiString ClassName() const override { return "TStringGrid"; }

    // Negative indexes raise "Grid index out of range"; reading a cell never written gives "".
    AnsiString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const AnsiString& Value);
    // Cells ACol .. ACol + Count - 1 of a row, as SetCells sets each: for filling a grid a row
    // at a time, with the row found once.
    void SetRowCells(int ACol, int ARow, const AnsiString* Values, int Count);
    TObject* Objects(int ACol, int ARow) const;
    // Whether one of the cells ACol .. ACol + Count - 1 of the row holds an object.
    bool AnyObjects(int ACol, int ARow, int Count) const;
    void SetObjects(int ACol, int ARow, TObject* Value);
    TStrings* Rows(int ARow);
    TStrings* Cols(int ACol);
    void SetRows(int ARow, TStrings* Value) { Rows(ARow)->Assign(Value); }
    void SetCols(int ACol, TStrings* Value) { Cols(ACol)->Assign(Value); }
    // The extent of the store, counts or not: rows ever written, and cells in one of them.
    // Cells past it are empty, so a reader of a sparse grid need not visit them.
    int StoredRows() const { return int(rows_.size()); }
    int StoredCols(int ARow) const;
    // Object slots of a row: past them every cell's object is null.
    int StoredObjectCols(int ARow) const;
    // Whether some row has object slots: without any, every cell's object is null.
    bool AnyObjectSlots() const { return objectRows_ > 0; }

protected:
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    // Whether a cell change repaints it; the grid core turns it off while it moves data.
    bool FUpdateCells = true;

private:
    friend class TStringGridStrings;
    // A cell's text in 16 bytes: up to 15 bytes inline, longer texts on the heap. A staging
    // grid holds millions of short texts; this keeps them compact.
    class CellText {
    public:
        CellText() { SetInlineLength(0); }
        ~CellText() { Release(); }
        CellText(CellText&& o) noexcept;
        CellText& operator=(CellText&& o) noexcept;
        CellText(const CellText&) = delete;
        CellText& operator=(const CellText&) = delete;
        // Inline: a fill assigns every cell, and a grid's end releases every one. True when
        // the text went to the heap.
        bool Assign(const AnsiString& s) {
            Release();
            if (s.size() < sizeof bytes_) [[likely]] {
                // A string's buffer holds its capacity and the closing null: a short text's
                // whole 16 bytes are copied in one move, and the length written over the last.
                if (s.capacity() >= sizeof bytes_ - 1) [[likely]]
                    std::memcpy(bytes_, s.data(), sizeof bytes_);
                else
                    std::memcpy(bytes_, s.data(), s.size());
                SetInlineLength(s.size());
                return false;
            }
            AssignLong(s);
            return true;
        }
        const char* Data() const { return IsHeap() ? heap_.ptr : bytes_; }
        std::size_t Size() const { return IsHeap() ? heap_.len : std::size_t(Tag()); }

    private:
        static constexpr unsigned char HeapTag = 0xFF;
        unsigned char Tag() const { return static_cast<unsigned char>(bytes_[15]); }
        bool IsHeap() const { return Tag() == HeapTag; }
        void SetInlineLength(std::size_t n) { bytes_[15] = char(n); }
        void Release() {
            if (IsHeap()) [[unlikely]]
                FreeLong();
            SetInlineLength(0);
        }
        void AssignLong(const AnsiString& s);
        void FreeLong();
        union {
            char bytes_[16];
            struct {
                char* ptr;
                std::uint32_t len;
                char pad[3];
                unsigned char tag;
            } heap_;
        };
    };
    // A row: its texts are a slice of the text pool, sized to the column count when the row
    // is first written; objects are rare and get their slots only when one is set. Rows are
    // held by value, so a big fill makes no allocation per row.
    struct RowData {
        CellText* texts = nullptr;
        std::uint32_t size = 0;      // cells written or moved so far
        std::uint32_t capacity = 0;  // cells of the slice
        std::vector<TObject*>* objects = nullptr;
    };
    // Slices of cell texts carved from large blocks; a slice given back (a row that grew) is
    // kept for the next slice of its length.
    class TextPool {
    public:
        TextPool() = default;
        TextPool(const TextPool&) = delete;
        TextPool& operator=(const TextPool&) = delete;
        CellText* Take(std::uint32_t n);            // n empty texts
        void Give(CellText* p, std::uint32_t n);  // the texts must be empty

    private:
        std::vector<TBigBuffer<CellText>> blocks_;
        CellText* next_ = nullptr;
        std::size_t left_ = 0;
        std::size_t blockCells_ = 64;
        std::map<std::uint32_t, std::vector<CellText*>> free_;
    };
    // Grows the store.
    RowData& RowAt(int ARow) {
        if (std::size_t(ARow) < rows_.size()) [[likely]]
            return rows_[std::size_t(ARow)];
        return AddRows(ARow);
    }
    RowData& AddRows(int ARow);
    const RowData* FindRow(int ARow) const {  // nullptr when never written
        return std::size_t(ARow) < rows_.size() ? &rows_[std::size_t(ARow)] : nullptr;
    }
    // Makes the row hold at least n texts, keeping those it has.
    void GrowTexts(RowData& Row, std::size_t n);
    void CheckIndex(int ACol, int ARow) const;
    // A big fill's rows lie in big pages (BigMemory.h).
    std::vector<RowData, TBigAllocator<RowData>> rows_;
    TextPool pool_;
    // Rows with object slots, and whether a text ever went to the heap: a store with neither
    // is freed with its blocks, without a visit to each cell.
    std::size_t objectRows_ = 0;
    bool longTexts_ = false;
    std::map<int, std::unique_ptr<TStringGridStrings>> rowLists_;
    std::map<int, std::unique_ptr<TStringGridStrings>> colLists_;
};
