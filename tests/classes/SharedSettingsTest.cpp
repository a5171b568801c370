// zv: own unit
// Settings files shared by processes: two writers at once, a lock held elsewhere, and the
// temporary files of a killed rewrite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "TempFolder.h"
#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/rtl/FileLock.h"

namespace {

class SharedSettingsTest : public TempFolderTest {
protected:
    void SetUp() override { TRegistry::SetStorePathForTesting(Native("reg/registry.ini")); }
    void TearDown() override { TRegistry::SetStorePathForTesting(""); }
};

// Writes key n of writer w through the INI file or through the registry.
using TWriter = std::function<void(int w, int n)>;

struct TStoreCase {
    const char* Name;
    TWriter Write;
    std::function<AnsiString(int w, int n)> Read;
};

// The INI file and the registry's store, both in folder.
std::vector<TStoreCase> Stores(const std::string& folder) {
    const AnsiString ini = ".\\" + folder + "\\settings.ini";
    return {
        {"ini",
         [ini](int w, int n) { TIniFile(ini).WriteInteger("w" + IntToStr(w), "k" + IntToStr(n), n); },
         [ini](int w, int n) { return TIniFile(ini).ReadString("w" + IntToStr(w), "k" + IntToStr(n), ""); }},
        {"registry",
         [](int w, int n) {
             TRegistry reg;
             if (!reg.OpenKey("\\Software\\zv\\w" + IntToStr(w), true)) throw Exception("no key");
             reg.WriteInteger("k" + IntToStr(n), n);
         },
         [](int w, int n) {
             TRegistry reg;
             if (!reg.OpenKeyReadOnly("\\Software\\zv\\w" + IntToStr(w))) return AnsiString();
             return reg.ValueExists("k" + IntToStr(n)) ? IntToStr(reg.ReadInteger("k" + IntToStr(n))) : AnsiString();
         }},
    };
}

}  // namespace

// In an ordinary folder and in one the writers may write and enter but not list, where the
// folder cannot be opened to be locked (before: they wrote unlocked there and lost about
// half the keys, each reporting success).
TEST_F(SharedSettingsTest, TwoProcessesWritingOneFileLoseNoWrite) {
    const struct {
        const char* Folder;
        mode_t Mode;
        int PerWriter;
    } folders[] = {{"listed", 0700, 30}, {"unlisted", 0333, 100}};
    for (const auto& f : folders) {
        folder_.MakeDir(f.Folder);
        ASSERT_EQ(::chmod(Native(f.Folder).c_str(), f.Mode), 0);
        TRegistry::SetStorePathForTesting(Native(std::string(f.Folder) + "/registry.ini"));
        for (const TStoreCase& store : Stores(f.Folder)) {
            SCOPED_TRACE(std::string(f.Folder) + " " + store.Name);
            std::vector<pid_t> writers;
            for (int w = 1; w <= 2; ++w)
                writers.push_back(zvtest::StartChild([&, w] {
                    zvtest::TModeBitsObeyed modes;
                    if (!modes.Held()) return 2;
                    // The folder must refuse to be opened, or this is the ordinary case again.
                    const int fd = ::open(Native(f.Folder).c_str(), O_RDONLY | O_DIRECTORY);
                    if ((fd >= 0) != ((f.Mode & 0400) != 0)) return 3;
                    if (fd >= 0) ::close(fd);
                    for (int n = 0; n < f.PerWriter; ++n) store.Write(w, n);
                    return 0;
                }));
            for (pid_t p : writers) EXPECT_EQ(zvtest::WaitChild(p), 0);
            int missing = 0;
            for (int w = 1; w <= 2; ++w)
                for (int n = 0; n < f.PerWriter; ++n) missing += store.Read(w, n) != IntToStr(n);
            EXPECT_EQ(missing, 0);
        }
        ::chmod(Native(f.Folder).c_str(), 0700);
    }
}

// Two users writing keys to a settings file that is not there yet, one that may list its
// folder and one that may not: every key of both arrives, and no lock file stays behind
// (before: the one that listed locked the folder, the other the file it made, and keys were
// lost in 15 to 21 of 40 rounds while both reported success).
TEST_F(SharedSettingsTest, UsersThatMayAndMayNotListTheFolderLoseNoKey) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run writers as two users";
    const int kRounds = 40, kKeys = 3;
    const auto key = [](int n) { return "k" + IntToStr(n); };
    for (const auto& c : zvtest::MixedWriters()) {
        SCOPED_TRACE(c.Name);
        const zvtest::TMixedRounds got = zvtest::RunMixedRounds(
            c, kRounds, ".ini",
            [&](int w, const std::string& f) {
                for (int n = 0; n < kKeys; ++n) try {
                        TIniFile(f.c_str()).WriteInteger("w" + IntToStr(w), key(n), n);
                    } catch (const EIniFileException& e) {
                        std::fprintf(stderr, "writer %d, key %d: %s\n", w, n, e.Message().c_str());
                        return 1;
                    }
                return 0;
            },
            [&](int w, const std::string& f) {
                TIniFile ini(f.c_str());
                for (int n = 0; n < kKeys; ++n)
                    if (ini.ReadString("w" + IntToStr(w), key(n), "") != IntToStr(n)) return false;
                return true;
            });
        EXPECT_EQ(got.Lost, 0) << "rounds of " << kRounds << " that lost keys";
        // A user who may not add to the folder cannot make the journal an in-place write
        // needs beside the file: refused with the reason, never written unkept.
        if (c.FolderMode == 0555) EXPECT_GT(got.Refused, 0);
        else EXPECT_EQ(got.Refused, 0);
        EXPECT_EQ(got.Failures, std::vector<std::string>());
        EXPECT_EQ(got.LeftOver, std::vector<std::string>());
    }
}

