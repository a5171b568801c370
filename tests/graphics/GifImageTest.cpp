// GIF images: the file format's edge cases on files built here, what the frames keep, the
// writer's refusals, assigning, graying, the clipboard and progress reports.
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>

#include "graphics/QaGIF.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/Bytes.h"
#include "tests/graphics/GifPixels.h"
#include "tests/pgraphics/PeakMemory.h"
#include "tests/support/AllocationMeter.h"
#include "tests/support/TestSupport.h"

// The pixels the platform's blits have made so far (declared with its Qt side).
std::int64_t BlitPixelsMade();

namespace {

// A GIF file put together block by block.
struct GifFile {
    std::string b;
    explicit GifFile(const char* signature = "GIF89a", int w = 4, int h = 2, int gctBits = 2) {
        b = signature;
        Word16(w);
        Word16(h);
        b += char(gctBits ? 0x80 | (gctBits - 1) << 4 | (gctBits - 1) : 0);
        b += char(0);
        b += char(0);
        for (int i = 0; gctBits && i < (1 << gctBits); ++i) {
            static const Byte colors[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0}};
            b += char(colors[i % 4][0]);
            b += char(colors[i % 4][1]);
            b += char(colors[i % 4][2]);
        }
    }
    void Word16(int v) {
        b += char(v & 0xFF);
        b += char(v >> 8 & 0xFF);
    }
    GifFile& Control(int packed, int delay, int index) {
        b += "\x21\xF9\x04";
        b += char(packed);
        Word16(delay);
        b += char(index);
        b += char(0);
        return *this;
    }
    GifFile& Extension(Byte label, const std::string& fixed, const std::vector<std::string>& blocks) {
        b += char(0x21);
        b += char(label);
        b += fixed;
        for (const auto& s : blocks) {
            b += char(s.size());
            b += s;
        }
        b += char(0);
        return *this;
    }
    GifFile& Comment(const std::string& text) { return Extension(0xFE, "", {text}); }
    GifFile& Loop(int count) {
        return Extension(0xFF, std::string("\x0bNETSCAPE2.0"), {std::string{1, char(count & 0xFF), char(count >> 8)}});
    }
    // An image whose pixels are (x + y) mod 4, encoded by our coder; with localBits, a local
    // table of 2^localBits entries, entry i = (i, 255 - i, shade).
    GifFile& Image(int left, int top, int w, int h, int descW = -1, int localBits = 0, Byte shade = 0) {
        b += char(0x2C);
        Word16(left);
        Word16(top);
        Word16(descW < 0 ? w : descW);
        Word16(h);
        b += char(localBits ? 0x80 | (localBits - 1) : 0);
        for (int i = 0; localBits && i < (1 << localBits); ++i) {
            b += char(i);
            b += char(255 - i);
            b += char(shade);
        }
        gfxtest::Frame f(w, h, 8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.Set(x, y, Byte((x + y) % 4));
        TMemoryStream s;
        LzwEncode(&s, f.Pixels(), false);
        b.append(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
        return *this;
    }
    GifFile& End() {
        b += ';';
        return *this;
    }
};

void Load(TGIFImage& gif, const std::string& bytes, bool decode = true) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), Int64(bytes.size()));
    s.SetPosition(0);
    gif.ReadStream(s.Size(), &s, decode);
}

