#pragma once
// The transfer students' form: for a student who came into the school during the year, per
// subject of the grade, the score brought for each of the twelve monthly examinations. A
// saved score stands in the place of the student's own written scores of that examination.
#include "scores/ScoreEntry.h"

struct TTransferEntryState : TScoreEntryState {
    TTransferEntryState() : TScoreEntryState(15) {}
};
TTransferEntryState& TransferEntryState();
void StartUpJunipsengUnit();

class Tjunipsengform : public TScoreEntryForm {
public:
    explicit Tjunipsengform(TComponent* AOwner);
    ~Tjunipsengform() override;
    AnsiString ClassName() const override { return "Tjunipsengform"; }

    // Column m + 1 holds examination month m.
    static constexpr int FirstMonthCol = 2;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void ComboBox3Change(TObject* Sender);
    void ComboBox4Change(TObject* Sender);
    void DataSource2DataChange(TObject* Sender, TField* Field);
    void FillSubjectRows(const AnsiString& grade) override;
    void ReadTransferScores(int row, int code);
    void WriteTransferScores(int row, int code, const TScoreSlot& slot);
    void StringGrid1GetEditMask(TObject* Sender, int ACol, int ARow, AnsiString& Value);
    void SpeedButton5Click(TObject* Sender);

protected:
    void ReadRow(int row, int code) override { ReadTransferScores(row, code); }
    void WriteRow(int row, int code, const TScoreSlot& slot) override { WriteTransferScores(row, code, slot); }
    void Refill(const TScoreSlot& slot) override { FillSubjectRowsFor(slot); }
    // Names the marks typed for months whose score file is not there: nothing can store them.
    void PrepareSave() override;
    std::vector<TCellField> CellFields(int row) const override;
    AnsiString StoredShown(int col, const AnsiString& raw) const override;
    AnsiString CellShown(int col, int row) const override { return FormatScoreText(StringGrid1->Cells(col, row)); }

private:
    void ShowNobody();
    // [row]: bit m set when month m's file could be read for the row; only those are written.
    std::vector<unsigned> readable_ = std::vector<unsigned>(ScoreGridRows, 0);
};

extern Tjunipsengform* junipsengform;
