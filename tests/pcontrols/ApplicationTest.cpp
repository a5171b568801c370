// The application's event loop, the main form, hints and pop-up menus.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

#include <unistd.h>

namespace {
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* owner) : TForm(owner) {
        SetCaption("zevuvirovuv");
        // The handler is set in the constructor, so created reaches 1 only if the event fires
        // after construction, not from within the base class constructor.
        OnCreate = [this](TObject*) { ++created; };
    }
    int created = 0;
};

// Runs a test against its own application object: Terminate cannot be taken back.
class TOwnApplication {
public:
    // saved_ is declared before app_, so the global pointer is read before the new application is
    // constructed. Keep the members in that order.
    TOwnApplication() : saved_(Application), app_(nullptr) { Application = &app_; }
    // The body runs before the members are destroyed, so the global already points to the earlier
    // application again while app_ and the forms it owns go away.
    ~TOwnApplication() { Application = saved_; }
    TApplication& App() { return app_; }

private:
    TApplication* saved_;
    TApplication app_;
};
}  // namespace

using App = ControlsTest;

TEST_F(App, RunShowsTheMainFormAndClosingItEndsTheLoop) {
    TOwnApplication own;
    TApplication& app = own.App();
    TMainForm* main = nullptr;
    app.CreateForm(main);
    auto* second = app.CreateForm<TMainForm>();
    EXPECT_EQ(app.MainForm(), main);  // the first form created
    EXPECT_EQ(main->created, 1);
    EXPECT_EQ(second->created, 1);
    EXPECT_EQ(main->Owner(), &app);

    int ticks = 0;
    bool shownWhileRunning = false;
    // Run blocks until the program ends, so the checks that need a running loop have to be made
    // from a timer. Its owner is the main form.
    auto* timer = new TTimer(main);
    timer->SetInterval(5);
    timer->OnTimer = [&](TObject*) {
        ++ticks;
        // Read before Close, which would hide the form. ticks stays at 1 because the loop ends
        // before the timer can fire again.
        shownWhileRunning = main->Visible();
        main->Close();  // the main form closing ends the program
    };
    app.Run();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(shownWhileRunning);
    app.Run();  // terminated: returns at once
    EXPECT_FALSE(app.ExeName().empty());
}

TEST_F(App, TerminateEndsModalLoopsWithCancel) {
    TOwnApplication own;
    auto* dialog = new TForm(&own.App());
    TTimer timer(nullptr);
    timer.SetInterval(5);
    timer.OnTimer = [&](TObject*) {
        // Switched off first so that Terminate is called once. ShowModal blocks below, and this
        // tick inside its loop is what lets it return.
        timer.SetEnabled(false);
        own.App().Terminate();
    };
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
}

TEST_F(App, HintsFollowTheMouseIntoTheApplication) {
    TForm* form = Form(200, 100, true);
    auto* edit = Child<TEdit>(form, 0, 0, 100, 24);
    edit->SetHint("이름|학생의 이름을 입력합니다");
    std::vector<AnsiString> hints;
    // Collects the hint at each firing: entering the edit gives the long part after the bar, and
    // leaving it gives an empty text.
    Application->OnHint = [&](TObject*) { hints.push_back(Application->Hint()); };
    qtdrv::MouseEnter(edit);
    qtdrv::MouseLeave(edit);
    // The handler refers to the local vector and the application outlives this test, so it must be
    // removed before the function returns.
    Application->OnHint = nullptr;
    EXPECT_EQ(hints, (std::vector<AnsiString>{"학생의 이름을 입력합니다", ""}));
    EXPECT_EQ(GetShortHint(edit->Hint()), "이름");
    // Without a bar the whole text serves as the long hint.
    EXPECT_EQ(GetLongHint("같음"), "같음");
}

TEST_F(App, RightClickPopsUpTheControlsMenu) {
    TForm* form = Form(200, 100, true);
    auto* panel = Child<TPanel>(form, 0, 0, 100, 50);
    auto* popup = new TPopupMenu(form);
    auto* copy = new TMenuItem(form);
    copy->SetCaption("복사");
    auto* paste = new TMenuItem(form);
    paste->SetCaption("붙여넣기");
    popup->Items()->Add(copy);
    popup->Items()->Add(paste);
    panel->SetPopupMenu(popup);
    int popups = 0, pasted = 0;
    TComponent* from = nullptr;
    popup->OnPopup = [&](TObject*) {
        ++popups;
        from = popup->PopupComponent();
    };
    paste->OnClick = [&](TObject*) { ++pasted; };
    TTimer timer(nullptr);
    timer.SetInterval(5);
    bool chosen = false;
    // The right button's release does not return while the menu is open, so the choice has to come
    // from a timer that fires inside the menu's own loop.
    timer.OnTimer = [&](TObject*) {
        timer.SetEnabled(false);
        // Index 1 is the second item added, paste, which is why pasted rises to 1.
        chosen = qtdrv::ChooseFromOpenPopup(1);
    };
    qtdrv::MousePress(panel, 10, 10, qtdrv::Right);
    qtdrv::MouseRelease(panel, 10, 10, qtdrv::Right);  // returns when the menu has closed
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(from, panel);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(pasted, 1);

    delete popup;  // the control forgets a freed menu
    EXPECT_EQ(panel->PopupMenu(), nullptr);
}

