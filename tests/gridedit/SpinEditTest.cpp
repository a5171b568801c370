// The spin edit's values, steps of the four kinds in the Korean formats ("yyyy-MM-dd",
// "tt h:mm:ss"), character filter, EditorEnabled and ReadOnly, auto-repeat and layout.
#include <climits>
#include <vector>

#include "EditFixture.h"
#include "grid/zegspin.h"
#include "grid/Vekxpvs.h"
#include "platform/controls/Clipbrd.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/graphics/Graphics.h"
#include "platform/rtl/DateTime.h"
#include "platform/testing/QtDriver.h"

namespace {

// Gives a test a new parentless spin edit, 120 by 24, and a count of the beeps it makes. TearDown
// deletes whatever `e` points at, so a test may delete the spin and put another in its place, as
// TextStopsBeforeTheArrows does.
class Spin : public ::testing::Test {
protected:
    void SetUp() override {
        InitForms();
        // The handler captures this fixture, so TearDown has to take it off before the fixture
        // object goes.
        SetMessageBeepHandler([this](unsigned) { ++beeps; });
        // The Korean formats the school PCs have.
        ASSERT_EQ(FormatSettings().ShortDateFormat, "yyyy-MM-dd");
        // The expected texts below are written in these two formats. A mismatch ends SetUp here,
        // before the spin is created, and the test body is then skipped.
        ASSERT_EQ(FormatSettings().LongTimeFormat, "tt h:mm:ss");
        e = new TZegSpinEdit(nullptr);
        e->SetBounds(0, 0, 120, 24);
    }
    void TearDown() override {
        delete e;
        SetMessageBeepHandler(nullptr);
    }
    // Puts the caret at a byte offset with nothing selected. In a date or time text the offset
    // decides which field a step changes, so call it after SetText.
    void Caret(int at) {
        e->SetSelStart(at);
        e->SetSelLength(0);
    }
    // Null until SetUp gets past its format checks. TearDown still runs when they fail, and
    // deleting null does nothing.
    TZegSpinEdit* e = nullptr;
    // Counts up over the whole test. Tests that make several attempts compare it with a value
    // taken just before.
    int beeps = 0;
};

// ---- Values ------------------------------------------------------------------------------------

TEST_F(Spin, NewSpinAndItsValues) {
    EXPECT_EQ(e->Text(), "0");
    EXPECT_EQ(e->SpinType(), sptNormal);
    EXPECT_EQ(e->MinValue(), 0);
    EXPECT_EQ(e->MaxValue(), 100);
    EXPECT_EQ(e->IncrementFloat(), 0.1);
    EXPECT_EQ(e->MaxFloatValue(), 100.0);
    EXPECT_EQ(e->Precision(), 0);
    EXPECT_TRUE(e->EditorEnabled());
    struct Case {
        int set;
        const char* shown;
    };
    // The limits are still the default 0 and 100, so SetValue cuts 150 to 100 and raises -5 to 0.
    for (const Case c : {Case{150, "100"}, Case{-5, "0"}, Case{42, "42"}}) {
        e->SetValue(c.set);
        EXPECT_EQ(e->Text(), c.shown) << c.set;
    }
    e->SetText("12a");
    EXPECT_EQ(e->Value(), 0) << "a text that is no number reads as MinValue";
    // With both limits at 7 there is no range, and -1234567 stands as set. MinValue keeps its
    // other job, though: it is still what an unreadable text reads as.
    e->SetMinValue(7);
    e->SetMaxValue(7);
    e->SetValue(-1234567);
    EXPECT_EQ(e->Text(), "-1234567") << "equal limits: no range";
    e->SetText("x");
    EXPECT_EQ(e->Value(), 7);
    EXPECT_EQ(e->FloatValue(), 7.0) << "the integer MinValue, not MinFloatValue";
    e->SetText("");
    // Taken once and compared with a tolerance of 1/24 day, one hour, because DateValue reads the
    // clock again on its own.
    const double today = double(Now());
    EXPECT_NEAR(double(e->DateValue()), today, 1.0 / 24) << "an empty text reads as now";
    e->SetText("0");
    EXPECT_NEAR(double(e->DateValue()), today, 1.0 / 24);
    // Unlike an empty text or "0", a text that is there but is no date falls back to the fixed
    // minimum and not to the clock.
    e->SetText("언젠가");
    EXPECT_EQ(double(e->DateValue()), 0.0) << "MinDateValue";
    EXPECT_EQ(double(e->TimeValue()), 0.0) << "midnight";
}

TEST_F(Spin, FloatValuesInTheGeneralFormOrWithPrecision) {
    e->SetSpinType(sptFloat);
    struct Case {
        int precision;
        double value;
        const char* shown;
    };
    // Precision 0 uses the general form: 0.1 + 0.2 is not exactly 0.3 in binary, yet shows as
    // "0.3". With decimals the clamp and the rounding both show: 99.999 lies below the maximum of
    // 100 and then rounds to "100.00", and 0.25, an exact tie at one decimal, goes up to "0.3".
    const Case cases[] = {
        {0, 0.1 + 0.2, "0.3"}, {0, 2.5, "2.5"}, {0, 100.5, "100"}, {0, -3, "0"},
        {2, 1.5, "1.50"},      {2, 99.999, "100.00"}, {1, 0.25, "0.3"},
    };
    for (const Case& c : cases) {
        e->SetPrecision(c.precision);
        e->SetFloatValue(c.value);
        EXPECT_EQ(e->Text(), c.shown) << c.value << " precision " << c.precision;
    }
}

// A change of kind reads the present text as the new kind and writes it back in that kind's form,
// so a text that fits both survives and one that doesn't falls back.
TEST_F(Spin, ChangingTheKindRewritesTheText) {
    e->SetText("37");
    e->SetSpinType(sptFloat);
    EXPECT_EQ(e->Text(), "37");
    e->SetText("12.5");
    e->SetSpinType(sptNormal);
    EXPECT_EQ(e->Text(), "0") << "12.5 is no integer: MinValue";
    e->SetText("2026-03-02");
    e->SetSpinType(sptDate);
    EXPECT_EQ(e->Text(), "2026-03-02");
    // The time is set while the kind is still sptDate, so it has to outlive the switch. 14:05 then
    // shows as 오후 2:05:00, since 14 - 12 = 2 and the format's single h adds no leading zero.
    e->SetTimeValue(EncodeTime(14, 5, 0, 0));
    e->SetSpinType(sptTime);
    EXPECT_EQ(e->Text(), "오후 2:05:00");
}

// ---- Steps of the four kinds ------------------------------------------------------------------

struct StepCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters and digits.
    const char* name;
    TZegSpinType type;
    const char* text;
    // Byte offset of the caret. It picks the field in the date and time cases; the integer and
    // float cases pass 0.
    int caret;
    bool up;
    const char* after;
};

