// Printing: the page layout (column strips, pages of rows, header and footer, outer
// borders, the print events) and the entry points that print, preview and draw.
#include <algorithm>

#include "grid/DarAvod.h"
#include "grid/DarAvod_print.h"
#include "grid/RorArar.h"
#include "platform/controls/Printers.h"
#include "platform/rtl/DateTime.h"

using PrintDetail::IsTop;
using PrintDetail::IsBottom;

// Converts a point size to a font height in 0.1 mm, the unit of MM_LOMETRIC: 10 points give 2540 /
// 72 = 35, so -35 at scale 1 and -17 at scale 0.5. The minus sign asks for character height rather
// than line height. Since printScale_ is read here, callers must set it before sizing a font and
// put it back to 1.0 afterwards.
int ZIzeDavudaVeda::MapFontHeight(int Size) const {
    return -int((Size * 254) / 72 * printScale_);
}

// Goes from 0.1 mm back to points and leaves printScale_ out. The division truncates: 36 gives
// 2592 / 254 = 10.
int ZIzeDavudaVeda::MapFontSize(int Height) const { return (Height * 72) / 254; }

// Decides whether a row of the range is printed. Without SelectedOnly each row passes; with
// disjunct selection the row's own flag counts, looked up under its RemapRowInv index when the
// selection is persistent; otherwise the row must lie within the selection rectangle, both ends
// included.
bool ZIzeDavudaVeda::IsPrintRow(int ARow) {
    if (!printRun_->SelectedOnly) return true;
    if (mouseActions_->DisjunctRowSelect())
        return GetRowSelect(mouseActions_->RowSelectPersistent() ? RemapRowInv(ARow) : ARow);
    const TGridRect s = Selection();
    return s.Top <= ARow && ARow <= s.Bottom;
}

bool ZIzeDavudaVeda::IsPrintCol(int ACol) {
    if (!printRun_->SelectedOnly) return true;
    if (mouseActions_->DisjunctColSelect()) return GetColSelect(ACol);
    const TGridRect s = Selection();
    return s.Left <= ACol && ACol <= s.Right;
}

// Fills printColWidths_ for the range in 0.1 mm, before any fit to page. Columns that fail
// IsPrintCol keep the 0 set at the start, so later sums and positions can use their entry as it
// is.
void ZIzeDavudaVeda::CalcPrintColWidths() {
    TPrintRun& run = *printRun_;
    const TGridRect& R = run.Range;
    TPrintSettings* ps = printSettings_.get();
    for (int c = R.Left; c <= R.Right; ++c) printColWidths_[std::size_t(c)] = 0;
    if (ps->NoAutoSize()) {
        // Takes the screen width less 4 pixels, times PX. At 96 dpi PX is 254 / 96 = 2.646, so a
        // 64 pixel column becomes 60 * 2.646, rounded to 159.
        for (int c = R.Left; c <= R.Right; ++c)
            if (IsPrintCol(c)) printColWidths_[std::size_t(c)] = int(Round((ColWidths(c) - 4) * run.PX));
        return;
    }
    auto measure = [&](int r) {
        for (int c = R.Left; c <= R.Right; ++c) {
            if (!IsPrintCol(c)) continue;
            const int rc = RemapCol(c);
            const int w = ps->UseFixedWidth() ? ps->FixedWidth() : GetPrintCellSize(rc, r).X;
            int& cw = printColWidths_[std::size_t(c)];
            // A horizontally merged cell spreads over several columns, so its text must not widen
            // this one.
            if (w > cw && !IsXMergedCell(rc, r)) cw = w;
        }
    };
    // Repeated fixed rows may lie outside the range but still appear on its pages, so their texts
    // count too. Rows measured twice do no harm, as the largest width wins.
    if (ps->RepeatFixedRows())
        for (int r = 0; r < TBaseGrid::FixedRows() && r < RowCount(); ++r) measure(r);
    for (int r = R.Top; r <= R.Bottom; ++r) measure(r);
}

