// Transitions: the effect masks, their rotation and tiling, the composition of a frame and
// a run paced by a scripted clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/rtl/RandomSource.h"
#include "skin/ZoEffects.h"

namespace {

// Pairs a mask procedure with a label, because the table loops below call through a pointer and a
// failure message would otherwise not say which effect broke.
struct Named {
    const char* name;
    TZoEffectProc proc;
};
// The general bounds test walks this table, so a procedure missing from it gets no size and
// percentage sweep.
const Named kProcs[] = {
    {"Fade", ProcFade},
    {"Diagonal", ProcDiagonal},
    {"Down", ProcDown},
    {"In", ProcIn},
    {"Out", ProcOut},
    {"RectIn", ProcRectIn},
    {"RectOut", ProcRectOut},
    {"Pixel", ProcPixel},
    {"PixelLine", ProcPixelLine},
    {"DiamondSmoothIn", ProcDiamondSmoothIn},
    {"DiamondSmoothOut", ProcDiamondSmoothOut},
    {"SmoothDiagonal", ProcSmoothDiagonal},
    {"SmoothRectIn", ProcSmoothRectIn},
    {"SmoothRectOut", ProcSmoothRectOut},
};

// A mask with guard bytes on both sides, so a write outside shows.
struct Mask {
    // Strays are noticed up to 64 bytes from either end, which covers a whole extra row of the
    // widest swept mask (33 cells). A write past the right end of an inner row lands in the next
    // row instead and does not touch the guards.
    static constexpr int kGuard = 64;
    int w, h;
    std::vector<Byte> bytes;
    // Everything starts at 0, so any other value found later was written by the procedure under
    // test.
    Mask(int w, int h) : w(w), h(h), bytes(size_t(w * h + 2 * kGuard), 0) {}
    Byte* data() { return bytes.data() + kGuard; }
    Byte at(int x, int y) const { return bytes[size_t(kGuard + x + y * w)]; }
    // Walks inwards from both ends at once. Only nonzero strays show, since a stray 0 looks like
    // an untouched guard.
    bool guardsClear() const {
        for (int i = 0; i < kGuard; ++i)
            if (bytes[size_t(i)] || bytes[bytes.size() - 1 - size_t(i)]) return false;
        return true;
    }
    // Counts inside the picture area only; the guards are skipped so that count(0) can be compared
    // with w * h.
    int count(Byte v) const {
        return int(std::count(bytes.begin() + kGuard, bytes.end() - kGuard, v));
    }
};

TEST(Effects, MaskLines) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> cells;
    } const cases[] = {
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3, 2, 0, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {0, 0, 2, 2, {{0, 0}, {1, 1}, {2, 2}}},
        {1, 1, 1, 1, {{1, 1}}},
        {-2, 1, 5, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},  // clipped at both ends
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
    };
    // The listed cells must hold the value and the total must equal their number, which together
    // rule out extra cells. The clipped line from x = -2 to 5 must therefore leave exactly the
    // four cells of row 1.
    for (const Case& c : cases) {
        Mask m(4, 4);
        DrawMaskLine(m.data(), 4, 4, c.x0, c.y0, c.x1, c.y1, 9);
        EXPECT_TRUE(m.guardsClear());
        for (auto [x, y] : c.cells) EXPECT_EQ(m.at(x, y), 9) << x << "," << y;
        EXPECT_EQ(m.count(9), int(c.cells.size())) << c.x0 << "," << c.y0 << "-" << c.x1 << "," << c.y1;
    }
}

TEST(Effects, EveryProcedureStaysInsideAndLeavesZeroAlone) {
    // The sizes take in a single cell, where any division by width - 1 or height - 1 would be by
    // zero, and both narrow and tall shapes, where mixing up w and h leads outside the mask.
    const int sizes[][2] = {{1, 1}, {7, 3}, {3, 7}, {16, 16}, {33, 10}};
    for (const Named& p : kProcs)
        for (auto [w, h] : sizes) {
            Mask zero(w, h);
            p.proc(zero.data(), w, h, 0);
            EXPECT_EQ(zero.count(0), w * h) << p.name << " at 0 % " << w << "x" << h;
            for (int percent : {1, 25, 50, 99, 100}) {
                Mask m(w, h);
                p.proc(m.data(), w, h, Byte(percent));
                EXPECT_TRUE(m.guardsClear()) << p.name << " " << percent << " " << w << "x" << h;
            }
        }
}

