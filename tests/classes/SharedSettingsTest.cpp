// Settings files shared by processes: two writers at once, a lock held elsewhere, and the
// temporary files of a killed rewrite.
#include <gtest/gtest.h>

#include <fcntl.h>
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

std::vector<TStoreCase> Stores() {
    return {
        {"ini",
         [](int w, int n) { TIniFile(".\\settings.ini").WriteInteger("w" + IntToStr(w), "k" + IntToStr(n), n); },
         [](int w, int n) { return TIniFile(".\\settings.ini").ReadString("w" + IntToStr(w), "k" + IntToStr(n), ""); }},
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

TEST_F(SharedSettingsTest, TwoProcessesWritingOneFileLoseNoWrite) {
    const int kPerWriter = 30;
    for (const TStoreCase& store : Stores()) {
        SCOPED_TRACE(store.Name);
        std::vector<pid_t> writers;
        for (int w = 1; w <= 2; ++w)
            writers.push_back(zvtest::StartChild([&, w] {
                for (int n = 0; n < kPerWriter; ++n) store.Write(w, n);
                return 0;
            }));
        for (pid_t p : writers) EXPECT_EQ(zvtest::WaitChild(p), 0);
        int missing = 0;
        for (int w = 1; w <= 2; ++w)
            for (int n = 0; n < kPerWriter; ++n) missing += store.Read(w, n) != IntToStr(n);
        EXPECT_EQ(missing, 0);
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
