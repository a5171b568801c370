// ZIzeDavudaVeda: construction, destruction, window and loading, Assign, sizing, the
// handlers of its settings objects, and the grid unit's start-up.
#include "grid/DarAvod.h"
#include "platform/controls/SystemInfo.h"

#include <algorithm>

#include "grid/DarAvod_hint.h"
#include "grid/RorArar.h"
#include "grid/Vekxpvs.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/RunOnce.h"
#include "platform/system/Windows.h"

// ---- TCellGraphic -------------------------------------------------------------------------

bool TCellGraphic::OwnsBitmap() const {
    // The default answer must stay false: kinds that keep a colour in CellBitmap hold a number
    // there, not an address, and deleting it would crash. A ctImages list counts as owned even
    // with CellCreated false.
    switch (CellType) {
        case ctImages:
            return true;
        case ctBitmap:
        case ctRadio:
        case ctPicture:
        case ctFilePicture:
        case ctBitButton:
            return CellCreated;
        default:
            return false;
    }
}

bool TCellGraphic::OwnsIcon() const { return CellType == ctIcon && CellCreated; }

TCellGraphic::~TCellGraphic() { FreeOwned(); }

// Ownership is worked out from CellType and CellCreated, so both must still describe the old
// contents when this runs. CellCreated is cleared last because OwnsIcon reads it too. Borrowed
// pointers stay in their fields untouched.
void TCellGraphic::FreeOwned() {
    if (OwnsBitmap()) {
        delete CellBitmap;
        CellBitmap = nullptr;
    }
    if (OwnsIcon()) {
        delete CellIcon;
        CellIcon = nullptr;
    }
    CellCreated = false;
}

// CellCreated is copied although the two object pointers are not. Clone relies on this: it calls
// Assign on a fresh object and then fills both pointers to match the copied flag.
void TCellGraphic::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCellGraphic*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    CellType = src->CellType;
    CellVAlign = src->CellVAlign;
    CellHAlign = src->CellHAlign;
    CellIndex = src->CellIndex;
    CellTransparent = src->CellTransparent;
    CellValue = src->CellValue;
    CellAngle = src->CellAngle;
    CellBoolean = src->CellBoolean;
    CellErrFrom = src->CellErrFrom;
    CellErrLen = src->CellErrLen;
    CellText = src->CellText;
    CellCreated = src->CellCreated;
}

namespace {
// A copy of an object a cell graphic owns, of the same class.
TObject* CopyOwned(TObject* o) {
    // Null gives null, and so does an object of a class not tested below, which leaves the clone
    // without that object.
    if (!o) return nullptr;
    if (auto* b = dynamic_cast<TBitmap*>(o)) {
        auto* c = new TBitmap();
        c->Assign(b);
        return c;
    }
    if (auto* p = dynamic_cast<TPicture*>(o)) {
        auto* c = new TPicture();
        c->Assign(p);
        return c;
    }
    if (auto* fp = dynamic_cast<TFilePicture*>(o)) {
        auto* c = new TFilePicture();
        c->Assign(fp);
        return c;
    }
    if (auto* il = dynamic_cast<TIntList*>(o)) {
        auto* c = new TIntList(il->Column(), il->Row());
        for (int i = 0; i < il->Count(); ++i) c->Insert(i, il->GetInteger(i));
        // The handler is attached after the entries are in, so filling the copy does not fire it.
        // The copy keeps the column and row of the source list, and its changes are reported for
        // that same cell.
        c->OnChange = il->OnChange;
        return c;
    }
    if (auto* sl = dynamic_cast<TStringList*>(o)) {
        auto* c = new TStringList();
        c->Assign(sl);
        return c;
    }
    // This comes after the bitmap test and catches the remaining graphics: CreateNew makes an
    // empty object of the same class, which then takes the contents.
    if (auto* g = dynamic_cast<TGraphic*>(o)) {
        TGraphic* c = g->CreateNew();
        c->Assign(g);
        return c;
    }
    return nullptr;
}
}  // namespace

// The caller owns the result. Values that are not owned, colours included, pass through as they
// are. The const_cast is only there because Assign takes a non-const source, which it just reads.
TCellGraphic* TCellGraphic::Clone() const {
    auto* g = new TCellGraphic();
    g->Assign(const_cast<TCellGraphic*>(this));
    g->CellVar = CellVar;
    g->CellBitmap = OwnsBitmap() ? CopyOwned(CellBitmap) : CellBitmap;
    g->CellIcon = OwnsIcon() ? CopyOwned(CellIcon) : CellIcon;
    return g;
}

