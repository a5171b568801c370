// The label: bounds that follow the text, layouts, the embossed disabled look, text changes
// through the platform and accelerators that hand the focus on.
#include "platform/controls/StdCtrls.h"
#include "skin/ZoLabel.h"
#include "SkinFixture.h"

namespace {

// Keeps the rectangles the label draws its text into (measuring excluded).
class TDrawnLabel : public TZoCustomLabel {
public:
    using TZoCustomLabel::TZoCustomLabel;
    std::vector<TRect> drawn;
    // The rectangle is kept before the inherited call, which takes it by reference and may change
    // it. The layout tests read its Top as the place where the text block starts.
    void DoDrawText(TRect& r, unsigned flags) override {
        if (!(flags & DT_CALCRECT)) drawn.push_back(r);
        TZoCustomLabel::DoDrawText(r, flags);
    }
};

class Label : public SkinControlsTest {
protected:
    // The object is a TDrawnLabel behind a base pointer, which is why tests that need drawn may
    // cast it down with static_cast.
    TZoCustomLabel* Make(const WideString& caption, int left = 10, int top = 10) {
        auto* l = Child<TDrawnLabel>(Form(), left, top, 65, 17);
        l->SetCaption(caption);
        return l;
    }
    // The size an auto-sized label takes for caption.
    TSize SizeFor(const WideString& caption, bool accel = true) {
        // The label starts empty so that the accelerator setting is in place before the caption is
        // measured.
        auto* l = Make(u"");
        l->SetShowAccelChar(accel);
        l->SetCaption(caption);
        l->AdjustBounds();  // a caption equal to the old one sizes nothing
        const TSize s{l->Width(), l->Height()};
        delete l;
        return s;
    }
};

TEST_F(Label, AutoSizeMeasuresOneLineEvenWhenEmpty) {
    const TSize space = SizeFor(u" "), text = SizeFor(u"Grades"), twice = SizeFor(u"GradesGrades");
    EXPECT_GT(space.cx, 0);
    EXPECT_GT(space.cy, 5);
    EXPECT_GT(text.cx, space.cx);
    EXPECT_EQ(text.cy, space.cy);
    EXPECT_GT(twice.cx, text.cx);
    // likeSpace compares widths only; the height must equal one line in each case. With
    // accelerators on, a lone "&" marks nothing and measures like a space, while "&&" stands for
    // one visible ampersand. With them off, "&" is an ordinary character.
    struct Case {
        const char16_t* caption;
        bool accel;
        bool likeSpace;
    } cases[] = {
        {u"", true, true}, {u"", false, true}, {u"&", true, true}, {u"&", false, false}, {u"&&", true, false},
    };
    for (const Case& k : cases) {
        const TSize s = SizeFor(k.caption, k.accel);
        EXPECT_EQ(s.cy, space.cy) << k.accel;
        EXPECT_EQ(s.cx == space.cx, k.likeSpace) << int(std::u16string(k.caption).size()) << " " << k.accel;
    }
    EXPECT_EQ(SizeFor(u"&Grades").cx, text.cx) << "the accelerator's mark is not drawn";
}

TEST_F(Label, WordWrapBreaksAtTheWidthAndKeepsIt) {
    const TSize word = SizeFor(u"Grades");
    auto* l = Make(u"Grades Grades Grades");
    const int oneLine = l->Width();
    // Four spare pixels hold one word but not two, so the three words break into three lines. The
    // width is set before wrapping is turned on because it is the width the text breaks at.
    l->SetWidth(word.cx + 4);
    l->SetWordWrap(true);
    EXPECT_LE(l->Width(), word.cx + 4);
    EXPECT_EQ(l->Height(), 3 * word.cy);
    l->SetWordWrap(false);
    EXPECT_EQ(l->Width(), oneLine);
    EXPECT_EQ(l->Height(), word.cy);
    l->SetAutoSize(false);
    l->SetCaption(u"x");
    EXPECT_EQ(l->Width(), oneLine) << "without AutoSize the bounds stay";
}

TEST_F(Label, RightJustifiedKeepsItsRightEdge) {
    auto* l = Make(u"Grades", 100);
    l->SetAlignment(taRightJustify);
    // Taken after the alignment is set, as the edge that must hold still. The captions then grow,
    // shrink and become empty, so Left has to move by the change in width each time.
    const int right = l->Left() + l->Width();
    for (const char16_t* s : {u"Grades and scores", u"G", u""}) {
        l->SetCaption(s);
        EXPECT_EQ(l->Left() + l->Width(), right);
    }
    auto* left = Make(u"Grades", 100);
    left->SetCaption(u"Grades and scores");
    EXPECT_EQ(left->Left(), 100) << "left-justified keeps its left edge";
}

TEST_F(Label, LayoutMovesTheTextBlock) {
    const TSize line = SizeFor(u"Grades");
    struct Case {
        TTextLayout layout;
        int height;
        int top;
    } cases[] = {
        {tlTop, 60, 0},
        {tlCenter, 60, (60 - line.cy) / 2},
        {tlBottom, 60, 60 - line.cy},
        {tlCenter, line.cy, 0},
        {tlBottom, line.cy / 2, line.cy / 2 - line.cy},
    };
    for (const Case& k : cases) {
        auto* l = static_cast<TDrawnLabel*>(Make(u"Grades"));
        l->SetAutoSize(false);
        l->SetHeight(k.height);
        l->SetLayout(k.layout);
        // Drops whatever earlier paints recorded, so that the single entry expected below belongs
        // to this PaintTo.
        l->drawn.clear();
        TBitmap bmp(l->Width(), l->Height(), pf32bit);
        l->PaintTo(bmp.Canvas(), 0, 0);
        ASSERT_EQ(l->drawn.size(), 1u);
        EXPECT_EQ(l->drawn[0].Top, k.top) << int(k.layout) << " " << k.height;
        delete l;
    }
    // Three wrapped lines centred in one line's height start above the label by one line.
    auto* l = static_cast<TDrawnLabel*>(Make(u"Grades Grades Grades"));
    l->SetAutoSize(false);
    l->SetBounds(10, 10, SizeFor(u"Grades").cx + 4, line.cy);
    l->SetWordWrap(true);
    l->SetLayout(tlCenter);
    l->drawn.clear();
    TBitmap bmp(l->Width(), l->Height(), pf32bit);
    l->PaintTo(bmp.Canvas(), 0, 0);
    ASSERT_EQ(l->drawn.size(), 1u);
    // (line - 3 * line) / 2 = -line: the block is centred even when it is taller than the label,
    // not pinned to the top.
    EXPECT_EQ(l->drawn[0].Top, -line.cy);
}

TEST_F(Label, DisabledTextIsEmbossed) {
    auto* l = Make(u"Grades");
    l->SetTransparent(false);
    l->SetColor(clBtnFace);
    // Room for the copy one pixel right and down.
    l->SetAutoSize(false);
    l->SetBounds(10, 10, l->Width() + 4, l->Height() + 4);
    // The same label is painted twice, enabled and then disabled, so the two pictures differ only
    // by that state.
    auto paint = [&](TBitmap& bmp) {
        bmp.SetSize(l->Width() + 1, l->Height() + 1);
        l->PaintTo(bmp.Canvas(), 0, 0);
    };
    TBitmap on, off;
    paint(on);
    l->SetEnabled(false);
    paint(off);
    // Text is smoothed: near white is the highlight copy, mid grey the shadow one.
    auto light = [](COLORREF p) { return GetRValue(p) > 235 && GetGValue(p) > 235 && GetBValue(p) > 235; };
    auto grey = [](COLORREF p) { return GetGValue(p) < 170; };
    // Both rectangles start inside out, so the first pixel found sets all four sides. If none is
    // found, Left stays 1000 and Right -1, and the ASSERT_LE checks below fail. Right and Bottom
    // hold the last pixel itself, not one past it.
    TRect lit{1000, 1000, -1, -1}, dark{1000, 1000, -1, -1};
    auto grow = [](TRect& r, int x, int y) {
        r = {std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x), std::max(r.Bottom, y)};
    };
    // Counted apart because a black pixel also passes the grey test: a green value of 50 is below
    // both 170 and 100.
    int black = 0;
    for (int y = 0; y < l->Height(); ++y)
        for (int x = 0; x < l->Width(); ++x) {
            const COLORREF p = ColorToRGB(off.Canvas()->Pixels(x, y));
            if (light(p)) grow(lit, x, y);
            if (grey(p)) grow(dark, x, y);
            black += GetGValue(p) < 100;
            EXPECT_FALSE(light(ColorToRGB(on.Canvas()->Pixels(x, y)))) << x << "," << y;
        }
    ASSERT_LE(dark.Left, dark.Right) << "the text in the shadow colour";
    ASSERT_LE(lit.Left, lit.Right) << "the highlight copy";
    EXPECT_EQ(black, 0) << "no text in the font's own colour";
    // The highlight copy lies one pixel down and right of the shadow one.
    EXPECT_GT(lit.Left, dark.Left);
    EXPECT_GT(lit.Right, dark.Right);
    EXPECT_GT(lit.Bottom, dark.Bottom);
}

