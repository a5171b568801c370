// Cell value records, RK numbers, MULRK/MULBLANK split and joined again, and the record
// lists that join them and keep ROW records by row.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "BiffTestUtil.h"
#include "platform/rtl/BigMemory.h"
#include "spreadsheet/UBiffBaseRecordLists.h"
#include "spreadsheet/UBiffCellRecords.h"
#include "spreadsheet/UBiffOtherRecords.h"
#include "spreadsheet/UBiffSST.h"
#include "spreadsheet/UBiffSheet.h"
#include "spreadsheet/SortedFind.h"

using namespace bifftest;

namespace {
struct TRKCase {
    Cardinal RK;
    double Value;
};
class RKDecode : public ::testing::TestWithParam<TRKCase> {};
}  // namespace

TEST_P(RKDecode, GivesTheNumber) { EXPECT_EQ(DecodeRK(GetParam().RK), GetParam().Value); }

INSTANTIATE_TEST_SUITE_P(Values, RKDecode,
                         ::testing::Values(TRKCase{0x00000002, 0}, TRKCase{0x00000006, 1}, TRKCase{0xFFFFFFFE, -1},
                                           TRKCase{0x3FF00000, 1.0}, TRKCase{0x3FF00001, 0.01},
                                           TRKCase{0x000001F7, 1.25}, TRKCase{0x80000002, -536870912.0}));

TEST(RK, EncodingPrefersTheFloatingFormAndFactorOne) {
    Cardinal rk = 0;
    ASSERT_TRUE(EncodeRK(1, rk));
    EXPECT_EQ(rk, 0x3FF00000u);
    ASSERT_TRUE(EncodeRK(536870912.0 * 4, rk));
    EXPECT_EQ(rk & 3, 0u);  // the floating form
    ASSERT_TRUE(EncodeRK(0.1, rk));
    EXPECT_EQ(rk & 3, 1u);  // not with factor 1: the floating form of 10, divided by 100
    EXPECT_EQ(DecodeRK(rk), 0.1);
    ASSERT_TRUE(EncodeRK(123456, rk));
    EXPECT_EQ(DecodeRK(rk), 123456);
    ASSERT_TRUE(EncodeRK(-12.34, rk));
    EXPECT_EQ(DecodeRK(rk), -12.34);
    EXPECT_FALSE(EncodeRK(1e-320, rk));
    EXPECT_FALSE(IsRK(0.1234567));
    EXPECT_FALSE(IsRK(std::ldexp(1.0, 40) + 0.5));
}

TEST(RK, EveryEncodedNumberReadsBackExactly) {
    // A number whose hundredfold rounds to a whole number need not come back from the
    // division by 100; such numbers keep their 8-byte form.
    int encoded = 0;
    for (int i = -200000; i <= 200000; i += 7) {
        for (double scale : {1.0, 0.01, 0.001, 1.0 / 3}) {
            const double v = i * scale;
            Cardinal rk;
            if (EncodeRK(v, rk)) {
                ++encoded;
                ASSERT_EQ(DecodeRK(rk), v) << v;
            }
        }
    }
    EXPECT_GT(encoded, 100000);
}

TEST(CellRecords, ValuesAndErrors) {
    TNumberRecord n(1, 2, 15);
    n.SetValue(TBiffVariant(3.75));
    EXPECT_EQ(std::get<double>(n.GetValue()), 3.75);
    EXPECT_EQ(n.DataSize(), 14);

    TRKRecord rk(0, 0, 15);
    rk.SetValue(TBiffVariant(Int64(42)));
    EXPECT_EQ(std::get<double>(rk.GetValue()), 42);
    try {
        rk.SetValue(TBiffVariant(0.1234567));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_NE(e.Message().find("Invalid cell value"), std::string::npos);
    }
    EXPECT_EQ(std::get<double>(rk.GetValue()), 42);  // kept

    TBoolErrRecord be(0, 0, 15);
    be.SetValue(TBiffVariant(true));
    EXPECT_EQ(std::get<bool>(be.GetValue()), true);
    be.SetValue(TBiffVariant(WideString(u"#N/A")));
    EXPECT_EQ(be.GetByteAt(6), 0x2A);
    EXPECT_EQ(be.GetByteAt(7), 1);
    EXPECT_EQ(std::get<WideString>(be.GetValue()), u"#N/A");
    try {
        be.SetValue(TBiffVariant(WideString(u"#n/a")));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Invalid cell error code: \"#n/a\"");
    }
    EXPECT_EQ(be.GetByteAt(6), 0x2A);
    EXPECT_THROW(be.SetValue(TBiffVariant(TVarNull{})), EWorkbookException);
    EXPECT_THROW(be.SetValue(TBiffVariant(1.5)), EWorkbookException);
    be.SetByteAt(6, 0x99);  // an unknown code reads as the first error text
    EXPECT_EQ(std::get<WideString>(be.GetValue()), u"#NULL!");

    TBlankRecord blank(3, 4, 15);
    EXPECT_TRUE(VarIsEmpty(blank.GetValue()));
}

