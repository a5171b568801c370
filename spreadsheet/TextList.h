#pragma once
// A tab- or comma-separated list that web systems hand out, or a spreadsheet program saves,
// under an .xls name: read into a sheet as a spreadsheet program reads the same list in a
// Korean locale (LibreOffice, special numbers detected), so that a number is a number, a date
// a date and a text a text, whatever road a workbook of the same cells would take.
#include <string>

#include "platform/classes/Classes.h"
#include "platform/rtl/SysUtils.h"

// Whether the first bytes of a file are such a list: text (UTF-16 with its byte-order mark,
// UTF-8 or the code page) of no control characters but tabs and line ends, with a tab or a
// comma between fields and no tag at its start.
bool IsTextListHead(const std::string& head);

// The list's bytes as code-page text: UTF-16 (either byte order) and UTF-8 by their marks;
// UTF-8 without one where more characters read as UTF-8 than fail to (a character cut in
// half then reads as '?'); else the code page.
AnsiString TextListText(const std::string& bytes);

// How a field of the list reads. A plain decimal ("85", "-3", "06234", "85.50") is a Number
// whose text says it as well (Plain): it is kept as that text, so that a code keeps its
// leading zero.
struct TListField {
    enum TKind { Text, Number, Truth, Date, Time } Kind = Text;
    double Value = 0;   // the number, 1/0, or the date's or time's serial (1900 date system)
    bool Plain = false;
    WideString Format;  // the number format a date or a time is shown in
};
TListField ReadListField(const AnsiString& field);

// The list's text into a BIFF8 workbook stream of one sheet, cells past 65536 rows and 256
// columns left out, a text cut at the 32767 characters a cell holds.
void TextListToWorkbook(const AnsiString& text, TStream* workbook);
