#pragma once
// The caret: one per application, owned by one window, drawn over that window's client area
// and blinking. It starts hidden; ShowCaret and HideCaret count, so as many shows as hides
// bring it back. Making a new one (or freeing its window) ends the old one.
#include "platform/controls/Controls.h"

using HBITMAP = void*;

// Width or height 0 takes the system's border width (1 pixel). False for a handle that is
// no window.
bool CreateCaret(HWND Window, HBITMAP Bitmap, int Width, int Height);
bool DestroyCaret();
// Client coordinates of the owning window; placing the caret shows it at once (the blink
// starts over).
bool SetCaretPos(int X, int Y);
bool GetCaretPos(TPoint* Point);
// Null means the caret's window, whichever it is; another window's caret is left alone.
bool ShowCaret(HWND Window);
bool HideCaret(HWND Window);
// Milliseconds between two blink phases.
unsigned GetCaretBlinkTime();

// The caret as a look at the screen would find it: its window (null for none), its rectangle
// in that window's client coordinates, whether it is shown (hide count 0) and whether the
// blink is in its drawn phase now.
struct TCaretInfo {
    HWND Window = nullptr;
    TRect Rect{};
    bool Shown = false;
    bool Drawn = false;
};
TCaretInfo GetCaretInfo();
