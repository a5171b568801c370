// zv: own unit
// Saves of score files in a year folder that several accounts and several copies of the
// program share: a killed save's journal as the others find it, a live save as the others
// meet it, and names a third account planted.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/db/DbfFile.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "scores/ScoreFiles.h"
#include "tests/scores/ScoreSaveHelpers.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/TestSupport.h"

namespace {

using zvtest::FillAll;
std::string Image(int classes) { return zvtest::ScoreImage(classes); }

constexpr uid_t kTeacher = 1234;
constexpr const char* kFile = ".\\2014data\\05-1-01.dbf";
// What a copy of the program is told while another copy saves its files: in Korean, with what
// the teacher can do.
constexpr const char* kBusy = "다른 프로그램이 이 파일을 저장하고 있어 아무것도 쓰지 않았습니다. 그 저장이 끝나도록 잠시 "
                              "기다린 뒤 다시 열거나 저장하십시오.";

// The folder's entries that are no score file or table: what saves leave.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> out;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != ".." && !(n.size() > 4 && n.compare(n.size() - 4, 4, ".dbf") == 0 && n[0] != '.'))
            out.push_back(n);
    }
    ::closedir(d);
    return out;
}

// body as another account, in a child; its exit code.
int As(uid_t uid, const std::function<int()>& body) {
    return zvtest::WaitChild(zvtest::StartChild([&] {
        if (uid != ::geteuid() && !zvtest::BecomeUser(uid)) return 90;
        ::alarm(60);  // a hang guard: an open that waits on a planted name never returns
        return body();
    }));
}

// A second copy of the program whose save is under way: started with body, which says
// "ready" through the pipe and then waits to be killed.
struct TLiveCopy {
    pid_t Pid = -1;
    explicit TLiveCopy(const std::function<void()>& body) {
        int p[2];
        if (::pipe(p) != 0) return;
        Pid = zvtest::StartChild([&] {
            ::close(p[0]);
            body();
            (void)!::write(p[1], "r", 1);
            for (;;) ::pause();
            return 0;
        });
        ::close(p[1]);
        char c = 0;
        if (::read(p[0], &c, 1) != 1) Pid = -1;
        ::close(p[0]);
    }
    ~TLiveCopy() { Kill(); }
    void Kill() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            zvtest::WaitChild(Pid);
        }
        Pid = -1;
    }
};

AnsiString OpenRefusal(const AnsiString& path, TScoreFile::TMode mode = TScoreFile::smRead) {
    try {
        TScoreFile f(ExamScoreFile, path, mode);
    } catch (const EScoreFileError& e) {
        return e.Message();
    }
    return AnsiString();
}

class SharedSaves : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
        dir.MakeDir("2014data");
        dir.Write("2014data/05-1-01.dbf", old);
        ASSERT_EQ(::chmod(File().c_str(), 0666), 0);
    }
    std::string File() const { return dir.File("2014data/05-1-01.dbf"); }
    // A save of every slot killed at its 100th write, in another process: the file torn.
    void KillASave(uid_t uid) {
        ASSERT_EQ(As(uid, [] {
                      writecount::KillAt(100);
                      FillAll(kFile, 66);
                      return 0;
                  }),
                  128 + SIGKILL);
        ASSERT_FALSE(dir.Read("2014data/05-1-01.dbf") == old) << "the kill left the file whole";
    }
    std::string Journal() {
        for (const std::string& n : Leftovers(dir.File("2014data")))
            if (n.find("journal") != std::string::npos || n.find("zvsave") != std::string::npos)
                return dir.File("2014data/" + n);
        return std::string();
    }

    zvtest::TTempProgramFolder dir;
    const std::string old = Image(2);
};

}  // namespace

