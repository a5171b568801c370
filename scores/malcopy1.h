#pragma once
// The semester-grade import: one class's semester-end list from the national system, read
// through the project's workbook engine into a score grid (with hidden achievement and rank
// grids); each sheet subject is mapped to one of the school's subjects, and a save writes
// every student's score, achievement level and rank into the semester-grade files.
#include <vector>

#include "grid/BaseGrid.h"
#include "scores/ClassSheetImport.h"

class ZIzeDavudaVeda;

// The unit's choices for the whole run.
struct TSemesterImportState {
    int Grade = 1;
    int Class = 1;
    int ClassIndex = 0;
};
TSemesterImportState& MalcopyState();
void StartUpMalcopyUnit();

// The active sheet of a workbook file from its first to its last used row and column, each
// cell as it is displayed (number formats applied; cells a merge covers empty), the cells of
// a row joined by tabs. A file it cannot read is refused as every import refuses it
// (RefuseUnreadableWorkbook).
std::vector<AnsiString> SheetTextLines(const AnsiString& fileName);

// The level code of an achievement text: from 2012 on in grade 1, letters (arts subjects
// "음악", "미술", "체육" A 5, B 3, C 1; others A 5 .. E 1); otherwise the exact words "수" 5 ..
// "가" 1, "우수" 5, "보통" 3, "미흡" 1; 0 for anything else.
int AchievementLevel(const AnsiString& achievement, const AnsiString& subject, int settingsYear, int grade);
// A rank text such as 5(2)/30: rank, students sharing it (1 without "("), students ranked.
struct TRankText {
    int Rank = 0, Ties = 1, Count = 0;
};
TRankText ParseRankText(const AnsiString& text);
// The name a sheet subject is looked up by: "기술..." as "기술가정", "name[재량]" as name.
AnsiString LookupSubjectName(const AnsiString& subject);

class Tmalcopyform1 : public TImportForm {
public:
    explicit Tmalcopyform1(TComponent* AOwner);
    ~Tmalcopyform1() override;
    AnsiString ClassName() const override { return "Tmalcopyform1"; }

    TLabel* Label1;
    TComboBox* ComboBox3;  // grade
    TLabel* Label2;
    TComboBox* ComboBox4;  // class
    TLabel* Label3;
    TComboBox* ComboBox1;  // semester
    TLabel* Label4;        // the loaded file's name
    ZIzeDavudaVeda* StringGrid1;  // scores, shown
    ZIzeDavudaVeda* StringGrid2;  // achievements
    ZIzeDavudaVeda* StringGrid3;  // ranks
    TQuery* Query1;
    TTable* Table1;

    AnsiString GosaKindText;

    void FormCreate(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void StringGrid1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid1GetEditorType(TObject* Sender, int ACol, int ARow, TEditorType& AEditor);
    void StringGrid1HasComboBox(TObject* Sender, int ACol, int ARow, bool& HasComboBox);

    // The sheet's lines into the grids (the load's parsing, after the grids were emptied).
    void ParseLines(const std::vector<AnsiString>& lines);

protected:
    TWinControl* MainGrid() const override;

private:
    ZIzeDavudaVeda* MakeGrid(const char* name, bool visible);
    void FillClassBox(int grade);
    void MapSubject(int col, int row, const AnsiString& subject);
    int SettingsYear() const;
};

extern Tmalcopyform1* malcopyform1;
