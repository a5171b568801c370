/*
 * Animates the change from one bitmap to another by computing, for a percent of progress, a coarse
 * mask of bytes that says how much of the target shows in each cell. EffectGrid sizes the cells
 * and tiles, an effect procedure fills one mask, and ComposeEffectFrame repeats that mask over the
 * tiles and mixes the two pictures. ExecuteAnimation runs this in a blocking loop paced by
 * measured time. The procedures expect a zeroed mask and return at percent 0 without touching it,
 * so zero means the old picture. They draw mostly through DrawMaskLine, whose clipping lets shapes
 * grow past the mask.
 */
#include "skin/ZoEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/graphics/Gdi.h"
#include "platform/rtl/RandomSource.h"

namespace {

// MulDiv rounds to nearest, so 50 gives 128 and even 1 gives 3. ProcRectIn relies on no percent
// from 1 up becoming 0.
Byte PercentValue(int percent) { return Byte(MulDiv(percent, 255, 100)); }

// Left (bottom to top), top, right (top to bottom), bottom (right to left).
void RectOutline(Byte* mask, int w, int h, int l, int t, int r, int b, Byte v) {
    DrawMaskLine(mask, w, h, l, b, l, t, v);
    DrawMaskLine(mask, w, h, l, t, r, t, v);
    DrawMaskLine(mask, w, h, r, t, r, b, v);
    DrawMaskLine(mask, w, h, r, b, l, b, v);
}

// Runs bottom, left, top, right and back to bottom. The direction matters because DrawMaskLine may
// pick other cells when its ends are swapped.
void DiamondOutline(Byte* mask, int w, int h, int cx, int cy, int dx, int dy, Byte v) {
    DrawMaskLine(mask, w, h, cx, cy + dy, cx - dx, cy, v);
    DrawMaskLine(mask, w, h, cx - dx, cy, cx, cy - dy, v);
    DrawMaskLine(mask, w, h, cx, cy - dy, cx + dx, cy, v);
    DrawMaskLine(mask, w, h, cx + dx, cy, cx, cy + dy, v);
}

// The value of outline n of a soft front: the centre most opaque, the last outline 0.
Byte SmoothValue(int percent, int n, double step) {
    // At 50 percent outline 0 gets 100, hence 255, the middle one 50, hence 128, and the last 0.
    // At 30 percent the centre itself reaches only 153. At 100 percent the whole front is forced
    // to 255, so the transition ends fully opaque.
    int value = MulDiv(int(Round(2.0 * percent - n * step)), 255, 100);
    if (percent == 100 || value > 255) value = 255;
    return Byte(value);
}

// Outlines growing from the centre with the mask's aspect; factor widens the reach.
void SmoothOutlines(Byte* mask, int w, int h, int percent, double factor, bool diamond) {
    // The longer side advances one cell per outline and the shorter by its ratio, so successive
    // rectangles leave no gaps. A factor above 1 carries the faint rim beyond the mask: with 1.6
    // the half width ends at 0.8 of the width, where 0.5 already covers it.
    int e;
    double sx, sy;
    if (h < w) {
        e = MulDiv(percent, int(Round(w * factor)), 100);
        sx = 1;
        sy = double(h) / w;
    } else {
        e = MulDiv(percent, int(Round(h * factor)), 100);
        sx = double(w) / h;
        sy = 1;
    }
    const int k = e / 2;
    // With k at 0 only the centre outline is drawn; the separate case avoids dividing by zero.
    const double step = k == 0 ? 2.0 * percent : 2.0 * percent / k;
    const int cx = w / 2, cy = h / 2;
    for (int n = 0; n <= k; ++n) {
        const int dx = int(Round(sx * n)), dy = int(Round(sy * n));
        const Byte v = SmoothValue(percent, n, step);
        if (diamond)
            DiamondOutline(mask, w, h, cx, cy, dx, dy, v);
        else
            RectOutline(mask, w, h, cx - dx, cy - dy, cx + dx, cy + dy, v);
    }
}

void Invert(Byte* mask, int count) {
    for (int i = 0; i < count; ++i) mask[i] = Byte(255 - mask[i]);
}

// The same cells for the same percent: the generator is re-seeded with the cell count.
void MarkRandomCells(Byte* mask, int count, int percent) {
    // Equal seeds give equal draws, so the cells of a lower percent are the first ones drawn for a
    // higher percent. Between frames cells are therefore only added and do not flicker.
    RandSeed(Cardinal(count));
    // Capping at count keeps the search below finite: a mask that starts zeroed still has a free
    // cell for each mark.
    const Int64 marks = std::min<Int64>(count, Round(double(count) * percent / 100));
    for (Int64 k = 0; k < marks; ++k) {
        int r;
        do r = Random(count);
        while (mask[r] != 0);
        mask[r] = 255;
    }
}

bool Empty(TZoBitmap* b) { return !b || b->Empty() || b->Width() <= 0 || b->Height() <= 0; }

}  // namespace

