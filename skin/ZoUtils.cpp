// The library's free routines.
#include "skin/ZoUtils.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/rtl/Bytes.h"
#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"
#include "skin/ZoThemes.h"
#include "skin/Zo_zstream.h"

// The window the outermost CaptureMouse took the capture for; null again once the last matching
// EndCapture has run.
HWND CaptureHandle = nullptr;

namespace {
// Number of open CaptureMouse calls. It is never negative between calls, because EndCapture puts a
// count below 0 back to 0.
int captureCount = 0;

// strchr also finds the terminating zero of its string, so '\0' is ruled out separately or it
// would count as a separator.
bool IsSeparator(char c) { return std::strchr(" (),:;=", c) != nullptr && c != '\0'; }

// Style and width are set along with the colour because the canvas keeps its pen between calls:
// FillHalftonePolygon, for one, leaves the style at psClear.
void SolidPen(TCanvas* c, TColor colour) {
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(colour);
}

void ClearBrush(TCanvas* c) { c->Brush()->SetStyle(bsClear); }

// The bitmap is dropped first, so that a pattern left on the brush cannot paint in place of the
// plain colour.
void SolidBrush(TCanvas* c, TColor colour) {
    c->Brush()->SetBitmap(nullptr);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(colour);
}

// The 8 x 8 one-pixel checkerboard whose (0,0) pixel is colour 2.
std::unique_ptr<TBitmap> HalftoneBitmap(TColor c1, TColor c2) {
    auto b = std::make_unique<TBitmap>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) b->Canvas()->SetPixels(x, y, (x + y) % 2 == 0 ? c2 : c1);
    return b;
}

}  // namespace

// A nested call only raises the count: its hWnd is ignored and the capture stays with the first
// window.
void CaptureMouse(HWND hWnd) {
    if (captureCount == 0) {
        CaptureHandle = hWnd;
        SetCapture(hWnd);
    }
    ++captureCount;
}

void EndCapture() {
    --captureCount;
    if (captureCount == 0) {
        // Another window may have taken the capture meanwhile; it is released only while
        // CaptureHandle still has it.
        if (GetCapture() == CaptureHandle) ReleaseCapture();
        CaptureHandle = nullptr;
    } else if (captureCount < 0) {
        // An unpaired call must not leave -1 behind, or the next CaptureMouse would find a count
        // other than 0 and skip SetCapture.
        captureCount = 0;
    }
}

// Cuts the first token off text and leaves the remainder in text. Each call consumes one separator
// at most, so adjacent ones give empty tokens: "a,,b" yields "a", "" and "b". Without a separator
// the whole text is the token and text ends up empty.
AnsiString GetToken(AnsiString& text) {
    // The whole text is scanned, however long.
    AnsiString token;
    std::size_t i = 0;
    while (i < text.size()) {
        char ch = text[i++];
        if (IsSeparator(ch)) break;
        token += ch;
    }
    text = Trim(text.substr(i));
    return Trim(token);
}

AnsiString RectToString(const TRect& r) {
    return "(" + IntToStr(r.Left) + "," + IntToStr(r.Top) + "," + IntToStr(r.Right) + "," +
           IntToStr(r.Bottom) + ")";
}

TRect StringToRect(const AnsiString& text) {
    AnsiString rest = Trim(text);
    // The parenthesised form RectToString writes reads back too.
    if (!rest.empty() && rest[0] == '(') rest = rest.substr(1);
    int v[4];
    // With its "(" gone, "(1,2,30,40)" gives 1, 2, 30 and 40, the ")" ending the last token. A
    // missing number comes back as an empty token, which fails the conversion; anything after the
    // fourth is ignored.
    for (int& x : v)
        if (!TryStrToInt(GetToken(rest), x)) return {};
    return {v[0], v[1], v[2], v[3]};
}

// Text that fits is returned unchanged. Otherwise characters are added one at a time, each
// candidate measured with the dots attached, until the next would pass width. If not even one
// character fits, the result is the bare dots, which may themselves be wider than width.
WideString FormatStr(HDC dc, const WideString& text, int width) {
    TSize sz;
    GetTextExtentPoint32W(dc, text, &sz);
    if (sz.cx <= width) return text;
    const WideString dots = u"...";
    WideString result;
    for (char16_t ch : text) {
        GetTextExtentPoint32W(dc, result + ch + dots, &sz);
        if (sz.cx > width) break;
        result += ch;
    }
    return result + dots;
}

