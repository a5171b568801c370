// What a user types into a cell of a shown grid stays the cell's when the edit ends by a
// click on another cell (the focus first goes from the editor to the grid, then the press
// moves the current cell), and typing on a current cell that the scroll bar moved out of
// view edits that cell, as the window system delivers the clicks and keys.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditFixture.h"
#include "ShownGridKeys.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/HandInput.h"

namespace {

enum class Judge { None, Accepts, Refuses };

const char* JudgeName(Judge j) {
    return j == Judge::None ? "no handler" : j == Judge::Accepts ? "accepting handler" : "refusing handler";
}

class TypedTextKept : public EditGrid {
protected:
    void Start(Judge j, int rows) {
        asked.clear();
        undo = std::make_unique<TDarAvodUndoRedo>(nullptr);
        g->SetRowCount(rows);
        g->SetUndoRedo(undo.get());
        if (j != Judge::None)
            g->OnCellValidate = [this, j](TObject*, int, int, AnsiString& Value, bool& Valid) {
                asked.push_back(Value);
                Valid = j == Judge::Accepts;
            };
        ShowOnForm();
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        if (g) {
            g->OnCellValidate = nullptr;
            g->SetUndoRedo(nullptr);
        }
        EditGrid::TearDown();
        qtdrv::ProcessEvents();
    }
    void Restart(Judge j, int rows) {
        TearDown();
        EditGrid::SetUp();
        Start(j, rows);
    }
    void ClickCell(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        ASSERT_GT(rc.Width(), 0) << "cell " << c << "," << r << " is shown";
        qtdrv::Click(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    static void Keys(const std::string& s) { shownkeys::Keys(s); }
    static void Enter() { shownkeys::Enter(); }
    // A click on the vertical scroll bar below its thumb, where the bar pages down, or above
    // it, where it pages up.
    void PageOnTheBar(bool down) {
        const int top = g->TopRow();
        ASSERT_TRUE(shownkeys::PageOnTheBar(g, down)) << "the grid shows its vertical bar";
        if (down) ASSERT_GT(g->TopRow(), top) << "the bar paged down";
        else ASSERT_LT(g->TopRow(), top) << "the bar paged up";
    }
    void PageDownOnTheBar() { PageOnTheBar(true); }
    void PageUpOnTheBar() { PageOnTheBar(false); }

    // One wheel notch towards the user over the middle of a cell (the editor when it is open
    // there).
    void WheelDownOver(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        ASSERT_GT(rc.Width(), 0) << "cell " << c << "," << r << " is shown";
        qtdrv::WindowWheel(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2, -1);
        qtdrv::ProcessEvents();
    }
    // What the undo list holds, oldest first, as "orig>value@col,row".
    std::vector<std::string> UndoItems() {
        std::vector<std::string> v;
        for (int i = 0; i < undo->Level(); ++i) {
            const TUndoRedoItem* it = undo->Items()->Items(i);
            v.push_back(it->OrigValue + ">" + it->Value + "@" + std::to_string(it->Col) + "," +
                        std::to_string(it->Row));
        }
        return v;
    }

    std::unique_ptr<TDarAvodUndoRedo> undo;
    std::vector<AnsiString> asked;
};

// Type 77 over 60 and click another cell of the same grid: the typed text is judged as any
// edit that leaves its cell. Kept without a handler and when accepted (and undone to 60); a
// refused one leaves 60 in the cell and editing goes on there. A second click, with nothing
// typed since, moves on without asking again.
TEST_F(TypedTextKept, AClickOnAnotherCellKeepsWhatWasTyped) {
    const struct {
        Judge judge;
        const char* cell;  // (3,2) after the click
        int row;           // current row after the click
    } cases[] = {
        {Judge::None, "77", 4},
        {Judge::Accepts, "77", 4},
        {Judge::Refuses, "60", 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(JudgeName(k.judge));
        Restart(k.judge, 6);
        g->SetCellEx(3, 2, "60");
        g->SetCellEx(3, 4, "50");
        ClickCell(3, 2);
        ASSERT_EQ(g->Row(), 2);
        Keys("77");
        ASSERT_TRUE(InplaceShown());
        ASSERT_EQ(Inplace()->Text(), "77");
        ClickCell(3, 4);
        EXPECT_EQ(g->GetCellEx(3, 2), k.cell);
        EXPECT_EQ(g->Row(), k.row);
        EXPECT_EQ(g->Col(), 3);
        EXPECT_EQ(g->GetCellEx(3, 4), "50");
        if (k.judge != Judge::None) EXPECT_EQ(asked, std::vector<AnsiString>{"77"}) << "judged once";
        if (k.judge == Judge::Refuses) {
            EXPECT_TRUE(InplaceShown()) << "editing goes on in the refused cell";
            EXPECT_EQ(Inplace()->Text(), "60");
            EXPECT_FALSE(undo->CanUndo());
            ClickCell(3, 4);
            EXPECT_EQ(g->Row(), 4) << "nothing typed since: the second click moves on";
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(g->GetCellEx(3, 2), "60");
        } else if (k.judge == Judge::Accepts) {
            ASSERT_TRUE(undo->CanUndo());
            undo->Undo();
            EXPECT_EQ(g->GetCellEx(3, 2), "60");
        }
    }
}

// The focus leaving the editor for the grid, then a press and release on another cell, each
// sent as the window system sends them.
TEST_F(TypedTextKept, TheFocusGoingToTheGridBeforeThePressKeepsTheText) {
    Start(Judge::Accepts, 6);
    g->SetCellEx(3, 2, "60");
    ClickCell(3, 2);
    Keys("77");
    ASSERT_TRUE(InplaceShown());
    Inplace()->Perform(WM_KILLFOCUS, WPARAM(g->Handle()), 0);
    const TRect rc = g->CellRect(3, 4);
    const int x = (rc.Left + rc.Right) / 2, y = (rc.Top + rc.Bottom) / 2;
    qtdrv::MousePress(g, x, y);
    qtdrv::MouseRelease(g, x, y);
    qtdrv::ProcessEvents();
    EXPECT_EQ(g->GetCellEx(3, 2), "77");
    EXPECT_EQ(asked, std::vector<AnsiString>{"77"});
    EXPECT_EQ(g->Row(), 4);
}

// A cell clicked, the bar paged down twice so that the cell is out of view, then an edit
// started on it and Enter: the grid brings the cell back into view and the edit goes as on a
// shown cell (the first key typed included); the text is judged once and kept, or refused
// with the old text staying. The edit starts with digits typed, with F2 and digits, or with
// Korean composed through the input method.
TEST_F(TypedTextKept, EditingAfterTheBarMovedTheCellOutOfView) {
    constexpr int Key_F2 = 0x01000031;
    const struct {
        const char* name;
        std::function<void()> edit;
        const char* text;  // the editor's text after it
    } starts[] = {
        {"typed", [] { Keys("95"); }, "95"},
        {"F2, then typed",
         [] {
             qtdrv::SendKeyToFocus(Key_F2, "");
             qtdrv::ProcessEvents();
             Keys("95");
         },
         "95"},  // F2 selects the text: the digits replace it
        {"composed",
         [] {
             qtdrv::SendInputMethodToFocus(u"\u3131", u"");
             qtdrv::SendInputMethodToFocus(u"\uAD6D", u"");
             qtdrv::SendInputMethodToFocus(u"", u"\uAD6D\uC5B4");
             qtdrv::ProcessEvents();
         },
         "국어"},
    };
    for (const auto& start : starts)
        for (Judge judge : {Judge::None, Judge::Accepts, Judge::Refuses}) {
            SCOPED_TRACE(std::string(start.name) + ", " + JudgeName(judge));
            Restart(judge, 40);
            for (int r = 1; r < 40; ++r) g->SetCellEx(2, r, "old" + std::to_string(r));
            ClickCell(2, 2);
            ASSERT_EQ(g->Row(), 2);
            PageDownOnTheBar();
            PageDownOnTheBar();
            if (HasFatalFailure()) return;
            ASSERT_GT(g->TopRow(), 2) << "the current cell is out of view";
            ASSERT_EQ(g->Row(), 2);
            start.edit();
            EXPECT_LE(g->TopRow(), 2);
            EXPECT_GT(g->CellRect(2, 2).Height(), 0) << "the edited cell is shown";
            EXPECT_TRUE(InplaceShown());
            if (!InplaceShown()) continue;
            EXPECT_EQ(Inplace()->Text(), start.text);
            Enter();
            EXPECT_EQ(g->GetCellEx(2, 2), judge == Judge::Refuses ? "old2" : start.text);
            if (judge != Judge::None) EXPECT_EQ(asked, std::vector<AnsiString>{start.text});
            EXPECT_EQ(g->GetCellEx(2, 3), "old3");
            EXPECT_EQ(g->Row(), 2);
        }
}

// Type over 60 and turn the wheel over another cell while the editor is open.
// The turn leaves the cell as any move does: the typed text is judged once. Accepted, it is
// the cell's and the current cell moves; refused, the cell keeps 60 and the current cell
// stays, with editing going on there; a second notch, with nothing typed since, moves on and
// writes nothing: no other row's text ever reaches the edited cell.
TEST_F(TypedTextKept, TheWheelJudgesWhatWasTypedOnceAndARefusalKeepsTheCell) {
    const struct {
        Judge judge;
        const char* typed;
    } cases[] = {{Judge::None, "77"}, {Judge::Accepts, "77"}, {Judge::Refuses, "x1"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(JudgeName(k.judge));
        Restart(k.judge, 9);
        g->MouseActions()->SetWheelIncrement(1);
        for (int r = 1; r < 9; ++r) g->SetCellEx(3, r, std::to_string(50 + 5 * r));  // row 2: 60
        ClickCell(3, 2);
        ASSERT_EQ(g->Row(), 2);
        Keys(k.typed);
        ASSERT_TRUE(InplaceShown());
        WheelDownOver(3, 4);
        if (k.judge != Judge::None) EXPECT_EQ(asked, std::vector<AnsiString>{k.typed}) << "judged once";
        if (k.judge == Judge::Refuses) {
            EXPECT_EQ(g->GetCellEx(3, 2), "60");
            EXPECT_EQ(g->Row(), 2) << "a refused edit keeps the current cell";
            EXPECT_TRUE(InplaceShown()) << "editing goes on in the refused cell";
            EXPECT_EQ(UndoItems(), std::vector<std::string>{});
            WheelDownOver(3, 4);
            EXPECT_EQ(g->Row(), 3) << "nothing typed since: the second notch moves on";
            EXPECT_EQ(asked.size(), 1u);
            EXPECT_EQ(UndoItems(), std::vector<std::string>{});
        } else {
            EXPECT_EQ(g->GetCellEx(3, 2), "77");
            EXPECT_EQ(g->Row(), 3);
            if (k.judge == Judge::Accepts) EXPECT_EQ(UndoItems(), std::vector<std::string>{"60>77@3,2"});
            WheelDownOver(3, 5);
            EXPECT_EQ(g->Row(), 4);
        }
        for (int r = 1; r < 9; ++r)
            if (r != 2) EXPECT_EQ(g->GetCellEx(3, r), std::to_string(50 + 5 * r)) << "row " << r;
        EXPECT_EQ(g->GetCellEx(3, 2), k.judge == Judge::Refuses ? "60" : "77");
    }
}

// Type over 60 and page down on the scroll bar, so that the edited cell leaves the view, then
// end or go on with the edit as a user would. The page itself writes and judges nothing (the
// edit goes on); the typed text never reaches the cell unjudged: it is judged exactly once,
// whatever ends the edit; a refused one leaves 60 for good and no undo item, an accepted one
// is the cell's with one undo item. Escape cancels the edit: 60 stays, nothing is asked.
TEST_F(TypedTextKept, TheScrollBarNeverWritesWhatWasTypedUnjudged) {
    constexpr int Key_F2 = 0x01000031;
    const struct {
        const char* name;
        std::function<void()> after;
        bool cancels = false;
    } afters[] = {
        {"nothing", [] {}},
        {"Enter", [] { Enter(); }},
        {"F2, Enter",
         [] {
             qtdrv::SendKeyToFocus(Key_F2, "");
             qtdrv::ProcessEvents();
             Enter();
         }},
        {"Escape",
         [] {
             qtdrv::SendKeyToFocus(qtdrv::Key_Escape, "\x1b");
             qtdrv::ProcessEvents();
         },
         true},
        {"Delete, Enter",
         [] {
             qtdrv::SendKeyToFocus(qtdrv::Key_Delete, "");
             qtdrv::ProcessEvents();
             Enter();
         }},
    };
    for (const auto& after : afters)
        for (Judge judge : {Judge::Accepts, Judge::Refuses}) {
            SCOPED_TRACE(std::string(after.name) + ", " + JudgeName(judge));
            Restart(judge, 40);
            for (int r = 1; r < 40; ++r) g->SetCellEx(3, r, "old" + std::to_string(r));
            g->SetCellEx(3, 2, "60");
            ClickCell(3, 2);
            Keys(judge == Judge::Refuses ? "x1" : "77");
            ASSERT_TRUE(InplaceShown());
            PageDownOnTheBar();
            if (HasFatalFailure()) return;
            EXPECT_EQ(g->GetCellEx(3, 2), "60") << "right after the bar";
            EXPECT_EQ(asked, std::vector<AnsiString>{}) << "right after the bar";
            after.after();
            // The edit ends for good when the grid loses the focus (a Save button, say).
            g->Perform(WM_KILLFOCUS, 0, 0);
            qtdrv::ProcessEvents();
            if (after.cancels) {
                EXPECT_EQ(g->GetCellEx(3, 2), "60");
                EXPECT_EQ(asked, std::vector<AnsiString>{});
                EXPECT_EQ(UndoItems(), std::vector<std::string>{});
            } else if (judge == Judge::Refuses) {
                EXPECT_EQ(g->GetCellEx(3, 2), "60");
                EXPECT_EQ(asked, std::vector<AnsiString>{"x1"}) << "judged once";
                EXPECT_EQ(UndoItems(), std::vector<std::string>{});
            } else {
                EXPECT_EQ(g->GetCellEx(3, 2), "77");
                EXPECT_EQ(asked, std::vector<AnsiString>{"77"}) << "judged once";
                EXPECT_EQ(UndoItems(), std::vector<std::string>{"60>77@3,2"});
            }
            EXPECT_EQ(g->GetCellEx(3, 3), "old3");
        }
}

// Type over 60 and close the form by its close box while the editor is open: the edit ends,
// judged once, before the form's close events look at the grid. Accepted (or with no
// handler) they read what was typed and the undo list has it; refused they read 60.
TEST_F(TypedTextKept, TheCloseBoxEndsTheEditBeforeTheFormSeesTheGrid) {
    const struct {
        Judge judge;
        const char* seen;  // the cell, as the close events read it
    } cases[] = {{Judge::None, "77"}, {Judge::Accepts, "77"}, {Judge::Refuses, "60"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(JudgeName(k.judge));
        Restart(k.judge, 6);
        g->SetCellEx(3, 2, "60");
        std::vector<std::string> seen;
        form->OnCloseQuery = [&](TObject*, bool&) { seen.push_back("query " + g->GetCellEx(3, 2)); };
        form->OnClose = [&](TObject*, TCloseAction&) { seen.push_back("close " + g->GetCellEx(3, 2)); };
        ClickCell(3, 2);
        Keys("77");
        ASSERT_TRUE(InplaceShown());
        qtdrv::WindowSystemClose(form.get());
        qtdrv::ProcessEvents();
        EXPECT_EQ(seen, (std::vector<std::string>{std::string("query ") + k.seen, std::string("close ") + k.seen}));
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(g->GetCellEx(3, 2), k.seen);
        if (k.judge != Judge::None) EXPECT_EQ(asked, std::vector<AnsiString>{"77"}) << "judged once";
        if (k.judge == Judge::Accepts) EXPECT_EQ(UndoItems(), std::vector<std::string>{"60>77@3,2"});
        form->OnCloseQuery = nullptr;
        form->OnClose = nullptr;
    }
}

// Type into a cell, page it out of view with the bar (and back), then type again and Enter,
// as the window system delivers the clicks and keys. The paging judges nothing: the second
// text goes on after the first, whether the cell was back in view or not, and Enter judges
// the whole text once (digits are accepted, anything else refused; a refused one leaves 60
// and editing goes on there): the teacher never types into an editor that swallows the keys.
TEST_F(TypedTextKept, TypingAfterTheBarPagedAnEditedCellAwayReachesTheCell) {
    const struct {
        const char* name;
        bool clickFirst;  // the cell clicked before the first text, else current by the focus
        const char* first;
        bool back;  // paged back up before the second text
    } cases[] = {
        {"accepted, back in view", false, "88", true},
        {"clicked, accepted, back in view", true, "88", true},
        {"clicked, refused, back in view", true, "x1", true},
        {"clicked, refused, still away", true, "x1", false},
        {"clicked, accepted, still away", true, "88", false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Restart(Judge::None, 40);
        g->OnCellValidate = [this](TObject*, int, int, AnsiString& Value, bool& Valid) {
            asked.push_back(Value);
            Valid = !Value.empty() && Value.find_first_not_of("0123456789") == AnsiString::npos;
        };
        for (int r = 1; r < 40; ++r) g->SetCellEx(1, r, "old" + std::to_string(r));
        g->SetCellEx(1, 1, "60");
        if (k.clickFirst) ClickCell(1, 1);
        ASSERT_EQ(g->Col(), 1);
        ASSERT_EQ(g->Row(), 1);
        Keys(k.first);
        ASSERT_TRUE(InplaceShown());
        PageDownOnTheBar();
        PageDownOnTheBar();
        if (HasFatalFailure()) return;
        EXPECT_EQ(asked, std::vector<AnsiString>{}) << "the bar's paging judges nothing";
        const bool refused = k.first[0] == 'x';
        EXPECT_EQ(g->GetCellEx(1, 1), "60");
        if (k.back) {
            PageUpOnTheBar();
            PageUpOnTheBar();
            if (HasFatalFailure()) return;
            ASSERT_EQ(g->TopRow(), 1);
        }
        Keys("90");
        EXPECT_GT(g->CellRect(1, 1).Height(), 0) << "the typed cell is shown";
        EXPECT_TRUE(InplaceShown());
        const std::string whole = std::string(k.first) + "90";
        if (InplaceShown()) EXPECT_EQ(Inplace()->Text(), whole);
        Enter();
        EXPECT_EQ(asked, std::vector<AnsiString>{whole});
        EXPECT_EQ(g->GetCellEx(1, 1), refused ? "60" : whole);
        EXPECT_EQ(g->Row(), 1);
        EXPECT_EQ(g->GetCellEx(1, 2), "old2");
        if (refused) EXPECT_TRUE(InplaceShown()) << "editing goes on in the refused cell";
        EXPECT_EQ(UndoItems(), refused ? std::vector<std::string>{} : std::vector<std::string>{"60>" + whole + "@1,1"});
    }
}

// Columns hidden and shown again around the current cell: the current cell stays on its own
// column, so what is typed next goes into the column the teacher chose.
class HiddenColumnTyping : public EditGrid {
protected:
    // Real columns 1-4 hold 국어, 수학, 과일, 영어 in their header; row 2 holds 11, 12, 13, 14.
    void Fill() {
        const char* heads[] = {"", "국어", "수학", "과일", "영어"};
        for (int c = 1; c < 5; ++c) {
            g->SetCellEx(c, 0, heads[c]);
            g->SetCellEx(c, 2, std::to_string(10 + c));
        }
    }
    std::vector<std::string> RowTwo() {
        std::vector<std::string> v;
        for (int c = 1; c < 5; ++c) v.push_back(g->GetCellEx(c, 2));
        return v;
    }
};

// 수학 (real column 2) is current when columns change around it; 55 typed then lands in it.
// Hiding the current column itself moves on to the next shown one, as there is no other.
TEST_F(HiddenColumnTyping, TheCurrentCellStaysOnItsColumn) {
    const struct {
        const char* name;
        bool firstHidden;  // column 1 hidden before 수학 is made current
        std::function<void(ZIzeDavudaVeda*)> change;
        int real;  // the current cell's real column after the change
    } cases[] = {
        {"a column left of it hidden", false, [](ZIzeDavudaVeda* g) { g->HideColumn(1); }, 2},
        {"columns hidden on both sides", false,
         [](ZIzeDavudaVeda* g) {
             g->HideColumn(1);
             g->HideColumn(4);
         },
         2},
        {"a column right of it hidden", false, [](ZIzeDavudaVeda* g) { g->HideColumn(3); }, 2},
        {"a column left of it shown again", true, [](ZIzeDavudaVeda* g) { g->UnHideColumn(1); }, 2},
        {"every column shown again", true, [](ZIzeDavudaVeda* g) { g->UnHideColumnsAll(); }, 2},
        {"its own column hidden", false, [](ZIzeDavudaVeda* g) { g->HideColumn(2); }, 3},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        Fill();
        ShowOnForm();
        if (k.firstHidden) g->HideColumn(1);
        g->SetFocus();
        g->FocusCell(g->RemapColInv(2), 2, true);
        qtdrv::ProcessEvents();
        ASSERT_EQ(g->GetRealCol(), 2);
        k.change(g);
        qtdrv::ProcessEvents();
        EXPECT_EQ(g->GetRealCol(), k.real);
        EXPECT_EQ(g->Row(), 2);
        shownkeys::Keys("55");
        shownkeys::Enter();
        std::vector<std::string> want{"11", "12", "13", "14"};
        want[std::size_t(k.real - 1)] = "55";
        EXPECT_EQ(RowTwo(), want);
    }
}

// A page of either scroll bar in the middle of typing into a cell: the edit goes on with
// every key typed after it, and the whole text is judged once, when the edit ends, however it
// ends (Enter, an arrow key, a click on another cell), whether the page left the edited cell
// in view or took it away.
enum class EditEnd { Enter, Down, ClickAnother };

const char* EndName(EditEnd e) {
    return e == EditEnd::Enter ? "Enter" : e == EditEnd::Down ? "Down" : "a click on another cell";
}

class BarPaging : public TypedTextKept {
protected:
    // The grid shown; then as many rows and columns as fit plus Extra beyond them, so that a
    // page moves the view by Extra rows (columns) where few are hidden. Every text is accepted.
    void Start(int extraRows, int extraCols) {
        asked.clear();
        ShowOnForm();
        g->SetColCount(30);
        g->SetRowCount(60);
        qtdrv::ProcessEvents();
        g->SetColCount(g->FixedCols() + g->VisibleColCount() + extraCols);
        g->SetRowCount(g->FixedRows() + g->VisibleRowCount() + extraRows);
        for (int c = 1; c < g->ColCount(); ++c)
            for (int r = 1; r < g->RowCount(); ++r) g->SetCellEx(c, r, "");
        g->OnCellValidate = [this](TObject*, int, int, AnsiString& Value, bool& Valid) {
            asked.push_back(Value);
            Valid = true;
        };
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    bool Shown(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        return rc.Width() > 0 && rc.Height() > 0;
    }
    void EndEdit(EditEnd e, int c, int r) {
        switch (e) {
            case EditEnd::Enter: shownkeys::Enter(); break;
            case EditEnd::Down:
                qtdrv::SendKeyToFocus(qtdrv::Key_Down, "");
                qtdrv::ProcessEvents();
                break;
            case EditEnd::ClickAnother: ClickCell(c > 1 ? c - 1 : c + 1, r); break;
        }
    }
};

// Type 8, page the bar forward once, type 5, end the edit: the cell holds 85, judged once as
// 85. The page leaves the cell in view (few rows or columns hidden) or takes it away (then the
// 5 brings it back).
TEST_F(BarPaging, KeysTypedAfterAPageGoOnWithTheEditJudgedOnceAtItsEnd) {
    for (bool vertical : {true, false})
        for (bool away : {false, true})
            for (EditEnd e : {EditEnd::Enter, EditEnd::Down, EditEnd::ClickAnother}) {
                SCOPED_TRACE(std::string(vertical ? "vertical" : "horizontal") + " bar, cell " +
                             (away ? "paged away" : "left in view") + ", " + EndName(e));
                TearDown();
                SetUp();
                Start(vertical ? (away ? 40 : 2) : 1, vertical ? 1 : (away ? 20 : 2));
                // In view: the last shown row (column), which a short page keeps in view.
                // Away: the first one, which any page takes away.
                const int c = vertical || away ? 1 : g->LeftCol() + g->VisibleColCount() - 1;
                const int r = !vertical || away ? 1 : g->TopRow() + g->VisibleRowCount() - 1;
                ClickCell(c, r);
                if (HasFatalFailure()) return;
                ASSERT_EQ(g->Col(), c);
                ASSERT_EQ(g->Row(), r);
                shownkeys::Keys("8");
                ASSERT_TRUE(InplaceShown());
                const TPoint topLeft{g->LeftCol(), g->TopRow()};
                zvtest::PageBar(g, vertical, true);
                if (HasFatalFailure()) return;
                ASSERT_NE(vertical ? g->TopRow() : g->LeftCol(), vertical ? topLeft.Y : topLeft.X) << "the bar paged";
                ASSERT_EQ(Shown(c, r), !away);
                EXPECT_EQ(asked, std::vector<AnsiString>{}) << "a page judges nothing";
                EXPECT_EQ(g->GetCellEx(c, r), "") << "a page writes nothing";
                shownkeys::Keys("5");
                EXPECT_TRUE(Shown(c, r)) << "the edited cell shows";
                EXPECT_TRUE(InplaceShown());
                if (InplaceShown()) EXPECT_EQ(Inplace()->Text(), "85");
                EndEdit(e, c, r);
                if (HasFatalFailure()) return;
                EXPECT_EQ(g->GetCellEx(c, r), "85");
                EXPECT_EQ(asked, std::vector<AnsiString>{"85"}) << "judged once, when the edit ended";
                if (e != EditEnd::Enter) EXPECT_NE(g->Col() * 1000 + g->Row(), c * 1000 + r) << "the current cell moved";
                for (int cc = 1; cc < g->ColCount(); ++cc)
                    for (int rr = 1; rr < g->RowCount(); ++rr)
                        if (cc != c || rr != r) EXPECT_EQ(g->GetCellEx(cc, rr), "") << cc << "," << rr;
            }
}

// Korean composed through the input method after a page goes on after the typed digit, as a
// key does; the whole text is judged once at Enter.
TEST_F(BarPaging, KoreanComposedAfterAPageGoesOnWithTheEdit) {
    for (bool away : {false, true}) {
        SCOPED_TRACE(away ? "cell paged away" : "cell left in view");
        TearDown();
        SetUp();
        Start(away ? 40 : 2, 1);
        const int r = away ? 1 : g->TopRow() + g->VisibleRowCount() - 1;
        ClickCell(1, r);
        if (HasFatalFailure()) return;
        shownkeys::Keys("8");
        zvtest::PageBar(g, true, true);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Shown(1, r), !away);
        qtdrv::SendInputMethodToFocus(u"\u3131", u"");
        qtdrv::SendInputMethodToFocus(u"\uAD6D", u"");
        qtdrv::SendInputMethodToFocus(u"", u"\uAD6D");
        qtdrv::ProcessEvents();
        EXPECT_TRUE(Shown(1, r));
        ASSERT_TRUE(InplaceShown());
        EXPECT_EQ(Inplace()->Text(), "8국");
        shownkeys::Enter();
        EXPECT_EQ(g->GetCellEx(1, r), "8국");
        EXPECT_EQ(asked, std::vector<AnsiString>{"8국"});
    }
}

// A cell of another editor kind than the plain one ends its edit at a page, as its editor
// closes: the text is judged then, once, and the next key starts a new edit over it.
TEST_F(BarPaging, AnEditorOtherThanThePlainOneEndsItsEditAtAPage) {
    Kind(edNumeric);
    Start(2, 1);
    const int r = g->TopRow() + g->VisibleRowCount() - 1;
    ClickCell(1, r);
    if (HasFatalFailure()) return;
    shownkeys::Keys("8");
    ASSERT_TRUE(InplaceShown());
    zvtest::PageBar(g, true, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Shown(1, r));
    EXPECT_FALSE(InplaceShown()) << "the editor closed";
    EXPECT_EQ(g->GetCellEx(1, r), "8");
    EXPECT_EQ(asked, std::vector<AnsiString>{"8"});
    shownkeys::Keys("5");
    ASSERT_TRUE(InplaceShown());
    EXPECT_EQ(Inplace()->Text(), "5");
    shownkeys::Enter();
    EXPECT_EQ(g->GetCellEx(1, r), "5");
    EXPECT_EQ(asked, (std::vector<AnsiString>{"8", "5"}));
}

}  // namespace
