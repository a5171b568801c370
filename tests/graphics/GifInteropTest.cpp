// GIF files of ImageMagick, gifsicle and PIL (data/make_gif_image_fixtures.sh) read as PIL
// and identify read them; what we write read by PIL, identify and gifsicle (data/read_gif.py)
// with the values we hold.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "graphics/QaGIF.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace {

const std::string Dir = ZV_SOURCE_DIR "/tests/graphics/data/gifimage/";

// Fields stand in the order the frame lines list them, because both tests fill them with chained
// >>. A transparent of -1 means no transparent index. The lines read back in the second test carry
// no interlace value, so interlaced stays 0 there and is not compared.
struct FrameFacts {
    int left = 0, top = 0, width = 0, height = 0, delay = 0, disposal = 0, transparent = -1, interlaced = 0;
};
struct FileFacts {
    int loop = 0, repeat = 1;
    std::string comment;
    std::vector<FrameFacts> frames;
};

// Each line starts with a file name and a second word: "file" marks the line of whole-file values,
// anything else a frame. That word is not used as an index for frames, so a file's frame lines
// must stand in frame order. If the manifest can't be opened the map comes back empty.
std::map<std::string, FileFacts> Manifest() {
    std::map<std::string, FileFacts> files;
    std::ifstream in(Dir + "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string name, second;
        s >> name >> second;
        if (second == "file") {
            // The comment is read with >> and ends at the first blank, so it has to be a single
            // word in the manifest; Comment() builds the same form.
            s >> files[name].loop >> files[name].repeat >> files[name].comment;
        } else {
            FrameFacts f;
            s >> f.left >> f.top >> f.width >> f.height >> f.delay >> f.disposal >> f.transparent >> f.interlaced;
            files[name].frames.push_back(f);
        }
    }
    return files;
}

// A path that can't be opened gives an empty string rather than an error, so callers find it
// through a size check.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool PeersInstalled() {
    return zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status == 0 &&
           zvtest::RunCommand("identify -version >/dev/null 2>&1").Status == 0 &&
           zvtest::RunCommand("gifsicle --version >/dev/null 2>&1").Status == 0;
}

// The palette is packed as three bytes per colour, red first: index 2 takes bytes 6, 7 and 8. The
// Byte casts keep values above 127 from turning negative where char is signed. The string must
// hold at least 3 * (i + 1) bytes.
TColor Entry(const std::string& pal, int i) {
    return TColor(RGB(Byte(pal[size_t(3 * i)]), Byte(pal[size_t(3 * i + 1)]), Byte(pal[size_t(3 * i + 2)])));
}

// Joins the comment lines of the file and those of frame 0, without a separator, so it doesn't
// matter which of the two holds the text. Blanks become underscores and an empty comment becomes
// "-", which keeps it one word for >>: "written here" gives "written_here".
std::string Comment(TGIFImage& gif) {
    std::string c;
    for (int i = 0; i < gif.GetComment()->Count(); ++i) c += gif.GetComment()->Strings(i);
    if (gif.Count() > 0)
        if (TStrings* fc = gif.Frames(0)->FindComment(false))
            for (int i = 0; i < fc->Count(); ++i) c += fc->Strings(i);
    for (char& ch : c)
        if (ch == ' ') ch = '_';
    return c.empty() ? "-" : c;
}

}  // namespace

