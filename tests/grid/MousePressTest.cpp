// The left button's press in its order of decisions, the release's endings, cell hints and
// the grid's reaction to resizing.
#include "GridTestUtil.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Messages.h"
#include "tests/support/TestSupport.h"

namespace {

using gridtest::FillLabels;
using gridtest::Label;

// Drives a small grid with window messages sent straight to it and checks the current cell, the
// selection, the cell contents and the events that result. Tests built on this fixture share its 5
// by 6 grid, whose row 0 and column 0 are fixed; handlers write into lists, so the order of events
// can be compared as well as their number. Perform returns after the message is handled, so
// results can be read on the next line. The hint tests derive from the same fixture, while the
// resize tests build their own grids, since there the form or the bounds matter.
class Press : public ::testing::Test {
public:
    // testing::Test leaves TestBody pure virtual. This empty body makes the fixture a concrete
    // class, so that a test can declare one as a local variable; TEST_F classes override it again.
    void TestBody() override {}
    // The setup stands in the constructor and not in SetUp, because the framework calls SetUp just
    // for the tests it runs itself, and a fixture declared as a local must be ready too. Column 1
    // is widened to 160 because tests press up to 120 pixels into it.
    Press() {
        g.SetColCount(5);
        g.SetRowCount(6);
        g.SetColWidths(1, 160);
        FillLabels(g);
    }
    TPoint Middle(int c, int r) {
        const TRect x = g.CellRect(c, r);
        return {(x.Left + x.Right) / 2, (x.Top + x.Bottom) / 2};
    }
    // Where the text of a cell starts (its first letters).
    TPoint TextStart(int c, int r) {
        // The grid's text offset leads to the text's corner; 6 more pixels each way put the point
        // inside the first letters or inside an inline control that opens the text.
        const TRect x = g.CellRect(c, r);
        return {x.Left + g.XYOffset().X + 6, x.Top + g.XYOffset().Y + 6};
    }
    void Click(TPoint p, WPARAM keys = 0) {
        // Move, press and release share one point. The keys go into the three messages, but
        // MK_LBUTTON goes into the press alone: in a release the button is already up.
        g.Perform(WM_MOUSEMOVE, keys, MakeLParam(p.X, p.Y));
        g.Perform(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(p.X, p.Y));
        g.Perform(WM_LBUTTONUP, keys, MakeLParam(p.X, p.Y));
    }
    ZIzeDavudaVeda g{nullptr};
    std::vector<std::string> events;
    void Record(const std::string& e) { events.push_back(e); }
};

TEST_F(Press, AVetoedPressDoesNothingAtAll) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.AddCheckBox(2, 3, false, false);
    // The veto is asked for before anything else happens, so neither the selection, the click
    // event nor the check box may react. One press hits the box and the other a plain cell.
    g.OnCanClickCell = [](TObject*, int, int, bool& allow) { allow = false; };
    g.OnClickCell = [&](TObject*, int, int) { Record("click"); };
    g.OnCheckBoxClick = [&](TObject*, int, int, bool) { Record("check"); };
    const TGridRect before = g.Selection();
    Click(Middle(2, 3));
    Click(Middle(3, 4));
    EXPECT_EQ(g.Selection(), before);
    EXPECT_TRUE(events.empty());
    // Starts at the opposite of the expected value, so the check passes only if GetCheckBoxState
    // really writes false.
    bool state = true;
    g.GetCheckBoxState(2, 3, state);
    EXPECT_FALSE(state);
}

TEST_F(Press, ChecksToggleOnlyWhereTheyMay) {
    struct Case {
        const char* what;
        bool editing, alwaysActive;
        bool toggles;
    };
    const Case cases[] = {
        {"read-only grid", false, false, false},
        {"read-only, CheckAlwaysActive", false, true, true},
        {"editing", true, false, true},
    };
    for (const Case& k : cases) {
        // A new fixture for each case keeps a toggled box, the options and the handler of one case
        // out of the next.
        Press fresh;
        ZIzeDavudaVeda& h = fresh.g;
        if (k.editing) h.SetOptions(h.Options() + TGridOptions{goEditing});
        h.ControlLook()->SetCheckAlwaysActive(k.alwaysActive);
        h.AddCheckBox(2, 3, false, false);
        int clicks = 0;
        h.OnCheckBoxClick = [&](TObject*, int c, int r, bool s) {
            ++clicks;
            EXPECT_EQ(c, 2);
            EXPECT_EQ(r, 3);
            // The handler gets the state after the toggle: the box starts unchecked, so it must
            // see true. In the refused case it does not run at all, which the click count of 0
            // shows.
            EXPECT_TRUE(s);
        };
        const TRect r = h.CellRect(2, 3);
        // The box sits at the cell's left, centred.
        fresh.Click({r.Left + 8, (r.Top + r.Bottom) / 2});
        bool state = false;
        h.GetCheckBoxState(2, 3, state);
        EXPECT_EQ(state, k.toggles) << k.what;
        EXPECT_EQ(clicks, k.toggles ? 1 : 0) << k.what;
    }
}

