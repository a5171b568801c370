#pragma once
// The log-in dialog: the processing year, the database engine check, the engine's shared
// memory settings, the year folder, and the user's password when one is set.
#include <functional>

#include "controls/VekCombo.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "skin/Zo_controls.h"

class Tdatabaseconectform : public TForm {
public:
    explicit Tdatabaseconectform(TComponent* AOwner);
    ~Tdatabaseconectform() override;
    AnsiString ClassName() const override { return "Tdatabaseconectform"; }

    TImage* Image1;
    TLabel* Label1;  // "처리년도:"
    TVekComboBox* VekComboBox1;
    TLabel* Label2;  // "사용자암호:"
    TEdit* Edit1;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* Label5;
    TZoSkinButton* SpeedButton1;   // "확인"
    TZoSkinButton* SpeedButton2;   // "종료"
    TZoSkinButton* SeSkinButton3;  // "원격 A/S 신청"
    TZoSkinButton* SeSkinButton4;  // "메신저 A/S 신청"
    TTimer* Timer1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SeSkinButton3Click(TObject* Sender);
    void SeSkinButton4Click(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void Timer1Timer(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    // Nothing but a matching password (or the application ending) closes the dialog: a close
    // request of the window system must not let the start-up go on without a user.
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // True when the log-in may go on: the engine opens the table template, or its error is
    // one the engine lives with, or the engine's installer was already offered this run.
    bool CheckDatabaseEngine();
    // The engine's shared memory values, both "4096".
    void FixEngineSharedMemory();

    void Dispatch(TMessage& Message) override;

protected:
    void DoCreate() override;

private:
    void BuildForm();
    bool accepted_ = false;  // the password matched
};

// The web addresses of the maker's site the dialog and the main window open.
extern const char* const MakerSite;
extern const char* const RemoteSupportDownload;
extern const char* const MessengerSupportDownload;

// The engine check offers the installer once per run; this forgets that it did.
void ResetDatabaseEngineCheck();

// A script run once the dialog is on screen, from inside its modal loop, as a user would
// act on it (tests). nullptr removes it.
void SetLogInScript(std::function<void(Tdatabaseconectform& Dialog)> script);
