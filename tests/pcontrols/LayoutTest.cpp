// Aligned and anchored children, laid out by their parent without any window.
#include <functional>
#include <vector>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

using Layout = ControlsTest;

TEST_F(Layout, AlignedChildrenShareTheClientAreaInEdgeOrder) {
    TForm* form = Form(400, 300);
    struct Piece {
        // Only the size across the edge survives alignment: the height for top and bottom, the
        // width for left and right. The rest comes from the room that is left.
        TAlign align;
        TRect start;
        TRect want;  // in a 400 x 300 client area
        TRect wantGrown;  // after growing to 500 x 400
    };
    // The two tops take 30 + 20 and the bottom 19, which leaves 300 - 69 = 231 in height for the
    // sides. Those take 50 and 40, which leaves 400 - 90 = 310 in width for the client panel.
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

    // The pieces at the edges keep their thickness and the client panel takes all the growth, 100
    // each way: 310 x 231 becomes 410 x 331.
    form->SetBounds(0, 0, 500, 400);
    for (std::size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(panels[i]->BoundsRect(), pieces[i].wantGrown) << i;

    // A hidden aligned control gives its room to the others.
    panels[0]->SetVisible(false);
    // The second top panel moves up into the 30 pixels set free. The client panel then starts at
    // 20 and is 400 - 20 - 19 = 361 high.
    EXPECT_EQ(panels[1]->BoundsRect(), Bounds(0, 0, 500, 20));
    EXPECT_EQ(panels[5]->BoundsRect(), Bounds(50, 20, 410, 361));
}

TEST_F(Layout, StatusBarSitsAtTheBottomAndPanelsAlignInsideTheirBevels) {
    TForm* form = Form(400, 300);
    // No alignment is set on it: a status bar aligns to the bottom by itself, keeping its height
    // of 19 and giving up its width of 100.
    auto* status = Child<TStatusBar>(form, 0, 0, 100, 19);
    auto* outer = Child<TPanel>(form, 0, 0, 10, 10);
    outer->SetAlign(alClient);
    outer->SetBevelOuter(bvRaised);
    outer->SetBevelInner(bvLowered);
    outer->SetBevelWidth(2);
    outer->SetBorderWidth(3);
    auto* inner = Child<TPanel>(outer, 0, 0, 10, 10);
    inner->SetAlign(alClient);
    // Both panels align to the client area, each of its own parent. The outer one gets what the
    // status bar leaves, 300 - 19 = 281, and the inner one gets that less 7 on each side.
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
    // The form grows by 100 x 50. An edge anchored on its far side moves by that much, and
    // anchoring both sides stretches the control, 80 to 180 wide. With neither side anchored it
    // moves by half the growth, 100 to 150, so it keeps its offset from the centre and is not put
    // in the middle.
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
    // The way back must undo every case exactly, the half shift included.
    form->SetBounds(0, 0, 400, 300);
    for (TButton* b : buttons) EXPECT_EQ(b->BoundsRect(), Bounds(100, 100, 80, 20));
}

// The distances to the anchored edges are those of the layout the control was placed in:
// whatever sizes the parent goes through, and however the control's limits held it on the
// way, the parent's coming back to its size gives the control its bounds back.
TEST_F(Layout, AnchoredControlsComeBackToTheirBoundsWhenTheParentDoes) {
    TForm* form = Form(700, 600);
    struct Path {
        const char* what;
        // These are sizes of the panel that holds the control. The form around it stays at 700 x
        // 600, and the panel may grow beyond it.
        std::vector<TSize> sizes;  // the parent's, ending at 500 x 400 where it began
    };
    // At 30 x 20 a control anchored on both sides would need a width of 30 - 150 - 250 = -370. It
    // cannot have that, so its real bounds no longer tell the distances it was placed with.
    const Path paths[] = {
        {"grown past the control's largest size", {{900, 800}, {500, 400}}},
        {"shrunk past its smallest size", {{380, 330}, {500, 400}}},
        {"shrunk below its size", {{30, 20}, {500, 400}}},
        {"grown and shrunk in steps", {{520, 410}, {700, 300}, {200, 650}, {30, 20}, {800, 900}, {500, 400}}},
    };
    const TAnchors anchorSets[] = {
        {akLeft, akTop, akRight, akBottom},
        {akLeft, akTop, akRight},
        {akLeft, akTop, akBottom},
        {akRight, akBottom},
        {akRight},
        {akBottom},
        {akTop},  // neither side across: centred
    };
    // In a 500 x 400 parent this leaves 250 to the right and 240 below. The size of 100 x 40 lies
    // within the limits of 90 x 30 to 130 x 50, so setting them does not move the control.
    const TRect placed = Bounds(150, 120, 100, 40);
    for (bool limited : {true, false}) {
        for (const TAnchors& anchors : anchorSets) {
            for (const Path& path : paths) {
                // The anchors print as four digits in the order left, top, right, bottom, so 1110
                // is all but the bottom.
                SCOPED_TRACE(::testing::Message() << path.what << (limited ? ", limits 90 x 30 to 130 x 50" : ", no limits")
                                                  << ", anchors " << int(anchors.Contains(akLeft))
                                                  << int(anchors.Contains(akTop)) << int(anchors.Contains(akRight))
                                                  << int(anchors.Contains(akBottom)));
                // A new parent for every path, so that nothing remembered from one run of sizes
                // reaches the next.
                auto* parent = Child<TPanel>(form, 0, 0, 500, 400);
                auto* c = Child<TPanel>(parent, placed.Left, placed.Top, placed.Width(), placed.Height());
                if (limited) {
                    c->Constraints()->MinWidth = 90;
                    c->Constraints()->MinHeight = 30;
                    c->Constraints()->MaxWidth = 130;
                    c->Constraints()->MaxHeight = 50;
                }
                // Set while the parent is still 500 x 400, the size that the expected bounds
                // belong to.
                c->SetAnchors(anchors);
                // At 900 wide, a control anchored left and right would be 500 wide but is held at
                // 130. If its distances were then taken anew from the held bounds, the shrink back
                // to 500 would not end at 100.
                for (const TSize& s : path.sizes) parent->SetBounds(0, 0, s.cx, s.cy);
                EXPECT_EQ(c->BoundsRect(), placed);
                delete parent;
            }
        }
    }
}

// Bounds set by code are the control's new place: its anchors measure from the parent's size
// at that moment. Limits lifted later give the control the room its anchors give it.
TEST_F(Layout, AControlPlacedByCodeAnchorsFromWhereItWasPut) {
    TForm* form = Form(700, 600);
    auto* parent = Child<TPanel>(form, 0, 0, 500, 400);
    auto* c = Child<TPanel>(parent, 150, 120, 100, 40);
    c->SetAnchors({akLeft, akTop, akRight, akBottom});
    // Both sides are anchored, so the control takes the whole growth of 200 x 100: 100 + 200 = 300
    // wide and 40 + 100 = 140 high.
    parent->SetBounds(0, 0, 700, 500);
    EXPECT_EQ(c->BoundsRect(), Bounds(150, 120, 300, 140));
    // The parent is 700 x 500 now, so the new distances are 700 - 320 = 380 to the right and 500 -
    // 270 = 230 below. In a 500 x 400 parent that gives 500 - 20 - 380 = 100 and 400 - 20 - 230 =
    // 150.
    c->SetBounds(20, 20, 300, 250);
    parent->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 100, 150));
    parent->SetBounds(0, 0, 700, 500);
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 300, 250));

    // Unlike bounds set by code, a size cut by a limit is not a new place: the distances of 380
    // and 230 stay as they were.
    c->Constraints()->MaxWidth = 120;
    c->Constraints()->MaxHeight = 60;
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 120, 60));
    // The anchors ask for 500 x 550 here, and the limits still hold the control at 120 x 60.
    parent->SetBounds(0, 0, 900, 800);
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 120, 60));
    // With the limit gone the control goes at once to the size its anchors ask for in the present
    // parent, 900 - 20 - 380 = 500 wide, without another resize of the parent.
    c->Constraints()->MaxWidth = 0;
    c->Constraints()->MaxHeight = 0;
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 500, 550));
    // The same bounds as the first time at this size, so neither the limits nor lifting them
    // changed the distances.
    parent->SetBounds(0, 0, 500, 400);
    EXPECT_EQ(c->BoundsRect(), Bounds(20, 20, 100, 150));
}

