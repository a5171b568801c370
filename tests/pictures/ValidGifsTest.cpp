// Valid GIFs of the writers the picture classes meet (data/make_valid_gifs.sh): each loads,
// and stepped frame by frame shows what PIL draws for that frame (data/valid/expected.txt);
// the picture control animates them through every frame. GIFs made to cost far more than
// their size stay cheap.
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>

#include "controls/PictureContainer.h"
#include "controls/VekPicture.h"
#include "tests/pgraphics/PeakMemory.h"
#include "tests/pictures/PictureFixture.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/PictureBombs.h"

using namespace pictest;

namespace {

std::uint32_t Crc32(std::uint32_t crc, const Byte* p, std::size_t n) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

struct TExpected {
    std::string File;
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Frames;  // CRC-32 of PIL's frame, RGB over white
};

std::vector<TExpected> Expected() {
    std::ifstream in(std::string(ZV_TEST_DATA) + "/valid/expected.txt");
    std::vector<TExpected> all;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        TExpected e;
        words >> e.File >> e.Width >> e.Height;
        for (std::string crc; words >> crc;) e.Frames.push_back(std::uint32_t(std::stoul(crc, nullptr, 16)));
        all.push_back(e);
    }
    return all;
}

std::uint32_t SheetCrc(TBitmap& b) {
    std::uint32_t crc = 0;
    std::vector<Byte> rgb(std::size_t(b.Width()) * 3);
    for (int y = 0; y < b.Height(); ++y) {
        const auto* bgr = static_cast<const Byte*>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x) {
            rgb[3 * std::size_t(x)] = bgr[3 * x + 2];
            rgb[3 * std::size_t(x) + 1] = bgr[3 * x + 1];
            rgb[3 * std::size_t(x) + 2] = bgr[3 * x];
        }
        crc = Crc32(crc, rgb.data(), rgb.size());
    }
    return crc;
}

void Fill(TBitmap& b, const TRect& r, TColor c) {
    b.Canvas()->Brush()->SetColor(c);
    b.Canvas()->FillRect(r);
}

// What the picture shows frame by frame on a white sheet of its screen: the data as stored
// (frame 0) first, then each frame drawn over what the one before left, as PIL leaves it by
// the frame's disposal (2: its box cleared, to the background colour when it has no
// transparent colour; 3: what was there before it). The sheet's CRC after each frame; a
// frame that cannot be shown ends the list with its message in failure.
std::vector<std::uint32_t> Stepped(TIPicture& p, int width, int height, std::string& failure) {
    Sheet s(width, height);
    std::vector<std::uint32_t> crcs;
    const Byte* data = p.Data().data();
    const TColor background = (data[10] & 0x80) ? TColor(RGB(data[13 + 3 * data[11]], data[14 + 3 * data[11]],
                                                                 data[15 + 3 * data[11]]))
                                                : clBlack;
    try {
        p.SetFrame(0);
        s.Canvas()->Draw(0, 0, &p);
        TBitmap before;
        TRect last;
        for (int k = 1; k <= std::max(1, p.GetFrameCount()); ++k) {
            if (k > 1) {
                p.GetFrameTime(k - 1);
                if (p.FrameDisposal() == 2) Fill(s.bmp, last, p.FrameTransparent() ? clWhite : background);
                if (p.FrameDisposal() == 3) s.Canvas()->Draw(0, 0, &before);
            }
            if (p.GetFrameCount() > 0) {
                before.Assign(&s.bmp);
                p.SetFrame(k);
                last = TRect(p.FrameLeft(), p.FrameTop(), p.FrameLeft() + p.FrameWidth(), p.FrameTop() + p.FrameHeight());
                s.Canvas()->Draw(0, 0, &p);
            }
            crcs.push_back(SheetCrc(s.bmp));
        }
    } catch (const Exception& e) {
        failure = "frame " + std::to_string(crcs.size() + 1) + ": " + e.Message();
    }
    return crcs;
}

