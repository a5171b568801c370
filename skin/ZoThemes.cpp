// Platform identification and the visual-style binding.
#include "skin/ZoThemes.h"

#include <cstring>
#include <mutex>

#include "platform/graphics/Gdi.h"

// Stays with zero version fields until IdentifyPlatform runs; the flags below stay false until
// their own query runs.
TOSVersionInfo VerInfo;
bool IsWinNT = false;
bool IsWin98 = false;
bool IsWindowsNT = false;
const Word WordWraps[2] = {0, Word(DT_WORDBREAK)};
const Word ZoAlignments[3] = {Word(DT_LEFT), Word(DT_RIGHT), Word(DT_CENTER)};

bool GetVersionEx(TOSVersionInfo* info) {
    // The caller sets the size field first. Null, or a size below that of the struct (five 4-byte
    // fields plus 128 characters, 148), gives false and leaves the record untouched.
    if (!info || info->dwOSVersionInfoSize < sizeof(TOSVersionInfo)) return false;
    // The NT family 5.1: the wide-text and colour-keyed paths are the ones taken.
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    return true;
}

void IdentifyPlatform() {
    VerInfo.dwOSVersionInfoSize = sizeof(TOSVersionInfo);
    GetVersionEx(&VerInfo);
    IsWinNT = VerInfo.dwPlatformId == VER_PLATFORM_WIN32_NT;
    // Both parts are needed: the minor version filled in is 1, which passes the second test, so it
    // is the platform id that keeps this false.
    IsWin98 = VerInfo.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && VerInfo.dwMinorVersion > 0;
}

void IdentifyPlatformLate() {
    // The size needs no assignment here: the member's default of 148 already satisfies the check
    // in GetVersionEx.
    TOSVersionInfo info;
    GetVersionEx(&info);
    IsWindowsNT = info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

TThemeEntry OpenThemeData, CloseThemeData, DrawThemeBackground, DrawThemeText,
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

namespace {

// Guards the count and the clearing of the entries. It is not recursive, so a function holding it
// must not call another one here that locks it.
std::mutex themeLock;
int themeReferences = 0;
bool themeBound = false;  // never true here: there is no visual-style library to bind

// The addresses of the entry variables, so that the last release can null them in one loop. An
// entry added above must be added here too, and the asserted count raised, or it is left out of
// that clearing.
TThemeEntry* const themeEntries[] = {
    &OpenThemeData, &CloseThemeData, &DrawThemeBackground, &DrawThemeText,
    &GetThemeBackgroundContentRect, &GetThemeBackgroundExtent, &GetThemePartSize,
    &GetThemeTextExtent, &GetThemeTextMetrics, &GetThemeBackgroundRegion,
    &HitTestThemeBackground, &DrawThemeEdge, &DrawThemeIcon, &IsThemePartDefined,
    &IsThemeBackgroundPartiallyTransparent, &GetThemeColor, &GetThemeMetric, &GetThemeString,
    &GetThemeBool, &GetThemeInt, &GetThemeEnumValue, &GetThemePosition, &GetThemeFont,
    &GetThemeRect, &GetThemeMargins, &GetThemeIntList, &GetThemePropertyOrigin,
    &SetWindowTheme, &GetThemeFilename, &GetThemeSysColor, &GetThemeSysColorBrush,
    &GetThemeSysBool, &GetThemeSysSize, &GetThemeSysFont, &GetThemeSysString, &GetThemeSysInt,
    &IsThemeActive, &IsAppThemed, &GetWindowTheme, &EnableThemeDialogTexture,
    &IsThemeDialogTextureEnabled, &GetThemeAppProperties, &SetThemeAppProperties,
    &GetCurrentThemeName, &GetThemeDocumentationProperty, &DrawThemeParentBackground,
    &EnableTheming};
static_assert(std::size(themeEntries) == 47);

}  // namespace

bool InitThemeLibrary() {
    std::lock_guard<std::mutex> lock(themeLock);
    // Counted before the result is known, so a caller that gets false still owes one
    // FreeThemeLibrary.
    ++themeReferences;
    return themeBound;
}

void FreeThemeLibrary() {
    std::lock_guard<std::mutex> lock(themeLock);
    // A surplus call stops at zero instead of going negative, which would upset the next pairing;
    // it merely clears the entries again.
    if (themeReferences > 0) --themeReferences;
    if (themeReferences == 0) {
        themeBound = false;
        for (TThemeEntry* e : themeEntries) *e = nullptr;
    }
}

namespace {
// Negative leaves the decision to the binding, 0 forces no, above 0 forces yes.
int forcedThemes = -1;
}

void ForceUseThemes(int v) { forcedThemes = v; }

bool UseThemes() {
    if (forcedThemes >= 0) return forcedThemes != 0;
    // The two entries are tested for being bound, not called.
    return themeBound && IsAppThemed && IsThemeActive;
}

int ThemeLibraryReferences() {
    std::lock_guard<std::mutex> lock(themeLock);
    return themeReferences;
}

void ThemesStartUp() { InitThemeLibrary(); }

// Releases every reference, including those other callers took. The loop holds no lock itself,
// since both functions it calls take it.
void ThemesShutDown() {
    while (ThemeLibraryReferences() > 0) FreeThemeLibrary();
}