// A colleague's save killed part of the way in a shared (1777) year folder: the teacher's
// next open puts it back before the teacher's own mark goes in, and the colleague's next
// start leaves that mark (before: the journal was the colleague's alone, 0600; the teacher
// read the file torn, and the colleague's start put the old bytes over the teacher's mark).
TEST_F(SharedSaves, AnotherAccountsKilledSaveIsPutBackByTheNextOpenerNeverOverItsLaterWork) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as two accounts";
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 01777), 0);
    KillASave(zvtest::kNobody);
    ASSERT_EQ(As(kTeacher, [] {
                  TScoreFile f(ExamScoreFile, kFile, TScoreFile::smReadWrite);
                  if (f.ReadNumber(1, 2, "JU") != 0) return 1;  // read torn: the colleague's 66
                  f.WriteNumber(1, 1, "JU", 90);
                  f.Close();
                  return 0;
              }),
              0);
    ASSERT_EQ(As(zvtest::kNobody, [&] {
                  RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
                  TScoreFile(ExamScoreFile, kFile, TScoreFile::smRead);
                  return 0;
              }),
              0);
    TScoreFile back(ExamScoreFile, kFile, TScoreFile::smRead);
    EXPECT_EQ(back.ReadRaw(1, 1, "JU"), " 90.0000");
    EXPECT_FALSE(back.IsFilled(2, 80, "TSUM"));
    EXPECT_EQ(Leftovers(dir.File("2014data")), std::vector<std::string>{});
}

// A teacher's save killed part of the way, then, before the program runs again, a corrected
// copy copied over the file (written in place, as cp does: the same inode) or one record
// changed in place by another dBase tool: the next open puts nothing back over it and says so,
// in words that name the file, and the journal stays to tell the next opener too (before: the
// save's old bytes went over the copy, nothing said). Untouched since, the same kill is put
// back. In sticky, setgid and open year folders, under both umasks and a default ACL.
TEST_F(SharedSaves, AFileWrittenInPlaceSinceAKilledSaveIsNotPutBackOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as a teacher";
    const struct {
        const char* Name;
        mode_t Mode;
        bool Acl;
        mode_t Mask;
    } folders[] = {
        {"sticky 1777, umask 022", 01777, false, 022},
        {"setgid 2775, umask 002", 02775, false, 002},
        {"open 0777, umask 002", 0777, false, 002},
        {"2775 with a default ACL, umask 022", 02775, true, 022},
    };
    enum class THow { Untouched, CopiedOver, RecordChanged };
    const std::string year = dir.File("2014data");
    for (const auto& f : folders) {
        for (const THow how : {THow::Untouched, THow::CopiedOver, THow::RecordChanged}) {
            SCOPED_TRACE(std::string(f.Name) + (how == THow::Untouched      ? ", untouched"
                                                : how == THow::CopiedOver ? ", a copy copied over it"
                                                                            : ", a record changed in place"));
            ASSERT_EQ(::chown(year.c_str(), 0, kTeacher), 0);
            ASSERT_EQ(::chmod(year.c_str(), f.Mode), 0);
            const std::string acl = zvtest::AclBytes(7, {}, 7, 7, 5);
            if (f.Acl && ::setxattr(year.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0)
                GTEST_SKIP() << "no ACLs here";
            dir.Write("2014data/05-1-01.dbf", old);
            ASSERT_EQ(::chown(File().c_str(), kTeacher, kTeacher), 0);
            ASSERT_EQ(::chmod(File().c_str(), 0664), 0);
            ASSERT_EQ(As(kTeacher, [&] {
                          ::umask(f.Mask);
                          writecount::KillAt(100);
                          FillAll(kFile, 66);
                          return 0;
                      }),
                      128 + SIGKILL);
            const std::string torn = dir.Read("2014data/05-1-01.dbf");
            ASSERT_FALSE(torn == old) << "the kill left the file whole";
            ASSERT_FALSE(Journal().empty());
            struct stat before {}, after {};
            ASSERT_EQ(::stat(File().c_str(), &before), 0);
            std::string expected = old;
            if (how == THow::CopiedOver) {
                // The corrected copy: the old file with one score of its own.
                expected[expected.size() - 20] = '8';
                const int fd = ::open(File().c_str(), O_WRONLY | O_TRUNC);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, expected.data(), expected.size()), ssize_t(expected.size()));
                ::close(fd);
            } else if (how == THow::RecordChanged) {
                expected = torn;
                const std::size_t at = torn.size() / 2;
                expected.replace(at, 4, "7777");
                const int fd = ::open(File().c_str(), O_WRONLY);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::pwrite(fd, "7777", 4, off_t(at)), 4);
                ::close(fd);
            }
            ASSERT_EQ(::stat(File().c_str(), &after), 0);
            ASSERT_EQ(after.st_ino, before.st_ino) << "written in place";
            // The teacher opens the file again: the open goes on, and says what it found.
            const std::string saidFile = year + "/said";
            ASSERT_EQ(As(kTeacher, [&] {
                          std::string said;
                          if (savejournal::Settle(File(), &said) != 0) return 1;
                          if (!OpenRefusal(kFile).empty()) return 2;
                          return zvtest::WriteFileBytes(saidFile, said) ? 0 : 3;
                      }),
                      0);
            const std::string said = dir.Read("2014data/said");
            ::unlink(saidFile.c_str());
            if (how == THow::Untouched) {
                EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
                EXPECT_EQ(said, "");
                EXPECT_EQ(Journal(), "");
            } else {
                EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == expected);
                EXPECT_NE(said.find("05-1-01.dbf\" 파일은"), std::string::npos) << said;
                EXPECT_NE(said.find("다른 프로그램이 고쳐 썼으므로"), std::string::npos) << said;
                EXPECT_NE(said.find("그대로 두었습니다"), std::string::npos) << said;
                EXPECT_NE(Journal(), "") << "the journal stays to tell the next opener";
                // A colleague's open is told as well, and writes nothing.
                EXPECT_EQ(As(zvtest::kNobody, [] { return OpenRefusal(kFile).empty() ? 0 : 1; }), 0);
                EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == expected);
            }
            for (const std::string& n : Leftovers(year)) ::unlink((year + "/" + n).c_str());
            ::removexattr(year.c_str(), "system.posix_acl_default");
        }
    }
}

