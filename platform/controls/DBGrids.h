#pragma once
// The data grid: the records of a data source as rows, its fields (or the chosen columns)
// as columns. The grid's current row is the dataset's current record: moving one moves the
// other. Cells are edited through the base grid's inplace editor; the first change puts the
// dataset into Edit, leaving the cell writes the field, and leaving the row (or Post) posts
// the record. Query results and read-only tables show without an editor.
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls/DBCtrls.h"
#include "platform/controls/Grids.h"

class TCustomDBGrid;
class TDBGridDataLink;
class TDBGridColumns;
class TColumn;

// ---- Columns ------------------------------------------------------------------------------
class TColumnTitle : public TPersistent {
public:
    explicit TColumnTitle(TColumn* Column);
    ~TColumnTitle() override;
    AnsiString ClassName() const override { return "TColumnTitle"; }
    // The field name when never set.
    AnsiString Caption() const;
    void SetCaption(const AnsiString& v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    // The grid's TitleFont until this font is changed.
    TFont* Font() const;
    void SetFont(TFont* v);  // copies
    void Assign(TPersistent* Source) override;

private:
    TColumn* column_;
    AnsiString caption_;
    bool captionSet_ = false;
    TAlignment alignment_ = taLeftJustify;
    TColor color_ = clBtnFace;
    std::unique_ptr<TFont> font_;
    bool fontSet_ = false;
    mutable bool syncing_ = false;
};

class TColumn : public TCollectionItem {
public:
    explicit TColumn(TCollection* Collection);
    ~TColumn() override;
    AnsiString ClassName() const override { return "TColumn"; }
    AnsiString DisplayName() const override;

    TCustomDBGrid* Grid() const;
    const AnsiString& FieldName() const { return fieldName_; }
    void SetFieldName(const AnsiString& v);
    // The field of that name in the grid's dataset while it is open.
    TField* Field() const;
    TColumnTitle* Title() const { return title_.get(); }
    // Pixels; a width never set follows the field's size.
    int Width() const;
    void SetWidth(int v);
    // The grid's colour and font until set here.
    TColor Color() const;
    void SetColor(TColor v);
    TFont* Font() const;
    void SetFont(TFont* v);  // copies
    TAlignment Alignment() const;
    void SetAlignment(TAlignment v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    void Assign(TPersistent* Source) override;

private:
    friend class TColumnTitle;
    void Changed();
    AnsiString fieldName_;
    std::unique_ptr<TColumnTitle> title_;
    int width_ = -1;
    TColor color_ = clWindow;
    bool colorSet_ = false;
    std::unique_ptr<TFont> font_;
    bool fontSet_ = false;
    mutable bool syncing_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool alignmentSet_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
};

// The grid's columns. Empty (csDefault) means one column per field, made when the dataset
// opens; adding a column by code makes the list the grid's own (csCustomized).
enum TDBGridColumnsState { csDefault, csCustomized };

class TDBGridColumns : public TCollection {
public:
    explicit TDBGridColumns(TCustomDBGrid* Grid);
    AnsiString ClassName() const override { return "TDBGridColumns"; }
    TCustomDBGrid* Grid() const { return grid_; }
    TColumn* Items(int Index) const;  // raises EListError out of range
    TColumn* operator[](int Index) const { return Items(Index); }
    TColumn* Add();
    TDBGridColumnsState State() const { return state_; }
    // csDefault drops the columns and makes them again from the fields.
    void SetState(TDBGridColumnsState s);
    void RebuildColumns();

protected:
    void Update(TCollectionItem* Item) override;

private:
    friend class TCustomDBGrid;
    TCustomDBGrid* grid_;
    TDBGridColumnsState state_ = csDefault;
    bool building_ = false;
};

// ---- The grid -----------------------------------------------------------------------------
enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
    dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit,
    dgMultiSelect
};
using TDBGridOptions = TFlagSet<TDBGridOption>;

using TDrawColumnCellEvent = std::function<void(TObject* Sender, const TRect& Rect, int DataCol,
                                                TColumn* Column, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

class TCustomDBGrid : public TCustomGrid {
public:
    explicit TCustomDBGrid(TComponent* AOwner);
    ~TCustomDBGrid() override;
    AnsiString ClassName() const override { return "TCustomDBGrid"; }

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* v);
    TDBGridColumns* Columns() const { return columns_.get(); }
    TDBGridOptions Options() const { return dbOptions_; }
    void SetOptions(TDBGridOptions v);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v);

