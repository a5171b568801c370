#pragma once
// The picture of the whole control library: a 32-bit top-down bitmap whose pixels the
// colour routines work on directly and whose canvas draws on the same memory.
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"
#include "skin/ZoColors.h"

class TZoBitmapLink;

class TZoBitmap : public TPersistent {
public:
    TZoBitmap();
    ~TZoBitmap() override;
    AnsiString ClassName() const override { return "TZoBitmap"; }

    // Absolute values are taken; a zero in either direction or the current size changes
    // nothing. Raises Exception "Can't allocate the DIB handle" and leaves the bitmap empty.
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int v) { SetSize(v, height_); }
    void SetHeight(int v) { SetSize(width_, v); }
    bool Empty() const { return !surface_; }
    void Changed();
    void Clear(TKColor colour);

    TKColor* Bits() const { return bits_; }
    // The canvas on the bitmap's own pixels (nullptr while empty).
    TCanvas* Canvas() const;
    TKColor* GetPixelPtr(int x, int y) const { return bits_ + std::ptrdiff_t(y) * width_ + x; }
    TKColor GetPixel(int x, int y) const;
    void SetPixel(int x, int y, TKColor colour);

    void PerformTransparent(TKColor colour);
    void PerformTransparentRect(TKColor colour, const TRect& r);
    void ChangeBitmapHue(int step);
    void ChangeBitmapBrightness(int step);
    void SetAlpha(Byte alpha);
    void SetAlpha(Byte alpha, const TRect& r);
    void FillRect(const TRect& r, TKColor colour);

    // To a canvas (the device context of the platform): alpha is ignored; with transparent,
    // pixels whose RGB is that of ckTransparent are left out.
    void Draw(TCanvas* dc, int x, int y, bool transparent);
    void Draw(TCanvas* dc, int x, int y, const TRect& src, bool transparent);
    void Draw(TCanvas* dc, const TRect& dst, const TRect& src, bool transparent);
    // To another bitmap: stored, or blended by alpha when AlphaBlend is true.
    void Draw(TZoBitmap* bitmap, int x, int y);
    void Draw(TZoBitmap* bitmap, int x, int y, const TRect& src);
    void Draw(TZoBitmap* bitmap, const TRect& dst, const TRect& src);
    // This bitmap stays on top; the source shows through where this one is transparent.
    void MergeDraw(TZoBitmap* source, int x, int y, const TRect& src);

    void DrawTile(TZoBitmap* bitmap, const TRect& dst, const TRect& src);
    void DrawTile(TCanvas* dc, const TRect& dst, const TRect& src, bool transparent);
    void DrawMarginRect(TZoBitmap* bitmap, const TRect& src, const TRect& dst, bool stretch);
    void DrawMarginRect(TCanvas* dc, const TRect& src, const TRect& dst, bool stretch,
                        bool transparent);
    void DrawMargin(TZoBitmap* bitmap, const TRect& dst, const TRect& src, int left, int top,
                    int right, int bottom, bool stretch);
    void DrawMargin(TCanvas* dc, const TRect& dst, const TRect& src, int left, int top,
                    int right, int bottom, bool stretch, bool transparent);

    // The bitmap record: name, width, height, pixels (B, G, R, A), little-endian. Reading
    // raises EReadError for counts beyond the stream.
    void SaveToStream(TStream* s);
    void LoadFromStream(TStream* s);
    void SaveToFile(const AnsiString& fileName);  // replaces the file at once
    void LoadFromFile(const AnsiString& fileName);
    void LoadFromBmpStream(TStream* s);
    void LoadFromBmpFile(const AnsiString& fileName);
    void SaveToBmpFile(const AnsiString& fileName);  // replaces the file at once
    // 8-bit PCX; anything it cannot read leaves the bitmap unchanged.
    void LoadFromPcxStream(TStream* s);

    // A platform bitmap, another graphic, a picture, or another TZoBitmap (size, pixels,
    // Name and AlphaBlend).
    void Assign(TPersistent* Source) override;

    // Shapes, gradients and text. Lines, ellipses, rounded rectangles, polygons and text
    // go through the canvas and leave the pixels they touch opaque; frames, bevels,
    // halftones, gradients and turned text are computed on the pixels.
    void MoveTo(int x, int y);
    void LineTo(int x, int y, TKColor colour);
    void DrawLine(const TRect& r, TKColor colour);
    void DrawEdge(const TRect& r, TKColor topLeft, TKColor bottomRight);
    void DrawBevel(const TRect& r, TKColor colour, int width, bool lowered);
    void DrawRect(const TRect& r, TKColor colour) { DrawEdge(r, colour, colour); }
    void DrawFocusRect(const TRect& r, TKColor colour);
    void DrawRoundRect(const TRect& r, int radius, TKColor colour);
    void DrawEllipse(const TRect& r, TKColor colour);
    void FillEllipse(const TRect& r, TKColor colour);
    void FillRoundRect(const TRect& r, int radius, TKColor colour);
    void FillHalftoneRect(const TRect& r, TKColor c1, TKColor c2);
    void FillGradientRect(const TRect& r, TKColor c1, TKColor c2, bool vertical);
    void FillRadialGradientRect(const TRect& r, TKColor c1, TKColor c2, TPoint centre);
    void DrawPolygon(const TPoint* points, int highIndex, TKColor colour);
    void FillPolygon(const TPoint* points, int highIndex, TKColor colour);
    void FillHalftonePolygon(const TPoint* points, int highIndex, TKColor c1, TKColor c2);
    int TextWidth(const AnsiString& text, unsigned flags = 0);
    int TextHeight(const AnsiString& text);
    int DrawText(const AnsiString& text, TRect& r, unsigned format);
    void DrawText(const AnsiString& text, int x, int y);
    void DrawVerticalText(const AnsiString& text, const TRect& r, unsigned format, bool clockwise);

    TZoBitmapLink* GetBitmapLink(const TRect& r);
    TZoBitmapLink* GetBitmapLink(const AnsiString& rectText);

    AnsiString Name;
    bool AlphaBlend = false;
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* f) { font_->Assign(f); }
    TNotifyEvent OnChange;
    TNotifyEvent OnFreeHandle;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void FreeHandle();
    void SoftwareKeyedDraw(TCanvas* dc, const TRect& dst, const TRect& src);

    std::unique_ptr<TDibSection> surface_;
    TKColor* bits_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<TFont> font_;

