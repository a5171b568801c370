// The log-in in a program folder shared by several accounts: a settings file this account
// may not write does not keep it out.
#include <sys/stat.h>

#include "shared/SchoolRecord.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

using LogInSettings = FormsTest;

TEST_F(LogInSettings, ASettingsFileThatCannotBeWrittenKeepsTheChosenYearForThisRunAndSaysSo) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 7, 8, 9);
    WriteIni(VEDivIniFile, iniYearKind, "2010");
    // A colleague's file: read-only to this account (root writes what is not read-only).
    ASSERT_EQ(::chmod(dir.File("ini/VEDiv.ini").c_str(), 0444), 0);

    TMainForm* form = StartUp(PickYearAndOk(2011));

    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ProcessingYear, 2011);
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2011data\\");
    EXPECT_TRUE(dir.Exists("2011data/school.dbf"));
    EXPECT_EQ(form->Caption(), "dovidazu-한빛중학교-2011년도");
    EXPECT_TRUE(haltCodes.empty());
    ASSERT_EQ(dialogs->Calls.size(), 1u) << "one word of the year not kept, no other";
    const AnsiString& text = dialogs->Calls[0].Text;
    EXPECT_NE(text.find(".\\ini\\VEDiv.ini"), AnsiString::npos) << text;
    EXPECT_NE(text.find("Permission denied"), AnsiString::npos) << text;
    EXPECT_NE(text.find("처리년도 2011년"), AnsiString::npos) << text;
    EXPECT_NE(text.find("이번 실행에만"), AnsiString::npos) << text;
    EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ReadIni(VEDivIniFile, iniYearKind), "2010") << "the file stays as it was";
    // Whatever reads the settings year later in the run (the year form, the semester import)
    // gets the run's year, not the colleague's.
    EXPECT_EQ(UnstoredSettingsYear, 2011);
    ReadProcessingYearSetting(VEDivIniFile);
    EXPECT_EQ(ProcessingYear, 2011);
    EXPECT_EQ(DataFolder, dir.AnsiPath() + "2011data\\");
}

}  // namespace
}  // namespace formstest
