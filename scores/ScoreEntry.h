#pragma once
// What the three score-entry forms share: their layout (choice lists, student list, subject
// grid), choosing grade, class and student, the subject rows, the painting and keys of the
// grid, and the change check that asks before typed rows are dropped.
//
// The grid keeps the slot (examination, grade, class, number) it was filled for: every save
// writes there, whatever the lists show by then. A class without listed students has no slot:
// nothing is read or written for it.
//
// A colleague's copy of the program may save the same slot while the grid shows it: a save
// writes only the fields the form changed since it read them, keeps what the files hold of
// the others, and asks where a colleague saved something else into a field changed here too.
#include <map>
#include <utility>
#include <vector>

#include "platform/controls/Buttons.h"
#include "platform/controls/DBGrids.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "scores/ScoreFiles.h"

constexpr int ScoreGridRows = 100;  // rows 1-99 hold subjects
// The edit mask of a score cell: a space, three digits, the point and two digits.
inline constexpr const char* ScoreEditMask = " 000.00;1;_";

// The state a form class keeps for the whole run; a reopened form finds it as it was left.
struct TScoreEntryState {
    explicit TScoreEntryState(int columns);
    // Back to the program's start values.
    void Reset();
    void ZeroLoaded();

    AnsiString GradeText;
    AnsiString ClassText;
    AnsiString NumberText;
    int SavedClassIndex = 0;
    int SkipNextCheck = 1;
    // [column][row]: each cell's text as last read from the score files.
    std::vector<std::vector<AnsiString>> LoadedCells;
};

// The slot a grid was filled for. Number 0: no student, so no slot.
struct TScoreSlot {
    int Exam = 0;
    int Grade = 0;
    int Class = 0;
    int Number = 0;
    bool Valid() const { return Grade >= 1 && Class >= 1 && Number >= 1 && Number <= kScoreSlotsPerClass; }
};

// The number-cell rule: the trimmed text's first ten characters without spaces, read as a
// number and shown as " %6.2f "; empty unless it starts with a character above the space
// (a signed byte) other than '.'.
AnsiString FormatScoreText(const AnsiString& text);
// The score a cell holds as that rule reads it: what the teacher typed, whatever blanks the
// edit mask left between the digits (" 95 .5" is 95.5). False when it holds none.
bool ReadTypedScore(const AnsiString& text, double& value);
// Whether a cell holds a number as the rule above reads it.
bool ScoreTextPresent(const AnsiString& text);
// " %6.2f " of value + 0.00001: how a stored score is shown.
AnsiString ShowStoredScore(double value);
// The grade's class list items: "01" ... "09", "10", ...
std::vector<AnsiString> ClassItems(int count);
// The examination month of a gosakind text; a text that is not a month 1-12 gives fallback.
int GosaMonth(const AnsiString& text, int fallback);

// One subject's examination file opened for the grid's slot: Open gives nullptr when the
// file is missing, or when the slot's class lies beyond the classes the file holds (such a
// slot has no data and is never written). A file that is there but cannot be opened raises.
std::unique_ptr<TScoreFile> OpenSlotFile(const TScoreSlot& slot, int exam, int code, TScoreFile::TMode mode);

class TScoreEntryForm : public TForm {
public:
    ~TScoreEntryForm() override;

    TPanel* Panel1;
    TLabel* Label1 = nullptr;  // "고사:", with the examination list
    TComboBox* ComboBox1 = nullptr;
    TLabel* Label3;
    TComboBox* ComboBox3;  // grade
    TLabel* Label4;
    TComboBox* ComboBox4;  // class
    TSpeedButton* SpeedButton4;  // "닫기"
    TSpeedButton* SpeedButton5;  // "저장"
    TPanel* Panel3;
    TDBGrid* DBGrid1;
    TPanel* Panel4;
    TStringGrid* StringGrid1;
    TPanel* Panel2;
    TLabel* Label5 = nullptr;
    TTable* Table1;
    TQuery* Query1;
    TDataSource* DataSource2;
    TButton* Button1 = nullptr;

