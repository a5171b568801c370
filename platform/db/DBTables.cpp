/*
 * Connects the generic dataset to dBase files: a table hands its base class the opened file as
 * record store, while a query parses its text, runs it over the file and hands over the rows
 * found. Both build the path from the database folder and a name. A table's transaction is the
 * pointer to the file whose batch it began, and commit, rollback and closing move that pointer out
 * before they end the batch. A query compares its text with the last parsed one before it runs or
 * gives out parameters, and rebuilds them when it differs.
 */
#include "platform/db/DBTables.h"

#include "platform/db/DbfFile.h"
#include "platform/db/LocalSql.h"

namespace {

AnsiString JoinPath(const AnsiString& folder, const AnsiString& name) {
    if (folder.empty()) return name;
    return IncludeTrailingPathDelimiter(folder) + name;
}

AnsiString WithExtension(const AnsiString& name) {
    return ExtractFileExt(name).empty() ? name + ".dbf" : name;
}

}  // namespace

// ---- TTable -------------------------------------------------------------------------------
TTable::TTable(TComponent* AOwner) : TDataSet(AOwner) {}

void TTable::SetDatabaseName(const AnsiString& v) {
    // Setting the same value again is allowed on an open table; a different one raises, since the
    // open store belongs to the old path.
    if (v == databaseName_) return;
    CheckInactive();
    databaseName_ = v;
}

void TTable::SetTableName(const AnsiString& v) {
    if (v == tableName_) return;
    CheckInactive();
    tableName_ = v;
}

void TTable::SetReadOnly(bool v) {
    if (v == readOnly_) return;
    CheckInactive();
    readOnly_ = v;
}

AnsiString TTable::FileName() const {
    return JoinPath(databaseName_, WithExtension(tableName_));
}

bool TTable::Exists() const {
    return !tableName_.empty() && FileExists(FileName());
}

bool TTable::CanModify() const {
    // The store decides first whether writing is possible; the table's own flag can take that
    // right away but not grant it.
    return !readOnly_ && TDataSet::CanModify();
}

std::shared_ptr<TRecordStore> TTable::OpenStore() {
    if (Trim(tableName_).empty()) RaiseFmt<EDatabaseError>("%s: Missing TableName property", DisplayName());
    return TDbfFile::Open(FileName());
}

TTable::~TTable() {
    // The base destructor drops the store without calling StoreClosed, so an open batch has to be
    // ended here.
    if (transaction_) transaction_->RollbackBatch();
}

void TTable::StartTransaction() {
    CheckActive();
    if (transaction_) RaiseFmt<EDatabaseError>("%s: a transaction is active already", DisplayName());
    // A pending edit is posted before the batch begins, so a later Rollback does not undo it.
    CheckBrowseMode();
    // The file this table has open: the process shares one view of it.
    auto file = TDbfFile::Open(FileName());
    if (file.get() != Store()) RaiseFmt<EDatabaseError>("%s: the table's file was replaced; open it again", DisplayName());
    file->BeginBatch();
    // Set after BeginBatch has returned: if that raises, the table has no transaction.
    transaction_ = std::move(file);
}

void TTable::Commit() {
    if (!transaction_) RaiseFmt<EDatabaseError>("%s: no transaction is active", DisplayName());
    // Posts a pending edit while the batch is still open, so it is committed too. If the post
    // raises, the transaction stays active.
    CheckBrowseMode();
    const auto file = std::move(transaction_);
    try {
        file->CommitBatch();
    } catch (const EDBCommittedError&) {
        throw;  // the new table is in place; the view could not follow it
    } catch (const std::exception&) {
        Refresh();  // the old table again
        throw;
    }
    // The changes are in the file whatever happens from here: a failure says so.
    try {
        Refresh();
    } catch (const std::exception& e) {
        RaiseFmt<EDBCommittedError>("%s: the changes were saved, but the table cannot be shown again: %s",
                                    DisplayName(), e.what());
    }
}

