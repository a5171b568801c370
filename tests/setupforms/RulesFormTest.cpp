// The processing rules form: every choice into school.dbf and VEDiv.ini, reopening with
// them, the thresholds, the month mapping and settings it cannot read; two teachers saving
// at once; its window at 800x600.
#include <algorithm>
#include <filesystem>

#include "app/churiruleunit.h"
#include "platform/classes/IniFiles.h"
#include "platform/testing/QtDriver.h"
#include "shared/SchoolRecord.h"
#include "tests/support/SetupFixture.h"
#include "tests/support/TestSupport.h"

namespace setuptest {
namespace {

class RulesForm : public SetupFormsTest {
protected:
    void SetUp() override {
        SetupFormsTest::SetUp();
        SpecialFormulaD = SpecialFormulaE = 0;  // as at program start
    }
    // Changes a field of the year's school record behind the form's back.
    void PutSchoolField(const char* field, const AnsiString& text) {
        TTable t(nullptr);
        t.SetDatabaseName(DataFolder);
        t.SetTableName(school::kTableName);
        t.Open();
        school::WriteText(&t, field, text);
        t.Post();
    }
    void Save(Tchuriruleform* f) {
        dialogs->Calls.clear();
        formstest::ClickControl(f->SpeedButton2);
        ASSERT_EQ(dialogs->Calls.size(), 1u);
        EXPECT_EQ(dialogs->Calls[0].Text, "저장이 완료되었습니다");
        EXPECT_EQ(dialogs->Calls[0].Caption, "사용자확인");
        EXPECT_EQ(dialogs->Calls[0].Flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    }
    void CloseForm(Tchuriruleform* f) {
        formstest::ClickControl(f->SpeedButton1);
        EXPECT_TRUE(Freed(f));
    }
    // The hand is over the first list once the list shows there on the screen, not merely where
    // the form laid it out (a newly opened child may not be in its place yet).
    bool ListInSight(Tchuriruleform* f, TPoint& at) {
        const bool there = RunUntil([&] {
            at = f->ComboBox3->ClientToScreen({f->ComboBox3->Width() / 2, f->ComboBox3->Height() / 2});
            return WindowFromPoint(at) == f->ComboBox3->Handle();
        });
        if (!there) {
            // What the screen shows there instead, to tell a window not yet placed from one gone.
            TWinControl* under = FindControl(WindowFromPoint(at));
            const TRect g = qtdrv::WidgetGeometry(f), gl = qtdrv::WidgetGeometry(f->ComboBox3);
            ADD_FAILURE() << "the first list is not on the screen at " << at.X << "," << at.Y << ": there is "
                          << (under ? under->Name() : AnsiString("-")) << "; the form's window shown "
                          << qtdrv::WidgetVisible(f) << " at " << g.Left << "," << g.Top << "-" << g.Right << ","
                          << g.Bottom << " state " << int(f->WindowState()) << ", the list's " << gl.Left << ","
                          << gl.Top << " shown " << qtdrv::WidgetVisible(f->ComboBox3) << ", scrolled "
                          << f->ScrollPos(SB_HORZ) << "," << f->ScrollPos(SB_VERT) << ", " << main->MDIChildCount()
                          << " child windows";
        }
        return there;
    }
    std::vector<AnsiString> MessagesContaining(const AnsiString& part) const {
        std::vector<AnsiString> found;
        for (const AnsiString& t : MessageTexts())
            if (t.find(part) != AnsiString::npos) found.push_back(t);
        return found;
    }
};

struct TListCase {
    TComboBox* Tchuriruleform::*List;
    const char* Field;
    int Position;
};

const TListCase ListCases[] = {
    {&Tchuriruleform::ComboBox3, "KONG", 4},     {&Tchuriruleform::ComboBox2, "ILL", 10},
    {&Tchuriruleform::ComboBox1, "SAGO", 1},     {&Tchuriruleform::ComboBox15, "SANGGO", 7},
    {&Tchuriruleform::ComboBox4, "MUDAN", 2},    {&Tchuriruleform::ComboBox13, "ETC", 9},
    {&Tchuriruleform::ComboBox5, "SPC", 19},     {&Tchuriruleform::ComboBox8, "ALLKONG", 17},
    {&Tchuriruleform::ComboBox9, "ALLILL", 8},   {&Tchuriruleform::ComboBox6, "ALLETC", 3},
    {&Tchuriruleform::ComboBox10, "SANG1", 1},   {&Tchuriruleform::ComboBox11, "SANG2", 2},
    {&Tchuriruleform::ComboBox12, "SANG3", 1},   {&Tchuriruleform::ComboBox14, "SANG4", 1},
};

struct TSpinCase {
    TCSpinEdit* Tchuriruleform::*Spin;
    const char* Field;
    const char* Typed;
    int Stored;
};

// Only the first three (1 and 4) or two (2 and 3) characters count; 100 at most.
const TSpinCase SpinCases[] = {
    {&Tchuriruleform::CSpinEdit1, "SANG1J", "150", 100},
    {&Tchuriruleform::CSpinEdit2, "SANG2J", "100", 10},
    {&Tchuriruleform::CSpinEdit3, "SANG3J", "7", 7},
    {&Tchuriruleform::CSpinEdit4, "SANG4J", "100", 100},
};

TEST_F(RulesForm, SavesEveryChoiceAndReopensWithThem) {
    Start();
    auto* f = Open<Tchuriruleform>();
    EXPECT_EQ(f->Caption(), "처리기준 및 고사명칭 설정작업");
    EXPECT_EQ(f->ComboBox3->Items()->Count(), school::kAbsenceRuleCount);
    EXPECT_EQ(f->ComboBox8->Items()->Count(), school::kWholeAbsenceRuleCount);
    EXPECT_EQ(f->ComboBox17->Items()->Count(), school::kSpecialFormulaCount);
    EXPECT_EQ(f->Edit1->Text(), "1학기 중간고사") << "an empty name shows its default";

    for (const TListCase& c : ListCases) Choose(f->*c.List, c.Position);
    Choose(f->ComboBox7, 10);   // formula B
    Choose(f->ComboBox16, 5);   // formula C
    Choose(f->ComboBox17, 12);  // formula D
    Choose(f->ComboBox18, 3);   // formula E
    f->CheckBox1->SetChecked(true);
    f->CheckBox2->SetChecked(true);
    for (const TSpinCase& c : SpinCases) (f->*c.Spin)->SetText(c.Typed);
    f->Edit1->SetText("  1학기 중간평가 ");
    f->Edit9->SetText("2학기 평어");
    EXPECT_EQ(SchoolField("KONG"), "0") << "nothing reaches the file before a button";

    Save(f);
    for (const TListCase& c : ListCases) EXPECT_EQ(SchoolField(c.Field), IntToStr(c.Position)) << c.Field;
    EXPECT_EQ(SchoolField("BIGO"), "1005");
    EXPECT_EQ(SchoolField("BG"), "1");
    EXPECT_EQ(SchoolField("SM"), "1");
    for (const TSpinCase& c : SpinCases) EXPECT_EQ(SchoolField(c.Field), IntToStr(c.Stored)) << c.Field;
    EXPECT_EQ(SchoolField("GOSA1"), "1학기 중간평가");
    EXPECT_EQ(SchoolField("GOSA9"), "2학기 평어");
    EXPECT_EQ(SchoolField("GOSA2"), "1학기 기말고사");
    EXPECT_EQ(Setting("spcd", "spcdtype"), "12");
    EXPECT_EQ(Setting("spce", "spcetype"), "3");

    // Still editing after the save: a later change reaches the file with 닫기.
    Choose(f->ComboBox3, 6);
    CloseForm(f);
    EXPECT_EQ(SchoolField("KONG"), "6");

    SpecialFormulaD = SpecialFormulaE = 0;  // as in a new run: D and E come from the file
    f = Open<Tchuriruleform>();
    for (const TListCase& c : ListCases) {
        if (c.Field == AnsiString("KONG")) continue;
        EXPECT_EQ((f->*c.List)->ItemIndex(), c.Position) << c.Field;
    }
    EXPECT_EQ(f->ComboBox3->ItemIndex(), 6);
    EXPECT_EQ(f->ComboBox7->ItemIndex(), 10);
    EXPECT_EQ(f->ComboBox16->ItemIndex(), 5);
    EXPECT_EQ(f->ComboBox17->ItemIndex(), 12);
    EXPECT_EQ(f->ComboBox18->ItemIndex(), 3);
    EXPECT_TRUE(f->CheckBox1->Checked());
    EXPECT_TRUE(f->CheckBox2->Checked());
    for (const TSpinCase& c : SpinCases) EXPECT_EQ((f->*c.Spin)->Value(), c.Stored) << c.Field;
    EXPECT_EQ(f->Edit1->Text(), "1학기 중간평가");
    EXPECT_EQ(f->Edit9->Text(), "2학기 평어");
}

// On a screen too small for it the form opens with the focus on its first list and scrolls.
// That focus shows its mark; the wheel over the list, where a hand starts scrolling the form,
// scrolls it and changes no rule, so 닫기 (which posts the record) stores none. Once the
// teacher has tabbed into the list, the wheel turns it.
TEST_F(RulesForm, TheWheelOverTheListFocusedAtOpeningScrollsTheFormAndChangesNoRule) {
    Start();
    main->SetWindowState(wsNormal);
    main->SetBounds(0, 0, 560, 400);
    main->Show();
    Application->ProcessMessages();
    RunCommand(&TMainForm::N11Click);
    Tchuriruleform* f = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (f = dynamic_cast<Tchuriruleform*>(main->ActiveMDIChild())) != nullptr; }));
    TPoint at;
    ASSERT_TRUE(ListInSight(f, at));
    ASSERT_TRUE(f->ComboBox3->Focused()) << "the first list has the focus";
    ASSERT_GT(f->NonClientInsets().Right, 0) << "the form scrolls at this size";
    TBitmap focused, unfocused;
    qtdrv::Grab(f->ComboBox3, focused);
    ASSERT_EQ(f->ComboBox3->ItemIndex(), 0);