namespace {

// Moves r, keeping its size, to the given top-left corner.
TRect& Place(TRect& r, int left, int top) {
    // The new rectangle is built in full before it is assigned, so width and height are still
    // those of the old r.
    r = {left, top, left + RectWidth(r), top + RectHeight(r)};
    return r;
}

}  // namespace

// Changes r itself as well as returning it, and also moves it to the left edge of bounds. A height
// of 16 in bounds 21 high starts 2 below the top, as 5 / 2 is cut to 2.
TRect RectVCenter(TRect& r, const TRect& bounds) {
    return Place(r, bounds.Left, bounds.Top + (RectHeight(bounds) - RectHeight(r)) / 2);
}

TRect RectHCenter(TRect& r, const TRect& bounds) {
    return Place(r, bounds.Left + (RectWidth(bounds) - RectWidth(r)) / 2, bounds.Top);
}

// An r larger than bounds gets a negative offset and sticks out on both sides: 30 wide in 20
// starts 5 to the left.
TRect RectCenter(TRect& r, const TRect& bounds) {
    return Place(r, bounds.Left + (RectWidth(bounds) - RectWidth(r)) / 2,
                 bounds.Top + (RectHeight(bounds) - RectHeight(r)) / 2);
}

// The test follows GDI region rules, so points on the right and bottom edges count as outside. A
// region that cannot be created gives false.
bool PointInPolygon(TPoint p, const std::vector<TPoint>& points) {
    HRGN rgn = CreatePolygonRgn(points.data(), int(points.size()), WINDING);
    if (!rgn) return false;
    bool in = PtInRegion(rgn, p.X, p.Y);
    DeleteObject(rgn);
    return in;
}

void MoveTo(TCanvas* c, int x, int y) { c->MoveTo(x, y); }

// Draws from the canvas's current position, so MoveTo or an earlier line must have set it. The end
// pixel itself is not painted.
void LineTo(TCanvas* c, int x, int y, TColor colour) {
    SolidPen(c, colour);
    c->LineTo(x, y);
}

// Relies on LineTo leaving out its end pixel. For {0,0,10,10}, c1 runs from (0,8) up to (0,0) and
// right to (8,0); c2 then runs from (9,0) down to (9,9) and left to (0,9). The top-right and
// bottom-left corners therefore belong to c2.
void DrawEdge(TCanvas* c, TRect r, TColor c1, TColor c2) {
    ClearBrush(c);
    SolidPen(c, c1);
    c->MoveTo(r.Left, r.Bottom - 2);
    c->LineTo(r.Left, r.Top);
    c->LineTo(r.Right - 1, r.Top);
    SolidPen(c, c2);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(r.Left - 1, r.Bottom - 1);
}

void DrawEdge(TCanvas* c, int l, int t, int r, int b, TColor c1, TColor c2) {
    DrawEdge(c, TRect{l, t, r, b}, c1, c2);
}

void DrawRect(TCanvas* c, TRect r, TColor colour) {
    ClearBrush(c);
    SolidPen(c, colour);
    c->Rectangle(r);
}

void DrawRect(TCanvas* c, int l, int t, int r, int b, TColor colour) {
    DrawRect(c, TRect{l, t, r, b}, colour);
}

void DrawFocusRect(TCanvas* c, TRect r, TColor colour) {
    SolidBrush(c, colour);
    c->DrawFocusRect(r);
}

// Draws width nested one-pixel frames and shrinks the caller's r past them, on the chosen sides
// only: width 2 with all sides turns {0,0,20,20} into {2,2,18,18}, the area left for content.
void DrawBevel(TCanvas* c, TRect& r, TZoBevelSides sides, int width, TColor c1, TColor c2) {
    for (int i = 0; i < width; ++i) {
        if (sides & BevelSide(kbsLeft)) {
            SolidPen(c, c1);
            c->MoveTo(r.Left, r.Top);
            c->LineTo(r.Left, r.Bottom);
        }
        if (sides & BevelSide(kbsTop)) {
            SolidPen(c, c1);
            c->MoveTo(r.Left, r.Top);
            c->LineTo(r.Right, r.Top);
        }
        // Bottom and right are drawn after left and top, so c2 wins the corners they share.
        if (sides & BevelSide(kbsBottom)) {
            SolidPen(c, c2);
            c->MoveTo(r.Left, r.Bottom - 1);
            c->LineTo(r.Right, r.Bottom - 1);
        }
        if (sides & BevelSide(kbsRight)) {
            SolidPen(c, c2);
            c->MoveTo(r.Right - 1, r.Top);
            c->LineTo(r.Right - 1, r.Bottom);
        }
        if (sides & BevelSide(kbsLeft)) ++r.Left;
        if (sides & BevelSide(kbsTop)) ++r.Top;
        if (sides & BevelSide(kbsRight)) --r.Right;
        if (sides & BevelSide(kbsBottom)) --r.Bottom;
    }
}

