// The library's message dialogs: their layout for several button sets and texts (built and
// left unshown), the results chosen by keys, the global message component's role, and the
// dialogs freed on every exit.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/SystemInfo.h"
#include "platform/graphics/Gdi.h"
#include "platform/testing/QtDriver.h"
#include "skin/ZoButtons.h"
#include "skin/ZoEdit.h"
#include "skin/ZoLabel.h"
#include "skin/ZoMessages.h"
#include "tests/skin/SkinFixture.h"

namespace {

// Tests dialogs in two ways. Build returns one unshown, so its layout and properties can be read
// directly. For the calls that block until the dialog closes, WhileModal queues an action first,
// and that action then runs inside the dialog's own loop, where it can inspect the dialog, send
// keys or set the modal result.
class Messages : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        // The title the tests expect as the caption where the message type has none of its own, as
        // with mtCustom.
        Application->SetTitle("Grades");
    }
    // The caller owns the dialog, which is deleted with the returned pointer, or at once where a
    // test drops the result. A component passed as m must outlive it, so tests declare m first.
    std::unique_ptr<TZoMessageForm> Build(const WideString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                          TZoCustomMessage* m = nullptr) {
        return std::unique_ptr<TZoMessageForm>(ZoCreateMessageDialog(m, text, type, buttons));
    }
    // Gives null for an unknown name or a component that is no button. Most callers use the result
    // unchecked, so ask for buttons that are in the dialog's set.
    static TZoCustomButton* Button(TZoMessageForm* d, const char* name) {
        return dynamic_cast<TZoCustomButton*>(d->FindComponent(name));
    }
    // Keeps the order of the form's component list and skips the icon and label. The layout test
    // relies on this order being left to right.
    static std::vector<TZoCustomButton*> Buttons(TZoMessageForm* d) {
        std::vector<TZoCustomButton*> out;
        for (int i = 0; i < d->ComponentCount(); ++i)
            if (auto* b = dynamic_cast<TZoCustomButton*>(d->Components(i))) out.push_back(b);
        return out;
    }
    // Runs f once a dialog shows, from inside its modal loop (the probe's message is read
    // there; read earlier, it is posted again).
    void WhileModal(const std::function<void()>& f) {
        // Made once and reused by the later cases of a test. The window handle must exist before a
        // message can be posted to it.
        if (!probe_) {
            probe_ = std::make_unique<TProbe>(nullptr);
            probe_->HandleNeeded();
        }
        // The action is copied into the handler because it runs after WhileModal has returned.
        // What the action itself captures by reference must live until the blocking call ends, as
        // the locals of the test do.
        probe_->OnProbe = [this, f] {
            // Tries are counted only while no dialog shows. After 1000 of them the action runs
            // anyway, so a dialog that does not appear fails the action's own assertion instead of
            // reposting the message forever.
            if (ShowingDialog() || ++tries_ > 1000) return f();
            PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
        };
        tries_ = 0;
        PostMessage(probe_->Handle(), WM_PROBE, 0, 0);
    }
    int tries_ = 0;
    // Looks for a dialog that is visible, so one that is still being built, or hidden and not yet
    // freed, does not start the action too early.
    static TZoMessageForm* ShowingDialog() {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* d = dynamic_cast<TZoMessageForm*>(Screen->Forms(i)); d && d->Visible()) return d;
        return nullptr;
    }
    // Counts hidden dialogs too, unlike ShowingDialog, so one that was closed but not freed is
    // still noticed.
    static int DialogCount() {
        int n = 0;
        for (int i = 0; i < Screen->FormCount(); ++i) n += dynamic_cast<TZoMessageForm*>(Screen->Forms(i)) != nullptr;
        return n;
    }
    // Dialog units of the font in pixels, across and down, as the dialogs measure them.
    using TUnits = std::function<int(int)>;
    static std::pair<TUnits, TUnits> DialogUnits(TFont* font) {
        TBitmap measure(1, 1);
        measure.Canvas()->SetFont(font);
        TSize letters{};
        GetTextExtentPoint32(measure.Canvas(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &letters);
        // The average letter width is truncated to a whole pixel first; then a horizontal unit is
        // a quarter of it and a vertical unit an eighth of the text height. With letters 364
        // pixels wide in all, the average is 7 and 30 units are 210 / 4, rounded to 53. The
        // measurements are captured by value, so the functions stay usable after the bitmap is
        // gone.
        return {[=](int n) { return MulDiv(n, letters.cx / 52, 4); }, [=](int n) { return MulDiv(n, letters.cy, 8); }};
    }
    std::unique_ptr<TProbe> probe_;
};

}  // namespace

