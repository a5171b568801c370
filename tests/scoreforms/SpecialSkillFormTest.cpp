// zv: own unit
// The special-skill students' form: the student list with the type names of spctype.dbf,
// the split of a typed score on Enter, what a save writes, and its examination month.
#include "platform/controls/Dialogs.h"
#include "platform/testing/QtDriver.h"
#include "scores/spcin.h"
#include "shared/TableTemplates.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

using F = TspcinForm;
// Score fields hold eight characters, such as " 40.0000"; a field with no score reads back as
// eight spaces, not as an empty string or a zero.
const std::string Spaces8(8, ' ');

// Most tests here work on one slot: examination 4, grade 1, class 1, student number 2. PutField
// and Field take examination, grade, subject, class and number in that order, so (4, 1, 2, 1, 2)
// is 수학 of 이특기. Files are prepared before Open, because the form shows what it reads from them on
// opening.
class SpecialSkillForm : public ScoreFormsTest {
protected:
    // Grade 1: 국어 (01) and 수학 (02) in examination 4; 과학 (03) has a one-character short
    // code and is not listed. Class 1: an ordinary student, a special-skill student (type C)
    // and one who left (status 7).
    void SetUpYear() {
        StartYear(3, 2, 1);
        // 과학 is added between the other two on purpose: grid row 1 is still 국어 and row 2 수학, so
        // the rows follow neither this order nor the number of subjects added.
        Subjects({{"1", "1", "국어", "국어"}, {"1", "3", "과", "과학"}, {"1", "2", "수학", "수학"}});
        // The last two values are status and type. 박자퇴 has a special-skill type as well, so only
        // the status keeps that student out of the list, while 김일반 is kept out by the type.
        Students({{1, 1, 1, "김일반", 1, 1}, {1, 1, 2, "이특기", 1, 4}, {1, 1, 3, "박자퇴", 7, 2}});
        MakeScoreFile(4, 1, 1);
        MakeScoreFile(4, 1, 2);
        MakeScoreFile(4, 1, 3);
        // Only 국어 gets the read marker. Row 2 (수학) therefore starts as not read and closed to
        // editing, and a test that types a score there sets its DAB first.
        PutField(4, 1, 1, 1, 2, "DAB", "1");
    }
    F* Open() { return OpenForm<F>(&TMainForm::N141Click); }
    static AnsiString Cell(F* f, int c, int r) { return f->StringGrid1->Cells(c, r); }
    // Types the combined score in a row and presses Enter there.
    static void Enter(F* f, int row, const AnsiString& typed) {
        // The cell is made current before the key, since Enter goes to the grid and acts on its
        // current row. The text is set in the cell directly, already in the shape of the mask ("
        // 080.00"), so the in-place editor plays no part here.
        f->StringGrid1->FocusCell(F::colTyped, row, true);
        f->StringGrid1->SetCells(F::colTyped, row, typed);
        setuptest::PressKey(f->StringGrid1, VK_RETURN);
    }
};

TEST_F(SpecialSkillForm, ListsTheSpecialSkillStudentsWithTheirTypeNames) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), "특기생지필점수-수작업입력");
    EXPECT_EQ(f->ComboBox1->Text(), "4월고사");
    EXPECT_TRUE(f->spctype->Active()) << "opened with the student list";
    // One of the three students of class 1 remains: number 2.
    EXPECT_EQ(f->Query1->RecordCount(), 1);
    EXPECT_EQ(f->Query1->FieldByName("spc")->AsString(), "특기생C");
    EXPECT_EQ(f->DBGrid1->Columns()->Items(2)->Title()->Caption(), "특기생종류");
    EXPECT_EQ(f->Panel3->Caption(), "특기생C    1학년    01반    번호: 2    성명: 이특기");
    EXPECT_EQ(f->Panel2->Caption(),
              "소숫점 이하는 두자리까지 입력이 가능합니다. (특기생이 결시한 경우 반드시 결시생입력으로 처리해야 합니다.)");
    ASSERT_EQ(f->StringGrid1->RowCount(), 3) << "과학's short code is one character";
    EXPECT_EQ(Cell(f, 0, 2), " 2");
    EXPECT_EQ(Cell(f, F::colRead, 1), "읽음");
    EXPECT_EQ(Cell(f, F::colGek, 1), Spaces8) << "as stored";
    EXPECT_EQ(Cell(f, F::colRead, 2), "읽지않음") << "a space as read marker";
    // The handler is called directly, and what counts is the grid's goEditing option, not the
    // value left in can. Row 2 comes first, so the check on row 1 also shows that editing is
    // switched on again after a closed row.
    bool can = true;
    f->StringGrid1SelectCell(nullptr, F::colTyped, 2, can);
    EXPECT_FALSE(f->StringGrid1->Options().Contains(goEditing));
    f->StringGrid1SelectCell(nullptr, F::colTyped, 1, can);
    EXPECT_TRUE(f->StringGrid1->Options().Contains(goEditing));
}

