// The entry point: the forms in their order, the message loop, and the end of the run.
#include "grid/DarAvod.h"
#include "platform/controls/Clipbrd.h"
#include "platform/graphics/GuiInit.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/FormsFixture.h"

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

// The grid unit is started by the program's own path, not by a test: its clipboard format
// is registered and date cells are edited in place while the program runs.
TEST_F(EntryPoint, WinMainStartsTheUnitsAndShutsThemDown) {
    RunUnitShutDowns();  // undo the fixture's start-up
    ASSERT_EQ(DarAvod::GridCellsClipboardFormat, 0);
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    Word format = 0;
    AnsiString editorText;
    SetLogInScript([&](Tdatabaseconectform& d) {
        format = DarAvod::GridCellsClipboardFormat;
        ZIzeDavudaVeda g(nullptr);
        g.SetOptions(g.Options() + TGridOptions{goEditing});
        g.SetCellEx(1, 1, "2025-01-02");
        g.GetCellProperties(1, 1)->SetEditor(edDateEdit);
        g.ShowEditor();
        if (g.EditControl()) editorText = g.EditControl()->Text();  // the date picker
        g.HideInplaceEdit();
        PickYearAndOk(2012)(d);
        Application->Terminate();
    });

    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);

    EXPECT_NE(format, 0);
    EXPECT_EQ(format, Word(RegisterClipboardFormat("ZIzeDavudaVeda Cells")));
    EXPECT_EQ(editorText, "2025-01-02") << "the date cell opens its editor";
    EXPECT_EQ(DarAvod::GridCellsClipboardFormat, 0) << "shut down when WinMain returns";
    EXPECT_FALSE(DarAvod::HasComCtl470);
    EXPECT_TRUE(haltCodes.empty());
}

// The box of a second copy must reach the screen: the application (which brings the
// window system's message box) exists when it is asked for, and no form does.
class TBoxMoment : public IDialogService {
public:
    explicit TBoxMoment(IDialogService& next) : next_(next), previous_(SetDialogService(this)) {}
    ~TBoxMoment() override { SetDialogService(previous_); }
    int MessageBox(const AnsiString& text, const AnsiString& caption, unsigned flags) override {
        applicationReady = Application != nullptr;
        formsAtBox = Screen ? Screen->FormCount() : -1;
        return next_.MessageBox(text, caption, flags);
    }
    bool applicationReady = false;
    int formsAtBox = -1;

private:
    IDialogService& next_;
    IDialogService* previous_;
};

TEST_F(EntryPoint, ASecondCopyShowsItsBoxAndOpensNoWindow) {
    zvtest::TLockHolderProcess first("zevuvirovuv");
    ASSERT_TRUE(first.Holds());
    SetLogInScript([&](Tdatabaseconectform&) { ADD_FAILURE() << "the log-in showed"; });
    DoneForms();  // as at the program's start: no application yet
    TBoxMoment moment(*dialogs);
    EXPECT_EQ(WinMain(dir.AnsiPath() + "zevuvirovuv"), 0);
    EXPECT_EQ(MessageTexts(), std::vector<AnsiString>{"이미 실행되어 있습니다."});
    EXPECT_TRUE(moment.applicationReady);
    EXPECT_EQ(moment.formsAtBox, 0);
    EXPECT_EQ(Application, nullptr);
    EXPECT_TRUE(first.Running());
}

// Whatever asks first for the application object (here a drawing helper, as a test that
// measures text does), the process gets the one windows need: in a process of its own (the
// test re-run alone), the program's application starts and shows a window after it.
TEST(ApplicationObject, ADrawingHelperAskingFirstMakesTheOneWindowsNeed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            EnsureGuiApplication();
            InitForms();
            Application->Initialize();
            auto* form = new TForm(nullptr);
            form->SetBounds(0, 0, 200, 100);
            form->Show();
            qtdrv::ProcessEvents();
            const bool shown = qtdrv::WidgetVisible(form);
            delete form;
            std::exit(shown ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace formstest
