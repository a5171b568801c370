// The grid's settings objects: setters with their repaints and signals, and Assign.
#include "grid/DarAvod.h"

// ---- TCellNode ----------------------------------------------------------------------------------

TCellNode::TCellNode(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), expandGlyph_(std::make_unique<TBitmap>()),
      contractGlyph_(std::make_unique<TBitmap>()) {}

TCellNode::~TCellNode() = default;

void TCellNode::RepaintNow() {
    if (grid_) grid_->Repaint();
}

void TCellNode::SetNodeType(TNodeType v) {
    if (v == FNodeType) return;
    FNodeType = v;
    RepaintNow();
}

void TCellNode::SetNodeIndent(int v) {
    if (v == FNodeIndent) return;
    FNodeIndent = v;
    RepaintNow();
}

void TCellNode::SetShowTree(bool v) {
    if (v == FShowTree) return;
    FShowTree = v;
    RepaintNow();
}

void TCellNode::SetShowTreeFull(bool v) {
    if (v == FShowTreeFull) return;
    FShowTreeFull = v;
    RepaintNow();
}

void TCellNode::SetTreeColor(TColor v) {
    if (v == FTreeColor) return;
    FTreeColor = v;
    RepaintNow();
}

void TCellNode::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TCellNode*>(Source);
    if (!s) return;
    FColor = s->FColor;
    FExpandOne = s->FExpandOne;
    FNodeType = s->FNodeType;
    FNodeColor = s->FNodeColor;
    FNodeIndent = s->FNodeIndent;
    expandGlyph_->Assign(s->expandGlyph_.get());
    contractGlyph_->Assign(s->contractGlyph_.get());
    FShowTree = s->FShowTree;
    FShowTreeFull = s->FShowTreeFull;
    FTreeColor = s->FTreeColor;
}

// ---- TMouseActions ------------------------------------------------------------------------------

bool TMouseActions::Designing() const { return grid_ && (grid_->ComponentState() & csDesigning); }

void TMouseActions::SetHotmailRowSelect(bool v) {
    FHotmailRowSelect = v;
    if (grid_) grid_->Invalidate();
}