// Where the year folder takes no new file, the save refuses with the reason and writes
// nothing; no journal goes to the temporary folder, where another account could not see it
// and a cleaner could take it (before: the save went ahead with its journal there).
TEST_F(SharedSaves, AFolderThatTakesNoJournalRefusesTheSaveAndWritesNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a save as another user";
    dir.MakeDir("temp");
    ASSERT_EQ(::chmod(dir.File("temp").c_str(), 01777), 0);
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 0555), 0);
    const std::string temp = dir.File("temp");
    ASSERT_EQ(As(zvtest::kNobody, [&] {
                  ::setenv("TMPDIR", temp.c_str(), 1);
                  try {
                      FillAll(kFile, 66);
                  } catch (const EScoreFileError& e) {
                      return e.Message().find("새 파일을 만들 수 없어") != AnsiString::npos ? 0 : 2;
                  }
                  return 1;
              }),
              0);
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
    EXPECT_EQ(Leftovers(temp), std::vector<std::string>{});
    EXPECT_EQ(Leftovers(dir.File("2014data")), std::vector<std::string>{});
}

// A copy of the program whose save of a new file is under way (its journal says the file
// did not exist): another copy's making of that file is refused with words, not made after
// a wait; once the first copy is killed the second makes and saves the file, and no later
// open takes that file away (before: the killed save's put back removed it).
TEST_F(SharedSaves, AKilledSaveThatWasMakingAFileNeverRemovesTheFileAnotherCopyMade) {
    const AnsiString made = ".\\2014data\\05-1-02.dbf";
    TLiveCopy a([&] {
        static TScoreSave* save = new TScoreSave;
        save->Keep(made);
    });
    ASSERT_GT(a.Pid, 0);
    try {
        CreateScoreFile(ExamScoreFile, made, 2);
        ADD_FAILURE() << "made while the other copy's save of it was live";
    } catch (const EScoreFileError& e) {
        EXPECT_NE(e.Message().find(kBusy), AnsiString::npos) << e.Message();
    }
    a.Kill();
    EXPECT_TRUE(CreateScoreFile(ExamScoreFile, made, 2));
    FillAll(made, 77);
    RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
    EXPECT_EQ(TScoreFile(ExamScoreFile, made, TScoreFile::smRead).ReadRaw(2, 80, "JU"), " 77.0000");
}

