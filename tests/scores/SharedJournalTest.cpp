// zv: own unit
// The save journal in a folder that several accounts share: two accounts of one group (A and
// B) and a third outside it (C), as the kernel judges them, in sticky, setgid and open
// folders, under the umasks teachers' sessions have. What a killed save leaves is finished by
// whoever may write its files, never by an account that could not, and never over later work.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/IniFiles.h"
#include "platform/db/DbfFile.h"
#include "platform/rtl/FileLock.h"
#include "platform/rtl/SaveJournal.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/SysUtils.h"
#include "scores/ScoreFiles.h"
#include "tests/support/AccessAcl.h"
#include "tests/support/JournalDamage.h"
#include "tests/support/PathLookups.h"
#include "tests/support/PowerCut.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WatchedChild.h"

namespace {

// Accounts of the user database: A and B share their group, C is outside it.
constexpr uid_t kA = 4, kB = 42, kC = 1;
constexpr gid_t kGroup = 65534;

bool Become(uid_t uid, mode_t mask) {
    struct passwd* pw = ::getpwuid(uid);
    if (!pw) return false;
    const gid_t gid = pw->pw_gid;
    ::umask(mask);
    return ::setgroups(1, &gid) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0;
}

// body as account uid with umask mask, in a child: its exit code.
int As(uid_t uid, mode_t mask, const std::function<int()>& body) {
    return zvtest::WaitChild(zvtest::StartChild([&] {
        if (!Become(uid, mask)) return 90;
        ::alarm(120);  // a hang guard
        return body();
    }));
}

double Seconds() {
    timespec t {};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::string Read(const std::string& path) { return zvtest::ReadFileBytes(path); }

bool Put(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    return ok;
}

// A save's write of path in place, told to its journal first as the program's writers tell it.
bool Write(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return false;
    savejournal::Writing(fd, 0, bytes.data(), bytes.size());
    bool ok = ::pwrite(fd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
    savejournal::Wrote(fd);
    savejournal::Writing(fd, Int64(bytes.size()), nullptr, 0, Int64(bytes.size()));
    ok = ok && ::ftruncate(fd, off_t(bytes.size())) == 0;
    savejournal::Wrote(fd);
    ::close(fd);
    return ok;
}

// A save of files (kept, then written whole) killed before it commits, as account uid.
int KilledSave(uid_t uid, mode_t mask, const std::vector<std::pair<std::string, std::string>>& writes,
               const std::vector<std::string>& made = {}) {
    return As(uid, mask, [&] {
        auto* j = new TSaveJournal;
        for (const auto& w : writes)
            if (j->Keep(w.first) != 0) return 91;
        // Made, then filled by the save.
        for (const std::string& m : made)
            if (j->Create(m, "made", 4) != 0 || !Write(m, "made and filled")) return 93;
        for (const auto& w : writes)
            if (!Write(w.first, w.second)) return 92;
        ::raise(SIGKILL);
        return 94;
    });
}

// A whole save that stands, as account uid.
int Save(uid_t uid, const std::string& file, const std::string& bytes) {
    return As(uid, 002, [&] {
        TSaveJournal j;
        if (j.Keep(file) != 0) return 1;
        if (!Write(file, bytes)) return 2;
        return j.Commit() == 0 ? 0 : 3;
    });
}

// What an open of file as uid is told: "" when it may go on.
std::string Opened(uid_t uid, const std::string& file) {
    std::string why;
    const pid_t pid = zvtest::StartChild([&] {
        if (!Become(uid, 022)) return 90;
        ::alarm(120);
        std::string w;
        const int err = savejournal::Settle(file, &w);
        zvtest::WriteFileBytes(file + ".why", err ? w : std::string());
        return 0;
    });
    if (zvtest::WaitChild(pid) != 0) return "the open did not end";
    why = Read(file + ".why");
    ::unlink((file + ".why").c_str());
    return why;
}

std::vector<std::string> Journals(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.find(".journal") != std::string::npos) out.push_back(n);
    }
    return out;
}

// A journal as another account could plant it: the program's own layout, written by hand.
struct TPlanted {
    static void Put(std::string& out, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
    }
    static std::uint64_t Fnv(std::uint64_t h, const std::string& s) {
        for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
        return h;
    }
    static constexpr std::uint64_t kStart = 1469598103934665603ull;
    static constexpr std::uint64_t kSalt = 0x1234567890ull;
    struct TEntry {
        unsigned char Type;  // 1 kept, 2 absent, 3 made, 4 a pointer
        std::string Name;
        std::uint64_t Ino;
        std::string Bytes;
    };
    static std::string Make(unsigned kind, const std::vector<TEntry>& entries, std::uint64_t dev = 0) {
        std::string h = std::string("ZVJRNL1\n");
        Put(h, kind, 4);
        Put(h, entries.size(), 4);
        Put(h, 0, 4);
        Put(h, 0, 4);
        Put(h, kSalt, 8);
        Put(h, dev, 8);
        Put(h, Fnv(kStart, h), 8);
        std::string salt;
        Put(salt, kSalt, 8);
        for (const TEntry& e : entries) {
            std::string b(1, char(e.Type));
            Put(b, e.Name.size(), 4);
            Put(b, e.Ino, 8);
            Put(b, e.Bytes.size(), 8);
            b += e.Name + e.Bytes;
            Put(b, Fnv(Fnv(kStart, salt), b), 8);
            h += b;
        }
        return h;
    }
};

class SharedJournal : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can act as several accounts";
        for (uid_t u : {kA, kB, kC})
            if (!::getpwuid(u)) GTEST_SKIP() << "no account " << u;
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    }
    // A year folder of mode m, its group the teachers'.
    std::string Year(mode_t m) {
        const std::string y = dir.File("year" + std::to_string(++years));
        EXPECT_EQ(::mkdir(y.c_str(), 0700), 0);
        EXPECT_EQ(::chown(y.c_str(), 0, kGroup), 0);
        EXPECT_EQ(::chmod(y.c_str(), m), 0);
        return y;
    }
    // A file of account owner in folder, mode m, the teachers' group.
    std::string File(const std::string& folder, const std::string& name, uid_t owner, mode_t m,
                     const std::string& bytes) {
        const std::string f = folder + "/" + name;
        EXPECT_TRUE(::Put(f, bytes));
        EXPECT_EQ(::chown(f.c_str(), owner, kGroup), 0);
        EXPECT_EQ(::chmod(f.c_str(), m), 0);
        return f;
    }
    zvtest::TTempDir dir;
    int years = 0;
};

struct TFolderCase {
    const char* Name;
    mode_t Mode;
};
const TFolderCase kFolders[] = {{"sticky 1777", 01777}, {"setgid sticky 3777", 03777}, {"open 0777", 0777}};

}  // namespace

// Teacher A's save of a score file (0664) with the answer key (0644, A's alone, kept but not
// changed) is killed; teacher B, who may write the score file, puts it back and goes on; B's
// later save stands through A's next open and B's own (before: the journal took the key's
// 0644, B could put it back but not mark it done in a sticky folder, and every open of B's
// was refused "cannot be put back (Bad file descriptor)").
TEST_F(SharedJournal, AColleaguesKilledSaveIsFinishedByWhoeverMayWriteItsFiles) {
    for (const TFolderCase& c : kFolders) {
        for (const mode_t mask : {mode_t(002), mode_t(022)}) {
            SCOPED_TRACE(std::string(c.Name) + (mask == 002 ? ", umask 002" : ", umask 022"));
            const std::string y = Year(c.Mode);
            const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
            const std::string key = File(y, "dab.dbf", kA, 0644, "old key");
            ASSERT_EQ(KilledSave(kA, mask, {{score, "torn"}, {key, "old key"}}), 128 + SIGKILL);
            EXPECT_EQ(Opened(kB, score), "");
            EXPECT_EQ(Read(score), "old scores");
            ASSERT_EQ(Save(kB, score, "B's scores"), 0);
            EXPECT_EQ(Opened(kA, score), "");
            EXPECT_EQ(Opened(kA, key), "");
            EXPECT_EQ(Opened(kB, score), "");
            EXPECT_EQ(Read(score), "B's scores");
            EXPECT_EQ(Read(key), "old key");
            EXPECT_EQ(Journals(y), std::vector<std::string>{});
        }
    }
}

// A colleague who may write some files of a killed save but not all puts back none of them
// and is told what to do (before: the files it could write were put back, the key stayed
// new: the save mixed on disk). A killed save that made a new file in a sticky folder: the
// file (A's, which B may not remove there) is given back the bytes it was made with under
// umask 002, and under 022, where B may not write it, nothing is put back and B is told.
TEST_F(SharedJournal, AColleagueThatMayNotWriteEveryFileOfTheSavePutsBackNone) {
    for (const TFolderCase& c : kFolders) {
        SCOPED_TRACE(c.Name);
        {
            const std::string y = Year(c.Mode);
            const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
            const std::string key = File(y, "dab.dbf", kA, 0644, "old key");
            ASSERT_EQ(KilledSave(kA, 002, {{score, "new scores"}, {key, "new key"}}), 128 + SIGKILL);
            const std::string why = Opened(kB, score);
            EXPECT_NE(why.find("\"sync\" 계정"), std::string::npos) << why;
            EXPECT_NE(why.find("프로그램을 시작하면 되돌립니다"), std::string::npos) << why;
            EXPECT_NE(why.find("관리자"), std::string::npos) << why;
            EXPECT_EQ(Read(score), "new scores");
            EXPECT_EQ(Read(key), "new key");
            EXPECT_EQ(Opened(kA, score), "");
            EXPECT_EQ(Read(score), "old scores");
            EXPECT_EQ(Read(key), "old key");
        }
        for (const mode_t mask : {mode_t(002), mode_t(022)}) {
            SCOPED_TRACE(mask == 002 ? "a new file, umask 002" : "a new file, umask 022");
            const std::string y = Year(c.Mode);
            const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
            const std::string made = y + "/05-1-02.dbf";
            ASSERT_EQ(KilledSave(kA, mask, {{score, "new scores"}}, {made}), 128 + SIGKILL);
            const std::string why = Opened(kB, score);
            const bool mayWrite = mask == 002;
            const bool mayRemove = (c.Mode & 01000) == 0;
            if (mayWrite || mayRemove) {
                EXPECT_EQ(why, "");
                EXPECT_EQ(Read(score), "old scores");
                if (mayRemove)
                    EXPECT_FALSE(std::filesystem::exists(made));
                else
                    EXPECT_EQ(Read(made), "made");
            } else {
                EXPECT_NE(why.find("계정(또는 그 저장의 파일을 모두 쓸 수 있는 계정)으로 프로그램을 시작하면 되돌립니다"),
                          std::string::npos) << why;
                EXPECT_EQ(Read(score), "new scores");
                EXPECT_EQ(Read(made), "made and filled");
            }
        }
    }
}

