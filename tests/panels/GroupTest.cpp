// The styler's looks and the group's arrangement.
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

// These tests drive the styler and the panel group through live controls on a form. The styler
// part follows a style from the settings object out to an attached panel, and lastly deletes the
// styler while that panel still points at it. The group part fills a group with panels, lets it
// arrange them, and compares positions and scroll range with hand-computed sums built on a margin
// of 8. Changing a panel's height or visibility is followed by ArrangeControls or
// ChildPanelChanged before the result is read, while adding, moving and collapsing are expected to
// re-arrange by themselves.
class PanelStyler : public PanelTest {};

TEST_F(PanelStyler, StylesWriteTheirColumnsAndReachThePanels) {
    auto* styler = new TVekPanelStyler(Form());
    TVekPanelSettings* s = styler->Settings();
    EXPECT_EQ(s->Get().Color, TColor(0xFFFFFF)) << "a new styler holds psXP";
    EXPECT_EQ(s->Caption()->ColorTo(), TColor(0xFF0000));
    EXPECT_EQ(s->Font()->Name(), "Verdana");

    TVekPanel* p = NewPanel(0, 0, 100, 100);
    p->SetStyler(styler);
    EXPECT_EQ(p->Color(), TColor(0xFFFFFF));
    EXPECT_TRUE(p->BorderShadow());

    int changes = 0;
    // Wraps the handler already on the settings instead of dropping it: the init-capture copies it
    // before the assignment takes effect. The forward matters, because the checks on p below need
    // the change to go on past the counter.
    s->OnChange = [&, inner = s->OnChange](TObject* o) {
        ++changes;
        inner(o);
    };
    styler->SetStyle(diVUR);
    EXPECT_EQ(changes, 1) << "one update for the whole column";
    EXPECT_EQ(p->Caption()->ShadeType(), stRMetal);
    EXPECT_TRUE(p->Caption()->Visible());
    styler->SetStyle(psFlat);
    EXPECT_EQ(s->Caption()->ShadeGrain(), 32);
    EXPECT_EQ(s->Caption()->ShadeLight(), 255);
    EXPECT_TRUE(s->Caption()->Visible()) << "psFlat leaves what diVUR set";
    EXPECT_EQ(p->Color(), clBtnFace);

    styler->SetStyle(psClassic);
    EXPECT_FALSE(p->Caption()->Visible());
    EXPECT_EQ(p->BevelOuter(), bvRaised);
    styler->SetStyle(psOffice2003Olive);
    EXPECT_EQ(p->Color(), TColor(0xCFF0EA));
    EXPECT_EQ(p->StatusBar()->ColorTo(), TColor(0xD3E4E3));

    styler->SetAutoThemeAdapt(true);
    // Perform hands the message straight to the notifier window, so no real theme change is
    // needed.
    styler->NotifierWindow()->Perform(WM_THEMECHANGED);
    EXPECT_EQ(styler->Style(), psXP) << "no colour scheme here";
    // The styler goes first while p is still attached, so p has to let go of its pointer or it
    // would dangle.
    delete styler;
    EXPECT_EQ(p->Styler(), nullptr);
}

// ---- Group --------------------------------------------------------------------------------
class PanelGroup : public PanelTest {
protected:
    TVekPanelGroup* Group(int w, int h) {
        auto* g = NewPanel<TVekPanelGroup>(0, 0, w, h);
        return g;
    }
    // Panels of the given heights, made by the test and placed in order of their tops.
    std::vector<TVekPanel*> Place(TVekPanelGroup* g, std::initializer_list<int> heights) {
        // The tops 0, 100, 200 serve only to fix the order; ArrangeControls then replaces them,
        // and the width of 50 as well.
        std::vector<TVekPanel*> list;
        int top = 0;
        for (int h : heights) {
            auto* p = Child<TVekPanel>(g, 0, top, 50, h);
            top += 100;
            list.push_back(p);
        }
        g->ArrangeControls();
        return list;
    }
};