TEST_F(Messages, LayoutsForButtonSetsAndTexts) {
    const struct {
        const char* what;
        const char16_t* text;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        const char16_t* caption;
        bool icon;
        // Listed as the buttons stand from left to right, not as the set is written: YesToAll,
        // NoToAll, Help comes out as NoToAll, YesToAll, Help.
        std::vector<std::string> names;
        std::vector<std::u16string> captions;
        // Null means that no button may have the role. The comparisons below test for null first,
        // since a std::string cannot be compared with a null pointer.
        const char* defaultButton;
        const char* cancelButton;
    } cases[] = {
        {"confirm", u"Save the scores?", mtConfirmation, {mbYes, mbNo, mbCancel}, u"Confirm", true,
         {"Yes", "No", "Cancel"}, {u"&Yes", u"&No", u"Cancel"}, "Yes", "Cancel"},
        {"custom", u"Done.", mtCustom, {mbOK}, u"Grades", false, {"OK"}, {u"OK"}, "OK", "OK"},
        {"no roles", u"Disk error", mtError, {mbAbort, mbIgnore}, u"Error", true, {"Abort", "Ignore"},
         {u"&Abort", u"&Ignore"}, nullptr, nullptr},
        {"to all", u"Replace?", mtWarning, {mbYesToAll, mbNoToAll, mbHelp}, u"Warning", true,
         {"NoToAll", "YesToAll", "Help"}, {u"N&o to All", u"Yes to &All", u"&Help"}, nullptr, nullptr},
        {"korean", u"성적 파일을 저장했습니다.", mtInformation, {mbOK, mbCancel}, u"Information", true, {"OK", "Cancel"},
         {u"OK", u"Cancel"}, "OK", "Cancel"},
    };
    // The dialog units of the button font.
    const auto [H, V] = DialogUnits(GlobalMsgComp->ButtonFont());
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto d = Build(k.text, k.type, k.buttons);
        EXPECT_FALSE(d->Visible()) << "returned unshown";
        EXPECT_EQ(d->Decorator()->Caption(), k.caption);
        auto* image = dynamic_cast<TImage*>(d->FindComponent("Image"));
        EXPECT_EQ(image != nullptr, k.icon);
        if (image) EXPECT_EQ(image->BoundsRect(), (TRect{H(30), V(15), H(30) + 32, V(15) + 32}));
        auto* label = dynamic_cast<TZoCustomLabel*>(d->FindComponent("Message"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->Caption(), k.text);
        EXPECT_TRUE(label->WordWrap());
        // With an icon the text moves right by the icon's 32 pixels and a gap of 10 units; without
        // one it starts at the margin.
        EXPECT_EQ(label->Left(), H(30) + (k.icon ? 32 + H(10) : 0));
        EXPECT_EQ(label->Top(), V(15));
        // A single line of text is lower than the icon, so the buttons are placed under whichever
        // of the two is taller.
        const int textHeight = std::max(label->Height(), k.icon ? 32 : 0);
        std::vector<TZoCustomButton*> buttons = Buttons(d.get());
        ASSERT_EQ(buttons.size(), k.names.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            SCOPED_TRACE(k.names[i]);
            TZoCustomButton* b = buttons[i];
            EXPECT_EQ(b->Name(), k.names[i]);
            EXPECT_EQ(b->Caption(), k.captions[i]);
            EXPECT_EQ(b->Default(), k.defaultButton && k.names[i] == k.defaultButton);
            EXPECT_EQ(b->Cancel, k.cancelButton && k.names[i] == k.cancelButton);
            // The buttons of one dialog share a width, and the lower bound of 50 units keeps short
            // captions such as OK from making narrow buttons.
            EXPECT_EQ(b->Width(), buttons[0]->Width());
            EXPECT_GE(b->Width(), H(50));
            EXPECT_EQ(b->Height(), V(14));
            EXPECT_EQ(b->Top(), textHeight + V(15) + V(10));
            // The distance between two left edges less one button width is the gap, 4 units.
            if (i > 0) EXPECT_EQ(b->Left() - buttons[i - 1]->Left() - b->Width(), H(4));
        }
        // The group is centred under the text, the text right of the icon.
        const int left = buttons.front()->Left(), right = d->ClientWidth() - buttons.back()->Left() - buttons.back()->Width();
        // An odd number of spare pixels cannot be halved evenly, so the two sides may differ by
        // one.
        EXPECT_LE(std::abs(left - right), 1);
        const int group = buttons.back()->Left() + buttons.back()->Width() - left;
        // Taking the margin off the label's left leaves the icon and its gap, or 0 without an
        // icon. The wider of that plus the text and the button group sets the width, with a margin
        // on both sides.
        EXPECT_EQ(d->ClientWidth(), std::max(label->Left() - H(30) + label->Width(), group) + 2 * H(30));
        EXPECT_EQ(d->ClientHeight(), textHeight + V(14) + V(10) + 2 * V(15));
    }
}