// One row of scores before and after Enter. A refused case has nullptr in all three After fields,
// but the test decides by JuAfter.
struct TSplitCase {
    const char* Label;
    const char *Gek, *Ju, *Spc;
    const char* Typed;
    const char *JuAfter, *SpcAfter, *TsumAfter;  // nullptr: refused
};

// The student's own score is GEK + JU - SPC. The typed score becomes TSUM, SPC is what it has
// above the own score, and JU is the typed score less GEK, so that GEK + JU gives TSUM again.
TEST_F(SpecialSkillForm, EnterSplitsTheTypedScoreAndSaveWritesTheRow) {
    SetUpYear();
    // The own score is 75 in all five cases: 40 + 35 - 0, or 40 + 45 - 10 where an addition is
    // already inside JU. Typing 90 in the second case gives SPC 90 - 75 = 15 and JU 90 - 40 = 50;
    // the old addition is replaced, not added to. Exactly 75 is still accepted, with SPC 0, and 70
    // is refused. A blank SPC counts as 0.
    const TSplitCase cases[] = {
        {"no addition yet", " 40.0000", " 35.0000", "  0.0000", " 080.00", " 40.0000", "  5.0000", " 80.0000"},
        {"an addition in JU", " 40.0000", " 45.0000", " 10.0000", " 090.00", " 50.0000", " 15.0000", " 90.0000"},
        {"the student's own score", " 40.0000", " 45.0000", " 10.0000", " 075.00", " 35.0000", "  0.0000",
         " 75.0000"},
        {"an empty addition field", " 40.0000", " 35.0000", "        ", " 080.00", " 40.0000", "  5.0000", " 80.0000"},
        {"below the student's own score", " 40.0000", " 45.0000", " 10.0000", " 070.00", nullptr, nullptr, nullptr},
    };
    std::vector<unsigned> beeps;
    SetMessageBeepHandler([&](unsigned type) { beeps.push_back(type); });
    for (const TSplitCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // The fields are written anew for each case, because the save of the case before has
        // changed them in the same file.
        PutField(4, 1, 1, 1, 2, "GEK", c.Gek);
        PutField(4, 1, 1, 1, 2, "JU", c.Ju);
        PutField(4, 1, 1, 1, 2, "SPC", c.Spc);
        // SIL stands by to show two things: the save leaves it alone, and it is no part of the own
        // score. With 12 added to 75, the typed 80 would be refused.
        PutField(4, 1, 1, 1, 2, "SIL", " 12.0000");
        PutField(4, 1, 1, 1, 2, "TSUM", "        ");
        beeps.clear();
        F* f = Open();
        ASSERT_NE(f, nullptr);
        // Cleared after opening, so that the messages checked below come from Enter and the save
        // alone.
        dialogs->Calls.clear();
        Enter(f, 1, c.Typed);
        if (!c.JuAfter) {
            EXPECT_EQ(beeps.size(), 1u);
            EXPECT_EQ(MessageTexts(),
                      std::vector<AnsiString>{"기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다."});
            EXPECT_EQ(Cell(f, F::colTyped, 1), "");
            EXPECT_EQ(f->StringGrid1->Row(), 1) << "the row does not move";
        } else {
            EXPECT_TRUE(dialogs->Calls.empty());
            EXPECT_EQ(Cell(f, F::colJu, 1), c.JuAfter);
            EXPECT_EQ(Cell(f, F::colSpc, 1), c.SpcAfter);
            EXPECT_EQ(Cell(f, F::colTsum, 1), c.TsumAfter);
            EXPECT_EQ(f->StringGrid1->Row(), 2);
            EXPECT_EQ(Field(4, 1, 1, 1, 2, "JU"), c.Ju) << "Enter writes nothing";
        }
        // The save also runs after a refusal. The refused cell is empty by then, so the row keeps
        // its stored values and the save still reports success.
        f->SpeedButton5Click(nullptr);
        EXPECT_EQ(Field(4, 1, 1, 1, 2, "GEK"), c.Gek);
        EXPECT_EQ(Field(4, 1, 1, 1, 2, "SIL"), " 12.0000");
        EXPECT_EQ(Field(4, 1, 1, 1, 2, "JU"), c.JuAfter ? c.JuAfter : c.Ju);
        EXPECT_EQ(Field(4, 1, 1, 1, 2, "SPC"), c.SpcAfter ? c.SpcAfter : c.Spc);
        EXPECT_EQ(Field(4, 1, 1, 1, 2, "TSUM"), c.TsumAfter ? c.TsumAfter : "        ");
        // Only the last message is compared, since in the refused case the refusal stands before
        // it in the list.
        EXPECT_EQ(MessageTexts().back(), "저장을 완료하였습니다");
        CloseWithButton(f);
    }
    // The handler refers to the local beeps vector, so it is taken out before that vector ends.
    SetMessageBeepHandler(nullptr);
}

