// The grid's editor dispatch: which cells may be edited, which editor a cell gets, opening
// it with the cell's value and writing its value back; the current cell's selection hook
// with its validation, and the combo editor's item list.
#include <cmath>

#include "grid/DarAvod.h"
#include "grid/DarAvod_editors.h"
#include "grid/MiniHtml.h"
#include "grid/RorArar.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/ScopeExit.h"

namespace {
bool IsDateKind(TEditorType k) { return k == edDateEdit || k == edDateEditUpDown || k == edTimeEdit; }
bool IsWideKind(TEditorType k) { return k >= edUniEdit && k <= edUniMemo; }
// The editor shows a list or a calendar it dropped for itself.
bool ShowsItsOwnList(TWinControl* Editor) {
    if (auto* c = dynamic_cast<TCustomComboBox*>(Editor)) return c->DroppedDown();
    if (auto* p = dynamic_cast<TDateTimePicker*>(Editor)) return p->DroppedDown();
    return false;
}
}  // namespace

bool ZIzeDavudaVeda::IsInplaceKind(TEditorType Kind) {
    switch (Kind) {
        case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital:
        case edMixedCase: case edPassword: case edLowerCase: case edUpperCase:
            return true;
        default:
            return false;
    }
}

TGridEditors& ZIzeDavudaVeda::Editors() {
    if (!editors_) editors_.reset(new TGridEditors(this));
    return *editors_;
}

void ZIzeDavudaVeda::TEditorsDeleter::operator()(TGridEditors* p) const { delete p; }

TEditorType ZIzeDavudaVeda::EditorKindAt(int ACol, int ARow) {
    TEditorType kind = FDefaultEditor;
    if (ACol >= 0 && ARow >= 0 && ACol < StoreColCount() && ARow < TBaseGrid::RowCount())
        if (TCellProperties* p = GetGridObject(ACol, ARow); p && p->Editor() != edNormal) kind = p->Editor();
    GetCellEditor(ACol, ARow, kind);
    return kind;
}

bool ZIzeDavudaVeda::IsEditable(int ACol, int ARow) {
    if (!Options().Contains(goEditing) && !mouseActions_->RangeSelectAndEdit() && !editingSuspended_)
        return false;
    int c, r;
    ResolveBase(ACol, ARow, c, r);
    bool canEdit = true;
    GetCellReadOnly(c, r, canEdit);
    bool fixed = false;
    GetCellFixed(RemapColInv(c), r, fixed);
    return canEdit && !fixed;
}

bool ZIzeDavudaVeda::IsPassword(int ACol, int ARow) {
    bool pw = false;
    if (OnIsPasswordCell) OnIsPasswordCell(this, ARow, ACol, pw);
    return pw;
}

// ---- Edit text ------------------------------------------------------------------------------

AnsiString ZIzeDavudaVeda::GetEditText(int ACol, int ARow) {
    int c, r;
    ResolveBase(RemapCol(ACol), ARow, c, r);
    if (c < 0 || r < 0 || c >= StoreColCount() || r >= TBaseGrid::RowCount()) return AnsiString();
    const AnsiString raw = GetGridCell(c, r);
    AnsiString v = FEditWithTags || !FEnableHTML ? raw : HTMLStrip(raw);
    if (OnGetEditText) OnGetEditText(this, ACol, ARow, v);
    if (auto* ed = dynamic_cast<TVekInplaceEdit*>(InplaceEditor())) {
        TAlignment ha = GetAlignments(c, r);
        TVAlignment va = vtaTop;
        GetCellAlign(c, r, ha, va);
        ed->SetVAlign(ha == taRightJustify);
    }
    return v;
}

void ZIzeDavudaVeda::SetEditText(int ACol, int ARow, const AnsiString& Value) {
    int c, r;
    ResolveBase(RemapCol(ACol), ARow, c, r);
    if (c < 0 || r < 0 || c >= StoreColCount() || r >= TBaseGrid::RowCount()) return;
    if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
    if (GetGridCell(c, r) == Value) return;
    SetGridCell(c, r, Value);
    RepaintStoreCell(c, r);
}

void ZIzeDavudaVeda::UpdateEditingCell(int ACol, int ARow, const AnsiString& Text) {
    SetEditText(RemapColInv(ACol), ARow, Text);
    SetCellEx(ACol, ARow, Text);
}

void ZIzeDavudaVeda::RestoreCache() { SetCurrentCell(cellCache_); }

void ZIzeDavudaVeda::UpdateActiveCells(int OldCol, int OldRow, int NewRow, int NewCol) {
    if (!HandleAllocated()) return;
    for (TGridCoord c : {TGridCoord{OldCol, 0}, TGridCoord{0, OldRow}, TGridCoord{NewCol, 0},
                         TGridCoord{0, NewRow}})
        if (c.X >= 0 && c.Y >= 0 && c.X < ColCount() && c.Y < RowCount()) InvalidateCell(c.X, c.Y);
}

// ---- Opening ---------------------------------------------------------------------------------

