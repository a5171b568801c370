/*
 * Turns a comma- or tab-delimited list, given as raw bytes, into a workbook with typed cells.
 * IsTextListHead judges from the opening bytes whether they look like such a list, and
 * TextListText brings the bytes from UTF-16, UTF-8 or the Korean code page to that code page.
 * TextListToWorkbook needs text already brought over that way: it splits it into fields, has
 * ReadListField sort each into a kind, and writes the cell accordingly. The small readers return
 * false for what they do not recognise, so the next one can try.
 */
#include "spreadsheet/TextList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/rtl/Cp949.h"
#include "platform/rtl/DateTime.h"
#include "spreadsheet/BiffAdapter.h"

namespace {

// Three bytes long; IsTextListHead and TextListText skip it by the literal 3.
const char* const Utf8Mark = "\xEF\xBB\xBF";

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// UTF-16 stored little-endian after its mark FF FE, or big-endian after FE FF; 0 for none.
int Utf16Order(const std::string& bytes) {
    if (StartsWith(bytes, "\xFF\xFE")) return 1;
    if (StartsWith(bytes, "\xFE\xFF")) return 2;
    return 0;
}

// Whether more characters of the bytes read as UTF-8 than fail to: code-page Korean, read as
// UTF-8, fails at nearly every character, and a UTF-8 list with a character cut in half
// fails at that one. ASCII alone is read the same either way.
bool ReadsAsUtf8(const std::string& bytes) {
    std::size_t good = 0, bad = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The lead byte gives the length. C0 and C1 could only begin overlong forms and bytes
        // above F4 would pass the end of Unicode, so these get 0, as does a continuation byte with
        // no lead before it.
        const std::size_t n = (c & 0xE0) == 0xC0 && c >= 0xC2 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 && c <= 0xF4 ? 4 : 0;
        std::size_t k = 1;
        while (k < n && i + k < bytes.size() && (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80) ++k;
        // A character cut at the end of the bytes looked at counts as read.
        if (n != 0 && (k == n || i + k == bytes.size())) ++good;
        else ++bad;
        // A broken sequence is left at the byte that broke it, which is then judged as a lead byte
        // itself. Code-page B0 A1 thus counts as two failures.
        i += std::max<std::size_t>(k, 1);
    }
    // A tie, including 0 to 0 for plain ASCII, goes to the code page.
    return good > bad;
}

// The result points into the caller's characters, which must outlive it. Tabs are not trimmed.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// False for an empty part, which is how "10:" or "5//12" gets refused.
bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return IsDigit(c); });
}

// Expects digits only. Nine of them still fit an int; anything longer gives 1000000000 instead of
// overflowing.
int Whole(std::string_view digits) {
    int v = 0;
    for (char c : digits.substr(0, 9)) v = v * 10 + (c - '0');
    return digits.size() > 9 ? 1000000000 : v;
}

