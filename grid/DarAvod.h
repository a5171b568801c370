#pragma once
#include <cstdint>
#include <unordered_set>
// The string grid ZIzeDavudaVeda. Its data side (construction, cell store, hidden rows and
// columns, row and column structure, cell objects, settings) is here; files, clipboard,
// sorting, editors, input and the full painter extend the same class.
//
// Index spaces: display rows (Row, RowCount, GetCellEx) and real rows (hidden rows counted);
// display columns (Col, ColCount) and real columns (the store's columns, hidden ones
// included). RemapRow/RemapRowInv/RemapCol/RemapColInv convert between them.
#include <array>
#include <memory>
#include <variant>
#include <vector>

#include "grid/BaseGrid.h"
#include "grid/DarAvod_events.h"
#include "grid/DarAvod_hint.h"
#include "grid/DarAvod_settings.h"
#include "grid/MiniHtml.h"
#include "grid/VekObj.h"
#include "grid/zegcheck.h"
#include "platform/classes/Filer.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/RichEdit.h"

class TCustomImageList;
class TTimer;
class TGridDropTarget;
struct TGridEditors;
class TGridDatePicker;
class THTMLHintWindow;

// ---- Cell objects -------------------------------------------------------------------------
enum TCellType {
    ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage,
    ctNode, ctRadio, ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress,
    ctComment, ctButton, ctBitButton, ctVirtCheckBox, ctRowCheckBox, ctProgressPie,
    ctSummary, ctRangeIndicator
};
enum TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };
enum TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
enum TStretchMode { noStretch, Stretch, StretchWithAspectRatio, Shrink, ShrinkWithAspectRatio };

using TCellVar = std::variant<std::monostate, int, double, AnsiString>;

// The one optional object of a cell (a picture, a check box, a node marker, ...). Kinds
// that draw colours keep them in CellBitmap and CellIcon as values, not objects.
class TCellGraphic : public TPersistent {
public:
    TCellGraphic() = default;
    // Frees what the object owns: CellBitmap of the bitmap, radio, picture, file picture
    // and bit-button kinds when CellCreated, the image list of ctImages always, the icon of
    // ctIcon when CellCreated.
    ~TCellGraphic() override;
    AnsiString ClassName() const override { return "TCellGraphic"; }
    // Copies the kind and values; not CellBitmap, CellIcon or CellVar.
    void Assign(TPersistent* Source) override;
    // An independent copy: owned objects are copied, borrowed ones shared.
    TCellGraphic* Clone() const;
    // Each turns the object into its kind with what it shows and where; the object does not
    // own what it is given (the grid's creating operations set CellCreated afterwards).
    void SetBitmap(TBitmap* Bitmap, bool Transparent, TCellHAlign HAlign, TCellVAlign VAlign);
    void SetIcon(TIcon* Icon, TCellHAlign HAlign, TCellVAlign VAlign);
    // The stretch mode goes to CellAngle, the padding to CellIndex.
    void SetPicture(TPicture* Picture, bool Transparent, TStretchMode StretchMode, int Padding,
                    TCellHAlign HAlign, TCellVAlign VAlign);
    void SetFilePicture(TFilePicture* Picture, bool Transparent, TStretchMode StretchMode, int Padding,
                        TCellHAlign HAlign, TCellVAlign VAlign);
    // Width in the low and height in the high 16 bits of CellIndex; not pressed.
    void SetButton(int Width, int Height, const AnsiString& Caption, TCellHAlign HAlign, TCellVAlign VAlign);
    void SetBitButton(int Width, int Height, const AnsiString& Caption, TBitmap* Glyph, TCellHAlign HAlign,
                      TCellVAlign VAlign);
    // ctDataCheckBox with Data, else ctCheckBox.
    void SetCheckBox(bool State, bool Data, bool Transparent, TCellHAlign HAlign, TCellVAlign VAlign);
    void SetImageIdx(int Index, TCellHAlign HAlign, TCellVAlign VAlign);
    void SetDataImage(int Index, TCellHAlign HAlign, TCellVAlign VAlign);
    // A new owned list for the cell (ACol, ARow), side by side when Direction is 0; OnChange
    // hears of every change of the list with that cell.
    TIntList* SetMultiImage(int ACol, int ARow, int Direction, TCellHAlign HAlign, TCellVAlign VAlign,
                            TIntListChangeEvent OnChange);
    // ctRotated with the angle brought into 0..360 (360 stays 360); what the object owned
    // as another kind is freed.
    void SetAngle(Smallint Angle);
    // The size a W x H picture takes in a cell by the stretch mode (CellAngle) and the
    // padding (CellIndex); a zero or negative side counts as ratio 1.
    TPoint PictureSize(int W, int H, int CellWidth, int CellHeight) const;
    // The colour a progress or pie object keeps as a value in CellBitmap or CellIcon.
    static TColor ColorOf(const TObject* Ref);
    // PictureSize of the object's picture; 0,0 for other kinds.
    TPoint GetPictureSize(int CellWidth, int CellHeight, bool HasText) const;

    TCellType CellType = ctNone;
    TObject* CellBitmap = nullptr;
    TObject* CellIcon = nullptr;
    TCellVAlign CellVAlign = vaTop;
    TCellHAlign CellHAlign = haLeft;
    int CellIndex = 0;
    bool CellTransparent = false;
    bool CellCreated = false;
    bool CellBoolean = false;
    int CellAngle = 0;
    double CellValue = 0;
    int CellErrFrom = 0;
    int CellErrLen = 0;
    AnsiString CellText;
    TCellVar CellVar;

private:
    bool OwnsBitmap() const;
    bool OwnsIcon() const;
    // Frees what the object owns and forgets it, before the object changes its kind.
    void FreeOwned();
};

// ---- Hidden rows --------------------------------------------------------------------------
// One hidden row: its real index, its height and its cells (one string per real column,
// with the cell's TCellProperties as the string's object).
class TGridItem : public TCollectionItem {
public:
    explicit TGridItem(TCollection* Collection);
    ~TGridItem() override;
    AnsiString ClassName() const override { return "TGridItem"; }
    int Idx() const { return idx_; }
    void SetIdx(int v) { idx_ = v; }
    int Height() const { return height_; }
    void SetHeight(int v) { height_ = v; }
    TStringList* Items() const { return items_; }
    // Takes the list over; the item frees it.
    void SetItems(TStringList* v);

private:
    int idx_ = 0;
    int height_ = 0;
    TStringList* items_;
};

// ---- Binary stream records ----------------------------------------------------------------
// The records of the binary grid stream, one holder class each; every holder writes and reads
// its own properties (ZIzeDavudaVeda::SaveToBinStream, LoadFromBinStream) and frees what it
// made. Col and Row are written whole, so that rows and columns past 65,535 keep their place.
class TGridPropIO : public TStreamedComponent {
public:
    TGridPropIO() : TStreamedComponent(nullptr) {}
    AnsiString ClassName() const override { return "TGridPropIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    int ColCount = 0;
    int RowCount = 0;
    AnsiString ColWidths;   // decimal numbers joined by ","
    AnsiString RowHeights;
    bool FullGrid = false;
    int ID = 0;
};

class TGridCellIO : public TStreamedComponent {
public:
    TGridCellIO() : TStreamedComponent(nullptr) {}
    AnsiString ClassName() const override { return "TGridCellIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    int Col = 0;
    int Row = 0;
    AnsiString Cell;
    bool HasProp = false;
};

class TGridCellPropIO : public TStreamedComponent {
public:
    explicit TGridCellPropIO(TBaseGrid* Grid);
    ~TGridCellPropIO() override;
    AnsiString ClassName() const override { return "TGridCellPropIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TCellProperties> CellProperties;
    bool HasGraphic = false;
};

class TGridGraphicIO : public TStreamedComponent {
public:
    TGridGraphicIO();
    ~TGridGraphicIO() override;
    AnsiString ClassName() const override { return "TGridGraphicIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TCellGraphic> CellGraphic;
};

// "Bitmap.Data": the bitmap's BMP stream after its four-byte length.
class TGridBMPIO : public TStreamedComponent {
public:
    TGridBMPIO();
    ~TGridBMPIO() override;
    AnsiString ClassName() const override { return "TGridBMPIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TBitmap> Bitmap;
};

// "Icon.Data": the icon's own stream.
class TGridIconIO : public TStreamedComponent {
public:
    TGridIconIO();
    ~TGridIconIO() override;
    AnsiString ClassName() const override { return "TGridIconIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TIcon> Icon;
};

// "Picture.Data": the graphic's class name as a short string, then the graphic's own stream.
class TGridPicIO : public TStreamedComponent {
public:
    TGridPicIO();
    ~TGridPicIO() override;
    AnsiString ClassName() const override { return "TGridPicIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TPicture> Picture;
};

// Only the file name is carried; a file missing when read keeps its name.
class TGridFilePicIO : public TStreamedComponent {
public:
    TGridFilePicIO();
    ~TGridFilePicIO() override;
    AnsiString ClassName() const override { return "TGridFilePicIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TFilePicture> Picture;
};

class TGridSLIO : public TStreamedComponent {
public:
    TGridSLIO();
    ~TGridSLIO() override;
    AnsiString ClassName() const override { return "TGridSLIO"; }
    void WriteProperties(TWriter& Writer) override;
    bool ReadProperty(TReader& Reader, const AnsiString& Name) override;
    std::unique_ptr<TStringList> Strings;
};

// ---- Panels below the cells ---------------------------------------------------------------
// The floating footer's strip (DarAvod_footer.cpp): the grid's last row kept in view, one
// column's cell of the current row, or a template filled from the current row.
class TFooterPanel : public TCustomControl {
public:
    explicit TFooterPanel(ZIzeDavudaVeda* AOwner);
    AnsiString ClassName() const override { return "TFooterPanel"; }
    // The column of the last hint shown, -1 for none.
    int LastHintX = -1;
    // The template with each "<#n>" replaced by the current row's cell of column n; a tag
    // that names no column gives nothing, an unclosed one stays as it is.
    AnsiString HTMLColReplace(AnsiString S);
    // 1 + the column under client x (columns summed from 0, scrolling ignored); 0 at x = 0,
    // -1 right of the last column.
    int ColumnIndexAt(int X) const;
    void Dispatch(TMessage& Message) override;

protected:
    void Paint() override;
    void CreateWnd() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    // The footer's width: the fixed columns and the scrolled ones from LeftCol on.
    int FooterWidth() const;
    void PaintLastRow(const TRect& Area);
    void PaintPreview(const TRect& Area);
    // Right to left the footer is its left-to-right picture mirrored about the client's
    // right edge (text stays upright): a pixel column x goes to right - 1 - x, a rectangle
    // [l, r) to [right - r, right - l). rtlRight_ is that edge while painting so, else -1.
    int MirrorX(int X) const { return rtlRight_ < 0 ? X : rtlRight_ - 1 - X; }
    TRect Mirrored(const TRect& R) const;
    ZIzeDavudaVeda* grid_;
    int rtlRight_ = -1;
};

// The search bar along the grid's bottom edge: close button, edit, find next, find previous,
// highlight toggle and match-case box. Its controls exist from construction on, so that the
// bar is configured and driven the same with or without a window.
class TSearchPanel : public TCustomPanel {
public:
    explicit TSearchPanel(TComponent* AOwner);
    AnsiString ClassName() const override { return "TSearchPanel"; }
    // The bottom colour of a vertical gradient from Color; clNone fills plainly.
    TColor ColorTo() const { return colorTo_; }
    void SetColorTo(TColor Value);
    TEdit* Edit() const { return edit_; }
    TDarAvodButton* FindNextButton() const { return findNext_; }
    TDarAvodButton* FindPrevButton() const { return findPrev_; }
    TDarAvodButton* HighlightButton() const { return highlight_; }
    TDarAvodButton* CloseButton() const { return close_; }
    TCheckBox* MatchCaseBox() const { return matchCase_; }
    // Copies of the footer's captions and hints.
    AnsiString FindNextCaption, FindPrevCaption, HighLightCaption, MatchCaseCaption;
    AnsiString HintClose, HintFindNext, HintFindPrev, HintHighlight;
    // Each control's hint from the copies, shown only when not empty.
    void ApplyHints();
    void EditChange(TObject* Sender);
    void ForwardClick(TObject* Sender);
    void BackwardClick(TObject* Sender);
    void ExitClick(TObject* Sender);
    void HighlightClick(TObject* Sender);
    TNotifyEvent OnEditChange, OnForwardClick, OnBackwardClick, OnExitClick, OnHighlightClick;

protected:
    void Paint() override;

private:
    TColor colorTo_ = clNone;
    TEdit* edit_;
    TDarAvodButton *findNext_, *findPrev_, *close_, *highlight_;
    TCheckBox* matchCase_;
};

// The flat frame of a grid-like window: a frame-coloured line just inside the edge, and
// the edge itself in the parent's colour, so the control sits flat on its form.
void PaintFlatFrame(TCanvas* Canvas, int Width, int Height, TColor Frame, TWinControl* Parent);

// ---- Rich editor and edit link ---------------------------------------------------------------
class TGridTransEdit;

class ZIzeDavudaVeda;
class TForm;

// The grid's rich edit. A grid owns two: a hidden converter rich-text cells pass through for
// their plain text and size, and the editor of edRichEdit cells. The owner must be a grid
// (EInvalidCast otherwise).
class TVekRichEdit : public TRichEdit {
public:
    explicit TVekRichEdit(TComponent* AOwner);
    AnsiString ClassName() const override { return "TVekRichEdit"; }
    // The vertical offset of the selected characters: 0, -40 or +40 twips.
    void SelNormal() { SelFormat(0); }
    void SelSubscript() { SelFormat(-40); }
    void SelSuperscript() { SelFormat(40); }
    bool IsSelNormal() { return SelOffset() == 0; }
    bool IsSelSubscript() { return SelOffset() == -40; }
    bool IsSelSuperscript() { return SelOffset() == 40; }
    // While locked (the grid loading a cell into it) the editor grows no row.
    void Lock() { locked_ = true; }
    void Unlock() { locked_ = false; }
    bool Locked() const { return locked_; }
    // Recreates the window, if it has one.
    void ReCreate();
    // The size the content last asked for.
    int ReqWidth() const { return reqWidth_; }
    int ReqHeight() const { return reqHeight_; }
    void Dispatch(TMessage& Message) override;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;

private:
    void SelFormat(int Offset);
    int SelOffset();
    void RequestResize(const TRect& R);
    ZIzeDavudaVeda* grid_;
    bool locked_ = false;
    int reqWidth_ = 0, reqHeight_ = 0;
};

enum TEditStyle { esInplace, esPopup };

// An application's own editor for edCustom cells. The grid creates, places, fills and
// focuses it through the virtual operations; the editor's key-down event calls EditKeyDown
// so that the keys that leave a cell go back to the grid. While active, the editor control
// runs behind the grid's SubclassProc (Tab and arrows reach it); RestoreWinProc undoes that.
class TEditLink : public TComponent {
public:
    explicit TEditLink(TComponent* AOwner) : TComponent(AOwner) {}
    ~TEditLink() override;
    AnsiString ClassName() const override { return "TEditLink"; }

    virtual void EditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    virtual TWinControl* GetEditControl() { return nullptr; }
    virtual void CreateEditor(TWinControl* AParent) {}
    virtual void DestroyEditor() {}
    virtual void SetFocus(bool Value);
    virtual void SetRect(TRect R);
    virtual void SetVisible(bool Value);
    virtual void SetProperties() {}
    virtual void SetCellProps(TColor AColor, TFont* AFont) {}
    virtual AnsiString GetEditorValue() { return AnsiString(); }
    virtual void SetEditorValue(const AnsiString& S) {}

    void EditExit(TObject* Sender);
    void FormExit(TObject* Sender);
    void HideEditor();
    AnsiString GetCellValue();
    void SetCellValue(const AnsiString& S);
    TWinControl* GetParent();
    void RestoreWinProc();

    ZIzeDavudaVeda* Grid() const { return grid_; }
    void SetGrid(ZIzeDavudaVeda* G) { grid_ = G; }
    TGridCoord EditCell() const { return editCell_; }
    void SetEditCell(TGridCoord C) { editCell_ = C; }
    TForm* PopupForm() const { return popupForm_; }
    void SetPopupForm(TForm* F) { popupForm_ = F; }
    bool ForcedExit() const { return forcedExit_; }