// A frame of 8192 x 8192 whose codes give a quarter of its pixels (white, the rest left
// clear), after a graphic control extension: 12 KB. With a second frame, one white pixel, it
// animates.
std::vector<Byte> QuarterCodedFrameWithControl(bool secondFrame = false) {
    std::vector<Byte> g = zvtest::WhiteFrameGif(8192, 8192, 8192, 8192, 0, 8192 * 2048);
    const std::size_t image = 13 + 3 * 2;  // after the header and the two colours
    EXPECT_EQ(g[image], 0x2C);
    g.insert(g.begin() + long(image), {0x21, 0xF9, 4, 0, 0, 0, 0, 0});
    if (secondFrame)
        g.insert(g.end() - 1, {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                               2, 2, 0x4C, 0x01, 0});  // codes: clear, 1, end
    return g;
}

std::vector<Byte> FixtureBytes(const std::string& file) { return ReadBytes(std::string(ZV_TEST_DATA) + "/valid/" + file); }

}  // namespace

// A logo on a large canvas, PIL's, ImageMagick's and gifsicle's optimised animations at
// 1280 x 1024 and 1920 x 1080, sparse and trimmed animations, interlaced frames of every
// height from 1 to 9: each frame as PIL draws it.
TEST(ValidGifs, StepFrameByFrameAsPilDrawsThem) {
    const std::vector<TExpected> expected = Expected();
    ASSERT_GE(expected.size(), 15u);
    for (const TExpected& e : expected) {
        SCOPED_TRACE(e.File);
        TIPicture p;
        std::string failure;
        try {
            LoadBytes(&p, FixtureBytes(e.File));
        } catch (const Exception& ex) {
            failure = "load: " + ex.Message();
        }
        std::vector<std::uint32_t> crcs;
        if (failure.empty()) crcs = Stepped(p, e.Width, e.Height, failure);
        EXPECT_EQ(failure, "");
        EXPECT_EQ(p.GetMaxWidth(), e.Width);
        EXPECT_EQ(p.GetMaxHeight(), e.Height);
        EXPECT_EQ(crcs.size(), e.Frames.size());
        for (std::size_t k = 0; k < std::min(crcs.size(), e.Frames.size()); ++k)
            EXPECT_EQ(crcs[k], e.Frames[k]) << "frame " << k + 1;
    }
}

// Interlaced data holds rows 0, 8, ... then 4, 12, ... then 2, 6, ... then the odd rows:
// a frame of 3 or 4 rows holds them as 0, 2, 1 and 0, 2, 1, 3.
TEST(ValidGifs, InterlacedFramesOfEveryHeightKeepTheirRows) {
    for (int height = 1; height <= 9; ++height) {
        SCOPED_TRACE(height);
        TIPicture p;
        LoadBytes(&p, FixtureBytes("plain-interlaced-heights.gif"));
        p.SetFrame(height);
        ASSERT_EQ(p.FrameHeight(), height);
        Sheet s(9, 9);
        s.Canvas()->Draw(0, 0, &p);
        // Row y of the frame of height h is colour 1 + (y + h) % 9 of the writer's table.
        static const TColor table[] = {clWhite, clBlack, TColor(RGB(255, 0, 0)), TColor(RGB(0, 160, 0)),
                                       TColor(RGB(0, 0, 255)), TColor(RGB(255, 200, 0)), TColor(RGB(0, 200, 200)),
                                       TColor(RGB(200, 0, 200)), TColor(RGB(128, 128, 128)), TColor(RGB(90, 40, 10))};
        for (int y = 0; y < height; ++y) EXPECT_EQ(s.At(4, y), table[1 + (y + height) % 9]) << "row " << y;
    }
}

using ValidGifControl = ControlsTest;

