/*
 * Keeps the configuration of a string grid as small objects whose plain values, with their
 * defaults, sit in a public struct V, so a whole group can be copied with one struct assignment.
 * Getters read V; setters made by ZV_VALUE just store, while ChangeValue runs a reaction after the
 * store. Bitmaps, fonts, lists, nested objects and event handlers sit outside V, so copying V does
 * not carry them. Several objects keep a plain pointer back to the grid they were built for.
 * Filter conditions follow the same value pattern but live as items of a collection.
 */
#pragma once
// Part of the DarAvod unit (include grid/DarAvod.h): the string grid's settings objects, one
// per concern, its filter conditions and its cells-changed notifier.
#include <memory>

#include "grid/BaseGrid.h"
#include "grid/VekObj.h"
#include "platform/controls/Printers.h"  // TPrinterOrientation

// A forward declaration is enough because the classes below hold and pass pointers to the grid. An
// inline body that calls into the grid, or converts its pointer to a base class, would not compile
// here, so such bodies belong where the full type is included.
class ZIzeDavudaVeda;

// A stored property without side effects: Name() reads it, SetName(v) stores it. The field
// FName is what Assign copies, without any setter effect.
#define ZV_STORED(Type, Name, Default)        \
    Type Name() const { return F##Name; }     \
    void Set##Name(Type v) { F##Name = v; }   \
    Type F##Name = Default

// A settings value without side effects: Name() reads V.Name, SetName(v) stores it. The value
// and its default live in the class's TValues, which Assign copies whole.
#define ZV_VALUE(Type, Name)                  \
    Type Name() const { return V.Name; }      \
    void Set##Name(Type v) { V.Name = v; }

// Stores a settings value and runs the object's reaction (repaint, signal). With
// onlyIfChanged, storing the value it already holds does nothing.
template <class T, class React>
void ChangeValue(T& field, const T& v, bool onlyIfChanged, React react) {
    // T needs an operator== even in calls that pass false, because the comparison is compiled
    // either way. With false the test short-circuits, so an equal value is stored again and react
    // still runs; with true, storing 5 over 5 returns here and react is not called.
    if (onlyIfChanged && field == v) return;
    // The store comes before react so that a repaint or event handler started by the reaction
    // already reads the new value. In the opposite order it would see the old one and the change
    // would show up one step late.
    field = v;
    react();
}

// Plain enums put their names into the surrounding scope, so a new enumerator here must not match
// one of any other enum or constant visible in this header. Values count up from 0 in the order
// written; inserting a name in the middle shifts the numbers after it, which matters wherever one
// is kept as a number.
enum TNodeType { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };
enum TGridFixedCellEdit { fceNone, fceDblClick, fceLeftClick, fceRightClick };
enum TWheelAction { waMoveSelection, waScroll };
// These two share the cl prefix with the colour constants used below, such as clSilver and
// clWindow. They live in the same scope, so a further location must not reuse a colour's name.
enum TColumnSizeLocation { clRegistry, clIniFile };
enum TAdvanceDirection { adLeftRight, adTopBottom };
enum TInsertPosition { pInsertBefore, pInsertAfter };
enum THomeEndAction { heFirstLastColumn, heFirstLastRow };
enum TPrintPosition {
    // ppNone comes first and so has the value 0. It is also the default of Time, Date, PageNr and
    // Title in TPrintSettings, so new print settings place none of the four.
    ppNone, ppTopLeft, ppTopRight, ppTopCenter, ppBottomLeft, ppBottomRight, ppBottomCenter
};
enum TPrintBorders {
    pbNoborder, pbSingle, pbDouble, pbVertical, pbHorizontal, pbAround, pbAroundVertical,
    pbAroundHorizontal, pbCustom
};
enum TFitToPage { fpNever, fpGrow, fpShrink, fpAlways, fpCustom };
enum TBackGroundDisplay { bdTile, bdFixed, bdGradientHorz, bdGradientVert };
enum TBackGroundCells { bcNormal, bcFixed, bcAll };
enum TSortBlankPosition { blFirst, blLast };
enum TSortDirection { sdAscending, sdDescending };
enum TFilterCells { fcVirtual, fcNormal };
// foSHORT and foNONE are separate values: foSHORT is 0 and is what a new TFilterData starts with,
// so a condition that should carry foNONE has to be given it explicitly.
enum TFilterOperation { foSHORT, foNONE, foAND, foXOR, foOR };

// ---- Node settings ------------------------------------------------------------------------
class TCellNode : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // The initialisers here are the single source of the defaults. A constructor that leaves V
        // alone gets them, and assigning a fresh TValues to V puts the whole group back to them.
        TColor Color = clSilver;
        bool ExpandOne = false;
        TColor NodeColor = clBlack;
        TNodeType NodeType = cnXP;
        int NodeIndent = 12;
        bool ShowTree = true;
        bool ShowTreeFull = true;
        TColor TreeColor = clGray;
    };
    // V is public, so code can read or copy the values in bulk, but a write straight into it runs
    // no setter. For NodeType, NodeIndent or TreeColor that means whatever their setters do beyond
    // storing is skipped.
    TValues V;

    // The glyph setters below call Assign on expandGlyph_ and contractGlyph_ without testing them,
    // so both bitmaps have to exist once construction is over. The smart pointers have no
    // initialiser in the class and start out empty.
    explicit TCellNode(ZIzeDavudaVeda* AOwner);
    ~TCellNode() override;
    AnsiString ClassName() const override { return "TCellNode"; }
    // Copying V brings over the colours, flags and indent but not the two glyphs, which live
    // outside it. They have to be copied by content: unique_ptr cannot be copied, and moving one
    // would strip the source of its picture.
    void Assign(TPersistent* Source) override;

    // The getter Color() and the stored Color can share a name because the value is a member of
    // TValues, not of this class. This setter only stores: a new Color, ExpandOne or NodeColor
    // becomes visible when something else repaints the grid.
    ZV_VALUE(TColor, Color);
    ZV_VALUE(bool, ExpandOne);
    ZV_VALUE(TColor, NodeColor);
    TNodeType NodeType() const { return V.NodeType; }
    // Written by hand, unlike the ZV_VALUE setters above, so that a change can do more than store.
    // Turning it into a ZV_VALUE would drop that extra step without any compile error.
    void SetNodeType(TNodeType v);
    int NodeIndent() const { return V.NodeIndent; }
    void SetNodeIndent(int v);
    TBitmap* ExpandGlyph() const { return expandGlyph_.get(); }
    // Copies the picture into the bitmap this object already owns. The caller keeps ownership of
    // v, and a pointer obtained earlier from ExpandGlyph() stays good and shows the new picture.
    // SetContractGlyph works the same way.
    void SetExpandGlyph(TBitmap* v) { expandGlyph_->Assign(v); }
    TBitmap* ContractGlyph() const { return contractGlyph_.get(); }
    void SetContractGlyph(TBitmap* v) { contractGlyph_->Assign(v); }
    bool ShowTree() const { return V.ShowTree; }
    void SetShowTree(bool v);
    bool ShowTreeFull() const { return V.ShowTreeFull; }
    void SetShowTreeFull(bool v);
    TColor TreeColor() const { return V.TreeColor; }
    void SetTreeColor(TColor v);

