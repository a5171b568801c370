#pragma once
// The password form: sets the password the log-in asks for, with the user's name and
// description, or switches the password off. Everything goes to [PWD] of the settings file.
#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "skin/Zo_controls.h"

class Tpwdchgform : public TForm {
public:
    // An MDI child of the main window; it shows itself and frees itself when closed. The
    // caller runs AfterConstruction once it is built.
    explicit Tpwdchgform(TComponent* AOwner);
    ~Tpwdchgform() override;
    AnsiString ClassName() const override { return "Tpwdchgform"; }

    TPanel* Panel1;  // the title bar
    TLabel* Label1;
    TLabel* Label2;
    TLabel* Label3;  // "새암호"
    TLabel* Label4;  // "새암호확인"
    TLabel* Label5;  // "사용자 이름:"
    TLabel* Label6;  // "사용자 설명:"
    TEdit* ed_pwd1;
    TEdit* ed_pwd2;
    TEdit* ed_username;
    TEdit* ed_userexplain;
    TSpeedButton* SpeedButton2;  // "닫기"
    TSpeedButton* SpeedButton1;  // "저장"
    TZoSkinButton* SeSkinButton1;  // "암호 사용 안함"

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void UpdateControlItems(TObject* Sender);
    void ed_pwd1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ed_pwd1KeyPress(TObject* Sender, char& Key);
    void ed_pwd2KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ed_pwd2KeyPress(TObject* Sender, char& Key);
    void ed_usernameKeyPress(TObject* Sender, char& Key);
    void ed_userexplainKeyPress(TObject* Sender, char& Key);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SeSkinButton1Click(TObject* Sender);

private:
    void BuildForm();
    void FocusNext(TWinControl* from);
    void EnableBox(TEdit* box, bool enabled);
    // The mismatch message; empties the confirmation and puts the focus back into it.
    void RefuseMismatch();
    // Refuses (with its message) a box that is empty; true when it is.
    bool RefuseEmpty(TEdit* box, const AnsiString& message);
};
