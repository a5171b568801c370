// The keyboard comes back to the grid: after another window had the activation (another
// program's, or another window of the program) and after a box the cell's judgement showed.
// The keys typed next reach the current cell, never a button beside the grid.
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "ShownGridKeys.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/testing/QtDriver.h"

namespace {

// Another window of the program, shown with the focus on its edit.
std::unique_ptr<TForm> ShowSecondWindow() {
    auto second = std::make_unique<TForm>(nullptr);
    second->SetBounds(520, 0, 200, 100);
    auto* edit = new TEdit(second.get());
    edit->SetParent(second.get());
    edit->SetBounds(10, 10, 80, 24);
    second->Show();
    edit->SetFocus();
    return second;
}

class KeysAfterAnotherWindow : public EditGrid {
protected:
    // The grid on a shown form with a button beside it, cell (1,1) holding 70; the form a
    // child window of the program's main window (as the score forms are), or a window of its own.
    void Start(bool child = false) {
        if (child) {
            frame = std::make_unique<TForm>(nullptr);
            frame->SetBounds(0, 0, 700, 500);
            frame->SetFormStyle(fsMDIForm);
            frame->Show();
            form = std::make_unique<TForm>(nullptr);
            form->SetFormStyle(fsMDIChild);
            form->SetBounds(0, 0, 500, 300);
            g->SetParent(form.get());
            g->SetBounds(0, 0, 400, 200);
        } else {
            ShowOnForm();
        }
        button = new TButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(410, 10, 80, 24);
        button->OnClick = [this](TObject*) { ++presses; };
        g->SetCellEx(1, 1, "70");
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        if (g) g->OnCellValidate = nullptr;
        second.reset();
        EditGrid::TearDown();
        frame.reset();
        qtdrv::ProcessEvents();
    }
    void ClickCell(int c, int r) { shownkeys::ClickCell(g, c, r); }
    // The grid or its editor has the keyboard.
    bool GridHasTheKeys() {
        TWinControl* f = FindControl(GetFocus());
        return f && (f == g || f == Inplace());
    }
    TButton* button = nullptr;
    int presses = 0;
    std::unique_ptr<TForm> second;
    std::unique_ptr<TForm> frame;
    std::vector<std::string> asked;
};

// Type 8 over 70, let another program's window or another window of the program take the
// activation, come back: the edit ended judged once (8 is the cell's) and the grid has the
// keyboard again. 3 and 4 start a new edit over 8, Down or Enter ends it: 34, judged once;
// the button beside the grid is never pressed.
TEST_F(KeysAfterAnotherWindow, TheKeysTypedAfterTheActivationCameBackReachTheCell) {
    enum class Away { OtherProgram, OtherWindow };
    for (bool child : {false, true})
        for (Away away : {Away::OtherProgram, Away::OtherWindow})
            for (bool down : {true, false}) {
                SCOPED_TRACE(std::string(child ? "a child window, " : "") +
                             (away == Away::OtherProgram ? "another program" : "another window") +
                             (down ? ", Down" : ", Enter"));
                TearDown();
                asked.clear();
                presses = 0;
                EditGrid::SetUp();
                Start(child);
                g->OnCellValidate = [this](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
                    asked.push_back(Value + "@" + std::to_string(c) + "," + std::to_string(r));
                    Valid = true;
                };
                ClickCell(1, 1);
                shownkeys::Keys("8");
                ASSERT_TRUE(InplaceShown());
                if (away == Away::OtherProgram) qtdrv::ApplicationActivation(form.get(), false);
                else second = ShowSecondWindow();
                qtdrv::ProcessEvents();
                EXPECT_EQ(g->GetCellEx(1, 1), "8");
                EXPECT_EQ(asked, std::vector<std::string>{"8@1,1"});
                if (second) second->Hide();
                qtdrv::ApplicationActivation(form.get(), true);
                qtdrv::ProcessEvents();
                EXPECT_TRUE(GridHasTheKeys()) << "the focus came back to the grid";
                EXPECT_FALSE(InplaceShown()) << "the edit ended as the focus left";
                shownkeys::Keys("34");
                ASSERT_TRUE(InplaceShown()) << "the keys reached the cell";
                EXPECT_EQ(Inplace()->Text(), "34");
                if (down) shownkeys::Down();
                else shownkeys::Enter();
                EXPECT_EQ(g->GetCellEx(1, 1), "34");
                EXPECT_EQ(asked, (std::vector<std::string>{"8@1,1", "34@1,1"}));
                EXPECT_EQ(g->Row(), down ? 2 : 1);
                EXPECT_EQ(presses, 0) << "the button beside the grid";
                EXPECT_TRUE(GridHasTheKeys());
            }
}

// Every cell editor the grid shows follows one rule as the text editor: when another window
// (another program's or another window of the program) takes the activation, the edit ends
// as it does when another control of the form takes the focus, and when the activation comes
// back the grid has the keyboard: a key typed then starts a new edit, the button beside the
// grid is never pressed. Opened with 8 typed over 70 (F2 where a key opens nothing).
TEST_F(KeysAfterAnotherWindow, EveryEditorKindEndsItsEditWhenAnotherWindowTakesTheActivation) {
    enum class Away { OtherControl, OtherWindow, OtherProgram };
    const char* const awayNames[] = {"another control", "another window", "another program"};
    constexpr int Key_F2 = 0x01000031, Key_Up = 0x01000013;
    struct Case {
        TEditorType kind;
        const char* name;
        bool typed;         // 8 opens the editor with it; else F2 opens it
        const char* after;  // the cell once the focus left; nullptr: the text the editor showed
        bool startsWithKey;  // a key typed on the grid opens it with that key as its text
        // Another control of the form leaves the edit open until the grid has the focus again.
        bool keptForAnotherControl = false;
    };
    const Case cases[] = {
        {edSpinEdit, "spin", true, "8", true},
        {edFloatSpinEdit, "float spin", true, "8.00", true},
        {edTimeSpinEdit, "time spin", true, "8", true},
        {edComboEdit, "combo", true, "8", true},
        {edComboList, "pick-only combo", true, "8", false},
        {edEditBtn, "edit with a button", true, "8", true},
        {edNumericEditBtn, "numeric edit with a button", true, "8", true},
        {edFloatEditBtn, "float edit with a button", true, "8", true},
        {edUnitEditBtn, "edit with a unit", true, "8", true},
        {edCheckBox, "check box", true, "70", false},
        {edButton, "button", true, "70", false},
        {edDateEdit, "date", false, nullptr, false},
        {edDateEditUpDown, "date with arrows", false, nullptr, false},
        {edTimeEdit, "time", false, nullptr, false},
        {edUniEdit, "wide edit", true, "8", true},
        {edUniEditBtn, "wide edit with a button", true, "8", true},
        {edUniMemo, "wide memo", true, "8", true},
        {edUniComboEdit, "wide combo", true, "8", true},
        {edUniComboList, "wide pick-only combo", true, "8", false},
        {edRichEdit, "rich text", true, "8", true, true},
    };
    const bool hadPicker = DarAvod::HasComCtl470;
    auto restore = ScopeExit([&] { DarAvod::HasComCtl470 = hadPicker; });
    for (const Case& k : cases)
        for (bool child : {false, true})
            for (Away away : {Away::OtherControl, Away::OtherWindow, Away::OtherProgram}) {
                SCOPED_TRACE(std::string(child ? "a child window, " : "") + k.name + ", " + awayNames[int(away)]);
                TearDown();
                asked.clear();
                presses = 0;
                DarAvod::HasComCtl470 = true;  // the grid makes its date and time editor
                EditGrid::SetUp();
                Start(child);
                if (!k.typed) g->SetCellEx(1, 1, "2026-03-02");
                auto* other = new TEdit(form.get());
                other->SetParent(form.get());
                other->SetBounds(410, 50, 80, 24);
                for (const char* item : {"5", "8", "70"}) g->AddComboString(item);
                Kind(k.kind);
                g->OnCellValidate = [this](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
                    asked.push_back(Value + "@" + std::to_string(c) + "," + std::to_string(r));
                    Valid = true;
                };
                g->OnCellValidateWide = [this](TObject*, int c, int r, WideString& Value, bool& Valid) {
                    asked.push_back(std::string(Value.begin(), Value.end()) + "@" + std::to_string(c) + "," +
                                    std::to_string(r));
                    Valid = true;
                };
                const bool wide = k.kind == edUniEdit || k.kind == edUniEditBtn || k.kind == edUniMemo ||
                                  k.kind == edUniComboEdit || k.kind == edUniComboList;
                auto cell = [&]() -> AnsiString {
                    if (!wide) return g->GetCellEx(1, 1);
                    const WideString w = g->GetWideCells(1, 1);
                    return AnsiString(w.begin(), w.end());
                };
                if (k.typed) {
                    shownkeys::Keys("8");
                } else {
                    qtdrv::SendKeyToFocus(Key_F2, "");
                    qtdrv::ProcessEvents();
                }
                TWinControl* editor = FindControl(GetFocus());
                ASSERT_TRUE(editor && editor != g && editor->Visible()) << "an editor has the keyboard";
                if (!k.typed) {
                    // The date or time a step on.
                    qtdrv::SendKeyToFocus(Key_Up, "");
                    qtdrv::ProcessEvents();
                }
                const AnsiString shown = editor->Text();
                switch (away) {
                    case Away::OtherControl: other->SetFocus(); break;
                    case Away::OtherWindow: second = ShowSecondWindow(); break;
                    case Away::OtherProgram: qtdrv::ApplicationActivation(form.get(), false); break;
                }
                qtdrv::ProcessEvents();
                // The rich editor's cell holds its text as rich text.
                auto expectTaken = [&] {
                    if (k.kind == edRichEdit) EXPECT_NE(cell().find(k.after), std::string::npos) << cell();
                    else EXPECT_EQ(cell(), k.after ? AnsiString(k.after) : shown);
                };
                const bool kept = k.keptForAnotherControl && away == Away::OtherControl;
                if (!kept) {
                    EXPECT_FALSE(editor->Visible()) << "the edit ended as the focus left";
                    expectTaken();
                }
                const std::vector<std::string> judged = asked;
                if (away == Away::OtherControl) {
                    g->SetFocus();
                } else {
                    if (second) second->Hide();
                    qtdrv::ApplicationActivation(form.get(), true);
                }
                qtdrv::ProcessEvents();
                EXPECT_EQ(FindControl(GetFocus()), g) << "the grid has the keyboard, its editor closed";
                if (kept) {
                    EXPECT_FALSE(editor->Visible());
                    expectTaken();
                }
                const bool changed = std::string(k.after ? k.after : "") != "70";
                if (!kept) EXPECT_EQ(asked.size(), changed ? 1u : 0u) << "judged once";
                if (away != Away::OtherControl) EXPECT_EQ(asked, judged) << "judged as the focus left";
                if (k.startsWithKey) {
                    shownkeys::Keys("5");
                    TWinControl* again = FindControl(GetFocus());
                    ASSERT_TRUE(again && again != g && again->Visible()) << "the key opened a new edit";
                    EXPECT_EQ(again->Text(), "5") << "a new edit, never the old one run on";
                }
                EXPECT_EQ(presses, 0) << "the button beside the grid";
                g->OnGetEditorType = nullptr;
                g->OnCellValidateWide = nullptr;
            }
}

// The ellipsis of an editor may ask for its value in a window of its own (here a box): that
// window taking the focus ends no edit. The editor shows the value given and keeps the keyboard; Enter
// gives the cell the value.
TEST_F(KeysAfterAnotherWindow, AWindowTheEllipsisShowsEndsNoEdit) {
    constexpr int Key_F4 = 0x01000033;
    struct Case {
        TEditorType kind;
        const char* name;
        bool space;         // Space presses it; else F4
        const char* after;  // the cell after Enter
    };
    const Case cases[] = {
        {edEditBtn, "edit with a button", false, "9"},
        {edButton, "button", true, "70"},
    };
    TQtDialogService boxes;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        presses = 0;
        EditGrid::SetUp();
        Start();
        Kind(k.kind);
        int asks = 0;
        IDialogService* before = SetDialogService(&boxes);
        TTimer answer(nullptr);
        answer.SetEnabled(false);
        answer.SetInterval(10);
        answer.OnTimer = [&](TObject*) {
            answer.SetEnabled(false);
            qtdrv::AnswerOpenMessageBox("확인");
        };
        g->OnEllipsClick = [&](TObject*, int, int, AnsiString& S) {
            ++asks;
            answer.SetEnabled(true);
            MessageBox(nullptr, "9를 넣습니다", "사용자알림", MB_OK);
            S = "9";
        };
        shownkeys::Keys("8");
        TWinControl* editor = FindControl(GetFocus());
        ASSERT_TRUE(editor && editor != g && editor->Visible()) << "an editor has the keyboard";
        if (k.space) {
            qtdrv::SendKeyToFocus(qtdrv::Key_Space, " ");
            qtdrv::SendKeyRelease(editor, qtdrv::Key_Space);
        } else {
            qtdrv::SendKeyToFocus(Key_F4, "");
        }
        qtdrv::ProcessEvents();
        SetDialogService(before);
        EXPECT_EQ(asks, 1);
        EXPECT_TRUE(editor->Visible()) << "the edit goes on";
        EXPECT_EQ(FindControl(GetFocus()), editor) << "the editor has the keyboard";
        EXPECT_EQ(editor->Text(), "9");
        if (!k.space) shownkeys::Enter();
        EXPECT_EQ(g->GetCellEx(1, 1), k.after);
        EXPECT_EQ(presses, 0) << "the button beside the grid";
        g->OnEllipsClick = nullptr;
        g->OnGetEditorType = nullptr;
    }
}