    qtdrv::ScreenWheel(f, at.X, at.Y, -120);
    EXPECT_EQ(f->ComboBox3->ItemIndex(), 0) << "the rule stays";
    EXPECT_GT(f->ScrollPos(SB_VERT), 0) << "the form scrolled";

    f->Edit1->SetFocus();
    qtdrv::ProcessEvents();
    qtdrv::Grab(f->ComboBox3, unfocused);
    bool differs = false;
    for (int y = 0; y < focused.Height() && !differs; ++y)
        for (int x = 0; x < focused.Width() && !differs; ++x)
            differs = focused.Canvas()->Pixels(x, y) != unfocused.Canvas()->Pixels(x, y);
    EXPECT_TRUE(differs) << "the focus given at opening shows its mark";

    CloseForm(f);
    EXPECT_EQ(SchoolField("KONG"), "0");

    // A list the teacher tabbed into turns with the wheel.
    RunCommand(&TMainForm::N11Click);
    ASSERT_TRUE(RunUntil([&] { return (f = dynamic_cast<Tchuriruleform*>(main->ActiveMDIChild())) != nullptr; }));
    f->ComboBox2->SetFocus();
    qtdrv::SendKeyToFocus(qtdrv::Key_Tab, "\t", qtdrv::Shift);
    qtdrv::ProcessEvents();
    ASSERT_TRUE(f->ComboBox3->Focused());
    TPoint again;
    ASSERT_TRUE(ListInSight(f, again));
    qtdrv::ScreenWheel(f, again.X, again.Y, -120);
    EXPECT_EQ(f->ComboBox3->ItemIndex(), 1);
    CloseForm(f);
    EXPECT_EQ(SchoolField("KONG"), "1");
}