// A typed row belongs to the slot the grid was filled from. When the selection changes, it must be
// saved there before the grid is filled for the new one, or the score would land in the wrong
// examination.
TEST_F(SpecialSkillForm, ClosingAndChangingTheSelectionSaveTheTypedRowsOfTheirOwnSlot) {
    SetUpYear();
    PutField(4, 1, 1, 1, 2, "GEK", " 40.0000");
    PutField(4, 1, 1, 1, 2, "JU", " 35.0000");
    PutField(4, 1, 2, 1, 2, "DAB", "1");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Enter(f, 1, " 080.00");
    // Another examination: the typed row goes to examination 4, silently.
    setuptest::Choose(f->ComboBox1, 5);
    EXPECT_EQ(Field(4, 1, 1, 1, 2, "TSUM"), " 80.0000");
    // The combo box counts from 0, so item 5 is examination 6 and item 3, chosen below, is
    // examination 4.
    EXPECT_EQ(f->FilledSlot().Exam, 6);
    EXPECT_EQ(Cell(f, F::colRead, 1), "읽지않음") << "no file for examination 6";
    EXPECT_TRUE(dialogs->Calls.empty());

    setuptest::Choose(f->ComboBox1, 3);
    // GEK and JU are blank in 수학, so there is no own score to stay above and 10 is accepted.
    Enter(f, 2, " 010.00");
    ASSERT_EQ(Cell(f, F::colTsum, 2), " 10.0000");
    CloseWithButton(f);
    EXPECT_EQ(Field(4, 1, 2, 1, 2, "TSUM"), " 10.0000") << "closing saves, as a selection change does";
    EXPECT_TRUE(dialogs->Calls.empty());

    // The month last used comes back; the types table follows the year folder.
    f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox1->Text(), "4월고사");
}

