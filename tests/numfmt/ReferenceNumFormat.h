#pragma once
// The format interpreter that reads the format text for every value: the reference for the
// compiled formats of spreadsheet/UBiffNumFormat.
#include "spreadsheet/UBiffNumFormat.h"

WideString ReferenceFormatValue(const TBiffVariant& value, const WideString& format, TColor& colour);
bool ReferenceHasXlsDateTime(const WideString& format, bool& hasDate, bool& hasTime);
