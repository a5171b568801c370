#pragma once
// What every import form has: an MDI child that hides the main window's web panel while it
// is active, the flat buttons "닫기", "불러오기", "저장하기" on its top panel, the hint panel at
// its bottom, the open dialog of the exports and the file-copy animation.
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class TAnimate;

// What a load names: the form's caption, the work file's label (when the form has one) and
// the dialog's file name, which the save takes for "a file was loaded". Taken before the
// dialog; a load that does not end with Loaded() (a file that cannot be read, a name that is
// refused) puts them back, so the form keeps naming the file whose rows it shows.
class TLoadNames {
public:
    TLoadNames(TForm* form, TLabel* label, TOpenDialog* dialog);
    ~TLoadNames();
    TLoadNames(const TLoadNames&) = delete;
    TLoadNames& operator=(const TLoadNames&) = delete;
    void Loaded() { loaded_ = true; }
    // Puts them back now (before the load's message shows).
    void PutBack();
    // The form emptied its rows before the load failed: it then names no file, as when
    // it opened (caption, and the dialog's name as the form set it).
    void ShowsNoFile(const AnsiString& caption, const AnsiString& dialogName);

private:
    TForm* form_;
    TLabel* label_;
    TOpenDialog* dialog_;
    AnsiString caption_, labelText_, fileName_;
    bool loaded_ = false;
};

class TImportForm : public TForm {
public:
    TPanel* Panel1;
    TSpeedButton* SpeedButton1;  // "닫기"
    TSpeedButton* SpeedButton2;  // "불러오기"
    TSpeedButton* SpeedButton3;  // "저장하기"
    TPanel* Panel3;
    TOpenDialog* OpenDialog1;
    TAnimate* Animate1;

    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);

protected:
    TImportForm(TComponent* AOwner, const char* name, const char* caption, int topHeight, const char* hint);
    void DoCreate() override;
    // The size it opens restored with holds its whole top panel (the warnings beside the
    // choices reach past the usual width): nothing is cut off at the form's edge.
    void FitTopPanel();
    void StartAnimation();
    void StopAnimation();
    // The grid that activation focuses.
    virtual TWinControl* MainGrid() const = 0;
    int buttonsRight_ = 0;  // the top panel's first free x after the buttons
};