TEST_F(Layout, DisableAlignDefersTheLayoutToEnableAlign) {
    TForm* form = Form(400, 300);
    form->DisableAlign();
    auto* top = Child<TPanel>(form, 0, 0, 10, 30);
    top->SetAlign(alTop);
    // Still the width it was made with, although SetAlign has run: the layout waits.
    EXPECT_EQ(top->Width(), 10);
    // Carries out the waiting layout itself; the form need not be resized.
    form->EnableAlign();
    EXPECT_EQ(top->BoundsRect(), Bounds(0, 0, 400, 30));
}

// A control's size limits hold whichever way it is resized: from code, by its alignment or
// anchors in a parent that changes size, and when it sizes itself to its text.
TEST_F(Layout, SizeLimitsHoldUnderEveryKindOfResize) {
    using TLimit = std::function<void(TControl*)>;
    struct Case {
        const char* how;
        // 0 stands for no limit on that side.
        int minW, minH, maxW, maxH;
        // Makes the control, hands it to limit, then resizes it; returns it.
        std::function<TControl*(TForm*, const TLimit& limit)> run;
        // The size of a label follows from its font, so its height cannot be written down here and
        // is only checked to be above 0.
        TRect want;  // an empty height: any height
    };
    const Case cases[] = {
        {"from code", 0, 20, 300, 0,
         [](TForm* f, const TLimit& limit) {
             auto* c = new TPanel(f);
             // The limits are set before the control has a parent, so they must already hold at
             // the first layout.
             limit(c);
             c->SetParent(f);
             // Asks for 500 x 10: the maximum cuts the width to 300 and the minimum raises the
             // height to 20. The position is kept.
             c->SetBounds(5, 5, 500, 10);
             return c;
         },
         Bounds(5, 5, 300, 20)},
        {"aligned to the client area", 0, 0, 200, 100,
         [](TForm* f, const TLimit& limit) {
             auto* c = new TPanel(f);
             limit(c);
             c->SetParent(f);
             // The client area offers 400 x 300. The panel takes 200 x 100 of it and stays at the
             // top-left corner.
             c->SetAlign(alClient);
             return c;
         },
         Bounds(0, 0, 200, 100)},
        {"aligned to the top, taller than it asks", 0, 40, 150, 0,
         [](TForm* f, const TLimit& limit) {
             auto* c = new TPanel(f);
             limit(c);
             c->SetParent(f);
             c->SetBounds(0, 0, 10, 10);
             // The limits work against the alignment in both directions: the width of 400 is cut
             // to 150 and the height of 10 is raised to 40.
             c->SetAlign(alTop);
             return c;
         },
         Bounds(0, 0, 150, 40)},
        {"anchored to both sides of a growing form", 0, 0, 260, 0,
         [](TForm* f, const TLimit& limit) {
             auto* c = new TPanel(f);
             limit(c);
             c->SetParent(f);
             c->SetBounds(10, 10, 200, 20);
             c->SetAnchors({akLeft, akTop, akRight});
             // The form goes from 400 to 500 wide, so the anchors ask for 200 + 100 = 300 and the
             // maximum holds 260. The left edge stays at 10.
             f->SetBounds(0, 0, 500, 300);
             return c;
         },
         Bounds(10, 10, 260, 20)},
        {"a label sized to a long text", 0, 0, 30, 0,
         [](TForm* f, const TLimit& limit) {
             auto* l = new TLabel(f);
             limit(l);
             l->SetParent(f);
             // The label fits itself to its caption, so this line is the resize under test.
             l->SetCaption("a caption far wider than thirty pixels");
             return l;
         },
         Bounds(0, 0, 30, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case has its own form, since one of them resizes it. The form has no owner, so the
        // loop deletes it.
        auto* form = new TForm(nullptr);
        form->SetBounds(0, 0, 400, 300);
        TControl* got = c.run(form, [&](TControl* ctl) {
            ctl->Constraints()->MinWidth = c.minW;
            ctl->Constraints()->MinHeight = c.minH;
            ctl->Constraints()->MaxWidth = c.maxW;
            ctl->Constraints()->MaxHeight = c.maxH;
        });
        if (c.want.Height() == 0) {
            EXPECT_EQ(got->Width(), c.want.Width());
            EXPECT_GT(got->Height(), 0);
        } else {
            EXPECT_EQ(got->BoundsRect(), c.want);
        }
        delete form;
    }
}

// Every resize offers the limits to OnConstrainedResize, whose values hold for that resize
// (the control's own limits stay as they are); 0 means no limit.
TEST_F(Layout, OnConstrainedResizeIsAskedOnEveryResizeAndWhatItSetsHolds) {
    TForm* form = Form(400, 300);
    auto* c = Child<TPanel>(form, 0, 0, 100, 50);
    c->Constraints()->MinHeight = 30;
    int asked = 0;
    std::vector<int> seen;
    // Installed after the panel got its first bounds, so the count starts with the SetBounds
    // below.
    c->OnConstrainedResize = [&](TObject* sender, int& minW, int& minH, int& maxW, int& maxH) {
        EXPECT_EQ(sender, c);
        ++asked;
        // Noted before the handler changes anything, so it holds the limits as offered: the
        // control's own minimum height of 30 and nothing else.
        seen = {minW, minH, maxW, maxH};
        maxW = 120;
    };
    // Asks for 400 x 10. The handler's maximum gives 120, and the control's own minimum, which the
    // handler left alone, gives 30.
    c->SetBounds(0, 0, 400, 10);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(seen, (std::vector<int>{0, 30, 0, 0}));
    EXPECT_EQ(c->BoundsRect(), Bounds(0, 0, 120, 30));
    EXPECT_EQ(c->Constraints()->MaxWidth, 0) << "the handler's value holds for the resize only";

    // Alignment to the top would give the full 400, but the handler's 120 holds. How often it asks
    // is left open.
    c->SetAlign(alTop);
    EXPECT_GT(asked, 1) << "alignment asks too";
    EXPECT_EQ(c->Width(), 120);

    // The handler lifts every limit: 0 is none, and the alignment gives the whole width.
    c->OnConstrainedResize = [&](TObject*, int& minW, int& minH, int& maxW, int& maxH) {
        ++asked;
        // This also lifts the control's own minimum height of 30, which is why the height of 10 is
        // accepted below.
        minW = minH = maxW = maxH = 0;
    };
    form->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(c->Width(), 500);
    c->SetBounds(0, 0, 500, 10);
    EXPECT_EQ(c->Height(), 10);
}

// A limit set, changed or lifted later holds at once; the minimum and maximum keep each other
// in order, and a negative limit is none.
TEST_F(Layout, ALimitChangedLaterHoldsAtOnce) {
    TForm* form = Form(400, 300);
    auto* c = Child<TPanel>(form, 0, 0, 200, 100);
    // Counts the resizes that really happen, so that a change of limits which leaves the size
    // alone can be told from one that moves an edge.
    int resized = 0;
    c->OnResize = [&](TObject*) { ++resized; };
    struct Step {
        const char* what;
        std::function<void(TSizeConstraints*)> change;
        // The size and the width limits expected after the step, not the values it sets.
        int w, h;
        int minW, maxW;
    };
    // The steps build on one another, from 200 x 100. A maximum of 150 narrows the panel; a
    // minimum of 180 lifts that maximum to 180 and widens the panel; a maximum of 90 then pulls
    // the minimum down to 90. The limit set last wins. Keep the order, as each expected value
    // rests on the step before.
    const Step steps[] = {
        {"maximum width below the width", [](TSizeConstraints* k) { k->MaxWidth = 150; }, 150, 100, 0, 150},
        {"minimum height above the height", [](TSizeConstraints* k) { k->MinHeight = 120; }, 150, 120, 0, 150},
        {"minimum width above the maximum raises it", [](TSizeConstraints* k) { k->MinWidth = 180; }, 180, 120, 180, 180},
        {"maximum width below the minimum lowers it", [](TSizeConstraints* k) { k->MaxWidth = 90; }, 90, 120, 90, 90},
        {"limits lifted: the size stays", [](TSizeConstraints* k) { k->MinWidth = 0, k->MaxWidth = 0; }, 90, 120, 0, 0},
        {"a negative limit is none", [](TSizeConstraints* k) { k->MaxWidth = -5; }, 90, 120, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change(c->Constraints());
        EXPECT_EQ(c->Width(), s.w);
        EXPECT_EQ(c->Height(), s.h);
        EXPECT_EQ(int(c->Constraints()->MinWidth), s.minW);
        EXPECT_EQ(int(c->Constraints()->MaxWidth), s.maxW);
    }
    // The first four steps each change the width or the height. Lifting the limits and setting a
    // negative one leave 90 x 120 as it is, so they must not report a resize.
    EXPECT_EQ(resized, 4) << "one resize for each change that moved an edge";

    // Copied limits hold at once too, and the form keeps its own.
    TSizeConstraints small;
    // These limits belong to no control, so setting them resizes nothing until they are handed
    // over.
    small.MaxWidth = 60, small.MaxHeight = 40;
    c->SetConstraints(&small);
    EXPECT_EQ(c->BoundsRect(), Bounds(0, 0, 60, 40));
    // The form takes the same values and shrinks to 60 x 40, while the panel's own limits must
    // stay in force.
    form->SetConstraints(&small);
    EXPECT_EQ(form->Width(), 60);
    EXPECT_EQ(form->Height(), 40);
    EXPECT_EQ(int(c->Constraints()->MaxWidth), 60);
}

TEST(BiDiMode, FlagsAndAlignmentOnlyUnderARightToLeftLocale) {
    struct TCase {
        bool MiddleEast;
        TBiDiMode Mode;
        unsigned In, Out;
        bool Alignment, Reading;
    };
    // Without a Middle East locale the mode has no effect. With it, bdRightToLeft swaps left and
    // right, leaves centre alone and adds the reading flag; the other two right-to-left modes only
    // add that flag. DT_LEFT is 0, so a swapped DT_RIGHT leaves DT_RTLREADING alone.
    const TCase cases[] = {
        {false, bdRightToLeft, DT_LEFT, DT_LEFT, false, false},
        {true, bdLeftToRight, DT_RIGHT, DT_RIGHT, false, false},
        {true, bdRightToLeft, DT_LEFT | DT_WORDBREAK, DT_RIGHT | DT_WORDBREAK | DT_RTLREADING, true, true},
        {true, bdRightToLeft, DT_RIGHT, DT_RTLREADING, true, true},
        {true, bdRightToLeft, DT_CENTER, DT_CENTER | DT_RTLREADING, true, true},
        {true, bdRightToLeftNoAlign, DT_LEFT, DT_RTLREADING, false, true},
        {true, bdRightToLeftReadingOnly, DT_RIGHT, DT_RIGHT | DT_RTLREADING, false, true},
    };
    // The locale record is shared by the whole program, so its old value is put back at the end.
    // The checks in the loop are EXPECTs, which let a failing case run on to that line.
    const bool saved = SysLocale().MiddleEast;
    // No owner, parent or window is needed: the answers come from the mode and the locale.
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
