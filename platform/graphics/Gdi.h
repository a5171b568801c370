#pragma once
// The GDI-style free functions that draw on a canvas: text, edges, frame controls,
// gradients, clipping, origins, colours and raster operations.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"  // TColor, TCanvas; it includes this header at its end

// ---- Regions ----------------------------------------------------------------------------
// A clip region: a union of rectangles. Made by CreateRectRgn, freed by DeleteObject.
class TRgn {
public:
    std::vector<TRect> Rects;  // disjoint, in device coordinates
};
using HRGN = TRgn*;
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& r);
bool DeleteObject(HRGN rgn);
// dst = a (op) b; dst may be a or b. Returns the region kind or RGN_ERROR.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int op);
int GetRgnBox(HRGN rgn, TRect* r);
bool PtInRegion(HRGN rgn, int x, int y);
int OffsetRgn(HRGN rgn, int dx, int dy);

// ---- Windows-style drawing on a canvas --------------------------------------------------
// Coordinates are logical (SetWindowOrgEx/SetViewportOrgEx apply).
enum : unsigned {
    DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8, DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40,
    DT_TABSTOP = 0x80, DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800, DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000,
    DT_PATH_ELLIPSIS = 0x4000, DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000,
    DT_RTLREADING = 0x20000, DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000,
    DT_HIDEPREFIX = 0x100000, DT_PREFIXONLY = 0x200000
};
// Draws (or with DT_CALCRECT measures, widening/heightening *rect) text in the canvas's
// font and text colour, '&' marking the next character's underline unless DT_NOPREFIX
// ("&&" is one '&'). count -1: up to the terminating end. Returns the text height.
int DrawText(TCanvas* dc, const AnsiString& text, int count, TRect* rect, unsigned format);
int DrawTextW(TCanvas* dc, const WideString& text, int count, TRect* rect, unsigned format);
inline int DrawTextEx(TCanvas* dc, const AnsiString& text, int count, TRect* rect,
                      unsigned format, void* /*params*/) {
    return DrawText(dc, text, count, rect, format);
}
inline int DrawTextExW(TCanvas* dc, const WideString& text, int count, TRect* rect,
                       unsigned format, void* /*params*/) {
    return DrawTextW(dc, text, count, rect, format);
}

enum : unsigned { ETO_OPAQUE = 0x2, ETO_CLIPPED = 0x4 };
bool TextOut(TCanvas* dc, int x, int y, const AnsiString& text);
bool ExtTextOut(TCanvas* dc, int x, int y, unsigned options, const TRect* rect,
                const AnsiString& text);
bool ExtTextOutW(TCanvas* dc, int x, int y, unsigned options, const TRect* rect,
                 const WideString& text);
bool GetTextExtentPoint32(TCanvas* dc, const AnsiString& text, TSize* size);
bool GetTextExtentPoint32W(TCanvas* dc, const WideString& text, TSize* size);
bool GetTextMetrics(TCanvas* dc, TTextMetric* tm);

enum : unsigned {
    BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8, BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5,
    BDR_SUNKEN = 0xA,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
    BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_TOP | BF_LEFT, BF_TOPRIGHT = BF_TOP | BF_RIGHT,
    BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT, BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM, BF_DIAGONAL = 0x10,
    BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000,
    BF_MONO = 0x8000
};
// The classic 3-D borders; BF_ADJUST shrinks *rect by what was drawn, BF_MIDDLE fills
// the inside with the button face.
bool DrawEdge(TCanvas* dc, TRect* rect, unsigned edge, unsigned flags);
inline bool DrawEdge(TCanvas* dc, TRect& rect, unsigned edge, unsigned flags) {
    return DrawEdge(dc, &rect, edge, flags);
}

enum : unsigned {
    DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4,
    DFCS_CAPTIONCLOSE = 0x0, DFCS_CAPTIONMIN = 0x1, DFCS_CAPTIONMAX = 0x2,
    DFCS_CAPTIONRESTORE = 0x3, DFCS_CAPTIONHELP = 0x4,
    DFCS_MENUARROW = 0x0, DFCS_MENUCHECK = 0x1, DFCS_MENUBULLET = 0x2,
    DFCS_MENUARROWRIGHT = 0x4,
    DFCS_SCROLLUP = 0x0, DFCS_SCROLLDOWN = 0x1, DFCS_SCROLLLEFT = 0x2, DFCS_SCROLLRIGHT = 0x3,
    DFCS_SCROLLCOMBOBOX = 0x5, DFCS_SCROLLSIZEGRIP = 0x8, DFCS_SCROLLSIZEGRIPRIGHT = 0x10,
    DFCS_BUTTONCHECK = 0x0, DFCS_BUTTONRADIOIMAGE = 0x1, DFCS_BUTTONRADIOMASK = 0x2,
    DFCS_BUTTONRADIO = 0x4, DFCS_BUTTON3STATE = 0x8, DFCS_BUTTONPUSH = 0x10,
    DFCS_INACTIVE = 0x100, DFCS_PUSHED = 0x200, DFCS_CHECKED = 0x400,
    DFCS_TRANSPARENT = 0x800, DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000,
    DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000
};
bool DrawFrameControl(TCanvas* dc, TRect* rect, unsigned type, unsigned state);
inline bool DrawFrameControl(TCanvas* dc, TRect& rect, unsigned type, unsigned state) {
    return DrawFrameControl(dc, &rect, type, state);
}

