#pragma once
// The most memory a piece of work holds at once, pictures' pixels from the C heap included
// (the allocation meter sees operator new only): the process's peak resident size, reset
// as the work starts, less its size then. Blocks as large as a picture are mappings of
// their own, so what earlier work freed is not reused and hidden. What earlier tests left
// resident or cached still blurs it, so a test that measures runs again alone in a new
// process of the same program (RunsAloneInANewProcess): a fork would carry the toolkit's
// painting threads' state without the threads.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZV_PEAK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZV_PEAK_UNDER_ASAN 1
#endif
#endif

namespace zvtest {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
inline std::int64_t StatusBytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    std::int64_t kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') kb = std::strtoll(line + n + 1, nullptr, 10);
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// The peak bytes work made resident above what the process held when it began; -1 when the
// system cannot reset the peak.
inline std::int64_t PeakResidentBytes(const std::function<void()>& work) {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return -1;
    const bool reset = write(fd, "5", 1) == 1;  // 5: the peak resident size starts anew
    close(fd);
    if (!reset) return -1;
    const std::int64_t before = StatusBytes("VmRSS");
    work();
    const std::int64_t peak = StatusBytes("VmHWM") - before;
#ifdef ZV_PEAK_UNDER_ASAN
    // The address sanitizer keeps a byte of shadow resident for every eight the work touches.
    return peak / 9 * 8;
#else
    return peak;
#endif
}

// True in the new process that RunsAloneInANewProcess starts.
inline bool InANewProcess() { return std::getenv("ZV_TEST_ALONE") != nullptr; }

// Runs the current test again, alone, in a new process of this program, and fails here
// with its output unless it passed there. A test that measures begins with
//     if (!zvtest::InANewProcess()) return zvtest::RunsAloneInANewProcess();
inline void RunsAloneInANewProcess() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Out of any shard the run is split into: the filter alone picks the test.
    const TRun run = RunCommand("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX ZV_TEST_ALONE=1 " + ShellQuoted(exe) +
                                " --gtest_filter=" + ShellQuoted(name) + " 2>&1");
    EXPECT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("[  PASSED  ] 1 test."), std::string::npos) << run.Output;
}

}  // namespace zvtest