// Where a folder gives the teachers' group write by its default ACL (files 0644 in their mode
// bits before the ACL, the umask 022), and where a file's ACL lets a colleague outside the
// group write it: that colleague's killed save is put back at the owner's open and never
// again over the owner's later save (before: the journal's account was judged by mode bits
// alone: not put back, then put back over the owner's work at the colleague's next open).
TEST_F(SharedJournal, AColleagueWhoWritesByAnAclHasItsKilledSavePutBackAndNeverOverLaterWork) {
    const std::string y = Year(01777);
    const std::string score = File(y, "05-1-01.dbf", kA, 0644, "old scores");
    // A: rw, C (outside the group) rw by name, the group r, the others r.
    if (!zvtest::SetAcl(score, zvtest::AclBytes(6, {{kC, 6}}, 4, 6, 4))) GTEST_SKIP() << "no ACLs here";
    ASSERT_EQ(KilledSave(kC, 022, {{score, "C's torn"}}), 128 + SIGKILL);
    EXPECT_EQ(Opened(kA, score), "");
    EXPECT_EQ(Read(score), "old scores");
    ASSERT_EQ(Save(kA, score, "A's 240 marks"), 0);
    EXPECT_EQ(Opened(kC, score), "");
    EXPECT_EQ(Opened(kA, score), "");
    EXPECT_EQ(Read(score), "A's 240 marks");
}

// Journals another account planted: one naming a file outside its folder ("../"), and one of
// an account whose write the file's ACL denies, though the mode bits would let it: neither
// is used (before: the user's start-up wrote the planter's bytes into a file of its 0700
// folder, and a mere read of a score file put the planter's bytes in).
TEST_F(SharedJournal, APlantedJournalNeverWritesWhereItsAccountCouldNot) {
    const std::string y = Year(01777);
    const std::string priv = dir.File("priv");
    ASSERT_EQ(::mkdir(priv.c_str(), 0700), 0);
    ASSERT_EQ(::chown(priv.c_str(), kA, kGroup), 0);
    const std::string mine = File(priv, "05-1-01.dbf", kA, 0666, "A's own");
    const std::string score = File(y, "05-1-01.dbf", kA, 0666, "A's scores");
    if (!zvtest::SetAcl(score, zvtest::AclBytes(6, {{kC, 4}}, 6, 6, 6))) GTEST_SKIP() << "no ACLs here";
    struct stat st {};
    ASSERT_EQ(::stat(score.c_str(), &st), 0);
    const std::string planted[] = {
        TPlanted::Make(1, {{1, "../priv/05-1-01.dbf", 0, "planted"}}),
        TPlanted::Make(1, {{1, "05-1-01.dbf", std::uint64_t(st.st_ino), "planted"}}, std::uint64_t(st.st_dev)),
    };
    for (const std::string& bytes : planted) {
        const std::string path = y + "/.05-1-01.dbf.journal-AAAAAA";
        ASSERT_EQ(As(kC, 022, [&] { return zvtest::WriteFileBytes(path, bytes) ? 0 : 1; }), 0);
        EXPECT_EQ(As(kA, 022, [&] {
                      savejournal::Recover(y);
                      return savejournal::Settle(score);
                  }),
                  0);
        EXPECT_EQ(Read(mine), "A's own");
        EXPECT_EQ(Read(score), "A's scores");
        ::unlink(path.c_str());
    }
}

// A well-formed pending journal a colleague (who may write the file) left under the file's
// journal name, 0644, that puts nothing back: no entry, a missing file's, a made file that is
// not there, a pointer to nothing; and one locked by an account that may only read the file:
// no open is refused (before: refused for good "cannot be put back (Bad file descriptor)",
// or after 1.5 s for as long as the lock was held).
TEST_F(SharedJournal, AJournalThatPutsNothingBackKeepsNobodyOut) {
    const struct {
        const char* Name;
        unsigned Kind;
        std::vector<TPlanted::TEntry> Entries;
    } cases[] = {
        {"no file", 1, {}},
        {"a missing file", 1, {{2, "05-1-09.dbf", 0, ""}}},
        {"a made file that is not there", 1, {{3, "05-1-09.dbf", 77, ""}}},
        {"a pointer to nothing", 2, {{4, ".05-1-09.dbf.journal-ZZZZZZ", TPlanted::kSalt, ""}}},
    };
    for (const TFolderCase& f : kFolders) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(f.Name) + ", " + c.Name);
            const std::string y = Year(f.Mode);
            const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
            const std::string path = y + "/.05-1-01.dbf.journal-AAAAAA";
            ASSERT_EQ(As(kB, 022, [&] { return zvtest::WriteFileBytes(path, TPlanted::Make(c.Kind, c.Entries)) ? 0 : 1; }),
                      0);
            EXPECT_EQ(Opened(kA, score), "");
            ASSERT_EQ(Save(kA, score, "A's save"), 0);
            EXPECT_EQ(Read(score), "A's save");
        }
    }
    // Held by a process of C, which may read the file but not write it.
    const std::string y = Year(01777);
    const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
    const std::string path = y + "/.05-1-01.dbf.journal-AAAAAA";
    ASSERT_EQ(As(kB, 022, [&] {
                  return zvtest::WriteFileBytes(path, TPlanted::Make(1, {{1, "05-1-01.dbf", 0, "B's"}})) ? 0 : 1;
              }),
              0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = zvtest::StartChild([&] {
        if (!Become(kC, 022)) return 90;
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 91;
        (void)!::write(ready[1], "r", 1);
        for (;;) ::pause();
    });
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    EXPECT_EQ(Opened(kA, score), "");
    // Not put back either: it records neither the file's identity nor what its save left there.
    EXPECT_EQ(Read(score), "old scores");
    ::kill(holder, SIGKILL);
    zvtest::WaitChild(holder);
    ::close(ready[0]);
    ::close(ready[1]);
}

// What an open as uid (umask mask) of file is told when it goes on: "" when refused.
std::string Said(uid_t uid, mode_t mask, const std::string& file) {
    const std::string out = file + ".said";
    const int code = As(uid, mask, [&] {
        std::string w;
        if (savejournal::Settle(file, &w) != 0) return 1;
        return zvtest::WriteFileBytes(out, w) ? 0 : 2;
    });
    const std::string said = code == 0 ? Read(out) : std::string();
    ::unlink(out.c_str());
    return said;
}

std::string AccountOf(uid_t uid) {
    const struct passwd* pw = ::getpwuid(uid);
    return pw ? "\"" + std::string(pw->pw_name) + "\" 계정" : std::string("?");
}

// A pending journal another account planted for a file not made yet (a score file of an
// examination not yet saved, the card reader's settings), its one kept entry holding the
// planter's bytes: the opener makes no file of them and is told who left what, the journal
// stays as its owner left it, and the file the opener then makes is never written over by it
// (before: a mere look made the file, the opener's, out of the planter's bytes, and removed
// the journal). In a sticky and an open folder by an account outside the group, in a setgid
// folder by a colleague of the group and in one whose default ACL lets the group write.
TEST_F(SharedJournal, AnotherAccountsJournalNeverMakesAMissingFile) {
    const struct {
        const char* Name;
        mode_t Mode;
        bool Acl;
        uid_t Planter;
    } folders[] = {
        {"sticky 1777, C plants", 01777, false, kC},
        {"open 0777, C plants", 0777, false, kC},
        {"setgid 2775, B of the group plants", 02775, false, kB},
        {"2775 with a default ACL for the group, B plants", 02775, true, kB},
    };
    for (const auto& f : folders) {
        for (const char* name : {"03-2-04.dbf", "ReaderSet.ini"}) {
            for (const mode_t mask : {mode_t(002), mode_t(022)}) {
                SCOPED_TRACE(std::string(f.Name) + ", " + name + (mask == 002 ? ", umask 002" : ", umask 022"));
                const std::string y = Year(f.Mode);
                if (f.Acl && !zvtest::SetAcl(y, zvtest::AclBytes(7, {}, 7, 7, 5)))
                    GTEST_SKIP() << "no ACLs here";
                if (f.Acl)
                    ASSERT_EQ(::setxattr(y.c_str(), "system.posix_acl_default", zvtest::AclBytes(7, {}, 7, 7, 5).data(),
                                         zvtest::AclBytes(7, {}, 7, 7, 5).size(), 0),
                              0);
                const std::string file = y + "/" + name, journal = y + "/." + name + ".journal-AAAAAA";
                struct stat ys {};
                ASSERT_EQ(::stat(y.c_str(), &ys), 0);
                ASSERT_EQ(As(f.Planter, mask, [&] {
                              const std::string bytes =
                                  TPlanted::Make(1, {{1, name, 0, "960 planted records"}}, std::uint64_t(ys.st_dev));
                              return zvtest::WriteFileBytes(journal, bytes) ? 0 : 1;
                          }),
                          0);
                const std::string said = Said(kA, mask, file);
                EXPECT_FALSE(std::filesystem::exists(file)) << Read(file);
                EXPECT_NE(said.find("\"" + NativeToAnsiPath(file) + "\" 파일이 없습니다"), std::string::npos) << said;
                EXPECT_NE(said.find(AccountOf(f.Planter) + "이 남긴"), std::string::npos) << said;
                EXPECT_NE(said.find("없는 파일을 만들지는 않으므로"), std::string::npos) << said;
                EXPECT_TRUE(std::filesystem::exists(journal));
                // The file A's own save makes is A's, and stays so at every later open.
                ASSERT_EQ(As(kA, mask, [&] {
                              TSaveJournal j;
                              return j.Create(file, "A's own", 7) == 0 && j.Commit() == 0 ? 0 : 1;
                          }),
                          0);
                EXPECT_EQ(Opened(kA, file), "");
                EXPECT_EQ(Opened(kB, file), "");
                EXPECT_EQ(Read(file), "A's own");
                struct stat st {};
                ASSERT_EQ(::stat(file.c_str(), &st), 0);
                EXPECT_EQ(st.st_uid, kA);
            }
        }
    }
}

