// The entry point: the forms in their order, the message loop, and the end of the run.
#include "tests/forms/FormsFixture.h"

namespace formstest {
namespace {

using EntryPoint = FormsTest;

TEST_F(EntryPoint, WinMainCreatesTheFormsInOrderAndRunsUntilTheProgramEnds) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    AnsiString titleAtLogIn;
    std::vector<AnsiString> forms;
    std::vector<AnsiString> shown;
    AnsiString caption;
    SetLogInScript([&](Tdatabaseconectform& d) {
        titleAtLogIn = Application->Title();
        // Once the message loop runs: look at the forms, then end the program.
        auto* look = new TTimer(Application);
        look->SetInterval(50);
        look->SetOnTimer([&, look](TObject*) {
            TCustomForm* main = Application->MainForm();
            if (!main || !main->Visible()) return;  // still in the start-up
            look->SetEnabled(false);
            for (int i = 0; i < Screen->FormCount(); ++i) {
                TCustomForm* f = Screen->Forms(i);
                forms.push_back(f->ClassName());
                if (f->Visible()) shown.push_back(f->ClassName());
            }
            caption = main->Caption();
            Application->Terminate();
        });
        PickYearAndOk(2012)(d);
    });

    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);

    EXPECT_EQ(titleAtLogIn, "zevuvirovuv");
    const std::vector<AnsiString> expected = {
        "TMainForm",   "Tcardform",   "Tcardform19", "Tcardform31", "Tcardform41",
        "Tcardform42", "Tcardform55", "Tcardform6",  "Tcardform7",  "Tcardform4",
        "Tcardform10", "Tcardform65", "Tdatabaseconectform", "Tcardform59", "Tcardform64",
        "Tcardform53", "Tcardform54", "Tcardform52", "Tcardform66"};
    EXPECT_EQ(forms, expected) << "the first log-in dialog freed itself";
    EXPECT_EQ(shown, std::vector<AnsiString>{"TMainForm"});
    EXPECT_EQ(caption, "dovidazu-한빛중학교-2012년도");
    EXPECT_EQ(Application, nullptr) << "the forms are gone when WinMain returns";
    EXPECT_EQ(MainForm, nullptr);
    EXPECT_TRUE(haltCodes.empty());
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(EntryPoint, ASecondCopyOpensNoWindow) {
    zvtest::TLockHolderProcess first("zevuvirovuv");
    ASSERT_TRUE(first.Holds());
    SetLogInScript([&](Tdatabaseconectform&) { ADD_FAILURE() << "the log-in showed"; });
    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"이미 실행되어 있습니다."});
    EXPECT_EQ(Screen->FormCount(), 0);
    EXPECT_TRUE(first.Running());
}

}  // namespace
}  // namespace formstest
