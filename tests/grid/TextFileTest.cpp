// The grid's own text format in files and on streams: layout, line-break coding, damaged
// headers that must leave the grid as it was, and where a stream load stops.
#include <string>
#include <vector>

#include "GridTestUtil.h"
#include "platform/classes/Classes.h"
#include "tests/support/TestSupport.h"

namespace {

// 3 x 2, one fixed row and column, a at (1,1) and b,c at (2,1).
void MakeSample(ZIzeDavudaVeda& g) {
    g.SetColCount(3);
    g.SetRowCount(2);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    // The widths 40, 41 and 42 differ, so a width saved or loaded under the wrong column shows up.
    for (int c = 0; c < 3; ++c) g.SetColWidths(c, 40 + c);
    g.SetCellEx(1, 1, "a");
    // The comma inside the text checks that a cell line is split at its first two commas only.
    g.SetCellEx(2, 1, "b,c");
}

// Returns the bytes the stream form writes under the grid's present settings, so SaveFixedCells
// has to be set before the call.
std::string ToStream(ZIzeDavudaVeda& g) {
    TStringStream s;
    g.SaveToStream(&s);
    return s.DataString();
}

TEST(GridTextFile, FileLayoutWithFixedCells) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    MakeSample(g);
    const std::string f = dir.File("g.txt");
    g.SaveToFile(f.c_str());
    // The header gives columns and rows, one cw line follows per column, then each filled cell as
    // column,row,text. Empty cells, the fixed ones here among them, get no line.
    EXPECT_EQ(zvtest::ReadFileBytes(f), "3,2\r\ncw 0,40\r\ncw 1,41\r\ncw 2,42\r\n1,1,a\r\n2,1,b,c\r\n");

    ZIzeDavudaVeda h(nullptr);
    // The file says nothing of fixed rows and columns, so the reading grid has to be given them
    // itself.
    h.SetFixedCols(1);
    h.SetFixedRows(1);
    h.LoadFromFile(f.c_str());
    EXPECT_EQ(h.ColCount(), 3);
    EXPECT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.GetCellEx(1, 1), "a");
    EXPECT_EQ(h.GetCellEx(2, 1), "b,c");
    EXPECT_EQ(h.ColWidths(2), 42);
}

TEST(GridTextFile, StreamWithoutFixedCellsIsRelativeToTheSaveRange) {
    ZIzeDavudaVeda g(nullptr);
    MakeSample(g);
    g.SaveFixedCells = false;
    // The fixed row and column drop out of the header (3 - 1 = 2 and 2 - 1 = 1) and cell numbers
    // start at the first free cell, so (1,1) is written as 0,0. The cw lines still cover all three
    // columns with their absolute numbers.
    EXPECT_EQ(ToStream(g), "2,1\r\ncw 0,40\r\ncw 1,41\r\ncw 2,42\r\n0,0,a\r\n1,0,b,c\r\n");

    ZIzeDavudaVeda h(nullptr);
    h.SetFixedCols(1);
    h.SetFixedRows(1);
    // The reader needs the same setting: it adds its own fixed counts back, so 2,1 becomes 3 x 2
    // and 0,0 lands on (1,1).
    h.SaveFixedCells = false;
    TStringStream s(ToStream(g));
    h.LoadFromStream(&s);
    EXPECT_EQ(h.ColCount(), 3);
    EXPECT_EQ(h.RowCount(), 2);
    EXPECT_EQ(h.GetCellEx(1, 1), "a");
    EXPECT_EQ(h.GetCellEx(2, 1), "b,c");
}

TEST(GridTextFile, LineBreakCodingRoundTrips) {
    struct Case {
        const char* text;
        const char* coded;     // as the cell line carries it
        const char* single;    // read back with Multilinecells off
        const char* multi;     // and on
    };
    // CR travels as TAB and LF as BS. A BS tells the reader that the text was coded: with
    // Multilinecells on, its TABs become CR and its BS become LF; with it off, the cell keeps only
    // what stands before the first CR.
    const Case cases[] = {
        {"x\r\ny", "x\t\by", "x", "x\r\ny"},
        {"x\ny", "x\by", "x\ny", "x\ny"},         // a lone LF must not end the line
        {"x\ry", "x\ty", "x\ty", "x\ty"},         // CR without LF: no BS to say it was coded
        {"a\tb\r\nc", "a\tb\t\bc", "a", "a\rb\r\nc"},  // TAB turns into CR (the format's limit)
        {"plain, text", "plain, text", "plain, text", "plain, text"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.coded);
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(2);
        g.SetRowCount(2);
        g.SetFixedCols(0);
        g.SetFixedRows(0);
        g.SetCellEx(0, 0, k.text);
        // This cell is written behind the coded one, so it is lost if a raw line break cuts the
        // first line and stops the load there.
        g.SetCellEx(1, 1, "after");
        const std::string bytes = ToStream(g);
        // The prefix and the closing CRLF are part of the search, so the coded text must fill the
        // rest of its line exactly.
        EXPECT_NE(bytes.find(std::string("0,0,") + k.coded + "\r\n"), std::string::npos);
        for (bool multi : {false, true}) {
            ZIzeDavudaVeda h(nullptr);
            // Only the reader's setting varies; both rounds load the same bytes.
            h.SetMultilinecells(multi);
            TStringStream s(bytes);
            h.LoadFromStream(&s);
            EXPECT_EQ(h.GetCellEx(0, 0), AnsiString(multi ? k.multi : k.single));
            EXPECT_EQ(h.GetCellEx(1, 1), "after");  // the rest of the stream is not lost
        }
    }
}