std::string Save(TGIFImage& gif) {
    TMemoryStream s;
    gif.SaveToStream(&s);
    return std::string(static_cast<const char*>(s.Memory()), size_t(s.Size()));
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

// Bytes the C heap holds now, blocks of their own mapping included.
std::size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::unique_ptr<TBitmap> Picture(int w, int h, TColor a, TColor b) {
    auto bmp = std::make_unique<TBitmap>(w, h, pf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bmp->Canvas()->SetPixels(x, y, (x + y) % 2 ? a : b);
    return bmp;
}

}  // namespace

TEST(GifRead, SignatureAndVersionTexts) {
    struct Case {
        const char* signature;
        TGIFVersion version;
        bool ok;
    } cases[] = {
        {"GIF87a", gv87a, true}, {"GIF89a", gv89a, true}, {"gif89A", gv89a, true},
        {"GiF87A", gv87a, true}, {"GIF90a", gvUnknown, false}, {"PNG89a", gvUnknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signature);
        TGIFImage gif;
        const std::string file = GifFile(c.signature).Image(0, 0, 4, 2).End().b;
        if (c.ok) {
            Load(gif, file);
            EXPECT_EQ(gif.Version(), c.version);
            EXPECT_EQ(gif.Count(), 1);
        } else {
            EXPECT_EQ(MessageOf([&] { Load(gif, file); }), "Unknown GIF version");
        }
    }
    EXPECT_STREQ(GIFVersionName[gvUnknown], "");
    EXPECT_STREQ(GIFVersionName[gv87a], "87a");
    EXPECT_STREQ(GIFVersionName[gv89a], "89a");
}

TEST(GifRead, LoopBlockAndItsCap) {
    struct Case {
        int count;  // -1: no loop block
        bool looping;
        int repeat;
    } cases[] = {{-1, false, 1}, {0, true, 0}, {5, true, 5}, {30000, true, 30000}, {40000, true, 30000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        GifFile f;
        if (c.count >= 0) f.Loop(c.count);
        f.Image(0, 0, 4, 2).Image(0, 0, 4, 2).End();
        TGIFImage gif;
        Load(gif, f.b);
        EXPECT_EQ(gif.Looping(), c.looping);
        EXPECT_EQ(gif.RepeatCount(), c.repeat);
    }
    TGIFImage gif;
    gif.SetRepeatCount(60000);
    EXPECT_EQ(gif.RepeatCount(), 30000);
}

TEST(GifRead, CommentsBeforeAnImageStayWithItAfterTheLastBecomeTheImages) {
    TGIFImage gif;
    Load(gif, GifFile().Comment("frame note").Image(0, 0, 4, 2).Comment("closing").Comment("words").End().b);
    ASSERT_EQ(gif.Count(), 1);
    ASSERT_NE(gif.Frames(0)->FindComment(false), nullptr);
    EXPECT_EQ(gif.Frames(0)->FindComment(false)->Strings(0), "frame note");
    ASSERT_EQ(gif.GetComment()->Count(), 3);
    EXPECT_EQ(gif.GetComment()->Strings(0), "closing");
    EXPECT_EQ(gif.GetComment()->Strings(1), "\r\n\r\n");
    EXPECT_EQ(gif.GetComment()->Strings(2), "words");
    // Written back: the frame's comment before its image, the image's after the last one.
    const std::string out = Save(gif);
    const auto note = out.find("frame note"), image = out.find('\x2C', 13), closing = out.find("closing");
    ASSERT_NE(note, std::string::npos);
    ASSERT_NE(closing, std::string::npos);
    EXPECT_LT(note, image);
    EXPECT_GT(closing, image);
}

TEST(GifRead, PlainTextDropsTheControlBeforeIt) {
    TGIFImage gif;
    Load(gif, GifFile().Control(0x05, 9, 1).Extension(0x01, std::string("\x0c") + std::string(12, '\0'), {"hi"})
                  .Image(0, 0, 4, 2).End().b);
    ASSERT_EQ(gif.Count(), 1);
    EXPECT_EQ(gif.Frames(0)->TransparentColor(), clNone);
    EXPECT_EQ(gif.Frames(0)->AnimateInterval(), 0u);
    EXPECT_TRUE(gif.Frames(0)->Extensions().empty());
}

TEST(GifRead, GraphicControlValues) {
    struct Case {
        int packed, delay, index;
        TColor transparent;
        int transparentIndex;
        Cardinal interval;
        TDisposalMethod disposal;
    } cases[] = {
        {0x01, 7, 1, TColor(RGB(255, 0, 0)), 1, 70, dmUndefined},
        {0x01, 0, 9, clNone, -1, 0, dmUndefined},  // index past the four-entry table
        {0x04, 20, 0, clNone, -1, 200, dmLeave},
        {0x09, 150, 2, TColor(RGB(0, 0, 255)), 2, 1500, dmRestoreBackground},
        {0x0C, 65535, 0, clNone, -1, 655350, dmRestorePrevious},  // any 16-bit delay is held
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        TGIFImage gif;
        Load(gif, GifFile().Control(c.packed, c.delay, c.index).Image(0, 0, 4, 2).End().b);
        TGIFFrame* f = gif.Frames(0);
        EXPECT_EQ(f->TransparentColor(), c.transparent);
        EXPECT_EQ(f->TransparentIndex(), c.transparentIndex);
        EXPECT_EQ(f->AnimateInterval(), c.interval);
        EXPECT_EQ(f->DisposalMethod(), c.disposal);
    }
}

TEST(GifWrite, DelaysAreWrittenInHundredthsClamped) {
    struct Case {
        Cardinal interval;
        int delay;
    } cases[] = {{70, 7}, {75, 7}, {9, 0}, {655350, 65535}, {700000, 65535}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        TGIFImage gif;
        Load(gif, GifFile().Image(0, 0, 4, 2).End().b);
        gif.Frames(0)->SetAnimateInterval(c.interval);
        const std::string out = Save(gif);
        const auto gce = out.find("\x21\xF9\x04");
        ASSERT_NE(gce, std::string::npos);
        EXPECT_EQ(le::Load16(out.data() + gce + 4), c.delay);
    }
}

TEST(GifRead, WidthZeroTakesTheScreenWidth) {
    TGIFImage gif;
    Load(gif, GifFile("GIF89a", 6, 2).Image(0, 0, 6, 2, 0).End().b);
    EXPECT_EQ(gif.Frames(0)->GetWidth(), 6);
    EXPECT_EQ(gif.Frames(0)->Bitmap()->Width(), 6);
}

TEST(GifRead, DamagedFilesFailWithTheirMessages) {
    GifFile truncated;
    truncated.Image(0, 0, 4, 2);
    truncated.b.resize(truncated.b.size() - 3);  // the last sub-block runs past the end
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"unknown label", GifFile().Extension(0x99, "", {}).Image(0, 0, 4, 2).End().b,
         "Unrecognized extension block: 99"},
        {"bytes after trailing comment", GifFile().Image(0, 0, 4, 2).Comment("a").b + "\x55\x55;",
         "Stream read error"},
        {"short descriptor", GifFile().b + std::string("\x2C\x00\x00", 3), "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        EXPECT_EQ(MessageOf([&] { Load(gif, c.bytes); }), c.message);
    }
    // A damaged frame: kept and flagged, or refused.
    const bool saved = GIFLoadCorrupted;
    GIFLoadCorrupted = true;
    TGIFImage kept;
    Load(kept, truncated.b, false);
    EXPECT_EQ(kept.Count(), 1);
    EXPECT_TRUE(kept.GetCorrupted());
    GIFLoadCorrupted = false;
    TGIFImage refused;
    EXPECT_EQ(MessageOf([&] { Load(refused, truncated.b, false); }), "Stream read error");
    GIFLoadCorrupted = saved;
}

TEST(GifRead, ByteCountsAreCheckedBeforeAllocating) {
    // "Data": a count far past the bytes there.
    TMemoryStream s;
    const Byte data[] = {0xFF, 0xFF, 0xFF, 0x7F, 'G', 'I', 'F', '8', '9', 'a'};
    s.WriteBuffer(data, sizeof data);
    s.SetPosition(0);
    TGIFImage gif;
    EXPECT_THROW(gif.ReadData(&s), EReadError);
    EXPECT_EQ(gif.Count(), 0);
    // The same picture read back through its Data property.
    TGIFImage a;
    Load(a, GifFile().Image(0, 0, 4, 2).End().b);
    TMemoryStream d;
    a.WriteData(&d);
    EXPECT_EQ(std::int32_t(le::Load32(d.Memory())), d.Size() - 4);
    d.SetPosition(0);
    TGIFImage b;
    b.ReadData(&d);
    EXPECT_EQ(b.Count(), 1);
    EXPECT_EQ(d.Position(), d.Size());
}

// A frame as large as its descriptor may say, whose few bytes of codes cannot fill it: an LZW
// code yields at most one table string (4,096 pixels), so it is refused before its pixels are
// allocated, in the tolerant mode too.
TEST(GifRead, FramesTheirCodesCannotFillAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        int tableBits, width, height;
        std::string codes;  // raster data after the minimum code size byte
    } cases[] = {
        {"16,383 square at 4 bits, 2 code bytes", 4, 16383, 16383, std::string("\x02\x84\x8F\x00", 4)},
        {"5,397 square at 8 bits, 75 code bytes", 8, 5397, 5397, char(75) + std::string(75, '\x55') + '\0'},
        {"65,535 x 3,000 at 2 bits, one code byte", 2, 65535, 3000, std::string("\x01\x00\x00", 3)},
    };
    const bool saved = GIFLoadCorrupted;
    for (bool tolerant : {true, false}) {
        GIFLoadCorrupted = tolerant;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tolerant ? " (tolerant)" : ""));
            GifFile f("GIF89a", c.width, c.height, c.tableBits);
            f.b += char(0x2C);
            f.Word16(0);
            f.Word16(0);
            f.Word16(c.width);
            f.Word16(c.height);
            f.b += char(0);
            f.b += char(c.tableBits < 2 ? 2 : c.tableBits);
            f.b += c.codes;
            f.End();
            TGIFImage gif;
            zvtest::TAllocationMeter meter;
            EXPECT_EQ(MessageOf([&] { Load(gif, f.b); }), "GIF encoded data is corrupt");
            EXPECT_LT(meter.PeakBytes(), 1 << 20);
        }
    }
    GIFLoadCorrupted = saved;
    // A flat picture's few codes cover it: 2,000 x 1,000 pixels of one colour take a few
    // KB of codes and load (two colours: a 1-bit picture).
    gfxtest::Frame flat(2000, 1000, 8);
    std::fill(flat.Buffer.begin(), flat.Buffer.end(), Byte(1));
    TMemoryStream codes;
    LzwEncode(&codes, flat.Pixels(), false);
    GifFile f("GIF89a", 2000, 1000, 1);
    f.b += char(0x2C);
    f.Word16(0);
    f.Word16(0);
    f.Word16(2000);
    f.Word16(1000);
    f.b += char(0);
    f.b.append(static_cast<const char*>(codes.Memory()), size_t(codes.Size()));
    f.End();
    ASSERT_LT(codes.Size(), 8000);
    TGIFImage gif;
    Load(gif, f.b);
    EXPECT_FALSE(gif.GetCorrupted());
    EXPECT_EQ(gif.Bitmap()->PixelFormat(), pf1bit);
    EXPECT_EQ(gif.Bitmap()->Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(gif.Bitmap()->Canvas()->Pixels(1999, 999), clRed);
}

