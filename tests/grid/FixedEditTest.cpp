// The editor over header cells: when a press opens it, and what it writes back.
#include "GridTestUtil.h"
#include "grid/DarAvod_fixededit.h"
#include "platform/controls/Messages.h"

namespace {

// The fixture is also used as a plain local object, one for each case of the first test, and so
// has a public interface.
class FixedEdit : public ::testing::Test {
public:
    // The base class leaves TestBody pure. This empty body makes FixedEdit a concrete class that
    // can be declared as a local variable; the TEST_F classes override it.
    void TestBody() override {}
    // The grid is filled here and not in SetUp, because the test framework doesn't call SetUp for
    // the local objects.
    FixedEdit() {
        g.SetColCount(5);
        g.SetRowCount(5);
        gridtest::FillLabels(g);
    }
    // The editor may be null, so the pointer is tested before Visible is asked.
    bool Open() { return g.FixedEditor() && g.FixedEditor()->Visible(); }
    // Sends the press and its matching release, left or right by the message, so the grid isn't
    // left in the middle of a mouse action.
    void Press(UINT msg, int x, int y) {
        g.Perform(msg, msg == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MakeLParam(x, y));
        g.Perform(msg == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MakeLParam(x, y));
    }
    ZIzeDavudaVeda g{nullptr};
};

TEST_F(FixedEdit, WhichPressesOpenIt) {
    struct Case {
        const char* what;
        TGridFixedCellEdit rows, cols;
        bool colSizing;
        UINT msg;
        int col, row, dx;  // dx: offset from the cell's left edge, -1 for its middle
        bool opens;
    };
    // Header (2,0) is governed by the rows setting and (0,2) by the cols setting. Three pixels
    // from the left edge a press belongs to column sizing while that is on, so the editor stays
    // shut; with sizing off the same press opens it. A negative dx takes the middle of the cell.
    const Case cases[] = {
        {"left click mid header", fceLeftClick, fceNone, true, WM_LBUTTONDOWN, 2, 0, -1, true},
        {"left click near border", fceLeftClick, fceNone, true, WM_LBUTTONDOWN, 2, 0, 3, false},
        {"near border, no sizing", fceLeftClick, fceNone, false, WM_LBUTTONDOWN, 2, 0, 3, true},
        {"right click row header", fceNone, fceRightClick, false, WM_RBUTTONDOWN, 0, 2, -1, true},
        {"left click row header", fceNone, fceRightClick, false, WM_LBUTTONDOWN, 0, 2, -1, false},
        {"data cell", fceLeftClick, fceLeftClick, false, WM_LBUTTONDOWN, 2, 2, -1, false},
        {"nothing set", fceNone, fceNone, false, WM_LBUTTONDOWN, 2, 0, -1, false},
    };
    // A new fixture for each case keeps an editor opened by one press from being counted for the
    // next.
    for (const Case& k : cases) {
        FixedEdit f;
        f.g.MouseActions()->SetFixedRowsEdit(k.rows);
        f.g.MouseActions()->SetFixedColsEdit(k.cols);
        if (k.colSizing) f.g.SetOptions(f.g.Options() << goColSizing);
        const TRect r = f.g.CellRect(k.col, k.row);
        const int x = k.dx < 0 ? (r.Left + r.Right) / 2 : r.Left + k.dx;
        f.Press(k.msg, x, (r.Top + r.Bottom) / 2);
        EXPECT_EQ(f.Open(), k.opens) << k.what;
    }
}

TEST_F(FixedEdit, StoresTheValidatedTextOrStaysOpen) {
    g.MouseActions()->SetFixedRowsEdit(fceDblClick);
    bool accept = true;
    g.OnCellValidate = [&](TObject*, int c, int r, AnsiString& v, bool& valid) {
        EXPECT_EQ(std::make_pair(c, r), std::make_pair(3, 0));
        valid = accept;
        // The "!" is added even when the text is refused. The final value has just one "!", so the
        // refused change must not have gone back into the editor's text.
        v = v + "!";
    };
    const TRect r = g.CellRect(3, 0);
    g.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam((r.Left + r.Right) / 2, 5));
    ASSERT_TRUE(Open());
    EXPECT_EQ(g.FixedEditor()->Text(), gridtest::Label(3, 0));
    g.FixedEditor()->SetText("이름");
    accept = false;
    // A refused StopEdit returns false and leaves the editor open and the cell unchanged. The same
    // call succeeds once the handler accepts.
    EXPECT_FALSE(g.FixedEditor()->StopEdit());
    EXPECT_TRUE(Open());
    EXPECT_EQ(g.GetCellEx(3, 0), gridtest::Label(3, 0));
    accept = true;
    EXPECT_TRUE(g.FixedEditor()->StopEdit());
    EXPECT_FALSE(Open());
    EXPECT_EQ(g.GetCellEx(3, 0), "이름!");
}

// With a column hidden, the header under the pointer is the one edited.
TEST_F(FixedEdit, EditsTheHeaderShownOverHiddenColumns) {
    g.MouseActions()->SetFixedRowsEdit(fceLeftClick);
    g.HideColumn(1);
    const TRect r = g.CellRect(2, 0);  // shows real column 3
    Press(WM_LBUTTONDOWN, (r.Left + r.Right) / 2, 5);
    ASSERT_TRUE(Open());
    EXPECT_EQ(g.FixedEditor()->Text(), gridtest::Label(3, 0));
    g.FixedEditor()->SetText("new");
    EXPECT_TRUE(g.FixedEditor()->StopEdit());
    // GetCellEx goes by the real column: 3 holds the new text and 2, the display number of the
    // pressed header, keeps its own.
    EXPECT_EQ(g.GetCellEx(3, 0), "new");
    EXPECT_EQ(g.GetCellEx(2, 0), gridtest::Label(2, 0));
}

TEST_F(FixedEdit, DoubleClickPastTheLastColumnEditsItsHeader) {
    g.MouseActions()->SetFixedRowsEdit(fceDblClick);
    const TRect r = g.CellRect(4, 0);
    // The grid is made 200 pixels wider than its columns, so a click 50 past the last one falls on
    // empty space inside it. The press counts for the last header, column 4.
    g.SetBounds(0, 0, r.Right + 200, 300);
    g.Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(r.Right + 50, 5));
    ASSERT_TRUE(Open());
    EXPECT_EQ(g.FixedEditor()->Col, 4);
    EXPECT_EQ(g.FixedEditor()->Row, 0);
}

}  // namespace