TEST_F(App, CheckAndRadioButtonsAndListBoxes) {
    TForm* form = Form(300, 200, true);
    auto* check = Child<TCheckBox>(form, 0, 0, 97, 17);
    auto* r1 = Child<TRadioButton>(form, 0, 20, 100, 17);
    auto* r2 = Child<TRadioButton>(form, 0, 40, 100, 17);
    int checkClicks = 0, radioClicks = 0;
    check->OnClick = [&](TObject*) { ++checkClicks; };
    r1->OnClick = r2->OnClick = [&](TObject*) { ++radioClicks; };
    // Checking from code counts as the first click and the mouse click, which unchecks the box, as
    // the second.
    check->SetChecked(true);  // from code: OnClick too, as the class library does
    qtdrv::Click(check, 3, 8);
    EXPECT_FALSE(check->Checked());
    EXPECT_EQ(checkClicks, 2);

    // Checking r1 from code makes one click and clicking r2 the second. Neither r1 losing its
    // check nor the repeated click on r2 fires OnClick, so the total stays at 2.
    r1->SetChecked(true);
    qtdrv::Click(r2, 3, 8);
    EXPECT_FALSE(r1->Checked());
    EXPECT_TRUE(r2->Checked());
    // Asks the window's own state, which has to follow the property when another button of the
    // group takes the check.
    EXPECT_FALSE(qtdrv::WidgetChecked(r1));
    qtdrv::Click(r2, 3, 8);  // clicking the checked one leaves it checked
    EXPECT_TRUE(r2->Checked());
    EXPECT_EQ(radioClicks, 2);

    auto* list = Child<TListBox>(form, 120, 0, 100, 100);
    list->Items()->Add("1반");
    list->Items()->Add("2반");
    list->Items()->Add("3반");
    list->SetItemIndex(2);
    EXPECT_TRUE(list->Selected(2));
    // Item 2 stays selected through the switch to multiple selection, so adding item 0 makes two.
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    EXPECT_EQ(list->SelCount(), 2);
    // With three items the valid indexes are 0 to 2, and 3 raises the list error.
    EXPECT_THROW(list->Selected(3), EListError);
    // The index and the selections must outlive the window, so they are read again after it is
    // destroyed.
    list->DestroyHandle();
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_TRUE(list->Selected(0));
}

TEST_F(App, LabelsAndImagesSizeThemselves) {
    TForm* form = Form();
    auto* label = Child<TLabel>(form, 100, 10, 10, 10);
    label->SetCaption("가");
    int shortWidth = label->Width();
    label->SetCaption("가나다라마바사");
    EXPECT_GT(label->Width(), shortWidth);
    EXPECT_GT(label->Height(), 5);
    // Right-aligned, the label grows to the left.
    label->SetAlignment(taRightJustify);
    // The right edge is measured with the long caption. When the text shrinks that edge stays put
    // and Left moves instead.
    int right = label->Left() + label->Width();
    label->SetCaption("가");
    EXPECT_EQ(label->Left() + label->Width(), right);

    auto* image = Child<TImage>(form, 0, 0, 40, 40);
    TBitmap pic(10, 10, pf24bit);
    pic.Canvas()->Brush()->SetColor(clRed);
    pic.Canvas()->FillRect(Rect(0, 0, 10, 10));
    image->Picture()->SetBitmap(&pic);
    // Centred, the 10 x 10 picture starts at (40 - 10) / 2 = 15 and covers 15 to 24 both ways, so
    // (20, 20) is red and (5, 5) is not. Stretching then makes it cover both points.
    image->SetCenter(true);
    TBitmap out(40, 40, pf24bit);
    form->PaintTo(out.Canvas(), 0, 0);
    EXPECT_EQ(ColorToRGB(out.Canvas()->Pixels(20, 20)), ColorToRGB(clRed));
    EXPECT_NE(ColorToRGB(out.Canvas()->Pixels(5, 5)), ColorToRGB(clRed));
    image->SetStretch(true);
    form->PaintTo(out.Canvas(), 0, 0);
    EXPECT_EQ(ColorToRGB(out.Canvas()->Pixels(5, 5)), ColorToRGB(clRed));
    // AutoSize takes the picture's own size even though Stretch is still on, so the control
    // shrinks from 40 x 40 to 10 x 10.
    image->SetAutoSize(true);
    EXPECT_EQ(image->BoundsRect(), Bounds(0, 0, 10, 10));
}