    bool WantKeyLeftRight = false;
    bool WantKeyUpDown = false;
    bool WantKeyHomeEnd = false;
    bool WantKeyPriorNext = false;
    bool WantKeyReturn = false;
    bool WantKeyEscape = false;
    TEditStyle EditStyle = esInplace;
    int PopupWidth = 0, PopupHeight = 0;
    int Tag = 0;
    bool AutoPopupWidth = false;
    int PopupLeft = -1, PopupTop = -1;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    ZIzeDavudaVeda* grid_ = nullptr;
    TForm* popupForm_ = nullptr;
    bool forcedExit_ = false;
    TGridCoord editCell_{-1, -1};
    TWinControl* subclassed_ = nullptr;  // the control running behind SubclassProc
};

// ---- The grid -------------------------------------------------------------------------------
enum TGridLook { glStandard, glSoft, glClassic, glDOZ, glXP, glListView };
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
enum TScrollType { ssNormal, ssFlat, ssEncarta };
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
enum TGridExportState { esExportStart, esExportNewRow, esExportDone, esExportSelRow, esExportFail };
enum TGridImportState { isImportStart, isImportNewRow, isImportDone, isImportSelRow };
enum TClipOperation { coCut, coCopy };
// The options of Find, bit for bit (the search bar builds its sets as numbers from them).
enum TFindParam {
    fnMatchCase, fnMatchFull, fnMatchRegular, fnDirectionLeftRight, fnMatchStart, fnFindInCurrentRow,
    fnFindInCurrentCol, fnIncludeFixed, fnAutoGoto, fnIgnoreHTMLTags, fnBackward,
    fnIncludeHiddenColumns, fnFindInPresetCol, fnFindInPresetRow
};
using TFindParameters = TFlagSet<TFindParam>;

// Printing: the two drawing runs and the two that only count pages.
enum TPrintMethod { prPreview, prPrint, prCalcPrint, prCalcPreview };

class ZIzeDavudaVeda : public TBaseGrid, public TDarAvodEvents {
public:
    explicit ZIzeDavudaVeda(TComponent* AOwner);
    ~ZIzeDavudaVeda() override;
    AnsiString ClassName() const override { return "ZIzeDavudaVeda"; }

    // Copies settings and cells of another ZIzeDavudaVeda; any other source is ignored.
    void Assign(TPersistent* Source) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;
    void UpdateScrollBars(bool Force);
    TInplaceEdit* GetInplaceEditor() const { return InplaceEditor(); }

    // ---- Counts, fixed areas, current row ----
    int GetRowCountEx() const { return TBaseGrid::RowCount(); }
    void SetRowCountEx(int Value);
    int GetColCountEx() const { return TBaseGrid::ColCount(); }
    void SetColCountEx(int Value);
    int GetFixedRowsEx() const;
    void SetFixedRowsEx(int Value);
    int GetFixedColsEx() const;
    void SetFixedColsEx(int Value);
    int GetDefRowHeightEx() const { return TBaseGrid::DefaultRowHeight(); }
    void SetDefRowHeightEx(int Value);
    int GetFixedColWidth() const { return ColWidths(0); }
    void SetFixedColWidth(int Value);
    int GetFixedRowHeight() const { return fixedRowHeight_; }
    void SetFixedRowHeight(int Value);
    bool GetWordWrapEx() const { return FWordWrap; }
    void SetWordWrapEx(bool Value);
    int GetRowEx() const { return TBaseGrid::Row(); }
    void SetRowEx(int ARow);
    // The grid's properties go through the accessors above.
    int RowCount() const { return GetRowCountEx(); }
    void SetRowCount(int v) { SetRowCountEx(v); }
    int ColCount() const { return GetColCountEx(); }
    void SetColCount(int v) { SetColCountEx(v); }
    int FixedRows() const { return GetFixedRowsEx(); }
    void SetFixedRows(int v) { SetFixedRowsEx(v); }
    int FixedCols() const { return GetFixedColsEx(); }
    void SetFixedCols(int v) { SetFixedColsEx(v); }
    int DefaultRowHeight() const { return GetDefRowHeightEx(); }
    void SetDefaultRowHeight(int v) { SetDefRowHeightEx(v); }
    int FixedColWidth() const { return GetFixedColWidth(); }
    int FixedRowHeight() const { return GetFixedRowHeight(); }
    bool WordWrap() const { return GetWordWrapEx(); }
    void SetWordWrap(bool v) { SetWordWrapEx(v); }
    int Row() const { return GetRowEx(); }
    void SetRow(int v) { SetRowEx(v); }
    int FixedFooters() const { return fixedFooters_; }
    void SetFixedFooters(int Value);
    int FixedRightCols() const { return fixedRightCols_; }
    void SetFixedRightCols(int Value);
    ZV_STORED(bool, FixedRowAlways, false);
    ZV_STORED(bool, FixedColAlways, false);

    // ---- Inserting, removing, clearing (display rows, store columns) ----
    virtual void InsertRows(int RowIndex, int RCount);
    virtual void InsertCols(int ColIndex, int CCount);
    void AddRow();
    void AddColumn();
    virtual void RemoveRows(int RowIndex, int RCount);
    virtual void RemoveRowsInternal(int RowIndex, int RCount);
    void IRemoveRows(int RowIndex, int RCount, bool AdjustHidden);
    // Moves the rows behind up over the removed ones; frees nothing and leaves the real
    // indexes of hidden rows alone (its caller hides rows).
    virtual void RemoveRowsEx(int RowIndex, int RCount);
    virtual void RemoveCols(int ColIndex, int CCount);
    void RemoveDuplicates(int ACol, bool CaseSensitive);
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    virtual void ClearRect(int ACol1, int ARow1, int ACol2, int ARow2);
    void ClearRows(int RowIndex, int RCount);
    void ClearCols(int ColIndex, int CCount);
    void ClearNormalRows(int RowIndex, int RCount);
    void ClearNormalCols(int ColIndex, int CCount);
    void ClearNormalCells();
    void ClearSelection();
    void Clear();
    int GetSaveStartCol() const;
    int GetSaveStartRow() const;
    int GetSaveEndCol() const;
    int GetSaveEndRow() const;
    int GetSaveColCount() const;
    int GetSaveRowCount() const;
    virtual void DoCalcFooter(int ACol);
    virtual void CalcFooter(int ACol) { DoCalcFooter(ACol); }
    void UpdateFooter();
    void FloatFooterUpdate() override;

    // ---- Hidden rows and columns (real indexes) ----
    int RemapRow(int ARow) const;
    int RemapRowInv(int ARow) const;
    int RemapCol(int ACol) const;
    int RemapColInv(int ACol) const;
    int RealRowIndex(int ARow) const override { return RemapRowInv(ARow); }
    int DisplRowIndex(int ARow) const override { return RemapRow(ARow); }
    int RealColIndex(int ACol) const { return RemapCol(ACol); }
    int DisplColIndex(int ACol) const override { return RemapColInv(ACol); }
    int StoreCol(int ACol) const override { return RemapCol(ACol); }
    int GetRealRow() const { return RemapRowInv(Row()); }
    int GetRealCol() const { return RemapCol(Col()); }
    bool IsHiddenRow(int ARow) const override;
    int NumHiddenRows() const;
    int TotalRowCount() const { return RowCount() + NumHiddenRows(); }
    int GetAllRowCount() const { return TotalRowCount(); }
    TStringList* HiddenRow(int ARow) const;
    bool IsHiddenColumn(int ACol) const;
    int NumHiddenColumns() const { return hiddenColCount_; }
    int TotalColCount() const { return ColCount() + hiddenColCount_; }
    int GetAllColCount() const { return TotalColCount(); }
    bool GetVisibleCol(int ACol) const;
    void SetVisibleCol(int ACol, bool Value);
    int GetAllColWidths(int ACol) const;
    void SetAllColWidths(int ACol, int Width);
    AnsiString GetCellsEx(int ACol, int ARow);
    void SetCellsEx(int ACol, int ARow, const AnsiString& Value) override;
    TObject* GetObjectsEx(int ACol, int ARow);
    void SetObjectsEx(int ACol, int ARow, TObject* AObject);
    void HideRow(int ARow) { HideRows(ARow, ARow); }
    void HideRows(int FromRow, int ToRow);
    // Hides the listed real rows in one pass.
    void HideRowList(TIntList* List);
    void HideRowsEx(int FromRow, int ToRow);
    void UnHideRow(int ARow);
    void UnHideRows(int FromRow, int ToRow);
    void UnHideRowsAll();
    void UnHideRowList();
    void HideSelectedRows();
    void HideUnSelectedRows();
    void HideColumn(int ACol) { HideColumns(ACol, ACol); }
    void HideColumns(int FromCol, int ToCol);
    void UnHideColumn(int ACol) { UnHideColumns(ACol, ACol); }
    void UnHideColumns(int FromCol, int ToCol);
    void UnHideColumnsAll();
    static constexpr int MaxHiddenColumns = 512;

    // ---- Moves and swaps (display positions; the real rows and columns shown there move) ----
    // The first column move records the column order (SetColumnOrder).
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void SwapColumns(int ACol1, int ACol2);
    void SwapRows(int ARow1, int ARow2);
    // Entry i: the column shown at i before any move.
    TIntList* ColumnOrder() const { return columnOrder_.get(); }
    void SetColumnOrder();
    // Moves the columns back into the recorded order; a list that is no permutation of the
    // current columns is left alone.
    void ResetColumnOrder();
    // Runs of equal texts become merges; without MainMerge only inside the vertical merges
    // the rows share already. A one-cell run of a row becomes a base cell with spans 0.
    void MergeColumnCells(int ACol, bool MainMerge);
    void MergeRowCells(int ARow, bool MainMerge);
    void SplitColumnCells(int ACol);
    void SplitRowCells(int ARow);
    void SplitAllCells();
    // Running numbers from 1 on the first non-fixed row or column.
    void AutoNumberCol(int ACol);
    void AutoNumberRow(int ARow);
    // Joins ACol2's texts onto ACol1's (store columns) and removes ACol2.
    void MergeCols(int ACol1, int ACol2, const AnsiString& Separator);
    // The row exchange of the sorts: the sort column's cells alone with SingleColumn, else
    // whole rows with their heights, selection flags (when rows move on sort) and the
    // followed current row.
    virtual void SortSwapRows(int ARow1, int ARow2);

    // ---- Sorting rows (DarAvod_sort.cpp); real columns, display rows ----
    // Rows are exchanged in place through SortSwapRows, never copied out: a sort adds three
    // temporary rows behind the last (the pivot lives in one) and removes them however it
    // ends. A sort column or index entry outside the columns raises EDarAvodError before
    // anything changes. The cross-reference (SortXRef) remembers where each row stood when
    // it was last reset, for QUnSort.
    // The style, prefix and suffix a column compares by; OnGetFormat may change them.
    virtual void GetColFormat(int ACol, TSortStyle& AStyle, AnsiString& APrefix, AnsiString& ASuffix);
    // -1, 0 or 1: ARow1's cell against ARow2's (1: ARow1 is greater). Direction places blanks.
    int Compare(int ACol, int ARow1, int ARow2, TSortDirection Direction);
    // Compare by SortSettings.Direction; with Full a tie goes on to the columns right of ACol.
    int CompareLine(int ACol, int ARow1, int ARow2);
    // By sort index entry Index (its own direction), ties going on to the later entries.
    int CompareLineIndexed(int Index, int ARow1, int ARow2);
    // Swaps two rows standing in the wrong order for the last sort's direction.
    bool SortLine(int ACol, int ARow1, int ARow2);
    // Adjacent swaps until none is needed; no tie-break columns.
    void SortByColumn(int ACol);
    // The partitioning of FromRow..ToRow; without a sort's temporary rows they run as QuickSort.
    void QuickSortRows(int ACol, int FromRow, int ToRow);
    void QuickSortRowsIndexed(int FirstEntry, int FromRow, int ToRow);
    // Self-contained: temporary rows and hidden columns around the partitioning only.
    void QuickSort(int ACol, int FromRow, int ToRow);
    void QuickSortIndexed(int FromRow, int ToRow);
    // The whole grid between the fixed rows and the footers, under the update lock.
    virtual void QSort();
    virtual void QSortIndexed();
    // Only the children of each expanded node with two or more children.
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    // Puts the rows back where they stood when the cross-reference was last reset.
    virtual void QUnSort();
    void InitSortXRef();
    TIntList* SortXRef() const { return sortWork_.get(); }
    // Rows in the order before the last sort, through the cross-reference. The real row of
    // the row that stood at ARow before the sort (ARow itself past the list).
    int SortedRowIndex(int ARow);
    // Where the row that stood at ARow before the sort stands now: ARow with an empty list,
    // the list's length when no row came from there.
    int UnSortedRowIndex(int ARow);
    // The cell of the row that stood at ARow before the sort.
    AnsiString GetUnSortedCell(int ACol, int ARow);
    void SetUnSortedCell(int ACol, int ARow, const AnsiString& Value);
    // Rows FromRow..ToRow back into cross-reference order (PassThrough is unused).
    void QuickSortRowsRef(int PassThrough, int FromRow, int ToRow);
    // A click on the sort row over real column ACol: OnCanSort, then sort by it (or by the
    // sort index with IndexShow; Shift adds the column), undo, OnClickSort.
    void SortByHeaderClick(int ACol, TShiftState Shift);
    // Opens the fixed-cell editor over a header cell (display coordinates); the editor shown
    // over another cell first ends its edit, which may refuse.
    void StartFixedEdit(int ACol, int ARow);
    TGridTransEdit* FixedEditor() const { return fixedEdit_; }

private:
    class TSortRun;
    void CheckSortColumn(int ACol) const;
    void CheckSortIndexes() const;
    void PartitionRows(int ACol, int FirstEntry, bool Indexed, int Low, int High);
    void QSortGroupInternal(bool Indexed);
    int sortSign_ = 1;            // +1 ascending, -1 descending: the last run's direction
    bool sortRowsAdded_ = false;  // a sort's three temporary rows stand behind the last row

public:

    // ---- Sizing to the cells (display columns and rows) ----
    // Measured in the fixed font for fixed cells, else the grid's, as GetCellColor leaves
    // it, plus the text offset; results pass the auto-size limits (Loaded sets a minimum
    // column width of 10 and a minimum row height of DefaultRowHeight).
    void AutoSizeCells(bool DoFixed, int ExtraWidth, int ExtraHeight);
    void AutoSizeColumns(bool DoFixed, int Extra);
    void AutoSizeCol(int ACol) { SizeToWidth(ACol, false); }
    void SizeToWidth(int ACol, bool GrowOnly);
    void AutoSizeRows(bool DoFixed, int Extra);
    void AutoSizeRow(int ARow) { SizeToHeight(ARow, false); }
    void SizeToHeight(int ARow, bool GrowOnly);
    void SizeToLines(int ARow, int Lines, int Extra);
    // Width and height of a cell's text (store column) in the canvas font; WordWrap wraps
    // it at the column's width less the text offset. Mini-HTML is measured stripped,
    // rich text by its plain text.
    // A rotated cell (ctRotated) gives the box its turned text takes, 12 px of margin included.
    TPoint GetCellTextSize(int ACol, int ARow, bool WordWrap);
    // The box around a W x H text turned by Angle degrees, with 12 px of margin.
    static TPoint RotatedTextBox(int W, int H, int Angle);
    // 1 unless Multilinecells; else the most text lines among the row's cells.
    int MaxLinesInRow(int ARow);
    virtual void UpdateAutoColSize(int ACol, int& Width);
    TPoint XYOffset() const { return xyOffset_; }

    // ---- Row nodes (rows are real indexes, queries take display rows) ----
    // A shown row of the grid only; a node already on the row is replaced.
    void AddNode(int ARow, int Span);
    void AddSummary(int ARow);
    void RemoveNode(int ARow);
    bool IsNode(int ARow);
    bool IsSummary(int ARow);
    bool GetNodeState(int ARow);
    void SetNodeState(int ARow, bool Contracted);
    int GetNodeLevel(int ARow);
    int GetNodeSpan(int ARow);
    void SetNodeSpan(int ARow, int Span);
    void UpdateNodeSpan(int ARow, int Delta);
    void ExpandNode(int ARow);
    void ContractNode(int ARow);
    void ExpandAll();
    void ContractAll();
    int GetParentRow(int ARow);
    void InsertNormalRow(int ARow);
    void RemoveNormalRow(int ARow);
    // Real row: a row inserted at its display position + Offset, or the row removed, inside
    // the node that holds it; the node and its ancestors widen or narrow and open.
    void InsertChildRow(int ARow, int Offset);
    void RemoveChildRow(int ARow);
    // Tree-line shape of a display row: 0 node row, 2 when the next row lies as deep or
    // deeper, 1 otherwise (also the last row above the footers).
    int GetNodeSpanType(int ARow);
    // Whether client x position X falls on the display row's node glyph.
    bool InNodeRect(int ARow, int X);
    // Brings a cell into view, centred, when it is not shown.
    void ScrollInView(int ACol, int ARow);
    int NodeIndent(int ARow) override;
    int NodeCount() const { return nodeCount_; }

