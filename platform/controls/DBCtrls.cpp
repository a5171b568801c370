// Field data links and the data-aware edit.
#include "platform/controls/DBCtrls.h"
#include "platform/rtl/ScopeExit.h"

// ---- TFieldDataLink -------------------------------------------------------------------------
void TFieldDataLink::SetFieldName(const AnsiString& v) {
    if (v == fieldName_) return;
    fieldName_ = v;
    UpdateField();
}

void TFieldDataLink::UpdateField() {
    TDataSet* ds = DataSet();
    TField* f = (Active() && ds && !fieldName_.empty()) ? ds->FindField(fieldName_) : nullptr;
    field_ = f;
    modified_ = false;
    if (OnActiveChange) OnActiveChange();
    if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::CanModify() const {
    if (readOnly_ || !field_) return false;
    TDataSet* ds = DataSet();
    return ds && ds->CanModify();
}

void TFieldDataLink::SetReadOnly(bool v) { readOnly_ = v; }

bool TFieldDataLink::Edit() {
    if (!CanModify()) return false;
    return TDataLink::Edit();
}

void TFieldDataLink::Modified() {
    modified_ = true;
    TDataLink::Modified();
}

void TFieldDataLink::Reset() {
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateRecord() {
    if (!modified_) return;
    if (field_ && OnUpdateData) OnUpdateData();
    modified_ = false;
}

void TFieldDataLink::ActiveChanged() {
    // The fields of a closed dataset are gone: forget ours before anything reads it.
    if (!Active()) field_ = nullptr;
    UpdateField();
}

void TFieldDataLink::EditingChanged() {
    if (!Editing()) modified_ = false;
    if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != field_) return;
    // The field changed under the control (a scroll, a cancel, an assignment by code): show
    // it, dropping what was typed.
    if (!field_ && !fieldName_.empty() && DataSet()) field_ = DataSet()->FindField(fieldName_);
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateData() {
    // Called as the dataset posts: write what was typed.
    UpdateRecord();
}

// ---- TDBEdit ------------------------------------------------------------------------------
TDBEdit::TDBEdit(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), dataLink_(std::make_unique<TFieldDataLink>()) {
    dataLink_->OnDataChange = [this] { DataChange(); };
    dataLink_->OnEditingChange = [this] { EditingChange(); };
    dataLink_->OnUpdateData = [this] { UpdateData(); };
    dataLink_->OnActiveChange = [this] { ActiveChange(); };
    ApplyReadOnly();
}

TDBEdit::~TDBEdit() {
    // No data event may reach a half-destroyed edit.
    dataLink_->OnDataChange = nullptr;
    dataLink_->OnEditingChange = nullptr;
    dataLink_->OnUpdateData = nullptr;
    dataLink_->OnActiveChange = nullptr;
    dataLink_->SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* v) {
    if (v == DataSource()) return;
    if (TDataSource* old = DataSource()) old->RemoveFreeNotification(this);
    dataLink_->SetDataSource(v);
    if (v) v->FreeNotification(this);
    ActiveChange();
    DataChange();
}

void TDBEdit::SetDataField(const AnsiString& v) { dataLink_->SetFieldName(v); }

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMaskEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
}

void TDBEdit::SetReadOnly(bool v) {
    dataLink_->SetReadOnly(v);
    ApplyReadOnly();
}

void TDBEdit::ApplyReadOnly() {
    // Without a field the edit is read-only as the class library's is; with one, typing
    // decides through the link (the dataset may refuse).
    TCustomEdit::SetReadOnly(dataLink_->ReadOnly() || (Field() && !dataLink_->CanModify()));
}

int TDBEdit::MaxLength() const { return TCustomEdit::MaxLength(); }

void TDBEdit::SetMaxLength(int v) {
    userMaxLength_ = v < 0 ? 0 : v;
    ActiveChange();
}

void TDBEdit::ActiveChange() {
    TField* f = Field();
    int limit = userMaxLength_;
    if (limit == 0 && f && (f->DataType() == ftString || f->Def().Type == 'N')) limit = f->Size();
    TCustomEdit::SetMaxLength(limit);
    ApplyReadOnly();
}

void TDBEdit::DataChange() {
    if (keepingText_) return;
    TField* f = Field();
    AnsiString text = f ? f->AsString() : AnsiString();
    {
        TFlagScope<bool> loading(loading_, true);
        SetText(text);
    }
    SetModified(false);
}

void TDBEdit::EditingChange() { ApplyReadOnly(); }

void TDBEdit::UpdateData() {
    TField* f = Field();
    if (!f) return;
    if (IsMasked()) ValidateEdit();
    f->SetAsString(Text());
}

void TDBEdit::Change() {
    if (!loading_ && Field() && !dataLink_->Editing()) {
        // Text that came without a key (a paste from the menu, an input method): the record
        // goes into Edit and the edit keeps what it shows. Showing the field in between would
        // set the text under a running composition, and the input method gives that up,
        // committing the bare jamo.
        bool editing = false;
        {
            TFlagScope<bool> keeping(keepingText_, true);
            editing = dataLink_->Edit();
        }
        if (!editing) {
            DataChange();
            return;
        }
    }
    if (!loading_) dataLink_->Modified();
    TCustomMaskEdit::Change();
}

void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
    TCustomMaskEdit::KeyDown(Key, Shift);
    if (Key == 0) return;
    bool editing = Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift));
    if (editing && !dataLink_->Edit()) Key = 0;
    if (Key == VK_ESCAPE && dataLink_->IsModified()) {
        dataLink_->Reset();
        SelectAll();
        Key = 0;
    }
}

void TDBEdit::KeyPress(char& Key) {
    Byte k = Byte(Key);
    // Characters, Backspace, paste and cut change the text: the record goes into Edit first,
    // so the field shows its current value before the key lands.
    bool changes = k >= 0x20 || k == 0x08 || k == 0x16 || k == 0x18;
    if (changes && Field()) {
        if (!dataLink_->Edit()) {
            Key = 0;
            return;
        }
    }
    TCustomMaskEdit::KeyPress(Key);
}

void TDBEdit::DoExit() {
    // Leaving writes the text; a value the field refuses keeps the focus here.
    try {
        dataLink_->UpdateRecord();
    } catch (...) {
        SelectAll();
        if (HandleAllocated() && CanFocus()) SetFocus();
        throw;
    }
    TCustomMaskEdit::DoExit();
}