TEST_F(Press, RadiosChooseTheItemUnderThePoint) {
    TStringList items;
    items.Add("가");
    items.Add("나나");
    items.Add("다");
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.AddRadio(1, 2, 1, -1, &items);  // side by side, the text holds the choice
    g.SetRowHeights(2, 30);
    std::vector<int> chosen;
    g.OnRadioClick = [&](TObject*, int, int, int i) { chosen.push_back(i); };
    TCanvas* cv = g.Canvas();
    // TextWidth measures with the canvas's current font, so the grid's font must be set first or
    // the item positions below would be off.
    cv->SetFont(g.Font());
    const int size = g.ControlLook()->ControlStyle() > TControlLook::csFlat ? 16 : g.ControlLook()->RadioSize();
    // An item takes its text width plus the button size, so the second item starts at first and
    // the third at second. With texts 12 and 24 wide and a size of 16, that is 28 and 68. The
    // presses land 2 pixels inside an item.
    const int first = cv->TextWidth("가") + size, second = first + cv->TextWidth("나나") + size;
    const TRect r = g.CellRect(1, 2);
    const int y = (r.Top + r.Bottom) / 2;
    Click({r.Left + first + 2, y});
    EXPECT_EQ(g.GetCellEx(1, 2), "나나");
    Click({r.Left + second + 2, y});
    EXPECT_EQ(g.GetCellEx(1, 2), "다");
    Click({r.Left + 2, y});
    EXPECT_EQ(g.GetCellEx(1, 2), "가");
    EXPECT_EQ(chosen, (std::vector<int>{1, 2, 0}));
}

TEST_F(Press, CellButtonsTakeTheMouseAndClickOnRelease) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.AddButton(2, 3, 40, 18, "...", haLeft, vaTop);
    // The argument orders differ: OnClickCell passes the row before the column, OnButtonClick the
    // column before the row. Both handlers record column first, so the texts can be compared.
    g.OnClickCell = [&](TObject*, int r, int c) { Record("click " + std::to_string(c) + "," + std::to_string(r)); };
    g.OnButtonClick = [&](TObject*, int c, int r) { Record("button " + std::to_string(c) + "," + std::to_string(r)); };
    const TRect r = g.CellRect(2, 3);
    const TPoint p{r.Left + 10, r.Top + 8};
    // Press and release are sent separately here, because the pushed state exists just between
    // them and Click would step over it.
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
    EXPECT_TRUE(g.GetCellGraphic(2, 3)->CellBoolean);  // drawn pushed
    g.Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
    EXPECT_FALSE(g.GetCellGraphic(2, 3)->CellBoolean);
    EXPECT_EQ(events, (std::vector<std::string>{"click 2,3", "button 2,3"}));
    // Read-only: the button is not clicked.
    events.clear();
    g.SetOptions(g.Options() - TGridOptions{goEditing});
    g.Perform(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.X, p.Y));
    g.Perform(WM_LBUTTONUP, 0, MakeLParam(p.X, p.Y));
    EXPECT_EQ(events, (std::vector<std::string>{"click 2,3"}));
}

