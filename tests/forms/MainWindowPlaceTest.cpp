// Where the main window lies on a school PC's screen: restored from maximised within what the
// desktop's panels leave, the window manager's frame counted, and never sized below a least
// size; a fixed child maximised in a small main window keeps its buttons within reach.
#include "app/churiruleunit.h"
#include "app/school.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// A screen, its work area and the frame a window manager puts around a normal window.
struct TScriptedDesktop : IDesktopService {
    TRect screen, area, frame;
    TRect ScreenRect() override { return screen; }
    TRect WorkArea() override { return area; }
    TRect FrameExtents(TCustomForm*) override { return frame; }
};

class MainWindowPlace : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 3, 3, 3);
        before_ = SetDesktopService(&desktop);
    }
    void TearDown() override {
        SetDesktopService(before_ == &desktop ? nullptr : before_);
        FormsTest::TearDown();
    }
    TScriptedDesktop desktop;

private:
    IDesktopService* before_ = nullptr;
};

struct PlaceCase {
    const char* name;
    TRect screen, area, frame;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

TEST_F(MainWindowPlace, RestoredTheWindowAndItsFrameLieInTheWorkArea) {
    const PlaceCase cases[] = {
        {"1024x768 without panels", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {1, 23, 1, 5}},
        {"1024x768 with a panel below", {0, 0, 1024, 768}, {0, 0, 1024, 740}, {1, 23, 1, 5}},
        {"1366x768 with a panel above", {0, 0, 1366, 768}, {0, 26, 1366, 768}, {4, 28, 4, 4}},
        {"no window manager", {0, 0, 1024, 768}, {0, 0, 1024, 768}, {0, 0, 0, 0}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.screen = c.screen;
        desktop.area = c.area;
        desktop.frame = c.frame;
        TMainForm* form = StartUp(PickYearAndOk(2012));
        EXPECT_EQ(form->WindowState(), wsMaximized);
        EXPECT_EQ(form->Left(), c.area.Left);
        EXPECT_EQ(form->Top(), c.area.Top);
        // The status bar's bottom edge with the frame's lower band is the work area's.
        EXPECT_EQ(form->Left() + c.frame.Left + form->Width() + c.frame.Right, c.area.Right);
        EXPECT_EQ(form->Top() + c.frame.Top + form->Height() + c.frame.Bottom, c.area.Bottom);
        delete form;
    }
}

TEST_F(MainWindowPlace, TheMainWindowHasALeastSizeTheWindowManagerKnows) {
    desktop.screen = desktop.area = {0, 0, 1024, 768};
    TMainForm* form = StartUp(PickYearAndOk(2012));
    form->SetWindowState(wsNormal);
    form->Show();
    Application->ProcessMessages();
    form->SetBounds(10, 10, 1, 1);
    EXPECT_EQ(form->Width(), MainFormMinWidth);
    EXPECT_EQ(form->Height(), MainFormMinHeight);
    const qtdrv::TWindowSizes sizes = qtdrv::WindowSizes(form);
    EXPECT_EQ(sizes.least.cx, MainFormMinWidth);
    EXPECT_EQ(sizes.least.cy, MainFormMinHeight);
    // Sized by the window manager past its hint, the window goes back to the least size.
    qtdrv::WindowSystemResize(form, 120, 90);
    Application->ProcessMessages();
    EXPECT_EQ(form->Width(), MainFormMinWidth);
    EXPECT_EQ(form->Height(), MainFormMinHeight);
    delete form;
}

// The fixed setup forms maximised in a main window of the least size: their save and close
// buttons (the rules form's) and their last group (the school form's) lie beyond the window,
// and the form's scroll bars bring them into sight.
TEST_F(MainWindowPlace, AFixedFormLargerThanItsPlaceScrollsToItsButtons) {
    desktop.screen = desktop.area = {0, 0, 1024, 768};
    TMainForm* form = StartUp(PickYearAndOk(2012));
    form->SetWindowState(wsNormal);
    form->Show();
    form->SetBounds(0, 0, MainFormMinWidth, MainFormMinHeight);
    Application->ProcessMessages();
    struct Case {
        const char* name;
        void (TMainForm::*command)(TObject*);
        const char* farthest;  // what lies farthest right and down
    } cases[] = {{"processing rules", &TMainForm::N11Click, "SpeedButton2"},  // 저장, beside 닫기
                 {"school data", &TMainForm::N161Click, "GroupBox3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (form->*c.command)(form);
        TCustomForm* child = nullptr;
        RunUntil([&] { return (child = form->ActiveMDIChild()) != nullptr; });
        ASSERT_NE(child, nullptr);
        child->SetWindowState(wsMaximized);
        Application->ProcessMessages();
        auto* save = dynamic_cast<TControl*>(child->FindComponent(c.farthest));
        ASSERT_NE(save, nullptr);
        const TRect client = child->ClientRect();
        auto inSight = [&] {
            return save->Left() >= 0 && save->Top() >= 0 && save->Left() + save->Width() <= client.Width() &&
                   save->Top() + save->Height() <= client.Height();
        };
        ASSERT_FALSE(inSight()) << "the form is larger than its place";
        // Page by page, right and down, as a user reaches for the buttons.
        for (int i = 0; i < 10 && !inSight(); ++i) {
            const TRect now = child->ClientRect();
            if (save->Left() + save->Width() > now.Width()) ASSERT_TRUE(qtdrv::TriggerScroll(child, SB_HORZ, true));
            if (save->Top() + save->Height() > now.Height()) ASSERT_TRUE(qtdrv::TriggerScroll(child, SB_VERT, true));
            Application->ProcessMessages();
        }
        EXPECT_TRUE(inSight()) << save->Left() << "," << save->Top() << " in " << child->ClientWidth() << "x"
                               << child->ClientHeight();
        delete child;
        Application->ProcessMessages();
    }
    delete form;
}

}  // namespace
}  // namespace formstest