class SpinSteps : public Spin, public ::testing::WithParamInterface<StepCase> {};

// Goes straight to UpClick and DownClick, without the arrow buttons. The kind is set before the
// text because a change of kind rewrites the text, and the caret comes last because it refers to
// the final text.
TEST_P(SpinSteps, StepOnce) {
    const StepCase& c = GetParam();
    e->SetMinValue(0);
    e->SetMaxValue(100);
    e->SetSpinType(c.type);
    e->SetText(c.text);
    Caret(c.caret);
    if (c.up) e->UpClick(e);
    else e->DownClick(e);
    EXPECT_EQ(e->Text(), c.after);
    if (c.type == sptDate || c.type == sptTime) EXPECT_EQ(e->SelStart(), c.caret) << "the caret stays";
    // Holds for the cases at a limit too: a step that can't move the value stays silent.
    EXPECT_EQ(beeps, 0);
}

// A caret right before a separator belongs to the field on its left: offset 7 in "2026-03-01"
// stands before the second '-' and steps the middle field. Float steps are cut at the limits, as
// 99.95 + 0.1 = 100.05 gives "100", and 0.05 - 0.1 gives "0". Time steps wrap within the day:
// 12:10 in the morning less one hour is 11:10 in the evening.
INSTANTIATE_TEST_SUITE_P(
    Korean, SpinSteps,
    ::testing::Values(
        StepCase{"IntUp", sptNormal, "10", 0, true, "11"},
        StepCase{"IntDown", sptNormal, "10", 0, false, "9"},
        StepCase{"IntAtMax", sptNormal, "100", 0, true, "100"},
        StepCase{"IntAtMin", sptNormal, "0", 0, false, "0"},
        StepCase{"IntNotANumber", sptNormal, "abc", 0, true, "1"},
        StepCase{"FloatUp", sptFloat, "0", 0, true, "0.1"},
        StepCase{"FloatUpTwice", sptFloat, "0.2", 0, true, "0.3"},
        StepCase{"FloatDown", sptFloat, "1", 0, false, "0.9"},
        StepCase{"FloatAtMax", sptFloat, "99.95", 0, true, "100"},
        StepCase{"FloatAtMin", sptFloat, "0.05", 0, false, "0"},
        // yyyy-MM-dd: the month stands before the day, so the first field steps the month,
        // the middle one the day and the last one the year.
        StepCase{"DateFirstFieldMonth", sptDate, "2026-03-02", 0, true, "2026-04-02"},
        StepCase{"DateFirstFieldMonthDown", sptDate, "2026-03-02", 3, false, "2026-02-02"},
        StepCase{"DateMonthCutToItsEnd", sptDate, "2026-01-31", 1, true, "2026-02-28"},
        StepCase{"DateMiddleFieldDay", sptDate, "2026-03-02", 5, true, "2026-03-03"},
        StepCase{"DateDayAcrossTheMonth", sptDate, "2026-03-01", 7, false, "2026-02-28"},
        StepCase{"DateLastFieldYear", sptDate, "2026-03-02", 8, true, "2027-03-02"},
        StepCase{"DateYearDown", sptDate, "2026-03-02", 10, false, "2025-03-02"},
        // tt h:mm:ss: "오전 " is five bytes, so the hour ends at the first ':' (byte 6).
        StepCase{"TimeHourDownPastMidnight", sptTime, "오전 12:10:00", 6, false, "오후 11:10:00"},
        StepCase{"TimeHourUpPastMidnight", sptTime, "오후 11:30:00", 0, true, "오전 12:30:00"},
        StepCase{"TimeHourUpToNoon", sptTime, "오전 11:30:00", 3, true, "오후 12:30:00"},
        StepCase{"TimeMinuteUp", sptTime, "오전 10:20:30", 8, true, "오전 10:21:30"},
        StepCase{"TimeMinuteDownAcrossTheHour", sptTime, "오전 10:00:30", 9, false, "오전 9:59:30"},
        StepCase{"TimeSecondDown", sptTime, "오전 10:20:30", 11, false, "오전 10:20:29"},
        StepCase{"TimeSecondUpAcrossMidnight", sptTime, "오후 11:59:59", 12, true, "오전 12:00:00"}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.name); });

