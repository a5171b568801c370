#pragma once
// Colours, fonts, pens and brushes, the canvas with GDI drawing semantics, bitmaps,
// pictures, and the Windows-style drawing routines the units call on a canvas.
//
// Coordinates follow the Windows API: right and bottom edges are exclusive, LineTo does not
// draw its end point. All text is CP949 (AnsiString) unless the routine ends in W.
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Classes.h"

class QPainter;  // the Qt bridge of TCanvas (platform code only)
class QImage;
class TCanvas;
class TBitmap;
class TGraphic;

ZV_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
ZV_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
ZV_DECLARE_EXCEPTION(EOutOfResources, Exception);

// The program module, where its named bitmaps live.
using HINSTANCE = void*;
inline HINSTANCE const HInstance = nullptr;

// ---- Colours ----------------------------------------------------------------------------
// $00BBGGRR: red in the low byte. A colour with the high bit set is a system colour
// index (clBtnFace = 0x8000000F); clNone and clDefault are markers, not colours.
using TColor = std::int32_t;

constexpr COLORREF RGB(Byte r, Byte g, Byte b) {
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr Byte GetRValue(COLORREF c) { return Byte(c & 0xFF); }
constexpr Byte GetGValue(COLORREF c) { return Byte((c >> 8) & 0xFF); }
constexpr Byte GetBValue(COLORREF c) { return Byte((c >> 16) & 0xFF); }

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;

// System colour indexes (GetSysColor).
enum : int {
    COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3, COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12, COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
    COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27,
    COLOR_GRADIENTINACTIVECAPTION = 28, COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
    COLOR_3DFACE = COLOR_BTNFACE, COLOR_3DSHADOW = COLOR_BTNSHADOW,
    COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT, COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT,
    COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT, COLOR_DESKTOP = COLOR_BACKGROUND
};

constexpr TColor SysColor(int index) { return TColor(0x80000000u | unsigned(index)); }
constexpr TColor clScrollBar = SysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysColor(COLOR_MENU);
constexpr TColor clWindow = SysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysColor(COLOR_INFOBK);
constexpr TColor clHotLight = SysColor(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysColor(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysColor(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysColor(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysColor(COLOR_MENUBAR);

// The classic Windows scheme, fixed: the program looks the same on every desktop.
COLORREF GetSysColor(int index);  // 0 for an unknown index
// A system colour becomes its RGB value; clNone and clDefault become black; any other
// value is returned with its high byte cleared.
COLORREF ColorToRGB(TColor color);
// "clBtnFace" for a named colour, else "$00BBGGRR" (eight hex digits).
AnsiString ColorToString(TColor color);
// A cl name (case-insensitive), "$00BBGGRR" or a decimal number; raises EConvertError
// "'%s' is not a valid integer value" for anything else.
TColor StringToColor(const AnsiString& s);
bool IdentToColor(const AnsiString& ident, TColor& color);
bool ColorToIdent(TColor color, AnsiString& ident);
// Every name of the colour name table, in its order.
void GetColorValues(const std::function<void(const AnsiString& Name)>& Proc);

// ---- Rectangles -------------------------------------------------------------------------
void SetRect(TRect& r, int left, int top, int right, int bottom);
void SetRectEmpty(TRect& r);
bool IsRectEmpty(const TRect& r);
bool EqualRect(const TRect& a, const TRect& b);
bool PtInRect(const TRect& r, const TPoint& p);  // right and bottom exclusive
void InflateRect(TRect& r, int dx, int dy);
void OffsetRect(TRect& r, int dx, int dy);
// Both return false (and an empty dst) when the result is empty.
bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);
bool UnionRect(TRect& dst, const TRect& a, const TRect& b);
inline TPoint CenterPoint(const TRect& r) {
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// ---- Graphics objects -------------------------------------------------------------------
// Base of TFont, TPen and TBrush: OnChange fires once per change (once per Assign).
class TGraphicsObject : public TPersistent {
public:
    AnsiString ClassName() const override { return "TGraphicsObject"; }
    TNotifyEvent OnChange;

protected:
    virtual void Changed();
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;  // a set of TFontStyle bits
enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = Byte;
enum : Byte {
    ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, HANGEUL_CHARSET = 129,
    OEM_CHARSET = 255
};

// A font by Windows face name ("굴림", "Tahoma"); drawing maps the face to an installed
// family (Korean faces and the common Latin ones to the Nanum fonts). Default "굴림" 9pt.
class TFont : public TGraphicsObject {
public:
    TFont();
    AnsiString ClassName() const override { return "TFont"; }
    void Assign(TPersistent* Source) override;

    const AnsiString& Name() const { return name_; }
    void SetName(const AnsiString& v);
    // Size in points; Height in pixels (negative: character height without internal
    // leading), related through PixelsPerInch (96).
    int Size() const;
    void SetSize(int v);
    int Height() const { return height_; }
    void SetHeight(int v);
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
    // Text drawn turned counter-clockwise by this many tenths of a degree about its
    // top-left corner (a font's escapement and orientation); 0 draws it level.
    int Orientation() const { return orientation_; }
    void SetOrientation(int v);

    // The installed family drawing uses for a Windows face name.
    static AnsiString MapFaceName(const AnsiString& faceName);

private:
    AnsiString name_;
    int height_ = -12;
    TColor color_ = clWindowText;
    TFontStyles style_ = 0;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    int pixelsPerInch_ = 96;
    int orientation_ = 0;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TPenMode {
    pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
    pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

class TPen : public TGraphicsObject {
public:
    AnsiString ClassName() const override { return "TPen"; }
    void Assign(TPersistent* Source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor v);
    int Width() const { return width_; }
    void SetWidth(int v);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle v);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode v);

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

enum TBrushStyle {
    bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross
};

class TBrush : public TGraphicsObject {
public:
    TBrush();
    ~TBrush() override;
    AnsiString ClassName() const override { return "TBrush"; }
    void Assign(TPersistent* Source) override;
    TColor Color() const { return color_; }
    void SetColor(TColor v);  // a colour on a clear brush makes it solid
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle v);
    // An 8 x 8 (or larger) pattern bitmap; the brush keeps its own copy. nullptr clears it.
    TBitmap* Bitmap() const { return bitmap_.get(); }
    void SetBitmap(TBitmap* v);

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    std::unique_ptr<TBitmap> bitmap_;
};

// ---- Canvas -----------------------------------------------------------------------------
enum : DWORD {
    BLACKNESS = 0x00000042, NOTSRCERASE = 0x001100A6, NOTSRCCOPY = 0x00330008,
    SRCERASE = 0x00440328, DSTINVERT = 0x00550009, PATINVERT = 0x005A0049,
    SRCINVERT = 0x00660046, SRCAND = 0x008800C6, MERGEPAINT = 0x00BB0226,
    MERGECOPY = 0x00C000CA, SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086,
    PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09, WHITENESS = 0x00FF0062
};
constexpr DWORD cmBlackness = BLACKNESS, cmDstInvert = DSTINVERT, cmMergeCopy = MERGECOPY,
                cmMergePaint = MERGEPAINT, cmNotSrcCopy = NOTSRCCOPY,
                cmNotSrcErase = NOTSRCERASE, cmPatCopy = PATCOPY, cmPatInvert = PATINVERT,
                cmPatPaint = PATPAINT, cmSrcAnd = SRCAND, cmSrcCopy = SRCCOPY,
                cmSrcErase = SRCERASE, cmSrcInvert = SRCINVERT, cmSrcPaint = SRCPAINT,
                cmWhiteness = WHITENESS;

enum : int { TRANSPARENT = 1, OPAQUE = 2 };  // SetBkMode

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

// A drawing surface. A bitmap's canvas paints into the bitmap's image; a control's canvas
// paints on its window only while the windowing layer has attached a painter (inside a
// paint event), and draws nothing otherwise. Text measuring works without a surface.
//
// Like a device context, the canvas carries text colour, background colour and mode:
// changing Font sets the text colour to Font.Color, changing Brush sets the background
// colour to Brush.Color and the mode to TRANSPARENT for bsClear, OPAQUE otherwise.
class TCanvas : public TPersistent {
public:
    TCanvas();
    ~TCanvas() override;
    AnsiString ClassName() const override { return "TCanvas"; }

    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v) { font_->Assign(v); }
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* v) { pen_->Assign(v); }
    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* v) { brush_->Assign(v); }
    TPoint PenPos() const { return penPos_; }
    void SetPenPos(const TPoint& p) { penPos_ = p; }
    DWORD CopyMode() const { return copyMode_; }
    void SetCopyMode(DWORD v) { copyMode_ = v; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // the end point is not drawn
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);  // outlined with Pen, filled with Brush
    void Rectangle(int x1, int y1, int x2, int y2);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
    void Ellipse(int x1, int y1, int x2, int y2);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // The wedge of the ellipse in (x1, y1)-(x2, y2) running counter-clockwise from the ray
    // towards (x3, y3) to the ray towards (x4, y4); the whole ellipse when both rays meet.
    void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void FillRect(const TRect& r);   // Brush only
    void FrameRect(const TRect& r);  // one pixel of Brush.Color inside r
    void DrawFocusRect(const TRect& r);

    // Text at (x, y) top-left; the background is filled unless the mode is TRANSPARENT.
    // Leaves PenPos at (x + TextWidth, y).
    void TextOut(int x, int y, const AnsiString& text);
    // Text at (x, y) clipped to r; r is filled first unless the mode is TRANSPARENT.
    void TextRect(const TRect& r, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text);
    int TextHeight(const AnsiString& text);
    TSize TextExtent(const AnsiString& text);
    TSize TextExtentW(const WideString& text);

    void Draw(int x, int y, TGraphic* graphic);
    void StretchDraw(const TRect& r, TGraphic* graphic);
    // Copies srcRect of source into dest (stretching) with CopyMode.
    void CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect);

    // clNone where the surface cannot be read: no surface, off the surface or outside the
    // clip (GetPixel gives CLR_INVALID there).
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor c);

    // The clip box in logical coordinates (the whole surface when unclipped).
    TRect ClipRect();
    // Width and height of the surface (0 x 0 when none is attached).
    TSize DeviceSize() const;

    void Lock() { ++lockCount_; }
    void Unlock() { if (lockCount_ > 0) --lockCount_; }
    bool TryLock() { Lock(); return true; }
    int LockCount() const { return lockCount_; }
    // True while the canvas has a surface to draw on.
    bool HandleAllocated() const;
    // The device context the canvas draws on: itself, or the one SetHandle gave it.
    // SetHandle(dc) makes every drawing of this canvas go to dc's surface with dc's clip and
    // origins (its own font, pen and brush selected into dc); SetHandle(itself) or nullptr
    // gives the canvas its own surface back. A self-drawn control paints into a bitmap so.
    TCanvas* Handle() { return target_ ? target_->Handle() : this; }
    void SetHandle(TCanvas* dc);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // ---- Qt bridge (platform code only) ----
    // The painter of the surface, with the canvas's clip and origin applied; nullptr when
    // there is none. The painter's pen, brush and font are not kept in step.
    QPainter* Painter();
    // Paints on a painter owned by the caller (a widget's paint event) until Detach. The
    // painter's transform and clip at this moment define the canvas's device space (set a
    // translation and a clip to paint a child inside its parent's surface).
    void Attach(QPainter* painter);
    void Detach();

    // GDI state shared with the free routines below.
    struct State {
        COLORREF TextColor = 0;
        COLORREF BkColor = 0xFFFFFF;
        int BkMode = OPAQUE;
        std::vector<TRect> Clip;  // device coordinates; empty with ClipSet = nothing visible
        bool ClipSet = false;
        TPoint WindowOrg;
        TPoint ViewportOrg;
        int MapMode = 1;  // MM_TEXT
    };
    State& DCState() { return target_ ? target_->DCState() : state_; }
    // Dots per inch of the surface (GetDeviceCaps' LOGPIXELSX/Y and the metric mapping
    // modes): 96 unless the device says otherwise (a printer).
    TPoint Resolution() const { return target_ ? target_->Resolution() : resolution_; }
    void SetResolution(TPoint dpi) { resolution_ = dpi; }
    std::vector<State>& SavedStates() { return target_ ? target_->SavedStates() : saved_; }

protected:
    // Makes a surface available (a bitmap begins painting on its image).
    virtual void CreateHandle() {}
    // The image painted on, when the surface is one (pixels can then be read).
    virtual QImage* SurfaceImage();
    // Ends painting on the surface (before its pixels are read or replaced elsewhere).
    virtual void FreeHandle();
    virtual void Changing();
    virtual void Changed();
    void SetOwnedPainter(QPainter* p);  // takes ownership; ends and frees it in FreeHandle

    friend class TBitmap;
    friend struct CanvasAccess;

private:
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    TPoint penPos_;
    TCanvas* target_ = nullptr;  // SetHandle's device context, not owned
    DWORD copyMode_ = SRCCOPY;
    int lockCount_ = 0;
    QPainter* painter_ = nullptr;
    bool ownsPainter_ = false;
    State state_;
    std::vector<State> saved_;
    TPoint resolution_{96, 96};
    struct Cache;  // Qt objects derived from the state
    std::unique_ptr<Cache> cache_;
};
using HDC = TCanvas*;

// ---- Font families ----------------------------------------------------------------------
// Bits of a family's pitch-and-family byte: TMPF_FIXED_PITCH is set for a variable pitch
// (the name says the opposite, as the enumeration has always had it); TMPF_TRUETYPE for an
// outline font. Fixed-pitch families carry FF_MODERN in the high nibble.
enum : Byte { TMPF_FIXED_PITCH = 0x01, TMPF_TRUETYPE = 0x04, FF_MODERN = 0x30 };
struct TFontFamily {
    AnsiString Name;
    Byte PitchAndFamily = 0;
};
// The families of the font database, in its order. Screen and printer share the one
// database here, so there is no device to choose.
std::vector<TFontFamily> EnumFontFamilies();

// ---- Graphics ---------------------------------------------------------------------------
// Stages of a long picture operation's progress reports.
enum TProgressStage { psStarting, psRunning, psEnding };
using TProgressEvent = std::function<void(TObject* Sender, TProgressStage Stage, Byte PercentDone,
                                          bool RedrawNow, const TRect& R, const AnsiString& Msg)>;
// A picture's colour table, RGB values in table order; null for none.
using HPALETTE = std::shared_ptr<const std::vector<COLORREF>>;
// Clipboard formats the pictures know by number (the rest are registered by name).
enum : Word { CF_BITMAP = 2, CF_PALETTE = 9 };

// A picture that can load, save and draw itself.
class TGraphic : public TPersistent {
public:
    AnsiString ClassName() const override { return "TGraphic"; }
    // Same class and the same saved bytes (two empty pictures of a class are equal).
    virtual bool Equals(TGraphic* Graphic);
    virtual HPALETTE GetPalette() { return nullptr; }
    // Clipboard data: the bytes stored under a format number. The base class takes none and
    // raises EInvalidGraphic "Unsupported clipboard format".
    virtual void LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette);
    virtual void SaveToClipboardFormat(Word& AFormat, std::vector<Byte>& AData, HPALETTE& APalette);
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetWidth(int v) = 0;
    virtual void SetHeight(int v) = 0;
    virtual bool Empty() const = 0;
    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool v);
    bool Modified() const { return modified_; }
    void SetModified(bool v);

    // Files go through ResolvePath; raise EFOpenError/EFCreateError, and EInvalidGraphic
    // for data that is not a picture of this class.
    virtual void LoadFromFile(const AnsiString& fileName);
    virtual void SaveToFile(const AnsiString& fileName);
    virtual void LoadFromStream(TStream* stream) = 0;
    virtual void SaveToStream(TStream* stream) = 0;

    // Draws the picture into r (stretched to fit) on the canvas.
    virtual void Draw(TCanvas* canvas, const TRect& r) = 0;
    // A new, empty graphic of the same class.
    virtual TGraphic* CreateNew() const = 0;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    virtual void Changed();
    void Progress(TObject* Sender, TProgressStage Stage, Byte PercentDone, bool RedrawNow, const TRect& R,
                  const AnsiString& Msg);
    // A bitmap destination gets this graphic drawn on white at its size.
    void AssignTo(TPersistent* Dest) override;

