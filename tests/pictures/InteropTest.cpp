// Pictures made by ImageMagick: its GIFs give the frames that `identify` reports, and a
// JPEG it writes saves back byte for byte.
#include <sstream>

#include "controls/PictureContainer.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/pictures/PictureFixture.h"

using namespace pictest;

namespace {

// Uses ImageMagick's command line tools as an independent reference for the picture class. One
// test compares each GIF frame with a line printed by identify, the other has convert write a JPEG
// and checks its saved bytes and drawn colours. Both skip when identify cannot be run.
bool HaveImageMagick() { return zvtest::RunCommand("identify -version >/dev/null 2>&1").Status == 0; }

// The position in the table is the GIF disposal number, so "Background" gives 2; an unknown name
// gives -1.
int DisposalNumber(const std::string& name) {
    const char* names[] = {"Undefined", "None", "Background", "Previous"};
    for (int i = 0; i < 4; ++i)
        if (name == names[i]) return i;
    return -1;
}

}  // namespace

TEST(PictureInterop, GifFramesAsIdentifyReportsThem) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    InitForms();
    for (const char* name : {"loop3.gif", "once2.gif"}) {
        const std::string file = std::string(ZV_TEST_DATA) + "/" + name;
        std::istringstream report(
            zvtest::RunCommand("identify -format '%T %D %X %Y %w %h\\n' " + zvtest::ShellQuoted(file)).Output);
        THTMLPicture p;
        p.LoadFromFile(file);
        ASSERT_FALSE(p.Empty()) << name;
        int frame = 0;
        int delay, left, top, width, height;
        std::string disposal;
        // Each pass reads one frame's six fields; the loop ends when a full set can no longer be
        // read.
        while (report >> delay >> disposal >> left >> top >> width >> height) {
            ++frame;
            EXPECT_EQ(p.GetFrameTime(frame), delay) << name << " frame " << frame;
            // FrameDisposal takes no frame number, so its place between GetFrameTime and SetFrame
            // matters; keep this order.
            EXPECT_EQ(p.FrameDisposal(), DisposalNumber(disposal)) << name << " frame " << frame;
            p.SetFrame(frame);
            EXPECT_EQ(p.FrameLeft(), left) << name << " frame " << frame;
            EXPECT_EQ(p.FrameTop(), top) << name << " frame " << frame;
            EXPECT_EQ(p.Width(), width) << name << " frame " << frame;
            EXPECT_EQ(p.Height(), height) << name << " frame " << frame;
        }
        // Without this, an empty report would skip every comparison above.
        EXPECT_GT(frame, 1) << name;
        EXPECT_EQ(p.GetFrameCount(), frame) << name;
    }
}

TEST(PictureInterop, AJpegSavesBackByteForByte) {
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    InitForms();
    zvtest::TTempDir dir;
    const std::string file = dir.Path() + "/g.jpg";
    ASSERT_EQ(zvtest::RunCommand("convert -size 30x20 gradient:red-blue -quality 85 " + zvtest::ShellQuoted(file)).Status, 0);
    THTMLPicture p;
    p.LoadFromFile(file);
    ASSERT_FALSE(p.Empty());
    EXPECT_EQ(p.Width(), 30);
    EXPECT_EQ(p.Height(), 20);
    TMemoryStream out;
    p.SaveToStream(&out);
    // Comparing bytes, not pixels, shows that the original data is kept, as encoding again would
    // be expected to change it.
    EXPECT_EQ(out.Bytes(), ReadBytes(file));
    // Drawn: red at the top, blue at the bottom.
    Sheet s;
    s.Canvas()->Draw(0, 0, &p);
    // Column 15 is mid-width, and rows 0 and 19 are the first and last; the limit of 200 allows
    // for JPEG loss.
    EXPECT_GT(GetRValue(s.At(15, 0)), 200);
    EXPECT_GT(GetBValue(s.At(15, 19)), 200);
}
