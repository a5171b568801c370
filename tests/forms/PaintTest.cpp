// What the forms' controls and the main window paint, read back from a bitmap.
#include "controls/VekCombo.h"
#include "controls/VekPanel.h"
#include "controls/VekToolBtn.h"
#include "skin/Zo_controls.h"
#include "tests/support/ControlPicture.h"
#include "tests/support/FormsFixture.h"

namespace formstest {
namespace {

// Checks controls by their pixels: a test builds them on a form local to the test, paints the
// outermost one into a bitmap through Paint and reads points back with At. Input is simulated by
// sending messages with Perform, whose mouse coordinates count from the control that receives
// them, while At counts from the control that was painted. A picture does not follow later
// changes, so every change of state needs a fresh Paint before its pixels are read. The last test
// does the same with the whole program, started from files written into the test's directory.
class Painting : public FormsTest, protected ControlPicture {
protected:
    // Eight bits a channel let solid colours be compared exactly; only JPEG areas and caption text
    // need ColorDistance.
    Painting() : ControlPicture(pf24bit) {}
};

TEST_F(Painting, TheSkinButtonIsAPlainPushButtonThatSinksWhilePressed) {
    TForm form(nullptr);
    auto* b = new TZoSkinButton(&form);
    b->SetParent(&form);
    b->SetBounds(0, 0, 90, 26);
    b->SetCaption(u"확인");
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };

    Paint(b);
    EXPECT_EQ(At(0, 0), Sys(clBtnHighlight)) << "raised: light top left";
    EXPECT_EQ(At(89, 25), Sys(clBlack)) << "raised: black outer line right and bottom";
    EXPECT_EQ(At(88, 24), Sys(clBtnShadow)) << "and the shadow inside it";
    EXPECT_EQ(At(10, 5), Sys(clBtnFace));
    int ink = 0;
    // The window of 30 x 14 pixels surrounds the centre (45, 13) of the 90 x 26 button. Counting
    // near matches instead of testing fixed points keeps the check independent of the font's exact
    // glyph shapes.
    for (int x = 30; x < 60; ++x)
        for (int y = 6; y < 20; ++y) ink += ColorDistance(At(x, y), Sys(clBtnText)) < 60;
    EXPECT_GT(ink, 10) << "the caption is drawn in the middle";

    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(45, 13));
    EXPECT_EQ(b->State(), kbsPressed);
    Paint(b);
    EXPECT_EQ(At(0, 0), Sys(clBtnShadow)) << "pressed: a shadow frame, the light edge is gone";
    EXPECT_EQ(At(89, 25), Sys(clBtnShadow));
    // Released outside: no click.
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(200, 13));
    // x = 200 lies beyond the 90 pixel width, so dragging off lifts the button although the mouse
    // button is still held.
    EXPECT_EQ(b->State(), kbsNormal);
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(200, 13));
    EXPECT_EQ(clicks, 0);
    // Released over it: one click.
    ClickControl(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->Text(), "확인");
}

TEST_F(Painting, TheDisabledSkinButtonGreysItsCaption) {
    TForm form(nullptr);
    auto* b = new TZoSkinButton(&form);
    b->SetParent(&form);
    b->SetBounds(0, 0, 90, 26);
    b->SetCaption(u"종료");
    b->SetEnabled(false);
    Paint(b);
    int grey = 0, black = 0;
    for (int x = 30; x < 60; ++x)
        for (int y = 6; y < 20; ++y) {
            // The grey limit is tighter than the black one, and black must count zero: one pixel
            // of normal text colour would mean the caption was drawn enabled.
            grey += ColorDistance(At(x, y), Sys(clBtnShadow)) < 30;
            black += ColorDistance(At(x, y), Sys(clBtnText)) < 60;
        }
    EXPECT_GT(grey, 10);
    EXPECT_EQ(black, 0);
    int light = 0;
    // Both ranges end one pixel later than in the grey count, because the highlight copy is
    // shifted by one pixel each way.
    for (int x = 30; x < 61; ++x)
        for (int y = 6; y < 21; ++y) light += ColorDistance(At(x, y), Sys(clBtnHighlight)) < 40;
    EXPECT_GT(light, 3) << "embossed: the caption in highlight, one pixel down and right";
}