// ---- TGridItem ----------------------------------------------------------------------------

TGridItem::TGridItem(TCollection* Collection)
    : TCollectionItem(Collection), items_(new TStringList()) {}

TGridItem::~TGridItem() { delete items_; }

void TGridItem::SetItems(TStringList* v) {
    // Handing the item its own list must do nothing; otherwise the list would be deleted and then
    // kept.
    if (v == items_) return;
    delete items_;
    items_ = v;
}

// ---- Construction -------------------------------------------------------------------------

ZIzeDavudaVeda::ZIzeDavudaVeda(TComponent* AOwner) : TBaseGrid(AOwner) {
    // The array has no initialiser in the class, so its entries are indeterminate until this line.
    visibleCols_.fill(true);
    // The painter finds its bitmaps by name, also in a grid made before the unit's start-up.
    DarAvod::RegisterGridBitmaps();
    // clBtnFace is a system colour code; it is resolved here because the gradient colours are kept
    // as plain RGB values.
    gradTo_ = TColor(ColorToRGB(clBtnFace));
    // Every index mapping reads the hidden-row store: it exists before anything else runs.
    hiddenRows_ = std::make_unique<TCollection>(
        [](TCollection* c) -> TCollectionItem* { return new TGridItem(c); });
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});

    // The objects made with a plain new in this constructor are components owned by the grid, so
    // the destructor deletes none of them. The settings objects are held by unique_ptr instead.
    footerPanel_ = new TFooterPanel(this);
    richEdit_ = new TVekRichEdit(this);
    htmlHint_ = new THTMLHintWindow(this);
    searchFooter_ = std::make_unique<TSearchFooter>(this);
    searchFooter_->OnChange = [this](TObject* s) { SearchChanged(s); };
    floatingFooter_ = std::make_unique<TFloatingFooter>(this);
    printSettings_ = std::make_unique<TPrintSettings>(this);
    htmlSettings_ = std::make_unique<THTMLSettings>();
    sortSettings_ = std::make_unique<TSortSettings>(this);
    dragDropSettings_ = std::make_unique<TDragDropSettings>(this);
    dragScrollOptions_ = std::make_unique<TDragScrollOptions>();
    controlLook_ = std::make_unique<TControlLook>(this);
    navigation_ = std::make_unique<TNavigation>();
    columnSize_ = std::make_unique<TColumnSize>(this);
    cellNode_ = std::make_unique<TCellNode>(this);
    bands_ = std::make_unique<TBands>(this);
    sizeWhileTyping_ = std::make_unique<TSizeWhileTyping>();
    mouseActions_ = std::make_unique<TMouseActions>(this);
    grouping_ = std::make_unique<TGrouping>();

    columnHeaders_ = std::make_unique<TStringList>();
    columnHeaders_->OnChange = [this](TObject* s) { ColumnHeadersChanged(s); };

    fixedFont_ = std::make_unique<TFont>();
    fixedFont_->SetName("Tahoma");
    fixedFont_->SetStyle(fsBold);
    fixedFont_->OnChange = [this](TObject*) { Invalidate(); };
    activeCellFont_ = std::make_unique<TFont>();
    activeCellFont_->SetStyle(fsBold);
    if (ComponentState() & csDesigning) activeCellFont_->SetName("Tahoma");
    activeCellFont_->OnChange = [this](TObject*) { Invalidate(); };

    rowHeaders_ = std::make_unique<TStringList>();
    rowHeaders_->OnChange = [this](TObject* s) { RowHeadersChanged(s); };
    rowSwapList_ = std::make_unique<TStringList>();
    lookupItems_ = std::make_unique<TStringList>();
    sortIndexes_ = std::make_unique<TSortIndexList>();
    unsortedRows_ = std::make_unique<TIntList>(0, 0);
    sortWork_ = std::make_unique<TIntList>(0, 0);
    mergedColumns_ = std::make_unique<TIntList>(0, 0);
    mergedColumns_->OnChange = [this](TIntList*, int, int) {
        UndoColumnMerge();
        ApplyColumnMerge();
    };
    selectedCells_ = std::make_unique<TIntList>(0, 0);
    rowModified_ = std::make_unique<TIntList>(0, 0);
    rowIndicator_ = std::make_unique<TBitmap>();
    backGround_ = std::make_unique<TBackGround>(this);

    SetScrollBars(ssBoth);
    controlList_ = std::make_unique<TControlList>();
    SetRowCountEx(10);
    SetBounds(Left(), Top(), 400, 250);

    filter_ = std::make_unique<TFilter>(this);
    FWordWrap = true;

    balloon_ = std::make_unique<TBalloonSettings>();
    balloon_->OnEnableChange = [this](TObject* s) { BalloonChange(s); };
    showModified_ = std::make_unique<TShowModified>();
    showModified_->OnChange = [this](TObject* s) { ModifiedChanged(s); };

    // A grid on a form follows the form's size; the form's own handler keeps running.
    if (auto* form = dynamic_cast<TCustomForm*>(AOwner); form && !(ComponentState() & csDesigning)) {
        // The old handler must be saved before the field is overwritten below. The destructor puts
        // it back, and only when formResizeInstalled_ says that this grid replaced it.
        savedFormResize_ = form->OnResize;
        formResizeInstalled_ = true;
        formWidth_ = form->Width();
        formHeight_ = form->Height();
        form->OnResize = [this](TObject* Sender) { GridResize(Sender); };
    }

    hiddenColCount_ = 0;
    fixedRowHeight_ = 21;
    SetDefRowHeightEx(21);
    FScrollWidth = ScrollBarSize();

    // The flat looks draw their own border over the window's (NCPaintProc).
    SetNonClientPaint(true);
    // IsThemeActive is tested as a pointer before it is called, since the function may not be
    // available. DoLoaded uses the result to decide whether a themed control look can stay.
    themesInUse_ = VekObj::IsWinXPOrLater() && Vekxpvs::IsThemeActive && Vekxpvs::IsThemeActive();
    const int comctl = DarAvod::FileVersionMS("COMCTL32.DLL");
    // The major version sits in the high 16 bits: 6.0 is 0x00060000 and gives 6, which passes,
    // while 5.82 is 0x00050052 and gives 5, which does not. The test for -1 has to come first,
    // because -1 shifted and masked would read as version 255.
    comCtl6_ = comctl != -1 && ((comctl >> 16) & 0xFF) > 5;

    columnOrder_ = std::make_unique<TIntList>(0, 0);
    rowCheckBox_ = std::make_unique<TCellGraphic>();

    if (!(ComponentState() & csDesigning)) {
        // The caption of a moved header and the drop arrows float above everything, in
        // screen coordinates.
        for (TArrowDirection d : {arrUp, arrDown, arrLeft, arrRight}) {
            // The order up, down, left, right fixes the positions 0 to 3 in arrows_. While
            // designing, the list stays empty and popupButton_ stays null, so users of either must
            // allow for that.
            arrows_.push_back(new TArrowWindow(this, d));
            arrows_.back()->SetFloatingWindow(true);
        }
        popupButton_ = new TPopupButton(this);
        popupButton_->SetFloatingWindow(true);
    }
    unsigned lines = 3;
    // If the call fails, wheelLines_ keeps its initial 3. The system's setting for scrolling a
    // page per notch is the largest unsigned value, which is stored here as -1.
    if (SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) wheelLines_ = int(lines);
}