private:
    bool transparent_ = false;
    bool modified_ = false;
};
using TGraphicFactory = std::function<TGraphic*()>;

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };

// A device-independent bitmap. pf24bit and pf32bit scan lines are B, G, R (, A) bytes, as
// in a DIB; other formats are kept as 32-bit pixels and have no ScanLine.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat pf = pfDevice);
    ~TBitmap() override;
    AnsiString ClassName() const override { return "TBitmap"; }
    void Assign(TPersistent* Source) override;  // TBitmap, or any TGraphic drawn onto it

    int Width() const override;
    int Height() const override;
    void SetWidth(int v) override;
    void SetHeight(int v) override;
    // Keeps the pixels that still fit; new ones are white.
    void SetSize(int width, int height);
    bool Empty() const override;
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat v);
    bool Monochrome() const { return pixelFormat_ == pf1bit; }
    void SetMonochrome(bool v) { SetPixelFormat(v ? pf1bit : pfDevice); }

    TCanvas* Canvas();
    // Row y of a pf24bit/pf32bit bitmap; raises EInvalidGraphicOperation "Scan line index
    // out of range" or "Invalid operation on this pixel format".
    void* ScanLine(int y);

    // tmAuto: the colour of the bottom-left pixel; tmFixed: TransparentColor as set.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor v);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode v);

    // BMP format (1, 4, 8, 24 and 32 bits); raises EInvalidGraphic "Bitmap image is not
    // valid" for anything else.
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    // A bitmap registered under the name (case-insensitive) with RegisterBitmapResource;
    // raises EResNotFound "Resource %s not found" for an unknown name.
    void LoadFromResourceName(HINSTANCE Instance, const AnsiString& ResName);
    void Draw(TCanvas* canvas, const TRect& r) override;
    TGraphic* CreateNew() const override { return new TBitmap(); }
    void Dormant() {}
    void FreeImage() {}
    // CF_BITMAP: the bytes of a BMP file.
    void LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(Word& AFormat, std::vector<Byte>& AData, HPALETTE& APalette) override;

    // ---- Qt bridge: see QtBridge.h ----
    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    friend QImage& BitmapImage(TBitmap* bitmap);
    friend void SetBitmapImage(TBitmap* bitmap, const QImage& img);
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<TCanvas> canvas_;
    TPixelFormat pixelFormat_ = pfDevice;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
};

