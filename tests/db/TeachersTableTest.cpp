// Tables made in a folder several teachers share: a new one is made as the umask and the
// folder's default ACL say (the colleague may then post to it), and one made anew over a
// colleague's keeps its owner, group and mode.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "platform/db/DBTables.h"
#include "platform/db/DbfFile.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/TeachersTables.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::kTeacherA;
using zvtest::kTeacherB;

const std::vector<TDbfFieldDef> kLayout = {TDbfFieldDef{"NAME", 'C', 10, 0, 0}};

TEST(TeachersTable, ANewTableIsTheGroupsAsTheUmaskAndTheAclSayAndOneMadeAnewKeepsItsOwner) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run processes as other accounts";
    zvtest::TTempProgramFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    zvtest::ForEachSharedFolder(dir, [&](const zvtest::TSharingCase& c, const std::string& folder) {
        const AnsiString table = dir.AnsiPath() + folder.c_str() + "\\t.dbf";
        const std::string path = dir.File(folder + "/t.dbf");
        ASSERT_EQ(zvtest::AsTeacher(kTeacherA, c.Umask, [&] {
                      TDbfFile::Create(table, kLayout, {{"A"}});
                      return 0;
                  }),
                  0);
        zvtest::ExpectMadeByA(c, path);
        struct stat made {};
        ASSERT_EQ(::stat(path.c_str(), &made), 0);
        const std::string acl = zvtest::AclOf(path);
        EXPECT_EQ(zvtest::PostAsTeacher(kTeacherB, dir.AnsiPath() + folder.c_str(), "t.dbf", "NAME", "B"), c.OthersWrite ? 0 : 1);

        // Made anew by the colleague: still A's, with its group, mode and ACL.
        const int remade = zvtest::AsTeacher(kTeacherB, 022, [&] {
            try {
                TDbfFile::Create(table, kLayout, {{"again"}});
            } catch (const std::exception& e) {
                std::fprintf(stderr, "create: %s\n", e.what());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(remade == 0, c.OthersWrite);
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, made.st_uid);
        EXPECT_EQ(now.st_gid, made.st_gid);
        EXPECT_EQ(now.st_mode & 07777, made.st_mode & 07777);
        EXPECT_EQ(zvtest::AclOf(path), acl);
    });
}

}  // namespace
