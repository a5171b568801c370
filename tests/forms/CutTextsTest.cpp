// Texts that must show whole in their place, on the screen sizes the program meets: the
// import forms' warnings and boxes, the register's long addresses, the user in the status
// bar, and the student-record import's columns after a load.
#include "app/STD.h"
#include "platform/testing/QtDriver.h"
#include "scores/jpcopy1.h"
#include "scores/nesinallcopy1.h"
#include "scores/shcopy1.h"
#include "tests/forms/ShownProgram.h"
#include "tests/support/ScriptedFileDialogs.h"
#include "tests/support/ScriptedSpreadsheet.h"

namespace formstest {
namespace {

class CutTexts : public ShownProgram {
protected:
    void CloseChildren() {
        while (main->MDIChildCount() > 0) {
            TCustomForm* child = main->MDIChildren(0);
            child->Close();
            Application->ProcessMessages();
            if (main->MDIChildCount() > 0 && main->MDIChildren(0) == child) delete child;
        }
    }
    // Whether c lies whole inside its parent's client area.
    static bool Inside(TControl* c) {
        return c->Left() >= 0 && c->Top() >= 0 && c->Left() + c->Width() <= c->Parent()->ClientWidth() &&
               c->Top() + c->Height() <= c->Parent()->ClientHeight();
    }
    static bool Overlap(TControl* a, TControl* b) {
        return a->Left() < b->Left() + b->Width() && b->Left() < a->Left() + a->Width() &&
               a->Top() < b->Top() + b->Height() && b->Top() < a->Top() + a->Height();
    }
};

const struct ScreenSize {
    int w, h;
} screens[] = {{800, 600}, {1024, 768}, {1280, 1024}, {1366, 768}};

// The written-score import's red warning shows whole, clear of the choices and the work file.
TEST_F(CutTexts, TheWrittenScoreWarningShowsWholeOnEveryScreen) {
    Start();
    for (const ScreenSize& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen(s.w, s.h);
        auto* f = OpenChild<Tjpcopyform1>(&TMainForm::N22Click);
        ASSERT_NE(f, nullptr);
        for (TLabel* l : {f->Label6, f->Label7}) {
            EXPECT_TRUE(Inside(l)) << l->Caption() << " at " << l->Left() << "+" << l->Width() << " of "
                                   << f->Panel1->ClientWidth();
            for (TControl* other : {static_cast<TControl*>(f->GroupBox1), static_cast<TControl*>(f->Label3),
                                    static_cast<TControl*>(f->Label4)})
                EXPECT_FALSE(Overlap(l, other)) << l->Caption() << " runs into " << other->Name();
        }
        EXPECT_FALSE(Overlap(f->Label6, f->Label7));
        CloseChildren();
    }
}

// The performance import's item name box lies inside its group, whatever the screen.
TEST_F(CutTexts, TheItemNameBoxLiesInsideItsGroup) {
    Start();
    for (const ScreenSize& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen(s.w, s.h);
        auto* f = OpenChild<Tshcopyform1>(&TMainForm::N87Click);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(Inside(f->Edit1)) << f->Edit1->Left() << "+" << f->Edit1->Width() << " of "
                                      << f->GroupBox1->ClientWidth();
        EXPECT_TRUE(Inside(f->Label7));
        // The box itself shows whole on the panel, clear of the work file.
        EXPECT_TRUE(Inside(f->GroupBox1)) << f->GroupBox1->Left() << "+" << f->GroupBox1->Width() << " of "
                                          << f->Panel1->ClientWidth();
        EXPECT_FALSE(Overlap(f->GroupBox1, f->Label3));
        EXPECT_FALSE(Overlap(f->GroupBox1, f->Label4));
        for (TControl* c : {static_cast<TControl*>(f->Label6), static_cast<TControl*>(f->ComboBox2),
                            static_cast<TControl*>(f->Label7)})
            EXPECT_TRUE(Inside(c)) << c->Name();
        CloseChildren();
    }
}

// The user in the status bar shows whole down to the least window.
TEST_F(CutTexts, TheUserShowsWholeInTheStatusBar) {
    Start();
    TStatusPanel* user = main->StatusBar->Panels()->Items(2);
    user->SetText("현 사용자: 성적담당선생님");
    TCanvas* meter = main->StatusBar->Canvas();
    meter->Font()->Assign(main->StatusBar->Font());
    const int need = meter->TextWidth(user->Text());
    for (const ScreenSize& s : {ScreenSize{640, 510}, ScreenSize{800, 600}, ScreenSize{1024, 768}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen(s.w, s.h);
        const TRect r = main->StatusBar->PanelRect(2);
        // Its margins and the size grip in the bar's corner come off the panel.
        EXPECT_GE(r.Width() - 4 - 16, need);
        EXPECT_GE(main->StatusBar->PanelRect(0).Width(), 250) << "the clock keeps its panel";
    }
}

// A long address in the register's address column paints nothing right of the last column.
TEST_F(CutTexts, TheRegisterPaintsNoAddressPastItsLastColumn) {
    Start();
    Screen(1280, 1024);
    auto* f = OpenChild<TstdForm1>(&TMainForm::N4Click);
    ASSERT_NE(f, nullptr);
    TStringGrid* g = f->StringGrid1;
    AnsiString address;
    for (int i = 0; i < 12; ++i) address += "전라남도광주광역시 ";
    for (int r = 1; r <= 3; ++r) g->SetCells(9, r, address);
    g->SetCells(10, 1, "");
    TBitmap shot;
    qtdrv::Grab(g, shot);
    const TRect last = g->CellRect(10, 1);
    ASSERT_GT(shot.Width(), last.Right + 20) << "the grid has room right of its last column";
    const TRect row2 = g->CellRect(10, 2);
    // The grid's own background there, as a row without an address shows it.
    const int emptyRow = g->CellRect(10, 8).Top + 4;
    for (int y : {last.Top + 4, (last.Top + last.Bottom) / 2, row2.Top + 4})
        for (int x = last.Right + 2; x < std::min(shot.Width(), last.Right + 400); x += 3)
            ASSERT_EQ(shot.Canvas()->Pixels(x, y), shot.Canvas()->Pixels(x, emptyRow)) << "at " << x << "," << y;
    // The line between the address and the guardian stays a line (the picture holds the
    // grid's border too).
    const TRect edge = g->NonClientInsets();
    EXPECT_EQ(shot.Canvas()->Pixels(edge.Left + g->CellRect(9, 1).Right, edge.Top + last.Top + 4),
              ColorToRGB(clSilver));
}

// After a load the student-record grid shows no empty column beside the address.
TEST_F(CutTexts, TheStudentRecordGridShowsNoEmptyColumnsAfterALoad) {
    Start();
    zvtest::TScriptedFileDialogs files;
    zvtest::TScriptedSpreadsheets programs;
    auto* f = OpenChild<Tneisallcopyform1>(&TMainForm::N56Click);
    ASSERT_NE(f, nullptr);
    // The export's merged cells leave empty fields between and after the filled ones.
    std::vector<std::vector<Variant>> sheet = {
        {Variant(AnsiString("재학구분")), Variant(AnsiString("학적변동")), Variant(AnsiString("")),
         Variant(AnsiString("")), Variant(AnsiString("")), Variant(AnsiString("")), Variant(AnsiString("")),
         Variant(AnsiString("")), Variant(AnsiString("")), Variant(AnsiString("")), Variant(AnsiString("")),
         Variant(AnsiString("")), Variant(AnsiString(""))},
        {Variant(AnsiString("재학")), Variant(AnsiString("입학")), Variant(AnsiString("2012.03.02")), Variant(1.0),
         Variant(1.0), Variant(AnsiString("")), Variant(2.0), Variant(AnsiString("")), Variant(AnsiString("홍길동")),
         Variant(AnsiString("123-456")), Variant(AnsiString("광주광역시 북구")), Variant(AnsiString("")),
         Variant(AnsiString(""))},
    };
    programs.Programs["excel.application"].Files["C:\\neistext\\a.xls"] = sheet;
    files.QueueChoice({"C:\\neistext\\a.xls"});
    f->SpeedButton2Click(f->SpeedButton2);
    Application->ProcessMessages();
    TStringGrid* g = f->StringGrid1;
    ASSERT_EQ(g->Cells(8, 1), "광주광역시 북구") << "the row was loaded";
    ASSERT_GT(g->ColCount(), Tneisallcopyform1::colCount);
    for (int c = Tneisallcopyform1::colCount; c < g->ColCount(); ++c) {
        bool empty = true;
        for (int r = 0; r < g->RowCount(); ++r) empty = empty && g->Cells(c, r).empty();
        EXPECT_TRUE(empty) << "column " << c;
        EXPECT_LE(g->ColWidths(c), 0) << "column " << c << " takes no room";
    }
    EXPECT_GT(g->ColWidths(8), 0);
}

}  // namespace
}  // namespace formstest