void FillRect(TCanvas* c, TRect r, TColor colour) {
    SolidBrush(c, colour);
    c->FillRect(r);
}

void FillRect(TCanvas* c, int l, int t, int r, int b, TColor colour) {
    FillRect(c, TRect{l, t, r, b}, colour);
}

void DrawRoundRect(TCanvas* c, TRect r, int radius, TColor colour) {
    ClearBrush(c);
    SolidPen(c, colour);
    c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
}

void FillRoundRect(TCanvas* c, TRect r, int radius, TColor colour) {
    SolidBrush(c, colour);
    // RoundRect outlines with the pen, so the pen takes the fill colour too; otherwise the
    // previous one would show as a border.
    SolidPen(c, colour);
    c->RoundRect(r.Left, r.Top, r.Right, r.Bottom, radius, radius);
}

void FillGradientRect(TCanvas* c, TRect r, TColor begin, TColor end, bool vertical) {
    const int w = RectWidth(r), h = RectHeight(r);
    if (w < 1 || h < 1) return;
    const int extent = vertical ? h : w;
    const int n = std::min(255, extent);
    const COLORREF b = ColorToRGB(begin), e = ColorToRGB(end);
    const int bc[3] = {GetRValue(b), GetGValue(b), GetBValue(b)};
    const int ec[3] = {GetRValue(e), GetGValue(e), GetBValue(e)};
    for (int k = 0; k < n; ++k) {  // band n lies outside the rectangle
        // Each band starts where the one before ended, so rounding leaves no gaps. With extent 300
        // and n 255, band 2 covers 2 to 4, two pixels, while band 0 covers only 0 to 1.
        int from = MulDiv(k, extent, n), to = MulDiv(k + 1, extent, n);
        TRect band = vertical ? TRect{r.Left, r.Top + from, r.Right, r.Top + to}
                              : TRect{r.Left + from, r.Top, r.Left + to, r.Bottom};
        if (k == 0) IntersectRect(band, band, r);
        int ch[3];
        // k stops at n - 1, so the last band falls just short of the end colour: from 0 to 255 in
        // 100 bands it reaches 252.
        for (int i = 0; i < 3; ++i)
            ch[i] = int(Round((double(k) * (ec[i] - bc[i]) * 255 / n + bc[i] * 255.0) / 255));
        SolidBrush(c, TColor(RGB(Byte(ch[0]), Byte(ch[1]), Byte(ch[2]))));
        c->FillRect(band);
    }
}

void FillHalftoneRect(TCanvas* c, TRect r, TColor c1, TColor c2) {
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    if (IsRectEmpty(r)) return;
    auto pattern = HalftoneBitmap(c1, c2);
    c->Brush()->SetBitmap(pattern.get());
    c->FillRect(r);
    // The pattern is destroyed on return, so the brush must let go of it first.
    c->Brush()->SetBitmap(nullptr);
}

void DrawPolygon(TCanvas* c, const std::vector<TPoint>& points, TColor colour) {
    ClearBrush(c);
    SolidPen(c, colour);
    c->Polygon(points);
}

void FillPolygon(TCanvas* c, const std::vector<TPoint>& points, TColor colour) {
    SolidBrush(c, colour);
    SolidPen(c, colour);
    c->Polygon(points);
}

void DrawIcon(TCanvas* c, const TRect& r, TIcon* icon) {
    if (!icon || icon->Empty()) return;
    TRect box{0, 0, 16, 16};
    box = RectCenter(box, r);
    c->Draw(box.Left, box.Top, icon);
}

void FillHalftonePolygon(TCanvas* c, const std::vector<TPoint>& points, TColor c1, TColor c2) {
    auto pattern = HalftoneBitmap(c1, c2);
    c->Brush()->SetBitmap(pattern.get());
    // Without this the pen would draw a solid outline around the pattern.
    c->Pen()->SetStyle(psClear);
    c->Polygon(points);
    c->Brush()->SetBitmap(nullptr);
}

