/*
 * Converts between calendar dates, times of day, text and a double that counts days from
 * 1899-12-30, and reads the system clocks. DecodeDate, DecodeTime, DayOfWeek and the formatting
 * functions all read a value through TDateTimePattern::Decode. Formatting compiles a pattern into
 * levels of tokens, then renders those from the decoded parts into narrow or wide text. In
 * parsing, the Try functions return false where their plain twins throw EConvertError. The shared
 * state is the FormatSettings object, which compiling, rendering and parsing consult, and two
 * atomic function pointers that can replace the clock and the performance counter.
 */
#include "platform/rtl/DateTime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/rtl/FormatPattern.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"

namespace {

constexpr Int64 kMSecsPerDay = 86400000;
constexpr double kMaxDateTime = 2958466.0;   // 10000-01-01
constexpr double kMinDateTime = -693594.0;   // 0001-01-01
constexpr Int64 kUnixEpoch = 25569;          // 1970-01-01 as TDateTime

// Null selects SystemClock. Now is the one reader, so a replacement also reaches Date, Time and
// the current year that TryStrToDate fills in.
std::atomic<TDateTime (*)()> g_clock{nullptr};

// The whole value rounded to milliseconds, split into days (toward zero, so negative
// values count back from 1899-12-30 with the time as a positive fraction) and the time.
bool SplitDateTime(double v, Int64& days, Int64& msOfDay) {
    // The range is a day wider than the constants at both ends; Decode drops the years this lets
    // in. Testing before the cast matters, because converting a NaN or a huge double to Int64 is
    // undefined.
    if (!std::isfinite(v) || v < kMinDateTime - 1 || v > kMaxDateTime + 1) return false;
    const Int64 whole = Int64(v);
    if (double(whole) == v) {  // a day at midnight: nothing to round
        days = whole;
        msOfDay = 0;
        return true;
    }
    // Rounded half away from zero, as llround does, without its call: in this range the
    // milliseconds stay below 2^52, where x - trunc(x) is exact.
    const double x = v * double(kMSecsPerDay);
    // The day and the time must come from the same rounded total. A value a hair below 2.0 rounds
    // to 172800000 ms and becomes day 2 at midnight, where a separately rounded time would give
    // day 1 with 86400000 ms.
    Int64 total = Int64(x);
    const double fraction = x - double(total);
    if (fraction >= 0.5) ++total;
    else if (fraction <= -0.5) --total;
    // Both results drop the sign in the same way: -1.25 is -108000000 ms, which gives day -1 and
    // 21600000 ms, or 06:00 on 1899-12-29.
    days = total / kMSecsPerDay;
    msOfDay = (total < 0 ? -total : total) % kMSecsPerDay;
    return true;
}

// Days since 1970-01-01 -> civil date (proleptic Gregorian), for the days of a TDateTime
// and a little around them (from 0000-03-01 on). Counted from 0000-03-01, the century, the
// year in it and the day in a year that starts in March each come from a multiplication
// and a shift or a division by a constant, with no chain of corrections between them.
void CivilFromDays(int z, int& y, unsigned& m, unsigned& d) {
    // Unsigned arithmetic needs z + 719468 to be zero or more; the lowest day SplitDateTime
    // accepts still gives 304. Worked through for z = 0: n is 719468, century 19, yearOfCentury 69
    // and dayOfYear 306, so janFeb holds and the result is year 1970, month 13 - 12 = 1, day 1.
    const std::uint32_t n = std::uint32_t(z + 719468);
    const std::uint32_t n1 = 4 * n + 3;
    const std::uint32_t century = n1 / 146097;
    const std::uint32_t n2 = 4 * (n1 % 146097 / 4) + 3;
    const std::uint64_t p2 = std::uint64_t(2939745) * n2;
    // The high half of the product is the year and the low half is the position within that year,
    // so one multiplication serves both this line and the next.
    const std::uint32_t yearOfCentury = std::uint32_t(p2 >> 32);
    const std::uint32_t dayOfYear = std::uint32_t(p2) / 2939745 / 4;  // 0 is March 1
    const std::uint32_t n3 = 2141 * dayOfYear + 197913;
    const bool janFeb = dayOfYear >= 306;  // of the next calendar year
    y = int(100 * century + yearOfCentury) + (janFeb ? 1 : 0);
    m = janFeb ? (n3 >> 16) - 12 : n3 >> 16;
    d = (n3 & 0xFFFF) / 2141 + 1;
}

// Date and time of day come from the same timespec, so they cannot fall on different sides of
// midnight. The sum is right only for days from 1899-12-30 on, where the time adds to the day.
TDateTime SystemClock() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    TDateTime date = EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    // A leap second, reported as 60, counts as 59, which keeps ms below a full day at 23:59:60.
    Int64 ms = Int64(local.tm_hour) * 3600000 + Int64(local.tm_min) * 60000 +
               Int64(local.tm_sec < 60 ? local.tm_sec : 59) * 1000 + ts.tv_nsec / 1000000;
    return TDateTime(date.Val + double(ms) / double(kMSecsPerDay));
}

