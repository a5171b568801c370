#pragma once
// Keys and clicks as the window system delivers them to a shown grid, through the Qt driver.
#include <string>

#include "grid/DarAvod.h"
#include "platform/controls/ScrollBarInfo.h"
#include "platform/testing/QtDriver.h"

namespace shownkeys {

// Letters, digits and Backspace ('\b'), each to the window that has the focus.
inline void Keys(const std::string& s) {
    for (char ch : s) {
        const int key = ch == '\b'               ? qtdrv::Key_Backspace
                        : ch >= '0' && ch <= '9' ? qtdrv::Key_1 + (ch - '1')
                        : ch >= 'a' && ch <= 'z' ? qtdrv::Key_A + (ch - 'a')
                                                 : qtdrv::Key_A + (ch - 'A');
        qtdrv::SendKeyToFocus(key, AnsiString(1, ch));
        qtdrv::ProcessEvents();
    }
}

// A click in the middle of a shown cell of any grid.
inline void ClickCell(TCustomGrid* g, int c, int r) {
    const TRect rc = g->CellRect(c, r);
    qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
    qtdrv::ProcessEvents();
}

inline void Down() {
    qtdrv::SendKeyToFocus(qtdrv::Key_Down, "");
    qtdrv::ProcessEvents();
}

inline void Enter() {
    qtdrv::SendKeyToFocus(qtdrv::Key_Return, "\r");
    qtdrv::ProcessEvents();
}

// A click on the grid's vertical scroll bar below its thumb, where the bar pages down, or above
// it, where it pages up; false when the grid shows no vertical bar.
inline bool PageOnTheBar(TCustomGrid* g, bool down) {
    SCROLLBARINFO info;
    if (!GetScrollBarInfo(g->Handle(), OBJID_VSCROLL, &info) || (info.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return false;
    // The bar's screen rectangle in the coordinates of the grid's window (border included).
    const TPoint o = g->ClientToScreen({0, 0});
    const TRect ins = g->NonClientInsets();
    const int x = info.rcScrollBar.Left + info.rcScrollBar.Width() / 2 - (o.X - ins.Left);
    const int y = (down ? info.rcScrollBar.Bottom - info.dxyLineButton - 3 : info.rcScrollBar.Top + info.dxyLineButton + 3) -
                  (o.Y - ins.Top);
    qtdrv::WindowClick(g, x, y);
    qtdrv::ProcessEvents();
    return true;
}

}  // namespace shownkeys
