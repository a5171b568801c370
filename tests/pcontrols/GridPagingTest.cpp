// Typing into a string grid's cell, paging the cell away with the grid's scroll bar and back
// (or leaving it away), and typing on: the keys reach the editor the user was typing into,
// as the window system delivers the clicks and the keys.
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Grids.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/ControlsFixture.h"
#include "tests/support/HandInput.h"

namespace {

class GridPaging : public ControlsTest {
protected:
    // 40 rows; column 2 plain, column 3 masked for eight digits (the mask drops nothing).
    void Start() {
        TForm* f = Form(420, 300, true);
        g = Child<TStringGrid>(f, 0, 0, 400, 200);
        g->SetColCount(5);
        g->SetRowCount(40);
        g->SetColWidths(3, 120);
        g->SetOptions(g->Options() << goEditing);
        g->OnGetEditMask = [](TObject*, int c, int, AnsiString& m) {
            if (c == 3) m = "00000000;0;";
        };
        g->OnSetEditText = [this](TObject*, int c, int r, const AnsiString& v) {
            written.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + v);
        };
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void ClickCell(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        ASSERT_GT(rc.Width(), 0) << "cell " << c << "," << r << " is shown";
        const TRect ins = g->NonClientInsets();
        qtdrv::WindowClick(g, ins.Left + (rc.Left + rc.Right) / 2, ins.Top + (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    static void Keys(const std::string& s) { zvtest::TypeKeys(s); }
    static void Enter() { zvtest::PressEnter(); }
    void Page(bool down, int times) {
        for (int i = 0; i < times; ++i) {
            const int top = g->TopRow();
            zvtest::PageBar(g, true, down);
            if (down) ASSERT_GT(g->TopRow(), top) << "the bar paged down";
            else ASSERT_LT(g->TopRow(), top) << "the bar paged up";
        }
    }

    TStringGrid* g = nullptr;
    std::vector<std::string> written;
};

// Typed, paged away and back (or left away), typed on, Enter: the cell holds both texts and
// the grid was told the whole text last; the rows around it are untouched.
TEST_F(GridPaging, KeysTypedAfterPagingReachTheEditor) {
    const struct {
        const char* name;
        int col;
        const char* first;
        const char* second;
        bool back;  // paged back before the second text
        const char* cell;
    } cases[] = {
        {"plain, back in view", 2, "ab", "cd", true, "abcd"},
        {"plain, left away", 2, "ab", "cd", false, "abcd"},
        {"masked, back in view", 3, "12", "34", true, "1234"},
        {"masked, left away", 3, "12", "34", false, "1234"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        TearDown();
        SetUp();
        written.clear();
        Start();
        for (int r = 1; r < 40; ++r) g->SetCells(k.col, r, "");
        ClickCell(k.col, 1);
        Keys(k.first);
        Page(true, 2);
        if (HasFatalFailure()) return;
        if (k.back) {
            Page(false, 2);
            if (HasFatalFailure()) return;
            ASSERT_EQ(g->TopRow(), 1);
        }
        Keys(k.second);
        EXPECT_GT(g->CellRect(k.col, 1).Height(), 0) << "the typed cell shows";
        Enter();
        EXPECT_EQ(g->Cells(k.col, 1), k.cell);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), std::to_string(k.col) + ",1=" + k.cell);
        EXPECT_EQ(g->Cells(k.col, 2), "");
        EXPECT_EQ(g->Row(), 1);
    }
}

// Korean composed by the input method after the paging, the cell left away: the syllables go
// on after what was typed, in the editor of that cell.
TEST_F(GridPaging, ACompositionAfterPagingGoesOnInTheEditor) {
    Start();
    ClickCell(2, 1);
    Keys("ab");
    Page(true, 2);
    if (HasFatalFailure()) return;
    ASSERT_FALSE(g->InplaceEditor()->Focused());
    qtdrv::SendInputMethodToFocus(u"ㅂ", u"");
    qtdrv::SendInputMethodToFocus(u"바", u"");
    qtdrv::SendInputMethodToFocus(u"ㅇ", u"박");
    qtdrv::SendInputMethodToFocus(u"", u"엄");
    qtdrv::ProcessEvents();
    EXPECT_TRUE(g->InplaceEditor()->Focused());
    EXPECT_GT(g->CellRect(2, 1).Height(), 0) << "the typed cell shows";
    Enter();
    EXPECT_EQ(g->Cells(2, 1), "ab박엄");
}

// A key that brings a whole Korean character (a keyboard map with its symbol) after the
// paging, the cell left away: both of its bytes go on in the editor.
TEST_F(GridPaging, AKoreanKeyAfterPagingGoesOnInTheEditor) {
    Start();
    ClickCell(2, 1);
    Keys("ab");
    Page(true, 2);
    if (HasFatalFailure()) return;
    for (const char* ch : {"박", "엄"}) {
        qtdrv::SendKeyToFocus(0, ch);
        qtdrv::ProcessEvents();
    }
    Enter();
    EXPECT_EQ(g->Cells(2, 1), "ab박엄");
}

// A click into the masked cell among the blanks right of what was typed (after the paging or
// not), then typing on: the digits follow those typed, with no blanks between them.
TEST_F(GridPaging, AClickIntoAMaskedCellAfterPagingTypesOnAfterTheDigits) {
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged ? "paged away and back" : "not paged");
        TearDown();
        SetUp();
        written.clear();
        Start();
        ClickCell(3, 1);
        Keys("12");
        if (paged) {
            Page(true, 2);
            Page(false, 2);
            if (HasFatalFailure()) return;
        }
        // Between the fifth and the sixth place, among the blanks.
        TInplaceEdit* ed = g->InplaceEditor();
        ASSERT_TRUE(ed && ed->Visible());
        int x = 0;
        while (x < ed->Width() && ed->CharFromPos({x, ed->Height() / 2}) < 5) ++x;
        ASSERT_LT(x, ed->Width());
        const TRect ins = g->NonClientInsets();
        qtdrv::WindowClick(g, ins.Left + ed->Left() + x + 1, ins.Top + ed->Top() + ed->Height() / 2);
        qtdrv::ProcessEvents();
        Keys("34");
        Enter();
        EXPECT_EQ(g->Cells(3, 1), "1234");
    }
}

}  // namespace

