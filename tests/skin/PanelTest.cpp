// The panel: its rectangles, the caption bar's button and hints, rolling up and down
// (animated, with the parent), the stored height to restore, and the picture; the group box:
// its frame, the caption check box enabling the other children, accelerators.
#include "platform/classes/Filer.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "skin/ZoGroupBox.h"
#include "skin/ZoPanel.h"
#include "SkinFixture.h"

namespace {

// A parent that counts every height it is given, changed or not.
class THeightLog : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<int> heights;
    // The height is logged before the base call, so a repeated height counts too. The base call
    // must stay, because the roll test also reads the parent's real height.
    void SetBounds(int l, int t, int w, int h) override {
        heights.push_back(h);
        TWinControl::SetBounds(l, t, w, h);
    }
};

class Panel : public SkinControlsTest, protected ControlPicture {
protected:
    // The size of 100 by 90 is the basis of the rectangles, roll heights and pixel positions
    // expected below; changing it means working all of them out again.
    TZoCustomPanel* Make(TWinControl* parent = nullptr) {
        return Child<TZoCustomPanel>(parent ? parent : Form(), 10, 10, 100, 90);
    }
    // The message goes straight to the control, with x and y in its own coordinates. For button
    // messages and moves, keys tells which buttons are held, so a drag needs MK_LBUTTON on its
    // moves.
    void Mouse(TControl* c, UINT msg, int x, int y, WPARAM keys = 0) {
        c->Perform(msg, keys, MakeLParam(x, y));
    }
};

// A bevel insets everything by 1. The caption bar is 20 high, the button is 16 square and 2 in
// from the bar's right and top, and the client area keeps 3 more on each side. With all three on,
// the button's left is 99 - 2 - 16 = 81 and the client top is 1 + 20 + 3 = 24. Hiding the caption
// empties the button rectangle but not the caption rectangle.
TEST_F(Panel, RectanglesFollowCaptionBevelAndButton) {
    struct Case {
        bool caption, bevel, button;
        TRect captionRect, buttonRect, client;
    } cases[] = {
        {true, true, true, {1, 1, 99, 21}, {81, 3, 97, 19}, {4, 24, 96, 86}},
        {true, false, true, {0, 0, 100, 20}, {82, 2, 98, 18}, {3, 23, 97, 87}},
        {false, true, true, {1, 1, 99, 21}, {0, 0, 0, 0}, {4, 4, 96, 86}},
        {true, true, false, {1, 1, 99, 21}, {0, 0, 0, 0}, {4, 24, 96, 86}},
    };
    for (const Case& k : cases) {
        auto* p = Make();
        auto* child = Child<TPanel>(p, 0, 0, 10, 10);
        // The child is aligned before the options are set, so its bounds match at the end only if
        // changing an option lays the children out again.
        child->SetAlign(alClient);
        p->SetShowCaption(k.caption);
        p->SetShowBevel(k.bevel);
        p->SetShowButton(k.button);
        EXPECT_EQ(p->GetCaptionRect(), k.captionRect) << k.caption << k.bevel << k.button;
        EXPECT_EQ(p->GetButtonRect(), k.buttonRect) << k.caption << k.bevel << k.button;
        EXPECT_EQ(p->GetClientRect(), k.client) << k.caption << k.bevel << k.button;
        EXPECT_EQ(child->BoundsRect(), k.client) << "children are laid out inside";
        delete p;
    }
}

