#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "skin/ZoBitmap.h"
#include "tests/support/TestSupport.h"

namespace {

// An 8-bit PCX: header, the data as given, then the 769-byte palette (entry i = (i, 2i, 3i)).
std::vector<Byte> Pcx(int xmin, int ymin, int xmax, int ymax, int bytesPerLine, int encoding,
                      std::vector<Byte> data, bool palette = true, int version = 5) {
    std::vector<Byte> f(128, 0);
    f[0] = 10;
    f[1] = Byte(version);
    f[2] = Byte(encoding);
    f[3] = 8;
    le::Store16(&f[4], Word(xmin));
    le::Store16(&f[6], Word(ymin));
    le::Store16(&f[8], Word(xmax));
    le::Store16(&f[10], Word(ymax));
    f[65] = 1;
    le::Store16(&f[66], Word(bytesPerLine));
    f.insert(f.end(), data.begin(), data.end());
    if (palette) {
        f.push_back(12);
        for (int i = 0; i < 256; ++i) {
            f.push_back(Byte(i));
            f.push_back(Byte(2 * i));
            f.push_back(Byte(3 * i));
        }
    }
    return f;
}

TKColor Entry(int i) { return 0xFF000000u | Cardinal(i & 0xFF) << 16 | Cardinal((2 * i) & 0xFF) << 8 | Cardinal((3 * i) & 0xFF); }

class PcxTest : public ::testing::Test {
protected:
    void SetUp() override { InitForms(); }
    void Load(TZoBitmap& b, const std::vector<Byte>& f) {
        TMemoryStream m;
        if (!f.empty()) m.Write(f.data(), Int64(f.size()));
        m.SetPosition(0);
        b.LoadFromPcxStream(&m);
    }
};

TEST_F(PcxTest, DecodesRunsAndLiteralsThroughThePalette) {
    // 3 x 2, lines of 4 bytes: a run of 4 x 5, then literals 1, 2 and a run of two 200s.
    TZoBitmap b;
    Load(b, Pcx(0, 0, 2, 1, 4, 1, {0xC4, 5, 1, 2, 0xC2, 200}));
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    const int want[2][3] = {{5, 5, 5}, {1, 2, 200}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixel(x, y), Entry(want[y][x])) << x << "," << y;
    // Unencoded data is taken as it stands; the offsets of the window do not matter.
    Load(b, Pcx(10, 20, 11, 20, 2, 0, {7, 9}));
    EXPECT_EQ(b.Width(), 2);
    EXPECT_EQ(b.GetPixel(1, 0), Entry(9));
}

TEST_F(PcxTest, ShortDataAndNarrowLinesGiveEntryZero) {
    TZoBitmap b;
    // Width 4 but lines of 2 bytes: each row holds only two pixels of data. Version 3
    // carries no palette behind the data, so the data ends before the last row.
    Load(b, Pcx(0, 0, 3, 2, 2, 0, {1, 2, 3, 4}, false, 3));
    ASSERT_EQ(b.Width(), 4);
    EXPECT_EQ(b.GetPixel(1, 0), 0xFF008000u);  // entry 2 of the 16 classic colours
    EXPECT_EQ(b.GetPixel(2, 0), 0xFF000000u);
    EXPECT_EQ(b.GetPixel(0, 1), 0xFF808000u);
    EXPECT_EQ(b.GetPixel(0, 2), 0xFF000000u);
    // Data runs on to the end of the stream, as the stored files were read: with a
    // palette behind, its bytes fill what the picture's own data does not.
    Load(b, Pcx(0, 0, 0, 2, 1, 0, {1}));
    EXPECT_EQ(b.GetPixel(0, 1), Entry(12));
    // A run cut by the end of the data.
    Load(b, Pcx(0, 0, 1, 0, 2, 1, {0xC5}, false, 3));
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF000000u);  // version 3: the 16-colour palette, entry 0
}

TEST_F(PcxTest, WhatCannotBeReadLeavesTheBitmapUnchanged) {
    const std::vector<Byte> bad[] = {
        {},
        std::vector<Byte>(100, 10),                  // header outside the stream
        [] { auto f = Pcx(0, 0, 1, 1, 2, 0, {1, 2}); f[0] = 0; return f; }(),
        Pcx(0, 0, 1, 1, 2, 0, {}, false),             // palette outside the stream
        Pcx(5, 0, 1, 1, 2, 0, {1, 2, 3, 4}),          // negative width
        Pcx(0, 9, 1, 1, 2, 0, {1, 2, 3, 4}),          // negative height
        Pcx(0, 0, 65535, 65535, 2, 1, {0xFF, 1}),     // more pixels than can be held
    };
    for (const auto& f : bad) {
        TZoBitmap b;
        b.SetSize(2, 2);
        b.Clear(0x12345678);
        Load(b, f);
        EXPECT_EQ(b.Width(), 2) << f.size();
        EXPECT_EQ(b.GetPixel(1, 1), 0x12345678u) << f.size();
    }
}

// A header declaring far more pixels than its data can give is refused quickly and without
// taking their memory, as the other picture readers refuse it: the 129-byte header of a
// 16,384-pixel-wide picture took a gigabyte and seconds of filling. Pictures whose data holds
// them still load, up to a side of 4,096 pixels.
TEST_F(PcxTest, AHeaderDeclaringMoreThanItsDataGivesIsRefusedQuickly) {
    const struct {
        const char* name;
        std::vector<Byte> file;
        int width;  // 0: refused, the bitmap left as it was
    } cases[] = {
        {"16384 x 16384 from one byte", Pcx(0, 0, 16383, 16383, 16384, 1, {0}, false, 3), 0},
        {"16384 x 4096 from one byte", Pcx(0, 0, 16383, 4095, 16384, 1, {0}, false, 3), 0},
        {"4096 x 4096 from one byte", Pcx(0, 0, 4095, 4095, 4096, 1, {0}, false, 3), 0},
        {"16384 x 16384 with a palette", Pcx(0, 0, 16383, 16383, 16384, 1, {0xC1, 7}), 0},
        // Runs of 63 pixels, two bytes each: 66 bytes a row.
        {"4096 x 1024 in runs", Pcx(0, 0, 4095, 1023, 4096, 1, [] {
             std::vector<Byte> d;
             for (int y = 0; y < 1024; ++y)
                 for (int left = 4096; left > 0; left -= 63) {
                     d.push_back(Byte(0xC0 | std::min(left, 63)));
                     d.push_back(Byte(y % 200));
                 }
             return d;
         }()), 4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a child that may map 64 MB more and work 5 s.
        const int code = zvtest::RunBoundedChild(
            [&] {
                TZoBitmap b;
                b.SetSize(2, 2);
                b.Clear(0x12345678);
                Load(b, c.file);
                if (c.width == 0) return b.Width() == 2 && b.GetPixel(1, 1) == 0x12345678u ? 0 : 1;
                return b.Width() == c.width && b.GetPixel(4095, 1023) == Entry(1023 % 200) ? 0 : 1;
            },
            64, 5);
        EXPECT_EQ(code, 0);
    }
}

}  // namespace
