// The edit: a limit counted in CP949 bytes, char case, selection in byte offsets, OnChange.
#include "tests/support/ControlsFixture.h"
#include <cstring>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/StdCtrls.h"

namespace {
struct LimitCase {
    const char* name;
    int max;
    const char* initial;
    const char* inserted;
    const char* expected;
};
inline void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class EditLimit : public ControlsTest, public ::testing::WithParamInterface<LimitCase> {};

// Pasted text and text from the input method are cut to the room left, never inside a
// double-byte character.
TEST_P(EditLimit, MaxLengthCountsCP949Bytes) {
    const LimitCase& c = GetParam();
    for (int way = 0; way < 2; ++way) {
        auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
        edit->SetMaxLength(c.max);
        edit->SetText(c.initial);
        edit->HandleNeeded();
        edit->SetSelStart(int(AnsiString(c.initial).size()));
        if (way == 0) qtdrv::InsertText(edit, c.inserted);
        else qtdrv::CommitText(edit, c.inserted);
        EXPECT_EQ(edit->Text(), AnsiString(c.expected)) << (way == 0 ? "paste" : "input method");
        if (c.max > 0) {
            EXPECT_LE(int(edit->Text().size()), std::max(c.max, int(AnsiString(c.initial).size())));
        }
        delete edit;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, EditLimit,
    ::testing::Values(LimitCase{"KoreanIntoEmpty", 4, "", "가나다", "가나"},
                      LimitCase{"OddRoomLeavesTheLastByte", 5, "a", "가나다", "a가나"},
                      LimitCase{"NoRoomForTwoBytes", 4, "abc", "가", "abc"},
                      LimitCase{"AsciiAfterKorean", 3, "가", "ab", "가a"},
                      LimitCase{"ExactFit", 6, "가나", "다", "가나다"},
                      LimitCase{"NoLimit", 0, "", "가나다라마", "가나다라마"}),
    [](const auto& info) { return std::string(info.param.name); });

using Edit = ControlsTest;

TEST_F(Edit, TypingStopsAtTheLimit) {
    auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
    edit->SetMaxLength(3);
    edit->SetText("가");
    edit->HandleNeeded();
    edit->SetSelStart(2);
    qtdrv::SendKey(edit, qtdrv::Key_A, "a");
    qtdrv::SendKey(edit, qtdrv::Key_A, "a");
    EXPECT_EQ(edit->Text(), "가a");
}

TEST_F(Edit, CharCaseAppliesToTypedAndAssignedText) {
    auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
    edit->SetCharCase(ecUpperCase);
    edit->SetText("abc 학년");
    EXPECT_EQ(edit->Text(), "ABC 학년");
    edit->HandleNeeded();
    edit->SetSelStart(int(edit->Text().size()));
    qtdrv::SendKey(edit, qtdrv::Key_A, "x");
    EXPECT_EQ(edit->Text(), "ABC 학년X");
    edit->SetCharCase(ecLowerCase);
    EXPECT_EQ(edit->Text(), "abc 학년x");
}

TEST_F(Edit, SelectionIsInBytesWithAndWithoutAWindow) {
    for (bool window : {false, true}) {
        auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
        edit->SetText("가나abc");
        if (window) edit->HandleNeeded();
        edit->SetSelStart(2);
        edit->SetSelLength(3);
        EXPECT_EQ(edit->SelStart(), 2) << window;
        EXPECT_EQ(edit->SelLength(), 3) << window;
        EXPECT_EQ(edit->SelText(), "나a") << window;
        edit->SetSelText("다");
        EXPECT_EQ(edit->Text(), "가다bc") << window;
        edit->SelectAll();
        EXPECT_EQ(edit->SelLength(), int(edit->Text().size())) << window;
        delete edit;
    }
}

TEST_F(Edit, OnChangeFiresOnceForEachChangeFromCodeOrUser) {
    auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->SetText("a");      // without a window
    edit->SetText("a");      // no change
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(edit->Modified());
    edit->HandleNeeded();    // pushing the cached text is no change
    EXPECT_EQ(changes, 1);
    edit->SetText("ab");     // with a window
    EXPECT_EQ(changes, 2);
    edit->SetSelStart(2);
    qtdrv::SendKey(edit, qtdrv::Key_A, "c");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(edit->Modified());
    EXPECT_EQ(edit->Text(), "abc");
}

TEST_F(Edit, ComboBoxItemsCarryObjectsAndFollowTheList) {
    auto* combo = Child<TComboBox>(Form(), 0, 0, 120, 21);
    TObject tag1, tag2;
    combo->Items()->AddObject("국어", &tag1);
    combo->Items()->AddObject("수학", &tag2);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->Items()->Objects(combo->ItemIndex()), &tag2);
    EXPECT_EQ(combo->Text(), "수학");
    combo->HandleNeeded();
    combo->Items()->Add("영어");
    EXPECT_EQ(qtdrv::WidgetComboCount(combo), 3);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->SetItemIndex(7);  // out of range: no selection
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->Items()->Delete(0);
    combo->SetText("영어");
    EXPECT_EQ(combo->ItemIndex(), 1);
}

// A memo's selection is in CP949 byte offsets into Text, where each line break is CR LF:
// with or without a window, and kept while the window is made again.
TEST_F(Edit, MemoSelectionCountsBytesAndCrLf) {
    for (bool window : {false, true}) {
        auto* memo = Child<TMemo>(Form(), 0, 0, 200, 100);
        memo->SetText("가나\r\nab\r\n다");
        if (window) memo->HandleNeeded();
        memo->SetSelStart(2);
        memo->SetSelLength(5);  // 나 CR LF a
        EXPECT_EQ(memo->SelStart(), 2) << window;
        EXPECT_EQ(memo->SelLength(), 5) << window;
        EXPECT_EQ(memo->SelText(), "나\r\na") << window;

        memo->SetSelStart(10);  // after the second line break
        memo->SetSelLength(2);
        EXPECT_EQ(memo->SelText(), "다") << window;
        if (window) {
            memo->SetScrollBars(ssVertical);  // a new window keeps the selection
            EXPECT_EQ(memo->SelStart(), 10);
            EXPECT_EQ(memo->SelLength(), 2);
        }

        memo->SetSelStart(2);
        memo->SetSelLength(5);
        memo->SetSelText("라\r\n");
        EXPECT_EQ(memo->Text(), "가라\r\nb\r\n다") << window;
        EXPECT_EQ(memo->Lines()->Count(), 3) << window;
        EXPECT_EQ(memo->SelStart(), 6) << window;  // the caret after what was put in
        memo->SelectAll();
        EXPECT_EQ(memo->SelStart(), 0) << window;
        EXPECT_EQ(memo->SelLength(), int(memo->Text().size())) << window;
        delete memo;
    }
}

// Entering a memo leaves its caret where it was; an edit selects all of its text.
TEST_F(Edit, OnlyASingleLineEditSelectsAllOnEnter) {
    TForm* form = Form(300, 200, true);
    auto* memo = Child<TMemo>(form, 0, 0, 200, 100);
    auto* edit = Child<TEdit>(form, 0, 110, 200, 24);
    memo->SetText("가나\r\nab");
    edit->SetText("가나ab");
    qtdrv::ProcessEvents();  // the form becomes the active window
    memo->SetSelStart(4);
    edit->SetSelStart(4);
    memo->SetFocus();
    edit->SetFocus();
    EXPECT_EQ(memo->SelStart(), 4);
    EXPECT_EQ(memo->SelLength(), 0);
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 6);
}

