// zv: utf-8 literals
// Self-drawn controls painted into a bitmap, with and without a window.
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include "tests/support/ControlsFixture.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"

namespace {
COLORREF At(TBitmap& b, int x, int y) { return ColorToRGB(b.Canvas()->Pixels(x, y)); }
const COLORREF kFace = ColorToRGB(clBtnFace);
const COLORREF kLight = ColorToRGB(clBtnHighlight);
const COLORREF kShadow = ColorToRGB(clBtnShadow);
}  // namespace

using Paint = ControlsTest;

TEST_F(Paint, PanelBevelsLandOnTheirPixels) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 40, 30);
    panel.SetBevelOuter(bvRaised);
    panel.SetBevelInner(bvLowered);
    TBitmap bmp(40, 30, pf24bit);
    panel.PaintTo(bmp.Canvas(), 0, 0);
    struct Probe {
        int x, y;
        COLORREF want;
    };
    const Probe probes[] = {
        {20, 0, kLight},  {0, 15, kLight},  {20, 29, kShadow}, {39, 15, kShadow},  // raised outer
        {20, 1, kShadow}, {1, 15, kShadow}, {20, 28, kLight},  {38, 15, kLight},   // lowered inner
        {20, 15, kFace},  {3, 3, kFace},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(At(bmp, p.x, p.y), p.want) << p.x << "," << p.y;
    EXPECT_FALSE(panel.HandleAllocated());  // painting needed no window
}

TEST_F(Paint, ChildrenPaintAtTheirPlacesInsideTheParent) {
    TPanel panel(nullptr);
    panel.SetBounds(0, 0, 60, 40);
    panel.SetBevelOuter(bvNone);
    auto* label = new TLabel(&panel);
    label->SetParent(&panel);
    label->SetAutoSize(false);
    label->SetBounds(5, 5, 10, 10);
    label->SetColor(clYellow);
    auto* inner = new TPanel(&panel);
    inner->SetParent(&panel);
    inner->SetBevelOuter(bvNone);
    inner->SetBounds(30, 10, 20, 20);
    inner->SetColor(clBlue);
    TBitmap bmp(70, 50, pf24bit);
    bmp.Canvas()->Brush()->SetColor(clWhite);
    bmp.Canvas()->FillRect(Rect(0, 0, 70, 50));
    panel.PaintTo(bmp.Canvas(), 10, 10);
    EXPECT_EQ(At(bmp, 5, 5), ColorToRGB(clWhite));   // outside the panel
    EXPECT_EQ(At(bmp, 12, 12), kFace);
    EXPECT_EQ(At(bmp, 16, 16), ColorToRGB(clYellow));  // the label
    EXPECT_EQ(At(bmp, 14, 14), kFace);
    EXPECT_EQ(At(bmp, 45, 25), ColorToRGB(clBlue));    // the windowed child
    EXPECT_EQ(At(bmp, 59, 39), ColorToRGB(clBlue));
    EXPECT_EQ(At(bmp, 60, 40), kFace);
}

TEST_F(Paint, TheWindowPaintsThroughPaintAndItsBorder) {
    TForm* form = Form(200, 100, true);
    auto* panel = Child<TPanel>(form, 10, 10, 50, 40);
    panel->SetBevelOuter(bvLowered);
    panel->SetBorderStyle(bsSingle);  // a sunken window border around the client area
    auto* label = Child<TLabel>(panel, 10, 10, 8, 8);
    label->SetAutoSize(false);
    label->SetColor(clRed);
    TBitmap shot;
    qtdrv::Grab(panel, shot);
    ASSERT_EQ(shot.Width(), 50);
    EXPECT_EQ(At(shot, 25, 0), ColorToRGB(clBtnShadow));  // the 3-D border's outer line
    EXPECT_EQ(At(shot, 25, 2), kShadow);                  // the lowered bevel, inside it
    EXPECT_EQ(At(shot, 25, 20), kFace);
    EXPECT_EQ(At(shot, 2 + 12, 2 + 12), ColorToRGB(clRed));  // label in client coordinates
}

