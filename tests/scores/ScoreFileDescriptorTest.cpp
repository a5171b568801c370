// A score file whose open the save refuses leaves no descriptor behind.
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "scores/ScoreFiles.h"
#include "tests/support/TestSupport.h"

namespace {

int OpenDescriptors() {
    int n = 0;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d) return -1;
    while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
    ::closedir(d);
    return n;
}

}  // namespace

// A save keeps the files of one folder: a score file of another folder is refused after it
// was opened. 100 such refusals leave as many descriptors open as before (before: 100 more).
TEST(ScoreFileDescriptors, AnOpenTheSaveRefusesClosesItsFile) {
    zvtest::TTempProgramFolder dir;
    const std::vector<char> image = ScoreFileImage(ExamScoreFile, 2);
    dir.Write("a/05-1-01.dbf", std::string(image.begin(), image.end()));
    dir.Write("b/05-1-01.dbf", std::string(image.begin(), image.end()));
    TScoreSave save;
    TScoreFile kept(ExamScoreFile, ".\\a\\05-1-01.dbf", TScoreFile::smReadWrite);
    const auto openOther = [] { TScoreFile other(ExamScoreFile, ".\\b\\05-1-01.dbf", TScoreFile::smReadWrite); };
    // The first refusal leaves the save's lock of the file, held while the save lives.
    EXPECT_THROW(openOther(), EScoreFileError);
    const int before = OpenDescriptors();
    ASSERT_GT(before, 0);
    int refused = 0;
    for (int i = 0; i < 100; ++i) try {
            openOther();
        } catch (const EScoreFileError&) {
            ++refused;
        }
    EXPECT_EQ(refused, 100);
    EXPECT_EQ(OpenDescriptors(), before);
    kept.Close();
    save.Rollback();
}
