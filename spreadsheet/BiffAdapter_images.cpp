// Palette matching and the geometry between a picture's cell anchor and its size in pixels.
#include <algorithm>
#include <cmath>
#include <functional>

#include "spreadsheet/BiffAdapter.h"

namespace {

constexpr Integer LastRow = 65536, LastCol = 256;

long double ColPixels(TWorkbookFile& wb, Integer col) { return wb.GetColumnWidth(col) / ColMult; }

long double RowPixels(TWorkbookFile& wb, Integer row) {
    // An empty row is measured by the default height, so a walk over unused rows still advances.
    return (wb.IsEmptyRow(row) ? wb.GetDefaultRowHeight() : wb.GetRowHeight(row)) / RowMult;
}

// Expresses part of whole in steps of 1/unit, held to 0..unit-1: with unit 1024, 32 of 64 pixels
// gives 512 and 64 of 64 gives 1023. A cell without size gives 0, which avoids the division.
Integer Fraction(long double part, long double whole, Integer unit) {
    if (!(whole > 0)) return 0;
    return Integer(std::clamp<Int64>(Round(double(part * unit / whole)), 0, unit - 1));
}

struct TSpan {
    Integer First = 1, FirstOffset = 0, Last = 1, LastOffset = 0;
};

// One axis of an anchor: the cell the offset falls in, then the cells the size covers. Every
// walk ends at the sheet's last cell, so cells of no width cannot keep it going; what does
// not fit there moves the whole span back by as many cells of the default size.
TSpan Place(Integer start, Integer offset, long double size, Integer limit, Integer unit,
            const std::function<long double(Integer)>& pixels, long double defaultPixels) {
    TSpan s;
    long double at = offset;
    Integer i = start;
    // A start before the first cell also drops its offset, which was measured from a cell that
    // does not exist.
    if (i < 1) i = 1, at = 0;
    if (i > limit) i = limit;
    while (i < limit && pixels(i) < at) at -= pixels(i++);
    s.First = i;
    s.FirstOffset = Fraction(at, pixels(i), unit);
    // The first cell counts only from the offset on. With cells of 64 pixels, offset 16 and size
    // 100, covered goes 48, 112 and the span ends in the second cell.
    long double covered = pixels(i) - at;
    Integer j = i;
    while (Round(double(covered)) < size && j < limit) covered += pixels(++j);
    s.Last = j;
    const long double h = pixels(j);
    // The overshoot is taken off the last cell: 64 - (112 - 100) = 52 pixels, which is 832 of
    // 1024.
    s.LastOffset = Fraction(h - (covered - size), h, unit);
    const long double missing = size - covered;
    // Sizes are compared after rounding, as in the loop, so a remainder lost in rounding does not
    // move the picture.
    if (missing > 0 && Round(double(covered)) < size) {
        s.LastOffset = unit - 1;
        if (defaultPixels > 0) {
            const long double back = std::ceil(missing / defaultPixels);
            // Last stays at the limit and First moves: 130 missing pixels at 64 each step back 3
            // cells. Capping back at limit keeps the value within Integer before the cast.
            s.First = Integer(std::max<long double>(1, s.First - std::min<long double>(back, limit)));
        }
    }
    return s;
}

}  // namespace

Integer MatchNearestColor(TWorkbookFile& wb, LongWord colour) {
    Integer best = 1;
    Int64 bestDistance = -1;
    for (Integer i = 1; i <= 55; ++i) {
        const LongWord p = wb.GetColorPalette(Byte(i));
        Int64 d = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const Int64 delta = Int64((colour >> shift) & 0xFF) - Int64((p >> shift) & 0xFF);
            d += delta * delta;
        }
        if (d == 0) return i;
        // The strict comparison keeps the lower index on a tie; -1 marks that nothing has been
        // measured yet.
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

void CalcImgDimentions(TWorkbookFile& wb, const TClientAnchor& a, long double& width, long double& height) {
    width = 0;
    for (Integer c = a.Col1; c < a.Col2; ++c) width += ColPixels(wb, c);
    // The loop counts Col1 whole and leaves out Col2, so the part before the left edge comes off
    // and the part up to the right edge goes on. Columns 2 to 4 of 64 pixels with Dx1 256 and Dx2
    // 512 give 128 - 16 + 32 = 144.
    width += -ColPixels(wb, a.Col1) * a.Dx1 / 1024 + ColPixels(wb, a.Col2) * a.Dx2 / 1024;
    height = 0;
    for (Integer r = a.Row1; r < a.Row2; ++r) height += RowPixels(wb, r);
    height += -RowPixels(wb, a.Row1) * a.Dy1 / 255 + RowPixels(wb, a.Row2) * a.Dy2 / 255;
}

TImageProperties CalcImgCells(TWorkbookFile* wb, Integer row, Integer col, Integer yOffset, Integer xOffset,
                              long double height, long double width) {
    if (!wb) RaiseWorkbook(DreMessages::ErrNoOpenFile);
    const TSpan c = Place(col, xOffset, width, LastCol, 1024, [&](Integer i) { return ColPixels(*wb, i); },
                          wb->GetDefaultColWidth() / ColMult);
    const TSpan r = Place(row, yOffset, height, LastRow, 255, [&](Integer i) { return RowPixels(*wb, i); },
                          wb->GetDefaultRowHeight() / RowMult);
    TImageProperties p;
    p.Col1 = c.First, p.dx1 = c.FirstOffset, p.Col2 = c.Last, p.dx2 = c.LastOffset;
    p.Row1 = r.First, p.dy1 = r.FirstOffset, p.Row2 = r.Last, p.dy2 = r.LastOffset;
    return p;
}