TEST(Effects, FullCoverageAtTheEnd) {
    // Effects that must show the whole second picture at 100 %.
    const Named full[] = {{"Fade", ProcFade},       {"Down", ProcDown},
                          {"In", ProcIn},           {"Out", ProcOut},
                          {"RectIn", ProcRectIn},   {"RectOut", ProcRectOut},
                          {"Pixel", ProcPixel},     {"SmoothRectIn", ProcSmoothRectIn},
                          {"Diagonal", ProcDiagonal}};
    // The other five entries of kProcs are not held to this rule. 12 * 8 gives the 96 cells, all
    // of which must be fully opaque.
    for (const Named& p : full) {
        Mask m(12, 8);
        p.proc(m.data(), 12, 8, 100);
        EXPECT_EQ(m.count(255), 96) << p.name;
    }
}

TEST(Effects, FadeAndDownValues) {
    Mask fade(5, 4);
    ProcFade(fade.data(), 5, 4, 50);
    EXPECT_EQ(fade.count(128), 20) << "round(127.5) goes to the even neighbour";

    Mask down(4, 11);
    ProcDown(down.data(), 4, 11, 50);  // rows 0..MulDiv(50, 10, 100) = 5
    // The front and the opacity both follow the percentage: six of the eleven rows are lit, and
    // they carry 128 rather than 255.
    for (int y = 0; y < 11; ++y) EXPECT_EQ(down.at(2, y), y <= 5 ? 128 : 0) << y;

    Mask out(3, 10);
    ProcOut(out.data(), 3, 10, 40);  // k = 2: rows 3..7 from the middle
    for (int y = 0; y < 10; ++y) EXPECT_EQ(out.at(0, y) != 0, y >= 3 && y <= 7) << y;

    Mask in(3, 10);
    ProcIn(in.data(), 3, 10, 40);  // rows 9..7 and 0..2
    for (int y = 0; y < 10; ++y) EXPECT_EQ(in.at(1, y) != 0, y <= 2 || y >= 7) << y;
}

// Checks the finished and the unstarted end, then the middle of the run, where centre and corner
// must give opposite answers for the two effects.
TEST(Effects, RectInAndOutAtTheirEnds) {
    Mask in(9, 6);
    ProcRectIn(in.data(), 9, 6, 100);
    EXPECT_EQ(in.count(255), 54);
    Mask out(9, 6);
    ProcRectOut(out.data(), 9, 6, 0);
    EXPECT_EQ(out.count(0), 54);
    Mask half(9, 9);
    ProcRectOut(half.data(), 9, 9, 50);
    EXPECT_NE(half.at(4, 4), 0) << "grows from the centre";
    EXPECT_EQ(half.at(0, 0), 0);
    Mask hole(9, 9);
    ProcRectIn(hole.data(), 9, 9, 50);
    EXPECT_EQ(hole.at(4, 4), 0) << "closes on the centre";
    EXPECT_NE(hole.at(0, 0), 0);
}

// Compares only the opacity of two cells along the way the front travels, so the exact slope may
// change without breaking the test. The rectangle and the diamond are strongest in the centre, the
// diagonal at the top left corner.
TEST(Effects, SmoothFrontsFallOffOutwards) {
    Mask rect(40, 20);
    ProcSmoothRectOut(rect.data(), 40, 20, 50);
    EXPECT_GT(rect.at(20, 10), rect.at(28, 10));
    Mask diamond(40, 40);
    ProcDiamondSmoothOut(diamond.data(), 40, 40, 50);
    EXPECT_GT(diamond.at(20, 20), diamond.at(26, 20));
    Mask diag(30, 30);
    ProcSmoothDiagonal(diag.data(), 30, 30, 50);
    EXPECT_GT(diag.at(0, 0), diag.at(10, 10));
}

