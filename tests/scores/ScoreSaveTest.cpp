// Saves of score files: links another user planted, the owner and mode a save keeps, a save
// in a folder that refuses new files, and the journal of a save that did not finish.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "scores/ScoreFiles.h"
#include "tests/scores/ScoreSaveHelpers.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::FillAll;
std::string Image(int classes) { return zvtest::ScoreImage(classes); }

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
    ::closedir(d);
    return out;
}

}  // namespace

// Before: TScoreFile opened with fopen("r+b"), which followed the link: 240 slots of the
// user's own file were written, and a file made through a planted folder link landed there.
TEST(ScoreSave, NoWriteFollowsALinkAnotherUserPlantedInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant links as another user";
    const struct {
        const char* Name;
        const char* Shared;  // the folder made sticky and writable by all
        const char* Link;    // what the other user plants there
        const char* To;      // and where it leads
    } cases[] = {
        {"a link at the score file's name", "2014data", "2014data/05-1-01.dbf", "own/05-1-01.dbf"},
        {"a link at the year folder's name", ".", "2014data", "own"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        zvtest::TTempProgramFolder dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0711), 0);
        dir.MakeDir("own");
        if (std::string(c.Shared) != ".") dir.MakeDir(c.Shared);
        ASSERT_EQ(::chmod(dir.File(c.Shared).c_str(), 01777), 0);
        const std::string own = Image(3);
        dir.Write("own/05-1-01.dbf", own);
        const std::string link = dir.File(c.Link), to = dir.File(c.To);
        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
                      return ::symlink(to.c_str(), link.c_str()) == 0 ? 0 : 91;
                  })),
                  0);
        try {
            FillAll(".\\2014data\\05-1-01.dbf", 50);
            ADD_FAILURE() << "wrote through the link";
        } catch (const EScoreFileError& e) {
            EXPECT_NE(e.Message().find(SysErrorMessage(EACCES)), AnsiString::npos) << e.Message();
            // The teacher reads it in a box: in Korean.
            EXPECT_EQ(e.Message().find("점수파일 \".\\2014data\\05-1-01.dbf\"에 쓰지 않았습니다"), 0u) << e.Message();
        }
        EXPECT_TRUE(dir.Read("own/05-1-01.dbf") == own) << "the user's own file was written";
        if (std::string(c.Shared) == ".") {
            // A new file is not made through the folder link either.
            try {
                CreateScoreFile(ExamScoreFile, ".\\2014data\\05-1-02.dbf", 3);
                ADD_FAILURE() << "made through the link";
            } catch (const EScoreFileError& e) {
                EXPECT_EQ(e.Message().find("점수파일 \".\\2014data\\05-1-02.dbf\""), 0u) << e.Message();
            }
            EXPECT_FALSE(dir.Exists("own/05-1-02.dbf"));
        }
        // Reading what the link names is no write and still works.
        EXPECT_NO_THROW(TScoreFile(ExamScoreFile, ".\\2014data\\05-1-01.dbf", TScoreFile::smRead));
    }
}

// A save writes into the file in place: whoever saves, the file keeps its owner, group and
// mode, so that the other accounts of a shared year folder can still write it.
TEST(ScoreSave, TheFileKeepsItsOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
    const struct {
        const char* Name;
        uid_t Owner;
        uid_t Saver;
        mode_t Mode;
    } cases[] = {
        {"another user's file saved by root", zvtest::kNobody, 0, 0640},
        {"root's shared file saved by another user", 0, zvtest::kNobody, 0666},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        zvtest::TTempProgramFolder dir;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
        dir.MakeDir("2014data");
        ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 0777), 0);
        dir.Write("2014data/05-1-01.dbf", Image(2));
        const std::string file = dir.File("2014data/05-1-01.dbf");
        ASSERT_EQ(::chown(file.c_str(), c.Owner, gid_t(c.Owner)), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.Mode), 0);
        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      if (!zvtest::BecomeUser(c.Saver)) return 90;
                      FillAll(".\\2014data\\05-1-01.dbf", 77);
                      return 0;
                  })),
                  0);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, c.Owner);
        EXPECT_EQ(st.st_gid, gid_t(c.Owner));
        EXPECT_EQ(st.st_mode & 07777, c.Mode);
        TScoreFile back(ExamScoreFile, ".\\2014data\\05-1-01.dbf", TScoreFile::smRead);
        EXPECT_EQ(back.ReadRaw(2, 80, "TSUM"), " 77.0000");
        EXPECT_EQ(Entries(dir.File("2014data")), std::vector<std::string>{"05-1-01.dbf"});
    }
}