// A frame beyond what the toolkit's picture reader takes in one go (6,000 x 6,000 pixels)
// loads as other readers read it: here a file PIL wrote, read back pixel by pixel at a few
// places, in the pixel depths a frame decodes into.
TEST(GifRead, LargeFramesLoadAsOtherReadersReadThem) {
    if (zvtest::RunCommand("/usr/bin/python3 -c 'import PIL' 2>/dev/null").Status != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    zvtest::TTempDir dir;
    const std::string make =
        "/usr/bin/python3 - " + zvtest::ShellQuoted(dir.File("")) + " <<'PY'\n"
        "import sys\n"
        "from PIL import Image, ImageDraw\n"
        "for colours in (16, 256):\n"
        "    im = Image.new('P', (6000, 6000))\n"
        "    im.putpalette([v for i in range(colours) for v in (i * 255 // (colours - 1), 40, 255 - i * 255 // (colours - 1))])\n"
        "    d = ImageDraw.Draw(im)\n"
        "    for k in range(0, 6000, 500):\n"
        "        d.rectangle([k, 0, k + 249, 5999], fill=(k // 500) % colours)\n"
        "    d.rectangle([5990, 5990, 5999, 5999], fill=colours - 1)\n"
        "    im.save(sys.argv[1] + 'big%d.gif' % colours)\n"
        "PY";
    ASSERT_EQ(zvtest::RunCommand(make).Status, 0);
    for (int colours : {16, 256}) {
        SCOPED_TRACE(colours);
        TGIFImage gif;
        gif.LoadFromFile(dir.File("big" + std::to_string(colours) + ".gif"));
        TBitmap* b = gif.Bitmap();
        ASSERT_EQ(b->Width(), 6000);
        ASSERT_EQ(b->Height(), 6000);
        // The format of the file's table (PIL writes two colours in a four-entry table).
        const int entries = gif.Frames(0)->GetColorCount();
        EXPECT_EQ(b->PixelFormat(), entries == 2 ? pf1bit : entries <= 16 ? pf4bit : pf8bit);
        auto colour = [&](int i) {
            const int red = i * 255 / (colours - 1);
            return TColor(RGB(Byte(red), 40, Byte(255 - red)));
        };
        for (int k = 0; k < 12; ++k) {
            EXPECT_EQ(b->Canvas()->Pixels(k * 500 + 10, 3000), colour(k % colours)) << k;
            EXPECT_EQ(b->Canvas()->Pixels(k * 500 + 300, 17), colour(0)) << k;
        }
        EXPECT_EQ(b->Canvas()->Pixels(5999, 5999), colour(colours - 1));
    }
}

// Decoding a frame holds its picture and little besides: no buffer of the frame's indexes
// from the heap, and a transparent colour that no other entry has needs no second, keyed
// copy (drawing leaves out exactly its pixels all the same).
TEST(GifImage, DecodingHoldsOnlyThePicture) {
    constexpr int W = 2000, H = 1000;
    const Int64 picture = Int64(W) * H * 4;
    for (int transparent : {-1, 1}) {
        SCOPED_TRACE(transparent);
        GifFile f("GIF89a", W, H, 2);  // entries 0 and 3 black, 1 red, 2 blue
        if (transparent >= 0) f.Control(0x01, 0, transparent);
        f.Image(0, 0, W, H).End();
        TGIFImage gif;
        Load(gif, f.b, false);
        const std::size_t before = HeapInUse();
        zvtest::TAllocationMeter meter;
        TBitmap* b = gif.Frames(0)->Bitmap();
        ASSERT_EQ(b->Width(), W);
        EXPECT_LT(meter.PeakBytes(), Int64(W) * H / 8);
        if (before > 0) {
            const Int64 held = Int64(HeapInUse()) - Int64(before);
            EXPECT_LT(held, picture + picture / 8);
        }
        EXPECT_EQ(b->Canvas()->Pixels(1, 0), clRed);
        EXPECT_EQ(b->Canvas()->Pixels(1999, 999), clBlue);  // (1999 + 999) mod 4 = 2
        TBitmap same(W, H, pf24bit);
        same.Canvas()->Brush()->SetColor(clLime);
        same.Canvas()->FillRect(Rect(0, 0, W, H));
        gif.Draw(same.Canvas(), Rect(0, 0, W, H));
        EXPECT_EQ(same.Canvas()->Pixels(1, 0), transparent == 1 ? clLime : clRed);
        EXPECT_EQ(same.Canvas()->Pixels(0, 0), clBlack);
        EXPECT_EQ(same.Canvas()->Pixels(2, 0), clBlue);
    }
}

// A long animation of small frames, each with its own table, as such files are written: the
// file is read without a copy of it whole beside the frames, and tables alike are held once,
// each frame keeping its own colours all the same.
TEST(GifImage, ManySmallFramesLoadWithoutCopies) {
    constexpr int Frames = 3000;
    GifFile f("GIF89a", 16, 16, 0);
    for (int n = 0; n < Frames; ++n) f.Control(0x09, 4, 0).Image(0, 0, 16, 16, -1, 8, n == 1 ? 7 : 0);
    f.End();
    zvtest::TTempDir dir;
    const std::string path = dir.File("many_frames.gif");
    {
        TMemoryStream out;
        out.WriteBuffer(f.b.data(), Int64(f.b.size()));
        out.SaveToFile(path.c_str());
    }
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        TGIFImage gif;
        TMemoryStream s;
        if (!fromFile) {
            s.WriteBuffer(f.b.data(), Int64(f.b.size()));
            s.WriteBuffer("tail", 4);
            s.SetPosition(0);
        }
        {
            zvtest::TAllocationMeter meter;
            if (fromFile)
                gif.LoadFromFile(path.c_str());
            else
                gif.ReadStream(Int64(f.b.size()), &s, false);
            // Each frame's table alone, held again, would be 768 of the file's ~880 bytes a frame.
            EXPECT_LT(meter.PeakBytes(), Int64(f.b.size()) / 2);
        }
        if (!fromFile) EXPECT_EQ(s.Position(), Int64(f.b.size()));
        ASSERT_EQ(gif.Count(), Frames);
        for (int n : {0, 1, 2, Frames - 1}) {
            SCOPED_TRACE(n);
            TBitmap* b = gif.Frames(n)->Bitmap();
            ASSERT_EQ(b->Width(), 16);
            EXPECT_EQ(b->Canvas()->Pixels(1, 0), TColor(RGB(1, 254, n == 1 ? 7 : 0)));
            EXPECT_EQ(b->Canvas()->Pixels(15, 15), TColor(RGB(2, 253, n == 1 ? 7 : 0)));
            EXPECT_EQ(gif.Frames(n)->TransparentColor(), TColor(RGB(0, 255, n == 1 ? 7 : 0)));
        }
        // Graying one frame leaves the frames that held the same table as they were.
        gif.Frames(2)->GrayscaleImage(false);
        const Byte v = Byte((77 * 1 + 150 * 254) / 256);
        EXPECT_EQ(gif.Frames(2)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(v, v, v)));
        EXPECT_EQ(gif.Frames(3)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(1, 254, 0)));
        EXPECT_EQ(gif.Frames(0)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(1, 254, 0)));
        // Written back, every frame keeps its own table.
        TGIFImage back;
        Load(back, Save(gif), false);
        EXPECT_EQ(back.Frames(2)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(v, v, v)));
        EXPECT_EQ(back.Frames(3)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(1, 254, 0)));
        EXPECT_EQ(back.Frames(1)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(1, 254, 7)));
    }
}

