/*
 * Brings the control library's shared state up and takes it down again under a start count. The
 * first start runs the whole sequence: glyphs, captions, colours and the paint buffer, then the
 * classes that streamed forms create by name, and the menu and message modules last. The shut-down
 * that brings the count back to zero releases the menu modules first and the shared buffer and
 * captions at the end. The count is a plain integer without a lock.
 */
#include "skin/ZoStartUp.h"

#include "platform/controls/SystemInfo.h"
#include "skin/ZoButtons.h"
#include "skin/ZoControl.h"
#include "skin/ZoFormMenus.h"
#include "skin/ZoForms.h"
#include "skin/ZoHints.h"
#include "skin/ZoHooks.h"
#include "skin/ZoListBox.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoMenuPaint.h"
#include "skin/ZoMessages.h"
#include "skin/ZoOptions.h"
#include "skin/ZoSkinMenus.h"
#include "skin/ZoSpeedButton.h"
#include "skin/ZoTabControl.h"
#include "skin/ZoThemes.h"

// The glyphs drawn at build time (SkinGlyphs.cpp, written by zv_makeskinglyphs).
void ForEachSkinGlyph(void (*Each)(const char* Name, const unsigned char* Data, unsigned Size));

const char* const Sig = "Zo control library 3.3.0 (zevuvirovuv)";

namespace {
int g_startCount = 0;

// A bitmap already registered under a glyph's name wins over the built-in one. The size is passed
// explicitly because image data may contain zero bytes.
void RegisterSkinGlyphs() {
    ForEachSkinGlyph([](const char* Name, const unsigned char* Data, unsigned Size) {
        if (!FindResource(Name, RT_BITMAP))
            RegisterBitmapResource(Name, AnsiString(reinterpret_cast<const char*>(Data), Size));
    });
}
}  // namespace

bool ZoControlsStarted() { return g_startCount > 0; }

void ZoControlsStartUp() {
    // The count rises before the work is done, so ZoControlsStarted already answers true to code
    // called from the steps below. A second call takes it from 1 to 2 and returns.
    if (g_startCount++ > 0) return;
    RegisterKindGlyphBitmaps();
    LoadKindCaptions();
    InitSystemKColors();
    BindTransparentBlt();
    ClearKindGlyphs();
    SharedBufferWidth = GetSystemMetrics(SM_CXSCREEN) + SharedBufferMargin;
    SharedBufferHeight = GetSystemMetrics(SM_CYSCREEN) + SharedBufferMargin;
    // Deleting null does nothing, so this holds for the first start as well as for one after a
    // shut-down.
    delete SharedBuffer;
    SharedBuffer = new TZoBitmap();
    Randomize();
    InitFormDecoration();
    InitHintFont();
    IdentifyPlatform();
    RegisterSkinGlyphs();
    InitTrueTypeBmp();
    // The scroll-bar information and monitor entry points of the system do not exist here:
    // they stay unbound and the library uses its own answers.
    // Streamed forms make these by class name: speed-button parts, tab sheets and the option
    // objects of forms, hints and menus.
    RegisterClasses({{"TZoSpeedContainer", [] { return static_cast<TPersistent*>(new TZoSpeedContainer(nullptr)); }},
                     {"TZoSpeedDivider", [] { return static_cast<TPersistent*>(new TZoSpeedDivider(nullptr)); }}});
    RegisterClasses({{"TZoCustomTabSheet", [] { return static_cast<TPersistent*>(new TZoCustomTabSheet(nullptr)); }},
                     {"TZoBlending", [] { return static_cast<TPersistent*>(new TZoBlending); }},
                     {"TZoShadow", [] { return static_cast<TPersistent*>(new TZoShadow); }},
                     {"TZoGravitation", [] { return static_cast<TPersistent*>(new TZoGravitation); }},
                     {"TZoDragging", [] { return static_cast<TPersistent*>(new TZoDragging); }},
                     {"TZoFormOptions", [] { return static_cast<TPersistent*>(new TZoFormOptions); }},
                     {"TZoPopupMenuOptions", [] { return static_cast<TPersistent*>(new TZoPopupMenuOptions); }},
                     {"TZoAnimation", [] { return static_cast<TPersistent*>(new TZoAnimation); }}});
    IdentifyPlatformLate();
    InitMenuResources();
    ZoMenusStartUp();
    ZoMessagesStartUp();
    ZoFormMenusStartUp();
    ZoSkinMenusStartUp();
}

void ZoControlsShutDown() {
    // The zero test keeps a shut-down without a start from driving the count negative. After two
    // starts the first call goes from 2 to 1 and returns; the second reaches 0 and releases
    // everything below.
    if (g_startCount == 0 || --g_startCount > 0) return;
    ZoSkinMenusShutDown();
    ZoFormMenusShutDown();
    ZoMenusShutDown();
    FreeMenuResources();
    ZoMessagesShutDown();
    FreeHintFont();
    FreeHookList();
    FreeTrueTypeBmp();
    DoneFormDecoration();
    ReleaseTransparentBlt();
    FreeKindGlyphs();
    delete SharedBuffer;
    // Must be null again, or the delete in the next start would free the buffer twice.
    SharedBuffer = nullptr;
    ClearKindCaptions();
}