// "00" to "99": a date's fields go two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// At least minDigits digits, zeros in front; a wide text gets the same digits.
template <class Text>
void AppendNumber(Text& out, unsigned v, int minDigits) {
    using Char = typename Text::value_type;
    // Short numbers come straight from the pair table: 7 with minDigits 1 takes the second
    // character of "07", with minDigits 2 both.
    if (v < 100 && minDigits <= 2) {
        const char* pair = kDigitPairs + 2 * v;
        if (v < 10 && minDigits < 2) {
            out += Char(pair[1]);
        } else {
            const Char digits[2] = {Char(pair[0]), Char(pair[1])};
            out.append(digits, 2);
        }
        return;
    }
    // Four-digit years: 2024 takes the pairs for 20 and 24, and year 5 comes out as "0005".
    if (v < 10000 && minDigits == 4) {
        const char* high = kDigitPairs + 2 * (v / 100);
        const char* low = kDigitPairs + 2 * (v % 100);
        const Char digits[4] = {Char(high[0]), Char(high[1]), Char(low[0]), Char(low[1])};
        out.append(digits, 4);
        return;
    }
    // The rest is built backwards, lowest digit first, then padded and reversed. Milliseconds get
    // here: 7 with minDigits 3 gives "007", and 123 with minDigits 1 gives "123", as minDigits
    // does not cut digits off.
    char digits[16];
    int n = 0;
    do {
        digits[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int k = n; k < minDigits; ++k) out += Char('0');
    while (n) out += Char(digits[--n]);
}

// A piece of the text: as it is into narrow text; into wide text only ASCII, widened (false
// for anything else, which the caller then reads through the code page whole).
bool Put(AnsiString& out, const AnsiString& s) {
    out += s;
    return true;
}
bool Put(AnsiString& out, char c) {
    out += c;
    return true;
}
// The whole piece is tested before any of it is appended, so a refused piece adds nothing. Pieces
// appended before it remain, and the caller has to remove them.
bool Put(WideString& out, const AnsiString& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    out.append(s.begin(), s.end());
    return true;
}
bool Put(WideString& out, char c) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    out += char16_t(c);
    return true;
}

// The word must be in upper case, since only the text's side is folded. A text that ends before
// the word does is no match.
bool StartsWithNoCase(const AnsiString& s, std::size_t i, const char* word) {
    for (std::size_t k = 0; word[k]; ++k) {
        if (i + k >= s.size()) return false;
        if (cp949::UpperAscii(s[i + k]) != word[k]) return false;
    }
    return true;
}

struct Scan {
    bool hasHour = false, hasT = false, hasAmPm = false;
};

// A pass over the whole text ahead of compiling, because a marker may follow the hour it affects:
// in "h:mm tt" the hour token is made before the "tt" is reached. Quoted letters do not count.
Scan ScanLevel(const AnsiString& fmt) {
    Scan s;
    char quote = 0;
    for (std::size_t i = 0; i < fmt.size();) {
        // Two-byte characters are stepped over whole, since a CP949 trail byte can have the value
        // of an ASCII letter and would pass for an "h" or a "t".
        std::size_t len = cp949::CharLength(fmt, i);
        char c = fmt[i];
        if (len == 1) {
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == 'h' || c == 'H') {
                s.hasHour = true;
            } else if (c == 't' || c == 'T') {
                s.hasT = true;
            } else if (StartsWithNoCase(fmt, i, "AMPM") || StartsWithNoCase(fmt, i, "AM/PM") ||
                       StartsWithNoCase(fmt, i, "A/P")) {
                s.hasAmPm = true;
            }
        }
        i += len;
    }
    return s;
}

// Month 0, which a value without a valid date has, gives an empty name. The empty string is static
// so that the returned reference stays valid.
const AnsiString& MonthName(const std::array<AnsiString, 12>& names, Word month) {
    static const AnsiString none;
    return month >= 1 && month <= 12 ? names[month - 1] : none;
}

}  // namespace

