// A program folder several teachers share (a setgid folder of their group, or a default ACL
// that lets their group in): the year folder one teacher's first log-in makes, and every
// table copied into it, can be written by the others as the umask and the ACL say.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <filesystem>

#include "app/YearFolder.h"
#include "shared/TableTemplates.h"
#include "tests/app/AppTestFixture.h"
#include "tests/support/TeachersTables.h"

namespace {

using zvtest::kTeacherA;
using zvtest::kTeacherB;
using zvtest::TSharingCase;

class SharedYearFolder : public AppTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can run processes as other accounts";
        AppTest::SetUp();
        // As installed: the templates and last year's tables are 0644, root's.
        templates::WriteAll(dir.AnsiPath() + "ini\\");
        templates::WriteAll(dir.AnsiPath() + "2010data\\");
        dir.Write("ini/ReaderSet.ini", "[Set]\r\nReader=3\r\n");
        for (const char* f : {"ini", "ini/school.dbf", "ini/student.dbf", "2010data", "2010data/school.dbf",
                              "2010data/carduser.dbf", "ini/ReaderSet.ini"})
            ::chmod(dir.File(f).c_str(), std::string(f).find('.') == std::string::npos ? 0755 : 0644);
        ::chmod(dir.Path().c_str(), 0755);
    }
    // The group and mode a file shows, and whether B may write it.
    void ExpectShared(const TSharingCase& c, const std::string& rel) {
        struct stat st {};
        ASSERT_EQ(::stat(dir.File(rel).c_str(), &st), 0) << rel;
        EXPECT_EQ(st.st_uid, kTeacherA) << rel;
        EXPECT_EQ(st.st_gid, zvtest::SharedGroup(c.Sharing)) << rel << ": the folder's group";
        const mode_t want = S_ISDIR(st.st_mode) ? (c.Mode | 02111) : c.Mode;
        EXPECT_EQ(st.st_mode & 07777, want) << rel;
        EXPECT_EQ(zvtest::TeacherMayWrite(kTeacherB, dir.File(rel)), c.OthersWrite) << rel;
    }
};

TEST_F(SharedYearFolder, TheYearOneTeachersLogInMakesIsTheGroupsAsTheUmaskAndTheAclSay) {
    for (const TSharingCase& c : zvtest::SharingCases()) {
        SCOPED_TRACE(c.Name);
        std::error_code ec;
        std::filesystem::remove_all(dir.File("2011data"), ec);
        std::filesystem::remove(dir.File("ini/ReaderSet2010.ini"), ec);
        ASSERT_TRUE(zvtest::ShareWithTeachers(dir.Path(), c.Sharing));
        ASSERT_TRUE(zvtest::ShareWithTeachers(dir.File("ini"), c.Sharing));

        ASSERT_EQ(zvtest::AsTeacher(kTeacherA, c.Umask, [] {
                      SeedYearFolder(2011, TSeedPath::LogIn);
                      return 0;
                  }),
                  0);

        ASSERT_TRUE(dir.IsDir("2011data"));
        struct stat folder {};
        ASSERT_EQ(::stat(dir.File("2011data").c_str(), &folder), 0);
        EXPECT_TRUE(folder.st_mode & S_ISGID) << "a setgid folder's folders are setgid";
        ExpectShared(c, "2011data");
        for (const auto& e : std::filesystem::directory_iterator(dir.File("2011data")))
            ExpectShared(c, "2011data/" + e.path().filename().string());
        // The previous year's school record and card users replace the templates.
        ExpectShared(c, "2011data/school.dbf");
        ExpectShared(c, "2011data/carduser.dbf");
        ExpectShared(c, "ini/ReaderSet2010.ini");

        // Teacher B's register save and school setup.
        const AnsiString data = dir.AnsiPath() + "2011data\\";
        EXPECT_EQ(zvtest::PostAsTeacher(kTeacherB, data, "student.dbf", "NAME", "B"), c.OthersWrite ? 0 : 1);
        EXPECT_EQ(zvtest::PostAsTeacher(kTeacherB, data, "school.dbf", "SNAME", "B"), c.OthersWrite ? 0 : 1);
    }
}

}  // namespace