TEST_F(Messages, ToAllButtonsAnswerNineAndTen) {
    auto d = Build(u"Replace?", mtConfirmation, {mbYes, mbYesToAll, mbNoToAll});
    EXPECT_EQ(Button(d.get(), "YesToAll")->ModalResult(), mrYesToAll);
    EXPECT_EQ(Button(d.get(), "NoToAll")->ModalResult(), mrNoToAll);
    EXPECT_EQ(Button(d.get(), "Yes")->ModalResult(), mrYes);
    // Pins the numbers as well as the link from button to constant: callers see the plain value,
    // and renumbering would pass the checks above.
    EXPECT_EQ(mrYesToAll, 10);
    EXPECT_EQ(mrNoToAll, 9);
}

TEST_F(Messages, ALongMessageWrapsAtHalfTheScreen) {
    std::u16string text;
    // 80 times 5 characters, 400 in all, enough to need several lines at half the screen's width.
    for (int i = 0; i < 80; ++i) text += u"word ";
    auto d = Build(text, mtWarning, {mbOK});
    auto* label = dynamic_cast<TZoCustomLabel*>(d->FindComponent("Message"));
    ASSERT_TRUE(label);
    EXPECT_LE(label->Width(), GetSystemMetrics(SM_CXSCREEN) / 2);
    // The lower bound shows that the text uses the room it is given instead of wrapping into a
    // narrow column.
    EXPECT_GT(label->Width(), GetSystemMetrics(SM_CXSCREEN) / 3);
    auto one = Build(u"word", mtWarning, {mbOK});
    // Line height depends on the font, so a dialog with a single word serves as the measure of one
    // line.
    EXPECT_GE(label->Height(), 3 * dynamic_cast<TZoCustomLabel*>(one->FindComponent("Message"))->Height());
}