TEST_F(Panel, RollsToItsCaptionBarAndBack) {
    auto* p = Make();
    std::vector<std::string> log;
    // Each entry records the height at the moment of the event: OnBeforeRoll sees the old height
    // and OnRollup the new one, and both fire for rolling down as well as up.
    p->OnBeforeRoll = [&](TObject*) { log.push_back("before " + std::to_string(p->Height())); };
    p->OnRollup = [&](TObject*) { log.push_back("rollup " + std::to_string(p->Height())); };
    p->SetRolled(true);
    // The collapsed height is the caption height plus 2 for the bevel, 20 + 2 = 22.
    EXPECT_EQ(p->Height(), 22);
    EXPECT_EQ(p->NormalHeight(), 90);
    // The requested height of 300 is dropped, not kept for later: the bottom stays at 5 + 22 = 27,
    // and unrolling below returns to 90.
    p->SetBounds(0, 5, 150, 300);
    EXPECT_EQ(p->BoundsRect(), (TRect{0, 5, 150, 27})) << "rolled: only position and width change";
    p->SetRolled(true);  // no change, no events
    p->SetRolled(false);
    EXPECT_EQ(p->Height(), 90);
    EXPECT_EQ(log, (std::vector<std::string>{"before 90", "rollup 22", "before 22", "rollup 90"}));
    // The bevel counts even unseen.
    p->SetShowBevel(false);
    p->SetCaptionHeight(30);
    p->SetRolled(true);
    EXPECT_EQ(p->Height(), 32);
}

TEST_F(Panel, AnimatedRollStepsByFour) {
    auto* p = Make();
    p->SetAnimateRoll(true);
    std::vector<int> heights;
    p->OnResize = [&](TObject*) { heights.push_back(p->Height()); };
    p->SetRolled(true);
    std::vector<int> down;
    // The 68 pixels from 90 to 22 are covered as 88, 84 and so on to 24, then 22: the first and
    // last moves are 2 pixels and those between are 4. Rolling down mirrors this and must end
    // exactly on 90.
    for (int v = 88; v >= 24; v -= 4) down.push_back(v);
    down.push_back(22);
    EXPECT_EQ(heights, down);
    heights.clear();
    p->SetRolled(false);
    std::vector<int> up;
    for (int v = 24; v <= 88; v += 4) up.push_back(v);
    up.push_back(90);
    EXPECT_EQ(heights, up);
}

TEST_F(Panel, ParentRollSetsTheParentAtEveryStep) {
    auto* parent = Child<THeightLog>(Form(), 0, 0, 200, 300);
    auto* p = Make(parent);
    p->SetAnimateRoll(true);
    p->SetParentRoll(true);
    // Creating the parent and setting up the panel may already have logged heights, so the log is
    // emptied to count the roll alone.
    parent->heights.clear();
    p->SetRolled(true);
    // Heights 90 to 22, both ends included, make 69 steps, and the final setting makes 70. The
    // step is one pixel here, not the four of a panel rolling alone.
    EXPECT_EQ(parent->heights.size(), 90u - 22u + 1u + 1u) << "every one-pixel step and the last";
    // The parent is given the panel's height itself, not its own height less the difference, so it
    // drops from 300 to 90 at once. Unrolling brings it back to 90, not to 300.
    EXPECT_EQ(parent->heights.front(), 90);
    EXPECT_EQ(parent->Height(), 22);
    p->SetRolled(false);
    EXPECT_EQ(parent->Height(), 90);
}

TEST_F(Panel, ParentRollWithoutAParentRollsThePanelAlone) {
    TZoCustomPanel p(nullptr);
    p.SetParentRoll(true);
    // Both the direct and the animated roll are run, since each has to cope with a null parent
    // while ParentRoll is on. The height of 90 is the panel's own default, as no bounds are set
    // here.
    for (bool animate : {false, true}) {
        p.SetAnimateRoll(animate);
        p.SetRolled(true);
        EXPECT_EQ(p.Height(), 22);
        p.SetRolled(false);
        EXPECT_EQ(p.Height(), 90);
    }
}

