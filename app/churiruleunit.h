#pragma once
// The processing rules form: how the suite's modules treat absences and special-skill
// students, the bases and thresholds of the four awards, the examination names printed on
// reports and the examination-month mapping of the four semester examinations.
//
// Every choice goes into the school record the moment it changes (the record stays in edit
// mode while the form is open); the buttons save it. Formulas D and E and the month mapping
// live in the settings file. A save writes what this form changed over what the files hold
// then: a colleague's save made since the form read them stays, and a value both changed is
// asked about.
#include <functional>
#include <optional>
#include <vector>

#include "platform/controls/Buttons.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Spin.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "shared/MergedSave.h"

// Special-skill formulas D and E (list positions), kept between openings of the form for
// the rest of the run; 0 at program start.
extern int SpecialFormulaD;
extern int SpecialFormulaE;

class Tchuriruleform : public TForm {
public:
    // An MDI child of the main window; it shows itself and frees itself when closed. The
    // caller runs AfterConstruction once it is built.
    explicit Tchuriruleform(TComponent* AOwner);
    ~Tchuriruleform() override;
    AnsiString ClassName() const override { return "Tchuriruleform"; }

    TGroupBox* GroupBox1;  // "특기생처리 및 결시처리기준"
    TGroupBox* GroupBox2;  // "특기생 처리기준"
    TGroupBox* GroupBox3;  // "상장수여 기준"
    TGroupBox* GroupBox4;  // "고사명칭 설정(인쇄시)"
    TGroupBox* GroupBox5;  // " [                 ] ", the month mapping

    // Absence rules.
    TComboBox* ComboBox3;   // KONG
    TComboBox* ComboBox2;   // ILL
    TComboBox* ComboBox1;   // SAGO
    TComboBox* ComboBox15;  // SANGGO
    TComboBox* ComboBox4;   // MUDAN
    TComboBox* ComboBox13;  // ETC
    // Special-skill formulas A to E.
    TComboBox* ComboBox5;   // SPC
    TComboBox* ComboBox7;   // BIGO hundreds
    TComboBox* ComboBox16;  // BIGO units
    TComboBox* ComboBox17;  // [spcd] spcdtype
    TComboBox* ComboBox18;  // [spce] spcetype
    // Whole-examination absences.
    TComboBox* ComboBox8;  // ALLKONG
    TComboBox* ComboBox9;  // ALLILL
    TComboBox* ComboBox6;  // ALLETC
    TCheckBox* CheckBox1;  // BG
    TCheckBox* CheckBox2;  // SM
    // Awards: basis and threshold.
    TComboBox* ComboBox10;  // SANG1
    TComboBox* ComboBox11;  // SANG2
    TComboBox* ComboBox12;  // SANG3
    TComboBox* ComboBox14;  // SANG4
    TCSpinEdit* CSpinEdit1;  // SANG1J
    TCSpinEdit* CSpinEdit2;  // SANG2J
    TCSpinEdit* CSpinEdit3;  // SANG3J
    TCSpinEdit* CSpinEdit4;  // SANG4J
    // Examination names GOSA1-GOSA9.
    TEdit* Edit1;
    TEdit* Edit2;
    TEdit* Edit3;
    TEdit* Edit4;
    TEdit* Edit5;
    TEdit* Edit6;
    TEdit* Edit7;
    TEdit* Edit8;
    TEdit* Edit9;
    // Month of the four semester examinations.
    TComboBox* ComboBox19;
    TComboBox* ComboBox20;
    TComboBox* ComboBox21;
    TComboBox* ComboBox22;
    TCheckBox* CheckBox3;  // "회차 지정 사용"

    TSpeedButton* SpeedButton1;  // "닫기"
    TSpeedButton* SpeedButton2;  // "저장"
    TTable* Table1;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox2Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void ComboBox5Change(TObject* Sender);
    void ComboBox6Change(TObject* Sender);
    void ComboBox7Change(TObject* Sender);
    void ComboBox8Change(TObject* Sender);
    void ComboBox9Change(TObject* Sender);
    void ComboBox10Change(TObject* Sender);
    void ComboBox11Change(TObject* Sender);
    void ComboBox12Change(TObject* Sender);
    void ComboBox13Change(TObject* Sender);
    void ComboBox14Change(TObject* Sender);
    void ComboBox15Change(TObject* Sender);
    void ComboBox16Change(TObject* Sender);
    void ComboBox17Change(TObject* Sender);
    void ComboBox18Change(TObject* Sender);
    void ComboBox19Change(TObject* Sender);
    void ComboBox20Change(TObject* Sender);
    void ComboBox21Change(TObject* Sender);
    void ComboBox22Change(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit2Change(TObject* Sender);
    void Edit3Change(TObject* Sender);
    void Edit4Change(TObject* Sender);
    void Edit5Change(TObject* Sender);
    void Edit6Change(TObject* Sender);
    void Edit7Change(TObject* Sender);
    void Edit8Change(TObject* Sender);
    void Edit9Change(TObject* Sender);
    void CSpinEdit1Change(TObject* Sender);
    void CSpinEdit2Change(TObject* Sender);
    void CSpinEdit3Change(TObject* Sender);
    void CSpinEdit4Change(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckBox3Click(TObject* Sender);

    // True once the opening read the school record: until then the controls do not hold it.
    bool RecordLoaded() const { return recordLoaded_; }

private:
    // One value a save writes: a field of the school record, or a settings key.
    struct TSavedValue {
        const char* Label;  // as the form and the question name it
        bool Record;
        TCustomComboBox* List;  // shows the value as its entry, when given
        std::function<std::optional<AnsiString>()> Mine;      // none: the form leaves it alone
        std::function<AnsiString(TDataSet* record)> Stored;   // what the files hold
        std::function<void(const AnsiString&)> Show;          // a colleague's value into the form
        std::function<void(TDataSet* record, const AnsiString&)> Put;  // this form's into the record
    };
    void BuildSavedValues();
    std::vector<std::optional<AnsiString>> FormValues() const;
    // What the files hold now ("" for a missing key; the record's values only once loaded).
    std::vector<AnsiString> FileValues() const;
    void RememberOpened();
    // The form's values over the files as they are now: a value a colleague saved since the
    // form read them stays unless this form changed it too, and then the teacher is asked.
    // False when the teacher chose not to save. The form then shows what the files hold.
    bool SaveMerged();
    void BuildForm();
    // school.dbf of the data folder, its record in edit mode.
    void OpenTable();
    // Drops what the change actions marked (a save wrote what counts) and closes the table.
    void CloseTable();
    void LoadRecord();
    void LoadSettings();
    // The record takes a code or a text at once; nothing when the table is not open.
    void WriteField(const char* field, int code);
    void WriteField(const char* field, const AnsiString& text);
    void ListChanged(TComboBox* list, const char* field);
    void FormulaBCChanged();
    void ThresholdChanged(TCSpinEdit* spin, int digits, const char* field);
    void ExamNameChanged(int k);
    void MonthChanged(int k);
    TEdit* ExamEdit(int k) const;       // k = 1..9
    TComboBox* MonthList(int k) const;  // k = 0..3
    // Set while the form puts loaded values into its controls: their own change events
    // wait, the loading runs the actions once itself.
    bool loading_ = false;
    bool inThreshold_ = false;
    bool recordLoaded_ = false;
    bool closed_ = false;  // saved for closing: the close that follows saves nothing more
    std::vector<TSavedValue> saved_;
    TMergedSave merge_;
};
