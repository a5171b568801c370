// Skin files against programs nobody here wrote: Python's zlib and a script written from
// the format's tables make skins we load and read the skins we write; Free Pascal's class
// library turns our element streams into text and back; ImageMagick reads the BMPs of the
// compact layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoUtils.h"
#include "skin/Zo_zstream.h"
#include "tests/skin/SkinTestUtil.h"
#include "tests/pgraphics/ShellQuoted.h"
#include "tests/support/TestSupport.h"

namespace {

// The tests use the script in two ways: "make" with a folder writes one skin for each of the four
// extensions, and "parse" with a file prints that skin as JSON.
const std::string kScript = ZV_SOURCE_DIR "/tests/skin/interop/skin_tables.py";

class SkinInterop : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        ZoSkinSourceStartUp();
    }
};

// Gives the element's binary form, the signature followed by the component, as a string. Comparing
// two of these with == checks everything WriteComponent puts out. The class name that the loaders
// expect in front is not part of it; FromText and FromBinary add it.
std::string Component(TZoSkinObject* o) {
    TMemoryStream m;
    TWriter w(&m);
    w.WriteSignature();
    o->WriteComponent(w);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

// The loader expects the class name and then the text, both written with WriteString. Writing
// leaves the position at the end, so the stream is rewound before loading. The element is loaded
// with a null owner, and the returned pointer owns it.
std::unique_ptr<TZoSkinObject> FromText(const AnsiString& cls, const std::string& text) {
    TStringStream s;
    WriteString(&s, cls);
    WriteString(&s, text);
    s.SetPosition(0);
    return std::unique_ptr<TZoSkinObject>(LoadSkinObject(&s, nullptr));
}

// Unlike FromText, the body goes in as raw bytes behind a four-byte little-endian length: a
// component of 300 bytes is preceded by 2C 01 00 00.
std::unique_ptr<TZoSkinObject> FromBinary(const AnsiString& cls, const std::string& bin) {
    TStringStream s;
    WriteString(&s, cls);
    Byte n[4];
    le::Store32(n, Cardinal(bin.size()));
    s.WriteBuffer(n, 4);
    s.WriteBuffer(bin.data(), Int64(bin.size()));
    s.SetPosition(0);
    return std::unique_ptr<TZoSkinObject>(LoadSkinObjectBinary(&s, nullptr));
}

// The first four bytes of a skin file stand outside the compressed data, so they are cut off
// before inflating. A file shorter than four bytes makes substr throw.
std::string Inflated(const std::string& file) {
    return skintest::Inflate(zvtest::ReadFileBytes<std::string>(file).substr(4));
}

}  // namespace