    // ---- Update lock and notifications ----
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }
    virtual void CellsChanged(const TRect& R);
    virtual void CellsLoaded() { CalcFooter(-1); }
    void RegisterNotifier(TGridChangeNotifier* Notifier);
    void UnRegisterNotifier(TGridChangeNotifier* Notifier);
    virtual void ExportNotification(TGridExportState State, int ARow) {}
    void CellControlsUpdate();
    void HideInplaceEdit();
    // The open special editor lost the focus to NewFocus: another window (another program's,
    // or another top-level window of the program) ends its edit as another control does.
    void EditControlFocusLeft(TWinControl* Editor, HWND NewFocus);
    // Closing the text editor from outside the editing ends a pending edit: what the editor
    // holds is validated now (a refused text leaves the cell as it was), none is left pending.
    void HideEditor() override;

    // ---- Row and column selection flags ----
    bool GetRowSelect(int ARow);
    void SetRowSelect(int ARow, bool Value);
    bool GetColSelect(int ACol);
    void SetColSelect(int ACol, bool Value);
    void SelectToRowSelect(bool All);
    void SelectToColSelect(bool All);
    void ClearRowSelect();
    void ClearColSelect();
    int GetRowSelectCount();
    int GetColSelectCount();
    // Without disjunct selection these set the grid's selection; with it, the flags.
    void SelectRows(int ARow, int Count);
    void SelectCols(int ACol, int Count);
    // (ToCol, ToRow) becomes the current cell.
    void SelectRange(int FromCol, int ToCol, int FromRow, int ToRow);
    // Only the selection leaves the grid; Col and Row stay on their cell.
    void HideSelection();
    void UnHideSelection();

    // ---- Typed values ----
    int GetInts(int ACol, int ARow);
    void SetInts(int ACol, int ARow, int Value);
    double GetFloats(int ACol, int ARow);
    void SetFloats(int ACol, int ARow, double Value);
    double GetAllFloats(int ACol, int ARow);
    // By real row, hidden rows included (SetCellsEx).
    void SetAllFloats(int ACol, int ARow, double Value);
    // Dates of 0 and below are written only with WriteZeroDates; reading lets the
    // conversion error through.
    void SetDates(int ACol, int ARow, TDateTime Value);
    TDateTime GetDates(int ACol, int ARow);
    void SetTimes(int ACol, int ARow, TDateTime Value);
    TDateTime GetTimes(int ACol, int ARow);
    ZV_STORED(bool, WriteZeroDates, true);
    bool GetRowModified(int ARow) const;
    void SetRowModified(int ARow, bool Value);
    // Every row unmarked; the marks' column is painted again.
    void ClearModifiedRows();
    // The last print layout (0.1 mm): a column's printed width and its left edge, for
    // columns 0 to 511 or up to the grid's last; others raise EDarAvodError.
    int GetPrintColWidth(int ACol) const;
    int GetPrintColOffset(int ACol) const;
    ZV_STORED(AnsiString, FloatFormat, "%.2f");
    // Column statistics over display rows, or over real rows (hidden ones counted) when the
    // range reaches past the shown rows. Covered cells, and while grouped node and summary
    // rows, do not count; cells that are no number are left out. Avg divides by every row of
    // the range. Min and Max leave empty cells out and raise EDarAvodError when the first
    // value is no number; with no value they give 0.
    double ColumnSum(int ACol, int FromRow, int ToRow);
    double ColumnAvg(int ACol, int FromRow, int ToRow);
    double ColumnMin(int ACol, int FromRow, int ToRow);
    double ColumnMax(int ACol, int FromRow, int ToRow);
    // Row statistics over base cells; Min and Max start from (FromCol, ARow), which must
    // hold a number.
    double RowSum(int ARow, int FromCol, int ToCol);
    double RowAvg(int ARow, int FromCol, int ToCol);
    double RowMin(int ARow, int FromCol, int ToCol);
    double RowMax(int ARow, int FromCol, int ToCol);

    // ---- Marks, checks and fills (store columns, display rows) ----
    // An area is checked whole before any cell changes: a reversed one is empty and does
    // nothing, one outside the grid raises EDarAvodError.
    AnsiString HilightText(bool DoCase, const AnsiString& Text, const AnsiString& Hi);
    AnsiString UnHilightText(const AnsiString& Text);
    AnsiString MarkText(bool DoCase, const AnsiString& Text, const AnsiString& Mark);
    AnsiString UnMarkText(const AnsiString& Text);
    void MarkCells(const AnsiString& Text, const AnsiString& Tag, bool DoCase, int FromCol, int FromRow,
                   int ToCol, int ToRow);
    void UnMarkCells(const AnsiString& Tag, int FromCol, int FromRow, int ToCol, int ToRow);
    void HilightInCell(bool DoCase, int ACol, int ARow, const AnsiString& Text);
    void HilightInCol(bool Fixed, bool DoCase, int ACol, const AnsiString& Text);
    void HilightInRow(bool Fixed, bool DoCase, int ARow, const AnsiString& Text);
    void HilightInGrid(bool Fixed, bool DoCase, const AnsiString& Text);
    void UnHilightInCell(int ACol, int ARow);
    void UnHilightInCol(bool Fixed, int ACol);
    void UnHilightInRow(bool Fixed, int ARow);
    void UnHilightInGrid(bool Fixed);
    void MarkInCell(bool DoCase, int ACol, int ARow, const AnsiString& Text);
    void MarkInCol(bool Fixed, bool DoCase, int ACol, const AnsiString& Text);
    void MarkInRow(bool Fixed, bool DoCase, int ARow, const AnsiString& Text);
    void MarkInGrid(bool Fixed, bool DoCase, const AnsiString& Text);
    void UnMarkInCell(int ACol, int ARow);
    void UnMarkInCol(bool Fixed, int ACol);
    void UnMarkInRow(bool Fixed, int ARow);
    void UnMarkInGrid(bool Fixed);
    // Runs the cell checker: true when the text stayed as it was (always without a checker).
    bool CheckCell(int ACol, int ARow);
    bool CheckCells(int FromCol, int FromRow, int ToCol, int ToRow);
    bool CheckCol(bool Fixed, int ACol);
    bool CheckRow(bool Fixed, int ARow);
    bool CheckGrid(bool Fixed);
    void TextFill(bool Fixed, const AnsiString& Text);
    void RandomFill(bool Fixed, int Max);
    void LinearFill(bool Fixed);

    // ---- Headers ----
    TStringList* ColumnHeaders() const { return columnHeaders_.get(); }
    void SetColumnHeaders(TStrings* Value);
    TStringList* RowHeaders() const { return rowHeaders_.get(); }
    void SetRowHeaders(TStrings* Value);
    void ClearColumnHeaders();
    void ShowColumnHeaders();
    void ClearRowHeaders();
    void ShowRowHeaders();

    // ---- Cell attributes (store column, display row) ----
    // Reading a cell without properties gives the default and creates nothing, except
    // GetReadOnly and GetWordWraps; writing creates them and repaints the cell.
    TColor GetColors(int ACol, int ARow);
    void SetColors(int ACol, int ARow, TColor Value);
    TColor GetColorsTo(int ACol, int ARow);
    void SetColorsTo(int ACol, int ARow, TColor Value);
    TColor GetFontColors(int ACol, int ARow);
    void SetFontColors(int ACol, int ARow, TColor Value);
    TFontStyles GetFontStyles(int ACol, int ARow);
    void SetFontStyles(int ACol, int ARow, TFontStyles Value);
    AnsiString GetFontNames(int ACol, int ARow);
    void SetFontNames(int ACol, int ARow, const AnsiString& Value);
    int GetFontSizes(int ACol, int ARow);
    void SetFontSizes(int ACol, int ARow, int Value);
    TAlignment GetAlignments(int ACol, int ARow);
    void SetAlignments(int ACol, int ARow, TAlignment Value);
    bool GetReadOnly(int ACol, int ARow);
    void SetReadOnly(int ACol, int ARow, bool Value);
    bool GetWordWraps(int ACol, int ARow);
    void SetWordWraps(int ACol, int ARow, bool Value);
    // Over the real columns from FixedCols on, hidden ones included. clNone frees the
    // cells' properties instead (attributes, merges, objects and control links).
    void SetRowColor(int ARow, TColor AColor);
    void SetRowColorTo(int ARow, TColor AColor);
    void SetRowFontColor(int ARow, TColor AColor);
    void RepaintRow(int ARow);
    void RepaintCol(int ACol);
    // Cell rectangle; the whole grid when a corner is scrolled out of view.
    void RepaintRect(const TGridRect& R);

    // ---- Current cell and text forms ----
    // The current cell (its base cell when covered), mapped to its store column once.
    virtual AnsiString GetCurrentCell();
    virtual void SetCurrentCell(const AnsiString& Value);
    virtual void SetEditCell(const AnsiString& Value);
    AnsiString GetStrippedCell(int ACol, int ARow);
    WideString GetWideCells(int ACol, int ARow);
    // Writes the cell's own slot raw, also on a covered cell.
    void SetWideCells(int ACol, int ARow, const WideString& Value);
    bool IsWideCell(int ACol, int ARow);
    // The first shown cell, row by row, whose stored text is S; ACol is its store column.
    bool IsCell(const AnsiString& S, int& ACol, int& ARow);
    // Display column and row.
    bool IsSelected(int ACol, int ARow);
    // The selected cells: TAB between cells, CR LF between rows, nothing after the last;
    // rich-text cells give their plain text.
    AnsiString SelectedText();
    // Rich-text cells (store column): the cell's document into the rich edit (cleared for an
    // empty cell), the rich edit's document as text, and into the cell.
    void CellToRich(int ACol, int ARow, TRichEdit* RichEdit);
    AnsiString RichToString(TRichEdit* RichEdit);
    void RichToCell(int ACol, int ARow, TRichEdit* RichEdit);
    TVekRichEdit* RichEdit() const { return richEdit_; }

