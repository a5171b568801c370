// Merged cells: loading, writing in records of at most 1027 rectangles, merging, and how
// rectangles move when rows or columns are inserted, deleted or copied.
#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "spreadsheet/UBiffRangeRecords.h"

using namespace bifftest;

namespace {
// The rectangles as "r1-r2:c1-c2".
std::vector<std::string> Rects(const TMergedCells& m) {
    std::vector<std::string> v;
    for (int i = 0; i < m.MergedCount(); ++i) {
        TBiffCellRange r = m.MergedCell(i);
        v.push_back(std::to_string(r.Top) + "-" + std::to_string(r.Bottom) + ":" + std::to_string(r.Left) + "-" +
                    std::to_string(r.Right));
    }
    return v;
}

std::unique_ptr<TMergedCells> Merged(std::initializer_list<std::array<int, 4>> rects) {  // r1, r2, c1, c2
    auto m = std::make_unique<TMergedCells>();
    for (const auto& r : rects) m->MergeCells(r[0], r[2], r[1], r[3]);
    return m;
}
}  // namespace

TEST(MergedCells, LoadsFromARecordAndItsContinue) {
    TBytes body;
    Append16(body, 2);
    for (Word v : {1, 2, 0, 3}) Append16(body, v);
    Append16(body, 5);  // the second rectangle is split over the CONTINUE record
    TBytes cont;
    for (Word v : {9, 1, 1}) Append16(cont, v);
    auto rec = Next(StreamOf(Concat({Rec(BiffIds::MERGEDCELLS, body), Rec(BiffIds::CONTINUE, cont)})).get());
    TMergedCells m;
    m.LoadFromStream(nullptr, std::move(rec));
    EXPECT_EQ(Rects(m), (std::vector<std::string>{"1-2:0-3", "5-9:1-1"}));

    // A count larger than the record holds is refused before anything is kept.
    TBytes lying;
    Append16(lying, 5000);
    for (Word v : {1, 2, 0, 3}) Append16(lying, v);
    TMergedCells n;
    EXPECT_THROW(n.LoadFromStream(nullptr, Make(BiffIds::MERGEDCELLS, lying)), EWorkbookException);
    EXPECT_EQ(n.MergedCount(), 0);
}

TEST(MergedCells, WritesAtMost1027RectanglesPerRecord) {
    TMergedCells m;
    for (int i = 0; i < 1028; ++i) m.MergeCells(2 * i, 0, 2 * i, 1);
    TMemoryStream out;
    m.SaveToStream(&out);
    const TBytes& b = out.Bytes();
    ASSERT_EQ(b.size(), 8236u);
    EXPECT_EQ(m.TotalSize(), 8236);
    EXPECT_EQ(le::Load16(&b[2]), 8218);
    EXPECT_EQ(le::Load16(&b[4]), 1027);
    EXPECT_EQ(le::Load16(&b[8222 + 2]), 10);
    EXPECT_EQ(le::Load16(&b[8222 + 4]), 1);
    EXPECT_EQ(le::Load16(&b[8222 + 6]), 2054);  // the last rectangle's first row

    // Read back, the two records give the same rectangles.
    auto s = StreamOf(b);
    TMergedCells back;
    back.LoadFromStream(s.get(), Next(s.get()));
    TMergedCells second;
    second.LoadFromStream(s.get(), Next(s.get()));
    EXPECT_EQ(back.MergedCount() + second.MergedCount(), 1028);
}

TEST(MergedCells, RangeSavesTakeTheInsideRectanglesInOrder) {
    TMergedCells m;
    for (int i = 0; i < 1040; ++i) m.MergeCells(i * 2, 0, i * 2, 1);
    const TBiffCellRange range{0, 20, 255, 20 + 2 * 1030 - 1};  // 1030 rectangles inside
    TMemoryStream out;
    m.SaveRangeToStream(&out, range);
    EXPECT_EQ(out.Size(), m.TotalRangeSize(range));
    auto s = StreamOf(out.Bytes());
    TMergedCells first, second;
    first.LoadFromStream(s.get(), Next(s.get()));
    second.LoadFromStream(s.get(), Next(s.get()));
    EXPECT_EQ(first.MergedCount(), 1027);
    ASSERT_EQ(second.MergedCount(), 3);
    EXPECT_EQ(second.MergedCell(0).Top, 20 + 2 * 1027);  // the next three, not the first three again
    EXPECT_EQ(first.MergedCell(0).Top, 20);

    TMemoryStream none;
    m.SaveRangeToStream(&none, {10, 0, 20, 100});
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(m.TotalRangeSize({10, 0, 20, 100}), 0);
    TMergedCells empty;
    EXPECT_EQ(empty.TotalSize(), 0);
}

TEST(MergedCells, MergingAndLookingUp) {
    TMergedCells m;
    m.MergeCells(0, 0, 0, 0);       // a single cell
    m.MergeCells(-1, 0, 3, 3);      // a negative corner
    m.MergeCells(5, 5, 4, 6);       // reversed rows
    m.MergeCells(0, 0, 65536, 1);   // past the last row
    m.MergeCells(0, 200, 1, 256);   // past the last column
    EXPECT_EQ(m.MergedCount(), 0);

    m.MergeCells(2, 2, 4, 4);
    m.MergeCells(3, 3, 6, 6);
    TBiffCellRange r;
    ASSERT_TRUE(m.CheckCell(3, 3, r));  // in both: the first one
    EXPECT_EQ(r, (TBiffCellRange{2, 2, 4, 4}));
    EXPECT_FALSE(m.CheckCell(7, 7, r));

    Integer r1 = 4, c1 = 4, r2 = 8, c2 = 5;
    m.PreMerge(r1, c1, r2, c2);
    EXPECT_EQ(m.MergedCount(), 0);
    EXPECT_EQ((std::array<Integer, 4>{r1, c1, r2, c2}), (std::array<Integer, 4>{2, 2, 8, 6}));
    m.MergeCells(r1, c1, r2, c2);
    m.UnMergeCells(2, 2, 8, 5);
    EXPECT_EQ(m.MergedCount(), 1);
    m.UnMergeCells(2, 2, 8, 6);
    EXPECT_EQ(m.MergedCount(), 0);
}

