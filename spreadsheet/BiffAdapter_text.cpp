// Typed text into cells, dates read from text, and delimited text read into and written from
// the active sheet.
#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/SysUtils.h"
#include "spreadsheet/BiffAdapter.h"
#include "spreadsheet/UBiffNumFormat.h"

namespace {

// Thousands separators go only when they stand at every fourth place from the right of the
// integer part; a separator anywhere else leaves the text as typed.
AnsiString WithoutThousands(const AnsiString& s, const TFormatSettings& fs) {
    const std::size_t dp = s.find(fs.DecimalSeparator);
    const AnsiString integer = s.substr(0, dp);
    if (dp != AnsiString::npos && s.find(fs.ThousandSeparator, dp) != AnsiString::npos) return s;
    if (!s.empty() && s[0] == fs.ThousandSeparator) return s;
    for (std::size_t k = 4; k <= integer.size(); k += 4)
        if (integer[integer.size() - k] != fs.ThousandSeparator) return s;
    AnsiString r;
    for (char c : s)
        if (c != fs.ThousandSeparator) r += c;
    return r;
}

// Optional sign, digits, the decimal separator and digits, an optional exponent.
bool IsLocaleNumber(const AnsiString& s, char decimal) {
    std::size_t i = 0, digits = 0;
    const auto isDigit = [&](std::size_t at) { return at < s.size() && std::isdigit(Byte(s[at])); };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    for (; isDigit(i); ++i) ++digits;
    if (i < s.size() && s[i] == decimal)
        for (++i; isDigit(i); ++i) ++digits;
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    return i == s.size();
}

// A text of whole numbers between dots ("1.5", "1.2.3") is a number, never a time.
bool IsDottedNumber(const AnsiString& text) {
    std::vector<AnsiString> parts;
    std::size_t at = 0;
    const AnsiString t = text + ".";
    for (std::size_t dot; (dot = t.find('.', at)) != AnsiString::npos; at = dot + 1) parts.push_back(t.substr(at, dot - at));
    const auto whole = [](const AnsiString& p) {
        return !p.empty() && std::all_of(p.begin(), p.end(), [](char c) { return std::isdigit(Byte(c)); });
    };
    return parts.size() >= 2 && whole(parts[0]) && whole(parts[1]);
}

// A date or time pattern of the locale (the platform formatter's letters) as a workbook
// format code, which other programs read too: "t"/"tt" beside an hour and "ampm" are the
// AM/PM marker ("AM/PM", shown as the locale's 오전/오후), "t"/"tt" without an hour the locale's
// time, "n" minutes, and quoted text in double quotes.
WideString XlsFormatOfPattern(const AnsiString& pattern, int depth = 0) {
    const TFormatSettings& fs = FormatSettings();
    bool quoted = false, hasHour = false;
    for (char c : pattern) {
        if (c == '\'' || c == '"') quoted = !quoted;
        else if (!quoted && (c == 'h' || c == 'H')) hasHour = true;
    }
    AnsiString out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        const std::size_t rest = pattern.size() - i;
        if (c == '\'' || c == '"') {
            const std::size_t close = pattern.find(c, i + 1);
            const std::size_t stop = close == AnsiString::npos ? pattern.size() : close;
            out += '"';
            out.append(pattern, i + 1, stop - i - 1);
            out += '"';
            i = close == AnsiString::npos ? stop : close + 1;
        } else if (rest >= 4 && UpperCase(pattern.substr(i, 4)) == "AMPM") {
            out += "AM/PM";
            i += 4;
        } else if (rest >= 5 && UpperCase(pattern.substr(i, 5)) == "AM/PM") {
            out += "AM/PM";
            i += 5;
        } else if (c == 't' || c == 'T') {
            std::size_t stop = i;
            while (stop < pattern.size() && (pattern[stop] == 't' || pattern[stop] == 'T')) ++stop;
            const AnsiString& time = stop - i == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat;
            if (hasHour) out += "AM/PM";
            else if (depth == 0) out += cp949::FromWide(XlsFormatOfPattern(time, 1));
            i = stop;
        } else if (c == 'n' || c == 'N') {
            out += 'm';
            ++i;
        } else {
            const std::size_t n = std::max<std::size_t>(cp949::CharLength(pattern, i), 1);
            out.append(pattern, i, n);
            i += n;
        }
    }
    return cp949::ToWide(out);
}

}  // namespace

