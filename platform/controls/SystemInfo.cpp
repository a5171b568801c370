// zv: utf-8 literals
// System parameters, metrics and monitors over Qt's screens.
#include "platform/controls/SystemInfo.h"

#include <QGuiApplication>
#include <QScreen>
#include <climits>

#include "platform/controls/ControlsQt.h"
#include "platform/controls/Forms.h"

namespace {

// Answers queries about system settings, metrics and monitors from Qt's screens, fixed values and
// process-wide state that setters can replace. A non-empty scripted monitor list takes the place
// of Qt's screens for the monitor functions and for the screen size and monitor count metrics. The
// rectangle, point and window lookups all end in FromRect, whose handle GetMonitorInfo turns back
// into a list index. SystemParametersInfo and GetSystemMetrics read the same frame table, so one
// SetNonClientMetrics call changes both. The state has no locking.
std::vector<TMonitorInfo>& Scripted() {
    static std::vector<TMonitorInfo> monitors;
    return monitors;
}

// Right and Bottom are exclusive here, while QRect::right() is left + width - 1, so the edges are
// built from the width and height.
TRect FromQ(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Monitor handles are 1 + the screen's index, so a handle stays a plain value.
QScreen* ScreenOf(HMONITOR m) {
    // Qt's screen list needs an application object, so it is ensured before the query.
    EnsureWidgetApplication();
    auto list = QGuiApplication::screens();
    // A null handle becomes -1 here and fails the range check below.
    auto i = reinterpret_cast<std::intptr_t>(m) - 1;
    return i >= 0 && i < list.size() ? list[int(i)] : nullptr;
}

// The + 1 keeps the first monitor's handle distinct from nullptr, which means no monitor.
HMONITOR HandleOf(int index) { return reinterpret_cast<HMONITOR>(std::intptr_t(index) + 1); }

Int64 Overlap(const TRect& a, const TRect& b) {
    Int64 w = Int64(std::min(a.Right, b.Right)) - std::max(a.Left, b.Left);
    Int64 h = Int64(std::min(a.Bottom, b.Bottom)) - std::max(a.Top, b.Top);
    // Both sides must be positive: two negative ones, from rectangles apart on both axes, would
    // multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// Squared distance from a point to the nearest pixel of the rectangle, 0 inside. As Right is
// exclusive, a rectangle from 0 to 1920 gives dx 0 for X = 1919 and dx 1 for X = 1920.
Int64 Distance(const TRect& r, TPoint p) {
    Int64 dx = p.X < r.Left ? Int64(r.Left) - p.X : (p.X >= r.Right ? Int64(p.X) - r.Right + 1 : 0);
    Int64 dy = p.Y < r.Top ? Int64(r.Top) - p.Y : (p.Y >= r.Bottom ? Int64(p.Y) - r.Bottom + 1 : 0);
    return dx * dx + dy * dy;
}

// The monitors as rectangles: the scripted layout, else Qt's screens.
std::vector<TRect> MonitorRects() {
    std::vector<TRect> rects;
    if (!Scripted().empty()) {
        for (const TMonitorInfo& m : Scripted()) rects.push_back(m.rcMonitor);
        return rects;
    }
    EnsureWidgetApplication();
    for (QScreen* s : QGuiApplication::screens()) rects.push_back(FromQ(s->geometry()));
    return rects;
}

int PrimaryIndex() {
    if (!Scripted().empty()) {
        for (std::size_t i = 0; i < Scripted().size(); ++i)
            if (Scripted()[i].dwFlags & MONITORINFOF_PRIMARY) return int(i);
        // With no entry flagged, the first one counts as primary; GetMonitorInfo relies on this to
        // set the flag.
        return 0;
    }
    // Does not ensure the application itself; FromRect has already done so through MonitorRects.
    auto list = QGuiApplication::screens();
    int i = list.indexOf(QGuiApplication::primaryScreen());
    return i < 0 ? 0 : i;
}

// The screen that overlaps the rectangle most; with none, the nearest to it (flags).
HMONITOR FromRect(const TRect& r, DWORD flags) {
    const std::vector<TRect> list = MonitorRects();
    if (list.empty()) return nullptr;
    int best = -1;
    Int64 bestArea = 0;
    for (int i = 0; i < int(list.size()); ++i) {
        Int64 a = Overlap(list[std::size_t(i)], r);
        // The strict comparison from 0 ignores screens that merely touch the rectangle, and on a
        // tie keeps the one listed first.
        if (a > bestArea) bestArea = a, best = i;
    }
    if (best >= 0) return HandleOf(best);
    if (flags == MONITOR_DEFAULTTONULL) return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY) return HandleOf(PrimaryIndex());
    // The sum is taken in 64 bits, since two large int coordinates could overflow before the
    // halving.
    TPoint centre{int((Int64(r.Left) + r.Right) / 2), int((Int64(r.Top) + r.Bottom) / 2)};
    // Starting at the largest value lets the first screen replace best, which is still -1 at this
    // point.
    Int64 bestDist = LLONG_MAX;
    for (int i = 0; i < int(list.size()); ++i) {
        Int64 d = Distance(list[std::size_t(i)], centre);
        if (d < bestDist) bestDist = d, best = i;
    }
    return HandleOf(best);
}

}  // namespace

namespace {
unsigned gWheelLines = 3;
bool gNonClientAvailable = true;
// The frame table, made on first use: most programs never ask for it.
NONCLIENTMETRICS& NonClient() {
    static NONCLIENTMETRICS metrics;
    return metrics;
}
}  // namespace

void SetNonClientMetrics(const NONCLIENTMETRICS* Metrics, bool Available) {
    NonClient() = Metrics ? *Metrics : NONCLIENTMETRICS();
    gNonClientAvailable = Available;
}

bool SystemParametersInfo(unsigned action, unsigned param, void* pvParam, unsigned) {
    // Handled before the null check because the new value arrives in param and pvParam is not
    // used.
    if (action == SPI_SETWHEELSCROLLLINES) {
        gWheelLines = param;
        return true;
    }
    if (!pvParam) return false;
    switch (action) {
    case SPI_GETWHEELSCROLLLINES: *static_cast<unsigned*>(pvParam) = gWheelLines; return true;
    case SPI_GETKEYBOARDDELAY: *static_cast<int*>(pvParam) = 1; return true;
    case SPI_GETKEYBOARDSPEED: *static_cast<int*>(pvParam) = 31; return true;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(pvParam);
        if (!gNonClientAvailable || (m->cbSize != sizeof(NONCLIENTMETRICS) && m->cbSize != 340)) return false;
        // The table assignment overwrites cbSize too, so the caller's accepted size is kept and
        // put back.
        const UINT size = m->cbSize;
        *m = NonClient();
        m->cbSize = size;
        return true;
    }
    case SPI_GETWORKAREA: {
        *static_cast<TRect*>(pvParam) = Screen ? Screen->WorkAreaRect() : TScreen(nullptr).WorkAreaRect();
        return true;
    }
    default: return false;
    }
}

