// zv: own unit
// Tab and Shift+Tab go round every control of a score form and come back to where they
// started, whichever grid they start in: neither the student list nor the score grid keeps
// them, with a cell current, an editor open, at the last cell or with nobody listed.
#include <functional>

#include "platform/testing/QtDriver.h"
#include "scores/junipsengunit.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

class TabCycle : public ScoreFormsTest {
protected:
    // Grade 2 class 2 number 3 came in during the year and is a special-skill student; class
    // 1 has nobody. 국어 has a file for months 3, 4 and 5, the slot read by the card reader.
    void SetUpYear() {
        StartYear(3, 2, 1);
        Subjects({{"2", "1", "국어", "국어"}, {"2", "2", "수학", "수학"}});
        Students({{2, 2, 3, "이전입", 2, 4}});
        for (int month : {3, 4, 5})
            for (int code : {1, 2}) {
                MakeScoreFile(month, 2, code);
                PutField(month, 2, code, 2, 3, "DAB", "1");
            }
    }
};

struct TFormCase {
    const char* Name;
    std::function<TScoreEntryForm*()> Open;
    int Column;  // a mark column
};

// The controls the focus visits, from the grid, until it is back there (or keys run out).
std::vector<TWinControl*> Round(TScoreEntryForm* f, TWinControl* from, unsigned mods) {
    auto in = [](TWinControl* c, TWinControl* grid) { return c && (c == grid || c->Parent() == grid); };
    std::vector<TWinControl*> seen;
    for (int key = 0; key < 12; ++key) {
        qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t", mods);
        qtdrv::ProcessEvents();
        TWinControl* now = f->ActiveControl();
        seen.push_back(in(now, f->StringGrid1) ? f->StringGrid1 : in(now, f->DBGrid1) ? f->DBGrid1 : now);
        if (seen.back() == from) break;
    }
    return seen;
}

TEST_F(TabCycle, TabAndShiftTabGoRoundTheFormFromEitherGrid) {
    const TFormCase forms[] = {
        {"transfer", [this] { return OpenForm<Tjunipsengform>(&TMainForm::N8Click); }, 4},
        {"absence", [this] { return OpenForm<Tksjumipform>(&TMainForm::N3Click); }, 4},
        {"special skill", [this] { return OpenForm<TspcinForm>(&TMainForm::N141Click); }, TspcinForm::colTyped},
    };
    enum TStart { AtCell, Typing, AtLastCell, InTheList, NobodyListed };
    const std::pair<TStart, const char*> starts[] = {{AtCell, "a cell"},
                                                     {Typing, "an open editor"},
                                                     {AtLastCell, "the last cell"},
                                                     {InTheList, "the student list"},
                                                     {NobodyListed, "the list of a class with nobody"}};
    SetUpYear();
    for (const TFormCase& c : forms) {
        TScoreEntryForm* f = c.Open();
        ASSERT_NE(f, nullptr) << c.Name;
        for (const auto& [start, label] : starts)
            for (unsigned mods : {unsigned(qtdrv::NoMod), unsigned(qtdrv::Shift)}) {
                SCOPED_TRACE(std::string(c.Name) + ", " + (mods ? "Shift+Tab" : "Tab") + " from " + label);
                setuptest::Choose(f->ComboBox3, 1);
                setuptest::Choose(f->ComboBox4, start == NobodyListed ? 0 : 1);
                TWinControl* from = start == InTheList || start == NobodyListed ? static_cast<TWinControl*>(f->DBGrid1)
                                                                                 : f->StringGrid1;
                from->SetFocus();
                if (from == f->StringGrid1) {
                    ASSERT_EQ(f->StringGrid1->Cells(1, 1), "국어") << f->Panel3->Caption();
                    const int last = f->StringGrid1->ColCount() - 1;
                    f->StringGrid1->FocusCell(start == AtLastCell ? last : c.Column,
                                              start == AtLastCell ? f->StringGrid1->RowCount() - 1 : 1, true);
                }
                qtdrv::ProcessEvents();
                if (start == Typing) qtdrv::SendKeyToFocus(qtdrv::Key_1, "1");
                const std::vector<TWinControl*> seen = Round(f, from, mods);
                std::string names;
                for (TWinControl* s : seen) names += std::string(s ? s->Name() : AnsiString("nothing")) + " ";
                EXPECT_EQ(seen.back(), from) << "the focus went " << names;
                EXPECT_GE(seen.size(), 3u) << "the focus went " << names;
                for (TWinControl* grid : {static_cast<TWinControl*>(f->DBGrid1), static_cast<TWinControl*>(f->StringGrid1)})
                    EXPECT_NE(std::find(seen.begin(), seen.end(), grid), seen.end())
                        << grid->Name() << " is passed on the way: " << names;
            }
        CloseWithButton(f);
        dialogs->Calls.clear();
    }
}

}  // namespace
}  // namespace scoreformstest