// A one-line edit takes pasted text up to its first line end, whichever way it comes: the
// paste message, Ctrl+V on its window and an insertion. A memo keeps the lines.
TEST_F(Edit, AOneLineEditTakesPastedTextUpToItsFirstLineEnd) {
    const struct {
        const char* clip;
        const char* line;  // what a one-line edit holding "[]" with the caret inside gets
        const char* memo;
    } cases[] = {
        {"한가온\n", "[한가온]", "[한가온\r\n]"},
        {"가나\t33\n다라\t44\n", "[가나\t33]", "[가나\t33\r\n다라\t44\r\n]"},
        {"a\r\nb", "[a]", "[a\r\nb]"},
        {"a\rb", "[a]", "[a\r\nb]"},
        {"\nb", "[]", "[\r\nb]"},
        {"plain", "[plain]", "[plain]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.clip)));
        Clipboard()->SetAsText(c.clip);
        for (int way = 0; way < 4; ++way) {
            SCOPED_TRACE(way);
            auto* edit = Child<TEdit>(Form(), 0, 0, 200, 24);
            edit->SetText("[]");
            if (way < 3) edit->HandleNeeded();  // the last way: no window yet
            edit->SetSelStart(1);
            if (way == 0) edit->Perform(WM_PASTE, 0, 0);
            else if (way == 1) qtdrv::SendKey(edit, 'V', "\x16", qtdrv::Ctrl);
            else if (way == 2) qtdrv::InsertText(edit, c.clip);
            else edit->PasteFromClipboard();
            qtdrv::HoldModifiers(qtdrv::NoMod);  // Ctrl goes up again
            EXPECT_EQ(edit->Text(), AnsiString(c.line));
            delete edit;
        }
        auto* memo = Child<TMemo>(Form(), 0, 0, 200, 80);
        memo->SetText("[]");
        memo->HandleNeeded();
        memo->SetSelStart(1);
        memo->Perform(WM_PASTE, 0, 0);
        EXPECT_EQ(memo->Text(), AnsiString(c.memo));
        delete memo;
    }
}

// A combo box's edit field is a one-line edit too: Ctrl+V in it takes pasted text up to the
// first line end, and what is typed after it goes on behind the pasted part.
TEST_F(Edit, AComboBoxFieldTakesPastedTextUpToItsFirstLineEnd) {
    const struct {
        const char* clip;
        const char* field;  // what a field holding "[]" with the caret inside gets
    } cases[] = {
        {"한가온\n", "[한가온]"},
        {"가나\t33\n다라\t44\n", "[가나\t33]"},
        {"a\r\nb", "[a]"},
        {"a\rb", "[a]"},
        {"\nb", "[]"},
        {"plain", "[plain]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.clip)));
        Clipboard()->SetAsText(c.clip);
        for (TComboBoxStyle style : {csDropDown, csSimple}) {
            SCOPED_TRACE(int(style));
            auto* combo = Child<TComboBox>(Form(), 0, 0, 200, 24);
            combo->SetStyle(style);
            combo->Items()->Add("item");
            combo->SetText("[]");
            combo->HandleNeeded();
            qtdrv::SendKey(combo, qtdrv::Key_Left, "");  // the caret between the brackets
            int changes = 0;
            combo->OnChange = [&](TObject*) { ++changes; };
            qtdrv::SendKey(combo, 'V', "\x16", qtdrv::Ctrl);
            qtdrv::HoldModifiers(qtdrv::NoMod);  // Ctrl goes up again
            EXPECT_EQ(combo->Text(), AnsiString(c.field));
            qtdrv::SendKey(combo, 0x5A, "z");
            EXPECT_EQ(combo->Text(), AnsiString(c.field).insert(std::strlen(c.field) - 1, "z"));
            EXPECT_GE(changes, 1);
            delete combo;
        }
    }
}