long GetDialogBaseUnits() { return 8 | (16L << 16); }

int GetSystemMetrics(int index) {
    EnsureWidgetApplication();
    QScreen* s = QGuiApplication::primaryScreen();
    switch (index) {
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXSCREEN:
        // PrimaryIndex stays within MonitorRects because both walk the same non-empty scripted
        // list.
        if (!Scripted().empty()) return MonitorRects()[std::size_t(PrimaryIndex())].Width();
        return s ? s->geometry().width() : 800;
    case SM_CYSCREEN:
        if (!Scripted().empty()) return MonitorRects()[std::size_t(PrimaryIndex())].Height();
        return s ? s->geometry().height() : 600;
    case SM_CMONITORS: return int(MonitorRects().size());
    case SM_CXVSCROLL: case SM_CYHSCROLL: return 17;  // the classic scroll bar
    case SM_CYVSCROLL: case SM_CYVTHUMB: return 17;
    // With the built-in border width of 1 this gives 4; a replaced frame table changes it.
    case SM_CXFRAME: case SM_CYFRAME: return NonClient().iBorderWidth + 3;
    case SM_CYCAPTION: return NonClient().iCaptionHeight + 1;
    case SM_CYSMCAPTION: return NonClient().iSmCaptionHeight + 1;
    case SM_CXSIZE: return NonClient().iCaptionWidth;
    case SM_CYSIZE: return NonClient().iCaptionHeight;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    default: return 0;
    }
}

HMONITOR MonitorFromRect(const TRect* rect, DWORD flags) {
    return rect ? FromRect(*rect, flags) : nullptr;
}

HMONITOR MonitorFromPoint(TPoint pt, DWORD flags) {
    // A one-pixel rectangle, as an empty one would have no area and so overlap no screen.
    return FromRect({pt.X, pt.Y, pt.X + 1, pt.Y + 1}, flags);
}

HMONITOR MonitorFromWindow(HWND hWnd, DWORD flags) {
    TWinControl* c = FindControl(hWnd);
    // Without a control the pixel at the origin stands in for the window: a screen covering it is
    // chosen first, and the primary one only if none does.
    if (!c) return flags == MONITOR_DEFAULTTONULL ? nullptr : FromRect({0, 0, 1, 1}, MONITOR_DEFAULTTOPRIMARY);
    TPoint tl = c->ClientToScreen({0, 0});
    // At least 1 by 1, so that a window of zero size can still overlap the screen it lies on.
    return FromRect(Bounds(tl.X, tl.Y, std::max(c->Width(), 1), std::max(c->Height(), 1)), flags);
}

// Handles are only indexes, so one obtained under the previous layout may name another monitor, or
// none, afterwards.
void SetMonitorLayout(const std::vector<TMonitorInfo>& Monitors) { Scripted() = Monitors; }

bool GetMonitorInfo(HMONITOR monitor, TMonitorInfo* info) {
    if (!Scripted().empty()) {
        const auto i = reinterpret_cast<std::intptr_t>(monitor) - 1;
        if (!info || info->cbSize != 40 || i < 0 || i >= std::intptr_t(Scripted().size())) return false;
        *info = Scripted()[std::size_t(i)];
        info->cbSize = 40;
        // Marks the default primary when no scripted entry carries the flag, so callers find one
        // either way.
        if (i == PrimaryIndex()) info->dwFlags |= MONITORINFOF_PRIMARY;
        return true;
    }
    QScreen* s = ScreenOf(monitor);
    if (!s || !info || info->cbSize != 40) return false;
    info->rcMonitor = FromQ(s->geometry());
    info->rcWork = FromQ(s->availableGeometry());
    info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
    return true;
}
