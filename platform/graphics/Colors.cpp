// Colours: the fixed system palette, names and conversions; rectangle helpers.
#include <algorithm>
#include <array>

#include "platform/graphics/Graphics.h"

namespace {

// The classic Windows scheme ("Windows Standard"), by system colour index.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25: unused, as on Windows
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

// One row of the lookup table that both directions of name conversion scan from the top. The name
// points at a string literal, so rows need no cleanup and stay valid for the whole run.
struct ColorName {
    TColor color;
    const char* name;
};

// Order matters where two names share a value: the first is what ColorToString gives.
constexpr ColorName kColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"},
    {clOlive, "clOlive"}, {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"},
    {clGray, "clGray"}, {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"},
    {clYellow, "clYellow"}, {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"}, {clWhite, "clWhite"}, {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"}, {clMedGray, "clMedGray"},
    {clLtGray, "clLtGray"}, {clDkGray, "clDkGray"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"}, {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"}, {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"}, {clInfoBk, "clInfoBk"},
    {clHotLight, "clHotLight"}, {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
};

}  // namespace

// Indexes outside 0 to 30 give 0, which is also black, so a caller cannot tell a bad index from a
// black entry such as COLOR_MENUTEXT.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= int(kSysColors.size())) return 0;
    return kSysColors[std::size_t(index)];
}

COLORREF ColorToRGB(TColor color) {
    // A negative colour has its top bit set and stands for a system colour. The low byte is then
    // the index into the palette: 0x80000005 as a signed value gives index 5, the white
    // COLOR_WINDOW entry.
    if (color < 0) return GetSysColor(int(unsigned(color) & 0xFF));
    // These two are markers, not colours. Without this test the mask below would turn their low 24
    // bits into some arbitrary RGB value.
    if (color == clNone || color == clDefault) return 0;
    return COLORREF(color) & 0xFFFFFF;
}

// Matches the exact stored value, so a system colour and a plain RGB colour that looks the same
// are different entries. On failure ident keeps what it held, which ColorToString relies on being
// irrelevant.
bool ColorToIdent(TColor color, AnsiString& ident) {
    for (const auto& n : kColorNames)
        if (n.color == color) {
            ident = n.name;
            return true;
        }
    return false;
}

// Calls back in table order, before returning. Each name is passed as a temporary string, so a
// callback that wants to keep it must copy it. An empty function object throws when called.
void GetColorValues(const std::function<void(const AnsiString& Name)>& Proc) {
    for (const auto& n : kColorNames) Proc(n.name);
}

// The comparison goes through SameText, which ignores case. On failure the colour is left
// untouched, so a caller must test the result before reading a variable it has not initialised.
bool IdentToColor(const AnsiString& ident, TColor& color) {
    for (const auto& n : kColorNames)
        if (SameText(ident, n.name)) {
            color = n.color;
            return true;
        }
    return false;
}

AnsiString ColorToString(TColor color) {
    AnsiString s;
    if (ColorToIdent(color, s)) return s;
    // Going through the unsigned 32-bit type stops sign extension: a negative colour prints as 8
    // hex digits such as $80000005, not 16. StringToColor reads that form back to the same value.
    return "$" + IntToHex(Int64(std::uint32_t(color)), 8);
}

TColor StringToColor(const AnsiString& s) {
    TColor c;
    // Names are tried first, so numeric parsing sees only text that is not in the table. The
    // uninitialised c is read only after a match has filled it.
    if (IdentToColor(Trim(s), c)) return c;
    // StrToInt takes "$hex" and decimal; a colour may use all 32 bits.
    return TColor(std::uint32_t(StrToInt64(s)));
}

// ---- Rectangles -------------------------------------------------------------------------
void SetRect(TRect& r, int left, int top, int right, int bottom) { r = {left, top, right, bottom}; }
void SetRectEmpty(TRect& r) { r = {}; }
// Right and bottom are exclusive, so equal edges already mean empty, and so do reversed edges. The
// other rectangle and region routines build on this definition.
bool IsRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }
bool EqualRect(const TRect& a, const TRect& b) { return a == b; }
bool PtInRect(const TRect& r, const TPoint& p) {
    // Left and top edges are inside, right and bottom are outside: in a rectangle from 0 to 10 the
    // x values 0 to 9 hit and 10 misses. Touching rectangles therefore do not both claim a point.
    return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom;
}
// Negative amounts shrink. Nothing stops the edges from crossing, so a 4-wide rectangle shrunk by
// 3 on each side ends up reversed, which IsRectEmpty reports as empty.
void InflateRect(TRect& r, int dx, int dy) {
    r.Left -= dx;
    r.Right += dx;
    r.Top -= dy;
    r.Bottom += dy;
}
void OffsetRect(TRect& r, int dx, int dy) {
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Built in a local first, so dst may be the same object as a or b. Rectangles that only touch
    // give equal edges and count as not meeting: 0 to 10 and 10 to 20 give left 10, right 10.
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (IsRectEmpty(r)) {
        dst = {};
        return false;
    }
    dst = r;
    return true;
}
bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
    // An empty operand is ignored instead of stretching the result towards its position. If both
    // are empty, the test below clears dst and reports false.
    if (IsRectEmpty(a)) dst = b;
    else if (IsRectEmpty(b)) dst = a;
    else
        dst = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
    if (IsRectEmpty(dst)) {
        dst = {};
        return false;
    }
    return true;
}
