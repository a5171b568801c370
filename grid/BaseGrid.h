#pragma once
// The string grid's base: the cell store with one property record per cell, merged cells,
// the display-text hooks and the grid's own cell drawing frame.
#include <functional>

#include "platform/controls/Grids.h"

class TBaseGrid;
class TCellGraphic;
class TDarAvodUndoRedo;

// The grid's exception class; it carries a message only.
ZV_DECLARE_EXCEPTION(EDarAvodError, Exception);

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };

enum TColumnCalcType { acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acSPREAD, acCUSTOM };

enum TEditorType : Byte {
    edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit,
    edDateEditUpDown, edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric,
    edFloat, edCapital, edMixedCase, edPassword, edUnitEditBtn, edLowerCase, edUpperCase,
    edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit, edNumericEditBtn, edFloatEditBtn,
    edCustom, edRichEdit, edNone, edUniEdit, edUniComboEdit, edUniComboList, edUniEditBtn,
    edUniMemo
};

// The property record of one cell, made on first need and owned by the cell's slot.
class TCellProperties : public TPersistent {
public:
    TCellProperties(TBaseGrid* AGrid, int ACol, int ARow);
    ~TCellProperties() override;
    AnsiString ClassName() const override { return "TCellProperties"; }
    // Records alive in the process. The store frees every record it makes exactly once, so
    // with no grid alive this is 0 again.
    static long LiveCount();
    // From another TCellProperties; BrushColorTo, CellObject, GraphicObject, ColumnCalc and
    // PaintNumber are not copied.
    void Assign(TPersistent* Source) override;
    // A record of its own with every value of Source, for copying a cell elsewhere; the
    // cell graphic is copied too (see TCellGraphic::Clone).
    TCellProperties* Clone(int ACol, int ARow) const;

