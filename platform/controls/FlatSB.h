#pragma once
// Flat scroll bars: a window's own scroll bars given the flat or "Encarta" look, with
// their own background colours and sizes. Callers find the functions by name in the
// common-controls library (GetModuleHandle("comctl32.dll"), GetProcAddress) and do
// without them when the lookup fails.
//
// Before InitializeFlatSB (and after UninitializeFlatSB) the FlatSB_ calls act on the
// window's standard bars as SetScrollInfo and ShowScrollBar do; the properties are refused.
#include "platform/controls/Controls.h"

using HMODULE = void*;
using FARPROC = void (*)();
using HRESULT = long;

enum : UINT {
    WSB_PROP_CYVSCROLL = 0x0001, WSB_PROP_CXHSCROLL = 0x0002, WSB_PROP_CYHSCROLL = 0x0004,
    WSB_PROP_CXVSCROLL = 0x0008, WSB_PROP_CXHTHUMB = 0x0010, WSB_PROP_CYVTHUMB = 0x0020,
    WSB_PROP_VBKGCOLOR = 0x0040, WSB_PROP_HBKGCOLOR = 0x0080, WSB_PROP_VSTYLE = 0x0100,
    WSB_PROP_HSTYLE = 0x0200, WSB_PROP_WINSTYLE = 0x0400, WSB_PROP_PALETTE = 0x0800,
    WSB_PROP_MASK = 0x0FFF
};
enum : int { FSB_REGULAR_MODE = 0, FSB_ENCARTA_MODE = 1, FSB_FLAT_MODE = 2 };

BOOL InitializeFlatSB(HWND hWnd);
HRESULT UninitializeFlatSB(HWND hWnd);
// The window's position after the change; 0 for a window that is no control's.
int FlatSB_SetScrollInfo(HWND hWnd, int Bar, const SCROLLINFO* Info, BOOL Redraw);
BOOL FlatSB_GetScrollInfo(HWND hWnd, int Bar, SCROLLINFO* Info);
BOOL FlatSB_ShowScrollBar(HWND hWnd, int Bar, BOOL Show);
// One or more WSB_PROP_ bits; FALSE unless flat bars are initialised for the window.
BOOL FlatSB_SetScrollProp(HWND hWnd, UINT Index, intptr_t NewValue, BOOL Redraw);
BOOL FlatSB_GetScrollProp(HWND hWnd, UINT Index, intptr_t* Value);

using TInitializeFlatSB = BOOL (*)(HWND);
using TUninitializeFlatSB = HRESULT (*)(HWND);
using TFlatSB_SetScrollInfo = int (*)(HWND, int, const SCROLLINFO*, BOOL);
using TFlatSB_ShowScrollBar = BOOL (*)(HWND, int, BOOL);
using TFlatSB_SetScrollProp = BOOL (*)(HWND, UINT, intptr_t, BOOL);

// The libraries the process has loaded: "comctl32.dll" (any case) is the only one.
HMODULE GetModuleHandle(const char* ModuleName);
// A function of a loaded library by name; nullptr for a name it lacks.
FARPROC GetProcAddress(HMODULE Module, const char* ProcName);
// Tests take a function out of the library (or put it back) to see callers do without.
void SetProcMissingForTesting(const char* ProcName, bool Missing);
