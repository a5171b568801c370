// The downloads' network side as a module of its own: loaded only when asked for, found
// where the build put it, and a download without it fails with its reason, never a crash.
#include <gtest/gtest.h>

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

TEST(DownloadModule, PlacesStartBesideTheExecutable) {
    const std::vector<AnsiString> places = DownloadModulePlaces();
    ASSERT_FALSE(places.empty());
    const std::string exe = zvtest::RunCommand("readlink /proc/" + std::to_string(::getpid()) + "/exe").Output;
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(places[0], exe.substr(0, exe.rfind('/') + 1) + "libzv_download.so");
    for (std::size_t i = 1; i < places.size(); ++i) EXPECT_NE(places[i], places[0]);
}

TEST(DownloadModule, AFailedLoadSaysWhereItLookedAndWhy) {
    zvtest::TTempDir dir;
    const std::string notLibrary = dir.File("libzv_download.so");
    ASSERT_TRUE(zvtest::WriteFileBytes(notLibrary, std::string("not a library")));
    const struct {
        const char* Name;
        std::vector<AnsiString> Places;
        std::vector<const char*> Says;
    } cases[] = {
        {"nowhere", {}, {"libzv_download.so is missing", "nowhere to look"}},
        {"missing", {dir.File("none/libzv_download.so")}, {"libzv_download.so is missing", "none/libzv_download.so"}},
        {"not a library", {notLibrary}, {notLibrary.c_str()}},
        {"another library", {"libz.so.1"}, {"libz.so.1: not the network module"}},
        {"every reason", {dir.File("none.so"), "libz.so.1"}, {"none.so", "; libz.so.1: not the network module"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString error;
        EXPECT_EQ(LoadDownloadModule(c.Places, error), nullptr);
        for (const char* s : c.Says) EXPECT_NE(error.find(s), AnsiString::npos) << error;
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
