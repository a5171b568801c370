// The school form's save in a program folder several teachers share, where the reader
// settings file may be a colleague's that this account may not write.
#include <sys/stat.h>

#include "shared/SchoolRecord.h"
#include "tests/school/SchoolFixture.h"

namespace schooltest {
namespace {

using formstest::ClickControl;

class SchoolSharedSettings : public SchoolTest {
protected:
    void SetUp() override {
        SchoolTest::SetUp();
        SetFields({{school::SNAME, "별빛예시중학교"}, {school::ZIP, "1"}, {school::RTYPE, "2"},
                   {school::RPORT, "2"}, {school::SCODE, "3"}});
    }
    // A colleague's file: read-only to this account (root writes what is not read-only).
    void MakeReaderSetReadOnly() { ASSERT_EQ(::chmod(dir.File("ini/ReaderSet.ini").c_str(), 0444), 0); }
};

TEST_F(SchoolSharedSettings, AReaderSettingThatCannotBeWrittenSaysWhichFileAndWhyAndSavesNothing) {
    WriteReaderSet("Reader=1\r\nPort=1\r\n");
    MakeReaderSetReadOnly();
    const std::string before = dir.Read("ini/ReaderSet.ini");
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    Choose(f->ComboBox6, 4);
    f->DBEdit4->SetText("031-000-1234");
    ClickControl(f->SpeedButton2);

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    const AnsiString& text = dialogs->Calls[0].Text;
    EXPECT_NE(text.find("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다."), AnsiString::npos) << text;
    EXPECT_NE(text.find(".\\ini\\ReaderSet.ini"), AnsiString::npos) << text;
    EXPECT_NE(text.find("Permission denied"), AnsiString::npos) << text;
    EXPECT_NE(text.find("저장하기 전 그대로입니다"), AnsiString::npos) << text;
    EXPECT_EQ(Field(school::TEL), "") << "the school record is not saved without its settings";
    EXPECT_EQ(Screen("zipcode"), "");
    EXPECT_EQ(dir.Read("ini/ReaderSet.ini"), before);
}

TEST_F(SchoolSharedSettings, AReaderSettingsFileThatHoldsWhatTheSaveWritesNeedNotBeWritable) {
    TschoolForm1* f = Open();
    ASSERT_TRUE(f->Loaded());
    ClickControl(f->SpeedButton2);
    ASSERT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다."});
    MakeReaderSetReadOnly();
    const std::string before = dir.Read("ini/ReaderSet.ini");

    f->DBEdit4->SetText("031-000-1234");
    ClickControl(f->SpeedButton2);
    EXPECT_EQ(MessageTexts(), (std::vector<AnsiString>{"저장이 완료되었습니다.", "저장이 완료되었습니다."}));
    EXPECT_EQ(Field(school::TEL), "031-000-1234");
    EXPECT_EQ(dir.Read("ini/ReaderSet.ini"), before);
}

}  // namespace
}  // namespace schooltest