// A kept entry of 250 MB another account planted for a file not made yet is judged by its
// size and account before a byte of it is read: the open takes no time or memory for it and
// makes no file (before: 4 s, 750 MB, and a 250 MB file of the opener's that kept it out).
TEST_F(SharedJournal, APlantedKeptFileIsJudgedBeforeItIsRead) {
    const std::string y = Year(01777);
    const std::string file = y + "/03-2-04.dbf", journal = y + "/.03-2-04.dbf.journal-AAAAAA";
    ASSERT_EQ(As(kC, 022, [&] {
                  ::alarm(600);  // a quarter of a gigabyte written on a loaded machine
                  const std::string big(std::size_t(250) << 20, 'C');
                  return zvtest::WriteFileBytes(journal, TPlanted::Make(1, {{1, "03-2-04.dbf", 0, big}})) ? 0 : 1;
              }),
              0);
    EXPECT_EQ(As(kA, 022, [&] {
                  struct rusage before {}, after {};
                  ::getrusage(RUSAGE_SELF, &before);
                  const double t = zvtest::CpuSeconds();
                  std::string why;
                  if (savejournal::Settle(file, &why) != 0) return 1;
                  ::getrusage(RUSAGE_SELF, &after);
                  if (why.find(AccountOf(kC)) == std::string::npos) return 2;
                  if (zvtest::CpuSeconds() - t >= 0.5) return 3;
                  return after.ru_maxrss - before.ru_maxrss < 64 * 1024 ? 0 : 4;
              }),
              0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(journal));
}

// What lies in the folder under other names costs an open nothing, and a journal too large to
// be one is judged by its account and size before a byte is read (before: every journal-named
// file of the folder was read whole: a 1 GB sparse one took minutes and a gigabyte of memory,
// 20,000 small ones seconds).
TEST_F(SharedJournal, AnOpenNeverReadsWhatOthersPlantedUnderOtherNamesOrTooLargeToBeAJournal) {
    const std::string y = Year(01777);
    const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
    ASSERT_EQ(As(kC, 022, [&] {
                  for (int i = 0; i < 20000; ++i) {
                      char name[64];
                      std::snprintf(name, sizeof name, "/.x%05d.journal-AAAAAA", i);
                      if (!zvtest::WriteFileBytes(y + name, TPlanted::Make(1, {}))) return 1;
                  }
                  const int fd = ::open((y + "/.zz.journal-AAAAAA").c_str(), O_WRONLY | O_CREAT, 0644);
                  return fd >= 0 && ::ftruncate(fd, off_t(1) << 30) == 0 && ::close(fd) == 0 ? 0 : 2;
              }),
              0);
    // By B, who may write the file: too large to be a journal, refused with words at once.
    const std::string big = y + "/.05-1-01.dbf.journal-BBBBBB";
    ASSERT_EQ(As(kB, 022, [&] {
                  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT, 0644);
                  return fd >= 0 && ::ftruncate(fd, off_t(1) << 30) == 0 && ::close(fd) == 0 ? 0 : 2;
              }),
              0);
    // Half a second of CPU and 64 MB of memory at most, where reading them took minutes and a gigabyte.
    const auto open = [&](const std::function<bool(int, const std::string&)>& ok) {
        return As(kA, 022, [&] {
            struct rusage before {}, after {};
            ::getrusage(RUSAGE_SELF, &before);
            const double t = zvtest::CpuSeconds();
            std::string why;
            const int err = savejournal::Settle(score, &why);
            ::getrusage(RUSAGE_SELF, &after);
            if (!ok(err, why)) return 1;
            if (zvtest::CpuSeconds() - t >= 0.5) return 2;
            return after.ru_maxrss - before.ru_maxrss < 64 * 1024 ? 0 : 3;
        });
    };
    EXPECT_EQ(open([](int err, const std::string& why) { return err != 0 && why.find("너무 큽니다") != std::string::npos; }), 0);
    ::unlink(big.c_str());
    EXPECT_EQ(open([](int err, const std::string&) { return err == 0; }), 0);
    const int code = 0;
    EXPECT_EQ(code, 0);
}

// A killed save's file that another program replaced since (written beside it and renamed
// in) is not put back over, and the open says so (before: the save's old bytes went over the
// replacing file, and nothing was said).
TEST_F(SharedJournal, AFileReplacedSinceAKilledSaveIsNotPutBackOver) {
    for (const TFolderCase& c : kFolders) {
        SCOPED_TRACE(c.Name);
        const std::string y = Year(c.Mode);
        const std::string score = File(y, "05-1-01.dbf", kA, 0664, "old scores");
        const std::string other = File(y, "05-1-02.dbf", kA, 0664, "old other");
        ASSERT_EQ(KilledSave(kA, 002, {{score, "torn"}, {other, "torn other"}}), 128 + SIGKILL);
        const std::string beside = File(y, "new.tmp", kA, 0664, "the replacing file");
        ASSERT_EQ(::rename(beside.c_str(), score.c_str()), 0);
        std::string why;
        ASSERT_EQ(As(kA, 002, [&] {
                      std::string w;
                      if (savejournal::Settle(score, &w) != 0) return 1;
                      zvtest::WriteFileBytes(y + "/why", w);
                      return 0;
                  }),
                  0);
        why = Read(y + "/why");
        EXPECT_EQ(Read(score), "the replacing file");
        EXPECT_EQ(Read(other), "old other");
        EXPECT_NE(why.find("\"" + NativeToAnsiPath(score) + "\" 파일은"), std::string::npos) << why;
        EXPECT_NE(why.find("다른 파일로 바뀌었으므로"), std::string::npos) << why;
    }
}

// A settings save killed after it made a file that was not there (written whole beside it and
// renamed in, twice, as settings files are): the next opener takes it away with the rest, or,
// where it may not remove A's file (a sticky folder), gives it the bytes it was first made
// with (before: the made file stayed as the killed save left it beside a file put back).
TEST_F(SharedJournal, AFileAKilledSaveMadeByReplacingNothingGoesWithTheRest) {
    for (const TFolderCase& c : kFolders) {
        for (const uid_t opener : {kA, kB}) {
            SCOPED_TRACE(std::string(c.Name) + (opener == kA ? ", A opens" : ", B opens"));
            const std::string y = Year(c.Mode);
            const std::string main = File(y, "VEDiv.ini", kA, 0664, "[year]\r\nyearkind=2026\r\n");
            const std::string made = y + "/ReaderSet.ini";
            ASSERT_EQ(As(kA, 002, [&] {
                          auto* j = new TSaveJournal;
                          if (j->Keep(main) != 0 || j->Keep(made) != 0) return 91;
                          if (!Write(main, "torn")) return 92;
                          const std::string first = "[Set]\r\nReader=0\r\n";
                          const std::string second = first + "Port=0\r\n";
                          if (tempfile::Write(made, first.data(), first.size(), -1, true) != 0) return 93;
                          if (tempfile::Write(made, second.data(), second.size(), -1, true) != 0) return 94;
                          ::raise(SIGKILL);
                          return 95;
                      }),
                      128 + SIGKILL);
            EXPECT_EQ(Opened(opener, main), "");
            EXPECT_EQ(Read(main), "[year]\r\nyearkind=2026\r\n");
            struct stat st {};
            const bool sticky = (c.Mode & S_ISVTX) != 0 && opener != kA;
            if (sticky)
                EXPECT_EQ(Read(made), "[Set]\r\nReader=0\r\n");
            else
                EXPECT_NE(::stat(made.c_str(), &st), 0) << Read(made);
            EXPECT_EQ(Opened(kA, made), "");
        }
    }
}

// What an open of file as uid says: its refusal, or the words of what it left alone ("" for none).
std::string Says(uid_t uid, const std::string& file) {
    const std::string out = file.substr(0, file.rfind('/')) + "/said";
    const int code = As(uid, 002, [&] {
        std::string w;
        const int err = savejournal::Settle(file, &w);
        return zvtest::WriteFileBytes(out, (err ? "refused: " : "") + w) ? 0 : 1;
    });
    if (code != 0) return "the open did not end";
    const std::string said = Read(out);
    ::unlink(out.c_str());
    return said;
}

// A write of a save in place, counted and told to its journal first as the program's writers do.
bool WriteAt(const std::string& path, Int64 at, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    writecount::Count();
    savejournal::Writing(fd, at, bytes.data(), bytes.size());
    const bool ok = ::pwrite(fd, bytes.data(), bytes.size(), off_t(at)) == ssize_t(bytes.size());
    savejournal::Wrote(fd);
    ::close(fd);
    return ok;
}

// A power cut after a kill: what the journals of folder hold that their saves did not sync is
// lost. The state entries (what a save last left in a file, rewritten as it writes) go back to
// not known, and the heads count no log entry added after the last synced one.
void LosePowerCutState(const std::string& folder) {
    for (const std::string& name : Journals(folder)) {
        if (name.find(".journal-") == std::string::npos) continue;
        std::string j = Read(folder + "/" + name);
        if (j.size() < 48) continue;
        auto get = [&](std::size_t at, int bytes) {
            std::uint64_t v = 0;
            for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | std::uint8_t(j[at + std::size_t(i)]);
            return v;
        };
        std::size_t at = 48;
        unsigned entries = 0, synced = 0;
        while (at + 21 <= j.size()) {
            const unsigned char type = std::uint8_t(j[at]);
            const std::size_t end = at + 21 + get(at + 1, 4) + get(at + 13, 8) + 8;
            if (end > j.size()) break;
            if (type == 6) std::fill(j.begin() + long(end - 8 - 64), j.begin() + long(end - 8), '\0');
            ++entries;
            if (type != 7) synced = entries;
            at = end;
        }
        std::string head = j.substr(0, 12);
        TPlanted::Put(head, synced, 4);
        head += j.substr(16, 24);
        TPlanted::Put(head, TPlanted::Fnv(TPlanted::kStart, head), 8);
        j.replace(0, 48, head);
        ASSERT_TRUE(zvtest::WriteFileBytes(folder + "/" + name, j));
    }
}

// Records as an import writes them, one write each, spanning several blocks of the file.
std::string Record(int r, char c) { return std::string(299, char(c + r % 7)) + "\n"; }
constexpr int kRecords = 40;
std::string Records(char c) {
    std::string all = "header\n";
    for (int r = 0; r < kRecords; ++r) all += Record(r, c);
    return all;
}

