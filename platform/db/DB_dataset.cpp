// Datasets, data sources and data links.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/db/DB.h"
#include "platform/db/LocalSql.h"
#include "platform/rtl/ScopeExit.h"

// Condition is compiled from *Expr, so the two are kept together. Members are destroyed in reverse
// order, which keeps Expr alive until Condition is gone.
struct TDataSet::FilterState {
    std::unique_ptr<localsql::TExpr> Expr;
    std::unique_ptr<localsql::TCondition> Condition;
};

// ---- TDataLink ----------------------------------------------------------------------------
TDataLink::~TDataLink() {
    // Takes the link out of its source's list. Virtual calls made from here no longer reach the
    // overrides of a derived class.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* ds) {
    if (ds == dataSource_) return;
    if (dataSource_) {
        auto& v = dataSource_->links_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    dataSource_ = ds;
    if (ds) ds->links_.push_back(this);
    // The new source is in place by now, so the link's flags are worked out against it. With a
    // null source the link turns inactive and reports that through ActiveChanged.
    DataEvent(deUpdateState, nullptr);
}

TDataSet* TDataLink::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    return active_;
}

bool TDataLink::Editing() const {
    return editing_;
}

bool TDataLink::Edit() {
    TDataSet* ds = DataSet();
    // A dataset here implies a data source, so dataSource_ needs no test of its own. With AutoEdit
    // off the answer is false even if the dataset is being edited already.
    if (!ds || !ds->Active() || !dataSource_->AutoEdit) return false;
    if (ds->State() == dsBrowse) ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}

void TDataLink::DataEvent(TDataEvent event, TField* field) {
    switch (event) {
    // Compares the new situation with the cached flags and calls back on a change only, so
    // repeated events do no harm. Each flag is stored before its callback, which therefore sees
    // the new value. Closing a dataset in edit mode reports the loss of activity first, then the
    // end of editing.
    case deUpdateState: {
        TDataSet* ds = DataSet();
        bool active = ds && ds->Active() && dataSource_->Enabled();
        if (active != active_) {
            active_ = active;
            ActiveChanged();
        }
        bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
        if (editing != editing_) {
            editing_ = editing;
            if (!editing) modified_ = false;
            EditingChanged();
        }
        break;
    }
    case deFieldChange:
    case deRecordChange:
        if (active_) RecordChanged(field);
        break;
    case deDataSetChange:
        if (active_) DataSetChanged();
        break;
    case deDataSetScroll:
        if (active_) DataSetScrolled(0);
        break;
    case deLayoutChange:
        if (active_) LayoutChanged();
        break;
    case deUpdateRecord:
        // The flag is cleared after UpdateData has returned. If UpdateData rejects the input and
        // raises, the link still counts as modified and the next deUpdateRecord tries again.
        if (modified_) {
            UpdateData();
            modified_ = false;
        }
        break;
    case deCheckBrowseMode:
        break;
    }
}

// ---- TDataSource --------------------------------------------------------------------------
TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    // Runs over a copy because SetDataSource(nullptr) erases the link from links_.
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* ds) {
    if (ds == dataSet_) return;
    if (dataSet_) dataSet_->RemoveDataSource(this);
    dataSet_ = ds;
    if (ds) ds->AddDataSource(this);
    // The state goes first: links ignore deDataSetChange until deUpdateState has made them active.
    // Open sends its two events in the same order for the same reason.
    DataEvent(deUpdateState, nullptr);
    DataEvent(deDataSetChange, nullptr);
}

void TDataSource::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    DataEvent(deUpdateState, nullptr);
}

TDataSetState TDataSource::State() const {
    return (dataSet_ && enabled_) ? dataSet_->State() : dsInactive;
}

