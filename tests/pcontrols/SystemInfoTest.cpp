/*
 * Checks the Windows-style calls for system parameters, metrics and monitors against what TScreen
 * reports. The expected sizes come from a TScreen made in each test, so they hold on any screen
 * size. The monitor test also expects one primary monitor covering the whole screen.
 */
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"
#include "platform/controls/SystemInfo.h"

namespace {

TEST(SystemInfo, ClassicKeyboardAndTheScreensWorkArea) {
    int v = -1;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &v, 0));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &v, 0));
    EXPECT_EQ(v, 31);
    TRect work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    TScreen screen(nullptr);
    EXPECT_EQ(work, screen.WorkAreaRect());
    // A missing output pointer and an unknown action are both refused by returning false.
    EXPECT_FALSE(SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, nullptr, 0));
    EXPECT_FALSE(SystemParametersInfo(9999, 0, &v, 0));
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), screen.Width());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), screen.Height());
    EXPECT_GE(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST(SystemInfo, MonitorsNearestToRectanglesAndPoints) {
    TScreen screen(nullptr);
    const TRect whole{0, 0, screen.Width(), screen.Height()};
    // One rectangle on the screen, one far above and to the left, one far to the right: the
    // nearest monitor is the same for all three.
    const TRect probes[] = {{10, 10, 20, 20}, {-5000, -5000, -4000, -4000}, {100000, 5, 100010, 9}};
    for (const TRect& r : probes) {
        HMONITOR m = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
        ASSERT_NE(m, nullptr);
        TMonitorInfo info;
        ASSERT_TRUE(GetMonitorInfo(m, &info));
        EXPECT_EQ(info.rcMonitor, whole);
        EXPECT_EQ(info.rcWork, screen.WorkAreaRect());
        EXPECT_EQ(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
    }
    const TRect far{-5000, -5000, -4000, -4000};
    EXPECT_EQ(MonitorFromRect(&far, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromPoint({1, 1}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint({-1, 1}, MONITOR_DEFAULTTONULL), nullptr);
    TMonitorInfo wrong;
    wrong.cbSize = 12;
    // The point is on the screen, so the handle is good and only the wrong cbSize can cause the
    // refusal. The next check turns this round: an unknown handle.
    EXPECT_FALSE(GetMonitorInfo(MonitorFromPoint({1, 1}, 0), &wrong));
    EXPECT_FALSE(GetMonitorInfo(reinterpret_cast<HMONITOR>(99), &wrong));
    EXPECT_NE(MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST), nullptr);
}

}  // namespace
