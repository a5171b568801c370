// The skin source: the four layouts byte by byte and against each other, keys, files,
// filters, hue steps and the checks on untrusted bodies.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>

#include "platform/controls/Forms.h"
#include "platform/rtl/Bytes.h"
#include "skin/ZoSampleSkin.h"
#include "skin/ZoSkinObjects2.h"
#include "skin/ZoUtils.h"
#include "skin/Zo_zstream.h"
#include "tests/skin/SkinTestUtil.h"
#include "tests/support/TestSupport.h"

namespace {

// The start-up runs before each test, with no matching shut-down, so repeated calls in one process
// must still leave the four filters registered once each: the dialog filter test compares the
// whole list.
class SkinSource : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        ZoSkinSourceStartUp();
    }
};

using skintest::Inflate;

// Writes the source through the filter registered for ext, found by a made-up name such as
// "x.kskn", and returns the raw bytes, any four-byte magic included. ext must be a registered
// extension, since the lookup gives null for others and its result is used at once.
std::string Saved(TZoSkinSource& src, const char* ext) {
    std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(AnsiString("x.") + ext)->Create());
    f->SetSkinSource(&src);
    TMemoryStream m;
    f->WriteSkin(&m);
    return std::string(m.Bytes().begin(), m.Bytes().end());
}

// The counterpart of Saved: the same lookup by extension, then CheckingObject once the body is in.
// An exception from ReadSkin leaves before that step and reaches the caller, which the tests of
// damaged bodies rely on.
void Read(TZoSkinSource& src, const char* ext, const std::string& bytes) {
    std::unique_ptr<TZoSkinFilter> f(GetSkinFilterByFileName(AnsiString("x.") + ext)->Create());
    f->SetSkinSource(&src);
    TStringStream s(bytes);
    f->ReadSkin(&s);
    src.CheckingObject();
}

// A string as the body stores it: a 32-bit little-endian length, then the bytes with no
// terminator. "N" becomes 01 00 00 00 4E, and an empty string is four zero bytes.
std::string Str(const std::string& s) {
    std::string out(4, '\0');
    le::Store32(out.data(), Cardinal(s.size()));
    return out + s;
}

}  // namespace

// Five counted strings in a fixed order, then two 32-bit counts, bitmaps before elements, both
// zero here. That makes 5 + 5 + 4 + 7 + 5 + 8 = 34 bytes.
TEST_F(SkinSource, EmptyPlainBodyByteForByte) {
    TZoSkinSource src(nullptr);
    src.SkinName = "N";
    src.SkinVersion = "V";
    src.Author = "";
    src.AuthorEMail = "e@x";
    src.AuthorURL = "u";
    EXPECT_EQ(Saved(src, "uskn"),
              Str("N") + Str("V") + Str("") + Str("e@x") + Str("u") + std::string(8, '\0'));
}

