// The skin library's pixel routines beside naive loops (pixel by pixel through GetPixel and
// SetPixel, floating-point blending per channel). Counters report nanoseconds a pixel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/graphics/GuiInit.h"
#include "skin/ZoBitmapUtils.h"

namespace {

// Pairs most of the skin library's pixel routines with slower loops that do comparable work. Noise
// supplies repeatable input, each loop hands its result to DoNotOptimize so that the work is not
// discarded, and PerPixel turns the run into a cost per pixel. That cost is what to compare, since
// the two region benchmarks use bitmaps of different sizes.
constexpr int kRow = 4096;

// The fixed seed gives a routine and its naive counterpart identical pixels, with random alpha as
// well as random colour.
std::vector<TKColor> Noise(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<TKColor> v(n);
    for (auto& p : v) p = rng();
    return v;
}

void PerPixel(benchmark::State& state, std::int64_t pixels) {
    // Inverting the rate gives seconds per pixel, which the console prints with an SI prefix: 4096
    // pixels in 8.192 microseconds an iteration come to 2e-9. The pixels argument must therefore
    // be the count for one iteration, not for the run.
    state.counters["ns/pixel"] = benchmark::Counter(
        double(pixels), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * pixels);
}

// Weights all four channels, alpha included, by the source's alpha. Source 0x80FFFFFF over
// 0xFF000000 has a = 128/255, so each colour becomes 128 and alpha becomes 128 * a + 255 * (1 - a)
// = 191.25, rounded to 191: the result is 0xBF808080.
TKColor NaiveBlend(TKColor s, TKColor d) {
    const double a = double(s >> 24) / 255.0;
    TKColor out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double v = ((s >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (1.0 - a);
        out |= TKColor(std::lround(v)) << shift;
    }
    return out;
}

void BM_BlendLine(benchmark::State& state) {
    // The destination is not restored between iterations, so each blend works on the previous
    // result. The naive version starts from the same seeds and accumulates likewise.
    auto src = Noise(kRow, 1), dst = Noise(kRow, 2);
    for (auto _ : state) {
        BlendLine(src.data(), dst.data(), kRow);
        benchmark::DoNotOptimize(dst.data());
    }
    PerPixel(state, kRow);
}

void BM_BlendLineNaive(benchmark::State& state) {
    TZoBitmap s, d;
    s.SetSize(kRow, 1);
    d.SetSize(kRow, 1);
    auto a = Noise(kRow, 1), b = Noise(kRow, 2);
    std::copy(a.begin(), a.end(), s.Bits());
    std::copy(b.begin(), b.end(), d.Bits());
    for (auto _ : state) {
        for (int x = 0; x < kRow; ++x) d.SetPixel(x, 0, NaiveBlend(s.GetPixel(x, 0), d.GetPixel(x, 0)));
        benchmark::DoNotOptimize(d.Bits());
    }
    PerPixel(state, kRow);
}

void BM_FillLongword(benchmark::State& state) {
    std::vector<TKColor> row(kRow);
    for (auto _ : state) {
        // The bytes of this colour differ, so the fill cannot be done as a plain one-byte memset.
        FillLongword(row.data(), kRow, 0x80FF00FF);
        benchmark::DoNotOptimize(row.data());
    }
    PerPixel(state, kRow);
}

void BM_FillStd(benchmark::State& state) {
    std::vector<TKColor> row(kRow);
    for (auto _ : state) {
        std::fill_n(row.data(), kRow, 0x80FF00FFu);
        benchmark::DoNotOptimize(row.data());
    }
    PerPixel(state, kRow);
}

void BM_FillNaive(benchmark::State& state) {
    TZoBitmap b;
    b.SetSize(kRow, 1);
    for (auto _ : state) {
        for (int x = 0; x < kRow; ++x) b.SetPixel(x, 0, 0x80FF00FF);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state, kRow);
}

void BM_SetAlpha(benchmark::State& state) {
    TZoBitmap b;
    b.SetSize(kRow, 1);
    for (auto _ : state) {
        b.SetAlpha(0x80);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state, kRow);
}

void BM_SetAlphaNaive(benchmark::State& state) {
    TZoBitmap b;
    b.SetSize(kRow, 1);
    for (auto _ : state) {
        // The mask keeps the colour and drops the old alpha: 0xFF123456 becomes 0x80123456.
        for (int x = 0; x < kRow; ++x) b.SetPixel(x, 0, (b.GetPixel(x, 0) & 0xFFFFFF) | 0x80000000u);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state, kRow);
}

void BM_ChangeBitmapHue(benchmark::State& state) {
    TZoBitmap b;
    b.SetSize(256, 16);
    auto n = Noise(256 * 16, 3);
    for (auto _ : state) {
        // The hue change works in place, so the noise is put back before each call; the copy is
        // part of the measured time.
        std::copy(n.begin(), n.end(), b.Bits());
        b.ChangeBitmapHue(40);
        benchmark::DoNotOptimize(b.Bits());
    }
    PerPixel(state, 256 * 16);
}

// The destination rectangle must fit the 800 x 600 target. At 800 x 600 the 400 x 300 source
// doubles in both directions, and the cost is counted per destination pixel.
void DrawBitmaps(benchmark::State& state, int dstW, int dstH) {
    TZoBitmap s, d;
    s.SetSize(400, 300);
    d.SetSize(800, 600);
    auto n = Noise(400 * 300, 4);
    std::copy(n.begin(), n.end(), s.Bits());
    s.AlphaBlend = true;
    for (auto _ : state) {
        s.Draw(&d, {0, 0, dstW, dstH}, {0, 0, 400, 300});
        benchmark::DoNotOptimize(d.Bits());
    }
    PerPixel(state, std::int64_t(dstW) * dstH);
}

void BM_DrawAlphaBlend(benchmark::State& state) { DrawBitmaps(state, 400, 300); }
void BM_DrawAlphaBlendStretched(benchmark::State& state) { DrawBitmaps(state, 800, 600); }

void BM_DrawAlphaBlendNaive(benchmark::State& state) {
    TZoBitmap s, d;
    s.SetSize(400, 300);
    d.SetSize(800, 600);
    auto n = Noise(400 * 300, 4);
    std::copy(n.begin(), n.end(), s.Bits());
    for (auto _ : state) {
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) d.SetPixel(x, y, NaiveBlend(s.GetPixel(x, y), d.GetPixel(x, y)));
        benchmark::DoNotOptimize(d.Bits());
    }
    PerPixel(state, 400 * 300);
}

void BM_DrawMargin(benchmark::State& state) {
    TZoBitmap s, d;
    s.SetSize(40, 40);
    d.SetSize(800, 600);
    auto n = Noise(40 * 40, 5);
    std::copy(n.begin(), n.end(), s.Bits());
    // The argument switches blending, so the same stretch is timed with it off (0) and on (1).
    s.AlphaBlend = state.range(0) != 0;
    for (auto _ : state) {
        s.DrawMargin(&d, {0, 0, 800, 600}, {0, 0, 40, 40}, 8, 8, 8, 8, false);
        benchmark::DoNotOptimize(d.Bits());
    }
    PerPixel(state, 800 * 600);
}

void BM_CreateRegionFromBitmap(benchmark::State& state) {
    TZoBitmap b;
    b.SetSize(1000, 1000);
    b.Clear(0xFF808080);
    // Clears alternate 50-pixel squares and a disc of radius 200 (200 * 200 = 40000) around the
    // centre, so rows hold opaque runs of differing lengths. Pixel (0, 0) becomes transparent,
    // while (50, 0) stays opaque.
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            if ((x / 50 + y / 50) % 2 == 0 || (x - 500) * (x - 500) + (y - 500) * (y - 500) < 40000)
                b.SetPixel(x, y, ckTransparent);
    for (auto _ : state) {
        HRGN r = CreateRegionFromBitmap(&b, 0, 0);
        benchmark::DoNotOptimize(r);
        // Each iteration owns a new region and must release it, or handles would pile up over the
        // run.
        DeleteObject(r);
    }
    PerPixel(state, 1000 * 1000);
}

void BM_CreateRegionNaive(benchmark::State& state) {
    // One rectangle region per opaque pixel, combined one by one.
    TZoBitmap b;
    // Much smaller than the other region test: the 5-pixel checkerboard still leaves 5000 opaque
    // pixels, each costing a create, a combine and a delete.
    b.SetSize(100, 100);
    b.Clear(0xFF808080);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if ((x / 5 + y / 5) % 2 == 0) b.SetPixel(x, y, ckTransparent);
    for (auto _ : state) {
        // An empty region to start from, because CombineRgn needs an existing destination.
        HRGN r = CreateRectRgn(0, 0, 0, 0);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (!IsKeyPixel(b.GetPixel(x, y))) {
                    HRGN p = CreateRectRgn(x, y, x + 1, y + 1);
                    CombineRgn(r, r, p, RGN_OR);
                    DeleteObject(p);
                }
        benchmark::DoNotOptimize(r);
        DeleteObject(r);
    }
    PerPixel(state, 100 * 100);
}

}  // namespace

BENCHMARK(BM_BlendLine);
BENCHMARK(BM_BlendLineNaive);
BENCHMARK(BM_FillLongword);
BENCHMARK(BM_FillStd);
BENCHMARK(BM_FillNaive);
BENCHMARK(BM_SetAlpha);
BENCHMARK(BM_SetAlphaNaive);
BENCHMARK(BM_ChangeBitmapHue);
BENCHMARK(BM_DrawAlphaBlend);
BENCHMARK(BM_DrawAlphaBlendStretched);
BENCHMARK(BM_DrawAlphaBlendNaive);
BENCHMARK(BM_DrawMargin)->Arg(0)->Arg(1);
BENCHMARK(BM_CreateRegionFromBitmap);
BENCHMARK(BM_CreateRegionNaive);

int main(int argc, char** argv) {
    // Runs before any benchmark, as the benchmarks here do not start the GUI application
    // themselves.
    EnsureGuiApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
