// Score files created by a process that is killed part of the way.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/FileLock.h"
#include "scores/ScoreFiles.h"
#include "tests/support/TestSupport.h"

TEST(ScoreFileKill, AKilledCreationLeavesNoFileOrAWholeOne) {
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("2014data");
    const AnsiString path = ExamScoreFileName(2014, 1, 3, 7);
    const std::size_t whole = ScoreFileImage(ExamScoreFile, kScoreMaxClasses).size();
    int partial = 0;
    for (int kill = 0; kill < 150; ++kill) {
        DeleteFile(path);
        pid_t child = zvtest::StartChild([&] { return CreateScoreFile(ExamScoreFile, path, kScoreMaxClasses) ? 0 : 1; });
        zvtest::KillChildAfter(child, (kill * 331) % 4000);
        if (FileExists(path)) {
            partial += dir.Read("2014data/01-3-07.dbf").size() != whole;
            EXPECT_NO_THROW(TScoreFile(ExamScoreFile, path, TScoreFile::smRead)) << "kill " << kill;
        }
        // Whatever the kill left, the file can be created (or is there whole) afterwards.
        CreateScoreFile(ExamScoreFile, path, kScoreMaxClasses);
        EXPECT_EQ(TScoreFile(ExamScoreFile, path, TScoreFile::smRead).ClassCount(), kScoreMaxClasses);
    }
    EXPECT_EQ(partial, 0);
    // The temporary files of the killed creations go with the opens minutes later, a few dozen
    // at each.
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    for (int open = 0; open < 3; ++open) TScoreFile(ExamScoreFile, path, TScoreFile::smRead);
    tempfile::ShiftLeftoverClockForTesting(0);
    for (const auto& e : std::filesystem::directory_iterator(dir.File("2014data")))
        EXPECT_EQ(e.path().filename(), "01-3-07.dbf");
}