// The lock file of a rewrite holds off another user's writer whatever the umask of the one
// that made it, even where that writer cannot list the folder; released, it is gone, and the
// other user's writer makes its own (before: that writer locked a file of its own making
// while the first held the folder, and both went ahead).
TEST_F(SharedSettingsTest, ALockFileMadeUnderAStrictUmaskHoldsOffAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can run a writer as another user";
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0711), 0);
    folder_.MakeDir("f");
    ASSERT_EQ(::chmod(Native("f").c_str(), 0733), 0);
    const std::string file = Native("f/s.ini");
    // 0: busy, 1: locked, 2: refused.
    const auto otherUsersLock = [&] {
        return zvtest::WaitChild(zvtest::StartChild([&] {
            if (!zvtest::BecomeUser(zvtest::kNobody)) return 90;
            TFileLock lock(TFileLock::TRewrite {file}, 300);
            return lock.Busy() ? 0 : lock.Locked() ? 1 : 2;
        }));
    };
    {
        const mode_t old = ::umask(077);
        TFileLock held(TFileLock::TRewrite {file});
        ::umask(old);
        ASSERT_TRUE(held.Locked());
        EXPECT_EQ(otherUsersLock(), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(Native("f")));
    EXPECT_EQ(otherUsersLock(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(Native("f")));
}

// What a killed writer leaves, a lock file nobody holds, is taken by the next write and
// removed with it.
TEST_F(SharedSettingsTest, ALockFileAKilledWriterLeftGoesWithTheNextWrite) {
    WriteFile(".settings.ini.lock", "");
    TIniFile(".\\settings.ini").WriteString("s", "k", "v");
    EXPECT_EQ(Entries(), std::vector<std::string> {"settings.ini"});
    EXPECT_EQ(TIniFile(".\\settings.ini").ReadString("s", "k", ""), "v");
}

TEST_F(SharedSettingsTest, ALockHeldElsewhereRaisesTheClassErrorInsteadOfWriting) {
    TIniFile(".\\settings.ini").WriteString("s", "k", "old");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\zv", true));
    reg.WriteString("k", "old");
    const std::string ini = ReadFile("settings.ini"), store = ReadFile("reg/registry.ini");
    {
        TFileLock iniLock(TFileLock::TRewrite {Native("settings.ini")}),
            regLock(TFileLock::TRewrite {Native("reg/registry.ini")});
        ASSERT_TRUE(iniLock.Locked());
        ASSERT_TRUE(regLock.Locked());
        EXPECT_THROW(TIniFile(".\\settings.ini").WriteString("s", "k", "new"), EIniFileException);
        EXPECT_THROW(reg.WriteString("k", "new"), ERegistryException);
    }
    EXPECT_EQ(ReadFile("settings.ini"), ini);
    EXPECT_EQ(ReadFile("reg/registry.ini"), store);
    TIniFile(".\\settings.ini").WriteString("s", "k", "new");
    EXPECT_EQ(TIniFile(".\\settings.ini").ReadString("s", "k", ""), "new");
}

// Minutes after the kill.
TEST_F(SharedSettingsTest, TheNextWriteRemovesTheTemporaryFilesOfAKilledRewriteOnly) {
    TIniFile ini(".\\settings.ini");
    ini.WriteString("s", "k", "1");
    const std::string own = tempfile::kOwnInfix;
    WriteFile(".settings.ini" + own + "Ab12Cd", "half");
    WriteFile(".settings.ini" + own + "Ab12Cde", "not one of ours");
    WriteFile(".settings.ini.Ab12Cd", "another program's");
    WriteFile(".other.ini" + own + "Ab12Cd", "another file's");
    // A rewrite in progress in another process holds its temporary file.
    std::string live;
    int fd = tempfile::CreateBeside(Native("settings.ini"), live);
    ASSERT_GE(fd, 0);
    tempfile::ShiftLeftoverClockForTesting(tempfile::kLeftoverAgeSeconds + 60);
    ini.WriteString("s", "k", "2");
    EXPECT_FALSE(Exists(".settings.ini" + own + "Ab12Cd"));
    EXPECT_TRUE(Exists(".settings.ini" + own + "Ab12Cde"));
    EXPECT_TRUE(Exists(".settings.ini.Ab12Cd"));
    EXPECT_TRUE(Exists(".other.ini" + own + "Ab12Cd"));
    EXPECT_EQ(::access(live.c_str(), F_OK), 0);
    ::close(fd);
    ini.WriteString("s", "k", "3");
    tempfile::ShiftLeftoverClockForTesting(0);
    EXPECT_NE(::access(live.c_str(), F_OK), 0);
}
