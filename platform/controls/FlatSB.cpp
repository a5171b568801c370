// zv: utf-8 literals
// Flat scroll bars over the window's own Qt scroll bars: the state lives in a small object
// that is a child of the window, so it goes with the window.
#include "platform/controls/FlatSB.h"

#include <QScrollBar>
#include <cctype>
#include <QString>
#include <set>
#include <string>

#include "platform/controls/ControlsQt.h"

namespace {

// Per-window state of the flat bars, whose presence is also the sign that they are initialised.
// BarsOf finds it among the window's children, the property calls read and write it, and LookSheet
// turns it into a style sheet for a scroll bar. Without it the sheet is empty and the properties
// are refused.
class TFlatBars : public QObject {
public:
    explicit TFlatBars(QWidget* w) : QObject(w) { setObjectName(QStringLiteral("zvFlatSB")); }
    // Indexed by SB_HORZ and SB_VERT.
    int style[2] = {FSB_REGULAR_MODE, FSB_REGULAR_MODE};
    // System colours are resolved when the object is made, so a later change of them does not
    // reach a stored background.
    COLORREF background[2] = {ColorToRGB(clScrollBar), ColorToRGB(clScrollBar)};
    int thickness[2] = {ScrollBarSize(), ScrollBarSize()};  // CYHSCROLL, CXVSCROLL
    int arrow[2] = {ScrollBarSize(), ScrollBarSize()};      // CXHSCROLL, CYVSCROLL
    int thumb[2] = {ScrollBarSize(), ScrollBarSize()};      // CXHTHUMB, CYVTHUMB
};

// Searches direct children only, by object name. Null stands for a null handle, a window that is
// no control's, or one without flat bars.
TFlatBars* BarsOf(HWND h) {
    auto* w = static_cast<QWidget*>(h);
    if (!w || !FindControl(h)) return nullptr;
    for (QObject* o : w->children())
        if (o->objectName() == QStringLiteral("zvFlatSB")) return dynamic_cast<TFlatBars*>(o);
    return nullptr;
}

// A COLORREF keeps red in its low byte while the style sheet wants red first, so the bytes are
// read from the bottom up: 0x0000FF80 becomes #80ff00. The zero padding keeps each channel two
// digits wide.
QString CssColor(COLORREF c) {
    return QStringLiteral("#%1%2%3")
        .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

QString LookSheet(const TFlatBars* b, int bar) {
    // An empty sheet removes one set earlier, so regular mode and a missing state object both give
    // the bar its ordinary look back.
    if (!b || b->style[bar] == FSB_REGULAR_MODE) return QString();
    const QString bg = CssColor(b->background[bar]);
    const QString thumb = CssColor(ColorToRGB(clBtnFace));
    const QString edge = CssColor(ColorToRGB(clBtnShadow));
    // Flat: thumb and arrows without edges. Encarta: the thumb keeps a thin edge.
    const QString thumbEdge =
        b->style[bar] == FSB_ENCARTA_MODE ? QStringLiteral("1px solid ") + edge : QStringLiteral("0px");
    return QStringLiteral("QScrollBar{background:%1;border:0px;}"
                          "QScrollBar::handle{background:%2;border:%3;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:%1;}")
        .arg(bg, thumb, thumbEdge);
}

// Must run after a change to the state object: the sheets are computed from it once and do not
// follow it by themselves.
void ApplyLooks(HWND h) {
    TWinControl* c = FindControl(h);
    TWidgetLink* link = c ? TWidgetLink::Of(c) : nullptr;
    if (!link) return;
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar)
        if (link->bars[bar]) ApplyFlatScrollBarLook(c, bar, link->bars[bar]);
}

}  // namespace

void ApplyFlatScrollBarLook(TWinControl* Control, int Bar, QScrollBar* ScrollBar) {
    // LookSheet uses Bar as an index into two-element arrays, so other values have to stop here.
    if (!Control || !ScrollBar || (Bar != SB_HORZ && Bar != SB_VERT)) return;
    ScrollBar->setStyleSheet(LookSheet(BarsOf(Control->Widget()), Bar));
}

BOOL InitializeFlatSB(HWND hWnd) {
    if (!FindControl(hWnd)) return 0;
    // A repeated call keeps the existing object and its properties. A new one starts in regular
    // mode, so the look changes only once a style is set.
    if (!BarsOf(hWnd)) new TFlatBars(static_cast<QWidget*>(hWnd));
    ApplyLooks(hWnd);
    return 1;
}

HRESULT UninitializeFlatSB(HWND hWnd) {
    if (TFlatBars* b = BarsOf(hWnd)) {
        // The object has to go before the looks are applied: BarsOf then finds nothing and the
        // bars get the empty sheet.
        delete b;
        ApplyLooks(hWnd);
    }
    return 0;
}

int FlatSB_SetScrollInfo(HWND hWnd, int Bar, const SCROLLINFO* Info, BOOL Redraw) {
    TWinControl* c = FindControl(hWnd);
    if (!c || !Info) return 0;
    return c->SetScrollInfo(Bar, *Info, Redraw != 0);
}

BOOL FlatSB_GetScrollInfo(HWND hWnd, int Bar, SCROLLINFO* Info) {
    TWinControl* c = FindControl(hWnd);
    return c && Info && c->GetScrollInfo(Bar, *Info) ? 1 : 0;
}

BOOL FlatSB_ShowScrollBar(HWND hWnd, int Bar, BOOL Show) {
    TWinControl* c = FindControl(hWnd);
    if (!c) return 0;
    c->ShowScrollBar(Bar, Show != 0);
    return 1;
}