bool ZIzeDavudaVeda::CanEditShow() {
    if (editLock_ || validating_) return false;
    // An open special editor keeps the cell: the text editor never shows over it.
    if (IsSpecialOpen()) return false;
    // The text editor is hidden by the base grid whenever the current cell moves.
    if (editorOpen_ && !(InplaceEditor() && InplaceEditor()->Visible())) editorOpen_ = false;
    bool answer = TBaseGrid::CanEditShow();
    if (ComponentState() & csDesigning) return answer;
    int c, r;
    ResolveBase(RemapCol(Col()), Row(), c, r);
    if (answer && !editorOpen_) {
        // Check boxes, radio groups and buttons are toggled in place, never edited.
        if (HasStaticEdit(c, r)) return false;
        if (!IsEditable(c, r)) return false;
        cellCache_ = GetGridCell(c, r);
        // The edit is judged against the cell as it is when the edit begins: code may have
        // changed it (rows inserted, a text set, the grid cleared) since the cell was entered.
        if (!editPending_ || validateCell_.X != Col() || validateCell_.Y != Row()) InitValidate(Col(), Row());
        activeEditor_ = EditorKindAt(c, r);
        if (activeEditor_ == edNone || activeEditor_ == edDataCheckBox || (activeEditor_ == edCustom && !editLink_) ||
            (IsDateKind(activeEditor_) && !DarAvod::HasComCtl470))
            return false;
        editorOpen_ = true;
        if (!IsInplaceKind(activeEditor_)) {
            ShowEditControl(RemapColInv(c), r);
            return false;
        }
    }
    if (answer) {
        editPending_ = true;
        WatchFormClose();
    }
    return answer;
}

// A form closed by its close box (or Alt+F4) takes no focus from the editor: its close events
// would read the cell without what was typed. The form's window procedure is hooked so that
// the edit ends, judged, before the form goes on with WM_CLOSE.
void ZIzeDavudaVeda::WatchFormClose() {
    TCustomForm* f = GetParentForm(this);
    if (f == closeWatch_) return;
    UnwatchFormClose();
    if (!f) return;
    closeWatchLink_ = std::make_shared<ZIzeDavudaVeda*>(this);
    closeWatch_ = f;
    f->FreeNotification(this);
    TControl::TWndMethod before = f->WindowProc();
    closeWatchBefore_ = before;
    closeWatchBeforeOwner_ = f->WindowProcOwner();
    f->SetWindowProc(
        [link = closeWatchLink_, before](TMessage& m) {
            // The judge's handler may free the grid, which clears the link.
            if (m.Msg == WM_CLOSE && *link && (*link)->JudgeInplaceEdit() && *link) (*link)->GoOnEditingAfterJudged();
            before(m);
        },
        closeWatchLink_.get());
}

void ZIzeDavudaVeda::UnwatchFormClose() {
    if (!closeWatchLink_) return;
    // The hook forwards everything from now on; it steps out when it is still the procedure
    // in place (one installed after it keeps calling it).
    *closeWatchLink_ = nullptr;
    if (closeWatch_) {
        if (closeWatch_->WindowProcOwner() == closeWatchLink_.get())
            closeWatch_->SetWindowProc(closeWatchBefore_, closeWatchBeforeOwner_);
        closeWatch_->RemoveFreeNotification(this);
    }
    closeWatch_ = nullptr;
    closeWatchLink_.reset();
    closeWatchBefore_ = nullptr;
}

TInplaceEdit* ZIzeDavudaVeda::CreateEditor() { return new TVekInplaceEdit(this); }

void ZIzeDavudaVeda::EditorLook(int ACol, int ARow, TColor& Color, TFont* Font) {
    TBrush brush;
    brush.SetColor(this->Color());
    Font->Assign(this->Font());
    TColor to = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    TGridDrawState state;
    GetVisualProperties(ACol, ARow, state, false, false, true, &brush, to, Font, ha, va, ww);
    Color = brush.Color();
}

int ZIzeDavudaVeda::ComboListIndex(TStrings* Items, const AnsiString& Text, bool& FirstItem) const {
    FirstItem = false;
    const int i = Items->IndexOf(Text);
    if (i >= 0) return i;
    const int n = Items->Count();
    if (comboSelection_ < 0) {
        FirstItem = n > 0;
        return n > 0 ? 0 : -1;
    }
    return comboSelection_ < n ? comboSelection_ : -1;
}

void ZIzeDavudaVeda::DeliverStartChar(TWinControl* Editor) {
    if (startChar_.empty() || !Editor) return;
    const AnsiString ch = startChar_;
    startChar_.clear();
    if (auto* combo = dynamic_cast<TZEGCustomCombo*>(Editor)) {
        if (combo->Style() == csDropDownList) {
            // The list's own type-ahead takes the first character: the next ones typed
            // extend its prefix.
            if (IsWideWindow(combo))
                for (char16_t u : cp949::ToWide(ch)) combo->Perform(WM_CHAR, WPARAM(u));
            else
                for (char b : ch) combo->Perform(WM_CHAR, WPARAM(Byte(b)));
        } else {
            combo->SetText(ch);
        }
        return;
    }
    if (auto* edit = dynamic_cast<TCustomEdit*>(Editor)) {
        // The typed character replaces what the editor shows, as over a selected text.
        edit->SelectAll();
        for (char b : ch) edit->Perform(WM_CHAR, Byte(b));
    }
}