TEST_F(Painting, ThePanelStretchesItsBackgroundAndDrawsItsCaptionBar) {
    // At 8 x 8 the picture is far smaller than the 120 x 80 panel, so its colour can reach (118,
    // 78) only by stretching.
    WriteSolidJpeg(dir.File("bg.jpg"), 8, 8, TColor(RGB(40, 160, 60)));
    TForm form(nullptr);
    auto* p = new TVekPanel(&form);
    p->SetParent(&form);
    p->SetBounds(0, 0, 120, 80);
    p->SetBevelOuter(bvNone);
    p->Background()->LoadFromFile(dir.AnsiPath() + "bg.jpg");
    p->SetBackgroundPosition(bpStretched);
    p->Caption()->SetVisible(true);
    p->Caption()->SetColor(clGreen);
    p->Caption()->SetHeight(20);
    auto* child = new TVekPanel(&form);
    child->SetParent(p);
    child->SetAlign(alClient);
    EXPECT_EQ(child->Top(), 20) << "children go below the caption bar";
    // The child fills everything below the caption bar, so it has to be hidden before painting or
    // it would cover the background that is read.
    child->SetVisible(false);

    Paint(p);
    EXPECT_EQ(At(2, 2), Sys(clGreen));
    // JPEG is lossy, so the colour may be off by a little; the caption bar above is a plain fill
    // and is compared exactly.
    EXPECT_LE(ColorDistance(At(60, 50), TColor(RGB(40, 160, 60))), 8);
    EXPECT_LE(ColorDistance(At(118, 78), TColor(RGB(40, 160, 60))), 8) << "stretched to the corner";
}

TEST_F(Painting, ThePanelsBevelsAndCollapse) {
    TForm form(nullptr);
    auto* p = new TVekPanel(&form);
    p->SetParent(&form);
    p->SetBounds(0, 0, 60, 40);
    p->SetColor(clWhite);
    Paint(p);
    EXPECT_EQ(At(0, 0), Sys(clBtnHighlight));
    EXPECT_EQ(At(59, 39), Sys(clBtnShadow));
    EXPECT_EQ(At(30, 20), Sys(clWhite));
    p->SetBevelOuter(bvNone);
    Paint(p);
    EXPECT_EQ(At(0, 0), Sys(clWhite));

    p->Caption()->SetVisible(true);
    p->Caption()->SetMinMaxButton(true);
    const LPARAM at = MakeLParam(48, 4);  // the button at the caption's right end
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    p->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_TRUE(p->Collaps());
    // Collapsing leaves just the caption bar, which is why the same point hits the button again
    // for the second click. That click must bring back the 40 pixels from before the collapse.
    EXPECT_EQ(p->Height(), p->Caption()->Height());
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    p->Perform(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(p->Height(), 40);
}

TEST_F(Painting, AMovablePanelFollowsTheMouseByItsCaption) {
    TForm form(nullptr);
    auto* p = new TVekPanel(&form);
    p->SetParent(&form);
    p->SetBounds(10, 10, 60, 40);
    p->Caption()->SetVisible(true);
    p->SetCanMove(true);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    // The drag goes from (5, 5) to (25, 15), a shift of 20 and 10, which takes the panel from (10,
    // 10) to (30, 20). The release repeats the last point and must not add a second shift.
    p->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(25, 15));
    p->Perform(WM_LBUTTONUP, 0, MakeLParam(25, 15));
    EXPECT_EQ(p->Left(), 30);
    EXPECT_EQ(p->Top(), 20);
    // The same gesture would now carry Left from 30 to 50 if the panel still reacted.
    p->SetCanMove(false);
    p->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    p->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(25, 15));
    p->Perform(WM_LBUTTONUP, 0, MakeLParam(25, 15));
    EXPECT_EQ(p->Left(), 30);
}

TEST_F(Painting, TheToolButtonShowsThePictureOfItsState) {
    // Three distinct colours, so one pixel in the middle tells which picture was drawn.
    const TColor normal = TColor(RGB(0, 0, 200)), hot = TColor(RGB(0, 200, 0)),
                 down = TColor(RGB(200, 0, 0));
    WriteGlyph(dir.File("n.bmp"), normal);
    WriteGlyph(dir.File("h.bmp"), hot);
    WriteGlyph(dir.File("d.bmp"), down);
    TForm form(nullptr);
    auto* panel = new TVekPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 60, 60);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(clWhite);
    auto* b = new TVekToolButton(&form);
    b->SetParent(panel);
    b->SetBounds(5, 5, 50, 50);
    auto load = [&](TBitmap* g, const char* f) {
        g->LoadFromFile(dir.AnsiPath() + f);
        g->SetTransparent(true);
    };
    load(b->Glyph(), "n.bmp");
    load(b->GlyphHot(), "h.bmp");
    load(b->GlyphDown(), "d.bmp");
    // The defaults are pinned here because the face colours read further down are these same two
    // numbers.
    EXPECT_EQ(b->ColorHot(), TColor(13289415));
    EXPECT_EQ(b->ColorDown(), TColor(14210002));
    EXPECT_FALSE(b->AutoThemeAdapt());

    // The panel is painted, not the button, so the button's offset of 5 counts: (30, 30) is its
    // centre, 5 + 50 / 2, and (8, 8) lies 3 pixels inside its corner.
    Paint(panel);
    EXPECT_EQ(At(30, 30), normal);
    EXPECT_EQ(At(8, 8), Sys(clBtnFace)) << "the face in the button's Color, through the glyph's magenta";

    b->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(b->Hot());
    Paint(panel);
    EXPECT_EQ(At(30, 30), hot);
    EXPECT_EQ(At(8, 8), TColor(13289415));

    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(25, 25));
    Paint(panel);
    EXPECT_EQ(At(30, 30), down);
    EXPECT_EQ(At(8, 8), TColor(14210002));
    int clicks = 0;
    // Attached after the press, so the count shows that the release is what clicks.
    b->OnClick = [&](TObject*) { ++clicks; };
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(25, 25));
    EXPECT_EQ(clicks, 1);

    // No CM_MOUSELEAVE was sent, so this also shows that being disabled outranks being hot.
    b->SetEnabled(false);
    Paint(panel);
    EXPECT_EQ(b->State(), bsDisabled);
    EXPECT_EQ(At(30, 30), normal) << "no disabled picture: the normal one";
}