// The answer key a save keeps with its score files is refused to another copy's writes
// while that save lives (before: it was kept but not locked; the other copy's key row was
// put back to empty by the first copy's killed save).
TEST_F(SharedSaves, TheAnswerKeyKeptByALiveSaveIsRefusedToAnotherCopy) {
    const AnsiString dab = dir.AnsiPath() + "2014data\\dab.dbf";
    TDbfFile::Create(dab, {TDbfFieldDef{"KEY", 'C', 10, 0, 0}}, {{"old"}});
    TLiveCopy a([&] {
        static TScoreSave* save = new TScoreSave;
        save->Keep(dab);
    });
    ASSERT_GT(a.Pid, 0);
    const char rec[] = " new       ";
    AnsiString refusal;
    try {
        TDbfFile::Open(dab)->WriteFields(0, rec, {0});
    } catch (const std::exception& e) {
        refusal = e.what();
    }
    EXPECT_NE(refusal.find(kBusy), AnsiString::npos) << refusal;
    a.Kill();
    TDbfFile::Open(dab)->WriteFields(0, rec, {0});
    RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
    EXPECT_EQ(AnsiString(TDbfFile::Open(dab)->Record(0) + 1, 3), "new");
}

// A reader meets another copy's live save of its file: refused with words after a short
// wait (before: it waited 10 s frozen, then read the half-saved file as whole). A file of
// another subject in the folder opens.
TEST_F(SharedSaves, AReaderOfAFileUnderAnotherCopysLiveSaveIsRefusedWithWords) {
    dir.Write("2014data/05-1-02.dbf", old);
    TLiveCopy a([] {
        static TScoreSave* save = new TScoreSave;
        static TScoreFile* f = new TScoreFile(ExamScoreFile, kFile, TScoreFile::smReadWrite);
        f->WriteNumber(1, 1, "JU", 50);
        (void)save;
    });
    ASSERT_GT(a.Pid, 0);
    EXPECT_NE(OpenRefusal(kFile).find(kBusy), AnsiString::npos);
    EXPECT_EQ(OpenRefusal(".\\2014data\\05-1-02.dbf"), "");
    a.Kill();
    EXPECT_EQ(OpenRefusal(kFile), "");
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
}