bool DrawFocusRect(TCanvas* dc, const TRect* rect);
// Top and left lines in topColor, bottom and right in bottomColor, width rings inward;
// rect comes back shrunk by width.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width);

// How a layered window blends its picture with what lies below.
struct BLENDFUNCTION {
    Byte BlendOp = 0;
    Byte BlendFlags = 0;
    Byte SourceConstantAlpha = 255;
    Byte AlphaFormat = 0;
};

struct TRIVERTEX {
    int x = 0;
    int y = 0;
    Word Red = 0, Green = 0, Blue = 0, Alpha = 0;  // 0..0xFF00
};
struct GRADIENT_RECT {
    unsigned UpperLeft = 0;
    unsigned LowerRight = 0;
};
enum : unsigned { GRADIENT_FILL_RECT_H = 0, GRADIENT_FILL_RECT_V = 1 };
bool GradientFill(TCanvas* dc, const TRIVERTEX* vertices, unsigned nVertices,
                  const GRADIENT_RECT* rects, unsigned nRects, unsigned mode);
// r from startColor to endColor, left to right (or top to bottom when vertical).
void GradientFillRect(TCanvas* dc, const TRect& r, TColor startColor, TColor endColor,
                      bool vertical);

// Clipping; rectangles are logical, regions are device coordinates.
int IntersectClipRect(TCanvas* dc, int left, int top, int right, int bottom);
int ExcludeClipRect(TCanvas* dc, int left, int top, int right, int bottom);
int SelectClipRgn(TCanvas* dc, HRGN rgn);  // copies rgn; nullptr removes the clip
int GetClipBox(TCanvas* dc, TRect* r);
int SaveDC(TCanvas* dc);                   // clip, origins and colours; returns the level
bool RestoreDC(TCanvas* dc, int savedDC);  // -1: the last saved

bool SetWindowOrgEx(TCanvas* dc, int x, int y, TPoint* old);
bool GetWindowOrgEx(TCanvas* dc, TPoint* p);
bool SetViewportOrgEx(TCanvas* dc, int x, int y, TPoint* old);
bool GetViewportOrgEx(TCanvas* dc, TPoint* p);
bool OffsetViewportOrgEx(TCanvas* dc, int dx, int dy, TPoint* old);

int SetBkMode(TCanvas* dc, int mode);  // returns the previous mode
int GetBkMode(TCanvas* dc);
COLORREF SetTextColor(TCanvas* dc, COLORREF c);  // system colours accepted
COLORREF GetTextColor(TCanvas* dc);
COLORREF SetBkColor(TCanvas* dc, COLORREF c);
COLORREF GetBkColor(TCanvas* dc);

bool MoveToEx(TCanvas* dc, int x, int y, TPoint* old);
bool LineTo(TCanvas* dc, int x, int y);
COLORREF GetPixel(TCanvas* dc, int x, int y);  // CLR_INVALID where unreadable
COLORREF SetPixel(TCanvas* dc, int x, int y, COLORREF c);
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Raster operations: every ternary ROP code is computed exactly on bitmaps; on a window
// surface the common ones (SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, DSTINVERT,
// PATCOPY, PATINVERT, BLACKNESS, WHITENESS) are supported. The pattern is the canvas brush.
bool PatBlt(TCanvas* dc, int x, int y, int w, int h, DWORD rop);
bool BitBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy, DWORD rop);
bool StretchBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                int sw, int sh, DWORD rop);
// Copies src, leaving the pixels of colour key out.
bool TransparentBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                    int sw, int sh, COLORREF key);
// Copies src like TransparentBlt, leaving out the pixels a mask marks instead of those of a
// colour: mask holds one bit a pixel of src's surface (set: left out), most significant bit
// first, rows top first maskStride bytes apart. Only what shows is read.
bool TransparentMaskBlt(TCanvas* dst, int x, int y, int w, int h, TCanvas* src, int sx, int sy,
                        int sw, int sh, const Byte* mask, int maskStride);
bool InvertRect(TCanvas* dc, const TRect* rect);

