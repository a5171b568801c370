// The status bar: the panels' widths from their view and stretch priorities, hit tests,
// panel controls, the size grip's rules with and without a form decorator (its hit code and
// the sizing it starts), panel assignment, bad indexes, clicks and the painted panels.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "skin/ZoForms.h"
#include "skin/ZoStatusBar.h"
#include "SkinFixture.h"

namespace {

// Joins the control fixture with the picture helpers, so layout tests and painting tests share one
// way to build bars and panels.
class StatusBar : public SkinControlsTest, public ControlPicture {
protected:
    // A bar whose border rectangle is `room` wide (border width 2 on each side).
    TZoCustomStatusBar* Bar(int room = 300) {
        // For a room of 300 the bar is 304 wide and its form 354, so the form never limits the
        // bar.
        return Child<TZoCustomStatusBar>(Form(room + 4 + 50, 200), 0, 0, room + 4, 22);
    }
    // By default a panel has the full view priority and takes no spare room, so a test names just
    // the priorities it is about.
    static TZoStatusPanel* Panel(TZoCustomStatusBar* b, int width, int view = 100, int stretch = 0) {
        TZoStatusPanel* p = b->Panels()->Add();
        p->SetWidth(width);
        p->SetViewPriority(TPercent(view));
        p->SetStretchPriority(TPercent(stretch));
        return p;
    }
    // Left and right of panel i from the last layout, as the bar's own coordinates less the border.
    static std::pair<int, int> Span(TZoCustomStatusBar* b, int i) {
        // Taking off the left border of 2 lets the expected spans start at 0.
        const TRect r = b->GetPanelRect(i);
        return {r.Left - 2, r.Right - 2};
    }
};

TEST_F(StatusBar, PanelsTakeTheRoomByTheirPriorities) {
    // In the first case 100 + 150 + 100 is 350, over the 300 there are, so the panel with view
    // priority 50 goes and keeps an empty span at 100. The last panel is then drawn on to 300. A
    // lone panel of 500 is cut to 300 instead of hidden, even at view priority 10.
    const struct {
        const char* what;
        int room;
        // For the stretch cases 100 + 140 leaves 60 spare. Priority 20 takes it all and grows to
        // 200; with a maximum of 180 it takes 40, and the other 20 go to the panel of priority 10,
        // making it 120.
        std::vector<std::array<int, 4>> panels;  // width, view, stretch, max width
        // A span can be wider than the panel's maximum: the panel limited to 80 in the fifth case
        // still spans 50 to 300, because the last shown panel is drawn up to the border.
        std::vector<std::pair<int, int>> spans;  // left..right; left == right: hidden
        std::vector<bool> shown;
    } cases[] = {
        {"a low view priority is hidden when short of room",
         300, {{100, 100, 0, 10000}, {150, 50, 0, 10000}, {100, 100, 0, 10000}},
         {{0, 100}, {100, 100}, {100, 300}}, {true, false, true}},
        {"one panel wider than the bar is never hidden",
         300, {{500, 10, 0, 10000}}, {{0, 300}}, {true}},
        {"the highest stretch priority takes the spare room",
         300, {{100, 100, 10, 10000}, {140, 100, 20, 10000}, {0, 0, 0, 10000}},
         {{0, 100}, {100, 300}, {300, 300}}, {true, true, false}},
        {"what a panel's MaxWidth cannot use goes to the next",
         300, {{100, 100, 10, 10000}, {140, 100, 20, 180}, {0, 0, 0, 10000}},
         {{0, 120}, {120, 300}, {300, 300}}, {true, true, false}},
        {"the last stretching panel reaches the border's right edge",
         300, {{50, 100, 0, 10000}, {50, 100, 5, 80}}, {{0, 50}, {50, 300}}, {true, true}},
        {"a view priority of 0 is never shown",
         300, {{50, 0, 0, 10000}, {50, 100, 0, 10000}}, {{0, 0}, {0, 300}}, {false, true}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto* b = Bar(k.room);
        // The limit is set after the panel has been added and sized, so the layout has to follow a
        // later change as well.
        for (const auto& p : k.panels) Panel(b, p[0], p[1], p[2])->SetMaxWidth(p[3]);
        for (std::size_t i = 0; i < k.spans.size(); ++i) {
            EXPECT_EQ(Span(b, int(i)), k.spans[i]) << i;
            EXPECT_EQ(b->Panels()->GetItem(int(i))->Shown(), k.shown[i]) << i;
        }
        // The next case puts a bar of its own in the same place.
        delete b;
    }
    // The spare room of the MaxWidth case: the second panel keeps only what it may use.
    auto* b = Bar(300);
    Panel(b, 100, 100, 10);
    TZoStatusPanel* p = Panel(b, 140, 100, 20);
    p->SetMaxWidth(180);
    // GetCurrentWidth is the width the panel was granted, while GetPanelRect may run further for
    // the last panel, so both are tested.
    EXPECT_EQ(p->GetCurrentWidth(), 180);
    EXPECT_EQ(b->Panels()->GetItem(0)->GetCurrentWidth(), 120);
}

TEST_F(StatusBar, HitTestsFollowTheShownPanels) {
    auto* b = Bar(300);
    Panel(b, 100);
    // Together the panels need 350 of 300, so this one is hidden and the third follows the first
    // directly, at 102.
    Panel(b, 150, 50);
    Panel(b, 100);
    // The rows below take a left edge as outside and a right edge as inside, so panel 0 answers
    // from 3 to 102. Panel 2 answers from 103 to 202, its own 100, although its rectangle is drawn
    // to the border. Vertically the border rectangle runs from 2 up to, but not including, 20.
    const struct {
        int x, y, panel;
    } cases[] = {
        {2, 10, -1},    // the border's left edge itself
        {3, 10, 0},     {102, 10, 0},  // a panel's right edge belongs to it
        {103, 10, 2},   {202, 10, 2},
        {203, 10, -1},  // beyond the last panel's own width
        {50, 1, -1},    {50, 20, -1},  // above and below the border rectangle
    };
    for (const auto& k : cases) {
        TZoStatusPanel* p = b->GetPanelAt({k.x, k.y});
        // No panel is written as -1, which no index can be.
        EXPECT_EQ(p ? p->Index() : -1, k.panel) << k.x << "," << k.y;
    }
    int clicks = 0;
    // Adding the index plus one makes a click on panel 0 count; the bare index would add nothing.
    b->OnPanelClick = [&](TZoCustomStatusBar*, TZoStatusPanel* p) { clicks += p->Index() + 1; };
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 10));
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(60, 10));
    EXPECT_EQ(clicks, 1);
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 10));
    // 150 lies in panel 2, since panel 1 is hidden. A click needs press and release on the same
    // panel.
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(150, 10));
    EXPECT_EQ(clicks, 1) << "released on another panel";
}

