// The library's bars laid over standard controls' own: where they lie and when they show,
// steps that show the host's result, thumbs past the 16-bit word, hiding, and freeing.
#include "platform/controls/ComCtrls.h"
#include "skin/Zo_controls_std.h"
#include "SkinFixture.h"

namespace {

class InPlace : public SkinControlsTest {
protected:
    void TearDown() override {
        ZoGetScrollBarInfo = &GetScrollBarInfo;
        SkinControlsTest::TearDown();
    }
    template <class C>
    C* Host(int l, int t, int w, int h) {
        C* c = Child<C>(Form(400, 300, true), l, t, w, h);
        qtdrv::ProcessEvents();
        return c;
    }
    TZoCustomStringGrid* BigGrid(int rows = 65536, int cols = 2) {
        auto* g = Host<TZoCustomStringGrid>(10, 10, 200, 150);
        g->SetColCount(cols);
        g->SetRowCount(rows);
        qtdrv::ProcessEvents();
        return g;
    }
    // The host's own bar, in the form's client coordinates.
    static TRect HostBar(TWinControl* host, int id) {
        SCROLLBARINFO info;
        EXPECT_TRUE(GetScrollBarInfo(host->Handle(), id, &info));
        if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) return {};
        const TPoint tl = host->Parent()->ScreenToClient({info.rcScrollBar.Left, info.rcScrollBar.Top});
        return Bounds(tl.X, tl.Y, info.rcScrollBar.Width(), info.rcScrollBar.Height());
    }
    static int NativePos(TWinControl* host, int bar) {
        SCROLLINFO si;
        si.fMask = SIF_POS;
        host->GetScrollInfo(bar, si);
        return si.nPos;
    }
    template <class C>
    static TZoInplaceScrollBar* Vert(C* host) { return host->SubScrollBar()->VertBar(); }
    template <class C>
    static TZoInplaceScrollBar* Horz(C* host) { return host->SubScrollBar()->HorzBar(); }
};

// Over a grid of 65,536 rows the vertical bar covers the grid's own, above the grid; the
// horizontal one stays hidden while the columns fit, and shows once they do not.
TEST_F(InPlace, GridBarsLieOverTheHostsBars) {
    TZoCustomStringGrid* g = BigGrid();
    TZoInplaceScrollBar* v = Vert(g);
    ASSERT_TRUE(v->Visible());
    EXPECT_EQ(v->Parent(), Form());
    EXPECT_EQ(v->BoundsRect(), HostBar(g, OBJID_VSCROLL));
    EXPECT_EQ(v->BoundsRect(), (TRect{10 + 200 - 2 - 16, 12, 10 + 200 - 2, 10 + 150 - 2}));
    EXPECT_FALSE(Horz(g)->Visible());
    // Later siblings lie above earlier ones: the bar must come after the grid.
    int gridAt = -1, barAt = -1;
    for (int i = 0; i < Form()->ControlCount(); ++i) {
        if (Form()->Controls(i) == g) gridAt = i;
        if (Form()->Controls(i) == v) barAt = i;
    }
    EXPECT_GT(barAt, gridAt);
    EXPECT_EQ(v->Face()->Min(), 0);
    EXPECT_EQ(v->Face()->Max(), 65534);
    EXPECT_EQ(v->Face()->PageSize(), g->VisibleRowCount());
    EXPECT_EQ(v->Face()->Position(), 0);

    g->SetColCount(40);
    qtdrv::ProcessEvents();
    EXPECT_TRUE(Horz(g)->Visible());
    EXPECT_EQ(Horz(g)->BoundsRect(), HostBar(g, OBJID_HSCROLL));
    EXPECT_EQ(v->BoundsRect(), HostBar(g, OBJID_VSCROLL)) << "shortened by the corner";
}

TEST_F(InPlace, HostWithoutBarsShowsNoneUntilItsContentGrows) {
    TZoCustomStringGrid* g = BigGrid(3);
    EXPECT_FALSE(Vert(g)->Visible());
    EXPECT_FALSE(Horz(g)->Visible());
    g->SetRowCount(500);
    qtdrv::ProcessEvents();
    EXPECT_TRUE(Vert(g)->Visible());
}

