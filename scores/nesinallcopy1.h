#pragma once
// The NEIS student-record import: one grade's register list, exported from the national
// system as a spreadsheet (one or more files), is loaded into a grid, checked, and saved into
// student.dbf: the grade's personal fields are emptied and every listed student's name,
// status, postal code, address and change date written into the slot of their grade, class
// and number.
#include <vector>

#include "controls/VekPanel.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"

class ZIzeDavudaVeda;
struct TImportFields;

// The register status code of a NEIS change type ("전입" 2, "편입" 3, ...; 8 when none of the
// texts is in it).
int NeisChangeTypeCode(const AnsiString& changeType);

class Tneisallcopyform1 : public TForm {
public:
    // An MDI child of the main window; it shows itself and frees itself when closed. The
    // caller runs AfterConstruction once it is built.
    explicit Tneisallcopyform1(TComponent* AOwner);
    ~Tneisallcopyform1() override;
    AnsiString ClassName() const override { return "Tneisallcopyform1"; }

    // Columns of the grid as the save reads them.
    enum : int { colStatus, colChange, colDate, colGrade, colClass, colNumber, colName, colZip, colJuso, colCount };

    TPanel* Panel1;  // the tool strip
    TSpeedButton* SpeedButton1;  // "닫기"
    TSpeedButton* SpeedButton2;  // "불러오기"
    TSpeedButton* SpeedButton3;  // "저장하기"
    TSpeedButton* SpeedButton4;  // "명렬표 초기화"
    TStringGrid* StringGrid1;
    TVekPanel* HelpPanel;
    TLabel* HelpText;
    ZIzeDavudaVeda* ZIzeDavudaVeda1;  // the staging grid, never shown
    TOpenDialog* OpenDialog1;
    TAnimate* Animate1;
    TTable* Table1;

    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);

    // The rows kept by the last load (the grid's rows 1 onward).
    int KeptRows() const { return kept_; }

protected:
    void DoCreate() override;

private:
    void BuildForm();
    // Loads one file; false when its name is refused (the load ends).
    bool LoadFile(const AnsiString& fileName);
    // Writes a file's kept lines into the grid from row kept_ + 1 on.
    void WriteKeptLines(const std::vector<std::vector<AnsiString>>& lines);
    void StartAnimation();
    void CloseLoad();
    // The writing itself; the message it ends with.
    AnsiString Save();

    int kept_ = 0;      // K: rows kept in this load
    int maxFields_ = 0;  // M: the most fields of a kept row
    // The extent of what loads wrote into the grid (the grid keeps cells behind its counts).
    int writtenRows_ = 0, writtenCols_ = 0;
};

extern Tneisallcopyform1* neisallcopyform1;