TEST_F(StatusBar, APanelHoldsItsControlInside) {
    auto* b = Bar(300);
    TZoStatusPanel* first = Panel(b, 100);
    // The lower view priority decides which of the two is hidden once they no longer fit.
    TZoStatusPanel* second = Panel(b, 100, 50);
    auto* edit = new TEdit(Form());
    // Setting the parent alone already gives the edit a panel, as the next test shows, so
    // SetControl has to move it from there.
    edit->SetParent(b);
    first->SetControl(edit);
    // The panel covers 2 to 102 across and 2 to 20 down. One pixel of frame on each side gives 3,
    // 3, 101, 19, and 2 more off the right give 99.
    EXPECT_EQ(edit->BoundsRect(), (TRect{3, 3, 99, 19})) << "inside the frame, 2 more off the right";
    second->SetControl(edit);
    EXPECT_EQ(first->Control(), nullptr) << "a control sits in one panel only";
    EXPECT_EQ(b->Panels()->FindPanel(edit), second);
    // 100 + 400 exceeds 300, so the panel with view priority 50 goes, and its control with it.
    second->SetWidth(400);
    EXPECT_FALSE(second->Shown());
    EXPECT_FALSE(edit->Visible()) << "a hidden panel hides its control";
    // The name is still empty, which leaves just the two blanks between the brackets.
    EXPECT_EQ(second->DisplayName(), "[  ]");
    edit->SetName("Edit1");
    EXPECT_EQ(second->DisplayName(), "[ Edit1 ]");
    // Compared with a count taken here, so the test does not depend on what became of the panel
    // made by SetParent.
    const int before = b->Panels()->Count();
    // From here on second points to a freed panel and must not be used; the checks below touch
    // first alone.
    delete edit;
    // The panel that held it goes with it.
    ASSERT_EQ(b->Panels()->Count(), before - 1);
    EXPECT_EQ(b->Panels()->GetItem(0), first);
    // Caught by hand because the message is checked as well as the type.
    try {
        first->SetControl(Form());
        FAIL() << "a parent of the bar went into a panel";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can't insert own parent");
    }
    // The refusal comes before anything is stored, so the panel stays empty.
    EXPECT_EQ(first->Control(), nullptr);
}

