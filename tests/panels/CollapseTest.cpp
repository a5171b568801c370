// Collapsing in steps, moving and sizing through the platform's loop, the stored position
// and the size of the text.
#include <cstdlib>
#include <fstream>

#include "platform/classes/IniFiles.h"
#include "platform/controls/SystemInfo.h"
#include "tests/panels/PanelFixture.h"

using namespace paneltest;

namespace {

class PanelCollapse : public PanelTest {};

// The collapsed height is the caption's 20 plus a border of 8 above and below, 36. From 200 that
// is a way of 164, so 4 steps of 41 give 159, 118, 77 and 36. Expanding adds the same 41 each time
// and ends at FullHeight, which keeps 200 while the panel is small.
TEST_F(PanelCollapse, StepsOfFortyOneDownAndBack) {
    TVekPanel* p = NewPanel(0, 0, 100, 100);
    p->SetHeight(200);
    p->Caption()->SetVisible(true);
    p->SetBorderWidth(8);
    p->SetCollapsSteps(4);
    p->SetCollapsDelay(-5);  // sleeps nothing
    std::vector<int> heights;
    p->OnResize = [&](TObject*) { heights.push_back(p->Height()); };
    int minimized = 0, maximized = 0, ends = 0;
    p->OnMinimize = [&](TObject*) { ++minimized; };
    p->OnMaximize = [&](TObject*) { ++maximized; };
    p->OnEndCollapsExpand = [&](TObject*) { ++ends; };
    p->SetColor(clWhite);

    p->SetCollaps(true);
    EXPECT_EQ(heights, (std::vector<int>{159, 118, 77, 36}));
    EXPECT_EQ(p->Height(), 36);
    EXPECT_EQ(p->FullHeight(), 200);
    EXPECT_EQ(p->Color(), p->CollapsColor()) << "collapsed with steps: the collapse colour";
    heights.clear();
    p->SetCollaps(false);
    EXPECT_EQ(heights, (std::vector<int>{77, 118, 159, 200}));
    EXPECT_EQ(p->Color(), clWhite);
    EXPECT_EQ(minimized, 1);
    EXPECT_EQ(maximized, 1);
    EXPECT_EQ(ends, 2);
    p->SetCollaps(false);
    EXPECT_EQ(ends, 3) << "the end event runs also without a change";
}

TEST_F(PanelCollapse, WithoutStepsItJumpsAndKeepsItsColour) {
    TVekPanel* p = NewPanel(0, 0, 100, 100);
    p->Caption()->SetVisible(true);
    p->SetColor(clWhite);
    auto* child = Child<TVekPanel>(p, 5, 30, 20, 20);
    int resizes = 0;
    p->OnResize = [&](TObject*) { ++resizes; };
    p->SetCollaps(true);
    EXPECT_EQ(p->Height(), 20);
    EXPECT_EQ(resizes, 1);
    // The change to CollapsColor belongs to the stepped collapse; a jump leaves the colour alone.
    EXPECT_EQ(p->Color(), clWhite);
    EXPECT_FALSE(child->Visible()) << "AutoHideChildren";
    p->SetCollaps(false);
    EXPECT_EQ(p->Height(), 100);
    EXPECT_TRUE(child->Visible());

    // A left caption collapses the width, without a border term.
    TVekPanel* q = NewPanel(0, 0, 150, 60);
    q->Caption()->SetVisible(true);
    q->Caption()->SetPosition(cpLeft);
    q->SetBorderWidth(8);
    q->SetWidth(150);
    q->SetCollaps(true);
    EXPECT_EQ(q->Width(), 20);
    EXPECT_EQ(q->Height(), 60);
    q->SetCollaps(false);
    EXPECT_EQ(q->Width(), 150);
}

TEST_F(PanelCollapse, FreedDuringItsAnimation) {
    TVekPanel* p = NewPanel(0, 0, 100, 200);
    p->Caption()->SetVisible(true);
    p->SetCollapsSteps(4);
    p->SetCollapsDelay(0);
    TFreeWatcher watch(p);
    int resizes = 0;
    p->OnResize = [&](TObject*) {
        // The delete happens inside SetCollaps, in a handler that the panel itself holds, so it
        // has to be the last thing the handler does. The counter lives in the test and outlasts
        // the panel. Only 2 of the 4 steps may run; a third resize would mean the loop went on
        // with a freed panel.
        if (++resizes == 2) delete p;
    };
    p->SetCollaps(true);
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_EQ(resizes, 2) << "the animation ended with the panel";
}

TEST_F(PanelCollapse, ItsFormClosedDuringTheAnimation) {
    // The form frees itself on closing. Closed between two steps, it is freed only once the
    // animation has ended (a released form waits while one of its controls is busy), so the
    // steps never reach freed memory.
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 300);
    form->OnClose = [](TObject*, TCloseAction& a) { a = caFree; };
    auto* p = Child<TVekPanel>(form, 0, 0, 100, 200);
    p->Caption()->SetVisible(true);
    p->SetCollapsSteps(4);
    p->SetCollapsDelay(0);
    TFreeWatcher watchPanel(p), watchForm(form);
    std::vector<int> heights;
    int ends = 0;
    p->OnResize = [&](TObject*) {
        heights.push_back(p->Height());
        if (heights.size() == 1) form->Close();
    };
    p->OnEndCollapsExpand = [&](TObject*) { ++ends; };
    p->SetCollaps(true);
    EXPECT_EQ(watchForm.Freed, 0);
    // Each step is (200 - 20) / 4 = 45. All four heights arrive although the form was closed at
    // the first of them.
    EXPECT_EQ(heights, (std::vector<int>{155, 110, 65, 20}));
    EXPECT_EQ(ends, 1);
    // The pending release is carried out here, while messages are processed. Until this call the
    // handlers may still read p; after it neither p nor form may be used.
    Application->ProcessMessages();
    EXPECT_EQ(watchForm.Freed, 1);
    EXPECT_EQ(watchPanel.Freed, 1);
}

