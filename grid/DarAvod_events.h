/*
 * Gives each of the grid's events a callback signature and stores the callbacks as public members
 * of a plain base class. The signatures defined here return void, so a handler answers through
 * non-const references or through the objects it gets by pointer; plain values and const
 * references carry data one way. An empty std::function throws std::bad_function_call when called,
 * so firing code tests the slot first, as ApplyFilter does with OnFilterProgress. Many signatures
 * differ just in the meaning of their int arguments, so a handler with row and column exchanged
 * still compiles; go by the parameter names of the type.
 */
#pragma once
// Part of the DarAvod unit (include grid/DarAvod.h): the string grid's published events and
// the types they carry. Every event receives the grid (or the editor or panel that raises it
// for the grid) as Sender first; a bool& argument is a veto or answer that starts as the
// caller sets it. Cell events pass the row before the column, except those of check boxes,
// radios, buttons, editors and validation, which pass the column first.
#include <functional>

#include "grid/BaseGrid.h"
#include "platform/rtl/DateTime.h"

// A forward declaration is enough because TGetEditorPropEvent passes a pointer; a handler that
// reaches into the object needs the full definition.
class TEditLink;

// How a column's cells compare when rows are sorted (ordinals are fixed).
enum TSortStyle {
    // Ordinals run from ssAutomatic = 0 in the order written, so a new style belongs at the end:
    // one inserted after ssNumeric (2) would move ssDate from 3 to 4.
    ssAutomatic, ssAlphabetic, ssNumeric, ssDate, ssAlphaNoCase, ssAlphaCase, ssShortDateEU,
    ssShortDateUS, ssCustom, ssFinancial, ssAnsiAlphaCase, ssAnsiAlphaNoCase, ssRaw, ssHTML,
    ssImages, ssCheckBox, ssUnicode, ssAlphaNumeric, ssAlphaNumericNoCase
};

// These are ordinals, not bit masks: cbTop is 0 and cbLeft | cbRight is 1 | 2 = 3, which is
// cbBottom. Combine sides through TCellBorders.
enum TCellBorder { cbTop, cbLeft, cbRight, cbBottom };
using TCellBorders = TFlagSet<TCellBorder>;

// Ordinals again, combined through TDragScrollDirection, so one value can hold a vertical and a
// horizontal direction together.
enum TDragScrollDir { dsdUp, dsdDown, dsdLeft, dsdRight };
using TDragScrollDirection = TFlagSet<TDragScrollDir>;

// ---- Event types ----------------------------------------------------------------------------
using TAutoAdvanceEvent = std::function<void(TObject* Sender, int OldRow, int OldCol, int& NewRow,
                                             int& NewCol, bool& Allow)>;
using TCustomCellDrawEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
                       TGridDrawState AState, TRect ARect, bool Printing)>;
using TCustomCellSizeEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int ACol,
                                                int ARow, TPoint& ASize, bool Printing)>;
using TGridColorEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                           TGridDrawState AState, TBrush* ABrush, TFont* AFont)>;
using TGridBorderEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TPen* APen, TCellBorders& Borders)>;
using TGridBorderPropEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, TPen* LeftPen, TPen* TopPen,
                       TPen* RightPen, TPen* BottomPen)>;
using TGridAlignEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                           TAlignment& HAlign, TVAlignment& VAlign)>;
using TWordWrapEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& WordWrap)>;
using TGridFormatEvent = std::function<void(TObject* Sender, int ACol, TSortStyle& AStyle,
                                            AnsiString& aPrefix, AnsiString& aSuffix)>;
using TGetCheckEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TGridHintEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, AnsiString& hintstr)>;
using TRowChangedEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TRowChangingEvent =
    std::function<void(TObject* Sender, int OldRow, int NewRow, bool& Allow)>;
using TColChangingEvent =
    std::function<void(TObject* Sender, int OldCol, int NewCol, bool& Allow)>;
using TCellChangingEvent = std::function<void(TObject* Sender, int OldRow, int OldCol,
                                              int NewRow, int NewCol, bool& Allow)>;
