// The student register at 800x600, typed on as a teacher's hand does: a cell typed into, the
// grid paged away with its scroll bar and back, typing on, Enter and 저장. What is stored is
// all that was typed.
#include "app/STD.h"
#include "platform/db/DBTables.h"
#include "platform/testing/QtDriver.h"
#include "shared/StudentTable.h"
#include "tests/forms/ShownProgram.h"
#include "tests/support/HandInput.h"

namespace formstest {
namespace {

class RegisterPaging : public ShownProgram {
protected:
    void Open() {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        Screen(800, 600);
        form = OpenChild<TstdForm1>(&TMainForm::N4Click);
        ASSERT_NE(form, nullptr);
        g = form->StringGrid1;
        dialogs->Calls.clear();
    }
    AnsiString Stored(const char* field, int number) {
        TTable t(nullptr);
        t.SetDatabaseName(dir.AnsiPath() + "2012data\\");
        t.SetTableName(student::kTableName);
        t.Open();
        EXPECT_TRUE(student::LocateSlot(&t, 1, 1, number));
        const AnsiString v = t.FieldByName(field)->AsString();
        t.Close();
        return v;
    }
    // A click in the middle of a cell's shown part, as the mouse gives it.
    void ClickCell(int c, int r) {
        TRect rc = g->CellRect(c, r);
        ASSERT_GT(rc.Width(), 0) << "cell " << c << "," << r << " is shown";
        rc.Right = std::min(rc.Right, g->ClientWidth());
        const TRect ins = g->NonClientInsets();
        qtdrv::WindowClick(g, ins.Left + (rc.Left + rc.Right) / 2, ins.Top + (rc.Top + rc.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    void Page(bool down) {
        const int top = g->TopRow();
        zvtest::PageBar(g, true, down);
        if (down) ASSERT_GT(g->TopRow(), top);
        else ASSERT_LT(g->TopRow(), top);
    }

    TstdForm1* form = nullptr;
    TStringGrid* g = nullptr;
};

// Row 1's C/S number, postal code and address: typed, two pages down and two up, typed on,
// Enter, 저장.
TEST_F(RegisterPaging, WhatIsTypedAfterPagingBackIsStored) {
    const struct {
        int col;
        const char* field;
        const char* first;
        const char* second;
        const char* stored;
    } cases[] = {
        {TstdForm1::colOrinum, student::ORINUM, "12", "34", "1234"},
        {TstdForm1::colZip, student::ZIP, "123", "456", "123-456"},
        {TstdForm1::colJuso, student::JUSO, "ab", "cd", "abcd"},
    };
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_LE(form->Width(), 800);
    int row = 1;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.field);
        g->SetTopRow(1);
        ClickCell(k.col, row);
        ASSERT_EQ(g->Col(), k.col);
        ASSERT_EQ(g->Row(), row);
        zvtest::TypeKeys(k.first);
        for (bool down : {true, true, false, false}) {
            Page(down);
            if (HasFatalFailure()) return;
        }
        zvtest::TypeKeys(k.second);
        zvtest::PressEnter();
        EXPECT_EQ(g->Cells(k.col, row), k.stored);
        EXPECT_EQ(g->Row(), row + 1) << "Enter moves on";
        ++row;
    }
    ClickControl(form->SpeedButton2);
    ASSERT_EQ(MessageTexts(), std::vector<AnsiString>{"저장이 완료되었습니다"});
    row = 1;
    for (const auto& k : cases) EXPECT_EQ(Stored(k.field, row++), k.stored) << k.field;
}

// After the paging the teacher clicks into the C/S number among the blanks right of the
// digits typed and types on: the number is stored without blanks between them.
TEST_F(RegisterPaging, AClickAmongTheBlanksOfTheNumberTypesOnAfterItsDigits) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    ClickCell(TstdForm1::colOrinum, 1);
    zvtest::TypeKeys("12");
    for (bool down : {true, true, false, false}) {
        Page(down);
        if (HasFatalFailure()) return;
    }
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->Visible());
    int x = 0;
    while (x < ed->Width() && ed->CharFromPos({x, ed->Height() / 2}) < 5) ++x;
    ASSERT_LT(x, ed->Width()) << "the sixth place lies in the editor";
    const TRect ins = g->NonClientInsets();
    qtdrv::WindowClick(g, ins.Left + ed->Left() + x + 1, ins.Top + ed->Top() + ed->Height() / 2);
    qtdrv::ProcessEvents();
    zvtest::TypeKeys("34");
    zvtest::PressEnter();
    ClickControl(form->SpeedButton2);
    EXPECT_EQ(Stored(student::ORINUM, 1), "1234");
}

}  // namespace
}  // namespace formstest
