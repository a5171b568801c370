// zv: own unit
// Settings files in a folder several teachers share: a new one is made as the umask and the
// folder's default ACL say, and a colleague's write keeps it its maker's, with its group,
// mode and ACL; a write that may not be done says which file and why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "TempFolder.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/Teachers.h"
#include "platform/classes/IniFiles.h"

namespace {

using zvtest::kTeacherA;
using zvtest::kTeacherB;
using zvtest::TSharing;

class TeachersSettings : public TempFolderTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can run processes as other accounts";
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    }
};

struct TStat {
    uid_t Uid;
    gid_t Gid;
    mode_t Mode;
    std::string Acl;
    bool operator==(const TStat& o) const { return Uid == o.Uid && Gid == o.Gid && Mode == o.Mode && Acl == o.Acl; }
};

TStat StatOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode & 07777, zvtest::AclOf(path)};
}

TEST_F(TeachersSettings, ANewFileIsTheGroupsAsTheUmaskAndTheAclSayAndAColleaguesWriteKeepsIt) {
    zvtest::ForEachSharedFolder(folder_, [&](const zvtest::TSharingCase& c, const std::string& folder) {
        const std::string file = folder + "\\VEDiv.ini", path = Native(folder + "/VEDiv.ini");
        ASSERT_EQ(zvtest::AsTeacher(kTeacherA, c.Umask, [&] {
                      TIniFile(file).WriteString("year", "yearkind", "2011");
                      return 0;
                  }),
                  0);
        zvtest::ExpectMadeByA(c, path);
        const TStat made = StatOf(path);
        if (c.Sharing == TSharing::DefaultAcl)
            EXPECT_EQ(made.Acl, zvtest::TeachersAcl(6, 7, 5, 6, 4)) << "the default ACL, its mask not narrowed by the umask";

        const int wrote = zvtest::AsTeacher(kTeacherB, 022, [&] {
            try {
                TIniFile(file).WriteString("year", "yearkind", "2012");
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                const std::string words = e.what();
                return words.find("VEDiv.ini") != std::string::npos && words.find("Permission denied") != std::string::npos
                           ? 2 : 3;
            }
            return 0;
        });
        EXPECT_EQ(wrote, c.OthersWrite ? 0 : 2);
        EXPECT_EQ(TIniFile(file).ReadString("year", "yearkind", ""), c.OthersWrite ? "2012" : "2011");
        EXPECT_TRUE(StatOf(path) == made) << "owner, group, mode and ACL kept";
    });
}

}  // namespace