TEST_F(StatusBar, AChildPlacedInTheBarGetsAPanel) {
    auto* b = Bar(300);
    Panel(b, 100);
    auto* edit = new TEdit(Form());
    edit->SetParent(b);
    // The new panel is added behind the one that was there.
    ASSERT_EQ(b->Panels()->Count(), 2);
    TZoStatusPanel* p = b->Panels()->GetItem(1);
    EXPECT_EQ(p->Control(), edit);
    EXPECT_EQ(edit->BoundsRect(), b->GetPanelClientRect(p));
    edit->SetParent(Form());
    EXPECT_EQ(b->Panels()->Count(), 1) << "taken out, its panel goes";
    edit->SetParent(b);
    ASSERT_EQ(b->Panels()->Count(), 2);
    // The tie is looser in this direction: losing the control frees the panel, but losing the
    // panel leaves the control in the bar.
    delete b->Panels()->GetItem(1);
    EXPECT_EQ(edit->Parent(), b) << "freeing the panel lets the control be";
    // Sets the state a bar has while a form is read. A panel made now would double the one that
    // comes from the stream.
    b->SetComponentState(b->ComponentState() | csLoading);
    auto* loaded = new TEdit(Form());
    loaded->SetParent(b);
    EXPECT_EQ(b->Panels()->Count(), 1) << "a bar being read has its panels streamed";
}

TEST_F(StatusBar, BadPanelIndexesRaiseTheCollectionsError) {
    auto* b = Bar(300);
    Panel(b, 100);
    // With one panel, 0 is the sole valid index; 1 is the first one past the end.
    for (int i : {-1, 1, 100}) {
        EXPECT_THROW(b->GetPanelRect(i), EListError) << i;
        EXPECT_THROW(b->Panels()->GetItem(i), EListError) << i;
        // Painting is lenient where the accessors raise.
        b->PaintPanel(i);  // painting one that is not there does nothing
    }
}

TEST_F(StatusBar, AssignFindsTheControlByNameOnTheBarsOwner) {
    auto* b = Bar(300);
    auto* edit = new TEdit(Form());
    // The name is what Assign searches for, so an unnamed control could not be found again.
    edit->SetName("Clock");
    edit->SetParent(b);
    // Values unlike those a new panel has, so that a property Assign forgets would show.
    TZoStatusPanel* source = Panel(b, 77, 40, 9);
    source->SetText(u"abc");
    source->SetControl(edit);
    source->SetFramed(false);

    // The form owns this bar too, so the search for "Clock" among the owner's components succeeds.
    TZoCustomStatusBar other(Form());
    TZoStatusPanel* copy = other.Panels()->Add();
    copy->Assign(source);
    EXPECT_EQ(copy->Width(), 77);
    EXPECT_EQ(copy->ViewPriority(), 40);
    EXPECT_EQ(copy->StretchPriority(), 9);
    EXPECT_EQ(copy->Text(), u"abc");
    EXPECT_FALSE(copy->Framed());
    EXPECT_EQ(copy->Control(), edit);

    // A bar without an owner has no form to look in: no control, and no failure.
    TZoCustomStatusBar orphan(nullptr);
    TZoStatusPanel* lone = orphan.Panels()->Add();
    lone->Assign(source);
    EXPECT_EQ(lone->Control(), nullptr);
    EXPECT_EQ(lone->Width(), 77);

    TStatusBar plain(nullptr);
    TStatusPanel* sp = plain.Panels()->Add();
    // The plain panel's narrow text has to be converted to the wide text of this library's panel;
    // a character outside ASCII shows that it was decoded and not copied byte by byte.
    sp->SetText("한");
    sp->SetWidth(33);
    // The source is of another class here, and its width of 33 replaces the 77 from the assignment
    // before.
    lone->Assign(sp);
    EXPECT_EQ(lone->Text(), u"한");
    EXPECT_EQ(lone->Width(), 33);
}

// ---- The size grip -----------------------------------------------------------------------

