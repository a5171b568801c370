// A list editor open on a shown grid drops its list (F4, Alt+Down, a click on its own arrow):
// the list taking the keyboard is part of the edit, never another window that ends it. A pick
// in the list lands in the cell, Escape in the list closes the list and keeps the edit, and a
// click outside the editor still ends the edit as before. The date editor's calendar is the
// same kind of window.
#include <memory>
#include <string>
#include <vector>

#include "JudgedEditFixture.h"
#include "ShownGridKeys.h"
#include "platform/controls/ComCtrls.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/testing/QtDriver.h"

namespace {

constexpr int kKeyF2 = 0x01000031, kKeyF4 = 0x01000033, kKeyUp = 0x01000013;

enum class Drop { F4, AltDown, ArrowClick };
const char* const kDropNames[] = {"F4", "Alt+Down", "a click on its arrow"};

// The four list editors.
struct ListCase {
    TEditorType kind;
    const char* name;
    bool wide;
};
const ListCase kListCases[] = {
    {edComboEdit, "combo", false},
    {edComboList, "pick-only list", false},
    {edUniComboEdit, "wide combo", true},
    {edUniComboList, "wide pick-only list", true},
};

class ListEditorDrop : public JudgedEditGrid {
protected:
    // The grid on a shown form with an edit beside it; column 1 holds 70, 71, 72 … and the
    // combo lists hold 5, 8 and 9.
    void Start() {
        DarAvod::HasComCtl470 = true;
        ShowOnForm();
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(410, 10, 80, 24);
        for (int r = 1; r < 6; ++r) g->SetCellEx(1, r, std::to_string(69 + r));
        for (const char* item : {"5", "8", "9"}) g->AddComboString(item);
        RecordJudgements(g, asked);
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void Restart() {
        TearDown();
        asked.clear();
        JudgedEditGrid::SetUp();
        Start();
    }
    AnsiString Cell(int c, int r, bool wide) { return CellText(c, r, wide); }
    // Opens the editor of (1, 2) by F2 or by a double click on the cell.
    void Open(bool dblClick) {
        shownkeys::ClickCell(g, 1, 2);
        if (dblClick) {
            const TRect rc = g->CellRect(1, 2);
            const LPARAM at = MakeLParam((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
            g->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
            g->Perform(WM_LBUTTONUP, 0, at);
        } else {
            qtdrv::SendKeyToFocus(kKeyF2, "");
        }
        qtdrv::ProcessEvents();
    }
    static void DropDown(TWinControl* editor, Drop how) {
        switch (how) {
            case Drop::F4: qtdrv::SendKeyToFocus(kKeyF4, ""); break;
            case Drop::AltDown: qtdrv::SendKeyToFocus(qtdrv::Key_Down, "", qtdrv::Alt); break;
            case Drop::ArrowClick:
                qtdrv::WindowClick(editor, editor->Width() - 4, editor->Height() / 2);
                break;
        }
        qtdrv::ProcessEvents();
    }
    static bool Dropped(TWinControl* editor) {
        if (auto* c = dynamic_cast<TCustomComboBox*>(editor)) return c->DroppedDown();
        if (auto* p = dynamic_cast<TDateTimePicker*>(editor)) return p->DroppedDown();
        return false;
    }

    TEdit* other = nullptr;
};

// Each list editor, opened by F2 or a double click, drops its list by F4, Alt+Down or a click
// on its arrow: the list shows and the edit goes on. A pick in the list (Down, Enter in the
// list) closes the list, the editor shows the item picked and keeps the keyboard; Enter then
// gives the cell the item, judged once (a wide combo's as the current cell moves on), in the
// cell the edit was opened on. No other cell changes.
TEST_F(ListEditorDrop, EachListEditorShowsItsListAndAPickLandsInTheCell) {
    const bool hadPicker = DarAvod::HasComCtl470;
    auto restore = ScopeExit([&] { DarAvod::HasComCtl470 = hadPicker; });
    for (const ListCase& k : kListCases)
        for (bool dbl : {false, true})
            for (Drop how : {Drop::F4, Drop::AltDown, Drop::ArrowClick}) {
                SCOPED_TRACE(std::string(k.name) + (dbl ? ", a double click, " : ", F2, ") + kDropNames[int(how)]);
                Restart();
                g->SetCellEx(1, 2, "8");
                if (k.wide) g->SetWideCells(1, 2, u"8");
                Kind(k.kind);
                Open(dbl);
                TWinControl* editor = FindControl(GetFocus());
                ASSERT_TRUE(editor && editor != g && editor->Visible()) << "the editor has the keyboard";
                DropDown(editor, how);
                EXPECT_TRUE(editor->Visible()) << "the edit goes on";
                EXPECT_TRUE(Dropped(editor)) << "the list shows";
                EXPECT_TRUE(qtdrv::PopupOpen());
                EXPECT_EQ(g->EditControl(), editor);
                EXPECT_TRUE(asked.empty()) << "nothing judged yet";
                // The next item after 8 is picked in the list.
                shownkeys::Down();
                shownkeys::Enter();
                EXPECT_FALSE(Dropped(editor)) << "the pick closed the list";
                EXPECT_TRUE(editor->Visible()) << "the edit goes on after the pick";
                EXPECT_EQ(FindControl(GetFocus()), editor) << "the editor has the keyboard back";
                EXPECT_EQ(editor->Text(), "9");
                shownkeys::Enter();
                EXPECT_FALSE(editor->Visible());
                // A wide combo's value is judged as the current cell moves on.
                shownkeys::Down();
                EXPECT_EQ(Cell(1, 2, k.wide), "9");
                EXPECT_EQ(asked, std::vector<std::string>{"9@1,2"}) << "judged once";
                for (int r = 1; r < 6; ++r)
                    if (r != 2) EXPECT_EQ(g->GetCellEx(1, r), std::to_string(69 + r)) << "row " << r;
            }
}

// Escape in a dropped list closes the list and nothing else: the edit goes on with the text
// it had, and Enter gives the cell that text. A click outside the editor (on another cell)
// with the list shown ends the edit as a click outside does without a list: the text is the
// cell's, judged once.
TEST_F(ListEditorDrop, EscapeInTheListKeepsTheEditAndAClickOutsideEndsIt) {
    const bool hadPicker = DarAvod::HasComCtl470;
    auto restore = ScopeExit([&] { DarAvod::HasComCtl470 = hadPicker; });
    for (const ListCase& k : kListCases)
        for (bool escape : {true, false})
            for (Drop how : {Drop::F4, Drop::AltDown, Drop::ArrowClick}) {
                SCOPED_TRACE(std::string(k.name) + ", " + kDropNames[int(how)] +
                             (escape ? ", Escape in the list" : ", a click outside"));
                Restart();
                g->SetCellEx(1, 2, "8");
                if (k.wide) g->SetWideCells(1, 2, u"8");
                Kind(k.kind);
                // A text of its own before the list drops: 9 typed.
                shownkeys::ClickCell(g, 1, 2);
                shownkeys::Keys("9");
                TWinControl* editor = FindControl(GetFocus());
                ASSERT_TRUE(editor && editor != g && editor->Visible()) << "the editor has the keyboard";
                const AnsiString before = editor->Text();
                ASSERT_EQ(before, "9");
                DropDown(editor, how);
                ASSERT_TRUE(editor->Visible()) << "the edit goes on";
                EXPECT_TRUE(Dropped(editor)) << "the list shows";
                if (escape) {
                    qtdrv::SendKeyToFocus(qtdrv::Key_Escape, "\x1b");
                    qtdrv::ProcessEvents();
                    EXPECT_FALSE(Dropped(editor)) << "Escape closed the list";
                    EXPECT_TRUE(editor->Visible()) << "and kept the edit";
                    EXPECT_EQ(FindControl(GetFocus()), editor);
                    EXPECT_EQ(editor->Text(), before);
                    EXPECT_TRUE(asked.empty());
                    shownkeys::Enter();
                    shownkeys::Down();
                } else {
                    // A press outside an open list (on a cell beside the editor, away from
                    // the list below it) closes the list; the press that follows lands on the
                    // cell.
                    const TRect rc = g->CellRect(3, 2);
                    const int x = (rc.Left + rc.Right) / 2, y = (rc.Top + rc.Bottom) / 2;
                    qtdrv::WindowClick(g, x, y);
                    qtdrv::ProcessEvents();
                    if (editor->Visible()) {
                        qtdrv::WindowClick(g, x, y);
                        qtdrv::ProcessEvents();
                    }
                    EXPECT_FALSE(Dropped(editor));
                    EXPECT_FALSE(editor->Visible()) << "the click outside ended the edit";
                    TWinControl* focus = FindControl(GetFocus());
                    EXPECT_TRUE(focus == g || (focus && focus == g->GetInplaceEditor())) << "the grid has the keyboard";
                }
                EXPECT_FALSE(editor->Visible());
                EXPECT_EQ(Cell(1, 2, k.wide), before);
                EXPECT_EQ(asked, std::vector<std::string>{std::string(before) + "@1,2"}) << "judged once";
                for (int r = 1; r < 6; ++r)
                    if (r != 2) EXPECT_EQ(g->GetCellEx(1, r), std::to_string(69 + r)) << "row " << r;
            }
}

// The date editor's calendar, dropped by F4 or Alt+Down, is part of its edit too: the edit
// goes on, F4 closes the calendar again and Enter gives the cell the date, judged once.
TEST_F(ListEditorDrop, TheDateEditorsCalendarEndsNoEdit) {
    const bool hadPicker = DarAvod::HasComCtl470;
    auto restore = ScopeExit([&] { DarAvod::HasComCtl470 = hadPicker; });
    for (Drop how : {Drop::F4, Drop::AltDown}) {
        SCOPED_TRACE(kDropNames[int(how)]);
        Restart();
        g->SetCellEx(1, 2, "2026-03-02");
        Kind(edDateEdit);
        Open(false);
        TWinControl* editor = FindControl(GetFocus());
        ASSERT_TRUE(editor && editor != g && editor->Visible()) << "the editor has the keyboard";
        qtdrv::SendKeyToFocus(kKeyUp, "");
        qtdrv::ProcessEvents();
        const AnsiString before = editor->Text();
        ASSERT_NE(before, "2026-03-02");
        DropDown(editor, how);
        EXPECT_TRUE(Dropped(editor)) << "the calendar shows";
        EXPECT_TRUE(qtdrv::PopupOpen());
        EXPECT_TRUE(editor->Visible()) << "the edit goes on";
        EXPECT_TRUE(asked.empty());
        static_cast<TDateTimePicker*>(editor)->Perform(WM_KEYDOWN, VK_F4, 0);
        qtdrv::ProcessEvents();
        EXPECT_FALSE(Dropped(editor));
        ASSERT_TRUE(editor->Visible()) << "the edit goes on after the calendar";
        editor->SetFocus();
        shownkeys::Enter();
        EXPECT_FALSE(editor->Visible());
        EXPECT_EQ(g->GetCellEx(1, 2), before);
        EXPECT_EQ(asked, std::vector<std::string>{std::string(before) + "@1,2"}) << "judged once";
    }
}

}  // namespace
