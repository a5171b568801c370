// A form comes back from another program's window with the keyboard where the teacher left
// it: a click anywhere in it that is no control (a panel, a label on it, the form's own
// ground) or no click at all (its title bar, Alt+Tab) gives the control that had the focus
// the keys again, a top-level form's and an MDI child's alike.
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "tests/pcontrols/MdiChildrenFixture.h"

namespace {

using FormFocusBack = MdiChildrenTest;

// A score form's build: a panel with a label along the top, a name line, an edit and a grid.
struct TBodyForm {
    // The form owns the controls below, so deleting it ends them all and leaves these pointers
    // dangling.
    TForm* form;
    TPanel* top;
    TLabel* label;
    TEdit* edit;
    TStringGrid* grid;
};

// The click points in the test rest on these bounds: the panel takes the top 60 pixels, with the
// label at 8 to 128 across and 8 to 24 down and the edit from 200 on, and the grid ends at 260
// across. Whoever moves a control has to check the points too.
TBodyForm BuildBody(TForm* form) {
    TBodyForm b{form};
    b.top = new TPanel(form);
    b.top->SetParent(form);
    b.top->SetAlign(alTop);
    b.top->SetHeight(60);
    b.label = new TLabel(form);
    b.label->SetParent(b.top);
    b.label->SetBounds(8, 8, 120, 16);
    b.label->SetCaption("label");
    b.edit = new TEdit(form);
    b.edit->SetParent(b.top);
    b.edit->SetBounds(200, 8, 80, 24);
    b.grid = new TStringGrid(form);
    b.grid->SetParent(form);
    b.grid->SetBounds(0, 80, 260, 100);
    b.grid->SetOptions(b.grid->Options() << goEditing);
    b.grid->SetCells(1, 1, "70");
    return b;
}

// The key goes to whatever has the focus, not to a named control, so the result shows where typing
// lands.
void Key(int qtKey, const char* text) {
    qtdrv::SendKeyToFocus(qtKey, text);
    qtdrv::ProcessEvents();
}

TEST_F(FormFocusBack, TheControlThatHadTheFocusHasTheKeysAfterAClickOnTheFormsBody) {
    enum class Back { TitleBar, Panel, Label, Ground };
    const char* const backNames[] = {"the title bar", "a panel", "a label", "the form's ground"};
    for (bool mdi : {false, true})
        for (bool inGrid : {true, false})
            for (Back back : {Back::TitleBar, Back::Panel, Back::Label, Back::Ground}) {
                SCOPED_TRACE(std::string(mdi ? "an MDI child, " : "a form, ") + (inGrid ? "the grid, " : "an edit, ") +
                             backNames[int(back)]);
                // frame is the window that loses and regains activation, and owned holds the
                // controls under test; without MDI they are one form.
                TForm* frame = nullptr;
                TForm* owned = nullptr;
                if (mdi) {
                    frame = Frame();
                    owned = Child(bsSizeable, {biSystemMenu, biMinimize, biMaximize}, true);
                } else {
                    frame = owned = new TForm(nullptr);
                    owned->SetBounds(0, 0, 400, 300);
                }
                const TBodyForm b = BuildBody(owned);
                owned->Show();
                qtdrv::ProcessEvents();
                if (inGrid) {
                    const TRect rc = b.grid->CellRect(1, 1);
                    qtdrv::WindowClick(b.grid, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
                    qtdrv::ProcessEvents();
                    // Qt numbers the digit keys in a row, so Key_1 + 7 is the 8 key.
                    Key(qtdrv::Key_1 + 7, "8");
                    ASSERT_TRUE(b.grid->EditorMode() && b.grid->InplaceEditor()) << "the cell is typed in";
                } else {
                    qtdrv::WindowClick(b.edit, 5, 5);
                    qtdrv::ProcessEvents();
                    Key(qtdrv::Key_1 + 7, "8");
                    ASSERT_EQ(b.edit->Text(), "8");
                }

                // Stands for a switch to another program and back. Events run after each step, so
                // the loss of activation is dealt with before the return.
                qtdrv::ApplicationActivation(frame, false);
                qtdrv::ProcessEvents();
                qtdrv::ApplicationActivation(frame, true);
                qtdrv::ProcessEvents();
                switch (back) {
                    case Back::TitleBar: break;
                    case Back::Panel: qtdrv::WindowClick(b.top, 150, 40); break;
                    // A label has no window of its own, so the click goes to the panel under it;
                    // 20, 14 lies within the label.
                    case Back::Label: qtdrv::WindowClick(b.top, 20, 14); break;
                    case Back::Ground: qtdrv::WindowClick(owned, 320, 150); break;
                }
                qtdrv::ProcessEvents();

                TWinControl* focus = FindControl(GetFocus());
                if (inGrid) {
                    EXPECT_TRUE(focus == b.grid || focus == b.grid->InplaceEditor())
                        << "the focus is on " << (focus ? focus->ClassName() : AnsiString("nothing"));
                    // The cell took an 8 before the switch, so 3 and not 83 shows that a new edit
                    // began. Down then moves from row 1 to row 2.
                    Key(qtdrv::Key_1 + 2, "3");
                    Key(qtdrv::Key_Down, "");
                    EXPECT_EQ(b.grid->Cells(1, 1), "3") << "a key after the click starts a new edit";
                    EXPECT_EQ(b.grid->Row(), 2) << "Down moves on";
                } else {
                    EXPECT_EQ(focus, b.edit) << "the focus is on " << (focus ? focus->ClassName() : AnsiString("nothing"));
                    Key(qtdrv::Key_1 + 2, "3");
                    // Unlike the cell, the edit goes on where it was: the 3 lands behind the 8.
                    EXPECT_EQ(b.edit->Text(), "83");
                }
                delete owned;
                // form_ is the fixture's pointer, cleared below so that nothing uses or deletes it
                // again; deleting it while null does nothing.
                delete form_;
                form_ = nullptr;
                qtdrv::ProcessEvents();
            }
}

}  // namespace