TEST_F(Label, TextFromThePlatformBecomesTheCaption) {
    auto* l = Make(u"Grades");
    const int w = l->Width();
    // Text is a narrow string and Caption a UTF-16 one, so the two halves of this test cover the
    // conversion each way. The Korean caption shows that it is not limited to ASCII.
    l->SetText("Grades and scores");
    EXPECT_EQ(l->Caption(), u"Grades and scores");
    EXPECT_GT(l->Width(), w);
    l->SetCaption(u"학년");
    EXPECT_EQ(l->Text(), "학년");
}

TEST_F(Label, BoundsWaitForTheEndOfLoading) {
    auto* l = Make(u"G");
    l->SetComponentState(l->ComponentState() | csLoading);
    l->SetCaption(u"Grades and scores");
    // Read after the caption changed, yet still the width of "G". Had SetCaption already resized
    // the label, this would equal the final width and the comparison after Loaded would fail.
    const int w = l->Width();
    l->Loaded();
    EXPECT_GT(l->Width(), w);
    EXPECT_EQ(l->Width(), SizeFor(u"Grades and scores").cx);
}

TEST_F(Label, AcceleratorFocusesItsControl) {
    TForm* form = Form(300, 200, true);
    auto* edit = Child<TEdit>(form, 100, 10, 100, 24);
    auto* other = Child<TEdit>(form, 100, 50, 100, 24);
    auto* l = Make(u"&Name");
    l->SetFocusControl(edit);
    qtdrv::ProcessEvents();
    // The focus starts on the other edit, so finding it on edit at the end shows that the label
    // moved it. Events are processed before and after to let the focus settle.
    other->SetFocus();
    qtdrv::ProcessEvents();
    // Each row breaks one condition, sends the key to the form and expects 1 only if the label
    // took it. The last two rows break nothing and differ in letter case alone.
    struct Case {
        const char* what;
        std::function<void()> set;
        Word key;
        LRESULT result;
    } cases[] = {
        {"another key", [] {}, 'X', 0},
        {"disabled label", [&] { l->SetEnabled(false); }, 'N', 0},
        {"no accelerators", [&] { l->SetShowAccelChar(false); }, 'N', 0},
        {"control cannot focus", [&] { edit->SetEnabled(false); }, 'N', 0},
        {"no control", [&] { l->SetFocusControl(nullptr); }, 'N', 0},
        {"lower case", [] {}, 'n', 1},
        {"the accelerator", [] {}, 'N', 1},
    };
    for (const Case& k : cases) {
        k.set();
        EXPECT_EQ(form->Perform(CM_DIALOGCHAR, k.key, 0), k.result) << k.what;
        // Undoes whatever the row's set did, so that the next row starts with a label that could
        // answer.
        l->SetEnabled(true);
        l->SetShowAccelChar(true);
        edit->SetEnabled(true);
        l->SetFocusControl(edit);
    }
    qtdrv::ProcessEvents();
    EXPECT_TRUE(edit->Focused());
    delete edit;
    EXPECT_EQ(l->FocusControl(), nullptr) << "a freed control is let go";
    // With its control gone the label must decline the key, as in the "no control" row, instead of
    // reaching for the freed edit.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'N', 0), 0);
}

}  // namespace
