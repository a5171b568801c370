// The workbook control on a shown form, driven as Qt delivers a user's input: a click on a
// tab switches the sheet (or not, when the handler refuses), and text typed into a cell stays
// with its sheet.
#include <gtest/gtest.h>

#include "grid/DarAvodWorkbook.h"
#include "platform/testing/QtDriver.h"

namespace {

class WorkbookTabs : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 420, 300);
        w = new TDarAvodWorkbook(form);
        w->SetParent(form);
        w->SetAlign(alClient);
        form->Show();
        qtdrv::ProcessEvents();
    }
    void TearDown() override {
        delete form;
        qtdrv::ProcessEvents();
    }
    void ClickTab(int tab) {
        const TRect r = w->TabSet()->ItemRect(tab);
        qtdrv::Click(w->TabSet(), (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        qtdrv::ProcessEvents();
    }
    TForm* form = nullptr;
    TDarAvodWorkbook* w = nullptr;
};

}  // namespace

TEST_F(WorkbookTabs, AClickSwitchesAndARefusalKeepsTheSheet) {
    ZIzeDavudaVeda* g = w->Grid();
    g->SetFocus();
    g->FocusCell(1, 1, true);
    qtdrv::SendKey(g, qtdrv::Key_A, "a");
    qtdrv::SendKey(g, qtdrv::Key_Return, "\r");
    qtdrv::ProcessEvents();
    ASSERT_EQ(g->GetCellEx(1, 1), "a");

    ClickTab(2);
    EXPECT_EQ(w->ActiveSheet(), 2);
    EXPECT_EQ(w->TabSet()->TabIndex(), 2);
    EXPECT_EQ(g->GetCellEx(1, 1), "");

    bool allow = false;
    w->OnSheetChange = [&](TObject*, int, bool& a) { a = allow; };
    ClickTab(0);
    EXPECT_EQ(w->ActiveSheet(), 2);
    EXPECT_EQ(w->TabSet()->TabIndex(), 2);
    allow = true;
    ClickTab(0);
    EXPECT_EQ(w->ActiveSheet(), 0);
    EXPECT_EQ(w->TabSet()->TabIndex(), 0);
    EXPECT_EQ(g->GetCellEx(1, 1), "a");
}
