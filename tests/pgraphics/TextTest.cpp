// DrawText layout with Korean text, measured in the mapped Korean font.
#include <climits>

#include "PaintFixture.h"

namespace {

// Measures and draws Korean and Latin text on a small bitmap, then checks the results against the
// canvas's own text metrics or against the pixels. Layout tests pass DT_CALCRECT, so DrawText
// writes the measured size into the rectangle instead of drawing. Drawing tests look for ink,
// meaning pixels that are not white, so they need a white sheet and a text background that adds no
// colour of its own.
struct Ink {
    // The limits start inverted: the first pixel sets all four, and with none right stays below
    // left, which any() reads as empty.
    int left = INT_MAX, right = INT_MIN, top = INT_MAX, bottom = INT_MIN;
    bool any() const { return right >= left; }
};

}  // namespace

class TextTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        bmp.SetSize(200, 60);
        c->Font()->SetColor(clBlack);
    }
    // The box of pixels that are not white.
    Ink InkBox(const TRect& area) {
        Ink k;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                if (At(x, y) != clWhite) {
                    // These edges are inclusive, while area's Right and Bottom are not: one pixel
                    // at (3, 4) gives left = right = 3.
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x);
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y);
                }
        return k;
    }
};

TEST_F(TextTest, CalcRectMeasuresKoreanText) {
    TRect one = Rect(0, 0, 0, 0), three = Rect(0, 0, 0, 0);
    int h1 = DrawText(c, "가", -1, &one, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(DrawText(c, "가나다", -1, &three, DT_CALCRECT | DT_SINGLELINE), h1);
    EXPECT_GT(h1, 0);
    EXPECT_EQ(h1, one.Height());
    EXPECT_EQ(h1, c->TextHeight("가"));
    EXPECT_GT(one.Width(), 0);
    EXPECT_GT(three.Width(), 2 * one.Width());
    EXPECT_EQ(three.Width(), c->TextWidth("가나다"));
    TSize ext;
    // ext is filled only by a successful call, so a failure must stop the test here.
    ASSERT_TRUE(GetTextExtentPoint32W(c, u"가나다", &ext));
    EXPECT_EQ(ext.cx, three.Width());
}

TEST_F(TextTest, CalcRectWrapsAtTheRectangleWidth) {
    const AnsiString text = "가나다 라마바 사아자";
    // Exactly the width of the first two words, so the third has to wrap and the height is two
    // lines.
    int w = c->TextWidth("가나다 라마바");
    TRect r = Rect(0, 0, w, 0);
    int h = DrawText(c, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 2 * c->TextHeight("가"));
    EXPECT_LE(r.Width(), w);
    TRect lines = Rect(0, 0, 500, 0);
    // A CR LF pair counts as one break, like the lone LF, which makes three lines.
    DrawText(c, "첫줄\r\n둘째줄\n셋째줄", -1, &lines, DT_CALCRECT);
    EXPECT_EQ(lines.Height(), 3 * c->TextHeight("가"));
}

TEST_F(TextTest, PrefixIsHiddenUnlessNoPrefix) {
    TRect a = Rect(0, 0, 0, 0), b = Rect(0, 0, 0, 0), d = Rect(0, 0, 0, 0);
    DrawText(c, "&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawText(c, "&File", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    DrawText(c, "A&&B", -1, &d, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(a.Width(), c->TextWidth("File"));
    EXPECT_EQ(b.Width(), c->TextWidth("&File"));
    EXPECT_EQ(d.Width(), c->TextWidth("A&B"));
}

TEST_F(TextTest, HorizontalAndVerticalAlignment) {
    SetBkMode(c, TRANSPARENT);
    const TRect box = Rect(10, 5, 190, 55);
    const AnsiString text = "한글";
    int w = c->TextWidth(text);
    struct Case {
        unsigned flags;
        int expectLeft;  // where the text's cell starts
    };
    // With w = 24 the cells start at 10, (10 + 190 - 24) / 2 = 88 and 190 - 24 = 166.
    const Case cases[] = {
        {DT_LEFT, box.Left},
        {DT_CENTER, (box.Left + box.Right - w) / 2},
        {DT_RIGHT, box.Right - w},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.flags);
        c->Brush()->SetColor(clWhite);
        // Ink left from the previous alignment would widen the box found below.
        c->FillRect(Rect(0, 0, 200, 60));
        SetBkMode(c, TRANSPARENT);
        TRect r = box;
        DrawText(c, text, -1, &r, k.flags | DT_SINGLELINE | DT_VCENTER);
        Ink ink = InkBox(Rect(0, 0, 200, 60));
        ASSERT_TRUE(ink.any());
        EXPECT_GE(ink.left, k.expectLeft - 1);
        EXPECT_LE(ink.right, k.expectLeft + w);
        EXPECT_LT(ink.left, k.expectLeft + w / 4);  // the ink starts at the cell
        int mid = (ink.top + ink.bottom) / 2;
        // The box's middle is row 30; the tolerance is there because ink need not sit centrally
        // within the line's height.
        EXPECT_NEAR(mid, (box.Top + box.Bottom) / 2, 4);
    }
}

TEST_F(TextTest, ClippedToTheRectangleUnlessNoClip) {
    SetBkMode(c, TRANSPARENT);
    TRect r = Rect(10, 10, 20, 40);
    DrawText(c, "가나다라마", -1, &r, DT_SINGLELINE);
    Ink ink = InkBox(Rect(0, 0, 200, 60));
    ASSERT_TRUE(ink.any());
    EXPECT_LT(ink.right, 20);
    // The second text goes over the first without clearing, since only ink beyond column 20
    // matters now.
    r = Rect(10, 10, 20, 40);
    DrawText(c, "가나다라마", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox(Rect(0, 0, 200, 60)).right, 20);
}

TEST_F(TextTest, OpaqueBackgroundFollowsTheBrush) {
    c->Brush()->SetColor(clYellow);  // a solid brush: opaque text background in its colour
    TRect r = Rect(0, 0, 200, 60);
    DrawText(c, "가", -1, &r, DT_SINGLELINE);
    int w = c->TextWidth("가");
    // The background covers the text's cell, not the whole rectangle: column w - 1 is inside it, w
    // + 1 outside.
    EXPECT_EQ(At(w - 1, 0), clYellow);
    EXPECT_EQ(At(w + 1, 0), clWhite);
    c->Brush()->SetStyle(bsClear);
    r = Rect(0, 30, 200, 60);
    DrawText(c, "가", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(At(0, 30), clWhite);
}

TEST_F(TextTest, TextOutAdvancesThePenAndTextRectClips) {
    c->Brush()->SetStyle(bsClear);
    c->TextOut(5, 5, "성적");
    EXPECT_EQ(c->PenPos(), Point(5 + c->TextWidth("성적"), 5));
    // Setting a colour also ends the bsClear style, which the fill checked below depends on.
    c->Brush()->SetColor(clAqua);
    c->TextRect(Rect(100, 10, 120, 30), 100, 10, "가나다라마바");
    EXPECT_EQ(At(119, 29), clAqua);  // the rectangle is filled
    EXPECT_EQ(At(121, 12), clWhite); // and nothing leaves it
}

TEST_F(TextTest, FontHeightAndSize) {
    TFont f;
    EXPECT_EQ(f.Name(), AnsiString("굴림"));
    EXPECT_EQ(f.Size(), 9);
    // A negative height is the character height in pixels; at 96 dots per inch 9 * 96 / 72 = 12,
    // and size 12 gives 16.
    EXPECT_EQ(f.Height(), -12);
    f.SetSize(12);
    EXPECT_EQ(f.Height(), -16);
    EXPECT_EQ(TFont::MapFaceName("굴림"), "NanumGothic");
    EXPECT_EQ(TFont::MapFaceName("바탕"), "NanumMyeongjo");
    EXPECT_EQ(TFont::MapFaceName("Tahoma"), "NanumGothic");
    EXPECT_EQ(TFont::MapFaceName("No Such Face"), "NanumGothic");
    c->Font()->SetSize(9);
    int small = c->TextWidth("가나다");
    c->Font()->SetSize(18);
    // Doubling the size should about double the width; asking for only half as much again leaves
    // room for rounding.
    EXPECT_GT(c->TextWidth("가나다"), small * 3 / 2);
}
