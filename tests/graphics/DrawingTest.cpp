// Drawing utilities: gradient bands, the check pattern, cells of picture strips, shortened
// texts in Latin and Korean, the average character size.
#include <gtest/gtest.h>

#include "graphics/qaVclutils.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/MessageQueue.h"
#include "tests/support/ControlsFixture.h"

namespace {

// A 2 x 2 cursor file, 32 bits, hot spot (1, 0): red pixels, the AND mask clear.
std::vector<Byte> TinyCursor() {
    std::vector<Byte> f = {0, 0, 2, 0, 1, 0,                 // directory: a cursor, one image
                           2, 2, 0, 0, 1, 0, 0, 0, 64, 0, 0, 0, 22, 0, 0, 0};
    const Byte header[40] = {40, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 1, 0, 32, 0};
    f.insert(f.end(), header, header + 40);
    for (int i = 0; i < 4; ++i) f.insert(f.end(), {0, 0, 255, 255});  // blue, green, red, alpha
    f.insert(f.end(), 8, Byte(0));                                    // AND mask rows
    return f;
}

class DrawingTest : public ControlsTest {
protected:
    // A bitmap filled with red around the area the routine draws into.
    TBitmap* Canvas(int w, int h) {
        bmp_ = std::make_unique<TBitmap>(w, h, pf24bit);
        bmp_->Canvas()->Brush()->SetColor(clRed);
        bmp_->Canvas()->FillRect(Rect(0, 0, w, h));
        return bmp_.get();
    }
    std::unique_ptr<TBitmap> bmp_;
};

TColor Gray(int v) { return TColor(RGB(Byte(v), Byte(v), Byte(v))); }

TEST_F(DrawingTest, GradientBandsAndTheRemainder) {
    struct Case {
        const char* name;
        TFillDirection dir;
        Byte colours;
        TRect r;
        // (x, y) and the colour expected there
        std::vector<std::pair<TPoint, TColor>> pixels;
    };
    const TRect nine = Rect(1, 1, 4, 10);
    for (const Case& c : {
             Case{"FourBandsTopDown", fdTopToBottom, 4, nine,
                  {{{1, 1}, Gray(0)}, {{2, 2}, Gray(0)}, {{2, 3}, Gray(85)}, {{2, 5}, Gray(170)},
                   {{3, 7}, Gray(255)}, {{3, 8}, Gray(255)}, {{2, 9}, clWhite}, {{2, 10}, clRed}, {{4, 5}, clRed}}},
             Case{"FourBandsBottomUp", fdBottomToTop, 4, nine,
                  {{{2, 1}, Gray(255)}, {{2, 3}, Gray(170)}, {{2, 7}, Gray(0)}, {{2, 9}, clBlack}}},
             Case{"LeftToRight", fdLeftToRight, 2, Rect(0, 0, 5, 2),
                  {{{0, 0}, Gray(0)}, {{1, 1}, Gray(0)}, {{2, 0}, Gray(255)}, {{4, 1}, clWhite}, {{0, 2}, clRed}}},
             Case{"OneColour", fdTopToBottom, 1, nine, {{{2, 1}, clBlack}, {{2, 9}, clBlack}}},
             Case{"OnePixelHigh", fdTopToBottom, 8, Rect(0, 0, 3, 1), {{{1, 0}, clWhite}, {{1, 1}, clRed}}},
             Case{"Empty", fdTopToBottom, 8, Rect(2, 2, 2, 6), {{{2, 2}, clRed}}}}) {
        SCOPED_TRACE(c.name);
        TBitmap* b = Canvas(6, 12);
        GradientFillRect(b->Canvas(), c.r, clBlack, clWhite, c.dir, c.colours);
        for (const auto& [p, colour] : c.pixels)
            EXPECT_EQ(b->Canvas()->Pixels(p.X, p.Y), colour) << p.X << "," << p.Y;
    }
}

TEST_F(DrawingTest, CheckPatternStartsWithTheSecondColour) {
    std::unique_ptr<TBitmap> p(CreateTwoColorsBrushPattern(clWhite, clNavy));
    EXPECT_EQ(p->Width(), 8);
    EXPECT_EQ(p->Height(), 8);
    EXPECT_EQ(p->Canvas()->Pixels(0, 0), clNavy);
    EXPECT_EQ(p->Canvas()->Pixels(1, 0), clWhite);
    EXPECT_EQ(p->Canvas()->Pixels(1, 1), clNavy);
    EXPECT_EQ(p->Canvas()->Pixels(7, 6), clWhite);
}

TEST_F(DrawingTest, BitmapCellOfAStrip) {
    // 4 columns x 2 rows of 5 x 3 cells, cell k filled with grey 10 k.
    TBitmap strip(20, 6, pf24bit);
    for (int k = 0; k < 8; ++k) {
        strip.Canvas()->Brush()->SetColor(Gray(10 * k));
        strip.Canvas()->FillRect(Bounds((k % 4) * 5, (k / 4) * 3, 5, 3));
    }
    strip.SetTransparentColor(clLime);
    strip.SetTransparent(true);
    struct Case { int cols, rows, index, grey, w, h, lastGrey; };
    for (const Case& c : {Case{4, 2, 5, 50, 5, 3, 50}, Case{4, 2, -3, 0, 5, 3, 0}, Case{4, 2, 2, 20, 5, 3, 20},
                          Case{0, 0, 0, 0, 20, 6, 70}}) {
        TBitmap cell;
        AssignBitmapCell(&strip, &cell, c.cols, c.rows, c.index);
        EXPECT_EQ(cell.Width(), c.w);
        EXPECT_EQ(cell.Height(), c.h);
        EXPECT_EQ(cell.Canvas()->Pixels(0, 0), Gray(c.grey)) << c.index;
        EXPECT_EQ(cell.Canvas()->Pixels(c.w - 1, c.h - 1), Gray(c.lastGrey)) << c.index;
        EXPECT_EQ(cell.TransparentColor(), clLime);
        EXPECT_TRUE(cell.Transparent());
    }
    AssignBitmapCell(nullptr, &strip, 1, 1, 0);  // nothing
    EXPECT_EQ(strip.Width(), 20);
}

TEST_F(DrawingTest, MinimizeTextKeepsWholeCharacters) {
    TBitmap* b = Canvas(10, 10);
    TCanvas* c = b->Canvas();
    struct Case { AnsiString text; int keep; };  // characters of one byte or two
    // Latin, then six Korean syllables (two bytes each).
    for (const Case& k : {Case{"abcdef", 3}, Case{"\xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3\xB8\xB6\xB9\xD9", 6}}) {
        const AnsiString three = k.text.substr(0, size_t(k.keep)) + "...";
        const AnsiString four = k.text.substr(0, size_t(k.keep + k.keep / 3)) + "...";
        // Too narrow for the whole text and for four characters and "...", wide enough for three.
        ASSERT_LT(c->TextWidth(three), c->TextWidth(four));
        ASSERT_LT(c->TextWidth(three), c->TextWidth(k.text));
        EXPECT_EQ(MinimizeText(k.text, c, c->TextWidth(three)), three);
        EXPECT_EQ(MinimizeText(k.text, c, c->TextWidth(k.text)), k.text);
        // Nothing fits: the last candidate, "...", is returned unmeasured.
        EXPECT_EQ(MinimizeText(k.text, c, 1), "...");
    }
    // A Korean text never loses half a character, whatever the width.
    const AnsiString ko = "\xB0\xA1" "a\xB3\xAA" "bc\xB4\xD9";
    for (int w = 0; w < c->TextWidth(ko); ++w) {
        AnsiString r = MinimizeText(ko, c, w);
        AnsiString body = r.substr(0, r.size() - (r.size() >= 3 && r.ends_with("...") ? 3 : 0));
        EXPECT_EQ(cp949::CutToWidth(body, body.size()), body) << w;
    }
}

TEST_F(DrawingTest, AverageCharacterSize) {
    TCanvas* c = Canvas(10, 10)->Canvas();
    TPoint s = GetAveCharSize(c);
    EXPECT_GT(s.X, 0);
    EXPECT_EQ(s.Y, c->TextHeight("W"));
}

TEST_F(DrawingTest, TransparentBitmapsLeaveTheirKeyColourOut) {
    // A 4 x 3 bitmap: lime (the key) with a blue pixel at (1, 1), a navy one at (0, 2).
    TBitmap pic(4, 3, pf24bit);
    pic.Canvas()->Brush()->SetColor(clLime);
    pic.Canvas()->FillRect(Rect(0, 0, 4, 3));
    pic.Canvas()->SetPixels(1, 1, clBlue);
    struct Case { const char* name; TColor key; TColor at00, at11; };
    for (const Case& c : {Case{"Key", clLime, clRed, clBlue}, Case{"None", clNone, clLime, clBlue},
                          Case{"DefaultIsBottomLeft", clDefault, clRed, clBlue}}) {
        SCOPED_TRACE(c.name);
        TBitmap* b = Canvas(10, 10);
        DrawBitmapTransparent(b->Canvas(), 2, 2, &pic, c.key);
        EXPECT_EQ(b->Canvas()->Pixels(2, 2), c.at00);
        EXPECT_EQ(b->Canvas()->Pixels(3, 3), c.at11);
        EXPECT_EQ(b->Canvas()->Pixels(6, 2), clRed);
    }
    // Stretched twice: the blue pixel covers 2 x 2, the rest stays.
    TBitmap* b = Canvas(10, 10);
    StretchBitmapRectTransparent(b->Canvas(), 0, 0, 8, 6, Rect(0, 0, 0, 0), &pic, clLime);
    for (TPoint p : {TPoint{2, 2}, TPoint{3, 3}}) EXPECT_EQ(b->Canvas()->Pixels(p.X, p.Y), clBlue);
    for (TPoint p : {TPoint{1, 1}, TPoint{4, 2}, TPoint{7, 5}}) EXPECT_EQ(b->Canvas()->Pixels(p.X, p.Y), clRed);
    // A source rectangle: the blue pixel alone.
    b = Canvas(10, 10);
    DrawBitmapRectTransparent(b->Canvas(), 5, 5, Rect(1, 1, 3, 3), &pic, clLime);
    EXPECT_EQ(b->Canvas()->Pixels(5, 5), clBlue);
    EXPECT_EQ(b->Canvas()->Pixels(6, 6), clRed);
}

TEST_F(DrawingTest, DisabledBitmapEmbossesTheDrawnPixels) {
    TBitmap pic(5, 5, pf24bit);
    pic.Canvas()->Brush()->SetColor(clWhite);
    pic.Canvas()->FillRect(Rect(0, 0, 5, 5));
    pic.Canvas()->SetPixels(1, 1, clRed);
    pic.Canvas()->SetPixels(3, 3, clBlack);
    std::unique_ptr<TBitmap> d(CreateDisabledBitmapEx(&pic, clWhite, clSilver, clWhite, clGray, true));
    TCanvas* c = d->Canvas();
    EXPECT_EQ(c->Pixels(1, 1), clGray);   // shadow over the drawn pixel
    EXPECT_EQ(c->Pixels(2, 2), clWhite);  // its highlight, one pixel right and down
    EXPECT_EQ(c->Pixels(3, 3), clGray);
    EXPECT_EQ(c->Pixels(4, 4), clWhite);
    EXPECT_EQ(c->Pixels(0, 0), clSilver);
    EXPECT_EQ(c->Pixels(2, 1), clSilver);
    std::unique_ptr<TBitmap> flat(CreateDisabledBitmapEx(&pic, clWhite, clSilver, clWhite, clGray, false));
    EXPECT_EQ(flat->Canvas()->Pixels(2, 2), clSilver);
}

TEST_F(DrawingTest, ShadeRectDarkensOnePixelInFourAlongDiagonals) {
    TBitmap* b = Canvas(12, 12);
    b->Canvas()->Brush()->SetColor(clWhite);
    b->Canvas()->FillRect(Rect(0, 0, 12, 12));
    ShadeRect(b->Canvas(), Rect(0, 0, 8, 8));
    int dark = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) dark += b->Canvas()->Pixels(x, y) == clBlack;
    EXPECT_EQ(dark, 16);
    // Row 0 is 0x11: columns 3 and 7; row 1 is 0x22: columns 2 and 6.
    EXPECT_EQ(b->Canvas()->Pixels(3, 0), clBlack);
    EXPECT_EQ(b->Canvas()->Pixels(7, 0), clBlack);
    EXPECT_EQ(b->Canvas()->Pixels(2, 1), clBlack);
    EXPECT_EQ(b->Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(b->Canvas()->Pixels(9, 9), clWhite);
}

TEST_F(DrawingTest, WriteTextWrapsOnlyWhenAsked) {
    // Dark text on white in a rectangle one word wide and three lines high: wrapped, the
    // second line has ink; unwrapped, it has none.
    auto inkOnLine = [&](bool wrap, TAlignment align, int line) {
        TBitmap* b = Canvas(200, 80);
        TCanvas* c = b->Canvas();
        c->Brush()->SetColor(clWhite);
        c->Font()->SetColor(clBlack);
        const int lh = c->TextHeight("W");
        const TRect r = Rect(10, 10, 10 + c->TextWidth("wwww") + 6, 10 + 3 * lh + 4);
        WriteText(c, r, 2, 2, "wwww wwww wwww", align, wrap);
        int ink = 0;
        for (int y = r.Top + 2 + line * lh; y < r.Top + 2 + (line + 1) * lh; ++y)
            for (int x = r.Left; x < r.Right; ++x) ink += c->Pixels(x, y) != clWhite;
        EXPECT_EQ(c->Pixels(r.Right + 1, r.Top), clRed);  // nothing outside the rectangle
        return ink;
    };
    EXPECT_GT(inkOnLine(true, taCenter, 0), 0);
    EXPECT_GT(inkOnLine(true, taCenter, 1), 0);
    EXPECT_GT(inkOnLine(false, taLeftJustify, 0), 0);
    EXPECT_EQ(inkOnLine(false, taLeftJustify, 1), 0);
}

TEST_F(DrawingTest, DefineCursorTakesTheNextFreeSlotFrom100) {
    RegisterResource("GFXTESTCUR", RT_CURSOR, TinyCursor());
    EXPECT_EQ(DefineCursor(HInstance, "GFXTESTCUR"), 100);
    EXPECT_EQ(DefineCursor(HInstance, "GFXTESTCUR"), 101);
    EXPECT_TRUE(Screen->HasCursor(100));
    EXPECT_EQ(Screen->CursorHotSpot(100).X, 1);  // the hot spot of its directory entry
    EXPECT_EQ(Screen->CursorHotSpot(100).Y, 0);
    EXPECT_FALSE(Screen->HasCursor(102));
    try {
        DefineCursor(HInstance, "NOSUCHCURSOR");
        ADD_FAILURE();
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), "Resource NOSUCHCURSOR not found");
    }
    Screen->SetCursors(100, nullptr, 0, 0);
    Screen->SetCursors(101, nullptr, 0, 0);
    EXPECT_EQ(MakeBitmap("NOSUCHBITMAP"), nullptr);
}