TEST(GifImage, FrameIndexAndDrawing) {
    TGIFImage gif;
    Load(gif, GifFile().Image(0, 0, 4, 2).Image(0, 0, 4, 2).Image(0, 0, 4, 2).End().b);
    struct Case {
        int set, got;
    } cases[] = {{100, 2}, {1, 1}, {-5, -1}, {0, 0}};
    for (const auto& c : cases) {
        gif.SetFrameIndex(c.set);
        EXPECT_EQ(gif.FrameIndex(), c.got) << c.set;
    }
    gif.SetFrameIndex(-5);
    TBitmap canvas(4, 2, pf24bit);
    canvas.Canvas()->Brush()->SetColor(clLime);
    canvas.Canvas()->FillRect(Rect(0, 0, 4, 2));
    gif.Draw(canvas.Canvas(), Rect(0, 0, 4, 2));
    EXPECT_EQ(canvas.Canvas()->Pixels(1, 0), clLime);  // no current frame: nothing drawn
    gif.SetFrameIndex(0);
    gif.Draw(canvas.Canvas(), Rect(0, 0, 4, 2));
    EXPECT_EQ(canvas.Canvas()->Pixels(1, 0), clRed);  // index 1
    EXPECT_EQ(MessageOf([&] { gif.SetWidth(3); }), "Cannot change the Size of a GIF image");
    EXPECT_EQ(MessageOf([&] { gif.SetHeight(3); }), "Cannot change the Size of a GIF image");
}

