// A data-aware edit over a table on a temporary dBase file: it shows the current record,
// typing puts the table into Edit, leaving or posting writes the file.
#include <gtest/gtest.h>

#include "DbcFixture.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/DBCtrls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"

namespace {

constexpr int Key_End = 0x01000011;  // Qt's End key

class DBEditTest : public DbControlsTest {
protected:
    void Bind(const AnsiString& field) {
        Form(400, 300, true);
        table_ = OpenTable(Form());
        source_ = new TDataSource(Form());
        source_->SetDataSet(table_);
        edit_ = Child<TDBEdit>(Form(), 10, 10, 150, 21);
        edit_->SetDataSource(source_);
        edit_->SetDataField(field);
        edit_->SetFocus();
    }
    TTable* table_ = nullptr;
    TDataSource* source_ = nullptr;
    TDBEdit* edit_ = nullptr;
};

TEST_F(DBEditTest, ShowsTheCurrentRecordAndFollowsScrolling) {
    Bind("NAME");
    EXPECT_EQ(edit_->Text(), "김철수");
    EXPECT_EQ(qtdrv::WidgetText(edit_), "김철수");
    EXPECT_EQ(edit_->MaxLength(), 10);  // the field's width in bytes
    table_->Next();
    EXPECT_EQ(edit_->Text(), "이영희");
    table_->Last();
    EXPECT_EQ(edit_->Text(), "박민수");
    table_->Close();
    EXPECT_EQ(edit_->Text(), "");
    EXPECT_EQ(edit_->Field(), nullptr);
    table_->Open();
    EXPECT_EQ(edit_->Text(), "김철수");
    // A field that is not there shows nothing and takes nothing.
    edit_->SetDataField("NOPE");
    EXPECT_EQ(edit_->Text(), "");
    EXPECT_EQ(edit_->Field(), nullptr);
}

TEST_F(DBEditTest, TypingEditsLeavingWritesAndPostStoresInTheFile) {
    Bind("NAME");
    EXPECT_EQ(table_->State(), dsBrowse);
    qtdrv::SendKey(edit_, Key_End, "");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    EXPECT_EQ(table_->State(), dsEdit);
    EXPECT_EQ(edit_->Text(), "김철수a");
    // Not in the field until the edit is left.
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "김철수");
    edit_->Perform(CM_EXIT);
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "김철수a");
    EXPECT_EQ(Stored("NAME")[0], "김철수");  // not posted yet
    table_->Post();
    EXPECT_EQ(Stored("NAME"), (std::vector<AnsiString>{"김철수a", "이영희", "박민수"}));
}

TEST_F(DBEditTest, PostTakesTheTextOfTheEditNotYetLeft) {
    Bind("NAME");
    table_->Next();
    qtdrv::SendKey(edit_, qtdrv::Key_Home, "");
    qtdrv::CommitText(edit_, "새");  // typed through the input method
    EXPECT_EQ(table_->State(), dsEdit);
    table_->Post();
    EXPECT_EQ(Stored("NAME")[1], "새이영희");
    // Scrolling away posts as well.
    qtdrv::CommitText(edit_, "X");
    table_->Next();
    EXPECT_EQ(Stored("NAME")[1], "새X이영희");
    EXPECT_EQ(edit_->Text(), "박민수");
}

TEST_F(DBEditTest, TypingStopsAtTheFieldWidthInBytes) {
    Bind("ZIP");  // C 7
    qtdrv::SetWidgetText(edit_, "");
    qtdrv::CommitText(edit_, "가나다라");
    EXPECT_EQ(edit_->Text(), "가나다");  // 6 bytes; the fourth character would not fit
    table_->Post();
    EXPECT_EQ(Stored("ZIP")[0], "가나다");
}

TEST_F(DBEditTest, AFieldSetByCodeReplacesWhatWasTyped) {
    Bind("NAME");
    qtdrv::SendKey(edit_, Key_End, "");
    qtdrv::SendKey(edit_, qtdrv::Key_Space, " ");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    table_->FieldByName("NAME")->SetAsString("홍길동");
    EXPECT_EQ(edit_->Text(), "홍길동");
    edit_->Perform(CM_EXIT);  // nothing pending: the assignment stays
    table_->Post();
    EXPECT_EQ(Stored("NAME")[0], "홍길동");
}

TEST_F(DBEditTest, EscapeDropsWhatWasTyped) {
    Bind("NAME");
    qtdrv::SendKey(edit_, Key_End, "");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    qtdrv::SendKey(edit_, qtdrv::Key_Escape, "");
    EXPECT_EQ(edit_->Text(), "김철수");
    edit_->Perform(CM_EXIT);
    table_->Post();
    EXPECT_EQ(Stored("NAME")[0], "김철수");
}

TEST_F(DBEditTest, ANumberFieldRefusesTextThatIsNoNumber) {
    Bind("NUM");
    qtdrv::SendKey(edit_, Key_End, "");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "x");
    EXPECT_THROW(edit_->Perform(CM_EXIT), EConvertError);
    EXPECT_EQ(table_->FieldByName("NUM")->AsInteger(), 1);
    qtdrv::SetWidgetText(edit_, "42");
    edit_->Perform(CM_EXIT);
    table_->Post();
    EXPECT_EQ(Stored("NUM")[0], "42");
}

