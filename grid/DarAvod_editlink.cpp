// The grid's rich editor and the link through which an application's own editor edits a
// cell: showing and hiding it, the keys that leave it and its subclassed window procedure.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/ScopeExit.h"

// ---- TVekRichEdit -----------------------------------------------------------------------------

TVekRichEdit::TVekRichEdit(TComponent* AOwner)
    : TRichEdit(AOwner), grid_(dynamic_cast<ZIzeDavudaVeda*>(AOwner)) {
    // Any other owner makes the cast in the initializer list yield null. Construction stops here,
    // because the methods below use grid_ without testing it.
    if (!grid_) throw EInvalidCast("Invalid class typecast");
}

void TVekRichEdit::SelFormat(int Offset) {
    CHARFORMAT cf;
    cf.dwMask = CFM_OFFSET;
    cf.yOffset = Offset;
    Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

int TVekRichEdit::SelOffset() {
    CHARFORMAT cf;
    Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    return cf.yOffset;
}

void TVekRichEdit::ReCreate() {
    // Without a window there is nothing to rebuild.
    if (HandleAllocated()) RecreateWnd();
}

void TVekRichEdit::RequestResize(const TRect& R) {
    // The grid's RichEdit() control only records the size its text asks for, in reqWidth_ and
    // reqHeight_. The code below, which changes a row, is for the in-place control alone.
    if (this == grid_->RichEdit()) {
        reqWidth_ = R.Width();
        reqHeight_ = R.Height();
        return;
    }
    if (this != grid_->inplaceRich_ || !grid_->SizeWhileTyping()->Height() || locked_) return;
    const int h = R.Height();
    const int row = grid_->Row();
    if (row < 0 || row >= grid_->RowCount()) return;
    const TRect cell = grid_->CellRect(grid_->Col(), row);
    // Rows only grow here, and never past the grid's bottom.
    if (grid_->RowHeights(row) >= h || cell.Top + h >= grid_->Height()) return;
    // The editor gets four pixels more than the text asks for and the row five. A request for 30
    // in a row of 20 gives an editor of 34 in a row of 35, and the same request coming again stops
    // at the test above, as 35 is not less than 30.
    SetHeight(h + 4);
    grid_->SetRowHeights(row, h + 5);
    if (grid_->OnEndRowSize) grid_->OnEndRowSize(grid_, row);
}

void TVekRichEdit::Dispatch(TMessage& Message) {
    if (Visible() && PassWheelToGrid(grid_, Message)) return;
    if (Message.Msg == CN_NOTIFY && Message.LParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
        // REQRESIZE begins with an NMHDR, so the wider cast is valid only once the code has been
        // checked.
        if (hdr->code == EN_REQUESTRESIZE) RequestResize(reinterpret_cast<const REQRESIZE*>(Message.LParam)->rc);
    } else if (Message.Msg == WM_KILLFOCUS) {
        // A link's pop-up that just lost the activation still owns the edit.
        if (grid_->PopupExit()) return;
        if (grid_->HandleAllocated() && HWND(Message.WParam) == grid_->Handle()) grid_->HideInplaceEdit();
    }
    // The base class gets the message after the grid's own handling, except for a wheel turn
    // passed to the grid or a focus loss while PopupExit() holds: those have returned above.
    TRichEdit::Dispatch(Message);
    // Another control of the form leaves the edit open until the grid has the focus again;
    // another window ends it, as it ends every editor's.
    if (Message.Msg == WM_KILLFOCUS) grid_->EditControlFocusLeft(this, HWND(Message.WParam));
}

void TVekRichEdit::KeyDown(Word& Key, TShiftState Shift) {
    // The base class sees the key first. Key is passed by reference, so the test below works on
    // whatever the base left in it.
    TRichEdit::KeyDown(Key, Shift);
    if ((Key == VK_UP || Key == VK_DOWN) && !grid_->WordWrap() && !grid_->Multilinecells()) {
        // Giving the grid the focus already runs the focus-loss branch of Dispatch, which hides
        // the edit. The call after it covers a grid that cannot take the focus. GridKeyDown comes
        // last, so the move starts with the edit closed.
        if (grid_->HandleAllocated() && grid_->CanFocus()) grid_->SetFocus();
        grid_->HideInplaceEdit();
        grid_->GridKeyDown(Key, Shift);
    }
}

// ---- The grid's side --------------------------------------------------------------------------

TVekRichEdit* ZIzeDavudaVeda::InplaceRichEdit() {
    if (!inplaceRich_) {
        inplaceRich_ = new TVekRichEdit(this);
        inplaceRich_->SetVisible(false);
        // The grid's handler is looked up at each change of the selection, not when the control is
        // made, so it may be assigned or replaced later.
        inplaceRich_->OnSelectionChange = [this](TObject*) {
            if (OnRichEditSelectionChange) OnRichEditSelectionChange(this);
        };
    }
    return inplaceRich_;
}

void ZIzeDavudaVeda::SetEditLink(TEditLink* Value) {
    if (editLink_ == Value) return;
    if (editLink_) editLink_->RemoveFreeNotification(this);
    editLink_ = Value;
    if (editLink_) editLink_->FreeNotification(this);
}

void ZIzeDavudaVeda::SubclassProc(TMessage& Message) {
    if (Message.Msg == WM_GETDLGCODE && Options().Contains(goTabs)) {
        Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
        return;
    }
    if (savedWindowProc_) savedWindowProc_(Message);
}

TControl::TWndMethod ZIzeDavudaVeda::TakeSavedWindowProc() {
    // A moved-from function object is not sure to be empty, so null is stored explicitly.
    // SubclassProc tests the field before calling it.
    TControl::TWndMethod p = std::move(savedWindowProc_);
    savedWindowProc_ = nullptr;
    return p;
}

void ZIzeDavudaVeda::ShowEditLink(int ACol, int ARow) {
    TEditLink* link = editLink_;
    if (!link) return;
    const TRect rect = CellRect(ACol, ARow);
    TFont font;
    TColor color = clWindow;
    EditorLook(ACol, ARow, color, &font);
    // A new edit ends what the last pop-up's deactivation left behind.
    popupExit_ = false;
    // The grid must be set before the rest: the link's SetFocus returns early without it, and
    // SetRect would not take the line width off.
    link->SetGrid(this);
    link->SetEditCell(TGridCoord{ACol, ARow});
    // HideEditLink writes the editor's value back only while editorOpen_ is set. controlShown_
    // keeps TVekInplaceEdit::VisibleChanged from clearing that flag when the text editor is
    // hidden.
    editorOpen_ = true;
    controlShown_ = true;
    if (link->EditStyle == esPopup) {
        if (link->AutoPopupWidth) link->PopupWidth = rect.Width();
        TForm* form = link->PopupForm();
        // The form is made once and kept by the link for later edits. The application owns it if
        // there is one, otherwise the link does.
        if (!form) {
            form = new TForm(Application ? static_cast<TComponent*>(Application) : link);
            form->SetName("gridform");
            link->SetPopupForm(form);
            form->FreeNotification(link);
        }
        TPoint at{link->PopupLeft, link->PopupTop};
        // One coordinate of -1 is enough to drop both: PopupLeft 200 with PopupTop -1 still opens
        // the form over the cell's top left corner.
        if (link->PopupLeft == -1 || link->PopupTop == -1) at = ClientToScreen(TPoint{rect.Left, rect.Top});
        form->OnDeactivate = [link](TObject* s) { link->FormExit(s); };
        form->SetBorderStyle(bsNone);
        form->SetBounds(at.X, at.Y, link->PopupWidth, link->PopupHeight);
        form->Show();
        link->CreateEditor(form);
        link->SetRect(TRect{0, 0, link->PopupWidth, link->PopupHeight});
    } else {
        link->CreateEditor(this);
        link->SetRect(rect);
    }
    link->SetVisible(true);
    link->SetCellProps(color, &font);
    link->SetProperties();
    if (OnGetEditorProp) OnGetEditorProp(this, RemapCol(ACol), ARow, link);
    // The value is loaded after OnGetEditorProp has run, so the application can set up the editor
    // before it receives its text.
    editStartText_ = GetEditText(ACol, ARow);
    link->SetEditorValue(editStartText_);
    link->SetFocus(true);
    editControl_ = link->GetEditControl();
    // The character that opened the edit comes last, since SetEditorValue would otherwise
    // overwrite it.
    DeliverStartChar(editControl_);
}

void ZIzeDavudaVeda::HideEditLink(int ACol, int ARow) {
    TEditLink* link = editLink_;
    if (!link) return;
    if (editorOpen_) UpdateEditingCell(RemapCol(ACol), ARow, link->GetEditorValue());
    // A pop-up's editor is not hidden at this step; EditExit destroys it and hides its form.
    if (link->EditStyle != esPopup && link->GetEditControl()) link->SetVisible(false);
    link->RestoreWinProc();
}

// ---- TEditLink ----------------------------------------------------------------------------------

TEditLink::~TEditLink() {
    // The form belongs to the application and outlives the link: it must not call back.
    if (popupForm_) {
        popupForm_->OnDeactivate = nullptr;
        popupForm_->RemoveFreeNotification(this);
    }
}

void TEditLink::Notification(TComponent* AComponent, TOperation Operation) {
    // A form freed by someone else is forgotten here, so the next ShowEditLink makes a new one and
    // the destructor does not touch the old.
    if (Operation == opRemove && AComponent == popupForm_) popupForm_ = nullptr;
    TComponent::Notification(AComponent, Operation);
}

void TEditLink::EditKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (!grid_) return;
    bool ending = false;
    switch (Key) {
        case VK_TAB: ending = true; break;
        // A WantKey flag that is set leaves the key to the editor; one that is not lets the key
        // end the edit. Tab has no such flag and ends it in either case.
        case VK_RETURN: ending = !WantKeyReturn; break;
        case VK_ESCAPE: ending = !WantKeyEscape; break;
        case VK_PRIOR: case VK_NEXT: ending = !WantKeyPriorNext; break;
        case VK_END: ending = !WantKeyHomeEnd; break;
        case VK_LEFT: case VK_RIGHT: ending = !WantKeyLeftRight; break;
        case VK_UP: case VK_DOWN: ending = !WantKeyUpDown; break;
        default: break;
    }
    if (!ending) return;
    ZIzeDavudaVeda* g = grid_;
    auto focusGrid = [&] {
        // Moving the focus deactivates a pop-up, which runs FormExit. With forcedExit_ set,
        // FormExit only stores the value and returns, because EditKeyDown does the closing itself.
        TFlagScope<bool> forced(forcedExit_, true);
        if (g->HandleAllocated() && g->CanFocus()) g->SetFocus();
    };
    // The old text goes back into the editor before anything closes, because the closing path
    // writes whatever the editor then holds into the cell.
    if (Key == VK_ESCAPE) SetEditorValue(g->CellCache());
    focusGrid();
    g->HideEditControl(g->Col(), g->Row());
    g->SetEditorMode(false);
    g->SelectCell(g->Col(), g->Row());
    if (Key == VK_RETURN) {
        g->AdvanceEdit(g->Col(), g->Row(), false, true, !Shift.Contains(ssShift));
        Key = 0;
        return;
    }
    if (Key == VK_ESCAPE) {
        Key = 0;
        return;
    }
    // The virtual key codes from VK_LEFT to VK_DOWN are the four arrows in a row, so a range test
    // covers them. GridKeyDown gets a copy and cannot change the caller's Key.
    if (Key == VK_TAB || (Key >= VK_LEFT && Key <= VK_DOWN)) {
        Word k = Key;
        g->GridKeyDown(k, Shift);
    }
    // SetFocus(true) enables the control again at the next edit.
    if (TWinControl* c = GetEditControl()) c->SetEnabled(false);
    focusGrid();
}