// The number a token shows, for the tokens that show one.
inline bool TDateTimePattern::NumberOf(const TToken& t, const TParts& p, unsigned& value) {
    // Months and days of three or four letters return false because they show names; value may be
    // set even then, so callers must test the result first.
    switch (t.Kind) {
        case pkYear: value = t.Count == 2 ? p.Year % 100 : p.Year; return true;
        case pkMonth: value = p.Month; return t.Count <= 2;
        case pkDay: value = p.Day; return t.Count <= 2;
        // For an hour token Level is the 12-hour flag, not an index into levels_. With it set, 0
        // and 12 show as 12, and 15 shows as 3.
        case pkHour: value = t.Level ? (p.Hour % 12 == 0 ? 12 : p.Hour % 12) : p.Hour; return true;
        case pkMinute: value = p.Min; return true;
        case pkSecond: value = p.Sec; return true;
        case pkMSec: value = p.MSec; return true;
        default: return false;
    }
}

// Each pattern text (the caller's, or a locale format it expands) is one level; expansions
// nest at most two levels deep, so a format naming itself cannot loop.
//
// "t"/"tt" follow two conventions at once. In a level without an hour pattern they expand
// the short/long time format, as the class library's patterns say. In a level that has an
// hour pattern (a time format, such as the Korean defaults "tt h:mm" and "tt h:mm:ss") they
// stand for the AM/PM string, as in the system's own time formats; the whole AM/PM string is
// shown for both, since a single character of "오전"/"오후" tells nothing.
// An hour is on the 12-hour clock when its level holds any AM/PM marker (ampm, am/pm, a/p,
// or t/tt taken as above), before or after it.
TDateTimePattern::TDateTimePattern(const AnsiString& fmt) {
    // The caller's text becomes level 0, because Compile takes its index before it goes into
    // nested formats. Both the test below and the AppendTo functions count on that.
    Compile(fmt, 0);
    unsigned number;
    // The parts passed here do not matter: NumberOf is asked only whether the single token is of a
    // kind that shows a number.
    soleNumber_ = levels_[0].size() == 1 && NumberOf(levels_[0][0], TParts(), number);
}

// DecodeDate, DecodeTime and DayOfWeek at once, the value split once.
TDateTimePattern::TParts TDateTimePattern::Decode(TDateTime dt) {
    TParts p;
    Int64 days = 0, ms = 0;
    if (SplitDateTime(dt.Val, days, ms)) {
        int y;
        unsigned m, d;
        CivilFromDays(int(days - kUnixEpoch), y, m, d);
        // The extra day SplitDateTime allows at either end would give year 0 or 10000. Such a
        // value gets no date, though its time and weekday are still worked out.
        if (y >= 1 && y <= 9999) {
            p.Year = Word(y);
            p.Month = Word(m);
            p.Day = Word(d);
        }
    } else {
        // Day 0 makes DayOfWeek 7, so even a NaN or an out-of-range value yields a weekday that
        // Render can use as an index into the seven names.
        days = ms = 0;
    }
    if (ms != 0) {  // a whole day is midnight, as the parts stand
        const int time = int(ms);
        p.Hour = Word(time / 3600000);
        p.Min = Word(time / 60000 % 60);
        p.Sec = Word(time / 1000 % 60);
        p.MSec = Word(time % 1000);
    }
    // 1899-12-30 was a Saturday.
    p.DayOfWeek = (int(days) % 7 + 7 + 6) % 7 + 1;
    return p;
}