// The members are destroyed only after this body, so each step can still use the settings objects.
// Links to things outside the grid, such as the form's handler and the cell checker's
// notification, are undone here, as those objects may outlive it.
ZIzeDavudaVeda::~ZIzeDavudaVeda() {
    FDestroyingGrid = true;
    UnwatchFormClose();
    SetOleDropTargetActive(false);
    StopDragTimer();
    BalloonDone();
    // The widths are kept on the way out; a store that cannot be written must not take the
    // destruction down with it.
    if (columnSize_->Save()) {
        try {
            SaveColSizes();
        } catch (...) {
        }
    }
    if (formResizeInstalled_) {
        if (auto* form = dynamic_cast<TCustomForm*>(Owner())) form->OnResize = savedFormResize_;
    }
    Clear();
    FreeHiddenRowProps();
    if (cellChecker_) cellChecker_->RemoveFreeNotification(this);
    SetCursor(savedCursor_);
}

void ZIzeDavudaVeda::FreeHiddenRowProps() {
    if (!hiddenRows_) return;
    // The records go before the items: an item's destructor frees its string list, not the cell
    // records hanging on the strings.
    for (int i = 0; i < hiddenRows_->Count(); ++i) FreeHiddenItemRecords(HiddenItem(i));
    hiddenRows_->Clear();
}

