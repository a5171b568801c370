// The control bar: bands in rows, snapping to rows, wrapping and shrinking a long row, bands
// dragged by their grabber to another place or row, torn off into a floating host and
// docked back, and row arithmetic at the largest row size. The tool bar: speed buttons and
// dividers sized along the bar, in a row or a column.
#include <climits>

#include "platform/controls/DockHost.h"
#include "platform/controls/ExtCtrls.h"
#include "skin/ZoControlBar.h"
#include "skin/ZoSpeedButton.h"
#include "SkinFixture.h"

namespace {

class ControlBar : public SkinControlsTest, public ControlPicture {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        form = Form(600, 400, true);
        bar = new TZoCustomControlBar(form);
        bar->SetBounds(0, 0, 300, 50);
        bar->SetParent(form);
        qtdrv::ProcessEvents();
    }
    // A tool bar of the given width and height placed at (x, y) before it joins the bar.
    TZoCustomToolBar* Band(int w, int h = 22, int x = 0, int y = 0, int minWidth = 0) {
        auto* t = new TZoCustomToolBar(form);
        t->Constraints()->MinWidth = minWidth;
        t->SetBounds(x, y, w, h);
        t->SetDragKind(dkDock);
        t->SetParent(bar);
        return t;
    }
    int MainItems() const {
        int n = 0;
        for (const auto& it : bar->Items()) n += !it->ParentItem;
        return n;
    }
    // The pointer at a screen point; the toolkit's move for it is taken in before a test's
    // messages, as no button is down for it.
    static void PointAt(TPoint p) {
        SetCursorPos(p.X, p.Y);
        qtdrv::ProcessEvents();
    }
    void Press(int x, int y) { bar->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y)); }
    void Move(int x, int y) { bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(x, y)); }
    void Release(int x, int y) { bar->Perform(WM_LBUTTONUP, 0, MakeLParam(x, y)); }
    // Presses the band's grabber and drags it by (dx, dy).
    void DragBand(TControl* c, int dx, int dy) {
        const int x = c->Left() - 6, y = c->Top() + 3;
        PointAt(bar->ClientToScreen({x, y}));
        Press(x, y);
        Move(x + dx / 2, y + dy / 2);
        Move(x + dx, y + dy);
        Release(x + dx, y + dy);
    }
    TForm* form = nullptr;
    TZoCustomControlBar* bar = nullptr;
};

TEST_F(ControlBar, BandsLineUpInARowAfterTheirGrabbersAndTheBarFitsThem) {
    auto* a = Band(60);
    auto* b = Band(40, 22, 200, 0);
    EXPECT_EQ(a->BoundsRect(), Bounds(11, 2, 60, 22)) << "grabber 11, top inset 2";
    EXPECT_EQ(b->BoundsRect(), Bounds(200, 2, 40, 22)) << "a band keeps its place in the row";
    ASSERT_EQ(bar->Items().size(), 2u);
    EXPECT_TRUE(bar->Items()[0]->Break);
    EXPECT_FALSE(bar->Items()[1]->Break);
    EXPECT_EQ(bar->Height(), 26) << "auto size: one row of 22 + 4";
    EXPECT_EQ(bar->HitTest(5, 5), a);
    EXPECT_EQ(bar->HitTest(205, 20), b);
    EXPECT_EQ(bar->HitTest(150, 5), nullptr);

    // A band below the first row's middle starts a row of its own.
    auto* c = Band(50, 22, 0, 30);
    EXPECT_EQ(c->Top(), 26 + 2);
    EXPECT_EQ(bar->Height(), 52);
    EXPECT_EQ(MainItems(), 3);

    // Hidden, its band takes no room; removed, its band goes.
    c->Hide();
    bar->ResetDockItems();
    EXPECT_EQ(bar->Height(), 26);
    delete b;
    EXPECT_EQ(MainItems(), 2);
    EXPECT_EQ(bar->FindPos(b), nullptr);
}

