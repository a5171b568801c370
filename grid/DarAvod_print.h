#pragma once
// What the printing sources share: the state of one layout run and small helpers. Private
// to grid/DarAvod_print.cpp and grid/DarAvod_printcell.cpp.
#include "grid/DarAvod.h"

// The values of one run of BuildPages (0.1 mm unless marked).
struct ZIzeDavudaVeda::TPrintRun {
    TCanvas* Canvas = nullptr;
    TPrintMethod Method = prCalcPrint;
    int NrOfPages = -1;
    bool SelectedOnly = false;
    int FromPage = 1, ToPage = 1;
    TGridRect Range{};
    int W = 0, B = 0;          // page width; y of the page's bottom (negative)
    double PX = 1, RF = 1;     // 0.1 mm per screen pixel; target over screen resolution
    int G8 = 0, HH = 0, FH = 0, CG = 0, LS = 0;
    double F = 1;              // fit factor
    int FontSize = 10;         // the print font's size, points
    int P = 0, S = 0, Q = 0, N = 0, Y = 0, HB = 0, FR = 0;
    int J = 0, K = 0;          // the strip's first and last column
    bool Cancel = false, Several = false, RepeatCols = false;
    int CacheRow = -1, CacheHeight = 0;
    bool Drawing() const { return Method == prPreview || Method == prPrint; }
    bool PageInRange(int Page) const { return Page >= FromPage && Page <= ToPage; }
};

namespace PrintDetail {

inline bool IsTop(TPrintPosition p) { return p >= ppTopLeft && p <= ppTopCenter; }
inline bool IsBottom(TPrintPosition p) { return p >= ppBottomLeft && p <= ppBottomCenter; }

// Puts a canvas's font, brush and pen back however the scope ends.
class TCanvasStateSaver {
public:
    explicit TCanvasStateSaver(TCanvas* Canvas) : canvas_(Canvas) {
        font_.Assign(Canvas->Font());
        brush_.Assign(Canvas->Brush());
        pen_.Assign(Canvas->Pen());
    }
    ~TCanvasStateSaver() {
        canvas_->Font()->Assign(&font_);
        canvas_->Brush()->Assign(&brush_);
        canvas_->Pen()->Assign(&pen_);
    }
    TCanvasStateSaver(const TCanvasStateSaver&) = delete;
    TCanvasStateSaver& operator=(const TCanvasStateSaver&) = delete;

private:
    TCanvas* canvas_;
    TFont font_;
    TBrush brush_;
    TPen pen_;
};

// Puts a canvas's font back however the scope ends (measuring touches nothing else).
class TFontSaver {
public:
    explicit TFontSaver(TCanvas* Canvas) : canvas_(Canvas) { font_.Assign(Canvas->Font()); }
    ~TFontSaver() { canvas_->Font()->Assign(&font_); }
    TFontSaver(const TFontSaver&) = delete;
    TFontSaver& operator=(const TFontSaver&) = delete;

private:
    TCanvas* canvas_;
    TFont font_;
};

// Draws (or with MeasureOnly measures) mini-HTML in device units as printing does; the
// measured size comes back in W and H.
void DrawHtml(ZIzeDavudaVeda* Grid, TCanvas* Canvas, const AnsiString& Text, TRect& R, bool MeasureOnly,
              bool Printing, bool Blink, bool Wrap, double RF, int* W = nullptr, int* H = nullptr);

}  // namespace PrintDetail