void TMouseActions::SetDisjunctRowSelect(bool v) {
    FDisjunctRowSelect = v;
    if (v && Designing()) FDisjunctColSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctColSelect(bool v) {
    FDisjunctColSelect = v;
    if (v && Designing()) FDisjunctRowSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctCellSelect(bool v) {
    FDisjunctCellSelect = v;
    if (v && Designing()) FDisjunctRowSelect = FDisjunctColSelect = false;
}

void TMouseActions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TMouseActions*>(Source);
    if (!s) return;
    FAllColumnSize = s->FAllColumnSize;
    FAllRowSize = s->FAllRowSize;
    FAllSelect = s->FAllSelect;
    FAutoSizeColOnDblClick = s->FAutoSizeColOnDblClick;
    FCaretPositioning = s->FCaretPositioning;
    FCheckAllCheck = s->FCheckAllCheck;
    FColSelect = s->FColSelect;
    FDirectComboDrop = s->FDirectComboDrop;
    FDirectDateDrop = s->FDirectDateDrop;
    FDirectEdit = s->FDirectEdit;
    FDisjunctRowSelect = s->FDisjunctRowSelect;
    FDisjunctColSelect = s->FDisjunctColSelect;
    FDisjunctCellSelect = s->FDisjunctCellSelect;
    FFixedColsEdit = s->FFixedColsEdit;
    FFixedRowsEdit = s->FFixedRowsEdit;
    FMoveRowOnNodeClick = s->FMoveRowOnNodeClick;
    FNoAutoRangeScroll = s->FNoAutoRangeScroll;
    FNodeAllExpandContract = s->FNodeAllExpandContract;
    FNoScrollOnPartialRow = s->FNoScrollOnPartialRow;
    FPreciseCheckBoxCheck = s->FPreciseCheckBoxCheck;
    FRangeSelectAndEdit = s->FRangeSelectAndEdit;
    FRowSelect = s->FRowSelect;
    FRowSelectPersistent = s->FRowSelectPersistent;
    FSelectOnRightClick = s->FSelectOnRightClick;
    FSizeFixedCol = s->FSizeFixedCol;
    FWheelIncrement = s->FWheelIncrement;
    FWheelAction = s->FWheelAction;
}

// ---- TColumnSize ---------------------------------------------------------------------------------

TPersistent* TColumnSize::GetOwner() { return grid_; }

void TColumnSize::SetStretch(bool v) {
    // Stretching a column to the client width belongs to the window side of the grid.
    FStretch = v;
}

// ---- TNavigation ---------------------------------------------------------------------------------

void TNavigation::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TNavigation*>(Source);
    if (!s) return;
    FAllowInsertRow = s->FAllowInsertRow;
    FAllowDeleteRow = s->FAllowDeleteRow;
    FAdvanceOnEnter = s->FAdvanceOnEnter;
    FAdvanceInsert = s->FAdvanceInsert;
    FAutoGotoWhenSorted = s->FAutoGotoWhenSorted;
    FAutoGotoIncremental = s->FAutoGotoIncremental;
    FAutoComboDropSize = s->FAutoComboDropSize;
    FAdvanceDirection = s->FAdvanceDirection;
    FAllowClipboardShortCuts = s->FAllowClipboardShortCuts;
    FAllowSmartClipboard = s->FAllowSmartClipboard;
    FAllowRTFClipboard = s->FAllowRTFClipboard;
    FAllowFmtClipboard = s->FAllowFmtClipboard;
    FAllowClipboardAlways = s->FAllowClipboardAlways;
    FAllowClipboardRowGrow = s->FAllowClipboardRowGrow;
    FAllowClipboardColGrow = s->FAllowClipboardColGrow;
    FAdvanceAuto = s->FAdvanceAuto;
    FAllowCtrlEnter = s->FAllowCtrlEnter;
    FAlwaysEdit = s->FAlwaysEdit;
    FAppendOnArrowDown = s->FAppendOnArrowDown;
    FCopyHTMLTagsToClipboard = s->FCopyHTMLTagsToClipboard;
    FCursorWalkEditor = s->FCursorWalkEditor;
    FEditSelectAll = s->FEditSelectAll;
    FHomeEndKey = s->FHomeEndKey;
    FImproveMaskSel = s->FImproveMaskSel;
    FInsertPosition = s->FInsertPosition;
    FKeepHorizScroll = s->FKeepHorizScroll;
    FLineFeedOnEnter = s->FLineFeedOnEnter;
    FMoveRowOnSort = s->FMoveRowOnSort;
    FSkipFixedCells = s->FSkipFixedCells;
    FTabAdvanceDirection = s->FTabAdvanceDirection;
    FTabToNextAtEnd = s->FTabToNextAtEnd;
}

// ---- THTMLSettings -------------------------------------------------------------------------------

void THTMLSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<THTMLSettings*>(Source);
    if (!s) return;
    FBorderSize = s->FBorderSize;
    FCellSpacing = s->FCellSpacing;
    FCellPadding = s->FCellPadding;
    FSaveColor = s->FSaveColor;
    FSaveFonts = s->FSaveFonts;
    FFooterFile = s->FFooterFile;
    FHeaderFile = s->FHeaderFile;
    FTableStyle = s->FTableStyle;
    FPrefixTag = s->FPrefixTag;
    FSuffixTag = s->FSuffixTag;
    FWidth = s->FWidth;
    FXHTML = s->FXHTML;
    FConvertSpecialChars = s->FConvertSpecialChars;
    FAutoPreview = s->FAutoPreview;
    FNonBreakingText = s->FNonBreakingText;
}

// ---- TPrintSettings ------------------------------------------------------------------------------

TPrintSettings::TPrintSettings(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), titleLines_(std::make_unique<TStringList>()),
      font_(std::make_unique<TFont>()), fixedFont_(std::make_unique<TFont>()),
      headerFont_(std::make_unique<TFont>()), footerFont_(std::make_unique<TFont>()) {}

TPrintSettings::~TPrintSettings() = default;

void TPrintSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TPrintSettings*>(Source);
    if (!s) return;
    FFooterSize = s->FFooterSize;
    FHeaderSize = s->FHeaderSize;
    FLeftSize = s->FLeftSize;
    FRightSize = s->FRightSize;
    FColumnSpacing = s->FColumnSpacing;
    FRowSpacing = s->FRowSpacing;
    FTitleSpacing = s->FTitleSpacing;
    FPageNumberOffset = s->FPageNumberOffset;
    FMaxPagesOffset = s->FMaxPagesOffset;
    FFixedWidth = s->FFixedWidth;
    FFixedHeight = s->FFixedHeight;
    FTime = s->FTime;
    FDate = s->FDate;
    FPageNr = s->FPageNr;
    FTitle = s->FTitle;
    FDateFormat = s->FDateFormat;
    FPageNumSep = s->FPageNumSep;
    FTitleText = s->FTitleText;
    FPagePrefix = s->FPagePrefix;
    FPageSuffix = s->FPageSuffix;
    FJobName = s->FJobName;
    FBorders = s->FBorders;
    FBorderStyle = s->FBorderStyle;
    FCentered = s->FCentered;
    FUseDisplayFont = s->FUseDisplayFont;
    FRepeatFixedRows = s->FRepeatFixedRows;
    FRepeatFixedCols = s->FRepeatFixedCols;
    FUseFixedHeight = s->FUseFixedHeight;
    FUseFixedWidth = s->FUseFixedWidth;
    FNoAutoSize = s->FNoAutoSize;
    FNoAutoSizeRow = s->FNoAutoSizeRow;
    FPrintGraphics = s->FPrintGraphics;
    FUseDefaultOrientation = s->FUseDefaultOrientation;
    FOrientation = s->FOrientation;
    FFitToPage = s->FFitToPage;
    titleLines_->Assign(s->titleLines_.get());
    font_->Assign(s->font_.get());
    fixedFont_->Assign(s->fixedFont_.get());
    headerFont_->Assign(s->headerFont_.get());
    footerFont_->Assign(s->footerFont_.get());
}

// ---- TBackGround ---------------------------------------------------------------------------------

TBackGround::TBackGround(ZIzeDavudaVeda* AOwner) : grid_(AOwner), bitmap_(std::make_unique<TBitmap>()) {}

TBackGround::~TBackGround() = default;

void TBackGround::Changed() {
    if (grid_) grid_->Invalidate();
}

void TBackGround::SetTop(int v) { FTop = v; Changed(); }
void TBackGround::SetLeft(int v) { FLeft = v; Changed(); }
void TBackGround::SetDisplay(TBackGroundDisplay v) { FDisplay = v; Changed(); }
void TBackGround::SetBitmap(TBitmap* v) { bitmap_->Assign(v); Changed(); }
void TBackGround::SetCells(TBackGroundCells v) { FCells = v; Changed(); }
void TBackGround::SetColor(TColor v) { FColor = v; Changed(); }
void TBackGround::SetColorTo(TColor v) { FColorTo = v; Changed(); }

void TBackGround::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBackGround*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FTop = s->FTop;
    FLeft = s->FLeft;
    FDisplay = s->FDisplay;
    FCells = s->FCells;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    bitmap_->Assign(s->bitmap_.get());
}

// ---- TBands ----------------------------------------------------------------------------------------

void TBands::RepaintIfActive() {
    if (FActive && grid_) grid_->Invalidate();
}

void TBands::SetActive(bool v) {
    FActive = v;
    if (grid_) grid_->Invalidate();
}

void TBands::SetPrimaryColor(TColor v) {
    FPrimaryColor = v;
    RepaintIfActive();
}

void TBands::SetPrimaryLength(int v) {
    FPrimaryLength = v;
    totalLength_ = FPrimaryLength + FSecondaryLength;
    RepaintIfActive();
}

void TBands::SetSecondaryColor(TColor v) {
    FSecondaryColor = v;
    RepaintIfActive();
}

void TBands::SetSecondaryLength(int v) {
    FSecondaryLength = v;
    totalLength_ = FPrimaryLength + FSecondaryLength;
    RepaintIfActive();
}