// The bar keeps its own size limits whichever way it is resized: from code, by its alignment
// on the form and when it fits itself to its bands. OnConstrainedResize is asked each time
// and what it sets holds; a limit set or lifted later holds at once.
TEST_F(ControlBar, TheBarKeepsItsSizeLimitsAndAsksOnConstrainedResize) {
    int asked = 0;
    bar->OnConstrainedResize = [&](TObject* sender, int&, int&, int& maxW, int&) {
        EXPECT_EQ(sender, bar);
        ++asked;
        maxW = 120;
    };
    bar->SetBounds(0, 0, 400, 50);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bar->Width(), 120) << "the handler's lower maximum holds";
    bar->SetAlign(alTop);
    EXPECT_GT(asked, 1);
    EXPECT_EQ(bar->BoundsRect().Left, 0);
    EXPECT_EQ(bar->Width(), 120) << "aligned to the top of a form 600 wide";

    bar->OnConstrainedResize = nullptr;
    bar->Constraints()->MaxWidth = 200;
    EXPECT_EQ(bar->Width(), 200) << "aligned, it takes what the new limit lets it";
    // Auto-size: one row of a 40-pixel band wants 44, the limit gives 30.
    bar->Constraints()->MaxHeight = 30;
    Band(60, 40);
    EXPECT_EQ(bar->Height(), 30);
    bar->Constraints()->MaxHeight = 0;
    EXPECT_EQ(bar->Height(), 44) << "0 is no limit: the bar fits its band again";
    bar->Constraints()->MinHeight = 60;
    EXPECT_EQ(bar->Height(), 60);
}

TEST_F(ControlBar, RowSnapTakesWholeRowsAndAMovedBandSpansTheRowsItNeeds) {
    // Docked new, a 40-pixel control gets one 26-pixel row (44 / 26 = 1).
    bar->SetRowSnap(true);
    auto* a = Band(60, 40);
    ASSERT_EQ(bar->Items().size(), 1u);
    EXPECT_EQ(bar->Items()[0]->RowCount, 1);
    EXPECT_EQ(bar->Items()[0]->Height, 26);
    EXPECT_EQ(a->Height(), 22);

    // Moved, it spans the rows its 44 pixels need: two, 52 pixels.
    bar->SetRowSnap(false);
    a->SetHeight(40);
    EXPECT_EQ(a->Height(), 40);
    bar->SetRowSnap(true);
    bar->DoAlignControl(a);
    ASSERT_EQ(bar->Items().size(), 2u);
    const TZoDockItem* main = bar->FindPos(a);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->RowCount, 2);
    ASSERT_NE(main->SubItem, nullptr);
    EXPECT_EQ(main->SubItem->ParentItem, main);
    EXPECT_EQ(main->SubItem->Y, 26);
    EXPECT_EQ(a->Height(), 52 - 4);
    EXPECT_EQ(bar->Height(), 52);
}

TEST_F(ControlBar, ALongRowWrapsItsLastBandOrShrinksALoneBand) {
    bar->SetWidth(200);
    for (int i = 0; i < 3; ++i) Band(60, 22, 11 + 73 * i, 0, 60);
    // 3 x 73 > 200: the last band goes to a new row.
    ASSERT_EQ(bar->ControlCount(), 3);
    EXPECT_EQ(bar->Controls(0)->Top(), 2);
    EXPECT_EQ(bar->Controls(1)->Top(), 2);
    EXPECT_EQ(bar->Controls(1)->Left(), 73 + 11);
    EXPECT_EQ(bar->Controls(2)->Top(), 26 + 2);
    EXPECT_EQ(bar->Controls(2)->Left(), 11);
    EXPECT_EQ(bar->Height(), 52);

    struct Case {
        int minWidth;
        int band;  // the band's width in a bar 100 wide
    } cases[] = {{0, 100}, {40, 100}, {120, 133}};
    for (Case k : cases) {
        SCOPED_TRACE(k.minWidth);
        while (bar->ControlCount()) delete bar->Controls(0);
        bar->SetWidth(100);
        auto* t = new TZoCustomToolBar(form);
        t->Constraints()->MinWidth = k.minWidth;
        t->SetBounds(0, 0, 150, 22);
        t->SetParent(bar);
        const TZoDockItem* it = bar->FindPos(t);
        ASSERT_NE(it, nullptr);
        EXPECT_EQ(it->TempWidth, k.band) << "shrunk to the bar, not below the minimum + 13";
        EXPECT_EQ(it->TempX, 0);
        EXPECT_EQ(t->Width(), 150) << "the control keeps its width";
    }
}