TEST_F(Messages, ButtonWidthsAreMeasuredOnceWithTheFirstFont) {
    EXPECT_EQ(MsgDlgButtonWidths[mbOK], 0) << "cleared at start-up";
    // The dialog is dropped at once, but the measured width stays in the global array, where later
    // dialogs find it.
    Build(u"a", mtCustom, {mbOK});
    const int cached = MsgDlgButtonWidths[mbOK];
    EXPECT_GT(cached, 0);
    EXPECT_EQ(MsgDlgButtonWidths[mbCancel], 0) << "only what was asked for";
    TZoCustomMessage big(nullptr);
    big.ButtonFont()->SetSize(30);
    auto d = Build(u"a", mtCustom, {mbOK}, &big);
    EXPECT_EQ(MsgDlgButtonWidths[mbOK], cached) << "not measured again with the bigger font";
    // Not an exact match: a button also has a minimum width in dialog units, which grow with the
    // font while the cached width stays the same.
    EXPECT_GE(Button(d.get(), "OK")->Width(), cached);
    EXPECT_EQ(MsgDlgButtonHeightFactor, 14) << "no visual styles here";
}

TEST_F(Messages, WithoutIconOrGlyphs) {
    TZoCustomMessage m(nullptr);
    m.SetShowIconImage(false);
    m.SetShowButtonGlyph(false);
    auto d = Build(u"Plain", mtError, {mbOK}, &m);
    EXPECT_EQ(d->FindComponent("Image"), nullptr);
    EXPECT_TRUE(Button(d.get(), "OK")->Glyph()->Empty());
    // The same dialog without the component: it has a glyph, so the empty one above comes from the
    // setting and not from the button kind.
    auto withGlyph = Build(u"Plain", mtError, {mbOK});
    EXPECT_FALSE(Button(withGlyph.get(), "OK")->Glyph()->Empty());
}

TEST_F(Messages, KeysChooseTheDefaultAndCancelButtons) {
    // Esc presses the button with the cancel role. That is Cancel where there is one, No in a Yes
    // and No dialog, and OK where it stands alone, which then answers both keys.
    const struct {
        int key;
        TMsgDlgButtons buttons;
        int result;
    } cases[] = {
        {qtdrv::Key_Return, {mbYes, mbNo, mbCancel}, mrYes},
        {qtdrv::Key_Escape, {mbYes, mbNo, mbCancel}, mrCancel},
        {qtdrv::Key_Escape, {mbYes, mbNo}, mrNo},
        {qtdrv::Key_Return, {mbOK}, mrOk},
        {qtdrv::Key_Escape, {mbOK}, mrOk},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.result);
        bool seen = false;
        // Queued before the call because ZoMessageDlg does not return until the dialog closes.
        WhileModal([&] {
            TZoMessageForm* d = ShowingDialog();
            // A failed assertion leaves just this lambda, not the test, which is why the flag is
            // set after it and checked once the call has returned.
            ASSERT_TRUE(d);
            seen = true;
            qtdrv::SendKey(d, k.key, "");
        });
        EXPECT_EQ(ZoMessageDlg(u"Save?", mtConfirmation, k.buttons, 0), k.result);
        EXPECT_TRUE(seen);
        EXPECT_EQ(DialogCount(), 0) << "freed after the call";
    }
}

// As in the system's dialogs, a button's letter alone presses it, from whichever button has
// the focus and in either case; a letter of no button leaves the dialog open.
TEST_F(Messages, AButtonsLetterAlonePressesIt) {
    // The letter, its text and the expected answer. X belongs to no button, and its mrCancel is
    // set by the test itself to close the dialog that stayed open.
    const struct {
        int key;
        const char* text;
        TMsgDlgButtons buttons;
        int result;
    } cases[] = {
        {'N', "n", {mbYes, mbNo, mbCancel}, mrNo},
        {'N', "N", {mbYes, mbNo}, mrNo},
        {'Y', "y", {mbYes, mbNo}, mrYes},
        {'R', "r", {mbAbort, mbRetry, mbIgnore}, mrRetry},
        {'A', "a", {mbYes, mbAll}, mrAll},
        {'X', "x", {mbYes, mbNo, mbCancel}, mrCancel},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        bool stayed = false;
        WhileModal([&] {
            TZoMessageForm* d = ShowingDialog();
            ASSERT_TRUE(d);
            TWinControl* focused = d->ActiveControl();
            EXPECT_TRUE(focused);
            // Keys go to the focused control as they would from a keyboard; the form is a fallback
            // that still lets the case run after the failed expectation.
            qtdrv::SendKey(focused ? focused : d, k.key, k.text);
            stayed = d->ModalResult() == 0;
            // Without this the modal loop would go on waiting and the call below would not return.
            if (stayed) d->SetModalResult(mrCancel);  // the letter pressed nothing: closed here
        });
        EXPECT_EQ(ZoMessageDlg(u"Save?", mtConfirmation, k.buttons, 0), k.result);
        // Reads mrCancel as the mark of a letter that pressed nothing. A new case in which a
        // letter really presses Cancel would need another way to tell the two apart.
        EXPECT_EQ(stayed, k.result == mrCancel);
        EXPECT_EQ(DialogCount(), 0);
    }
}

