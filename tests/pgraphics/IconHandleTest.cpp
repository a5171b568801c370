// zv: utf-8 literals
// Icon and cursor handles with their clear pixels, pictures compared and exchanged as
// clipboard data, and classes created by name.
#include <QBuffer>
#include <QPainter>

#include "PaintFixture.h"
#include "platform/graphics/IconInfo.h"
#include "platform/graphics/QtBridge.h"
#include "platform/rtl/Bytes.h"

namespace {

// An ICO file of a w x h picture: a red square in the middle, clear around it.
std::vector<Byte> IcoFile(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    // The square runs from a quarter to three quarters of each side: 6 to 17 in a 24 x 24 picture,
    // 8 to 23 in 32 x 32. The corner is therefore clear and the centre opaque, which the tests
    // below rely on.
    p.fillRect(w / 4, h / 4, w / 2, h / 2, QColor(255, 0, 0));
    // The painter has to finish before the image is saved.
    p.end();
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "ICO");
    return std::vector<Byte>(data.begin(), data.end());
}

// Shares its name with the platform's LoadIcon, from which its arguments tell it apart. The stream
// is set back to 0 because writing leaves it at the end.
void LoadIcon(TIcon& icon, const std::vector<Byte>& bytes) {
    TMemoryStream s;
    s.WriteBuffer(bytes.data(), Int64(bytes.size()));
    s.SetPosition(0);
    icon.LoadFromStream(&s);
}

}  // namespace

using IconHandleTest = PaintTest;