TEST_F(Spin, IntegerStepsAreComputedWideThenClamped) {
    struct Case {
        int min, max, increment, start;
        bool up;
        int expected;
    };
    // In int arithmetic these sums would overflow. INT_MAX - 3 + 10 is 7 past the end, and -5 -
    // INT_MAX is -2147483652, 4 below INT_MIN; both must stop at the end and not wrap round. The
    // last row is the ordinary clamp: 8 + 7 = 15, cut to 10.
    const Case cases[] = {
        {0, 0, 1, INT_MAX, true, INT_MAX},          // no range: stops at the integers' end
        {0, 0, 10, INT_MAX - 3, true, INT_MAX},
        {0, 0, 1, INT_MIN, false, INT_MIN},
        {0, 0, INT_MAX, -5, false, INT_MIN},
        {INT_MIN, INT_MAX, 1000, INT_MAX - 1, true, INT_MAX},
        {-10, 10, 7, 8, true, 10},
    };
    for (const Case& c : cases) {
        e->SetMinValue(c.min);
        e->SetMaxValue(c.max);
        e->SetIncrement(c.increment);
        // The start goes in as text, so the step is the first thing in the pass that has to deal
        // with the limits.
        e->SetText(IntToStr(c.start));
        if (c.up) e->UpClick(e);
        else e->DownClick(e);
        EXPECT_EQ(e->Value(), c.expected) << c.start << (c.up ? " up " : " down ") << c.increment;
    }
}

// Offset 9 lies in the last field, which steps the year, and 2025 has no 29 February. A month step
// cuts the day to the month's end, but a year step raises EConvertError and must leave the old
// text in place.
TEST_F(Spin, YearStepFromALeapDayFailsAndKeepsTheValue) {
    e->SetSpinType(sptDate);
    e->SetText("2024-02-29");
    Caret(9);
    EXPECT_THROW(e->UpClick(e), EConvertError);
    EXPECT_EQ(e->Text(), "2024-02-29");
}

