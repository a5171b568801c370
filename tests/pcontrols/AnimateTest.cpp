// The animation control: the common animations and film-strip files, their sizes, frames and
// the file that cannot be played.
#include <gtest/gtest.h>

#include "platform/controls/ComCtrls.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A strip of frames side by side, each frame one colour.
void WriteStrip(const std::string& path, int frameSize, const std::vector<TColor>& colors, int height = -1) {
    // A negative height asks for square frames: three colours at size 40 give a 120 x 40 bitmap.
    // An explicit height makes strips that do not divide into squares, such as 80 x 30.
    TBitmap bmp(frameSize * int(colors.size()), height < 0 ? frameSize : height, pf24bit);
    for (size_t i = 0; i < colors.size(); ++i) {
        bmp.Canvas()->Brush()->SetColor(colors[i]);
        bmp.Canvas()->FillRect({int(i) * frameSize, 0, int(i + 1) * frameSize, bmp.Height()});
    }
    bmp.SaveToFile(NativeToAnsiPath(path));
}

class Animate : public ControlsTest {
protected:
    TAnimate* Make() {
        // The form is both owner and parent, so tests need not free what Make returns. One that
        // deletes a control early is taken off the form by the destructor.
        auto* a = new TAnimate(Form());
        a->SetParent(Form());
        return a;
    }
    // Paints the whole control into a bitmap of its own size and reads one pixel there, so the
    // result does not depend on what is visible on the screen.
    TColor PixelOf(TAnimate* a, int x, int y) {
        TBitmap shot(a->Width(), a->Height(), pf24bit);
        a->PaintTo(shot.Canvas(), 0, 0);
        return shot.Canvas()->Pixels(x, y);
    }
    zvtest::TTempDir dir;
};

TEST_F(Animate, OpensCommonAnimationsAndFilmStrips) {
    // The strip is an ordinary bitmap whatever its extension. Its frames are as wide as it is
    // high, so 120 x 40 opens as three frames and the control takes the size of one, 40 x 40.
    WriteStrip(dir.File("three.vi"), 40, {clRed, clLime, clBlue});
    WriteStrip(dir.File("one.bmp"), 24, {clRed});
    struct Case {
        TCommonAVI Common;
        std::string File;
        int Frames, Width, Height;
    } cases[] = {
        {aviFindFile, "", 16, 272, 60},
        {aviCopyFile, "", 16, 272, 60},
        {aviNone, "three.vi", 3, 40, 40},
        {aviNone, "one.bmp", 1, 24, 24},
    };
    for (const auto& c : cases) {
        TAnimate* a = Make();
        // An empty file name marks the rows that load a built-in animation through Common. The
        // others open a strip from the temporary directory.
        if (c.File.empty())
            a->SetCommonAVI(c.Common);
        else
            a->SetFileName(NativeToAnsiPath(dir.File(c.File)));
        EXPECT_EQ(a->FrameCount(), c.Frames) << c.File;
        EXPECT_EQ(a->Width(), c.Width);
        EXPECT_EQ(a->Height(), c.Height);
    }
}

TEST_F(Animate, AFileThatIsNoFilmStripCannotBeOpened) {
    WriteStrip(dir.File("odd.vi"), 40, {clRed, clLime}, 30);  // 80 x 30: no whole frames
    zvtest::WriteFileBytes(dir.File("text.vi"), std::string("RIFF....AVI LIST"));
    for (const char* name : {"odd.vi", "text.vi", "missing.vi"}) {
        TAnimate* a = Make();
        // The exception is caught by hand because its message is checked as well as its type.
        // ADD_FAILURE is reached only when the open wrongly succeeds.
        try {
            a->SetFileName(NativeToAnsiPath(dir.File(name)));
            ADD_FAILURE() << name << " opened";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Cannot open AVI") << name;
        }
        // A failed open leaves the control empty, with no frames and no file name, and a later
        // request to play is ignored without an exception.
        EXPECT_EQ(a->FrameCount(), 0);
        EXPECT_EQ(a->FileName(), "");
        a->SetActive(true);
        EXPECT_FALSE(a->Active()) << "nothing to play";
    }
}