TEST(GridTextFile, DamagedHeaderLeavesTheGridAsItWas) {
    zvtest::TTempDir dir;
    // Zero, negative and huge counts, a word in place of a number, and a single number without a
    // comma.
    const char* headers[] = {"0,5", "5,0", "-3,2", "2,-1", "100000,2", "2,99999999", "abc,2", "7"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const std::string f = dir.File("bad.txt");
        // A good cell line follows the bad header, so a loader that read on would replace "old"
        // with "new".
        ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string(header) + "\r\n0,0,new\r\n"));
        ZIzeDavudaVeda g(nullptr);
        g.SetColCount(4);
        g.SetRowCount(3);
        g.SetCellEx(0, 0, "old");
        try {
            g.LoadFromFile(f.c_str());
            ADD_FAILURE() << "no error";
        } catch (const EDarAvodError& e) {
            EXPECT_EQ(e.Message(), "File contains no data or corrupt file " + AnsiString(f));
        }
        EXPECT_EQ(g.ColCount(), 4);
        EXPECT_EQ(g.RowCount(), 3);
        EXPECT_EQ(g.GetCellEx(0, 0), "old");

        // The stream form checks the same before it changes anything.
        ZIzeDavudaVeda h(nullptr);
        h.SetColCount(4);
        h.SetRowCount(3);
        TStringStream s(std::string(header) + "\r\n0,0,new\r\n");
        // Only the throwing is fixed here, not the type or the message, since a stream has no file
        // name to report.
        EXPECT_ANY_THROW(h.LoadFromStream(&s));
        EXPECT_EQ(h.ColCount(), 4);
        EXPECT_EQ(h.RowCount(), 3);
        EXPECT_EQ(h.GetCellEx(0, 0), "");
    }
}

TEST(GridTextFile, EmptyHeaderKeepsCountsAndWidthsAreChecked) {
    zvtest::TTempDir dir;
    const std::string f = dir.File("w.txt");
    // With five columns and four rows, cw 7 and cell 9,9 lie outside the grid; neither may raise
    // the counts or stop the lines behind them from loading.
    ASSERT_TRUE(zvtest::WriteFileBytes(f, std::string("\r\ncw 1,-5\r\ncw 7,30\r\ncw 2,33\r\n1,1,x\r\n9,9,far\r\n")));
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(5);
    g.SetRowCount(4);
    g.SetColWidths(1, 20);
    g.LoadFromFile(f.c_str());
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColWidths(1), 20);  // a negative width is ignored
    EXPECT_EQ(g.ColWidths(2), 33);
    EXPECT_EQ(g.GetCellEx(1, 1), "x");
}

TEST(GridTextFile, StreamLoadStopsAtTheFirstForeignLine) {
    ZIzeDavudaVeda g(nullptr);
    TStringStream s(std::string("2,2\r\ncw 0,10\r\n0,0,a\r\n1,1,b\r\nOTHER DATA\r\nmore"));
    g.LoadFromStream(&s);
    EXPECT_EQ(g.GetCellEx(0, 0), "a");
    EXPECT_EQ(g.GetCellEx(1, 1), "b");
    // The load must leave the stream at the start of the line it could not use, so the next ten
    // bytes are that line's text and a caller can keep its own data behind the grid's.
    EXPECT_EQ(s.ReadString(10), "OTHER DATA");
}

TEST(GridTextFile, FileErrorsNameTheFileAndKeepTheOldOne) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    MakeSample(g);
    // The folder does not exist either, so creating the file fails with ENOENT, whose system text
    // ends the save message. The load message carries no such text.
    const std::string missing = dir.File("no/such/g.txt");
    try {
        g.SaveToFile(missing.c_str());
        ADD_FAILURE() << "no error";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "Cannot Create " + AnsiString(missing) + ". " + SysErrorMessage(ENOENT));
    }
    try {
        g.LoadFromFile(missing.c_str());
        ADD_FAILURE() << "no error";
    } catch (const EDarAvodError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + AnsiString(missing));
    }
}

TEST(GridTextFile, ProgressRisesToAHundredOnce) {
    zvtest::TTempDir dir;
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(2);
    g.SetRowCount(5);
    gridtest::FillLabels(g);
    std::vector<int> seen;
    // The handler holds a reference to the list and is copied to the second grid below, so both
    // runs report into the same list and it is cleared between them.
    g.OnFileProgress = [&](TObject*, Smallint p) { seen.push_back(p); };
    const std::string f = dir.File("p.txt");
    g.SaveToFile(f.c_str());
    // Five rows give five values 25 apart, from 0 to 100, each reported once.
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));
    seen.clear();
    ZIzeDavudaVeda h(nullptr);
    h.OnFileProgress = g.OnFileProgress;
    h.LoadFromFile(f.c_str());
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // reported.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // The load's steps are left open; only a value repeated straight after itself and an end other
    // than 100 are errors.
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_NE(seen[i], seen[i - 1]);
}

}  // namespace

// What the exporters write for a cell: its formatted text, and for an empty check box the
// check text of its state.
TEST(GridTextFile, SavedCellTextsKeepCheckStatesAndFormats) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(3);
    g.SetRowCount(3);
    g.AddCheckBox(1, 1, true, false);
    g.AddCheckBox(1, 2, false, false);
    EXPECT_EQ(g.SaveCell(1, 1), "Y");
    EXPECT_EQ(g.SaveCell(1, 2), "N");
    g.SetCellEx(2, 1, "3.14159");
    // The handler sets the format for every cell it is asked about, yet the empty cell (2,2) must
    // stay empty and not turn into 0.00.
    g.OnGetFloatFormat = [](TObject*, int, int, bool&, AnsiString& f) { f = "%.2f"; };
    EXPECT_EQ(g.SaveCell(2, 1), "3.14");
    EXPECT_EQ(g.SaveCell(2, 2), "");
}
