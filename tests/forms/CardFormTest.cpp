// The card-type sample forms: their pictures and how they close.
#include "app/cardform1.h"
#include "app/cardform4.h"
#include "app/cardform53.h"
#include "app/cardform6.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

using CardForms = FormsTest;

// Builds sample-card forms, checks the caption, size and picture layout they end up with, and then
// drives one closed through mouse messages on its picture. The form itself loads its pictures from
// the program folder, so the JPEGs are written before it is constructed and its pictures must then
// have the sizes of those files. Each form gets its AfterConstruction call by hand before anything
// is checked.
TEST_F(CardForms, TypeOneShowsTheFiftyItemCardAboveTheThirtyItemCard) {
    WriteSolidJpeg(dir.File("ini/card03.jpg"), 538, 227, clRed);
    WriteSolidJpeg(dir.File("ini/card02.jpg"), 538, 232, clBlue);
    auto* f = new Tcardform(Application);
    f->AfterConstruction();
    EXPECT_FALSE(f->Visible()) << "created hidden";
    EXPECT_EQ(f->Caption(), "카드 이미지 (빨간부분은 앤드카드 표시 부분임)");
    EXPECT_EQ(f->Width(), 546);
    EXPECT_EQ(f->Height(), 479);
    EXPECT_EQ(f->Image1->Align(), alTop);
    EXPECT_EQ(f->Image1->Height(), 227);
    EXPECT_EQ(f->Image2->Align(), alClient);
    EXPECT_EQ(f->Image1->Picture()->Width(), 538);
    EXPECT_EQ(f->Image2->Picture()->Height(), 232);
    EXPECT_TRUE(f->BorderIcons().Empty());
}

TEST_F(CardForms, APictureMissingFromTheProgramFolderLeavesItEmpty) {
    // No picture file is written here, so the width of 0 means an empty picture, while the layout
    // set by the form still holds.
    auto* f = new Tcardform6(Application);
    f->AfterConstruction();
    EXPECT_EQ(f->Image1->Picture()->Width(), 0);
    EXPECT_EQ(f->Image1->Align(), alClient);
}

TEST_F(CardForms, ACaptionOfItsOwnAndAStretchedPicture) {
    auto* f = new Tcardform53(Application);
    f->AfterConstruction();
    EXPECT_EQ(f->Caption(), "53(부산큐엔50문항스캐너큰카드)");
    EXPECT_TRUE(f->Image1->Stretch());
    EXPECT_EQ(f->Width(), 839);
    auto* g = new Tcardform4(Application);
    g->AfterConstruction();
    EXPECT_EQ(g->Image1->Align(), alTop);
    EXPECT_FALSE(g->Image1->Stretch());
}

TEST_F(CardForms, AnyMouseActionOnThePictureClosesTheForm) {
    struct Case {
        const char* Name;
        UINT Down, Up;
        WPARAM Keys;
    } cases[] = {
        {"click", WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
        {"right button", WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
        {"double click", WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* f = new Tcardform(Application);
        f->AfterConstruction();
        f->Show();
        // A form that never showed would also pass the check for being hidden below, so the case
        // stops here if Show had no effect.
        ASSERT_TRUE(f->Visible());
        f->Image2->Perform(c.Down, c.Keys, MakeLParam(10, 10));
        f->Image2->Perform(c.Up, 0, MakeLParam(10, 10));
        EXPECT_FALSE(f->Visible());
        // Closing only hides the form, so each round has to free its own.
        delete f;
    }
    // Two instances of one class live side by side (the start-up's and the school form's).
    auto* a = new Tcardform6(Application);
    auto* b = new Tcardform6(Application);
    // Both have the same owner, under which component names must be unique, so the second instance
    // needs a name other than its class's usual one.
    EXPECT_NE(a->Name(), b->Name());
}

}  // namespace
}  // namespace formstest