void ZIzeDavudaVeda::ShowEditControl(int ACol, int ARow) {
    editPending_ = true;
    controlShown_ = true;
    TRect rect = CellRect(ACol, ARow);
    const int w = rect.Right - rect.Left - 1, h = rect.Bottom - rect.Top - 1;
    TFont font;
    TColor color = clWindow;
    EditorLook(ACol, ARow, color, &font);
    FGridState = gsNormal;
    editControl_ = nullptr;
    TGridEditors& ed = Editors();
    const AnsiString text = GetEditText(ACol, ARow);
    const int real = RemapCol(ACol);
    editStartText_ = text;
    auto place = [&](TWinControl* c, int l, int t, int cw, int ch) {
        c->SetBounds(l, t, cw, ch);
        c->SetVisible(true);
        c->SetEnabled(true);
        c->SetColor(color);
    };
    auto focus = [&](TWinControl* c) {
        if (HandleAllocated() && c->CanFocus()) c->SetFocus();
    };
    const TEditorType kind = activeEditor_;
    switch (kind) {
        case edSpinEdit: case edFloatSpinEdit: case edTimeSpinEdit: case edDateSpinEdit: {
            TGridSpin* s = ed.Spin;
            editorOpen_ = true;
            place(s, rect.Left, rect.Top, w, h);
            s->SetExcelStyleDecimalSeparator(FExcelStyleDecimalSeparator);
            s->Load(kind == edSpinEdit        ? sptNormal
                    : kind == edFloatSpinEdit ? sptFloat
                    : kind == edTimeSpinEdit  ? sptTime
                                              : sptDate,
                    text);
            if (kind == edFloatSpinEdit) editStartValue_ = s->FloatValue();
            else if (kind == edDateSpinEdit) editStartValue_ = s->DateValue();
            focus(s);
            DeliverStartChar(s);
            editControl_ = s;
            break;
        }
        case edComboEdit: case edComboList: case edUniComboEdit: case edUniComboList: {
            const bool wide = kind == edUniComboEdit || kind == edUniComboList;
            TGridCombo* c = wide ? ed.UniCombo : ed.Combo;
            const bool list = kind == edComboList || kind == edUniComboList;
            // The narrow combo takes the cell's raw text, the Unicode one its wide text.
            const WideString wideCell = wide ? GetWideCells(real, ARow) : WideString();
            const AnsiString cellText = wide ? cp949::FromWide(wideCell) : GetGridCell(real, ARow);
            editorOpen_ = true;
            c->SetDroppedDown(false);
            c->SetStyle(list ? csDropDownList : csDropDown);
            bool firstItem = false;
            if (list && wide) {
                // As ComboListIndex, with the items compared wide.
                int i = ed.UniCombo->WideItems()->IndexOf(wideCell);
                const int n = c->Items()->Count();
                if (i < 0 && comboSelection_ < 0) {
                    firstItem = n > 0;
                    i = n > 0 ? 0 : -1;
                } else if (i < 0) {
                    i = comboSelection_ < n ? comboSelection_ : -1;
                }
                c->SetItemIndex(i);
            } else if (list) {
                c->SetItemIndex(ComboListIndex(c->Items(), cellText, firstItem));
            } else if (wide) {
                ed.UniCombo->SetWideText(wideCell);
            } else {
                c->SetText(text);
            }
            // The Unicode combo writes back only a change from the cell (compared wide), and a
            // list that had to pick its first item has changed it.
            editStartText_ = wide ? cellText : c->Text();
            place(c, rect.Left, rect.Top, w, h);
            if (wide) {
                c->SetFont(Font());
            } else {
                const bool flat = look_ == glSoft || look_ == glDOZ || look_ == glXP || look_ == glListView;
                c->SetFlat(flat);
                c->SetEtched(flat);
            }
            if (navigation_->AutoComboDropSize()) c->SizeDropDownWidth();
            focus(c);
            if (mouseActions_->DirectComboDrop()) c->SetDroppedDown(true);
            editControl_ = c;
            if (firstItem && !wide) {
                if (OnComboChange) OnComboChange(this, real, ARow, 0, c->Items()->Get(0));
                if (OnComboObjectChange)
                    OnComboObjectChange(this, real, ARow, 0, c->Items()->Get(0), c->Items()->GetObject(0));
            }
            DeliverStartChar(c);
            break;
        }
        case edEditBtn: case edNumericEditBtn: case edFloatEditBtn: {
            TGridEditBtn* e = ed.EditBtn;
            editorOpen_ = true;
            e->SetText(text);
            e->SetMaxLength(FMaxEditLength);
            place(e, rect.Left, rect.Top, w, h);
            focus(e);
            DeliverStartChar(e);
            editControl_ = e;
            break;
        }
        case edCheckBox: {
            TGridCheckBox* b = ed.CheckBox;
            editorOpen_ = true;
            b->SetCaption(text);
            b->SetState(cbUnchecked);
            place(b, rect.Left, rect.Top, w, h);
            focus(b);
            break;
        }
        case edDateEdit: case edDateEditUpDown: case edTimeEdit: {
            TGridDatePicker* p = ed.DatePicker;
            if (!p) break;
            editorOpen_ = true;
            TDateTime v;
            const bool time = kind == edTimeEdit;
            if (!(time ? TryStrToTime(text, v) : TryStrToDate(text, v))) v = Now();
            p->SetKind(time ? dtkTime : dtkDate);
            p->SetDateMode(kind == edDateEditUpDown ? dmUpDown : dmComboBox);
            if (time) p->SetTime(v);
            else p->SetDate(v);
            p->SetChecked(true);
            editStartValue_ = p->DateTime();
            p->Loaded = p->DateTime();
            place(p, rect.Left, rect.Top, w, h < p->Height() || time ? h : p->Height());
            focus(p);
            if (!time && mouseActions_->DirectDateDrop()) p->Perform(WM_KEYDOWN, VK_F4, 0);
            editControl_ = p;
            break;
        }
        case edButton: {
            TGridButton* b = ed.Button;
            editorOpen_ = true;
            b->SetBounds(rect.Left - 1, rect.Top - 1, w + 2, h + 2);
            b->SetCaption(text);
            b->SetVisible(true);
            b->SetEnabled(true);
            focus(b);
            editControl_ = b;
            break;
        }
        case edUnitEditBtn: {
            TGridUnitEditBtn* e = ed.UnitEditBtn;
            editorOpen_ = true;
            e->SetMaxLength(FMaxEditLength);
            AnsiString number, unit;
            SplitNumberUnit(text, number, unit);
            e->SetUnitID(unit);
            e->SetText(number);
            place(e, rect.Left, rect.Top, w, h);
            focus(e);
            DeliverStartChar(e);
            editControl_ = e;
            break;
        }
        case edRichEdit: {
            TVekRichEdit* re = InplaceRichEdit();
            editorOpen_ = true;
            re->ReCreate();
            re->SetParent(this);
            re->SetBounds(rect.Left, rect.Top, w, h);
            {
                // Loading the cell is not typing: no row grows from it.
                re->Lock();
                auto unlock = ScopeExit([re] { re->Unlock(); });
                CellToRich(real, ARow, re);
            }
            re->SetVisible(true);
            re->SetEnabled(true);
            re->SetColor(color);
            focus(re);
            DeliverStartChar(re);
            editControl_ = re;
            break;
        }
        case edUniEdit: case edUniMemo: case edUniEditBtn: {
            TCustomEdit* e = kind == edUniEdit ? static_cast<TCustomEdit*>(ed.UniEdit)
                             : kind == edUniMemo ? static_cast<TCustomEdit*>(ed.UniMemo)
                                                 : static_cast<TCustomEdit*>(ed.UniEditBtn);
            editorOpen_ = true;
            const TPoint o = xyOffset_;
            if (kind == edUniEditBtn) place(e, rect.Left, rect.Top, w, h);
            else place(e, rect.Left + o.X + 2, rect.Top + o.Y + 2, w - 2 * o.X - 2, h - 2 * o.Y - 2);
            e->SetFont(Font());
            // The cell's UTF-16 text as it is.
            const WideString cell = GetWideCells(real, ARow);
            if (kind == edUniEdit) ed.UniEdit->SetWideText(cell);
            else if (kind == edUniMemo) ed.UniMemo->SetWideText(cell);
            else ed.UniEditBtn->SetWideText(cell);
            editStartText_ = e->Text();
            focus(e);
            DeliverStartChar(e);
            editControl_ = e;
            break;
        }
        case edCustom:
            ShowEditLink(ACol, ARow);
            break;
        default:
            break;
    }
    startChar_.clear();
}

