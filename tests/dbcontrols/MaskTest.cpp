// The edit-mask engine: what a value shows as and what the edit then saves, and typing
// through a masked edit.
#include <gtest/gtest.h>

#include "platform/controls/Mask.h"
#include "tests/support/ControlsFixture.h"

namespace {

struct TMaskCase {
    const char* Mask;
    const char* Input;
    const char* Display;
    const char* Saved;
};

// ASCII only: CP949 bytes would garble the test names.
void PrintAscii(const char* s, std::ostream* os) {
    static const char hex[] = "0123456789ABCDEF";
    for (; *s; ++s) {
        unsigned char b = static_cast<unsigned char>(*s);
        if (b >= 0x20 && b < 0x7F) *os << char(b);
        else *os << "\\x" << hex[b >> 4] << hex[b & 15];
    }
}

void PrintTo(const TMaskCase& c, std::ostream* os) {
    *os << "mask \"";
    PrintAscii(c.Mask, os);
    *os << "\" input \"";
    PrintAscii(c.Input, os);
    *os << "\"";
}

class MaskTable : public ::testing::TestWithParam<TMaskCase> {};

TEST_P(MaskTable, FormatsAndSaves) {
    const TMaskCase& c = GetParam();
    TEditMaskEngine e(c.Mask);
    AnsiString shown = e.Format(c.Input);
    EXPECT_EQ(shown, AnsiString(c.Display));
    EXPECT_EQ(e.Saved(shown), AnsiString(c.Saved));
    EXPECT_EQ(FormatMaskText(c.Mask, c.Input), AnsiString(c.Saved));
    // What was saved shows the same way again.
    EXPECT_EQ(e.Format(e.Saved(shown)), shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskTable,
    ::testing::Values(
        // The register's masks: literals kept (1) or dropped (0); trailing blanks trimmed.
        TMaskCase{"000-000;1;", "", "___-___", "   -"},
        TMaskCase{"000-000;1;", "123456", "123-456", "123-456"},
        TMaskCase{"000-000;1;", "123-456", "123-456", "123-456"},
        TMaskCase{"000-000;1;", "12", "12_-___", "12 -"},
        TMaskCase{"000000-0000000;1;", "", "______-_______", "      -"},
        TMaskCase{"000000-0000000;1;", "9001011234567", "900101-1234567", "900101-1234567"},
        TMaskCase{"000-000;0;", "123-456", "123-456", "123456"},
        TMaskCase{"00000000;0;", "", "________", ""},
        TMaskCase{"0;0;", "3", "3", "3"},
        // A word where a digit belongs leaves the place blank, never half a character.
        TMaskCase{"0;0;", "편입학", "_", ""},
        TMaskCase{"0;0;", "x", "_", ""},
        // The score mask: a leading literal blank, '_' shown in unfilled places.
        TMaskCase{" 000.00;1;_", " 090.25", " 090.25", " 090.25"},
        TMaskCase{" 000.00;1;_", "012.50", " 012.50", " 012.50"},
        TMaskCase{" 000.00;1;_", "", " ___.__", "    ."},
        // Case conversion, optional places, other blanks.
        TMaskCase{">LLL;0;_", "abc", "ABC", "ABC"},
        TMaskCase{"<LL>L;0;_", "ABc", "abC", "abC"},
        TMaskCase{"aaa;0;_", "a1!", "a1_", "a1"},
        TMaskCase{"##0;1;_", "-5", "-5_", "-5"},
        TMaskCase{"_00;0;*", "12", " 12", "12"},
        TMaskCase{"\\A00;1;_", "12", "A12", "A12"},
        TMaskCase{"\\A00;1;_", "A12", "A12", "A12"},
        // '!' fills optional places from the right.
        TMaskCase{"!999;0;_", "12", "_12", " 12"},
        // Separators are the settings' (':' for time, '-' for dates here).
        TMaskCase{"00:00;1;_", "1230", "12:30", "12:30"},
        TMaskCase{"0000/00/00;1;_", "20240131", "2024-01-31", "2024-01-31"},
        // Double-byte characters take two places that both accept them.
        TMaskCase{"CC;1;_", "한", "한", "한"},
        TMaskCase{"LLLL;0;_", "한글", "한글", "한글"},
        TMaskCase{"C;1;_", "한", "_", ""},
        TMaskCase{"0C;1;_", "1한", "1_", "1"}));

TEST(Mask, SectionsAndRequiredPlaces) {
    TEditMaskEngine e("000-9;0;*");
    EXPECT_FALSE(e.SaveLiterals());
    EXPECT_EQ(e.BlankChar(), '*');
    EXPECT_EQ(e.Length(), 5);
    EXPECT_TRUE(e.IsLiteral(3));
    EXPECT_TRUE(e.IsRequired(0));
    EXPECT_FALSE(e.IsRequired(4));
    EXPECT_EQ(e.FirstMissing(e.Format("12")), 2);
    EXPECT_EQ(e.FirstMissing(e.Format("123")), -1);  // the optional place may stay blank
    EXPECT_TRUE(MaskGetMaskSave("0;1;"));
    EXPECT_FALSE(MaskGetMaskSave("0;0;"));
    EXPECT_TRUE(MaskGetMaskSave("000"));
    EXPECT_EQ(MaskGetMaskBlank("000"), '_');
    EXPECT_EQ(FormatMaskText("", "a b "), "a b ");  // no mask: the text as it is
    // An escaped ';' belongs to the mask.
    TEditMaskEngine semi("0\\;0;0;");
    EXPECT_EQ(semi.Length(), 3);
    EXPECT_EQ(semi.Saved(semi.Format("12")), "12");
}

// ---- The masked edit ------------------------------------------------------------------------
class MaskEdit : public ControlsTest {
protected:
    TMaskEdit* Edit(const AnsiString& mask) {
        auto* e = Child<TMaskEdit>(Form(), 10, 10, 120, 21);
        e->SetEditMask(mask);
        e->OnChange = [this](TObject*) { ++changes_; };
        return e;
    }
    static void Type(TWinControl* c, const AnsiString& s) {
        for (char ch : s) c->Perform(WM_CHAR, Byte(ch));
    }
    int changes_ = 0;
};

TEST_F(MaskEdit, TypingFillsPlacesSkipsLiteralsAndRefusesWhatDoesNotFit) {
    TMaskEdit* e = Edit("000-000;1;");
    EXPECT_EQ(e->EditText(), "___-___");
    EXPECT_EQ(e->Text(), "   -");
    e->SetSelStart(0);
    Type(e, "12x3");  // 'x' is refused
    EXPECT_EQ(e->EditText(), "123-___");
    EXPECT_EQ(e->SelStart(), 4);  // past the literal
    e->SetSelStart(3);
    Type(e, "-");  // a typed literal is stepped over
    EXPECT_EQ(e->SelStart(), 4);
    Type(e, "45");
    EXPECT_EQ(e->EditText(), "123-45_");
    EXPECT_EQ(e->Text(), "123-45");
    EXPECT_TRUE(e->Modified());
    EXPECT_EQ(changes_, 5);
    // Backspace blanks the place before the cursor and leaves the rest where it is.
    e->SetSelStart(5);
    e->Perform(WM_KEYDOWN, VK_BACK);
    EXPECT_EQ(e->EditText(), "123-_5_");
    EXPECT_EQ(e->SelStart(), 4);
    // Delete blanks the place at the cursor, over the literal.
    e->SetSelStart(3);
    e->Perform(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(e->EditText(), "123-_5_");  // place 4 was blank already
    e->SetSelStart(0);
    e->Perform(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(e->EditText(), "_23-_5_");
    // Typing over a selection blanks it first.
    e->SelectAll();
    Type(e, "9");
    EXPECT_EQ(e->EditText(), "9__-___");
}

TEST_F(MaskEdit, ACharacterNamingALaterLiteralJumpsPastIt) {
    // The score cells' mask: typing the point early leaves the hundreds blank.
    const struct { const char* typed; const char* shown; const char* saved; } cases[] = {
        {"85.5", " 85_.5_", " 85 .5"},
        {"085.50", " 085.50", " 085.50"},
        {"5.", " 5__.__", " 5  ."},
        {"1x2", " 12_.__", " 12 ."},  // 'x' names no literal: refused
    };
    for (const auto& c : cases) {
        TMaskEdit* e = Edit(" 000.00;1;_");
        e->SetSelStart(0);
        Type(e, c.typed);
        EXPECT_EQ(e->EditText(), c.shown) << c.typed;
        EXPECT_EQ(e->Text(), c.saved) << c.typed;
        delete e;
    }
}

TEST_F(MaskEdit, TextShowsThroughTheMaskAndSurvivesAMaskChange) {
    TMaskEdit* e = Edit("000-000;0;");
    e->SetText("123456");
    EXPECT_EQ(e->EditText(), "123-456");
    EXPECT_EQ(e->Text(), "123456");
    e->SetEditMask("");
    EXPECT_EQ(e->Text(), "123456");
    e->SetEditMask("00-00-00;1;");
    EXPECT_EQ(e->Text(), "12-34-56");
    // A pasted text that is not of the mask's shape is put into it.
    e->SetEditText("98x7");
    EXPECT_EQ(e->EditText(), "98-_7-__");
}

TEST_F(MaskEdit, ValidateRefusesAPartlyFilledRequiredMaskOnly) {
    TMaskEdit* e = Edit("000-000;1;");
    e->Perform(CM_EXIT);  // untouched: nothing to check
    e->SetSelStart(0);
    Type(e, "12");
    EXPECT_FALSE(e->MaskComplete());
    EXPECT_THROW(e->Perform(CM_EXIT), EDBEditError);
    EXPECT_EQ(e->SelStart(), 2);  // the cursor waits at the first missing place
    Type(e, "3456");
    EXPECT_TRUE(e->MaskComplete());
    EXPECT_NO_THROW(e->Perform(CM_EXIT));
    EXPECT_EQ(e->EditText(), "123-456");
    // Cleared of everything: empty, not incomplete.
    e->SelectAll();
    e->Perform(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(e->Text(), "   -");
    EXPECT_NO_THROW(e->Perform(CM_EXIT));
    EXPECT_EQ(e->Text(), "   -");
}

TEST_F(MaskEdit, DoubleByteCharactersTakeTwoPlacesWhole) {
    TMaskEdit* e = Edit("CCCC;1;_");
    e->SetSelStart(0);
    const AnsiString han = "한";
    Type(e, han);
    EXPECT_EQ(e->EditText(), han + "__");
    EXPECT_EQ(e->SelStart(), 2);
    // Backspace removes the whole character.
    e->Perform(WM_KEYDOWN, VK_BACK);
    EXPECT_EQ(e->EditText(), "____");
    // A character that does not fit at the end is refused whole.
    e->SetEditMask("0C;1;_");
    e->SetSelStart(1);
    Type(e, han);
    EXPECT_EQ(e->EditText(), "__");
}

TEST_F(MaskEdit, QtKeysGoThroughTheMask) {
    Form(300, 100, true);
    TMaskEdit* e = Edit("000-000;1;");
    e->SetFocus();
    e->SetSelStart(0);
    qtdrv::SendKey(e, qtdrv::Key_1, "1");
    qtdrv::SendKey(e, qtdrv::Key_A, "a");  // refused
    qtdrv::SendKey(e, qtdrv::Key_1, "2");
    EXPECT_EQ(qtdrv::WidgetText(e), "12_-___");
    qtdrv::SendKey(e, qtdrv::Key_Backspace, "\b");
    EXPECT_EQ(qtdrv::WidgetText(e), "1__-___");
    qtdrv::CommitText(e, "234");  // an input method's text, place by place
    EXPECT_EQ(qtdrv::WidgetText(e), "123-4__");
    EXPECT_EQ(e->Text(), "123-4");
    // A paste of any shape is put back into the mask's.
    qtdrv::SetWidgetText(e, "98765");
    EXPECT_EQ(qtdrv::WidgetText(e), "987-65_");
}

TEST_F(MaskEdit, ReadOnlyRefusesTyping) {
    TMaskEdit* e = Edit("000;1;");
    e->SetReadOnly(true);
    Type(e, "12");
    e->Perform(WM_KEYDOWN, VK_BACK);
    EXPECT_EQ(e->EditText(), "___");
    EXPECT_EQ(changes_, 0);
}

}  // namespace