void TBands::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBands*>(Source);
    if (!s) return;
    FActive = s->FActive;
    FPrimaryColor = s->FPrimaryColor;
    FPrimaryLength = s->FPrimaryLength;
    FSecondaryColor = s->FSecondaryColor;
    FSecondaryLength = s->FSecondaryLength;
    FPrint = s->FPrint;
    totalLength_ = FPrimaryLength + FSecondaryLength;
}

// ---- TSortSettings ---------------------------------------------------------------------------------

TSortSettings::TSortSettings(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), upGlyph_(std::make_unique<TBitmap>()), downGlyph_(std::make_unique<TBitmap>()),
      indexUpGlyph_(std::make_unique<TBitmap>()), indexDownGlyph_(std::make_unique<TBitmap>()) {}

TSortSettings::~TSortSettings() = default;

void TSortSettings::SetShow(bool v) {
    if (v == FShow) return;
    FShow = v;
    if (grid_) grid_->Invalidate();
}

void TSortSettings::SetRow(int v) {
    if (grid_ && v > grid_->FixedRows())
        throw EDarAvodError("Sort row should be smaller than number of fixed rows");
    FRow = v;
}

void TSortSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSortSettings*>(Source);
    if (!s) return;
    FAutoSortForGrouping = s->FAutoSortForGrouping;
    FAutoColumnMerge = s->FAutoColumnMerge;
    FColumn = s->FColumn;
    FShow = s->FShow;
    FIndexShow = s->FIndexShow;
    FIndexColor = s->FIndexColor;
    FFull = s->FFull;
    FSingleColumn = s->FSingleColumn;
    FIgnoreBlanks = s->FIgnoreBlanks;
    FBlankPos = s->FBlankPos;
    FAutoFormat = s->FAutoFormat;
    FDirection = s->FDirection;
    upGlyph_->Assign(s->upGlyph_.get());
    downGlyph_->Assign(s->downGlyph_.get());
    indexUpGlyph_->Assign(s->indexUpGlyph_.get());
    indexDownGlyph_->Assign(s->indexDownGlyph_.get());
    FInitSortDirection = s->FInitSortDirection;
    FFixedCols = s->FFixedCols;
    FNormalCellsOnly = s->FNormalCellsOnly;
    FRow = s->FRow;
    FUndoSort = s->FUndoSort;
}

// ---- TControlLook ----------------------------------------------------------------------------------

TControlLook::TControlLook(ZIzeDavudaVeda* AOwner)
    : grid_(AOwner), checkedGlyph_(std::make_unique<TBitmap>()),
      unCheckedGlyph_(std::make_unique<TBitmap>()), radioOnGlyph_(std::make_unique<TBitmap>()),
      radioOffGlyph_(std::make_unique<TBitmap>()) {}

TControlLook::~TControlLook() = default;

void TControlLook::Changed() {
    if (grid_) grid_->Invalidate();
}

void TControlLook::SetColor(TColor v) { FColor = v; Changed(); }
void TControlLook::SetCommentColor(TColor v) { FCommentColor = v; Changed(); }
void TControlLook::SetCheckedGlyph(TBitmap* v) { checkedGlyph_->Assign(v); Changed(); }
void TControlLook::SetUnCheckedGlyph(TBitmap* v) { unCheckedGlyph_->Assign(v); Changed(); }
void TControlLook::SetRadioOnGlyph(TBitmap* v) { radioOnGlyph_->Assign(v); Changed(); }
void TControlLook::SetRadioOffGlyph(TBitmap* v) { radioOffGlyph_->Assign(v); Changed(); }
void TControlLook::SetCheckSize(int v) { FCheckSize = v; Changed(); }
void TControlLook::SetRadioSize(int v) { FRadioSize = v; Changed(); }
void TControlLook::SetControlStyle(TControlStyle v) { FControlStyle = v; Changed(); }
void TControlLook::SetDropDownAlwaysVisible(bool v) { FDropDownAlwaysVisible = v; Changed(); }
void TControlLook::SetFlatButton(bool v) { FFlatButton = v; Changed(); }
void TControlLook::SetNoDisabledCheckRadioLook(bool v) { FNoDisabledCheckRadioLook = v; Changed(); }
void TControlLook::SetNoDisabledButtonLook(bool v) { FNoDisabledButtonLook = v; Changed(); }
void TControlLook::SetProgressMarginX(int v) { FProgressMarginX = v; Changed(); }
void TControlLook::SetProgressMarginY(int v) { FProgressMarginY = v; Changed(); }
void TControlLook::SetProgressXP(bool v) { FProgressXP = v; Changed(); }

