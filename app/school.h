#pragma once
// The school basic data form: the school's name (typed, or picked from the school directory),
// region, postal code, address, telephone, principal and vice principal, the classes of each
// grade, the rank basis, the card type with its samples and the card reader's settings.
//
// It edits the one record of school.dbf and writes the reader settings (ReaderSet.ini) and
// the [screen] section of VEDiv.ini. Most choices go into the record the moment they change;
// "저장" and closing post it. A save writes what this form changed over what the files hold
// then: a colleague's save made since the form opened stays, and a value both changed is asked
// about.
#include <functional>
#include <optional>
#include <vector>

#include "controls/VekCombo.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "shared/MergedSave.h"

// Kept between openings of the form for the rest of the run.
// The reading-screen kind (0 half screen, 1 full screen); 1 at program start.
extern int ReadingScreenKind;
// The card type last chosen or loaded (1-66); its sample is what "카드종류별 카드이미지보기"
// shows.
extern int CurrentCardType;

class TschoolForm1 : public TForm {
public:
    // An MDI child of the main window, maximised; it shows itself and frees itself when
    // closed. The caller runs AfterConstruction once it is built (OpenSchoolForm1 does).
    explicit TschoolForm1(TComponent* AOwner);
    ~TschoolForm1() override;
    AnsiString ClassName() const override { return "TschoolForm1"; }

    TSpeedButton* SpeedButton1;  // "닫기"
    TSpeedButton* SpeedButton2;  // "저장"
    TLabel* Label17;             // the warning about the last classes

    TGroupBox* GroupBox1;  // the school
    TDBEdit* DBEdit1;      // SNAME
    TButton* BitBtn3;      // "학교명 검색"
    TLabel* Label14;       // "(입력은 학교명 더블클릭)"
    TComboBox* ComboBox13; // region 0-18 (0 = "선택해주세요")
    TEdit* DBEdit2;        // postal code, kept in VEDiv.ini [screen] zipcode
    TDBEdit* DBEdit3;      // JUSO
    TDBEdit* DBEdit4;      // TEL
    TDBEdit* DBEdit5;      // JANG
    TDBEdit* DBEdit6;      // GAM

    TGroupBox* GroupBox2;     // "끝반 및 처리기준 설정"
    TCSpinEdit* CSpinEdit1;   // ONEEND
    TCSpinEdit* CSpinEdit2;   // TWOEND
    TCSpinEdit* CSpinEdit3;   // THREEEND
    TComboBox* ComboBox2;     // rank basis: GITA - 1

    TGroupBox* GroupBox3;      // card and reader
    TComboBox* ComboBox1;      // card type - 1
    TLabel* Label22;           // "(사용자정의는 61번)"
    TButton* BitBtn4;          // "카드종류별 카드이미지보기"
    TLabel* Label23;           // "카드종류수", shown for card type 62 only
    TComboBox* ComboBox12;     // card kinds "1".."5"
    TVekComboBox* ComboBox6;   // reader model 0-11 (9-11 image scanners)
    TComboBox* ComboBox7;      // port "COM1".."COM4"
    TComboBox* ComboBox4;      // speed "9600", "19200", "38400"
    TComboBox* ComboBox9;      // parity
    TComboBox* ComboBox10;     // data bits
    TComboBox* ComboBox11;     // stop bits
    TButton* BitBtn1;          // shows the switch-setting picture
    TComboBox* ComboBox5;      // reading-screen kind
    TCheckBox* CheckBox1;      // "스캐너 감도조절버튼 숨기기", scanners only

    TDBGrid* DBGrid1;  // the directory's schools matching the name
    TImage* Image1;    // the speed-switch settings, in DBGrid1's place

    // Never shown: the decimal rounding loaded from BIGO, and the search log.
    TComboBox* ComboBox3;
    TPanel* Panel1;
    TMemo* Memo1;

    TTable* Table1;  // school.dbf of the data folder
    TQuery* Query1;  // the school directory
    TDataSource* DataSource1;
    TDataSource* DataSource2;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void DBGrid1DblClick(TObject* Sender);
    void DBGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DBGrid1DrawColumnCell(TObject* Sender, const TRect& Rect, int DataCol, TColumn* Column,
                               TGridDrawState State);
    void DBEdit1Change(TObject* Sender);
    void DBEdit1Click(TObject* Sender);
    void DBEdit1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DBEdit3KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DBEdit4KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DBEdit5KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void DBEdit6KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ComboBox1Change(TObject* Sender);
    void ComboBox1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ComboBox2Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void ComboBox6Enter(TObject* Sender);
    void ComboBox7Change(TObject* Sender);
    void CSpinEdit1Change(TObject* Sender);
    void CSpinEdit2Change(TObject* Sender);
    void CSpinEdit3Change(TObject* Sender);
    void Image1Click(TObject* Sender);
    void Image1DblClick(TObject* Sender);

    // True once the opening read the record to its end. Until then the controls do not hold
    // the record, so neither saving nor closing writes them over it.
    bool Loaded() const { return loaded_; }

private:
    // One value a save writes: a settings key ('V' VEDiv.ini, 'R' ReaderSet.ini) or a field
    // of the school record ('S').
    struct TSavedValue {
        const char* Label;  // as the question names it
        char File;
        const char* Section;
        const char* Ident;
        TCustomComboBox* List;  // shows the value as its entry (value - Offset), when given
        int Offset;
        std::function<std::optional<AnsiString>()> Mine;  // none: the form leaves it alone
        std::function<void(const AnsiString&)> Show;      // a colleague's value into the form
    };
    void BuildSavedValues();
    std::vector<std::optional<AnsiString>> FormValues();
    // What the files hold now, as the form reads them ("" for a missing key).
    std::vector<AnsiString> FileValues() const;
    void RememberOpened();
    // The form's values over the files as they are now (only the record's for closing): a
    // value a colleague saved since the form opened stays unless this form changed it too,
    // and then the teacher is asked. The files are read again under the save's lock after
    // every answer, so a save made while the question was up is kept, and a value changed
    // again there is asked about again. False when the teacher chose not to save. *writing is
    // set once the files may start to change.
    bool SaveMerged(bool settings, bool* writing = nullptr);
    // A settings key the form writes at once: it is no colleague's change.
    void NoteWritten(const char* ident, const AnsiString& value);
    bool PostOnClosing();
    void BuildForm();
    void ShowSearchList();
    void ShowSwitchPicture();
    // Runs the directory query for the name edit's text on the ini folder's directory.
    void SearchSchools();
    // Opens the directory query on a folder's MHISCH.DBF; an engine error is shown and
    // leaves the list empty.
    void OpenDirectory(const AnsiString& database);
    void LimitClassCount(TCSpinEdit* spin);
    std::vector<TSavedValue> saved_;
    TMergedSave merge_;  // what the form and the files held when it last read them
    bool loaded_ = false;
    bool closing_ = false;
    AnsiString loadError_;
};

// The menu's "학교기본자료": brings the open school form forward, or creates one (owned by the
// application) when none is open. Returns the form.
TschoolForm1* OpenSchoolForm1();
// Puts back the settings and the school record that a killed save of the form left half
// written (the form does it when it opens; the start-up before it reads them).
void PutBackKilledSchoolSave();