// A score typed by hand into the cell's in-place editor, through its mask, or pasted there,
// and the cell left as a teacher leaves it: what is stored is what was typed, split as Enter
// splits it, however the cell was left.
TEST_F(SpecialSkillForm, AScoreTypedThroughTheMaskIsStoredAsTypedHoweverTheCellIsLeft) {
    enum TEntry { Keys, Paste };
    enum TLeave { ByEnter, ByClick, ByTab, ByCloseBox, ByCloseButton };
    // The expected values follow the same split: 97.25 with GEK 40 and JU 35 gives JU 57.25 and
    // SPC 22.25. 95.5 and 095.5 fill the mask differently but must store the same, and 0.5 leaves
    // a blank inside the number that the reading has to pass over.
    const struct {
        const char* text;
        TEntry entry;
        const char *gek, *ju;  // stored in 수학, with SPC empty
        const char *juAfter, *spc, *tsum;
    } scores[] = {
        {"95.5", Keys, " 40.0000", " 35.0000", " 55.5000", " 20.5000", " 95.5000"},
        {"095.5", Keys, " 40.0000", " 35.0000", " 55.5000", " 20.5000", " 95.5000"},
        {"97.25", Paste, " 40.0000", " 35.0000", " 57.2500", " 22.2500", " 97.2500"},
        {"0.5", Keys, "  0.0000", "  0.0000", "  0.5000", "  0.5000", "  0.5000"},  // " 0 .5" in the cell
    };
    // The first three ways leave the form open, so the test saves with the button afterwards; the
    // last two close it, and the close itself has to save.
    const struct {
        const char* name;
        TLeave how;
    } leaves[] = {{"Enter", ByEnter},
                  {"a click on the next row", ByClick},
                  {"Tab", ByTab},
                  {"the close box", ByCloseBox},
                  {"the 닫기 button", ByCloseButton}};
    SetUpYear();
    for (const auto& score : scores) {
        for (const auto& leave : leaves) {
            SCOPED_TRACE(std::string(score.text) + " left by " + leave.name);
            PutField(4, 1, 2, 1, 2, "DAB", "1");
            PutField(4, 1, 2, 1, 2, "GEK", score.gek);
            PutField(4, 1, 2, 1, 2, "JU", score.ju);
            PutField(4, 1, 2, 1, 2, "SPC", "        ");
            PutField(4, 1, 2, 1, 2, "TSUM", "        ");
            F* f = Open();
            ASSERT_NE(f, nullptr);
            dialogs->Calls.clear();
            TStringGrid* g = f->StringGrid1;
            ASSERT_EQ(Cell(f, 1, 2), "수학");
            // The click goes to the middle of the visible part. For a cell from 500 to 760 in a
            // grid 600 wide that is 550, whereas the middle of the whole cell, 630, would miss the
            // grid.
            auto click = [g](int c, int r) {
                // The part of the cell in view: on a small screen the typed column runs on
                // beyond the grid's right edge.
                const TRect rc = g->CellRect(c, r);
                const int right = std::min(rc.Right, g->ClientWidth());
                ASSERT_GT(right, rc.Left) << "cell (" << c << ", " << r << ") in view";
                qtdrv::Click(g, (rc.Left + right) / 2, (rc.Top + rc.Bottom) / 2);
                qtdrv::ProcessEvents();
            };
            // Keys go to whatever has the focus: the first one reaches the grid and opens the
            // editor, and the following ones go on in that editor.
            auto key = [](int qtKey, const AnsiString& text) {
                qtdrv::SendKeyToFocus(qtKey, text);
                qtdrv::ProcessEvents();
            };
            g->SetFocus();
            qtdrv::ProcessEvents();
            click(F::colTyped, 2);
            ASSERT_EQ(g->Row(), 2);
            if (score.entry == Keys) {
                for (char ch : std::string(score.text)) key(ch, AnsiString(1, ch));  // Qt's keys of '0'-'9', '.'
            } else {
                // No key is typed in this case, so the editor has to be opened by hand before
                // there is anything to insert into.
                g->SetEditorMode(true);
                ASSERT_TRUE(g->InplaceEditor());
                qtdrv::InsertText(g->InplaceEditor(), score.text);
                qtdrv::ProcessEvents();
            }
            // The text must still be in the open editor at this point; otherwise the ways of
            // leaving would not show that an unfinished edit is taken over.
            ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Visible());
            const AnsiString name = f->Name();  // a close frees the form in the click's work
            switch (leave.how) {
                case ByEnter: key(qtdrv::Key_Return, "\r"); break;
                case ByClick: click(F::colTyped, 1); break;
                case ByTab: key(qtdrv::Key_Tab, "\t"); break;
                case ByCloseBox: ASSERT_TRUE(qtdrv::ClickMdiMenuButton(main, qtdrv::MdiClose)); break;
                case ByCloseButton: formstest::ClickControl(f->SpeedButton4); break;
            }
            const bool closing = leave.how == ByCloseBox || leave.how == ByCloseButton;
            if (closing) {
                // The form is looked up by its saved name because f may already be freed. From
                // here on a closing case reads only the score file and no longer touches f.
                EXPECT_TRUE(RunUntil([&] { return Application->FindComponent(name) == nullptr; }));
                EXPECT_TRUE(dialogs->Calls.empty()) << "closing saves as a selection change does";
            } else {
                EXPECT_EQ(Field(4, 1, 2, 1, 2, "TSUM"), "        ") << "nothing stored before the save";
                formstest::ClickControl(f->SpeedButton5);
                EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장을 완료하였습니다"});
                EXPECT_EQ(Cell(f, F::colTsum, 2), score.tsum) << "the row shows what was stored";
            }
            EXPECT_EQ(Field(4, 1, 2, 1, 2, "GEK"), score.gek);
            EXPECT_EQ(Field(4, 1, 2, 1, 2, "JU"), score.juAfter);
            EXPECT_EQ(Field(4, 1, 2, 1, 2, "SPC"), score.spc);
            EXPECT_EQ(Field(4, 1, 2, 1, 2, "TSUM"), score.tsum);
            // 국어 is open to editing too, and the click case even makes its row current; being
            // selected must not store anything.
            EXPECT_EQ(Field(4, 1, 1, 1, 2, "TSUM"), Spaces8) << "the other subject untouched";
            if (!closing) CloseWithButton(f);
        }
    }
}