TEST_F(Panel, TheButtonRollsOrHides) {
    struct Case {
        TZoPanelButtonKind kind;
        std::vector<std::string> events;
    } cases[] = {
        {pbkRoll, {"before", "rollup", "click"}},
        {pbkHide, {"hide", "click"}},
    };
    for (const Case& k : cases) {
        auto* p = Make();
        p->SetButtonKind(k.kind);
        std::vector<std::string> log;
        p->OnBeforeRoll = [&](TObject*) { log.push_back("before"); };
        p->OnRollup = [&](TObject*) { log.push_back("rollup"); };
        // OnHide has to run while the panel is still visible; if Visible were cleared first, the
        // other text would be logged and the comparison would fail.
        p->OnHide = [&](TObject*) { log.push_back(p->Visible() ? "hide" : "hidden too soon"); };
        p->OnButtonClick = [&](TObject*) { log.push_back("click"); };
        // The button covers x 81 to 96 and y 3 to 18, so (88, 10) is on it, while (50, 10) is on
        // the caption bar beside it.
        Mouse(p, WM_MOUSEMOVE, 88, 10);
        EXPECT_TRUE(p->ButtonHot());
        Mouse(p, WM_LBUTTONDOWN, 88, 10, MK_LBUTTON);
        EXPECT_TRUE(p->ButtonPressed());
        // Dragged off the button the press lets go; back on, it holds again.
        Mouse(p, WM_MOUSEMOVE, 50, 10, MK_LBUTTON);
        EXPECT_FALSE(p->ButtonPressed());
        Mouse(p, WM_MOUSEMOVE, 88, 10, MK_LBUTTON);
        EXPECT_TRUE(p->ButtonPressed());
        Mouse(p, WM_LBUTTONUP, 88, 10);
        EXPECT_FALSE(p->ButtonPressed());
        // The click is reported last, after the roll or hide has been carried out, so a click
        // handler already sees the new state.
        EXPECT_EQ(log, k.events) << int(k.kind);
        EXPECT_EQ(p->Rolled(), k.kind == pbkRoll);
        EXPECT_EQ(p->Visible(), k.kind == pbkRoll);
        delete p;
    }
}

TEST_F(Panel, AReleaseOffTheButtonClicksNothing) {
    auto* p = Make();
    int clicks = 0;
    p->OnButtonClick = [&](TObject*) { ++clicks; };
    Mouse(p, WM_LBUTTONDOWN, 88, 10, MK_LBUTTON);
    Mouse(p, WM_LBUTTONUP, 60, 10);
    Mouse(p, WM_LBUTTONDOWN, 50, 50, MK_LBUTTON);
    Mouse(p, WM_LBUTTONUP, 88, 10);  // a release on the button clicks, wherever the press was
    EXPECT_EQ(clicks, 1);
    // The button rectangle is empty once the button is off, so the same press and release adds
    // nothing and the count stays at 1.
    p->SetShowButton(false);
    Mouse(p, WM_MOUSEMOVE, 88, 10);
    EXPECT_FALSE(p->ButtonHot()) << "no button, no hot tracking";
    Mouse(p, WM_LBUTTONDOWN, 88, 10, MK_LBUTTON);
    Mouse(p, WM_LBUTTONUP, 88, 10);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Panel, HintsAndCursorsOfTheCaptionBar) {
    auto* p = Make();
    p->SetButtonHint("Roll");
    p->SetCaptionHint("Caption");
    p->SetButtonCursor(crHandPoint);
    p->SetCaptionCursor(crSizeAll);
    auto hintAt = [&](int x, int y) {
        Mouse(p, WM_MOUSEMOVE, x, y);
        THintInfo info;
        info.HintControl = p;
        info.CursorPos = {x, y};
        // HintStr starts as "body", so getting it back means that the panel left the hint alone at
        // that point.
        info.HintStr = "body";
        p->Perform(CM_HINTSHOW, 0, LPARAM(&info));
        return std::make_pair(std::string(info.HintStr), p->Cursor());
    };
    EXPECT_EQ(hintAt(88, 10), std::make_pair(std::string("Roll"), TCursor(crHandPoint)));
    EXPECT_EQ(hintAt(40, 10), std::make_pair(std::string("Caption"), TCursor(crSizeAll)));
    // Away from the caption bar the cursor has to return to the default, or the one set over the
    // bar would stick to the whole panel.
    EXPECT_EQ(hintAt(40, 60), std::make_pair(std::string("body"), TCursor(crDefault)));
    p->SetShowButton(false);
    EXPECT_EQ(hintAt(88, 10).first, "Caption");
}