// Returns the index of the new level. The tokens gather in a local list and move into levels_ at
// the end, because nested calls add levels of their own in the meantime.
int TDateTimePattern::Compile(const AnsiString& fmt, int depth) {
    const int level = int(levels_.size());
    levels_.emplace_back();
    // Depths 0 to 2 are compiled; a deeper one stays an empty level that renders as nothing. With
    // "ddddd" as the short date format itself, the third expansion ends here.
    if (depth > 2) return level;
    // Nested formats are read now and built into the pattern, so a later change to ShortDateFormat
    // does not reach a pattern already compiled. Names, separators and AM/PM strings are looked up
    // at each rendering instead.
    const TFormatSettings& fs = FormatSettings();
    const Scan scan = ScanLevel(fmt);
    const bool tIsAmPm = scan.hasHour;
    const bool use12 = scan.hasAmPm || (tIsAmPm && scan.hasT);
    std::vector<TToken> tokens;
    // Neighbouring literals join into one text token, so "abc" outside the pattern letters does
    // not cost a token per character.
    auto text = [&]() -> AnsiString& {
        if (tokens.empty() || tokens.back().Kind != pkText) tokens.push_back({pkText});
        return tokens.back().Text;
    };
    // Count is held in an unsigned char, hence the cap.
    auto add = [&](TKind kind, std::size_t count) { tokens.push_back({kind, (unsigned char)std::min<std::size_t>(count, 255)}); };
    auto sub = [&](const AnsiString& f) {
        const int nested = Compile(f, depth + 1);
        tokens.push_back({pkLevel, 0, nested});
    };
    char lastToken = ' ';
    const std::size_t n = fmt.size();
    for (std::size_t i = 0; i < n;) {
        // Copied as text before any letter is looked at, for the same reason as in ScanLevel: the
        // trail byte may look like a pattern letter.
        if (cp949::CharLength(fmt, i) == 2) {
            text().append(fmt, i, 2);
            i += 2;
            continue;
        }
        const char starter = fmt[i];
        char token = cp949::UpperAscii(starter);
        if (token >= 'A' && token <= 'Z') {
            // Only letters change lastToken, so separators, quoted text and Korean characters may
            // stand between the hour and its minutes. In "h:mm m" the first run becomes minutes
            // and sets lastToken to N, which leaves the last "m" a month.
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        // A run is made of the same character in the same case: "MM" is one token of 2, "Mm" two
        // tokens of 1.
        std::size_t count = 1;
        while (i + count < n && fmt[i + count] == starter) ++count;
        switch (token) {
            case 'Y':
                // One or two letters give a two-digit year, three or more give four digits.
                add(pkYear, count <= 2 ? 2 : 4);
                i += count;
                break;
            case 'M':
                add(pkMonth, std::min<std::size_t>(count, 4));
                i += count;
                break;
            case 'D':
                // Up to four letters are a number or a weekday name, five expand the short date
                // format, and six or more the long one.
                if (count <= 4) {
                    add(pkDay, count);
                } else {
                    sub(count == 5 ? fs.ShortDateFormat : fs.LongDateFormat);
                }
                i += count;
                break;
            case 'H':
                add(pkHour, count > 2 ? 2 : count);
                tokens.back().Level = use12;
                i += count;
                break;
            case 'N':
                add(pkMinute, count > 2 ? 2 : count);
                i += count;
                break;
            case 'S':
                add(pkSecond, count > 2 ? 2 : count);
                i += count;
                break;
            case 'Z':
                add(pkMSec, count > 3 ? 3 : count);
                i += count;
                break;
            case 'T':
                if (tIsAmPm) add(pkAmPm, 0);
                else sub(count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat);
                i += count;
                break;
            case 'C': {
                // Both halves are compiled here whatever the value, since the pattern does not
                // know it yet; Render decides whether the time is shown.
                const int date = Compile(fs.ShortDateFormat, depth + 1);
                const int time = Compile(fs.LongTimeFormat, depth + 1);
                tokens.push_back({pkDateAndTime, 0, date, time});
                i += count;
                break;
            }
            case 'A':
                // The three spellings are tried as whole words. An "a" that starts none of them is
                // plain text, and only that one letter is consumed.
                if (StartsWithNoCase(fmt, i, "AMPM")) {
                    add(pkAmPm, 0);
                    i += 4;
                } else if (StartsWithNoCase(fmt, i, "AM/PM")) {
                    // in the case the format writes it
                    tokens.push_back({pkAmPmText, 0, 0, 0, fmt.substr(i, 2), fmt.substr(i + 3, 2)});
                    i += 5;
                } else if (StartsWithNoCase(fmt, i, "A/P")) {
                    // Each letter keeps its own case: "A/p" shows "A" before noon and "p" from
                    // noon on.
                    tokens.push_back({pkAmPmText, 0, 0, 0, AnsiString(1, fmt[i]), AnsiString(1, fmt[i + 2])});
                    i += 3;
                } else {
                    text() += fmt[i];
                    ++i;
                }
                break;
            case '/':
                add(pkDateSep, 1);
                ++i;
                break;
            case ':':
                add(pkTimeSep, 1);
                ++i;
                break;
            case '\'':
            case '"': {
                ++i;
                AnsiString& t = text();
                while (i < n && fmt[i] != starter) {
                    std::size_t len = cp949::CharLength(fmt, i);
                    t.append(fmt, i, len);
                    i += len;
                }
                // Steps over the closing quote; without one, the literal has run to the end of the
                // format.
                if (i < n) ++i;
                break;
            }
            default:
                text() += starter;
                ++i;
        }
    }
    levels_[std::size_t(level)] = std::move(tokens);
    return level;
}

AnsiString TDateTimePattern::Format(TDateTime dt) const {
    AnsiString out;
    AppendTo(out, dt);
    return out;
}

void TDateTimePattern::AppendTo(AnsiString& out, TDateTime dt) const { AppendTo(out, Decode(dt)); }

// Appends one level's tokens in order and calls itself for nested levels, all from the same parts.
// It stops with false at the first piece Put refuses, leaving out half written, so the wide caller
// must restore it. Narrow text is not refused.
template <class Text>
bool TDateTimePattern::Render(Text& out, const TParts& p, const TFormatSettings& fs, int level) const {
    for (const TToken& t : levels_[std::size_t(level)]) {
        unsigned number;
        if (NumberOf(t, p, number)) {
            AppendNumber(out, number, t.Count);
            continue;
        }
        bool put = true;
        switch (t.Kind) {
            case pkText: put = Put(out, t.Text); break;
            case pkMonth:
                put = Put(out, MonthName(t.Count == 3 ? fs.ShortMonthNames : fs.LongMonthNames, p.Month));
                break;
            case pkDay:
                // Needs DayOfWeek in 1 to 7, which Decode ensures for every input.
                put = Put(out, (t.Count == 3 ? fs.ShortDayNames : fs.LongDayNames)[std::size_t(p.DayOfWeek - 1)]);
                break;
            case pkAmPm: put = Put(out, p.Hour < 12 ? fs.TimeAMString : fs.TimePMString); break;
            case pkAmPmText: put = Put(out, p.Hour >= 12 ? t.Text2 : t.Text); break;
            case pkDateSep: put = Put(out, fs.DateSeparator); break;
            case pkTimeSep: put = Put(out, fs.TimeSeparator); break;
            case pkLevel: put = Render(out, p, fs, t.Level); break;
            case pkDateAndTime:
                put = Render(out, p, fs, t.Level);
                // Midnight shows the date alone. Milliseconds are not looked at, so 00:00:00.500
                // also counts as midnight.
                if (put && (p.Hour != 0 || p.Min != 0 || p.Sec != 0))
                    put = Put(out, ' ') && Render(out, p, fs, t.Level2);
                break;
            default: break;
        }
        if (!put) return false;
    }
    return true;
}

// The result can be ignored because both narrow Put overloads return true.
void TDateTimePattern::AppendTo(AnsiString& out, const TParts& p) const { Render(out, p, FormatSettings(), 0); }

void TDateTimePattern::AppendTo(WideString& out, const TParts& p) const {
    if (soleNumber_) {  // "yyyy", "mm", "d" ...: the digits alone
        const TToken& t = levels_[0][0];
        unsigned number = 0;
        NumberOf(t, p, number);
        return AppendNumber(out, number, t.Count);
    }
    // ASCII output is written directly. With the default "tt h:mm" the AM/PM string is Korean, so
    // Render gives up, the text is cut back to where it began, and the whole is rendered narrow
    // and converted through the code page.
    const std::size_t start = out.size();
    if (Render(out, p, FormatSettings(), 0)) return;
    out.resize(start);
    AnsiString text;
    AppendTo(text, p);
    out += cp949::ToWide(text);
}

namespace {

// Picks the year within the hundred that starts 50 years before the current one. In 2024 the base
// is 1974: 74 stays 1974, while 73 first gives 1973, lies below the base and becomes 2073.
int TwoDigitYear(int yy) {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    const int centuryBase = int(y) - 50;
    int year = yy + centuryBase / 100 * 100;
    if (year < centuryBase) year += 100;
    return year;
}

}  // namespace

TFormatSettings::TFormatSettings()
    : ShortDateFormat("yyyy-MM-dd"),
      LongDateFormat("yyyy'년' M'월' d'일' dddd"),
      ShortTimeFormat("tt h:mm"),
      LongTimeFormat("tt h:mm:ss"),
      TimeAMString("오전"),
      TimePMString("오후"),
      ShortMonthNames{"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
      LongMonthNames{"1월", "2월", "3월", "4월", "5월", "6월", "7월", "8월", "9월", "10월", "11월", "12월"},
      ShortDayNames{"일", "월", "화", "수", "목", "금", "토"},
      LongDayNames{"일요일", "월요일", "화요일", "수요일", "목요일", "금요일", "토요일"} {}

// Built on the first call, so it is ready even for code that runs during static initialization.
// Callers get the object itself, and nothing here locks it against changes from another thread.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

// <chrono> cannot be compiled with the program's narrow character set.
UInt64 GetTickCount64() {
    // The monotonic clock does not jump when the wall clock is set. Its starting point is
    // arbitrary, so only differences between two readings mean anything.
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return UInt64(ts.tv_sec) * 1000 + UInt64(ts.tv_nsec) / 1000000;
}

namespace {
std::atomic<TPerformanceCounterSource> g_counter{nullptr};
}

bool QueryPerformanceCounter(Int64& Count) {
    // Loaded once into a local, so a source removed by another thread after the test cannot turn
    // into a call through null.
    if (auto source = g_counter.load()) {
        Count = source();
        return true;
    }
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    Count = Int64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    return true;
}

bool QueryPerformanceFrequency(Int64& Frequency) {
    // The same rate is reported whatever source is installed, so a replacement has to count in
    // nanoseconds, as the clock reading above does.
    Frequency = 1000000000;
    return true;
}

// Returns the source that was in place, so a caller can put it back later; null goes back to the
// monotonic clock.
TPerformanceCounterSource SetPerformanceCounterSource(TPerformanceCounterSource Source) {
    return g_counter.exchange(Source);
}

void SetClockForTesting(TDateTime (*clock)()) { g_clock.store(clock); }

TDateTime Now() {
    auto clock = g_clock.load();
    return clock ? clock() : SystemClock();
}

// Truncation toward zero gives the right day on both sides of the epoch, as -1.25 belongs to day
// -1. Date and Time each read the clock anew; a pair that must match should be taken from one Now
// value.
TDateTime Date() { return TDateTime(std::trunc(Now().Val)); }

TDateTime Time() {
    double v = Now().Val;
    return TDateTime(std::fabs(v - std::trunc(v)));
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an invalid month means no day number can pass a check against it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Leaves out untouched when it returns false. The month is tested before DaysInMonth is asked
// about it.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    Int64 days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    const Int64 y = year - 1;
    // Adds the days of all the full years before this one. For 1970-01-01, y is 1969: 1 + 718685 +
    // 492 - 19 + 4 is 719163, and less 693594 that is 25569, the same as kUnixEpoch.
    days += y * 365 + y / 4 - y / 100 + y / 400;
    out = TDateTime(double(days - 693594));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt)) throw EConvertError("Invalid argument to date encode");
    return dt;
}

