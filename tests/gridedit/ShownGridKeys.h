#pragma once
// Keys and clicks as the window system delivers them to a shown grid, through the Qt driver.
#include <string>

#include "grid/DarAvod.h"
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

}  // namespace shownkeys