using TCellBalloonEvent = std::function<void(TObject* Sender, int ACol, int ARow,
                                             AnsiString& ATitle, AnsiString& AText, int& AIcon)>;

using TGridPrintPageEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int PageNr,
                                               int PageXSize, int PageYSize)>;
using TGridPrintPageDoneEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, int LastRow, int LastRowOffset,
                       int LastPage, int PageXSize, int PageYSize)>;
using TGridPrintStartEvent =
    std::function<void(TObject* Sender, int NrOfPages, int& FromPage, int& ToPage)>;
using TGridPrintCancelEvent = std::function<void(TObject* Sender, int PageNr, bool& Cancel)>;
using TFitToPageEvent = std::function<void(TObject* Sender, double& ScaleFactor, bool& Allow)>;
using TGridPrintNewPageEvent = std::function<void(TObject* Sender, int ARow, bool& NewPage)>;
using TGridPrintColumnWidthEvent = std::function<void(TObject* Sender, int ACol, int& Width)>;
using TGridPrintRowHeightEvent = std::function<void(TObject* Sender, int ARow, int& Height)>;

using TCanAddRowEvent = std::function<void(TObject* Sender, bool& CanAdd)>;
using TAutoAddRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TCanInsertRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanInsert)>;
using TAutoInsertRowEvent = std::function<void(TObject* Sender, int ARow)>;
using TAutoInsertColEvent = std::function<void(TObject* Sender, int ACol)>;
using TCanDeleteRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanDelete)>;
using TAutoDeleteRowEvent = std::function<void(TObject* Sender, int ARow)>;

using TClickSortEvent = std::function<void(TObject* Sender, int ACol)>;
using TCanSortEvent = std::function<void(TObject* Sender, int ACol, bool& DoSort)>;
using TNodeClickEvent = std::function<void(TObject* Sender, int ARow, int ARowReal)>;
using TNodeAllowEvent = std::function<void(TObject* Sender, int ARow, int ARowReal, bool& Allow)>;
using TCustomCompareEvent = std::function<void(TObject* Sender, const AnsiString& str1,
                                               const AnsiString& str2, int& Res)>;
using TRawCompareEvent =
    std::function<void(TObject* Sender, int Col, int Row1, int Row2, int& Res)>;

using TClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TCanClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TCanEditCellEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TIsFixedCellEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, bool& IsFixed)>;
using TIsPasswordCellEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, bool& IsPassword)>;

using TGridAnchorClickEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                                 const AnsiString& Anchor, bool& AutoHandle)>;
using TGridAnchorEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const AnsiString& Anchor)>;
using TGridAnchorHintEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, AnsiString& Anchor)>;
using TGridControlEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const AnsiString& CtrlID,
                       const AnsiString& CtrlType, const AnsiString& CtrlVal)>;
using TGridControlComboEvent =
    std::function<void(TObject* Sender, int ARow, int ACol, const AnsiString& CtrlID,
                       const AnsiString& CtrlType, const AnsiString& CtrlVal, TStrings* Values,
                       bool& Edit, int& DropCount)>;

using TClipboardEvent = std::function<void(TObject* Sender, bool& Allow)>;
using TBeforeCellPasteEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value, bool& Allow)>;
using TBeforeCellPasteWideEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, WideString& Value, bool& Allow)>;
using TCellValidateEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value, bool& Valid)>;
using TCellValidateWideEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, WideString& Value, bool& Valid)>;
// R holds columns in Left/Right and rows in Top/Bottom, inclusive.
using TCellsChangedEvent = std::function<void(TObject* Sender, const TRect& R)>;
// A percentage, fired only when it changes.
using TGridProgressEvent = std::function<void(TObject* Sender, Smallint Progress)>;

using THasComboEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, bool& HasComboBox)>;
using TGetEditorTypeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)>;
using TGetEditorPropEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink)>;
using TFloatFormatEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& IsFloat,
                                             AnsiString& FloatFormat)>;
using TEllipsClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& S)>;
using TButtonClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TCheckBoxClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State)>;
using TRadioClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)>;
using TComboChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex,
                                             const AnsiString& ASelection)>;
using TComboCloseUpEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TComboObjectChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex,
                       const AnsiString& ASelection, TObject* AObject)>;
using TSpinClickEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)>;
using TFloatSpinClickEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, double AValue, bool UpDown)>;
using TDateTimeSpinClickEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)>;
using TDragScrollEvent = std::function<void(TObject* Sender, int TopRow, int LeftCol,
                                            TDragScrollDirection& DragScrollDir, bool& CanScroll)>;
using TEditChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;
using TDateTimeChangeEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, TDateTime ADateTime)>;
using TFooterPaintEvent =
    std::function<void(TObject* Sender, int AColumn, TCanvas* Canvas, TRect ARect)>;
using TSelectionChangedEvent =
    std::function<void(TObject* Sender, int ALeft, int ATop, int ARight, int ABottom)>;

using TOleDropEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                         const AnsiString& Data, bool& Allow)>;
using TOleDroppedEvent = std::function<void(TObject* Sender, const TGridRect& ARect)>;
using TOleDragEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                         const AnsiString& Data, bool& Allow)>;
using TOleDragOverEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TOleDragStartEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TOleDragStopEvent = std::function<void(TObject* Sender, int OLEEffect)>;
using TOleDropColEvent = std::function<void(TObject* Sender, int ARow, int ACol, int DropCol)>;
using TOleDropFileEvent = std::function<void(TObject* Sender, int ARow, int ACol,
                                             const AnsiString& FileName, bool& Allow)>;

using TScrollHintEvent = std::function<void(TObject* Sender, int ARow, AnsiString& hintstr)>;
using TColumnSizeEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
using TRowSizeEvent = std::function<void(TObject* Sender, int ARow, bool& Allow)>;
using TGridMoveEvent = std::function<void(TObject* Sender, int Index, bool& Allow)>;
using TEndColumnSizeEvent = std::function<void(TObject* Sender, int ACol)>;
using TUpdateColumnSizeEvent = std::function<void(TObject* Sender, int ACol, int& AWidth)>;
using TEndRowSizeEvent = std::function<void(TObject* Sender, int ARow)>;
using TSelectionResizeEvent =
    std::function<void(TObject* Sender, const TGridRect& ASource, const TGridRect& ADest)>;

