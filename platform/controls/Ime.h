#pragma once
// The input method of a window: native (Hangul) or alphanumeric input.
//
// Windows keeps one conversion mode per input context; here the mode is kept on the control
// and given to its widget and the widgets inside it as input-method hints (alphanumeric:
// Latin preferred; Hangul: that preference cleared), so a Korean input method follows it.
#include "platform/controls/Controls.h"

enum : int { IME_MODE_HANGUL = 1, IME_MODE_ALPHANUMERIC = 2 };

// Mode 1: Hangul input; mode 2: alphanumeric input; any other mode leaves the control as it
// is. A handle that belongs to no control is ignored.
void SetImeMode(TWinControl* Control, int Mode);
void SetImeMode(HWND Handle, int Mode);
// The mode last set on the control (1 or 2), 0 when none was.
int GetImeMode(const TWinControl* Control);

// The input context of a window, as far as a wide window reads its committed text: while
// the window's WM_IME_COMPOSITION with GCS_RESULTSTR is being handled, the result string is
// the text the input method committed.
using HIMC = void*;
inline constexpr LPARAM GCS_RESULTSTR = 0x0800;
// Null for a handle that is no window.
HIMC ImmGetContext(HWND Handle);
// The result string's byte length (no buffer), or how many bytes were copied into Buf (at
// most BufLen); 0 outside the composition message or for another index.
int ImmGetCompositionStringW(HIMC Context, DWORD Index, void* Buf, DWORD BufLen);
BOOL ImmReleaseContext(HWND Handle, HIMC Context);
