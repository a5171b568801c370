// What the three score-entry forms share: the number-cell rule, the combined score and the
// split of a special-skill score, the class lists, the subject table, the grid's colours.
#include "platform/controls/Ime.h"
#include "platform/testing/QtDriver.h"
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "shared/ZvCommon.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

TEST(ScoreText, TheNumberCellRule) {
    // Each pair is the text typed and the text shown. Blanks inside the number drop out, so " 8
    // 5.5" reads as 85.5. Text without a digit in front, such as ".5", empties the cell, though
    // "-3" passes. Of "12345678901" only the first ten digits count, and the result then outgrows
    // the six-wide number field instead of being cut.
    const std::pair<const char*, const char*> cases[] = {
        {"085.50", "  85.50 "},  {"7", "   7.00 "},       {" 085.50", "  85.50 "},  {"   .  ", ""},
        {"", ""},                {".5", ""},              {" 8 5.5", "  85.50 "},   {"90__.__", "  90.00 "},
        {"점수", ""},            {"12345678901", " 1234567890.00 "}, {"-3", "  -3.00 "}, {"100", " 100.00 "},
        {" 85 .5", "  85.50 "},  // "85.5" typed through the mask
    };
    for (const auto& [typed, shown] : cases) EXPECT_EQ(FormatScoreText(typed), shown) << '"' << typed << '"';
}

TEST(ScoreText, ClassListsAndMonths) {
    EXPECT_EQ(ClassItems(0), std::vector<AnsiString>{});
    const std::vector<AnsiString> twelve = ClassItems(12);
    ASSERT_EQ(twelve.size(), 12u);
    EXPECT_EQ(twelve.front(), "01");
    EXPECT_EQ(twelve[8], "09");
    EXPECT_EQ(twelve[9], "10");
    EXPECT_EQ(twelve.back(), "12");
    // The second argument, 5 here, is the fallback for whatever is not a whole number from 1 to
    // 12. Outer blanks are tolerated, but a digit followed by other text is not: "4월" gives 5, not
    // 4.
    const std::pair<const char*, int> months[] = {{"", 5}, {"3", 3}, {" 12 ", 12}, {"0", 5}, {"13", 5},
                                                  {"abc", 5}, {"4월", 5}, {"-1", 5}};
    for (const auto& [text, month] : months) EXPECT_EQ(GosaMonth(text, 5), month) << '"' << text << '"';
}

struct THapsanCase {
    const char* Label;
    // Absence codes, H for the written test and T for the performance test. Zero is present, and H
    // 6 is treated like zero.
    int H, T;
    double E, S, Gek, Ju, Sil;
    double Hapsan;
};