// Gives the one value to each property named in Index: 0x0300 with value 2 makes both bars flat.
// An Index of zero or with bits outside the mask is refused before anything is stored.
BOOL FlatSB_SetScrollProp(HWND hWnd, UINT Index, intptr_t NewValue, BOOL Redraw) {
    TFlatBars* b = BarsOf(hWnd);
    if (!b || (Index & ~UINT(WSB_PROP_MASK)) || !Index) return 0;
    const int v = int(NewValue);
    if (Index & WSB_PROP_CYVSCROLL) b->arrow[SB_VERT] = v;
    if (Index & WSB_PROP_CXHSCROLL) b->arrow[SB_HORZ] = v;
    if (Index & WSB_PROP_CYHSCROLL) b->thickness[SB_HORZ] = v;
    if (Index & WSB_PROP_CXVSCROLL) b->thickness[SB_VERT] = v;
    if (Index & WSB_PROP_CXHTHUMB) b->thumb[SB_HORZ] = v;
    if (Index & WSB_PROP_CYVTHUMB) b->thumb[SB_VERT] = v;
    if (Index & WSB_PROP_VBKGCOLOR) b->background[SB_VERT] = COLORREF(NewValue);
    if (Index & WSB_PROP_HBKGCOLOR) b->background[SB_HORZ] = COLORREF(NewValue);
    if (Index & WSB_PROP_VSTYLE) b->style[SB_VERT] = v;
    if (Index & WSB_PROP_HSTYLE) b->style[SB_HORZ] = v;
    ApplyLooks(hWnd);
    // The new sheets are already set by now; Redraw decides only whether the control itself is
    // invalidated.
    if (Redraw)
        if (TWinControl* c = FindControl(hWnd)) c->Invalidate();
    return 1;
}

// Reads one property at a time. A combination such as 0x0300 matches no case, so it returns 0 and
// leaves Value untouched.
BOOL FlatSB_GetScrollProp(HWND hWnd, UINT Index, intptr_t* Value) {
    const TFlatBars* b = BarsOf(hWnd);
    if (!b || !Value) return 0;
    switch (Index) {
        case WSB_PROP_CYVSCROLL: *Value = b->arrow[SB_VERT]; return 1;
        case WSB_PROP_CXHSCROLL: *Value = b->arrow[SB_HORZ]; return 1;
        case WSB_PROP_CYHSCROLL: *Value = b->thickness[SB_HORZ]; return 1;
        case WSB_PROP_CXVSCROLL: *Value = b->thickness[SB_VERT]; return 1;
        case WSB_PROP_CXHTHUMB: *Value = b->thumb[SB_HORZ]; return 1;
        case WSB_PROP_CYVTHUMB: *Value = b->thumb[SB_VERT]; return 1;
        case WSB_PROP_VBKGCOLOR: *Value = intptr_t(b->background[SB_VERT]); return 1;
        case WSB_PROP_HBKGCOLOR: *Value = intptr_t(b->background[SB_HORZ]); return 1;
        case WSB_PROP_VSTYLE: *Value = b->style[SB_VERT]; return 1;
        case WSB_PROP_HSTYLE: *Value = b->style[SB_HORZ]; return 1;
        default: return 0;
    }
}

// ---- The library lookup ---------------------------------------------------------------------

namespace {

const char kCommCtrl = 0;  // its address is the library's handle

std::set<std::string>& MissingProcs() {
    static std::set<std::string> missing;
    return missing;
}

// The final comparison is true only when both strings end together: "comctl32" against
// "comctl32.dll" stops at the terminator and the dot, and fails. The unsigned char casts keep
// tolower defined for bytes above 127.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

HMODULE GetModuleHandle(const char* ModuleName) {
    if (ModuleName && SameName(ModuleName, "comctl32.dll")) return HMODULE(&kCommCtrl);
    return nullptr;
}

// Unlike the library's name, ProcName must match in case. The caller has to cast the result back
// to the function's real type before calling it.
FARPROC GetProcAddress(HMODULE Module, const char* ProcName) {
    if (Module != HMODULE(&kCommCtrl) || !ProcName || MissingProcs().count(ProcName)) return nullptr;
    struct Entry {
        const char* name;
        FARPROC proc;
    };
    static const Entry table[] = {
        {"InitializeFlatSB", reinterpret_cast<FARPROC>(&InitializeFlatSB)},
        {"UninitializeFlatSB", reinterpret_cast<FARPROC>(&UninitializeFlatSB)},
        {"FlatSB_SetScrollInfo", reinterpret_cast<FARPROC>(&FlatSB_SetScrollInfo)},
        {"FlatSB_GetScrollInfo", reinterpret_cast<FARPROC>(&FlatSB_GetScrollInfo)},
        {"FlatSB_ShowScrollBar", reinterpret_cast<FARPROC>(&FlatSB_ShowScrollBar)},
        {"FlatSB_SetScrollProp", reinterpret_cast<FARPROC>(&FlatSB_SetScrollProp)},
        {"FlatSB_GetScrollProp", reinterpret_cast<FARPROC>(&FlatSB_GetScrollProp)},
    };
    for (const Entry& e : table)
        if (std::string(e.name) == ProcName) return e.proc;
    return nullptr;
}

// Affects later lookups only; a pointer already fetched still works. The mark lasts for the
// process until it is taken back with Missing false.
void SetProcMissingForTesting(const char* ProcName, bool Missing) {
    if (!ProcName) return;
    if (Missing) MissingProcs().insert(ProcName);
    else MissingProcs().erase(ProcName);
}