TEST(GifWrite, VersionFollowsTheFeaturesUsed) {
    struct Case {
        const char* name;
        std::function<void(TGIFImage&)> change;
        const char* version;
    } cases[] = {
        {"plain", [](TGIFImage&) {}, "87a"},
        {"comment", [](TGIFImage& g) { g.GetComment()->Add("note"); }, "89a"},
        {"second frame", [](TGIFImage& g) { g.AddFrame(Picture(3, 3, clRed, clBlue).get()); }, "89a"},
        {"delay", [](TGIFImage& g) { g.Frames(0)->SetAnimateInterval(100); }, "89a"},
        {"transparent", [](TGIFImage& g) { g.Frames(0)->SetTransparentColor(clRed); }, "89a"},
        {"disposal", [](TGIFImage& g) { g.Frames(0)->SetDisposalMethod(dmLeave); }, "89a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        auto bmp = Picture(3, 3, clRed, clBlue);
        gif.Assign(bmp.get());
        c.change(gif);
        EXPECT_EQ(Save(gif).substr(0, 6), std::string("GIF") + c.version);
    }
}

TEST(GifWrite, LoopBlockOnlyWithTwoFramesAndLooping) {
    struct Case {
        int frames;
        bool looping;
        bool block;
    } cases[] = {{1, true, false}, {2, false, false}, {2, true, true}};
    for (const auto& c : cases) {
        TGIFImage gif;
        for (int i = 0; i < c.frames; ++i) gif.AddFrame(Picture(3, 3, clRed, clBlue).get());
        gif.SetLooping(c.looping);
        gif.SetRepeatCount(7);
        const std::string out = Save(gif);
        EXPECT_EQ(out.find("NETSCAPE2.0") != std::string::npos, c.block) << c.frames << c.looping;
        if (c.block) {
            TGIFImage back;
            Load(back, out);
            EXPECT_TRUE(back.Looping());
            EXPECT_EQ(back.RepeatCount(), 7);
        }
    }
}

TEST(GifWrite, RefusesWhatTheFileCannotHold) {
    struct Case {
        const char* name;
        TPoint topLeft;
    } cases[] = {{"left past 65535", {70000, 0}}, {"top past 65535", {0, 65535}}, {"negative", {-1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TGIFImage gif;
        gif.AddFrame(Picture(3, 3, clRed, clBlue).get());
        gif.Frames(0)->SetTopLeft(c.topLeft);
        EXPECT_EQ(MessageOf([&] { Save(gif); }), "GIF image encoding error");
    }
    TGIFImage empty;
    EXPECT_EQ(MessageOf([&] { Save(empty); }), "No GIF Data to write");
    EXPECT_EQ(MessageOf([&] { empty.Grayscale(false); }), "No GIF Data to write");
}

TEST(GifWrite, LongCommentLinesAreSplitNotCut) {
    TGIFImage gif;
    gif.AddFrame(Picture(3, 3, clRed, clBlue).get());
    const std::string line(300, 'x');
    gif.GetComment()->Add(line);
    TGIFImage back;
    Load(back, Save(gif));
    ASSERT_EQ(back.GetComment()->Count(), 2);
    EXPECT_EQ(back.GetComment()->Strings(0) + back.GetComment()->Strings(1), line);
}

TEST(GifImage, ADuplicatedTransparentColourKeepsItsIndex) {
    // Entry 0 and entry 3 are both black; 3 is the transparent one.
    GifFile f("GIF89a", 4, 2, 2);
    f.Control(0x01, 0, 3).Image(0, 0, 4, 2).End();
    TGIFImage gif;
    Load(gif, f.b);
    TGIFFrame* frame = gif.Frames(0);
    EXPECT_EQ(frame->TransparentIndex(), 3);
    EXPECT_EQ(frame->TransparentColor(), clBlack);
    // Drawn over lime: index 0 (black) stays, index 3 (at (3,0) and (2,1)) is left out.
    TBitmap canvas(4, 2, pf24bit);
    canvas.Canvas()->Brush()->SetColor(clLime);
    canvas.Canvas()->FillRect(Rect(0, 0, 4, 2));
    gif.Draw(canvas.Canvas(), Rect(0, 0, 4, 2));
    EXPECT_EQ(canvas.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(canvas.Canvas()->Pixels(3, 0), clLime);
    EXPECT_EQ(canvas.Canvas()->Pixels(2, 1), clLime);
    EXPECT_EQ(canvas.Canvas()->Pixels(1, 0), clRed);
    // Saved: the index stays 3.
    TGIFImage back;
    Load(back, Save(gif));
    EXPECT_EQ(back.Frames(0)->TransparentIndex(), 3);
    // A colour set anew is looked up: the first black.
    gif.Frames(0)->SetTransparentColor(clBlue);
    gif.Frames(0)->SetTransparentColor(clBlack);
    TGIFImage looked;
    Load(looked, Save(gif));
    EXPECT_EQ(looked.Frames(0)->TransparentIndex(), 0);
}

// With the transparent entry's colour also another entry's, drawing leaves out exactly the
// transparent index's pixels, stretched or not, for the index read from the file and for
// one found later by colour (the first entry of it).
TEST(GifImage, ASharedTransparentColourLeavesOutItsIndexOnly) {
    // Pixels are (x + y) mod 4 over a 4 x 2 frame; entries 0 and 3 black, 1 red, 2 blue.
    const struct {
        int index;            // the file's transparent index; -1: black set after decoding
        TRect to;             // where the frame is drawn
        int x, y;             // a pixel drawn
        TColor expected;
    } cases[] = {
        {3, Rect(0, 0, 4, 2), 3, 0, clLime},   // index 3
        {3, Rect(0, 0, 4, 2), 0, 0, clBlack},  // index 0
        {3, Rect(0, 0, 8, 4), 6, 0, clLime},   // (3, 0) doubled
        {3, Rect(0, 0, 8, 4), 1, 1, clBlack},  // (0, 0) doubled
        {3, Rect(0, 0, 8, 4), 2, 2, clBlue},   // (1, 1): index 2
        {3, Rect(2, 1, 6, 3), 5, 1, clLime},   // moved: (3, 0)
        {-1, Rect(0, 0, 4, 2), 0, 0, clLime},  // index 0 now
        {-1, Rect(0, 0, 4, 2), 3, 0, clBlack},
        {-1, Rect(0, 0, 8, 4), 7, 1, clBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " at " << c.x << ", " << c.y);
        GifFile f("GIF89a", 4, 2, 2);
        f.Control(c.index >= 0 ? 0x01 : 0, 0, std::max(c.index, 0)).Image(0, 0, 4, 2).End();
        TGIFImage gif;
        Load(gif, f.b);
        if (c.index < 0) gif.Frames(0)->SetTransparentColor(clBlack);
        TBitmap canvas(8, 4, pf24bit);
        canvas.Canvas()->Brush()->SetColor(clLime);
        canvas.Canvas()->FillRect(Rect(0, 0, 8, 4));
        gif.Draw(canvas.Canvas(), c.to);
        EXPECT_EQ(canvas.Canvas()->Pixels(c.x, c.y), c.expected);
    }
}

// Such a frame holds no second picture to be drawn: its first paint, small, holds the
// decoded picture and a quarter of it more at most, and costs the pixels that show.
TEST(GifImage, ASharedTransparentColourHoldsThePictureOnce) {
    if (!zvtest::InANewProcess()) return zvtest::RunsAloneInANewProcess();
    constexpr int W = 4096, H = 4096;
    const std::int64_t picture = std::int64_t(W) * H * 4;
    GifFile f("GIF89a", W, H, 2);
    f.Control(0x01, 0, 3).Image(0, 0, W, H).End();
    for (const TRect& to : {Rect(0, 0, 100, 100), Rect(0, 0, 800, 600)}) {
        SCOPED_TRACE(to.Width());
        std::int64_t made = -1;
        const std::int64_t peak = zvtest::PeakResidentBytes([&] {
            TGIFImage gif;
            Load(gif, f.b, false);
            TBitmap sheet(to.Width(), to.Height(), pf24bit);
            const std::int64_t before = BlitPixelsMade();
            gif.Draw(sheet.Canvas(), to);
            made = BlitPixelsMade() - before;
        });
        ASSERT_GT(peak, 0);
        EXPECT_EQ(made, std::int64_t(to.Width()) * to.Height());
        EXPECT_GE(peak, picture * 9 / 10);  // it was decoded
        EXPECT_LE(peak, picture * 5 / 4 + std::int64_t(to.Width()) * to.Height() * 8)
            << peak / (1 << 20) << " MB for " << picture / (1 << 20) << " MB";
    }
}

TEST(GifImage, AssignShareAndCopy) {
    TGIFImage a;
    Load(a, GifFile().Control(0x05, 10, 2).Image(0, 0, 4, 2).Image(1, 0, 3, 2).End().b);
    TGIFImage b;
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(&a));
    EXPECT_EQ(b.Data(), a.Data());
    EXPECT_EQ(b.Count(), 2);
    EXPECT_EQ(b.Frames(0)->Item(), a.Frames(0)->Item());
    EXPECT_EQ(a.Data()->RefCount(), 2);
    EXPECT_EQ(a.Frames(0)->Item()->RefCount(), 2);
    EXPECT_EQ(b.Frames(0)->AnimateInterval(), 100u);
    // A comment set on one makes its data private.
    TStringList note;
    note.Add("mine");
    b.SetComment(&note);
    EXPECT_FALSE(b.Equals(&a));
    EXPECT_EQ(a.Data()->RefCount(), 1);
    EXPECT_EQ(b.Data()->RefCount(), 1);
    EXPECT_EQ(a.GetComment()->Count(), 0);
    // A frame of another image; then a frame of this very image, copied before it goes.
    TGIFImage c;
    c.Assign(a.Frames(1));
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.GetGlobalColorCount(), 4);
    EXPECT_EQ(c.Frames(0)->TopLeft().X, 1);
    a.Assign(a.Frames(1));
    ASSERT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Frames(0)->GetWidth(), 3);
    EXPECT_EQ(a.Frames(0)->Bitmap()->Canvas()->Pixels(0, 0), clBlack);
    // A bitmap becomes the only frame; the image draws it.
    auto bmp = Picture(5, 4, clRed, clBlue);
    a.Assign(bmp.get());
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(a.Width(), 5);
    TBitmap out;
    out.Assign(&a);
    EXPECT_EQ(out.Width(), 5);
    EXPECT_EQ(out.Canvas()->Pixels(1, 0), clRed);
    a.Assign(nullptr);
    EXPECT_TRUE(a.Empty());
}

TEST(GifImage, FramesFromBitmapsRoundTrip) {
    TGIFImage gif;
    auto one = Picture(6, 5, clRed, clBlue), two = Picture(4, 3, clLime, clWhite);
    gif.AddFrame(one.get());
    gif.AddFrame(two.get());
    gif.Frames(1)->SetTopLeft(TPoint{2, 2});
    gif.Frames(1)->SetTransparentColor(clWhite);
    gif.Frames(1)->SetAnimateInterval(250);
    TGIFImage back;
    Load(back, Save(gif));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.GetScreenWidth(), 6);
    EXPECT_EQ(back.GetScreenHeight(), 5);
    EXPECT_EQ(back.Frames(1)->TopLeft().X, 2);
    EXPECT_EQ(back.Frames(1)->TransparentColor(), clWhite);
    EXPECT_EQ(back.Frames(1)->AnimateInterval(), 250u);
    TBitmap* b0 = back.Frames(0)->Bitmap();
    EXPECT_EQ(b0->Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(b0->Canvas()->Pixels(1, 0), clRed);
    TBitmap* b1 = back.Frames(1)->Bitmap();
    EXPECT_EQ(b1->Canvas()->Pixels(1, 0), clLime);
    EXPECT_EQ(b1->Canvas()->Pixels(0, 0), clWhite);
}

TEST(GifImage, GrayscaleGraysTablesAndColours) {
    TGIFImage gif;
    Load(gif, GifFile().Control(0x01, 0, 1).Image(0, 0, 4, 2).End().b);
    gif.SetBackgroundColor(clRed);
    gif.Grayscale(false);
    const Byte v = Byte((77 * 255) / 256);
    EXPECT_EQ(gif.Frames(0)->TransparentColor(), TColor(RGB(v, v, v)));
    EXPECT_EQ(gif.GetBackgroundColor(), TColor(RGB(v, v, v)));
    EXPECT_TRUE(gif.Frames(0)->IsGrayscale());
    EXPECT_EQ(gif.Frames(0)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(v, v, v)));
    // A frame from a bitmap, encoded as it is grayed.
    TGIFImage made;
    made.AddFrame(Picture(3, 3, clBlue, clWhite).get());
    made.Grayscale(true);
    EXPECT_TRUE(made.Frames(0)->HasImageData());
    const Byte blue = Byte((29 * 255) / 256);
    EXPECT_EQ(made.Frames(0)->Bitmap()->Canvas()->Pixels(1, 0), TColor(RGB(blue, blue, blue)));
}