    // ---- Cell objects and controls ----
    TCellGraphic* CreateCellGraphic(int ACol, int ARow);
    bool FreeCellGraphic(int ACol, int ARow);
    virtual TCellGraphic* GetCellGraphic(int ACol, int ARow);
    virtual TCellType GetCellType(int ACol, int ARow);
    bool RemoveCellGraphic(int ACol, int ARow, TCellType Kind);
    bool HasDataCell(int ACol, int ARow);
    bool HasStaticEdit(int ACol, int ARow);
    void AddCheckBox(int ACol, int ARow, bool State, bool Data);
    void RemoveCheckBox(int ACol, int ARow);
    bool HasCheckBox(int ACol, int ARow);
    bool HasDataCheckBox(int ACol, int ARow);
    bool GetCheckBoxState(int ACol, int ARow, bool& State);
    bool SetCheckBoxState(int ACol, int ARow, bool State);
    void CheckAll(int ACol);
    void UnCheckAll(int ACol);
    virtual bool ToggleCheck(int ACol, int ARow, bool FromClick);
    bool ToggleCheckBox(int ACol, int ARow);
    bool IsInCheckBox(int ACol, int ARow, int X, int Y);
    // Options stay the caller's; CreateRadio's list belongs to the cell.
    void AddRadio(int ACol, int ARow, int Direction, int Default, TStrings* Options);
    TStringList* CreateRadio(int ACol, int ARow, int Direction, int Default);
    bool GetRadioIdx(int ACol, int ARow, int& Index);
    bool SetRadioIdx(int ACol, int ARow, int Index);
    TStrings* GetRadioStrings(int ACol, int ARow);
    bool IsRadio(int ACol, int ARow);
    // The next option into the cell; a group without options is left alone.
    void ToggleRadio(int ACol, int ARow, bool FromClick);
    bool RemoveRadio(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctRadio); }
    void AddButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption,
                   TCellHAlign HAlign, TCellVAlign VAlign);
    // A button showing Glyph (the caller's) beside its caption.
    void AddBitButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption, TBitmap* Glyph,
                      TCellHAlign HAlign, TCellVAlign VAlign);
    // The same with a new empty glyph that the cell owns, returned for the caller to draw.
    TBitmap* CreateBitButton(int ACol, int ARow, int Width, int Height, const AnsiString& Caption,
                             TCellHAlign HAlign, TCellVAlign VAlign);
    // Display column.
    void SetButtonText(int ACol, int ARow, const AnsiString& Caption);
    void PushButton(int ACol, int ARow, bool Pressed);
    bool HasButton(int ACol, int ARow);
    bool RemoveButton(int ACol, int ARow);
    void AddMarker(int ACol, int ARow, int From, int Len);
    void RemoveMarker(int ACol, int ARow);
    void RemoveAllMarkers();
    void GetMarker(int ACol, int ARow, int& From, int& Len);
    void AddComment(int ACol, int ARow, const AnsiString& Comment);
    void AddColorComment(int ACol, int ARow, const AnsiString& Comment, TColor Color);
    bool IsComment(int ACol, int ARow, AnsiString& Comment);
    bool RemoveComment(int ACol, int ARow);
    void RemoveAllComments();
    void AddRotated(int ACol, int ARow, Smallint Angle, const AnsiString& Text);
    void SetRotated(int ACol, int ARow, Smallint Angle);
    bool IsRotated(int ACol, int ARow, int& Angle);
    bool RemoveRotated(int ACol, int ARow);
    // Pictures: Add keeps the caller's object, Create makes one the cell owns.
    void AddBitmap(int ACol, int ARow, TBitmap* Bitmap, bool Transparent, TCellHAlign HAlign,
                   TCellVAlign VAlign);
    TBitmap* CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign HAlign, TCellVAlign VAlign);
    TBitmap* GetBitmap(int ACol, int ARow);
    bool RemoveBitmap(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctBitmap); }
    void AddIcon(int ACol, int ARow, TIcon* Icon, TCellHAlign HAlign, TCellVAlign VAlign);
    TIcon* CreateIcon(int ACol, int ARow, TCellHAlign HAlign, TCellVAlign VAlign);
    bool RemoveIcon(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctIcon); }
    void AddPicture(int ACol, int ARow, TPicture* Picture, bool Transparent, TStretchMode StretchMode,
                    int Padding, TCellHAlign HAlign, TCellVAlign VAlign);
    TPicture* CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                            int Padding, TCellHAlign HAlign, TCellVAlign VAlign);
    TPicture* GetPicture(int ACol, int ARow);
    bool RemovePicture(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctPicture); }
    void AddFilePicture(int ACol, int ARow, TFilePicture* Picture, bool Transparent,
                        TStretchMode StretchMode, int Padding, TCellHAlign HAlign, TCellVAlign VAlign);
    TFilePicture* CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                                    int Padding, TCellHAlign HAlign, TCellVAlign VAlign);
    TFilePicture* GetFilePicture(int ACol, int ARow);
    bool RemoveFilePicture(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctFilePicture); }
    // GridImages pictures; these do nothing while GridImages is not assigned.
    void AddImageIdx(int ACol, int ARow, int Index, TCellHAlign HAlign, TCellVAlign VAlign);
    bool GetImageIdx(int ACol, int ARow, int& Index);
    bool RemoveImageIdx(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctImageList); }
    // The image shown is the one numbered by the cell's text.
    void AddDataImage(int ACol, int ARow, int Index, TCellHAlign HAlign, TCellVAlign VAlign);
    bool HasDataImage(int ACol, int ARow);
    bool RemoveDataImage(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctDataImage); }
    // A list of image indexes the cell owns, side by side for Direction 0, else stacked;
    // a change to it repaints the cell.
    TIntList* AddMultiImage(int ACol, int ARow, int Direction, TCellHAlign HAlign, TCellVAlign VAlign);
    TIntList* GetCellImages(int ACol, int ARow);
    bool RemoveMultiImage(int ACol, int ARow);
    // Sort key of image sorting: the index of an image-list cell, the identity of a bitmap's
    // or icon's object; -1 otherwise.
    int GetCellImageIdx(int ACol, int ARow);
    // Progress bars show the cell's integer; Ex and Formatted give the text colours too.
    void AddProgress(int ACol, int ARow, TColor Color, TColor BkColor);
    void AddProgressEx(int ACol, int ARow, TColor Color, TColor TextColor, TColor BkColor,
                       TColor BkTextColor);
    void AddProgressFormatted(int ACol, int ARow, TColor Color, TColor TextColor, TColor BkColor,
                              TColor BkTextColor, const AnsiString& Format, int Min, int Max);
    bool RemoveProgress(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctProgress); }
    void AddProgressPie(int ACol, int ARow, TColor Color, int Value);
    void SetProgressPie(int ACol, int ARow, int Value);
    bool RemoveProgressPie(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctProgressPie); }
    virtual TPoint GetCellGraphicSize(int ACol, int ARow);
    // The printed size of a cell's object in a cell of the given size; pictures are
    // divided by Scale. No full-cell adjustment.
    virtual TPoint GetPrintGraphicSize(int ACol, int ARow, int CellWidth, int CellHeight,
                                       double Scale);

    // ---- Cell-attribute hooks: the grid's rule, then the event ----
    virtual AnsiString GetCheckTrue(int ACol, int ARow);
    virtual AnsiString GetCheckFalse(int ACol, int ARow);
    virtual bool HasCombo(int ACol, int ARow);
    // CanEdit: whether the cell (its merge's base) may be edited.
    virtual void GetCellReadOnly(int ACol, int ARow, bool& CanEdit);
    virtual void GetCellFixed(int ACol, int ARow, bool& AIsFixed);
    virtual void GetCellAlign(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign);
    virtual void GetCellHint(int ACol, int ARow, AnsiString& AHint);
    virtual void GetCellWordWrap(int ACol, int ARow, bool& WordWrap);
    virtual void GetCellPassword(int ACol, int ARow, bool& IsPassword);
    virtual void QueryAddRow(bool& CanAdd);
    virtual void QueryInsertRow(int ARow, bool& CanInsert);
    // Store column: the active cell's headers, the cell's own colours and font, the event.
    virtual void GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush,
                              TFont* AFont);
    // Store column: a printed cell's brush and font after its own colours; OnGetCellPrintColor.
    virtual void GetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush,
                                   TFont* AFont);
    // Display row: the grouping lines under node rows and over summary rows, then the event.
    virtual void GetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders);
    ZV_STORED(AnsiString, CheckTrue, "Y");
    ZV_STORED(AnsiString, CheckFalse, "N");

    TControl* GetCellControls(int ACol, int ARow);
    void SetCellControls(int ACol, int ARow, TControl* AControl);

    // ---- Text files: own format, delimited, plain and fixed-width text ----
    // Files are replaced only after a complete write; an append that fails leaves the old file.
    void SaveToStream(TStream* S);
    // A header of 0 or too many columns or rows raises before the grid changes.
    void LoadFromStream(TStream* S);
    void SaveToFile(const AnsiString& FileName);
    void LoadFromFile(const AnsiString& FileName);
    virtual AnsiString SaveCell(int ACol, int ARow);
    virtual void LoadCell(int ACol, int ARow, const AnsiString& Value);
    virtual void ImportNotification(TGridImportState State, int ARow) {}
    // Rows added and removed from the keyboard: node-aware, then OnAutoInsertRow /
    // OnAutoDeleteRow. The only data row is cleared instead of removed unless FixedRowAlways.
    virtual void DoInsertRow(int ARow);
    virtual void DoDeleteRow(int ARow);
    virtual void SelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
    bool SaveFixedCells = true;
    bool SaveHiddenCells = false;
    char Delimiter = '\0';  // #0: "," when writing, guessed when reading
    bool AlwaysQuotes = false;
    bool QuoteEmptyCells = true;
    bool TildeCSV = false;
    void SaveToCSV(const AnsiString& FileName) { OutputToCSV(FileName, false); }
    void AppendToCSV(const AnsiString& FileName) { OutputToCSV(FileName, true); }
    void OutputToCSV(const AnsiString& FileName, bool Append);
    void LoadFromCSV(const AnsiString& FileName) { InputFromCSV(FileName, false); }
    void InsertFromCSV(const AnsiString& FileName) { InputFromCSV(FileName, true); }
    void InputFromCSV(const AnsiString& FileName, bool Insert);
    void SaveToASCII(const AnsiString& FileName) { SaveToASCIIInt(FileName, false); }
    void AppendToASCII(const AnsiString& FileName) { SaveToASCIIInt(FileName, true); }
    void SaveToASCIIInt(const AnsiString& FileName, bool Append);
    void SaveToFixed(const AnsiString& FileName, TIntList* Widths);
    void LoadFromFixed(const AnsiString& FileName, TIntList* Positions);
    // Bytes of the longest export text line of the column (first lines unless Multilinecells).
    int MaxCharsInCol(int ACol);
    // HTML table with its style section; with HTMLSettings.XHTML in UTF-8, else code page 949.
    AnsiString SaveToHTMLString();
    void SaveToHTML(const AnsiString& FileName) { OutputToHTML(FileName, false); }
    void AppendToHTML(const AnsiString& FileName) { OutputToHTML(FileName, true); }
    void OutputToHTML(const AnsiString& FileName, bool Append);
    // A UTF-8 record list; FieldDescr may be null.
    void SaveToXML(const AnsiString& FileName, const AnsiString& ListDescr, const AnsiString& RecordDescr,
                   TStrings* FieldDescr);
    void LoadFromXML(const AnsiString& FileName, bool NestedRows);

    // ---- Worksheets, documents and databases ----
    // Worksheets go through the server DarAvod_files.h describes. A load takes the sheet's
    // used range (first to last used row and column) as texts; a save types the texts into
    // the cells and raises, before the file is touched, for more than 256 columns or 65,536
    // rows. No workbook is ever active, so every save without a sheet name makes a new one.
    TStringList* GetXLSSheets(const AnsiString& FileName);
    void LoadFromXLS(const AnsiString& FileName) { LoadXLS(FileName, AnsiString()); }
    void LoadFromXLSSheet(const AnsiString& FileName, const AnsiString& SheetName) { LoadXLS(FileName, SheetName); }
    void LoadXLS(const AnsiString& FileName, const AnsiString& SheetName);
    void SaveToXLS(const AnsiString& FileName, bool NewWorkbook) { SaveXLS(FileName, AnsiString(), NewWorkbook); }
    void SaveToXLSSheet(const AnsiString& FileName, const AnsiString& SheetName) { SaveXLS(FileName, SheetName, true); }
    void SaveXLS(const AnsiString& FileName, const AnsiString& SheetName, bool NewWorkbook);
    // Documents are RTF, which word processors open as .doc: the grid's text, then a table of
    // all its cells with their alignment. An append goes into an RTF document at the
    // bookmark's start, else at its end; any other file raises "Word OLE server not found".
    void SaveToDOC(const AnsiString& FileName, bool NewDocument) { SaveToDOCInt(FileName, AnsiString(), false, NewDocument); }
    void AppendToDoc(const AnsiString& FileName, const AnsiString& Bookmark) { SaveToDOCInt(FileName, Bookmark, true, false); }
    void SaveToDOCInt(const AnsiString& FileName, const AnsiString& Bookmark, bool Append, bool NewDocument);
    // The database is a folder of dBase tables, or the folder of the file named; an Access
    // file raises EDatabaseError naming it.
    void LoadFromMDBTable(const AnsiString& FileName, const AnsiString& Table) {
        LoadFromMDBSQL(FileName, "SELECT * FROM " + Table);
    }
    void LoadFromMDBSQL(const AnsiString& FileName, const AnsiString& SQL);

    // ---- Clipboard ----
    void CopyFunc(const TGridRect& R, bool SelectedOnly);
    // Each adds its one format to what the clipboard holds: the cell's rich text (only a
    // cell holding "{\"), and R's cells as a grid stream. False when the clipboard
    // could not be opened.
    bool CopyRTFFunc(int ACol, int ARow);
    bool CopyBinFunc(const TGridRect& R);
    void CopySelectionToClipboard();
    void CopyToClipBoard();
    void CopyToClipBoardAsHTML();
    void CutToClipboard();
    void CutSelectionToClipboard();
    void PasteFromClipboard();
    void PasteSelectionFromClipboard();
    // Returns the number of cells taken.
    int PasteFunc(int ACol, int ARow);
    // Tab-separated text (rows by CR or CR LF); returns the number of fields.
    int PasteText(int ACol, int ARow, const AnsiString& Text);
    TPoint PasteSize(const AnsiString& Text);
    virtual void PasteInCell(int ACol, int ARow, const AnsiString& Value);
    virtual void PasteNotify(const TPoint& FromCell, const TGridRect& ToRect, TClipOperation Operation) {}
    void CorrectSelection();
    // Names this grid in the cell streams it writes: unique per process and grid.
    int ClipboardID();
    TPoint CopyOrigin{-1, -1};
    TClipOperation LastClipOperation = coCopy;
    bool CopyLineBreaksAsCSV = false;
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value, bool& Allow)> OnClipboardBeforePasteCell;
    std::function<void(TObject* Sender, int ACol, int ARow, WideString& Value, bool& Allow)>
        OnClipboardBeforePasteWideCell;

private:
    AnsiString ClipboardText(const TGridRect& R, bool SelectedOnly);
    AnsiString ClipboardRtf(int ACol, int ARow);
    std::vector<Byte> ClipboardCells(const TGridRect& R);
    TGridRect SaveRangeRect() const;
    int clipboardID_ = 0;
    bool wholeGridPaste_ = false;

public:

    // ---- Binary stream ----
    // Cells with their property records, graphics and the graphics' objects, as records.
    // R: columns Left..Right and rows Top..Bottom, inclusive; written at S's position.
    void SaveRectToBinStream(const TRect& R, TStream* S);
    // The whole grid with SaveFixedCells, else all but the fixed rows and columns.
    void SaveToBinStream(TStream* S);
    void SaveToBinFile(const AnsiString& FileName);
    // Reads from S's position to its end and checks the whole stream before the grid
    // changes: a bad stream raises EReadError (or the conversion error of a bad number) and
    // leaves the grid as it was. A full-grid stream clears the grid and takes its size,
    // widths and heights; cells then land relative to P (X column, Y row), those outside
    // the grid are skipped.
    void LoadAtPointFromBinStream(const TPoint& P, TStream* S);
    // At (0, 0); then counts the node rows again.
    void LoadFromBinStream(TStream* S);
    void LoadFromBinFile(const AnsiString& FileName);

    // ---- Filter ----
    TFilter* Filter() const { return filter_.get(); }
    void SetFilter(TFilter* Value);
    virtual bool MatchFilter(int ARow);
    void ApplyFilter();
    bool FilterActive() const { return filterActive_; }
    void SetFilterActive(bool Value);
    void FilterRow(int ARow);

    // ---- Grouping (DarAvod_group.cpp; store columns, display rows) ----
    // Group sorts on the column, puts a node row over each run of equal values (and a summary
    // row after it with Grouping.Summary) and takes the column out; SubGroup splits every
    // group again by a further column. Both check everything first and change nothing for a
    // column outside the grid or below FixedCols, a grid without normal rows, or (Group) rows
    // hidden by other means. UnGroup first undoes the sub-groups.
    int GroupColumn() const { return groupLevels_.empty() ? -1 : groupLevels_.back().Col; }
    void SetGroupColumn(int ACol);
    virtual void Group(int ACol);
    virtual void UnGroup();
    virtual void SubGroup(int ACol);
    virtual void SubUnGroup(int ACol);
    // Kind: 1 sum, 2 average, 3 minimum, 4 maximum, 5 count, into each group's header row (its
    // summary row with Grouping.Summary); other kinds write nothing. Answers RowCount.
    int GroupCalc(int ACol, int Kind);
    int GroupSum(int ACol) { return GroupCalc(ACol, 1); }
    int GroupAvg(int ACol) { return GroupCalc(ACol, 2); }
    int GroupMin(int ACol) { return GroupCalc(ACol, 3); }
    int GroupMax(int ACol) { return GroupCalc(ACol, 4); }
    int GroupCount(int ACol) { return GroupCalc(ACol, 5); }

private:
    // One grouping level: the main group (its column was removed; width and row-0 text kept
    // for UnGroup), then each sub-group column in the order made.
    struct TGroupLevel {
        int Col;
        int Width;
        AnsiString Header;
    };
    std::vector<TGroupLevel> groupLevels_;
    int filterFixedRows_ = 1;
    void ColorGroupRow(int ARow, int ValueCol, bool Header);
    // InsertRows of one row in front of each listed row (ascending, repeats allowed), in one
    // pass; for a grid without hidden rows or merges among the moved rows.
    void InsertRowsBefore(const std::vector<int>& Rows);

public:

    // ---- Editor kinds ----
    virtual void GetCellEditor(int ACol, int ARow, TEditorType& AEditor);
    ZV_STORED(TEditorType, DefaultEditor, edNormal);

    // ---- Settings objects ----
    // The grid owns each of them. A setter copies every published value of the given object
    // into the grid's own (the caller keeps its object); nil is ignored.
    TCellNode* CellNode() const { return cellNode_.get(); }
    void SetCellNode(TCellNode* Value);
    TSizeWhileTyping* SizeWhileTyping() const { return sizeWhileTyping_.get(); }
    void SetSizeWhileTyping(TSizeWhileTyping* Value);
    TMouseActions* MouseActions() const { return mouseActions_.get(); }
    void SetMouseActions(TMouseActions* Value);
    TColumnSize* ColumnSize() const { return columnSize_.get(); }
    void SetColumnSize(TColumnSize* Value);
    TNavigation* Navigation() const { return navigation_.get(); }
    void SetNavigation(TNavigation* Value);
    THTMLSettings* HTMLSettings() const { return htmlSettings_.get(); }
    void SetHTMLSettings(THTMLSettings* Value);
    TPrintSettings* PrintSettings() const { return printSettings_.get(); }
    void SetPrintSettings(TPrintSettings* Value);
    TBackGround* BackGround() const { return backGround_.get(); }
    void SetBackGround(TBackGround* Value);
    TBands* Bands() const { return bands_.get(); }
    void SetBands(TBands* Value);
    TSortSettings* SortSettings() const { return sortSettings_.get(); }
    void SetSortSettings(TSortSettings* Value);
    TControlLook* ControlLook() const { return controlLook_.get(); }
    void SetControlLook(TControlLook* Value);
    TGrouping* Grouping() const { return grouping_.get(); }
    void SetGrouping(TGrouping* Value);
    TDragDropSettings* DragDropSettings() const { return dragDropSettings_.get(); }
    void SetDragDropSettings(TDragDropSettings* Value);
    TBalloonSettings* Balloon() const { return balloon_.get(); }
    void SetBalloon(TBalloonSettings* Value);
    TShowModified* ShowModified() const { return showModified_.get(); }
    void SetShowModified(TShowModified* Value);
    TSearchFooter* SearchFooter() const { return searchFooter_.get(); }
    void SetSearchFooter(TSearchFooter* Value);
    TDragScrollOptions* DragScrollOptions() const { return dragScrollOptions_.get(); }
    void SetDragScrollOptions(TDragScrollOptions* Value);
    TFloatingFooter* FloatingFooter() const { return floatingFooter_.get(); }
    void SetFloatingFooter(TFloatingFooter* Value);
    TSortIndexList* SortIndexes() const { return sortIndexes_.get(); }
    TFooterPanel* FooterPanel() const { return footerPanel_; }
    // The floating footer's canvas, for drawing into it from OnFooterPaint.
    TCanvas* GetFooterCanvas() const;
    // Made when first asked for or shown: its buttons' glyphs cost a hidden grid time for
    // nothing.
    TSearchPanel* SearchPanel() const;
    TControlList* ControlList() const { return controlList_.get(); }

    // ---- Settings kept outside the program (DarAvod_settings.cpp) ----
    // Column widths (keys Col0, Col1, ...) and the column order (Pos0, ...) live in the INI
    // file or registry key that ColumnSize names; without Key and Section, or while designing,
    // these do nothing. Loading skips a negative width, and an order that is no complete
    // permutation of the columns changes nothing.
    void SaveColSizes();
    void LoadColSizes();
    void SaveColPositions();
    void LoadColPositions();
    // The visual properties as Name=value lines ending CR LF, in a fixed order. Saving
    // replaces the file whole; loading converts every line before it sets anything, so a bad
    // value raises EConvertError and leaves the grid as it was.
    void SaveVisualProps(const AnsiString& FileName);
    void LoadVisualProps(const AnsiString& FileName);
    // PrintSettings in a section of an INI file; a missing key loads its default.
    void SavePrintSettings(const AnsiString& FileName, const AnsiString& Section);
    void LoadPrintSettings(const AnsiString& FileName, const AnsiString& Section);

    // ---- Balloon hints (DarAvod_hint.cpp) ----
    // The balloon tool tip lives from BalloonInit to BalloonDone (switching Balloon.Enable
    // runs them); it asks the grid for the text of the cell under the pointer (WMNotify).
    void BalloonInit();
    void BalloonDone();
    // The balloon window (BalloonInit's first step) and its end.
    void CreateToolTip();
    void DestroyToolTip();
    // One tool over the client area, its text asked for when shown, with Title and Icon
    // (0-3, others 0) over it; nothing without the balloon window.
    void AddToolTip(int Icon, const AnsiString& Text, const AnsiString& Title);
    TBalloonToolTip* BalloonWindow() const { return balloonTip_; }
    // The cell whose balloon was last asked for; (-1, -1) when none.
    TPoint BalloonCell() const { return balloonCell_; }

