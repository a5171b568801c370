// Score files made in a year folder several teachers share: made as the umask and the
// folder's default ACL say, so that a colleague of the group may write their marks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "scores/ScoreFiles.h"
#include "tests/support/Teachers.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::kTeacherA;
using zvtest::kTeacherB;

TEST(TeachersScoreFile, ANewScoreFileIsTheGroupsAsTheUmaskAndTheAclSay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run processes as other accounts";
    zvtest::TTempProgramFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    zvtest::ForEachSharedFolder(dir, [&](const zvtest::TSharingCase& c, const std::string& folder) {
        const AnsiString file = AnsiString(folder.c_str()) + "\\05-1-01.dbf";
        ASSERT_EQ(zvtest::AsTeacher(kTeacherA, c.Umask,
                                    [&] { return CreateScoreFile(ExamScoreFile, file, 3) ? 0 : 1; }),
                  0);
        zvtest::ExpectMadeByA(c, dir.File(folder + "/05-1-01.dbf"));
        const int wrote = zvtest::AsTeacher(kTeacherB, 022, [&] {
            try {
                TScoreFile score(ExamScoreFile, file, TScoreFile::smReadWrite);
                score.WriteMarker(1, 1, 'B');
            } catch (const std::exception& e) {
                std::fprintf(stderr, "write: %s\n", e.what());
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(wrote == 0, c.OthersWrite);
    });
}

}  // namespace
