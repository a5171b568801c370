// ZIzeDavudaVeda: the setters of its published properties: the grid's own switches, the
// settings objects (copied into the grid's own), the references to other components, the
// cursor and the version.
#include "grid/DarAvod.h"
#include "platform/rtl/Version.h"

// ---- Switches ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::SetURLShow(bool Value) {
    urlShow_ = Value;
    Invalidate();
}

void ZIzeDavudaVeda::SetURLFull(bool Value) {
    urlFull_ = Value;
    if (urlShow_) Invalidate();
}

void ZIzeDavudaVeda::SetURLColor(TColor Value) {
    urlColor_ = Value;
    if (urlShow_) Invalidate();
}

void ZIzeDavudaVeda::SetLook(TGridLook Value) {
    if (look_ == Value) return;
    look_ = Value;
    Invalidate();
    if (!(ComponentState() & csLoading)) UpdateFooter();
}

void ZIzeDavudaVeda::SetScrollBarAlways(TScrollBarAlways Value) {
    scrollBarAlways_ = Value;
    UpdateScrollBars(true);
}

void ZIzeDavudaVeda::SetIntegralHeight(bool Value) {
    integralHeight_ = Value;
    SetBounds(Left(), Top(), Width(), Height());
}

void ZIzeDavudaVeda::SetFixedGradient(TColor From, TColor To) {
    gradFrom_ = TColor(ColorToRGB(From));
    gradTo_ = TColor(ColorToRGB(To));
    Invalidate();
}

void ZIzeDavudaVeda::SetCursorEx(TCursor Value) {
    normalCursor_ = Value;
    TBaseGrid::SetCursor(Value);
}

// ---- Fonts, lists and bitmaps -----------------------------------------------------------------

