#include "skin/ZoStartUp.h"

#include "platform/controls/SystemInfo.h"
#include "skin/ZoButtons.h"
#include "skin/ZoControl.h"
#include "skin/ZoFormMenus.h"
#include "skin/ZoForms.h"
#include "skin/ZoHints.h"
#include "skin/ZoHooks.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoMessages.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoThemes.h"

namespace {
int g_startCount = 0;
}  // namespace

bool ZoControlsStarted() { return g_startCount > 0; }

void ZoControlsStartUp() {
    if (g_startCount++ > 0) return;
    RegisterKindGlyphBitmaps();
    LoadKindCaptions();
    InitSystemKColors();
    BindTransparentBlt();
    ClearKindGlyphs();
    SharedBufferWidth = GetSystemMetrics(SM_CXSCREEN) + SharedBufferMargin;
    SharedBufferHeight = GetSystemMetrics(SM_CYSCREEN) + SharedBufferMargin;
    delete SharedBuffer;
    SharedBuffer = new TZoBitmap();
    InitFormDecoration();
    Randomize();
    IdentifyPlatform();
    // The scroll-bar information and monitor entry points of the system do not exist here:
    // they stay unbound and the library uses its own answers.
    IdentifyPlatformLate();
    InitMenuResources();
    InitHintFont();
    ZoMenusStartUp();
    ZoMessagesStartUp();
    ZoFormMenusStartUp();
    ZoSkinMenusStartUp();
}

void ZoControlsShutDown() {
    if (g_startCount == 0 || --g_startCount > 0) return;
    ZoSkinMenusShutDown();
    ZoFormMenusShutDown();
    ZoMenusShutDown();
    FreeMenuResources();
    ZoMessagesShutDown();
    FreeHintFont();
    FreeHookList();
    DoneFormDecoration();
    ReleaseTransparentBlt();
    FreeKindGlyphs();
    delete SharedBuffer;
    SharedBuffer = nullptr;
    ClearKindCaptions();
}