void TDataSource::DataEvent(TDataEvent event, TField* field) {
    if (event == deUpdateState) {
        TDataSetState s = State();
        // A disabled source reads as dsInactive, so switching Enabled off on an open dataset also
        // fires OnStateChange. Moves between records leave the state alone and do not.
        if (s != lastState_) {
            lastState_ = s;
            if (OnStateChange) OnStateChange(this);
        }
    }
    // A disabled source still passes deUpdateState on; without it the links would never learn that
    // they have become inactive.
    if (!enabled_ && event != deUpdateState) return;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(event, field);
    switch (event) {
    case deFieldChange:
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange && dataSet_ && dataSet_->Active())
            OnDataChange(this, event == deFieldChange || event == deRecordChange ? field : nullptr);
        break;
    case deUpdateRecord:
        // The links have already written their data into the fields, so the handler runs after
        // them and has the last word before the post.
        if (OnUpdateData) OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---- TDataSet -----------------------------------------------------------------------------
TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
    // Closed without events: the owner is going away.
    state_ = dsInactive;
    fields_.items_.clear();
    store_.reset();
    for (TDataSource* ds : std::vector<TDataSource*>(sources_)) {
        // Cleared directly, since SetDataSet would call back into this half-destroyed dataset and
        // change sources_.
        ds->dataSet_ = nullptr;
        ds->DataEvent(deUpdateState, nullptr);
    }
    sources_.clear();
}

AnsiString TDataSet::DisplayName() const {
    return Name().empty() ? ClassName() : Name();
}

void TDataSet::AddDataSource(TDataSource* ds) {
    sources_.push_back(ds);
}

void TDataSet::RemoveDataSource(TDataSource* ds) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), ds), sources_.end());
}

void TDataSet::DataEvent(TDataEvent event, TField* field) {
    // While controls are disabled, display events shrink to one flag. deUpdateRecord must still
    // pass, or a post would miss what the controls hold, and deUpdateState must pass so that the
    // links' active and editing flags stay right.
    if (disableCount_ > 0 && event != deUpdateRecord && event != deUpdateState) {
        pendingChange_ = true;
        return;
    }
    for (TDataSource* ds : std::vector<TDataSource*>(sources_)) ds->DataEvent(event, field);
}

void TDataSet::DisableControls() {
    ++disableCount_;
}

void TDataSet::EnableControls() {
    if (disableCount_ == 0) return;
    // Calls nest: after two DisableControls the first EnableControls does nothing visible, and the
    // second sends a single deDataSetChange for all that was held back.
    if (--disableCount_ == 0 && pendingChange_) {
        pendingChange_ = false;
        DataEvent(deDataSetChange);
    }
}

void TDataSet::CheckActive() const {
    if (!Active()) RaiseFmt<EDatabaseError>("%s: Cannot perform this operation on a closed dataset", DisplayName());
}

void TDataSet::CheckInactive() const {
    if (Active()) RaiseFmt<EDatabaseError>("%s: Cannot perform this operation on an open dataset", DisplayName());
}

bool TDataSet::CanModify() const {
    return store_ && !store_->ReadOnly();
}

void TDataSet::CheckCanModify() const {
    if (CanModify()) return;
    // A table this account may not write says which file and why.
    const AnsiString why = store_ && store_->ReadOnly() ? store_->ReadOnlyReason() : AnsiString();
    if (!why.empty())
        RaiseFmt<EDatabaseError>("%s: Cannot modify a read-only dataset: table \"%s\": %s", DisplayName(), store_->Name(), why);
    RaiseFmt<EDatabaseError>("%s: Cannot modify a read-only dataset", DisplayName());
}

void TDataSet::SetState(TDataSetState s) {
    if (s == state_) return;
    state_ = s;
    DataEvent(deUpdateState);
}

void TDataSet::SetActive(bool v) {
    if (v) Open();
    else Close();
}

