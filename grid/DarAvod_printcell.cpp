// Printing single cells: their printed size, one row of cells with its borders, and the
// placing of rotated text that printing and screen painting share.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "controls/PictureContainer.h"
#include "grid/MiniHtml.h"
#include "grid/DarAvod.h"
#include "grid/DarAvod_print.h"
#include "grid/RorArar.h"
#include "grid/VekObj.h"
#include "platform/controls/ImgList.h"

namespace {

double Rad(int Angle) { return Angle * std::numbers::pi / 180.0; }

// The lines of a text as the cell shows them, URL protocols stripped unless shown whole.
std::vector<AnsiString> CellLines(ZIzeDavudaVeda* g, AnsiString Text) {
    // Text is a by-value copy that the loop uses up line by line, so the caller's string stays
    // whole.
    std::vector<AnsiString> lines;
    const bool strip = g->URLShow() && !g->URLFull();
    // The body runs before the test, so an empty text still yields one empty line. PrintCell can
    // therefore take lines.front() whenever the count is 1, and an empty cell goes down its
    // single-line path.
    do {
        AnsiString line = RorArar::GetNextLine(Text, g->Multilinecells());
        if (strip) RorArar::StripURLProtocol(line);
        lines.push_back(line);
    } while (!Text.empty());
    return lines;
}

}  // namespace

// R and the results are in device units, so callers switch the canvas to MM_TEXT first and convert
// around the call. The link, focus and control results of HTMLDrawEx land in locals and are
// dropped; only the size is handed back.
void PrintDetail::DrawHtml(ZIzeDavudaVeda* Grid, TCanvas* Canvas, const AnsiString& Text, TRect& R,
                           bool MeasureOnly, bool Printing, bool Blink, bool Wrap, double RF, int* W, int* H) {
    AnsiString anchor, plain, focused, title, id, value, type;
    int w = 0, h = 0, anchors = 0, index = 0;
    TRect anchorRect, controlRect;
    HTMLDrawEx(Canvas, Text, R, dynamic_cast<TCustomImageList*>(Grid->GridImages()), 0, 0, -1, 0, 1, false,
               MeasureOnly, Printing, MeasureOnly, Blink, false, Wrap, false, RF, Grid->URLColor(), clNone, clNone,
               TColor(0x808080), anchor, plain, focused, title, w, h, anchors, index, anchorRect, controlRect, id,
               value, type, nullptr, dynamic_cast<TPictureContainer*>(Grid->PictureContainer()), nullptr);
    // Either pointer may be null: the drawing call in PrintCell passes neither, the measuring call
    // in GetPrintCellSize passes both.
    if (W) *W = w;
    if (H) *H = h;
}

// Moves R.Left and R.Top to the point where rotated text must start so that its bounding box lies
// as aligned in R; Right and Bottom stay as they were. PrintCell passes c and d as the negated
// vertical shares of line height and text width, and e and f as the horizontal shares of line
// height and text width. The signs of c and d carry the direction of the y axis.
void ZIzeDavudaVeda::PlaceRotatedText(TRect& R, TAlignment HAlign, TVAlignment VAlign, int c, int d, int e, int f,
                                      int Angle) {
    // A boundary angle belongs to the lower quadrant: 90 is handled as 1, 180 as 2, 270 as 3. The
    // quadrant decides which corner of the bounding box the text starts near.
    const int quadrant = Angle <= 90 ? 1 : Angle <= 180 ? 2 : Angle <= 270 ? 3 : 4;
    const int L = R.Left, Rt = R.Right, T = R.Top, Bt = R.Bottom;
    // With T = 0, Bt = -300, c = 0 and d = -200 (a text 200 long at 90 degrees) this is (-200 +
    // 300) / 2 = 50. Case 1 then centres with Top = 0 - 200 - 50 = -250, and the text climbs from
    // -250 to -50, leaving 50 on both sides.
    const int vc = (d + T + c - Bt) / 2;  // half the box's overhang past the rectangle
    switch (quadrant) {
        // The text runs right and up from its start, so the start sits d below the box's top. Left
        // alignment needs no change because the box begins at the start point's x.
        case 1:
            if (HAlign == taRightJustify) R.Left = Rt - f - e;
            else if (HAlign == taCenter) R.Left = L + (Rt - L - e - f) / 2;
            if (VAlign == vtaTop) R.Top = T + d;
            else if (VAlign == vtaCenter) R.Top = T + d - vc;
            else R.Top = Bt - c;
            break;
        // The text runs left and up: the box reaches f to the left of the start and e to its
        // right, and the start is level with the box's bottom.
        case 2:
            if (HAlign == taLeftJustify) R.Left = L + f;
            else if (HAlign == taRightJustify) R.Left = Rt - e;
            else R.Left = Rt - (e + Rt - L - f) / 2;
            if (VAlign == vtaTop) R.Top = T + c + d;
            else if (VAlign == vtaCenter) R.Top = T + c + d - vc;
            else R.Top = Bt;
            break;
        // The text runs left and down, so the start is on the box's right edge, c below its top.
        case 3:
            if (HAlign == taLeftJustify) R.Left = L + e + f;
            else if (HAlign == taRightJustify) R.Left = Rt;
            else R.Left = Rt - (Rt - L - e - f) / 2;
            if (VAlign == vtaTop) R.Top = T + c;
            else if (VAlign == vtaCenter) R.Top = T + c - vc;
            else R.Top = Bt - d;
            break;
        // The text runs right and down: the start is level with the box's top and e in from its
        // left edge.
        default:
            if (HAlign == taLeftJustify) R.Left = L + e;
            else if (HAlign == taRightJustify) R.Left = Rt - f;
            else R.Left = L + (e + Rt - L - f) / 2;
            if (VAlign == vtaTop) R.Top = T;
            else if (VAlign == vtaCenter) R.Top = T - vc;
            else R.Top = Bt - c - d;
            break;
    }
}