private:
    void RepaintNow();
    // A plain pointer back to the grid. It does not clear itself when the grid is destroyed, so a
    // settings object must not be used to reach the grid after that point.
    ZIzeDavudaVeda* grid_;
    // Owned, and freed together with this object. The unique_ptr members also remove the implicit
    // copy constructor and copy assignment, so one node object takes over another's settings
    // through Assign and not through =.
    std::unique_ptr<TBitmap> expandGlyph_;
    std::unique_ptr<TBitmap> contractGlyph_;
};

// The two flags that say whether cell height and width are to follow the text being typed. The
// object has no grid pointer and its setters have no reaction: a change takes effect when other
// code next reads the flags.
class TSizeWhileTyping : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool Height = false;
        bool Width = false;
    };
    TValues V;

    AnsiString ClassName() const override { return "TSizeWhileTyping"; }
    ZV_VALUE(bool, Height);
    ZV_VALUE(bool, Width);
};

// ---- Mouse actions ------------------------------------------------------------------------
class TMouseActions : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool AllColumnSize = false;
        bool AllRowSize = false;
        bool AllSelect = false;
        // The one flag in this group that starts as true. The other flags start as false, both
        // fixed-cell edit modes as fceNone and the wheel as waMoveSelection, so new mouse
        // behaviour is opt-in; a new flag added as true would change how existing grids react.
        bool AutoSizeColOnDblClick = true;
        bool CaretPositioning = false;
        bool CheckAllCheck = false;
        bool ColSelect = false;
        bool DirectComboDrop = false;
        bool DirectDateDrop = false;
        bool DirectEdit = false;
        TGridFixedCellEdit FixedColsEdit = fceNone;
        TGridFixedCellEdit FixedRowsEdit = fceNone;
        bool MoveRowOnNodeClick = false;
        bool NoAutoRangeScroll = false;
        bool NodeAllExpandContract = false;
        bool NoScrollOnPartialRow = false;
        bool PreciseCheckBoxCheck = false;
        bool RangeSelectAndEdit = false;
        bool RowSelect = false;
        bool RowSelectPersistent = false;
        bool SelectOnRightClick = false;
        bool SizeFixedCol = false;
        bool SizeFixedRow = false;
        int WheelIncrement = 0;
        TWheelAction WheelAction = waMoveSelection;
        // This and the three Disjunct flags below have setters written by hand, while the values
        // above them are stored by ZV_VALUE. Change them through SetHotmailRowSelect and its
        // siblings; a direct write to V would store the flag and nothing else.
        bool HotmailRowSelect = false;
        bool DisjunctRowSelect = false;
        bool DisjunctColSelect = false;
        bool DisjunctCellSelect = false;
    };
    TValues V;

    // Stores the pointer without following it, so the object can be created while the grid is
    // still inside its own constructor. Keep it that way: calling into the grid from here could
    // reach parts that are not built yet.
    explicit TMouseActions(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TMouseActions"; }
    // A copy of V as a whole sets the last four flags without passing through their setters. Any
    // effect that depends on those setters therefore has to be brought about separately after the
    // copy.
    void Assign(TPersistent* Source) override;

    ZV_VALUE(bool, AllColumnSize);
    ZV_VALUE(bool, AllRowSize);
    ZV_VALUE(bool, AllSelect);
    ZV_VALUE(bool, AutoSizeColOnDblClick);
    ZV_VALUE(bool, CaretPositioning);
    ZV_VALUE(bool, CheckAllCheck);
    ZV_VALUE(bool, ColSelect);
    ZV_VALUE(bool, DirectComboDrop);
    ZV_VALUE(bool, DirectDateDrop);
    ZV_VALUE(bool, DirectEdit);
    ZV_VALUE(TGridFixedCellEdit, FixedColsEdit);
    ZV_VALUE(TGridFixedCellEdit, FixedRowsEdit);
    ZV_VALUE(bool, MoveRowOnNodeClick);
    ZV_VALUE(bool, NoAutoRangeScroll);
    ZV_VALUE(bool, NodeAllExpandContract);
    ZV_VALUE(bool, NoScrollOnPartialRow);
    ZV_VALUE(bool, PreciseCheckBoxCheck);
    ZV_VALUE(bool, RangeSelectAndEdit);
    ZV_VALUE(bool, RowSelect);
    ZV_VALUE(bool, RowSelectPersistent);
    ZV_VALUE(bool, SelectOnRightClick);
    ZV_VALUE(bool, SizeFixedCol);
    ZV_VALUE(bool, SizeFixedRow);
    ZV_VALUE(int, WheelIncrement);
    ZV_VALUE(TWheelAction, WheelAction);
    bool HotmailRowSelect() const { return V.HotmailRowSelect; }
    void SetHotmailRowSelect(bool v);
    bool DisjunctRowSelect() const { return V.DisjunctRowSelect; }
    void SetDisjunctRowSelect(bool v);
    bool DisjunctColSelect() const { return V.DisjunctColSelect; }
    void SetDisjunctColSelect(bool v);
    bool DisjunctCellSelect() const { return V.DisjunctCellSelect; }
    void SetDisjunctCellSelect(bool v);

private:
    bool Designing() const;
    ZIzeDavudaVeda* grid_;
};

