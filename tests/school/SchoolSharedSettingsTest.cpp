// The school form's save in a program folder several teachers share, where the reader
// settings file may be a colleague's that this account may not write.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Sets or clears the immutable flag: a file that even root may not open for writing.
bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

TEST_F(SchoolSharedSettings, ASchoolRecordThatCannotBeWrittenSaysWhichFileAndWhy) {
    const std::string record = dir.File("2010data/school.dbf");
    if (!SetImmutable(record, true)) GTEST_SKIP() << "the file system keeps no immutable flag";
    struct Restore {
        std::string Path;
        ~Restore() { SetImmutable(Path, false); }
    } restore{record};
    const std::string before = dir.Read("2010data/school.dbf");
    // The opening, which sets codes of the record from its lists, or else the save refuses.
    TschoolForm1* f = Open();
    ASSERT_NE(f, nullptr);
    if (f->Loaded()) ClickControl(f->SpeedButton2);

    ASSERT_EQ(dialogs->Calls.size(), 1u);
    const AnsiString& text = dialogs->Calls[0].Text;
    EXPECT_NE(text.find("school.dbf\": Operation not permitted"), AnsiString::npos) << text;
    if (f->Loaded()) {
        EXPECT_NE(text.find("저장하는 중에 오류가 생겨 저장을 마치지 못했습니다."), AnsiString::npos) << text;
        EXPECT_NE(text.find("저장하기 전 그대로입니다"), AnsiString::npos) << text;
    }
    EXPECT_EQ(dir.Read("2010data/school.dbf"), before);
}

}  // namespace
}  // namespace schooltest
