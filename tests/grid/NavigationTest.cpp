// Arrow keys across merged cells.
#include "GridTestUtil.h"
#include "platform/controls/Messages.h"

namespace {

class KeyGrid : public ZIzeDavudaVeda {
public:
    using ZIzeDavudaVeda::ZIzeDavudaVeda;
    void Press(Word Key) { KeyDown(Key, TShiftState{}); }
};

TEST(Navigation, ArrowsStepOverAMerge) {
    struct Case {
        int col, row;
        Word key;
        int toCol, toRow;
    };
    // A merge of columns 2-4 and rows 2-3.
    const Case cases[] = {
        {2, 2, VK_RIGHT, 5, 2},  // from the base: the first column behind the merge
        {2, 2, VK_DOWN, 2, 4},
        {5, 2, VK_LEFT, 2, 2},   // into the merge: its base cell
        {2, 4, VK_UP, 2, 2},
        {2, 2, VK_LEFT, 1, 2},
        {2, 2, VK_UP, 2, 1},
        {1, 3, VK_RIGHT, 2, 2},
    };
    for (const Case& k : cases) {
        KeyGrid g(nullptr);
        g.SetColCount(8);
        g.SetRowCount(8);
        g.MergeCells(2, 2, 3, 2);
        g.SetCol(k.col);
        g.SetRow(k.row);
        g.Press(k.key);
        EXPECT_EQ(g.Col(), k.toCol) << k.col << "," << k.row << " key " << k.key;
        EXPECT_EQ(g.Row(), k.toRow) << k.col << "," << k.row << " key " << k.key;
    }
}

TEST(Navigation, LeftAndUpFromACoveredCellLandJustBeforeTheMerge) {
    // A covered cell can be current when it was selected before the merge was made.
    struct Case {
        int col, row;
        Word key;
        int toCol, toRow;
    };
    const Case cases[] = {
        {6, 6, VK_LEFT, 3, 6},
        {5, 6, VK_UP, 5, 3},
    };
    for (const Case& k : cases) {
        KeyGrid g(nullptr);
        g.SetColCount(8);
        g.SetRowCount(8);
        g.SetCol(k.col);
        g.SetRow(k.row);
        g.MergeCells(4, 4, 3, 3);
        g.Press(k.key);
        EXPECT_EQ(g.Col(), k.toCol) << k.key;
        EXPECT_EQ(g.Row(), k.toRow) << k.key;
    }
}

}  // namespace