TEST(MultipleRecords, MulRKSplitsAndJoinsBack) {
    TBytes body;
    Append16(body, 7);  // row
    Append16(body, 2);  // first column
    for (Cardinal rk : {0x3FF00000u, 0x00000006u, 0x3FF00001u}) {
        Append16(body, 15);
        Append32(body, rk);
    }
    Append16(body, 4);  // last column
    const TBytes stream = Rec(BiffIds::MULRK, body);
    auto r = Next(StreamOf(stream).get());
    auto& mul = static_cast<TMulRKRecord&>(*r);
    TCellRecordList row;
    while (!mul.Eof()) row.Add(mul.ExtractOneRecord().release());
    ASSERT_EQ(row.Count(), 3);
    EXPECT_EQ(row.Items(0)->GetColumn(), 2);
    EXPECT_EQ(row.Items(2)->GetColumn(), 4);
    EXPECT_EQ(std::get<double>(row.Items(1)->GetValue()), 1.0);
    EXPECT_EQ(std::get<double>(row.Items(2)->GetValue()), 0.01);

    TMemoryStream out;
    row.SaveToStream(&out);
    EXPECT_EQ(out.Bytes(), stream);  // one MULRK, body 24 bytes
    EXPECT_EQ(row.GetTotalSize(), 28);
    // With the range ending at column 3 only the first two cells are written, joined.
    TMemoryStream part;
    row.SaveRangeToStream(&part, {0, 0, 3, 65535});
    EXPECT_EQ(part.Size(), 4 + 18);
    EXPECT_EQ(row.TotalRangeSize({0, 0, 3, 65535}), 22);
    EXPECT_EQ(row.TotalRangeSize({0, 8, 255, 9}), 0);  // the row is outside
}

TEST(MultipleRecords, BlanksJoinOnlyWhenAdjacent) {
    TCellRecordList apart;
    apart.Add(new TBlankRecord(0, 3, 15));
    apart.Add(new TBlankRecord(0, 5, 15));
    TMemoryStream a;
    apart.SaveToStream(&a);
    EXPECT_EQ(a.Bytes(), Concat({Rec(BiffIds::BLANK, {0, 0, 3, 0, 15, 0}), Rec(BiffIds::BLANK, {0, 0, 5, 0, 15, 0})}));

    TCellRecordList next;
    next.Add(new TBlankRecord(0, 3, 15));
    next.Add(new TBlankRecord(0, 4, 16));
    TMemoryStream b;
    next.SaveToStream(&b);
    EXPECT_EQ(b.Bytes(), Rec(BiffIds::MULBLANK, {0, 0, 3, 0, 15, 0, 16, 0, 4, 0}));

    // A MULBLANK from a file splits into its cells.
    auto r = Next(StreamOf(b.Bytes()).get());
    auto& mul = static_cast<TMulBlankRecord&>(*r);
    int n = 0;
    while (!mul.Eof()) {
        auto cell = mul.ExtractOneRecord();
        EXPECT_EQ(cell->GetColumn(), 3 + n);
        EXPECT_EQ(cell->GetXF(), 15 + n);
        ++n;
    }
    EXPECT_EQ(n, 2);
    EXPECT_THROW(mul.ExtractOneRecord(), EWorkbookException);

    // Different kinds next to each other do not join.
    TCellRecordList mixed;
    mixed.Add(new TBlankRecord(0, 0, 15));
    mixed.Add(new TRKRecord(0, 1, 15));
    mixed.Add(new TRKRecord(0, 2, 15));
    EXPECT_EQ(mixed.GetTotalSize(), 10 + 14 + 8);
}

// ---- Record lists -----------------------------------------------------------------------
TEST(RecordLists, RunningTotalFollowsAdditionsAndDeletions) {
    TBaseRecordList list;
    list.Add(Make(0x0013, {1, 2, 3}).release());
    list.Add(Make(0x0013, {}).release());
    EXPECT_EQ(list.GetTotalSize(), 7 + 4);
    list.Delete(0);
    EXPECT_EQ(list.GetTotalSize(), 4);
    TBaseRecordList copy;
    copy.CopyFrom(&list);
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.GetTotalSize(), 4);
}