private:
    bool ColumnStoreNamed() const;
    // Date-picker changes and the balloon's questions; the rest goes on to the base grid.
    void WMNotify(TMessage& Message);
    void BalloonNeedText(NMTTDISPINFO& Info);
    // The pointer left the balloon's cell: the balloon goes.
    void BalloonMouseMove(int X, int Y);
    TBalloonToolTip* balloonTip_ = nullptr;  // owned as a component
    TPoint balloonCell_{-1, -1};
    AnsiString balloonText_;  // what the tool tip reads

public:

    // ---- Published properties ----
    ZV_STORED(bool, EnhRowColMove, true);
    ZV_STORED(bool, EnableHTML, true);
    ZV_STORED(bool, EnableWheel, true);
    ZV_STORED(bool, IntelliZoom, true);
    ZV_STORED(bool, ShowSelection, true);
    ZV_STORED(bool, AnchorHint, false);
    ZV_STORED(bool, AutoNumAlign, false);
    ZV_STORED(bool, AutoSize, false);
    ZV_STORED(bool, EnhTextSize, false);
    ZV_STORED(bool, EditWithTags, false);
    ZV_STORED(bool, SizeWithForm, false);
    ZV_STORED(bool, Multilinecells, false);
    bool EnableBlink() const { return FEnableBlink; }
    void SetEnableBlink(bool Value);  // see Paint state
    bool FEnableBlink = false;
    ZV_STORED(bool, ExcelStyleDecimalSeparator, false);
    ZV_STORED(bool, Flat, false);
    ZV_STORED(bool, SelectionRectangle, false);
    ZV_STORED(bool, SelectionResizer, false);
    ZV_STORED(bool, SelectionRTFKeep, false);
    ZV_STORED(bool, HintShowCells, false);
    ZV_STORED(bool, HintShowLargeText, false);
    ZV_STORED(bool, HintShowSizing, false);
    ZV_STORED(bool, HTMLHint, false);
    ZV_STORED(bool, URLEdit, false);
    ZV_STORED(bool, ScrollSynch, false);
    ZV_STORED(bool, OemConvert, false);
    ZV_STORED(bool, FixedAsButtons, false);
    ZV_STORED(bool, Lookup, false);
    ZV_STORED(bool, LookupCaseSensitive, false);
    ZV_STORED(bool, LookupHistory, false);
    ZV_STORED(bool, HideFocusRect, false);
    ZV_STORED(bool, Hovering, false);
    ZV_STORED(TColor, HintColor, clInfoBk);
    ZV_STORED(TColor, SelectionColor, TColor(0xEACAB6));
    ZV_STORED(TColor, SelectionColorTo, clNone);
    ZV_STORED(TColor, SelectionTextColor, clBlack);
    ZV_STORED(TVAlignment, VAlignment, vtaTop);
    ZV_STORED(TScrollHintType, ScrollHints, shNone);
    ZV_STORED(TIntelliPan, IntelliPan, ipVertical);
    ZV_STORED(int, MaxEditLength, 0);
    bool URLShow() const { return urlShow_; }
    void SetURLShow(bool Value);
    bool URLFull() const { return urlFull_; }
    void SetURLFull(bool Value);
    TColor URLColor() const { return urlColor_; }
    void SetURLColor(TColor Value);
    TGridLook Look() const { return look_; }
    void SetLook(TGridLook Value);
    TScrollBarAlways ScrollBarAlways() const { return scrollBarAlways_; }
    void SetScrollBarAlways(TScrollBarAlways Value);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool Value);
    TFont* FixedFont() const { return fixedFont_.get(); }
    void SetFixedFont(TFont* Value);
    TFont* ActiveCellFont() const { return activeCellFont_.get(); }
    void SetActiveCellFont(TFont* Value);
    TStringList* LookupItems() const { return lookupItems_.get(); }
    void SetLookupItems(TStrings* Value);
    TComponent* GridImages() const { return gridImages_; }
    void SetGridImages(TComponent* Value);
    TComponent* PictureContainer() const { return pictureContainer_; }
    void SetPictureContainer(TComponent* Value);
    ZIzeDavudaVedaCheck* CellChecker() const { return cellChecker_; }
    void SetCellChecker(ZIzeDavudaVedaCheck* Value);
    TBitmap* RowIndicator() const { return rowIndicator_.get(); }
    void SetRowIndicator(TBitmap* Value);
    // The cursor property: the setter also remembers the cursor as the normal one, to which
    // the grid returns after its sizing and hover cursors.
    TCursor GetCursorEx() const { return Cursor(); }
    void SetCursorEx(TCursor Value);
    void SetCursor(TCursor Value) { SetCursorEx(Value); }
    TCursor NormalCursor() const { return normalCursor_; }
    AnsiString Version() const;
    void SetVersion(const AnsiString&) {}
    virtual int GetVersionNr() const;
    virtual AnsiString GetVersionString() const;

    // ==== Editing: editor dispatch, walking after an edit, validation ====================
    // (DarAvod_edit.cpp, DarAvod_advance.cpp, DarAvod_editors.cpp; the editor controls are
    // declared in DarAvod_editors.h.) Columns are display columns unless named real.
    //
    // An edit opens in CanEditShow: the text inplace editor for the kinds edNormal,
    // edNumeric..edMixedCase, edPassword, edLowerCase and edUpperCase, else ShowEditControl
    // puts one of the special editor controls over the cell. Every editor closes through
    // HideInplaceEdit (HideEditControl writes a special editor's value back) and hands its
    // leaving keys to DoneInplaceEdit; ValidateCell decides on the value.
    static bool IsInplaceKind(TEditorType Kind);
    // The cell's editor kind: DefaultEditor, the cell's own, then OnGetEditorType (real column).
    TEditorType EditorKindAt(int ACol, int ARow);
    bool IsEditable(int ACol, int ARow);  // real column
    bool IsPassword(int ACol, int ARow);
    void ShowEditControl(int ACol, int ARow);
    void HideEditControl(int ACol, int ARow);
    // F2 to the grid, as the key would open the current cell's editor.
    void ShowCellEdit();
    void HideCellEdit();
    virtual void RestoreCache();
    virtual void UpdateEditingCell(int ACol, int ARow, const AnsiString& Text);  // real column
    virtual void UpdateOnSelection(const TGridRect& Rect) {}
    void UpdateActiveCells(int OldCol, int OldRow, int NewRow, int NewCol);
    // Closes the edit, passes Tab and arrows on to the grid's keys, focuses the grid and
    // advances on Enter.
    void DoneInplaceEdit(Word Key, TShiftState Shift);
    // Moves to the next (previous) cell as Tab does; an always-open editor (AlwaysEdit)
    // then takes the focus back to the grid, which reopens it there.
    void TabEdit(bool Backward);
    // The current cell's editor, unless the cell holds a check box, radio group or button.
    void ShowInplaceEdit();
    // OnEditingDone.
    void DoneEditing();
    // The date and time picker editor, nullptr where the platform has none.
    TGridDatePicker* GetDateTimePicker();
    // The grid's key handling, for the editors that pass a key on.
    void GridKeyDown(Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
    // Writes a leaving editor's text into the current cell and validates it; false (and the
    // editor given the cell's text again) when refused.
    bool WriteAndValidate(TWinControl* Editor);
    // The button of an edit-button or button editor: OnEllipsClick may change S.
    void EllipsClick(AnsiString& S);
    AnsiString PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(const AnsiString& Value) { passwordChar_ = Value; }

    // The combo editor's items, shared by every edComboEdit and edComboList cell.
    TStrings* ComboItems();
    void ClearComboString();
    void AddComboString(const AnsiString& S);
    void AddComboStringObject(const AnsiString& S, TObject* AObject);
    bool RemoveComboString(const AnsiString& S);
    // Indexes outside the list (other than -1) are ignored.
    void SetComboSelection(int Index);
    bool SetComboSelectionString(const AnsiString& S);
    int GetComboCount();
    int ComboSelection() const { return comboSelection_; }

    // The walk after an edit. A walk over cells that are not editable goes on cell by cell
    // and stops after one round of the grid: with no editable cell nothing moves.
    void AdvanceEdit(int ACol, int ARow, bool Force, bool ShowEditor, bool Forward,
                     bool Recursing = false);
    // One row more at the end, empty: the store may keep another row's cells behind the count.
    virtual void DoAppendRow();
    // The first non-fixed column shown, and the fixed right columns shown.
    int FixedColsVis();
    int NumFixedRightVis();
    // First non-fixed row whose sort-column cell (stripped, upper-cased) begins with S; -1.
    int Search(const AnsiString& S);
    // The cell search (DarAvod_search.cpp). Find returns the first matching cell after Start
    // in scan order, (-1,-1) when none; Start (-1,-1) examines the first cell itself. The scan
    // never wraps round. A start cell outside the grid, or a restricting current or preset
    // row or column outside it, finds nothing. Columns are display columns, real ones with
    // fnIncludeHiddenColumns.
    TPoint Find(TPoint StartCell, const AnsiString& S, TFindParameters FindParams);
    // The same over the wide cell texts; fnMatchRegular and fnIgnoreHTMLTags work on the byte
    // texts, as Find does.
    TPoint FindWide(TPoint StartCell, const WideString& S, TFindParameters FindParams);
    // Find from the first cell; FindNext goes on from the cell found last with the same text
    // and options, and from the first cell again after a miss.
    TPoint FindFirst(const AnsiString& S, TFindParameters FindParams);
    TPoint FindNext();
    // Whether one cell matches the text and options of the last Find.
    bool MatchCell(int ACol, int ARow, bool Wide);
    TPoint LastFoundCell() const { return findPos_; }
    int FindPresetCol() const { return findPresetCol_; }
    void SetFindPresetCol(int Value) { findPresetCol_ = Value; }
    int FindPresetRow() const { return findPresetRow_; }
    void SetFindPresetRow(int Value) { findPresetRow_ = Value; }
    // The inline editors of a mini-HTML cell: the next edit-like control after CurrentID.
    void AdvanceHTMLEdit(int ACol, int ARow, const AnsiString& CurrentID);
    // Opens the inline editor over a control of a mini-HTML cell (rectangle in client
    // coordinates); its value goes back with SetControlValue on exit.
    void ControlEnter(int ACol, int ARow, const AnsiString& ControlID, const AnsiString& ControlType,
                      const AnsiString& Value, const TRect& R);
    TWinControl* ActiveCellControl() const { return activeCellControl_; }
    // The value of a cell's mini-HTML control (empty when none has the ID), and a new value
    // written into its tag; false when no control has the ID.
    AnsiString GetCtrlVal(int ACol, int ARow, const AnsiString& CtrlID);
    bool SetCtrlVal(int ACol, int ARow, const AnsiString& CtrlID, const AnsiString& Value);
    // The inline editor is left: Store writes its value into the control's tag; Tab goes on
    // to the next edit-like control, any other key gives the grid the focus.
    void ControlExit(bool Store, Word Key, TShiftState Shift);

    // The update lock without repainting: StartUpdate counts a level whatever the
    // visibility, ResetUpdate drops every level; the lock flag is BeginUpdate/EndUpdate.
    void StartUpdate() { ++updateCount_; }
    void ResetUpdate() { updateCount_ = 0; }
    bool GetLockFlag() const { return updateCount_ != 0; }
    void SetLockFlag(bool Value) { Value ? BeginUpdate() : EndUpdate(); }

    // Validation.
    virtual void InitValidate(int ACol, int ARow);
    virtual bool ValidateCell(const AnsiString& Value);
    virtual bool ValidateCellWide(const WideString& Value);
    virtual void UpdateCell(int ACol, int ARow) { CalcFooter(ACol); }
    AnsiString LastValidatedValue() const { return lastValidated_; }

    // ---- Rich editor and edit link (DarAvod_editlink.cpp) ----
    // The link edCustom cells are edited through; the application assigns it.
    TEditLink* EditLink() const { return editLink_; }
    void SetEditLink(TEditLink* Value);
    // The editor of edRichEdit cells (made on first use); RichEdit() is the converter.
    TVekRichEdit* InplaceRichEdit();
    // Set when a link's pop-up form lost the activation: until ClearPopupExit the rich
    // editor ignores losing the focus.
    bool PopupExit() const { return popupExit_; }
    void ClearPopupExit() { popupExit_ = false; }
    void SetPopupExit() { popupExit_ = true; }
    // Runs in place of an edit link's control's window procedure: with goTabs, Tab and the
    // arrows are the control's; the rest goes to the procedure it replaced.
    void SubclassProc(TMessage& Message);
    void SetSavedWindowProc(TControl::TWndMethod P) { savedWindowProc_ = std::move(P); }
    TControl::TWndMethod TakeSavedWindowProc();
    // Opens and closes the link's editor over the current cell.
    void ShowEditLink(int ACol, int ARow);
    void HideEditLink(int ACol, int ARow);

    // Edit state.
    TEditorType ActiveEditor() const { return activeEditor_; }
    bool EditorOpen() const { return editorOpen_; }
    TWinControl* EditControl() const { return editControl_; }
    bool EditPending() const { return editPending_; }
    void SetEditPending(bool v) { editPending_ = v; }
    bool EditingSuspended() const { return editingSuspended_; }
    bool EditLock() const { return editLock_; }
    void SetEditLock(bool v) { editLock_ = v; }
    bool InAdvance() const { return inAdvance_; }
    AnsiString CellCache() const { return cellCache_; }
    // The character typed on the grid that opened the editor: one byte, or both bytes of
    // a Korean character.
    AnsiString StartChar() const { return startChar_; }
    TGridCoord AdvanceOrigin() const { return advanceOrigin_; }
    // What the incremental search has typed so far.
    AnsiString IncrementalSearch() const { return FIncrementalSearch; }
    // The editor controls, made on first need and owned by the grid.
    TGridEditors& Editors();
    // Hooks for descendants.
    virtual void EditProgress(const AnsiString& Value, TPoint Pos, int CharPos) {}
    virtual void SetCellSelectMode(bool Value) {}
    // ==== end of the editing block =====================================================

    // ==== Painting (DarAvod_paint.cpp, DarAvod_cellpaint.cpp) ============================
    // A paint reads the grid and changes nothing it stores or saves: it makes no cell
    // properties and writes no text (a button graphic's offset, which ButtonRect reads, aside).
    //
    // The cell's alignments, real column: HA in the low byte, VA in the high byte. VA is the
    // grid's VAlignment; with AutoNumAlign a number goes right; the cell's own alignment
    // wins over that; OnGetAlignment has the last word.
    Word GetCellAlignment(int ACol, int ARow);
    // The text as shown, real column: OnGetFloatFormat may have a number formatted.
    virtual AnsiString GetFormattedCell(int ACol, int ARow);
    // The value of a formula cell; this grid computes no formulas and shows the text.
    virtual AnsiString CalcCell(int ACol, int ARow) { return GetCellEx(ACol, ARow); }
    // Whether row 0 of a real column shows the filter glyph; never in this grid.
    virtual bool GetFilter(int ACol) { return false; }
    // The sort arrow, or the sort index mark, centred near (X, Y); real column.
    void DrawSortIndicator(TCanvas* Canvas, int ACol, int X, int Y);
    // A rich-text cell's document drawn into ARect with its runs' fonts and colours.
    void RTFPaint(int ACol, int ARow, TCanvas* Canvas, const TRect& ARect);
    // The client area no cell covers: background gradient or wallpaper.
    void PaintBackground();
    void DrawWallPaperFixed(TCanvas* Canvas, const TRect& R);
    void DrawWallPaperTile(TCanvas* Canvas, const TRect& R);
    // The flat looks' border over the window's own, on a canvas of the whole window.
    void NCPaintProc(TCanvas* Canvas);
    // Colours of the look from the desktop's colour scheme (none here: the classic row).
    void ThemeAdapt();
    void SetAutoThemeAdaptEx(bool Value);
    // Dotted xor lines across the grid while a column (X) or row (Y) is sized; drawing the
    // same line again removes it.
    void DrawSizingLine(int X);
    void DrawSizingLineR(int Y);
    void SetDOZGradFrom(TColor Value) { SetFixedGradient(Value, gradTo_); }
    void SetDOZGradTo(TColor Value) { SetFixedGradient(gradFrom_, Value); }
    void SetSelectionColorEx(TColor Value);
    void SetSelectionColorToEx(TColor Value);
    void SetSelectionTextColorEx(TColor Value);
    void SetShowSelectionEx(bool Value);
    void SetVAlignmentEx(TVAlignment Value);
    void SetFlatEx(bool Value);
    // WM_NCPAINT draws the flat border, WM_THEMECHANGED adapts the colours.
    void WndProc(TMessage& Message) override;

    // ---- Paint state
    // Font-size offset of painting: the zoom total (Zoom, below).
    int ZoomOffset() const { return zoomStep_; }
    // Blinking mini-HTML text shows while the phase is on; each tick of the grid's 500 ms
    // timer flips it while EnableBlink is on (BlinkTick is that part of the tick).
    bool BlinkPhase() const { return blinkPhase_; }
    void BlinkTick();
    // The grid's 500 ms timer, owned by the grid (so it dies with it); made when blinking is
    // first switched on, running while EnableBlink is on. Null until then.
    TTimer* GridTimer() const { return gridTimer_; }
    // WM_TIMER: the grid's own timer (111) ticks the count, ends a paused type-ahead search,
    // follows the mouse with Hovering and flips the blink; false for another timer.
    bool WMTimer(TMessage& Message);
    // Ticks of the grid's timer so far.
    int TimerTicks() const { return timerTicks_; }
    static constexpr UINT GridTimerId = 111;
    // Kept by the mouse handling: left button held, an inline HTML BUTTON held, a disjunct
    // selection being dragged. The painter only reads them.
    bool LeftButtonDown() const { return leftButtonDown_; }
    void SetLeftButtonDown(bool Value) { leftButtonDown_ = Value; }
    bool HtmlButtonDown() const { return htmlButtonDown_; }
    void SetHtmlButtonDown(bool Value);
    bool DisjunctDragging() const { return disjunctDragging_; }
    void SetDisjunctDragging(bool Value) { disjunctDragging_ = Value; }
    // The cells picked one by one under MouseActions.DisjunctCellSelect, in display
    // coordinates. Adding a cell twice keeps one; cells outside the grid are refused.
    void AddSelectedCell(int ACol, int ARow);
    void RemoveSelectedCell(int ACol, int ARow);
    void ClearSelectedCells();
    bool IsSelectedCell(int ACol, int ARow) const;
    int SelectedCellsCount() const { return selectedCells_->Count() / 2; }
    // Raises EListError for an index outside the list.
    TGridCoord SelectedCell(int Index) const;
    // The public face of the picked cells (DarAvod_selection.cpp). Without DisjunctCellSelect
    // the count first takes in every cell of the selection rectangle; the membership test
    // answers for the rectangle (corners in either order).
    int GetSelectedCellsCount();
    bool GetSelectedCells(int ACol, int ARow);
    void SetSelectedCells(int ACol, int ARow, bool Value);
    TPoint GetSelectedCell(int Index) const;
    // The display cell under a screen point; -1, -1 outside the cells.
    void ScreenToCell(TPoint Pt, int& ACol, int& ARow);

private:
    // Membership of the picked cells, for constant-time tests on large selections.
    std::unordered_set<std::uint64_t> selectedSet_;
    static std::uint64_t CellKey(int ACol, int ARow) {
        return (std::uint64_t(std::uint32_t(ACol)) << 32) | std::uint32_t(ARow);
    }
    // Hovering: the data cell under the pointer becomes current.
    void HoverTick();
    TTimer* gridTimer_ = nullptr;  // made with the window, resting without one
    int timerTicks_ = 0;
    bool blinkPhase_ = true;
    bool leftButtonDown_ = false;
    bool htmlButtonDown_ = false;
    bool disjunctDragging_ = false;

public:
    // ==== end of the painting block ======================================================

    // ==== Printing (DarAvod_print.cpp, DarAvod_printcell.cpp) =============================
    // Layout runs in MM_LOMETRIC: 0.1 mm units, y up, the page's top edge at y = 0. Ranges
    // are display cells. A print counts its pages first (prCalcPrint), then draws them.
    void Print();
    void PrintSelection();
    void PrintRect(const TGridRect& GridRect);
    // Both print the whole grid limited to the selected rows and the selected columns.
    void PrintSelectedRows();
    void PrintSelectedCols();
    // Rect is the output rectangle on Canvas in device units; it gives the page's size,
    // drawing starts at the canvas's origin. The pages PrintFromPage..PrintToPage are drawn.
    void PrintPreview(TCanvas* Canvas, TRect Rect);
    void PrintPreviewRect(TCanvas* Canvas, TRect Rect, const TGridRect& GridRect);
    void PrintPreviewSelection(TCanvas* Canvas, TRect Rect);
    void PrintPreviewSelectedRows(TCanvas* Canvas, TRect Rect);
    void PrintPreviewSelectedCols(TCanvas* Canvas, TRect Rect);
    // The first page of the range on any canvas, sized by its clip rectangle.
    void PrintDraw(TCanvas* Canvas, TRect Rect);
    void PrintDrawRect(TCanvas* Canvas, TRect Rect, const TGridRect& GridRect);
    // Lays PrintRange out on Canvas (already in MM_LOMETRIC) and returns the page count;
    // NrOfPages is the counted total (-1 while counting), for the page numbers only.
    int BuildPages(TCanvas* Canvas, TPrintMethod PrintMethod, int NrOfPages, bool SelectedOnly);
    // Font height in 0.1 mm of a point size, at the current fit factor; and back.
    int MapFontHeight(int Size) const;
    int MapFontSize(int Height) const;
    // A preview draws this page: sets PrintFromPage and PrintToPage.
    void SetPreviewPage(int Value) { printFromPage_ = printToPage_ = Value; }
    int PreviewPage() const { return printFromPage_; }
    TGridRect PrintRange() const { return printRange_; }
    void SetPrintRange(const TGridRect& R) { printRange_ = R; }
    TRect PrintPageRect() const { return printPageRect_; }
    void SetPrintPageRect(const TRect& R) { printPageRect_ = R; }
    int PrintFromPage() const { return printFromPage_; }
    int PrintToPage() const { return printToPage_; }
    void SetPrintPages(int FromPage, int ToPage) { printFromPage_ = FromPage; printToPage_ = ToPage; }
    double PrintScale() const { return printScale_; }
    // The printed size of a cell (real column) in the current run, 0.1 mm.
    TPoint GetPrintCellSize(int ACol, int ARow);
    // Prints one row of display columns FirstCol..LastCol with its top at Y; the row pitch.
    int PrintRow(int Y, int FirstCol, int LastCol, int ARow);
    // Moves R's left and top to where a text box turned Angle degrees is drawn from, aligned
    // in R; e + f is the box's width and c + d its height, the vertical terms signed for the
    // canvas's y axis (negative where y grows upward).
    static void PlaceRotatedText(TRect& R, TAlignment HAlign, TVAlignment VAlign, int c, int d, int e,
                                 int f, int Angle);
    // The borders a printed cell gets, through OnGetCellPrintBorder.
    virtual void GetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders);
    // The most text lines of any cell (1 without Multilinecells).
    int MaxLinesInGrid();

