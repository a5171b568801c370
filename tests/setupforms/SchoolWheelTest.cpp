// The school form on a small screen scrolls under the wheel; its lists that the teacher only
// scrolled past keep their choice, so closing the form stores the settings as they were.
#include "app/YearFolder.h"
#include "app/school.h"
#include "platform/db/DBTables.h"
#include "platform/testing/QtDriver.h"
#include "shared/SchoolRecord.h"
#include "tests/support/FormsFixture.h"

namespace {

class SchoolWheel : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        SetProgramFolder(dir.AnsiPath());
        SetProcessingYear(2010);
        SeedYearFolder(2010, TSeedPath::YearForm);
    }
    AnsiString Field(const char* name) {
        TTable t(nullptr);
        t.SetDatabaseName(DataFolder);
        t.SetTableName(school::kTableName);
        t.Open();
        AnsiString v = school::ReadText(&t, name);
        t.Close();
        return v;
    }
    // The form in the main window restored on an 800x600 screen, where it is taller than its
    // client.
    TschoolForm1* OpenOnASmallScreen() {
        TForm* frame = Application->CreateForm<TForm>();
        frame->SetFormStyle(fsMDIForm);
        frame->SetBounds(0, 0, 800, 560);
        frame->Show();
        TschoolForm1* f = OpenSchoolForm1();
        qtdrv::ProcessEvents();
        return f;
    }
    void SetField(const char* name, const AnsiString& value) {
        TTable t(nullptr);
        t.SetDatabaseName(DataFolder);
        t.SetTableName(school::kTableName);
        t.Open();
        school::WriteText(&t, name, value);
        t.Post();
        t.Close();
    }
};

TEST_F(SchoolWheel, TheWheelOverTheReaderListScrollsTheFormAndLeavesTheReader) {
    SetField(school::SNAME, "한울예시중학교");
    SetField(school::ZIP, "16");
    SetField(school::RTYPE, "2");
    TschoolForm1* f = OpenOnASmallScreen();
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->NonClientInsets().Right, 0) << "the form scrolls at this size";
    // Something else has the focus, as after a click in the name.
    f->DBEdit1->SetFocus();
    qtdrv::ProcessEvents();
    const int reader = f->ComboBox6->ItemIndex();
    ASSERT_EQ(reader, 1);
    const int top = f->ScrollPos(SB_VERT);
    // Five notches down with the pointer over the reader list, as the form scrolls past it.
    const TPoint at = f->ComboBox6->ClientToScreen({f->ComboBox6->Width() / 2, f->ComboBox6->Height() / 2});
    for (int i = 0; i < 5; ++i) qtdrv::ScreenWheel(f, at.X, at.Y, -120);
    EXPECT_EQ(f->ComboBox6->ItemIndex(), reader) << "the reader stays";
    EXPECT_GT(f->ScrollPos(SB_VERT), top) << "the form scrolled";

    bool freed = false;
    f->OnDestroy = [&freed](TObject*) { freed = true; };
    formstest::ClickControl(f->SpeedButton1);
    ASSERT_TRUE(RunUntil([&] { return freed; }));
    EXPECT_EQ(Trim(Field(school::RTYPE)), "2") << "closing stores the reader as it was";
}

// The school list is taller than the form's view here. A click on a school leaves the form
// where it is, so that the second click of a double click lands on the same school; Tab and
// Shift+Tab go on from the list to the form's other controls.
TEST_F(SchoolWheel, TheSchoolListStaysUnderTheMouseAndLetsTabPass) {
    SetField(school::SNAME, "한울");
    TschoolForm1* f = OpenOnASmallScreen();
    ASSERT_NE(f, nullptr);
    ASSERT_GT(f->DBGrid1->Top() + f->DBGrid1->Height(), f->ClientHeight()) << "the list reaches past the view";
    f->DBEdit1->SetFocus();
    qtdrv::ProcessEvents();
    const int top = f->ScrollPos(SB_VERT);
    const TPoint at = f->DBGrid1->ClientToScreen({60, 40});
    qtdrv::ScreenMouse(f, 0, at.X, at.Y);
    qtdrv::ScreenMouse(f, 1, at.X, at.Y);
    qtdrv::ScreenMouse(f, 2, at.X, at.Y);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(f->DBGrid1->Focused());
    EXPECT_EQ(f->ScrollPos(SB_VERT), top) << "the click scrolled the form under the pointer";

    for (unsigned mods : {unsigned(qtdrv::NoMod), unsigned(qtdrv::Shift)}) {
        SCOPED_TRACE(mods ? "Shift+Tab" : "Tab");
        f->DBGrid1->SetFocus();
        qtdrv::ProcessEvents();
        ASSERT_TRUE(f->DBGrid1->Focused());
        qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t", mods);
        qtdrv::ProcessEvents();
        EXPECT_FALSE(f->DBGrid1->Focused()) << "the focus stays in the list";
    }
}

}  // namespace