void ZIzeDavudaVeda::FreeHiddenItemRecords(TGridItem* Item) {
    TStringList* items = Item->Items();
    for (int c = 0; c < items->Count(); ++c) {
        auto* p = dynamic_cast<TCellProperties*>(items->GetObject(c));
        // The slot is emptied before its record is freed, so the list never holds a dangling
        // pointer.
        items->PutObject(c, nullptr);
        FreeRecord(p);
    }
}

void ZIzeDavudaVeda::CreateWnd() {
    TBaseGrid::CreateWnd();
    // A window can be made more than once in the grid's life. The timer is created the first time
    // only; DestroyWnd stops it and the SetEnabled call below starts it again.
    if (!gridTimer_) {
        gridTimer_ = new TTimer(this);
        gridTimer_->SetInterval(500);
        // A tick is sent to the grid as a WM_TIMER message with the grid's own timer id, so it
        // takes the same route as a window timer's message.
        gridTimer_->SetOnTimer([this](TObject*) { Perform(WM_TIMER, GridTimerId, 0); });
    }
    gridTimer_->SetEnabled(true);
    RegisterDropWindow();
    if (FScrollType != ssNormal) {
        FlatInit();
        FlatUpdate();
    }
    if (columnSize_->Save()) LoadColSizes();
    // Without a parent the panels are left unplaced; a later window creation with a parent places
    // them.
    if (!Parent()) return;
    footerPanel_->SetParent(this);
    footerPanel_->SetVisible(floatingFooter_->Visible());
    // A bar never shown needs no panel yet; SearchPanel() places one made later.
    if (searchPanel_ || searchFooter_->Visible()) PlaceSearchPanel();
}

// Creates the panel on first call, which is why the pointer is mutable and the handlers need a
// non-const grid. The pointer is set before PlaceSearchPanel runs, because that method calls back
// here and would otherwise create panels without end. With no window or parent yet, placing is
// left to CreateWnd.
TSearchPanel* ZIzeDavudaVeda::SearchPanel() const {
    if (!searchPanel_) {
        auto* self = const_cast<ZIzeDavudaVeda*>(this);
        searchPanel_ = new TSearchPanel(self);
        searchPanel_->OnEditChange = [self](TObject* s) { self->SearchEditChange(s); };
        searchPanel_->OnForwardClick = [self](TObject* s) { self->SearchForward(s); };
        searchPanel_->OnBackwardClick = [self](TObject* s) { self->SearchBackward(s); };
        searchPanel_->OnExitClick = [self](TObject* s) { self->SearchExit(s); };
        searchPanel_->OnHighlightClick = [self](TObject* s) { self->SearchHighLight(s); };
        if (HandleAllocated() && Parent()) self->PlaceSearchPanel();
    }
    return searchPanel_;
}

void ZIzeDavudaVeda::PlaceSearchPanel() {
    TSearchPanel* p = SearchPanel();
    p->SetParent(this);
    p->SetVisible(searchFooter_->Visible());
    // A hidden bar gets height 0 as well, so it takes up no room at the bottom edge.
    p->SetHeight(searchFooter_->Visible() ? 32 : 0);
}

void ZIzeDavudaVeda::DestroyWnd() {
    // The timer stops before the window goes, so no tick reaches a grid without one.
    if (gridTimer_) gridTimer_->SetEnabled(false);
    TBaseGrid::DestroyWnd();
}

