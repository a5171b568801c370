#pragma once
// The school form on a year folder of its own: school.dbf and the directory seeded from the
// templates, the settings files in the program folder's ini folder, an MDI frame to live in.
#include <map>
#include <string>

#include "app/school.h"
#include "tests/support/FormsFixture.h"

namespace schooltest {

class SchoolTest : public formstest::FormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A plain MDI frame as the application's main form (no web panel), made on first need.
    void MakeFrame();
    // Opens the form the way the menu does; the frame is made first when there is none.
    TschoolForm1* Open();
    // Clicks "닫기" and runs the event loop until the form is freed; false when it stayed.
    // When it is expected to stay, the loop runs only briefly.
    bool CloseWithButton(TschoolForm1* f, bool expectFreed = true);

    // school.dbf of the year: fields set and posted, fields read back from the file.
    void SetFields(const std::map<std::string, AnsiString>& fields);
    AnsiString Field(const char* name);

    // The settings files of the ini folder.
    void WriteReaderSet(const std::string& body) { dir.Write("ini/ReaderSet.ini", "[Set]\r\n" + body); }
    void WriteScreen(const std::string& body) { dir.Write("ini/VEDiv.ini", "[screen]\r\n" + body); }
    AnsiString ReaderSet(const char* ident);  // "" when the key is missing
    AnsiString Screen(const char* ident);

    // A user's choice in a list: the selection, then the list's change event.
    static void Choose(TCustomComboBox* list, int index);
    // Enter in a control.
    static void PressEnter(TWinControl* c);

    int beeps = 0;
    TForm* frame = nullptr;
};

}  // namespace schooltest