TEST_F(Spin, KeysStepAsTheArrows) {
    e->SetValue(50);
    struct Case {
        Word key;
        int value;
    };
    // The cases share one running value, 50, 51, 52, 51, 50, so their order matters. Page Up and
    // Page Down move by the same single increment as the arrow keys.
    for (const Case c : {Case{VK_UP, 51}, Case{VK_PRIOR, 52}, Case{VK_DOWN, 51}, Case{VK_NEXT, 50}}) {
        int seen = 0;
        // Counts the keys that get through to the user's handler. The counter belongs to this
        // pass, so the handler is set anew in the next one.
        e->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++seen; };
        e->Perform(WM_KEYDOWN, c.key, 0);
        EXPECT_EQ(e->Value(), c.value) << c.key;
        EXPECT_EQ(seen, 0) << "the stepping keys stop at the spin";
    }
    e->SetReturnIsTab(true);
    Word got = 0;
    // Stores the key as the handler receives it, which shows that the swap to VK_TAB happens
    // before the handler is called.
    e->OnKeyDown = [&](TObject*, Word& k, TShiftState) { got = k; };
    e->Perform(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(got, VK_TAB) << "Enter becomes Tab";
}

// ---- The character filter ---------------------------------------------------------------------

struct FilterCase {
    const char* name;
    TZegSpinType type;
    const char* text;
    // The selection, in bytes. The typed character would replace it, so the filter has to judge
    // the text without the selected part.
    int selStart, selLength;
    char ch;
    int precision;
    bool accepted;
};

class SpinFilter : public Spin, public ::testing::WithParamInterface<FilterCase> {};

// Tries the character twice, by asking IsValidChar and by sending WM_CHAR, so the answer and the
// control's real behaviour can't drift apart. For an accepted character the resulting text is not
// compared.
TEST_P(SpinFilter, TypedCharacter) {
    const FilterCase& c = GetParam();
    // Equal limits switch the range off, so no verdict depends on the size of the number.
    e->SetMinValue(0);
    e->SetMaxValue(0);
    e->SetSpinType(c.type);
    e->SetPrecision(c.precision);
    e->SetText(c.text);
    e->SetSelStart(c.selStart);
    e->SetSelLength(c.selLength);
    char ch = c.ch;
    EXPECT_EQ(e->IsValidChar(ch), c.accepted);
    // Set again so that WM_CHAR starts from the same selection, whatever the direct call did to
    // it.
    e->SetSelStart(c.selStart);
    e->SetSelLength(c.selLength);
    const int before = beeps;
    // Where char is signed, '\xB0' is negative. The cast to Byte sends it as 0xB0, without the
    // sign bits spreading through the message parameter.
    e->Perform(WM_CHAR, Byte(c.ch), 0);
    EXPECT_EQ(beeps - before, c.accepted ? 0 : 1) << "a refusal beeps";
    if (!c.accepted) EXPECT_EQ(e->Text(), c.text) << "a refused character changes nothing";
}

