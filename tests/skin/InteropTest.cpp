// BMP and PCX files against ImageMagick: it reads what is saved here, and what it makes
// loads here with its pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/controls/Forms.h"
#include "skin/ZoBitmap.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace {

// Checks the bitmap files written and read by TZoBitmap against the convert program, in both
// directions. ReadByImageMagick turns a file into a map from pixel to RGB, and the tests compare
// that map with GetPixel. One test saves here and reads there; the other has convert make the
// files, loads them here and passes them to ExpectSamePixels. The fixture runs this check in SetUp
// and skips the tests where convert does not run.
bool HaveImageMagick() { return zvtest::RunCommand("convert -version >/dev/null 2>&1").Status == 0; }

// Pixel (x, y) -> RGB as ImageMagick enumerates the file.
std::map<std::pair<int, int>, TKColor> ReadByImageMagick(const std::string& file) {
    std::map<std::pair<int, int>, TKColor> px;
    std::istringstream in(zvtest::RunCommand("convert " + zvtest::ShellQuoted(file) + " -depth 8 txt:-").Output);
    std::string line;
    while (std::getline(in, line)) {
        int x, y;
        unsigned rgb;
        if (line.empty() || line[0] == '#') continue;
        auto hash = line.find('#');
        // "3,2: (57,74,42) #394A2A" becomes {3, 2} -> 0x394A2A. The depth of 8 gives two digits
        // per channel, and %6x stops after six, so alpha digits behind them are ignored. A line
        // that does not parse adds no entry, which the callers' size checks notice.
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) == 2 && hash != std::string::npos &&
            std::sscanf(line.c_str() + hash + 1, "%6x", &rgb) == 1)
            px[{x, y}] = rgb;
    }
    return px;
}

class InteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
    }
    void ExpectSamePixels(const TZoBitmap& b, const std::string& file) {
        auto theirs = ReadByImageMagick(file);
        // The size must match before the loop: operator[] would insert a missing pixel as 0 and
        // pass it off as black.
        ASSERT_EQ(theirs.size(), std::size_t(b.Width()) * b.Height()) << file;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                EXPECT_EQ(b.GetPixel(x, y) & 0xFFFFFF, (theirs[{x, y}])) << file << " " << x << "," << y;
                EXPECT_EQ(b.GetPixel(x, y) >> 24, 0xFFu);
            }
    }
    zvtest::TTempDir dir;
};

TEST_F(InteropTest, ImageMagickReadsTheBmpsSavedHere) {
    TZoBitmap b;
    b.SetSize(13, 7);
    // Blue wraps past a byte: at (12, 6) it is 504 & 0xFF = 248. Column 3 has alpha 0, so the
    // colours of transparent pixels must reach the file too.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            b.SetPixel(x, y, Cardinal((x * 19) & 0xFF) << 16 | Cardinal((y * 37) & 0xFF) << 8 |
                                 Cardinal((x * y * 7) & 0xFF) | (x == 3 ? 0u : 0xFF000000u));
    b.SetPixel(0, 0, ckTransparent);  // alpha is not part of the file: colours are
    const std::string file = dir.File("saved.bmp");
    b.SaveToBmpFile(file);
    auto theirs = ReadByImageMagick(file);
    ASSERT_EQ(theirs.size(), 13u * 7u);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ((theirs[{x, y}]), b.GetPixel(x, y) & 0xFFFFFF) << x << "," << y;
    // Saving again replaces the file whole.
    b.SetSize(2, 2);
    b.Clear(0xFF102030);
    b.SaveToBmpFile(file);
    EXPECT_EQ(ReadByImageMagick(file).size(), 4u);
}

TEST_F(InteropTest, BmpAndPcxFilesMadeByImageMagickLoad) {
    // Each make string ends in a format prefix that the quoted path is glued to. The fixed seeds
    // repeat the same picture. Eleven 24-bit pixels take 33 bytes, which a BMP row pads to 36.
    const struct {
        const char* name;
        const char* make;
        bool pcx;
    } cases[] = {
        {"plasma24.bmp", "-size 11x6 -seed 7 plasma:fractal -type TrueColor bmp3:", false},
        {"plasma8.bmp", "-size 9x5 -seed 3 plasma:fractal -colors 40 -type Palette bmp3:", false},
        {"plasma.pcx", "-size 11x6 -seed 5 plasma:fractal -colors 200 -type Palette pcx:", true},
        {"even.pcx", "-size 8x3 -seed 9 plasma:fractal -colors 7 -type Palette pcx:", true},
    };
    for (const auto& c : cases) {
        const std::string file = dir.File(c.name);
        ASSERT_EQ(zvtest::RunCommand(std::string("convert ") + c.make + zvtest::ShellQuoted(file)).Status, 0);
        TZoBitmap b;
        if (c.pcx) {
            // The stream closes at the end of this block, before convert opens the same file.
            TFileStream f(file, fmOpenRead);
            b.LoadFromPcxStream(&f);
        } else {
            b.LoadFromBmpFile(file);
        }
        ExpectSamePixels(b, file);
    }
}

}  // namespace
