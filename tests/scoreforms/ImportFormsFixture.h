#pragma once
// The class-sheet imports on a started program: a scripted file dialog, a sheet given as
// lines of tab-separated cells, and the score files and dab.dbf read back.
#include <string>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "scores/ClassSheetImport.h"
#include "scores/ScoreFiles.h"
#include "tests/scoreforms/ScoreFormsFixture.h"
#include "tests/support/ScriptedSpreadsheet.h"

namespace scoreformstest {

// Installs itself as the file-dialog service; every dialog takes the next queued name
// (cancelled when none is queued) and is recorded.
class TScriptedFileDialogs : public IFileDialogService {
public:
    TScriptedFileDialogs() : previous_(SetFileDialogService(this)) {}
    ~TScriptedFileDialogs() override { SetFileDialogService(previous_); }
    bool Execute(TFileDialogRequest& r) override;
    std::vector<AnsiString> Names;
    std::vector<TFileDialogRequest> Asked;

private:
    IFileDialogService* previous_;
};

// The national-system export fixtures and their script.
inline const std::string NatImportFixtures = ZV_SOURCE_DIR "/tests/scoreforms/fixtures-natimport/";
// A fixture's used range as the workbook engine displays it, one tab-joined line per row.
std::vector<std::string> FixtureLines(const std::string& name);

// The exports of cells that hold no score (make_kind_fixtures.sh), by the program that wrote
// them: LibreOffice alone works the average over no items out to an error (the others keep
// no result, an empty cell), and gnumeric's truth values show as the engine words them.
struct TKindsFixture {
    const char* Producer;  // "xlwt", "lo", "gnumeric"
    bool Averaged;
    const char *TrueText, *FalseText;
    // kinds_<form>_<producer>.xls
    std::string File(const char* form) const { return std::string("kinds_") + form + "_" + Producer + ".xls"; }
    // The closing message of a save of it: 3 values stored, tooWide the value too wide for the
    // score file in class 3, number 3.
    AnsiString ClosingMessage(const char* tooWide) const;
};
extern const TKindsFixture KindsFixtures[3];

class ImportFormsTest : public ScoreFormsTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Grade 2 of 12 classes; its subjects 국어 (01), 수학 (02), 영어 (05), 영어회화 (06).
    void StartGrade2();
    // Loads the lines (cells joined by tabs) as the used range of a chosen file, which a
    // scripted spreadsheet program answers; rows are padded to the widest.
    void LoadLines(TClassSheetImportForm* f, const std::vector<std::string>& lines,
                   const AnsiString& name = "C:\\neistext\\list.xls");
    // Loads a fixture file as the teacher would with no spreadsheet program to drive: copied
    // into the data's neistext folder, chosen in the dialog and read by the workbook engine.
    void LoadFixtureFile(TClassSheetImportForm* f, const std::string& fixture, const std::string& as = {});
    // The same with the real converter at hand (not the recording service the forms run
    // under), for a file the engine's reader leaves to it; named as, when given.
    void LoadFixtureFileConverting(TClassSheetImportForm* f, const std::string& fixture, const std::string& as = {});
    // Yes to the question, then the save button's handler.
    template <class F>
    void SaveYes(F* f) {
        dialogs->QueueAnswer(IDYES);
        f->SpeedButton3Click(nullptr);
    }
    // A field of a slot of a score file, as the file holds it ("<beyond>" past its end).
    std::string FieldOf(TScoreFileKind kind, const AnsiString& path, int cls, int number, const AnsiString& field) const;
    // The rows of records of a file read by dbfread ('|' between fields).
    std::vector<std::string> ReadBack(const AnsiString& path, const std::vector<int>& records);
    AnsiString LastMessage() const;
    // The closing message of a save of the newer error cells (errors_<form>.xlsx): 3 values
    // stored, 6 errors named.
    static AnsiString NewerErrorsMessage();
    // Closes the form with its 닫기 button and waits until it is gone.
    template <class F>
    void CloseForm(F* f) {
        formstest::ClickControl(f->SpeedButton1);
        EXPECT_TRUE(Freed(f));
    }

    TScriptedFileDialogs files;
    zvtest::TScriptedSpreadsheets programs;
    int beeps = 0;
};

}  // namespace scoreformstest