TEST_F(ControlBar, DraggingABandLeftOfAnotherSwapsThemAndBelowTheRowsStartsARow) {
    auto* a = Band(60);
    auto* b = Band(60, 22, 73, 0);
    ASSERT_EQ(b->Left(), 84);
    int moves = 0;
    bar->OnBandMove = [&](TObject*, TControl*, TRect&) { ++moves; };
    DragBand(b, -80, 0);
    EXPECT_GT(moves, 0);
    EXPECT_EQ(b->Left(), 11);
    EXPECT_EQ(a->Left(), 84);
    EXPECT_EQ(a->Top(), b->Top());
    EXPECT_EQ(bar->DraggedControl(), nullptr);
    EXPECT_FALSE(bar->MouseCapture());

    DragBand(a, 0, 40);
    EXPECT_EQ(a->Top(), 26 + 2);
    EXPECT_EQ(b->BoundsRect(), Bounds(11, 2, 60, 22));
    EXPECT_EQ(bar->Height(), 52);

    // OnBandMove may hold a band where it likes.
    bar->OnBandMove = [&](TObject*, TControl* c, TRect& r) {
        if (c == a) r = Bounds(150, r.Top, r.Width(), r.Height());
    };
    bar->ResetDockItems();
    EXPECT_EQ(a->Left(), 161);
}

TEST_F(ControlBar, ABandDraggedOutOfTheBarFloatsAndDocksBackFromItsHost) {
    auto* a = Band(60);
    auto* b = Band(60, 22, 73, 0);
    TObject* docked = nullptr;
    b->OnEndDock = [&](TObject*, TObject* target, int, int) { docked = target; };

    // Further out than its height (22): the platform's dock drag takes it.
    const int x = b->Left() - 6, y = 5;
    PointAt(bar->ClientToScreen({x, y}));
    Press(x, y);
    Move(x, y + 20);
    EXPECT_FALSE(b->Dragging()) << "still near the bar";
    Move(x, y + 80);
    ASSERT_TRUE(b->Dragging());
    const TPoint away = bar->ClientToScreen({400, 250});
    Move(bar->ScreenToClient(away).X, bar->ScreenToClient(away).Y);
    Release(bar->ScreenToClient(away).X, bar->ScreenToClient(away).Y);
    ASSERT_TRUE(b->Floating());
    auto* host = static_cast<TFloatDockForm*>(b->Parent());
    EXPECT_EQ(docked, host);
    EXPECT_EQ(MainItems(), 1);
    EXPECT_EQ(bar->FindPos(b), nullptr);
    EXPECT_EQ(a->Left(), 11);

    // Dragged by the host's grip over the bar, it docks and goes on as a band under the mouse.
    TFreeWatcher hostGone(host);
    const TPoint grip = host->ClientToScreen({20, 5});
    PointAt(grip);
    host->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 5));
    const TPoint over = bar->ClientToScreen({150, 10});
    const TPoint inHost = host->ScreenToClient(over);
    host->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(inHost.X, inHost.Y));
    EXPECT_EQ(b->Parent(), bar);
    EXPECT_EQ(docked, bar);
    EXPECT_FALSE(b->Dragging());
    qtdrv::ProcessEvents();  // the posted press picks the band up
    EXPECT_EQ(hostGone.Freed, 1);
    EXPECT_EQ(bar->DraggedControl(), b);
    EXPECT_TRUE(bar->MouseCapture());
    Move(b->Left() - 11 + 100, 5);
    Release(b->Left() - 11 + 100, 5);
    EXPECT_EQ(bar->DraggedControl(), nullptr);
    EXPECT_EQ(MainItems(), 2);
    EXPECT_EQ(b->Top(), a->Top());
    EXPECT_GT(b->Left(), a->Left());

    // Released before the posted press came: the next bare move ends the band's drag.
    Press(b->Left() - 5, 5);
    ASSERT_EQ(bar->DraggedControl(), b);
    const int left = b->Left();
    bar->Perform(WM_MOUSEMOVE, 0, MakeLParam(left + 100, 5));
    EXPECT_EQ(bar->DraggedControl(), nullptr);
    EXPECT_FALSE(bar->MouseCapture());
    EXPECT_EQ(b->Left(), left);
}