TEST(RecordLists, BoundSheetRenameNeedsAdaptSize) {
    TBoundSheetRecordList sheets;
    sheets.Add(new TBoundSheetRecord(0, u"Sheet1"));
    const Int64 before = sheets.GetTotalSize();
    sheets.SetSheetName(0, u"학생 명부");
    EXPECT_EQ(sheets.GetSheetName(0), u"학생 명부");
    EXPECT_EQ(sheets.GetTotalSize(), sheets.Items(0)->TotalSize());
    EXPECT_NE(sheets.GetTotalSize(), before);
    sheets.SetSheetVisible(0, sv_VeryHidden);
    EXPECT_EQ(sheets.GetSheetVisible(0), sv_VeryHidden);
    sheets.Items(0)->SetOptionFlags(0x0103);
    EXPECT_EQ(sheets.GetSheetVisible(0), sv_Visible);  // 3 counts as visible
    sheets.SetSheetVisible(0, sv_Hidden);
    EXPECT_EQ(sheets.Items(0)->GetOptionFlags(), 0x0101);
}

TEST(RecordLists, CellListFindsByColumn) {
    TCellRecordList row;
    for (Word c : {9, 2, 5}) row.Add(new TBlankRecord(0, c, 15));
    EXPECT_FALSE(row.Sorted());
    int index = -1;
    EXPECT_TRUE(row.Find(5, index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(row.Sorted());
    EXPECT_FALSE(row.Find(6, index));
    EXPECT_EQ(index, 2);
}

// A row moved keeps its cells and what it knows of their order; the cells' room goes with
// it, from the heap or from an arena, and is freed once. Room past the bound is refused.
TEST(RecordLists, ARowMovesWithItsCellsAndOrder) {
    // The arena outlives every list that may come to hold its cells, as in a sheet.
    TRecordArena arena;
    TCellRecordList onHeap;
    for (Word c : {9, 2}) onHeap.Add(new TBlankRecord(0, c, 15));
    TCellRecordList moved(std::move(onHeap));
    EXPECT_EQ(moved.Count(), 2);
    EXPECT_FALSE(moved.Sorted());
    EXPECT_EQ(onHeap.Count(), 0);
    EXPECT_TRUE(onHeap.Sorted());
    onHeap.Add(new TBlankRecord(0, 1, 15));  // the emptied row takes cells again
    EXPECT_EQ(onHeap.Count(), 1);

    TCellRecordList inArena(&arena);
    for (Word c : {1, 2, 3, 4, 5}) inArena.Add(new TBlankRecord(0, c, 15));  // grows past 4
    TCellRecordList other;
    other = std::move(inArena);
    EXPECT_TRUE(other.Sorted());
    EXPECT_EQ(other.Count(), 5);
    other.Add(new TBlankRecord(0, 0, 15));
    EXPECT_FALSE(other.Sorted());
    EXPECT_EQ(other.RowAt(5), 0);
    EXPECT_THROW(other.SetCapacity(1 << 30), EListError);
    EXPECT_EQ(other.Count(), 6);
    moved = std::move(other);  // the heap cells go, the arena's stay the arena's
    EXPECT_EQ(moved.Count(), 6);
}

// Rows as loading appends them (columns rising, with gaps) and as edits leave them (one
// column twice): the quick look at the column's likely place must meet the record the
// binary search meets, found or not.
TEST(RecordLists, FindMeetsWhatTheSearchMeets) {
    const std::vector<std::vector<Word>> rows = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 4, 5}, {0, 2, 2}, {0, 1, 1, 3}, {1, 1, 1, 1},
        {0, 5, 6, 7}, {4}, {0, 0}, {2, 3, 3, 4, 5}, {}};
    for (const std::vector<Word>& columns : rows) {
        TCellRecordList row;
        for (Word c : columns) row.Insert(row.Count(), new TBlankRecord(0, c, 15));
        row.Sort();
        for (Integer column = -1; column <= 11; ++column) {
            int expected = -1, index = -1;
            const bool found = SortedFind(int(columns.size()), expected, [&](int i) {
                return columns[i] < column ? -1 : columns[i] == column ? 0 : 1;
            });
            ASSERT_EQ(row.Find(column, index), found) << "column " << column << " of " << columns.size();
            EXPECT_EQ(index, expected) << "column " << column << " of " << columns.size();
        }
    }
}

TEST(RecordLists, AppendingInRisingColumnsKeepsARowSorted) {
    TCellRecordList row;
    EXPECT_TRUE(row.Sorted());
    for (Word c : {1, 4, 7}) row.Add(new TBlankRecord(0, c, 15));
    EXPECT_TRUE(row.Sorted());
    row.Add(new TBlankRecord(0, 7, 15));  // the same column again
    EXPECT_FALSE(row.Sorted());
    row.Sort();
    row.Add(new TBlankRecord(0, 3, 15));
    EXPECT_FALSE(row.Sorted());
}