TEST_F(SkinSource, CompressedLayoutsHoldThePlainBodyAndAllFourReadBack) {
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    const std::string plain = Saved(src, "uskn");
    const std::string k = Saved(src, "kskn"), x = Saved(src, "xskn"), m = Saved(src, "mskn");
    for (const std::string* z : {&k, &x, &m}) EXPECT_EQ(z->substr(0, 4), "ZOLZ");
    // The zlib stream starts after the four magic bytes, so they are cut off before inflating.
    EXPECT_EQ(Inflate(k.substr(4)), plain);
    EXPECT_EQ(Inflate(x.substr(4)), plain);
    // Both layouts inflate to the same body, so they may differ only in how tightly it is packed.
    EXPECT_LE(x.size(), k.size());
    const std::string compact = Inflate(m.substr(4));
    EXPECT_NE(compact, plain);
    EXPECT_NE(compact.find("BM"), std::string::npos);
    EXPECT_NE(compact.find("TPF0"), std::string::npos);
    EXPECT_EQ(plain.find("TPF0"), std::string::npos);  // text records
    EXPECT_NE(plain.find("object Form: TZoBitmapObject\r\n"), std::string::npos);

    for (const char* ext : {"uskn", "kskn", "xskn", "mskn"}) {
        SCOPED_TRACE(ext);
        TZoSkinSource back(nullptr);
        Read(back, ext, Saved(src, ext));
        EXPECT_EQ(back.SkinName, "Sample");
        ASSERT_EQ(back.GetCount(), 2);
        ASSERT_EQ(back.Bitmaps()->Count(), 3);
        EXPECT_EQ(back.GetObject(0)->Name(), "Button");
        EXPECT_EQ(back.GetForm(), back.GetObject(1));
        // Asked for in lower case here and as "Face" in the ReplaceBitmap test: element names are
        // found whatever their case.
        auto* face = dynamic_cast<TZoButtonObject*>(back.GetObject(0)->FindObjectByName("face"));
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(face->BitmapHot->Assigned());  // resolved in the new bitmaps
        EXPECT_EQ(face->BitmapHot->Image, back.Bitmaps()->GetBitmap(0));
        EXPECT_FALSE(back.GetForm()->FindObjectByKind(skClient)->Masked);
        // The corner keys come back see-through; colours survive (16 bits in "mskn").
        TZoBitmap* button = back.Bitmaps()->GetBitmap(0);
        EXPECT_EQ(button->GetPixel(0, 0), ckTransparent);
        // Pixels are 0xAARRGGBB, so the shifts pick out red and blue. The tolerance of 8 is one
        // step of a 5-bit channel: 0xD4 is 212, which falls in step 26 (212 / 8) and may come back
        // as 208 or 213.
        const TKColor face0 = button->GetPixel(10, 10);
        EXPECT_NEAR(int(face0 >> 16 & 255), 0xD4, 8);
        EXPECT_NEAR(int(face0 & 255), 0xC8, 8);
        // Written again in its own layout, the same bytes.
        EXPECT_EQ(Saved(back, ext), Saved(src, ext));
    }
}

TEST_F(SkinSource, KeysOfEachBody) {
    TZoSkinSource src(nullptr);
    auto* b = new TZoBitmap;
    b->SetSize(3, 1);
    b->SetPixel(0, 0, 0xFFFA05FB);  // near magenta: the plain body's key
    b->SetPixel(1, 0, 0xFF7B047C);  // near dark magenta: the compact body's key
    b->SetPixel(2, 0, 0xFF102030);
    b->Name = "k";
    src.Bitmaps()->Add(b);
    const struct {
        const char* ext;
        bool first, second;
    } cases[] = {{"uskn", true, false}, {"mskn", false, true}};
    // Each layout must turn its own key see-through and leave the other's near-key pixel opaque.
    // The third pixel is near neither key and stays opaque in both.
    for (const auto& c : cases) {
        TZoSkinSource back(nullptr);
        Read(back, c.ext, Saved(src, c.ext));
        TZoBitmap* r = back.Bitmaps()->GetBitmap(0);
        EXPECT_EQ(r->GetPixel(0, 0) == ckTransparent, c.first) << c.ext;
        EXPECT_EQ(r->GetPixel(1, 0) == ckTransparent, c.second) << c.ext;
        EXPECT_NE(r->GetPixel(2, 0), ckTransparent);
    }
    // The compact body's BMP is 16 bits, 5-6-5.
    const std::string compact = Inflate(Saved(src, "mskn").substr(4));
    const std::size_t bm = compact.find("BM");
    ASSERT_NE(bm, std::string::npos);
    // In a BMP the bit count is at offset 28 and the compression at 30. Compression 3 is
    // BI_BITFIELDS, which 5-6-5 needs because an uncompressed 16-bit BMP without masks means
    // 5-5-5. Both values fit in the low byte read here.
    EXPECT_EQ(Byte(compact[bm + 28]), 16);
    EXPECT_EQ(Byte(compact[bm + 30]), 3);
}