// A save refused because another copy holds the score file or the table (their locks, no
// journal yet) says it in Korean, with what the teacher can do: wait and save again (before:
// "The score file ... is being saved by another program; nothing was written", "Table ... is
// locked by another program").
TEST_F(SharedSaves, ASaveRefusedForAnotherCopysLockSaysWhyInKorean) {
    const AnsiString dab = dir.AnsiPath() + "2014data\\dab.dbf";
    TDbfFile::Create(dab, {TDbfFieldDef{"KEY", 'C', 10, 0, 0}}, {{"old"}});
    const std::string file = File(), table = dir.File("2014data/dab.dbf");
    TLiveCopy a([&] {
        static TFileLock* scores = new TFileLock(file);
        static TFileLock* key = new TFileLock(table);
        (void)scores;
        (void)key;
    });
    ASSERT_GT(a.Pid, 0);
    AnsiString scoreRefusal, tableRefusal;
    try {
        FillAll(kFile, 66);
    } catch (const EScoreFileError& e) {
        scoreRefusal = e.Message();
    }
    try {
        const char rec[] = " new       ";
        TDbfFile::Open(dab)->WriteFields(0, rec, {0});
    } catch (const std::exception& e) {
        tableRefusal = e.what();
    }
    for (const AnsiString& why : {scoreRefusal, tableRefusal}) {
        EXPECT_NE(why.find("다른 프로그램이"), AnsiString::npos) << why;
        EXPECT_NE(why.find("잠시 기다린 뒤 다시 저장하십시오"), AnsiString::npos) << why;
        EXPECT_EQ(why.find("another program"), AnsiString::npos) << why;
    }
    EXPECT_NE(scoreRefusal.find("점수파일"), AnsiString::npos) << scoreRefusal;
    EXPECT_NE(tableRefusal.find("dab.dbf"), AnsiString::npos) << tableRefusal;
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
}

// A year folder moved (or copied, or mounted elsewhere) after a killed save: the journal
// names its files relative to its folder and is still put back (before: it named absolute
// paths, was dropped, and the file stayed half saved).
TEST_F(SharedSaves, AKilledSaveIsPutBackInAFolderMovedElsewhere) {
    KillASave(::geteuid());
    std::filesystem::rename(dir.File("2014data"), dir.File("2015data"));
    EXPECT_EQ(OpenRefusal(".\\2015data\\05-1-01.dbf"), "");
    EXPECT_TRUE(dir.Read("2015data/05-1-01.dbf") == old);
    EXPECT_EQ(Leftovers(dir.File("2015data")), std::vector<std::string>{});
}

// A damaged journal is never dropped while its file stays half saved: the file refuses to
// open, with words, until the journal is dealt with (before: deleted silently, the file
// read torn). Its last entry, a write logged past what its head counts, cut by a byte as a
// power cut in its flush leaves it, is no damage: read as never written (the write it
// announced not made), the file is put back whole.
TEST_F(SharedSaves, ADamagedJournalKeepsItsFileFromOpening) {
    const struct {
        const char* Name;
        std::function<void(std::string&)> Damage;
        bool Cut;  // a power cut's: the file put back
    } cases[] = {
        {"its last entry a byte short", [](std::string& j) { j.pop_back(); }, true},
        {"only its head", [](std::string& j) { j.resize(std::min<std::size_t>(j.size(), 48)); }, false},
        {"zeroed", [](std::string& j) { j.assign(j.size(), '\0'); }, false},
        {"a byte changed", [](std::string& j) { j[j.size() / 2] ^= 0x55; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        dir.Write("2014data/05-1-01.dbf", old);
        KillASave(::geteuid());
        const std::string journal = Journal();
        ASSERT_FALSE(journal.empty());
        std::string bytes = zvtest::ReadFileBytes(journal);
        c.Damage(bytes);
        ASSERT_TRUE(zvtest::WriteFileBytes(journal, bytes));
        if (c.Cut) {
            RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
            EXPECT_EQ(OpenRefusal(kFile), "");
            EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
            EXPECT_TRUE(Journal().empty());
            ::unlink(journal.c_str());
            continue;
        }
        const std::string torn = dir.Read("2014data/05-1-01.dbf");
        for (int twice = 0; twice < 2; ++twice) {
            RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
            EXPECT_NE(OpenRefusal(kFile).find("손상되어"), AnsiString::npos);
            EXPECT_NE(OpenRefusal(kFile, TScoreFile::smReadWrite).find("손상되어"), AnsiString::npos);
        }
        EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == torn);
        EXPECT_TRUE(zvtest::ReadFileBytes(journal) == bytes);
        ::unlink(journal.c_str());
    }
}

// A pending journal that its opener cannot put back (a folder or file it may not write, as
// on a read-only mount): the file refuses to open with words (before: it opened and read
// half saved).
TEST_F(SharedSaves, AJournalThatCannotBePutBackKeepsItsFileFromOpening) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another account";
    ASSERT_EQ(::chmod(File().c_str(), 0644), 0);
    KillASave(::geteuid());
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 0555), 0);
    const std::string torn = dir.Read("2014data/05-1-01.dbf");
    ASSERT_EQ(As(zvtest::kNobody, [] {
                  const AnsiString why = OpenRefusal(kFile);
                  return why.find("\"root\" 계정") != AnsiString::npos &&
                                 why.find("프로그램을 시작하면 되돌립니다") != AnsiString::npos
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == torn);
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 0755), 0);
    EXPECT_EQ(OpenRefusal(kFile), "");
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == old);
}