TEST_F(DBEditTest, ReadOnlyEditsAndReadOnlyDatasetsTakeNoTyping) {
    Bind("NAME");
    edit_->SetReadOnly(true);
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(edit_->Text(), "김철수");
    edit_->SetReadOnly(false);
    // Without AutoEdit the record stays in browse mode and the key is dropped.
    source_->AutoEdit = false;
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    EXPECT_EQ(table_->State(), dsBrowse);
    EXPECT_EQ(edit_->Text(), "김철수");
    // A query's result is read-only.
    source_->AutoEdit = true;
    auto* q = new TQuery(Form());
    q->SetDatabaseName(folder_->AnsiPath());
    q->SQL()->Add("SELECT NAME FROM pupil ORDER BY NAME");
    q->Open();
    source_->SetDataSet(q);
    EXPECT_EQ(edit_->Text(), "김철수");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    EXPECT_EQ(q->State(), dsBrowse);
    EXPECT_EQ(edit_->Text(), "김철수");
}

TEST_F(DBEditTest, FreeingTheSourceOrTheEditLeavesNoDanglingLink) {
    Bind("NAME");
    delete source_;
    EXPECT_EQ(edit_->DataSource(), nullptr);
    EXPECT_EQ(edit_->Text(), "");
    source_ = new TDataSource(Form());
    source_->SetDataSet(table_);
    edit_->SetDataSource(source_);
    EXPECT_EQ(edit_->Text(), "김철수");
    delete edit_;
    edit_ = nullptr;
    table_->Next();  // no control is told any more
    EXPECT_EQ(table_->FieldByName("NAME")->AsString(), "이영희");
}

// Korean typed over a selection right after a save (the record posted, a box told so): the
// hangul engine sends each syllable as preedit strings and commits it with the next jamo.
// The first preedit replaces the selection, and the record goes into Edit then; that must not
// put the edit's text back under the running composition (an input method drops it there,
// committing the bare jamo).
TEST_F(DBEditTest, KoreanComposedOverASelectionAfterASaveArrivesWhole) {
    Bind("NAME");
    qtdrv::SendKey(edit_, Key_End, "");
    qtdrv::SendKey(edit_, qtdrv::Key_A, "a");
    table_->Post();
    {
        TTimer timer(nullptr);
        timer.SetInterval(10);
        timer.OnTimer = [&](TObject*) {
            timer.SetEnabled(false);
            qtdrv::AnswerOpenMessageBox("확인");
        };
        TQtDialogService service;
        service.MessageBox("저장이 완료되었습니다.", "사용자 확인", MB_OK);
    }
    ASSERT_EQ(table_->State(), dsBrowse);
    edit_->SetFocus();
    edit_->SelectAll();
    std::vector<AnsiString> seen;  // the text at every change, as the form's handlers see it
    edit_->OnChange = [&](TObject*) { seen.push_back(edit_->Text()); };
    const std::pair<const char16_t*, const char16_t*> typed[] = {
        {u"ㅎ", u""}, {u"하", u""}, {u"한", u""}, {u"ㅇ", u"한"}, {u"우", u""}, {u"울", u""}, {u"", u"울"}};
    for (const auto& [preedit, commit] : typed) qtdrv::SendInputMethod(edit_, preedit, commit);
    EXPECT_EQ(edit_->Text(), "한울");
    EXPECT_EQ(qtdrv::WidgetText(edit_), "한울");
    // The old text never came back while composing.
    EXPECT_EQ(seen, (std::vector<AnsiString>{"", "한", "한울"}));
    EXPECT_EQ(table_->State(), dsEdit);
    table_->Post();
    EXPECT_EQ(Stored("NAME")[0], "한울");
}

// A name typed with its last syllable still composing, then the record saved by a button
// that takes no focus, by the window's close box or after a box: the file holds the whole
// name, and the input method's late flush of the syllable is not typed again.
TEST_F(DBEditTest, ANameComposingWhenTheRecordIsSavedIsStoredWhole) {
    enum Way { SaveButton, CloseBox, Box };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"a button that takes no focus", SaveButton}, {"the close box", CloseBox}, {"a box", Box}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bind("NAME");
        auto* save = new TSpeedButton(Form());
        save->SetParent(Form());
        save->SetBounds(200, 10, 60, 24);
        const auto post = [this, &c] {
            if (c.way == Box) Application->MessageBox("저장하시겠습니까?", "확인", MB_YESNO);
            if (table_->State() == dsEdit) table_->Post();
        };
        save->OnClick = [post](TObject*) { post(); };
        Form()->OnCloseQuery = [post](TObject*, bool& can) {
            post();
            can = false;
        };
        qtdrv::ProcessEvents();
        edit_->SelectAll();
        const std::pair<const char16_t*, const char16_t*> typed[] = {
            {u"ㄱ", u""}, {u"기", u""}, {u"김", u""}, {u"ㅁ", u"김"}, {u"미", u""}, {u"민", u""}, {u"ㅅ", u"민"}, {u"소", u""}};
        for (const auto& [preedit, commit] : typed) qtdrv::SendInputMethod(edit_, preedit, commit);
        if (c.way == CloseBox) qtdrv::WindowSystemClose(Form());
        else qtdrv::WindowClick(Form(), 230, 22);
        qtdrv::ProcessEvents();
        EXPECT_EQ(Stored("NAME")[0], "김민소");
        qtdrv::SendInputMethodToFocus(u"", u"소");
        EXPECT_EQ(edit_->Text(), "김민소");
        delete form_;
        form_ = nullptr;
        qtdrv::ProcessEvents();
        TDbfFile::Create(Dbf(), {DbfField("NAME", 'C', 10), DbfField("NUM", 'N', 3), DbfField("ZIP", 'C', 7)},
                         {{"김철수", "1", "123-456"}, {"이영희", "2", ""}, {"박민수", "3", "999-000"}});
    }
}

}  // namespace