// An animated cursor's first frame as a cursor, with its hot spot; DefineCursor falls back to
// it when no plain cursor of the name exists, and reports a name that is neither.
TEST_F(DrawingTest, AnimatedCursorResourcesGiveTheirFirstFrame) {
    const auto ani = zvtest::ReadFileBytes<std::vector<Byte>>(ZV_TEST_DATA "/icons/seq.ani");
    ASSERT_FALSE(ani.empty());
    RegisterResource("GFXTESTANI", RT_ANICURSOR, ani);
    RegisterResource("GFXTESTBADANI", RT_ANICURSOR, {'R', 'I', 'F', 'F', 1, 2});
    HCURSOR c = LoadAniCursor(HInstance, "gfxtestani");
    ASSERT_NE(c, nullptr);
    int w = 0, h = 0;
    GetIconHandleSize(c, w, h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(GetIconHotSpot(c), TPoint(5, 9));
    DestroyIcon(c);
    EXPECT_EQ(LoadAniCursor(HInstance, "GFXTESTBADANI"), nullptr);
    EXPECT_EQ(LoadAniCursor(HInstance, "NOSUCHANI"), nullptr);

    const TCursor slot = DefineCursor(HInstance, "GFXTESTANI");
    EXPECT_GE(slot, 100);
    EXPECT_EQ(Screen->CursorHotSpot(slot), TPoint(5, 9));
    Screen->SetCursors(slot, nullptr, 0, 0);
    for (const char* name : {"GFXTESTBADANI", "NOSUCHANI"}) {
        try {
            DefineCursor(HInstance, name);
            ADD_FAILURE() << name;
        } catch (const EResNotFound& e) {
            EXPECT_EQ(e.Message(), AnsiString("Resource ") + name + " not found");
        }
    }
}

TEST_F(DrawingTest, ChangeBitmapColorReplacesOneColour) {
    TBitmap src(3, 1, pf24bit);
    src.Canvas()->SetPixels(0, 0, clRed);
    src.Canvas()->SetPixels(1, 0, clBlue);
    src.Canvas()->SetPixels(2, 0, clRed);
    std::unique_ptr<TBitmap> changed(ChangeBitmapColor(&src, clRed, clLime));
    ASSERT_EQ(changed->Width(), 3);
    EXPECT_EQ(changed->Canvas()->Pixels(0, 0), clLime);
    EXPECT_EQ(changed->Canvas()->Pixels(1, 0), clBlue);
    EXPECT_EQ(changed->Canvas()->Pixels(2, 0), clLime);
    EXPECT_EQ(src.Canvas()->Pixels(0, 0), clRed);  // the source is left alone
}

// A monochrome picture has the colour asked for replaced, black as well as white.
TEST_F(DrawingTest, ChangeBitmapColorOfAMonochromePicture) {
    TBitmap src(2, 1, pf1bit);
    src.Canvas()->SetPixels(0, 0, clBlack);
    src.Canvas()->SetPixels(1, 0, clWhite);
    ASSERT_TRUE(src.Monochrome());
    struct Case {
        TColor from;
        TColor left, right;
    };
    for (const Case& c : {Case{clBlack, clLime, clWhite}, Case{clWhite, clBlack, clLime}}) {
        SCOPED_TRACE(c.from);
        std::unique_ptr<TBitmap> changed(ChangeBitmapColor(&src, c.from, clLime));
        EXPECT_EQ(changed->Canvas()->Pixels(0, 0), c.left);
        EXPECT_EQ(changed->Canvas()->Pixels(1, 0), c.right);
    }
}

TEST_F(DrawingTest, RotatedFontKeepsTheFontAndTurnsItsText) {
    TFont font;
    font.SetName("Tahoma");
    font.SetHeight(-15);
    font.SetStyle(fsBold | fsItalic);
    font.SetCharset(HANGEUL_CHARSET);
    font.SetPitch(fpFixed);
    std::unique_ptr<TFont> turned(CreateRotatedFont(&font, 90));
    EXPECT_EQ(turned->Name(), "Tahoma");
    EXPECT_EQ(turned->Height(), -15);
    EXPECT_EQ(turned->Style(), fsBold | fsItalic);
    EXPECT_EQ(turned->Charset(), HANGEUL_CHARSET);
    EXPECT_EQ(turned->Pitch(), fpFixed);
    EXPECT_EQ(turned->Orientation(), 900);
    font.SetName("DEFAULT");
    std::unique_ptr<TFont> plain(CreateRotatedFont(&font, -45));
    EXPECT_EQ(plain->Name(), TFont().Name());
    EXPECT_EQ(plain->Orientation(), -450);
    // Drawn turned by 90 degrees, a line of text runs up the bitmap.
    TBitmap b(60, 60, pf24bit);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 60, 60));
    b.Canvas()->Font()->Assign(turned.get());
    b.Canvas()->Font()->SetColor(clBlack);
    b.Canvas()->Brush()->SetStyle(bsClear);
    b.Canvas()->TextOut(20, 55, "WWWW");
    // Level text from (20, 55) would stay below row 45.
    int inkAbove = 0;
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 60; ++x) inkAbove += b.Canvas()->Pixels(x, y) != clWhite;
    EXPECT_GT(inkAbove, 0);
}