TEST(GifImage, ProgressIsReportedWhileDecoding) {
    TGIFImage gif;
    std::vector<TProgressStage> stages;
    gif.OnProgress = [&](TObject* sender, TProgressStage stage, Byte percent, bool, const TRect&, const AnsiString&) {
        EXPECT_EQ(sender, &gif);
        EXPECT_LE(percent, 100);
        stages.push_back(stage);
    };
    Load(gif, GifFile().Image(0, 0, 4, 2).End().b);
    ASSERT_GE(stages.size(), 2u);
    EXPECT_EQ(stages.front(), psStarting);
    EXPECT_EQ(stages.back(), psEnding);
}

TEST(GifImage, PaletteAndPixelFormat) {
    TGIFImage gif;
    EXPECT_EQ(gif.GetPalette(), nullptr);
    EXPECT_EQ(gif.GetPixelFormat(), pfDevice);
    Load(gif, GifFile().Image(0, 0, 4, 2).End().b);
    HPALETTE p = gif.GetPalette();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->size(), 4u);
    EXPECT_EQ((*p)[1], RGB(255, 0, 0));
    EXPECT_EQ(gif.GetPixelFormat(), pf4bit);
}

TEST(GifImage, ClipboardCarriesTheGifBesideItsBitmap) {
    TMemoryClipboardService memory;
    IClipboardService* old = SetClipboardService(&memory);
    const Word saved = CF_GIF;
    CF_GIF = Word(RegisterClipboardFormat("GIF Image"));
    TGIFImage gif;
    Load(gif, GifFile().Control(0x04, 30, 0).Image(0, 0, 4, 2).Image(0, 0, 4, 2).End().b);
    Clipboard()->Assign(&gif);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_TRUE(Clipboard()->HasFormat(CF_GIF));
    auto back = std::make_unique<TGIFImage>();
    back->LoadFromClipboardFormat(CF_GIF, {}, nullptr);
    EXPECT_EQ(back->Count(), 2);
    EXPECT_EQ(back->Frames(0)->AnimateInterval(), 300u);
    EXPECT_EQ(back->Frames(0)->Bitmap()->Canvas()->Pixels(1, 0), clRed);
    // A count past the bytes there is refused.
    Clipboard()->SetAsHandle(CF_GIF, {0xFF, 0xFF, 0xFF, 0x0F, 'G', 'I', 'F'});
    TGIFImage hostile;
    EXPECT_THROW(hostile.LoadFromClipboardFormat(CF_GIF, {}, nullptr), EReadError);
    // Without CF_GIF the bitmap is the one frame.
    memory.Clear();
    Clipboard()->Assign(Picture(3, 2, clRed, clBlue).get());
    TGIFImage fromBitmap;
    std::vector<Byte> bmp = Clipboard()->GetAsHandle(CF_BITMAP);
    fromBitmap.LoadFromClipboardFormat(CF_BITMAP, bmp, nullptr);
    EXPECT_EQ(fromBitmap.Count(), 1);
    EXPECT_EQ(fromBitmap.Width(), 3);
    CF_GIF = saved;
    SetClipboardService(old);
}