TEST(Effects, PixelMarksTheSameCellsAndMoreLater) {
    // With 91 cells, 50 % must mark Round(45.5) = 46 and 80 % must mark Round(72.8) = 73.
    const int w = 13, h = 7, n = w * h;
    Mask half(w, h), again(w, h), more(w, h);
    ProcPixel(half.data(), w, h, 50);
    RandSeed(12345);  // what ran before does not matter: the generator is re-seeded
    ProcPixel(again.data(), w, h, 50);
    ProcPixel(more.data(), w, h, 80);
    EXPECT_EQ(half.count(255), int(Round(n / 2.0)));
    // Equality of the whole buffers means the same cells were picked in spite of the different
    // generator state before the second call.
    EXPECT_EQ(half.bytes, again.bytes);
    // The dissolve must be cumulative: a cell shown at 50 % may not vanish again at 80 %, or the
    // picture would flicker during a run.
    for (int i = 0; i < n; ++i)
        if (half.data()[i]) {
            EXPECT_EQ(more.data()[i], 255) << i;
        }
    EXPECT_EQ(more.count(255), int(Round(n * 0.8)));

    Mask line(w, h);
    ProcPixelLine(line.data(), w, h, 50);
    for (int i = 0; i < n; ++i)
        if (line.data()[i]) {
            EXPECT_EQ(half.data()[i], 255) << "only the dissolve's cells";
        }

    // A wide mask at 10 %: columns 0..20 reached, opacity falling from left to right.
    const int W = 100, H = 12;
    Mask wide(W, H);
    ProcPixelLine(wide.data(), W, H, 10);
    // 256 lies above any Byte, so the first lit cell passes the comparison. If no cell is lit,
    // reached stays -1 and the lower bound below fails.
    int last = 256, reached = -1;
    for (int x = 0; x < W; ++x)
        for (int y = 0; y < H; ++y)
            if (Byte v = wide.at(x, y)) {
                // Cells are visited column by column, so opacity may not rise towards the right,
                // nor down within one column. After the loops, last holds the opacity of the last
                // lit cell in the rightmost column reached.
                EXPECT_LE(v, last) << x;
                last = v;
                reached = x;
            }
    EXPECT_LE(reached, 20);
    EXPECT_GT(reached, 10);
    EXPECT_LT(last, 40) << "faint at the front";
}

class Composition : public ::testing::Test {
protected:
    void SetUp() override { InitForms(); }
    static void Solid(TZoBitmap& b, int w, int h, TKColor c) {
        b.SetSize(w, h);
        b.Clear(c);
    }
    // Opaque blue and opaque red: they share no colour channel, so a blend can be read off the red
    // and blue bytes separately.
    static constexpr TKColor kFrom = 0xFF0000FF, kTo = 0xFFFF0000;
};

TEST_F(Composition, DownTurnedByDirection) {
    // ProcDown at 50 % over a 4x4 picture at resolution 1 (5x5 cells): which corner shows
    // the second picture.
    struct Case {
        TZoDirection direction;
        // Three corners are needed: no rotation and 270 degrees differ only at the top right, and
        // so do 180 and 90 degrees.
        bool topLeft, bottomRight, topRight;
    } const cases[] = {
        {kdNone, true, false, true},
        {kdNoRotate, true, false, true},
        {kdRotate180, false, true, false},
        {kdRotate90, false, true, true},
        {kdRotate270, true, false, false},
    };
    TZoBitmap from, to, frame;
    Solid(from, 4, 4, kFrom);
    Solid(to, 4, 4, kTo);
    frame.SetSize(4, 4);
    // The frame is not cleared between cases. Each composition must also put the first picture
    // back where its mask is 0, for example at (0, 0) when 180 degrees follows the unrotated
    // cases.
    for (const Case& c : cases) {
        ComposeEffectFrame(&frame, &from, &to, ProcDown, EffectGrid(4, 4, 1, 1), c.direction, 50);
        auto shows = [&](int x, int y) { return frame.GetPixel(x, y) != kFrom; };
        EXPECT_EQ(shows(0, 0), c.topLeft) << c.direction;
        EXPECT_EQ(shows(3, 3), c.bottomRight) << c.direction;
        EXPECT_EQ(shows(3, 0), c.topRight) << c.direction;
    }
}

