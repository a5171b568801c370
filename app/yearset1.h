#pragma once
// The processing-year form: sets the processing year without a new log-in, saves it in the
// settings file and seeds the year's folder from the table templates.
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TyearsetForm1 : public TForm {
public:
    // An MDI child of the main window; it shows itself and frees itself when closed. The
    // caller runs AfterConstruction once it is built.
    explicit TyearsetForm1(TComponent* AOwner);
    AnsiString ClassName() const override { return "TyearsetForm1"; }

    TLabel* Label1;  // "처리년도를 설정하세요"
    TComboBox* ComboBox1;
    TButton* BitBtn1;  // "설정"

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

private:
    void BuildForm();
};

// The years of the list: item i is the year FirstListedYear + i.
inline constexpr int FirstListedYear = 2007;
inline constexpr int LastListedYear = 2020;