TDateTime IncMonth(TDateTime dt, int months) {
    Word y, m, d;
    DecodeDate(dt, y, m, d);
    // Year 0 is how a value without a valid date decodes, so there is nothing to move.
    if (y == 0) throw EConvertError("Invalid argument to date encode");
    // Months counted from year 0 so that negative counts cross years with one division.
    const Int64 total = Int64(y) * 12 + (m - 1) + months;
    // Rounds down for negative totals too, where plain division would round toward zero: -1 gives
    // year -1 and month 12, which the range check then refuses.
    const Int64 ny = total >= 0 ? total / 12 : -((-total + 11) / 12);
    const int nm = int(total - ny * 12) + 1;
    if (ny < 1 || ny > 9999) throw EConvertError("Invalid argument to date encode");
    // 2024-01-31 plus one month: total is 24289, ny 2024 and nm 2, so day 31 is cut to 29.
    const int nd = std::min<int>(d, DaysInMonth(int(ny), nm));
    const double day = EncodeDate(int(ny), nm, nd).Val;
    // The time of day is the fraction's size on either side of the epoch.
    const double time = std::fabs(dt.Val - std::trunc(dt.Val));
    // The sign follows the new day, not the old value: -1.25, which is 1899-12-29 06:00, plus one
    // month becomes 30.25, 1900-01-29 06:00.
    return TDateTime(day >= 0 ? day + time : day - time);
}

