#pragma once
// The dataset classes of the class library: fields, datasets, data sources and data links,
// parameters. Tables and queries (DBTables.h) are datasets over a record store (DbfFile.h).
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/classes/Classes.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DbfFile.h"

class TDataSet;
class TDataSource;
class TField;
struct TLookupFieldDef;

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime
};

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// fkLookup: a field that holds nothing of the record; it shows a field of another dataset.
enum TFieldKind { fkData, fkLookup };

enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;  // a set of TLocateOption bits

enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

// ---- Values -------------------------------------------------------------------------------
// The variant a field or a parameter hands over: null, an integer, a float, a text (CP949),
// a boolean or a date.
class TDBValue {
public:
    enum TKind { vkNull, vkInteger, vkFloat, vkString, vkBoolean, vkDate };
    TDBValue() = default;
    TDBValue(int v) : kind_(vkInteger), int_(v) {}
    TDBValue(long v) : kind_(vkInteger), int_(v) {}
    TDBValue(long long v) : kind_(vkInteger), int_(v) {}
    TDBValue(unsigned v) : kind_(vkInteger), int_(v) {}
    TDBValue(double v) : kind_(vkFloat), float_(v) {}
    TDBValue(bool v) : kind_(vkBoolean), int_(v ? 1 : 0) {}
    TDBValue(const AnsiString& v) : kind_(vkString), text_(v) {}
    TDBValue(const char* v) : kind_(vkString), text_(v ? v : "") {}
    static TDBValue FromDate(TDateTime d);

    TKind Kind() const { return kind_; }
    bool IsNull() const { return kind_ == vkNull; }
    // Conversions as the class library's variants make them; a text that is no number
    // raises EConvertError, null gives 0, "" or false.
    AnsiString AsString() const;
    Int64 AsInt64() const;
    int AsInteger() const { return int(AsInt64()); }
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    friend bool operator==(const TDBValue& a, const TDBValue& b);

private:
    TKind kind_ = vkNull;
    Int64 int_ = 0;
    double float_ = 0;
    AnsiString text_;
};

// ---- Fields -------------------------------------------------------------------------------
// One column of a dataset's current record. Fields are made when the dataset opens and freed
// when it closes. Reading gives the current record's value; writing needs the dataset in
// edit or insert mode and changes only the record buffer until Post.
class TField : public TObject {
public:
    TField(TDataSet* dataSet, int index, const TDbfFieldDef& def);
    AnsiString ClassName() const override;

    TFieldKind FieldKind() const { return lookup_ ? fkLookup : fkData; }
    // A lookup field's value: the result field of the lookup dataset's record whose key
    // fields hold the values of this dataset's key fields; empty when none matches. It
    // cannot be written.
    TDataSet* LookupDataSet() const;
    AnsiString KeyFields() const;
    AnsiString LookupKeyFields() const;
    AnsiString LookupResultField() const;

    TDataSet* DataSet() const { return dataSet_; }
    const AnsiString& FieldName() const { return def_.Name; }
    int FieldNo() const { return index_ + 1; }
    int Index() const { return index_; }
    TFieldType DataType() const { return type_; }
    // Bytes of the field in the record.
    int Size() const { return def_.Length; }
    int Decimals() const { return def_.Decimals; }
    const TDbfFieldDef& Def() const { return def_; }

    bool IsNull() const;
    AnsiString AsString() const;   // text without trailing blanks; numbers in decimal text
    int AsInteger() const;         // 0 for an empty field
    double AsFloat() const;
    bool AsBoolean() const;
    TDateTime AsDateTime() const;
    TDBValue Value() const;        // null for an empty field
    AnsiString Text() const { return AsString(); }
    AnsiString DisplayText() const { return AsString(); }

    // "" empties a field of any type. A numeric field refuses text that is no number
    // (EConvertError) and a value wider than the field (EDatabaseError); text is cut at the
    // field's width on a character boundary.
    void SetAsString(const AnsiString& s);
    void SetAsInteger(int v);
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(TDateTime v);
    void SetValue(const TDBValue& v);
    void SetText(const AnsiString& s) { SetAsString(s); }
    void Clear();

private:
    friend class TDataSet;
    struct LookupState;
    void MakeLookup(const TLookupFieldDef& def);
    const char* Data() const;  // nullptr when there is no current record
    void Store(const char* bytes);
    [[noreturn]] void RangeError(const AnsiString& value) const;

    TDataSet* dataSet_;
    int index_;
    TDbfFieldDef def_;
    TFieldType type_;
    std::shared_ptr<LookupState> lookup_;
};

// A lookup field a dataset adds to its fields each time it opens (a text field of Size
// bytes named FieldName). KeyFields and LookupKeyFields name fields separated by ';'.
struct TLookupFieldDef {
    AnsiString FieldName;
    int Size = 20;
    AnsiString KeyFields;
    TDataSet* LookupDataSet = nullptr;
    AnsiString LookupKeyFields;
    AnsiString LookupResultField;
};

