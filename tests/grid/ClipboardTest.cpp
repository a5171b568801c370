// Copy, cut and paste through a clipboard kept in memory: the text layout, growth rules, the
// grid's own format between grids, untrusted cell data and the smart paste series.
#include <unistd.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/controls/Clipbrd.h"
#include "platform/rtl/DateTime.h"
#include "tests/support/TestSupport.h"

namespace {

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetClipboardService(&memory_); }
    void TearDown() override { SetClipboardService(previous_); }

    TMemoryClipboardService memory_;
    IClipboardService* previous_ = nullptr;
};

void Editable(ZIzeDavudaVeda& g, int cols, int rows) {
    g.SetFixedCols(0);
    g.SetFixedRows(0);
    g.SetColCount(cols);
    g.SetRowCount(rows);
    g.SetOptions(g.Options() + TGridOptions{goEditing});
}

TGridRect Rect4(int l, int t, int r, int b) {
    TGridRect g;
    g.Left = l, g.Top = t, g.Right = r, g.Bottom = b;
    return g;
}

TEST_F(ClipboardTest, CopiedTextLayout) {
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 3, 3);
    g.SetCellEx(0, 0, "a");
    g.SetCellEx(1, 0, "b");
    g.SetCellEx(0, 1, "c");
    g.SetCellEx(1, 1, "d");
    g.SetCellEx(2, 2, "x\r\ny");
    g.CopyFunc(Rect4(0, 0, 1, 1), false);
    EXPECT_EQ(Clipboard()->AsText(), "a\tb\r\nc\td\r\n");
    g.CopyFunc(Rect4(0, 0, 1, 0), false);
    EXPECT_EQ(Clipboard()->AsText(), "a\tb");
    g.CopyFunc(Rect4(2, 2, 2, 2), false);
    EXPECT_EQ(Clipboard()->AsText(), "\"x\r\ny\"");
    EXPECT_EQ(g.CopyOrigin, Point(2, 2));
}

TEST_F(ClipboardTest, PasteTextRules) {
    {
        ZIzeDavudaVeda g(nullptr);
        g.SetFixedCols(0);
        g.SetFixedRows(0);
        EXPECT_EQ(g.PasteText(0, 0, "a\tb"), 0);  // no editing option
        EXPECT_EQ(g.GetCellEx(0, 0), "");
    }
    struct Case {
        bool rowGrow;
        int rows;
        AnsiString lastRow;
    };
    for (const Case& k : {Case{true, 5, "3"}, Case{false, 3, ""}}) {
        ZIzeDavudaVeda g(nullptr);
        Editable(g, 2, 3);
        g.Navigation()->SetAllowClipboardRowGrow(k.rowGrow);
        // at the last row: one row may stand just past the end, growth gives the rest
        const int n = g.PasteText(0, 2, "1\r\n2\r\n3");
        EXPECT_EQ(n, 3);
        EXPECT_EQ(g.GetCellEx(0, 2), "1");
        EXPECT_EQ(g.GetCellEx(0, 3), "2");
        EXPECT_EQ(g.RowCount(), k.rows);
        if (k.rowGrow) EXPECT_EQ(g.GetCellEx(0, 4), k.lastRow);
    }
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 4, 4);
    EXPECT_EQ(g.PasteText(0, 0, "a\tb\r\nc\td\r\n"), 5);  // the empty field after the last break counts
    EXPECT_EQ(g.GetCellEx(1, 1), "d");
    EXPECT_EQ(g.PasteSize("a\tb\tc\r\nd\r\ne"), Point(3, 2));
    // the text ends at its terminating zero
    EXPECT_EQ(g.PasteText(0, 3, std::string("z\0\tlost", 7)), 1);
    EXPECT_EQ(g.GetCellEx(1, 3), "");
    // a quoted multi-line field from the copy comes back with its line break
    g.PasteText(2, 0, "\"p\x0Bq\"\t\"m\nn\"");
    EXPECT_EQ(g.GetCellEx(3, 0), "m\nn");
}