// A data field's index is its position in the store's definitions, and changed_ is indexed by it.
// Lookup fields come after: with five columns and two lookups they get indexes 5 and 6, beyond the
// end of changed_.
void TDataSet::BuildFields() {
    fields_.items_.clear();
    const auto& defs = store_->Fields();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        std::unique_ptr<TField> f;
        switch (defs[i].Type) {
        case 'C': f = std::make_unique<TStringField>(this, int(i), defs[i]); break;
        case 'D': f = std::make_unique<TDateField>(this, int(i), defs[i]); break;
        case 'L': f = std::make_unique<TBooleanField>(this, int(i), defs[i]); break;
        default: {
            // Types other than C, D and L are treated as numbers. A temporary plain field works
            // out from the definition which numeric type fits, and the matching class is then
            // created.
            TField probe(this, int(i), defs[i]);
            if (probe.DataType() == ftSmallint) f = std::make_unique<TSmallintField>(this, int(i), defs[i]);
            else if (probe.DataType() == ftInteger) f = std::make_unique<TIntegerField>(this, int(i), defs[i]);
            else f = std::make_unique<TFloatField>(this, int(i), defs[i]);
        }
        }
        fields_.items_.push_back(std::move(f));
    }
    for (const TLookupFieldDef& d : lookupDefs_) {
        const int index = int(fields_.items_.size());
        auto f = std::make_unique<TStringField>(this, index, DbfField(d.FieldName, 'C', d.Size));
        f->MakeLookup(d);
        fields_.items_.push_back(std::move(f));
    }
}

void TDataSet::AddLookupField(const TLookupFieldDef& def) {
    CheckInactive();
    // Open opens the lookup datasets while this one is still inactive, so a dataset looking in
    // itself would recurse without end.
    if (!def.LookupDataSet || def.LookupDataSet == this)
        RaiseFmt<EDatabaseError>("%s: Lookup field '%s' needs another dataset to look in", DisplayName(),
                                 def.FieldName);
    if (def.Size < 1 || def.Size > 254)
        RaiseFmt<EDatabaseError>("%s: Lookup field '%s' cannot hold %d bytes", DisplayName(), def.FieldName,
                                 Int64(def.Size));
    lookupDefs_.push_back(def);
}

void TDataSet::RemoveLookupFields() {
    CheckInactive();
    lookupDefs_.clear();
}

// Names are separated by semicolons and trimmed. An empty text gives an empty list and "A;" gives
// just A, but the gap in "A;;B" is passed to FieldByName as an empty name.
std::vector<TField*> TDataSet::GetFieldList(const AnsiString& names) const {
    std::vector<TField*> out;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(';', start);
        if (end == AnsiString::npos) end = names.size();
        AnsiString name = Trim(names.substr(start, end - start));
        if (!name.empty() || end < names.size()) out.push_back(FieldByName(name));
        start = end + 1;
    }
    return out;
}

// The condition is compiled against the fields of the current store and with the current case
// option, so it has to be rebuilt after each open and each change of text or options. A blank text
// leaves filter_ null.
void TDataSet::CompileFilter() {
    filter_.reset();
    if (!store_ || Trim(filterText_).empty()) return;
    auto fs = std::make_unique<FilterState>();
    fs->Expr = localsql::ParseCondition(filterText_);
    fs->Condition = std::make_unique<localsql::TCondition>(
        *fs->Expr, store_->Fields(), nullptr, localsql::TParamLookup(),
        (filterOptions_ & foCaseInsensitive) != 0, "in filter expression: " + filterText_);
    filter_ = std::move(fs);
}

void TDataSet::Open() {
    if (Active()) return;
    if (BeforeOpen) BeforeOpen(this);
    // A lookup field reads its dataset whenever this one shows a record.
    for (const TLookupFieldDef& d : lookupDefs_) d.LookupDataSet->Open();
    std::shared_ptr<TRecordStore> store = OpenStore();
    store_ = store;
    // If building the fields or the filter raises, this takes the store away again. The state has
    // not changed yet, so the dataset simply remains closed.
    auto undo = ScopeExit([&] {
        fields_.items_.clear();
        store_.reset();
        filter_.reset();
    });
    BuildFields();
    CompileFilter();
    undo.Release();
    modified_ = false;
    // Starting from -1 finds the first visible record. Without one the result is -1, and both bof_
    // and eof_ are set.
    cur_ = NextVisible(-1, 1);
    bof_ = true;
    eof_ = cur_ < 0;
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
    if (AfterOpen) AfterOpen(this);
    if (AfterScroll) AfterScroll(this);
}

