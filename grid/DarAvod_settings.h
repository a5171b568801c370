#pragma once
// Part of the DarAvod unit (include grid/DarAvod.h): the string grid's settings objects, one
// per concern, its filter conditions and its cells-changed notifier.
#include <memory>

#include "grid/BaseGrid.h"
#include "grid/VekObj.h"

class ZIzeDavudaVeda;

// A stored property without side effects: Name() reads it, SetName(v) stores it. The field
// FName is what Assign copies, without any setter effect.
#define ZV_STORED(Type, Name, Default)        \
    Type Name() const { return F##Name; }     \
    void Set##Name(Type v) { F##Name = v; }   \
    Type F##Name = Default

enum TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };
enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TWheelAction { waMoveSelection, waScroll };
enum TColumnSizeLocation { clRegistry, clIniFile };
enum TAdvanceDirection { adLeftRight, adTopBottom };
enum TInsertPosition { pInsertBefore, pInsertAfter };
enum THomeEndAction { heFirstLastColumn, heFirstLastRow };
enum TPrintPosition {
    ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter
};
enum TPrintBorders {
    pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical,
    pbAroundHorizontal, pbCustom
};
enum TPrinterOrientation { poPortrait, poLandscape };
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TBackGroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };
enum TSortBlankPosition { blFirst, blLast };
enum TSortDirection { sdAscending, sdDescending };
enum TFilterCells { fcVirtual, fcNormal };
enum TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };

// ---- Node settings ------------------------------------------------------------------------
class TCellNode : public TPersistent {
public:
    explicit TCellNode(ZIzeDavudaVeda* AOwner);
    ~TCellNode() override;
    AnsiString ClassName() const override { return "TCellNode"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(TColor, Color, clSilver);
    ZV_STORED(bool, ExpandOne, false);
    ZV_STORED(TColor, NodeColor, clBlack);
    TNodeType NodeType() const { return FNodeType; }
    void SetNodeType(TNodeType v);
    int NodeIndent() const { return FNodeIndent; }
    void SetNodeIndent(int v);
    TBitmap* ExpandGlyph() const { return expandGlyph_.get(); }
    void SetExpandGlyph(TBitmap* v) { expandGlyph_->Assign(v); }
    TBitmap* ContractGlyph() const { return contractGlyph_.get(); }
    void SetContractGlyph(TBitmap* v) { contractGlyph_->Assign(v); }
    bool ShowTree() const { return FShowTree; }
    void SetShowTree(bool v);
    bool ShowTreeFull() const { return FShowTreeFull; }
    void SetShowTreeFull(bool v);
    TColor TreeColor() const { return FTreeColor; }
    void SetTreeColor(TColor v);

    TNodeType FNodeType = cnXP;
    int FNodeIndent = 12;
    bool FShowTree = true;
    bool FShowTreeFull = true;
    TColor FTreeColor = clGray;

private:
    void RepaintNow();
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TBitmap> expandGlyph_;
    std::unique_ptr<TBitmap> contractGlyph_;
};

class TSizeWhileTyping : public TPersistent {
public:
    AnsiString ClassName() const override { return "TSizeWhileTyping"; }
    ZV_STORED(bool, Height, false);
    ZV_STORED(bool, Width, false);
};

// ---- Mouse actions ------------------------------------------------------------------------
class TMouseActions : public TPersistent {
public:
    explicit TMouseActions(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TMouseActions"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(bool, AllColumnSize, false);
    ZV_STORED(bool, AllRowSize, false);
    ZV_STORED(bool, AllSelect, false);
    ZV_STORED(bool, AutoSizeColOnDblClick, true);
    ZV_STORED(bool, CaretPositioning, false);
    ZV_STORED(bool, CheckAllCheck, false);
    ZV_STORED(bool, ColSelect, false);
    ZV_STORED(bool, DirectComboDrop, false);
    ZV_STORED(bool, DirectDateDrop, false);
    ZV_STORED(bool, DirectEdit, false);
    ZV_STORED(TGridFixedCellEdit, FixedColsEdit, fceNone);
    ZV_STORED(TGridFixedCellEdit, FixedRowsEdit, fceNone);
    ZV_STORED(bool, MoveRowOnNodeClick, false);
    ZV_STORED(bool, NoAutoRangeScroll, false);
    ZV_STORED(bool, NodeAllExpandContract, false);
    ZV_STORED(bool, NoScrollOnPartialRow, false);
    ZV_STORED(bool, PreciseCheckBoxCheck, false);
    ZV_STORED(bool, RangeSelectAndEdit, false);
    ZV_STORED(bool, RowSelect, false);
    ZV_STORED(bool, RowSelectPersistent, false);
    ZV_STORED(bool, SelectOnRightClick, false);
    ZV_STORED(bool, SizeFixedCol, false);
    ZV_STORED(bool, SizeFixedRow, false);
    ZV_STORED(int, WheelIncrement, 0);
    ZV_STORED(TWheelAction, WheelAction, waMoveSelection);
    bool HotmailRowSelect() const { return FHotmailRowSelect; }
    void SetHotmailRowSelect(bool v);
    bool DisjunctRowSelect() const { return FDisjunctRowSelect; }
    void SetDisjunctRowSelect(bool v);
    bool DisjunctColSelect() const { return FDisjunctColSelect; }
    void SetDisjunctColSelect(bool v);
    bool DisjunctCellSelect() const { return FDisjunctCellSelect; }
    void SetDisjunctCellSelect(bool v);

    bool FHotmailRowSelect = false;
    bool FDisjunctRowSelect = false;
    bool FDisjunctColSelect = false;
    bool FDisjunctCellSelect = false;

private:
    bool Designing() const;
    ZIzeDavudaVeda* grid_;
};

// ---- Column sizes -------------------------------------------------------------------------
class TColumnSize : public TPersistent {
public:
    explicit TColumnSize(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TColumnSize"; }

    ZV_STORED(bool, Save, false);
    ZV_STORED(AnsiString, Key, AnsiString());
    ZV_STORED(AnsiString, Section, AnsiString());
    ZV_STORED(int, StretchColumn, -1);
    ZV_STORED(bool, SynchWithGrid, false);
    ZV_STORED(TColumnSizeLocation, Location, clRegistry);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);
    bool FStretch = false;

protected:
    TPersistent* GetOwner() override;

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Navigation ---------------------------------------------------------------------------
class TNavigation : public TPersistent {
public:
    AnsiString ClassName() const override { return "TNavigation"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(bool, AllowInsertRow, false);
    ZV_STORED(bool, AllowDeleteRow, false);
    ZV_STORED(bool, AdvanceOnEnter, false);
    ZV_STORED(bool, AdvanceInsert, false);
    ZV_STORED(bool, AutoGotoWhenSorted, false);
    ZV_STORED(bool, AutoGotoIncremental, false);
    ZV_STORED(bool, AutoComboDropSize, false);
    ZV_STORED(TAdvanceDirection, AdvanceDirection, adLeftRight);
    ZV_STORED(bool, AllowClipboardShortCuts, false);
    ZV_STORED(bool, AllowSmartClipboard, false);
    ZV_STORED(bool, AllowRTFClipboard, false);
    ZV_STORED(bool, AllowFmtClipboard, false);
    ZV_STORED(bool, AllowClipboardAlways, false);
    ZV_STORED(bool, AllowClipboardRowGrow, true);
    ZV_STORED(bool, AllowClipboardColGrow, true);
    ZV_STORED(bool, AdvanceAuto, false);
    ZV_STORED(bool, AllowCtrlEnter, true);
    ZV_STORED(bool, AlwaysEdit, false);
    ZV_STORED(bool, AppendOnArrowDown, false);
    ZV_STORED(bool, CopyHTMLTagsToClipboard, true);
    ZV_STORED(bool, CursorWalkEditor, false);
    ZV_STORED(bool, EditSelectAll, true);
    ZV_STORED(THomeEndAction, HomeEndKey, heFirstLastColumn);
    ZV_STORED(bool, ImproveMaskSel, false);
    ZV_STORED(TInsertPosition, InsertPosition, pInsertBefore);
    ZV_STORED(bool, KeepHorizScroll, false);
    ZV_STORED(bool, LineFeedOnEnter, false);
    ZV_STORED(bool, MoveRowOnSort, false);
    ZV_STORED(bool, SkipFixedCells, true);
    ZV_STORED(TAdvanceDirection, TabAdvanceDirection, adLeftRight);
    ZV_STORED(bool, TabToNextAtEnd, false);
};

// ---- HTML export ----------------------------------------------------------------------------
class THTMLSettings : public TPersistent {
public:
    THTMLSettings() : columnWidths_(std::make_unique<TIntList>(0, 0)) {}
    AnsiString ClassName() const override { return "THTMLSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(int, BorderSize, 1);
    ZV_STORED(int, CellSpacing, 0);
    ZV_STORED(int, CellPadding, 0);
    ZV_STORED(bool, SaveColor, true);
    ZV_STORED(bool, SaveFonts, true);
    ZV_STORED(AnsiString, FooterFile, AnsiString());
    ZV_STORED(AnsiString, HeaderFile, AnsiString());
    ZV_STORED(AnsiString, TableStyle, AnsiString());
    ZV_STORED(AnsiString, PrefixTag, AnsiString());
    ZV_STORED(AnsiString, SuffixTag, AnsiString());
    ZV_STORED(int, Width, 100);
    ZV_STORED(bool, XHTML, false);
    ZV_STORED(bool, ConvertSpecialChars, false);
    ZV_STORED(bool, AutoPreview, false);
    ZV_STORED(bool, NonBreakingText, false);
    // Column widths of the export.
    TIntList* ColumnWidths() const { return columnWidths_.get(); }

private:
    std::unique_ptr<TIntList> columnWidths_;
};

// ---- Printing -------------------------------------------------------------------------------
class TPrintSettings : public TPersistent {
public:
    explicit TPrintSettings(ZIzeDavudaVeda* AOwner);
    ~TPrintSettings() override;
    AnsiString ClassName() const override { return "TPrintSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(int, FooterSize, 0);
    ZV_STORED(int, HeaderSize, 0);
    ZV_STORED(int, LeftSize, 0);
    ZV_STORED(int, RightSize, 0);
    ZV_STORED(int, ColumnSpacing, 0);
    ZV_STORED(int, RowSpacing, 0);
    ZV_STORED(int, TitleSpacing, 0);
    ZV_STORED(int, PageNumberOffset, 0);
    ZV_STORED(int, MaxPagesOffset, 0);
    ZV_STORED(int, FixedWidth, 0);
    ZV_STORED(int, FixedHeight, 0);
    ZV_STORED(TPrintPosition, Time, ppNone);
    ZV_STORED(TPrintPosition, Date, ppNone);
    ZV_STORED(TPrintPosition, PageNr, ppNone);
    ZV_STORED(TPrintPosition, Title, ppNone);
    ZV_STORED(AnsiString, DateFormat, "dd/mm/yyyy");
    ZV_STORED(AnsiString, PageNumSep, "/");
    ZV_STORED(AnsiString, TitleText, AnsiString());
    ZV_STORED(AnsiString, PagePrefix, AnsiString());
    ZV_STORED(AnsiString, PageSuffix, AnsiString());
    ZV_STORED(AnsiString, JobName, AnsiString());
    ZV_STORED(TPrintBorders, Borders, pbSingle);
    ZV_STORED(TPenStyle, BorderStyle, psSolid);
    ZV_STORED(bool, Centered, true);
    ZV_STORED(bool, UseDisplayFont, true);
    ZV_STORED(bool, RepeatFixedRows, false);
    ZV_STORED(bool, RepeatFixedCols, false);
    ZV_STORED(bool, UseFixedHeight, false);
    ZV_STORED(bool, UseFixedWidth, false);
    ZV_STORED(bool, NoAutoSize, false);
    ZV_STORED(bool, NoAutoSizeRow, false);
    ZV_STORED(bool, PrintGraphics, false);
    ZV_STORED(bool, UseDefaultOrientation, false);
    ZV_STORED(TPrinterOrientation, Orientation, poPortrait);
    ZV_STORED(TFitToPage, FitToPage, fpNever);
    TStringList* TitleLines() const { return titleLines_.get(); }
    void SetTitleLines(TStrings* v) { titleLines_->Assign(v); }
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v) { font_->Assign(v); }
    TFont* FixedFont() const { return fixedFont_.get(); }
    void SetFixedFont(TFont* v) { fixedFont_->Assign(v); }
    TFont* HeaderFont() const { return headerFont_.get(); }
    void SetHeaderFont(TFont* v) { headerFont_->Assign(v); }
    TFont* FooterFont() const { return footerFont_.get(); }
    void SetFooterFont(TFont* v) { footerFont_->Assign(v); }

private:
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TStringList> titleLines_;
    std::unique_ptr<TFont> font_, fixedFont_, headerFont_, footerFont_;
};

// ---- Background -----------------------------------------------------------------------------
class TBackGround : public TPersistent {
public:
    explicit TBackGround(ZIzeDavudaVeda* AOwner);
    ~TBackGround() override;
    AnsiString ClassName() const override { return "TBackGround"; }
    // Copies the values of another background (the grid's BackGround setter uses it).
    void Assign(TPersistent* Source) override;