// The result is at least 0 and below 1, as 24:00 is refused; 06:00 is 21600000 / 86400000 = 0.25.
TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    return TDateTime(double(Int64(hour) * 3600000 + min * 60000 + sec * 1000 + msec) / double(kMSecsPerDay));
}

void DecodeDate(TDateTime dt, Word& year, Word& month, Word& day) {
    const TDateTimePattern::TParts p = TDateTimePattern::Decode(dt);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(TDateTime dt, Word& hour, Word& min, Word& sec, Word& msec) {
    const TDateTimePattern::TParts p = TDateTimePattern::Decode(dt);
    hour = p.Hour;
    min = p.Min;
    sec = p.Sec;
    msec = p.MSec;
}

int DayOfWeek(TDateTime dt) { return TDateTimePattern::Decode(dt).DayOfWeek; }

// The pattern is compiled anew on each call; code that formats many values the same way can keep
// one TDateTimePattern.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime dt) {
    return TDateTimePattern(fmt.empty() ? AnsiString("c") : fmt).Format(dt);
}

AnsiString DateToStr(TDateTime dt) { return FormatDateTime(FormatSettings().ShortDateFormat, dt); }
AnsiString TimeToStr(TDateTime dt) { return FormatDateTime(FormatSettings().LongTimeFormat, dt); }
AnsiString DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