// Steps along both axes with error counters and clips each point separately, so the ends may lie
// outside the mask. Both ends are included. From (0,0) to (4,2) it sets (0,0), (1,0), (2,1), (3,1)
// and (4,2); equal ends set one cell.
void DrawMaskLine(Byte* mask, int width, int height, int x0, int y0, int x1, int y1, Byte value) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int m = std::max(dx, dy);
    auto put = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height) mask[x + y * width] = value;
    };
    put(x0, y0);
    const int sx = x1 - x0 < 1 ? -1 : 1, sy = y1 - y0 < 1 ? -1 : 1;
    int ex = 0, ey = 0, x = x0, y = y0;
    for (int k = 0; k <= m; ++k) {
        bool stepped = false;
        ex += dx;
        // The test is strict, so the first pass never steps: the longer axis then moves exactly m
        // times and stops on the end point.
        if (ex > m) {
            ex -= m;
            x += sx;
            stepped = true;
        }
        ey += dy;
        if (ey > m) {
            ey -= m;
            y += sy;
            stepped = true;
        }
        if (stepped) put(x, y);
    }
}

void ProcFade(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    std::memset(mask, int(Round(percent / 100.0 * 255)), size_t(width) * height);
}

void ProcDiagonal(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    // The doubled legs let the last line pass through the far corner at 100 percent. For 11 by 5
    // cells at 50 percent, a is 10 and b is 4: the left end climbs to 4 and stays there while the
    // top end runs on to 10.
    const int a = 2 * MulDiv(width - 1, percent, 100), b = 2 * MulDiv(height - 1, percent, 100);
    if (a > b) {
        int y0 = 0;
        for (int x1 = 0; x1 <= a; ++x1) {
            DrawMaskLine(mask, width, height, 0, y0, x1, 0, v);
            if (y0 < b) ++y0;
        }
    } else {
        int x1 = 0;
        for (int y0 = 0; y0 <= b; ++y0) {
            DrawMaskLine(mask, width, height, 0, y0, x1, 0, v);
            if (x1 < a) ++x1;
        }
    }
}

void ProcDown(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    // The revealed rows also fade in: with 5 rows at 50 percent, rows 0 to 2 get 128.
    const int last = MulDiv(percent, height - 1, 100);
    for (int row = 0; row <= last; ++row) DrawMaskLine(mask, width, height, 0, row, width - 1, row, v);
}

void ProcIn(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    // Two bands close in from the bottom and top edges. With 10 rows at 40 percent k is 4 / 2 = 2,
    // giving rows 9 to 7 and 0 to 2.
    const int k = MulDiv(percent, height / 2, 100);
    for (int row = height - 1; row >= height - 1 - k; --row)
        DrawMaskLine(mask, width, height, 0, row, width - 1, row, v);
    for (int row = 0; row <= k; ++row) DrawMaskLine(mask, width, height, 0, row, width - 1, row, v);
}

