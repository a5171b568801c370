#pragma once
// The platform the library runs on and its optional visual-style binding. No visual-style
// library exists here: binding reports it absent and every control draws its classic look.
#include <string>
#include <string_view>

#include "platform/rtl/System.h"

struct TOSVersionInfo {
    DWORD dwOSVersionInfoSize = 148;
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    char szCSDVersion[128] = {};
};
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
// What the platform reports of itself: the NT family, 5.1.
bool GetVersionEx(TOSVersionInfo* info);

extern TOSVersionInfo VerInfo;
extern bool IsWinNT;
extern bool IsWin98;
extern bool IsWindowsNT;
// Text-format flags by word wrapping: 0, or the word-break flag.
extern const Word WordWraps[2];
// Text-format flags by alignment (left, right, centre).
extern const Word ZoAlignments[3];
inline constexpr std::string_view ksSharedVersion = "1.0.0";

// Fill VerInfo, IsWinNT and IsWin98; the second, separate query fills IsWindowsNT.
void IdentifyPlatform();
void IdentifyPlatformLate();

// One entry of the visual-style library; all stay null while it is not bound.
using TThemeEntry = void (*)();
extern TThemeEntry OpenThemeData, CloseThemeData, DrawThemeBackground, DrawThemeText,
    GetThemeBackgroundContentRect, GetThemeBackgroundExtent, GetThemePartSize,
    GetThemeTextExtent, GetThemeTextMetrics, GetThemeBackgroundRegion, HitTestThemeBackground,
    DrawThemeEdge, DrawThemeIcon, IsThemePartDefined, IsThemeBackgroundPartiallyTransparent,
    GetThemeColor, GetThemeMetric, GetThemeString, GetThemeBool, GetThemeInt,
    GetThemeEnumValue, GetThemePosition, GetThemeFont, GetThemeRect, GetThemeMargins,
    GetThemeIntList, GetThemePropertyOrigin, SetWindowTheme, GetThemeFilename,
    GetThemeSysColor, GetThemeSysColorBrush, GetThemeSysBool, GetThemeSysSize, GetThemeSysFont,
    GetThemeSysString, GetThemeSysInt, IsThemeActive, IsAppThemed, GetWindowTheme,
    EnableThemeDialogTexture, IsThemeDialogTextureEnabled, GetThemeAppProperties,
    SetThemeAppProperties, GetCurrentThemeName, GetThemeDocumentationProperty,
    DrawThemeParentBackground, EnableTheming;

// Counted and locked: every call raises the count, even when nothing can be bound.
bool InitThemeLibrary();
void FreeThemeLibrary();
bool UseThemes();
// The layout that hangs on UseThemes is built both ways; tests force its answer (1 or 0) and
// give the decision back with -1.
void ForceUseThemes(int v);
// References not yet released by FreeThemeLibrary.
int ThemeLibraryReferences();
// Unit start-up (one reference) and shutdown (releases all).
void ThemesStartUp();
void ThemesShutDown();