// The pairs show that the selected part doesn't count. A second '-' is refused in "-12" but
// accepted when the first is selected. With precision 2, "1.23" is full for a digit at its end,
// yet takes one at offset 0, which adds no decimal, and one over the selected '3', which leaves
// the count at two.
INSTANTIATE_TEST_SUITE_P(
    Rules, SpinFilter,
    ::testing::Values(
        FilterCase{"DigitInInteger", sptNormal, "12", 2, 0, '3', 0, true},
        FilterCase{"LetterRefused", sptNormal, "12", 2, 0, 'a', 0, false},
        FilterCase{"EnterRefused", sptNormal, "12", 2, 0, '\r', 0, false},
        FilterCase{"BackspaceAlways", sptNormal, "12", 2, 0, '\b', 0, true},
        FilterCase{"MinusAtTheStart", sptNormal, "12", 0, 0, '-', 0, true},
        FilterCase{"MinusElsewhere", sptNormal, "12", 1, 0, '-', 0, false},
        FilterCase{"SecondMinus", sptNormal, "-12", 0, 0, '-', 0, false},
        FilterCase{"MinusOverTheFirst", sptNormal, "-12", 0, 1, '-', 0, true},
        FilterCase{"DecimalInInteger", sptNormal, "12", 2, 0, '.', 0, false},
        FilterCase{"TimeSeparatorInInteger", sptNormal, "12", 2, 0, ':', 0, false},
        FilterCase{"KoreanLeadByte", sptNormal, "12", 2, 0, '\xB0', 0, false},
        FilterCase{"DecimalInFloat", sptFloat, "12", 2, 0, '.', 0, true},
        FilterCase{"SecondDecimal", sptFloat, "1.2", 3, 0, '.', 0, false},
        FilterCase{"DecimalOverTheFirst", sptFloat, "1.2", 1, 1, '.', 0, true},
        FilterCase{"ThousandsInFloat", sptFloat, "1", 1, 0, ',', 0, false},
        FilterCase{"PrecisionFull", sptFloat, "1.23", 4, 0, '4', 2, false},
        FilterCase{"PrecisionBeforeTheSeparator", sptFloat, "1.23", 0, 0, '4', 2, true},
        FilterCase{"PrecisionRoomLeft", sptFloat, "1.2", 3, 0, '4', 2, true},
        FilterCase{"PrecisionOverASelection", sptFloat, "1.23", 3, 1, '4', 2, true},
        FilterCase{"EscapeInFloat", sptFloat, "1", 1, 0, '\x1B', 0, true},
        FilterCase{"TimeSeparatorInTime", sptTime, "10", 2, 0, ':', 0, true},
        FilterCase{"ThirdTimeSeparator", sptTime, "10:20:30", 8, 0, ':', 0, false},
        FilterCase{"DateSeparatorInTime", sptTime, "10", 2, 0, '-', 0, false},
        FilterCase{"DigitInDate", sptDate, "2026-0", 6, 0, '3', 0, true},
        FilterCase{"TimeSeparatorInDate", sptDate, "2026", 4, 0, ':', 0, false}),
    [](const ::testing::TestParamInfo<FilterCase>& i) { return std::string(i.param.name); });

// ---- EditorEnabled and ReadOnly ---------------------------------------------------------------

TEST_F(Spin, EditorEnabledOffLeavesOnlyTheArrowsAndKeys) {
    // Stands in for the clipboard, so the cut and paste stay inside the test. It is a local
    // object, so the former service must be put back before the test returns.
    TMemoryClipboardService clip;
    IClipboardService* old = SetClipboardService(&clip);
    struct Case {
        bool editorEnabled, readOnly;
        const char *typed, *afterDelete, *cut, *pasted, *stepped;
        int stepBeeps;
    };
    // From "10": an editable spin types to "105", deletes its first digit to "0", cuts to nothing
    // and pastes "77". With EditorEnabled off those four leave "10", but the arrow still steps to
    // "11". ReadOnly stops the arrow as well, with one beep.
    const Case cases[] = {
        {true, false, "105", "0", "", "77", "11", 0},
        {false, false, "10", "10", "10", "10", "11", 0},
        {true, true, "10", "10", "10", "10", "10", 1},
    };
    for (const Case& c : cases) {
        // Lifts the flags of the case before, so that this one's starting text is set on a spin
        // that can be edited.
        e->SetReadOnly(false);
        e->SetEditorEnabled(true);
        e->SetText("10");
        e->SetEditorEnabled(c.editorEnabled);
        e->SetReadOnly(c.readOnly);
        const std::string name = std::string(c.editorEnabled ? "editor" : "no editor") + (c.readOnly ? " read-only" : "");
        Caret(2);
        e->Perform(WM_CHAR, '5', 0);
        EXPECT_EQ(e->Text(), c.typed) << name;
        e->SetText("10");
        Caret(0);
        qtdrv::SendKey(e, qtdrv::Key_Delete, "");
        EXPECT_EQ(e->Text(), c.afterDelete) << name;
        e->SetText("10");
        e->SelectAll();
        e->Perform(WM_CUT, 0, 0);
        EXPECT_EQ(e->Text(), c.cut) << name;
        // Has to come after the cut, which in the editable case puts "10" on the clipboard itself.
        Clipboard()->SetAsText("77");
        e->SetText("10");
        e->SelectAll();
        e->Perform(WM_PASTE, 0, 0);
        EXPECT_EQ(e->Text(), c.pasted) << name;
        e->SetText("10");
        const int before = beeps;
        // Clicks the real arrow button, so the way from the button to the spin is covered as well.
        e->SpinButton()->UpButton()->Click();
        EXPECT_EQ(e->Text(), c.stepped) << name;
        EXPECT_EQ(beeps - before, c.stepBeeps) << name;
        e->SetText("10");
        Caret(2);
        e->Perform(WM_CHAR, 8, 0);
        // Backspace passes even with EditorEnabled off, where the digit '5' was refused: "10"
        // becomes "1". ReadOnly is what stops it.
        EXPECT_EQ(e->Text(), c.readOnly ? "10" : "1") << "Backspace " << name;
    }
    SetClipboardService(old);
}