// ---- The published events ---------------------------------------------------------------------
// A base of ZIzeDavudaVeda that only holds its published event slots, so the grid's own
// header stays about behaviour. OnResize is the control's own (TControl::OnResize).
class TDarAvodEvents {
public:
    // NewRow and NewCol are references, so a handler can redirect the move as well as refuse it
    // through Allow; the old position is passed by value.
    TAutoAdvanceEvent OnAutoAdvance;
    // Column comes before row here. ARect is a copy, so changing it in the handler does not reach
    // the caller.
    TCustomCellDrawEvent OnCustomCellDraw;
    // ASize is the answer; a handler that leaves it alone keeps the size the caller put in.
    TCustomCellSizeEvent OnCustomCellSize;
    // The handler changes the brush and font in place through the pointers. Row comes before
    // column, the reverse of OnCustomCellDraw.
    TGridColorEvent OnGetCellColor;
    // Same type as OnGetCellColor, so one handler can serve both, but no argument tells it which
    // of the two was raised.
    TGridColorEvent OnGetCellPrintColor;
    // One pen covers the whole cell, and Borders says which sides it applies to.
    TGridBorderEvent OnGetCellPrintBorder;
    TGridBorderEvent OnGetCellBorder;
    // Has a pen for each side in place of the set, in the order left, top, right, bottom, while
    // TCellBorder counts top, left, right, bottom.
    TGridBorderPropEvent OnGetCellBorderProp;
    // The two alignments are separate answers; a handler may set one and leave the other as it
    // came in.
    TGridAlignEvent OnGetAlignment;
    // Column before row, unlike OnGetAlignment just above.
    TWordWrapEvent OnGetWordWrap;
    // No row is passed, so the style, prefix and suffix are asked for by column and cannot differ
    // by cell.
    TGridFormatEvent OnGetFormat;
    TGetCheckEvent OnGetCheckTrue;
    TGetCheckEvent OnGetCheckFalse;
    TGridHintEvent OnGridHint;
    // Carries no Allow, so a handler is told of the rows but cannot refuse; OnRowChanging has the
    // veto.
    TRowChangedEvent OnRowUpdate;
    TRowChangingEvent OnRowChanging;
    TColChangingEvent OnColChanging;
    // Four ints in the order old row, old column, new row, new column; a mix-up compiles
    // unnoticed.
    TCellChangingEvent OnCellChanging;
    TCellBalloonEvent OnCellBalloon;
    TGridPrintPageEvent OnPrintPage;
    TGridPrintPageDoneEvent OnPrintPageDone;
    // NrOfPages is a copy, while FromPage and ToPage are references through which a handler can
    // narrow the range.
    TGridPrintStartEvent OnPrintStart;
    // The answer is the reverse of the Allow events: true stops the printing, false lets it go on.
    TGridPrintCancelEvent OnPrintCancel;
    TFitToPageEvent OnFitToPage;
    TGridPrintNewPageEvent OnPrintNewPage;
    TGridPrintColumnWidthEvent OnPrintSetColumnWidth;
    TGridPrintRowHeightEvent OnPrintSetRowHeight;
    // Asks without a row number, whereas OnCanInsertRow and OnCanDeleteRow name the row concerned.
    TCanAddRowEvent OnCanAddRow;
    TAutoAddRowEvent OnAutoAddRow;
    TCanInsertRowEvent OnCanInsertRow;
    TAutoInsertRowEvent OnAutoInsertRow;
    TAutoInsertColEvent OnAutoInsertCol;
    TCanDeleteRowEvent OnCanDeleteRow;
    TAutoDeleteRowEvent OnAutoDeleteRow;
    TClickSortEvent OnClickSort;
    TCanSortEvent OnCanSort;
    // Two row numbers are passed because a row can have different indexes once rows are hidden;
    // ApplyFilter converts between them with RemapRowInv before hiding.
    TNodeClickEvent OnExpandNode;
    TNodeClickEvent OnContractNode;
    TNodeAllowEvent OnBeforeExpandNode;
    TNodeAllowEvent OnBeforeContractNode;
    // Gets the two texts but neither column nor rows; the outcome goes back in Res.
    TCustomCompareEvent OnCustomCompare;
    // Gets positions instead of texts, column first and then the two rows, so a handler must fetch
    // what it compares.
    TRawCompareEvent OnRawCompare;
    TClickCellEvent OnClickCell;
    TClickCellEvent OnRightClickCell;
    TClickCellEvent OnDblClickCell;
    TCanClickCellEvent OnCanClickCell;
    TCanEditCellEvent OnCanEditCell;
    TIsFixedCellEvent OnIsFixedCell;
    TIsPasswordCellEvent OnIsPasswordCell;
    // Anchor is const here, so the one answer is AutoHandle; in OnAnchorHint the string is a plain
    // reference and can be rewritten.
    TGridAnchorClickEvent OnAnchorClick;
    TGridAnchorEvent OnAnchorEnter;
    TGridAnchorEvent OnAnchorExit;
    TGridAnchorHintEvent OnAnchorHint;
    TGridControlEvent OnControlClick;
    TGridControlEvent OnControlEditDone;
    // The handler fills the list through the Values pointer, and answers Edit and DropCount by
    // reference.
    TGridControlComboEvent OnControlComboList;
    // No cell is passed, so Allow covers the whole operation; OnClipboardBeforePasteCell decides
    // cell by cell.
    TClipboardEvent OnClipboardPaste;
    TClipboardEvent OnClipboardCopy;
    TClipboardEvent OnClipboardCut;
    // Value can be rewritten as well as refused, so a handler may correct a cell's text and still
    // allow it.
    TBeforeCellPasteEvent OnClipboardBeforePasteCell;
    TBeforeCellPasteWideEvent OnClipboardBeforePasteWideCell;
    // Value is a reference too, so a handler can put a corrected text in it and leave Valid true.
    TCellValidateEvent OnCellValidate;
    TCellValidateWideEvent OnCellValidateWide;
    // Both ends count: a change to column 2, row 5 alone has Left = Right = 2 and Top = Bottom =
    // 5, and Left 2 with Right 4 means three columns.
    TCellsChangedEvent OnCellsChanged;
    // TProgress starts its last percentage at -1, so the first step counts as a change even at 0
    // percent.
    TGridProgressEvent OnFileProgress;
    // ApplyFilter raises this after each tested row and once more after the rejected rows are
    // hidden, repeating the last value; it rounds to the nearest percent, so three rows give 33,
    // 67, 100 and again 100. With no rows to test it is not raised. An exception from a handler
    // during the tests leaves the rows unhidden, because HideRowList runs after the loop, and
    // filterActive_ stays false.
    TGridProgressEvent OnFilterProgress;
    THasComboEvent OnHasComboBox;
    TGetEditorTypeEvent OnGetEditorType;
    // The pointer is passed by value: a handler can adjust the edit link but not swap it for
    // another.
    TGetEditorPropEvent OnGetEditorProp;
    // Two answers: IsFloat says whether the format applies, FloatFormat holds it.
    TFloatFormatEvent OnGetFloatFormat;
    TEllipsClickEvent OnEllipsClick;
    TButtonClickEvent OnButtonClick;
    TCheckBoxClickEvent OnCheckBoxClick;
    TCheckBoxClickEvent OnCheckBoxMouseUp;
    TRadioClickEvent OnRadioClick;
    TRadioClickEvent OnRadioMouseUp;
    TComboChangeEvent OnComboChange;
    // Row before column, the reverse of OnComboChange and OnComboObjectChange, so a handler body
    // copied from those must exchange the two.
    TComboCloseUpEvent OnComboCloseUp;
    TComboObjectChangeEvent OnComboObjectChange;
    // The three spin signatures differ in the type of AValue: int here, double for
    // OnFloatSpinClick, TDateTime for the time and date events.
    TSpinClickEvent OnSpinClick;
    TFloatSpinClickEvent OnFloatSpinClick;
    TDateTimeSpinClickEvent OnTimeSpinClick;
    TDateTimeSpinClickEvent OnDateSpinClick;
    TNotifyEvent OnRichEditSelectionChange;
    // DragScrollDir is a reference to a set, so a handler can drop one direction and keep the
    // other, or stop all scrolling with CanScroll.
    TDragScrollEvent OnDragScroll;
    TNotifyEvent OnEditingDone;
    TEditChangeEvent OnEditChange;
    TDateTimeChangeEvent OnDateTimeChange;
    // Gets a column but no row, and ARect is a copy.
    TFooterPaintEvent OnFooterPaint;
    // The bounds come as column, row, column, row, not as two row and column pairs.
    TSelectionChangedEvent OnSelectionChanged;
    TOleDropEvent OnOleDrop;
    TOleDroppedEvent OnOleDropped;
    TOleDragEvent OnOleDrag;
    TOleDragOverEvent OnOleDragOver;
    TOleDragStartEvent OnOleDragStart;
    TOleDragStopEvent OnOleDragStop;
    // Three ints in a row, with the row first and DropCol last; there is no Allow, so the handler
    // cannot refuse.
    TOleDropColEvent OnOleDropCol;
    TOleDropFileEvent OnOleDropFile;
    TScrollHintEvent OnScrollHint;
    TColumnSizeEvent OnColumnSize;
    // Index is a column here and a row in OnRowMove, which shares the type; a handler used for
    // both cannot tell them apart by its arguments.
    TGridMoveEvent OnColumnMove;
    TRowSizeEvent OnRowSize;
    TGridMoveEvent OnRowMove;
    TEndColumnSizeEvent OnEndColumnSize;
    // AWidth is a reference, so a handler can replace the width; OnEndColumnSize passes the column
    // alone.
    TUpdateColumnSizeEvent OnUpdateColumnSize;
    TEndRowSizeEvent OnEndRowSize;
    // Both rectangles are const and there is no Allow, so a handler can neither change nor refuse
    // the resize; OnSelectionResized has the same signature.
    TSelectionResizeEvent OnSelectionResize;
    TSelectionResizeEvent OnSelectionResized;
};
