// The processing-year form: the year it shows, sets and saves, and the folder it seeds.
#include "app/yearset1.h"
#include "shared/TableTemplates.h"
#include "tests/support/SetupFixture.h"

namespace setuptest {
namespace {

using YearForm = SetupFormsTest;

TEST_F(YearForm, OpensOnTheYearOfTheSettings) {
    Start(2012);
    EXPECT_EQ(Setting("year", "yearkind"), "2012") << "the log-in saved its year";
    auto* f = Open<TyearsetForm1>();
    EXPECT_EQ(f->Caption(), "처리년도 설정");
    // The item index is the year minus 2007, so 2012 is item 5 and the last item, 13, is 2020.
    ASSERT_EQ(f->ComboBox1->Items()->Count(), 14);
    EXPECT_EQ(f->ComboBox1->Items()->Strings(0), "2007년도");
    EXPECT_EQ(f->ComboBox1->Items()->Strings(13), "2020년도");
    EXPECT_EQ(f->ComboBox1->DropDownCount(), 14);
    EXPECT_EQ(f->ComboBox1->Text(), "2012년도");
    delete f;

    // The same year folder under another year of the settings file.
    dir.MakeDir("2015data");
    // The folder gets its tables before the settings name 2015, so the form opens on a year whose
    // data is in place.
    templates::WriteAll(dir.AnsiPath() + "2015data\\");
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2015\r\n");
    f = Open<TyearsetForm1>();
    EXPECT_EQ(f->ComboBox1->Text(), "2015년도");
    EXPECT_EQ(ProcessingYear, 2015) << "opening takes the year of the settings";
}

TEST_F(YearForm, SettingANewYearSavesItAndSeedsItsFolderFromTheTemplatesOnly) {
    Start(2012);
    // The 2012 record carries another school name than the template's, so a folder seeded from
    // last year's data would show in SNAME below.
    formstest::WriteSchoolRecord(dir.AnsiPath() + "2012data\\", "지난해중학교", 1, 1, 1);
    // Hidden beforehand, so that finding it visible at the end proves the button showed it again.
    main->Webpanel->SetVisible(false);
    auto* f = Open<TyearsetForm1>();
    Choose(f->ComboBox1, f->ComboBox1->Items()->IndexOf("2013년도"));
    f->BitBtn1->Click();

    EXPECT_EQ(ProcessingYear, 2013);
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2013data\\");
    EXPECT_EQ(Setting("year", "yearkind"), "2013");
    ASSERT_TRUE(dir.IsDir("2013data"));
    // Compared byte for byte with the template tables in ini.
    for (const AnsiString& name : templates::TableNames())
        EXPECT_EQ(dir.Read("2013data/" + name), dir.Read("ini/" + name)) << name;
    EXPECT_EQ(SchoolField("SNAME"), "한빛중학교") << "the template's record, not last year's";
    EXPECT_FALSE(dir.Exists("ini/ReaderSet2012.ini")) << "no reader-settings copy on this path";
    EXPECT_TRUE(main->Webpanel->Visible());
    EXPECT_TRUE(Freed(f));
    EXPECT_TRUE(haltCodes.empty());
}

TEST_F(YearForm, AnExistingFolderIsLeftAsItIs) {
    Start(2012);
    dir.MakeDir("2014data");
    // Only one table is put in the folder. Seeding would also create student.dbf, so its absence
    // at the end shows that the folder was left alone.
    dir.Write("2014data/school.dbf", dir.Read("2012data/school.dbf"));
    auto* f = Open<TyearsetForm1>();
    Choose(f->ComboBox1, 7);  // 2014
    f->BitBtn1->Click();
    EXPECT_EQ(ProcessingYear, 2014);
    EXPECT_EQ(Setting("year", "yearkind"), "2014");
    EXPECT_FALSE(dir.Exists("2014data/student.dbf")) << "not reseeded";
}

TEST_F(YearForm, WithoutAChosenYearTheButtonDoesNothing) {
    Start(2012);
    // A settings year beyond the list: no item is chosen.
    dir.MakeDir("2030data");
    templates::WriteAll(dir.AnsiPath() + "2030data\\");
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=2030\r\n");
    auto* f = Open<TyearsetForm1>();
    EXPECT_EQ(f->ComboBox1->ItemIndex(), -1);
    f->BitBtn1->Click();
    EXPECT_EQ(ProcessingYear, 2030);
    EXPECT_EQ(Setting("year", "yearkind"), "2030");
    // Item 0 is 2007, so an index of -1 taken as a year would give 2006 and leave this folder
    // behind.
    EXPECT_FALSE(dir.Exists("2006data"));
    // Lets a queued release of the form run first; otherwise a form that was already closing could
    // still be found.
    Application->ProcessMessages();
    EXPECT_EQ(Application->FindComponent(f->Name()), f) << "the form stays open";
}

TEST_F(YearForm, ASettingThatIsNoYearLeavesTheYear) {
    Start(2012);
    // The third character of the value is a lower-case letter L, not the digit 1, so the text does
    // not convert to a number.
    dir.Write("ini/VEDiv.ini", "[year]\r\nyearkind=20l3\r\n");
    auto* f = Open<TyearsetForm1>();
    EXPECT_EQ(ProcessingYear, 2012);
    EXPECT_EQ(f->ComboBox1->Text(), "2012년도");
    EXPECT_TRUE(dialogs->Calls.empty());
}

}  // namespace
}  // namespace setuptest