void ZIzeDavudaVeda::DoLoaded() {
    TBaseGrid::DoLoaded();
    savedCursor_ = Cursor();
    anchorCursor_ = crHandPoint;
    ShowColumnHeaders();
    ShowRowHeaders();
    if (look_ == glDOZ) {
        SetFixedGradient(TColor(0xC0C0C0), clWhite);
        if (popupButton_) {
            popupButton_->SetGradFrom(TColor(0xC0C0C0));
            popupButton_->SetGradTo(clWhite);
        }
    }
    // The base class is named explicitly because the grid's own FixedRows and FixedCols go through
    // accessors that may answer differently from the stored counts.
    savedFixedRows_ = TBaseGrid::FixedRows();
    savedFixedCols_ = TBaseGrid::FixedCols();
    autoSizeMinRowHeight_ = DefaultRowHeight();
    autoSizeMinColWidth_ = 10;
    loadedOnce_ = true;
    // The base grid's option is taken out and Navigation.AlwaysEdit set in its place, so a
    // permanently open editor is handled by this class alone.
    if (Options().Contains(goAlwaysShowEditor)) {
        SetOptions(Options() - TGridOptions{goAlwaysShowEditor});
        navigation_->SetAlwaysEdit(true);
    }
    // A themed look cannot be drawn without active themes, so it falls back to the classic one.
    // While designing, the chosen value is left as it is.
    if (!themesInUse_ && controlLook_->ControlStyle() == TControlLook::csTheme &&
        !(ComponentState() & csDesigning))
        controlLook_->SetControlStyle(TControlLook::csClassic);
    searchFooter_->SetAutoThemeAdapt(FAutoThemeAdapt);
    SearchChanged(searchFooter_.get());
    if (balloon_->Enable()) BalloonInit();
    if (columnSize_->Save()) LoadColSizes();
    UpdateScrollBars(false);
}

void ZIzeDavudaVeda::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove) {
        // These are separate tests, not an else chain, because one component may fill several
        // roles, for example both GridImages and PictureContainer. Each pointer must be cleared or
        // it would dangle.
        if (AComponent == gridImages_) gridImages_ = nullptr;
        if (AComponent == pictureContainer_) pictureContainer_ = nullptr;
        if (AComponent == cellChecker_) cellChecker_ = nullptr;
        if (AComponent == editLink_) editLink_ = nullptr;
        if (AComponent == closeWatch_) closeWatch_ = nullptr;
        // controlList_ is made late in the constructor, so a removal reported before then finds it
        // null.
        if (controlList_) ForgetCellControl(AComponent);
    }
    TBaseGrid::Notification(AComponent, Operation);
}

// ---- Assign --------------------------------------------------------------------------------

void ZIzeDavudaVeda::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<ZIzeDavudaVeda*>(Source);
    if (!src) return;
    SetFont(src->Font());
    FActiveCellColor = src->FActiveCellColor;
    FActiveCellColorTo = src->FActiveCellColorTo;
    activeCellFont_->Assign(src->activeCellFont_.get());
    FActiveCellShow = src->FActiveCellShow;
    SetActiveRowShow(src->ActiveRowShow());
    SetAlign(src->Align());
    FAnchorHint = src->FAnchorHint;
    FAutoNumAlign = src->FAutoNumAlign;
    FAutoSize = src->FAutoSize;
    FAutoThemeAdapt = src->FAutoThemeAdapt;
    mouseActions_->Assign(src->mouseActions_.get());
    navigation_->Assign(src->navigation_.get());
    grouping_->Assign(src->grouping_.get());
    searchFooter_->Assign(src->searchFooter_.get());
    printSettings_->Assign(src->printSettings_.get());
    filter_->Assign(src->filter_.get());
    htmlSettings_->Assign(src->htmlSettings_.get());
    bands_->Assign(src->bands_.get());
    cellNode_->Assign(src->cellNode_.get());
    sortSettings_->Assign(src->sortSettings_.get());
    dragScrollOptions_->Assign(src->dragScrollOptions_.get());
    // Counts, fixed areas and default sizes are set before the cells are loaded at the end, so the
    // texts arrive in a grid that already has the source's shape.
    SetColCountEx(src->ColCount());
    SetRowCountEx(src->RowCount());
    SetFixedRowsEx(src->TBaseGrid::FixedRows());
    SetFixedColsEx(src->TBaseGrid::FixedCols());
    SetDefaultColWidth(src->DefaultColWidth());
    SetDefRowHeightEx(src->DefaultRowHeight());
    SetOptions(src->Options());
    TMemoryStream ms;
    src->SaveToStream(&ms);
    // Writing leaves the position at the end of the stream; without the rewind the load would find
    // nothing to read.
    ms.SetPosition(0);
    LoadFromStream(&ms);
}

// ---- Size and scroll bars -------------------------------------------------------------------