void TEditLink::FormExit(TObject*) {
    if (!grid_) return;
    if (TInplaceEdit* ie = grid_->GetInplaceEditor()) ie->SetText(GetEditorValue());
    if (forcedExit_) {
        SetCellValue(GetEditorValue());
        return;
    }
    EditExit(this);
    grid_->SetPopupExit();
}

void TEditLink::EditExit(TObject*) {
    // HideEditor reads the value out of the editor, so it must run before DestroyEditor.
    HideEditor();
    if (EditStyle == esPopup && popupForm_) {
        DestroyEditor();
        popupForm_->Hide();
    }
}

void TEditLink::HideEditor() {
    if (!grid_) return;
    SetCellValue(GetEditorValue());
    grid_->HideInplaceEdit();
    RestoreWinProc();
}

AnsiString TEditLink::GetCellValue() {
    if (!grid_) return AnsiString();
    return grid_->GetCellEx(grid_->RemapCol(grid_->Col()), grid_->Row());
}

void TEditLink::SetCellValue(const AnsiString& S) {
    if (!grid_) return;
    grid_->UpdateEditingCell(grid_->RemapCol(grid_->Col()), grid_->Row(), S);
}

TWinControl* TEditLink::GetParent() {
    if (EditStyle == esPopup && popupForm_) return popupForm_;
    return grid_;
}