TEST_F(Panel, TextFromThePlatformBecomesTheCaption) {
    auto* p = Make();
    p->SetText("Scores");
    EXPECT_EQ(p->Caption(), u"Scores");
    // Text is the narrow string and Caption the UTF-16 one, and setting either must update the
    // other. Korean letters need a real conversion; cutting each unit to one byte would lose them.
    p->SetCaption(u"학년");
    EXPECT_EQ(p->Text(), "학년");
}

TEST_F(Panel, StoresTheHeightToRestoreInFourBytes) {
    auto* p = Make();
    p->SetRolled(true);
    TMemoryStream raw;
    // The value written is NormalHeight, 90 or 0x5A with the low byte first, and not the current
    // height of 22.
    p->WriteNormalHeight(&raw);
    ASSERT_EQ(raw.Size(), 4);
    EXPECT_EQ(std::string(static_cast<char*>(raw.Memory()), 4), std::string("\x5A\0\0\0", 4));
    // Through the component stream: its name, the binary tag, the count and the bytes.
    TMemoryStream s;
    TWriter w(&s);
    // A negative height goes through unclamped, which shows that the four bytes are read back as a
    // signed number.
    p->SetNormalHeight(-2);
    p->WriteBinaryProperties(w);
    s.SetPosition(0);
    TReader r(&s);
    auto* q = Make();
    // A name the panel does not know must return false without consuming anything, since the next
    // read still expects the property name at the start of the stream.
    EXPECT_FALSE(q->ReadBinaryProperty(r, "Height"));
    EXPECT_EQ(r.ReadStr(), "NormalHeight");
    EXPECT_TRUE(q->ReadBinaryProperty(r, "NormalHeight"));
    EXPECT_EQ(q->NormalHeight(), -2);
    // Ending exactly at the end of the stream shows that the reader took the whole block, so a
    // following property would start in the right place.
    EXPECT_EQ(s.Position(), s.Size());
    // Fewer than 4 bytes are refused, and nothing is taken.
    TMemoryStream shortStream;
    TWriter sw(&shortStream);
    sw.WriteBinary("\x01\x02", 2);
    shortStream.SetPosition(0);
    TReader sr(&shortStream);
    EXPECT_THROW(q->ReadBinaryProperty(sr, "NormalHeight"), EReadError);
    EXPECT_EQ(q->NormalHeight(), -2);
}

TEST_F(Panel, ARolledLoadRestoresTheExpandedHeight) {
    auto* p = Make();
    // As the form reader does: the stored (collapsed) height, Rolled, then "NormalHeight".
    p->SetComponentState(p->ComponentState() | csLoading);
    p->SetBounds(10, 10, 100, 22);
    p->SetRolled(true);
    // Rolling while loading takes the collapsed 22 as the normal height, because that is all the
    // panel knows yet. The real value therefore has to be read after Rolled.
    EXPECT_EQ(p->NormalHeight(), 22);
    TMemoryStream s;
    // 0x78 with the low byte first is 120, the height that unrolling must reach; without this read
    // it would stay at 22.
    const Byte stored[4] = {0x78, 0, 0, 0};
    s.WriteBuffer(stored, 4);
    s.SetPosition(0);
    p->ReadNormalHeight(&s);
    p->Loaded();
    EXPECT_EQ(p->Height(), 22);
    p->SetRolled(false);
    EXPECT_EQ(p->Height(), 120);
}