// With DT_CALCRECT in flags nothing is drawn and r receives the measured size. Systems outside the
// NT line get the text converted to code page 949.
int DrawText(TCanvas* c, const WideString& text, TRect& r, unsigned flags) {
    SetBkMode(c, TRANSPARENT);
    if (IsWindowsNT) return DrawTextW(c, text, -1, &r, flags);
    return ::DrawText(c, cp949::FromWide(text), -1, &r, flags);
}

void DrawDisabledText(TCanvas* c, const WideString& text, TRect r, unsigned flags, bool emboss) {
    if (emboss) {
        // The offset goes to a copy, so the shadow text below still uses the original r.
        TRect e = r;
        OffsetRect(e, 1, 1);
        c->Font()->SetColor(clBtnHighlight);
        DrawText(c, text, e, flags);
    }
    c->Font()->SetColor(clBtnShadow);
    DrawText(c, text, r, flags);
}

void DrawText(TCanvas* c, const WideString& text, int x, int y) {
    TRect r{x, y, x + TextWidth(c, text, 0), y + TextHeight(c, text)};
    DrawText(c, text, r, 0);
}

int TextWidth(TCanvas* c, const WideString& text, unsigned flags) {
    TRect r;
    // DT_CALCRECT makes the call measure instead of draw, growing r to the text.
    DrawTextW(c, text, -1, &r, flags | DT_CALCRECT);
    return r.Right;
}

int TextHeight(TCanvas* c, const WideString& text) {
    TRect r;
    DrawTextW(c, text, -1, &r, DT_CALCRECT);
    return r.Bottom;
}

AnsiString ReadString(TStream* s) {
    Byte raw[4];
    s->ReadBuffer(raw, 4);
    // Read as signed, so a count with the top bit set turns negative and is refused: FF FF FF FF
    // is -1.
    const Int64 n = Int64(std::int32_t(le::Load32(raw)));
    // The count comes from a file: it is checked before anything is allocated.
    if (n < 0 || !StreamHolds(s, n)) throw EReadError("Stream read error");
    AnsiString text(std::size_t(n), '\0');
    if (n > 0) s->ReadBuffer(text.data(), n);
    return text;
}

// "abc" is written as 03 00 00 00 and its three bytes; an empty string is the four zero bytes
// alone.
void WriteString(TStream* s, const AnsiString& text) {
    Byte raw[4];
    le::Store32(raw, std::uint32_t(text.size()));
    s->WriteBuffer(raw, 4);
    if (!text.empty()) s->WriteBuffer(text.data(), Int64(text.size()));
}

int GetKeyBoardDelayInterval() {
    int setting = 0;
    SystemParametersInfoA(SPI_GETKEYBOARDDELAY, 0, &setting, 0);
    // Setting 0 gives 200 and 3 gives 800.
    return (setting + 1) * 200;
}

int GetKeyBoardSpeedInterval() {
    int setting = 0;
    SystemParametersInfoA(SPI_GETKEYBOARDSPEED, 0, &setting, 0);
    // Adding 1 keeps the divisor above zero at setting 0, which gives 1000 / 2.3, rounded to 435.
    return int(Round(1000 / ((setting + 1) * 2.3)));
}

TRect GetRectOfPrimaryMonitor(bool workArea) {
    TRect r;
    // If the work area cannot be read, the full screen size below stands in for it.
    if (workArea && SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0)) return r;
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {

TRect MonitorRect(HMONITOR m, bool workArea) {
    TMonitorInfo info;
    // With a single monitor, or when its data cannot be had, the primary monitor's rectangle is
    // used.
    if (GetSystemMetrics(SM_CMONITORS) > 1 && m && GetMonitorInfoA(m, &info))
        return workArea ? info.rcWork : info.rcMonitor;
    return GetRectOfPrimaryMonitor(workArea);
}

}  // namespace

TRect GetRectOfMonitorContainingRect(const TRect& r, bool workArea) {
    // DEFAULTTONEAREST picks the closest monitor even for a rectangle lying off all of them.
    return MonitorRect(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), workArea);
}

TRect GetRectOfMonitorContainingPoint(TPoint p, bool workArea) {
    return MonitorRect(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), workArea);
}

TRect GetRectOfMonitorContainingWindow(HWND hWnd, bool workArea) {
    return MonitorRect(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), workArea);
}