// The judgement refuses scores above 100. Type 105 over 70 and Enter: refused, the cell keeps
// 70 and editing goes on in it, also when the judgement says so in a message box answered
// with its button: 95 and Enter then give the cell 95, and the button beside the grid is
// never pressed.
TEST_F(KeysAfterAnotherWindow, ARefusalToldInABoxLeavesTheEditAsARefusalWithoutOne) {
    TQtDialogService boxes;
    for (bool child : {false, true})
        for (bool box : {false, true}) {
            SCOPED_TRACE(std::string(child ? "a child window, " : "") + (box ? "the refusal told in a box" : "no box"));
            TearDown();
            asked.clear();
            presses = 0;
            EditGrid::SetUp();
            Start(child);
            IDialogService* before = SetDialogService(&boxes);
            std::vector<AnsiString> offered;
            bool answered = false;
            TTimer answer(nullptr);
            answer.SetEnabled(false);
            answer.SetInterval(10);
            answer.OnTimer = [&](TObject*) {
                answer.SetEnabled(false);
                offered = qtdrv::OpenMessageBoxButtons();
                answered = qtdrv::AnswerOpenMessageBox("확인");
                if (!answered && !offered.empty()) qtdrv::AnswerOpenMessageBox(offered.back());
            };
            g->OnCellValidate = [&](TObject*, int, int, AnsiString& Value, bool& Valid) {
                asked.push_back(Value);
                Valid = StrToIntDef(Value, 0) <= 100;
                if (!Valid && box) {
                    answer.SetEnabled(true);
                    MessageBox(nullptr, "0부터 100까지 입력하세요", "사용자알림", MB_OK);
                }
            };
            ClickCell(1, 1);
            shownkeys::Keys("105");
            shownkeys::Enter();
            SetDialogService(before);
            if (box) {
                EXPECT_EQ(offered, std::vector<AnsiString>{"확인"});
                EXPECT_TRUE(answered);
            }
            EXPECT_EQ(g->GetCellEx(1, 1), "70");
            ASSERT_TRUE(InplaceShown()) << "editing goes on in the cell";
            EXPECT_TRUE(Inplace()->Focused()) << "the editor has the keyboard";
            shownkeys::Keys("95");
            shownkeys::Enter();
            EXPECT_EQ(g->GetCellEx(1, 1), "95");
            EXPECT_EQ(asked, (std::vector<AnsiString>{"105", "95"}));
            EXPECT_EQ(presses, 0) << "the button beside the grid";
        }
}

