// A syllable still being composed by the input method when the edit it is typed in ends: a
// wheel turn over the grid, a box, the window's close box, a menu's command or a button that
// takes no focus. Whatever ends the edit, the cell or edit keeps what the teacher composed,
// and the input method's late flush of it is not typed again.
#include <functional>
#include <string>

#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/ControlsFixture.h"

namespace composed_syllable {

// The teacher's typing: 김민 committed, 소 still in preedit.
void ComposeName(TWinControl* to) {
    const std::pair<const char16_t*, const char16_t*> typed[] = {
        {u"ㄱ", u""}, {u"기", u""}, {u"김", u""}, {u"ㅁ", u"김"}, {u"미", u""}, {u"민", u""}, {u"ㅅ", u"민"}, {u"소", u""}};
    for (const auto& [preedit, commit] : typed) qtdrv::SendInputMethod(to, preedit, commit);
}

// The ways out of an edit that do not move the focus before the edit ends (a box the user
// answers takes it, once it shows).
enum class Way { Wheel, ScriptedBox, QtBox, CloseBox, MenuCommand, SpeedButton, ClickInside };

struct TWayCase {
    const char* name;
    Way way;
};

const TWayCase kWays[] = {
    {"a wheel notch over the grid", Way::Wheel},
    {"a box asked by code", Way::ScriptedBox},
    {"a box the user answers", Way::QtBox},
    {"the window's close box", Way::CloseBox},
    {"a menu's command", Way::MenuCommand},
    {"a button that takes no focus", Way::SpeedButton},
    {"a click in the edit itself", Way::ClickInside},
};

class ComposedSyllable : public ControlsTest {
protected:
    // A form with a string grid (editing, 20 rows), a menu with one command and a speed
    // button; done runs where each way out lands (the command, the button, the close's
    // question, the box's question).
    void Start(std::function<void()> done) {
        done_ = done;
        TForm* f = Form(420, 320, true);
        menu_ = new TMainMenu(f);
        item_ = new TMenuItem(menu_);
        item_->SetCaption("저장");
        menu_->Items()->Add(item_);
        f->SetMenu(menu_);
        button_ = new TSpeedButton(f);
        button_->SetParent(f);
        button_->SetBounds(340, 4, 60, 24);
        g = Child<TStringGrid>(f, 0, 30, 400, 240);
        g->SetColCount(4);
        g->SetRowCount(20);
        g->SetOptions(g->Options() << goEditing);
        item_->OnClick = [done](TObject*) { done(); };
        button_->OnClick = [done](TObject*) { done(); };
        f->OnCloseQuery = [done](TObject*, bool& can) {
            done();
            can = false;
        };
        g->SetCol(1);
        g->SetRow(1);
        g->SetFocus();
        qtdrv::ProcessEvents();
    }

    // Takes the way out.
    void Leave(Way way, TWinControl* over) {
        switch (way) {
        case Way::Wheel: {
            const TRect r = over->ClientRect();
            qtdrv::WindowWheel(over, r.Width() / 2, r.Height() / 2, -1);
            break;
        }
        case Way::ScriptedBox:
        case Way::QtBox: done_(); break;  // asked by code, the focus where it is
        case Way::CloseBox: qtdrv::WindowSystemClose(form_); break;
        case Way::MenuCommand: qtdrv::TriggerAction(item_); break;
        case Way::SpeedButton: ClickButton(); break;
        case Way::ClickInside:
            qtdrv::WindowClick(over, 4, over->Height() / 2);
            done_();
            break;
        }
        qtdrv::ProcessEvents();
    }

    void ClickButton() { qtdrv::WindowClick(form_, 370, 16); }

    // A box as the program asks it: the scripted one answers at once, the real one is
    // answered by a click on its button once it shows.
    static void Ask(Way way) {
        if (way == Way::ScriptedBox) {
            Application->MessageBox("저장하시겠습니까?", "확인", MB_YESNO);
            return;
        }
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            if (qtdrv::AnswerOpenMessageBox("예(&Y)") || qtdrv::CloseOpenMessageBox()) timer.SetEnabled(false);
        };
        TQtDialogService service;
        service.MessageBox("저장하시겠습니까?", "확인", MB_YESNO);
    }

    TStringGrid* g = nullptr;
    TMainMenu* menu_ = nullptr;
    TMenuItem* item_ = nullptr;
    TSpeedButton* button_ = nullptr;
    std::function<void()> done_;
};

// The grid's editor open on a cell, 김민소 typed with 소 composing, each way out: the handler
// ends the edit as a form's save does and finds the whole name in the cell; after a wheel
// notch the cell the wheel moved to holds nothing of it, and the input method's late flush of
// 소 (sent where the focus is then) types nothing.
TEST_F(ComposedSyllable, TheGridsCellKeepsTheWholeName) {
    for (const TWayCase& c : kWays) {
        SCOPED_TRACE(c.name);
        AnsiString seen = "(not asked)";
        Start([&] {
            if (c.way == Way::ScriptedBox || c.way == Way::QtBox) Ask(c.way);
            if (g->EditorMode()) g->HideEditor();
            seen = g->Cells(1, 1);
        });
        g->SetEditorMode(true);
        ASSERT_TRUE(g->InplaceEditor() && g->InplaceEditor()->Focused());
        ComposeName(g->InplaceEditor());
        Leave(c.way, c.way == Way::ClickInside ? static_cast<TWinControl*>(g->InplaceEditor()) : g);
        if (c.way == Way::Wheel) {
            EXPECT_EQ(g->Row(), 2) << "the wheel moved the current cell";
            seen = g->Cells(1, 1);
        }
        EXPECT_EQ(seen, "김민소") << "what the edit's end found in the cell";
        qtdrv::SendInputMethodToFocus(u"", u"소");
        qtdrv::ProcessEvents();
        if (g->EditorMode()) g->HideEditor();
        EXPECT_EQ(g->Cells(1, 1), "김민소");
        for (int r = 2; r < 20; ++r) EXPECT_EQ(g->Cells(1, r), "") << "row " << r;
        delete form_;
        form_ = nullptr;
        qtdrv::ProcessEvents();
    }
}

// The same in a plain edit of the form: what the edit's end reads is the whole name, and the
// late flush is not typed after it.
TEST_F(ComposedSyllable, AnEditKeepsTheWholeName) {
    for (const TWayCase& c : kWays) {
        if (c.way == Way::Wheel) continue;  // an edit's wheel ends nothing
        SCOPED_TRACE(c.name);
        TEdit* edit = nullptr;
        AnsiString seen = "(not asked)";
        Start([&] {
            if (c.way == Way::ScriptedBox || c.way == Way::QtBox) Ask(c.way);
            seen = edit->Text();
        });
        edit = Child<TEdit>(form_, 10, 280, 200, 24);
        edit->SetFocus();
        qtdrv::ProcessEvents();
        ComposeName(edit);
        Leave(c.way, edit);
        EXPECT_EQ(seen, "김민소");
        qtdrv::SendInputMethodToFocus(u"", u"소");
        qtdrv::ProcessEvents();
        EXPECT_EQ(edit->Text(), "김민소");
        delete form_;
        form_ = nullptr;
        qtdrv::ProcessEvents();
    }
}

}  // namespace composed_syllable