void TControlLook::SetFixedGradientFrom(TColor v) {
    FFixedGradientFrom = v;
    if (v != clNone && grid_) grid_->SetFixedGradient(v, grid_->FixedGradientTo());
}

void TControlLook::SetFixedGradientTo(TColor v) {
    FFixedGradientTo = v;
    if (v != clNone && grid_) grid_->SetFixedGradient(grid_->FixedGradientFrom(), v);
}

void TControlLook::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TControlLook*>(Source);
    if (!s) return;
    FCheckSize = s->FCheckSize;
    FRadioSize = s->FRadioSize;
    FControlStyle = s->FControlStyle;
    checkedGlyph_->Assign(s->checkedGlyph_.get());
    unCheckedGlyph_->Assign(s->unCheckedGlyph_.get());
    radioOnGlyph_->Assign(s->radioOnGlyph_.get());
    radioOffGlyph_->Assign(s->radioOffGlyph_.get());
    FProgressMarginX = s->FProgressMarginX;
    FProgressMarginY = s->FProgressMarginY;
    FCommentColor = s->FCommentColor;
    FColor = s->FColor;
    FProgressBorderColor = s->FProgressBorderColor;
    FCheckAlwaysActive = s->FCheckAlwaysActive;
    FRadioAlwaysActive = s->FRadioAlwaysActive;
}

// ---- TGrouping -------------------------------------------------------------------------------------

void TGrouping::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TGrouping*>(Source);
    if (!s) return;
    FHeaderColor = s->FHeaderColor;
    FHeaderColorTo = s->FHeaderColorTo;
    FHeaderTextColor = s->FHeaderTextColor;
    FHeaderUnderline = s->FHeaderUnderline;
    FMergeHeader = s->FMergeHeader;
    FMergeSummary = s->FMergeSummary;
    FSummaryColor = s->FSummaryColor;
    FSummaryColorTo = s->FSummaryColorTo;
    FSummaryTextColor = s->FSummaryTextColor;
    FSummaryLine = s->FSummaryLine;
}

// ---- TDragDropSettings -------------------------------------------------------------------------

namespace {
bool rtfAware = false;
}

bool TDragDropSettings::RTFAware() { return rtfAware; }
void TDragDropSettings::SetRTFAware(bool v) { rtfAware = v; }

void TDragDropSettings::SetOleDropRTF(bool v) {
    SetRTFAware(v);
    FOleDropRTF = v;
}

void TDragDropSettings::SetOleDropTarget(bool v) {
    // Registering the window as a drop target belongs to the drag-and-drop side.
    FOleDropTarget = v;
}

// ---- TBalloonSettings, TShowModified ---------------------------------------------------------

void TBalloonSettings::SetEnable(bool v) {
    FEnable = v;
    if (OnEnableChange) OnEnableChange(this);
}

void TBalloonSettings::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TBalloonSettings*>(Source);
    if (!s) return;
    FTextColor = s->FTextColor;
    FBackgroundColor = s->FBackgroundColor;
    FInitialDelay = s->FInitialDelay;
    FAutoHideDelay = s->FAutoHideDelay;
    FReshowDelay = s->FReshowDelay;
    FEnable = s->FEnable;
}

void TShowModified::SetColor(TColor v) {
    FColor = v;
    if (OnChange) OnChange(this);
}

void TShowModified::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TShowModified*>(Source);
    if (!s) return;
    FColor = s->FColor;
    FEnabled = s->FEnabled;
}

// ---- TSearchFooter ------------------------------------------------------------------------------