// One rule for the string grid and the platform's plain grid: the edit ends when the focus
// leaves its editor for another control or window (8 is the cell's while the focus is away),
// and a key typed when the grid has the focus again starts a new edit in the current cell:
// 5 and Down leave 5 there, never 85.
TEST(KeysAfterTheFocusLeft, BothGridsStartANewEditWithTheKeysTypedAfterTheFocusCameBack) {
    enum class Away { OtherControl, OtherWindow, OtherProgram };
    const char* const awayNames[] = {"another control", "another window", "another program"};
    for (bool plain : {false, true})
        for (Away away : {Away::OtherControl, Away::OtherWindow, Away::OtherProgram}) {
            SCOPED_TRACE(std::string(plain ? "the plain grid, " : "the string grid, ") + awayNames[int(away)]);
            auto form = std::make_unique<TForm>(nullptr);
            form->SetBounds(0, 0, 500, 300);
            TCustomGrid* grid = nullptr;
            ZIzeDavudaVeda* strings = nullptr;
            TStringGrid* platformGrid = nullptr;
            if (plain) {
                grid = platformGrid = new TStringGrid(form.get());
                platformGrid->SetCells(1, 1, "70");
            } else {
                grid = strings = new ZIzeDavudaVeda(form.get());
                strings->SetCellEx(1, 1, "70");
            }
            grid->SetParent(form.get());
            grid->SetBounds(0, 0, 400, 200);
            grid->SetOptions(grid->Options() + TGridOptions{goEditing});
            auto cell = [&] { return plain ? platformGrid->Cells(1, 1) : strings->GetCellEx(1, 1); };
            auto editorShown = [&] { return grid->InplaceEditor() && grid->InplaceEditor()->Visible(); };
            auto* other = new TEdit(form.get());
            other->SetParent(form.get());
            other->SetBounds(410, 10, 80, 24);
            std::unique_ptr<TForm> second;
            form->Show();
            grid->SetFocus();
            qtdrv::ProcessEvents();
            shownkeys::ClickCell(grid, 1, 1);
            shownkeys::Keys("8");
            ASSERT_TRUE(editorShown());
            switch (away) {
                case Away::OtherControl: other->SetFocus(); break;
                case Away::OtherWindow: second = ShowSecondWindow(); break;
                case Away::OtherProgram: qtdrv::ApplicationActivation(form.get(), false); break;
            }
            qtdrv::ProcessEvents();
            EXPECT_EQ(cell(), "8") << "the cell has what was typed while the focus is away";
            EXPECT_FALSE(editorShown()) << "the edit ended";
            if (away == Away::OtherControl) {
                grid->SetFocus();
            } else {
                if (second) second->Hide();
                qtdrv::ApplicationActivation(form.get(), true);
            }
            qtdrv::ProcessEvents();
            TWinControl* focus = FindControl(GetFocus());
            EXPECT_TRUE(focus == grid || focus == grid->InplaceEditor()) << "the grid has the keyboard";
            shownkeys::Keys("5");
            ASSERT_TRUE(editorShown());
            EXPECT_EQ(grid->InplaceEditor()->Text(), "5") << "a new edit";
            shownkeys::Down();
            EXPECT_EQ(cell(), "5");
            EXPECT_EQ(grid->Row(), 2);
            second.reset();
            form.reset();
            qtdrv::ProcessEvents();
        }
}

