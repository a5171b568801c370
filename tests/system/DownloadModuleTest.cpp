// The downloads' network side as a module of its own: loaded only when asked for, found
// where the build put it, and a download without it fails with its reason, never a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <cstdio>
#include <cstdlib>

#include "platform/system/DownloadModule.h"
#include "tests/support/TestSupport.h"

namespace {

bool Mapped(const std::string& name) {
    return zvtest::ReadFileBytes("/proc/self/maps").find(name) != std::string::npos;
}

// What a process that has downloaded nothing maps, then what loading the module adds; says
// what was wrong on stderr and exits 1, or exits 0.
[[noreturn]] void LoadTheModuleInAFreshProcess() {
    std::string wrong;
    // Nothing else here downloads: the library comes with the module, not with the program.
    if (Mapped("libQt6Network")) wrong += "the network library was mapped before any download; ";
    AnsiString error = "unset";
    const TDownloadModule* m = LoadDownloadModule(DownloadModulePlaces(), error);
    if (!m) wrong += "no module: " + error + "; ";
    else if (!error.empty()) wrong += "an error beside the module: " + error + "; ";
    if (m && !(m->Warm && m->Fetch && m->Abort)) wrong += "an entry is missing; ";
    if (!Mapped("libQt6Network")) wrong += "the network library is not mapped with the module; ";
    if (!Mapped("libzv_download.so")) wrong += "the module is not mapped; ";
    // A second load finds the same module.
    if (m && LoadDownloadModule(DownloadModulePlaces(), error) != m) wrong += "a second load found another module; ";
    if (!wrong.empty()) std::fprintf(stderr, "%s\n", wrong.c_str());
    std::_Exit(wrong.empty() ? 0 : 1);
}

// The check needs a process that never loaded the module, whatever ran in this one before
// (the same test repeated, a download test): it runs in one of its own.
TEST(DownloadModule, TheNetworkLibraryIsMappedOnlyOnceTheModuleIsLoaded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(LoadTheModuleInAFreshProcess(), ::testing::ExitedWithCode(0), "");
}

// Beside the executable first; a test executable then names the program folder, which the
// program itself never does.
TEST(DownloadModule, PlacesAreBesideTheExecutableAndWhereATestNamesThem) {
    const std::string exe = zvtest::RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe").Output;
    ASSERT_FALSE(exe.empty());
    const std::string beside = exe.substr(0, exe.rfind('/') + 1) + "libzv_download.so";
    EXPECT_EQ(DownloadModulePlaces(),
              (std::vector<AnsiString>{beside, std::string(ZV_BINARY_DIR) + "/program/libzv_download.so"}));
}

// The program knows no folder of the build (before: the build's module paths were compiled
// into it, and a copy of the program folder without a module loaded the build's, or what
// another user put in its place).
TEST(DownloadModule, TheProgramHoldsNoPathOfTheBuild) {
    const std::string program = std::string(ZV_BINARY_DIR) + "/program/zevuvirovuv";
    if (::access(program.c_str(), F_OK) != 0) GTEST_SKIP() << "the program is not built";
    std::ifstream in(program, std::ios::binary | std::ios::ate);
    std::string bytes(std::size_t(in.tellg()), '\0');
    in.seekg(0);
    ASSERT_TRUE(in.read(bytes.data(), std::streamsize(bytes.size())));
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(std::string(ZV_BINARY_DIR) + "/program/"), std::string::npos);
}

// A module that cannot be used says so in the program's language, naming the file and no
// folder; the loader's own reason follows where it has one.
TEST(DownloadModule, AFailedLoadSaysWhyWithoutAFolder) {
    zvtest::TTempDir dir;
    const std::string notLibrary = dir.File("not/libzv_download.so");
    ASSERT_EQ(::mkdir(dir.File("not").c_str(), 0700), 0);
    ASSERT_TRUE(zvtest::WriteFileBytes(notLibrary, std::string("not a library")));
    // Another library: the C library, which every process here has mapped.
    std::string libc;
    for (std::istringstream maps(zvtest::ReadFileBytes("/proc/self/maps")); std::getline(maps, libc);)
        if (libc.find("/libc.so") != std::string::npos) break;
    libc = libc.substr(libc.find('/'));
    const AnsiString reinstall = " 이 기능을 쓰려면 프로그램을 다시 설치하십시오.";
    const AnsiString missing = "프로그램 폴더에 libzv_download.so 파일이 없습니다." + reinstall;
    const struct {
        const char* Name;
        std::vector<AnsiString> Places;
        AnsiString Says;  // the whole message, or its start when it ends with the loader's reason
        bool Whole;
    } cases[] = {
        {"nowhere", {}, missing, true},
        {"missing", {dir.File("none/libzv_download.so")}, missing, true},
        {"not a library", {notLibrary}, "libzv_download.so 파일을 읽을 수 없습니다 (libzv_download.so: ", false},
        {"another library", {libc}, "libzv_download.so 파일이 이 프로그램의 것이 아닙니다." + reinstall, true},
        {"the first reason", {dir.File("none.so"), libc, notLibrary}, "libzv_download.so 파일이 이 프로그램의 것이 아닙니다." + reinstall, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString error;
        EXPECT_EQ(LoadDownloadModule(c.Places, error), nullptr);
        if (c.Whole) EXPECT_EQ(error, c.Says);
        else EXPECT_EQ(error.substr(0, c.Says.size()), c.Says);
        EXPECT_EQ(error.find(dir.Path()), AnsiString::npos) << error;
        EXPECT_EQ(error.find('/'), AnsiString::npos) << error;
    }
}

TEST(DownloadModule, ADownloadWithoutTheModuleFailsWithItsReason) {
    AnsiString error;
    ASSERT_EQ(LoadDownloadModule({"/nonexistent/libzv_download.so"}, error), nullptr);
    bool asked = false;
    const TDownloadProgress progress = [&](Int64, Int64) { return asked = true; };
    const struct {
        const char* URL;
        AnsiString Error;
    } cases[] = {
        {"http://127.0.0.1:9/pic.gif", "Download of http://127.0.0.1:9/pic.gif failed: " + error},
        {"https://example.invalid/", "Download of https://example.invalid/ failed: " + error},
        // What is no web address is refused as ever, module or not.
        {"file:///etc/passwd", "Not a web address: file:///etc/passwd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.URL);
        const TDownloadResult r = DownloadWith(nullptr, error, c.URL, progress, 1000);
        EXPECT_FALSE(r.Ok);
        EXPECT_FALSE(r.Cancelled);
        EXPECT_EQ(r.Status, 0);
        EXPECT_TRUE(r.Bytes.empty());
        EXPECT_EQ(r.Error, c.Error);
    }
    EXPECT_FALSE(asked);
}

}  // namespace