// Lets a handler change the border set and the pen for one cell. The event takes the row before
// the column, the reverse of this method's own parameters. Without a handler both stay as PrintRow
// prepared them.
void ZIzeDavudaVeda::GetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders) {
    if (OnGetCellPrintBorder) OnGetCellPrintBorder(this, ARow, ACol, APen, Borders);
}

// Measures one cell in 0.1 mm, both sides positive, for the layout run in progress; outside a run
// it answers 0 by 0. ACol is the real column, and displayCol is its place among the shown ones,
// which the width lookups need. HTML and Unicode cells are measured and returned here; the other
// kinds are reduced to plain text and go on to PlainPrintSize and the size event.
TPoint ZIzeDavudaVeda::GetPrintCellSize(int ACol, int ARow) {
    if (!printRun_) return Point(0, 0);
    TPrintRun& run = *printRun_;
    TCanvas* cv = run.Canvas;
    TPrintSettings* ps = printSettings_.get();
    AnsiString text = HasDataCell(ACol, ARow) ? AnsiString() : GetCellEx(ACol, ARow);
    RorArar::TTextType kind = RorArar::TextType(text, FEnableHTML);
    const int displayCol = RemapColInv(ACol);

    if (kind == RorArar::ttHTML) {
        PrintDetail::TFontSaver saved(cv);
        const int limit = ps->NoAutoSize() ? ColWidths(displayCol) + 12 : 65535;
        // The HTML engine measures in pixels, so the mapping is switched off before the font size
        // is set and the text measured.
        SetMapMode(cv, MM_TEXT);
        cv->Font()->SetSize(int(run.FontSize * run.F));
        TRect r{0, 0, limit, 65535};
        int w = 0, h = 0;
        PrintDetail::DrawHtml(this, cv, text, r, true, false, true, !FEnhTextSize, run.RF, &w, &h);
        // The mapping must be back before DPtoLP, which converts by the mode then in force. In
        // MM_LOMETRIC y grows upwards, so the converted height comes out negative and is negated
        // on return.
        SetMapMode(cv, MM_LOMETRIC);
        TPoint ext{w, h};
        DPtoLP(cv, &ext, 1);
        return Point(ext.X, -ext.Y);
    }
    if (kind == RorArar::ttRTF) {
        // The cell is loaded into the shared richEdit_ just to read its plain text back; whatever
        // that control held is replaced.
        CellToRich(ACol, ARow, richEdit_);
        text = richEdit_->Text();
    } else if (kind == RorArar::ttFormula) {
        text = CalcCell(ACol, ARow);
    } else if (kind == RorArar::ttUnicode) {
        const WideString wide = GetWideCells(ACol, ARow);
        // The screen width plus 12 pixels, taken to 0.1 mm: a column of 88 pixels at PX = 2.5
        // gives 100 * 2.5 = 250.
        const int limit = ps->NoAutoSize() ? int(Round((ColWidths(displayCol) + 12) * run.PX)) : 65535;
        if (FWordWrap) {
            // The rectangle opens downwards, which is negative y in this mapping. DrawTextW then
            // answers a negative height, hence the -h below.
            TRect r{0, 0, limit, -65535};
            const int h = DrawTextW(cv, wide, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
            return Point(r.Right - r.Left, -h);
        }
        TSize sz{};
        GetTextExtentPoint32W(cv, wide, &sz);
        return Point(sz.cx, sz.cy);
    }

    TPoint size = PlainPrintSize(text, ACol, ARow, displayCol);
    // The handler comes last and gets the size by reference, so its answer replaces the measured
    // one.
    if (OnCustomCellSize) OnCustomCellSize(this, cv, ACol, ARow, size, true);
    return size;
}

// Measures plain text with the cell's own font, wrapping, rotation and picture. It needs a run in
// progress and does not check for one; GetPrintCellSize has done so. The caller's font comes back
// when the saver goes out of scope.
TPoint ZIzeDavudaVeda::PlainPrintSize(AnsiString text, int ACol, int ARow, int displayCol) {
    TPrintRun& run = *printRun_;
    TCanvas* cv = run.Canvas;
    TPrintSettings* ps = printSettings_.get();
    PrintDetail::TFontSaver saved(cv);
    TFont font;
    font.Assign(cv->Font());
    font.SetSize(run.FontSize);
    TBrush brush;
    TGridDrawState state;
    TColor colorTo = clNone;
    TAlignment ha = taLeftJustify;
    TVAlignment va = vtaTop;
    bool ww = false;
    GetVisualProperties(ACol, ARow, state, true, false, false, &brush, colorTo, &font, ha, va, ww);
    cv->Font()->Assign(&font);
    // Assign copies the whole font, so the height in mapped units has to be set after it; the
    // other way round it would be overwritten.
    cv->Font()->SetHeight(MapFontHeight(font.Size()));
    int angle = 0;
    const bool rotated = IsRotated(ACol, ARow, angle);
    // Font orientation counts in tenths of a degree, so 45 degrees becomes 450.
    if (rotated) cv->Font()->SetOrientation(10 * angle);
    TPoint g{0, 0};
    if (ps->PrintGraphics()) {
        const TPoint s = GetCellGraphicSize(ACol, ARow);
        g = Point(int(Round(s.X * run.PX)), int(Round(s.Y * run.PX)));
    }
    // An empty cell is measured as if it held two letters, so that it still gets the height of a
    // line and some width.
    if (text.empty()) text = "gh";
    TPoint size;
    // The same condition selects the wrapped branch in PrintCell. The two must agree, or the row
    // height would be worked out for a different line breaking than the one printed.
    if (ww && ps->NoAutoSize() && !rotated) {
        // A cell merged across columns is not held to one column's width. A negative display
        // column falls back to the first entry, so the index cannot go below zero.
        const int limit = IsXMergedCell(ACol, ARow) ? 65535 : printColWidths_[std::size_t(std::max(displayCol, 0))];
        TRect r{0, 0, limit, 0};
        const int h = DrawText(cv, text, -1, &r, DrawTextBiDiModeFlags(DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX));
        size = Point(limit, -h);
    } else {
        int widest = 0, n = 0;
        for (const AnsiString& line : CellLines(this, text)) {
            // The picture's width is added to each line, as if it stood beside the text.
            widest = std::max(widest, cv->TextWidth(line) + g.X);
            ++n;
        }
        size = Point(widest, cv->TextHeight("gh") * n);
        if (rotated) {
            // The box around the turned text: for 300 by 40 at 30 degrees the width is 260 + 20 =
            // 280 and the height 150 + 35 = 185. The old sides are copied first because size.X is
            // overwritten before size.Y is worked out.
            const double a = Rad(angle);
            const int w = size.X, h = size.Y;
            size.X = int(Round(std::fabs(std::cos(a) * w))) + int(Round(std::fabs(std::sin(a) * h)));
            size.Y = int(Round(std::fabs(std::sin(a) * widest))) + int(Round(std::fabs(std::cos(a) * h)));
        }
    }
    // A picture larger than the text sets the size by itself.
    size.Y = std::max<int>(size.Y, g.Y);
    size.X = std::max<int>(size.X, g.X);
    return size;
}

// Prints the cells of one row between two display columns and returns how far down the next row
// starts. The distance comes back even when nothing is drawn, so a calculating run or a skipped
// page advances exactly like a printed one. Without a run it returns 0.
int ZIzeDavudaVeda::PrintRow(int Y, int FirstCol, int LastCol, int ARow) {
    if (!printRun_) return 0;
    TPrintRun& run = *printRun_;
    TPrintSettings* ps = printSettings_.get();
    // printScale_ is a member that holds the fit factor for the length of this call; both exits
    // below set it back to 1.0, and a new exit must do so too.
    printScale_ = run.F;
    const int h = GetPrintRowHeight(ARow);
    // The text height plus an eighth as leading, two G8 margins and the spacing: h = 40, G8 = 4
    // and spacing 2 give 40 + 5 + 8 + 2 = 55.
    const int pitch = h + h / 8 + 2 * run.G8 + ps->RowSpacing();
    // run.P counts pages from 0 while the page range counts from 1, hence the + 1.
    if (!run.Drawing() || !run.PageInRange(run.P + 1) || ARow < 0 || ARow >= RowCount()) {
        printScale_ = 1.0;
        return pitch;
    }
    TCanvas* cv = run.Canvas;
    const int lastCol = std::min(LastCol, ColCount() - 1);
    // pc runs over display columns, which index the printed positions and widths; c is the real
    // column, which the cell and merge queries take.
    for (int pc = std::max(FirstCol, 0); pc <= lastCol; ++pc) {
        if (!IsPrintCol(pc)) continue;
        const int c = RemapCol(pc);
        // ext holds the extra columns and rows the cell spans, so 0 by 0 is an ordinary cell.
        const TPoint ext = CellExt(c, ARow);
        int C = 0;
        // Spanned columns add their widths and gaps: 200 and 300 with a gap of 10 make 520. The
        // size test stops a span that runs past the last printed column.
        for (int k = 0; k <= ext.X && std::size_t(pc + k) < printColWidths_.size(); ++k)
            C += printColWidths_[std::size_t(pc + k)] + run.CG;
        int w = (ext.Y + 1) * pitch;
        // With fixed row heights a vertical span adds up the height of each row it covers instead
        // of multiplying this row's pitch, as those rows may differ. A row of 22 pixels at PX =
        // 2.5 counts (22 - 4) * 2.5 = 45, then 5 for the eighth, plus margins and spacing.
        if (ps->NoAutoSizeRow() && ext.Y > 0) {
            w = 0;
            for (int r = ARow; r <= ARow + ext.Y && r < RowCount(); ++r) {
                const int v = int((RowHeights(r) - 4) * run.PX);
                w += v + v / 8 + 2 * run.G8 + ps->RowSpacing();
            }
        } else if (ps->NoAutoSizeRow()) {
            w = pitch;
        }
        const int xL = printColPos_[std::size_t(pc)];
        int xR = xL + C;
        const int yT = Y;
        // Y grows upwards, so the cell's bottom is its top minus its height.
        int yB = Y - w;
        // Only the base cell of a merge paints, over the whole span. The covered cells go straight
        // on to their borders and so do not wipe out what the base has printed.
        if (IsBaseCell(c, ARow)) PrintCell(pc, ARow, Y, pitch, TRect{xL, yT, xR, yB}, C, w);

        // Borders, base cell or not.
        PrintDetail::TCanvasStateSaver penBack(cv);
        TCellBorders borders;
        switch (ps->Borders()) {
            case pbSingle:
            case pbDouble: borders << cbTop << cbLeft << cbRight << cbBottom; break;
            case pbVertical:
            case pbAroundVertical: borders << cbLeft << cbRight; break;
            case pbHorizontal:
            case pbAroundHorizontal: borders << cbTop << cbBottom; break;
            default: break;
        }
        // A merge shares its outline among its cells. With single borders and two columns merged,
        // the base drops left and right, then gets its left back below and keeps top, left and
        // bottom. The covered cell, with no span of its own, drops its left and draws the right
        // edge. Vertical merges work the same way with top and bottom.
        if (ext.X > 0) borders >> cbLeft >> cbRight;
        if (ext.Y > 0) borders >> cbTop >> cbBottom;
        if (IsYMergedCell(c, ARow) && ext.Y == 0) borders >> cbTop;
        if (IsXMergedCell(c, ARow) && ext.X == 0) borders >> cbLeft;
        if (IsBaseCell(c, ARow) && (ps->Borders() == pbSingle || ps->Borders() == pbDouble))
            borders << cbTop << cbLeft;
        GetCellPrintBorder(c, ARow, cv->Pen(), borders);
        // A span that reaches into the footer is cut to this one row and stays open below. With B
        // = -2970 and a footer of 100 the limit is -2870, so a bottom at -2900 is cut. This
        // follows the handler, so a bottom border it asked for is dropped too.
        if (yB < run.B + ps->FooterSize()) {
            yB = Y - pitch;
            borders >> cbBottom;
        }
        // A cell wider than the page ends where the strip ends, at the position after its last
        // column K; printColPos_ must therefore hold an entry for K + 1.
        if (run.W < xR) xR = printColPos_[std::size_t(run.K + 1)];
        const auto line = [&](int x0, int y0, int x1, int y1) {
            cv->MoveTo(x0, y0);
            cv->LineTo(x1, y1);
        };
        if (borders.Contains(cbLeft)) line(xL, yT, xL, yB);
        if (borders.Contains(cbRight)) line(xR, yT, xR, yB);
        if (borders.Contains(cbTop)) line(xL, yT, xR, yT);
        if (borders.Contains(cbBottom)) line(xL, yB, xR, yB);
    }
    printScale_ = 1.0;
    return pitch;
}

namespace {

// The bitmap as device-independent bits stretched over R with the raster operation: how
// every cell picture reaches the page.
void DrawStretchedDIB(TCanvas* Canvas, const TRect& R, TBitmap* Bitmap, DWORD Rop) {
    DWORD infoSize = 0, imageSize = 0;
    GetDIBSizes(Bitmap, infoSize, imageSize);
    if (infoSize == 0 || imageSize == 0) return;
    // The byte counts are rounded up to whole 32-bit words, so 41 bytes take 11 words, and the
    // header and pixels start on a suitable boundary.
    std::vector<std::uint32_t> info((infoSize + 3) / 4), bits((imageSize + 3) / 4);
    if (!GetDIB(Bitmap, nullptr, info.data(), bits.data())) return;
    const auto* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
    // Bottom - Top is negative on the page, and in this mapping that keeps the picture upright:
    // -100 to -300 gives -200. A bitmap stored top-down has a negative biHeight, so the source
    // height is taken without its sign.
    StretchDIBits(Canvas, R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, 0, 0, bi->bmiHeader.biWidth,
                  std::abs(bi->bmiHeader.biHeight), bits.data(), bi, DIB_RGB_COLORS, Rop);
}

// A picture of W x H pixels on the cell's background, made by Paint, then stretched over R.
template <typename F>
void PrintOnBackground(TCanvas* Canvas, const TRect& R, int W, int H, F Paint) {
    if (W <= 0 || H <= 0) return;
    TBitmap bmp(W, H, pf24bit);
    // The brush still has the cell's colour here, so pixels that Paint leaves alone blend in with
    // the cell.
    bmp.Canvas()->Brush()->SetColor(Canvas->Brush()->Color());
    bmp.Canvas()->FillRect(TRect{0, 0, W, H});
    Paint(bmp.Canvas());
    DrawStretchedDIB(Canvas, R, &bmp, SRCCOPY);
}

}  // namespace

// Draws the picture of one cell into gr, which PrintCell has placed in 0.1 mm. The type of the
// object behind CellBitmap depends on CellType, so each case casts it and draws nothing if the
// cast fails. gr is a copy that the cases may alter; TextRight matters only to the progress bar.
void ZIzeDavudaVeda::PrintCellGraphic(TCellGraphic* g, int c, int ARow, TRect gr, const TRect& Cell,
                                      int TextRight) {
    TPrintRun& run = *printRun_;
    TCanvas* cv = run.Canvas;
    const auto scaled = [&](int v) { return int(Round(v * run.PX)); };
    TCustomImageList* images = ImageList();
    const auto listImage = [&](int index, const TRect& r) {
        // A missing image list or an index outside it prints nothing; data cells can easily give
        // such an index.
        if (!images || index < 0 || index >= images->Count()) return;
        PrintOnBackground(cv, r, images->Width(), images->Height(),
                          [&](TCanvas* b) { images->Draw(b, 0, 0, index, true); });
    };
    const auto picture = [&](TGraphic* graphic) {
        if (graphic && !graphic->Empty())
            PrintOnBackground(cv, gr, graphic->Width(), graphic->Height(), [&](TCanvas* b) { b->Draw(0, 0, graphic); });
    };
    switch (g->CellType) {
        case ctBitmap:
            if (auto* bmp = dynamic_cast<TBitmap*>(g->CellBitmap); bmp && !bmp->Empty())
                DrawStretchedDIB(cv, gr, bmp, SRCCOPY);
            break;
        case ctIcon:
            if (auto* icon = dynamic_cast<TIcon*>(g->CellIcon); icon && !icon->Empty()) {
                // A page cannot take the icon's clear pixels: its mask, then its colours over it.
                TBitmap mask, colours;
                if (GetIconInfo(icon->Handle(), &mask, &colours)) {
                    // The order matters: the mask lays black where the icon is solid, and XOR over
                    // black leaves the icon's own colours.
                    DrawStretchedDIB(cv, gr, &mask, SRCCOPY);
                    DrawStretchedDIB(cv, gr, &colours, SRCINVERT);
                }
            }
            break;
        case ctImageList:
            listImage(g->CellIndex, gr);
            break;
        case ctDataImage:
            listImage(DataImageIndex(c, ARow, g), gr);
            break;
        case ctImages:
            if (auto* list = dynamic_cast<TIntList*>(g->CellBitmap); list && images) {
                // Side by side, or one under the other down the page.
                const int stepX = scaled(images->Width()), stepY = scaled(images->Height());
                // Each image is placed from gr's own edge, not from the one before. At 16 pixels
                // and PX = 2.5 the step is 40, so the third image starts 80 to the right, or 80
                // further down.
                for (int i = 0; i < list->Count(); ++i) {
                    TRect part = gr;
                    if (g->CellBoolean) {
                        part.Left = gr.Left + i * stepX;
                        part.Right = part.Left + stepX;
                    } else {
                        part.Top = gr.Top - i * stepY;
                        part.Bottom = part.Top - stepY;
                    }
                    listImage(list->Items(i), part);
                }
            }
            break;
        case ctPicture:
            if (auto* pic = dynamic_cast<TPicture*>(g->CellBitmap)) picture(pic->Graphic());
            break;
        case ctFilePicture:
            if (auto* file = dynamic_cast<TFilePicture*>(g->CellBitmap); file && !file->Filename().empty()) {
                TPicture pic;
                pic.LoadFromFile(file->Filename());  // an unreadable file fails the print
                picture(pic.Graphic());
            }
            break;
        case ctCheckBox:
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctRowCheckBox: {
            const TPoint gs = GetCellGraphicSize(c, ARow);
            // The box takes its own height from the top of gr, so an alignment that fills the cell
            // does not stretch it downwards.
            gr.Bottom = gr.Top - scaled(gs.Y);
            bool checked = false;
            GetCheckBoxState(c, ARow, checked);
            unsigned st = DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0u);
            if (controlLook_->ControlStyle() == TControlLook::csFlat) st |= DFCS_FLAT;
            DrawFrameControl(cv, &gr, DFC_BUTTON, st);
            break;
        }
        case ctProgress: {
            // The bar runs to the text's end and stays within its row.
            gr.Right = TextRight;
            // Since y grows upwards, min keeps the top from rising above the cell and max keeps
            // the bottom from sinking below it.
            gr.Top = std::min(gr.Top, Cell.Top);
            gr.Bottom = std::max(gr.Bottom, Cell.Bottom);
            PrintDetail::TCanvasStateSaver saved(cv);
            DrawProgressBar(cv, c, ARow, g, gr, run.PX);
            break;
        }
        case ctProgressPie: {
            PrintDetail::TCanvasStateSaver saved(cv);
            // For this type the CellBitmap field carries a colour, not an object, and ColorOf
            // reads it back.
            RorArar::DrawProgressPie(cv, gr, TCellGraphic::ColorOf(g->CellBitmap), g->CellAngle, true);
            break;
        }
        default: break;
    }
}