void ProcOut(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    const int k = MulDiv(percent, height / 2, 100);
    // Opens from the middle row both ways; for an even height the last lower row falls outside and
    // is clipped.
    for (int n = 0; n <= k; ++n) {
        DrawMaskLine(mask, width, height, 0, height / 2 - n, width - 1, height / 2 - n, v);
        DrawMaskLine(mask, width, height, 0, height / 2 + n, width - 1, height / 2 + n, v);
    }
}

void ProcRectOut(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    int e;
    double sx, sy;
    if (height < width) {
        e = MulDiv(percent, width, 100);
        sx = 1;
        sy = double(height) / width;
    } else {
        e = MulDiv(percent, height, 100);
        sx = double(width) / height;
        sy = 1;
    }
    const int cx = width / 2, cy = height / 2;
    for (int n = 0; n <= e / 2; ++n) {
        const int dx = int(Round(sx * n)), dy = int(Round(sy * n));
        RectOutline(mask, width, height, cx - dx, cy - dy, cx + dx, cy + dy, v);
    }
}

void ProcRectIn(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const Byte v = PercentValue(percent);
    // Draws the remaining hole as a growing rectangle and then swaps the roles: touched cells
    // become 0, the others v. At 100 percent the inner call returns at once, so the zeroed mask
    // turns wholly to 255.
    ProcRectOut(mask, width, height, Byte(100 - percent));
    const int count = width * height;
    for (int i = 0; i < count; ++i) mask[i] = mask[i] != 0 ? 0 : v;
}

void ProcPixel(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    MarkRandomCells(mask, width * height, percent);
}

void ProcPixelLine(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const int count = width * height;
    // The marks go to a buffer of their own because here a marked cell takes its value from its
    // column instead of a plain 255.
    std::vector<Byte> marks(size_t(count), 0);
    MarkRandomCells(marks.data(), count, percent);
    // With 20 columns at 10 percent, last is 4 and step 0.2, so marked cells fall from 51 in
    // column 0 to 48 in column 4. The front passes the right edge around half way, hence the
    // second loop limit.
    const Int64 last = Round(percent / 100.0 * (2 * width - 1));
    const double step = 0.1 * width / percent;
    for (int i = 0; i <= last && i < width; ++i) {
        const Int64 a = std::max<Int64>(0, Round(2.0 * percent - i * step));
        const Byte v = Byte(std::min<Int64>(255, Round(a / 100.0 * 255)));
        for (int j = 0; j < height; ++j)
            if (marks[size_t(i + j * width)] != 0) mask[i + j * width] = v;
    }
}

void ProcSmoothRectOut(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    SmoothOutlines(mask, width, height, percent, 1.6, false);
}

void ProcSmoothRectIn(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    ProcSmoothRectOut(mask, width, height, Byte(100 - percent));
    // Cells the outward shape did not reach are still 0 and become 255, which is why the mask must
    // start zeroed.
    Invert(mask, width * height);
}

void ProcDiamondSmoothOut(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    SmoothOutlines(mask, width, height, percent, 2.5, true);
}

void ProcDiamondSmoothIn(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    ProcDiamondSmoothOut(mask, width, height, Byte(100 - percent));
    Invert(mask, width * height);
}

void ProcSmoothDiagonal(Byte* mask, int width, int height, Byte percent) {
    if (percent == 0) return;
    const int k = MulDiv(percent, int(Round(std::sqrt(double(width) * width + double(height) * height) * 2.5)), 100);
    const double step = k == 0 ? 2.0 * percent : 2.0 * percent / k;
    const double fy = height < width ? double(height) / width : 1;
    const double fx = height < width ? 1 : double(width) / height;
    for (int n = 0; n <= k; ++n)
        DrawMaskLine(mask, width, height, 0, int(Round(n * fy)), int(Round(n * fx)), 0,
                     SmoothValue(percent, n, step));
}

