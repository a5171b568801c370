// The drawing routines of the grid's shared unit: gradients, progress bars, the range bar,
// the error underline, the combo button and bitmaps with a transparent colour.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "grid/RorArar.h"
#include "grid/Vekxpvs.h"
#include "platform/rtl/Cp949.h"

namespace RorArar {

namespace {

void PenAndBrush(TCanvas* Canvas, TColor Color) {
    Canvas->Brush()->SetColor(Color);
    Canvas->Pen()->SetColor(Color);
}

// From + round(Part * (To - From) / Whole) for each of red, green and blue.
COLORREF Blend(COLORREF From, COLORREF To, double Part, double Whole) {
    auto mix = [&](Byte f, Byte t) { return Byte(f + Round(Part * (int(t) - int(f)) / Whole)); };
    return RGB(mix(GetRValue(From), GetRValue(To)), mix(GetGValue(From), GetGValue(To)),
               mix(GetBValue(From), GetBValue(To)));
}

}  // namespace

void DrawGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, int Steps, const TRect& R,
                  bool Horizontal) {
    if (ToColor == clNone) {
        PenAndBrush(Canvas, TColor(ColorToRGB(FromColor)));
        Canvas->Rectangle(R);
        return;
    }
    Steps = std::max(Steps, 1);
    const COLORREF from = ColorToRGB(FromColor), to = ColorToRGB(ToColor);
    const double step = (Horizontal ? R.Width() : R.Height()) / double(Steps);
    for (int i = 0; i < Steps; ++i) {
        PenAndBrush(Canvas, TColor(Blend(from, to, i, Steps)));
        // One pixel more than the band's share: neighbours overlap, no gap stays unpainted.
        const int offset = Round(i * step) % 65536;
        const int size = Round(step) + 1;
        if (Horizontal)
            Canvas->Rectangle(R.Left + offset, R.Top, R.Left + offset + size, R.Bottom);
        else
            Canvas->Rectangle(R.Left, R.Top + offset, R.Right, R.Top + offset + size);
    }
}

TColor GradientAt(TColor FromColor, TColor ToColor, int Start, int End, int Position) {
    if (ToColor == clNone || End == Start) return FromColor;
    return TColor(Blend(ColorToRGB(FromColor), ColorToRGB(ToColor), Position, End - Start));
}

void DrawProgressLin(TCanvas* Canvas, TRect R, TColor Color, TColor TextColor, TColor ColorTo,
                     TColor TextColorTo, int Value, int MarginX, int MarginY, int Min, int Max,
                     const AnsiString& Format, TColor BorderColor, bool Printing) {
    const TColor saved = Canvas->Brush()->Color();
    PenAndBrush(Canvas, Color);
    Canvas->Font()->SetColor(TextColor);

    AnsiString text = IntToStr(Value) + "%";
    int percent = Value;
    if (!Format.empty()) {
        // Divided by Max, not by the span, as the grid's progress cells always did.
        percent = Max == 0 ? 0 : Round((Value - Min) * 100.0 / Max);
        try {
            text = ::Format(Format, Value);
        } catch (const Exception&) {
            // A format the value cannot fill keeps the plain text: never raise in a paint.
        }
    }
    percent = std::clamp(percent, 0, 100);

    // Printing's y axis grows upward: insets move the top down and the bottom up.
    const int in = Printing ? -1 : 1;
    InflateRect(R, -MarginX, -in * MarginY);
    TRect done = R;
    done.Right = R.Left + Round(R.Width() * percent / 100.0);
    const TSize size = Canvas->TextExtent(text);
    const int x = R.Left + (R.Width() - size.cx) / 2;
    // A printer's text height is negative in its mapping.
    const int y = Printing ? R.Top + (R.Height() + size.cy) / 2 : R.Top + (R.Height() - size.cy) / 2;
    Canvas->TextRect(done, x, y, text);

    PenAndBrush(Canvas, ColorTo);
    Canvas->Font()->SetColor(TextColorTo);
    TRect rest = R;
    rest.Left = done.Right;
    Canvas->TextRect(rest, x, y, text);

    Canvas->Pen()->SetColor(saved);
    InflateRect(R, 1, in);
    if (BorderColor != clNone) {
        Canvas->Brush()->SetColor(BorderColor);
        Canvas->FrameRect(R);
    }
    Canvas->Brush()->SetColor(saved);
    InflateRect(R, 1, in);
    Canvas->FrameRect(R);
}