// Returns a row's height in 0.1 mm and remembers the last computed row in the run, because
// BuildPages asks for the next row's height before that row is printed. A hit in this cache also
// spares a second OnPrintSetRowHeight for the row. BuildPages can ask for the row just past the
// grid; unless a fixed height is set, that gives 0.
int ZIzeDavudaVeda::GetPrintRowHeight(int ARow) {
    TPrintRun& run = *printRun_;
    if (run.CacheRow == ARow) return run.CacheHeight;
    TPrintSettings* ps = printSettings_.get();
    if (ps->NoAutoSizeRow()) {
        if (ARow < 0 || ARow >= RowCount()) return 0;
        return int(Round((RowHeights(ARow) - 4) * run.PX));
    }
    int h = 0;
    if (ps->UseFixedHeight()) {
        h = ps->FixedHeight();
    } else if (ARow >= 0 && ARow < RowCount()) {
        int last = 0;
        for (int c = run.Range.Left; c <= run.Range.Right; ++c) {
            // Heights are measured at the fitted scale, whereas CalcPrintColWidths runs at 1.0,
            // before the scale is known.
            printScale_ = run.F;
            const int rc = RemapCol(c);
            last = GetPrintCellSize(rc, ARow).Y;
            if (last > h && !IsYMergedCell(rc, ARow)) h = last;
        }
        printScale_ = 1.0;
        // If no cell set a height, for instance because all are merged vertically, the last
        // column's cell decides, so that the row does not collapse to nothing.
        if (h == 0) h = last;
        if (OnPrintSetRowHeight) OnPrintSetRowHeight(this, ARow, h);
    }
    run.CacheRow = ARow;
    run.CacheHeight = h;
    return h;
}

// Works out the space kept free at the top (HB) and at the bottom (FR), both as positive
// distances. With a header size of 50, a line height HH of 40, G8 of 4 and a three-line title at
// the top, HB is 4 + 40 + 50 + 2 * 40 = 174.
void ZIzeDavudaVeda::ComputeHeaderFooterSpace() {
    TPrintRun& run = *printRun_;
    TPrintSettings* ps = printSettings_.get();
    const TPrintPosition items[] = {ps->Time(), ps->Date(), ps->PageNr(), ps->Title()};
    const int extraLines = ps->TitleLines()->Count() > 0 ? ps->TitleLines()->Count() - 1 : 0;
    if (std::any_of(std::begin(items), std::end(items), IsTop)) {
        run.HB = run.G8 + run.HH + ps->HeaderSize();
        if (IsTop(ps->Title())) run.HB += extraLines * run.HH;
    } else {
        run.HB = ps->HeaderSize();
    }
    if (std::any_of(std::begin(items), std::end(items), IsBottom)) {
        run.FR = 2 * run.G8 + 2 * run.FH + ps->FooterSize();
        if (IsBottom(ps->Title())) run.FR += extraLines * run.FH;
    } else {
        // One footer line and its gap stay reserved even when no item is placed at the bottom.
        run.FR = run.G8 + run.FH + ps->FooterSize();
    }
}

AnsiString ZIzeDavudaVeda::PrintPageNumber() {
    const TPrintRun& run = *printRun_;
    TPrintSettings* ps = printSettings_.get();
    // Once the columns need more than one strip, the number reads page within strip, then strip:
    // the second page of the third strip is "2-3". Otherwise it is a running number, with the
    // total after the separator if there is more than one page, such as "2/3".
    if (run.Several) return IntToStr(run.Q + 1) + "-" + IntToStr(run.S);
    if (!ps->PageNumSep().empty() && run.NrOfPages > 1)
        return IntToStr(run.P + ps->PageNumberOffset() + 1) + ps->PageNumSep() +
               IntToStr(run.NrOfPages + ps->MaxPagesOffset());
    return IntToStr(run.P + ps->PageNumberOffset() + 1);
}