TEST_F(App, TheScreenKnowsTheActiveForm) {
    TForm* a = Form(200, 100, true);
    auto* b = new TForm(nullptr);
    int changes = 0, activations = 0, deactivations = 0;
    Screen->OnActiveFormChange = [&](TObject*) { ++changes; };
    // Lets the first form's pending activation settle before the handlers that count the switch to
    // b are attached.
    qtdrv::ProcessEvents();
    a->OnDeactivate = [&](TObject*) { ++deactivations; };
    b->OnActivate = [&](TObject*) { ++activations; };
    b->Show();
    qtdrv::ProcessEvents();  // activation comes from the window system
    EXPECT_EQ(Screen->ActiveForm(), b);
    EXPECT_TRUE(b->Active());
    EXPECT_FALSE(a->Active());
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(deactivations, 1);
    // The first form's activation may be counted too, as the handler was set before those events
    // ran, so the exact number is left open.
    EXPECT_GE(changes, 1);
    delete b;  // a freed active form leaves the screen
    // The freed pointer is compared as an address and never dereferenced.
    EXPECT_NE(Screen->ActiveForm(), b);
    Screen->OnActiveFormChange = nullptr;
    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->FormCount(), 0);
}

// Screen->ActiveControl is the control with the focus, however the focus moved there (from
// code, Tab, a click); OnActiveControlChange fires once per change, after the form's
// OnEnter, and a freed control never stays the active one.
TEST_F(App, TheScreenFollowsTheFocusedControl) {
    TForm* form = Form(300, 200, true);
    auto* a = Child<TEdit>(form, 0, 0, 100, 24);
    auto* b = Child<TEdit>(form, 0, 30, 100, 24);
    auto* c = Child<TButton>(form, 0, 60, 75, 25);
    qtdrv::ProcessEvents();
    std::vector<TWinControl*> seen;
    TWinControl* enteredFirst = nullptr;
    // Records what the screen reports while b is being entered. That is still a, since the screen
    // changes after the form's OnEnter.
    b->OnEnter = [&](TObject*) { enteredFirst = Screen->ActiveControl(); };
    Screen->OnActiveControlChange = [&](TObject* sender) {
        EXPECT_EQ(sender, Screen);
        seen.push_back(Screen->ActiveControl());
    };

    a->SetFocus();
    EXPECT_EQ(Screen->ActiveControl(), a);
    // Drops the changes that led to a, so the list below starts from a known focus: SetFocus gives
    // b, Tab moves on to c, and the press brings back a.
    seen.clear();
    b->SetFocus();
    b->SetFocus();  // no change: nothing fires
    qtdrv::SendKey(b, qtdrv::Key_Tab, "\t");
    a->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));  // a press takes the focus
    a->Perform(WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(seen, (std::vector<TWinControl*>{b, c, a}));
    EXPECT_EQ(Screen->ActiveControl(), a);
    EXPECT_EQ(enteredFirst, a) << "OnEnter runs before the screen follows";

    b->SetFocus();
    EXPECT_EQ(Screen->ActiveControl(), b);
    // Cleared right before the delete, so seen holds just the changes the deletion causes, and
    // none of them may name the dying control.
    seen.clear();
    delete b;  // the focus leaves with it
    qtdrv::ProcessEvents();
    EXPECT_NE(Screen->ActiveControl(), b);
    for (TWinControl* s : seen) EXPECT_NE(s, b);
    Screen->OnActiveControlChange = nullptr;
}

// A long wait on the window's thread (a converter run for an import) keeps the windows painted
// and the timers going through what it hands the paint messages.
TEST_F(App, PaintMessagesPaintTheWindowsAndRunTheTimers) {
    TForm* form = Form(200, 100, true);
    auto* box = Child<TPaintBox>(form, 0, 0, 50, 50);
    int paints = 0, ticks = 0;
    box->OnPaint = [&](TObject*) { ++paints; };
    // Handles the first paint now, so that the count taken as before does not depend on when the
    // window appeared.
    qtdrv::ProcessEvents();
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer([&](TObject*) { ++ticks; });
    const int before = paints;
    // This only marks the box as needing a paint. The sleep that follows runs no events but lets
    // the 1 ms timer fall due, so the single ProcessPaintMessages call has to do both the painting
    // and the tick.
    box->Invalidate();
    ::usleep(20000);
    Application->ProcessPaintMessages();
    EXPECT_GT(paints, before);
    EXPECT_GT(ticks, 0);
}