// ---- Closing ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::HideEditControl(int ACol, int ARow) {
    const bool shown = controlShown_;
    controlShown_ = false;
    TFlagScope<bool> hiding(controlHiding_, true);
    const int real = RemapCol(ACol);
    startChar_.clear();
    TGridEditors& ed = Editors();
    auto close = [this](TWinControl* c) {
        // Hidden while its window is inactive, the editor would pass the focus the window
        // gives back on to the next control in tab order (a button beside the grid).
        if (HandleAllocated() && CanFocus() && c->HandleAllocated() && !c->Focused() && HoldsWindowFocus(c))
            SetFocus();
        c->SetEnabled(false);
        c->SetVisible(false);
    };
    const TEditorType kind = activeEditor_;
    switch (kind) {
        case edSpinEdit: case edTimeSpinEdit:
            // An untouched spin writes nothing: a text it cannot read stays as it was.
            if (editorOpen_ && ed.Spin->Text() != editStartText_) UpdateEditingCell(real, ARow, ed.Spin->Text());
            close(ed.Spin);
            break;
        case edFloatSpinEdit:
            if (editorOpen_ && ed.Spin->Text() != editStartText_ && ed.Spin->TextIsValue() &&
                ed.Spin->FloatValue() != editStartValue_)
                SetFloats(real, ARow, ed.Spin->FloatValue());
            close(ed.Spin);
            break;
        case edDateSpinEdit:
            if (editorOpen_ && ed.Spin->Text() != editStartText_ && ed.Spin->TextIsValue())
                SetDates(real, ARow, ed.Spin->DateValue());
            close(ed.Spin);
            break;
        case edComboEdit: case edComboList:
            if (editorOpen_) UpdateEditingCell(real, ARow, ed.Combo->Text());
            close(ed.Combo);
            break;
        case edEditBtn: case edNumericEditBtn: case edFloatEditBtn:
            if (editorOpen_) UpdateEditingCell(real, ARow, ed.EditBtn->Text());
            close(ed.EditBtn);
            break;
        case edCheckBox: close(ed.CheckBox); break;
        case edDateEdit: case edDateEditUpDown:
            if (ed.DatePicker) {
                TGridDatePicker* p = ed.DatePicker;
                if (editorOpen_ && (!p->Checked() || double(p->DateTime()) != editStartValue_))
                    UpdateEditingCell(real, ARow, p->Checked() ? p->Text() : AnsiString());
                close(p);
            }
            break;
        case edTimeEdit:
            if (ed.DatePicker) {
                TGridDatePicker* p = ed.DatePicker;
                if (editorOpen_ && double(p->DateTime()) != editStartValue_) {
                    // The text as the picker's own format shows it.
                    TFormatSettings& fs = FormatSettings();
                    const AnsiString saved = fs.LongTimeFormat;
                    auto restore = ScopeExit([&] { fs.LongTimeFormat = saved; });
                    if (!p->Format().empty()) fs.LongTimeFormat = p->Format();
                    UpdateEditingCell(real, ARow, p->Text());
                }
                close(p);
            }
            break;
        case edButton: close(ed.Button); break;
        case edUnitEditBtn:
            if (editorOpen_) UpdateEditingCell(real, ARow, ed.UnitEditBtn->Text() + ed.UnitEditBtn->UnitID());
            close(ed.UnitEditBtn);
            break;
        case edRichEdit:
            if (editorOpen_) UpdateEditingCell(real, ARow, RichToString(InplaceRichEdit()));
            close(InplaceRichEdit());
            break;
        case edCustom:
            HideEditLink(ACol, ARow);
            break;
        case edUniEdit: case edUniEditBtn: case edUniMemo: {
            TCustomEdit* e = kind == edUniEdit ? static_cast<TCustomEdit*>(ed.UniEdit)
                             : kind == edUniMemo ? static_cast<TCustomEdit*>(ed.UniMemo)
                                                 : static_cast<TCustomEdit*>(ed.UniEditBtn);
            // Compared wide: two texts outside the code page read alike in 8 bits.
            const WideString typed = kind == edUniEdit ? ed.UniEdit->WideText()
                                     : kind == edUniMemo ? ed.UniMemo->WideText()
                                                         : ed.UniEditBtn->WideText();
            if (editorOpen_ && typed != GetWideCells(real, ARow)) SetWideCells(real, ARow, typed);
            close(e);
            break;
        }
        case edUniComboEdit: case edUniComboList:
            if (editorOpen_ && ed.UniCombo->WideText() != GetWideCells(real, ARow))
                SetWideCells(real, ARow, ed.UniCombo->WideText());
            close(ed.UniCombo);
            break;
        default:
            break;
    }
    editorOpen_ = false;
    editControl_ = nullptr;
    if (activeEditor_ != edNormal && shown) DoneEditing();
}