// ---- Auto-repeat ------------------------------------------------------------------------------

TEST_F(Spin, AHeldArrowRepeatsAfter400AndEvery100Milliseconds) {
    struct Case {
        TZegSpinType type;
        const char* start;
        int caret;
        int ticks;
        const char* after;
    };
    // Every tick steps once and the release adds one more step: 5 ticks take 10 to 16, 2 ticks
    // take 1 to 1.3, and 3 ticks take the 2nd to the 6th. With no tick the press and release
    // amount to one plain click, 10 to 11.
    const Case cases[] = {
        {sptNormal, "10", 0, 0, "11"},
        {sptNormal, "10", 0, 5, "16"},
        {sptFloat, "1", 0, 2, "1.3"},
        {sptDate, "2026-03-02", 6, 3, "2026-03-06"},
        {sptTime, "오전 9:00:00", 5, 2, "오후 12:00:00"},
    };
    for (const Case& c : cases) {
        e->SetSpinType(c.type);
        e->SetText(c.start);
        Caret(c.caret);
        TVekTimerSpeedButton* b = e->SpinButton()->UpButton();
        Press(b, WM_LBUTTONDOWN);
        TTimer* t = b->RepeatTimer();
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->Enabled());
        EXPECT_EQ(t->Interval(), 400u);
        for (int i = 0; i < c.ticks; ++i) {
            // Fires the timer by hand, so the test needs no waiting. The first call is the one
            // that shortens the interval from 400 to 100; later ones leave it there.
            t->OnTimer(t);
            EXPECT_EQ(t->Interval(), 100u);
        }
        Press(b, WM_LBUTTONUP);
        EXPECT_FALSE(t->Enabled());
        EXPECT_EQ(e->Text(), c.after) << c.start << " " << c.ticks;
    }
}

// The step fails as in YearStepFromALeapDayFailsAndKeepsTheValue, this time from the timer. The
// exception comes out of OnTimer, and the timer must be off by then, or a held button would raise
// the same error every 100 milliseconds.
TEST_F(Spin, AFailingRepeatStopsTheTimer) {
    e->SetSpinType(sptDate);
    e->SetText("2024-02-29");
    Caret(9);
    TVekTimerSpeedButton* b = e->SpinButton()->UpButton();
    Press(b, WM_LBUTTONDOWN);
    TTimer* t = b->RepeatTimer();
    EXPECT_THROW(t->OnTimer(t), EConvertError);
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(e->Text(), "2024-02-29");
    // The release still makes its closing click after the failed repeat, and that click tries the
    // same impossible step from the unchanged text.
    EXPECT_THROW(Press(b, WM_LBUTTONUP), EConvertError) << "the release's click fails as well";
    EXPECT_EQ(e->Text(), "2024-02-29");
}

// ---- Layout -----------------------------------------------------------------------------------

TEST_F(Spin, NeverLowerThanItsMinimumHeight) {
    for (TBorderStyle border : {bsNone, bsSingle}) {
        e->SetBorderStyle(border);
        // Read after the border is set, since the minimum depends on it. Heights of 1 and least -
        // 1 are raised to it; least and least + 9 stay as asked.
        const int least = e->GetMinHeight();
        for (const int h : {1, least - 1, least, least + 9}) {
            e->SetBounds(0, 0, 100, h);
            EXPECT_EQ(e->Height(), std::max(h, least)) << h;
        }
    }
    e->SetBorderStyle(bsNone);
    const int none = e->GetMinHeight();
    e->SetBorderStyle(bsSingle);
    EXPECT_EQ(e->GetMinHeight(), none + 4) << "four border widths more with a border";
}