TZoEffectProc EffectProc(TkeEffect effect) {
    // Indexed by the enum's value, so the order must follow TkeEffect. The random pick in
    // ExecuteAnimation counts on 14 procedures at 1 to 14.
    static const TZoEffectProc procs[] = {
        nullptr,           ProcFade,           ProcDiagonal,         ProcDown,
        ProcIn,            ProcOut,            ProcRectIn,           ProcRectOut,
        ProcPixel,         ProcPixelLine,      ProcDiamondSmoothIn,  ProcDiamondSmoothOut,
        ProcSmoothDiagonal, ProcSmoothRectIn,  ProcSmoothRectOut};
    const int n = int(effect);
    return n >= 0 && n < int(std::size(procs)) ? procs[n] : nullptr;
}

TZoEffectGrid EffectGrid(int width, int height, int resolution, int tileCount) {
    TZoEffectGrid g;
    g.resolution = std::max(1, resolution);
    g.tileCount = std::max(1, tileCount);
    // The extra one makes the cells span the whole tile despite integer division. Width 100,
    // resolution 8 and 3 tiles give 5 cells, 40 pixels, for a tile of 34; the next tile overwrites
    // the excess.
    g.cellsX = width / g.resolution / g.tileCount + 1;
    g.cellsY = height / g.resolution / g.tileCount + 1;
    g.tileW = width / g.tileCount + 1;
    g.tileH = height / g.tileCount + 1;
    return g;
}

void ComposeEffectFrame(TZoBitmap* frame, TZoBitmap* from, TZoBitmap* to, TZoEffectProc proc,
                        const TZoEffectGrid& g, TZoDirection direction, int percent) {
    const int cx = g.cellsX, cy = g.cellsY;
    std::vector<Byte> mask(size_t(cx) * cy, 0);
    // For a quarter turn the procedure works on a mask with its sides swapped, and maskIndex must
    // read it with cy as the row length.
    const bool turned = direction == kdRotate90 || direction == kdRotate270;
    proc(mask.data(), turned ? cy : cx, turned ? cx : cy, Byte(std::clamp(percent, 0, 100)));

    const int w = std::min(frame->Width(), from->Width());
    const int h = std::min(frame->Height(), from->Height());
    const int tw = to->Width(), th = to->Height();
    // Cells are visited tile column, tile row, cell column, cell row, each later one
    // replacing the shared edge pixels of the earlier: the last writer of a pixel is the
    // highest tile and then the highest cell covering it, separately across and down.
    auto owners = [&](int length, int tile, int cells) {
        std::vector<int> owner(size_t(std::max(0, length)), -1);
        for (int t = 0; t < g.tileCount; ++t)
            for (int i = 0; i < cells; ++i) {
                const int p0 = std::max(0, t * tile + i * g.resolution);
                // The end is inclusive, so neighbours share a pixel: at resolution 8 cell 0 covers
                // 0 to 8, cell 1 starts at 8 and keeps it.
                const int p1 = std::min(length - 1, t * tile + (i + 1) * g.resolution);
                for (int p = p0; p <= p1; ++p) owner[size_t(p)] = i;
            }
        return owner;
    };
    const std::vector<int> ownerX = owners(w, g.tileW, cx), ownerY = owners(h, g.tileH, cy);
    // Maps a screen cell to its mask cell. ProcDown, for example, sweeps right to left at
    // kdRotate90, upwards at kdRotate180 and left to right at kdRotate270.
    auto maskIndex = [&](int i, int j) -> size_t {
        switch (direction) {
        case kdRotate90: return size_t(cx - 1 - i) * cy + j;
        case kdRotate180: return size_t(cx - 1 - i) + size_t(cy - 1 - j) * cx;
        case kdRotate270: return size_t(i) * cy + (cy - 1 - j);
        default: return size_t(i) + size_t(j) * cx;
        }
    };
    for (int y = 0; y < h; ++y) {
        const int j = ownerY[size_t(y)];
        if (j < 0) continue;
        const TKColor* fr = from->GetPixelPtr(0, y);
        TKColor* out = frame->GetPixelPtr(0, y);
        const TKColor* tr = y < th ? to->GetPixelPtr(0, y) : nullptr;
        for (int x = 0; x < w; ++x) {
            const int i = ownerX[size_t(x)];
            if (i < 0) continue;
            const Byte v = mask[maskIndex(i, j)];
            const TKColor f = fr[x];
            // The old picture stays where the target is smaller or has a key pixel, whatever the
            // mask says.
            if (v == 0 || !tr || x >= tw || IsKeyPixel(tr[x])) {
                out[x] = f;
                continue;
            }
            const TKColor t = tr[x];
            // The mask value replaces the target's top byte as the blend weight; 255 skips the
            // blend and copies the pixel.
            out[x] = v == 255 ? t : BlendPixel((t & 0x00FFFFFF) | TKColor(v) << 24, f);
        }
    }
}