// A number as the Korean locale writes it: a sign, digits in groups of three between commas,
// a decimal point, an exponent; or with a percent sign after it, or between parentheses
// (below zero), or a whole number and a fraction ("1 1/2").
bool ReadNumber(std::string_view s, double& value, bool& plain) {
    bool paren = false, percent = false;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        paren = true;
        s = TrimSpaces(s.substr(1, s.size() - 2));
    } else if (!s.empty() && s.back() == '%') {
        percent = true;
        s = TrimSpaces(s.substr(0, s.size() - 1));
    }
    // Unbracketed text with a space inside can only be a whole number and a fraction: "1 1/2"
    // gives 1 + 1/2 = 1.5. Anything else, such as "2026-05-12 10:30", is refused here and left to
    // the later readers.
    if (const std::size_t space = s.find(' '); space != std::string_view::npos && !paren && !percent) {
        const std::string_view whole = s.substr(0, space), fraction = s.substr(space + 1);
        const std::size_t slash = fraction.find('/');
        if (!AllDigits(whole) || slash == std::string_view::npos || !AllDigits(fraction.substr(0, slash)) ||
            !AllDigits(fraction.substr(slash + 1)))
            return false;
        const int denominator = Whole(fraction.substr(slash + 1));
        if (denominator == 0) return false;
        value = Whole(whole) + double(Whole(fraction.substr(0, slash))) / denominator;
        plain = false;
        return true;
    }
    // Collects the number without its commas for from_chars: "-1,234.5" becomes "-1234.5".
    std::string mantissa;
    std::size_t i = 0;
    const bool signed_ = i < s.size() && (s[i] == '+' || s[i] == '-');
    if (signed_) mantissa += s[i++];
    // Parentheses already say below zero, so "(-5)" is not a number.
    if (signed_ && paren) return false;
    std::size_t digits = 0, run = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++run) mantissa += s[i];
    digits += run;
    bool grouped = false;
    // The first group has one to three digits and each comma is followed by exactly three.
    // "1,234,567" passes; "1234,567" and "1,23" stop at the comma and fail the check that all
    // characters were used.
    while (run >= 1 && (grouped || run <= 3) && i + 3 < s.size() && s[i] == ',' && IsDigit(s[i + 1]) &&
           IsDigit(s[i + 2]) && IsDigit(s[i + 3]) && (i + 4 == s.size() || !IsDigit(s[i + 4]))) {
        mantissa.append(s.substr(i + 1, 3));
        digits += 3;
        grouped = true;
        i += 4;
    }
    bool point = false;
    if (i < s.size() && s[i] == '.') {
        point = true;
        mantissa += s[i++];
        for (run = 0; i < s.size() && IsDigit(s[i]); ++i, ++run) mantissa += s[i];
        digits += run;
        if (run == 0 && mantissa.size() == 1) return false;
    }
    if (digits == 0) return false;
    bool exponent = false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        exponent = true;
        mantissa += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) mantissa += s[i++];
        std::size_t e = 0;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++e) mantissa += s[i];
        if (e == 0) return false;
    }
    // Leftover characters mean this is no number: "2026-05-12" stops at its first hyphen and so
    // gets on to ReadDate.
    if (i != s.size() || (percent && exponent)) return false;
    // from_chars accepts a leading minus but not a leading plus.
    const char* begin = mantissa.data() + (mantissa[0] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, mantissa.data() + mantissa.size(), value);
    if (ec != std::errc() || end != mantissa.data() + mantissa.size() || !std::isfinite(value)) return false;
    if (percent) value /= 100;
    if (paren) value = -value;
    // "-3", "85", "85.50": the text says the number as a spreadsheet program shows it.
    plain = !paren && !percent && !grouped && !exponent && s[0] != '+' && IsDigit(s[signed_ ? 1 : 0]) &&
            (!point || IsDigit(s.back()));
    return true;
}

// A time of day (or a duration): hours, minutes under 60, seconds under 60 with a fraction,
// then 오전 or 오후 where the hour is 1 to 12.
bool ReadTime(std::string_view s, double& value) {
    int half = 0;
    // The words are compared byte for byte, so these literals must be in the same encoding as the
    // field.
    for (const auto& [word, which] : {std::pair{"오전", 1}, std::pair{"오후", 2}}) {
        const std::string_view w = word;
        if (s.size() > w.size() && s.substr(s.size() - w.size()) == w) {
            half = which;
            s = TrimSpaces(s.substr(0, s.size() - w.size()));
        }
    }
    const std::size_t c1 = s.find(':');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = s.find(':', c1 + 1);
    const std::string_view h = s.substr(0, c1);
    const std::string_view m = s.substr(c1 + 1, c2 == std::string_view::npos ? std::string_view::npos : c2 - c1 - 1);
    std::string_view sec = c2 == std::string_view::npos ? std::string_view() : s.substr(c2 + 1);
    double fraction = 0;
    if (const std::size_t dot = sec.find('.'); dot != std::string_view::npos) {
        const std::string_view f = sec.substr(dot + 1);
        if (!AllDigits(f)) return false;
        const std::string text = "0." + std::string(f);
        std::from_chars(text.data(), text.data() + text.size(), fraction);
        sec = sec.substr(0, dot);
    }
    // Hours may run to six digits because a duration such as "36:00:00" is accepted too. Seconds
    // may be missing, but a second colon requires them.
    if (!AllDigits(h) || h.size() > 6 || !AllDigits(m) || m.size() > 2 ||
        (c2 != std::string_view::npos && (!AllDigits(sec) || sec.size() > 2)))
        return false;
    int hour = Whole(h);
    const int minute = Whole(m), second = sec.empty() ? 0 : Whole(sec);
    if (minute >= 60 || second >= 60) return false;
    if (half != 0) {
        if (hour < 1 || hour > 12) return false;
        // Twelve counts as zero before the half day is added: 12 오전 is 0, 12 오후 is 12, 3 오후 is 15.
        hour = hour % 12 + (half == 2 ? 12 : 0);
    }
    // The value is in days: "18:30" is 66600 / 86400, about 0.77, and "36:00:00" is 1.5.
    value = (hour * 3600.0 + minute * 60 + second + fraction) / 86400;
    return true;
}