TEST_F(ControlBar, CtrlOrADoubleClickTearsTheBandOffAndOnBandDragCanSayNo) {
    auto* a = Band(60);
    bool allow = false;
    bar->OnBandDrag = [&](TObject*, TControl* c, bool& drag) {
        EXPECT_EQ(c, a);
        drag = allow;
    };
    auto pressGrabber = [&](UINT msg) {
        PointAt(bar->ClientToScreen({4, 5}));
        bar->Perform(msg, MK_LBUTTON, MakeLParam(4, 5));
    };
    pressGrabber(WM_LBUTTONDOWN);
    bar->Perform(WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_FALSE(a->Dragging()) << "OnBandDrag said no";
    Release(4, 5);

    allow = true;
    pressGrabber(WM_LBUTTONDOWN);
    bar->Perform(WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(a->Dragging());
    a->EndDrag(false);
    EXPECT_EQ(a->Parent(), bar);

    pressGrabber(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(a->Dragging());
    a->EndDrag(true);
    EXPECT_EQ(a->Parent(), bar) << "dropped on the bar: docked where it was";

    pressGrabber(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(a->Dragging());
    Move(300, 300);
    Release(300, 300);
    EXPECT_TRUE(a->Floating());
}

TEST_F(ControlBar, RowArithmeticAtTheLargestRowSizeDoesNotOverflow) {
    bar->SetAutoSize(false);
    bar->SetRowSnap(true);
    bar->SetRowSize(0);
    EXPECT_EQ(bar->RowSize(), 26) << "out of range: ignored";
    bar->SetRowSize(INT_MAX);
    bar->OnBandInfo = [](TObject*, TControl*, TRect&, int&, int& rows) { rows = 3; };
    auto* a = Band(60, 40, 0, 100);
    const TZoDockItem* main = bar->FindPos(a);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->RowCount, 3);
    ASSERT_NE(main->SubItem, nullptr);
    ASSERT_NE(main->SubItem->SubItem, nullptr);
    EXPECT_EQ(main->SubItem->SubItem->SubItem, nullptr);
    for (const TZoDockItem* it = main; it; it = it->SubItem) {
        EXPECT_GE(it->Y, 0);
        EXPECT_EQ(it->Height, INT_MAX);
    }
    EXPECT_EQ(main->SubItem->Y, INT_MAX) << "clamped, not wrapped round";
    int w = 0, h = 0;
    bar->CanAutoSize(w, h);
    EXPECT_GT(h, 0);
}

TEST_F(ControlBar, ABandOfManyRowsIsDockedWithoutRecursion) {
    bar->SetAutoSize(false);
    bar->SetRowSnap(true);
    bar->SetRowSize(1);
    constexpr int kRows = 20000;
    bar->OnBandInfo = [](TObject*, TControl*, TRect&, int&, int& rows) { rows = kRows; };
    auto* a = Band(60, 22);
    ASSERT_EQ(int(bar->Items().size()), kRows);
    int n = 0, y = bar->FindPos(a)->Y;
    for (const TZoDockItem* it = bar->FindPos(a); it; it = it->SubItem, ++n) EXPECT_EQ(it->Y, y + n);
    EXPECT_EQ(n, kRows);
    EXPECT_EQ(a->Height(), kRows - 4);
    delete a;
    EXPECT_TRUE(bar->Items().empty());
}

TEST_F(ControlBar, BandsArePaintedWithAFrameAndAGrabber) {
    bar->SetColor(clBtnFace);
    auto* a = Band(60);
    a->SetColor(clBtnFace);
    std::vector<TRect> painted;
    bar->OnBandPaint = [&](TObject*, TControl*, TCanvas*, TRect& r, TBandPaintOptions&) { painted.push_back(r); };
    Paint(bar);
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), Bounds(0, 0, 73, 26));
    EXPECT_EQ(At(0, 0), Sys(clBtnHighlight)) << "raised frame";
    EXPECT_EQ(At(72, 25), Sys(clBtnShadow));
    EXPECT_EQ(At(3, 10), Sys(clBtnHighlight)) << "grip bar";
    EXPECT_EQ(At(5, 10), Sys(clBtnShadow));
    EXPECT_EQ(At(6, 10), Sys(clBtnHighlight)) << "second grip bar";
    EXPECT_EQ(At(150, 10), Sys(clBtnFace));

    bar->OnBandPaint = [&](TObject*, TControl*, TCanvas*, TRect&, TBandPaintOptions& o) { o = {}; };
    Paint(bar);
    EXPECT_EQ(At(0, 0), Sys(clBtnFace));
    EXPECT_EQ(At(3, 10), Sys(clBtnFace));
}

// ---- Tool bar -----------------------------------------------------------------------------
class ToolBar : public SkinControlsTest {
protected:
    TZoCustomToolBar* Bar() {
        return Child<TZoCustomToolBar>(Form(400, 300, true), 0, 0, 300, 29);
    }
    template <class C>
    C* Add(TZoCustomToolBar* t, int left) {
        auto* c = new C(Form());
        c->SetLeft(left);
        c->SetParent(t);
        return c;
    }
};

TEST_F(ToolBar, ButtonsAndDividersAreSizedAndLinedUpInARow) {
    auto* t = Bar();
    EXPECT_EQ(t->ButtonWidth(), 25) << "29 - 2 x 2";
    EXPECT_EQ(t->DividerWidth(), 8);
    EXPECT_EQ(t->GetClientRect(), (TRect{2, 2, 298, 27}));
    auto* b1 = Add<TZoCustomSpeedButton>(t, 0);
    auto* d = Add<TZoSpeedDivider>(t, 50);
    auto* b2 = Add<TZoCustomSpeedButton>(t, 100);
    b2->SetShowChevron(true);
    t->Realign();
    EXPECT_EQ(b1->BoundsRect(), Bounds(2, 2, 25, 25));
    EXPECT_EQ(d->BoundsRect(), Bounds(27, 2, 8, 25));
    EXPECT_EQ(b2->BoundsRect(), Bounds(35, 2, 25 + 14, 25)) << "the chevron adds 14";

    // Ordered by where they stand: a button moved left of the first comes first.
    b2->SetLeft(0);
    t->Realign();
    EXPECT_EQ(b2->Left(), 2);
    EXPECT_EQ(b1->Left(), 2 + 39);

    // A hidden child takes no room; without auto size the widths stay.
    d->Hide();
    t->SetButtonAutoSize(false);
    t->SetButtonWidth(40);
    EXPECT_EQ(b1->Left() + b1->Width(), 2 + 39 + 25);
    t->SetHeight(37);
    EXPECT_EQ(t->ButtonWidth(), 40) << "no auto size";
    t->SetButtonAutoSize(true);
    t->SetHeight(33);
    EXPECT_EQ(t->ButtonWidth(), 33 - 4);
    EXPECT_EQ(b1->Width(), 29);
}

TEST_F(ToolBar, ATallBarAlignedLeftStacksItsChildren) {
    auto* t = Bar();
    t->SetAlign(alLeft);
    t->SetWidth(29);
    auto* b1 = Add<TZoCustomSpeedButton>(t, 0);
    auto* d = Add<TZoSpeedDivider>(t, 0);
    d->SetTop(40);
    b1->SetTop(0);
    t->Realign();
    ASSERT_FALSE(t->IsHorizontal());
    EXPECT_EQ(b1->BoundsRect(), Bounds(2, 2, 25, 25));
    EXPECT_EQ(d->BoundsRect(), Bounds(2, 27, 25, 8));

    // Not aligned, a bar wider than tall is horizontal, a taller one vertical.
    struct Case {
        int w, h;
        TAlign align;
        bool horizontal;
    } cases[] = {{100, 29, alNone, true}, {29, 100, alNone, false}, {29, 100, alTop, true}, {29, 29, alNone, true}};
    for (Case k : cases) {
        t->SetAlign(k.align);
        t->SetBounds(0, 0, k.w, k.h);
        EXPECT_EQ(t->IsHorizontal(), k.horizontal) << k.w << "x" << k.h;
    }
}

// The buttons fill the bar's thickness as its size limits keep it, not as it was asked.
TEST_F(ToolBar, ButtonsTakeTheThicknessTheLimitsKeep) {
    struct Case {
        int minW, minH, maxW, maxH;  // the bar's limits (0 none)
        TAlign align;
        int askW, askH;
        TRect button;  // where the first button lands
    } cases[] = {
        {0, 0, 0, 80, alNone, 150, 300, Bounds(2, 2, 76, 76)},    // held below the height asked
        {0, 40, 0, 0, alNone, 150, 10, Bounds(2, 2, 36, 36)},     // held above it
        {0, 0, 60, 0, alLeft, 200, 100, Bounds(2, 2, 56, 56)},    // a column held narrower
        {0, 0, 0, 0, alNone, 150, 33, Bounds(2, 2, 29, 29)},      // no limits: as asked
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.askW * 1000 + k.askH);
        auto* t = Bar();
        auto* b = Add<TZoCustomSpeedButton>(t, 0);
        t->SetAlign(k.align);
        t->Constraints()->MinWidth = k.minW;
        t->Constraints()->MinHeight = k.minH;
        t->Constraints()->MaxWidth = k.maxW;
        t->Constraints()->MaxHeight = k.maxH;
        t->SetBounds(0, 0, k.askW, k.askH);
        const bool horizontal = t->IsHorizontal();
        EXPECT_EQ(t->ButtonWidth(), (horizontal ? t->Height() : t->Width()) - 4);
        EXPECT_EQ(b->BoundsRect(), k.button);
        delete t;
    }
}

TEST_F(ToolBar, ToolBarsInAControlBarWrapWhenTheBarNarrows) {
    auto* cb = new TZoCustomControlBar(Form(400, 300, true));
    cb->SetBounds(0, 0, 300, 30);
    cb->SetParent(Form());
    std::vector<TZoCustomToolBar*> bars;
    for (int i = 0; i < 2; ++i) {
        auto* t = new TZoCustomToolBar(Form());
        t->SetBounds(130 * i, 0, 4 + 3 * 25, 29);
        t->Constraints()->MinWidth = t->Width();
        for (int k = 0; k < 3; ++k) Add<TZoCustomSpeedButton>(t, 25 * k);
        t->SetParent(cb);
        bars.push_back(t);
    }
    EXPECT_EQ(bars[1]->Top(), bars[0]->Top());
    cb->SetWidth(150);
    EXPECT_GT(bars[1]->Top(), bars[0]->Top()) << "the second wrapped to a row of its own";
    EXPECT_EQ(cb->Height(), 2 * (29 + 4));
}

}  // namespace