// Draws the header and footer texts of the current page, and does nothing in a counting pass or
// for a page outside the range. P counts from 0, hence P + 1 as the page number.
void ZIzeDavudaVeda::PrintHeaderFooter() {
    TPrintRun& run = *printRun_;
    if (!run.Drawing() || !run.PageInRange(run.P + 1)) return;
    TPrintSettings* ps = printSettings_.get();
    TCanvas* cv = run.Canvas;
    printScale_ = run.F;
    // Puts the scale back to 1.0 on each way out, exceptions included; code that measures at scale
    // 1 relies on it.
    struct TScaleBack {
        double& s;
        ~TScaleBack() { s = 1.0; }
    } scaleBack{printScale_};

    // Texts by position: TopLeft, TopRight, TopCenter, BottomLeft, BottomRight, BottomCenter.
    AnsiString texts[7];
    auto add = [&](TPrintPosition pos, const AnsiString& item) {
        if (pos == ppNone) return;
        AnsiString& t = texts[pos];
        // Left positions put later items in front, the others append them. Time, date and page
        // number sharing the left corner therefore read page number, date, time, while on the
        // right they read time, date, page number.
        if (pos == ppTopLeft || pos == ppBottomLeft) t = item + " " + t;
        else t = t + " " + item;
    };
    add(ps->Time(), FormatDateTime("hh:nn", Now()));
    add(ps->Date(), FormatDateTime(ps->DateFormat(), Now()));
    add(ps->PageNr(), ps->PagePrefix() + " " + PrintPageNumber() + " " + ps->PageSuffix());
    AnsiString htmlTitle;
    // TitleText takes precedence over TitleLines. Title lines recognised as HTML are kept whole
    // for drawHtml; of plain ones just the first joins the other items here, and extraTitleLines
    // draws the rest.
    if (!ps->TitleText().empty()) {
        add(ps->Title(), ps->TitleText());
    } else if (ps->TitleLines()->Count() > 0) {
        const AnsiString all = RorArar::StringListToText(ps->TitleLines());
        if (RorArar::TextType(all, FEnableHTML) == RorArar::ttHTML) htmlTitle = all;
        else add(ps->Title(), ps->TitleLines()->Get(0));
    }

    PrintDetail::TCanvasStateSaver saved(cv);
    cv->Brush()->SetStyle(bsClear);
    const int W = run.W;
    auto place = [&](const AnsiString& t, int pos) {
        const int tw = cv->TextWidth(t);
        if (pos == ppTopLeft || pos == ppBottomLeft) return run.LS;
        if (pos == ppTopRight || pos == ppBottomRight) return W - tw - ps->RightSize() - 20;
        return (W - tw) / 2;
    };
    // Title lines after the first go below the first line, at the title's place.
    auto extraTitleLines = [&](int y, int step) {
        if (!htmlTitle.empty() || ps->TitleLines()->Count() < 2) return;
        for (int i = 1; i < ps->TitleLines()->Count(); ++i) {
            // In MM_LOMETRIC y grows upwards, so moving down a line means subtracting.
            y -= step;
            const AnsiString line = ps->TitleLines()->Get(i);
            cv->TextOut(place(line, ps->Title()), y, line);
        }
    };
    auto drawHtml = [&](TRect r, TFont* font) {
        TPoint pts[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
        // The corners must be converted while MM_LOMETRIC is still set, because the HTML is drawn
        // in device pixels under MM_TEXT. Afterwards the mapping mode and font size go back to
        // what the remaining texts expect.
        LPtoDP(cv, pts, 2);
        SetMapMode(cv, MM_TEXT);
        const int size = cv->Font()->Size();
        cv->Font()->SetSize(font->Size());
        TRect dr{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
        PrintDetail::DrawHtml(this, cv, htmlTitle, dr, false, true, true, true, run.RF);
        SetMapMode(cv, MM_LOMETRIC);
        cv->Font()->SetSize(size);
    };

    cv->Font()->Assign(ps->HeaderFont());
    cv->Font()->SetHeight(MapFontHeight(ps->HeaderFont()->Size()));
    for (int pos : {ppTopLeft, ppTopRight, ppTopCenter})
        if (!texts[pos].empty()) cv->TextOut(place(texts[pos], pos), -ps->HeaderSize(), texts[pos]);
    if (IsTop(ps->Title())) extraTitleLines(-ps->HeaderSize(), cv->TextHeight("gh"));
    // The HTML title gets the header block below the header's top.
    if (!htmlTitle.empty() && IsTop(ps->Title())) drawHtml(TRect{run.LS, -ps->HeaderSize(), W, -run.HB}, ps->HeaderFont());

    cv->Font()->Assign(ps->FooterFont());
    cv->Font()->SetHeight(MapFontHeight(ps->FooterFont()->Size()));
    // B is the negative y of the page bottom, so adding moves up. With B = -2970, FH = 40, G8 = 4
    // and a footer size of 50 the footer starts at -2876, below the row limit B + FR = -2832.
    const int yF = run.B + run.FH + run.G8 + ps->FooterSize();
    for (int pos : {ppBottomLeft, ppBottomRight, ppBottomCenter})
        if (!texts[pos].empty()) cv->TextOut(place(texts[pos], pos), yF, texts[pos]);
    if (IsBottom(ps->Title())) extraTitleLines(yF, cv->TextHeight("gh"));
    if (!htmlTitle.empty() && IsBottom(ps->Title()))
        drawHtml(TRect{run.LS, run.B + ps->FooterSize(), W, run.B}, ps->FooterFont());
}

// Draws the outer borders of the page just filled. It needs the positions of the current strip and
// the old value of P, so BuildPages calls it before NewPrintPage and before P is raised.
void ZIzeDavudaVeda::EndPrintPage(int FirstCol, int LastCol, int Y) {
    TPrintRun& run = *printRun_;
    if (!run.Drawing() || !run.PageInRange(run.P + 1)) return;
    TCanvas* cv = run.Canvas;
    TPrintSettings* ps = printSettings_.get();
    const TPrintBorders b = ps->Borders();
    const int x0 = run.RepeatCols ? printColPos_[0] : printColPos_[std::size_t(FirstCol)];
    const int x1 = printColPos_[std::size_t(LastCol + 1)];
    // This is the y at which BuildPages starts the first row; the two must stay in step, or the
    // frame no longer meets the rows.
    const int yTop = -run.HB - ps->TitleSpacing();
    const int yEnd = Y + run.G8 / 2;
    if (b == pbAround || b == pbAroundVertical || b == pbAroundHorizontal) {
        cv->MoveTo(x0, yTop);
        cv->LineTo(x1, yTop);
        cv->LineTo(x1, yEnd);
        cv->LineTo(x0, yEnd);
        cv->LineTo(x0, yTop);
    }
    if (b == pbDouble || b == pbHorizontal || b == pbAroundHorizontal) {
        cv->MoveTo(x0, yEnd);
        cv->LineTo(x1, yEnd);
    }
    if ((b == pbDouble || b == pbVertical || b == pbAroundVertical) && run.RepeatCols) {
        for (int c = 0; c < TBaseGrid::FixedCols(); ++c) {
            cv->MoveTo(printColPos_[std::size_t(c)], yTop);
            cv->LineTo(printColPos_[std::size_t(c)], yEnd);
        }
    }
}

// Moves on to the next page while P still stands for the old one: P + 1 is the number of the page
// just finished, P + 2 that of the next.
void ZIzeDavudaVeda::NewPrintPage() {
    TPrintRun& run = *printRun_;
    if (!run.PageInRange(run.P + 2)) return;
    // Pages before the first wanted one leave no sheet behind. With printing from page 3, going
    // from page 2 to 3 keeps the sheet that BeginDoc opened, and going from 3 to 4 asks for a new
    // one.
    if (run.Method == prPrint && run.P + 1 >= printFromPage_) Printer()->NewPage();
    SetMapMode(run.Canvas, MM_LOMETRIC);
    if (run.Drawing() && OnPrintPage) OnPrintPage(this, run.Canvas, run.P + 2, run.W, run.B);
}

// Lays out the range and returns the number of pages. The same code runs for counting and for
// drawing, so both passes break pages alike; P rises for pages outside the wanted range too, which
// keeps numbers and count independent of that range. Columns are split into strips, and all rows
// of one strip are printed before the next strip begins.
int ZIzeDavudaVeda::BuildPages(TCanvas* Canvas, TPrintMethod PrintMethod, int NrOfPages, bool SelectedOnly) {
    TPrintRun run;
    run.Canvas = Canvas;
    run.Method = PrintMethod;
    run.NrOfPages = NrOfPages;
    run.SelectedOnly = SelectedOnly;
    run.FromPage = printFromPage_;
    run.ToPage = printToPage_;
    // The range within the grid: what lies beyond has no cells to print.
    run.Range = printRange_;
    run.Range.Left = std::max(run.Range.Left, 0);
    run.Range.Top = std::max(run.Range.Top, 0);
    run.Range.Right = std::min(run.Range.Right, ColCount() - 1);
    run.Range.Bottom = std::min(run.Range.Bottom, RowCount() - 1);
    const TGridRect& R = run.Range;
    // The tables hold every column of the grid, however many.
    const std::size_t cols = std::max<std::size_t>(513, std::size_t(std::max(ColCount(), 0)) + 1);
    if (printColWidths_.size() < cols) printColWidths_.resize(cols);
    if (printColPos_.size() < cols + 1) printColPos_.resize(cols + 1);

    // The run lives on this stack frame and the helpers reach it through printRun_. The former
    // pointer is restored on every exit, so none is left pointing at a dead frame.
    TPrintRun* const outer = printRun_;
    printRun_ = &run;
    TPrintSettings* ps = printSettings_.get();
    PrintDetail::TCanvasStateSaver canvasBack(Canvas);
    struct TRunBack {
        ZIzeDavudaVeda* g;
        TPrintRun* outer;
        ~TRunBack() {
            g->printRun_ = outer;
            g->printScale_ = 1.0;
        }
    } runBack{this, outer};

    // 1. Set-up.
    SetMapMode(Canvas, MM_TEXT);
    const int targetDpi = std::max(GetDeviceCaps(Canvas, LOGPIXELSX), 1);
    const int screenDpi = TBaseGrid::Canvas() ? std::max(GetDeviceCaps(TBaseGrid::Canvas(), LOGPIXELSX), 1) : 96;
    // Pixel ratio of target to screen, for the HTML drawing that works in device pixels: 600 dpi
    // against 96 gives 6.25.
    run.RF = double(targetDpi) / screenDpi;
    SetMapMode(Canvas, MM_LOMETRIC);
    printScale_ = 1.0;
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Pen()->SetStyle(ps->BorderStyle());
    // Pen widths are in 0.1 mm: 1 mm for the double border, 0.2 mm otherwise.
    Canvas->Pen()->SetWidth(ps->Borders() == pbDouble ? 10 : 2);
    Canvas->Font()->Assign(ps->HeaderFont());
    Canvas->Font()->SetHeight(MapFontHeight(ps->HeaderFont()->Size()));
    run.HH = Canvas->TextHeight("gh");
    Canvas->Font()->Assign(ps->FooterFont());
    Canvas->Font()->SetHeight(MapFontHeight(ps->FooterFont()->Size()));
    run.FH = Canvas->TextHeight("gh");
    Canvas->Font()->Assign(ps->Font());
    Canvas->Font()->SetHeight(MapFontHeight(ps->Font()->Size()));
    run.G8 = int(unsigned(Canvas->TextHeight("gh")) / 8u);
    run.FontSize = ps->Font()->Size();
    run.LS = ps->LeftSize();
    switch (PrintMethod) {
        case prPrint: {
            const TRect clip = Canvas->ClipRect();
            run.W = clip.Right - clip.Left;
            run.B = clip.Bottom;
            break;
        }
        case prCalcPrint:
            run.W = printPageRect_.Right - printPageRect_.Left;
            // PrivatePrintRect supplies the page with positive y downwards, so the bottom is
            // negated to match MM_LOMETRIC: a height of 2970 gives B = -2970.
            run.B = -printPageRect_.Bottom - printPageRect_.Top;
            break;
        case prPreview:
        case prCalcPreview: {
            TPoint pts[2] = {{printPageRect_.Left, printPageRect_.Top}, {printPageRect_.Right, printPageRect_.Bottom}};
            DPtoLP(Canvas, pts, 2);
            // This overwrites the device rectangle with logical units, so the caller has to set
            // printPageRect_ anew before another pass.
            printPageRect_ = TRect{pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
            run.W = printPageRect_.Right - printPageRect_.Left;
            run.B = printPageRect_.Bottom - printPageRect_.Top;
            break;
        }
    }
    // The target resolution cancels out, leaving 254 / screen dpi: the size of a screen pixel in
    // 0.1 mm.
    run.PX = (254.0 / targetDpi) * (double(targetDpi) / std::max(TBaseGrid::Canvas() ? GetDeviceCaps(TBaseGrid::Canvas(), LOGPIXELSX) : 96, 1));
    run.CG = ps->UseFixedWidth() ? 0 : ps->ColumnSpacing() + 20;
    run.F = 1.0;
    // An empty range, as from a grid without rows or columns, yields zero pages.
    if (R.Right < R.Left || R.Bottom < R.Top) return 0;

    // 2.-5. Column widths, fit to page.
    CalcPrintColWidths();
    int T = 0;
    for (int c = R.Left; c <= R.Right; ++c)
        if (IsPrintCol(c)) T += printColWidths_[std::size_t(c)] + run.CG;
    if (ps->FitToPage() != fpNever) {
        const int GAP = (R.Right - R.Left + 1) * run.CG;
        // Only the columns scale, the gaps keep their size. With W = 2100, margins of 100 each and
        // five columns of 300 with gaps of 20, GAP is 100 and T is 1600, so F = 1800 / 1500 = 1.2;
        // fpShrink would turn that into 1. T equal to GAP means all widths are 0 and would divide
        // by zero.
        if (T != GAP) run.F = double(run.W - ps->RightSize() - run.LS - GAP) / double(T - GAP);
        // Margins and gaps wider than the page leave nothing to scale to.
        if (run.F <= 0) run.F = 1.0;
        if (ps->FitToPage() == fpShrink && run.F > 1) run.F = 1;
        if (ps->FitToPage() == fpGrow && run.F < 1) run.F = 1;
        if (ps->FitToPage() == fpCustom && run.F != 1) {
            bool allow = true;
            if (OnFitToPage) OnFitToPage(this, run.F, allow);
            if (!allow) run.F = 1;
        }
        if (run.F != 1)
            for (int c = R.Left; c <= R.Right; ++c)
                printColWidths_[std::size_t(c)] = int(printColWidths_[std::size_t(c)] * run.F);
    }
    // Raised after the scaling, so the handler gets the fitted widths; F is not worked out again
    // afterwards.
    if (OnPrintSetColumnWidth)
        for (int c = R.Left; c <= R.Right; ++c) OnPrintSetColumnWidth(this, c, printColWidths_[std::size_t(c)]);

    // 6. The progress state sent per row.
    const TGridExportState state =
        R.Top <= TBaseGrid::FixedRows() && R.Bottom >= RowCount() - fixedFooters_ - 1 ? esExportNewRow : esExportSelRow;

    // 7. Strips.
    const int fixedCols = TBaseGrid::FixedCols();
    int J = R.Left, K = R.Left;
    run.P = 0;
    run.S = 0;
    int lastBreak = -1;
    while (K <= R.Right && !run.Cancel) {
        run.Q = 0;
        ++run.S;
        const int first = K;
        run.J = J;
        // The first strip already starts at the range's own left edge, so fixed columns are
        // repeated from the second strip on.
        run.RepeatCols = R.Left < K && fixedCols > 0 && ps->RepeatFixedCols();
        int FW = 0;
        if (run.RepeatCols)
            for (int c = 0; c < fixedCols; ++c) FW += printColWidths_[std::size_t(c)] + run.CG;
        int X = FW;
        const int limit = run.W - ps->RightSize();
        // Adds columns until one passes the limit, then takes that one back. With a limit of 1000
        // and columns of 300 including the gap, X reaches 1200 at the fourth column and returns to
        // 900, and K ends on the third. If the columns run out first, K stands one past the range
        // and is clamped below.
        while (X <= limit && K <= R.Right) {
            X += printColWidths_[std::size_t(K)] + run.CG;
            if (X <= limit) ++K;
        }
        if (X > limit) {
            X -= printColWidths_[std::size_t(K)] + run.CG;
            --K;
        }
        // A strip takes its first two columns whether they fit or not.
        if (K <= first) K = first + 1;
        if (K > R.Right) K = R.Right;
        if (K < R.Right) run.Several = true;
        run.K = K;

        const int x0 = ps->Centered() ? 0 : run.LS;
        printColPos_[std::size_t(J)] = x0;
        // Entry 0 also serves as the left edge of the repeated fixed columns, which EndPrintPage
        // reads.
        printColPos_[0] = x0;
        // Entry c + 1 is the right edge of column c, so the table is filled up to K + 1. A column
        // that is not printed gets no width and its neighbours close up.
        for (int c = J; c <= K; ++c)
            printColPos_[std::size_t(c + 1)] =
                printColPos_[std::size_t(c)] + (IsPrintCol(c) ? printColWidths_[std::size_t(c)] + run.CG : 0);
        if (run.RepeatCols)
            for (int c = 1; c < fixedCols; ++c)
                printColPos_[std::size_t(c)] = printColPos_[std::size_t(c - 1)] + printColWidths_[std::size_t(c - 1)] + run.CG;
        if (ps->Centered() && X < run.W) {
            const int D = (run.W - X) / 2;
            for (int c = J; c <= K + 1; ++c) printColPos_[std::size_t(c)] += D;
            if (run.RepeatCols)
                for (int c = 0; c <= fixedCols; ++c) printColPos_[std::size_t(c)] += D;
        }
        // Moves the strip's own columns to the right of the repeated ones; FW is 0 when none are
        // repeated.
        for (int c = J; c <= K + 1; ++c) printColPos_[std::size_t(c)] += FW;

        ComputeHeaderFooterSpace();
        run.N = 0;
        int row = R.Top;
        if (run.Drawing() && OnPrintPage) OnPrintPage(this, Canvas, run.P + 1, run.W, run.B);

        // 8. Rows.
        while (row <= R.Bottom && !run.Cancel) {
            ExportNotification(state, row);
            // N counts the rows handled on this page, and 0 marks a fresh page: Y returns to the
            // top and the header is drawn.
            if (run.N == 0) {
                run.Y = -run.HB;
                PrintHeaderFooter();
                run.Y -= ps->TitleSpacing();
            }
            const auto printOne = [&](int r) {
                // Both calls draw at the same Y; Y moves down just once, by the height that the
                // second call returns.
                if (run.RepeatCols) PrintRow(run.Y, 0, fixedCols - 1, r);
                run.Y -= PrintRow(run.Y, J, K, r);
            };
            // Row 0 prints itself, so nothing is repeated before it. On the very first page the
            // fixed rows are repeated only if the range starts below them.
            if (run.N == 0 && row > 0 && (run.P > 0 || R.Top >= TBaseGrid::FixedRows()) && ps->RepeatFixedRows() &&
                TBaseGrid::FixedRows() > 0) {
                for (int f = 0; f < TBaseGrid::FixedRows(); ++f) printOne(f);
                ++run.N;
            }
            if (IsPrintRow(row)) printOne(row);
            ++row;
            ++run.N;
            bool newPage = false;
            if (OnPrintNewPage) OnPrintNewPage(this, row, newPage);
            // Looks ahead to the next row. With B + FR = -2832, Y = -2800 and a next row of 40,
            // -2840 falls below the limit and the page is full. As the test follows the printing,
            // a row taller than the page still gets through and the loop moves on.
            const bool full = run.Y - GetPrintRowHeight(row) < run.B + run.FR;
            if (run.Drawing() && (full || row > R.Bottom || newPage)) {
                if (OnPrintPageDone) OnPrintPageDone(this, Canvas, row, run.Y, run.P + 1, run.W, run.B);
                if (OnPrintCancel) OnPrintCancel(this, run.P + 1, run.Cancel);
            }
            if ((full && row <= R.Bottom) || newPage) {
                EndPrintPage(J, K, run.Y);
                run.N = 0;
                // If a handler forces a break after the last row, that page already has its
                // borders; the comparison after the loop then skips a second EndPrintPage.
                lastBreak = row;
                NewPrintPage();
                ++run.P;
                ++run.Q;
                ComputeHeaderFooterSpace();
            }
        }
        if (lastBreak != row) EndPrintPage(J, K, run.Y);
        // The next strip starts at the column after this one, on a new page of its own.
        J = K = K + 1;
        if (K <= R.Right) NewPrintPage();
        ++run.P;
    }
    return run.P;
}

// ---- Entry points ---------------------------------------------------------------------------------

void ZIzeDavudaVeda::PrivatePrintRect(const TGridRect& GridRect, bool SelectedOnly) {
    ExportNotification(esExportStart, -1);
    printRange_ = GridRect;
    TPrinter* pr = Printer();
    TPrintSettings* ps = printSettings_.get();
    if (!ps->UseDefaultOrientation()) pr->SetOrientation(ps->Orientation());
    pr->SetTitle(ps->JobName());
    pr->BeginDoc();
    TCanvas* cv = pr->Canvas();
    // Page size in 0.1 mm: 4960 pixels at 600 dpi give 2100.
    printPageRect_ = TRect{0, 0, int(Round(pr->PageWidth() * 254.0 / std::max(GetDeviceCaps(cv, LOGPIXELSX), 1))),
                           int(Round(pr->PageHeight() * 254.0 / std::max(GetDeviceCaps(cv, LOGPIXELSY), 1)))};
    // An error on the way leaves no job open.
    struct TJob {
        TPrinter* pr;
        bool done = false;
        ~TJob() {
            if (!done && pr->Printing()) pr->Abort();
        }
    } job{pr};
    const int mode = GetMapMode(cv);
    SetMapMode(cv, MM_LOMETRIC);
    const int n = BuildPages(cv, prCalcPrint, -1, SelectedOnly);
    printFromPage_ = 1;
    printToPage_ = n;
    // The handler may narrow the page range. An empty grid range arrives here with n = 0 and
    // leaves through the branch below.
    if (OnPrintStart) OnPrintStart(this, n, printFromPage_, printToPage_);
    if (printFromPage_ == 0 || printToPage_ == 0 || printToPage_ < printFromPage_) {
        // Nothing to print: the job goes without output, and the progress still ends.
        SetMapMode(cv, mode);
        job.done = true;
        pr->Abort();
        ExportNotification(esExportDone, -1);
        return;
    }
    BuildPages(cv, prPrint, n, SelectedOnly);
    SetMapMode(cv, mode);
    // Set before EndDoc, so the guard leaves a job alone once its regular end has begun.
    job.done = true;
    pr->EndDoc();
    ExportNotification(esExportDone, -1);
}

void ZIzeDavudaVeda::PrivatePrintPreviewRect(TCanvas* Canvas, const TRect& Rect, const TGridRect& GridRect,
                                             bool SelectedOnly) {
    ExportNotification(esExportStart, -1);
    printRange_ = GridRect;
    const int mode = GetMapMode(Canvas);
    SetMapMode(Canvas, MM_LOMETRIC);
    printPageRect_ = Rect;
    const int n = BuildPages(Canvas, prCalcPreview, -1, SelectedOnly);
    // The counting pass has converted the rectangle to logical units, so the device rectangle is
    // set again for drawing.
    printPageRect_ = Rect;
    BuildPages(Canvas, prPreview, n, SelectedOnly);
    SetMapMode(Canvas, mode);
    ExportNotification(esExportDone, -1);
}

namespace {
TGridRect WholeGrid(ZIzeDavudaVeda* g) { return TGridRect{0, 0, g->ColCount() - 1, g->RowCount() - 1}; }
}  // namespace

void ZIzeDavudaVeda::Print() { PrivatePrintRect(WholeGrid(this), false); }
// Prints the selection as a range of its own, whereas the SelectedRows and SelectedCols variants
// walk the whole grid and let IsPrintRow and IsPrintCol filter it. Those variants run identical
// code; the selection mode makes the difference.
void ZIzeDavudaVeda::PrintSelection() { PrivatePrintRect(Selection(), false); }
void ZIzeDavudaVeda::PrintRect(const TGridRect& GridRect) { PrivatePrintRect(GridRect, false); }
void ZIzeDavudaVeda::PrintSelectedRows() { PrivatePrintRect(WholeGrid(this), true); }
void ZIzeDavudaVeda::PrintSelectedCols() { PrivatePrintRect(WholeGrid(this), true); }

void ZIzeDavudaVeda::PrintPreview(TCanvas* Canvas, TRect Rect) {
    PrivatePrintPreviewRect(Canvas, Rect, WholeGrid(this), false);
}
void ZIzeDavudaVeda::PrintPreviewRect(TCanvas* Canvas, TRect Rect, const TGridRect& GridRect) {
    PrivatePrintPreviewRect(Canvas, Rect, GridRect, false);
}
void ZIzeDavudaVeda::PrintPreviewSelection(TCanvas* Canvas, TRect Rect) {
    PrivatePrintPreviewRect(Canvas, Rect, Selection(), false);
}
void ZIzeDavudaVeda::PrintPreviewSelectedRows(TCanvas* Canvas, TRect Rect) {
    PrivatePrintPreviewRect(Canvas, Rect, WholeGrid(this), true);
}
void ZIzeDavudaVeda::PrintPreviewSelectedCols(TCanvas* Canvas, TRect Rect) {
    PrivatePrintPreviewRect(Canvas, Rect, WholeGrid(this), true);
}

void ZIzeDavudaVeda::PrintDraw(TCanvas* Canvas, TRect Rect) { PrintDrawRect(Canvas, Rect, WholeGrid(this)); }

// Draws in a single pass, without a counting pass and without the start and done notifications.
// The page range is fixed at 1 to 1, and a total of 1 makes PrintPageNumber leave out the total.
void ZIzeDavudaVeda::PrintDrawRect(TCanvas* Canvas, TRect Rect, const TGridRect& GridRect) {
    printRange_ = GridRect;
    printPageRect_ = Rect;
    printFromPage_ = printToPage_ = 1;
    const int mode = GetMapMode(Canvas);
    SetMapMode(Canvas, MM_LOMETRIC);
    BuildPages(Canvas, prPrint, 1, false);
    SetMapMode(Canvas, mode);
}

// ---- Text metrics -----------------------------------------------------------------------------------

int ZIzeDavudaVeda::MaxLinesInGrid() {
    if (ColCount() <= 0 || RowCount() <= 0 || !FMultilinecells) return 1;
    int most = 1;
    for (int r = 0; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
            most = std::max(most, RorArar::LinesInText(GetCellEx(RemapCol(c), r), true));
    return most;
}