// A dialog with an edit: the letter is typed into the edit, and pressed as an accelerator
// only from a button.
TEST_F(Messages, ALetterTypesIntoAnEditOfTheDialog) {
    auto d = Build(u"Name?", mtConfirmation, {mbYes, mbNo});
    TZoCustomEdit* edit = GlobalMsgComp ? GlobalMsgComp->CreateEdit(d.get()) : nullptr;
    ASSERT_TRUE(edit);
    // The component creates the edit with the dialog as owner, but it needs a parent as well
    // before it can be shown and take keys.
    edit->SetParent(d.get());
    edit->SetBounds(10, 10, 100, 21);
    d->Show();  // buttons take the focus only on a dialog that shows
    qtdrv::SendKey(edit, 'N', "n");
    EXPECT_EQ(edit->WideText(), u"n");
    // The dialog has a No button, so a result of 0 shows that the letter was used up by the edit
    // and did not press it as well.
    EXPECT_EQ(d->ModalResult(), 0);
    // The same letter sent to the Yes button answers No: the letter decides, not the button that
    // has the focus.
    qtdrv::SendKey(Button(d.get(), "Yes"), 'N', "n");
    EXPECT_EQ(d->ModalResult(), mrNo);
}

TEST_F(Messages, ShowMessagePosPlacesTheLeftOnly) {
    // Both start at a value that fails the checks below, so an action that did not run cannot pass
    // unnoticed.
    int left = -1, top = -1;
    WhileModal([&] {
        TZoMessageForm* d = ShowingDialog();
        ASSERT_TRUE(d);
        left = d->Left();
        top = d->Top();
        EXPECT_EQ(d->Position(), poDefault);
        d->SetModalResult(mrOk);
    });
    ZoShowMessagePos(u"Here", 100, -1);
    EXPECT_EQ(left, 100);
    // The -1 passed for the top is not used as a coordinate: the dialog stands at 0 or lower on
    // the screen.
    EXPECT_GE(top, 0);
}

TEST_F(Messages, ShowMessageFmtFormatsThroughThePlatform) {
    std::u16string shown, caption;
    WhileModal([&] {
        TZoMessageForm* d = ShowingDialog();
        ASSERT_TRUE(d);
        // The texts are copied out here because the dialog is freed before the blocking call
        // returns.
        shown = dynamic_cast<TZoCustomLabel*>(d->FindComponent("Message"))->Caption();
        caption = d->Decorator()->Caption();
        EXPECT_TRUE(Button(d, "OK")->Default());
        EXPECT_TRUE(Button(d, "OK")->Cancel);
        d->SetModalResult(mrOk);
    });
    // Mixes a wide format with a narrow argument for %s; its Korean letter has to arrive intact in
    // the wide text.
    ZoShowMessageFmt(u"%d명 중 %s", 30, "3반");
    EXPECT_EQ(shown, u"30명 중 3반");
    EXPECT_EQ(caption, u"Grades") << "the application's title";
}

