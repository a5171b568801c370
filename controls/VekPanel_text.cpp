// The panel's entry into the mini-HTML engine, its plain text and its colour helpers.
#include <cmath>

#include "controls/HtmlRender.h"
#include "controls/VekPanel.h"

// Packs the flat parameter list into the engine's parameter block and spreads its result back over
// the reference arguments. The return value is the engine's own.
bool DrawPanelHTML(TCanvas* Canvas, const AnsiString& Text, const TRect& Rect,
                   TCustomImageList* Images, int PointX, int PointY, int FocusIndex,
                   int HoverIndex, int ShadowOffset, bool HitTestOnly, bool MeasureOnly,
                   bool Printing, bool DrawSelected, bool BlinkVisible, bool HoverUnderlineOnly,
                   bool WrapWords, double PrintScale, TColor URLColor, TColor HoverColor,
                   TColor HoverFontColor, TColor ShadowColor, AnsiString& AnchorAtPoint,
                   AnsiString& PlainText, AnsiString& FocusedReference, int& MeasuredWidth,
                   int& MeasuredHeight, int& AnchorCount, int& AnchorIndexAtPoint,
                   TRect& AnchorRect, THTMLPictureCache* PictureCache,
                   TPictureContainer* PictureContainer, int LineSpacing) {
    THtmlDrawParams p;
    p.Images = Images;
    p.PointX = PointX;
    p.PointY = PointY;
    p.FocusIndex = FocusIndex;
    p.HoverIndex = HoverIndex;
    p.ShadowOffset = ShadowOffset;
    p.HitTestOnly = HitTestOnly;
    p.MeasureOnly = MeasureOnly;
    p.Printing = Printing;
    p.DrawSelected = DrawSelected;
    p.BlinkVisible = BlinkVisible;
    p.HoverUnderlineOnly = HoverUnderlineOnly;
    p.WrapWords = WrapWords;
    p.PrintScale = PrintScale;
    p.URLColor = URLColor;
    p.HoverColor = HoverColor;
    p.HoverFontColor = HoverFontColor;
    p.ShadowColor = ShadowColor;
    p.PictureCache = PictureCache;
    p.PictureContainer = PictureContainer;
    // Fixed for this entry point; callers can't change it.
    p.Panel = true;
    p.LineSpacing = LineSpacing;
    THtmlDrawResult r;
    // AnchorAtPoint and AnchorRect go in with the caller's values as well as coming out, so set
    // both before the call. The other reference arguments are only written.
    r.AnchorAtPoint = AnchorAtPoint;
    r.AnchorRect = AnchorRect;
    const bool hit = RenderMiniHtml(Canvas, Text, Rect, p, r);
    AnchorAtPoint = r.AnchorAtPoint;
    PlainText = r.PlainText;
    FocusedReference = r.FocusedReference;
    MeasuredWidth = r.MeasuredWidth;
    MeasuredHeight = r.MeasuredHeight;
    AnchorCount = r.AnchorCount;
    AnchorIndexAtPoint = r.AnchorIndexAtPoint;
    AnchorRect = r.AnchorRect;
    return hit;
}

namespace {
// Every exact open ... close span removed, its text with it; an open tag with no close
// after it ends the removal there.
AnsiString RemoveHidden(AnsiString s, const char* open, const char* close) {
    // Each pass removes one span and searches again from the start, until no open tag is left or
    // one has no close after it.
    for (;;) {
        const std::size_t a = s.find(open);
        if (a == AnsiString::npos) return s;
        const std::size_t b = s.find(close, a);
        if (b == AnsiString::npos) return s;
        // The 4 is the length of the close tag, so another tag needs another count. In
        // "a<z>b</z>c" the open tag is at 1 and the close at 5, so 8 characters go and "ac"
        // remains.
        s.erase(a, b + 4 - a);
    }
}
}  // namespace

// Hidden spans are cut before HTMLStrip sees the string, because their text must go along with the
// tags. The two cases are handled as separate pairs, so "<z>" closed by "</Z>" doesn't count as a
// span.
AnsiString PanelPlainText(const AnsiString& Text) {
    AnsiString s = HTMLStrip(RemoveHidden(RemoveHidden(Text, "<z>", "</z>"), "<Z>", "</Z>"));
    return s;
}

TColor MixPanelColors(TColor a, TColor b, int p) {
    // p is the share of a in percent. At 100 the colour is returned untouched, so a system colour
    // stays symbolic; otherwise the result is a plain RGB value.
    if (p == 100) return a;
    const COLORREF ca = ColorToRGB(a), cb = ColorToRGB(b);
    const double f = p / 100.0;
    // With p = 25, channels 200 and 100 give 50 + 75 = 125. The clamp matters when p is outside 0
    // to 100: p = 150 with 200 and 0 gives 300, held at 255.
    auto mix = [f](int x, int y) { return Byte(std::clamp<Int64>(Round(f * x + (1 - f) * y), 0, 255)); };
    return TColor(RGB(mix(GetRValue(ca), GetRValue(cb)), mix(GetGValue(ca), GetGValue(cb)),
                      mix(GetBValue(ca), GetBValue(cb))));
}

void DrawPanelGradient(TCanvas* Canvas, TColor From, TColor To, bool Horizontal,
                       const TRect& R, int Steps) {
    DrawSteppedGradient(Canvas, From, To, Horizontal, R, Steps);
}