TEST_F(Paint, BevelShapesAndStatusPanels) {
    TPanel host(nullptr);
    host.SetBounds(0, 0, 100, 40);
    host.SetBevelOuter(bvNone);
    auto* bevel = new TBevel(&host);
    bevel->SetParent(&host);
    bevel->SetBounds(0, 0, 20, 20);
    bevel->SetShape(bsBox);
    bevel->SetStyle(bsLowered);
    auto* line = new TBevel(&host);
    line->SetParent(&host);
    line->SetBounds(30, 0, 20, 10);
    line->SetShape(bsTopLine);
    TBitmap bmp(100, 40, pf24bit);
    host.PaintTo(bmp.Canvas(), 0, 0);
    EXPECT_EQ(At(bmp, 0, 10), kShadow);
    EXPECT_EQ(At(bmp, 10, 0), kShadow);
    EXPECT_EQ(At(bmp, 19, 10), kLight);
    EXPECT_EQ(At(bmp, 10, 19), kLight);
    EXPECT_EQ(At(bmp, 40, 0), kShadow);
    EXPECT_EQ(At(bmp, 40, 1), kLight);
    EXPECT_EQ(At(bmp, 40, 5), kFace);

    TStatusBar status(nullptr);
    status.SetBounds(0, 0, 120, 20);
    status.SetSizeGrip(false);
    status.Panels()->Add()->SetWidth(50);
    status.Panels()->Add();
    EXPECT_EQ(status.PanelRect(0), Rect(0, 2, 48, 20));
    EXPECT_EQ(status.PanelRect(1), Rect(50, 2, 118, 20));
    TBitmap sb(120, 20, pf24bit);
    status.PaintTo(sb.Canvas(), 0, 0);
    EXPECT_EQ(At(sb, 20, 2), kShadow);  // the sunken edge of the first panel
    EXPECT_EQ(At(sb, 47, 10), kLight);
    EXPECT_EQ(At(sb, 49, 10), kFace);   // the gap between panels
}

TEST_F(Paint, SpeedButtonGroupsActAsRadioButtons) {
    TForm* form = Form(200, 100, true);
    auto* host = Child<TPanel>(form, 0, 0, 200, 50);
    std::vector<TSpeedButton*> buttons;
    int clicks = 0;
    for (int i = 0; i < 3; ++i) {
        auto* b = new TSpeedButton(host);
        b->SetParent(host);
        b->SetBounds(i * 30, 0, 25, 25);
        b->SetGroupIndex(1);
        b->OnClick = [&](TObject*) { ++clicks; };
        buttons.push_back(b);
    }
    buttons[0]->SetDown(true);
    qtdrv::Click(host, 30 + 5, 5);  // the second button, through its parent's window
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(buttons[0]->Down());
    EXPECT_TRUE(buttons[1]->Down());
    qtdrv::Click(host, 30 + 5, 5);  // the down button of a group stays down
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_EQ(clicks, 2);
    qtdrv::MousePress(host, 60 + 5, 5);
    qtdrv::MouseRelease(host, 150, 40);  // released outside: no click, no change
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_EQ(buttons[2]->State(), bsUp);
}

// A check box's or radio button's well is the window colour in any state and on any ground,
// as the classic controls draw it; only the ground around it takes the control's colour.
TEST_F(Paint, CheckBoxAndRadioWellsAreTheWindowColour) {
    TForm* form = Form(300, 120, true);
    const struct {
        const char* Kind;
        bool Radio, Checked;
        TColor Ground;
    } cases[] = {{"check box", false, false, clBtnFace}, {"check box", false, true, clBtnFace},
                 {"check box", false, false, clYellow},  {"radio button", true, false, clBtnFace},
                 {"radio button", true, false, clYellow}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + (c.Checked ? " checked" : "") + " on " + ColorToString(c.Ground));
        TButtonControl* b = nullptr;
        if (c.Radio) {
            auto* r = Child<TRadioButton>(form, 10, 10, 200, 20);
            r->SetChecked(c.Checked);
            b = r;
        } else {
            auto* x = Child<TCheckBox>(form, 10, 10, 200, 20);
            x->SetChecked(c.Checked);
            b = x;
        }
        b->SetCaption("Option");
        b->SetColor(c.Ground);
        qtdrv::ProcessEvents();
        TBitmap shot;
        qtdrv::Grab(b, shot);
        QWidget* w = b->Widget();
        QStyleOptionButton opt;
        opt.initFrom(w);
        const QRect well = w->style()->subElementRect(
            c.Radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, w);
        ASSERT_TRUE(well.isValid());
        // The well shows the window colour beside a check mark or a radio's dot: a block of
        // 3 x 3 pixels of it somewhere in the indicator's rectangle.
        const auto windowBlockAt = [&](int x, int y) {
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    if (At(shot, x + dx, y + dy) != ColorToRGB(clWindow)) return false;
            return true;
        };
        bool found = false;
        for (int y = well.top(); y + 2 <= well.bottom() && !found; ++y)
            for (int x = well.left(); x + 2 <= well.right() && !found; ++x) found = windowBlockAt(x, y);
        EXPECT_TRUE(found) << "no window-coloured well in " << well.x() << "," << well.y() << " " << well.width()
                           << "x" << well.height();
        EXPECT_EQ(At(shot, shot.Width() - 2, 1), ColorToRGB(c.Ground)) << "the ground";
        delete b;
    }
}
