#pragma once
// Binding of the visual-style library for the grid and its units. The library does not
// exist on this platform: start-up finds it absent, every reference stays empty and callers
// take their classic drawing path.
#include "platform/rtl/System.h"

namespace Vekxpvs {

using HTHEME = void*;
using HRESULT = long;

using TOpenThemeData = HTHEME (*)(void* hwnd, const char16_t* classList);
using TCloseThemeData = HRESULT (*)(HTHEME theme);
using TDrawThemeBackground = HRESULT (*)(HTHEME theme, void* hdc, int partId, int stateId,
                                         const TRect* rect, const TRect* clipRect);
using TIsThemeActive = BOOL (*)();
using TGetCurrentThemeName = HRESULT (*)(char16_t* themeFileName, int maxNameChars,
                                         char16_t* colorBuff, int maxColorChars,
                                         char16_t* sizeBuff, int maxSizeChars);

// The references this program calls; empty unless the library was bound.
extern TOpenThemeData OpenThemeData;
extern TCloseThemeData CloseThemeData;
extern TDrawThemeBackground DrawThemeBackground;
extern TIsThemeActive IsThemeActive;
extern TGetCurrentThemeName GetCurrentThemeName;

// True once the library was loaded and bound; it never is here.
bool ThemeLibLoaded();

}  // namespace Vekxpvs
