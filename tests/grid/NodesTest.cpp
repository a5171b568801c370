// Row nodes: adding, folding and opening, nesting, and what removal does to the count.
#include "GridTestUtil.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

class Nodes : public ::testing::Test {
protected:
    void SetUp() override {
        g.SetColCount(3);
        g.SetRowCount(10);
        FillLabels(g);
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(Nodes, AddNodeLevelsItsSpan) {
    g.SetCol(0);
    g.AddNode(1, 3);
    EXPECT_EQ(g.NodeCount(), 1);
    EXPECT_TRUE(g.HasNodes());
    for (int r : {1, 2, 3}) EXPECT_EQ(g.GetGridObject(0, r)->NodeLevel(), 1) << r;
    EXPECT_FALSE(g.HasCellProperties(0, 4));
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.GetNodeLevel(1), 1);
    EXPECT_EQ(g.GetNodeSpan(1), 3);
    EXPECT_EQ(g.GetNodeLevel(2), -1);
    EXPECT_EQ(g.GetNodeSpan(2), -1);
    EXPECT_FALSE(g.IsNode(-1));
    EXPECT_EQ(g.GetCellEx(0, 1), Label(0, 1));  // the text stays
}

TEST_F(Nodes, AddNodeRefusesAndReplaces) {
    // Rows outside the grid, and hidden rows, carry no node.
    for (int r : {-1, 10, 50}) g.AddNode(r, 2);
    g.HideRow(5);
    g.AddNode(5, 2);
    EXPECT_EQ(g.NodeCount(), 0);
    EXPECT_FALSE(g.IsNode(5));
    g.UnHideRow(5);

    // Levels only where rows exist.
    g.AddNode(8, 5);
    EXPECT_EQ(g.RowCount(), 10);
    EXPECT_EQ(g.GetGridObject(0, 9)->NodeLevel(), 1);

    // A second node on the same row replaces the first: one node, one level.
    g.AddNode(2, 3);
    g.AddNode(2, 2);
    EXPECT_EQ(g.NodeCount(), 2);
    EXPECT_EQ(g.GetNodeSpan(2), 2);
    EXPECT_EQ(g.GetGridObject(0, 2)->NodeLevel(), 1);
    EXPECT_EQ(g.GetGridObject(0, 3)->NodeLevel(), 1);
    EXPECT_EQ(g.GetGridObject(0, 4)->NodeLevel(), 0);

    // A one-column grid keeps its current column.
    ZIzeDavudaVeda narrow(nullptr);
    narrow.SetColCount(1);
    narrow.SetFixedCols(0);
    narrow.SetRowCount(4);
    narrow.AddNode(1, 2);
    EXPECT_EQ(narrow.Col(), 0);
    EXPECT_EQ(narrow.NodeCount(), 1);
}

TEST_F(Nodes, ContractAndExpand) {
    g.AddNode(1, 3);
    g.ContractNode(1);
    EXPECT_TRUE(g.GetNodeState(1));
    EXPECT_EQ(g.NumHiddenRows(), 2);
    EXPECT_EQ(g.RemapRow(4), 2);
    EXPECT_EQ(g.RemapRowInv(2), 4);
    g.ContractNode(1);  // contracted already
    EXPECT_EQ(g.NumHiddenRows(), 2);
    g.ExpandNode(1);
    EXPECT_FALSE(g.GetNodeState(1));
    EXPECT_EQ(g.NumHiddenRows(), 0);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(g.GetCellEx(2, r), Label(2, r)) << r;
    g.SetNodeState(1, true);
    EXPECT_EQ(g.NumHiddenRows(), 2);
    g.SetNodeState(1, false);
    EXPECT_EQ(g.NumHiddenRows(), 0);
}

TEST_F(Nodes, SpanZeroReachesTheNextNodeOrTheEnd) {
    g.AddNode(2, 0);
    g.AddNode(6, 0);
    g.ContractNode(2);
    EXPECT_EQ(g.NumHiddenRows(), 3);  // rows 3-5
    EXPECT_TRUE(g.IsNode(3));         // display 3 is the next node
    // The last node reaches the grid's end; opening it shows up to the last real row.
    g.ContractNode(6);
    EXPECT_EQ(g.NumHiddenRows(), 6);
    EXPECT_EQ(g.RowCount(), 4);
    g.ExpandNode(6);
    EXPECT_EQ(g.NumHiddenRows(), 3);
    EXPECT_EQ(g.GetCellEx(1, g.RowCount() - 1), Label(1, 9));
    g.ContractAll();
    EXPECT_EQ(g.NumHiddenRows(), 6);
    g.ExpandAll();
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_FALSE(g.GetNodeState(2));
    EXPECT_FALSE(g.GetNodeState(6));
}

TEST_F(Nodes, NestedNodesFoldTheirOwnRows) {
    g.AddNode(1, 5);
    g.AddNode(2, 2);
    EXPECT_EQ(g.GetNodeLevel(2), 2);
    EXPECT_EQ(g.GetParentRow(3), 2);
    EXPECT_EQ(g.GetParentRow(2), 1);
    EXPECT_EQ(g.GetParentRow(8), -1);
    g.ContractNode(2);
    EXPECT_EQ(g.NumHiddenRows(), 1);
    g.ContractNode(1);
    EXPECT_EQ(g.NumHiddenRows(), 4);  // real rows 2-5, no more
    EXPECT_EQ(g.GetCellEx(1, 2), Label(1, 6));
    g.ExpandNode(1);
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_FALSE(g.GetNodeState(2));  // the inner node is shown open

    // Spans of 0 nested in a parent with a span stop at the parent's rows.
    ZIzeDavudaVeda z(nullptr);
    z.SetColCount(2);
    z.SetRowCount(10);
    z.AddNode(1, 4);
    z.AddNode(3, 0);
    z.AddNode(6, 0);
    z.ContractNode(3);
    EXPECT_EQ(z.NumHiddenRows(), 1);  // row 4: the next node is past the parent's rows
    z.ContractNode(1);
    EXPECT_EQ(z.NumHiddenRows(), 3);  // real rows 2-4: exactly the parent's
    for (int r : {2, 3, 4}) EXPECT_TRUE(z.IsHiddenRow(r)) << r;
    z.ExpandNode(1);
    EXPECT_EQ(z.NumHiddenRows(), 0);
    z.ContractNode(6);  // outside the parent: to the grid's end
    EXPECT_EQ(z.NumHiddenRows(), 3);
}

TEST_F(Nodes, RemovingOrClearingANodeRowLowersTheCount) {
    g.AddNode(1, 2);
    g.AddNode(4, 2);
    g.AddNode(7, 2);
    g.RemoveNode(1);
    EXPECT_EQ(g.NodeCount(), 2);
    EXPECT_EQ(g.GetGridObject(0, 1)->NodeLevel(), 0);
    g.RemoveRows(4, 1);
    EXPECT_EQ(g.NodeCount(), 1);
    g.ClearRows(6, 1);  // node row 7 is display 6 now
    EXPECT_EQ(g.NodeCount(), 0);
    EXPECT_FALSE(g.HasNodes());
}

TEST_F(Nodes, NormalRowsKeepHiddenRowsInStep) {
    g.AddNode(4, 3);
    g.ContractNode(4);  // real 5 and 6 hidden
    g.InsertNormalRow(2);
    EXPECT_TRUE(g.IsHiddenRow(6));
    EXPECT_TRUE(g.IsHiddenRow(7));
    g.RemoveNormalRow(1);
    EXPECT_TRUE(g.IsHiddenRow(5));
    EXPECT_TRUE(g.IsHiddenRow(6));
    g.ExpandNode(4);
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(g.GetCellEx(1, 5), Label(1, 5));
    EXPECT_EQ(g.GetCellEx(1, 6), Label(1, 6));
}

TEST_F(Nodes, ChildRowsWidenAndNarrowTheirNodes) {
    g.AddNode(1, 5);  // rows 1-5
    g.AddNode(2, 2);  // rows 2-3 inside
    g.AddNode(7, 2);  // rows 7-8, contracted: real 8 hidden
    g.ContractNode(7);
    g.InsertChildRow(3, 1);  // below row 3: the inner node and the outer one widen
    EXPECT_EQ(g.GetNodeSpan(2), 3);
    EXPECT_EQ(g.GetNodeSpan(1), 6);
    EXPECT_EQ(g.GetCellEx(1, 4), "");
    EXPECT_EQ(g.GetGridObject(0, 4)->NodeLevel(), 2);
    EXPECT_EQ(g.GetCellEx(1, 5), Label(1, 4));
    // The folded node below moved with its hidden row, once.
    EXPECT_TRUE(g.IsHiddenRow(9));
    g.ExpandNode(8);
    EXPECT_EQ(g.GetCellEx(1, 9), Label(1, 8));
    EXPECT_EQ(g.RowCount(), 11);

    g.ContractNode(8);
    g.RemoveChildRow(4);
    EXPECT_EQ(g.GetNodeSpan(2), 2);
    EXPECT_EQ(g.GetNodeSpan(1), 5);
    EXPECT_EQ(g.GetCellEx(1, 4), Label(1, 4));
    EXPECT_TRUE(g.IsHiddenRow(8));
    g.ExpandNode(7);
    for (int r = 0; r < 10; ++r) EXPECT_EQ(g.GetCellEx(2, r), Label(2, r)) << r;

    // Just under a folded node's row: a row of the outer node, behind the folded rows.
    g.ContractNode(2);
    g.InsertChildRow(2, 1);
    EXPECT_EQ(g.GetNodeSpan(1), 6);
    EXPECT_TRUE(g.GetNodeState(2));
    EXPECT_EQ(g.GetCellEx(1, 3), "");
    g.ExpandNode(2);
    EXPECT_EQ(g.NumHiddenRows(), 0);
    EXPECT_EQ(g.GetCellEx(1, 3), Label(1, 3));
    EXPECT_EQ(g.GetCellEx(1, 4), "");
    g.RemoveChildRow(4);
    EXPECT_EQ(g.GetNodeSpan(1), 5);

    // Outside every node a child row is a plain row of level 0.
    g.InsertChildRow(9, 0);
    EXPECT_FALSE(g.HasCellProperties(0, 9));
    EXPECT_EQ(g.GetCellEx(1, 10), Label(1, 9));
}

TEST_F(Nodes, SpanTypesAndGlyphArea) {
    g.SetFixedFooters(1);
    g.AddNode(1, 4);
    g.AddNode(2, 2);
    struct Case {
        int row, type;
    };
    // 3 ends the inner node (row 4 is shallower), 4 the outer one; 0 leads into a node;
    // 8 is the last row above the footer.
    const Case cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}, {0, 2}, {8, 1}};
    for (const Case& k : cases) EXPECT_EQ(g.GetNodeSpanType(k.row), k.type) << k.row;
    g.AddNode(5, 2);
    EXPECT_EQ(g.GetNodeSpanType(4), 2);  // a node as deep follows

    const int indent = g.CellNode()->NodeIndent();
    struct Hit {
        int row, x;
        bool in;
    };
    const Hit hits[] = {{1, 1, true},          {1, indent - 1, true}, {1, indent, false},
                        {3, indent + 1, true}, {3, indent - 1, false}, {0, 1, false}};
    for (const Hit& h : hits) EXPECT_EQ(g.InNodeRect(h.row, h.x), h.in) << h.row << " x " << h.x;
}

TEST(NodesView, ScrollInViewCentresAHiddenCellAndKeepsAShownOne) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(30);
    g.SetRowCount(200);
    g.SetBounds(0, 0, 300, 200);
    const int left = g.LeftCol(), top = g.TopRow();
    g.ScrollInView(2, 2);
    EXPECT_EQ(g.LeftCol(), left);
    EXPECT_EQ(g.TopRow(), top);
    g.ScrollInView(20, 120);
    EXPECT_EQ(g.Col(), 20);
    EXPECT_EQ(g.Row(), 120);
    EXPECT_EQ(g.TopRow(), 120 - g.VisibleRowCount() / 2);
    EXPECT_EQ(g.LeftCol(), 20 - g.VisibleColCount() / 2);
    g.ScrollInView(5, 500);  // outside the grid
    EXPECT_EQ(g.Row(), 120);
}

}  // namespace