// A's first save of a file not there yet (made whole with its first bytes, then filled record
// by record, as a written-score import makes an examination's file), killed at each of its
// writes, perhaps with a power cut after; B then opens the file and saves it whole; A opens it
// again. Nobody is told of a change that nobody made, and B's save stands (before: killed just
// after the new file got its name, B was told another program had rewritten it and A's journal
// stayed; A's next open removed B's saved file without a word).
TEST_F(SharedJournal, AKilledFirstSaveOfANewFileNeverTakesAwayAColleaguesLaterSave) {
    // Fewer records than a class has: the kills that matter are around the file's naming.
    const int records = 14;
    const std::string made = "header\n" + std::string(std::size_t(records) * 300, ' ');
    const std::string bs = Records('b');
    // The opens come minutes after each kill, so that what the killed save began to stage
    // is gone too.
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    auto now = ScopeExit([] { tempfile::ShiftLeftoverClockForTesting(0); });
    for (const TFolderCase& c : kFolders) {
        for (const bool powerCut : {false, true}) {
            int kills = 0;
            // Every write up to the first records, then every third.
            for (int n = 1; n < 200; n += n < 12 ? 1 : 3) {
                SCOPED_TRACE(std::string(c.Name) + (powerCut ? ", power cut" : ", kill") + " at write " + std::to_string(n));
                const std::string y = Year(c.Mode);
                const std::string score = y + "/03-2-04.dbf";
                const int code = As(kA, 002, [&] {
                    writecount::KillAt(n);
                    auto* j = new TSaveJournal;
                    if (j->Create(score, made.data(), made.size()) != 0) return 91;
                    for (int r = 0; r < records; ++r)
                        if (!WriteAt(score, 7 + Int64(r) * 300, Record(r, 'a'))) return 92;
                    writecount::KillAt(0);
                    return j->Commit() == 0 ? 0 : 93;
                });
                if (code == 0) break;
                ASSERT_EQ(code, 128 + SIGKILL);
                ++kills;
                if (powerCut) LosePowerCutState(y);
                EXPECT_EQ(Says(kB, score), "");
                ASSERT_EQ(As(kB, 002, [&] {
                              TSaveJournal j;
                              struct stat st {};
                              if (::stat(score.c_str(), &st) != 0) {
                                  if (j.Create(score, bs.data(), bs.size()) != 0) return 1;
                              } else if (j.Keep(score) != 0 || !Write(score, bs)) {
                                  return 2;
                              }
                              return j.Commit() == 0 ? 0 : 3;
                          }),
                          0);
                EXPECT_EQ(Says(kA, score), "");
                EXPECT_EQ(Read(score), bs);
                EXPECT_EQ(Journals(y), std::vector<std::string>());
                if (HasFailure()) return;
            }
            EXPECT_GT(kills, 10 + records / 3);
        }
    }
}

// A's save of a file it keeps, written in place record by record, killed at its writes; then
// the file is touched (no byte changed), or a power cut loses what the journal did not sync,
// or both: whoever opens it next puts it back whole without a word. A byte another program
// changed keeps it as it is, with words, as before (before: a touch or a power cut left the
// file mixed, old and new records, with words of another program's rewrite).
TEST_F(SharedJournal, AKilledSaveIsJudgedByTheBytesItLeftNotByTimes) {
    enum TAfter : unsigned { kTouch = 1, kPowerCut = 2, kChange = 4 };
    const struct {
        const char* Name;
        unsigned After;
    } cases[] = {
        {"touched", kTouch},
        {"power cut", kPowerCut},
        {"power cut, then touched", kPowerCut | kTouch},
        {"a byte changed by another program", kChange},
        {"power cut, then a byte changed", kPowerCut | kChange},
    };
    const std::string old = Records('o'), now = Records('n');
    for (const auto& c : cases) {
        for (const uid_t opener : {kA, kB}) {
            int kills = 0;
            for (int n = 1; n < 200; n += 4) {
                SCOPED_TRACE(std::string(c.Name) + (opener == kA ? ", A opens" : ", B opens") + ", killed at write " +
                             std::to_string(n));
                const std::string y = Year(01777);
                const std::string score = File(y, "03-2-04.dbf", kA, 0664, old);
                const int code = As(kA, 002, [&] {
                    auto* j = new TSaveJournal;
                    if (j->Keep(score) != 0) return 91;
                    writecount::KillAt(n);
                    for (int r = 0; r < kRecords; ++r)
                        if (!WriteAt(score, 7 + Int64(r) * 300, Record(r, 'n'))) return 92;
                    writecount::KillAt(0);
                    return j->Commit() == 0 ? 0 : 93;
                });
                if (code == 0) break;
                ASSERT_EQ(code, 128 + SIGKILL);
                ++kills;
                if (c.After & kPowerCut) LosePowerCutState(y);
                if (c.After & kTouch) {
                    // An hour on: no clock's tick is that long.
                    timespec later[2] {};
                    ::clock_gettime(CLOCK_REALTIME, &later[0]);
                    later[0].tv_sec += 3600;
                    later[1] = later[0];
                    ASSERT_EQ(::utimensat(AT_FDCWD, score.c_str(), later, 0), 0);
                }
                std::string changed = Read(score);
                if (c.After & kChange) {
                    changed[3] = 'X';
                    ASSERT_TRUE(zvtest::WriteFileBytes(score, changed));
                }
                const std::string said = Says(opener, score);
                if (c.After & kChange) {
                    EXPECT_EQ(Read(score), changed);
                    EXPECT_NE(said.find("다른 프로그램이"), std::string::npos) << said;
                    EXPECT_NE(Journals(y), std::vector<std::string>());
                } else {
                    EXPECT_EQ(said, "");
                    EXPECT_EQ(Read(score), old);
                    // What B may not remove in a sticky folder, marked done, goes at A's open.
                    EXPECT_EQ(Says(kA, score), "");
                    EXPECT_EQ(Journals(y), std::vector<std::string>());
                }
                if (HasFailure()) return;
            }
            EXPECT_GE(kills, kRecords / 4);
        }
    }
}

// A save of three files of one folder killed late, its journal then zeroed or cut at two
// thirds: every one of the three stays out, with words (before: only the file the journal's
// name names; the two others opened holding the unfinished save's bytes).
TEST_F(SharedJournal, ADamagedJournalKeepsOutEveryFileOfItsSave) {
    for (const zvtest::TJournalDamage& c : zvtest::JournalDamages()) {
        SCOPED_TRACE(c.Name);
        const std::string y = Year(01777);
        std::vector<std::pair<std::string, std::string>> writes;
        for (const char* n : {"g-2-01.dbf", "g-2-04.dbf", "g-2-05.dbf"})
            writes.push_back({File(y, n, kA, 0664, std::string("old ") + n), "new"});
        ASSERT_EQ(KilledSave(kA, 002, writes), 128 + SIGKILL);
        std::string main;
        for (const std::string& n : Journals(y))
            if (n.rfind(".g-2-01.dbf.journal-", 0) == 0) main = y + "/" + n;
        ASSERT_FALSE(main.empty());
        std::string bytes = Read(main);
        c.Damage(bytes);
        ASSERT_TRUE(zvtest::WriteFileBytes(main, bytes));
        for (const auto& w : writes) {
            EXPECT_NE(Opened(kB, w.first).find("손상되어"), std::string::npos) << w.first;
            EXPECT_NE(Opened(kA, w.first).find("관리자"), std::string::npos) << w.first;
            EXPECT_EQ(Read(w.first), "new");
        }
    }
}

// A colleague that puts a killed save back in a sticky folder, where it may write the journal
// but not remove it, marks it done and drops its bytes (before: the whole old bytes stayed
// beside the files until the owner's next start).
TEST_F(SharedJournal, AJournalMarkedDoneByAColleagueKeepsNoBytes) {
    const std::string y = Year(03777);
    const std::string score = File(y, "05-1-01.dbf", kA, 0664, std::string(100000, 'o'));
    ASSERT_EQ(KilledSave(kA, 002, {{score, "torn"}}), 128 + SIGKILL);
    EXPECT_EQ(Opened(kB, score), "");
    EXPECT_EQ(Read(score), std::string(100000, 'o'));
    const std::vector<std::string> left = Journals(y);
    ASSERT_EQ(left.size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((y + "/" + left[0]).c_str(), &st), 0);
    EXPECT_LT(st.st_size, 4096);
    EXPECT_EQ(Opened(kA, score), "");
    EXPECT_EQ(Journals(y), std::vector<std::string>{});
}

namespace {
std::atomic<int> hookCalls {0};
double hookFirst = 0;
bool StopAfterTwoSeconds() {
    if (hookCalls++ == 0) hookFirst = Seconds();
    return Seconds() - hookFirst < 0.5;
}
}  // namespace

// A holder of the lock that spins (or sits on a dead disk) on a writer's file: past the
// live-save bound the waiting thread gives the window its turn every tenth of a second and
// ends the wait when the user stops it (before: the post waited a minute, the window frozen).
TEST(SharedLockWait, AWaitPastTheLiveBoundLetsTheWindowPaintAndTheUserStopIt) {
    zvtest::TTempDir dir;
    const std::string file = dir.File("s.ini");
    ASSERT_TRUE(Put(file, "[s]\r\n"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = zvtest::StartChild([&] {
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 91;
        (void)!::write(ready[1], "r", 1);
        for (volatile unsigned long n = 0;; n = n + 1) {}
    });
    char r = 0;
    ASSERT_EQ(::read(ready[0], &r, 1), 1);
    filewait::SetHook(&StopAfterTwoSeconds);
    const double t0 = Seconds();
    {
        TFileLock lock(file);
        EXPECT_TRUE(lock.Busy());
        EXPECT_FALSE(lock.Locked());
    }
    const double took = Seconds() - t0;
    filewait::SetHook(nullptr);
    ::kill(holder, SIGKILL);
    zvtest::WaitChild(holder);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_GE(hookCalls.load(), 2);
    EXPECT_GE(took, 1.4);
    EXPECT_LT(took, 10.0);  // a holder at work was waited for a minute
}

// Where /proc hides other accounts' processes (hidepid=2), a lock held by an account that may
// only read the register keeps no colleague's post or rewrite out, and a colleague writer's
// lock still does (before: the reader's lock was waited for the whole wait, and the post
// refused, as nothing told its holder from a writer). Kept out at all is judged by the wait
// itself, not by the clock: B's process is watched and never seen asleep in a lock, which
// a loaded machine cannot change.
TEST_F(SharedJournal, WithProcHiddenAReadersLockKeepsNobodyOutAndAWritersStillDoes) {
    const std::string y = Year(02775);
    const std::string reg = y + "/05-1-01.dbf", lockFile = y + "/.05-1-01.dbf.lock";
    ASSERT_TRUE(Put(reg, "register"));
    ASSERT_EQ(::chown(reg.c_str(), kA, kGroup), 0);
    ASSERT_EQ(::chmod(reg.c_str(), 0664), 0);
    const struct Case {
        const char* name;
        uid_t holder;
        bool holderIsProgram;  // a writer's TFileLock; else a bare flock of what it may read
        bool rewrite;          // the judge's lock: a settings-like rewrite, else a table post
        bool passes;
    } cases[] = {
        {"a reader's flock of the table; a post", kC, false, false, true},
        {"a reader's flock of the lock file; a rewrite", kC, false, true, true},
        {"a reader's flock of the table; a rewrite", kC, false, true, true},
        {"a colleague's post; a post", kA, true, false, false},
        {"a colleague's rewrite; a rewrite", kA, true, true, false},
        {"a colleague's rewrite; a post", kA, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(lockFile.c_str());
        if (!c.holderIsProgram && c.rewrite && std::string(c.name).find("lock file") != std::string::npos) {
            // Left by a colleague's rewrite, readable by all.
            ASSERT_TRUE(Put(lockFile, ""));
            ASSERT_EQ(::chown(lockFile.c_str(), kA, kGroup), 0);
            ASSERT_EQ(::chmod(lockFile.c_str(), 0644), 0);
        }
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = zvtest::StartChild([&] {
            if (!Become(c.holder, 002)) return 90;
            ::alarm(120);
            std::unique_ptr<TFileLock> lock;
            if (c.holderIsProgram) {
                const int fd = ::open(reg.c_str(), O_RDWR);
                lock = c.rewrite ? std::make_unique<TFileLock>(TFileLock::TRewrite {reg})
                                 : std::make_unique<TFileLock>(fd);
                if (!lock->Locked()) return 91;
            } else {
                const bool onLockFile = ::access(lockFile.c_str(), F_OK) == 0;
                const int fd = ::open((onLockFile ? lockFile : reg).c_str(), O_RDONLY);
                if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return 92;
            }
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        });
        char r = 0;
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
        // B in a mount of /proc that hides the holder, as a school PC's may.
        const auto judge = [&](const std::function<void()>& watchFromHere) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0)
                return 77;
            if (!Become(kB, 002)) return 90;
            ::alarm(120);
            if (::access(("/proc/" + std::to_string(holder) + "/status").c_str(), F_OK) == 0) return 78;
            watchFromHere();
            const int fd = ::open(reg.c_str(), O_RDWR);
            bool locked = false, busy = false;
            {
                std::unique_ptr<TFileLock> lock = c.rewrite ? std::make_unique<TFileLock>(TFileLock::TRewrite {reg}, 1000)
                                                            : std::make_unique<TFileLock>(fd, 1000);
                locked = lock->Locked();
                busy = lock->Busy();
            }
            return locked ? 0 : busy ? 1 : 2;
        };
        // A lock that keeps nobody out is taken without a wait: seen asleep in one, B was kept
        // waiting (a wait of a fifth of a second is seen as the whole one is, and a busy
        // machine only makes a wait longer).
        std::string waited;
        const int judged = c.passes ? zvtest::RunWatched(judge, waited, false)
                                    : zvtest::WaitChild(zvtest::StartChild([&] { return judge([] {}); }));
        ::kill(holder, SIGKILL);
        zvtest::WaitChild(holder);
        if (judged == 77) GTEST_SKIP() << "no mount namespace or proc mount here";
        ASSERT_NE(judged, 78) << "/proc did not hide the holder";
        EXPECT_EQ(judged, c.passes ? 0 : 1) << "0: locked, 1: busy, 2: neither, -1: seen waiting in " << waited;
    }
}

namespace {

// body as account uid in a mount of /proc that hides other accounts' processes (hidepid=2),
// as a school PC's may: its exit code, 77 where no mount namespace or proc mount can be had.
int InHiddenProc(uid_t uid, const std::function<int()>& body) {
    return zvtest::WaitChild(zvtest::StartChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("proc", "/proc", "proc", 0, "hidepid=2") != 0)
            return 77;
        if (!Become(uid, 002)) return 90;
        ::alarm(120);
        return body();
    }));
}