// Text from other programs ends its rows with CR LF, LF or CR: each row lands in its own row
// and the columns right of the paste keep their texts. Ctrl+V on cell (1,5) as a user does.
TEST_F(ClipboardTest, EveryKindOfRowEndStartsARow) {
    const struct {
        const char* name;
        std::string clip;
    } cases[] = {
        {"LF", "다\t33\n라\t44\n"},
        {"CR LF", "다\t33\r\n라\t44\r\n"},
        {"CR", "다\t33\r라\t44\r"},
        {"LF, none at the end", "다\t33\n라\t44"},
        {"mixed", "다\t33\r\n라\t44\n"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        Editable(g, 4, 8);
        g.SetCellEx(3, 5, "keep");
        g.SetCellEx(3, 6, "keep too");
        g.SetCellEx(1, 7, "below");
        Clipboard()->SetAsText(cp949::FromUtf8(k.clip));
        g.SetCol(1);
        g.SetRow(5);
        g.PasteSelectionFromClipboard();
        EXPECT_EQ(g.GetCellEx(1, 5), cp949::FromUtf8("다"));
        EXPECT_EQ(g.GetCellEx(2, 5), "33");
        EXPECT_EQ(g.GetCellEx(1, 6), cp949::FromUtf8("라"));
        EXPECT_EQ(g.GetCellEx(2, 6), "44");
        EXPECT_EQ(g.GetCellEx(3, 5), "keep");
        EXPECT_EQ(g.GetCellEx(3, 6), "keep too");
        EXPECT_EQ(g.GetCellEx(1, 7), "below");
        EXPECT_EQ(g.PasteSize(cp949::FromUtf8(k.clip)), Point(2, std::string(k.name) == "LF, none at the end" ? 1 : 2));
    }
    // A quoted cell keeps its lone LF, a LF outside quotes ends the row, and a quote that
    // never closes is plain text.
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 4, 6);
    EXPECT_EQ(g.PasteText(0, 0, "\"m\nn\"\tx\ny\t\"q\nr\"\n\"open\tz\n"), 7);
    EXPECT_EQ(g.GetCellEx(0, 0), "m\nn");
    EXPECT_EQ(g.GetCellEx(1, 0), "x");
    EXPECT_EQ(g.GetCellEx(0, 1), "y");
    EXPECT_EQ(g.GetCellEx(1, 1), "q\nr");
    EXPECT_EQ(g.GetCellEx(0, 2), "\"open");
    EXPECT_EQ(g.GetCellEx(1, 2), "z");
    EXPECT_EQ(g.PasteSize("\"m\nn\"\tx\ny\n"), Point(2, 2));
}

// Texts that need quotes in tab-separated text.
const char* const QuotedTexts[] = {
    "x\ny", "x\r\ny", "x\ry", "a\tb", "say \"hi\"", "\"quoted\"", "\"open", "한가온\n김 \"철수\"",
    "끝\r\n", "end\n", "\n", "\"\t\r\n\"", "두 줄\r\n\r\n셋째\r",
};

// Grid -> clipboard -> grid gives the same cells for any text, in a block of 2 x 2 and
// alone, and the cells around the pasted block keep their texts; a second copy is the same.
TEST_F(ClipboardTest, CopiedCellsPasteBackWhole) {
    for (const char* literal : QuotedTexts) {
        const AnsiString text = literal;
        SCOPED_TRACE(::testing::PrintToString(text));
        ZIzeDavudaVeda from(nullptr);
        Editable(from, 4, 4);
        from.SetCellEx(1, 1, text);
        from.SetCellEx(2, 1, "b");
        from.SetCellEx(1, 2, "c");
        from.SetCellEx(2, 2, text);
        for (const TGridRect& block : {Rect4(1, 1, 2, 2), Rect4(1, 1, 1, 1)}) {
            from.CopyFunc(block, false);
            const AnsiString copied = Clipboard()->AsText();
            ZIzeDavudaVeda to(nullptr);
            Editable(to, 5, 5);
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) to.SetCellEx(c, r, "keep");
            to.SetSelection(Rect4(1, 1, 1, 1));
            to.PasteSelectionFromClipboard();
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 5; ++c) {
                    const bool inside = c >= block.Left && c <= block.Right && r >= block.Top && r <= block.Bottom;
                    EXPECT_EQ(to.GetCellEx(c, r), inside ? from.GetCellEx(c, r) : AnsiString("keep")) << c << "," << r;
                }
            to.CopyFunc(block, false);
            EXPECT_EQ(Clipboard()->AsText(), copied);
        }
    }
}