TEST_F(SkinSource, MagicIsNotCheckedButTheDataIs) {
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    std::string k = Saved(src, "kskn");
    // Only the magic changes. The altered k is used again below, so the failures there come from
    // the damaged data and not from the first four bytes.
    k.replace(0, 4, "ABCD");
    TZoSkinSource back(nullptr);
    Read(back, "kskn", k);
    EXPECT_EQ(back.GetCount(), 2);
    const std::string plain = Saved(src, "uskn");
    // Truncated bodies, a huge bitmap count, a huge element count.
    std::string bigB = plain;
    // Five 4-byte lengths and 6 + 3 + 11 characters put the bitmap count at offset 40. The
    // assertion below checks that the sample's three bitmaps are found there, so a change to its
    // strings stops the test instead of corrupting some other field.
    const std::size_t countAt = 4 * 5 + 6 + 3 + 11 + 0 + 0;  // after "Sample","1.0","zevuvirovuv","",""
    ASSERT_EQ(le::Load32(&bigB[countAt]), 3u);
    le::Store32(&bigB[countAt], 0x7FFFFFFF);
    const struct {
        const char* ext;
        std::string bytes;
    } bad[] = {{"uskn", plain.substr(0, plain.size() / 2)}, {"uskn", bigB},
               {"kskn", k.substr(0, k.size() - 40)}, {"mskn", Saved(src, "mskn").substr(0, 200)}};
    // Each case gets a fresh source, so nothing left by one failed read can influence the next.
    // Exception is the common base, as the plain and compressed readers need not raise the same
    // class.
    for (const auto& c : bad) {
        TZoSkinSource s(nullptr);
        EXPECT_THROW(Read(s, c.ext, c.bytes), Exception) << c.ext;
    }
    // A body larger than the ceiling is refused while it is inflated.
    TZoSkinFilterCompressed f;
    // One byte less than the body needs, the smallest excess that must be refused. The filter is
    // made directly, not through the lookup, so that the ceiling can be set on this one object.
    f.MaxBody = Int64(plain.size()) - 1;
    f.SetSkinSource(&back);
    TStringStream s(k);
    EXPECT_THROW(f.ReadSkin(&s), EDecompressionError);
}

TEST_F(SkinSource, FiltersByExtensionAndTheDialogFilter) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {{"a.KSKN", "kskn"}, {"dir.x/skin.Uskn", "uskn"}, {"b.mskn", "mskn"},
                 {"c.xskn", "xskn"}, {"noext", nullptr}, {"d.skn", nullptr}, {"e.kskn.bak", nullptr}};
    // Case is ignored and only the last extension counts: "dir.x/skin.Uskn" gives uskn, while
    // "e.kskn.bak" finds nothing.
    for (const auto& c : cases) {
        TZoSkinFilterClass f = GetSkinFilterByFileName(c.name);
        if (c.ext)
            ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f ? AnsiString(f->Extension) : AnsiString(), c.ext ? c.ext : "") << c.name;
    }
    EXPECT_EQ(GetDialogFilter(),
              "All (*.uskn;*.kskn;*.xskn;*.mskn)|*.uskn;*.kskn;*.xskn;*.mskn|Uncompressed Skin (*.uskn)|*.uskn|"
              "Compressed Skin (*.kskn)|*.kskn|Ultra Compressed Skin (*.xskn)|*.xskn|Maximum Compressed (*.mskn)|*.mskn");
    // The filter list is shared by the whole process, so it is filled again before the test ends.
    // While it is empty the dialog filter still has its "All" entry, with no patterns in it.
    ZoSkinSourceShutDown();
    EXPECT_EQ(GetDialogFilter(), "All ()||");
    EXPECT_EQ(GetSkinFilterByFileName("a.kskn"), nullptr);
    ZoSkinSourceStartUp();
    EXPECT_EQ(SkinFilters().size(), 4u);
}

