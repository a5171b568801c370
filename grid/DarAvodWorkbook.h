#pragma once
// The grid's multi-sheet workbook control: a row of sheet tabs along the bottom and the
// active sheet's grid over the rest. Each sheet keeps its cells, current cell, scroll
// position, sort column and sizes in a grid of its own, which shows while the sheet is
// active and is hidden otherwise; a click on a tab asks OnSheetChange, then shows that
// sheet. The control works the same before it has a window (the import fills it hidden).
// Its border is a band of BorderWidth pixels inside its bounds.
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
    const AnsiString& Name() const { return name_; }
    // The tab caption follows at once.
    void SetName(const AnsiString& Value);
    // The sheet's cells; owned by the sheet, shown by the control while the sheet is active.
    ZIzeDavudaVeda* Grid() const { return grid_.get(); }
    int Tag = 0;

private:
    AnsiString name_;
    std::unique_ptr<ZIzeDavudaVeda> grid_;
};

class TGridSheetCollection : public TCollection {
public:
    explicit TGridSheetCollection(TDarAvodWorkbook* Workbook);
    AnsiString ClassName() const override { return "TGridSheetCollection"; }
    TDarAvodWorkbook* GetOwner() const { return workbook_; }
    // A new sheet at the end.
    TGridSheet* Add() { return static_cast<TGridSheet*>(TCollection::Add()); }
    // Index from 0; outside the sheets raises EListError.
    TGridSheet* GetItem(int Index) const { return static_cast<TGridSheet*>(Items(Index)); }
    // Every sheet goes; the workbook is left without an active sheet.
    void Clear();

protected:
    void Update(TCollectionItem* Item) override;
    void Notify(TCollectionItem* Item, int Action) override;

private:
    TDarAvodWorkbook* workbook_;
    // Sheets still being built: their names are not there yet for the tabs.
    int building_ = 0;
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
    // Three sheets, "Sheet 1" to "Sheet 3", the first one active; 320 × 150.
    explicit TDarAvodWorkbook(TComponent* AOwner);
    ~TDarAvodWorkbook() override;
    AnsiString ClassName() const override { return "TDarAvodWorkbook"; }

    TGridSheetCollection* GetSheets() const { return sheets_.get(); }
    // From 0; -1 while no sheet is active.
    int ActiveSheet() const { return activeSheet_; }
    // Shows that sheet and selects its tab; an index outside the sheets is ignored.
    void SetActiveSheet(int Index);
    // The active sheet's grid, none while no sheet is active.
    ZIzeDavudaVeda* Grid() const;
    // Appends a sheet and makes it active.
    void AddSheet(const AnsiString& Name);
    // Puts a new sheet at Index and makes it active; an index outside the sheets is ignored.
    void InsertSheet(int Index, const AnsiString& Name);
    // Removes that sheet; the first sheet becomes active, or none when none is left.
    void RemoveSheet(int Index);

    TTabSet* TabSet() const { return tabSet_; }
    TTabLook* TabLook() const { return tabLook_.get(); }
    TSheetChangeEvent OnSheetChange;

    // 2.8.8.2, the bytes from the highest down.
    static int GetVersionNr() { return (2 << 24) | (8 << 16) | (8 << 8) | 2; }
    AnsiString GetVersion() const;
    void SetVersion(const AnsiString&) {}

protected:
    // The border band, in the frame's blue-grey; the grid and the tabs cover the rest.
    void Paint() override;

private:
    friend class TGridSheetCollection;
    friend class TGridSheet;
    // Tabs in step with the sheets, the active sheet's grid the one shown.
    void SheetChange();
    void TabChange(int NewTab, bool& AllowChange);
    void TabLookChange();
    // A new sheet's grid joins the control, hidden.
    void Adopt(ZIzeDavudaVeda* Grid);
    std::unique_ptr<TGridSheetCollection> sheets_;
    std::unique_ptr<TTabLook> tabLook_;
    TTabSet* tabSet_ = nullptr;
    int activeSheet_ = 0;
};