void TDataSet::Close() {
    if (!Active()) return;
    if (BeforeClose) BeforeClose(this);
    state_ = dsBrowse;  // pending edits are dropped, as the class library does
    modified_ = false;
    fields_.items_.clear();
    filter_.reset();
    // From here until SetState the state is still dsBrowse although there is no store, so a
    // StoreClosed override must not navigate or read fields. It can end a batch, as this dataset
    // no longer holds the file.
    store_.reset();
    displayRec_ = -1;
    StoreClosed();
    cur_ = -1;
    bof_ = eof_ = true;
    SetState(dsInactive);
    DataEvent(deDataSetChange);
    if (AfterClose) AfterClose(this);
}

// A record must pass each test in turn: not marked deleted, then the compiled filter, then
// OnFilterRecord. The last two count only while filtered_ is on. The index must lie within the
// store, as it is not checked here.
bool TDataSet::Visible(int index) const {
    const char* rec = store_->Record(index);
    if (rec[0] == '*') return false;
    if (!filtered_) return true;
    if (filter_ && !filter_->Condition->Matches(rec)) return false;
    if (OnFilterRecord) {
        // The handler reads the candidate through the fields.
        auto* self = const_cast<TDataSet*>(this);
        // With cur_ on the candidate and the state at dsBrowse, ActiveBuffer reads that record
        // from the store and not the edit buffer, unless a display record is set.
        TFlagScope<int> current(self->cur_, index);
        TFlagScope<TDataSetState> state(self->state_, dsBrowse);
        bool accept = true;
        OnFilterRecord(self, accept);
        return accept;
    }
    return true;
}

// Searches from the neighbour of from, never from itself, and returns -1 if nothing is found.
// Starts outside the range are pulled in: with 3 records, -1 and step 1 begin at 0, while 3 or 7
// and step -1 begin at 2.
int TDataSet::NextVisible(int from, int step) const {
    if (!store_) return -1;
    const int count = store_->RecordCount();
    int i = from + step;
    if (step > 0 && i < 0) i = 0;
    if (step < 0 && i >= count) i = count - 1;
    for (; i >= 0 && i < count; i += step)
        if (Visible(i)) return i;
    return -1;
}

std::vector<int> TDataSet::VisibleRecNos() const {
    std::vector<int> out;
    if (!Active()) return out;
    for (int i = NextVisible(-1, 1); i >= 0; i = NextVisible(i, 1)) out.push_back(i + 1);
    return out;
}

void TDataSet::SetDisplayRecNo(int recNo) {
    int i = recNo - 1;
    // Record numbers count from 1, so 0 or a number past the end clears the display record.
    displayRec_ = (store_ && i >= 0 && i < store_->RecordCount()) ? i : -1;
}

// The display record wins over the current one, except when it is the record being edited: then
// the buffer with the unposted changes is used. During an insert it still wins, since the new
// record has no index yet. Null means there is no record to read.
const char* TDataSet::ActiveBuffer() const {
    if (displayRec_ >= 0 && store_ && displayRec_ < store_->RecordCount() &&
        !(state_ == dsEdit && displayRec_ == cur_))
        return store_->Record(displayRec_);
    if (state_ == dsEdit || state_ == dsInsert) return buffer_.data();
    if (!store_ || cur_ < 0 || cur_ >= store_->RecordCount()) return nullptr;
    return store_->Record(cur_);
}

void TDataSet::SetFieldData(TField* field, const char* bytes) {
    // Lookup fields have to be refused before anything is stored, as their index lies past the end
    // of changed_.
    if (field->FieldKind() != fkData) RaiseFmt<EDatabaseError>("Field '%s' cannot be modified", field->FieldName());
    if (state_ != dsEdit && state_ != dsInsert)
        RaiseFmt<EDatabaseError>("%s: Dataset not in edit or insert mode", DisplayName());
    if (!bytes) return;
    const TDbfFieldDef& d = field->Def();
    // Copies exactly Length bytes, so the caller must pass the value already in the field's full
    // stored width.
    std::memcpy(buffer_.data() + d.Offset, bytes, std::size_t(d.Length));
    changed_[std::size_t(field->Index())] = true;
    modified_ = true;
    DataEvent(deFieldChange, field);
}

