#pragma once
// Keys and clicks as a user's hand gives them, delivered by the window system: keys to the
// window that has the focus, clicks on a control's own scroll bar on the page area before or
// beyond the thumb, where the bar pages back or forward.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/controls/ScrollBarInfo.h"
#include "platform/testing/QtDriver.h"

namespace zvtest {

// ASCII letters, digits and punctuation, one key each, to the focused window.
inline void TypeKeys(const std::string& s) {
    for (char ch : s) {
        qtdrv::SendKeyToFocus(std::toupper(static_cast<unsigned char>(ch)), AnsiString(1, ch));
        qtdrv::ProcessEvents();
    }
}

inline void PressEnter() {
    qtdrv::SendKeyToFocus(qtdrv::Key_Return, "\r");
    qtdrv::ProcessEvents();
}

// Where in c's window (widget coordinates) a click pages its bar: halfway between the arrow
// and the thumb, on the side asked. False when the bar is not shown or has no room there.
inline bool BarPagePoint(TWinControl* c, bool vertical, bool forward, TPoint& at) {
    SCROLLBARINFO info;
    if (!GetScrollBarInfo(c->Handle(), vertical ? OBJID_VSCROLL : OBJID_HSCROLL, &info)) return false;
    if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) return false;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    if (!GetScrollInfo(c->Handle(), vertical ? SB_VERT : SB_HORZ, &si)) return false;
    const TRect& bar = info.rcScrollBar;
    const int length = vertical ? bar.Height() : bar.Width();
    const int arrow = info.dxyLineButton;
    const int track = length - 2 * arrow;
    const int range = std::max(1, si.nMax - si.nMin + 1);
    const int thumb = std::max(8, int(track * std::min<long long>(si.nPage, range) / range));
    const int start = arrow + int((long long)(track - thumb) * (si.nPos - si.nMin) /
                                  std::max(1, range - int(si.nPage)));
    const int from = forward ? start + thumb : arrow;
    const int to = forward ? length - arrow : start;
    if (to - from < 4) return false;
    const int along = (from + to) / 2;
    const TPoint o = c->ClientToScreen({0, 0});
    const TRect ins = c->NonClientInsets();
    const int x0 = bar.Left - (o.X - ins.Left), y0 = bar.Top - (o.Y - ins.Top);
    at = vertical ? TPoint{x0 + bar.Width() / 2, y0 + along} : TPoint{x0 + along, y0 + bar.Height() / 2};
    return true;
}

// One click on the page area; fails the test when the bar shows no such area.
inline void PageBar(TWinControl* c, bool vertical, bool forward) {
    TPoint at;
    ASSERT_TRUE(BarPagePoint(c, vertical, forward, at))
        << (vertical ? "the vertical" : "the horizontal") << " bar pages " << (forward ? "forward" : "back");
    qtdrv::WindowClick(c, at.X, at.Y);
    qtdrv::ProcessEvents();
}

}  // namespace zvtest