private:
    struct TPrintRun;
    void PrivatePrintRect(const TGridRect& GridRect, bool SelectedOnly);
    void PrivatePrintPreviewRect(TCanvas* Canvas, const TRect& Rect, const TGridRect& GridRect,
                                 bool SelectedOnly);
    void CalcPrintColWidths();
    int GetPrintRowHeight(int ARow);
    bool IsPrintRow(int ARow);
    bool IsPrintCol(int ACol);
    void PrintHeaderFooter();
    AnsiString PrintPageNumber();
    void EndPrintPage(int FirstCol, int LastCol, int Y);
    void NewPrintPage();
    void ComputeHeaderFooterSpace();
    // The size of a plain (or plain-made) text in the cell's font, graphic included.
    TPoint PlainPrintSize(AnsiString Text, int ACol, int ARow, int DisplayCol);
    void PrintCell(int PC, int ARow, int Y, int Pitch, const TRect& Cell, int CellW, int CellH);
    // The cell's graphic into R (0.1 mm, y up), within the cell; TextRight is where the text
    // ends, which a progress bar runs to.
    void PrintCellGraphic(TCellGraphic* Graphic, int ACol, int ARow, TRect R, const TRect& Cell, int TextRight);
    TGridRect printRange_{};
    TRect printPageRect_{};
    int printFromPage_ = 1, printToPage_ = 1;
    double printScale_ = 1.0;
    // Sized to the grid (at least the 513 columns of old): the printed width of each column
    // and each column's left edge in the current strip (entry c + 1 its right edge).
    std::vector<int> printColWidths_ = std::vector<int>(513);
    std::vector<int> printColPos_ = std::vector<int>(514);
    TPrintRun* printRun_ = nullptr;  // the run in progress
    int PrintTableColumns() const;

public:

    // ---- Hints and merges ----
    // The columns whose equal neighbours are merged down the rows; any change to the list
    // splits all column merges and applies the list again.
    TIntList* MergedColumns() const { return mergedColumns_.get(); }
    // Splits the vertical merges of every column.
    void UndoColumnMerge();
    // Merges the listed columns in list order, the first across all rows, the others only
    // inside the vertical merges the rows already share; entries outside the grid are
    // skipped.
    void ApplyColumnMerge();
    // Steps pixels onto every column width and row height that stays above 0, when the
    // zoom total stays within -10..10; the total is added to font sizes when sizing cells.
    void Zoom(int Steps);
    int ZoomStep() const { return zoomStep_; }
    // Application-wide: hints are shown in THTMLHintWindow while set, else the plain window.
    bool UseHTMLHints() const { return useHTMLHints_; }
    void SetUseHTMLHints(bool Value);
    // The grid's own mini-HTML hint window, made with the grid.
    THTMLHintWindow* HTMLHintWindow() const { return htmlHint_; }

private:
    int zoomStep_ = 0;
    bool useHTMLHints_ = false;
    THTMLHintWindow* htmlHint_ = nullptr;  // owned as a component

public:
    // ---- Painting hooks ----
    bool IsFixed(int ACol, int ARow) override;
    bool HasNodes() override { return nodeCount_ > 0; }
    // The per-cell painter (DarAvod_cellpaint.cpp); ACol is the display column.
    void DrawGridCell(TCanvas* Canvas, int ACol, int ARow, TRect ARect,
                      TGridDrawState AState) override;
    void GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print, bool Select,
                             bool Remap, TBrush* ABrush, TColor& AColorTo, TFont* AFont,
                             TAlignment& HA, TVAlignment& VA, bool& WW) override;
    // The fixed-cell gradient colours, as RGB values.
    TColor FixedGradientFrom() const { return gradFrom_; }
    TColor FixedGradientTo() const { return gradTo_; }
    void SetFixedGradient(TColor From, TColor To);

    // ---- Cell graphics ------------------------------------------------------------------
    // (DarAvod_graphics.cpp.) ACol is the real column, ARow the display row. Painting a
    // graphic reads what the grid stores and creates nothing; it writes only a button's
    // offset in its cell (CellValue), which ButtonRect reads.
    //
    // The cell's graphic, measured before the text is laid out: its size W x H, whether the
    // cell's text is drawn beside it and its alignments. nullptr when the cell has none
    // (W = H = 0, ShowText true, haLeft, vaTop).
    TCellGraphic* GetGraphicDetails(int ACol, int ARow, int& W, int& H, bool& ShowText,
                                    TCellHAlign& HAlign, TCellVAlign& VAlign);
    // The graphic step of DrawGridCell: places Graphic (W x H as GetGraphicDetails gave) in
    // R, the working rectangle after the tree lines, and draws it. TextWidth is the width
    // the text step handed on (0 when it measured nothing); HA and VA are the cell's text
    // alignments; SelRow is the row asked for row selection.
    void DrawCellGraphic(TCanvas* Canvas, int ACol, int ARow, TGridDrawState AState,
                         TCellGraphic* Graphic, TRect R, int W, int H, int TextWidth,
                         TAlignment HA, TVAlignment VA, int SelRow);
    // Where a W x H graphic of these alignments lies in R beside a text of width S (the
    // step's own, already raised by 2), the text aligned HA.
    static TRect GraphicPlace(const TRect& R, int W, int H, int S, TCellHAlign HAlign,
                              TCellVAlign VAlign, TAlignment HA);
    // The top-left corner at which Text, turned Angle degrees counter-clockwise about that
    // corner, sits aligned by VA and HA in R shrunk by 2 px; measured in Canvas's font.
    TPoint CalcTextPos(TCanvas* Canvas, TRect R, int Angle, TVAlignment VA, TAlignment HA,
                       const AnsiString& Text);
    // A check box in P by ControlLook; enabled unless ControlLook forces the enabled look.
    void DrawCheck(TCanvas* Canvas, const TRect& P, bool Checked, bool Enabled);
    // The range indicator shows the cell's integer from -Range to Range.
    void AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
                           bool ShowValue);
    bool RemoveRangeIndicator(int ACol, int ARow) { return RemoveCellGraphic(ACol, ARow, ctRangeIndicator); }

private:
    // The check, radio and node bitmaps, loaded from the program's bitmaps on first use.
    struct TGraphicBitmaps;
    struct TGraphicBitmapsDeleter {
        void operator()(TGraphicBitmaps* p) const;
    };
    std::unique_ptr<TGraphicBitmaps, TGraphicBitmapsDeleter> graphicBitmaps_;
    TBitmap* GraphicBitmap(const char* Name);
    // The cell's integer for the kinds that show it; text that is no integer shows as 0.
    int PaintInt(int ACol, int ARow);
    void DrawRadioGroup(TCanvas* Canvas, int ACol, int ARow, TGridDrawState AState,
                        TCellGraphic* Graphic, const TRect& R);
    void DrawNodeGlyph(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect R);
    void DrawCellButton(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect P);
    // The bar of a progress cell in R. Printing passes R in 0.1 mm with y up and the
    // size of a screen pixel there (PrintPX); the screen's insets and margins scale by it.
    void DrawProgressBar(TCanvas* Canvas, int ACol, int ARow, TCellGraphic* Graphic, TRect R,
                         double PrintPX = 0);
    // The image a data-image cell shows: its integer plus the index it was added with.
    int DataImageIndex(int ACol, int ARow, const TCellGraphic* Graphic);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void DoLoaded() override;
    // Paints the cells, the current cell's frame under the editor, then the background.
    void Paint() override;
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    // The grid's timer lives with its window.
    void CreateWnd() override;
    void DestroyWnd() override;
    void Resize() override;
    bool SelectCell(int ACol, int ARow) override;
    // OnColumnSize and OnRowSize may refuse the sizing a press would start.
    void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                         int& SizingOfs) override;
    bool CanEditShow() override;
    TInplaceEdit* CreateEditor() override;
    // ==== Editing (protected) ====
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    int GetEditLimit() override { return FMaxEditLength > 0 ? FMaxEditLength : 0; }
    void KeyPress(char& Key) override;
    // Entering the grid and clicking it start a new validation on the current cell.
    void DoEnter() override;
    // Not while an editor control is being hidden: the grid never lost the edit.
    void DoExit() override;
    // The text editor ends its edit itself as it loses the focus, judged (TVekInplaceEdit).
    void EditorFocusLeft(HWND) override {}
    void Click() override;
    // The focus arriving: an always-open editor (AlwaysEdit) opens again on an edNormal
    // cell in view, unless the focus comes from that editor; a pop-up link's exit is let pass.
    void WMSetFocus(TMessage& Message);
    // Keys that move end the incremental search; with AlwaysEdit an arrow, or Tab with
    // goTabs, opens the editor on the cell reached.
    void KeyUp(Word& Key, TShiftState Shift) override;
    bool CurrentCellInView() const;
    // Puts the current cell back on this real column after columns were hidden or shown.
    void KeepCurrentColumn(int RealCol);
    // The text editor is open on the current cell with an edit not yet judged; Shown: and
    // it is on view (a cell scrolled out of view hides it, the edit stays open).
    bool InplaceEditPending(bool Shown = true);
    // Judges what the text editor of a pending edit holds, once. Accepted, the editor shows
    // what the cell took; refused, the cell keeps its text and editing goes on there.
    bool JudgeInplaceEdit();
    // The focus went to another control or window: the text editor's edit ends, judged once
    // on what the editor shows, and the editor closes even after a refusal.
    void EndInplaceEditForFocusLoss();
    // The text editor stays open on its cell after its edit was judged (Up or Down with no
    // row to go to, a close the form refused): what is typed in it from now on is a new
    // edit, judged when that one ends.
    void GoOnEditingAfterJudged();
    // An open editor other than the text editor ends in its own cell before something else
    // moves the current cell or pages it away: its value is written there and judged once.
    // False when the judge refused it; the edit then goes on in that cell while it is in view.
    bool EndControlEdit();
    // ==== end ====
    int StoreColCount() const override { return TBaseGrid::ColCount() + hiddenColCount_; }

    // Raises ColCount by the hidden columns for the life of the object, so that row moves
    // carry the hidden columns' cells; restores it however the scope ends.
    class TWithHiddenCols;
    // BeginUpdate for the life of the object; EndUpdate however the scope ends.
    class TUpdateScope;

    // Moves the cells (all real columns) and the height of row From into row To.
    void MoveRowData(int ToRow, int FromRow);
    // Empties the store rows a hide or a move up left behind the count (texts and object
    // references, nothing freed: the records went with their rows).
    void VacateRows(int FromRow, int Count);
    // The undo list's changes follow their real rows (columns) to where NewRow (NewCol)
    // puts them; -1 drops those whose row (column) left the grid.
    void UndoFollowsRows(const std::function<int(int)>& NewRow, int ACol = -1);
    void UndoFollowsCols(const std::function<int(int)>& NewCol);
    // Before a new row goes in ahead of each display row Before lists (ascending; the row
    // count for one at the end), or before display rows RowIndex .. RowIndex + RCount - 1
    // are removed. Called before the store changes.
    void UndoFollowsInsertion(const std::vector<int>& Before);
    void UndoFollowsRemoval(int RowIndex, int RCount);
    // Shows again every hidden row whose real index is RealRow or more.
    void UnHideRowsFrom(int RealRow);
    // Frees the records a hidden row's cells hold; the item stays.
    void FreeHiddenItemRecords(TGridItem* Item);
    void RemoveAllNodes();

    // State that the editing side reads and sets.
    bool FEditorShowRequest = false;
    bool FBypassSelectCell = false;
    bool FSelectionHidden = false;
    bool FClearKeepsProps = false;
    bool FRestoringRows = false;  // hidden rows coming back: InsertRows leaves merges alone
    // The counts change for the grid's own work (rows going into hidden items, a sort's
    // scratch rows, removed columns): hidden rows and columns stay as they are.
    bool FKeepHidden = false;
    int FLastReportedRow = -1;
    int FSortRow = -1;  // the current row, followed through a sort
    AnsiString FIncrementalSearch;