void TDataSet::Scrolled() {
    DataEvent(deDataSetScroll);
    if (AfterScroll) AfterScroll(this);
}

// Keeps the position if its record is still visible, otherwise takes the next visible one and then
// the previous. With 5 records and cur_ at 9, cur_ becomes 5, nothing follows, and the search
// backwards starts at 4.
void TDataSet::ResyncCurrent() {
    if (!store_) return;
    const int count = store_->RecordCount();
    if (cur_ >= count) cur_ = count;
    if (cur_ >= 0 && cur_ < count && Visible(cur_)) return;
    int j = NextVisible(cur_, 1);
    if (j < 0) j = NextVisible(cur_ < 0 ? count : cur_, -1);
    cur_ = j;
    if (cur_ < 0) bof_ = eof_ = true;
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(this);
    cur_ = NextVisible(-1, 1);
    bof_ = true;
    eof_ = cur_ < 0;
    Scrolled();
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    if (BeforeScroll) BeforeScroll(this);
    cur_ = NextVisible(store_->RecordCount(), -1);
    eof_ = true;
    bof_ = cur_ < 0;
    Scrolled();
}

void TDataSet::Next() {
    CheckActive();
    CheckBrowseMode();
    // On the last record the first Next keeps the record and sets eof_; another one returns here
    // without events. With no current record the search runs again, and so finds rows that have
    // appeared since.
    if (eof_ && cur_ >= 0) return;
    if (BeforeScroll) BeforeScroll(this);
    int j = NextVisible(cur_, 1);
    if (j < 0) {
        eof_ = true;
        if (cur_ < 0) bof_ = true;
    } else {
        cur_ = j;
        bof_ = false;
        eof_ = false;
    }
    Scrolled();
}

void TDataSet::Prior() {
    CheckActive();
    CheckBrowseMode();
    if (bof_ && cur_ >= 0) return;
    if (BeforeScroll) BeforeScroll(this);
    int j = cur_ < 0 ? -1 : NextVisible(cur_, -1);
    if (j < 0) {
        bof_ = true;
    } else {
        cur_ = j;
        bof_ = false;
        eof_ = false;
    }
    Scrolled();
}

// Returns the signed number of records really moved. One record before the last, MoveBy(5) gives
// 1: the second Next only sets eof_, cur_ stays and the loop ends.
int TDataSet::MoveBy(int distance) {
    int moved = 0;
    while (distance > 0 && !Eof()) {
        int before = cur_;
        Next();
        if (cur_ == before) break;
        ++moved;
        --distance;
    }
    while (distance < 0 && !Bof()) {
        int before = cur_;
        Prior();
        if (cur_ == before) break;
        --moved;
        ++distance;
    }
    return moved;
}

bool TDataSet::IsEmpty() const {
    if (!Active()) return true;
    if (state_ == dsInsert) return false;
    // Testing the current record first usually saves the scan from the start.
    if (cur_ >= 0 && cur_ < store_->RecordCount() && Visible(cur_)) return false;
    return NextVisible(-1, 1) < 0;
}

// This is the physical position, not a rank among the visible records. If the first record is
// deleted, the first one shown has number 2, so RecNo can exceed RecordCount.
int TDataSet::RecNo() const {
    if (!Active() || state_ == dsInsert || cur_ < 0) return 0;
    return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    int i = recNo - 1;
    if (i < 0 || i >= store_->RecordCount() || !Visible(i))
        RaiseFmt<EDatabaseError>("%s: record %d is not available", DisplayName(), Int64(recNo));
    if (BeforeScroll) BeforeScroll(this);
    cur_ = i;
    bof_ = eof_ = false;
    Scrolled();
}

