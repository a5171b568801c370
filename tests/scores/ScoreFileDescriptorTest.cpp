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

// A save refuses a score file whose folder takes no journal of this user's (a folder it may
// write the files of but not add to): the file was opened before the refusal. 100 such
// refusals leave as many descriptors open as before (before: 100 more).
TEST(ScoreFileDescriptors, AnOpenTheSaveRefusesClosesItsFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run the opener as another user";
    zvtest::TTempProgramFolder dir;
    const std::vector<char> image = ScoreFileImage(ExamScoreFile, 2);
    dir.Write("b/05-1-01.dbf", std::string(image.begin(), image.end()));
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(dir.File("b/05-1-01.dbf").c_str(), 0666);
    ::chmod(dir.File("b").c_str(), 0555);
    const int code = zvtest::WaitChild(zvtest::StartChild([&] {
        if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
        const auto open = [] { TScoreFile file(ExamScoreFile, ".\\b\\05-1-01.dbf", TScoreFile::smReadWrite); };
        int refused = 0;
        const auto tryOpen = [&] {
            try {
                open();
            } catch (const EScoreFileError&) {
                ++refused;
            }
        };
        tryOpen();
        const int before = OpenDescriptors();
        if (before <= 0) return 91;
        for (int i = 0; i < 100; ++i) tryOpen();
        if (refused != 101) return 92;
        return OpenDescriptors() == before ? 0 : 93;
    }));
    ::chmod(dir.File("b").c_str(), 0755);
    EXPECT_EQ(code, 0) << "90: no user change, 92: not every open refused, 93: descriptors left open";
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