TEST(GifImage, JiffiesToMilliseconds) {
    struct Case {
        Int64 rate;
        Cardinal ms;
    } cases[] = {{10, 166}, {6, 100}, {0, 0}, {-5, 0}, {INT32_MAX, 655350}, {Int64(INT32_MIN), 0}};
    for (const auto& c : cases) EXPECT_EQ(JiffiesToMSecs(c.rate), c.ms) << c.rate;
}

// A shared image counts its holders; the last one to let go frees its handle, once, and the
// object with it. Moves and self-assignment take no reference.
TEST(GifImage, SharedImagesCountTheirHolders) {
    struct TCounted : TSharedImage {
        explicit TCounted(int* Freed, int* Gone) : freed(Freed), gone(Gone) {}
        ~TCounted() override { ++*gone; }
        void FreeHandle() override { ++*freed; }
        int* freed;
        int* gone;
    };
    int freed = 0, gone = 0;
    {
        auto a = TSharedImageRef<TCounted>::Make(&freed, &gone);
        EXPECT_EQ(a->RefCount(), 1);
        TSharedImageRef<TCounted> b = a;
        EXPECT_EQ(a->RefCount(), 2);
        TSharedImageRef<TCounted> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->RefCount(), 2);
        c = c;
        EXPECT_EQ(a->RefCount(), 2);
        c = nullptr;
        EXPECT_EQ(a->RefCount(), 1);
        EXPECT_EQ(freed, 0);
    }
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(gone, 1);
}