// The animated picture control steps an optimised animation through every frame and round
// again, reporting nothing.
TEST_F(ValidGifControl, AnimatesOptimisedAnimationsThroughEveryFrame) {
    for (const char* file : {"pil-optimize-1920x1080.gif", "im-layers-optimize-1280x1024.gif",
                             "gifsicle-O1-1280x1024.gif", "gifsicle-O3-1920x1080.gif", "im-sparse-1280x1024.gif",
                             "im-layers-optimize-previous-160x120.gif"}) {
        SCOPED_TRACE(file);
        auto* c = Child<TVekPicture>(Form(), 0, 0, 200, 150);
        LoadBytes(c->Picture(), FixtureBytes(file));
        const int count = c->Picture()->GetFrameCount();
        int reports = 0;
        Application->OnException = [&](TObject*, const std::exception&) { ++reports; };
        c->SetAnimate(true);
        c->Loaded();
        std::string shown;
        for (int tick = 0; tick < 11 * (count + 1) && int(shown.size()) < count + 1; ++tick) {
            const int before = c->Picture()->Frame();
            c->Timer(nullptr);
            if (c->Picture()->Frame() != before) shown += char('0' + c->Picture()->Frame());
        }
        Application->OnException = nullptr;
        std::string want;
        for (int k = 1; k <= count; ++k) want += char('0' + k);
        EXPECT_EQ(shown, want + "1");
        EXPECT_EQ(reports, 0);
        c->SetAnimate(false);
        delete c;
    }
}

// The animated control shows each frame over those before it, as PIL composes them: an
// optimised animation's later frames are small boxes that keep the first frame beneath, and a
// sprite restored to the background is gone from the next frame, and so is one restored to
// the frame before it (ImageMagick's -layers Optimize). A paint of the whole control, as after
// an expose or a resize, shows the same. Painted on white, as PIL's frames are.
TEST_F(ValidGifControl, ShowsEachFrameOverThoseBeforeAsPilComposesThem) {
    std::map<std::string, TExpected> expected;
    for (const TExpected& e : Expected()) expected[e.File] = e;
    for (const char* file : {"pil-optimize-1280x1024.gif", "im-layers-optimize-1280x1024.gif",
                             "gifsicle-O1-1280x1024.gif", "plain-sparse-1280x1024.gif",
                             "gifsicle-O2-trimmed-1280x1024.gif", "im-layers-optimize-previous-160x120.gif"}) {
        SCOPED_TRACE(file);
        const TExpected& e = expected[file];
        auto* c = Child<TVekPicture>(Form(), 0, 0, e.Width, e.Height);
        LoadBytes(c->Picture(), FixtureBytes(file));
        const int count = c->Picture()->GetFrameCount();
        ASSERT_EQ(std::size_t(count), e.Frames.size());
        const auto painted = [&] {
            Sheet s(e.Width, e.Height);
            c->PaintTo(s.Canvas(), 0, 0);
            return SheetCrc(s.bmp);
        };
        c->SetAnimate(true);
        // Round twice: the second round starts again from the background.
        for (int shown = 0, tick = 0; shown < 2 * count && tick < 1000; ++tick) {
            const int before = c->Picture()->Frame();
            c->Timer(nullptr);
            const int k = c->Picture()->Frame();
            if (k == before) continue;
            ++shown;
            EXPECT_EQ(painted(), e.Frames[std::size_t(k) - 1]) << "frame " << k << ", round " << 1 + (shown > count);
        }
        c->SetBounds(0, 0, e.Width + 7, e.Height + 5);
        EXPECT_EQ(painted(), e.Frames.back()) << "after a resize";
        c->SetAnimate(false);
        delete c;
    }
}

// ImageMagick's -layers Optimize moves a sprite over a still picture by frames of the sprite
// alone, each restored to the frame before it: the control shows the sprite once, where it is
// now, as PIL does. Frame k shows sprite k - 1 (red at its centre); the places of the others
// show the still picture, blue above its green band.
TEST_F(ValidGifControl, ASpriteRestoredToTheFrameBeforeLeavesNoTrail) {
    const TColor red = TColor(RGB(0xE0, 0x20, 0x20)), blue = TColor(RGB(0x30, 0x60, 0xA0)),
                 green = TColor(RGB(0x20, 0x80, 0x40));
    auto* c = Child<TVekPicture>(Form(), 0, 0, 160, 120);
    LoadBytes(c->Picture(), FixtureBytes("im-layers-optimize-previous-160x120.gif"));
    ASSERT_EQ(c->Picture()->GetFrameCount(), 6);
    c->SetAnimate(true);
    for (int k = 1; k <= 6; ++k) {
        for (int tick = 0; tick < 100 && c->Picture()->Frame() != k; ++tick) c->Timer(nullptr);
        ASSERT_EQ(c->Picture()->Frame(), k);
        Sheet s(160, 120);
        c->PaintTo(s.Canvas(), 0, 0);
        for (int i = 1; i <= 5; ++i) {
            const int x = i * 24 + 12, y = 32 + i * 10;  // sprite i's centre
            EXPECT_EQ(s.At(x, y), i == k - 1 ? red : y < 70 ? blue : green) << "frame " << k << ", sprite " << i;
        }
    }
    c->SetAnimate(false);
    delete c;
}

