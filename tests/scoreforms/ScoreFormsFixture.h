#pragma once
// The score-entry forms on the main window of a started program: the year's subjects,
// students and score files made for each case, the forms opened from their menu items.
#include <functional>
#include <string>
#include <vector>

#include "scores/ScoreEntry.h"
#include "tests/support/SetupFixture.h"
#include "tests/support/TestSupport.h"

namespace scoreformstest {

using zvtest::TWatchingDialogs;

struct TStudent {
    int Grade, Class, Number;
    AnsiString Name;
    int Status;     // JAEHAK
    int Skill = 1;  // SKILL
};

class ScoreFormsTest : public setuptest::SetupFormsTest {
protected:
    static constexpr int Year = 2012;

    // The year with these class counts; the main window shown.
    void StartYear(int classes1 = 3, int classes2 = 2, int classes3 = 1);
    // subname.dbf of the year: rows of grade, code, short code, name, in table order.
    void Subjects(const std::vector<std::vector<AnsiString>>& rows);
    void Students(const std::vector<TStudent>& students);
    // A new examination file of the grade's class count (or classes when given).
    void MakeScoreFile(int exam, int grade, int code, int classes = -1);
    // Writes the text at the start of a field of a slot.
    void PutField(int exam, int grade, int code, int cls, int number, const AnsiString& field,
                  const AnsiString& text);
    // The bytes of a field of a slot as the file holds them.
    std::string Field(int exam, int grade, int code, int cls, int number, const AnsiString& field) const;
    std::string ScoreFileBytes(int exam, int grade, int code) const;
    std::string ScoreFileRel(int exam, int grade, int code) const;

    // Runs the menu command and waits until its form is the active child.
    template <class F>
    F* OpenForm(void (TMainForm::*command)(TObject*)) {
        RunCommand(command);
        F* form = nullptr;
        RunUntil([&] {
            form = dynamic_cast<F*>(main->ActiveMDIChild());
            return form != nullptr;
        });
        return form;
    }
    // Closes a form with its 닫기 button and waits until it is gone.
    void CloseWithButton(TScoreEntryForm* f);

    // Runs python3 with dbfread on a score file; the rows (fields joined by '|') of the
    // record indexes asked for. Empty when dbfread cannot be run.
    std::vector<std::string> DbfreadRows(int exam, int grade, int code, const std::vector<int>& records);
    // The same for any table of the program folder (rel uses '/').
    std::vector<std::string> DbfreadRowsOf(const std::string& rel, const std::vector<int>& records);
    bool HaveDbfread();
};

// "  12.50 " and the like as grids show scores.
AnsiString Shown(double v);
// "%8.4f" of v + 0.00001, as the files hold scores.
std::string Stored(double v);

}  // namespace scoreformstest