// What lies behind a control: the parent's background and the graphic controls painted
// before it where they overlap it, each marked as painting a copy; not those after it.
TEST_F(DrawingTest, CopyParentImageShowsWhatLiesBehind) {
    TForm* form = Form(100, 100);
    form->SetColor(clRed);
    bool copying = false;
    auto box = [&](int l, int t, TColor colour) {
        TPaintBox* p = Child<TPaintBox>(form, l, t, 30, 30);
        p->OnPaint = [p, colour, &copying](TObject*) {
            copying = p->ControlState().Contains(csPaintCopy);
            p->Canvas()->Brush()->SetColor(colour);
            p->Canvas()->FillRect(Rect(0, 0, 30, 30));
        };
        return p;
    };
    TPaintBox* before = box(0, 0, clBlue);
    TPaintBox* control = Child<TPaintBox>(form, 20, 20, 20, 20);
    box(25, 25, clLime);  // painted after the control: not behind it
    TBitmap picture(20, 20, pf24bit);
    picture.Canvas()->Brush()->SetColor(clBlack);
    picture.Canvas()->FillRect(Rect(0, 0, 20, 20));
    CopyParentImage(control, picture.Canvas());
    EXPECT_EQ(picture.Canvas()->Pixels(5, 5), clBlue);     // parent (25, 25): under the box before
    EXPECT_EQ(picture.Canvas()->Pixels(15, 15), clRed);    // parent (35, 35): the background
    EXPECT_EQ(picture.Canvas()->Pixels(15, 2), clRed);
    EXPECT_TRUE(copying);
    EXPECT_FALSE(before->ControlState().Contains(csPaintCopy));
    EXPECT_FALSE(form->ControlState().Contains(csPaintCopy));
    CopyParentImage(nullptr, picture.Canvas());
    TPaintBox orphan(nullptr);
    CopyParentImage(&orphan, picture.Canvas());
    EXPECT_EQ(picture.Canvas()->Pixels(15, 15), clRed);
}