// ---- Column sizes -------------------------------------------------------------------------
class TColumnSize : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool Save = false;
        AnsiString Key = AnsiString();
        AnsiString Section = AnsiString();
        int StretchColumn = -1;
        // SynchWithGrid, Save and Stretch are independent switches. Setting Key, Section or
        // Location stores where the sizes go but does not turn Save on: after SetKey alone, Save()
        // is still false.
        bool SynchWithGrid = false;
        TColumnSizeLocation Location = clRegistry;
        bool Stretch = false;
    };
    TValues V;

    explicit TColumnSize(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TColumnSize"; }

    ZV_VALUE(bool, Save);
    // The getter returns the string by value and the setter takes it by value. Editing the string
    // returned by Key() changes a copy, so the setting changes only after the result is handed
    // back to SetKey. Section behaves the same.
    ZV_VALUE(AnsiString, Key);
    ZV_VALUE(AnsiString, Section);
    ZV_VALUE(int, StretchColumn);
    ZV_VALUE(bool, SynchWithGrid);
    ZV_VALUE(TColumnSizeLocation, Location);
    bool Stretch() const { return V.Stretch; }
    // The one setter of this class that is not a plain store. Stretch is also placed apart from
    // StretchColumn, so choosing a column does not switch stretching on.
    void SetStretch(bool v);

protected:
    // Returns the owner as a TPersistent. That conversion from the grid pointer needs the grid's
    // full definition, which this header does not have, so the body cannot be written inline here.
    TPersistent* GetOwner() override;

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Navigation ---------------------------------------------------------------------------
class TNavigation : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool AllowInsertRow = false;
        bool AllowDeleteRow = false;
        bool AdvanceOnEnter = false;
        bool AdvanceInsert = false;
        bool AutoGotoWhenSorted = false;
        bool AutoGotoIncremental = false;
        bool AutoComboDropSize = false;
        // Direction of the automatic advance. TabAdvanceDirection further down is stored
        // separately, so setting this to adTopBottom leaves the Tab direction at its own value,
        // adLeftRight by default.
        TAdvanceDirection AdvanceDirection = adLeftRight;
        bool AllowClipboardShortCuts = false;
        bool AllowSmartClipboard = false;
        bool AllowRTFClipboard = false;
        bool AllowFmtClipboard = false;
        bool AllowClipboardAlways = false;
        // Both grow flags start as true although the clipboard flags above start as false. Turning
        // on AllowClipboardShortCuts alone therefore leaves growing allowed in both directions; to
        // keep the grid at its size, these two must be cleared as well.
        bool AllowClipboardRowGrow = true;
        bool AllowClipboardColGrow = true;
        bool AdvanceAuto = false;
        bool AllowCtrlEnter = true;
        bool AlwaysEdit = false;
        bool AppendOnArrowDown = false;
        bool CopyHTMLTagsToClipboard = true;
        bool CursorWalkEditor = false;
        bool EditSelectAll = true;
        THomeEndAction HomeEndKey = heFirstLastColumn;
        bool ImproveMaskSel = false;
        TInsertPosition InsertPosition = pInsertBefore;
        bool KeepHorizScroll = false;
        bool LineFeedOnEnter = false;
        bool MoveRowOnSort = false;
        bool SkipFixedCells = true;
        TAdvanceDirection TabAdvanceDirection = adLeftRight;
        bool TabToNextAtEnd = false;
    };
    TValues V;

    AnsiString ClassName() const override { return "TNavigation"; }
    // The setters of this class do nothing but store, and the object has no grid pointer or owned
    // parts. A copy of V is therefore a complete copy, and no reaction is lost by going around the
    // setters.
    void Assign(TPersistent* Source) override;

    ZV_VALUE(bool, AllowInsertRow);
    ZV_VALUE(bool, AllowDeleteRow);
    ZV_VALUE(bool, AdvanceOnEnter);
    ZV_VALUE(bool, AdvanceInsert);
    ZV_VALUE(bool, AutoGotoWhenSorted);
    ZV_VALUE(bool, AutoGotoIncremental);
    ZV_VALUE(bool, AutoComboDropSize);
    ZV_VALUE(TAdvanceDirection, AdvanceDirection);
    ZV_VALUE(bool, AllowClipboardShortCuts);
    ZV_VALUE(bool, AllowSmartClipboard);
    ZV_VALUE(bool, AllowRTFClipboard);
    ZV_VALUE(bool, AllowFmtClipboard);
    ZV_VALUE(bool, AllowClipboardAlways);
    ZV_VALUE(bool, AllowClipboardRowGrow);
    ZV_VALUE(bool, AllowClipboardColGrow);
    ZV_VALUE(bool, AdvanceAuto);
    ZV_VALUE(bool, AllowCtrlEnter);
    ZV_VALUE(bool, AlwaysEdit);
    ZV_VALUE(bool, AppendOnArrowDown);
    ZV_VALUE(bool, CopyHTMLTagsToClipboard);
    ZV_VALUE(bool, CursorWalkEditor);
    ZV_VALUE(bool, EditSelectAll);
    ZV_VALUE(THomeEndAction, HomeEndKey);
    ZV_VALUE(bool, ImproveMaskSel);
    ZV_VALUE(TInsertPosition, InsertPosition);
    ZV_VALUE(bool, KeepHorizScroll);
    ZV_VALUE(bool, LineFeedOnEnter);
    ZV_VALUE(bool, MoveRowOnSort);
    ZV_VALUE(bool, SkipFixedCells);
    ZV_VALUE(TAdvanceDirection, TabAdvanceDirection);
    ZV_VALUE(bool, TabToNextAtEnd);
};

// ---- HTML export ----------------------------------------------------------------------------
class THTMLSettings : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // The numbers and strings are stored as given, with no range check in the setters below. A
        // negative size or an unsuitable file name is kept and has to be dealt with where the
        // export reads it.
        int BorderSize = 1;
        int CellSpacing = 0;
        int CellPadding = 0;
        bool SaveColor = true;
        bool SaveFonts = true;
        AnsiString FooterFile = AnsiString();
        AnsiString HeaderFile = AnsiString();
        AnsiString TableStyle = AnsiString();
        AnsiString PrefixTag = AnsiString();
        AnsiString SuffixTag = AnsiString();
        int Width = 100;
        bool XHTML = false;
        bool ConvertSpecialChars = false;
        bool AutoPreview = false;
        bool NonBreakingText = false;
    };
    TValues V;

    // The width list is created here, so ColumnWidths() has a list to return as soon as the object
    // exists.
    THTMLSettings() : columnWidths_(std::make_unique<TIntList>(0, 0)) {}
    AnsiString ClassName() const override { return "THTMLSettings"; }
    // columnWidths_ is not part of V, so copying V alone keeps the target's own widths. The list
    // has to be copied by content if the widths are to follow the other settings.
    void Assign(TPersistent* Source) override;

    ZV_VALUE(int, BorderSize);
    ZV_VALUE(int, CellSpacing);
    ZV_VALUE(int, CellPadding);
    ZV_VALUE(bool, SaveColor);
    ZV_VALUE(bool, SaveFonts);
    ZV_VALUE(AnsiString, FooterFile);
    ZV_VALUE(AnsiString, HeaderFile);
    ZV_VALUE(AnsiString, TableStyle);
    ZV_VALUE(AnsiString, PrefixTag);
    ZV_VALUE(AnsiString, SuffixTag);
    ZV_VALUE(int, Width);
    ZV_VALUE(bool, XHTML);
    ZV_VALUE(bool, ConvertSpecialChars);
    ZV_VALUE(bool, AutoPreview);
    ZV_VALUE(bool, NonBreakingText);
    // Column widths of the export.
    TIntList* ColumnWidths() const { return columnWidths_.get(); }

private:
    // Owned by this object. ColumnWidths() hands out the list itself and not a copy, so edits made
    // through that pointer change the export settings directly, and the pointer dies with the
    // object.
    std::unique_ptr<TIntList> columnWidths_;
};