void ZIzeDavudaVeda::DoneEditing() {
    if (OnEditingDone) OnEditingDone(this);
}

TGridDatePicker* ZIzeDavudaVeda::GetDateTimePicker() { return Editors().DatePicker; }

void ZIzeDavudaVeda::HideInplaceEdit() {
    // What was typed and not yet judged is judged before the editor closes over it (a press
    // on a header or outside the cells, a sort): it never reaches the cell unjudged.
    JudgeInplaceEdit();
    // The editor closes for the validation that follows it.
    TFlagScope<bool> kept(editKept_, true);
    if (IsSpecialOpen() || controlShown_) {
        HideEditControl(Col(), Row());
        SetEditorMode(false);
        return;
    }
    editorOpen_ = false;
    if (!EditorMode()) return;
    TBaseGrid::HideEditor();
    SelectCell(Col(), Row());
    // Refused with the editor gone: no editor is left to go on with the edit.
    if (editPending_ && !EditorMode()) {
        editPending_ = false;
        InitValidate(Col(), Row());
    }
}

void ZIzeDavudaVeda::HideEditor() {
    const bool ends = editPending_ && !validating_ && !editKept_ && IsInplaceKind(activeEditor_) &&
                      !IsSpecialOpen() && !controlShown_;
    if (!ends) {
        TBaseGrid::HideEditor();
        return;
    }
    // Closed from outside the editing, the edit ends here as when the user leaves the cell:
    // what the editor holds is validated, a refused text gives the cell its old text back,
    // and nothing is left pending for a later move to validate against changed cells.
    TInplaceEdit* ie = InplaceEditor();
    if (ie && EditorMode() && (ie->Visible() || InplaceEditPending(false))) {
        const bool valid = ValidateCell(ie->Text());
        ie->SetText(valid ? GetCurrentCell() : cellCache_);
    }
    TBaseGrid::HideEditor();
    editPending_ = false;
    editorOpen_ = false;
    InitValidate(Col(), Row());
}

void ZIzeDavudaVeda::ShowCellEdit() { Perform(WM_KEYDOWN, VK_F2, 0); }

void ZIzeDavudaVeda::HideCellEdit() { HideEditControl(Col(), Row()); }

void ZIzeDavudaVeda::EditControlFocusLeft(TWinControl* Editor, HWND NewFocus) {
    if (!IsSpecialOpen() || !Editor->Visible() || controlHiding_ || validating_ || ellipsRunning_) return;
    // The list or calendar the editor dropped takes the keyboard as part of the edit.
    if (ShowsItsOwnList(Editor)) return;
    // Another control of the form: the editor's own exit handling applies.
    TWinControl* to = FindControl(NewFocus);
    for (TWinControl* c = to; c; c = c->Parent())
        if (c == Editor) return;
    if (to && GetParentForm(to) == GetParentForm(Editor)) return;
    HideInplaceEdit();
}

bool ZIzeDavudaVeda::EndControlEdit() {
    if (!(IsSpecialOpen() || controlShown_) || controlHiding_ || validating_) return true;
    {
        // The grid takes the keyboard its editor had; the edit is judged below, not by the
        // grid's arrival.
        TFlagScope<bool> finishing(editFinishing_, true);
        bool editorFocused = false;
        for (int i = 0; i < ControlCount() && !editorFocused; ++i)
            if (auto* c = dynamic_cast<TWinControl*>(Controls(i)); c && c->Visible())
                editorFocused = HoldsWindowFocus(c);
        // The grid first, so that the keyboard never passes on to a control beside it.
        if (editorFocused && HandleAllocated() && CanFocus()) SetFocus();
        HideInplaceEdit();
    }
    int sc, sr;
    CurrentStoreCell(sc, sr);
    const bool valid = IsWideCell(sc, sr) ? ValidateCellWide(GetWideCells(sc, sr)) : ValidateCell(GetGridCell(sc, sr));
    // Refused, the cell has its text back and editing goes on there.
    if (!valid && CurrentCellInView()) ShowEditor();
    return valid;
}