TEST_F(Spin, TextStopsBeforeTheArrows) {
    struct Case {
        TBorderStyle border;
        // The inset of the text rectangle: one pixel without a border, none with one.
        int d;
    };
    for (const Case c : {Case{bsNone, 1}, Case{bsSingle, 0}}) {
        // A new spin for each border, so nothing is carried over from the case before. The
        // fixture's pointer is replaced, and TearDown deletes the last one.
        delete e;
        e = new TZegSpinEdit(nullptr);
        e->SetBorderStyle(c.border);
        e->SetBounds(0, 0, 120, 30);
        EXPECT_EQ(e->FormatRect(), (TRect{c.d, c.d, e->ClientWidth() - 15 - 2 - c.d, e->ClientHeight() + 1}));
        EXPECT_FALSE(e->EditStyle() & ES_MULTILINE) << "one line: the rectangle stands as text margins";
        // The margins are read from the widget, so it has to exist first.
        e->HandleNeeded();
        const TRect m = qtdrv::WidgetTextMargins(e);
        EXPECT_EQ(m.Left, c.d);
        // The rectangle ends 15 + 2 + d before the client's right edge, which is 18 without a
        // border and 17 with one; 17 is the bound that fits both.
        EXPECT_GE(m.Right, 17);
        // The rectangle's bottom is ClientHeight + 1, one past the client area. Taken as it stands
        // that would be a margin of -1, so it must be cut to zero.
        EXPECT_GE(m.Bottom, 0) << "never negative";
    }
}

TEST_F(Spin, AlignmentAndDirection) {
    const struct {
        TEditAlign align;
        DWORD style;
    } cases[] = {{eaLeft, ES_LEFT}, {eaRight, ES_RIGHT}, {eaCenter, ES_CENTER}};
    for (const auto& c : cases) {
        e->SetEditAlign(c.align);
        // ES_LEFT is zero and can't be tested as a bit, so left alignment shows as neither of the
        // other two being set.
        EXPECT_EQ(e->EditStyle() & (ES_RIGHT | ES_CENTER), c.style);
    }
    e->SetDirection(spHorizontal);
    EXPECT_EQ(e->SpinButton()->Direction(), spHorizontal);
    EXPECT_EQ(e->SpinButton()->Width(), 20);
    EXPECT_EQ(e->SpinButton()->UpButton()->ButtonDirection, bdRight);
    // With the spin 120 wide, the arrows start at 120 - 20 - 5 = 95.
    EXPECT_EQ(e->SpinButton()->Left(), e->Width() - 20 - 5);
    e->SetValue(3);
    e->SpinButton()->UpButton()->Click();
    EXPECT_EQ(e->Value(), 4) << "the right arrow steps up";
}

// Without the visual-style library IsWinXP paints the classic arrows, calling nothing.
TEST_F(Spin, IsWinXPWithoutTheStyleLibraryPaintsTheClassicLook) {
    ASSERT_FALSE(Vekxpvs::ThemeLibLoaded());
    // With the library not loaded this function pointer is null, so a themed paint that called it
    // would crash. Both checks make sure the test really runs in that state.
    ASSERT_EQ(Vekxpvs::DrawThemeBackground, nullptr);
    for (TSpinDirection d : {spVertical, spHorizontal}) {
        e->SetDirection(d);
        e->SetBorderStyle(bsNone);
        // Sets the flag and paints the whole spin into a bitmap of its size, so two calls differ
        // in nothing but the flag.
        auto paint = [&](bool xp, TBitmap& out) {
            e->SetIsWinXP(xp);
            out.SetSize(120, 24);
            e->PaintTo(out.Canvas(), 0, 0);
        };
        TBitmap classic, xp;
        paint(false, classic);
        paint(true, xp);
        // The themed picture was painted last, so the flag is still on and must have been passed
        // on to the button.
        EXPECT_TRUE(e->SpinButton()->UpButton()->IsWinXP);
        // Compares the strip that holds the arrows: laid out horizontally they start at 95, so 90
        // leaves a little room on the left.
        for (int x = 90; x < 120; ++x)
            for (int y = 0; y < 24; ++y)
                ASSERT_EQ(xp.Canvas()->Pixels(x, y), classic.Canvas()->Pixels(x, y)) << x << "," << y;
    }
}