TEST_F(PanelCollapse, MovedByItsCaptionSizedByItsGrip) {
    TVekPanel* p = NewPanel(10, 10, 100, 80);
    p->Caption()->SetVisible(true);
    std::vector<UINT> seen;
    int ends = 0;
    p->OnEndMoveSize = [&](TObject*) { ++ends; };
    // Pressing the caption of a panel that cannot move leaves it.
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(30, 5));
    p->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(50, 25));
    p->Perform(WM_LBUTTONUP, 0, Pt(50, 25));
    EXPECT_EQ(p->Left(), 10);

    p->SetCanMove(true);
    p->SetFixedTop(true);
    // The drag runs from (30, 5) to (50, 25), 20 in both directions. Left takes its share and goes
    // from 10 to 30, while FixedTop drops the vertical part.
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(30, 5));
    p->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(50, 25));
    p->Perform(WM_LBUTTONUP, 0, Pt(50, 25));
    EXPECT_EQ(p->Left(), 30);
    EXPECT_EQ(p->Top(), 10) << "FixedTop";
    EXPECT_EQ(ends, 1);

    // The grip is as large as the system's scroll bar and only there while expanded.
    p->SetCanSize(true);
    const int g = GetSystemMetrics(SM_CXVSCROLL);
    // WM_NCHITTEST carries screen coordinates, hence the conversion. (99, 79) is the last pixel of
    // a 100 by 80 panel and must be grip; the next check, at x = 100 - g - 1, is one pixel left of
    // it and must not be, which pins the grip's width to g.
    EXPECT_EQ(p->Perform(WM_NCHITTEST, 0, MakeLParam(p->ClientToScreen({99, 79}).X, p->ClientToScreen({99, 79}).Y)),
              HTBOTTOMRIGHT);
    const TPoint out = p->ClientToScreen({100 - g - 1, 79});
    EXPECT_EQ(p->Perform(WM_NCHITTEST, 0, MakeLParam(out.X, out.Y)), HTCLIENT);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, Pt(98, 78));
    p->Perform(WM_MOUSEMOVE, MK_LBUTTON, Pt(118, 98));
    p->Perform(WM_LBUTTONUP, 0, Pt(118, 98));
    EXPECT_EQ(p->Width(), 120);
    EXPECT_EQ(p->Height(), 100);
    EXPECT_EQ(p->FullHeight(), 100) << "sizing records the expanded size";
    EXPECT_EQ(ends, 2);
    p->SetCollaps(true);
    const TPoint corner = p->ClientToScreen({p->Width() - 1, p->Height() - 1});
    EXPECT_NE(p->Perform(WM_NCHITTEST, 0, MakeLParam(corner.X, corner.Y)), HTBOTTOMRIGHT);
}

