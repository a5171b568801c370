// An edit ends once, judged once on what the editor showed, when the focus leaves the grid
// for another control or window, also when the scroll bar had paged the edited cell out of
// view (the editor hidden, the grid holding the focus). What is typed after the focus came
// back starts a new edit; it never runs on in the old one unjudged. An edit judged without
// leaving its cell, its editor staying, goes on as a new edit judged when it ends.
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "ShownGridKeys.h"
#include "platform/controls/StdCtrls.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/HandInput.h"

namespace {

enum class Away { OtherControl, OtherWindow, OtherProgram };
enum class End { Enter, Down, ClickAnother, Tab, Wheel };

const char* AwayName(Away a) {
    return a == Away::OtherControl  ? "another control of the form"
           : a == Away::OtherWindow ? "another window of the program"
                                    : "another program";
}

const char* EndName(End e) {
    return e == End::Enter ? "Enter" : e == End::Down ? "Down" : e == End::ClickAnother ? "a click on another cell"
           : e == End::Tab ? "Tab"
                           : "the wheel";
}

class FocusAway : public EditGrid {
protected:
    // The grid and an edit on a shown form, a second form with an edit of its own; 40 rows
    // of which the first few show, every text judged and taken.
    void Start() {
        ShowOnForm();
        g->SetColCount(4);
        g->SetRowCount(40);
        g->SetOptions(g->Options() + TGridOptions{goTabs});
        g->MouseActions()->SetWheelIncrement(1);
        for (int r = 1; r < 40; ++r) g->SetCellEx(1, r, "old" + std::to_string(r));
        g->SetCellEx(1, 1, "60");
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(410, 10, 80, 24);
        second = std::make_unique<TForm>(nullptr);
        second->SetBounds(520, 0, 200, 100);
        secondEdit = new TEdit(second.get());
        secondEdit->SetParent(second.get());
        secondEdit->SetBounds(10, 10, 80, 24);
        g->OnCellValidate = [this](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
            asked.push_back(Value + "@" + std::to_string(c) + "," + std::to_string(r));
            Valid = true;
        };
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        if (g) g->OnCellValidate = nullptr;
        second.reset();
        EditGrid::TearDown();
        qtdrv::ProcessEvents();
    }
    void Restart() {
        TearDown();
        asked.clear();
        EditGrid::SetUp();
        Start();
    }
    bool Shown(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        return rc.Width() > 0 && rc.Height() > 0;
    }
    void ClickCell(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        ASSERT_GT(rc.Width(), 0) << "cell " << c << "," << r << " is shown";
        qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    void GoAway(Away a) {
        switch (a) {
            case Away::OtherControl: other->SetFocus(); break;
            case Away::OtherWindow:
                second->Show();
                secondEdit->SetFocus();
                break;
            case Away::OtherProgram: qtdrv::ApplicationActivation(form.get(), false); break;
        }
        qtdrv::ProcessEvents();
    }
    void ComeBack(Away a) {
        if (a == Away::OtherWindow) second->Hide();
        if (a != Away::OtherControl) qtdrv::ApplicationActivation(form.get(), true);
        qtdrv::ProcessEvents();
    }
    // Ends the edit on (1, r); the wheel turns towards the user, or away on the last row.
    void EndEdit(End e, int r) {
        switch (e) {
            case End::Enter: shownkeys::Enter(); break;
            case End::Down:
                qtdrv::SendKeyToFocus(qtdrv::Key_Down, "");
                qtdrv::ProcessEvents();
                break;
            case End::ClickAnother: ClickCell(2, r); break;
            case End::Tab:
                qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t");
                qtdrv::ProcessEvents();
                break;
            case End::Wheel: {
                const bool last = r == g->RowCount() - 1;
                const TRect rc = g->CellRect(1, last ? r - 1 : r + 1);
                qtdrv::WindowWheel(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2, last ? 1 : -1);
                qtdrv::ProcessEvents();
                break;
            }
        }
    }

    TEdit* other = nullptr;
    std::unique_ptr<TForm> second;
    TEdit* secondEdit = nullptr;
    std::vector<std::string> asked;
};

// Type 8 over 60, page the cell away with the bar (or leave it in view), let another control
// or window take the focus: the edit ends there, 8 is the cell's, judged once, and no editor
// is left open. Back in the grid (the bar pages back, the click giving it the focus), the
// cell shows no editor; 5 typed starts a new edit over 8, and whatever ends it judges 5 once.
TEST_F(FocusAway, TheFocusLeavingEndsTheEditOnceAndTypingLaterStartsANewOne) {
    for (bool paged : {true, false})
        for (Away a : {Away::OtherControl, Away::OtherWindow, Away::OtherProgram})
            for (End e : {End::Enter, End::Down, End::ClickAnother, End::Tab, End::Wheel}) {
                SCOPED_TRACE(std::string(paged ? "paged away, " : "in view, ") + AwayName(a) + ", " + EndName(e));
                Restart();
                ClickCell(1, 1);
                if (HasFatalFailure()) return;
                shownkeys::Keys("8");
                ASSERT_TRUE(InplaceShown());
                ASSERT_EQ(Inplace()->Text(), "8");
                if (paged) {
                    zvtest::PageBar(g, true, true);
                    if (HasFatalFailure()) return;
                    ASSERT_FALSE(Shown(1, 1)) << "the bar paged the cell away";
                    ASSERT_EQ(asked, std::vector<std::string>{}) << "a page judges nothing";
                }
                GoAway(a);
                EXPECT_FALSE(g->Focused());
                EXPECT_EQ(g->GetCellEx(1, 1), "8");
                EXPECT_EQ(asked, std::vector<std::string>{"8@1,1"}) << "judged once as the focus left";
                EXPECT_FALSE(g->EditorMode()) << "the edit is over";
                ComeBack(a);
                if (paged) {
                    zvtest::PageBar(g, true, false);
                    if (HasFatalFailure()) return;
                } else {
                    g->SetFocus();
                    qtdrv::ProcessEvents();
                }
                ASSERT_TRUE(Shown(1, 1));
                ASSERT_TRUE(g->Focused() || (Inplace() && Inplace()->Focused()));
                EXPECT_FALSE(InplaceShown()) << "no editor left over the cell";
                EXPECT_EQ(g->GetCellEx(1, 1), "8");
                shownkeys::Keys("5");
                ASSERT_TRUE(InplaceShown());
                EXPECT_EQ(Inplace()->Text(), "5") << "a new edit over 8";
                EndEdit(e, 1);
                if (HasFatalFailure()) return;
                EXPECT_EQ(g->GetCellEx(1, 1), "5");
                EXPECT_EQ(asked, (std::vector<std::string>{"8@1,1", "5@1,1"}));
                if (e != End::Enter) EXPECT_NE(g->Col() * 100 + g->Row(), 101) << "the current cell moved";
                for (int r = 2; r < 40; ++r) EXPECT_EQ(g->GetCellEx(1, r), "old" + std::to_string(r));
                for (int r = 1; r < 40; ++r) EXPECT_EQ(g->GetCellEx(2, r), "") << "row " << r;
            }
}

// Type 8 over a cell, then judge it without leaving the cell: Down on the last row or Up on
// the first (no row to go to), or the close box of a form that refuses to close. 8 is the
// cell's, judged once, and the editor stays with it. 5 typed next runs on in that editor
// (85) and is a new edit: whatever ends it judges 85 once; the 5 is never dropped, nor
// written unjudged.
TEST_F(FocusAway, AnEditJudgedWithoutLeavingItsCellGoesOnWithWhatIsTypedNext) {
    constexpr int Key_Up = 0x01000013;
    enum class Stay { DownOnLastRow, UpOnFirstRow, CloseRefused };
    const struct {
        const char* name;
        Stay stay;
        int row;
    } stays[] = {
        {"Down on the last row", Stay::DownOnLastRow, 3},
        {"Up on the first row", Stay::UpOnFirstRow, 1},
        {"a close the form refused", Stay::CloseRefused, 1},
    };
    for (const auto& k : stays)
        for (End e : {End::Enter, End::Down, End::ClickAnother, End::Tab, End::Wheel}) {
            if (e == End::Down && k.stay == Stay::DownOnLastRow) continue;  // that is the stay
            SCOPED_TRACE(std::string(k.name) + ", " + EndName(e));
            Restart();
            g->SetRowCount(4);
            qtdrv::ProcessEvents();
            const int r = k.row;
            const std::string old = g->GetCellEx(1, r);
            form->OnCloseQuery = [](TObject*, bool& CanClose) { CanClose = false; };
            ClickCell(1, r);
            if (HasFatalFailure()) return;
            shownkeys::Keys("8");
            ASSERT_TRUE(InplaceShown());
            switch (k.stay) {
                case Stay::DownOnLastRow: qtdrv::SendKeyToFocus(qtdrv::Key_Down, ""); break;
                case Stay::UpOnFirstRow: qtdrv::SendKeyToFocus(Key_Up, ""); break;
                case Stay::CloseRefused: qtdrv::WindowSystemClose(form.get()); break;
            }
            qtdrv::ProcessEvents();
            form->OnCloseQuery = nullptr;
            ASSERT_TRUE(form->Visible());
            ASSERT_EQ(g->Row(), r);
            EXPECT_EQ(g->GetCellEx(1, r), "8");
            EXPECT_EQ(asked, std::vector<std::string>{"8@1," + std::to_string(r)}) << "judged once";
            ASSERT_TRUE(InplaceShown()) << "the editor stays";
            EXPECT_EQ(Inplace()->Text(), "8");
            shownkeys::Keys("5");
            ASSERT_TRUE(InplaceShown());
            EXPECT_EQ(Inplace()->Text(), "85");
            EndEdit(e, r);
            if (HasFatalFailure()) return;
            EXPECT_EQ(g->GetCellEx(1, r), "85");
            EXPECT_EQ(asked, (std::vector<std::string>{"8@1," + std::to_string(r), "85@1," + std::to_string(r)}));
            if (e != End::Enter) EXPECT_NE(g->Col() * 100 + g->Row(), 100 + r) << "the current cell moved";
            for (int rr = 1; rr < 4; ++rr)
                if (rr != r) EXPECT_EQ(g->GetCellEx(1, rr), rr == 1 ? "60" : "old" + std::to_string(rr));
        }
}

}  // namespace