// The start page comes a second after the log-in. A form opened before that keeps the main
// window: the page stays behind it and comes back when the form closes.
TEST_F(RulesForm, TheStartPageShownLateStaysBehindAFormOpenedBeforeIt) {
    Start();
    RunCommand(&TMainForm::N11Click);
    Tchuriruleform* f = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (f = dynamic_cast<Tchuriruleform*>(main->ActiveMDIChild())) != nullptr; }));
    EXPECT_FALSE(main->Webpanel->Visible());
    main->Timer3Timer(main->Timer3);
    qtdrv::ProcessEvents();
    EXPECT_FALSE(main->Timer3->Enabled());
    EXPECT_FALSE(main->Webpanel->Visible()) << "the page covers the open form";
    CloseForm(f);
    EXPECT_TRUE(main->Webpanel->Visible());
}

TEST_F(RulesForm, ClosingTheWindowKeepsTheChoicesAsTheCloseButtonDoes) {
    Start();
    auto* f = Open<Tchuriruleform>();
    Choose(f->ComboBox2, 3);
    Choose(f->ComboBox18, 9);
    f->Close();
    EXPECT_TRUE(Freed(f));
    EXPECT_EQ(SchoolField("ILL"), "3");
    EXPECT_EQ(Setting("spce", "spcetype"), "9");
}

