// The spin edit: the three notations written and read back (64-bit integers and negative
// hexadecimal included), stepping by buttons and keys, clamping on exit, the veto, the
// editor switched off, the character filter, and text the spin button never rewrites.
#include <unistd.h>

#include <climits>

#include "platform/controls/Clipbrd.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/Cp949.h"
#include "skin/ZoMenuBar.h"
#include "skin/ZoMenuItems.h"
#include "skin/ZoSpinEdit.h"
#include "tests/skin/SkinFixture.h"

namespace {

// These tests check an edit that holds a number as decimal, hexadecimal or floating text and steps
// it by keys and by an attached spin button. Values go in through SetValue, typing, the input
// method or steps, and are checked as text and through GetValue. The fixture counts beeps and
// OnChange calls for the whole test, so tests that need a count from a given point set it to 0
// first. Edits made by one test share those counters.
class SpinEdit : public SkinControlsTest {
protected:
    void SetUp() override {
        SkinControlsTest::SetUp();
        // The handler captures the fixture, so TearDown removes it before the fixture goes away.
        SetMessageBeepHandler([this](unsigned) { ++beeps; });
    }
    void TearDown() override {
        SetMessageBeepHandler(nullptr);
        SkinControlsTest::TearDown();
    }
    TZoSpinEdit* Make(TZoSpinValueType t = vtInt) {
        auto* e = Child<TZoSpinEdit>(Form(300, 200, true), 10, 10, 121, 21);
        // The type is set before OnChange is hooked up, so the rewriting it may cause is not
        // counted.
        e->SetValueType(t);
        e->OnChange = [this](TObject*) { ++changes; };
        return e;
    }
    static std::string Text(TZoSpinEdit* e) { return e->Text(); }
    int beeps = 0, changes = 0;
    TMemoryClipboardScope clipboard;
};

TEST_F(SpinEdit, EachNotationWritesWhatReadsBackTheSame) {
    // Hexadecimal is written as a sign and a magnitude, so -26 is -1A and not a two's complement
    // pattern. A float is rounded to two places in the text, so -0.126 reads back as -0.13. The
    // 64-bit limits need Extended, because a double cannot tell INT64_MAX from 2^63.
    struct Case {
        TZoSpinValueType type;
        Extended value;
        const char* text;
        Extended readBack;
    } cases[] = {
        {vtFloat, 1.5L, "1.50", 1.5L},
        {vtFloat, -0.126L, "-0.13", -0.13L},
        {vtInt, 2.5L, "2", 2},  // ties to even
        {vtInt, 3.5L, "4", 4},
        {vtInt, -7.5L, "-8", -8},
        {vtHex, 255, "FF", 255},
        {vtHex, -26, "-1A", -26},
        {vtInt, Extended(INT64_MAX), "9223372036854775807", Extended(INT64_MAX)},
        {vtInt, Extended(INT64_MIN), "-9223372036854775808", Extended(INT64_MIN)},
        {vtHex, Extended(INT64_MIN), "-8000000000000000", Extended(INT64_MIN)},
        {vtHex, 1e30L, "7FFFFFFFFFFFFFFF", Extended(INT64_MAX)},  // held to 64 bits
        {vtInt, -1e30L, "-9223372036854775808", Extended(INT64_MIN)},
    };
    for (const Case& k : cases) {
        auto* e = Make(k.type);
        e->SetValue(k.value);
        EXPECT_EQ(Text(e), k.text) << double(k.value);
        if (k.type == vtFloat) EXPECT_NEAR(double(e->GetValue()), double(k.readBack), 1e-12) << k.text;
        else EXPECT_EQ(e->GetValue(), k.readBack) << k.text;
        // Writing back what was read must give the same text, or a value would drift each time it
        // is stored and loaded.
        e->SetValue(e->GetValue());
        EXPECT_EQ(Text(e), k.text) << "written again unchanged";
        delete e;
    }
}

TEST_F(SpinEdit, TextIsReadInTheNotationAndUnparsableReadsAsMinValue) {
    // Sixteen F digits are a large positive number held at INT64_MAX, not -1. Blanks around a
    // number and a plus sign are accepted. For unreadable text the minimum of -5.5 comes back as
    // -5 in the integer notation, where rounding to even would give -6.
    struct Case {
        TZoSpinValueType type;
        const char16_t* text;
        Extended value;
    } cases[] = {
        {vtHex, u"1A", 26},
        {vtHex, u"-1a", -26},
        {vtHex, u"FFFFFFFFFFFFFFFF", Extended(INT64_MAX)},
        {vtInt, u" 42 ", 42},
        {vtInt, u"+7", 7},
        {vtInt, u"99999999999999999999", Extended(INT64_MAX)},
        {vtInt, u"1A", -5},
        {vtInt, u"", -5},
        {vtFloat, u"2.5e1", 25},
        {vtFloat, u"x", -5.5L},
    };
    for (const Case& k : cases) {
        auto* e = Make(k.type);
        e->SetMin(-5.5L);
        e->SetText(k.text);
        EXPECT_EQ(e->GetValue(), k.value) << cp949::FromWide(k.text);
        delete e;
    }
}

TEST_F(SpinEdit, ButtonsAndKeysStepByIncrementAndLargeStep) {
    auto* e = Make(vtFloat);
    e->SetValue(1.5L);
    int ups = 0, downs = 0;
    e->OnUpClick = [&](TObject*) { ++ups; };
    e->OnDownClick = [&](TObject*) { ++downs; };
    Key(e, VK_PRIOR);
    // Page Up adds the large step of 10, and Page Down takes it off again before the arrow key
    // subtracts 1.
    EXPECT_EQ(Text(e), "11.50");
    Key(e, VK_NEXT);
    Key(e, VK_DOWN);
    EXPECT_EQ(Text(e), "0.50");
    // Only the arrow key counts as a down click; Page Down changes the value without firing
    // OnDownClick.
    EXPECT_EQ(downs, 1);
    e->SpinButton()->UpButton()->Click();
    EXPECT_EQ(Text(e), "1.50");
    EXPECT_EQ(ups, 1);
    e->SetArrowKeys(false);
    Key(e, VK_UP);
    EXPECT_EQ(Text(e), "1.50");
    e->SetArrowKeys(true);
    e->SetReadOnly(true);
    Key(e, VK_UP);
    Key(e, VK_PRIOR);
    EXPECT_EQ(Text(e), "1.50");
    // The two beeps belong to the two keys refused by ReadOnly. The arrow key ignored while
    // ArrowKeys was off made no sound.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(ups, 1);
}

TEST_F(SpinEdit, LeavingClampsIntoTheRangeOnlyWhenThereIsOne) {
    for (bool range : {true, false}) {
        auto* e = Make();
        auto* other = Make();
        // In the second pass neither limit is set, which means no range, so 150 must stay.
        if (range) e->SetMax(100);
        e->SetFocus();
        // The events are processed so that the focus change has taken effect before the typing,
        // and again before the text is checked.
        qtdrv::ProcessEvents();
        Type(e, "150");
        EXPECT_EQ(Text(e), "150");
        other->SetFocus();
        qtdrv::ProcessEvents();
        EXPECT_EQ(Text(e), range ? "100" : "150");
        delete e;
        delete other;
    }
}

TEST_F(SpinEdit, AVetoKeepsTheOldValueAfterOneChange) {
    auto* e = Make();
    e->SetValue(5);
    changes = 0;
    int asked = 0;
    e->OnChanging = [&](TObject*, bool& allow) {
        ++asked;
        allow = false;
    };
    e->SetValue(9);
    EXPECT_EQ(Text(e), "5");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(changes, 1) << "OnChange has fired for the refused text, not for its undoing";
    // A step by key asks OnChanging as well, so it is refused like the assignment.
    Key(e, VK_UP);
    EXPECT_EQ(Text(e), "5");
}

TEST_F(SpinEdit, WithoutTheEditorOnlyStepsAndCopyingRemain) {
    auto* e = Make();
    e->SetValue(12);
    e->SetEditorEnabled(false);
    e->SetFocus();
    qtdrv::ProcessEvents();
    Type(e, "3");
    EXPECT_EQ(Text(e), "12");
    EXPECT_EQ(beeps, 1);
    // 8 is the backspace character, sent directly; it is refused with a beep like a digit.
    e->Perform(WM_CHAR, 8, 0);
    EXPECT_EQ(beeps, 2);
    Key(e, VK_UP);
    EXPECT_EQ(Text(e), "13");
    Clipboard()->SetAsText("77");
    Key(e, 'V', qtdrv::Ctrl);
    Key(e, VK_BACK);
    Key(e, VK_DELETE);
    EXPECT_EQ(Text(e), "13");

    // The context menu: Copy and Select All at most, and ReadOnly as it was afterwards.
    TProbe* probe = Child<TProbe>(Form(), 200, 100, 10, 10);
    std::string enabled;
    // This runs while the menu is open. It writes one character for each entry and then closes the
    // menu, so that the call that opened it can return.
    probe->OnProbe = [&] {
        TZoCustomItem* items = e->ContextMenu()->Items();
        for (int i = 0; i < items->Count(); ++i) enabled += items->Items(i)->IsLine() ? '-' : items->Items(i)->Enabled() ? '1' : '0';
        e->ContextMenu()->Close();
    };
    e->SelectAll();
    // The message is posted before the menu opens, since SendContextMenu does not come back until
    // the menu has closed.
    PostMessage(probe->Handle(), WM_PROBE, 0, 0);
    qtdrv::SendContextMenu(e, 5, 5, true);
    // The single 1 is Copy. Select All, the last entry, is off while the whole text is already
    // selected.
    EXPECT_EQ(enabled, "0-0100-0");
    EXPECT_FALSE(e->ReadOnly());
}

TEST_F(SpinEdit, TypingIsFilteredToTheNotation) {
    // A second point or a second exponent sign is dropped and the digits after it still go in, so
    // 1.5.2 becomes 1.52. The last case is one double-byte character, refused byte by byte, which
    // makes two beeps.
    struct Case {
        TZoSpinValueType type;
        const char* typed;
        const char* text;
        int beeps;
    } cases[] = {
        {vtInt, "-12a", "-12", 1},
        {vtHex, "1aG", "1a", 1},
        {vtFloat, "1.5.2", "1.52", 1},
        {vtFloat, "1e5E", "1e5", 1},
        {vtInt, "\xC7\xD1", "", 2},
    };
    for (const Case& k : cases) {
        auto* e = Make(k.type);
        // The starting text is cleared so that only typed characters remain, and the beeps are
        // reset after that.
        e->SetText(u"");
        beeps = 0;
        Type(e, k.typed);
        EXPECT_EQ(Text(e), k.text) << k.typed;
        EXPECT_EQ(beeps, k.beeps) << k.typed;
        delete e;
    }
}

TEST_F(SpinEdit, CommittedTextPassesTheSameFilter) {
    auto* e = Make();
    e->SetText(u"");
    // The escape takes exactly four hexadecimal digits, so this commits a Hangul syllable followed
    // by the digit 1. Here the syllable is one character and beeps once.
    qtdrv::SendInputMethod(e, u"", u"\uD55C1");
    EXPECT_EQ(Text(e), "1");
    EXPECT_EQ(beeps, 1);
}

TEST_F(SpinEdit, SwitchingNotationsKeepsTheValue) {
    auto* e = Make(vtFloat);
    EXPECT_EQ(Text(e), "0.00");
    e->SetValue(2.5L);
    // The value is rounded to even on the way to an integer: 2.5 becomes 2 here and 3.5 becomes 4
    // below.
    e->SetValueType(vtInt);
    EXPECT_EQ(Text(e), "2");
    e->SetValueType(vtFloat);
    e->SetValue(3.5L);
    e->SetIncrement(0.4L);
    e->SetValueType(vtInt);
    EXPECT_EQ(Text(e), "4");
    EXPECT_EQ(e->Increment(), 1) << "an increment that rounds to 0 becomes 1";
    e->SetValue(26);
    e->SetValueType(vtHex);
    EXPECT_EQ(Text(e), "1A");
    e->SetValueType(vtInt);
    EXPECT_EQ(Text(e), "26");
    // The number of places is set while the edit shows an integer and takes effect at the switch
    // back to floating text.
    e->SetDecimal(4);
    e->SetValueType(vtFloat);
    EXPECT_EQ(Text(e), "26.0000");
}

// The spin button counts in 32 bits: limits and increments beyond are held there, never
// wrapped round to another number.
TEST_F(SpinEdit, TheSpinButtonHoldsLargeValuesAtItsLimits) {
    auto* e = Make(vtInt);
    e->SetIncrement(5e9L);
    // Wrapped to 32 bits, 5000000000 would turn into 705032704, an increment that looks valid but
    // is wrong.
    EXPECT_EQ(e->SpinButton()->Increment(), INT_MAX);
    e->SetIncrement(-5e9L);
    EXPECT_EQ(e->SpinButton()->Increment(), INT_MIN);
    e->SetMax(1e12L);
    EXPECT_EQ(e->SpinButton()->Max(), INT_MAX);
    e->SetMin(-1e12L);
    EXPECT_EQ(e->SpinButton()->Min(), INT_MIN);
}

TEST_F(SpinEdit, TheSpinButtonNeverRewritesTheText) {
    // A value set before the window exists, a hexadecimal 10 and a typed 150 without a range
    // all survive the time the spin button would have polled.
    auto* early = new TZoSpinEdit(Form(300, 200, true));
    // The value is set before there is a parent, so it has to be kept and shown once the window is
    // made.
    early->SetValue(7);
    early->SetParent(Form());
    auto* hex = Make(vtHex);
    hex->SetText(u"10");
    auto* big = Make();
    big->SetText(u"150");
    // Sixty rounds of 10 ms make at least 600 ms, longer than the spin button's 400 ms polling
    // interval. The events are processed in each round because a timer cannot fire without that.
    for (int i = 0; i < 60; ++i) {
        usleep(10000);
        qtdrv::ProcessEvents();
    }
    EXPECT_EQ(Text(early), "7");
    EXPECT_EQ(Text(hex), "10");
    // A poll that took this text as decimal would see 10 instead of 16.
    EXPECT_EQ(hex->GetValue(), 16);
    EXPECT_EQ(Text(big), "150");
}

}  // namespace
