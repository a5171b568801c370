#pragma once
// The absentee form: for one examination, grade, class and student, per subject of the
// grade, the kind of absence from the written and from the performance test and the
// recognised scores that stand in for them; a save writes them with the combined score.
#include "scores/ScoreEntry.h"

// The labels the grid shows for the absence digits 0-9 (7-9 are not used).
extern const char* const AbsenceLabels[10];
extern const char* const AbsenceLegend;  // "1=공결/2=병결/..."

// The combined score of a row: h and t the written and performance absence codes (1-5 absent,
// 6 counts as present), e and s the recognised scores, gek, ju and sil what the file holds.
double ComputeHapsan(int h, int t, double e, double s, double gek, double ju, double sil);

// The unit's state: the form's choices and what its grid last read, kept for the whole run.
struct TAbsenceEntryState : TScoreEntryState {
    TAbsenceEntryState() : TScoreEntryState(10) {}
    AnsiString ExamText = "5";
};
TAbsenceEntryState& AbsenceEntryState();
// Program start: the state's start values.
void StartUpSkjumipUnit();

class Tksjumipform : public TScoreEntryForm {
public:
    explicit Tksjumipform(TComponent* AOwner);
    ~Tksjumipform() override;
    AnsiString ClassName() const override { return "Tksjumipform"; }

    enum : int { colCode, colName, colStatus, colWrittenKind, colWritten, colPerformanceKind, colPerformance, colCount };

    int CurCol = 0;
    int CurRow = 0;
    AnsiString GosaKindText;  // the setting as read at creation

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void DataSource2DataChange(TObject* Sender, TField* Field);
    void FillSubjectRows(const AnsiString& grade) override;
    void ReadAbsenceRecord(int row, int code);
    void ShowAbsenceLabels();
    void UpdateEditing(int col, int row);
    void AbsenceLabelsToCodes();
    void WriteAbsenceRecord(int row, int code, const TScoreSlot& slot);
    void StringGrid1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid1Click(TObject* Sender);
    void StringGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift) override;
    void StringGrid1KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void StringGrid1GetEditMask(TObject* Sender, int ACol, int ARow, AnsiString& Value);
    void SpeedButton5Click(TObject* Sender);
    void DBGrid1CellClick(TColumn* Column) override;

protected:
    bool IsNumberColumn(int col) const override { return col == colWritten || col == colPerformance; }
    void PrepareSave() override;
    void ReadRow(int row, int code) override { ReadAbsenceRecord(row, code); }
    void WriteRow(int row, int code, const TScoreSlot& slot) override { WriteAbsenceRecord(row, code, slot); }
    void Refill(const TScoreSlot& slot) override;
    std::vector<TCellField> CellFields(int row) const override;
    AnsiString StoredShown(int col, const AnsiString& raw) const override;
    AnsiString CellShown(int col, int row) const override;

private:
    void ShowColumnHint(int col);
    void Fill(const TScoreSlot& slot);
};

extern Tksjumipform* ksjumipform;