// Adds a named bitmap (the bytes of a BMP file) to the program module; a later one of the
// same name replaces it. The units that bring pictures register them at start-up.
void RegisterBitmapResource(const AnsiString& Name, const AnsiString& BmpData);

// A raster picture read and written by Qt (PNG, ICO): holds the file's bytes for saving
// unchanged and the decoded image for drawing.
class TRasterGraphic : public TGraphic {
public:
    TRasterGraphic();
    ~TRasterGraphic() override;
    AnsiString ClassName() const override { return "TRasterGraphic"; }
    void Assign(TPersistent* Source) override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int v) override;   // raises EInvalidGraphicOperation
    void SetHeight(int v) override;  // raises EInvalidGraphicOperation
    bool Empty() const override;
    void LoadFromStream(TStream* stream) override;
    void SaveToStream(TStream* stream) override;
    void Draw(TCanvas* canvas, const TRect& r) override;
    // Clipboard data of the picture's own file format (registered formats hand it on).
    void LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette) override;
    // The picture as a 32-bit bitmap (the caller frees it).
    TBitmap* ToBitmap() const;

    struct Impl;
    Impl* GetImpl() const { return impl_.get(); }

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual const char* QtFormat() const = 0;  // "png", "ico"

private:
    std::unique_ptr<Impl> impl_;
};