    TBaseGrid* ParentGrid() const { return grid_; }
    int OwnerCol() const { return ownerCol_; }
    void SetOwnerCol(int v) { ownerCol_ = v; }
    int OwnerRow() const { return ownerRow_; }
    void SetOwnerRow(int v) { ownerRow_ = v; }
    TObject* CellObject() const { return cellObject_; }
    void SetCellObject(TObject* v) { cellObject_ = v; }
    TCellGraphic* GraphicObject() const { return graphicObject_; }
    void SetGraphicObject(TCellGraphic* v) { graphicObject_ = v; }
    TBrushStyle BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(TBrushStyle v) { brushStyle_ = v; }
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor v);
    TColor BrushColorTo() const { return brushColorTo_; }
    void SetBrushColorTo(TColor v);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int v) { fontSize_ = v; }
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor v) { fontColor_ = v; }
    TFontStyles FontStyle() const { return fontStyle_; }
    void SetFontStyle(TFontStyles v) { fontStyle_ = v; }
    int CellSpanY() const { return cellSpanY_; }
    void SetCellSpanY(int v) { cellSpanY_ = v; }
    int CellSpanX() const { return cellSpanX_; }
    void SetCellSpanX(int v) { cellSpanX_ = v; }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) { borderWidth_ = v; }
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor v) { borderColor_ = v; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    TVAlignment VAlignment() const { return vAlignment_; }
    void SetVAlignment(TVAlignment v);
    int PaintNumber() const { return paintNumber_; }
    void SetPaintNumber(int v) { paintNumber_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    bool IsBaseCell() const { return isBaseCell_; }
    void SetIsBaseCell(bool v) { isBaseCell_ = v; }
    TColumnCalcType ColumnCalc() const { return columnCalc_; }
    void SetColumnCalc(TColumnCalcType v) { columnCalc_ = v; }
    int NodeLevel() const { return nodeLevel_; }
    void SetNodeLevel(int v) { nodeLevel_ = v; }
    TEditorType Editor() const { return editor_; }
    void SetEditor(TEditorType v) { editor_ = v; }
    const AnsiString& FontName() const { return fontName_; }
    void SetFontName(const AnsiString& v) { fontName_ = v; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    TControl* Control() const { return control_; }
    void SetControl(TControl* v) { control_ = v; }

private:
    void RepaintOwner();
    TBaseGrid* grid_;
    int ownerCol_, ownerRow_;
    TObject* cellObject_ = nullptr;
    TCellGraphic* graphicObject_ = nullptr;
    TBrushStyle brushStyle_ = bsSolid;
    TColor brushColor_ = clNone;
    TColor brushColorTo_ = clNone;
    int fontSize_ = 0;
    TColor fontColor_ = clNone;
    TFontStyles fontStyle_ = 0;
    int cellSpanY_ = -1;
    int cellSpanX_ = -1;
    int borderWidth_ = 0;
    TColor borderColor_ = 0;
    TAlignment alignment_ = taLeftJustify;
    TVAlignment vAlignment_ = vtaTop;
    int paintNumber_ = 0;
    bool wordWrap_;
    bool isBaseCell_ = true;
    TColumnCalcType columnCalc_ = acNONE;
    int nodeLevel_ = 0;
    TEditorType editor_ = edNormal;
    AnsiString fontName_;
    bool readOnly_ = false;
    TControl* control_ = nullptr;
};

using TGetDisplTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TGetDisplWideTextEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, WideString& Value)>;

class TBaseGrid : public TStringGrid {
public:
    explicit TBaseGrid(TComponent* AOwner);
    // Frees every cell's properties first.
    ~TBaseGrid() override;
    AnsiString ClassName() const override { return "TBaseGrid"; }

    // ---- Cell text and objects (store column = real column, display row) ----
    // Every cell accessor raises EDarAvodError "Invalid column accessed" or "Invalid row
    // accessed" for an index below 0 or more than one past the grid's columns and rows.
    AnsiString GetCellEx(int ACol, int ARow);
    void SetCellEx(int ACol, int ARow, const AnsiString& Value);
    // SetCellEx for cells ACol .. ACol + Count - 1 of a row: a fill's row at once.
    void SetRowCellsEx(int ACol, int ARow, const AnsiString* Values, int Count);
    AnsiString GetGridCell(int ACol, int ARow) const;
    void SetGridCell(int ACol, int ARow, const AnsiString& Value);
    TCellProperties* GetGridObject(int ACol, int ARow) const;
    void SetGridObject(int ACol, int ARow, TCellProperties* Value);
    bool HasCellProperties(int ACol, int ARow) const;
    TCellProperties* GetCellProperties(int ACol, int ARow);
    void SetCellProperties(int ACol, int ARow, TCellProperties* Value);
    TObject* GetObjectEx(int ACol, int ARow) const;
    void SetObjectEx(int ACol, int ARow, TObject* AObject);
    TCellGraphic* GetGraphicObjectEx(int ACol, int ARow) const;
    void SetGraphicObjectEx(int ACol, int ARow, TCellGraphic* AObject);
    void ClearPropRect(int ACol1, int ARow1, int ACol2, int ARow2);
    void ClearPropRow(int ARow);
    void ClearPropCell(int ACol, int ARow);
    void ClearProps();
    void NilCol(int ACol);
    void NilRow(int ARow);
    void NilCell(int ACol, int ARow);
    // Copies carry records of their own: no record ends up in two slots.
    void CopyCols(int ToCol, int FromCol);
    void CopyRows(int ToRow, int FromRow);

    // ---- Merges ----
    virtual void MergeCells(int ACol, int ARow, int NCols, int NRows);
    virtual void SplitCells(int ACol, int ARow);
    TPoint BaseCell(int ACol, int ARow) const;
    bool IsBaseCell(int ACol, int ARow) const;
    bool IsBaseCellEx(int ACol, int ARow, int& BaseCol, int& BaseRow) const;
    bool IsMergedCell(int ACol, int ARow) const;
    bool IsXMergedCell(int ACol, int ARow) const;
    bool IsYMergedCell(int ACol, int ARow) const;
    TPoint CellSpan(int ACol, int ARow) const;
    TPoint CellExt(int ACol, int ARow) const;
    TGridRect FullCell(int ACol, int ARow) const;
    int MinRowSpan(int ARow) const;
    int MaxRowSpan(int ARow) const;
    // True when the two rows share a vertical merge and lie in the same ones.
    bool RowSpanIdentical(int ARow1, int ARow2) const;
    // True when the two columns share a horizontal merge and lie in the same ones.
    bool ColSpanIdentical(int ACol1, int ACol2) const;

    // ---- Geometry and repainting ----
    TRect GetCellRect(int ACol, int ARow) const;
    // Display column. A merge's whole rectangle for any of its cells (the merge read from
    // the real column shown there).
    TRect CellRect(int ACol, int ARow) const;
    TSize CellSize(int ACol, int ARow) const;
    void RepaintCell(int ACol, int ARow);
    int FixedColsWidth() const;
    int FixedRowsHeight() const;
    // Repaint the merged cells of the fixed rows over the columns shown, and of the fixed
    // columns over the rows shown.
    void RepaintFixedMergedCols();
    void RepaintFixedMergedRows();
    // Whether a client point lies within 3 pixels of a border that the fixed row (columns)
    // or the fixed column (rows) lets the user drag.
    bool InSizeZone(int X, int Y) const;

    // ---- Properties ----
    bool DefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(bool Value);
    int GridLineWidth() const { return gridLineWidth_; }
    int GetGridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(int Value);
    TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(TColor Value);
    bool ActiveRowShow() const { return activeRowShow_; }
    void SetActiveRowShow(bool Value);
    TColor ActiveRowColor() const { return activeRowColor_; }
    void SetActiveRowColor(TColor Value);
    TDarAvodUndoRedo* UndoRedo() const { return undoRedo_; }
    void SetUndoRedo(TDarAvodUndoRedo* Value);
    int PaintNumber() const { return paintNumber_; }
    int DisplTextRowLimit() const { return displTextRowLimit_; }
    void SetDisplTextRowLimit(int Value) { displTextRowLimit_ = Value; }
    bool LastRowIsFooter() const { return lastRowIsFooter_; }
    // The word-wrap value that new cell properties take.
    bool NewCellWordWrap() const { return FWordWrap; }
    void SetLastRowIsFooter(bool Value) { lastRowIsFooter_ = Value; }

    TGetDisplTextEvent OnGetDisplText;
    TGetDisplWideTextEvent OnGetDisplWideText;

    // ---- Slots that the string grid fills ----
    virtual bool IsFixed(int ACol, int ARow) { return false; }
    virtual int NodeIndent(int ARow) { return 0; }
    virtual bool HasNodes() { return false; }
    virtual void DrawGridCell(TCanvas* Canvas, int ACol, int ARow, TRect ARect,
                              TGridDrawState AState);
    virtual void FloatFooterUpdate() {}
    virtual void GetDisplText(int ACol, int ARow, AnsiString& Value);
    virtual void GetDisplWideText(int ACol, int ARow, WideString& Value);
    virtual void GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print,
                                     bool Select, bool Remap, TBrush* ABrush, TColor& AColorTo,
                                     TFont* AFont, TAlignment& HA, TVAlignment& VA, bool& WW) {}
    virtual int DisplColIndex(int ACol) const { return ACol; }
    // Real rows count the rows a subclass hides too; the base grid hides none, so they are
    // its display rows. RealRowIndex: display to real; DisplRowIndex: real to display.
    virtual int RealRowIndex(int ARow) const { return ARow; }
    virtual int DisplRowIndex(int ARow) const { return ARow; }
    virtual bool IsHiddenRow(int ARow) const { return false; }
    // A cell by real column and real row, a hidden row's included.
    virtual void SetCellsEx(int ACol, int ARow, const AnsiString& Value) { SetCellEx(ACol, ARow, Value); }
    // The store column shown at display column ACol.
    virtual int StoreCol(int ACol) const { return ACol; }
    // Real columns in the store: the string grid adds its hidden columns.
    virtual int StoreColCount() const { return ColCount(); }
    // Moves the current cell onto the base cell of the merge it lies in.
    void SelectBaseCell();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Paint() override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    // Arrow keys and the wheel never leave the current cell inside a merge.
    void KeyDown(Word& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    // Before an arrow key's (or the wheel's) own move: from inside a merge, to the edge the
    // move then leaves it by.
    void StepToMergeEdge(Word Key);
    // Scrolled merges of the fixed area are painted again whole.
    void TopLeftChanged() override;
    // Raises EDarAvodError for a cell outside the store; with Count, for a run of cells from
    // ACol of which one lies outside.
    void CheckCellIndex(int ACol, int ARow, int Count = 1) const;
    // The base cell of a covered cell; the cell itself when it is not covered or when its
    // offsets lead outside the grid.
    void ResolveBase(int ACol, int ARow, int& C, int& R) const;
    // The base record of the merge that holds the cell, Base its cell; nullptr for a plain
    // cell (Base the cell itself), a covered cell whose base no longer reaches it included.
    TCellProperties* MergeBase(int ACol, int ARow, TPoint& Base) const;
    // Before rows ARow..ARow+RCount-1 leave the store: a merge that loses rows shrinks to
    // those it still covers; what is left of a merge whose base goes becomes plain cells.
    void ShrinkMergesForRemoval(int ARow, int RCount);
    // After RCount rows were inserted at ARow: a merge they fall into covers them too.
    void GrowMergesForInsertion(int ARow, int RCount);
    bool FWordWrap = true;  // word-wrap value of new cell properties
    bool FDestroyingGrid = false;

private:
    static void SetPlainCell(TCellProperties* P);
    bool defaultDrawing_ = false;
    int gridLineWidth_ = 1;
    TColor gridLineColor_ = 0xC0C0C0;
    int paintNumber_ = 1;
    bool lastRowIsFooter_ = false;
    int displTextRowLimit_ = 0;
    TDarAvodUndoRedo* undoRedo_ = nullptr;
    bool activeRowShow_ = false;
    TColor activeRowColor_ = clInfoBk;
};

// ---- Undo and redo of cell edits ------------------------------------------------------------

class TUndoRedoItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    AnsiString ClassName() const override { return "TUndoRedoItem"; }
    // The real row (hidden rows counted) and the real column.
    int Row = 0;
    int Col = 0;
    AnsiString Value;
    AnsiString OrigValue;
};