void TSearchFooter::SetShowFindNext(bool v) {
    if (v == FShowFindNext) return;
    FShowFindNext = v;
    Signal();
}

void TSearchFooter::SetShowFindPrev(bool v) {
    if (v == FShowFindPrev) return;
    FShowFindPrev = v;
    Signal();
}

void TSearchFooter::SetShowHighLight(bool v) {
    if (v == FShowHighLight) return;
    FShowHighLight = v;
    Signal();
}

void TSearchFooter::SetShowMatchCase(bool v) {
    if (v == FShowMatchCase) return;
    FShowMatchCase = v;
    Signal();
}

void TSearchFooter::SetVisible(bool v) {
    if (v == FVisible) return;
    FVisible = v;
    Signal();
}

void TSearchFooter::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TSearchFooter*>(Source);
    if (!s) return;
    FColor = s->FColor;
    FColorTo = s->FColorTo;
    FFindNextCaption = s->FFindNextCaption;
    FFindPrevCaption = s->FFindPrevCaption;
    FHighLightCaption = s->FHighLightCaption;
    FHintClose = s->FHintClose;
    FHintFindNext = s->FHintFindNext;
    FHintFindPrev = s->FHintFindPrev;
    FHintHighlight = s->FHintHighlight;
    FMatchCaseCaption = s->FMatchCaseCaption;
    FShowClose = s->FShowClose;
    FShowFindNext = s->FShowFindNext;
    FShowFindPrev = s->FShowFindPrev;
    FShowHighLight = s->FShowHighLight;
    FShowMatchCase = s->FShowMatchCase;
    FSearchActiveColumnOnly = s->FSearchActiveColumnOnly;
    FSearchColumn = s->FSearchColumn;
    FVisible = s->FVisible;
}

// ---- Drag scrolling -----------------------------------------------------------------------------

void TDragScrollDelays::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollDelays*>(Source);
    if (!s) return;
    FInitialDelay = s->FInitialDelay;
    FRepeatDelay = s->FRepeatDelay;
}

void TDragScrollMargins::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollMargins*>(Source);
    if (!s) return;
    FTopMargin = s->FTopMargin;
    FBottomMargin = s->FBottomMargin;
    FLeftMargin = s->FLeftMargin;
    FRightMargin = s->FRightMargin;
}

void TDragScrollOptions::Assign(TPersistent* Source) {
    auto* s = dynamic_cast<TDragScrollOptions*>(Source);
    if (!s) return;
    margins_->Assign(s->margins_.get());
    delays_->Assign(s->delays_.get());
    FActive = s->FActive;
}

// ---- TFloatingFooter -----------------------------------------------------------------------------

void TFloatingFooter::Apply() {
    if (!grid_) return;
    grid_->SetLastRowIsFooter(FVisible && FFooterStyle == fsFixedLastRow);
    if (grid_->FooterPanel()) {
        grid_->FooterPanel()->SetVisible(FVisible);
        grid_->FooterPanel()->SetHeight(FVisible && FHeight > 0 ? FHeight - 1 : 0);
    }
    grid_->Invalidate();
}

void TFloatingFooter::SetVisible(bool v) {
    FVisible = v;
    Apply();
}

void TFloatingFooter::SetFooterStyle(TFooterStyle v) {
    FFooterStyle = v;
    Apply();
}

void TFloatingFooter::SetHeight(int v) {
    FHeight = v;
    if (grid_ && grid_->FooterPanel() && v > 0 && FVisible) grid_->FooterPanel()->SetHeight(v - 1);
}

void TFloatingFooter::SetColumnCalc(int ACol, TColumnCalcType CalcType) {
    if (!grid_) return;
    grid_->GetCellProperties(ACol, grid_->RowCount() - 1)->SetColumnCalc(CalcType);
    grid_->CalcFooter(ACol);
}

TColumnCalcType TFloatingFooter::ColumnCalc(int ACol) const {
    if (!grid_) return acNONE;
    TCellProperties* p = grid_->GetGridObject(ACol, grid_->RowCount() - 1);
    return p ? p->ColumnCalc() : acNONE;
}
