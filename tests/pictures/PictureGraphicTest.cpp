// The picture family's shared part and the platform's picture decoder: GIF frames found by
// walking blocks, frame extraction, sizes, the stored form and untrusted bytes.
#include "controls/PictureContainer.h"
#include "tests/pictures/PictureFixture.h"

using namespace pictest;

namespace {

// The sixth number is the packed byte of the graphic control extension: bit 0 is transparency and
// bits 2 to 4 the disposal, so 0x09 gives true and 2. The last number is the index in kPalette of
// the colour the extraction test expects. The first frame covers the 20 x 10 screen, the others
// lie inside it.
const std::vector<GifFrame> kThree = {
    {0, 0, 20, 10, 10, 0x04, 1},   // disposal 1
    {4, 2, 6, 5, 20, 0x09, 2},     // disposal 2, transparent
    {10, 6, 8, 4, 0, 0x0C, 3},     // disposal 3, no delay
};

// Writes the text as a single sub-block. Its length is one byte, so text must be no longer than
// 255 bytes; the closing 0 ends the extension.
std::vector<Byte> Comment(const std::vector<Byte>& text) {
    std::vector<Byte> v = {0x21, 0xFE, Byte(text.size())};
    v.insert(v.end(), text.begin(), text.end());
    v.push_back(0);
    return v;
}

}  // namespace

struct ScanCase {
    const char* name;
    std::vector<Byte> bytes;
    // -1 where the bytes do not count as a GIF with a full header, 0 for a GIF in which the walk
    // meets no complete frame with a control extension.
    int frames;  // GetFrameCount
};

TEST(GifFrames, AreFoundByWalkingTheBlocks) {
    auto three = MakeGif(20, 10, kThree);
    auto noControl = kThree;
    for (auto& f : noControl) f.Control = false;
    auto commented = kThree;
    commented[0].CommentAfterControl = true;
    // The bytes of a control extension followed by an image separator, inside a comment.
    const std::vector<Byte> lookAlike = {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 0, 0, 0, 0, 0, 0, 0, 0};
    // Two whole frames, then a control extension and a descriptor that stops after its left and
    // top (1, 2), before width, height and flags: the third frame must not be counted.
    auto cut = MakeGif(20, 10, {kThree[0], kThree[1]});
    cut.pop_back();  // the trailer
    cut.insert(cut.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x2C, 1, 0, 2, 0});
    auto header = three;
    // One byte short of the 13 that signature and logical screen descriptor take together.
    header.resize(12);
    const ScanCase cases[] = {
        {"three frames", three, 3},
        {"images without control extensions", MakeGif(20, 10, noControl), 0},
        {"a comment between control and image", MakeGif(20, 10, commented), 3},
        {"a look-alike inside a comment", MakeGif(20, 10, kThree, Comment(lookAlike)), 3},
        {"cut inside the last descriptor", cut, 2},
        {"cut inside the first control extension", std::vector<Byte>(three.begin(), three.begin() + 30), 0},
        {"four bytes GIF8", {'G', 'I', 'F', '8'}, -1},
        {"no full header", header, -1},
        {"not a GIF", MakeBmp(4, 4, clRed), -1},
    };
    for (const auto& c : cases) {
        THTMLPicture p;
        TMemoryStream m;
        m.WriteBuffer(c.bytes.data(), Int64(c.bytes.size()));
        m.SetPosition(0);
        // A refusal to decode is accepted here, as the count is checked whether or not the load
        // went through. Any other exception fails the test.
        try {
            p.LoadFromStream(&m);
        } catch (const EInvalidGraphic&) {
        }
        EXPECT_EQ(p.GetFrameCount(), c.frames) << c.name;
    }
}

