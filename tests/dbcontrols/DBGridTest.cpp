// zv: own unit
// The data grid over a table and a query: rows follow records, cells edit the file.
#include <gtest/gtest.h>

#include "DbcFixture.h"
#include "platform/controls/DBGrids.h"

namespace {

constexpr int Key_End = 0x01000011;  // Qt's End key

class DBGridTest : public DbControlsTest {
protected:
    void Bind(TDataSet* ds = nullptr) {
        Form(400, 300, true);
        table_ = OpenTable(Form());
        source_ = new TDataSource(Form());
        source_->SetDataSet(ds ? ds : table_);
        grid_ = Child<TDBGrid>(Form(), 0, 0, 390, 200);
        grid_->SetDataSource(source_);
    }
    // The NAME of each data row as painting reads it, through the column's field.
    std::vector<AnsiString> PaintedNames() {
        std::vector<AnsiString> seen;
        grid_->OnDrawColumnCell = [&seen](TObject*, const TRect&, int, TColumn* Column, TGridDrawState) {
            if (Column->FieldName() == "NAME") seen.push_back(Column->Field()->AsString());
        };
        TBitmap bmp(390, 200);
        grid_->PaintTo(bmp.Canvas(), 0, 0);
        grid_->OnDrawColumnCell = nullptr;
        return seen;
    }
    TQuery* Query(const AnsiString& sql) {
        auto* q = new TQuery(Form());
        q->SetDatabaseName(folder_->AnsiPath());
        q->SQL()->Add(sql);
        q->Open();
        return q;
    }
    TTable* table_ = nullptr;
    TDataSource* source_ = nullptr;
    TDBGrid* grid_ = nullptr;
};

TEST_F(DBGridTest, ShowsOneRowPerRecordAndAColumnPerField) {
    Bind();
    ASSERT_EQ(grid_->Columns()->Count(), 3);
    EXPECT_EQ(grid_->Columns()->State(), csDefault);
    EXPECT_EQ(grid_->Columns()->Items(1)->Title()->Caption(), "NUM");
    EXPECT_EQ(grid_->Columns()->Items(1)->Alignment(), taRightJustify);  // a number
    EXPECT_EQ(grid_->RowCount(), 4);  // titles and three records
    EXPECT_EQ(grid_->ColCount(), 4);  // indicator and three fields
    EXPECT_EQ(grid_->FixedRows(), 1);
    EXPECT_EQ(grid_->FixedCols(), 1);
    // Each row paints its own record; afterwards the fields read the current one again.
    table_->Next();
    EXPECT_EQ(PaintedNames(), (std::vector<AnsiString>{"김철수", "이영희", "박민수"}));
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "이영희");
    // Closing empties the grid; opening fills it again.
    table_->Close();
    EXPECT_EQ(grid_->RowCount(), 2);
    EXPECT_EQ(grid_->Columns()->Count(), 0);
    table_->Open();
    EXPECT_EQ(grid_->RowCount(), 4);
    EXPECT_EQ(grid_->Columns()->Count(), 3);
}

TEST_F(DBGridTest, TheCurrentRowIsTheCurrentRecord) {
    Bind();
    EXPECT_EQ(grid_->Row(), 1);
    table_->Next();
    EXPECT_EQ(grid_->Row(), 2);
    table_->Last();
    EXPECT_EQ(grid_->Row(), 3);
    grid_->SetRow(1);
    EXPECT_EQ(table_->RecNo(), 1);
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "김철수");
    // A filter hides a record: the rows follow.
    table_->SetFilter("NUM <> 2");
    table_->SetFiltered(true);
    EXPECT_EQ(grid_->RowCount(), 3);
    grid_->SetRow(2);
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "박민수");
}

TEST_F(DBGridTest, EditsACellIntoTheFileAndPostsOnRowChange) {
    Bind();
    grid_->SetCol(1);  // NAME
    grid_->Perform(WM_CHAR, 'Z');  // the first key opens the editor over the cell
    EXPECT_EQ(table_->State(), dsEdit);
    ASSERT_NE(grid_->InplaceEditor(), nullptr);
    EXPECT_EQ(grid_->InplaceEditor()->Text(), "Z");
    EXPECT_EQ(Stored("NAME")[0], "김철수");
    grid_->SetRow(2);  // leaving the row posts it
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(table_->RecNo(), 2);
    EXPECT_EQ(Stored("NAME"), (std::vector<AnsiString>{"Z", "이영희", "박민수"}));
    // Typed into the open editor, then posted by code: the editor's text goes in.
    grid_->ShowEditor();
    TInplaceEdit* ed = grid_->InplaceEditor();
    EXPECT_EQ(ed->Text(), "이영희");
    qtdrv::SendKey(ed, Key_End, "");
    qtdrv::SendKey(ed, qtdrv::Key_A, "a");
    EXPECT_EQ(table_->State(), dsEdit);
    table_->Post();
    EXPECT_EQ(Stored("NAME")[1], "이영희a");
    // A number column takes a number; the grid shows what was stored.
    grid_->SetCol(2);
    grid_->Perform(WM_CHAR, '7');
    grid_->SetRow(3);
    EXPECT_EQ(Stored("NUM"), (std::vector<AnsiString>{"1", "7", "3"}));
}

