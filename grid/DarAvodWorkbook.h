#pragma once
// The grid's multi-sheet workbook control: a row of sheet tabs along the bottom and one grid
// over the rest. Only the active sheet's content is in the grid; every other sheet keeps it
// as a binary grid stream of every stored column and row (hidden ones shown for the write)
// together with its hidden columns and rows, the grid's current cell, scroll position, sort
// column, column widths and row heights. Switching stores the grid into the sheet left and
// loads the sheet entered; a sheet never left starts as an empty grid of the size the grid
// had when the control set itself up. A click on a tab asks OnSheetChange first.
//
// The grid and the tabs are made when the window is, or on a control without a window when
// first needed (Grid, TabSet, a sheet operation, PaintTo), so a hidden control serves the
// import as well. A ZIzeDavudaVeda placed on the control before that is taken as its grid.
// Indexes outside the sheets are ignored; a sheet that cannot be loaded raises and leaves the
// grid, the tab and ActiveSheet on the sheet they were on.
#include <memory>

#include "grid/DarAvod.h"
#include "platform/controls/Tabs.h"

class TDarAvodWorkbook;

class TGridSheet : public TCollectionItem {
public:
    explicit TGridSheet(TCollection* Collection);
    ~TGridSheet() override;
    AnsiString ClassName() const override { return "TGridSheet"; }
    AnsiString DisplayName() const override { return name_; }
    // Everything the sheet keeps, stream included.
    void Assign(TPersistent* Source) override;

    const AnsiString& Name() const { return name_; }
    // The tab caption follows at once.
    void SetName(const AnsiString& Value);
    // The content as a binary grid stream; empty until the sheet is left once.
    TMemoryStream* GridData() const { return gridData_.get(); }
    // The widths of every stored column, hidden ones among them, and the heights of every
    // row, hidden ones among them.
    TIntList* ColWidths() const { return colWidths_.get(); }
    TIntList* RowHeights() const { return rowHeights_.get(); }
    // The stored columns and the rows (real indexes) the sheet hides.
    TIntList* HiddenCols() const { return hiddenCols_.get(); }
    TIntList* HiddenRows() const { return hiddenRows_.get(); }

    int Tag = 0;
    // The grid's current cell (its own row numbering), scroll position and sort column when
    // the sheet was left.
    int CurCol = 0;
    int CurRow = 0;
    int LeftCol = 0;
    int TopRow = 0;
    int SortColumn = -1;

private:
    friend class TDarAvodWorkbook;
    void Changed();
    AnsiString name_;
    std::unique_ptr<TMemoryStream> gridData_;
    std::unique_ptr<TIntList> colWidths_;
    std::unique_ptr<TIntList> rowHeights_;
    std::unique_ptr<TIntList> hiddenCols_;
    std::unique_ptr<TIntList> hiddenRows_;
};

class TGridSheetCollection : public TCollection {
public:
    explicit TGridSheetCollection(TDarAvodWorkbook* Workbook);
    AnsiString ClassName() const override { return "TGridSheetCollection"; }
    TDarAvodWorkbook* GetOwner() const { return workbook_; }
    TGridSheet* Add() { return static_cast<TGridSheet*>(TCollection::Add()); }
    TGridSheet* Insert(int Index) { return static_cast<TGridSheet*>(TCollection::Insert(Index)); }
    // Index from 0; outside the sheets raises EListError.
    TGridSheet* GetItem(int Index) const { return static_cast<TGridSheet*>(Items(Index)); }
    void SetItem(int Index, TGridSheet* Value) { GetItem(Index)->Assign(Value); }
    // Deleting the active sheet makes the first one active, as RemoveSheet does.
    void Delete(int Index);
    // Removes sheet 0 through the workbook until none is left.
    void Clear();

    TNotifyEvent OnChange;

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, int Action) override;

private:
    TDarAvodWorkbook* workbook_;
};