void ZIzeDavudaVeda::EllipsClick(AnsiString& S) {
    TFlagScope<bool> running(ellipsRunning_, true);
    if (OnEllipsClick) OnEllipsClick(this, RemapCol(Col()), Row(), S);
}

void ZIzeDavudaVeda::DoneInplaceEdit(Word Key, TShiftState Shift) {
    // The focus comes back to the grid while the edit finishes: no new validation starts.
    TFlagScope<bool> finishing(editFinishing_, true);
    HideInplaceEdit();
    if (Key == VK_TAB || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN) {
        Word k = Key;
        KeyDown(k, Shift);
    }
    if (HandleAllocated() && CanFocus()) SetFocus();
    if (Key == VK_RETURN) {
        const bool always = navigation_->AlwaysEdit();
        navigation_->SetAlwaysEdit(false);
        auto restore = ScopeExit([&] { navigation_->SetAlwaysEdit(always); });
        AdvanceEdit(Col(), Row(), false, true, true);
    }
}

void ZIzeDavudaVeda::ShowInplaceEdit() {
    int c, r;
    ResolveBase(RemapCol(Col()), Row(), c, r);
    if (c >= 0 && r >= 0 && c < StoreColCount() && r < TBaseGrid::RowCount() && HasStaticEdit(c, r)) return;
    ShowEditor();
}

bool ZIzeDavudaVeda::InplaceEditPending(bool Shown) {
    TInplaceEdit* ie = InplaceEditor();
    return editPending_ && !validating_ && ie && (ie->Visible() || !Shown) && EditorMode() &&
           IsInplaceKind(activeEditor_) && !IsSpecialOpen() && validateCell_.X == Col() &&
           validateCell_.Y == Row();
}

bool ZIzeDavudaVeda::JudgeInplaceEdit() {
    TInplaceEdit* ie = InplaceEditor();
    if (!InplaceEditPending(false)) return true;
    const bool valid = ValidateCell(ie->Text());
    // The editor writes what it holds into the cell as it closes: the text the cell took.
    if (valid) ie->SetText(GetCurrentCell());
    return valid;
}

void ZIzeDavudaVeda::EndInplaceEditForFocusLoss() {
    TInplaceEdit* ie = InplaceEditor();
    if (!ie) return;
    ValidateCell(ie->Text());
    ie->SetText(GetCurrentCell());
    HideInplaceEdit();
    editPending_ = false;
    editorOpen_ = false;
    SelectCell(Col(), Row());
}

void ZIzeDavudaVeda::GoOnEditingAfterJudged() {
    TInplaceEdit* ie = InplaceEditor();
    if (editPending_ || validating_ || !ie || !ie->Visible() || !EditorMode() || !IsInplaceKind(activeEditor_) ||
        IsSpecialOpen() || controlShown_)
        return;
    // Judged against what the cell took: the same text again asks nothing.
    InitValidate(Col(), Row());
    editPending_ = true;
}

bool ZIzeDavudaVeda::CurrentCellInView() const {
    return Col() >= LeftCol() && Col() < LeftCol() + VisibleColCount() && Row() >= TopRow() &&
           Row() < TopRow() + VisibleRowCount();
}

void ZIzeDavudaVeda::WMSetFocus(TMessage& Message) {
    // The focus coming back from a link's pop-up form is not an arrival: it is let pass once.
    if (popupExit_) {
        popupExit_ = false;
        return;
    }
    TControlFreeGuard guard(this);
    TBaseGrid::WndProc(Message);
    if (guard.Freed()) return;
    const int real = RemapCol(Col());
    if (HasCheckBox(real, Row())) return;
    if (inplaceRich_ && inplaceRich_->Visible()) HideInplaceEdit();
    if (!navigation_->AlwaysEdit() || !CurrentCellInView()) {
        if ((RowCount() == 1 && FixedRowAlways()) || (ColCount() == 1 && FixedColAlways())) HideSelection();
        return;
    }
    if (TInplaceEdit* ie = InplaceEditor()) {
        const bool fromEditor = ie->HandleAllocated() && HWND(Message.WParam) == ie->Handle();
        const bool moving = FGridState == gsRowMoving || FGridState == gsColMoving;
        if (!fromEditor && !moving && EditorKindAt(real, Row()) == edNormal) {
            ShowInplaceEdit();
            Message.Result = 0;
            return;
        }
    } else if (!mouseActions_->DirectEdit() && HasCombo(real, Row())) {
        ShowInplaceEdit();
    }
    if ((RowCount() == 1 && FixedRowAlways()) || (ColCount() == 1 && FixedColAlways())) HideSelection();
}

void ZIzeDavudaVeda::KeyUp(Word& Key, TShiftState Shift) {
    if ((Key >= VK_PRIOR && Key <= VK_END) || (Key >= VK_LEFT && Key <= VK_DOWN) || Key == VK_INSERT ||
        Key == VK_DELETE)
        FIncrementalSearch.clear();
    const Word key = Key;
    TBaseGrid::KeyUp(Key, Shift);
    if (!navigation_->AlwaysEdit()) return;
    const bool arrow = key >= VK_LEFT && key <= VK_DOWN;
    if (arrow || (key == VK_TAB && Options().Contains(goTabs))) ShowInplaceEdit();
}

bool ZIzeDavudaVeda::WriteAndValidate(TWinControl* Editor) {
    const AnsiString text = Editor->Text();
    SetCurrentCell(text);
    if (!ValidateCell(text)) {
        Editor->SetText(GetCurrentCell());
        if (auto* e = dynamic_cast<TCustomEdit*>(Editor)) e->SetSelStart(int(e->Text().size()));
        Editor->Invalidate();
        return false;
    }
    Editor->SetText(GetCurrentCell());
    return true;
}