// The script writes t.uskn, t.kskn, t.xskn and t.mskn into the temporary program folder, and
// LoadFromFile gets the bare names, so dir has to live until the loop ends. The same expectations
// hold for the four layouts.
TEST_F(SkinInterop, SkinsMadeFromTheTablesLoad) {
    zvtest::TTempProgramFolder dir;
    ASSERT_EQ(zvtest::RunCommand("/usr/bin/python3 " + zvtest::ShellQuoted(kScript) + " make " + zvtest::ShellQuoted(dir.Path())).Status, 0);
    for (const char* ext : {"uskn", "kskn", "xskn", "mskn"}) {
        SCOPED_TRACE(ext);
        TZoSkinSource s(nullptr);
        s.LoadFromFile(AnsiString("t.") + ext);
        EXPECT_EQ(s.SkinName, "Python skin");
        EXPECT_EQ(s.AuthorURL, "http://example.invalid/");
        ASSERT_EQ(s.GetCount(), 2);
        auto* form = dynamic_cast<TZoBitmapObject*>(s.GetForm());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Color, clNone);
        EXPECT_EQ(form->TileStyle, tsStretch);
        EXPECT_EQ(form->GetBoundsRect(), (TRect{0, 0, 200, 120}));
        EXPECT_EQ(form->Font()->Name(), "\xB1\xBC\xB8\xB2");
        EXPECT_EQ(form->Font()->Style(), TFontStyles(fsBold));
        EXPECT_TRUE(form->Bitmap->Assigned());
        auto* close = dynamic_cast<TZoSysButtonSkinObject*>(form->FindObjectByName("Close"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->Action, sbaClose);
        // 300 characters are more than a one-byte length can count (255), so this value has to
        // arrive through the long string form.
        EXPECT_EQ(close->RollPanel, AnsiString(300, 'x'));
        EXPECT_EQ(close->Kind, skSysButton);
        TZoSkinObject* client = form->FindObjectByKind(skClient);
        ASSERT_NE(client, nullptr);
        // A TColor keeps red in its low byte, so this is red 0x99, green 0x66 and blue 0x33.
        // TKColor below has red on the high side instead.
        EXPECT_EQ(client->Color, TColor(0x00336699));
        EXPECT_FALSE(client->Masked);
        auto* text = dynamic_cast<TZoTextObject*>(s.GetObject(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Tag, 7);
        EXPECT_EQ(text->FontHot->Color(), clRed);
        // Magenta in the plain body, dark magenta in the compact one: the key.
        TZoBitmap* tile = s.Bitmaps()->GetBitmap(0);
        EXPECT_EQ(tile->GetPixel(0, 0), ckTransparent);
        // The mask drops the top byte and compares the colour alone: red 0x32, green 0x64, blue
        // 0xC8, that is 50, 100, 200.
        EXPECT_EQ(tile->GetPixel(1, 1) & 0xFFFFFF, 0x3264C8u);
    }
}

// The opposite direction: one source is saved in the four layouts and the script must find the
// same content in each.
TEST_F(SkinInterop, TheScriptReadsWhatWeWrite) {
    zvtest::TTempProgramFolder dir;
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    src.Author = "\xC7\xD1";  // 한
    for (const char* ext : {"uskn", "kskn", "xskn", "mskn"}) {
        SCOPED_TRACE(ext);
        src.SaveToFile(AnsiString("s.") + ext);
        const auto run = zvtest::RunCommand("/usr/bin/python3 " + zvtest::ShellQuoted(kScript) + " parse " +
                                            zvtest::ShellQuoted(dir.File(std::string("s.") + ext)));
        ASSERT_EQ(run.Status, 0) << run.Output;
        const std::string& j = run.Output;
        EXPECT_NE(j.find("\"header\": [\"Sample\", \"1.0\", \"\\ud55c\""), std::string::npos) << j.substr(0, 200);
        // Each fragment is searched for on its own, so neither their order nor their nesting is
        // checked. They do depend on the script's spacing and on which keys it prints next to each
        // other.
        for (const char* part : {"\"class\": \"TZoButtonObject\", \"name\": \"Face\"",
                                 "\"class\": \"TZoTextObject\", \"name\": \"Text\"",
                                 "\"class\": \"TZoSysButtonSkinObject\", \"name\": \"Close\"",
                                 "\"Action\": \"sbaRollPanel\"", "\"RollPanel\": \"Panel\"",
                                 "\"BitmapHot.Name\": \"button\"", "\"BitmapHot.Left\": 40",
                                 "\"Kind\": \"skClient\"", "\"RollKind\": \"rkRight\"",
                                 "\"name\": \"caption\", \"width\": 54, \"height\": 100"})
            EXPECT_NE(j.find(part), std::string::npos) << part;
        if (std::string(ext) == "mskn") {
            EXPECT_NE(j.find("\"bits\": 16"), std::string::npos);
        }
    }
}

// For each registered class the bytes in bin are the reference. Three routes through the Pascal
// tool, their text, their binary from their text, and their binary from our text, must load into
// an element that writes those same bytes again.
TEST_F(SkinInterop, FreePascalConvertsOurElementStreamsBothWays) {
    if (zvtest::RunCommand("command -v fpc >/dev/null").Status != 0) GTEST_SKIP() << "fpc is not installed";
    zvtest::TTempDir dir;
    const std::string tool = dir.File("objconv");
    // -FE sends the compiler's output to the temporary folder, so building leaves nothing beside
    // objconv.pas.
    const auto built = zvtest::RunCommand("fpc -O1 " + zvtest::ShellQuoted("-FE" + dir.Path()) + " " + zvtest::ShellQuoted("-o" + tool) +
                                          " " + zvtest::ShellQuoted(ZV_SOURCE_DIR "/tests/skin/interop/objconv.pas") + " 2>&1");
    ASSERT_EQ(built.Status, 0) << built.Output;
    // Runs the tool on the given bytes and returns what it wrote. The files "in" and "out" are
    // reused by each call. The check is an EXPECT because gtest's ASSERT macros need a function
    // returning void.
    auto convert = [&](const char* how, const std::string& in) {
        zvtest::WriteFileBytes(dir.File("in"), in);
        const auto run = zvtest::RunCommand(zvtest::ShellQuoted(tool) + " " + how + " " + zvtest::ShellQuoted(dir.File("in")) + " " +
                                            zvtest::ShellQuoted(dir.File("out")) + " 2>&1");
        EXPECT_EQ(run.Status, 0) << run.Output;
        return zvtest::ReadFileBytes<std::string>(dir.File("out"));
    };
    for (TZoSkinObjectClass cls : RegObjects()) {
        SCOPED_TRACE(cls->Name);
        std::unique_ptr<TZoSkinObject> o(cls->Create(nullptr));
        o->SetName("Elem");
        skintest::Dress(o.get(), 3);
        // The child takes o as its owner, so the stream also holds a nested element. Index 3
        // requires at least four registered classes.
        skintest::Dress(RegObjects()[3]->Create(o.get()), 50);
        o->SetCharset(DEFAULT_CHARSET);
        const std::string bin = Component(o.get());
        // Their text, read by our text reader.
        const std::string theirText = convert("totext", bin);
        ASSERT_NE(theirText.find("object Elem: "), std::string::npos);
        auto a = FromText(cls->Name, theirText);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(Component(a.get()), bin);
        // Their text made binary again by them, read by our binary reader.
        auto b = FromBinary(cls->Name, convert("tobinary", theirText));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Component(b.get()), bin);
        // Our text made binary by them.
        TStringStream in(bin), ours;
        ObjectBinaryToText(&in, &ours);
        auto c = FromBinary(cls->Name, convert("tobinary", ours.DataString()));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Component(c.get()), bin);
    }
}

