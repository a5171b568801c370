#pragma once
// Number and date-time patterns read once, for formatting many values with one pattern:
// FormatFloat and FormatDateTime read theirs through these.
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/System.h"

// A FormatFloat pattern read once, for formatting many values with it; the separators
// are the settings' when a value is formatted.
class TFloatPattern {
public:
    explicit TFloatPattern(const AnsiString& fmt);
    AnsiString Format(double v) const;
    // The same text appended to out, for a caller that reuses one buffer.
    void AppendTo(AnsiString& out, double v) const;
    // The same text appended to wide text: ASCII widened as it is, any other text read
    // through the code page whole.
    void AppendTo(WideString& out, double v) const;

    struct TStep {
        enum TKind : unsigned char { Text, IntDigit, Point, FracDigit, Exponent } Kind;
        int Index = 0;  // of the digit placeholder; the exponent's letter
        AnsiString Literal;
    };
    struct TSection {
        int IntPlaces = 0, MinInt = 0, FracZeros = 0, FracPlaces = 0, ExpDigits = -1;
        bool Grouping = false, ExpPlus = false;
        std::vector<TStep> Steps;
        std::size_t LiteralLength = 0;  // of all the Text steps
        bool Plain = false;  // digits, point and fraction only
        bool Empty = true;
    };
    // The integer digits as a pattern lays them out at p: pad zeros first, then the digits,
    // a thousands separator before each further group of three when grouping. Returns the
    // end; p must have room for 2 * (pad + count) characters.
    static char* LayOutInteger(char* p, const char* digits, std::size_t count, int pad, bool grouping,
                               char thousands) {
        int left = pad + int(count);  // digits from here to the point
        for (int j = 0; j < pad; ++j) {
            *p++ = '0';
            if (grouping && --left > 0 && left % 3 == 0) *p++ = thousands;
        }
        for (std::size_t j = 0; j < count; ++j) {
            *p++ = digits[j];
            if (grouping && --left > 0 && left % 3 == 0) *p++ = thousands;
        }
        return p;
    }

private:
    // Where a text is made: in place when it fits, else on the heap.
    struct TBuffer {
        char Local[128];
        AnsiString Heap;
    };
    static TSection Compile(const AnsiString& fmt);
    // The value's text, in buffer; minus tells whether a minus sign goes before it.
    std::string_view Text(double v, TBuffer& buffer, bool& minus) const;
    static std::string_view Render(const TSection& section, double v, TBuffer& buffer);
    std::vector<TSection> sections_;
};

// A FormatDateTime pattern read once, for formatting many values with it. The locale's
// formats that the pattern expands (c, ddddd, t ...) are read when it is made; the
// separators, names and AM/PM strings when a value is formatted.
class TDateTimePattern {
public:
    explicit TDateTimePattern(const AnsiString& fmt);
    AnsiString Format(TDateTime dt) const;
    void AppendTo(AnsiString& out, TDateTime dt) const;
    // The fields of a value, for formatting it with several patterns.
    struct TParts {
        Word Year = 0, Month = 0, Day = 0, Hour = 0, Min = 0, Sec = 0, MSec = 0;
        int DayOfWeek = 1;
    };
    static TParts Decode(TDateTime dt);
    void AppendTo(AnsiString& out, const TParts& parts) const;
    // The same text appended to wide text: ASCII widened as it is, any other text read
    // through the code page whole.
    void AppendTo(WideString& out, const TParts& parts) const;

    enum TKind : unsigned char { pkText, pkYear, pkMonth, pkDay, pkHour, pkMinute, pkSecond, pkMSec, pkAmPm, pkAmPmText,
                                 pkDateSep, pkTimeSep, pkLevel, pkDateAndTime };
    struct TToken {
        TKind Kind;
        unsigned char Count = 0;  // digits or name width; the 12-hour clock for an hour
        int Level = 0, Level2 = 0;  // the expanded levels
        AnsiString Text;  // literal text; the AM text of AM/PM markers
        AnsiString Text2;  // the PM text of AM/PM markers
    };

private:
    int Compile(const AnsiString& fmt, int depth);
    static bool NumberOf(const TToken& t, const TParts& p, unsigned& value);
    // False, part written, where wide text meets a piece that is not ASCII.
    template <class Text>
    bool Render(Text& out, const TParts& p, const TFormatSettings& fs, int level) const;
    std::vector<std::vector<TToken>> levels_;
    bool soleNumber_ = false;  // one token, a number
};
