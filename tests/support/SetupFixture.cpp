#include "tests/support/SetupFixture.h"

#include "platform/classes/IniFiles.h"
#include "shared/SchoolRecord.h"

namespace setuptest {

TMainForm* SetupFormsTest::Start(int year, int classes1, int classes2, int classes3) {
    formstest::WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", classes1, classes2, classes3);
    main = StartUp(PickYearAndOk(year));
    dialogs->Calls.clear();
    return main;
}

void SetupFormsTest::RunCommand(void (TMainForm::*command)(TObject*)) {
    // Called through a local pointer: gcc 12's vptr check, given a member pointer call on a
    // data member from a base class, checks an object pointer it never loaded when the
    // member function is not virtual, so the tests stopped there under the sanitizers.
    TMainForm* form = main;
    (form->*command)(nullptr);
}

bool SetupFormsTest::Freed(TComponent* form) {
    const AnsiString name = form->Name();
    return RunUntil([&] { return Application->FindComponent(name) != form; });
}

AnsiString SetupFormsTest::Setting(const AnsiString& section, const AnsiString& ident) const {
    return TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").ReadString(section, ident, "");
}

bool SetupFormsTest::HasSetting(const AnsiString& section, const AnsiString& ident) const {
    return TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").ValueExists(section, ident);
}

AnsiString SetupFormsTest::SchoolField(const AnsiString& field) const {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(school::kTableName);
    t.Open();
    return t.FieldByName(field)->AsString();
}

void Choose(TCustomComboBox* list, int index) {
    list->SetItemIndex(index);
    if (list->OnChange) list->OnChange(list);
}

void PressKey(TWinControl* c, Word key) {
    c->Perform(WM_KEYDOWN, key, 0);
    if (key == VK_RETURN) c->Perform(WM_CHAR, '\r', 0);
}

void TypeChar(TWinControl* c, char ch) { c->Perform(WM_CHAR, WPARAM(Byte(ch)), 0); }

}  // namespace setuptest