private:
    // ---- Steps of DrawGridCell (DarAvod_cellpaint.cpp) ----
    struct TextStepResult {
        int Width = 0;  // the text's width beside a graphic; 0 when nothing was measured
    };
    TextStepResult DrawCellText(TCanvas* Canvas, int ACol, int ARow, int RealCol, int SelRow, TRect R,
                                const TRect& CellBox, TGridDrawState AState, bool Selected,
                                TCellGraphic* Graphic, int W, int H, bool ShowText, TCellHAlign GraphicHA,
                                TAlignment HA, TVAlignment VA, bool WW, TColor PlainBrush, TColor PlainFont);
    bool SortIndicatorApplies(int RealCol, int ARow);
    void DrawSortIndicatorAt(TCanvas* Canvas, int RealCol, int X, int Y);
    void DrawCellWallpaper(TCanvas* Canvas, int ACol, int ARow, int RealCol, const TRect& Cell,
                           TGridDrawState AState);
    void DrawSelectionRectangle(TCanvas* Canvas, int ACol, int ARow, const TRect& Cell);
    void DrawCellBorders(TCanvas* Canvas, int RealCol, int ARow, TRect R);
    void DrawTreeLines(TCanvas* Canvas, int ARow, TRect R);

    void DeleteStoreRow(int ARow);
    struct TArea {
        int FromCol, FromRow, ToCol, ToRow;
    };
    // False for an empty area; raises for one that leaves the grid.
    bool CheckArea(int FromCol, int FromRow, int ToCol, int ToRow) const;
    TArea ColArea(bool Fixed, int ACol) const;
    TArea RowArea(bool Fixed, int ARow) const;
    TArea GridArea(bool Fixed) const;
    void MarkArea(const TArea& A, const AnsiString& Tag, bool DoCase, const AnsiString& Text);
    void UnMarkArea(const TArea& A, const AnsiString& Tag);
    template <typename F>
    void FillArea(bool Fixed, F Value);
    TCellType BaseCellType(int ACol, int ARow);
    // The node object of a display row, nullptr for other rows.
    TCellGraphic* NodeObject(int ARow);
    void AddNodeLevel(int ARow, int Delta);
    // The real row just past a node's rows.
    int NodeEndReal(int ARow, int Span);
    void RepaintStoreCell(int ACol, int ARow);
    TCustomImageList* ImageList() const;
    TCellGraphic* AddGraphicOf(int ACol, int ARow, TCellType Kind, TCellHAlign HAlign, TCellVAlign VAlign);
    // CellBitmap of a cell object of that kind, nullptr otherwise.
    TObject* GraphicOf(int ACol, int ARow, TCellType Kind);
    // The object's own size on screen, before vaFull and haFull take the cell's.
    TPoint ScreenObjectSize(TCellGraphic* g, int ACol, int ARow);
    // Puts the cell's measuring font on the canvas; true when the font was set anew.
    bool MeasureFont(int ACol, int ARow, bool Fixed, int ZoomStep = 0);
    void SetRowAttribute(int ARow, TColor AColor, void (TCellProperties::*Setter)(TColor));
    void CurrentStoreCell(int& ACol, int& ARow) const;
    // Drops the list entries and cell links of a control that is being freed.
    void ForgetCellControl(TComponent* AControl);
    // Moves (or, with Swap, exchanges) a real column with its cells, hidden rows' saved
    // cells, visible flag and width.
    void MoveStoreColumn(int FromReal, int ToReal, bool Swap);
    // Every real column's width (the saved one of a hidden column), and back.
    std::vector<int> RealColWidths() const;
    void SetRealColWidths(const std::vector<int>& Widths);
    // Frees a cell's record and its cell graphic; a row's over all real columns.
    void FreeCellRecord(int ACol, int ARow);
    void FreeRowRecords(int ARow);
    // A record with its cell graphic; and the record of any stored slot, behind the counts
    // too, its slot emptied.
    static void FreeRecord(TCellProperties* P);
    void FreeStoreRecord(int ACol, int ARow);
    void AdjustHiddenAfterRemoval(const std::vector<int>& RemovedReal);
    void InsertHiddenItem(TGridItem* Item);
    TGridItem* FindHidden(int RealRow) const;
    TGridItem* HiddenItem(int i) const;
    // The real rows of FromRow..ToRow not hidden yet, at most all shown rows but one.
    std::vector<int> RowsToHide(int FromRow, int ToRow) const;
    TStringList* CopyRowCells(int ARow);
    void RestoreRowCells(int ARow, TStringList* Items);
    void FreeHiddenRowProps();
    // Drops the free notification of a component the grid no longer references at all.
    void ReleaseReference(TComponent* Old);
    void ColumnHeadersChanged(TObject* Sender);
    void RowHeadersChanged(TObject* Sender);
    void SearchChanged(TObject* Sender);
    // Gives the search panel its place in the grid's window, shown as the bar is.
    void PlaceSearchPanel();
    // The search bar's handlers and the scan behind Find and FindWide.
    void SearchEditChange(TObject* Sender);
    void SearchForward(TObject* Sender);
    void SearchBackward(TObject* Sender);
    void SearchExit(TObject* Sender);
    void SearchHighLight(TObject* Sender);
    void SearchFromBar(bool Backward);
    void ScrollAfterBarSearch();
    // The search texts of a Find, in both forms, upper-cased unless the case must match.
    void SetFindTexts(const AnsiString& Bytes, const WideString& Wide, TFindParameters FindParams);
    TPoint FindCell(TPoint StartCell, TFindParameters FindParams, bool Wide);
    AnsiString findText_;
    WideString findWideText_;
    TFindParameters findParams_;
    TPoint findPos_{-1, -1};
    int findPresetCol_ = 0;
    int findPresetRow_ = 0;
    void BalloonChange(TObject* Sender);
    void ModifiedChanged(TObject* Sender);

    // Owned sub-objects, in the order they are created.
    TFooterPanel* footerPanel_ = nullptr;
    mutable TSearchPanel* searchPanel_ = nullptr;  // SearchPanel() makes it
    TVekRichEdit* richEdit_ = nullptr;
    std::unique_ptr<TSearchFooter> searchFooter_;
    std::unique_ptr<TFloatingFooter> floatingFooter_;
    std::unique_ptr<TPrintSettings> printSettings_;
    std::unique_ptr<THTMLSettings> htmlSettings_;
    std::unique_ptr<TSortSettings> sortSettings_;
    std::unique_ptr<TDragDropSettings> dragDropSettings_;
    std::unique_ptr<TDragScrollOptions> dragScrollOptions_;
    std::unique_ptr<TControlLook> controlLook_;
    std::unique_ptr<TNavigation> navigation_;
    std::unique_ptr<TColumnSize> columnSize_;
    std::unique_ptr<TCellNode> cellNode_;
    std::unique_ptr<TBands> bands_;
    std::unique_ptr<TSizeWhileTyping> sizeWhileTyping_;
    std::unique_ptr<TMouseActions> mouseActions_;
    std::unique_ptr<TGrouping> grouping_;
    std::unique_ptr<TStringList> columnHeaders_;
    std::unique_ptr<TFont> fixedFont_;
    std::unique_ptr<TFont> activeCellFont_;
    std::unique_ptr<TStringList> rowHeaders_;
    std::unique_ptr<TStringList> rowSwapList_;
    std::unique_ptr<TStringList> lookupItems_;
    std::vector<bool> rowSelect_;
    std::vector<bool> colSelect_;
    std::unique_ptr<TSortIndexList> sortIndexes_;
    std::unique_ptr<TIntList> unsortedRows_, sortWork_, mergedColumns_, selectedCells_,
        rowModified_;
    std::unique_ptr<TBitmap> rowIndicator_;
    std::unique_ptr<TBackGround> backGround_;
    std::unique_ptr<TControlList> controlList_;
    std::unique_ptr<TCollection> hiddenRows_;
    std::unique_ptr<TFilter> filter_;
    std::unique_ptr<TBalloonSettings> balloon_;
    std::unique_ptr<TShowModified> showModified_;
    std::unique_ptr<TIntList> columnOrder_;
    std::unique_ptr<TCellGraphic> rowCheckBox_;
    std::vector<TArrowWindow*> arrows_;
    TPopupButton* popupButton_ = nullptr;
    std::vector<TGridChangeNotifier*> notifiers_;

    int updateCount_ = 0;
    bool redrawPending_ = false;
    int nodeCount_ = 0;
    int hiddenColCount_ = 0;
    std::array<bool, 513> visibleCols_;
    std::array<Smallint, 513> savedColWidths_{};
    int fixedFooters_ = 0;
    int fixedRightCols_ = 0;
    int savedFixedRows_ = 1;
    int savedFixedCols_ = 1;
    int fixedRowHeight_ = 21;
    bool filterActive_ = false;
    bool cellControlsUsed_ = false;
    bool urlShow_ = false;
    bool urlFull_ = false;
    TColor urlColor_ = clBlue;
    TGridLook look_ = glXP;
    TScrollBarAlways scrollBarAlways_ = saNone;
    bool integralHeight_ = false;
    TComponent* gridImages_ = nullptr;
    TComponent* pictureContainer_ = nullptr;
    ZIzeDavudaVedaCheck* cellChecker_ = nullptr;
    TColor gradFrom_ = clWhite;
    TColor gradTo_;
    bool themesInUse_ = false;
    bool comCtl6_ = false;
    bool loadedOnce_ = false;
    bool skipNextInvalidate_ = false;
    TCursor savedCursor_ = crDefault;
    TCursor normalCursor_ = crDefault;
    TGridRect hiddenSelection_{};
    TNotifyEvent savedFormResize_;
    bool formResizeInstalled_ = false;
    int formWidth_ = 0, formHeight_ = 0;
    int autoSizeMinColWidth_ = 0, autoSizeMaxColWidth_ = 0;
    int autoSizeMinRowHeight_ = 0, autoSizeMaxRowHeight_ = 0;
    TPoint xyOffset_{2, 2};
    int measureFont_ = -1;  // the plain font on the canvas for measuring: 0 grid, 1 fixed

    // ==== Editing state ====
    friend class TVekInplaceEdit;
    friend struct TGridEditors;
    bool IsSpecialOpen() const { return editorOpen_ && !IsInplaceKind(activeEditor_); }
    // The editor's colour and font for a display cell, as the cell is painted.
    void EditorLook(int ACol, int ARow, TColor& Color, TFont* Font);
    // The item a pick-only combo shows for Text: its own, else ComboSelection, else the first
    // (FirstItem set); -1 when the list has no such item.
    int ComboListIndex(TStrings* Items, const AnsiString& Text, bool& FirstItem) const;
    // Sends the typed start character to the shown editor.
    void DeliverStartChar(TWinControl* Editor);
    // The controls are the grid's components; this holds the pointers to them.
    struct TEditorsDeleter {
        void operator()(TGridEditors* p) const;
    };
    std::unique_ptr<TGridEditors, TEditorsDeleter> editors_;
    TEditorType activeEditor_ = edNormal;
    bool editorOpen_ = false;
    bool controlShown_ = false;
    bool controlHiding_ = false;
    bool editFinishing_ = false;  // DoneInplaceEdit runs: DoEnter does nothing
    bool ellipsRunning_ = false;  // OnEllipsClick runs: the window it may show ends no edit
    TWinControl* editControl_ = nullptr;
    AnsiString startChar_;
    char startLead_ = 0;
    AnsiString cellCache_;
    int comboSelection_ = -1;
    bool editPending_ = false;
    bool editKept_ = false;  // the editor is hidden for a validation that follows
    // The form whose closing ends an open edit first (its window procedure is hooked while
    // the grid lives on it), and the hook's link back to the grid, cleared when the grid goes.
    TCustomForm* closeWatch_ = nullptr;
    std::shared_ptr<ZIzeDavudaVeda*> closeWatchLink_;
    TControl::TWndMethod closeWatchBefore_;  // the procedure the hook calls on
    const void* closeWatchBeforeOwner_ = nullptr;
    void WatchFormClose();
    void UnwatchFormClose();
    bool editLock_ = false;
    bool editingSuspended_ = false;
    bool inAdvance_ = false;
    bool validating_ = false;
    TGridCoord advanceOrigin_{-1, -1};
    TGridCoord validateCell_{-1, -1};
    AnsiString validateStart_;
    WideString validateStartWide_;
    AnsiString lastValidated_;
    AnsiString passwordChar_ = "*";
    // What a special editor was given, so that an untouched editor writes nothing back.
    AnsiString editStartText_;
    double editStartValue_ = 0;
    bool editStartChecked_ = false;
    TWinControl* activeCellControl_ = nullptr;
    TGridCoord cellControlCell_{-1, -1};
    AnsiString cellControlID_;
    int searchIdle_ = 0;
    // ---- Rich editor and edit link ----
    friend class TVekRichEdit;
    friend class TEditLink;
    TEditLink* editLink_ = nullptr;
    TVekRichEdit* inplaceRich_ = nullptr;
    bool popupExit_ = false;
    TControl::TWndMethod savedWindowProc_;
    // ==== end ====

    // ---- Scrolling and sizing -------------------------------------------------------------
    // (DarAvod_scroll.cpp) Flat and "Encarta" scroll bars through the common-controls flat
    // scroll-bar functions, proportional thumbs, scroll hints and thumb-synchronous
    // scrolling, scrolling while something is dragged near the edges, the stretch column,
    // sizing every column (row) in proportion to the one sized with the mouse, and an open
    // editor kept on its cell while columns change.
public:
    TScrollType ScrollType() const { return FScrollType; }
    void SetScrollType(TScrollType Value);
    TColor ScrollColor() const { return FScrollColor; }
    void SetScrollColor(TColor Value);
    // Width of the vertical and height of the horizontal flat bar.
    int ScrollWidth() const { return FScrollWidth; }
    void SetScrollWidth(int Value);
    bool ScrollProportional() const { return FScrollProportional; }
    void SetScrollProportional(bool Value);
    // The grid keeps the scroll-bar choice in a copy of its own.
    TScrollStyle GetScrollBarsEx() const { return scrollBarsEx_; }
    void SetScrollBarsEx(TScrollStyle Value);
    TScrollStyle ScrollBars() const { return GetScrollBarsEx(); }
    void SetScrollBars(TScrollStyle Value) { SetScrollBarsEx(Value); }

    // The flat bars, all through the library's functions found by name at each call: a
    // missing library or function makes the call do nothing.
    bool FlatScrollBarsActive() const { return flatInit_; }
    void FlatInit();
    void FlatDone();
    int FlatSetScrollInfo(int Bar, const SCROLLINFO& Info, bool Redraw);
    void FlatSetScrollProp(int Index, int Value, bool Redraw);
    // Only for a bar that ScrollBars contains.
    void FlatShowScrollBar(int Bar, bool Show);
    // Type, colour and width applied; each bar shown (with the standard bar's state) while
    // rows (columns) lie outside the view, hidden otherwise.
    void FlatUpdate();
    // The standard bar's state copied to the flat bar.
    void UpdateVScrollBar();
    void UpdateHScrollBar();
    // Proportional thumbs: the bars run over a 128-step scale whose page shows the part of
    // the grid's width (height) that fits.
    void UpdateHScroller();
    void UpdateVScroller();

    // ACol -1 is the last column; at or beyond ColCount raises EDarAvodError.
    void StretchColumn(int ACol);
    void StretchRightColumn() { StretchColumn(ColCount() - 1); }
    bool StretchDone() const { return stretchDone_; }
    // Both fire OnUpdateColumnSize, which may give another width.
    virtual void UpdateColSize(int ACol, int& AWidth);
    virtual void UpdateColHeaders() {}
    // The column (row) being sized with the mouse, -1 when none.
    int SizingCol() const { return sizingCol_; }
    int SizingRow() const { return sizingRow_; }
    bool ColWidthsChangedMark() const { return widthsChanged_; }
    void ClearColWidthsChangedMark() { widthsChanged_ = false; }

    // Drag scrolling: the timer exists only while a drag's pointer lies in a margin.
    void DragTimerProc(TObject* Sender);
    TTimer* DragScrollTimer() const { return dragTimer_; }
    TDragScrollDirection DragScrollDir() const { return dragScrollDir_; }
    // The hint that follows the thumb while it is dragged (nullptr before the first one).
    THTMLHintWindow* ScrollHintWindow() const { return scrollHint_; }
    bool ScrollHintShown() const { return scrollHintShown_; }

    bool ActiveCellShow() const { return FActiveCellShow; }
    void SetActiveCellShow(bool Value);
    TColor ActiveCellColor() const { return FActiveCellColor; }
    void SetActiveCellColor(TColor Value);
    TColor ActiveCellColorTo() const { return FActiveCellColorTo; }
    void SetActiveCellColorTo(TColor Value);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool Value);
    void SetXYOffset(TPoint Value);
    // The colour of the column-move arrows (clNone without them).
    TColor ArrowColor() const;
    void SetArrowColor(TColor Value);

    bool FActiveCellShow = false;
    TColor FActiveCellColor = clGray;
    TColor FActiveCellColorTo = clNone;
    bool FAutoThemeAdapt = false;
    TScrollType FScrollType = ssNormal;
    TColor FScrollColor = clNone;
    int FScrollWidth = 17;
    bool FScrollProportional = false;