TEST_F(Messages, ADialogThatFailsToShowIsFreed) {
    // A component whose buttons show the dialog early: a shown form cannot be made modal.
    class TEager : public TZoCustomMessage {
    public:
        using TZoCustomMessage::TZoCustomMessage;
        TZoCustomButton* CreateButton(TComponent* AOwner) override {
            // Buttons are created with the dialog as owner while it is still being built, so
            // showing the owner here makes the later modal call fail on a form that is already
            // visible.
            if (auto* f = dynamic_cast<TForm*>(AOwner)) f->Show();
            return TZoCustomMessage::CreateButton(AOwner);
        }
    } eager(nullptr);
    EXPECT_THROW(ZoMessageDlg(&eager, u"x", mtError, {mbOK}, 0), EInvalidOperation);
    // The exception left the call before its normal end, so this shows that the dialog is freed on
    // that path too.
    EXPECT_EQ(DialogCount(), 0);
}

TEST_F(Messages, TheGlobalComponentsRole) {
    ASSERT_TRUE(GlobalMsgComp) << "made at start-up";
    EXPECT_EQ(GlobalMsgComp->Owner(), Application);
    EXPECT_EQ(ZoMessageComponent(nullptr), GlobalMsgComp);
    {
        // A component of the program takes the role; the library's default is freed.
        TZoCustomMessage mine(nullptr);
        // The default component is freed by this call, so a pointer to it taken earlier must not
        // be used afterwards.
        mine.SetGlobal(true);
        EXPECT_EQ(GlobalMsgComp, &mine);
        // Another one of the program takes it over: the first stays alive.
        auto other = std::make_unique<TZoCustomMessage>(nullptr);
        // Unlike the library's default, the component that loses the role belongs to the program
        // and must not be deleted; here it is a local on the stack.
        other->SetGlobal(true);
        EXPECT_EQ(GlobalMsgComp, other.get());
        EXPECT_FALSE(mine.Global());
        mine.SetMessageFont(mine.MessageFont());  // still usable
        // Switched off, the role goes to a default made when asked for.
        other->SetGlobal(false);
        // Switching the role off leaves it empty. The new default is made by the next call to
        // ZoMessageComponent, not by SetGlobal.
        EXPECT_EQ(GlobalMsgComp, nullptr);
        TZoCustomMessage* made = ZoMessageComponent(nullptr);
        ASSERT_TRUE(made);
        EXPECT_NE(made, other.get());
        EXPECT_TRUE(made->LibraryMade);
        // A global component that is freed leaves no role behind.
        other->SetGlobal(true);
        other.reset();
        // Freeing the holder clears the global pointer, which would otherwise point to a deleted
        // component.
        EXPECT_EQ(GlobalMsgComp, nullptr);
    }
    // Shut-down frees what the library made and nothing else.
    TZoCustomMessage* def = ZoMessageComponent(nullptr);
    // Asking for the component also fills the emptied role again; tests that use GlobalMsgComp
    // directly need it to be set. The application owns it, so nothing is deleted here.
    EXPECT_EQ(def->Owner(), Application);
}

TEST_F(Messages, TheInputBoxReturnsTheEditedTextOrTheDefault) {
    const struct {
        const char* what;
        std::function<void(TZoCustomEdit*, TZoMessageForm*)> act;
        std::u16string result;
    } cases[] = {
        {"typed Korean, OK",
         [](TZoCustomEdit* e, TZoMessageForm* d) {
             // The default is selected when the box opens, so the typed name replaces it: the
             // result is the name alone, not the default followed by the name.
             qtdrv::CommitTextWide(e, u"김철수");
             qtdrv::SendKey(d, qtdrv::Key_Return, "");
         },
         u"김철수"},
        {"cancelled", [](TZoCustomEdit* e, TZoMessageForm* d) {
             // Changes the edit before cancelling, to show that the default comes back even when
             // other text has been typed.
             qtdrv::CommitTextWide(e, u"x");
             qtdrv::SendKey(d, qtdrv::Key_Escape, "");
         },
         u"3반"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        WhileModal([&] {
            TZoMessageForm* d = ShowingDialog();
            ASSERT_TRUE(d);
            auto* edit = dynamic_cast<TZoCustomEdit*>(d->FindComponent("Edit"));
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->MaxLength(), 255);
            // The default is two characters long, so a selection of 2 covers all of it.
            EXPECT_EQ(edit->GetSelLength(), 2) << "the default comes selected";
            EXPECT_EQ(d->Decorator()->Caption(), u"Class");
            k.act(edit, d);
        });
        EXPECT_EQ(ZoInputBox(u"Class", u"Which class?", u"3반"), k.result);
        EXPECT_EQ(DialogCount(), 0);
    }
}

