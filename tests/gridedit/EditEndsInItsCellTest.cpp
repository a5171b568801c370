// An edit ends in the cell it was opened on, judged once, whatever moves the current cell
// while the editor is open: a wheel notch over the grid or over the editor, a page of the
// scroll bar, a move made by code. The combo editors take the wheel themselves (the next or
// the previous item) and stay open. No other cell ever gets the editor's value.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "JudgedEditFixture.h"
#include "ShownGridKeys.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/testing/QtDriver.h"

namespace {

constexpr int kEndsKeyF2 = 0x01000031, kEndsKeyUp = 0x01000013;
constexpr int kEndsRows = 40;

enum class Move { WheelOverCell, WheelOverEditor, BarPage, Code };
const char* const kMoveNames[] = {"a wheel notch over another cell", "a wheel notch over the editor",
                                  "a page of the scroll bar", "a move by code"};

struct EditorCase {
    TEditorType kind;
    const char* name;
    const char* start;  // the cell's text before the edit
    bool typed;         // 8 typed on the grid opens the editor with it; else F2 and Up
    const char* after;  // the cell after the edit; nullptr: what the editor showed
    bool wide = false;
    bool takesWheel = false;  // the wheel picks the next item in the editor: 9 after 8
    bool field = false;       // a field of its own inside the editor's window
};

const EditorCase kEditorCases[] = {
    {edNormal, "text", "70", true, "8"},
    {edSpinEdit, "spin", "70", true, "8"},
    {edFloatSpinEdit, "float spin", "70", true, "8.00"},
    {edTimeSpinEdit, "time spin", "70", true, "8"},
    {edComboEdit, "combo", "70", true, "8", false, true, true},
    {edComboList, "pick-only combo", "70", true, "8", false, true},
    {edEditBtn, "edit with a button", "70", true, "8"},
    {edNumericEditBtn, "numeric edit with a button", "70", true, "8"},
    {edFloatEditBtn, "float edit with a button", "70", true, "8"},
    {edUnitEditBtn, "edit with a unit", "70", true, "8"},
    {edCheckBox, "check box", "70", true, "70"},
    {edButton, "button", "70", true, "70"},
    {edDateEdit, "date", "2026-03-02", false, nullptr, false, false, true},
    {edDateEditUpDown, "date with arrows", "2026-03-02", false, nullptr, false, false, true},
    {edTimeEdit, "time", "10:30:00", false, nullptr, false, false, true},
    {edUniEdit, "wide edit", "70", true, "8", true},
    {edUniEditBtn, "wide edit with a button", "70", true, "8", true},
    {edUniMemo, "wide memo", "70", true, "8", true},
    {edUniComboEdit, "wide combo", "70", true, "8", true, true, true},
    {edUniComboList, "wide pick-only combo", "70", true, "8", true, true},
    {edRichEdit, "rich text", "70", true, "8"},
};

class EditEndsInItsCell : public JudgedEditGrid {
protected:
    void Start(const EditorCase& k) {
        asked.clear();
        DarAvod::HasComCtl470 = true;  // the grid makes its date and time editor
        g->SetRowCount(kEndsRows);
        g->MouseActions()->SetWheelIncrement(3);
        ShowOnForm();
        for (int r = 1; r < kEndsRows; ++r) {
            const std::string v = r == 2 ? std::string(k.start) : k.typed ? std::to_string(50 + r) : std::string(k.start);
            g->SetCellEx(1, r, v);
            if (k.wide) g->SetWideCells(1, r, std::u16string(v.begin(), v.end()));
        }
        for (const char* item : {"5", "8", "9"}) g->AddComboString(item);
        Kind(k.kind);
        RecordJudgements(g, asked);
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    AnsiString Cell(int r, bool wide) { return CellText(1, r, wide); }
    void WheelDownOver(int c, int r) {
        const TRect rc = g->CellRect(c, r);
        qtdrv::WindowWheel(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2, -1);
        qtdrv::ProcessEvents();
    }
};

// Every editor kind open on (1, 2) with 8 typed (or its date or time a step on), then the
// current cell moved: the edit ends with the editor's value in (1, 2), judged once there, and
// Enter after it changes no cell. A combo takes a wheel notch as the next item and stays open
// on its cell; Enter then gives the cell that item. (A wide combo's Enter leaves its value
// to be judged as the current cell moves on: the code moves it at the end.)
TEST_F(EditEndsInItsCell, EveryEditorKindEndsItsEditInItsOwnCellWhateverMovesTheCurrentCell) {
    const bool hadPicker = DarAvod::HasComCtl470;
    auto restore = ScopeExit([&] { DarAvod::HasComCtl470 = hadPicker; });
    for (const EditorCase& k : kEditorCases)
        for (Move move : {Move::WheelOverCell, Move::WheelOverEditor, Move::BarPage, Move::Code}) {
            SCOPED_TRACE(std::string(k.name) + ", " + kMoveNames[int(move)]);
            TearDown();
            JudgedEditGrid::SetUp();
            Start(k);
            std::vector<AnsiString> before;
            for (int r = 0; r < kEndsRows; ++r) before.push_back(Cell(r, k.wide));
            shownkeys::ClickCell(g, 1, 2);
            if (k.typed) {
                shownkeys::Keys("8");
            } else {
                qtdrv::SendKeyToFocus(kEndsKeyF2, "");
                qtdrv::ProcessEvents();
                qtdrv::SendKeyToFocus(kEndsKeyUp, "");
                qtdrv::ProcessEvents();
            }
            TWinControl* editor = FindControl(GetFocus());
            ASSERT_TRUE(editor && editor != g && editor->Visible()) << "an editor has the keyboard";
            const AnsiString shown = editor->Text();
            const bool wheel = move == Move::WheelOverCell || move == Move::WheelOverEditor;
            // The field inside an editable combo or a date picker keeps a wheel turned over it
            // from its control (the toolkit gives the control no word of it): none moves.
            if (move == Move::WheelOverEditor && k.field) continue;
            switch (move) {
                case Move::WheelOverCell: WheelDownOver(1, 5); break;
                case Move::WheelOverEditor: WheelDownOver(1, 2); break;
                case Move::BarPage: ASSERT_TRUE(shownkeys::PageOnTheBar(g, true)); break;
                case Move::Code:
                    g->SetRow(6);
                    qtdrv::ProcessEvents();
                    break;
            }
            const bool kept = wheel && k.takesWheel;
            if (kept) {
                EXPECT_EQ(g->Row(), 2) << "the editor took the wheel";
                EXPECT_TRUE(editor->Visible());
                EXPECT_EQ(editor->Text(), "9") << "the item after 8";
                EXPECT_TRUE(asked.empty());
            } else if (k.kind != edNormal || move != Move::BarPage) {
                if (move != Move::BarPage) EXPECT_NE(g->Row(), 2) << "the current cell moved";
                EXPECT_FALSE(editor->Visible()) << "the edit ended";
            }
            // Enter: in an editor still open it ends the edit; on the grid it may open the
            // editor of the cell reached, which writes nothing while it is open.
            shownkeys::Enter();
            if (kept) {
                // A wide combo's value is judged when the current cell moves on.
                g->SetRow(10);
                qtdrv::ProcessEvents();
            }
            const std::string value = kept ? "9" : k.after ? k.after : std::string(shown);
            const AnsiString cell = Cell(2, k.wide);
            if (k.kind == edRichEdit) EXPECT_NE(cell.find(value), std::string::npos) << cell;
            else EXPECT_EQ(cell, value) << "the value is the cell's it was typed in";
            const bool changed = value != std::string(k.start);
            if (k.kind != edRichEdit)
                EXPECT_EQ(asked, changed ? std::vector<std::string>{value + "@1,2"} : std::vector<std::string>{})
                    << "judged once, in its own cell";
            else
                EXPECT_EQ(asked.size(), 1u);
            for (int r = 0; r < kEndsRows; ++r)
                if (r != 2) EXPECT_EQ(Cell(r, k.wide), before[std::size_t(r)]) << "row " << r;
        }
}

// The judge refuses scores above 100: 105 typed in an edit with a button, a spin or a wide
// edit, then a wheel notch over another cell or a move by code. The refusal keeps the current
// cell and its text (70), and the edit goes on there in a new editor; 95 and Enter then give
// the cell 95. Each text is judged once; no other row changes.
TEST_F(EditEndsInItsCell, ARefusalKeepsTheCellAndTheEditGoesOn) {
    const TEditorType kinds[] = {edEditBtn, edSpinEdit, edUniEdit};
    for (TEditorType kind : kinds)
        for (Move move : {Move::WheelOverCell, Move::Code}) {
            SCOPED_TRACE(std::to_string(int(kind)) + ", " + kMoveNames[int(move)]);
            TearDown();
            JudgedEditGrid::SetUp();
            const bool wide = kind == edUniEdit;
            Start({kind, "", "70", true, nullptr, wide});
            auto refuse = [](const std::string& v) { return std::atoi(v.c_str()) > 100; };
            g->OnCellValidate = [&](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
                asked.push_back(Value + "@" + std::to_string(c) + "," + std::to_string(r));
                Valid = !refuse(Value);
            };
            g->OnCellValidateWide = [&](TObject*, int c, int r, WideString& Value, bool& Valid) {
                const std::string v(Value.begin(), Value.end());
                asked.push_back(v + "@" + std::to_string(c) + "," + std::to_string(r));
                Valid = !refuse(v);
            };
            std::vector<AnsiString> before;
            for (int r = 0; r < kEndsRows; ++r) before.push_back(Cell(r, wide));
            shownkeys::ClickCell(g, 1, 2);
            shownkeys::Keys("105");
            TWinControl* editor = FindControl(GetFocus());
            ASSERT_TRUE(editor && editor != g && editor->Visible()) << "an editor has the keyboard";
            if (move == Move::WheelOverCell) {
                WheelDownOver(1, 5);
            } else {
                g->SetRow(6);
                qtdrv::ProcessEvents();
            }
            EXPECT_EQ(asked, std::vector<std::string>{"105@1,2"});
            EXPECT_EQ(g->Row(), 2) << "the refusal keeps the current cell";
            EXPECT_EQ(Cell(2, wide), "70");
            ASSERT_TRUE(editor->Visible()) << "the edit goes on";
            EXPECT_EQ(FindControl(GetFocus()), editor) << "the editor has the keyboard";
            EXPECT_EQ(editor->Text(), "70");
            editor->SetText("95");
            shownkeys::Enter();
            g->SetRow(10);  // a wide edit's Enter leaves its value to the move
            qtdrv::ProcessEvents();
            EXPECT_EQ(Cell(2, wide), "95");
            EXPECT_EQ(asked, (std::vector<std::string>{"105@1,2", "95@1,2"}));
            for (int r = 0; r < kEndsRows; ++r)
                if (r != 2) EXPECT_EQ(Cell(r, wide), before[std::size_t(r)]) << "row " << r;
        }
}

}  // namespace