// Two small frames on a screen of 8192 x 8192, animated in the control and painted at its
// size and stretched, in a child that may map 500 MB more and work 2 s: the frames are shown
// without a picture of the whole screen.
TEST(ValidGifs, AnimatingSmallFramesOnAHugeScreenStaysCheap) {
    const std::vector<Byte> bytes =
        ReadBytes(ZV_SOURCE_DIR "/fuzz/corpus-picture/gif-two-small-frames-on-a-large-screen.gif");
    ASSERT_GT(bytes.size(), 30u);
    InitForms();
    const int code = zvtest::RunBoundedChild(
        [&] {
            // Small enough that painting stays on this thread (the child has no other).
            TVekPicture c(nullptr);
            c.SetBounds(0, 0, 64, 48);
            LoadBytes(c.Picture(), bytes);
            if (c.Picture()->GetFrameCount() != 2) return 3;
            TBitmap sheet(64, 48, pf24bit);
            for (int tick = 0; tick < 40; ++tick) {
                c.Timer(nullptr);
                c.SetPicturePosition(tick % 2 ? TVekPicture::bpStretched : TVekPicture::bpTopLeft);
                c.PaintTo(sheet.Canvas(), 0, 0);
            }
            return c.Picture()->Frame() >= 1 ? 0 : 4;
        },
        500, 2);
    EXPECT_EQ(code, 0);
}

namespace {

// The CPU time of loading bytes into a picture and drawing every frame of it (at its size and
// stretched), in this process.
double CostOfDrawingEveryFrame(const std::vector<Byte>& bytes) {
    const double start = zvtest::CpuSeconds();
    TIPicture p;
    TBitmap sheet(64, 64, pf24bit);
    const auto draw = [&] {
        sheet.Canvas()->Draw(0, 0, &p);
        sheet.Canvas()->StretchDraw(TRect(0, 0, 64, 64), &p);
    };
    try {
        LoadBytes(&p, bytes);
        draw();
    } catch (const EInvalidGraphic&) {
    }
    for (int k = 1; k <= p.GetFrameCount(); ++k) {
        try {
            p.SetFrame(k);
            draw();
        } catch (const EInvalidGraphic&) {
        }
    }
    return zvtest::CpuSeconds() - start;
}

}  // namespace