// A score below the student's own, left by a click and saved: refused as Enter refuses it,
// and the save names the subject instead of reporting success.
TEST_F(SpecialSkillForm, AScoreBelowTheStudentsOwnLeftByAClickIsNamedBySave) {
    SetUpYear();
    // The own score in 국어 is 40 + 45 - 10 = 75, so 70 is too low. In 수학 JU and SPC are blank, the
    // own score is 40, and 60 leaves an addition of 20.
    PutField(4, 1, 1, 1, 2, "GEK", " 40.0000");
    PutField(4, 1, 1, 1, 2, "JU", " 45.0000");
    PutField(4, 1, 1, 1, 2, "SPC", " 10.0000");
    PutField(4, 1, 2, 1, 2, "DAB", "1");
    PutField(4, 1, 2, 1, 2, "GEK", " 40.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    std::vector<unsigned> beeps;
    SetMessageBeepHandler([&](unsigned type) { beeps.push_back(type); });
    // Both cells are filled without Enter, so the split and the refusal are left to the save.
    f->StringGrid1->SetCells(F::colTyped, 1, " 070.00");  // own score 75
    f->StringGrid1->SetCells(F::colTyped, 2, " 060.00");
    const std::string before = ScoreFileBytes(4, 1, 1);
    dialogs->Calls.clear();
    f->SpeedButton5Click(nullptr);
    SetMessageBeepHandler(nullptr);
    EXPECT_EQ(beeps.size(), 1u);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"저장하지 못한 값이 있습니다.\r\n\r\n국어 특기생지필점수(객관+주관) 70.00\r\n"
                                                      "기존의 점수(객관식+주관식원점수(ju-spc))보다 큰점수를 입력해야 합니다."});
    // Comparing the whole file shows that no field of the refused row was written, not just that
    // TSUM stayed as it was.
    EXPECT_EQ(ScoreFileBytes(4, 1, 1), before);
    EXPECT_EQ(Cell(f, F::colTyped, 1), "") << "emptied, as Enter empties it";
    EXPECT_EQ(Field(4, 1, 2, 1, 2, "TSUM"), " 60.0000") << "the other subject is stored";
    EXPECT_EQ(Field(4, 1, 2, 1, 2, "SPC"), " 20.0000");
}

TEST_F(SpecialSkillForm, TheMonthComesFromTheSettingAndThenFromTheLastUse) {
    SetUpYear();
    dir.Write("ini/VEDiv.ini", "[gosa]\ngosakind=7\n");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox1->Text(), "7월고사");
    // Item 8 is September, counted from 0. The setting is rewritten only after the form has
    // closed, so the next opening finds 13 there and falls back on September.
    setuptest::Choose(f->ComboBox1, 8);
    CloseWithButton(f);
    dir.Write("ini/VEDiv.ini", "[gosa]\ngosakind=13\n");
    f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ComboBox1->Text(), "9월고사") << "a month that is no month keeps the last one";
}

