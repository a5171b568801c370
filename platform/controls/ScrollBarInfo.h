#pragma once
// Where a window's own scroll bars are and what they hold, for self-drawn windows (the bars
// the platform lays over them) and for native scroll areas (memo, tree view, list view),
// whose bars are the toolkit's own. A caller that lays its own bar over one of them reads
// the rectangle here, the range and position through GetScrollInfo, and works the window
// with WM_HSCROLL/WM_VSCROLL; SetScrollInfo with SIF_TRACKPOS alone (no SIF_POS) moves only
// the track position, which a thumb request past the 16-bit word then reads.
#include "platform/controls/Controls.h"

enum : int { OBJID_HSCROLL = -6, OBJID_VSCROLL = -5 };
enum : DWORD { STATE_SYSTEM_INVISIBLE = 0x8000, STATE_SYSTEM_UNAVAILABLE = 0x0001 };

struct SCROLLBARINFO {
    DWORD cbSize = sizeof(SCROLLBARINFO);
    TRect rcScrollBar;  // screen coordinates
    int dxyLineButton = 0;
    int xyThumbTop = 0;
    int xyThumbBottom = 0;
    int reserved = 0;
    DWORD rgstate[6] = {};
};
static_assert(sizeof(SCROLLBARINFO) == 60);

// False for a window that is no control's, an object other than the two bars, or a record
// of another size. A bar the window does not show has STATE_SYSTEM_INVISIBLE in rgstate[0]
// and an empty rectangle.
bool GetScrollBarInfo(HWND hWnd, int idObject, SCROLLBARINFO* Info);
bool GetScrollInfo(HWND hWnd, int Bar, SCROLLINFO* Info);
int SetScrollInfo(HWND hWnd, int Bar, const SCROLLINFO* Info, bool Redraw);

// The client area of a control's window in window coordinates: inside the platform's border
// and bars on a self-drawn window, the viewport of a native scroll area, inside the two-pixel
// edge of a bordered one-line edit.
TRect WindowClientArea(TWinControl* Control);