// Tests each record of the store, OnFilterRecord included, so the cost grows with the file and not
// with the result.
int TDataSet::RecordCount() const {
    if (!Active()) return 0;
    int n = 0;
    const int count = store_->RecordCount();
    for (int i = 0; i < count; ++i)
        if (Visible(i)) ++n;
    return n;
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckCanModify();
    if (cur_ < 0 || cur_ >= store_->RecordCount() || !Visible(cur_))
        RaiseFmt<EDatabaseError>("%s: Cannot edit, there is no current record", DisplayName());
    if (BeforeEdit) BeforeEdit(this);
    // Copied after BeforeEdit, so changes that handler makes to the stored record are in the
    // buffer.
    const char* rec = store_->Record(cur_);
    buffer_.assign(rec, rec + store_->RecordLength());
    changed_.assign(store_->Fields().size(), false);
    modified_ = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    if (AfterEdit) AfterEdit(this);
}

void TDataSet::Insert() {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    if (BeforeInsert) BeforeInsert(this);
    // Blanks make every field empty and also fill the first byte, where '*' would mark the record
    // deleted.
    buffer_.assign(std::size_t(store_->RecordLength()), ' ');
    changed_.assign(store_->Fields().size(), false);
    modified_ = false;
    insertReturn_ = cur_;
    SetState(dsInsert);
    // Values set by this handler go through SetFieldData and set modified_. A new record holding
    // nothing but such defaults is therefore posted by CheckBrowseMode, not cancelled.
    if (OnNewRecord) OnNewRecord(this);
    DataEvent(deDataSetChange);
    if (AfterInsert) AfterInsert(this);
}

void TDataSet::Append() {
    // dBase tables have no record order but the physical one: both add at the end.
    Insert();
}

void TDataSet::UpdateRecord() {
    if (state_ != dsEdit && state_ != dsInsert)
        RaiseFmt<EDatabaseError>("%s: Dataset not in edit or insert mode", DisplayName());
    DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
    CheckActive();
    UpdateRecord();
    if (BeforePost) BeforePost(this);
    if (state_ == dsEdit) {
        std::vector<int> changed;
        for (std::size_t i = 0; i < changed_.size(); ++i)
            if (changed_[i]) changed.push_back(int(i));
        // Only fields that were set are written, so an edit does not put old values back into the
        // others. If the write raises, the state is still dsEdit and the buffer keeps the input.
        if (!changed.empty()) store_->WriteFields(cur_, buffer_.data(), changed);
    } else {
        cur_ = store_->Append(buffer_.data());
        eof_ = bof_ = false;
    }
    modified_ = false;
    SetState(dsBrowse);
    // The posted values may no longer pass the filter; the cursor then moves to a neighbour.
    ResyncCurrent();
    DataEvent(deDataSetChange);
    if (AfterPost) AfterPost(this);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    if (BeforeCancel) BeforeCancel(this);
    bool inserting = state_ == dsInsert;
    modified_ = false;
    SetState(dsBrowse);
    if (inserting) {
        // The record that was current before the insert may have been deleted or filtered out
        // meanwhile, hence the resync.
        cur_ = insertReturn_;
        ResyncCurrent();
    }
    DataEvent(deDataSetChange);
    if (AfterCancel) AfterCancel(this);
}

void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (cur_ < 0 || !Visible(cur_))
        RaiseFmt<EDatabaseError>("%s: Cannot perform this operation on an empty dataset", DisplayName());
    CheckCanModify();
    if (BeforeDelete) BeforeDelete(this);
    if (state_ == dsEdit) {
        modified_ = false;
        SetState(dsBrowse);
    }
    // The record is only marked and keeps its index, so the search for a neighbour can start from
    // cur_. Deleting the last of 3 finds nothing after index 2, goes back to 1 and sets eof_.
    store_->WriteDeleted(cur_, true);
    int j = NextVisible(cur_, 1);
    if (j < 0) {
        j = NextVisible(cur_, -1);
        eof_ = true;
    }
    cur_ = j;
    if (cur_ < 0) bof_ = eof_ = true;
    DataEvent(deDataSetChange);
    if (AfterDelete) AfterDelete(this);
    if (AfterScroll) AfterScroll(this);
}

