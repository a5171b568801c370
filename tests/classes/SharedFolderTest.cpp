// zv: own unit
// Folders that several accounts may write: what a third account plants there (FIFOs, lock
// files, held locks) never stalls a writer, and a write keeps the file its owner's, with its
// group, mode and ACL.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/WatchedChild.h"
#include "platform/classes/AtomicFile.h"
#include "platform/classes/Classes.h"
#include "platform/classes/IniFiles.h"
#include "platform/rtl/FileLock.h"

namespace {

// Two teachers who share a group, and a third account outside it.
constexpr uid_t kTeacherA = 4001, kTeacherB = 4002;
constexpr gid_t kTeachers = 4000;
constexpr uid_t kThird = zvtest::kNobody;

// Becomes uid, with the group of that number and (a teacher) the teachers' group besides,
// for good, in a child.
bool Become(uid_t uid, bool teacher) {
    const gid_t groups[] = {kTeachers};
    return ::setgroups(teacher ? 1 : 0, groups) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0;
}

// A process of account uid (a teacher when asked) that opens path for reading and holds its
// flock until the object goes.
class THeldLock {
public:
    THeldLock(uid_t uid, bool teacher, const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = zvtest::StartChild([&] {
            ::close(ready[0]);
            if (!Become(uid, teacher)) return 90;
            const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 91;
            const char b = 'h';
            if (::write(ready[1], &b, 1) != 1) return 92;
            for (;;) ::pause();
        });
        ::close(ready[1]);
        char b = 0;
        held_ = ::read(ready[0], &b, 1) == 1;
        ::close(ready[0]);
    }
    ~THeldLock() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            zvtest::WaitChild(pid_);
        }
    }
    THeldLock(const THeldLock&) = delete;
    THeldLock& operator=(const THeldLock&) = delete;
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    bool held_ = false;
};

class SharedFolderTest : public TempFolderTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can run processes as other accounts";
        ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    }
    // A folder every account may write (with the sticky bit or without).
    std::string SharedFolder(const std::string& name, mode_t mode) {
        folder_.MakeDir(name);
        EXPECT_EQ(::chmod(Native(name).c_str(), mode), 0);
        return Native(name);
    }
    // A file of teacher A's, in the teachers' group.
    void TeachersFile(const std::string& name, const std::string& bytes, mode_t mode = 0664) {
        WriteFile(name, bytes);
        ASSERT_EQ(::chown(Native(name).c_str(), kTeacherA, kTeachers), 0);
        ASSERT_EQ(::chmod(Native(name).c_str(), mode), 0);
    }
    // A FIFO of the third account's at path.
    static void PlantFifo(const std::string& path) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path;
        ASSERT_EQ(::lchown(path.c_str(), kThird, kThird), 0);
    }
};

struct TOwnership {
    uid_t Uid;
    gid_t Gid;
    mode_t Mode;
};

TOwnership OwnershipOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

}  // namespace

