#pragma once
// Cell values rendered with their number format, as a cell shows them.
//
// A format holds up to four sections separated by ";" (positive; negative; zero; text). A
// section may start with a colour name in brackets, and holds currency blocks [$...],
// quoted and escaped literals, runs of date-time codes and runs of number codes, and "General"
// for the value's plain text; a section with anything else shows the plain text instead. Numbers and dates pick their
// section by sign; the negative section shows the value without its sign.
//
// Date-time runs go through FormatDateTime and number runs through FormatFloat with the
// process's FormatSettings; literals are copied from the wide format text unchanged. Number
// runs with literals between them are one number whose digits flow across the literals
// ("000\-000" shows 123456 as 123-456). Colour names are read in any letter case.
#include <memory>

#include "platform/graphics/Graphics.h"
#include "spreadsheet/UDreMessages.h"

// Days from day 0 of the 1900 date system to day 0 of the 1904 one: a workbook in the 1904
// system stores each date this many days lower.
inline constexpr double Dates1904Shift = 1462;

// A format text read once into its sections and steps, for rendering many values: a
// caller that shows many cells of one format holds one. The locale formats a date-time run
// expands are read when it is made.
class TBiffNumFormat {
public:
    explicit TBiffNumFormat(const WideString& format);
    // The display text of the value, into text (its storage reused). A leading colour name
    // of the section used replaces colour; otherwise colour is left as it is. With dates1904
    // a number shown as a calendar date is a serial of the 1904 system (a TDateTime is a
    // date already, and a length of time is the same in both).
    void Format(const TBiffVariant& value, TColor& colour, WideString& text, bool dates1904 = false) const;
    WideString Format(const TBiffVariant& value, TColor& colour, bool dates1904 = false) const;
    // A number's (an integer's or a double's) text in code page form, as Format gives it
    // converted, when the format shows the number by its plain digits or by one number run
    // and the text is ASCII: no wide text is made. Otherwise false, text and colour left
    // undefined and as they were.
    bool FormatNumberAnsi(const TBiffVariant& value, TColor& colour, AnsiString& text) const;
    // Whether a text value shows as it stands (there is no text section to put it in).
    bool ShowsTextAsItIs() const;
    // Whether the section the integer 10 uses shows a date part and a time part; the
    // result is hasDate || hasTime.
    bool HasDateTime(bool& hasDate, bool& hasTime) const;

    struct TCompiled;

private:
    std::shared_ptr<const TCompiled> compiled_;
};

// The display text of the value under the format. A leading colour name of the section used
// replaces colour; otherwise colour is left as it is.
WideString BiffFormatValue(const TBiffVariant& value, const WideString& format, TColor& colour,
                           bool dates1904 = false);

// Renders the integer 10 with the format and tells whether the section used shows a date
// part and a time part; the result is hasDate || hasTime.
bool HasXlsDateTime(const WideString& format, bool& hasDate, bool& hasTime);