// ---- Printing -------------------------------------------------------------------------------
class TPrintSettings : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        int FooterSize = 0;
        int HeaderSize = 0;
        int LeftSize = 0;
        int RightSize = 0;
        int ColumnSpacing = 0;
        int RowSpacing = 0;
        int TitleSpacing = 0;
        int PageNumberOffset = 0;
        int MaxPagesOffset = 0;
        // The fixed width is kept apart from its switch UseFixedWidth, and FixedHeight from
        // UseFixedHeight. SetFixedWidth(40) stores 40 but leaves the switch false, and clearing
        // the switch later does not erase the 40.
        int FixedWidth = 0;
        int FixedHeight = 0;
        TPrintPosition Time = ppNone;
        TPrintPosition Date = ppNone;
        TPrintPosition PageNr = ppNone;
        TPrintPosition Title = ppNone;
        // The pattern asks for a two-digit day, a two-digit month and a four-digit year, so 5
        // March 2021 is written as 05/03/2021. It matters once Date is moved away from ppNone.
        AnsiString DateFormat = "dd/mm/yyyy";
        AnsiString PageNumSep = "/";
        AnsiString TitleText = AnsiString();
        AnsiString PagePrefix = AnsiString();
        AnsiString PageSuffix = AnsiString();
        AnsiString JobName = AnsiString();
        TPrintBorders Borders = pbSingle;
        TPenStyle BorderStyle = psSolid;
        bool Centered = true;
        bool UseDisplayFont = true;
        bool RepeatFixedRows = false;
        bool RepeatFixedCols = false;
        bool UseFixedHeight = false;
        bool UseFixedWidth = false;
        bool NoAutoSize = false;
        bool NoAutoSizeRow = false;
        bool PrintGraphics = false;
        // Stored next to Orientation without touching it: setting one leaves the other as it was.
        // An Orientation chosen earlier is still there after this flag has been turned on and off
        // again.
        bool UseDefaultOrientation = false;
        TPrinterOrientation Orientation = poPortrait;
        TFitToPage FitToPage = fpNever;
    };
    TValues V;

    // The setters of the title lines and the four fonts call Assign on the owned objects without
    // testing the pointers. All five therefore have to exist by the end of construction.
    explicit TPrintSettings(ZIzeDavudaVeda* AOwner);
    ~TPrintSettings() override;
    AnsiString ClassName() const override { return "TPrintSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_VALUE(int, FooterSize);
    ZV_VALUE(int, HeaderSize);
    ZV_VALUE(int, LeftSize);
    ZV_VALUE(int, RightSize);
    ZV_VALUE(int, ColumnSpacing);
    ZV_VALUE(int, RowSpacing);
    ZV_VALUE(int, TitleSpacing);
    ZV_VALUE(int, PageNumberOffset);
    ZV_VALUE(int, MaxPagesOffset);
    ZV_VALUE(int, FixedWidth);
    ZV_VALUE(int, FixedHeight);
    ZV_VALUE(TPrintPosition, Time);
    ZV_VALUE(TPrintPosition, Date);
    ZV_VALUE(TPrintPosition, PageNr);
    ZV_VALUE(TPrintPosition, Title);
    ZV_VALUE(AnsiString, DateFormat);
    ZV_VALUE(AnsiString, PageNumSep);
    ZV_VALUE(AnsiString, TitleText);
    ZV_VALUE(AnsiString, PagePrefix);
    ZV_VALUE(AnsiString, PageSuffix);
    ZV_VALUE(AnsiString, JobName);
    ZV_VALUE(TPrintBorders, Borders);
    ZV_VALUE(TPenStyle, BorderStyle);
    ZV_VALUE(bool, Centered);
    ZV_VALUE(bool, UseDisplayFont);
    ZV_VALUE(bool, RepeatFixedRows);
    ZV_VALUE(bool, RepeatFixedCols);
    ZV_VALUE(bool, UseFixedHeight);
    ZV_VALUE(bool, UseFixedWidth);
    ZV_VALUE(bool, NoAutoSize);
    ZV_VALUE(bool, NoAutoSizeRow);
    ZV_VALUE(bool, PrintGraphics);
    ZV_VALUE(bool, UseDefaultOrientation);
    ZV_VALUE(TPrinterOrientation, Orientation);
    ZV_VALUE(TFitToPage, FitToPage);
    TStringList* TitleLines() const { return titleLines_.get(); }
    // Accepts any TStrings, for example the lines of another list class, while TitleLines()
    // returns the concrete TStringList. The text is copied into the owned list, so the caller
    // still owns v and must free it if needed.
    void SetTitleLines(TStrings* v) { titleLines_->Assign(v); }
    TFont* Font() const { return font_.get(); }
    // Copies the font's properties into the owned font. Font() returns that same object, so
    // changing it through the pointer has a direct effect on these settings; no setter of this
    // class runs then.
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
    // Four separate fonts, none of them shared: changing the body font does not alter the fixed,
    // header or footer font. They are outside V, so a copy of these settings has to copy each font
    // besides V.
    std::unique_ptr<TFont> font_, fixedFont_, headerFont_, footerFont_;
};

// ---- Background -----------------------------------------------------------------------------
class TBackGround : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        int Top = 0;
        int Left = 0;
        TBackGroundDisplay Display = bdTile;
        TBackGroundCells Cells = bcNormal;
        // Color and ColorTo are a pair, and both are kept whatever Display says. With the default
        // bdTile their values are stored all the same, so a later switch to a gradient display
        // finds them ready.
        TColor Color = clWindow;
        TColor ColorTo = clBtnFace;
    };
    TValues V;

    explicit TBackGround(ZIzeDavudaVeda* AOwner);
    ~TBackGround() override;
    AnsiString ClassName() const override { return "TBackGround"; }
    // Copies the values of another background (the grid's BackGround setter uses it).
    void Assign(TPersistent* Source) override;

    int Top() const { return V.Top; }
    // None of the setters in this class is a ZV_VALUE, so a change of any background value has a
    // place to trigger more than the store. Writing to V directly goes around that and leaves the
    // grid's display as it was.
    void SetTop(int v);
    int Left() const { return V.Left; }
    void SetLeft(int v);
    TBackGroundDisplay Display() const { return V.Display; }
    void SetDisplay(TBackGroundDisplay v);
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* v);
    TBackGroundCells Cells() const { return V.Cells; }
    void SetCells(TBackGroundCells v);
    TColor Color() const { return V.Color; }
    void SetColor(TColor v);
    TColor ColorTo() const { return V.ColorTo; }
    void SetColorTo(TColor v);

private:
    void Changed();
    ZIzeDavudaVeda* grid_;
    // The picture is owned here and lives outside V. SetBitmap takes a pointer that stays the
    // caller's, and Bitmap() returns a pointer that is valid as long as this object exists.
    std::unique_ptr<TBitmap> bitmap_;
};

