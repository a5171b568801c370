#pragma once
// TDateTime: days since 1899-12-30 with the time of day as the fraction; and the locale
// settings the formatting routines read, with the Korean defaults of a school PC.
#include <array>

#include "platform/rtl/System.h"

struct TDateTime {
    double Val = 0.0;
    TDateTime() = default;
    TDateTime(double v) : Val(v) {}
    operator double() const { return Val; }
};

struct TFormatSettings {
    char DateSeparator = '-';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char ListSeparator = ',';  // between the fields of a delimited text
    AnsiString ShortDateFormat;  // "yyyy-MM-dd"
    AnsiString LongDateFormat;   // "yyyy'년' M'월' d'일' dddd"
    AnsiString ShortTimeFormat;  // "tt h:mm"
    AnsiString LongTimeFormat;   // "tt h:mm:ss"
    AnsiString TimeAMString;     // "오전"
    AnsiString TimePMString;     // "오후"
    std::array<AnsiString, 12> ShortMonthNames;
    std::array<AnsiString, 12> LongMonthNames;
    std::array<AnsiString, 7> ShortDayNames;  // Sunday first
    std::array<AnsiString, 7> LongDayNames;
    TFormatSettings();  // the Korean defaults
};

// The one process-wide settings object; tests may change and restore it.
TFormatSettings& FormatSettings();

// The clock behind Now/Date/Time; tests may fix it. nullptr restores the system clock.
void SetClockForTesting(TDateTime (*clock)());

TDateTime Now();
// Waits the given milliseconds (0 or below: returns at once).
void Sleep(int Milliseconds);
TDateTime Date();
TDateTime Time();
// Raises EConvertError for an invalid date.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec);
int DayOfWeek(TDateTime dt);  // 1 = Sunday
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
// Moves a date by whole months (back for a negative count), keeping the time of day; a day
// past the new month's end becomes its last day. Raises EConvertError outside years 1..9999.
TDateTime IncMonth(TDateTime dt, int months = 1);

// The class library's date-time patterns: c d dd ddd dddd ddddd dddddd m mm mmm mmmm
// yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm / : 'quoted' "quoted"; letters in any
// case; m/mm right after an hour pattern are minutes; "" is "c".
// "t"/"tt" expand the short/long time format in a pattern without an hour; in a pattern
// with one (a time format such as "tt h:mm:ss") they are the AM/PM string, as in the
// system's own time formats. Any AM/PM marker in a pattern puts its hours on the 12-hour
// clock. So "dddddd tt" gives "2024년 3월 5일 화요일 오후 3:07:09".
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime dt);
AnsiString DateToStr(TDateTime dt);
AnsiString TimeToStr(TDateTime dt);
AnsiString DateTimeToStr(TDateTime dt);
// Parses with the short date format's order and separator; raises EConvertError.
TDateTime StrToDate(const AnsiString& s);
bool TryStrToDate(const AnsiString& s, TDateTime& out);
// h[:mm[:ss[.zzz]]] with the time separator, the AM/PM string (or "AM"/"PM") before or
// after it; raises EConvertError "'%s' is not a valid time".
TDateTime StrToTime(const AnsiString& s);
bool TryStrToTime(const AnsiString& s, TDateTime& out);
// A date, a time, or a date, blanks and a time (what DateTimeToStr writes); raises
// EConvertError "'%s' is not a valid date and time".
TDateTime StrToDateTime(const AnsiString& s);
bool TryStrToDateTime(const AnsiString& s, TDateTime& out);