struct Layout {
    int columns;
    std::vector<int> lefts, tops, widths;
};

TEST_F(PanelGroup, OneAndTwoColumns) {
    // One column: the width is 200 - 2 x 8 = 184, and the tops are 8, 8 + 50 + 8 = 66 and 66 + 60
    // + 8 = 134. Two columns: the third panel opens a second row below the taller of the first
    // two, at 8 + 60 + 8 = 76.
    for (const Layout& k : {Layout{1, {8, 8, 8}, {8, 66, 134}, {184, 184, 184}},
                            Layout{2, {8, 104, 8}, {8, 8, 76}, {92, 92, 92}}}) {
        TVekPanelGroup* g = Group(200, 400);
        g->SetColumns(k.columns);
        auto ps = Place(g, {50, 60, 70});
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ps[i]->Left(), k.lefts[i]) << k.columns << " " << i;
            EXPECT_EQ(ps[i]->Top(), k.tops[i]) << k.columns << " " << i;
            EXPECT_EQ(ps[i]->Width(), k.widths[i]) << k.columns << " " << i;
        }
        EXPECT_FALSE(g->ScrollBar()->Visible());
        // Zero columns is refused and the former count stays.
        g->SetColumns(0);
        EXPECT_EQ(g->Columns(), k.columns);
        delete g;
    }
}

TEST_F(PanelGroup, AHiddenPanelKeepsItsSlotButTakesNoHeight) {
    TVekPanelGroup* g = Group(200, 400);
    auto ps = Place(g, {50, 60, 70});
    // The hidden panel is still given top 66, but the next one starts at 66 too instead of 134. In
    // the narrow group 10 - 16 would be -6, which is held at 0.
    ps[1]->SetVisible(false);
    g->ArrangeControls();
    EXPECT_EQ(ps[1]->Top(), 66);
    EXPECT_EQ(ps[2]->Top(), 66);
    TVekPanelGroup* narrow = Group(10, 100);
    auto qs = Place(narrow, {20});
    EXPECT_EQ(qs[0]->Width(), 0) << "never a negative width";
}

TEST_F(PanelGroup, ScrollBarFollowsTheNeededHeight) {
    TVekPanelGroup* g = Group(200, 150);
    auto ps = Place(g, {50, 60, 70});
    g->ChildPanelChanged(nullptr);
    ASSERT_TRUE(g->ScrollBar()->Visible()) << "8 + 58 + 68 + 78 = 212 > 150";
    EXPECT_EQ(g->ScrollBar()->Max(), 212);
    EXPECT_EQ(g->ScrollBar()->PageSize(), 150);
    // The bar became visible after the first arrangement, so a second one is run to see the panels
    // make room: two margins of 8 and 16 for the bar leave 168.
    g->ArrangeControls();
    EXPECT_EQ(ps[0]->Width(), 200 - 16 - 16);
    g->ScrollBar()->SetPosition(20);
    EXPECT_EQ(ps[0]->Top(), 8 - 20);
    g->ScrollBar()->SetPosition(500);
    EXPECT_EQ(g->ScrollBar()->Position(), 212 - 150) << "pulled back to the last page";
    // The wheel delta is a signed 16-bit value in the high word. The cast to Word comes before the
    // shift so that the sign bits of -120 do not spill above bit 31.
    g->Perform(WM_MOUSEWHEEL, WPARAM(Word(-WHEEL_DELTA)) << 16, 0);

    // Two columns need the rows the arrangement makes: the second row starts at 8 + 60 + 8
    // and its panel reaches 70 + 8 further.
    g->SetColumns(2);
    g->ChildPanelChanged(nullptr);
    EXPECT_TRUE(g->ScrollBar()->Visible());
    // The sum is 154, just 4 over the client height of 150, so the bar stays. A sum that ignored
    // the columns would give 212 again.
    EXPECT_EQ(g->ScrollBar()->Max(), 8 + 60 + 8 + 70 + 8);
    ps[2]->SetCollaps(false);
    ps[2]->SetHeight(20);
    g->ChildPanelChanged(ps[2]);
    EXPECT_FALSE(g->ScrollBar()->Visible()) << "8 + 68 + 28 fits";
}