TEST_F(Press, CellAnchorsGoToTheirCellOrToTheShell) {
    zvtest::TRecordingProcesses shell;
    struct Case {
        const char* anchor;
        TGridCoord current;  // (-1, -1): unchanged
        bool opened;
    };
    const Case cases[] = {
        {"CELL://R3C2", {2, 3}, false},
        {"cell://r4c3", {3, 4}, false},
        {"CELL://R99C2", {-1, -1}, false},  // outside the grid
        {"CELL://R0C2", {-1, -1}, false},   // a fixed cell
        {"CELL://R3C0", {-1, -1}, false},
        {"CELL://nonsense", {-1, -1}, false},
        {"http://example.org/", {-1, -1}, true},
    };
    for (const Case& k : cases) {
        // The target is written row first, so R3C2 means column 2, row 3. The scheme and letters
        // are accepted in either case.
        g.SetCellEx(1, 1, AnsiString("<a href=\"") + k.anchor + "\">link here</a>");
        g.FocusCell(3, 4, true);
        shell.ShellExecuteCalls.clear();
        Click(TextStart(1, 1));
        // A refused target must leave the current cell at (3, 4), where the line above the press
        // put it; a negative X in the table stands for that.
        const TGridCoord expected = k.current.X < 0 ? TGridCoord{3, 4} : k.current;
        EXPECT_EQ(g.Col(), expected.X) << k.anchor;
        EXPECT_EQ(g.Row(), expected.Y) << k.anchor;
        // An assertion that stops the test, because the lines below read element 0 of the list.
        ASSERT_EQ(shell.ShellExecuteCalls.size(), k.opened ? 1u : 0u) << k.anchor;
        if (k.opened) {
            EXPECT_EQ(shell.ShellExecuteCalls[0].Verb, "open");
            EXPECT_EQ(shell.ShellExecuteCalls[0].File, UpperCase(k.anchor));  // anchors read upper-cased
        }
    }
    // The application may keep the anchor for itself.
    g.OnAnchorClick = [&](TObject*, int r, int c, const AnsiString& a, bool& follow) {
        Record(std::string(a.c_str()) + " " + std::to_string(c) + "," + std::to_string(r));
        follow = false;
    };
    // The cell still holds the last case's http anchor, the one kind that reached the shell above.
    // With follow set to false the handler gets the upper-cased anchor and the shell gets nothing.
    shell.ShellExecuteCalls.clear();
    Click(TextStart(1, 1));
    EXPECT_TRUE(shell.ShellExecuteCalls.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"HTTP://EXAMPLE.ORG/ 1,1"}));
}

TEST_F(Press, InlineCheckControlsFlipTheirValue) {
    g.SetCellEx(1, 2, "<CONTROL TYPE=\"CHECK\" ID=\"c1\" VALUE=\"FALSE\" WIDTH=\"16\"> <b>ok</b>");
    std::vector<std::string> values;
    // The value passed is the one after the flip, so the first click on a FALSE control reports
    // TRUE. The test does not add goEditing; what can refuse the flip here is OnCanEditCell.
    g.OnControlClick = [&](TObject*, int, int, const AnsiString& id, const AnsiString& type, const AnsiString& v) {
        values.push_back(std::string(id.c_str()) + " " + type.c_str() + " " + v.c_str());
    };
    Click(TextStart(1, 2));
    EXPECT_EQ(g.GetCtrlVal(1, 2, "c1"), "TRUE");
    Click(TextStart(1, 2));
    EXPECT_EQ(g.GetCtrlVal(1, 2, "c1"), "FALSE");
    EXPECT_EQ(values, (std::vector<std::string>{"c1 CHECK TRUE", "c1 CHECK FALSE"}));
    EXPECT_EQ(g.ActiveCellControl(), nullptr);  // no editor for a check
    // Refused by the application: the value stays.
    g.OnCanEditCell = [](TObject*, int, int, bool& can) { can = false; };
    Click(TextStart(1, 2));
    EXPECT_EQ(g.GetCtrlVal(1, 2, "c1"), "FALSE");
}

TEST_F(Press, HeaderPressesSelectRowsColumnsAndAll) {
    g.MouseActions()->SetColSelect(true);
    g.MouseActions()->SetRowSelect(true);
    g.MouseActions()->SetAllSelect(true);
    struct Case {
        const char* what;
        TGridCoord at;
        WPARAM keys;
        TGridRect selection;
    };
    // Selections read left, top, right, bottom and leave out the fixed cells: the header of column
    // 3 gives rows 1 to 5, the header of row 4 gives columns 1 to 4.
    const Case cases[] = {
        {"column header", {3, 0}, 0, {3, 1, 3, 5}},
        {"row header", {0, 4}, 0, {1, 4, 4, 4}},
        {"corner", {0, 0}, 0, {1, 1, 4, 5}},
    };
    for (const Case& k : cases) {
        // Puts the selection back to one cell, so that a case cannot pass on what the previous one
        // left selected.
        g.FocusCell(1, 1, true);
        Click(Middle(k.at.X, k.at.Y), k.keys);
        EXPECT_EQ(g.Selection(), k.selection) << k.what;
    }
    // Shift on a row header takes the rows from the selection's top.
    g.FocusCell(1, 2, true);
    Click(Middle(0, 4), MK_SHIFT);
    // The top 2 comes from the focused cell, the bottom 4 from the pressed header, and the columns
    // span the whole row without the fixed one.
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 4, 4}));
}

