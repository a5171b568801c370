/*
 * Builds a small dialog with a year list and a button, and selects the current processing year
 * when the form is created. A click on the button makes the chosen year current, saves it, seeds
 * its folder and closes the form, in that order. List positions and years are converted through
 * FirstListedYear in both directions.
 */
#include "app/yearset1.h"

#include "app/Main.h"
#include "app/YearFolder.h"
#include "shared/FormSupport.h"
#include "shared/ZvCommon.h"

TyearsetForm1::TyearsetForm1(TComponent* AOwner) : TForm(AOwner) { BuildForm(); }

void TyearsetForm1::BuildForm() {
    SetUniqueName(this, "yearsetForm1");
    SetCaption("처리년도 설정");
    SetBorderStyle(bsDialog);
    SetBorderIcons({biSystemMenu});
    SetPosition(poMainFormCenter);
    SetClientSize(260, 120);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetBounds(24, 16, 200, 16);
    Label1->SetCaption("처리년도를 설정하세요");

    ComboBox1 = MakeList(this, this, "ComboBox1", 24, 44, 120);
    for (int year = FirstListedYear; year <= LastListedYear; ++year)
        ComboBox1->Items()->Add(IntToStr(year) + "년도");
    // The drop-down is as long as the list, so the 14 years from 2007 to 2020 show without
    // scrolling.
    ComboBox1->SetDropDownCount(ComboBox1->Items()->Count());

    BitBtn1 = MakeButton(this, this, "BitBtn1", "설정", 160, 42, 75);
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    // The style comes last, when the controls and handlers are in place, because an MDI child
    // shows itself.
    SetFormStyle(fsMDIChild);
}

void TyearsetForm1::FormCreate(TObject*) {
    ComboBox1->SetItemIndex(1);
    // The same reading as the start-up's: a text that is no year leaves the year as it is.
    ReadProcessingYearSetting(VEDivIniFile);
    // The year 2010 gives index 3. A year before 2007 or after 2020 gives -1, no selection, and
    // BitBtn1Click then returns early.
    const int index = ProcessingYear - FirstListedYear;
    ComboBox1->SetItemIndex(index >= 0 && index < ComboBox1->Items()->Count() ? index : -1);
}

void TyearsetForm1::FormActivate(TObject*) {
    ShowWebPanel(false);
}

void TyearsetForm1::BitBtn1Click(TObject*) {
    // No year chosen (the settings named one outside the list): nothing to set.
    const int index = ComboBox1->ItemIndex();
    if (index < 0) return;
    // The year must be set before the next call, which is given only the file and not the year to
    // write.
    SetProcessingYear(FirstListedYear + index);
    WriteProcessingYearSetting(VEDivIniFile);
    SeedYearFolder(ProcessingYear, TSeedPath::YearForm);
    ShowWebPanel(true);
    Close();
}

void TyearsetForm1::FormClose(TObject*, TCloseAction& Action) { Action = caFree; }
