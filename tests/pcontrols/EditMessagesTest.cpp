// Messages sent from code reach an edit as they reach an edit window, with or without its
// widget; and the date and time picker.
#include "tests/support/ControlsFixture.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Mask.h"
#include "platform/controls/StdCtrls.h"

namespace {

class EditMessages : public ControlsTest {
protected:
    static void Type(TWinControl* c, const AnsiString& s) {
        for (char ch : s) c->Perform(WM_CHAR, Byte(ch));
    }
};

TEST_F(EditMessages, CharactersTypeWholeAndBackspaceDeletesWhole) {
    for (bool window : {false, true}) {
        auto* e = Child<TEdit>(Form(), 0, 0, 200, 24);
        if (window) e->HandleNeeded();
        Type(e, "a김b");
        EXPECT_EQ(e->Text(), "a김b") << window;
        EXPECT_TRUE(e->Modified());
        e->Perform(WM_CHAR, 0x08);
        e->Perform(WM_CHAR, 0x08);
        EXPECT_EQ(e->Text(), "a") << window;
        // The limit never takes half a character.
        e->SetMaxLength(2);
        Type(e, "한x");
        EXPECT_EQ(e->Text(), "ax") << window;
        e->SetReadOnly(true);
        Type(e, "y");
        EXPECT_EQ(e->Text(), "ax") << window;
        delete e;
    }
}

TEST_F(EditMessages, SelectionAndLinesByMessage) {
    auto* e = Child<TEdit>(Form(), 0, 0, 200, 24);
    e->SetText("국어 점수");
    e->Perform(EM_SETSEL, 2, 5);
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 3);
    const LRESULT sel = e->Perform(EM_GETSEL);
    EXPECT_EQ(sel & 0xFFFF, 2);
    EXPECT_EQ(sel >> 16, 5);
    e->Perform(EM_SETSEL, 0, -1);
    EXPECT_EQ(e->SelLength(), int(e->Text().size()));
    e->Perform(EM_SETPASSWORDCHAR, '*');
    EXPECT_EQ(e->PasswordChar(), '*');
    TRect r = Rect(2, 2, 50, 20);
    e->Perform(EM_SETRECTNP, 0, LPARAM(&r));
    EXPECT_EQ(e->FormatRect(), r);

    auto* m = Child<TMemo>(Form(), 0, 30, 200, 80);
    m->SetText("하나\r\n둘\r\n셋");
    EXPECT_EQ(m->Perform(EM_GETLINECOUNT), 3);
    EXPECT_EQ(m->Perform(EM_LINEFROMCHAR, 0), 0);
    EXPECT_EQ(m->Perform(EM_LINEFROMCHAR, 6), 1);
    EXPECT_EQ(m->Perform(EM_LINEFROMCHAR, 10), 2);
    m->SetSelStart(7);
    EXPECT_EQ(m->LineFromChar(-1), 1);
}

// The masks keep typing through their own rules.
TEST_F(EditMessages, MaskedEditsStillTypeThroughTheMask) {
    auto* e = Child<TMaskEdit>(Form(), 0, 0, 200, 24);
    e->SetEditMask("000-000;1;_");
    Type(e, "12x3456");
    EXPECT_EQ(e->Text(), "123-456");
}

// ---- Date and time picker --------------------------------------------------------------------

class PickerParent : public TForm {
public:
    using TForm::TForm;
    int changes = 0;
    void WndProc(TMessage& m) override {
        if (m.Msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(m.LParam)->code == DTN_DATETIMECHANGE) ++changes;
        TForm::WndProc(m);
    }
};

