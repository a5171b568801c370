/*
 * Sets up a program folder with year 2010 for each test, then drives the school form and reads
 * back what it stored. The table and ini helpers open their files anew on each call, so they see
 * saved values and not what a form still holds.
 */
#include "tests/school/SchoolFixture.h"

#include "app/YearFolder.h"
#include "platform/classes/IniFiles.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/DBTables.h"
#include "shared/SchoolRecord.h"

namespace schooltest {

void SchoolTest::SetUp() {
    FormsTest::SetUp();
    SetProgramFolder(dir.AnsiPath());
    SetProcessingYear(2010);
    SeedYearFolder(2010, TSeedPath::YearForm);
    ReadingScreenKind = 1;
    CurrentCardType = 1;
    SetMessageBeepHandler([this](unsigned) { ++beeps; });
}

void SchoolTest::TearDown() {
    // The handler captures this fixture, so it is cleared before the teardown goes on.
    SetMessageBeepHandler(nullptr);
    FormsTest::TearDown();
}

void SchoolTest::MakeFrame() {
    if (frame) return;
    frame = Application->CreateForm<TForm>();
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 1200, 900);
    frame->Show();
}

TschoolForm1* SchoolTest::Open() {
    // A test that already has a main form keeps it; otherwise the frame takes that place.
    if (!Application->MainForm()) MakeFrame();
    return OpenSchoolForm1();
}

bool SchoolTest::CloseWithButton(TschoolForm1* f, bool expectFreed) {
    bool freed = false;
    f->OnDestroy = [&freed](TObject*) { freed = true; };
    formstest::ClickControl(f->SpeedButton1);
    int rounds = 0;
    // With expectFreed false the wait ends at the condition's 21st check, and a form still open
    // then gives false.
    const bool gone = RunUntil([&] { return freed || (!expectFreed && ++rounds > 20); }) && freed;
    // The handler refers to a local, so a surviving form must drop it; a freed one must not be
    // touched.
    if (!gone) f->OnDestroy = nullptr;
    return gone;
}

void SchoolTest::SetFields(const std::map<std::string, AnsiString>& fields) {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(school::kTableName);
    t.Open();
    for (const auto& [name, value] : fields) school::WriteText(&t, name.c_str(), value);
    t.Post();
    t.Close();
}

AnsiString SchoolTest::Field(const char* name) {
    TTable t(nullptr);
    t.SetDatabaseName(DataFolder);
    t.SetTableName(school::kTableName);
    t.Open();
    AnsiString v = school::ReadText(&t, name);
    t.Close();
    return v;
}

AnsiString SchoolTest::ReaderSet(const char* ident) {
    TIniFile ini(IniFolder + "ReaderSet.ini");
    // A missing entry reads as an empty string, just like an empty one.
    return ini.ReadString("Set", ident, "");
}

AnsiString SchoolTest::Screen(const char* ident) {
    TIniFile ini(IniFolder + "VEDiv.ini");
    return ini.ReadString("screen", ident, "");
}

void SchoolTest::Choose(TCustomComboBox* list, int index) {
    list->SetItemIndex(index);
    // Setting the index from code does not raise OnChange, so it is called here as a user's pick
    // would.
    if (list->OnChange) list->OnChange(list);
}

void SchoolTest::PressEnter(TWinControl* c) {
    // Only the control's own handler runs; no key message is sent.
    Word key = VK_RETURN;
    if (c->OnKeyDown) c->OnKeyDown(c, key, TShiftState());
}

}  // namespace schooltest