// Closing the program ends the form without its close event: the choices must be on disk
// by then, and the form must go on working when the user does not close after all.
TEST_F(RulesForm, ClosingTheProgramStoresTheChoicesOfTheOpenForm) {
    Start();
    auto* f = Open<Tchuriruleform>();
    Choose(f->ComboBox2, 3);
    Choose(f->ComboBox18, 9);
    dialogs->QueueAnswer(IDNO);
    main->Close();
    EXPECT_EQ(MessagesContaining("모든작업을 종료하시겠습니까?").size(), 1u);
    EXPECT_FALSE(Application->Terminated());
    EXPECT_EQ(SchoolField("ILL"), "3");
    EXPECT_EQ(Setting("spce", "spcetype"), "9");

    Choose(f->ComboBox3, 4);
    CloseForm(f);
    EXPECT_EQ(SchoolField("KONG"), "4");
    EXPECT_EQ(SchoolField("ILL"), "3");
}

TEST_F(RulesForm, AnEmptyThresholdShowsAndStoresTheLowestValue) {
    Start();
    PutSchoolField(school::SANG1J, "");
    PutSchoolField(school::SANG3J, "250");
    auto* f = Open<Tchuriruleform>();
    EXPECT_EQ(f->CSpinEdit1->Value(), 1);
    EXPECT_EQ(f->CSpinEdit3->Value(), 99) << "brought into its bounds";
    Save(f);
    EXPECT_EQ(SchoolField("SANG1J"), "1");
    EXPECT_EQ(SchoolField("SANG3J"), "99");
}

TEST_F(RulesForm, TheMappingSwitchSitsWholeInsideItsGroup) {
    Start();
    auto* f = Open<Tchuriruleform>();
    TGroupBox* group = f->GroupBox5;
    const TRect box = f->CheckBox3->BoundsRect();
    EXPECT_EQ(f->CheckBox3->Parent(), group);
    EXPECT_GE(box.Top, group->Canvas()->TextHeight("0")) << "below the caption and its frame line";
    EXPECT_GE(box.Left, 2);
    EXPECT_LE(box.Right, group->Width() - 2);
    f->CheckBox3->SetChecked(true);
    for (TComboBox* list : {f->ComboBox19, f->ComboBox20, f->ComboBox21, f->ComboBox22}) {
        const TRect r = list->BoundsRect();
        EXPECT_GE(r.Top, box.Bottom) << list->Name();
        EXPECT_LE(r.Bottom, group->Height() - 2) << list->Name();
    }
}