TEST_F(SkinSource, FilesBesideTheProgramAndAtomicSaves) {
    zvtest::TTempProgramFolder dir;
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    src.SaveToFile("one.xskn");
    src.SaveToFile("two.unknown");  // the default layout
    EXPECT_EQ(dir.Read("two.unknown").substr(0, 4), "ZOLZ");
    EXPECT_EQ(dir.Read("one.xskn"), Saved(src, "xskn"));
    src.SaveToFile("one.xskn");  // replaced, nothing left beside it
    // Expected are one.xskn and two.unknown. A temporary file left by the replacing save would
    // make a third.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);

    TZoSkinSource back(nullptr);
    back.LoadFromFile("one.xskn");
    EXPECT_EQ(back.GetCount(), 2);
    // Names that find nothing leave the source as it is.
    for (const char* name : {"", "missing.kskn", "two.unknown"}) {
        // "two.unknown" does exist, but loading goes by extension and has no default layout as
        // saving does, so it too is left unread.
        back.LoadFromFile(name);
        EXPECT_EQ(back.GetCount(), 2) << name;
    }
    // A relative name missing here is looked for beside the program; absolute ones are not.
    const std::string exeDir = ExtractFilePath(ParamStr(0));
    const std::string beside = "zv_skin_test_beside.uskn";
    TZoSkinSource small(nullptr);
    small.SkinName = "Beside";
    small.SaveToFile(exeDir + beside);
    auto cleanup = [&] { std::remove((ResolvePath(exeDir) + beside).c_str()); };
    // A leading slash, a leading backslash and a drive letter each mark a name as absolute, even
    // "C:" with no slash after it, so only the bare name may find the file.
    for (const auto& c : std::vector<std::pair<std::string, bool>>{
             {beside, true}, {"/" + beside, false}, {"\\" + beside, false}, {"C:" + beside, false}}) {
        TZoSkinSource s(nullptr);
        s.LoadFromFile(c.first);
        EXPECT_EQ(s.SkinName == "Beside", c.second) << c.first;
    }
    cleanup();
}

TEST_F(SkinSource, HueStepsAreDifferencesAndReadingResetsThem) {
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    TZoBitmap* b = src.Bitmaps()->GetBitmap(0);
    // Taken before any shift, because SetDeltaHue rewrites the pixels of the bitmap itself.
    const TKColor original = b->GetPixel(10, 10);
    const TColor formColour = src.GetForm()->FindObjectByName("Panel")->Color;
    src.SetDeltaHue(30);
    EXPECT_EQ(b->GetPixel(10, 10), ChangeHue(original, 30));
    src.SetDeltaHue(50);
    // Going from 30 to 50 turns the already shifted pixels by the difference of 20. The expected
    // value repeats both steps, since a single turn of 50 could round differently.
    EXPECT_EQ(b->GetPixel(10, 10), ChangeHue(ChangeHue(original, 30), 20));
    const TKColor at50 = b->GetPixel(10, 10);
    src.SetDeltaHue(50);
    EXPECT_EQ(b->GetPixel(10, 10), at50);
    // Element colours follow the same two steps, going back to TColor after each one, so the
    // expected value makes the same conversions at alpha 255.
    EXPECT_EQ(src.GetForm()->FindObjectByName("Panel")->Color,
              KColorToColor(ChangeHue(KColor(KColorToColor(ChangeHue(KColor(formColour, 255), 30)), 255), 20)));
    // A skin read afresh carries no shift: the same request applies again.
    TZoSkinSource fresh(nullptr);
    BuildSampleSkin(&fresh);
    // The shift already stands at 50, so this changes nothing. It makes plain that only the read
    // below clears the stored value, without which the next request for 50 would be a difference
    // of zero.
    src.SetDeltaHue(50);
    Read(src, "kskn", Saved(fresh, "kskn"));
    EXPECT_EQ(src.DeltaHue(), 0);
    src.SetDeltaHue(50);
    EXPECT_EQ(src.Bitmaps()->GetBitmap(0)->GetPixel(10, 10), ChangeHue(original, 50));
}

