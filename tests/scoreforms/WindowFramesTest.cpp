// The import and score-entry forms open maximised from their menu items: they fill the main
// window's client area without a title bar (or its buttons) of their own.
#include "scores/jpcopy1.h"
#include "scores/junipsengunit.h"
#include "scores/malcopy1.h"
#include "scores/nesinallcopy1.h"
#include "scores/shcopy1.h"
#include "scores/skjumipunit.h"
#include "scores/spcin.h"
#include "platform/testing/QtDriver.h"
#include "tests/scoreforms/ScoreFormsFixture.h"

namespace scoreformstest {
namespace {

using WindowFrames = ScoreFormsTest;

TEST_F(WindowFrames, TheImportAndScoreFormsFillTheClientAreaWithoutATitleBar) {
    StartYear();
    const std::pair<const char*, void (TMainForm::*)(TObject*)> commands[] = {
        {"student records", &TMainForm::N56Click}, {"written scores", &TMainForm::N22Click},
        {"performance", &TMainForm::N87Click},     {"semester grades", &TMainForm::N57Click},
        {"absences", &TMainForm::N3Click},         {"transfer students", &TMainForm::N8Click},
        {"special skills", &TMainForm::N141Click}};
    for (const auto& [name, command] : commands) {
        TCustomForm* f = OpenForm<TCustomForm>(command);
        ASSERT_TRUE(f) << name;
        Application->ProcessMessages();
        qtdrv::TSubWindowLook look;
        ASSERT_TRUE(qtdrv::SubWindowLook(f, look)) << name;
        EXPECT_EQ(f->WindowState(), wsMaximized) << name;
        EXPECT_EQ(look.titleHeight, 0) << name;
        EXPECT_EQ(look.width, look.areaWidth) << name;
        EXPECT_EQ(f->ClientHeight(), look.areaHeight) << name;
        delete f;
        Application->ProcessMessages();
    }
}

}  // namespace
}  // namespace scoreformstest
