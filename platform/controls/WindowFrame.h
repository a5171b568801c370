#pragma once
// What a control that draws its own window frame needs of the window system: placing a
// window through WM_WINDOWPOSCHANGING, its shape, drawing on the whole window and on the
// screen outside painting, hidden utility windows and a window's owner.
//
// A form whose procedure answers WM_NCCALCSIZE itself (without the default handling) has
// no frame of the window system: its bounds are the whole window, its client window sits at
// the rectangle it returned, the band around gets WM_NCPAINT, mouse messages there ask
// WM_NCHITTEST and arrive as their WM_NC... forms, and the pointer follows the hit code.
#include "platform/controls/Controls.h"
#include "platform/graphics/Gdi.h"

// Moves, sizes, shows, hides or re-frames a form's window (SWP_ flags); the form hears
// WM_WINDOWPOSCHANGING first and may change the place. HWND_TOPMOST and HWND_NOTOPMOST
// keep the window above the others or not. On an MDI client window only SWP_FRAMECHANGED
// counts (its place is its frame's layout). False for any other window.
bool SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT Flags);
// The window's shape in window coordinates; the window takes the region over (nullptr:
// the whole rectangle again). Returns 0 for a window that is not a form's.
int SetWindowRgn(HWND hWnd, HRGN Rgn, bool Redraw);
// Whether the window has a shape of its own.
bool HasWindowRgn(HWND hWnd);
// Copies the window's shape into Rgn; ERROR (0) when it has none, else the region kind.
int GetWindowRgn(HWND hWnd, HRGN Rgn);
// A device context on the whole window of a form (its frame band included; what is drawn
// stays the window's picture until drawn over) or, for 0, on the screen: reading gives what
// the screen service grabbed, drawing lands on the top-most overlay. Free it with ReleaseDC.
HDC GetWindowDC(HWND hWnd);
// The screen's for 0; a window's client has no picture outside its painting here: nullptr.
HDC GetDC(HWND hWnd);
int ReleaseDC(HWND hWnd, HDC DC);
// Painting a window whose WM_PAINT comes from the window system's paint (not a self-drawn
// control's, which PaintHandler paints): BeginPaint erases first (WM_ERASEBKGND through the
// window's procedure, with the device context as WParam) and gives a device context on what
// is being painted; EndPaint ends it. Outside such a paint nothing is invalid here: BeginPaint
// gives nullptr and sends nothing.
struct PAINTSTRUCT {
    HDC hdc = nullptr;
    bool fErase = false;  // the erase was left undone (WM_ERASEBKGND answered 0)
    TRect rcPaint;
};
HDC BeginPaint(HWND hWnd, PAINTSTRUCT& Paint);
bool EndPaint(HWND hWnd, const PAINTSTRUCT& Paint);
// A hidden window whose messages go to Method; DeallocateHWnd frees it.
HWND AllocateHWnd(TControl::TWndMethod Method);
void DeallocateHWnd(HWND Wnd);
// GWL_HWNDPARENT: the owner window (the application's window for a top-level form other than
// the main form; 0 for the main form and for windows without one).
// GWL_EXSTYLE: an MDI client window's extended style (WS_EX_CLIENTEDGE).
// GWL_STYLE: a form's style bits from its border style and icons (WS_CAPTION unless it has
// no border or lost it), WS_VISIBLE while shown.
LPARAM GetWindowLong(HWND hWnd, int Index);
// GWL_STYLE on a form: WS_CAPTION taken away or given back; a window-system frame follows
// (its title bar goes or comes back), a form's own frame is its own to paint. The other bits
// are not taken. Returns the previous style, 0 for anything else.
// GWL_EXSTYLE on an MDI client window: WS_EX_CLIENTEDGE kept for SetWindowPos(SWP_FRAMECHANGED).
LPARAM SetWindowLong(HWND hWnd, int Index, LPARAM NewLong);
bool IsWindowVisible(HWND hWnd);