// ---- The current cell ------------------------------------------------------------------------

bool ZIzeDavudaVeda::SelectCell(int ACol, int ARow) {
    if (FBypassSelectCell) return true;
    bool allow = true;
    if (ACol >= 0 && ARow >= 0) {
        if (ARow != Row() && OnRowChanging) OnRowChanging(this, Row(), ARow, allow);
        if (ACol != Col() && OnColChanging) OnColChanging(this, Col(), ACol, allow);
        if ((ARow != Row() || ACol != Col()) && !inAdvance_ && OnCellChanging)
            OnCellChanging(this, Row(), Col(), ARow, ACol, allow);
    }
    if (!allow) return false;
    if (ACol == 0 && HasNodes() && !Options().Contains(goRowSelect)) return false;
    // Whatever moves the current cell (the wheel, code), an editor other than the text editor
    // ends in the cell it was opened on first; a refusal keeps the current cell.
    if ((ACol != Col() || ARow != Row()) && !EndControlEdit()) return false;
    const TGridCoord old{Col(), Row()};
    const int real = ACol >= 0 && ACol < ColCount() ? RemapCol(ACol) : ACol;
    const bool inRange = real >= 0 && ARow >= 0 && real < StoreColCount() && ARow < TBaseGrid::RowCount();
    AnsiString target = inRange ? GetGridCell(real, ARow) : AnsiString();
    TInplaceEdit* ie = InplaceEditor();
    const bool editorFocused = ie && ie->Visible() && ie->Focused();
    if (inRange && HasStaticEdit(real, ARow)) {
        bool canEdit = true;
        GetCellReadOnly(real, ARow, canEdit);
        editingSuspended_ = false;
        if (!Options().Contains(goEditing) && !Options().Contains(goRowSelect) && canEdit)
            SetOptions(Options() + TGridOptions{goEditing});
    } else if (inRange) {
        bool canEdit = Options().Contains(goEditing) || editingSuspended_;
        GetCellReadOnly(real, ARow, canEdit);
        if (canEdit) {
            editingSuspended_ = false;
            if (!Options().Contains(goEditing)) {
                if (!editPending_) InitValidate(ACol, ARow);
                SetOptions(Options() + TGridOptions{goEditing});
            }
        } else if (Options().Contains(goEditing)) {
            // A read-only cell takes editing away until the next editable cell; what was
            // typed is validated below.
            if (editPending_ && ie && ie->Visible()) UpdateText();
            TFlagScope<bool> kept(editKept_, true);
            SetOptions(Options() - TGridOptions{goEditing});
            editingSuspended_ = true;
        }
    }
    bool answer;
    int sc, sr;
    CurrentStoreCell(sc, sr);
    // Whatever moves the current cell (a key, a click, the wheel, code), what the text editor
    // holds is judged before the cell is left; a refusal keeps the current cell.
    const bool typed = !IsWideCell(sc, sr) && InplaceEditPending(false);
    if (!editPending_ || (editorFocused && !typed)) {
        answer = !(inRange && IsFixed(ACol, ARow)) && TBaseGrid::SelectCell(ACol, ARow);
    } else if (typed) {
        answer = JudgeInplaceEdit() && TBaseGrid::SelectCell(ACol, ARow);
    } else {
        // The text typed so far is the cell's before the move is judged.
        if (ie && ie->Visible() && EditorMode()) UpdateText();
        const bool valid = IsWideCell(sc, sr) ? ValidateCellWide(GetWideCells(sc, sr))
                                              : ValidateCell(GetGridCell(sc, sr));
        answer = valid && TBaseGrid::SelectCell(ACol, ARow);
    }
    if (!answer) return false;
    if (FActiveCellShow) UpdateActiveCells(old.X, old.Y, ARow, ACol);
    if (!(ComponentState() & csLoading) && ARow != FLastReportedRow && OnRowUpdate && updateCount_ == 0) {
        const int last = FLastReportedRow;
        FLastReportedRow = ARow;
        OnRowUpdate(this, last, ARow);
    }
    cellCache_ = inRange ? GetGridCell(real, ARow) : AnsiString();
    if (!editPending_ && inRange) InitValidate(ACol, ARow);
    return true;
}

// ---- Validation ------------------------------------------------------------------------------

void ZIzeDavudaVeda::InitValidate(int ACol, int ARow) {
    validateCell_ = {ACol, ARow};
    const int c = ACol >= 0 && ACol < ColCount() ? RemapCol(ACol) : ACol;
    if (c < 0 || ARow < 0 || c >= StoreColCount() || ARow >= TBaseGrid::RowCount()) {
        validateStart_.clear();
        validateStartWide_.clear();
        return;
    }
    validateStart_ = GetGridCell(c, ARow);
    validateStartWide_ = GetWideCells(c, ARow);
}

void ZIzeDavudaVeda::DoEnter() {
    if (editFinishing_) return;
    TBaseGrid::DoEnter();
    // The focus comes from the cell's own open editor (a click on another cell): the edit
    // goes on until the press moves the current cell, judged against the text it began with.
    if (InplaceEditPending()) return;
    auto init = ScopeExit([this] { InitValidate(Col(), Row()); });
    SelectCell(Col(), Row());
}

void ZIzeDavudaVeda::DoExit() {
    if (!controlHiding_) TBaseGrid::DoExit();
}

void ZIzeDavudaVeda::Click() {
    TBaseGrid::Click();
    InitValidate(Col(), Row());
}