TEST_F(RulesForm, TheMonthMappingSwitch) {
    Start();
    auto* f = Open<Tchuriruleform>();
    // Opening with the mapping off writes it off.
    EXPECT_EQ(Setting("회차", "이름"), "false");
    for (const char* key : {"중간고사", "기말고사"}) {
        EXPECT_EQ(Setting("1학기", key), "-1");
        EXPECT_EQ(Setting("2학기", key), "-1");
    }
    TComboBox* months[] = {f->ComboBox19, f->ComboBox20, f->ComboBox21, f->ComboBox22};
    for (TComboBox* m : months) {
        ASSERT_EQ(m->Items()->Count(), 12);
        EXPECT_EQ(m->Items()->Strings(0), " 1월 고사");
        EXPECT_EQ(m->Items()->Strings(11), "12월 고사");
        EXPECT_EQ(m->DropDownCount(), 12);
        EXPECT_FALSE(m->Visible());
    }

    f->CheckBox3->SetChecked(true);
    EXPECT_EQ(Setting("회차", "이름"), "true");
    for (TComboBox* m : months) EXPECT_TRUE(m->Visible());
    const int chosen[] = {2, 6, 8, 11};
    for (int k = 0; k < 4; ++k) Choose(months[k], chosen[k]);
    EXPECT_EQ(Setting("1학기", "중간고사"), "2") << "written at once";
    EXPECT_EQ(Setting("1학기", "기말고사"), "6");
    EXPECT_EQ(Setting("2학기", "중간고사"), "8");
    EXPECT_EQ(Setting("2학기", "기말고사"), "11");
    CloseForm(f);

    f = Open<Tchuriruleform>();
    EXPECT_TRUE(f->CheckBox3->Checked());
    TComboBox* reopened[] = {f->ComboBox19, f->ComboBox20, f->ComboBox21, f->ComboBox22};
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(reopened[k]->Visible());
        EXPECT_EQ(reopened[k]->ItemIndex(), chosen[k]);
    }

    f->CheckBox3->SetChecked(false);
    EXPECT_EQ(Setting("회차", "이름"), "false");
    EXPECT_EQ(Setting("1학기", "중간고사"), "-1");
    EXPECT_EQ(Setting("2학기", "기말고사"), "-1");
    for (TComboBox* m : reopened) EXPECT_FALSE(m->Visible());
}

TEST_F(RulesForm, FormulaSettingsThatAreNoFormulaOpenWithTheCurrentChoice) {
    Start();
    struct Case {
        const char* D;
        const char* E;
        int Before;  // the run's formula D before opening
        int ShownD, ShownE;
    } cases[] = {
        {"abc", "x1", 0, 0, 0},
        {"25", "-1", 4, 4, 0},
        {" 7 ", "3", 0, 7, 3},
        {"", "", 4, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.D) + "/" + c.E);
        dir.Write("ini/VEDiv.ini", std::string("[spcd]\r\nspcdtype=") + c.D + "\r\n[spce]\r\nspcetype=" + c.E +
                                       "\r\n[회차]\r\n이름=true\r\n[1학기]\r\n중간고사=4\r\n");
        SpecialFormulaD = c.Before;
        SpecialFormulaE = 0;
        dialogs->Calls.clear();
        auto* f = Open<Tchuriruleform>();
        EXPECT_EQ(f->ComboBox17->ItemIndex(), c.ShownD);
        EXPECT_EQ(f->ComboBox18->ItemIndex(), c.ShownE);
        // The rest of the loading went on.
        EXPECT_EQ(f->ComboBox19->Items()->Count(), 12);
        EXPECT_TRUE(f->CheckBox3->Checked());
        EXPECT_EQ(f->ComboBox19->ItemIndex(), 4);
        EXPECT_TRUE(MessageTexts().empty());
        CloseForm(f);
        EXPECT_EQ(Setting("spcd", "spcdtype"), IntToStr(c.ShownD)) << "closing writes what was shown";
    }
}

TEST_F(RulesForm, FormulaDOutlivesTheFormForTheRun) {
    Start();
    auto* f = Open<Tchuriruleform>();
    Choose(f->ComboBox17, 6);
    CloseForm(f);
    EXPECT_EQ(Setting("spcd", "spcdtype"), "6");
    TIniFile(dir.AnsiPath() + "ini\\VEDiv.ini").EraseSection("spcd");
    f = Open<Tchuriruleform>();
    EXPECT_EQ(f->ComboBox17->ItemIndex(), 6);
}

