#pragma once
// Cell values rendered with their number format, as a cell shows them.
//
// A format holds up to four sections separated by ";" (positive; negative; zero; text). A
// section may start with a colour name in brackets, and holds currency blocks [$...],
// quoted and escaped literals, runs of date-time codes and runs of number codes; a section
// with anything else shows the value's plain text instead. Numbers and dates pick their
// section by sign; the negative section shows the value without its sign.
//
// Date-time runs go through FormatDateTime and number runs through FormatFloat with the
// process's FormatSettings; literals are copied from the wide format text unchanged.
#include "platform/graphics/Graphics.h"
#include "spreadsheet/UDreMessages.h"

// The display text of the value under the format. A leading colour name of the section used
// replaces colour; otherwise colour is left as it is.
WideString BiffFormatValue(const TBiffVariant& value, const WideString& format, TColor& colour);

// Renders the integer 10 with the format and tells whether the section used shows a date
// part and a time part; the result is hasDate || hasTime.
bool HasXlsDateTime(const WideString& format, bool& hasDate, bool& hasTime);