class TPngImage : public TRasterGraphic {
public:
    AnsiString ClassName() const override { return "TPngImage"; }
    TGraphic* CreateNew() const override { return new TPngImage(); }

protected:
    const char* QtFormat() const override { return "png"; }
};

// An icon handle: a picture with its clear pixels and a hot spot, as the system's icon and
// cursor objects hold them. Made by TIcon::Handle, CopyIcon, LoadIcon and LoadCursor; freed
// by DestroyIcon (or by the icon that owns it).
struct TIconHandle;
using HICON = TIconHandle*;
using HCURSOR = HICON;

// ICO files (BMP and PNG entries) read by Qt; the whole stream to its end is the icon, so an
// icon inside a larger stream is loaded from a copy of exactly its bytes.
class TIcon : public TRasterGraphic {
public:
    TIcon() { SetTransparent(true); }
    ~TIcon() override;
    AnsiString ClassName() const override { return "TIcon"; }
    TGraphic* CreateNew() const override { return new TIcon(); }
    // The picture as a handle, made on first use and owned by the icon (freed when the
    // picture changes or the icon goes); nullptr for an empty icon.
    HICON Handle();
    // Takes the handle over: the icon shows its picture.
    void SetHandle(HICON Value);
    // Hands the handle to the caller (made first when needed).
    HICON ReleaseHandle();

protected:
    const char* QtFormat() const override { return "ico"; }
    void Changed() override;

private:
    HICON handle_ = nullptr;
    bool settingHandle_ = false;
};

