// Aligned and anchored children, laid out by their parent without any window.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

using Layout = ControlsTest;

TEST_F(Layout, AlignedChildrenShareTheClientAreaInEdgeOrder) {
    TForm* form = Form(400, 300);
    struct Piece {
        TAlign align;
        TRect start;
        TRect want;  // in a 400 x 300 client area
        TRect wantGrown;  // after growing to 500 x 400
    };
    const Piece pieces[] = {
        {alTop, Bounds(0, 0, 10, 30), Bounds(0, 0, 400, 30), Bounds(0, 0, 500, 30)},
        {alTop, Bounds(0, 50, 10, 20), Bounds(0, 30, 400, 20), Bounds(0, 30, 500, 20)},
        {alBottom, Bounds(0, 0, 10, 19), Bounds(0, 281, 400, 19), Bounds(0, 381, 500, 19)},
        {alLeft, Bounds(0, 0, 50, 10), Bounds(0, 50, 50, 231), Bounds(0, 50, 50, 331)},
        {alRight, Bounds(0, 0, 40, 10), Bounds(360, 50, 40, 231), Bounds(460, 50, 40, 331)},
        {alClient, Bounds(0, 0, 10, 10), Bounds(50, 50, 310, 231), Bounds(50, 50, 410, 331)},
    };
    std::vector<TPanel*> panels;
    for (const Piece& p : pieces) {
        auto* c = Child<TPanel>(form, p.start.Left, p.start.Top, p.start.Width(), p.start.Height());
        c->SetAlign(p.align);
        panels.push_back(c);
    }
    for (std::size_t i = 0; i < panels.size(); ++i) EXPECT_EQ(panels[i]->BoundsRect(), pieces[i].want) << i;

    form->SetBounds(0, 0, 500, 400);
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->BoundsRect(), pieces[i].wantGrown) << i;

    // A hidden aligned control gives its room to the others.
    panels[0]->SetVisible(false);
    EXPECT_EQ(panels[1]->BoundsRect(), Bounds(0, 0, 500, 20));
    EXPECT_EQ(panels[5]->BoundsRect(), Bounds(50, 20, 410, 361));
}

TEST_F(Layout, StatusBarSitsAtTheBottomAndPanelsAlignInsideTheirBevels) {
    TForm* form = Form(400, 300);
    auto* status = Child<TStatusBar>(form, 0, 0, 100, 19);
    auto* outer = Child<TPanel>(form, 0, 0, 10, 10);
    outer->SetAlign(alClient);
    outer->SetBevelOuter(bvRaised);
    outer->SetBevelInner(bvLowered);
    outer->SetBevelWidth(2);
    outer->SetBorderWidth(3);
    auto* inner = Child<TPanel>(outer, 0, 0, 10, 10);
    inner->SetAlign(alClient);
    EXPECT_EQ(status->BoundsRect(), Bounds(0, 281, 400, 19));
    EXPECT_EQ(outer->BoundsRect(), Bounds(0, 0, 400, 281));
    // Bevels of 2 + 2 and a border of 3 on each side.
    EXPECT_EQ(inner->BoundsRect(), Rect(7, 7, 393, 274));
}

TEST_F(Layout, AnchorsKeepDistancesToTheEdges) {
    TForm* form = Form(400, 300);
    struct Case {
        TAnchors anchors;
        TRect grown;  // 100 wider, 50 taller
    };
    const Case cases[] = {
        {{akLeft, akTop}, Bounds(100, 100, 80, 20)},
        {{akRight, akBottom}, Bounds(200, 150, 80, 20)},
        {{akLeft, akTop, akRight}, Bounds(100, 100, 180, 20)},
        {{akLeft, akTop, akRight, akBottom}, Bounds(100, 100, 180, 70)},
        {{akTop}, Bounds(150, 100, 80, 20)},  // neither side: stays centred
    };
    std::vector<TButton*> buttons;
    for (const Case& c : cases) {
        auto* b = Child<TButton>(form, 100, 100, 80, 20);
        b->SetAnchors(c.anchors);
        buttons.push_back(b);
    }
    form->SetBounds(0, 0, 500, 350);
    for (std::size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->BoundsRect(), cases[i].grown) << i;
    form->SetBounds(0, 0, 400, 300);
    for (TButton* b : buttons) EXPECT_EQ(b->BoundsRect(), Bounds(100, 100, 80, 20));
}

TEST_F(Layout, DisableAlignDefersTheLayoutToEnableAlign) {
    TForm* form = Form(400, 300);
    form->DisableAlign();
    auto* top = Child<TPanel>(form, 0, 0, 10, 30);
    top->SetAlign(alTop);
    EXPECT_EQ(top->Width(), 10);
    form->EnableAlign();
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 30));
}

TEST(BiDiMode, FlagsAndAlignmentOnlyUnderARightToLeftLocale) {
    struct TCase {
        bool MiddleEast;
        TBiDiMode Mode;
        unsigned In, Out;
        bool Alignment, Reading;
    };
    const TCase cases[] = {
        {false, bdRightToLeft, DT_LEFT, DT_LEFT, false, false},
        {true, bdLeftToRight, DT_RIGHT, DT_RIGHT, false, false},
        {true, bdRightToLeft, DT_LEFT | DT_WORDBREAK, DT_RIGHT | DT_WORDBREAK | DT_RTLREADING, true, true},
        {true, bdRightToLeft, DT_RIGHT, DT_RTLREADING, true, true},
        {true, bdRightToLeft, DT_CENTER, DT_CENTER | DT_RTLREADING, true, true},
        {true, bdRightToLeftNoAlign, DT_LEFT, DT_RTLREADING, false, true},
        {true, bdRightToLeftReadingOnly, DT_RIGHT, DT_RIGHT | DT_RTLREADING, false, true},
    };
    const bool saved = SysLocale().MiddleEast;
    TControl c(nullptr);
    for (const TCase& k : cases) {
        SysLocale().MiddleEast = k.MiddleEast;
        c.SetBiDiMode(k.Mode);
        EXPECT_EQ(c.DrawTextBiDiModeFlags(k.In), k.Out) << k.Mode << " " << k.MiddleEast;
        EXPECT_EQ(c.UseRightToLeftAlignment(), k.Alignment) << k.Mode;
        EXPECT_EQ(c.UseRightToLeftReading(), k.Reading) << k.Mode;
    }
    SysLocale().MiddleEast = saved;
}
