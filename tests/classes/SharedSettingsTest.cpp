// Settings files shared by processes: two writers at once, a lock held elsewhere, and the
// temporary files of a killed rewrite.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(SharedSettingsTest, ALockHeldElsewhereRaisesTheClassErrorInsteadOfWriting) {
    TIniFile(".\\settings.ini").WriteString("s", "k", "old");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\zv", true));
    reg.WriteString("k", "old");
    const std::string ini = ReadFile("settings.ini"), store = ReadFile("reg/registry.ini");
    {
        TFileLock folder(Native("")), regFolder(Native("reg"));
        ASSERT_TRUE(folder.Locked());
        ASSERT_TRUE(regFolder.Locked());
        EXPECT_THROW(TIniFile(".\\settings.ini").WriteString("s", "k", "new"), EIniFileException);
        EXPECT_THROW(reg.WriteString("k", "new"), ERegistryException);
    }
    EXPECT_EQ(ReadFile("settings.ini"), ini);
    EXPECT_EQ(ReadFile("reg/registry.ini"), store);
    TIniFile(".\\settings.ini").WriteString("s", "k", "new");
    EXPECT_EQ(TIniFile(".\\settings.ini").ReadString("s", "k", ""), "new");
}

TEST_F(SharedSettingsTest, TheNextWriteRemovesTheTemporaryFilesOfAKilledRewriteOnly) {
    TIniFile ini(".\\settings.ini");
    ini.WriteString("s", "k", "1");
    WriteFile(".settings.ini.Ab12Cd", "half");
    WriteFile(".settings.ini.Ab12Cde", "not one of ours");
    WriteFile(".other.ini.Ab12Cd", "another file's");
    // A rewrite in progress in another process holds its temporary file.
    std::string live;
    int fd = tempfile::CreateBeside(Native("settings.ini"), live);
    ASSERT_GE(fd, 0);
    ini.WriteString("s", "k", "2");
    EXPECT_FALSE(Exists(".settings.ini.Ab12Cd"));
    EXPECT_TRUE(Exists(".settings.ini.Ab12Cde"));
    EXPECT_TRUE(Exists(".other.ini.Ab12Cd"));
    EXPECT_EQ(::access(live.c_str(), F_OK), 0);
    ::close(fd);
    ini.WriteString("s", "k", "3");
    EXPECT_NE(::access(live.c_str(), F_OK), 0);
}