TEST_F(Composition, KeyPixelsSmallerTargetsAndTheSecondPictureUntouched) {
    TZoBitmap from, to, frame;
    Solid(from, 6, 6, kFrom);
    Solid(to, 4, 4, kTo);
    to.SetPixel(1, 1, ckTransparent);
    // Copied after the key pixel is set, so the later comparison covers all 16 pixels, the key
    // included.
    const std::vector<TKColor> before(to.Bits(), to.Bits() + 16);
    frame.SetSize(6, 6);
    ComposeEffectFrame(&frame, &from, &to, ProcFade, EffectGrid(6, 6, 1, 1), kdNone, 50);
    EXPECT_EQ(frame.GetPixel(1, 1), kFrom) << "the key shows the first picture";
    EXPECT_EQ(frame.GetPixel(5, 5), kFrom) << "no second pixel there";
    const TKColor mid = frame.GetPixel(0, 0);
    EXPECT_NE(mid, kFrom);
    EXPECT_NE(mid, kTo);
    // The mask value at 50 % is 128, which leaves 255 - 128 = 127 of the blue and takes 128 of the
    // red.
    EXPECT_EQ(mid & 0xFF, 0x7F) << "half blue";
    EXPECT_EQ(mid >> 16 & 0xFF, 0x80) << "half red";
    EXPECT_EQ(std::vector<TKColor>(to.Bits(), to.Bits() + 16), before);

    ComposeEffectFrame(&frame, &from, &to, ProcFade, EffectGrid(6, 6, 1, 1), kdNone, 100);
    EXPECT_EQ(frame.GetPixel(0, 0), kTo);
}

TEST_F(Composition, TilesRepeatTheEffect) {
    TZoBitmap from, to, frame;
    Solid(from, 20, 20, kFrom);
    Solid(to, 20, 20, kTo);
    frame.SetSize(20, 20);
    const TZoEffectGrid g = EffectGrid(20, 20, 2, 2);
    EXPECT_EQ(g.cellsX, 6);
    EXPECT_EQ(g.tileW, 11);
    // With six cell rows, 30 % lights rows 0 to MulDiv(30, 5, 100) = 2. At resolution 2 the fourth
    // row starts at pixel 6 of the tile, so pixel 7 still shows the first picture.
    ComposeEffectFrame(&frame, &from, &to, ProcDown, g, kdNone, 30);
    // Each tile reveals its own top rows.
    for (int ty : {0, 11}) {
        EXPECT_NE(frame.GetPixel(5, ty), kFrom) << ty;
        EXPECT_NE(frame.GetPixel(16, ty), kFrom) << ty;
        EXPECT_EQ(frame.GetPixel(5, ty + 7), kFrom) << ty;
    }
}

// A mask whose every cell differs from its neighbours, so a pixel shows which cell won.
void Scatter(Byte* mask, int w, int h, Byte) {
    // Values run from 1 to 254, so no pixel is purely one picture and each blend depends on its
    // cell. The step 37 shares no factor with 254, so a value returns only after 254 cells: 0
    // gives 1, 1 gives 38, 7 gives 6.
    for (int i = 0; i < w * h; ++i) mask[i] = Byte(1 + (i * 37) % 254);
}

// The composition cell by cell as described: later cells and tiles replace the shared edge
// pixels of earlier ones.
void ReferenceFrame(TZoBitmap& frame, TZoBitmap& from, TZoBitmap& to, const TZoEffectGrid& g,
                    TZoDirection d) {
    const int cx = g.cellsX, cy = g.cellsY;
    std::vector<Byte> mask(size_t(cx * cy));
    const bool turned = d == kdRotate90 || d == kdRotate270;
    // For a quarter turn the mask is generated with its sides swapped, so its rows are cy cells
    // long; the index formulas below rely on that.
    Scatter(mask.data(), turned ? cy : cx, turned ? cx : cy, 50);
    for (int b = 0; b < g.tileCount; ++b)
        for (int c = 0; c < g.tileCount; ++c)
            for (int i = 0; i < cx; ++i)
                for (int j = 0; j < cy; ++j) {
                    // Maps a cell on screen to its cell in the unrotated mask. With cx = 3 and cy
                    // = 2, cell (0, 0) reads index 0 unrotated, 4 at 90 degrees, 5 at 180 and 1 at
                    // 270.
                    int index = i + j * cx;
                    if (d == kdRotate90) index = (cx - 1 - i) * cy + j;
                    if (d == kdRotate180) index = (cx - 1 - i) + (cy - 1 - j) * cx;
                    if (d == kdRotate270) index = i * cy + (cy - 1 - j);
                    const Byte v = mask[size_t(index)];
                    // Both ends are inclusive, so neighbouring cells overlap by one pixel. At
                    // resolution 2, cell 0 covers pixels 0 to 2 and cell 1 covers 2 to 4, and
                    // pixel 2 ends up with cell 1.
                    for (int y = c * g.tileH + j * g.resolution; y <= c * g.tileH + (j + 1) * g.resolution; ++y)
                        for (int x = b * g.tileW + i * g.resolution; x <= b * g.tileW + (i + 1) * g.resolution; ++x) {
                            // The grid may reach beyond the picture, as with resolution 10 on 6x6,
                            // so the surplus is dropped here.
                            if (x >= frame.Width() || y >= frame.Height()) continue;
                            const TKColor t = (to.GetPixel(x, y) & 0x00FFFFFF) | TKColor(v) << 24;
                            // Blends over the first picture and not over the frame, so a later
                            // cell replaces an earlier result instead of adding to it.
                            frame.SetPixel(x, y, BlendPixel(t, from.GetPixel(x, y)));
                        }
                }
}

