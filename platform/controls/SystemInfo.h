#pragma once
// System parameters, metrics and monitors, as the platform reports them: the classic
// keyboard settings, and the monitors from the screens the windowing system has.
#include "platform/controls/Messages.h"
#include "platform/rtl/System.h"

#include <vector>

// ---- System parameters ------------------------------------------------------------------
enum : unsigned {
    SPI_GETKEYBOARDSPEED = 10, SPI_GETKEYBOARDDELAY = 22, SPI_GETNONCLIENTMETRICS = 41,
    SPI_GETWORKAREA = 48, SPI_GETWHEELSCROLLLINES = 104, SPI_SETWHEELSCROLLLINES = 105
};
// A font of the window frame: its face (empty: the desktop's), height in pixels, weight.
struct TNonClientFont {
    AnsiString Name;
    int Height = 0;
    bool Bold = false;
};
// The classic desktop's frame sizes and fonts; the frame metrics of GetSystemMetrics come
// from the same table.
struct NONCLIENTMETRICS {
    UINT cbSize = 340;
    int iBorderWidth = 1;
    int iScrollWidth = 17, iScrollHeight = 17;
    int iCaptionWidth = 18, iCaptionHeight = 18;
    TNonClientFont lfCaptionFont{"", 11, true};
    int iSmCaptionWidth = 12, iSmCaptionHeight = 15;
    TNonClientFont lfSmCaptionFont{"", 11, true};
    int iMenuWidth = 18, iMenuHeight = 18;
    TNonClientFont lfMenuFont{"", 11, false};
    TNonClientFont lfStatusFont{"", 11, false};
    TNonClientFont lfMessageFont{"", 11, false};
};
// Keyboard delay 1 and speed 31 (into an int), the work area (into a TRect), the frame
// metrics (into a NONCLIENTMETRICS), the lines one wheel notch scrolls (into a UINT; 3 until
// SPI_SETWHEELSCROLLLINES sets param); false for any other action or a null pointer where one
// is read into.
bool SystemParametersInfo(unsigned action, unsigned param, void* pvParam, unsigned winIni);
// A scripted frame table in place of the built-in one (nullptr: the built-in one again); with
// Available false the SPI_GETNONCLIENTMETRICS query fails (tests of start-up fallbacks).
void SetNonClientMetrics(const NONCLIENTMETRICS* Metrics, bool Available = true);
inline bool SystemParametersInfoA(unsigned action, unsigned param, void* pvParam,
                                  unsigned winIni) {
    return SystemParametersInfo(action, param, pvParam, winIni);
}

// ---- System metrics ---------------------------------------------------------------------
enum : int {
    SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3, SM_CYCAPTION = 4,
    SM_CYVTHUMB = 9, SM_CYVSCROLL = 20, SM_CXSIZE = 30, SM_CYSIZE = 31, SM_CXFRAME = 32, SM_CYFRAME = 33,
    SM_CXSMICON = 49, SM_CYSMICON = 50, SM_CYSMCAPTION = 51, SM_CXMINIMIZED = 57,
    SM_CYMINIMIZED = 58, SM_CMONITORS = 80
};
int GetSystemMetrics(int index);  // 0 for an index it does not know
// The dialog base units of the classic system font at 96 dpi: width 8 in the low word,
// height 16 in the high word.
long GetDialogBaseUnits();

// ---- Monitors ---------------------------------------------------------------------------
// A monitor is a screen of the windowing system; the primary one carries MONITORINFOF_PRIMARY.
using HMONITOR = void*;
enum : DWORD { MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2 };
enum : DWORD { MONITORINFOF_PRIMARY = 1 };
struct TMonitorInfo {
    DWORD cbSize = 40;
    TRect rcMonitor;
    TRect rcWork;
    DWORD dwFlags = 0;
};
HMONITOR MonitorFromRect(const TRect* rect, DWORD flags);
HMONITOR MonitorFromPoint(TPoint pt, DWORD flags);
HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags);
// False for an unknown monitor or a record of the wrong size.
bool GetMonitorInfo(HMONITOR monitor, TMonitorInfo* info);
inline bool GetMonitorInfoA(HMONITOR monitor, TMonitorInfo* info) {
    return GetMonitorInfo(monitor, info);
}

// A scripted monitor layout in place of the windowing system's screens (tests of placement
// on several monitors); an empty list gives the real screens back. The first listed is the
// primary one unless another carries MONITORINFOF_PRIMARY.
void SetMonitorLayout(const std::vector<TMonitorInfo>& Monitors);

// The width and height of a window border line.
enum : int { SM_CXBORDER = 5, SM_CYBORDER = 6 };