// The class library's field kinds; all of them are TField underneath.
class TStringField : public TField { public: using TField::TField; };
class TSmallintField : public TField { public: using TField::TField; };
class TIntegerField : public TField { public: using TField::TField; };
class TFloatField : public TField { public: using TField::TField; };
class TBooleanField : public TField { public: using TField::TField; };
class TDateField : public TField { public: using TField::TField; };

class TFields : public TObject {
public:
    AnsiString ClassName() const override { return "TFields"; }
    int Count() const { return int(items_.size()); }
    TField* Fields(int index) const;  // raises EListError out of range
    TField* operator[](int index) const { return Fields(index); }
    TField* FindField(const AnsiString& name) const;
    TField* FieldByName(const AnsiString& name) const;  // raises EDatabaseError

private:
    friend class TDataSet;
    std::vector<std::unique_ptr<TField>> items_;
};

// ---- Parameters ---------------------------------------------------------------------------
class TParam : public TObject {
public:
    explicit TParam(const AnsiString& name) : name_(name) {}
    AnsiString ClassName() const override { return "TParam"; }
    const AnsiString& Name() const { return name_; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType t) { dataType_ = t; }
    // True once a value (null included) was assigned.
    bool Bound() const { return bound_; }
    bool IsNull() const { return value_.IsNull(); }
    const TDBValue& Value() const { return value_; }
    void SetValue(const TDBValue& v);
    AnsiString AsString() const { return value_.AsString(); }
    int AsInteger() const { return value_.AsInteger(); }
    double AsFloat() const { return value_.AsFloat(); }
    bool AsBoolean() const { return value_.AsBoolean(); }
    void SetAsString(const AnsiString& v);
    void SetAsInteger(int v);
    void SetAsSmallInt(int v) { SetAsInteger(v); }
    void SetAsFloat(double v);
    void SetAsBoolean(bool v);
    void SetAsDateTime(TDateTime v);
    void Clear();

private:
    AnsiString name_;
    TFieldType dataType_ = ftUnknown;
    TDBValue value_;
    bool bound_ = false;
};

class TParams : public TObject {
public:
    AnsiString ClassName() const override { return "TParams"; }
    int Count() const { return int(items_.size()); }
    TParam* Items(int index) const;  // raises EListError out of range
    TParam* operator[](int index) const { return Items(index); }
    TParam* FindParam(const AnsiString& name) const;  // case-insensitive
    TParam* ParamByName(const AnsiString& name) const;  // raises EDatabaseError
    TParam* CreateParam(const AnsiString& name);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

// ---- Data sources and links ---------------------------------------------------------------
enum TDataEvent {
    deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
    deUpdateRecord, deUpdateState, deCheckBrowseMode
};

// A data-aware control's connection to a data source: the hooks are called as the dataset
// opens, scrolls, changes state and posts.
class TDataLink : public TPersistent {
public:
    TDataLink() = default;
    ~TDataLink() override;
    AnsiString ClassName() const override { return "TDataLink"; }
    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* ds);
    TDataSet* DataSet() const;
    bool Active() const;
    bool Editing() const;
    // Puts the dataset into edit mode; false when it cannot be edited.
    bool Edit();
    void Modified() { modified_ = true; }

protected:
    virtual void ActiveChanged() {}
    virtual void DataSetChanged() { RecordChanged(nullptr); }
    virtual void DataSetScrolled(int distance) { DataSetChanged(); }
    virtual void EditingChanged() {}
    virtual void LayoutChanged() { DataSetChanged(); }
    virtual void RecordChanged(TField* field) {}
    // Called before a post: a control writes its pending text into its field.
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field);
    TDataSource* dataSource_ = nullptr;
    bool active_ = false;
    bool editing_ = false;
    bool modified_ = false;
};

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner);
    ~TDataSource() override;
    AnsiString ClassName() const override { return "TDataSource"; }
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    TDataSetState State() const;
    bool AutoEdit = true;

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    TDataSetState lastState_ = dsInactive;
    std::vector<TDataLink*> links_;
};

