#pragma once
// Data-aware controls: a control bound to one field of a data source's current record.
//
// The control shows the field of the current record and follows the dataset as it opens,
// scrolls, refreshes and closes. Typing puts the dataset into Edit (when the data source's
// AutoEdit allows it); the typed text goes into the field when the control is left or when
// the record is posted (UpdateRecord). A change of the field by code shows at once and
// drops the control's pending text.
#include <functional>

#include "platform/controls/Mask.h"
#include "platform/db/DB.h"

// The link between one control and one field.
class TFieldDataLink : public TDataLink {
public:
    TFieldDataLink() = default;
    AnsiString ClassName() const override { return "TFieldDataLink"; }

    // The field named FieldName in the linked dataset (nullptr while it is closed or has no
    // such field).
    TField* Field() const { return field_; }
    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& v);
    // The control may change the field: a field is bound, the dataset can be modified and
    // the link is not read-only.
    bool CanModify() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    // Puts the dataset into edit mode when it is browsing (and AutoEdit allows it); true
    // when the field may now be written.
    bool Edit();
    bool Editing() const { return TDataLink::Editing(); }
    // The control's text differs from the field.
    void Modified();
    bool IsModified() const { return modified_; }
    // Shows the field again, dropping the control's pending text.
    void Reset();
    // Writes the pending text into the field now (OnUpdateData).
    void UpdateRecord();

    // The control's side of the link.
    std::function<void()> OnDataChange;     // show the field
    std::function<void()> OnEditingChange;  // the dataset entered or left edit mode
    std::function<void()> OnUpdateData;     // write the text into the field
    std::function<void()> OnActiveChange;   // the dataset opened or closed

protected:
    void ActiveChanged() override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void UpdateData() override;

private:
    void UpdateField();
    AnsiString fieldName_;
    TField* field_ = nullptr;
    bool readOnly_ = false;
    bool modified_ = false;
};

// An edit bound to a field. MaxLength is the field's width in CP949 bytes unless set.
class TDBEdit : public TCustomMaskEdit {
public:
    explicit TDBEdit(TComponent* AOwner);
    ~TDBEdit() override;
    AnsiString ClassName() const override { return "TDBEdit"; }

    TDataSource* DataSource() const { return dataLink_->DataSource(); }
    void SetDataSource(TDataSource* v);
    const AnsiString& DataField() const { return dataLink_->FieldName(); }
    void SetDataField(const AnsiString& v);
    TField* Field() const { return dataLink_->Field(); }
    TFieldDataLink* DataLink() const { return dataLink_.get(); }

    // Read-only by itself; the field can also be read-only through its dataset.
    bool ReadOnly() const { return dataLink_->ReadOnly(); }
    void SetReadOnly(bool v);
    // 0 (the default): the field's width.
    int MaxLength() const;
    void SetMaxLength(int v);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char& Key) override;
    void DoExit() override;
    void Change() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void DataChange();
    void EditingChange();
    void UpdateData();
    void ActiveChange();
    // The edit's own read-only state: set, or no field that can be written.
    void ApplyReadOnly();
    std::unique_ptr<TFieldDataLink> dataLink_;
    int userMaxLength_ = 0;
    bool loading_ = false;  // the text being set from the field
    bool keepingText_ = false;  // going into Edit for text already in the edit: it stays
};
