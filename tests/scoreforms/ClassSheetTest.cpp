// The class sheets' rules that need no form: the grade a title names, and the slot of each
// filled cell of a loaded grid.
#include <gtest/gtest.h>

#include "scores/ClassSheetImport.h"

namespace {

TEST(ClassSheet, TitleGradeIsAWordOfItsOwnNeverTheEndOfAYear) {
    const struct {
        const char* title;
        int grade;
    } cases[] = {
        {"2012학년도 1학기 2학년 지필평가", 2},
        {"2012학년도 3학년", 3},  // "2012학년도" holds "2학년"
        {"2013학년도 2학기 1학년 3반", 1},
        {"2011학년도", 0},
        {"1학년 2학년", 1},
        {"12학년", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TitleGrade(c.title), c.grade) << c.title;
}

TEST(ClassSheet, EachFilledCellGetsTheSlotOfItsLabelAndHeading) {
    TStringGrid grid(nullptr);
    grid.SetColCount(3);
    const std::vector<std::vector<AnsiString>> rows = {
        {" 번호", "1반", "2반"},
        {"1", "50", ""},
        {"번호", "9", "8"},  // a heading this early is a row: its number 0 is passed over
        {"3/12", "70", "71"},
        {"    3/5", "72", ""},  // the slash stands beyond the fifth byte: no number
        {"81", "40", ""},
        {"4", "결석", " "},
        {"5", "", ""}, {"6", "", ""}, {"7", "", ""}, {"8", "", ""},
        {"번호", "7반", "31반"},  // row 11: the second group's heading
        {"2", "60", "61"},
    };
    grid.SetRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < 3; ++c) grid.SetCells(c, r, rows[std::size_t(r)][std::size_t(c)]);

    const struct {
        int col, row, cls, number;
        const char* text;
    } expected[] = {
        {1, 1, 1, 1, "50"}, {1, 3, 3, 12, "70"}, {2, 3, 3, 12, "71"}, {1, 6, 1, 4, "결석"}, {1, 12, 7, 2, "60"},
    };
    const std::vector<TSheetScoreCell> cells = SheetScoreCells(&grid);
    ASSERT_EQ(cells.size(), std::size(expected));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cells[i].Col, expected[i].col);
        EXPECT_EQ(cells[i].Row, expected[i].row);
        EXPECT_EQ(cells[i].Class, expected[i].cls);
        EXPECT_EQ(cells[i].Number, expected[i].number);
        EXPECT_EQ(cells[i].Text, expected[i].text);
    }
}

}  // namespace