TEST_F(IconHandleTest, IconHandleFollowsThePicture) {
    TIcon icon;
    EXPECT_EQ(icon.Handle(), nullptr);
    LoadIcon(icon, IcoFile(24, 24));
    HICON h = icon.Handle();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(icon.Handle(), h);  // kept
    int w = 0, hgt = 0;
    EXPECT_TRUE(GetIconHandleSize(h, w, hgt));
    EXPECT_EQ(w, 24);
    EXPECT_EQ(qAlpha(IconHandleImage(h).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(IconHandleImage(h).pixel(12, 12)), 255);
    // The copy is a handle of its own, so it stays usable when the next load drops the icon's
    // first handle.
    HICON copy = CopyIcon(h);
    LoadIcon(icon, IcoFile(16, 16));  // a new picture drops the old handle
    GetIconHandleSize(icon.Handle(), w, hgt);
    EXPECT_EQ(w, 16);
    // Drawn: the clear pixels leave the canvas as it was.
    DrawIconEx(c, 0, 0, copy, 0, 0);
    EXPECT_EQ(At(1, 1), clWhite);
    EXPECT_EQ(At(12, 12), clRed);
    // At half size the red square covers 3 to 8, so from x = 30 it spans 33 to 38: (36, 6) is red,
    // and (41, 11) is still clear.
    DrawIconEx(c, 30, 0, copy, 12, 12);  // stretched
    EXPECT_EQ(At(36, 6), clRed);
    EXPECT_EQ(At(30 + 11, 11), clWhite);
    // A handle handed over becomes the picture.
    icon.SetHandle(copy);
    EXPECT_EQ(icon.Width(), 24);
    EXPECT_EQ(icon.Handle(), copy);
    // SetHandle gave the copy to the icon, and ReleaseHandle takes it back out, so from here the
    // test has to destroy it.
    HICON released = icon.ReleaseHandle();
    EXPECT_EQ(released, copy);
    EXPECT_TRUE(DestroyIcon(released));
    EXPECT_FALSE(DestroyIcon(nullptr));
}

TEST_F(IconHandleTest, StandardApplicationIconAndCursorsKeepTheirMasks) {
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(app, nullptr);
    int w = 0, h = 0;
    GetIconHandleSize(app, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    EXPECT_EQ(qAlpha(IconHandleImage(app).pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(IconHandleImage(app).pixel(16, 16)), 255);
    DestroyIcon(app);
    EXPECT_EQ(LoadIcon(nullptr, 1), nullptr);
    // A cursor file: the icon with type 2 and a hot spot.
    std::vector<Byte> cur = IcoFile(32, 32);
    // In an ICO file the type is at byte 2 and the first directory entry starts at byte 6. Bytes
    // 10 and 12 of the file hold that entry's planes and bit count for an icon, but the hot spot's
    // x and y for a cursor.
    le::Store16(&cur[2], 2);
    le::Store16(&cur[10], 7);
    le::Store16(&cur[12], 3);
    RegisterResource("TEST_CURSOR", "CURSOR", cur);
    // Registered in upper case and asked for in lower case: the name is matched without regard to
    // case.
    HCURSOR c = LoadCursor(nullptr, "test_cursor");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(GetIconHotSpot(c).X, 7);
    EXPECT_EQ(GetIconHotSpot(c).Y, 3);
    EXPECT_EQ(qAlpha(IconHandleImage(c).pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(IconHandleImage(c).pixel(16, 16)), 255);
    DestroyIcon(c);
    EXPECT_EQ(LoadCursor(nullptr, "NO_SUCH_CURSOR"), nullptr);
}

TEST_F(IconHandleTest, IconInfoGivesTheMaskAndTheColoursForAPage) {
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    TBitmap mask, colours;
    ASSERT_TRUE(GetIconInfo(app, &mask, &colours));
    EXPECT_EQ(mask.Width(), 32);
    EXPECT_EQ(colours.Height(), 32);
    // Clear corner: white mask, black colour. Title bar: black mask, its own colour.
    EXPECT_EQ(mask.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(colours.Canvas()->Pixels(0, 0), clBlack);
    EXPECT_EQ(mask.Canvas()->Pixels(10, 6), clBlack);
    // TColor keeps blue in its high byte, so 0x800000 is a dark blue, RGB(0, 0, 128).
    EXPECT_EQ(colours.Canvas()->Pixels(10, 6), TColor(0x800000));
    // Mask copied, colours inverted onto it: the icon on white paper.
    TBitmap page(32, 32, pf24bit);
    // The order matters, as the copy overwrites the page and the inversion works on what the copy
    // left. In a clear pixel white XOR black stays white; in a drawn one black XOR the colour
    // gives the colour.
    BitBlt(page.Canvas(), 0, 0, 32, 32, mask.Canvas(), 0, 0, SRCCOPY);
    BitBlt(page.Canvas(), 0, 0, 32, 32, colours.Canvas(), 0, 0, SRCINVERT);
    EXPECT_EQ(page.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(page.Canvas()->Pixels(10, 6), TColor(0x800000));
    DestroyIcon(app);
    EXPECT_FALSE(GetIconInfo(nullptr, &mask, &colours));
}

// The two pictures of an icon make the same icon again; a cursor takes its hot spot, an icon
// its centre; a mask of another size or no colour picture makes none.
TEST_F(IconHandleTest, IconsAreMadeFromMaskAndColours) {
    HICON app = LoadIcon(nullptr, IDI_APPLICATION);
    TBitmap mask, colours;
    ASSERT_TRUE(GetIconInfo(app, &mask, &colours));
    for (bool icon : {true, false}) {
        SCOPED_TRACE(icon);
        // Both passes give the hot spot (5, 7). The cursor keeps it, while the icon ignores it and
        // takes the centre of 32 x 32, which is (16, 16).
        ICONINFO info{icon, 5, 7, &mask, &colours};
        HICON made = CreateIconIndirect(&info);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(GetIconHotSpot(made), icon ? TPoint(16, 16) : TPoint(5, 7));
        TBitmap page(32, 32, pf24bit), expected(32, 32, pf24bit);
        // Both pages start in the same lime, so clear pixels match only if neither drawing touches
        // them. A colour found nowhere in the mask also shows a corner wrongly painted black or
        // white.
        for (TBitmap* b : {&page, &expected}) {
            b->Canvas()->Brush()->SetColor(clLime);
            b->Canvas()->FillRect(Rect(0, 0, 32, 32));
        }
        DrawIconEx(page.Canvas(), 0, 0, made, 0, 0);
        DrawIconEx(expected.Canvas(), 0, 0, app, 0, 0);
        EXPECT_TRUE(page.Equals(&expected));
        EXPECT_EQ(page.Canvas()->Pixels(0, 0), clLime);
        DestroyIcon(made);
    }
    TBitmap small(8, 8, pf24bit);
    // The 8 x 8 mask does not fit the 32 x 32 colours, and the second record has a mask but no
    // colours.
    ICONINFO wrongMask{true, 0, 0, &small, &colours}, noColours{true, 0, 0, &mask, nullptr};
    EXPECT_EQ(CreateIconIndirect(&wrongMask), nullptr);
    EXPECT_EQ(CreateIconIndirect(&noColours), nullptr);
    DestroyIcon(app);
}

TEST_F(IconHandleTest, GraphicsCompareByClassAndBytes) {
    // The first two are separate bitmaps with the same content, so they must be equal although
    // they are not the same object; the third differs from them by a single pixel.
    TBitmap a(4, 4, pf24bit), b(4, 4, pf24bit), other(4, 4, pf24bit);
    other.Canvas()->SetPixels(1, 1, clRed);
    TIcon icon;
    struct Case {
        TGraphic* left;
        TGraphic* right;
        bool equal;
    } cases[] = {{&a, &a, true}, {&a, &b, true}, {&a, &other, false}, {&a, &icon, false}, {&a, nullptr, false}};
    for (const auto& k : cases) EXPECT_EQ(k.left->Equals(k.right), k.equal);
    TBitmap e1, e2;
    EXPECT_TRUE(e1.Equals(&e2));
    EXPECT_EQ(a.GetPalette(), nullptr);
}

TEST_F(IconHandleTest, ClipboardDataOfPictures) {
    TBitmap src(5, 3, pf24bit);
    src.Canvas()->SetPixels(2, 1, clBlue);
    Word format = 0;
    std::vector<Byte> data;
    HPALETTE palette;
    src.SaveToClipboardFormat(format, data, palette);
    // Saving fills in the format along with the data, and both go unchanged into the load below.
    EXPECT_EQ(format, CF_BITMAP);
    TPicture picture;
    picture.LoadFromClipboardFormat(format, data, palette);
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(static_cast<TBitmap*>(picture.Graphic())->Canvas()->Pixels(2, 1), clBlue);
    // Nothing is registered for this format number, so the load raises before the picture's
    // graphic is replaced.
    EXPECT_THROW(picture.LoadFromClipboardFormat(0xC0FF, data, palette), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 5);  // kept
    // A format registered for icons hands the bytes to the icon.
    TPicture::RegisterClipboardFormat(0xC0FE, [] { return static_cast<TGraphic*>(new TIcon); });
    picture.LoadFromClipboardFormat(0xC0FE, IcoFile(20, 20), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TIcon");
    EXPECT_EQ(picture.Width(), 20);
    // Withdrawing a class by name takes its file formats along with its clipboard formats, so
    // "ico" is registered again for whatever runs later in the same process.
    TPicture::UnregisterGraphicClass("TIcon");
    TPicture::RegisterFileFormat("ico", "Icons", [] { return static_cast<TGraphic*>(new TIcon); });
}

TEST(ClassRegistry, CreatesRegisteredClassesByName) {
    RegisterClasses({{"TTestBitmap", [] { return static_cast<TPersistent*>(new TBitmap); }}});
    // A second registration under a name already taken is ignored, which is why the object made
    // below is a bitmap and not an icon.
    RegisterClass("TTestBitmap", [] { return static_cast<TPersistent*>(new TIcon); });  // the first stays
    // FindClass returns the factory, found here by a lower-case name; the second pair of brackets
    // calls it, and the pointer owns the new object.
    std::unique_ptr<TPersistent> made(FindClass("ttestbitmap")());
    EXPECT_EQ(made->ClassName(), "TBitmap");
    // GetClass answers an unknown name with an empty result, where FindClass raises.
    EXPECT_FALSE(GetClass("TNoSuchClass"));
    try {
        FindClass("TNoSuchClass");
        ADD_FAILURE() << "nothing raised";
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.Message(), "Class TNoSuchClass not found");
    }
    UnRegisterClass("TTestBitmap");
    EXPECT_FALSE(GetClass("TTestBitmap"));
}

TEST_F(IconHandleTest, CopyImageScalesIconsAndCursorsOnly) {
    HICON src = CreateIconHandle(QImage(32, 32, QImage::Format_ARGB32), 10, 20);
    struct Case {
        unsigned type;
        // A size of 0 keeps the source's size on that axis alone: 0 x 16 from a 32 x 32 source
        // gives 32 x 16.
        int cx, cy;
        bool made;
        // The hot spot scales with the picture, each axis by itself. From (10, 20) at 32 x 32, a
        // 64 x 8 copy gets 10 * 64 / 32 = 20 and 20 * 8 / 32 = 5.
        int w, h, hotX, hotY;
    } cases[] = {
        {IMAGE_ICON, 16, 16, true, 16, 16, 5, 10},   {IMAGE_CURSOR, 64, 8, true, 64, 8, 20, 5},
        {IMAGE_ICON, 0, 0, true, 32, 32, 10, 20},    {IMAGE_ICON, 0, 16, true, 32, 16, 10, 10},
        {IMAGE_BITMAP, 16, 16, false, 0, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.cx << "x" << k.cy);
        HICON copy = CopyImage(src, k.type, k.cx, k.cy, LR_COPYFROMRESOURCE);
        ASSERT_EQ(copy != nullptr, k.made);
        // The bitmap type makes no copy, so there is nothing to measure or destroy.
        if (!copy) continue;
        EXPECT_NE(copy, src);
        int w = 0, h = 0;
        GetIconHandleSize(copy, w, h);
        EXPECT_EQ(w, k.w);
        EXPECT_EQ(h, k.h);
        EXPECT_EQ(GetIconHotSpot(copy).X, k.hotX);
        EXPECT_EQ(GetIconHotSpot(copy).Y, k.hotY);
        DestroyIcon(copy);
    }
    int w = 0, h = 0;
    GetIconHandleSize(src, w, h);
    EXPECT_EQ(w, 32) << "the source is left as it was";
    EXPECT_EQ(CopyImage(nullptr, IMAGE_ICON, 16, 16, 0), nullptr);
    DestroyIcon(src);
}

TEST_F(IconHandleTest, TheSystemsMessageIconsByNumber) {
    // Each a 32 x 32 picture, clear at its corners, with its own colour at the middle's left.
    const struct {
        int id;
        int red, green, blue;  // the face at (6, 16)
    } icons[] = {{IDI_HAND, 214, 40, 40}, {IDI_QUESTION, 40, 96, 200}, {IDI_EXCLAMATION, -1, -1, -1},
                 {IDI_ASTERISK, 40, 96, 200}};
    for (const auto& k : icons) {
        SCOPED_TRACE(k.id);
        // The leading :: names the platform's function, as the helper above is also called
        // LoadIcon.
        HICON h = ::LoadIcon(nullptr, k.id);
        ASSERT_NE(h, nullptr);
        int w = 0, hgt = 0;
        EXPECT_TRUE(GetIconHandleSize(h, w, hgt));
        EXPECT_EQ(w, 32);
        EXPECT_EQ(hgt, 32);
        const QImage& img = IconHandleImage(h);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(img.pixel(16, 24)), 255);
        // A red value of -1 marks an icon whose face colour is not compared; its size, clear
        // corner and opaque middle are still checked.
        if (k.red >= 0) {
            const QRgb p = img.pixel(6, 16);
            EXPECT_NEAR(qRed(p), k.red, 8);
            EXPECT_NEAR(qGreen(p), k.green, 8);
            EXPECT_NEAR(qBlue(p), k.blue, 8);
        }
        DestroyIcon(h);
    }
    EXPECT_EQ(IDI_WARNING, IDI_EXCLAMATION);
    EXPECT_EQ(::LoadIcon(nullptr, 32517), nullptr);
}