TEST_F(EditMessages, DatePickerKindsFormatDropAndNotify) {
    PickerParent form(nullptr);
    auto* p = Child<TDateTimePicker>(&form, 0, 0, 120, 24);
    int onChange = 0;
    p->OnChange = [&](TObject*) { ++onChange; };
    p->SetDate(EncodeDate(2026, 3, 2));
    EXPECT_EQ(p->Text(), "2026-03-02");
    EXPECT_EQ(form.changes, 1);
    EXPECT_EQ(onChange, 1);
    p->SetDate(EncodeDate(2026, 3, 2));  // the same value changes nothing
    EXPECT_EQ(form.changes, 1);
    p->SetFormat("yyyy.MM.dd");
    EXPECT_EQ(p->Text(), "2026.03.02");
    p->SetFormat("");
    p->SetKind(dtkTime);
    p->SetTime(EncodeTime(13, 5, 0, 0));
    EXPECT_EQ(double(p->Date()), double(EncodeDate(2026, 3, 2)));
    p->SetFormat("HH:mm");
    EXPECT_EQ(p->Text(), "13:05");
    // F4 drops the calendar of a date in combo mode only.
    p->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(p->DroppedDown());
    p->SetKind(dtkDate);
    p->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_TRUE(p->DroppedDown());
    p->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(p->DroppedDown());
    p->SetDateMode(dmUpDown);
    p->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_FALSE(p->DroppedDown());
    // The value survives the window.
    p->HandleNeeded();
    EXPECT_EQ(double(p->Date()), double(EncodeDate(2026, 3, 2)));
    delete p;
}

}  // namespace

namespace {

// A control whose key handler recreates its own window (a combo changing its style) lets the
// rest of that key go: its characters reach no control and nothing crashes.
TEST_F(EditMessages, AWindowRecreatedInsideItsOwnKeyEndsThatKey) {
    auto* c = Child<TComboBox>(Form(400, 300, true), 0, 0, 120, 24);
    c->HandleNeeded();
    int keys = 0;
    c->OnKeyDown = [&keys, c](TObject*, Word&, TShiftState) {
        ++keys;
        c->SetStyle(c->Style() == csDropDown ? csDropDownList : csDropDown);
    };
    qtdrv::SendKey(c, qtdrv::Key_A, "a");
    qtdrv::SendKeyRelease(c, qtdrv::Key_A);
    qtdrv::ProcessEvents();
    EXPECT_EQ(keys, 1);
    EXPECT_EQ(c->Style(), csDropDownList);
    EXPECT_TRUE(c->HandleAllocated());
}

}  // namespace

namespace {

class MultiLineEdit : public TEdit {
public:
    using TEdit::TEdit;
    DWORD Extra = ES_MULTILINE | ES_WANTRETURN;

protected:
    void CreateParams(TCreateParams& Params) override {
        TEdit::CreateParams(Params);
        Params.Style |= Extra;
    }
};

// An edit that asks for ES_MULTILINE gets a window of several lines; with or without it,
// Enter breaks the line and the caret's line and the character under a point are answered.
TEST_F(EditMessages, EditStylesFromCreateParams) {
    for (bool window : {false, true}) {
        auto* e = Child<MultiLineEdit>(Form(), 0, 0, 200, 60);
        if (window) e->HandleNeeded();
        EXPECT_EQ(e->EditStyle(), DWORD(ES_AUTOHSCROLL | ES_MULTILINE | ES_WANTRETURN));
        Type(e, "ab\rcd");
        EXPECT_EQ(e->Text(), "ab\r\ncd") << window;
        EXPECT_EQ(e->Perform(EM_GETLINECOUNT), 2) << window;
        EXPECT_EQ(e->LineFromChar(-1), 1) << window;
        EXPECT_EQ(e->Perform(EM_CHARFROMPOS, 0, 0) & 0xFFFF, 0) << window;
        e->SetText("첫\r\n둘");
        EXPECT_EQ(e->Text(), "첫\r\n둘") << window;
        delete e;
    }
    auto* plain = Child<TEdit>(Form(), 0, 0, 200, 24);
    EXPECT_EQ(plain->EditStyle(), DWORD(ES_AUTOHSCROLL));
    plain->SetPasswordChar('*');
    EXPECT_TRUE(plain->EditStyle() & ES_PASSWORD);
    Type(plain, "a\rb");
    EXPECT_EQ(plain->Text(), "ab");  // one line: Enter is no character of it
    plain->SetPasswordChar(0);
    plain->SetText("가나다");
    EXPECT_EQ(plain->Perform(EM_CHARFROMPOS, 0, LPARAM((5 << 16) | 1000)) & 0xFFFF, 6);
    plain->HandleNeeded();
    EXPECT_EQ(plain->Perform(EM_CHARFROMPOS, 0, LPARAM((5 << 16) | 1000)) & 0xFFFF, 6);
    EXPECT_EQ(plain->Perform(EM_CHARFROMPOS, 0, LPARAM(5 << 16)) & 0xFFFF, 0);
}

}  // namespace