// Each step the face makes goes to the grid; line steps show where the grid went whatever
// the face's own SmallChange says.
TEST_F(InPlace, StepsGoToTheGridAndTheFaceShowsItsResult) {
    TZoCustomStringGrid* g = BigGrid();
    TZoCustomScrollBar* face = Vert(g)->Face();
    face->SmallChange = 7;
    const int page = g->VisibleRowCount();
    struct Case {
        Word key;
        int top;  // the grid's top row after the step
    };
    const Case cases[] = {{VK_DOWN, 2}, {VK_DOWN, 3}, {VK_UP, 2}, {VK_NEXT, 2 + page},
                          {VK_END, 65536 - page}, {VK_HOME, 1}};
    for (const Case& k : cases) {
        Word key = k.key;
        face->ImitateKeyDown(key, {});
        EXPECT_EQ(g->TopRow(), k.top) << k.key;
        // Page and end steps show what the face proposed until the grid's next paint.
        qtdrv::ProcessEvents();
        EXPECT_EQ(face->Position(), NativePos(g, SB_VERT)) << k.key;
        EXPECT_EQ(face->Position(), k.top - 1) << k.key;
    }
    // The arrow button, pressed and released.
    const TRect down = face->GetRightBottomBtnRect();
    const int x = (down.Left + down.Right) / 2, y = (down.Top + down.Bottom) / 2;
    face->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    face->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y));
    EXPECT_EQ(g->TopRow(), 2);
    EXPECT_EQ(face->Position(), 1);
}

// Dragging the thumb moves the grid along, past the 32,767 a message's word can carry.
TEST_F(InPlace, ThumbDragMovesTheGridPastTheWord) {
    TZoCustomStringGrid* g = BigGrid();
    TZoCustomScrollBar* face = Vert(g)->Face();
    const TRect s = face->GetSliderRect();
    const int x = (s.Left + s.Right) / 2, y0 = s.Top + 1;
    const int track = face->GetRightBottomBtnRect().Top - face->GetLeftTopBtnRect().Bottom;
    face->Perform(WM_MOUSEMOVE, 0, MakeLParam(x, y0));
    face->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y0));
    for (int part : {2, 3, 4}) {
        // A quarter of the track at a time: the middle lies past 32,767.
        const int y = y0 + track * part / 5;
        face->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y));
        EXPECT_EQ(g->TopRow() - 1, face->Position()) << part;
        if (part >= 3) EXPECT_GT(face->Position(), 32767) << part;
    }
    const int dragged = face->Position();
    face->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y0 + track * 4 / 5));
    EXPECT_EQ(g->TopRow() - 1, dragged);
    EXPECT_EQ(NativePos(g, SB_VERT), dragged);
}

// Hiding the host hides both bars at once; showing shows both until the host's next paint
// or erase reads its own bars again.
TEST_F(InPlace, HidingAndShowingTheHost) {
    TZoCustomStringGrid* g = BigGrid();
    g->SetVisible(false);
    EXPECT_FALSE(Vert(g)->Visible());
    EXPECT_FALSE(Horz(g)->Visible());
    g->SetVisible(true);
    EXPECT_TRUE(Vert(g)->Visible());
    EXPECT_TRUE(Horz(g)->Visible());
    qtdrv::ProcessEvents();
    g->Perform(WM_ERASEBKGND, 0, 0);
    EXPECT_TRUE(Vert(g)->Visible());
    EXPECT_FALSE(Horz(g)->Visible());
}

TEST_F(InPlace, WithoutTheBarLookupTheBarsStayHidden) {
    ZoGetScrollBarInfo = nullptr;
    TZoCustomStringGrid* g = BigGrid();
    g->Perform(WM_ERASEBKGND, 0, 0);
    EXPECT_FALSE(Vert(g)->Visible());
    EXPECT_FALSE(Horz(g)->Visible());
}