TEST_F(Animate, PlayingStepsThroughTheFramesAndStopsOnItsStart) {
    WriteStrip(dir.File("three.vi"), 20, {clRed, clLime, clBlue});
    TAnimate* a = Make();
    a->SetFileName(NativeToAnsiPath(dir.File("three.vi")));
    int starts = 0, stops = 0;
    a->OnStart = [&](TObject*) { ++starts; };
    a->OnStop = [&](TObject*) { ++stops; };
    EXPECT_EQ(PixelOf(a, 10, 10), clRed);
    a->SetActive(true);
    // Frames advance while events are processed, so the wait pumps them itself and stops as soon
    // as frame 2 is seen. No events run between that and the pixel check, so the blue frame is
    // still the current one.
    ASSERT_TRUE(zvtest::WaitFor([&] {
        qtdrv::ProcessEvents();
        return a->CurrentFrame() == 2;
    }));
    EXPECT_EQ(PixelOf(a, 10, 10), clBlue);
    a->SetActive(false);
    // Stopping goes back to the first frame instead of staying on the one last shown.
    EXPECT_EQ(a->CurrentFrame(), 0);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(Animate, CommonFramesDiffer) {
    for (TCommonAVI kind : {aviFindFile, aviCopyFile}) {
        TAnimate* a = Make();
        a->SetCommonAVI(kind);
        TBitmap first(a->Width(), a->Height(), pf24bit), later(a->Width(), a->Height(), pf24bit);
        a->PaintTo(first.Canvas(), 0, 0);
        a->SetActive(true);
        ASSERT_TRUE(zvtest::WaitFor([&] {
            qtdrv::ProcessEvents();
            // Polling can miss a single frame, so any frame from 4 on will do.
            return a->CurrentFrame() >= 4;
        }));
        a->PaintTo(later.Canvas(), 0, 0);
        int differing = 0;
        // Sampling every second pixel both ways gives 136 x 30 = 4080 comparisons for a 272 x 60
        // animation, and more than 20 of them have to differ.
        for (int y = 0; y < a->Height(); y += 2)
            for (int x = 0; x < a->Width(); x += 2)
                differing += first.Canvas()->Pixels(x, y) != later.Canvas()->Pixels(x, y);
        EXPECT_GT(differing, 20) << "kind " << kind;
    }
}

// Counts the frames it paints.
class TCountingAnimate : public TAnimate {
public:
    using TAnimate::TAnimate;
    std::vector<int> Painted;

protected:
    void Paint() override {
        // Noted before the base class draws, so the entry is the frame this paint shows.
        Painted.push_back(CurrentFrame());
        TAnimate::Paint();
    }
};

// A load that keeps the event loop waiting still moves the animation: the loop's calls give
// it each due frame, painted at once, never faster than its own frame rate. A stopped or
// freed animation is left alone.
TEST_F(Animate, BlockingWorkMovesItThroughStepAnimations) {
    Form(400, 300, true);
    auto* a = new TCountingAnimate(Form());
    a->SetParent(Form());
    a->SetCommonAVI(aviFindFile);
    // The window is created and its first paints are handled before playing starts. Together with
    // clearing Painted below, that leaves just the paints made while it plays.
    a->HandleNeeded();
    qtdrv::ProcessEvents();
    auto* stopped = Make();
    stopped->SetTop(100);
    stopped->SetCommonAVI(aviCopyFile);
    stopped->SetActive(true);
    stopped->SetActive(false);
    auto* freed = Make();
    freed->SetTop(200);
    freed->SetCommonAVI(aviCopyFile);
    freed->SetActive(true);
    // Deleted while still playing, so the destructor has to take it out of whatever StepAnimations
    // walks. Otherwise the loop below would step a freed object.
    delete freed;

    a->SetActive(true);
    a->Painted.clear();
    const UInt64 start = GetTickCount64();
    int calls = 0;
    // The loop processes no events, so frames can advance through StepAnimations alone.
    while (GetTickCount64() - start < 400) {
        StepAnimations();
        ++calls;
    }
    const UInt64 elapsed = GetTickCount64() - start;
    EXPECT_GT(calls, 1000);
    EXPECT_GE(a->CurrentFrame(), 2);
    // At 80 ms a frame, 400 ms allow at most 400 / 80 + 1 = 6 frames, however many calls were
    // made. The animation has 16 frames, so it cannot have wrapped round and hidden a faster pace.
    EXPECT_LE(UInt64(a->CurrentFrame()), elapsed / 80 + 1);
    ASSERT_FALSE(a->Painted.empty());
    EXPECT_EQ(a->Painted.back(), a->CurrentFrame()) << "each frame painted when it came";
    EXPECT_EQ(stopped->CurrentFrame(), 0);
    a->SetActive(false);
    const int frame = a->CurrentFrame();
    StepAnimations();
    EXPECT_EQ(a->CurrentFrame(), frame);
}

}  // namespace