void DrawProgressPie(TCanvas* Canvas, const TRect& R, TColor Color, int Percent, bool Printing) {
    Canvas->Pen()->SetColor(clGray);
    Canvas->Pen()->SetWidth(1);
    Canvas->Ellipse(R);
    const int w = R.Width(), h = R.Height();
    const int cx = R.Left + w / 2, cy = R.Top + h / 2;
    const double a = Percent / 100.0 * 2 * std::numbers::pi;
    Canvas->MoveTo(cx, R.Top);
    Canvas->LineTo(cx, cy);
    Canvas->LineTo(cx + Round((w + 1) / 2.0 * std::sin(a)), cy - Round((h + 1) / 2.0 * std::cos(a)));
    // The slice is painted as a wedge, not flood-filled: a window canvas cannot read its
    // pixels back. Nothing for 0 % and the whole circle for 100 %, where the two edges meet.
    if (Percent <= 0) return;
    Canvas->Brush()->SetColor(Color);
    if (Percent >= 100) {
        Canvas->Ellipse(R);
        return;
    }
    // The edge's direction taken far out, so that a thin slice keeps its own angle.
    const int ex = cx + Round(64 * (w + 1) / 2.0 * std::sin(a));
    const int ey = cy - Round(64 * (h + 1) / 2.0 * std::cos(a));
    // A pie runs counter-clockwise as the axes lie; with y growing upward that is the other
    // way round on the page, so the slice's two edges change places.
    if (Printing) Canvas->Pie(R.Left, R.Top, R.Right, R.Bottom, cx, R.Top, ex, ey);
    else Canvas->Pie(R.Left, R.Top, R.Right, R.Bottom, ex, ey, cx, R.Top);
}

void DrawRangeIndicator(TCanvas* Canvas, TRect R, int Value, int Range, bool ShowValue,
                        TColor NegativeColor, TColor PositiveColor) {
    InflateRect(R, -2, -2);
    const int half = R.Width() / 2;
    const int centre = R.Left + half;
    if (Range > 0) {
        Value = std::clamp(Value, -Range, Range);
        const int bar = Round(double(Value) * half / Range);
        if (Value < 0) {
            PenAndBrush(Canvas, NegativeColor);
            Canvas->Rectangle(centre + bar, R.Top, centre, R.Bottom);
        } else {
            PenAndBrush(Canvas, PositiveColor);
            Canvas->Rectangle(centre, R.Top, centre + bar, R.Bottom);
        }
    }
    if (ShowValue) {
        Canvas->Brush()->SetStyle(bsClear);
        TRect t = R;
        DrawText(Canvas, IntToStr(Value), -1, &t, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

void DrawErrorLines(TWinControl* /*Parent*/, TCanvas* Canvas, const AnsiString& Text,
                    const TRect& R, int OffsetY, int ErrFrom, int ErrLen) {
    // Positions come from the canvas font; a byte position inside a double-byte character
    // stands for the whole character.
    const int len = int(Text.size());
    // A marker that starts outside the text marks nothing; one running past its end stops
    // just after the last character.
    if (ErrFrom < 1 || ErrFrom > len || ErrLen < 1) return;
    auto xOf = [&](int bytePos) {  // left edge of the character holding byte bytePos (1-based)
        return Canvas->TextWidth(Text.substr(0, cp949::CharStart(Text, std::size_t(bytePos - 1))));
    };
    const int startX = xOf(ErrFrom);
    const int endX = ErrLen <= len - ErrFrom ? xOf(ErrFrom + ErrLen - 1) : xOf(len) + 4;
    Canvas->Pen()->SetColor(clRed);
    Canvas->Pen()->SetWidth(2);
    const int y = R.Top + OffsetY;
    int x = startX;
    int offset = 3;
    Canvas->MoveTo(R.Left + x, y + offset);
    auto segment = [&] {
        offset = offset == 0 ? 3 : 0;
        Canvas->LineTo(R.Left + x + 3, y + offset);
        x += 3;
    };
    while (x <= endX) segment();
    segment();
}

void DrawComboButton(TCanvas* Canvas, HWND Window, const TRect& R, bool Themed) {
    TRect b{R.Right - 18, R.Top + 1, R.Right - 2, R.Bottom - 1};
    if (Themed && Vekxpvs::OpenThemeData) {
        Vekxpvs::HTHEME theme = Vekxpvs::OpenThemeData(Window, u"combobox");
        Vekxpvs::DrawThemeBackground(theme, Canvas, 1, 1, &b, nullptr);
        Vekxpvs::CloseThemeData(theme);
        return;
    }
    DrawFrameControl(Canvas, &b, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | DFCS_FLAT);
}

void DrawBitmapTransp(TCanvas* Canvas, TBitmap* Bitmap, TColor BackColor, const TRect& R) {
    if (!Bitmap || Bitmap->Empty()) return;
    const int w = Bitmap->Width(), h = Bitmap->Height();
    TBitmap tmp(w, h);
    tmp.Canvas()->Brush()->SetColor(BackColor);
    tmp.Canvas()->FillRect(TRect{0, 0, w, h});
    const COLORREF key = ColorToRGB(Bitmap->Canvas()->Pixels(0, 0));
    TransparentBlt(tmp.Canvas(), 0, 0, w, h, Bitmap->Canvas(), 0, 0, w, h, key);
    Canvas->Draw(R.Left, R.Top, &tmp);
}

void DrawBitmapResourceTransp(TCanvas* Canvas, TColor BackColor, const TRect& R,
                              const AnsiString& ResourceName) {
    TBitmap bmp;
    bmp.LoadFromResourceName(HInstance, ResourceName);
    DrawBitmapTransp(Canvas, &bmp, BackColor, R);
}

bool DynaLink_UpdateLayeredWindow(HWND, HDC, TPoint*, TSize*, HDC, TPoint*, COLORREF,
                                  BLENDFUNCTION*, DWORD) {
    return true;
}

bool DynaLink_SetLayeredWindowAttributes(HWND, COLORREF, Byte, DWORD) { return true; }

}  // namespace RorArar
