#pragma once
// The special-skill students' form: for one examination, grade, class and student, per
// subject, the stored written scores and the combined written score the student is to have;
// Enter splits the typed score into the addition SPC, a raised JU and TSUM.
#include "scores/ScoreEntry.h"

constexpr int SpecialSubjectCodes = 30;

struct TSpecialEntryState : TScoreEntryState {
    TSpecialEntryState() : TScoreEntryState(15) {}
    int ExamNumber = 4;
    // [grade 1-3][code 1-30]: subjects whose short code has two characters or more.
    AnsiString ShortCodes[4][SpecialSubjectCodes + 1];
    AnsiString Names[4][SpecialSubjectCodes + 1];
};
TSpecialEntryState& SpecialEntryState();
void StartUpSpcinUnit();

// The split of a typed combined score e over the stored gek, ju and spc: the student's own
// written score is gek + ju - spc. Fails (false) when e is below it.
struct TSplitScores {
    double Ju = 0, Spc = 0, Tsum = 0;
};
bool SplitCombinedScores(double gek, double ju, double spc, double e, TSplitScores& out);

class TspcinForm : public TScoreEntryForm {
public:
    explicit TspcinForm(TComponent* AOwner);
    ~TspcinForm() override;
    AnsiString ClassName() const override { return "TspcinForm"; }

    enum : int { colCode, colName, colGek, colJu, colSil, colSpc, colTsum, colRead, colTyped, colCount };

    TTable* spctype;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void DataSource2DataChange(TObject* Sender, TField* Field);
    void FillSubjectRows(const AnsiString& grade) override;
    void ReadScoreRecord(int row, int code);
    void SplitCombinedScore(int row);
    void SaveScores(int mode);
    void StringGrid1SelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);
    void StringGrid1Click(TObject* Sender);
    void StringGrid1KeyDown(TObject* Sender, Word& Key, TShiftState Shift) override;
    void StringGrid1GetEditMask(TObject* Sender, int ACol, int ARow, AnsiString& Value);
    void SpeedButton5Click(TObject* Sender);
    // Closing saves the typed rows as a selection change does.
    void FormCloseQuery(TObject* Sender, bool& CanClose) override;

protected:
    void ReadRow(int row, int code) override { ReadScoreRecord(row, code); }
    void WriteRow(int row, int code, const TScoreSlot& slot) override;
    // The rows show what the files now hold, a colleague's saves included; typed scores stay.
    void Refill(const TScoreSlot& slot) override;
    // The stored fields of a row with a typed score; shown and compared as stored.
    std::vector<TCellField> CellFields(int row) const override;
    // The typed score no longer matches what the row holds: it goes, as a refused one does.
    void KeptColleaguesValue(int row) override;

private:
    void ShowNobody();
    void ShowTypedColumn();
    void EditableIn(int row);
    enum TSplitResult { srNone, srSplit, srBelowOwnScore };
    // Splits the row's typed score into the shown JU, SPC and TSUM; srNone when the row has
    // no typed score or no card read.
    TSplitResult SplitRow(int row);
    void SplitPendingScores();
    // [row]: the typed text the row's shown JU, SPC and TSUM were split from ("" none).
    std::vector<AnsiString> splitFrom_ = std::vector<AnsiString>(ScoreGridRows);
    // While the rows are filled, what they read is what a save compares with; a row read
    // again later (Delete, a split) keeps that, so that a colleague's save since is seen.
    bool filling_ = false;
};

extern TspcinForm* spcinForm;