void ZIzeDavudaVeda::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // Trims the height to whole rows, leaving room for a horizontal bar when the columns do not
    // fit. Without a border, a height of 250 with a 17-pixel bar and 21-pixel rows leaves 233; the
    // remainder 2 is dropped and the result is 248. The test for a positive row height also guards
    // the modulo against zero.
    if (integralHeight_ && updateCount_ == 0 && DefaultRowHeight() > 0) {
        const bool colsFit = VisibleColCount() + TBaseGrid::FixedCols() >= ColCount();
        const int s = colsFit ? 0 : ScrollBarSize();
        const int b = BorderStyle() == bsSingle ? 2 : 0;
        const int h = AHeight - s - b;
        AHeight = h - (h % DefaultRowHeight()) + s + 2 * b;
    }
    TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void ZIzeDavudaVeda::Resize() { WMSize(); }

void ZIzeDavudaVeda::UpdateScrollBars(bool Force) {
    // Fixed rows count as shown: 7 visible and 1 fixed of 10 rows do not fit. A bar whose rows or
    // columns do not fit is not touched here, and with saNone and no Force nothing happens at all.
    const bool rowsFit = VisibleRowCount() + TBaseGrid::FixedRows() >= RowCount();
    const bool colsFit = VisibleColCount() + TBaseGrid::FixedCols() >= ColCount();
    if (scrollBarAlways_ != saNone) {
        if (rowsFit) ShowScrollBar(SB_VERT, scrollBarAlways_ == saVert || scrollBarAlways_ == saBoth);
        if (colsFit) ShowScrollBar(SB_HORZ, scrollBarAlways_ == saHorz || scrollBarAlways_ == saBoth);
    } else if (Force) {
        if (rowsFit) ShowScrollBar(SB_VERT, false);
        if (colsFit) ShowScrollBar(SB_HORZ, false);
    }
}

void ZIzeDavudaVeda::Invalidate() {
    // This request to skip works once and is tested before the update lock. A call swallowed here
    // therefore does not set redrawPending_, even inside an update.
    if (skipNextInvalidate_) {
        skipNextInvalidate_ = false;
        return;
    }
    if (updateCount_ > 0) {
        // However many repaints are asked for under the lock, they leave just this one flag.
        redrawPending_ = true;
        return;
    }
    TBaseGrid::Invalidate();
}

// ---- Handlers of the settings objects --------------------------------------------------------

void ZIzeDavudaVeda::ModifiedChanged(TObject*) { InvalidateCol(0); }

// ---- Unit start-up -----------------------------------------------------------------------

namespace DarAvod {

bool HasComCtl470 = false;
Word GridCellsClipboardFormat = 0;

namespace {
TRunOnce runOnce;
}

int FileVersionMS(const AnsiString& FileName) {
    TFileVersion v;
    try {
        if (!GetFileVersion(FileName, v)) return -1;
    } catch (...) {
        return -1;
    }
    // Version 5.82 becomes 0x00050052. The shift is done on an unsigned value so that a large
    // major number does not overflow a signed one.
    return int((unsigned(v.Major) << 16) | v.Minor);
}

// 0x00040046 is version 4.70, as 0x46 is 70. The -1 of a file without version data compares lower
// and gives false.
bool ComCtlVersionSupported(int VersionMS) { return VersionMS >= 0x00040046; }

void CheckOleResult(long Result) {
    // 0 is success and 1 means OLE was already initialised on this thread. In the message the code
    // goes through a 32-bit unsigned value, so a negative result prints as 8 hex digits instead of
    // being sign-extended.
    if (Result != 0 && Result != 1)
        throw Exception(Format("OleInitialize failed ($%x)", Int64(std::uint32_t(Result))) + " (DarAvod)");
}

void InitGridOle() {
    // Drag and drop and the clipboard go through the toolkit here; there is no OLE library
    // to initialise, which counts as success.
    CheckOleResult(0);
}

void Initialize() {
    if (!runOnce.Start()) return;
    InitGridOle();
    RegisterGridBitmaps();
    // There is no common-controls library here; the toolkit's own date and time editor
    // stands in for its picker, so the in-place date and time editors are available.
    HasComCtl470 = true;
    // Registering the same name gives the same number in every program of the session, which lets
    // grids in different processes recognise each other's cells. Changing the name would break
    // that exchange.
    GridCellsClipboardFormat = Word(RegisterClipboardFormat("ZIzeDavudaVeda Cells"));
}

// Only the two globals are reset; the bitmaps registered at start-up stay.
void Finalize() {
    if (!runOnce.Stop()) return;
    // Back to the state before start-up, as a later start-up expects to find it.
    HasComCtl470 = false;
    GridCellsClipboardFormat = 0;
}

}  // namespace DarAvod