TEST_F(Composition, EveryPixelTakesTheLastCellCoveringIt) {
    struct Case {
        int w, h, resolution, tiles;
    } const cases[] = {{9, 7, 1, 1}, {9, 7, 2, 1}, {10, 10, 3, 2}, {17, 5, 2, 3}, {31, 23, 4, 4}, {6, 6, 10, 1}};
    // Mostly uneven sizes are combined with each turn, so swapped sides or a wrong tile step
    // cannot cancel out.
    for (const Case& c : cases)
        for (TZoDirection d : {kdNone, kdRotate90, kdRotate180, kdRotate270}) {
            TZoBitmap from, to, frame, expected;
            from.SetSize(c.w, c.h);
            to.SetSize(c.w, c.h);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x) {
                    // Colours depend on x and y, so a pixel fetched from the wrong place shows
                    // too. The largest x is 30, which keeps x * 8 at 240 and inside its byte.
                    from.SetPixel(x, y, 0xFF000000u | Cardinal(x * 8) << 8 | Cardinal(y * 8));
                    to.SetPixel(x, y, 0xFF000000u | Cardinal(200 - x) << 16 | Cardinal(y * 4));
                }
            frame.SetSize(c.w, c.h);
            expected.SetSize(c.w, c.h);
            const TZoEffectGrid g = EffectGrid(c.w, c.h, c.resolution, c.tiles);
            ComposeEffectFrame(&frame, &from, &to, Scatter, g, d, 50);
            ReferenceFrame(expected, from, to, g, d);
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    ASSERT_EQ(frame.GetPixel(x, y), expected.GetPixel(x, y))
                        << c.w << "x" << c.h << " res " << c.resolution << " tiles " << c.tiles
                        << " dir " << d << " at " << x << "," << y;
        }
}

// The clock of a run: each read advances one count, each Stop (every second read after the
// two of calibration) a whole frame time more; at each Stop the target is photographed.
struct Run {
    // The state is static because the clock source is a plain function pointer with no object
    // behind it.
    static inline int reads = 0;
    static inline Int64 frameCounts = 0;
    static inline TZoBitmap* target = nullptr;
    static inline std::vector<TKColor> shots;
    static Int64 Counter() {
        const int i = reads++;
        // Reads 0 and 1 are the calibration, 2 is the first Start and 3 the first Stop.
        // Photographs are thus taken at reads 3, 5, 7 and so on, once the frame has been drawn.
        if (i >= 3 && i % 2 == 1 && target) shots.push_back(target->GetPixel(0, 0));
        // With F counts a frame, reads 2, 3, 4 and 5 return 2, 3 + F, 4 + F and 5 + 2F. Each Start
        // to Stop spans F + 1 counts, while Stop to the next Start costs a single count.
        return i + (i >= 3 ? frameCounts * ((i - 1) / 2) : 0);
    }
};

class Animation : public Composition {
protected:
    void SetUp() override {
        Composition::SetUp();
        Run::reads = 0;
        Run::shots.clear();
        Int64 f = 0;
        QueryPerformanceFrequency(f);
        Run::frameCounts = f / 10;  // 100 ms a frame
        // Installed last, when the read count and the frame time are already set, because Counter
        // uses both.
        SetPerformanceCounterSource(&Run::Counter);
    }
    void TearDown() override {
        SetPerformanceCounterSource(nullptr);
        // The target is a bitmap local to the test body, so the pointer must not survive into the
        // next test.
        Run::target = nullptr;
    }
};

