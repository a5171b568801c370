#pragma once
// A program folder of its own for each test, with the table templates, the application and
// the screen, scripted message boxes and processes, and a scripted log-in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/databaseconectunit.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "shared/ZvCommon.h"
#include "tests/support/TestSupport.h"

namespace formstest {

// A program file carrying version data (major.minor.release.build), as the launcher does.
std::string ProgramFileWithVersion(Word major, Word minor, Word release, Word build);

// Sets the fields of school.dbf in a folder (a program path ending in '\').
void WriteSchoolRecord(const AnsiString& folder, const AnsiString& name, int classes1,
                       int classes2, int classes3, int readerType = 1);

// Sets fields of a slot's record in the folder's student.dbf (the record must be there).
void PutStudentFields(const AnsiString& dataFolder, int grade, int cls, int number,
                      const std::vector<std::pair<const char*, AnsiString>>& fields);

// A JPEG of one colour, and a glyph BMP: a square of colour on the see-through magenta.
void WriteSolidJpeg(const std::string& nativePath, int width, int height, TColor color);
void WriteGlyph(const std::string& nativePath, TColor color);

// A left click at the middle of a control, as the mouse gives it: a speed button or a
// self-drawn control gets the mouse messages, a push, check or radio button's window
// takes the press and the release (and the focus) and clicks.
void ClickControl(TControl* c);

// Per-channel distance of two colours (JPEG pictures come back a little off).
int ColorDistance(TColor a, TColor b);

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The start-up with its log-in; the script acts on the dialog once it shows. Returns the
    // main window (owned by the application).
    TMainForm* StartUp(std::function<void(Tdatabaseconectform&)> script);
    // A log-in script that picks the year and presses OK (no password set).
    static std::function<void(Tdatabaseconectform&)> PickYearAndOk(int year);

    // Runs the event loop until pred() holds or about ten seconds passed.
    bool RunUntil(const std::function<bool()>& pred);
    // The texts of the message boxes shown so far.
    std::vector<AnsiString> MessageTexts() const;

    zvtest::TTempProgramFolder dir;
    std::unique_ptr<zvtest::TScriptedDialogs> dialogs;
    std::unique_ptr<zvtest::TRecordingProcesses> processes;
    std::vector<int> haltCodes;
    bool online = false;
    int scriptRuns = 0;

private:
    std::unique_ptr<TTimer> watchdog_;
};

}  // namespace formstest