// Freeing the host takes its bars off the parent, whichever goes first when the parent
// itself is freed.
TEST_F(InPlace, NoBarOutlivesItsHost) {
    TForm* form = Form(400, 300, true);
    const int before = form->ControlCount();
    TZoCustomStringGrid* g = BigGrid();
    TFreeWatcher vert(Vert(g)), horz(Horz(g));
    EXPECT_EQ(form->ControlCount(), before + 3);
    delete g;
    EXPECT_EQ(vert.Freed + horz.Freed, 2);
    EXPECT_EQ(form->ControlCount(), before);
    qtdrv::ProcessEvents();

    // The parent frees its children from the last: the bars (raised above the host) first.
    auto* memo = Host<TZoCustomMemo>(10, 10, 150, 100);
    TFreeWatcher memoVert(Vert(memo));
    memo->Lines()->Add("x");
    qtdrv::ProcessEvents();
    delete form_;
    form_ = nullptr;
    EXPECT_EQ(memoVert.Freed, 1);
}

// A host whose bar is freed on its own (by code that walks the parent's children) keeps no
// pointer to it.
TEST_F(InPlace, ABarFreedAloneIsForgotten) {
    TZoCustomStringGrid* g = BigGrid();
    delete Vert(g);
    EXPECT_EQ(g->SubScrollBar()->VertBar(), nullptr);
    g->SetRowCount(70000);
    g->Perform(WM_ERASEBKGND, 0, 0);
    delete g;
}

// A memo's own bar scrolls by lines; the face follows wheel and keys too (the bar changes
// without a message to the memo).
TEST_F(InPlace, MemoLinesAndItsOwnScrolling) {
    auto* m = Host<TZoCustomMemo>(10, 10, 200, 120);
    m->SetScrollBars(ssVertical);
    for (int i = 0; i < 300; ++i) m->Lines()->Add(Format("line %d", i));
    qtdrv::ProcessEvents();
    TZoInplaceScrollBar* v = Vert(m);
    ASSERT_TRUE(v->Visible());
    EXPECT_EQ(v->BoundsRect(), HostBar(m, OBJID_VSCROLL));
    EXPECT_FALSE(Horz(m)->Visible());
    TZoCustomScrollBar* face = v->Face();
    Word key = VK_DOWN;
    face->ImitateKeyDown(key, {});
    EXPECT_EQ(NativePos(m, SB_VERT), 1);
    EXPECT_EQ(face->Position(), 1);
    key = VK_NEXT;
    face->ImitateKeyDown(key, {});
    EXPECT_GT(NativePos(m, SB_VERT), 1);
    EXPECT_EQ(face->Position(), NativePos(m, SB_VERT));
    // The memo scrolled by itself (a wheel, a key): the face follows.
    SCROLLINFO si;
    si.fMask = SIF_POS;
    si.nPos = 250;
    m->SetScrollInfo(SB_VERT, si, true);
    EXPECT_EQ(face->Position(), NativePos(m, SB_VERT));
    EXPECT_GT(face->Position(), 200);
}

// A list view is scrolled by the distance to where the face is going.
TEST_F(InPlace, ListViewIsScrolledByTheDifference) {
    auto* lv = Host<TZoCustomListView>(10, 10, 160, 120);
    lv->Items()->BeginUpdate();
    for (int i = 0; i < 400; ++i) lv->Items()->Add(Format("item %d", i));
    lv->Items()->EndUpdate();
    qtdrv::ProcessEvents();
    TZoInplaceScrollBar* v = Vert(lv);
    ASSERT_TRUE(v->Visible());
    EXPECT_EQ(v->BoundsRect(), HostBar(lv, OBJID_VSCROLL));
    TZoCustomScrollBar* face = v->Face();
    ASSERT_GT(face->PageSize(), 0);
    Word key = VK_NEXT;
    face->ImitateKeyDown(key, {});
    EXPECT_EQ(NativePos(lv, SB_VERT), face->PageSize());
    EXPECT_EQ(face->Position(), face->PageSize());
    key = VK_HOME;
    face->ImitateKeyDown(key, {});
    EXPECT_EQ(NativePos(lv, SB_VERT), 0);
    // The view scrolled by its own request: the face follows.
    EXPECT_TRUE(lv->Scroll(0, 100));
    EXPECT_EQ(face->Position(), 100);
}

}  // namespace
