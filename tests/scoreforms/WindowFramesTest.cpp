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
#include "scores/ImportForm.h"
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

// Restored to the size they open with, the imports still show all of their top panel: the
// buttons, the choices and the red warnings lie inside the form, none cut off at its edge.
TEST_F(WindowFrames, RestoredImportsShowTheirWholeTopPanel) {
    StartYear();
    const std::pair<const char*, void (TMainForm::*)(TObject*)> commands[] = {
        {"written scores", &TMainForm::N22Click},
        {"performance", &TMainForm::N87Click},
        {"semester grades", &TMainForm::N57Click}};
    for (const auto& [name, command] : commands) {
        auto* f = OpenForm<TImportForm>(command);
        ASSERT_TRUE(f) << name;
        f->SetWindowState(wsNormal);
        Application->ProcessMessages();
        ASSERT_EQ(f->WindowState(), wsNormal) << name;
        const int right = f->Panel1->ClientWidth();
        EXPECT_LE(right, f->ClientWidth()) << name;
        std::vector<TControl*> all;
        for (int i = 0; i < f->Panel1->ControlCount(); ++i) all.push_back(f->Panel1->Controls(i));
        for (TControl* c : all) {
            if (!c->Visible()) continue;
            EXPECT_LE(c->Left() + c->Width(), right) << name << ": " << c->Name() << " \"" << c->Caption() << "\"";
        }
        delete f;
        Application->ProcessMessages();
    }
}

}  // namespace
}  // namespace scoreformstest
