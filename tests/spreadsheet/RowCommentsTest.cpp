// The per-row index of a sheet's pictures.
#include <gtest/gtest.h>

#include "spreadsheet/UDreRowComments.h"

namespace {
std::vector<Integer> Values(const TCommentRowPos& e) {
    std::vector<Integer> v;
    for (int i = 0; i < e.Count(); ++i) v.push_back(e.GetItems(i));
    return v;
}
}  // namespace

TEST(RowComments, SortedByRowWithTheDrawingsInOrderAdded) {
    TRowComments rc;
    const std::pair<Integer, Integer> adds[] = {{7, 0}, {2, 1}, {7, 2}, {5, 3}, {2, 4}};
    for (auto [row, value] : adds) rc.Add(row, value);
    ASSERT_EQ(rc.Count(), 3);
    EXPECT_EQ(rc.Entry(0)->Row, 2);
    EXPECT_EQ(rc.Entry(2)->Row, 7);
    EXPECT_EQ(Values(rc.GetItems(7)), (std::vector<Integer>{0, 2}));
    EXPECT_EQ(Values(rc.GetItems(2)), (std::vector<Integer>{1, 4}));
    EXPECT_EQ(rc.GetItems(3).Count(), 0);  // no pictures: the empty entry
    int at;
    EXPECT_FALSE(rc.Find(6, at));
    EXPECT_EQ(at, 2);

    // Deleting drawing 2 moves the later drawings' indexes down.
    rc.Delete(7, 1);
    EXPECT_EQ(Values(rc.GetItems(7)), (std::vector<Integer>{0}));
    EXPECT_EQ(Values(rc.GetItems(5)), (std::vector<Integer>{2}));
    EXPECT_EQ(Values(rc.GetItems(2)), (std::vector<Integer>{1, 3}));
    rc.Delete(9, 0);  // a row without pictures changes nothing
    rc.Delete(7, 5);
    EXPECT_EQ(Values(rc.GetItems(7)), (std::vector<Integer>{0}));
}