    void RememberClass();
    void RestoreClass(int index);
    void FillClassCombo(const AnsiString& grade);
    void OpenStudents(const AnsiString& grade, const AnsiString& cls);
    // The grid's rows for the grade, the student and the form's examination.
    virtual void FillSubjectRows(const AnsiString& grade) = 0;
    void FormatScoreCell(int col, int row);

    void FormClose(TObject* Sender, TCloseAction& Action);
    virtual void FormCloseQuery(TObject* Sender, bool& CanClose);
    void SpeedButton4Click(TObject* Sender);
    void Button1Click(TObject* Sender);
    virtual void DBGrid1CellClick(TColumn* Column);
    void StringGrid1DrawCell(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
    // Delete empties the current cell, Enter normalises every number cell; both then go one
    // row down.
    virtual void StringGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    const TScoreSlot& FilledSlot() const { return filled_; }
    TScoreEntryState& State() const { return state_; }

protected:
    struct TColumnSpec {
        const char* Title;
        int Width;
    };
    struct TLayout {
        const char* Name;
        const char* Caption;
        std::vector<const char*> ExamItems;  // none: no examination list
        bool WithLabel5 = true;              // else the hint is Panel2's caption
        bool WithButton1 = true;
        std::vector<TColumnSpec> Columns;
        int FixedCols = 0;
    };
    TScoreEntryForm(TComponent* AOwner, TScoreEntryState& state, const TLayout& layout);
    // FormCreate, then the form shows itself as an MDI child (which activates it): the
    // activation finds what the creation set up.
    void DoCreate() override;
    void BuildForm(const TLayout& layout);
    // Titles and widths into the grid (activation does it again, as the form's design does).
    void SetUpGridColumns();
    void ShowHint(const AnsiString& text);

    // ---- Subject rows ----
    // Empties the data cells of columns first-last (all rows) and zeroes LoadedCells.
    void ClearRows(int first, int last);
    // The rows of the grade's subjects from the shared subject table, each read for the slot
    // with ReadRow; a slot without a student shows the subjects without scores.
    void FillSubjectRowsFor(const TScoreSlot& slot);
    virtual void ReadRow(int row, int code) {}
    // A subject's file that exists but could not be read (another copy's save under way, a
    // damaged or half-saved file): its row shows as the form shows a missing file, and once
    // the rows are filled one box says why (not again at the next fills while the reasons stay).
    void NoteUnreadable(const std::exception& e);
    // The subject code a row was filled with (0 for an empty row).
    int RowCode(int row) const;
    int DataRows() const { return StringGrid1->RowCount() - 1; }
    void SetEditing(bool on);
    // The slot of GradeText, ClassText and NumberText for the examination.
    TScoreSlot SlotOf(int exam) const;
    // The shared subject table from subname.dbf of the year's data folder, which is rebuilt
    // first. Records outside grades 1-3 and codes 0-99 are skipped.
    void LoadSharedSubjects();
    // The current student's BUN as text ("" when the list is empty).
    AnsiString CurrentNumber() const;

    // ---- The change check ----
    // Columns compared with LoadedCells; all of them hold numbers unless IsNumberColumn says.
    int firstCompared_ = 0;
    int lastCompared_ = -1;
    virtual bool IsNumberColumn(int col) const { return true; }
    // Turns shown texts into what a save writes (absence labels into digits).
    virtual void PrepareSave() {}
    // Writes one row into the slot. Raises when the row cannot be written (the file is there
    // but cannot be opened or written, or a value does not fit its field).
    virtual void WriteRow(int row, int code, const TScoreSlot& slot) = 0;
    // Mode 0 asks first (another selection is about to be shown); mode 1 is the save button.
    void SaveRows(int mode);
    // Writes the fields changed since the rows were read; names the subjects that could not
    // be written and the typed marks that were not stored, else reports success.
    void WriteAllRows(const TScoreSlot& slot, bool report);

    // ---- What the files held when the rows were read ----
    // A field of the score files that a grid cell shows.
    struct TCellField {
        int Col;
        int Exam;
        const char* Field;
    };
    // The fields of the row's cells that a save may write.
    virtual std::vector<TCellField> CellFields(int row) const { return {}; }
    // How the grid shows column col's field holding these bytes.
    virtual AnsiString StoredShown(int col, const AnsiString& raw) const { return raw; }
    // What cell (col, row) holds, in the terms StoredShown gives.
    virtual AnsiString CellShown(int col, int row) const { return StringGrid1->Cells(col, row); }
    // The read operations note the bytes each field held (the base a save compares with).
    void NoteBase(int row, int col, const AnsiString& raw);
    // Whether the cell differs from what its field held when the row was read.
    bool ChangedHere(int row, int col) const;
    // For a field changed here, with what the file holds now under the save's lock and what
    // the form would write: whether to write it. A colleague's value saved since stays unless
    // the teacher chose this form's value over exactly that value.
    bool Choose(int row, int col, const AnsiString& now, const AnsiString& mine);
    // After a save that kept a colleague's value in a field of the row over the form's own.
    virtual void KeptColleaguesValue(int row) {}
    void ReportUnsaved(const std::vector<AnsiString>& subjects);
    // Why a typed mark was left out of a save.
    enum TUnstoredReason { usNoScoreFile, usUnreadableFile, usBelowOwnScore };
    // Notes the mark of cell (col, row) as left out (WriteRow and what runs before it); the
    // save that follows names it instead of reporting success.
    void NoteUnstored(int col, int row, TUnstoredReason why);
    void ReportUnstored();
    // The grid shows what the score files now hold for the slot.
    virtual void Refill(const TScoreSlot& slot) = 0;

    // ---- Choosing ----
    // The class list's text, "00" when it shows nothing.
    AnsiString ListClassText() const;
    // Activation: the grade's class 01 and its first student, then the grid's columns.
    void RestartAtFirstClass();
    // The grade of the list, its classes and the chosen class's students.
    void ShowChosenGrade();
    // The class of the list and its students.
    void ShowChosenClass();
    // "...    1학년    01반    번호: 3    성명: ..." for the current student.
    AnsiString StudentLine(const AnsiString& head) const;
    void FocusGrid();

    void CommitEditor();
    void MoveDown();

    TScoreEntryState& state_;
    TScoreSlot filled_;
    std::vector<AnsiString> unreadable_;  // the reasons of this fill, each once
    AnsiString toldUnreadable_;           // what the last fills said: said again only once changed
    std::vector<TColumnSpec> columns_;
    bool closing_ = false;

private:
    struct TUnstoredMark {
        AnsiString What;  // "과학 4월 72.00"
        TUnstoredReason Why;
    };
    std::vector<TUnstoredMark> unstored_;

    struct TFieldBase {
        bool Known = false;
        AnsiString Shown, Raw;
    };
    std::vector<std::vector<TFieldBase>> bases_;  // [row][col]
    // Per (row, col): the colleague's bytes the teacher was asked about, and whether this
    // form's value was chosen over them.
    struct TAnswer {
        AnsiString Theirs;
        bool Mine;
    };
    std::map<std::pair<int, int>, TAnswer> answers_;
    // What each field the save went through holds once it stands: the new bases.
    struct TSettled {
        int Row, Col;
        AnsiString Raw;
        bool Overruled;  // the teacher kept the colleague's value
    };
    std::vector<TSettled> settled_;
    // Asks, before the save takes its locks, about the fields changed here that a colleague
    // saved something else into since; false when there was nothing new to ask.
    bool AskAboutColleagues(const TScoreSlot& slot);
    // One pass of the save under its locks; false when a colleague saved again since the
    // question, so that the pass was put back and is to be asked about again.
    bool WriteChangedRows(const TScoreSlot& slot, bool report);
};