TEST_F(RulesForm, WithoutTheSchoolRecordTheSettingsStillLoadAndNothingIsReportedSaved) {
    Start();
    dir.Write("ini/VEDiv.ini", "[회차]\r\n이름=true\r\n[2학기]\r\n기말고사=9\r\n");
    std::remove(dir.File("2012data/school.dbf").c_str());
    auto* f = Open<Tchuriruleform>();
    EXPECT_FALSE(MessagesContaining("school.dbf").empty()) << "the engine's message";
    EXPECT_EQ(f->ComboBox22->ItemIndex(), 9);
    EXPECT_TRUE(f->CheckBox3->Checked());
    Choose(f->ComboBox3, 2);  // nothing to write into, nothing raised
    dialogs->Calls.clear();
    try {
        formstest::ClickControl(f->SpeedButton2);
    } catch (const std::exception&) {
        // The event loop would show it.
    }
    EXPECT_TRUE(MessagesContaining("저장이 완료되었습니다").empty());
    EXPECT_FALSE(dir.Exists("2012data/school.dbf"));
}

// ---- The window at 800x600 --------------------------------------------------------------------
// Maximised in the main window of an 800x600 screen, every control of the form is in sight
// without scrolling, 저장 and 닫기 included; the close box of the maximised form and Ctrl+F4
// close it as 닫기 does. Before: the form was laid out for 1000x640 and scrolled both ways, and
// without a system menu it had no close box and took no Ctrl+F4.
TEST_F(RulesForm, At800x600TheFormIsWholeAndItsCloseBoxAndCtrlF4CloseIt) {
    constexpr int KeyF4 = 0x01000033;
    Start();
    main->SetWindowState(wsNormal);
    main->SetBounds(0, 0, 800, 560);
    main->Show();
    Application->ProcessMessages();
    for (bool closeBox : {true, false}) {
        SCOPED_TRACE(closeBox ? "the close box" : "Ctrl+F4");
        RunCommand(&TMainForm::N11Click);
        Tchuriruleform* f = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (f = dynamic_cast<Tchuriruleform*>(main->ActiveMDIChild())) != nullptr; }));
        Application->ProcessMessages();
        EXPECT_EQ(f->WindowState(), wsMaximized);
        EXPECT_EQ(f->NonClientInsets().Right, 0) << "no vertical scroll bar";
        EXPECT_EQ(f->NonClientInsets().Bottom, 0) << "no horizontal scroll bar";
        EXPECT_EQ(f->ScrollPos(SB_VERT), 0);
        // Every shown control inside its parent's client area, the form's included.
        std::function<void(TWinControl*)> inside = [&](TWinControl* parent) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                TControl* c = parent->Controls(i);
                if (!c->Visible()) continue;
                const AnsiString what = c->Name() + " \"" + c->Caption() + "\" in " + parent->Name();
                EXPECT_GE(c->Left(), 0) << what;
                EXPECT_GE(c->Top(), 0) << what;
                EXPECT_LE(c->Left() + c->Width(), parent->ClientWidth()) << what << " " << parent->ClientWidth();
                EXPECT_LE(c->Top() + c->Height(), parent->ClientHeight()) << what << " " << parent->ClientHeight();
                if (auto* w = dynamic_cast<TWinControl*>(c)) inside(w);
                // Nor over a shown neighbour: a caption half covered is not in sight either.
                for (int j = i + 1; j < parent->ControlCount(); ++j) {
                    TControl* d = parent->Controls(j);
                    if (!d->Visible()) continue;
                    const bool apart = c->Left() + c->Width() <= d->Left() || d->Left() + d->Width() <= c->Left() ||
                                       c->Top() + c->Height() <= d->Top() || d->Top() + d->Height() <= c->Top();
                    EXPECT_TRUE(apart) << what << " over " << d->Name() << " \"" << d->Caption() << "\"";
                }
            }
        };
        inside(f);
        Choose(f->ComboBox3, closeBox ? 5 : 6);
        if (closeBox) {
            ASSERT_TRUE(qtdrv::MdiMenuLook(main).close) << "the maximised form's close box";
            ASSERT_TRUE(qtdrv::ClickMdiMenuButton(main, qtdrv::MdiClose));
        } else {
            f->Edit1->SetFocus();
            qtdrv::ProcessEvents();
            qtdrv::SendKeyToFocus(KeyF4, "", qtdrv::Ctrl);
        }
        // The click's own work may have freed it already.
        ASSERT_TRUE(RunUntil([&] { return main->MDIChildCount() == 0; })) << "closed";
        EXPECT_EQ(SchoolField("KONG"), closeBox ? "5" : "6") << "closed as 닫기 closes: saved";
        EXPECT_TRUE(main->Webpanel->Visible());
    }
}

