#pragma once
// The performance-assessment import: one subject's scores of one assessment item for every
// class, as the national system lists them, into that item of the performance file of an
// examination, grade and subject, with each student's total and mean of the items filled.
#include "scores/ClassSheetImport.h"

TClassImportState& ShcopyState();
void StartUpShcopyUnit();

// The item's name in a subject line's first field: what follows "영역" and the three bytes
// after it (or the first six bytes), up to "영역만점", trimmed; cut on whole characters.
AnsiString PerformanceItemName(const AnsiString& field);
// The value a score cell writes: the number at its start, a leading "(" read as "0"; false
// for a text that starts with neither a digit nor "(" (the item is emptied).
bool PerformanceCellValue(const AnsiString& text, double& value);

class Tshcopyform1 : public TClassSheetImportForm {
public:
    explicit Tshcopyform1(TComponent* AOwner);
    ~Tshcopyform1() override;
    AnsiString ClassName() const override { return "Tshcopyform1"; }

    TLabel* Label6;
    TComboBox* ComboBox2;  // item position 1-20
    TLabel* Label7;
    TEdit* Edit1;  // item name

    void FormCreate(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);

protected:
    void SubjectLine(const AnsiString& field) override;

private:
    // The item's position and name beside the other choices where the panel has room, else on
    // a second row of the box (the panel grows, the work file moves below it).
    void PlaceItemChoices();
};

extern Tshcopyform1* shcopyform1;