bool TryStrToDate(const AnsiString& s, TDateTime& out) {
    const TFormatSettings& fs = FormatSettings();
    // Field order from the first of y, m, d in the short date format.
    char order[3] = {'Y', 'M', 'D'};
    // The first character of the format that is no letter, blank, slash or quoted text, such as
    // the dot in "dd.mm.yyyy". It is accepted in the input beside DateSeparator, which is what a
    // slash in the format stands for.
    char literalSep = 0;
    {
        char quote = 0;
        bool found = false;
        for (std::size_t i = 0; i < fs.ShortDateFormat.size(); i += cp949::CharLength(fs.ShortDateFormat, i)) {
            char c = fs.ShortDateFormat[i];
            if (cp949::CharLength(fs.ShortDateFormat, i) == 2) continue;
            if (quote) {
                if (c == quote) quote = 0;
                continue;
            }
            if (c == '\'' || c == '"') {
                quote = c;
                continue;
            }
            char u = cp949::UpperAscii(c);
            if (!found && (u == 'Y' || u == 'M' || u == 'D')) {
                found = true;
                // Only the first field letter decides, and the other two follow by convention:
                // month, day, year or day, month, year.
                if (u == 'M') order[0] = 'M', order[1] = 'D', order[2] = 'Y';
                else if (u == 'D') order[0] = 'D', order[1] = 'M', order[2] = 'Y';
            } else if (!literalSep && !(u >= 'A' && u <= 'Z') && c != ' ' && c != '/') {
                literalSep = c;
            }
        }
    }
    auto isSep = [&](char c) { return c == fs.DateSeparator || (literalSep && c == literalSep); };

    std::size_t i = 0, n = s.size();
    while (i < n && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    while (n > i && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    int values[3];
    int digits[3];
    int count = 0;
    while (count < 3) {
        int v = 0, d = 0;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            // Only the first nine digits go into v, which keeps it within int; d counts them all.
            if (d < 9) v = v * 10 + (s[i] - '0');
            ++i;
            ++d;
        }
        if (d == 0) return false;
        values[count] = v;
        digits[count] = d;
        ++count;
        // A separator is consumed only when another number may follow, so a text that ends in one
        // fails: "2024-03-" at the missing digits, "2024-03-05-" at the end test.
        if (i < n && isSep(s[i]) && count < 3) {
            ++i;
            continue;
        }
        break;
    }
    if (i != n || count < 2) return false;

    int year, month, day;
    if (count == 3) {
        int y = 0, m = 0, d = 0, yd = 0;
        for (int k = 0; k < 3; ++k) {
            if (order[k] == 'Y') y = values[k], yd = digits[k];
            else if (order[k] == 'M') m = values[k];
            else d = values[k];
        }
        // The digits typed decide, not the value: "05" goes through the hundred-year window, while
        // "0005" is the year 5.
        year = yd <= 2 ? TwoDigitYear(y) : y;
        month = m;
        day = d;
    } else {
        // Day and month only: this year, month first unless the format puts the day first.
        Word y, m, d;
        DecodeDate(Date(), y, m, d);
        // The current year also decides whether "2-29" is valid.
        year = y;
        if (order[0] == 'D') day = values[0], month = values[1];
        else month = values[0], day = values[1];
    }
    return TryEncodeDate(year, month, day, out);
}

TDateTime StrToDate(const AnsiString& s) {
    TDateTime dt;
    if (!TryStrToDate(s, dt)) throw EConvertError("'" + s + "' is not a valid date");
    return dt;
}

namespace {

bool ScanWord(const AnsiString& s, std::size_t& i, const AnsiString& word) {
    // An empty word must not match, or an empty TimeAMString would turn every time into AM. The
    // subtraction needs i to be no greater than the size; i moves only on a match.
    if (word.empty() || s.size() - i < word.size()) return false;
    if (cp949::Upper(s.substr(i, word.size())) != cp949::Upper(word)) return false;
    i += word.size();
    return true;
}

void SkipBlanks(const AnsiString& s, std::size_t& i) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
}

// -1 when there is no AM/PM marker at i, else 0 (AM) or 12 (PM).
int ScanAmPm(const AnsiString& s, std::size_t& i) {
    const TFormatSettings& fs = FormatSettings();
    if (ScanWord(s, i, fs.TimeAMString) || ScanWord(s, i, "AM")) return 0;
    if (ScanWord(s, i, fs.TimePMString) || ScanWord(s, i, "PM")) return 12;
    return -1;
}

bool ScanNumber(const AnsiString& s, std::size_t& i, int& v, int maxDigits) {
    int d = 0;
    v = 0;
    // Digits past maxDigits are left in place and make the caller's next test fail. The limit also
    // keeps v far from overflowing.
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && d < maxDigits) {
        v = v * 10 + (s[i++] - '0');
        ++d;
    }
    return d > 0;
}

}  // namespace