// ---- Bands ------------------------------------------------------------------------------------
class TBands : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool Print = false;
        bool Active = false;
        TColor PrimaryColor = clInfoBk;
        // PrimaryLength and SecondaryLength start at 1 each, which gives the initial totalLength_
        // of 2 below. If either default changes, the initialiser of totalLength_ has to change
        // with it.
        int PrimaryLength = 1;
        TColor SecondaryColor = clWindow;
        int SecondaryLength = 1;
    };
    TValues V;

    explicit TBands(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TBands"; }
    // totalLength_ is derived and not part of V. After V has been copied it has to be worked out
    // again: taking over lengths 3 and 2 without that step would leave a total of 2 where 5 is
    // needed.
    void Assign(TPersistent* Source) override;

    bool Active() const { return V.Active; }
    void SetActive(bool v);
    TColor PrimaryColor() const { return V.PrimaryColor; }
    void SetPrimaryColor(TColor v);
    int PrimaryLength() const { return V.PrimaryLength; }
    // Cannot be a plain ZV_VALUE, because the cached total depends on it. With SecondaryLength at
    // 1, setting this to 3 must bring TotalLength() to 4. The same holds for SetSecondaryLength.
    void SetPrimaryLength(int v);
    TColor SecondaryColor() const { return V.SecondaryColor; }
    void SetSecondaryColor(TColor v);
    int SecondaryLength() const { return V.SecondaryLength; }
    void SetSecondaryLength(int v);
    ZV_VALUE(bool, Print);
    // Always PrimaryLength + SecondaryLength.
    int TotalLength() const { return totalLength_; }

private:
    void RepaintIfActive();
    ZIzeDavudaVeda* grid_;
    // A cache of the sum of both lengths, so that callers need not add them for each row. Any new
    // code that changes a length must refresh it as well.
    int totalLength_ = 2;
};

// ---- Sorting --------------------------------------------------------------------------------
class TSortSettings : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool AutoSortForGrouping = true;
        bool AutoColumnMerge = false;
        int Column = 0;
        bool IndexShow = false;
        TColor IndexColor = clYellow;
        bool Full = true;
        bool SingleColumn = false;
        bool IgnoreBlanks = false;
        TSortBlankPosition BlankPos = blFirst;
        bool AutoFormat = true;
        // Direction and InitSortDirection are two values with the same default. Setting the
        // initial direction does not change the current one, so SetInitSortDirection(sdDescending)
        // leaves Direction() at sdAscending.
        TSortDirection Direction = sdAscending;
        TSortDirection InitSortDirection = sdAscending;
        bool FixedCols = false;
        bool NormalCellsOnly = false;
        bool UndoSort = false;
        bool Show = false;
        int Row = 0;
    };
    TValues V;

    explicit TSortSettings(ZIzeDavudaVeda* AOwner);
    ~TSortSettings() override;
    AnsiString ClassName() const override { return "TSortSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_VALUE(bool, AutoSortForGrouping);
    ZV_VALUE(bool, AutoColumnMerge);
    ZV_VALUE(int, Column);
    ZV_VALUE(bool, IndexShow);
    ZV_VALUE(TColor, IndexColor);
    ZV_VALUE(bool, Full);
    ZV_VALUE(bool, SingleColumn);
    ZV_VALUE(bool, IgnoreBlanks);
    ZV_VALUE(TSortBlankPosition, BlankPos);
    ZV_VALUE(bool, AutoFormat);
    ZV_VALUE(TSortDirection, Direction);
    ZV_VALUE(TSortDirection, InitSortDirection);
    ZV_VALUE(bool, FixedCols);
    ZV_VALUE(bool, NormalCellsOnly);
    ZV_VALUE(bool, UndoSort);
    bool Show() const { return V.Show; }
    void SetShow(bool v);
    // Must not exceed the grid's number of fixed rows.
    int Row() const { return V.Row; }
    // The limit comes from the grid and not from this object, so a value that fits one grid may be
    // too large for another. Row 1 is within the limit of a grid with two fixed rows but beyond it
    // with none, which matters when settings are copied between grids.
    void SetRow(int v);
    TBitmap* UpGlyph() const { return upGlyph_.get(); }
    // Returns the same bitmap as UpGlyph(), just as GetDownGlyph() matches DownGlyph(). Both names
    // hand out the owned object, so drawing on it changes the glyph for later users too.
    TBitmap* GetUpGlyph() const { return upGlyph_.get(); }
    void SetUpGlyph(TBitmap* v) { upGlyph_->Assign(v); }
    TBitmap* DownGlyph() const { return downGlyph_.get(); }
    TBitmap* GetDownGlyph() const { return downGlyph_.get(); }
    void SetDownGlyph(TBitmap* v) { downGlyph_->Assign(v); }
    TBitmap* IndexUpGlyph() const { return indexUpGlyph_.get(); }
    void SetIndexUpGlyph(TBitmap* v) { indexUpGlyph_->Assign(v); }
    TBitmap* IndexDownGlyph() const { return indexDownGlyph_.get(); }
    void SetIndexDownGlyph(TBitmap* v) { indexDownGlyph_->Assign(v); }

private:
    ZIzeDavudaVeda* grid_;
    // The plain arrows and the index arrows are four separate bitmaps. The setters above use them
    // without a test, so the constructor has to create all four, and replacing upGlyph_ does not
    // alter indexUpGlyph_.
    std::unique_ptr<TBitmap> upGlyph_, downGlyph_, indexUpGlyph_, indexDownGlyph_;
};

// ---- Look of the controls drawn in cells -------------------------------------------------
class TControlLook : public TPersistent {
public:
    // Named as the grid names it; TControlLook::TControlStyle keeps it apart from the
    // platform's control style set.
    enum TControlStyle { csClassic, csFlat, csWinXP, csBorland, csDOZ, csGlyph, csTheme };

    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool CheckAlwaysActive = false;
        bool RadioAlwaysActive = false;
        TColor ProgressBorderColor = clGray;
        TColor Color = clBlack;
        TColor CommentColor = clRed;
        // Both ends of the gradient start as clNone, the constant for no colour. They are stored
        // separately, so giving a start colour leaves the end at clNone until it is set too.
        TColor FixedGradientFrom = clNone;
        TColor FixedGradientTo = clNone;
        int CheckSize = 15;
        int RadioSize = 10;
        // Nested type: outside this class it must be written TControlLook::TControlStyle, and its
        // values TControlLook::csFlat and so on. That also keeps the cs names out of the
        // surrounding scope, where the other enums of this header put theirs.
        TControlStyle ControlStyle = csWinXP;
        bool DropDownAlwaysVisible = false;
        bool FlatButton = false;
        bool NoDisabledCheckRadioLook = false;
        bool NoDisabledButtonLook = false;
        int ProgressMarginX = 2;
        int ProgressMarginY = 2;
        bool ProgressXP = false;
    };
    TValues V;

    explicit TControlLook(ZIzeDavudaVeda* AOwner);
    ~TControlLook() override;
    AnsiString ClassName() const override { return "TControlLook"; }
    void Assign(TPersistent* Source) override;

    TColor Color() const { return V.Color; }
    void SetColor(TColor v);
    TColor CommentColor() const { return V.CommentColor; }
    void SetCommentColor(TColor v);
    TBitmap* CheckedGlyph() const { return checkedGlyph_.get(); }
    // The four glyph setters here are not inline copies like those of TCellNode, so each can do
    // more than copy. Assigning through the pointer from CheckedGlyph() changes the picture
    // without running that code.
    void SetCheckedGlyph(TBitmap* v);
    TBitmap* UnCheckedGlyph() const { return unCheckedGlyph_.get(); }
    void SetUnCheckedGlyph(TBitmap* v);
    TBitmap* RadioOnGlyph() const { return radioOnGlyph_.get(); }
    void SetRadioOnGlyph(TBitmap* v);
    TBitmap* RadioOffGlyph() const { return radioOffGlyph_.get(); }
    void SetRadioOffGlyph(TBitmap* v);
    TColor FixedGradientFrom() const { return V.FixedGradientFrom; }
    void SetFixedGradientFrom(TColor v);
    TColor FixedGradientTo() const { return V.FixedGradientTo; }
    void SetFixedGradientTo(TColor v);
    int CheckSize() const { return V.CheckSize; }
    void SetCheckSize(int v);
    // CheckAlwaysActive, RadioAlwaysActive and ProgressBorderColor are plain stores among setters
    // written by hand. After changing one of these three, a repaint has to come from elsewhere
    // before the new look is seen.
    ZV_VALUE(bool, CheckAlwaysActive);
    int RadioSize() const { return V.RadioSize; }
    void SetRadioSize(int v);
    ZV_VALUE(bool, RadioAlwaysActive);
    TControlStyle ControlStyle() const { return V.ControlStyle; }
    void SetControlStyle(TControlStyle v);
    bool DropDownAlwaysVisible() const { return V.DropDownAlwaysVisible; }
    void SetDropDownAlwaysVisible(bool v);
    bool FlatButton() const { return V.FlatButton; }
    void SetFlatButton(bool v);
    bool NoDisabledCheckRadioLook() const { return V.NoDisabledCheckRadioLook; }
    void SetNoDisabledCheckRadioLook(bool v);
    bool NoDisabledButtonLook() const { return V.NoDisabledButtonLook; }
    void SetNoDisabledButtonLook(bool v);
    ZV_VALUE(TColor, ProgressBorderColor);
    int ProgressMarginX() const { return V.ProgressMarginX; }
    void SetProgressMarginX(int v);
    int ProgressMarginY() const { return V.ProgressMarginY; }
    void SetProgressMarginY(int v);
    bool ProgressXP() const { return V.ProgressXP; }
    void SetProgressXP(bool v);

