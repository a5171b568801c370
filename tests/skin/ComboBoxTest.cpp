// The self-drawn combo box: dropping the list down (below or above), closing it by Escape,
// Enter, a click on an item or a click outside, OnAllowChange, keys in both styles, the
// wheel, auto-complete on its timer, the button through the non-client hit test, the face of
// a pick-only combo box, and a stale current item or a freed drop-down window.
#include "platform/controls/ExtCtrls.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoComboBox.h"
#include "skin/ZoUtils.h"
#include "tests/skin/SkinFixture.h"

namespace {

// Builds a ten-item combo box on a real form and drives it through synthetic input, window
// messages and direct calls, then checks its item, text and drop-down state. The tests lean on one
// shared idea: a single list box belongs to the combo box, moves into a separate popup window
// while dropped down and moves back on closing. The global ActiveComboBox names the combo box
// whose list is down and is null again once it closes. Keys sent to the open list change the
// list's item first; the combo box takes that item over on Enter or on a permitted click.
class ComboBox : public SkinControlsTest, protected ControlPicture {
protected:
    // The items go in before the style, because switching to kcsDropDownList with no current item
    // picks item 0. The Alt+Down and wheel tests count on starting there.
    TZoComboBox* Make(TZoComboStyle style = kcsDropDown, int top = 10) {
        auto* c = Child<TZoComboBox>(Form(400, 300, true), 10, top, 150, 21);
        c->Items()->SetCommaText("alpha,beta,gamma,delta,epsilon,zeta,eta,theta,iota,kappa");
        c->SetComboStyle(style);
        c->OnDropDown = [this](TObject*) { ++drops; };
        c->OnCloseUp = [this](TObject*) { ++closes; };
        return c;
    }
    // The list box's row i in its own coordinates (rows of the combo's 15 pixels under a
    // 2-pixel frame).
    static int Row(int i) { return 2 + 15 * i + 7; }
    int drops = 0, closes = 0;
};

TEST_F(ComboBox, TheListDropsBelowOrAboveWithinTheWorkArea) {
    auto* c = Make();
    const TRect work = GetRectOfMonitorContainingPoint(c->ClientToScreen({0, 0}), true);
    // Ten items are loaded but eight rows show, so the list is 8 x 15 = 120 pixels high and its
    // window 124 with the 2-pixel frame above and below.
    const int listHeight = 8 * 15;
    struct Case {
        int screenTop;  // where the combo box is put, in screen coordinates
        // At work.Bottom - 30 the 21-pixel combo box leaves 9 pixels beneath it, far less than the
        // 124 needed, so the list must go above. At work.Top + 20 it has room below.
        bool above;
    } cases[] = {{work.Top + 20, false}, {work.Bottom - 30, true}};
    for (const Case& k : cases) {
        const TPoint origin = Form()->ClientToScreen({0, 0});
        // Moves the form by the gap between the wanted and the present screen position of the
        // combo box, which rides along as a child. From 200 to a wanted 20, the form goes up by
        // 180.
        Form()->SetBounds(Form()->Left(), Form()->Top() + (k.screenTop - c->ClientToScreen({0, 0}).Y), 400, 300);
        ASSERT_EQ(c->ClientToScreen({0, 0}).Y, k.screenTop) << origin.Y;
        c->ButtonClick();
        TZoComboWindow* w = c->DropDownWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(c->DroppedDown());
        EXPECT_EQ(w->Width(), c->Width());
        EXPECT_EQ(w->Height(), listHeight + 4) << "the rows and the list's frame";
        EXPECT_EQ(w->Left(), c->ClientToScreen({0, 0}).X);
        if (k.above) EXPECT_EQ(w->Top() + w->Height(), k.screenTop) << "it ends at the combo box's top";
        else EXPECT_EQ(w->Top(), k.screenTop + c->Height());
        EXPECT_EQ(c->ListBox()->Parent(), w);
        c->DoCloseComboBox();
        EXPECT_FALSE(c->DroppedDown());
    }
}

TEST_F(ComboBox, EscapeEnterAndAClickOutsideCloseTheList) {
    auto* c = Make();
    c->SetItemIndex(1);
    // This pointer stays good through all the openings and closings below, since the same list box
    // is moved between parents and not created again.
    TZoCustomListBox* l = c->ListBox();
    c->ButtonClick();
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(ActiveComboBox, c);
    EXPECT_EQ(l->ItemIndex(), 1);
    EXPECT_TRUE(l->Selected(1));
    EXPECT_TRUE(qtdrv::PopupOpen());
    qtdrv::SendKey(l, qtdrv::Key_Down, "");
    qtdrv::SendKey(l, qtdrv::Key_Escape, "");
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), 1) << "Escape keeps the old item";
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ActiveComboBox, nullptr);
    EXPECT_EQ(l->Parent(), c) << "the list is back in the combo box";
    EXPECT_FALSE(l->Visible());

    // Reopening starts from the combo box's item 1, not from item 2 where the cancelled move left
    // the list. One Down therefore gives 2; a leftover position would give 3.
    c->ButtonClick();
    qtdrv::SendKey(l, qtdrv::Key_Down, "");
    qtdrv::SendKey(l, qtdrv::Key_Return, "");
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(c->ItemIndex(), 2) << "Enter takes the list's current item";
    EXPECT_EQ(c->WideText(), u"gamma");

    c->ButtonClick();
    qtdrv::SendKey(l, qtdrv::Key_Down, "");
    // The point is in the form's client area, clear of the combo box (x 10 to 160, y 10 to 31) and
    // of a list dropped below it, which ends at y 155.
    qtdrv::WindowClick(Form(), 300, 250);
    EXPECT_FALSE(qtdrv::PopupOpen());
    EXPECT_FALSE(c->DroppedDown()) << "a click outside closes the list";
    EXPECT_EQ(c->ItemIndex(), 2) << "without a change";
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(ActiveComboBox, nullptr);
}