bool VarDateFromStr(const AnsiString& text, TDateTime& value) { return TryStrToDateTime(text, value); }

bool DreTryStrToDateTime(const WideString& text, TDateTime& value, WideString& format, bool& hasDate, bool& hasTime,
                         const WideString& dateFormat, const WideString& timeFormat) {
    const TFormatSettings& fs = FormatSettings();
    const WideString datePattern = dateFormat.empty() ? XlsFormatOfPattern(fs.ShortDateFormat) : dateFormat;
    const WideString timePattern = timeFormat.empty() ? XlsFormatOfPattern(fs.ShortTimeFormat)
                                                      : StringReplaceSkipQuotes(timeFormat, u"AMPM", u"AM/PM");
    const AnsiString s = cp949::FromWide(text);
    TDateTime v;
    if (!VarDateFromStr(s, v)) return false;
    if (Int64(v.Val) == 0 && IsDottedNumber(s)) return false;
    const auto holds = [&](std::initializer_list<char> chars) {
        return std::any_of(chars.begin(), chars.end(), [&](char c) { return s.find(c) != AnsiString::npos; });
    };
    hasDate = holds({'.', '/', '-', fs.DateSeparator}) && Int64(v.Val) > 0;
    hasTime = holds({':', fs.TimeSeparator});
    if (!hasDate && !hasTime) return false;
    value = v;
    format.clear();
    if (hasDate) format = datePattern;
    if (hasTime) format += (format.empty() ? WideString() : WideString(u" ")) + timePattern;
    return true;
}

// ---- Typed text -------------------------------------------------------------------------------

void TBiffFile::SetCellString(Integer row, Integer col, const WideString& text, const WideString& dateFormat,
                              const WideString& timeFormat) {
    SetCellString(row, col, text, nullptr, dateFormat, timeFormat);
}

void TBiffFile::SetCellString(Integer row, Integer col, const WideString& text, PDreFormat format,
                              const WideString& dateFormat, const WideString& timeFormat) {
    const TFormatSettings& fs = FormatSettings();
    const AnsiString s = cp949::FromWide(text);
    const AnsiString plain = WithoutThousands(s, fs);
    if (IsLocaleNumber(plain, fs.DecimalSeparator)) {
        AnsiString dotted = plain;
        std::replace(dotted.begin(), dotted.end(), fs.DecimalSeparator, '.');
        if (double d; TryStrToFloat(dotted, d) || TryStrToFloat(plain, d)) return SetCellValueAndFmt(row, col, d, format);
    }
    if (UpperCase(s) == "FALSE") return SetCellValueAndFmt(row, col, false, format);
    if (UpperCase(s) == "TRUE") return SetCellValueAndFmt(row, col, true, format);
    TDateTime when;
    WideString pattern;
    bool hasDate = false, hasTime = false;
    if (DreTryStrToDateTime(text, when, pattern, hasDate, hasTime, dateFormat, timeFormat)) {
        TDreFormat f = format ? *format : GetFormatList(GetCellFormat(row, col));
        f.Format = pattern;
        // A time of day alone is the same fraction in both date systems.
        const double serial = hasDate && Dates1904() ? double(when) - Dates1904Shift : double(when);
        return SetCellValueAndFmt(row, col, serial, &f);
    }
    SetCellValueAndFmt(row, col, text, format);
}

void TBiffFile::SetCellValueAndFmt(Integer row, Integer col, const TBiffVariant& value, PDreFormat format) {
    if (format) SetCellValueX(row, col, TBiffCellValue{value, AddFormat(*format), false});
    else SetCellValue(row, col, value);
}

// ---- Delimited text -------------------------------------------------------------------------