// The hit test decides what a press on the caption does: HTCAPTION lets it move the panel,
// HTCLIENT leaves it to the panel's own mouse handling. The anchor has to answer HTCLIENT even
// with CanMove on, or pressing the link would start a move and not follow it.
TEST_F(PanelCollapse, AnAnchorInTheCaptionIsFollowedNotMoved) {
    TVekPanel* p = NewPanel(10, 10, 200, 80);
    p->Caption()->SetVisible(true);
    p->Caption()->SetText("<A href=\"cap\">caption link</A>");
    p->SetCanMove(true);
    auto hit = [&](int x, int y) {
        const TPoint s = p->ClientToScreen({x, y});
        return p->Perform(WM_NCHITTEST, 0, MakeLParam(s.X, s.Y));
    };
    EXPECT_EQ(hit(5, 8), HTCLIENT) << "over the anchor";
    EXPECT_EQ(hit(150, 8), HTCAPTION) << "beside it";
    AnsiString clicked;
    p->OnAnchorClick = [&](TObject*, const AnsiString& a) { clicked = a; };
    Click(p, 5, 8);
    EXPECT_EQ(clicked, "cap");
    EXPECT_EQ(p->Left(), 10);
}

TEST_F(PanelCollapse, MoveCursorWhileOverTheCaption) {
    TVekPanel* p = NewPanel(10, 10, 100, 80);
    p->Caption()->SetVisible(true);
    p->SetCanMove(true);
    p->SetShowMoveCursor(true);
    p->Perform(WM_MOUSEMOVE, 0, Pt(30, 5));
    EXPECT_EQ(CursorShape(), crSizeAll);
    // As on the designed platform, the first client move clears the moving flag after its
    // cursor was chosen; the next one shows the normal cursor.
    p->Perform(WM_MOUSEMOVE, 0, Pt(30, 50));
    p->Perform(WM_MOUSEMOVE, 0, Pt(31, 50));
    EXPECT_NE(CursorShape(), crSizeAll);
}

// ---- Position ---------------------------------------------------------------------------
class PanelPosition : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // The environment belongs to the whole process, so the old value is put back in TearDown
        // for the tests that follow. It is copied into a string before setenv, which may
        // invalidate the pointer from getenv. had_ tells an unset variable from an empty one, as
        // the two are restored differently.
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved_ = old ? old : "";
        had_ = old != nullptr;
        ::setenv("XDG_CONFIG_HOME", dir_.File("cfg").c_str(), 1);
    }
    void TearDown() override {
        if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        PanelTest::TearDown();
    }
    zvtest::TTempDir dir_;
    std::string saved_;
    bool had_ = false;
};

