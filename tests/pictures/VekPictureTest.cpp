// The picture control and its graphics: placement by position and stretch mode (painted
// into bitmaps), the GIF animation, and what each graphic does on loading and assigning.
#include <unistd.h>

#include <climits>

#include "controls/VekImage.h"
#include "controls/VekPicture.h"
#include "tests/pictures/PictureFixture.h"
#include "tests/support/ControlsFixture.h"

using namespace pictest;

namespace {

void Pause(int ms) {
    qtdrv::ProcessEvents();
    usleep(useconds_t(ms) * 1000);
    qtdrv::ProcessEvents();
}

// The box around every pixel that is not white (empty when there is none).
TRect PaintedBox(TBitmap& b) {
    TRect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Canvas()->Pixels(x, y) != clWhite) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box.Left == INT_MAX ? TRect{} : box;
}

const std::vector<GifFrame> kFrames = {
    {0, 0, 8, 8, 3, 0x04, 1}, {2, 2, 4, 4, 0, 0x04, 2}, {0, 0, 8, 8, 2, 0x08, 3}};

}  // namespace

class VekPictureTest : public ControlsTest {
protected:
    TVekPicture* Picture(int w, int h, const std::vector<Byte>& bytes) {
        auto* p = Child<TVekPicture>(Form(), 0, 0, w, h);
        p->SetBounds(0, 0, w, h);
        LoadBytes(p->Picture(), bytes);
        return p;
    }
    TRect Painted(TVekPicture* p) {
        Sheet s(p->Width() + 20, p->Height() + 20);
        p->PaintTo(s.Canvas(), 0, 0);
        return PaintedBox(s.bmp);
    }
};

TEST_F(VekPictureTest, PlacesThePictureByPositionAndStretchMode) {
    using P = TVekPicture;
    const struct {
        int w, h, mw, mh;
        P::TPicturePosition pos;
        P::TStretchMode mode;
        TRect painted;
    } cases[] = {
        // A small picture: drawn at its own size in both modes.
        {100, 106, 40, 30, P::bpTopLeft, P::smShrink, {0, 0, 40, 30}},
        {100, 106, 40, 30, P::bpTopRight, P::smNever, {60, 0, 100, 30}},
        {100, 106, 40, 30, P::bpBottomLeft, P::smShrink, {0, 76, 40, 106}},
        {100, 106, 40, 30, P::bpBottomRight, P::smNever, {60, 76, 100, 106}},
        {100, 106, 40, 30, P::bpCenter, P::smShrink, {30, 38, 70, 68}},
        {100, 106, 40, 30, P::bpStretched, P::smNever, {0, 0, 100, 106}},
        {100, 106, 40, 30, P::bpStretchedWithAspect, P::smNever, {0, 0, 100, 75}},
        {100, 106, 40, 30, P::bpTiled, P::smNever, {0, 0, 100, 106}},
        // A large picture: shrunk keeping its proportions, or cut by the control.
        {100, 106, 200, 100, P::bpTopLeft, P::smShrink, {0, 0, 100, 50}},
        {100, 106, 200, 100, P::bpBottomRight, P::smShrink, {0, 56, 100, 106}},
        {100, 106, 200, 100, P::bpCenter, P::smShrink, {0, 28, 100, 78}},
        {100, 106, 100, 212, P::bpTopRight, P::smShrink, {50, 0, 100, 106}},
        {100, 106, 200, 100, P::bpTopLeft, P::smNever, {0, 0, 100, 100}},
        {100, 106, 200, 100, P::bpBottomRight, P::smNever, {0, 6, 100, 106}},
        {100, 106, 100, 212, P::bpStretchedWithAspect, P::smShrink, {0, 0, 50, 106}},
    };
    for (const auto& c : cases) {
        TVekPicture* p = Picture(c.w, c.h, MakeBmp(c.mw, c.mh, clRed));
        p->SetPicturePosition(c.pos);
        p->SetStretchMode(c.mode);
        EXPECT_EQ(Painted(p), c.painted) << c.mw << "x" << c.mh << " pos " << c.pos << " mode " << c.mode;
        delete p;
    }
}