// ---- Two teachers --------------------------------------------------------------------------
// The colleague works in this program (a second form) or in another copy of it (a child
// process that had the form open as this one has).
class RulesColleague : public RulesForm {
protected:
    // A year folder made anew from the templates: a former case's saves are gone.
    void StartAfresh() {
        std::filesystem::remove_all(dir.File("2012data"));
        Start();
    }
    // The colleague's changes and save; the messages the colleague saw.
    std::vector<AnsiString> ColleagueSaves(Tchuriruleform* mine, bool otherProgram,
                                           const std::function<void(Tchuriruleform*)>& change) {
        auto work = [&](Tchuriruleform* f) {
            const std::size_t from = dialogs->Calls.size();
            change(f);
            formstest::ClickControl(f->SpeedButton2);
            std::vector<AnsiString> seen;
            for (std::size_t i = from; i < dialogs->Calls.size(); ++i) seen.push_back(dialogs->Calls[i].Text);
            return seen;
        };
        if (!otherProgram) {
            auto* theirs = Open<Tchuriruleform>();
            return work(theirs);
        }
        const int code = zvtest::WaitChild(zvtest::StartChild([&] {
            return work(mine) == std::vector<AnsiString>{"저장이 완료되었습니다"} ? 0 : 1;
        }));
        return {code == 0 ? AnsiString("저장이 완료되었습니다") : AnsiString("child ") + IntToStr(code)};
    }
};

// A opens the form; B renames 1학기고사, raises a threshold and checks a box, and saves; A
// renames only 2학기고사 and saves. Before: A's first save wrote every threshold, box and
// name as A had read them (1학기고사 back, no question), and A went on showing its own.
TEST_F(RulesColleague, TheFirstSaveWritesOnlyWhatThisFormChanged) {
    for (bool otherProgram : {false, true}) {
        SCOPED_TRACE(otherProgram ? "another copy" : "this program");
        StartAfresh();
        auto* a = Open<Tchuriruleform>();
        const auto seen = ColleagueSaves(a, otherProgram, [](Tchuriruleform* b) {
            b->Edit5->SetText("B1");
            b->CSpinEdit2->SetValue(80);
            b->CheckBox1->SetChecked(true);
            Choose(b->ComboBox16, 4);  // formula C, beside A's formula B in BIGO
        });
        ASSERT_EQ(seen, std::vector<AnsiString>{"저장이 완료되었습니다"});
        ASSERT_EQ(SchoolField("GOSA5"), "B1");

        a->Edit6->SetText("A2");
        Choose(a->ComboBox7, 2);  // formula B
        Save(a);
        EXPECT_EQ(SchoolField("GOSA5"), "B1") << "the colleague's name stays";
        EXPECT_EQ(SchoolField("GOSA6"), "A2");
        EXPECT_EQ(SchoolField("SANG2J"), "80");
        EXPECT_EQ(SchoolField("BG"), "1");
        EXPECT_EQ(SchoolField("BIGO"), "204") << "B from this form, C from the colleague's";
        // The form shows what the file holds now: the next save undoes nothing either.
        EXPECT_EQ(a->Edit5->Text(), "B1");
        EXPECT_EQ(a->CSpinEdit2->Value(), 80);
        EXPECT_TRUE(a->CheckBox1->Checked());
        EXPECT_EQ(a->ComboBox16->ItemIndex(), 4);
        CloseForm(a);
        EXPECT_EQ(SchoolField("GOSA5"), "B1");
        EXPECT_EQ(SchoolField("SANG2J"), "80");
        TearDown();
        SetUp();
    }
}