TEST_F(SpecialSkillForm, ARowWhoseScoresDoNotFitIsRefusedAndNamed) {
    SetUpYear();
    // The own score is -50 + 900 = 850, so 999 passes the check on Enter. JU then becomes 999 -
    // (-50) = 1049.0000, nine characters for a field of eight; the grid shows it, and it is the
    // save that refuses the row.
    PutField(4, 1, 1, 1, 2, "GEK", "-50.0000");
    PutField(4, 1, 1, 1, 2, "JU", "900.0000");
    PutField(4, 1, 2, 1, 2, "DAB", "1");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Enter(f, 1, " 999.00");
    EXPECT_EQ(Cell(f, F::colJu, 1), "1049.0000") << "JU would need nine bytes";
    Enter(f, 2, " 020.00");
    const std::string before = ScoreFileBytes(4, 1, 1);
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(ScoreFileBytes(4, 1, 1), before) << "nothing of the row, no field run over";
    EXPECT_EQ(Field(4, 1, 2, 1, 2, "TSUM"), " 20.0000") << "the other subjects are written";
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"다음 과목은 점수파일에 저장하지 못했습니다: 국어"});
}

TEST_F(SpecialSkillForm, AClassWithoutSpecialSkillStudentsHasNoRowsToSave) {
    SetUpYear();
    Students({{1, 2, 1, "정일반", 1, 1}});
    F* f = Open();
    ASSERT_NE(f, nullptr);
    // Item 1 is class 2, whose only student is an ordinary one. With no student to show, the
    // filled slot is not valid and the save has nowhere to write.
    setuptest::Choose(f->ComboBox4, 1);
    EXPECT_EQ(f->Panel3->Caption(), "특기생의 자료가 없습니다!");
    EXPECT_FALSE(f->StringGrid1->Options().Contains(goEditing));
    EXPECT_FALSE(f->FilledSlot().Valid());
    const std::string before = ScoreFileBytes(4, 1, 1);
    // Setting the cell from code gets past the switched-off editing, so this checks that the save
    // itself writes nothing without a valid slot.
    f->StringGrid1->SetCells(F::colTyped, 1, " 050.00");
    f->SpeedButton5Click(nullptr);
    EXPECT_EQ(ScoreFileBytes(4, 1, 1), before);
}

TEST_F(SpecialSkillForm, DbfreadReadsTheSplitScores) {
    SetUpYear();
    // The file is read here by a separate dBASE reader, so the check does not lean on the
    // program's own field access. Without that Python package the test is skipped, not failed.
    if (!HaveDbfread()) GTEST_SKIP() << "python3-dbfread is missing";
    PutField(4, 1, 1, 1, 2, "GEK", " 40.0000");
    PutField(4, 1, 1, 1, 2, "JU", " 35.0000");
    F* f = Open();
    ASSERT_NE(f, nullptr);
    Enter(f, 1, " 080.50");
    f->SpeedButton5Click(nullptr);
    // BAN|BUN|GEK|JU|SIL|SPC|TSUM|...|DAB
    EXPECT_EQ(DbfreadRows(4, 1, 1, {1}), std::vector<std::string>{"1|2|40.0|40.5||5.5|80.5|||||||1"});
}

// Tab and Shift+Tab leave the grid for the form's other controls, from a cell and from the
// editor open in it, as they leave every control of the program.
TEST_F(SpecialSkillForm, TabAndShiftTabLeaveTheGrid) {
    SetUpYear();
    F* f = Open();
    ASSERT_NE(f, nullptr);
    for (unsigned mods : {unsigned(qtdrv::NoMod), unsigned(qtdrv::Shift)})
        for (bool typing : {false, true}) {
            SCOPED_TRACE(std::string(mods ? "Shift+Tab" : "Tab") + (typing ? " while typing" : ""));
            // The focus is put back in each round, because the Tab of the round before has moved
            // it out of the grid.
            f->StringGrid1->SetFocus();
            f->StringGrid1->FocusCell(F::colTyped, 1, true);
            qtdrv::ProcessEvents();
            // The digit opens the in-place editor, so the Tab that follows is sent to the editor
            // and not to the grid.
            if (typing) qtdrv::SendKeyToFocus(qtdrv::Key_1, "1");
            qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t", mods);
            qtdrv::ProcessEvents();
            TWinControl* now = f->ActiveControl();
            // The in-place editor is a child of the grid, so its parent is checked as well: focus
            // that only moved between grid and editor does not count as having left.
            EXPECT_TRUE(now && now != f->StringGrid1 && now->Parent() != f->StringGrid1)
                << (now ? now->Name() : AnsiString("nothing")) << " has the focus";
        }
}

}  // namespace
}  // namespace scoreformstest