TEST_F(Messages, TheInputBoxLayout) {
    WhileModal([&] {
        TZoMessageForm* d = ShowingDialog();
        ASSERT_TRUE(d);
        // The units of the dialog's own font.
        const auto [H, V] = DialogUnits(d->Font());
        // The fixed pixels are margins on top of the dialog units: 15 on each side here and 10
        // above and below in the height. Positions therefore carry + 15 across and + 10 down.
        EXPECT_EQ(d->ClientWidth(), H(180) + 30);
        EXPECT_EQ(d->ClientHeight(), V(63) + 20);
        TControl* prompt = dynamic_cast<TControl*>(d->FindComponent("Prompt"));
        TControl* edit = dynamic_cast<TControl*>(d->FindComponent("Edit"));
        TControl* ok = dynamic_cast<TControl*>(d->FindComponent("OK"));
        TControl* cancel = dynamic_cast<TControl*>(d->FindComponent("Cancel"));
        ASSERT_TRUE(prompt && edit && ok && cancel);
        EXPECT_EQ(prompt->Left(), H(8) + 15);
        EXPECT_EQ(prompt->Top(), V(8) + 10);
        EXPECT_EQ(edit->BoundsRect(), (TRect{H(8) + 15, V(19) + 10, H(8) + 15 + H(164), V(19) + 10 + edit->Height()}));
        EXPECT_EQ(ok->BoundsRect(), (TRect{H(38) + 15, V(41) + 10, H(38) + 15 + H(50), V(41) + 10 + V(14)}));
        // Cancel is 30 pixels beyond its units, not the 15 of the other controls, so it does not
        // follow their pattern.
        EXPECT_EQ(cancel->Left(), H(92) + 30);
        EXPECT_TRUE(dynamic_cast<TZoCustomButton*>(ok)->Default());
        EXPECT_TRUE(dynamic_cast<TZoCustomButton*>(cancel)->Cancel);
        d->SetModalResult(mrCancel);
    });
    WideString value = u"x";
    EXPECT_FALSE(ZoInputQuery(u"Name", u"Name?", value));
    // A cancelled query returns false and leaves the caller's string as it was passed in.
    EXPECT_EQ(value, u"x");
}

TEST_F(Messages, TheInputBoxTakesNoMoreThan255Characters) {
    WhileModal([&] {
        TZoMessageForm* d = ShowingDialog();
        ASSERT_TRUE(d);
        auto* edit = dynamic_cast<TZoCustomEdit*>(d->FindComponent("Edit"));
        ASSERT_TRUE(edit);
        // 300 characters in a single commit, so the limit has to cut the text and not just refuse
        // the next key.
        qtdrv::CommitTextWide(edit, std::u16string(300, u'가'));
        qtdrv::SendKey(d, qtdrv::Key_Return, "");
    });
    WideString value;
    EXPECT_TRUE(ZoInputQuery(u"Name", u"Name?", value));
    // The size counts UTF-16 units, one for this letter. It takes three bytes in UTF-8, so a limit
    // counted in bytes would stop at 85.
    EXPECT_EQ(value.size(), 255u);
}