// A process of account uid that holds what hold took until it is killed.
struct THolder {
    pid_t Pid = -1;
    THolder(uid_t uid, const std::function<bool()>& hold) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        Pid = zvtest::StartChild([&] {
            ::close(ready[0]);
            if (!Become(uid, 002) || !hold()) return 91;
            (void)!::write(ready[1], "r", 1);
            for (;;) ::pause();
        });
        ::close(ready[1]);
        char r = 0;
        if (::read(ready[0], &r, 1) != 1) Pid = -1;
        ::close(ready[0]);
    }
    ~THolder() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            zvtest::WaitChild(Pid);
        }
    }
};

// The main journal of file's killed save in folder y.
std::string MainJournal(const std::string& y, const std::string& file) {
    for (const std::string& n : Journals(y))
        if (n.rfind("." + file + ".journal-", 0) == 0) return y + "/" + n;
    return std::string();
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The names in folder y that begin with prefix.
std::vector<std::string> Named(const std::string& y, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(y)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
}

}  // namespace

// A's import killed in its last step leaves a journal of the files' mode, which C (outside
// the group) may read; C holds a shared flock on it and sleeps. Where /proc hides C's
// process, B's open and A's own put the save back at once; a live save's journal, which its
// writer marks, still keeps them out (before: both refused "another program is saving these
// files" after 1.5 s, for as long as C's process lived).
TEST_F(SharedJournal, WithProcHiddenAReadersLockOnAKilledSavesJournalKeepsNobodyOut) {
    for (const TFolderCase& f : kFolders) {
        for (const uid_t opener : {kB, kA}) {
            SCOPED_TRACE(std::string(f.Name) + (opener == kA ? ", A opens" : ", B opens"));
            const std::string y = Year(f.Mode);
            const std::string score = File(y, "03-2-05.dbf", kA, 0664, "old scores");
            const std::string key = File(y, "dab.dbf", kA, 0664, "old key");
            ASSERT_EQ(KilledSave(kA, 002, {{score, "torn"}, {key, "torn key"}}), 128 + SIGKILL);
            const std::string main = MainJournal(y, "03-2-05.dbf");
            ASSERT_FALSE(main.empty());
            THolder reader(kC, [&] {
                const int fd = ::open(main.c_str(), O_RDONLY);
                return fd >= 0 && ::flock(fd, LOCK_SH) == 0;
            });
            ASSERT_GT(reader.Pid, 0) << "C could not read-lock the journal";
            const int judged = InHiddenProc(opener, [&] {
                if (::access(("/proc/" + std::to_string(reader.Pid) + "/status").c_str(), F_OK) == 0) return 78;
                const int err = savejournal::Settle(score);
                return err == 0 ? 0 : err == EBUSY ? 1 : 2;
            });
            if (judged == 77) GTEST_SKIP() << "no mount namespace or proc mount here";
            ASSERT_NE(judged, 78) << "/proc did not hide C's process";
            EXPECT_EQ(judged, 0) << "0: put back at once, 1: refused as busy, 2: another refusal";
            EXPECT_EQ(Read(score), "old scores");
            EXPECT_EQ(Read(key), "old key");
        }
    }
    const std::string y = Year(01777);
    const std::string score = File(y, "03-2-05.dbf", kA, 0664, "old scores");
    THolder live(kA, [&] {
        auto* j = new TSaveJournal;
        return j->Keep(score) == 0 && Put(score, "half saved");
    });
    ASSERT_GT(live.Pid, 0);
    const int judged = InHiddenProc(kB, [&] {
        if (::access(("/proc/" + std::to_string(live.Pid) + "/status").c_str(), F_OK) == 0) return 78;
        std::string why;
        const int err = savejournal::Settle(score, &why);
        return err == EBUSY && why.find(savejournal::kBusyText) != std::string::npos ? 1 : err == 0 ? 0 : 2;
    });
    if (judged == 77) GTEST_SKIP() << "no mount namespace or proc mount here";
    ASSERT_NE(judged, 78);
    EXPECT_EQ(judged, 1) << "a live save was not waited for and refused";
    EXPECT_EQ(Read(score), "half saved");
}

// C plants names for one score file in a sticky year folder, by the thousand: journals,
// staging files of journals and temporary files. A's open of that file and A's save of it
// judge each by one lstat, as the folder's own listing does: no ACL read, no open, no
// account judged again per name (before: 20,000 journals made an open take seconds, the
// temporaries a save). Judged by CPU time against a pass that lstats every name, the least
// of five runs taken in turn, so that a loaded machine does not decide.
// The processor time of a plain listing of folder that lstats every name.
static double ListingCpu(const std::string& folder) {
    const double t = zvtest::CpuSeconds();
    if (DIR* d = ::opendir(folder.c_str())) {
        struct stat st {};
        while (dirent* e = ::readdir(d)) (void)::fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW);
        ::closedir(d);
    }
    return zvtest::CpuSeconds() - t;
}

#if defined(__SANITIZE_ADDRESS__)
// Instrumented code weighs more against the kernel's lstat: reading each planted journal
// once comes to six to ten listings there, about two without.
constexpr double kPerNameFactor = 15;
// The sanitizer's allocator keeps freed blocks in quarantine, so the peak counts them too.
constexpr double kPeakSlackMegabytes = 256;
#else
constexpr double kPerNameFactor = 3;
constexpr double kPeakSlackMegabytes = 16;
#endif
// The kinds of names another account plants beside a score file, numbered by their pattern.
struct TPlantedKind {
    const char* Name;
    const char* Pattern;
};
const TPlantedKind kPlantedKinds[] = {
    {"journals", "/.03-2-05.dbf.journal-%06d"},
    {"staging files", "/.03-2-05.dbf.journal~%06d"},
    {"temporary files", "/.03-2-05.dbf.zvtmp~%06d"},
};

// Names from to to of pattern planted by C in y, each holding bytes: C's exit code.
static int PlantAsC(const std::string& y, const char* pattern, int from, int to, const std::string& bytes) {
    return As(kC, 022, [&] {
        for (int i = from; i < to; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, pattern, i);
            if (!zvtest::WriteFileBytes(y + name, bytes)) return 1;
        }
        return 0;
    });
}

TEST_F(SharedJournal, NamesAnotherAccountPlantsForAFileCostItsOpenAndSaveOneLookEach) {
    std::string figures;
    for (const auto& k : kPlantedKinds) {
        const std::string y = Year(01777);
        const std::string score = File(y, "03-2-05.dbf", kA, 0664, "old scores");
        const std::string planted = TPlanted::Make(1, {{1, "03-2-05.dbf", 0, "C's scores"}});
        int have = 0;
        for (const int n : {0, 1000, 20000}) {
            SCOPED_TRACE(std::string(k.Name) + ", " + std::to_string(n));
            ASSERT_EQ(PlantAsC(y, k.Pattern, have, n, planted), 0);
            have = n;
            const std::string out = y + "/figures";
            ASSERT_EQ(As(kA, 002, [&] {
                          double look = 1e9, open = 1e9, save = 1e9, openWall = 1e9;
                          for (int run = 0; run < 5; ++run) {
                              look = std::min(look, ListingCpu(y));
                              double t = zvtest::CpuSeconds();
                              const double w = Seconds();
                              if (savejournal::Settle(score) != 0) return 1;
                              open = std::min(open, zvtest::CpuSeconds() - t);
                              openWall = std::min(openWall, Seconds() - w);
                              t = zvtest::CpuSeconds();
                              const std::string bytes = "A's scores " + std::to_string(run);
                              if (tempfile::Write(score, bytes.data(), bytes.size(), -1, true) != 0) return 2;
                              save = std::min(save, zvtest::CpuSeconds() - t);
                          }
                          char line[160];
                          std::snprintf(line, sizeof line, "%.4f %.4f %.4f %.4f", look, open, save, openWall);
                          return zvtest::WriteFileBytes(out, std::string(line)) ? 0 : 3;
                      }),
                      0);
            double look = 0, open = 0, save = 0, openWall = 0;
            ASSERT_EQ(std::sscanf(Read(out).c_str(), "%lf %lf %lf %lf", &look, &open, &save, &openWall), 4);
            char line[200];
            std::snprintf(line, sizeof line, "%-15s %6d: listing %.4f s, open %.4f s (%.4f s by the clock), save %.4f s of CPU\n",
                          k.Name, n, look, open, openWall, save);
            figures += line;
            // One lstat a name, as the listing: a few times its cost at most, where an open that
            // judged each name's account or opened each took ten times it and more.
            EXPECT_LE(open, 0.01 + kPerNameFactor * look) << line;
            EXPECT_LE(save, 0.02 + kPerNameFactor * look) << line;
        }
    }
    std::printf("%s", figures.c_str());
}