private:
    void Changed();
    ZIzeDavudaVeda* grid_;
    std::unique_ptr<TBitmap> checkedGlyph_, unCheckedGlyph_, radioOnGlyph_, radioOffGlyph_;
};

// ---- Grouping -------------------------------------------------------------------------------
class TGrouping : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        TColor HeaderColor = clNone;
        TColor HeaderColorTo = clNone;
        TColor HeaderTextColor = clNone;
        bool HeaderUnderline = false;
        // Line colour and width have real values from the start while HeaderUnderline is false.
        // Turning the underline on is therefore enough to get a blue line of width 2; the summary
        // line is set up the same way with SummaryLine.
        TColor HeaderLineColor = clBlue;
        int HeaderLineWidth = 2;
        TColor SummaryColor = clNone;
        TColor SummaryColorTo = clNone;
        TColor SummaryTextColor = clNone;
        bool SummaryLine = false;
        TColor SummaryLineColor = clBlue;
        int SummaryLineWidth = 2;
        bool MergeHeader = false;
        bool MergeSummary = false;
        bool Summary = false;
    };
    TValues V;

    AnsiString ClassName() const override { return "TGrouping"; }
    // The setters of this class only store and it owns no further objects, so copying V takes over
    // the complete grouping look. Nothing here tells a grid about it: groups already drawn keep
    // their look until they are drawn again.
    void Assign(TPersistent* Source) override;

    ZV_VALUE(TColor, HeaderColor);
    ZV_VALUE(TColor, HeaderColorTo);
    ZV_VALUE(TColor, HeaderTextColor);
    ZV_VALUE(bool, HeaderUnderline);
    ZV_VALUE(TColor, HeaderLineColor);
    ZV_VALUE(int, HeaderLineWidth);
    ZV_VALUE(TColor, SummaryColor);
    ZV_VALUE(TColor, SummaryColorTo);
    ZV_VALUE(TColor, SummaryTextColor);
    ZV_VALUE(bool, SummaryLine);
    ZV_VALUE(TColor, SummaryLineColor);
    ZV_VALUE(int, SummaryLineWidth);
    ZV_VALUE(bool, MergeHeader);
    ZV_VALUE(bool, MergeSummary);
    ZV_VALUE(bool, Summary);
};

// ---- Drag and drop --------------------------------------------------------------------------
class TDragDropSettings : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // Files and text are accepted by default although OleDropTarget starts as false. Switching
        // the drop target on therefore brings both kinds of drop with it; to take text alone,
        // clear OleAcceptFiles too.
        bool OleAcceptFiles = true;
        bool OleAcceptText = true;
        bool OleCopyAlways = false;
        bool OleDropSource = false;
        bool OleEntireRows = false;
        bool OleInsertRows = false;
        bool OleRemoveRows = false;
        bool OleColumnDragDrop = false;
        bool OleDropRTF = false;
        bool OleDropTarget = false;
    };
    TValues V;

    explicit TDragDropSettings(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TDragDropSettings"; }

    ZV_VALUE(bool, OleAcceptFiles);
    ZV_VALUE(bool, OleAcceptText);
    ZV_VALUE(bool, OleCopyAlways);
    ZV_VALUE(bool, OleDropSource);
    ZV_VALUE(bool, OleEntireRows);
    ZV_VALUE(bool, OleInsertRows);
    ZV_VALUE(bool, OleRemoveRows);
    ZV_VALUE(bool, OleColumnDragDrop);
    bool OleDropRTF() const { return V.OleDropRTF; }
    // OleDropRTF is kept per settings object, while RTFAware below is static and has one value for
    // the process. Reading OleDropRTF() of one grid therefore does not tell what the shared flag
    // holds.
    void SetOleDropRTF(bool v);
    bool OleDropTarget() const { return V.OleDropTarget; }
    void SetOleDropTarget(bool v);

    // Process-wide: drops accept rich text (shared by every grid).
    static bool RTFAware();
    static void SetRTFAware(bool v);

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Balloon hints ----------------------------------------------------------------------------
class TBalloonSettings : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        int AutoHideDelay = -1;
        TColor BackgroundColor = clNone;
        int InitialDelay = -1;
        int ReshowDelay = -1;
        TColor TextColor = clNone;
        // One byte, so the range is 0 to 255. The setter takes a Byte as well, which means a
        // larger number is cut down before it is stored: 256 becomes 0 and 300 becomes 44. Check
        // the range before the call.
        Byte Transparency = 0;
        bool Enable = false;
    };
    TValues V;

    AnsiString ClassName() const override { return "TBalloonSettings"; }
    void Assign(TPersistent* Source) override;

    ZV_VALUE(int, AutoHideDelay);
    ZV_VALUE(TColor, BackgroundColor);
    ZV_VALUE(int, InitialDelay);
    ZV_VALUE(int, ReshowDelay);
    ZV_VALUE(TColor, TextColor);
    ZV_VALUE(Byte, Transparency);
    bool Enable() const { return V.Enable; }
    void SetEnable(bool v);
    // The handler is outside V, so copying V leaves each object with the handler it had. If it
    // were part of the values, a copy would make one grid's settings call into another grid.
    TNotifyEvent OnEnableChange;
};