TEST(GifInterop, PeerFilesReadAsThePeersReadThem) {
    const auto files = Manifest();
    // Without this count an unreadable manifest would leave the loop with nothing to do and the
    // test would pass.
    ASSERT_EQ(files.size(), 6u);
    for (const auto& [name, facts] : files) {
        SCOPED_TRACE(name);
        TGIFImage gif;
        gif.LoadFromFile(Dir + name);
        EXPECT_FALSE(gif.GetCorrupted());
        EXPECT_EQ(gif.Looping(), facts.loop == 1);
        EXPECT_EQ(gif.RepeatCount(), facts.repeat);
        EXPECT_EQ(Comment(gif), facts.comment);
        // This must stop the test on a mismatch, since the loop below indexes facts.frames by the
        // image's own frame count.
        ASSERT_EQ(gif.Count(), int(facts.frames.size()));
        for (int i = 0; i < gif.Count(); ++i) {
            SCOPED_TRACE(i);
            const FrameFacts& f = facts.frames[size_t(i)];
            TGIFFrame* frame = gif.Frames(i);
            EXPECT_EQ(frame->TopLeft().X, f.left);
            EXPECT_EQ(frame->TopLeft().Y, f.top);
            EXPECT_EQ(frame->GetWidth(), f.width);
            EXPECT_EQ(frame->GetHeight(), f.height);
            EXPECT_EQ(int(frame->AnimateInterval()), f.delay);
            EXPECT_EQ(int(frame->DisposalMethod()), f.disposal);
            EXPECT_EQ(frame->TransparentIndex(), f.transparent);
            EXPECT_EQ(frame->Interlaced(), f.interlaced == 1);
            // Every pixel: the colour of PIL's index in PIL's palette; transparent pixels
            // are exactly those of the transparent index.
            const std::string stem = Dir + name.substr(0, name.size() - 4) + ".f" + std::to_string(i);
            const std::string idx = Bytes(stem + ".idx"), pal = Bytes(stem + ".pal");
            // One byte per pixel, row after row. A missing or short file stops here, before the
            // pixel loop reads past its end.
            ASSERT_EQ(idx.size(), size_t(f.width * f.height));
            TBitmap* b = frame->Bitmap();
            TBitmap under(f.width, f.height, pf24bit);
            // A marker colour: where it is still there after the transparent Draw, the frame left
            // the pixel clear. This holds as long as no opaque pixel has this very colour.
            under.Canvas()->Brush()->SetColor(TColor(RGB(1, 2, 3)));
            under.Canvas()->FillRect(Rect(0, 0, f.width, f.height));
            frame->Draw(under.Canvas(), Rect(0, 0, f.width, f.height), true);
            int wrong = 0, wrongClear = 0;
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x) {
                    // In a frame 20 wide, x = 3 and y = 2 give byte 43.
                    const int k = Byte(idx[size_t(y * f.width + x)]);
                    if (b->Canvas()->Pixels(x, y) != Entry(pal, k)) ++wrong;
                    const bool clear = under.Canvas()->Pixels(x, y) == TColor(RGB(1, 2, 3));
                    // With no transparent index f.transparent is -1, which no byte value equals,
                    // so every pixel must then be covered.
                    if (clear != (k == f.transparent)) ++wrongClear;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(wrongClear, 0);
        }
    }
}

