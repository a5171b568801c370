#pragma once
// The register clearing dialog ("명렬표 초기화"): empties the student register for one
// grade, once a verified copy of the whole table is in the data folder's BackUp folder.
#include <functional>

#include "controls/VekCombo.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "skin/Zo_controls.h"

class TStuClearF : public TForm {
public:
    // A new dialog for every use; the callers show it modally and it frees itself when it
    // closes. The caller runs AfterConstruction once it is built.
    explicit TStuClearF(TComponent* owner);
    ~TStuClearF() override;
    AnsiString ClassName() const override { return "TStuClearF"; }

    TGroupBox* GroupBox1;  // "[ 조건 선택 ]"
    TLabel* Label1;        // "학년 : "
    TVekComboBox* ComboBox_Hak;
    TLabel* Label2;
    TLabel* Label3;
    TZoSkinButton* Button_Clear;  // "초기화 시작"
    TZoSkinButton* Button_Close;  // "닫   기"
    TQuery* Query1;

    void FormCreate(TObject* Sender);
    void Button_ClearClick(TObject* Sender);
    void Button_CloseClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // Copies student.dbf of the data folder into BackUp under a name no earlier backup
    // has, and checks the copy against the table byte for byte. Returns the copy's path,
    // or "" when there is no sound copy (a partial one is removed).
    static AnsiString BackUpRegister();

private:
    void BuildForm();
};

// The dialog open now, if any (the last one created).
extern TStuClearF* StuClearF;

// The copy step of the backup (from, to); it must not replace an existing file. nullptr
// restores the default, the platform's CopyFile. Tests make it fail or cut the copy short.
using TBackupCopy = std::function<bool(const AnsiString& from, const AnsiString& to)>;
void SetBackupCopyForTesting(TBackupCopy copy);