TEST_F(Press, DirectEditOpensTheEditorAtOnce) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    // With direct editing a single click both moves the current cell and opens the editor.
    g.MouseActions()->SetDirectEdit(true);
    Click(Middle(2, 3));
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_TRUE(g.EditorMode());
}

TEST_F(Press, CaretPositioningPutsTheCaretWhereThePressWas) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.MouseActions()->SetDirectEdit(true);
    g.MouseActions()->SetCaretPositioning(true);
    g.SetCellEx(1, 3, "abcdefghijklmnopqrstuvwxyz");
    const TRect r = g.CellRect(1, 3);
    std::vector<int> carets;
    for (const int x : {r.Left + 12, r.Left + 60, r.Left + 120}) {
        Click({x, (r.Top + r.Bottom) / 2});
        ASSERT_TRUE(g.EditorMode());
        TInplaceEdit* ed = g.InplaceEditor();
        EXPECT_EQ(ed->SelLength(), 0) << x;
        // The press is in grid coordinates, so the editor's own position is subtracted before
        // asking it which character lies there.
        EXPECT_EQ(ed->SelStart(), ed->CharFromPos(TPoint{x - ed->Left(), (r.Top + r.Bottom) / 2 - ed->Top()})) << x;
        carets.push_back(ed->SelStart());
        // Closes the editor so that the next press has to open it and place the caret anew.
        g.HideInplaceEdit();
    }
    // The check in the loop compares the editor with itself and would also hold if every point
    // gave the same character. The strict increase proves that the caret follows the press.
    EXPECT_LT(carets[0], carets[1]);
    EXPECT_LT(carets[1], carets[2]);
}

TEST_F(Press, AnOrdinaryPressSelectsAndReportsTheCell) {
    g.OnClickCell = [&](TObject*, int r, int c) { Record(std::to_string(c) + "," + std::to_string(r)); };
    Click(Middle(3, 2));
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 2);
    // A row header is reported too, without moving the current cell.
    Click(Middle(0, 4));
    // Row selection by header is not switched on here, so the press at row 4 leaves row 2 current.
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"3,2", "0,4"}));
}

// With a column hidden, display and store columns differ, and merges lie in store columns:
// a press finds the merge of the column it shows and selects the merge's base where that is
// shown; a plain cell whose display index a merge covers in the store stays itself.
TEST_F(Press, APressRightOfAHiddenColumnFindsTheMergeShownThere) {
    g.SetColCount(7);
    FillLabels(g);
    g.MouseActions()->SetSelectOnRightClick(true);
    // Merged before the column is hidden, while display and store columns still agree. The merge
    // also covers rows 2 and 3. Afterwards display 2, row 3 is store 3, inside the merge, and
    // leads to its base at display 1, row 2; display 3 is store 4, a plain cell.
    g.MergeCells(2, 2, 2, 2);  // store columns 2 and 3, shown as 1 and 2
    g.HideColumn(1);
    const struct {
        bool right;
        int col, row;        // display cell pressed
        int wantCol, wantRow;  // current cell after it
    } cases[] = {
        {false, 3, 2, 3, 2}, {false, 2, 3, 1, 2}, {false, 1, 2, 1, 2},
        {true, 3, 3, 3, 3},  {true, 2, 2, 1, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << (k.right ? "right " : "left ") << k.col << "," << k.row);
        // Starts at a cell that no case expects, so the press itself must move the current cell.
        g.FocusCell(4, 4, true);
        const TPoint p = Middle(k.col, k.row);
        if (k.right) {
            g.Perform(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(p.X, p.Y));
            g.Perform(WM_RBUTTONUP, 0, MakeLParam(p.X, p.Y));
        } else {
            Click(p);
        }
        EXPECT_EQ(g.Col(), k.wantCol);
        EXPECT_EQ(g.Row(), k.wantRow);
        // The selection is the base cell alone, not the 2 by 2 block.
        EXPECT_EQ(g.Selection(), (TGridRect{k.wantCol, k.wantRow, k.wantCol, k.wantRow}));
    }
}