// A save that does not commit puts its files back, made files taken away again; a journal
// a live save holds is left alone by the opens of other saves.
TEST(ScoreSave, AnUncommittedSaveLeavesTheOldFilesAndALiveOneIsLeftAlone) {
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("2014data");
    const std::string old = Image(1);
    dir.Write("2014data/05-1-01.dbf", old);
    {
        TScoreSave save;
        CreateScoreFile(ExamScoreFile, ".\\2014data\\05-1-02.dbf", 1);
        TScoreFile a(ExamScoreFile, ".\\2014data\\05-1-01.dbf", TScoreFile::smReadWrite);
        a.WriteNumber(1, 5, "JU", 40);
        // Another open meanwhile, as a form reads while it saves: the save's journal is live.
        TScoreFile(ExamScoreFile, ".\\2014data\\05-1-02.dbf", TScoreFile::smRead);
        EXPECT_EQ(TScoreFile(ExamScoreFile, ".\\2014data\\05-1-01.dbf", TScoreFile::smRead).ReadRaw(1, 5, "JU"),
                  " 40.0000");
    }
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
    EXPECT_EQ(Entries(dir.File("2014data")), std::vector<std::string>{"05-1-01.dbf"});
}

// What the program runs at its start: the year folder's killed saves put back before any
// form reads a file.
TEST(ScoreSave, TheYearFolderIsPutBackWithoutOpeningAFile) {
    zvtest::TTempProgramFolder dir;
    dir.MakeDir("2014data");
    const std::string old = Image(2);
    dir.Write("2014data/05-1-01.dbf", old);
    ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                  writecount::KillAt(100);
                  FillAll(".\\2014data\\05-1-01.dbf", 55);
                  return 0;
              })),
              128 + SIGKILL);
    EXPECT_FALSE(dir.Read("2014data/05-1-01.dbf") == old) << "the kill left the file half saved";
    RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
    EXPECT_EQ(Entries(dir.File("2014data")), std::vector<std::string>{"05-1-01.dbf"});
}

// A journal another account left in a shared year folder puts back only what that account
// could write itself. Before: the next open of the folder wrote the planted journal's bytes
// over the user's own file, which its planter could only read.
TEST(ScoreSave, AJournalOfAnAccountThatCannotWriteTheFileIsNotUsed) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can leave a journal as another user";
    zvtest::TTempProgramFolder dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    dir.MakeDir("2014data");
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 01777), 0);
    dir.Write("2014data/05-1-01.dbf", Image(2));
    const std::string file = dir.File("2014data/05-1-01.dbf");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The other account keeps the file's present bytes in a journal and dies with it.
    ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                  if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
                  auto* j = new TSaveJournal;
                  if (j->Keep(file) != 0) return 91;
                  ::raise(SIGKILL);
                  return 92;
              })),
              128 + SIGKILL);
    ASSERT_EQ(Entries(dir.File("2014data")).size(), 2u) << "no journal was left";
    // The user's own change since (a file of three classes now), then the folder's recovery.
    const std::string now = Image(3);
    dir.Write("2014data/05-1-01.dbf", now);
    savejournal::Recover(dir.File("2014data"));
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == now) << "the planted journal was put back";
    EXPECT_NO_THROW(TScoreFile(ExamScoreFile, ".\\2014data\\05-1-01.dbf", TScoreFile::smRead));
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == now);
}
