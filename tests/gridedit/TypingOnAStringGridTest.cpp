// The platform's string grid on a shown form: typing on a current cell that the view moved
// away from (the scroll bar, a wheel) edits that cell in view, as typing on a shown one does.
#include <memory>
#include <string>

#include "platform/controls/Forms.h"
#include "platform/controls/Grids.h"
#include "platform/testing/QtDriver.h"
#include <gtest/gtest.h>

namespace {

constexpr int Key_F2 = 0x01000031;

struct Typed {
    AnsiString cell, below;
    int row, topRow;
};

// Cell (2,2) current, the view moved to row 20 or left alone, then the keys and Enter.
Typed TypeOn(bool scrolledAway, bool f2) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 500, 300);
    auto* s = new TStringGrid(form.get());
    s->SetParent(form.get());
    s->SetBounds(0, 0, 400, 200);
    s->SetColCount(4);
    s->SetRowCount(40);
    s->SetOptions(s->Options() + TGridOptions{goEditing});
    for (int r = 1; r < 40; ++r) s->SetCells(2, r, "old" + std::to_string(r));
    form->Show();
    s->SetFocus();
    s->FocusCell(2, 2, true);
    qtdrv::ProcessEvents();
    if (scrolledAway) {
        s->SetTopRow(20);
        qtdrv::ProcessEvents();
        EXPECT_GT(s->TopRow(), 2) << "the current cell is out of view";
    }
    int topWhileTyping = -1;
    if (f2) {
        qtdrv::SendKeyToFocus(Key_F2, "");
        qtdrv::ProcessEvents();
    }
    for (char ch : std::string("45")) {
        qtdrv::SendKeyToFocus(qtdrv::Key_1 + (ch - '1'), AnsiString(1, ch));
        qtdrv::ProcessEvents();
    }
    topWhileTyping = s->TopRow();
    qtdrv::SendKeyToFocus(qtdrv::Key_Return, "\r");
    qtdrv::ProcessEvents();
    return {s->Cells(2, 2), s->Cells(2, 3), s->Row(), topWhileTyping};
}

TEST(PlatformGridTyping, ACellOutOfViewIsTypedOnAsAShownOne) {
    for (bool f2 : {false, true}) {
        SCOPED_TRACE(f2 ? "F2, then typed" : "typed");
        const Typed shown = TypeOn(false, f2);
        const Typed away = TypeOn(true, f2);
        if (!f2) EXPECT_EQ(shown.cell, "45");
        EXPECT_EQ(away.cell, shown.cell);
        EXPECT_EQ(away.below, "old3");
        EXPECT_EQ(away.row, 2);
        EXPECT_LE(away.topRow, 2) << "the edited cell is brought into view";
    }
}

}  // namespace
