#pragma once
// The free routines every control of the library calls: nested mouse capture, tokens and the
// text form of rectangles, caption shortening, rectangle arithmetic, canvas drawing in fixed
// geometries, the length-prefixed stream string, keyboard repeat intervals and monitors.
#include <vector>

#include "platform/controls/Controls.h"
#include "platform/graphics/Graphics.h"

// Mouse capture with nesting: only the outermost pair takes and releases it.
extern HWND CaptureHandle;
void CaptureMouse(HWND hWnd);
void EndCapture();

AnsiString GetToken(AnsiString& text);
AnsiString RectToString(const TRect& r);
// Four integers separated by any of the token separators, "(1,2,30,40)" included;
// (0,0,0,0) when any of them is not an integer.
TRect StringToRect(const AnsiString& text);

WideString FormatStr(HDC dc, const WideString& text, int width);

inline int RectWidth(const TRect& r) { return r.Right - r.Left; }
inline int RectHeight(const TRect& r) { return r.Bottom - r.Top; }
TRect RectVCenter(TRect& r, const TRect& bounds);
TRect RectHCenter(TRect& r, const TRect& bounds);
TRect RectCenter(TRect& r, const TRect& bounds);
inline TRect RectOffset(const TRect& r, int delta) {
    return {r.Left - delta, r.Top - delta, r.Right + delta, r.Bottom + delta};
}
inline bool CompareRect(const TRect& a, const TRect& b) { return a == b; }
bool PointInPolygon(TPoint p, const std::vector<TPoint>& points);

enum TZoBevelSide { kbsLeft, kbsTop, kbsRight, kbsBottom };
using TZoBevelSides = unsigned;  // bit per side
constexpr TZoBevelSides BevelSide(TZoBevelSide s) { return 1u << s; }
constexpr TZoBevelSides kbsAllSides = 0xF;

// Canvas drawing; every routine sets the pen and brush it needs and leaves them so. The
// rectangles are taken by value so that these never compete with the platform's DrawEdge.
void MoveTo(TCanvas* c, int x, int y);
void LineTo(TCanvas* c, int x, int y, TColor colour);
void DrawEdge(TCanvas* c, TRect r, TColor c1, TColor c2);
void DrawEdge(TCanvas* c, int l, int t, int r, int b, TColor c1, TColor c2);
void DrawRect(TCanvas* c, TRect r, TColor colour);
void DrawRect(TCanvas* c, int l, int t, int r, int b, TColor colour);
void DrawFocusRect(TCanvas* c, TRect r, TColor colour);
void DrawBevel(TCanvas* c, TRect& r, TZoBevelSides sides, int width, TColor c1, TColor c2);
void FillRect(TCanvas* c, TRect r, TColor colour);
void FillRect(TCanvas* c, int l, int t, int r, int b, TColor colour);
void DrawRoundRect(TCanvas* c, TRect r, int radius, TColor colour);
void FillRoundRect(TCanvas* c, TRect r, int radius, TColor colour);
void FillGradientRect(TCanvas* c, TRect r, TColor begin, TColor end, bool vertical);
void FillHalftoneRect(TCanvas* c, TRect r, TColor c1, TColor c2);
void DrawPolygon(TCanvas* c, const std::vector<TPoint>& points, TColor colour);
void FillPolygon(TCanvas* c, const std::vector<TPoint>& points, TColor colour);
void FillHalftonePolygon(TCanvas* c, const std::vector<TPoint>& points, TColor c1, TColor c2);
// The icon at its own size from the top-left of a 16 x 16 box centred in r; nothing without one.
void DrawIcon(TCanvas* c, const TRect& r, TIcon* icon);
int DrawText(TCanvas* c, const WideString& text, TRect& r, unsigned flags);
// Disabled text in the classic look: an embossed copy in the highlight colour one pixel down
// and right (when emboss), then the text in the shadow colour.
void DrawDisabledText(TCanvas* c, const WideString& text, TRect r, unsigned flags, bool emboss = true);
void DrawText(TCanvas* c, const WideString& text, int x, int y);
int TextWidth(TCanvas* c, const WideString& text, unsigned flags);
int TextHeight(TCanvas* c, const WideString& text);

// A signed 32-bit little-endian byte count, then the bytes. ReadString raises EReadError
// for a count below 0 or beyond what the stream still holds.
AnsiString ReadString(TStream* s);
void WriteString(TStream* s, const AnsiString& text);

int GetKeyBoardDelayInterval();
int GetKeyBoardSpeedInterval();
TRect GetRectOfPrimaryMonitor(bool workArea);
TRect GetRectOfMonitorContainingRect(const TRect& r, bool workArea);
TRect GetRectOfMonitorContainingPoint(TPoint p, bool workArea);
TRect GetRectOfMonitorContainingWindow(HWND hWnd, bool workArea);
