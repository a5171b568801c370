// Keys from Qt arrive as WM_KEYDOWN with Windows virtual-key codes and as WM_CHAR with
// the typed CP949 bytes; handlers can change or eat them before the widget sees them.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"

namespace {
// Records the key messages it gets and wants every key, as a grid does.
class TKeyRecorder : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<Word> downs;
    AnsiString chars;
    std::vector<TShiftState> shifts;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_SYSKEYDOWN) downs.push_back(Word(m.WParam));
        TCustomControl::WndProc(m);
    }

protected:
    bool WantsKey(Word, TShiftState) const override { return true; }
    void KeyDown(Word& Key, TShiftState Shift) override {
        shifts.push_back(Shift);
        TCustomControl::KeyDown(Key, Shift);
    }
    void KeyPress(char& Key) override {
        chars += Key;
        TCustomControl::KeyPress(Key);
    }
};

struct KeyCase {
    const char* name;
    int qtKey;
    unsigned mods;
    const char* text;
    Word vk;  // 0: no WM_KEYDOWN
    const char* chars;
};
inline void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class KeyTranslation : public ControlsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTranslation, KeyPressArrivesAsVirtualKeyAndChar) {
    const KeyCase& k = GetParam();
    auto* r = Child<TKeyRecorder>(Form(), 0, 0, 50, 50);
    char pressed = 0;
    int presses = 0;
    r->OnKeyPress = [&](TObject*, char& key) {
        pressed = key;
        ++presses;
    };
    qtdrv::SendKey(r, k.qtKey, k.text, k.mods);
    if (k.vk) {
        ASSERT_EQ(r->downs.size(), 1u);
        EXPECT_EQ(r->downs[0], k.vk);
    } else {
        EXPECT_TRUE(r->downs.empty());
    }
    EXPECT_EQ(r->chars, AnsiString(k.chars));
    EXPECT_EQ(presses, int(AnsiString(k.chars).size()));
    if (presses) {
        EXPECT_EQ(pressed, AnsiString(k.chars).back());
    }
    if (!r->shifts.empty()) {
        EXPECT_EQ(r->shifts[0].Contains(ssShift), bool(k.mods & qtdrv::Shift));
        EXPECT_EQ(r->shifts[0].Contains(ssCtrl), bool(k.mods & qtdrv::Ctrl));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTranslation,
    ::testing::Values(
        KeyCase{"Letter", qtdrv::Key_A, qtdrv::NoMod, "a", 'A', "a"},
        KeyCase{"ShiftLetter", qtdrv::Key_A, qtdrv::Shift, "A", 'A', "A"},
        KeyCase{"CtrlLetter", qtdrv::Key_A, qtdrv::Ctrl, "\x01", 'A', "\x01"},
        KeyCase{"Enter", qtdrv::Key_Return, qtdrv::NoMod, "\r", VK_RETURN, "\r"},
        // Ctrl+Enter types a line feed, as on Windows.
        KeyCase{"CtrlEnter", qtdrv::Key_Return, qtdrv::Ctrl, "\r", VK_RETURN, "\n"},
        KeyCase{"Escape", qtdrv::Key_Escape, qtdrv::NoMod, "\x1b", VK_ESCAPE, "\x1b"},
        KeyCase{"Backspace", qtdrv::Key_Backspace, qtdrv::NoMod, "\b", VK_BACK, "\b"},
        KeyCase{"F5", qtdrv::Key_F5, qtdrv::NoMod, "", VK_F5, ""},
        KeyCase{"Left", qtdrv::Key_Left, qtdrv::NoMod, "", VK_LEFT, ""},
        KeyCase{"PageUp", qtdrv::Key_PageUp, qtdrv::NoMod, "", VK_PRIOR, ""},
        KeyCase{"Delete", qtdrv::Key_Delete, qtdrv::NoMod, "", VK_DELETE, ""},
        KeyCase{"KeypadDigit", qtdrv::Key_1, qtdrv::Keypad, "1", VK_NUMPAD1, "1"},
        KeyCase{"KeypadStar", qtdrv::Key_Asterisk, qtdrv::Keypad, "*", VK_MULTIPLY, "*"},
        KeyCase{"Comma", qtdrv::Key_Comma, qtdrv::NoMod, ",", VK_OEM_COMMA, ","},
        // A Korean syllable from a key Qt does not name: two WM_CHAR bytes, no key code.
        KeyCase{"Hangul", qtdrv::Key_Unknown, qtdrv::NoMod, "한", 0, "한"}),
    [](const auto& info) { return std::string(info.param.name); });

using KeyHandling = ControlsTest;

TEST_F(KeyHandling, HandlersChangeOrEatKeysBeforeTheEditSeesThem) {
    auto* edit = Child<TEdit>(Form(), 0, 0, 120, 24);
    edit->SetText("ab");
    edit->HandleNeeded();
    edit->SetSelStart(2);
    edit->OnKeyPress = [](TObject*, char& key) {
        if (key == 'x') key = 'y';           // changed
        if (key >= '0' && key <= '9') key = 0;  // eaten
    };
    edit->OnKeyDown = [](TObject*, Word& key, TShiftState) {
        if (key == VK_BACK) key = 0;  // the widget never sees it
    };
    qtdrv::SendKey(edit, qtdrv::Key_A + ('x' - 'a'), "x");
    qtdrv::SendKey(edit, qtdrv::Key_1, "1");
    qtdrv::SendKey(edit, qtdrv::Key_Backspace, "\b");
    qtdrv::SendKey(edit, qtdrv::Key_A, "a");
    EXPECT_EQ(edit->Text(), "abya");
}

TEST_F(KeyHandling, KeyPreviewLetsTheFormSeeKeysFirst) {
    TForm* form = Form();
    auto* r = Child<TKeyRecorder>(form, 0, 0, 50, 50);
    std::vector<Word> formKeys;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, Word& key, TShiftState) {
        formKeys.push_back(key);
        if (key == VK_F5) key = 0;
    };
    qtdrv::SendKey(r, qtdrv::Key_F5, "");
    qtdrv::SendKey(r, qtdrv::Key_A, "a");
    EXPECT_EQ(formKeys, (std::vector<Word>{VK_F5, 'A'}));
    // The control's own KeyDown saw only what the form let through.
    ASSERT_EQ(r->shifts.size(), 1u);
    EXPECT_EQ(r->chars, "a");
}