TEST_F(Panel, PaintsBevelsCaptionBarAndButton) {
    auto* p = Make();
    p->SetCaption(u"Panel");
    Paint(p);
    const TColor shadow = Sys(clBtnShadow), light = Sys(clBtnHighlight), face = Sys(clBtnFace);
    struct Pixel {
        int x, y;
        TColor colour;
        const char* what;
    } pixels[] = {
        {0, 50, shadow, "outer line, left"},     {1, 50, light, "inner line, left"},
        {99, 50, light, "outer line, right"},    {98, 50, shadow, "inner line, right"},
        {50, 89, light, "outer line, bottom"},   {50, 50, Sys(clWindow), "the face"},
        {1, 10, light, "caption bar raised, left"}, {50, 20, shadow, "caption bar raised, bottom"},
        {60, 10, face, "caption bar"},           {81, 3, face, "button frame at rest"},
    };
    // Right and bottom edges are exclusive: the caption bar ends at 21, so its last row is y = 20.
    // The outer frame is dark on the left and light on the right, and the inner one the reverse.
    for (const Pixel& k : pixels) EXPECT_EQ(At(k.x, k.y), k.colour) << k.what;
    Mouse(p, WM_MOUSEMOVE, 88, 10);
    Paint(p);
    // (81, 3) and (96, 18) are the button's top left and bottom right pixels. Light then shadow
    // means raised, and shadow at the top left means sunk. Each state needs its own Paint before
    // the pixels are read.
    EXPECT_EQ(At(81, 3), light) << "raised under the pointer";
    EXPECT_EQ(At(96, 18), shadow);
    Mouse(p, WM_LBUTTONDOWN, 88, 10, MK_LBUTTON);
    Paint(p);
    EXPECT_EQ(At(81, 3), shadow) << "sunk while pressed";
}

// ---- Group box ------------------------------------------------------------------------------
class GroupBox : public Panel {
protected:
    TZoCustomGroupBox* MakeBox() { return Child<TZoCustomGroupBox>(Form(), 10, 10, 150, 100); }
};

TEST_F(GroupBox, TheTopLineLeavesAGapForTheCaption) {
    auto* g = MakeBox();
    g->SetTransparent(false);
    TBitmap measure(10, 10, pf32bit);
    // The caption is measured with the box's own font, so the expected gap follows whatever
    // metrics the font has on this machine.
    measure.Canvas()->SetFont(g->Font());
    const int textW = measure.Canvas()->TextWidth("Scores"), textH = measure.Canvas()->TextHeight("Scores");
    const TColor light = Sys(clBtnHighlight);
    const int y = textH / 2 + 1;
    Paint(g);
    // The shadow line's right edge crosses the last pixel.
    for (int x = 3; x < 147; ++x) ASSERT_EQ(At(x, y), light) << "no caption, no gap: " << x;
    EXPECT_EQ(At(5, y - 1), Sys(clBtnShadow)) << "etched: the shadow line one pixel up";
    g->SetCaption(u"Scores");
    Paint(g);
    EXPECT_EQ(At(12 - 4, y), light);
    // The text starts at 12 and the gap reaches 3 pixels past it on both sides, so the line is
    // still there at 8, is missing from 9, and resumes at 12 + textW + 3.
    for (int x = 12 - 3; x < 12 + textW + 3; ++x) EXPECT_NE(At(x, y), light) << x;
    EXPECT_EQ(At(12 + textW + 3, y), light);
    EXPECT_EQ(g->GetBoxRect(), (TRect{3, y, 148, 98}));
}

TEST_F(GroupBox, ADisabledCaptionIsEmbossed) {
    auto* g = MakeBox();
    g->SetTransparent(false);
    g->SetCaption(u"Scores");
    TBitmap measure(10, 10, pf32bit);
    measure.Canvas()->SetFont(g->Font());
    const int textW = measure.Canvas()->TextWidth("Scores"), textH = measure.Canvas()->TextHeight("Scores");
    // Repaints the box and counts the nearly white pixels, with each channel above 235, in the
    // caption's rectangle; the light copy of embossed text supplies them.
    auto lightsInCaption = [&] {
        Paint(g);
        return CountPixels({12, 0, 12 + textW, textH}, [](TColor c) {
            const COLORREF p = ColorToRGB(c);
            return GetRValue(p) > 235 && GetGValue(p) > 235 && GetBValue(p) > 235;
        });
    };
    // The zero is needed as a baseline: it shows that neither the background nor the enabled text
    // is that light, so pixels found later come from the disabled drawing.
    EXPECT_EQ(lightsInCaption(), 0);
    g->SetEnabled(false);
    EXPECT_GT(lightsInCaption(), 3);
}