TEST_F(Animation, FramesPacedByTheClockThenTheSecondPictureKeyed) {
    TZoBitmap from, to, target;
    Solid(from, 4, 4, kFrom);
    Solid(to, 4, 4, kTo);
    to.SetPixel(3, 3, ckTransparent);
    // Green belongs to neither picture, so a pixel the animation failed to draw would stand out.
    Solid(target, 4, 4, 0xFF00FF00);
    Run::target = &target;
    TZoAnimation a;
    // 400 ms at 100 ms a frame makes four frames before the closing picture.
    a.SetTime(400);
    a.Effect = keFade;
    ExecuteAnimation(target.Canvas(), 0, 0, &from, &to, &a);
    // Percent 0, 25, 50, 75: red rises frame by frame.
    ASSERT_EQ(Run::shots.size(), 4u);
    // The top byte is masked off here and below; only the colour channels are compared.
    EXPECT_EQ(Run::shots[0] & 0xFFFFFF, kFrom & 0xFFFFFF) << "the first frame shows the first picture";
    for (size_t k = 1; k < Run::shots.size(); ++k)
        EXPECT_GT(Run::shots[k] >> 16 & 0xFF, Run::shots[k - 1] >> 16 & 0xFF) << k;
    EXPECT_EQ(target.GetPixel(0, 0) & 0xFFFFFF, kTo & 0xFFFFFF);
    EXPECT_EQ(target.GetPixel(3, 3) & 0xFFFFFF, kFrom & 0xFFFFFF)
        << "the key of the last picture leaves the last frame";
}

TEST_F(Animation, NothingWithoutBothPictures) {
    TZoBitmap from, empty, target;
    Solid(from, 4, 4, kFrom);
    Solid(target, 4, 4, 0xFF00FF00);
    TZoAnimation a;
    ExecuteAnimation(target.Canvas(), 0, 0, &from, &empty, &a);
    ExecuteAnimation(target.Canvas(), 0, 0, nullptr, &from, &a);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFF00FF00u);
    // Not a single clock read: the call must return before calibration or timing begins.
    EXPECT_EQ(Run::reads, 0);
}

TEST_F(Animation, RandomSelectPicksARealEffect) {
    TZoBitmap from, to, target;
    Solid(from, 3, 3, kFrom);
    Solid(to, 3, 3, kTo);
    Solid(target, 3, 3, 0);
    TZoAnimation a;
    a.Effect = keRandomSelect;
    // Shorter than one scripted frame of 100 ms, which keeps the twenty runs brief.
    a.SetTime(50);
    for (Cardinal seed = 0; seed < 20; ++seed) {
        RandSeed(seed);
        Run::reads = 0;  // each run calibrates on a fresh script
        ExecuteAnimation(target.Canvas(), 0, 0, &from, &to, &a);
        EXPECT_EQ(target.GetPixel(1, 1) & 0xFFFFFF, kTo & 0xFFFFFF) << seed;
    }
    // Random selection has no procedure of its own, so a run has to settle on another effect
    // before composing. The loop below relies on the enumerators from keFade to keSmoothRectOut
    // being consecutive.
    EXPECT_EQ(EffectProc(keRandomSelect), nullptr);
    for (int e = keFade; e <= keSmoothRectOut; ++e) EXPECT_NE(EffectProc(TkeEffect(e)), nullptr) << e;
}

// StopTimer must accept a null reference and report 0. StartTimer creates the timer through the
// reference it is given, and the caller then owns it, hence the delete. The elapsed time may be 0,
// so only a negative value fails.
TEST(Timer, NullReferenceAndElapsed) {
    TZoTimer* none = nullptr;
    EXPECT_EQ(StopTimer(none), 0.0f);
    TZoTimer* t = nullptr;
    StartTimer(t);
    ASSERT_NE(t, nullptr);
    EXPECT_GE(StopTimer(t), 0.0f);
    EXPECT_GT(t->GetFrequency(), 0);
    delete t;
}

}  // namespace