    int Top() const { return FTop; }
    void SetTop(int v);
    int Left() const { return FLeft; }
    void SetLeft(int v);
    TBackGroundDisplay Display() const { return FDisplay; }
    void SetDisplay(TBackGroundDisplay v);
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* v);
    TBackGroundCells Cells() const { return FCells; }
    void SetCells(TBackGroundCells v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor v);

    int FTop = 0;
    int FLeft = 0;
    TBackGroundDisplay FDisplay = bdTile;
    TBackGroundCells FCells = bcNormal;
    TColor FColor = clWindow;
    TColor FColorTo = clBtnFace;

private:
    void Changed();
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TBitmap> bitmap_;
};

// ---- Bands ------------------------------------------------------------------------------------
class TBands : public TPersistent {
public:
    explicit TBands(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TBands"; }
    void Assign(TPersistent* Source) override;

    bool Active() const { return FActive; }
    void SetActive(bool v);
    TColor PrimaryColor() const { return FPrimaryColor; }
    void SetPrimaryColor(TColor v);
    int PrimaryLength() const { return FPrimaryLength; }
    void SetPrimaryLength(int v);
    TColor SecondaryColor() const { return FSecondaryColor; }
    void SetSecondaryColor(TColor v);
    int SecondaryLength() const { return FSecondaryLength; }
    void SetSecondaryLength(int v);
    ZV_STORED(bool, Print, false);
    // Always PrimaryLength + SecondaryLength.
    int TotalLength() const { return totalLength_; }

    bool FActive = false;
    TColor FPrimaryColor = clInfoBk;
    int FPrimaryLength = 1;
    TColor FSecondaryColor = clWindow;
    int FSecondaryLength = 1;

private:
    void RepaintIfActive();
    ZIzeDavudaVeda* grid_;
    int totalLength_ = 2;
};

// ---- Sorting --------------------------------------------------------------------------------
class TSortSettings : public TPersistent {
public:
    explicit TSortSettings(ZIzeDavudaVeda* AOwner);
    ~TSortSettings() override;
    AnsiString ClassName() const override { return "TSortSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(bool, AutoSortForGrouping, true);
    ZV_STORED(bool, AutoColumnMerge, false);
    ZV_STORED(int, Column, 0);
    ZV_STORED(bool, IndexShow, false);
    ZV_STORED(TColor, IndexColor, clYellow);
    ZV_STORED(bool, Full, true);
    ZV_STORED(bool, SingleColumn, false);
    ZV_STORED(bool, IgnoreBlanks, false);
    ZV_STORED(TSortBlankPosition, BlankPos, blFirst);
    ZV_STORED(bool, AutoFormat, true);
    ZV_STORED(TSortDirection, Direction, sdAscending);
    ZV_STORED(TSortDirection, InitSortDirection, sdAscending);
    ZV_STORED(bool, FixedCols, false);
    ZV_STORED(bool, NormalCellsOnly, false);
    ZV_STORED(bool, UndoSort, false);
    bool Show() const { return FShow; }
    void SetShow(bool v);
    // Must not exceed the grid's number of fixed rows.
    int Row() const { return FRow; }
    void SetRow(int v);
    TBitmap* UpGlyph() const { return upGlyph_.get(); }
    TBitmap* GetUpGlyph() const { return upGlyph_.get(); }
    void SetUpGlyph(TBitmap* v) { upGlyph_->Assign(v); }
    TBitmap* DownGlyph() const { return downGlyph_.get(); }
    TBitmap* GetDownGlyph() const { return downGlyph_.get(); }
    void SetDownGlyph(TBitmap* v) { downGlyph_->Assign(v); }
    TBitmap* IndexUpGlyph() const { return indexUpGlyph_.get(); }
    void SetIndexUpGlyph(TBitmap* v) { indexUpGlyph_->Assign(v); }
    TBitmap* IndexDownGlyph() const { return indexDownGlyph_.get(); }
    void SetIndexDownGlyph(TBitmap* v) { indexDownGlyph_->Assign(v); }

    bool FShow = false;
    int FRow = 0;

private:
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TBitmap> upGlyph_, downGlyph_, indexUpGlyph_, indexDownGlyph_;
};

// ---- Look of the controls drawn in cells -------------------------------------------------
class TControlLook : public TPersistent {
public:
    // Named as the grid names it; TControlLook::TControlStyle keeps it apart from the
    // platform's control style set.
    enum TControlStyle { csClassic, csFlat, csWinXP, csBorland, csDOZ, csGlyph, csTheme };