class TUndoRedoCollection : public TCollection {
public:
    TUndoRedoCollection()
        : TCollection([](TCollection* c) -> TCollectionItem* { return new TUndoRedoItem(c); }) {}
    AnsiString ClassName() const override { return "TUndoRedoCollection"; }
    TUndoRedoItem* Items(int i) const { return static_cast<TUndoRedoItem*>(TCollection::Items(i)); }
};

class TDarAvodUndoRedo : public TComponent {
public:
    explicit TDarAvodUndoRedo(TComponent* AOwner) : TComponent(AOwner) {}
    ~TDarAvodUndoRedo() override;
    AnsiString ClassName() const override { return "TDarAvodUndoRedo"; }

    // ACol the real column, ARow the display row (recorded as its real row).
    virtual void RegisterChange(int ACol, int ARow, const AnsiString& OrigValue,
                                const AnsiString& Value);
    // A change in a hidden row is written into the row and leaves the current cell alone.
    void Undo();
    void Redo();
    bool CanUndo() const { return level_ > 0; }
    bool CanRedo() const { return level_ < items_.Count(); }
    // Frees every change; nothing is left to undo or redo.
    void Reset();
    // The grid's rows changed places: each change goes to the real row NewRow gives for its
    // own, and is dropped when that is -1 (its row left the grid). ACol >= 0: only that real
    // column's cells moved.
    void RowsMoved(const std::function<int(int)>& NewRow, int ACol = -1);
    // Likewise for the real columns.
    void ColsMoved(const std::function<int(int)>& NewCol);
    // Two real rows traded places (a sort).
    void RowsExchanged(int ARow1, int ARow2, int ACol = -1);
    int Level() const { return level_; }
    TUndoRedoCollection* Items() { return &items_; }
    int MaxLevel = 0;

    TBaseGrid* Grid() const { return grid_; }
    void SetGrid(TBaseGrid* g) { grid_ = g; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // Raises "Grid index out of range" when the item's cell is no longer in the grid.
    void CheckTarget(const TUndoRedoItem* Item) const;
    // Writes the text into the item's cell and, unless its row is hidden, makes it current.
    void Apply(const TUndoRedoItem* Item, const AnsiString& Text);
    void Drop(int Index);
    TUndoRedoCollection items_;
    TBaseGrid* grid_ = nullptr;
    int level_ = 0;
};