TEST_F(ComboBox, AClickOnAnItemChoosesItUnlessOnAllowChangeSaysNo) {
    for (bool allow : {true, false}) {
        auto* c = Make();
        c->SetItemIndex(0);
        int asked = 0, listClicks = 0;
        c->OnListBoxClick = [&](TObject*) { ++listClicks; };
        // The handler gets the proposed index and text before the change and answers through the
        // reference parameter. A refusal must leave both item and text as they were.
        c->OnAllowChange = [&](TObject*, int i, const WideString& text, bool& a) {
            ++asked;
            EXPECT_EQ(i, 3);
            EXPECT_EQ(text, u"delta");
            a = allow;
        };
        c->ButtonClick();
        // Row(3) is 2 + 45 + 7 = 54, the middle of the fourth row, which holds "delta".
        qtdrv::Click(c->ListBox(), 30, Row(3));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(listClicks, 1);
        EXPECT_FALSE(c->DroppedDown()) << "closed either way";
        EXPECT_EQ(c->ItemIndex(), allow ? 3 : 0);
        EXPECT_EQ(c->WideText(), allow ? u"delta" : u"alpha");
        delete c;
    }
}

TEST_F(ComboBox, KeysInBothStyles) {
    struct Case {
        TZoComboStyle style;
        Word key;
        unsigned mods;
        // Page keys step by 3 and stop at the ends: 5 goes to 2, but 1 goes to 0. In the editable
        // style Page Down and End leave the item alone, while Up and Down still step it. Nothing
        // wraps round at 0 or 9.
        int from, to;
    } cases[] = {
        {kcsDropDownList, VK_NEXT, 0, 0, 3},  {kcsDropDown, VK_NEXT, 0, 0, 0},
        {kcsDropDownList, VK_PRIOR, 0, 5, 2}, {kcsDropDownList, VK_PRIOR, 0, 1, 0},
        {kcsDropDownList, VK_END, 0, 0, 9},   {kcsDropDown, VK_END, 0, 0, 0},
        {kcsDropDownList, VK_HOME, 0, 6, 0},  {kcsDropDown, VK_DOWN, 0, 4, 5},
        {kcsDropDown, VK_UP, 0, 4, 3},        {kcsDropDown, VK_UP, 0, 0, 0},
        {kcsDropDownList, VK_DOWN, 0, 9, 9},
    };
    for (const Case& k : cases) {
        auto* c = Make(k.style);
        c->SetItemIndex(k.from);
        Key(c, k.key, k.mods);
        EXPECT_EQ(c->ItemIndex(), k.to) << k.style << " key " << k.key << " from " << k.from;
        if (k.style == kcsDropDown) EXPECT_EQ(c->WideText(), cp949::ToWide(c->Items()->Get(k.to)));
        EXPECT_FALSE(c->DroppedDown());
        delete c;
    }
    auto* c = Make(kcsDropDownList);
    Key(c, VK_DOWN, qtdrv::Alt);
    EXPECT_TRUE(c->DroppedDown()) << "Alt+Down drops the list down";
    EXPECT_EQ(c->ItemIndex(), 0) << "and moves nothing";
}