// A row after appends, inserts and deletes: the flag it reports, and every lookup (which sorts
// it first when it must) against the binary search over the same columns stably sorted, for
// columns inside, between, around and far beyond the row's. Each record's XF is its place in
// the order of making, so that of one column twice the later one is seen to stay after.
TEST(RecordLists, RowEditsKeepLookupsRight) {
    struct TStep {
        char Kind;  // 'a' append the column, 'i' insert it at At, 'd' delete at At
        Word Column;
        int At;
    };
    struct TCase {
        const char* Name;
        std::vector<TStep> Steps;
        bool Sorted;
    };
    auto appends = [](std::initializer_list<Word> columns) {
        std::vector<TStep> steps;
        for (Word c : columns) steps.push_back({'a', c, 0});
        return steps;
    };
    auto with = [](std::vector<TStep> steps, std::initializer_list<TStep> more) {
        steps.insert(steps.end(), more);
        return steps;
    };
    const std::vector<TCase> cases = {
        {"empty", {}, true},
        {"rising without gaps", appends({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), true},
        {"rising with gaps", appends({0, 5, 6, 7, 200, 255}), true},
        {"starting late", appends({3, 4, 5}), true},
        {"out of order", appends({9, 2, 5}), false},
        {"a column twice, appended", appends({1, 4, 7, 7}), false},
        {"insert into the middle", with(appends({0, 1, 3, 4}), {{'i', 2, 2}}), true},
        {"insert at the front", with(appends({1, 2}), {{'i', 0, 0}}), true},
        {"insert at the end", with(appends({1, 2}), {{'i', 3, 2}}), true},
        {"insert out of order", with(appends({0, 1, 2}), {{'i', 5, 0}}), false},
        {"insert a column twice", with(appends({0, 2}), {{'i', 2, 1}}), false},
        {"delete from the middle", with(appends({0, 1, 2, 3, 4}), {{'d', 0, 2}}), true},
        {"delete the first", with(appends({0, 1, 2, 3, 4}), {{'d', 0, 0}}), true},
        {"delete the last", with(appends({0, 1, 2, 3, 4}), {{'d', 0, 4}}), true},
        {"delete everything", with(appends({7, 8}), {{'d', 0, 1}, {'d', 0, 0}}), true},
        {"huge column words", appends({0, 254, 255, 256, 65534, 65535}), true},
        {"huge columns out of order", appends({65535, 0, 300}), false},
        {"refill after deletes", with(appends({0, 1, 2}), {{'d', 0, 0}, {'d', 0, 0}, {'a', 5, 0}, {'i', 0, 0}}), true},
    };
    const std::vector<Integer> probes = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 199, 200, 201, 254, 255, 256,
                                         299, 300, 65533, 65534, 65535, 65536, 100000};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (TRecordArena* arena : {static_cast<TRecordArena*>(nullptr), new TRecordArena}) {
            std::unique_ptr<TRecordArena> owned(arena);
            TCellRecordList row(arena);
            std::vector<std::pair<Word, Word>> model;  // column, order of making
            Word made = 0;
            for (const TStep& s : c.Steps) {
                if (s.Kind == 'd') {
                    row.Delete(s.At);
                    model.erase(model.begin() + s.At);
                    continue;
                }
                auto* r = new TBlankRecord(0, s.Column, made);
                if (s.Kind == 'a') row.Add(r);
                else row.Insert(s.At, r);
                model.insert(s.Kind == 'a' ? model.end() : model.begin() + s.At, {s.Column, made});
                ++made;
            }
            EXPECT_EQ(row.Sorted(), c.Sorted);
            std::stable_sort(model.begin(), model.end(), [](auto& x, auto& y) { return x.first < y.first; });
            for (Integer column : probes) {
                int expected = -1, index = -1;
                const bool found = SortedFind(int(model.size()), expected, [&](int i) {
                    return model[i].first < column ? -1 : model[i].first == column ? 0 : 1;
                });
                ASSERT_EQ(row.Find(column, index), found) << "column " << column;
                EXPECT_EQ(index, expected) << "column " << column;
                if (found) EXPECT_EQ(row.Items(index)->GetColumn(), column);
            }
            ASSERT_EQ(row.Count(), int(model.size()));
            for (int i = 0; i < row.Count(); ++i) {
                EXPECT_EQ(row.Items(i)->GetColumn(), model[i].first) << i;
                EXPECT_EQ(row.Items(i)->GetXF(), model[i].second) << i;
            }
        }
    }
}