// The parent paints itself over its erased background: a raised panel's bevel and caption,
// a form's own drawing, lie under a see-through child too.
TEST_F(DrawingTest, CopyParentImageHasTheParentsOwnDrawing) {
    TForm* form = Form(120, 100);
    form->SetColor(clRed);
    form->OnPaint = [form](TObject*) {
        form->Canvas()->Brush()->SetColor(clBlue);
        form->Canvas()->FillRect(Rect(0, 0, 10, 10));
    };
    TPaintBox* onForm = Child<TPaintBox>(form, 5, 5, 20, 20);
    TBitmap picture(20, 20, pf24bit);
    CopyParentImage(onForm, picture.Canvas());
    EXPECT_EQ(picture.Canvas()->Pixels(0, 0), clBlue);   // form (5, 5): the form's drawing
    EXPECT_EQ(picture.Canvas()->Pixels(10, 10), clRed);  // form (15, 15): its background

    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(30, 10, 80, 60);
    panel->SetBevelOuter(bvRaised);
    panel->SetColor(clSilver);
    panel->SetCaption("WWWW");
    panel->Font()->SetColor(clBlack);
    TPaintBox* onPanel = Child<TPaintBox>(panel, 0, 0, 80, 60);
    TBitmap whole(80, 60, pf24bit);
    whole.Canvas()->Brush()->SetColor(clYellow);
    whole.Canvas()->FillRect(Rect(0, 0, 80, 60));
    CopyParentImage(onPanel, whole.Canvas());
    EXPECT_EQ(whole.Canvas()->Pixels(0, 30), TColor(ColorToRGB(clBtnHighlight)));  // the bevel's light side
    EXPECT_EQ(whole.Canvas()->Pixels(79, 30), TColor(ColorToRGB(clBtnShadow)));     // and its dark side
    int text = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 70; ++x) text += whole.Canvas()->Pixels(x, y) != clSilver;
    EXPECT_GT(text, 20);  // the caption in the middle
    EXPECT_EQ(whole.Canvas()->Pixels(5, 5), clSilver);
}