TEST_F(SkinInterop, ImageMagickReadsTheCompactBitmaps) {
    if (zvtest::RunCommand("convert -version >/dev/null 2>&1").Status != 0) GTEST_SKIP() << "no ImageMagick";
    zvtest::TTempProgramFolder dir;
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    src.SaveToFile("s.mskn");
    const std::string body = Inflated(dir.File("s.mskn"));
    // Past the header and the bitmap count: the first bitmap's name and BMP.
    TStringStream s(body);
    // Five strings make up the header. They have to be read in turn, since the position of the
    // count after them depends on their lengths.
    for (int i = 0; i < 5; ++i) ReadString(&s);
    Byte raw[4];
    s.ReadBuffer(raw, 4);
    ASSERT_EQ(le::Load32(raw), 3u);
    EXPECT_EQ(ReadString(&s), "button");
    // The BMP is stored as a counted string too, so one ReadString returns a complete file that
    // can be written to disk as it is.
    const std::string bmp = ReadString(&s);
    zvtest::WriteFileBytes(dir.File("button.bmp"), bmp);
    // The txt: output lists one pixel to a line, and -depth 8 gives each channel two hex digits,
    // which the six-digit scan below relies on.
    const auto run = zvtest::RunCommand("convert " + zvtest::ShellQuoted(dir.File("button.bmp")) + " -depth 8 txt:- 2>&1");
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("160,24"), std::string::npos);
    std::istringstream lines(run.Output);
    std::map<std::pair<int, int>, unsigned> px;
    for (std::string line; std::getline(lines, line);) {
        int x, y;
        unsigned rgb;
        const auto hash = line.find('#');
        // A line such as "10,10: (50,100,200) #3264C8" stores 0x3264C8 under {10, 10}. The heading
        // line also has a '#' but does not start with two numbers, so it is passed over. Six
        // digits are read at most, which leaves out any alpha after them.
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) == 2 && hash != std::string::npos &&
            std::sscanf(line.c_str() + hash + 1, "%6x", &rgb) == 1)
            px[{x, y}] = rgb;
    }
    // The map has one entry for each coordinate, so 3840 entries mean that no pixel was missed or
    // listed twice in another's place.
    ASSERT_EQ(px.size(), 160u * 24u);
    TZoBitmap* mine = src.Bitmaps()->GetBitmap(0);
    for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {50, 12}, {159, 23}}) {
        const TKColor want = mine->GetPixel(x, y);
        const unsigned got = px[{x, y}];
        // The compact layout holds 16-bit bitmaps, where a channel of five bits moves in steps of
        // about 8: 100 cut to five bits comes back as 96. Hence the tolerance instead of equality.
        EXPECT_NEAR(int(got >> 16), int(want >> 16 & 255), 8) << x << "," << y;
        EXPECT_NEAR(int(got >> 8 & 255), int(want >> 8 & 255), 8) << x << "," << y;
        EXPECT_NEAR(int(got & 255), int(want & 255), 8) << x << "," << y;
    }
}