protected:
    void Dispatch(TMessage& Message) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void UpdateScrollRange() override;
    // Record (and end) the sizing of a column or row with the mouse.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    // ---- Keys (DarAvod_keys.cpp): the grid's rules around the standard key handling ----
    void WMKeyDown(TMessage& Message);
    void CMDialogChar(TMessage& Message);
    // Key-down rules before the standard handling; true when the key ended there.
    bool KeyDownRules(TWMKey& Msg, TShiftState Shift, bool& Standard);
    void KeyDownAfter(Word Key, TShiftState Shift, const TGridRect& Before, int OldLeft);
    bool HomeEndKey(Word Key, TShiftState Shift, int OldRow);
    bool SkipFixedKey(Word& Key, TShiftState Shift);
    void AppendOnDown();
    // Fires the cut, paste or copy event of a matched shortcut and runs it when allowed.
    bool ClipboardShortcut(Word Key, bool Ctrl, bool Shift);
    void InsertRowAtKey();
    void DeleteRowAtKey();
    TGridRect lastKeySelection_{};
    // ColumnSize.SynchWithGrid: the columns' unrounded shares, scaled at each width change,
    // so that many small changes do not wear the widths down.
    void SynchColumnsWithWidth();
    std::vector<double> synchShares_;
    int lastSynchWidth_ = 0;
    // ---- Mouse (DarAvod_mouse.cpp): press cell, header-click sort, border double click ----
    void WMLButtonDblClk(TMessage& Message);
    void WMRButtonDown(TMessage& Message);
    void HeaderClickRelease(TShiftState Shift, int X, int Y);
    void FixedEditOnPress(TMouseButton Button, int X, int Y);
    TGridTransEdit* fixedEdit_ = nullptr;  // owned as a component
    TGridCoord pressCell_{-1, -1};
    bool autoSized_ = false;  // a double click sized a column: its release does not sort

    // ==== Mouse press, move and release; cursors, hints and resizing ====
    // (DarAvod_mouse.cpp, DarAvod_mousemove.cpp, DarAvod_hint.cpp, DarAvod_size.cpp)
public:
    // Where the pointer is, for the cursor: 0 nowhere special, 1 a column header
    // (ColSelect), 2 a row header (RowSelect), 3 the corner (AllSelect), 5 the selection's
    // resize handle.
    int CursorZone() const { return zone_; }
    // The pointer is on the sizing edge of a fixed column (row) that may be sized.
    bool InFixedColSizeZone() const { return fixedColZone_; }
    bool InFixedRowSizeZone() const { return fixedRowZone_; }
    // A fixed column (row) being sized with the grid's own line, -1 when none.
    int FixedSizingCol() const { return fixedSizing_ && fixedSizingCol_ ? fixedSizingIndex_ : -1; }
    int FixedSizingRow() const { return fixedSizing_ && !fixedSizingCol_ ? fixedSizingIndex_ : -1; }
    // The anchor under the pointer at the last move.
    const AnsiString& LastAnchor() const { return lastAnchor_; }
    // The cursor over anchors: the hand once the grid is loaded.
    TCursor AnchorCursor() const { return anchorCursor_; }
    // The header row or column a header drag started from, -1 when none.
    int HeaderSelectAnchor() const { return headerAnchor_; }
    bool DragPending() const { return dragPending_; }
    // The column or row a header press would move; -1 when none.
    int PressMoveIndex() const { return pressMoveIndex_; }
    // The caption dragged along with a moved header and the four drop arrows.
    TPopupButton* MoveButton() const { return popupButton_; }
    TArrowWindow* MoveArrow(int Index) const;
    bool SizingHintShown() const { return sizingHintShown_; }
    THTMLHintWindow* SizingHintWindow() const { return sizingHint_; }
    // The cell whose hint was filled last.
    TGridCoord HintCell() const { return hintCell_; }
    // Picks the radio item at (X, Y) within the cell (real column).
    void HandleRadioClick(int ACol, int ARow, int X, int Y);
    virtual void UpdateSelectionRect(TGridRect& R) {}
    // Invalidates the rectangle from R's top-left cell to its bottom-right cell.
    void InvalidateGridRect(const TGridRect& R);
    void ShowHintProc(AnsiString& HintStr, bool& CanShow, THintInfo& HintInfo);
    // The owning form's resize handler: the grid follows the form with SizeWithForm.
    void GridResize(TObject* Sender);

protected:
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DoColumnMove(int FromIndex, int ToIndex) override { MoveColumn(FromIndex, ToIndex); }
    void DoRowMove(int FromIndex, int ToIndex) override { MoveRow(FromIndex, ToIndex); }

private:
    void WMLButtonDown(TMessage& Message);
    void WMLButtonUp(TMessage& Message);
    void WMRButtonUp(TMessage& Message);
    void WMSetCursor(TMessage& Message);
    void CMCursorChanged(TMessage& Message);
    void CMMouseLeave(TMessage& Message);
    void CMHintShow(TMessage& Message);
    void WMSize();
    // Parts of the press; each true when the press ends there.
    bool PressOnNode(int ACol, int ARow, int X);
    bool PressOnAnchor(int ACol, int ARow, int Col, int X, int Y);
    void PressOnHeader(int ACol, int ARow, TShiftState Shift);
    bool PressOnCheckBox(int ACol, int ARow, int Col, int X, int Y);
    void PressStandard(TMessage& Message, int ACol, int ARow, int X, const TRect& R);
    // With CaretPositioning, an editor the press opened puts its caret at the pressed point.
    void PlaceCaretAtPress(int X, int Y);
    void ReleaseOnCell(TShiftState Shift, int X, int Y, bool Moved);
    // Hit-tests the mini-HTML of a cell at the client point (X, Y).
    bool HitCellHtml(int ACol, int ARow, int X, int Y, THtmlDrawResult& Result);
    void UpdateZone(int ACol, int ARow, int X, int Y);
    // True when an anchor or URL under the point took the cursor.
    bool UpdateAnchor(int ACol, int ARow, int X, int Y);
    // True when a row-header drag scrolled up over the header.
    bool HeaderDragSelect(int ACol, int ARow, int Y);
    void FixedSizingMove(int ACol, int ARow, int X, int Y);
    bool EnhancedMove(int ACol, int ARow, int X, int Y);
    void PlaceMoveArrows(int ACol, int ARow);
    void HideMoveArrows();
    void ShowSizingHint(int X, int Y);
    void EndEnhancedMove(int ACol, int ARow);
    void SetOwnCursor(TCursor Value);
    // A numbered cursor of the grid, given to the screen on first use.
    static TCursor GridCursor(TCursor Id);
    bool InResizeHandle(int X, int Y);
    bool NearColBorder(int X, const TRect& R) const;
    int zone_ = 0;
    bool ownCursor_ = false;
    bool fixedColZone_ = false, fixedRowZone_ = false;
    int fixedZoneIndex_ = -1;
    bool fixedSizing_ = false, fixedSizingCol_ = false;
    int fixedSizingIndex_ = -1, sizingLinePos_ = 0;
    AnsiString lastAnchor_;
    TCursor anchorCursor_ = 8009;
    TGridCoord hoverCell_{-1, -1};
    int headerAnchor_ = -1;
    int pressMoveIndex_ = -1;
    TGridCoord arrowTarget_{-1, -1};
    bool moveShown_ = false;
    bool dragPending_ = false;
    bool unselectOnRelease_ = false;
    bool pressedFlag_ = false;
    bool columnMoved_ = false, rowMoved_ = false, moveEnded_ = false;
    TGridCoord pressedButton_{-1, -1};
    TRect fixedButtonRect_{};
    bool fixedButtonDown_ = false;
    TPoint pressPoint_{};
    TPoint grabOffset_{};
    TGridCoord sizingCell_{-1, -1};
    TPoint sizingOffset_{};
    int pressLeftCol_ = 0, pressTopRow_ = 0;
    TGridRect moveSelection_{};
    bool selectionResizing_ = false;
    TGridRect resizeSource_{};
    TGridRect lastPaintedSelection_{};
    TGridCoord hintCell_{-1, -1};
    THTMLHintWindow* sizingHint_ = nullptr;  // owned by the grid
    bool sizingHintShown_ = false;
    bool inWMSize_ = false;
    // ==== end of mouse ====

    void WMScroll(TMessage& Message, bool Horizontal);
    void ShowScrollHint(bool Horizontal, int Index);
    void ReleaseScrollHint();
    bool StretchColumnInRange() const;
    void ScaleOthers(bool Columns);
    void StopDragTimer();
    // Thumb position of the bar's own scale to the first column (row) it shows.
    int ThumbToIndex(bool Horizontal, int Pos);
    void ApplyScrollLook();
    void ProportionalThumb(bool Horizontal);
    void EndMouseSizing();
    void KeepEditorOnCell();
    TScrollStyle scrollBarsEx_ = ssBoth;
    bool flatInit_ = false;
    bool stretchDone_ = false;
    bool widthsChanged_ = false;
    bool inProportional_ = false;
    bool inStretch_ = false;
    TTimer* dragTimer_ = nullptr;  // owned by the grid
    TDragScrollDirection dragScrollDir_;
    THTMLHintWindow* scrollHint_ = nullptr;  // owned by the grid
    bool scrollHintShown_ = false;
    int sizingCol_ = -1, sizingRow_ = -1;
    int pendingSizeIndex_ = -1;  // what the last press would size
    TGridState pendingSizeState_ = gsNormal;
    // Widths (heights) of every column (row) when sizing began: the others are scaled from
    // these, never from sizes already rounded.
    std::vector<int> sizingStart_;

    // ==== Drag and drop, wheel, panning and window upkeep ===================================
    // (DarAvod_dragdrop.cpp, DarAvod_wheel.cpp, zegdd.h.) Wheel messages carry screen
    // coordinates; the wheel lines are the system's (SPI_GETWHEELSCROLLLINES) when the grid is
    // made. Panning runs from a middle-button press to the next button or key press, one cell
    // per WM_TIMER.
public:
    // DragDropSettings.OleDropTarget: the grid's window takes drops (registered again when the
    // window is made anew), or no longer.
    void SetOleDropTargetActive(bool On);
    bool OleDropTargetRegistered() const { return dropRegistered_; }
    // Drags from the pressed cell (display column), as the mouse does past its drag threshold:
    // a column in a fixed row with OleColumnDragDrop, else the selection's text. A move then
    // removes the source rows (OleRemoveRows with row selection) or clears the source cells
    // (unless OleCopyAlways). Returns DoDragDrop's result.
    long OleDragStart(int ACol, int ARow);
    bool OleDragging() const { return oleDragging_; }
    // The selection a text drag started from; drops that insert rows above it move it down.
    TGridRect OleDragSource() const { return oleDragSource_; }
    int WheelLines() const { return wheelLines_; }
    bool Panning() const { return panning_; }
    TPoint PanOrigin() const { return panOrigin_; }
    // The cursor a pan step chose (8000 neutral, 8001-8008 by direction).
    TCursor PanCursor() const { return panCursor_; }

protected:
    // The upkeep after every scroll: closes a special editor, refreshes the bars and the
    // floating footer, and puts the cell controls on their cells (hidden out of view).
    void TopLeftChanged() override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

private:
    friend class TGridDropTarget;
    friend class TGridDropSource;
    // Wheel, panning, cancelled moves and scroll-range refreshes; true when the message ended
    // there.
    bool WindowUpkeep(TMessage& Message);
    bool WheelMessage(TMessage& Message);
    // The platform's wheel dispatch (reached without EnableWheel).
    bool PlatformWheel(bool Down, TShiftState Shift, TPoint MousePos);
    void StartPanning(int X, int Y);
    void StopPanning();
    void PanStep();
    // The origin's marker, painted over the cells while panning.
    void PaintPanMarker(TCanvas* Canvas);
    // The marker goes onto the origin with the next paint, and comes off it.
    void DrawIntelliFocusPoint();
    void EraseIntelliFocusPoint();
    // WM_COMMAND: the combo editor's (or a custom editor's combo box's) notifications.
    bool WMCommand(TMessage& Message);
    void RegisterDropWindow();
    // A move-drop of this grid's own drag at (ACol, ARow) would land on the cells it clears.
    bool MoveOntoDragSource(int ACol, int ARow) const;
    // Dropped text is pasted only where PasteText would write it.
    bool TextDropPastes();
    // Arrows: up, down, left, right (as made by the constructor).
    // Shows an arrow with its top-left at (X, Y) of the grid's client.
    void ShowArrow(TArrowDirection D, int X, int Y);
    void HideArrow(TArrowDirection D);
    std::shared_ptr<TGridDropTarget> dropTarget_;
    bool dropRegistered_ = false;
    bool oleDragging_ = false;
    TGridRect oleDragSource_{-1, -1, -1, -1};
    UInt64 dropHScrollTick_ = 0;
    int wheelLines_ = 3;
    bool panning_ = false;
    TPoint panOrigin_{};
    TCursor panCursor_ = 0;
    TCursor panSavedCursor_ = 0;
    bool panShowHint_ = false;
    TTimer* panTimer_ = nullptr;  // owned by the grid
    TGridCoord lastTopLeft_{-1, -1};  // the top-left cell before the latest scroll
    // ==== end ===============================================================================
};

class ZIzeDavudaVeda::TWithHiddenCols {
public:
    explicit TWithHiddenCols(ZIzeDavudaVeda* Grid) : grid_(Grid), hidden_(Grid->hiddenColCount_) {
        if (hidden_) grid_->TBaseGrid::SetColCount(grid_->TBaseGrid::ColCount() + hidden_);
    }
    ~TWithHiddenCols() {
        if (hidden_) grid_->TBaseGrid::SetColCount(grid_->TBaseGrid::ColCount() - hidden_);
    }
    TWithHiddenCols(const TWithHiddenCols&) = delete;
    TWithHiddenCols& operator=(const TWithHiddenCols&) = delete;

private:
    ZIzeDavudaVeda* grid_;
    int hidden_;
};

class ZIzeDavudaVeda::TUpdateScope {
public:
    explicit TUpdateScope(ZIzeDavudaVeda* Grid) : grid_(Grid) { grid_->BeginUpdate(); }
    ~TUpdateScope() { grid_->EndUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Unit start-up -------------------------------------------------------------------------
namespace DarAvod {

// Whether the date and time picker editors can be used; set by Initialize.
extern bool HasComCtl470;
// The clipboard format under which grids exchange cells in their binary form.
extern Word GridCellsClipboardFormat;
// Major version in the high 16 bits, minor in the low 16 bits; -1 without version data.
int FileVersionMS(const AnsiString& FileName);
// Whether a common-controls library of this version offers the date and time picker.
bool ComCtlVersionSupported(int VersionMS);
// Accepts the OLE initialisation results 0 and 1; any other raises "OleInitialize failed ($%x)".
void CheckOleResult(long Result);
void InitGridOle();
// Adds the grid's bitmaps (check boxes, radio buttons, node glyphs, filter glyph) to the
// program's bitmaps by name; once, however often it is called.
void RegisterGridBitmaps();

void Initialize();
void Finalize();

}  // namespace DarAvod