namespace {

// Typed, paged away by the bar, the focus away (another program's window, another window of
// the program, another control) and back, paged back or not, typed again: the edit ended
// when the focus left, its text judged once, and the keys after it start a new edit, as they
// do where the cell stayed in view.
TEST_F(GridPaging, TheFocusLeavingAfterPagingEndsTheEdit) {
    enum class Away { OtherProgram, OtherWindow, OtherControl };
    const char* const awayNames[] = {"another program", "another window", "another control"};
    const struct {
        const char* name;
        int col;
        const char* first;
        const char* second;
    } cells[] = {{"plain", 2, "dlwjd", "gml"}, {"masked", 3, "85", "9"}};
    for (const auto& k : cells)
        for (Away away : {Away::OtherProgram, Away::OtherWindow, Away::OtherControl})
            for (bool back : {true, false}) {
                SCOPED_TRACE(std::string(k.name) + ", " + awayNames[int(away)] + (back ? ", paged back" : ", left away"));
                TearDown();
                SetUp();
                written.clear();
                Start();
                auto* other = Child<TEdit>(form_, 405, 210, 10, 20);
                auto second = std::make_unique<TForm>(nullptr);
                second->SetBounds(500, 0, 200, 100);
                auto* secondEdit = Child<TEdit>(second.get(), 10, 10, 80, 24);
                qtdrv::ProcessEvents();
                ClickCell(k.col, 1);
                Keys(k.first);
                Page(true, 2);
                if (HasFatalFailure()) return;
                switch (away) {
                    case Away::OtherProgram: qtdrv::ApplicationActivation(form_, false); break;
                    case Away::OtherWindow:
                        second->Show();
                        secondEdit->SetFocus();
                        break;
                    case Away::OtherControl: other->SetFocus(); break;
                }
                qtdrv::ProcessEvents();
                EXPECT_EQ(written, std::vector<std::string>{std::to_string(k.col) + ",1=" + k.first})
                    << "the text typed is the cell's while the focus is away, taken once";
                EXPECT_FALSE(g->EditorMode()) << "the edit ended";
                switch (away) {
                    case Away::OtherProgram: qtdrv::ApplicationActivation(form_, true); break;
                    case Away::OtherWindow:
                        second->Hide();
                        qtdrv::ApplicationActivation(form_, true);
                        break;
                    case Away::OtherControl: g->SetFocus(); break;
                }
                qtdrv::ProcessEvents();
                if (back) {
                    Page(false, 2);
                    if (HasFatalFailure()) return;
                }
                Keys(k.second);
                Enter();
                EXPECT_EQ(g->Cells(k.col, 1), k.second) << "a new edit, never the old one typed on";
                EXPECT_EQ(written.size(), 2u) << "each edit judged once";
                second.reset();
            }
}

}  // namespace