// Navigation goes through here, so leaving a changed record saves it. The controls hand over their
// data first, because modified_ is not final before that. Post asks them again, but links that
// have delivered have cleared their flag. An insert without changes is cancelled.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        UpdateRecord();
        if (modified_) Post();
        else Cancel();
    }
}

void TDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    store_->Refresh();
    // The cursor is kept by index, not by content, and moves only if that record is gone or hidden
    // after the reread.
    ResyncCurrent();
    DataEvent(deDataSetChange);
}

void TDataSet::GetFieldNames(TStrings* list) const {
    list->Clear();
    for (int i = 0; i < fields_.Count(); ++i) list->Add(fields_.Fields(i)->FieldName());
}

// On a closed dataset the text is just kept, and errors in it show at Open. On an open one, a text
// that does not compile puts the old filter back before the error goes on.
void TDataSet::SetFilter(const AnsiString& filter) {
    AnsiString old = filterText_;
    filterText_ = filter;
    if (!Active()) return;
    CheckBrowseMode();
    try {
        CompileFilter();
    } catch (...) {
        filterText_ = old;
        CompileFilter();
        throw;
    }
    if (filtered_) First();
}

void TDataSet::SetFiltered(bool v) {
    if (v == filtered_) return;
    filtered_ = v;
    if (Active()) {
        CheckBrowseMode();
        First();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions v) {
    if (v == filterOptions_) return;
    filterOptions_ = v;
    if (Active()) {
        CheckBrowseMode();
        // The case option is built into the compiled condition, so changing the flag alone would
        // have no effect.
        CompileFilter();
        if (filtered_) First();
    }
}

// ---- Locate -------------------------------------------------------------------------------
namespace {

// One search key, converted once before the scan. Text serves character fields; Num holds a
// number, a date value, or 1 and 0 for a logical.
struct TKey {
    const TDbfFieldDef* Def = nullptr;
    bool Blank = false;      // matches an empty field
    bool Impossible = false; // a key no value of the field can equal
    double Num = 0;
    AnsiString Text;
};

AnsiString FoldCase(const AnsiString& s, bool ci) {
    return ci ? cp949::Upper(s) : s;
}

}  // namespace

bool TDataSet::Locate(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                      TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    // The search comes before any scroll event, so a miss leaves the cursor where it was.
    const int i = FindRecord(keyFields, keyValues, options);
    if (i < 0) return false;
    if (BeforeScroll) BeforeScroll(this);
    cur_ = i;
    bof_ = eof_ = false;
    Scrolled();
    return true;
}

// Reads a field of the found record by making it the display record for a moment, so the cursor
// stays, no scroll event fires and a pending edit is not posted. The previous display record is
// put back on both ways out. Without a match the result is a default TDBValue.
TDBValue TDataSet::Lookup(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                          const AnsiString& resultField) {
    CheckActive();
    TField* result = FieldByName(resultField);
    const int i = FindRecord(keyFields, keyValues, 0);
    if (i < 0) return TDBValue();
    const int saved = displayRec_;
    displayRec_ = i;
    TDBValue v;
    try {
        v = result->Value();
    } catch (...) {
        displayRec_ = saved;
        throw;
    }
    displayRec_ = saved;
    return v;
}

int TDataSet::FindRecord(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                         TLocateOptions options) const {
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    std::vector<TKey> keys;
    for (TField* f : GetFieldList(keyFields)) {
        if (f->FieldKind() != fkData)
            RaiseFmt<EDatabaseError>("%s: Lookup field '%s' cannot be a key", DisplayName(), f->FieldName());
        TKey k;
        k.Def = &f->Def();
        keys.push_back(k);
    }
    if (keys.empty()) RaiseFmt<EDatabaseError>("%s: Locate needs at least one key field", DisplayName());
    if (keys.size() != keyValues.size())
        RaiseFmt<EDatabaseError>("%s: Locate has %d key fields but %d values", DisplayName(), Int64(keys.size()),
                                 Int64(keyValues.size()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        TKey& k = keys[i];
        const TDBValue& v = keyValues[i];
        AnsiString text = v.AsString();
        switch (k.Def->Type) {
        case 'C':
            // A null key searches for empty text, and trailing blanks are dropped: "KIM  "
            // searches for "KIM".
            k.Text = FoldCase(v.IsNull() ? AnsiString() : text, ci);
            while (!k.Text.empty() && k.Text.back() == ' ') k.Text.pop_back();
            break;
        case 'N':
            // A null or blank value looks for an empty field, which is not the same as 0. Text
            // such as "12.50" is decoded into a number; text that is no number makes the key
            // impossible.
            if (v.IsNull() || Trim(text).empty()) k.Blank = true;
            else if (v.Kind() == TDBValue::vkInteger || v.Kind() == TDBValue::vkFloat) k.Num = v.AsFloat();
            else if (!dbf::DecodeNumber(text.data(), int(text.size()), k.Num)) k.Impossible = true;
            break;
        case 'D':
            if (v.IsNull() || Trim(text).empty()) k.Blank = true;
            else {
                try {
                    k.Num = v.AsDateTime().Val;
                } catch (const EConvertError&) {
                    // A text that is no date means that nothing can match, so the search ends
                    // without a result and without an error.
                    k.Impossible = true;
                }
            }
            break;
        case 'L':
            if (v.IsNull()) k.Blank = true;
            else {
                try {
                    k.Num = v.AsBoolean() ? 1 : 0;
                } catch (const EConvertError&) {
                    k.Impossible = true;
                }
            }
            break;
        }
        // A record must match all keys, so one impossible key settles the search before any record
        // is read.
        if (k.Impossible) return -1;
    }

    auto matches = [&](const char* rec) {
        for (const TKey& k : keys) {
            const char* p = rec + k.Def->Offset;
            switch (k.Def->Type) {
            case 'C': {
                AnsiString t = FoldCase(dbf::DecodeText(p, k.Def->Length), ci);
                // With loPartialKey "KI" finds "KIM", and an empty key matches any text. The
                // option affects character fields only; the other types are compared for equality.
                if (partial ? t.compare(0, k.Text.size(), k.Text) != 0 : t != k.Text) return false;
                break;
            }
            case 'N': {
                double v;
                bool has = dbf::DecodeNumber(p, k.Def->Length, v);
                // v is read only when the field held a number. A blank key matches just the fields
                // without one.
                if (k.Blank ? has : (!has || v != k.Num)) return false;
                break;
            }
            case 'D':
            case 'L': {
                // A logical byte outside the listed letters, such as '?', counts as empty and so
                // matches a null key.
                bool blank = dbf::IsBlank(p, k.Def->Length) || (k.Def->Type == 'L' && !std::strchr("TtYyFfNn", *p));
                if (k.Blank != blank) return false;
                if (!blank) {
                    double v;
                    if (k.Def->Type == 'L') v = std::strchr("TtYy", *p) ? 1 : 0;
                    else {
                        AnsiString digits(p, std::size_t(k.Def->Length));
                        if (digits.size() != 8) return false;
                        TDateTime d;
                        // The text is read as YYYYMMDD: four characters for the year, two for the
                        // month, two for the day. A combination that is no calendar date does not
                        // match.
                        if (!TryEncodeDate(std::atoi(digits.substr(0, 4).c_str()), std::atoi(digits.substr(4, 2).c_str()),
                                           std::atoi(digits.substr(6, 2).c_str()), d))
                            return false;
                        v = d.Val;
                    }
                    if (v != k.Num) return false;
                }
                break;
            }
            }
        }
        return true;
    };

    const int count = store_->RecordCount();
    for (int i = 0; i < count; ++i) {
        const char* rec = store_->Record(i);
        // Visible comes last because it can run the filter and OnFilterRecord, which are then
        // called for matching records only. The scan starts at the first record, not at the
        // cursor, so the lowest matching index is returned.
        if (rec[0] != '*' && matches(rec) && Visible(i)) return i;
    }
    return -1;
}
