// The shell as the user sees it on the screen: window titles exactly as the forms set
// them, password boxes echoing '*', drop-down lists opening with their row counts.
#include "app/STD.h"
#include "app/churiruleunit.h"
#include "app/pwdchgunit.h"
#include "app/school.h"
#include "app/yearset1.h"
#include "tests/support/FormsFixture.h"
#include "platform/testing/QtDriver.h"

namespace formstest {
namespace {

// Checks what reaches the screen instead of the controls' own properties: the qtdrv helpers read a
// window's title, the text an edit displays and the rows of an open list. Start brings the program
// up and keeps the main form in the member main; Open calls one of that form's click handlers and
// waits for the child it brings up, so Start must have run first.
class ShellLook : public FormsTest {
protected:
    TMainForm* Start(std::function<void(Tdatabaseconectform&)> script = PickYearAndOk(2012)) {
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 2, 1);
        // Unlike any caption, so it would stand out if it got into a window's title.
        Application->SetTitle("zevuvirovuv");
        main = StartUp(std::move(script));
        main->Show();
        Application->ProcessMessages();
        return main;
    }
    template <class F>
    F* Open(void (TMainForm::*command)(TObject*)) {
        (main->*command)(nullptr);
        F* found = nullptr;
        // Assigned anew at each try, so found stays null while a child of another class is active.
        RunUntil([&] { return (found = dynamic_cast<F*>(main->ActiveMDIChild())) != nullptr; });
        return found;
    }
    TMainForm* main = nullptr;
};

TEST_F(ShellLook, TitlesAreTheCaptionsAloneWhateverTheApplicationTitle) {
    // Written before Start, because the log-in needs the password and the user; "abc" is typed in
    // the script below.
    WriteIni(VEDivIniFile, iniPassword, EncodePassword("abc"));
    WriteIni(VEDivIniFile, iniUserName, "홍길동");
    WriteIni(VEDivIniFile, iniUserExplain, "교무부");
    AnsiString logInTitle, echo;
    // The log-in form can be read only while this script runs, so its title and echo are stored
    // here and checked afterwards.
    Start([&](Tdatabaseconectform& d) {
        logInTitle = qtdrv::WindowSystemTitle(&d);
        d.VekComboBox1->SetItemIndex(d.VekComboBox1->Items()->IndexOf("2012"));
        d.Edit1->SetText("abc");
        echo = qtdrv::WidgetDisplayText(d.Edit1);
        ClickControl(d.SpeedButton1);
    });
    EXPECT_EQ(logInTitle, "reveded - [사용자 권한 검사]");
    EXPECT_EQ(echo, "***");
    // The premise of the test: the application's title now differs from each caption checked.
    ASSERT_EQ(Application->Title(), " - [홍길동 / 교무부]");
    EXPECT_EQ(qtdrv::WindowSystemTitle(main), "dovidazu-한빛중학교-2012년도");

    struct TCase {
        TCustomForm* Form;
        const char* Title;
    };
    // The braces are evaluated in order, so all five forms are open before the first title is
    // read.
    const TCase cases[] = {
        {Open<TschoolForm1>(&TMainForm::N161Click), "학교자료입력"},
        {Open<Tchuriruleform>(&TMainForm::N11Click), "처리기준 및 고사명칭 설정작업"},
        {Open<TstdForm1>(&TMainForm::N4Click), "학생기본자료"},
        {Open<Tpwdchgform>(&TMainForm::N152Click), "사용자 암호 변경 작업"},
        {Open<TyearsetForm1>(&TMainForm::N1Click), "처리년도 설정"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.Form, nullptr) << c.Title;
        EXPECT_EQ(qtdrv::WindowSystemTitle(c.Form), c.Title);
    }
}

// Seven characters must show as seven stars, while the user name beside them stays readable.
TEST_F(ShellLook, PasswordBoxesEchoStars) {
    Start();
    auto* form = Open<Tpwdchgform>(&TMainForm::N152Click);
    ASSERT_NE(form, nullptr);
    form->ed_pwd1->SetText("secret1");
    EXPECT_EQ(qtdrv::WidgetDisplayText(form->ed_pwd1), "*******");
    form->ed_username->SetText("홍길동");
    EXPECT_EQ(qtdrv::WidgetDisplayText(form->ed_username), "홍길동");
}

// The rows shown are the smaller of the allowed number and the entries: 30 allowed with 19 regions
// gives 19.
TEST_F(ShellLook, DropDownListsOpenWithTheirRowCounts) {
    Start();
    auto* school = Open<TschoolForm1>(&TMainForm::N161Click);
    auto* rules = Open<Tchuriruleform>(&TMainForm::N11Click);
    auto* year = Open<TyearsetForm1>(&TMainForm::N1Click);
    ASSERT_TRUE(school && rules && year);
    rules->CheckBox3->SetChecked(true);  // the month lists show only while it is checked
    struct TCase {
        TCustomForm* Form;
        TCustomComboBox* List;
        int Rows;
    };
    const TCase cases[] = {
        {school, school->ComboBox1, 12},   // 66 card types
        {school, school->ComboBox13, 19},  // 30 allowed, 19 regions
        {school, school->ComboBox6, 12},   // 15 allowed, 12 readers
        {rules, rules->ComboBox19, 12},
        {year, year->ComboBox1, 14},
    };
    for (const auto& c : cases) {
        // Three children are open, so each list's form is brought to the front before the list is
        // opened.
        c.Form->Show();
        c.Form->BringToFront();
        Application->ProcessMessages();
        EXPECT_EQ(qtdrv::ComboDropDownRows(c.List), c.Rows) << c.List->Name();
    }
}

}  // namespace
}  // namespace formstest