TEST_F(DBGridTest, EscapeCancelsTheRecordsEdit) {
    Bind();
    grid_->SetCol(1);
    grid_->Perform(WM_CHAR, 'Q');
    grid_->Perform(WM_KEYDOWN, VK_ESCAPE);  // the editor's text goes back
    EXPECT_EQ(table_->State(), dsEdit);
    grid_->Perform(WM_KEYDOWN, VK_ESCAPE);  // and then the record's edit
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "김철수");
    grid_->SetRow(2);
    EXPECT_EQ(Stored("NAME")[0], "김철수");
}

TEST_F(DBGridTest, ChosenColumnsTitlesWidthsAndReadOnlyColumns) {
    Bind();
    TColumn* name = grid_->Columns()->Add();
    name->SetFieldName("NAME");
    name->Title()->SetCaption("성 명");
    name->SetWidth(120);
    name->SetReadOnly(true);
    TColumn* num = grid_->Columns()->Add();
    num->SetFieldName("NUM");
    EXPECT_EQ(grid_->Columns()->State(), csCustomized);
    ASSERT_EQ(grid_->Columns()->Count(), 2);
    EXPECT_EQ(grid_->ColCount(), 3);
    EXPECT_EQ(grid_->ColWidths(1), 120);
    grid_->SetSelectedIndex(1);
    EXPECT_EQ(grid_->Col(), 2);
    ASSERT_NE(grid_->SelectedField(), nullptr);
    EXPECT_EQ(grid_->SelectedField()->FieldName(), "NUM");
    // The read-only column takes no key; the other does.
    grid_->SetSelectedIndex(0);
    grid_->Perform(WM_CHAR, 'x');
    EXPECT_EQ(table_->State(), dsBrowse);
    grid_->SetSelectedIndex(1);
    grid_->Perform(WM_CHAR, '5');
    EXPECT_EQ(table_->State(), dsEdit);
    // The columns stay the grid's own across closing and opening.
    table_->Cancel();
    table_->Close();
    table_->Open();
    EXPECT_EQ(grid_->Columns()->Count(), 2);
    EXPECT_EQ(grid_->Columns()->Items(0)->Title()->Caption(), "성 명");
}

TEST_F(DBGridTest, AQueryResultShowsWithoutAnEditor) {
    Form(400, 300, true);
    TQuery* q = Query("SELECT NAME, NUM FROM pupil WHERE NUM > 1 ORDER BY NUM");
    Bind(q);
    EXPECT_EQ(grid_->RowCount(), 3);
    EXPECT_EQ(PaintedNames(), (std::vector<AnsiString>{"이영희", "박민수"}));
    grid_->SetRow(2);
    EXPECT_EQ(q->FieldByName("NAME")->AsString(), "박민수");
    grid_->Perform(WM_CHAR, 'x');
    grid_->ShowEditor();
    EXPECT_TRUE(grid_->InplaceEditor() == nullptr || !grid_->InplaceEditor()->Visible());
    EXPECT_EQ(q->State(), dsBrowse);
}

TEST_F(DBGridTest, AnAppendedRecordGetsItsRow) {
    Bind();
    table_->Append();
    EXPECT_EQ(grid_->RowCount(), 5);
    EXPECT_EQ(grid_->Row(), 4);
    table_->FieldByName("NAME")->SetAsString("신입생");
    EXPECT_EQ(PaintedNames(), (std::vector<AnsiString>{"김철수", "이영희", "박민수", "신입생"}));
    table_->Post();
    EXPECT_EQ(grid_->RowCount(), 5);
    EXPECT_EQ(grid_->Row(), 4);
    EXPECT_EQ(Stored("NAME").back(), "신입생");
    table_->Cancel();
    // Cancelling an append takes the row away again.
    table_->Append();
    table_->Cancel();
    EXPECT_EQ(grid_->RowCount(), 5);
}

TEST_F(DBGridTest, ColumnsFollowTheGridsFontAndColourUntilSet) {
    Bind();
    TColumn* c = grid_->Columns()->Items(0);
    grid_->SetColor(clInfoBk);
    grid_->Font()->SetSize(14);
    EXPECT_EQ(c->Color(), clInfoBk);
    EXPECT_EQ(c->Font()->Size(), 14);
    c->Font()->SetColor(clRed);  // changed here: the column's own from now on
    grid_->Font()->SetSize(9);
    EXPECT_EQ(c->Font()->Size(), 14);
    EXPECT_EQ(c->Font()->Color(), clRed);
    c->SetColor(clYellow);
    grid_->SetColor(clWindow);
    EXPECT_EQ(c->Color(), clYellow);
}

TEST_F(DBGridTest, ColumnColourReachesThePaint) {
    Bind();
    grid_->Columns()->Add()->SetFieldName("NAME");
    grid_->Columns()->Items(0)->SetColor(clYellow);
    grid_->Columns()->Items(0)->SetWidth(150);
    table_->Next();  // the painted rows other than the current one are not highlighted
    TBitmap bmp(390, 200);
    grid_->PaintTo(bmp.Canvas(), 0, 0);
    TRect cell = grid_->CellRect(1, 3);
    EXPECT_EQ(ColorToRGB(bmp.Canvas()->Pixels(cell.Right - 3, cell.Bottom - 3)), ColorToRGB(clYellow));
}

}  // namespace