TEST_F(Spin, TheArrowGlyphsComeFromTheBuild) {
    TBitmap up;
    up.LoadFromResourceName(HInstance, "ZegSpinUp");
    EXPECT_EQ(up.Width(), 9);
    EXPECT_EQ(up.Height(), 6);
    EXPECT_EQ(up.PixelFormat(), pf4bit);
    TBitmap* g = e->SpinButton()->UpButton()->Glyph();
    ASSERT_EQ(g->Width(), 9);
    // Column 4 is the middle of the nine, 0 to 8. The down arrow mirrors the up arrow, so its
    // point lies in row 5 - 1 = 4 of the six.
    EXPECT_EQ(g->Canvas()->Pixels(4, 1), clBlack) << "the up arrow's point";
    EXPECT_EQ(e->SpinButton()->DownButton()->Glyph()->Canvas()->Pixels(4, 4), clBlack);
    TBitmap other;
    other.SetSize(5, 5);
    e->SpinButton()->SetUpGlyph(&other);
    EXPECT_EQ(e->SpinButton()->UpButton()->Glyph()->Width(), 5);
    // Null doesn't clear the picture; it brings the built-in glyph back, as the width going from 5
    // to 9 shows.
    e->SpinButton()->SetUpGlyph(nullptr);
    EXPECT_EQ(e->SpinButton()->UpButton()->Glyph()->Width(), 9) << "the built-in one back";
}

// ---- In a grid cell ---------------------------------------------------------------------------

struct CellCase {
    TEditorType kind;
    const char* cell;
    int caret;
    int ups;
    // The cell's text after the editor is hidden, which can be formatted differently from what the
    // spin showed.
    const char* stored;
};

class SpinCell : public EditGrid, public ::testing::WithParamInterface<CellCase> {};

// Runs the steps through a grid: the editor opens with the cell's text, the arrow is clicked, and
// hiding the editor writes the result to the cell. The caret is set after ShowEditor, when the
// spin already holds the text that the offset refers to.
TEST_P(SpinCell, ArrowsStepTheCellsValue) {
    const CellCase& c = GetParam();
    Kind(c.kind);
    g->SetCellEx(1, 1, c.cell);
    Go(1, 1);
    g->ShowEditor();
    TGridSpin* s = g->Editors().Spin;
    ASSERT_TRUE(s->Visible());
    EXPECT_EQ(s->Text(), c.cell);
    s->SetSelStart(c.caret);
    for (int i = 0; i < c.ups; ++i) s->SpinButton()->UpButton()->Click();
    g->HideInplaceEdit();
    EXPECT_EQ(g->GetCellEx(1, 1), c.stored);
    EXPECT_EQ(beeps, 0);
}

// 98 plus three steps would be 101 and stops at 100. 2.5 plus two steps of 0.1 is stored as
// "2.70". Offset 6 lies in the date's middle field and steps the day; offset 0 in the time steps
// the hour.
INSTANTIATE_TEST_SUITE_P(Kinds, SpinCell,
                         ::testing::Values(CellCase{edSpinEdit, "98", 0, 3, "100"},
                                           CellCase{edFloatSpinEdit, "2.5", 0, 2, "2.70"},  // the grid's float format
                                           CellCase{edDateSpinEdit, "2026-03-02", 6, 2, "2026-03-04"},
                                           CellCase{edTimeSpinEdit, "오전 8:30:00", 0, 1, "오전 9:30:00"}));

TEST_F(EditGrid, ShowingASpinReportsNoChangeOfItsOwnOldText) {
    Kind(edDateSpinEdit);
    std::vector<AnsiString> changes;
    // Hooked up before the cell is filled and the editor opened, so a report of whatever text the
    // spin held earlier would land in the list too. One entry, the cell's own text, is all that
    // may arrive.
    g->OnEditChange = [&](TObject*, int, int, const AnsiString& v) { changes.push_back(v); };
    g->SetCellEx(1, 1, "2026-03-02");
    Go(1, 1);
    g->ShowEditor();
    EXPECT_EQ(changes, (std::vector<AnsiString>{"2026-03-02"}));
}

}  // namespace