TEST_F(GroupBox, TheCheckBoxEnablesTheOtherChildren) {
    auto* g = MakeBox();
    auto* a = Child<TEdit>(g, 10, 30, 50, 20);
    auto* b = Child<TPanel>(g, 10, 60, 50, 20);
    g->SetCaption(u"Scores");
    g->SetUseCheckBox(true);
    TZoCustomCheckBox* box = g->CheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(box->Caption(), u"Scores");
    EXPECT_EQ(box->Left(), 12);
    g->SetChecked(false);
    EXPECT_FALSE(box->Checked());
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(box->Enabled());
    EXPECT_TRUE(g->Enabled());
    // With a check box in use, disabling the group leaves the group itself enabled; otherwise the
    // user could not tick the box again.
    g->SetEnabled(false);
    EXPECT_TRUE(g->Enabled()) << "with its check box the box stays usable";
    EXPECT_TRUE(box->Enabled());
    g->SetChecked(true);
    EXPECT_TRUE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    // Without the check box the box's own state passes to every child.
    g->SetUseCheckBox(false);
    // The check box is destroyed here, so the local pointer box must not be used after this point.
    EXPECT_EQ(g->CheckBox(), nullptr);
    g->SetEnabled(false);
    EXPECT_FALSE(g->Enabled());
    EXPECT_FALSE(a->Enabled());
    g->SetEnabled(true);
    EXPECT_TRUE(a->Enabled());
}

TEST_F(GroupBox, ChildrenFollowTheCheckBoxAsSoonAsItComes) {
    for (bool loading : {false, true}) {
        auto* g = MakeBox();
        auto* a = Child<TEdit>(g, 10, 30, 50, 20);
        g->SetEnabled(false);
        EXPECT_FALSE(a->Enabled());
        if (loading) g->SetComponentState(g->ComponentState() | csLoading);
        // Checked is set before any check box exists, so the group has to remember it and hand it
        // on when one is made.
        g->SetChecked(false);
        g->SetUseCheckBox(true);
        if (loading) g->Loaded();
        // The group was disabled beforehand and must be enabled again when the check box comes,
        // while the edit stays off because the box is unchecked. The result must be the same
        // whether this happens at once or ends with Loaded.
        EXPECT_TRUE(g->Enabled()) << loading;
        EXPECT_TRUE(g->CheckBox()->Enabled()) << loading;
        EXPECT_FALSE(a->Enabled()) << "unchecked: " << loading;
        g->SetChecked(true);
        EXPECT_TRUE(a->Enabled()) << loading;
        delete g;
    }
}

TEST_F(GroupBox, AClickOnTheCheckBoxFiresInOrder) {
    auto* g = MakeBox();
    auto* a = Child<TEdit>(g, 10, 30, 50, 20);
    g->SetUseCheckBox(true);
    std::vector<std::string> log;
    // OnClick runs before the children change and OnCheckBoxClick after, so a handler that needs
    // their new state belongs on the second event.
    g->OnClick = [&](TObject*) { log.push_back(a->Enabled() ? "click, children on" : "click, children off"); };
    g->OnCheckBoxClick = [&](TObject*) { log.push_back(a->Enabled() ? "box, children on" : "box, children off"); };
    TZoCustomCheckBox* box = g->CheckBox();
    box->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
    box->Perform(WM_LBUTTONUP, 0, MakeLParam(3, 3));
    EXPECT_FALSE(g->Checked());
    EXPECT_EQ(log, (std::vector<std::string>{"click, children on", "box, children off"}));
    log.clear();
    g->SetChecked(true);
    EXPECT_TRUE(log.empty()) << "setting Checked is no click";
    EXPECT_TRUE(a->Enabled());
}

