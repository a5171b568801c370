// zv: own unit
// A teacher looks up a mark in another program's window and comes back: each score form
// still shows the same grade, class and pupil with the marks typed before, asks nothing and
// has saved nothing; the marks are stored when the teacher saves.
#include <algorithm>
#include <functional>

#include "platform/testing/QtDriver.h"
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

class SwitchAway : public ScoreFormsTest {
protected:
    // Grade 2 class 2 number 3 came in during the year and is a special-skill student; 국어
    // has a file for months 3 (transfer), 4 (special skill, card read) and 5 (absence).
    void SetUpYear() {
        StartYear(3, 2, 1);
        Subjects({{"1", "1", "국어", "국어"}, {"2", "1", "국어", "국어"}});
        Students({{1, 1, 1, "김일학", 2, 4}, {2, 2, 3, "이전입", 2, 4}});
        for (int month : {3, 4, 5}) MakeScoreFile(month, 2, 1);
        for (int month : {4, 5}) PutField(month, 2, 1, 2, 3, "DAB", "1");
        PutField(4, 2, 1, 2, 3, "GEK", " 40.0000");
        PutField(4, 2, 1, 2, 3, "JU", " 35.0000");
    }
};

struct TFormCase {
    const char* Name;
    std::function<TScoreEntryForm*()> Open;
    int Month, Column;    // the file and the grid column of the mark
    const char* Typed;    // what the teacher types there
    const char* Field;    // where the save stores it
    double Stored;
};

TEST_F(SwitchAway, ComingBackFromAnotherWindowKeepsTheFormAndItsTypedMarks) {
    const TFormCase cases[] = {
        {"transfer", [this] { return OpenForm<Tjunipsengform>(&TMainForm::N8Click); }, 3, 4, "33.5",
         "JERNIP", 33.5},
        {"absence", [this] { return OpenForm<Tksjumipform>(&TMainForm::N3Click); }, 5, 4, "11.5", "EIN",
         11.5},
        {"special skill", [this] { return OpenForm<TspcinForm>(&TMainForm::N141Click); }, 4,
         TspcinForm::colTyped, " 096.50", "TSUM", 96.5},
    };
    SetUpYear();
    for (const TFormCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScoreEntryForm* f = c.Open();
        ASSERT_NE(f, nullptr);
        setuptest::Choose(f->ComboBox3, 1);
        setuptest::Choose(f->ComboBox4, 1);
        ASSERT_EQ(f->StringGrid1->Cells(1, 1), "국어") << f->Panel3->Caption();
        const AnsiString pupil = f->Panel3->Caption();
        ASSERT_NE(pupil.find("이전입"), AnsiString::npos) << pupil;
        f->StringGrid1->FocusCell(c.Column, 1, true);
        f->StringGrid1->SetCells(c.Column, 1, c.Typed);
        if (dynamic_cast<TspcinForm*>(f)) setuptest::PressKey(f->StringGrid1, VK_RETURN);  // splits it
        const AnsiString shown = f->StringGrid1->Cells(c.Column, 1);
        const std::string before = ScoreFileBytes(c.Month, 2, 1);
        dialogs->Calls.clear();

        // Another program's window takes the activation, then the teacher clicks back.
        for (int round = 0; round < 2; ++round) {
            qtdrv::ApplicationActivation(main, false);
            qtdrv::ApplicationActivation(main, true);
            Application->ProcessMessages();
        }
        EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{}) << "nothing is asked or said";
        EXPECT_EQ(main->ActiveMDIChild(), f);
        EXPECT_EQ(f->ComboBox3->Text(), "2");
        EXPECT_EQ(f->ComboBox4->Text(), "02");
        EXPECT_EQ(f->Panel3->Caption(), pupil);
        EXPECT_EQ(f->StringGrid1->Cells(c.Column, 1), shown) << "the typed mark is still there";
        EXPECT_TRUE(ScoreFileBytes(c.Month, 2, 1) == before) << "nothing was saved behind the teacher's back";

        formstest::ClickControl(f->SpeedButton5);
        EXPECT_EQ(Field(c.Month, 2, 1, 2, 3, c.Field), Stored(c.Stored));
        CloseWithButton(f);
        dialogs->Calls.clear();
    }
}

}  // namespace
}  // namespace scoreformstest

namespace scoreformstest {
namespace {

// Back from another program's window by a click on the form's body (the pupil line, the hint
// under the grid): the grid has the keyboard again, and 3 starts a new mark in the cell left.
TEST_F(SwitchAway, AClickOnTheFormsBodyGivesTheKeysBackToTheGrid) {
    const TFormCase cases[] = {
        {"transfer", [this] { return OpenForm<Tjunipsengform>(&TMainForm::N8Click); }, 3, 4, "", "", 0},
        {"absence", [this] { return OpenForm<Tksjumipform>(&TMainForm::N3Click); }, 5, 4, "", "", 0},
    };
    SetUpYear();
    for (const TFormCase& c : cases)
        for (bool hint : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (hint ? ", the hint under the grid" : ", the pupil line"));
            TScoreEntryForm* f = c.Open();
            ASSERT_NE(f, nullptr);
            setuptest::Choose(f->ComboBox3, 1);
            setuptest::Choose(f->ComboBox4, 1);
            ASSERT_EQ(f->StringGrid1->Cells(1, 1), "국어");
            TStringGrid* g = f->StringGrid1;
            g->SetFocus();
            qtdrv::ProcessEvents();
            const TRect rc = g->CellRect(c.Column, 1);
            ASSERT_GT(rc.Width(), 0);
            qtdrv::Click(g, (rc.Left + std::min(rc.Right, g->ClientWidth())) / 2, (rc.Top + rc.Bottom) / 2);
            qtdrv::ProcessEvents();
            qtdrv::SendKeyToFocus(qtdrv::Key_1 + 7, "8");
            qtdrv::ProcessEvents();
            ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible()) << "the cell is typed in";
            qtdrv::ApplicationActivation(main, false);
            qtdrv::ApplicationActivation(main, true);
            TPanel* body = hint ? f->Panel2 : f->Panel3;
            qtdrv::WindowClick(body, body->Width() - 20, body->Height() / 2);
            qtdrv::ProcessEvents();
            TWinControl* focus = FindControl(GetFocus());
            EXPECT_TRUE(focus == g || (focus && focus == g->InplaceEditor()))
                << "the focus is on " << (focus ? focus->Name() + " " + focus->ClassName() : AnsiString("nothing"));
            ASSERT_NE(focus, nullptr);
            qtdrv::SendKey(focus, qtdrv::Key_1 + 2, "3");
            qtdrv::ProcessEvents();
            TInplaceEdit* editor = g->InplaceEditor();
            double mark = 0;
            ASSERT_TRUE(editor && editor->Visible()) << "the key opened no edit";
            EXPECT_TRUE(ReadTypedScore(editor->Text(), mark) && mark == 3)
                << "a new edit holds 3, not '" << editor->Text() << "'";
            EXPECT_EQ(g->Col(), c.Column);
            EXPECT_EQ(g->Row(), 1);
            CloseWithButton(f);
            dialogs->Calls.clear();
        }
}

}  // namespace
}  // namespace scoreformstest