// Journals another account plants for a file not yet saved, in folders where it may make that
// file: a thousand of one entry each, or one of 279,620 tiny entries. A's open and A's first
// save of the file cost one judgement a journal name, and the journal's entries no more each
// than a name does; the words are one line for the file and account, naming a few journals
// (before: a thousand journals made the open take 20 s and more, listing the folder again for
// each; the big journal took 30 s and 362 MB; the words were a paragraph a journal or entry).
TEST_F(SharedJournal, JournalsPlantedForAFileNotYetSavedCostOneJudgementANameAndOneLine) {
    const std::string name = "03-2-05.dbf";
    struct TPlanting {
        const char* Name;
        int Journals;
        int Entries;
    };
    const TPlanting plantings[] = {{"a thousand journals", 1000, 1}, {"one journal of 279,620 entries", 1, 279620}};
    double perName = 0;
    std::string figures;
    for (const mode_t mode : {mode_t(01777), mode_t(0777)}) {
        for (const TPlanting& k : plantings) {
            SCOPED_TRACE(std::string(k.Name) + (mode == 01777 ? ", sticky 1777" : ", open 0777"));
            const std::string y = Year(mode);
            const std::string score = y + "/" + name;
            // Tiny entries of a file of one letter, as many as asked.
            std::vector<TPlanted::TEntry> entries(std::size_t(k.Entries), TPlanted::TEntry {1, "x", 0, ""});
            if (k.Entries == 1) entries[0] = {1, name, 0, "C's scores"};
            const std::string planted = TPlanted::Make(1, entries);
            ASSERT_EQ(As(kC, 022, [&] {
                          for (int i = 0; i < k.Journals; ++i) {
                              char suffix[16];
                              std::snprintf(suffix, sizeof suffix, "%06d", i);
                              if (!zvtest::WriteFileBytes(y + "/." + name + ".journal-" + suffix, planted)) return 1;
                          }
                          return 0;
                      }),
                      0);
            const std::string out = y + "/figures";
            ASSERT_EQ(As(kA, 002, [&] {
                          double look = 1e9, open = 1e9, save = 1e9;
                          std::string words;
                          // The big journal once: its bound is loose, and instrumented code is slow.
                          const int runs = k.Entries > 1 ? 1 : 3;
                          for (int run = 0; run < runs; ++run) {
                              look = std::min(look, ListingCpu(y));
                              double t = zvtest::CpuSeconds();
                              if (savejournal::Settle(score, &words) != 0) return 1;
                              open = std::min(open, zvtest::CpuSeconds() - t);
                              t = zvtest::CpuSeconds();
                              TSaveJournal j;
                              if (j.Create(score, "A's scores", 10) != 0 || j.Commit() != 0) return 2;
                              save = std::min(save, zvtest::CpuSeconds() - t);
                              if (::unlink(score.c_str()) != 0) return 3;
                          }
                          char line[160];
                          std::snprintf(line, sizeof line, "%.4f %.4f %.4f\n", look, open, save);
                          return zvtest::WriteFileBytes(out, std::string(line) + words) ? 0 : 4;
                      }),
                      0);
            const std::string got = Read(out);
            double look = 0, open = 0, save = 0;
            ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf %lf", &look, &open, &save), 3);
            const std::string words = got.substr(got.find('\n') + 1);
            char line[200];
            std::snprintf(line, sizeof line, "%-32s %s: listing %.4f s, open %.4f s, save %.4f s of CPU\n", k.Name,
                          mode == 01777 ? "1777" : "0777", look, open, save);
            figures += line;
            if (k.Journals > 1) {
                // Each name judged once: a few dozen times the listing's lstat, where judging
                // each name against every other took thousands of times it.
                EXPECT_LE(open, 0.02 + 60 * kPerNameFactor / 3 * look) << line;
                EXPECT_LE(save, 0.04 + 60 * kPerNameFactor / 3 * look) << line;
                perName = std::max(perName, open / k.Journals);
            } else {
                // An entry costs no more than a journal's name.
                EXPECT_LE(open, 0.02 + perName * k.Entries) << line;
                EXPECT_LE(save, 0.04 + 2 * perName * k.Entries) << line;
            }
            // One line for the file and C, naming no more than three journals.
            EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 0) << words;
            EXPECT_LE(words.size(), 1500u) << words;
            EXPECT_NE(words.find(std::string("\"") + ::getpwuid(kC)->pw_name + "\""), std::string::npos) << words;
            EXPECT_EQ(Read(score), "");
        }
    }
    std::printf("%s", figures.c_str());
}

// One journal another account plants for a score file not yet saved, naming 279,620 different
// files (none there), in a sticky and in an open folder: A's open costs no more than twice a
// plain look at that many names in the folder, measured in the same run, and says a line at
// most (before: six to eight times the look, a hundred times and more on a slow disk, and
// 235 MB: every name was looked up, judged and said again and again).
TEST_F(SharedJournal, OneJournalOfManyDifferentNamesCostsAnOpenNoMoreThanALookAtThem) {
    const std::string name = "03-2-05.dbf";
    constexpr int kNames = 279620;
    std::vector<TPlanted::TEntry> entries;
    entries.reserve(kNames);
    entries.push_back({1, name, 0, ""});
    for (int i = 1; i < kNames; ++i) {
        char file[32];
        std::snprintf(file, sizeof file, "f%06d.dbf", i);
        entries.push_back({1, file, 0, ""});
    }
    const std::string planted = TPlanted::Make(1, entries);
    std::string figures;
    for (const mode_t mode : {mode_t(01777), mode_t(0777)}) {
        SCOPED_TRACE(mode == 01777 ? "sticky 1777" : "open 0777");
        const std::string y = Year(mode);
        const std::string score = y + "/" + name;
        ASSERT_EQ(As(kC, 022, [&] { return zvtest::WriteFileBytes(y + "/." + name + ".journal-000000", planted) ? 0 : 1; }), 0);
        const std::string out = y + "/figures";
        ASSERT_EQ(As(kA, 002, [&] {
                      // The look: each of the journal's names looked up in the folder once.
                      double t = zvtest::CpuSeconds();
                      struct stat st {};
                      for (const TPlanted::TEntry& e : entries) (void)::lstat((y + "/" + e.Name).c_str(), &st);
                      const double look = zvtest::CpuSeconds() - t;
                      std::string words;
                      t = zvtest::CpuSeconds();
                      if (savejournal::Settle(score, &words) != 0) return 1;
                      const double open = zvtest::CpuSeconds() - t;
                      char line[160];
                      std::snprintf(line, sizeof line, "%.4f %.4f\n", look, open);
                      return zvtest::WriteFileBytes(out, std::string(line) + words) ? 0 : 4;
                  }),
                  0);
        const std::string got = Read(out);
        double look = 0, open = 0;
        ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf", &look, &open), 2);
        const std::string words = got.substr(got.find('\n') + 1);
        char line[200];
        std::snprintf(line, sizeof line, "%s: a look at the names %.4f s, the open %.4f s of CPU\n",
                      mode == 01777 ? "1777" : "0777", look, open);
        figures += line;
        EXPECT_LE(open, 0.05 + 2 * kPerNameFactor / 3 * look) << line;
        EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 0) << words.substr(0, 4000);
        EXPECT_LE(words.size(), 1500u) << words.substr(0, 4000);
        EXPECT_EQ(Read(score), "");
    }
    std::printf("%s", figures.c_str());
}

// Teacher A's save of two score files, the marks of a written import, cut by a power cut
// inside each of its flushes in turn (each journal holding what its last finished flush made
// durable, its head as A left it): B's next open of either file goes on and finds both as they
// were or both as A saved them, and B's save stands (under umask 022, where B may not write
// them, A's next start and save do the same) (before: a cut in the flush of a group of
// writes kept a head that counted entries the disk had lost, and every open of both files was
// refused as damaged until an administrator stepped in).
TEST_F(SharedJournal, APowerCutInAnyFlushOfASaveLocksNobodyOutAndLeavesItsFilesWhole) {
    // Under umask 022 the files are A's alone: A's own next start is the one that finds them.
    for (const mode_t mask : {mode_t(002), mode_t(022)}) {
        SCOPED_TRACE(mask == 002 ? "umask 002" : "umask 022");
        const uid_t next = mask == 002 ? kB : kA;
        const std::string y = Year(02775);
        const std::string files[2] = {y + "/03-2-05.dbf", y + "/03-2-06.dbf"};
        // A save of both files, as account uid: exit code 0 once it stands; the flushes it made in out.
        auto save = [&](uid_t uid, double mark, long cutAt, const std::string& out) {
            return As(uid, mask, [&] {
                zvtest::powercut::ArmAt(cutAt, {y});
                try {
                    TScoreSave save;
                    for (const std::string& f : files) {
                        TScoreFile file(ExamScoreFile, NativeToAnsiPath(f), TScoreFile::smReadWrite);
                        for (int c = 1; c <= file.ClassCount(); ++c)
                            for (int n = 1; n <= kScoreSlotsPerClass; n += 3) file.WriteNumber(c, n, "JU", mark + n);
                        file.Close();
                    }
                    save.Commit();
                } catch (...) {
                    return 1;
                }
                return out.empty() || zvtest::WriteFileBytes(out, std::to_string(zvtest::powercut::Flushes())) ? 0 : 2;
            });
        };
        ASSERT_EQ(As(kA, mask, [&] {
                      for (const std::string& f : files)
                          if (!CreateScoreFile(ExamScoreFile, NativeToAnsiPath(f), 2)) return 1;
                      return 0;
                  }),
                  0);
        std::string before[2], after[2];
        for (int i = 0; i < 2; ++i) before[i] = Read(files[i]);
        ASSERT_EQ(save(kA, 70, 0, y + "/flushes"), 0);
        const long flushes = std::atol(Read(y + "/flushes").c_str());
        ::unlink((y + "/flushes").c_str());
        for (int i = 0; i < 2; ++i) after[i] = Read(files[i]);
        ASSERT_NE(after[0], before[0]);
        ASSERT_GE(flushes, 4);
        std::vector<std::string> wrong;
        for (long n = 1; n <= flushes; ++n) {
            const std::string at = "cut in flush " + std::to_string(n) + ": ";
            for (int i = 0; i < 2; ++i) ASSERT_TRUE(zvtest::WriteFileBytes(files[i], before[i]));
            ASSERT_EQ(save(kA, 70, n, ""), 128 + SIGKILL) << at;
            for (const std::string& f : files)
                if (const std::string why = Opened(next, f); !why.empty()) wrong.push_back(at + "the next open refused: " + why);
            const bool old = Read(files[0]) == before[0] && Read(files[1]) == before[1];
            const bool saved = Read(files[0]) == after[0] && Read(files[1]) == after[1];
            if (!old && !saved) wrong.push_back(at + "the files are neither as they were nor as saved");
            if (save(next, 80, 0, "") != 0) wrong.push_back(at + "the next save failed");
            for (const std::string& f : files)
                if (const std::string why = Opened(kA, f); !why.empty()) wrong.push_back(at + "A's open refused: " + why);
            if (Read(files[0]) == before[0] || Read(files[0]) == after[0]) wrong.push_back(at + "the next save not there");
            // The staging files of journals a cut left unnamed go once they are old (not counted).
            for (const std::string& j : Journals(y))
                if (savejournal::IsJournalName(j)) wrong.push_back(at + "journal left: " + j);
        }
        EXPECT_EQ(wrong, std::vector<std::string>());
    }
}