TEST(RecordLists, RowPositionsOutsideRaise) {
    TCellRecordList row;
    row.Add(new TBlankRecord(0, 1, 15));
    for (int i : {-1, 1}) EXPECT_THROW(row.Items(i), EListError) << i;
    EXPECT_THROW(row.Delete(1), EListError);
    // A refused record is not taken: it stays the caller's.
    auto stray = std::make_unique<TBlankRecord>(0, 2, 15);
    for (int i : {-1, 2}) EXPECT_THROW(row.Insert(i, stray.get()), EListError) << i;
    EXPECT_EQ(row.Count(), 1);
}

// The rows of a sheet: made as cells arrive (with gaps), growing past the room guessed from
// the row before, inserted and deleted whole.
TEST(RecordLists, SheetRowsWithGapsInsertsAndDeletes) {
    TWorkbookGlobals globals;
    TRecordArena arena;
    TCellList cells(&globals, &arena);
    cells.AddRecord(new TRKRecord(0, 0, 15));
    cells.AddRecord(new TRKRecord(0, 1, 15));
    for (Word c = 0; c < 256; ++c) cells.AddRecord(new TBlankRecord(3, c, 15));
    cells.AddRecord(new TBlankRecord(70, 9, 15));
    EXPECT_EQ(cells.Count(), 71);
    for (int r : {1, 2, 4, 69}) EXPECT_EQ(cells.Row(r)->Count(), 0) << r;
    for (int r : {-1, 71}) EXPECT_EQ(cells.Row(r), nullptr) << r;
    EXPECT_EQ(cells.Row(3)->Count(), 256);
    ASSERT_TRUE(cells.Find(3, 255));
    EXPECT_EQ(cells.Find(3, 255)->GetColumn(), 255);
    EXPECT_EQ(cells.Find(3, 256), nullptr);
    EXPECT_EQ(cells.Find(2, 0), nullptr);
    EXPECT_EQ(cells.Find(71, 0), nullptr);
    EXPECT_TRUE(cells.Find(70, 9));

    TCellRecordList moved = cells.NewRow();
    moved.Add(new TBlankRecord(1, 4, 15));
    cells.InsertRow(1, std::move(moved));
    EXPECT_EQ(moved.Count(), 0) << "the row's records went with it";
    EXPECT_EQ(cells.Count(), 72);
    EXPECT_EQ(cells.Row(1)->Count(), 1);
    EXPECT_EQ(cells.Row(4)->Count(), 256);
    cells.Delete(0);
    EXPECT_EQ(cells.Count(), 71);
    EXPECT_EQ(cells.Row(0)->Count(), 1);
    EXPECT_EQ(cells.Row(3)->Count(), 256);
    EXPECT_THROW(cells.Delete(71), EListError);
    EXPECT_THROW(cells.InsertRow(72, cells.NewRow()), EListError);
    cells.Extend(100);
    EXPECT_EQ(cells.Count(), 100);
    cells.Extend(50);
    EXPECT_EQ(cells.Count(), 100);
    cells.AddRecord(new TBlankRecord(99, 0, 15));
    EXPECT_TRUE(cells.Find(99, 0));
    cells.Clear();
    EXPECT_EQ(cells.Count(), 0);
}

// ---- Record bodies and the cell arena ---------------------------------------------------
TEST(RecordBody, LongBodiesSurviveMovesCopiesAndEdits) {
    TBytes bytes(40);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = Byte(i * 7 + 1);
    TRecordBody body(bytes);
    TRecordBody moved(std::move(body));
    EXPECT_TRUE(body.empty());
    EXPECT_EQ(moved, bytes);
    TRecordBody copy(moved);
    copy[0] = 99;
    EXPECT_EQ(moved, bytes);
    EXPECT_EQ(copy[0], 99);
    moved.resize(12);  // from the heap into the record
    EXPECT_EQ(moved, TBytes(bytes.begin(), bytes.begin() + 12));
    moved.resize(30, 5);  // and back
    EXPECT_EQ(moved[11], bytes[11]);
    EXPECT_EQ(moved[29], 5);
    copy = moved;
    EXPECT_EQ(copy, moved);
    TRecordBody small{1, 2, 3};
    small = std::move(copy);
    EXPECT_EQ(small, moved);
}