TEST_F(Painting, TheComboBoxKeepsItsDropWidth) {
    TForm form(nullptr);
    auto* c = new TVekComboBox(&form);
    c->SetParent(&form);
    c->SetWidth(120);
    EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 120);
    c->SetDropWidth(310);
    EXPECT_EQ(c->DropWidth(), 310);
    EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 310) << "the list opens 310 wide at once";
    c->SetDropWidth(0);
    EXPECT_EQ(c->Perform(CB_GETDROPPEDWIDTH), 310) << "0 sends nothing: the list keeps its width";
    // The year travels as a number in the object pointer; it points to no object and must not be
    // dereferenced.
    c->Items()->AddObject("2010", reinterpret_cast<TObject*>(std::intptr_t(2010)));
    c->Items()->AddObject("2011", reinterpret_cast<TObject*>(std::intptr_t(2011)));
    c->SetStyle(csDropDownList);
    c->SetItemIndex(1);
    EXPECT_EQ(c->Text(), "2011");
}

TEST_F(Painting, TheMainWindowShowsItsToolBarStatusBarAndWebPanel) {
    WriteSchoolRecord(dir.AnsiPath() + "ini\\", "한빛중학교", 1, 1, 1);
    const TColor toolbar = TColor(RGB(200, 40, 40)), glyph = TColor(RGB(20, 20, 160));
    WriteSolidJpeg(dir.File("ini/toolbar.jpg"), 16, 16, toolbar);
    WriteGlyph(dir.File("ini/tb_card.bmp"), glyph);
    TMainForm* form = StartUp(PickYearAndOk(2012));
    // Calling the handler directly spares the test from waiting for the timer.
    form->Timer3Timer(form->Timer3);  // shows the web panel
    form->SetBounds(0, 0, 800, 600);
    // Aligned controls need their final bounds before the picture is taken and their positions are
    // used below.
    form->Realign();

    Paint(form);
    // Button positions count from the tool bar panel but the picture starts at the form, so the
    // panel's origin is added to each point.
    const TPoint panel = {form->VekPanel1->Left(), form->VekPanel1->Top()};
    EXPECT_EQ(form->VekPanel1->Height(), 58);
    const TControl* last = form->VekToolButton4;
    // Twenty pixels right of the last button the tool bar is bare, so the JPEG shows there; 30 is
    // about half of its height of 58.
    EXPECT_LE(ColorDistance(At(panel.X + last->Left() + last->Width() + 20, panel.Y + 30), toolbar), 12)
        << "the stretched background";
    const TControl* b1 = form->VekToolButton1;
    EXPECT_EQ(b1->Width(), 108);
    EXPECT_EQ(b1->Height(), 53);
    EXPECT_EQ(At(panel.X + b1->Left() + b1->Width() / 2, panel.Y + b1->Top() + b1->Height() / 2), glyph);
    EXPECT_EQ(At(panel.X + b1->Left() + 3, panel.Y + b1->Top() + 3), Sys(clBtnFace))
        << "the glyph's corner lets the button's face through";
    const TControl* status = form->StatusBar;
    EXPECT_EQ(status->Top() + status->Height(), form->ClientHeight());
    EXPECT_EQ(At(status->Left() + 2, status->Top() + status->Height() / 2), Sys(clBtnFace));
    EXPECT_TRUE(form->Webpanel->Visible());
    EXPECT_EQ(form->Webpanel->Top(), panel.Y + 58);
    // Together with the check above, the web panel must fill the space from the tool bar to the
    // status bar without gap or overlap.
    EXPECT_EQ(form->Webpanel->Top() + form->Webpanel->Height(), status->Top());
}

}  // namespace
}  // namespace formstest
