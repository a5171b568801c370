// The edit with a docked button: its place on either side over the border band, the text
// area beside it, clicks, widths that hide it or are refused, the ellipsis and default
// glyphs, and the "ButtonData" value written and read on a memory stream.
#include "platform/classes/Filer.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoButtonEdit.h"
#include "skin/ZoButtons.h"
#include "tests/skin/SkinFixture.h"

namespace {

// A default glyph of 16 x 8 pixels, one cell.
class TDefaultGlyphEdit : public TZoCustomEditButton {
public:
    using TZoCustomEditButton::TZoCustomEditButton;

protected:
    // Each call allocates a new bitmap, and MustFree set to true hands it to the caller to free.
    TBitmap* GetDefaultBitmap(bool& MustFree) override {
        MustFree = true;
        return new TBitmap(16, 8, pf24bit);
    }
};

// The click count and the last sender live in the fixture, so they run on across all the edits
// that Make builds in one test.
class ButtonEdit : public SkinControlsTest {
protected:
    // Builds an edit of 121 x 21 whose click handler records into the fixture. A test names
    // another edit class to get its override, as the default glyph test does.
    template <class E = TZoEditButton>
    E* Make() {
        auto* e = Child<E>(Form(300, 200, true), 10, 10, 121, 21);
        e->OnButtonClick = [this](TObject* s) {
            ++clicks;
            sender = s;
        };
        return e;
    }
    int clicks = 0;
    TObject* sender = nullptr;
};

TEST_F(ButtonEdit, TheButtonCoversTheBorderBandOnItsSide) {
    for (TZoButtonAlign align : {baLeft, baRight}) {
        auto* e = Make();
        e->SetButtonAlign(align);
        // Taken while the edit is still 121 wide. The right edge moves with the resize below, so
        // that check reads the rectangle again, while the left one can go on using this copy.
        const TRect b = e->GetBorderRect();
        const int w = e->GetButtonWidth(), bw = e->BorderWidth();
        ASSERT_EQ(bw, 3);
        ASSERT_EQ(w, 21);
        // The button reaches 3 pixels over the border on three sides. On the left it spans b.Left
        // - 3 to b.Left + 18, yet the text starts at b.Left + 21, since the full width is taken
        // off the border rectangle and not only the 18 pixels inside it.
        const TRect want = align == baLeft ? TRect{b.Left - bw, b.Top - bw, b.Left - bw + w, b.Bottom + bw}
                                           : TRect{b.Right + bw - w, b.Top - bw, b.Right + bw, b.Bottom + bw};
        EXPECT_EQ(e->Button()->BoundsRect(), want) << align;
        const TRect text = e->GetEditRect();
        EXPECT_EQ(align == baLeft ? text.Left : text.Right, align == baLeft ? b.Left + w : b.Right - w) << align;
        // Resizing lays it out again.
        e->SetBounds(10, 10, 200, 21);
        EXPECT_EQ(align == baLeft ? e->Button()->Left() : e->Button()->BoundsRect().Right,
                  align == baLeft ? b.Left - bw : e->GetBorderRect().Right + bw);
        delete e;
    }
}

TEST_F(ButtonEdit, ClicksRaiseOnButtonClickWithTheEdit) {
    auto* e = Make();
    qtdrv::Click(e->PushButton(), 5, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(sender, e);
    // Raises the same event without a mouse message, so the count goes from 1 to 2.
    e->DoClick();
    EXPECT_EQ(clicks, 2);
    // A click in the text area is no button click.
    qtdrv::Click(e, 10, 8);
    EXPECT_EQ(clicks, 2);
    e->SetEnabled(false);
    EXPECT_FALSE(e->Button()->Enabled()) << "enabled follows the edit";
}

TEST_F(ButtonEdit, WidthOneHidesTheButtonAndTooWideIsRefused) {
    auto* e = Make();
    // A width as large as the client area is refused by keeping the old value of 21, not by
    // cutting it down to fit.
    e->SetButtonWidth(e->ClientWidth());
    EXPECT_EQ(e->GetButtonWidth(), 21);
    e->SetButtonWidth(30);
    EXPECT_EQ(e->GetButtonWidth(), 30);
    EXPECT_TRUE(e->BtnWidthStored());
    e->SetButtonWidth(1);
    EXPECT_FALSE(e->Button()->Visible());
    // Going back to 21 shows the button again, and as that is the default width it needs no
    // storing.
    e->SetButtonWidth(21);
    EXPECT_TRUE(e->Button()->Visible());
    EXPECT_FALSE(e->BtnWidthStored());
}

TEST_F(ButtonEdit, EllipsisDotsAreLaidOutForTheWidth) {
    auto* e = Make();
    e->SetGlyphKind(gkEllipsis);
    TBitmap* g = e->Glyph();
    ASSERT_EQ(g->Width(), 15);
    ASSERT_EQ(g->Height(), 4);
    EXPECT_EQ(e->NumGlyphs(), 1);
    std::string row;
    // Row 1 crosses the dots. One blank column, three dots of 2 pixels with gaps of 3, and two
    // blank columns make 1 + 2 + 3 + 2 + 3 + 2 + 2 = 15.
    for (int x = 0; x < 15; ++x) row += g->Canvas()->Pixels(x, 1) == clBlack ? '#' : '.';
    EXPECT_EQ(row, ".##...##...##..");
    EXPECT_EQ(g->Canvas()->Pixels(1, 0), clWhite);
    EXPECT_EQ(g->Canvas()->Pixels(1, 2), clBlack);
    // A narrow button: gap 1.
    MakeEllipsisGlyph(g, 14);
    row.clear();
    // The bitmap has been redrawn with a new size, so its own width bounds the loop: three dots
    // and two gaps of 1 make 8 columns.
    for (int x = 0; x < g->Width(); ++x) row += g->Canvas()->Pixels(x, 1) == clBlack ? '#' : '.';
    EXPECT_EQ(row, "##.##.##");
    // Assigning a glyph makes it the user's.
    TBitmap own(10, 10, pf24bit);
    e->SetGlyph(&own);
    EXPECT_EQ(e->GlyphKind(), gkCustom);
    EXPECT_TRUE(e->IsCustomGlyph());
}

TEST_F(ButtonEdit, ADefaultGlyphWidensTheButtonAndThatWidthIsNotStored) {
    auto* e = Make<TDefaultGlyphEdit>();
    e->SetGlyphKind(gkDefault);
    EXPECT_EQ(e->Glyph()->Width(), 16);
    // The 16 pixels of the glyph plus 6. This differs from 21 but still counts as a default,
    // because it follows from the glyph and was not set by hand.
    EXPECT_EQ(e->GetButtonWidth(), 22);
    EXPECT_FALSE(e->BtnWidthStored());
    e->SetButtonWidth(30);
    EXPECT_TRUE(e->BtnWidthStored());
}

TEST_F(ButtonEdit, ButtonDataRoundTripsOnAMemoryStream) {
    auto* a = Make();
    a->SetButtonBlend(true);
    a->SetButtonBlendValue(90);
    a->SetButtonCaption(u"\uD655\uC778");
    a->SetButtonHint("도움");
    a->SetButtonTransparent(true);
    a->SetButtonShowHint(true);
    a->SetButtonWidth(30);
    TMemoryStream s;
    TWriter w(&s);
    a->WriteButtonData(w);
    // Writing leaves the position behind the data, so it goes back to the start before the second
    // edit reads.
    s.SetPosition(0);
    auto* b = Make();
    TReader r(&s);
    b->ReadButtonData(r);
    EXPECT_TRUE(b->ButtonBlend());
    EXPECT_EQ(b->ButtonBlendValue(), 90);
    EXPECT_EQ(cp949::FromWide(b->ButtonCaption()), "확인");
    EXPECT_EQ(b->ButtonHint(), "도움");
    EXPECT_TRUE(b->ButtonTransparent());
    EXPECT_TRUE(b->ButtonShowHint());
    EXPECT_EQ(b->GetButtonWidth(), 30);
    // The reader has used up the stream to its end, so nothing written was left unread.
    EXPECT_EQ(s.Position(), s.Size());

    // Defaults are written too: a list of seven values.
    TMemoryStream d;
    TWriter dw(&d);
    Make()->WriteButtonData(dw);
    d.SetPosition(0);
    TReader dr(&d);
    // Takes the list mark off first. The reads below must then follow the stored order of kinds:
    // boolean, integer, two strings, two booleans and the width.
    EXPECT_EQ(dr.ReadValue(), vaList);
    EXPECT_FALSE(dr.ReadBoolean());
    // The value is not checked, but it has to be read to reach the strings behind it.
    dr.ReadInteger();
    EXPECT_EQ(dr.ReadString(), "");
    EXPECT_EQ(dr.ReadString(), "");
    dr.ReadBoolean();
    dr.ReadBoolean();
    EXPECT_EQ(dr.ReadInteger(), 21);
    EXPECT_TRUE(dr.EndOfList());

    // Anything but the list is refused.
    TMemoryStream bad;
    TWriter bw(&bad);
    // A bare integer stands where the list mark is expected.
    bw.WriteInteger(5);
    bad.SetPosition(0);
    TReader br(&bad);
    EXPECT_THROW(b->ReadButtonData(br), EReadError);
}

}  // namespace