class StatusBarGrip : public StatusBar {
protected:
    // A bottom-aligned bar on a form at (100, 100), decorated when asked.
    TZoCustomStatusBar* OnForm(bool decorated) {
        // Replaces the pointer without freeing a form made earlier, so a test that calls this in a
        // loop deletes the old one first.
        form_ = new TForm(nullptr);
        form_->SetBounds(100, 100, 300, 200);
        if (decorated) {
            deco = new TZoCustomForm(form_);
            deco->SetMinimizeApplication(false);
            // A stream would call Loaded after reading the component; one made in code has to be
            // told by hand.
            deco->Loaded();
        }
        auto* b = new TZoCustomStatusBar(form_);
        b->SetParent(form_);
        b->SetAlign(alBottom);
        // One framed panel reaches to the corner, so the grip has to sit inside its frame.
        Panel(b, 100);
        return b;
    }
    // Owned by the form, so the pointer is stale as soon as the form is deleted.
    TZoCustomForm* deco = nullptr;
};

TEST_F(StatusBarGrip, TheGripShowsOnlyInTheCornerOfANormalSizeableForm) {
    for (bool decorated : {false, true}) {
        SCOPED_TRACE(decorated ? "decorated" : "plain");
        // Takes the decorator down with it, which is why both pointers are cleared before the next
        // form.
        delete form_;
        form_ = nullptr;
        deco = nullptr;
        auto* b = OnForm(decorated);
        EXPECT_TRUE(b->IsSizeGripVisible());
        const TRect g = b->GetGripperRect();
        EXPECT_EQ(g.Width(), GetSystemMetrics(SM_CXVSCROLL));
        EXPECT_EQ(g.Height(), GetSystemMetrics(SM_CYVSCROLL));
        // The 3 are the bar's border of 2 and the panel's frame of 1.
        EXPECT_EQ((TPoint{g.Right, g.Bottom}), (TPoint{b->Width() - 3, b->Height() - 3})) << "inside a framed last panel";
        b->SetSizeGrip(false);
        EXPECT_FALSE(b->IsSizeGripVisible());
        b->SetSizeGrip(true);
        b->SetAlign(alTop);
        EXPECT_FALSE(b->IsSizeGripVisible()) << "not in the form's bottom-right corner";
        b->SetAlign(alBottom);
        form_->SetWindowState(wsMaximized);
        EXPECT_FALSE(b->IsSizeGripVisible());
        form_->SetWindowState(wsNormal);
        // The decorator adds two conditions of its own: the form must be sizeable and not rolled
        // up. Each is put back so that the next one is tested alone.
        if (deco) {
            deco->Dragging()->Sizeable = false;
            EXPECT_FALSE(b->IsSizeGripVisible());
            deco->Dragging()->Sizeable = true;
            deco->SetWindowState(kwsRollup);
            EXPECT_FALSE(b->IsSizeGripVisible());
            deco->SetWindowState(kwsNormal);
        }
    }
}

TEST_F(StatusBarGrip, TheGripIsTheDecoratorsBottomRightSizingCorner) {
    auto* b = OnForm(true);
    ASSERT_TRUE(b->IsSizeGripVisible());
    // The grip in window coordinates: the client's place in the window plus the bar's.
    const TRect c = deco->GetClientBounds();
    TRect g = b->GetGripperRect();
    // The decorator counts from the window's corner and the grip rectangle from the bar's, so both
    // offsets are added before the hit test.
    OffsetRect(g, c.Left + b->Left(), c.Top + b->Top());
    const TPoint mid{(g.Left + g.Right) / 2, (g.Top + g.Bottom) / 2};
    // 10 is the code the decorator gives for the grip and keeps in DownCode while it sizes.
    EXPECT_EQ(deco->GetHitTest(mid.X, mid.Y), 10);
    EXPECT_NE(deco->GetHitTest(g.Left - 30, mid.Y), 10);
    // The same point must lose the code, which shows that the answer follows the bar's present
    // state.
    b->SetSizeGrip(false);
    EXPECT_NE(deco->GetHitTest(mid.X, mid.Y), 10);
    b->SetSizeGrip(true);

    // A press on the grip starts the decorator's sizing from that corner.
    const TRect bg = b->GetGripperRect();
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(bg.Left + 3, bg.Top + 3));
    EXPECT_EQ(deco->DownCode(), 10);
    // The pointer stays with the bar it was pressed on; the form follows it.
    deco->Gravitation()->SetEnabled(false);
    const TRect before = form_->BoundsRect();
    // The first step goes sideways only. The bar sits at the bottom of the form, so growing the
    // height first would move it and change what the next bar coordinates mean.
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(bg.Left + 13, bg.Top + 3));
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(bg.Left + 23, bg.Top + 33));
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(bg.Left + 23, bg.Top + 33));
    // The size follows the distance from the press: 23 - 3 is 20 and 33 - 3 is 30. The 10 of the
    // first step are not added again.
    EXPECT_EQ(form_->BoundsRect(), (TRect{before.Left, before.Top, before.Right + 20, before.Bottom + 30}));
    EXPECT_EQ(deco->DownCode(), 0);

    // The form has grown, so the grip has moved and its rectangle is read again.
    const TRect moved = b->GetGripperRect();
    b->Perform(WM_MOUSEMOVE, 0, MakeLParam(moved.Left + 3, moved.Top + 3));
    EXPECT_EQ(b->Cursor(), crSizeNWSE);
    b->Perform(WM_MOUSEMOVE, 0, MakeLParam(10, 10));
    EXPECT_EQ(b->Cursor(), crDefault);
    // The moves after the release changed the cursor but not the form: sizing has ended.
    EXPECT_EQ(form_->BoundsRect(), (TRect{before.Left, before.Top, before.Right + 20, before.Bottom + 30}));
}

