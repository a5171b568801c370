// The grid's single-format copies: CopyRTFFunc and CopyBinFunc add their format to what the
// clipboard holds, as the raw clipboard calls do. And cells copied by one process pasted with
// their properties by another, through a real X server's clipboard.
#include <unistd.h>

#include "GridTestUtil.h"
#include "platform/controls/Clipbrd.h"
#include "tests/support/TestSupport.h"

namespace {

// Registering a format by name gives the id that name already has, so rtf_ and cells_ match the
// ids under which the grid stores its copies.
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

    // CopyRTFFunc answers true here although it adds nothing, so its result does not tell whether
    // rich text went out; the format itself has to be asked for.
    EXPECT_TRUE(g.CopyRTFFunc(2, 2));
    EXPECT_FALSE(Clipboard()->HasFormat(rtf_)) << "a cell without rich text adds nothing";
    EXPECT_TRUE(g.CopyRTFFunc(1, 1));
    TGridRect r;
    // Right and Bottom are the last column and row, not counts: 1 to 2 both ways is four cells,
    // which is what PasteFunc returns below.
    r.Left = 1;
    r.Top = 1;
    r.Right = 2;
    r.Bottom = 2;
    EXPECT_TRUE(g.CopyBinFunc(r));
    EXPECT_EQ(Clipboard()->AsText(), "already there");
    const std::vector<Byte> rich = Clipboard()->GetAsHandle(rtf_);
    EXPECT_EQ(AnsiString(rich.begin(), rich.end()), "{\\rtf1 rich}");

    ZIzeDavudaVeda other(nullptr);
    other.SetColCount(3);
    other.SetRowCount(3);
    other.Navigation()->SetAllowFmtClipboard(true);
    // The clipboard holds text, RTF and cells at once. The text would fill one cell; the result 4
    // and the two cells found again show that the cells format was taken.
    EXPECT_EQ(other.PasteFunc(1, 1), 4);
    EXPECT_EQ(other.GetCellEx(1, 1), "{\\rtf1 rich}");
    EXPECT_EQ(other.GetCellEx(2, 2), "plain");

    // While another opener holds the clipboard nothing is added.
    Clipboard()->SetAsText("only text");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(g.CopyBinFunc(r));
    EXPECT_FALSE(g.CopyRTFFunc(1, 1));
    CloseClipboard();
    // SetAsText had replaced what the first half put on the clipboard, so either format found now
    // could have come only from the refused copies.
    EXPECT_FALSE(Clipboard()->HasFormat(cells_));
    EXPECT_FALSE(Clipboard()->HasFormat(rtf_));
}

// ---- Between processes, on an X server of the test's own ------------------------------------

std::string X11Dir() {
    const char* d = std::getenv("ZV_X11_DIR");
    return d ? d : "";
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void Touch(const std::string& path) { zvtest::WriteFileBytes(path, std::string("1")); }

// Copies cells with properties, then serves the clipboard until the other process pasted.
TEST(GridClipboardX11Child, DISABLED_Copy) {
    ASSERT_FALSE(X11Dir().empty());
    if (!Application) InitForms();
    ZIzeDavudaVeda g(nullptr);
    // A rectangle short of the whole grid: a whole grid's stream would replace the target's.
    gridtest::Fill(g, {{AnsiString("가"), "b", "x"}, {"c", AnsiString("라"), "x"}, {"x", "x", "x"}});
    g.SetColors(1, 0, clRed);
    g.SetAlignments(0, 1, taRightJustify);
    g.Navigation()->SetAllowFmtClipboard(true);
    TGridRect r;
    r.Left = r.Top = 0;
    r.Right = r.Bottom = 1;
    g.CopyFunc(r, false);
    Touch(X11Dir() + "/copied");
    // On X11 the copying process hands out the data itself when another asks, so it must stay
    // alive and pump messages until the marker appears.
    EXPECT_TRUE(zvtest::WaitFor([] {
        Application->ProcessMessages();
        return Exists(X11Dir() + "/pasted");
    }));
}

class TNotifyGrid : public ZIzeDavudaVeda {
public:
    TNotifyGrid() : ZIzeDavudaVeda(nullptr) {}
    void PasteNotify(const TPoint& FromCell, const TGridRect&, TClipOperation) override { From = FromCell; }
    // Starts at -2 so that the -1 expected below proves PasteNotify ran.
    TPoint From{-2, -2};
};

TEST(GridClipboardX11Child, DISABLED_Paste) {
    ASSERT_FALSE(X11Dir().empty());
    auto done = [] { Touch(X11Dir() + "/pasted"); };
    ASSERT_TRUE(zvtest::WaitFor([] { return Exists(X11Dir() + "/copied"); }));
    if (!Application) InitForms();
    TNotifyGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.Navigation()->SetAllowFmtClipboard(true);
    const TClipboardFormat cells = RegisterClipboardFormat("ZIzeDavudaVeda Cells");
    // ASSERT_TRUE leaves the function at once, so the marker is set first; otherwise the copying
    // process would wait out its limit.
    if (!Clipboard()->HasFormat(cells)) done();
    ASSERT_TRUE(Clipboard()->HasFormat(cells));
    EXPECT_EQ(g.PasteFunc(1, 1), 4);
    EXPECT_EQ(Clipboard()->AsText(), AnsiString("가\tb\r\nc\t라\r\n"));
    // Comes after the last clipboard read: the copying process may end as soon as it sees the
    // marker, and its data with it.
    done();
    EXPECT_EQ(g.GetCellEx(1, 1), AnsiString("가"));
    EXPECT_EQ(g.GetCellEx(2, 2), AnsiString("라"));
    EXPECT_EQ(g.GetColors(2, 1), clRed);
    EXPECT_EQ(g.GetAlignments(1, 2), taRightJustify);
    EXPECT_EQ(g.From.X, -1) << "another process's grid is never this one";
    EXPECT_EQ(g.From.Y, -1);
}

TEST(GridClipboardX11, CellsCopiedInOneProcessPasteWithPropertiesInAnother) {
    zvtest::TXvfb x;
    if (!x.Running()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    zvtest::TTempDir dir;
    x.RunSelf("GridClipboardX11Child.DISABLED_Copy", dir.Path(), true);
    const zvtest::TRun paste = x.RunSelf("GridClipboardX11Child.DISABLED_Paste", dir.Path());
    // Naming the count matters: a run whose filter matched no test also prints PASSED, with 0
    // tests.
    EXPECT_NE(paste.Output.find("[  PASSED  ] 1 test"), std::string::npos) << paste.Output;
    std::string copy;
    // The copying process runs on its own and may still be finishing, so its output is reread
    // until it holds a verdict.
    zvtest::WaitFor([&] {
        copy = zvtest::ReadFileBytes(dir.File("GridClipboardX11Child.out"));
        return copy.find("[  PASSED  ]") != std::string::npos || copy.find("[  FAILED  ]") != std::string::npos;
    });
    EXPECT_NE(copy.find("[  PASSED  ] 1 test"), std::string::npos) << copy;
}

}  // namespace