// LibreOffice reads the copied text, as its paste and its tab-separated import do, into the
// same cells; it keeps a line break inside a cell as LF, so line ends are compared as LF.
TEST_F(ClipboardTest, LibreOfficeReadsTheCopiedCells) {
    if (::access("/usr/bin/soffice", X_OK) != 0 || ::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "soffice or python3 is not installed";
    const int rows = int(std::size(QuotedTexts));
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 2, rows);
    for (int r = 0; r < rows; ++r) {
        g.SetCellEx(0, r, QuotedTexts[r]);
        g.SetCellEx(1, r, "r" + IntToStr(r));
    }
    g.CopyFunc(Rect4(0, 0, 1, rows - 1), false);
    zvtest::TTempDir dir;
    ASSERT_TRUE(zvtest::WriteFileBytes(dir.File("copy.csv"), cp949::ToUtf8(Clipboard()->AsText())));
    // Tab separated, double quotes, UTF-8 (LibreOffice's encoding 76), every column text.
    const zvtest::TRun lo = zvtest::RunCommand(
        "cd '" + dir.Path() + "' && soffice --headless " + gridtest::OfficeProfileOption(dir.Path()) +
        " --infilter='CSV:9,34,76,1,1/2/2/2' --convert-to xls copy.csv >/dev/null 2>&1");
    ASSERT_EQ(lo.Status, 0);
    // Each cell as row, column and the hexadecimal bytes of its UTF-8 text.
    const zvtest::TRun dump = zvtest::RunCommand(
        "/usr/bin/python3 -c \"import sys, xlrd\n"
        "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
        "for r in range(s.nrows):\n"
        "    for c in range(s.ncols):\n"
        "        print(r, c, str(s.cell_value(r, c)).encode('utf-8').hex() or '-')\n\" '" +
        dir.File("copy.xls") + "'");
    ASSERT_EQ(dump.Status, 0);
    std::istringstream lines(dump.Output);
    int cells = 0, r, c;
    std::string hex;
    auto asLF = [](std::string s) {
        std::string t;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
            t += s[i] == '\r' ? '\n' : s[i];
        }
        return t;
    };
    while (lines >> r >> c >> hex) {
        std::string read;
        for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) read += char(std::stoi(hex.substr(i, 2), nullptr, 16));
        ASSERT_LT(r, rows);
        ASSERT_LT(c, 2);
        SCOPED_TRACE(::testing::PrintToString(std::string(QuotedTexts[r])));
        EXPECT_EQ(read, c == 0 ? cp949::ToUtf8(asLF(QuotedTexts[r])) : "r" + std::to_string(r)) << r << "," << c;
        ++cells;
    }
    EXPECT_EQ(cells, 2 * rows);
}

TEST_F(ClipboardTest, CutClearsOnlyEditableCells) {
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 2, 1);
    g.SetCellEx(0, 0, "keep");
    g.SetCellEx(1, 0, "go");
    g.SetReadOnly(0, 0, true);
    g.CutToClipboard();
    EXPECT_EQ(Clipboard()->AsText(), "keep\tgo");
    EXPECT_EQ(g.GetCellEx(0, 0), "keep");
    EXPECT_EQ(g.GetCellEx(1, 0), "");
    EXPECT_EQ(g.LastClipOperation, coCut);
}

class NotifyGrid : public ZIzeDavudaVeda {
public:
    NotifyGrid() : ZIzeDavudaVeda(nullptr) {}
    void PasteNotify(const TPoint& FromCell, const TGridRect&, TClipOperation) override { from = FromCell; }
    TPoint from{-7, -7};
};

