#pragma once
// The input method of a window: native (Hangul) or alphanumeric input.
//
// Windows keeps one conversion mode per input context; here the mode is kept on the control
// and given to its widget and the widgets inside it as input-method hints (alphanumeric:
// Latin preferred; Hangul: that preference cleared), so a Korean input method follows it.
#include "platform/controls/Controls.h"

enum : int { IME_MODE_HANGUL = 1, IME_MODE_ALPHANUMERIC = 2 };

// Commits what the input method is composing (a syllable not yet text) to the window it is
// typed in, there and now, and has the input method forget it: for whatever ends an edit
// before the focus leaves it (a wheel turn, a close, a box, a menu's command). The input
// method's late flush of that syllable is not typed again.
void CommitComposition();

// Mode 1: Hangul input; mode 2: alphanumeric input; any other mode leaves the control as it
// is. A handle that belongs to no control is ignored.
void SetImeMode(TWinControl* Control, int Mode);
void SetImeMode(HWND Handle, int Mode);
// The mode last set on the control (1 or 2), 0 when none was.
int GetImeMode(const TWinControl* Control);

// The input context of a window. While the window's WM_IME_COMPOSITION with GCS_RESULTSTR
// is being handled, the result string is the text the input method committed.
//
// A self-drawn window that wants characters (WM_GETDLGCODE with DLGC_WANTCHARS) composes
// through the input method itself: Qt's preedit comes to it as WM_IME_STARTCOMPOSITION, then
// WM_IME_COMPOSITION with GCS_COMPSTR (the composition string changed; it may be empty for a
// while, which ends nothing) or GCS_RESULTSTR (a commit; unhandled, it comes as WM_CHARs), and
// WM_IME_ENDCOMPOSITION after a commit that leaves no preedit, or when the window loses the
// focus (a preedit left then is committed first). Qt's questions are answered from the window:
// enabled, the cursor rectangle (the composition window's position, else the caret's), the
// mode hints and the composition font.
using HIMC = void*;
inline constexpr LPARAM GCS_COMPSTR = 0x0008;
inline constexpr LPARAM GCS_CURSORPOS = 0x0080;
inline constexpr LPARAM GCS_RESULTSTR = 0x0800;
// Null for a handle that is no window.
HIMC ImmGetContext(HWND Handle);
// The string's byte length (no buffer), or how many bytes were copied into Buf (at most
// BufLen): GCS_RESULTSTR while the commit is handled, GCS_COMPSTR while a composition runs;
// 0 otherwise or for another index.
int ImmGetCompositionStringW(HIMC Context, DWORD Index, void* Buf, DWORD BufLen);
BOOL ImmReleaseContext(HWND Handle, HIMC Context);

// Where the composition shows: CFS_POINT or CFS_RECT (then rcArea bounds it) at
// ptCurrentPos, in the window's client coordinates.
inline constexpr DWORD CFS_DEFAULT = 0, CFS_RECT = 1, CFS_POINT = 2;
struct COMPOSITIONFORM {
    DWORD dwStyle = CFS_DEFAULT;
    TPoint ptCurrentPos{};
    TRect rcArea{};
};
BOOL ImmSetCompositionWindow(HIMC Context, const COMPOSITIONFORM* Form);
BOOL ImmGetCompositionWindow(HIMC Context, COMPOSITIONFORM* Form);

// The 8-bit logical font, 60 bytes as the system lays it out.
#pragma pack(push, 1)
struct LOGFONTA {
    int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 0;
    Byte lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0, lfOutPrecision = 0,
         lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);
// A font's logical font: pixel height (negative: character height), weight 400 or 700,
// italic, underline, strike-out, and the face name cut to 31 bytes.
LOGFONTA LogFontOf(const TFont* Font);
BOOL ImmSetCompositionFontA(HIMC Context, const LOGFONTA* Font);
BOOL ImmGetCompositionFontA(HIMC Context, LOGFONTA* Font);