// The most this process has held in memory, in MB (VmHWM).
static double PeakMegabytes() {
    const std::string status = zvtest::ReadFileBytes("/proc/self/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::atof(status.c_str() + at + 6) / 1024;
}

// Journals another account plants for a score file not yet saved, just under every cap: four
// journals of 65,536 different names each, and one of a million entries of one name (kept
// files, or writes logged for the file). A's open costs no more processor time than a look at
// every name those journals hold, measured in the same run, and no more memory than a few
// times their bytes (before: the four journals cost an open 7.6 s and 87 MB, the million
// entries 5.7 s and 386 MB).
TEST_F(SharedJournal, JournalsPlantedJustUnderTheCapsCostAnOpenNoMoreThanALookAtTheirNames) {
    const std::string name = "03-2-05.dbf";
    struct TPlanting {
        const char* Name;
        int Journals;
        int Entries;
        unsigned char Type;  // of the entries after the first
        bool OneName;        // every entry of one name
    };
    const TPlanting plantings[] = {
        {"four journals of 65,536 names", 4, 65536, 1, false},
        {"a million kept entries of one name", 1, 1000000, 1, true},
        {"a million writes logged for the file", 1, 1000000, 7, true},
    };
    std::string figures;
    for (const TPlanting& k : plantings) {
        for (const mode_t mode : {mode_t(01777), mode_t(0777)}) {
            const std::string trace = std::string(k.Name) + (mode == 01777 ? ", sticky 1777" : ", open 0777");
            SCOPED_TRACE(trace);
            const std::string y = Year(mode);
            const std::string score = y + "/" + name;
            std::vector<std::string> names;  // every name the journals hold, as the look takes them
            std::size_t bytes = 0;
            ASSERT_EQ(As(kC, 022, [&] {
                          for (int j = 0; j < k.Journals; ++j) {
                              std::vector<TPlanted::TEntry> entries;
                              entries.reserve(std::size_t(k.Entries));
                              entries.push_back({1, name, 0, ""});
                              for (int i = 1; i < k.Entries; ++i) {
                                  char file[32];
                                  if (k.OneName) std::snprintf(file, sizeof file, "%s", k.Type == 7 ? name.c_str() : "x");
                                  else std::snprintf(file, sizeof file, "f%d-%05d.dbf", j, i);
                                  entries.push_back({k.Type, file, 0, k.Type == 7 ? std::string(16, 'd') : ""});
                              }
                              const std::string planted = TPlanted::Make(1, entries);
                              char suffix[16];
                              std::snprintf(suffix, sizeof suffix, "%06d", j);
                              if (!zvtest::WriteFileBytes(y + "/." + name + ".journal-" + suffix, planted)) return 1;
                          }
                          return 0;
                      }),
                      0);
            for (int j = 0; j < k.Journals; ++j) {
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "%06d", j);
                bytes += Read(y + "/." + name + ".journal-" + suffix).size();
            }
            const std::string out = y + "/figures";
            ASSERT_EQ(As(kA, 002, [&] {
                          // The look: a listing of the folder, and each name the journals hold
                          // looked up there once.
                          double t = zvtest::CpuSeconds();
                          (void)ListingCpu(y);
                          struct stat st {};
                          char file[64];
                          for (int j = 0; j < k.Journals; ++j)
                              for (int i = 0; i < k.Entries; ++i) {
                                  if (k.OneName || i == 0) std::snprintf(file, sizeof file, "%s", name.c_str());
                                  else std::snprintf(file, sizeof file, "f%d-%05d.dbf", j, i);
                                  (void)::lstat((y + "/" + file).c_str(), &st);
                              }
                          const double look = zvtest::CpuSeconds() - t;
                          const double peak = PeakMegabytes();
                          std::string words;
                          t = zvtest::CpuSeconds();
                          if (savejournal::Settle(score, &words) != 0) return 1;
                          const double open = zvtest::CpuSeconds() - t;
                          char line[160];
                          std::snprintf(line, sizeof line, "%.4f %.4f %.1f\n", look, open, PeakMegabytes() - peak);
                          return zvtest::WriteFileBytes(out, std::string(line) + words) ? 0 : 4;
                      }),
                      0);
            const std::string got = Read(out);
            double look = 0, open = 0, grew = 0;
            ASSERT_EQ(std::sscanf(got.c_str(), "%lf %lf %lf", &look, &open, &grew), 3);
            const std::string words = got.substr(got.find('\n') + 1);
            char line[240];
            std::snprintf(line, sizeof line, "%s: %.1f MB planted; a look at the names %.4f s, the open %.4f s of CPU, %.1f MB more\n",
                          trace.c_str(), double(bytes) / 1e6, look, open, grew);
            figures += line;
            EXPECT_LE(open, 0.05 + 2 * kPerNameFactor / 3 * look) << line;
            EXPECT_LE(grew, kPeakSlackMegabytes + 4 * double(bytes) / 1e6) << line;
            EXPECT_EQ(std::count(words.begin(), words.end(), '\n'), 0) << words.substr(0, 4000);
            EXPECT_LE(words.size(), 1500u) << words.substr(0, 4000);
            EXPECT_EQ(Read(score), "");
        }
    }
    std::printf("%s", figures.c_str());
}

// Names another account planted beside a score file in a shared folder (journals of the
// file, their staging files, temporary files), 20,000 of a kind: a whole import of the file
// (the file made, opened, kept, written and saved, as the written import does) looks each name
// up about once, as one listing does, and a second import in the same run no more (before: six
// lookups of each name an import, 3.6 s more for the import).
TEST_F(SharedJournal, NamesPlantedBesideAFileAreLookedUpAboutOnceAnImport) {
    constexpr int kNames = 20000;
    std::string figures;
    for (const auto& k : kPlantedKinds) {
        SCOPED_TRACE(k.Name);
        const std::string y = Year(01777);
        const std::string planted = TPlanted::Make(1, {{1, "03-2-05.dbf", 0, "C's scores"}});
        ASSERT_EQ(PlantAsC(y, k.Pattern, 0, kNames, planted), 0);
        const std::string out = y + "/figures";
        ASSERT_EQ(As(kA, 002, [&] {
                      const AnsiString path = NativeToAnsiPath(y + "/03-2-05.dbf");
                      long lookups[2] = {0, 0};
                      for (long& counted : lookups) {
                          const long before = listedstat::Counted();
                          TScoreSave save;
                          CreateScoreFile(ExamScoreFile, path, 2);
                          TScoreFile file(ExamScoreFile, path, TScoreFile::smReadWrite);
                          for (int c = 1; c <= file.ClassCount(); ++c)
                              for (int n = 1; n <= kScoreSlotsPerClass; ++n) file.WriteNumber(c, n, "JU", 70);
                          file.Close();
                          save.Commit();
                          counted = listedstat::Counted() - before;
                      }
                      return zvtest::WriteFileBytes(out, std::to_string(lookups[0]) + " " + std::to_string(lookups[1])) ? 0 : 3;
                  }),
                  0);
        long first = 0, second = 0;
        ASSERT_EQ(std::sscanf(Read(out).c_str(), "%ld %ld", &first, &second), 2);
        figures += std::string(k.Name) + ": " + std::to_string(first) + " lookups for the first import, " +
                   std::to_string(second) + " for the second\n";
        EXPECT_LE(first, kNames + kNames / 2) << "more than one lookup a name";
        EXPECT_LE(second, kNames / 2) << "names looked up again at the next import";
        EXPECT_FALSE(Read(y + "/03-2-05.dbf").empty());
    }
    std::printf("%s", figures.c_str());
}

// The same import counted by the system calls that look a path up, whoever makes them: beside
// 20,000 names of a kind another account planted it makes about one more a name than beside
// none, as a listing that lstats each does (before: five a journal name, the folder's whole
// path looked up again for each journal judged, and the file and the journal again for each).
TEST_F(SharedJournal, AnImportBesideNamesPlantedLooksEachUpOnceInAll) {
    if (!zvtest::CanCountPathLookups()) GTEST_SKIP() << "system calls not told apart on this machine";
    constexpr int kNames = 20000;
    // An import of the score file as A, in a child: its lookups.
    auto import = [&](const std::string& y) {
        long lookups = -1;
        const int code = zvtest::CountPathLookups(
            [&] {
                if (!Become(kA, 002)) return 90;
                const AnsiString path = NativeToAnsiPath(y + "/03-2-05.dbf");
                try {
                    TScoreSave save;
                    CreateScoreFile(ExamScoreFile, path, 2);
                    TScoreFile file(ExamScoreFile, path, TScoreFile::smReadWrite);
                    for (int c = 1; c <= file.ClassCount(); ++c)
                        for (int n = 1; n <= kScoreSlotsPerClass; ++n) file.WriteNumber(c, n, "JU", 70);
                    file.Close();
                    save.Commit();
                } catch (...) {
                    return 1;
                }
                return 0;
            },
            lookups);
        EXPECT_EQ(code, 0);
        return lookups;
    };
    const long alone = import(Year(01777));
    std::string figures = "alone: " + std::to_string(alone) + " lookups\n";
    for (const auto& k : kPlantedKinds) {
        SCOPED_TRACE(k.Name);
        const std::string y = Year(01777);
        ASSERT_EQ(PlantAsC(y, k.Pattern, 0, kNames, TPlanted::Make(1, {{1, "03-2-05.dbf", 0, "C's scores"}})), 0);
        const long beside = import(y);
        figures += std::string(k.Name) + ": " + std::to_string(beside) + " lookups\n";
        EXPECT_LE(beside - alone, kNames + kNames / 2) << "more than one lookup a name";
        EXPECT_FALSE(Read(y + "/03-2-05.dbf").empty());
    }
    std::printf("%s", figures.c_str());
}