TEST_F(SkinSource, ChangingHidesElementsAndReplaceBitmapRelinks) {
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    // While this is set the count stays true but lookups by index, by name and for the form give
    // null, so callers must check for null even at an index below the count.
    src.Changing = true;
    EXPECT_EQ(src.GetCount(), 2);
    EXPECT_EQ(src.GetObject(0), nullptr);
    EXPECT_EQ(src.GetForm(), nullptr);
    EXPECT_EQ(src.GetObjectByName("button"), nullptr);
    // Written while changing: the count and the records still agree.
    TZoSkinSource copy(nullptr);
    Read(copy, "uskn", Saved(src, "uskn"));
    EXPECT_EQ(copy.GetCount(), 2);
    src.Changing = false;
    EXPECT_NE(src.GetObjectByName("button"), nullptr);
    EXPECT_EQ(src.GetObject(2), nullptr);
    TZoBitmap* old = src.Bitmaps()->GetBitmap(0);
    auto* repl = new TZoBitmap;
    repl->SetSize(160, 24);
    repl->Clear(0xFF00FF00);
    // The replacement takes over the old bitmap's place in the list and its name, and links that
    // pointed at the old one follow. repl had no name of its own set here.
    src.ReplaceBitmap(old, repl);
    EXPECT_EQ(src.Bitmaps()->GetBitmap(0), repl);
    EXPECT_EQ(repl->Name, "button");
    auto* face = static_cast<TZoButtonObject*>(src.GetObject(0)->FindObjectByName("Face"));
    EXPECT_EQ(face->Bitmap->Image, repl);
    TZoBitmap stranger;
    TZoBitmap other;
    src.ReplaceBitmap(&stranger, &other);  // not in the list: nothing
    EXPECT_EQ(src.Bitmaps()->Count(), 3);
}

// The sample skin's caption buttons each show their own sign, on opaque cells: nothing of the
// caption band or of the colour key shows through between them.
TEST_F(SkinSource, SampleCaptionButtonsEachDrawTheirOwnGlyph) {
    TZoSkinSource src(nullptr);
    BuildSampleSkin(&src);
    TZoSkinObject* caption = src.GetObjectByName("Form")->FindObjectByName("Caption");
    ASSERT_TRUE(caption);
    std::vector<std::vector<TColor>> drawn;
    for (const char* name : {"Close", "Max", "Restore", "Min", "Roll"}) {
        SCOPED_TRACE(name);
        TZoSkinObject* button = caption->FindObjectByName(name);
        ASSERT_TRUE(button);
        // At the size the caption lays the button out in: its own width, the band's height.
        const int w = button->Width(), h = caption->Height();
        ASSERT_GT(w * h, 0);
        // A copy without an owner can be resized and drawn alone, leaving the caption's own layout
        // as it was.
        std::unique_ptr<TZoSkinObject> copy(button->CreateCopy(nullptr));
        copy->SetBoundsRect({0, 0, w, h});
        TBitmap picture(w, h, pf24bit);
        // Black marks pixels nobody drew: one left after Draw means a see-through spot. The test
        // therefore also needs button art free of pure black.
        picture.Canvas()->Brush()->SetColor(clBlack);
        picture.Canvas()->FillRect(Rect(0, 0, w, h));
        copy->Draw(picture.Canvas());
        std::vector<TColor> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pixels.push_back(picture.Canvas()->Pixels(x, y));
        EXPECT_EQ(std::count(pixels.begin(), pixels.end(), clBlack), 0) << "the background shows through";
        // Compared with every earlier button, so the five names give ten pairs.
        for (const auto& other : drawn) EXPECT_NE(pixels, other);
        drawn.push_back(pixels);
    }
    TZoBitmap* glyphs = src.Bitmaps()->GetBitmapByName("caption");
    ASSERT_TRUE(glyphs);
    // The whole strip is scanned, not just the cells drawn above, because a key pixel anywhere in
    // it would be see-through.
    for (int y = 0; y < glyphs->Height(); ++y)
        for (int x = 0; x < glyphs->Width(); ++x)
            ASSERT_FALSE(IsKeyPixel(glyphs->GetPixel(x, y))) << x << "," << y;
}