namespace {
struct TDeleteCase {
    const char* Name;
    std::array<int, 4> Rect;  // r1, r2, c1, c2
    int Start, Count;
    bool Columns;
    const char* Expected;  // "" when the rectangle is removed
};
void PrintTo(const TDeleteCase& c, std::ostream* os) { *os << c.Name; }
class DeleteLines : public ::testing::TestWithParam<TDeleteCase> {};
}  // namespace

TEST_P(DeleteLines, KeepsWhatRemains) {
    const TDeleteCase& c = GetParam();
    auto m = Merged({c.Rect});
    ASSERT_EQ(m->MergedCount(), 1);
    m->DeleteRowsOrCols(Word(c.Start), Word(c.Count), TSheetInfo{}, c.Columns);
    std::vector<std::string> got = Rects(*m);
    if (*c.Expected == 0) EXPECT_TRUE(got.empty()) << (got.empty() ? "" : got[0]);
    else EXPECT_EQ(got, std::vector<std::string>{c.Expected});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteLines,
    ::testing::Values(
        // Rows 5-9 deleted: rows 2-4 of a merge of rows 2-6 remain.
        TDeleteCase{"LastRowAmongDeleted", {2, 6, 0, 1}, 5, 5, false, "2-4:0-1"},
        TDeleteCase{"WhollyDeleted", {5, 6, 0, 1}, 5, 5, false, ""},
        TDeleteCase{"SpanningTheDeletedRows", {4, 10, 0, 1}, 5, 5, false, "4-5:0-1"},
        TDeleteCase{"FirstRowAmongDeleted", {7, 12, 0, 1}, 5, 5, false, "5-7:0-1"},
        TDeleteCase{"BelowTheDeletedRows", {11, 12, 0, 1}, 5, 5, false, "6-7:0-1"},
        TDeleteCase{"AboveTheDeletedRows", {0, 3, 0, 1}, 5, 5, false, "0-3:0-1"},
        TDeleteCase{"ShrinksToOneCellOneColumnWide", {3, 4, 2, 2}, 3, 1, false, ""},
        TDeleteCase{"ShrinksToOneRowTwoColumnsWide", {3, 4, 2, 3}, 3, 1, false, "3-3:2-3"},
        TDeleteCase{"LastRowDeletedLeavesOneCell", {4, 6, 2, 2}, 5, 5, false, ""},
        TDeleteCase{"Columns", {0, 1, 2, 6}, 5, 3, true, "0-1:2-4"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(MergedCells, InsertingAndCopyingRows) {
    auto m = Merged({{2, 3, 0, 1}, {10, 11, 0, 1}});
    m->RangeValuesList().ArrangeInsertRowsAndCols(5, 3, 0, 0);
    EXPECT_EQ(Rects(*m), (std::vector<std::string>{"2-3:0-1", "13-14:0-1"}));

    // Two copies of rows 2-3 inserted at row 20: the copies land in rows 20-23.
    auto c = Merged({{2, 3, 0, 1}});
    c->InsertAndCopyRowsOrCols(2, 3, 20, 2, TSheetInfo{}, false);
    EXPECT_EQ(Rects(*c), (std::vector<std::string>{"2-3:0-1", "20-21:0-1", "22-23:0-1"}));
    // Copied upwards: the band has moved down by the inserted rows.
    auto u = Merged({{10, 11, 0, 1}});
    u->InsertAndCopyRowsOrCols(10, 11, 2, 1, TSheetInfo{}, false);
    EXPECT_EQ(Rects(*u), (std::vector<std::string>{"12-13:0-1", "2-3:0-1"}));
    // A copy past the last row is refused.
    auto far = Merged({{2, 3, 0, 1}});
    EXPECT_THROW(far->InsertAndCopyRowsOrCols(2, 3, 65535, 1, TSheetInfo{}, false), EWorkbookException);

    std::unique_ptr<TRangeEntry> copy = TRangeEntry::CopyTo(c.get());
    EXPECT_EQ(Rects(static_cast<TMergedCells&>(*copy)), Rects(*c));
    EXPECT_EQ(TRangeEntry::CopyTo(nullptr), nullptr);
}

TEST(RangeValuesList, ContinuedRecordSizes) {
    TRangeValuesList l(12);  // a conditional format's fixed part
    EXPECT_EQ(l.PerRecord(), 1026);
    for (int i = 0; i < 1030; ++i) l.AddNewRange(i, 0, i, 1);
    EXPECT_EQ(l.FirstRecordSizeC(), 12 + 2 + 8 * 1026);
    EXPECT_EQ(l.TotalSizeC(), 12 + 6 + 8 * 1030 + 4);
    TMemoryStream out;
    l.SaveToStreamC(&out);
    EXPECT_EQ(out.Size() + 12 + 4, l.TotalSizeC());  // the caller writes the header and fixed part
    EXPECT_EQ(le::Load16(&out.Bytes()[2 + 8 * 1026]), BiffIds::CONTINUE);
    EXPECT_EQ(le::Load16(&out.Bytes()[2 + 8 * 1026 + 2]), 32);
}