TEST(GifFrames, TimesTransparencyAndDisposalPerFrame) {
    THTMLPicture p;
    LoadBytes(&p, MakeGif(20, 10, kThree));
    const struct { int frame, time; bool transparent; int disposal; } cases[] = {
        {1, 10, false, 1}, {2, 20, true, 2}, {3, 0, false, 3},
    };
    for (const auto& c : cases) {
        // Must come first: FrameTransparent and FrameDisposal take no frame number and answer for
        // the frame GetFrameTime was last asked about.
        EXPECT_EQ(p.GetFrameTime(c.frame), c.time) << c.frame;
        EXPECT_EQ(p.FrameTransparent(), c.transparent) << c.frame;
        EXPECT_EQ(p.FrameDisposal(), c.disposal) << c.frame;
    }
    // Frames count from 1, so 0 and 4 are both out of range. Their -1 stays distinct from the 0 of
    // frame 3, which exists but has no delay.
    EXPECT_EQ(p.GetFrameTime(0), -1);
    EXPECT_EQ(p.GetFrameTime(4), -1);
}

TEST(GifFrames, ExtractionShowsFrameKAtItsOwnRectangle) {
    InitForms();
    const struct {
        int frame;
        int left, top, width, height;  // offsets and decoded size
        TColor colour;                 // a pixel inside the frame
    } cases[] = {
        {0, 0, 0, 20, 10, kPalette[1]},  // the data as stored: the logical screen
        {1, 0, 0, 20, 10, kPalette[1]},
        {2, 4, 2, 6, 5, kPalette[2]},
        {3, 10, 6, 8, 4, kPalette[3]},
    };
    for (const auto& c : cases) {
        THTMLPicture p;
        LoadBytes(&p, MakeGif(20, 10, kThree));
        p.SetFrame(c.frame);
        EXPECT_EQ(p.FrameLeft(), c.left) << c.frame;
        EXPECT_EQ(p.FrameTop(), c.top) << c.frame;
        // Width and Height follow the frame shown, the maximum sizes stay those of the screen:
        // frame 2 gives 6 x 5 against 20 x 10.
        EXPECT_EQ(p.Width(), c.width) << c.frame;
        EXPECT_EQ(p.Height(), c.height) << c.frame;
        EXPECT_EQ(p.GetMaxWidth(), 20) << c.frame;
        EXPECT_EQ(p.GetMaxHeight(), 10) << c.frame;
        Sheet s;
        p.SetStretch(false);
        // Draw does not add the frame's offset for this class: frame 2, at (4, 2) on its screen,
        // fills (0, 0) to (5, 4) of the sheet and leaves (6, 5) white.
        s.Canvas()->Draw(0, 0, &p);
        EXPECT_EQ(s.At(0, 0), c.colour) << c.frame;
        EXPECT_EQ(s.At(c.width - 1, c.height - 1), c.colour) << c.frame;
        EXPECT_EQ(s.At(c.width, c.height), clWhite) << c.frame;
    }
    // Beyond the last frame only the part before the first frame is left: no picture.
    THTMLPicture p;
    LoadBytes(&p, MakeGif(20, 10, kThree));
    // The picture shown until then is not kept when the frame fails.
    EXPECT_THROW(p.SetFrame(4), EInvalidGraphic);
    EXPECT_EQ(p.Width(), 0);
}