void ExecuteAnimation(TCanvas* canvas, int x, int y, TZoBitmap* from, TZoBitmap* to,
                      TZoAnimation* animation) {
    if (!canvas || !animation || Empty(from) || Empty(to)) return;
    const int time = animation->Time();
    TkeEffect effect = animation->Effect;
    if (effect == keRandomSelect) effect = TkeEffect(Random(14) + 1);
    const TZoEffectProc proc = EffectProc(effect);
    // Without a procedure nothing is drawn, not even the target.
    if (!proc) return;

    TZoBitmap frame;
    frame.SetSize(from->Width(), from->Height());
    const TZoEffectGrid grid =
        EffectGrid(from->Width(), from->Height(), animation->Resolution(), animation->TileCount());
    auto timer = std::make_unique<TZoTimer>();
    TZoTimer* t = timer.get();
    float elapsed = 0;
    // Each pass adds its own composing and drawing time in milliseconds, so slow drawing means
    // fewer frames, not a longer run. A time of 0 goes straight to the final picture.
    while (time > elapsed) {
        StartTimer(t);
        const int percent = int(std::min<Int64>(100, Round(elapsed / time * 100)));
        ComposeEffectFrame(&frame, from, to, proc, grid, animation->Direction, percent);
        frame.Draw(canvas, x, y, false);
        elapsed += StopTimer(t) * 1000;
    }
    // The loop can end before a frame at 100 percent, so the target is drawn once more in full.
    to->Draw(canvas, x, y, true);
}

TZoTimer::TZoTimer() {
    CalibrateWindows();
    QueryPerformanceFrequency(frequency_);
    // Keeps GetElapsed from dividing by zero.
    if (frequency_ <= 0) frequency_ = 1;
}

// Two reads in a row measure the cost of reading the counter, which GetElapsed subtracts.
void TZoTimer::CalibrateWindows() {
    Int64 a = 0, b = 0;
    QueryPerformanceCounter(a);
    QueryPerformanceCounter(b);
    overhead_ = b - a;
}

void TZoTimer::Start() { QueryPerformanceCounter(start_); }
void TZoTimer::Stop() { QueryPerformanceCounter(stop_); }

// The overhead is a single sample, so a very short interval could come out below zero.
long double TZoTimer::GetElapsed() const {
    if (stop_ - start_ <= overhead_) return 0;
    // The result is in seconds: 500 ticks less an overhead of 2 at 1000 ticks a second give 0.498.
    return (long double)(stop_ - start_ - overhead_) / frequency_;
}

// A null pointer gets a new timer stored in the caller's variable, and the caller must delete it;
// StopTimer does not.
void StartTimer(TZoTimer*& timer) {
    if (!timer) timer = new TZoTimer;
    timer->Start();
}

float StopTimer(TZoTimer*& timer) {
    if (!timer) return 0;
    timer->Stop();
    return float(timer->GetElapsed());
}