enum : int {
    IDI_APPLICATION = 32512, IDI_HAND = 32513, IDI_QUESTION = 32514, IDI_EXCLAMATION = 32515,
    IDI_ASTERISK = 32516, IDI_WARNING = IDI_EXCLAMATION, IDI_ERROR = IDI_HAND, IDI_INFORMATION = IDI_ASTERISK
};
// A new handle of the same picture and hot spot; nullptr for nullptr.
HICON CopyIcon(HICON Icon);
// A new icon or cursor handle of Image at Cx x Cy (0: the image's own width or height), the
// hot spot scaled with it; nullptr for nullptr or another type. LR_COPYFROMRESOURCE asks for
// the resource's picture of that size: a handle keeps one picture, so it is scaled too.
enum : unsigned { IMAGE_BITMAP = 0, IMAGE_ICON = 1, IMAGE_CURSOR = 2 };
enum : unsigned { LR_DEFAULTCOLOR = 0, LR_COPYDELETEORG = 0x0008, LR_COPYFROMRESOURCE = 0x4000 };
HICON CopyImage(HICON Image, unsigned Type, int Cx, int Cy, unsigned Flags);
bool DestroyIcon(HICON Icon);
// The handle's picture size; false (0 x 0) for nullptr.
bool GetIconHandleSize(HICON Icon, int& Width, int& Height);
TPoint GetIconHotSpot(HICON Icon);
// The icon as the two pictures a device without transparency draws it from: Mask white
// where the icon is clear and black elsewhere, Colour its colours with black where it is
// clear (Mask copied, then Colour with SRCINVERT, puts it on white). False for nullptr.
bool GetIconInfo(HICON Icon, TBitmap* Mask, TBitmap* Colour);
// The picture stretched to Width x Height (0: its own size) at (X, Y), clear pixels left out.
void DrawIconEx(TCanvas* DC, int X, int Y, HICON Icon, int Width, int Height);
// IDI_APPLICATION: the standard application icon, 32 x 32, drawn for this program; the
// system's message icons IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION and IDI_ASTERISK, 32 x 32,
// drawn at build time; nullptr for any other number.
HICON LoadIcon(HINSTANCE Instance, int IconName);
// The named cursor resource (the bytes of a .cur file, type "CURSOR") with its hot spot;
// nullptr when there is none or it cannot be read.
HCURSOR LoadCursor(HINSTANCE Instance, const AnsiString& CursorName);
// A numbered cursor resource, registered under the name "#" and the number.
HCURSOR LoadCursor(HINSTANCE Instance, int CursorId);
AnsiString CursorResourceName(int CursorId);
// The bytes of a 32 x 32 two-colour cursor file: Pixel(x, y) answers 0 clear, 1 black or
// 2 white for each pixel.
std::vector<Byte> MonochromeCursorFile(const std::function<int(int X, int Y)>& Pixel, int HotX, int HotY);

