// The keypad's decimal key in the text and spin editors, and Shift+Tab walking backwards.
#include "EditFixture.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Bit 22 falls in the scan code byte (bits 16 to 23) of a WM_CHAR lParam: the keypad's decimal
// key, 0x53, has it set, the main period key, 0x34, does not.
constexpr LPARAM kKeypad = LPARAM(1) << 22;

struct DecimalCase {
    bool excelStyle;
    LPARAM keyData;
    const char* typed;  // after "1" and the key
    const char* spun;   // the same in the decimal spin editor, whose filter takes only the
                        // locale's decimal separator (here ",", the thousands one ".")
};

class KeypadDecimal : public EditGrid, public ::testing::WithParamInterface<DecimalCase> {};

TEST_P(KeypadDecimal, InTheTextAndSpinEditors) {
    const DecimalCase& k = GetParam();
    TFormatSettings& fs = FormatSettings();
    const char saved = fs.DecimalSeparator, savedThousands = fs.ThousandSeparator;
    // The separators are global, and a failed ASSERT_NE returns from the test at once, so the
    // guard puts them back on that path too.
    auto restore = ScopeExit([&] {
        fs.DecimalSeparator = saved;
        fs.ThousandSeparator = savedThousands;
    });
    fs.DecimalSeparator = ',';
    fs.ThousandSeparator = '.';
    g->SetExcelStyleDecimalSeparator(k.excelStyle);
    for (TEditorType kind : {edNormal, edFloatSpinEdit}) {
        Kind(kind);
        Go(1, 1);
        g->SetCellEx(1, 1, "");
        g->ShowEditor();
        TWinControl* ed = kind == edNormal ? static_cast<TWinControl*>(Inplace()) : g->EditControl();
        ASSERT_NE(ed, nullptr) << int(kind);
        ed->SetText("1");
        // The caret goes behind the "1", so an accepted character gives "1," and not ",1".
        if (auto* e = dynamic_cast<TCustomEdit*>(ed)) e->SetSelStart(1);
        ed->Perform(WM_CHAR, '.', k.keyData);
        EXPECT_EQ(ed->Text(), kind == edNormal ? k.typed : k.spun) << int(kind);
        g->HideInplaceEdit();
    }
}

// Only Excel style together with the keypad bit turns '.' into ','. In the other three rows the
// text editor keeps "1." and the spin editor's filter drops the '.', leaving "1".
INSTANTIATE_TEST_SUITE_P(Keys, KeypadDecimal,
                         ::testing::Values(DecimalCase{true, kKeypad, "1,", "1,"}, DecimalCase{true, 0, "1.", "1"},
                                           DecimalCase{false, kKeypad, "1.", "1"}, DecimalCase{false, 0, "1.", "1"}));

TEST_F(EditGrid, ShiftTabWalksBackwardsAndWrapsToThePreviousRow) {
    g->SetOptions(g->Options() + TGridOptions{goTabs});
    Go(3, 2);
    g->ShowEditor();
    Inplace()->SetText("뒤로");
    g->TabEdit(true);
    EXPECT_EQ(g->GetCellEx(3, 2), "뒤로");
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->Row(), 2);
    // From column 1 the step back skips column 0 and lands in the last column of row 1.
    Go(1, 2);
    g->TabEdit(true);
    EXPECT_EQ(g->Col(), g->ColCount() - 1);
    EXPECT_EQ(g->Row(), 1);
}

}  // namespace