TEST(RecordArena, RecordsMadeThereAreDestroyedOnDelete) {
    TSST table;
    const int position = table.AddString(u"학생", {});
    const Cardinal entry = table.GetItems(position);
    EXPECT_EQ(table.Refs(entry), 1u);
    TRecordArena arena;
    for (TRecordArena* where : {&arena, static_cast<TRecordArena*>(nullptr)}) {
        TBytes body(10, 0);
        body[6] = Byte(position);
        auto* cell = TBaseRecord::NewIn<TLabelSSTRecord>(where, BiffIds::LABELSST, TRecordBody(body));
        cell->AttachToSST(&table);
        EXPECT_EQ(table.Refs(entry), 2u);
        EXPECT_EQ(std::get<WideString>(cell->GetValue()), u"학생");
        TObject* object = cell;
        delete object;  // through the base, as the lists delete
        EXPECT_EQ(table.Refs(entry), 1u);
    }
    // A body too long for the record itself is on the heap even when the record is not.
    std::unique_ptr<TBaseRecord> wide(TBaseRecord::NewIn<TBaseRecord>(&arena, Word(0x0013), TRecordBody(300, 7)));
    EXPECT_EQ(wide->DataSize(), 300);
    EXPECT_EQ(wide->Data()[299], 7);
    // A constructor that refuses leaves nothing behind.
    EXPECT_THROW(TBaseRecord::NewIn<TRKRecord>(&arena, BiffIds::RK, TRecordBody(4, 0)), EWorkbookException);
}

// Run alone in a process of its own: memory kept by the tests before would serve first.
TEST(RecordArena, ABlockOfAnArenaThatWentServesTheNext) {
    // Under the address checker nothing is kept, so that a record read after its arena went
    // is reported instead of meeting the next arena's cells.
    if (BigMemoryChecked) GTEST_SKIP() << "big memory is plain memory under the address checker";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            void* first = nullptr;
            {
                TRecordArena arena;
                first = arena.Allocate(64);
                std::memset(first, 0xAB, 64);
            }
            TRecordArena next;
            EXPECT_EQ(next.Allocate(64), first);
            // A block larger than the usual ones is the arena's own and is not kept.
            void* large = next.Allocate(1 << 20);
            std::memset(large, 0, 1 << 20);
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RecordLists, RowsBySlot) {
    TRowRecordList rows;
    rows.AddRecord(new TRowRecord(0));
    rows.AddRecord(new TRowRecord(5));
    EXPECT_EQ(rows.Count(), 6);
    for (int r = 1; r <= 4; ++r) EXPECT_FALSE(rows.HasRow(r));
    EXPECT_TRUE(rows.HasRow(0));
    EXPECT_TRUE(rows.HasRow(5));
    try {
        rows.AddRecord(new TRowRecord(5));
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Duplicated ROW record");
    }
    try {
        rows.Items(3);
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Missing ROW Record for row 3");
    }
    EXPECT_EQ(rows.RowHeight(3), 0);
    EXPECT_TRUE(rows.IsAutoRowHeight(3));
    EXPECT_EQ(rows.TotalRangeSize({0, 0, 255, 9}), 2 * 20);
    rows.SetRowHeight(3, 400);
    EXPECT_EQ(rows.RowHeight(3), 400);
    EXPECT_FALSE(rows.IsAutoRowHeight(3));
    EXPECT_EQ(rows.GetTotalSize(), 3 * 20);
}

TEST(RecordLists, DeletingAndCopyingRowsRenumbersThem) {
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    TRowRecordList rows;
    for (int r = 0; r < 10; ++r) rows.AddRecord(new TRowRecord(Word(r)));
    rows.Items(7)->SetHeight(700);
    rows.DeleteRows(2, 3, info);
    EXPECT_EQ(rows.Count(), 7);
    EXPECT_EQ(rows.Items(4)->GetRow(), 4);
    EXPECT_EQ(rows.Items(4)->GetHeight(), 700);
    for (int r = 0; r < rows.Count(); ++r) EXPECT_EQ(rows.Items(r)->GetRow(), r);

    // Two copies of rows 3-4 inserted at row 1: the sources move on and are followed.
    rows.Items(3)->SetHeight(300);
    rows.InsertAndCopyRows(3, 4, 1, 2, info);
    EXPECT_EQ(rows.Count(), 11);
    for (int r = 0; r < rows.Count(); ++r) EXPECT_EQ(rows.Items(r)->GetRow(), r) << r;
    EXPECT_EQ(rows.Items(1)->GetHeight(), 300);
    EXPECT_EQ(rows.Items(3)->GetHeight(), 300);
    EXPECT_EQ(rows.Items(7)->GetHeight(), 300);  // the source itself, moved down by 4
    EXPECT_EQ(rows.Items(8)->GetHeight(), 700);

    TBytes gutsBody(8, 0);
    auto guts = Make(BiffIds::GUTS, gutsBody);
    rows.Items(6)->SetRowOutlineLevel(3);
    rows.CalcGuts(static_cast<TGutsRecord*>(guts.get()));
    EXPECT_EQ(static_cast<TGutsRecord&>(*guts).GetRowLevel(), 4);
}

