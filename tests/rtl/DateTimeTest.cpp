/*
 * Checks the date and time routines in both directions: calendar dates to day numbers and back,
 * values to text through format patterns, and text to values. A TDateTime holds days since
 * 1899-12-30, with the time of day as a fraction, and much of the arithmetic here turns on how
 * that fraction behaves before day 0. The fixture fixes the clock at one Tuesday afternoon and
 * puts the shared format settings back after a test, so a test may change them through the
 * reference FormatSettings() returns. Tables of cases drive most tests, and the performance
 * counter test at the end works without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/FormatPattern.h"
#include "platform/rtl/SysUtils.h"

namespace {

// 2024-03-05 (a Tuesday) 15:07:09.045
TDateTime Afternoon() { return TDateTime(EncodeDate(2024, 3, 5).Val + EncodeTime(15, 7, 9, 45).Val); }
TDateTime FixedClock() { return Afternoon(); }

class DateTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This has to be a copy taken before the test body runs. FormatSettings() hands out the
        // live object, so a kept reference would follow the test's changes.
        saved_ = FormatSettings();
        // Today's date matters to parsing as well as to Now: a text without a year, such as "3-5",
        // takes its year from this clock.
        SetClockForTesting(&FixedClock);
    }
    void TearDown() override {
        FormatSettings() = saved_;
        // A null function brings the system clock back, so the fixed time does not leak into tests
        // that run later.
        SetClockForTesting(nullptr);
    }
    TFormatSettings saved_;
};

}  // namespace

TEST_F(DateTimeTest, EncodeDateCountsFrom1899_12_30) {
    // Day numbers follow from the epoch: 1899-12-31 is 1, so 1900-01-01 is 2. The first and last
    // rows are the ends of the accepted range.
    const std::tuple<int, int, int, double> cases[] = {
        {1899, 12, 30, 0},  {1900, 1, 1, 2},          {2000, 1, 1, 36526},
        {2024, 2, 29, 45351}, {1, 1, 1, -693593},     {9999, 12, 31, 2958465},
    };
    for (auto& [y, m, d, v] : cases) EXPECT_EQ(EncodeDate(y, m, d).Val, v) << y << "-" << m << "-" << d;
    // 1900 divides by 100 but not by 400, so it has no February 29. Month 0, day 0, year 0 and
    // year 10000 lie just outside the limits.
    const std::tuple<int, int, int> invalid[] = {
        {2023, 2, 29}, {1900, 2, 29}, {2024, 13, 1}, {2024, 0, 1}, {2024, 4, 31}, {0, 1, 1}, {10000, 1, 1}, {2024, 1, 0},
    };
    for (auto& [y, m, d] : invalid) {
        TDateTime out;
        EXPECT_FALSE(TryEncodeDate(y, m, d, out));
        // The throwing form must refuse what the Try form refuses. ADD_FAILURE is reached when no
        // exception comes, which would otherwise pass unnoticed.
        try {
            EncodeDate(y, m, d);
            ADD_FAILURE() << y << "-" << m << "-" << d;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to date encode");
        }
    }
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

// A step of 37 years still meets both kinds of century year, the common year 1000 and the leap
// year 8400, and keeps the run short.
TEST_F(DateTimeTest, DecodeDateInvertsEncodeDateOverTheWholeRange) {
    // EncodeDate sums month lengths; DecodeDate uses a closed formula: check them
    // against each other across the calendar.
    for (int y = 1; y <= 9999; y += 37)
        for (int m = 1; m <= 12; ++m)
            for (int d : {1, 15, DaysInMonth(y, m)}) {
                Word yy, mm, dd;
                DecodeDate(EncodeDate(y, m, d), yy, mm, dd);
                // Packing the date into one number compares three fields at once: 2024-03-05
                // becomes 20240305.
                ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + d);
            }
}

// Every day from 0001-01-01 to 9999-12-31, counted one by one with the months' lengths,
// decodes to its date and weekday, at midnight and at 18:00 (before 1899-12-30 the time
// counts backwards); one day either side of the range has no date.
TEST_F(DateTimeTest, EveryDayDecodesAsCountedFromTheFirst) {
    // Weekdays count from 1 for Sunday to 7 for Saturday.
    int y = 1, m = 1, d = 1, weekday = 2;  // 0001-01-01 was a Monday
    for (int day = -693593; day <= 2958465; ++day) {
        for (const double time : {0.0, 0.75}) {
            // Below day 0 the fraction is taken away, so 18:00 on day -1 is -1.75 and not -0.25.
            // Day 0 itself takes the other branch.
            const TDateTime value(day < 0 ? day - time : day + time);
            const TDateTimePattern::TParts p = TDateTimePattern::Decode(value);
            // ASSERT ends the test at the first wrong day. One slip in the calendar would
            // otherwise be reported for millions of values.
            ASSERT_EQ((std::array<int, 5>{p.Year, p.Month, p.Day, p.DayOfWeek, p.Hour}),
                      (std::array<int, 5>{y, m, d, weekday, time == 0 ? 0 : 18}))
                << "day " << day;
        }
        weekday = weekday % 7 + 1;
        // The day is raised before the comparison: after 2024-02-29 it is 30, more than 29, so the
        // count moves to March 1. December rolls over into the next year in the same way.
        if (++d > DaysInMonth(y, m)) {
            d = 1;
            if (++m > 12) m = 1, ++y;
        }
    }
    // Year 0 is the mark for a value without a date, which cannot be mistaken for a real one
    // because valid years start at 1.
    for (const double outside : {-693594.0, 2958466.0})
        EXPECT_EQ(TDateTimePattern::Decode(TDateTime(outside)).Year, 0) << outside;
}

TEST_F(DateTimeTest, DecodeTimeRoundsTheWholeValueToMilliseconds) {
    Word h, n, s, ms, y, mo, d;
    DecodeTime(Afternoon(), h, n, s, ms);
    EXPECT_EQ((std::array<int, 4>{h, n, s, ms}), (std::array<int, 4>{15, 7, 9, 45}));
    // Just before midnight rounds to the next day, date and time alike.
    TDateTime late(EncodeDate(2024, 12, 31).Val + 0.9999999999);
    // The value is 1e-10 of a day short of midnight, about 0.009 ms, which is less than half a
    // millisecond. Both decoders must round it alike, or the date would stay at December 31 beside
    // a time of 00:00.
    DecodeTime(late, h, n, s, ms);
    DecodeDate(late, y, mo, d);
    EXPECT_EQ((std::array<int, 7>{y, mo, d, h, n, s, ms}), (std::array<int, 7>{2025, 1, 1, 0, 0, 0, 0}));
    // Negative values count days back from 1899-12-30 with a positive time of day.
    DecodeDate(TDateTime(-1.25), y, mo, d);
    // In -1.25 the whole part gives December 29 and the fraction gives 06:00. Plain subtraction
    // from the epoch would give 18:00 on December 28.
    DecodeTime(TDateTime(-1.25), h, n, s, ms);
    EXPECT_EQ((std::array<int, 4>{y, mo, d, h}), (std::array<int, 4>{1899, 12, 29, 6}));
    EXPECT_EQ(DayOfWeek(TDateTime(0)), 7);  // Saturday
    EXPECT_EQ(DayOfWeek(Afternoon()), 3);   // Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 3)), 1);
}

TEST_F(DateTimeTest, KoreanDefaults) {
    const TFormatSettings& fs = FormatSettings();
    EXPECT_EQ(fs.ShortDateFormat, "yyyy-MM-dd");
    EXPECT_EQ(fs.LongDateFormat, "yyyy'년' M'월' d'일' dddd");
    EXPECT_EQ(fs.LongTimeFormat, "tt h:mm:ss");
    EXPECT_EQ(fs.TimeAMString, "오전");
    // The name tables are indexed from 0 although DayOfWeek and months count from 1: entry 0 is
    // Sunday, entry 6 Saturday, and month entry 11 December.
    EXPECT_EQ(fs.LongDayNames[0], "일요일");
    EXPECT_EQ(fs.ShortDayNames[6], "토");
    EXPECT_EQ(fs.LongMonthNames[11], "12월");
}

TEST_F(DateTimeTest, FormatDateTimePatterns) {
    // The meaning of a field depends on its neighbours. In "mm hh:nn:ss" no hour has come yet, so
    // mm is the month, 03. An AM/PM marker turns the hour to the twelve-hour clock even when it
    // stands after it, as in "h:nn ampm", which gives 3 instead of 15.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},
        {"yy/m/d", "24-3-5"},
        {"y", "24"},
        {"hh:mm", "15:07"},               // mm after an hour is minutes
        {"hh'시' mm'분'", "15시 07분"},   // also across a quoted literal
        {"mm hh:nn:ss", "03 15:07:09"},
        {"h:n:s.zzz", "15:7:9.045"},
        {"mmm mmmm MM", "3월 3월 03"},
        {"ddd dddd d dd", "화 화요일 5 05"},
        {"ddddd", "2024-03-05"},
        {"dddddd", "2024년 3월 5일 화요일"},
        {"t", "오후 3:07"},
        {"tt", "오후 3:07:09"},
        {"c", "2024-03-05 오후 3:07:09"},
        {"", "2024-03-05 오후 3:07:09"},
        {"dddddd tt", "2024년 3월 5일 화요일 오후 3:07:09"},
        {"h:nn ampm", "3:07 오후"},
        {"ampm h:nn", "오후 3:07"},
        {"hh:nn am/pm", "03:07 pm"},
        {"hh:nn AM/PM", "03:07 PM"},
        {"h a/p", "3 p"},
        {"tt hh:nn", "오후 03:07"},
        {"'yyyy' \"mm\" yyyy", "yyyy mm 2024"},
        {"yyyy쟡", "2024쟡"},  // the trailing byte of 쟡 is 'd'
        {"yyyy년 m월", "2024년 3월"},
        {"[a]", "[a]"},
    };
    for (auto& [fmt, text] : cases) EXPECT_EQ(FormatDateTime(fmt, Afternoon()), text) << fmt;
}

TEST_F(DateTimeTest, TwelveHourClockAtMidnightAndNoon) {
    const TDateTime day = EncodeDate(2024, 3, 5);
    // Hour 0 and hour 12 both read as 12 on the twelve-hour clock and differ only in the marker.
    // Without a marker, as in "hh:nn" below, midnight stays 00.
    EXPECT_EQ(FormatDateTime("tt", TDateTime(day.Val + EncodeTime(0, 30, 0, 0).Val)), "오전 12:30:00");
    EXPECT_EQ(FormatDateTime("tt", TDateTime(day.Val + EncodeTime(12, 0, 5, 0).Val)), "오후 12:00:05");
    EXPECT_EQ(FormatDateTime("hh:nn", TDateTime(day.Val + EncodeTime(0, 30, 0, 0).Val)), "00:30");
    EXPECT_EQ(DateTimeToStr(day), "2024-03-05");  // no time part at midnight
    EXPECT_EQ(DateToStr(Afternoon()), "2024-03-05");
    EXPECT_EQ(TimeToStr(Afternoon()), "오후 3:07:09");
}

// A pattern appends to wide text what its narrow text reads as through the code page, its
// numbers of every width and the names and separators of the settings alike.
TEST_F(DateTimeTest, WideTextIsTheNarrowTextReadThroughTheCodePage) {
    const char* const patterns[] = {
        "yyyy", "yy", "y", "yyyyy", "m", "mm", "mmm", "mmmm", "d", "dd", "ddd", "dddd", "h", "hh", "n", "nn", "s",
        "ss", "z", "zz", "zzz", "yyyy-mm-dd", "yyyy/mm/dd hh:nn:ss.zzz", "d/m/yy h:n:s", "c", "ddddd", "dddddd", "t",
        "tt", "h:nn AM/PM", "hh:nn am/pm", "h a/p", "h:nn ampm", "yyyy'년' m'월'", "\"at\" hh", "",
    };
    std::vector<TDateTime> values = {Afternoon(), TDateTime(0), TDateTime(-1.25), TDateTime(-693593),
                                     TDateTime(2958465.999)};
    // The odd step gives some 460 dates spread over the range, and its fraction moves the time of
    // day along with them. The fixed values above add the epoch, both ends and a negative value
    // with a time.
    for (double v = -693593; v < 2958465; v += 7919.4139) values.push_back(TDateTime(v));
    // Patterns are compiled inside the check, so a repeated run uses the settings as they stand at
    // that moment. The values are captured by reference and stay the same between runs.
    auto check = [&] {
        for (const char* pattern : patterns) {
            const TDateTimePattern compiled(pattern);
            for (const TDateTime value : values) {
                const TDateTimePattern::TParts parts = TDateTimePattern::Decode(value);
                AnsiString narrow;
                compiled.AppendTo(narrow, parts);
                // The text already present must survive, which shows that AppendTo adds to its
                // target and does not replace it.
                WideString wide = u"held:";
                compiled.AppendTo(wide, parts);
                ASSERT_EQ(cp949::ToUtf8(narrow), cp949::ToUtf8(compiled.Format(value))) << pattern;
                ASSERT_TRUE(wide == u"held:" + cp949::ToWide(narrow)) << pattern << " " << cp949::ToUtf8(narrow);
            }
        }
    };
    check();
    TFormatSettings& fs = FormatSettings();
    // Index 2 is March in the month names and Tuesday in the day names, so Afternoon() reaches
    // both changed entries.
    fs.ShortMonthNames[2] = "Mar";  // ASCII names and markers besides the Korean ones
    fs.LongDayNames[2] = "Tuesday";
    fs.TimePMString = "PM";
    check();
    // A lone lead byte is no character in CP949, and the digits that follow it in these patterns
    // cannot complete one. The wide path must still give what converting the whole narrow text
    // gives.
    fs.DateSeparator = '\xA1';  // half of a two-byte character
    fs.TimeSeparator = '\xA4';
    check();
}

TEST_F(DateTimeTest, SettingsDriveTheFormats) {
    TFormatSettings& fs = FormatSettings();
    fs.LongTimeFormat = "hh:nn:ss";
    fs.DateSeparator = '.';
    fs.ShortDateFormat = "yyyy/mm/dd";
    // "c" joins the short date and the long time. The '/' in the date format stands for
    // DateSeparator, so it comes out as a dot.
    EXPECT_EQ(FormatDateTime("c", Afternoon()), "2024.03.05 15:07:09");
    // A format naming itself stops instead of looping.
    fs.ShortDateFormat = "ddddd";
    EXPECT_EQ(FormatDateTime("ddddd", Afternoon()), "");
}

TEST_F(DateTimeTest, NowDateAndTimeComeFromTheClock) {
    EXPECT_EQ(Now().Val, Afternoon().Val);
    // 2024-02-29 is day 45351, so March 5, five days later, is 45356. Date() drops the time of
    // day.
    EXPECT_EQ(Date().Val, 45356);
    Word h, n, sec, ms;
    DecodeTime(Time(), h, n, sec, ms);
    EXPECT_EQ((std::array<int, 4>{h, n, sec, ms}), (std::array<int, 4>{15, 7, 9, 45}));
    // The short date format puts the year first: the program reads it from there.
    EXPECT_EQ(DateTimeToStr(Now()).substr(0, 4), "2024");
    // With the system clock back, the exact time is unknown, so a lower bound is what can be
    // checked.
    SetClockForTesting(nullptr);
    EXPECT_GT(Now().Val, EncodeDate(2020, 1, 1).Val);
}

TEST_F(DateTimeTest, StrToDateReadsTheShortDateFormat) {
    // Two-digit years land in different centuries: 24 is read as 2024 and 99 as 1999. "3-5" is
    // month and day in the order of the format, with the year of the fixed clock.
    const std::pair<const char*, double> good[] = {
        {"2024-03-05", 45356}, {" 2024-3-5 ", 45356}, {"24-03-05", 45356},
        {"99-01-01", EncodeDate(1999, 1, 1)}, {"3-5", 45356}, {"0001-01-01", -693593},
    };
    for (auto& [text, v] : good) EXPECT_EQ(StrToDate(text).Val, v) << text;
    // The whole text has to be a date: a time behind it, an empty part, a fourth part or another
    // separator makes it fail.
    for (const char* bad : {"", "abc", "2024-02-30", "2024/03/05", "2024-03-05 12:00", "2024-03-", "2024--05", "1-2-3-4"}) {
        TDateTime out;
        EXPECT_FALSE(TryStrToDate(bad, out)) << bad;
    }
    try {
        StrToDate("2024-13-01");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'2024-13-01' is not a valid date");
    }
    // The order of the parts comes from the format, so "05/03/2024" is now March 5 and "5/3" is
    // day 5 of month 3.
    FormatSettings().ShortDateFormat = "dd/MM/yyyy";
    FormatSettings().DateSeparator = '/';
    EXPECT_EQ(StrToDate("05/03/2024").Val, 45356);
    EXPECT_EQ(StrToDate("5/3").Val, 45356);
}

TEST_F(DateTimeTest, StrToTimeAndDateTimeReadWhatTheFormattersWrite) {
    // For example, 15:07 is 907 minutes, or 54420000 ms. A bare "7" is an hour, 25200000 ms.
    const std::pair<const char*, int> times[] = {  // text, milliseconds of the day
        {"15:07", 54420000}, {"3:07:09", 11229000}, {"오후 3:07:09", 54429000}, {"오전 12:30", 1800000},
        {"오후 12:00", 43200000}, {"3:07 PM", 54420000}, {" 23:59:59.999 ", 86399999}, {"7", 25200000},
    };
    for (auto& [text, ms] : times) {
        TDateTime t;
        ASSERT_TRUE(TryStrToTime(text, t)) << text;
        // Most times have no exact binary fraction of a day, so the result is rounded to whole
        // milliseconds before it is compared.
        EXPECT_EQ(std::llround(t.Val * 86400000.0), ms) << text;
    }
    // With a marker the hour must lie between 1 and 12, so both 13 and 0 fail. A second marker
    // fails too.
    for (const char* bad : {"", "24:00", "12:60", "오후 13:00", "오전 0:30", "3:", "3:07 x", "오후 3:07 PM"}) {
        TDateTime t;
        EXPECT_FALSE(TryStrToTime(bad, t)) << bad;
    }
    EXPECT_THROW(StrToTime("x"), EConvertError);
    // DateTimeToStr output reads back, to the second.
    const TDateTime back = StrToDateTime(DateTimeToStr(Afternoon()));
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", back), "2024-03-05 15:07:09");
    // A date alone means midnight, and a time alone is accepted as well.
    EXPECT_EQ(StrToDateTime("2024-03-05").Val, 45356);
    EXPECT_EQ(FormatDateTime("hh:nn", StrToDateTime("9:30")), "09:30");
    EXPECT_THROW(StrToDateTime("2024-03-05 25:00"), EConvertError);
}

TEST_F(DateTimeTest, IncMonthCutsTheDayToTheMonthsEnd) {
    // y, m and d are the starting date, and ey, em and ed the date expected after adding months.
    // Fifteen months back from May 2024 is February 2023, where day 31 is cut to 28.
    struct Case {
        int y, m, d, months, ey, em, ed;
    };
    const Case cases[] = {
        {2024, 1, 31, 1, 2024, 2, 29},    // leap February
        {2023, 1, 31, 1, 2023, 2, 28},    // common February
        {2024, 3, 31, -1, 2024, 2, 29},   // back into a shorter month
        {2024, 1, 15, -1, 2023, 12, 15},  // back across the year
        {2024, 12, 31, 1, 2025, 1, 31},   // forward across the year
        {2024, 5, 31, -15, 2023, 2, 28},  // more than a year back
        {2024, 2, 29, 12, 2025, 2, 28},   // a year on from a leap day
        {2024, 8, 31, 0, 2024, 8, 31},
        {2000, 1, 1, -24, 1998, 1, 1},
        {1899, 12, 30, -1, 1899, 11, 30},  // before the epoch
    };
    for (const Case& c : cases) {
        Word y, m, d;
        DecodeDate(IncMonth(EncodeDate(c.y, c.m, c.d), c.months), y, m, d);
        EXPECT_EQ(std::make_tuple(int(y), int(m), int(d)), std::make_tuple(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " + " << c.months;
    }
}

TEST_F(DateTimeTest, IncMonthKeepsTheTimeOfDayAndRefusesYearsOutOfRange) {
    const TDateTime moved = IncMonth(Afternoon(), 1);  // 2024-04-05 15:07:09.045
    // The tolerance of 1e-9 days is about 0.09 ms, enough for floating-point error but less than
    // one millisecond.
    EXPECT_NEAR(moved.Val, EncodeDate(2024, 4, 5).Val + EncodeTime(15, 7, 9, 45).Val, 1e-9);
    // December 1, 1899 is day -29, so 06:00 on it is -29.25. A month earlier must be -59.25: the
    // fraction has to be split off and put back with the sign the new day needs.
    const TDateTime early = TDateTime(EncodeDate(1899, 12, 1).Val - 0.25);  // 1899-12-01 06:00
    Word h, mi, s, ms;
    DecodeTime(IncMonth(early, -1), h, mi, s, ms);
    EXPECT_EQ(h, 6);
    // The results would fall in year 10000 and year 0, which have no date.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
    EXPECT_THROW(IncMonth(EncodeDate(1, 1, 31), -1), EConvertError);
}

namespace {
// A constant that a running counter would not return twice by chance shows which source answered.
Int64 ScriptedCounter() { return 42; }
}  // namespace

TEST(PerformanceCounter, RisesAndCanBeScripted) {
    Int64 frequency = 0, a = 0, b = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(frequency));
    EXPECT_GT(frequency, 1000);
    ASSERT_TRUE(QueryPerformanceCounter(a));
    ASSERT_TRUE(QueryPerformanceCounter(b));
    EXPECT_GE(b, a);
    // The setter returns the source it replaces, null standing for the system's own. The second
    // call below therefore returns ScriptedCounter, and a caller can restore what was there
    // before.
    EXPECT_EQ(SetPerformanceCounterSource(&ScriptedCounter), nullptr);
    ASSERT_TRUE(QueryPerformanceCounter(a));
    EXPECT_EQ(a, 42);
    EXPECT_EQ(SetPerformanceCounterSource(nullptr), &ScriptedCounter);
    ASSERT_TRUE(QueryPerformanceCounter(a));
    EXPECT_GE(a, b) << "the clock is back";
}
