#pragma once
// What the written-score and the performance-assessment imports share: a subject's list of
// every class as the national system exports it (rows by student number, columns by class),
// read into a grid of numbers by classes, the examination, grade and subject it is for, and
// the walk over the grid's filled cells that a save writes.
#include <vector>

#include "platform/controls/Grids.h"
#include "platform/db/DBTables.h"
#include "scores/ImportForm.h"
#include "scores/ImportStaging.h"
#include "scores/ScoreFiles.h"

class ZIzeDavudaVeda;

constexpr int kImportSubjectCodes = 30;

// What an import unit keeps for the whole run, whichever instance of its form is open.
struct TClassImportState {
    explicit TClassImportState(int startExam) : StartExam(startExam) { Reset(); }
    // Back to the program's start values.
    void Reset();

    int StartExam;
    int Exam = 5;          // 1-12
    int Grade = 1;         // 1-3
    int GradeIndex = 0;    // the grade list's position
    int SubjectCode = 0;   // 0: the grade has no subject to save into
    int SubjectIndex = 0;  // the subject list's remembered position
    // [grade 1-3][code 1-30]: names (at most 19 bytes) and short codes (at most 9 bytes) from
    // subname.dbf; a load adds to them and never empties them.
    AnsiString Names[4][kImportSubjectCodes + 1];
    AnsiString ShortCodes[4][kImportSubjectCodes + 1];
    // The subject code of each item of the subject list.
    std::vector<int> Codes;
};

// The grade a title line names: the first of "1학년", "2학년", "3학년" in that order that the
// text holds as a word of its own, not as the end of a year ("2012학년도" names no grade).
// 0 when none.
int TitleGrade(const AnsiString& text);

// One filled cell of a loaded grid, with the slot its row label and class heading give.
struct TSheetScoreCell {
    int Col = 0, Row = 0;
    int Class = 0, Number = 0;
    AnsiString Text;  // trimmed, full-width digits read as the digits they are
    TImportCellKind Kind = TImportCellKind::Value;
};
// The grid's filled cells, rows 1 on and columns 1 on, in row order, whose slot is class
// 1-30 and number 1-80. A label holding "/" within its first five bytes names class and
// number itself (3/12); otherwise the number is the label's and the class the heading's of
// row 0, or of the last row from 11 on whose label holds "번호" (a second group of classes).
// kinds: the grid's cells that are no Value, by (row, column).
std::vector<TSheetScoreCell> SheetScoreCells(TStringGrid* grid, const TImportCellKinds& kinds = {});

// The text with the full-width digits, point and signs of an input method's full-width mode
// ("９５．５") as their ASCII forms; every other character as it stands.
AnsiString HalfWidthDigits(const AnsiString& text);

// A cell text that reads whole as a number with a sign first ("-3.5"): a number no score
// can be, which the saves leave out instead of taking it for a word.
bool IsSignedNumber(const AnsiString& text);

// Why a value of the sheet was left out: the slot keeps what it held.
enum class TRefusal : unsigned char {
    BeyondClasses,  // a class the score file has no records for
    TooWide,        // a value that does not fit its field
    Signed,         // a number with a sign first (below zero): no score
    Error,          // an error value (#DIV/0!, as an average over no items gives)
    Truth,          // TRUE or FALSE
    Date,
    Time,
};
inline constexpr int RefusalKinds = 7;

// The text of a value for a field of the kind; false, and the cell's value refused as too
// wide in the report, when it does not fit.
struct TImportSaveReport;
bool ImportNumberText(TScoreFileKind kind, const AnsiString& field, double value, const TSheetScoreCell& cell,
                      TImportSaveReport& report, AnsiString& text);

// What a save could not write; the forms say so instead of reporting success.
struct TImportSaveReport {
    struct TRefused {
        TRefusal Why;
        int Class, Number;
        AnsiString Text;
    };
    int Written = 0;
    AnsiString FileFailed;  // the score file that could not be made or opened
    // The values left out, in the sheet's order, and how many of each kind.
    std::vector<TRefused> Refused;
    int Count(TRefusal why) const { return counts_[int(why)]; }
    void Refuse(TRefusal why, const TSheetScoreCell& cell);
    // A cell that is no score whatever its text holds (an error, a truth value, a date, a
    // time) or a number below zero is refused; true then.
    bool RefuseNoScore(const TSheetScoreCell& cell);
    AnsiString TableFailed;  // why a table the save changes could not be changed
    // Why the save could not finish: then nothing of it stands, every file as it was.
    AnsiString Unfinished;
    // What the save changed beside the sheet's values, said after the closing message when
    // the save stands ("\r\n" and its lines).
    AnsiString Note;
    bool Clean() const { return FileFailed.empty() && TableFailed.empty() && Unfinished.empty() && Refused.empty(); }
    // Ends the save: commits it when nothing kept it from finishing, else puts every file
    // back and notes why.
    void Finish(TScoreSave& save);
    // The closing message: done when clean and a value was stored, a warning when none was,
    // else what was left out, how many of each kind
    // and the class and number of each (in a box that scrolls where they are many); the note
    // after either when the save stands.
    void Show(const AnsiString& doneText) const;

private:
    int counts_[RefusalKinds] = {};
};

class TClassSheetImportForm : public TImportForm {
public:
    ~TClassSheetImportForm() override;

    TLabel* Label3;              // "작업파일:"
    TLabel* Label4;              // the loaded file's name
    TGroupBox* GroupBox1;        // "복사대상"
    TLabel* Label5;
    TComboBox* ComboBox1;  // examination
    TLabel* Label1;
    TComboBox* ComboBox3;  // grade
    TLabel* Label2;
    TComboBox* ComboBox4;  // subject
    TStringGrid* StringGrid1;
    TQuery* Query1;
    ZIzeDavudaVeda* ZIzeDavudaVeda1;  // the staging grid, never shown

    AnsiString GosaKindText;  // the setting as read at creation

    void FormCreate(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void LoadSubjects();

    // The row filter: slots 1 to Count of one line of the sheet.
    void FilterRow(const TImportFields& fields);
    // Before the first line: the grid emptied but for (0, 0) and (1, 0). After the lines:
    // the grid sized to the lines taken and the widest of them.
    void StartRows();
    void FinishRows();

    TClassImportState& State() const { return state_; }
    // The visible grid's cells that are no Value, as the last load found them, by (row, column).
    const TImportCellKinds& CellKinds() const { return cellKinds_; }

protected:
    struct TLayout {
        const char* Name;
        const char* Caption;
        const char* CaptionPrefix;  // of the form's caption while a file is read
        const char* Hint;           // the bottom line: where the list comes from
        bool CheckExtension;        // a name without ".xls" is refused
    };
    TClassSheetImportForm(TComponent* AOwner, TClassImportState& state, const TLayout& layout);
    TWinControl* MainGrid() const override { return StringGrid1; }
    // A subject line's first field, after the subject list followed it.
    virtual void SubjectLine(const AnsiString& field) {}
    // The save's common start: a file loaded, a subject to save into, the question answered
    // Yes. question is asked with the caption "사용자 확인".
    bool ReadyToSave(const AnsiString& question);

    TClassImportState& state_;
    TLayout layout_;
    TImportCellKinds cellKinds_;
    bool rowsStarted_ = false;
    int rowsTaken_ = 0;
    int widestRow_ = 0;
};
