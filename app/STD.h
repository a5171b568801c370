#pragma once
// The student register form: the register of one class (80 numbers) typed or corrected in a
// grid and saved to student.dbf; from here the user also starts the NEIS register import
// and the clearing of a grade's register.
#include <vector>

#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "shared/MergedSave.h"

class TstdForm1 : public TForm {
public:
    // An MDI child of the main window; it shows itself and frees itself when closed. The
    // caller runs AfterConstruction once it is built.
    explicit TstdForm1(TComponent* AOwner);
    ~TstdForm1() override;
    AnsiString ClassName() const override { return "TstdForm1"; }

    // Grid columns (row r is number r).
    enum : int {
        colNumber = 0, colName, colStatus, colJumin, colSex, colOrinum, colSkill, colNeisnum,
        colZip, colJuso, colBohoja, colCount
    };
    static constexpr int RowCount = 81;

    TPanel* Panel2;  // the top bar
    TLabel* Label1;  // "학년"
    TComboBox* ComboBox2;
    TLabel* Label2;  // "학반"
    TComboBox* ComboBox3;
    TSpeedButton* SpeedButton1;  // "닫기"
    TSpeedButton* SpeedButton2;  // "저장"
    TSpeedButton* SpeedButton5;  // "나이스 학적 불러오기"
    TSpeedButton* SpeedButton4;  // "학적 초기화"
    TSpeedButton* SpeedButton3;  // "분반파일에서 과년도학적가져오기", never shown
    TPanel* Panel1;  // the input hint of the column
    TStringGrid* StringGrid1;
    TAnimate* Animate1;  // the search animation while a class loads on activation
    TTable* Table2;
    TQuery* Query1;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void ComboBox2Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void StringGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void StringGrid1GetEditMask(TObject* Sender, int ACol, int ARow, AnsiString& Value);
    void StringGrid1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect,
                             TGridDrawState State);

    // The grade's classes into the class list (the first one selected); it becomes the
    // current grade, and the selected class the current class (0 when there is none).
    void FillClassList(int grade);
    // The class's records into the grid; what it shows is then the unsaved-free state.
    void LoadClass(int grade, int cls);
    // Writes the rows typed into since the class was loaded or saved into the current
    // class's slots. False when there is no class to save, or the teacher chose not to save
    // (nothing written). Typed digit codes are saved as the codes they stand for, and a named
    // typed row without status or type is saved as "재학" / "일반학생", as Enter shows it.
    // Of a typed row only the fields that differ from the register as loaded are written over
    // what a colleague saved since; where both changed a field, the teacher is asked. The grid
    // then shows what the register holds.
    bool SaveClass();
    // Codes typed as digits become their words; other unknown texts become empty.
    void ShowCodeWords();
    // A typed named row's empty status and type become "1" (재학, 일반학생).
    void FillDefaults();
    // Whether the grid holds changes not yet in student.dbf (the open editor included).
    bool Modified();

    int CurrentGrade() const { return currentGrade_; }
    int CurrentClass() const { return currentClass_; }
    // Numbers of the last save whose slot had no record: they were not saved.
    const std::vector<int>& UnsavedNumbers() const { return unsaved_; }

protected:
    void DoCreate() override;

private:
    void BuildForm();
    void ClearGrid();
    // The cell as it is saved: a masked cell without a digit is empty.
    AnsiString CellValue(int col, int row) const;
    std::vector<AnsiString> Snapshot() const;
    // Whether the row differs from the class as loaded or last saved.
    bool RowTyped(int row) const;
    // Saves when the grid holds changes; true when nothing is left unsaved.
    bool SaveIfModified();
    // Puts the lists back on the class the grid holds (a change that could not save).
    void SelectShownClass();
    // Saves the shown class before the lists switch to another class; when the save fails or
    // the teacher chose not to save (false), the lists go back to the shown class (and the
    // error goes on).
    bool SaveBeforeSwitch();
    void CommitEditor();
    void ReportSave();
    // The saved values of the grid, field by field (row 1's ten, row 2's...): a cell as the
    // register stores it. Rows not typed into are none when typedOnly is set.
    std::vector<TMergedSave::TValue> FormValues(bool typedOnly) const;
    // The class's slots as records hold them, in FormValues' order; present tells which
    // numbers have a record.
    std::vector<AnsiString> RegisterValues(TDataSet* records, int grade, int cls,
                                           std::vector<char>* present = nullptr) const;
    // The grid's rows whose slot has a record show values (RegisterValues' order).
    void ShowRegisterValues(const std::vector<AnsiString>& values, const std::vector<char>& present);

    int currentGrade_ = 1;
    int currentClass_ = 1;
    bool activated_ = false;  // the first activation has run
    int busy_ = 0;            // inside a load or save: activation changes wait
    std::vector<AnsiString> loaded_;  // the grid as last loaded or saved
    // The last load of the class did not finish: the grid does not hold its records.
    bool loadFailed_ = false;
    // The last save was not made: the teacher chose to go back to the form.
    bool declined_ = false;
    std::vector<int> unsaved_;
    TMergedSave merge_;  // what the grid and the register held when the class was last read
};

// The input-hint texts of the columns, as the bottom panel shows them (96 bytes, padded).
AnsiString StdColumnHint(int col);
