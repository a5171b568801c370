// The grid's single-format copies: CopyRTFFunc and CopyBinFunc add their format to what the
// clipboard holds, as the raw clipboard calls do.
#include "GridTestUtil.h"
#include "platform/controls/Clipbrd.h"

namespace {

class GridClipboardAdd : public ::testing::Test {
protected:
    TMemoryClipboardScope memory_;
    const TClipboardFormat rtf_ = RegisterClipboardFormat("Rich Text Format");
    const TClipboardFormat cells_ = RegisterClipboardFormat("ZIzeDavudaVeda Cells");
};

TEST_F(GridClipboardAdd, EachCopyAddsItsFormatToTheText) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetCellEx(1, 1, "{\\rtf1 rich}");
    g.SetCellEx(2, 2, "plain");
    Clipboard()->SetAsText("already there");

    EXPECT_TRUE(g.CopyRTFFunc(2, 2));
    EXPECT_FALSE(Clipboard()->HasFormat(rtf_)) << "a cell without rich text adds nothing";
    EXPECT_TRUE(g.CopyRTFFunc(1, 1));
    TGridRect r;
    r.Left = 1;
    r.Top = 1;
    r.Right = 2;
    r.Bottom = 2;
    EXPECT_TRUE(g.CopyBinFunc(r));
    EXPECT_EQ(Clipboard()->AsText(), "already there");
    const std::vector<Byte> rich = Clipboard()->GetAsHandle(rtf_);
    EXPECT_EQ(AnsiString(rich.begin(), rich.end()), "{\\rtf1 rich}");

    ZIzeDavudaVeda other(nullptr);
    other.SetColCount(4);
    other.SetRowCount(4);
    other.Navigation()->SetAllowFmtClipboard(true);
    EXPECT_EQ(other.PasteFunc(0, 0), 4);
    EXPECT_EQ(other.GetCellEx(0, 0), "{\\rtf1 rich}");
    EXPECT_EQ(other.GetCellEx(1, 1), "plain");

    // While another opener holds the clipboard nothing is added.
    Clipboard()->SetAsText("only text");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(g.CopyBinFunc(r));
    EXPECT_FALSE(g.CopyRTFFunc(1, 1));
    CloseClipboard();
    EXPECT_FALSE(Clipboard()->HasFormat(cells_));
    EXPECT_FALSE(Clipboard()->HasFormat(rtf_));
}

}  // namespace
