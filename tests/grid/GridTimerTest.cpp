// The grid's own timer, its ticks sent as WM_TIMER 111: a pause in typing ends the
// type-ahead search, and with Hovering the data cell under the pointer becomes current.
#include "GridTestUtil.h"
#include "platform/controls/Forms.h"

namespace {

::testing::Environment* const gui = ::testing::AddGlobalTestEnvironment(new gridtest::GuiEnvironment);

void Tick(ZIzeDavudaVeda& g, int n) {
    for (int i = 0; i < n; ++i) g.Perform(WM_TIMER, ZIzeDavudaVeda::GridTimerId, 0);
}

void Type(ZIzeDavudaVeda& g, const char* s) {
    for (; *s; ++s) g.Perform(WM_CHAR, Byte(*s), 0);
}

struct PauseCase {
    int ticks;       // between "ab" and "c"
    bool incremental;
    const char* row; // the current row's text at the end
};

class TypeAhead : public ::testing::TestWithParam<PauseCase> {};

// Sorted names; "ab" finds "abacus". Four ticks (two seconds) later "c" starts a search of
// its own; before that it extends "ab" to "abc", which finds nothing and leaves the row.
TEST_P(TypeAhead, APauseStartsTheSearchAfresh) {
    const PauseCase& k = GetParam();
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(6);
    const char* names[] = {"이름", "abacus", "about", "apple", "banana", "cherry"};
    for (int r = 0; r < 6; ++r) g.SetCellEx(1, r, names[r]);
    g.Navigation()->SetAutoGotoWhenSorted(true);
    g.Navigation()->SetAutoGotoIncremental(k.incremental);
    Type(g, "ab");
    EXPECT_EQ(g.GetCellEx(1, g.Row()), k.incremental ? "abacus" : "banana");
    Tick(g, k.ticks);
    Type(g, "c");
    EXPECT_EQ(g.GetCellEx(1, g.Row()), k.row);
    EXPECT_EQ(g.TimerTicks(), k.ticks);
}

INSTANTIATE_TEST_SUITE_P(Ticks, TypeAhead,
                         ::testing::Values(PauseCase{0, true, "abacus"}, PauseCase{3, true, "abacus"},
                                           PauseCase{4, true, "cherry"}, PauseCase{9, true, "cherry"},
                                           PauseCase{0, false, "cherry"}));

// A character typed between ticks starts the pause again.
TEST(GridTimer, TypingRestartsThePause) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(5);
    const char* names[] = {"", "abc", "abd", "abde", "b"};
    for (int r = 0; r < 5; ++r) g.SetCellEx(1, r, names[r]);
    g.Navigation()->SetAutoGotoWhenSorted(true);
    g.Navigation()->SetAutoGotoIncremental(true);
    Type(g, "a");
    Tick(g, 3);
    Type(g, "b");
    Tick(g, 3);
    Type(g, "d");  // still one search: "abd"
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.IncrementalSearch(), "abd");
    Tick(g, 4);
    EXPECT_EQ(g.IncrementalSearch(), "");
}

class Hovering : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 500, 400);
        g = new ZIzeDavudaVeda(form);
        g->SetParent(form);
        g->SetBounds(0, 0, 400, 230);
        g->SetColCount(6);
        g->SetRowCount(30);
        other = new TEdit(form);
        other->SetParent(form);
        other->SetBounds(0, 300, 100, 24);
        form->Show();
        Application->ProcessMessages();
        g->FocusCell(1, 1, true);
        other->SetFocus();
    }
    void TearDown() override { delete form; }
    // The pointer over the middle of a display cell.
    void PointAt(int ACol, int ARow) {
        const TRect r = g->CellRect(ACol, ARow);
        const TPoint p = g->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        SetCursorPos(p.X, p.Y);
    }
    TForm* form = nullptr;
    ZIzeDavudaVeda* g = nullptr;
    TEdit* other = nullptr;
};

TEST_F(Hovering, TheDataCellUnderThePointerBecomesCurrent) {
    PointAt(3, 4);
    Tick(*g, 1);  // not hovering
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    g->SetHovering(true);
    Tick(*g, 1);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 4);
    EXPECT_TRUE(g->Focused());
    struct Case {
        int col, row;
    } fixed[] = {{0, 5}, {2, 0}};
    for (const Case& k : fixed) {
        PointAt(k.col, k.row);
        Tick(*g, 1);
        EXPECT_EQ(g->Col(), 3) << k.col << "," << k.row;
        EXPECT_EQ(g->Row(), 4) << k.col << "," << k.row;
    }
}

TEST_F(Hovering, NothingOutsideTheGridsWindow) {
    g->SetHovering(true);
    const TPoint p = other->ClientToScreen({10, 10});
    SetCursorPos(p.X, p.Y);
    Tick(*g, 2);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_FALSE(g->Focused());
    // Right of the last column the grid's window has no cell.
    g->SetColCount(2);
    const TPoint q = g->ClientToScreen({390, 50});
    SetCursorPos(q.X, q.Y);
    Tick(*g, 1);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->Row(), 1);
}

// Screen points to cells, through the grid's place on the screen; -1 outside the cells.
TEST_F(Hovering, ScreenPointsFindTheirCells) {
    struct Case {
        TPoint client;
        int col, row;
    } cases[] = {{{g->CellRect(3, 4).Left + 2, g->CellRect(3, 4).Top + 2}, 3, 4},
                 {{g->CellRect(0, 0).Left + 1, g->CellRect(0, 0).Top + 1}, 0, 0},
                 {{-5, 10}, -1, -1}};
    for (const Case& k : cases) {
        int c = 7, r = 7;
        g->ScreenToCell(g->ClientToScreen(k.client), c, r);
        EXPECT_EQ(c, k.col) << k.client.X << "," << k.client.Y;
        EXPECT_EQ(r, k.row) << k.client.X << "," << k.client.Y;
    }
}

}  // namespace