TEST_F(Press, DisjunctRowsTakeTheReleasedSelection) {
    g.MouseActions()->SetDisjunctRowSelect(true);
    g.SetOptions(g.Options() + TGridOptions{goRowSelect});
    // The plain click flags row 2, and the Ctrl click adds row 4 without clearing it. Row 3 lies
    // between them, so one selection rectangle could not hold this result; the row flags do.
    Click(Middle(2, 2));
    Click(Middle(2, 4), MK_CONTROL);
    EXPECT_TRUE(g.GetRowSelect(2));
    EXPECT_TRUE(g.GetRowSelect(4));
    // Ctrl on a flagged row unflags it at the release.
    Click(Middle(2, 2), MK_CONTROL);
    EXPECT_FALSE(g.GetRowSelect(2));
    EXPECT_TRUE(g.GetRowSelect(4));
    // A plain click starts over.
    Click(Middle(2, 3));
    EXPECT_FALSE(g.GetRowSelect(4));
    EXPECT_TRUE(g.GetRowSelect(3));
}

TEST_F(Press, CheckAndRadioReleasesAreReported) {
    g.SetOptions(g.Options() + TGridOptions{goEditing});
    g.AddCheckBox(2, 3, true, false);
    std::vector<std::string> ups;
    g.OnCheckBoxMouseUp = [&](TObject*, int c, int r, bool s) {
        ups.push_back("check " + std::to_string(c) + "," + std::to_string(r) + (s ? " on" : " off"));
    };
    const TRect r = g.CellRect(2, 3);
    Click({r.Left + 8, (r.Top + r.Bottom) / 2});
    // The box starts checked, and the release reports the state after the toggle, hence off.
    EXPECT_EQ(ups, (std::vector<std::string>{"check 2,3 off"}));
}

// ---- Hints ------------------------------------------------------------------------------------

class Hints : public Press {
public:
    void TestBody() override {}
    THintInfo Ask(TPoint at, bool* shown = nullptr) {
        THintInfo info;
        info.HintControl = &g;
        info.CursorPos = at;
        info.HintStr = "grid hint";
        // The grid edits the record in place through the pointer, so the preset text survives
        // where a cell offers no hint of its own. A result of 0 means the hint may be shown.
        const LRESULT refused = g.Perform(CM_HINTSHOW, 0, LPARAM(&info));
        if (shown) *shown = refused == 0;
        return info;
    }
};

TEST_F(Hints, CellHintsByKind) {
    g.SetHintColor(TColor(0x123456));
    // A comment supplies its hint without any of the hint flags, so its case needs no setup.
    g.AddComment(2, 2, "메모 내용");
    g.SetCellEx(3, 3, "<b>굵은</b> 글씨");
    g.SetCellEx(3, 4, "이 셀의 글이 아주 길어서 칸 너비를 훨씬 넘어갑니다");
    struct Case {
        const char* what;
        std::function<void(ZIzeDavudaVeda&)> setup;
        TGridCoord cell;
        const char* hint;
        bool belowCell;  // (left, bottom + 6); else the comment's (right, top) or the cell's top
    };
    const Case cases[] = {
        {"plain cell", [](ZIzeDavudaVeda&) {}, {3, 2}, "grid hint", true},
        {"comment", [](ZIzeDavudaVeda&) {}, {2, 2}, "메모 내용", false},
        {"cells shown, stripped", [](ZIzeDavudaVeda& h) { h.SetHintShowCells(true); }, {3, 3}, "굵은 글씨", false},
        {"cells shown with tags",
         [](ZIzeDavudaVeda& h) {
             h.SetHintShowCells(true);
             h.SetHTMLHint(true);
         },
         {3, 3}, "<b>굵은</b> 글씨", false},
        {"large text that fits", [](ZIzeDavudaVeda& h) { h.SetHintShowLargeText(true); }, {3, 2}, "grid hint", true},
        {"large text too wide", [](ZIzeDavudaVeda& h) { h.SetHintShowLargeText(true); }, {3, 4},
         "이 셀의 글이 아주 길어서 칸 너비를 훨씬 넘어갑니다", false},
    };
    for (const Case& k : cases) {
        // The cases share one grid, so the flags are cleared before a case sets its own.
        g.SetHintShowCells(false);
        g.SetHTMLHint(false);
        g.SetHintShowLargeText(false);
        k.setup(g);
        bool shown = false;
        const THintInfo info = Ask(Middle(k.cell.X, k.cell.Y), &shown);
        EXPECT_TRUE(shown) << k.what;
        EXPECT_EQ(info.HintStr, k.hint) << k.what;
        EXPECT_EQ(info.HintColor, TColor(0x123456)) << k.what;
        const TRect r = g.CellRect(k.cell.X, k.cell.Y);
        const bool comment = k.cell.X == 2 && k.cell.Y == 2;
        const TPoint at = k.belowCell ? TPoint{r.Left, r.Bottom + 6} : comment ? TPoint{r.Right, r.Top} : TPoint{r.Left, r.Top};
        // The cursor position went in as client coordinates, but the hint's position comes back in
        // screen coordinates.
        EXPECT_EQ(info.HintPos, g.ClientToScreen(at)) << k.what;
        EXPECT_EQ(g.HintCell(), k.cell) << k.what;
    }
}