TEST_F(VekPictureTest, TilesStepByTheLogicalScreen) {
    TVekPicture* p = Picture(30, 20, MakeBmp(10, 10, clRed));
    p->SetPicturePosition(TVekPicture::bpTiled);
    Sheet s(40, 30);
    p->PaintTo(s.Canvas(), 0, 0);
    EXPECT_EQ(s.At(29, 19), clRed);
    EXPECT_EQ(s.At(30, 19), clWhite);  // nothing past the control
}

TEST_F(VekPictureTest, AutoSizeTakesThePictureSizeOnLoadingOnly) {
    auto* p = Child<TVekPicture>(Form(), 0, 0, 100, 100);
    EXPECT_EQ(p->Version(), "1.3.0.0");
    p->SetAutoSizeP(true);
    LoadBytes(p->Picture(), MakeBmp(33, 21, clRed));
    EXPECT_EQ(p->Width(), 33);
    EXPECT_EQ(p->Height(), 21);
    TMemoryStream stored;
    p->Picture()->WriteData(&stored);
    stored.SetPosition(0);
    auto* q = Child<TVekPicture>(Form(), 0, 0, 100, 100);
    q->SetAutoSizeP(true);
    q->Picture()->ReadData(&stored);  // a stored form: no event, so no resizing
    EXPECT_EQ(q->Width(), 100);
}

TEST_F(VekPictureTest, AnimatesByTheDelaysOfTheFrames) {
    TVekPicture* p = Picture(8, 8, MakeGif(8, 8, kFrames));
    EXPECT_EQ(p->Picture()->Frame(), 0) << "a loaded picture shows its data as stored";
    int changes = 0;
    p->OnFrameChange = [&](TObject*) { ++changes; };
    p->SetAnimate(true);
    p->Loaded();
    std::string frames;
    for (int tick = 0; tick < 10; ++tick) {
        p->Timer(nullptr);
        frames += char('0' + p->Picture()->Frame());
    }
    // A switch at the tick that reaches the running sum of the delays shown (3, 3, 5, 8, 8):
    // frame 2, without a delay, holds for one tick and frame 3 follows at once.
    EXPECT_EQ(frames, "1112311123");
    EXPECT_EQ(changes, 6);
    p->SetAnimate(false);
}