TEST_F(ClipboardTest, OwnFormatBetweenGrids) {
    NotifyGrid a, b;
    for (NotifyGrid* g : {&a, &b}) {
        Editable(*g, 3, 3);
        g->Navigation()->SetAllowFmtClipboard(true);
    }
    EXPECT_NE(a.ClipboardID(), b.ClipboardID());
    a.SetCellEx(1, 1, "cell");
    a.CopyFunc(Rect4(1, 1, 2, 2), false);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));  // text and cells side by side
    EXPECT_TRUE(Clipboard()->HasFormat(RegisterClipboardFormat("ZIzeDavudaVeda Cells")));
    EXPECT_EQ(a.PasteFunc(0, 0), 4);
    EXPECT_EQ(a.from, Point(1, 1));
    EXPECT_EQ(a.GetCellEx(0, 0), "cell");
    EXPECT_EQ(b.PasteFunc(0, 0), 4);
    EXPECT_EQ(b.from, Point(-1, -1));
    EXPECT_EQ(b.GetCellEx(0, 0), "cell");

    // whatever another program puts under the name is checked before the grid changes
    memory_.SetData({{"", std::vector<Byte>{Byte('t')}}, {"ZIzeDavudaVeda Cells", std::vector<Byte>{Byte('g'), Byte(1), Byte(2)}}});
    EXPECT_ANY_THROW(b.PasteFunc(0, 0));
    EXPECT_EQ(b.GetCellEx(0, 0), "cell");
}

struct SmartCase {
    const char* name;
    const char* clip;
    int cols, rows;  // selection from (0,0)
    std::vector<AnsiString> expected;  // column by column, top to bottom
};

TEST_F(ClipboardTest, SmartPasteSeries) {
    TFormatSettings& fs = FormatSettings();
    const auto date = [&](int y, int m, int d) { return DateToStr(EncodeDate(y, m, d)); };
    const std::vector<SmartCase> cases = {
        {"one value fills", "7", 3, 3, std::vector<AnsiString>(9, "7")},
        {"integers", "1\r\n2\r\n", 1, 5, {"1", "2", "3", "4", "5"}},
        {"integers down", "10\r\n7\r\n", 1, 4, {"10", "7", "4", "1"}},
        {"integers in a row", "1\t3", 4, 1, {"1", "3", "5", "7"}},
        {"floats", "1.5\r\n2.0\r\n", 1, 4, {"1.50", "2.00", "2.50", "3.00"}},
        {"repeat", "a\r\nb\r\n", 1, 5, {"a", "b", "a", "b", "a"}},
    };
    for (const SmartCase& k : cases) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        Editable(g, 5, 6);
        g.Navigation()->SetAllowSmartClipboard(true);
        g.SetSelection(Rect4(0, 0, k.cols - 1, k.rows - 1));
        Clipboard()->SetAsText(k.clip);
        g.PasteSelectionFromClipboard();
        std::size_t i = 0;
        for (int c = 0; c < k.cols; ++c)
            for (int r = 0; r < k.rows; ++r, ++i) EXPECT_EQ(g.GetCellEx(c, r), k.expected[i]) << c << "," << r;
    }
    struct DateCase {
        const char* name;
        AnsiString d1, d2;
        std::vector<AnsiString> expected;
    };
    const DateCase dates[] = {
        {"months", date(2020, 1, 15), date(2020, 2, 15),
         {date(2020, 1, 15), date(2020, 2, 15), date(2020, 3, 15), date(2020, 4, 15)}},
        {"months across the year", date(2020, 11, 15), date(2020, 12, 15),
         {date(2020, 11, 15), date(2020, 12, 15), date(2021, 1, 15), date(2021, 2, 15)}},
        {"months down across the year", date(2021, 2, 15), date(2021, 1, 15),
         {date(2021, 2, 15), date(2021, 1, 15), date(2020, 12, 15), date(2020, 11, 15)}},
        {"days", date(2020, 1, 1), date(2020, 1, 4), {date(2020, 1, 1), date(2020, 1, 4), date(2020, 1, 7), date(2020, 1, 10)}},
        {"days down", date(2020, 1, 10), date(2020, 1, 7), {date(2020, 1, 10), date(2020, 1, 7), date(2020, 1, 4), date(2020, 1, 1)}},
        {"years", date(2020, 3, 1), date(2021, 3, 1), {date(2020, 3, 1), date(2021, 3, 1), date(2022, 3, 1), date(2023, 3, 1)}},
    };
    for (const DateCase& k : dates) {
        SCOPED_TRACE(k.name);
        ZIzeDavudaVeda g(nullptr);
        Editable(g, 2, 6);
        g.Navigation()->SetAllowSmartClipboard(true);
        g.SetSelection(Rect4(0, 0, 0, 3));
        Clipboard()->SetAsText(k.d1 + "\r\n" + k.d2 + "\r\n");
        g.PasteSelectionFromClipboard();
        for (int r = 0; r < 4; ++r) EXPECT_EQ(g.GetCellEx(0, r), k.expected[std::size_t(r)]) << r;
    }
    (void)fs;
}