    explicit TControlLook(ZIzeDavudaVeda* AOwner);
    ~TControlLook() override;
    AnsiString ClassName() const override { return "TControlLook"; }
    void Assign(TPersistent* Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TColor CommentColor() const { return FCommentColor; }
    void SetCommentColor(TColor v);
    TBitmap* CheckedGlyph() const { return checkedGlyph_.get(); }
    void SetCheckedGlyph(TBitmap* v);
    TBitmap* UnCheckedGlyph() const { return unCheckedGlyph_.get(); }
    void SetUnCheckedGlyph(TBitmap* v);
    TBitmap* RadioOnGlyph() const { return radioOnGlyph_.get(); }
    void SetRadioOnGlyph(TBitmap* v);
    TBitmap* RadioOffGlyph() const { return radioOffGlyph_.get(); }
    void SetRadioOffGlyph(TBitmap* v);
    TColor FixedGradientFrom() const { return FFixedGradientFrom; }
    void SetFixedGradientFrom(TColor v);
    TColor FixedGradientTo() const { return FFixedGradientTo; }
    void SetFixedGradientTo(TColor v);
    int CheckSize() const { return FCheckSize; }
    void SetCheckSize(int v);
    ZV_STORED(bool, CheckAlwaysActive, false);
    int RadioSize() const { return FRadioSize; }
    void SetRadioSize(int v);
    ZV_STORED(bool, RadioAlwaysActive, false);
    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle v);
    bool DropDownAlwaysVisible() const { return FDropDownAlwaysVisible; }
    void SetDropDownAlwaysVisible(bool v);
    bool FlatButton() const { return FFlatButton; }
    void SetFlatButton(bool v);
    bool NoDisabledCheckRadioLook() const { return FNoDisabledCheckRadioLook; }
    void SetNoDisabledCheckRadioLook(bool v);
    bool NoDisabledButtonLook() const { return FNoDisabledButtonLook; }
    void SetNoDisabledButtonLook(bool v);
    ZV_STORED(TColor, ProgressBorderColor, clGray);
    int ProgressMarginX() const { return FProgressMarginX; }
    void SetProgressMarginX(int v);
    int ProgressMarginY() const { return FProgressMarginY; }
    void SetProgressMarginY(int v);
    bool ProgressXP() const { return FProgressXP; }
    void SetProgressXP(bool v);