void TTable::Rollback() {
    if (!transaction_) return;
    // Refresh below would post a modified record after the batch has ended, and the edit would
    // survive the rollback.
    if (State() == dsEdit || State() == dsInsert) Cancel();
    const auto file = std::move(transaction_);
    file->RollbackBatch();
    Refresh();
}

void TTable::StoreClosed() {
    if (const auto file = std::move(transaction_)) file->RollbackBatch();
}

void TTable::CreateTable(const std::vector<TDbfFieldDef>& fields) {
    CheckInactive();
    if (Trim(tableName_).empty()) RaiseFmt<EDatabaseError>("%s: Missing TableName property", DisplayName());
    TDbfFile::Create(FileName(), fields);
}

// ---- TQuery -------------------------------------------------------------------------------
TQuery::TQuery(TComponent* AOwner)
    : TDataSet(AOwner), sql_(std::make_unique<TStringList>()), params_(std::make_unique<TParams>()) {}

TQuery::~TQuery() = default;

void TQuery::SetDatabaseName(const AnsiString& v) {
    if (v == databaseName_) return;
    CheckInactive();
    databaseName_ = v;
}

void TQuery::SetSQL(TStrings* v) {
    sql_->Assign(v);
    SyncParams();
}

AnsiString TQuery::Text() const {
    return sql_->Text();
}

// Going from ":a, :b" to ":b, :c" keeps the type and value of b, drops a and adds c unbound. The
// old set is destroyed, so a TParam pointer taken before the text changed must not be used
// afterwards.
void TQuery::SyncParams() {
    AnsiString text = sql_->Text();
    if (text == parsedText_) return;
    auto fresh = std::make_unique<TParams>();
    for (const AnsiString& name : localsql::ParamNames(text)) {
        TParam* p = fresh->CreateParam(name);
        if (TParam* old = params_->FindParam(name)) {
            p->SetDataType(old->DataType());
            if (old->Bound()) p->SetValue(old->Value());
        }
    }
    params_ = std::move(fresh);
    parsedText_ = text;
    prepared_ = false;
}

TParams* TQuery::Params() {
    SyncParams();
    return params_.get();
}

int TQuery::ParamCount() {
    return Params()->Count();
}

TParam* TQuery::ParamByName(const AnsiString& name) {
    return Params()->ParamByName(name);
}

void TQuery::Prepare() {
    SyncParams();
    // The parsed statement is dropped: this checks the text early, and OpenStore and ExecSQL parse
    // it again.
    localsql::Parse(Text());
    prepared_ = true;
}

AnsiString TQuery::TablePath(const AnsiString& tableName) const {
    // The local SQL names dBase tables with or without their extension.
    return JoinPath(databaseName_, WithExtension(tableName));
}

std::shared_ptr<TRecordStore> TQuery::OpenStore() {
    SyncParams();
    localsql::TStatement st = localsql::Parse(Text());
    if (st.Kind != localsql::TStatement::Select)
        RaiseFmt<EDatabaseError>("%s: The statement returns no result set; run it with ExecSQL: %s", DisplayName(),
                                 st.Text);
    auto table = TDbfFile::Open(TablePath(st.TableName));
    auto lookup = [this](const AnsiString& name) -> const TDBValue* {
        // Null stands for a parameter without a value, which differs from one bound to a null
        // value.
        TParam* p = params_->FindParam(name);
        return (p && p->Bound()) ? &p->Value() : nullptr;
    };
    auto result = localsql::RunSelect(st, *table, lookup);
    rowsAffected_ = result->RecordCount();
    return result;
}

void TQuery::ExecSQL() {
    // An open result set would go on showing the rows as they were before an UPDATE.
    Close();
    SyncParams();
    localsql::TStatement st = localsql::Parse(Text());
    auto table = TDbfFile::Open(TablePath(st.TableName));
    auto lookup = [this](const AnsiString& name) -> const TDBValue* {
        TParam* p = params_->FindParam(name);
        return (p && p->Bound()) ? &p->Value() : nullptr;
    };
    if (st.Kind == localsql::TStatement::Update) rowsAffected_ = localsql::RunUpdate(st, *table, lookup);
    else rowsAffected_ = localsql::RunSelect(st, *table, lookup)->RecordCount();
}