TEST_F(PanelGroup, ItsOwnPanelsAndCheckedIndexes) {
    TVekPanelGroup* g = Group(200, 400);
    // The default panel is edited before AddPanel, since the new panels take their height from it.
    g->DefaultPanel()->Edit([](TVekPanelSettings::Values& v) { v.Height = 40; });
    TCustomVekPanel* a = g->AddPanel();
    TCustomVekPanel* b = g->AddPanel();
    EXPECT_EQ(g->GetPanelCount(), 2);
    EXPECT_EQ(a->Height(), 40);
    EXPECT_EQ(b->Top(), 8 + 40 + 8);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_THROW(g->GetPanel(2), EListError);
    EXPECT_THROW(g->GetPanel(-1), EListError);
    EXPECT_THROW(g->SetPanel(5, a), EListError);
    EXPECT_THROW(g->MovePanel(0, 2), EListError);
    EXPECT_THROW(g->InsertPanel(3), EListError);
    // Unlike the calls above, RemovePanel ignores an index outside the list, on either side, and
    // the count stays 2.
    g->RemovePanel(-1);
    g->RemovePanel(2);
    EXPECT_EQ(g->GetPanelCount(), 2);
    g->MovePanel(1, 0);
    EXPECT_EQ(g->GetPanel(0), b);
    EXPECT_LT(b->Top(), a->Top());

    // A panel freed by its close button leaves the list.
    b->Caption()->SetVisible(true);
    b->Caption()->SetCloseButton(true);
    b->SetFreeOnClose(true);
    TFreeWatcher watch(b);
    // The point lies inside the close cross, 8 left of the right edge. The press alone frees b, so
    // no release may follow through that pointer.
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(b->ClientWidth() - 8, 6));
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_EQ(g->GetPanelCount(), 1);
    EXPECT_EQ(g->GetPanel(0), a);
    EXPECT_EQ(a->Index(), 0);

    // Panels placed by others are not the group's to free.
    auto* other = new TVekPanel(nullptr);
    other->SetParent(g);
    // InitPanels picks up child panels that did not come through AddPanel: a and other make 2.
    g->InitPanels();
    EXPECT_EQ(g->GetPanelCount(), 2);
    // Taking other out of the group before the group is deleted leaves it to the test, which frees
    // it at the end.
    other->SetParent(nullptr);
    delete g;
    EXPECT_EQ(other->Parent(), nullptr);
    delete other;
}

TEST_F(PanelGroup, CollapsingMovesThePanelsBelowAtEachStep) {
    TVekPanelGroup* g = Group(200, 400);
    auto ps = Place(g, {100, 50});
    ps[0]->Caption()->SetVisible(true);
    ps[0]->SetCollapsSteps(2);
    ps[0]->SetCollapsDelay(0);
    std::vector<int> tops;
    ps[1]->OnResize = nullptr;
    // The handler records where the lower panel stands at the moment the upper one resizes. Two
    // steps from 100 to the caption's 20 are 40 each, so the second call still sees the layout for
    // height 60, with the lower panel at 76. Both OnResize handlers are set by the test, so the
    // group has to follow without them.
    ps[0]->OnResize = [&](TObject*) { tops.push_back(ps[1]->Top()); };
    ps[0]->SetCollaps(true);
    // 100 -> 60 -> 20: after the first step the panel below had followed.
    ASSERT_EQ(tops.size(), 2u);
    EXPECT_EQ(tops[1], 8 + 60 + 8);
    EXPECT_EQ(ps[1]->Top(), 8 + 20 + 8);
    g->OpenAllPanels();
    EXPECT_EQ(ps[1]->Top(), 8 + 100 + 8);
}

}  // namespace