void TEditLink::SetFocus(bool Value) {
    TWinControl* c = GetEditControl();
    if (!c || !grid_) return;
    if (Value) {
        // A hidden or disabled control cannot take the focus, and EditKeyDown leaves it disabled.
        if (!c->Visible()) c->SetVisible(true);
        if (!c->Enabled()) c->SetEnabled(true);
    }
    // Subclassed once: swapping again would remember the grid's own procedure and loop.
    if (!subclassed_) {
        grid_->SetSavedWindowProc(c->WindowProc());
        ZIzeDavudaVeda* g = grid_;
        c->SetWindowProc([g](TMessage& m) { g->SubclassProc(m); });
        subclassed_ = c;
    }
    TWinControl* target = Value ? c : static_cast<TWinControl*>(grid_);
    if (target->HandleAllocated() && target->CanFocus()) target->SetFocus();
}

void TEditLink::RestoreWinProc() {
    TWinControl* c = GetEditControl();
    if (!c) return;
    // The saved procedure belongs to the control it was taken from. If CreateEditor has since made
    // another control, that one keeps its own.
    if (subclassed_ == c && grid_) c->SetWindowProc(grid_->TakeSavedWindowProc());
    subclassed_ = nullptr;
    if (c->HandleAllocated()) c->SetVisible(false);
}

void TEditLink::SetRect(TRect R) {
    TWinControl* c = GetEditControl();
    if (!c) return;
    const int lw = grid_ ? grid_->GridLineWidth() : 0;
    // The grid line's width comes off both sides: a rectangle of 100 by 20 with a line of 1 gives
    // a control of 99 by 19.
    c->SetBounds(R.Left, R.Top, R.Width() - lw, R.Height() - lw);
}

void TEditLink::SetVisible(bool Value) {
    if (TWinControl* c = GetEditControl()) c->SetVisible(Value);
}