namespace {

// Where a field that begins with a quote ends: a quote that stands, after an even number of
// quotes ("" is one quote), before a delimiter, a line end or the end of the text. A text
// in which no such quote follows the opening one has none for any later opening either,
// except one that closes at once (""), so that is all a later field looks at.
class TQuoteCloser {
public:
    TQuoteCloser(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {}
    // The closing quote's index for the opening quote at open; npos where nothing closes it.
    std::size_t Find(std::size_t open) {
        std::size_t end = RunEnd(open);
        if ((end - open) % 2 == 0 && EndsField(end)) return end - 1;
        if (open >= noneFrom_) return std::string_view::npos;
        for (std::size_t at = text_.find('"', end); at != std::string_view::npos; at = text_.find('"', end)) {
            end = RunEnd(at);
            if ((end - at) % 2 == 1 && EndsField(end)) return end - 1;
        }
        noneFrom_ = open;
        return std::string_view::npos;
    }

private:
    std::size_t RunEnd(std::size_t at) const {
        while (at < text_.size() && text_[at] == '"') ++at;
        return at;
    }
    bool EndsField(std::size_t at) const {
        return at == text_.size() || text_[at] == delimiter_ || text_[at] == '\r' || text_[at] == '\n';
    }

    std::string_view text_;
    char delimiter_;
    std::size_t noneFrom_ = std::string_view::npos;
};

}  // namespace

void ForEachDelimitedField(std::string_view text, char delimiter,
                           const std::function<void(Integer row, Integer col, const AnsiString& field)>& take) {
    TQuoteCloser closer(text, delimiter);
    Integer row = 0, col = 0;
    AnsiString field;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == delimiter) {
            ++pos;
            ++col;
        } else if (c == '\n' || c == '\r') {
            pos += c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
            ++row;
            col = 0;
        } else if (const std::size_t close = c == '"' ? closer.Find(pos) : std::string_view::npos;
                   close != std::string_view::npos) {
            field.clear();
            for (std::size_t i = pos + 1; i < close; ++i) {
                field += text[i];
                if (text[i] == '"' && i + 1 < close && text[i + 1] == '"') ++i;
            }
            if (!field.empty()) take(row, col, field);
            pos = close + 1;
        } else {
            // Up to the delimiter or the line's end; a quote nothing closes is the field's own.
            const std::size_t stop = std::min(text.find_first_of(AnsiString{delimiter, '\r', '\n'}, pos), text.size());
            take(row, col, AnsiString(text.substr(pos, stop - pos)));
            pos = stop;
        }
    }
}

void LoadFromTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, Integer firstRow, Integer firstCol,
                       const std::vector<XLSColumnImportTypes>& columnTypes) {
    AnsiString bytes(std::size_t(std::max<Int64>(stream->Size() - stream->Position(), 0)), '\0');
    if (!bytes.empty()) bytes.resize(std::size_t(stream->Read(bytes.data(), Int64(bytes.size()))));
    ForEachDelimitedField(bytes, delimiter, [&](Integer r, Integer c, const AnsiString& field) {
        const XLSColumnImportTypes type = std::size_t(c) < columnTypes.size() ? columnTypes[std::size_t(c)] : xct_general;
        if (type == xct_text) workbook.SetCellValue(firstRow + r, firstCol + c, cp949::ToWide(field));
        else if (type == xct_general) workbook.SetCellString(firstRow + r, firstCol + c, cp949::ToWide(field), WideString(), WideString());
    });
}

void SaveRangeAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter, const TBiffCellRange& range) {
    const bool dates1904 = workbook.Dates1904();
    for (Integer r = range.Top; r <= range.Bottom; ++r) {
        AnsiString line;
        for (Integer c = range.Left; c <= range.Right; ++c) {
            TColor colour = 0;
            AnsiString text = cp949::FromWide(
                BiffFormatValue(workbook.GetCellValue(r, c), workbook.GetFormatList(workbook.GetCellFormat(r, c)).Format, colour,
                                dates1904));
            if (text.find_first_of(AnsiString{delimiter, '"', '\n', '\r'}) != AnsiString::npos) {
                AnsiString quoted = "\"";
                for (char ch : text) quoted += ch == '"' ? AnsiString("\"\"") : AnsiString(1, ch);
                text = quoted + "\"";
            }
            line += text;
            line += c < range.Right ? AnsiString(1, delimiter) : AnsiString("\r\n");
        }
        if (!line.empty()) stream->WriteBuffer(line.data(), Int64(line.size()));
    }
}

void SaveAsTextDelim(TStream* stream, TWorkbookFile& workbook, char delimiter) {
    SaveRangeAsTextDelim(stream, workbook, delimiter, TBiffCellRange{1, 1, workbook.MaxCol(), workbook.MaxRow()});
}