    // The column of the current cell (index into Columns) and its field.
    int SelectedIndex() const;
    void SetSelectedIndex(int v);
    TField* SelectedField() const;
    void SetSelectedField(TField* v);
    int FieldCount() const;
    TField* Fields(int Index) const;  // the field of visible column Index

    TColor TitleColor() const { return titleColor_; }
    TFont* TitleFont() const { return titleFont_.get(); }
    void SetTitleFont(TFont* v);

    // The grid row of the dataset's current record (from the first data row).
    int CurrentDataRow() const;
    // The number of data rows (the visible records, and the one being inserted).
    int DataRowCount() const { return int(rows_.size()); }

    // Draws one data cell the grid's way: background, then the field's text in Rect with
    // the column's alignment. During painting (and in OnDrawColumnCell) the dataset's
    // fields read the record of the row being painted.
    void DefaultDrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                               TGridDrawState State);
    // Writes the editor's text into the field and leaves the cell showing the field.
    void UpdateData();

    TDrawColumnCellEvent OnDrawColumnCell;
    TDBGridClickEvent OnCellClick;
    TDBGridClickEvent OnTitleClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;
    TNotifyEvent OnEditButtonClick;

protected:
    friend class TDBGridColumns;
    friend class TColumn;
    friend class TColumnTitle;
    friend class TDBGridDataLink;

    // ---- Grid hooks ----
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    bool SelectCell(int ACol, int ARow) override;
    AnsiString GetEditText(int ACol, int ARow) override;
    void SetEditText(int ACol, int ARow, const AnsiString& Value) override;
    int GetEditLimit() override;
    AnsiString GetEditMask(int ACol, int ARow) override;
    bool CanEditShow() override;
    bool CanEditModify() override;
    bool CanEditAcceptKey(char Key) override;
    void ColWidthsChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoExit() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void ColumnMoved(int FromIndex, int ToIndex) override;
    virtual void DrawColumnCell(const TRect& Rect, int DataCol, TColumn* Column,
                                TGridDrawState State);

    // Grid column of a Columns index and back (-1 when none).
    int ColumnToGridCol(int Index) const;
    int GridColToColumn(int ACol) const;
    int DataRowToGridRow(int Row) const { return Row + TitleOffset(); }
    int GridRowToDataRow(int ARow) const { return ARow - TitleOffset(); }
    int TitleOffset() const { return dbOptions_.Contains(dgTitles) ? 1 : 0; }
    int IndicatorOffset() const { return dbOptions_.Contains(dgIndicator) ? 1 : 0; }

private:
    using TCustomGrid::SetOptions;  // the grid options follow Options (TDBGridOptions)

    // ---- Data link events ----
    void LinkActive();
    void LinkDataSetChanged();
    void LinkScrolled();
    void LinkRecordChanged(TField* Field);
    void LinkEditingChanged();
    void LinkUpdateData();
    void LinkLayoutChanged();

    void LayoutChanged();
    void ReadRows();
    void SyncRowToRecord();
    void ApplyOptions();
    bool ColumnsChanging() const { return layoutLock_ > 0; }
    TColumn* ColumnOfGridCol(int ACol) const;
    TField* FieldOfGridCol(int ACol) const;
    bool ColumnEditable(TColumn* c) const;
    int DefaultColumnWidth(TField* f) const;

    std::unique_ptr<TDBGridDataLink> dataLink_;
    std::unique_ptr<TDBGridColumns> columns_;
    TDBGridOptions dbOptions_;
    bool readOnly_ = false;
    TColor titleColor_ = clBtnFace;
    std::unique_ptr<TFont> titleFont_;
    // Physical record numbers (from 1) of the rows; 0 for the record being inserted.
    std::vector<int> rows_;
    int layoutLock_ = 0;
    bool moving_ = false;        // the grid moves the dataset, or the reverse
    bool editModified_ = false;  // the editor holds text not yet in its field
    AnsiString editText_;
    int editCol_ = -1;
    int indicatorWidth_ = 11;
};

class TDBGrid : public TCustomDBGrid {
public:
    explicit TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {}
    AnsiString ClassName() const override { return "TDBGrid"; }
};