bool TryStrToTime(const AnsiString& s, TDateTime& out) {
    const TFormatSettings& fs = FormatSettings();
    std::size_t i = 0;
    SkipBlanks(s, i);
    int base = ScanAmPm(s, i);
    SkipBlanks(s, i);
    int hour, min = 0, sec = 0, msec = 0;
    if (!ScanNumber(s, i, hour, 4)) return false;
    if (i < s.size() && s[i] == fs.TimeSeparator) {
        ++i;
        if (!ScanNumber(s, i, min, 4)) return false;
        if (i < s.size() && s[i] == fs.TimeSeparator) {
            ++i;
            if (!ScanNumber(s, i, sec, 4)) return false;
            if (i < s.size() && s[i] == fs.DecimalSeparator) {
                ++i;
                // Read as a count of milliseconds, not as a decimal fraction: ".5" is 5 ms, which
                // is also how a "z" token writes it.
                if (!ScanNumber(s, i, msec, 3)) return false;
            }
        }
    }
    SkipBlanks(s, i);
    // The marker may stand on either side of the time, but a second one after a leading one is an
    // error.
    if (base < 0) base = ScanAmPm(s, i);
    else if (ScanAmPm(s, i) >= 0) return false;
    SkipBlanks(s, i);
    if (i != s.size()) return false;
    if (base >= 0) {
        // With a marker the hour must be 1 to 12. The remainder then maps 12 to 0: 12 AM is hour
        // 0, 12 PM is 12 and 3 PM is 15.
        if (hour == 0 || hour > 12) return false;
        hour = hour % 12 + base;
    }
    // Checked here so that EncodeTime, which throws on the same limits, cannot throw out of a Try
    // function.
    if (hour > 23 || min > 59 || sec > 59 || msec > 999) return false;
    out = EncodeTime(hour, min, sec, msec);
    return true;
}

TDateTime StrToTime(const AnsiString& s) {
    TDateTime dt;
    if (!TryStrToTime(s, dt)) throw EConvertError("'" + s + "' is not a valid time");
    return dt;
}

bool TryStrToDateTime(const AnsiString& s, TDateTime& out) {
    AnsiString text = Trim(s);
    if (TryStrToDate(text, out)) return true;
    // Tried on the whole text before it is split, because a time alone may hold a blank, as in "오후
    // 3:07".
    if (TryStrToTime(text, out)) return true;
    std::size_t blank = 0;
    while (blank < text.size() && static_cast<unsigned char>(text[blank]) > ' ') ++blank;
    TDateTime date, time;
    // The date ends at the first blank and the rest is the time, marker included: "2024-03-05 오후
    // 3:07:09" splits into "2024-03-05" and " 오후 3:07:09".
    if (blank == text.size() || !TryStrToDate(text.substr(0, blank), date) ||
        !TryStrToTime(text.substr(blank), time))
        return false;
    // Before 1899-12-30 the time counts away from zero, as DecodeTime reads it.
    out = TDateTime(date.Val < 0 ? date.Val - time.Val : date.Val + time.Val);
    return true;
}

TDateTime StrToDateTime(const AnsiString& s) {
    TDateTime dt;
    if (!TryStrToDateTime(s, dt)) throw EConvertError("'" + s + "' is not a valid date and time");
    return dt;
}

void Sleep(int Milliseconds) {
    if (Milliseconds <= 0) return;
    timespec t{Milliseconds / 1000, long(Milliseconds % 1000) * 1000000L};
    // When a signal interrupts the wait, nanosleep stores the time left in t, so the next round
    // waits only for the remainder.
    while (nanosleep(&t, &t) != 0) {
    }
}
