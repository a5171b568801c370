// The class-sheet imports maximised in the main window of a 1024-pixel screen: every word of
// their top panel stays in sight, and the loaded file's name shows whole, beside nothing. The
// score-entry forms on an 800x600 and a 1024x768 screen: every column a mark is typed into
// can be brought whole into view, and a mark typed there reaches its cell.
#include "platform/controls/Messages.h"
#include "platform/testing/QtDriver.h"
#include "scores/ClassSheetImport.h"
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

bool Overlap(const TControl* a, const TControl* b) {
    return a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() && a->Top() < b->Top() + b->Height() &&
           b->Top() < a->Top() + a->Height();
}

class ScreenFit : public ScoreFormsTest {
protected:
    // The main window as a 1024x768 screen shows it restored, the import maximised in it.
    template <class F>
    F* OpenMaximisedAt1024(void (TMainForm::*command)(TObject*)) {
        main->SetWindowState(wsNormal);
        main->SetBounds(0, 0, 1024, 740);
        Application->ProcessMessages();
        F* f = OpenForm<F>(command);
        if (!f) return nullptr;
        f->SetWindowState(wsMaximized);
        Application->ProcessMessages();
        return f;
    }
};

TEST_F(ScreenFit, TheTopPanelIsWholeInAMaximisedImportAt1024) {
    StartYear();
    const std::pair<const char*, void (TMainForm::*)(TObject*)> commands[] = {
        {"written scores", &TMainForm::N22Click}, {"performance", &TMainForm::N87Click}};
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        auto* f = OpenMaximisedAt1024<TClassSheetImportForm>(command);
        ASSERT_NE(f, nullptr);
        ASSERT_LE(f->ClientWidth(), 1024);
        const int right = f->Panel1->ClientWidth();
        for (int i = 0; i < f->Panel1->ControlCount(); ++i) {
            TControl* c = f->Panel1->Controls(i);
            if (!c->Visible()) continue;
            EXPECT_LE(c->Left() + c->Width(), right) << c->Name() << " \"" << c->Caption() << "\"";
        }
        delete f;
        Application->ProcessMessages();
    }
}

TEST_F(ScreenFit, ALongWorkFileNameShowsWholeBesideNothing) {
    StartYear();
    auto* f = OpenMaximisedAt1024<Tjpcopyform1>(&TMainForm::N22Click);
    ASSERT_NE(f, nullptr);
    const AnsiString names[] = {"list.xls", "2012학년도 1학기 2학년 지필평가 교과목별 일람표(전체학급) 수학 최종본.xls"};
    for (const AnsiString& name : names) {
        SCOPED_TRACE(name);
        f->Label4->SetCaption(name);  // as a load names its file
        EXPECT_LE(f->Label4->Left() + f->Label4->Width(), f->Panel1->ClientWidth());
        EXPECT_LE(f->Label4->Top() + f->Label4->Height(), f->Panel1->ClientHeight());
        for (int i = 0; i < f->Panel1->ControlCount(); ++i) {
            TControl* c = f->Panel1->Controls(i);
            if (c != f->Label4 && c->Visible()) EXPECT_FALSE(Overlap(f->Label4, c)) << c->Name();
        }
    }
    delete f;
    Application->ProcessMessages();
}

// Pages the grid's horizontal bar to the right until the column shows whole, or the bar ends.
bool PageColumnIntoView(TStringGrid* g, int col, int row) {
    for (int step = 0; step < 40; ++step) {
        const TRect rc = g->CellRect(col, row);
        if (rc.Right > rc.Left && rc.Left >= 0 && rc.Right <= g->ClientWidth()) return true;
        const int before = g->LeftCol();
        g->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
        qtdrv::ProcessEvents();
        if (g->LeftCol() == before) return false;
    }
    return false;
}

// Each score form in the main window of each screen: the column a mark goes into is brought
// whole into view with the grid's own bar, a click there takes it, and the mark typed reaches
// the cell (the special-skill form's column follows its eight shown columns, 170 wide).
TEST_F(ScreenFit, EveryTypedColumnCanBeReachedAndTypedInOnASmallScreen) {
    StartYear(3, 2, 1);
    Subjects({{"1", "1", "국어", "국어"}, {"1", "2", "수학", "수학"}});
    Students({{1, 1, 1, "김전입", 2, 4}});
    for (int exam = 1; exam <= 12; ++exam) {
        MakeScoreFile(exam, 1, 1);
        MakeScoreFile(exam, 1, 2);
    }
    PutField(4, 1, 1, 1, 1, "DAB", "1");
    PutField(4, 1, 1, 1, 1, "GEK", " 40.0000");
    PutField(4, 1, 1, 1, 1, "JU", " 35.0000");
    struct TFormCase {
        const char* name;
        void (TMainForm::*command)(TObject*);
        int col;           // the last column a mark is typed into
        const char* keys;  // typed there
        const char* shown; // the cell after the keys and Enter
    };
    const TFormCase forms[] = {
        {"special-skill", &TMainForm::N141Click, TspcinForm::colTyped, "96.5", " 096.50"},
        {"transfer", &TMainForm::N8Click, 13, "33.5", "  33.50 "},
        {"absence", &TMainForm::N3Click, 6, "11.5", "  11.50 "},
    };
    const std::pair<int, int> screens[] = {{800, 572}, {1024, 740}};
    for (const auto& [w, h] : screens) {
        for (const TFormCase& c : forms) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(w));
            main->SetWindowState(wsNormal);
            main->SetBounds(0, 0, w, h);
            Application->ProcessMessages();
            auto* f = OpenForm<TScoreEntryForm>(c.command);
            ASSERT_NE(f, nullptr);
            Application->ProcessMessages();
            TStringGrid* g = f->StringGrid1;
            ASSERT_LE(f->Left() + f->Width(), w);
            ASSERT_GE(g->RowCount(), 2);
            ASSERT_TRUE(PageColumnIntoView(g, c.col, 1))
                << "column " << c.col << " from " << g->CellRect(c.col, 1).Left << " to "
                << g->CellRect(c.col, 1).Right << " in a grid " << g->ClientWidth() << " wide";
            const TRect rc = g->CellRect(c.col, 1);
            qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
            qtdrv::ProcessEvents();
            EXPECT_EQ(g->Col(), c.col);
            EXPECT_EQ(g->Row(), 1);
            if (g->Col() == c.col) {
                // The absence form's recognised-score column takes a mark once the kind is set.
                for (char ch : std::string(c.keys)) {
                    qtdrv::SendKeyToFocus(ch, AnsiString(1, ch));
                    qtdrv::ProcessEvents();
                }
                if (g->InplaceEditor()) g->HideEditor();
                EXPECT_NE(Trim(g->Cells(c.col, 1)), "") << "the keys reached no cell";
                double typed = 0;
                EXPECT_TRUE(ReadTypedScore(g->Cells(c.col, 1), typed) && typed == atof(c.keys))
                    << "\"" << g->Cells(c.col, 1) << "\"";
            }
            dialogs->Calls.clear();
            delete f;
            Application->ProcessMessages();
        }
    }
}

}  // namespace
}  // namespace scoreformstest