// The selection counts shown columns, merges store columns. With a column hidden, copy and
// paste widen the selection to the merges the selected cells themselves lie in, and a paste
// starts at the selected cell.
TEST_F(ClipboardTest, SelectionWidensToItsOwnMergesPastHiddenColumns) {
    struct Case {
        int hidden;        // store column hidden
        TGridRect merge;   // store columns, rows: left, top, width, height
        TGridRect select;  // shown columns
        TGridRect widened;
    };
    const Case cases[] = {
        // store column 2 is in a merge, but the shown column 2 is store column 3
        {0, Rect4(1, 1, 2, 1), Rect4(2, 1, 2, 1), Rect4(2, 1, 2, 1)},
        // shown column 2 is the base of a merge over store columns 3-4 (shown 2-3)
        {0, Rect4(3, 1, 2, 1), Rect4(2, 1, 2, 1), Rect4(2, 1, 3, 1)},
        // a hidden column inside the merge, and one at its end: it ends at the last one shown
        {2, Rect4(1, 1, 3, 1), Rect4(1, 1, 1, 1), Rect4(1, 1, 2, 1)},
        {3, Rect4(1, 1, 3, 1), Rect4(1, 1, 1, 1), Rect4(1, 1, 2, 1)},
        // a hidden base column: the merge starts at its first shown column
        {1, Rect4(1, 1, 3, 2), Rect4(2, 2, 2, 2), Rect4(1, 1, 2, 2)},
        // nothing hidden
        {-1, Rect4(1, 1, 2, 2), Rect4(2, 2, 2, 2), Rect4(1, 1, 2, 2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "hidden " << k.hidden << " merge at " << k.merge.Left << ","
                                          << k.merge.Top << " select " << k.select.Left << "," << k.select.Top);
        ZIzeDavudaVeda g(nullptr);
        Editable(g, 6, 4);
        g.MergeCells(k.merge.Left, k.merge.Top, k.merge.Right, k.merge.Bottom);
        if (k.hidden >= 0) g.HideColumn(k.hidden);
        g.SetSelection(k.select);
        g.CopySelectionToClipboard();
        EXPECT_EQ(g.Selection(), k.widened);
    }
}

TEST_F(ClipboardTest, PasteWithAHiddenColumnStartsAtTheSelectedCell) {
    ZIzeDavudaVeda g(nullptr);
    Editable(g, 6, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) g.SetCellEx(c, r, IntToStr(c) + ":" + IntToStr(r));
    g.MergeCells(1, 1, 2, 1);
    g.HideColumn(0);
    Clipboard()->SetAsText("P\tQ");
    g.SetSelection(Rect4(2, 1, 2, 1));  // store column 3, just right of the merge
    g.PasteSelectionFromClipboard();
    const char* const want[] = {"0:1", "1:1", "2:1", "P", "Q", "5:1"};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(g.Cells(c, 1), want[c]) << "store column " << c;
}

}  // namespace