// A date as the Korean locale reads it: year, month and day between hyphens or slashes (a
// year of two digits in 1930-2029), or month and day of this year.
bool ReadDate(std::string_view s, double& value) {
    const char separator = s.find('-') != std::string_view::npos ? '-' : '/';
    std::string_view parts[3];
    std::size_t count = 0, at = 0;
    for (;;) {
        const std::size_t next = s.find(separator, at);
        // Refuses a fourth part before it would be stored past the end of the array.
        if (count == 3) return false;
        parts[count++] = s.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
        if (next == std::string_view::npos) break;
        at = next + 1;
    }
    if (count < 2) return false;
    // Only the year of a three-part date may exceed two digits, so "2026-05" is no date.
    for (std::size_t k = 0; k < count; ++k)
        if (!AllDigits(parts[k]) || parts[k].size() > (k == 0 && count == 3 ? 4 : 2)) return false;
    int year = 0;
    if (count == 3) {
        year = Whole(parts[0]);
        if (parts[0].size() <= 2) year += year < 30 ? 2000 : 1900;
    } else {
        Word y = 0, m = 0, d = 0;
        // The result for "5-12" depends on the year in which the list is read.
        DecodeDate(Date(), y, m, d);
        year = y;
    }
    const std::string_view month = parts[count - 2], day = parts[count - 1];
    TDateTime date;
    // Refuses days the calendar lacks, such as 2-30.
    if (!TryEncodeDate(year, Whole(month), Whole(day), date)) return false;
    value = double(date);
    return true;
}

}  // namespace

bool IsTextListHead(const std::string& head) {
    // UTF-16 is converted first, since the zero bytes of its ASCII characters would fail the
    // control-character test below.
    std::string text = Utf16Order(head) ? TextListText(head) : head;
    bool fields = false;
    for (unsigned char c : text) {
        if (c == '\t' || c == ',') fields = true;
        else if ((c < 0x20 && c != '\r' && c != '\n') || c == 0x7F) return false;
    }
    // A blank head is refused, and so is one starting with "<", which suggests markup.
    const std::size_t first = text.find_first_not_of(" \t\r\n", StartsWith(text, Utf8Mark) ? 3 : 0);
    return fields && first != std::string::npos && text[first] != '<';
}

AnsiString TextListText(const std::string& bytes) {
    if (const int order = Utf16Order(bytes)) {
        // Drops the mark and an odd last byte, half a unit: 7 bytes leave 4.
        std::string units = bytes.substr(2, (bytes.size() - 2) / 2 * 2);
        if (order == 2)
            for (std::size_t i = 0; i + 1 < units.size(); i += 2) std::swap(units[i], units[i + 1]);
        AnsiString out;
        cp949::FromUtf16LEInto(reinterpret_cast<const unsigned char*>(units.data()), units.size() / 2, out);
        return out;
    }
    if (StartsWith(bytes, Utf8Mark)) return cp949::FromUtf8(bytes.substr(3));
    return ReadsAsUtf8(bytes) ? cp949::FromUtf8(bytes) : AnsiString(bytes);
}