struct TRulesAnswer {
    const char* Label;
    int Answer;
};

// Both renamed 1학기고사: the save asks, naming it and both values. 예 writes this form's
// name, 아니오 keeps the colleague's and saves the rest, 취소 saves nothing and keeps the
// form as it is. Before: A's name went over B's without a question.
TEST_F(RulesColleague, WhereBothChangedAValueTheSaveAsks) {
    const TRulesAnswer answers[] = {{"예", IDYES}, {"아니오", IDNO}, {"취소", IDCANCEL}};
    for (bool otherProgram : {false, true}) {
        for (const TRulesAnswer& c : answers) {
            SCOPED_TRACE(std::string(c.Label) + (otherProgram ? ", another copy" : ", this program"));
            StartAfresh();
            auto* a = Open<Tchuriruleform>();
            ASSERT_EQ(ColleagueSaves(a, otherProgram, [](Tchuriruleform* b) { b->Edit5->SetText("B1"); }),
                      std::vector<AnsiString>{"저장이 완료되었습니다"});
            dialogs->Calls.clear();
            a->Edit5->SetText("A1");
            Choose(a->ComboBox3, 3);  // 직전,후성적의30%
            dialogs->QueueAnswer(c.Answer);
            formstest::ClickControl(a->SpeedButton2);
            ASSERT_GE(dialogs->Calls.size(), 1u);
            const zvtest::TMessageBoxCall& q = dialogs->Calls[0];
            EXPECT_EQ(q.Caption, "사용자 확인");
            EXPECT_EQ(q.Flags, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
            EXPECT_NE(q.Text.find("  1학기고사: 이 화면 A1, 저장된 값 B1\n"), AnsiString::npos) << q.Text;
            EXPECT_EQ(q.Text.find("처리기준"), AnsiString::npos) << "only the name was changed by both: " << q.Text;
            if (c.Answer == IDCANCEL) {
                EXPECT_EQ(dialogs->Calls.size(), 1u) << "no completion";
                EXPECT_EQ(SchoolField("GOSA5"), "B1");
                EXPECT_EQ(SchoolField("KONG"), "0") << "nothing saved";
                EXPECT_EQ(a->Edit5->Text(), "A1") << "the form keeps what was typed";
            } else {
                ASSERT_EQ(dialogs->Calls.size(), 2u);
                EXPECT_EQ(dialogs->Calls[1].Text, "저장이 완료되었습니다");
                const AnsiString kept = c.Answer == IDYES ? "A1" : "B1";
                EXPECT_EQ(SchoolField("GOSA5"), kept);
                EXPECT_EQ(SchoolField("KONG"), "3");
                EXPECT_EQ(a->Edit5->Text(), kept);
                // Settled: saving again asks nothing.
                Save(a);
                EXPECT_EQ(SchoolField("GOSA5"), kept);
            }
            delete a;
            TearDown();
            SetUp();
        }
    }
}

// The close button, the close box and Ctrl+F4 save the same way: a colleague's change stays.
TEST_F(RulesColleague, ClosingKeepsWhatAColleagueSavedSince) {
    Start();
    auto* a = Open<Tchuriruleform>();
    ASSERT_EQ(ColleagueSaves(a, true, [](Tchuriruleform* b) { b->CSpinEdit4->SetValue(30); }),
              std::vector<AnsiString>{"저장이 완료되었습니다"});
    a->Edit9->SetText("학년말");
    CloseForm(a);
    EXPECT_EQ(SchoolField("SANG4J"), "30");
    EXPECT_EQ(SchoolField("GOSA9"), "학년말");
}

}  // namespace
}  // namespace setuptest