TEST_F(KeyHandling, EnterAndEscapeClickTheDefaultAndCancelButtons) {
    TForm* form = Form(300, 200, true);
    auto* edit = Child<TEdit>(form, 0, 0, 120, 24);
    auto* ok = Child<TButton>(form, 0, 40, 75, 25);
    auto* cancel = Child<TButton>(form, 80, 40, 75, 25);
    ok->SetDefault(true);
    cancel->SetCancel(true);
    int oks = 0, cancels = 0, editKeys = 0;
    ok->OnClick = [&](TObject*) { ++oks; };
    cancel->OnClick = [&](TObject*) { ++cancels; };
    edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++editKeys; };
    qtdrv::SendKey(edit, qtdrv::Key_Return, "\r");
    qtdrv::SendKey(edit, qtdrv::Key_Escape, "\x1b");
    EXPECT_EQ(oks, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(editKeys, 0);  // dialog keys went to the form, not to the edit
    qtdrv::SendKey(edit, qtdrv::Key_Left, "");
    EXPECT_EQ(editKeys, 1);  // an edit wants its arrows
}

// A letter typed on a control that takes no characters (a button) is a caption's accelerator,
// as in a dialog: the control whose caption has it answers CM_DIALOGCHAR. Where the control
// takes characters (an edit, a memo, a combo box) the letter is typed instead.
TEST_F(KeyHandling, ALetterOnAButtonIsAnAcceleratorButTypesIntoAnEdit) {
    class TAccelerated : public TCustomControl {
    public:
        using TCustomControl::TCustomControl;
        int presses = 0;
        void WndProc(TMessage& m) override {
            if (m.Msg == CM_DIALOGCHAR && IsAccel(Word(m.WParam), "&No")) {
                ++presses;
                m.Result = 1;
                return;
            }
            TCustomControl::WndProc(m);
        }
    };
    TForm* form = Form(300, 200, true);
    auto* no = Child<TAccelerated>(form, 200, 0, 75, 25);
    auto* button = Child<TButton>(form, 0, 0, 75, 25);
    auto* edit = Child<TEdit>(form, 0, 30, 120, 24);
    auto* memo = Child<TMemo>(form, 0, 60, 120, 60);
    auto* combo = Child<TComboBox>(form, 0, 130, 120, 24);
    struct Case {
        const char* what;
        TWinControl* to;
        int qtKey;
        unsigned mods;
        const char* text;
        int presses;  // of the accelerated control, after the key
        AnsiString typed;  // what the receiver's text ends with
    };
    const Case cases[] = {
        {"n on a button", button, 'N', qtdrv::NoMod, "n", 1, ""},
        {"N with Shift on a button", button, 'N', qtdrv::Shift, "N", 2, ""},
        {"a letter no caption has", button, 'X', qtdrv::NoMod, "x", 2, ""},
        {"n in an edit", edit, 'N', qtdrv::NoMod, "n", 2, "n"},
        {"n in a memo", memo, 'N', qtdrv::NoMod, "n", 2, "n"},
        {"n in a combo box", combo, 'N', qtdrv::NoMod, "n", 2, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.to->HandleNeeded();
        qtdrv::SendKey(c.to, c.qtKey, c.text, c.mods);
        EXPECT_EQ(no->presses, c.presses);
        if (!c.typed.empty()) {
            const AnsiString text = c.to->Text();
            EXPECT_TRUE(text.size() >= c.typed.size() && text.substr(text.size() - c.typed.size()) == c.typed) << text;
        }
    }
}

TEST_F(KeyHandling, TabOrderFindsTheNextFocusableControl) {
    TForm* form = Form(400, 300, true);
    auto* a = Child<TEdit>(form, 0, 0, 50, 20);
    auto* b = Child<TEdit>(form, 0, 30, 50, 20);
    auto* hidden = Child<TEdit>(form, 0, 60, 50, 20);
    auto* c = Child<TEdit>(form, 0, 90, 50, 20);
    hidden->SetVisible(false);
    b->SetTabStop(false);
    EXPECT_EQ(form->FindNextControl(a, true, true, false), c);
    EXPECT_EQ(form->FindNextControl(c, true, true, false), a);  // wraps around
    EXPECT_EQ(form->FindNextControl(a, false, true, false), c);
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(form->FindNextControl(c, true, true, false), a);
}

// Ctrl+Enter's line feed breaks the line of a multi-line edit, Enter's return only where
// the edit wants returns; a one-line edit takes neither.
TEST_F(KeyHandling, CtrlEnterBreaksTheLineOfAMultiLineEdit) {
    auto* memo = Child<TMemo>(Form(), 0, 0, 200, 80);
    memo->WantReturns = false;
    memo->HandleNeeded();
    memo->SetText("ab");
    memo->SetSelStart(1);
    qtdrv::SendKey(memo, qtdrv::Key_Return, "\r", qtdrv::Ctrl);
    EXPECT_EQ(memo->Text(), "a\r\nb");
    auto* edit = Child<TEdit>(Form(), 0, 90, 120, 24);
    edit->HandleNeeded();
    edit->SetText("ab");
    edit->SetSelStart(1);
    qtdrv::SendKey(edit, qtdrv::Key_Return, "\r", qtdrv::Ctrl);
    EXPECT_EQ(edit->Text(), "ab");
}

// A keyboard state set by the program is what GetKeyState answers, modifiers included,
// until the next input event.
// A key typed into a grid's in-place editor repaints the editor alone: a paint pass over the
// grid beneath it on every key made fast typing fall behind the keyboard.
TEST_F(KeyHandling, TypingIntoAGridsEditorPaintsNoCellBeneathIt) {
    TForm* f = Form(400, 300, true);
    auto* g = Child<TStringGrid>(f, 0, 0, 380, 280);
    g->SetOptions(g->Options() << goEditing);
    int drawn = 0;
    g->OnDrawCell = [&drawn](TObject*, int, int, const TRect&, TGridDrawState) { ++drawn; };
    g->FocusCell(2, 3, true);
    g->ShowEditor();
    qtdrv::ProcessEvents();
    ASSERT_GT(drawn, 0) << "the grid paints in this run at all";
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    drawn = 0;
    for (const char* ch : {"박", "엄", "a"}) {
        qtdrv::SendKey(ed, 0, ch);
        qtdrv::ProcessEvents();
    }
    EXPECT_EQ(ed->Text(), "박엄a");
    EXPECT_EQ(drawn, 0);
}

// The current cell moved to a column beyond the view, by the keyboard or by the program,
// shows whole however wide the columns before it are: the special-skill form's typed
// column (170) after narrower ones was left cut at the grid's edge.
TEST_F(KeyHandling, TheCurrentCellShowsWholeAfterColumnsOfOtherWidths) {
    const struct {
        const char* name;
        std::vector<int> widths;  // columns 0 and 1 fixed
        bool byKey;
    } cases[] = {{"a wide last column, by End", {26, 55, 70, 70, 70, 70, 70, 80, 170}, true},
                 {"a wide last column, focused", {26, 55, 70, 70, 70, 70, 70, 80, 170}, false},
                 {"equal columns, by End", {40, 40, 60, 60, 60, 60, 60, 60, 60, 60, 60}, true},
                 {"a column wider than the view", {26, 55, 70, 400}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* f = Form(400, 300, true);
        auto* g = Child<TStringGrid>(f, 0, 0, 380, 200);
        g->SetColCount(int(c.widths.size()));
        g->SetFixedCols(2);
        for (std::size_t i = 0; i < c.widths.size(); ++i) g->SetColWidths(int(i), c.widths[i]);
        g->SetFocus();
        qtdrv::ProcessEvents();
        const int last = int(c.widths.size()) - 1;
        if (c.byKey) {
            constexpr int KeyEnd = 0x01000011;  // Qt's End
            qtdrv::SendKey(g, KeyEnd, "");
            qtdrv::ProcessEvents();
        } else {
            g->FocusCell(last, 1, true);
        }
        ASSERT_EQ(g->Col(), last);
        const TRect rc = g->CellRect(last, 1);
        EXPECT_GT(rc.Right, rc.Left) << "in view at all";
        if (c.widths[std::size_t(last)] < g->ClientWidth() - 100)
            EXPECT_LE(rc.Right, g->ClientWidth()) << "the column from " << rc.Left << " to " << rc.Right;
        delete g;
    }
}

TEST(KeyboardState, SetStateIsWhatGetKeyStateReads) {
    unsigned char state[256] = {};
    state[VK_CONTROL] = 0x80;
    state[VK_INSERT] = 0x81;
    state[VK_CAPITAL] = 0x01;
    SetKeyboardState(state);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_INSERT), 0);
    EXPECT_EQ(GetKeyState(VK_INSERT) & 1, 1);
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_TRUE(KeyboardStateToShiftState().Contains(ssCtrl));
    EXPECT_FALSE(KeyboardStateToShiftState().Contains(ssShift));
    unsigned char none[256] = {};
    SetKeyboardState(none);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_FALSE(KeyboardStateToShiftState().Contains(ssCtrl));
}