TEST(GifInterop, WhatWeWriteThePeersReadAlike) {
    if (!PeersInstalled()) GTEST_SKIP() << "python3-pil, imagemagick or gifsicle is not installed";
    zvtest::TTempDir dir;
    // Each peer file written back, and one made here from bitmaps.
    std::vector<std::string> written;
    for (const auto& [name, facts] : Manifest()) {
        TGIFImage gif;
        gif.LoadFromFile(Dir + name);
        gif.SaveToFile(dir.File(name));
        written.push_back(name);
    }
    {
        TGIFImage made;
        // Each frame differs in size, delay, disposal and position, so a mix-up between frames
        // shows: widths 20, 21, 22, intervals 70, 130, 190, disposals 1, 2, 3, corners (0,0),
        // (3,1), (6,2).
        for (int k = 0; k < 3; ++k) {
            TBitmap b(20 + k, 10, pf24bit);
            b.Canvas()->Brush()->SetColor(k == 1 ? clWhite : clTeal);
            b.Canvas()->FillRect(Rect(0, 0, b.Width(), 10));
            b.Canvas()->Brush()->SetColor(clMaroon);
            b.Canvas()->FillRect(Rect(2 + k, 2, 8 + k, 8));
            made.AddFrame(&b);
            made.Frames(k)->SetAnimateInterval(Cardinal(70 + 60 * k));
            made.Frames(k)->SetDisposalMethod(TDisposalMethod(1 + k));
            made.Frames(k)->SetTopLeft(TPoint{k * 3, k});
        }
        // White is the fill of frame 1 alone, so its background turns transparent while the maroon
        // square stays.
        made.Frames(1)->SetTransparentColor(clWhite);
        made.SetLooping(true);
        made.SetRepeatCount(4);
        made.GetComment()->Add("written here");
        made.SaveToFile(dir.File("made.gif"));
        written.push_back("made.gif");
    }
    for (const auto& name : written) {
        SCOPED_TRACE(name);
        // Standard error is merged into the output so that a failing script's message appears in
        // the assertion below.
        zvtest::TRun peers = zvtest::RunCommand("/usr/bin/python3 " + zvtest::ShellQuoted(ZV_SOURCE_DIR "/tests/graphics/data/read_gif.py") +
                                                " " + zvtest::ShellQuoted(dir.File(name)) + " 2>&1");
        ASSERT_EQ(peers.Status, 0) << peers.Output;
        TGIFImage gif;
        gif.LoadFromFile(dir.File(name));
        std::istringstream lines(peers.Output);
        std::string kind, comment;
        int loop = 0, repeat = 0, frames = 0;
        lines >> kind >> loop >> repeat >> comment >> frames;
        ASSERT_EQ(kind, "file");
        EXPECT_EQ(frames, gif.Count());
        // A loop is expected from the peers only when there is more than one frame; the repeat
        // count is compared only when they report one.
        EXPECT_EQ(loop == 1, gif.Looping() && gif.Count() > 1);
        if (loop == 1) {
            EXPECT_EQ(repeat, gif.RepeatCount());
        }
        EXPECT_EQ(comment, Comment(gif));
        for (int i = 0; i < frames; ++i) {
            SCOPED_TRACE(i);
            int index = 0;
            FrameFacts f;
            lines >> kind >> index >> f.left >> f.top >> f.width >> f.height >> f.delay >> f.disposal >> f.transparent;
            ASSERT_EQ(kind, "frame");
            TGIFFrame* frame = gif.Frames(i);
            EXPECT_EQ(f.left, frame->TopLeft().X);
            EXPECT_EQ(f.top, frame->TopLeft().Y);
            EXPECT_EQ(f.width, frame->GetWidth());
            EXPECT_EQ(f.height, frame->GetHeight());
            EXPECT_EQ(f.delay, int(frame->AnimateInterval()));
            EXPECT_EQ(f.disposal, int(frame->DisposalMethod()));
            EXPECT_EQ(f.transparent, frame->TransparentIndex());
        }
        // Frame 0 as PIL shows it: our colours, and clear where our transparent index is.
        std::string rgba;
        lines >> kind >> rgba;
        ASSERT_EQ(kind, "rgba0");
        TGIFFrame* f0 = gif.Frames(0);
        TBitmap* b = f0->Bitmap();
        TBitmap drawn(b->Width(), b->Height(), pf24bit);
        drawn.Canvas()->Brush()->SetColor(TColor(RGB(1, 2, 3)));
        drawn.Canvas()->FillRect(Rect(0, 0, b->Width(), b->Height()));
        f0->Draw(drawn.Canvas(), Rect(0, 0, b->Width(), b->Height()), true);
        const int w = gif.GetScreenWidth();
        int wrong = 0;
        for (int y = 0; y < b->Height(); ++y)
            for (int x = 0; x < b->Width(); ++x) {
                // The text covers the whole screen, eight hex digits per pixel, so the frame's
                // corner is added first. With a corner at (3,1) on a screen 28 wide, the frame's
                // first pixel starts at (28 + 3) * 8 = 248.
                const size_t at = size_t(((y + f0->TopLeft().Y) * w + x + f0->TopLeft().X) * 8);
                const auto px = [&](size_t k) { return std::stoi(rgba.substr(at + 2 * k, 2), nullptr, 16); };
                const TColor c = b->Canvas()->Pixels(x, y);
                const bool clear = px(3) == 0;
                // Clearness is compared first and colour only where both sides are opaque, as the
                // colour beneath a clear pixel need not agree.
                if (clear != (drawn.Canvas()->Pixels(x, y) == TColor(RGB(1, 2, 3)))) ++wrong;
                else if (!clear && TColor(RGB(Byte(px(0)), Byte(px(1)), Byte(px(2)))) != c) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
    }
}