TEST_F(ComboBox, APickOnlyComboBoxShowsItsFirstItemAndPaintsItsFace) {
    auto* c = Make(kcsDropDown);
    // Free text with no current item is the state a pick-only combo box cannot keep, so the style
    // switch below has to replace it with item 0.
    c->SetItemIndex(-1);
    c->SetText(u"typed");
    EXPECT_EQ(c->ItemIndex(), -1);
    c->SetComboStyle(kcsDropDownList);
    EXPECT_EQ(c->ItemIndex(), 0);
    EXPECT_EQ(c->Text(), "alpha");
    EXPECT_TRUE(c->ReadOnly());
    c->SetComboStyle(kcsDropDown);
    EXPECT_FALSE(c->ReadOnly()) << "the saved ReadOnly comes back";
    c->SetComboStyle(kcsDropDownList);
    const TRect face = c->GetEditRect();
    const TRect button = c->GetButtonRect();
    EXPECT_EQ(button.Left, face.Right + 2);
    Paint(c);
    EXPECT_EQ(At((face.Left + face.Right) / 2, face.Top + 1), Sys(clWindow));
    EXPECT_EQ(At(button.Left + 3, button.Top + 3), Sys(clBtnFace));
    c->Perform(CM_ENTER);
    Paint(c);
    EXPECT_EQ(At(face.Right - 3, face.Top + 3), Sys(clHighlight)) << "focused, the face looks selected";
    EXPECT_FALSE(c->ListBox()->Selected(0)) << "the list's own flag is put back";
}

TEST_F(ComboBox, TheButtonIsANonClientPart) {
    auto* c = Make(kcsDropDown);
    const TRect b = c->GetButtonRect();
    const TPoint in{(b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2};
    const TPoint s = c->ClientToScreen(in);
    // WM_NCHITTEST carries screen coordinates, whereas the mouse messages further down carry
    // client ones; hence the two points, s and in, for the same spot.
    EXPECT_EQ(c->Perform(WM_NCHITTEST, 0, MakeLParam(s.X, s.Y)), HTMINBUTTON);
    const TPoint e = c->ClientToScreen({c->GetEditRect().Left + 2, c->GetEditRect().Top + 2});
    EXPECT_EQ(c->Perform(WM_NCHITTEST, 0, MakeLParam(e.X, e.Y)), HTCLIENT);
    c->Perform(WM_MOUSEMOVE, 0, MakeLParam(in.X, in.Y));
    EXPECT_TRUE(c->ButtonHot());
    c->Perform(WM_MOUSEMOVE, 0, MakeLParam(10, 5));
    EXPECT_FALSE(c->ButtonHot());
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(in.X, in.Y));
    EXPECT_TRUE(c->ButtonPressed());
    EXPECT_TRUE(c->DroppedDown());
    c->DoCloseComboBox();
    EXPECT_FALSE(c->ButtonPressed()) << "cleared when the list closes";
    // Here e is a screen point, so the client origin is subtracted to get back a client x, 2
    // pixels inside the edit area.
    c->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(e.X - c->ClientToScreen({0, 0}).X, 8));
    EXPECT_FALSE(c->DroppedDown()) << "a press on the text of an editable combo box only edits";
}

TEST_F(ComboBox, TheWheelStepsTheCurrentItem) {
    auto* c = Make(kcsDropDownList);
    int changes = 0;
    c->OnChange = [&](TObject*) { ++changes; };
    struct Case {
        // The turns run on one combo box, so each starts where the last ended: 0 to 1, two steps
        // to 3, back to 2, five steps up held at 0. The half notch of -60 moves nothing.
        int delta, to;
    } cases[] = {{-120, 1}, {-240, 3}, {120, 2}, {600, 0}, {-60, 0}};
    for (const Case& k : cases) {
        c->Perform(WM_MOUSEWHEEL, WPARAM(MakeLParam(0, k.delta)), 0);
        EXPECT_EQ(c->ItemIndex(), k.to) << k.delta;
    }
    EXPECT_GE(changes, 5) << "a pick-only combo box reports each turn";
}

