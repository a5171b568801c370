// The special-skill form at 800x600, typed on as a teacher's hand does: a score begun in the
// typed column, the score columns paged into view with the horizontal bar and back, the score
// typed on, Enter and 저장. What is split and stored is the whole score.
#include "platform/testing/QtDriver.h"
#include "scores/spcin.h"
#include "tests/scoreforms/ScoreFormsFixture.h"
#include "tests/support/HandInput.h"

namespace scoreformstest {
namespace {

using F = TspcinForm;

class SkillPaging : public ScoreFormsTest {
protected:
    F* Start() {
        StartYear(3, 2, 1);
        Subjects({{"1", "1", "국어", "국어"}, {"1", "2", "수학", "수학"}});
        Students({{1, 1, 1, "이특기", 1, 4}});
        MakeScoreFile(4, 1, 1);
        MakeScoreFile(4, 1, 2);
        PutField(4, 1, 1, 1, 1, "DAB", "1");
        PutField(4, 1, 1, 1, 1, "GEK", " 40.0000");
        PutField(4, 1, 1, 1, 1, "JU", " 35.0000");
        main->SetWindowState(wsNormal);
        main->SetBounds(0, 0, 800, 572);
        Application->ProcessMessages();
        F* f = OpenForm<F>(&TMainForm::N141Click);
        Application->ProcessMessages();
        return f;
    }
    // Clicks on the horizontal bar's page area, each where there is one: left, then right.
    static void PageAcross(TStringGrid* g, int left, int right) {
        for (int i = 0; i < left + right; ++i) {
            TPoint at;
            if (!zvtest::BarPagePoint(g, false, i >= left, at)) continue;
            qtdrv::WindowClick(g, at.X, at.Y);
            qtdrv::ProcessEvents();
        }
    }
};

// 9 typed, the bar left twice (GEK and JU in view, the typed cell out of it) and right three
// times, 6.5 typed on, Enter: the row splits 96.5 and 저장 stores it.
TEST_F(SkillPaging, AScoreTypedOnAfterPagingIsSplitAndStoredWhole) {
    F* f = Start();
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    ASSERT_LE(f->Left() + f->Width(), 800);
    g->SetFocus();
    qtdrv::ProcessEvents();
    TRect rc = g->CellRect(F::colTyped, 1);
    ASSERT_GT(rc.Width(), 0) << "the typed column shows when the form opens";
    const TRect ins = g->NonClientInsets();
    qtdrv::WindowClick(g, ins.Left + (rc.Left + std::min(rc.Right, g->ClientWidth())) / 2,
                       ins.Top + (rc.Top + rc.Bottom) / 2);
    qtdrv::ProcessEvents();
    ASSERT_EQ(g->Col(), F::colTyped);
    ASSERT_EQ(g->Row(), 1);
    zvtest::TypeKeys("9");
    const int typedLeft = g->LeftCol();
    PageAcross(g, 2, 0);
    ASSERT_LT(g->LeftCol(), typedLeft) << "the bar paged left";
    EXPECT_GT(g->CellRect(F::colGek, 1).Width(), 0) << "GEK in view";
    PageAcross(g, 0, 3);
    rc = g->CellRect(F::colTyped, 1);
    ASSERT_GT(rc.Width(), 0) << "paged back";
    EXPECT_LE(rc.Right, g->ClientWidth()) << "the typed column shows whole";
    zvtest::TypeKeys("6.5");
    zvtest::PressEnter();
    EXPECT_EQ(g->Cells(F::colTsum, 1), " 96.5000");
    EXPECT_EQ(g->Cells(F::colSpc, 1), " 21.5000");
    dialogs->Calls.clear();
    formstest::ClickControl(f->SpeedButton5);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
    EXPECT_EQ(Field(4, 1, 1, 1, 1, "TSUM"), " 96.5000");
    EXPECT_EQ(Field(4, 1, 1, 1, 1, "JU"), " 56.5000");
    EXPECT_EQ(Field(4, 1, 1, 1, 1, "SPC"), " 21.5000");
}

}  // namespace
}  // namespace scoreformstest
