#pragma once
// The setup forms run on the main window of a started program in a folder of their own.
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBTables.h"
#include "tests/support/FormsFixture.h"

namespace setuptest {

class SetupFormsTest : public formstest::FormsTest {
protected:
    // Logs in for the year with a school of these class counts; returns the main window.
    TMainForm* Start(int year = 2012, int classes1 = 3, int classes2 = 3, int classes3 = 3);

    // A form of the program, created as the menu creates it.
    template <class F>
    F* Open() {
        auto* f = new F(Application);
        f->AfterConstruction();
        return f;
    }
    // Runs a command of the main window, as its menu item does.
    void RunCommand(void (TMainForm::*command)(TObject*));
    // Runs the event loop until the form is gone (it frees itself on close).
    bool Freed(TComponent* form);

    // A text key of the settings file as it is on disk ("" when missing).
    AnsiString Setting(const AnsiString& section, const AnsiString& ident) const;
    bool HasSetting(const AnsiString& section, const AnsiString& ident) const;
    // A field of the year's school record, as another reader sees it.
    AnsiString SchoolField(const AnsiString& field) const;

    TMainForm* main = nullptr;
};

// What the user does: pick an item of a list, type a key, press a key.
void Choose(TCustomComboBox* list, int index);
void PressKey(TWinControl* c, Word key);
void TypeChar(TWinControl* c, char ch);

}  // namespace setuptest
