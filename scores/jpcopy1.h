#pragma once
// The written-score import: one subject's written-test results of every class, as the
// national system lists them, into the examination score file of an examination, grade and
// subject; the answer key of that examination gets its default totals when it has none.
#include "scores/ClassSheetImport.h"

TClassImportState& JpcopyState();
void StartUpJpcopyUnit();

class Tjpcopyform1 : public TClassSheetImportForm {
public:
    explicit Tjpcopyform1(TComponent* AOwner);
    ~Tjpcopyform1() override;
    AnsiString ClassName() const override { return "Tjpcopyform1"; }

    TLabel* Label6;  // the warnings beside the choices
    TLabel* Label7;
    TTable* Table1;  // dab.dbf

    void SpeedButton3Click(TObject* Sender);

private:
    // The warnings beside the choices where the panel has room for them, else on a row of
    // their own below the work file (the panel grows for it), so that they show whole.
    void PlaceWarning();
    // The examination's answer key gets objective 0, subjective and total 100 when its total
    // is below 0.1; none there changes nothing.
    void ResetAnswerKey(const TClassImportState& st);
};

extern Tjpcopyform1* jpcopyform1;
