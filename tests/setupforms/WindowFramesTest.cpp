// The frames the program's own windows get: the title bar and buttons of each dialog, and
// where and how big the small MDI forms open, whatever was open before them.
#include <memory>

#include "app/CardSample.h"
#include "scores/StuClearU.h"
#include "app/databaseconectunit.h"
#include "app/pwdchgunit.h"
#include "app/school.h"
#include "app/yearset1.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/SetupFixture.h"

namespace setuptest {
namespace {

using WindowFrames = SetupFormsTest;

// The log-in, the register clearing and the card samples have no border icons: a caption
// and no button at all, a fixed size.
TEST_F(WindowFrames, DialogsWithoutBorderIconsShowOnlyTheirCaption) {
    Start();
    std::vector<std::pair<AnsiString, TForm*>> forms{{"log-in", new Tdatabaseconectform(Application)},
                                                     {"register clearing", new TStuClearF(Application)}};
    for (int type = 1; type <= 66; ++type)
        if (CardSampleOf(type) == TCardSample::Picture)
            forms.push_back({"card " + IntToStr(type), CreateCardSampleForm(type, Application)});
    ASSERT_EQ(forms.size(), 20u);
    for (auto& [name, f] : forms) {
        f->Show();
        qtdrv::ProcessEvents();
        qtdrv::TWindowLook look;
        ASSERT_TRUE(qtdrv::WindowLook(f, look)) << name;
        EXPECT_TRUE(look.title) << name;
        EXPECT_FALSE(look.close || look.minimize || look.maximize) << name;
        EXPECT_FALSE(look.sizeable) << name;
        EXPECT_EQ(qtdrv::WindowSystemTitle(f), f->Caption()) << name;
        delete f;
    }
}

struct SmallForm {
    const char* name;
    void (TMainForm::*command)(TObject*);
    int width, height;  // the client's
};

// The password and year forms keep their size, centred in the client area, with only a close
// box: after the maximised school form was opened and closed, and over it while it is open.
TEST_F(WindowFrames, ThePasswordAndYearFormsKeepTheirSizeWhateverWasOpenBefore) {
    Start();
    main->Show();
    Application->ProcessMessages();
    const SmallForm smalls[] = {{"password", &TMainForm::N152Click, 420, 250},
                                {"year", &TMainForm::N1Click, 260, 120}};
    for (bool schoolStays : {false, true}) {
        main->N161Click(nullptr);
        TschoolForm1* school = nullptr;
        ASSERT_TRUE(RunUntil([&] { return (school = dynamic_cast<TschoolForm1*>(main->ActiveMDIChild())); }));
        EXPECT_EQ(school->WindowState(), wsMaximized);
        if (!schoolStays) {
            school->ComboBox13->SetItemIndex(1);  // the region it asks for before closing
            school->SpeedButton1Click(nullptr);
            ASSERT_TRUE(Freed(school));
        }
        for (const SmallForm& s : smalls) {
            SCOPED_TRACE(std::string(s.name) + (schoolStays ? " over the school form" : " after it"));
            RunCommand(s.command);
            TCustomForm* f = nullptr;
            ASSERT_TRUE(RunUntil([&] {
                f = main->ActiveMDIChild();
                return f && f != school;
            }));
            Application->ProcessMessages();
            qtdrv::TSubWindowLook look;
            ASSERT_TRUE(qtdrv::SubWindowLook(f, look));
            EXPECT_EQ(f->WindowState(), wsNormal);
            EXPECT_EQ(f->ClientWidth(), s.width);
            EXPECT_EQ(f->ClientHeight(), s.height);
            EXPECT_LT(look.width, look.areaWidth);
            EXPECT_NEAR(look.left, (look.areaWidth - look.width) / 2, 1);
            EXPECT_NEAR(look.top, (look.areaHeight - look.height) / 2, 1);
            EXPECT_TRUE(look.close);
            EXPECT_FALSE(look.minimize || look.maximize || look.sizeable);
            delete f;
            Application->ProcessMessages();
        }
        if (schoolStays) delete school;
        Application->ProcessMessages();
    }
}

// The password form's save button shows its picture, as its close button does.
TEST_F(WindowFrames, BothButtonsOfThePasswordFormShowTheirPictures) {
    // The pictures of the program folder (the test's folder has none of its own).
    dir.MakeDir("ini");
    for (const char* name : {"tb_exit.bmp", "tb_save.bmp"})
        formstest::WriteGlyph(dir.File(std::string("ini/") + name), clBlue);
    Start();
    auto* f = Open<Tpwdchgform>();
    EXPECT_FALSE(f->SpeedButton2->Glyph()->Empty());
    EXPECT_FALSE(f->SpeedButton1->Glyph()->Empty());
    delete f;
}

}  // namespace
}  // namespace setuptest