TEST_F(GroupBox, TheCheckBoxFitsItsCaptionWithinTheBox) {
    auto* g = MakeBox();
    g->SetUseCheckBox(true);
    g->SetCaption(u"A caption far too long for a box only one hundred and fifty pixels wide");
    // The check box starts at the caption margin of 12 and stops 2 short of the right edge, so its
    // width is capped at 136.
    EXPECT_EQ(g->CheckBox()->Width(), 150 - 12 - 2);
    g->SetCaption(u"Hi");
    EXPECT_LT(g->CheckBox()->Width(), 60);
    const int shortWidth = g->CheckBox()->Width();
    g->SetCaptionMargin(20);
    EXPECT_EQ(g->CheckBox()->Left(), 20);
    g->SetWidth(40);
    // At width 40 with a margin of 20 only 18 pixels remain; a caption narrower than that keeps
    // its own width.
    EXPECT_EQ(g->CheckBox()->Width(), std::min(shortWidth, 40 - 20 - 2)) << "follows the box's width";
}

TEST_F(GroupBox, TurningTheCheckBoxBackOnMakesAFreshOne) {
    auto* g = MakeBox();
    g->SetCaption(u"Scores");
    g->SetUseCheckBox(true);
    TFreeWatcher watch(g->CheckBox());
    g->SetUseCheckBox(false);
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_FALSE(g->UseCheckBox());
    // Alignment, Checked and the caption are changed while there is no check box, so the new one
    // can only get them from values the group keeps itself.
    g->SetCheckBoxAlignment(ktaRightJustify);
    g->SetChecked(false);
    g->SetCaption(u"Marks");
    g->SetUseCheckBox(true);
    ASSERT_NE(g->CheckBox(), nullptr);
    EXPECT_EQ(g->CheckBox()->Caption(), u"Marks");
    EXPECT_EQ(g->CheckBox()->Alignment(), ktaRightJustify);
    EXPECT_FALSE(g->CheckBox()->Checked());
    EXPECT_EQ(g->CheckBoxAlignment(), ktaRightJustify);
}

TEST_F(GroupBox, LoadingRebuildsTheCheckBoxFromTheBox) {
    auto* g = MakeBox();
    g->SetComponentState(g->ComponentState() | csLoading);
    g->SetUseCheckBox(true);
    g->SetCaption(u"Streamed");
    g->SetCaptionMargin(30);
    // This changes the check box behind the group's back; Loaded must overwrite it, because the
    // group's own caption is the one that counts.
    g->CheckBox()->SetCaption(u"stale");
    g->Loaded();
    EXPECT_EQ(g->CheckBox()->Caption(), u"Streamed");
    EXPECT_EQ(g->CheckBox()->Left(), 30);
    EXPECT_EQ(g->GetClientRect().Top, g->CheckBox()->Height());
}

TEST_F(GroupBox, AcceleratorSelectsTheFirstChild) {
    TForm* form = Form(300, 200, true);
    auto* g = MakeBox();
    g->SetCaption(u"&Scores");
    auto* second = Child<TEdit>(g, 10, 60, 50, 20);
    auto* first = Child<TEdit>(g, 10, 30, 50, 20);
    // The edit named first was created second, so moving it to tab order 0 shows that the
    // accelerator goes by tab order and not by creation.
    first->SetTabOrder(0);
    (void)second;
    qtdrv::ProcessEvents();
    // A letter that is not the accelerator returns 0, meaning not handled; 1 reports that the
    // group took the key.
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'Q', 0), 0);
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, 'S', 0), 1);
    qtdrv::ProcessEvents();
    EXPECT_TRUE(first->Focused());
}

}  // namespace