// A later frame, a box reaching past its screen, lands over the first where the placement
// puts the screen: unscaled, centred, stretched to twice its size.
TEST_F(VekPictureTest, ComposedFramesArePlacedAsThePictureIs) {
    const std::vector<GifFrame> frames = {{0, 0, 8, 8, 1, 0x04, 1}, {4, 4, 8, 8, 1, 0x04, 3}};
    const struct {
        int size;
        TVekPicture::TPicturePosition pos;
        int offset, scale;
    } cases[] = {{8, TVekPicture::bpTopLeft, 0, 1}, {12, TVekPicture::bpCenter, 2, 1},
                 {16, TVekPicture::bpStretched, 0, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pos);
        TVekPicture* p = Picture(c.size, c.size, MakeGif(8, 8, frames));
        p->SetPicturePosition(c.pos);
        p->SetAnimate(true);
        for (int tick = 0; tick < 5 && p->Picture()->Frame() != 2; ++tick) p->Timer(nullptr);
        ASSERT_EQ(p->Picture()->Frame(), 2);
        Sheet s(c.size, c.size);
        p->PaintTo(s.Canvas(), 0, 0);
        int wrong = 0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                const int sx = (x - c.offset) / c.scale, sy = (y - c.offset) / c.scale;
                const bool on = x >= c.offset && y >= c.offset && sx < 8 && sy < 8;
                const TColor want = !on ? clWhite : sx >= 4 && sy >= 4 ? kPalette[3] : kPalette[1];
                wrong += s.At(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        p->SetAnimate(false);
        delete p;
    }
}

// A frame of disposal 3 is taken away again before the next is drawn: what it covered comes
// back, the frames before it where they were drawn and what lies behind the control where
// none was. Each row: the frames, then pixels of the sheet as each frame is shown
// (0: behind the control, white here; else a palette index + 1).
TEST_F(VekPictureTest, AFrameRestoredToTheOneBeforeLeavesNoTrail) {
    const struct {
        const char* name;
        std::vector<GifFrame> frames;
        std::vector<std::vector<int>> shown;  // per frame: the pixels at (1, 1), (5, 1), (9, 1), (5, 5)
    } cases[] = {
        {"sprites over a still picture",
         {{0, 0, 12, 8, 1, 0x04, 3}, {0, 0, 4, 4, 1, 0x0C, 2}, {4, 0, 4, 4, 1, 0x0C, 2}, {8, 0, 4, 4, 1, 0x0C, 2}},
         {{4, 4, 4, 4}, {3, 4, 4, 4}, {4, 3, 4, 4}, {4, 4, 3, 4}}},
        {"a first frame restored to nothing",
         {{0, 0, 4, 4, 1, 0x0C, 1}, {4, 0, 4, 8, 1, 0x04, 3}},
         {{2, 0, 0, 0}, {0, 4, 0, 4}}},
        {"a sprite over a box restored to the background",
         {{4, 0, 4, 8, 1, 0x08, 3}, {4, 0, 4, 4, 1, 0x0C, 1}, {0, 0, 4, 4, 1, 0x04, 2}},
         {{0, 4, 0, 4}, {0, 2, 0, 0}, {3, 0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TVekPicture* p = Picture(12, 8, MakeGif(12, 8, c.frames));
        p->SetAnimate(true);
        for (std::size_t k = 1; k <= c.frames.size(); ++k) {
            for (int tick = 0; tick < 5 && p->Picture()->Frame() != int(k); ++tick) p->Timer(nullptr);
            ASSERT_EQ(p->Picture()->Frame(), int(k));
            Sheet s(12, 8);
            p->PaintTo(s.Canvas(), 0, 0);
            const TPoint at[] = {{1, 1}, {5, 1}, {9, 1}, {5, 5}};
            for (std::size_t i = 0; i < 4; ++i) {
                const int want = c.shown[k - 1][i];
                EXPECT_EQ(s.At(at[i].X, at[i].Y), want ? kPalette[want - 1] : clWhite)
                    << "frame " << k << " at " << at[i].X << ", " << at[i].Y;
            }
        }
        p->SetAnimate(false);
        delete p;
    }
}

TEST_F(VekPictureTest, AFrameThatDoesNotDecodeStopsTheAnimationAndIsReportedOnce) {
    auto gif = MakeGif(8, 8, kFrames);
    // The second frame's image data is cut off by a trailer right after its descriptor.
    auto frames = ScanGifFrames(gif.data(), gif.size());
    ASSERT_EQ(frames.size(), 3u);
    std::vector<Byte> broken(gif.begin(), gif.begin() + long(frames[1].Start));
    broken.insert(broken.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 2, 0, 2, 0, 4, 0, 4, 0, 0, 0x3B});
    TVekPicture* p = Picture(8, 8, broken);
    int reports = 0;
    Application->OnException = [&](TObject*, const std::exception&) { ++reports; };
    p->SetAnimate(true);
    for (int tick = 0; tick < 20; ++tick) p->Timer(nullptr);
    Application->OnException = nullptr;
    EXPECT_EQ(reports, 1);
}

TEST_F(VekPictureTest, AControlFreedInItsFrameEventIsNotTouchedAfterwards) {
    TVekPicture* p = Picture(8, 8, MakeGif(8, 8, kFrames));
    p->SetAnimate(true);
    p->Loaded();
    // The event is freed with the control: nothing it captured is touched after the delete.
    p->OnFrameChange = [&](TObject*) {
        TVekPicture* doomed = p;
        p = nullptr;
        delete doomed;
    };
    p->Timer(nullptr);
    EXPECT_EQ(p, nullptr);
}

TEST_F(VekPictureTest, TheTimerWindowTicksOnItsOwn) {
    Form(100, 100, true);
    TVekPicture* p = Picture(8, 8, MakeGif(8, 8, kFrames));
    int changes = 0;
    p->OnFrameChange = [&](TObject*) { ++changes; };
    p->Loaded();
    p->SetAnimate(true);
    for (int i = 0; i < 200 && changes < 3; ++i) Pause(10);
    EXPECT_GE(changes, 3);
    p->SetAnimate(false);
    const int stopped = changes;
    Pause(80);
    EXPECT_EQ(changes, stopped);
}

TEST(PictureGraphics, AssignByClass) {
    const auto bmp = MakeBmp(5, 4, clRed);
    TIPicture source;
    LoadBytes(&source, bmp);
    TVekImage other;
    LoadBytes(&other, bmp);
    const struct {
        const char* name;
        TPersistent* from;
        bool empty;
        int changes, clears;
    } cases[] = {
        {"nothing", nullptr, true, 1, 1},
        {"the same class", &source, false, 1, 0},
        {"another picture class", &other, true, 0, 0},
    };
    for (const auto& c : cases) {
        TIPicture p;
        LoadBytes(&p, MakeGif(8, 8, kFrames));
        int changes = 0, clears = 0;
        p.OnChange = [&](TObject*) { ++changes; };
        p.OnClear = [&](TObject*) { ++clears; };
        EXPECT_NO_THROW(p.Assign(c.from)) << c.name;
        EXPECT_EQ(p.Empty(), c.empty) << c.name;
        EXPECT_EQ(changes, c.changes) << c.name;
        EXPECT_EQ(clears, c.clears) << c.name;
        if (!c.empty) EXPECT_EQ(p.Data(), bmp) << c.name;
    }
}

TEST(PictureGraphics, LoadingFromAddresses) {
    InitForms();
    zvtest::TTempDir dir;
    const std::string file = dir.Path() + "/p.bmp";
    const auto bmp = MakeBmp(7, 3, clRed);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()), long(bmp.size()));
    RegisterResource("VEKPICTURETEST", RT_RCDATA, bmp);
    const struct { std::string url; std::string recorded; bool loaded; } cases[] = {
        {"RES://vekpicturetest", "RES://vekpicturetest", true},
        {"res://NOSUCH", "res://NOSUCH", false},
        {"File://" + file, "File://" + file, true},
        {"FILE://", "FILE://", false},
        {"http://example.invalid/p.bmp", "", false},
        {"RES:/vekpicturetest", "", false},
    };
    for (const auto& c : cases) {
        TIPicture p;
        p.LoadFromURL(c.url);
        EXPECT_EQ(p.URL(), c.recorded) << c.url;
        EXPECT_EQ(!p.Empty(), c.loaded) << c.url;
        if (c.loaded) EXPECT_EQ(p.Frame(), 1) << c.url;
    }
    TIPicture silent;
    EXPECT_NO_THROW(silent.LoadFromResourceName(HInstance, "NOSUCH"));
    TVekImage loud;
    EXPECT_THROW(loud.LoadFromResourceName(HInstance, "NOSUCH"), EResNotFound);
}

TEST(PictureGraphics, TheOrderOfEventsOnLoadingAFile) {
    zvtest::TTempDir dir;
    const std::string file = dir.Path() + "/a.gif";
    const auto gif = MakeGif(8, 8, kFrames);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(gif.data()), long(gif.size()));
    std::string order;
    TIPicture p;
    p.OnClear = [&](TObject*) { order += "clear "; };
    p.OnChange = [&](TObject*) { order += "change "; };
    p.LoadFromFile(file);
    EXPECT_EQ(order, "clear change ");
    EXPECT_EQ(p.Frame(), 1);
    TVekImage image;
    image.OnChange = [&](TObject*) { order += "image "; };
    image.LoadFromFile(file);
    EXPECT_EQ(order, "clear change image ");
    EXPECT_EQ(image.Width(), 8);  // a GIF decoded whole
    EXPECT_EQ(image.GetFrameCount(), 3);
}

TEST(PictureGraphics, DoubleBufferedDrawingFillsTheBackgroundOnce) {
    // A frame at (2, 2) of 4 x 4, drawn at (10, 10): the frame offset and the target each
    // apply once, with or without the buffer.
    for (bool buffered : {false, true}) {
        TIPicture p;
        LoadBytes(&p, MakeGif(8, 8, kFrames));
        p.SetFrame(2);
        p.SetDoubleBuffered(buffered);
        p.SetBackgroundColor(clBlack);
        Sheet s(30, 30);
        s.Canvas()->Draw(10, 10, &p);
        EXPECT_EQ(PaintedBox(s.bmp), (TRect{12, 12, 16, 16})) << buffered;
        EXPECT_EQ(s.At(13, 13), kPalette[2]) << buffered;
    }
}