// Every frame of a GIF whose screen or frame claims far more than its codes give, loaded,
// stepped and drawn (at its size and stretched), in a child that may map 500 MB more: only
// what the codes give is decoded. Judged against the same work on an honest GIF whose frame
// is just what the codes give, done in the same child just before, so that a loaded machine,
// which makes every page fault and every pixel dearer, weighs on both alike: a quarter of a
// second more and six times the honest cost at most (a hard bound of 30 s of CPU stops a
// decoder that never ends).
TEST(ValidGifs, HostileGifsStayCheap) {
    // A frame of 4132 x 4096 on a 2 x 1 screen, its codes a few bytes.
    const std::vector<Byte> reaching = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                        0x2C, 0, 0, 0, 0, 0x24, 0x10, 0, 0x10, 0, 2, 2, 0x44, 1, 0, 0x3B};
    const struct {
        const char* name;
        std::vector<Byte> bytes;
        int honestSide;  // the side of a square frame coding as many pixels as the case's codes, or more
    } cases[] = {
        {"16 x 16 on 16384 x 4096", zvtest::WhiteFrameGif(16384, 4096, 16, 16), 16},
        {"16 x 16 on 16384 x 4096, 4 KB of comment", zvtest::WhiteFrameGif(16384, 4096, 16, 16, 4200), 16},
        {"16 x 16 on 8192 x 8192, 8 KB of comment", zvtest::WhiteFrameGif(8192, 8192, 16, 16, 8000), 16},
        {"8192 x 8192 coding 256 pixels", zvtest::WhiteFrameGif(16, 16, 8192, 8192, 8000, 256), 16},
        {"8192 x 8192 coding a quarter", zvtest::WhiteFrameGif(8192, 8192, 8192, 8192, 0, 8192 * 2048), 4096},
        {"a frame reaching past its screen", reaching, 16},
        {"two small frames on a large screen",
         ReadBytes(ZV_SOURCE_DIR "/fuzz/corpus-picture/gif-two-small-frames-on-a-large-screen.gif"), 64},
        {"a small frame on a screen its codes cannot fill",
         ReadBytes(ZV_SOURCE_DIR "/fuzz/corpus-picture/gif-small-frame-on-a-screen-its-codes-cannot-fill.gif"), 64},
    };
    InitForms();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 30u);
        const std::vector<Byte> honest = zvtest::WhiteFrameGif(c.honestSide, c.honestSide, c.honestSide, c.honestSide);
        const int code = zvtest::RunBoundedChild(
            [&] {
                const double fair = CostOfDrawingEveryFrame(honest), cost = CostOfDrawingEveryFrame(c.bytes);
                if (cost <= 0.25 + 6 * fair) return 0;
                std::fprintf(stderr, "%s: %.3f s of CPU, %.3f s for its honest twin\n", c.name, cost, fair);
                return 5;
            },
            500, 30);
        EXPECT_EQ(code, 0) << "5: more than its codes' worth of work; 128 + 24: past the hard bound";
    }
}

// Such a frame after a graphic control extension is one frame of an animation: the picture
// graphic of the panels' pages and the animated control at its first frame hold its decoded
// pixels once (a quarter more at most, as the indexes its codes give are held beside them
// while it decodes), and draw it.
TEST(ValidGifs, AQuarterCodedFrameAfterAGraphicControlIsHeldOnce) {
    if (!zvtest::InANewProcess()) return zvtest::RunsAloneInANewProcess();
    const std::vector<Byte> bytes = QuarterCodedFrameWithControl();
    EXPECT_LT(bytes.size(), 12000u);
    const std::int64_t pixels = std::int64_t(8192) * 8192 * 4;
    InitForms();
    // The top quarter is white, the rest the first colour (black) through the clear pixels.
    const auto drawn = [](TGraphic* g) {
        Sheet s(64, 64);
        s.Canvas()->StretchDraw(TRect(0, 0, 64, 64), g);
        return s.At(32, 4) == clWhite && s.At(32, 40) == clBlack;
    };
    const struct {
        const char* name;
        std::function<bool()> show;
    } cases[] = {
        {"the picture graphic",
         [&] {
             THTMLPicture p;
             p.SetStretch(true);
             LoadBytes(&p, bytes);
             return drawn(&p);
         }},
        {"the control's picture at frame 1",
         [&] {
             TIPicture p;
             LoadBytes(&p, bytes);
             p.SetFrame(1);
             return p.FrameWidth() == 8192 && drawn(&p);
         }},
        {"the animated control at its first frame",
         [&] {
             TVekPicture c(nullptr);
             c.SetBounds(0, 0, 64, 64);
             c.SetPicturePosition(TVekPicture::bpStretched);
             LoadBytes(c.Picture(), QuarterCodedFrameWithControl(true));
             c.Timer(nullptr);
             Sheet s(64, 64);
             c.PaintTo(s.Canvas(), 0, 0);
             return c.Picture()->Frame() == 1 && s.At(32, 4) == clWhite && s.At(32, 40) == clBlack;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool shown = false;
        const std::int64_t peak = zvtest::PeakResidentBytes([&] { shown = c.show(); });
        ASSERT_GT(peak, 0);
        EXPECT_TRUE(shown);
        EXPECT_GE(peak, pixels * 9 / 10);  // it was decoded
        EXPECT_LE(peak, pixels * 5 / 4) << peak / (1 << 20) << " MB for " << pixels / (1 << 20) << " MB";
    }
}
