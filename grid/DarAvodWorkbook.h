#pragma once
// The grid's multi-sheet workbook control, as far as the grid import and export use it: a
// collection of named sheets, one of them active, whose grid the import fills and the
// export reads. Until the control has its window and sheet tabs, each sheet keeps its cells
// in a grid of its own, and the active sheet's grid is the control's grid.
#include <memory>

#include "grid/DarAvod.h"

class TDarAvodWorkbook;

class TGridSheet : public TCollectionItem {
public:
    explicit TGridSheet(TCollection* Collection);
    ~TGridSheet() override;
    AnsiString ClassName() const override { return "TGridSheet"; }
    AnsiString DisplayName() const override { return name_; }
    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& Value);
    // The sheet's cells; hidden, owned by the sheet.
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
    void Notify(TCollectionItem* Item, int Action) override;

private:
    TDarAvodWorkbook* workbook_;
};

class TDarAvodWorkbook : public TComponent {
public:
    // Three sheets, "Sheet 1" to "Sheet 3", the first one active.
    explicit TDarAvodWorkbook(TComponent* AOwner);
    ~TDarAvodWorkbook() override;
    AnsiString ClassName() const override { return "TDarAvodWorkbook"; }

    TGridSheetCollection* GetSheets() const { return sheets_.get(); }
    // From 0; -1 while no sheet is active.
    int ActiveSheet() const { return activeSheet_; }
    // Shows that sheet; an index outside the sheets is ignored.
    void SetActiveSheet(int Index);
    // The active sheet's grid, none while no sheet is active.
    ZIzeDavudaVeda* Grid() const;
    void AddSheet(const AnsiString& Name);

private:
    friend class TGridSheetCollection;
    std::unique_ptr<TGridSheetCollection> sheets_;
    int activeSheet_ = 0;
};