TEST_F(DrawingTest, BitmapFromIconOnItsBackColour) {
    TIcon icon;
    TMemoryStream s;
    std::vector<Byte> f = TinyCursor();
    f[2] = 1;  // an icon
    f[10] = 1, f[12] = 32;  // planes, bits
    s.WriteBuffer(f.data(), Int64(f.size()));
    s.SetPosition(0);
    icon.LoadFromStream(&s);
    std::unique_ptr<TBitmap> b(CreateBitmapFromIcon(&icon, clYellow));
    EXPECT_EQ(b->Width(), 2);
    EXPECT_EQ(b->Canvas()->Pixels(1, 1), clRed);
    EXPECT_EQ(b->TransparentColor(), clYellow);
    EXPECT_TRUE(b->Transparent());
}

TEST_F(DrawingTest, IconsFromBitmapsAndResources) {
    TBitmap pic(3, 2, pf24bit);
    pic.Canvas()->Brush()->SetColor(clFuchsia);
    pic.Canvas()->FillRect(Rect(0, 0, 3, 2));
    pic.Canvas()->SetPixels(1, 0, clBlue);
    std::unique_ptr<TIcon> icon(CreateIconFromBitmap(&pic, clDefault));  // bottom-left: fuchsia
    ASSERT_EQ(icon->Width(), 3);
    TBitmap* b = Canvas(5, 5);
    b->Canvas()->Draw(1, 1, icon.get());
    EXPECT_EQ(b->Canvas()->Pixels(2, 1), clBlue);
    EXPECT_EQ(b->Canvas()->Pixels(1, 1), clRed);  // left out
    EXPECT_EQ(b->Canvas()->Pixels(3, 2), clRed);

    std::vector<Byte> ico = TinyCursor();
    ico[2] = 1, ico[10] = 1, ico[12] = 32;
    RegisterResource("GFXTESTICON", RT_ICON, ico);
    std::unique_ptr<TIcon> loaded(MakeIcon("GFXTESTICON"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Width(), 2);
    EXPECT_EQ(MakeIcon("NOSUCHICON"), nullptr);
    RegisterResource("#7", RT_ICON, {1, 2, 3});
    EXPECT_EQ(MakeIconID(7), nullptr);  // not an icon
}

TEST_F(DrawingTest, ImageListImageDrawnDisabledWhereItIsOpaque) {
    TImageList list(4, 4);
    TBitmap pic(4, 4, pf24bit);
    pic.Canvas()->Brush()->SetColor(clFuchsia);
    pic.Canvas()->FillRect(Rect(0, 0, 4, 4));
    pic.Canvas()->SetPixels(1, 1, clBlue);
    pic.Canvas()->SetPixels(2, 1, clYellow);
    ASSERT_EQ(list.AddMasked(&pic, clFuchsia), 0);
    TBitmap* b = Canvas(8, 8);
    ImageListDrawDisabled(&list, b->Canvas(), 2, 2, 0, clWhite, clGray, true);
    TCanvas* c = b->Canvas();
    EXPECT_EQ(c->Pixels(3, 3), clGray);
    EXPECT_EQ(c->Pixels(4, 3), clGray);
    EXPECT_EQ(c->Pixels(5, 4), clWhite);  // the highlight right and down of the last pixel
    EXPECT_EQ(c->Pixels(2, 2), clRed);
    EXPECT_EQ(c->Pixels(3, 4), clRed);
    ImageListDrawDisabled(&list, b->Canvas(), 2, 2, 5, clWhite, clGray, true);  // no such image
}

}  // namespace