// Holds one graphic of any registered class.
class TPicture : public TPersistent {
public:
    TPicture();
    ~TPicture() override;
    AnsiString ClassName() const override { return "TPicture"; }
    // nullptr, a TPicture or a TGraphic (copied).
    void Assign(TPersistent* Source) override;

    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(TGraphic* v);  // keeps a copy; nullptr empties the picture
    // The graphic as a bitmap; a picture holding anything else is emptied into a new one.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* v) { SetGraphic(v); }
    int Width() const;
    int Height() const;

    // Chooses the class by extension (.bmp, .jpg, .jpeg, .png, .ico and the registered
    // ones); raises EInvalidGraphic "Unknown picture file extension (.%s)".
    void LoadFromFile(const AnsiString& fileName);
    void SaveToFile(const AnsiString& fileName);  // raises EInvalidGraphicOperation when empty

    TNotifyEvent OnChange;

    // ext without the dot, case-insensitive; a later registration replaces an earlier one.
    static void RegisterFileFormat(const AnsiString& ext, const AnsiString& description,
                                   TGraphicFactory factory);
    static void RegisterClipboardFormat(Word format, TGraphicFactory factory);
    // Withdraws the extensions and clipboard formats whose graphics have this class name.
    static void UnregisterGraphicClass(const AnsiString& className);
    static bool SupportsClipboardFormat(Word format);
    // A new graphic of the class registered for the format (CF_BITMAP: a bitmap) loaded from
    // the data; raises EInvalidGraphic "Unsupported clipboard format" for an unknown format.
    void LoadFromClipboardFormat(Word AFormat, const std::vector<Byte>& AData, HPALETTE APalette);
    static TGraphicFactory FileFormatFactory(const AnsiString& ext);
    // "All (*.bmp;*.jpg;...)|*.bmp;*.jpg;...|Bitmaps (*.bmp)|*.bmp|..." for file dialogs.
    static AnsiString GraphicFilter();

protected:
    void AssignTo(TPersistent* Dest) override;
    virtual void Changed();

private:
    void GraphicChanged();
    std::unique_ptr<TGraphic> graphic_;
};

#include "platform/graphics/Gdi.h"