// ---- Datasets -----------------------------------------------------------------------------
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;
    AnsiString ClassName() const override { return "TDataSet"; }

    void Open();
    void Close();
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool v);
    TDataSetState State() const { return state_; }

    // Navigation over the visible records: not deleted and, when Filtered, accepted by the
    // filter. A pending edit is posted first.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    // The physical record number (from 1) of the current record; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);
    int RecordCount() const;  // the visible records

    // Editing. Edit on a dataset without a current record raises EDatabaseError (it never
    // adds a record); only Insert and Append add one, at Post. Post writes only the fields
    // that were assigned.
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }
    virtual bool CanModify() const;
    // Posts a pending edit that changed something, cancels one that did not.
    void CheckBrowseMode();
    // Lets the data links write their pending text into the fields.
    void UpdateRecord();
    // Re-reads the store (changes made through other processes) and the current record.
    void Refresh();

    TFields* Fields() { return &fields_; }
    const TFields* Fields() const { return &fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(const AnsiString& name) const { return fields_.FindField(name); }
    // Raises EDatabaseError "Field '%s' not found".
    TField* FieldByName(const AnsiString& name) const { return fields_.FieldByName(name); }
    TDBValue FieldValues(const AnsiString& name) const { return FieldByName(name)->Value(); }
    void SetFieldValues(const AnsiString& name, const TDBValue& v) { FieldByName(name)->SetValue(v); }
    void GetFieldNames(TStrings* list) const;
    // The fields named in names (separated by ';'); raises EDatabaseError for a name
    // that is not a field.
    std::vector<TField*> GetFieldList(const AnsiString& names) const;

    // Searches the visible records from the first for the one whose key fields (names
    // separated by ';') hold the key values, and makes it current. loPartialKey: a text
    // field need only start with its key; loCaseInsensitive: ASCII letters match either case.
    // A pending edit is posted first. Returns false, leaving the cursor, when none matches.
    bool Locate(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                TLocateOptions options);
    // One key field: Locate("NAME", name, loPartialKey).
    template <class T, class = std::enable_if_t<std::is_convertible_v<const T&, TDBValue>>>
    bool Locate(const AnsiString& keyField, const T& keyValue, TLocateOptions options) {
        return Locate(keyField, std::vector<TDBValue>{TDBValue(keyValue)}, options);
    }
    // The result field of the first visible record whose key fields hold the key values
    // (matched as Locate does without options); null when none does. The cursor stays.
    TDBValue Lookup(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                    const AnsiString& resultField);

    // Adds a lookup field (the dataset must be closed); it is among the fields from the next
    // opening on, after the record's fields. Opening the dataset opens the lookup dataset.
    // The lookup dataset must outlive this one, or be dropped with RemoveLookupFields.
    void AddLookupField(const TLookupFieldDef& def);
    void RemoveLookupFields();

    // A filter in the local SQL's condition syntax ("HAK = '1' and BAN = '2'").
    const AnsiString& Filter() const { return filterText_; }
    void SetFilter(const AnsiString& filter);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions v);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord;
    TFilterRecordEvent OnFilterRecord;

    // The record bytes fields read: the edit buffer while editing, else the current record
    // (or the display record, below).
    const char* ActiveBuffer() const;

    // For data-aware grids, which show many records at once without moving the cursor: the
    // physical record numbers (from 1) of the visible records in order, and the record the
    // fields read while one of them is painted (0: the current record again; the current
    // record while editing shows its edit buffer).
    std::vector<int> VisibleRecNos() const;
    int DisplayRecNo() const { return displayRec_ + 1; }
    void SetDisplayRecNo(int recNo);

protected:
    // Opens the record store; raises when it cannot.
    virtual std::shared_ptr<TRecordStore> OpenStore() = 0;
    virtual void StoreClosed() {}
    // A name for messages ("Table1" or the table file).
    virtual AnsiString DisplayName() const;
    TRecordStore* Store() const { return store_.get(); }
    void CheckActive() const;
    void CheckInactive() const;

private:
    friend class TField;
    friend class TDataSource;
    struct FilterState;

    void SetFieldData(TField* field, const char* bytes);
    // The index of the first visible record matching the keys, -1 when none does.
    int FindRecord(const AnsiString& keyFields, const std::vector<TDBValue>& keyValues,
                   TLocateOptions options) const;
    void SetState(TDataSetState s);
    void DataEvent(TDataEvent event, TField* field = nullptr);
    void Scrolled();
    bool Visible(int index) const;
    int NextVisible(int from, int step) const;
    void ResyncCurrent();
    void BuildFields();
    void CompileFilter();
    void CheckCanModify() const;
    void AddDataSource(TDataSource* ds);
    void RemoveDataSource(TDataSource* ds);

    std::shared_ptr<TRecordStore> store_;
    TFields fields_;
    TDataSetState state_ = dsInactive;
    int cur_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    std::vector<char> buffer_;
    std::vector<bool> changed_;
    bool modified_ = false;
    int insertReturn_ = -1;
    AnsiString filterText_;
    bool filtered_ = false;
    TFilterOptions filterOptions_ = 0;
    std::unique_ptr<FilterState> filter_;
    int disableCount_ = 0;
    bool pendingChange_ = false;
    std::vector<TDataSource*> sources_;
    int displayRec_ = -1;
    std::vector<TLookupFieldDef> lookupDefs_;
};