TEST_F(Hints, AnchorHintsTakeTheTitleAndTheApplicationsWord) {
    g.SetAnchorHint(true);
    g.SetCellEx(1, 2, "<a href=\"http://a.example/\" title=\"제목\">link text</a>");
    g.SetCellEx(1, 3, "<a href=\"http://b.example/\">link text</a>");
    // A title wins over the target; without one the hint is the target, upper-cased. The handler
    // set below receives that chosen text and may rewrite it.
    EXPECT_EQ(Ask(TextStart(1, 2)).HintStr, "제목");
    EXPECT_EQ(Ask(TextStart(1, 3)).HintStr, "HTTP://B.EXAMPLE/");
    g.OnAnchorHint = [](TObject*, int, int, AnsiString& h) { h = "바뀜 " + h; };
    EXPECT_EQ(Ask(TextStart(1, 3)).HintStr, "바뀜 HTTP://B.EXAMPLE/");
}

TEST_F(Hints, TheGridsEventHasTheLastWord) {
    // Row comes before column here too. The handler receives the hint found so far and its change
    // is what gets shown.
    g.OnGridHint = [](TObject*, int r, int c, AnsiString& h) { h = IntToStr(c) + ":" + IntToStr(r) + " " + h; };
    EXPECT_EQ(Ask(Middle(2, 3)).HintStr, "2:3 grid hint");
}

// ---- Resizing ---------------------------------------------------------------------------------

TEST(GridResize, TheGridFollowsItsFormAndTheFormsHandlerStillRuns) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 500, 400);
    int ownRuns = 0;
    // Throws on purpose: the exception must neither leave SetBounds, which would fail the test,
    // nor keep the grid from taking its new size.
    form.OnResize = [&](TObject*) {
        ++ownRuns;
        throw Exception("the form's own trouble");
    };
    // The form is the owner and frees the grid, so the test does not delete it.
    auto* g = new ZIzeDavudaVeda(&form);
    g->SetParent(&form);
    g->SetBounds(10, 10, 300, 200);
    g->SetSizeWithForm(true);
    EXPECT_NO_THROW(g->GridResize(&form));  // nothing changed yet
    form.SetBounds(0, 0, 550, 450);
    // The grid takes over the form's change, not its size: 50 more each way turns 300 by 200 into
    // 350 by 250.
    EXPECT_EQ(g->Width(), 350);
    EXPECT_EQ(g->Height(), 250);
    EXPECT_GE(ownRuns, 1);
    // Shrinking below nothing is refused; the grid keeps its size.
    form.SetBounds(0, 0, 100, 100);
    // The form loses 450 in width and 350 in height, which would leave the grid at -100 by -100.
    EXPECT_EQ(g->Width(), 350);
    EXPECT_EQ(g->Height(), 250);
}

TEST(GridResize, AStretchColumnFillsTheWidth) {
    ZIzeDavudaVeda g(nullptr);
    g.SetColCount(4);
    g.SetRowCount(3);
    g.ColumnSize()->SetStretch(true);
    g.ColumnSize()->SetStretchColumn(2);
    g.SetBounds(0, 0, 400, 200);
    const int others = g.ColWidths(0) + g.ColWidths(1) + g.ColWidths(3);
    // The stretch column gets what the other columns leave of the client width, less one pixel.
    EXPECT_EQ(g.ColWidths(2), g.ClientWidth() - others - 1);
    EXPECT_TRUE(g.StretchDone());
    const int before = g.ColWidths(2);
    g.SetBounds(0, 0, 500, 200);
    // The 100 pixels gained go to column 2 alone; the sum of the others must not change.
    EXPECT_EQ(g.ColWidths(2), before + 100);
    EXPECT_EQ(g.ColWidths(0) + g.ColWidths(1) + g.ColWidths(3), others);
}

}  // namespace