namespace {
// Puts the validation state back on the current cell however a validation ends.
struct TValidationEnd {
    ZIzeDavudaVeda* grid;
    bool& validating;
    ~TValidationEnd() {
        grid->InitValidate(grid->Col(), grid->Row());
        validating = false;
    }
};
}  // namespace

bool ZIzeDavudaVeda::ValidateCell(const AnsiString& Value) {
    if (!editPending_ || validating_) return true;
    editPending_ = false;
    validating_ = true;
    TValidationEnd end{this, validating_};
    if (validateCell_.X < 0 || validateCell_.Y < 0 || validateCell_.X >= ColCount() ||
        validateCell_.Y >= RowCount())
        return true;
    const int c = RemapCol(validateCell_.X), r = validateCell_.Y;
    lastValidated_ = Value;
    // The handler and the focus moving with the editor may start a new validation cycle
    // (DoEnter, Click); this one keeps the text its edit began with.
    const AnsiString start = validateStart_;
    if (Value == start) return true;
    if (showModified_->Enabled() && TBaseGrid::FixedCols() > 0) {
        SetRowModified(Row(), true);
        RepaintCell(0, Row());
    }
    const bool advance = navigation_->AdvanceOnEnter();
    navigation_->SetAdvanceOnEnter(false);
    auto restore = ScopeExit([&] { navigation_->SetAdvanceOnEnter(advance); });
    AnsiString v = Value;
    bool valid = true;
    if (cellChecker_ && cellChecker_->AutoCorrect) v = cellChecker_->Correct(c, r, v);
    if (OnCellValidate) OnCellValidate(this, c, r, v, valid);
    if (valid) UpdateCell(c, r);
    if (cellChecker_ && cellChecker_->AutoMarkError) v = cellChecker_->MarkError(c, r, v);
    if (valid && UndoRedo()) UndoRedo()->RegisterChange(c, r, start, v);
    if (valid) CellsChanged(TRect{c, r, c, r});
    lastValidated_ = v;
    if (valid) {
        SetGridCell(c, r, v);
        TPoint base;
        if (MergeBase(c, r, base) && (base.X != c || base.Y != r)) SetGridCell(base.X, base.Y, v);
        RepaintStoreCell(c, r);
    } else {
        // Refused: the cell gets the corrected text or its old one, and editing goes on there.
        const AnsiString back = v != Value ? v : start;
        const bool textEditor = !IsSpecialOpen() && EditorMode();
        if (textEditor) {
            // Closing, the editor writes its text into the cell: never the refused one, shown
            // or hidden with its cell scrolled out of view.
            if (TInplaceEdit* ie = InplaceEditor()) ie->SetText(back);
            HideEditor();
        }
        SetGridCell(c, r, back);
        RepaintStoreCell(c, r);
        if (validateCell_.X != Col() || validateCell_.Y != Row()) {
            TFlagScope<bool> bypass(FBypassSelectCell, true);
            FocusCell(validateCell_.X, r, true);
        }
        validating_ = false;
        editPending_ = true;
        if (textEditor) ShowEditor();
        // The current cell is the edited one again: the closing InitValidate stays on it.
        return false;
    }
    validateStart_ = GetGridCell(c, r);
    return true;
}

bool ZIzeDavudaVeda::ValidateCellWide(const WideString& Value) {
    if (!editPending_ || validating_) return true;
    editPending_ = false;
    validating_ = true;
    TValidationEnd end{this, validating_};
    if (validateCell_.X < 0 || validateCell_.Y < 0 || validateCell_.X >= ColCount() ||
        validateCell_.Y >= RowCount())
        return true;
    const int c = RemapCol(validateCell_.X), r = validateCell_.Y;
    if (Value == validateStartWide_) return true;
    UpdateCell(c, r);
    WideString v = Value;
    bool valid = true;
    if (OnCellValidateWide) OnCellValidateWide(this, c, r, v, valid);
    CellsChanged(TRect{c, r, c, r});
    if (valid) {
        SetWideCells(c, r, v);
        return true;
    }
    SetWideCells(c, r, v != Value ? v : validateStartWide_);
    editPending_ = true;
    return false;
}

// ---- Combo items -----------------------------------------------------------------------------

TStrings* ZIzeDavudaVeda::ComboItems() { return Editors().Combo->Items(); }

void ZIzeDavudaVeda::ClearComboString() {
    ComboItems()->Clear();
    Editors().UniCombo->Items()->Clear();
}

void ZIzeDavudaVeda::AddComboString(const AnsiString& S) {
    ComboItems()->Add(S);
    Editors().UniCombo->Items()->Add(S);
}

void ZIzeDavudaVeda::AddComboStringObject(const AnsiString& S, TObject* AObject) {
    ComboItems()->AddObject(S, AObject);
    Editors().UniCombo->Items()->AddObject(S, AObject);
}

bool ZIzeDavudaVeda::RemoveComboString(const AnsiString& S) {
    const int i = ComboItems()->IndexOf(S);
    if (i < 0) return false;
    ComboItems()->Delete(i);
    TStrings* wide = Editors().UniCombo->Items();
    if (const int j = wide->IndexOf(S); j >= 0) wide->Delete(j);
    return true;
}

void ZIzeDavudaVeda::SetComboSelection(int Index) {
    if (Index < -1 || Index >= GetComboCount()) return;
    comboSelection_ = Index;
}

bool ZIzeDavudaVeda::SetComboSelectionString(const AnsiString& S) {
    const int i = ComboItems()->IndexOf(S);
    if (i < 0) return false;
    comboSelection_ = i;
    return true;
}

int ZIzeDavudaVeda::GetComboCount() { return ComboItems()->Count(); }