// Switch and colour for marking modified cells. The pair differs in how it reacts: SetEnabled is a
// plain store and does not raise OnChange, so code that flips it has to arrange a repaint itself.
class TShowModified : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool Enabled = false;
        TColor Color = clYellow;
    };
    TValues V;

    AnsiString ClassName() const override { return "TShowModified"; }
    void Assign(TPersistent* Source) override;

    ZV_VALUE(bool, Enabled);
    TColor Color() const { return V.Color; }
    void SetColor(TColor v);
    TNotifyEvent OnChange;
};

// ---- Search footer ----------------------------------------------------------------------------
class TSearchFooter : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool AutoSearch = true;
        bool SearchActiveColumnOnly = false;
        // The default -1 is no valid index of a column counted from 0. SearchColumn and
        // SearchActiveColumnOnly are stored independently, so code that reads the column has to
        // allow for the negative value.
        int SearchColumn = -1;
        TColor Color = clWhite;
        TColor ColorTo = clBtnFace;
        AnsiString FindNextCaption = "Find next";
        AnsiString FindPrevCaption = "Find previous";
        AnsiString HighLightCaption = "Highlight";
        AnsiString HintClose = "Close";
        AnsiString HintFindNext = "Find next occurence";
        AnsiString HintFindPrev = "Find previous occurence";
        AnsiString HintHighlight = "Highlight occurences";
        AnsiString MatchCaseCaption = "Match case";
        bool ShowClose = true;
        bool ShowFindNext = true;
        bool ShowFindPrev = true;
        bool ShowHighLight = true;
        bool ShowMatchCase = true;
        bool Visible = false;
        bool AutoThemeAdapt = false;
    };
    TValues V;

    explicit TSearchFooter(ZIzeDavudaVeda* AOwner) {}
    AnsiString ClassName() const override { return "TSearchFooter"; }
    // Copying V as a whole goes past the setters below, so the copy itself raises no Signal. That
    // allows one notification for the whole group, where passing each value through its setter
    // would raise many.
    void Assign(TPersistent* Source) override;

    ZV_VALUE(bool, AutoSearch);
    ZV_VALUE(bool, SearchActiveColumnOnly);
    ZV_VALUE(int, SearchColumn);
    TColor Color() const { return V.Color; }
    // Passes false for onlyIfChanged, so setting the colour it already has still signals. A
    // handler of OnChange must not call this setter without a guard of its own, or the two would
    // call each other without end.
    void SetColor(TColor v) { ChangeValue(V.Color, v, false, [this] { Signal(); }); }
    TColor ColorTo() const { return V.ColorTo; }
    void SetColorTo(TColor v) { ChangeValue(V.ColorTo, v, false, [this] { Signal(); }); }
    // Returns a reference to the stored text and not a copy, unlike the string getters made by
    // ZV_VALUE. It is valid while this object lives and shows the new text after the next
    // SetFindNextCaption; copy it to keep the old one.
    const AnsiString& FindNextCaption() const { return V.FindNextCaption; }
    void SetFindNextCaption(const AnsiString& v) {
        ChangeValue(V.FindNextCaption, v, false, [this] { Signal(); });
    }
    const AnsiString& FindPrevCaption() const { return V.FindPrevCaption; }
    void SetFindPrevCaption(const AnsiString& v) {
        ChangeValue(V.FindPrevCaption, v, false, [this] { Signal(); });
    }
    const AnsiString& HighLightCaption() const { return V.HighLightCaption; }
    void SetHighLightCaption(const AnsiString& v) {
        ChangeValue(V.HighLightCaption, v, false, [this] { Signal(); });
    }
    const AnsiString& HintClose() const { return V.HintClose; }
    void SetHintClose(const AnsiString& v) {
        ChangeValue(V.HintClose, v, false, [this] { Signal(); });
    }
    const AnsiString& HintFindNext() const { return V.HintFindNext; }
    void SetHintFindNext(const AnsiString& v) {
        ChangeValue(V.HintFindNext, v, false, [this] { Signal(); });
    }
    const AnsiString& HintFindPrev() const { return V.HintFindPrev; }
    void SetHintFindPrev(const AnsiString& v) {
        ChangeValue(V.HintFindPrev, v, false, [this] { Signal(); });
    }
    const AnsiString& HintHighlight() const { return V.HintHighlight; }
    void SetHintHighlight(const AnsiString& v) {
        ChangeValue(V.HintHighlight, v, false, [this] { Signal(); });
    }
    const AnsiString& MatchCaseCaption() const { return V.MatchCaseCaption; }
    void SetMatchCaseCaption(const AnsiString& v) {
        ChangeValue(V.MatchCaseCaption, v, false, [this] { Signal(); });
    }
    bool ShowClose() const { return V.ShowClose; }
    void SetShowClose(bool v) { ChangeValue(V.ShowClose, v, false, [this] { Signal(); }); }
    bool ShowFindNext() const { return V.ShowFindNext; }
    // This and the setters for ShowFindPrev, ShowHighLight, ShowMatchCase and Visible are defined
    // outside the class, while SetShowClose is a store followed by Signal. Look at their bodies
    // before assuming the same behaviour.
    void SetShowFindNext(bool v);
    bool ShowFindPrev() const { return V.ShowFindPrev; }
    void SetShowFindPrev(bool v);
    bool ShowHighLight() const { return V.ShowHighLight; }
    void SetShowHighLight(bool v);
    bool ShowMatchCase() const { return V.ShowMatchCase; }
    void SetShowMatchCase(bool v);
    bool Visible() const { return V.Visible; }
    void SetVisible(bool v);
    bool AutoThemeAdapt() const { return V.AutoThemeAdapt; }
    void SetAutoThemeAdapt(bool v) {
        ChangeValue(V.AutoThemeAdapt, v, false, [this] { Signal(); });
    }

    // The last text searched by the find buttons.
    AnsiString LastSearch;
    TNotifyEvent OnChange;

private:
    void Signal() {
        // The test lets the footer be used before a handler is attached: the value is stored and
        // nobody is told. The footer passes itself as the sender, so one handler can serve several
        // footers and read the new values from it.
        if (OnChange) OnChange(this);
    }
};

// ---- Scrolling while dragging -----------------------------------------------------------------
class TDragScrollDelays : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // The first delay is four times the repeat delay, 1000 against 250. The two are
        // independent and the setters compare nothing, so a repeat delay longer than the initial
        // one is stored as given.
        int InitialDelay = 1000;
        int RepeatDelay = 250;
    };
    TValues V;

    AnsiString ClassName() const override { return "TDragScrollDelays"; }
    void Assign(TPersistent* Source) override;
    ZV_VALUE(int, InitialDelay);
    ZV_VALUE(int, RepeatDelay);
};

