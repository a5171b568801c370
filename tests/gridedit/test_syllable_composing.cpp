// Korean composed in the component grid's text editor, its last syllable still in the input
// method's preedit when the edit ends: by a wheel notch over the grid, by a box the program
// asks, by the window's close box. The cell the teacher typed in keeps the whole text, judged
// once; the cell the wheel moved to gets nothing of it.
#include <vector>

#include "EditFixture.h"
#include "platform/testing/QtDriver.h"
#include "tests/support/TestSupport.h"

namespace composed_in_editor {

class ComposedInEditor : public EditGrid {
protected:
    void Start() {
        asked.clear();
        g->SetRowCount(20);
        g->OnCellValidate = [this](TObject*, int c, int r, AnsiString& Value, bool& Valid) {
            asked.push_back(std::to_string(c) + "," + std::to_string(r) + "=" + Value);
            Valid = true;
        };
        ShowOnForm();
        g->SetCol(2);
        g->SetRow(1);
        g->SetFocus();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        if (g) g->OnCellValidate = nullptr;
        EditGrid::TearDown();
        qtdrv::ProcessEvents();
    }
    zvtest::TScriptedDialogs dialogs;
    std::vector<std::string> asked;
};

// 국어 typed over a closed editor (the grid opens it for the composition), 어 still composing,
// then each way out: the cell holds 국어 and is judged once with it; the input method's late
// flush of 어 types nothing anywhere.
TEST_F(ComposedInEditor, TheCellKeepsTheWholeText) {
    enum Way { Wheel, Box, CloseBox };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"a wheel notch", Wheel}, {"a box", Box}, {"the close box", CloseBox}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Start();
        form->OnCloseQuery = [this](TObject*, bool& can) {
            g->SetEditorMode(false);
            can = false;
        };
        qtdrv::SendInputMethodToFocus(u"\u3131", u"");
        qtdrv::SendInputMethodToFocus(u"\uAD6D", u"");
        qtdrv::SendInputMethodToFocus(u"\u3147", u"\uAD6D");
        qtdrv::SendInputMethodToFocus(u"\uC5B4", u"");
        ASSERT_TRUE(InplaceShown()) << "the editor opened for the composition";
        switch (c.way) {
        case Wheel: {
            const TRect rc = g->CellRect(2, 3);
            qtdrv::WindowWheel(g, (rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2, -1);
            break;
        }
        case Box:
            ShowMessage("저장합니다.");
            g->SetEditorMode(false);
            break;
        case CloseBox: qtdrv::WindowSystemClose(form.get()); break;
        }
        qtdrv::ProcessEvents();
        qtdrv::SendInputMethodToFocus(u"", u"\uC5B4");
        qtdrv::ProcessEvents();
        if (g->EditorMode()) g->SetEditorMode(false);
        EXPECT_EQ(g->GetCellEx(2, 1), "국어");
        for (int r = 2; r < 20; ++r) EXPECT_EQ(g->GetCellEx(2, r), "") << "row " << r;
        EXPECT_EQ(asked, std::vector<std::string>{"2,1=국어"});
    }
}

}  // namespace composed_in_editor