// The journal and the new files of a live save are not handed to the programs it starts.
TEST_F(SharedSaves, TheJournalOfALiveSaveIsClosedOnExec) {
    TScoreSave save;
    CreateScoreFile(ExamScoreFile, ".\\2014data\\05-1-03.dbf", 1);
    TScoreFile f(ExamScoreFile, kFile, TScoreFile::smReadWrite);
    f.WriteNumber(1, 1, "JU", 10);
    int journals = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string to = std::filesystem::read_symlink(e.path(), ec).string();
        if (ec || to.find(dir.File("2014data/.")) != 0) continue;
        ++journals;
        const int fd = std::atoi(e.path().filename().c_str());
        EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC) << to;
    }
    EXPECT_GE(journals, 1);
}

// Names another account plants in a shared year folder: a FIFO named like a journal stops
// nothing (before: the start-up's recovery and every score-file open waited on it for
// good); a journal planted in a setgid folder by an account outside the folder's group is
// not used (before: trusted by the group the folder gave it, its bytes were put back over
// the user's later work).
TEST_F(SharedSaves, NamesAnotherAccountPlantsNeitherStallNorRollBack) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can plant names as another account";
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 01777), 0);
    for (const char* name : {".zvsave.AAAAAA", ".05-1-01.dbf.journal-AAAAAA", ".05-1-01.dbf.journal~AAAAAA"}) {
        SCOPED_TRACE(name);
        const std::string fifo = dir.File(std::string("2014data/") + name);
        ASSERT_EQ(As(zvtest::kNobody, [&] { return ::mkfifo(fifo.c_str(), 0666); }), 0);
        EXPECT_EQ(As(kTeacher, [] {
                      RecoverScoreSaves(".\\2014data\\");
                      FillAll(kFile, 33);
                      return OpenRefusal(kFile).empty() ? 0 : 1;
                  }),
                  0);
        ::unlink(fifo.c_str());
    }
    // A group-writable file of group kTeacher in a setgid folder of that group.
    ASSERT_EQ(::chown(dir.File("2014data").c_str(), 0, kTeacher), 0);
    ASSERT_EQ(::chmod(dir.File("2014data").c_str(), 03777), 0);
    ASSERT_EQ(::chown(File().c_str(), 0, kTeacher), 0);
    ASSERT_EQ(::chmod(File().c_str(), 0664), 0);
    dir.Write("2014data/05-1-01.dbf", old);
    const std::string file = File();
    ASSERT_EQ(As(zvtest::kNobody, [&] {
                  auto* j = new TSaveJournal;
                  if (j->Keep(file) != 0) return 91;
                  ::raise(SIGKILL);
                  return 92;
              }),
              128 + SIGKILL);
    ASSERT_FALSE(Journal().empty());
    const std::string now = Image(3);
    dir.Write("2014data/05-1-01.dbf", now);
    RecoverScoreSaves(dir.AnsiPath() + "2014data\\");
    EXPECT_EQ(OpenRefusal(kFile), "");
    EXPECT_TRUE(dir.Read("2014data/05-1-01.dbf") == now) << "the planted journal was put back";
}