// A ROW body kept as its bytes reads, sizes, saves and edits as the record made of it: every
// kind of row (hidden, custom height, outline, formatted, the reserved word set in the file),
// through the same calls on a list of kept rows and a list of records.
TEST(RecordLists, RowsKeptAsBytesAnswerAsTheirRecords) {
    auto body = [](Word row, Word minCol, Word maxCol, Word height, Word reserved, Byte flags, Byte flags2, Word xf) {
        TBytes b(16, 0);
        le::Store16(&b[0], row);
        le::Store16(&b[2], minCol);
        le::Store16(&b[4], maxCol);
        le::Store16(&b[6], height);
        le::Store16(&b[8], reserved);
        b[12] = flags;
        b[13] = flags2;
        le::Store16(&b[14], xf);
        return b;
    };
    const std::vector<TBytes> bodies = {
        body(0, 0, 10, 255, 0, 0x00, 0x01, 0x000F),    // plain
        body(1, 2, 5, 600, 0, 0x40, 0x01, 0x000F),     // custom height
        body(3, 0, 0, 255, 0, 0x20, 0x01, 0x000F),     // hidden, no cells
        body(4, 1, 3, 255, 0, 0x03, 0x01, 0x000F),     // outline level 3
        body(5, 0, 4, 255, 0, 0x80, 0x01, 0x1016),     // formatted, XF 22 with high bits set
        body(7, 0, 255, 300, 0x1234, 0xE5, 0x00, 0x0010),  // reserved word and every flag
        body(65535, 7, 8, 255, 0, 0x00, 0x01, 0x000F),  // the last row of a sheet
    };
    TRecordArena arena;
    TRowRecordList kept(&arena), made;
    for (const TBytes& b : bodies) {
        kept.AddLoaded(b.data());
        made.AddRecord(static_cast<TRowRecord*>(Make(BiffIds::ROW, b).release()));
    }
    ASSERT_EQ(kept.Count(), made.Count());
    for (int r = 0; r < kept.Count(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(kept.HasRow(r), made.HasRow(r));
        if (!kept.HasRow(r)) continue;
        const TRowView k = kept.View(r), m = made.View(r);
        EXPECT_EQ(k.MinCol(), m.MinCol());
        EXPECT_EQ(k.MaxCol(), m.MaxCol());
        EXPECT_EQ(k.Height(), m.Height());
        EXPECT_EQ(k.Options(), m.Options());
        EXPECT_EQ(k.IsHidden(), m.IsHidden());
        EXPECT_EQ(k.IsAutoHeight(), m.IsAutoHeight());
        EXPECT_EQ(k.IsFormatted(), m.IsFormatted());
        EXPECT_EQ(k.XF(), m.XF());
        EXPECT_EQ(k.IsModified(), m.IsModified());
        EXPECT_EQ(kept.RowHeight(r), made.RowHeight(r));
        EXPECT_EQ(kept.IsAutoRowHeight(r), made.IsAutoRowHeight(r));
    }
    EXPECT_EQ(kept.GetTotalSize(), made.GetTotalSize());
    EXPECT_EQ(kept.TotalRangeSize({0, 1, 255, 5}), made.TotalRangeSize({0, 1, 255, 5}));
    TBytes gutsBody(8, 0);
    auto keptGuts = Make(BiffIds::GUTS, gutsBody), madeGuts = Make(BiffIds::GUTS, gutsBody);
    kept.CalcGuts(static_cast<TGutsRecord*>(keptGuts.get()));
    made.CalcGuts(static_cast<TGutsRecord*>(madeGuts.get()));
    EXPECT_EQ(keptGuts->Data(), madeGuts->Data());
    // Saved through their records, byte for byte; the reserved word is cleared as on loading.
    auto saved = [](const TRowRecordList& rows) {
        TMemoryStream out;
        for (int r = 0; r < rows.Count(); ++r)
            if (rows.HasRow(r)) rows.Items(r)->SaveRangeToStream(&out, 1, 4);
        return out.Bytes();
    };
    EXPECT_EQ(saved(kept), saved(made));
    EXPECT_EQ(kept.View(7).Body[8], 0);
    EXPECT_EQ(kept.Items(7)->GetWordAt(8), 0);
    // A second body for a row is refused as a second record is.
    try {
        kept.AddLoaded(bodies[1].data());
        ADD_FAILURE();
    } catch (const EWorkbookException& e) {
        EXPECT_EQ(e.Message(), "Duplicated ROW record");
    }

    // The same edits on fresh lists of both kinds leave the same rows.
    TSheetInfo info;
    info.InsertSheet = info.FormulaSheet = 0;
    TRowRecordList keptEdited(&arena), madeEdited;
    for (const TBytes& b : bodies) {
        if (le::Load16(&b[0]) > 100) continue;
        keptEdited.AddLoaded(b.data());
        madeEdited.AddRecord(static_cast<TRowRecord*>(Make(BiffIds::ROW, b).release()));
    }
    for (TRowRecordList* rows : {&keptEdited, &madeEdited}) {
        rows->SetRowHeight(1, 700);
        rows->AutoRowHeight(4, false);
        rows->SetItems(3, nullptr);
        rows->InsertAndCopyRows(4, 5, 2, 2, info);
        rows->DeleteRows(0, 1, info);
        rows->AddRow(20);
        rows->Delete(rows->Count() - 1);
    }
    ASSERT_EQ(keptEdited.Count(), madeEdited.Count());
    EXPECT_EQ(saved(keptEdited), saved(madeEdited));
    for (int r = 0; r < keptEdited.Count(); ++r)
        if (keptEdited.HasRow(r)) EXPECT_EQ(keptEdited.Items(r)->GetRow(), r);
}

// The sheet's last row and last column, each found by a walk of its own, are the used range's
// Bottom and Right: rows with a ROW record and no cells, ROW records spanning past the cells
// (or naming no column), rows loaded with their columns falling, cells made into records.
TEST(RecordLists, UsedBottomAndRightAreTheUsedRangesEdges) {
    auto rowBody = [](Word row, Word minCol, Word maxCol) {
        TBytes b(TRowRecord::BodySize, 0);
        le::Store16(&b[0], row);
        le::Store16(&b[2], minCol);
        le::Store16(&b[4], maxCol);
        le::Store16(&b[6], 255);
        b[13] = 1;
        return b;
    };
    struct TCell {
        Word Row, Column;
    };
    struct TRow {
        Word Row, MinCol, MaxCol;
    };
    struct TCase {
        const char* Name;
        std::vector<TCell> Cells;
        std::vector<TRow> Rows;
        int Bottom, Right;
    };
    const std::vector<TCase> cases = {
        {"empty", {}, {}, -1, 0},
        {"one cell", {{0, 0}}, {}, 0, 0},
        {"cells in order", {{2, 1}, {2, 4}, {6, 3}}, {}, 6, 4},
        {"a row's columns falling", {{1, 9}, {1, 2}, {1, 5}, {4, 0}}, {}, 4, 9},
        {"the last row's columns falling", {{0, 1}, {3, 200}, {3, 7}}, {}, 3, 200},
        {"a row record past the cells", {{1, 1}}, {{40, 0, 3}}, 40, 2},
        {"a row record wider than its cells", {{1, 1}}, {{1, 0, 30}}, 1, 29},
        {"a row record naming no column", {}, {{5, 0, 0}}, 5, 0},
        {"a row record before the cells", {{9, 3}}, {{2, 0, 12}}, 9, 11},
        {"columns past the sheet", {{0, 2}}, {{7, 0, 0xFFFF}}, 7, 0xFFFE},
        {"the last row and column", {{0xFFFF, 255}, {0, 0}}, {}, 0xFFFF, 255},
    };
    for (bool records : {false, true}) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (records ? ", made into records" : ""));
            TWorkbookGlobals globals;
            TColInfoList colInfo;
            TCells cells(&globals, &colInfo);
            for (const TRow& r : c.Rows) cells.AddLoadedRow(rowBody(r.Row, r.MinCol, r.MaxCol).data());
            for (const TCell& cell : c.Cells) {
                TBytes body(14, 0);
                le::Store16(&body[0], cell.Row);
                le::Store16(&body[2], cell.Column);
                le::Store16(&body[4], 15);
                cells.AddPlainCell(BiffIds::NUMBER, body.data(), nullptr);
            }
            if (records)
                for (const TCell& cell : c.Cells) ASSERT_TRUE(cells.Cells().Find(cell.Row, cell.Column));
            EXPECT_EQ(cells.UsedBottom(), c.Bottom);
            EXPECT_EQ(cells.UsedRight(), c.Right);
            const TBiffCellRange used = cells.CalcUsedRange();
            EXPECT_EQ(cells.UsedBottom(), used.Bottom);
            EXPECT_EQ(cells.UsedRight(), used.Right);
        }
    }
}