TEST_F(ComboBox, AutoCompleteFillsInTheRestAfterItsTimer) {
    auto* c = Make();
    c->Items()->SetCommaText("apple,apricot,Banana");
    c->Items()->Add(cp949::FromWide(u"ΔΕΛΤΑ"));
    c->SetAutoComplete(true);
    c->SetItemIndex(-1);
    c->SetText(WideString());
    // Calling DoTimer by hand avoids waiting for the interval. Here it uses up the timer run left
    // by SetText, so what follows comes from InsertText alone.
    c->DoTimer();
    TTimer* t = c->AutoCompleteTimer();
    EXPECT_EQ(t->Interval(), 100u);
    c->InsertText(u"ap");
    EXPECT_TRUE(t->Enabled()) << "each change starts the timer";
    EXPECT_EQ(c->WideText(), u"ap") << "nothing before it fires";
    c->DoTimer();
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(c->WideText(), u"apple");
    // The added "ple" is left selected after the typed "ap", so further typing replaces it.
    // "apple" wins over "apricot", which also matches but stands later.
    EXPECT_EQ(c->GetSelStart(), 2);
    EXPECT_EQ(c->GetSelLength(), 3);
    c->Perform(WM_KEYDOWN, VK_BACK, 0);
    EXPECT_EQ(c->WideText(), u"ap");
    c->DoTimer();
    EXPECT_EQ(c->WideText(), u"ap") << "no completion after a deletion";
    struct Case {
        const char16_t* typed;
        // Matching ignores case, Greek letters included, and the result takes the item's own
        // spelling: "b" becomes "Banana". Text that matches no item stays as typed.
        const char16_t* completed;
    } cases[] = {{u"b", u"Banana"}, {u"δε", u"ΔΕΛΤΑ"}, {u"x", u"x"}};
    for (const Case& k : cases) {
        c->SetText(WideString());
        c->DoTimer();
        c->InsertText(k.typed);
        c->DoTimer();
        EXPECT_EQ(c->WideText(), WideString(k.completed)) << cp949::FromWide(k.typed);
    }
}

TEST_F(ComboBox, AStaleCurrentItemReadsAsNone) {
    auto* c = Make(kcsDropDownList);
    c->SetItemIndex(4);
    c->Items()->Clear();
    EXPECT_EQ(c->ItemIndex(), -1);
    EXPECT_EQ(c->Text(), "");
    Paint(c);
    // Adding an item after the clear must not bring a current item back; the index stays -1 until
    // something is chosen.
    c->Items()->Add("one");
    EXPECT_EQ(c->ItemIndex(), -1);
    c->ButtonClick();
    EXPECT_EQ(c->ListBox()->ItemIndex(), 0) << "item 0 when there is none";
    c->DoCloseComboBox();
}

TEST_F(ComboBox, FreeingTheDropDownWindowKeepsTheList) {
    auto* c = Make();
    TFreeWatcher watch(c->ListBox());
    c->ButtonClick();
    // The window is destroyed while the list is still inside it, so the list has to be handed back
    // to the combo box first or it would be freed with its parent.
    delete c->DropDownWindow();
    EXPECT_EQ(watch.Freed, 0);
    EXPECT_EQ(c->DropDownWindow(), nullptr);
    EXPECT_EQ(c->ListBox()->Parent(), c);
    EXPECT_EQ(ActiveComboBox, nullptr);
    c->ButtonClick();
    EXPECT_TRUE(c->DroppedDown()) << "it drops down again";
    c->ButtonClick();
    EXPECT_EQ(watch.Freed, 0) << "a new drop-down replaces the window, not the list";
    // The combo box owns the list, so its own deletion is what frees it, and exactly once.
    delete c;
    EXPECT_EQ(watch.Freed, 1);
    EXPECT_EQ(ActiveComboBox, nullptr);
}

}  // namespace