public:
    TPoint PenPos;  // the pen position of MoveTo and LineTo
};

// The colour-keyed copy between canvases, bound where the platform has one: the platform's
// TransparentBlt keyed on the RGB of key.
using TTransparentBltFunc = bool (*)(TCanvas* dst, int x, int y, int w, int h, TCanvas* src,
                                     int sx, int sy, int sw, int sh, TKColor key);
extern TTransparentBltFunc TransparentBltFunc;
void BindTransparentBlt();
void ReleaseTransparentBlt();

// Bitmap links and lists: named rectangles of skin bitmaps.
class TZoBitmapLink : public TPersistent {
public:
    AnsiString ClassName() const override { return "TZoBitmapLink"; }
    void Assign(TPersistent* Source) override;
    // Image set and the rectangle of positive width and height.
    bool Assigned() const;
    void CheckingMasked();
    void CheckingMasked(const TRect& margins);
    void Draw(TCanvas* dc, int x, int y);
    void Draw(TZoBitmap* bitmap, int x, int y);

    TZoBitmap* Image = nullptr;  // not owned
    TRect Rect;
    AnsiString Name;
    bool MaskedBorder = false;
    bool MaskedAngles = false;
    bool Masked = false;
};

// Owns its bitmaps.
class TZoBitmapList {
public:
    TZoBitmapList() = default;
    virtual ~TZoBitmapList() { Clear(); }
    TZoBitmapList(const TZoBitmapList&) = delete;
    TZoBitmapList& operator=(const TZoBitmapList&) = delete;
    virtual void Clear();
    int Count() const { return int(items_.size()); }
    void Add(TZoBitmap* b) { items_.push_back(b); }
    // Puts newBitmap in oldBitmap's place (neither is freed); false when oldBitmap is not here.
    bool Replace(TZoBitmap* oldBitmap, TZoBitmap* newBitmap);
    TZoBitmap* GetBitmap(int index) const;
    TZoBitmap* GetBitmapByName(const AnsiString& name) const;
    TZoBitmapLink* GetBitmapLink(TZoBitmap* bitmap, const TRect& r) const;
    TZoBitmapLink* GetBitmapLink(const AnsiString& name, const TRect& r) const;
    TZoBitmapLink* GetBitmapLink(const AnsiString& name, const AnsiString& rectText) const;

private:
    std::vector<TZoBitmap*> items_;
};