// The plain grid's form answers what a cell takes with a box (a score above 100): the box
// shows once as Down takes 105, and the editor losing the focus to it is no second taking.
TEST(KeysAfterTheFocusLeft, ABoxShownAsThePlainGridTakesTheTextShowsOnce) {
    TQtDialogService boxes;
    IDialogService* before = SetDialogService(&boxes);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 300);
    auto* grid = new TStringGrid(form.get());
    grid->SetParent(form.get());
    grid->SetBounds(0, 0, 400, 200);
    grid->SetOptions(grid->Options() + TGridOptions{goEditing});
    grid->SetCells(1, 1, "70");
    std::vector<AnsiString> taken;
    int shown = 0;
    // Every box is answered, a second one too.
    TTimer answer(nullptr);
    answer.SetInterval(10);
    answer.OnTimer = [&](TObject*) { qtdrv::AnswerOpenMessageBox("확인"); };
    grid->OnSetEditText = [&](TObject*, int, int, const AnsiString& Value) {
        taken.push_back(Value);
        if (StrToIntDef(Value, 0) > 100) {
            ++shown;
            MessageBox(nullptr, "0부터 100까지 입력하세요", "사용자알림", MB_OK);
        }
    };
    form->Show();
    grid->SetFocus();
    qtdrv::ProcessEvents();
    shownkeys::ClickCell(grid, 1, 1);
    shownkeys::Keys("105");
    shownkeys::Down();
    answer.SetEnabled(false);
    SetDialogService(before);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(taken, std::vector<AnsiString>{"105"});
    EXPECT_EQ(grid->Cells(1, 1), "105");
    EXPECT_EQ(grid->Row(), 2);
    TWinControl* focus = FindControl(GetFocus());
    EXPECT_TRUE(focus == grid || focus == grid->InplaceEditor()) << "the grid has the keyboard";
    grid->OnSetEditText = nullptr;
    form.reset();
    qtdrv::ProcessEvents();
}

}  // namespace