void ZIzeDavudaVeda::SetFixedFont(TFont* Value) {
    if (!Value) return;
    fixedFont_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetActiveCellFont(TFont* Value) {
    // The font's change handler repaints.
    if (Value) activeCellFont_->Assign(Value);
}

void ZIzeDavudaVeda::SetLookupItems(TStrings* Value) {
    if (Value) lookupItems_->Assign(Value);
}

void ZIzeDavudaVeda::SetRowIndicator(TBitmap* Value) {
    if (!Value) return;
    rowIndicator_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetFilter(TFilter* Value) {
    if (Value) filter_->Assign(Value);
}

// ---- Settings objects -------------------------------------------------------------------------
// Each setter copies the given object whole, as loading a form would set it property by
// property. Where a class's own Assign leaves values out (it is also what the grid's Assign
// uses), the rest follow through their setters; classes without an Assign are copied here.

namespace {

void CopyRest(TMouseActions* d, const TMouseActions* s) {
    d->SetHotmailRowSelect(s->HotmailRowSelect());
    d->SetSizeFixedRow(s->SizeFixedRow());
}

void CopyRest(TControlLook* d, const TControlLook* s) {
    d->SetFixedGradientFrom(s->FixedGradientFrom());
    d->SetFixedGradientTo(s->FixedGradientTo());
    d->SetDropDownAlwaysVisible(s->DropDownAlwaysVisible());
    d->SetFlatButton(s->FlatButton());
    d->SetNoDisabledCheckRadioLook(s->NoDisabledCheckRadioLook());
    d->SetNoDisabledButtonLook(s->NoDisabledButtonLook());
    d->SetProgressXP(s->ProgressXP());
}

void CopyRest(TGrouping* d, const TGrouping* s) {
    d->SetHeaderLineColor(s->HeaderLineColor());
    d->SetHeaderLineWidth(s->HeaderLineWidth());
    d->SetSummaryLineColor(s->SummaryLineColor());
    d->SetSummaryLineWidth(s->SummaryLineWidth());
    d->SetSummary(s->Summary());
}

void CopyAll(TSizeWhileTyping* d, const TSizeWhileTyping* s) {
    d->SetHeight(s->Height());
    d->SetWidth(s->Width());
}

void CopyAll(TColumnSize* d, const TColumnSize* s) {
    d->SetSave(s->Save());
    d->SetKey(s->Key());
    d->SetSection(s->Section());
    d->SetLocation(s->Location());
    d->SetSynchWithGrid(s->SynchWithGrid());
    d->SetStretchColumn(s->StretchColumn());
    d->SetStretch(s->Stretch());  // last: it may stretch the column just named
}

void CopyAll(TDragDropSettings* d, const TDragDropSettings* s) {
    d->SetOleAcceptFiles(s->OleAcceptFiles());
    d->SetOleAcceptText(s->OleAcceptText());
    d->SetOleCopyAlways(s->OleCopyAlways());
    d->SetOleDropSource(s->OleDropSource());
    d->SetOleEntireRows(s->OleEntireRows());
    d->SetOleInsertRows(s->OleInsertRows());
    d->SetOleRemoveRows(s->OleRemoveRows());
    d->SetOleColumnDragDrop(s->OleColumnDragDrop());
    // Both setters act beyond the object (a process-wide switch, the window's drop
    // registration): only a change goes through them.
    if (d->OleDropRTF() != s->OleDropRTF()) d->SetOleDropRTF(s->OleDropRTF());
    if (d->OleDropTarget() != s->OleDropTarget()) d->SetOleDropTarget(s->OleDropTarget());
}

void CopyAll(TFloatingFooter* d, const TFloatingFooter* s) {
    d->SetColumn(s->Column());
    d->SetColor(s->Color());
    d->SetCustomTemplate(s->CustomTemplate());
    d->SetCalculateHiddenRows(s->CalculateHiddenRows());
    d->SetShowHint(s->ShowHint());
    d->SetEnableCalculation(s->EnableCalculation());
    d->SetFooterStyle(s->FooterStyle());
    d->SetVisible(s->Visible());
    d->SetHeight(s->Height());
}

}  // namespace

void ZIzeDavudaVeda::SetCellNode(TCellNode* Value) {
    if (!Value) return;
    cellNode_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetSizeWhileTyping(TSizeWhileTyping* Value) {
    if (Value) CopyAll(sizeWhileTyping_.get(), Value);
}

void ZIzeDavudaVeda::SetMouseActions(TMouseActions* Value) {
    if (!Value) return;
    mouseActions_->Assign(Value);
    CopyRest(mouseActions_.get(), Value);
}

void ZIzeDavudaVeda::SetColumnSize(TColumnSize* Value) {
    if (Value) CopyAll(columnSize_.get(), Value);
}

void ZIzeDavudaVeda::SetNavigation(TNavigation* Value) {
    if (Value) navigation_->Assign(Value);
}

void ZIzeDavudaVeda::SetHTMLSettings(THTMLSettings* Value) {
    if (Value) htmlSettings_->Assign(Value);
}

void ZIzeDavudaVeda::SetPrintSettings(TPrintSettings* Value) {
    if (Value) printSettings_->Assign(Value);
}

void ZIzeDavudaVeda::SetBackGround(TBackGround* Value) {
    if (!Value) return;
    backGround_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetBands(TBands* Value) {
    if (!Value) return;
    bands_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetSortSettings(TSortSettings* Value) {
    if (!Value) return;
    sortSettings_->Assign(Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetControlLook(TControlLook* Value) {
    if (!Value) return;
    controlLook_->Assign(Value);
    CopyRest(controlLook_.get(), Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetGrouping(TGrouping* Value) {
    if (!Value) return;
    grouping_->Assign(Value);
    CopyRest(grouping_.get(), Value);
    Invalidate();
}

void ZIzeDavudaVeda::SetDragDropSettings(TDragDropSettings* Value) {
    if (Value) CopyAll(dragDropSettings_.get(), Value);
}

void ZIzeDavudaVeda::SetBalloon(TBalloonSettings* Value) {
    if (!Value) return;
    balloon_->Assign(Value);
    balloon_->SetTransparency(Value->Transparency());
}

void ZIzeDavudaVeda::SetShowModified(TShowModified* Value) {
    if (Value) showModified_->Assign(Value);
}

void ZIzeDavudaVeda::SetSearchFooter(TSearchFooter* Value) {
    if (!Value) return;
    searchFooter_->Assign(Value);
    searchFooter_->SetAutoSearch(Value->AutoSearch());
    // Assign does not signal; the search bar still has to show the copied values.
    SearchChanged(searchFooter_.get());
}

void ZIzeDavudaVeda::SetDragScrollOptions(TDragScrollOptions* Value) {
    if (Value) dragScrollOptions_->Assign(Value);
}

void ZIzeDavudaVeda::SetFloatingFooter(TFloatingFooter* Value) {
    if (Value) CopyAll(floatingFooter_.get(), Value);
}

// ---- References to other components -----------------------------------------------------------
// Each referenced component tells the grid when it is freed (Notification clears the field).
// One component may be referenced twice; its free notification then stays until both go.

void ZIzeDavudaVeda::ReleaseReference(TComponent* Old) {
    if (Old && Old != gridImages_ && Old != pictureContainer_ && Old != cellChecker_)
        Old->RemoveFreeNotification(this);
}

void ZIzeDavudaVeda::SetGridImages(TComponent* Value) {
    if (gridImages_ == Value) return;
    TComponent* old = gridImages_;
    gridImages_ = Value;
    ReleaseReference(old);
    if (Value) Value->FreeNotification(this);
}

void ZIzeDavudaVeda::SetPictureContainer(TComponent* Value) {
    if (pictureContainer_ == Value) return;
    TComponent* old = pictureContainer_;
    pictureContainer_ = Value;
    ReleaseReference(old);
    if (Value) Value->FreeNotification(this);
}

void ZIzeDavudaVeda::SetCellChecker(ZIzeDavudaVedaCheck* Value) {
    if (cellChecker_ == Value) return;
    TComponent* old = cellChecker_;
    cellChecker_ = Value;
    ReleaseReference(old);
    if (Value) Value->FreeNotification(this);
}

// ---- Version ------------------------------------------------------------------------------------

int ZIzeDavudaVeda::GetVersionNr() const { return (3 << 24) + (3 << 16) + (0 << 8) + 1; }

AnsiString ZIzeDavudaVeda::GetVersionString() const { return Version() + " Dec, 2005"; }

AnsiString ZIzeDavudaVeda::Version() const { return VersionText(GetVersionNr()); }