// Paints one base cell: background, then text by its kind, then the picture, then the custom draw
// event. PrintRow draws the borders afterwards, so they lie on top. PC is the display column.
// Cell, CellW and CellH cover the whole span, while Pitch is the height of a single row.
void ZIzeDavudaVeda::PrintCell(int PC, int ARow, int Y, int Pitch, const TRect& Cell, int CellW, int CellH) {
    TPrintRun& run = *printRun_;
    TPrintSettings* ps = printSettings_.get();
    TCanvas* cv = run.Canvas;
    const int c = RemapCol(PC);
    int xL = Cell.Left, xR = Cell.Right;
    const int yT = Cell.Top, yB = Cell.Bottom;
    // The custom draw event gets the full width of a span but the height of one row.
    TRect customRect{xL, Y, xR, Y - Pitch};
    {
        // The block ends before the event is raised, so the handler starts with the canvas as it
        // was, not with this cell's font and colours.
        PrintDetail::TCanvasStateSaver saved(cv);
        TFont font;
        font.Assign(cv->Font());
        font.SetSize(run.FontSize);
        TBrush brush;
        brush.Assign(cv->Brush());
        TGridDrawState state;
        TColor colorTo = clNone;
        TAlignment HA = taLeftJustify;
        TVAlignment VA = vtaTop;
        bool WW = false;
        GetVisualProperties(c, ARow, state, true, false, false, &brush, colorTo, &font, HA, VA, WW);
        cv->Brush()->Assign(&brush);
        cv->Font()->Assign(&font);
        cv->Font()->SetHeight(MapFontHeight(font.Size()));
        SetTextColor(cv, ColorToRGB(font.Color()));

        AnsiString text = HasDataCell(c, ARow) ? AnsiString() : GetFormattedCell(c, ARow);
        RorArar::TTextType kind = RorArar::TextType(text, FEnableHTML);
        if (kind == RorArar::ttFormula) {
            text = CalcCell(c, ARow);
            // The result counts as plain text from here on, even if it looks like markup.
            kind = RorArar::ttText;
        }
        const TColor penColor = cv->Pen()->Color();
        // A pen in the fill colour hides the rectangle's outline; the visible borders are
        // PrintRow's business.
        cv->Pen()->SetColor(cv->Brush()->Color());
        cv->Rectangle(xL, yT, xR, yB);
        cv->Pen()->SetColor(penColor);

        const Word al = GetCellAlignment(c, ARow);
        // The low byte of the cell's alignment is the horizontal part. It places the text, while
        // HA from the visual properties places a lone check box.
        const TAlignment AL = TAlignment(al & 0xFF);
        const std::vector<AnsiString> lines = CellLines(this, text);
        int t = cv->TextHeight("gh") + ps->RowSpacing();
        // The line height with an eighth of leading: 40 with no spacing becomes 45.
        t += int(unsigned(t) / 8u);
        int u = 0;
        for (const AnsiString& l : lines) u = std::max(u, cv->TextWidth(l));
        int angle = 0;
        const bool rotated = IsRotated(c, ARow, angle);
        int ex1 = 0, ex2 = 0, ex3 = 0, ex4 = 0;
        // Widths and heights were taken from the upright font above; turning it comes after. For u
        // = 200 and t = 50 at 45 degrees the shares are 141, 35, 141 and 35, and t becomes the box
        // height, 141 + 35 = 176.
        if (rotated) {
            cv->Font()->SetOrientation(10 * angle);
            const double a = Rad(angle);
            ex1 = int(std::fabs(std::cos(a) * u));
            ex2 = int(std::fabs(std::sin(a) * t));
            ex3 = int(std::fabs(std::sin(a) * u));
            ex4 = int(std::fabs(std::cos(a) * t));
            t = ex3 + ex4;
        }

        // The check box of an empty check cell, or a picture, before the text.
        TRect textRect{xL, yT, xR, yB};
        TCellGraphic* g = ps->PrintGraphics() ? GetCellGraphic(c, ARow) : nullptr;
        TRect gr{};
        if (g) {
            const TPoint gs = GetPrintGraphicSize(c, ARow, CellW, CellH, run.PX);
            const int gw = int(Round(gs.X * run.PX)), gh = int(Round(gs.Y * run.PX));
            // A picture at the left or right narrows the text's rectangle by its width. Centred
            // and full ones leave it alone, so text and picture may overlap.
            switch (g->CellHAlign) {
                case haLeft:
                case haBeforeText:
                    gr.Left = xL + int(Round(run.PX));
                    gr.Right = gr.Left + gw;
                    textRect.Left = gr.Right;
                    break;
                case haRight:
                case haAfterText:
                    gr.Right = xR;
                    gr.Left = xR - gw;
                    textRect.Right = gr.Left;
                    break;
                case haCenter:
                    gr.Left = xL + (CellW - gw) / 2;
                    gr.Right = gr.Left + gw;
                    break;
                case haFull:
                    gr.Left = xL;
                    gr.Right = xR;
                    break;
            }
            // Heights are subtracted going down: a centred picture 40 high in a cell 200 high with
            // its top at -100 runs from -180 to -220.
            switch (g->CellVAlign) {
                case vaTop: gr.Top = yT; gr.Bottom = yT - gh; break;
                case vaBottom: gr.Top = yB + gh; gr.Bottom = yB; break;
                case vaCenter: gr.Top = yT - (CellH - gh) / 2; gr.Bottom = gr.Top - gh; break;
                case vaUnderText: gr.Top = yB + gh; gr.Bottom = yB; textRect.Bottom = yB + gh; break;
                case vaAboveText: gr.Top = yT; gr.Bottom = yT - gh; textRect.Top = yT - gh; break;
                case vaFull: gr.Top = yT; gr.Bottom = yB; break;
            }
            const bool check = g->CellType == ctCheckBox || g->CellType == ctDataCheckBox ||
                               g->CellType == ctVirtCheckBox || g->CellType == ctRowCheckBox;
            // A check box with no text follows the cell's own alignment; for left alignment it
            // stays where the picture placement put it.
            if (check && text.empty()) {
                if (HA == taRightJustify) {
                    gr.Right = textRect.Right;
                    gr.Left = gr.Right - gw;
                } else if (HA == taCenter) {
                    gr.Left = printColPos_[std::size_t(PC)] + (CellW - gw) / 2;
                    gr.Right = gr.Left + gw;
                }
            }
        }

        // The same cut at the strip's end that PrintRow applies to borders, so text and frame stop
        // together.
        const auto clipRight = [&](int& right) {
            if (run.W < right) right = printColPos_[std::size_t(run.K + 1)];
        };
        const int px2 = int(Round(2 * run.PX));
        if (kind == RorArar::ttHTML) {
            TPoint pts[2] = {{textRect.Left, textRect.Top}, {textRect.Right, textRect.Bottom}};
            // The corners are converted while the mapping is still on; after the switch to
            // MM_TEXT, LPtoDP would leave them unchanged.
            LPtoDP(cv, pts, 2);
            SetMapMode(cv, MM_TEXT);
            const int size = cv->Font()->Size();
            cv->Font()->SetSize(int(run.FontSize * run.F));
            cv->Brush()->SetStyle(bsClear);
            TRect dr{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
            PrintDetail::DrawHtml(this, cv, text, dr, false, true, true, !FEnhTextSize, run.RF);
            SetMapMode(cv, MM_LOMETRIC);
            cv->Font()->SetSize(size);
            // The height in mapped units is set again once MM_LOMETRIC is back, because the font
            // was resized in pixel mode.
            cv->Font()->SetHeight(MapFontHeight(font.Size()));
            cv->Brush()->SetStyle(bsSolid);
        } else if (kind == RorArar::ttRTF) {
            cv->Brush()->SetStyle(bsClear);
            RTFPaint(c, ARow, cv, textRect);
            cv->Brush()->SetStyle(bsSolid);
        } else if (kind == RorArar::ttUnicode) {
            TRect r = textRect;
            clipRight(r.Right);
            cv->TextRect(r, r.Left, r.Top, AnsiString());
            r.Left += px2;
            unsigned flags = DT_NOPREFIX;
            if (AL == taRightJustify) flags |= DT_RIGHT;
            else if (AL == taCenter) flags |= DT_CENTER;
            if (WW) flags |= DT_WORDBREAK;
            // Wide text is read from the cell again; the AnsiString in text served only to
            // recognise the kind.
            DrawTextW(cv, GetWideCells(c, ARow), -1, &r, flags);
        } else if (WW && ps->NoAutoSize() && !rotated) {
            TRect r = textRect;
            clipRight(r.Right);
            cv->TextRect(r, r.Left, r.Top, AnsiString());
            r.Left += px2;
            unsigned flags = DT_WORDBREAK | DT_EDITCONTROL | DT_EXPANDTABS | DT_NOPREFIX;
            if (AL == taRightJustify) {
                flags |= DT_RIGHT;
                r.Right -= 4;
            } else if (AL == taCenter) {
                flags |= DT_CENTER;
                r.Left += 4;
                r.Right -= 4;
            } else {
                r.Left += 4;
            }
            DrawText(cv, text, -1, &r, DrawTextBiDiModeFlags(flags));
        } else if (lines.size() == 1) {
            TRect cellRect{xL, yT, xR, yB};
            clipRight(cellRect.Right);
            TRect tr{textRect.Left, yT, textRect.Right, yT - Pitch - ps->RowSpacing()};
            clipRight(tr.Right);
            const AnsiString& line = lines.front();
            if (rotated) {
                const TPoint ext = CellExt(c, ARow);
                // In a vertical merge the placing rectangle moves down to the last spanned row:
                // two extra rows at a pitch of 55 and spacing 2 shift it by 114. Clipping still
                // uses the whole cell.
                if (IsYMergedCell(c, ARow)) {
                    tr.Top -= ext.Y * (ps->RowSpacing() + Pitch);
                    tr.Bottom -= ext.Y * (ps->RowSpacing() + Pitch);
                }
                // The vertical shares are passed negative because down the page is negative y.
                PlaceRotatedText(tr, AL, VA, -ex4, -ex3, ex2, ex1, angle);
                cv->TextRect(cellRect, tr.Left, tr.Top, line);
            } else if (FEnhTextSize && ps->NoAutoSize()) {
                unsigned flags = DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | DT_SINGLELINE;
                if (AL == taRightJustify) flags |= DT_RIGHT;
                else if (AL == taCenter) flags |= DT_CENTER;
                // The ellipsis is fitted to the whole cell, shifted by the grid's text offset,
                // rather than to the inset rectangle used below.
                cellRect.Left += xyOffset_.X;
                cellRect.Top = xyOffset_.Y + tr.Top;
                DrawText(cv, line, -1, &cellRect, flags);
            } else {
                unsigned flags = DT_EDITCONTROL | DT_NOPREFIX | DT_SINGLELINE;
                if (AL == taRightJustify) {
                    flags |= DT_RIGHT;
                    tr.Right -= 4;
                } else if (AL == taCenter) {
                    flags |= DT_CENTER;
                    tr.Left += 4;
                    tr.Right -= 4;
                } else {
                    tr.Left += 4;
                }
                DrawText(cv, line, -1, &tr, flags);
            }
        } else {
            const int n = int(lines.size());
            int V0 = 0;
            // The free height of one row goes above the lines: a pitch of 200 with two lines of 45
            // leaves 110, so centring starts 55 down and bottom alignment 110. Merged cells start
            // at the top.
            if (VA == vtaCenter) V0 = (Pitch - (t - ps->RowSpacing()) * n) / 2;
            else if (VA == vtaBottom) V0 = Pitch - (t - ps->RowSpacing()) * n;
            if (IsMergedCell(c, ARow)) V0 = 0;
            TRect cellRect{xL, yT, xR, yB};
            int y = yT;
            bool firstLine = true;
            for (const AnsiString& line : lines) {
                const int tw = cv->TextWidth(line);
                const int x = AL == taRightJustify ? xR - 4 - tw : AL == taCenter ? xL + (xR - xL - tw) / 2 : xL + 4;
                cv->TextRect(cellRect, x, y - V0, line);
                // The offset is moved into y after the first line. With the top at -100 and V0 =
                // 55 the first line is at -155, y becomes -155 and then -200 for the second. A
                // negative V0, from text taller than the row, is instead applied to each line,
                // which gives the same spacing.
                if (firstLine && V0 > 0) {
                    y -= V0;
                    V0 = 0;
                }
                firstLine = false;
                y -= t - ps->RowSpacing();
            }
        }

        // The picture is drawn after the text, so where the two overlap it lies on top.
        if (g) {
            int textRight = textRect.Right;
            clipRight(textRight);
            PrintCellGraphic(g, c, ARow, gr, TRect{xL, yT, xR, yB}, textRight);
        }
        if (rotated) cv->Font()->SetOrientation(0);
        customRect.Left = xL;
        customRect.Right = xR;
    }
    if (OnCustomCellDraw) {
        TPoint pts[2] = {{customRect.Left, customRect.Top}, {customRect.Right, customRect.Bottom}};
        // The handler draws in pixels: the corners are converted before the mapping is switched
        // off, and the mapping and font size are put back afterwards because the borders and the
        // next cells are laid out in 0.1 mm.
        LPtoDP(cv, pts, 2);
        SetMapMode(cv, MM_TEXT);
        const int size = cv->Font()->Size();
        cv->Font()->SetSize(run.FontSize);
        OnCustomCellDraw(this, cv, c, ARow, TGridDrawState{}, TRect{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y}, true);
        SetMapMode(cv, MM_LOMETRIC);
        cv->Font()->SetSize(size);
    }
}