// The order of trial decides the kind: "1/2" fails as a number and becomes the second of January,
// while "0 1/2" is the number 0.5. A field nobody recognises returns with the kind TListField
// starts with.
TListField ReadListField(const AnsiString& field) {
    TListField out;
    const std::string_view s = TrimSpaces(field);
    if (s.empty()) return out;
    // The Korean locale's truth values.
    if (s == "참" || s == "거짓") {
        out.Kind = TListField::Truth;
        out.Value = s == "참" ? 1 : 0;
        return out;
    }
    if (ReadNumber(s, out.Value, out.Plain)) {
        out.Kind = TListField::Number;
        return out;
    }
    double day = 0, time = 0;
    if (ReadTime(s, time)) {
        out.Kind = TListField::Time;
        out.Value = time;
        // A duration of 36 hours has the value 1.5; hh would wrap it to 12, while [h] counts on
        // past 24.
        out.Format = time >= 1 ? u"[h]:mm:ss" : u"hh:mm:ss";
        return out;
    }
    if (ReadDate(s, day)) {
        out.Kind = TListField::Date;
        out.Value = day;
        out.Format = u"yyyy\\-mm\\-dd";
        return out;
    }
    // A date and a time of day: "2026-05-12 10:30", "2026-05-12T10:30".
    const std::size_t cut = s.find_first_of(" T");
    // The T form needs a hyphenated date, and the time must stay below one day so that it cannot
    // move the date. "2026-05-12 10:30" adds 0.4375 to the day.
    if (cut != std::string_view::npos && ReadDate(s.substr(0, cut), day) && ReadTime(TrimSpaces(s.substr(cut + 1)), time) &&
        (s[cut] == ' ' || s.find('-') < cut) && time < 1) {
        out.Kind = TListField::Date;
        out.Value = day + time;
        out.Format = u"yyyy\\-mm\\-dd hh:mm:ss";
    }
    return out;
}

void TextListToWorkbook(const AnsiString& text, TStream* workbook) {
    // A tab near the start settles it, so commas in a tabbed list stay within their fields.
    const char delimiter = text.substr(0, 4096).find('\t') != AnsiString::npos ? '\t' : ',';
    TBiffFile sheet;
    sheet.Connect();
    sheet.NewFile(1);
    // A spreadsheet cell holds at most this many characters.
    constexpr std::size_t CellCharacters = 32767;
    // Rows and columns arrive counted from 0, and the sheet counts from 1. The return leaves just
    // this one field out.
    ForEachDelimitedField(text, delimiter, [&](Integer r, Integer c, const AnsiString& field) {
        // What a sheet does not hold is left out, as a spreadsheet program leaves it.
        if (r >= 65536 || c >= 256) return;
        const TListField f = ReadListField(field);
        switch (f.Kind) {
        case TListField::Text: {
            // Text keeps its outer spaces; they were trimmed just for judging the kind. The limit
            // is applied after widening, because a Korean character takes two bytes in the code
            // page.
            WideString w = cp949::ToWide(field);
            if (w.size() > CellCharacters) w.resize(CellCharacters);
            sheet.SetCellValue(r + 1, c + 1, w);
            break;
        }
        case TListField::Number:
            // A plain number is passed on as its characters, so "85.50" keeps the final zero that
            // a double would lose; "1,234" goes as the value 1234.
            if (f.Plain) sheet.SetCellValue(r + 1, c + 1, cp949::ToWide(AnsiString(TrimSpaces(field))));
            else sheet.SetCellValue(r + 1, c + 1, f.Value);
            break;
        case TListField::Truth: sheet.SetCellValue(r + 1, c + 1, f.Value != 0); break;
        case TListField::Date:
        case TListField::Time: {
            TDreFormat format;
            format.Format = f.Format;
            sheet.SetCellValueAndFmt(r + 1, c + 1, f.Value, &format);
            break;
        }
        }
    });
    // The stream is first touched here, so a failure while filling the sheet leaves it unwritten.
    sheet.GetTWorkbook()->SaveToStream(workbook);
}
