// Saves of score files: links another user planted, the owner and mode a save keeps, a save
// in a folder that refuses new files, and the journal of a save that did not finish.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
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

namespace {

// One import of a sheet of three subjects: every slot of each file, in one save.
void ImportThree(const std::vector<AnsiString>& files, double score) {
    TScoreSave save;
    for (const AnsiString& path : files) {
        TScoreFile file(ExamScoreFile, path, TScoreFile::smReadWrite);
        for (int c = 1; c <= file.ClassCount(); ++c)
            for (int n = 1; n <= kScoreSlotsPerClass; ++n) file.WriteNumber(c, n, "JU", score + c + n / 100.0);
        file.Close();
    }
    save.Commit();
}

std::vector<AnsiString> ThreeFiles(const zvtest::TTempProgramFolder& dir) {
    std::vector<AnsiString> out;
    for (const char* name : {"05-1-01.dbf", "05-1-02.dbf", "05-1-03.dbf"})
        out.push_back(dir.AnsiPath() + "2014data\\" + name);
    return out;
}

// The writes a save of the three files makes up to and including its keeping of the second.
long WritesUpToTheSecondFile() {
    zvtest::TTempProgramFolder dry;
    dry.MakeDir("2014data");
    for (const char* name : {"05-1-01.dbf", "05-1-02.dbf", "05-1-03.dbf"}) dry.Write(std::string("2014data/") + name, Image(2));
    const std::vector<AnsiString> files = ThreeFiles(dry);
    TScoreSave save;
    writecount::KillAt(0);
    {
        TScoreFile first(ExamScoreFile, files[0], TScoreFile::smReadWrite);
        for (int c = 1; c <= first.ClassCount(); ++c)
            for (int n = 1; n <= kScoreSlotsPerClass; ++n) first.WriteNumber(c, n, "JU", 70 + c + n / 100.0);
        first.Close();
    }
    TScoreFile second(ExamScoreFile, files[1], TScoreFile::smReadWrite);
    return writecount::Counted();
}

}  // namespace

// An import of three subjects' files is killed at its first write to the second; the teacher
// restores the first from a backup copy with its times (cp -p), which the killed save's journal
// leaves, with words, and stays for; the same import again writes into the first file the very
// bytes the killed one had logged. Its bytes stand through every later open and start (before:
// the standing journal took them for the killed save's own and put its old bytes over them,
// by the end of the second import itself, which said "saved").
TEST(ScoreSave, WhatALaterSaveWritesOverAFileAStandingJournalLeftIsNeverPutBack) {
    const long upToSecond = WritesUpToTheSecondFile();
    ASSERT_GT(upToSecond, 30);
    for (const bool sameProcess : {false, true}) {
        SCOPED_TRACE(sameProcess ? "the second import in the opener's process" : "the second import in another process");
        zvtest::TTempProgramFolder dir;
        dir.MakeDir("2014data");
        const std::string old = Image(2);
        for (const char* name : {"05-1-01.dbf", "05-1-02.dbf", "05-1-03.dbf"}) dir.Write(std::string("2014data/") + name, old);
        // The backup: an older copy, a score typed in since, which the import writes over.
        std::string backup = old;
        backup[std::size_t(ScoreSlotOffset(ExamScoreFile, 2, 30, ScoreFileField(ExamScoreFile, "JU").Offset))] = '8';
        dir.Write("backup.dbf", backup);
        const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, dir.File("backup.dbf").c_str(), past, 0), 0);
        const std::vector<AnsiString> files = ThreeFiles(dir);

        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      writecount::KillAt(upToSecond + 1);
                      ImportThree(files, 70);
                      return 0;
                  })),
                  128 + SIGKILL);
        const std::string imported = dir.Read("2014data/05-1-01.dbf");
        ASSERT_FALSE(imported == old) << "the kill came before the first file was written";
        ASSERT_TRUE(dir.Read("2014data/05-1-02.dbf") == old) << "the kill came after the second file was written";

        // cp -p: written in place, its times the backup's.
        {
            const int fd = ::open(dir.File("2014data/05-1-01.dbf").c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, backup.data(), backup.size()), ssize_t(backup.size()));
            ASSERT_EQ(::futimens(fd, past), 0);
            ::close(fd);
        }
        std::string why;
        ASSERT_EQ(savejournal::Settle(dir.File("2014data/05-1-01.dbf"), &why), 0);
        EXPECT_NE(why.find("다른 프로그램이 고쳐 썼으므로"), std::string::npos) << why;
        EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == backup) << "the restored copy was put back over";

        if (sameProcess) {
            ImportThree(files, 70);
        } else {
            ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                          ImportThree(files, 70);
                          return 0;
                      })),
                      0);
        }
        const std::string first = dir.Read("2014data/05-1-01.dbf"), second = dir.Read("2014data/05-1-02.dbf");
        EXPECT_TRUE(first == imported) << "the second import's first file was undone";
        EXPECT_FALSE(second == old);
        // Every later open, by another process and by this one, and the next start's look.
        ASSERT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      for (const AnsiString& f : files) TScoreFile open(ExamScoreFile, f, TScoreFile::smRead);
                      RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
                      return 0;
                  })),
                  0);
        for (const AnsiString& f : files) TScoreFile open(ExamScoreFile, f, TScoreFile::smRead);
        RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
        EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == first) << "a later open put the killed save back over it";
        EXPECT_TRUE(dir.Read("2014data/05-1-02.dbf") == second);
        EXPECT_TRUE(dir.Read("2014data/05-1-03.dbf") == second) << "the third file holds the same scores";
        // Nothing is left to say: no journal of the killed save stays.
        for (const std::string& name : Entries(dir.File("2014data")))
            EXPECT_EQ(name.find(".journal"), std::string::npos) << name;
    }
}