TEST_F(PanelPosition, StoredAndLoadedOnIniAndRegistry) {
    for (TPanelPositionLocation where : {TPanelPositionLocation::clInifile, TPanelPositionLocation::clRegistry}) {
        TVekPanel* p = NewPanel(11, 12, 130, 140);
        p->Caption()->SetVisible(true);
        p->Position()->SetLocation(where);
        p->Position()->SetKey(where == TPanelPositionLocation::clInifile ? AnsiString(dir_.File("pos.ini"))
                                                                        : AnsiString("Software\\Panels"));
        p->Position()->SetSection("P");
        // Saving while collapsed is the harder case: the present height is then only the
        // caption's, so the expanded 140 has to be stored on its own. The second panel starts at
        // 50 by 50, and reaching 140 on expanding proves that the value came from the store.
        p->SetCollaps(true);
        p->SavePosition();
        delete p;

        TVekPanel* q = NewPanel(0, 0, 50, 50);
        q->Caption()->SetVisible(true);
        q->Position()->SetLocation(where);
        q->Position()->SetKey(where == TPanelPositionLocation::clInifile ? AnsiString(dir_.File("pos.ini"))
                                                                        : AnsiString("Software\\Panels"));
        q->Position()->SetSection("P");
        q->LoadPosition();
        EXPECT_EQ(q->Left(), 11);
        EXPECT_EQ(q->Top(), 12);
        EXPECT_EQ(q->Width(), 130);
        EXPECT_TRUE(q->Collaps());
        EXPECT_EQ(q->FullHeight(), 140);
        q->SetCollaps(false);
        EXPECT_EQ(q->Height(), 140);
        delete q;
    }
}

TEST_F(PanelPosition, ASavingPanelSavesWhenItGoes) {
    const std::string file = dir_.File("auto.ini");
    TVekPanel* p = NewPanel(21, 22, 70, 80);
    p->Position()->SetLocation(TPanelPositionLocation::clInifile);
    p->Position()->SetKey(AnsiString(file));
    p->Position()->SetSection("Auto");
    p->Position()->SetSave(true);
    // No SavePosition call is made; with Save set, deleting the panel writes the values. The file
    // is opened only afterwards, and the default of 0 in ReadInteger makes a missing key fail the
    // check.
    delete p;
    TIniFile ini(AnsiString(file.c_str()));
    EXPECT_EQ(ini.ReadInteger("Auto", "Left", 0), 21);
    EXPECT_EQ(ini.ReadInteger("Auto", "Height", 0), 80);
}

TEST_F(PanelPosition, MissingOrDamagedValuesChangeNothing) {
    const std::string file = dir_.File("bad.ini");
    {
        // The inner block closes the stream, so the text is on disk before the panel reads it.
        std::ofstream f(file);
        // The large numbers all lie outside the signed 16-bit range, and -5 is no width.
        // LoadPosition has to leave the bounds and FullHeight as they were, not clamp them. The
        // section "Empty" used later is not in this file, so there every value is missing.
        f << "[P]\nTop=99999999\nLeft=-40000\nHeight=100000\nWidth=-5\nFullHeight=70000\n";
    }
    TVekPanel* p = NewPanel(5, 6, 70, 80);
    p->Position()->SetLocation(TPanelPositionLocation::clInifile);
    p->Position()->SetKey(AnsiString(file));
    p->Position()->SetSection("P");
    p->LoadPosition();
    EXPECT_EQ(p->BoundsRect(), Bounds(5, 6, 70, 80));
    p->Position()->SetSection("Empty");
    p->LoadPosition();
    EXPECT_EQ(p->BoundsRect(), Bounds(5, 6, 70, 80));
    EXPECT_FALSE(p->Collaps());
    EXPECT_EQ(p->FullHeight(), 80);
}

TEST_F(PanelCollapse, AutoSizeFitsTheText) {
    TVekPanel* p = NewPanel(0, 0, 10, 10);
    p->SetText("Hello");
    p->AutoSize()->SetEnabled(true);
    const int w1 = p->Width(), h1 = p->Height();
    EXPECT_GT(w1, 20);
    EXPECT_GT(h1, 8);
    p->SetText("Hello, a longer line");
    EXPECT_GT(p->Width(), w1);
    p->Caption()->SetVisible(true);
    // Going back to the short text shows that the fit also shrinks: the width returns to w1
    // exactly. The height is compared with h1 and not with a fixed number because it depends on
    // the font; only the caption's 20 is added.
    p->SetText("Hello");
    EXPECT_EQ(p->Height(), h1 + 20) << "the caption's height on top";
    EXPECT_EQ(p->Width(), w1);
}

}  // namespace
