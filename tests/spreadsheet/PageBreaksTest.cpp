// Manual page breaks: read from records whose counts are checked, kept sorted, moved with
// inserted and deleted rows, and written as records of at most 1026 breaks.
#include <gtest/gtest.h>

#include <functional>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffPageBreaks.h"

using namespace bifftest;

namespace {
// Feeds hand-made break records and direct edits to the row and column break lists, then compares
// the positions left in them. The helper here takes the count apart from the rows, so a record can
// claim more breaks than it holds; each break is six bytes, its position followed by the span 0 to
// 255. Records go in through AddRecord, which merges them into one sorted list, and SaveToStream
// splits that list up again.
TBytes Breaks(std::initializer_list<Word> rows, Word count) {
    TBytes b;
    Append16(b, count);
    for (Word r : rows) {
        Append16(b, r);
        Append16(b, 0);
        Append16(b, 255);
    }
    return b;
}
std::vector<int> Positions(const TPageBreakList& l) {
    std::vector<int> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l.Items(i).Position);
    return v;
}
}  // namespace

TEST(PageBreaks, RecordsAreCheckedAndMergedSorted) {
    // The first record claims three breaks but has bytes for two; the second is too short to hold
    // even the count.
    EXPECT_THROW(Make(BiffIds::HORIZONTALPAGEBREAKS, Breaks({5, 9}, 3)), EWorkbookException);
    EXPECT_THROW(Make(BiffIds::HORIZONTALPAGEBREAKS, {1}), EWorkbookException);
    THPageBreakList l;
    l.AddRecord(Make(BiffIds::HORIZONTALPAGEBREAKS, Breaks({20, 5, 9}, 3)));
    l.AddRecord(Make(BiffIds::HORIZONTALPAGEBREAKS, Breaks({9, 1}, 2)));
    EXPECT_EQ(Positions(l), (std::vector<int>{1, 5, 9, 20}));
    EXPECT_TRUE(l.HasPageBreak(9));
    // Row 9 came in with both records but is kept once, so a single deletion is enough to remove
    // it.
    l.DeleteBreak(9);
    EXPECT_FALSE(l.HasPageBreak(9));
}

TEST(PageBreaks, MovingWithRowsAndTheLimits) {
    // Each edit starts from breaks at 5, 9 and 20. A break on the insertion row moves too: one row
    // at 9 turns 9 into 10. Deleting five rows from 5 drops 5 and 9 and brings 20 up to 15.
    // Inserting 65516 rows at 10 would send 20 to 65536, so the list must stay as it was.
    const struct {
        const char* Name;
        std::function<void(THPageBreakList&)> Edit;
        std::vector<int> After;
        std::string Refused;  // the message, or "" when the edit is made
    } cases[] = {
        {"insert before", [](THPageBreakList& l) { l.InsertRows(6, 10); }, {5, 19, 30}, ""},
        {"insert at a break", [](THPageBreakList& l) { l.InsertRows(9, 1); }, {5, 10, 21}, ""},
        {"past the last row", [](THPageBreakList& l) { l.InsertRows(10, 65516); }, {5, 9, 20},
         "Too many entries for this kind of record (65536 out of a maximum of 65535)"},
        {"delete over breaks", [](THPageBreakList& l) { l.DeleteRows(5, 5); }, {15}, ""},
        {"delete after all", [](THPageBreakList& l) { l.DeleteRows(21, 5); }, {5, 9, 20}, ""},
        {"add a new break", [](THPageBreakList& l) { l.AddBreak(7); }, {5, 7, 9, 20}, ""},
        {"add beyond the sheet", [](THPageBreakList& l) { l.AddBreak(65536); }, {5, 9, 20}, "Invalid Row (65536)"},
        {"add far beyond the sheet", [](THPageBreakList& l) { l.AddBreak(69999); }, {5, 9, 20}, "Invalid Row (69999)"},
        {"add before the sheet", [](THPageBreakList& l) { l.AddBreak(-1); }, {5, 9, 20}, "Invalid Row (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        THPageBreakList l;
        l.AddRecord(Make(BiffIds::HORIZONTALPAGEBREAKS, Breaks({5, 9, 20}, 3)));
        std::string refused;
        try {
            c.Edit(l);
        } catch (const EWorkbookException& e) {
            refused = e.Message();
        }
        EXPECT_EQ(refused, c.Refused);
        EXPECT_EQ(Positions(l), c.After);
    }
    TVPageBreakList v;
    for (int i = 0; i < 200; ++i) v.AddBreak(i);
    // Only the breaks from 156 on would pass column 255, but the whole insertion is refused and
    // the last break is still at 199.
    EXPECT_THROW(v.InsertCols(0, 100), EWorkbookException);
    EXPECT_EQ(v.Items(199).Position, 199);
    try {
        v.AddBreak(256);
        // Without this the test would pass silently if AddBreak did not throw.
        ADD_FAILURE() << "a break past the last column was taken";
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Invalid Column (256)");
    }
    THPageBreakList full;
    // The breaks sit on even rows, so row 1 is a new and valid position and only the full list can
    // be the reason for refusing it.
    for (int i = 0; i < TPageBreakList::MaxBreaks; ++i) full.AddBreak(i * 2);
    EXPECT_THROW(full.AddBreak(1), EWorkbookException);
}

TEST(PageBreaks, ManyBreaksAreWrittenAsSeveralRecords) {
    TBytes body;
    const int n = 1300;
    Append16(body, n);
    for (int i = 0; i < n; ++i) {
        Append16(body, Word(i * 3));
        Append16(body, 0);
        Append16(body, 255);
    }
    THPageBreakList l;
    l.AddRecord(Make(BiffIds::HORIZONTALPAGEBREAKS, body));
    TMemoryStream out;
    l.SaveToStream(&out);
    EXPECT_EQ(out.Size(), l.TotalSize());
    out.Seek(0, soBeginning);
    THPageBreakList back;
    int records = 0;
    // Next gives null at the end of the stream, which ends the loop.
    while (auto r = Next(&out)) {
        ++records;
        EXPECT_LE(r->DataSize(), MaxRecordDataSize);
        back.AddRecord(std::move(r));
    }
    // 1300 breaks are one full record of 1026 and a second with the other 274.
    EXPECT_EQ(records, 2);
    EXPECT_EQ(Positions(back), Positions(l));
    // A range takes the breaks of its rows.
    TMemoryStream part;
    l.SaveRangeToStream(&part, TBiffCellRange{0, 10, 255, 20});
    EXPECT_EQ(part.Size(), l.TotalRangeSize(TBiffCellRange{0, 10, 255, 20}));
    // 4 bytes of header and 2 of count, then 6 for each break.
    EXPECT_EQ(part.Size(), 6 + 6 * 3);  // rows 12, 15 and 18
}
