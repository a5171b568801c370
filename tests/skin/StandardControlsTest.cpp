// The skinned standard controls: the sunken edge drawn in place of the platform's border,
// the corner squares, bsNone, the hot flag, the erased background, the masked edit's keys
// and alignment, and the frame that shows its parent's background.
#include <functional>

#include "platform/controls/ExtCtrls.h"
#include "skin/Zo_controls_std.h"
#include "SkinFixture.h"

namespace {

class Standard : public SkinControlsTest, protected ControlPicture {
protected:
    // The control's non-client paint on a white picture of its size.
    TBitmap* NcPaint(TWinControl* c) {
        c->Perform(WM_NCPAINT, WPARAM(Ground(c, clWhite)->Canvas()), 0);
        return bmp.get();
    }
};

constexpr int W = 150, H = 120;

// Each member, placed on the form with content enough for both of its bars where it has
// them; corner: the clBtnFace square it paints where the bars meet (0: none known).
struct Member {
    const char* name;
    std::function<TWinControl*(TWinControl* parent)> make;
    int corner;
};

template <class C>
C* Place(TWinControl* parent) {
    auto* c = new C(parent);
    c->SetParent(parent);
    c->SetBounds(10, 10, W, H);
    return c;
}

const Member kMembers[] = {
    {"string grid", [](TWinControl* p) {
         auto* g = Place<TZoCustomStringGrid>(p);
         g->SetColCount(30);
         g->SetRowCount(300);
         return static_cast<TWinControl*>(g);
     }, 20},
    {"draw grid", [](TWinControl* p) {
         auto* g = Place<TZoCustomDrawGrid>(p);
         g->SetColCount(30);
         g->SetRowCount(300);
         return static_cast<TWinControl*>(g);
     }, 20},
    {"memo", [](TWinControl* p) {
         auto* m = Place<TZoCustomMemo>(p);
         m->SetScrollBars(ssBoth);
         m->SetWordWrap(false);
         for (int i = 0; i < 100; ++i) m->Lines()->Add(AnsiString(200, 'x'));
         return static_cast<TWinControl*>(m);
     }, 25},
    {"scroll box", [](TWinControl* p) {
         auto* b = Place<TZoCustomScrollBox>(p);
         auto* inner = new TPanel(b);
         inner->SetParent(b);
         inner->SetBounds(0, 0, 600, 600);
         return static_cast<TWinControl*>(b);
     }, 25},
    {"tree view", [](TWinControl* p) {
         auto* t = Place<TZoCustomTreeView>(p);
         for (int i = 0; i < 100; ++i) t->Items()->Add(Format("node %d", i));
         return static_cast<TWinControl*>(t);
     }, 0},
    {"list view", [](TWinControl* p) {
         auto* l = Place<TZoCustomListView>(p);
         for (int i = 0; i < 100; ++i) l->Items()->Add(Format("item %d", i));
         return static_cast<TWinControl*>(l);
     }, 0},
    {"mask edit", [](TWinControl* p) {
         auto* e = Place<TZoCustomMaskEdit>(p);
         e->SetBounds(10, 10, W, 24);
         return static_cast<TWinControl*>(e);
     }, 0},
};

// The two-pixel sunken edge, and each corner square where the bars meet: 20 x 20 inside the
// outer edge for the grids, 25 x 25 at the outer corner for the others.
TEST_F(Standard, SunkenEdgeAndCornerSquares) {
    for (const Member& m : kMembers) {
        TWinControl* c = m.make(Form(400, 300, true));
        qtdrv::ProcessEvents();
        NcPaint(c);
        const int w = c->Width(), h = c->Height();
        EXPECT_EQ(At(0, 0), Sys(clBtnShadow)) << m.name;
        EXPECT_EQ(At(0, h / 2), Sys(clBtnShadow)) << m.name;
        EXPECT_EQ(At(w - 1, h / 2), Sys(clBtnHighlight)) << m.name;
        EXPECT_EQ(At(w / 2, h - 1), Sys(clBtnHighlight)) << m.name;
        EXPECT_EQ(At(1, 1), Sys(cl3DDkShadow)) << m.name;
        EXPECT_EQ(At(w / 2, 1), Sys(cl3DDkShadow)) << m.name;
        EXPECT_EQ(At(w - 2, h / 2), Sys(clBtnFace)) << m.name;
        // Inside the edge the control draws nothing of its own here.
        EXPECT_EQ(At(w / 2, h / 2), clWhite) << m.name;
        if (m.corner) {
            EXPECT_EQ(At(w - 10, h - 10), Sys(clBtnFace)) << m.name;
            // Over the horizontal bar, left of the grids' square but inside the others'.
            EXPECT_EQ(At(w - 23, h - 4) == Sys(clBtnFace), m.corner == 25) << m.name;
        }
        delete c;
    }
}

// A grid draws its square only while both bars show; a memo whatever its bars.
TEST_F(Standard, GridSquareOnlyWithBothBars) {
    struct Case {
        TScrollStyle bars;
        bool square;
    };
    for (const Case& k : {Case{ssBoth, true}, Case{ssVertical, false}, Case{ssHorizontal, false}}) {
        auto* g = Place<TZoCustomStringGrid>(Form(400, 300, true));
        g->SetColCount(30);
        g->SetRowCount(300);
        g->SetScrollBars(k.bars);
        qtdrv::ProcessEvents();
        // Inside the 20-pixel square, off the bars' own corner.
        NcPaint(g);
        EXPECT_EQ(At(W - 19, H - 3) == Sys(clBtnFace), k.square) << int(k.bars);
        EXPECT_EQ(At(W - 3, H - 19) == Sys(clBtnFace), k.square) << int(k.bars);
        delete g;
    }
    auto* memo = Place<TZoCustomMemo>(Form());
    memo->SetScrollBars(ssNone);
    qtdrv::ProcessEvents();
    NcPaint(memo);
    EXPECT_EQ(At(W - 2, H - 2), Sys(clBtnFace)) << "the square over the inner edge";
    EXPECT_EQ(At(W - 1, H - 1), Sys(clBtnHighlight)) << "the outer edge over the square";
}

// The edge the grid paints after its cells, as PaintTo shows the whole control; without a
// border it lies outside the window.
TEST_F(Standard, GridPaintedWithAndWithoutBorder) {
    auto* g = Place<TZoCustomStringGrid>(Form(400, 300, true));
    g->SetColCount(3);
    g->SetRowCount(4);
    qtdrv::ProcessEvents();
    EXPECT_EQ(g->ClientOrigin().X - Form()->ClientOrigin().X, 12) << "the cells start inside the edge";
    Paint(g);
    EXPECT_EQ(At(0, 0), Sys(clBtnShadow));
    EXPECT_EQ(At(1, 1), Sys(cl3DDkShadow));
    EXPECT_EQ(At(W - 1, H - 1), Sys(clBtnHighlight));
    EXPECT_EQ(At(W - 2, 40), Sys(clBtnFace));

    g->SetBorderStyle(bsNone);
    qtdrv::ProcessEvents();
    EXPECT_EQ(g->ClientOrigin().X - Form()->ClientOrigin().X, 10);
    Paint(g);
    for (TPoint p : {TPoint{0, 0}, TPoint{1, 1}, TPoint{W - 1, H - 1}})
        EXPECT_NE(At(p.X, p.Y), Sys(clBtnShadow)) << p.X;
    NcPaint(g);
    EXPECT_EQ(At(W - 1, H / 2), clWhite) << "nothing drawn inside the window";
}

// The background is the control's colour over its whole window grown by two pixels; a
// request without a surface still counts as erased.
TEST_F(Standard, EraseFillsWithTheColour) {
    for (const Member& m : kMembers) {
        TWinControl* c = m.make(Form(400, 300, false));
        c->SetColor(clTeal);
        TBitmap pic(c->Width(), c->Height(), pf32bit);
        EXPECT_EQ(c->Perform(WM_ERASEBKGND, WPARAM(pic.Canvas()), 0), 1) << m.name;
        EXPECT_EQ(pic.Canvas()->Pixels(0, 0), clTeal) << m.name;
        EXPECT_EQ(pic.Canvas()->Pixels(c->Width() - 1, c->Height() - 1), clTeal) << m.name;
        EXPECT_EQ(c->Perform(WM_ERASEBKGND, 0, 0), 1) << m.name;
        delete c;
    }
}

// The hot flag follows the mouse in and out, and asks for no repaint.
TEST_F(Standard, HotFlagFollowsTheMouse) {
    for (const Member& m : kMembers) {
        TWinControl* c = m.make(Form(400, 300, true));
        auto hot = [&] {
            if (auto* x = dynamic_cast<TZoCustomMaskEdit*>(c)) return x->Hot();
            if (auto* x = dynamic_cast<TZoCustomMemo*>(c)) return x->Hot();
            if (auto* x = dynamic_cast<TZoCustomStringGrid*>(c)) return x->Hot();
            if (auto* x = dynamic_cast<TZoCustomDrawGrid*>(c)) return x->Hot();
            if (auto* x = dynamic_cast<TZoCustomScrollBox*>(c)) return x->Hot();
            if (auto* x = dynamic_cast<TZoCustomTreeView*>(c)) return x->Hot();
            return dynamic_cast<TZoCustomListView*>(c)->Hot();
        };
        EXPECT_FALSE(hot()) << m.name;
        c->Perform(CM_MOUSEENTER, 0, 0);
        EXPECT_TRUE(hot()) << m.name;
        c->Perform(CM_MOUSELEAVE, 0, 0);
        EXPECT_FALSE(hot()) << m.name;
        delete c;
    }
}

// Enter types nothing into the masked edit; up and down come to it as left and right.
TEST_F(Standard, MaskEditKeys) {
    auto* e = Place<TZoCustomMaskEdit>(Form(400, 300, true));
    e->SetText("abc");
    std::vector<Word> seen;
    e->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { seen.push_back(Key); };
    int presses = 0;
    e->OnKeyPress = [&](TObject*, char&) { ++presses; };
    struct Case {
        Word key, arrives;
    };
    for (const Case& k : {Case{VK_UP, VK_LEFT}, Case{VK_DOWN, VK_RIGHT}, Case{VK_LEFT, VK_LEFT},
                          Case{VK_HOME, VK_HOME}}) {
        seen.clear();
        e->Perform(WM_KEYDOWN, k.key, 0);
        ASSERT_EQ(seen.size(), 1u) << k.key;
        EXPECT_EQ(seen[0], k.arrives) << k.key;
    }
    e->Perform(WM_CHAR, 13, 0);
    EXPECT_EQ(presses, 0) << "Enter dropped before the edit sees it";
    e->Perform(WM_CHAR, 'd', 0);
    EXPECT_EQ(presses, 1);

    // Typed by the user: the caret moves left and right on the arrows, Enter adds nothing.
    e->SetFocus();
    e->SetSelStart(1);
    e->SetSelLength(0);
    qtdrv::SendKey(e, qtdrv::Key_Down, "");
    EXPECT_EQ(e->SelStart(), 2);
    qtdrv::SendKey(e, qtdrv::Key_Return, "\r");
    EXPECT_EQ(e->GetText().find('\r'), AnsiString::npos);
    EXPECT_EQ(e->GetText().find('\n'), AnsiString::npos);
}

// The alignment is the one-line window's, made again with its text.
TEST_F(Standard, MaskEditAlignment) {
    auto* e = Place<TZoCustomMaskEdit>(Form(400, 300, true));
    e->SetText("42");
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    struct Case {
        TAlignment align;
        DWORD style;
    };
    for (const Case& k : {Case{taRightJustify, ES_RIGHT}, Case{taCenter, ES_CENTER}, Case{taLeftJustify, ES_LEFT}}) {
        e->SetTextAlign(k.align);
        EXPECT_EQ(e->EditStyle() & (ES_RIGHT | ES_CENTER), k.style) << int(k.align);
        EXPECT_FALSE(e->EditStyle() & ES_MULTILINE);
        EXPECT_TRUE(e->HandleAllocated());
        EXPECT_EQ(e->GetText(), "42");
    }
    e->SetText("7");
    EXPECT_EQ(changes, 1) << "a change still reaches OnChange";
}

// A frame paints its parent's background and nothing of its own.
TEST_F(Standard, FrameShowsItsParentsBackground) {
    TForm* f = Form(400, 300, true);
    auto* panel = Child<TPanel>(f, 0, 0, 300, 200);
    panel->SetColor(clMaroon);
    auto* frame = Child<TZoFrame>(panel, 30, 20, 100, 80);
    frame->SetColor(clLime);
    qtdrv::ProcessEvents();
    TBitmap pic(100, 80, pf32bit);
    frame->PaintTo(pic.Canvas(), 0, 0);
    EXPECT_EQ(pic.Canvas()->Pixels(5, 5), clMaroon);
    EXPECT_EQ(pic.Canvas()->Pixels(95, 75), clMaroon);
    TBitmap erased(100, 80, pf32bit);
    EXPECT_EQ(frame->Perform(WM_ERASEBKGND, WPARAM(erased.Canvas()), 0), 1);
    EXPECT_EQ(erased.Canvas()->Pixels(50, 40), clMaroon);
}

}  // namespace