TEST_F(StatusBarGrip, WithoutADecoratorTheGripStartsNothing) {
    auto* b = OnForm(false);
    ASSERT_TRUE(b->IsSizeGripVisible());
    const TRect bounds = form_->BoundsRect();
    const TRect g = b->GetGripperRect();
    b->Perform(WM_MOUSEMOVE, 0, MakeLParam(g.Left + 3, g.Top + 3));
    EXPECT_EQ(b->Cursor(), crSizeNWSE) << "the grip still shows its cursor";
    b->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(g.Left + 3, g.Top + 3));
    // A drag of 37 pixels each way would be plain to see if anything sized the form.
    b->Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(g.Left + 40, g.Top + 40));
    b->Perform(WM_LBUTTONUP, 0, MakeLParam(g.Left + 40, g.Top + 40));
    EXPECT_EQ(form_->BoundsRect(), bounds);
}

// ---- Painting ------------------------------------------------------------------------------

TEST_F(StatusBar, PanelsPaintTheirFrameTextAndTheGrip) {
    Form(300, 200);
    auto* b = new TZoCustomStatusBar(Form());
    b->SetParent(Form());
    b->SetAlign(alBottom);
    TZoStatusPanel* p = Panel(b, 120);
    p->SetText(u"MMMM");
    // 3 pixels with a frame leave one column inside, so the text has to be painted into next to no
    // room.
    TZoStatusPanel* narrow = Panel(b, 3);
    narrow->SetText(u"text in no room");
    // The last panel has neither frame nor text, so marks found in the grip's rectangle come from
    // the grip.
    Panel(b, 60)->SetFramed(false);
    Paint(b);
    const TRect r = b->GetPanelRect(0);
    // Sunken means dark at the top left and light at the bottom right.
    EXPECT_EQ(At(r.Left, r.Top), Sys(clBtnShadow)) << "sunken frame";
    EXPECT_EQ(At(r.Right - 1, r.Bottom - 1), Sys(clBtnHighlight));
    EXPECT_EQ(At(r.Left + 50, 1), Sys(clBtnFace)) << "the bar's own border";
    // The text: ink inside the first panel, within the text's width.
    auto marked = [](TColor c) { return c != Sys(clBtnFace); };
    // Shrinks the rectangle by one pixel on each side so the frame lines are not counted as text.
    auto ink = [&](const TRect& in) {
        return CountPixels({in.Left + 1, in.Top + 1, in.Right - 1, in.Bottom - 1}, marked);
    };
    EXPECT_GT(ink(r), 10);
    // Four letters end before 60 pixels, so ink beyond them would mean text spilling over.
    EXPECT_EQ(ink({r.Left + 60, r.Top, r.Right, r.Bottom}), 0);
    // The grip's diagonal lines in the bottom-right corner.
    const TRect g = b->GetGripperRect();
    const int lines = CountPixels(g, marked);
    EXPECT_GT(lines, 5);

    int drawn = 0;
    TRect drawnRect;
    p->SetStyle(psOwnerDraw);
    b->OnDrawPanel = [&](TZoCustomStatusBar*, TZoStatusPanel* q, const TRect& rr) {
        // Counts calls for this panel alone; the other two keep their own style and must not reach
        // the handler.
        drawn += q == p;
        drawnRect = rr;
    };
    Paint(b);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(drawnRect, r);
}

}  // namespace
