// Opens of score files that are refused: by the save, or because the name is no file. Neither
// leaves a descriptor behind or waits.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "scores/ScoreFiles.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WatchedChild.h"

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

// A FIFO under a score file's name (put there by another account of a shared folder) is
// refused with the reason, read or written, and never waited on (before: a read waited for
// good).
TEST(ScoreFileDescriptors, AFifoUnderAScoreFilesNameIsRefusedAtOnce) {
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("c");
    ASSERT_EQ(::mkfifo(dir.File("c/05-1-01.dbf").c_str(), 0666), 0);
    for (const auto mode : {TScoreFile::smRead, TScoreFile::smReadWrite}) {
        std::string waited;
        const int code = zvtest::RunWatched(
            [mode] {
                try {
                    TScoreFile f(ExamScoreFile, ".\\c\\05-1-01.dbf", mode);
                    return 1;
                } catch (const EScoreFileError&) {
                    return 0;
                }
            },
            waited);
        EXPECT_EQ(code, 0) << (mode == TScoreFile::smRead ? "read: " : "written: ") << "waited in " << waited;
    }
}