    TColor FColor = clBlack;
    TColor FCommentColor = clRed;
    TColor FFixedGradientFrom = clNone;
    TColor FFixedGradientTo = clNone;
    int FCheckSize = 15;
    int FRadioSize = 10;
    TControlStyle FControlStyle = csWinXP;
    bool FDropDownAlwaysVisible = false;
    bool FFlatButton = false;
    bool FNoDisabledCheckRadioLook = false;
    bool FNoDisabledButtonLook = false;
    int FProgressMarginX = 2;
    int FProgressMarginY = 2;
    bool FProgressXP = false;

private:
    void Changed();
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TBitmap> checkedGlyph_, unCheckedGlyph_, radioOnGlyph_, radioOffGlyph_;
};

// ---- Grouping -------------------------------------------------------------------------------
class TGrouping : public TPersistent {
public:
    AnsiString ClassName() const override { return "TGrouping"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(TColor, HeaderColor, clNone);
    ZV_STORED(TColor, HeaderColorTo, clNone);
    ZV_STORED(TColor, HeaderTextColor, clNone);
    ZV_STORED(bool, HeaderUnderline, false);
    ZV_STORED(TColor, HeaderLineColor, clBlue);
    ZV_STORED(int, HeaderLineWidth, 2);
    ZV_STORED(TColor, SummaryColor, clNone);
    ZV_STORED(TColor, SummaryColorTo, clNone);
    ZV_STORED(TColor, SummaryTextColor, clNone);
    ZV_STORED(bool, SummaryLine, false);
    ZV_STORED(TColor, SummaryLineColor, clBlue);
    ZV_STORED(int, SummaryLineWidth, 2);
    ZV_STORED(bool, MergeHeader, false);
    ZV_STORED(bool, MergeSummary, false);
    ZV_STORED(bool, Summary, false);
};

// ---- Drag and drop --------------------------------------------------------------------------
class TDragDropSettings : public TPersistent {
public:
    explicit TDragDropSettings(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TDragDropSettings"; }

    ZV_STORED(bool, OleAcceptFiles, true);
    ZV_STORED(bool, OleAcceptText, true);
    ZV_STORED(bool, OleCopyAlways, false);
    ZV_STORED(bool, OleDropSource, false);
    ZV_STORED(bool, OleEntireRows, false);
    ZV_STORED(bool, OleInsertRows, false);
    ZV_STORED(bool, OleRemoveRows, false);
    ZV_STORED(bool, OleColumnDragDrop, false);
    bool OleDropRTF() const { return FOleDropRTF; }
    void SetOleDropRTF(bool v);
    bool OleDropTarget() const { return FOleDropTarget; }
    void SetOleDropTarget(bool v);

    bool FOleDropRTF = false;
    bool FOleDropTarget = false;

    // Process-wide: drops accept rich text (shared by every grid).
    static bool RTFAware();
    static void SetRTFAware(bool v);

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Balloon hints ----------------------------------------------------------------------------
class TBalloonSettings : public TPersistent {
public:
    AnsiString ClassName() const override { return "TBalloonSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(int, AutoHideDelay, -1);
    ZV_STORED(TColor, BackgroundColor, clNone);
    ZV_STORED(int, InitialDelay, -1);
    ZV_STORED(int, ReshowDelay, -1);
    ZV_STORED(TColor, TextColor, clNone);
    ZV_STORED(Byte, Transparency, 0);
    bool Enable() const { return FEnable; }
    void SetEnable(bool v);
    bool FEnable = false;
    TNotifyEvent OnEnableChange;
};

class TShowModified : public TPersistent {
public:
    AnsiString ClassName() const override { return "TShowModified"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(bool, Enabled, false);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TColor FColor = clYellow;
    TNotifyEvent OnChange;
};

// ---- Search footer ----------------------------------------------------------------------------
class TSearchFooter : public TPersistent {
public:
    explicit TSearchFooter(ZIzeDavudaVeda* AOwner) {}
    AnsiString ClassName() const override { return "TSearchFooter"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(bool, AutoSearch, true);
    ZV_STORED(bool, SearchActiveColumnOnly, false);
    ZV_STORED(int, SearchColumn, -1);
    TColor Color() const { return FColor; }
    void SetColor(TColor v) { FColor = v; Signal(); }
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor v) { FColorTo = v; Signal(); }
    const AnsiString& FindNextCaption() const { return FFindNextCaption; }
    void SetFindNextCaption(const AnsiString& v) { FFindNextCaption = v; Signal(); }
    const AnsiString& FindPrevCaption() const { return FFindPrevCaption; }
    void SetFindPrevCaption(const AnsiString& v) { FFindPrevCaption = v; Signal(); }
    const AnsiString& HighLightCaption() const { return FHighLightCaption; }
    void SetHighLightCaption(const AnsiString& v) { FHighLightCaption = v; Signal(); }
    const AnsiString& HintClose() const { return FHintClose; }
    void SetHintClose(const AnsiString& v) { FHintClose = v; Signal(); }
    const AnsiString& HintFindNext() const { return FHintFindNext; }
    void SetHintFindNext(const AnsiString& v) { FHintFindNext = v; Signal(); }
    const AnsiString& HintFindPrev() const { return FHintFindPrev; }
    void SetHintFindPrev(const AnsiString& v) { FHintFindPrev = v; Signal(); }
    const AnsiString& HintHighlight() const { return FHintHighlight; }
    void SetHintHighlight(const AnsiString& v) { FHintHighlight = v; Signal(); }
    const AnsiString& MatchCaseCaption() const { return FMatchCaseCaption; }
    void SetMatchCaseCaption(const AnsiString& v) { FMatchCaseCaption = v; Signal(); }
    bool ShowClose() const { return FShowClose; }
    void SetShowClose(bool v) { FShowClose = v; Signal(); }
    bool ShowFindNext() const { return FShowFindNext; }
    void SetShowFindNext(bool v);
    bool ShowFindPrev() const { return FShowFindPrev; }
    void SetShowFindPrev(bool v);
    bool ShowHighLight() const { return FShowHighLight; }
    void SetShowHighLight(bool v);
    bool ShowMatchCase() const { return FShowMatchCase; }
    void SetShowMatchCase(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool v) { FAutoThemeAdapt = v; Signal(); }

    TColor FColor = clWhite;
    TColor FColorTo = clBtnFace;
    AnsiString FFindNextCaption = "Find next";
    AnsiString FFindPrevCaption = "Find previous";
    AnsiString FHighLightCaption = "Highlight";
    AnsiString FHintClose = "Close";
    AnsiString FHintFindNext = "Find next occurence";
    AnsiString FHintFindPrev = "Find previous occurence";
    AnsiString FHintHighlight = "Highlight occurences";
    AnsiString FMatchCaseCaption = "Match case";
    bool FShowClose = true;
    bool FShowFindNext = true;
    bool FShowFindPrev = true;
    bool FShowHighLight = true;
    bool FShowMatchCase = true;
    bool FVisible = false;
    bool FAutoThemeAdapt = false;
    // The last text searched by the find buttons.
    AnsiString LastSearch;
    TNotifyEvent OnChange;

private:
    void Signal() {
        if (OnChange) OnChange(this);
    }
};

// ---- Scrolling while dragging -----------------------------------------------------------------
class TDragScrollDelays : public TPersistent {
public:
    AnsiString ClassName() const override { return "TDragScrollDelays"; }
    void Assign(TPersistent* Source) override;
    ZV_STORED(int, InitialDelay, 1000);
    ZV_STORED(int, RepeatDelay, 250);
};

class TDragScrollMargins : public TPersistent {
public:
    AnsiString ClassName() const override { return "TDragScrollMargins"; }
    void Assign(TPersistent* Source) override;
    ZV_STORED(int, TopMargin, 50);
    ZV_STORED(int, BottomMargin, 50);
    ZV_STORED(int, LeftMargin, 50);
    ZV_STORED(int, RightMargin, 50);
};

class TDragScrollOptions : public TPersistent {
public:
    TDragScrollOptions()
        : delays_(std::make_unique<TDragScrollDelays>()),
          margins_(std::make_unique<TDragScrollMargins>()) {}
    AnsiString ClassName() const override { return "TDragScrollOptions"; }
    void Assign(TPersistent* Source) override;
    ZV_STORED(bool, Active, false);
    TDragScrollDelays* Delays() const { return delays_.get(); }
    void SetDelays(TDragScrollDelays* v) { delays_->Assign(v); }
    TDragScrollMargins* Margins() const { return margins_.get(); }
    void SetMargins(TDragScrollMargins* v) { margins_->Assign(v); }

private:
    std::unique_ptr<TDragScrollDelays> delays_;
    std::unique_ptr<TDragScrollMargins> margins_;
};

// ---- Floating footer ----------------------------------------------------------------------------
enum TFooterStyle { fsFixedLastRow, fsColumnPreview, fsCustomPreview };
using TCalcFooterEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;

class TFloatingFooter : public TPersistent {
public:
    explicit TFloatingFooter(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TFloatingFooter"; }

    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    TFooterStyle FooterStyle() const { return FFooterStyle; }
    void SetFooterStyle(TFooterStyle v);
    ZV_STORED(int, Column, 0);
    ZV_STORED(TColor, Color, clBtnFace);
    ZV_STORED(AnsiString, CustomTemplate, AnsiString());
    ZV_STORED(bool, CalculateHiddenRows, false);
    ZV_STORED(bool, ShowHint, false);
    ZV_STORED(bool, EnableCalculation, true);
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int FHeight = 0;
    // Stores the footer calculation of a column in its last-row cell.
    void SetColumnCalc(int ACol, TColumnCalcType CalcType);
    TColumnCalcType ColumnCalc(int ACol) const;

    bool FVisible = false;
    TFooterStyle FFooterStyle = fsFixedLastRow;
    TCalcFooterEvent OnCalcFooter;

private:
    void Apply();
    ZIzeDavudaVeda* grid_;
};

// ---- Cells-changed notifier ---------------------------------------------------------------------
class TGridChangeNotifier : public TComponent {
public:
    explicit TGridChangeNotifier(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TGridChangeNotifier"; }
    virtual void CellsChanged(const TRect& R) {}
};

// ---- Filter conditions --------------------------------------------------------------------------
class TFilterData : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    AnsiString ClassName() const override { return "TFilterData"; }
    void Assign(TPersistent* Source) override;

    ZV_STORED(Smallint, Column, 0);
    ZV_STORED(AnsiString, Condition, AnsiString());
    ZV_STORED(bool, CaseSensitive, true);
    ZV_STORED(TFilterCells, Data, fcVirtual);
    ZV_STORED(AnsiString, Prefix, AnsiString());
    ZV_STORED(AnsiString, Suffix, AnsiString());
    ZV_STORED(TFilterOperation, Operation, foSHORT);
};

class TFilter : public TCollection {
public:
    explicit TFilter(ZIzeDavudaVeda* AOwner);
    AnsiString ClassName() const override { return "TFilter"; }
    TFilterData* Add();
    // Appends, whatever the position.
    TFilterData* Insert(int Index);
    TFilterData* Items(int Index) const;
    void SetItems(int Index, TFilterData* Value);
    // The first condition of the column; a new one for it when there is none.
    TFilterData* GetColFilter(int Col);
    ZIzeDavudaVeda* Grid() const { return grid_; }

protected:
    TPersistent* GetOwner() override;

private:
    ZIzeDavudaVeda* grid_;
};
