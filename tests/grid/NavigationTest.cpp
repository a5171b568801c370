// Arrow keys across merged cells.
#include "GridTestUtil.h"
#include "platform/controls/Messages.h"

namespace {

class KeyGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    void Press(Word Key) { KeyDown(Key, TShiftState{}); }
    void WheelDown() { DoMouseWheelDown(TShiftState{}, TPoint()); }
    void WheelUp() { DoMouseWheelUp(TShiftState{}, TPoint()); }
};

TEST(Navigation, ArrowsStepOverAMerge) {
    struct Case {
        TGridRect merge;  // left, top, columns, rows
        int col, row;
        Word key;
        int toCol, toRow;
    };
    const TGridRect small{2, 2, 3, 2}, big{4, 4, 3, 3};
    const Case cases[] = {
        {small, 2, 2, VK_RIGHT, 5, 2},  // from the base: the first column behind the merge
        {small, 2, 2, VK_DOWN, 2, 4},
        {small, 5, 2, VK_LEFT, 2, 2},   // into the merge: its base cell
        {small, 2, 4, VK_UP, 2, 2},
        {small, 2, 2, VK_LEFT, 1, 2},
        {small, 2, 2, VK_UP, 2, 1},
        {small, 1, 3, VK_RIGHT, 2, 2},
        // From a covered cell (current before the merge was made), Left and Up land just
        // before the merge.
        {big, 6, 6, VK_LEFT, 3, 6},
        {big, 5, 6, VK_UP, 5, 3},
    };
    for (const Case& k : cases) {
        KeyGrid g(nullptr);
        g.SetColCount(8);
        g.SetRowCount(8);
        g.SetCol(k.col);
        g.SetRow(k.row);
        g.MergeCells(k.merge.Left, k.merge.Top, k.merge.Right, k.merge.Bottom);
        g.Press(k.key);
        EXPECT_EQ(g.Col(), k.toCol) << k.col << "," << k.row << " key " << k.key;
        EXPECT_EQ(g.Row(), k.toRow) << k.col << "," << k.row << " key " << k.key;
    }
}

TEST(Navigation, WheelPassesAMergeBothWays) {
    KeyGrid g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(8);
    g.MergeCells(2, 2, 2, 3);  // rows 2-4
    g.SetCol(2);
    g.SetRow(1);
    const int down[] = {2, 5, 6};
    for (int row : down) {
        g.WheelDown();
        EXPECT_EQ(g.Row(), row);
    }
    const int up[] = {5, 2, 1};
    for (int row : up) {
        g.WheelUp();
        EXPECT_EQ(g.Row(), row);
    }
}

}  // namespace