class TDragScrollMargins : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // One margin per side, all starting at 50. The setters do not compare opposite sides, so
        // code that uses the margins has to cope with a top and bottom that together exceed the
        // height of a small grid.
        int TopMargin = 50;
        int BottomMargin = 50;
        int LeftMargin = 50;
        int RightMargin = 50;
    };
    TValues V;

    AnsiString ClassName() const override { return "TDragScrollMargins"; }
    void Assign(TPersistent* Source) override;
    ZV_VALUE(int, TopMargin);
    ZV_VALUE(int, BottomMargin);
    ZV_VALUE(int, LeftMargin);
    ZV_VALUE(int, RightMargin);
};

class TDragScrollOptions : public TPersistent {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        bool Active = false;
    };
    TValues V;

    // Both nested objects are created here, so SetDelays and SetMargins can use them without a
    // test. The initialisers are in the order in which the members are declared, which is the
    // order C++ runs them in.
    TDragScrollOptions()
        : delays_(std::make_unique<TDragScrollDelays>()),
          margins_(std::make_unique<TDragScrollMargins>()) {}
    AnsiString ClassName() const override { return "TDragScrollOptions"; }
    // V holds nothing but Active. The delays and margins are objects of their own and have to be
    // assigned one by one, or the target would take over the switch and keep its old timing and
    // distances.
    void Assign(TPersistent* Source) override;
    ZV_VALUE(bool, Active);
    TDragScrollDelays* Delays() const { return delays_.get(); }
    // Copies the values into the owned object and does not take over v. Code that keeps the
    // pointer from Delays() goes on seeing the current delays after this call.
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
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        int Column = 0;
        TColor Color = clBtnFace;
        AnsiString CustomTemplate = AnsiString();
        bool CalculateHiddenRows = false;
        bool ShowHint = false;
        // Calculation is allowed by default while the footer itself starts hidden.
        // SetEnableCalculation only stores the flag, so turning it on again does not by itself
        // bring figures up to date that changed in the meantime.
        bool EnableCalculation = true;
        int Height = 0;
        bool Visible = false;
        TFooterStyle FooterStyle = fsFixedLastRow;
    };
    TValues V;

    explicit TFloatingFooter(ZIzeDavudaVeda* AOwner) : grid_(AOwner) {}
    AnsiString ClassName() const override { return "TFloatingFooter"; }
    // Copies the published values, Visible through its setter; not Height,
    // EnableCalculation or OnCalcFooter. Another class is ignored.
    void Assign(TPersistent* Source) override;

    // Visible sets the panel, the grid's footer rows (1 for fsFixedLastRow) and the hiding
    // of the grid's own last row; FooterStyle only the hiding (Visible again brings the
    // footer rows in line).
    bool Visible() const { return V.Visible; }
    void SetVisible(bool v);
    TFooterStyle FooterStyle() const { return V.FooterStyle; }
    void SetFooterStyle(TFooterStyle v);
    int Column() const { return V.Column; }
    void SetColumn(int v);
    TColor Color() const { return V.Color; }
    void SetColor(TColor v);
    AnsiString CustomTemplate() const { return V.CustomTemplate; }
    void SetCustomTemplate(const AnsiString& v);
    ZV_VALUE(bool, CalculateHiddenRows);
    bool ShowHint() const { return V.ShowHint; }
    void SetShowHint(bool v);
    ZV_VALUE(bool, EnableCalculation);
    int Height() const { return V.Height; }
    void SetHeight(int v);
    // Stores the footer calculation of a column in its last-row cell.
    void SetColumnCalc(int ACol, TColumnCalcType CalcType);
    // There is no field for this in V: the calculation of a column is kept with the grid. Copying
    // V to another footer therefore leaves the column calculations behind, and they have to be set
    // again there.
    TColumnCalcType ColumnCalc(int ACol) const;

    // Value is passed by reference, so a handler supplies the footer text by writing to it; the
    // return type is void. The event is outside V and stays with its own footer when values are
    // copied.
    TCalcFooterEvent OnCalcFooter;
    // Repaints the panel.
    void Invalidate();

private:
    ZIzeDavudaVeda* grid_;
};

// ---- Cells-changed notifier ---------------------------------------------------------------------
class TGridChangeNotifier : public TComponent {
public:
    explicit TGridChangeNotifier(TComponent* AOwner) : TComponent(AOwner) {}
    AnsiString ClassName() const override { return "TGridChangeNotifier"; }
    // Deliberately does nothing, so a notifier can be attached without listening to anything. A
    // class that wants the changes overrides it and receives the changed cells as a rectangle; R
    // is const and cannot be adjusted for the caller.
    virtual void CellsChanged(const TRect& R) {}
};

// ---- Filter conditions --------------------------------------------------------------------------
class TFilterData : public TCollectionItem {
public:
    // The plain values, in one piece so that Assign copies them whole.
    struct TValues {
        // A 16-bit value, so columns up to 32767 can be named. A larger number does not fit: 40000
        // would be stored as -25536, and a search for column 40000 would then not find this
        // condition.
        Smallint Column = 0;
        AnsiString Condition = AnsiString();
        // Comparison minds upper and lower case unless this is cleared, so a new condition for
        // "abc" is not meant to match "ABC" by default.
        bool CaseSensitive = true;
        TFilterCells Data = fcVirtual;
        AnsiString Prefix = AnsiString();
        AnsiString Suffix = AnsiString();
        TFilterOperation Operation = foSHORT;
    };
    TValues V;

    using TCollectionItem::TCollectionItem;
    AnsiString ClassName() const override { return "TFilterData"; }
    void Assign(TPersistent* Source) override;

    ZV_VALUE(Smallint, Column);
    ZV_VALUE(AnsiString, Condition);
    ZV_VALUE(bool, CaseSensitive);
    ZV_VALUE(TFilterCells, Data);
    ZV_VALUE(AnsiString, Prefix);
    ZV_VALUE(AnsiString, Suffix);
    ZV_VALUE(TFilterOperation, Operation);
};

class TFilter : public TCollection {
public:
    explicit TFilter(ZIzeDavudaVeda* AOwner);
    AnsiString ClassName() const override { return "TFilter"; }
    // Returns the new item as a TFilterData, so the caller can fill it in without a cast. The
    // collection owns it, and the pointer is good until the item is removed or the collection is
    // cleared.
    TFilterData* Add();
    // Appends, whatever the position.
    TFilterData* Insert(int Index);
    // Hands out the item itself, so setting values through the pointer changes the filter in
    // place. The index shifts when an earlier condition is removed, so do not hold on to an index
    // across such a change.
    TFilterData* Items(int Index) const;
    void SetItems(int Index, TFilterData* Value);
    // The first condition of the column; a new one for it when there is none.
    TFilterData* GetColFilter(int Col);
    // The grid given at construction, as a plain pointer with the grid's own type. GetOwner below
    // is protected and returns a TPersistent, so outside code that needs the grid uses this one.
    ZIzeDavudaVeda* Grid() const { return grid_; }

protected:
    TPersistent* GetOwner() override;

private:
    ZIzeDavudaVeda* grid_;
};