TEST(ScoreText, TheCombinedScoreOfAnAbsentee) {
    // E stands in for Gek + Ju when the written test was missed, and S for Sil when the
    // performance test was. So H 0, T 3 gives 30 + 40 + 15 = 85, and H 5, T 0 gives 70 + 25 = 95.
    // With Sil at 0 the same absentee gets S instead, 70 + 10 = 80. A pupil absent from neither
    // gets 0, not a sum.
    const THapsanCase cases[] = {
        {"both absent", 2, 1, 60, 20, 0, 0, 0, 80},
        {"only the performance test", 0, 3, 0, 15, 30, 40, 0, 85},
        {"only the written test", 5, 0, 70, 0, 0, 0, 25, 95},
        {"only the written test, no performance score", 5, 0, 70, 10, 0, 0, 0, 80},
        {"other absence counts as present", 6, 0, 0, 0, 30, 40, 25, 0},
        {"other absence beside a performance absence", 6, 4, 50, 15, 30, 40, 25, 85},
        {"neither", 0, 0, 50, 20, 30, 40, 25, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ComputeHapsan(c.H, c.T, c.E, c.S, c.Gek, c.Ju, c.Sil), c.Hapsan) << c.Label;
}

struct TSplitCase {
    const char* Label;
    double Gek, Ju, Spc, Typed;
    bool Accepted;
    // Expected results, compared only when Accepted is true; the refused case leaves them at 0.
    double Ju2, Spc2, Tsum;
};

TEST(ScoreText, TheSplitOfASpecialSkillScore) {
    // The pupil's own score is Gek + Ju - Spc, because Ju already contains any earlier addition.
    // With 40, 45 and 10 it is 75, so typing 90 makes the addition 15 and Ju 90 - 40 = 50. Typing
    // exactly 75 takes the addition back to 0, and 70 is refused.
    const TSplitCase cases[] = {
        {"no addition yet", 40, 35, 0, 80, true, 40, 5, 80},
        {"an addition already in JU", 40, 45, 10, 90, true, 50, 15, 90},
        {"the student's own score", 40, 45, 10, 75, true, 35, 0, 75},
        {"below the student's own score", 40, 45, 10, 70, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TSplitScores s;
        ASSERT_EQ(SplitCombinedScores(c.Gek, c.Ju, c.Spc, c.Typed, s), c.Accepted) << c.Label;
        // After a refusal the contents of s carry no promise, so they are not compared.
        if (!c.Accepted) continue;
        EXPECT_DOUBLE_EQ(s.Ju, c.Ju2) << c.Label;
        EXPECT_DOUBLE_EQ(s.Spc, c.Spc2) << c.Label;
        EXPECT_DOUBLE_EQ(s.Tsum, c.Tsum) << c.Label;
        // The addition must end up inside Ju: Gek and the new Ju alone have to make the total,
        // without Spc being added again.
        EXPECT_DOUBLE_EQ(c.Gek + s.Ju, s.Tsum) << c.Label;
    }
}

class SharedParts : public ScoreFormsTest {};

TEST_F(SharedParts, TheSubjectTableKeepsTableOrderAndSkipsWhatDoesNotFit) {
    StartYear();
    // Grade 1 comes as codes 3, 1, 2 so that its last record and its largest code differ. Grades 4
    // and 0 have no place in the table, and the row with an empty code tests what becomes of a
    // subject without a number.
    Subjects({{"1", "3", "kk", "셋"},
              {"1", "1", "kk", "하나"},
              {"1", "2", "kk", "둘"},
              {"2", "5", "kk", "다섯"},
              {"4", "1", "kk", "사학년"},
              {"0", "1", "kk", "영학년"},
              {"3", "", "kk", "코드없음"}});
    Students({{1, 1, 1, "가", 2}});
    auto* f = OpenForm<Tjunipsengform>(&TMainForm::N8Click);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(SubjectLastCode[1], 2) << "the grade's last record, not its largest code";
    EXPECT_EQ(SubjectLastCode[2], 5);
    // Grade 3 has only the row with the empty code, which counts as code 0: its name lands at
    // index 0 and its last code stays 0.
    EXPECT_EQ(SubjectLastCode[3], 0);
    // A code above the last code is still stored in the name table; only the listing stops short
    // of it.
    EXPECT_EQ(SubjectNameTable[1][3], "셋");
    EXPECT_EQ(SubjectNameTable[3][0], "코드없음");
    // Grade 1 lists codes 1 and 2 only: code 3 lies beyond the last code.
    EXPECT_EQ(f->StringGrid1->RowCount(), 3);
    EXPECT_EQ(f->StringGrid1->Cells(0, 1), " 1");
    EXPECT_EQ(f->StringGrid1->Cells(1, 2), "둘");
}

// The lists draw their own rows, 16 pixels each: the chosen item on the highlight colour,
// the next from y 16 on the window colour, each with its text.
TEST_F(SharedParts, ListsDrawFixedRowsOfSixteen) {
    StartYear(12, 8, 0);
    Subjects({{"1", "1", "kk", "국어"}});
    auto* f = OpenForm<Tksjumipform>(&TMainForm::N3Click);
    ASSERT_NE(f, nullptr);
    for (TComboBox* box : {f->ComboBox1, f->ComboBox3, f->ComboBox4}) {
        SCOPED_TRACE(box->Name().c_str());
        box->SetItemIndex(0);
        TBitmap shot;
        qtdrv::GrabComboDropDown(box, shot);
        // Two full rows are needed, since the loop reads down to y 31.
        ASSERT_GE(shot.Height(), 32);
        for (auto [top, ground] : {std::pair{0, clHighlight}, std::pair{16, clWindow}}) {
            // The first and last pixel lines of a row are both sampled, y 0 and 15 for the first
            // and 16 and 31 for the second, so a row of any other height shows the wrong ground at
            // one of them. ColorToRGB turns the system colour into the value a pixel holds.
            EXPECT_EQ(shot.Canvas()->Pixels(1, top), ColorToRGB(ground)) << top;
            EXPECT_EQ(shot.Canvas()->Pixels(1, top + 15), ColorToRGB(ground)) << top;
            bool ink = false;
            for (int y = top; y < top + 16; ++y)
                for (int x = 2; x < 30; ++x) ink = ink || shot.Canvas()->Pixels(x, y) != ColorToRGB(ground);
            EXPECT_TRUE(ink) << top;
        }
    }
}

TEST_F(SharedParts, ClassListsFollowTheGradesClassCounts) {
    StartYear(12, 8, 0);
    Subjects({{"1", "1", "kk", "국어"}});
    auto* f = OpenForm<Tksjumipform>(&TMainForm::N3Click);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->ComboBox4->Items()->Count(), 12);
    for (TComboBox* box : {f->ComboBox3, f->ComboBox4}) EXPECT_EQ(GetImeMode(box), IME_MODE_HANGUL);
    EXPECT_EQ(f->ComboBox4->Items()->Strings(0), "01");
    EXPECT_EQ(f->ComboBox4->Items()->Strings(11), "12");
    EXPECT_EQ(f->ComboBox4->Text(), "01");

    // Position 10 (class 11) has no place among grade 2's eight classes.
    setuptest::Choose(f->ComboBox4, 10);
    // Index 1 is grade 2, so the list shrinks from twelve classes to eight while position 10 is
    // chosen.
    setuptest::Choose(f->ComboBox3, 1);
    EXPECT_EQ(f->ComboBox4->Items()->Count(), 8);
    EXPECT_EQ(f->ComboBox4->ItemIndex(), -1);
    // The form's own state must let go of class 11 together with the list; otherwise it would go
    // on pointing at a slot that grade 2 does not have.
    EXPECT_EQ(f->State().ClassText, "00");
    EXPECT_FALSE(f->FilledSlot().Valid());
    // A grade without classes keeps the list as it was.
    setuptest::Choose(f->ComboBox4, 3);
    // Index 2 is grade 3, started with 0 classes. Both the eight entries and the chosen "04" must
    // survive the change.
    setuptest::Choose(f->ComboBox3, 2);
    EXPECT_EQ(f->ComboBox4->Items()->Count(), 8);
    EXPECT_EQ(f->ComboBox4->Text(), "04");
    EXPECT_TRUE(dialogs->Calls.empty());
}

TEST_F(SharedParts, TheGridPaintsColumnsInTwoColoursAndTheCurrentCellNavy) {
    StartYear();
    Subjects({{"1", "1", "kk", "국어"}, {"1", "2", "kk", "수학"}});
    Students({{1, 1, 1, "가", 2}});
    auto* f = OpenForm<Tjunipsengform>(&TMainForm::N8Click);
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    // The heading row and one row for each of the two subjects; row 2 must exist before it can
    // take the focus below.
    ASSERT_EQ(g->RowCount(), 3) << f->Panel3->Caption();
    g->FocusCell(3, 2, true);
    TBitmap bmp(g->Width(), g->Height(), pf24bit);
    g->PaintTo(bmp.Canvas(), 0, 0);
    // Reads one pixel just within the cell's bottom right corner, to catch the ground colour and
    // not the text or the grid line.
    auto inside = [&](int c, int r) {
        const TRect rect = g->CellRect(c, r);
        return bmp.Canvas()->Pixels(rect.Right - 2, rect.Bottom - 2);
    };
    EXPECT_EQ(inside(2, 1), TColor(16640193)) << "an even column";
    EXPECT_EQ(inside(3, 1), TColor(16711409)) << "an odd column";
    // This cell shares row 2 with the current cell, so it shows that the navy ground covers one
    // cell and not the whole row.
    EXPECT_EQ(inside(4, 2), TColor(16640193));
    EXPECT_EQ(inside(3, 2), TColor(8388608)) << "the current cell";
    EXPECT_EQ(inside(0, 1), TColor(ColorToRGB(TColor(14211288)))) << "fixed cells are the grid's";
}

}  // namespace
}  // namespace scoreformstest