// What killed saves leave beside a file goes with whoever next opens it and may remove it,
// when no live save holds it: a register save's 0600 temporary table, a settings save's
// temporary file and lock file (killed at each of their counted writes), and a note a
// colleague left after the journal's owner finished the journal (before: each stayed until
// its maker's next save of that kind, or its maker's next open).
TEST_F(SharedJournal, WhatKilledSavesLeaveGoesWithWhoeverMayRemoveIt) {
    const struct {
        const char* Name;
        mode_t Mode;
        uid_t Opener;  // who next opens the file, after A's killed save
    } folders[] = {
        {"setgid 2775, B opens", 02775, kB},
        {"open 0777, B opens", 0777, kB},
        {"sticky 1777, A opens", 01777, kA},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.Name);
        // A register of some 300 KB: its commit writes the temporary table in several pieces.
        std::vector<std::string> tables;
        std::vector<std::vector<AnsiString>> rows(1500, std::vector<AnsiString> {"old student"});
        std::vector<TDbfFieldDef> fields {DbfField("NAME", 'C', 200)};
        for (int n = 1; n <= 20; ++n) {
            const std::string y = Year(f.Mode);
            const std::string reg = y + "/student.dbf";
            TDbfFile::Create(NativeToAnsiPath(reg), fields, rows);
            ASSERT_EQ(::chown(reg.c_str(), kA, kGroup), 0);
            ASSERT_EQ(::chmod(reg.c_str(), 0664), 0);
            const int code = As(kA, 002, [&] {
                auto t = TDbfFile::Open(NativeToAnsiPath(reg));
                t->BeginBatch();
                std::string rec(std::size_t(t->RecordLength()), ' ');
                rec.replace(1, 11, "new student");
                for (int r = 0; r < t->RecordCount(); ++r) t->WriteFields(r, rec.data(), {0});
                writecount::KillAt(n);
                t->CommitBatch();
                return 0;
            });
            tables.push_back(reg);
            if (code == 0) break;
            ASSERT_EQ(code, 128 + SIGKILL) << "killed at write " << n;
        }
        ASSERT_GT(tables.size(), 2u);
        // Settings of the school: the rewrite killed at its writes.
        std::vector<std::string> settings;
        for (int n = 1; n <= 2; ++n) {
            const std::string y = Year(f.Mode);
            const std::string ini = File(y, "ReaderSet.ini", kA, 0664, "[Set]\r\nReader=0\r\n");
            ASSERT_EQ(As(kA, 002, [&] {
                          TIniFile file(NativeToAnsiPath(ini));
                          writecount::KillAt(n);
                          file.WriteString("Set", "Port", "3");
                          return 0;
                      }),
                      128 + SIGKILL);
            settings.push_back(ini);
        }
        int leftByKills = 0;
        for (const std::string& t : tables) leftByKills += int(Named(FolderOf(t), ".student.dbf.").size());
        for (const std::string& s : settings) leftByKills += int(Named(FolderOf(s), ".ReaderSet.ini.").size());
        EXPECT_GT(leftByKills, 0) << "no kill left anything behind";
        // Minutes later: nobody's any more.
        tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
        auto now = ScopeExit([] { tempfile::ShiftLeftoverClockForTesting(0); });
        for (const std::string& t : tables) {
            EXPECT_EQ(Opened(f.Opener, t), "");
            EXPECT_EQ(Named(FolderOf(t), ".student.dbf"), std::vector<std::string>{}) << t;
            const std::string now = Read(t);
            EXPECT_TRUE(now.find("old student") == std::string::npos || now.find("new student") == std::string::npos)
                << "mixed: " << t;
        }
        for (const std::string& s : settings) {
            EXPECT_EQ(Opened(f.Opener, s), "");
            EXPECT_EQ(Named(FolderOf(s), ".ReaderSet.ini"), std::vector<std::string>{}) << s;
        }
    }
    // A live save's temporary file and lock file stay.
    {
        const std::string y = Year(02775);
        const std::string ini = File(y, "ReaderSet.ini", kA, 0664, "[Set]\r\nReader=0\r\n");
        std::string tmp;
        THolder live(kA, [&] {
            static TFileLock* lock = new TFileLock(TFileLock::TRewrite {ini});
            return lock->Locked() && tempfile::CreateBeside(ini, tmp) >= 0;
        });
        ASSERT_GT(live.Pid, 0);
        tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
        auto now = ScopeExit([] { tempfile::ShiftLeftoverClockForTesting(0); });
        EXPECT_EQ(Opened(kB, ini), "");
        EXPECT_EQ(Named(y, ".ReaderSet.ini.").size(), 2u);
    }
    // C writes the score file by its ACL; C's save is killed; A puts it back and, in a sticky
    // folder of B's where A may neither remove nor write C's journal, leaves a note; C's next
    // open finishes the journal. B, who may remove anything in B's folder, takes the note.
    const std::string y = Year(01777);
    ASSERT_EQ(::chown(y.c_str(), kB, kGroup), 0);
    const std::string score = File(y, "05-1-01.dbf", kA, 0644, "old scores");
    if (!zvtest::SetAcl(score, zvtest::AclBytes(6, {{kC, 6}}, 4, 6, 4))) GTEST_SKIP() << "no ACLs here";
    ASSERT_EQ(KilledSave(kC, 022, {{score, "C's torn"}}), 128 + SIGKILL);
    EXPECT_EQ(Opened(kA, score), "");
    EXPECT_EQ(Read(score), "old scores");
    ASSERT_EQ(Journals(y).size(), 2u) << "A left no note beside C's journal";
    EXPECT_EQ(Opened(kC, score), "");
    ASSERT_EQ(Journals(y).size(), 1u) << "C did not finish its journal";
    EXPECT_EQ(Opened(kB, score), "");
    EXPECT_EQ(Journals(y), std::vector<std::string>{});
    EXPECT_EQ(Read(score), "old scores");
}

// A file a save makes is made as a plain create makes it: in a setgid folder of the
// teachers' group whose default ACL lets the group write, under umask 022, the colleague may
// write it (before: the journal's new file took 0644 from the umask, the ACL's mask cut to
// read, and the colleague's save of it was refused).
TEST_F(SharedJournal, AFileASaveMakesIsMadeAsTheFolderSharesIt) {
    const std::string y = Year(02777);
    // The owner rwx, the group rwx, the mask rwx, the others r-x: for new files rw-, rw-, r--.
    if (::setxattr(y.c_str(), "system.posix_acl_default", zvtest::AclBytes(7, {}, 7, 7, 5).data(),
                   zvtest::AclBytes(7, {}, 7, 7, 5).size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here";
    const std::string made = y + "/05-1-02.dbf";
    ASSERT_EQ(As(kA, 022, [&] {
                  TSaveJournal j;
                  return j.Create(made, "made", 4) == 0 && j.Commit() == 0 ? 0 : 1;
              }),
              0);
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kGroup);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(Save(kB, made, "B's"), 0);
    EXPECT_EQ(Read(made), "B's");
}

// A save killed half-way stands for a file another program wrote since (one of its files put
// back from a copy); the teacher then saves another of its files again and again: one note
// says that the killed save no longer claims that file, however many saves follow (before:
// each save left one more note, ten saves ten, and every open looked at them all).
TEST_F(SharedJournal, LaterSavesOfAFileBesideAStandingJournalLeaveOneNote) {
    for (const mode_t mode : {mode_t(02775), mode_t(01777)}) {
        SCOPED_TRACE(mode == 02775 ? "setgid 2775" : "sticky 1777");
        const std::string y = Year(mode);
        const std::string first = File(y, "05-2-04.dbf", kA, 0664, "old first");
        const std::string second = File(y, "05-2-05.dbf", kA, 0664, "old second");
        ASSERT_EQ(KilledSave(kA, 002, {{first, "A's torn first"}, {second, "A's torn second"}}), 128 + SIGKILL);
        ASSERT_TRUE(Put(first, "first from a copy"));
        auto notes = [&] {
            int n = 0;
            for (const std::string& name : Journals(y)) n += name.rfind(".zvsave-", 0) == 0;
            return n;
        };
        for (int i = 1; i <= 10; ++i) {
            ASSERT_EQ(Save(i % 2 ? kA : kB, second, "save " + std::to_string(i)), 0);
            EXPECT_EQ(notes(), 1) << "after save " << i;
        }
        EXPECT_EQ(Read(second), "save 10");
        EXPECT_EQ(Read(first), "first from a copy");
        // The killed save's claim on the second file stays ended.
        ASSERT_EQ(Save(kA, first, "A's first"), 0);
        EXPECT_EQ(Read(second), "save 10");
    }
}

// The notes a save leaves beside a killed save's journal are made as the folder shares its
// files: in a setgid folder whose default ACL gives the others nothing, a note gives them
// nothing either (before: every note was 0644, readable by every account of the PC).
TEST_F(SharedJournal, ANoteASaveLeavesIsMadeAsTheFolderSharesIt) {
    const std::string y = Year(02770);
    // The owner rwx, the group rwx, the mask rwx, the others nothing.
    if (::setxattr(y.c_str(), "system.posix_acl_default", zvtest::AclBytes(7, {}, 7, 7, 0).data(),
                   zvtest::AclBytes(7, {}, 7, 7, 0).size(), 0) != 0)
        GTEST_SKIP() << "no ACLs here";
    const std::string score = File(y, "05-2-04.dbf", kA, 0660, "old scores");
    ASSERT_EQ(KilledSave(kA, 002, {{score, "A's torn"}}), 128 + SIGKILL);
    // Another program writes the file since: the journal stays, and A's next save leaves a note.
    ASSERT_TRUE(Put(score, "copied back"));
    ASSERT_EQ(Save(kA, score, "A's later"), 0);
    EXPECT_EQ(Read(score), "A's later");
    bool noted = false;
    for (const std::string& n : Journals(y)) {
        SCOPED_TRACE(n);
        struct stat st {};
        ASSERT_EQ(::stat((y + "/" + n).c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07, 0u);
        noted = noted || n.rfind(".zvsave-", 0) == 0;
    }
    EXPECT_TRUE(noted) << "A's save left no note";
}