TEST(PictureDecoder, RefusesWhatItCannotDecode) {
    auto bigBmp = MakeBmp(2, 2, clRed);
    // Offsets 18 and 22 are the width and height of the bitmap's header. The file stays tiny, so
    // the declared size alone must bring the refusal: 60000 x 60000 is far above the limit of
    // 67108864, which is 8192 x 8192.
    le::Store32(bigBmp.data() + 18, 60000);
    le::Store32(bigBmp.data() + 22, 60000);
    auto bigGif = MakeGif(20, 10, kThree);
    // Offsets 6 and 8 hold the logical screen's size; the frames inside keep their small boxes.
    le::Store16(bigGif.data() + 6, 65535);
    le::Store16(bigGif.data() + 8, 65535);
    // A baseline JPEG header declaring 65000 x 65000 pixels.
    const std::vector<Byte> bigJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFD, 0xE8, 0xFD, 0xE8, 1, 1, 0x11, 0, 0xFF, 0xD9};
    // The refusal names its reason when the reader gives one.
    const struct { const char* name; std::vector<Byte> bytes; const char* reason; } cases[] = {
        {"nothing", {}, ""},
        {"text", {'h', 'e', 'l', 'l', 'o'}, ""},
        {"a placeable metafile", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 100, 0, 0xA0, 5, 0, 0, 0, 0, 0, 0}, ""},
        {"an enhanced metafile", {1, 0, 0, 0, 108, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0x45, 0x4D, 0x46}, ""},
        {"a bitmap of 3.6 G pixels", bigBmp, ": The picture is too large (60000 x 60000 pixels; at most 67108864)"},
        {"a JPEG of 4.2 G pixels", bigJpeg, ": JPEG error #59"},
        {"a GIF whose first frame is cut", std::vector<Byte>(bigGif.begin(), bigGif.begin() + 40),
         ": the GIF's image is cut short"},
        {"a GIF of 65535 x 65535 pixels", bigGif, ": The picture is too large (65535 x 65535 pixels; at most 67108864)"},
        {"a GIF with no image", std::vector<Byte>(bigGif.begin(), bigGif.begin() + 13 + 12), ": the GIF holds no image"},
    };
    for (const auto& c : cases) {
        try {
            DecodePicture(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << c.name << " decoded";
        } catch (const EInvalidGraphic& e) {
            // The whole message is compared, so an empty reason also demands that nothing follows
            // the fixed text.
            EXPECT_EQ(std::string(e.what()), std::string("Could not load image. Invalid format") + c.reason) << c.name;
        }
    }
}

TEST(PictureSizes, FollowTheResolution) {
    THTMLPicture p;
    LoadBytes(&p, MakeBmp(40, 30, clRed));
    // Sizes scale by dpi / 96: at 120 the width is 40 * 120 / 96 = 50 and the height 37.5, which
    // is rounded to 38, not cut to 37.
    const struct { int dpi, width, height; } cases[] = {{96, 40, 30}, {120, 50, 38}, {48, 20, 15}};
    for (const auto& c : cases) {
        p.SetPixelsPerInch(c.dpi, c.dpi);
        EXPECT_EQ(p.Width(), c.width) << c.dpi;
        EXPECT_EQ(p.Height(), c.height) << c.dpi;
        EXPECT_EQ(p.GetMaxWidth(), c.width) << c.dpi;
    }
}

TEST(PictureStoredForm, IsTheFileBytesAlone) {
    const auto gif = MakeGif(20, 10, kThree);
    THTMLPicture p;
    int changes = 0;
    // Set before ReadData, so that an event raised while reading would be counted.
    p.OnChange = [&](TObject*) { ++changes; };
    TMemoryStream in;
    in.WriteBuffer(gif.data(), Int64(gif.size()));
    in.SetPosition(0);
    p.ReadData(&in);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(p.Empty());
    p.SetFrame(3);  // showing another frame changes nothing stored
    TMemoryStream out;
    p.WriteData(&out);
    EXPECT_EQ(out.Bytes(), gif);

    // An empty picture stores no bytes at all, not even a length or a marker.
    THTMLPicture empty;
    TMemoryStream none;
    empty.WriteData(&none);
    EXPECT_EQ(none.Size(), 0);
}

TEST(PictureLoading, AFileThatFailsLeavesThePictureEmptyWithoutEvents) {
    zvtest::TTempDir dir;
    const std::string bad = dir.Path() + "/bad.gif";
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // LoadFromFile opens it.
    std::ofstream(bad, std::ios::binary) << "GIF89a but nothing more";
    const struct { const char* name; std::string path; } cases[] = {
        {"missing", dir.Path() + "/none.gif"}, {"undecodable", bad},
    };
    for (const auto& c : cases) {
        THTMLPicture p;
        // A good picture goes in first, so that Empty() afterwards shows the failed load dropped
        // it. The handler is attached only after this load, which keeps its events out of the
        // count.
        LoadBytes(&p, MakeBmp(4, 4, clRed));
        int changes = 0;
        p.OnChange = [&](TObject*) { ++changes; };
        // The failure must not surface as an exception either: one thrown here would end the test
        // as failed.
        p.LoadFromFile(c.path);
        EXPECT_TRUE(p.Empty()) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
    }
}