// ==== 32-bit pixel surfaces, polygon and data regions, MulDiv ============================
// Multiplies into 64 bits and divides, rounding half away from zero; -1 when c is 0 or the
// result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// One plane of 32 bits per pixel at the canvas's resolution (96 dots per inch but on a
// printer); HORZRES/VERTRES are the surface's size in pixels. Other indexes answer 0.
enum : int { HORZRES = 8, VERTRES = 10, BITSPIXEL = 12, PLANES = 14, LOGPIXELSX = 88,
             LOGPIXELSY = 90 };
int GetDeviceCaps(TCanvas* dc, int index);

// Mapping modes. MM_TEXT: one logical unit a pixel, y down. MM_LOMETRIC: one unit 0.1 mm
// at the canvas's resolution, y up; text stays upright and font heights are logical units.
// Origins apply in both (device = (logical - window origin) x scale + viewport origin).
enum : int { MM_TEXT = 1, MM_LOMETRIC = 2 };
int SetMapMode(TCanvas* dc, int mode);  // the previous mode; 0 for an unknown one
int GetMapMode(TCanvas* dc);
bool LPtoDP(TCanvas* dc, TPoint* points, int count);
bool DPtoLP(TCanvas* dc, TPoint* points, int count);
// The colour the device shows for c: on these 32-bit surfaces c itself (system colours
// resolved).
COLORREF GetNearestColor(TCanvas* dc, COLORREF c);

enum : int { ALTERNATE = 1, WINDING = 2 };
// The pixels inside the polygon by the fill mode; nullptr for fewer than 3 points.
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// The rectangle with corners rounded by an ellipse of the given size; empty when the
// rectangle is.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseW, int ellipseH);

// Region data: a 32-byte header, then nCount rectangles of 16 bytes.
struct RGNDATAHEADER {
    DWORD dwSize = 32;
    DWORD iType = 1;  // RDH_RECTANGLES
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    TRect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
// The union of the data's rectangles; nullptr for a bad header or data shorter than
// its count. The transform must be null.
HRGN ExtCreateRegion(const void* xform, DWORD size, const void* data);

// Width x Height pixels of four bytes B, G, R, A, rows Width x 4 bytes apart, top row first,
// in the platform's own memory block. Canvas() paints on that same memory (nothing copies it),
// so pixel writes and drawing calls always see one picture. Drawing calls leave the pixels
// they touch opaque; the copies from this canvas to another ignore the alpha byte.
class TDibSection {
public:
    // A size that cannot be allocated leaves Bits() null.
    TDibSection(int width, int height);
    ~TDibSection();
    TDibSection(const TDibSection&) = delete;
    TDibSection& operator=(const TDibSection&) = delete;
    std::uint32_t* Bits() const { return bits_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    TCanvas* Canvas();

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

private:
    std::unique_ptr<std::uint32_t[]> bits_;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<TCanvas> canvas_;
};

struct DIBSECTIONINFO {
    std::uint32_t* Bits = nullptr;
    int Width = 0;
    int Height = 0;     // rows run top-down
    int BitCount = 32;
};
// True when the canvas paints on a TDibSection; fills in its pixels and size.
bool GetDibSection(TCanvas* dc, DIBSECTIONINFO* info);

// ---- Device-independent bitmaps ---------------------------------------------------------
// The form GetDIB gives here is always 32 bits per pixel (B, G, R, unused), rows bottom-up.
struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;  // above 0: rows bottom-up; below 0: top-down
    Word biPlanes = 1;
    Word biBitCount = 32;
    DWORD biCompression = 0;  // BI_RGB
    DWORD biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    DWORD bmiColors[1] = {0};
};

enum : unsigned { BI_RGB = 0, DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
// The sizes of the header and of the bits that GetDIB writes for the bitmap; 0 and 0 for
// an empty bitmap or one whose bits would not fit 32 bits.
void GetDIBSizes(TBitmap* Bitmap, DWORD& InfoHeaderSize, DWORD& ImageSize);
// Writes the header (InfoHeaderSize bytes) and the bits (ImageSize bytes); false, nothing
// written, for an empty bitmap. The palette is not used on these 32-bit surfaces.
bool GetDIB(TBitmap* Bitmap, HPALETTE Palette, void* BitmapInfo, void* Bits);
// Draws the source rectangle (sx, sy, sw, sh) of the bits stretched into (x, y, w, h) with
// the raster operation; for bottom-up bits sy counts from the image's bottom row. Takes
// uncompressed 24- and 32-bit bits with DIB_RGB_COLORS; returns the number of source rows
// drawn, 0 for anything else.
int StretchDIBits(TCanvas* dc, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                  const void* Bits, const BITMAPINFO* Info, unsigned Usage, DWORD rop);
// ==== end of pixel surfaces =============================================================