// How the sheet tabs look; every change is handed to the tab set.
class TTabLook : public TPersistent {
public:
    TTabLook();
    ~TTabLook() override;
    AnsiString ClassName() const override { return "TTabLook"; }
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* Value);
    TColor SelectColor() const { return selectColor_; }
    void SetSelectColor(TColor Value);
    TColor UnSelectColor() const { return unSelectColor_; }
    void SetUnSelectColor(TColor Value);
    bool DitherBackground() const { return ditherBackground_; }
    void SetDitherBackground(bool Value);
    TColor BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(TColor Value);
    TNotifyEvent OnChange;

private:
    void Changed();
    std::unique_ptr<TFont> font_;
    TColor selectColor_ = clBtnFace;
    TColor unSelectColor_ = clWhite;
    bool ditherBackground_ = true;
    TColor backgroundColor_ = clBtnFace;
};

using TSheetChangeEvent = std::function<void(TObject* Sender, int NewTab, bool& AllowChange)>;

class TDarAvodWorkbook : public TCustomControl {
public:
    // Three sheets, "Sheet 1" to "Sheet 3", the first one active; 320 × 150, a border of one
    // pixel inside a window border.
    explicit TDarAvodWorkbook(TComponent* AOwner);
    ~TDarAvodWorkbook() override;
    AnsiString ClassName() const override { return "TDarAvodWorkbook"; }

    TGridSheetCollection* GetSheets() const { return sheets_.get(); }
    // Takes the given sheets' names, tags and contents; the first one becomes active.
    void SetSheets(TGridSheetCollection* Value);
    // From 0; -1 while no sheet's content is in the grid.
    int ActiveSheet() const;
    // Stores the grid into the active sheet, loads that sheet and selects its tab.
    void SetActiveSheet(int Index);
    // The grid and its state into the active sheet's stream and fields.
    void StoreActiveSheet();
    // Appends a sheet and makes it active.
    void AddSheet(const AnsiString& Name);
    // Puts a new sheet at Index and makes it active.
    void InsertSheet(int Index, const AnsiString& Name);
    // Removes that sheet; the first sheet becomes active, or none when none is left.
    void RemoveSheet(int Index);

    // The grid while a sheet's content is in it; none while no sheet is active, or after the
    // grid was freed.
    ZIzeDavudaVeda* Grid();
    // True when the grid was found on the control rather than made by it.
    bool GridFromForm() const { return gridFromForm_; }
    TTabSet* TabSet();
    TTabLook* TabLook() const { return tabLook_.get(); }
    // What an empty sheet starts with: the grid's as the control set itself up.
    int DefaultColCount() const { return defaultColCount_; }
    int DefaultRowCount() const { return defaultRowCount_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    int DefaultColWidth() const { return defaultColWidth_; }
    TSheetChangeEvent OnSheetChange;

    // 2.8.8.2, the bytes from the highest down.
    static int GetVersionNr() { return (2 << 24) | (8 << 16) | (8 << 8) | 2; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}

    void PaintTo(TCanvas* Canvas, int X, int Y) override;

protected:
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TGridSheetCollection;
    // The grid and the tabs, once.
    void SetUp();
    void LoadSheet(TGridSheet& Sheet);
    void EmptySheet();
    void SheetChange();
    void TabChange(int NewTab, bool& AllowChange);
    void TabLookChange();
    void NCPaintProc(TCanvas* Canvas);
    std::unique_ptr<TGridSheetCollection> sheets_;
    std::unique_ptr<TTabLook> tabLook_;
    TTabSet* tabSet_ = nullptr;
    ZIzeDavudaVeda* grid_ = nullptr;
    // The sheet whose content is in the grid, followed by pointer so that sheets inserted,
    // moved or deleted around it never make the grid's content land in another sheet.
    TGridSheet* active_ = nullptr;
    bool setUp_ = false;
    bool gridFromForm_ = false;
    int defaultColCount_ = 0;
    int defaultRowCount_ = 0;
    int defaultRowHeight_ = 0;
    int defaultColWidth_ = 0;
};