// A FIFO under a name the program opens in a shared folder (a temporary file of a settings
// file or of a table, a lock file, the file itself) never holds the program up: the write or
// read goes on or is refused with words. Before, 5 of these 7 stopped the program for good.
TEST_F(SharedFolderTest, AFifoUnderANameTheProgramOpensNeverStallsIt) {
    const std::string shared = SharedFolder("shared", 01777), open = SharedFolder("open", 0777);
    const std::string temp = SharedFolder("tmp", 01777);
    TeachersFile("shared/s.ini", "[s]\r\nk=1\r\n");
    TeachersFile("shared/student.dbf", "table");
    const struct {
        const char* Name;
        std::string Fifo;
        std::function<int()> Use;  // as teacher A: 0 when it went as it should
    } cases[] = {
        {"a temporary file's name, beside the settings file", shared + "/.s.ini" + tempfile::kOwnInfix + "ABCDEF",
         [] {
             TIniFile("shared\\s.ini").WriteString("s", "k", "2");
             return TIniFile("shared\\s.ini").ReadString("s", "k", "") == "2" ? 0 : 1;
         }},
        {"the lock file's name", shared + "/.s.ini.lock",
         [] {
             TIniFile("shared\\s.ini").WriteString("s", "k", "3");
             return TIniFile("shared\\s.ini").ReadString("s", "k", "") == "3" ? 0 : 1;
         }},
        {"a temporary file's name of the register, in the temporary folder", temp + "/.student.dbf" + tempfile::kOwnInfix + "ABCDEF",
         [&] {
             tempfile::RemoveStale(temp + "/student.dbf");
             return 0;
         }},
        {"a temporary file's name of the register, beside it", shared + "/.student.dbf" + tempfile::kOwnInfix + "ABCDEF",
         [&] {
             tempfile::RemoveStale(shared + "/student.dbf");
             return 0;
         }},
        {"the settings file's own name, in a folder without the sticky bit", open + "/t.ini",
         [] { return TIniFile("open\\t.ini").ReadString("s", "k", "none") == "none" ? 0 : 1; }},
        {"a file read whole", open + "/f.txt",
         [] {
             try {
                 TFileStream f("open\\f.txt", fmOpenRead);
                 return 1;
             } catch (const EFOpenError&) {
                 return 0;
             }
         }},
        {"a file locked by path", open + "/l.txt",
         [&] {
             TFileLock lock(open + "/l.txt");
             return !lock.Locked() && !lock.Busy() ? 0 : 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PlantFifo(c.Fifo);
        std::string waited;
        const int code = zvtest::RunWatched(
            [&] {
                if (!Become(kTeacherA, true)) return 90;
                ::setenv("TMPDIR", temp.c_str(), 1);
                return c.Use();
            },
            waited);
        EXPECT_EQ(code, 0) << "waited in " << waited;
        ::unlink(c.Fifo.c_str());
    }
    EXPECT_EQ(OwnershipOf(Native("shared/s.ini")).Uid, kTeacherA);
}

// A lock the third account holds or a lock file it made, on a file it may not write, holds
// no settings write up: ten writes go in at once (before: each waited the full wait, 10 s,
// and was refused). A colleague who may write the file is still waited for.
TEST_F(SharedFolderTest, ALockOfAnAccountThatCannotWriteTheFileIsNotWaitedFor) {
    SharedFolder("shared", 01777);
    const std::string file = Native("shared/s.ini"), lockFile = Native("shared/.s.ini.lock");
    const struct {
        const char* Name;
        std::function<void()> Plant;  // what the holder holds, made beforehand
        std::string Held;             // held by the holder, "" when nothing is
        uid_t Holder;
        bool Waited;
    } cases[] = {
        {"the third account holds the file's lock", [] {}, file, kThird, false},
        {"the third account holds a lock file it made",
         [&] {
             WriteFile("shared/.s.ini.lock", "");
             ::chown(lockFile.c_str(), kThird, kThird);
             ::chmod(lockFile.c_str(), 0644);
         },
         lockFile, kThird, false},
        {"the third account's lock file that nobody else may open",
         [&] {
             WriteFile("shared/.s.ini.lock", "");
             ::chown(lockFile.c_str(), kThird, kThird);
             ::chmod(lockFile.c_str(), 0600);
         },
         "", kThird, false},
        {"a colleague who may write the file holds its lock", [] {}, file, kTeacherB, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TeachersFile("shared/s.ini", "[s]\r\n");
        c.Plant();
        std::unique_ptr<THeldLock> holder;
        if (!c.Held.empty()) {
            holder = std::make_unique<THeldLock>(c.Holder, c.Holder == kTeacherB, c.Held);
            ASSERT_TRUE(holder->Held());
        }
        std::string waited;
        const int code = zvtest::RunWatched(
            [] {
                if (!Become(kTeacherA, true)) return 90;
                for (int n = 0; n < 10; ++n) TIniFile("shared\\s.ini").WriteInteger("s", "k" + IntToStr(n), n);
                return 0;
            },
            waited);
        if (c.Waited) {
            EXPECT_EQ(code, -1);
            EXPECT_EQ(waited, "flock");
        } else {
            EXPECT_EQ(code, 0) << "waited in " << waited;
            for (int n = 0; n < 10; ++n)
                EXPECT_EQ(TIniFile("shared\\s.ini").ReadInteger("s", "k" + IntToStr(n), -1), n);
        }
        holder.reset();
        ::unlink(lockFile.c_str());
    }
}

// A writer that waited out a holder once is refused at once while the holder keeps the file
// (and nobody wrote it): ten settings cost one wait, not ten.
TEST_F(SharedFolderTest, AWaitThatRanOutIsNotRepeatedForTheSameFile) {
    SharedFolder("shared", 01777);
    TeachersFile("shared/s.ini", "[s]\r\n");
    THeldLock holder(kTeacherB, true, Native("shared/s.ini"));
    ASSERT_TRUE(holder.Held());
    std::string waited;
    const int code = zvtest::RunWatched(
        [&](const std::function<void()>& watchFromHere) {
            if (!Become(kTeacherA, true)) return 90;
            {
                TFileLock first(TFileLock::TRewrite {Native("shared/s.ini")}, 50);
                if (!first.Busy()) return 91;
            }
            watchFromHere();
            int refused = 0;
            for (int n = 0; n < 10; ++n) try {
                    TIniFile("shared\\s.ini").WriteInteger("s", "k", n);
                } catch (const EIniFileException& e) {
                    refused += e.Message().find(TFileRewriteLock::BusyText) != AnsiString::npos;
                }
            return refused == 10 ? 0 : 92;
        },
        waited, false);
    EXPECT_EQ(code, 0) << "waited in " << waited;
}

// Settings written by a colleague stay the owner's file, with its group and mode, and its
// owner may go on writing it: in a shared program folder without the sticky bit (before: the
// file became the colleague's and its owner was refused every later write) and with it
// (before: the colleague's write was refused).
TEST_F(SharedFolderTest, ASettingsWriteKeepsTheFileItsOwners) {
    for (const mode_t mode : {mode_t(0777), mode_t(01777)}) {
        SCOPED_TRACE(mode == 0777 ? "0777" : "1777");
        SharedFolder("prog", mode);
        TeachersFile("prog/ReaderSet.ini", "[ReaderSet]\r\nYear=2012\r\n");
        const auto write = [](uid_t uid, const char* value) {
            return zvtest::WaitChild(zvtest::StartChild([&] {
                if (!Become(uid, true)) return 90;
                try {
                    TIniFile("prog\\ReaderSet.ini").WriteString("ReaderSet", "Year", value);
                } catch (const EIniFileException& e) {
                    std::fprintf(stderr, "%s\n", e.Message().c_str());
                    return 1;
                }
                return 0;
            }));
        };
        EXPECT_EQ(write(kTeacherB, "2013"), 0);
        const TOwnership after = OwnershipOf(Native("prog/ReaderSet.ini"));
        EXPECT_EQ(after.Uid, kTeacherA);
        EXPECT_EQ(after.Gid, kTeachers);
        EXPECT_EQ(after.Mode, 0664u);
        EXPECT_EQ(write(kTeacherA, "2014"), 0);
        EXPECT_EQ(TIniFile("prog\\ReaderSet.ini").ReadString("ReaderSet", "Year", ""), "2014");
        EXPECT_EQ(OwnershipOf(Native("prog/ReaderSet.ini")).Uid, kTeacherA);
        std::filesystem::remove_all(Native("prog"));
    }
}

// A file whose ACL lets a colleague write it keeps the ACL through its owner's whole-file
// write, and the colleague may still write it (before: the new file had none).
TEST_F(SharedFolderTest, AWholeFileWriteKeepsTheFilesAcl) {
    SharedFolder("shared", 0755);
    const std::string path = Native("shared/t.txt");
    WriteFile("shared/t.txt", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const std::string acl = zvtest::AclBytes(6, {{kTeacherB, 6}}, 4, 6, 4);
    if (!zvtest::SetAcl(path, acl)) GTEST_SKIP() << "the file system keeps no ACL";
    const struct {
        const char* Name;
        std::function<int()> Write;
    } writers[] = {
        {"a file replaced keeping its owner", [&] {
             struct stat st {};
             ::stat(path.c_str(), &st);
             return tempfile::ReplaceKeeping(path, "new", 3, st);
         }},
        {"a file written whole", [&] { return zv_classes::WriteFileReplacing(path, "newer"); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.Name);
        EXPECT_EQ(w.Write(), 0);
        EXPECT_EQ(zvtest::AclOf(path), acl);
        EXPECT_EQ(zvtest::WaitChild(zvtest::StartChild([&] {
                      if (!zvtest::BecomeUser(kTeacherB)) return 90;
                      const int fd = ::open(path.c_str(), O_WRONLY);
                      if (fd < 0) return 1;
                      ::close(fd);
                      return 0;
                  })),
                  0);
    }
}

// The temporary file a killed settings write left goes at the next read of the file (the
// program's start, the form's reopening) minutes later, not only at a later write; a live
// writer's stays.
TEST_F(SharedFolderTest, AKilledWritesTemporaryFileGoesAtTheNextRead) {
    folder_.MakeDir("ini");
    WriteFile("ini/ReaderSet.ini", "[s]\r\nk=1\r\n");
    const std::string killed = std::string("ini/.ReaderSet.ini") + tempfile::kOwnInfix + "AbC123";
    WriteFile(killed, "[s]\r\nk=");
    std::string live;
    const int fd = tempfile::CreateBeside(Native("ini/ReaderSet.ini"), live);
    ASSERT_GE(fd, 0);
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    EXPECT_EQ(TIniFile(".\\ini\\ReaderSet.ini").ReadString("s", "k", ""), "1");
    tempfile::ShiftLeftoverClockForTesting(0);
    EXPECT_FALSE(Exists(killed));
    EXPECT_EQ(::access(live.c_str(), F_OK), 0);
    ::unlink(live.c_str());
    ::close(fd);
}
