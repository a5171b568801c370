#pragma once
// Tables and queries on the dBase files of one folder (the database name).
#include <memory>

#include "platform/db/DB.h"

class TDbfFile;

// A dBase table: DatabaseName is the folder, TableName the file (".dbf" is added when the
// name has no extension). The name is resolved like every other path, so "student.DBF" and
// "student.dbf" open the same file.
class TTable : public TDataSet {
public:
    explicit TTable(TComponent* AOwner);
    ~TTable() override;
    AnsiString ClassName() const override { return "TTable"; }

    const AnsiString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const AnsiString& v);
    const AnsiString& TableName() const { return tableName_; }
    void SetTableName(const AnsiString& v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Kept for the forms that set it; one process shares its open tables anyway.
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool v) { exclusive_ = v; }

    // The table's path as the program names it.
    AnsiString FileName() const;
    bool Exists() const;
    // Writes a new, empty table of these fields over any file of the name (the table must
    // be closed).
    void CreateTable(const std::vector<TDbfFieldDef>& fields);
    bool CanModify() const override;

    // The posts from StartTransaction to Commit reach the file together: the table is
    // locked against other programs all along and Commit puts a whole new file in its place
    // at once, so that a kill or a failure leaves the old table or the new one (TDbfFile's
    // batch). Rollback, or closing the table, drops them. The datasets of this process that
    // share the file see the changes as they are posted, and the new file after Commit.
    // Commit raises EDBCommittedError when the changes reached the file but reading the
    // table back failed, any other error when they did not.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return transaction_ != nullptr; }

protected:
    std::shared_ptr<TRecordStore> OpenStore() override;
    void StoreClosed() override;

private:
    AnsiString databaseName_;
    AnsiString tableName_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    std::shared_ptr<TDbfFile> transaction_;  // the file whose batch this table began
};

// A statement of the local SQL subset (LocalSql.h) on the tables of DatabaseName. Open runs
// a SELECT and shows its result, read-only; ExecSQL runs an UPDATE (or a SELECT) and sets
// RowsAffected. Parameters (":name") are taken from the text whenever it changes, keeping
// the values of names that stay.
class TQuery : public TDataSet {
public:
    explicit TQuery(TComponent* AOwner);
    ~TQuery() override;
    AnsiString ClassName() const override { return "TQuery"; }

    const AnsiString& DatabaseName() const { return databaseName_; }
    void SetDatabaseName(const AnsiString& v);
    TStrings* SQL() const { return sql_.get(); }
    void SetSQL(TStrings* v);
    AnsiString Text() const;

    TParams* Params();
    int ParamCount();
    TParam* ParamByName(const AnsiString& name);  // raises EDatabaseError

    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }
    void Prepare();
    void UnPrepare() { prepared_ = false; }
    bool Prepared() const { return prepared_; }
    // Results are never live; kept for the forms that set it.
    bool RequestLive = false;

protected:
    std::shared_ptr<TRecordStore> OpenStore() override;

private:
    void SyncParams();
    AnsiString TablePath(const AnsiString& tableName) const;

    AnsiString databaseName_;
    std::unique_ptr<TStringList> sql_;
    std::unique_ptr<TParams> params_;
    AnsiString parsedText_;
    int rowsAffected_ = -1;
    bool prepared_ = false;
};
